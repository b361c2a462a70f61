/*
 * Checks the light entity: the cone figures and option text of a spot light, its behaviour as a
 * single point when evaluated or moved, its round trip through a saved part, and its export. The
 * fixture holds one document with one level, and the tests create their lights in that document's
 * store. Spot builds a spot light in one call for the tests that need cones. Evaluate, XForm and
 * AddToHDB answer with a numeric code, where 0 is success.
 */
#include "entities/planes/ZVLight.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVVector.h"
#include "services/ZVStdioFile.h"

#include <cmath>

namespace {

class ZVLightTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        // The base fixture comes first, and the level must exist before a test body runs, because
        // Spot and the tests add lights through this pointer.
        ZVEntityTestFixture::SetUp();
        level = store().create<ZVLevel>(nullptr, "Lights", 1, true, true, true);
        doc.GetDatabase()->AddLevel(level);
    }
    ZVStore& store() { return doc.GetGDoc(); }
    // Each cone size goes with a unit code: 0 is a radius at the target, 1 a half-angle in
    // degrees, and 2, used here for the inner cone, a percentage of the outer one.
    ZVLight* Spot(const ZVCoord& at, const ZVCoord& target, double outer, int outerUnits, double inner,
                  int innerUnits) {
        auto* light = store().create<ZVLight>(nullptr, ZVEntityAttrib(), at);
        level->add_entity(light);
        light->SetType(ZVLight::kSpot);
        light->SetTarget(target);
        light->SetOuterConeSize(outer);
        light->SetOuterConeUnits(outerUnits);
        light->SetInnerConeSize(inner);
        light->SetInnerConeUnits(innerUnits);
        light->SetConcentration(2.5);
        return light;
    }
    ZVPartDoc doc;
    ZVLevel* level = nullptr;
};

}  // namespace

TEST_F(ZVLightTest, SpotConesAsCosinesRadiiAndGraphicsOptions) {
    struct Case {
        const char* what;
        double outer;
        int outerUnits;
        double inner;
        int innerUnits;
        ZVCoord target;  // relative to the light
        // With the target 4 away and an outer radius of 3, the cosine is 4 / 5 = 0.8. An inner
        // cone of 50 % halves the angle for the cosine (45 to 22.5 degrees) but halves the radius
        // for ConeRadius (10 to 5). The option text shows degree cones as full angles, so 45
        // appears as 90.
        double cosOuter, cosInner, radiusOuter, radiusInner;
        const char* options;
    } cases[] = {
        {"radius at the target", 3, 0, 1.5, 0, {0, 0, 4}, 0.8, 4 / std::sqrt(1.5 * 1.5 + 16), 3, 1.5,
         "outer cone=3.000000 fru, inner cone=1.500000 fru, concentration=2.500000"},
        {"half-angles in degrees", 45, 1, 15, 1, {0, 0, 10}, std::cos(ZVMath::PI0_25), std::cos(ZVMath::PI / 12), 10,
         10 * std::tan(ZVMath::PI / 12), "outer cone=90.000000 deg, inner cone=30.000000 deg, concentration=2.500000"},
        {"inner as a percentage", 45, 1, 50, 2, {0, 0, 10}, std::cos(ZVMath::PI0_25), std::cos(ZVMath::PI0_25 * 0.5),
         10, 5, "outer cone=90.000000 deg, inner cone=50.000000 %, concentration=2.500000"},
    };
    for (const Case& k : cases) {
        const ZVCoord at(1, 2, 3);
        ZVLight* light = Spot(at, at + k.target, k.outer, k.outerUnits, k.inner, k.innerUnits);
        double outer = 0, inner = 0, concentration = 0;
        light->GetSpotData(outer, inner, concentration);
        EXPECT_NEAR(outer, k.cosOuter, 1e-12) << k.what;
        EXPECT_NEAR(inner, k.cosInner, 1e-12) << k.what;
        EXPECT_EQ(concentration, 2.5);
        EXPECT_NEAR(light->ConeRadius(true), k.radiusOuter, 1e-9) << k.what;
        EXPECT_NEAR(light->ConeRadius(false), k.radiusInner, 1e-9) << k.what;
        EXPECT_EQ(light->SpotOptions(), k.options);
    }
}

