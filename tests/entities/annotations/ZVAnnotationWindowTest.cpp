// The welding symbol and the cutting-plane lines of the annotation pictures, and the label, the
// surface-texture symbol and the point targets of the label picture, drawn by the OpenGL back end
// on an X display (a window test) match the software back end's picture within the bound the
// graphics window tests keep; both pictures and their difference are kept in the screenshots
// folder.
#include "ZVAnnotationScene.h"
#include "ZVLabelScene.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVWeldSymbols.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVPartFixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <gtest/gtest.h>

#include <memory>

namespace {

class QtApp : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "zv_entities_annotations_window_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtApp);

constexpr int kW = 960, kH = 640;

class ZVAnnotationWindowTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    }
    void TearDown() override {
        ZVFontManager::Terminate();
        ZVPartTestFixture::TearDown();
    }
    static void Keep(const QImage& image, const QString& name) {
        const QString dir = QStringLiteral(ZV_TEST_PICTURES);
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + "/" + name + ".png"));
    }
};

TEST_F(ZVAnnotationWindowTest, TheOpenGLViewDrawsWhatTheSoftwarePictureDraws) {
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject fbo(kW, kH, QOpenGLFramebufferObject::CombinedDepthStencil);
    ASSERT_TRUE(fbo.bind());

    const long root = OpenRoot();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetColor("window = white, lines = black, text = black, faces = black, edges = black");
    ZVWeldSymbols::Build(db);
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    ZVAnnotationScene scene;
    ASSERT_TRUE(scene.Build(store(), holder));

    ZVGCamera camera;
    camera.position = {18, 4, 100};
    camera.target = {18, 4, 0};
    camera.fieldWidth = 48;
    camera.fieldHeight = 32;
    ZVGOpenGLRenderer gl(kW, kH);
    ASSERT_TRUE(gl.Render(db, root, camera));
    const QImage mine = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    ZVGSoftwareRenderer software(kW, kH);
    ASSERT_TRUE(software.Render(db, root, camera));
    const QImage reference = software.Image().convertToFormat(QImage::Format_RGB32);
    const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
    Keep(mine, "annotations-gl");
    Keep(reference, "annotations-gl-software");
    Keep(d.map, "annotations-gl-difference");
    // Lines fall on neighbouring pixels where the two rasterisers round differently.
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    context.doneCurrent();
}

// Under 2 % of the pixels beyond 64 in a channel: the text strokes, the leaders, the symbol's legs
// and the filled quarters of the targets land where the software picture puts them.
TEST_F(ZVAnnotationWindowTest, LabelsSurfaceTexturesAndTargetsInTheOpenGLView) {
    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject fbo(kW, kH, QOpenGLFramebufferObject::CombinedDepthStencil);
    ASSERT_TRUE(fbo.bind());

    const long root = OpenRoot();
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetColor("window = white, lines = black, text = black, faces = black, edges = black");
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    ZVLabelScene scene;
    ASSERT_TRUE(scene.Build(store(), holder, db));

    ZVGCamera camera;
    const float cx = static_cast<float>((ZVLabelScene::kLeft + ZVLabelScene::kRight) / 2);
    const float cy = static_cast<float>((ZVLabelScene::kBottom + ZVLabelScene::kTop) / 2);
    camera.position = {cx, cy, 100};
    camera.target = {cx, cy, 0};
    // The field's shape follows the window's, so that neither back end stretches the other's.
    camera.fieldWidth = static_cast<float>(ZVLabelScene::kRight - ZVLabelScene::kLeft);
    camera.fieldHeight = camera.fieldWidth * kH / kW;
    ZVGOpenGLRenderer gl(kW, kH);
    ASSERT_TRUE(gl.Render(db, root, camera));
    const QImage mine = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    ZVGSoftwareRenderer software(kW, kH);
    ASSERT_TRUE(software.Render(db, root, camera));
    const QImage reference = software.Image().convertToFormat(QImage::Format_RGB32);
    const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
    Keep(mine, "labels-gl");
    Keep(reference, "labels-gl-software");
    Keep(d.map, "labels-gl-difference");
    // Something is drawn at all: the comparison of two empty pictures proves nothing.
    int dark = 0;
    for (int y = 0; y < reference.height(); ++y)
        for (int x = 0; x < reference.width(); ++x) dark += qGray(reference.pixel(x, y)) < 128;
    EXPECT_GT(dark, kW * kH / 200);
    EXPECT_LT(d.fraction, 0.02);
    context.doneCurrent();
}

}  // namespace
