// A solid's face entity: its facets, made through the mesh output and kept out of part files while its
// body is loaded; its kind of surface and flowline counts; the mesh output's repairs.
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVTexture.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/ZVModellerPart.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "services/ZVSolidsSettings.h"
#include "entities/document/solids/ZVPartSolids.h"
#include "tests/support/ZVPartFixture.h"

namespace {

using Kind = ZVSubShapeKind;

const std::uint8_t* FaceBytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

class ZVSolidFaceTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        doc.NoteState(true);
    }
    void TearDown() override {
        ZVSolidsSettings::CfgVars() = {};
        ZVPartTestFixture::TearDown();
    }
    ZVSolid* Insert(const ZVModellerResult<ZVModellerShape>& body) {
        EXPECT_TRUE(body.ok());
        ZVSolid* solid = body.ok() ? doc.InsertBody(*body) : nullptr;
        EXPECT_NE(solid, nullptr);
        return solid;
    }
    // The face written to a stream of that kind and read back into a face of its own.
    std::unique_ptr<ZVSolidFace> RoundTrip(ZVSolidFace& face, g_stream::Kind kind) {
        g_stream out(kind, g_encoding::binary, &store());
        face.stream(out);
        g_stream in(kind, g_encoding::binary, &store(), FaceBytes(out.buffer()), out.buffer().size());
        auto back = std::make_unique<ZVSolidFace>();
        back->stream(in);
        EXPECT_TRUE(in.ok()) << in.error();
        return back;
    }
};

TEST_F(ZVSolidFaceTest, ABoxsFacesAreFacetedOutwardAndTheirFacetsStayOutOfPartFiles) {
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ZVSolid* solid = Insert(box);
    ASSERT_NE(solid, nullptr);
    for (ZVSolidFace* face : solid->GetFaces()) {
        ASSERT_FALSE(face->NeedsToBeFacetted()) << "made with the solid";
        EXPECT_EQ(face->GetFaceType(), 0);
        const auto frame = ZVModellerFaces::PlanarFaceFrame(face->GetFace());
        ASSERT_TRUE(frame.ok() && frame->has_value());
        const std::vector<float>& n = face->GetFacetNormals();
        const std::vector<float>& p = face->GetFacetPoints();
        ASSERT_EQ(n.size(), p.size());
        for (std::size_t i = 0; i + 2 < n.size(); i += 3) {
            EXPECT_NEAR(n[i] * (*frame)->normal.x() + n[i + 1] * (*frame)->normal.y() +
                            n[i + 2] * (*frame)->normal.z(),
                        1.0, 1e-6)
                << "outward, unit";
            EXPECT_NEAR((ZVCoord(p[i], p[i + 1], p[i + 2]) - (*frame)->centroid).Dot((*frame)->normal), 0.0,
                        1e-4);
        }
        // Triangles that turn counter-clockwise about the outward normal.
        const std::vector<std::int32_t>& list = face->GetFacetFaces();
        ASSERT_FALSE(list.empty());
        ASSERT_EQ(list[0], 3);
        const auto at = [&](int k) { return ZVCoord(p[3 * k], p[3 * k + 1], p[3 * k + 2]); };
        const ZVCoord turn = (at(list[2]) - at(list[1])).Cross(at(list[3]) - at(list[1]));
        EXPECT_GT(turn.Dot((*frame)->normal), 0.0);
        EXPECT_EQ(face->GetBoundingEdgeCount(), 4);
    }

    ZVSolidFace& face = *solid->GetFaces().front();
    const auto saved = RoundTrip(face, g_stream::file);
    EXPECT_TRUE(saved->GetFacetPoints().empty());
    EXPECT_TRUE(saved->GetFacetFaces().empty());
    EXPECT_TRUE(saved->GetFacetNormals().empty());
    EXPECT_EQ(saved->GetBoundingEdgeCount(), 4);
    EXPECT_EQ(saved->GetKey(), 0) << "a part file names the key in the solid's table only";
    const auto undone = RoundTrip(face, g_stream::undo);
    EXPECT_EQ(undone->GetFacetPoints(), face.GetFacetPoints());
    EXPECT_EQ(undone->GetFacetFaces(), face.GetFacetFaces());
    EXPECT_EQ(undone->GetKey(), face.GetKey());
    ZVSolidsSettings::CfgVars().bSaveFacets = 1;
    EXPECT_EQ(RoundTrip(face, g_stream::file)->GetFacetPoints(), face.GetFacetPoints());
}

