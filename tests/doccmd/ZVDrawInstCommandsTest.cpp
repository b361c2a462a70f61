// The drawing-view commands of a layout, run from input scripts in a windowless layout view that
// shows one sheet with two views: picks that refuse frozen views, several views scaled by a
// factor (a factor of 0 refused with 11007), turning and freezing, and their undo steps.
#include "app/commands/ZVDrawInstAnim.h"
#include "app/frame/ZVInputEvent.h"
#include "app/views/ZVLayoutViewCore.h"
#include "display/ZVDisplayDB.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVDrawInstCommands.h"
#include "entities/curves/ZVArc.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVEntityHLR.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/drawing/ZVSectionView.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "select/ZVPick.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

using InstCmds = ZVDrawInstCommands;

class SheetFrame : public ZVPartFrameLink {
public:
    explicit SheetFrame(bool layout) : layout_(layout) {}
    bool IsLayoutFrame() const override { return layout_; }
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string&) override {}

private:
    bool layout_;
};

class SheetFrames : public ZVDocFrameMaker {
public:
    void OpenPartFrame(ZVPartDoc& part) override {
        model = std::make_unique<SheetFrame>(false);
        part.SetModelFrame(model.get());
    }
    ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc&) override {
        layout = std::make_unique<SheetFrame>(true);
        return layout.get();
    }
    std::unique_ptr<SheetFrame> model, layout;
};

class DrawInstCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        ZVPartDoc::SetFrameMaker(&frames);
        frames.OpenPartFrame(*doc);
        sheet = store().create<ZVLayout>(1.0, "Sheet", "", true, 11.0, 8.5, true);
        doc->GetDatabase()->add_layout(sheet);
        views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        left = View({-4, 0, 0});
        right = View({4, 0, 0});
        doc->PurgeUndo(true);
        doc->LoadLayout(sheet);
        ASSERT_TRUE(doc->InLayoutMode());
        // The layout view stands where the model view stood: the same 20 units across.
        sheetHView = std::make_unique<HBaseView>(model.get(), 0);
        sheetView = std::make_unique<ZVLayoutViewCore>(doc.get(), &frame.Core());
        sheetView->SetHView(sheetHView.get());
        sheetView->SetPixelSize(kPixels, kPixels);
        sheetView->SetLayout(sheet);
        sheetView->InitialUpdate();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(kField, kField, 0), up(0, 1, 0);
        sheetView->SetCamera(&target, &position, &field, &up);
        sheetView->Update();
        doc->AddView(sheetView.get());
        doc->SetActiveView(sheetView.get());
        doc->PurgeUndo(true);
    }
    void TearDown() override {
        doc->SetActiveView(nullptr);
        doc->RemoveView(sheetView.get());
        sheetView.reset();
        sheetHView.reset();
        if (doc->InLayoutMode()) doc->LoadLayout(nullptr);
        doc->SetModelFrame(nullptr);
        doc->SetLayoutFrame(nullptr);
        ZVPartDoc::SetFrameMaker(nullptr);
        ZVDocCommandFixture::TearDown();
    }
    // A view of the model's level, 2 x 2 about `place`.
    ZVDrawInst* View(const ZVCoord& place) {
        ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "V");
        EXPECT_EQ(inst->SetHalfSizes(1, 1), 0);
        inst->ShowBorder(true);
        inst->SetPosition(&place, nullptr, false);
        EXPECT_TRUE(inst->add_level(level));
        views->add_entity(inst);
        return inst;
    }
    // A level of its own: two lines crossing at (2, 2) and a circle of radius 1 about (3, 2).
    ZVLevel* CrossLevel() {
        ZVLevel* cross = store().create<ZVLevel>(nullptr, "Cross", 2, true, true, true);
        EXPECT_EQ(doc->GetDatabase()->AddLevel(cross), 0);
        for (auto [a, b] :
             {std::pair{ZVCoord(0, 0, 0), ZVCoord(4, 4, 0)}, std::pair{ZVCoord(0, 4, 0), ZVCoord(4, 0, 0)}})
            cross->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
        ZVMatrix at;
        at.Translate(ZVCoord(3, 2, 0));
        cross->add_entity(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 1.0, 0.0, 2 * std::numbers::pi));
        return cross;
    }
    // A click on the right edge of a view's border.
    static std::string ClickOn(const ZVDrawInst* inst) {
        ZVCoord edge(1, 0.3, 0);
        inst->ToWorld(edge);
        return "click active " + std::to_string(edge.x()) + " " + std::to_string(edge.y()) + " 0\n";
    }

    SheetFrames frames;
    ZVLayout* sheet = nullptr;
    ZVLevel* views = nullptr;
    ZVDrawInst* left = nullptr;
    ZVDrawInst* right = nullptr;
    std::unique_ptr<HBaseView> sheetHView;
    std::unique_ptr<ZVLayoutViewCore> sheetView;
};

}  // namespace

TEST_F(DrawInstCommands, FreezingTwiceRestoresAndAFrozenViewIsRefusedThePick) {
    Command(InstCmds::kFreeze, ClickOn(right));
    EXPECT_TRUE(right->Frozen());
    EXPECT_FALSE(left->Frozen());
    EXPECT_EQ(sheet->GetActiveInstance(), right);
    EXPECT_TRUE(doc->IsModified());

    // Turning: the frozen view is refused with 867 and the pick is asked again.
    const std::size_t boxes = host.boxes.Shown().size();
    Command(InstCmds::kRotate, ClickOn(right) + ClickOn(left) + "type 0 90\naccept\nescape\n");
    ASSERT_GT(host.boxes.Shown().size(), boxes);
    EXPECT_EQ(host.boxes.Shown()[boxes].text, ZVWinApp::LoadString(867));
    EXPECT_EQ(right->GetRotation(), 0.0);
    EXPECT_NEAR(left->GetRotation(), std::numbers::pi / 2, 1e-12);

    Command(InstCmds::kFreeze, ClickOn(right));
    EXPECT_FALSE(right->Frozen());
}

