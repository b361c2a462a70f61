// The hidden-line job on bodies the kernel makes: which lines are seen, which are hidden, and whom each
// line belongs to, on both ways of computing; and the plans of edges that drawings are made from.
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>
#include <numbers>
#include <string>
#include <vector>

#include "ZVModellerTestSupport.h"
#include "modeller/display/ZVHiddenLinePool.h"
#include "modeller/display/ZVHiddenLines.h"
#include "modeller/bodies/ZVModellerAttributes.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerFlatten.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "modeller/geometry/ZVModellerWires.h"
#include "modeller/detail/ZVModellerShapeAccess.h"

namespace {

using LineKind = ZVHiddenLineKind;

// Stand-ins for the program's entities: only their addresses travel through the job.
int g_block, g_cube, g_cylinder, g_wire;

ZVModellerShape Box(double x, double y, double z, double dx, double dy, double dz) {
    ZVModellerResult<ZVModellerShape> box = ZVModellerPrimitives::Box({x, y, z}, dx, dy, dz);
    EXPECT_TRUE(box.ok());
    return box.ok() ? box.value() : ZVModellerShape();
}

double Length(const std::vector<ZVHiddenPolyline>& lines) {
    double total = 0;
    for (const ZVHiddenPolyline& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y, line[i].z - line[i - 1].z);
    return total;
}

const ZVHiddenLineSets* Find(const std::vector<ZVHiddenLineSets>& sets, const void* entity) {
    for (const ZVHiddenLineSets& s : sets)
        if (s.source.entity == entity) return &s;
    return nullptr;
}

double Length(const std::vector<ZVHiddenLineSets>& sets, const void* entity, LineKind kind) {
    const ZVHiddenLineSets* s = Find(sets, entity);
    return s ? Length((*s)[kind]) : 0.0;
}

std::vector<ZVHiddenLineSets> Lines(ZVHiddenLineJob& job) {
    ZVModellerResult<std::vector<ZVHiddenLineSets>> result = job.Run();
    EXPECT_TRUE(result.ok()) << result.outcome().ReportText();
    return result.ok() ? result.value() : std::vector<ZVHiddenLineSets>{};
}

ZVHiddenLineJob::Body Whole(const ZVModellerShape& shape, const void* entity) {
    ZVHiddenLineJob::Body body;
    body.shape = shape;
    body.whole.entity = entity;
    return body;
}

struct WayCase {
    const char* name;
    bool exact;
};
const WayCase kWays[] = {{"exact", true}, {"triangulated", false}};

}  // namespace

// A block with a cube under it, seen from above: the block's top is all that is seen, the cube is hidden,
// and the bottom of the block is hidden under its top. Vertical edges, seen end on, give nothing.
TEST(ZVHiddenLinesTest, SeenAndHiddenLinesGoToTheirBodies) {
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.name);
        for (const bool hidden : {false, true}) {
            ZVHiddenLineOptions options;
            options.exact = way.exact;
            options.hiddenLines = hidden;
            ZVHiddenLineJob job(ZVMatrix(), options);
            ASSERT_TRUE(job.Add(Whole(Box(0, 0, 0, 30, 30, 10), &g_block)).ok());
            ASSERT_TRUE(job.Add(Whole(Box(10, 10, -20, 10, 10, 10), &g_cube)).ok());
            const std::vector<ZVHiddenLineSets> sets = Lines(job);

            EXPECT_NEAR(Length(sets, &g_block, LineKind::kVisible), 120.0, 1e-4);
            EXPECT_NEAR(Length(sets, &g_cube, LineKind::kVisible), 0.0, 1e-4);
            EXPECT_NEAR(Length(sets, &g_block, LineKind::kHidden), hidden ? 120.0 : 0.0, 1e-4);
            EXPECT_NEAR(Length(sets, &g_cube, LineKind::kHidden), hidden ? 80.0 : 0.0, 1e-4);
            for (const ZVHiddenLineSets& s : sets) {
                EXPECT_TRUE(s[LineKind::kExterior].empty());
                EXPECT_TRUE(s[LineKind::kVisibleTangent].empty());
            }
            // The lines keep their depth in the view's coordinates.
            if (const ZVHiddenLineSets* cube = Find(sets, &g_cube))
                for (const ZVHiddenPolyline& line : (*cube)[LineKind::kHidden])
                    for (const ZVHiddenLinePoint& p : line) {
                        EXPECT_GE(p.z, -20.001f);
                        EXPECT_LE(p.z, -9.999f);
                    }
        }
    }
}

