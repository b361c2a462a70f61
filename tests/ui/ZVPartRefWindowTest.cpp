// The mounting bracket (examples/bracket.zml, saved by the macro tool) placed three times in a part
// open in the main window on a real display: one red by its colour override, one hidden, one
// suppressed. The reference pane lists the three with their paths; the view draws the red bracket,
// the hidden one's box by its edges and the suppressed one's stored box, as the software renderer's
// picture of the same camera does within the bound the other window tests allow.
#include "app/documents/ZVDFDocTemplate.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/structure/ZVLevel.h"
#include "dialog/dialogs/ZVPartRefDlgs.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "dialog/controls/ZVImageLists.h"
#include "ui/panes/ZVPartRefView.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItem>

#include <fstream>

namespace {

class ZVPartRefWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        const std::string bracket = dir / "bracket.zvd";
        const ZVProgramOutcome made =
            RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --part Bracket --save " + bracket +
                                            " --picture " + (dir / "b.png"));
        ASSERT_EQ(made.status, 0) << made.output;
        // A base line under the three brackets; the references are placed by the test.
        std::ofstream(dir / "base.zml") << "LINE -20, -20, 0, 540, -20, 0\n";
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVStandardViews::Build();
        ZVCallbackLists::RegisterCallbacks();
        ZVSelectInput::Install();
        ZVImageLists::Create();  // as start-up makes them before any window
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        const std::string path = dir / "assembly.zvd";
        const ZVProgramOutcome base = RunProgram(ZV_ZOLVEN_MACRO, "run " + (dir / "base.zml") + " --save " +
                                                                      path + " --picture " + (dir / "a.png"));
        ASSERT_EQ(base.status, 0) << base.output;
        OpenFile(path);
        // Red, hidden and suppressed, 200 apart along x.
        for (int i = 0; i < 3; ++i) {
            ZVMatrix at;
            at.Translate(200.0 * i, 0, 0);
            refs[i] = part->GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), at, std::string(),
                                                        "Bracket " + std::to_string(i + 1));
            refs[i]->SetReferencedPart(bracket + "#Bracket", false);
            part->GetActiveLevel(true)->add_entity(refs[i]);
            ASSERT_EQ(refs[i]->QuietLoadRefPart(), 0) << i;
        }
        ASSERT_EQ(refs[0]->SetColor(1), 0);
        part->NoteState();
        // Hidden and suppressed once shown, as the commands do it: the suppressed one keeps the
        // box of the part it showed.
        refs[1]->Hide(true);
        refs[2]->Suppress(true);
        part->NoteState();
        ASSERT_TRUE(view->GetHView()->FitWorld());
        view->Core()->ZoomPercent(0.8);
    }
    void TearDown() override { CloseAll(); }

    static int Ink(const QImage& image, QPoint p, QRgb background) {
        const QRgb q = image.pixel(p);
        return std::max({std::abs(qRed(q) - qRed(background)), std::abs(qGreen(q) - qGreen(background)),
                         std::abs(qBlue(q) - qBlue(background))});
    }
    // Ink within a pixel of `p` (lines one pixel wide may fall beside the rounded point).
    static QRgb Near(const QImage& image, QPoint p, QRgb background) {
        QRgb best = background;
        int most = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QPoint q = p + QPoint(dx, dy);
                if (Ink(image, q, background) > most) most = Ink(image, q, background), best = image.pixel(q);
            }
        return most > 64 ? best : background;
    }

    ZVDFDocTemplate docs;  // the loader of referenced parts
    ZVPartRef* refs[3] = {};
};

}  // namespace

