/*
 * Checks the callbacks that decide, while a segment tree is walked or picked, what is drawn, how
 * and at which depth. One group of tests calls the decision functions directly with tables of
 * inputs; the other puts a callback name and user indices on a segment, walks it with a recording
 * sink and looks at what arrives. Decisions about solids and threads go into the static s_solid
 * and s_thread, which the callbacks of child segments read afterwards, so the decision for the
 * parent has to come first.
 */
#include "display/ZVDrawCallbacks.h"

#include "ZVDisplayFixture.h"
#include "display/ZVDisplayAttributes.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGProjection.h"
#include "services/ZVSolidsSettings.h"

#include <cmath>

using CB = ZVDrawCallbacks;
using Pixels5 = std::array<std::array<double, 2>, 5>;
using Pixels4 = std::array<std::array<double, 2>, 4>;

namespace {

// The grid's five points on screen for cell vectors a = (sx, 0) and b = (0, sy) seen as pixels.
Pixels5 Grid(double ax, double ay, double bx, double by)
{
    const double o = 100.0;
    // The order is the origin, the ends of a and b, then the two diagonal corners a + b and b - a.
    // Grid(20, 0, -30, 1) gives (100, 100), (120, 100), (70, 101), (90, 101) and (50, 101).
    return {{{o, o}, {o + ax, o + ay}, {o + bx, o + by}, {o + ax + bx, o + ay + by}, {o - ax + bx, o - ay + by}}};
}

// What a walk drew: one entry per item.
struct Recorder : ZVGDrawSink {
    struct Item {
        zvg::GeomKind kind;
        float depthHigh;
        size_t points;
        uint32_t visibility;
        bool clipped;
        ZVGDrawPart part;
        ZVGMatrix modelling;
        ZVGRgb lineColour;
        std::vector<ZVGPoint> drawn;  // the points drawn
    };
    std::vector<Item> items;
    // A callback may replace the points of a geometry; pts is then set and holds what is really
    // drawn, otherwise the geometry's own points count. Everything is copied into the item, so the
    // tests can read it after the walk.
    void Draw(const ZVGGeometry& g, const ZVGRendition& r, const std::vector<ZVGPoint>* pts, ZVGDrawPart part) override
    {
        items.push_back({g.kind, r.depthHigh, pts ? pts->size() : g.points.size(), r.visibility, r.clip != nullptr, part,
                         r.modelling, r.Rgb(zvg::kLines), pts ? *pts : g.points});
    }
};

// An orthographic camera looking down z at a field of 100 x 100 units in a 100 x 100 pixel
// window: one unit is one pixel.
ZVGProjection PixelCamera()
{
    // The size of one unit per pixel is what lets the walks below give pixel thresholds directly
    // as model lengths.
    ZVGCamera cam;
    cam.position = {0, 0, 100};
    cam.fieldWidth = cam.fieldHeight = 100;
    return *ZVGProjection::Make(cam, 100, 100);
}

}  // namespace

class ZVDrawCallbacksTest : public ZVDisplayFixture {
protected:
    void SetUp() override
    {
        ZVDisplayFixture::SetUp();
        // Comes after the base SetUp, which resets the database: names registered before that
        // would be lost.
        CB::Register(db());
    }
    Recorder Walk(long key)
    {
        Recorder r;
        const ZVGProjection p = PixelCamera();
        db().Walk(key, &p, r);
        return r;
    }
};

