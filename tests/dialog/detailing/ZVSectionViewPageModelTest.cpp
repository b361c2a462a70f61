// The section view page without its controls: scale texts, what the checks enable, the notes it
// makes and deletes, and a projected view cut again at the first Apply after a change.
#include "dialog/detailing/ZVSectionViewPageModel.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerPrimitives.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SectionViewPage : public ZVDetailingFixture {
protected:
    void SetUp() override {
        ZVDetailingFixture::SetUp();
        line = Add(store().create<ZVCuttingPlaneLine>());
        for (unsigned k = 0; k < 3; ++k) {
            line->AddPosition(k == 1 ? 1 : 0);
            line->SetCoord(k, ZVCoord(5, -20 + 20.0 * k, 0));
        }
        line->SetLabel("C");
        view = Add(store().create<ZVSectionView>(nullptr, ZVEntityAttrib(), nullptr, nullptr));
        view->SetCuttingPlaneLine(line);
        line->SetSectionView(view);
    }
    ZVCuttingPlaneLine* line = nullptr;
    ZVSectionView* view = nullptr;
};

TEST_F(SectionViewPage, ScaleTextsGiveTheirRatioAndAZeroDivisorIsRefused) {
    ZVSectionViewPageModel page(view, false, true);
    struct Case {
        const char* text;
        bool taken;
        double scale;
    };
    for (const Case& c : {Case{"2:1", true, 2}, Case{"1:4", true, 0.25}, Case{"3", true, 3},
                          Case{"1:0", false, 3}, Case{"x:", false, 3}}) {
        SCOPED_TRACE(c.text);
        host.boxes.Clear();
        EXPECT_EQ(page.ChooseScale(c.text), c.taken);
        EXPECT_DOUBLE_EQ(page.Scale(), c.scale);
        EXPECT_EQ(host.boxes.Shown().size(), c.taken ? 0u : 1u) << "message 4948";
    }
    EXPECT_EQ(page.ScaleText(), "3") << "a refused text leaves the one before";
}

TEST_F(SectionViewPage, HiddenLinesOffTakesTangentLinesOffAndChecksEnableTheirFields) {
    ZVSectionViewPageModel page(view, false, false);
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kScale)) << "projected";
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kReprocessLayout)) << "no sheet shown";
    EXPECT_FALSE(page.IsShown(ZVSectionViewPageModel::kSelectOthers)) << "editing";
    page.SetDrawHLR(false);
    EXPECT_FALSE(page.TangentLines());
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kTangent));
    page.SetTangentLines(true);
    EXPECT_FALSE(page.TangentLines()) << "disabled";
    page.SetDrawHatches(false);
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kSpacing));
    EXPECT_FALSE(page.SetHatchSpacing(0.0005));
    EXPECT_FALSE(page.SetHatchSpacing(2000));
    EXPECT_DOUBLE_EQ(page.HatchSpacing(), view->GetHatchSpacing());
    page.SetReprocess(1);
    EXPECT_TRUE(page.IsEnabled(ZVSectionViewPageModel::kFlatten));
}

TEST_F(SectionViewPage, ShowLabelsMakesAndDeletesTheNotesAndAnEmptyTitleDeletesOnlyTheFirst) {
    {
        ZVSectionViewPageModel page(view, false, false);
        page.SetShowLabels(true);
        page.SetTitle("SECTION");
        ASSERT_TRUE(page.OnApply());
    }
    ASSERT_NE(view->GetFirstNote(), nullptr);
    ASSERT_NE(view->GetSecondNote(), nullptr);
    EXPECT_EQ(view->GetText1(), "SECTION");
    EXPECT_EQ(view->GetText2(), "C-C");
    {
        ZVSectionViewPageModel page(view, false, false);
        EXPECT_TRUE(page.ShowLabels());
        page.SetShowLabels(false);
        ASSERT_TRUE(page.OnApply());
    }
    EXPECT_EQ(view->GetFirstNote(), nullptr);
    EXPECT_EQ(view->GetSecondNote(), nullptr);
    {
        ZVSectionViewPageModel page(view, false, false);
        page.SetShowLabels(true);
        page.SetTitle("");
        ASSERT_TRUE(page.OnApply());
    }
    EXPECT_EQ(view->GetFirstNote(), nullptr);
    EXPECT_NE(view->GetSecondNote(), nullptr);
}

TEST_F(SectionViewPage, AProjectedViewIsCutAgainAtTheFirstApplyAfterAChange) {
    auto box = ZVModellerPrimitives::Box(ZVCoord(0, 0, 0), 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc.InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    view->SetSectionedSolids({solid});
    view->SetRecutPending(false);
    ZVSectionViewPageModel page(view, false, false);
    EXPECT_FALSE(page.OnApply()) << "nothing changed";
    EXPECT_TRUE(view->GetAllEntities().empty());
    page.SetDrawHatches(true);  // any change
    ASSERT_TRUE(page.OnApply());
    EXPECT_FALSE(view->GetAllEntities().empty()) << "cut";
    EXPECT_FALSE(page.RecutWanted());
}

}  // namespace
