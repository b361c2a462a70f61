// The switch between a part's model window and its layout window, over stand-in windows: the shown
// window's place and tab width handed over, one window shown at a time, the extension objects told
// before and after, the undo history, the first fit, a layout window that cannot be made, a
// deleted layout, the two windows closing together, and a part that goes before its windows.
#include "core/ZVModellerTolerance.h"
#include "entities/document/ZVPartDocPtr.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "tests/support/ZVPartFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_told;  // what the extension objects heard

std::string Name(const ZVLayout* layout) {
    return layout ? layout->GetName() : "model";
}

class TellingExtDoc : public ZVXDocument {
public:
    void PreLayoutChange(ZVLayout* old) override { g_told.push_back("pre " + Name(old)); }
    void PostLayoutChange(ZVLayout* now) override { g_told.push_back("post " + Name(now)); }
};

class StandInFrame : public ZVPartFrameLink {
public:
    explicit StandInFrame(bool layout) : layout_(layout) {}
    // As a window does, it leaves the part it was made for as it goes.
    ~StandInFrame() override {
        if (part && part->GetModelFrame() == this) part->SetModelFrame(nullptr);
        if (part && part->GetLayoutFrame() == this) part->SetLayoutFrame(nullptr);
    }
    bool IsLayoutFrame() const override { return layout_; }
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string&) override {}
    int GetTabWidth() const override { return tab; }
    void SetTabWidth(int width) override { tab = width; }
    ZVFramePlacement GetPlacement() const override { return placement; }
    void SetPlacement(const ZVFramePlacement& p) override { placement = p; }
    void ActivateFrame() override { shown = true; }
    void HideFrame() override { shown = false; }
    void SetLayout(ZVLayout* l) override { showing = l; }
    void PostClose() override { ++closesPosted; }
    void DestroyFrame() override {
        destroyed = true;
        // A window that hides hands the activation on, and those told may look at the part.
        partWholeWhenTold = part && part->GetDatabase() != nullptr && part->GetModelFrame() != this &&
                            part->GetLayoutFrame() != this;
    }

    ZVPartDocHandle part;  // as a window keeps its part
    bool partWholeWhenTold = false;
    int tab = 250;
    ZVFramePlacement placement;
    bool shown = false;
    ZVLayout* showing = nullptr;
    int closesPosted = 0;
    bool destroyed = false;

private:
    bool layout_;
};

class StandInMaker : public ZVDocFrameMaker {
public:
    void OpenPartFrame(ZVPartDoc& part) override {
        model = std::make_unique<StandInFrame>(false);
        model->shown = true;
        model->part = &part;
        part.SetModelFrame(model.get());
    }
    ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc& part) override {
        ++layoutFramesMade;
        if (refuse) return nullptr;
        layout = std::make_unique<StandInFrame>(true);
        layout->part = &part;
        return layout.get();
    }
    void BeginWaitCursor() override { ++waits; }
    void EndWaitCursor() override { --waits; }

    std::unique_ptr<StandInFrame> model, layout;
    int layoutFramesMade = 0;
    bool refuse = false;
    int waits = 0;
};

class FittedView : public ZVPartView {
public:
    FittedView() : ZVPartView(Kind::Layout) {}
    void Autoscale() override { ++fits; }
    int fits = 0;
};

class PartWindows : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        g_told.clear();
        ZVPartDoc::AddDocClass("Telling", [] { return std::make_unique<TellingExtDoc>(); });
        part = std::make_unique<ZVPartDoc>();
        ZVPartDoc::SetFrameMaker(&maker);
        sheetA.SetName("A");
        sheetB.SetName("B");
    }
    void TearDown() override {
        ZVPartDoc::SetFrameMaker(nullptr);
        part.reset();
        ZVPartDoc::RemoveDocClass("Telling");
        ZVPartTestFixture::TearDown();
    }
    std::vector<std::string> Told() {
        std::vector<std::string> told;
        told.swap(g_told);
        return told;
    }

    StandInMaker maker;
    std::unique_ptr<ZVPartDoc> part;
    ZVLayout sheetA, sheetB;
};

}  // namespace

