// The line, point, arc and ellipse modify pages' models and MODIFYENT: leaving a field moves the free end as
// the page shows it, an accepted edit records one statement that replays in a fresh part onto the entity the
// edit command picked, and a statement of the wrong kind, with too few values or with ends that meet stops
// the run at its line with the entity unchanged.
#include "app/commands/ZVModCurveModels.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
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

constexpr double kModifyTol = 1e-9;

// What the entity prompt records for a pick under the name h (answered by ID at replay).
std::string GetModifiedEnt(const std::string& h) {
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
        error = replay.RunText(GetModifiedEnt("hEnt") + statement, "edit.zvm").ok()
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
    ExpectNear(model.delta, {10, 0, 0}, kModifyTol);
    EXPECT_DOUBLE_EQ(model.length, 10);

    // With the end fixed, a length of 2 brings the start to end + 2 (start - end) / |start - end|.
    model.SetChoice(1);
    ExpectNear(model.delta, {-10, 0, 0}, kModifyTol);
    model.length = 2;
    ASSERT_TRUE(model.Leave(ZVModLineModel::kLength));
    ExpectNear(model.start, {8, 0, 0}, kModifyTol);
    ExpectNear(model.delta, {-2, 0, 0}, kModifyTol);
    // Leaving a field only shows; the next read of the fields applies.
    ExpectNear(line->GetWorldStart(), {0, 0, 0}, kModifyTol);

    // A typed delta moves the free end (the start, with the end fixed).
    model.delta = ZVCoord(-3, 4, 0);
    ASSERT_TRUE(model.Leave(ZVModLineModel::kDelta));
    ExpectNear(model.start, {7, 4, 0}, kModifyTol);
    EXPECT_DOUBLE_EQ(model.length, 5);
    ASSERT_TRUE(model.Apply());
    ExpectNear(line->GetWorldStart(), {7, 4, 0}, kModifyTol);
    ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kModifyTol);

    const std::string statement = model.Record("hEnt");
    EXPECT_EQ(statement.rfind("MODIFYENT hEnt, LINE, ", 0), 0u) << statement;
    ZVPartDoc fresh;
    std::string error;
    ZVLine* replayed = ReplayFresh<ZVLine>(fresh, make, statement, error);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(error, "");
    ExpectNear(replayed->GetWorldStart(), line->GetWorldStart(), kModifyTol);
    ExpectNear(replayed->GetWorldEnd(), line->GetWorldEnd(), kModifyTol);
}

TEST_F(ZVMLModifyEntTest, ATypedPointReplaysOntoThePickedPoint) {
    const std::string make = "POINT 1, 2, 3\n";
    ASSERT_TRUE(Run(make).ok()) << interp->ErrorReason();
    auto* point = dynamic_cast<ZVPoint*>(Last());
    ASSERT_TRUE(point);
    ZVModPointModel model(*point);
    model.Load();
    ExpectNear(model.position, {1, 2, 3}, kModifyTol);
    model.position = ZVCoord(-4, 5.5, 6);
    ASSERT_TRUE(model.Apply());
    ExpectNear(point->GetWorldCoord(), {-4, 5.5, 6}, kModifyTol);

    ZVPartDoc fresh;
    std::string error;
    ZVPoint* replayed = ReplayFresh<ZVPoint>(fresh, make, model.Record("hEnt"), error);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(error, "");
    ExpectNear(replayed->GetWorldCoord(), {-4, 5.5, 6}, kModifyTol);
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
        {"an ellipse's values on a line", "MODIFYENT hEnt, ELLIPSE, 0, 90, 0, 2, 1, 0, 0, 0\n",
         "is not an ellipse"},
        {"an ellipse short of its centre", "MODIFYENT hEnt, ELLIPSE, 0, 90, 0, 2, 1, 0, 0\n",
         "takes 8 values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc fresh;
        std::string error;
        ZVLine* line = ReplayFresh<ZVLine>(fresh, "LINE 0, 0, 0, 10, 0, 0\n", c.statement, error);
        ASSERT_TRUE(line);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        const std::string pick = GetModifiedEnt("hEnt");
        const std::string statementLine = std::to_string(std::count(pick.begin(), pick.end(), '\n') + 1);
        EXPECT_EQ(error.rfind(statementLine + ": ", 0), 0u) << "the statement's own line: " << error;
        ExpectNear(line->GetWorldStart(), {0, 0, 0}, kModifyTol);
        ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kModifyTol);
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
        ExpectNear(model.end, {10, 0, 0}, kModifyTol);
    }
    model.end = ZVCoord(0, 0, 0);
    EXPECT_FALSE(model.Apply());  // ends that meet
    model.end = ZVCoord(std::nan(""), 0, 0);
    EXPECT_FALSE(model.Apply());
    ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kModifyTol);

    // After Cancel the sheet's closing field reads change nothing.
    model.end = ZVCoord(3, 0, 0);
    model.Cancel();
    EXPECT_TRUE(model.Apply());
    ExpectNear(line->GetWorldEnd(), {10, 0, 0}, kModifyTol);
}

