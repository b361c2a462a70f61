// The general selection as a user works it: one input script through the selection loop that uses
// every method on one part (clicks and drags, windows in two modes, a polygon, two chains, the
// three ways to a group, a plane, the previous selection, remove mode and clear), the GENSEL block
// it records and the replay of that block with the same script. A second run takes levels with
// their child levels through the loop's level item.
//
// Whenever the loop is back in smart selection, exactly the members of the selection are
// highlighted and every entity is selectable: a method that leaves a highlight or an unselectable
// entity behind shows there, at the step that follows it.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVMacroInput.h"
#include "app/commands/ZVMask.h"
#include "display/ZVDisplayInsert.h"
#include "entities/structure/ZVGroup.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"
#include "select/ZVGenSel.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

// A note stands for the annotations: mask type 9, placed by its own matrix, drawn as one line
// along its X axis (where its text would run).
class ScenarioNote : public zv_stored<ScenarioNote, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVTEST", "ScenarioNote", "SCN", 1};
    using zv_stored::zv_stored;
    ZVMaskTypes GetMaskType() const override { return ZVMask_Note; }
    int AddToHDB(bool ref) override { return AddGeometryToParent(ref); }
    long AddToHDB() const override {
        const ZVMatrix& m = GetMatrix();
        ZVCoord end(2, 0, 0);
        m.Multiply(end);
        return HC_KInsert_Line(m.GetOffset(), end);
    }
};

void RegisterScenarioTestTypes() {
    g_register_types<ScenarioNote>();
}

namespace {

using Set = std::set<ZVEntity*>;

// The shared input part in a view of 40 units across centred on (10, 0) (10 pixels a unit), with
// beside it, right of x = 11:
//
//   a rectangle      (12, 10)-(16, 13), four lines
//   a T-junction     l1 (12, 2)-(14, 2), l2 to (16, 2); there l3 runs on to (18, 2) and l4 up to
//                    (16, 4), l5 on to (16, 6), where l6 turns right and l7 left
//   three groups     Bolts (1): b1 (20, 12)-(22, 12), b2 a unit above; Nuts (2): n1 (24, 12)-
//                    (26, 12); Washers (3): w1 a unit above
//   at z = 2         a line (20, -6)-(24, -6) and a note at (22, -8) whose X axis runs along the
//                    plane but whose own plane is tilted by 45 degrees
//   levels           Five (5) with children Six (5.6) and Seven (5.7), and Deep (5.7.1) under
//                    Seven, each with one line left of the part
//
// and, on the part's own level, a line half inside the window (-1, -1)-(5, 5) and a spare line.
class GenSelScenario : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVWinApp::EnableSelList(true);
        ZVHeldKeys::Set(false, false);
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        const HPoint target(10, 0, 0), position(10, 0, 10), field(40, 40, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);