TEST(ZVDrawCallbacks, GridIsDrawnOnlyWhenItsCellsAreLargeAndNotEdgeOn)
{
    struct Case {
        const char* what;
        Pixels5 pixels;
        bool want;
    };
    const double nan = std::nan("");
    // Both cell sides have to be long enough, and 5 pixels are refused where 6 pass. Length alone
    // does not suffice: in the nearly edge-on case the sides are 20 and about 30 pixels long, but
    // they run almost along one line. A point that cannot be projected, given as NaN, hides the
    // grid rather than slipping through a comparison.
    const Case cases[] = {
        {"cells of 5 pixels", Grid(5, 0, 0, -5), false},
        {"cells of 6 pixels", Grid(6, 0, 0, -6), true},
        {"one direction short", Grid(40, 0, 0, -3), false},
        {"sheared but open", Grid(20, 0, 10, -20), true},
        {"nearly edge on", Grid(20, 0, -30, 1), false},
        {"exactly edge on", Grid(20, 0, 0, 0), false},
        {"not projectable", {{{nan, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CB::GridCellsVisible(c.pixels), c.want);
    }
}

TEST_F(ZVDrawCallbacksTest, GridTestDecidesInAWalk)
{
    struct Case {
        float spacing;
        int outputKind;
        size_t drawn;
    };
    // The same limit as in the direct test, now fed from user indices: 5 units are 5 pixels and
    // too small, 6 are enough. Output kind 1 hides a grid that would show on screen, and a spacing
    // of zero draws nothing.
    const Case cases[] = {{5, 0, 0}, {6, 0, 1}, {6, 1, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spacing);
        ZVOpenSegment grid("");
        // Leaves markers as the one visible kind, so the item count answers whether the callback
        // let the segment through.
        db().SetVisibility("everything = off, markers = on");
        db().SetUserIndex(ZVUserIndex::kGridSpacingX, ZVGUserValue::Float(c.spacing));
        db().SetUserIndex(ZVUserIndex::kGridSpacingY, ZVGUserValue::Float(c.spacing));
        db().SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(c.outputKind));
        db().SetCallback("draw segment tree=GridTest");
        db().InsertMarker({0, 0, 0});
        EXPECT_EQ(Walk(grid.Key()).items.size(), c.drawn);
    }
}

TEST(ZVDrawCallbacks, ViewDependentEntitiesShowInTheirOwnViewOnly)
{
    struct Case {
        const char* what;
        bool restrictSetting;
        long long entity, view;
        bool want;
    };
    // Restriction has to be switched on, the entity has to carry a view, and a view has to be
    // given; when one of these is missing, the entity shows. After that the two views must match.
    const Case cases[] = {
        {"restriction off", false, 2, 3, true},
        {"not view dependent", true, 0, 3, true},
        {"no view", true, 2, -1, true},
        {"standard view 2 in view 2", true, 2, 2, true},
        {"standard view 2 in view 3", true, 2, 3, false},
        {"saved view by identity", true, 12, 12, true},
        {"saved view elsewhere", true, 12, 2, false},
    };
    ZVTestHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVWinApp::s_bRestrictDetailEntities = c.restrictSetting;
        EXPECT_EQ(CB::ViewDependentVisible(true, c.entity, c.view), c.want);
    }
    // Standard views compare through their identities.
    host.drawSettings.standardViews[2] = 102;
    EXPECT_TRUE(CB::ViewDependentVisible(true, 2, 102));
    EXPECT_FALSE(CB::ViewDependentVisible(true, 2, 2));
    // There is no fixture here to put the static flag back, so the test does it before it ends.
    ZVWinApp::s_bRestrictDetailEntities = false;
}

TEST(ZVDrawCallbacks, TextIsPickedInsideItsGrownBox)
{
    // The box runs from 10 to 50 in x, and the last argument grows it on each side. A pick at x =
    // 53 misses with 2 pixels, which reach to 52, and hits with 4, which reach to 54.
    const Pixels4 box = {{{10, 10}, {50, 10}, {50, 30}, {10, 30}}};
    EXPECT_TRUE(CB::TextPickInside(box, 30, 20, 0));
    EXPECT_FALSE(CB::TextPickInside(box, 10, 20, 0));  // on the edge is not inside
    EXPECT_FALSE(CB::TextPickInside(box, 53, 20, 2));
    EXPECT_TRUE(CB::TextPickInside(box, 53, 20, 4));
}

TEST(ZVDrawCallbacks, DrawingInstancesClipByRectangleUnlessTurnedOrPrinted)
{
    const Pixels4 straight = {{{10, 10}, {50, 10}, {50, 30}, {10, 30}}};
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    // The same 40 by 20 rectangle turned about its first corner, so the angle is the one property
    // that can change the answer.
    const Pixels4 turned = {{{0, 0}, {40 * c, 40 * s}, {40 * c - 20 * s, 40 * s + 20 * c}, {-20 * s, 20 * c}}};
    struct Case {
        const char* what;
        long long kind;
        const Pixels4& corners;
        CB::Clip want;
    };
    // A rectangle clip needs sides parallel to the screen and kind 0. Kinds 1 and 3 get the
    // polygon even for the straight corners.
    const Case cases[] = {
        {"straight on screen", 0, straight, CB::Clip::Rectangle},
        {"turned by 30 degrees", 0, turned, CB::Clip::Polygon},
        {"printing", 1, straight, CB::Clip::Polygon},
        {"selection", 3, straight, CB::Clip::Polygon},
        {"no instance content", 6, straight, CB::Clip::Nothing},
    };
    ZVTestHost host;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(CB::InstanceClip(k.kind, k.corners), k.want);
    }
    // With clipping suppressed the kind is no longer asked: kind 6, answered with Nothing above,
    // now gives None.
    host.drawSettings.suppressClipping = true;
    EXPECT_EQ(CB::InstanceClip(6, straight), CB::Clip::None);
}

TEST_F(ZVDrawCallbacksTest, InstanceContentCarriesItsClip)
{
    ZVOpenSegment inst("");
    // Half sizes of 10 and 5 about the origin: the line from -30 to 30 runs past the clip on both
    // sides.
    db().SetUserIndex(ZVUserIndex::kClipHalfWidth, ZVGUserValue::Float(10));
    db().SetUserIndex(ZVUserIndex::kClipHalfHeight, ZVGUserValue::Float(5));
    db().SetCallback("draw segment tree=DrawInstClip");
    {
        // The line sits one level below the callback, so the clip has to be passed down the tree
        // to reach it.
        ZVOpenSegment content("content");
        db().InsertLine({-30, 0, 0}, {30, 0, 0});
    }
    const Recorder r = Walk(inst.Key());
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_TRUE(r.items[0].clipped);
}

