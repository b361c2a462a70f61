// A solid's hidden lines come back to its edge entities, a view's blanking reaches its edges, and the
// lines of a view become flat curve entities of the right kinds.
#include "entities/solids/ZVSolidHiddenLines.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/solids/ZVHiddenLineExtraction.h"
#include "entities/structure/ZVLevel.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerAttributes.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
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
        if (const auto data = ZVModellerEdgeQuery::SplineData(made)) {
            for (const ZVCoor4D& p : data->controls) EXPECT_NEAR(p.z(), z, 1e-9);
        }
    }
    ZVModellerResult<ZVModellerShape> upright = ZVModellerEdgeMaker::Line({1, 1, 0}, {1, 1, 9});
    ASSERT_TRUE(upright.ok());
    const std::size_t before = store().live_count();
    EXPECT_EQ(ZVSolidHiddenLines::EdgeToEntity(store(), nullptr, ZVEntityAttrib(), upright.value(), true), nullptr);
    EXPECT_EQ(store().live_count(), before);
}

// A converted edge takes the drawing view's own attributes over its text when overrides are honoured,
// unless it is marked to keep its own; the view's override of its entity wins over both.
TEST_F(ZVSolidHiddenLinesTest, AViewsAttributesOverrideThoseOfAConvertedEdge) {
    using Attribs = ZVModellerEntityAttribs;
    ZVAttrib view;  // colour 9 set by the view itself, the other fields inherited
    ASSERT_EQ(view.SetColor(9), 0);
    view.SetColorFlags(0);
    view.SetStyleFlags(ZVAttrib::kInherit);
    view.SetWidthFlags(ZVAttrib::kInherit);
    view.SetPenFlags(ZVAttrib::kInherit);
    const char* kNone = "Color=255, Style=255, Width=255, Pen=255";
    struct Case {
        const char* name;
        const char* mod;
        bool honour, keep;
        const char* made;
    } cases[] = {
        {"overrides not honoured", kNone, false, false, "Color=3, Style=2, Width=5, Pen=4"},
        {"honoured", kNone, true, false, "Color=9, Style=2, Width=5, Pen=4"},
        {"the edge keeps its own", kNone, true, true, "Color=3, Style=2, Width=5, Pen=4"},
        {"the entity's override wins", "Color=7, Style=255, Width=255, Pen=1", true, false,
         "Color=7, Style=2, Width=5, Pen=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZVModellerResult<ZVModellerShape> edge = ZVModellerEdgeMaker::Line({0, 0, 0}, {10, 0, 0});
        ASSERT_TRUE(edge.ok());
        ZVModellerAttributes::SetString(*edge, Attribs::kAttr, "Color=3, Style=2, Width=5, Pen=4");
        ZVModellerAttributes::SetString(*edge, Attribs::kAttrMod, c.mod);
        if (c.keep) Attribs::DontOverrideAttr(*edge);
        ZVEntity* made = ZVSolidHiddenLines::MakeEntityFromEdge(store(), nullptr, *edge, false, c.honour, &view);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(Attribs::MakeNetAttribText(*made), c.made);
    }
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

// Extraction as seen along the normal of a plane at height 5 turned a quarter about Z: the top edges of a
// block become lines on the visible level, the bottom ones on the hidden level only when hidden lines are
// asked for, all lying in the plane over the block's own plan (not turned twice), with the group's colour;
// a line of the selection is passed over, the block keeps its edges, and one undo takes every curve away.
TEST_F(ZVSolidHiddenLinesTest, ExtractionPutsEachGroupOnItsLevelInModelSpace) {
    ZVSolid* solid = InsertBox();
    ASSERT_NE(solid, nullptr);
    ZVLine* other = Line({0, 0, 0}, {50, 0, 0});
    doc.NoteState(true);
    const std::size_t edges = solid->GetEdgeEntities().size();
    ZVMatrix plane;
    plane.Rotate(std::numbers::pi / 2, ZVCoord(0, 0, 1));
    plane.Translate(0, 0, 5);
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "with hidden lines" : "visible only");
        ZVLevel* seen = AddLevel(doc, hidden ? 12 : 2, "Visible");
        ZVLevel* behind = AddLevel(doc, hidden ? 13 : 3, "Hidden");
        doc.NoteState(true);
        std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> targets;
        for (auto& t : targets) t.level = seen;
        targets[ZVHiddenLineExtraction::kHidden].level = behind;
        targets[ZVHiddenLineExtraction::kHiddenTangent].level = behind;
        targets[ZVHiddenLineExtraction::kHidden].attrib.colour = 4;
        ZVHiddenLineExtraction::Options options;
        options.hidden = hidden;
        options.precise = true;
        const auto outcome =
            ZVHiddenLineExtraction::Extract(store(), {solid, other}, plane, options, targets);
        EXPECT_TRUE(outcome.failed.empty());
        double seenLength = 0, hiddenLength = 0;
        for (ZVEntity* e : outcome.made) {
            const ZVLine* line = ZVLine::downcast(e);
            ASSERT_NE(line, nullptr);
            for (const ZVCoord& p : {line->GetWorldStart(), line->GetWorldEnd()}) {
                EXPECT_NEAR(p.z(), 5.0, 1e-9);
                EXPECT_GT(p.x(), -1e-6);
                EXPECT_LT(p.x(), 30 + 1e-6);
                EXPECT_GT(p.y(), -1e-6);
                EXPECT_LT(p.y(), 20 + 1e-6);
            }
            const double length = (line->GetWorldEnd() - line->GetWorldStart()).Magnitude();
            ZVBasicAttrib attrib;
            e->GetNetAttrib(attrib);
            if (e->GetLevel() == behind) {
                hiddenLength += length;
                EXPECT_EQ(attrib.colour, 4);
            } else {
                EXPECT_EQ(e->GetLevel(), seen);
                seenLength += length;
            }
        }
        EXPECT_NEAR(seenLength, 100.0, 1e-6);
        EXPECT_NEAR(hiddenLength, hidden ? 100.0 : 0.0, 1e-6);
        if (!hidden) {
            EXPECT_TRUE(behind->entities().empty()) << "an empty group touches no level";
        }
        EXPECT_EQ(solid->GetEdgeEntities().size(), edges);

        doc.NoteState(true);
        ASSERT_TRUE(store().undo());
        EXPECT_TRUE(seen->entities().empty());
        EXPECT_TRUE(behind->entities().empty());
    }
    EXPECT_TRUE(ZVHiddenLineExtraction::Extract(store(), {other}, plane, {}, {}).made.empty());
}

