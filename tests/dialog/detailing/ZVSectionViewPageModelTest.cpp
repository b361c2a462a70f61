// The section view page without its controls: scale texts, what the checks enable, the notes it
// makes and deletes, and a projected view cut again at the first Apply after a change.
#include "dialog/detailing/sections/ZVSectionViewPageModel.h"

#include "dialog/detailing/sections/ZVSectionViewEditSheets.h"
#include "dialog/detailing/sections/ZVSectionViewLabelFormatPageModel.h"
#include "dialog/options/ZVSubAttrPage.h"
#include "entities/text/ZVNote.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "services/ZVWinApp.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <limits>

#include <string>

namespace {

// Each test starts from a three-position cutting plane line labelled C and a section view that
// cuts no solids yet. The two point at each other, and the tests rely on both directions: the view
// takes its second label from the line, and the line's sheet reaches the view's second note.
class SectionViewPage : public ZVDetailingFixture {
protected:
    void SetUp() override {
        ZVDetailingFixture::SetUp();
        line = Add(store().create<ZVCuttingPlaneLine>());
        // The positions come out at (5, -20), (5, 0) and (5, 20). Only the middle one gets use 1.
        // The position list test expects exactly these coordinates and uses, so changing them here
        // breaks it.
        for (unsigned k = 0; k < 3; ++k) {
            line->AddPosition(k == 1 ? 1 : 0);
            line->SetCoord(k, ZVCoord(5, -20 + 20.0 * k, 0));
        }
        // This label is where the second note's text "C-C" comes from in the label tests.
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
    // All cases run on one page, so their order matters. "3" is the last text taken, which is why
    // both refused cases still expect a scale of 3.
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

// A typed scale is read as the view takes it, in single precision; typed numbers that give no
// scale are refused with message 4948 as a chosen one is, and the view keeps its scale.
TEST_F(SectionViewPage, ATypedScaleIsReadInSinglePrecisionAndAZeroDivisorIsRefused) {
    struct Case {
        const char* text;
        double scale;  // the view's scale after Apply
        bool message;
    };
    // Each case resets the view to 1.0 and builds a new page, so nothing carries over. The value
    // for "1:3" is one third rounded to a float, and it differs from the double at the eighth
    // decimal. The exact comparison below therefore fails if the scale is kept in double
    // precision. "abc" is not refused: Apply succeeds, no box appears and the scale stays 1.0.
    for (const Case& c : {Case{"1:3", 0.3333333432674408, false}, Case{"2:1", 2.0, false}, Case{"1:0", 1.0, true},
                          Case{"0", 1.0, true}, Case{"abc", 1.0, false}}) {
        SCOPED_TRACE(c.text);
        (void)view->SetScale(1.0);
        host.boxes.Clear();
        ZVSectionViewPageModel page(view, false, true);
        // The scale field is disabled while the view is projected, so projection goes off before a
        // scale is typed.
        page.SetProjected(false);
        page.TypeScale(c.text);
        // Typing reports nothing by itself. The text is judged in OnApply, which returns false
        // when it gives no scale.
        EXPECT_EQ(page.OnApply(), !c.message);
        EXPECT_EQ(view->GetScale(), c.scale);
        ASSERT_EQ(host.boxes.Shown().size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(host.boxes.Shown()[0].text, ZVWinApp::LoadString(ZVSectionViewPageModel::kBadScale));
            EXPECT_EQ(page.ScaleText(), "1:1") << "the kept scale's text comes back";
            // A refused Apply leaves the page modified, so its changes are still waiting for the
            // next one.
            EXPECT_TRUE(page.Modified());
        }
    }
}

TEST_F(SectionViewPage, HiddenLinesOffTakesTangentLinesOffAndChecksEnableTheirFields) {
    ZVSectionViewPageModel page(view, false, false);
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kScale)) << "projected";
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kReprocessLayout)) << "no sheet shown";
    EXPECT_FALSE(page.IsShown(ZVSectionViewPageModel::kSelectOthers)) << "editing";
    page.SetDrawHLR(false);
    EXPECT_FALSE(page.TangentLines());
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kTangent));
    // Setting a disabled check has no effect: with hidden lines off, tangent lines still read as
    // off after this call.
    page.SetTangentLines(true);
    EXPECT_FALSE(page.TangentLines()) << "disabled";
    page.SetDrawHatches(false);
    EXPECT_FALSE(page.IsEnabled(ZVSectionViewPageModel::kSpacing));
    // A refused spacing must not be stored, so the page still reads the view's own value after
    // both calls.
    EXPECT_FALSE(page.SetHatchSpacing(0.0005));
    EXPECT_FALSE(page.SetHatchSpacing(2000));
    EXPECT_DOUBLE_EQ(page.HatchSpacing(), view->GetHatchSpacing());
    page.SetReprocess(1);
    EXPECT_TRUE(page.IsEnabled(ZVSectionViewPageModel::kFlatten));
}

