// The shadow entity: its record read back whole, damaged records, its colour and texture settings
// with undo, its extent and its transforms. The shadow computation: a cube over a small plate under
// point, spot and distant lights.
#include "entities/solids/ZVShadow.h"
#include "entities/solids/ZVShadowCalculation.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "entities/document/database/ZVDatabase.h"
#include "entities/document/solids/ZVPartSolids.h"
#include "entities/planes/ZVLight.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVPartFixture.h"

namespace {

const std::uint8_t* Bytes(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

const float kTriangle[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
const std::int32_t kTriangleFace[] = {3, 0, 1, 2};

class ZVShadowTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
        doc.NoteState(true);
    }
    ZVShadow* Shadow(const ZVMatrix& m = ZVMatrix()) {
        return Add(store().create<ZVShadow>(nullptr, ZVEntityAttrib(), m));
    }
    // A shadow record: a blank entity part, then the arrays as given, then four null pointers;
    // `cut` ends it after the points' count.
    std::string Record(const std::vector<double>& points, const std::vector<std::int32_t>& faces,
                       const std::vector<double>& params, std::uint32_t cut = 0) {
        g_stream out(g_stream::file, g_encoding::binary, &store());
        ZVShadow blank;
        blank.ZVEntity::stream(out);
        if (cut) {
            out << cut;
            return out.buffer();
        }
        std::vector<double> p = points, t = params;
        out.stream_array(p, 1000);
        g_array<std::int32_t> f(faces.begin(), faces.end());
        f.stream(out);
        out.stream_array(t, 1000);
        for (int i = 0; i < 4; ++i) {
            g_ptr<ZVLight> none;
            out << none;
        }
        return out.buffer();
    }
    bool Read(ZVShadow& into, const std::string& bytes) {
        g_stream in(g_stream::file, g_encoding::binary, &store(), Bytes(bytes), bytes.size());
        into.stream(in);
        return in.ok();
    }
    std::string Picture(const char* name) {
        QImage image(2, 2, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 30));
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path.toStdString();
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(ZVShadowTest, TheRecordWritesAndReadsBackWithItsLightSolidsAndColour) {
    const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    auto* light = Add(store().create<ZVLight>(nullptr, ZVEntityAttrib(), ZVCoord(5, 5, 50)));
    ZVShadow* shadow = Shadow();
    ASSERT_TRUE(shadow->SetData(9, kTriangle, 4, kTriangleFace, light, solid, nullptr));
    shadow->SetColor(40, 50, 60);

    const std::string bytes = store().write({shadow, light, solid}, g_encoding::binary);
    ZVStore other;
    const auto read = other.read(bytes);
    ASSERT_TRUE(read.ok()) << read.error().message;
    ZVShadow* back = nullptr;
    for (GAtom* a : other.live_atoms())
        if (auto* s = ZVShadow::downcast(a)) back = s;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPoints(), shadow->GetPoints());
    EXPECT_EQ(back->GetFaces(), shadow->GetFaces());
    ASSERT_NE(back->GetLight(), nullptr);
    EXPECT_NE(back->GetLight(), light);
    EXPECT_NE(back->GetFirstSolid(), nullptr);
    EXPECT_EQ(back->GetSecondSolid(), nullptr);
    ASSERT_NE(back->GetRenderOptions(), nullptr);
    EXPECT_TRUE(back->GetRenderOptions()->SameAs(*shadow->GetRenderOptions()));
}

TEST_F(ZVShadowTest, DamagedMeshesLoadEmptyAndACountBeyondTheRecordIsRefused) {
    const std::vector<double> tri = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> points;
        std::vector<std::int32_t> faces;
        std::vector<double> params;
        bool keeps;
    };
    const Case cases[] = {
        {"a sound mesh", tri, {3, 0, 1, 2}, tri, true},
        {"a sound mesh without parameters", tri, {3, 0, 1, 2}, {}, true},
        {"points not in threes", {0, 0, 0, 1}, {}, {}, false},
        {"parameters of another count", tri, {3, 0, 1, 2}, {0, 0, 1}, false},
        {"a face naming a missing point", tri, {3, 0, 1, 3}, {}, false},
        {"a face naming a negative point", tri, {3, 0, -1, 2}, {}, false},
        {"a face running past the list", tri, {4, 0, 1, 2}, {}, false},
        {"a face of no points", tri, {0}, {}, false},
        {"a point not a number", {0, 0, 0, 1, nan, 0, 0, 1, 0}, {3, 0, 1, 2}, {}, false},
    };
    for (const Case& c : cases) {
        ZVShadow shadow;
        ASSERT_TRUE(Read(shadow, Record(c.points, c.faces, c.params))) << c.what;
        EXPECT_EQ(shadow.GetPoints().empty(), !c.keeps) << c.what;
        EXPECT_EQ(shadow.GetFaces().empty(), !c.keeps) << c.what;
        EXPECT_EQ(shadow.GetTextureParameters().empty(), !c.keeps || c.params.empty()) << c.what;
    }
    ZVShadow refused;
    EXPECT_FALSE(Read(refused, Record({}, {}, {}, 100000)));
}

