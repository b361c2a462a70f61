// The preview window's segments and camera without a display (the software driver windows): its
// own driver segment made anew on a second creation, fitting, the orientation, and the exchange
// that puts it in a placeholder's place.
#include "core/ZVMatrix.h"
#include "dialog/controls/ZVDDXControl.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureScene.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <QDialog>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class HoopsWndTest : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        ZVDisplayDB::Reset();
        HBaseView::ResetStatics();
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 2, 1);  // pictures, no OpenGL
        ZVGraphicsStartup::InitHoops();
    }
    void TearDown() override {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        while (db.OpenDepth() > 0) db.CloseSegment();
        HBaseView::ResetStatics();
    }
    static ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }
    static bool Exists(long key) { return key != 0 && db().KindOf(key) == ZVGKeyKind::Segment; }
    static ZVGCamera CameraOf(long key) {
        const ZVGAttributes* a = db().Attributes(key);
        return a && a->camera ? *a->camera : ZVGCamera{};
    }
    // A segment with a square of side 4 around (10, 20, 0), outside the window's tree.
    static long Square() {
        ZVOpenSegment open("/preview geometry/square");
        db().InsertPolyline({{8, 18, 0}, {12, 18, 0}, {12, 22, 0}, {8, 22, 0}, {8, 18, 0}});
        return open.Key();
    }
};

void ExpectPoint(const ZVGPoint& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5);
    EXPECT_NEAR(p.y, y, 1e-5);
    EXPECT_NEAR(p.z, z, 1e-5);
}

TEST_F(HoopsWndTest, CreatingAgainDropsTheEarlierDriverSegment) {
    ZVHoopsWnd window;
    EXPECT_EQ(window.GetViewKey(), 0);
    EXPECT_FALSE(window.IsWindow());
    window.Create(nullptr, QRect(0, 0, 120, 90), "preview");
    const long first = window.GetViewKey();
    ASSERT_TRUE(Exists(first));
    const std::string path = db().ShowSegmentPath(first);
    EXPECT_EQ(path.rfind("/driver/msw/window0+", 0), 0u) << path;
    EXPECT_EQ(db().ShowSegmentPath(window.GetSceneKey()), path + "/scene");
    // The driver draws into this window; text sized in object units; a front camera at distance 5.
    const ZVGAttributes* a = db().Attributes(first);
    ASSERT_TRUE(a);
    const ZVGCamera camera = CameraOf(first);
    ExpectPoint(camera.position, 0, 0, 5);
    ExpectPoint(camera.target, 0, 0, 0);
    ExpectPoint(camera.up, 0, 1, 0);
    const auto id = a->driverOptions.find("use window id");
    ASSERT_NE(id, a->driverOptions.end());
    EXPECT_EQ(id->second, std::to_string(reinterpret_cast<std::uintptr_t>(&window)));
    EXPECT_NE(a->driverOptions.find("double-buffering"), a->driverOptions.end());
    const auto transforms = a->textFont.find("transforms");
    ASSERT_NE(transforms, a->textFont.end());
    EXPECT_EQ(transforms->second, "on");

    window.OnCreate();
    EXPECT_FALSE(Exists(first)) << "the first driver segment is gone";
    const long second = window.GetViewKey();
    ASSERT_TRUE(Exists(second));
    EXPECT_NE(db().ShowSegmentPath(second), path) << "each creation takes the next driver window";

    // Two previews at once have a driver segment each; closing one leaves the other.
    {
        ZVHoopsWnd other;
        other.Create(nullptr, QRect(0, 0, 50, 50), "other");
        EXPECT_TRUE(Exists(other.GetViewKey()));
        EXPECT_NE(other.GetViewKey(), second);
    }
    EXPECT_TRUE(Exists(second));
    window.DestroyWindow();
    EXPECT_FALSE(Exists(second));
    EXPECT_EQ(window.GetViewKey(), 0);
}

