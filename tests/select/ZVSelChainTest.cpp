// Chain selection over the shared input part: the interactive chain driven by input scripts (a
// rectangle from one pick, a branch, the plane restriction, starting again), the walk's search at
// one point (tolerances, the camera put back) and the chain without prompts.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVMask.h"
#include "core/ZVModellerTolerance.h"
#include "select/ZVGenSel.h"
#include "select/ZVSelChain.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The chains are drawn around (100, 100), away from the shared part's own entities; the view
// looks at them unless a test turns it back to the origin.
class SelChain : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        LookAt(ZVCoord(105, 105, 0));
    }
    void LookAt(const ZVCoord& c) {
        const HPoint target(c.x(), c.y(), 0), position(c.x(), c.y(), 10), field(kField, kField, 0),
            up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
    }
    ZVEntity* Line(double x0, double y0, double x1, double y1) {
        return AddLine(ZVCoord(x0, y0, 0), ZVCoord(x1, y1, 0));
    }
    ZVEntity* Polyline(const std::vector<ZVCoord>& points) {
        return Add(store().create<ZVPolyline>(nullptr, ZVEntityAttrib(), points, false, false));
    }
    static void Setting(const char* name, const std::string& text) {
        ASSERT_TRUE(ZVWinApp::Settings()->PutString("Misc", name, text, "", false));
    }

    // Plays a script and notes, at every wait, the prompt shown, the masks in force and how many
    // of `watched` are highlighted.
    void PlayNoting(const std::string& text) {
        Play(text);
        wait.player = nullptr;
        for (int i = 0; i < 40; ++i)
            wait.own.Add([this](ZVMainFrameCore& f) {
                prompts.push_back(frame.Bar().State().prompt);
                depths.push_back(ZVSystemMask::Depth());
                std::vector<ZVMaskTypes> kinds;
                ZVSystemMask::GetSystemMask()->GetEntities(kinds);
                maskKinds.push_back(kinds);
                int lit = 0;
                for (ZVEntity* e : watched) lit += e->IsHighlighted() ? 1 : 0;
                highlighted.push_back(lit);
                (void)player->WaitForInput(f);
            });
    }
    Events Chain(zv_ptr_set<ZVEntity>& set, unsigned long flags = 0) {
        return ZVGenSel::SelChain(*doc, "", set, flags, ZVS::SelAdd);
    }
    static std::set<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
        std::set<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    static std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }
    int BoxesSaying(unsigned id) {
        int n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == Text(id) ? 1 : 0;
        return n;
    }
    // Nothing a chain touched stays highlighted or unselectable.
    void ExpectReleased() {
        for (ZVEntity* e : watched) {
            EXPECT_FALSE(e->IsHighlighted());
            EXPECT_TRUE(e->IsSelectableFlagSet());
        }
    }
    void ExpectScriptDone() {
        EXPECT_EQ(player->Error(), "");
        EXPECT_TRUE(player->Finished());
    }

    // A rectangle of four lines from (100, 100) to (104, 103); the top runs against the others.
    void Rectangle() {
        bottom = Line(100, 100, 104, 100);
        right = Line(104, 100, 104, 103);
        top = Line(100, 103, 104, 103);
        left = Line(100, 103, 100, 100);
        watched = {bottom, right, top, left};
    }
    // A run of two lines that branches at (104, 100) into a third line and a fourth going up.
    void TJunction() {
        l1 = Line(100, 100, 102, 100);
        l2 = Line(102, 100, 104, 100);
        l3 = Line(104, 100, 106, 100);
        l4 = Line(104, 100, 104, 102);
        watched = {l1, l2, l3, l4};
    }

    ZVEntity *bottom = nullptr, *right = nullptr, *top = nullptr, *left = nullptr;
    ZVEntity *l1 = nullptr, *l2 = nullptr, *l3 = nullptr, *l4 = nullptr;
    std::vector<ZVEntity*> watched;
    std::vector<std::string> prompts;
    std::vector<std::size_t> depths;
    std::vector<std::vector<ZVMaskTypes>> maskKinds;
    std::vector<int> highlighted;
};

