// The commands on existing entities in the small input part, answered by input scripts as a user
// answers them: change attributes (the dialog answered by a stand-in runner) with its recorded
// DEFATTR and SETATTR lines and their replay, the change seen through a drawing instance, edit
// and move of picked entities, and burst with its question for entities that carry extension data.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMacroInput.h"
#include "display/ZVDisplayInsert.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVCopious.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVEntityAttrib.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVAttribCommands.h"
#include "select/ZVChangeAttrib.h"
#include "select/ZVChangeAttribChoice.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

// An entity that the commands' tests watch: mask type 9 (a note, which burst takes), drawn as one
// line along its X axis. Its edit remembers the point it was given and answers `editResult`; its
// burst recolours it (so that undo shows the step) and may delete another entity.
class AttribProbe : public zv_stored<AttribProbe, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "AttribProbe", "ATP", 1};
    using zv_stored::zv_stored;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Note; }
    int AddToHDB(bool ref) override { return AddGeometryToParent(ref); }
    long AddToHDB() const override {
        const ZVMatrix& m = GetMatrix();
        ZVCoord end(2, 0, 0);
        m.Multiply(end);
        return HC_KInsert_Line(m.GetOffset(), end);
    }
    Events Edit(const ZVCoord& pick) override {
        edits.push_back(pick);
        return editResult;
    }
    int Burst() override {
        ++bursts;
        (void)SetColor(9);
        if (ZVEntity* other = deletes.get()) g_forget(other);
        return 0;
    }

    std::vector<ZVCoord> edits;
    Events editResult = static_cast<Events>(0);
    int bursts = 0;
    zv_ptr<ZVEntity> deletes;
};

void RegisterAttribTestTypes() {
    g_register_types<AttribProbe>();
}

namespace {

struct Attribs {
    int colour, style, width, pen;
    bool operator==(const Attribs&) const = default;
};

class AttribCommandsTest : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVWinApp::EnableSelList(true);
        ZVHeldKeys::Set(false, false);
        ZVSmartCur::EnablePos(false);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        ZVAttribCommands::Install();
        controller.SetPartDoc(doc.get());
        core.AddController(&controller);
        third = AddLine({1, 3, 0}, {3, 3, 0});
        ZVChangeAttribDialog::SetRunner([this](ZVPartDoc&, ZVChangeAttribChoice& choice) {
            ++dialogRuns;
            if (choices.empty()) return false;
            choice = choices.front();
            choices.pop_front();
            return true;
        });
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        ZVChangeAttribDialog::SetRunner(nullptr);
        core.RemoveController(&controller);
        ZVMacroInput::Set(nullptr);
        ZVSmartCur::EnablePos(true);
        ZVInputPartFixture::TearDown();
    }

    // Plays the script outside any prompt, as the program's own loop would.
    void Run(const std::string& script) {
        Play(script);
        Player()->Play(core);
        EXPECT_EQ(Player()->Error(), "");
    }
    static Attribs Of(const ZVEntity* e) {
        return {e->GetColor(), e->GetStyle(), e->GetWidth(), e->GetPen()};
    }
    std::vector<ZVEntity*> Lines() const { return {Entity(Role::LineA), Entity(Role::LineB), third}; }
    AttribProbe* Probe(const ZVCoord& at) {
        ZVMatrix m;
        m.Translate(at);
        return Add(store().create<AttribProbe>(nullptr, ZVEntityAttrib(), m));
    }

    ZVDBController controller;
    ZVEntity* third = nullptr;
    std::deque<ZVChangeAttribChoice> choices;
    int dialogRuns = 0;
};

// The three lines inside the window (-1, -1)-(5, 5), then the selection accepted.
const char* const kWindowSelection = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";

ZVChangeAttribChoice Choice(int colour, int style, int width, int pen) {
    ZVChangeAttribChoice c;
    c.setColor = colour != -2, c.color = colour;
    c.setStyle = style != -2, c.style = style;
    c.setWidth = width != -2, c.width = width;
    c.setPen = pen != -2, c.pen = pen;
    return c;
}

}  // namespace

