// Cutting-plane lines: the planes and viewing direction they give their section view, the
// vertices and arrows of each projection type, the arc pieces, the extents with the labels, the
// burst (shafts and tips under both drawing conventions, one note per label there is, filled heads
// of an inherited colour), position removal and insertion with the section view told, the stream
// (version 1 and damaged counts), and the drags without a registered implementation.
#include "entities/annotations/ZVCuttingPlaneLine.h"

#include "display/ZVDisplayDB.h"
#include "core/ZVMath.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVSectionViewLink.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/locations/ZVLocation.h"
#include "entities/text/ZVNote.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace {

using Use = ZVCuttingPlaneLine;
// One defining position of a test line, in the line's own coordinates, with the use code that says
// what part the position plays. The tests write tables of these, and the fixture's Line turns them
// into AddPosition and SetCoord calls.
struct Pos {
    double x, y;
    unsigned char use;
};

// A section view that records what the line tells it.
class RecordingSectionView : public zv_stored<RecordingSectionView, ZVEntity>, public ZVSectionViewLink {
public:
    static constexpr g_type_tag kStoredAs{"ZVTest", "RecordingSectionView", "RV", 1};
    using zv_stored::zv_stored;
    std::string GetTypeString() const override { return "RecordingSectionView"; }
    void InsertPlane(int index) override { calls.push_back("insert " + std::to_string(index)); }
    void DeletePlane(int index) override { calls.push_back("delete " + std::to_string(index)); }
    void OnCuttingPlaneLineChanged() override { calls.push_back("changed"); }
    void SetText2(const std::string& text) override { calls.push_back("text2 " + text); }
    // Moves nothing: the call is noted and event value 0 goes back to the caller.
    Events Move(const ZVCoord&) override {
        calls.push_back("move");
        return static_cast<Events>(0);
    }
    std::vector<std::string> calls;
};

// The fonts are set up after the part and terminated before it is torn down, so they are there
// while a test measures labels or bursts notes. Lines are made with an identity matrix, which
// makes their own coordinates equal to the world's in the expected values.
class ZVCuttingPlaneLineTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    }
    void TearDown() override {
        ZVFontManager::Terminate();
        ZVPartTestFixture::TearDown();
    }
    // Builds a line on the level with the sizes the expected numbers come from: text 0.2 high with
    // aspect 0.5, arrowheads 0.3 long on shafts of 0.2, heads filled. Own colour 3 is what the
    // elbows, arrows and labels inherit, since their attributes are left at the default.
    ZVCuttingPlaneLine* Line(unsigned char type, const std::vector<Pos>& positions,
                             unsigned char standard = 0, const std::string& label = "A") {
        ZVTextAttrib ta;
        ta.height = 0.2;
        ta.aspect = 0.5;
        ZVEntityAttrib own;
        own.basic.colour = 3;
        own.basic.style = 1;
        auto* l = Add(store().create<ZVCuttingPlaneLine>(nullptr, standard, type, label, 0, ta, own,
                                                         ZVEntityAttrib(), ZVEntityAttrib(), ZVEntityAttrib(),
                                                         true, 0.3, 0.2, ZVMatrix(), nullptr));
        for (const Pos& p : positions) {
            // AddPosition appends a position with its use but no place, so the coordinate is set
            // afterwards at the index that is now the last.
            l->AddPosition(p.use);
            l->SetCoord(l->GetNumPositions() - 1, ZVCoord(p.x, p.y, 0));
        }
        return l;
    }
    static std::vector<ZVCoord> Coords(const std::vector<ZVCoord>& v) { return v; }
    // Compares component by component to 1e-9, so that a failure shows which axis is off; the
    // optional text tells several checks in one test apart.
    static void ExpectNear(const ZVCoord& a, const ZVCoord& b, const char* what = "") {
        EXPECT_NEAR(a.x(), b.x(), 1e-9) << what;
        EXPECT_NEAR(a.y(), b.y(), 1e-9) << what;
        EXPECT_NEAR(a.z(), b.z(), 1e-9) << what;
    }
};

// The smallest full horizontal line: the cutting line runs along x = 0 and both arrow positions
// lie at x = 1. The arrows' feet are therefore (0, 0) and (0, -2), there is one plane, and the
// viewing direction is +x.
const std::vector<Pos> kSimple = {{1, 0, Use::ArrowHead}, {0, -1, Use::CuttingLine}, {1, -2, Use::ArrowHead}};