// Edges marked smooth are tangent lines where their faces are not seen edge on (a box seen at a slant):
// without the tangent groups they are not made at all (not made as ordinary lines), with them they go to the
// tangent group's level and the other groups are the same.
TEST_F(ZVSolidHiddenLinesTest, ExtractionMakesSmoothEdgesOnlyInTheTangentGroups) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 30, 20, 10);
    ASSERT_TRUE(box.ok());
    ZVModellerAttribTable table;
    using Owner = ZVModellerAttribTable::Owner;
    for (int key = 1; key <= ZVModellerBodyKeys::Count(*box, ZVSubShapeKind::kEdge); ++key) {
        const ZVModellerShape edge = ZVModellerBodyKeys::Get(*box, ZVSubShapeKind::kEdge, key);
        const auto a = ZVModellerEdgeQuery::StartPoint(edge), b = ZVModellerEdgeQuery::EndPoint(edge);
        ASSERT_TRUE(a && b);
        if (a->z() > 5 && b->z() > 5) table.Set({Owner::kEdge, key}, "ZVSMOOTH", std::string(""));
    }
    ZVSolid* solid = doc.InsertBody(*box, table);
    ASSERT_NE(solid, nullptr);
    ZVMatrix slant;
    slant.Rotate(0.5, ZVCoord(1, 0, 0));
    slant.Rotate(0.4, ZVCoord(0, 1, 0));
    double plainLength[2] = {0, 0};
    for (const bool tangent : {false, true}) {
        SCOPED_TRACE(tangent ? "tangent groups" : "no tangent groups");
        ZVLevel* plain = AddLevel(doc, tangent ? 20 : 10, "Plain");
        ZVLevel* smooth = AddLevel(doc, tangent ? 21 : 11, "Smooth");
        std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> targets;
        for (auto& t : targets) t.level = plain;
        targets[ZVHiddenLineExtraction::kVisibleTangent].level = smooth;
        ZVHiddenLineExtraction::Options options;
        options.tangent = tangent;
        options.precise = true;
        const auto outcome = ZVHiddenLineExtraction::Extract(store(), {solid}, slant, options, targets);
        EXPECT_TRUE(outcome.failed.empty());
        for (ZVEntity* e : plain->entities()) plainLength[tangent] += e->Length();
        double smoothLength = 0;
        for (ZVEntity* e : smooth->entities()) smoothLength += e->Length();
        if (tangent)
            EXPECT_GT(smoothLength, 10.0);
        else
            EXPECT_EQ(smoothLength, 0.0);
    }
    EXPECT_GT(plainLength[0], 10.0);
    EXPECT_NEAR(plainLength[0], plainLength[1], 1e-6) << "smooth edges never join the ordinary groups";
}