// Each block builds a new page on the same view, so what a later page shows can only come from
// what the earlier Apply left in the view.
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
        // Nothing set this check on the new page. It is on because the view has its notes from the
        // first block.
        EXPECT_TRUE(page.ShowLabels());
        page.SetShowLabels(false);
        ASSERT_TRUE(page.OnApply());
    }
    EXPECT_EQ(view->GetFirstNote(), nullptr);
    EXPECT_EQ(view->GetSecondNote(), nullptr);
    {
        ZVSectionViewPageModel page(view, false, false);
        page.SetShowLabels(true);
        // The view has no notes at this point, so turning labels on with an empty title yields the
        // second note alone.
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
    // Cleared after the solids are set, so that the page opens with no cut owed. Otherwise the
    // first OnApply below could not show that an unchanged page does nothing.
    view->SetRecutPending(false);
    ZVSectionViewPageModel page(view, false, false);
    // False here means there was nothing to apply, and no message is involved. The scale tests get
    // the same result for a refused text.
    EXPECT_FALSE(page.OnApply()) << "nothing changed";
    EXPECT_TRUE(view->GetAllEntities().empty());
    page.SetDrawHatches(true);  // any change
    ASSERT_TRUE(page.OnApply());
    EXPECT_FALSE(view->GetAllEntities().empty()) << "cut";
    // Once the cut is made the page no longer asks for one, so a later Apply does not owe another.
    EXPECT_FALSE(page.RecutWanted());
}

