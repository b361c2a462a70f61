// A solid's faces faceted by our faceter while "Solids"/"bGeodesic" is on, and by the kernel's mesher
// only while it is off: the same faces get facets either way, within the part's deviation.
#include "entities/solids/ZVSolid.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>

#include <cmath>
#include <limits>

#include "entities/document/solids/ZVPartSolids.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/detail/ZVModellerShapeAccess.h"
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

// A shell of one spline patch with a pole at no finite place: neither faceter can make anything of it.
ZVModellerShape ShellWithANaN() {
    TColgp_Array2OfPnt poles(1, 4, 1, 4);
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) poles(i, j) = gp_Pnt(10.0 * (i - 1), 10.0 * (j - 1), std::sin(i + j));
    poles(2, 3).SetZ(std::numeric_limits<double>::quiet_NaN());
    TColStd_Array1OfReal knots(1, 2);
    knots(1) = 0, knots(2) = 1;
    TColStd_Array1OfInteger mults(1, 2);
    mults(1) = 4, mults(2) = 4;
    Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    builder.Add(shell, BRepBuilderAPI_MakeFace(s, 1e-7).Face());
    return ZVModellerShapeAccess::Wrap(shell);
}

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

// A face neither our faceter nor the kernel's mesher can facet is marked failed and keeps no facets:
// the solid counts as faceted only when failed faces count, and the face is not tried again.
TEST_F(ZVSolidOwnFaceterTest, AFaceBothFacetersFailOnIsMarkedFailed) {
    ZVSolidsSettings::CfgVars().bGeodesic = 1;
    const long before = FacetContext::FacedCount();
    ZVSolid* solid = doc.InsertBody(ShellWithANaN());
    ASSERT_NE(solid, nullptr);
    solid->FacetUnfacettedFaces();
    ASSERT_EQ(solid->GetFaces().size(), 1u);
    ZVSolidFace* face = solid->GetFaces().front();
    EXPECT_TRUE(face->GetFacettingFailed());
    EXPECT_TRUE(face->NeedsToBeFacetted());
    EXPECT_TRUE(solid->IsCompletelyFacetted(true));
    EXPECT_FALSE(solid->IsCompletelyFacetted(false));
    const long tried = FacetContext::FacedCount() - before;
    EXPECT_GE(tried, 1) << "ours is tried first";
    solid->FacetUnfacettedFaces();
    EXPECT_EQ(FacetContext::FacedCount() - before, tried) << "a failed face is not tried again";
}
