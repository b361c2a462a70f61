// The feature control frame and datum target sheets in a part window on a real display, opened from
// the Create menu and filled in with the mouse and keyboard as a user fills them: a position
// tolerance of diameter 0.1 at maximum material with datums A, B and C, and a datum target with
// its own text height and leader colours. The symbols placed by clicks carry what the sheets set, the
// recording holds the tolerance's rows, and the sheets are photographed on the way.
#include "app/frame/ZVMainFrameCore.h"
#include "create/geometry/ZVCreateCommands.h"
#include "create/symbols/ZVDatumCommands.h"
#include "create/symbols/ZVGeoTolCommand.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/symbols/ZVDatumSheets.h"
#include "dialog/detailing/dimensions/ZVDetailPage.h"
#include "dialog/detailing/common/ZVDetailingRunners.h"
#include "dialog/detailing/symbols/ZVGeoTolSheet.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/settings/ZVSettings.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Drives the geometric tolerance and datum target sheets as a user would, then checks the placed
// entities, the recording and the pictures. A modal sheet or a waiting prompt holds the test's own
// call inside a nested event loop, so ChooseWhile runs a list of steps from a timer while that
// call is still busy. Each test passes a lambda that fills the sheet, two clicks that answer the
// prompts, and End steps that dismiss what is left. The lambdas leave what they saw in the test's
// locals, because the sheet has been answered by the time the checks run.
class ZVSymbolSheetsWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        ZVCreateCommands::Install();
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        OpenPart("create-frame.zml", 0.8);
        // Text a size that shows on the frame of 40 by 30.
        part->GetActiveSettings(false)->detail.SetNoteCharHeight(1.5);
        // The program's sheets, as start-up registers them.
        ZVDetailingRunners::Register();
    }
    void TearDown() override {
        // These setters are static, so what Register() put there would outlive the test. The
        // sheets go first, and the part is closed while the commands and fonts it was opened with
        // are still installed.
        ZVGeoTolCommand::SetSheetFactory(nullptr);
        ZVDatumCommands::SetDatumSheetFactory(nullptr);
        ZVDatumCommands::SetTargetSheetFactory(nullptr);
        for (const auto sheet : {ZVTextEdit::Sheet::GeometricTolerance, ZVTextEdit::Sheet::DatumTarget})
            ZVTextEdit::Register(sheet, nullptr);
        CloseAll();
        ZVCreateCommands::Uninstall();
        ZVFontManager::Terminate();
    }

    // Turns a pixel of the view into one of the frame, since the mouse events below go to the
    // frame's window. Qt's mapTo needs the frame to be an ancestor of the view.
    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    // Sends the events to the native window and not to the view, so that Qt finds the widget under
    // the point itself, as it does for a real mouse.
    void Click(const ZVCoord& world) {
        QTest::mouseMove(frame->windowHandle(), InFrame(Pixel(world)));
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(Pixel(world)));
    }
    // True only while a command waits with no modal sheet in front and the prompt bar starts with
    // the given text. Without the modal check a click could be sent while a sheet still blocks the
    // frame.
    bool Asks(unsigned promptId) const {
        return frame->Core().InMessageLoop() && !QApplication::activeModalWidget() &&
               frame->ConvBarWidget()->Prompt()->text().startsWith(
                   QString::fromStdString(ZVWinApp::LoadString(promptId)));
    }
    // Null when no modal widget is up or when it is of another type, so it serves both as a step's
    // ready test and to fetch the sheet.
    template <typename Sheet>
    static Sheet* Shown() {
        return dynamic_cast<Sheet*>(QApplication::activeModalWidget());
    }
    // Whatever still waits ends: a sheet shown again is cancelled, a prompt escaped.
    bool Finished() const { return frame->Core().RunningCommands() == 0 && !frame->Core().InMessageLoop(); }
    // One call dismisses one thing at most, and does nothing once the command has ended. The tests
    // therefore list several End steps in a row.
    void End() {
        if (Finished()) return;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        else if (QPushButton* escape = frame->ConvBarWidget()->Button(ZVConversationBar::kEscape))
            QTest::mouseClick(escape, Qt::LeftButton);
    }

    // The ready test is polled, possibly many times, and so should change nothing; act runs once.
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Chooses the command from the menus and carries out each step once it is ready; returns how
    // many steps ran.
    std::size_t ChooseWhile(unsigned id, const std::vector<Step>& steps) {
        std::size_t next = 0;
        int ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            // The bounds test comes first because steps[next] does not exist after the last step.
            // The tick count makes a step wait for at least the third tick after the one before,
            // about 180 ms, and from then on ready is asked at each tick.
            if (next >= steps.size() || ++ticks < 3 || !steps[next].ready()) return;
            ticks = 0;
            // The index moves on before the step acts, so a step that runs the event loop itself
            // cannot be started a second time.
            steps[next++].act();
        });
        // Started before the trigger below, which may not return until the steps have answered the
        // sheet and the prompts.
        driver.start(60);
        QTimer guard;  // a command that would not end fails the test instead of hanging it
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
            frame->Core().PostEvent(EvEscape);
        });
        // Shorter than the 50 s wait below and started earlier, so the guard gets its chance to
        // break off a stuck command before that wait gives up.
        guard.start(40000);
        QAction* action = frame->MenuAction(id);
        EXPECT_NE(action, nullptr) << id;
        if (!action) return 0;
        action->trigger();
        // Ending needs both: every step has run, and no command is running or waiting.
        EXPECT_TRUE(ZVWaitFor([&] { return next == steps.size() && Finished(); }, 50000));
        return next;
    }

    // Collects from the active level by dynamic_cast, so types derived from T count too. Without
    // an active level the list is empty.
    template <typename T>
    std::vector<T*> Placed() const {
        std::vector<T*> out;
        if (ZVLevel* level = part->GetActiveLevel(false))
            for (ZVEntity* e : level->entities())
                if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }

    // A list chosen from with the keyboard, as a user steps through it.
    static void Choose(QComboBox* box, int index) {
        ASSERT_TRUE(box->isEnabled());
        box->setFocus();
        // Home gives a known start whatever was chosen before, so index 9 takes nine Down keys.
        // The check at the end catches a list that skipped a row.
        QTest::keyClick(box, Qt::Key_Home);
        for (int k = 0; k < index; ++k) QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), index);
    }
    // A check box clicked on its box.
    static void Tick(QCheckBox* box) {
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isEnabled());
        // The click goes near the left edge because a check box answers only on its box and text,
        // and the middle of a widely stretched one can lie beyond both.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    // Selecting everything first makes the typed keys replace the old text instead of adding to
    // it. No key is sent to finish the edit; a caller that needs that sends it.
    static void Type(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(field->isEnabled());
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static void ShowPage(QDialog* sheet, int index) {
        auto* tabs = sheet->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(index);
        // Lets the event loop lay out and paint the new page before it is measured or
        // photographed.
        QTest::qWait(50);
    }
    static void ClickOk(QDialog* sheet) {
        for (QPushButton* b : sheet->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK")) {
                QTest::mouseClick(b, Qt::LeftButton);
                // Leaves at once, since the click may have closed the sheet, and so passes by the
                // failure below.
                return;
            }
        ADD_FAILURE() << "no OK button";
    }
    // Every label and check box of the visible page shows its whole text.
    static void ExpectLabelsWhole(QDialog* sheet) {
        // Widgets on the tab pages behind are not visible, so a call covers just the page in front
        // and has to be repeated for each page. A width below the size hint means cut text.
        for (QLabel* label : sheet->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        for (QCheckBox* box : sheet->findChildren<QCheckBox*>())
            if (box->isVisible()) {
                EXPECT_GE(box->width(), box->sizeHint().width()) << box->text().toStdString();
            }
    }
};

// Pixels of a picture that differ from its corner's colour, and those that are clearly red.
struct Ink {
    int drawn = 0, red = 0;
};
Ink Count(const QImage& picture) {
    Ink ink;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    // The corner pixel stands for the background, so the picture must not be empty and nothing may
    // be drawn in that corner.
    const QRgb background = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (p == background) continue;
            ++ink.drawn;
            // A pixel of (200, 40, 40) counts as red, while (160, 120, 0) does not because its
            // green is too high. Red pixels are counted in drawn as well.
            if (qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100) ++ink.red;
        }
    return ink;
}

}  // namespace

