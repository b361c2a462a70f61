// Attaching dimensions again (41424), played by input scripts in the small input part: what each
// kind takes, how back-up walks the selection, and the recordings replayed with the same answers
// after the changes were undone giving the same dimensions.
#include "create/dimensions/ZVLinearDimCommands.h"
#include "create/dimensions/ZVReattachCommand.h"
#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVPoint.h"
#include "platform/objstore/ZVStore.h"
#include "select/ZVSelectInput.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kReattachTol = 1e-9;

ZVCoord ReattachPointOf(const ZVLocation* loc) {
    ZVCoord p(1e300, 1e300, 1e300);
    if (loc) (void)loc->GetCoord(p);
    return p;
}

// A window around the dimensions the tests place below the part's entities.
const char* const kReattachWindow = "menu 3\nmenu 1\nclick active 5 -11.5 0\nclick active 15 -7 0\naccept\n";

class Reattach : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVLinearDimCommands::s_locationMethod = ZVLinearDimCommands::s_textMethod = 0;
    }
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVCreateFixture::TearDown();
    }
    // Two horizontal dimensions on free points, (6, -8)-(8, -8) and (10, -8)-(13, -8), their texts
    // below; the part keeps them when the tests' changes are undone.
    void MakeDims() {
        ZVWinApp::s_nDimAssociativity = 2;
        Run("command 41266\nclick active 6 -8 0\nclick active 8 -8 0\nclick active 7 -10 0\nescape\n");
        Run("command 41266\nclick active 10 -8 0\nclick active 13 -8 0\nclick active 11.5 -10 0\nescape\n");
        ZVWinApp::s_nDimAssociativity = 0;
        for (ZVEntity* e : Built())
            if (auto* d = dynamic_cast<ZVLinearDim*>(e)) dims.push_back(d);
        ASSERT_EQ(dims.size(), 2u);
        doc->PurgeUndo(true);
    }
    std::vector<ZVCoord> Points() const {
        std::vector<ZVCoord> out;
        for (const ZVLinearDim* d : dims) {
            out.push_back(ReattachPointOf(d->GetLocation(0)));
            out.push_back(ReattachPointOf(d->GetLocation(1)));
        }
        return out;
    }
    static void ExpectPoints(const std::vector<ZVCoord>& want, const std::vector<ZVCoord>& got) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_LT((got[i] - want[i]).Magnitude(), kReattachTol) << "point " << i;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }

    std::vector<ZVLinearDim*> dims;
};

}  // namespace

// Back-up from the first position of the second dimension returns to the first dimension's second
// position; each position given is one undo step, and the recording replays to the same points.
TEST_F(Reattach, BackUpReturnsToThePreviousDimensionAndTheChangesReplay) {
    MakeDims();
    const std::vector<ZVCoord> before = Points();
    StartRecording();
    Run(std::string("command 41424\n") + kReattachWindow +
        "menu 3\nclick active 0.1 0.1 0\nclick active 3.9 3.9 0\nbackup\nclick active 0.1 3.9 0\n"
        "click active 0.1 0.1 0\nclick active 3.9 3.9 0\nbackup\n");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    const std::vector<ZVCoord> after = Points();
    // The selection's first dimension took its second position again after the back-up.
    const int first =
        (ReattachPointOf(dims[0]->GetLocation(1)) - ZVCoord(0, 4, 0)).Magnitude() < kReattachTol ? 0 : 1;
    ZVLinearDim* firstDim = dims[static_cast<std::size_t>(first)];
    ZVLinearDim* secondDim = dims[static_cast<std::size_t>(1 - first)];
    ExpectPoints({ZVCoord(0, 0, 0), ZVCoord(0, 4, 0), ZVCoord(0, 0, 0), ZVCoord(4, 4, 0)},
                 {ReattachPointOf(firstDim->GetLocation(0)), ReattachPointOf(firstDim->GetLocation(1)),
                  ReattachPointOf(secondDim->GetLocation(0)), ReattachPointOf(secondDim->GetLocation(1))});
    EXPECT_NEAR(firstDim->GetMeasuredValue(), 0.0, kReattachTol);
    EXPECT_NEAR(std::fabs(secondDim->GetMeasuredValue()), 4.0, kReattachTol);
    const std::string again = "DIMREATTACH " + std::to_string(firstDim->GetID()) + ", 1, locAttach\n";
    const std::size_t once = recorded.find(again);
    ASSERT_NE(once, std::string::npos);
    EXPECT_NE(recorded.find(again, once + 1), std::string::npos);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(UndoSteps(*doc), 5);
    ExpectPoints(before, Points());
    ReplayHere(recorded,
               std::string("menu 3\nmenu 1\nclick active 5 -11.5 0\nclick active 15 -7 0\naccept\n") +
                   "click active 0.1 0.1 0\nclick active 3.9 3.9 0\nclick active 0.1 3.9 0\n"
                   "click active 0.1 0.1 0\nclick active 3.9 3.9 0\n");
    ExpectPoints(after, Points());
}