// The view's matrix places the bodies: turned so that the block is seen from its front (model y pointing
// away from the viewer), its front face is seen, 30 by 10.
TEST(ZVHiddenLinesTest, TheViewMatrixTurnsTheBodies) {
    // Rows: view x = model x, view y = model z, view z = -model y.
    double m[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}};
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.name);
        ZVHiddenLineOptions options;
        options.exact = way.exact;
        ZVHiddenLineJob job(ZVMatrix(m), options);
        ASSERT_TRUE(job.Add(Whole(Box(0, 0, 0, 30, 30, 10), &g_block)).ok());
        const std::vector<ZVHiddenLineSets> sets = Lines(job);
        EXPECT_NEAR(Length(sets, &g_block, LineKind::kVisible), 80.0, 1e-4);
    }
}

// Seen at a slant along (1, 1, 1), a block shows its top, right and back faces: every edge is seen but the
// three that meet at the corner nearest the origin, which are hidden behind the block.
TEST(ZVHiddenLinesTest, AnObliqueViewSeesThreeFaces) {
    const double s2 = std::sqrt(0.5), s3 = std::sqrt(1.0 / 3.0), s6 = std::sqrt(1.0 / 6.0);
    // Each row is where a model axis goes in the view.
    double m[4][4] = {{-s2, -s6, s3, 0}, {s2, -s6, s3, 0}, {0, 2 * s6, s3, 0}, {0, 0, 0, 1}};
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.name);
        ZVHiddenLineOptions options;
        options.exact = way.exact;
        options.hiddenLines = true;
        ZVHiddenLineJob job(ZVMatrix(m), options);
        ASSERT_TRUE(job.Add(Whole(Box(0, 0, 0, 30, 20, 10), &g_block)).ok());
        const std::vector<ZVHiddenLineSets> sets = Lines(job);
        EXPECT_NEAR(Length(sets, &g_block, LineKind::kVisible), 180.0, 1e-3);
        EXPECT_NEAR(Length(sets, &g_block, LineKind::kHidden), 60.0, 1e-3);
    }
}

// Each line of an edge names that edge's source, and lies on the edge.
TEST(ZVHiddenLinesTest, LinesKeepTheirSourceEdge) {
    const ZVModellerShape block = Box(0, 0, 0, 30, 20, 10);
    const int edgeCount = ZVModellerBodyKeys::Count(block, ZVSubShapeKind::kEdge);
    ASSERT_EQ(edgeCount, 12);
    std::vector<int> stand(12);
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.name);
        ZVHiddenLineOptions options;
        options.exact = way.exact;
        options.hiddenLines = true;
        ZVHiddenLineJob job(ZVMatrix(), options);
        ZVHiddenLineJob::Body body = Whole(block, &g_block);
        for (int k = 0; k < edgeCount; ++k) body.edges.push_back({&stand[static_cast<std::size_t>(k)], &g_wire});
        ASSERT_TRUE(job.Add(body).ok());
        const std::vector<ZVHiddenLineSets> sets = Lines(job);

        int seen = 0;
        for (int key = 1; key <= edgeCount; ++key) {
            const ZVHiddenLineSets* s = Find(sets, &stand[static_cast<std::size_t>(key - 1)]);
            const TopoDS_Edge edge =
                TopoDS::Edge(ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(block, ZVSubShapeKind::kEdge, key)));
            BRepAdaptor_Curve curve(edge);
            const gp_Pnt a = curve.Value(curve.FirstParameter()), b = curve.Value(curve.LastParameter());
            const bool vertical = std::abs(a.Z() - b.Z()) > 1.0;
            if (vertical) {
                EXPECT_EQ(s, nullptr) << "edge " << key;
                continue;
            }
            ASSERT_NE(s, nullptr) << "edge " << key;
            EXPECT_EQ(s->source.reference, &g_wire);
            const LineKind kind = a.Z() > 5 ? LineKind::kVisible : LineKind::kHidden;
            EXPECT_NEAR(Length((*s)[kind]), a.Distance(b), 1e-4) << "edge " << key;
            for (const ZVHiddenPolyline& line : (*s)[kind])
                for (const ZVHiddenLinePoint& p : line) {
                    const gp_Vec ab(a, b), ap(a, gp_Pnt(p.x, p.y, p.z));
                    EXPECT_LT(ab.Crossed(ap).Magnitude() / ab.Magnitude(), 1e-4) << "edge " << key;
                }
            ++seen;
        }
        EXPECT_EQ(seen, 8);
        EXPECT_EQ(Find(sets, &g_block), nullptr);  // every line has an edge of its own
    }
}

