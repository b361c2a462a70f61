// The transform driver over the shared input part: moves with replacements and carried members,
// copies and joins in one undo step, the join marks, and the XFORM recording replayed.
#include "xform/ZVXFormDriver.h"

#include "app/commands/ZVDBController.h"
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVComposite.h"
#include "entities/solids/ZVSolid.h"
#include "macro/ZVMLInterpreter.h"
#include "modeller/ZVInterruptChecker.h"
#include "macro/ZVMLXForm.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "app/commands/ZVMacroInput.h"
#include "select/ZVSelectMacroInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/select/ZVInputPartFixture.h"
#include "xform/ZVXFormCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Bound in model units for lengths and in radians for the angle checks. Results that go through a
// change of curve type use a looser one, passed to ExpectNear.
constexpr double kTol = 1e-9;
// Not constexpr, since std::acos is not a constant expression in standard C++ of this style; it is
// computed once when the program starts.
const double PI = std::acos(-1.0);

// Compares by the distance between the two points, not axis by axis, and the distance must be
// strictly below tol. The check is non-fatal, so a test goes on after a miss and may report
// several points, each with both coordinates printed.
void ExpectNear(const ZVCoord& got, const ZVCoord& want, double tol = kTol) {
    EXPECT_LT((got - want).Magnitude(), tol)
        << "(" << got.x() << ", " << got.y() << ", " << got.z() << ") want (" << want.x() << ", " << want.y()
        << ", " << want.z() << ")";
}

ZVMatrix Move(double x, double y, double z) {
    ZVMatrix m;
    m.Translate(ZVCoord(x, y, z));
    return m;
}

// Angle in radians. The tests rely on a positive angle turning counter-clockwise seen from +Z: a
// quarter turn takes (4, 4) to (-4, 4).
ZVMatrix TurnZ(double angle) {
    ZVMatrix m;
    m.Rotate(angle, ZVCoord(0, 0, 1));
    return m;
}

// Gives the tests a part with a known set of entities and an empty undo history, so that entity
// counts and undo counts can be compared exactly. Tests that add entities of their own purge the
// undo history again before the run under test.
class XFormDriverTest : public ZVInputPartFixture {
protected:
    // The base class comes first because doc and level, used below, are its members. A failed
    // ASSERT here keeps the test body from running, so no test works on a level that did not
    // become active.
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVSmartCur::EnablePos(false);
        ZVXFormCommands::Install();
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());
        controller.SetPartDoc(doc.get());
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        // Clears what the setup itself recorded; otherwise UndoSteps would count those steps with
        // the ones of the run.
        doc->PurgeUndo(true);
    }
    // Takes down in the reverse order of SetUp. The macro input and the installed commands are
    // reached through static calls, so what is left set here would still be in force for the next
    // test.
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        ZVXFormCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    // Returns a copy of the level's list, so a caller can hold it while a run or an undo changes
    // the level. Members inside a composite are not on this list; only what lies directly on the
    // level is counted.
    std::vector<ZVEntity*> Entities() const { return level->entities(); }
    // Filters the level's entities by dynamic_cast, so classes derived from T are found too. The
    // order is that of the level, and an empty result means none is there.
    template <typename T>
    std::vector<T*> All() const {
        std::vector<T*> out;
        for (ZVEntity* e : Entities())
            if (auto* t = dynamic_cast<T*>(e)) out.push_back(t);
        return out;
    }
    // Counts by really undoing: afterwards the part stands at its state of the last purge. Checks
    // of a run's result must therefore come before this call and checks of the restored state
    // after it. The limit of 1000 ends the loop should Undo keep returning true.
    static int UndoSteps(ZVPartDoc& part) {
        int n = 0;
        while (part.Undo() && n < 1000) ++n;
        return n;
    }

    ZVDBController controller;
};

