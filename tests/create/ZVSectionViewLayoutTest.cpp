// The section view commands in a layout: the drawing view the line is drawn in is picked first, by
// its border in a windowless layout view that shows one sheet with a drawing view and a section
// view. A section view is refused with 10617 and the pick is asked again; a drawing view takes the
// command on to its sheet.
#include "app/views/ZVLayoutViewCore.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVHiddenLineService.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "entities/drawing/ZVSectionView.h"
#include "display/ZVFontManager.h"
#include "entities/text/ZVNote.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

namespace {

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

class SectionViewLayout : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        ZVPartDoc::SetFrameMaker(&frames);
        frames.OpenPartFrame(*doc);
        sheet = store().create<ZVLayout>(1.0, "Sheet", "", true, 11.0, 8.5, true);
        doc->GetDatabase()->add_layout(sheet);
        views = store().create<ZVLevel>(nullptr, "Views", 1, true, true, true);
        ASSERT_EQ(sheet->AddLevel(views), 0);
        front = Place(store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front"), {-4, 0, 0});
        section = Place(store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), front, nullptr), {4, 0, 0});
        doc->PurgeUndo(true);
        doc->LoadLayout(sheet);
        ASSERT_TRUE(doc->InLayoutMode());
        ASSERT_EQ(sheet->SetActiveLevel(views), 0);  // what the commands make goes on the sheet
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
        ZVSectionViewCommand::s_method = 0;
        ZVSectionViewCommand::SetSheetFactory([this](ZVPartDoc&, ZVCuttingPlaneLine&, ZVSectionView&, bool,
                                                     const ZVSectionViewChoices&) {
            ++sheets;
            return std::unique_ptr<ZVSectionViewSheetPort>();  // no sheet: the command ends there
        });
    }
    void TearDown() override {
        ZVSectionViewCommand::SetSheetFactory(nullptr);
        doc->SetActiveView(nullptr);
        doc->RemoveView(sheetView.get());
        sheetView.reset();
        sheetHView.reset();
        if (doc->InLayoutMode()) doc->LoadLayout(nullptr);
        doc->SetModelFrame(nullptr);
        doc->SetLayoutFrame(nullptr);
        ZVPartDoc::SetFrameMaker(nullptr);
        ZVCreateFixture::TearDown();
    }
    // A 2 x 2 view of the model's level about `place`, its border shown.
    template <class V>
    V* Place(V* view, const ZVCoord& place) {
        EXPECT_EQ(view->SetHalfSizes(1, 1), 0);
        view->ShowBorder(true);
        view->SetPosition(&place, nullptr, false);
        EXPECT_TRUE(view->add_level(level));
        views->add_entity(view);
        return view;
    }
    // The sheet of the section commands answered OK with `chosen` and the label offered.
    void AnswerSheet(const ZVSectionViewChoices& chosen) {
        ZVSectionViewCommand::SetSheetFactory([chosen](ZVPartDoc&, ZVCuttingPlaneLine&, ZVSectionView&, bool,
                                                       const ZVSectionViewChoices& offered) {
            struct Ok final : ZVSectionViewSheetPort {
                ZVSectionViewChoices c;
                int Show() override { return 1; }
                ZVSectionViewChoices Choices() const override { return c; }
            };
            auto sheet = std::make_unique<Ok>();
            sheet->c = chosen;
            sheet->c.label = offered.label;
            return std::unique_ptr<ZVSectionViewSheetPort>(std::move(sheet));
        });
    }
    // A plate made in the model, as a user makes it: back in the model, then on the sheet again.
    // The views were drawn before the plate was made: the front view draws what it shows again,
    // so that the plate can be picked through it.
    ZVSolid* MakePlate() {
        doc->LoadLayout(nullptr);
        auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 1, 1, 1);
        EXPECT_TRUE(box.ok());
        if (!box.ok()) return nullptr;
        ZVSolid* plate = doc->InsertBody(*box);
        doc->LoadLayout(sheet);
        EXPECT_EQ(sheet->SetActiveLevel(views), 0);
        front->backup_view_geometry();
        front->OnUpdate();
        return plate;
    }
    // 41488 through the front view: a line across the plate at x = 0.5, the plate picked through
    // the view, the section placed at (8, 3). The section made, or null.
    ZVSectionView* CutThroughFront() {
        ZVCoord a(0.5, -0.5, 0), b(0.5, 0, 0), c(0.5, 0.5, 0);
        for (ZVCoord* p : {&a, &b, &c}) front->ToWorld(*p);
        const auto at = [](const ZVCoord& p) {
            return "click active " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " 0\n";
        };
        Run("command 41488\n" + ClickOn(front) + at(b) + at(a) + at(c) +
            "menu 3\nmenu 1\nclick active -9 -9 0\nclick active 9 9 0\naccept\nclick active 8 3 0\n");
        std::vector<ZVSectionView*> made;
        for (ZVEntity* e : views->entities())
            if (auto* v = ZVSectionView::downcast(e); v && v != section) made.push_back(v);
        EXPECT_EQ(made.size(), 1u) << Player()->Error();
        return made.size() == 1 ? made[0] : nullptr;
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
    ZVDrawInst* front = nullptr;
    ZVSectionView* section = nullptr;
    std::unique_ptr<HBaseView> sheetHView;
    std::unique_ptr<ZVLayoutViewCore> sheetView;
    int sheets = 0;
};

}  // namespace

