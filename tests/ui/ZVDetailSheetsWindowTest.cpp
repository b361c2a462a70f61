// The sheets of the cutting-plane line, welding symbol and balloon commands in a part window on a
// real display, each opened from its command's menu item and answered with the mouse and the keys
// as a user answers them: a value changed on the sheet, the sheet taken with OK, and the command's
// positions clicked in the view. What the sheet chose shows on what the command leaves in the part;
// the recording holds the positions the prompts took (the sheets record nothing). The placed line
// is edited again through Edit Entity, its last position moved with the sheet's pick button. Each
// sheet's pages are photographed.
#include "app/frame/ZVMainFrameCore.h"
#include "create/geometry/ZVCreateCommands.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "create/symbols/ZVWeldingCommand.h"
#include "create/symbols/ZVBalloonCommand.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/detailing/symbols/ZVBalloonSheet.h"
#include "dialog/detailing/common/ZVDetailingRunners.h"
#include "dialog/detailing/sections/ZVSectionViewEditSheets.h"
#include "dialog/detailing/sections/ZVSectionViewSheet.h"
#include "dialog/detailing/symbols/ZVWeldingSheet.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "select/ZVAttribCommands.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A click lands on the pixel nearest the world point: about 0.05 units in this view.
constexpr double kClick = 0.1;

