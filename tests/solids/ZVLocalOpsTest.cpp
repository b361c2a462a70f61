// The local operations on solids of a part: a hole made smaller in one undoable solids state with
// its face entity kept, the LOCALOP line that replays it, and the bad lines that change nothing.
#include "solids/ZVLocalOps.h"

#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "app/documents/ZVPartDump.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/solids/ZVSolid.h"
#include "macro/ZVMLInterpreter.h"
#include "modeller/ZVInterruptChecker.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaceAnalysis.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVSuppressErrors.h"
#include "tests/support/ZVPartFixture.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPlate = 40.0 * 40.0 * 10.0;

class ZVLocalOpsTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        ZVLocalOps::Install();
        doc.NoteState(true);
    }
    void TearDown() override {
        ZVLocalOps::Uninstall();
        ZVPartTestFixture::TearDown();
    }
    // A 40 x 40 x 10 plate with a radius-5 hole through (20, 20).
    ZVSolid* InsertPlate() {
        auto plate = ZVModellerPrimitives::Box({0, 0, 0}, 40, 40, 10);
        auto drill = ZVModellerPrimitives::Cylinder({20, 20, -1}, {0, 0, 1}, 5, 12);
        EXPECT_TRUE(plate.ok() && drill.ok());
        auto holed = ZVModellerPrimitives::Subtract(*plate, *drill);
        EXPECT_TRUE(holed.ok());
        ZVSolid* solid = doc.InsertBody(holed->body);
        EXPECT_NE(solid, nullptr);
        doc.NoteState(true);
        return solid;
    }
    static ZVSolidFace* HoleFace(const ZVSolid& solid) {
        for (ZVSolidFace* f : solid.GetFaces()) {
            auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
            if (frame.ok() && !frame->has_value()) return f;
        }
        return nullptr;
    }
    static double Volume(const ZVSolid& solid) { return ZVModellerSolidOps::Volume(solid.GetBody(true)); }
    ZVStatus RunText(const std::string& text) {
        ZVMLInterpreter run(doc);
        return run.RunText(text, "localop.zml");
    }
};

TEST_F(ZVLocalOpsTest, AHoleTakesItsNewRadiusInOneUndoableStateAndKeepsItsFaceEntity) {
    ZVSolid* solid = InsertPlate();
    ZVSolidFace* hole = HoleFace(*solid);
    ASSERT_NE(hole, nullptr);
    const unsigned long id = hole->GetID();
    EXPECT_NEAR(ZVLocalOps::HoleRadius(*hole), 5, 1e-9);
    std::string reason;
    ASSERT_EQ(ZVLocalOps::Hole(*hole, 4, reason), 0) << reason;
    EXPECT_EQ(doc.GetSolids().GetPart()->CurrentStateName().rfind("Chain Select", 0), 0u);
    doc.NoteState(true);
    EXPECT_NEAR(Volume(*solid), kPlate - kPi * 16 * 10, 1e-6);
    ZVSolidFace* after = HoleFace(*solid);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetID(), id) << "the hole keeps its face entity";
    EXPECT_NEAR(ZVLocalOps::HoleRadius(*after), 4, 1e-9);

    ASSERT_TRUE(doc.Undo());
    EXPECT_NEAR(Volume(*solid), kPlate - kPi * 25 * 10, 1e-6);
    EXPECT_EQ(ZVLocalOps::Statement("HoleDemo", 4, {after}),
              "LOCALOP \"HoleDemo\", 4, " + std::to_string(id) + "\n\n");

    // The recorded line does the same work again.
    const ZVStatus replayed = RunText(ZVLocalOps::Statement("HoleDemo", 4, {HoleFace(*solid)}));
    ASSERT_TRUE(replayed.ok()) << replayed.error().message;
    EXPECT_NEAR(Volume(*solid), kPlate - kPi * 16 * 10, 1e-6);
}