// A plate with four holes, swept from its bottom profile, seen at a slant along (1, 1, 1): each hole's top
// circle, which the kernel splits where the hole's outline meets it and whose curve is the bottom circle's
// moved up, is seen whole and still belongs to its own edge; each bottom circle, too deep to be seen
// through its hole, is hidden whole under its own edge. (Polylines of 20 steps a turn fall short of the
// circle by about 0.1.)
TEST(ZVHiddenLinesTest, ASplitCircleOfASweptBodyKeepsItsOwnEdge) {
    std::vector<ZVModellerShape> profiles;
    auto outline = ZVModellerWires::Make({{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {0, 0, 0}});
    ASSERT_TRUE(outline.ok());
    profiles.push_back(*outline);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            auto circle = ZVModellerEdgeMaker::Ellipse({10.0 + 20 * i, 10.0 + 20 * j, 0}, {0, 0, 1},
                                                       {4, 0, 0}, 1.0, 0.0, 0.0);
            ASSERT_TRUE(circle.ok());
            profiles.push_back(*circle);
        }
    auto swept = ZVModellerPrimitives::Prism(profiles, {0, 0, 20});
    ASSERT_TRUE(swept.ok());
    const ZVModellerShape plate = *swept;
    const double s2 = std::sqrt(0.5), s3 = std::sqrt(1.0 / 3.0), s6 = std::sqrt(1.0 / 6.0);
    double m[4][4] = {{-s2, -s6, s3, 0}, {s2, -s6, s3, 0}, {0, 2 * s6, s3, 0}, {0, 0, 0, 1}};
    ZVHiddenLineOptions options;
    options.hiddenLines = true;
    ZVHiddenLineJob job{ZVMatrix(m), options};
    ZVHiddenLineJob::Body body = Whole(plate, &g_block);
    const int edgeCount = ZVModellerBodyKeys::Count(plate, ZVSubShapeKind::kEdge);
    std::vector<int> stand(static_cast<std::size_t>(edgeCount));
    for (int k = 0; k < edgeCount; ++k) body.edges.push_back({&stand[static_cast<std::size_t>(k)], nullptr});
    ASSERT_TRUE(job.Add(body).ok());
    const std::vector<ZVHiddenLineSets> sets = Lines(job);
    int top = 0, bottom = 0;
    for (int key = 1; key <= edgeCount; ++key) {
        BRepAdaptor_Curve curve(TopoDS::Edge(
            ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(plate, ZVSubShapeKind::kEdge, key))));
        if (curve.GetType() != GeomAbs_Circle) continue;
        const ZVHiddenLineSets* s = Find(sets, &stand[static_cast<std::size_t>(key - 1)]);
        ASSERT_NE(s, nullptr) << "edge " << key;
        const double seen = Length((*s)[LineKind::kVisible]), hidden = Length((*s)[LineKind::kHidden]);
        const bool onTop = curve.Value(0).Z() > 10;
        (onTop ? top : bottom) += 1;
        EXPECT_NEAR(onTop ? seen : hidden, 2 * std::numbers::pi * 4, 0.15) << "edge " << key;
        EXPECT_EQ(onTop ? hidden : seen, 0.0) << "edge " << key;
    }
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 4);
}

// A cylinder lying along x, seen from above: its outline along the two long sides is the curved face's,
// and counts as seen; the seam is never drawn. The end circles are the body's, cut where the outline
// meets them.
TEST(ZVHiddenLinesTest, SilhouettesBelongToTheirFaceAndAreVisible) {
    ZVModellerResult<ZVModellerShape> cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {1, 0, 0}, 5, 40);
    ASSERT_TRUE(cylinder.ok());
    const int faceCount = ZVModellerBodyKeys::Count(cylinder.value(), ZVSubShapeKind::kFace);
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.name);
        ZVHiddenLineOptions options;
        options.exact = way.exact;
        ZVHiddenLineJob job(ZVMatrix(), options);
        ZVHiddenLineJob::Body body = Whole(cylinder.value(), &g_block);
        body.faces.assign(static_cast<std::size_t>(faceCount), {});
        for (int f = 1; f <= faceCount; ++f)
            if (ZVModellerBodyKeys::Size(cylinder.value(), ZVSubShapeKind::kFace, f) > 1000.0)
                body.faces[static_cast<std::size_t>(f - 1)] = {&g_cylinder, nullptr};
        ASSERT_TRUE(job.Add(body).ok());
        const std::vector<ZVHiddenLineSets> sets = Lines(job);
        EXPECT_NEAR(Length(sets, &g_cylinder, LineKind::kVisible), 80.0, way.exact ? 1e-4 : 0.5);
        // The upper halves of the end circles, edge on, as chords turning by 2π / 20.
        EXPECT_NEAR(Length(sets, &g_block, LineKind::kVisible), 2 * std::numbers::pi * 5, 0.1);
        EXPECT_EQ(Length(sets, &g_block, LineKind::kHidden), 0.0);
    }
}