// Pins the mark given to each point: 0 for a point nobody shares, 2 for the first of a shared set
// with equal looks, 3 for the first when some look differs, and 1 for the later ones, which get no
// join of their own. The result has the same shape as the input, one row per entity.
TEST(XFormJoinMarks, SharedPointsAreJoinedOnceAndByAttributes) {
    // The two looks differ in their first value only, which is enough to make them count as
    // different.
    const ZVJoinLook red{1, 1, 1, 1}, blue{2, 1, 1, 1};
    const ZVCoord a(0, 0, 0), b(1, 0, 0), c(1, 1, 0);
    struct Case {
        const char* what;
        std::vector<std::vector<ZVCoord>> points;
        std::vector<ZVJoinLook> looks;
        std::vector<std::vector<unsigned char>> marks;
    };
    // The fourth case shows that the first point's mark depends on the whole set: the second look
    // equals the first, yet the third one differs, so the mark is 3 and not 2. In the last case
    // the points are 1e-17 apart, far below 2^-51 (about 4.4e-16), and count as one.
    const Case cases[] = {
        {"apart", {{a, b}, {c}}, {red, red}, {{0, 0}, {0}}},
        {"a shared end of equal looks", {{a, b}, {b, c}}, {red, red}, {{0, 2}, {1, 0}}},
        {"a shared end of other looks", {{a, b}, {b, c}}, {red, blue}, {{0, 3}, {1, 0}}},
        {"three sharing: other looks win", {{b}, {b}, {b}}, {red, red, blue}, {{3}, {1}, {1}}},
        {"a point within 2^-51", {{a}, {ZVCoord(1e-17, 0, 0)}}, {red, red}, {{2}, {1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVXFormDriver::JoinMarks(c.points, c.looks), c.marks);
    }
}

TEST_F(XFormDriverTest, AMoveCarriesCompositeMembersOnceAndIsOneUndoStep) {
    auto* member = As<ZVLine>(Role::MemberA);
    auto* line = As<ZVLine>(Role::LineA);
    const ZVCoord m0 = member->GetWorldStart(), l0 = line->GetWorldStart();
    // The member is chosen twice over, by itself and through its composite. If both were
    // transformed it would end at x + 2; the check below wants x + 1.
    std::vector<ZVEntity*> selection{Entity(Role::Composite), member, line};
    ASSERT_EQ(
        ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::Rigid, selection, {Move(1, 0, 0)}, 0, nullptr),
        0);
    EXPECT_EQ(selection.size(), 2u);  // the member goes with its composite
    ExpectNear(member->GetWorldStart(), m0 + ZVCoord(1, 0, 0));
    ExpectNear(line->GetWorldStart(), l0 + ZVCoord(1, 0, 0));
    // This call has already undone the move, so the two checks after it see the restored
    // positions.
    EXPECT_EQ(UndoSteps(*doc), 1);
    ExpectNear(member->GetWorldStart(), m0);
    ExpectNear(line->GetWorldStart(), l0);
}

TEST_F(XFormDriverTest, AnEntityDeletedSinceItWasChosenIsLeftOut) {
    auto* line = As<ZVLine>(Role::LineA);
    auto* gone = As<ZVLine>(Role::LineB);
    const ZVCoord s0 = line->GetWorldStart();
    // The entity is deleted after its pointer was taken, and it stands first in the selection, so
    // the run has to pass over it and still reach the line.
    g_forget(gone);
    doc->PurgeUndo(true);
    std::vector<ZVEntity*> selection{gone, line}, made;
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection, {Move(0, 1, 0)}, 0,
                                      nullptr, &made),
              0);
    // RunXForm rewrites the caller's list: on return it holds what was really transformed. One
    // entity and one matrix then give one copy.
    EXPECT_EQ(selection, std::vector<ZVEntity*>{line});
    ASSERT_EQ(made.size(), 1u);
    ExpectNear(dynamic_cast<ZVLine*>(made[0])->GetWorldStart(), s0 + ZVCoord(0, 1, 0));
}

TEST_F(XFormDriverTest, AStretchedArcIsReplacedOnItsLevelAndUndoBringsItBack) {
    auto* arc = As<ZVArc>(Role::Arc);
    // The expected points are worked out before the run, because the arc is replaced by it.
    // Doubling x is what the matrix below does, so parameter 0 and 1 of the new curve must land on
    // the first and last of them.
    std::vector<ZVCoord> images;
    for (int i = 0; i <= 4; ++i) {
        ZVCoord p;
        ASSERT_EQ(arc->Evaluate(false, false, 1, i / 4.0, nullptr, &p), 0);
        images.push_back(ZVCoord(2 * p.x(), p.y(), p.z()));
    }
    double v[4][4] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    std::vector<ZVEntity*> selection{arc};
    boxes->Clear();
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::NonUniform, selection, {ZVMatrix(v)}, 0,
                                      nullptr),
              0);
    // The replaced arc stays behind as a ghost instead of being destroyed, which is why its
    // pointer can still be asked here and why undo can bring back the same object.
    EXPECT_TRUE(arc->is_ghost());
    EXPECT_TRUE(boxes->Shown().empty());  // no references: replaced without asking
    // The selection now names the conic in the arc's place, so a caller can go on working with the
    // list without holding a ghost.
    ASSERT_EQ(selection.size(), 1u);
    auto* conic = dynamic_cast<ZVConic*>(selection[0]);
    ASSERT_NE(conic, nullptr);
    EXPECT_EQ(conic->GetLevel(), level);
    ZVCoord s, e;
    ASSERT_EQ(conic->Evaluate(false, false, 1, 0.0, nullptr, &s), 0);
    ASSERT_EQ(conic->Evaluate(false, false, 1, 1.0, nullptr, &e), 0);
    // The looser tolerance allows for the rounding of turning the arc into a conic.
    ExpectNear(s, images.front(), 1e-7);
    ExpectNear(e, images.back(), 1e-7);
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_FALSE(arc->is_ghost());
    EXPECT_EQ(All<ZVConic>().size(), 0u);
}

TEST_F(XFormDriverTest, StretchingAnArcOthersReferToAsksFirstAndNoChangesNothing) {
    auto* arc = As<ZVArc>(Role::Arc);
    // The point now refers to the arc, and that alone makes the run ask before it replaces the
    // arc. The purge afterwards keeps this setup step out of the undo count.
    ASSERT_TRUE(arc->add_reference(Entity(Role::Point)));
    doc->PurgeUndo(true);
    double v[4][4] = {{2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const ZVCoord centre = arc->GetWorldCenter();
    boxes->QueueAnswer(ZVID::No);
    // The line needs no question, but it is in the same run: after No it has to stay as well, so
    // the answer holds for the run as a whole and not just for the arc.
    std::vector<ZVEntity*> selection{arc, Entity(Role::LineA)};
    const ZVCoord lineEnd = As<ZVLine>(Role::LineA)->GetWorldEnd();
    // 29 is the return code of a run that the user turned down; the tests below get the same code
    // after an escape and after an interrupt. 0 means the run was carried out.
    EXPECT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::NonUniform, selection, {ZVMatrix(v)}, 0,
                                      nullptr),
              29);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(ZVXFormDriver::kArcChangeMessage));
    EXPECT_FALSE(arc->is_ghost());
    EXPECT_LT((arc->GetWorldCenter() - centre).Magnitude(), kTol);
    ExpectNear(As<ZVLine>(Role::LineA)->GetWorldEnd(), lineEnd);
    EXPECT_EQ(UndoSteps(*doc), 0);
    boxes->Clear();
    // The same selection is used again, which works only because the refused run left both
    // entities in it.
    boxes->QueueAnswer(ZVID::Yes);
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::NonUniform, selection, {ZVMatrix(v)}, 0,
                                      nullptr),
              0);
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_TRUE(arc->is_ghost());
    // The line ends at (4, 4), so the stretch by 2 along x takes it to (8, 4). The line is changed
    // in place while the arc beside it is replaced.
    ExpectNear(As<ZVLine>(Role::LineA)->GetWorldEnd(), {8, 4, 0});
}

