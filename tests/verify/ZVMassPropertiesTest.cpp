// The mass-properties record: the values about the centroid and the origin from the tensor about
// the world origin, the rotational energy, radii without mass, and a solid measured by the modeller.
#include "verify/ZVMassProperties.h"

#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerMassProps.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVStdioFile.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

using V = ZVMassProperties;

// An a x b x c box with one corner at `corner`, as the modeller measures it.
V Box(ZVCoord corner, double a, double b, double c, double density = 1.0) {
    // The measurements are written in by hand, so the tests below can check the record's
    // arithmetic without calling the modeller.
    V r;
    r.hasArea = r.hasPrincipalAxes = r.hasVolume = true;
    r.density = density;
    r.volume = a * b * c;
    r.centroid = ZVCoord(corner.x() + a / 2, corner.y() + b / 2, corner.z() + c / 2);
    const double v = r.volume, x = r.centroid.x(), y = r.centroid.y(), z = r.centroid.z();
    // Moments about the world x, y and z axes come first, then the products xy, yz and xz. They
    // are taken over volume, so the density is left out even when one is passed. For the corner
    // (1, 2, 3) and sides 10, 20, 30 the centroid is (6, 12, 18): the first moment is 6000 * 1300
    // / 12 + 6000 * (144 + 324) = 3458000, and the xy product is 6000 * 6 * 12 = 432000.
    r.moments = {v * (b * b + c * c) / 12 + v * (y * y + z * z),
                 v * (a * a + c * c) / 12 + v * (x * x + z * z),
                 v * (a * a + b * b) / 12 + v * (x * x + y * y),
                 v * x * y,
                 v * y * z,
                 v * x * z};
    return r;
}

// Moments and products about `p` straight from their definitions for the box of Box (its own
// moments about the centroid, no products there, moved by parallel axes).
std::array<double, 6> Expected(const V& r, double a, double b, double c, const ZVCoord& p) {
    // Unlike the raw moments from Box, these results include the density through the mass.
    const double m = r.density * r.volume;
    // With `p` at the centroid this is zero, leaving the box's own moments and no products. The
    // sign of the difference does not matter, because its components enter only as squares or in
    // pairs.
    const ZVCoord d = r.centroid - p;
    return {m * (b * b + c * c) / 12 + m * (d.y() * d.y() + d.z() * d.z()),
            m * (a * a + c * c) / 12 + m * (d.x() * d.x() + d.z() * d.z()),
            m * (a * a + b * b) / 12 + m * (d.x() * d.x() + d.y() * d.y()),
            m * d.x() * d.y(),
            m * d.y() * d.z(),
            m * d.x() * d.z()};
}

TEST(ZVMassPropertiesTest, TheOriginBlockIsTheRawTensorAtTheWorldOriginAndMovesByParallelAxes) {
    // The origin is not set here, so the raw tensor comes back unmoved, and the comparison can be
    // exact.
    V r = Box(ZVCoord(1, 2, 3), 10, 20, 30);
    r.OnChangeDensity();
    // Density 1 about (0, 0, 0): the moments and products as the modeller gave them.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_EQ(r.aboutOrigin[V::kMoments + k], r.moments[k]) << k;

    struct Case {
        double density;
        ZVCoord origin;
    };
    // The origins are the box's corner, a point outside the box, and the centroid itself, where
    // both blocks must agree and the products vanish.
    for (const Case& c : {Case{1.0, {1, 2, 3}}, Case{7.85e-6, {-40, 5, 100}}, Case{2.0, {6, 12, 18}}}) {
        r.density = c.density;
        r.origin = c.origin;
        // The derived blocks follow a new density or origin only after this call; assigning the
        // fields alone does not refresh them.
        r.OnChangeDensity();
        const std::array<double, 6> atCentroid = Expected(r, 10, 20, 30, r.centroid);
        const std::array<double, 6> atOrigin = Expected(r, 10, 20, 30, c.origin);
        for (std::size_t k = 0; k < 6; ++k) {
            // The tolerance is absolute and scaled by the first moments, since the expected
            // products about the centroid are 0 and a tolerance relative to them would allow no
            // rounding at all.
            const double scale = 1e-9 * (atCentroid[0] + atOrigin[0]);
            EXPECT_NEAR(r.aboutCentroid[V::kMoments + k], atCentroid[k], scale) << "centroid " << k;
            EXPECT_NEAR(r.aboutOrigin[V::kMoments + k], atOrigin[k], scale) << "origin " << k;
        }
        const double m = r.mass;
        EXPECT_DOUBLE_EQ(m, c.density * 6000);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(r.aboutCentroid[V::kReserved + k], 0.0);
            // A radius of gyration is the root of moment over mass, so the density cancels. About
            // the corner the first is sqrt(2600000 / 6000), roughly 20.82, at density 1.
            EXPECT_NEAR(r.aboutOrigin[V::kRadii + k], std::sqrt(atOrigin[k] / m),
                        1e-9 * std::sqrt(atOrigin[k] / m));
        }
    }
}