TEST_F(ZVSolidFaceTest, ACylindersFacesKnowTheirKindCountsAndPlanarPick) {
    ZVSolid* solid = Insert(ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10));
    ASSERT_NE(solid, nullptr);
    int conical = 0;
    for (ZVSolidFace* face : solid->GetFaces()) {
        if (face->GetFaceType() != 1) continue;
        ++conical;
        EXPECT_EQ(face->GetUCount(), 4);
        EXPECT_EQ(face->GetVCount(), 0) << "circles bound it";
        EXPECT_EQ(face->GetMaskType(), 43);
        g_bSelectingPlanarFaces = true;
        EXPECT_EQ(face->GetMaskType(), ZVMask_None);
        g_bSelectingPlanarFaces = false;
        // Normals of a curved face point away from the axis.
        const std::vector<float>& p = face->GetFacetPoints();
        const std::vector<float>& n = face->GetFacetNormals();
        ASSERT_FALSE(p.empty());
        for (std::size_t i = 0; i + 2 < p.size(); i += 3) EXPECT_GT(p[i] * n[i] + p[i + 1] * n[i + 1], 4.9);
    }
    EXPECT_EQ(conical, 1);
}

TEST_F(ZVSolidFaceTest, TheMeshOutputFillsUnannouncedNodesAndMakesAPolygonOfAFaceWithoutOne) {
    ZVSolid* solid = Insert(ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30));
    ASSERT_NE(solid, nullptr);
    ZVSolidFace& face = *solid->GetFaces().front();
    face.BeginMeshOutput();
    face.AnnounceCounts(1, 5, 3);
    for (int i = 0; i < 3; ++i) face.AnnounceIndexedNode(i, 0, 0, ZVCoord(i + 1, 2, 3), ZVCoord(0, 0, 1));
    face.StartIndexedPolygon(3);
    for (int i : {0, 1, 2}) face.AnnounceIndexedPolynode(i);
    face.EndMeshOutput();
    const std::vector<float>& p = face.GetFacetPoints();
    ASSERT_EQ(p.size(), 15u);
    for (std::size_t i = 9; i < 15; i += 3) {
        EXPECT_EQ(p[i], 1.0f) << "nodes after the highest announced take node 0's place";
        EXPECT_EQ(p[i + 1], 2.0f);
    }
    EXPECT_EQ(face.GetFacetFaces(), (std::vector<std::int32_t>{3, 0, 1, 2}));
    EXPECT_TRUE(face.GetFacetParameters().empty()) << "no parameters without a texture";

    face.BeginMeshOutput();
    face.AnnounceCounts(0, 0, 0);
    face.EndMeshOutput();
    EXPECT_EQ(face.GetFacetFaces(), (std::vector<std::int32_t>{4, 0, 1, 2, 3}))
        << "one polygon through its vertices";
    ASSERT_EQ(face.GetFacetNormals().size(), 12u);
    for (std::size_t i = 0; i < 12; i += 3)
        EXPECT_EQ(
            std::vector<float>(face.GetFacetNormals().begin() + i, face.GetFacetNormals().begin() + i + 3),
            (std::vector<float>{0, 0, 1}));
}