// A dimension whose value was typed no longer measures what it shows once moved: the move asks
// first, and No changes nothing. A baseline set is carried whole and does not ask.
TEST_F(XFormDriverTest, MovingATypedValueDimensionAsksFirstAndABaselineSetDoesNot) {
    ZVWinApp::s_nDimAssociativity = 2;  // free dimensions
    ZVDimAttrib attrib;
    auto* typed = Add(store().create<ZVLinearDim>(attrib, ZVMatrix(), zv_string("12"), 0, 1.0, ZVCoord(5, 3, 0),
                                                  ZVRefLine({0, 0, 0}, {10, 0, 0})));
    // Both dimensions get the same used value type, here and on the baseline set below, so that
    // the different behaviour comes from the kind of dimension and not from its value.
    typed->SetUsedValueType(4);
    auto* line = As<ZVLine>(Role::LineA);
    auto* base = Add(store().create<ZVBaseLinearDim>(
        nullptr, attrib, ZVMatrix(), nullptr,
        store().create<ZVEndEntLoc>(zv_ptr<ZVEntity>(line, 6), true, 1, nullptr, nullptr), 1, 0, 1.0, 0.0, nullptr));
    ASSERT_NE(base->AddDimension(nullptr, "", "",
                                 store().create<ZVEndEntLoc>(zv_ptr<ZVEntity>(line, 6), false, 1, nullptr, nullptr),
                                 nullptr),
              nullptr);
    base->SetUsedValueType(4);
    // Set back before the runs because the setting is static and would otherwise reach later tests
    // too. It is needed only while the dimensions above are made.
    ZVWinApp::s_nDimAssociativity = 0;
    doc->PurgeUndo(true);
    // Reads a dimension's place as the world position of its own origin, so a shift of its axes
    // shows up directly whatever its definition points are.
    const auto origin = [](const ZVEntity* e) {
        ZVCoord o(0, 0, 0);
        e->ToWorld(o);
        return o;
    };
    ZVMatrix shift;
    shift.TranslateTo(ZVCoord(0, 5, 0));
    const ZVCoord before = origin(typed);

    boxes->QueueAnswer(ZVID::No);
    std::vector<ZVEntity*> selection{typed};
    EXPECT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::Rigid, selection, {shift}, 0, nullptr), 29);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(ZVXFormDriver::kManualDimMessage));
    ExpectNear(origin(typed), before);
    EXPECT_EQ(UndoSteps(*doc), 0);

    boxes->Clear();
    boxes->QueueAnswer(ZVID::Yes);
    // The list is filled anew, since a run may rewrite the selection it is given.
    selection = {typed};
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::Rigid, selection, {shift}, 0, nullptr), 0);
    EXPECT_EQ(boxes->Shown().size(), 1u);
    ExpectNear(origin(typed), before + ZVCoord(0, 5, 0));

    boxes->Clear();
    // No answer is queued this time: the empty list of boxes proves that the set was moved without
    // a question.
    selection = {base};
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::Rigid, selection, {shift}, 0, nullptr), 0);
    EXPECT_TRUE(boxes->Shown().empty());
}

// Each matrix is applied to the original and not to the copy before it. With chained turns of 90,
// 180, 270 and 360 degrees the second copy would already sit at 270 degrees instead of 180.
TEST_F(XFormDriverTest, FourCopiesOfAQuarterTurnSitAtTheQuarterPositionsInOneStep) {
    auto* line = As<ZVLine>(Role::LineA);
    const std::size_t before = Entities().size();
    std::vector<ZVMatrix> turns;
    for (int i = 1; i <= 4; ++i) turns.push_back(TurnZ(i * PI / 2));
    std::vector<ZVEntity*> selection{line}, made;
    ASSERT_EQ(
        ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection, turns, 0, nullptr, &made),
        0);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(Entities().size(), before + 4);
    const ZVCoord end = line->GetWorldEnd();  // (4, 4)
    // The copies come back in the order of the matrices, so index i belongs to the turn of (i + 1)
    // quarters. The end (4, 4) goes to (-4, 4), (-4, -4), (4, -4) and, after the full turn, back
    // to (4, 4), where the copy lies on its original.
    for (int i = 0; i < 4; ++i) {
        const double a = (i + 1) * PI / 2;
        auto* copy = dynamic_cast<ZVLine*>(made[static_cast<std::size_t>(i)]);
        ASSERT_NE(copy, nullptr);
        ExpectNear(copy->GetWorldEnd(), ZVCoord(end.x() * std::cos(a) - end.y() * std::sin(a),
                                                end.x() * std::sin(a) + end.y() * std::cos(a), 0));
        EXPECT_EQ(copy->GetLevel(), level);
    }
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(Entities().size(), before);
}

