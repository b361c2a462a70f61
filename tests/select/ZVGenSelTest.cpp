// The general selection's loop over the shared input part: smart clicks, single selection with its
// back-up and the group question, the previous-selection item, remove mode, clear, the rule that
// ends the loop after a method while the selection list is off, the GENSEL statement it records and
// the replay of that statement through the macro interpreter.
#include "ZVInputPartFixture.h"

#include "app/commands/ZVMacroInput.h"
#include "entities/structure/ZVGroup.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVGenSel.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

namespace {

class GenSelLoop : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVWinApp::EnableSelList(true);
        ZVHeldKeys::Set(false, false);
    }
    void TearDown() override {
        ZVWinApp::EnableSelList(true);
        ZVHeldKeys::Set(false, false);
        ZVInputPartFixture::TearDown();
    }

    // ---- the user's steps, one per wait of the frame's loops
    void Click(const ZVCoord& p) {
        wait.own.Add([this, p](ZVMainFrameCore& f) {
            ZVCoord w = p;
            view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, w);
            const HPoint window = HPoint::FromDoubles(w.x(), w.y(), 0.0);
            f.SetLastCoord(view.get(), window);
            f.SetLastWorldCoord(view.get(), p);
            f.SetLastPick(view.get(), window);
            f.SetLastWorldPick(view.get(), p);
            f.PostEvent(EvButtonDown);
            f.PostEvent(EvButtonUp);
            f.PostEvent(EvClick);
        });
    }
    void Press(int event) {
        wait.own.Add([event](ZVMainFrameCore& f) { f.PostEvent(event); });
    }
    void Menu(int n) { Press(n); }
    void HoldCtrl(bool on) {
        wait.own.Add([on](ZVMainFrameCore&) { ZVHeldKeys::Set(on, false); });
    }
    // Notes what the bar shows at this wait (and posts nothing).
    void Look() {
        wait.own.Add([this](ZVMainFrameCore& f) { shown.push_back(f.ConvBar().State()); });
    }

    std::set<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) const {
        std::set<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    std::set<ZVEntity*> Of(std::initializer_list<Role> roles) const {
        std::set<ZVEntity*> out;
        for (Role r : roles) out.insert(Entity(r));
        return out;
    }
    Events Select(zv_ptr_set<ZVEntity>& result, unsigned long flags = 0, const char* prompt = "Select") {
        return doc->GenSel(prompt, result, flags, 0, nullptr);
    }
    // The bar's item of button `n` (1-11), and the same item of the catalog's menu `id`.
    static std::string Item(const ZVMenuState& s, int n) { return s.menuTexts[std::size_t(n - 1)]; }
    static std::string Item(unsigned id, int n) {
        std::stringstream menu(ZVWinApp::LoadString(id));
        std::string item;
        for (int i = 0; i < n && std::getline(menu, item, '|'); ++i) {
        }
        return item;
    }
    // The bar shows the catalog's menu `id` (its first nine items).
    static bool Shows(const ZVMenuState& s, unsigned id) {
        for (int n = 1; n <= 9; ++n)
            if (Item(s, n) != Item(id, n)) return false;
        return true;
    }

    // A group holding LineA and the point in sub-group 1 and LineB in sub-group 2.
    void MakeGroup() {
        ZVGroup* group = doc->GetDatabase()->GetGroupByName("Bolts", true);
        ASSERT_NE(group, nullptr);
        ASSERT_EQ(Entity(Role::LineA)->AddToGroup(group->GetID(), 1), 0);
        ASSERT_EQ(Entity(Role::Point)->AddToGroup(group->GetID(), 1), 0);
        ASSERT_EQ(Entity(Role::LineB)->AddToGroup(group->GetID(), 2), 0);
    }

    std::vector<ZVMenuState> shown;
    static inline const ZVCoord kOnLineA{1, 1, 0};
    static inline const ZVCoord kOnLineB{1, 3, 0};
    static inline const ZVCoord kOnPoint{-5, -3, 0};
    static inline const ZVCoord kOnArc{-5, 4, 0};
};

