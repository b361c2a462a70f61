// The Print page of Tools-Options driven through its buttons, with scripted names and files.
#include "dialog/printing/ZVPrintPage.h"

#include "display/ZVPrintConfig.h"
#include "display/ZVPrintConfigList.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVPartFixture.h"

#include <QListWidget>
#include <QPushButton>

#include <deque>

#include <gtest/gtest.h>

namespace {

// Drives the page's commands with no question put to a person. The fixture replaces two static
// hooks of ZVPrintPage: a question for a name takes the next entry of `names` and notes the
// proposed text in `offered`, and a question for a file returns `file`. A test fills these first,
// calls Command with a button's id, then compares the rows of the page with what the configuration
// store holds.
class PrintPageTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVPrintPage::s_askName = [this](const QString&, const QString& text) -> std::optional<std::string> {
            offered.push_back(text.toStdString());
            // front() on an empty deque is undefined, so an exhausted queue answers with no name
            // instead.
            if (names.empty()) return std::nullopt;
            std::string next = names.front();
            names.pop_front();
            return next;
        };
        ZVPrintPage::s_askFile = [this](bool) -> std::optional<std::string> { return file; };
    }
    void TearDown() override {
        // The hooks are static and capture this fixture, so left in place they would point at a
        // destroyed object in the next test.
        ZVPrintPage::s_askName = nullptr;
        ZVPrintPage::s_askFile = nullptr;
        ZVPartTestFixture::TearDown();
    }
    static std::vector<std::string> Shown(const ZVPrintPage& page) {
        std::vector<std::string> out;
        for (int i = 0; i < page.List()->count(); ++i)
            out.push_back(page.List()->item(i)->text().toStdString());
        return out;
    }
    std::deque<std::string> names;
    std::vector<std::string> offered;
    std::optional<std::string> file;
};

TEST_F(PrintPageTest, NewRenameAndDefaultKeepTheListAndTheStoreInStep) {
    ZVPrintPage page;
    EXPECT_EQ(Shown(page), (std::vector<std::string>{ZVWinApp::LoadString(252)}));
    names = {"Plotter  "};
    page.Command(ZVPrintPage::kNew);
    page.List()->setCurrentRow(1);
    page.Command(ZVPrintPage::kDefault);
    EXPECT_EQ(ZVPrintConfig::Names(), (std::vector<std::string>{"Plotter"})) << "stored without the blanks";
    EXPECT_EQ(Shown(page).back(), "Plotter *");

    // Only this one name is queued, so if the page asks again after refusing it, the hook answers
    // with no name.
    names = {"plotter"};
    page.Command(ZVPrintPage::kNew);
    EXPECT_EQ(ZVPrintConfig::Names().size(), 1u) << "the same name in other letters is refused";

    // No row is selected anew, so Rename works on the row left current by the steps above.
    names = {"Pens"};
    page.Command(ZVPrintPage::kRename);
    EXPECT_EQ(Shown(page).back(), "Pens *") << "the default keeps its mark";
    EXPECT_EQ(ZVPrintConfig::DefaultName(), "Pens");
}

TEST_F(PrintPageTest, DeletingTheLastEntryDisablesTheButtonsAndStartsAgainFromTheDefaults) {
    ZVPrintConfig stored;
    // Differs from the default of 1.0, so a value that outlives the deletion would show at the end
    // as 0.5.
    stored.Keyin = 0.5;
    stored.SaveToRegistry("Only");
    ZVPrintConfigList::Add("Only");
    {
        ZVPrintPage page;
        ASSERT_EQ(Shown(page), (std::vector<std::string>{"Only"}));
        // Delete asks for confirmation inside Command, so the answer has to be waiting beforehand.
        boxes->QueueAnswer(ZVID::Yes);
        page.Command(ZVPrintPage::kDelete);
        EXPECT_EQ(page.List()->count(), 0);
        // The loop relies on the ids from kCopy to kExport being consecutive, with kNew outside
        // that range.
        for (int id = ZVPrintPage::kCopy; id <= ZVPrintPage::kExport; ++id)
            EXPECT_FALSE(page.CommandButton(static_cast<ZVPrintPage::Button>(id))->isEnabled()) << id;
        EXPECT_TRUE(page.CommandButton(ZVPrintPage::kNew)->isEnabled());
        names = {"Only"};
        page.Command(ZVPrintPage::kNew);
    }
    ZVPrintConfig again;
    again.LoadFromRegistry("Only");
    EXPECT_EQ(again.Keyin, 1.0) << "a new configuration of a deleted name starts from the defaults";
}

TEST_F(PrintPageTest, ImportAsksAgainUntilANameIsFree) {
    ZVPrintConfigList::Add("Taken");
    ZVPrintConfig odd;
    odd.Keyin = 0.25;
    file = dir / "pens.zpc";
    ASSERT_TRUE(odd.Save(*file).ok());
    ZVPrintPage page;
    // The first question gets "taken", which clashes with "Taken" despite its case; the second
    // gets "Pens", which is free.
    names = {"taken", "Pens"};
    page.Command(ZVPrintPage::kImport);
    EXPECT_EQ(offered.front(), "pens") << "the file's title is offered first";
    EXPECT_EQ(ZVPrintConfig::Names(), (std::vector<std::string>{"Taken", "Pens"}));
    ZVPrintConfig imported;
    imported.LoadFromRegistry("Pens");
    EXPECT_EQ(imported.Keyin, 0.25);
}

}  // namespace
