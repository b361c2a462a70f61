// The change-attributes command with its real chooser: the command is started from an input script,
// the chooser is answered with the mouse and keyboard from a timer while it is up, and the same
// script selects three lines by a window. The lines take the chosen values in one undo step; what
// the chooser leaves checked decides the recorded DEFATTR and SETATTR lines, which replay with the
// same selection; with a layout shown a model line changes only in the active drawing instance.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "dialog/controls/ZVAttrControls.h"
#include "dialog/dialogs/ZVChangeAttrib.h"
#include "dialog/controls/ZVImageLists.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVAttrib.h"
#include "entities/drawing/ZVDrawInst.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVAttribCommands.h"
#include "select/ZVChangeAttribChoice.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_change_attrib_tests"));

struct Attribs {
    int colour, style, width, pen;
    bool operator==(const Attribs&) const = default;
};

// The three lines inside the window (-1, -1)-(5, 5), then the selection accepted.
const char* const kWindowSelection = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";

// What the user does in the chooser: the check boxes to clear, then the values to choose (-1: leave
// the control alone) and a level number to type (empty: none).
struct Answer {
    std::vector<int> uncheck;
    int colour = -1, style = -1, width = -1, pen = -1;
    std::string level;
};

class ChangeAttribCommandTest : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVImageLists::Create();
        ZVWinApp::EnableSelList(true);
        ZVHeldKeys::Set(false, false);
        ZVSmartCur::EnablePos(false);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVChangeAttrib::Register();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        third = AddLine({1, 3, 0}, {3, 3, 0});
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        ZVChangeAttribDialog::SetRunner(nullptr);
        core.RemoveController(&controller);
        ZVMacroInput::Set(nullptr);
        ZVSmartCur::EnablePos(true);
        ZVImageLists::Release();
        ZVInputPartFixture::TearDown();
    }

    // Runs the command from the script, answering the chooser as `answer` says once it is up.
    // False when the chooser never showed.
    bool RunCommand(const Answer& answer) {
        bool answered = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* dialog = dynamic_cast<ZVChangeAttrib*>(QApplication::activeModalWidget());
            if (answered || !dialog || !dialog->isVisible()) return;
            answered = true;
            Respond(*dialog, answer);
        });
        driver.start(10);
        Play(std::string("command 43574\n") + kWindowSelection);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
        return answered;
    }

    static void Respond(ZVChangeAttrib& dialog, const Answer& a) {
        ZVAttrControls& c = *dialog.Controls();
        // A check box is cleared as from the keyboard: focus, then the space bar.
        for (int id : a.uncheck) {
            QCheckBox* box = c.Check(id);
            ASSERT_NE(box, nullptr) << id;
            ASSERT_TRUE(box->isChecked()) << "every attribute starts checked but the fill: " << id;
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Space);
            EXPECT_FALSE(box->isChecked()) << id;
        }
        if (a.colour >= 0)
            QTest::mouseClick(c.ColourWell(), Qt::LeftButton, {}, c.ColourWell()->CellRect(a.colour).center());
        const std::pair<int, int> buttons[] = {{ZVAttrControls::kFirstStyle, a.style},
                                               {ZVAttrControls::kFirstWidth, a.width},
                                               {ZVAttrControls::kFirstPen, a.pen}};
        for (const auto& [first, index] : buttons) {
            if (index < 0) continue;
            QAbstractButton* b = c.Button(first + index);
            ASSERT_NE(b, nullptr);
            ASSERT_TRUE(b->isEnabled()) << first + index;
            QTest::mouseClick(b, Qt::LeftButton);
        }
        if (!a.level.empty()) {
            QComboBox* combo = c.LevelCombo();
            combo->setFocus();
            combo->lineEdit()->selectAll();
            QTest::keyClicks(combo->lineEdit(), QString::fromStdString(a.level));
        }
        auto* box = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    }

    static Attribs Of(const ZVEntity* e) { return {e->GetColor(), e->GetStyle(), e->GetWidth(), e->GetPen()}; }
    std::vector<ZVEntity*> Lines() const { return {Entity(Role::LineA), Entity(Role::LineB), third}; }
    std::vector<Attribs> LineAttribs() const {
        std::vector<Attribs> out;
        for (const ZVEntity* e : Lines()) out.push_back(Of(e));
        return out;
    }
    // Replays the recording with the selection script that made it.
    void Replay(const std::string& recorded) {
        Play(kWindowSelection);
        ZVMLInterpreter interpreter(*doc);
        const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
        ASSERT_TRUE(run.ok()) << run.error().message;
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(interpreter.Selection().size(), 3u);
    }

    ZVDBController controller;
    ZVEntity* third = nullptr;
};

const std::vector<int> kAllButColour = {ZVAttrControls::kStyleOn, ZVAttrControls::kWidthOn, ZVAttrControls::kPenOn,
                                        ZVAttrControls::kLevelOn};