TEST_F(GenSelLoop, ClicksToggleAndAcceptFinishesUnhighlightedAsTheLastSelection) {
    Look();
    Click(kOnLineA);
    Click(kOnPoint);
    Click(kOnLineB);
    Click(kOnLineA);  // a second click takes it out again
    Look();
    Press(EvAccept);
    zv_ptr_set<ZVEntity> result;
    ASSERT_EQ(Select(result), EvNone);
    EXPECT_EQ(Members(result), Of({Role::Point, Role::LineB}));
    EXPECT_EQ(Members(doc->GetLastSelection()), Of({Role::Point, Role::LineB}));
    EXPECT_FALSE(Entity(Role::Point)->IsHighlighted());
    EXPECT_FALSE(Entity(Role::LineB)->IsHighlighted());
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());

    ASSERT_EQ(shown.size(), 2u);
    // First: the caller's prompt, the method menu, no accept, clear hidden with nothing selected.
    EXPECT_EQ(shown[0].prompt, "Select");
    EXPECT_TRUE(Shows(shown[0], 663));
    EXPECT_EQ(shown[0].buttonMask & 0x7FF, 0x7Fu);
    EXPECT_TRUE(shown[0].backup);
    // Then the second prompt, with clear and the remove item.
    EXPECT_EQ(shown[1].prompt, ZVWinApp::LoadString(628));
    EXPECT_EQ(shown[1].buttonMask & 0x7FF, 0x1FFu);
    EXPECT_TRUE(shown[1].accept);
}

TEST_F(GenSelLoop, TheCallersHighlightStaysAndTheNotActiveDocumentIsRefused) {
    Click(kOnLineA);
    Press(EvAccept);
    zv_ptr_set<ZVEntity> result;
    ASSERT_EQ(Select(result, ZVSel::kHighlight), EvNone);
    EXPECT_EQ(Members(result), Of({Role::LineA}));
    EXPECT_TRUE(Entity(Role::LineA)->IsHighlighted());

    frame.SetActivePartDoc(nullptr);
    EXPECT_EQ(Select(result), EvNotActive);
    EXPECT_EQ(ZVGenSel::SelMethod(*doc, 3, 1, view.get(), result, nullptr, 0, nullptr), 29);
    frame.SetActivePartDoc(doc.get());
    EXPECT_EQ(wait.own.Waits(), 2);  // nothing more was asked
}

TEST_F(GenSelLoop, BackingUpInAMethodReturnsToSmartAndInSmartEndsKeepingTheSelection) {
    Click(kOnLineA);
    Menu(1);  // single entities
    Look();
    Press(EvBackup);  // nothing picked in it: back to smart
    Look();
    Press(EvBackup);  // in smart: the selection ends
    zv_ptr_set<ZVEntity> result;
    doc->GetLastSelection().clear();
    EXPECT_EQ(Select(result), EvBackup);
    EXPECT_EQ(Members(result), Of({Role::LineA}));  // kept for the caller, unhighlighted
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
    EXPECT_TRUE(doc->GetLastSelection().empty());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].prompt, ZVWinApp::FormatString(630, {1}));
    EXPECT_EQ(shown[1].prompt, ZVWinApp::LoadString(628));
}

TEST_F(GenSelLoop, WithoutTheSelectionListAMethodFinishesUnlessCtrlIsHeld) {
    ZVWinApp::EnableSelList(false);
    doc->GetLastSelection().clear();
    {
        Menu(1);
        Click(kOnLineA);
        Press(EvAccept);  // the single method ends: so does the selection
        zv_ptr_set<ZVEntity> result;
        ASSERT_EQ(Select(result), EvNone);
        EXPECT_EQ(Members(result), Of({Role::LineA}));
        EXPECT_EQ(wait.own.StepsLeft(), 0u);
        EXPECT_TRUE(doc->GetLastSelection().empty());  // the list is off: nothing noted
    }
    {
        Menu(1);
        Click(kOnLineA);
        HoldCtrl(true);
        Press(EvAccept);  // Ctrl held as the method ends: back to smart
        HoldCtrl(false);
        Look();
        Click(kOnPoint);
        Press(EvAccept);
        zv_ptr_set<ZVEntity> result;
        ASSERT_EQ(Select(result), EvNone);
        EXPECT_EQ(Members(result), Of({Role::LineA, Role::Point}));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(Shows(shown[0], 663));
        EXPECT_TRUE(shown[0].accept);
    }
}

TEST_F(GenSelLoop, ThePreviousSelectionIsTakenOverThenRemoveModeTakesOut) {
    doc->GetLastSelection().insert(Ptr(Role::LineA));
    doc->GetLastSelection().insert(Ptr(Role::Point));
    Look();
    Menu(8);  // the previous selection, highlighted
    Look();
    Menu(8);  // now: remove mode
    Look();
    Menu(1);
    Click(kOnLineA);  // taken out
    Press(EvAccept);
    Press(EvAccept);
    zv_ptr_set<ZVEntity> result;
    ASSERT_EQ(Select(result, ZVSel::kHighlight), EvNone);
    EXPECT_EQ(Members(result), Of({Role::Point}));
    EXPECT_TRUE(Entity(Role::Point)->IsHighlighted());
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(Shows(shown[0], 651));
    EXPECT_EQ(shown[0].buttonMask & 0x7FF, 0xFFu);  // the previous-selection item, no clear yet
    EXPECT_TRUE(Shows(shown[1], 663));
    EXPECT_TRUE(Shows(shown[2], 662));
    EXPECT_EQ(shown[2].prompt, ZVWinApp::LoadString(629));
}