TEST_F(ZVSymbolSheetsWindowTest, APositionToleranceMadeOnTheSheetIsPlacedAndRecorded) {
    StartRecording();
    Ink framePreview;
    bool offered = false;
    // Returns nothing because the ASSERT macros need a void function. A failed one leaves only the
    // function it stands in, so a failure inside a helper such as Type does not stop this lambda.
    const auto fill = [&] {
        auto* sheet = Shown<ZVGeoTolSheet>();
        ASSERT_NE(sheet, nullptr);
        ShowPage(sheet, 0);
        Choose(sheet->SymbolBox(0), 9);  // position
        Choose(sheet->ModifierBox(0), 1);  // diameter
        Type(sheet->ToleranceField(0), QStringLiteral("0.1"));
        Choose(sheet->MaterialBox(0), 1);  // maximum material
        // True means the field was greyed. It has to be read before A is typed, since Type then
        // requires the same field to be enabled for B.
        offered = !sheet->DatumField(0, 2)->isEnabled();  // no secondary before the primary
        // The datum letters sit in columns 0, 2 and 4 of the row, and the recording numbers them
        // 1, 2 and 3.
        Type(sheet->DatumField(0, 0), QStringLiteral("A"));
        Type(sheet->DatumField(0, 2), QStringLiteral("B"));
        Type(sheet->DatumField(0, 4), QStringLiteral("C"));
        ASSERT_NE(sheet->FramePreview(0), nullptr);
        // Paints at once, so the picture grabbed below shows the values just typed.
        sheet->FramePreview(0)->repaint();
        QTest::qWait(50);
        framePreview = Count(sheet->FramePreview(0)->GrabPicture());
        ExpectLabelsWhole(sheet);
        Shot(sheet->grab().toImage(), "symbol-sheets-geotol-frame1.png");
        ShowPage(sheet, 3);
        auto* repeat = sheet->findChild<QCheckBox*>(QStringLiteral("repeat"));
        ASSERT_NE(repeat, nullptr);
        // A click toggles, so the box is clicked only if it starts out ticked.
        if (repeat->isChecked()) Tick(repeat);
        EXPECT_FALSE(repeat->isChecked());
        auto* allAround = sheet->findChild<QCheckBox*>(QStringLiteral("allAround"));
        Tick(allAround);
        EXPECT_TRUE(allAround->isChecked());
        ExpectLabelsWhole(sheet);
        Shot(sheet->grab().toImage(), "symbol-sheets-geotol-options.png");
        ShowPage(sheet, 0);
        ClickOk(sheet);
    };
    // Holds back an End step while the command is between two waits, when there would be nothing
    // to dismiss. It also holds once all has finished, so that spare End steps still run and are
    // counted.
    const auto waitsOrSheet = [this] {
        return Finished() || frame->Core().InMessageLoop() || QApplication::activeModalWidget() != nullptr;
    };
    // Six is one sheet, two clicks and three End steps. A smaller number tells which step never
    // became ready: 1 means that the leader prompt did not appear.
    ASSERT_EQ(ChooseWhile(ZVGeoTolCommand::kId,
                          {{[] { return Shown<ZVGeoTolSheet>() != nullptr; }, fill},
                           {[this] { return Asks(ZVGeoTolCommand::kLeaderPrompt); }, [this] { Click({10, 8, 0}); }},
                           {[this] { return Asks(ZVGeoTolCommand::kPositionPrompt); },
                            [this] { Click({18, 16, 0}); }},
                           {waitsOrSheet, [this] { End(); }},
                           {waitsOrSheet, [this] { End(); }},
                           {waitsOrSheet, [this] { End(); }}}),
              6u);
    EXPECT_TRUE(offered);
    EXPECT_GT(framePreview.drawn, 50) << "the frame page's preview draws the frame";
    EXPECT_GT(framePreview.red, 50) << "the page's own row in red";

    const std::vector<ZVGeoTol*> placed = Placed<ZVGeoTol>();
    ASSERT_EQ(placed.size(), 1u);
    FeatureControlFrame f;
    ASSERT_EQ(placed[0]->GetFrame(f, 0), 0);
    // The entity holds codes and not list rows: row 9 of the symbols reads back as 33, and row 1
    // of the material conditions as 24.
    EXPECT_EQ(f.GetSymbolType(), 33);
    EXPECT_EQ(f.GetToleranceModifier(), 1);
    EXPECT_EQ(f.GetTolerance(), "0.1");
    EXPECT_EQ(f.GetMaterialCondition(), 24);
    EXPECT_EQ(f.GetNumDatums(), 3u);
    EXPECT_TRUE(placed[0]->IsAllAround());

    const std::string recorded = Recorded();
    // The text searched for stops after the material code, so the arguments behind it are left
    // unchecked.
    EXPECT_NE(recorded.find("SETGEOTOLFRAME hGeoTol, 1, 0, 33, 1, \"0.1\", 24,"), std::string::npos) << recorded;
    for (const char* datum : {"1, 1, \"A\"", "1, 2, \"B\"", "1, 3, \"C\""})
        EXPECT_NE(recorded.find(std::string("SETGEOTOLFRAMEDATUM hGeoTol, ") + datum), std::string::npos)
            << datum << "\n"
            << recorded;

    Repaint();
    Shot(Picture(), "symbol-sheets-geotol-placed.png");
}