// A plate with nine holes, one made smaller with faces faceted only when asked: the faces the offset
// rebuilt just as they were (the other walls, the sides) keep their meshes, the picked wall and the
// top and bottom it runs through are left to be meshed afresh, and every mesh then equals the one a
// fresh mesh of the whole solid gives.
TEST_F(ZVLocalOpsTest, AHoleKeepsTheMeshesOfTheFacesItLeavesAsTheyWere) {
    ZVSolidsCfgVars& settings = ZVSolidsSettings::CfgVars();
    const std::int32_t kept = settings.bAlwaysFacet;
    settings.bAlwaysFacet = 0;
    auto plate = ZVModellerPrimitives::Box({0, 0, 0}, 60, 60, 10);
    ASSERT_TRUE(plate.ok());
    ZVModellerShape body = *plate;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            auto drill = ZVModellerPrimitives::Cylinder({10.0 + 20 * i, 10.0 + 20 * j, -1}, {0, 0, 1}, 3, 12);
            ASSERT_TRUE(drill.ok());
            auto holed = ZVModellerPrimitives::Subtract(body, *drill);
            ASSERT_TRUE(holed.ok());
            body = holed->body;
        }
    ZVSolid* solid = doc.InsertBody(body);
    ASSERT_NE(solid, nullptr);
    (void)solid->FacetUnfacettedFaces();
    ASSERT_TRUE(solid->IsCompletelyFacetted(false));
    doc.NoteState(true);
    ZVSolidFace* picked = HoleFace(*solid);
    ASSERT_NE(picked, nullptr);

    std::string reason;
    ASSERT_EQ(ZVLocalOps::Hole(*picked, 2, reason), 0) << reason;
    settings.bAlwaysFacet = kept;
    int carried = 0, afresh = 0;
    for (const ZVSolidFace* f : solid->GetFaces()) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
        ASSERT_TRUE(frame.ok());
        const bool across = frame->has_value() && std::abs((*frame)->normal.z()) > 0.5;
        const bool changed = f == picked || across;
        EXPECT_EQ(f->NeedsToBeFacetted(), changed) << "face " << f->GetKey();
        (changed ? afresh : carried) += 1;
    }
    EXPECT_EQ(afresh, 3);
    EXPECT_EQ(carried, 12);

    (void)solid->FacetUnfacettedFaces();
    ASSERT_TRUE(solid->IsCompletelyFacetted(false));
    // A face's mesh as its triangles, each by its corners (to a micrometre) turned to start at the
    // least: the same mesh whatever order its nodes were told in.
    using Corner = std::array<long long, 3>;
    const auto triangles = [](const ZVSolidFace& f) {
        const std::vector<float>& p = f.GetFacetPoints();
        const std::vector<std::int32_t>& list = f.GetFacetFaces();
        std::vector<std::array<Corner, 3>> out;
        for (std::size_t d = 0; d < list.size(); d += static_cast<std::size_t>(list[d]) + 1) {
            EXPECT_EQ(list[d], 3);
            std::array<Corner, 3> t;
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    t[k][c] = std::llround(p[3 * static_cast<std::size_t>(list[d + 1 + k]) + c] * 1e3);
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            out.push_back(t);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    std::map<const ZVSolidFace*, std::vector<std::array<Corner, 3>>> meshes;
    for (const ZVSolidFace* f : solid->GetFaces()) meshes[f] = triangles(*f);
    (void)solid->FacetUnfacettedFaces(true);
    for (const ZVSolidFace* f : solid->GetFaces()) {
        EXPECT_FALSE(meshes.at(f).empty());
        EXPECT_EQ(triangles(*f), meshes.at(f)) << "face " << f->GetKey();
    }
}

TEST_F(ZVLocalOpsTest, ARefusedHoleOrABadLocalopLineChangesNothing) {
    ZVSolid* solid = InsertPlate();
    ZVSolid* other = InsertPlate();
    ZVSolidFace* hole = HoleFace(*solid);
    ASSERT_NE(hole, nullptr);
    const std::string id = std::to_string(hole->GetID());
    ZVSuppressErrors quiet;
    std::string reason;
    for (const double radius : {0.0, -1.0, std::nan("")}) {
        EXPECT_NE(ZVLocalOps::Hole(*hole, radius, reason), 0) << radius;
        EXPECT_FALSE(reason.empty());
    }
    // Past the plate's side: the offset fails its check and the state is given up.
    EXPECT_NE(ZVLocalOps::Hole(*hole, 25, reason), 0);
    EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
    struct Case {
        std::string line, says;
    };
    const Case cases[] = {
        {"LOCALOP \"Nothing\", 4, " + id + "\n", "no local operation"},
        {"LOCALOP \"HoleDemo\", 4, " + std::to_string(solid->GetID()) + "\n", "no face of a solid"},
        {"LOCALOP \"HoleDemo\", 4, 99999\n", "no entity with ID"},
        {"LOCALOP \"HoleDemo\", 4, " + id + ", " + std::to_string(HoleFace(*other)->GetID()) + "\n",
         "more than one solid"},
        {"LOCALOP \"HoleDemo\", 4\n", "3 arguments"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ZVStatus st = RunText(c.line);
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.error().message.find(c.says), std::string::npos) << st.error().message;
        EXPECT_NE(st.error().message.find("localop.zml"), std::string::npos) << st.error().message;
    }
    EXPECT_NEAR(Volume(*solid), kPlate - kPi * 25 * 10, 1e-6);
    EXPECT_NEAR(Volume(*other), kPlate - kPi * 25 * 10, 1e-6);
    EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
}

// Pruning the faces of a boss or of a pocket adds the feature as a new solid (a cylinder of radius 5
// and height 8) and leaves the block as it was; the LOCALOP line does the same.
TEST_F(ZVLocalOpsTest, PruningAFeaturesFacesAddsTheFeatureAsASolidAndKeepsTheBlock) {
    auto block = ZVModellerPrimitives::Box({0, 0, 0}, 40, 40, 10);
    auto slab = ZVModellerPrimitives::Box({0, 0, 10}, 40, 40, 8);
    auto pin = ZVModellerPrimitives::Cylinder({20, 20, 2}, {0, 0, 1}, 5, 30);
    ASSERT_TRUE(block.ok() && slab.ok() && pin.ok());
    auto pocket = ZVModellerPrimitives::Subtract(*block, *pin);
    auto tool = ZVModellerPrimitives::Subtract(*slab, *pin);
    ASSERT_TRUE(pocket.ok() && tool.ok());
    auto tall = ZVModellerPrimitives::Box({0, 0, 0}, 40, 40, 18);
    ASSERT_TRUE(tall.ok());
    auto boss = ZVModellerPrimitives::Subtract(*tall, tool->body);
    ASSERT_TRUE(boss.ok());
    struct Case {
        const char* what;
        ZVModellerShape body;
        double floorOrTop;  // the height of the feature's flat face
        bool replay;
    };
    const Case cases[] = {{"a pocket", pocket->body, 2, false}, {"a boss", boss->body, 18, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVSolid* solid = doc.InsertBody(c.body);
        ASSERT_NE(solid, nullptr);
        doc.NoteState(true);
        const double before = Volume(*solid);
        std::vector<ZVSolidFace*> faces;
        for (ZVSolidFace* f : solid->GetFaces()) {
            auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
            if (frame.ok() && (!frame->has_value() || std::abs((*frame)->centroid.z() - c.floorOrTop) < 1e-9))
                faces.push_back(f);
        }
        ASSERT_EQ(faces.size(), 2u);
        ZVEntity* made = nullptr;
        std::string reason;
        if (c.replay) {
            std::vector<const ZVEntity*> named(faces.begin(), faces.end());
            const std::vector<GAtom*> solids = doc.GetDatabase()->solid_list().elements();
            const ZVStatus st = RunText(ZVLocalOps::Statement("PruneDemo", 0, named));
            ASSERT_TRUE(st.ok()) << st.error().message;
            for (GAtom* a : doc.GetDatabase()->solid_list().elements())
                if (std::find(solids.begin(), solids.end(), a) == solids.end()) made = ZVSolid::downcast(a);
        } else {
            ASSERT_EQ(ZVLocalOps::Prune(faces, reason, &made), 0) << reason;
        }
        auto* feature = ZVSolid::downcast(made);
        ASSERT_NE(feature, nullptr);
        EXPECT_NEAR(Volume(*feature), kPi * 25 * 8, 1e-6);
        EXPECT_NEAR(Volume(*solid), before, 1e-9) << "the block is unchanged";
        EXPECT_EQ(doc.GetSolids().GetPart()->CurrentStateName().rfind("Prune", 0), 0u);
    }
}

// The border of a selection is every face next to it that is not selected: one face alone takes all
// its neighbours. A selection that is a whole shell has no border and bounds no feature; faces of two
// shells prune nothing and add no solid.
TEST_F(ZVLocalOpsTest, APruneGrowsItsBorderFacesAndStaysInOneShell) {
    auto tall = ZVModellerPrimitives::Box({0, 0, 0}, 40, 40, 18);
    auto slab = ZVModellerPrimitives::Box({0, 0, 10}, 40, 40, 8);
    auto pin = ZVModellerPrimitives::Cylinder({20, 20, 2}, {0, 0, 1}, 5, 30);
    ASSERT_TRUE(tall.ok() && slab.ok() && pin.ok());
    auto tool = ZVModellerPrimitives::Subtract(*slab, *pin);
    ASSERT_TRUE(tool.ok());
    auto boss = ZVModellerPrimitives::Subtract(*tall, tool->body);
    ASSERT_TRUE(boss.ok());
    const ZVModellerShape body = boss->body;
    int top = 0, side = 0, floor = 0;
    const int count = ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kFace);
    for (int key = 1; key <= count; ++key) {
        auto frame =
            ZVModellerFaces::PlanarFaceFrame(ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kFace, key));
        ASSERT_TRUE(frame.ok());
        if (!frame->has_value())
            side = key;
        else if (std::abs((*frame)->centroid.z() - 18) < 1e-9)
            top = key;
        else if (std::abs((*frame)->centroid.z() - 10) < 1e-9)
            floor = key;
    }
    ASSERT_TRUE(top && side && floor);
    const auto sorted = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    struct Case {
        std::vector<int> picked, border;
    };
    const Case cases[] = {{{top}, {side}}, {{side}, {top, floor}}, {{top, side}, {floor}}};
    for (const Case& c : cases)
        EXPECT_EQ(sorted(ZVModellerSolidOps::BorderFaces(body, c.picked)), sorted(c.border));

    std::vector<int> all;
    for (int key = 1; key <= count; ++key) all.push_back(key);
    EXPECT_TRUE(ZVModellerSolidOps::BorderFaces(body, all).empty());
    const auto whole = ZVModellerSolidOps::PruneFeature(body, all);
    ASSERT_FALSE(whole.ok());
    EXPECT_EQ(whole.outcome().ErrorNumber(), ZVModellerOutcome::kDegenerate);

    // A slot right through a bar leaves two lumps in one body.
    auto bar = ZVModellerPrimitives::Box({0, 0, 0}, 40, 10, 10);
    auto slot = ZVModellerPrimitives::Box({18, -1, -1}, 4, 12, 12);
    ASSERT_TRUE(bar.ok() && slot.ok());
    auto parted = ZVModellerPrimitives::Subtract(*bar, *slot);
    ASSERT_TRUE(parted.ok());
    ZVSolid* solid = doc.InsertBody(parted->body);
    ASSERT_NE(solid, nullptr);
    doc.NoteState(true);
    std::vector<ZVSolidFace*> ends;
    for (ZVSolidFace* f : solid->GetFaces()) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
        if (frame.ok() && frame->has_value() &&
            (std::abs((*frame)->centroid.x()) < 1e-9 || std::abs((*frame)->centroid.x() - 40) < 1e-9))
            ends.push_back(f);
    }
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_FALSE(
        ZVModellerSolidOps::InOneShell(solid->GetBody(true), {ends[0]->GetKey(), ends[1]->GetKey()}));
    EXPECT_TRUE(ZVModellerSolidOps::InOneShell(solid->GetBody(true), {ends[0]->GetKey()}));
    const std::size_t solids = doc.GetDatabase()->solid_list().elements().size();
    std::string reason;
    EXPECT_EQ(ZVLocalOps::Prune(ends, reason), 29);
    EXPECT_NE(reason.find("shell"), std::string::npos) << reason;
    EXPECT_EQ(doc.GetDatabase()->solid_list().elements().size(), solids);
}