TEST_F(PartWindows, SwitchingKeepsOneWindowShownAndHandsItsPlaceAndTabWidthOver) {
    maker.OpenPartFrame(*part);
    StandInFrame& model = *maker.model;
    const ZVFramePlacement modelPlace{30, 40, 700, 500, false, false};
    model.placement = modelPlace;
    model.tab = 180;

    part->LoadLayout(&sheetA);
    ASSERT_TRUE(maker.layout);
    StandInFrame& layout = *maker.layout;
    EXPECT_EQ(part->GetLayoutFrame(), &layout);
    EXPECT_TRUE(layout.shown);
    EXPECT_FALSE(model.shown);
    EXPECT_EQ(layout.placement, modelPlace);
    EXPECT_EQ(layout.tab, 180);
    EXPECT_EQ(layout.showing, &sheetA);
    EXPECT_TRUE(part->InLayoutMode());
    EXPECT_EQ(part->GetActiveLayout(), &sheetA);
    EXPECT_EQ(Told(), (std::vector<std::string>{"pre model", "post A"}));

    // The user moves the sheet's window and widens its tab pane; another sheet keeps both.
    const ZVFramePlacement layoutPlace{5, 6, 900, 650, true, false};
    layout.placement = layoutPlace;
    layout.tab = -210;  // collapsed, 210 when opened
    model.tab = 99;
    part->LoadLayout(&sheetB);
    EXPECT_EQ(maker.layoutFramesMade, 1);
    EXPECT_EQ(layout.placement, layoutPlace);
    EXPECT_EQ(layout.tab, -210);
    EXPECT_TRUE(layout.shown);
    EXPECT_EQ(layout.showing, &sheetB);
    EXPECT_EQ(Told(), (std::vector<std::string>{"pre A", "post B"}));
    // The same sheet again is shown again and told again, nothing moves.
    part->LoadLayout(&sheetB);
    EXPECT_EQ(layout.placement, layoutPlace);
    EXPECT_EQ(Told(), (std::vector<std::string>{"pre B", "post B"}));

    // Back to the model: the model's window takes the sheet window's place and its tab pane as
    // the user last left it.
    part->LoadLayout(nullptr);
    EXPECT_TRUE(model.shown);
    EXPECT_FALSE(layout.shown);
    EXPECT_EQ(layout.showing, nullptr);
    EXPECT_EQ(model.placement, layoutPlace);
    EXPECT_EQ(model.tab, -210);
    EXPECT_FALSE(part->InLayoutMode());
    EXPECT_EQ(part->GetActiveLayout(), nullptr);
    EXPECT_EQ(Told(), (std::vector<std::string>{"pre B", "post model"}));

    // Back to the model while it shows: nothing moves, nobody is told.
    model.placement = modelPlace;
    part->LoadLayout(nullptr);
    EXPECT_EQ(model.placement, modelPlace);
    EXPECT_TRUE(model.shown);
    EXPECT_TRUE(Told().empty());

    // The kept layout window is reused and takes the model's place again.
    part->LoadLayout(&sheetA);
    EXPECT_EQ(maker.layoutFramesMade, 1);
    EXPECT_EQ(layout.placement, modelPlace);
    EXPECT_TRUE(layout.shown);
    EXPECT_FALSE(model.shown);
    EXPECT_EQ(maker.waits, 0);  // every wait cursor ended
}

TEST_F(PartWindows, APartWithoutWindowsOpensItsModelWindowFirst) {
    ASSERT_EQ(part->GetModelFrame(), nullptr);
    part->LoadLayout(&sheetA);
    ASSERT_TRUE(maker.model && maker.layout);
    EXPECT_EQ(part->GetModelFrame(), maker.model.get());
    EXPECT_FALSE(maker.model->shown);
    EXPECT_TRUE(maker.layout->shown);
}

TEST_F(PartWindows, OnlyTheFirstSheetShownAfterTheModelIsFittedIntoItsView) {
    maker.OpenPartFrame(*part);
    FittedView view;
    part->AddView(&view);
    const int updates = part->ViewUpdateCount();
    part->LoadLayout(&sheetA);
    EXPECT_EQ(view.fits, 1);
    EXPECT_EQ(part->ViewUpdateCount(), updates);
    part->LoadLayout(&sheetB);
    part->LoadLayout(nullptr);
    part->LoadLayout(&sheetA);
    EXPECT_EQ(view.fits, 1);  // later switches keep the view as it was, and update it
    EXPECT_EQ(part->ViewUpdateCount(), updates + 2);
    part->RemoveView(&view);
}