TEST_F(ZVSymbolSheetsWindowTest, ADatumTargetTakesItsTextFormatAndLeaderColoursFromTheSheet) {
    StartRecording();
    int pages = 0;
    double height = 0;
    const auto fill = [&] {
        auto* sheet = Shown<ZVDatumTargetSheet>();
        ASSERT_NE(sheet, nullptr);
        auto* tabs = sheet->findChild<QTabWidget*>();
        ASSERT_NE(tabs, nullptr);
        pages = tabs->count();
        auto* id = sheet->findChild<QLineEdit*>(QStringLiteral("id"));
        ASSERT_NE(id, nullptr);
        Type(id, QStringLiteral("A1"));
        Choose(sheet->findChild<QComboBox*>(QStringLiteral("leader")), 1);  // a leader to a target point
        // The text format page: the note text height.
        ShowPage(sheet, 1);
        // The page is taken from the tabs' current widget, so it must be the one in front before
        // its controls are asked for.
        auto* format = dynamic_cast<ZVDetailPage*>(tabs->currentWidget());
        ASSERT_NE(format, nullptr);
        auto* field = qobject_cast<QLineEdit*>(format->Control(DimGeneralPageModel::kNoteHeight));
        ASSERT_NE(field, nullptr);
        // Twice the shown height differs from the default whatever that is, provided it is not
        // zero: 1.5 would become 3. A pass then proves that the sheet's value reached the target.
        height = field->text().toDouble() * 2;
        // QString::number writes six significant digits, so the doubled height must fit in them
        // for the 1e-9 comparison at the end to hold.
        Type(field, QString::number(height));
        // Tab moves the focus on, and a line edit that loses the focus reports its editing as
        // finished.
        QTest::keyClick(field, Qt::Key_Tab);
        ExpectLabelsWhole(sheet);
        Shot(sheet->grab().toImage(), "symbol-sheets-datum-target-format.png");
        // The leader and witness page: the target's own colours and pens for its leader.
        ShowPage(sheet, 2);
        auto* leader = dynamic_cast<ZVDetailPage*>(tabs->currentWidget());
        ASSERT_NE(leader, nullptr);
        Tick(qobject_cast<QCheckBox*>(leader->Control(DimLeadWitPageModel::kComponents)));
        // Read while the sheet is still open: the model follows the click itself and does not wait
        // for OK.
        EXPECT_EQ(sheet->LeaderModel().Components(), TriYes);
        ExpectLabelsWhole(sheet);
        Shot(sheet->grab().toImage(), "symbol-sheets-datum-target-leader.png");
        ShowPage(sheet, 0);
        ClickOk(sheet);
    };
    const auto waitsOrSheet = [this] {
        return Finished() || frame->Core().InMessageLoop() || QApplication::activeModalWidget() != nullptr;
    };
    ASSERT_EQ(ChooseWhile(ZVDatumCommands::kTargetId,
                          {{[] { return Shown<ZVDatumTargetSheet>() != nullptr; }, fill},
                           {[this] { return Asks(ZVDatumCommands::kTargetPrompt); }, [this] { Click({10, 8, 0}); }},
                           {[this] { return Asks(ZVDatumCommands::kPositionPrompt); },
                            [this] { Click({18, 16, 0}); }},
                           {waitsOrSheet, [this] { End(); }},
                           {waitsOrSheet, [this] { End(); }},
                           {waitsOrSheet, [this] { End(); }}}),
              6u);
    EXPECT_EQ(pages, 4) << "target, text format, leader and witness, attributes";
    const std::vector<ZVDatumTarget*> placed = Placed<ZVDatumTarget>();
    // Guards the use of the first element below; the number of targets is not pinned here.
    ASSERT_FALSE(placed.empty());
    ZVTextAttrib a;
    placed[0]->GetAttrib(a);
    EXPECT_NEAR(a.height, height, 1e-9);
    EXPECT_TRUE(placed[0]->GetUseComponentAttributes());
    EXPECT_STREQ(placed[0]->GetDatumText(), "A1");
    EXPECT_EQ(placed[0]->GetLeaderStyle(), 1);
    (void)Recorded();
    // Opened in binary so that the line ends searched for below are compared as they were written.
    std::ifstream file(dir / "recorded.zml", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The command records its description only: a replay cannot make a datum target.
    const std::string description = ZVWinApp::LoadString(ZVDatumCommands::kTargetId);
    // Only the text before the first line break is expected: a string "Make it\nTip" would be
    // looked for as the line "// Make it". Without a break, find gives npos and substr keeps the
    // whole string.
    EXPECT_NE(raw.find("// " + description.substr(0, description.find('\n')) + "\n"), std::string::npos) << raw;
    Repaint();
    Shot(Picture(), "symbol-sheets-datum-target-placed.png");
}