class ZVDetailSheetsWindowTest : public ZVPartWindowFixture {
protected:
    // With the build's fonts, as the program has them from its start.
    void SetUp() override {
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        ZVCreateCommands::Install();
        ZVDetailingRunners::Register();
        OpenPart("create-frame.zml", 0.8);
        for (const char* key : {"SVShowLabel", "CPLTextPlacement", "CPLFilledArrowHead"})
            (void)ZVWinApp::DeleteSetting("SectionView", key);
        for (const char* key : {"WeldTail", "WeldUnfilledArrow", "WeldRepeatDialog", "BalloonType", "BalloonArrow",
                                "BalloonLeader", "BalloonRepeat"})
            (void)ZVWinApp::DeleteSetting("Detail", key);
        ZVSectionViewCommand::Offered() = ZVSectionViewChoices();
    }
    void TearDown() override {
        CloseAll();
        ZVSectionViewCommand::SetSheetFactory(nullptr);
        ZVWeldingCommand::SetSheetFactory(nullptr);
        ZVBalloonCommand::SetSheetFactory(nullptr);
        ZVCreateCommands::Uninstall();
        ZVFontManager::Terminate();
    }

    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    void Click(const ZVCoord& world) {
        QTest::mouseMove(frame->windowHandle(), InFrame(Pixel(world)));
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(Pixel(world)));
    }
    void Press(unsigned button) {
        QPushButton* b = frame->ConvBarWidget()->Button(button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool Asks(unsigned promptId) const {
        return frame->Core().InMessageLoop() && !QApplication::activeModalWidget() &&
               frame->ConvBarWidget()->Prompt()->text().startsWith(
                   QString::fromStdString(ZVWinApp::LoadString(promptId)));
    }
    template <class Sheet>
    static Sheet* Shown() {
        return dynamic_cast<Sheet*>(QApplication::activeModalWidget());
    }
    // Every page of a sheet, photographed as `name`-<page>.png once it has drawn.
    static void ShootPages(ZVStickySheet& sheet, const std::string& name) {
        const int was = sheet.Pages()->currentIndex();
        for (int i = 0; i < sheet.Pages()->count(); ++i) {
            sheet.Pages()->setCurrentIndex(i);
            QTest::qWait(50);
            Shot(sheet.grab().toImage(), (name + "-" + std::to_string(i) + ".png").c_str());
        }
        sheet.Pages()->setCurrentIndex(was);
    }
    // A sheet's OK button, clicked.
    static void ClickOk(QDialog& sheet) {
        for (QPushButton* b : sheet.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK") && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no OK button";
    }
    // A check box or radio button clicked on its indicator, where a user clicks it (a click in the
    // empty part of a wide row does nothing).
    static void ClickBox(QAbstractButton* b) {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(8, b->height() / 2));
    }
    template <class Button>
    static void ClickNamed(QWidget& sheet, const char* name) {
        auto* b = sheet.findChild<Button*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        ClickBox(b);
    }
    // A field of a sheet by its name: its text replaced by typing, then left with Tab.
    static void TypeNamed(QWidget& sheet, const char* name, const char* text) {
        auto* field = sheet.findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(field, nullptr) << name;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
        QTest::keyClick(field, Qt::Key_Tab);
    }

    // How many pixels of the visible picture of a sheet's current page stand out from its corner.
    static int PreviewInk(QWidget& sheet) {
        for (ZVHoopsWnd* preview : sheet.findChildren<ZVHoopsWnd*>()) {
            if (!preview->isVisible()) continue;
            QTest::qWait(50);
            // The sheet as it is seen, cut to the picture's place.
            const QImage picture = sheet.grab(QRect(preview->mapTo(&sheet, QPoint(0, 0)), preview->size()))
                                       .toImage()
                                       .convertToFormat(QImage::Format_RGB32);
            const int background = qGray(picture.pixel(1, 1));
            int ink = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (std::abs(qGray(picture.pixel(x, y)) - background) > 64) ++ink;
            return ink;
        }
        return -1;
    }

    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Chooses the command from its menu and carries out each step once it is ready. Returns how
    // many steps ran; a command that would not end is escaped (and the test fails).
    std::size_t ChooseWhile(unsigned id, const std::vector<Step>& steps) {
        std::size_t next = 0;
        int ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next >= steps.size()) return;
            if (++ticks < 3 || !steps[next].ready()) return;
            ticks = 0;
            steps[next++].act();
        });
        driver.start(60);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
            frame->Core().PostEvent(EvEscape);
        });
        guard.start(40000);
        QAction* action = frame->MenuAction(id);
        EXPECT_NE(action, nullptr) << id;
        if (!action) return 0;
        action->trigger();
        EXPECT_TRUE(ZVWaitFor(
            [&] {
                return next == steps.size() && frame->Core().RunningCommands() == 0 &&
                       !frame->Core().InMessageLoop();
            },
            50000));
        return next;
    }
    // Whatever still waits ends: a sheet shown again is cancelled, a prompt escaped.
    Step End() {
        return {[this] {
                    return Finished() || frame->Core().InMessageLoop() ||
                           qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr;
                },
                [this] {
                    if (Finished()) return;
                    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                        dialog->reject();
                    else
                        Press(ZVConversationBar::kEscape);
                }};
    }
    bool Finished() const { return frame->Core().RunningCommands() == 0 && !frame->Core().InMessageLoop(); }
    template <class E>
    std::vector<E*> Made() const {
        std::vector<E*> out;
        if (ZVLevel* level = part->GetActiveLevel(false))
            for (ZVEntity* e : level->entities())
                if (auto* x = dynamic_cast<E*>(e)) out.push_back(x);
        return out;
    }
    void StartRecording() {
        if (!host.recorder) host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    std::string StopRecording() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

bool Near(const ZVCoord& a, const ZVCoord& b) {
    return (a - b).Magnitude() < 2 * kClick;
}

}  // namespace