// The viewing direction comes from the side of the cutting line on which the arrow position lies.
// For a horizontal line that is the sign of the x difference of the first two positions: 1 - 0
// gives +x, -1 - 0 gives -x. A vertical line uses y in the same way.
TEST_F(ZVCuttingPlaneLineTest, PlanesAndViewingDirectionByType) {
    // Both components of the unit normal of the auxiliary case: its cutting line runs from (0, 0)
    // to (1, -1), and the perpendicular towards the arrow at (0, 1) is (1, 1) divided by the root
    // of 2.
    const double r = std::sqrt(0.5);
    struct Case {
        const char* name;
        unsigned char type;
        std::vector<Pos> positions;
        int planes;
        ZVCoord normal;
    } cases[] = {
        {"horizontal", Use::Horizontal, kSimple, 1, {1, 0, 0}},
        {"horizontal the other way",
         Use::Horizontal,
         {{-1, 0, Use::ArrowHead}, {0, -1, Use::CuttingLine}, {-1, -2, Use::ArrowHead}},
         1,
         {-1, 0, 0}},
        {"vertical",
         Use::Vertical,
         {{0, 1, Use::ArrowHead}, {-1, 0, Use::CuttingLine}, {-2, 1, Use::ArrowHead}},
         1,
         {0, 1, 0}},
        {"auxiliary",
         Use::Auxiliary,
         {{0, 1, Use::ArrowHead},
          {0, 0, Use::CuttingLine},
          {1, -1, Use::CuttingLine},
          {2, -1, Use::ArrowHead}},
         1,
         {r, r, 0}},
        {"auxiliary with one position: no plane", Use::Auxiliary, {{0, 1, Use::ArrowHead}}, 0, {1, 0, 0}},
        {"aligned",
         Use::Aligned,
         {{0, 0, Use::AlignedCenter},
          {0, 1, Use::CuttingLine},
          {1.5, 1.5, Use::ArrowHead},
          {0, 0, Use::AlignedCenter},
          {0.9, -1, Use::CuttingLine},
          {1.2, -0.9, Use::ArrowHead}},
         2,
         {1, 0, 0}},
        {"no positions", Use::Horizontal, {}, 0, {1, 0, 0}},
        {"unknown type", 7, kSimple, 0, {0, 0, 0}},
    };
    // The last rows fix what happens without usable input: a line with too few positions has no
    // plane but still answers +x, while an unknown type has no plane and a zero normal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCuttingPlaneLine* l = Line(c.type, c.positions);
        EXPECT_EQ(l->GetNumPlanes(), c.planes);
        ExpectNear(l->GetPlaneNormal(), c.normal);
    }
    // Reversed, the viewing direction comes from the new first two positions.
    ZVCuttingPlaneLine* l = Line(Use::Horizontal, {{1, 0, 0}, {2, -1, 1}, {1, -2, 0}});
    ExpectNear(l->GetPlaneNormal(), ZVCoord(-1, 0, 0));
    l->ReverseOrder();
    EXPECT_EQ(l->GetNumPlanes(), 1);
    ExpectNear(l->GetCoord(0), ZVCoord(1, -2, 0));
    ExpectNear(l->GetPlaneNormal(), ZVCoord(-1, 0, 0));

    unsigned char u1 = 9, u2 = 9;
    ZVCoord first, second, normal;
    double rotation = 0;
    ZVCuttingPlaneLine* h = Line(Use::Horizontal, kSimple);
    ASSERT_EQ(h->GetPlaneData(0, u1, first, u2, second, normal, rotation), 0);
    EXPECT_EQ(u1, Use::ArrowHead);
    EXPECT_EQ(u2, Use::ArrowHead);
    // The ends are feet on the cutting line, not the arrow positions: (1, 0) keeps its y and takes
    // x = 0 from the cutting position, and (1, -2) becomes (0, -2) likewise.
    ExpectNear(first, ZVCoord(0, 0, 0));
    ExpectNear(second, ZVCoord(0, -2, 0));
    // A line with one plane has plane index 0 alone; index 1 is answered with error 29.
    EXPECT_EQ(h->GetPlaneData(1, u1, first, u2, second, normal, rotation), 29);

    // The aligned sample: the first plane runs from the centre to the first arrow's foot, the
    // second is turned by the angle between the legs, its normal to the viewing side.
    ZVCuttingPlaneLine* aligned = Line(Use::Aligned, {{0, 0, Use::AlignedCenter},
                                                      {0, 1, Use::CuttingLine},
                                                      {1.5, 1.5, Use::ArrowHead},
                                                      {0, 0, Use::AlignedCenter},
                                                      {0.9, -1, Use::CuttingLine},
                                                      {1.2, -0.9, Use::ArrowHead}});
    ASSERT_EQ(aligned->GetPlaneData(0, u1, first, u2, second, normal, rotation), 0);
    EXPECT_EQ(u1, Use::AlignedCenter);
    EXPECT_EQ(u2, Use::ArrowHead);
    ExpectNear(first, ZVCoord(0, 0, 0));
    // The first leg points along +y, so the arrow position (1.5, 1.5) projects onto it at (0,
    // 1.5).
    ExpectNear(second, ZVCoord(0, 1.5, 0));
    ExpectNear(normal, ZVCoord(1, 0, 0));
    EXPECT_NEAR(rotation, 0, 1e-12);
    ASSERT_EQ(aligned->GetPlaneData(1, u1, first, u2, second, normal, rotation), 0);
    // k places the foot of the second arrow on its leg: (1.2, -0.9) dotted with the leg (0.9, -1)
    // is 1.08 + 0.9 = 1.98, divided by the leg's squared length 0.81 + 1 = 1.81. The leg's length
    // len makes the normal a unit vector.
    const double k = 1.98 / 1.81, len = std::hypot(0.9, 1.0);
    ExpectNear(first, ZVCoord(0, 0, 0));
    ExpectNear(second, ZVCoord(0.9 * k, -k, 0));
    // Of the two perpendiculars to the leg, (1, 0.9) is the one towards the arrow: the step from
    // (0.9, -1) to (1.2, -0.9) is (0.3, 0.1), and its dot product with (1, 0.9) is 0.39, which is
    // positive.
    ExpectNear(normal, ZVCoord(1 / len, 0.9 / len, 0));
    // The second leg drops about 48 degrees below the x axis, which leaves about 42 degrees
    // between it and the straight continuation of the first leg. The two normals differ by the
    // same angle.
    EXPECT_NEAR(rotation, ZVMath::PI / 2 - std::atan2(1.0, 0.9), 1e-12);

    // The section view looks along the viewing direction: the quarter turn takes the drawing
    // view's axis onto it.
    ZVMatrix view;
    h->CalcSectionViewMatrix(view);
    ZVCoord axis(0, 0, 1);
    view.VectorMultiply(axis);
    // The absolute value accepts an axis pointing either way along the viewing direction; what is
    // fixed is that the two are parallel.
    EXPECT_NEAR(std::fabs(axis.Dot(h->GetPlaneNormal())), 1, 1e-12);
}

