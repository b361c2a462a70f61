// On a real display: the preview window of a dialog drawing a small scene through OpenGL, against
// the software renderer's picture of the same camera, and the level picker dropped down over a
// part. Both leave screenshots.
#include "dialog/controls/ZVDDXControl.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Exercises two dialog controls in real windows and keeps pictures of what they showed. The
// fixture clears the shared display state and stores the driver choice before graphics start. For
// the preview, one shape goes into the shared graphics database; the control draws it, then the
// software renderer draws the same view key with the camera the control fitted, and the two images
// are compared. The picker test follows one combo through a chain of opening and closing clicks,
// where each step starts from the state the previous one left. Painting and window changes arrive
// through the event loop, so the checks wait for them.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_levelpick_window_tests"));

// Creates the folder with its parents on the way; a folder that is already there is no error.
// QStringLiteral needs the macro to be a string literal at build time.
QString Shots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class LevelpickWindowTest : public EntityDb {
protected:
    void SetUp() override {
        ZVDisplayDB::Reset();
        HBaseView::ResetStatics();
        // Stored before InitHoops so that the choice is in place when graphics start; the preview
        // test asserts IsOpenGL before it compares anything.
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 1, 1);  // OpenGL driver windows
        ZVGraphicsStartup::InitHoops();
        ZVImageLists::Create();
    }
    void TearDown() override {
        ZVImageLists::Release();
        HBaseView::ResetStatics();
    }
    // Hides the db() inherited from EntityDb: in this class the name means the graphics database,
    // not the part's.
    static ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }

    // A bracket outline in blue with a red triangle and a filled green square, around (30, 10).
    static long Shape() {
        // Stays open to the end of the function, so the two inner segments open beneath it. Each
        // inner one closes at its brace, which keeps its colour or visibility setting from
        // reaching the other.
        ZVOpenSegment shape("/preview geometry/bracket");
        db().SetColor("lines = blue, faces = green, edges = black");
        // Six corners and the first point again, since a polyline does not close itself. The
        // outline spans 0 to 60 by 0 to 20.
        db().InsertPolyline(
            {{0, 0, 0}, {60, 0, 0}, {60, 8, 0}, {8, 8, 0}, {8, 20, 0}, {0, 20, 0}, {0, 0, 0}});
        {
            ZVOpenSegment mark("mark");
            db().SetColor("lines = red");
            db().InsertPolyline({{30, 12, 0}, {40, 12, 0}, {35, 19, 0}, {30, 12, 0}});
        }
        {
            ZVOpenSegment fill("fill");
            db().SetVisibility("faces = on, edges = on");
            db().InsertPolygon({{46, 11, 0}, {56, 11, 0}, {56, 19, 0}, {46, 19, 0}});
        }
        // The key is read before the segment closes: the return value is computed first, the
        // destructor runs afterwards.
        return shape.Key();
    }
};

TEST_F(LevelpickWindowTest, ThePreviewDrawsWhatTheSoftwareRendererDraws) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Bracket preview"));
    auto* placeholder = new QFrame;
    placeholder->setObjectName("IDC_PREVIEW");
    placeholder->setFixedSize(240, 160);
    layout->addWidget(placeholder);
    // Declared after the dialog and so destroyed before it. The preview becomes a descendant of
    // the dialog, which would otherwise try to delete an object on the stack.
    ZVHoopsWnd preview;
    ZVDataExchange load(&dialog, false);
    // The preview takes over the placeholder's place, which is why the grabbed picture is later
    // expected to be exactly 240 by 160.
    DDX_Control(&load, placeholder, preview);
    ASSERT_TRUE(preview.IsWindow());
    ASSERT_TRUE(preview.IsOpenGL());

    // The shape has to be in the view before FitWorld, which has nothing to fit the camera to
    // otherwise.
    preview.IncludeKey(Shape());
    preview.FitWorld();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // An exposed window need not have painted yet, so the grab waits for the first finished
    // drawing.
    ASSERT_TRUE(ZVWaitFor([&] { return preview.PaintsDrawn() > 0; }));

    const QImage mine = preview.GrabPicture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(mine.size(), QSize(240, 160));
    // The camera is taken from the view after the fit, so both renderers look at the scene alike
    // and differ in rasterising alone.
    const ZVGAttributes* view = db().Attributes(preview.GetViewKey());
    ASSERT_TRUE(view && view->camera);
    ZVGSoftwareRenderer software(mine.width(), mine.height());
    ASSERT_TRUE(software.Render(db(), preview.GetViewKey(), *view->camera));
    const QImage reference = software.Image().convertToFormat(QImage::Format_RGB32);

    QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
    {
        // The preview's own picture is laid over its place in the dialog's grab. The inner scope
        // ends the painter before the image is saved.
        QPainter p(&shot);
        p.drawImage(preview.mapTo(&dialog, QPoint(0, 0)), mine);
    }
    shot.save(Shots() + "/preview-dialog.png");
    mine.save(Shots() + "/preview-opengl.png");
    reference.save(Shots() + "/preview-software.png");

    // The bound: pixels further apart than 64 in some channel stay under 2 % of the picture (the
    // back ends round line ends and polygon edges each their own way).
    const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
    d.map.save(Shots() + "/preview-difference.png");
    // The picture has 38400 pixels, so fewer than 768 may differ. The pictures are saved before
    // this check and remain for a failing run.
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;

    // The background is the button face; the shape is drawn, filling the fitted view.
    const QColor face = dialog.palette().color(QPalette::Button);
    // A corner pixel is clear of the shape: at 60 by 20 units it fills at most half the height of
    // a 240 by 160 view. The mask drops alpha.
    EXPECT_EQ(QColor(mine.pixel(2, 2)).rgb() & 0xFFFFFF, face.rgb() & 0xFFFFFF);
    // Left starts at the far side and right at 0, so a picture without blue gives a span of -240
    // and fails the width check.
    int blue = 0, red = 0, green = 0, left = mine.width(), right = 0;
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width(); ++x) {
            const QRgb c = mine.pixel(x, y);
            // The three colour tests exclude one another, so a pixel is counted once at most;
            // blended edge pixels may count for none.
            const bool b = qBlue(c) > 180 && qRed(c) < 90 && qGreen(c) < 90;
            blue += b;
            red += qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
            green += qGreen(c) > 90 && qRed(c) < 90 && qBlue(c) < 90;
            if (b) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    EXPECT_GT(blue, 200);
    EXPECT_GT(red, 30);
    EXPECT_GT(green, 300);
    EXPECT_GT(right - left, mine.width() * 3 / 4) << "fitted: the bracket spans most of the width";
}