// A radius dimension takes another arc, and the change replays; a DIMREATTACH naming a dimension
// of another kind, or a location index it does not have, stops the run with the reason.
TEST_F(Reattach, ARadiusDimensionTakesAnotherArcAndBadStatementsAreRefused) {
    // A half circle of radius 1 about (10, -9), apart from everything else.
    auto* other = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVCoord(10, -9, 0), 1.0,
                                            0.0, 3.141592653589793));
    Run("command 41282\nclick active -5 4 0\nclick active -1 6 0\nescape\n");
    ZVCircularDim* dim = nullptr;
    for (ZVEntity* e : Built())
        if (auto* d = dynamic_cast<ZVCircularDim*>(e)) dim = d;
    ASSERT_NE(dim, nullptr);
    doc->PurgeUndo(true);
    StartRecording();
    Run("command 41424\nmenu 3\nmenu 1\nclick active -8 1.5 0\nclick active 0 7 0\naccept\n"
        "click active 10 -8 0\nbackup\n");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    EXPECT_EQ(dim->GetArc().get(), other);
    EXPECT_NEAR(dim->GetMeasuredValue(), 1.0, kReattachTol);
    EXPECT_NE(recorded.find("DIMREATTACH " + std::to_string(dim->GetID()) + ", 0, entAttach\n"),
              std::string::npos);
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_NE(dim->GetArc().get(), other);
    ReplayHere(recorded,
               "menu 3\nmenu 1\nclick active -8 1.5 0\nclick active 0 7 0\naccept\nclick active 10 -8 0\n");
    EXPECT_EQ(dim->GetArc().get(), other);

    struct Case {
        std::string statement;
        const char* reason;
    };
    const Case cases[] = {
        {"DIMREATTACH " + std::to_string(dim->GetID()) + ", 1, entAttach\n", "0 expected"},
        {"DIMREATTACH " + std::to_string(other->GetID()) + ", 0, entAttach\n", "no dimension"},
        {"DIMREATTACH 999999, 0, entAttach\n", "no entity with ID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText("HENTITY entAttach\n" + c.statement, "bad.zml");
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.error().message.find(c.reason), std::string::npos) << st.error().message;
    }
}