TEST(ZVMassPropertiesTest, TheRotationalEnergyIsHalfOfOmegaDotIOmega) {
    V r = Box(ZVCoord(1, 2, 3), 10, 20, 30, 0.5);
    r.angularVelocity = ZVCoord(0.3, -1.2, 2.0);
    r.OnChangeDensity();
    // About the centroid the products are zero and the mass is 3000, so the energy is 0.5 *
    // (325000 * 0.09 + 250000 * 1.44 + 125000 * 4) = 444625. The origin block adds the product
    // terms.
    for (const V::Values* block : {&r.aboutCentroid, &r.aboutOrigin}) {
        const V::Values& b = *block;
        // The inertia tensor holds the products negated.
        const double I[3][3] = {{b[1], -b[4], -b[6]}, {-b[4], b[2], -b[5]}, {-b[6], -b[5], b[3]}};
        const double w[3] = {0.3, -1.2, 2.0};
        // The double sum meets each product twice, as I[i][j] and I[j][i], so the factor of one
        // half leaves it counted once in full.
        double e = 0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) e += 0.5 * w[i] * I[i][j] * w[j];
        EXPECT_NEAR(b[V::kEnergy], e, 1e-12 * std::fabs(e));
    }
    // If the products were zero here too, a wrong sign on them would go unnoticed in both blocks.
    EXPECT_NE(r.aboutOrigin[V::kProducts], 0.0) << "the case needs products";

    r.angularVelocity = ZVCoord(0, 0, 0);
    // This call alone must refresh the energy in both blocks; the density is not touched again.
    r.OnChangeAngularVelocity();
    EXPECT_EQ(r.aboutCentroid[V::kEnergy], 0.0);
    EXPECT_EQ(r.aboutOrigin[V::kEnergy], 0.0);
}

TEST(ZVMassPropertiesTest, WithoutMassEveryRadiusIsZero) {
    V r;
    r.hasArea = true;
    r.area = 12;
    r.origin = ZVCoord(1, 2, 3);
    // With no volume the mass is 0, and dividing the moments by it would give 0 / 0. The radii are
    // expected to be exactly 0 instead of NaN.
    r.OnChangeDensity();
    r.OnChangeAreaDensity();
    EXPECT_EQ(r.mass, 0.0);
    // An area of 12 giving an area mass of 12 relies on the record starting with an area density
    // of 1.
    EXPECT_EQ(r.areaMass, 12.0);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(r.aboutCentroid[V::kRadii + k], 0.0);
        EXPECT_EQ(r.aboutOrigin[V::kRadii + k], 0.0);
    }
}

class ZVSolidMassTest : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        // Names, messages and report labels are looked up in the catalog, so it must be loaded
        // before a record is filled.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
    ZVSolid* Solid(const ZVModellerShape& body) {
        ZVSolid* solid = store.create<ZVSolid>(nullptr);
        // A null shape leaves the solid without a body, which the message test below depends on.
        if (!body.IsNull()) solid->SetBody(body);
        return solid;
    }
    ZVStore store;
};