TEST_F(LevelpickWindowTest, TheLevelPickerDropsDownOverAPart) {
    ZVLevel* geometry = TopLevel(1, "Geometry");
    ZVLevel* holes = ChildLevel(geometry, 1, "Holes");
    ChildLevel(geometry, 2, "Hidden")->SetDisplayed(false);
    ZVLevel* notes = TopLevel(3, "Notes");
    // Not selectable, yet the text "3" still resolves to this level, as the check after the
    // closing clicks confirms.
    notes->SetSelectable(false);
    TopLevel(5, "");
    ASSERT_EQ(doc().SetActiveLevel(geometry, nullptr), 0);

    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Level"));
    auto* combo = new ZVLevelCombo(&doc(), false, &dialog);
    combo->setEditable(true);
    combo->setMinimumWidth(220);
    layout->addWidget(combo);
    // Comes before Init, which turns the text into the chosen level. The zero sizes passed there
    // leave the tree at its default height of 200.
    combo->SetLevelNumberString("3");
    combo->Init(0, 0, 0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Without this the child row clicked at the end would sit under a collapsed parent and have no
    // rectangle.
    combo->Tree().expandAll();
    combo->DisplayTree();
    ZVTreeCtrlCombo& tree = combo->Tree();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    EXPECT_EQ(tree.geometry().topLeft(), combo->mapToGlobal(QPoint(0, combo->height() + 1)));
    EXPECT_EQ(tree.height(), 200);

    QImage shot(dialog.width(), dialog.height() + tree.height() + 1, QImage::Format_RGB32);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        p.drawImage(0, 0, dialog.grab().toImage());
        p.drawImage(combo->mapTo(&dialog, QPoint(0, combo->height() + 1)), tree.grab().toImage());
    }
    shot.save(Shots() + "/level-picker-dropped.png");

    // Clicks through the window system: one on the combo while the tree is open only closes it,
    // the next opens it again; one elsewhere in the dialog closes it too.
    const QPoint arrow = combo->mapTo(&dialog, QPoint(combo->width() - 8, combo->height() / 2));
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, arrow);
    EXPECT_TRUE(ZVWaitFor([&] { return !combo->IsTreeVisible(); }));
    QTest::qWait(QApplication::doubleClickInterval() + 100);  // the next click is no double click
    // The pause also gives a tree reopened by that same click time to appear; waiting for it to
    // close would not notice that.
    EXPECT_FALSE(combo->IsTreeVisible()) << "not opened again by the same click";
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, arrow);
    EXPECT_TRUE(ZVWaitFor([&] { return combo->IsTreeVisible(); }));
    QTest::mouseClick(dialog.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ZVWaitFor([&] { return !combo->IsTreeVisible(); }));
    EXPECT_EQ(combo->GetLevel(), notes) << "closing chose nothing new";
    combo->DisplayTree();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));

    // A real click on an item chooses it and closes the tree.
    const QRect row = tree.visualItemRect(combo->ItemOf(holes));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_TRUE(ZVWaitFor([&] { return !combo->IsTreeVisible(); }));
    EXPECT_EQ(combo->GetLevel(), holes);
    EXPECT_EQ(combo->ComboText(), "Holes (1.1)");
}

}  // namespace