TEST_F(ZVShadowTest, SetDataRefusesAMeshThatDoesNotFitTogether) {
    ZVShadow* shadow = Shadow();
    const std::int32_t missing[] = {3, 0, 1, 7};
    EXPECT_FALSE(shadow->SetData(9, kTriangle, 4, missing, nullptr, nullptr, nullptr));
    EXPECT_FALSE(shadow->SetData(8, kTriangle, 4, kTriangleFace, nullptr, nullptr, nullptr));
    EXPECT_FALSE(shadow->SetData(9, nullptr, 4, kTriangleFace, nullptr, nullptr, nullptr));
    EXPECT_TRUE(shadow->GetPoints().empty());
    ASSERT_TRUE(shadow->SetData(9, kTriangle, 4, kTriangleFace, nullptr, nullptr, nullptr));
    EXPECT_EQ(shadow->GetPoints().size(), 9u);
}

// Clearing the colour keeps a texture under the shadow's palette colour; without a texture the
// render options go. Undo brings each state back.
TEST_F(ZVShadowTest, ClearingTheColourKeepsATextureUnderThePaletteColour) {
    ZVShadow* shadow = Shadow();
    shadow->SetColor(-1, 0, 0);
    EXPECT_EQ(shadow->GetRenderOptions(), nullptr) << "nothing to clear";
    shadow->SetColor(1, 2, 3);
    ASSERT_NE(shadow->GetRenderOptions(), nullptr);
    doc.NoteState(true);
    shadow->SetColor(-1, 0, 0);
    EXPECT_EQ(shadow->GetRenderOptions(), nullptr);
    doc.NoteState(true);
    ASSERT_TRUE(doc.Undo());
    ASSERT_NE(shadow->GetRenderOptions(), nullptr);

    std::unique_ptr<ZVTexture> made = doc.GetDatabase()->GetTexture(Picture("leaf.png"), 1.f, 1.f, 1, 0.f);
    ASSERT_NE(made, nullptr);
    auto* texture = static_cast<ZVTexture*>(store().adopt(std::move(made)));
    shadow->SetTexture(texture);
    shadow->SetColor(-1, 0, 0);
    ASSERT_NE(shadow->GetRenderOptions(), nullptr);
    ZVTexture* kept = nullptr;
    shadow->GetTexture(kept);
    EXPECT_EQ(kept, texture);
    EXPECT_TRUE(shadow->GetRenderOptions()->HasColor());
    const unsigned long value = doc.GetColorValue(shadow->GetNetColor());
    int r = 0, g = 0, b = 0;
    shadow->GetRenderOptions()->GetColor(r, g, b);
    EXPECT_EQ((std::vector<int>{r, g, b}),
              (std::vector<int>{int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF)}));
}