        halfIn = Named("halfIn", AddLine({4, 1, 0}, {7, 1, 0}));
        spare = Named("spare", AddLine({-9, 8, 0}, {-6, 8, 0}));
        bottom = Named("bottom", AddLine({12, 10, 0}, {16, 10, 0}));
        right = Named("right", AddLine({16, 10, 0}, {16, 13, 0}));
        top = Named("top", AddLine({16, 13, 0}, {12, 13, 0}));
        left = Named("left", AddLine({12, 13, 0}, {12, 10, 0}));
        l1 = Named("l1", AddLine({12, 2, 0}, {14, 2, 0}));
        l2 = Named("l2", AddLine({14, 2, 0}, {16, 2, 0}));
        l3 = Named("l3", AddLine({16, 2, 0}, {18, 2, 0}));
        l4 = Named("l4", AddLine({16, 2, 0}, {16, 4, 0}));
        l5 = Named("l5", AddLine({16, 4, 0}, {16, 6, 0}));
        l6 = Named("l6", AddLine({16, 6, 0}, {18, 6, 0}));
        l7 = Named("l7", AddLine({16, 6, 0}, {14, 6, 0}));
        b1 = Named("b1", AddLine({20, 12, 0}, {22, 12, 0}));
        b2 = Named("b2", AddLine({20, 13, 0}, {22, 13, 0}));
        n1 = Named("n1", AddLine({24, 12, 0}, {26, 12, 0}));
        w1 = Named("w1", AddLine({24, 13, 0}, {26, 13, 0}));
        ZVDatabase* db = doc->GetDatabase();
        for (const char* name : {"Bolts", "Nuts", "Washers"})
            ASSERT_NE(db->GetGroupByName(name, true), nullptr);
        ASSERT_EQ(b1->AddToGroup(1, 1), 0);
        ASSERT_EQ(b2->AddToGroup(1, 1), 0);
        ASSERT_EQ(n1->AddToGroup(2, 1), 0);
        ASSERT_EQ(w1->AddToGroup(3, 1), 0);
        inPlane = Named("inPlane", AddLine({20, -6, 2}, {24, -6, 2}));
        ZVMatrix tilted;
        ASSERT_EQ(ZVMath::MatrixThreePoints({22, -8, 2}, {24, -8, 2}, {22, -7, 3}, tilted), 0);
        note = Named("note", Add(store().create<ScenarioNote>(nullptr, ZVEntityAttrib(), tilted)));

        five = Level(nullptr, "Five", 5);
        six = Level(five, "Six", 6);
        seven = Level(five, "Seven", 7);
        deep = Level(seven, "Deep", 1);
        fiveLine = Named("fiveLine", LineOn(five, {-9, -12, 0}, {-6, -12, 0}));
        sixLine = Named("sixLine", LineOn(six, {-9, -13, 0}, {-6, -13, 0}));
        sevenLine = Named("sevenLine", LineOn(seven, {-9, -14, 0}, {-6, -14, 0}));
        deepLine = Named("deepLine", LineOn(deep, {-9, -15, 0}, {-6, -15, 0}));

