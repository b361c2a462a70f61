// The plane-side changes on curves beside, across and in a plane: which curves each mode deletes or
// recolours for each side and answer, and a polyline crossing the plane twice trimmed or broken.
#include "modify/ZVPlaneSideCommands.h"

#include "app/commands/ZVDBController.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "macro/ZVMLInterpreter.h"
#include "modify/ZVModifyCommands.h"
#include "tests/select/ZVInputPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class PlaneSide : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        ZVModifyCommands::Install();
        controller.SetPartDoc(doc.get());
        ASSERT_EQ(doc->SetActiveLevel(level, nullptr), 0);
        // The plane x = 50, its Z axis along +x.
        ASSERT_EQ(plane.PlaneMatrix(ZVCoord(1, 0, 0), ZVCoord(50, 0, 0)), 0);
        MakeCurves();
        doc->SetActiveColor(9);
    }
    void MakeCurves() {
        above = AddLine({55, 0, 0}, {60, 0, 0});
        below = AddLine({40, 0, 0}, {45, 0, 0});
        across = AddLine({45, 2, 0}, {55, 2, 0});
        inPlane = AddLine({50, 3, 0}, {50, 6, 0});
        for (ZVEntity* e : Curves()) (void)e->SetColor(5);
    }
    void TearDown() override {
        ZVModifyCommands::Uninstall();
        ZVInputPartFixture::TearDown();
    }
    std::vector<ZVEntity*> Curves() const { return {above, below, across, inPlane}; }
    // Which of above, below, across, in-plane are still there ("1" alive) or in the active colour.
    std::string Alive() const {
        std::string s;
        for (ZVEntity* e : Curves()) s += e->is_ghost() ? '0' : '1';
        return s;
    }
    std::string Recoloured() const {
        std::string s;
        for (ZVEntity* e : Curves()) s += e->GetColor() == 9 ? '1' : '0';
        return s;
    }
    ZVDBController controller;
    ZVMatrix plane;
    ZVEntity *above = nullptr, *below = nullptr, *across = nullptr, *inPlane = nullptr;
};

struct SideCase {
    bool side, answer;
    const char* changed;  // above, below, across, in plane
};

TEST_F(PlaneSide, DeleteTakesTheOtherSideAndWithYesTheCrossingAndInPlaneCurves) {
    const SideCase cases[] = {
        {true, false, "0100"}, {true, true, "0111"}, {false, false, "1000"}, {false, true, "1011"}};
    for (const SideCase& c : cases) {
        SCOPED_TRACE(std::string("side ") + (c.side ? "+" : "-") + (c.answer ? " yes" : " no"));
        MakeCurves();  // a fresh set each time
        ZVPlaneSideCommands::DeleteBySide(*doc, Curves(), plane, c.side, c.answer);
        std::string deleted = Alive();
        for (char& ch : deleted) ch = ch == '1' ? '0' : '1';
        EXPECT_EQ(deleted, c.changed);
    }
}

TEST_F(PlaneSide, AttributesGoToTheChosenSideAndWithYesTheCrossingAndInPlaneCurves) {
    const SideCase cases[] = {
        {true, false, "1000"}, {true, true, "1011"}, {false, false, "0100"}, {false, true, "0111"}};
    for (const SideCase& c : cases) {
        SCOPED_TRACE(std::string("side ") + (c.side ? "+" : "-") + (c.answer ? " yes" : " no"));
        for (ZVEntity* e : Curves()) (void)e->SetColor(5);
        ZVPlaneSideCommands::ApplyAttribsBySide(*doc, Curves(), plane, c.side, c.answer);
        EXPECT_EQ(Recoloured(), c.changed);
        EXPECT_EQ(Alive(), "1111");
    }
}

// A polyline crossing the plane twice: the trim keeps the part on the chosen side; the break keeps
// every piece, those on the far side in the active attributes, all on the active level.
TEST_F(PlaneSide, APolylineCrossingTwiceIsTrimmedOrBroken) {
    const auto polyline = [&] {
        auto* p = Add(store().create<ZVPolyline>(
            nullptr, ZVEntityAttrib(),
            std::vector<ZVCoord>{{45, 10, 0}, {55, 10, 0}, {55, 12, 0}, {45, 12, 0}}, false, false));
        (void)p->SetColor(5);
        return p;
    };
    // The largest and smallest x of a piece of the polyline (y between 9.5 and 12.5); false for
    // anything else.
    const auto span = [](ZVEntity* e, double& low, double& high) {
        std::vector<ZVCoord> points;
        if (auto* p = dynamic_cast<ZVPolyline*>(e)) points = p->GetPoints();
        ZVCoord a, b;
        if (dynamic_cast<ZVLine*>(e) && e->EndPts(a, b, nullptr) == 0) points = {a, b};
        if (points.empty() || e->is_ghost() || points[0].y() < 9.5 || points[0].y() > 12.5) return false;
        low = high = points[0].x();
        for (const ZVCoord& q : points) low = std::min(low, q.x()), high = std::max(high, q.x());
        return true;
    };
    ZVPolyline* trimmed = polyline();
    ZVPlaneSideCommands::TrimBreakAtPlane(controller, {trimmed}, plane, true, true);
    std::vector<ZVEntity*> pieces;
    for (ZVEntity* e : level->entities()) {
        double low = 0, high = 0;
        if (!span(e, low, high)) continue;
        pieces.push_back(e);
        EXPECT_GE(low, 50 - 1e-9) << "nothing of the polyline stays below the plane";
    }
    ASSERT_EQ(pieces.size(), 1u);
    for (ZVEntity* e : pieces) g_forget(e);

    ZVPolyline* broken = polyline();
    ZVPlaneSideCommands::TrimBreakAtPlane(controller, {broken}, plane, true, false);
    std::size_t far = 0, near = 0;
    for (ZVEntity* e : level->entities()) {
        double low = 0, high = 0;
        if (!span(e, low, high)) continue;
        const bool farSide = high <= 50 + 1e-9;
        (farSide ? far : near) += 1;
        EXPECT_EQ(e->GetColor(), farSide ? 9 : 5) << "far pieces take the active colour";
        EXPECT_EQ(e->GetLevel(), level);
    }
    EXPECT_EQ(far, 2u);
    EXPECT_EQ(near, 1u);
}

// The statement stops the run without a selection to work on, and for a mode that is none.
TEST_F(PlaneSide, ThePlaneSideStatementNeedsASelection) {
    ZVMLInterpreter replay(*doc);
    const std::string plane16 = "CLEAR P\nDOUBLE P[16]\nP[0] = 1\nP[5] = 1\nP[10] = 1\nP[15] = 1\n";
    EXPECT_FALSE(replay.RunText(plane16 + "PLANESIDE 3, 0, 1, P\n", "bad.zml").ok());
    EXPECT_NE(replay.ErrorReason().find("nothing was selected"), std::string::npos) << replay.ErrorReason();
    EXPECT_FALSE(replay.RunText(plane16 + "PLANESIDE 2, 0, 1, P\n", "bad.zml").ok());
    EXPECT_EQ(Alive(), "1111");
}

}  // namespace