// A block whose faces carry "ZVNOPHL" neither shows nor hides: extracted from above with a smaller block
// below it, only the lower block's top outline comes out, as visible lines.
TEST_F(ZVSolidHiddenLinesTest, ABlockWhoseFacesAreLeftOutAddsNoEdgesAndHidesNothing) {
    auto upper = ZVModellerPrimitives::Box({0, 0, 0}, 30, 30, 10);
    auto lower = ZVModellerPrimitives::Box({10, 10, -20}, 10, 10, 10);
    ASSERT_TRUE(upper.ok() && lower.ok());
    ZVModellerAttribTable table;
    for (int key = 1; key <= ZVModellerBodyKeys::Count(*upper, ZVSubShapeKind::kFace); ++key)
        table.Set({ZVModellerAttribTable::Owner::kFace, key}, ZVSolidHiddenLines::kNoHiddenLines,
                  std::string(ZVSolidHiddenLines::kNoHiddenLines));
    ZVSolid* left = doc.InsertBody(*upper, table);
    ZVSolid* seen = doc.InsertBody(*lower);
    ASSERT_TRUE(left && seen);
    ZVLevel* out = AddLevel(doc, 7, "Out");
    std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> targets;
    for (auto& t : targets) t.level = out;
    ZVHiddenLineExtraction::Options options;
    options.hidden = true;
    options.precise = true;
    const auto outcome = ZVHiddenLineExtraction::Extract(store(), {left, seen}, ZVMatrix(), options, targets);
    EXPECT_TRUE(outcome.failed.empty());
    double length = 0;
    for (ZVEntity* e : outcome.made) {
        const ZVLine* line = ZVLine::downcast(e);
        ASSERT_NE(line, nullptr);
        for (const ZVCoord& p : {line->GetWorldStart(), line->GetWorldEnd()}) {
            EXPECT_GT(p.x(), 10 - 1e-6) << "nothing of the upper block";
            EXPECT_LT(p.x(), 20 + 1e-6);
        }
        length += (line->GetWorldEnd() - line->GetWorldStart()).Magnitude();
    }
    EXPECT_NEAR(length, 40.0 + 40.0, 1e-6) << "the lower block's top seen and its bottom hidden by itself";
}

// Escape during an extraction: the run asks at each of its steps (one per solid as its lines are read)
// whether to go on. Told to stop at any of those questions it makes nothing, says it stopped and asks no
// more; asked nothing, the same extraction makes both outlines.
TEST_F(ZVSolidHiddenLinesTest, AnExtractionStoppedAtAnyStepMakesNothing) {
    auto a = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    auto b = ZVModellerPrimitives::Box({20, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(a.ok() && b.ok());
    ZVSolid* first = doc.InsertBody(*a);
    ZVSolid* second = doc.InsertBody(*b);
    ASSERT_TRUE(first && second);
    ZVLevel* out = AddLevel(doc, 7, "Out");
    doc.NoteState(true);
    std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> targets;
    for (auto& t : targets) t.level = out;
    ZVHiddenLineExtraction::Options options;
    options.precise = true;
    const auto run = [&](int stopAt, int& asked, std::vector<int>& percents) {
        return ZVHiddenLineExtraction::Extract(
            store(), {first, second}, ZVMatrix(), options, targets, [&] { return ++asked != stopAt; },
            [&](int percent) { percents.push_back(percent); });
    };
    int questions = 0;
    std::vector<int> percents;
    const auto through = run(0, questions, percents);
    EXPECT_FALSE(through.stopped);
    EXPECT_EQ(through.made.size(), 8u) << "both tops";
    EXPECT_GE(questions, 2) << "at least one question per solid";
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    doc.NoteState(true);
    ASSERT_TRUE(store().undo());
    ASSERT_TRUE(out->entities().empty());

    for (int stopAt = 1; stopAt <= questions; ++stopAt) {
        SCOPED_TRACE(testing::Message() << "stopped at question " << stopAt);
        int asked = 0;
        std::vector<int> heard;
        const auto stopped = run(stopAt, asked, heard);
        EXPECT_TRUE(stopped.stopped);
        EXPECT_TRUE(stopped.made.empty());
        EXPECT_TRUE(out->entities().empty());
        EXPECT_EQ(asked, stopAt) << "no question after the answer to stop";
    }
}

}  // namespace