// A 40 x 30 x 20 cup with 2 mm walls, open at the top, given 1 mm walls through its rim: one
// solids state, undone in one step; a rim without a hollow behind it or a wall of 0 changes nothing.
TEST_F(ZVLocalOpsTest, ACupTakesItsNewWallThicknessThroughItsRim) {
    auto outer = ZVModellerPrimitives::Box({0, 0, 0}, 40, 30, 20);
    auto hollow = ZVModellerPrimitives::Box({2, 2, 2}, 36, 26, 30);
    ASSERT_TRUE(outer.ok() && hollow.ok());
    auto cup = ZVModellerPrimitives::Subtract(*outer, *hollow);
    ASSERT_TRUE(cup.ok());
    ZVSolid* solid = doc.InsertBody(cup->body);
    ASSERT_NE(solid, nullptr);
    doc.NoteState(true);
    EXPECT_NEAR(Volume(*solid), 24000 - 36 * 26 * 18, 1e-6);
    ZVSolidFace* rim = nullptr;
    ZVSolidFace* bottom = nullptr;
    for (ZVSolidFace* f : solid->GetFaces()) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
        if (frame.ok() && frame->has_value() && std::abs((*frame)->centroid.z() - 20) < 1e-9) rim = f;
        if (frame.ok() && frame->has_value() && std::abs((*frame)->centroid.z()) < 1e-9) bottom = f;
    }
    ASSERT_NE(rim, nullptr);
    ASSERT_NE(bottom, nullptr);
    // The wall offered is the one the cup has.
    EXPECT_NEAR(ZVModellerSolidOps::WallThickness(solid->GetBody(true), {rim->GetKey()}), 2, 1e-9);
    EXPECT_EQ(ZVModellerSolidOps::WallThickness(solid->GetBody(true), {bottom->GetKey()}), 1e6);
    std::string reason;
    ZVSuppressErrors quiet;
    EXPECT_NE(ZVLocalOps::Shell({bottom}, 1, reason), 0);
    EXPECT_EQ(reason, "no open face has exactly two loops");
    EXPECT_NE(ZVLocalOps::Shell({rim}, 0, reason), 0);
    EXPECT_NEAR(Volume(*solid), 24000 - 36 * 26 * 18, 1e-6);

    const ZVStatus st = RunText(ZVLocalOps::Statement("ShellDemo", 1, {rim}));
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(doc.GetSolids().GetPart()->CurrentStateName().rfind("ReShell", 0), 0u);
    doc.NoteState(true);
    EXPECT_NEAR(Volume(*solid), 3784, 1e-6);
    ASSERT_TRUE(doc.Undo());
    EXPECT_NEAR(Volume(*solid), 24000 - 36 * 26 * 18, 1e-6);
}