TEST_F(GenSelLoop, ClearEmptiesUnhighlightsAndRestoresTheFirstMenu) {
    Click(kOnLineA);
    Click(kOnPoint);
    Menu(9);
    Look();
    Click(kOnLineB);
    Press(EvAccept);
    zv_ptr_set<ZVEntity> result;
    doc->GetLastSelection().clear();
    ASSERT_EQ(Select(result, ZVSel::kHighlight), EvNone);
    EXPECT_EQ(Members(result), Of({Role::LineB}));
    EXPECT_FALSE(Entity(Role::LineA)->IsHighlighted());
    EXPECT_FALSE(Entity(Role::Point)->IsHighlighted());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(Shows(shown[0], 663));
    EXPECT_EQ(shown[0].buttonMask & 0x180, 0u);  // nothing to clear or take out
    EXPECT_EQ(shown[0].prompt, "Select");
}

TEST_F(GenSelLoop, AnEntityDeletedWhileSelectingIsDroppedFromTheSet) {
    Click(kOnLineA);
    Click(kOnPoint);
    wait.own.Add([this](ZVMainFrameCore&) {
        ZVEntity* point = Entity(Role::Point);
        level->remove_entity(point);
        store().forget(point);
    });
    Press(EvAccept);
    zv_ptr_set<ZVEntity> result;
    ASSERT_EQ(Select(result), EvNone);
    EXPECT_EQ(Members(result), Of({Role::LineA}));
    EXPECT_EQ(result.size(), 1u);
}

TEST_F(GenSelLoop, MethodsThisCallDoesNotServeAndNumbersOutsideTheMenu) {
    zv_ptr_set<ZVEntity> result;
    const std::vector<ZVCoord> points{{0, 0, 0}, {4, 4, 0}};
    for (int method : {0, 1, 2, 5, 6, 9}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(ZVGenSel::SelMethod(*doc, method, 1, view.get(), result, &points, 0, nullptr), 55);
    }
    EXPECT_EQ(ZVGenSel::SelFunction(*doc, nullptr, 9, result, 0, ZVS::SelAdd), EvNotActive);
    EXPECT_EQ(ZVGenSel::SelFunction(*doc, nullptr, 0, result, 0, ZVS::SelAdd), EvNotActive);
}

// ---- single selection and the group question

TEST_F(GenSelLoop, SingleSelectionBacksUpAWholeGroupPickAndTheQuestionChoosesTheMembers) {
    MakeGroup();
    Menu(1);
    Click(kOnLineA);
    Look();
    Menu(2);  // its sub-group: LineA and the point
    Click(kOnLineB);
    Menu(3);          // LineB alone
    Press(EvBackup);  // takes back LineB
    Press(EvBackup);  // takes back the sub-group, both
    Look();
    Click(kOnLineB);
    Menu(1);  // the whole group
    Press(EvAccept);
    Press(EvAccept);
    zv_ptr_set<ZVEntity> result;
    ASSERT_EQ(Select(result), EvNone);
    EXPECT_EQ(Members(result), Of({Role::LineA, Role::LineB, Role::Point}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].prompt, ZVWinApp::LoadString(654));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(Item(shown[0], n), Item(624, n));
    EXPECT_EQ(shown[1].prompt, ZVWinApp::FormatString(630, {1}));  // nothing picked any more
}

TEST_F(GenSelLoop, BackUpAtTheGroupQuestionTakesNothingAndEscapeUndoesTheMethodsPicks) {
    MakeGroup();
    Menu(1);
    Click(kOnArc);  // no group: taken without a question
    Click(kOnLineA);
    Press(EvBackup);  // the question backed up: nothing taken
    Look();
    Press(EvEscape);  // the method's picks are undone, the selection ends
    zv_ptr_set<ZVEntity> result;
    EXPECT_EQ(Select(result), EvEscape);
    EXPECT_TRUE(result.empty());
    EXPECT_FALSE(Entity(Role::Arc)->IsHighlighted());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].prompt, ZVWinApp::FormatString(630, {2}));
}

// ---- the recorded statement and its replay

class GenSelRecord : public GenSelLoop {
protected:
    void SetUp() override {
        GenSelLoop::SetUp();
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        GenSelLoop::TearDown();
    }
    void StartRecording() {
        host.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "recorded.zml").ok());
    }
    // What was recorded, without the recorder's own comment lines.
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(dir / "recorded.zml", std::ios::binary);
        std::string out, line;
        while (std::getline(in, line))
            if (line.rfind("// ", 0) != 0) out += line + "\n";
        return out;
    }
    // The user's steps of the selection: two clicks, a single pick, accept.
    void Steps() {
        Click(kOnLineA);
        Click(kOnPoint);
        Menu(1);
        Click(kOnLineB);
        Press(EvAccept);
        Press(EvAccept);
    }
};