TEST_F(DrawInstCommands, ScalingSeveralViewsRefusesAZeroFactorAndIsOneUndoStep) {
    StartRecording();
    Command(InstCmds::kScaleMany,
            ClickOn(left) + ClickOn(right) + "accept\ntype 0 0\naccept\ntype 0 2\naccept\nescape\n");
    ASSERT_FALSE(host.boxes.Shown().empty());
    EXPECT_NE(host.boxes.Shown().front().text.find("1e-08"), std::string::npos)
        << host.boxes.Shown().front().text;
    for (const ZVDrawInst* v : {left, right}) {
        EXPECT_DOUBLE_EQ(v->GetScale(), 2);
        EXPECT_DOUBLE_EQ(v->GetHalfWidth(), 2);
        EXPECT_DOUBLE_EQ(v->GetHalfHeight(), 2);
    }
    EXPECT_EQ(Statements(),
              "CLEAR nNumSel\nINT nNumSel\nGENSEL \"Select drawing views (Instance Levels)\", nNumSel, 0, 0, "
              "1, 0, 0, "
              "0\n\nif (@error != 0)\n    exit\n\n");
    ASSERT_TRUE(doc->Undo());
    for (const ZVDrawInst* v : {left, right}) {
        EXPECT_DOUBLE_EQ(v->GetScale(), 1);
        EXPECT_DOUBLE_EQ(v->GetHalfWidth(), 1);
    }
    EXPECT_FALSE(doc->CanUndoRedo(true)) << "one step";
}

TEST_F(DrawInstCommands, ANoteTaggedToAViewMovesWithItUntilUntagged) {
    ZVLine* note = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(-4, 3, 0), ZVCoord(-3, 3, 0));
    views->add_entity(note);
    Command(InstCmds::kTag, ClickOn(left) + "click active -3.5 3 0\naccept\nescape\n");
    ASSERT_EQ(note->GetDrawInst(), left);
    EXPECT_LT((note->GetWorldStart() - ZVCoord(-4, 3, 0)).Magnitude(), 1e-9) << "where it was";
    const ZVCoord moved(-6, 0, 0);
    left->SetPosition(&moved, nullptr, false);
    doc->NoteState(true);
    EXPECT_LT((note->GetWorldStart() - ZVCoord(-6, 3, 0)).Magnitude(), 1e-9);

    Command(InstCmds::kUntag, "click active -5.5 3 0\naccept\nescape\n");
    EXPECT_EQ(note->GetDrawInst(), nullptr);
    EXPECT_TRUE(views->contains_entity(note));
    EXPECT_LT((note->GetWorldStart() - ZVCoord(-6, 3, 0)).Magnitude(), 1e-9);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(note->GetDrawInst(), left) << "untagging was one step";
}

TEST_F(DrawInstCommands, AnEntityBlankedInOneViewStaysInTheOtherAndComesBack) {
    ZVEntity* lineA = Entity(Role::LineA);
    // LineA runs through (0.5, 0.5) of the model: (-3.5, 0.5) in the left view.
    Command(InstCmds::kBlank, ClickOn(left) + "click active -3.5 0.5 0\naccept\nescape\n");
    EXPECT_TRUE(left->IsBlanked(lineA));
    EXPECT_FALSE(right->IsBlanked(lineA));

    // Shown dotted, picked and shown again; then back as one step.
    Command(InstCmds::kUnblank, ClickOn(left) + "click active -3.5 0.5 0\naccept\nescape\n");
    EXPECT_FALSE(left->IsBlanked(lineA));
    EXPECT_EQ(left->GetBlankedDisplayKey(), 0) << "the dotted copies are gone";
    ASSERT_TRUE(doc->Undo());
    EXPECT_TRUE(left->IsBlanked(lineA));
}