// The length and delta fields with either end fixed: a length keeps the fixed end and moves the
// other along the line, a delta puts the other end at fixed + delta, and a refused value says why
// and leaves every field as it was. Settle (OK without leaving the field) does the same.
TEST_F(ZVMLModifyEntTest, LengthAndDeltaMoveOnlyTheFreeEndAndRefusalsSayWhy) {
    const double nan = std::nan(""), inf = INFINITY;
    struct Case {
        const char* what;
        int fixed;
        ZVModLineModel::Field field;
        double length;
        ZVCoord delta;
        bool taken;
        ZVCoord start, end;   // expected when taken
        const char* message;  // part of the refusal
    };
    // The line runs from (1, 2, 0) to (4, 6, 0): length 5.
    const Case cases[] = {
        {"longer, start fixed", 0, ZVModLineModel::kLength, 10, {}, true, {1, 2, 0}, {7, 10, 0}, ""},
        {"shorter, end fixed", 1, ZVModLineModel::kLength, 2.5, {}, true, {2.5, 4, 0}, {4, 6, 0}, ""},
        {"delta, start fixed", 0, ZVModLineModel::kDelta, 0, {0, 0, 3}, true, {1, 2, 0}, {1, 2, 3}, ""},
        {"delta, end fixed", 1, ZVModLineModel::kDelta, 0, {-4, 0, 0}, true, {0, 6, 0}, {4, 6, 0}, ""},
        {"zero length", 0, ZVModLineModel::kLength, 0, {}, false, {}, {}, "above zero"},
        {"negative length", 1, ZVModLineModel::kLength, -5, {}, false, {}, {}, "above zero"},
        {"no-number length", 0, ZVModLineModel::kLength, nan, {}, false, {}, {}, "finite"},
        {"infinite length", 0, ZVModLineModel::kLength, inf, {}, false, {}, {}, "finite"},
        {"zero delta", 0, ZVModLineModel::kDelta, 0, {0, 0, 0}, false, {}, {}, "apart"},
        {"non-finite delta", 1, ZVModLineModel::kDelta, 0, {inf, 0, 0}, false, {}, {}, "finite"},
    };
    ASSERT_TRUE(Run("LINE 1, 2, 0, 4, 6, 0\n").ok()) << interp->ErrorReason();
    auto* line = dynamic_cast<ZVLine*>(Last());
    ASSERT_TRUE(line);
    for (bool settle : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (settle ? ", settled" : ", left"));
            ZVModLineModel model(*line);
            model.Load();
            model.SetChoice(c.fixed);
            if (c.field == ZVModLineModel::kLength)
                model.length = c.length;
            else
                model.delta = c.delta;
            const ZVCoord startBefore = model.start, endBefore = model.end;
            const bool taken = settle ? model.Settle() : model.Leave(c.field);
            ASSERT_EQ(taken, c.taken) << model.message;
            if (c.taken) {
                EXPECT_EQ(model.message, "");
                ExpectNear(model.start, c.start, kModifyTol);
                ExpectNear(model.end, c.end, kModifyTol);
                // The fields that follow agree with the new ends.
                EXPECT_NEAR(model.length, (c.end - c.start).Magnitude(), kModifyTol);
                ExpectNear(model.delta, c.fixed == 0 ? c.end - c.start : c.start - c.end, kModifyTol);
            } else {
                EXPECT_NE(model.message.find(c.message), std::string::npos) << model.message;
                ExpectNear(model.start, startBefore, 0.0);
                ExpectNear(model.end, endBefore, 0.0);
            }
            ExpectNear(line->GetWorldStart(), {1, 2, 0}, kModifyTol);
            ExpectNear(line->GetWorldEnd(), {4, 6, 0}, kModifyTol);
        }
    }
    // Ends typed alone win over the length and delta they left stale; a length typed with them is
    // measured from the typed ends.
    ZVModLineModel model(*line);
    model.Load();
    model.end = ZVCoord(1, 12, 0);
    ASSERT_TRUE(model.Settle()) << model.message;
    ExpectNear(model.end, {1, 12, 0}, kModifyTol);
    EXPECT_NEAR(model.length, 10, kModifyTol);
    model.end = ZVCoord(1, 2, 7);
    model.length = 3;
    ASSERT_TRUE(model.Settle()) << model.message;
    ExpectNear(model.end, {1, 2, 3}, kModifyTol);
}

