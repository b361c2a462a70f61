// The drafting add-on's page on the options sheet: the placement check enables the increment, a
// typed expression is shown as its value before it is taken, and OK with the first standard stores
// none.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/VMOptions.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using VMOptionsTest = ZVHeadlessFixture;
using O = ZVDraftingOptions;
}  // namespace

TEST_F(VMOptionsTest, PlacementEnablesTheIncrementAndTheFirstStandardStoresNothing) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // The stored standard counts from 1 and the combo box from 0, so 3 appears as index 2. The
    // last argument, 1, is the default and matches the first entry.
    store.PutInt("VEL-MORA", "DraftStandard", 3, 1);
    const int number = VMOptions::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        auto* page = dynamic_cast<VMOptions*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        auto* standard = page->findChild<QComboBox*>(QString::number(O::kDraftStandard));
        auto* increment = page->findChild<QLineEdit*>(QString::number(O::kRotationalIncrement));
        EXPECT_EQ(standard->currentIndex(), 2);
        EXPECT_TRUE(increment->isEnabled());
        // The check starts ticked, so this click clears it and the increment field is disabled
        // with it.
        page->findChild<QCheckBox*>(QString::number(O::kAnimatePlacement))->click();
        EXPECT_FALSE(increment->isEnabled());
        standard->setCurrentIndex(0);
        // setText works on a disabled field too, so the expression still reaches the page's check
        // on OK.
        increment->setText("45/2");
        // The first OK replaces "45/2" with 22.5 and keeps the sheet open. The second finds a
        // plain number and closes it.
        sheet.accept();
        EXPECT_TRUE(sheet.isVisible()) << "an expression shows its value first";
        EXPECT_EQ(increment->text(), "22.5");
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    // Index 0 means standard 1, the default, so the key seeded with 3 is removed instead of
    // rewritten.
    EXPECT_FALSE(store.Exists("VEL-MORA", "DraftStandard"));
    // The increment is stored even though its field was disabled when OK was pressed.
    EXPECT_EQ(store.GetDouble("VEL-MORA", "RotationalIncrement", 0.0), 22.5);
    EXPECT_EQ(store.GetInt("VEL-MORA", "AnimatePlacement", -1), 0);
}