TEST_F(DrawInstCommands, APointOfAViewLinesUpWithAnotherPoint) {
    // P (-8, 6), Q (4.8, -0.8) of the right view at (4, 0), the placement S (8, -6).
    // The view only slides: horizontally Q ends at P's height (y 6) under S, vertically at P's x (-8)
    // level with S, and an angle of 0 aligns as horizontally.
    struct Case {
        unsigned id;
        std::string angle;
        ZVCoord wantOrigin;
    };
    const Case cases[] = {{InstCmds::kAlignHorizontal, "", {7.2, 6.8, 0}},
                          {InstCmds::kAlignVertical, "", {-8.8, -5.2, 0}},
                          {InstCmds::kAlignAngle, "type 0 0\naccept\n", {7.2, 6.8, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ZVCoord back(4, 0, 0);
        right->SetPosition(&back, nullptr, false);
        doc->NoteState(true);
        Command(c.id, "click active -8 6 0\n" + ClickOn(right) + "click active 4.8 -0.8 0\n" + c.angle +
                          "click active 8 -6 0\nescape\n");
        ZVCoord origin(0, 0, 0);
        right->ToWorld(origin);
        EXPECT_LT((origin - c.wantOrigin).Magnitude(), 1e-9) << origin.x() << ", " << origin.y();
    }
}

TEST_F(DrawInstCommands, TheBorderTheCentreAndTheRenderingOfAView) {
    Command(InstCmds::kBorderSize, ClickOn(left) + "answer 3, 2\nescape\n");
    EXPECT_DOUBLE_EQ(left->GetHalfWidth(), 3);
    EXPECT_DOUBLE_EQ(left->GetHalfHeight(), 2);

    Command(InstCmds::kViewCentre, ClickOn(right) + "click active 4.5 0.5 0\nescape\n");
    ZVCoord shown(0.5, 0.5, 0);
    right->ModelToInst(shown);
    EXPECT_LT(std::hypot(shown.x(), shown.y()), 1e-9) << shown.x() << ", " << shown.y();

    std::vector<std::string> offered;
    ZVDocDialogs::SetListRunner(
        InstCmds::kRendering,
        [&](ZVPartDoc&, unsigned, const std::vector<std::string>& items, int) -> std::optional<std::string> {
            if (!offered.empty()) return std::nullopt;
            offered = items;
            return items.at(8);
        });
    Command(InstCmds::kRendering, ClickOn(right) + "accept\nescape\n");
    ZVDocDialogs::ClearRunners();
    EXPECT_EQ(offered.size(), 9u);
    EXPECT_EQ(right->GetRendering(), 9) << "the ninth line gives 9";
    EXPECT_EQ(left->GetRendering(), 1);
}

TEST_F(DrawInstCommands, ViewsLineUpWithViewsAndLinesAndTurnToANewDirection) {
    // Two top views side by side: the right one slides only sideways, onto the left one's model
    // origin height.
    Command(InstCmds::kAlignWithView, ClickOn(left) + ClickOn(right) + "click active 7 5 0\nescape\n");
    ZVCoord origin(0, 0, 0);
    right->ToWorld(origin);
    EXPECT_NEAR(origin.y(), 0.0, 1e-9);
    EXPECT_NEAR(origin.x(), 7.0, 1e-9);

    // On a line rising at 45 degrees from (-8, -8): Q (7.5, 0.5) of the right view goes onto it
    // where the placement's x says.
    Command(InstCmds::kAlignOnLine, "click active -8 -8 0\nclick active -6 -6 0\n" + ClickOn(right) +
                                        "click active 7.5 0.5 0\nclick active 2 9 0\nescape\n");
    origin = ZVCoord(0, 0, 0);
    right->ToWorld(origin);
    const ZVCoord q = origin + ZVCoord(0.5, 0.5, 0);
    EXPECT_NEAR(q.x(), 2.0, 1e-9);
    EXPECT_NEAR(q.y(), 2.0, 1e-9);

    // Front: the model's vertical becomes the view's, the same model point stays at its centre.
    const ZVCoord centre = left->GetViewCenter();
    std::vector<std::string> offered;
    ZVDocDialogs::SetListRunner(
        InstCmds::kDirection,
        [&](ZVPartDoc&, unsigned, const std::vector<std::string>& items, int) -> std::optional<std::string> {
            if (!offered.empty()) return std::nullopt;
            offered = items;
            return items.at(1);
        });
    Command(InstCmds::kDirection, ClickOn(left) + "escape\n");
    ZVDocDialogs::ClearRunners();
    ASSERT_GE(offered.size(), 8u);
    ZVCoord a = centre, b = centre + ZVCoord(0, 0, 1);
    left->ModelToInst(a);
    left->ModelToInst(b);
    EXPECT_LT(std::hypot(a.x(), a.y()), 1e-9) << "the centre stays";
    EXPECT_NEAR(b.y() - a.y(), 1.0, 1e-9) << offered.at(1) << ": the model's vertical points up";
}

TEST_F(DrawInstCommands, ModelizingTurnsWhatTheViewsShowIntoSheetGeometryInOneStep) {
    // The left view's copy of LineA replaces the line in that view only.
    ZVEntity* lineA = Entity(Role::LineA);
    Command(InstCmds::kModelizeEntities, ClickOn(left) + "click active -3.5 0.5 0\naccept\nescape\n");
    EXPECT_TRUE(left->IsBlanked(lineA));
    ASSERT_EQ(left->GetTaggedEntities().size(), 1u);
    const ZVEntity* copy = left->GetTaggedEntities().front();
    ZVCoord start;
    ASSERT_EQ(copy->Evaluate(false, false, 1, 0.0, nullptr, &start), 0);
    EXPECT_LT((start - ZVCoord(-4, 0, 0)).Magnitude(), 1e-9) << "where the view shows the line's start";

    const std::size_t before = views->entities().size();
    Command(InstCmds::kModelizeSheet);
    EXPECT_TRUE(left->is_ghost());
    EXPECT_TRUE(right->is_ghost());
    // The left view's copy, and the right view's piece of LineA inside its border.
    ASSERT_EQ(views->entities().size(), 2u);
    for (const ZVEntity* e : views->entities()) EXPECT_FALSE(ZVDrawInst::downcast(e));
    EXPECT_EQ(sheet->GetActiveInstance(), nullptr);
    ASSERT_TRUE(doc->Undo());
    EXPECT_FALSE(left->is_ghost()) << "one step";
    EXPECT_EQ(views->entities().size(), before);
}

TEST_F(DrawInstCommands, ANewViewIsPlacedWhereClickedAndACancelledPlacementLeavesNone) {
    int opened = 0;
    double presetScale = 0;
    InstCmds::SetNewViewSheet(
        [&](ZVPartDoc&, InstCmds::NewViewDefaults& d, double scale) -> std::optional<ZVDrawInst*> {
            presetScale = scale;
            if (++opened > 2) return std::nullopt;  // the third time: cancelled
            d.rendering = 5;
            ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Top");
            EXPECT_TRUE(inst->add_level(level));
            return inst;
        });
    ASSERT_EQ(sheet->SetActiveLevel(views), 0);
    const std::size_t before = views->entities().size();
    // Placed once at (-6, 6); the second placement is backed out of, and the sheet cancelled.
    Command(InstCmds::kNewView, "click active -6 6 0\nbackup\n");
    InstCmds::SetNewViewSheet({});
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(presetScale, 1.0) << "the sheet's scale";
    ASSERT_EQ(views->entities().size(), before + 1) << "the view backed out of is gone";
    ZVDrawInst* made = sheet->GetActiveInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetRendering(), 5);
    ZVCoord origin(0, 0, 0);
    made->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(-6, 6, 0)).Magnitude(), 1e-9);
    EXPECT_GT(made->GetHalfWidth(), 1.0) << "the border fits the model";
}