// The cutting-plane line command's sheet: the label below the line, open arrowheads and a longer
// arrowhead, no title; the line drawn by three clicks takes them. Then Edit Entity on the line: its
// sheet lists the positions by use, the last end is picked again with the sheet's pick button, and
// OK leaves it there.
TEST_F(ZVDetailSheetsWindowTest, TheCuttingPlaneLineSheetsChoicesReachTheLineAndItsPositionIsPickedAgain) {
    StartRecording();
    const auto place = [this] {
        auto* sheet = Shown<ZVSectionViewSheet>();
        ASSERT_NE(sheet, nullptr);
        ClickNamed<QCheckBox>(*sheet, "showtitle");
        ClickNamed<QRadioButton>(*sheet, "placement2");
        ClickNamed<QCheckBox>(*sheet, "filled");
        TypeNamed(*sheet, "arrow", "0.45*2");  // a calculator field
        EXPECT_GT(PreviewInk(*sheet), 50) << "the line's picture";
        ShootPages(*sheet, "detail-sheets-cutting-plane-place");
        ClickOk(*sheet);
    };
    ASSERT_EQ(ChooseWhile(ZVSectionViewCommand::kLineId,
                          {{[] { return Shown<ZVSectionViewSheet>() != nullptr; }, place},
                           {[this] { return Asks(ZVSectionViewCommand::kPlanePrompt); }, [this] { Click({20, 15, 0}); }},
                           {[this] { return Asks(ZVSectionViewCommand::kFirstEndPrompt); }, [this] { Click({20, 5, 0}); }},
                           {[this] { return Asks(ZVSectionViewCommand::kLastEndPrompt); }, [this] { Click({20, 25, 0}); }},
                           End(), End()}),
              6u);
    const std::vector<ZVCuttingPlaneLine*> lines = Made<ZVCuttingPlaneLine>();
    ASSERT_EQ(lines.size(), 1u);
    ZVCuttingPlaneLine* line = lines[0];
    EXPECT_EQ(line->GetTextPlacement(), 2) << "below the line";
    EXPECT_FALSE(line->GetFilledArrowHead());
    EXPECT_DOUBLE_EQ(line->GetArrowHeadLength(), 0.9);
    ASSERT_EQ(line->GetNumPositions(), 3u);
    ZVCoord last = line->GetCoord(2);
    line->ToWorld(last);
    EXPECT_TRUE(Near(last, {20, 25, 0})) << last.x() << ", " << last.y();

    // Edit Entity: the line picked, its last position picked again at (24, 25).
    const auto edit = [this] {
        auto* sheet = Shown<ZVCuttingPlaneLineEditSheet>();
        ASSERT_NE(sheet, nullptr);
        QTreeWidget* list = sheet->PositionList();
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(1)->text(0).toStdString(), ZVWinApp::LoadString(10885));
        EXPECT_EQ(list->topLevelItem(2)->text(0).toStdString(), ZVWinApp::LoadString(10884));
        const QRect row = list->visualItemRect(list->topLevelItem(2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(sheet->LineModel().Selected(), 2);
        EXPECT_GT(PreviewInk(*sheet), 50) << "the line's picture";
        ShootPages(*sheet, "detail-sheets-cutting-plane-edit");
        // The pick asks in the view while the sheet waits: clicked once this step is done.
        QTimer::singleShot(0, sheet->PickButton(), [sheet] { QTest::mouseClick(sheet->PickButton(), Qt::LeftButton); });
    };
    const auto taken = [this] {
        auto* sheet = Shown<ZVCuttingPlaneLineEditSheet>();
        ASSERT_NE(sheet, nullptr);
        Shot(sheet->grab().toImage(), "detail-sheets-cutting-plane-edit-picked.png");
        EXPECT_TRUE(sheet->LineModel().PositionsChanged());
        ClickOk(*sheet);
    };
    ASSERT_EQ(ChooseWhile(ZVAttribCommands::kEditEntity,
                          {{[this] { return Asks(ZVAttribCommands::kPickToEdit); }, [this] { Click({20, 20, 0}); }},
                           {[] { return Shown<ZVCuttingPlaneLineEditSheet>() != nullptr; }, edit},
                           {[this] { return Asks(ZVCuttingPlaneLineEditSheet::kPickPrompt); },
                            [this] { Click({24, 25, 0}); }},
                           {[] { return Shown<ZVCuttingPlaneLineEditSheet>() != nullptr; }, taken},
                           End(), End()}),
              6u);
    last = line->GetCoord(2);
    line->ToWorld(last);
    EXPECT_TRUE(Near(last, {24, 25, 0})) << last.x() << ", " << last.y();
    const std::string recorded = StopRecording();
    EXPECT_NE(recorded.find("NoteState"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("CPlane"), std::string::npos) << "the picked point: " << recorded;
    Repaint();
    Shot(Picture(), "detail-sheets-cutting-plane-line.png");
}

// The welding symbol command's sheet: the open arrowhead and no tail; the symbol placed by its tip
// and position takes them.
TEST_F(ZVDetailSheetsWindowTest, TheWeldingSheetsArrowheadAndTailReachTheSymbol) {
    StartRecording();
    const auto choose = [this] {
        auto* sheet = Shown<ZVWeldingSheet>();
        ASSERT_NE(sheet, nullptr);
        ClickBox(sheet->ArrowheadRadio(1));
        ASSERT_TRUE(sheet->LineFlag(4)->isChecked()) << "a new line has its tail";
        ClickBox(sheet->LineFlag(4));
        EXPECT_FALSE(sheet->LineFlag(4)->isChecked());
        EXPECT_GT(PreviewInk(*sheet), 50) << "the symbol's picture";
        QTest::qWait(50);
        ShootPages(*sheet, "detail-sheets-welding");
        ClickOk(*sheet);
    };
    ASSERT_EQ(ChooseWhile(ZVWeldingCommand::kId,
                          {{[] { return Shown<ZVWeldingSheet>() != nullptr; }, choose},
                           {[this] { return Asks(ZVWeldingCommand::kTipPrompt); }, [this] { Click({10, 10, 0}); }},
                           {[this] { return Asks(ZVWeldingCommand::kPositionPrompt); }, [this] { Click({16, 16, 0}); }},
                           End(), End(), End()}),
              6u);
    const std::vector<ZVWeldingSymbol*> symbols = Made<ZVWeldingSymbol>();
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0]->GetArrowStyle(), 0) << "the open arrowhead: the outline triangle";
    WeldRefLine first;
    ASSERT_EQ(symbols[0]->GetRefLine(first, 0), 0);
    EXPECT_FALSE(first.IsTail());
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldTail", 1), 0) << "kept for the next symbol";
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "WeldUnfilledArrow", 0), 1);
    const std::string recorded = StopRecording();
    EXPECT_NE(recorded.find("NoteState"), std::string::npos) << recorded;
    Repaint();
    Shot(Picture(), "detail-sheets-welding-symbol.png");
}