TEST_F(SectionViewLayout, ASectionViewIsRefusedAsTheDrawingViewAndADrawingViewIsTaken) {
    for (unsigned id : {ZVSectionViewCommand::kLineId, ZVSectionViewCommand::kViewId}) {
        SCOPED_TRACE(id);
        sheets = 0;
        host.boxes.Clear();
        Run("command " + std::to_string(id) + "\n" + ClickOn(section));
        EXPECT_EQ(sheets, 0);
        ASSERT_EQ(host.boxes.Shown().size(), 1u);
        EXPECT_EQ(host.boxes.Shown()[0].text, ZVWinApp::LoadString(ZVSectionViewCommand::kNotHere));
        EXPECT_NE(Player()->Error().find(ZVWinApp::LoadString(ZVSectionViewCommand::kViewPrompt)), std::string::npos)
            << "asked again: " << Player()->Error();

        host.boxes.Clear();
        Run("command " + std::to_string(id) + "\n" + ClickOn(section) + ClickOn(front));
        EXPECT_EQ(sheets, 1) << "the drawing view taken: on to the sheet";
        EXPECT_EQ(host.boxes.Shown().size(), 1u);
    }
}

// 41488 through a front view at scale 2: the line is drawn on the sheet, the plate picked through
// the view (the view made active for the solids prompt), and the projected section takes the front
// view's scale and stays linked to its line.
TEST_F(SectionViewLayout, AProjectedSectionTakesTheScaleOfItsDrawingView) {
    ZVSolid* plate = MakePlate();
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->Parent(), level) << "a model solid";
    front->SetScale(2.0);
    ZVSectionViewChoices chosen;
    chosen.showTitle = false;
    chosen.projected = true;
    AnswerSheet(chosen);
    ZVSectionView* made = CutThroughFront();
    ASSERT_NE(made, nullptr);
    EXPECT_DOUBLE_EQ(made->GetScale(), 2.0);
    EXPECT_EQ(made->GetPrimaryInstance(), front);
    ASSERT_NE(made->GetCuttingPlaneLine(), nullptr);
    EXPECT_EQ(made->GetCuttingPlaneLine()->GetSectionView(), made) << "linked in a layout";
    EXPECT_EQ(sheet->GetActiveInstance(), front) << "the solids were picked through the front view";
}

// The sheet's tangent-lines choice reaches the section it places: off, where a new view shows them.
TEST_F(SectionViewLayout, TheSectionTakesTheSheetsTangentLinesChoice) {
    ZVSolid* plate = MakePlate();
    ASSERT_NE(plate, nullptr);
    ZVSectionViewChoices chosen;
    chosen.showTitle = false;
    chosen.tangentLines = false;
    AnswerSheet(chosen);
    ZVSectionView* made = CutThroughFront();
    ASSERT_NE(made, nullptr);
    EXPECT_FALSE(made->ShowTangentLines());
}