// An angular dimension of the part's crossing lines, attached to two other lines meeting at 60
// degrees: it measures the sector picked between them, and the change replays.
TEST_F(Reattach, AnAngularDimensionTakesTwoOtherLinesAndReplays) {
    const double h = 3 * std::sqrt(3.0);
    (void)AddLine({10, -6, 0}, {16, -6, 0});
    (void)AddLine({10, -6, 0}, {13, -6 + h, 0});
    Run("command 41298\nclick active 1 1 0\nclick active 1 3 0\nclick active 3 2 0\nmenu 1\n"
        "click active 3.5 2 0\nescape\n");
    ZVAngularDim* dim = nullptr;
    for (ZVEntity* e : Built())
        if (auto* d = dynamic_cast<ZVAngularDim*>(e)) dim = d;
    ASSERT_NE(dim, nullptr);
    EXPECT_NEAR(dim->GetMeasuredValue(), M_PI / 2, 1e-9);
    doc->PurgeUndo(true);
    const std::string select = "menu 3\nmenu 1\nclick active 0.3 0.3 0\nclick active 5.5 3.7 0\naccept\n";
    const std::string picks = "click active 12 -6 0\nclick active 11.5 " + std::to_string(-6 + h / 2) +
                              " 0\nclick active 11.732 -5 0\n";
    StartRecording();
    Run("command 41424\n" + select + "menu 1\n" + picks + "backup\n");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    EXPECT_NEAR(dim->GetMeasuredValue(), M_PI / 3, 1e-6);
    EXPECT_NE(recorded.find("DIMREATTACH " + std::to_string(dim->GetID()) + ", 4, "), std::string::npos);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_NEAR(dim->GetMeasuredValue(), M_PI / 2, 1e-9);
    ReplayHere(recorded, select + picks);
    EXPECT_NEAR(dim->GetMeasuredValue(), M_PI / 3, 1e-6);
}

