// Software pictures of a welding symbol with two reference lines and of cutting-plane lines under
// a standard whose arrows start on the line and one whose arrows end on it, kept in the
// screenshots folder for looking at. Probes: the reference line and the leader tip of the welding
// symbol, and the arrow tips of the cutting-plane lines where the geometry puts them.
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVWeldSymbols.h"
#include "ZVAnnotationScene.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "tests/support/ZVPartFixture.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr int kW = 1200, kWeldH = 800;
constexpr double kX0 = -6, kY0 = -12, kFieldW = 48, kFieldH = 32;  // the world window shown

class ZVWeldPictureTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        root = OpenRoot();
        ZVWeldSymbols::Build(ZVDisplayDB::Get());
        holder = store().create<ZVBase>();
        holder->CreateSegment(false);
    }
    void TearDown() override {
        ZVFontManager::Terminate();
        ZVPartTestFixture::TearDown();
    }
    // Pixel of a world point.
    static QPoint Pixel(double x, double y) {
        return QPoint(int((x - kX0) / kFieldW * kW), int((kY0 + kFieldH - y) / kFieldH * kWeldH));
    }
    // Whether anything is drawn within two pixels of a world point.
    static bool Inked(const QImage& image, double x, double y) {
        const QPoint p = Pixel(x, y);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int px = p.x() + dx, py = p.y() + dy;
                if (px >= 0 && py >= 0 && px < kW && py < kWeldH && qGray(image.pixel(px, py)) < 160)
                    return true;
            }
        return false;
    }
    QImage Picture(const char* name) {
        ZVGCamera camera;
        camera.position = {float(kX0 + kFieldW / 2), float(kY0 + kFieldH / 2), 100};
        camera.target = {float(kX0 + kFieldW / 2), float(kY0 + kFieldH / 2), 0};
        camera.fieldWidth = float(kFieldW);
        camera.fieldHeight = float(kFieldH);
        const QString dir = QString(ZV_TEST_PICTURES);
        QDir().mkpath(dir);
        const QString path = dir + "/" + name;
        EXPECT_TRUE(ZVGPictureWriter::WritePng(ZVDisplayDB::Get(), root, camera, kW, kWeldH, path));
        return QImage(path);
    }

    long root = 0;
    ZVBase* holder = nullptr;
};

TEST_F(ZVWeldPictureTest, AWeldingSymbolAndCuttingPlaneLinesUnderBothConventions) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment model(root);
        db.SetColor("lines = black, text = black, faces = black, edges = black");
    }
    ZVAnnotationScene scene;
    ASSERT_TRUE(scene.Build(store(), holder));
    ZVCuttingPlaneLine* const* lines = scene.lines;

    const QImage image = Picture("weld-and-cutting-plane.png");
    ASSERT_FALSE(image.isNull());
    // The welding symbol: its leader's tip, the first reference line's middle, the tail's end.
    EXPECT_TRUE(Inked(image, -2, -2));
    EXPECT_TRUE(Inked(image, 2.5, 0));
    EXPECT_TRUE(Inked(image, 12.5, 2.5));
    EXPECT_FALSE(Inked(image, 5, -6)) << "nothing far below the line";
    // The cutting-plane lines' arrow tips: beyond the line under the first standard (shaft and
    // head from the line along +x), on the line under the second (the filled head just behind).
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ZVCuttingPlaneLine::Geometry g;
        ASSERT_TRUE(lines[i]->ComputeGeometry(g));
        ASSERT_EQ(g.arrows.size(), 2u);
        for (const ZVCuttingPlaneLine::Arrow& ar : g.arrows) {
            const auto along = [&](double k) {
                ZVCoord p = ar.p + ZVCoord(k * ar.d.x(), k * ar.d.y(), 0);
                lines[i]->ToWorld(p);
                return p;
            };
            // Inside the filled head, just behind its tip; and nothing past the arrow's far end
            // on the side away from its label.
            const ZVCoord inside = i == 0 ? along(2.0 - 0.4) : along(-0.4);
            const ZVCoord outside = i == 0 ? along(-0.6) : along(-2.0 - 0.6);
            EXPECT_TRUE(Inked(image, inside.x(), inside.y()));
            EXPECT_FALSE(Inked(image, outside.x(), outside.y()));
        }
    }
}

// A spot weld's symbol is a bare circle: in the welding symbol's text segment it shows as a ring,
// neither lost nor filled. Two welding symbols 12 units apart, one with a spot on the arrow side and
// one without; what the first draws beyond the second is the symbol.
TEST_F(ZVWeldPictureTest, ASpotWeldShowsAsARing) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        ZVOpenSegment model(root);
        db.SetColor("lines = black, text = black, faces = black, edges = black");
    }
    constexpr double kShift = 12;
    for (const bool spot : {true, false}) {
        ZVTextAttrib a;
        a.height = 1;
        ZVMatrix m;
        m.Translate(ZVCoord(0, spot ? kShift : 0, 0));
        auto* weld = static_cast<ZVWeldingSymbol*>(
            store().adopt(std::make_unique<ZVWeldingSymbol>(holder, a, m, 10.0, 4.0, nullptr)));
        WeldRefLine line;
        if (spot) line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::Spot, true, false));
        line.SetTail(false);
        ASSERT_EQ(weld->ReplaceRefLine(line, 0), 0);
        ASSERT_EQ(weld->AddToHDB(false), 0);
    }
    const QImage image = Picture("weld-spot.png");
    ASSERT_FALSE(image.isNull());
    const int shift = int(kShift / kFieldH * kWeldH);
    const auto dark = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < kW && y < kWeldH && qGray(image.pixel(x, y)) < 160;
    };
    int left = kW, right = -1, top = kWeldH, bottom = -1, count = 0;
    for (int y = 0; y + shift < kWeldH; ++y)
        for (int x = 0; x < kW; ++x)
            if (dark(x, y) && !dark(x, y + shift)) {
                ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GT(count, 0) << "the spot's circle is not drawn";
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    const int rx = (right - left) / 2, ry = (bottom - top) / 2;
    EXPECT_GE(rx, 3);
    EXPECT_NEAR(rx, ry, 2);
    // A ring: inked on its rim, clear halfway in above and below its centre.
    EXPECT_TRUE(dark(cx, bottom) || dark(cx, bottom - 1));
    EXPECT_FALSE(dark(cx, cy - ry / 2));
    EXPECT_FALSE(dark(cx, cy + ry / 2));
}

}  // namespace
