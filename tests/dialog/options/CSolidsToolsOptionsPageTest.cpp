// The Solids page on the options sheet: faceting on demand clears and disables saved facets and
// late loading, the own-colours check stores "UseSysColor" 0, and the coarse button then OK stores
// the coarse counts.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/CSolidsToolsOptionsPage.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {
using CSolidsToolsOptionsPageTest = ZVHeadlessFixture;
using SolidsOpts = ZVSolidsOptions;
}  // namespace

TEST_F(CSolidsToolsOptionsPageTest, FacetingOnDemandClearsSavedFacetsAndCoarseCountsAreStored) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // All three start at 1 with 0 as the default, so the keys exist beforehand and their absence
    // at the end shows that OK removed them.
    store.PutInt("Solids", "bSaveFacets", 1, 0);
    store.PutInt("Solids", "bLateLoading", 1, 0);
    store.PutInt("Solids", "UseSysColor", 1, 0);
    // Registration comes before the sheet is built, so that the sheet includes this page. The
    // number returned is needed again to unregister it.
    const int number = CSolidsToolsOptionsPage::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        // The cast gives null if the sheet opened on some other page, and the assertion then ends
        // the test before the pointer is used.
        auto* page = dynamic_cast<CSolidsToolsOptionsPage*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        const auto check = [&](int id) { return page->findChild<QCheckBox*>(QString::number(id)); };
        EXPECT_TRUE(check(SolidsOpts::kLateLoading)->isChecked());
        // The check is the inverse of the setting: UseSysColor 1 shows as unticked, and ticking it
        // below leads to 0.
        EXPECT_FALSE(check(SolidsOpts::kOwnColours)->isChecked()) << "shown the other way round";
        page->findChild<QRadioButton*>(QString::number(SolidsOpts::kFacetOnDemand))->click();
        EXPECT_FALSE(check(SolidsOpts::kSaveFacets)->isChecked());
        EXPECT_FALSE(check(SolidsOpts::kSaveFacets)->isEnabled());
        EXPECT_FALSE(check(SolidsOpts::kLateLoading)->isChecked());
        EXPECT_FALSE(check(SolidsOpts::kLateLoading)->isEnabled());
        check(SolidsOpts::kOwnColours)->click();
        // The button only fills in the fields, as the next check shows for one of them. The counts
        // are read from the store after accept().
        page->findChild<QPushButton*>(QString::number(SolidsOpts::kCoarse))->click();
        EXPECT_EQ(page->findChild<QLineEdit*>(QString::number(SolidsOpts::kTorusV))->text(), "1");
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    // The sheet has gone out of scope by now, so the page is unregistered only after the sheet
    // using it is destroyed. Later tests then do not inherit the registration.
    ZVToolsOptionsSheet::UnregisterPage(number);
    EXPECT_FALSE(store.Exists("Solids", "UseSysColor")) << "0, its default";
    EXPECT_FALSE(store.Exists("Solids", "bLateLoading"));
    // Reading with a -1 fallback tells a stored 0 from a missing key, so this shows that the 0 was
    // really written.
    EXPECT_EQ(store.GetInt("Solids", "bAlwaysFacet", -1), 0);
    EXPECT_EQ(store.GetInt("Solids", "CylinderNumU", -1), 1);
    EXPECT_EQ(store.GetInt("Solids", "TorusNumU", -1), 1);
    EXPECT_EQ(store.GetInt("Solids", "TorusNumV", -1), 1);
}
