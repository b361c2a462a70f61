// Datum target symbols: the leader of each style (none at all for style 0), the pointed variants
// that face the target, the outside size, the target marks, the include symbols they draw from,
// and the stream.
#include "display/ZVDatumTargetSymbols.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/objstore/ZVStore.h"
#include "tests/entities/annotations/ZVGdtFixture.h"

#include <gtest/gtest.h>

namespace {

// Each test builds its targets through the one factory below, so the arguments a test passes are
// the only things that differ between its symbols. The text height is h = 2, which turns an
// expected value such as -1.75 * h into -3.5.
class ZVDatumTargetTest : public ZVGdtTestFixture {
protected:
    // Makes the location in the store first, because the target's constructor takes it, then hands
    // the finished target to the store through adopt. The result is a plain pointer that the test
    // must not delete. The datum text is fixed at "A1"; tests that need the target in the document
    // pass the result through Add.
    ZVDatumTarget* Target(const char* size, unsigned char style, unsigned char mark, bool outside,
                          bool movable, ZVCoord at) {
        ZVLocation* where = store().create<ZVLocation>(at, nullptr, nullptr);
        return static_cast<ZVDatumTarget*>(
            store().adopt(std::make_unique<ZVDatumTarget>(Holder(), Attrib(), ZVMatrix(), nullptr, size, "A1",
                                                          style, mark, outside, movable, where, nullptr)));
    }
};

TEST_F(ZVDatumTargetTest, LeaderStyleZeroLaysOutAndDrawsNoLeaderOrMark) {
    // Mark 1 is asked for together with style 0, so the test shows that the style decides: without
    // a leader the mark is not drawn either.
    ZVDatumTarget* t = Target("6", 0, 1, false, false, ZVCoord(-10 * h, -6 * h, 0));
    // Laying out again by hand must still give no points, not only the layout done on
    // construction.
    t->BuildLeaders();
    EXPECT_EQ(t->GetLeader().GetNumPoints(), 0u);
    ASSERT_EQ(t->AddToHDB(false), 0);
    EXPECT_TRUE(Points(t, "").empty()) << "no leader and no cross in the symbol's own segment";

    // With a leader the cross stands on the target.
    t->SetLeaderStyle(3);
    // No call to BuildLeaders stands between the setter and this check, so SetLeaderStyle has to
    // lay out the leader itself.
    ASSERT_EQ(t->GetLeader().GetNumPoints(), 3u);
    // The text attributes ask for arrow style 1; with this style and mark the symbol answers 255
    // instead, so the cross takes the place of an arrowhead.
    EXPECT_EQ(t->GetArrowStyle(), 255);
    ASSERT_EQ(t->AddToHDB(false), 0);
    const std::vector<ZVGPoint> drawn = Points(t, "");
    EXPECT_FALSE(drawn.empty());
    // The target is at y = -6 * 2 = -12 and the arm is h = 2 long, so the lowest drawn point is at
    // -14.
    EXPECT_NEAR(MinY(drawn), -6 * h - h, 1e-6) << "the cross's arm below the target";
}

TEST_F(ZVDatumTargetTest, EditRunsItsSheetAsOneUndoStepOrAnswersThirteenWithoutOne) {
    // Built with no holder and passed to Add, since the edit and the undo below work on an entity
    // of the document.
    ZVDatumTarget* t = Add(store().create<ZVDatumTarget>(
        nullptr, Attrib(), ZVMatrix(), nullptr, "6", "A1", std::uint8_t{1}, std::uint8_t{1}, false, false,
        store().create<ZVLocation>(ZVCoord(-4, -3, 0), nullptr, nullptr), nullptr));
    // The state is noted after the target has been added, so the Undo at the end returns to the
    // text "A1" with the target still present.
    doc.NoteState();
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(13)) << "no sheet registered";
    EXPECT_STREQ(t->GetDatumText(), "A1");

