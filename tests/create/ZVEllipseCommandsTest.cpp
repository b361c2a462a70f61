// The ellipse commands, played by input scripts in the small input part: the axes and angles, the
// whole-ellipse item that passes over the end angle, the box in any corner order, the sizes they
// refuse, and the recording replayed into a fresh part.
#include "create/geometry/ZVEllipseCommands.h"
#include "entities/curves/ZVConic.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double kEllipseTol = 1e-7;

class EllipseCommands : public ZVCreateFixture {
protected:
    std::vector<ZVConic*> Ellipses() const {
        std::vector<ZVConic*> out;
        for (ZVEntity* e : Built())
            if (auto* c = dynamic_cast<ZVConic*>(e)) out.push_back(c);
        return out;
    }
    std::size_t MessagesOf(unsigned id) const {
        const std::string text = ZVWinApp::LoadString(id);
        std::size_t n = 0;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) n += r.text == text;
        return n;
    }
    static ZVCoord At(const ZVEntity& e, double t) {
        ZVCoord p;
        EXPECT_EQ(e.Evaluate(false, false, 1, t, nullptr, &p), 0);
        return p;
    }
    // Every sampled point of the curve lies on the ellipse of centre c, semi-axes a along `axis`
    // and b across it.
    static void ExpectOnEllipse(const ZVConic& e, const ZVCoord& c, double a, double b, const ZVCoord& axis) {
        const ZVCoord across(-axis.y(), axis.x(), 0);
        for (double t = 0; t <= 1.0; t += 0.125) {
            const ZVCoord d = At(e, t) - c;
            const double u = d.Dot(axis) / a, v = d.Dot(across) / b;
            EXPECT_NEAR(u * u + v * v, 1.0, 1e-7) << t;
        }
    }
};

}  // namespace

TEST(OrderBoxCornersTest, TheCornerIsOppositeTheDiagonalInAnyOrder) {
    const ZVCoord p(0, 0, 0), q(4, 0, 0), r(0, 2, 0);
    const ZVCoord orders[6][3] = {{p, q, r}, {p, r, q}, {q, p, r}, {q, r, p}, {r, p, q}, {r, q, p}};
    for (const auto& o : orders) {
        ZVCoord a = o[0], b = o[1], c = o[2];
        OrderBoxCorners(a, b, c);
        EXPECT_EQ(a, p);
        EXPECT_EQ(b, q);
        EXPECT_EQ(c, r);
    }
}

// The defaults: a whole ellipse 2 by 1 along the plane's axes at each centre; the whole item passes
// over the end angle.
TEST_F(EllipseCommands, AxesAtEachCentreAndTheWholeItemSkipsTheEndAngle) {
    Run("command 41138\nanswer 2\nanswer 1\nanswer 0\nmenu 1\nclick active 1 1 0\nclick active 10 0 "
        "0\nescape\n");
    ASSERT_EQ(Ellipses().size(), 2u) << Player()->Error();
    ExpectOnEllipse(*Ellipses()[0], {1, 1, 0}, 2, 1, {1, 0, 0});
    ExpectOnEllipse(*Ellipses()[1], {10, 0, 0}, 2, 1, {1, 0, 0});
    EXPECT_LT((At(*Ellipses()[0], 0) - At(*Ellipses()[0], 1)).Magnitude(), kEllipseTol);  // closed
}

// Start 90 and end 180 with the axis at 30 degrees: the arc runs from the point at 120 degrees to
// the one at 210 degrees about the centre.
TEST_F(EllipseCommands, AnArcBetweenItsAnglesOnATurnedAxis) {
    Run("command 41138\nanswer 2\nanswer 2\nanswer 30\nanswer 90\nanswer 180\nclick active 0 0 0\nescape\n");
    ASSERT_EQ(Ellipses().size(), 1u) << Player()->Error();
    const double pi = std::acos(-1.0);
    const ZVCoord from(2 * std::cos(120 * pi / 180), 2 * std::sin(120 * pi / 180), 0);
    const ZVCoord to(2 * std::cos(210 * pi / 180), 2 * std::sin(210 * pi / 180), 0);
    EXPECT_LT((At(*Ellipses()[0], 0) - from).Magnitude(), kEllipseTol);
    EXPECT_LT((At(*Ellipses()[0], 1) - to).Magnitude(), kEllipseTol);
}

// A semi-axis of no length is refused and asked again; a negative one is kept.
TEST_F(EllipseCommands, ZeroSemiAxesAreRefused) {
    Run("command 41138\nanswer 0\nanswer 3\nanswer 1\nanswer 0\nmenu 1\nclick active 0 0 0\nescape\n");
    EXPECT_EQ(MessagesOf(ZVEllipseCommands::kNoSize), 1u);
    ASSERT_EQ(Ellipses().size(), 1u) << Player()->Error();
    ExpectOnEllipse(*Ellipses()[0], {0, 0, 0}, 3, 1, {1, 0, 0});
    // The centre and two points in 2D construction: the axis end on the centre gives no axis.
    ASSERT_EQ(doc->Set(0, 0, true), 0);
    Run("command 41144\nmenu 1\nclick active 5 5 0\nclick active 5 5 0\nclick active 5 6 0\nclick active 8 5 "
        "0\n"
        "click active 6 6 0\nescape\n");
    EXPECT_EQ(MessagesOf(ZVEllipseCommands::kCoincide), 1u) << Player()->Error();
    ASSERT_EQ(Ellipses().size(), 2u) << Player()->Error();
    ExpectOnEllipse(*Ellipses()[1], {5, 5, 0}, 3, 1, {1, 0, 0});
}

// The box's corners in any order give the same ellipse, inscribed in the box.
TEST_F(EllipseCommands, TheBoxInAnyCornerOrder) {
    for (const char* corners : {"click active 0 0 0\nclick active 4 0 0\nclick active 0 2 0\n",
                                "click active 4 0 0\nclick active 0 2 0\nclick active 0 0 0\n"}) {
        SCOPED_TRACE(corners);
        const std::size_t had = Ellipses().size();
        Run(std::string("command 41141\nmenu 1\n") + corners + "escape\n");
        ASSERT_EQ(Ellipses().size(), had + 1) << Player()->Error();
        ExpectOnEllipse(*Ellipses().back(), {2, 1, 0}, 2, 1, {1, 0, 0});
    }
}

// The recording holds the ellipse's export statement: replayed into a fresh part it builds the
// same curve.
TEST_F(EllipseCommands, TheRecordingReplaysTheSameEllipse) {
    StartRecording();
    Run("command 41144\nanswer 30\nanswer 300\nclick active 1 2 0\nclick active 4 2 0\nclick active 2 4 "
        "0\nescape\n");
    const std::string recorded = Recorded();
    ASSERT_EQ(Ellipses().size(), 1u) << Player()->Error();
    EXPECT_NE(recorded.find("xMinorAxis"), std::string::npos) << recorded;
    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    ASSERT_TRUE(replay.RunText(recorded, "recorded.zml").ok()) << replay.ErrorReason() << "\n" << recorded;
    ZVLevel* active = fresh.GetActiveLevel(true, true);
    ASSERT_EQ(active->entities().size(), 1u);
    auto* again = dynamic_cast<ZVConic*>(active->entities()[0]);
    ASSERT_NE(again, nullptr);
    for (double t = 0; t <= 1.0; t += 0.125)
        EXPECT_LT((At(*again, t) - At(*Ellipses()[0], t)).Magnitude(), 1e-8);
}