// A radius dimension measured along an axis on the part's arc takes another arc and a direction:
// typed, by two positions, or (back-up at the angle, the arc again, then accept) the one it had.
// Its point on the circle lies on that direction from the centre, on the side of the text (which
// stays where it was); the new arc is a circle seen from the back, so that point's angle in the
// circle's own frame is 180 degrees less the point's direction. On the part's half arc a direction
// off the arc turns over to the opposite point. Each change is one undo step and replays.
TEST_F(Reattach, ADimensionMeasuredOnAnArcTakesAnotherArcAtTheDirectionGiven) {
    ZVWinApp::s_nDimAssociativity = 2;
    Run("command 41284\nclick active -5 4 0\nclick active -2 5 0\nescape\n");
    ZVWinApp::s_nDimAssociativity = 0;
    ZVLinearDim* dim = nullptr;
    for (ZVEntity* e : Built())
        if (auto* d = dynamic_cast<ZVLinearDim*>(e)) dim = d;
    ASSERT_NE(dim, nullptr);
    ASSERT_EQ(dim->GetCreationStyle(), 2);
    ZVCoord text = dim->GetTextPosition();
    dim->ToWorld(text);
    ZVMatrix back;
    back.RotateLocal(0.0, M_PI, 0.0);
    back.TranslateTo(ZVCoord(10, -9, 0));
    (void)Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), back, 1.0, 0.0, 0.0));
    doc->PurgeUndo(true);
    const ZVCoord before[2] = {ReattachPointOf(dim->GetLocation(0)), ReattachPointOf(dim->GetLocation(1))};
    const std::string select = "menu 3\nmenu 1\nclick active -5.5 1.5 0\nclick active -1 6 0\naccept\n";
    const std::string partArc = "click active -6.41421356 3.41421356 0\n";

    struct Case {
        std::string answers;  // after the selection
        std::string replay;   // the answers a literal recording asks for
        ZVCoord centre;
        double degrees;  // the direction measured, in the plane
        double value;
        bool fromBack;  // the circle seen from the back
        const char* recorded;
    };
    const Case cases[] = {
        {"click active 11 -9 0\ntype 0 30\naccept\nbackup\n", "click active 11 -9 0\n", ZVCoord(10, -9, 0),
         30, 1, true, ", 2, entAttach, 30, entAttachi\n"},
        {"click active 11 -9 0\nmenu 1\nclick active 0 0 0\nclick active 1 1 0\nbackup\n",
         "click active 11 -9 0\n", ZVCoord(10, -9, 0), 45, 1, true, ", 2, entAttach, 45, entAttachi\n"},
        {"click active 11 -9 0\nbackup\nclick active 9 -9 0\naccept\nbackup\n",
         "click active 11 -9 0\nclick active 9 -9 0\n", ZVCoord(10, -9, 0), 0, 1, true,
         ", 2, entAttach, 0, entAttachi\n"},
        // Straight down from the part's arc's centre is off that half arc: the top is taken.
        {partArc + "type 0 270\naccept\nbackup\n", partArc, ZVCoord(-5, 2, 0), 270, 2, false,
         ", 2, entAttach, 270, entAttachi\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        StartRecording();
        Run("command 41424\n" + select + c.answers);
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        const auto check = [&] {
            const double a = c.degrees * M_PI / 180;
            ZVCoord along(std::cos(a), std::sin(a), 0);
            const ZVCoord toText = text - c.centre;
            if (along.x() * toText.x() + along.y() * toText.y() < 0) along = along * -1.0;
            const ZVCoord onCircle = c.centre + along * c.value;
            EXPECT_LT((ReattachPointOf(dim->GetLocation(0)) - c.centre).Magnitude(), kReattachTol);
            const ZVCoord got = ReattachPointOf(dim->GetLocation(1));
            EXPECT_LT((got - onCircle).Magnitude(), kReattachTol) << got.x() << ", " << got.y();
            EXPECT_NEAR(std::fabs(dim->GetMeasuredValue()), c.value, kReattachTol);
            EXPECT_NEAR(std::remainder(dim->GetAxisAngle() + a, M_PI), 0.0, kReattachTol);
            auto* radial = dynamic_cast<ZVRadialLoc*>(dim->GetLocation(1));
            ASSERT_NE(radial, nullptr);
            const double pointAngle = std::atan2(along.y(), along.x());
            EXPECT_NEAR(
                std::remainder(radial->GetAngle() - (c.fromBack ? M_PI - pointAngle : pointAngle), 2 * M_PI),
                0.0, kReattachTol);
        };
        check();
        EXPECT_NE(recorded.find("DIMREATTACH " + std::to_string(dim->GetID()) + c.recorded),
                  std::string::npos);
        EXPECT_EQ(UndoSteps(*doc), 1);
        EXPECT_LT((ReattachPointOf(dim->GetLocation(0)) - before[0]).Magnitude(), kReattachTol);
        EXPECT_LT((ReattachPointOf(dim->GetLocation(1)) - before[1]).Magnitude(), kReattachTol);
        ReplayHere(recorded, select + c.replay);
        check();
        EXPECT_EQ(UndoSteps(*doc), 1);
    }
    // A statement for a dimension not measured on an arc, or without its angle, is refused.
    ZVWinApp::s_nDimAssociativity = 2;
    Run("command 41266\nclick active 6 -8 0\nclick active 8 -8 0\nclick active 7 -10 0\nescape\n");
    ZVWinApp::s_nDimAssociativity = 0;
    ZVLinearDim* plain = dynamic_cast<ZVLinearDim*>(Built().back());
    ASSERT_NE(plain, nullptr);
    const struct {
        std::string statement;
        const char* reason;
    } bad[] = {
        {"DIMREATTACH " + std::to_string(plain->GetID()) + ", 2, entAttach, 30\n", "not measured on an arc"},
        {"DIMREATTACH " + std::to_string(dim->GetID()) + ", 2, entAttach\n", "an arc, an angle"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.statement);
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText("HENTITY entAttach\n" + b.statement, "bad.zml");
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.error().message.find(b.reason), std::string::npos) << st.error().message;
    }
}

namespace {

// The part's input with one planted answer: the next entity prompt asked under `prompt` hands out
// `planted` (what no pick under the command's mask gives: an entity of another class), everything
// else goes to the selection layer.
class PlantedPick final : public ZVPartDocInput {
public:
    explicit PlantedPick(ZVPartDocInput& real) : real_(real) {}
    std::string prompt;
    ZVEntity* planted = nullptr;

