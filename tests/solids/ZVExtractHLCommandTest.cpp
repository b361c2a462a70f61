// The hidden-line extraction commands played by input scripts in the small input part: a plate with a
// blind hole from below, seen from above, gives its outline as visible curves and the hole as hidden
// ones; backing up from the selection shows the sheet again, the curves go in one undo step and the
// recording (the selection and the curves' statements) replays to the same curves.
#include "solids/ZVExtractHLCommand.h"

#include "entities/solids/ZVSolid.h"
#include "modeller/ZVInterruptChecker.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using E = ZVHiddenLineExtraction;

// What a replay must give again of a curve: its kind, style and points along it.
struct Curve {
    std::string kind;
    int colour = 0, style = 0;
    std::vector<ZVCoord> points;
};

std::vector<Curve> Curves(const std::vector<ZVEntity*>& entities) {
    std::vector<Curve> out;
    for (const ZVEntity* e : entities) {
        Curve c{typeid(*e).name(), e->GetColor(), e->GetStyle(), {}};
        for (int seg = 1; seg <= std::max(1, e->SegmentCount()); ++seg)
            for (double t : {0.0, 0.5, 1.0}) {
                ZVCoord p;
                (void)e->Evaluate(false, false, seg, t, nullptr, &p);
                c.points.push_back(p);
            }
        out.push_back(c);
    }
    return out;
}

void ExpectSameCurves(const std::vector<Curve>& want, const std::vector<Curve>& got) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "curve " << i);
        EXPECT_EQ(got[i].kind, want[i].kind);
        EXPECT_EQ(got[i].colour, want[i].colour);
        EXPECT_EQ(got[i].style, want[i].style);
        ASSERT_EQ(got[i].points.size(), want[i].points.size());
        for (std::size_t k = 0; k < want[i].points.size(); ++k)
            EXPECT_LT((got[i].points[k] - want[i].points[k]).Magnitude(), 1e-9);
    }
}

class ExtractHLCommand : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVExtractHLCommand::Install();
        hiddenLevel = store().create<ZVLevel>(nullptr, "Hidden", 2, true, true, true);
        doc->GetDatabase()->AddLevel(hiddenLevel);
        // A 3 x 2 x 1 plate in the view's empty corner, a hole of radius 0.5 drilled 0.6 deep from
        // below: from above only the plate's outline shows, the hole's rim lies hidden.
        auto plate = ZVModellerPrimitives::Box({6, -9, 0}, 3, 2, 1);
        auto drill = ZVModellerPrimitives::Cylinder({7.5, -8, -1}, {0, 0, 1}, 0.5, 1.6);
        ASSERT_TRUE(plate.ok() && drill.ok());
        auto holed = ZVModellerPrimitives::Subtract(*plate, *drill);
        ASSERT_TRUE(holed.ok());
        solid = doc->InsertBody(holed->body);
        ASSERT_NE(solid, nullptr);
        doc->PurgeUndo(true);
        before = Entities();
        ZVExtractHLCommand::SetSheetRunner([this](ZVPartDoc&, bool hidden, ZVExtractHLChoice& choice) {
            sheetsShown.push_back(hidden);
            seen.push_back(choice);
            if (sheetsShown.size() > oks) return false;
            choice = wanted;
            return true;
        });
        wanted.targets[E::kHidden].level = hiddenLevel;
        wanted.targets[E::kHidden].attrib.style = 1;
        wanted.targets[E::kVisible].attrib.colour = 4;
    }
    void TearDown() override {
        ZVExtractHLCommand::SetSheetRunner(nullptr);
        ZVExtractHLCommand::Uninstall();
        ZVCreateFixture::TearDown();
    }
    std::vector<ZVEntity*> Visible() const {
        std::vector<ZVEntity*> out;
        for (ZVEntity* e : Built())
            if (e != solid) out.push_back(e);
        return out;
    }
    // The plate's edge at the left, inside the view.
    static constexpr const char* kPick = "click active 6 -8 1\naccept\n";

    ZVLevel* hiddenLevel = nullptr;
    ZVSolid* solid = nullptr;
    ZVExtractHLChoice wanted;
    std::size_t oks = 1;
    std::vector<bool> sheetsShown;
    std::vector<ZVExtractHLChoice> seen;
};