// A line drawn in a view on a sheet is placed away from the origin: its planes' ends are the same
// feet, moved with it (they once leaned towards the origin by the placement's size).
TEST_F(ZVCuttingPlaneLineTest, PlaneDataOfAPlacedLine) {
    // Two placements with different signs and sizes, the second also with a depth of 2, so that a
    // term depending on the placement would show in at least one of them.
    for (const ZVCoord& at : {ZVCoord(6, 6, 0), ZVCoord(-3, 40, 2)}) {
        SCOPED_TRACE(at.x());
        ZVMatrix placed;
        placed.TranslateTo(at);
        auto* l = Add(store().create<ZVCuttingPlaneLine>(nullptr, 0, Use::Horizontal, "A", 0, ZVTextAttrib(),
                                                         ZVEntityAttrib(), ZVEntityAttrib(), ZVEntityAttrib(),
                                                         ZVEntityAttrib(), true, 0.3, 0.2,
                                                         placed, nullptr));
        // The offset position at y = 0 divides the line into two planes: the first at x = -4.5
        // from y = -5.75 to 0, the second at x = -3.5 from 0 to 5.6. The arrow positions already
        // lie on their cutting lines, so their feet are the positions themselves.
        for (const Pos& p : std::vector<Pos>{{-4.5, -5.75, Use::ArrowHead},
                                             {-4.5, -5.5, Use::CuttingLine},
                                             {-4, 0, Use::Offset},
                                             {-3.5, 5.25, Use::CuttingLine},
                                             {-3.5, 5.6, Use::ArrowHead}}) {
            l->AddPosition(p.use);
            l->SetCoord(l->GetNumPositions() - 1, ZVCoord(p.x, p.y, 0));
        }
        unsigned char u1 = 9, u2 = 9;
        ZVCoord first, second, normal;
        double rotation = 0;
        ASSERT_EQ(l->GetPlaneData(0, u1, first, u2, second, normal, rotation), 0);
        // Coordinates go in relative to the placement and plane data comes out in the world, hence
        // the placement added to each expected end.
        ExpectNear(first, at + ZVCoord(-4.5, -5.75, 0));
        ExpectNear(second, at + ZVCoord(-4.5, 0, 0));
        ASSERT_EQ(l->GetPlaneData(1, u1, first, u2, second, normal, rotation), 0);
        ExpectNear(first, at + ZVCoord(-3.5, 0, 0));
        ExpectNear(second, at + ZVCoord(-3.5, 5.6, 0));
    }
}