// Equal start and end angles make a full circle; the new centre moves the arc as a whole.
TEST_F(ZVMLModifyEntTest, AnArcWithEqualAnglesBecomesAFullCircleAndReplays) {
    const std::string make = "ARC 10, 10, 0, 5, 0, 90\n";
    ASSERT_TRUE(Run(make).ok()) << interp->ErrorReason();
    auto* arc = dynamic_cast<ZVArc*>(Last());
    ASSERT_TRUE(arc);
    ZVModArcModel model(*arc);
    model.Load();
    EXPECT_NEAR(model.start, 0, kModifyTol);
    EXPECT_NEAR(model.end, 90, kModifyTol);
    EXPECT_NEAR(model.radius, 5, kModifyTol);
    ExpectNear(model.centre, {10, 10, 0}, kModifyTol);

    model.start = model.end = 30;
    model.radius = 2;
    model.centre = ZVCoord(1, 2, 0);
    ASSERT_TRUE(model.Apply());
    EXPECT_NEAR(arc->GetDeltaAngle(), 2 * M_PI, kModifyTol);
    EXPECT_NEAR(arc->GetRadius(), 2, kModifyTol);
    ExpectNear(arc->GetWorldCenter(), {1, 2, 0}, kModifyTol);

    ZVPartDoc fresh;
    std::string error;
    ZVArc* replayed = ReplayFresh<ZVArc>(fresh, make, model.Record("hEnt"), error);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(error, "");
    EXPECT_NEAR(replayed->GetDeltaAngle(), 2 * M_PI, kModifyTol);
    EXPECT_NEAR(replayed->GetSAngle(), arc->GetSAngle(), kModifyTol);
    EXPECT_NEAR(replayed->GetRadius(), 2, kModifyTol);
    ExpectNear(replayed->GetWorldCenter(), {1, 2, 0}, kModifyTol);

    model.radius = 0;
    EXPECT_FALSE(model.Apply());
    EXPECT_NEAR(arc->GetRadius(), 2, kModifyTol);
}