// 42293 makes no hidden curves even where the sheet names a level for them; 42294 puts the hole's
// rim there with the hidden group's style. Both make the outline with the visible group's colour, and
// one undo takes all their curves away and leaves the solid.
TEST_F(ExtractHLCommand, EachCommandMakesItsGroupsInOneUndoStep) {
    for (unsigned id : {ZVExtractHLCommand::kVisible, ZVExtractHLCommand::kHidden}) {
        SCOPED_TRACE(id);
        sheetsShown.clear();
        Run("command " + std::to_string(id) + "\n" + kPick);
        EXPECT_EQ(Player()->Error(), "");
        ASSERT_EQ(sheetsShown, std::vector<bool>{id == ZVExtractHLCommand::kHidden});
        const std::vector<ZVEntity*> visible = Visible();
        EXPECT_GE(visible.size(), 4u) << "the plate's outline";
        for (ZVEntity* e : visible) EXPECT_EQ(e->GetColor(), 4);
        const std::vector<ZVEntity*> hidden = hiddenLevel->entities();
        if (id == ZVExtractHLCommand::kVisible) {
            EXPECT_TRUE(hidden.empty());
        } else {
            ASSERT_FALSE(hidden.empty()) << "the hole's rim";
            for (ZVEntity* e : hidden) EXPECT_EQ(e->GetStyle(), 1);
        }
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(Entities(), before);
        EXPECT_TRUE(hiddenLevel->entities().empty());
        EXPECT_FALSE(doc->Undo()) << "the extraction was a single step";
        doc->PurgeUndo(true);
    }
}

// Escape pressed while the lines are computed stops the command at its next question: no curve, no
// undo step, nothing recorded, no message.
TEST_F(ExtractHLCommand, EscapeDuringTheRunLeavesNothing) {
    int asked = 0;
    const ZVInterruptChecker::Question previous = ZVInterruptChecker::Install([&](const char*) {
        ++asked;
        return true;
    });
    StartRecording();
    Run(std::string("command 42294\n") + kPick);
    const std::string recorded = Recorded();
    (void)ZVInterruptChecker::Install(previous);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_GE(asked, 1);
    EXPECT_EQ(Entities(), before);
    EXPECT_TRUE(hiddenLevel->entities().empty());
    EXPECT_FALSE(doc->Undo()) << "no step was noted";
    EXPECT_EQ(recorded.find("LINE "), std::string::npos) << recorded;
}

// Backing up from the selection shows the sheet again with the choice made before; Cancel there ends
// the command without curves.
TEST_F(ExtractHLCommand, BackingUpShowsTheSheetAgainWithItsChoice) {
    wanted.options.tangent = true;
    wanted.options.curveResolution = 40;
    Run("command 42294\nbackup\n");
    ASSERT_EQ(sheetsShown.size(), 2u);
    EXPECT_TRUE(seen[1].options.tangent);
    EXPECT_EQ(seen[1].options.curveResolution, 40);
    EXPECT_EQ(seen[1].targets[E::kHidden].level, hiddenLevel);
    EXPECT_EQ(Entities(), before);
    EXPECT_FALSE(doc->Undo());
}

// The recording holds the selection and the curves' own statements with their levels, no extraction of
// its own; replayed with the same click after undo it makes the same curves on the same levels.
TEST_F(ExtractHLCommand, TheRecordingReplays) {
    StartRecording();
    Run(std::string("command 42294\n") + kPick);
    const std::string recorded = Recorded();
    EXPECT_NE(recorded.find("GENSEL"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("EXTRACTHL"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\nLINE "), std::string::npos) << recorded;
    const std::vector<ZVEntity*> visible = Visible(), hidden = hiddenLevel->entities();
    ASSERT_FALSE(visible.empty());
    ASSERT_FALSE(hidden.empty());
    const std::vector<Curve> wantVisible = Curves(visible), wantHidden = Curves(hidden);
    ASSERT_TRUE(doc->Undo());
    ReplayHere(recorded, kPick);
    ExpectSameCurves(wantVisible, Curves(Visible()));
    ExpectSameCurves(wantHidden, Curves(hiddenLevel->entities()));
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Entities(), before);
}

}  // namespace
