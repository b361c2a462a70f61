// The Dimension page on the options sheet: the mode radios enable the orphan controls, the wells
// and the weight picker show the stored values, and OK writes the weight back odd and puts the mode
// into the program.
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVDimPage.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QLabel>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using ZVDimPageTest = ZVHeadlessFixture;
using D = ZVDimOptions;
}  // namespace

TEST_F(ZVDimPageTest, TheModeEnablesTheOrphanControlsAndOKWritesThem) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    store.PutInt("Dimension", "UnderlineWeight", 4, 5);
    store.PutInt("Dimension", "UnderlineColor", 0x00FF00, 255);
    const int number = ZVDimPage::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        auto* page = dynamic_cast<ZVDimPage*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        const auto control = [&](int id) { return page->findChild<QWidget*>(QString::number(id)); };
        auto* weight = page->findChild<ZVLWidthCombo*>(QString::number(D::kUnderlineWeight));
        ASSERT_NE(weight, nullptr);
        EXPECT_EQ(weight->currentIndex(), 2) << "a stored 4 shows the third weight";
        for (int id : {D::kCorrectOrphans, D::kColorOrphans, D::kOrphanColor, D::kUnderlineOrphans,
                       D::kUnderlineColor, D::kUnderlineWeight})
            EXPECT_FALSE(control(id)->isEnabled()) << id << " in mode 0";
        page->findChild<QRadioButton*>(QString::number(D::kModeAttached))->click();
        EXPECT_FALSE(control(D::kCorrectOrphans)->isEnabled()) << "mode 1";
        EXPECT_TRUE(control(D::kUnderlineColor)->isEnabled());
        page->findChild<QRadioButton*>(QString::number(D::kModeFree))->click();
        EXPECT_TRUE(control(D::kCorrectOrphans)->isEnabled());
        page->findChild<QCheckBox*>(QString::number(D::kColorOrphans))->click();
        EXPECT_FALSE(control(D::kOrphanColor)->isEnabled());
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    EXPECT_EQ(store.GetInt("Dimension", "DimAssociativity", -1), 2);
    EXPECT_FALSE(store.Exists("Dimension", "UnderlineWeight")) << "written back as 5, the default";
    EXPECT_EQ(store.GetInt("Dimension", "UnderlineColor", -1), 0x00FF00) << "the well kept the colour";
    EXPECT_EQ(store.GetInt("Dimension", "ColorNonAssoc", -1), 0);
    EXPECT_EQ(ZVWinApp::s_nDimAssociativity, 2);
}

// The part's units are no option of the program: the Dimension page says where they are set, so a
// user who looks for them among the options finds the way.
TEST_F(ZVDimPageTest, ThePageSaysWhereThePartsUnitsAreSet) {
    const int number = ZVDimPage::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        auto* page = dynamic_cast<ZVDimPage*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        auto* hint = page->findChild<QLabel*>(QStringLiteral("unitsHint"));
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(ZVWaitFor([&] { return hint->isVisibleTo(page); }));
        for (const char* words : {"units", "File > Properties", "Solids"})
            EXPECT_TRUE(hint->text().contains(QString::fromLatin1(words))) << words;
        sheet.reject();
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
}
