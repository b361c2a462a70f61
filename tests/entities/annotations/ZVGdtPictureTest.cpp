// A picture of a two-row frame with datum compartments, its datum symbol and elbow leader, and a
// movable datum target, drawn by the software renderer: lines where the layouts put them, nothing
// where they do not. The picture is saved among the test screenshots.
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/entities/annotations/ZVGdtFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

constexpr int kGdtWidth = 640, kGdtHeight = 400;

ZVGCamera Camera() {
    ZVGCamera c;
    c.position = {20, -8, 100};
    c.target = {20, -8, 0};
    c.up = {0, 1, 0};
    c.fieldWidth = 96;
    c.fieldHeight = 60;
    return c;
}

QPoint GdtPixel(const ZVCoord& world) {
    const std::optional<ZVGProjection> p = ZVGProjection::Make(Camera(), kGdtWidth, kGdtHeight);
    const double w[3] = {world.x(), world.y(), world.z()};
    double x = 0, y = 0, d = 0;
    p->Project(w, x, y, d);
    return {static_cast<int>(std::floor(p->PixelX(x))), static_cast<int>(std::floor(p->PixelY(y)))};
}

// The darkest grey within two pixels of the point.
int Darkest(const QImage& image, QPoint p) {
    int darkest = 255;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint q(p.x() + dx, p.y() + dy);
            if (image.rect().contains(q)) darkest = std::min(darkest, qGray(image.pixel(q)));
        }
    return darkest;
}

class ZVGdtPictureTest : public ZVGdtTestFixture {};

TEST_F(ZVGdtPictureTest, AFrameWithDatumsAndADatumTargetDrawWhereTheyAreLaidOut) {
    ZVGraphicsStartup::InitHoops();
    {
        ZVOpenSegment model("/model");
        ZVDisplayDB::Get().SetColor(
            "lines = black, text = black, faces = black, edges = black, window = white");
    }
    ZVGeoTol* t = Tolerance();
    FeatureControlFrame first(ZVGdt::FirstOfTwo, ZVSSymbol::TruePosition, ZVSSymbol::Diameter, "0.1",
                              ZVSSymbol::MMC, false, false, false, false, false, false);
    ASSERT_EQ(first.AddDatum(DatumRef(nullptr, "A", 0, nullptr, nullptr, 0), -1), 0);
    ASSERT_EQ(first.AddDatum(DatumRef(nullptr, "B", ZVSSymbol::MMC, nullptr, "C", 0), -1), 0);
    FeatureControlFrame second(ZVGdt::LastOfTwo, ZVSSymbol::TruePosition, ZVSSymbol::Diameter, "0.05", 0,
                               false, false, false, false, false, false);
    ASSERT_EQ(second.AddDatum(DatumRef(nullptr, "A", 0, nullptr, nullptr, 0), -1), 0);
    ASSERT_EQ(t->AddFrame(first, -1), 0);
    ASSERT_EQ(t->AddFrame(second, -1), 0);
    ASSERT_EQ(t->SetLeaderType(1), 0);
    t->SetLocation(0, store().create<ZVLocation>(ZVCoord(-14, -14, 0), nullptr, nullptr));
    // The datum symbol stacked under the frame, and a datum target right of it.
    ZVDatum* datum = Datum("D");
    ASSERT_EQ(datum->SetAttachment(3), 0);
    t->SetDatum(datum);
    datum->SetLeaderLoc(store().create<ZVEntityLoc>(E(t), nullptr, nullptr));
    ZVMatrix at;
    at.Translate(ZVCoord(52, -4, 0));
    ZVDatumTarget* target = static_cast<ZVDatumTarget*>(store().adopt(std::make_unique<ZVDatumTarget>(
        Holder(), Attrib(), at, nullptr, "6", "A1", std::uint8_t{1}, std::uint8_t{1}, false, true,
        store().create<ZVLocation>(ZVCoord(40, -18, 0), nullptr, nullptr), nullptr)));
    ASSERT_EQ(t->AddToHDB(false), 0);
    ASSERT_EQ(target->AddToHDB(false), 0);

    ZVGSoftwareRenderer renderer(kGdtWidth, kGdtHeight);
    ASSERT_TRUE(renderer.Render(ZVDisplayDB::Get(), ZVDisplayDB::Get().FindSegment("/model"), Camera()));
    const QImage image = renderer.Image().convertToFormat(QImage::Format_RGB32);
    std::filesystem::create_directories(ZV_TEST_SCREENSHOTS);
    EXPECT_TRUE(
        image.save(QString::fromStdString(std::string(ZV_TEST_SCREENSHOTS) + "/gdt-frame-datum-target.png")));

    ZVCoord ul, ur, ll, lr;
    t->GetTextBox(ul, ur, ll, lr);
    const auto world = [](const ZVEntity& e, ZVCoord p) {
        e.ToWorld(p);
        return p;
    };
    // The frame's corners and right wall, the leader's tip and elbow, the datum target's pointed side.
    EXPECT_LT(Darkest(image, GdtPixel(world(*t, ZVCoord(0, 0, 0)))), 128) << "top-left corner";
    EXPECT_LT(Darkest(image, GdtPixel(world(*t, ZVCoord(t->GetFrames()[0].GetWidth(), -h, 0)))), 128)
        << "right wall";
    EXPECT_LT(Darkest(image, GdtPixel(world(*t, ZVCoord(0, -4 * h, 0)))), 128) << "bottom-left corner";
    EXPECT_LT(Darkest(image, GdtPixel(world(*datum, ZVCoord(0, -2 * h, 0)))), 128)
        << "the datum box's corner";
    EXPECT_NEAR(world(*datum, ZVCoord(0, 0, 0)).y(), -4 * h - 2 * h, 1e-9) << "under the frame, a gap of 2h";
    EXPECT_LT(Darkest(image, GdtPixel(ZVCoord(-14, -14, 0))), 128) << "the leader's tip";
    EXPECT_LT(Darkest(image, GdtPixel(world(*t, t->GetLeader(0).GetPoint(1)))), 128) << "the elbow";
    EXPECT_LT(Darkest(image, GdtPixel(ZVCoord(40, -18, 0))), 128) << "the target";
    EXPECT_LT(Darkest(image, GdtPixel(world(*target, ZVCoord(-4 * h, 0, 0)))), 128) << "the pointed side";
    // Inside the empty lower-left compartment of the shared symbol, and far from everything.
    EXPECT_GT(Darkest(image, GdtPixel(world(*t, ZVCoord(0.3 * h, -3.7 * h, 0)))), 200);
    EXPECT_GT(Darkest(image, GdtPixel(ZVCoord(20, 15, 0))), 200);
}

}  // namespace
