// The drawing-view commands' work without a window: refusals shown once, factors, the rendering
// list, typed angles, freezing, lining views and points up, and turning a view to a new direction.
#include "app/views/ZVLayoutInstanceOps.h"

#include "entities/drawing/ZVDrawInst.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

namespace {

using Ops = ZVLayoutInstanceOps;
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

class LayoutInstanceOps : public EntityDb {
protected:
    // Makes a view 4 wide and 2 high, given as half sizes, with the rotation in radians. It is not
    // put on any level.
    ZVDrawInst* View(const ZVCoord& place = {}, double rotation = 0.0) {
        ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "V");
        EXPECT_EQ(inst->SetHalfSizes(2, 1), 0);
        inst->SetPosition(&place, &rotation, false);
        return inst;
    }
    // A view looking at the model as a display view with x and y along these model axes.
    static ZVMatrix Looking(const ZVCoord& x, const ZVCoord& y) {
        ZVMatrix m;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_EQ(m.PlaneMatrix(ZVCoord(0, 0, 0), x, y), 0);
        return m;
    }
    // The texts come in the order shown, so back() is the latest message; they add up over a whole
    // test.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& box : host.boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
    // Matches the digits anywhere in the text, even inside a longer number.
    static bool Mentions(const std::string& text, unsigned id) {
        return text.find(std::to_string(id)) != std::string::npos;
    }

    ZVTestHost host;
};

}  // namespace

TEST_F(LayoutInstanceOps, FrozenViewsAreLeftOutWithOneMessageAndBadFactorsChangeNothing) {
    ZVDrawInst* a = View();
    ZVDrawInst* b = View();
    ZVDrawInst* c = View();
    b->Freeze(true);
    c->Freeze(true);
    const std::vector<ZVDrawInst*> usable = Ops::Usable({a, b, c});
    ASSERT_EQ(usable.size(), 1u);
    EXPECT_EQ(usable.front(), a);
    ASSERT_EQ(Shown().size(), 1u) << "once for both";
    EXPECT_TRUE(Mentions(Shown().front(), 867));

    // 9e-9 is positive but still refused, so the lower limit lies above zero. NaN compares false
    // with everything, so a plain "too small" test would let it through.
    for (const double bad : {0.0, 9e-9, -1.0, kNaN}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Ops::ScaleInstances({a}, bad));
        EXPECT_TRUE(Mentions(Shown().back(), 11007));
        EXPECT_EQ(a->GetScale(), 1.0);
        EXPECT_EQ(a->GetHalfWidth(), 2.0);
        EXPECT_FALSE(Ops::ScaleBorder(*a, bad));
        EXPECT_EQ(a->GetHalfWidth(), 2.0);
    }
    // The factor multiplies the scale and the border alike: 1 becomes 2.5, and the half sizes 2
    // and 1 become 5 and 2.5.
    ASSERT_TRUE(Ops::ScaleInstances({a}, 2.5));
    EXPECT_DOUBLE_EQ(a->GetScale(), 2.5);
    EXPECT_DOUBLE_EQ(a->GetHalfWidth(), 5);
    EXPECT_DOUBLE_EQ(a->GetHalfHeight(), 2.5);
}

TEST_F(LayoutInstanceOps, TheRenderingListSkipsEightAndTheNinthLineGivesNine) {
    struct Case {
        int line;
        std::optional<int> want;
    };
    for (const Case c :
         {Case{0, 0}, Case{2, 2}, Case{7, 7}, Case{8, 9}, Case{9, std::nullopt}, Case{-1, std::nullopt}})
        EXPECT_EQ(Ops::RenderingOfLine(c.line), c.want) << c.line;
    ZVDrawInst* a = View();
    ZVDrawInst* frozen = View();
    frozen->Freeze(true);
    // Takes the rendering itself, 9, not the line number 8. The frozen view is passed over and the
    // call still succeeds for the other.
    EXPECT_TRUE(Ops::SetRendering({a, frozen}, 9));
    EXPECT_EQ(a->GetRendering(), 9);
    EXPECT_EQ(frozen->GetRendering(), 1);
}