// An upright cylinder seen along y: its seam lies on one of its two silhouettes, which is drawn all the
// same (as the face's outline); seen along x the seam faces the viewer and is not drawn.
TEST(ZVHiddenLinesTest, ASeamOnTheSilhouetteIsDrawnAsTheOutline) {
    ZVModellerResult<ZVModellerShape> cylinder = ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 40);
    ASSERT_TRUE(cylinder.ok());
    const int faceCount = ZVModellerBodyKeys::Count(cylinder.value(), ZVSubShapeKind::kFace);
    // Each row is where a model axis goes in the view: along y the view's depth is model y, along x it
    // is model x.
    const double front[4][4] = {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
    const double right[4][4] = {{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
    for (const auto* m : {&front, &right}) {
        for (const WayCase& way : kWays) {
            SCOPED_TRACE(std::string(way.name) + (m == &front ? " along y" : " along x"));
            ZVHiddenLineOptions options;
            options.exact = way.exact;
            options.hiddenLines = true;
            ZVHiddenLineJob job(ZVMatrix(*m), options);
            ZVHiddenLineJob::Body body = Whole(cylinder.value(), &g_block);
            body.faces.assign(static_cast<std::size_t>(faceCount), {});
            for (int f = 1; f <= faceCount; ++f)
                if (ZVModellerBodyKeys::Size(cylinder.value(), ZVSubShapeKind::kFace, f) > 1000.0)
                    body.faces[static_cast<std::size_t>(f - 1)] = {&g_cylinder, nullptr};
            ASSERT_TRUE(job.Add(body).ok());
            const std::vector<ZVHiddenLineSets> sets = Lines(job);
            EXPECT_NEAR(Length(sets, &g_cylinder, LineKind::kVisible), 80.0, way.exact ? 1e-4 : 0.5);
            EXPECT_NEAR(Length(sets, &g_cylinder, LineKind::kHidden), 0.0, way.exact ? 1e-4 : 0.5);
        }
    }
}

// Faces marked to take no part neither hide nor show; a wire body is shown as it is, even under a face.
TEST(ZVHiddenLinesTest, LeftOutFacesAndWireBodies) {
    ZVModellerResult<ZVModellerShape> line = ZVModellerEdgeMaker::Line({10, 15, -5}, {20, 15, -5});
    ASSERT_TRUE(line.ok());
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.name);
        ZVHiddenLineOptions options;
        options.exact = way.exact;
        options.hiddenLines = true;
        {
            ZVHiddenLineJob job(ZVMatrix(), options);
            ZVHiddenLineJob::Body block = Whole(Box(0, 0, 0, 30, 30, 10), &g_block);
            block.faceFlags.assign(6, ZVHiddenLineJob::kNoHiddenLines);
            ASSERT_TRUE(job.Add(block).ok());
            ASSERT_TRUE(job.Add(Whole(Box(10, 10, -20, 10, 10, 10), &g_cube)).ok());
            const std::vector<ZVHiddenLineSets> sets = Lines(job);
            EXPECT_EQ(Find(sets, &g_block), nullptr);
            EXPECT_NEAR(Length(sets, &g_cube, LineKind::kVisible), 40.0, 1e-4);  // its top, no longer hidden
        }
        {
            ZVHiddenLineJob job(ZVMatrix(), options);
            ASSERT_TRUE(job.Add(Whole(Box(0, 0, 0, 30, 30, 10), &g_block)).ok());
            ASSERT_TRUE(job.Add(Whole(line.value(), &g_wire)).ok());
            const std::vector<ZVHiddenLineSets> sets = Lines(job);
            // Under the block, the line is hidden by it.
            EXPECT_NEAR(Length(sets, &g_wire, LineKind::kVisible), 0.0, 1e-4);
            EXPECT_NEAR(Length(sets, &g_wire, LineKind::kHidden), 10.0, 1e-4);
        }
        {
            // A line running out from under the block and on above it: seen beside and above it, hidden
            // under it, wherever the faces are triangulated or exact.
            ZVModellerResult<ZVModellerShape> across = ZVModellerEdgeMaker::Line({-16, 15, -5}, {48, 15, -5});
            ZVModellerResult<ZVModellerShape> above = ZVModellerEdgeMaker::Line({10, 5, 12}, {20, 5, 12});
            ASSERT_TRUE(across.ok() && above.ok());
            ZVHiddenLineJob job(ZVMatrix(), options);
            ASSERT_TRUE(job.Add(Whole(Box(0, 0, 0, 32, 30, 10), &g_block)).ok());
            ASSERT_TRUE(job.Add(Whole(across.value(), &g_wire)).ok());
            ASSERT_TRUE(job.Add(Whole(above.value(), &g_cylinder)).ok());
            const std::vector<ZVHiddenLineSets> sets = Lines(job);
            EXPECT_NEAR(Length(sets, &g_wire, LineKind::kVisible), 32.0, 1e-4);
            EXPECT_NEAR(Length(sets, &g_wire, LineKind::kHidden), 32.0, 1e-4);
            EXPECT_NEAR(Length(sets, &g_cylinder, LineKind::kVisible), 10.0, 1e-4);
            EXPECT_NEAR(Length(sets, &g_cylinder, LineKind::kHidden), 0.0, 1e-4);
        }
    }
}