TEST_F(XFormDriverTest, LinesSharingAnEndGetOneJoiningLineThere) {
    ZVLine* first = AddLine(ZVCoord(10, 0, 0), ZVCoord(12, 0, 0));
    ZVLine* second = AddLine(ZVCoord(12, 0, 0), ZVCoord(12, 2, 0));
    doc->PurgeUndo(true);
    const std::size_t before = Entities().size();
    std::vector<ZVEntity*> selection{first, second}, made;
    ASSERT_EQ(
        ZVXFormDriver::RunXForm(controller, ZVS::CopyJoinCmd, ZVS::Rigid, selection,
                                {Move(0, 0, 1), Move(0, 0, 2)}, ZVXFormDriver::kJoinLines, nullptr, &made),
        0);
    // Only the copies are reported in made, 2 lines times 2 matrices. The joining lines are found
    // on the level alone.
    EXPECT_EQ(made.size(), 4u);
    // Per copy number: two copies and three joining lines (the shared end once).
    EXPECT_EQ(Entities().size(), before + 2 * (2 + 3));
    // Counts lines that run along z with length 1, in either direction. The count of 6 also shows
    // that the joins of the second copy start at the first copy: drawn from the original they
    // would be 2 long and only 3 would be counted.
    int risers = 0;
    for (ZVLine* l : All<ZVLine>()) {
        const ZVCoord d = l->GetWorldEnd() - l->GetWorldStart();
        if (std::fabs(d.x()) < kTol && std::fabs(d.y()) < kTol && std::fabs(std::fabs(d.z()) - 1) < kTol)
            ++risers;
    }
    EXPECT_EQ(risers, 6);
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(Entities().size(), before);
}

TEST_F(XFormDriverTest, ArcJoinsOfANegativeTurnStartAtTheNewPointAndRunCounterClockwise) {
    // The ends lie 2 and 3 from the Z axis and at different heights, so the two joining arcs
    // differ in radius and plane.
    ZVLine* spoke = AddLine(ZVCoord(2, 0, 0), ZVCoord(3, 0, 1));
    doc->PurgeUndo(true);
    std::vector<ZVEntity*> selection{spoke};
    const ZVMatrix axis;  // the world Z axis
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyJoinCmd, ZVS::Rigid, selection, {TurnZ(-PI / 4)},
                                      ZVXFormDriver::kJoinArcsReversed, &axis),
              0);
    // The fixture has an arc of its own on the level, which must not be mistaken for a join.
    const std::vector<ZVArc*> arcs = [&] {
        std::vector<ZVArc*> out;
        for (ZVArc* a : All<ZVArc>())
            if (a != Entity(Role::Arc)) out.push_back(a);
        return out;
    }();
    ASSERT_EQ(arcs.size(), 2u);
    // The turn goes from 0 to -45 degrees, yet the arc has to run counter-clockwise with a
    // positive sweep. So it starts at the new point at -45 degrees and sweeps 45 degrees up to the
    // old point at 0. The last check ties its radius to the distance of its start from the axis.
    for (ZVArc* a : arcs) {
        ZVCoord s, e;
        ASSERT_EQ(a->EndPts(s, e, nullptr), 0);
        const double r = a->GetRadius();
        EXPECT_NEAR(std::atan2(s.y(), s.x()), -PI / 4, kTol);  // the new point
        EXPECT_NEAR(std::atan2(e.y(), e.x()), 0.0, kTol);
        EXPECT_NEAR(a->GetDeltaAngle(), PI / 4, kTol);
        EXPECT_NEAR(std::hypot(s.x(), s.y()), r, kTol);
    }
}

TEST_F(XFormDriverTest, ARecordedCopyReplaysToTheSameCopies) {
    // Input for the GENSEL statement of the replayed text: two clicks that span a window from (-1,
    // -1) to (5, 5), then accept. It has to choose the same two lines that the direct run below is
    // given by pointer.
    const char* const window = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";
    const std::vector<ZVMatrix> turns{TurnZ(PI / 2), TurnZ(PI)};
    // Put together in the order in which the statements must run: the selection first, then the
    // options, then the matrices and the XFORM that uses both.
    const std::string recorded =
        "CLEAR nNumSel\nINT nNumSel\nGENSEL \"Select\", nNumSel, 0, 0, 1, 0, 1, 1\n\n" +
        ZVXFormDriver::OptionsText(ZVXFormSettings{}) +
        ZVXFormDriver::RecordText(ZVS::CopyCmd, ZVS::Rigid, 0, turns, nullptr, "adXForm");
    // The array size follows from the run: two matrices of 16 values each make 32.
    EXPECT_NE(recorded.find(
                  "XFORMOPTIONS 1, 1, 1, 0, 1, 0\nCLEAR adXForm\nDOUBLE adXForm[0]\nARRAY adXForm[32] = {"),
              std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("XFORM 1, 0, 0, adXForm\n"), std::string::npos) << recorded;

    std::vector<ZVEntity*> selection{Entity(Role::LineA), Entity(Role::LineB)}, made;
    ASSERT_EQ(
        ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection, turns, 0, nullptr, &made),
        0);
    // The end points are copied out as values now, because the undo below takes the copies away
    // again.
    std::vector<std::pair<ZVCoord, ZVCoord>> want;
    for (ZVEntity* e : made) {
        auto* l = dynamic_cast<ZVLine*>(e);
        ASSERT_NE(l, nullptr);
        want.emplace_back(l->GetWorldStart(), l->GetWorldEnd());
    }
    const std::size_t withCopies = Entities().size();
    ASSERT_EQ(UndoSteps(*doc), 1);
    // Taken after the undo, so it is the number of entities without copies and also the index at
    // which the replayed copies begin.
    const std::size_t before = Entities().size();

    // The input must be waiting before the text runs, since GENSEL reads it during RunText.
    Play(window);
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVEntity*> all = Entities();
    ASSERT_EQ(all.size(), withCopies);
    for (std::size_t i = 0; i < want.size(); ++i) {
        // New entities go to the end of the level's list, so the replayed copies stand at before,
        // before + 1 and so on, in the same order as those of the direct run.
        auto* l = dynamic_cast<ZVLine*>(all[before + i]);
        ASSERT_NE(l, nullptr);
        ExpectNear(l->GetWorldStart(), want[i].first);
        ExpectNear(l->GetWorldEnd(), want[i].second);
    }
}