TEST_F(LayoutInstanceOps, TypedAnglesBecomeTurnsInOneRevolution) {
    struct Case {
        double degrees, wantRadians;
    };
    // Whole revolutions are taken off and negatives brought up: -90 + 360 = 270 degrees, 450 - 360
    // = 90. For 1e20 the expected value is reduced in degrees first, where fmod is exact;
    // converting to radians first would round away the angle.
    for (const Case c : {Case{90, kPi / 2}, Case{-90, 3 * kPi / 2}, Case{360, 0}, Case{450, kPi / 2},
                         Case{1e20, std::fmod(1e20, 360.0) * kPi / 180}}) {
        const auto r = Ops::RotationOfDegrees(c.degrees);
        ASSERT_TRUE(r) << c.degrees;
        EXPECT_NEAR(*r, c.wantRadians, 1e-9) << c.degrees;
        EXPECT_GE(*r, 0.0);
        // A full turn itself is excluded, which is why 360 has to give 0.
        EXPECT_LT(*r, 2 * kPi);
    }
    EXPECT_FALSE(Ops::RotationOfDegrees(kNaN));
    EXPECT_FALSE(Ops::RotationOfDegrees(std::numeric_limits<double>::infinity()));
    EXPECT_NEAR(Ops::DegreesOfRotation(-kPi / 2), 270, 1e-9);
}

TEST_F(LayoutInstanceOps, FreezingTwiceRestoresAndMarksThePartWithoutAStepOfItsOwn) {
    ZVDrawInst* a = View();
    TopLevel(1, "Model")->add_entity(a);
    // Cleared after the view is added, so the flag found below comes from the freeze.
    doc().SetModifiedFlag(false);
    Ops::ToggleFreeze(*a);
    EXPECT_TRUE(a->Frozen());
    EXPECT_TRUE(doc().IsModified());
    Ops::ToggleFreeze(*a);
    EXPECT_FALSE(a->Frozen());
}