// A block with its top front edge rounded, seen from above. The edge where the round meets the top is
// smooth: a tangent line, left out with tangent lines off. The edge where it meets the front stands
// edge on, so it stays an ordinary line either way.
TEST(ZVHiddenLinesTest, SmoothEdgesAreTangentLinesUnlessSeenEdgeOn) {
    TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 20, 20, 10).Shape();
    BRepFilletAPI_MakeFillet fillet(box);
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        BRepAdaptor_Curve c(TopoDS::Edge(edges(i)));
        const gp_Pnt mid = c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
        if (std::abs(mid.Y()) < 1e-9 && std::abs(mid.Z() - 10) < 1e-9) fillet.Add(2.0, TopoDS::Edge(edges(i)));
    }
    fillet.Build();
    ASSERT_TRUE(fillet.IsDone());
    const ZVModellerShape body = ZVModellerShapeAccess::Wrap(fillet.Shape());

    // The two edges of the round along x, by where they lie.
    const int count = ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kEdge);
    std::vector<int> stand(static_cast<std::size_t>(count));
    int topEdge = 0, frontEdge = 0;
    for (int key = 1; key <= count; ++key) {
        BRepAdaptor_Curve c(
            TopoDS::Edge(ZVModellerShapeAccess::Shape(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kEdge, key))));
        const gp_Pnt a = c.Value(c.FirstParameter()), b = c.Value(c.LastParameter());
        if (std::abs(a.X() - b.X()) < 19) continue;
        if (std::abs(a.Y() - 2) < 1e-6 && std::abs(a.Z() - 10) < 1e-6) topEdge = key;
        if (std::abs(a.Y()) < 1e-6 && std::abs(a.Z() - 8) < 1e-6) frontEdge = key;
    }
    ASSERT_NE(topEdge, 0);
    ASSERT_NE(frontEdge, 0);
    for (const WayCase& way : kWays) {
        SCOPED_TRACE(way.name);
        for (const bool tangentLines : {true, false}) {
            SCOPED_TRACE(tangentLines ? "tangent lines on" : "tangent lines off");
            ZVHiddenLineOptions options;
            options.exact = way.exact;
            options.hiddenLines = true;
            options.tangentLines = tangentLines;
            ZVHiddenLineJob job(ZVMatrix(), options);
            ZVHiddenLineJob::Body input = Whole(body, &g_block);
            for (int& s : stand) input.edges.push_back({&s, nullptr});
            ASSERT_TRUE(job.Add(input).ok());
            const std::vector<ZVHiddenLineSets> sets = Lines(job);
            const void* top = &stand[static_cast<std::size_t>(topEdge - 1)];
            const void* front = &stand[static_cast<std::size_t>(frontEdge - 1)];
            EXPECT_NEAR(Length(sets, top, LineKind::kVisibleTangent), tangentLines ? 20.0 : 0.0, 1e-4);
            EXPECT_NEAR(Length(sets, top, LineKind::kVisible), 0.0, 1e-4);
            EXPECT_NEAR(Length(sets, front, LineKind::kVisible) + Length(sets, front, LineKind::kHidden),
                        20.0, 1e-4);
            EXPECT_NEAR(Length(sets, front, LineKind::kVisibleTangent) +
                            Length(sets, front, LineKind::kHiddenTangent),
                        0.0, 1e-4);
        }
    }
}

TEST(ZVHiddenLinesTest, BadInputIsRefusedAndAStoppedJobSaysSo) {
    ZVHiddenLineJob job(ZVMatrix(), {});
    EXPECT_EQ(job.Add(Whole(ZVModellerShape(), &g_block)).ErrorNumber(), ZVModellerOutcome::kWrongShape);
    EXPECT_EQ(job.BodyCount(), 0);

    double zero[4][4] = {};
    ZVHiddenLineJob flat(ZVMatrix(zero), {});
    EXPECT_FALSE(flat.Add(Whole(Box(0, 0, 0, 1, 1, 1), &g_block)).ok());

    ASSERT_TRUE(job.Add(Whole(Box(0, 0, 0, 1, 1, 1), &g_block)).ok());
    std::atomic<bool> cancel{true};
    ZVModellerResult<std::vector<ZVHiddenLineSets>> stopped = job.Run(&cancel);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.outcome().ErrorNumber(), ZVModellerOutcome::kInterrupted);
}