TEST_F(PartWindows, AnEmptyUndoHistoryStaysEmptyAndAnotherIsKept) {
    maker.OpenPartFrame(*part);
    part->LoadLayout(&sheetA);
    EXPECT_FALSE(part->CanUndoRedo(true));
    EXPECT_FALSE(part->CanUndoRedo(false));

    // The fixture's part has an undo step: it is still there after a switch.
    doc.SetModelFrame(maker.model.get());
    Line(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    doc.NoteState(false);
    ASSERT_TRUE(doc.CanUndoRedo(true));
    maker.layout.reset();
    doc.LoadLayout(&sheetB);
    EXPECT_TRUE(doc.CanUndoRedo(true));
    doc.LoadLayout(nullptr);
    EXPECT_TRUE(doc.CanUndoRedo(true));
    doc.SetModelFrame(nullptr);
    doc.SetLayoutFrame(nullptr);
}

TEST_F(PartWindows, ALayoutWindowThatCannotBeMadeBringsBackWhatWasShown) {
    maker.OpenPartFrame(*part);
    maker.refuse = true;
    part->LoadLayout(&sheetA);
    EXPECT_EQ(part->GetLayoutFrame(), nullptr);
    EXPECT_FALSE(part->InLayoutMode());
    EXPECT_EQ(part->GetActiveLayout(), nullptr);
    EXPECT_TRUE(maker.model->shown);
    // Told of the change and of the way back, in pairs.
    EXPECT_EQ(Told(), (std::vector<std::string>{"pre model", "post model"}));
    EXPECT_EQ(maker.waits, 0);

    // Without any window maker (a headless run) the part stays in its model alike.
    ZVPartDoc::SetFrameMaker(nullptr);
    ZVPartDoc headless;
    headless.LoadLayout(&sheetB);
    EXPECT_FALSE(headless.InLayoutMode());
    EXPECT_EQ(headless.GetActiveLayout(), nullptr);
    EXPECT_EQ(Told(), (std::vector<std::string>{"pre model", "post model"}));
}

TEST_F(PartWindows, DeletingALayoutTellsThoseWatchingAndForgetsTheActiveOne) {
    struct Watch {
        ZVPartDoc* part;
        ZVLayout* shown;
        std::vector<std::string> heard;
    } watch{part.get(), &sheetA, {}};
    // As the layout window does: the sheet it shows going sends the part back to the model.
    const auto callback = [](ZVLayout* layout, void* data) {
        auto* w = static_cast<Watch*>(data);
        w->heard.push_back(layout->GetName());
        if (layout == w->shown) w->part->LoadLayout(nullptr);
    };
    part->AddLayoutRemovedCallback(callback, &watch);
    maker.OpenPartFrame(*part);
    part->LoadLayout(&sheetA);
    Told();

    part->DeleteLayout(nullptr);
    part->DeleteLayout(&sheetB);
    EXPECT_TRUE(part->InLayoutMode());
    EXPECT_EQ(part->GetActiveLayout(), &sheetA);
    part->DeleteLayout(&sheetA);
    EXPECT_EQ(watch.heard, (std::vector<std::string>{"B", "A"}));
    EXPECT_FALSE(part->InLayoutMode());
    EXPECT_TRUE(maker.model->shown);
    EXPECT_FALSE(maker.layout->shown);
    EXPECT_EQ(Told(), (std::vector<std::string>{"pre A", "post model"}));
    // The deleted sheet is not what a later switch to layout mode finds kept.
    part->SetLayoutMode(true);
    EXPECT_EQ(part->GetActiveLayout(), nullptr);
    part->SetLayoutMode(false);

    part->RemoveLayoutRemovedCallback(callback, &watch);
    part->DeleteLayout(&sheetB);
    EXPECT_EQ(watch.heard.size(), 2u);
}

TEST_F(PartWindows, EitherWindowClosingTakesTheOtherWithIt) {
    for (const bool modelCloses : {true, false}) {
        SCOPED_TRACE(modelCloses);
        maker.OpenPartFrame(*part);
        part->LoadLayout(&sheetA);
        StandInFrame* model = maker.model.get();
        StandInFrame* layout = maker.layout.get();
        if (modelCloses)
            part->OnCloseModelFrame();
        else
            part->OnCloseLayoutFrame();
        EXPECT_EQ(part->GetModelFrame(), nullptr);
        EXPECT_EQ(part->GetLayoutFrame(), nullptr);
        EXPECT_EQ(layout->destroyed, modelCloses);
        EXPECT_EQ(model->destroyed, !modelCloses);
        part->LoadLayout(nullptr);
    }
}

TEST_F(PartWindows, APartThatGoesFirstTakesBothWindowsDownAndTheyNoLongerReachIt) {
    maker.OpenPartFrame(*part);
    part->LoadLayout(&sheetA);
    part->LoadLayout(nullptr);
    StandInFrame& model = *maker.model;
    StandInFrame& layout = *maker.layout;
    const ZVPartDocHandle copied = model.part;
    ZVPartDocHandle moved;
    moved = layout.part;
    const std::size_t held = doc.RegisteredPartPtrs();
    ZVPartDocHandle other(&doc);
    ASSERT_EQ(copied, part.get());
    ASSERT_EQ(moved, part.get());

    part.reset();
    EXPECT_TRUE(model.destroyed);
    EXPECT_TRUE(layout.destroyed);
    EXPECT_TRUE(model.partWholeWhenTold) << "told before anything of the part went, let go of";
    EXPECT_TRUE(layout.partWholeWhenTold);
    for (const ZVPartDocHandle* h :
         std::initializer_list<const ZVPartDocHandle*>{&model.part, &layout.part, &copied, &moved})
        EXPECT_EQ(h->Get(), nullptr);
    EXPECT_EQ(other, &doc) << "a handle of another part keeps it";
    other = nullptr;
    EXPECT_EQ(doc.RegisteredPartPtrs(), held) << "a handle leaves the part it no longer points to";
}

TEST_F(PartWindows, AnActivatedWindowGivesTheModellerItsPartsTolerances) {
    part->GetSolids(false).GetTolerances().coincident = 2e-5;
    part->GetSolids(false).GetTolerances().spline = 4e-3;
    doc.GetSolids(false).GetTolerances().coincident = 1e-6;
    doc.GetSolids(false).GetTolerances().spline = 1e-3;
    part->OnMDIActivate();
    EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresabs(), 2e-5);
    EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresfit(), 4e-3);
    doc.OnMDIActivate();
    EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresabs(), 1e-6);
    EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresfit(), 1e-3);
}