// A view made at a scale of the user's keeps it once placed, and the next new view's sheet starts
// from it rather than from the sheet's own scale.
TEST_F(DrawInstCommands, ANewViewKeepsItsScaleAndTheNextStartsFromIt) {
    std::vector<double> presets;
    std::vector<ZVDrawInst*> made;
    InstCmds::SetNewViewSheet(
        [&](ZVPartDoc&, InstCmds::NewViewDefaults&, double scale) -> std::optional<ZVDrawInst*> {
            presets.push_back(scale);
            if (presets.size() > 2) return std::nullopt;
            ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Top");
            EXPECT_TRUE(inst->SetScale(presets.size() == 1 ? 0.5 : scale));
            EXPECT_TRUE(inst->add_level(level));
            made.push_back(inst);
            return inst;
        });
    ASSERT_EQ(sheet->SetActiveLevel(views), 0);
    Command(InstCmds::kNewView, "click active -6 6 0\nclick active 6 6 0\n");
    InstCmds::SetNewViewSheet({});
    ASSERT_EQ(presets.size(), 3u) << Player()->Error();
    EXPECT_EQ(presets[0], 1.0) << "the sheet's scale";
    EXPECT_EQ(presets[1], 0.5) << "the scale of the view made before";
    ASSERT_EQ(made.size(), 2u);
    for (ZVDrawInst* inst : made) {
        ASSERT_FALSE(inst->is_ghost());
        EXPECT_EQ(inst->GetScale(), 0.5) << "placed at the scale it was made with";
    }
    // Run again, the command starts from it too.
    presets.clear();
    InstCmds::SetNewViewSheet([&](ZVPartDoc&, InstCmds::NewViewDefaults&, double scale) -> std::optional<ZVDrawInst*> {
        presets.push_back(scale);
        return std::nullopt;
    });
    Command(InstCmds::kNewView, "");
    InstCmds::SetNewViewSheet({});
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0], 0.5);
}

// As a user places a view: the cursor moves onto the paper, the view follows it, and the click
// lands on the view's own geometry (the view is centred on the crossing of two lines, and a circle
// about (3, 2) passes through it). The click gives the view's place on the sheet, never a point of
// the geometry the view drags along (a circle's centre is offered wherever its curve is hit).
TEST_F(DrawInstCommands, ANewViewGoesWhereClickedEvenOverItsOwnGeometry) {
    ZVLevel* cross = CrossLevel();
    int opened = 0;
    InstCmds::SetNewViewSheet([&](ZVPartDoc&, InstCmds::NewViewDefaults&, double) -> std::optional<ZVDrawInst*> {
        if (++opened > 1) return std::nullopt;
        ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Top");
        EXPECT_TRUE(inst->add_level(cross));
        return inst;
    });
    ASSERT_EQ(sheet->SetActiveLevel(views), 0);
    ZVSmartCur::EnablePos(true);
    Command(InstCmds::kNewView, "move active -6 3 0\nmove active -6 6 0\nclick active -6 6 0\n");
    ZVSmartCur::EnablePos(false);
    InstCmds::SetNewViewSheet({});
    ZVDrawInst* made = sheet->GetActiveInstance();
    ASSERT_NE(made, nullptr) << Player()->Error();
    ZVCoord origin(0, 0, 0), crossing(2, 2, 0);
    made->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(-6, 6, 0)).Magnitude(), 1e-9) << origin.x() << " " << origin.y();
    made->ModelToLayout(crossing);
    EXPECT_LT((crossing - ZVCoord(-6, 6, 0)).Magnitude(), 1e-9) << "the crossing shows under the click";
}

// A click that snaps to a circle seen through another view gives the point where that view shows
// it on the sheet: the new view goes there, not to the model point of the circle.
TEST_F(DrawInstCommands, ASnapThroughAViewGivesItsPointOnTheSheet) {
    ZVLevel* cross = CrossLevel();
    // A view at half scale showing the model's origin at (0, -6): the circle's centre at (1.5, -5).
    ZVDrawInst* probe = store().create<ZVDrawInst>(0.0, ZVMatrix(), 0.5, 1, "Probe");
    ASSERT_EQ(probe->SetHalfSizes(3, 3), 0);
    const ZVCoord place(0, -6, 0);
    probe->SetPosition(&place, nullptr, false);
    ASSERT_TRUE(probe->add_level(cross));
    views->add_entity(probe);
    int opened = 0;
    InstCmds::SetNewViewSheet([&](ZVPartDoc&, InstCmds::NewViewDefaults&, double) -> std::optional<ZVDrawInst*> {
        if (++opened > 1) return std::nullopt;
        ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Top");
        EXPECT_TRUE(inst->add_level(level));
        return inst;
    });
    ASSERT_EQ(sheet->SetActiveLevel(views), 0);
    ASSERT_EQ(sheet->GetActiveInstance(), nullptr);
    std::vector<ZVCoord> snaps = {{3, 2, 0}, {4, 2, 0}};  // the circle's centre and right quadrant
    for (ZVCoord& p : snaps) probe->ModelToLayout(p);
    ASSERT_LT((snaps[1] - ZVCoord(2, -5, 0)).Magnitude(), 1e-9);
    // Just beside the circle's right quadrant.
    ZVSmartCur::EnablePos(true);
    Command(InstCmds::kNewView, "move active 2.02 -5 0\nclick active 2.02 -5 0\n");
    ZVSmartCur::EnablePos(false);
    InstCmds::SetNewViewSheet({});
    ZVDrawInst* made = sheet->GetActiveInstance();
    ASSERT_NE(made, nullptr) << Player()->Error();
    ZVCoord placed(0, 0, 0);
    made->ToWorld(placed);
    EXPECT_TRUE((placed - snaps[0]).Magnitude() < 1e-9 || (placed - snaps[1]).Magnitude() < 1e-9)
        << "a point of the circle as the view shows it: " << placed.x() << " " << placed.y();
}