TEST_F(ZVCuttingPlaneLineTest, VerticesAndArrowsOfTheChains) {
    // In a horizontal chain, cutting positions give x, and arrow and offset positions give y. The
    // first case thus runs down x = 0 from y = 0 to the offset at -1, steps across to x = 0.5 and
    // goes on to -2.
    struct Case {
        const char* name;
        unsigned char type;
        std::vector<Pos> positions;
        std::vector<ZVCoord> vertices;
        std::vector<ZVCoord> arrowPoints;
    } cases[] = {
        {"horizontal with an offset step",
         Use::Horizontal,
         {{1, 0, Use::ArrowHead},
          {0, -0.5, Use::CuttingLine},
          {0.25, -1, Use::Offset},
          {0.5, -1.5, Use::CuttingLine},
          {1, -2, Use::ArrowHead}},
         {{0, 0, 0}, {0, -1, 0}, {0.5, -1, 0}, {0.5, -2, 0}},
         {{0, 0, 0}, {0.5, -2, 0}}},
        {"auxiliary",
         Use::Auxiliary,
         {{0, 1, Use::ArrowHead},
          {0, 0, Use::CuttingLine},
          {1, -1, Use::CuttingLine},
          {2, -1, Use::ArrowHead}},
         {{-0.5, 0.5, 0}, {1.5, -1.5, 0}},
         {{-0.5, 0.5, 0}, {1.5, -1.5, 0}}},
        {"two positions: one arrow, at the second vertex",
         Use::Horizontal,
         {{1, 0, Use::ArrowHead}, {0, -1, Use::CuttingLine}},
         {{1, 0, 0}, {1, -1, 0}},
         {{1, -1, 0}}},
        {"last position not an arrow: one arrow, at the first vertex",
         Use::Horizontal,
         {{1, 0, Use::ArrowHead}, {0, -1, Use::CuttingLine}, {1, -2, Use::CuttingLine}},
         {{0, 0, 0}, {1, 0, 0}},
         {{0, 0, 0}}},
    };
    // The auxiliary vertices are projections onto the cutting line along (1, -1): for (0, 1) the
    // factor is -1 / 2, giving (-0.5, 0.5), and for (2, -1) it is 3 / 2, giving (1.5, -1.5).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCuttingPlaneLine::Geometry g;
        ASSERT_TRUE(Line(c.type, c.positions)->ComputeGeometry(g));
        // The sizes are asserted first because the loops below index the expected list with the
        // computed one's indices.
        ASSERT_EQ(g.vertices.size(), c.vertices.size());
        for (std::size_t i = 0; i < g.vertices.size(); ++i) ExpectNear(g.vertices[i], c.vertices[i]);
        ASSERT_EQ(g.arrows.size(), c.arrowPoints.size());
        // Just the point where each arrow meets the line is compared here; the shafts and tips are
        // checked on the burst pieces.
        for (std::size_t i = 0; i < g.arrows.size(); ++i) ExpectNear(g.arrows[i].p, c.arrowPoints[i]);
    }
    // One position does not make a line: ComputeGeometry reports false.
    ZVCuttingPlaneLine::Geometry g;
    EXPECT_FALSE(Line(Use::Horizontal, {{0, 0, 0}})->ComputeGeometry(g));
}

