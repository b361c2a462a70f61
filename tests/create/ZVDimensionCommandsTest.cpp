// The dimension commands (linear, baseline, chamfer), played by input scripts in the small input part:
// what they build, what they refuse, and their recordings replayed with the same clicks into the
// same part (emptied again by undo) giving the same dimensions.
#include "create/dimensions/ZVAngularDimCommands.h"
#include "create/dimensions/ZVCenterLineCommand.h"
#include "create/dimensions/ZVChamferDimCommands.h"
#include "create/dimensions/ZVCircularDimCommands.h"
#include "create/dimensions/ZVEdgeDimCommands.h"
#include "create/dimensions/ZVLinearDimCommands.h"
#include "display/ZVDisplayDB.h"
#include "entities/curves/ZVArc.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr double kDimTol = 1e-9;
constexpr double kHalfPi = 1.5707963267948966;

// What a replay must give again of one dimension (a baseline child included).
struct Shape {
    std::string kind;
    double value = 0;
    double axis = 0;
    int modifier = 0;
    bool threeD = false;
    ZVMatrix net;
    ZVCoord text;  // world
    std::vector<ZVCoord> points;
};

ZVCoord PointOf(const ZVLocation* loc) {
    ZVCoord p(1e300, 1e300, 1e300);
    if (loc) (void)loc->GetCoord(p);
    return p;
}

Shape ShapeOf(const ZVDimension& d) {
    Shape s;
    s.kind = typeid(d).name();
    s.value = d.GetMeasuredValue();
    s.axis = d.GetAxisAngle();
    s.modifier = d.GetModifier();
    s.threeD = d.Is3DConstMode();
    d.GetNetMatrix(s.net);
    s.text = d.GetTextPosition();
    d.ToWorld(s.text);
    if (auto* l = dynamic_cast<const ZVLinearDim*>(&d)) {
        s.points = {PointOf(l->GetLocation(0)), PointOf(l->GetLocation(1))};
    } else if (auto* b = dynamic_cast<const ZVBaseLinearDim*>(&d)) {
        s.points = {PointOf(b->GetLocation())};
    }
    return s;
}

// Every dimension of the entities, the children of a baseline set after their set.
std::vector<Shape> Shapes(const std::vector<ZVEntity*>& entities) {
    std::vector<Shape> out;
    for (ZVEntity* e : entities) {
        auto* d = dynamic_cast<ZVDimension*>(e);
        if (!d) continue;
        out.push_back(ShapeOf(*d));
        if (auto* set = dynamic_cast<ZVBaseLinearDim*>(d))
            for (ZVBaseLinearDim* child : set->Children()) out.push_back(ShapeOf(*child));
    }
    return out;
}

void ExpectSameShapes(const std::vector<Shape>& want, const std::vector<Shape>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "dimension " << i);
        const Shape& a = want[i];
        const Shape& b = got[i];
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_NEAR(a.value, b.value, kDimTol);
        EXPECT_NEAR(std::remainder(a.axis - b.axis, 2 * M_PI), 0.0, kDimTol);
        EXPECT_EQ(a.modifier, b.modifier);
        EXPECT_EQ(a.threeD, b.threeD);
        EXPECT_LT((a.text - b.text).Magnitude(), kDimTol);
        ASSERT_EQ(a.points.size(), b.points.size());
        for (std::size_t k = 0; k < a.points.size(); ++k)
            EXPECT_LT((a.points[k] - b.points[k]).Magnitude(), kDimTol);
        for (const ZVCoord& p : {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), ZVCoord(0, 0, 1)}) {
            ZVCoord pa = p, pb = p;
            a.net.Multiply(pa);
            b.net.Multiply(pb);
            EXPECT_LT((pa - pb).Magnitude(), kDimTol);
        }
    }
}

class DimensionCommands : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        // Plain positions may carry dimensions, so that the clicks need no entity under them.
        ZVWinApp::s_nDimAssociativity = 2;
        // The remembered position methods start from the cursor in every test.
        ZVLinearDimCommands::s_locationMethod = ZVLinearDimCommands::s_textMethod = 0;
        ZVChamferDimCommands::s_textMethod = ZVCircularDimCommands::s_positionMethod = 0;
        ZVEdgeDimCommands::s_axisMethod = ZVEdgeDimCommands::s_textMethod = 0;
        ZVAngularDimCommands::s_locationMethod = ZVAngularDimCommands::s_textMethod = 0;
        ZVAngularDimCommands::s_inner = 1;
    }
    void TearDown() override {
        ZVWinApp::s_nDimAssociativity = 0;
        ZVCreateFixture::TearDown();
    }
    std::vector<ZVDimension*> Dims() {
        std::vector<ZVDimension*> out;
        for (ZVEntity* e : Built())
            if (auto* d = dynamic_cast<ZVDimension*>(e)) out.push_back(d);
        return out;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    static std::string Text(unsigned id) { return ZVWinApp::LoadString(id); }
    // Live locations of the part that no entity holds: a command's picks must not stay behind.
    std::size_t ParentlessLocations() const {
        std::size_t n = 0;
        for (GAtom* atom : doc->GetGDoc().live_atoms())
            if (auto* loc = dynamic_cast<ZVLocation*>(atom); loc && !loc->Parent()) ++n;
        return n;
    }
    // Undoes the commands' steps until no dimension is left (what the test set up stays).
    void UndoDimensions() {
        while (!Shapes(Built()).empty() && doc->Undo()) {
        }
        EXPECT_TRUE(Shapes(Built()).empty());
    }

    // Plays `clicks` after the command with the recorder on, then undoes what the command made
    // and replays the recording with the same clicks: both give the same dimensions. Returns the
    // recording.
    std::string RecordAndReplay(unsigned id, const std::string& clicks, bool inputMode,
                                const std::string& literalReplay = {}, const std::string& inputReplay = {}) {
        StartRecording(inputMode);
        Run("command " + std::to_string(id) + "\n" + clicks);
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        const std::vector<Shape> made = Shapes(Built());
        EXPECT_FALSE(made.empty());
        EXPECT_EQ(ParentlessLocations(), 0u) << "the command's picks stayed in the part";
        UndoDimensions();
        EXPECT_EQ(ParentlessLocations(), 0u) << "undo brought picks back";
        // A recording holds no back-up: its replay takes the clicks without them.
        std::string plain;
        for (std::size_t at = 0; at < clicks.size();) {
            const std::size_t end = std::min(clicks.find('\n', at), clicks.size());
            if (clicks.compare(at, end - at, "backup") != 0) plain += clicks.substr(at, end - at) + "\n";
            at = end + 1;
        }
        const std::string& replay = inputMode ? inputReplay : literalReplay;
        ReplayHere(recorded, replay.empty() ? plain : replay);
        ExpectSameShapes(made, Shapes(Built()));
        EXPECT_EQ(ParentlessLocations(), 0u) << "the replay's picks stayed in the part";
        return recorded;
    }
};

}  // namespace

