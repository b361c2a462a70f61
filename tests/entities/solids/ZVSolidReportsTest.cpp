// A solid's answers to the entity services: its verify report (the check made in memory), its
// macro export as a composite of its edges, its burst into plain curves where the solid shows
// them, its box, and the bodies and edges it hands to hidden-line work.
#include <gtest/gtest.h>

#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "display/ZVModellingMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/solids/ZVArcEdge.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerAttributes.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

namespace {

using Kind = ZVSubShapeKind;

class ZVSolidReportsTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        doc.NoteState(true);
    }
    // An ASSERT cannot be used in a function that returns a value, so a null solid is reported
    // here but still handed back. Callers that cannot go on without one assert it themselves.
    ZVSolid* Insert(const ZVModellerResult<ZVModellerShape>& body) {
        EXPECT_TRUE(body.ok());
        ZVSolid* solid = doc.InsertBody(*body);
        EXPECT_NE(solid, nullptr);
        return solid;
    }
    // The box is built at the origin and then moved, so it fills x 100 to 110, y 0 to 20 and z 0
    // to 30. An answer that ignored the solid's placement would be out by 100 in x.
    ZVSolid* PlacedBox() {
        ZVSolid* solid = Insert(ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30));
        ZVMatrix shift;
        shift.Translate(100, 0, 0);
        EXPECT_EQ(solid->XForm(shift, ZVS::Rigid, nullptr, nullptr), 0);
        doc.NoteState(true);
        return solid;
    }
    // Exports to a temporary file and returns its text. The file is closed before it is read back
    // so that buffered output has reached it, and removed afterwards because each call uses the
    // same name.
    static std::string Exported(ZVSolid& solid) {
        const std::string path = ::testing::TempDir() + "/solid_export.zml";
        ZVStdioFile file;
        EXPECT_TRUE(file.Open(path).ok());
        solid.Export(&file, 0, 0);
        EXPECT_TRUE(file.Close().ok());
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        std::filesystem::remove(path);
        return text.str();
    }
    // The line end is part of the search, so this finds a message only where nothing follows it on
    // its line. Messages that carry a value, such as the facet count, are searched for directly
    // with the value or a space after them.
    static bool Has(const std::string& text, unsigned id) {
        return text.find(ZVWinApp::LoadString(id) + "\r\n") != std::string::npos;
    }
};

TEST_F(ZVSolidReportsTest, TheVerifyReportSaysWhatTheBodyIs) {
    ZVSolid* solid = PlacedBox();
    std::string text;
    int line = 1;
    ASSERT_EQ(solid->OnVerifyEntity(text, line), 0);
    for (unsigned id : {10771u, 10773u, 10774u, 10776u, 20437u}) EXPECT_TRUE(Has(text, id)) << id << "\n" << text;
    // 10772 and 10773 stand against each other: this exact box gets 10773, and the tolerant box
    // further down gets 10772.
    for (unsigned id : {10770u, 10769u, 10772u, 10775u, 10777u}) EXPECT_FALSE(Has(text, id)) << id;
    // Facets are counted when there are any.
    EXPECT_TRUE(Has(text, 20448) || text.find(ZVWinApp::LoadString(20446) + " ") != std::string::npos);
    solid->FacetFaces();
    // Cleared so that a match below can come only from the new report.
    text.clear();
    ASSERT_EQ(solid->OnVerifyEntity(text, line), 0);
    EXPECT_NE(text.find(ZVWinApp::LoadString(20446) + " "), std::string::npos) << text;
    EXPECT_FALSE(Has(text, 20448));

    // An unloaded solid says so, and nothing of a check.
    solid->SetBodySerial(999);
    text.clear();
    ASSERT_EQ(solid->OnVerifyEntity(text, line), 0);
    EXPECT_TRUE(Has(text, 10770));
    EXPECT_FALSE(Has(text, 10771));
}