// The label format page: the first format goes to the first note, the second to the second note and
// the line's labels, the standard to the line; a note the user moved stays that far from its ideal
// place, and values a text cannot have are refused.
TEST_F(SectionViewPage, TheLabelFormatsGoToTheirNotesAndTheLineAndAMovedNoteKeepsItsOffset) {
    // Setting the texts is what creates the two notes, so this must come before they are fetched.
    view->SetText1("SECTION");
    view->SetText2("C-C", nullptr);
    ZVNote* first = view->GetFirstNote();
    ZVNote* second = view->GetSecondNote();
    ASSERT_TRUE(first && second);
    // Moves the second note one unit to the right, as a user would. The offsets measured next are
    // the baseline for the check after OnApply.
    second->MoveBase(ZVMatrix(), second->GetWorldCoord() + ZVCoord(1, 0, 0));
    ZVCoord o1, o2;
    view->CalcNoteUserOffsets(o1, o2);

    ZVSectionViewLabelFormatPageModel page(view, line);
    ZVNoteAttrib a1, a2;
    ZVSectionViewLabelFormatPageModel::LoadedFormats(view, line, a1, a2);
    page.SetLabelFormats(a1, a2);
    EXPECT_DOUBLE_EQ(page.Second().height, second->GetHeight()) << "the second note's own height";
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN and infinity need their own cases: every ordered comparison with NaN is false, so a
    // plain "not above zero" test lets it through, and infinity is above zero.
    for (double bad : {0.0, -1.0, nan, std::numeric_limits<double>::infinity()}) {
        EXPECT_FALSE(page.SetHeight(true, bad)) << bad;
        EXPECT_FALSE(page.SetAspect(false, bad)) << bad;
    }
    EXPECT_FALSE(page.SetSlantDegrees(true, nan));
    EXPECT_FALSE(page.SetStandard(5));
    // The flag picks the format: false is the first note's, true is the one shared by the second
    // note and the line's labels.
    ASSERT_TRUE(page.SetHeight(false, 0.5));
    ASSERT_TRUE(page.SetHeight(true, 0.8));
    ASSERT_TRUE(page.SetSlantDegrees(true, -15));
    // Slants read back as a positive angle: -15 + 360 = 345.
    EXPECT_NEAR(ZVSectionViewLabelFormatPageModel::SlantDegrees(page.Second()), 345, 1e-9);
    page.SetUnderline(true, true);
    ASSERT_TRUE(page.SetStandard(2));
    page.OnApply();

    EXPECT_DOUBLE_EQ(first->GetHeight(), 0.5);
    EXPECT_DOUBLE_EQ(second->GetHeight(), 0.8);
    EXPECT_DOUBLE_EQ(line->GetHeight(), 0.8);
    EXPECT_TRUE(second->GetUnderlined());
    EXPECT_TRUE(line->GetUnderlined());
    EXPECT_FALSE(first->GetUnderlined());
    EXPECT_EQ(line->GetStandard(), 2);
    ZVCoord p1, p2;
    view->CalcNoteUserOffsets(p1, p2);
    EXPECT_NEAR(p2[0], o2[0], 1e-9) << "the moved note stays as far right of its new ideal place";
    // Guards the comparison above, which would also hold if both offsets were zero. The note was
    // moved by 1, so its offset has to stay near 1.
    EXPECT_GT(p2[0], 0.9);
    EXPECT_NEAR(p1[0], o1[0], 1e-9);

    // With no view there is no first note to format, so that group is off, while the line's
    // standard can still be chosen.
    ZVSectionViewLabelFormatPageModel lineOnly(nullptr, line);
    EXPECT_FALSE(lineOnly.FirstGroupEnabled());
    EXPECT_TRUE(lineOnly.StandardEnabled());
}