TEST_F(ZVCuttingPlaneLineTest, ArcsAcrossAngleZeroSplitThere) {
    const double twoPi = 2 * ZVMath::PI;
    // The angles are the ends of an arc in either order, and the short way round is wanted. From
    // 6.0 to 0.5 that crosses zero, so it becomes a piece of 0.2832 up to the full turn and a
    // piece of 0.5 from zero. A sliver such as 0.0005, or the 0.00009 left after 6.2831, is
    // dropped.
    struct Case {
        double a0, a1;
        std::vector<std::pair<double, double>> pieces;  // start, sweep
    } cases[] = {
        {6.0, 0.5, {{6.0, twoPi - 6.0}, {0, 0.5}}},
        {0.5, 6.0, {{6.0, twoPi - 6.0}, {0, 0.5}}},
        {6.2831, 0.5, {{0, 0.5}}},
        {6.0, 0.0005, {{6.0, twoPi - 6.0}}},
        {0.5, 2.0, {{0.5, 1.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a0) + " to " + std::to_string(c.a1));
        // Each piece is a start and a sweep, not a start and an end: 0.5 to 2.0 comes back as 0.5
        // and 1.5.
        const auto pieces = ZVCuttingPlaneLine::NormalizedArc(c.a0, c.a1);
        ASSERT_EQ(pieces.size(), c.pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            EXPECT_NEAR(pieces[i].first, c.pieces[i].first, 1e-12);
            EXPECT_NEAR(pieces[i].second, c.pieces[i].second, 1e-12);
        }
    }
}

// Under standard 0 the shaft leaves the line at its foot and the head follows: 0.2 of shaft and
// 0.3 of head put the tip at x = 0.5. Under standard 2 the arrow points at the line: the shaft
// runs from -0.5 to -0.3 and the tip touches x = 0.
TEST_F(ZVCuttingPlaneLineTest, ShaftsTipsAndLabelsUnderBothConventions) {
    for (const unsigned char standard : {0, 2}) {
        SCOPED_TRACE(static_cast<int>(standard));
        ZVCuttingPlaneLine* l = Line(Use::Horizontal, kSimple, standard);
        ZVAtomSet<ZVEntity> pieces;
        ASSERT_EQ(l->BurstTo(pieces), 0);
        std::vector<std::pair<ZVCoord, ZVCoord>> lines;
        std::vector<ZVPolyline*> heads;
        std::vector<ZVNote*> notes;
        for (ZVEntity* e : pieces.elements()) {
            if (auto* line = ZVLine::downcast(e))
                lines.emplace_back(line->GetWorldStart(), line->GetWorldEnd());
            // A filled polyline among the pieces is taken for an arrowhead; an unfilled one is
            // passed over.
            if (auto* p = ZVPolyline::downcast(e); p && p->IsFilled()) heads.push_back(p);
            if (auto* n = ZVNote::downcast(e)) notes.push_back(n);
        }
        ASSERT_EQ(heads.size(), 2u);
        EXPECT_EQ(notes.size(), 2u);
        // Direction matters here: a line found from b to a does not count. Where the burst may
        // give either direction, both have to be asked for.
        const auto hasLine = [&](ZVCoord a, ZVCoord b) {
            for (const auto& [s, e] : lines)
                if ((s - a).Magnitude() < 1e-9 && (e - b).Magnitude() < 1e-9) return true;
            return false;
        };
        // A tip counts as found when it is a vertex of one of the filled heads, wherever in the
        // outline it comes.
        const auto hasTip = [&](ZVCoord tip) {
            for (ZVPolyline* p : heads)
                for (const ZVCoord& v : p->GetPoints())
                    if ((v - tip).Magnitude() < 1e-9) return true;
            return false;
        };
        if (standard == 0) {
            EXPECT_TRUE(hasLine({0, 0, 0}, {0.2, 0, 0}));
            EXPECT_TRUE(hasLine({0, -2, 0}, {0.2, -2, 0}));
            EXPECT_TRUE(hasTip({0.5, 0, 0}));
            EXPECT_TRUE(hasTip({0.5, -2, 0}));
        } else {
            EXPECT_TRUE(hasLine({-0.5, 0, 0}, {-0.3, 0, 0}));
            EXPECT_TRUE(hasLine({0, 0.15, 0}, {0, -0.15, 0}));
            EXPECT_TRUE(hasLine({0, -2.15, 0}, {0, -1.85, 0}) || hasLine({0, -1.85, 0}, {0, -2.15, 0}));
            EXPECT_TRUE(hasTip({0, 0, 0}));
            EXPECT_TRUE(hasTip({0, -2, 0}));
        }
        // The label centred beyond the tip (ANSI) and the extents holding its box.
        ZVCuttingPlaneLine::Geometry g;
        ASSERT_TRUE(l->ComputeGeometry(g));
        const ZVCoord anchor = l->LabelAnchor(g.arrows[0]);
        if (standard == 0) {
            // The label's middle lies half a letter beyond its near edge: 0.575 is 0.075 past the
            // tip at 0.5, and half of height times aspect adds 0.05, giving 0.625.
            EXPECT_NEAR(anchor.x(), 0.575 + 0.2 * 0.5 / 2, 1e-12);
        }
        ZVCoord min, max;
        ASSERT_EQ(l->BBox(min, max, nullptr, nullptr), 0);
        // The label is measured again with the same height and aspect as the line's text, so that
        // the expected box does not come from BBox itself.
        ZVFontManager fm;
        ASSERT_TRUE(fm.SetAttrib("", 0.2, 0.5, 0, 0, 0, 0, 0, false, false, false, false, 1, 1, 1.0));
        double w = 0, h = 0;
        ASSERT_TRUE(fm.GetTextExtent("A", &w, &h));
        // The right edge is whichever reaches further, the label's box or the drawing: the tip at
        // 0.5 under standard 0, the cutting line at 0 under standard 2.
        EXPECT_NEAR(max.x(), std::max(anchor.x() + w / 2, standard == 0 ? 0.5 : 0.0), 1e-9);
        EXPECT_NEAR(max.y(), anchor.y() + h / 2, 1e-9);
    }
}

TEST_F(ZVCuttingPlaneLineTest, TheBurstMakesNotesOnlyForTheLabelsThereAreAndNoEmptyPolyline) {
    // One arrow: one note.
    ZVAtomSet<ZVEntity> pieces;
    // Two positions give one arrow, and the label belongs to an arrow, so a second note would have
    // no place to stand.
    ASSERT_EQ(Line(Use::Horizontal, {{1, 0, Use::ArrowHead}, {0, -1, Use::CuttingLine}})->BurstTo(pieces), 0);
    int notes = 0;
    for (ZVEntity* e : pieces.elements()) notes += ZVNote::downcast(e) != nullptr;
    EXPECT_EQ(notes, 1);
    // An aligned line is legs and arcs: no polyline of its own.
    ZVAtomSet<ZVEntity> aligned;
    ZVCuttingPlaneLine* a = Line(Use::Aligned, {{0, 0, Use::AlignedCenter},
                                                {0, 1, Use::CuttingLine},
                                                {1.5, 1.5, Use::ArrowHead},
                                                {0, 0, Use::AlignedCenter},
                                                {0.9, -1, Use::CuttingLine},
                                                {1.2, -0.9, Use::ArrowHead}});
    a->SetFilledArrowHead(false);
    ASSERT_EQ(a->BurstTo(aligned), 0);
    for (ZVEntity* e : aligned.elements()) {
        if (auto* p = ZVPolyline::downcast(e)) {
            // The check is on whatever polylines turn up; having none among the pieces is also a
            // right result.
            EXPECT_GT(p->GetNumPoints(), 0u);
        }
    }
}

TEST_F(ZVCuttingPlaneLineTest, AFilledHeadOfAnInheritedColourFillsWithTheLinesColour) {
    ZVCuttingPlaneLine* l = Line(Use::Horizontal, kSimple);
    ZVAtomSet<ZVEntity> pieces;
    ASSERT_EQ(l->BurstTo(pieces), 0);
    // Colour 3 is the line's own, set by the fixture's Line. A fill holds a colour value and not
    // an index, so the index is looked up in the document before comparing.
    const unsigned long expected = doc.GetColorValue(3);
    int filled = 0;
    for (ZVEntity* e : pieces.elements())
        if (auto* p = ZVPolyline::downcast(e); p && p->IsFilled()) {
            ++filled;
            EXPECT_EQ(p->FillColor(), expected);
        }
    // Without the count the loop would pass when no head was filled.
    EXPECT_EQ(filled, 2);
}

TEST_F(ZVCuttingPlaneLineTest, RemovingAndInsertingPositionsTellsTheSectionView) {
    // The five y values all differ, so the list of those left tells exactly which positions went.
    const std::vector<Pos> five = {{1, 0, Use::ArrowHead},
                                   {0, -0.5, Use::CuttingLine},
                                   {0.25, -1, Use::Offset},
                                   {0.5, -1.5, Use::CuttingLine},
                                   {1, -2, Use::ArrowHead}};
    struct Case {
        unsigned index;
        std::vector<double> remainingY;
        const char* call;
    } cases[] = {
        {0, {-1, -1.5, -2}, "delete 0"},
        {3, {0, -0.5, -2}, "delete 1"},  // the second-to-last: the pair ending there
        {4, {0, -0.5, -1}, "delete 2"},  // the last: the pair ending there (past the end before)
        {5, {0, -0.5, -1, -1.5, -2}, nullptr},
    };
    // Positions go in pairs, so five become three: index 0 takes itself and 1, index 3 takes 2 and
    // 3, index 4 takes 3 and 4. Index 5 is past the end, so nothing goes and the view hears
    // nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ZVCuttingPlaneLine* l = Line(Use::Horizontal, five);
        auto* view = store().create<RecordingSectionView>(nullptr);
        // Linking the view comes before the change, or there would be nobody to tell. The exact
        // comparison below also requires that linking alone makes no call.
        l->SetSectionView(view);
        l->RemovePosition(c.index);
        std::vector<double> ys;
        for (const ZVCoord& p : l->GetCoords()) ys.push_back(p.y());
        EXPECT_EQ(ys, c.remainingY);
        EXPECT_EQ(view->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }

    ZVCuttingPlaneLine* l = Line(Use::Horizontal, kSimple);
    auto* view = store().create<RecordingSectionView>(nullptr);
    l->SetSectionView(view);
    l->SetLabel("B");
    ASSERT_TRUE(l->InsertStep(2));
    // The label reaches the view doubled, as the B-B of a section title, and the new step is
    // announced as plane 1, after the existing plane 0.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"text2 B-B", "insert 1"}));
    ASSERT_EQ(l->GetNumPositions(), 5u);
    // The two new positions lie between (0, -1) and (1, -2), the further one first, at 0.666 and
    // 0.333 of the way. These are the exact factors: 2 / 3 would miss by more than the 1e-9
    // allowed. The old last arrow moves to index 4.
    ExpectNear(l->GetCoord(2), ZVCoord(0.666, -1.666, 0));
    ExpectNear(l->GetCoord(3), ZVCoord(0.333, -1.333, 0));
    EXPECT_EQ(l->GetUse(2), Use::CuttingLine);
    EXPECT_EQ(l->GetUse(3), Use::Offset);
    EXPECT_EQ(l->GetNumPlanes(), 2);

    // Without a section view there is nobody to tell; without a registered drag nothing moves.
    ZVCuttingPlaneLine* plain = Line(Use::Horizontal, kSimple);
    plain->SetLabel("C");
    // Code 13 is the answer of both drags when none is registered, and the position count must
    // stay at three.
    EXPECT_EQ(plain->Move(ZVCoord(1, 0, 0)), 13);
    EXPECT_EQ(plain->Insert(1), 13);
    EXPECT_EQ(plain->GetNumPositions(), 3u);
    // The last arrow at (1, -2) is about 0.22 away from the point, the cutting position at (0, -1)
    // about 1.2.
    EXPECT_EQ(plain->NearestPosition(ZVCoord(0.9, -1.8, 0)), 2u);
}

// Sub-attribute 0 is the line's own, 1 to 3 the elbows, the arrows and the labels; any other index reads
// nothing and changes nothing.
TEST_F(ZVCuttingPlaneLineTest, ASubAttributeIndexOutsideZeroToThreeIsIgnored) {
    ZVCuttingPlaneLine* l = Line(Use::Horizontal, kSimple);
    ZVAttrib red;
    red.SetColor(12);
    // Takes a copy of sub-attributes 1 to 3, so that a write through a wrong index shows up
    // whichever of them it lands on.
    const auto all = [&] {
        std::vector<ZVAttrib> subs(3);
        for (int i = 1; i <= 3; ++i) l->GetSubAttrib(i, subs[static_cast<std::size_t>(i - 1)]);
        return subs;
    };
    const std::vector<ZVAttrib> before = all();
    for (int index : {-1, 4, 255}) {
        SCOPED_TRACE(index);
        l->SetSubAttrib(index, red);
        EXPECT_EQ(all(), before);
        // The output starts as red, so that a read which resets or fills it is noticed.
        ZVAttrib out = red;
        l->GetSubAttrib(index, out);
        EXPECT_EQ(out, red) << "nothing read";
    }
    // A valid index does write, which shows that the loop above did not pass merely because
    // SetSubAttrib does nothing.
    l->SetSubAttrib(2, red);
    ZVAttrib arrows;
    l->GetSubAttrib(2, arrows);
    EXPECT_EQ(arrows, red);
}

TEST_F(ZVCuttingPlaneLineTest, StreamsAndReadsVersionOneLengthsByStandard) {
    ZVCuttingPlaneLine* l = Line(Use::Horizontal, kSimple, 3, "Z");
    ZVAttrib elbow;
    elbow.SetColor(12);
    l->SetSubAttrib(1, elbow);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    l->stream(out);
    {
        // The reading streams work on the writer's buffer, so the writer has to outlive them and
        // must not be written to meanwhile.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.buffer().data());
        ZVCuttingPlaneLine back;
        g_stream in(g_stream::file, g_encoding::binary, &store(), bytes, out.buffer().size());
        back.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
        EXPECT_EQ(back.GetCoords(), l->GetCoords());
        EXPECT_EQ(back.GetLabel(), "Z");
        EXPECT_EQ(back.GetStandard(), 3);
        ZVAttrib got;
        back.GetSubAttrib(1, got);
        EXPECT_EQ(got, elbow);
        // Cut one byte short and cut in half: the reader has to report failure both near the end
        // and in the middle of the data.
        for (std::size_t cut : {out.buffer().size() - 1, out.buffer().size() / 2}) {
            ZVCuttingPlaneLine shortened;
            g_stream part(g_stream::file, g_encoding::binary, &store(), bytes, cut);
            shortened.stream(part);
            EXPECT_FALSE(part.ok());
        }
    }

    // Version 1, built by hand: the text part, the arrays, then seven colour and pen bytes.
    for (const auto& [standard, head, leader, usesShort] :
         {std::tuple{3, 7.5, 17.5, false}, {0, 0.3, 0.2, false}, {0, 0.3, 0.2, true}}) {
        SCOPED_TRACE(standard);
        g_stream v1(g_stream::file, g_encoding::binary, &store());
        // The qualified call writes the base part alone; an ordinary call would write the whole
        // line in its present layout. What follows has to keep the order in which version 1 is
        // read.
        l->ZVText::stream(v1);
        g_array<ZVCoord> positions{{1, 0, 0}, {0, -1, 0}, {1, -2, 0}};
        positions.stream(v1);
        std::uint32_t three = 3;
        g_ptr<ZVLocation> none;
        // A count of three and then one null location for each position.
        v1 << three << none << none << none;
        g_array<unsigned char> uses{0, 1, 0};
        if (usesShort) uses.pop_back();
        uses.stream(v1);
        std::string label = "Q";
        // The values are picked to reach both outcomes: elbow colour 9 and elbow pen 4 are taken
        // over, while text colour 70, arrow pen 9 and elbow width 4 are not usable values and
        // leave their fields inherited.
        unsigned char type = 0, placement = 0, textColour = 70, elbowColour = 9, arrowColour = 5, textPen = 0,
                      elbowPen = 4, arrowPen = 9, elbowWidth = 4;
        v1 << label << type << placement << textColour << elbowColour << arrowColour << textPen << elbowPen
           << arrowPen << elbowWidth;
        bool filled = true;
        g_ptr<ZVEntity> noView;
        unsigned char s = static_cast<unsigned char>(standard);
        v1 << filled << noView << s;
        const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVCuttingPlaneLine::Type, 1}};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(v1.buffer().data());
        g_stream in(g_stream::file, g_encoding::binary, &store(), bytes, v1.buffer().size());
        // The version has to be set before reading starts, since it decides which layout the
        // reader follows. The map is handed over by address and stays alive until the read is
        // done.
        in.set_stored_versions(&versions);
        ZVCuttingPlaneLine back;
        back.stream(in);
        if (usesShort) {
            EXPECT_FALSE(in.ok()) << "fewer uses than positions";
            // After a failed read there are no values worth checking.
            continue;
        }
        ASSERT_TRUE(in.ok()) << in.error();
        EXPECT_EQ(back.GetArrowHeadLength(), head);
        EXPECT_EQ(back.GetArrowLeaderLength(), leader);
        ZVAttrib e, a, t;
        back.GetSubAttrib(1, e);
        back.GetSubAttrib(2, a);
        back.GetSubAttrib(3, t);
        EXPECT_EQ(e.GetColor(), 9);
        // A value taken from the stream must also lose its inherit flag, or the line's own colour
        // would still be used instead of the 9 read.
        EXPECT_EQ(e.GetColorFlags() & ZVAttrib::kInherit, 0);
        EXPECT_EQ(e.GetPen(), 4);
        EXPECT_NE(e.GetWidthFlags() & ZVAttrib::kInherit, 0) << "an even width stays inherited";
        EXPECT_NE(t.GetColorFlags() & ZVAttrib::kInherit, 0) << "colour 70 stays inherited";
        EXPECT_NE(a.GetPenFlags() & ZVAttrib::kInherit, 0) << "pen 9 stays inherited";
    }
}

}  // namespace

