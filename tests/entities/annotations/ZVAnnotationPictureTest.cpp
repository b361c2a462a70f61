// A picture of a label with two leaders, a surface-texture symbol with two leaders and a point
// target of each kind, drawn by the software back end and kept as pictures/label-texture-target.png
// for looking at. Probes: ink at the arrow tips, the solid target's centre and the symbol's legs,
// none in an empty corner.
#include "ZVLabelScene.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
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
};

constexpr int kWidth = 1100, kHeight = 800;
constexpr double kLeft = ZVLabelScene::kLeft, kRight = ZVLabelScene::kRight;  // the field in the world
constexpr double kBottom = ZVLabelScene::kBottom, kTop = ZVLabelScene::kTop;

QPoint Pixel(double x, double y) {
    return QPoint(static_cast<int>((x - kLeft) / (kRight - kLeft) * kWidth),
                  static_cast<int>((kTop - y) / (kTop - kBottom) * kHeight));
}

TEST_F(ZVAnnotationPictureTest, ALabelASurfaceTextureAndTargets) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    db.SetColor("lines = black, text = black, faces = black, edges = black");
    auto* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    ZVLabelScene scene;
    ASSERT_TRUE(scene.Build(store(), holder, db));
    ZVLabel* label = scene.label;
    ZVSurfaceTexture* texture = scene.texture;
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