TEST(ZVDrawCallbacks, SolidPartsFollowTheRenderMode)
{
    const uint32_t edgesOn = CB::VisibilityBit(1);
    struct Case {
        int mode;
        long long tangent, instance;
        double displacement;
        bool draw, faces, edges, flow, smooth, hl1, hl2;
    };
    // Modes 0 and 1 show no faces, while 2, 3 and 8 show faces and edges together. In mode 7 the
    // displacement turns the answer: at 0 the edges are off, at 4 edges, flow and smooth edges
    // come on. Mode 9 is not drawn at all, though the state is still filled in, so a caller has to
    // look at draw first.
    const Case cases[] = {
        {0, 0, 0, 0, true, false, true, true, true, true, false},
        {1, 0, 0, 0, true, false, true, true, true, true, false},
        {2, 0, 0, 0, true, true, true, false, false, false, true},
        {3, 1, 0, 0, true, true, true, false, true, false, true},
        {8, 0, 77, 0, true, true, true, false, false, false, false},
        {5, 0, 0, 0, true, true, false, true, true, false, false},
        {7, 0, 0, 0, true, true, false, false, false, false, false},
        {7, 0, 0, 4, true, true, true, true, true, false, false},
        {9, 0, 0, 0, false, true, true, true, true, false, false},
    };
    ZVTestHost host;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " displacement " << c.displacement);
        // The answer holds just draw and blackEdges; the rest is written to s_solid. The next call
        // overwrites it, so it is checked before the loop goes on.
        const CB::SolidAnswer a = CB::DecideSolid(c.mode, 0, -1, c.tangent, c.instance, edgesOn, c.displacement);
        EXPECT_EQ(a.draw, c.draw);
        EXPECT_FALSE(a.blackEdges);
        const CB::SolidState& s = CB::s_solid;
        EXPECT_EQ(s.faces, c.faces);
        EXPECT_EQ(s.edges, c.edges);
        EXPECT_EQ(s.flow, c.flow);
        EXPECT_EQ(s.smooth, c.smooth);
        EXPECT_EQ(s.hiddenLine1, c.hl1);
        EXPECT_EQ(s.hiddenLine2, c.hl2);
    }
    // Prompting to select a solid for rendering: only the chosen one shows faces.
    {
        // The block ends the life of this override, so the black edge checks below do not run with
        // prompting still on.
        const ZVSolidsSettingsOverride prompt(&ZVSolidsCfgVars::RenderPromptToSelect, 1);
        // The second argument is the one that differs between the two calls: at 0 the solid is
        // still drawn but without faces, at 1 it has them.
        EXPECT_TRUE(CB::DecideSolid(5, 0, 4, 0, 0, 0, 0).draw);
        EXPECT_FALSE(CB::s_solid.faces);
        CB::DecideSolid(5, 1, 4, 0, 0, 0, 0);
        EXPECT_TRUE(CB::s_solid.faces);
    }
    const ZVSolidsSettingsOverride black(&ZVSolidsCfgVars::DrawEdgeBlack, 1);
    // Black edges need the setting and no displacement: the same mode 4 with a displacement of 2
    // answers false.
    EXPECT_TRUE(CB::DecideSolid(4, 0, -1, 0, 0, 0, 0.0).blackEdges);
    EXPECT_FALSE(CB::DecideSolid(4, 0, -1, 0, 0, 0, 2.0).blackEdges);
}

TEST(ZVDrawCallbacks, SolidChildrenFollowTheSolidsDecision)
{
    struct Case {
        int mode;
        long long instance;
        bool faces;
        uint32_t cleared;
        bool edges, flow;
    };
    const uint32_t shadedClear = CB::VisibilityBit(1) | CB::VisibilityBit(2) | CB::VisibilityBit(3) |
                                 CB::VisibilityBit(4) | CB::VisibilityBit(15);
    // The visibility bits to clear matter just where faces are drawn. Mode 2 shows how the
    // surroundings count: with instance 5 one bit is cleared and the edge children appear, without
    // an instance neither happens.
    const Case cases[] = {
        {0, 0, false, 0, true, true},                   // wireframe, edges not shown: no faces
        {2, 0, true, 0, false, false},                  // hidden line: faces as usual, no edge children
        {2, 5, true, CB::VisibilityBit(2), true, false},  // inside a drawing instance
        {6, 0, true, 0, false, true},
        {7, 0, true, shadedClear, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Sets up s_solid, from which the calls below take the mode and the instance; called
        // without it they would answer for the solid decided last.
        CB::DecideSolid(c.mode, 0, -1, 0, c.instance, 0, 0);
        uint32_t cleared = 0;
        EXPECT_EQ(CB::DecideSolidFaces(cleared), c.faces);
        // When the faces are not drawn, the bits to clear have no use and are left unchecked.
        if (c.faces) {
            EXPECT_EQ(cleared, c.cleared);
        }
        EXPECT_EQ(CB::DecideSolidChild(CB::SolidChild::Edges), c.edges);
        EXPECT_EQ(CB::DecideSolidChild(CB::SolidChild::Flow), c.flow);
    }
}

TEST(ZVDrawCallbacks, FaceEdgesDrawInFrontOrByTheirCounts)
{
    // Reused for the calls below. Mode 4 sets it to true, which makes the later check for false
    // meaningful: a call that draws without coming in front has to reset it.
    bool front = false;
    CB::DecideSolid(1, 0, -1, 0, 0, 0, 0);
    EXPECT_FALSE(CB::DecideFaceEdge(1, 0, 0, front));
    CB::DecideSolid(4, 0, -1, 0, 0, 0, 0);
    EXPECT_TRUE(CB::DecideFaceEdge(1, 0, 0, front));
    EXPECT_TRUE(front);
    CB::DecideSolid(2, 0, -1, 0, 0, 0, 0);  // hidden line, smooth edges not wanted
    // In hidden line a count of -1 in either place refuses the edge, and 0 in both lets it
    // through.
    EXPECT_FALSE(CB::DecideFaceEdge(0, -1, 0, front));
    EXPECT_FALSE(CB::DecideFaceEdge(0, 0, -1, front));
    EXPECT_TRUE(CB::DecideFaceEdge(0, 0, 0, front));
    EXPECT_FALSE(front);
    CB::DecideSolid(2, 0, -1, 1, 0, 0, 0);  // smooth edges wanted: the second count is not asked
    EXPECT_TRUE(CB::DecideFaceEdge(0, 0, -1, front));
}

// A square face of two triangles (0 1 2 and 0 2 3); node 4 is node 2 again, 1e-9 apart, as a
// second facet node on the same point.
const std::vector<ZVGPoint> kSquare = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 2.000000001f, 0}};
// Each face is a count followed by that many indices into the points, here 3 twice.
const std::vector<int> kSquareFaces = {3, 0, 1, 2, 3, 0, 4, 3};