TEST_F(XFormDriverTest, AWrongXFormStatementStopsTheMacroAndChangesNothing) {
    const char* const window = "menu 3\nmenu 1\nclick active -1 -1 0\nclick active 5 5 0\naccept\n";
    const std::string select = "CLEAR nNumSel\nINT nNumSel\nGENSEL \"Select\", nNumSel, 0, 0, 1, 0, 1, 1\n";
    // A valid shift by 1 along x: the matrix is written row by row with the translation in the
    // last row. A case that uses it fails for the reason it is meant to show and not for a bad
    // matrix.
    const std::string move =
        "CLEAR adM\nDOUBLE adM[0]\nARRAY adM[16] = {1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1}\n";
    // The second row adds y to x, which makes this a shear. It has the right number of values but
    // cannot serve as an axis frame.
    const std::string shear =
        "CLEAR adA\nDOUBLE adA[0]\nARRAY adA[16] = {1,0,0,0, 1,1,0,0, 0,0,1,0, 0,0,0,1}\n";
    struct Case {
        std::string text;
        const char* reason;
    };
    // The statement reads command, transform kind, join, matrices and then the optional array for
    // the join. Each text has one mistake. The nine and the ten value arrays belong together: the
    // first fails on the count, the second passes it and fails on the axis points after it.
    const Case cases[] = {
        {"CLEAR adM\nDOUBLE adM[0]\nARRAY adM[15]\n" + select + "XFORM 0, 0, 0, adM\n", "16 values per copy"},
        {move + select + "XFORM 0, 5, 0, adM\n", "a transform kind 0 to 4"},
        {move + select + "XFORM 3, 0, 0, adM\n", "a transform command 0 to 2"},
        {move + select + "XFORM 2, 0, 2, adM\n", "needs its axis frame"},
        {move + shear + select + "XFORM 2, 0, 2, adM, adA\n", "not rigid"},
        {move + select + "XFORM 0, 0, 1, adM\n", "0 expected without a join"},
        {move + "XFORM 0, 0, 0, adM\n", "nothing was selected"},
        {select + "XFORMOPTIONS 1, 1, 1, 0, 1, 3\n", "GroupOption 0 to 2"},
        {move + select + "XFORM 2, 0, 3, adM\n", "needs its 10 helix values"},
        {move + "CLEAR adH\nDOUBLE adH[0]\nARRAY adH[9] = {0.01, 0.25, 10, 2.5, 0, 0, 0, 0, 0}\n" + select +
             "XFORM 2, 0, 3, adM, adH\n",
         "10 values expected"},
        {move + "CLEAR adH\nDOUBLE adH[0]\nARRAY adH[10] = {0.01, 0.25, 10, 2.5, 0, 0, 0, 0, 0, 0}\n" +
             select + "XFORM 2, 0, 3, adM, adH\n",
         "axis points coincide"},
        {move + shear + select + "XFORM 2, 0, 1, adM, adA\n", "only an arc or helical join"},
    };
    const ZVCoord start = As<ZVLine>(Role::LineA)->GetWorldStart();
    const std::size_t count = Entities().size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Loaded afresh for each case, because the cases stop at different places and some never
        // reach the selection that would use up the clicks.
        Play(window);
        ZVMLInterpreter bad(*doc);
        const ZVStatus st = bad.RunText(c.text, "bad.zml");
        ASSERT_FALSE(st.ok());
        // The message names the macro text by the name given to RunText, while ErrorReason holds
        // the cause that each case looks for.
        EXPECT_NE(st.error().message.find("bad.zml:"), std::string::npos) << st.error().message;
        EXPECT_NE(bad.ErrorReason().find(c.reason), std::string::npos) << bad.ErrorReason();
        // Most of the cases stop after a selection was made, so this shows that a refused
        // statement has moved nothing and added nothing, before the next case builds on the same
        // part.
        ExpectNear(As<ZVLine>(Role::LineA)->GetWorldStart(), start);
        EXPECT_EQ(Entities().size(), count);
    }
}