// The balloon command's sheet: the square balloon chosen by its picture and the arrowhead two
// places down the list; the balloon placed takes both.
TEST_F(ZVDetailSheetsWindowTest, TheBalloonSheetsPicturedTypeAndArrowReachTheBalloon) {
    StartRecording();
    const auto choose = [this] {
        auto* sheet = Shown<ZVBalloonSheet>();
        ASSERT_NE(sheet, nullptr);
        for (int t = 0; t <= 9; ++t) EXPECT_FALSE(sheet->TypeButton(t)->icon().isNull()) << t;
        QTest::mouseClick(sheet->TypeButton(1), Qt::LeftButton);
        ZVAttrCombo* arrows = sheet->ArrowPicker();
        arrows->setFocus();
        QTest::keyClick(arrows, Qt::Key_Down);
        QTest::keyClick(arrows, Qt::Key_Down);
        EXPECT_GT(PreviewInk(*sheet), 50) << "the balloon's picture";
        QTest::qWait(50);
        ShootPages(*sheet, "detail-sheets-balloon");
        ClickOk(*sheet);
    };
    ASSERT_EQ(ChooseWhile(ZVBalloonCommand::kId,
                          {{[] { return Shown<ZVBalloonSheet>() != nullptr; }, choose},
                           {[this] { return Asks(ZVBalloonCommand::kPositionPrompt); }, [this] { Click({12, 20, 0}); }},
                           End(), End(), End()}),
              5u);
    const std::vector<ZVBalloon*> balloons = Made<ZVBalloon>();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0]->GetBalloonType(), 1) << "the square";
    EXPECT_EQ(balloons[0]->GetArrowStyle(), 2) << "two places down from the first style";
    const std::string recorded = StopRecording();
    EXPECT_NE(recorded.find("NoteState"), std::string::npos) << recorded;
    Repaint();
    Shot(Picture(), "detail-sheets-balloon-placed.png");
}