    // A static local can be read in the lambda without a capture, and the test can change the
    // sheet's answer without registering it again.
    static bool ok = false;
    ZVTextEdit::Register(ZVTextEdit::Sheet::DatumTarget, [](ZVEntity& e) {
        // The text is written before the answer is given, so the cancelled run really has a change
        // to take back.
        static_cast<ZVDatumTarget&>(e).SetDatumText("B2");
        return ok;
    });
    ok = false;
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_STREQ(t->GetDatumText(), "A1") << "cancelled: taken back";
    ok = true;
    EXPECT_EQ(t->Edit(ZVCoord()), static_cast<Events>(0));
    // The sheet is registered outside the test's own objects, so it is cleared here. Left in
    // place, it would break the "no sheet registered" check on a repeated run.
    ZVTextEdit::Register(ZVTextEdit::Sheet::DatumTarget, nullptr);
    EXPECT_STREQ(t->GetDatumText(), "B2");
    ASSERT_TRUE(doc.Undo());
    EXPECT_STREQ(t->GetDatumText(), "A1");
}

TEST_F(ZVDatumTargetTest, TheLeaderRunsFromTheTargetToTheCircleOrThePointedSide) {
    // Not movable: to the circle's point facing the target, then hidden to the centre.
    ZVDatumTarget* fixed = Target("", 1, 0, false, false, ZVCoord(0, -10 * h, 0));
    // The three points are the target, the circle's edge and the centre. With the target straight
    // below at y = -20, the edge point is at x = 0 and y = -1.75 * 2 = -3.5.
    ASSERT_EQ(fixed->GetLeader().GetNumPoints(), 3u);
    EXPECT_EQ(fixed->GetLeader().GetPoint(0), ZVCoord(0, -10 * h, 0));
    EXPECT_NEAR(fixed->GetLeader().GetPoint(1).x(), 0, 1e-12);
    EXPECT_NEAR(fixed->GetLeader().GetPoint(1).y(), -1.75 * h, 1e-12);
    // Blank 1 is the segment that starts at point 1, so the part inside the circle is hidden and
    // the part from the target to the edge stays visible.
    EXPECT_EQ(fixed->GetLeader().GetBlanks(), g_array<int>{1});
    EXPECT_EQ(fixed->GetTargetLoc(), nullptr) << "a fixed point is used once";
    EXPECT_STREQ(fixed->IncludeSegment(), ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Plain));

    // Movable: to the tip of the pointed side that faces the target.
    struct Case {
        // The sign of x alone picks the side: a target at -24 expects the left variant, one at 24
        // the right.
        double x;
        ZVDatumTargetSymbols::Variant variant;
    } cases[] = {{-12 * h, ZVDatumTargetSymbols::Left}, {12 * h, ZVDatumTargetSymbols::Right}};
    for (const Case& c : cases) {
        ZVDatumTarget* t = Target("", 1, 0, false, true, ZVCoord(c.x, 3 * h, 0));
        ASSERT_EQ(t->GetLeader().GetNumPoints(), 2u);
        // The tip is 4 * h = 8 from the centre at y = 0, although the target lies at y = 6. With
        // only two points there is no hidden part to the centre.
        EXPECT_EQ(t->GetLeader().GetPoint(1), ZVCoord(c.x < 0 ? -4 * h : 4 * h, 0, 0));
        EXPECT_STREQ(t->IncludeSegment(), ZVDatumTargetSymbols::Segment(c.variant));
    }

    // Outside takes its own variant only with a size text.
    EXPECT_STREQ(Target("", 1, 0, true, false, ZVCoord(0, -10, 0))->IncludeSegment(),
                 ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Plain));
    EXPECT_STREQ(Target("8", 1, 0, true, false, ZVCoord(0, -10, 0))->IncludeSegment(),
                 ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Outside));

    ZVDatumTarget* t = Target("", 1, 0, false, false, ZVCoord(0, -10, 0));
    // A null location for index 1 is refused with 29, the same answer ZVDatum gives for this call.
    EXPECT_EQ(t->SetLocation(1, nullptr), 29);
    // Style 5 and mark 3 are not accepted, and the setters do so silently: the checks below find
    // the 1 and 0 given on construction.
    t->SetLeaderStyle(5);
    t->SetTargetPoint(3);
    EXPECT_EQ(t->GetLeaderStyle(), 1);
    EXPECT_EQ(t->GetTargetPoint(), 0);
}