TEST_F(HoopsWndTest, FitWorldLooksAtTheSceneAndDoesNothingOnADestroyedWindow) {
    const long square = Square();
    ZVHoopsWnd never;
    never.FitWorld();  // no window yet: nothing happens
    never.IncludeKey(square);
    EXPECT_EQ(never.GetViewKey(), 0);

    ZVHoopsWnd window;
    window.Create(nullptr, QRect(0, 0, 120, 90), "preview");
    window.IncludeKey(square);
    window.FitWorld();
    const ZVGCamera fitted = CameraOf(window.GetViewKey());
    ExpectPoint(fitted.target, 10, 20, 0);
    EXPECT_GT(fitted.position.z, 0.0f) << "still looking from the front";
    EXPECT_NEAR(fitted.position.x, 10, 1e-4);
    EXPECT_GE(fitted.fieldWidth, 4.0f);
    EXPECT_LT(fitted.fieldWidth, 6.0f);
    const ZVGAttributes* scene = db().Attributes(window.GetSceneKey());
    EXPECT_TRUE(!scene || !scene->camera) << "the camera stays on the view segment";

    window.DestroyWindow();
    window.FitWorld();
    window.IncludeKey(square);
    EXPECT_EQ(window.GetViewKey(), 0);
    EXPECT_TRUE(Exists(square)) << "the included segment is the dialog's, never deleted with the view";
}

// A preview on a page behind others is fitted once it is in view: when it is painted, or before a
// new orientation takes the fitted field. Its picture is of the fitted view.
TEST_F(HoopsWndTest, AHiddenWindowIsFittedWhenItIsNextPaintedOrTurned) {
    const long square = Square();
    for (const bool turnFirst : {false, true}) {
        SCOPED_TRACE(turnFirst ? "turned before it is shown" : "shown");
        ZVHoopsWnd window;
        window.Create(nullptr, QRect(0, 0, 120, 90), "preview");
        window.IncludeKey(square);
        window.hide();
        const ZVGCamera before = CameraOf(window.GetViewKey());
        window.FitWorld();
        ExpectPoint(CameraOf(window.GetViewKey()).target, before.target.x, before.target.y, before.target.z);
        if (turnFirst) {
            window.SetOrientation(ZVMatrix());
            const ZVGCamera turned = CameraOf(window.GetViewKey());
            ExpectPoint(turned.target, 0, 0, 0);
            EXPECT_GE(turned.fieldWidth, 4.0f) << "the field is the fitted one";
            EXPECT_LT(turned.fieldWidth, 6.0f);
            continue;
        }
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.repaint();
        const QImage picture = window.GrabPicture();
        const ZVGCamera fitted = CameraOf(window.GetViewKey());
        ExpectPoint(fitted.target, 10, 20, 0);
        ASSERT_FALSE(picture.isNull());
        // The square fills most of the fitted view: ink near both sides of the picture.
        const QRgb ground = picture.pixel(0, 0);
        int left = picture.width(), right = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != ground) left = std::min(left, x), right = std::max(right, x);
        EXPECT_LT(left, picture.width() / 3) << "the picture is not of the fitted view";
        EXPECT_GT(right, 2 * picture.width() / 3);
    }
}

// A window in view fits from the picture it is about to paint: the camera is the one the fitting
// walk gives, also where a callback that may look at the camera leaves the walk to decide, and an
// edit made between the fit and the paint is in the picture.
TEST_F(HoopsWndTest, AWindowInViewFitsAsTheWalkDoesAndPaintsWhatChangedAfterTheFit) {
    const long square = Square();
    {
        ZVOpenSegment open(square);  // an entity's segment, shown in the views it belongs to
        db().SetCallback("draw segment tree=ViewDependant");
    }
    db().DefineCallbackName("SeesTheCamera", [](ZVGCallbackContext&) { return true; });
    ZVHoopsWnd window;
    window.Create(nullptr, QRect(0, 0, 120, 90), "preview");
    window.IncludeKey(square);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto fitsAsTheWalk = [&] {
        HPoint size, centre;
        ASSERT_TRUE(HBaseView::GetModelExact(size, centre, window.GetSceneKey(), window.GetViewKey(), nullptr));
        window.FitWorld();
        const ZVGCamera fitted = CameraOf(window.GetViewKey());
        ExpectPoint(fitted.target, centre.x, centre.y, centre.z);
        EXPECT_NEAR(fitted.fieldWidth, 1.1f * size.x, 1e-5);
        EXPECT_NEAR(fitted.fieldHeight, 1.1f * size.y, 1e-5);
    };
    {
        SCOPED_TRACE("fitted from the picture");
        fitsAsTheWalk();
    }
    // Across the square's middle, added after the fit: the paint draws the tree as it is.
    {
        ZVOpenSegment open(square);
        db().InsertLine(8, 20, 0, 12, 20, 0);
    }
    window.repaint();
    const QImage picture = window.GrabPicture();
    ASSERT_FALSE(picture.isNull());
    const QRgb ground = picture.pixel(0, 0);
    bool across = false;
    for (int y = picture.height() / 2 - 1; y <= picture.height() / 2 + 1; ++y)
        across = across || picture.pixel(picture.width() / 2, y) != ground;
    EXPECT_TRUE(across) << "the line drawn after the fit is not in the picture";

    ZVGPictureScene collected;
    ASSERT_TRUE(collected.Collect(db(), window.GetViewKey(), CameraOf(window.GetViewKey()), 120, 90, false));
    EXPECT_TRUE(HBaseView::FitScene(collected, window.GetViewKey(), window.GetSceneKey()));
    {
        ZVOpenSegment open(square);
        ZVOpenSegment part("judged");
        db().SetCallback("draw segment tree=SeesTheCamera");
        db().InsertLine(9, 19, 0, 11, 21, 0);
    }
    ASSERT_TRUE(collected.Collect(db(), window.GetViewKey(), CameraOf(window.GetViewKey()), 120, 90, false));
    EXPECT_FALSE(HBaseView::FitScene(collected, window.GetViewKey(), window.GetSceneKey()));
    {
        SCOPED_TRACE("fitted by the walk");
        fitsAsTheWalk();
    }
}