// A blend between two planes takes a new radius through its LOCALOP line and keeps its face entity;
// a plane offered as a blend is refused and changes nothing.
TEST_F(ZVLocalOpsTest, ABlendTakesANewRadiusAndKeepsItsFaceEntity) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(20, 20, 10).Shape();
    BRepFilletAPI_MakeFillet round(block);
    for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge edge = TopoDS::Edge(e.Current());
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)),
                     b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
        if (a.Z() == 10 && b.Z() == 10 && a.Y() == 0 && b.Y() == 0) round.Add(2, edge);
    }
    round.Build();
    ASSERT_TRUE(round.IsDone());
    ZVSolid* solid = doc.InsertBody(ZVModellerShapeAccess::Wrap(round.Shape()));
    ASSERT_NE(solid, nullptr);
    doc.NoteState(true);
    ZVSolidFace* blend = HoleFace(*solid);  // the one curved face
    ASSERT_NE(blend, nullptr);
    const unsigned long id = blend->GetID();
    const double corner = 1 - kPi / 4;

    ZVSolidFace* plane = nullptr;
    for (ZVSolidFace* f : solid->GetFaces())
        if (f != blend) plane = f;
    {
        ZVSuppressErrors quiet;
        const ZVStatus refused = RunText(ZVLocalOps::Statement("ReBlendDemo", 3, {plane}));
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.error().message.find("no blend"), std::string::npos) << refused.error().message;
    }
    EXPECT_NEAR(Volume(*solid), 4000 - corner * 4 * 20, 1e-6);

    const ZVStatus st = RunText(ZVLocalOps::Statement("ReBlendDemo", 3, {blend}));
    ASSERT_TRUE(st.ok()) << st.error().message;
    EXPECT_EQ(doc.GetSolids().GetPart()->CurrentStateName().rfind("ReBlend", 0), 0u);
    doc.NoteState(true);
    EXPECT_NEAR(Volume(*solid), 4000 - corner * 9 * 20, 1e-6);
    ZVSolidFace* after = HoleFace(*solid);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetID(), id);
    EXPECT_NEAR(ZVLocalOps::HoleRadius(*after), 3, 1e-9);
    ASSERT_TRUE(doc.Undo());
    EXPECT_NEAR(Volume(*solid), 4000 - corner * 4 * 20, 1e-6);
}