TEST_F(DrawInstCommands, AViewMovesByADragAndAnEscapedDragChangesNothing) {
    // One prompt: the view's origin goes where the user clicks, wherever the view was picked.
    Command(InstCmds::kMove, ClickOn(right) + "click active 1 -2 0\nescape\n");
    ZVCoord origin(0, 0, 0);
    right->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(1, -2, 0)).Magnitude(), 1e-9) << origin.x() << ", " << origin.y();
    ASSERT_TRUE(doc->Undo());
    origin = ZVCoord(0, 0, 0);
    right->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(4, 0, 0)).Magnitude(), 1e-9) << "one step";

    doc->PurgeUndo(true);
    Command(InstCmds::kMove, ClickOn(right) + "escape\n");
    origin = ZVCoord(0, 0, 0);
    right->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(4, 0, 0)).Magnitude(), 1e-9);
    EXPECT_FALSE(doc->CanUndoRedo(true)) << "nothing noted";

    // A section view moves as a view; without a registered drag a view does not move at all.
    auto* section = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    EXPECT_EQ(section->SetHalfSizes(1, 1), 0);
    const ZVCoord place(0, 5, 0);
    section->SetPosition(&place, nullptr, false);
    views->add_entity(section);
    doc->PurgeUndo(true);
    Play("click active -2 4 0\n");
    EXPECT_EQ(section->Move(ZVCoord(9, 9, 0)), 0);
    origin = ZVCoord(0, 0, 0);
    section->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(-2, 4, 0)).Magnitude(), 1e-9) << origin.x() << ", " << origin.y();
    ZVDrawInst::SetMoveDrag({});
    EXPECT_EQ(left->Move(ZVCoord()), 13);
}

// Every view is picked on what it shows, whichever view is active and whether or not its border is
// drawn: a click on the line a view shows moves that view. (The last view placed is the active one,
// and only the active view shows its border.)
TEST_F(DrawInstCommands, EachViewIsPickedOnItsOwnLinesWhicheverIsActive) {
    for (ZVDrawInst* v : {left, right}) v->ShowBorder(false);
    struct Case {
        const char* what;
        ZVDrawInst* active;
    };
    const Case cases[] = {{"the other view active", right}, {"none active", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet->SetActiveInstance(c.active);
        for (ZVDrawInst* v : {left, right}) {
            ZVCoord before(0, 0, 0), on(0.5, 0.5, 0);  // on the model's line (0, 0)-(4, 4)
            v->ToWorld(before);
            v->ModelToLayout(on);
            const std::size_t boxes = host.boxes.Shown().size();
            Command(InstCmds::kMove, "click active " + std::to_string(on.x()) + " " + std::to_string(on.y()) +
                                         " 0\nclick active " + std::to_string(before.x()) + " 3 0\nescape\n");
            EXPECT_EQ(host.boxes.Shown().size(), boxes) << "no message";
            ZVCoord after(0, 0, 0);
            v->ToWorld(after);
            EXPECT_LT((after - ZVCoord(before.x(), 3, 0)).Magnitude(), 1e-9) << after.x() << ", " << after.y();
            v->SetPosition(&before, nullptr, false);
            doc->NoteState(true);
        }
    }
}

// A pick on a view still computing its hidden lines waits for them, so that it picks from the lines
// as they are now.
TEST_F(DrawInstCommands, APickOnAViewStillComputingWaitsForItsLines) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 1, 1, 1);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc->InsertBody(*box), nullptr);
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    service.SetThreadCount(1);
    service.SetQueuedHook([] {});
    for (ZVDrawInst* v : {left, right}) ASSERT_EQ(v->SetRendering(ZVS::RenderHiddenLinesShown), 0);
    doc->NoteState(true);
    for (ZVDrawInst* v : {left, right}) {
        (void)service.Request(*v);
        ASSERT_TRUE(v->IsHiddenLinePending());
    }
    // The box's lower edge runs from (4, 0) to (5, 0) on the sheet, in the right view.
    zv_ptr<ZVEntity> picked;
    ZVDrawInst* through = nullptr;
    (void)FindEnt(*doc, sheetView.get(), ZVCoord(4.5, 0, 0), picked, through, 0, nullptr, nullptr, nullptr);
    EXPECT_FALSE(right->IsHiddenLinePending());
    EXPECT_GT(right->hlr_list_size(), 0u) << "its lines were taken in before the pick";
    EXPECT_TRUE(service.WaitAll(nullptr));
    service.SetQueuedHook({});
}

TEST_F(DrawInstCommands, EditingAViewRunsItsSheetInOneStepAndAFrozenViewIsNotEdited) {
    bool ok = true;
    int shown = 0;
    ZVDrawInst::SetEditSheet([&](ZVDrawInst& inst) {
        ++shown;
        EXPECT_EQ(inst.SetRendering(5), 0);
        return ok;
    });
    EXPECT_EQ(left->Edit(ZVCoord()), 0);
    EXPECT_EQ(left->GetRendering(), 5);
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(left->GetRendering(), 1) << "one step";
    ok = false;
    EXPECT_EQ(left->Edit(ZVCoord()), 13);
    EXPECT_EQ(left->GetRendering(), 1) << "cancel takes the sheet's changes back";
    left->Freeze(true);
    shown = 0;
    EXPECT_EQ(left->Edit(ZVCoord()), 0);
    EXPECT_EQ(shown, 0);
    ZVDrawInst::SetEditSheet({});
}

