// The options sheet's page order: the program's pages at their tabs ahead of the modules' pages,
// whatever order they were registered in, and a tab that is taken or unknown refused.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include "dialog/framework/ZVPropertyPage.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using ZVToolsOptionsSheetTest = ZVHeadlessFixture;
using Sheet = ZVToolsOptionsSheet;

Sheet::PageMaker Named(const char* name) {
    return [name](QString& title) {
        title = name;
        return new QWidget;
    };
}

}  // namespace

TEST_F(ZVToolsOptionsSheetTest, TheProgramsPagesComeAtTheirTabsAheadOfTheModules) {
    std::vector<int> numbers = {
        Sheet::RegisterPage(Named("Module A")),
        Sheet::RegisterPage(Sheet::kMacroTab, Named("Macro")),
        Sheet::RegisterPage(Named("Module B")),
        Sheet::RegisterPage(Sheet::kStartupTab, Named("Startup")),
        Sheet::RegisterPage(Sheet::kSavingTab, [](QString&) -> QWidget* { return nullptr; }),
        Sheet::RegisterPage(Sheet::kPathsTab, Named("Paths")),
    };
    for (int n : numbers) EXPECT_NE(n, 0);
    EXPECT_EQ(Sheet::RegisterPage(Sheet::kStartupTab, Named("Again")), 0) << "a tab is taken once";
    EXPECT_EQ(Sheet::RegisterPage(static_cast<Sheet::BuiltinTab>(15), Named("Fifteen")), 0);
    EXPECT_EQ(Sheet::RegisterPage(static_cast<Sheet::BuiltinTab>(0), Named("Zero")), 0);

    {
        Sheet sheet;
        QStringList titles;
        for (int i = 0; i < sheet.Pages()->count(); ++i) titles << sheet.Pages()->tabText(i);
        EXPECT_EQ(titles, QStringList({"Startup", "Paths", "Macro", "Module A", "Module B"}))
            << "a maker that gives no page leaves no tab";
    }
    for (int n : numbers) Sheet::UnregisterPage(n);
    const int again = Sheet::RegisterPage(Sheet::kStartupTab, Named("Startup"));
    EXPECT_NE(again, 0) << "an unregistered tab is free";
    {
        Sheet sheet;
        EXPECT_EQ(sheet.Pages()->count(), 1);
    }
    Sheet::UnregisterPage(again);
}

namespace {
class CountingPage : public ZVPropertyPage {
public:
    CountingPage() : ZVPropertyPage("Counting") {}
    bool OnApply() override {
        ++applied;
        return !refuse;
    }
    int applied = 0;
    bool refuse = true;
};
}  // namespace

TEST_F(ZVToolsOptionsSheetTest, OKAppliesTheOpenedPagesAndARefusalKeepsTheSheetOpen) {
    CountingPage* page = nullptr;
    const int number = Sheet::RegisterPage(Sheet::kSavingTab, [&](QString& title) {
        title = "Counting";
        return page = new CountingPage;
    });
    {
        Sheet sheet;
        sheet.show();
        ASSERT_TRUE(ZVWaitFor([&] { return page && page->IsInitialised(); }));
        sheet.accept();
        EXPECT_EQ(page->applied, 1);
        EXPECT_TRUE(sheet.isVisible()) << "the refusal keeps the sheet open";
        page->refuse = false;
        sheet.accept();
        EXPECT_EQ(page->applied, 2);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Accepted);
    }
    Sheet::UnregisterPage(number);
}