// The bracket: a 120 x 50 plate whose top edge carries a boss of radius 30 round (60, 50), with a
// bore of radius 15 there; its box reaches from (0, 0) to (120, 80).
TEST_F(ZVPartRefWindowTest, RedHiddenAndSuppressedBracketsInTheViewAndThePane) {
    Repaint();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(picture, "part-references.png");
    Shot(software, "part-references-software.png");
    for (const QImage* shown : {&picture, &software}) {
        SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
        const QRgb background = shown->pixel(2, 2);
        // The red bracket: its bottom edge and its bore, in red; no box above the plate's corner.
        for (const ZVCoord& p : {ZVCoord(60, 0, 0), ZVCoord(60, 35, 0), ZVCoord(120, 30, 0)}) {
            const QRgb ink = Near(*shown, Pixel(p), background);
            EXPECT_NE(ink, background) << p.x() << "," << p.y();
            EXPECT_GT(qRed(ink), qGreen(ink) + 64) << p.x() << "," << p.y();
        }
        EXPECT_EQ(Near(*shown, Pixel({5, 80, 0}), background), background);
        // Hidden and suppressed: the box's top edge and its corner side, and no bore.
        for (double x : {200.0, 400.0}) {
            EXPECT_NE(Near(*shown, Pixel({x + 5, 80, 0}), background), background) << x;
            EXPECT_NE(Near(*shown, Pixel({x, 40, 0}), background), background) << x;
            EXPECT_EQ(Near(*shown, Pixel({x + 60, 35, 0}), background), background) << x;
        }
    }
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;

    // The pane, the frame's second tab: the three rows with the file's path (it holds the bracket
    // alone, so the part's name is left off).
    model->TabWindow()->setCurrentIndex(1);
    ZVPartRefView* pane = model->PartRefView();
    ASSERT_NE(pane, nullptr);
    for (int i = 0; i < 3; ++i) {
        ZVPartRefNode* row = pane->FindNode(refs[i]);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->GetLabel().toStdString(), "Bracket " + std::to_string(i + 1));
        EXPECT_EQ(row->GetSafeTreeItem()->text(ZVPartRefView::kPath).toStdString(), dir / "bracket.zvd");
        // Shown, hidden and suppressed, each by its picture.
        EXPECT_EQ(row->GetImage(), i) << i;
        EXPECT_FALSE(row->GetSafeTreeItem()->icon(0).isNull()) << i;
    }
    model->SetTabWidth(560);
    QTest::qWait(50);
    Shot(model->TabWindow()->grab().toImage(), "part-references-pane.png");
    // The colour column shows the red one's sample and nothing for the others.
    const QImage rows = pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int x = pane->header()->sectionPosition(ZVPartRefView::kColor) + 8;
    const auto cell = [&](int i) {
        return rows.pixel(x, pane->visualItemRect(pane->FindNode(refs[i])->GetSafeTreeItem()).center().y());
    };
    EXPECT_GT(qRed(cell(0)), qGreen(cell(0)) + 64);
    EXPECT_EQ(qRed(cell(1)), qGreen(cell(1)));

    // The pane's menus: a reference's, a nested reference's and the part row's, their items
    // asking the pane. With the red bracket's row selected, editing in context can begin, not end,
    // and its Hidden item hides it.
    pane->clearSelection();
    pane->FindNode(refs[0])->GetSafeTreeItem()->setSelected(true);
    const auto items = [&](unsigned submenu) {
        std::vector<QAction*> out;
        if (std::unique_ptr<QMenu> menu = pane->MakeContextMenu(ZVPartRefView::kMenu, submenu))
            for (QAction* action : menu->actions())
                if (!action->isSeparator()) out.push_back(action);
        return out;
    };
    EXPECT_EQ(items(ZVPartRefView::kNestedMenu).size(), 2u);
    EXPECT_EQ(items(ZVPartRefView::kRootMenu).size(), 1u);
    {
        std::unique_ptr<QMenu> menu = pane->MakeContextMenu(ZVPartRefView::kMenu, ZVPartRefView::kRefMenu);
        ASSERT_NE(menu, nullptr);
        std::vector<QAction*> refItems;
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) refItems.push_back(action);
        ASSERT_EQ(refItems.size(), 9u);
        EXPECT_TRUE(refItems[0]->isEnabled());
        EXPECT_TRUE(refItems[8]->isEnabled()) << "Burst, for one reference of the part";
        EXPECT_FALSE(refItems[1]->isEnabled());
        refItems[2]->trigger();
        EXPECT_TRUE(refs[0]->IsHidden());
        refItems[2]->trigger();
        EXPECT_FALSE(refs[0]->IsHidden());
    }
    pane->clearSelection();

    // Editing the second bracket in context marks its row alone, bold with the overlay.
    pane->EditInContext(pane->FindNode(refs[1]));
    ASSERT_TRUE(part->InContextEditing());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pane->FindNode(refs[i])->IsBold(), i == 1) << i;
        EXPECT_EQ(pane->FindNode(refs[i])->GetOverlayImage(), i == 1 ? 1 : 0) << i;
    }
    QTest::qWait(50);
    Shot(model->TabWindow()->grab().toImage(), "part-references-pane-in-context.png");
    part->EndInContextEdit();
    pane->UpdateInContextMarks();
    EXPECT_FALSE(pane->FindNode(refs[1])->IsBold());

    // The placing options, as 41837 shows them, photographed while open and then cancelled.
    ZVCreateRefSheet sheet(part, nullptr, (dir / "bracket.zvd") + "#Bracket", "bracket.zvd#Bracket");
    QImage sheetShot;
    QTimer::singleShot(100, &sheet, [&] {
        sheetShot = sheet.grab().toImage();
        sheet.reject();
    });
    EXPECT_NE(sheet.DoModal(), QDialog::Accepted);
    ASSERT_FALSE(sheetShot.isNull());
    Shot(sheetShot, "part-references-create-sheet.png");
}