// Two lines of other colours share an end: the joining line there asks whose attributes it takes
// when ResolveAmbiguity is on. A pick gives the picked entity's, accept keeps the active ones, and
// escape rejects the whole run, the copies of earlier copy numbers included.
TEST_F(XFormDriverTest, ASharedJoinOfOtherAttributesAsksAndEscapeRejectsTheWholeRun) {
    ZVLine* first = AddLine(ZVCoord(10, 0, 0), ZVCoord(12, 0, 0));
    ZVLine* second = AddLine(ZVCoord(12, 0, 0), ZVCoord(12, 2, 0));
    ZVEntityAttrib red;
    // The attributes are read first and written back with only the colour changed, so colour is
    // what sets the second line apart from its former state.
    second->GetAttrib(red);
    red.basic.colour = 12;
    second->SetAttrib(red);
    doc->PurgeUndo(true);
    ZVXFormSettings ask;
    ask.resolveAmbiguity = 1;
    const std::size_t before = Entities().size();
    struct Case {
        const char* name;
        const char* script;
        int rc;
        std::size_t added;
        int colours12;  // entities of colour 12 made
    };
    // Per copy number: two copies and three joining lines; the copy of `second` and the riser at
    // its own end are red, the shared riser at (12, 0) is the one asked about.
    const Case cases[] = {
        {"picked: the shared riser takes the red line's colour",
         "click active 12 1.5 0\nclick active 12 1.5 0\n", 0, 10, 6},
        {"accepted: it keeps the active attributes", "accept\naccept\n", 0, 10, 4},
        {"escaped at the second copy number: nothing stays", "accept\nescape\n", 29, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Given again before each run: the settings are meant for the next run, not for all that
        // follow.
        ZVXFormDriver::SetNextSettings(ask);
        Play(c.script);
        std::vector<ZVEntity*> selection{first, second};
        EXPECT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyJoinCmd, ZVS::Rigid, selection,
                                          {Move(0, 0, 1), Move(0, 0, 2)}, ZVXFormDriver::kJoinLines, nullptr),
                  c.rc);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_TRUE(Player()->Finished());
        EXPECT_EQ(Entities().size(), before + c.added);
        int red12 = 0;
        // The second source line has colour 12 itself and is left out, so that only made entities
        // are counted. This has to happen before UndoSteps takes them away.
        for (ZVEntity* e : Entities())
            if (e != second && e->GetNetColor() == 12) ++red12;
        EXPECT_EQ(red12, c.colours12);
        // Also returns the part to its start for the next case. After the escape there is nothing
        // to undo, although the first copy number had already been answered.
        EXPECT_EQ(UndoSteps(*doc), c.rc == 0 ? 1 : 0);
        EXPECT_EQ(Entities().size(), before);
    }
}

// "GroupOption" 2: each source group asks a new name per copy number; an empty name and one in use
// are refused and asked again; the copies land in sub-group 1 of their new groups. Leaving the
// prompt rejects the run.
TEST_F(XFormDriverTest, NamedGroupsAskANewNamePerGroupAndCopy) {
    ZVDatabase* db = doc->GetDatabase();
    ZVGroup* bolts = db->GetGroupByName("Bolts", true);
    ASSERT_NE(bolts, nullptr);
    ZVLine* line = AddLine(ZVCoord(10, 0, 0), ZVCoord(12, 0, 0));
    // A group number holds the group's ID times 256 plus the sub-group, so the line starts in
    // sub-group 0. With ID 3 that is 768, and the copies checked below would carry their own ID
    // times 256 plus 1. The cast to 16 bits leaves room for IDs up to 255.
    line->SetGroup(static_cast<std::uint16_t>(bolts->GetID() * 256));
    bolts->add_entity(line);
    doc->PurgeUndo(true);
    const std::size_t before = Entities().size();
    ZVXFormSettings named;
    named.groupOption = 2;
    ZVXFormDriver::SetNextSettings(named);
    boxes->Clear();
    // The first three answers all belong to the first copy number: the empty name and the name in
    // use each bring a box and a new prompt, then Nuts is taken. Washers answers the second copy
    // number.
    Play("answer\nanswer Bolts\nanswer Nuts\nanswer Washers\n");
    std::vector<ZVEntity*> selection{line}, made;
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection,
                                      {Move(0, 1, 0), Move(0, 2, 0)}, 0, nullptr, &made),
              0);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(Player()->Finished());
    std::vector<std::string> shown;
    for (const auto& box : boxes->Shown()) shown.push_back(box.text);
    EXPECT_EQ(shown, (std::vector<std::string>{ZVWinApp::LoadString(ZVXFormDriver::kEmptyGroupName),
                                               ZVWinApp::LoadString(ZVXFormDriver::kGroupNameUsed)}));
    ASSERT_EQ(made.size(), 2u);
    const char* names[] = {"Nuts", "Washers"};
    for (std::size_t i = 0; i < 2; ++i) {
        // With false the lookup does not make a missing group but returns null, so it can prove
        // that the run made the group.
        ZVGroup* g = db->GetGroupByName(names[i], false);
        ASSERT_NE(g, nullptr) << names[i];
        EXPECT_EQ(made[i]->GetGroup(), g->GetID() * 256 + 1) << names[i];
    }
    EXPECT_EQ(UndoSteps(*doc), 1);
    // The undo takes the new group out together with its copies, which also frees the name for the
    // run below.
    EXPECT_EQ(db->GetGroupByName("Nuts", false), nullptr);

    ZVXFormDriver::SetNextSettings(named);
    // The escape comes at the second copy number, when the first one already has its name. The
    // checks after the run show that this first copy and its group are gone as well.
    Play("answer Nuts\nescape\n");
    EXPECT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection,
                                      {Move(0, 1, 0), Move(0, 2, 0)}, 0, nullptr),
              29);
    EXPECT_EQ(Entities().size(), before);
    EXPECT_EQ(db->GetGroupByName("Nuts", false), nullptr);
    EXPECT_EQ(UndoSteps(*doc), 0);
}