const std::vector<ZVMaskTypes> kCurveKinds = {ZVMask_Line,  ZVMask_Arc,    ZVMask_Polyline,
                                              ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS};

}  // namespace

TEST(ChainEnds, TheNearerEndMeetsOnlyStrictlyInsideTheTolerance) {
    const ZVCoord at(1, 1, 0);
    struct Case {
        ZVCoord start, end;
        double tol;
        int expected;
    } cases[] = {
        {{1.125, 1, 0}, {3, 1, 0}, 0.25, 1},      // the start meets
        {{3, 1, 0}, {1, 1.125, 0}, 0.25, 2},      // the end meets
        {{1.25, 1, 0}, {3, 1, 0}, 0.25, 0},       // exactly one tolerance away: no
        {{3, 1, 0}, {1, 1, 0.25}, 0.25, 0},       // the same for the end, in depth
        {{1.125, 1, 0}, {1, 0.875, 0}, 0.25, 2},  // a tie goes to the end
        {{1.5, 1, 0}, {1, 1.5, 0}, 0.25, 0},      // neither
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(MatchChainEnd(at, c.start, c.end, c.tol), c.expected);
    }
}

TEST(ChainEnds, TheChordMustLieWithinTheToleranceOfThePlaneInclusive) {
    ZVMatrix flat;
    flat.Translate(ZVCoord(5, 5, 7));  // where the plane lies does not matter, only its axes
    ZVMatrix upright;                  // the world XZ plane
    upright.Rotate(ZVMath::PI / 2, 0, 0);
    const ZVCoord o(0, 0, 0);
    EXPECT_TRUE(IsParallelToCPlane(o, ZVCoord(3, 4, 0.25), flat, 0.25));
    EXPECT_TRUE(IsParallelToCPlane(ZVCoord(3, 4, 0.25), o, flat, 0.25));
    EXPECT_FALSE(IsParallelToCPlane(o, ZVCoord(3, 4, 0.5), flat, 0.25));
    EXPECT_TRUE(IsParallelToCPlane(o, ZVCoord(2, 0, 5), upright, 1e-9));
    EXPECT_FALSE(IsParallelToCPlane(o, ZVCoord(0, 1, 0), upright, 0.25));
}

// The tolerances come from the settings at every read; a damaged value reads as its default.
TEST_F(SelChain, TolerancesFallBackToTheirDefaultsWhenDamaged) {
    ZVChainTolerances t = ZVChainTolerances::Read();
    EXPECT_EQ(t.chain, ZVModellerTolerance::SPAresabs());  // "UseChainTol" is off by default
    EXPECT_EQ(t.restrict, 0.0002);
    Setting("UseChainTol", "1");
    Setting("ChainTol", "0.003");
    Setting("RestrictTol", "0");
    t = ZVChainTolerances::Read();
    EXPECT_EQ(t.chain, 0.003);
    EXPECT_EQ(t.restrict, 0.0);
    for (const char* damaged : {"-1", "nan", "inf", "-inf", "1e999", "abc", "0"}) {
        SCOPED_TRACE(damaged);
        Setting("ChainTol", damaged);
        Setting("RestrictTol", std::string(damaged) == "0" ? "-0.5" : damaged);
        t = ZVChainTolerances::Read();
        EXPECT_EQ(t.chain, 0.0002);
        EXPECT_EQ(t.restrict, 0.0002);
    }
}