// The view follows the cursor inside the drag's own scope: a drag that ends without being accepted
// leaves the view where it was, an accepted one keeps the last place, and a guide holds the view
// on its line.
TEST_F(DrawInstCommands, ADraggedViewFollowsTheCursorAndOnlyAnAcceptedDragStays) {
    const auto origin = [](const ZVDrawInst* inst) {
        ZVCoord o(0, 0, 0);
        inst->ToWorld(o);
        return o;
    };
    {
        ZVDrawInstAnim anim(right, doc.get());
        EXPECT_LT((anim.GetBasePt() - ZVCoord(4, 0, 0)).Magnitude(), 1e-12) << "from the view's origin";
        anim.SmartPosUpdate(EvMouseMove, ZVCoord(2, 3, 0));
        EXPECT_LT((origin(right) - ZVCoord(2, 3, 0)).Magnitude(), 1e-9);
        anim.SmartPosUpdate(EvMouseMove, ZVCoord(-1, 5, 0));
        EXPECT_LT((origin(right) - ZVCoord(-1, 5, 0)).Magnitude(), 1e-9);
        right->SetScale(3.0);  // whatever else the command did meanwhile goes too
    }
    EXPECT_LT((origin(right) - ZVCoord(4, 0, 0)).Magnitude(), 1e-9) << "not accepted: back in place";
    EXPECT_EQ(right->GetScale(), 1.0);
    EXPECT_FALSE(doc->CanUndoRedo(true));

    {
        ZVDrawInstAnim anim(right, doc.get());
        anim.SetGuide([](const ZVCoord& p) { return ZVCoord(p.x(), 0, 0); });
        anim.SmartPosUpdate(EvMouseMove, ZVCoord(6, 2, 0));
        EXPECT_LT((origin(right) - ZVCoord(6, 0, 0)).Magnitude(), 1e-9) << "held on the guide";
        anim.Accept();
        anim.SmartPosUpdate(EvMouseMove, ZVCoord(9, 0, 0));
    }
    EXPECT_LT((origin(right) - ZVCoord(6, 0, 0)).Magnitude(), 1e-9) << "kept, and no move after accepting";
    ASSERT_TRUE(doc->Undo());
    EXPECT_LT((origin(right) - ZVCoord(4, 0, 0)).Magnitude(), 1e-9) << "one undo step";
}

// Lining up a view of another scale asks to take the reference's scale; a placement backed out of
// leaves the view's scale, turn and place as they were.
TEST_F(DrawInstCommands, ABackedOutAlignmentLeavesTheViewsScaleAndPlace) {
    ASSERT_TRUE(right->SetScale(2.0));
    doc->PurgeUndo(true);
    // Yes, then backed out of the placement: the next round finds the old scale and asks again,
    // and a No there leaves the view alone.
    const std::size_t boxes = host.boxes.Shown().size();
    host.boxes.QueueAnswer(ZVID::Yes);
    host.boxes.QueueAnswer(ZVID::No);
    Command(InstCmds::kAlignWithView, ClickOn(left) + ClickOn(right) + "move active 7 5 0\nbackup\n" +
                                          ClickOn(left) + ClickOn(right) + "click active 7 5 0\nescape\n");
    int asked = 0;
    for (std::size_t k = boxes; k < host.boxes.Shown().size(); ++k)
        asked += host.boxes.Shown()[k].text == ZVWinApp::LoadString(926);
    EXPECT_EQ(asked, 2) << "asked again after backing out";
    EXPECT_EQ(right->GetScale(), 2.0);
    ZVCoord origin(0, 0, 0);
    right->ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(4, 0, 0)).Magnitude(), 1e-9);
    EXPECT_FALSE(doc->CanUndoRedo(true)) << "nothing noted";

    host.boxes.QueueAnswer(ZVID::Yes);
    Command(InstCmds::kAlignWithView, ClickOn(left) + ClickOn(right) + "click active 7 5 0\nescape\n");
    EXPECT_EQ(right->GetScale(), 1.0) << "the reference's scale";
    origin = ZVCoord(0, 0, 0);
    right->ToWorld(origin);
    EXPECT_NEAR(origin.x(), 7.0, 1e-9);
    EXPECT_NEAR(origin.y(), 0.0, 1e-9);
}

// The views' geometry shown highlighted and back, on every view of the sheet, with no undo step.
TEST_F(DrawInstCommands, ShowingTheViewsGeometryHighlightsEveryViewAndTheNextRunTakesItOff) {
    ZVLevel* inner = store().create<ZVLevel>(nullptr, "Inner", 2, true, true, true);
    ASSERT_EQ(views->AddLevel(inner), 0);
    ZVDrawInst* deep = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Deep");
    inner->add_entity(deep);
    right->Highlight(12, false, 0);  // a highlight of its own stays beneath
    doc->PurgeUndo(true);
    Command(InstCmds::kInstanceGeometry);
    for (const ZVDrawInst* inst : {left, right, deep}) EXPECT_EQ(inst->GetCurrentHighlightColor(), 66);
    EXPECT_TRUE(sheet->InstanceGeometryShown());
    Command(InstCmds::kInstanceGeometry);
    EXPECT_FALSE(left->IsHighlighted());
    EXPECT_FALSE(deep->IsHighlighted());
    EXPECT_EQ(right->GetCurrentHighlightColor(), 12);
    EXPECT_FALSE(sheet->InstanceGeometryShown());
    EXPECT_FALSE(doc->CanUndoRedo(true));
}

