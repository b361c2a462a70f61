// The verify texts of lines, splines and conics give their points in the construction plane as
// the part's active plane sees them, beside the world coordinates.
#include "core/ZVMatrix.h"
#include "core/curves/ZVConicMath.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVSpline.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class VerifyTextTest : public ZVInputPartFixture {};

// Whether the verify text's numbered values hold `p` as three consecutive values.
bool HoldsPoint(int count, const ZVCoord& p) {
    for (int n = 1; n + 2 < count; ++n)
        if (std::abs(ZVMLSystemVars::GetNumberedValue(n) - p.x()) < 1e-9 &&
            std::abs(ZVMLSystemVars::GetNumberedValue(n + 1) - p.y()) < 1e-9 &&
            std::abs(ZVMLSystemVars::GetNumberedValue(n + 2) - p.z()) < 1e-9)
            return true;
    return false;
}

}  // namespace

TEST_F(VerifyTextTest, LinesSplinesAndConicsShowTheirPointsInTheConstructionPlane) {
    // The front plane: world y becomes its depth, so a point off the XZ plane moves.
    ASSERT_EQ(doc->SetCPlaneByNumber(2), 0);
    const ZVEntityAttrib a;
    ZVEntity* line = AddLine(ZVCoord(1, 2, 3), ZVCoord(4, 5, 6));
    const g_array<ZVCoord> nodes{{1, 2, 0}, {2, 4, 0}, {3, 3, 0}};
    g_array<double> coeffs;
    ASSERT_EQ(ZVSpline::NodesToCoeffs(nodes, false, false, false, false, ZVCoord(), ZVCoord(), coeffs), 0);
    ZVEntity* spline = Add(store().create<ZVSpline>(nullptr, a, false, false, coeffs));
    std::vector<double> ellipse;
    ASSERT_EQ(ZVConicMath::GenEllipse(0, 2, 1, ZVCoord(0, 0, 0), ellipse), 0);
    ZVMatrix at;
    at.Translate(ZVCoord(1, 2, 3));
    ZVEntity* conic = Add(store().create<ZVConic>(nullptr, a, at, 3, 0.1, 0.4,
                                                  g_array<double>(ellipse.begin(), ellipse.end())));

    for (ZVEntity* e : {line, spline, conic}) {
        SCOPED_TRACE(e->GetTypeString());
        ZVCoord start;
        ASSERT_LE(e->Evaluate(false, false, 1, 0.0, nullptr, &start), 76);
        ZVCoord inPlane = start;
        doc->WorldToCPlaneDisplay(inPlane);
        ASSERT_GT((inPlane - start).Magnitude(), 1.0);  // the plane does move the point
        ZVMLSystemVars::ClearNumberedValues();
        std::string text;
        int count = 1;
        ASSERT_EQ(e->OnVerifyEntity(text, count), 0);
        EXPECT_TRUE(HoldsPoint(count, start)) << text;
        EXPECT_TRUE(HoldsPoint(count, inPlane)) << text;
    }
    ZVMLSystemVars::ClearNumberedValues();
}