TEST_F(ZVShadowTest, ExtentAndTransformsWorkOnThePointsInTheWorld) {
    ZVMatrix placed;
    placed.Translate(100, 0, 0);
    ZVShadow* shadow = Shadow(placed);
    ZVCoord min(1, 2, 3), max(4, 5, 6);
    EXPECT_EQ(shadow->BBox(min, max, nullptr, nullptr), 0);
    EXPECT_EQ(min, ZVCoord(1, 2, 3)) << "no points leave the corners alone";
    EXPECT_EQ(max, ZVCoord(4, 5, 6));

    ASSERT_TRUE(shadow->SetData(9, kTriangle, 4, kTriangleFace, nullptr, nullptr, nullptr));
    doc.NoteState(true);
    ZVMatrix move;
    move.Translate(0, 0, 7);
    EXPECT_EQ(shadow->XForm(move, ZVS::Rigid, nullptr, nullptr), 0);
    doc.NoteState(true);
    min = ZVCoord(1e9, 1e9, 1e9), max = ZVCoord(-1e9, -1e9, -1e9);
    shadow->BBox(min, max, nullptr, nullptr);
    EXPECT_NEAR(min.x(), 100, 1e-6);
    EXPECT_NEAR(max.y(), 1, 1e-6);
    EXPECT_NEAR(min.z(), 7, 1e-6);
    EXPECT_NEAR(max.z(), 7, 1e-6);
    EXPECT_FLOAT_EQ(shadow->GetPoints()[2], 7.f) << "the points move, the placement stays";

    ASSERT_TRUE(doc.Undo());
    EXPECT_FLOAT_EQ(shadow->GetPoints()[2], 0.f);
}

namespace {

// A cube (0..10 square, 10 to 20 high) over a plate (2..8 square, 0 to 1 high): under a light
// straight above, the plate's top lies wholly in the cube's shadow.
class ZVShadowCalculationTest : public ZVShadowTest {
protected:
    void SetUp() override {
        ZVShadowTest::SetUp();
        const auto cube = ZVModellerPrimitives::Box({0, 0, 10}, 10, 10, 10);
        const auto plate = ZVModellerPrimitives::Box({2, 2, 0}, 6, 6, 1);
        ASSERT_TRUE(cube.ok() && plate.ok());
        cubeSolid = doc.InsertBody(*cube);
        plateSolid = doc.InsertBody(*plate);
        ASSERT_TRUE(cubeSolid && plateSolid);
        occluders.insert(cubeSolid);
        receivers.insert(plateSolid);
        for (ZVSolidFace* face : plateSolid->GetFaces()) {
            const std::vector<float>& normals = face->GetFacetNormals();
            ASSERT_FALSE(normals.empty());
            if (normals[2] > 0.9f) top = face;
            if (normals[2] < -0.9f) bottom = face;
        }
        ASSERT_TRUE(top && bottom);
        doc.NoteState(true);
    }
    ZVLight* Light(int type, ZVCoord at, ZVCoord target) {
        auto* light = Add(store().create<ZVLight>(nullptr, ZVEntityAttrib(), at));
        light->SetType(type);
        light->SetTarget(target);
        light->SetOuterConeUnits(ZVLight::kDegrees);
        light->SetOuterConeSize(20);
        return light;
    }
    // The face's flags for that slot: -1 for a face without shadows.
    static std::vector<int> Flags(const ZVSolidFace* face, int slot) {
        ZVRenderOptions* options = face->GetRenderOptions();
        if (!options || !options->Shadows()) return {-1};
        const std::size_t n = options->GetShadowPoints().size() / 3;
        const int lights = options->GetLightNumber();
        std::vector<int> out;
        for (std::size_t v = 0; v < n; ++v) out.push_back(options->GetShadows().at(v * lights + slot));
        return out;
    }
    static bool All(const std::vector<int>& flags, int value) {
        return std::all_of(flags.begin(), flags.end(), [&](int f) { return f == value; });
    }

    ZVSolid* cubeSolid = nullptr;
    ZVSolid* plateSolid = nullptr;
    ZVSolidFace* top = nullptr;
    ZVSolidFace* bottom = nullptr;
    ZVAtomSet<ZVEntity> occluders, receivers;
};

}  // namespace