TEST_F(ZVSolidFaceTest, AFaceWhoseShapeChangedIsMeshedAgainAndTheOthersKeepTheirFacets) {
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ZVSolid* solid = Insert(box);
    ASSERT_NE(solid, nullptr);
    std::map<int, std::vector<float>> before;
    for (ZVSolidFace* f : solid->GetFaces()) before[f->GetKey()] = f->GetFacetPoints();
    auto slot = ZVModellerPrimitives::Box({6, -1, 28}, 1, 22, 5);
    auto cut = ZVModellerPrimitives::Subtract(*box, *slot);
    ASSERT_TRUE(cut.ok());
    ZVPartSolids& solids = doc.GetSolids();
    ASSERT_EQ(solids.BeginState(), 0);
    const ZVModellerPart::Entry* entry = solids.GetPart()->Find(solid->GetBodySerial());
    ASSERT_NE(entry, nullptr);
    const ZVModellerShape oldBody = entry->body;
    solid->RebindTables(cut->history, cut->body);
    ASSERT_TRUE(solids.GetPart()->SetBody(solid->GetBodySerial(), cut->body,
                                          entry->attributes.Rebind(cut->history, cut->body)));
    int kept = 0, cleared = 0;
    for (int key = 1; key <= 6; ++key) {
        const ZVSolidFace* f = solid->GetFaceEntity(cut->history.Images(Kind::kFace, key).front());
        ASSERT_NE(f, nullptr);
        if (f->NeedsToBeFacetted()) {
            ++cleared;
        } else {
            ++kept;
            EXPECT_EQ(f->GetFacetPoints(), before[key]);
        }
    }
    EXPECT_EQ(cleared, 3) << "the top and the two sides the slot runs through";
    EXPECT_EQ(kept, 3);
    ASSERT_EQ(solid->Draw(ZVSolid::kFacet), 0);
    for (ZVSolidFace* f : solid->GetFaces()) EXPECT_FALSE(f->NeedsToBeFacetted());
    ASSERT_EQ(solids.EndState("Update", true, false), 0);
}

// Older face records: version 3 has no drafting add-on flag, version 2 neither the segment nor the
// failed-mesh flag (both read as a new face has them); a version newer than this program's refuses.
TEST_F(ZVSolidFaceTest, OlderRecordsReadWithTheFlagsTheyLackAndNewerOnesAreRefused) {
    ZVSolidFace face;
    face.SetCreateSegmentsInParent(false);
    face.SetFacettingFailed(true);
    face.SetVelmoraEntity(true);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    face.stream(out);
    const std::string& bytes = out.buffer();
    struct Case {
        std::uint16_t version;
        std::size_t cut;  // bytes the older writer did not write
        bool inParent, failed, velmora, ok;
    } cases[] = {{4, 0, false, true, true, true},
                 {3, 1, false, true, false, true},
                 {2, 3, true, false, false, true},
                 {5, 0, true, false, false, false}};
    for (const Case& c : cases) {
        const std::unordered_map<const g_type*, std::uint16_t> versions = {{&ZVSolidFace::Type, c.version}};
        g_stream in(g_stream::file, g_encoding::binary, &store(), FaceBytes(bytes), bytes.size() - c.cut);
        in.set_stored_versions(&versions);
        ZVSolidFace back;
        back.SetCreateSegmentsInParent(false);  // the reading sets what the record lacks
        back.SetFacettingFailed(true);
        back.stream(in);
        EXPECT_EQ(in.ok(), c.ok) << "version " << c.version << ": " << in.error();
        if (!c.ok) continue;
        EXPECT_EQ(back.GetCreateSegmentsInParent(), c.inParent) << "version " << c.version;
        EXPECT_EQ(back.GetFacettingFailed(), c.failed) << "version " << c.version;
        EXPECT_EQ(back.IsVelmoraEntity(), c.velmora) << "version " << c.version;
    }
}