// The rotation stays in radians while the ends are degrees; equal ends make the whole ellipse, and a
// statement with a semi-axis of 0 stops the replay with the ellipse as it was.
TEST_F(ZVMLModifyEntTest, AnEllipseTakesItsRotationInRadiansAndReplays) {
    // x^2/4 + y^2 = 1, the quarter from (2, 0) to (0, 1).
    const std::string make = "CONIC -4, 0, -16, 0, 0, 16, 2, 0, 0, 1, 0\n";
    ASSERT_TRUE(Run(make).ok()) << interp->ErrorReason();
    auto* ellipse = dynamic_cast<ZVConic*>(Last());
    ASSERT_TRUE(ellipse);
    ASSERT_EQ(ellipse->GetType(), ZVConic::Ellipse);
    ZVModEllipseModel model(*ellipse);
    model.Load();
    EXPECT_NEAR(model.start, 0, 1e-6);
    EXPECT_NEAR(model.end, 90, 1e-6);
    EXPECT_NEAR(std::max(model.a, model.b), 2, 1e-9);
    EXPECT_NEAR(std::min(model.a, model.b), 1, 1e-9);
    ExpectNear(model.centre, {0, 0, 0}, 1e-9);

    model.start = model.end = 30;
    model.rotation = 0.785398163397;  // 45 degrees, as the field shows it
    model.a = 3;
    model.b = 1.5;
    model.centre = ZVCoord(5, 1, 0);
    ASSERT_TRUE(model.Apply());
    auto expectShape = [](ZVConic& e) {
        EXPECT_TRUE(e.Closed());
        ZVModEllipseModel shown(e);
        shown.Load();
        ExpectNear(shown.centre, {5, 1, 0}, 1e-9);
        EXPECT_NEAR(shown.rotation, M_PI / 4, 1e-9);
        EXPECT_NEAR(shown.a, 3, 1e-9);
        EXPECT_NEAR(shown.b, 1.5, 1e-9);
        // The first semi-axis lies along the rotation.
        ZVCoord centre, first, second;
        ZVConic::GetEllipse(e.GetCoeffs(), centre, first, second);
        e.ToWorld(first);
        ExpectNear(first, ZVCoord(5, 1, 0) + ZVCoord(1, 1, 0) * (3 / std::sqrt(2.0)), 1e-9);
    };
    expectShape(*ellipse);
    ZVModEllipseModel reread(*ellipse);
    reread.Load();
    EXPECT_NEAR(reread.rotation, 0.785398163397, 1e-9);

    const std::string statement = model.Record("hEnt");
    EXPECT_NE(statement.find(", 0.7853981634,"), std::string::npos) << statement;
    ZVPartDoc fresh;
    std::string error;
    ZVConic* replayed = ReplayFresh<ZVConic>(fresh, make, statement, error);
    ASSERT_TRUE(replayed);
    EXPECT_EQ(error, "");
    expectShape(*replayed);

    ZVPartDoc other;
    ZVConic* refused =
        ReplayFresh<ZVConic>(other, make, "MODIFYENT hEnt, ELLIPSE, 0, 90, 0, 0, 1, 0, 0, 0\n", error);
    ASSERT_TRUE(refused);
    EXPECT_NE(error.find("semi-axes must be positive"), std::string::npos) << error;
    ZVModEllipseModel kept(*refused);
    kept.Load();
    EXPECT_NEAR(kept.end, 90, 1e-6);
    EXPECT_NEAR(std::max(kept.a, kept.b), 2, 1e-9);
    EXPECT_FALSE(refused->Closed());

    model.b = std::nan("");
    EXPECT_FALSE(model.Apply());
    expectShape(*ellipse);
}

// The ends are directions from the centre, also once the centre has left the conic's origin.
TEST_F(ZVMLModifyEntTest, AnEllipseAwayFromItsOriginEndsWhereItsAnglesPoint) {
    ASSERT_TRUE(Run("CONIC -4, 0, -16, 0, 0, 16, 2, 0, 0, 1, 0\n").ok()) << interp->ErrorReason();
    auto* ellipse = dynamic_cast<ZVConic*>(Last());
    ASSERT_TRUE(ellipse);
    ZVModEllipseModel model(*ellipse);
    model.Load();
    model.centre = ZVCoord(5, 1, 0);
    model.start = 20;
    model.end = 100;
    ASSERT_TRUE(model.Apply());
    ZVCoord start, end;
    ASSERT_EQ(ellipse->EndPts(start, end, nullptr), 0);
    for (auto [point, degrees] : {std::pair{start, 20.0}, std::pair{end, 100.0}}) {
        const ZVCoord d = point - ZVCoord(5, 1, 0);
        EXPECT_NEAR(std::atan2(d.y(), d.x()) * 180 / M_PI, degrees, 1e-6);
        EXPECT_NEAR(d.x() * d.x() / 4 + d.y() * d.y(), 1, 1e-9);  // on the ellipse
    }
    ZVModEllipseModel shown(*ellipse);
    shown.Load();
    EXPECT_NEAR(shown.start, 20, 1e-6);
    EXPECT_NEAR(shown.end, 100, 1e-6);
    EXPECT_FALSE(ellipse->Closed());
}