// A solid with render options reports its material, each colour as red, green and blue.
TEST_F(ZVSolidReportsTest, TheVerifyReportGivesTheMaterialOfTheRenderOptions) {
    ZVSolid* solid = PlacedBox();
    // All the numbers differ, so a report that swapped two colours, or the order within one, would
    // fail.
    const int colour[3] = {10, 20, 30}, ambient[3] = {1, 2, 3}, diffuse[3] = {4, 5, 6}, specular[3] = {7, 8, 9};
    solid->SetMaterial(nullptr, colour, ambient, diffuse, specular, 40, 50, "Brass");
    std::string text;
    int line = 1;
    ASSERT_EQ(solid->OnVerifyEntity(text, line), 0);
    EXPECT_FALSE(Has(text, 20437)) << text;
    // Builds a whole report line: the message, its values and the line end.
    const auto said = [](unsigned id, const std::string& rest) { return ZVWinApp::LoadString(id) + rest + "\r\n"; };
    for (const std::string& expected :
         {said(20447, " Brass"), said(20440, " 10 20 30"), said(20441, " 1 2 3"), said(20442, " 4 5 6"),
          said(20443, " 7 8 9"), said(20444, " 40"), said(20445, " 50")})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // The expected lines are built with the same LoadString the report may draw on, so an id
    // without an entry could go unnoticed. The catalog file itself is therefore searched for each
    // id. The newline in front ties the id to the start of a line, so that 20440 is not found
    // inside a longer number.
    std::ostringstream catalog;
    catalog << std::ifstream(ZV_TEST_CATALOG).rdbuf();
    for (unsigned id : {20438u, 20440u, 20441u, 20442u, 20443u, 20444u, 20445u, 20447u})
        EXPECT_NE(catalog.str().find("\n" + std::to_string(id) + " = "), std::string::npos) << id << " is in the catalog";
    EXPECT_EQ(text.find(ZVWinApp::LoadString(20438)), std::string::npos) << "no texture, no texture line";
}

// A face reports the render options it has itself, not its solid's, and its own facet triangles.
TEST_F(ZVSolidReportsTest, AFacesVerifyReportGivesItsOwnRenderOptionsAndFacets) {
    ZVSolid* solid = PlacedBox();
    solid->FacetFaces();
    const std::vector<ZVSolidFace*> faces = solid->GetFaces();
    ASSERT_GE(faces.size(), 2u);
    ZVSolidFace* copper = faces[0];
    ZVSolidFace* plain = faces[1];
    const int colour[3] = {11, 22, 33}, ambient[3] = {3, 2, 1}, diffuse[3] = {6, 5, 4}, specular[3] = {9, 8, 7};
    copper->SetMaterial(nullptr, colour, ambient, diffuse, specular, 15, 25, "Copper");
    // Giving a face a material must not create render options on its solid. The last check of this
    // test relies on that.
    ASSERT_EQ(solid->GetRenderOptions(), nullptr);
    // Takes any entity, so faces and the solid go through the same call, each with a fresh text
    // and line count.
    const auto report = [](ZVEntity& entity) {
        std::string text;
        int line = 1;
        EXPECT_EQ(entity.OnVerifyEntity(text, line), 0);
        return text;
    };
    const auto said = [](unsigned id, const std::string& rest) { return ZVWinApp::LoadString(id) + rest + "\r\n"; };

    const std::string text = report(*copper);
    EXPECT_FALSE(Has(text, 20437)) << text;
    // Each triangle takes four integers, the corner count 3 and three point indices, so a face of
    // two triangles has 8 entries and 8 / 4 = 2.
    const std::size_t triangles = copper->GetFacetFaces().size() / 4;
    ASSERT_GT(triangles, 0u);
    for (const std::string& expected :
         {said(20447, " Copper"), said(20440, " 11 22 33"), said(20441, " 3 2 1"), said(20442, " 6 5 4"),
          said(20443, " 9 8 7"), said(20444, " 15"), said(20445, " 25"), said(20446, " " + std::to_string(triangles))})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(text.find(ZVWinApp::LoadString(20438)), std::string::npos) << "no texture, no texture line";

    // The other face and the solid have none of their own; a face without facets says so.
    plain->ClearFacetData();
    const std::string other = report(*plain);
    EXPECT_TRUE(Has(other, 20437)) << other;
    EXPECT_TRUE(Has(other, 20448)) << other;
    EXPECT_EQ(other.find(ZVWinApp::LoadString(20447)), std::string::npos) << other;
    EXPECT_TRUE(Has(report(*solid), 20437));
}

// A body whose edge tolerance is above the coincident distance is tolerant, and the report gives the
// largest tolerance.
TEST_F(ZVSolidReportsTest, ATolerantBodyIsReportedWithItsLargestTolerance) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    TopExp_Explorer edge(box, TopAbs_EDGE);
    ASSERT_TRUE(edge.More());
    // The explorer's edge shares its underlying shape with the box, so raising the tolerance here
    // changes the box too. It has to happen before the body is inserted.
    BRep_Builder().UpdateEdge(TopoDS::Edge(edge.Current()), 0.01);
    ZVSolid* solid = doc.InsertBody(ZVModellerShapeAccess::Wrap(box));
    ASSERT_NE(solid, nullptr);
    std::string text;
    int line = 1;
    ASSERT_EQ(solid->OnVerifyEntity(text, line), 0);
    EXPECT_TRUE(Has(text, 10772)) << text;
    EXPECT_FALSE(Has(text, 10773)) << text;
    EXPECT_NE(text.find(ZVWinApp::FormatString(10630, {0.01}) + "\r\n"), std::string::npos) << text;
}