TEST(ZVDrawCallbacks, FaceEdgesSplitAtTheListedEdges)
{
    using Edge = std::array<long long, 3>;
    using Pieces = std::vector<std::vector<ZVGPoint>>;
    const ZVGPoint p0 = kSquare[0], p1 = kSquare[1], p2 = kSquare[2], p3 = kSquare[3], p4 = kSquare[4];
    struct Case {
        const char* what;
        std::vector<Edge> listed;
        Pieces want;
    };
    // A listed edge is two end nodes and a middle node, -1 for a straight one; it is taken out of
    // the loops and what remains is returned in pieces. Taking 1 to 2 out of the loop 0 1 2 0
    // leaves 0 1 and 2 0, while the second loop stays whole. The curved edge 0 to 2 through 1
    // removes two sides and leaves 2 0. A node alone with two -1 stands for a closed edge and
    // removes the whole boundary, so just the shared diagonal is left in both loops.
    const Case cases[] = {
        {"nothing listed: both loops whole", {}, {{p0, p1, p2, p0}, {p0, p4, p3, p0}}},
        {"a straight edge by its ends", {{1, 2, -1}}, {{p0, p1}, {p2, p0}, {p0, p4, p3, p0}}},
        {"a straight edge given by the other node of its end", {{4, 3, -1}}, {{p0, p1, p2, p0}, {p0, p4}, {p3, p0}}},
        {"a curved edge from 0 to 2 through 1", {{0, 2, 1}}, {{p2, p0}, {p0, p4, p3, p0}}},
        {"a curved edge from 0 to 2 through 3", {{0, 2, 3}}, {{p0, p1, p2, p0}, {p0, p4}}},
        {"a closed edge: the whole boundary", {{1, -1, -1}}, {{p2, p0}, {p0, p4}}},
        {"two edges", {{0, 1, -1}, {3, 0, -1}}, {{p1, p2, p0}, {p0, p4, p3}}},
        {"nodes that name no point", {{-1, 2, -1}, {9, 2, -1}, {1, 9, -1}, {1, 3, 7}}, {{p0, p1, p2, p0}, {p0, p4, p3, p0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CB::SplitFaceEdges(kSquare, kSquareFaces, c.listed), c.want);
    }
    // A polygon is one loop through its points.
    EXPECT_EQ(CB::SplitFaceEdges({p0, p1, p2}, {}, {{2, 0, -1}}), (Pieces{{p0, p1, p2}}));
    // Without interior edges the diagonal the two triangles share is not drawn either.
    EXPECT_EQ(CB::SplitFaceEdges(kSquare, kSquareFaces, {}, false), (Pieces{{p0, p1, p2}, {p4, p3, p0}}));
    // The listed edge 1 to 2 and the diagonal both go: the first loop keeps 0 1, the second keeps
    // 4 3 0.
    EXPECT_EQ(CB::SplitFaceEdges(kSquare, kSquareFaces, {{1, 2, -1}}, false), (Pieces{{p0, p1}, {p4, p3, p0}}));
}

TEST_F(ZVDrawCallbacksTest, SolidFaceEdgesInHiddenLineDrawOnlyTheirOwnEdges)
{
    ZVOpenSegment face("");
    // Two different colours, so that a blue line proves the pieces take the edges' colour although
    // they are drawn as polylines.
    db().SetColor("edges = blue, lines = red");
    db().SetCallback("draw 3d polyedge = SolFaEdge");
    db().InsertShell(kSquare, kSquareFaces);
    // One edge drawn by another face (1 to 2), one smooth edge (2 to 3).
    db().SetUserIndex(ZVUserIndex::kFaceEdgeCountA, ZVGUserValue::Int(1));
    // The two counts divide one list: the first A entries are edges drawn by another face, the B
    // entries after them are smooth edges. With 1 and 1, the triple 1 2 -1 belongs to A and 2 3 -1
    // to B.
    db().SetUserIndex(ZVUserIndex::kFaceEdgeCountB, ZVGUserValue::Int(1));
    const long long listed[] = {1, 2, -1, 2, 3, -1};
    // The list takes consecutive user indices, three for each edge, so two edges fill six.
    for (int i = 0; i < 6; ++i) db().SetUserIndex(ZVUserIndex::kFaceEdgeList + i, ZVGUserValue::Int(listed[i]));
    // Walks afresh on each call, so it reflects the s_solid in force at that moment. No solid
    // callback sits on this segment, which is why DecideSolid is called by hand before each walk.
    auto edges = [&] {
        std::vector<std::vector<ZVGPoint>> out;
        for (const auto& item : Walk(face.Key()).items)
            if (item.part == ZVGDrawPart::Edges) {
                EXPECT_EQ(item.kind, zvg::GeomKind::Polyline);
                EXPECT_EQ(item.lineColour, (ZVGRgb{0, 0, 1}));  // the edges' colour
                out.push_back(item.drawn);
            }
        return out;
    };
    using Pieces = std::vector<std::vector<ZVGPoint>>;
    const ZVGPoint p0 = kSquare[0], p1 = kSquare[1], p2 = kSquare[2], p3 = kSquare[3], p4 = kSquare[4];
    CB::DecideSolid(2, 0, -1, 0, 0, 0, 0);  // hidden lines, smooth edges not wanted
    // Both listed edges are gone. The diagonal 2 0 and 0 4 stays, as it is not listed.
    EXPECT_EQ(edges(), (Pieces{{p0, p1}, {p2, p0}, {p0, p4}, {p3, p0}}));
    CB::DecideSolid(2, 0, -1, 1, 0, 0, 0);  // smooth edges wanted: only the foreign edge goes
    EXPECT_EQ(edges(), (Pieces{{p0, p1}, {p2, p0}, {p0, p4, p3, p0}}));
    CB::DecideSolid(4, 0, -1, 0, 0, 0, 0);  // not hidden lines: the shell's edges as usual
    const Recorder whole = Walk(face.Key());
    // One item for the faces and one for the edges. The second is still a shell, so the edges were
    // not split into polylines.
    ASSERT_EQ(whole.items.size(), 2u);
    EXPECT_EQ(whole.items[1].kind, zvg::GeomKind::Shell);
}

TEST_F(ZVDrawCallbacksTest, TextIsPickedAnywhereInsideItsBoxAndNowhereElse)
{
    ZVOpenSegment text("");
    db().SetTextFont("size = 1 oru");
    db().SetCallback("select 3d text = SelectText");
    // The letters' own box is 0.6 x 1 from the anchor; the text's box is 3 x 2.
    db().SetUserIndex(ZVUserIndex::kTextWidth, ZVGUserValue::Float(3));
    db().SetUserIndex(ZVUserIndex::kTextHeight, ZVGUserValue::Float(2));
    const ZVGKey key = db().InsertText({0, 0, 0}, "A");
    auto pick = [&](double x, double y) {
        ZVGPickQuery q;
        q.camera.position = {0, 0, 100};
        q.camera.fieldWidth = q.camera.fieldHeight = 100;
        q.width = q.height = 100;
        // The region is measured from the window's centre, with 1 at its border. The field is 100
        // wide, so 50 units make 1 and x = 2.5 becomes 0.05.
        q.region = {{x / 50, y / 50}};
        q.proximity = 0.001;
        std::vector<ZVGKey> keys;
        for (const ZVGPickHit& h : db().Pick(text.Key(), q)) keys.push_back(h.geometry);
        return keys;
    };
    EXPECT_EQ(pick(0.3, 0.5), std::vector<ZVGKey>{key});  // on the letter
    EXPECT_EQ(pick(2.5, 1.5), std::vector<ZVGKey>{key});  // off the letter, inside the box
    EXPECT_TRUE(pick(3.5, 1.5).empty());                   // beside the box
    EXPECT_TRUE(pick(2.5, 2.5).empty());                   // above it
    // A window pick is no point pick: the letters decide as usual.
    ZVGPickQuery window;
    window.camera.position = {0, 0, 100};
    window.camera.fieldWidth = window.camera.fieldHeight = 100;
    window.kind = ZVGPickQuery::Kind::Window;
    // The window covers 2.2 to 2.8 by 1.2 to 1.8, inside the text's 3 by 2 box but clear of the
    // letter. A hit would mean that the box test was applied to it.
    window.region = {{2.2 / 50, 1.2 / 50}, {2.8 / 50, 1.8 / 50}};
    EXPECT_TRUE(db().Pick(text.Key(), window).empty());
}

TEST(ZVDrawCallbacks, ThreadRepresentationFollowsModeAndViewDirection)
{
    struct Case {
        const char* what;
        int mode;
        long long threadMode;
        double t;
        bool tap;
        bool entity, simple, schematic, detail, tapNL, simple3D, detail3D, top;
    };
    // t is 0 when looking across the thread and 1 or -1 when looking along it; 0.00005 still
    // counts as across. Across, in hidden line, thread mode 1 gives simple, 2 schematic and 4 the
    // tap detail, which depends on the tap flag. At 0.5 the 3D detail takes over. The shaded mode
    // 5 ignores the schematic form and answers with simple3D for thread mode 2. Thread mode 0
    // falls back to the plain entity.
    const Case cases[] = {
        {"mode 0", 0, 3, 0.5, false, true, false, false, false, false, false, false, false},
        {"wireframe", 1, 0, 0.5, false, true, false, false, false, false, true, false, false},
        {"wireframe along the axis", 1, 0, 1.0, false, true, false, false, false, false, true, false, true},
        {"shaded simple", 5, 2, 0.0, false, true, false, false, false, false, true, false, false},
        {"shaded detail", 5, 3, 0.0, false, false, false, false, false, false, false, true, false},
        {"hidden line across, simple", 2, 1, 0.0, false, false, true, false, false, false, false, false, false},
        {"hidden line across, schematic", 3, 2, 0.00005, false, false, false, true, false, false, false, false, false},
        {"hidden line across, tap", 2, 4, 0.0, true, false, false, false, false, true, false, false, false},
        {"hidden line across, tap off", 2, 4, 0.0, false, false, false, false, true, false, false, false, false},
        {"hidden line along", 2, 3, -1.0, false, true, false, false, false, false, false, false, true},
        {"hidden line oblique", 2, 3, 0.5, false, false, false, false, false, false, false, true, false},
        {"mode 8 oblique", 8, 3, 0.5, false, true, false, false, false, false, false, false, false},
        {"hidden line, thread mode 0", 2, 0, 0.0, false, true, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers through the static s_thread. The table runs the cases one after another without
        // a reset, so a field left over from the case before would show up as a mismatch.
        CB::DecideThread(c.mode, c.threadMode, c.t, c.tap);
        const CB::ThreadState& s = CB::s_thread;
        EXPECT_EQ(s.asEntity, c.entity);
        EXPECT_EQ(s.simple, c.simple);
        EXPECT_EQ(s.schematic, c.schematic);
        EXPECT_EQ(s.detail, c.detail);
        EXPECT_EQ(s.tapDetailNL, c.tapNL);
        EXPECT_EQ(s.simple3D, c.simple3D);
        EXPECT_EQ(s.detail3D, c.detail3D);
        EXPECT_EQ(s.top, c.top);
    }
}

TEST(ZVDrawCallbacks, LongPolylinesAreThinnedOnScreen)
{
    auto line = [](size_t n, double step) {
        std::vector<ZVGPoint> pts;
        for (size_t i = 0; i < n; ++i) pts.push_back(ZVGPoint::FromDoubles(i * step, 0, 0));
        return pts;
    };
    // Dense points within five pixels of each other: the ends and the quarter points.
    const std::vector<ZVGPoint> dense = line(5000, 4.0 / 5000);
    const std::vector<ZVGPoint> thin = CB::ThinPolyline(dense, 1.0);
    // The whole line is shorter than 4 pixels, so no point is far enough from the first to be kept
    // for its distance. Quarters of 5000 points are 1250 apart.
    EXPECT_EQ(thin, (std::vector<ZVGPoint>{dense[0], dense[1250], dense[2500], dense[3750], dense[4999]}));
    // Points one pixel apart: every sixth is more than five pixels from the last one kept.
    const std::vector<ZVGPoint> spaced = line(20, 1.0);
    // Point 5 is exactly 5 pixels away, which is not more than 5, so point 6 is the first one
    // kept. The last point stays although it is just one pixel from point 18, since the line must
    // reach its end.
    EXPECT_EQ(CB::ThinPolyline(spaced, 1.0),
              (std::vector<ZVGPoint>{spaced[0], spaced[6], spaced[12], spaced[18], spaced[19]}));
    // A long jump keeps the point before it too.
    std::vector<ZVGPoint> jump = line(12, 0.1);
    for (size_t i = 6; i < jump.size(); ++i) jump[i].x += 50;
    const std::vector<ZVGPoint> kept = CB::ThinPolyline(jump, 1.0);
    EXPECT_EQ(kept.size(), 3u);
    // Short and very long polylines, and a degenerate pixel size, are left alone.
    EXPECT_EQ(CB::ThinPolyline(line(9, 0.0), 1.0).size(), 9u);
    // The points coincide, so thinning would drop nearly all of them; an unchanged count shows
    // that the line was passed through.
    EXPECT_EQ(CB::ThinPolyline(line(10001, 0.0), 1.0).size(), 10001u);
    EXPECT_EQ(CB::ThinPolyline(line(50, 0.0), 0.0).size(), 50u);
}

TEST(ZVDrawCallbacks, SmallDecisions)
{
    // The scale is 100 divided by the argument, here 100 / 50. Zero and NaN give 0 instead of an
    // infinite or undefined scale.
    EXPECT_DOUBLE_EQ(CB::ModelAxisScale(50.0), 2.0);
    EXPECT_EQ(CB::ModelAxisScale(0.0), 0.0);
    EXPECT_EQ(CB::ModelAxisScale(std::nan("")), 0.0);

    // The size is half of 0.5 / 0.01, that is 25. With the flag off, or with 0 in place of 0.01,
    // that division is not used and 15 is taken. The last argument stretches the second number
    // alone: 15 times 2 is 30.
    EXPECT_EQ(CB::CursorMarkerSize(true, 0.5, 0.01, 32, 1.0), (std::array<int, 2>{25, 25}));
    EXPECT_EQ(CB::CursorMarkerSize(false, 0.5, 0.01, 32, 2.0), (std::array<int, 2>{15, 30}));
    EXPECT_EQ(CB::CursorMarkerSize(true, 0.5, 0.0, 32, 1.0), (std::array<int, 2>{15, 15}));

    // Red is the lowest byte: 0x00FF8000 splits into red 00, green 80 and blue FF, so green is 128
    // / 255.
    const std::array<float, 3> rgb = CB::RgbOf(0x00FF8000);
    EXPECT_EQ(rgb[0], 0.0f);
    EXPECT_NEAR(rgb[1], 128.0f / 255.0f, 1e-7f);
    EXPECT_EQ(rgb[2], 1.0f);
}

TEST_F(ZVDrawCallbacksTest, HighlightedGeometryDrawsInFront)
{
    ZVOpenSegment seg("");
    SetHighlightCallbacks();
    db().InsertLine({0, 0, 0}, {1, 0, 0});
    db().InsertPolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const Recorder r = Walk(seg.Key());
    ASSERT_EQ(r.items.size(), 3u);  // the line, the polygon's faces and its edges
    for (const auto& item : r.items) EXPECT_EQ(item.depthHigh, 0.1f);
    // The option is read during the walk: the same segment, with its callbacks unchanged, draws
    // differently the second time.
    host.drawSettings.highlightInFront = false;
    for (const auto& item : Walk(seg.Key()).items) {
        // Without the highlight-in-front option only the faces draw as usual.
        EXPECT_EQ(item.depthHigh, item.part == ZVGDrawPart::Faces ? 1.0f : 0.1f);
    }
}

// A highlighted face of a solid is drawn where it lies in depth, so a solid standing on it still
// hides it, though highlighted geometry otherwise comes in front.
TEST_F(ZVDrawCallbacksTest, AHighlightedSolidFaceKeepsItsDepth)
{
    ZVOpenSegment seg("");
    SetHighlightCallbacks();
    {
        ZVOpenSegment faces("faces");
        // The mark sits on the child while the highlight callbacks sit on the parent, so both have
        // to come together through inheritance when the polygon is drawn.
        db().SetUserIndex(ZVUserIndex::kSolidFaces, ZVGUserValue::Int(1));
        db().InsertPolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    }
    int faces = 0;
    for (const auto& item : Walk(seg.Key()).items) {
        if (item.part != ZVGDrawPart::Faces) continue;
        ++faces;
        EXPECT_EQ(item.depthHigh, 1.0f);
    }
    // Without this count the test would pass if no face were drawn at all.
    EXPECT_EQ(faces, 1);
}

TEST_F(ZVDrawCallbacksTest, LightMarkersAndTransparentSolids)
{
    ZVOpenSegment light("");
    db().SetCallback("draw segment tree=LightMarkers");
    db().InsertMarker({0, 0, 0});
    EXPECT_TRUE(Walk(light.Key()).items.empty());
    // The callback stays in place and looks the index up in each walk: when it is absent the
    // markers are hidden, and setting it to 1 brings them back.
    db().SetUserIndex(ZVUserIndex::kLightMarkers, ZVGUserValue::Int(1));
    EXPECT_EQ(Walk(light.Key()).items.size(), 1u);

    ZVOpenSegment solid("");
    db().SetCallback("draw segment=SolTrans");
    db().InsertMarker({0, 0, 0});
    // The walk matters for its side effect. The fixture's SetUp clears the flag, so a true value
    // comes from this test.
    Walk(solid.Key());
    EXPECT_TRUE(CB::s_bTransparentDrawn);
}

TEST_F(ZVDrawCallbacksTest, SolidHidesItsFacesInWireframe)
{
    ZVOpenSegment solid("");
    db().SetUserIndex(ZVUserIndex::kRenderMode, ZVGUserValue::Int(1));
    db().SetVisibility("edges = off");
    // This callback runs before those of the two children and decides from the render mode; SolFa
    // and SolEd then read its result from s_solid. In mode 1 the faces are refused, so just the
    // line arrives.
    db().SetCallback("draw segment tree=Solid");
    {
        ZVOpenSegment faces("faces");
        db().SetCallback("draw segment tree=SolFa");
        db().InsertPolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    }
    {
        ZVOpenSegment edges("edges");
        db().SetCallback("draw segment tree=SolEd");
        db().InsertLine({0, 0, 0}, {1, 0, 0});
    }
    const Recorder r = Walk(solid.Key());
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].kind, zvg::GeomKind::Line);
}

TEST_F(ZVDrawCallbacksTest, FacetChildrenThinTheirPolylines)
{
    ZVOpenSegment curve("");
    db().SetCallback("draw 3d polyline=DrawFacet");
    std::vector<ZVGPoint> pts;
    for (int i = 0; i < 400; ++i) pts.push_back(ZVGPoint::FromDoubles(i * 0.01, 0, 0));  // 4 pixels long
    db().InsertPolyline(pts);
    const Recorder r = Walk(curve.Key());
    ASSERT_EQ(r.items.size(), 1u);
    // At just under 4 pixels no point is more than five pixels from the first, so the two ends and
    // three quarter points remain.
    EXPECT_EQ(r.items[0].points, 5u);
}

TEST_F(ZVDrawCallbacksTest, UnknownCallbackNamesAreRefusedNotCrashed)
{
    ZVOpenSegment seg("");
    db().SetCallback("draw segment tree=NoSuchCallback");
    // The name is turned away when it is set, not when it is called, so the later walk finds no
    // callback and draws the line as usual.
    EXPECT_TRUE(db().Attributes(seg.Key())->callbacks.empty());
    db().InsertLine({0, 0, 0}, {1, 0, 0});
    EXPECT_EQ(Walk(seg.Key()).items.size(), 1u);
}

TEST(ZVDrawCallbacks, PenTextsStayLegibleAndInsideTheirWindow)
{
    const double screen = 0.001;  // inches per pixel: 10 pixels make 0.254 mm
    struct Case {
        double text, screen, window, want;
    };
    // A text is first raised to at least 10 pixels and then held to 0.99999 of the window height:
    // 400 gives 399.996. The window comes last, so a height of 8 yields 7.99992 even though 10
    // would be legible. A screen or window value of 0 switches its own bound off, and a NaN height
    // ends at the window bound.
    const Case cases[] = {
        {4.0, screen, 0.0, 10.0},
        {12.0, screen, 0.0, 12.0},
        {4.0, 0.0, 0.0, 4.0},
        {12.0, screen, 400.0, 12.0},
        {400.0, screen, 400.0, 399.996},  // as high as the window: just below it
        {5000.0, screen, 400.0, 399.996},
        {std::nan(""), 0.0, 400.0, 399.996},
        {4.0, screen, 8.0, 7.99992},  // a window lower than legible text: the window wins
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CB::LegibleTextPixels(c.text, c.screen, c.window), c.want, 1e-9) << c.text << " in " << c.window;
}

TEST_F(ZVDrawCallbacksTest, PenTextsHigherThanTheWindowAreClamped)
{
    ZVOpenSegment text("");
    db().SetCallback("draw 3d text=DrawText");
    db().SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(2));
    db().SetTextFont("size = 500 oru");  // 500 pixels in the 100-pixel window
    db().InsertText({0, 0, 0}, "A");
    struct Sizes : ZVGDrawSink {
        std::vector<std::string> sizes;
        void Draw(const ZVGGeometry&, const ZVGRendition& r, const std::vector<ZVGPoint>*, ZVGDrawPart) override
        {
            // An absent size is recorded as an empty string, which the length check below catches.
            sizes.push_back(r.textFont && r.textFont->count("size") ? r.textFont->at("size") : "");
        }
    } sink;
    const ZVGProjection p = PixelCamera();
    db().Walk(text.Key(), &p, sink);
    ASSERT_EQ(sink.sizes.size(), 1u);
    // Needed before the substr call: with fewer than three characters the unsigned subtraction
    // would wrap around.
    ASSERT_GT(sink.sizes[0].size(), 3u);
    EXPECT_EQ(sink.sizes[0].substr(sink.sizes[0].size() - 3), " px");
    // The size was set in oru and arrives in px, clamped to 100 times 0.99999. stod reads the
    // leading number and stops at the unit.
    EXPECT_NEAR(std::stod(sink.sizes[0]), 99.999, 1e-9);
}