// The sub-attribute pages reach the elbows, arrows and labels only through the entity's own
// interface; 255 in a field leaves that value as it was.
TEST_F(ZVCuttingPlaneLineTest, SubAttributesThroughTheEntityInterface) {
    // Reads the elbows and labels before any change, to compare at the end when only the arrows
    // and the line itself should have been written.
    ZVCuttingPlaneLine* l = Line(Use::Horizontal, kSimple, 3, "Z");
    ZVAttrib elbowBefore, labelBefore;
    l->GetSubAttrib(1, elbowBefore);
    l->GetSubAttrib(3, labelBefore);
    ZVAttrib arrow;
    (void)arrow.SetStyle(3);
    (void)arrow.SetPen(4);
    l->SetSubAttrib(2, arrow);
    // The calls below go through the base class, with entity attributes in place of the ZVAttrib
    // used on the line directly.
    ZVEntity& e = *l;

    ZVEntityAttrib colourOnly;
    colourOnly.basic.colour = 20;
    // Only the colour is set in the argument, so the style 3 and pen 4 given to the arrows before
    // must survive beside the new colour 20.
    e.SetSubAttrib(2, colourOnly);
    ZVEntityAttrib got;
    e.GetSubAttrib(2, got);
    EXPECT_EQ(std::make_tuple(got.basic.colour, got.basic.style, got.basic.pen), std::make_tuple(20, 3, 4));

    ZVEntityAttrib own;
    own.basic.colour = 9;
    // Index 0 is the line itself, so the change must show both in GetColor and in reading index 0
    // back.
    e.SetSubAttrib(0, own);
    EXPECT_EQ(l->GetColor(), 9);
    ZVEntityAttrib line;
    e.GetSubAttrib(0, line);
    EXPECT_EQ(line.basic.colour, 9);

    ZVEntityAttrib bad;
    bad.basic.colour = 30;
    e.SetSubAttrib(4, bad);
    e.SetSubAttrib(-1, bad);
    ZVEntityAttrib untouched;
    e.GetSubAttrib(4, untouched);
    // A read at a bad index leaves the output as constructed, with its colour still unset.
    EXPECT_EQ(untouched.basic.colour, ZVBasicAttrib::kUnset);
    ZVAttrib elbow, label;
    l->GetSubAttrib(1, elbow);
    l->GetSubAttrib(3, label);
    // Neither the changes to the arrows and the line nor the writes at 4 and -1 may have reached
    // the elbows or the labels.
    EXPECT_EQ(elbow, elbowBefore);
    EXPECT_EQ(label, labelBefore);
}
