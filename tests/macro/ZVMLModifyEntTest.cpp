// The line, point and arc modify pages' models and MODIFYENT: leaving a field moves the free end as the
// page shows it, an accepted edit records one statement that replays in a fresh part onto the
// entity the edit command picked, and a statement of the wrong kind, with too few values or with
// ends that meet stops the run at its line with the entity unchanged.
#include "app/commands/ZVModCurveModels.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "services/ZVWinApp.h"
#include "tests/macro/ZVMLInterpreterTestKit.h"
#include "tests/support/ZVTestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr double kTol = 1e-9;

// What the entity prompt records for a pick under the name h (answered by ID at replay).
std::string GetEnt(const std::string& h) {
    return "CLEAR " + h + ", " + h + "s, " + h + "p, " + h + "i\nHENTITY " + h + "\nINT " + h + "s\nDOUBLE " +
           h + "p\nHDRAWINST " + h + "i\nGETENT \"Pick\", " + h + ", " + h +
           "i, 0, 0, 1, 0, 1\n\nif (@error != 0)\n" + "    exit\n\n";
}

ZVEntity* Last() {
    zv_ptr<ZVEntity> last;
    ZVMLSystemVars::GetLastEntity(last);
    return last.get();
}

class ZVMLModifyEntTest : public ZVMLInterpreterFixture {
protected:
    void SetUp() override {
        ZVMLInterpreterFixture::SetUp();
        precision_ = ZVWinApp::s_nExportPrecision;
        ZVWinApp::s_nExportPrecision = 10;
    }
    void TearDown() override {
        ZVWinApp::s_nExportPrecision = precision_;
        ZVMLInterpreterFixture::TearDown();
    }
    // Builds `make` in a fresh part, then replays the pick of what it built and `statement`.
    template <class T>
    T* ReplayFresh(ZVPartDoc& fresh, const std::string& make, const std::string& statement,
                   std::string& error) {
        ZVMLInterpreter build(fresh);
        EXPECT_TRUE(build.RunText(make, "make.zvm").ok()) << build.ErrorReason();
        auto* built = dynamic_cast<T*>(Last());
        if (!built) return nullptr;
        ZVMLInterpreter::Options options;
        options.answers = {std::to_string(built->GetID()) + ", 1, 0.5"};
        ZVMLInterpreter replay(fresh, std::move(options));
        error = replay.RunText(GetEnt("hEnt") + statement, "edit.zvm").ok()
                    ? ""
                    : std::to_string(replay.ErrorLine()) + ": " + replay.ErrorReason();
        return built;
    }
    int precision_ = 0;
};

}  // namespace

TEST_F(ZVMLModifyEntTest, LeavingAFieldMovesTheFreeEndAndOKReplaysOntoThePickedLine) {
    const std::string make = "LINE 0, 0, 0, 10, 0, 0\n";
    ASSERT_TRUE(Run(make).ok()) << interp->ErrorReason();
    auto* line = dynamic_cast<ZVLine*>(Last());
    ASSERT_TRUE(line);
    ZVModLineModel model(*line);
    model.Load();
    ExpectNear(model.delta, {10, 0, 0}, kTol);
    EXPECT_DOUBLE_EQ(model.length, 10);

    // With the end fixed, a length of 2 brings the start to end + 2 (start - end) / |start - end|.
    model.SetChoice(1);
    ExpectNear(model.delta, {-10, 0, 0}, kTol);
    model.length = 2;
    ASSERT_TRUE(model.Leave(ZVModLineModel::kLength));
    ExpectNear(model.start, {8, 0, 0}, kTol);
    ExpectNear(model.delta, {-2, 0, 0}, kTol);
    // Leaving a field only shows; the next read of the fields applies.
    ExpectNear(line->GetWorldStart(), {0, 0, 0}, kTol);

    // A typed delta moves the free end (the start, with the end fixed).
    model.delta = ZVCoord(-3, 4, 0);
    ASSERT_TRUE(model.Leave(ZVModLineModel::kDelta));
    ExpectNear(model.start, {7, 4, 0}, kTol);
    EXPECT_DOUBLE_EQ(model.length, 5);
    ASSERT_TRUE(model.Apply());
    ExpectNear(line->GetWorldStart(), {7, 4, 0}, kTol);
    ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kTol);

    const std::string statement = model.Record("hEnt");
    EXPECT_EQ(statement.rfind("MODIFYENT hEnt, LINE, ", 0), 0u) << statement;
    ZVPartDoc fresh;
    std::string error;
    ZVLine* replayed = ReplayFresh<ZVLine>(fresh, make, statement, error);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(error, "");
    ExpectNear(replayed->GetWorldStart(), line->GetWorldStart(), kTol);
    ExpectNear(replayed->GetWorldEnd(), line->GetWorldEnd(), kTol);
}