// Older solid records: version 2 has no feature set, version 1 no render options either; a newer
// version is refused.
TEST_F(ZVSolidFaceTest, OlderSolidRecordsReadWithoutTheFieldsTheyLack) {
    ZVSolid* solid = Insert(ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30));
    ASSERT_NE(solid, nullptr);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    solid->stream(out);
    const std::string bytes = out.buffer();
    // The sizes of what the older writers left out: an empty feature set and a null pointer.
    g_stream set(g_stream::file, g_encoding::binary, &store());
    ZVAtomSet<ZVEntity> features{kPtrOwning};
    set << features;
    g_stream ptr(g_stream::file, g_encoding::binary, &store());
    g_ptr<ZVEntity> none;
    ptr << none;
    struct Case {
        std::uint16_t version;
        std::size_t cut;
        bool ok;
    } cases[] = {{3, 0, true},
                 {2, set.buffer().size(), true},
                 {1, set.buffer().size() + ptr.buffer().size(), true},
                 {4, 0, false}};
    for (const Case& c : cases) {
        const std::unordered_map<const g_type*, std::uint16_t> versions = {{&ZVSolid::Type, c.version}};
        g_stream in(g_stream::file, g_encoding::binary, &store(), FaceBytes(bytes), bytes.size() - c.cut);
        in.set_stored_versions(&versions);
        ZVSolid back;
        back.stream(in);
        EXPECT_EQ(in.ok(), c.ok) << "version " << c.version << ": " << in.error();
        if (!c.ok) continue;
        EXPECT_EQ(back.GetEdgeKeys(), solid->GetEdgeKeys()) << "version " << c.version;
        EXPECT_TRUE(back.IsClosed());
    }
}

// Faces are faceted with the part's deviations and maximum edge length.
TEST_F(ZVSolidFaceTest, FacetsFollowThePartsDeviationsAndEdgeLength) {
    const auto sideTriangles = [](const ZVSolid& solid) {
        for (const ZVSolidFace* f : solid.GetFaces())
            if (f->GetFaceType() == 1) return f->GetFacetFaces().size() / 4;
        return std::size_t{0};
    };
    doc.SetSurfaceDev(0.5);
    ZVSolid* coarse = Insert(ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10));
    doc.SetSurfaceDev(0.001);
    ZVSolid* fine = Insert(ZVModellerPrimitives::Cylinder({20, 0, 0}, {0, 0, 1}, 5, 10));
    ASSERT_TRUE(coarse && fine);
    EXPECT_GT(sideTriangles(*fine), 2 * sideTriangles(*coarse));

    doc.SetSurfaceDev(0.01);
    doc.GetSolids().GetTolerances().maxEdgeLength = 2.0;
    ZVSolid* box = Insert(ZVModellerPrimitives::Box({50, 0, 0}, 10, 20, 30));
    ASSERT_NE(box, nullptr);
    for (const ZVSolidFace* f : box->GetFaces()) {
        const std::vector<float>& p = f->GetFacetPoints();
        const std::vector<std::int32_t>& list = f->GetFacetFaces();
        for (std::size_t i = 0; i + 3 < list.size(); i += 4)
            for (int k = 0; k < 3; ++k) {
                const std::size_t a = 3 * static_cast<std::size_t>(list[i + 1 + k]),
                                  b = 3 * static_cast<std::size_t>(list[i + 1 + (k + 1) % 3]);
                EXPECT_LE(std::hypot(p[a] - p[b], p[a + 1] - p[b + 1], p[a + 2] - p[b + 2]), 2.0 + 1e-5);
            }
    }
}