// A modelize records the export of what it built: replayed into a fresh part it builds the same
// kinds of entities at the same places.
TEST_F(DrawInstCommands, AModelizeRecordingReplaysTheEntitiesItBuilt) {
    using Shape = std::tuple<std::string, double, double, double, double>;
    const auto shape = [](const ZVEntity& e) {
        ZVCoord a, b;
        EXPECT_EQ(e.BBox(a, b, nullptr, nullptr), 0);
        const auto r = [](double v) { return std::round(v * 1e6) / 1e6; };
        return Shape{e.type().class_name(), r(a.x()), r(a.y()), r(b.x()), r(b.y())};
    };
    StartRecording();
    Command(InstCmds::kModelizeSheet);
    const std::string recorded = Recorded();
    std::vector<Shape> built;
    for (const ZVEntity* e : views->entities()) built.push_back(shape(*e));
    ASSERT_FALSE(built.empty());
    EXPECT_NE(recorded.find("NoteState"), std::string::npos);

    ZVPartDoc fresh;
    ZVMLInterpreter replay(fresh);
    const ZVStatus st = replay.RunText(recorded, "recorded.zml");
    ASSERT_TRUE(st.ok()) << st.error().message << "\n" << recorded;
    std::vector<Shape> replayed;
    for (ZVLevel* top : fresh.GetDatabase()->level_list().elements()) {
        std::vector<ZVLevel*> levels = top->GetChildLevels();
        levels.insert(levels.begin(), top);
        for (const ZVLevel* l : levels)
            for (const ZVEntity* e : l->entities()) replayed.push_back(shape(*e));
    }
    std::sort(built.begin(), built.end());
    std::sort(replayed.begin(), replayed.end());
    EXPECT_EQ(replayed, built) << recorded;
}

// A model entity made, changed or deleted while the sheet is shown shows so in the views already
// drawn, and undo takes each change back there too.
TEST_F(DrawInstCommands, ViewsAlreadyDrawnFollowNewChangedAndDeletedModelEntities) {
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    const auto copy = [&](ZVDrawInst* inst, const ZVEntity* e) -> std::string {
        const long key = inst->GetDisplayKey(e);
        if (key == 0 || g.KindOf(key) == ZVGKeyKind::None) return "";
        return g.KindOf(key) == ZVGKeyKind::Segment ? g.Dump(key) : "drawn";
    };
    const auto dump = [&](ZVDrawInst* inst) { return g.Dump(inst->GetModelGeometryKey()); };
    const auto shows = [&](const char* what, const std::string& line) {
        for (ZVDrawInst* inst : {left, right})
            EXPECT_NE(dump(inst).find(line), std::string::npos) << what << "\n" << dump(inst);
    };
    const auto lacks = [&](const char* what, const std::string& line) {
        for (ZVDrawInst* inst : {left, right})
            EXPECT_EQ(dump(inst).find(line), std::string::npos) << what << "\n" << dump(inst);
    };
    ASSERT_NE(left->GetModelGeometryKey(), 0);
    const std::size_t before = left->DisplayMapSize();

    ZVLine* made = AddLine(ZVCoord(0.25, 0.25, 0), ZVCoord(0.75, 0.25, 0));
    doc->NoteState(true);
    EXPECT_NE(copy(left, made), "") << dump(left);
    EXPECT_NE(copy(right, made), "") << dump(right);
    shows("made", "line (0.25 0.25 0) (0.75 0.25 0)");

    made->SetEnd(ZVCoord(0.75, 0.5, 0));
    doc->NoteState(true);
    shows("changed", "line (0.25 0.25 0) (0.75 0.5 0)");
    lacks("changed", "(0.75 0.25 0)");

    g_forget(made);
    doc->NoteState(true);
    EXPECT_EQ(left->GetDisplayKey(made), 0);
    lacks("deleted", "(0.25 0.25 0)");
    EXPECT_EQ(left->DisplayMapSize(), before);

    ASSERT_TRUE(doc->Undo());
    shows("deletion undone", "line (0.25 0.25 0) (0.75 0.5 0)");
    ASSERT_TRUE(doc->Undo());
    shows("change undone", "line (0.25 0.25 0) (0.75 0.25 0)");
    lacks("change undone", "(0.75 0.5 0)");
    ASSERT_TRUE(doc->Undo());
    lacks("making undone", "(0.25 0.25 0)");
    EXPECT_EQ(left->DisplayMapSize(), before);
    ASSERT_TRUE(doc->Redo());
    shows("made again", "line (0.25 0.25 0) (0.75 0.25 0)");

    // A line on a level the views do not show stays out of them.
    ZVLevel* other = store().create<ZVLevel>(nullptr, "Other", 7, true, true, true);
    ASSERT_EQ(doc->GetDatabase()->AddLevel(other), 0);
    other->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0.1, 0.9, 0), ZVCoord(0.2, 0.9, 0)));
    doc->NoteState(true);
    lacks("elsewhere", "(0.1 0.9 0)");
}

// An entity made beside a model level but never added to the part (as a pasted copy the paste
// refuses) goes away without remembering the part of its parent: that part may close before the
// entity is forgotten for good, and forgetting it then told the closed part.
TEST_F(DrawInstCommands, AnEntityNeverAddedGoesAwayWithoutRememberingItsParentsPart) {
    ZVLine* stray = store().create<ZVLine>(level, ZVEntityAttrib(), ZVCoord(0.3, 0.3, 0), ZVCoord(0.6, 0.3, 0));
    ASSERT_EQ(stray->CachedDocumentContext(), nullptr);
    ASSERT_NE(stray->Parent(), nullptr);
    const std::size_t before = left->DisplayMapSize();
    g_forget(stray);
    doc->NoteState(true);
    EXPECT_EQ(stray->CachedDocumentContext(), nullptr);  // a ghost until the undo step is dropped
    EXPECT_EQ(left->DisplayMapSize(), before);
}

