#include "display/HVGraphics.h"

#include "ZVDisplayFixture.h"
#include "display/HBaseModel.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"

#include <vector>

namespace {

class HVGraphicsTest : public ZVDisplayFixture {
protected:
    void SetUp() override {
        ZVDisplayFixture::SetUp();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
    }
    void TearDown() override {
        HBaseView::ResetStatics();
        ZVDisplayFixture::TearDown();
    }
    void SetSceneCamera(const HBaseView& view, const ZVGCamera& camera) {
        ZVOpenSegment open(view.GetSceneKey());
        db().SetCamera(camera);
    }
    ZVGPoint LightDirection(const HBaseView& view) {
        return db().Geometry(view.GetDefaultLightKey())->points.at(0);
    }
};

// A viewport that turns its scene to look from the side whenever its view object updates.
class TurningViewport : public HVGraphicsOwner {
public:
    ZVWindowId GraphicsWindow() const override { return 77; }
    void Update(bool axes) override {
        calls.push_back(axes);
        if (view) {
            ZVOpenSegment open(view->GetSceneKey());
            ZVGCamera side;
            side.position = {10, 0, 0};
            ZVDisplayDB::Get().SetCamera(side);
        }
    }
    HBaseView* view = nullptr;
    std::vector<bool> calls;
};

}  // namespace

TEST_F(HVGraphicsTest, TheViewportCatchesUpBeforeTheViewRedrawsAndLightsItsNewCamera) {
    HBaseModel model;
    TurningViewport owner;
    HVGraphics view(&model, &owner);
    owner.view = &view;
    EXPECT_EQ(view.GetOwner(), &owner);
    EXPECT_EQ(view.GetWindow(), ZVWindowId(77));
    EXPECT_EQ(view.GetModelKey(), model.GetModelKey());
    view.Init(false, false);
    view.Update(true, false);
    view.Update(true, true);
    EXPECT_EQ(owner.calls, (std::vector<bool>{false, true}));

    // The default light follows the camera the viewport set in its own update: the same light a
    // plain view object gets when that camera is set before its update.
    HBaseView plain(&model, 0);
    plain.Init(false, false);
    ZVGCamera side;
    side.position = {10, 0, 0};
    SetSceneCamera(plain, side);
    plain.Update(true, false);
    EXPECT_EQ(LightDirection(view), LightDirection(plain));

    // Without an owner: no window, and the update is the view object's alone.
    HVGraphics alone(&model, nullptr);
    EXPECT_EQ(alone.GetWindow(), ZVWindowId(0));
    alone.Init(false, false);
    alone.Update(true, true);
}