TEST_F(ZVShadowCalculationTest, EachKindOfLightShadowsOnlyWhatFacesItAndLiesBehindTheCube) {
    struct Case {
        const char* what;
        int type;
        ZVCoord at, target;
        int top, bottom;  // the flag every vertex of the face gets (-1: the face gets no shadows)
    };
    const Case cases[] = {
        {"a point light above", ZVLight::kPoint, {5, 5, 100}, {5, 5, 0}, 0, 1},
        {"a point light beside the plate, under the cube", ZVLight::kPoint, {30, 5, 0.5}, {0, 0, 0}, 1, 1},
        {"a spot light above aimed at the plate", ZVLight::kSpot, {5, 5, 100}, {5, 5, 0}, 0, 1},
        {"a spot light above aimed away", ZVLight::kSpot, {5, 5, 100}, {5, 5, 200}, 1, 1},
        {"a distant light above", ZVLight::kDistant, {5, 5, 100}, {5, 5, 0}, 0, 1},
        {"a distant light below", ZVLight::kDistant, {5, 5, -100}, {5, 5, 0}, 1, 1},
        {"a light of an unknown type", 7, {5, 5, 100}, {5, 5, 0}, -1, -1},
        {"a light at no finite place",
         ZVLight::kPoint,
         {5, 5, std::numeric_limits<double>::infinity()},
         {5, 5, 0},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        for (ZVSolidFace* face : plateSolid->GetFaces()) face->SetColor(-1, 0, 0);
        ZVAtomSet<ZVEntity> lights;
        lights.insert(Light(c.type, c.at, c.target));
        CalculateShadows(lights, {0}, 1, occluders, receivers, 0, 0.5);
        const std::vector<int> topFlags = Flags(top, 0), bottomFlags = Flags(bottom, 0);
        EXPECT_TRUE(All(topFlags, c.top)) << c.what << ": top " << ::testing::PrintToString(topFlags);
        EXPECT_TRUE(All(bottomFlags, c.bottom))
            << c.what << ": bottom " << ::testing::PrintToString(bottomFlags);
    }
}

// Nothing to cast: no lights, members that are not lights, occluders that are not solids.
TEST_F(ZVShadowCalculationTest, NoLightOrNoOccluderCastsNothing) {
    ZVAtomSet<ZVEntity> none, notLights, notSolids;
    notLights.insert(cubeSolid);
    ZVLight* light = Light(ZVLight::kPoint, {5, 5, 100}, {5, 5, 0});
    notSolids.insert(light);
    CalculateShadows(none, {}, 1, occluders, receivers, 0, 0.5);
    EXPECT_EQ(top->GetRenderOptions(), nullptr);
    CalculateShadows(notLights, {0}, 1, occluders, receivers, 0, 0.5);
    EXPECT_EQ(top->GetRenderOptions(), nullptr);
    ZVAtomSet<ZVEntity> lights;
    lights.insert(light);
    CalculateShadows(lights, {0}, 1, notSolids, receivers, 0, 0.5);
    EXPECT_TRUE(All(Flags(top, 0), 1));
    // A slot beyond the light number is refused rather than written past the flags.
    for (ZVSolidFace* face : plateSolid->GetFaces()) face->SetColor(-1, 0, 0);
    CalculateShadows(lights, {3}, 2, occluders, receivers, 0, 0.5);
    EXPECT_EQ(top->GetRenderOptions(), nullptr);
}

// Two lights, each in its slot: the flags are one a vertex and slot, the record stays readable
// (flags that fit the light number), and undo takes the shadows away.
TEST_F(ZVShadowCalculationTest, TwoLightsFillTheirOwnSlotsAndUndoTakesThemAway) {
    ZVAtomSet<ZVEntity> lights;
    lights.insert(Light(ZVLight::kDistant, {5, 5, -100}, {5, 5, 0}));
    lights.insert(Light(ZVLight::kPoint, {5, 5, 100}, {5, 5, 0}));
    doc.NoteState(true);
    CalculateShadows(lights, {1, 0}, 2, occluders, receivers, 0, 0.5);
    doc.NoteState(true);
    EXPECT_TRUE(All(Flags(top, 0), 0)) << "the point light above, in slot 0";
    EXPECT_TRUE(All(Flags(top, 1), 1)) << "the light below, in slot 1";
    ZVRenderOptions* options = top->GetRenderOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->GetShadows().size(), options->GetShadowPoints().size() / 3 * 2);

    // Again with one light: the flags take the new light number instead of piling up.
    ZVAtomSet<ZVEntity> one;
    one.insert(lights.at(1));
    CalculateShadows(one, {0}, 1, occluders, receivers, 0, 0.5);
    EXPECT_EQ(options->GetShadows().size(), options->GetShadowPoints().size() / 3);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    options->stream(out);
    ZVRenderOptions back;
    g_stream in(g_stream::file, g_encoding::binary, &store(), Bytes(out.buffer()), out.buffer().size());
    back.stream(in);
    ASSERT_TRUE(in.ok());
    EXPECT_TRUE(back.Shadows()) << "the stored shadows fit together";

    doc.NoteState(true);
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(top->GetRenderOptions(), nullptr);
}