    Events GetPos(ZVPartDoc& d, const char* p, int& m, g_ptr<ZVLocation>& l, const char* n, ZVAnim* a, int rt,
                  const std::vector<ZVCoord>* rp, int rv, ZVPartView** v, unsigned long mk, const char* mn,
                  bool s) override {
        return real_.GetPos(d, p, m, l, n, a, rt, rp, rv, v, mk, mn, s);
    }
    Events GetPos(ZVPartDoc& d, const char* p, int& m, ZVCoord& pt, const char* n, ZVAnim* a, int rt,
                  const std::vector<ZVCoord>* rp, int rv, ZVPartView** v, unsigned long mk, const char* mn,
                  bool s) override {
        return real_.GetPos(d, p, m, pt, n, a, rt, rp, rv, v, mk, mn, s);
    }
    Events GetPosMethod(ZVPartDoc& d, const char* p, int m, g_ptr<ZVLocation>& l, ZVPartView** v, bool s,
                        ZVAnim* a) override {
        return real_.GetPosMethod(d, p, m, l, v, s, a);
    }
    Events GetPosMethod(ZVPartDoc& d, const char* p, int m, ZVCoord& pt, ZVPartView** v, bool s,
                        ZVAnim* a) override {
        return real_.GetPosMethod(d, p, m, pt, v, s, a);
    }
    Events GetPosDetail(ZVPartDoc& d, const char* p, int& m, g_ptr<ZVLocation>& l, const char* n, const char* r,
                        ZVAnim* a) override {
        return real_.GetPosDetail(d, p, m, l, n, r, a);
    }
    Events GetPosAssociated(ZVPartDoc& d, const char* p, g_ptr<ZVLocation>& l, bool more, const char* n,
                            ZVAnim* a) override {
        return real_.GetPosAssociated(d, p, l, more, n, a);
    }
    Events GetOneEntity(ZVPartDoc& d, const char* p, zv_ptr<ZVEntity>& e, ZVDrawInst*& i, unsigned long f, int* sg,
                        double* pr, ZVPartView** v, ZVCoord* pp, const char* n, ZVAnim* a, std::string* ev,
                        zv_ptr_set<ZVEntity>* t, const char* mn, unsigned long mk) override {
        const Events r = real_.GetOneEntity(d, p, e, i, f, sg, pr, v, pp, n, a, ev, t, mn, mk);
        if (r == EvNone && planted && p && prompt == p) {
            e = zv_ptr<ZVEntity>(planted, kPtrStandard);
            planted = nullptr;
        }
        return r;
    }
    Events GetTwoEntities(ZVPartDoc& d, bool o, const char* p, const char* p1, const char* p2, zv_ptr<ZVEntity>& e1,
                          ZVDrawInst*& i1, zv_ptr<ZVEntity>& e2, ZVDrawInst*& i2, unsigned long f, int* s1,
                          double* t1, int* s2, double* t2, ZVPartView** v, ZVCoord* pp, const char* n1,
                          const char* n2, ZVAnim* a) override {
        return real_.GetTwoEntities(d, o, p, p1, p2, e1, i1, e2, i2, f, s1, t1, s2, t2, v, pp, n1, n2, a);
    }
    Events GetPolygon(ZVPartDoc& d, const char* p, std::vector<ZVCoord>& pts, ZVPartView** v) override {
        return real_.GetPolygon(d, p, pts, v);
    }
    Events GetWindow(ZVPartDoc& d, const char* p1, const char* p2, const char* mn, unsigned long mk, int h,
                     std::vector<ZVCoord>& c, ZVPartView** v) override {
        return real_.GetWindow(d, p1, p2, mn, mk, h, c, v);
    }
    Events HatchSelection(ZVPartDoc& d, zv_ptr_set<ZVEntity>& b) override { return real_.HatchSelection(d, b); }
    int FindEnt(ZVPartDoc& d, ZVPartView* v, const ZVCoord& pt, zv_ptr<ZVEntity>& e, ZVDrawInst*& i,
                unsigned long f, int* sg, double* pr, zv_ptr_set<ZVEntity>* x) override {
        return real_.FindEnt(d, v, pt, e, i, f, sg, pr, x);
    }
    Events GenSel(ZVPartDoc& d, const char* p, zv_ptr_set<ZVEntity>& r, unsigned long f, unsigned long b,
                  weak_ptr_set<ZVLevel>* l) override {
        return real_.GenSel(d, p, r, f, b, l);
    }
    Events GenSelMethod(ZVPartDoc& d, const char* p, int m, zv_ptr_set<ZVEntity>& r, unsigned long f,
                        weak_ptr_set<ZVLevel>* l) override {
        return real_.GenSelMethod(d, p, m, r, f, l);
    }
    int SelMethod(ZVPartDoc& d, int m, int md, ZVPartView* v, zv_ptr_set<ZVEntity>& r,
                  const std::vector<ZVCoord>* pts, unsigned long f, weak_ptr_set<ZVLevel>* l) override {
        return real_.SelMethod(d, m, md, v, r, pts, f, l);
    }

private:
    ZVPartDocInput& real_;
};

class ReattachPlanted : public Reattach {
protected:
    void SetUp() override {
        Reattach::SetUp();
        real = ZVPartDocInput::Get();
        ASSERT_NE(real, nullptr);
        planted = std::make_unique<PlantedPick>(*real);
        ZVPartDocInput::Set(planted.get());
    }
    void TearDown() override {
        ZVPartDocInput::Set(real);
        Reattach::TearDown();
    }
    ZVPartDocInput* real = nullptr;
    std::unique_ptr<PlantedPick> planted;
};

}  // namespace