// Every command of the family, in both recording modes: the dimensions made, and the recording
// played with the same clicks gives them again.
TEST_F(DimensionCommands, EachCommandsRecordingReplaysToTheSameDimensions) {
    struct Case {
        unsigned id;
        const char* clicks;
        std::vector<double> values;  // the sizes of the dimensions (a set's children included)
        std::vector<const char*> recorded;
        // The clicks of a literal recording's replay, where they differ (a typed value is written).
        const char* literalReplay = "";
        const char* inputReplay = "";
    };
    const Case cases[] = {
        {41266,
         "click active 0 0 0\nclick active 4 1 0\nclick active 2 3 0\nescape\n",
         {4},
         {"degAngle = 0.0\n", "LINDIM degAngle, 1, , locText, , , , loc1, loc2\n\nNoteState"}},
        {41268,
         "click active 0 0 0\nclick active 1 3 0\nclick active -2 1 0\nescape\n",
         {3},
         {"degAngle = 90.0\n", "LINDIM degAngle, 1, "}},
        // The computed axis taken from the menu, a typed one beyond a turn, an axis by two points.
        {41270,
         "click active 0 0 0\nclick active 3 4 0\nmenu 1\nclick active 0 3 0\nescape\n",
         {5},
         {"GetAxisAngle a1x, a1y, a1z, a2x, a2y, a2z, 0, degAngle\n", "LINDIM degAngle, 1, "}},
        {41270,
         "click active 0 0 0\nclick active 3 4 0\ntype 0 360\naccept\nclick active 1 3 0\nescape\n",
         {3},
         {"LINDIM degAngle, 1, "},
         "click active 0 0 0\nclick active 3 4 0\nclick active 1 3 0\nescape\n"},
        {41270,
         "click active 0 0 0\nclick active 3 4 0\nmenu 2\nclick active 0 0 0\nclick active 0 5 0\n"
         "click active -2 1 0\nescape\n",
         {4},
         {"GetAxisAngle xa1, ya1, za1, xa2, ya2, za2, 0, degAngle\n"},
         "click active 0 0 0\nclick active 3 4 0\nclick active -2 1 0\nescape\n",
         "click active 0 0 0\nclick active 3 4 0\nclick active 0 0 0\nclick active 0 5 0\nclick active -2 1 "
         "0\n"
         "escape\n"},
        {41286,
         "click active 0 0 0\nclick active 3 4 0\nclick active 0 3 0\nescape\n",
         {5},
         {"LINDIM degAngle, 2, "}},
        {41287,
         "click active 0 0 0\nclick active 3 4 0\nclick active 0 3 0\nescape\n",
         {5},
         {"LINDIM degAngle, 3, "}},
        // A chain of three: each text on the line through the first one's.
        {41267,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 5 0 0\nclick active 3 4 "
         "0\n"
         "click active 6 0 0\nclick active 5.5 -1 0\nescape\n",
         {2, 3, 1},
         {"HCOPY loc1, loc2\n", "LINDIM degAngle, 1, , locText, , , , loc1, loc2, , , , 9\n\n"}},
        // Baseline sets: style 0 asks every text, 2 the children's only, 1 the set's only.
        {41315,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 2 3 0\nclick active 5 0 "
         "0\n"
         "click active 3 4 0\nescape\n",
         {0, 2, 5},
         {"BASEDIM hBaseDim, degAngle, 0,, loc1,, locBaseText\n", "ADDBASEDIM hBaseDim, loc2, , locText\n"}},
        // Back-up from the first child's text asks the second position again: the set is made
        // again, and recorded once.
        {41315,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nbackup\nclick active 2 0 0\n"
         "click active 1 2 0\nclick active 2 3 0\nclick active 5 0 0\nclick active 3 4 0\nescape\n",
         {0, 2, 5},
         {"ADDBASEDIM hBaseDim, loc2, , locText\n"}},
        {41316,
         "click active 0 0 0\nclick active 2 0 0\nbackup\nclick active 2 0 0\nclick active 1 2 0\n"
         "click active 5 0 0\nclick active 3 4 0\nescape\n",
         {0, 2, 5},
         {"BASEDIM hBaseDim, degAngle, 2,, loc1\n\nADDBASEDIM"}},
        {41316,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 5 0 0\nclick active 3 4 "
         "0\n"
         "escape\n",
         {0, 2, 5},
         {"BASEDIM hBaseDim, degAngle, 2,, loc1\n\n"}},
        {41314,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 5 0 0\nescape\n",
         {0, 2, 5},
         {"BASEDIM hBaseDim, degAngle, 1,, loc1,, locText\n", "ADDBASEDIM hBaseDim, loc2, , locText\n"}},
        {41317,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 5 0 0\nescape\n",
         {0, 2, 5},
         {"BASEDIM hBaseDim, degAngle, 3,, loc1,, locText\n", "ADDBASEDIM hBaseDim, loc2, , locText\n"}},
        {41322,
         "click active 0 0 0\nclick active 0 2 0\nclick active 2 1 0\nclick active 0 5 0\nclick active 3 3 "
         "0\n"
         "escape\n",
         {0, 2, 5},
         {"degAngle = 90.0\n"}},
        {41320,
         "click active 0 0 0\nclick active 0 2 0\nclick active 2 1 0\nclick active 0 5 0\nescape\n",
         {0, 2, 5},
         {"degAngle = -90.0\n"}},
    };
    for (bool inputMode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "command " << c.id << (inputMode ? " input mode" : "") << "\n"
                                            << c.clicks);
            const std::string recorded =
                RecordAndReplay(c.id, c.clicks, inputMode, c.literalReplay, c.inputReplay);
            SCOPED_TRACE(recorded);
            const std::vector<Shape> got = Shapes(Built());
            ASSERT_EQ(got.size(), c.values.size());
            // A set lists its children by signed value: compare the sizes in order.
            std::vector<double> sizes, want = c.values;
            for (const Shape& g : got) sizes.push_back(std::fabs(g.value));
            std::sort(sizes.begin(), sizes.end());
            std::sort(want.begin(), want.end());
            for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(sizes[i], want[i], kDimTol);
            for (const char* fragment : c.recorded)
                EXPECT_NE(recorded.find(fragment), std::string::npos) << fragment;
            EXPECT_EQ(Messages(), std::vector<std::string>{});
            UndoDimensions();
        }
    }
}