// A plate wider than the cube: the shadow's edge crosses its top, whose triangles are split down to
// the split length along it. Every split edge is shared by the triangles on both sides (no crack),
// points under the cube are dark and points well outside lit, and the arrays still fit together.
TEST_F(ZVShadowCalculationTest, TrianglesAShadowEdgeCrossesAreSplitWithoutCracks) {
    const auto wide = ZVModellerPrimitives::Box({-10, -10, 0}, 35, 35, 1);
    ASSERT_TRUE(wide.ok());
    ZVSolid* plate = doc.InsertBody(*wide);
    ASSERT_NE(plate, nullptr);
    ZVSolidFace* face = nullptr;
    for (ZVSolidFace* f : plate->GetFaces())
        if (f->GetFacetNormals().size() > 2 && f->GetFacetNormals()[2] > 0.9f) face = f;
    ASSERT_NE(face, nullptr);
    ZVAtomSet<ZVEntity> lights, plates;
    lights.insert(Light(ZVLight::kDistant, {5, 5, 100}, {5, 5, 0}));
    plates.insert(plate);
    CalculateShadows(lights, {0}, 1, occluders, plates, 0, 1.0);

    ZVRenderOptions* options = face->GetRenderOptions();
    ASSERT_NE(options, nullptr);
    const std::vector<float>& p = options->GetShadowPoints();
    const g_array<std::int32_t>& list = options->GetShadowFaces();
    const std::size_t n = p.size() / 3;
    ASSERT_GT(n, 4u) << "the shadow edge splits the top";
    EXPECT_EQ(options->GetShadowNormals().size(), p.size());
    EXPECT_EQ(options->GetShadows().size(), n);
    std::map<std::pair<int, int>, int> uses;
    for (std::size_t d = 0; d < list.size(); d += list[d] + 1) {
        ASSERT_EQ(list[d], 3);
        for (int i = 0; i < 3; ++i) {
            const int a = list[d + 1 + i], b = list[d + 1 + (i + 1) % 3];
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    }
    const auto onRim = [&](int v) {
        const float x = p[3 * v], y = p[3 * v + 1];
        return std::abs(x + 10) < 1e-4 || std::abs(x - 25) < 1e-4 || std::abs(y + 10) < 1e-4 ||
               std::abs(y - 25) < 1e-4;
    };
    for (const auto& [edge, count] : uses) {
        EXPECT_LE(count, 2);
        if (count == 1) {
            EXPECT_TRUE(onRim(edge.first) && onRim(edge.second))
                << "an inner edge with a triangle on one side only: " << edge.first << "-" << edge.second;
        }
    }
    int dark = 0;
    for (std::size_t v = 0; v < n; ++v) {
        const float x = p[3 * v], y = p[3 * v + 1];
        const int flag = options->GetShadows()[v];
        if (x > 0.01f && x < 9.99f && y > 0.01f && y < 9.99f) {
            EXPECT_EQ(flag, 0) << x << " " << y;
            ++dark;
        }
        if (x < -0.01f || x > 10.01f || y < -0.01f || y > 10.01f) {
            EXPECT_EQ(flag, 1) << x << " " << y;
        }
    }
    EXPECT_GT(dark, 0);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    options->stream(out);
    ZVRenderOptions back;
    g_stream in(g_stream::file, g_encoding::binary, &store(), Bytes(out.buffer()), out.buffer().size());
    back.stream(in);
    ASSERT_TRUE(in.ok());
    EXPECT_TRUE(back.Shadows());
}

// A split length that is no number, infinite, zero or negative would split a crossed triangle for
// ever or not at all: it is taken as the least length, 0.01, and the shadow comes out as with it.
TEST_F(ZVShadowCalculationTest, ASplitLengthOutOfRangeIsTakenAsTheLeast) {
    const auto wide = ZVModellerPrimitives::Box({-10, -10, 0}, 35, 35, 1);
    ASSERT_TRUE(wide.ok());
    ZVSolid* plate = doc.InsertBody(*wide);
    ASSERT_NE(plate, nullptr);
    ZVSolidFace* face = nullptr;
    for (ZVSolidFace* f : plate->GetFaces())
        if (f->GetFacetNormals().size() > 2 && f->GetFacetNormals()[2] > 0.9f) face = f;
    ASSERT_NE(face, nullptr);
    ZVAtomSet<ZVEntity> lights, plates;
    lights.insert(Light(ZVLight::kDistant, {5, 5, 100}, {5, 5, 0}));
    plates.insert(plate);
    const auto pointsWith = [&](double length) {
        face->SetColor(-1, 0, 0);
        CalculateShadows(lights, {0}, 1, occluders, plates, 0, length);
        ZVRenderOptions* options = face->GetRenderOptions();
        return options ? options->GetShadowPoints().size() / 3 : 0;
    };
    const std::size_t least = pointsWith(0.01);
    ASSERT_GT(least, 4u);
    for (const double length : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                                0.0, -1.0, 1e-300})
        EXPECT_EQ(pointsWith(length), least) << length;
}