namespace {

// Points of an edge at n + 1 even steps over its range, in its own sense, in world coordinates.
std::vector<ZVCoord> Samples(const ZVModellerShape& edge, int n = 16) {
    const TopoDS_Edge& e = TopoDS::Edge(ZVModellerShapeAccess::Shape(edge));
    BRepAdaptor_Curve c(e);
    std::vector<ZVCoord> points;
    for (int i = 0; i <= n; ++i) {
        double t = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / n;
        if (e.Orientation() == TopAbs_REVERSED) t = c.LastParameter() + c.FirstParameter() - t;
        const gp_Pnt p = c.Value(t);
        points.emplace_back(p.X(), p.Y(), p.Z());
    }
    return points;
}

// Distance from p to the nearest point of the polyline through `points`.
double DistanceTo(const ZVCoord& p, const std::vector<ZVCoord>& points) {
    double best = 1e300;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const gp_Pnt a(points[i - 1].x(), points[i - 1].y(), 0), b(points[i].x(), points[i].y(), 0);
        const gp_Vec ab(a, b), ap(a, gp_Pnt(p.x(), p.y(), 0));
        const double t = ab.SquareMagnitude() > 0 ? std::clamp(ap.Dot(ab) / ab.SquareMagnitude(), 0.0, 1.0) : 0.0;
        best = std::min(best, gp_Pnt(a.XYZ() + ab.XYZ() * t).Distance(gp_Pnt(p.x(), p.y(), 0)));
    }
    return best;
}

ZVModellerShape Helix(double z0) {
    // A cubic spline through a helix's points: radius 10, one turn rising 30.
    ZVModellerSpline s;
    const int n = 12;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / (n - 1);
        s.controls.emplace_back(10 * std::cos(a), 10 * std::sin(a), z0 + 30.0 * i / (n - 1), 1.0);
    }
    for (int i = 0; i <= 3; ++i) s.knots.push_back(0);
    for (int i = 1; i < n - 3; ++i) s.knots.push_back(static_cast<double>(i) / (n - 3));
    for (int i = 0; i <= 3; ++i) s.knots.push_back(1);
    ZVModellerResult<ZVModellerShape> edge = ZVModellerEdgeMaker::Spline(s);
    EXPECT_TRUE(edge.ok());
    return edge.ok() ? edge.value() : ZVModellerShape();
}

}  // namespace

// The plan of an edge: every point keeps its x and y and gets z = 0; start and end stay where they were
// in plan; the kind of curve follows (a slanted circle becomes an ellipse, a circle seen edge on a line).
TEST(ZVModellerFlattenTest, AnEdgeKeepsItsPlan) {
    const double c60 = std::cos(std::numbers::pi / 3), s60 = std::sin(std::numbers::pi / 3);
    struct Case {
        const char* name;
        ZVModellerResult<ZVModellerShape> edge;
        ZVModellerEdgeQuery::CurveKind kind;
        double ratio;  // of an ellipse, else 0
    } cases[] = {
        {"slanted line", ZVModellerEdgeMaker::Line({0, 0, 5}, {10, 0, 7}), ZVModellerEdgeQuery::CurveKind::kStraight, 0},
        {"circle above", ZVModellerEdgeMaker::Ellipse({1, 2, 5}, {0, 0, 1}, {10, 0, 0}, 1, 0, std::numbers::pi),
         ZVModellerEdgeQuery::CurveKind::kEllipse, 1},
        {"circle turned 60 degrees", ZVModellerEdgeMaker::Ellipse({0, 0, 3}, {0, -s60, c60}, {10, 0, 0}, 1, 0.2, 2.5),
         ZVModellerEdgeQuery::CurveKind::kEllipse, 0.5},
        // A circle whose own axes lie askew to the slant, and a slanted ellipse: still an exact ellipse.
        {"circle turned 60 degrees, axes askew",
         ZVModellerEdgeMaker::Ellipse({4, -1, 3}, {0, -s60, c60}, {7.0710678118654755, 7.0710678118654755 * c60,
                                                                  7.0710678118654755 * s60},
                                      1, 0.7, 4.1),
         ZVModellerEdgeQuery::CurveKind::kEllipse, 0.5},
        {"whole circle turned 60 degrees, axes askew",
         ZVModellerEdgeMaker::Ellipse({0, 0, 0}, {0, -s60, c60}, {0, 10 * c60, 10 * s60}, 1, 0, 2 * std::numbers::pi),
         ZVModellerEdgeQuery::CurveKind::kEllipse, 0.5},
        {"slanted ellipse", ZVModellerEdgeMaker::Ellipse({0, 0, 0}, {s60, 0, c60}, {6 * c60, 6, -6 * s60}, 0.4, 1, 3),
         ZVModellerEdgeQuery::CurveKind::kEllipse, 0},
        {"helix", Helix(5), ZVModellerEdgeQuery::CurveKind::kSpline, 0},
        {"upper half circle edge on", ZVModellerEdgeMaker::Ellipse({0, 0, 0}, {1, 0, 0}, {0, 5, 0}, 1, 0, std::numbers::pi),
         ZVModellerEdgeQuery::CurveKind::kStraight, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.edge.ok());
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(reversed ? "reversed" : "forward");
            const ZVModellerShape source = reversed ? c.edge.value().Reversed() : c.edge.value();
            ZVModellerResult<ZVModellerShape> flat = ZVModellerFlatten::OntoXY(source);
            ASSERT_TRUE(flat.ok()) << flat.outcome().ReportText();
            EXPECT_EQ(ZVModellerEdgeQuery::GetCurveKind(flat.value()), c.kind);
            if (c.ratio > 0) {
                const std::optional<ZVModellerEdgeQuery::Ellipse> e = ZVModellerEdgeQuery::EllipseData(flat.value());
                ASSERT_TRUE(e);
                EXPECT_NEAR(e->ratio, c.ratio, 1e-9);
            }
            const std::vector<ZVCoord> from = Samples(source, 64), to = Samples(flat.value(), 64);
            for (const ZVCoord& p : to) EXPECT_NEAR(p.z(), 0.0, 1e-9);
            for (const ZVCoord& p : from) EXPECT_LT(DistanceTo(p, to), 1e-3);
            for (const ZVCoord& p : to) EXPECT_LT(DistanceTo(p, from), 1e-3);
            EXPECT_NEAR(to.front().x(), from.front().x(), 1e-9);
            EXPECT_NEAR(to.front().y(), from.front().y(), 1e-9);
            EXPECT_NEAR(to.back().x(), from.back().x(), 1e-9);
            EXPECT_NEAR(to.back().y(), from.back().y(), 1e-9);
        }
    }
}

