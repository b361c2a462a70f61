// A plate with two holes faceted by our faceter ("Solids"/"bGeodesic" on), its front coloured, a
// hole glossy, one textured and one letting half the light through, shaded in a view: the OpenGL back
// end draws what the software picture draws. Screenshots of both, their difference and the mesh
// in wireframe go to the screenshots folder.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTemporaryDir>

#include <memory>

#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/geometry/ZVModellerFaces.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/graphics/opengl/ZVGOpenGLRenderer.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVSolidsSettings.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVPartFixture.h"

namespace {

// Keeps one QGuiApplication alive for the whole run. The GL context, the offscreen surface and the
// framebuffer object in the test below need an application object to exist before they are made.
class QtApp : public ::testing::Environment {
public:
    void SetUp() override {
        // QGuiApplication holds a reference to argc and the pointers in argv for as long as it
        // lives, so these are static. Plain locals would be gone once SetUp returns.
        static int argc = 1;
        static char name[] = "zv_entities_solids_window_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    // Destroyed here, after the last test but while main still runs, and not left to the
    // destruction of static objects.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
// GoogleTest takes ownership of the environment, so nothing here deletes it. The registration runs
// as a static initialiser, before the tests start.
const auto* const kApp = ::testing::AddGlobalTestEnvironment(new QtApp);

constexpr int kW = 480, kH = 360;

// Aims at the middle of the 60 x 40 x 10 plate from its front right and above, so the top, the
// front (y = 0) and the right side (x = 60) all face the viewer. The field has the proportions of
// the image, 90 wide and 90 * 360 / 480 = 67.5 high, which keeps the picture undistorted.
ZVGCamera Oblique() {
    ZVGCamera c;
    c.position = {30 + 80, 20 - 110, 5 + 90};
    c.target = {30, 20, 5};
    c.up = {0, 0, 1};
    c.fieldWidth = 90;
    c.fieldHeight = 90.0 * kH / kW;
    return c;
}

void Keep(const QImage& image, const QString& name) {
    const QString dir = QStringLiteral(ZV_TEST_PICTURES);
    QDir().mkpath(dir);
    EXPECT_TRUE(image.save(dir + "/" + name + ".png"));
}

class ZVSolidRenderWindowTest : public ZVPartTestFixture {
protected:
    // The display database, the callbacks and the view statics are shared by the whole process, so
    // they are cleared before the graphics start up. bGeodesic must be on before the test facets
    // its plate.
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVDisplayDB::Reset();
        ZVDrawCallbacks::s_solid = {};
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVSolidsSettings::CfgVars().bGeodesic = 1;
        (void)doc.GetDatabase()->SetActiveLevel(level);
    }
    // The order follows who points at whom: the view was built on the model, and the document
    // holds a raw pointer to it. Both let go before the model is destroyed. The settings go back
    // to their defaults so that later tests do not inherit bGeodesic.
    void TearDown() override {
        view_.reset();
        doc.SetDisplayModel(nullptr);
        model_.reset();
        HBaseView::ResetStatics();
        ZVSolidsSettings::CfgVars() = {};
        ZVPartTestFixture::TearDown();
    }
    std::unique_ptr<HBaseModel> model_;
    std::unique_ptr<HBaseView> view_;
};

TEST_F(ZVSolidRenderWindowTest, AColouredGlossyTexturedAndClearPlateLooksAlikeInBothBackEnds) {
    auto plate = ZVModellerPrimitives::Box({0, 0, 0}, 60, 40, 10);
    ASSERT_TRUE(plate.ok());
    ZVModellerShape body = *plate;
    for (const double x : {18.0, 42.0}) {
        // The tool runs from z = -1 to z = 11 and so sticks out of the plate by 1 at both ends.
        // Ending flush with the plate would leave coincident faces in the cut.
        auto hole = ZVModellerPrimitives::Cylinder({x, 20, -1}, {0, 0, 1}, 6, 12);
        ASSERT_TRUE(hole.ok());
        auto cut = ZVModellerPrimitives::Subtract(body, *hole);
        ASSERT_TRUE(cut.ok());
        body = cut->body;
    }
    ZVSolid* solid = doc.InsertBody(body);
    ASSERT_NE(solid, nullptr);
    solid->FacetUnfacettedFaces();

    // The faces by where they lie: the top, the front, the right side and the two holes.
    ZVSolidFace *top = nullptr, *front = nullptr, *right = nullptr, *hole = nullptr, *other = nullptr;
    for (ZVSolidFace* f : solid->GetFaces()) {
        const std::vector<float>& p = f->GetFacetPoints();
        // An empty point list would leave all three flags below true and pass the face off as the
        // top.
        ASSERT_FALSE(p.empty());
        bool allTop = true, allFront = true, allRight = true;
        // The points are packed as x, y, z. One point off the plane clears a flag for good, so
        // only a face lying wholly in that plane keeps it. The bottom, the back and the left side
        // match no branch and are skipped.
        for (std::size_t i = 0; i + 2 < p.size(); i += 3)
            allTop = allTop && p[i + 2] > 9.999f, allFront = allFront && p[i + 1] < 1e-3f,
            allRight = allRight && p[i] > 59.999f;
        if (allTop) top = f;
        else if (allFront) front = f;
        else if (allRight) right = f;
        else if (f->GetFaceType() == 1 && !hole) hole = f;
        else if (f->GetFaceType() == 1 && !other) other = f;
    }
    ASSERT_TRUE(top && front && right && hole && other);
    EXPECT_FALSE(hole->GetFacettingFailed());

    QTemporaryDir scratch;
    QImage checks(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) checks.setPixel(x, y, (x + y) % 2 ? qRgb(200, 40, 40) : qRgb(240, 220, 80));
    const QString picture = scratch.filePath("checks.png");
    ASSERT_TRUE(checks.save(picture));
    auto made = doc.GetDatabase()->GetTexture(picture.toStdString(), 1, 1, 1, 0);
    ASSERT_NE(made, nullptr);
    // The store takes over the texture, and the plain pointer serves the face from here on.
    auto* texture = static_cast<ZVTexture*>(store().adopt(std::move(made)));

    const int red[3] = {200, 30, 30}, grey[3] = {60, 60, 60}, white[3] = {255, 255, 255};
    front->SetColor(30, 160, 60);
    hole->SetMaterial(nullptr, red, grey, red, white, 0, 20, "glossy red");
    right->SetTexture(texture);
    top->SetTransparency(50);
    top->SetColor(90, 120, 220);
    // The other hole coloured by a law, from red at one end of its parameters to blue at the other.
    other->SetColorByLaw([](double u, double) { return u - 3; });
    ASSERT_FALSE(other->GetRenderOptions()->ReadVertexColors().empty());

    model_ = std::make_unique<HBaseModel>();
    doc.SetDisplayModel(model_.get());
    {
        // The open segment decides where the drawing goes: what the document adds lands under the
        // model's key, and the segment closes at the end of the block.
        ZVOpenSegment open(model_->GetModelKey());
        doc.GetDatabase()->AddToHDB(false);
    }
    view_ = std::make_unique<HBaseView>(model_.get(), 0);
    view_->Init(false, false);
    {
        ZVOpenSegment open(view_->GetViewKey());
        ZVDisplayDB::Get().SetColor("window = white");
        // All 256 entries are the same light grey, so a colour given by index comes out alike
        // whichever entry it picks.
        ZVDisplayDB::Get().SetColorMap(std::vector<ZVGRgb>(256, ZVGRgb{0.6f, 0.6f, 0.65f}));
    }
    {
        ZVOpenSegment scene(view_->GetSceneKey());
        ZVDisplayDB::Get().SetCamera(Oblique());
    }

    QOpenGLContext context;
    ASSERT_TRUE(context.create());
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    // The context must be current before the framebuffer object and the GL renderer are made. A
    // framebuffer object has no depth buffer unless asked for one, hence the attachment.
    ASSERT_TRUE(context.makeCurrent(&surface));
    QOpenGLFramebufferObject fbo(kW, kH, QOpenGLFramebufferObject::CombinedDepthStencil);
    ASSERT_TRUE(fbo.bind());
    ZVGraphicsDB& db = ZVDisplayDB::Get();

    view_->SetRenderMode(5);
    ZVGOpenGLRenderer gl(kW, kH);
    ASSERT_TRUE(gl.Render(db, view_->GetViewKey(), Oblique()));
    // Both pictures are brought to the same format without alpha, so that only colour is compared.
    const QImage mine = fbo.toImage().convertToFormat(QImage::Format_RGB32);
    ZVGSoftwareRenderer software(kW, kH);
    ASSERT_TRUE(software.Render(db, view_->GetViewKey(), Oblique()));
    const QImage reference = software.Image().convertToFormat(QImage::Format_RGB32);
    const zv_test::ImageDifference d = zv_test::CompareImages(mine, reference, 64);
    Keep(mine, "solid-render-gl");
    Keep(reference, "solid-render-gl-software");
    Keep(d.map, "solid-render-gl-difference");
    // Under 2 % of the pixels differ by more than 64 in a channel: edges round differently.
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;

    // The mesh our faceter made, in wireframe: every edge of the shells and no faces.
    {
        // These settings change the scene that both renderers read, so they come after the two
        // compared pictures are taken.
        ZVOpenSegment open(view_->GetSceneKey());
        db.SetVisibility("faces = off, edges = (everything = on)");
        db.SetColor("edges = black");
        db.SetRenderingOptions("attribute lock = (visibility, color)");
    }
    ZVGSoftwareRenderer wires(kW, kH);
    ASSERT_TRUE(wires.Render(db, view_->GetViewKey(), Oblique()));
    Keep(wires.Image(), "solid-render-mesh");
    context.doneCurrent();
}

}  // namespace