        const char* const shared[] = {"LineA", "LineB",     "Arc",     "Point",  "Polyline",
                                      "Plane", "Composite", "MemberA", "MemberB"};
        for (int r = 0; r < 9; ++r) names[Entity(Role(r))] = shared[r];
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        ZVWinApp::EnableSelList(true);
        ZVHeldKeys::Set(false, false);
        ZVInputPartFixture::TearDown();
    }

    ZVLevel* Level(ZVLevel* parent, const char* name, int number) {
        auto* l = store().create<ZVLevel>(nullptr, name, number, true, true, true);
        if (parent)
            parent->AddLevel(l);
        else
            doc->GetDatabase()->AddLevel(l);
        return l;
    }
    ZVEntity* Named(const char* name, ZVEntity* e) {
        names[e] = name;
        return e;
    }
    ZVEntity* LineOn(ZVLevel* on, const ZVCoord& a, const ZVCoord& b) {
        auto* e = store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b);
        on->add_entity(e);
        return e;
    }

    static Set Members(const zv_ptr_set<ZVEntity>& set) {
        Set out;
        for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    Set Highlighted() const {
        Set out;
        for (const auto& [e, name] : names)
            if (e->IsHighlighted()) out.insert(e);
        return out;
    }
    Set Unselectable() const {
        Set out;
        for (const auto& [e, name] : names)
            if (!e->IsSelectableFlagSet()) out.insert(e);
        return out;
    }
    // The entities by name, sorted: what a failure shows.
    std::string Names(const Set& set) const {
        std::set<std::string> sorted;
        for (ZVEntity* e : set) sorted.insert(names.count(e) ? names.at(e) : "?");
        std::string out;
        for (const std::string& n : sorted) out += (out.empty() ? "" : " ") + n;
        return "{" + out + "}";
    }

    // Plays the script as the user, looking at every wait whether the loop waits in smart
    // selection (its prompts) and, when it does, whether the highlighted and unselectable entities
    // are what the selection so far says.
    void PlayWatching(const std::string& text, const std::string& firstPrompt) {
        Play(text);
        wait.player = nullptr;
        smartPrompts = {firstPrompt, ZVWinApp::LoadString(628), ZVWinApp::LoadString(629)};
        faults.clear();
        reported.clear();
        smartWaits = 0;
        steps.clear();
        last.clear();
        Watch();
    }
    void Watch() {
        wait.own.Add([this](ZVMainFrameCore& f) {
            Look();
            const bool more = !player->Finished();
            (void)player->WaitForInput(f);
            if (more)
                Watch();
            else
                wait.player = player.get();
        });
    }
    void Look() {
        if (!smartPrompts.count(frame.Bar().State().prompt)) return;
        ++smartWaits;
        const std::string at = "before step " + std::to_string(player->StepsRun() + 1) + ": ";
        const Set selected = Members(result), lit = Highlighted(), locked = Unselectable();
        if (selected != last) {
            Step step;
            for (ZVEntity* e : selected)
                if (!last.count(e)) step.in.insert(e);
            for (ZVEntity* e : last)
                if (!selected.count(e)) step.out.insert(e);
            steps.push_back(step);
            last = selected;
        }
        // Each fault once, at the step where it first shows.
        const auto fault = [&](const std::string& what) {
            if (reported.insert(what).second) faults.push_back(at + what);
        };
        if (lit != selected) fault("highlighted " + Names(lit) + " but selected " + Names(selected));
        if (!locked.empty()) fault("unselectable " + Names(locked));
    }
    void ExpectWatchedAndDone(int leastSmartWaits) {
        EXPECT_EQ(player->Error(), "");
        EXPECT_TRUE(player->Finished());
        EXPECT_EQ(player->RunOutEscapes(), 0);
        EXPECT_GE(smartWaits, leastSmartWaits);
        for (const std::string& f : faults) ADD_FAILURE() << f;
    }

    ZVEntity *halfIn = nullptr, *spare = nullptr;
    ZVEntity *bottom = nullptr, *right = nullptr, *top = nullptr, *left = nullptr;
    ZVEntity *l1 = nullptr, *l2 = nullptr, *l3 = nullptr, *l4 = nullptr, *l5 = nullptr, *l6 = nullptr,
             *l7 = nullptr;
    ZVEntity *b1 = nullptr, *b2 = nullptr, *n1 = nullptr, *w1 = nullptr;
    ZVEntity *inPlane = nullptr, *note = nullptr;
    ZVLevel *five = nullptr, *six = nullptr, *seven = nullptr, *deep = nullptr;
    ZVEntity *fiveLine = nullptr, *sixLine = nullptr, *sevenLine = nullptr, *deepLine = nullptr;
    std::map<ZVEntity*, std::string> names;

    // How the selection changed from one wait in smart selection to the next that differs.
    struct Step {
        Set in, out;
    };
    std::vector<Step> steps;
    Set last;

    zv_ptr_set<ZVEntity> result;
    std::set<std::string> smartPrompts;
    std::vector<std::string> faults;
    std::set<std::string> reported;
    int smartWaits = 0;
};

// What the user does; the comment above each part says what it changes in the selection.
const char* const kScript =
    R"(# the previous selection (the plane symbol, the spare line), cleared, then taken again