TEST_F(HoopsWndTest, SetOrientationTurnsTheCameraAboutTheOrigin) {
    ZVHoopsWnd window;
    window.Create(nullptr, QRect(0, 0, 120, 90), "preview");
    window.SetOrientation(ZVMatrix());  // the identity: the front view
    const ZVGCamera front = CameraOf(window.GetViewKey());
    ExpectPoint(front.position, 0, 0, 5);
    ExpectPoint(front.target, 0, 0, 0);
    ExpectPoint(front.up, 0, 1, 0);
    // A turn of 90 degrees about X with a shift: the shift moves the camera, never the up vector.
    const double turn[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {7, 8, 9, 1}};
    window.SetOrientation(ZVMatrix(turn));
    const ZVGCamera camera = CameraOf(window.GetViewKey());
    ExpectPoint(camera.position, 7, 3, 9);
    ExpectPoint(camera.up, 0, 0, 1);
    ExpectPoint(camera.target, 0, 0, 0);
}

TEST_F(HoopsWndTest, TheExchangePutsThePreviewInThePlaceholdersPlaceOnce) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Sample"));
    QPointer<QWidget> placeholder = new QFrame;
    placeholder->setObjectName("IDC_PREVIEW");
    placeholder->setMinimumSize(160, 120);
    layout->addWidget(placeholder);
    ZVHoopsWnd preview;
    ZVDataExchange load(&dialog, false);
    DDX_Control(&load, placeholder, preview);

    EXPECT_TRUE(placeholder.isNull()) << "the placeholder is gone";
    EXPECT_TRUE(preview.IsWindow());
    EXPECT_EQ(preview.parentWidget(), &dialog);
    EXPECT_EQ(preview.objectName(), "IDC_PREVIEW");
    EXPECT_EQ(layout->indexOf(&preview), 1);
    EXPECT_EQ(preview.minimumSize(), QSize(160, 120));
    const long view = preview.GetViewKey();
    ASSERT_TRUE(Exists(view));
    const ZVGAttributes* a = db().Attributes(view);
    ASSERT_TRUE(a && a->camera && a->windowFrame);
    EXPECT_FALSE(a->camera->perspective);
    EXPECT_FALSE(*a->windowFrame);
    // The background is the dialog's button face, by value.
    const QColor face = dialog.palette().color(QPalette::Button);
    const std::optional<ZVGRendition> net = db().NetRendition(view);
    ASSERT_TRUE(net);
    const ZVGRgb window = net->Rgb(zvg::kWindow);
    EXPECT_NEAR(window.r, face.redF(), 1e-3);
    EXPECT_NEAR(window.g, face.greenF(), 1e-3);
    EXPECT_NEAR(window.b, face.blueF(), 1e-3);

    // Again, in either direction, once the window exists: nothing changes, nothing is deleted.
    QPointer<QWidget> second = new QFrame(&dialog);
    ZVDataExchange save(&dialog, true);
    DDX_Control(&save, second, preview);
    EXPECT_FALSE(second.isNull());
    EXPECT_EQ(preview.GetViewKey(), view);
}

}  // namespace
