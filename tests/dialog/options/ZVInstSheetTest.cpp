// The drawing-view sheet's window on Qt's offscreen platform: an existing view's sheet opens with
// no view chosen and its rendering's companions enabled by the rule; a new view's sheet names the
// view chosen, disables the curve resolution for precise output and builds the view.
#include "dialog/options/ZVInstSheet.h"

#include "dialog/dialogs/ZVAttrPage.h"

#include "entities/drawing/ZVDrawInst.h"
#include "entities/planes/ZVStandardViews.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVPartFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

class InstSheet : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVStandardViews::Build();
        (void)TopLevel(1, "Model");
    }
    void TearDown() override {
        ZVStandardViews::Release();
        EntityDb::TearDown();
    }
};

}  // namespace

TEST_F(InstSheet, AViewsSheetOpensWithNoViewChosenAndTheRenderingRuleApplied) {
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Mine");
    ASSERT_EQ(inst->SetRendering(4), 0);
    ASSERT_EQ(inst->SetThreadRendering(-1), 0);
    TopLevel(2, "Sheetless")->add_entity(inst);
    ZVInstSheet sheet(inst);
    EXPECT_EQ(sheet.ViewList()->currentRow(), -1);
    EXPECT_EQ(sheet.ViewList()->count(), 8);
    EXPECT_FALSE(sheet.Values().view);
    EXPECT_EQ(sheet.Values().name, "Mine");
    EXPECT_EQ(sheet.ThreadList()->currentIndex(), 0) << "no thread rendering first";
    EXPECT_TRUE(sheet.ThreadList()->isEnabled());
    EXPECT_FALSE(sheet.TangentCheck()->isEnabled()) << "rendering 4";
    sheet.RenderingList()->setCurrentIndex(2);
    EXPECT_TRUE(sheet.TangentCheck()->isEnabled());
    sheet.RenderingList()->setCurrentIndex(1);
    EXPECT_FALSE(sheet.ThreadList()->isEnabled());
}

// The rendering list offers 0-7 and 9 by name, as the rendering command does; no line is a bare
// number. A view stored with rendering 8 keeps it.
TEST_F(InstSheet, TheRenderingListNamesEveryLineAndHoldsTheRenderingsValue) {
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Mine");
    TopLevel(2, "Sheetless")->add_entity(inst);
    ASSERT_EQ(inst->SetRendering(9), 0);
    {
        ZVInstSheet sheet(inst);
        QComboBox* list = sheet.RenderingList();
        ASSERT_EQ(list->count(), 9);
        for (int line = 0; line < list->count(); ++line) {
            SCOPED_TRACE(line);
            bool number = false;
            (void)list->itemText(line).toInt(&number);
            EXPECT_FALSE(number) << list->itemText(line).toStdString();
        }
        EXPECT_EQ(list->itemText(8), "Faces without edges");
        EXPECT_EQ(list->currentIndex(), 8);
        EXPECT_EQ(sheet.Values().rendering, 9);
        list->setCurrentIndex(4);
        EXPECT_EQ(sheet.Values().rendering, 4);
    }
    ASSERT_EQ(inst->SetRendering(8), 0);
    ZVInstSheet sheet(inst);
    EXPECT_EQ(sheet.Values().rendering, 8) << "a stored rendering the list does not offer is kept";
}

TEST_F(InstSheet, ANewViewsSheetNamesTheChosenViewAndBuildsIt) {
    ZVDrawInstCommands::NewViewDefaults d;
    d.preciseOutput = true;
    d.rendering = 3;
    ZVInstSheet sheet(&doc(), d);
    sheet.SetScale(0.25);
    EXPECT_EQ(sheet.ViewList()->currentRow(), 0);
    EXPECT_EQ(sheet.Values().name, "Top");
    EXPECT_FALSE(sheet.CurveResField()->isEnabled()) << "precise output";
    sheet.PreciseChoice()->setChecked(false);
    // The other method's radio takes the check when precise is cleared in a group; set it.
    sheet.findChild<QRadioButton*>(QString::number(ZVInstSheet::kOther))->setChecked(true);
    EXPECT_TRUE(sheet.CurveResField()->isEnabled());
    sheet.ViewList()->setCurrentRow(1);
    EXPECT_EQ(sheet.Values().name, "Front");
    ZVDrawInst* inst = sheet.CreateDrawInst();
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->GetName(), "Front");
    EXPECT_EQ(inst->GetScale(), 0.25);
    ZVDrawInstCommands::NewViewDefaults back;
    sheet.WriteDefaults(back);
    EXPECT_EQ(back.rendering, 3);
    EXPECT_FALSE(back.preciseOutput);
}

// The five line pages: an existing view's start from its attributes and level texts, and OK writes
// what they hold back, an unchecked attribute going back to unset; a new view's hidden pages start
// dashed and the view is built with them.
TEST_F(InstSheet, TheLinePagesCarryTheViewsLineAttributesBothWays) {
    ZVDrawInst* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Mine");
    TopLevel(2, "Sheetless")->add_entity(inst);
    ZVAttrib hidden;
    ASSERT_EQ(hidden.SetStyle(3), 0);
    inst->SetLineAttrib(ZVDrawInst::Hidden, hidden);
    inst->SetLineLevel(ZVDrawInst::Hidden, "7");
    {
        ZVInstSheet sheet(inst);
        ZVAttrPage* page = sheet.LinePage(ZVDrawInst::Hidden);
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(page->Values().setStyle);
        EXPECT_EQ(page->Values().style, ZVAttrRules::StyleIndex(3));
        EXPECT_TRUE(page->Values().setLevel);
        EXPECT_EQ(page->GetLevelString(), "7");
        EXPECT_FALSE(page->Values().fillShown);
        page->Values().setStyle = false;
        ZVAttrPage* exterior = sheet.LinePage(ZVDrawInst::Exterior);
        exterior->Values().setColor = true;
        exterior->Values().color = 4;
        sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    EXPECT_NE(inst->GetLineAttrib(ZVDrawInst::Hidden).GetStyleFlags() & ZVAttrib::kInherit, 0)
        << "an unchecked style is left set";
    EXPECT_EQ(inst->GetLineLevel(ZVDrawInst::Hidden), "7");
    EXPECT_EQ(inst->GetLineAttrib(ZVDrawInst::Exterior).GetColor(), 4);
    EXPECT_EQ(inst->GetLineAttrib(ZVDrawInst::Exterior).GetColorFlags() & ZVAttrib::kInherit, 0);

    ZVInstSheet fresh(&doc(), ZVDrawInstCommands::NewViewDefaults{});
    for (int kind : {ZVDrawInst::Hidden, ZVDrawInst::HiddenTangent}) {
        EXPECT_TRUE(fresh.LinePage(kind)->Values().setStyle) << kind;
        EXPECT_EQ(fresh.LinePage(kind)->Values().style, 1) << kind;
    }
    ZVDrawInst* made = fresh.CreateDrawInst();
    ASSERT_NE(made, nullptr);
    const ZVAttrib& dashed = made->GetLineAttrib(ZVDrawInst::HiddenTangent);
    EXPECT_EQ(dashed.GetStyleFlags() & ZVAttrib::kInherit, 0);
    EXPECT_EQ(dashed.GetStyle(), 2);
}