TEST_F(ZVDatumTargetTest, TheIncludeSymbolsAreBuiltOnceInUnitHeight) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVDatumTargetSymbols::Build(db);
    // Holds the number of geometry items in each variant after the first Build, by variant number,
    // for comparison after the second.
    std::vector<std::size_t> counts;
    for (int v = 0; v < ZVDatumTargetSymbols::Count; ++v) {
        const ZVGKey key =
            db.FindSegment(ZVDatumTargetSymbols::Segment(static_cast<ZVDatumTargetSymbols::Variant>(v)));
        ASSERT_NE(key, 0) << v;
        counts.push_back(db.ShowContents(key, "geometry").size());
        EXPECT_GT(counts.back(), 1u) << v << ": the circle and its lines";
    }
    // A second Build that drew into the existing segments would raise the counts, so equal counts
    // show that it left them alone.
    ZVDatumTargetSymbols::Build(db);
    for (int v = 0; v < ZVDatumTargetSymbols::Count; ++v) {
        const ZVGKey key =
            db.FindSegment(ZVDatumTargetSymbols::Segment(static_cast<ZVDatumTargetSymbols::Variant>(v)));
        EXPECT_EQ(db.ShowContents(key, "geometry").size(), counts[static_cast<std::size_t>(v)])
            << "built once";
    }
    // The right variant's divider runs from the far side of the circle to beyond the point.
    const ZVGKey right = db.FindSegment(ZVDatumTargetSymbols::Segment(ZVDatumTargetSymbols::Right));
    // The limits start beyond any coordinate expected here, so the first point replaces both. The
    // explicit double in min and max lets a point's coordinate type differ from that of the
    // limits.
    double lo = 1e9, hi = -1e9;
    for (const ZVGContent& c : db.ShowContents(right, "line"))
        for (const ZVGPoint& p : db.Geometry(c.key)->points)
            lo = std::min<double>(lo, p.x), hi = std::max<double>(hi, p.x);
    // These are unit-height values: scaled by h = 2 they become -3.5 and 8, and 8 is where the
    // leader of a movable target on the right ends.
    EXPECT_NEAR(lo, -1.75, 1e-6);
    EXPECT_NEAR(hi, 4, 1e-6);
}