TEST_F(ZVDrawCallbacksTest, TextsOfOtherViewsAreNotDrawn)
{
    ZVOpenSegment text("");
    db().SetCallback("draw 3d text=DrawText");
    db().SetUserIndex(ZVUserIndex::kViewDispView, ZVGUserValue::Int(3));
    db().SetUserIndex(ZVUserIndex::kEntityDispView, ZVGUserValue::Int(2));
    db().InsertText({0, 0, 0}, "A");
    EXPECT_TRUE(Walk(text.Key()).items.empty());
    // Changing the entity's view from 2 to 3 is enough to bring the text back; the views are
    // compared in each walk.
    db().SetUserIndex(ZVUserIndex::kEntityDispView, ZVGUserValue::Int(3));
    EXPECT_EQ(Walk(text.Key()).items.size(), 1u);
}

TEST_F(ZVDrawCallbacksTest, ModelAxisKeepsAFixedSizeOnScreen)
{
    ZVOpenSegment axis("");
    db().SetCallback("draw segment tree=ModelAxis");
    db().SetUserIndex(ZVUserIndex::kCPlaneDepth, ZVGUserValue::Float(2));
    db().InsertLine({0, 0, 0}, {1, 0, 0});
    EXPECT_TRUE(Walk(axis.Key()).items.empty());  // no triad shown in the model
    host.drawSettings.axisInModel = true;
    const Recorder r = Walk(axis.Key());
    ASSERT_EQ(r.items.size(), 1u);
    // One unit is one pixel: the unit triad is scaled to 100 pixels, lifted by the plane's depth.
    const ZVGPoint end = r.items[0].modelling.Apply(ZVGPoint{1, 0, 0});
    // The unit line is stretched to 100 units, which are 100 pixels with this camera, and the
    // depth 2 is added in z.
    EXPECT_NEAR(end.x, 100.0f, 1e-3f);
    EXPECT_NEAR(end.z, 2.0f, 1e-5f);
    // Nearer than the 0.1 given to highlighted geometry, so the axis stays in front of that too.
    EXPECT_EQ(r.items[0].depthHigh, 0.01f);
}