// The edit sheets: OK applies every page, shown or not; the pages each sheet holds.
TEST_F(SectionViewPage, TheEditSheetsApplyTheirPagesAtOK) {
    view->SetText1("SECTION");
    view->SetText2("C-C", nullptr);
    {
        ZVSectionViewEditSheet sheet(*view);
        EXPECT_EQ(sheet.PositionName(), "SectionViewEdit");
        ASSERT_EQ(sheet.AttribPages().size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(sheet.AttribPages()[k]->Index(), k);
        // The two changes sit on different pages and the sheet is never shown, so both reach the
        // view only if OK applies every page.
        sheet.ViewModel().SetTitle("CUT");
        ASSERT_TRUE(sheet.FormatModel().SetHeight(true, 0.7));
        sheet.done(QDialog::Accepted);
    }
    EXPECT_EQ(view->GetText1(), "CUT");
    ASSERT_NE(view->GetSecondNote(), nullptr);
    EXPECT_DOUBLE_EQ(view->GetSecondNote()->GetHeight(), 0.7);

    struct Case {
        unsigned char standard;
        std::size_t attribPages;  // the elbows' page only for the ISO-like standards
    };
    for (const Case& c : {Case{0, 3}, Case{2, 4}, Case{4, 4}, Case{1, 3}}) {
        line->SetStandard(c.standard);
        ZVCuttingPlaneLineEditSheet sheet(*line);
        EXPECT_EQ(sheet.PositionName(), "CuttingPlaneLineEdit");
        EXPECT_EQ(sheet.AttribPages().size(), c.attribPages) << int(c.standard);
        sheet.done(QDialog::Rejected);
    }
    ZVCuttingPlaneLineEditSheet sheet(*line);
    // A typed label is stored in upper case: "d" ends up as "D" on the line.
    ASSERT_TRUE(sheet.LineModel().TypeLabel("d"));
    ASSERT_TRUE(sheet.FormatModel().SetHeight(true, 0.9));
    sheet.done(QDialog::Accepted);
    EXPECT_EQ(line->GetLabel(), "D");
    EXPECT_DOUBLE_EQ(line->GetHeight(), 0.9);
    EXPECT_DOUBLE_EQ(view->GetSecondNote()->GetHeight(), 0.9) << "the second label's format is the line's";
}

// The line's sheet lists each position's use and where it lies; its pick button asks for the
// selected position's new point (and only with a selection): a point taken moves that position
// and is applied at OK, a pick that ends otherwise leaves the line.
TEST_F(SectionViewPage, TheLinesPositionsShowTheirUseAndThePickButtonMovesTheSelectedOne) {
    ZVCuttingPlaneLineEditSheet sheet(*line);
    QTreeWidget* list = sheet.PositionList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    ASSERT_EQ(list->columnCount(), 2);
    EXPECT_EQ(list->headerItem()->text(0).toStdString(), ZVWinApp::LoadString(10734));
    EXPECT_EQ(list->headerItem()->text(1).toStdString(), ZVWinApp::LoadString(10735));
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const unsigned use = row == 1 ? 1 : 0;
        // The use selects the string: 10884 for the two end positions, 10885 for the middle one.
        EXPECT_EQ(list->topLevelItem(row)->text(0).toStdString(), ZVWinApp::LoadString(10884 + use));
        const std::string y = row == 0 ? "-20" : row == 1 ? "0" : "20";
        EXPECT_EQ(list->topLevelItem(row)->text(1).toStdString(), ZVWinApp::FormatString(10889, {"5", y}))
            << "a free position";
    }
    std::vector<unsigned> asked;
    int answer = 0;
    // Stands in for the interactive pick. It moves the line's point itself and returns 0 when a
    // point was taken. The variable answer is captured by reference, so the test can change the
    // outcome between clicks.
    sheet.SetPointPicker([&](ZVCuttingPlaneLine& picked, unsigned index) {
        asked.push_back(index);
        if (answer == 0) picked.SetCoord(index, ZVCoord(7, 1, 0));
        return answer;
    });
    list->setCurrentItem(list->topLevelItem(1));
    ASSERT_TRUE(sheet.PickButton()->isEnabled());
    // The pick that takes nothing goes first, while the position is still at (5, 0) and no change
    // is recorded. Run after the successful pick, it could not show that the line is left alone.
    answer = 13;  // backed up
    sheet.PickButton()->click();
    EXPECT_EQ(line->GetCoord(1), ZVCoord(5, 0, 0));
    EXPECT_FALSE(sheet.LineModel().PositionsChanged());
    answer = 0;
    sheet.PickButton()->click();
    EXPECT_EQ(asked, (std::vector<unsigned>{1, 1}));
    EXPECT_EQ(line->GetCoord(1), ZVCoord(7, 1, 0));
    EXPECT_TRUE(sheet.LineModel().PositionsChanged());
    EXPECT_EQ(sheet.PositionList()->topLevelItem(1)->text(1).toStdString(), ZVWinApp::FormatString(10889, {"7", "1"}));
    list->setCurrentItem(nullptr);
    EXPECT_FALSE(sheet.PickButton()->isEnabled()) << "nothing selected";
    // Called directly because a disabled button ignores clicks. The method must check the
    // selection itself, so the picker is still asked only twice.
    sheet.PickPosition();
    EXPECT_EQ(asked.size(), 2u);
    sheet.done(QDialog::Accepted);
    EXPECT_FALSE(sheet.LineModel().PositionsChanged()) << "the view heard of the change";
}

// OK on the view's sheet with a typed scale that gives no scale says so and keeps the sheet and
// the view as they were; the scale's text comes back.
TEST_F(SectionViewPage, TheViewsSheetStaysOpenOnATypedZeroScale) {
    (void)view->SetScale(0.5);
    view->SetProjected(false);
    ZVSectionViewEditSheet sheet(*view);
    sheet.ViewModel().TypeScale("1:0");
    host.boxes.Clear();
    // -1 is neither Accepted nor Rejected, so finding it afterwards proves that done() returned
    // without closing the sheet.
    sheet.setResult(-1);
    sheet.done(QDialog::Accepted);
    EXPECT_EQ(sheet.result(), -1) << "not closed";
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, ZVWinApp::LoadString(ZVSectionViewPageModel::kBadScale));
    EXPECT_EQ(view->GetScale(), 0.5);
    EXPECT_EQ(sheet.ViewModel().ScaleText(), "1:2");
    // The same sheet must still work after the refusal. One quarter is exact in single precision,
    // so the equality check below holds.
    sheet.ViewModel().TypeScale("1:4");
    sheet.done(QDialog::Accepted);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(view->GetScale(), 0.25);
}