TEST_F(LayoutInstanceOps, AnAlignedPointKeepsTheHeightOrTheXOfTheReference) {
    const ZVCoord p(10, 20, 0), s(55, 3, 0);
    struct Case {
        const char* what;
        double angle;
        ZVCoord want;
    };
    // The moved point lies on the line through p at the given angle and takes its x from s, or its
    // y when that line is vertical. At 45 degrees, x is 55, 45 right of p, so y is 20 + 45 = 65.
    // At 3 pi / 2 the computed cosine is tiny but not zero, so the vertical case needs a
    // tolerance; dividing by it would throw the point far off.
    const Case cases[] = {{"horizontally", 0, {55, 20, 0}},
                          {"vertically", kPi / 2, {10, 3, 0}},
                          {"vertically downwards", 3 * kPi / 2, {10, 3, 0}},
                          {"at 45 degrees", kPi / 4, {55, 65, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The view is turned by 0.4 to show that its own rotation plays no part in where the point
        // lands.
        ZVDrawInst* inst = View({30, 30, 0}, 0.4);
        // Q: a sheet point of the view, 1 right of and 2 above its origin.
        const ZVCoord q(31, 32, 0);
        ASSERT_TRUE(Ops::AlignPoint(*inst, p, q, s, c.angle));
        ZVCoord origin(0, 0, 0);
        inst->ToWorld(origin);
        // Aligning slides the view without turning it, so q keeps its sheet offset of (1, 2) from
        // the origin.
        const ZVCoord moved = origin + ZVCoord(1, 2, 0);
        EXPECT_LT((moved - c.want).Magnitude(), 1e-9);
    }
    ZVDrawInst* inst = View({30, 30, 0});
    EXPECT_FALSE(Ops::AlignPoint(*inst, p, {31, 32, 0}, s, kNaN));
    ZVCoord origin(0, 0, 0);
    inst->ToWorld(origin);
    // A refused angle must leave the view where it was.
    EXPECT_EQ(origin, ZVCoord(30, 30, 0));
}

TEST_F(LayoutInstanceOps, ARightViewAlignedWithAFrontViewTurnsAndSlidesOnlyAlongTheReference) {
    // The two views differ in rotation and lie off each other's guide, so the alignment has both a
    // turn and a slide to make. They share the model's z axis as their vertical.
    ZVDrawInst* front = View({10, 10, 0}, 0.3);
    ASSERT_TRUE(front->SetViewMatrix(Looking({1, 0, 0}, {0, 0, 1})));
    ZVDrawInst* right = View({40, 25, 0}, 1.1);
    ASSERT_TRUE(right->SetViewMatrix(Looking({0, 1, 0}, {0, 0, 1})));
    const Ops::Alignment a = Ops::AlignWith(*front, *right);
    EXPECT_NEAR(a.guide, 0.3, 1e-12) << "along the front view's horizontal";
    Ops::ApplyAlignment(*right, a);
    // The model's vertical points one way on the sheet in both views.
    const auto direction = [](const ZVDrawInst& v) {
        // Subtracting the mapped origin removes each view's position and leaves only the direction
        // of the model's z on the sheet.
        ZVCoord o(0, 0, 0), up(0, 0, 1);
        v.ModelToLayout(o);
        v.ModelToLayout(up);
        return up - o;
    };
    const ZVCoord df = direction(*front), dr = direction(*right);
    EXPECT_NEAR(std::atan2(df.y(), df.x()), std::atan2(dr.y(), dr.x()), 1e-9);
    // A placement anywhere lands on the guide through the front view's model origin.
    const ZVCoord at = Ops::OnGuide(a, {70, -40, 0});
    ZVCoord o(0, 0, 0);
    front->ModelToLayout(o);
    const ZVCoord off = at - o;
    // The guide runs along (cos 0.3, sin 0.3); this cross product is the distance of the point
    // from it, whatever the distance along it.
    EXPECT_NEAR(std::sin(0.3) * off.x() - std::cos(0.3) * off.y(), 0.0, 1e-9) << "no step across the guide";
}

TEST_F(LayoutInstanceOps, TwoTopViewsSlideAlongTheLineThatJoinsThem) {
    struct Case {
        const char* what;
        ZVCoord place;
        double wantGuide;
    };
    // The larger part of the offset decides: (50, 12) is mostly sideways, giving 0, and (12, -40)
    // mostly up or down, giving pi / 2. The sign does not matter, so left and right share one
    // guide, as do above and below.
    const Case cases[] = {{"beside", {50, 12, 0}, 0},
                          {"to the left", {-50, 8, 0}, 0},
                          {"below", {12, -40, 0}, kPi / 2},
                          {"above", {8, 40, 0}, kPi / 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVDrawInst* reference = View();
        ZVDrawInst* inst = View(c.place);
        EXPECT_NEAR(Ops::AlignWith(*reference, *inst).guide, c.wantGuide, 1e-12);
    }
}

TEST_F(LayoutInstanceOps, ANewDirectionKeepsTheCentreAndTheScale) {
    ZVDrawInst* inst = View({5, 5, 0});
    ASSERT_TRUE(inst->SetScale(0.5));
    // The centre is set away from the model origin, so a turn about the origin instead would move
    // this point off the middle.
    inst->SetViewCenter(ZVCoord(3, 4, 5));
    ASSERT_TRUE(Ops::SetViewDirection(*inst, Looking({1, 0, 0}, {0, 0, 1})));
    ZVCoord p(3, 4, 5);
    inst->ModelToInst(p);
    // Only x and y are checked; the depth along the line of sight is left free.
    EXPECT_LT(std::hypot(p.x(), p.y()), 1e-9) << "the same model point at the centre";
    EXPECT_EQ(inst->GetScale(), 0.5);
    ZVCoord a(0, 0, 0), b(0, 0, 2);
    inst->ModelToInst(a);
    inst->ModelToInst(b);
    EXPECT_NEAR((b - a).Magnitude(), 1.0, 1e-9) << "2 model units at half scale";
    // The whole length of 1 lies along the view's y, so the model's z leans neither sideways nor
    // into the depth.
    EXPECT_NEAR(b.y() - a.y(), 1.0, 1e-9) << "the model's vertical is up";

    ZVMatrix broken;
    // A matrix scaled to zero has no directions left to look along, so it is refused and the view
    // keeps its scale.
    broken.SetScale(0);
    EXPECT_FALSE(Ops::SetViewDirection(*inst, broken));
    EXPECT_EQ(inst->GetScale(), 0.5);
}