TEST(ZVModellerFlattenTest, EdgesWhosePlanIsAPointAreRefused) {
    ZVModellerResult<ZVModellerShape> upright = ZVModellerEdgeMaker::Line({3, 4, 0}, {3, 4, 10});
    ASSERT_TRUE(upright.ok());
    EXPECT_EQ(ZVModellerFlatten::OntoXY(upright.value()).outcome().ErrorNumber(), ZVModellerOutcome::kDegenerate);
    EXPECT_EQ(ZVModellerFlatten::OntoXY(ZVModellerShape()).outcome().ErrorNumber(), ZVModellerOutcome::kWrongShape);
    // A whole circle seen edge on lies along its diameter.
    ZVModellerResult<ZVModellerShape> ring = ZVModellerEdgeMaker::Ellipse({0, 0, 0}, {1, 0, 0}, {0, 5, 0}, 1, 0, 0);
    ASSERT_TRUE(ring.ok());
    ZVModellerResult<ZVModellerShape> flat = ZVModellerFlatten::OntoXY(ring.value());
    ASSERT_TRUE(flat.ok());
    const std::vector<ZVCoord> points = Samples(flat.value(), 1);
    EXPECT_NEAR(std::hypot(points[1].x() - points[0].x(), points[1].y() - points[0].y()), 10.0, 1e-6);
}

namespace {

// A job of `count` blocks in a row, all of one source, seen from above.
ZVHiddenLineJob Blocks(const void* source, int count, bool exact = true) {
    ZVHiddenLineOptions options;
    options.exact = exact;
    options.hiddenLines = true;
    ZVHiddenLineJob job(ZVMatrix(), options);
    for (int i = 0; i < count; ++i) EXPECT_TRUE(job.Add(Whole(Box(i * 20.0, 0, i, 10, 10, 10), source)).ok());
    return job;
}

double Total(const std::vector<ZVHiddenLineSets>& sets) {
    double total = 0;
    for (const ZVHiddenLineSets& s : sets)
        for (const auto& set : s.lines) total += Length(set);
    return total;
}

}  // namespace

TEST(ZVHiddenLinePoolTest, OneThreadFewerThanTheMachineAtMostEight) {
    const int machine = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(ZVHiddenLinePool::DefaultThreadCount(), std::clamp(machine - 1, 1, 8));
    ZVHiddenLinePool pool(0);
    EXPECT_EQ(pool.ThreadCount(), 1);
}

// A view's latest job wins: whatever became of the earlier one (dropped while queued, stopped while
// running, or finished before), only the latest result is handed over.
TEST(ZVHiddenLinePoolTest, TheLatestJobOfAViewWins) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ZVHiddenLinePool pool(1);
        const std::uint64_t first = pool.Submit(7, Blocks(&g_block, 30));
        if (round == 1) (void)pool.Wait(7);  // the first has finished and waits to be taken
        const std::uint64_t second = pool.Submit(7, Blocks(&g_cube, 1));
        EXPECT_GT(second, first);
        EXPECT_TRUE(pool.Wait(7));
        EXPECT_FALSE(pool.IsBusy(7));
        const std::vector<ZVHiddenLinePool::Finished> finished = pool.TakeFinished();
        ASSERT_EQ(finished.size(), 1u);
        EXPECT_EQ(finished[0].view, 7u);
        EXPECT_EQ(finished[0].ticket, second);
        ASSERT_TRUE(finished[0].lines.ok());
        ASSERT_EQ(finished[0].lines.value().size(), 1u);
        EXPECT_EQ(finished[0].lines.value()[0].source.entity, &g_cube);
        EXPECT_TRUE(pool.TakeFinished().empty()) << "taken once";
    }
}