// Back-up at the first prompt leaves at once and records nothing but the description.
TEST_F(DimensionCommands, BackUpAtTheFirstPromptLeavesWithNothingRecorded) {
    StartRecording();
    Run("command 41266\nbackup\n");
    EXPECT_TRUE(Dims().empty());
    const std::string recorded = Recorded();
    EXPECT_EQ(recorded.find("loc1"), std::string::npos) << recorded;
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// Two positions 1e-9 apart are refused with 844 and the second asked again; positions apart only
// across the axis are kept (a horizontal dimension of 0); back-up from the text of a horizontal
// dimension asks the second position again.
TEST_F(DimensionCommands, CoincidingPositionsAreRefusedAndBackUpFromTheTextAsksTheSecondAgain) {
    Run("command 41266\nclick active 1 1 0\nclick active 1.000000001 1 0\nclick active 1 4 0\n"
        "click active 3 2 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVLinearDimCommands::kCoincide)});
    ASSERT_EQ(Dims().size(), 1u);
    EXPECT_NEAR(Dims()[0]->GetMeasuredValue(), 0.0, kDimTol);

    Run("command 41266\nclick active 0 -5 0\nclick active 4 -5 0\nbackup\nclick active 6 -5 0\n"
        "click active 2 -7 0\nescape\n");
    ASSERT_EQ(Dims().size(), 2u);
    EXPECT_NEAR(std::fabs(Dims()[1]->GetMeasuredValue()), 6.0, kDimTol);
}

// A chain: the second position becomes the first of the next dimension, every text lies on the
// line through the first text parallel to the axis, and the finishing button starts a new chain.
TEST_F(DimensionCommands, ChainedTextsLieOnTheFirstTextsLine) {
    Run("command 41267\nclick active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 5 0 0\n"
        "click active 3 4 0\nclick active 6 0 0\nclick active 5.5 -1 0\naccept\nclick active 0 -6 0\n"
        "click active 1 -6 0\nclick active 0.5 -8 0\nescape\n");
    const std::vector<ZVDimension*> dims = Dims();
    ASSERT_EQ(dims.size(), 4u);
    const double sizes[] = {2, 3, 1, 1};
    for (std::size_t i = 0; i < dims.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "dimension " << i);
        EXPECT_NEAR(std::fabs(dims[i]->GetMeasuredValue()), sizes[i], kDimTol);
        ZVCoord text = dims[i]->GetTextPosition();
        dims[i]->ToWorld(text);
        EXPECT_NEAR(text.y(), i < 3 ? 2.0 : -8.0, kDimTol);
    }
    // Each starts where the one before ended.
    EXPECT_LT((PointOf(static_cast<ZVLinearDim*>(dims[1])->GetLocation(0)) - ZVCoord(2, 0, 0)).Magnitude(),
              kDimTol);
    EXPECT_LT((PointOf(static_cast<ZVLinearDim*>(dims[2])->GetLocation(0)) - ZVCoord(5, 0, 0)).Magnitude(),
              kDimTol);
}

// A chain and a baseline set ended by Escape with a pick already given for the next dimension:
// the picks go with the steps that placed the dimensions, so neither the ending nor undo and redo
// of those steps leaves a location of the command's own in the part.
TEST_F(DimensionCommands, PicksGoWithTheirStepsWhenEscapeEndsTheCommand) {
    const struct {
        unsigned id;
        const char* clicks;
        std::size_t dims;
    } cases[] = {
        {41267,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 5 0 0\n"
         "click active 3 4 0\nclick active 6 0 0\nescape\n",
         2},
        {41315,
         "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 2 3 0\n"
         "click active 5 0 0\nclick active 3 4 0\nclick active 7 0 0\nescape\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Run("command " + std::to_string(c.id) + "\n" + c.clicks);
        ASSERT_EQ(Dims().size(), c.dims);
        EXPECT_EQ(ParentlessLocations(), 0u);
        // The last step: its dimension goes and comes back, its picks stay gone.
        const std::vector<Shape> made = Shapes(Built());
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(ParentlessLocations(), 0u);
        ASSERT_TRUE(doc->Redo());
        EXPECT_EQ(ParentlessLocations(), 0u);
        ExpectSameShapes(made, Shapes(Built()));
        UndoDimensions();
        EXPECT_EQ(ParentlessLocations(), 0u);
    }
}

// The axes of the table: vertical dimensions turn by +pi/2, vertical baseline sets by -pi/2 except
// 41322 (+pi/2); the radius and diameter forms ask no angle and carry their symbol.
TEST_F(DimensionCommands, EachIdBuildsOnItsAxisWithItsSymbol) {
    struct Case {
        unsigned id;
        double placement;  // the angle the placement turns by (the dimension's axis angle is minus it)
        int modifier;      // -1: the part's
    };
    const Case cases[] = {{41268, kHalfPi, -1},
                          {41320, -kHalfPi, -1},
                          {41322, kHalfPi, -1},
                          {41286, std::atan2(4.0, 3.0), 3},
                          {41287, std::atan2(4.0, 3.0), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "command " << c.id);
        const std::size_t before = Dims().size();
        Run("command " + std::to_string(c.id) +
            "\nclick active 0 0 0\nclick active 3 4 0\nclick active -1 3 0\n"
            "click active -2 5 0\nescape\n");
        ASSERT_GT(Dims().size(), before);
        ZVDimension* d = Dims()[before];
        EXPECT_NEAR(std::remainder(d->GetAxisAngle() + c.placement, 2 * M_PI), 0.0, kDimTol);
        if (c.modifier >= 0) {
            EXPECT_EQ(d->GetModifier(), c.modifier);
        }
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// A chamfer line above the construction plane: its dimension lies in the plane with 3D
// construction off, at the midpoint's depth with it on; each recording replays.
TEST_F(DimensionCommands, ChamferDimensionsTakeTheirDepthFromTheModeAndReplay) {
    (void)AddLine({6, -6, 2}, {9, -3, 2});
    doc->PurgeUndo(true);  // the line stays when the dimensions are undone
    for (const auto& [threeD, inputMode] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        SCOPED_TRACE(testing::Message() << (threeD ? "3D" : "2D") << (inputMode ? " input mode" : ""));
        doc->Record().constant3D = threeD;
        const std::string recorded =
            RecordAndReplay(41346, "click active 7 -5 0\nclick active 9 -6 0\nescape\n", inputMode);
        EXPECT_NE(recorded.find("CHAMFDIM 0, Chamfer, , , locText\n"), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("LOCATION loc1, 0, 7.5, -4.5, " + std::string(threeD ? "2" : "0") + "\n"),
                  std::string::npos)
            << recorded;
        const std::vector<ZVDimension*> dims = Dims();
        ASSERT_EQ(dims.size(), 1u);
        ZVMatrix m;
        dims[0]->GetNetMatrix(m);
        ZVCoord origin(0, 0, 0);
        m.Multiply(origin);
        EXPECT_NEAR(origin.z(), threeD ? 2.0 : 0.0, kDimTol);
        EXPECT_NEAR(dims[0]->GetMeasuredValue(), 3.0, kDimTol) << "the leg of the chamfer";
        UndoDimensions();
    }
}

// Radius, diameter and bent radius dimensions of the part's arc replay in both recording modes; an
// elbow outside the circle is refused with 4791 and asked again.
TEST_F(DimensionCommands, RadiusAndDiameterDimensionsReplayAndKeepTheirElbowsInside) {
    struct Case {
        unsigned id;
        const char* clicks;
        double value;
        const char* recorded;
    };
    const Case cases[] = {
        {41282, "click active -5 4 0\nclick active -1 6 0\nescape\n", 2,
         "CIRDIM 1, , locText, , , , hArc, , , , 9\n\nSET DEPTH, dCPlaneDepth\n\nNoteState\nNoteState\n"},
        {41283, "click active -5 4 0\nclick active -1 6 0\nescape\n", 4, "CIRDIM 2, , locText, "},
        {41290,
         "click active -5 4 0\nclick active -5 2.5 0\nclick active -4.5 3 0\nclick active -4 3.2 0\n"
         "click active -1 6 0\nescape\n",
         2, "CIRDIM 3, , locText, , , , hArc, , RefCenterLoc, RefPnt, , , 9\n"},
    };
    for (bool inputMode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "command " << c.id << (inputMode ? " input mode" : ""));
            const std::string recorded =
                RecordAndReplay(c.id, c.clicks, inputMode,
                                // a literal recording writes the elbows
                                c.id == 41290 ? "click active -5 4 0\nclick active -5 2.5 0\n"
                                                "click active -1 6 0\nescape\n"
                                              : "");
            EXPECT_NE(recorded.find(c.recorded), std::string::npos) << recorded;
            ASSERT_EQ(Dims().size(), 1u);
            EXPECT_NEAR(Dims()[0]->GetMeasuredValue(), c.value, kDimTol);
            UndoDimensions();
        }
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    Run("command 41290\nclick active -5 4 0\nclick active -5 2.5 0\nclick active -10 3 0\n"
        "click active -4.5 3 0\nclick active -4 3.2 0\nclick active -1 6 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVCircularDimCommands::kOutside)});
    EXPECT_EQ(Dims().size(), 1u);
}

// Radius and diameter of an arc measured along an axis between locations that follow the arc: each
// command's recording replays; a typed 370 is used as 10 degrees and offered again next time.
TEST_F(DimensionCommands, ArcDimensionsAlongAnAxisReplayAndRememberTheTypedAngle) {
    struct Case {
        unsigned id;
        const char* clicks;
        double value;
        double degrees;  // the axis
        const char* recorded;
        const char* literalReplay = "";
        const char* inputReplay = "";
    };
    const Case cases[] = {
        {41284, "click active -5 4 0\nclick active -2 5 0\nescape\n", 2, 0,
         "LOCATION locStart, 3, , , , hArc, hArci, degAngle, 1\n"},
        {41289, "click active -5 4 0\nclick active -1 5 0\nescape\n", 4, 90,
         "LINDIM degAngle, 8, , locText, , , , locStart, locEnd\n"},
        {41291, "click active -5 4 0\ntype 0 370\naccept\nclick active -1 5 0\nescape\n", 2, 10,
         "LINDIM degAngle, 6, ", "click active -5 4 0\nclick active -1 5 0\nescape\n"},
        {41292,
         "click active -5 4 0\nmenu 1\nclick active 0 0 0\nclick active 1 1 0\nclick active -1 5 0\nescape\n",
         4, 45, "GetAxisAngle xAxisS, yAxisS, zAxisS, xAxisE, yAxisE, zAxisE, 0, degAngle\n",
         "click active -5 4 0\nclick active -1 5 0\nescape\n",
         "click active -5 4 0\nclick active 0 0 0\nclick active 1 1 0\nclick active -1 5 0\nescape\n"},
    };
    for (bool inputMode : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "command " << c.id << (inputMode ? " input mode" : ""));
            const std::string recorded =
                RecordAndReplay(c.id, c.clicks, inputMode, c.literalReplay, c.inputReplay);
            EXPECT_NE(recorded.find(c.recorded), std::string::npos) << recorded;
            ASSERT_EQ(Dims().size(), 1u);
            EXPECT_NEAR(std::fabs(Dims()[0]->GetMeasuredValue()), c.value, kDimTol);
            EXPECT_NEAR(std::remainder(Dims()[0]->GetAxisAngle() + c.degrees * M_PI / 180, 2 * M_PI), 0.0,
                        1e-9);
            UndoDimensions();
        }
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "EdgeDimAxisAngle", 0.0), 370.0);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// Two lines meeting at 60 degrees: the sector picked with the cursor is the one dimensioned (the
// one across the vertex from the first measures twice as much), and each recording replays to the
// same sector, by two lines (41298) and by a vertex and two positions (41299).
TEST_F(DimensionCommands, AngularDimensionsMeasureThePickedSectorAndReplay) {
    const double h = 3 * std::sqrt(3.0);
    (void)AddLine({10, -6, 0}, {16, -6, 0});
    (void)AddLine({10, -6, 0}, {13, -6 + h, 0});
    doc->PurgeUndo(true);
    const std::string narrow = "click active 11.732 -5 0\n", wide = "click active 9 -4.268 0\n";
    const std::string lines =
        "click active 12 -6 0\nclick active 11.5 " + std::to_string(-6 + h / 2) + " 0\n";
    const std::string points =
        "click active 10 -6 0\nclick active 16 -6 0\nclick active 13 " + std::to_string(-6 + h) + " 0\n";
    const std::string text = "click active 14 -2 0\nescape\n";
    double sizes[2][2] = {};
    for (bool inputMode : {false, true}) {
        for (int kind = 0; kind < 2; ++kind) {
            for (int sector = 0; sector < 2; ++sector) {
                SCOPED_TRACE(testing::Message()
                             << (kind == 0 ? "lines" : "vertex") << (sector ? " wide" : " narrow")
                             << (inputMode ? " input mode" : ""));
                const std::string picks = kind == 0 ? lines : points;
                const std::string pick = sector ? wide : narrow;
                const std::string clicks = picks + pick + "menu 1\n" + text;
                // A literal recording writes the sector point and the choice.
                const std::string recorded =
                    RecordAndReplay(kind == 0 ? 41298 : 41299, clicks, inputMode, picks + text);
                EXPECT_NE(recorded.find(
                              kind == 0 ? "ANGDIM 0, nInner, , TextLoc, , , ,LineOne, LineTwo, , , AnglePos, "
                                        : "ANGDIM 1, nInner, , TextLoc, , , ,VertLoc, FirstLoc, SecondLoc, , "
                                          "AnglePos, "),
                          std::string::npos)
                    << recorded;
                ASSERT_EQ(Dims().size(), 1u);
                sizes[kind][sector] = std::fabs(Dims()[0]->GetMeasuredValue());
                UndoDimensions();
            }
        }
    }
    for (int kind = 0; kind < 2; ++kind) {
        EXPECT_GT(sizes[kind][0], 0.0);
        EXPECT_NEAR(sizes[kind][1], 2 * sizes[kind][0], 1e-6) << "kind " << kind;
    }
    EXPECT_NEAR(sizes[0][0], sizes[1][0], 1e-6);  // the clicks are written to six places
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// In associativity mode 0 a free position is refused with 866 and asked again; ends of the part's
// lines are taken, and the recording replays on the same ends.
TEST_F(DimensionCommands, WithoutFreeDimensionsOnlyPositionsOnEntitiesAreTaken) {
    ZVWinApp::s_nDimAssociativity = 0;
    StartRecording();
    Run("command 41266\nclick active 7 7 0\nmenu 3\nclick active 0.1 0.1 0\nclick active 3.9 3.9 0\n"
        "click active 2 6 0\nescape\n");
    const std::string recorded = Recorded();
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVLinearDimCommands::kUnusable)});
    ASSERT_EQ(Dims().size(), 1u);
    EXPECT_NEAR(std::fabs(Dims()[0]->GetMeasuredValue()), 4.0, kDimTol);
    const std::vector<Shape> made = Shapes(Built());
    UndoDimensions();
    // The refused position was asked too; the ends are asked with the end method.
    ReplayHere(recorded,
               "click active 7 7 0\nclick active 0.1 0.1 0\nclick active 3.9 3.9 0\nclick active 2 6 0\n");
    ExpectSameShapes(made, Shapes(Built()));
}