// The section view command's sheet: tangent lines off, the reprocess choice offered only on a sheet
// (this is a model), a typed scale; the line drawn across a box, the box picked and the section
// placed beside it. In a model the section becomes plain model entities; the choices are kept for
// the next section.
TEST_F(ZVDetailSheetsWindowTest, TheSectionViewSheetsTangentChoiceIsTakenAndTheSectionPlaced) {
    auto box = ZVModellerPrimitives::Box(ZVCoord(10, 10, -5), 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(part->InsertBody(*box), nullptr);
    part->PurgeUndo(true);
    Repaint();
    const std::size_t before = part->GetActiveLevel(false)->entities().size();
    StartRecording();
    const auto choose = [this] {
        auto* sheet = Shown<ZVSectionViewSheet>();
        ASSERT_NE(sheet, nullptr);
        sheet->Pages()->setCurrentIndex(sheet->Pages()->count() - 4);  // the section view page
        QTest::qWait(50);
        auto* tangent = sheet->findChild<QCheckBox*>(QStringLiteral("tangent"));
        ASSERT_NE(tangent, nullptr);
        ASSERT_TRUE(tangent->isChecked());
        ASSERT_TRUE(tangent->isEnabled());
        for (const char* name : {"reprocess0", "reprocess1"}) {
            auto* radio = sheet->findChild<QRadioButton*>(QString::fromLatin1(name));
            ASSERT_NE(radio, nullptr);
            EXPECT_FALSE(radio->isEnabled()) << "no sheet is shown";
        }
        ClickBox(tangent);
        EXPECT_FALSE(tangent->isChecked());
        ShootPages(*sheet, "detail-sheets-section-view-place");
        ClickOk(*sheet);
    };
    ASSERT_EQ(ChooseWhile(ZVSectionViewCommand::kViewId,
                          {{[] { return Shown<ZVSectionViewSheet>() != nullptr; }, choose},
                           {[this] { return Asks(ZVSectionViewCommand::kPlanePrompt); }, [this] { Click({15, 15, 0}); }},
                           {[this] { return Asks(ZVSectionViewCommand::kFirstEndPrompt); }, [this] { Click({15, 5, 0}); }},
                           {[this] { return Asks(ZVSectionViewCommand::kLastEndPrompt); }, [this] { Click({15, 25, 0}); }},
                           {[this] { return Asks(ZVSectionViewCommand::kSolidsPrompt); }, [this] { Click({10, 13, 0}); }},
                           // The pick selects the box; the selection ("select more, or accept") is
                           // taken with Accept.
                           {[this] { return frame->Core().InMessageLoop() && !QApplication::activeModalWidget(); },
                            [this] { Press(ZVConversationBar::kAccept); }},
                           {[this] { return Asks(ZVSectionViewCommand::kPlacePrompt); }, [this] { Click({32, 15, 0}); }},
                           End()}),
              8u);
    EXPECT_FALSE(ZVSectionViewCommand::Offered().tangentLines) << "kept for the next section";
    EXPECT_EQ(ZVWinApp::GetSetting("SectionView", "SVTangent", 1), 0);
    EXPECT_GT(part->GetActiveLevel(false)->entities().size(), before + 1) << "the line and the section's pieces";
    const std::string recorded = StopRecording();
    EXPECT_NE(recorded.find("GENSEL"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("NoteState"), std::string::npos) << recorded;
    Repaint();
    Shot(Picture(), "detail-sheets-section-view.png");
    (void)ZVWinApp::DeleteSetting("SectionView", "SVTangent");
}