// The user stopping a run (the interrupt question answers yes) takes back all of it: a copy run at
// its first copy number, and a move of more entities than one interval between questions.
TEST_F(XFormDriverTest, AStoppedRunLeavesThePartAsItWas) {
    std::vector<ZVEntity*> many;
    // One entity more than the interval, so that a move reaches the question at least once. With
    // fewer lines it could finish without ever asking.
    for (std::size_t i = 0; i < ZVXFormDriver::kInterruptInterval + 1; ++i)
        many.push_back(
            AddLine(ZVCoord(20, static_cast<double>(i), 0), ZVCoord(21, static_cast<double>(i), 0)));
    doc->PurgeUndo(true);
    const std::size_t before = Entities().size();
    // Answers yes to each question, which stops a run at the first one. The checker is shared by
    // the whole program, so the former question is kept and put back after the runs.
    const ZVInterruptChecker::Question former = ZVInterruptChecker::Install([](const char*) { return true; });
    // The move gets a list of its own, because a run may rewrite its selection and the full list
    // is needed below to look at each line.
    std::vector<ZVEntity*> copied{many.front()}, moved = many;
    EXPECT_EQ(
        ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, copied, {Move(0, 0, 1)}, 0, nullptr),
        29);
    EXPECT_EQ(
        ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::Rigid, moved, {Move(0, 0, 1)}, 0, nullptr),
        29);
    (void)ZVInterruptChecker::Install(former);
    EXPECT_EQ(Entities().size(), before);
    // The lines were made at z = 0 and the move would put them at z = 1, so a line that was moved
    // before the stop and not taken back would show here.
    for (ZVEntity* e : many) EXPECT_NEAR(static_cast<ZVLine*>(e)->GetWorldStart().z(), 0.0, kTol);
    EXPECT_EQ(UndoSteps(*doc), 0);
}

}  // namespace

// Copies of a solid hold bodies of their own: moving a copy afterwards leaves the original and the
// other copy where they were, and undo takes the copies out with their bodies.
TEST_F(XFormDriverTest, CopiesOfASolidMoveWithoutTheirOriginal) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    doc->PurgeUndo(true);
    // Measures the body itself and not the entity's data, so it notices two solids that share one
    // body.
    const auto centre = [](const ZVEntity* e) {
        return ZVModellerSolidOps::Centre(dynamic_cast<const ZVSolid&>(*e).GetBody(true));
    };
    std::vector<ZVEntity*> selection{solid}, made;
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection,
                                      {Move(20, 0, 0), Move(40, 0, 0)}, 0, nullptr, &made),
              0);
    ASSERT_EQ(made.size(), 2u);
    // Both copies are one modeller state of the run's name.
    EXPECT_EQ(doc->GetSolids().GetAcisStateName().rfind("Copy", 0), 0u) << doc->GetSolids().GetAcisStateName();
    for (ZVEntity* e : made) {
        auto* copy = dynamic_cast<ZVSolid*>(e);
        ASSERT_NE(copy, nullptr);
        // Different serials mean different bodies. The copies are compared with the original here
        // and with each other below.
        EXPECT_NE(copy->GetBodySerial(), solid->GetBodySerial());
    }
    EXPECT_NE(dynamic_cast<ZVSolid*>(made[0])->GetBodySerial(),
              dynamic_cast<ZVSolid*>(made[1])->GetBodySerial());
    // The box spans 0 to 10 on each axis, so its centre is (5, 5, 5). The shifts of 20 and 40 put
    // the copies at x = 25 and x = 45.
    ExpectNear(centre(made[0]), ZVCoord(25, 5, 5));
    ExpectNear(centre(made[1]), ZVCoord(45, 5, 5));

    std::vector<ZVEntity*> moved{made[0]};
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::MoveCmd, ZVS::Rigid, moved, {Move(0, 0, 100)}, 0,
                                      nullptr, nullptr),
              0);
    ExpectNear(centre(made[0]), ZVCoord(25, 5, 105));
    ExpectNear(centre(solid), ZVCoord(5, 5, 5));
    ExpectNear(centre(made[1]), ZVCoord(45, 5, 5));
    // One step for the copy run and one for the move after it. Both are undone here, so only the
    // original is left to check.
    EXPECT_EQ(UndoSteps(*doc), 2);
    EXPECT_EQ(All<ZVSolid>().size(), 1u);
    ExpectNear(centre(solid), ZVCoord(5, 5, 5));
}