TEST_F(ZVSolidReportsTest, TheExportIsACompositeOfTheEdgesWithTheLongLineOnlyForSetAttributes) {
    ZVSolid* solid = PlacedBox();
    // Runs the four setters through member pointers. With all of them at 255 the composite line
    // stops after the level name, as checked below.
    for (auto set : {&ZVEntity::SetColor, &ZVEntity::SetStyle, &ZVEntity::SetPen, &ZVEntity::SetWidth})
        ASSERT_EQ((solid->*set)(255), 0);
    std::string text = Exported(*solid);
    const std::string head = "COMPOSITE hComposite, \"From " + solid->GetTypeString() + "\", 9, ";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    // Cut at the end of the line, so that the comparison also proves nothing follows the level
    // name.
    const std::string composite = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(composite, head + level->GetZVMLLevelName());
    std::size_t added = 0;
    for (std::size_t p = text.find("ADDCOMPOSITE"); p != std::string::npos; p = text.find("ADDCOMPOSITE", p + 1))
        ++added;
    // One for each of the box's 12 edges.
    EXPECT_EQ(added, 12u);

    // A single attribute other than 255 is enough to bring out the long form, in which the others
    // are written too. The width is the last value, 3.
    ASSERT_EQ(solid->SetWidth(3), 0);
    text = Exported(*solid);
    EXPECT_NE(text.find(head + level->GetZVMLLevelName() + ", 255, 255, 0, 0, 255, 3\n"), std::string::npos) << text;
}

TEST_F(ZVSolidReportsTest, ABurstMakesPlainCurvesWhereTheSolidShowsItsEdges) {
    struct Case {
        const char* name;
        ZVModellerResult<ZVModellerShape> body;
        std::size_t lines, arcs;
    };
    Case cases[] = {
        {"a box", ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30), 12, 0},
        // Its side's four flowlines (the default count) become lines too.
        {"a cylinder", ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 8), 4, 2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVSolid* solid = Insert(c.body);
        ASSERT_NE(solid, nullptr);
        // After the shift the box covers x 100 to 110 and the cylinder 95 to 105. Unmoved they
        // would reach no further than 10 and 5, so the limit of 80 below tells the two places
        // apart.
        ZVMatrix shift;
        shift.Translate(100, 0, 0);
        ASSERT_EQ(solid->XForm(shift, ZVS::Rigid, nullptr, nullptr), 0);
        // A colour set on the solid alone, to show that the burst passes it on to each piece.
        ASSERT_EQ(solid->SetColor(4), 0);
        ZVAtomSet<ZVEntity> pieces;
        ASSERT_EQ(solid->BurstTo(pieces), 0);
        std::size_t lines = 0, arcs = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            ZVEntity* piece = pieces.at(i);
            EXPECT_EQ(piece->GetColor(), 4);
            // With the solid's own edge types ruled out, what is counted below are independent
            // curves.
            EXPECT_EQ(ZVLineEdge::downcast(piece), nullptr);
            EXPECT_EQ(ZVArcEdge::downcast(piece), nullptr);
            if (ZVLine::downcast(piece)) ++lines;
            if (ZVArc::downcast(piece)) ++arcs;
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(arcs, c.arcs);
        // Each piece lies where the solid showed its edge or flowline.
        const std::vector<ZVEntity*> edges = solid->GetWireframe();
        // The loop pairs pieces and wireframe by index, so it needs equal counts and also checks
        // that the burst keeps the wireframe's order.
        ASSERT_EQ(edges.size(), pieces.size());
        for (std::size_t i = 0; i < edges.size(); ++i) {
            ZVCoord a, b, p, q;
            ASSERT_EQ(edges[i]->EndPts(a, b, nullptr), 0);
            ASSERT_EQ(pieces.at(i)->EndPts(p, q, nullptr), 0);
            // Start is compared with start and end with end, so a piece running the other way
            // along a line would fail as well.
            EXPECT_LT((a - p).Magnitude() + (b - q).Magnitude(), 1e-9);
            EXPECT_GT(p.x(), 80.0) << "moved with the solid";
        }
    }
}

