// A solid's faces faceted by our faceter while "Solids"/"bGeodesic" is on, and by the kernel's mesher
// only while it is off: the same faces get facets either way, within the part's deviation.
#include "entities/solids/ZVSolid.h"

#include <cmath>

#include "entities/document/ZVPartSolids.h"
#include "modeller/ZVModellerPrimitives.h"
#include "modeller/facet/FacetContext.h"
#include "services/ZVSolidsSettings.h"
#include "tests/support/ZVPartFixture.h"

namespace {

class ZVSolidOwnFaceterTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        (void)doc.GetDatabase()->SetActiveLevel(level);
    }
    void TearDown() override {
        ZVSolidsSettings::CfgVars() = {};
        ZVPartTestFixture::TearDown();
    }
};

}  // namespace

TEST_F(ZVSolidOwnFaceterTest, TheSettingChoosesTheFaceterOfEveryFace) {
    for (const int geodesic : {0, 1}) {
        ZVSolidsSettings::CfgVars().bGeodesic = geodesic;
        const long before = FacetContext::FacedCount();
        const auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
        ASSERT_TRUE(box.ok());
        ZVSolid* solid = doc.InsertBody(*box);
        ASSERT_NE(solid, nullptr);
        solid->FacetUnfacettedFaces();
        EXPECT_EQ(FacetContext::FacedCount() - before, geodesic ? 6 : 0) << "bGeodesic " << geodesic;
        double area = 0;
        for (ZVSolidFace* face : solid->GetFaces()) {
            ASSERT_FALSE(face->NeedsToBeFacetted()) << "bGeodesic " << geodesic;
            const std::vector<float>& p = face->GetFacetPoints();
            const std::vector<std::int32_t>& f = face->GetFacetFaces();
            for (std::size_t i = 0; i + 3 < f.size(); i += 4) {
                ASSERT_EQ(f[i], 3);
                const float* a = &p[3 * f[i + 1]];
                const float* b = &p[3 * f[i + 2]];
                const float* c = &p[3 * f[i + 3]];
                const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
                const double v[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
                const double x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2],
                             z = u[0] * v[1] - u[1] * v[0];
                area += std::sqrt(x * x + y * y + z * z) / 2;
            }
        }
        EXPECT_NEAR(area, 2 * (10 * 20 + 20 * 30 + 10 * 30), 1e-3) << "bGeodesic " << geodesic;
    }
}