// A cylinder of radius 5 and height 10: its side runs u over [0, 2 pi] at speed 5 and v over [0, 10]
// at speed 1. A texture maps the parameters by its map type: 1 spreads U and V repeats over the
// ranges; 2 spreads them over the larger range (v's) with u centred in it, u then scaled by the speed
// ratio; any other repeats every U and V units of length. A rotation turns them about (0.5, 0.5).
TEST_F(ZVSolidFaceTest, ATexturesMapTypeScalesTheSideOfACylinder) {
    constexpr double kPi = 3.14159265358979323846;
    struct Case {
        const char* what;
        float u, v;
        int mapType;
        float rotate;
        double lo[2], hi[2];
    } const cases[] = {
        {"across the ranges", 2, 3, 1, 0, {0, 0}, {2, 3}},
        {"across the ranges, turned a quarter", 2, 3, 1, 90, {-2, 0}, {1, 2}},
        {"by length", 2, 4, 0, 0, {0, 0}, {5 * 2 * kPi / 2, 10.0 / 4}},
        {"across the larger range",
         1,
         1,
         2,
         0,
         {(10 - 2 * kPi) / 2 / 10 * 5, 0},
         {(10 + 2 * kPi) / 2 / 10 * 5, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVSolid* solid = Insert(ZVModellerPrimitives::Cylinder({0, 0, 0}, {0, 0, 1}, 5, 10));
        ASSERT_NE(solid, nullptr);
        ZVSolidFace* side = nullptr;
        for (ZVSolidFace* f : solid->GetFaces())
            if (f->GetFaceType() == 1) side = f;
        ASSERT_NE(side, nullptr);
        side->SetTexture(store().create<ZVTexture>(nullptr, c.u, c.v, c.mapType, c.rotate));
        const std::vector<float>& p = side->GetFacetParameters();
        ASSERT_FALSE(p.empty());
        ASSERT_EQ(p.size(), side->GetFacetPoints().size());
        double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
        for (std::size_t i = 0; i + 2 < p.size(); i += 3)
            for (int k = 0; k < 2; ++k)
                lo[k] = std::min<double>(lo[k], p[i + k]), hi[k] = std::max<double>(hi[k], p[i + k]);
        for (int k = 0; k < 2; ++k) {
            EXPECT_NEAR(lo[k], c.lo[k], 1e-4) << k;
            EXPECT_NEAR(hi[k], c.hi[k], 1e-4) << k;
        }
    }
}

}  // namespace

// A cone's apex (node 0, u = 0) shared by six triangles round the rim (u = 1, v = k/6). Each triangle's
// apex becomes two nodes carrying the v of its two rim neighbours: twelve new nodes, six polygons of
// four. With parameters, the new nodes of equal v are one; without, none are kept after.
TEST_F(ZVSolidFaceTest, APoleNodeSplitsIntoANodePerNeighbourInEachPolygon) {
    ZVSolid* solid = Insert(ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30));
    ASSERT_NE(solid, nullptr);
    ZVSolidFace& face = *solid->GetFaces().front();
    const ZVCoord apex(0, 0, 5);
    for (const bool parameters : {true, false}) {
        face.SetTextureParameters(parameters);
        face.BeginMeshOutput();
        face.AnnounceCounts(6, 7, 18);
        face.AnnounceIndexedNode(0, 0, 0, apex, ZVCoord(0, 0, 1));
        for (int k = 0; k < 6; ++k) {
            const double angle = k * M_PI / 3;
            face.AnnounceIndexedNode(k + 1, 1, k / 6.0, ZVCoord(std::cos(angle), std::sin(angle), 0),
                                     ZVCoord(0, 0, 1));
        }
        for (int k = 0; k < 6; ++k) {
            face.StartIndexedPolygon(3);
            for (int node : {0, k + 1, (k + 1) % 6 + 1}) face.AnnounceIndexedPolynode(node);
        }
        face.EndMeshOutput();  // a plane: no pole of its own
        ASSERT_EQ(face.GetFacetPoints().size(), 21u);

        face.FixPole(0, 0.0, apex);
        EXPECT_EQ(face.GetFacetPoints().size(), 3u * 19) << parameters;
        EXPECT_EQ(face.GetFacetNormals().size(), 3u * 19) << parameters;
        const std::vector<std::int32_t>& list = face.GetFacetFaces();
        ASSERT_EQ(list.size(), 6u * 5) << parameters;
        std::set<std::int32_t> apexNodes;
        for (std::size_t at = 0; at < list.size(); at += 5) {
            ASSERT_EQ(list[at], 4) << parameters;
            // The rim nodes stay in order between the two apex nodes; the old apex is used no more.
            for (int k = 1; k <= 4; ++k) EXPECT_NE(list[at + k], 0) << parameters;
            for (int k = 1; k <= 2; ++k) {
                EXPECT_GE(list[at + k], 7) << parameters;
                apexNodes.insert(list[at + k]);
                const float* point = &face.GetFacetPoints()[3 * list[at + k]];
                EXPECT_EQ(ZVCoord(point[0], point[1], point[2]), apex);
            }
        }
        if (parameters) {
            ASSERT_EQ(face.GetFacetParameters().size(), 3u * 19);
            EXPECT_EQ(apexNodes.size(), 6u) << "neighbouring polygons share the apex node of their rim node";
            for (std::size_t at = 0; at < list.size(); at += 5) {
                const std::vector<float>& uv = face.GetFacetParameters();
                // The first apex node follows the polygon's last (previous) node, the second precedes
                // its next.
                EXPECT_EQ(uv[3 * list[at + 1] + 1], uv[3 * list[at + 4] + 1]);
                EXPECT_EQ(uv[3 * list[at + 2] + 1], uv[3 * list[at + 3] + 1]);
                EXPECT_EQ(uv[3 * list[at + 1]], 0.0f);
            }
        } else {
            EXPECT_TRUE(face.GetFacetParameters().empty());
        }
    }
    face.SetTextureParameters(false);
}