TEST_F(AttribCommandsTest, TheRecordedLinesNameTheCheckedAttributesAndTheirValues) {
    ZVChangeAttribChoice fill = Choice(-2, -2, -2, -2);
    fill.setFill = true, fill.fillColor = 0xff00;
    ZVChangeAttribChoice colourAndFill = Choice(12, -2, -2, -2);
    colourAndFill.setFill = true, colourAndFill.fillColor = 0x1a2b3c;
    const struct {
        ZVChangeAttribChoice choice;
        const char* recorded;
    } cases[] = {
        {Choice(5, -2, -2, -2), "DEFATTR COLOR\nSETATTR , 6\n\n"},
        {Choice(-2, -2, -2, -2), "DEFATTR\nSETATTR\n\n"},
        {Choice(5, 2, 3, 1), "DEFATTR COLOR, LINETYPE, LINEWIDTH, PEN\nSETATTR , 6, 3, 7, 2\n\n"},
        {Choice(-2, 0, -2, 7), "DEFATTR LINETYPE, PEN\nSETATTR , 1, 8\n\n"},
        {fill, "DEFATTR FCOLOR\nSETATTR , ff00\n\n"},
        {colourAndFill, "DEFATTR COLOR, FCOLOR\nSETATTR , 13, 1a2b3c\n\n"},
        // Checked without a value: named, with the value that replays as "no value".
        {Choice(-1, -2, -1, -2), "DEFATTR COLOR, LINEWIDTH\nSETATTR , 0, -1\n\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ZVChangeAttrib::RecordText(c.choice), c.recorded);
}

TEST_F(AttribCommandsTest, ChangeAttributesSetsAWindowSelectionInOneUndoStepAndItsRecordingReplays) {
    const std::vector<Attribs> before = {Of(Lines()[0]), Of(Lines()[1]), Of(Lines()[2])};
    const Attribs untouched = Of(Entity(Role::Arc));
    choices.push_back(Choice(5, 2, 3, 1));
    StartRecording();
    Run(std::string("command 43574\n") + kWindowSelection);
    const std::string recorded = Recorded();
    EXPECT_EQ(dialogRuns, 1);
    const Attribs want{5, 3, 7, 2};
    for (ZVEntity* e : Lines()) EXPECT_EQ(Of(e), want);
    EXPECT_EQ(Of(Entity(Role::Arc)), untouched);
    // After the selection's statement; the command's undo step follows.
    const std::size_t gensel = recorded.find("GENSEL \"");
    const std::size_t lines =
        recorded.find("\nDEFATTR COLOR, LINETYPE, LINEWIDTH, PEN\nSETATTR , 6, 3, 7, 2\n\nNoteState\n");
    EXPECT_NE(lines, std::string::npos) << recorded;
    EXPECT_LT(gensel, lines) << recorded;

    // One undo step takes the whole selection back.
    ASSERT_TRUE(doc->Undo());
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(Of(Lines()[i]), before[i]);

    // The recording with the same selection script gives the same attributes.
    Play(kWindowSelection);
    ZVMLInterpreter interpreter(*doc);
    const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(interpreter.Selection().size(), 3u);
    for (ZVEntity* e : Lines()) EXPECT_EQ(Of(e), want);
    EXPECT_EQ(Of(Entity(Role::Arc)), untouched);
}

TEST_F(AttribCommandsTest, AFillColourReachesPolylinesAloneAndReplaysFromItsHexadecimalText) {
    auto* polyline = As<ZVPolyline>(Role::Polyline);
    const std::uint32_t fillBefore = polyline->FillColor();
    ZVChangeAttribChoice choice = Choice(5, -2, -2, -2);
    choice.setFill = true, choice.fillColor = 0xab12ef;
    choices.push_back(choice);
    StartRecording();
    // The polyline and LineA by single clicks.
    const char* const picks = "click active 2 -3 0\nclick active 1 1 0\naccept\n";
    Run(std::string("command 43574\n") + picks);
    const std::string recorded = Recorded();
    EXPECT_EQ(polyline->FillColor(), 0xab12efu);
    EXPECT_EQ(polyline->GetColor(), 5);
    EXPECT_EQ(Entity(Role::LineA)->GetColor(), 5);
    EXPECT_NE(recorded.find("DEFATTR COLOR, FCOLOR\nSETATTR , 6, ab12ef\n"), std::string::npos) << recorded;

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(polyline->FillColor(), fillBefore);
    Play(picks);
    ZVMLInterpreter interpreter(*doc);
    ASSERT_TRUE(interpreter.RunText(recorded, "replay.zml").ok());
    EXPECT_EQ(polyline->FillColor(), 0xab12efu);
    EXPECT_EQ(polyline->GetColor(), 5);
}

TEST_F(AttribCommandsTest, BackUpShowsTheDialogAgainWhileCancelAndALockedDatabaseChangeNothing) {
    const Attribs before = Of(Entity(Role::LineA));
    // Cancel in the dialog: the command ends quietly, nothing is selected or recorded.
    StartRecording();
    Run("command 43574\n");
    EXPECT_EQ(dialogRuns, 1);
    EXPECT_EQ(Recorded().find("DEFATTR"), std::string::npos);

    // Back up at the selection shows the dialog again; its second answer is the one applied.
    dialogRuns = 0;
    choices = {Choice(7, -2, -2, -2), Choice(9, -2, -2, -2)};
    Run(std::string("command 43574\nbackup\n") + kWindowSelection);
    EXPECT_EQ(dialogRuns, 2);
    EXPECT_EQ(Entity(Role::LineA)->GetColor(), 9);

    // While the database is locked the command does nothing at all, not even its dialog.
    ASSERT_TRUE(doc->Undo());
    dialogRuns = 0;
    choices = {Choice(11, -2, -2, -2)};
    {
        const ZVDBLock lock;
        Play("command 43574\n");
        Player()->Play(core);
    }
    EXPECT_EQ(dialogRuns, 0);
    EXPECT_EQ(Of(Entity(Role::LineA)), before);
}

TEST_F(AttribCommandsTest, InALayoutAModelEntityChangesOnlyInTheActiveDrawingInstance) {
    ZVLayout layout;
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    layout.AddInstance(inst);
    layout.SetActiveInstance(inst);
    doc->SetActiveLayout(&layout);
    doc->SetLayoutMode(true);
    ZVEntity* line = Entity(Role::LineA);
    const Attribs before = Of(line);
    zv_ptr_set<ZVEntity> selected;
    selected.insert(Ptr(line));

    ZVChangeAttribChoice choice = Choice(5, 2, 3, -2);
    choice.setFill = true, choice.fillColor = 0xff;
    ZVChangeAttrib::Apply(*doc, selected, ZVChangeAttrib::ValuesOf(choice), level);
    EXPECT_EQ(Of(line), before);
    const ZVAttrib* over = inst->FindAttribOverride(line);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ((Attribs{over->GetColor(), over->GetStyle(), over->GetWidth(), over->GetPen()}),
              (Attribs{5, 3, 7, 1}));
    EXPECT_EQ(
        (Attribs{over->GetColorFlags(), over->GetStyleFlags(), over->GetWidthFlags(), over->GetPenFlags()}),
        (Attribs{2, 2, 2, 0}));
    EXPECT_EQ(inst->ModelGeometryUpdates(line), 1);

    // A second change merges: the pen joins, what it does not set stays overridden.
    ZVChangeAttrib::Apply(*doc, selected, ZVChangeAttrib::ValuesOf(Choice(-2, -2, -2, 4)));
    over = inst->FindAttribOverride(line);
    ASSERT_NE(over, nullptr);
    EXPECT_EQ((Attribs{over->GetColor(), over->GetStyle(), over->GetWidth(), over->GetPen()}),
              (Attribs{5, 3, 7, 5}));
    EXPECT_EQ(over->GetPenFlags(), 2);
    EXPECT_EQ(inst->ModelGeometryUpdates(line), 2);
    EXPECT_EQ(Of(line), before);

    // Without an active instance nothing changes anywhere.
    layout.SetActiveInstance(nullptr);
    ZVChangeAttrib::Apply(*doc, selected, ZVChangeAttrib::ValuesOf(Choice(8, -2, -2, -2)));
    EXPECT_EQ(Of(line), before);
    EXPECT_EQ(inst->ModelGeometryUpdates(line), 2);
    doc->SetLayoutMode(false);
    doc->SetActiveLayout(nullptr);
}

TEST_F(AttribCommandsTest, SetAttrStopsTheMacroOnValuesThatDoNotFitItsColumns) {
    const struct {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"SETATTR , 6\n", 1, "needs a DEFATTR line"},
        {"DEFATTR COLOR, PEN\n\nSETATTR , 6\n", 3, "gives 1 values for the 2 columns"},
        {"DEFATTR COLOR\nSETATTR , 6, 2\n", 2, "gives 2 values for the 1 columns"},
        {"DEFATTR FCOLOR\nSETATTR , 12g4\n", 2, "\"12g4\" is no hexadecimal colour"},
        {"DEFATTR FCOLOR\nSETATTR , 123456789\n", 2, "is no hexadecimal colour"},
        {"DEFATTR COLOR\nSETATTR , 70\n", 2, "a colour 1 to 64"},
        {"DEFATTR LINEWIDTH\nSETATTR , 4\n", 2, "an odd line width"},
        {"DEFATTR COLOR\nSETATTR 6\n", 2, "the values begin after a comma"},
        {"DEFATTR SIZE\n", 1, "\"SIZE\" is no attribute"},
        {"DEFATTR PEN, PEN\n", 1, "PEN is named twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ZVMLInterpreter interpreter(*doc);
        EXPECT_FALSE(interpreter.RunText(c.text, "attribs.zml").ok());
        EXPECT_EQ(interpreter.ErrorFile(), "attribs.zml");
        EXPECT_EQ(interpreter.ErrorLine(), c.line);
        EXPECT_NE(interpreter.ErrorReason().find(c.reason), std::string::npos) << interpreter.ErrorReason();
    }
    // The keywords alone, and values in any case of the hexadecimal digits, run.
    ZVMLInterpreter interpreter(*doc);
    const ZVStatus run =
        interpreter.RunText("DEFATTR\nSETATTR\ndefattr fcolor, color\nSETATTR , FF00, 3\n", "ok.zml");
    EXPECT_TRUE(run.ok()) << run.error().message;
}

TEST_F(AttribCommandsTest, MoveDragsThePickedLineInOneUndoStepAndBackUpReturnsToTheEntityPrompt) {
    auto* lineA = As<ZVLine>(Role::LineA);
    auto* lineB = As<ZVLine>(Role::LineB);
    const ZVCoord aStart = lineA->GetWorldStart(), bStart = lineB->GetWorldStart();
    StartRecording();
    // LineA picked, then backed out of at the base point: back at the entity prompt, LineB is
    // picked and dragged by (1, 2); back up ends the command.
    Run("command 43558\nclick active 1 1 0\nbackup\n"
        "click active 3 1 0\nclick active 3 1 0\nclick active 4 3 0\nbackup\n");
    EXPECT_TRUE(Player()->Finished());
    const std::string recorded = Recorded();
    EXPECT_EQ(lineA->GetWorldStart(), aStart);
    EXPECT_NEAR((lineB->GetWorldStart() - (bStart + ZVCoord(1, 2, 0))).Magnitude(), 0.0, 1e-9);
    const std::string move = "MOVEENT " + std::to_string(lineB->GetID()) + ", 1, 2, 0\n";
    EXPECT_NE(recorded.find(move), std::string::npos) << recorded;
    EXPECT_FALSE(lineA->IsHighlighted());
    EXPECT_FALSE(lineB->IsHighlighted());

    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(lineB->GetWorldStart(), bStart);
    EXPECT_FALSE(doc->Undo());
    // The recorded move replays to the same place.
    ZVMLInterpreter interpreter(*doc);
    ASSERT_TRUE(interpreter.RunText(move, "move.zml").ok()) << interpreter.ErrorReason();
    EXPECT_NEAR((lineB->GetWorldStart() - (bStart + ZVCoord(1, 2, 0))).Magnitude(), 0.0, 1e-9);
}

// The view's window as the test sees it: each repaint it is asked for draws the entity as it is then.
struct RepaintProbe final : ZVPartViewWindow {
    const ZVEntity* watched = nullptr;
    int requests = 0;
    bool drawnHighlighted = false;
    void RequestRepaint() override {
        ++requests;
        drawnHighlighted = watched->IsHighlighted();
    }
    void TrackLeave() override {}
    bool IsInActiveFrame() const override { return true; }
};

// Once a move or an edit ends, the entity is drawn unhighlighted before the command waits for the
// next one, not at some later redraw.
TEST_F(AttribCommandsTest, AMovedOrEditedEntityIsDrawnUnhighlightedBeforeTheNextEntityIsAskedFor) {
    // Move: LineB picked and dragged by (1, 2); Edit: a probe picked and its edit done.
    auto* line = As<ZVLine>(Role::LineB);
    const ZVCoord lineStart = line->GetWorldStart();
    AttribProbe* probe = Probe({-3, 6, 0});
    probe->editResult = static_cast<Events>(0);
    {
        ZVOpenSegment open(model->GetModelKey());
        view->Update();
    }
    const struct {
        const char* name;
        const ZVEntity* entity;
        std::function<bool()> done;
        const char* script;
    } cases[] = {
        {"move", line, [&] { return line->GetWorldStart() != lineStart; },
         "command 43558\nclick active 3 1 0\nclick active 3 1 0\nclick active 4 3 0\nbackup\n"},
        {"edit", probe, [&] { return !probe->edits.empty(); },
         "command 43557\nclick active -2 6 0\nbackup\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepaintProbe window;
        window.watched = c.entity;
        view->SetWindow(&window);
        int checked = 0;
        wait.onWait = [&] {
            if (!c.done()) return;
            ++checked;
            EXPECT_FALSE(c.entity->IsHighlighted());
            ASSERT_GT(window.requests, 0);
            EXPECT_FALSE(window.drawnHighlighted) << "the screen still shows the entity highlighted";
        };
        Run(c.script);
        wait.onWait = nullptr;
        view->SetWindow(nullptr);
        EXPECT_TRUE(Player()->Finished());
        EXPECT_GT(checked, 0) << "the command asks for the next entity once it is done with one";
    }
}

TEST_F(AttribCommandsTest, EditGetsThePickOnTheEntitysPlaneOrTheCursorWhenItsPlaneRunsAlongTheView) {
    AttribProbe* flat = Probe({-3, 6, 0});
    // The second lies in a plane that holds the view direction: its XY plane is world XZ.
    ZVMatrix upright;
    ASSERT_EQ(ZVMath::MatrixThreePoints({5, 7, 0}, {7, 7, 0}, {5, 7, 1}, upright), 0);
    auto* standing = Add(store().create<AttribProbe>(nullptr, ZVEntityAttrib(), upright));
    {
        ZVOpenSegment open(model->GetModelKey());
        view->Update();
    }
    // 13 from the edit asks for the next entity; escape ends the command.
    flat->editResult = static_cast<Events>(13);
    standing->editResult = static_cast<Events>(0);
    Run("command 43557\nclick active -2 6 0\nclick active 6 7 0\nescape\n");
    ASSERT_EQ(flat->edits.size(), 1u);
    EXPECT_NEAR((flat->edits[0] - ZVCoord(-2, 6, 0)).Magnitude(), 0.0, 1e-6);
    ASSERT_EQ(standing->edits.size(), 1u);
    EXPECT_NEAR((standing->edits[0] - ZVCoord(6, 7, 0)).Magnitude(), 0.0, 1e-6);
    EXPECT_FALSE(flat->IsHighlighted());

    // A click on nothing is no entity: the prompt warns (or beeps) and asks again.
    flat->edits.clear();
    Run("command 43557\nclick active 8 -8 0\nclick active -2 6 0\nbackup\n");
    EXPECT_EQ(flat->edits.size(), 1u);
}

TEST_F(AttribCommandsTest, BurstCallsEachEntitysBurstInOneUndoStepAndAsksFirstForExtensionData) {
    AttribProbe* a = Probe({-9, 6, 0});
    AttribProbe* b = Probe({-9, 5, 0});
    AttribProbe* carrying = Probe({-9, 4, 0});
    AttribProbe* other = Probe({-9, 3, 0});
    ASSERT_TRUE(carrying->add_copious(store().create<ZVCopious>(std::uint16_t{1})));
    // Whichever of these two bursts first deletes the other, which is then passed over.
    a->deletes = zv_ptr<ZVEntity>(zv_ptr_base(other, 6));
    other->deletes = zv_ptr<ZVEntity>(zv_ptr_base(a, 6));
    doc->PurgeUndo(true);
    const int colour = a->GetColor();
    // The four probes by a window; the line is no type that bursts (the burst mask leaves it out).
    const std::string select = "menu 3\nmenu 1\nclick active -9.5 2.5 0\nclick active -6.5 6.5 0\naccept\n";

    const struct {
        const char* what;
        int stored;  // the silenced answer; 0 asks
        int answer;  // the box's answer when it asks
        bool burst;  // whether the carrying probe bursts
    } cases[] = {
        {"asked, yes", 0, ZVID::Yes, true},
        {"asked, no", 0, ZVID::No, false},
        {"silenced with yes", ZVID::Yes, 0, true},
        {"silenced with no", ZVID::No, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (AttribProbe* p : {a, b, carrying, other}) p->bursts = 0;
        boxes->Clear();
        (void)ZVWinApp::PutSetting(CKey("DontWarn", true), "GenericBurst", c.stored, 0);
        if (c.stored == 0) boxes->QueueAnswer(c.answer);
        Run("command 43799\n" + select + "backup\n");
        EXPECT_EQ(a->bursts + other->bursts, 1);
        EXPECT_EQ(b->bursts, 1);
        EXPECT_EQ(carrying->bursts, c.burst ? 1 : 0);
        EXPECT_EQ(boxes->Shown().size(), c.stored == 0 ? 1u : 0u);
        // One undo step brings back the colours and the deleted probe.
        ASSERT_TRUE(doc->Undo());
        EXPECT_FALSE(a->is_ghost());
        EXPECT_FALSE(other->is_ghost());
        for (AttribProbe* p : {a, b, other}) EXPECT_EQ(p->GetColor(), colour);
        EXPECT_FALSE(doc->Undo());
    }
}