TEST_F(ZVSolidMassTest, ABoxAgreesWithItsClosedFormAndAnOpenBodyHasOnlyItsArea) {
    const auto box = ZVModellerPrimitives::Box(ZVCoord(1, 2, 3), 10, 20, 30);
    ASSERT_TRUE(box.ok());
    V r;
    r.entity = Solid(*box);
    // The origin has to be set before the fill, which also works out the block about it; no
    // OnChange call follows here.
    r.origin = ZVCoord(1, 2, 3);
    FillMassProperties(r);
    EXPECT_FALSE(r.name.empty());
    ASSERT_TRUE(r.hasVolume && r.hasArea && r.hasPrincipalAxes);
    EXPECT_TRUE(boxes->Shown().empty());
    const V want = Box(ZVCoord(1, 2, 3), 10, 20, 30);
    EXPECT_NEAR(r.volume, 6000, 6000 * 1e-9);
    // The six faces add up to 2 * (10 * 20 + 20 * 30 + 10 * 30) = 2200.
    EXPECT_NEAR(r.area, 2200, 2200 * 1e-9);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(r.moments[k], want.moments[k], 1e-9 * want.moments[k]) << k;
    // The expected values come from the closed form in `want`, not from the measured record, so an
    // error in the measurement cannot cancel itself out.
    const std::array<double, 6> atOrigin = Expected(want, 10, 20, 30, r.origin);
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(r.aboutOrigin[V::kMoments + k], atOrigin[k], 1e-9 * atOrigin[0]) << k;
    EXPECT_GE(r.accuracy, 0.0);
    EXPECT_LE(r.accuracy, 0.005);

    // One face of the box: no volume, mass 0, radii 0; the report is the header, the rule and the
    // three area lines.
    const auto faces = ZVModellerFaces::Faces(*box);
    ASSERT_TRUE(faces.ok());
    V open;
    open.entity = Solid((*faces)[0]);
    FillMassProperties(open);
    EXPECT_TRUE(open.hasArea);
    EXPECT_FALSE(open.hasVolume || open.hasPrincipalAxes);
    EXPECT_EQ(open.mass, 0.0);
    for (std::size_t k = 0; k < 3; ++k) EXPECT_EQ(open.aboutOrigin[V::kRadii + k], 0.0);
    const std::string path = dir / "open.txt";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        ASSERT_TRUE(open.WriteReport(file));
        ASSERT_TRUE(file.Close().ok());
    }
    std::istringstream text(ZVScratchFolder::ReadFile(path));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], std::string(39, '='));
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test.
    EXPECT_EQ(lines[2].rfind("Surface area:", 0), 0u) << lines[2];
}

TEST_F(ZVSolidMassTest, ASolidWithoutABodyShowsItsMessageAndTheTotalOnlyGetsItsLabel) {
    V r;
    r.entity = Solid(ZVModellerShape());
    FillMassProperties(r);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(V::kNoBody));
    EXPECT_FALSE(r.hasArea || r.hasVolume);

    // A record without an entity stands for the total: it is given its label and raises no
    // message, so the count of boxes stays at the one shown above.
    V total;
    FillMassProperties(total);
    EXPECT_EQ(total.name, ZVWinApp::LoadString(V::kTotalLabel));
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

// The record keeps the smaller of the accuracies its volume and its area were measured to, and an
// open body the area's own; each is what the modeller reports for that body, within the accuracy
// asked for.
TEST_F(ZVSolidMassTest, TheRecordKeepsTheSmallerOfTheTwoAccuracies) {
    using Props = ZVModellerMassProps;
    const auto cylinder = ZVModellerPrimitives::Cylinder(ZVCoord(1, 2, 3), ZVCoord(1, 1, 0), 4.0, 7.0);
    const auto box = ZVModellerPrimitives::Box(ZVCoord(1, 2, 3), 10, 20, 30);
    ASSERT_TRUE(cylinder.ok() && box.ok());
    const auto faces = ZVModellerFaces::Faces(*cylinder);
    ASSERT_TRUE(faces.ok());
    struct Case {
        const char* name;
        ZVModellerShape body;
        bool closed;
    };
    const Case cases[] = {{"a slanted cylinder", *cylinder, true}, {"a box", *box, true},
                          {"the cylinder's curved face", (*faces)[0], false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto area = Props::SurfaceArea(c.body);
        ASSERT_TRUE(area.ok());
        double want = area->accuracy;
        if (c.closed) {
            const auto bounds = Props::BodyBox(c.body);
            ASSERT_TRUE(bounds.ok());
            // The reference point, the middle of the bounding box, and the projection normal are
            // inputs to the measurement. The exact comparison of accuracies below holds only while
            // FillMassProperties arrives at the same ones.
            const auto volume = Props::VolumeProperties(c.body, (bounds->low + bounds->high) * 0.5,
                                                        Props::ProjectionNormal(*bounds));
            ASSERT_TRUE(volume.ok());
            want = std::min(volume->accuracy, area->accuracy);
        }
        V r;
        r.entity = Solid(c.body);
        FillMassProperties(r);
        EXPECT_EQ(r.hasVolume, c.closed);
        EXPECT_EQ(r.accuracy, want);
        EXPECT_GE(r.accuracy, 0.0);
        EXPECT_LE(r.accuracy, Props::kRequestedAccuracy);
    }
}

}  // namespace