// In 3D construction the dimensions carry the mode, a baseline set's children too, and replay so.
TEST_F(DimensionCommands, ThreeDimensionalConstructionIsKeptAndReplayed) {
    doc->Record().constant3D = true;
    for (unsigned id : {41266u, 41315u}) {
        SCOPED_TRACE(testing::Message() << "command " << id);
        (void)RecordAndReplay(
            id,
            "click active 0 0 0\nclick active 2 0 0\nclick active 1 2 0\nclick active 5 0 0\n"
            "click active 3 4 0\nescape\n",
            false);
        const std::vector<Shape> made = Shapes(Built());
        ASSERT_FALSE(made.empty());
        for (const Shape& d : made) EXPECT_TRUE(d.threeD);
        UndoDimensions();
    }
}

// A centre line picked halfway between its ends moves its end; the move is one undo step and its
// SETENTLOC replays it.
TEST_F(DimensionCommands, ACentreLinePickedHalfwayMovesItsEndAndTheMoveReplays) {
    ZVStore& st = store();
    auto* line = st.create<ZVCenterLine>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVS::CL_Aligned, false, 0.05,
                                         st.create<ZVLocation>(ZVCoord(0, -8, 0), nullptr, nullptr),
                                         st.create<ZVLocation>(ZVCoord(6, -8, 0), nullptr, nullptr));
    level->add_entity(line);
    doc->PurgeUndo(true);
    StartRecording();
    Play("click active 5 -7 0\n");
    EXPECT_EQ(line->Move(ZVCoord(3, -8, 0)), 0);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("SETENTLOC " + std::to_string(line->GetID()) + ", 2, locMove\n"),
              std::string::npos)
        << recorded;
    EXPECT_LT((line->GetFirstPoint() - ZVCoord(0, -8, 0)).Magnitude(), kDimTol);
    EXPECT_LT((line->GetSecondPoint() - ZVCoord(5, -7, 0)).Magnitude(), kDimTol);
    ASSERT_TRUE(doc->Undo());
    EXPECT_LT((line->GetSecondPoint() - ZVCoord(6, -8, 0)).Magnitude(), kDimTol);
    ReplayHere(recorded, "click active 5 -7 0\n");
    EXPECT_LT((line->GetSecondPoint() - ZVCoord(5, -7, 0)).Magnitude(), kDimTol);
    EXPECT_LT((line->GetFirstPoint() - ZVCoord(0, -8, 0)).Magnitude(), kDimTol);
}

// Centre lines: type 0 refuses an end straight above the start (10944) and type 2 takes it; the
// recording names the extension it reads first and replays to the same centre lines. Centre marks
// go on each selected arc and their loop replays through GENSEL and GETNEXT.
TEST_F(DimensionCommands, CentreLinesAndMarksReplay) {
    ZVCenterLineChoice wanted;
    int sheets = 0;
    ZVCenterLineCommand::SetSheetRunner([&](ZVPartDoc&, ZVCenterLineChoice& c) {
        c = wanted;
        return sheets++ == 0;  // OK once, then Cancel
    });
    const auto lines = [&]() {
        std::vector<ZVCenterLine*> out;
        for (ZVEntity* e : Built())
            if (auto* l = dynamic_cast<ZVCenterLine*>(e)) out.push_back(l);
        return out;
    };
    wanted.type = 0;
    Run("command 41475\nclick active 0 -8 0\nclick active 0 -4 0\nescape\n");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVCenterLineCommand::kNoDirection)});
    EXPECT_TRUE(lines().empty());

    wanted.type = 2;
    sheets = 0;
    StartRecording();
    Run("command 41475\nclick active 0 -8 0\nclick active 0 -4 0\nbackup\nbackup\n");
    std::string recorded = Recorded();
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_NE(recorded.find("dExtension = 0.05\nCENTERLINE 2, dExtension, 0, locStart, locEnd\n"),
              std::string::npos)
        << recorded;
    ZVCenterLine* made = lines()[0];
    const ZVCoord a = made->GetFirstPoint(), b = made->GetSecondPoint();
    while (!lines().empty() && doc->Undo()) {
    }
    ReplayHere(recorded, "click active 0 -8 0\nclick active 0 -4 0\n");
    ASSERT_EQ(lines().size(), 1u);
    EXPECT_LT((lines()[0]->GetFirstPoint() - a).Magnitude(), kDimTol);
    EXPECT_LT((lines()[0]->GetSecondPoint() - b).Magnitude(), kDimTol);
    EXPECT_EQ(lines()[0]->GetExtension(), 0.05);
    while (!lines().empty() && doc->Undo()) {
    }

    // Two more circles: three arcs, three marks, one loop.
    for (double x : {10.0, 14.0}) {
        ZVMatrix at;
        at.TranslateTo(ZVCoord(x, 5, 0));
        Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 0.0));
    }
    doc->PurgeUndo(true);
    const std::string picks = "click active -5 4 0\nclick active 11 5 0\nclick active 15 5 0\naccept\n";
    wanted.type = 3;
    sheets = 0;
    StartRecording();
    Run("command 41475\n" + picks + "escape\n");
    recorded = Recorded();
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_EQ(recorded.find("GETNEXT"), recorded.rfind("GETNEXT")) << "one loop";
    EXPECT_NE(recorded.find("nAbsolute = 0\n:Centerline"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("LOCATION hCntrLoc, 4, , , , hArc\n"), std::string::npos) << recorded;
    const ZVCoord centre = lines()[0]->GetFirstPoint();
    while (!lines().empty() && doc->Undo()) {
    }
    ReplayHere(recorded, picks);
    ASSERT_EQ(lines().size(), 3u);
    EXPECT_LT((lines()[0]->GetFirstPoint() - centre).Magnitude(), kDimTol);
    EXPECT_EQ(lines()[0]->GetType(), ZVS::CL_Cross);
    ZVCenterLineCommand::SetSheetRunner(nullptr);
}