TEST_F(ChangeAttribCommandTest, TheChosenValuesReachTheWindowSelectionInOneUndoStepAndReplay) {
    const std::vector<Attribs> before = LineAttribs();
    const Attribs arc = Of(Entity(Role::Arc));
    StartRecording();
    ASSERT_TRUE(RunCommand({{ZVAttrControls::kLevelOn}, 12, 2, 3, 1, ""}));
    const std::string recorded = Recorded();
    const Attribs want{12, 3, 7, 2};
    for (const Attribs& a : LineAttribs()) EXPECT_EQ(a, want);
    EXPECT_EQ(Of(Entity(Role::Arc)), arc) << "outside the window";
    EXPECT_NE(recorded.find("\nDEFATTR COLOR, LINETYPE, LINEWIDTH, PEN\nSETATTR , 13, 3, 7, 2\n\n"),
              std::string::npos)
        << recorded;

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(LineAttribs(), before) << "one undo step takes all three back";
    EXPECT_FALSE(doc->Undo());

    Replay(recorded);
    for (const Attribs& a : LineAttribs()) EXPECT_EQ(a, want);
    EXPECT_EQ(Of(Entity(Role::Arc)), arc);
}

// What stays checked in the chooser is what is recorded and replayed; the level moves the lines but
// is never recorded.
TEST_F(ChangeAttribCommandTest, TheCheckedAttributesAloneAreRecordedAndReplayed) {
    std::vector<int> none = kAllButColour;
    none.push_back(ZVAttrControls::kColourOn);
    std::vector<int> colourAndLevel = {ZVAttrControls::kStyleOn, ZVAttrControls::kWidthOn, ZVAttrControls::kPenOn};
    const struct {
        const char* what;
        Answer answer;
        const char* lines;
        int colour;           // the lines' colour afterwards (-1: as before)
        const char* level;    // the level the lines are on afterwards (null: as before)
        // Each case starts where the last one's replay left the lines.
    } cases[] = {
        {"nothing", {none, -1, -1, -1, -1, ""}, "\nDEFATTR\nSETATTR\n\n", -1, nullptr},
        {"colour 5 alone", {kAllButColour, 5, -1, -1, -1, ""}, "\nDEFATTR COLOR\nSETATTR , 6\n\n", 5, nullptr},
        {"colour 9 and level 7", {colourAndLevel, 9, -1, -1, -1, "7"}, "\nDEFATTR COLOR\nSETATTR , 10\n\n", 9, "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Attribs> before = LineAttribs();
        StartRecording();
        ASSERT_TRUE(RunCommand(c.answer));
        const std::string recorded = Recorded();
        EXPECT_NE(recorded.find(c.lines), std::string::npos) << recorded;
        std::vector<Attribs> want = before;
        for (Attribs& a : want)
            if (c.colour != -1) a.colour = c.colour;
        EXPECT_EQ(LineAttribs(), want);
        for (const ZVEntity* e : Lines()) {
            ASSERT_NE(e->GetLevel(), nullptr);
            EXPECT_EQ(e->GetLevel()->GetLevelNumberString(), c.level ? c.level : level->GetLevelNumberString());
        }

        // What changed is one undo step; a change of nothing leaves none.
        const bool changed = c.colour != -1 || c.level;
        ASSERT_EQ(doc->Undo(), changed);
        EXPECT_EQ(LineAttribs(), before);
        for (const ZVEntity* e : Lines()) EXPECT_EQ(e->GetLevel(), level);
        // The replay selects the lines where undo put them back; the level is not recorded, so
        // it replays the colour alone.
        Replay(recorded);
        EXPECT_EQ(LineAttribs(), want);
    }
}

TEST_F(ChangeAttribCommandTest, WithALayoutShownTheModelLinesChangeOnlyInTheActiveDrawingInstance) {
    ZVLayout layout;
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    ZVDrawInst* other = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    layout.AddInstance(inst);
    layout.AddInstance(other);
    layout.SetActiveInstance(inst);
    doc->SetActiveLayout(&layout);
    doc->SetLayoutMode(true);
    const std::vector<Attribs> before = LineAttribs();

    StartRecording();
    ASSERT_TRUE(RunCommand({{ZVAttrControls::kPenOn, ZVAttrControls::kLevelOn}, 9, 1, 2, -1, ""}));
    const std::string recorded = Recorded();
    EXPECT_EQ(LineAttribs(), before) << "the lines themselves stay";
    for (const ZVEntity* e : Lines()) {
        const ZVAttrib* over = inst->FindAttribOverride(e);
        ASSERT_NE(over, nullptr);
        EXPECT_EQ((Attribs{over->GetColor(), over->GetStyle(), over->GetWidth(), over->GetPen()}),
                  (Attribs{9, 2, 5, over->GetPen()}));
        EXPECT_EQ((Attribs{over->GetColorFlags(), over->GetStyleFlags(), over->GetWidthFlags(), over->GetPenFlags()}),
                  (Attribs{2, 2, 2, 0}))
            << "the unchecked pen is not overridden";
        EXPECT_EQ(inst->ModelGeometryUpdates(e), 1);
        EXPECT_EQ(other->FindAttribOverride(e), nullptr) << "only the active instance";
    }
    EXPECT_EQ(inst->FindAttribOverride(Entity(Role::Arc)), nullptr);
    EXPECT_NE(recorded.find("\nDEFATTR COLOR, LINETYPE, LINEWIDTH\nSETATTR , 10, 2, 5\n\n"), std::string::npos)
        << recorded;

    // The replay reaches the instance the same way.
    Replay(recorded);
    EXPECT_EQ(LineAttribs(), before);
    for (const ZVEntity* e : Lines()) EXPECT_EQ(inst->ModelGeometryUpdates(e), 2);
    doc->SetLayoutMode(false);
    doc->SetActiveLayout(nullptr);
}

}  // namespace