// A 60 x 40 x 30 block with its front right upright edge rounded to 10; the front top edge blended with
// `chain`, which runs round the corner into a chain of three faces; that blend's left end, where it meets
// the left face, blended with `small`, which runs on along the left face's edges. 0 leaves a blend out.
TopoDS_Shape BlendedBlock(double chain, double small) {
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    const auto blend = [](const TopoDS_Shape& s, double r,
                          const std::function<bool(const TopoDS_Edge&)>& which) {
        BRepFilletAPI_MakeFillet round(s);
        for (TopExp_Explorer e(s, TopAbs_EDGE); e.More(); e.Next())
            if (which(TopoDS::Edge(e.Current()))) {
                round.Add(r, TopoDS::Edge(e.Current()));
                break;
            }
        round.Build();
        EXPECT_TRUE(round.IsDone());
        return round.IsDone() ? round.Shape() : s;
    };
    const auto ends = [](const TopoDS_Edge& e) {
        return std::pair{BRep_Tool::Pnt(TopExp::FirstVertex(e)), BRep_Tool::Pnt(TopExp::LastVertex(e))};
    };
    TopoDS_Shape s = blend(BRepPrimAPI_MakeBox(60, 40, 30).Shape(), 10, [&](const TopoDS_Edge& e) {
        const auto [a, b] = ends(e);
        return near(a.X(), 60) && near(b.X(), 60) && near(a.Y(), 0) && near(b.Y(), 0);
    });
    if (chain > 0)
        s = blend(s, chain, [&](const TopoDS_Edge& e) {
            const auto [a, b] = ends(e);
            return near(a.Y(), 0) && near(b.Y(), 0) && near(a.Z(), 30) && near(b.Z(), 30);
        });
    if (chain > 0 && small > 0)
        s = blend(s, small, [&](const TopoDS_Edge& e) {
            const auto [a, b] = ends(e);
            return near(a.X(), 0) && near(b.X(), 0) && BRepAdaptor_Curve(e).GetType() == GeomAbs_Circle;
        });
    return s;
}