TEST_F(ZVDrawCallbacksTest, PartReferenceDrawsInItsOverrideColour)
{
    ZVOpenSegment ref("");
    db().SetCallback("draw segment tree=DrawPartRef");
    db().InsertLine({0, 0, 0}, {1, 0, 0});
    db().SetUserIndex(ZVUserIndex::kRgb, ZVGUserValue::Int(0x0000FF00));
    // The RGB value alone changes nothing: the line keeps the default colour until an override
    // colour is set on the segment.
    EXPECT_EQ(Walk(ref.Key()).items[0].lineColour, ZVGRendition().Rgb(zvg::kLines));  // no override colour
    db().SetUserIndex(ZVUserIndex::kPartRefColor, ZVGUserValue::Int(5));
    // The override index switches the colour on, but the colour drawn comes from the RGB value,
    // where 0x0000FF00 is pure green.
    EXPECT_EQ(Walk(ref.Key()).items[0].lineColour, (ZVGRgb{0, 1, 0}));
}

TEST_F(ZVDrawCallbacksTest, ViewDependentEntitiesDrawAndPickOnlyInTheirView)
{
    ZVWinApp::s_bRestrictDetailEntities = true;
    ZVOpenSegment note("");
    db().SetUserIndex(ZVUserIndex::kViewDispView, ZVGUserValue::Int(3));
    db().SetUserIndex(ZVUserIndex::kEntityDispView, ZVGUserValue::Int(2));
    // One string sets two callbacks. Drawing and picking are decided separately, so both are
    // needed to keep a hidden entity from being picked.
    db().SetCallback("draw segment tree=ViewDependant, select segment=ViewDepSelect");
    db().InsertLine({-10, 0, 0}, {10, 0, 0});
    ZVGPickQuery q;
    q.camera.position = {0, 0, 100};
    q.camera.fieldWidth = q.camera.fieldHeight = 100;
    // The centre of the window, through which the line from -10 to 10 passes, so a miss can come
    // just from the view test.
    q.region = {{0.0, 0.0}};
    EXPECT_TRUE(Walk(note.Key()).items.empty());
    EXPECT_TRUE(db().Pick(note.Key(), q).empty());

    db().SetUserIndex(ZVUserIndex::kEntityDispView, ZVGUserValue::Int(3));
    EXPECT_EQ(Walk(note.Key()).items.size(), 1u);
    EXPECT_EQ(db().Pick(note.Key(), q).size(), 1u);
    // Drawing for a selection pass never shows it.
    db().SetUserIndex(ZVUserIndex::kOutputKind, ZVGUserValue::Int(ZVUserIndex::kOutputSelection));
    EXPECT_TRUE(Walk(note.Key()).items.empty());
}