// A composite holding a solid copies into a composite holding a copy of the solid, on a body of its
// own; the original composite keeps its one member and the level gets no loose solid.
TEST_F(XFormDriverTest, ACompositesSolidIsCopiedIntoTheCompositesCopyOnly) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    auto* composite = doc->GetGDoc(false).create<ZVComposite>(level);
    // The composite goes onto the level first and then takes the solid as its member. From then on
    // the solid no longer counts among the level's own entities, as the last check of this test
    // relies on.
    level->add_entity(composite);
    ASSERT_EQ(composite->AddEntity(solid), 0);
    doc->PurgeUndo(true);
    std::vector<ZVEntity*> selection{composite}, made;
    ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection, {Move(0, 50, 0)}, 0,
                                      nullptr, &made),
              0);
    ASSERT_EQ(made.size(), 1u);
    auto* copy = dynamic_cast<ZVComposite*>(made[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(composite->entities(), std::vector<ZVEntity*>{solid});
    ASSERT_EQ(copy->entities().size(), 1u);
    auto* inner = dynamic_cast<ZVSolid*>(copy->entities().front());
    ASSERT_NE(inner, nullptr);
    EXPECT_NE(inner, solid);
    EXPECT_NE(inner->GetBodySerial(), solid->GetBodySerial());
    // A member's body lies in its composite's axes: the copy's composite carries the move.
    ZVCoord centre = ZVModellerSolidOps::Centre(inner->GetBody(true));
    ExpectNear(centre, ZVCoord(5, 5, 5));
    // Multiply changes the point in place, from the composite's axes to the world: (5, 5, 5) plus
    // the move of 50 along y gives (5, 55, 5). If the body had been moved as well, the shift would
    // count twice.
    copy->GetMatrix().Multiply(centre);
    ExpectNear(centre, ZVCoord(5, 55, 5));
    ExpectNear(ZVModellerSolidOps::Centre(solid->GetBody(true)), ZVCoord(5, 5, 5));
    EXPECT_TRUE(All<ZVSolid>().empty()) << "the copy is no loose solid of the level";
}

// A copy run of a solid that the user stops takes its modeller state back with it: no "Copy" state
// stays recorded and the part keeps its one solid.
TEST_F(XFormDriverTest, AStoppedCopyOfASolidLeavesNoModellerState) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    doc->PurgeUndo(true);
    const std::string stateBefore = doc->GetSolids().GetAcisStateName();
    // Stops the run at its first question, as in the test above, and the former question is put
    // back afterwards.
    const ZVInterruptChecker::Question former = ZVInterruptChecker::Install([](const char*) { return true; });
    std::vector<ZVEntity*> selection{solid};
    EXPECT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection, {Move(20, 0, 0)}, 0, nullptr),
              29);
    (void)ZVInterruptChecker::Install(former);
    EXPECT_EQ(doc->GetSolids().GetAcisStateName().rfind("Copy", 0), std::string::npos);
    EXPECT_EQ(All<ZVSolid>().size(), 1u);
    EXPECT_EQ(UndoSteps(*doc), 0);
}

// A copy run of a solid and a dimension tells once (884) that dimensions are copied only where the
// dimension settings allow (a free dimension is not, unless dimensions are free); the copies are
// one modeller state and one undo step either way.
TEST_F(XFormDriverTest, ASolidAndADimensionCopiedTellOnceInOneStateAndOneStep) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    // The dimension is made as a free one. Whether it is copied then depends on the setting in
    // force at the time of each run, which the cases change.
    ZVWinApp::s_nDimAssociativity = 2;
    auto* dim = Add(store().create<ZVLinearDim>(ZVDimAttrib(), ZVMatrix(), zv_string("10"), 0, 1.0,
                                                ZVCoord(5, -3, 0), ZVRefLine({0, 0, 0}, {10, 0, 0})));
    doc->PurgeUndo(true);
    struct Case {
        int associativity;
        std::vector<std::string> told;
        std::size_t dimCopies;
    };
    // Three copy numbers are run, yet the message is expected once and not three times. With
    // setting 0 the dimension is left out and only 3 solids are made; with 2 it is copied each
    // time, 6 entities in all.
    const Case cases[] = {
        {0, {ZVWinApp::LoadString(ZVXFormDriver::kDimCopyMessage)}, 0},
        {2, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.associativity);
        ZVWinApp::s_nDimAssociativity = c.associativity;
        boxes->Clear();
        // Taken anew in each case, since the undo at the end of a case has to lead back to exactly
        // this state name.
        const std::string stateBefore = doc->GetSolids().GetAcisStateName();
        const std::size_t before = Entities().size();
        std::vector<ZVEntity*> selection{solid, dim}, made;
        ASSERT_EQ(ZVXFormDriver::RunXForm(controller, ZVS::CopyCmd, ZVS::Rigid, selection,
                                          {Move(20, 0, 0), Move(40, 0, 0), Move(60, 0, 0)}, 0, nullptr, &made),
                  0);
        std::vector<std::string> shown;
        for (const auto& b : boxes->Shown()) shown.push_back(b.text);
        EXPECT_EQ(shown, c.told);
        EXPECT_EQ(made.size(), 3 + c.dimCopies);
        // The original and its three copies, whatever happens to the dimension.
        EXPECT_EQ(All<ZVSolid>().size(), 4u);
        EXPECT_EQ(All<ZVLinearDim>().size(), 1 + c.dimCopies);
        EXPECT_EQ(Entities().size(), before + 3 + c.dimCopies);
        EXPECT_EQ(doc->GetSolids().GetAcisStateName().rfind("Copy", 0), 0u) << doc->GetSolids().GetAcisStateName();
        // Solids and dimensions come out in this one step, so everything that depends on the
        // copies is checked above and the restored state below.
        EXPECT_EQ(UndoSteps(*doc), 1);
        EXPECT_EQ(doc->GetSolids().GetAcisStateName(), stateBefore) << "one modeller state taken back";
        EXPECT_EQ(Entities().size(), before);
    }
    // The setting is static and outlives the test, so it goes back to the value that the other
    // tests leave behind.
    ZVWinApp::s_nDimAssociativity = 0;
}