// A chain of three radius-5 blends with a radius-2 blend running into it, picked by one of its faces:
// the new radius 8 removes all of them, blends the chain with 8 and the small blend again with 2, as if
// the block had been blended so from the start; 0 only removes them. One undo brings the chain back, and
// the LOCALOP line does the same.
TEST_F(ZVLocalOpsTest, AChainOfBlendsTakesANewRadiusAndTheSmallerBlendRunningInIsMadeAgain) {
    const auto volumeOf = [](const TopoDS_Shape& s) {
        return ZVModellerSolidOps::Volume(ZVModellerShapeAccess::Wrap(s));
    };
    const auto radii = [](const ZVSolid& solid) {
        std::map<long, int> count;  // radius in hundredths -> faces
        const ZVModellerShape body = solid.GetBody(true);
        for (ZVSolidFace* f : solid.GetFaces()) {
            const double r = ZVModellerFaceAnalysis::ConstantFaceRadius(body, f->GetKey());
            if (r > 0) ++count[std::lround(r * 100)];
        }
        return count;
    };
    struct Case {
        double radius;
        bool replay;
        TopoDS_Shape expected;
    };
    const Case cases[] = {{8, false, BlendedBlock(8, 2)}, {0, true, BlendedBlock(0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        ZVSolid* solid = doc.InsertBody(ZVModellerShapeAccess::Wrap(BlendedBlock(5, 2)));
        ASSERT_NE(solid, nullptr);
        doc.NoteState(true);
        const double before = Volume(*solid);
        const std::map<long, int> was = radii(*solid);
        ASSERT_EQ(was.at(500), 3) << "three faces of radius 5";
        ASSERT_GT(was.count(200), 0u);
        ZVSolidFace* picked = nullptr;
        for (ZVSolidFace* f : solid->GetFaces())
            if (std::abs(ZVModellerFaceAnalysis::ConstantFaceRadius(solid->GetBody(true), f->GetKey()) - 5) <
                1e-6)
                picked = f;
        ASSERT_NE(picked, nullptr);
        std::string reason;
        if (c.replay) {
            const ZVStatus st = RunText(ZVLocalOps::Statement("ReBlendDemo", c.radius, {picked}));
            ASSERT_TRUE(st.ok()) << st.error().message;
        } else {
            ASSERT_EQ(ZVLocalOps::ReBlend({picked}, c.radius, reason), 0) << reason;
        }
        EXPECT_EQ(doc.GetSolids().GetPart()->CurrentStateName().rfind("ReBlend", 0), 0u);
        doc.NoteState(true);
        EXPECT_NEAR(Volume(*solid), volumeOf(c.expected), 1e-3);
        const std::map<long, int> now = radii(*solid);
        EXPECT_EQ(now.count(500), 0u) << "no radius-5 face is left";
        EXPECT_EQ(now.count(800) ? now.at(800) : 0, c.radius > 0 ? 3 : 0);
        EXPECT_EQ(now.count(200) > 0, c.radius > 0);
        ASSERT_TRUE(doc.Undo());
        EXPECT_NEAR(Volume(*solid), before, 1e-6);
    }
}

// One body for each function, the faces it is run on, and the value it is given.
struct OpCase {
    const char* name;
    std::function<ZVModellerShape()> body;
    std::function<bool(ZVSolidFace*)> pick;
    double value;
};
std::vector<OpCase> OpCases() {
    const auto holed = [] {
        auto plate = ZVModellerPrimitives::Box({0, 0, 0}, 40, 40, 10);
        auto drill = ZVModellerPrimitives::Cylinder({20, 20, -1}, {0, 0, 1}, 5, 12);
        auto body = ZVModellerPrimitives::Subtract(*plate, *drill);
        return body->body;
    };
    const auto cup = [] {
        auto outer = ZVModellerPrimitives::Box({0, 0, 0}, 40, 30, 20);
        auto hollow = ZVModellerPrimitives::Box({2, 2, 2}, 36, 26, 30);
        return ZVModellerPrimitives::Subtract(*outer, *hollow)->body;
    };
    const auto rounded = [] {
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(20, 20, 10).Shape();
        BRepFilletAPI_MakeFillet round(block);
        for (TopExp_Explorer e(block, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge edge = TopoDS::Edge(e.Current());
            const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge)), b = BRep_Tool::Pnt(TopExp::LastVertex(edge));
            if (a.Z() == 10 && b.Z() == 10 && a.Y() == 0 && b.Y() == 0) round.Add(2, edge);
        }
        round.Build();
        return ZVModellerShapeAccess::Wrap(round.Shape());
    };
    const auto boss = [] {
        auto tall = ZVModellerPrimitives::Box({0, 0, 0}, 40, 40, 18);
        auto slab = ZVModellerPrimitives::Box({0, 0, 10}, 40, 40, 8);
        auto pin = ZVModellerPrimitives::Cylinder({20, 20, 2}, {0, 0, 1}, 5, 30);
        auto tool = ZVModellerPrimitives::Subtract(*slab, *pin);
        return ZVModellerPrimitives::Subtract(*tall, tool->body)->body;
    };
    const auto curved = [](ZVSolidFace* f) {
        auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
        return frame.ok() && !frame->has_value();
    };
    const auto atHeight = [](double z) {
        return [z](ZVSolidFace* f) {
            auto frame = ZVModellerFaces::PlanarFaceFrame(f->GetFace());
            return frame.ok() && frame->has_value() && std::abs((*frame)->centroid.z() - z) < 1e-9;
        };
    };
    return {
        {"HoleDemo", holed, curved, 4},
        {"ShellDemo", cup, atHeight(20), 1},
        {"ReBlendDemo", rounded, curved, 3},
        {"PruneDemo", boss, [=](ZVSolidFace* f) { return curved(f) || atHeight(18)(f); }, 0},
    };
}

// The function's work on the faces, without prompts.
int RunOp(const OpCase& c, const std::vector<ZVSolidFace*>& faces, std::string& reason) {
    const std::string name = c.name;
    if (name == "HoleDemo") return ZVLocalOps::Hole(*faces.front(), c.value, reason);
    if (name == "ShellDemo") return ZVLocalOps::Shell(faces, c.value, reason);
    if (name == "ReBlendDemo") return ZVLocalOps::ReBlend(faces, c.value, reason);
    return ZVLocalOps::Prune(faces, reason);
}

std::vector<ZVSolidFace*> Picked(const OpCase& c, const ZVSolid& solid) {
    std::vector<ZVSolidFace*> faces;
    for (ZVSolidFace* f : solid.GetFaces())
        if (c.pick(f)) faces.push_back(f);
    return faces;
}

// Each function's recorded line, run in a fresh part made the same way, gives the part the function's own
// run gave: equal model dumps (every entity by ID, with the solids' edges' points) and equal volumes.
TEST_F(ZVLocalOpsTest, EachLineReplaysIntoAFreshPartToTheSameDump) {
    for (const OpCase& c : OpCases()) {
        SCOPED_TRACE(c.name);
        ZVPartDoc original, fresh;
        ZVSolid* solids[2] = {nullptr, nullptr};
        for (ZVPartDoc* part : {&original, &fresh}) {
            ASSERT_NE(part->GetActiveLevel(true), nullptr);
            solids[part == &fresh] = part->InsertBody(c.body());
            ASSERT_NE(solids[part == &fresh], nullptr);
            part->NoteState(true);
        }
        const std::vector<ZVSolidFace*> faces = Picked(c, *solids[0]);
        ASSERT_FALSE(faces.empty());
        std::string reason;
        const std::string name = c.name;
        ASSERT_EQ(RunOp(c, faces, reason), 0) << reason;
        original.NoteState(true);
        const std::vector<const ZVEntity*> named(faces.begin(), faces.end());
        const std::string line = ZVLocalOps::Statement(c.name, c.value, named);
        ZVMLInterpreter replay(fresh);
        const ZVStatus st = replay.RunText(line, "localop.zml");
        ASSERT_TRUE(st.ok()) << st.error().message << "\n" << line;
        fresh.NoteState(true);

        EXPECT_EQ(ZVPartDump::Model(fresh), ZVPartDump::Model(original)) << line;
        const auto volumes = [](ZVPartDoc& part) {
            std::vector<double> v;
            for (GAtom* a : part.GetDatabase()->solid_list().elements())
                if (const ZVSolid* solid = ZVSolid::downcast(a))
                    v.push_back(ZVModellerSolidOps::Volume(solid->GetBody(true)));
            return v;
        };
        const std::vector<double> want = volumes(original), got = volumes(fresh);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_EQ(got.size(), name == "PruneDemo" ? 2u : 1u);
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9);
    }
}