// The drawn text of a placed dimension lies at its text position, not at the frame's origin (the
// first position), also when its font gives no measure (here no fonts are read at all).
TEST_F(DimensionCommands, ThePlacedTextIsDrawnWhereItWasDropped) {
    Run("command 41266\nclick active 6 8 0\nclick active 26 8 0\nclick active 16 17 0\nescape\n");
    const std::vector<ZVDimension*> dims = Dims();
    ASSERT_EQ(dims.size(), 1u);
    ZVCoord text = dims[0]->GetTextPosition();
    dims[0]->ToWorld(text);
    ASSERT_LT((text - ZVCoord(16, 17, 0)).Magnitude(), kDimTol);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGKey drawn = 0;
    for (const ZVGKey child : db.Children(dims[0]->GetSegmentKey(false)))
        if (db.ShowSegmentName(child) == "DimText") drawn = child;
    ASSERT_NE(drawn, 0);
    const std::optional<ZVGBox> box = db.ExactExtents(drawn);
    ASSERT_TRUE(box.has_value());
    const double x = (box->min[0] + box->max[0]) / 2, y = (box->min[1] + box->max[1]) / 2;
    EXPECT_NEAR(x, 16, 1) << box->min[0] << ".." << box->max[0];
    EXPECT_NEAR(y, 17, 0.5) << box->min[1] << ".." << box->max[1];
}

namespace {

// The middle of every drawn dimension text.
std::vector<ZVCoord> DrawnDimensionTexts(ZVGraphicsDB& db) {
    std::vector<ZVCoord> out;
    for (const ZVGContent& c : db.ShowContents(db.RootKey(), "segment", true))
        if (db.ShowSegmentName(c.key) == "DimText")
            if (const std::optional<ZVGBox> box = db.ExactExtents(c.key))
                out.emplace_back((box->min[0] + box->max[0]) / 2, (box->min[1] + box->max[1]) / 2, 0);
    return out;
}

}  // namespace

// The drawing of a new dimension at each step of its text prompt, looked at as the prompt waits:
// shown as the prompt starts, where the cursor is (at the second position), following the cursor, at a click the prompt refuses (the point
// method finds no point there) rather than where it was last dragged, drawn once where it is
// placed, taken away and brought back by undo and redo; Escape and back-up leave nothing drawn.
TEST_F(DimensionCommands, TheDraggedDimensionIsDrawnWhereTheCursorIsAtEachStep) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const auto drawn = [&db] { return DrawnDimensionTexts(db); };
    const auto expectAt = [](const std::vector<ZVCoord>& texts, double x, double y) {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NEAR(texts[0].x(), x, 1);
        EXPECT_NEAR(texts[0].y(), y, 0.5);
    };
    struct Case {
        const char* name;
        std::string steps;  // after the two positions
        std::size_t lookAt;  // the steps run when the last look is taken
        std::size_t dims;    // made in the end
    };
    const Case cases[] = {
        {"placed after a refused click",
         "move active 10 4 0\nmenu 2\nclick active 20 30 0\nmenu 1\nclick active 16 17 0\nescape\n", 8, 1},
        {"escaped", "move active 10 4 0\nescape\n", 5, 0},
        {"backed up", "move active 10 4 0\nbackup\nescape\n", 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<ZVCoord>> seen(c.lookAt + 1);
        wait.onWait = [&] {
            if (Player() && Player()->StepsRun() <= c.lookAt) seen[Player()->StepsRun()] = drawn();
        };
        Run("command 41266\nclick active 6 8 0\nclick active 26 8 0\n" + c.steps);
        wait.onWait = nullptr;
        EXPECT_EQ(Player()->Error(), "");
        ASSERT_EQ(Dims().size(), c.dims);
        EXPECT_EQ(seen[3].size(), 1u) << "the dimension is not shown as its text is asked";
        // Before the cursor moves, the dimension stands where the second position was picked.
        expectAt(seen[3], 26, 8);
        expectAt(seen[4], 10, 4);
        if (c.dims == 0) {
            EXPECT_TRUE(seen[5].empty()) << "the dragged dimension stayed drawn";
            EXPECT_TRUE(drawn().empty());
            continue;
        }
        expectAt(seen[6], 20, 30);
        expectAt(seen[8], 16, 17);
        ASSERT_TRUE(doc->Undo());
        EXPECT_TRUE(drawn().empty());
        ASSERT_TRUE(doc->Redo());
        expectAt(drawn(), 16, 17);
        UndoDimensions();
    }
}

namespace {

// What a dimension's display draws: for each segment below its own that holds geometry, its path
// of names, the kinds of its own geometry, the box of everything under it and its own callbacks,
// heuristics and rendering options. Empty segments do not count: they draw nothing.
std::vector<std::string> DrawnParts(ZVGraphicsDB& db, ZVGKey top) {
    std::vector<std::string> out;
    const auto walk = [&](const auto& self, ZVGKey segment, const std::string& path) -> void {
        const std::optional<ZVGBox> box = db.ExactExtents(segment);
        if (!box) return;
        std::vector<std::string> kinds;
        for (const ZVGContent& c : db.ShowContents(segment, "geometry")) kinds.push_back(c.type);
        std::sort(kinds.begin(), kinds.end());
        char extents[160];
        std::snprintf(extents, sizeof extents, " [%.6f %.6f %.6f, %.6f %.6f %.6f]", box->min[0], box->min[1],
                      box->min[2], box->max[0], box->max[1], box->max[2]);
        std::string line = path + " :";
        for (const std::string& k : kinds) line += " " + k;
        if (const ZVGAttributes* a = db.Attributes(segment))
            for (const auto* options : {&a->callbacks, &a->heuristics, &a->userOptions})
                for (const auto& [name, value] : *options) line += " " + name + "=" + value;
        out.push_back(line + extents);
        for (const ZVGKey child : db.Children(segment)) self(self, child, path + "/" + db.ShowSegmentName(child));
    };
    walk(walk, top, "");
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// A placed dimension keeps the drawing its text prompt showed, drawn again where it was placed:
// it draws exactly what a drawing of it made afresh draws, whatever changed from the dragged
// picture (the text moved across the lines, below them, out to either side, the arrows turned
// outside), with no line, arrow or text left from where it was dragged.
TEST_F(DimensionCommands, APlacedDimensionDrawsWhatAFreshDrawingOfItDraws) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    struct Case {
        const char* name;
        std::string text;  // the drag and the click of the text prompt
    };
    const Case cases[] = {
        {"dragged below, placed above", "move active 16 -6 0\nclick active 16 17 0\n"},
        {"dragged above, placed below", "move active 16 17 0\nclick active 16 -6 0\n"},
        {"placed out to the left", "move active 16 17 0\nclick active -14 12 0\n"},
        {"placed out to the right", "move active 16 12 0\nclick active 45 3 0\n"},
        {"placed without a drag", "click active 7 9 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run("command 41266\nclick active 6 8 0\nclick active 26 8 0\n" + c.text + "escape\n");
        EXPECT_EQ(Player()->Error(), "");
        const std::vector<ZVDimension*> dims = Dims();
        ASSERT_EQ(dims.size(), 1u);
        ZVDimension* dim = dims[0];
        ZVBase* level = dim->Parent();
        ASSERT_NE(level, nullptr);
        ASSERT_NE(dim->GetSegmentKey(false), 0);
        const std::vector<std::string> placed = DrawnParts(db, dim->GetSegmentKey(false));
        EXPECT_FALSE(placed.empty());
        dim->RemoveFromHDB(false);
        level->DisplayObject(dim);
        ASSERT_NE(dim->GetSegmentKey(false), 0);
        EXPECT_EQ(placed, DrawnParts(db, dim->GetSegmentKey(false)));
        UndoDimensions();
    }
}

// A run places one dimension after another with the same drag: the next one is shown alone as its
// text is asked and follows the cursor, while the one placed before stays drawn once where it was
// dropped; at the end each is drawn once, in its own place.
TEST_F(DimensionCommands, EachDimensionOfARunIsDrawnOnceBesideTheOneDragged) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const auto drawn = [&db] { return DrawnDimensionTexts(db); };
    const auto drawnNear = [](const std::vector<ZVCoord>& texts, double x, double y) {
        std::size_t n = 0;
        for (const ZVCoord& t : texts)
            if (std::fabs(t.x() - x) <= 1 && std::fabs(t.y() - y) <= 0.5) ++n;
        return n;
    };
    std::vector<std::vector<ZVCoord>> seen(8);
    wait.onWait = [&] {
        if (Player() && Player()->StepsRun() < seen.size()) seen[Player()->StepsRun()] = drawn();
    };
    Run("command 41266\nclick active 6 8 0\nclick active 26 8 0\nclick active 16 17 0\n"
        "click active 30 -8 0\nclick active 50 -8 0\nmove active 40 -4 0\nclick active 40 -20 0\nescape\n");
    wait.onWait = nullptr;
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Dims().size(), 2u);
    EXPECT_EQ(seen[6].size(), 2u) << "the next dimension is not shown alone as its text is asked";
    EXPECT_EQ(drawnNear(seen[6], 16, 17), 1u);
    ASSERT_EQ(seen[7].size(), 2u);
    EXPECT_EQ(drawnNear(seen[7], 16, 17), 1u);
    EXPECT_EQ(drawnNear(seen[7], 40, -4), 1u) << "the next dimension does not follow the cursor";
    const std::vector<ZVCoord> end = drawn();
    ASSERT_EQ(end.size(), 2u);
    EXPECT_EQ(drawnNear(end, 16, 17), 1u);
    EXPECT_EQ(drawnNear(end, 40, -20), 1u);
    UndoDimensions();
}