TEST_F(ZVMLModifyEntTest, ATypedPointReplaysOntoThePickedPoint) {
    const std::string make = "POINT 1, 2, 3\n";
    ASSERT_TRUE(Run(make).ok()) << interp->ErrorReason();
    auto* point = dynamic_cast<ZVPoint*>(Last());
    ASSERT_TRUE(point);
    ZVModPointModel model(*point);
    model.Load();
    ExpectNear(model.position, {1, 2, 3}, kTol);
    model.position = ZVCoord(-4, 5.5, 6);
    ASSERT_TRUE(model.Apply());
    ExpectNear(point->GetWorldCoord(), {-4, 5.5, 6}, kTol);

    ZVPartDoc fresh;
    std::string error;
    ZVPoint* replayed = ReplayFresh<ZVPoint>(fresh, make, model.Record("hEnt"), error);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(error, "");
    ExpectNear(replayed->GetWorldCoord(), {-4, 5.5, 6}, kTol);
}

TEST_F(ZVMLModifyEntTest, ARefusedStatementStopsAtItsLineAndLeavesTheEntity) {
    struct Case {
        const char* what;
        const char* statement;
        const char* reason;
    };
    const Case cases[] = {
        {"a point's values on a line", "MODIFYENT hEnt, POINT, 1, 2, 3\n", "is not a point"},
        {"too few values", "MODIFYENT hEnt, LINE, 1, 2, 3, 4, 5\n", "takes 6 values"},
        {"a kind of no curve", "MODIFYENT hEnt, CIRCLE, 1, 2, 3\n", "not a kind of curve"},
        {"ends that meet", "MODIFYENT hEnt, LINE, 1, 1, 1, 1, 1, 1\n", "apart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc fresh;
        std::string error;
        ZVLine* line = ReplayFresh<ZVLine>(fresh, "LINE 0, 0, 0, 10, 0, 0\n", c.statement, error);
        ASSERT_TRUE(line);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        const std::string pick = GetEnt("hEnt");
        const std::string statementLine = std::to_string(std::count(pick.begin(), pick.end(), '\n') + 1);
        EXPECT_EQ(error.rfind(statementLine + ": ", 0), 0u) << "the statement's own line: " << error;
        ExpectNear(line->GetWorldStart(), {0, 0, 0}, kTol);
        ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kTol);
    }
}

TEST_F(ZVMLModifyEntTest, TheLineModelRefusesWhatWouldSpoilTheLine) {
    ASSERT_TRUE(Run("LINE 0, 0, 0, 10, 0, 0\n").ok()) << interp->ErrorReason();
    auto* line = dynamic_cast<ZVLine*>(Last());
    ASSERT_TRUE(line);
    ZVModLineModel model(*line);
    model.Load();
    for (double length : {0.0, -1.0, 1e11, std::nan("")}) {
        model.length = length;
        EXPECT_FALSE(model.Leave(ZVModLineModel::kLength)) << length;
        ExpectNear(model.end, {10, 0, 0}, kTol);
    }
    model.end = ZVCoord(0, 0, 0);
    EXPECT_FALSE(model.Apply());  // ends that meet
    model.end = ZVCoord(std::nan(""), 0, 0);
    EXPECT_FALSE(model.Apply());
    ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kTol);

    // After Cancel the sheet's closing field reads change nothing.
    model.end = ZVCoord(3, 0, 0);
    model.Cancel();
    EXPECT_TRUE(model.Apply());
    ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kTol);
}

// Equal start and end angles make a full circle; the new centre moves the arc as a whole.
TEST_F(ZVMLModifyEntTest, AnArcWithEqualAnglesBecomesAFullCircleAndReplays) {
    const std::string make = "ARC 10, 10, 0, 5, 0, 90\n";
    ASSERT_TRUE(Run(make).ok()) << interp->ErrorReason();
    auto* arc = dynamic_cast<ZVArc*>(Last());
    ASSERT_TRUE(arc);
    ZVModArcModel model(*arc);
    model.Load();
    EXPECT_NEAR(model.start, 0, kTol);
    EXPECT_NEAR(model.end, 90, kTol);
    EXPECT_NEAR(model.radius, 5, kTol);
    ExpectNear(model.centre, {10, 10, 0}, kTol);

    model.start = model.end = 30;
    model.radius = 2;
    model.centre = ZVCoord(1, 2, 0);
    ASSERT_TRUE(model.Apply());
    EXPECT_NEAR(arc->GetDeltaAngle(), 2 * M_PI, kTol);
    EXPECT_NEAR(arc->GetRadius(), 2, kTol);
    ExpectNear(arc->GetWorldCenter(), {1, 2, 0}, kTol);

    ZVPartDoc fresh;
    std::string error;
    ZVArc* replayed = ReplayFresh<ZVArc>(fresh, make, model.Record("hEnt"), error);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(error, "");
    EXPECT_NEAR(replayed->GetDeltaAngle(), 2 * M_PI, kTol);
    EXPECT_NEAR(replayed->GetSAngle(), arc->GetSAngle(), kTol);
    EXPECT_NEAR(replayed->GetRadius(), 2, kTol);
    ExpectNear(replayed->GetWorldCenter(), {1, 2, 0}, kTol);

    model.radius = 0;
    EXPECT_FALSE(model.Apply());
    EXPECT_NEAR(arc->GetRadius(), 2, kTol);
}