// Escape while the modeller works: each function stops at the kernel's next question, the solid is as it
// was, no solids state stays open and no solid is added. Without the Escape the same work goes through.
TEST_F(ZVLocalOpsTest, EscapeDuringAnOperationLeavesTheSolidAsItWas) {
    for (const OpCase& c : OpCases()) {
        SCOPED_TRACE(c.name);
        ZVSolid* solid = doc.InsertBody(c.body());
        ASSERT_NE(solid, nullptr);
        doc.NoteState(true);
        const ZVModellerShape body = solid->GetBody(true);
        const std::size_t solids = doc.GetDatabase()->solid_list().elements().size();
        const std::vector<ZVSolidFace*> faces = Picked(c, *solid);
        ASSERT_FALSE(faces.empty());
        int asked = 0;
        const ZVInterruptChecker::Question previous = ZVInterruptChecker::Install([&](const char*) {
            ++asked;
            return true;
        });
        std::string reason;
        const int rc = RunOp(c, faces, reason);
        (void)ZVInterruptChecker::Install(previous);
        EXPECT_NE(rc, 0);
        EXPECT_GE(asked, 1);
        EXPECT_TRUE(solid->GetBody(true).IsSame(body));
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0);
        EXPECT_EQ(doc.GetDatabase()->solid_list().elements().size(), solids);
        ASSERT_EQ(RunOp(c, Picked(c, *solid), reason), 0) << reason;
        if (std::string(c.name) == "PruneDemo")
            EXPECT_EQ(doc.GetDatabase()->solid_list().elements().size(), solids + 1);
        else
            EXPECT_FALSE(solid->GetBody(true).IsSame(body));
    }
}

}  // namespace