// The edges of the volume test, each beside a fault it would hide: a receiver vertex facing away
// from the light stays lit with its normal as it was; an occluder triangle the light sees
// clockwise (every face of the cube, seen from a light inside it) casts nothing; a point lying on
// a facing occluder triangle's own plane, inside it, is in its shadow.
TEST_F(ZVShadowCalculationTest, FacingAwayClockwiseAndOnThePlaneAreDecidedAtTheEdge) {
    // A slab whose top lies in the plane of the cube's top, inside its square, off both diagonals.
    const auto slab = ZVModellerPrimitives::Box({3, 1, 19}, 5, 3, 1);
    ASSERT_TRUE(slab.ok());
    ZVSolid* slabSolid = doc.InsertBody(*slab);
    ASSERT_NE(slabSolid, nullptr);
    ZVSolidFace* slabTop = nullptr;
    for (ZVSolidFace* f : slabSolid->GetFaces())
        if (f->GetFacetNormals().size() > 2 && f->GetFacetNormals()[2] > 0.9f) slabTop = f;
    ASSERT_NE(slabTop, nullptr);
    receivers.insert(slabSolid);
    struct Case {
        const char* what;
        ZVCoord light;
        const ZVSolidFace* face;
        int flag;
    };
    const Case cases[] = {
        {"the plate's bottom, facing away from a light above", {5, 5, 100}, bottom, 1},
        {"the plate's top, under a light inside the cube", {5, 5, 15}, top, 1},
        {"the slab's top, in the plane of the cube's top", {5, 5, 100}, slabTop, 0},
    };
    for (const Case& c : cases) {
        for (ZVSolid* solid : {plateSolid, slabSolid})
            for (ZVSolidFace* face : solid->GetFaces()) face->SetColor(-1, 0, 0);
        ZVAtomSet<ZVEntity> lights;
        lights.insert(Light(ZVLight::kPoint, c.light, {5, 5, 0}));
        CalculateShadows(lights, {0}, 1, occluders, receivers, 0, 0.5);
        const std::vector<int> flags = Flags(c.face, 0);
        EXPECT_TRUE(All(flags, c.flag)) << c.what << ": " << ::testing::PrintToString(flags);
        // The vertices keep the facets' normals: the receiver's own, never turned to the light.
        ZVRenderOptions* options = c.face->GetRenderOptions();
        ASSERT_NE(options, nullptr) << c.what;
        const std::vector<float>& normals = options->GetShadowNormals();
        const float facing = c.face->GetFacetNormals()[2];
        ASSERT_EQ(normals.size(), options->GetShadowPoints().size()) << c.what;
        for (std::size_t v = 0; v + 2 < normals.size(); v += 3) {
            EXPECT_FLOAT_EQ(normals[v], 0.f) << c.what;
            EXPECT_FLOAT_EQ(normals[v + 1], 0.f) << c.what;
            EXPECT_FLOAT_EQ(normals[v + 2], facing) << c.what;
        }
    }
}