menu 8
menu 9
menu 8
# clicks toggle: LineA, the point, the rectangle's top, LineA again
click active 1 1 0
click active -5 -3 0
click active 14 13 0
click active 1 1 0
# a press that moves less than the drag distance is a click: the arc
press active -5 4 0
move active -4.9 4.1 0
release active -4.9 4.1 0
# a drag past it toggles what lies inside: the point out, the composite's two lines in
press active -9 -9 0
move active -8.9 -8.9 0
move active -3 -2 0
release active -3 -2 0
# a window inside: both part lines, not the line half in; then inside or crossing: that too
menu 3
menu 1
click active -1 -1 0
click active 5 5 0
menu 3
menu 2
click active -1 -1 0
click active 5 5 0
# a polygon of three points around the polyline, closed by accept
menu 4
click active 0 -1.5 0
click active 6 -1.5 0
click active 3 -5 0
accept
# the rectangle chained from one pick and a direction (its top is selected already)
menu 2
click active 13 10 0
click active 13.5 10 0
accept
# through the T-junction: up the branch, back up at the next branch, accept: l1, l2, l4
menu 2
click active 13 2 0
click active 13.5 2 0
accept
click active 16 3 0
backup
accept
# groups: Bolts by a member, Nuts by name, Washers from the list
menu 5
menu 1
click active 21 12 0
menu 5
menu 2
type 0 Nuts
accept
menu 5
menu 3
type 0 3
accept
# the plane z = 2 by three positions: its line, not the tilted note
menu 6
menu 1
click active 20 -12 2
click active 24 -12 2
click active 20 -14 2
# everything displayed, left by back up: back to smart selection, nothing changed
menu 7
backup
# remove mode: single picks take out the spare line and one bolt alone
menu 8
menu 1
click active -7 8 0
click active 21 13 0
menu 3
accept
accept
)";

TEST_F(GenSelScenario, EveryMethodThroughTheLoopRecordsOneStatementThatReplays) {
    doc->GetLastSelection().insert(Ptr(Role::Plane));
    doc->GetLastSelection().insert(Ptr(spare));
    const zv_ptr_set<ZVEntity> previous = doc->GetLastSelection();
    const char* prompt = "Select what to move  ";

    StartRecording();
    PlayWatching(kScript, "Select what to move");
    std::string recorded;
    {
        // As in a command: the user mask counts one user, the command's own mask takes everything.
        const ZVUserMask users;
        const ZVSystemMask commandMask;
        ASSERT_EQ(doc->GenSel(prompt, result, ZVSel::kAcceptOffered, 0, nullptr), EvNone);
        recorded = Recorded();
    }
    ExpectWatchedAndDone(12);
    ZVEntity* const plane = Entity(Role::Plane);
    ZVEntity* const lineA = Entity(Role::LineA);
    ZVEntity* const point = Entity(Role::Point);
    // What each part of the script changed, in order. The drag takes every entity of the owner walk,
    // as an area pass does without the owner flags: the composite's lines and the composite.
    const std::vector<Step> expected = {
        {{plane, spare}, {}},  // the previous selection
        {{}, {plane, spare}},  // cleared
        {{plane, spare}, {}},  // and taken again
        {{lineA}, {}},
        {{point}, {}},
        {{top}, {}},
        {{}, {lineA}},
        {{Entity(Role::Arc)}, {}},  // the short press
        {{Entity(Role::MemberA), Entity(Role::MemberB), Entity(Role::Composite)}, {point}},
        {{lineA, Entity(Role::LineB)}, {}},  // window mode 1
        {{halfIn}, {}},                      // window mode 2
        {{Entity(Role::Polyline)}, {}},
        {{bottom, right, left}, {}},  // the rectangle
        {{l1, l2, l4}, {}},           // the T-junction
        {{b1, b2}, {}},
        {{n1}, {}},
        {{w1}, {}},
        {{inPlane}, {}},
        {{}, {spare, b2}},  // remove mode
    };
    EXPECT_EQ(steps.size(), expected.size());
    for (std::size_t i = 0; i < std::min(steps.size(), expected.size()); ++i) {
        EXPECT_EQ(Names(steps[i].in), Names(expected[i].in)) << "change " << i + 1;
        EXPECT_EQ(Names(steps[i].out), Names(expected[i].out)) << "change " << i + 1;
    }
    // The selection is what the changes add up to.
    Set want;
    for (const Step& step : expected) {
        for (ZVEntity* e : step.out) want.erase(e);
        want.insert(step.in.begin(), step.in.end());
    }
    EXPECT_EQ(Names(Members(result)), Names(want));
    EXPECT_EQ(Names(Members(doc->GetLastSelection())), Names(want));
    EXPECT_TRUE(Highlighted().empty()) << Names(Highlighted());
    EXPECT_TRUE(Unselectable().empty()) << Names(Unselectable());
    EXPECT_EQ(ZVSystemMask::Depth(), 0u);
    // The tilted note is shown and picked like the line in the plane: the plane test left it out.
    zv_ptr_set<ZVEntity> shown;
    ASSERT_EQ(ZVGenSel::SelAllEnt(*doc, 4, view.get(), shown, 0, ZVS::SelAdd), 0);
    EXPECT_TRUE(shown.contains(Ptr(note)));
    EXPECT_TRUE(shown.contains(Ptr(inPlane)));

    // The view questions of the plane and all-displayed methods declare their answers; the chains'
    // curve masks write no MASK line, which the replay would make the user's mask for the whole
    // selection.
    EXPECT_EQ(recorded,
              "CLEAR nVP\nINT nVP = 0\nCLEAR nVP\nINT nVP = 0\n"
              "CLEAR nNumSel\nINT nNumSel\nGENSEL \"Select what to move  \", nNumSel, 0, 0, 1, 0, 1, 1\n\n"
              "if (@error != 0)\n    exit\n\n");

    // The same script answers the replayed statement, from the same previous selection.
    doc->GetLastSelection() = previous;
    const Set selected = Members(result);
    result.clear();
    PlayWatching(kScript, "Select what to move");
    smartPrompts.clear();  // the interpreter's set is not ours to look at while it runs
    ZVMLInterpreter interpreter(*doc);
    const ZVStatus run = interpreter.RunText(recorded, "replay.zml");
    ASSERT_TRUE(run.ok()) << run.error().message;
    EXPECT_EQ(player->Error(), "");
    EXPECT_TRUE(player->Finished());
    EXPECT_EQ(Names(Members(interpreter.Selection())), Names(selected));
    EXPECT_EQ(Names(Members(doc->GetLastSelection())), Names(selected));
    double count = 0;
    ASSERT_EQ(ZVMLVars::GetValue("nNumSel", count, doc.get(), nullptr), 0);
    EXPECT_EQ(count, double(selected.size()));
    EXPECT_TRUE(Highlighted().empty()) << Names(Highlighted());
    EXPECT_TRUE(Unselectable().empty()) << Names(Unselectable());
}

