// A solid's hidden lines come back to its edge entities, a view's blanking reaches its edges, and the
// lines of a view become flat curve entities of the right kinds.
#include "entities/solids/ZVSolidHiddenLines.h"

#include <cmath>
#include <numbers>
#include <set>

#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerEdgeMaker.h"
#include "modeller/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerPrimitives.h"
#include "tests/support/ZVPartFixture.h"

namespace {

// A view that blanks the entities it is given and answers nothing else.
class BlankingView : public ZVDrawInstView {
public:
    std::set<const ZVEntity*> blanked;
    bool IsModelEntExcluded(const ZVEntity*) const override { return false; }
    bool IsBlanked(const ZVEntity* e) const override { return blanked.count(e) != 0; }
    std::optional<ZVDrawInstTrim> FindTrim(const ZVEntity*) const override { return std::nullopt; }
    const ZVAttrib* FindAttribOverride(const ZVEntity*) const override { return nullptr; }
    long GetModelGeometryKey() const override { return 0; }
    long GetDrawSegment(const ZVEntity*) const override { return 0; }
    void AddDisplayMap(long, const ZVEntity*) override {}
    const ZVEntity* DisplayedEntity(long) const override { return nullptr; }
    long GetDisplayKey(const ZVEntity*) const override { return 0; }
    ZVEntity* ConvertHiddenLineKey(long) const override { return nullptr; }
    void UpdateModelGeometry(const ZVEntity*) override {}
};

double Length(const std::vector<ZVHiddenPolyline>& lines) {
    double total = 0;
    for (const ZVHiddenPolyline& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i)
            total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y, line[i].z - line[i - 1].z);
    return total;
}

class ZVSolidHiddenLinesTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        doc.NoteState(true);
    }
    ZVSolid* InsertBox() {
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
        EXPECT_TRUE(box.ok());
        ZVSolid* solid = doc.InsertBody(*box);
        EXPECT_NE(solid, nullptr);
        return solid;
    }
    // The edge entities of the solid whose edge lies at height z and is not upright.
    static std::vector<const ZVEntity*> EdgesAt(const ZVSolid& solid, double z) {
        std::vector<const ZVEntity*> found;
        for (ZVEntity* e : solid.GetEdgeEntities()) {
            const ZVModellerShape* edge = solid.GetEdge(e);
            if (edge == nullptr) continue;
            const auto a = ZVModellerEdgeQuery::StartPoint(*edge), b = ZVModellerEdgeQuery::EndPoint(*edge);
            if (a && b && std::abs(a->z() - z) < 1e-9 && std::abs(b->z() - z) < 1e-9) found.push_back(e);
        }
        return found;
    }
};

// Seen from above, the top edges are seen and the bottom ones hidden, each line given to its own edge
// entity; an edge the view blanks gives nothing, the others are untouched.
TEST_F(ZVSolidHiddenLinesTest, LinesComeBackToTheEdgeEntities) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    const std::vector<const ZVEntity*> top = EdgesAt(*solid, 10), bottom = EdgesAt(*solid, 0);
    ASSERT_EQ(top.size(), 4u);
    ASSERT_EQ(bottom.size(), 4u);
    for (const bool blankOne : {false, true}) {
        SCOPED_TRACE(blankOne ? "one top edge blanked" : "nothing blanked");
        BlankingView view;
        if (blankOne) view.blanked.insert(top[0]);
        ZVHiddenLineOptions options;
        options.hiddenLines = true;
        ZVHiddenLineJob job(ZVMatrix(), options);
        ASSERT_EQ(ZVSolidHiddenLines::CollectBodiesAndEdges({solid}, &view, job, true), 1);
        ZVModellerResult<std::vector<ZVHiddenLineSets>> result = job.Run();
        ASSERT_TRUE(result.ok());
        std::set<const void*> visible, hidden;
        double seen = 0;
        for (const ZVHiddenLineSets& s : result.value()) {
            if (!s[ZVHiddenLineKind::kVisible].empty()) visible.insert(s.source.entity);
            if (!s[ZVHiddenLineKind::kHidden].empty()) hidden.insert(s.source.entity);
            seen += Length(s[ZVHiddenLineKind::kVisible]);
        }
        std::set<const void*> expectVisible(top.begin() + (blankOne ? 1 : 0), top.end());
        EXPECT_EQ(visible, expectVisible);
        EXPECT_EQ(hidden, std::set<const void*>(bottom.begin(), bottom.end()));
        const ZVModellerShape* blankedEdge = solid->GetEdge(top[0]);
        ASSERT_NE(blankedEdge, nullptr);
        const double blankedLength = (*ZVModellerEdgeQuery::EndPoint(*blankedEdge) -
                                      *ZVModellerEdgeQuery::StartPoint(*blankedEdge))
                                         .Magnitude();
        EXPECT_NEAR(seen, 100.0 - (blankOne ? blankedLength : 0.0), 1e-4);
    }
    // A solid the view blanks gives no body at all.
    BlankingView view;
    view.blanked.insert(solid);
    ZVHiddenLineJob job(ZVMatrix(), {});
    EXPECT_EQ(ZVSolidHiddenLines::CollectBodiesAndEdges({solid}, &view, job, true), 0);
}