// The position markers at each wait of a run show the positions still in force: the first one as
// the second is asked, both as the text is asked, none once the dimension is placed, the next
// dimension's first after it, none again after a back-up to the first prompt. The command leaves no
// temporary item behind.
TEST_F(DimensionCommands, TheMarkersShowThePositionsInForceAtEachWait) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The temporary items are nameless segments right below the active mode's; a marker's place is
    // the middle of its item's extents.
    const auto temporaryItems = [&] {
        std::vector<ZVGKey> out;
        for (const ZVGContent& item : db.ShowContents(doc->GetActiveModeKey(), "segments"))
            if (db.ShowSegmentName(item.key).empty()) out.push_back(item.key);
        return out;
    };
    const auto markers = [&] {
        std::vector<std::pair<double, double>> out;
        for (const ZVGKey item : temporaryItems())
            if (!db.ShowContents(item, "marker").empty())
                if (const std::optional<ZVGBox> box = db.ExactExtents(item))
                    out.emplace_back(std::round((box->min[0] + box->max[0]) * 5e5) / 1e6,
                                     std::round((box->min[1] + box->max[1]) * 5e5) / 1e6);
        std::sort(out.begin(), out.end());
        return out;
    };
    using Marks = std::vector<std::pair<double, double>>;
    const std::vector<Marks> expected = {
        {},                     // the first position asked
        {{6, 8}},               // the second
        {{6, 8}, {26, 8}},      // the text
        {},                     // placed: the next first position
        {{30, -8}},             // its second
        {},                     // backed up to the first
        {{30, -8}},             // its second again
        {{30, -8}, {50, -8}},   // its text
        {},                     // placed
    };
    const std::size_t itemsBefore = temporaryItems().size();
    std::vector<Marks> seen(expected.size() + 1);
    wait.onWait = [&] {
        if (Player() && Player()->StepsRun() >= 1 && Player()->StepsRun() <= expected.size())
            seen[Player()->StepsRun() - 1] = markers();
    };
    Run("command 41266\nclick active 6 8 0\nclick active 26 8 0\nclick active 16 17 0\nclick active 30 -8 0\n"
        "backup\nclick active 30 -8 0\nclick active 50 -8 0\nclick active 40 -20 0\nescape\n");
    wait.onWait = nullptr;
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Dims().size(), 2u);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << "at wait " << i;
    EXPECT_EQ(temporaryItems().size(), itemsBefore) << "a marker was left behind";
    UndoDimensions();
}

// The run's drag keeps what it drew a placed dimension in for the next one: a next dimension made in
// another colour is still dragged in its own colour, the one it is placed with, and not in the
// colour of the dimension dragged before it.
TEST_F(DimensionCommands, ANextDimensionOfAnotherColourIsDraggedInItsOwnColour) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The line colour of each drawn dimension text, with the place of the text.
    const auto texts = [&db] {
        std::vector<std::pair<ZVCoord, ZVGColorValue>> out;
        for (const ZVGContent& c : db.ShowContents(db.RootKey(), "segment", true))
            if (db.ShowSegmentName(c.key) == "DimText")
                if (const std::optional<ZVGBox> box = db.ExactExtents(c.key))
                    if (const std::optional<ZVGRendition> net = db.NetRendition(c.key))
                        out.emplace_back(ZVCoord((box->min[0] + box->max[0]) / 2, (box->min[1] + box->max[1]) / 2, 0),
                                         net->color[zvg::kLines]);
        return out;
    };
    const auto colourNear = [](const std::vector<std::pair<ZVCoord, ZVGColorValue>>& drawn, double x, double y)
        -> std::optional<ZVGColorValue> {
        for (const auto& [at, colour] : drawn)
            if (std::fabs(at.x() - x) <= 1 && std::fabs(at.y() - y) <= 0.5) return colour;
        return std::nullopt;
    };
    const unsigned char first = doc->GetActiveColor(), second = first == 4 ? 5 : 4;
    std::vector<std::pair<ZVCoord, ZVGColorValue>> dragged;
    wait.onWait = [&] {
        if (!Player()) return;
        // The first dimension placed; the second is made in the other colour and waits for its text.
        if (Player()->StepsRun() == 4) doc->SetActiveColor(second);
        if (Player()->StepsRun() == 7) dragged = texts();
    };
    Run("command 41266\nclick active 6 8 0\nclick active 26 8 0\nclick active 16 17 0\n"
        "click active 30 -8 0\nclick active 50 -8 0\nmove active 40 -4 0\nclick active 40 -20 0\nescape\n");
    wait.onWait = nullptr;
    doc->SetActiveColor(first);
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Dims().size(), 2u);
    const std::vector<std::pair<ZVCoord, ZVGColorValue>> placed = texts();
    const std::optional<ZVGColorValue> one = colourNear(placed, 16, 17), two = colourNear(placed, 40, -20);
    const std::optional<ZVGColorValue> shown = colourNear(dragged, 40, -4);
    ASSERT_TRUE(one && two && shown);
    EXPECT_FALSE(*one == *two) << "the two dimensions were not drawn in their two colours";
    EXPECT_TRUE(*shown == *two) << "the second dimension was dragged in another colour than it is placed with";
    UndoDimensions();
}