// An entity of the wrong class given for a radius dimension's arc is told (869) and the arc asked
// for again; for a chamfer dimension's line it is told and the command goes on to the next
// dimension, the chamfer dimension unchanged.
TEST_F(ReattachPlanted, AWrongClassIsToldAndTheArcAskedAgainOrTheChamferPassedOver) {
    const std::string wrongKind = ZVWinApp::LoadString(ZVReattachCommand::kWrongKind);
    const std::string told = wrongKind.substr(0, wrongKind.find('%'));
    ASSERT_FALSE(told.empty());
    auto* stray = Add(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(-9, 8, 0)));

    // The radius dimension on the part's arc, and another arc.
    auto* other = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVCoord(10, -9, 0), 1.0, 0.0,
                                            3.141592653589793));
    Run("command 41282\nclick active -5 4 0\nclick active -1 6 0\nescape\n");
    ZVCircularDim* radius = nullptr;
    for (ZVEntity* e : Built())
        if (auto* d = dynamic_cast<ZVCircularDim*>(e)) radius = d;
    ASSERT_NE(radius, nullptr);
    const ZVArc* partArc = radius->GetArc().get();
    doc->PurgeUndo(true);
    planted->prompt = ZVWinApp::LoadString(ZVReattachCommand::kArcPrompt);
    planted->planted = stray;
    std::vector<std::string> prompts;
    wait.onWait = [&] { prompts.push_back(frame.Bar().State().prompt); };
    Run("command 41424\nmenu 3\nmenu 1\nclick active -8 1.5 0\nclick active 0 7 0\naccept\n"
        "click active 10 -8 0\nclick active 10 -8 0\nbackup\n");
    wait.onWait = nullptr;
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind(told, 0), 0u) << Messages()[0];
    EXPECT_EQ(radius->GetArc().get(), other);
    const std::string arcPrompt = ZVWinApp::LoadString(ZVReattachCommand::kArcPrompt);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), arcPrompt), 2) << "the arc asked for again";
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(radius->GetArc().get(), partArc);

    // A chamfer dimension on LineA: the wrong class passes it over, unchanged.
    boxes->Clear();
    Run("command 41346\nclick active 1 1 0\nclick active 3 0.5 0\nescape\n");
    ZVChamferDim* chamfer = nullptr;
    for (ZVEntity* e : Built())
        if (auto* d = dynamic_cast<ZVChamferDim*>(e)) chamfer = d;
    ASSERT_NE(chamfer, nullptr);
    const ZVCoord start = chamfer->GetRefLine().GetStart(), end = chamfer->GetRefLine().GetEnd();
    const double value = chamfer->GetMeasuredValue();
    doc->PurgeUndo(true);
    boxes->Clear();
    planted->prompt = ZVWinApp::LoadString(ZVReattachCommand::kChamferPrompt);
    planted->planted = stray;
    prompts.clear();
    wait.onWait = [&] { prompts.push_back(frame.Bar().State().prompt); };
    Run("command 41424\nmenu 3\nmenu 1\nclick active 0.5 -0.5 0\nclick active 4.5 4.5 0\naccept\n"
        "click active 1 3 0\nescape\n");
    wait.onWait = nullptr;
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind(told, 0), 0u) << Messages()[0];
    const std::string chamferPrompt = ZVWinApp::LoadString(ZVReattachCommand::kChamferPrompt);
    EXPECT_EQ(std::count(prompts.begin(), prompts.end(), chamferPrompt), 1) << "not asked again";
    EXPECT_LT((chamfer->GetRefLine().GetStart() - start).Magnitude(), kReattachTol);
    EXPECT_LT((chamfer->GetRefLine().GetEnd() - end).Magnitude(), kReattachTol);
    EXPECT_NEAR(chamfer->GetMeasuredValue(), value, kReattachTol);
    EXPECT_EQ(UndoSteps(*doc), 0);
}