TEST_F(GenSelRecord, TheStatementIsByteExactAndItsReplayGivesTheSameSetAndCount) {
    StartRecording();
    Steps();
    zv_ptr_set<ZVEntity> result;
    const char* prompt = "Select the lines  ";  // the trailing blanks are recorded
    ASSERT_EQ(Select(result, ZVSel::kOwner | ZVSel::kAcceptOffered, prompt), EvNone);
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded,
              "CLEAR nNumSel\nINT nNumSel\nGENSEL \"Select the lines  \", nNumSel, 0, 1, 1, 0, 1, 1\n\n"
              "if (@error != 0)\n    exit\n\n");
    const std::set<ZVEntity*> selected = Members(result);
    EXPECT_EQ(selected, Of({Role::LineA, Role::Point, Role::LineB}));

    // The same steps answer the replayed statement.
    doc->GetLastSelection().clear();
    Steps();
    ZVMLInterpreter interpreter(*doc);
    const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(Members(interpreter.Selection()), selected);
    EXPECT_EQ(Members(doc->GetLastSelection()), selected);
    double count = 0;
    ASSERT_EQ(ZVMLVars::GetValue("nNumSel", count, doc.get(), nullptr), 0);
    EXPECT_EQ(count, 3.0);
    EXPECT_EQ(wait.own.StepsLeft(), 0u);
}

TEST_F(GenSelRecord, ASetOfPlainPointersRecordsZeroInTheThirdNumberAndReplayRecordsNothing) {
    StartRecording();
    Click(kOnLineA);
    Press(EvAccept);
    smart_ptr_set<ZVEntity> plain;
    ASSERT_EQ(doc->GenSel("Pick", plain, ZVSel::kLockSelectability | ZVSel::kAnyDrawInst, 0, nullptr),
              EvNone);
    EXPECT_EQ(plain.size(), 1u);
    EXPECT_TRUE(plain.contains(Entity(Role::LineA)));
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded,
              "CLEAR nNumSel\nINT nNumSel\nGENSEL \"Pick\", nNumSel, 1, 0, 0, 0, 0, 0\n\nif (@error != 0)\n  "
              "  exit\n\n");

    // Replayed while recording: the statement is not a new selection of the user.
    StartRecording();
    Click(kOnLineA);
    Press(EvAccept);
    ZVMLInterpreter interpreter(*doc);
    ASSERT_TRUE(interpreter.RunText(recorded, "replay.zml").ok());
    EXPECT_EQ(Recorded().find("GENSEL"), std::string::npos);
    EXPECT_EQ(Members(interpreter.Selection()), Of({Role::LineA}));
}

TEST_F(GenSelRecord, AnEndedSelectionSetsErrorAndWrongStatementsStopTheMacro) {
    Press(EvEscape);
    ZVMLInterpreter interpreter(*doc);
    ASSERT_TRUE(
        interpreter
            .RunText("INT nNumSel = 7\nINT e\nGENSEL \"Pick\", nNumSel, 0, 0, 1, 0, 0, 1\ne = @error\n",
                     "ended.zml")
            .ok());
    double count = 0, error = 0;
    ASSERT_EQ(ZVMLVars::GetValue("nNumSel", count, doc.get(), nullptr), 0);
    ASSERT_EQ(ZVMLVars::GetValue("e", error, doc.get(), nullptr), 0);
    EXPECT_EQ(count, 7.0);  // kept
    EXPECT_EQ(error, 14.0);
    EXPECT_EQ(interpreter.Selection().size(), 0u);

    struct Case {
        const char* text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"INT n\n\nGENSEL \"Pick\", n, 0, 0, 1, 0, 0\n", 3, "GENSEL needs 8 arguments, not 7"},
        {"INT n\nGENSEL \"Pick\", n, 0, 0, 1, 0, 0, 1, 1\n", 2, "GENSEL takes at most 8 arguments, not 9"},
        {"GENSEL \"Pick\", 3, 0, 0, 1, 0, 0, 1\n", 1, "a variable name expected"},
        {"INT n\nGENSEL \"Pick\", n, 0, 2, 1, 0, 0, 1\n", 2, "a selection number must be 0 or 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZVMLInterpreter bad(*doc);
        const ZVStatus st = bad.RunText(c.text, "bad.zml");
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(bad.ErrorLine(), c.line);
        EXPECT_NE(st.error().message.find("bad.zml:" + std::to_string(c.line) + ": "), std::string::npos);
        EXPECT_NE(bad.ErrorReason().find(c.reason), std::string::npos) << bad.ErrorReason();
    }
}

}  // namespace