// The title of a section cut on a sheet, in the build's fonts: "SECTION" and "A-A" (the line's
// label doubled) in the part's active note height (the second twice as high), side by side under
// the section's border a character apart, centred on the view, their bottoms level and the taller
// one's top half its height below the border.
TEST_F(SectionViewLayout, TheTitleStandsUnderTheSectionInTheActiveNoteHeight) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    struct Fonts {
        ~Fonts() { ZVFontManager::Terminate(); }
    } fonts;
    ZVNoteAttrib active;
    doc->HandleNoteAttrib(active, nullptr, true);
    active.height = 0.2;
    doc->SetNoteAttrib(active, true);
    ASSERT_NE(MakePlate(), nullptr);
    ZVSectionViewChoices chosen;
    chosen.showTitle = true;
    chosen.title = "SECTION";
    AnswerSheet(chosen);
    ZVSectionView* made = CutThroughFront();
    ASSERT_NE(made, nullptr);
    ZVNote* first = made->GetFirstNote();
    ZVNote* second = made->GetSecondNote();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(made->GetText1(), "SECTION");
    ASSERT_NE(made->GetCuttingPlaneLine(), nullptr);
    const std::string label = made->GetCuttingPlaneLine()->GetLabel();
    EXPECT_EQ(made->GetText2(), label + "-" + label);
    EXPECT_DOUBLE_EQ(first->GetHeight(), 0.2) << "the active note height";
    EXPECT_DOUBLE_EQ(second->GetHeight(), 0.4);

    ZVCoord low, high, low1, high1, low2, high2;
    ASSERT_EQ(made->BBox(low, high, nullptr, nullptr), 0);
    ASSERT_EQ(first->BBox(low1, high1, nullptr, nullptr), 0);
    ASSERT_EQ(second->BBox(low2, high2, nullptr, nullptr), 0);
    ASSERT_LT(low.y(), high.y()) << "the section has a border";
    ASSERT_GT(high1.x() - low1.x(), 0.2) << "the text measured in its font";
    constexpr double kTol = 1e-9;
    EXPECT_NEAR(low1.y(), low2.y(), kTol) << "bottoms level";
    EXPECT_NEAR(std::max(high1.y(), high2.y()), low.y() - 0.2, kTol) << "half the second height below";
    EXPECT_LT(high1.x(), low2.x()) << "the first note to the left of the second";
    EXPECT_NEAR(low2.x() - high1.x(), 0.2 * first->GetAspect(), kTol) << "a character width apart";
    const double centre = (low.x() + high.x()) / 2;
    EXPECT_NEAR((low1.x() + high2.x()) / 2, centre, kTol) << "centred on the view";
}

// The section page's pick buttons pick through the section's drawing view: its primary view, or
// without one the view its cutting-plane line lies in. That view becomes the active one and the
// plate, seen only through it, is taken.
TEST_F(SectionViewLayout, ThePagesSolidPicksGoThroughTheSectionsDrawingView) {
    ZVSolid* plate = MakePlate();
    ASSERT_NE(plate, nullptr);
    auto* line = store().create<ZVCuttingPlaneLine>();
    views->add_entity(line);
    front->Tag(line);
    ASSERT_EQ(line->GetDrawInst(), front);
    auto* unplaced = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr);
    views->add_entity(unplaced);
    unplaced->SetCuttingPlaneLine(line);
    for (ZVSectionView* view : {section, unplaced}) {
        SCOPED_TRACE(view == section ? "primary view" : "the line's view");
        sheet->SetActiveInstance(nullptr);
        std::vector<ZVSolid*> solids;
        Play("menu 3\nmenu 1\nclick active -9 -9 0\nclick active 9 9 0\naccept\n");
        EXPECT_EQ(ZVSectionViewCommand::PickSolids(*doc, *view, false, solids, {}), 0) << Player()->Error();
        EXPECT_EQ(solids, std::vector<ZVSolid*>{plate});
        EXPECT_EQ(sheet->GetActiveInstance(), front);
    }
}