TEST_F(ZVDatumTargetTest, TheStreamKeepsTextsStylesAndLeader) {
    // The size text holds a space and quotation marks, so the test also covers characters that a
    // careless text encoding would break. Both flags are true and both numbers are 2, so a field
    // dropped to zero would show.
    ZVDatumTarget* t = Add(Target("12 \"x\"", 2, 2, true, true, ZVCoord(-8, 3, 0)));
    // Reading into a second store gives separate objects, so the checks cannot be met by the
    // original target.
    ZVStore again;
    auto read = again.read(store().write({t}, g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    // The target is picked out by its type, so the test does not depend on what else the stream
    // returns or in which order.
    const ZVDatumTarget* back = nullptr;
    for (GAtom* a : *read)
        if (auto* x = dynamic_cast<ZVDatumTarget*>(a)) back = x;
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetSizeText(), "12 \"x\"");
    EXPECT_STREQ(back->GetDatumText(), "A1");
    EXPECT_EQ(back->GetLeaderStyle(), 2);
    EXPECT_EQ(back->GetTargetPoint(), 2);
    EXPECT_TRUE(back->IsOutside());
    EXPECT_TRUE(back->IsMovable());
    EXPECT_EQ(back->GetLeader(), t->GetLeader());
}

// The diagnostic browser shows the text's rows, then the target's own fields and its location, all
// under the target's row.
TEST_F(ZVDatumTargetTest, TheBrowserListsTheTextTheFieldsAndTheTargetLocation) {
    ZVDatumTarget* t = Add(Target("12", 2, 1, true, false, ZVCoord(-8, 3, 0)));
    // The fixed point passed to the factory is used up by the layout, so a location is set here
    // for the browser to have one to list.
    t->SetTargetLoc(store().create<ZVLocation>(ZVCoord(-9, 2, 0), nullptr, nullptr));
    ZVDoctorNode node;
    ASSERT_EQ(t->AddToTree(&node, -1), 0);
    // The search starts at the top level with -1, and the later ones start under the row found
    // here. A negative result means no such row, so it is checked before it serves as an index.
    const int top = node.Find("ZVDatumTarget", -1);
    ASSERT_GE(top, 0);
    EXPECT_GE(node.Find("Font Name", top), 0) << "the text's rows";
    struct Row {
        const char* label;
        const char* value;
    };
    for (const Row& r : {Row{"bOutside", "1"}, Row{"ucLeaderType", "2"}, Row{"ucTargetPoint", "1"},
                         Row{"Size Text", "12"}, Row{"Datum Id", "A1"}}) {
        const int at = node.Find(r.label, top);
        ASSERT_GE(at, 0) << r.label;
        EXPECT_EQ(node.Rows()[at].value, r.value) << r.label;
    }
    const std::vector<int> rows = node.Children(top);
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(node.Rows()[rows.back()].label, "ZVLocation") << "the target location comes last";
    EXPECT_GE(node.Find("Coordinate", rows.back()), 0);
}

// The exported symbol is the drawn one: its lines, in the symbol's coordinates, are the lines of the
// include the symbol draws, scaled by the text height, in the same order; its circles are the
// include's; a target mark comes first, at the leader's first point.
TEST_F(ZVDatumTargetTest, TheExportedGeometryIsTheDrawnSymbol) {
    struct Case {
        const char* what;
        const char* size;
        bool outside, movable;
        // In text heights, like all sizes here; the loop multiplies it by h. For movable targets
        // its sign chooses the side the symbol points to.
        double targetX;
    } cases[] = {
        {"plain", "", false, false, 0},
        {"plain, outside size", "8", true, false, 0},
        {"pointing right", "", false, true, 12},
        {"pointing left, outside size", "8", true, true, -12},
    };
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVDatumTargetSymbols::Build(db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The mark is 0, so no mark lines come ahead of the symbol's own and both lists can be
        // compared from the first point.
        ZVDatumTarget* t = Target(c.size, 1, 0, c.outside, c.movable, ZVCoord(c.targetX * h, -10 * h, 0));
        g_array<ZVWitness> lines;
        g_array<ZVWitnessArc> arcs;
        ZVCoord sizeAt, datumAt;
        ASSERT_EQ(t->GetExportSymbolGeometry(lines, arcs, sizeAt, datumAt), 0);

        std::vector<ZVCoord> exported;
        // Dividing by h brings the exported points to the unit height of the include: 3.5 becomes
        // 1.75.
        for (const ZVWitness& l : lines)
            for (const ZVCoord& p : l.GetPoints()) exported.push_back(ZVCoord(p.x() / h, p.y() / h, 0));
        std::vector<ZVCoord> drawn;
        std::size_t circles = 0;
        const ZVGKey include = db.FindSegment(t->IncludeSegment());
        ASSERT_NE(include, kZVGNoKey);
        // Lines and polylines are flattened into one list of points in drawing order, as the
        // exported ones were. How the points are grouped into lines is therefore not compared,
        // only their order and place.
        for (const ZVGContent& g : db.ShowContents(include, "geometry")) {
            if (g.type == "circle") ++circles;
            if (g.type != "line" && g.type != "polyline") continue;
            for (const ZVGPoint& p : db.Geometry(g.key)->points) drawn.push_back(ZVCoord(p.x, p.y, 0));
        }
        // The loop below indexes both lists with one counter, so a difference in length has to end
        // the test here.
        ASSERT_EQ(exported.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_NEAR(exported[i].x(), drawn[i].x(), 1e-5) << i;
            EXPECT_NEAR(exported[i].y(), drawn[i].y(), 1e-5) << i;
        }
        ASSERT_EQ(arcs.size(), circles);
        EXPECT_DOUBLE_EQ(arcs[0].GetRadius(), 1.75 * h);
        // With an outside size there is a second, small circle of radius 0.125 * 2 = 0.25, and the
        // size text starts at x = 1.5 * 2 = 3.
        if (c.outside) {
            EXPECT_DOUBLE_EQ(arcs[1].GetRadius(), 0.125 * h);
            EXPECT_DOUBLE_EQ(sizeAt.x(), 1.5 * h);
        } else {
            EXPECT_EQ(sizeAt, ZVCoord(0, 0, 0)) << "no size text";
        }
        EXPECT_LT(datumAt.x(), 0.0) << "the datum text is centred on the symbol";
        EXPECT_LT(datumAt.y(), 0.0);
    }

    // A target mark: two lines crossing at the target, h each way.
    ZVDatumTarget* marked = Target("", 1, 1, false, false, ZVCoord(0, -10 * h, 0));
    g_array<ZVWitness> lines;
    g_array<ZVWitnessArc> arcs;
    ZVCoord sizeAt, datumAt;
    ASSERT_EQ(marked->GetExportSymbolGeometry(lines, arcs, sizeAt, datumAt), 0);
    // Two of the three lines are the mark, which leaves one for the plain symbol. With h = 2 the
    // upright runs from y = -18 to -22 and the level one from x = -2 to 2 at y = -20.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].GetPoints(), (g_array<ZVCoord>{ZVCoord(0, -9 * h, 0), ZVCoord(0, -11 * h, 0)}));
    EXPECT_EQ(lines[1].GetPoints(), (g_array<ZVCoord>{ZVCoord(-h, -10 * h, 0), ZVCoord(h, -10 * h, 0)}));
}

// A drag that lands 5 to the right, as the selection layer's would.
struct Drag : ZVEntityMoves {
    // Ignores the kind of move and the point it is given, so the result does not depend on what
    // Move passes in.
    Events Move(ZVEntity& entity, Kind, const ZVCoord&) override {
        return static_cast<Events>(Translate(entity, ZVCoord(5, 0, 0)));
    }
};

TEST_F(ZVDatumTargetTest, AMoveTakesTheSymbolAndLeavesTheLeaderOnItsTarget) {
    // The leader is tied to this line's start at (-20, -10) by an end location. A fixed point
    // would be used once and give the leader nothing to follow after the move.
    ZVLine* edge = Line(ZVCoord(-20, -10, 0), ZVCoord(-30, -10, 0));
    ZVDatumTarget* t = Add(static_cast<ZVDatumTarget*>(store().adopt(std::make_unique<ZVDatumTarget>(
        nullptr, Attrib(), ZVMatrix(), nullptr, "", "A1", std::uint8_t{1}, std::uint8_t{0}, false, false,
        store().create<ZVEndEntLoc>(E(edge), true, 1, nullptr, nullptr), nullptr))));
    EXPECT_EQ(t->Move(ZVCoord()), static_cast<Events>(13)) << "no drag registered";
    Drag drag;
    // The registry is given the address of a local object, so it must be cleared before the test
    // returns. The result is kept in a variable and checked only after the clearing, because a
    // failing ASSERT leaves the function at once.
    ZVEntityMoves::Set(&drag);
    const Events moved = t->Move(ZVCoord());
    ZVEntityMoves::Set(nullptr);
    ASSERT_EQ(moved, static_cast<Events>(0));
    // Both points start in the symbol's own coordinates and ToWorld changes them in place. After
    // the move the origin is at x = 5, so a tip still at world x = -20 is at -25 in the symbol.
    ZVCoord origin(0, 0, 0), tip = t->GetLeader().GetTip();
    t->ToWorld(origin);
    t->ToWorld(tip);
    EXPECT_NEAR((origin - ZVCoord(5, 0, 0)).Magnitude(), 0, 1e-9);
    EXPECT_NEAR((tip - ZVCoord(-20, -10, 0)).Magnitude(), 0, 1e-9) << "still on the target";
}

}  // namespace
