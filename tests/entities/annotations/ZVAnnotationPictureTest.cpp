// A picture of a label with two leaders, a surface-texture symbol with two leaders and a point
// target of each kind, drawn by the software back end and kept as pictures/label-texture-target.png
// for looking at. Probes: ink at the arrow tips, the solid target's centre and the symbol's legs,
// none in an empty corner.
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVPointTargetSymbols.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/annotations/ZVTarget.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>

namespace {

class ZVAnnotationPictureTest : public ZVPartTestFixture {
protected:
    void TearDown() override {
        ZVFontManager::Terminate();
        ZVPartTestFixture::TearDown();
    }
    static ZVMatrix At(double x, double y) {
        ZVMatrix m;
        m.Translate(ZVCoord(x, y, 0));
        return m;
    }
};

constexpr int kWidth = 1100, kHeight = 800;
constexpr double kLeft = -40, kRight = 70, kBottom = -45, kTop = 35;  // the field in the world

QPoint Pixel(double x, double y) {
    return QPoint(static_cast<int>((x - kLeft) / (kRight - kLeft) * kWidth),
                  static_cast<int>((kTop - y) / (kTop - kBottom) * kHeight));
}

TEST_F(ZVAnnotationPictureTest, ALabelASurfaceTextureAndTargets) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVPointTargetSymbols::Build(db);
    OpenRoot();
    db.SetColor("lines = black, text = black, faces = black, edges = black");
    auto* holder = store().create<ZVBase>();
    holder->CreateSegment(false);

    ZVNoteAttrib a;
    a.font = "Box";
    a.height = 3;
    a.aspect = 0.8;
    a.arrowStyle = 1;
    a.leaderSide = 2;
    g_array<ZVLeader> leaders;
    // Tips in the label's own coordinates: it stands at (-10, 25).
    for (const ZVCoord tip : {ZVCoord(-20, -5, 0), ZVCoord(-22, -25, 0)}) {
        ZVLeader leader(g_array<ZVCoord>{tip, tip + ZVCoord(1, 0, 0)}, ZVArrowhead());
        leader.AlignArrow();
        leaders.push_back(leader);
    }
    auto* label = store().create<ZVLabel>(holder, a, At(-10, 25), zv_string("BORE 10\nDEPTH 20"), nullptr,
                                          ZVWitness(), leaders, std::vector<ZVLocation*>(), nullptr);
    ZVSurfaceTexture::Texts texts{"3.2", "1.6", "0.8", "0.1", "0.05", "5", "2"};
    auto* texture =
        store().create<ZVSurfaceTexture>(a, At(35, 5), 3, 4, 0, 0.0, texts, holder, nullptr, nullptr);
    for (const ZVCoord tip : {ZVCoord(-15, -20, 0), ZVCoord(15, -20, 0)}) {
        ZVLeader leader(g_array<ZVCoord>{tip, tip}, ZVArrowhead());
        texture->AddLeader(leader, nullptr);
    }
    ZVTarget* targets[3];
    for (unsigned char kind = 0; kind < 3; ++kind)
        targets[kind] = store().create<ZVTarget>(holder, ZVEntityAttrib(), At(-20 + 20 * kind, -35), nullptr,
                                                 8.0, static_cast<ZVTarget::PointType>(kind));
    ASSERT_EQ(label->AddToHDB(false), 0);
    ASSERT_EQ(texture->AddToHDB(false), 0);
    for (ZVTarget* t : targets) ASSERT_EQ(t->AddToHDB(false), 0);
    db.CloseSegment();

    ZVGCamera camera;
    camera.position = {static_cast<float>((kLeft + kRight) / 2), static_cast<float>((kBottom + kTop) / 2),
                       100};
    camera.target = {camera.position.x, camera.position.y, 0};
    camera.fieldWidth = static_cast<float>(kRight - kLeft);
    camera.fieldHeight = static_cast<float>(kTop - kBottom);
    QDir().mkpath("pictures");
    const QString path = "pictures/label-texture-target.png";
    ASSERT_TRUE(ZVGPictureWriter::WritePng(db, root, camera, kWidth, kHeight, path));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // Dark pixels within a few pixels of a world point.
    const auto ink = [&](double x, double y) {
        const QPoint c = Pixel(x, y);
        int n = 0;
        for (int py = std::max(0, c.y() - 3); py <= std::min(kHeight - 1, c.y() + 3); ++py)
            for (int px = std::max(0, c.x() - 3); px <= std::min(kWidth - 1, c.x() + 3); ++px)
                n += qGray(image.pixel(px, py)) < 128;
        return n;
    };
    for (const ZVLeader& leader : label->GetLeaders()) {
        ZVCoord tip = leader.GetTip();
        label->ToWorld(tip);
        EXPECT_GT(ink(tip.x(), tip.y()), 0) << "label arrow at " << tip.x() << " " << tip.y();
    }
    for (const ZVLeader& leader : texture->GetLeaders()) {
        ZVCoord tip = leader.GetTip();
        texture->ToWorld(tip);
        EXPECT_GT(ink(tip.x(), tip.y()), 0) << "symbol arrow at " << tip.x() << " " << tip.y();
    }
    EXPECT_GT(ink(35, 5), 0) << "the symbol's point";
    EXPECT_GT(ink(35 + 0.866 * 1.5, 5 + 1.5 * 1.5), 0) << "on the long leg";
    EXPECT_GT(ink(-20, -35), 10) << "the solid target's centre";
    EXPECT_EQ(ink(0, -35 + 0.15 * 8), 0) << "the quartered ring is open inside";
    EXPECT_EQ(ink(65, 30), 0) << "an empty corner";
}

}  // namespace