// A strip round a seam at u = 0 / 1 (the range [0, 1]): nodes 0 and 1 on the seam, 2 and 3 at u = 0.9,
// 4 and 5 at u = 0.1. The polygon towards 0.9 takes the seam's copies at u = 1; the one towards 0.1
// keeps the seam nodes, now at u = 0. Without parameters nothing changes.
TEST_F(ZVSolidFaceTest, SeamNodesGetACopyAtTheUpperEndForThePolygonsLyingThere) {
    ZVSolid* solid = Insert(ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30));
    ASSERT_NE(solid, nullptr);
    ZVSolidFace& face = *solid->GetFaces().front();
    for (const bool parameters : {true, false}) {
        face.SetTextureParameters(parameters);
        face.BeginMeshOutput();
        face.AnnounceCounts(2, 6, 8);
        const double u[6] = {0, 1, 0.9, 0.9, 0.1, 0.1}, v[6] = {0, 1, 0, 1, 0, 1};
        for (int i = 0; i < 6; ++i)
            face.AnnounceIndexedNode(i, u[i], v[i], ZVCoord(i, v[i], 0), ZVCoord(0, 0, 1));
        face.StartIndexedPolygon(4);
        for (int node : {0, 2, 3, 1}) face.AnnounceIndexedPolynode(node);
        face.StartIndexedPolygon(4);
        for (int node : {0, 1, 5, 4}) face.AnnounceIndexedPolynode(node);
        face.EndMeshOutput();

        face.FixSeam(0, 0.0, 1.0);
        if (!parameters) {
            EXPECT_EQ(face.GetFacetPoints().size(), 18u);
            EXPECT_EQ(face.GetFacetFaces(), (std::vector<std::int32_t>{4, 0, 2, 3, 1, 4, 0, 1, 5, 4}));
            continue;
        }
        ASSERT_EQ(face.GetFacetPoints().size(), 24u);
        EXPECT_EQ(face.GetFacetFaces(), (std::vector<std::int32_t>{4, 6, 2, 3, 7, 4, 0, 1, 5, 4}));
        const std::vector<float>& uv = face.GetFacetParameters();
        const float want[8][3] = {{0, 0, 1},    {0, 1, 1},    {0.9f, 0, 1}, {0.9f, 1, 1},
                                  {0.1f, 0, 1}, {0.1f, 1, 1}, {1, 0, 1},    {1, 1, 1}};
        for (int i = 0; i < 8; ++i)
            for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(uv[3 * i + c], want[i][c]) << i << " " << c;
        EXPECT_EQ(face.GetFacetPoints()[3 * 7], 1.0f) << "a copy stands where its node does";
    }
    face.SetTextureParameters(false);
}