TEST_F(ZVSolidReportsTest, TheBoxIsThatOfTheEdgesAndNothingWithoutThem) {
    ZVSolid* solid = PlacedBox();
    // The corners start inside out, with the low one far above the high one, so the bounds found
    // can only come from the solid.
    ZVCoord lo(1e10, 1e10, 1e10), hi(-1e10, -1e10, -1e10);
    ASSERT_EQ(solid->BBox(lo, hi, nullptr, nullptr), 0);
    EXPECT_LT((lo - ZVCoord(100, 0, 0)).Magnitude(), 1e-6);
    EXPECT_LT((hi - ZVCoord(110, 20, 30)).Magnitude(), 1e-6);

    ZVSolid empty;
    ZVCoord a(1, 2, 3), b(4, 5, 6);
    // A solid without edges still reports success and leaves the caller's corners as they were,
    // which lets a caller gather the box of several entities in one pair of corners.
    ASSERT_EQ(empty.BBox(a, b, nullptr, nullptr), 0);
    EXPECT_EQ(a, ZVCoord(1, 2, 3));
    EXPECT_EQ(b, ZVCoord(4, 5, 6));
}

TEST_F(ZVSolidReportsTest, HiddenLineWorkGetsACopyOfTheBodyWithItsSmoothEdgesMarked) {
    ZVSolid* solid = Insert(ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 8));
    ASSERT_NE(solid, nullptr);
    ZVEntity* top = solid->GetEdgeEntities().front();
    auto* arc = ZVArcEdge::downcast(top);
    ASSERT_NE(arc, nullptr);
    // The mark is set on the edge entity, not on the body. MakeBodies has to carry it over to the
    // matching edge of the copy, where it shows as a "ZVSMOOTH" string attribute.
    arc->SetHLRSmooth(true);
    std::vector<ZVModellerShape> bodies;
    solid->MakeBodies(bodies, nullptr, false, false, false, false, false, nullptr, nullptr, false);
    ASSERT_EQ(bodies.size(), 1u);
    // A separate shape, so marking its edges does not touch the solid's own body. The equal volume
    // shows that the copy is still the whole cylinder.
    EXPECT_FALSE(bodies[0].IsSame(solid->GetBody()));
    EXPECT_NEAR(ZVModellerSolidOps::Volume(bodies[0]), ZVModellerSolidOps::Volume(solid->GetBody()), 1e-6);
    int smooth = 0;
    // Body keys count from 1 up to and including the number of edges.
    for (int key = 1; key <= ZVModellerBodyKeys::Count(bodies[0], Kind::kEdge); ++key)
        if (ZVModellerAttributes::FindString(ZVModellerBodyKeys::Get(bodies[0], Kind::kEdge, key), "ZVSMOOTH"))
            ++smooth;
    // Exactly one: the marked edge came through and the others were not marked along with it.
    EXPECT_EQ(smooth, 1);

    std::vector<ZVModellerShape> edges;
    solid->MakeEdges(edges, nullptr);
    EXPECT_EQ(edges.size(), solid->GetWireframe().size());
    EXPECT_EQ(solid->GetWireframe().size(), 2u + 4u) << "two circles and the side's four flowlines";
}