// The solids to cut are picked through a view that removes hidden lines as through any other: a
// click on one of the plate's lines, and every solid the view shows (All), take the plate.
TEST_F(SectionViewLayout, TheSolidsToCutArePickedThroughAHiddenLineView) {
    ZVSolid* plate = MakePlate();
    ASSERT_NE(plate, nullptr);
    ZVHiddenLineService& service = ZVHiddenLineService::Get();
    service.SetThreadCount(1);
    ASSERT_EQ(front->SetRendering(ZVS::RenderHiddenLinesOff), 0);
    doc->NoteState(true);
    ASSERT_TRUE(service.WaitAll(&store()));
    (void)service.InstallFinished();
    ASSERT_GT(front->hlr_list_size(), 0u) << "the view shows the plate by its hidden-line output";
    auto* line = store().create<ZVCuttingPlaneLine>();
    views->add_entity(line);
    front->Tag(line);
    auto* cut = store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), front, nullptr);
    views->add_entity(cut);
    cut->SetCuttingPlaneLine(line);
    // The plate's right edge, model x = 1, as the front view shows it.
    ZVCoord edge(1, 0.5, 0);
    front->ModelToLayout(edge);
    const std::string click =
        "click active " + std::to_string(edge.x()) + " " + std::to_string(edge.y()) + " 0\naccept\n";
    struct Case {
        const char* what;
        std::string script;
    };
    const Case cases[] = {{"a click", click}, {"all", "menu 8\naccept\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sheet->SetActiveInstance(nullptr);
        host.boxes.Clear();
        std::vector<ZVSolid*> solids;
        Play(c.script);
        EXPECT_EQ(ZVSectionViewCommand::PickSolids(*doc, *cut, false, solids, {}), 0) << Player()->Error();
        EXPECT_EQ(solids, std::vector<ZVSolid*>{plate});
        for (const ZVMessageBoxRequest& r : host.boxes.Shown()) ADD_FAILURE() << r.text;
    }
}

// A section command that ends at the solids to cut takes its finished cutting-plane line out of the
// part again; one that ends at the section's place keeps the line, as a line alone.
TEST_F(SectionViewLayout, ASectionCommandEndedAtTheSolidsLeavesNoCuttingPlaneLine) {
    ASSERT_NE(MakePlate(), nullptr);
    ZVSectionViewChoices chosen;
    chosen.showTitle = false;
    AnswerSheet(chosen);
    ZVCoord a(0.5, -0.5, 0), b(0.5, 0, 0), c(0.5, 0.5, 0);
    for (ZVCoord* p : {&a, &b, &c}) front->ToWorld(*p);
    const auto at = [](const ZVCoord& p) {
        return "click active " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " 0\n";
    };
    const std::string line = "command 41488\n" + ClickOn(front) + at(b) + at(a) + at(c);
    const std::string plate = "menu 3\nmenu 1\nclick active -9 -9 0\nclick active 9 9 0\naccept\n";
    struct Case {
        const char* what;
        std::string ending;
        std::size_t lines;
    };
    const Case cases[] = {
        {"escaped at the solids", "escape\n", 0},
        {"backed up to the last end, then escaped", "backup\nescape\n", 0},
        {"escaped at the place", plate + "escape\n", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        doc->PurgeUndo(true);
        Run(line + k.ending);
        // The line is tagged to the view it was drawn in; none is anywhere else.
        std::vector<ZVCuttingPlaneLine*> lines;
        for (const std::vector<ZVEntity*>& list : {views->entities(), level->entities(), front->GetTaggedEntities()})
            for (ZVEntity* e : list)
                if (auto* l = ZVCuttingPlaneLine::downcast(e)) lines.push_back(l);
        EXPECT_EQ(lines.size(), k.lines) << Player()->Error();
        for (ZVCuttingPlaneLine* l : lines) g_forget(l);
    }
}

// The line goes on the sheet even when the sheet's pages name a level of the model: it is tagged to
// the view it was drawn in, and nothing of it lands in the model.
TEST_F(SectionViewLayout, TheLineOfASectionIsDrawnOnTheSheetNotInTheModel) {
    ASSERT_NE(MakePlate(), nullptr);
    ZVSectionViewChoices chosen;
    chosen.showTitle = false;
    chosen.level = level;  // a level of the model
    AnswerSheet(chosen);
    ZVSectionView* made = CutThroughFront();
    ASSERT_NE(made, nullptr);
    ZVCuttingPlaneLine* line = made->GetCuttingPlaneLine();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetDrawInst(), front);
    EXPECT_EQ(line->GetLayout(), sheet);
    for (ZVEntity* e : level->entities()) EXPECT_EQ(ZVCuttingPlaneLine::downcast(e), nullptr) << "in the model";
}