TEST_F(PartWindows, ShowingASheetCutsOnlyTheSectionViewsWhoseCutIsOutOfDate) {
    auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = part->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ZVStore& parts = part->GetGDoc();
    ZVLayout* sheet = parts.create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
    part->GetDatabase()->add_layout(sheet);
    ZVLevel* views = parts.create<ZVLevel>(nullptr, "Views", 1, true, true, true);
    ASSERT_EQ(sheet->AddLevel(views), 0);
    auto* line = parts.create<ZVCuttingPlaneLine>();
    views->add_entity(line);
    for (unsigned k = 0; k < 3; ++k) {
        line->AddPosition(k == 1 ? 1 : 0);
        line->SetCoord(k, ZVCoord(5, -20 + 20.0 * k, 0));
    }
    auto* view = parts.create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    views->add_entity(view);
    view->SetCuttingPlaneLine(line);
    view->SetSectionedSolids({solid});
    ASSERT_TRUE(view->IsRecutPending());

    maker.OpenPartFrame(*part);
    part->LoadLayout(sheet);
    EXPECT_FALSE(view->IsRecutPending());
    const std::vector<ZVEntity*> made = view->GetAllEntities();
    EXPECT_FALSE(made.empty());
    // Shown again with nothing pending: nothing is cut, the entities stay.
    part->LoadLayout(nullptr);
    part->LoadLayout(sheet);
    EXPECT_EQ(view->GetAllEntities(), made);
}