// A location on an edge of the solid follows the plain curve the burst makes of that edge.
TEST_F(ZVSolidReportsTest, WhatFollowedAnEdgeFollowsItsPlainCurveAfterABurst) {
    ZVSolid* solid = PlacedBox();
    ZVEntity* edge = solid->GetEdgeEntities().front();
    ZVLine* owner = Line(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    auto* loc = store().create<ZVEntityLoc>(ZVCoord(0, 0, 0), E(edge), nullptr, owner);
    // Done before the burst, and the check after it makes sure the location really refers to the
    // edge. Otherwise the final comparison would not show a change from edge to plain line.
    ASSERT_TRUE(loc->OnAddToDocument(&doc));
    ASSERT_EQ(loc->GetEntity().CastToGAtom(), edge);
    ZVAtomSet<ZVEntity> pieces;
    ASSERT_EQ(solid->BurstTo(pieces), 0);
    ASSERT_EQ(pieces.size(), 12u);
    // The edge was the first of the solid's edges, and its curve is the first piece.
    EXPECT_EQ(loc->GetEntity().CastToGAtom(), pieces.at(0)) << "the plain line of the first edge";
}

TEST_F(ZVSolidReportsTest, InADrawingInstanceTheFacesAndEdgesDrawUnderTheSolidsPlacedSegment) {
    ZVSolid* solid = PlacedBox();
    ZVDrawInst& inst = *store().create<ZVDrawInst>(nullptr, ZVEntityAttrib());
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Opened and closed at once just to get a key, which then serves as both model keys of the
    // instance.
    const long instance = db.OpenSegment("instance");
    inst.SetModelKeys(instance, instance);
    db.CloseSegment();
    // Climbs from a segment through its owners until it meets the wanted one or runs out, at 0 or
    // at a failed lookup. The starting key itself is not compared, so a segment does not count as
    // being under itself.
    const auto under = [&db](long key, long owner) {
        for (long k = db.ShowOwner(key); k != 0 && k != kZVGFailed; k = db.ShowOwner(k))
            if (k == owner) return true;
        return false;
    };
    const std::vector<ZVSolidFace*> faces = solid->GetFaces();
    const std::vector<ZVEntity*> edges = solid->GetEdgeEntities();
    ASSERT_EQ(faces.size(), 6u);
    ASSERT_EQ(edges.size(), 12u);

    // A pass by hidden-line kind draws the solid's place but none of its faces or edges.
    solid->AddToDrawInst(&inst, true, false, true);
    EXPECT_NE(inst.GetDisplayKey(solid), 0);
    EXPECT_EQ(inst.GetDisplayKey(faces[0]), 0);
    EXPECT_EQ(inst.GetDisplayKey(edges[0]), 0);

    // The same instance as in the pass above, this time with every flag off, so the faces and
    // edges that had no display key must now get one.
    solid->AddToDrawInst(&inst, false, false, false);
    const long own = inst.GetDisplayKey(solid);
    ASSERT_NE(own, 0);
    // The lookup has to work both ways, from entity to key and from key back to entity.
    EXPECT_EQ(inst.DisplayedEntity(own), solid);
    const ZVGAttributes* attributes = db.Attributes(own);
    // The two checks come before the matrix is read: a segment may have no attributes, and
    // attributes may have no modelling matrix of their own.
    ASSERT_NE(attributes, nullptr);
    ASSERT_TRUE(attributes->modelling.has_value());
    EXPECT_EQ(*attributes->modelling, ToGraphicsMatrix(solid->GetMatrix()));
    // The first and last of each list stand for the rest.
    for (const ZVEntity* e :
         std::vector<const ZVEntity*>{faces.front(), faces.back(), edges.front(), edges.back()}) {
        const long drawn = inst.GetDisplayKey(e);
        ASSERT_NE(drawn, 0);
        EXPECT_TRUE(under(drawn, own));  // so each takes the solid's matrix
    }

    // A blanked solid adds nothing.
    ZVSolid* blanked = Insert(ZVModellerPrimitives::Box({0, 0, 0}, 5, 5, 5));
    ASSERT_TRUE(inst.add_blanked(blanked));
    // Called with the flags that drew everything for the first solid, so the missing keys can only
    // be due to the blanking.
    blanked->AddToDrawInst(&inst, false, false, false);
    EXPECT_EQ(inst.GetDisplayKey(blanked), 0);
    for (const ZVSolidFace* face : blanked->GetFaces()) EXPECT_EQ(inst.GetDisplayKey(face), 0);
}

TEST_F(ZVSolidReportsTest, TheBrowserRowsCountTheEdgesAndFacesWithANodeForEach) {
    ZVSolid* solid = PlacedBox();
    ZVDoctorNode node(solid);
    // The rows searched below are looked up after the node is expanded. A label that is not there
    // gives a negative row, which is why each one is tested against 0 before it is used as an
    // index.
    ASSERT_GT(node.Expand(), 0u);
    const int edges = node.Find("Edges(12)", -1);
    const int faces = node.Find("Faces(6)", -1);
    ASSERT_GE(edges, 0);
    ASSERT_GE(faces, 0);
    // The count in the label and the number of child rows are checked separately, so neither can
    // be wrong behind the other.
    EXPECT_EQ(node.Children(edges).size(), 12u);
    EXPECT_EQ(node.Children(faces).size(), 6u);
    // Each face row must hold a node of its own, not just text.
    for (int row : node.Children(faces)) EXPECT_TRUE(node.Rows()[row].node);
    for (const char* label : {"Closed", "Manifold"}) {
        const int row = node.Find(label, -1);
        ASSERT_GE(row, 0) << label;
        EXPECT_EQ(node.Rows()[row].value, "1") << label;
    }
    EXPECT_GE(node.Find("Body", -1), 0);
    EXPECT_GE(node.Find("Features(0)", -1), 0);
}

}  // namespace