// Each kind of edge gives its kind of curve, laid flat when asked; an edge whose plan is a point makes
// nothing and leaves the store as it was.
TEST_F(ZVSolidHiddenLinesTest, EdgesBecomeCurvesOfTheirKind) {
    const double c60 = std::cos(std::numbers::pi / 3), s60 = std::sin(std::numbers::pi / 3);
    ZVModellerSpline spline;
    spline.degree = 3;
    spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    spline.controls = {{0, 0, 5, 1}, {3, 4, 5, 1}, {6, -2, 5, 1}, {9, 1, 5, 1}};
    struct Case {
        const char* name;
        ZVModellerResult<ZVModellerShape> edge;
        bool flatten;
        g_type_tag kind;
    } cases[] = {
        {"line", ZVModellerEdgeMaker::Line({0, 0, 5}, {10, 0, 7}), true, ZVLine::kStoredAs},
        {"circle", ZVModellerEdgeMaker::Ellipse({0, 0, 5}, {0, 0, 1}, {4, 0, 0}, 1, 0, 1), true, ZVArc::kStoredAs},
        {"ellipse", ZVModellerEdgeMaker::Ellipse({0, 0, 5}, {0, 0, 1}, {4, 0, 0}, 0.5, 0, 1), true,
         ZVConic::kStoredAs},
        {"slanted circle", ZVModellerEdgeMaker::Ellipse({0, 0, 3}, {0, -s60, c60}, {10, 0, 0}, 1, 0.2, 2.5), true,
         ZVConic::kStoredAs},
        {"spline", ZVModellerEdgeMaker::Spline(spline), true, ZVNURBSpline::kStoredAs},
        {"spline kept in space", ZVModellerEdgeMaker::Spline(spline), false, ZVNURBSpline::kStoredAs},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.edge.ok());
        ZVEntity* e = ZVSolidHiddenLines::EdgeToEntity(store(), nullptr, ZVEntityAttrib(), c.edge.value(), c.flatten);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type().class_name(), c.kind.className);
        ZVModellerShape made;
        ASSERT_EQ(e->MakeEdge(made), 0);
        const double z = c.flatten ? 0.0 : 5.0;
        const auto a = ZVModellerEdgeQuery::StartPoint(made), b = ZVModellerEdgeQuery::EndPoint(made);
        const auto a0 = ZVModellerEdgeQuery::StartPoint(c.edge.value()),
                   b0 = ZVModellerEdgeQuery::EndPoint(c.edge.value());
        ASSERT_TRUE(a && b && a0 && b0);
        EXPECT_NEAR(a->z(), z, 1e-9);
        EXPECT_NEAR(b->z(), z, 1e-9);
        EXPECT_NEAR(std::hypot(a->x() - a0->x(), a->y() - a0->y()), 0.0, 1e-6);
        EXPECT_NEAR(std::hypot(b->x() - b0->x(), b->y() - b0->y()), 0.0, 1e-6);
        if (const auto data = ZVModellerEdgeQuery::SplineData(made))
            for (const ZVCoor4D& p : data->controls) EXPECT_NEAR(p.z(), z, 1e-9);
    }
    ZVModellerResult<ZVModellerShape> upright = ZVModellerEdgeMaker::Line({1, 1, 0}, {1, 1, 9});
    ASSERT_TRUE(upright.ok());
    const std::size_t before = store().live_count();
    EXPECT_EQ(ZVSolidHiddenLines::EdgeToEntity(store(), nullptr, ZVEntityAttrib(), upright.value(), true), nullptr);
    EXPECT_EQ(store().live_count(), before);
}

// The seen lines of a view as flat lines, one per piece, with the net attributes of the edges they show.
TEST_F(ZVSolidHiddenLinesTest, AViewsLinesBecomeFlatLines) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    ZVHiddenLineJob job(ZVMatrix(), {});
    ASSERT_EQ(ZVSolidHiddenLines::CollectBodiesAndEdges({solid}, nullptr, job, true), 1);
    ZVModellerResult<std::vector<ZVHiddenLineEdge>> edges = job.RunEdges();
    ASSERT_TRUE(edges.ok());
    std::vector<ZVEntity*> made;
    EXPECT_EQ(ZVSolidHiddenLines::MakeEntitiesFromEdges(store(), nullptr, edges.value(), true, made), 4);
    ASSERT_EQ(made.size(), 4u);
    double length = 0;
    for (ZVEntity* e : made) {
        const ZVLine* line = ZVLine::downcast(e);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetStart().z(), 0.0);
        EXPECT_EQ(line->GetEnd().z(), 0.0);
        length += (line->GetEnd() - line->GetStart()).Magnitude();
        ZVBasicAttrib mine, source;
        e->GetNetAttrib(mine);
        EdgesAt(*solid, 10).front()->GetNetAttrib(source);
        EXPECT_EQ(mine.colour, source.colour);
        EXPECT_EQ(mine.style, source.style);
        EXPECT_EQ(mine.width, source.width);
    }
    EXPECT_NEAR(length, 100.0, 1e-9);
}

}  // namespace