// Two parallel lines cross nowhere: 10232, and the second line is asked again. A vertex dimension
// refuses a first position on the vertex with 844 and asks it again.
TEST_F(DimensionCommands, AngularDimensionsRefuseParallelLinesAndAFirstPointOnTheVertex) {
    const double h = 3 * std::sqrt(3.0);
    (void)AddLine({10, -6, 0}, {16, -6, 0});
    (void)AddLine({10, -3, 0}, {16, -3, 0});
    (void)AddLine({10, -6, 0}, {13, -6 + h, 0});
    doc->PurgeUndo(true);
    const std::string slanted = "click active 11.5 " + std::to_string(-6 + h / 2) + " 0\n";
    const std::string rest = "click active 11.732 -5 0\nmenu 1\nclick active 14 -2 0\nescape\n";
    struct Case {
        unsigned id;
        std::string clicks;
        unsigned message;
    };
    const Case cases[] = {
        {41298, "click active 12 -6 0\nclick active 12 -3 0\n" + slanted + rest, ZVAngularDimCommands::kParallel},
        {41299,
         "click active 10 -6 0\nclick active 10 -6 0\nclick active 16 -6 0\nclick active 13 " +
             std::to_string(-6 + h) + " 0\n" + rest,
         ZVAngularDimCommands::kCoincide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        boxes->Clear();
        Run("command " + std::to_string(c.id) + "\n" + c.clicks);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(Messages(), std::vector<std::string>{Text(c.message)});
        ASSERT_EQ(Dims().size(), 1u);
        EXPECT_NEAR(std::fabs(Dims()[0]->GetMeasuredValue()), M_PI / 3, 1e-3);
        UndoDimensions();
    }
}

// The inner or outer choice taken in one run is offered in the next: accepting it there keeps it.
TEST_F(DimensionCommands, TheAngularInnerChoiceIsKeptForTheNextRun) {
    const double h = 3 * std::sqrt(3.0);
    (void)AddLine({10, -6, 0}, {16, -6, 0});
    (void)AddLine({10, -6, 0}, {13, -6 + h, 0});
    doc->PurgeUndo(true);
    const std::string picks =
        "click active 12 -6 0\nclick active 11.5 " + std::to_string(-6 + h / 2) + " 0\nclick active 11.732 -5 0\n";
    ASSERT_EQ(ZVAngularDimCommands::s_inner, 1);
    Run("command 41298\n" + picks + "menu 2\nclick active 14 -2 0\nescape\n");
    Run("command 41298\n" + picks + "accept\nclick active 14 -3 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVDimension*> dims = Dims();
    ASSERT_EQ(dims.size(), 2u);
    for (ZVDimension* d : dims) {
        auto* angular = dynamic_cast<ZVAngularDim*>(d);
        ASSERT_NE(angular, nullptr);
        EXPECT_FALSE(angular->IsInnerAngle());
    }
    EXPECT_EQ(ZVAngularDimCommands::s_inner, 2);
}

// Which plane a radius dimension is drawn in: an arc lying in the construction plane gets the
// plane itself (not the arc's own turn about its normal); an arc lying in the view's plane but not
// the construction plane gets the view's; an arc in neither keeps its own.
TEST_F(DimensionCommands, ARadiusDimensionLiesInTheConstructionPlaneTheViewsOrTheArcsOwn) {
    const auto normalOf = [](const ZVMatrix& m) {
        ZVCoord o(0, 0, 0), z(0, 0, 1);
        m.Multiply(o);
        m.Multiply(z);
        return z - o;
    };
    const auto xAxisOf = [](const ZVMatrix& m) {
        ZVCoord o(0, 0, 0), x(1, 0, 0);
        m.Multiply(o);
        m.Multiply(x);
        return x - o;
    };
    ZVMatrix front;
    front.SetStandardView(2);
    ZVStore& st = store();
    ZVCPlane* frontPlane = st.create<ZVCPlane>(nullptr, "Front", st.create<ZVPlane>(front));
    ZVMatrix frontMatrix;
    {
        ZVCPlane* was = doc->GetActiveCPlane();
        doc->SetActiveCPlane(frontPlane);
        ASSERT_EQ(doc->GetActiveCPlaneMatrix(frontMatrix), 0);
        doc->SetActiveCPlane(was);
    }
    ASSERT_LT(std::fabs(normalOf(frontMatrix).z()), 1e-9) << "the front plane stands across the view";
    struct Case {
        const char* name;
        double tilt;       // the arc's turn about the world x axis
        bool frontActive;  // the front plane is the construction plane
        bool own;          // the dimension lies in the arc's plane with the arc's axes, else in
                           // the world's XY plane (the construction plane's or the view's) and axes
    };
    const Case cases[] = {
        {"construction plane", 0, false, false},
        {"view's plane", 0, true, false},
        {"arc's own", M_PI / 4, false, true},
    };
    double x0 = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        x0 += 4;  // each arc stands apart from the last
        ZVMatrix at;
        at.Rotate(c.tilt, ZVCoord(1, 0, 0));
        at.Rotate(M_PI / 6, ZVCoord(0, 0, 1));  // turned in its own plane
        at.TranslateTo(ZVCoord(x0, 5, 0));
        auto* arc = st.create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 0.0);
        Add(arc);
        ZVCPlane* was = doc->GetActiveCPlane();
        if (c.frontActive) doc->SetActiveCPlane(frontPlane);
        ZVCoord onArc(std::cos(M_PI / 6), std::sin(M_PI / 6), 0);
        at.Multiply(onArc);
        boxes->Clear();
        Run("command 41282\nclick active " + std::to_string(onArc.x()) + " " + std::to_string(onArc.y()) + " " +
            std::to_string(onArc.z()) + "\nclick active " + std::to_string(x0 + 3) + " 8 0\nescape\n");
        doc->SetActiveCPlane(was);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_EQ(Messages(), std::vector<std::string>{});
        const std::vector<ZVDimension*> dims = Dims();
        ASSERT_EQ(dims.size(), 1u);
        ZVMatrix m;
        dims[0]->GetNetMatrix(m);
        const ZVCoord n = normalOf(m);
        const ZVCoord want = c.own ? normalOf(at) : ZVCoord(0, 0, 1);
        EXPECT_NEAR(std::fabs(n.Dot(want)) / n.Magnitude() / want.Magnitude(), 1.0, 1e-9)
            << n.x() << " " << n.y() << " " << n.z();
        if (!c.own) {
            const ZVCoord x = xAxisOf(m);
            EXPECT_NEAR(std::fabs(x.x()) / x.Magnitude(), 1.0, 1e-9) << x.x() << " " << x.y();
        }
        EXPECT_NEAR(dims[0]->GetMeasuredValue(), 1.0, kDimTol);
        UndoDimensions();
    }
}

// Which end positions each centre-line type refuses (10944): the horizontal one an end straight
// above the start, the vertical one an end level with it, the aligned one only the start itself.
TEST_F(DimensionCommands, EachCentreLineTypeRefusesOnlyAnEndItCannotGoTo) {
    ZVCenterLineChoice wanted;
    ZVCenterLineCommand::SetSheetRunner([&](ZVPartDoc&, ZVCenterLineChoice& c) {
        c = wanted;
        return true;
    });
    const auto lines = [&]() {
        std::vector<ZVCenterLine*> out;
        for (ZVEntity* e : Built())
            if (auto* l = dynamic_cast<ZVCenterLine*>(e)) out.push_back(l);
        return out;
    };
    struct Case {
        int type;
        const char* end;
        bool refused;
    };
    const Case cases[] = {{0, "0 -4", true},  {0, "3 -8", false}, {1, "3 -8", true}, {1, "0 -4", false},
                          {2, "0 -8", true},  {2, "0 -4", false}, {2, "3 -8", false}, {2, "3 -5", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " to " << c.end);
        wanted.type = c.type;
        boxes->Clear();
        // A refused end is asked again: escape there leaves with nothing made.
        Run(std::string("command 41475\nclick active 0 -8 0\nclick active ") + c.end + " 0\nescape\n");
        EXPECT_EQ(Messages(), c.refused ? std::vector<std::string>{Text(ZVCenterLineCommand::kNoDirection)}
                                        : std::vector<std::string>{});
        EXPECT_EQ(lines().size(), c.refused ? 0u : 1u);
        while (!lines().empty() && doc->Undo()) {
        }
    }
    ZVCenterLineCommand::SetSheetRunner(nullptr);
}

// Damaged remembered entries read as their defaults: a centre-line style out of range or stored as
// text offers style 3, an axis angle that is no number offers 0.
TEST_F(DimensionCommands, DamagedRememberedEntriesReadAsTheirDefaults) {
    std::vector<int> offered;
    ZVCenterLineCommand::SetSheetRunner([&](ZVPartDoc&, ZVCenterLineChoice& c) {
        offered.push_back(c.type);
        return false;
    });
    ZVWinApp::PutSetting("Defaults", "CenterLineStyle", 99, 3);
    Run("command 41475\n");
    ZVWinApp::PutSetting("Defaults", "CenterLineStyle", "two", "");
    Run("command 41475\n");
    EXPECT_EQ(offered, (std::vector<int>{3, 3}));
    ZVCenterLineCommand::SetSheetRunner(nullptr);

    ZVWinApp::PutSetting("Defaults", "EdgeDimAxisAngle", std::nan(""), 0.0);
    Run("command 41291\nclick active -5 4 0\naccept\nclick active -1 5 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(Dims().size(), 1u);
    EXPECT_NEAR(std::remainder(Dims()[0]->GetAxisAngle(), 2 * M_PI), 0.0, 1e-9);
    EXPECT_NEAR(std::fabs(Dims()[0]->GetMeasuredValue()), 2.0, kDimTol);
}

// The first position's line deleted while the second position waits: the second pick tells 842
// and the command starts again at the first position, with no dimension made of the lost one.
TEST_F(DimensionCommands, AFirstPositionLostBeforeTheSecondStartsTheDimensionAgain) {
    ZVWinApp::s_nDimAssociativity = 0;
    ZVLine* doomed = AddLine({10, 0, 0}, {10, 4, 0});
    doc->PurgeUndo(true);  // what the command adds follows the fixture's own entities once it is gone
    bool deleted = false;
    wait.onWait = [&] {
        if (deleted || !Player() || Player()->StepsRun() != 3) return;
        deleted = true;
        level->remove_entity(doomed);
        g_forget(doomed);
    };
    Run("command 41266\nmenu 3\nclick active 10 0.1 0\nclick active 3.9 3.9 0\nclick active 0.1 0.1 0\n"
        "click active 3.9 3.9 0\nclick active 2 6 0\nescape\n");
    wait.onWait = nullptr;
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(ZVLinearDimCommands::kFirstLost)});
    const std::vector<ZVDimension*> dims = Dims();
    ASSERT_EQ(dims.size(), 1u);
    auto* made = dynamic_cast<ZVLinearDim*>(dims[0]);
    ASSERT_NE(made, nullptr);
    EXPECT_LT((PointOf(made->GetLocation(0)) - ZVCoord(0, 0, 0)).Magnitude(), kDimTol);
    EXPECT_NEAR(std::fabs(made->GetMeasuredValue()), 4.0, kDimTol);
}