// The loop's level item asks for levels, not entities: a level typed with its child levels joins
// the caller's level set, remove mode takes one out again, and the levels gathered select their
// entities without prompting.
TEST_F(GenSelScenario, TheLevelItemGathersALevelWithItsChildren) {
    doc->GetLastSelection().clear();
    weak_ptr_set<ZVLevel> levels;
    // Remove mode is offered once something is selected.
    PlayWatching(
        "menu 10\ntype 0 Five, 5.6-5.7\naccept\n"
        "click active 1 1 0\n"
        "menu 8\nmenu 10\ntype 0 5.7\naccept\n"
        "accept\n",
        "Select");
    ASSERT_EQ(doc->GenSel("Select", result, 0, 0, &levels), EvNone);
    ExpectWatchedAndDone(3);
    EXPECT_EQ(Members(result), Set{Entity(Role::LineA)});
    EXPECT_EQ(levels.size(), 2u);
    EXPECT_TRUE(levels.contains(five));
    EXPECT_TRUE(levels.contains(six));

    zv_ptr_set<ZVEntity> onLevels;
    EXPECT_EQ(ZVGenSel::SelMethod(*doc, 8, 0, view.get(), onLevels, nullptr, 0, &levels), 0);
    EXPECT_EQ(Members(onLevels), (Set{fiveLine, sixLine}));
}

}  // namespace