// The section view page's pick buttons: the cut solids are picked again from the view's set, the
// other solids with the cut ones locked; a finished pick replaces that set and asks for a new cut, a
// pick that ends otherwise (Escape) leaves everything. The hatch page offers no line style.
TEST_F(SectionViewPage, ThePickButtonsReplaceTheViewsSolidSets) {
    std::vector<ZVSolid*> solids;
    // Boxes of size 10 placed 20 apart, so the three solids never touch.
    for (int k = 0; k < 3; ++k) {
        auto box = ZVModellerPrimitives::Box(ZVCoord(20.0 * k, 0, 0), 10, 10, 10);
        ASSERT_TRUE(box.ok());
        solids.push_back(doc.InsertBody(*box));
        ASSERT_NE(solids.back(), nullptr);
    }
    view->SetSectionedSolids({solids[0]});
    ZVSectionViewEditSheet sheet(*view);
    struct Asked {
        bool others;
        std::vector<ZVSolid*> from, locked;
    };
    std::vector<Asked> asked;
    int answer = 0;
    std::vector<ZVSolid*> picked;
    sheet.SetSolidPicker([&](bool others, std::vector<ZVSolid*>& set, const std::vector<ZVSolid*>& locked) {
        // Recorded before the set is overwritten, and by value, so each entry keeps what the sheet
        // offered at that click.
        asked.push_back({others, set, locked});
        if (answer == 0) set = picked;
        return answer;
    });
    picked = {solids[0], solids[1]};
    ASSERT_NE(sheet.PickButton(false), nullptr);
    sheet.PickButton(false)->click();
    // The cut solids were replaced by the first click, so this pick must find solids 0 and 1
    // locked, not just solid 0.
    picked = {solids[2]};
    sheet.PickButton(true)->click();
    answer = 14;  // Escape
    picked = {};
    sheet.PickButton(false)->click();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_FALSE(asked[0].others);
    EXPECT_EQ(asked[0].from, std::vector<ZVSolid*>{solids[0]});
    EXPECT_TRUE(asked[0].locked.empty());
    EXPECT_TRUE(asked[1].others);
    EXPECT_TRUE(asked[1].from.empty());
    EXPECT_EQ(asked[1].locked, (std::vector<ZVSolid*>{solids[0], solids[1]}));
    // The sheet is still open here: a finished pick goes into the view at once and does not wait
    // for OK. The set also survived the Escape pick.
    EXPECT_EQ(view->GetSectionedSolids(), (std::vector<ZVSolid*>{solids[0], solids[1]}));
    EXPECT_EQ(view->GetOtherSolids(), std::vector<ZVSolid*>{solids[2]});
    EXPECT_TRUE(sheet.ViewModel().RecutWanted());

    ASSERT_EQ(sheet.AttribPages().size(), 3u);
    // Page 2 holds the hatch attributes, the only one of the three without a line style.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(sheet.AttribPages()[k]->Values().styleAllowed, k != 2) << k;
    ZVEntityAttrib hatch;
    hatch.basic.style = 3;
    view->SetSubAttrib(2, hatch);
    // Both sources of a style are present, 3 on the view's hatch attributes and the page's own
    // check, yet the page must hand out an unset style.
    sheet.AttribPages()[2]->Values().setStyle = true;  // a remembered choice
    sheet.AttribPages()[2]->SetStyleAllowed(false);
    ZVEntityAttrib out;
    sheet.AttribPages()[2]->GetAttribs(out);
    EXPECT_EQ(out.basic.style, ZVBasicAttrib::kUnset) << "the hatch page never sets a style";
    sheet.done(QDialog::Rejected);
}

}  // namespace