TEST_F(ZVLightTest, ALightIsAPointThatKeepsItsTargetWhenMoved) {
    auto* light = store().create<ZVLight>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, 3));
    level->add_entity(light);
    light->SetType(ZVLight::kDistant);
    light->SetTarget(ZVCoord(2, 4, 6));
    EXPECT_EQ(light->GetMaskType(), ZVMask_Light);
    ZVCoord p;
    // Segment 1 gives the light's own position even at 0.7, since there is no length to travel
    // along. Segment 2 does not exist and returns 68.
    EXPECT_EQ(light->Evaluate(false, false, 1, 0.7, nullptr, &p), 0);
    EXPECT_EQ(p, ZVCoord(1, 2, 3));
    EXPECT_EQ(light->Evaluate(false, false, 2, 0.0, nullptr, &p), 68);
    EXPECT_EQ(light->Length(), 0.0);

    ZVMatrix turn;
    turn.Rotate(ZVMath::PI0_5, ZVCoord(0, 0, 1));
    std::vector<ZVCoord> before, after;
    ASSERT_EQ(light->XForm(turn, ZVS::Rigid, &before, &after), 0);
    // A quarter turn about Z takes (x, y) to (-y, x), so (1, 2, 3) lands on (-2, 1, 3).
    EXPECT_NEAR((light->GetWorldCoord() - ZVCoord(-2, 1, 3)).Magnitude(), 0.0, 1e-12);
    // The target keeps its place relative to the light: the matrix is only a translation.
    EXPECT_NEAR((light->GetWorldTarget() - ZVCoord(-1, 3, 6)).Magnitude(), 0.0, 1e-12);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0], ZVCoord(1, 2, 3));

    OpenRoot();
    EXPECT_EQ(light->AddToHDB(false), 0);
}

TEST_F(ZVLightTest, LightsStreamOutAndBack) {
    ZVLight* light = Spot(ZVCoord(0, 0, 5), ZVCoord(0, 0, 0), 20, 1, 40, 2);
    light->SetColor(0.25, 0.5, 0.75);
    for (g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        const auto opened = copy.Open(doc.Save(encoding));
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        ZVLight* back = nullptr;
        for (GAtom* atom : copy.GetGDoc().live_atoms())
            if (auto* l = ZVLight::downcast(atom)) back = l;
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetType(), ZVLight::kSpot);
        EXPECT_EQ(back->GetWorldTarget(), ZVCoord(0, 0, 0));
        EXPECT_EQ(back->SpotOptions(), light->SpotOptions());
        double a, b, c, x, y, z;
        back->GetSpotData(a, b, c);
        light->GetSpotData(x, y, z);
        // The comparison is exact, so the text encoding must carry the doubles without loss, just
        // as the binary one does.
        EXPECT_EQ(a, x);
        EXPECT_EQ(b, y);
        EXPECT_EQ(c, z);
    }
}

TEST_F(ZVLightTest, LightsExportOnlyTheirMatrixAndVectorsNothing) {
    auto* light = store().create<ZVLight>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0));
    auto* vector = store().create<ZVVector>(nullptr, ZVEntityAttrib(), 1.0);
    auto exported = [&](ZVEntity* e, unsigned char mode) {
        const std::string path = dir / "export.zml";
        {
            // The inner block ends the file object's life before the path is read back.
            ZVStdioFile file;
            EXPECT_TRUE(file.Open(path).ok());
            e->Export(&file, mode, 0);
        }
        return ZVScratchFolder::ReadFile(path);
    };
    // Even at the identity the light writes its matrix block, and nothing of its own.
    const std::string text = exported(light, 0);
    // The searched text is 20 characters long, so a hit at size - 21 leaves just one character
    // after the matrix block.
    EXPECT_EQ(text.find("MATRIXA 9, adValues\n"), text.size() - 21) << text;
    EXPECT_EQ(text.rfind("CLEAR adValues", 0), 0u) << text;
    EXPECT_EQ(exported(light, 1), "");
    EXPECT_EQ(exported(vector, 0), "");
}