// The method offered first for an angular dimension: two lines (1) for one made on two lines that
// start apart, a vertex and two positions (2) for one made on a vertex. Accepting the offer goes on
// to that method's first prompt.
TEST_F(Reattach, AVertexBuiltAngularDimensionOffersTheVertexMethod) {
    const double h = 3 * std::sqrt(3.0);
    (void)AddLine({10, -6, 0}, {16, -6, 0});
    (void)AddLine({10, -6, 0}, {13, -6 + h, 0});
    doc->PurgeUndo(true);
    struct Case {
        const char* name;
        std::string make;
        std::string select;
        unsigned next;
    };
    const Case cases[] = {
        {"two lines", "command 41298\nclick active 1 1 0\nclick active 1 3 0\nclick active 3 2 0\nmenu 1\n"
                      "click active 3.5 2 0\nescape\n",
         "menu 3\nmenu 1\nclick active 0.3 0.3 0\nclick active 5.5 3.7 0\naccept\n", ZVReattachCommand::kFirstLinePrompt},
        {"a vertex", "command 41299\nclick active 10 -6 0\nclick active 16 -6 0\nclick active 13 " +
                         std::to_string(-6 + h) + " 0\nclick active 11.732 -5 0\nmenu 1\nclick active 14 -2 0\nescape\n",
         "menu 3\nmenu 1\nclick active 9.5 -6.5 0\nclick active 16.5 0 0\naccept\n", ZVReattachCommand::kVertexPrompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t had = Built().size();
        ZVWinApp::s_nDimAssociativity = 2;
        Run(c.make);
        ZVWinApp::s_nDimAssociativity = 0;
        EXPECT_EQ(Player()->Error(), "");
        for (const std::string& m : Messages()) ADD_FAILURE() << m;
        ASSERT_EQ(Built().size(), had + 1);
        auto* dim = dynamic_cast<ZVAngularDim*>(Built().back());
        ASSERT_NE(dim, nullptr);
        doc->PurgeUndo(true);
        std::vector<std::string> prompts;
        wait.onWait = [&] { prompts.push_back(frame.Bar().State().prompt); };
        Run("command 41424\n" + c.select + "accept\nescape\n");
        wait.onWait = nullptr;
        const std::string method = ZVWinApp::LoadString(ZVReattachCommand::kMethodPrompt);
        const auto at = std::find(prompts.begin(), prompts.end(), method);
        ASSERT_NE(at, prompts.end());
        ASSERT_NE(at + 1, prompts.end());
        EXPECT_EQ(*(at + 1), ZVWinApp::LoadString(c.next));
        EXPECT_EQ(UndoSteps(*doc), 0);
    }
}