// One pick and a direction chain the whole rectangle: the walk stops where it comes back to the
// first line, which is unselectable. With an end curve picked the chain stops there. The prompts
// come from the catalog, the curve mask is in force while they wait, and nothing stays
// highlighted or unselectable.
TEST_F(SelChain, ARectangleIsChainedFromOnePick) {
    Rectangle();
    struct Case {
        const char* name;
        std::string script;
        std::set<ZVEntity*> expected;
    };
    const std::vector<Case> cases = {
        {"to the end",
         "click active 101 100 0\nclick active 103 100 0\naccept\n",
         {bottom, right, top, left}},
        {"up to the top",
         "click active 101 100 0\nclick active 103 100 0\nclick active 102 103 0\n",
         {bottom, right, top}},
        {"the other way",
         "click active 101 100 0\nclick active 100.5 100 0\nclick active 104 101.5 0\n",
         {bottom, left, top, right}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear(), depths.clear(), maskKinds.clear(), boxes->Clear();
        PlayNoting(c.script);
        zv_ptr_set<ZVEntity> set;
        EXPECT_EQ(Chain(set), EvNone);
        ExpectScriptDone();
        EXPECT_EQ(Members(set), c.expected);
        EXPECT_EQ(prompts, (std::vector<std::string>{Text(631), Text(632), Text(633)}));
        EXPECT_EQ(depths, (std::vector<std::size_t>(3, 1)));
        EXPECT_EQ(maskKinds, (std::vector<std::vector<ZVMaskTypes>>(3, kCurveKinds)));
        EXPECT_EQ(ZVSystemMask::Depth(), 0u);
        EXPECT_EQ(BoxesSaying(660), 1);
        ExpectReleased();
    }
}

// The caller's prompt is shown first; the curve mask keeps the curve kinds of a mask in force
// that lists kinds, and its line is recorded. With 0x200 the result stays highlighted.
TEST_F(SelChain, TheCurveMaskIsRecordedAndTheResultHighlightedWhenAsked) {
    Rectangle();
    ZVSystemMask command;
    (void)command.SetEntitiesQuietly({ZVMask_Line, ZVMask_Note, ZVMask_Arc, ZVMaskTypes(32)});
    StartRecording();
    PlayNoting("click active 101 100 0\nclick active 103 100 0\naccept\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(ZVGenSel::SelChain(*doc, "Pick the outline", set, ZVSel::kHighlight, ZVS::SelAdd), EvNone);
    ExpectScriptDone();
    EXPECT_EQ(Recorded(), "MASKENTITY 0, 2, 3\n");
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts[0], "Pick the outline");
    EXPECT_EQ(maskKinds[0], (std::vector<ZVMaskTypes>{ZVMask_Line, ZVMask_Arc}));
    EXPECT_EQ(Members(set).size(), 4u);
    for (ZVEntity* e : watched) {
        EXPECT_TRUE(e->IsHighlighted());
        EXPECT_EQ(e->GetCurrentHighlightColor(), 66);
        EXPECT_TRUE(e->IsSelectableFlagSet());
    }
    UnhighlightEntities(set, true, true, false);
}

// At a branch the user is asked. Back-up there takes out what the walk added since the last
// decision and asks again; accept ends the chain; a picked branch carries the walk on.
TEST_F(SelChain, AtABranchTheUserChoosesBacksUpOrAccepts) {
    TJunction();
    struct Case {
        const char* name;
        std::string script;
        std::set<ZVEntity*> expected;
        std::vector<int> lit;  // how many of the four are highlighted at each prompt
    };
    const std::string to = "click active 101 100 0\nclick active 101.5 100 0\naccept\n";
    const std::vector<Case> cases = {
        {"back up, then accept", to + "backup\naccept\n", {l1}, {0, 1, 1, 2, 1}},
        {"accept at once", to + "accept\n", {l1, l2}, {0, 1, 1, 2}},
        {"follow the branch", to + "click active 104 101 0\n", {l1, l2, l4}, {0, 1, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear(), highlighted.clear(), boxes->Clear();
        PlayNoting(c.script);
        zv_ptr_set<ZVEntity> set;
        EXPECT_EQ(Chain(set), EvNone);
        ExpectScriptDone();
        EXPECT_EQ(Members(set), c.expected);
        std::vector<std::string> expectedPrompts = {Text(631), Text(632), Text(633)};
        expectedPrompts.resize(c.lit.size(), Text(659));
        EXPECT_EQ(prompts, expectedPrompts);
        EXPECT_EQ(highlighted, c.lit);
        EXPECT_EQ(BoxesSaying(660), 1);
        ExpectReleased();
    }
}

// Escape or back-up from the first prompt ends the method with that event; back-up at the
// direction starts again; nothing is taken.
TEST_F(SelChain, EndingEventsLeaveTheSetAsItWas) {
    Rectangle();
    struct Case {
        const char* script;
        Events expected;
    } cases[] = {
        {"backup\n", EvBackup},
        {"click active 101 100 0\nescape\n", EvEscape},
        {"click active 101 100 0\nbackup\nclick active 104 101 0\nclick active 104 102 0\nbackup\nescape\n",
         EvEscape},
        {"click active 101 100 0\nclick active 103 100 0\nescape\n", EvEscape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        PlayNoting(c.script);
        zv_ptr_set<ZVEntity> set;
        set.insert(Ptr(Entity(Role::LineA)));
        EXPECT_EQ(Chain(set), c.expected);
        ExpectScriptDone();
        EXPECT_EQ(Members(set), (std::set<ZVEntity*>{Entity(Role::LineA)}));
        EXPECT_EQ(ZVSystemMask::Depth(), 0u);
        ExpectReleased();
    }
}

// Answering No to the last question starts the chain again from the first pick.
TEST_F(SelChain, NoToTheQuestionStartsAgain) {
    Rectangle();
    boxes->QueueAnswer(ZVID::No);
    PlayNoting(
        "click active 101 100 0\nclick active 103 100 0\naccept\n"
        "click active 104 101 0\nclick active 104 102.5 0\naccept\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Chain(set), EvNone);
    ExpectScriptDone();
    EXPECT_EQ(Members(set), (std::set<ZVEntity*>{bottom, right, top, left}));
    EXPECT_EQ(BoxesSaying(660), 2);
    EXPECT_EQ(prompts,
              (std::vector<std::string>{Text(631), Text(632), Text(633), Text(631), Text(632), Text(633)}));
    // Starting again let go of the first chain.
    EXPECT_EQ(highlighted, (std::vector<int>{0, 1, 1, 0, 1, 1}));
    ExpectReleased();
}

// Two lines 0.0001 apart meet through "ChainTol" when "UseChainTol" is on, and not at the
// modeller's resolution; each walk reads the settings again, and a damaged "ChainTol" counts as
// its default.
TEST_F(SelChain, UseChainTolDecidesWhetherAGapIsBridged) {
    ZVEntity* a = Line(100, 100, 102, 100);
    ZVEntity* b = Line(102.0001, 100, 104, 100);
    watched = {a, b};
    struct Case {
        const char* use;
        const char* tol;
        std::set<ZVEntity*> expected;
    } cases[] = {
        {"1", "0.0002", {a, b}}, {"0", "0.0002", {a}}, {"1", "0.00005", {a}},
        {"1", "-1", {a, b}},     {"1", "nan", {a, b}}, {"1", "inf", {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.use) + " " + c.tol);
        Setting("UseChainTol", c.use);
        Setting("ChainTol", c.tol);
        zv_ptr_set<ZVEntity> quick;
        EXPECT_EQ(doc->QuickChain(Ptr(a), true, quick, 0), EvNone);
        EXPECT_EQ(Members(quick), c.expected);
        // The same through the prompts.
        PlayNoting("click active 101 100 0\nclick active 101.5 100 0\naccept\n");
        zv_ptr_set<ZVEntity> set;
        EXPECT_EQ(Chain(set), EvNone);
        ExpectScriptDone();
        EXPECT_EQ(Members(set), c.expected);
        ExpectReleased();
    }
}

// An end exactly one chain tolerance from the chain point does not meet it; a little closer does.
TEST_F(SelChain, AnEndOneToleranceAwayDoesNotMeet) {
    const double tol = std::ldexp(1.0, -13);  // exact in binary, so the distance is exactly tol
    ZVEntity* line = Line(100 + tol, 100, 102, 100);
    const ZVCoord at(100, 100, 0);
    zv_ptr_set<ZVEntity> found;
    EXPECT_EQ(ZVGenSel::SelChainEnt(*doc, view.get(), at, tol, 0.0, found, 0, ZVS::SelAdd), 33);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(ZVGenSel::SelChainEnt(*doc, view.get(), at, 2 * tol, 0.0, found, 0, ZVS::SelAdd), 0);
    EXPECT_EQ(Members(found), (std::set<ZVEntity*>{line}));
    // Adding what is already there changes nothing: 33.
    EXPECT_EQ(ZVGenSel::SelChainEnt(*doc, view.get(), at, 2 * tol, 0.0, found, 0, ZVS::SelAdd), 33);
    // Toggling takes it out again; adding with 0x200 highlights it.
    EXPECT_EQ(
        ZVGenSel::SelChainEnt(*doc, view.get(), at, 2 * tol, 0.0, found, ZVSel::kHighlight, ZVS::SelToggle),
        0);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(
        ZVGenSel::SelChainEnt(*doc, view.get(), at, 2 * tol, 0.0, found, ZVSel::kHighlight, ZVS::SelAdd), 0);
    EXPECT_TRUE(line->IsHighlighted());
    line->Unhighlight(false);
}

// The search aims the view's camera at the chain point, so it finds curves the view does not
// show, and puts the camera back afterwards, found or not.
TEST_F(SelChain, TheSearchPutsTheCameraBack) {
    ZVEntity* far = Line(300, 300, 305, 300);
    // The camera the scene segment sets itself, and the one it is drawn through.
    const auto camera = [this] {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        const ZVGAttributes* own = db.Attributes(view->GetSceneKey());
        const std::optional<ZVGRendition> net = db.NetRendition(view->GetSceneKey());
        return std::make_pair(own ? own->camera : std::nullopt, net ? net->camera : std::nullopt);
    };
    const auto before = camera();
    ASSERT_TRUE(before.first.has_value());
    for (const ZVCoord& at : {ZVCoord(300, 300, 0), ZVCoord(250, 250, 0)}) {
        zv_ptr_set<ZVEntity> found;
        const int rc = ZVGenSel::SelChainEnt(*doc, view.get(), at, 0.0002, 0.0002, found, 0, ZVS::SelAdd);
        EXPECT_EQ(rc, at.x() == 300 ? 0 : 33);
        EXPECT_EQ(Members(found).count(far), at.x() == 300 ? 1u : 0u);
        EXPECT_TRUE(camera() == before);
    }
    // A view without a camera or segment finds nothing.
    zv_ptr_set<ZVEntity> found;
    EXPECT_EQ(
        ZVGenSel::SelChainEnt(*doc, nullptr, ZVCoord(300, 300, 0), 0.0002, 0.0002, found, 0, ZVS::SelAdd),
        33);
}

// A polyline rising out of the construction plane is refused at the start (10582) and not walked
// onto while the plane restriction is on; with "RestrictTol" 0 it chains.
TEST_F(SelChain, RestrictTolKeepsTheChainInThePlane) {
    ZVEntity* flat = Line(100, 100, 102, 100);
    ZVEntity* rising = Polyline({{102, 100, 0}, {103, 100, 0.5}, {104, 100, 1}});
    watched = {flat, rising};

    PlayNoting("click active 103.5 100 0\nclick active 101 100 0\nclick active 101.5 100 0\naccept\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Chain(set), EvNone);
    ExpectScriptDone();
    EXPECT_EQ(Members(set), (std::set<ZVEntity*>{flat}));
    EXPECT_EQ(BoxesSaying(10582), 1);
    zv_ptr_set<ZVEntity> quick;
    EXPECT_EQ(doc->QuickChain(Ptr(rising), false, quick, 0), EvNotActive);
    EXPECT_TRUE(quick.empty());

    Setting("RestrictTol", "0");
    boxes->Clear();
    PlayNoting("click active 101 100 0\nclick active 101.5 100 0\naccept\n");
    set.clear();
    EXPECT_EQ(Chain(set), EvNone);
    ExpectScriptDone();
    EXPECT_EQ(Members(set), (std::set<ZVEntity*>{flat, rising}));
    EXPECT_EQ(BoxesSaying(10582), 0);
    EXPECT_EQ(doc->QuickChain(Ptr(rising), false, quick, 0), EvNone);
    EXPECT_EQ(Members(quick), (std::set<ZVEntity*>{flat, rising}));
    ExpectReleased();
}

// Picking whole owners, a composite of two curves never becomes a link: the curve mask refuses
// it (or, were it let through, the chain would with 10581), and the next pick is taken.
TEST_F(SelChain, ACompositeOfSeveralCurvesIsNoLink) {
    LookAt(ZVCoord(0, 0, 0));
    watched = {Entity(Role::LineA), Entity(Role::MemberA), Entity(Role::MemberB), Entity(Role::Composite)};
    PlayNoting("click active -6 -6 0\nclick active 1 1 0\nclick active 3 3 0\naccept\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Chain(set, ZVSel::kOwner), EvNone);
    ExpectScriptDone();
    EXPECT_EQ(BoxesSaying(672) + BoxesSaying(10581), 1);
    EXPECT_EQ(prompts, (std::vector<std::string>{Text(631), Text(631), Text(632), Text(633)}));
    EXPECT_EQ(Members(set), (std::set<ZVEntity*>{Entity(Role::LineA)}));
    ExpectReleased();
}

// The chain without prompts: 29 for no entity; from either end; at a branch the first candidate
// in the candidates' order. Nothing is highlighted or recorded, and nothing stays unselectable.
TEST_F(SelChain, QuickChainWalksWithoutAsking) {
    TJunction();
    zv_ptr_set<ZVEntity> result;
    EXPECT_EQ(doc->QuickChain(zv_ptr<ZVEntity>(), true, result, 0), EvNotActive);
    EXPECT_TRUE(result.empty());

    // What the walk will see at the branch, once the first two lines are taken.
    zv_ptr_set<ZVEntity> atBranch;
    ASSERT_EQ(
        ZVGenSel::SelChainEnt(*doc, view.get(), ZVCoord(104, 100, 0), 1e-6, 0.0002, atBranch, 0, ZVS::SelAdd),
        0);
    atBranch.erase(Ptr(l2));
    ASSERT_EQ(atBranch.size(), 2u);
    ZVEntity* firstCandidate = zv_ptr_set<ZVEntity>::element(atBranch.begin());

    StartRecording();
    EXPECT_EQ(doc->QuickChain(Ptr(l1), true, result, ZVSel::kHighlight), EvNone);
    EXPECT_EQ(Members(result), (std::set<ZVEntity*>{l1, l2, firstCandidate}));
    result.clear();
    EXPECT_EQ(doc->QuickChain(Ptr(l2), false, result, 0), EvNone);
    EXPECT_EQ(Members(result), (std::set<ZVEntity*>{l2, l1}));
    EXPECT_EQ(Recorded(), "");
    ExpectReleased();
}

// A command that takes solid faces but not closed solids has its chain made of faces: the curve
// mask is never put in force. One that takes both chains curves.
TEST_F(SelChain, AMaskOfFacesWithoutSolidsChainsFaces) {
    Rectangle();
    {
        ZVSystemMask faces;
        (void)faces.SetEntitiesQuietly({ZVMaskTypes(43)});
        PlayNoting("");
        zv_ptr_set<ZVEntity> set;
        (void)Chain(set);
        EXPECT_TRUE(set.empty());
        for (const std::vector<ZVMaskTypes>& kinds : maskKinds)
            EXPECT_EQ(kinds, (std::vector<ZVMaskTypes>{ZVMaskTypes(43)}));
        EXPECT_EQ(ZVSystemMask::Depth(), 1u);
    }
    maskKinds.clear();  // the face chain's own prompt saw the face mask
    ZVSystemMask both;
    (void)both.SetEntitiesQuietly({ZVMask_Line, ZVMaskTypes(32), ZVMaskTypes(43)});
    PlayNoting("click active 101 100 0\nclick active 103 100 0\naccept\n");
    zv_ptr_set<ZVEntity> set;
    EXPECT_EQ(Chain(set), EvNone);
    ExpectScriptDone();
    ASSERT_FALSE(maskKinds.empty());
    EXPECT_EQ(maskKinds[0], (std::vector<ZVMaskTypes>{ZVMask_Line}));
    EXPECT_EQ(Members(set), (std::set<ZVEntity*>{bottom, right, top, left}));
}