// Several views at once on several threads give each view what a serial run of its job gives.
TEST(ZVHiddenLinePoolTest, ViewsRunSideBySideAsTheyWouldOneByOne) {
    ZVHiddenLinePool pool(3);
    std::map<std::uint64_t, double> expected;
    for (std::uint64_t view = 1; view <= 6; ++view) {
        const ZVHiddenLineJob serial = Blocks(&g_block, static_cast<int>(view), view % 2 == 0);
        ZVModellerResult<std::vector<ZVHiddenLineSets>> lines = serial.Run();
        ASSERT_TRUE(lines.ok());
        expected[view] = Total(lines.value());
        (void)pool.Submit(view, Blocks(&g_block, static_cast<int>(view), view % 2 == 0));
    }
    std::map<std::uint64_t, double> got;
    for (std::uint64_t view = 1; view <= 6; ++view) EXPECT_TRUE(pool.Wait(view));
    for (const ZVHiddenLinePool::Finished& f : pool.TakeFinished()) {
        ASSERT_TRUE(f.lines.ok());
        got[f.view] = Total(f.lines.value());
    }
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& [view, total] : expected) EXPECT_NEAR(got[view], total, 1e-9) << "view " << view;
}

// Two parts' views computed at once on worker threads while the threads that fill their jobs hang
// attributes on loose edges, scale them (which carries the attributes to the rebuilt edge) and drop them.
// The jobs never read the attribute table (each carries its own sources), and the table, locked and
// holding every kernel shape it names, neither mixes one part's edges up with the other's nor keeps an
// edge once its part has let go of it.
TEST(ZVHiddenLinePoolTest, TwoPartsComputeWhileTheirLooseEdgesCarryAttributes) {
    const std::size_t before = ZVModellerAttributes::ShapeCount();
    const double serialBlock = Total(Blocks(&g_block, 4).Run().value());
    const double serialCube = Total(Blocks(&g_cube, 3, false).Run().value());
    ZVHiddenLinePool pool(2);
    ZVMatrix twice;
    twice.SetScale(2.0);
    std::atomic<int> misread{0}, failed{0};
    const auto part = [&](int which) {
        const std::string own = "Color=" + std::to_string(which) + ", Style=1, Width=1, Pen=1";
        for (int round = 0; round < 20; ++round) {
            std::vector<ZVModellerShape> loose;
            for (int i = 0; i < 40; ++i) {
                auto edge = ZVModellerEdgeMaker::Line({0, 0, 0}, {1.0 + i, static_cast<double>(which), static_cast<double>(round)});
                if (!edge.ok()) {
                    ++failed;
                    continue;
                }
                loose.push_back(edge.value());
                ZVModellerAttributes::SetString(loose.back(), "ZVAttr", own);
            }
            for (ZVModellerShape& edge : loose) {
                if (!ZVModellerTransform::Apply(edge, twice).ok()) ++failed;
                if (ZVModellerAttributes::FindString(edge, "ZVAttr") != own) ++misread;
            }
            if (round % 5 == 0) (void)ZVModellerAttributes::ShapeCount();  // purges under the other's feet
        }
    };
    (void)pool.Submit(1, Blocks(&g_block, 4));
    (void)pool.Submit(2, Blocks(&g_cube, 3, false));
    std::thread first(part, 1), second(part, 2);
    first.join();
    second.join();
    EXPECT_TRUE(pool.Wait(1));
    EXPECT_TRUE(pool.Wait(2));
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(misread.load(), 0);
    std::map<std::uint64_t, std::vector<ZVHiddenLineSets>> got;
    for (ZVHiddenLinePool::Finished& f : pool.TakeFinished()) {
        ASSERT_TRUE(f.lines.ok());
        got[f.view] = f.lines.value();
    }
    ASSERT_EQ(got.size(), 2u);
    ASSERT_EQ(got[1].size(), 1u);
    EXPECT_EQ(got[1][0].source.entity, &g_block);
    EXPECT_NEAR(Total(got[1]), serialBlock, 1e-9);
    ASSERT_EQ(got[2].size(), 1u);
    EXPECT_EQ(got[2][0].source.entity, &g_cube);
    EXPECT_NEAR(Total(got[2]), serialCube, 1e-9);
    EXPECT_EQ(ZVModellerAttributes::ShapeCount(), before);
}