// Text the calculator refuses, typed at the angle prompts of the dimension commands (the axis of a
// parallel dimension, the axis of an arc dimension): 11012, and the same prompt takes the good
// angle typed next; the dimension is built along it.
TEST_F(DimensionCommands, TypedJunkAtTheAnglePromptsIsRefusedAndThePromptWaits) {
    std::string longText;
    while (longText.size() < 10000) longText += "1+";
    const std::string junk[] = {"1/0", "nan", "1e999", "\x01\x02\x7f\xfe\xff", longText};
    ASSERT_FALSE(Text(11012).empty());
    struct Case {
        unsigned id;
        const char* before;  // up to the angle prompt
        const char* after;   // from the good angle on
        double degrees;      // the axis it gives
    };
    const Case cases[] = {
        {41270, "click active 0 0 0\nclick active 3 4 0\n", "type 0 90\naccept\nclick active 1 3 0\nescape\n", 90},
        {41291, "click active -5 4 0\n", "type 0 10\naccept\nclick active -1 5 0\nescape\n", 10},
    };
    for (const Case& c : cases) {
        for (const std::string& text : junk) {
            SCOPED_TRACE(testing::Message() << "command " << c.id << " typed " << text.size() << " bytes");
            boxes->Clear();
            Run("command " + std::to_string(c.id) + "\n" + c.before + "type 0 " + text + "\naccept\n" + c.after);
            EXPECT_EQ(Player()->Error(), "");
            EXPECT_EQ(Messages(), std::vector<std::string>{Text(11012)});
            ASSERT_EQ(Dims().size(), 1u);
            EXPECT_NEAR(std::remainder(Dims()[0]->GetAxisAngle() + c.degrees * M_PI / 180, 2 * M_PI), 0.0, 1e-9);
            UndoDimensions();
        }
    }
}

// Recorded in input mode, a centre line asks for its two positions and a centre mark for its arcs
// again when replayed; the answers given the same clicks build the same centre lines and marks.
TEST_F(DimensionCommands, CentreLinesAndMarksRecordedInInputModeAskAgainAndReplay) {
    ZVMatrix at;
    at.TranslateTo(ZVCoord(10, 5, 0));
    Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 0.0));
    doc->PurgeUndo(true);
    ZVCenterLineChoice wanted;
    int sheets = 0;
    ZVCenterLineCommand::SetSheetRunner([&](ZVPartDoc&, ZVCenterLineChoice& c) {
        c = wanted;
        return sheets++ == 0;  // OK once, then Cancel
    });
    struct Made {
        int type;
        ZVCoord first, second;
        double extension;
    };
    const auto made = [&]() {
        std::vector<Made> out;
        for (ZVEntity* e : Built())
            if (auto* l = dynamic_cast<ZVCenterLine*>(e))
                out.push_back({l->GetType(), l->GetFirstPoint(), l->GetSecondPoint(), l->GetExtension()});
        return out;
    };
    struct Case {
        const char* what;
        int type;
        std::string clicks, answers, asked;
        std::size_t count;
    };
    const Case cases[] = {
        {"a centre line", 2, "click active 0 -8 0\nclick active 0 -4 0\nbackup\nbackup\n",
         "click active 0 -8 0\nclick active 0 -4 0\n", "GETPOS \"Give the second position\", 1, locEnd\n", 1},
        {"centre marks", 3, "click active -5 4 0\nclick active 11 5 0\naccept\nescape\n",
         "click active -5 4 0\nclick active 11 5 0\naccept\n", "GENSEL \"Select the arcs to mark\"", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wanted.type = c.type;
        sheets = 0;
        StartRecording(true);
        Run("command 41475\n" + c.clicks);
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        EXPECT_NE(recorded.find(c.asked), std::string::npos);
        const std::vector<Made> want = made();
        ASSERT_EQ(want.size(), c.count);
        while (!made().empty() && doc->Undo()) {
        }
        ReplayHere(recorded, c.answers);
        const std::vector<Made> got = made();
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].type, want[i].type);
            EXPECT_LT((got[i].first - want[i].first).Magnitude(), kDimTol);
            EXPECT_LT((got[i].second - want[i].second).Magnitude(), kDimTol);
            EXPECT_EQ(got[i].extension, want[i].extension);
        }
        while (!made().empty() && doc->Undo()) {
        }
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    ZVCenterLineCommand::SetSheetRunner(nullptr);
}

// The rubber band of a linear centre line, read from the graphics tree while the end is asked:
// the line from the start to the cursor (held level or upright by the type) runs on past both
// ends by the extension, a share of its length or a length of its own. The band goes with the
// prompt.
TEST_F(DimensionCommands, TheCentreLineRubberBandOvershootsBothEndsByTheExtension) {
    ASSERT_EQ(doc->GetDatabase()->GetUnits(), 0) << "the lengths below are inches";
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const auto lineKeys = [&db]() {
        std::vector<ZVGKey> out;
        for (const ZVGContent& c : db.ShowContents(db.RootKey(), "geometry", true))
            if (const ZVGGeometry* g = db.Geometry(c.key); g && g->kind == zvg::GeomKind::Line)
                out.push_back(c.key);
        return out;
    };
    struct Case {
        int type;
        int valueType;
        double axial;
        ZVCoord cursor;
        ZVCoord from, to;  // the band's ends
    };
    const Case cases[] = {
        // 5% of the length beyond each end.
        {0, 0, 5.0, {4, -6, 0}, {-0.2, -8, 0}, {4.2, -8, 0}},
        {1, 0, 5.0, {3, -4, 0}, {0, -8.2, 0}, {0, -3.8, 0}},
        {2, 0, 5.0, {3, -4, 0}, {-0.15, -8.2, 0}, {3.15, -3.8, 0}},
        // 25.4 mm: one inch beyond each end of a line 5 long.
        {2, 2, 25.4, {3, -4, 0}, {-0.6, -8.8, 0}, {3.6, -3.2, 0}},
    };
    ZVCenterLineChoice wanted;
    int sheets = 0;
    ZVCenterLineCommand::SetSheetRunner([&](ZVPartDoc&, ZVCenterLineChoice& c) {
        c = wanted;
        return sheets++ == 0;  // OK once, then Cancel when backed up to it
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", value type " << c.valueType);
        wanted.type = c.type;
        wanted.valueType = c.valueType;
        wanted.axial = c.axial;
        sheets = 0;
        const std::vector<ZVGKey> before = lineKeys();
        std::vector<std::vector<ZVGPoint>> band;
        // Once the cursor has moved (step 3 run), the lines drawn since the command started.
        wait.onWait = [&] {
            if (!band.empty() || !Player() || Player()->StepsRun() != 3) return;
            for (const ZVGKey k : lineKeys())
                if (std::find(before.begin(), before.end(), k) == before.end())
                    band.push_back(db.Geometry(k)->points);
        };
        Run("command 41475\nclick active 0 -8 0\nmove active " + std::to_string(c.cursor.x()) + " " +
            std::to_string(c.cursor.y()) + " 0\nbackup\nbackup\n");
        wait.onWait = nullptr;
        EXPECT_EQ(Player()->Error(), "");
        ASSERT_EQ(band.size(), 1u) << "one band line while the end is asked";
        ASSERT_EQ(band[0].size(), 2u);
        const ZVCoord a(band[0][0].x, band[0][0].y, band[0][0].z), b(band[0][1].x, band[0][1].y, band[0][1].z);
        EXPECT_LT((a - c.from).Magnitude(), 1e-6) << a.x() << " " << a.y();
        EXPECT_LT((b - c.to).Magnitude(), 1e-6) << b.x() << " " << b.y();
        EXPECT_EQ(lineKeys(), before) << "the band stayed after the prompt";
        EXPECT_TRUE(Built().empty());
    }
    ZVCenterLineCommand::SetSheetRunner(nullptr);
}