// A view in hidden-line rendering whose model changes while the sheet is shown asks for its lines
// again once the change is over; a change the view does not show runs no job.
TEST_F(DrawInstCommands, AHiddenLineViewComputesAgainWhenItsModelChanges) {
    auto box = ZVModellerPrimitives::Box({-0.5, -0.5, 0}, 1, 1, 1);
    ASSERT_TRUE(box.ok());
    ASSERT_NE(doc->InsertBody(*box), nullptr);
    ZVLevel* other = store().create<ZVLevel>(nullptr, "Other", 7, true, true, true);
    ASSERT_EQ(doc->GetDatabase()->AddLevel(other), 0);
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    service.SetThreadCount(1);
    int queued = 0;
    service.SetQueuedHook([&] { ++queued; });
    ASSERT_EQ(left->SetRendering(2), 0);
    doc->NoteState(true);
    ASSERT_TRUE(service.WaitAll(&store()));
    (void)service.InstallFinished();
    const auto lines = [&] {
        double length = 0;
        for (GAtom* a : left->hlr_list())
            if (const auto* r = ZVEntityHLR::downcast(a))
                for (const ZVHiddenPolyline& p : r->GetLineSet(ZVHiddenLineKind::kVisible))
                    for (std::size_t i = 1; i < p.size(); ++i)
                        length += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
        return length;
    };
    const double boxOnly = lines();
    ASSERT_GT(boxOnly, 0.0);

    // The frame hears once when the view is marked out of date, and once more for each job queued.
    queued = 0;
    other->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 3, 0), ZVCoord(2, 3, 0)));
    doc->NoteState(true);
    (void)service.InstallFinished();
    EXPECT_EQ(queued, 1) << "no job for a line on a level the view does not show";
    EXPECT_FALSE(left->IsHiddenLinePending());
    EXPECT_NEAR(lines(), boxOnly, 1e-6);

    queued = 0;
    ZVLine* seen = AddLine(ZVCoord(0, 3, 0), ZVCoord(2, 3, 0));
    doc->NoteState(true);
    EXPECT_TRUE(service.IsBusy()) << "marked out of date";
    (void)service.InstallFinished();
    EXPECT_EQ(queued, 2) << "one job, queued at idle";
    ASSERT_TRUE(service.WaitAll(&store()));
    EXPECT_NEAR(lines(), boxOnly + 2.0, 1e-6);
    EXPECT_NE(left->FindHLR(seen), nullptr);
    service.SetQueuedHook({});
}

// Positions built from model curves seen through a view that is not the active one come back where
// the view shows them on the sheet: a crossing, a distance along a curve, its midpoint, and polar and
// delta offsets (typed on the sheet) from an end seen through the view.
TEST_F(DrawInstCommands, PositionsBuiltThroughAViewAreAnsweredOnTheSheet) {
    ZVLevel* cross = CrossLevel();
    // At half scale, the model's origin at (0, -6): the lines cross at (1, -5) on the sheet.
    ZVDrawInst* probe = store().create<ZVDrawInst>(0.0, ZVMatrix(), 0.5, 1, "Probe");
    ASSERT_EQ(probe->SetHalfSizes(3, 3), 0);
    const ZVCoord place(0, -6, 0);
    probe->SetPosition(&place, nullptr, false);
    ASSERT_TRUE(probe->add_level(cross));
    views->add_entity(probe);
    ASSERT_EQ(sheet->SetActiveLevel(views), 0);
    ASSERT_EQ(sheet->GetActiveInstance(), nullptr);
    doc->Record().worldCoordDisplay = true;
    const auto onSheet = [&](ZVCoord p) {
        probe->ModelToLayout(p);
        return p;
    };
    const auto click = [&](ZVCoord model) {
        const ZVCoord p = onSheet(model);
        return "click active " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " 0\n";
    };
    const double u = std::sqrt(0.5);
    struct Case {
        const char* what;
        int method;
        std::string script;
        ZVCoord expected;  // on the sheet
    };
    const Case cases[] = {
        {"end", 3, click({3.9, 3.9, 0}), onSheet({4, 4, 0})},
        {"crossing", 5, click({1, 1, 0}) + click({1, 3, 0}), onSheet({2, 2, 0})},
        {"1 along from the start, in the model", 6, click({0.5, 0.5, 0}) + "type 0 1\naccept\n",
         onSheet({u, u, 0})},
        {"1 along from the end nearest the pick", 6, click({3.5, 3.5, 0}) + "type 0 1\naccept\n",
         onSheet({4 - u, 4 - u, 0})},
        {"midpoint", 6, click({0.5, 0.5, 0}) + "menu 1\n", onSheet({2, 2, 0})},
        {"polar from an end", 7, "menu 3\n" + click({3.9, 3.9, 0}) + "type 1 2\ntype 2 90\naccept\n",
         onSheet({4, 4, 0}) + ZVCoord(0, 2, 0)},
        {"delta from an end", 8, "menu 3\n" + click({3.9, 3.9, 0}) + "type 1 1\ntype 2 0.5\ntype 3 0\naccept\n",
         onSheet({4, 4, 0}) + ZVCoord(1, 0.5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Play(c.script);
        int method = c.method;
        ZVCoord p;
        const Events result = doc->GetPos("Where", method, p);
        EXPECT_EQ(result, c.method) << Player()->Error();
        Player()->Play(core);
        EXPECT_LT((p - c.expected).Magnitude(), 1e-6)
            << p.x() << " " << p.y() << " wanted " << c.expected.x() << " " << c.expected.y();
    }
}
