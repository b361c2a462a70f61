// The shared input part: every entity lies where the fixture says and a point pick in its view
// names it.
#include "tests/select/ZVInputPartFixture.h"

#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGraphicsDB.h"

namespace {

class ZVPickFixture : public ZVInputPartFixture {
protected:
    // The entity a bare graphics point pick names at a world point (null for none).
    ZVEntity* PickedAt(const ZVCoord& p) {
        // The pick region below is in window coordinates, so the world point is converted first.
        // Convert works in place, hence the copy.
        ZVCoord w = p;
        EXPECT_TRUE(view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, w));
        ZVGPickQuery q;
        HPoint field;
        view->GetCamera(&q.camera.target, &q.camera.position, &field, &q.camera.up);
        q.camera.fieldWidth = field.x;
        q.camera.fieldHeight = field.y;
        q.width = q.height = kPixels;
        q.region = {{w.x(), w.y()}};
        q.proximity = 0.02;
        // Takes the first hit that converts to an entity; a non-zero result skips to the next hit,
        // and running out of hits gives null.
        for (const ZVGPickHit& hit : ZVDisplayDB::Get().Pick(view->GetViewKey(), q)) {
            zv_ptr<ZVEntity> e;
            if (ZVEntity::ConvertHoopsSelection(hit, e, false, doc.get()) == 0) return e.get();
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(ZVPickFixture, EveryEntityIsPickedWhereItLies) {
    using R = Role;
    const std::pair<ZVCoord, R> at[] = {
        {{1, 1, 0}, R::LineA},     {{1, 3, 0}, R::LineB},     {{-5, 4, 0}, R::Arc},
        {{-5, -3, 0}, R::Point},   {{2, -3, 0}, R::Polyline}, {{7, 5, 0}, R::Plane},
        {{-6, -6, 0}, R::MemberA}, {{-4, -7, 0}, R::MemberB},
    };
    for (const auto& [p, role] : at) EXPECT_EQ(PickedAt(p), Entity(role)) << p.x() << ", " << p.y();
    EXPECT_EQ(PickedAt(kEmpty), nullptr);
    // The bare pick above named the member although it has the composite as its parent, because no
    // owner walk runs here.
    EXPECT_EQ(Entity(R::MemberA)->Parent(), Entity(R::Composite));
    // One unit is 20 pixels and window y grows downwards: the origin lies at 200, so world y = 1
    // gives 200 - 20 = 180.
    const ZVCoord centre = Pixels(ZVCoord(0, 0, 0));
    EXPECT_NEAR(centre.x(), 200.0, 1e-9);
    EXPECT_NEAR(Pixels(ZVCoord(1, 1, 0)).y(), 180.0, 1e-9);
}

TEST_F(ZVPickFixture, AScriptMovesTheCursorInTheView) {
    Play("move active 1 2 0\nclick 1 -5 -3 0\n");
    // Each call handles one script line, so the position must be read before the next call. The
    // move is read back with GetLastWorldCoord, the click with GetLastWorldPick.
    EXPECT_EQ(core.MessageLoop(true, false, false, 0, false), EvMouseMove);
    ZVCoord p;
    EXPECT_EQ(core.GetLastWorldCoord(p), view.get());
    EXPECT_EQ(p, ZVCoord(1, 2, 0));
    EXPECT_EQ(core.MessageLoop(true, false, false, 0, false), EvButtonDown);
    EXPECT_EQ(core.GetLastWorldPick(p), view.get());
    EXPECT_EQ(p, ZVCoord(-5, -3, 0));
    EXPECT_EQ(Player()->Error(), "");
}
