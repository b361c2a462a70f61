// The Entity and Transform pages on the options sheet: they take their tabs' places, the join
// radios enable the ambiguity radios, and OK records the page's caption and the values changed on
// it; a page never opened records nothing.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVCommandOptionsPages.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {
using ZVCommandOptionsPagesTest = ZVHeadlessFixture;
using X = ZVXFormOptions;

// Finds a button on the page by object name, which is the control's number as text, or
// number.index for one button of a numbered group. The result is null when the page has no such
// child, so a lookup that could fail is asserted before use.
QAbstractButton* ButtonNamed(QWidget* page, const QString& name) {
    return page->findChild<QAbstractButton*>(name);
}
}  // namespace

TEST_F(ZVCommandOptionsPagesTest, TheJoinRadiosEnableTheAmbiguityRadiosAndOKRecordsWhatChanged) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // The last argument is the setting's default. JoinOption therefore starts away from its
    // default of 1, and ResolveAmbiguity away from its default of 0.
    store.PutInt("XForm", "JoinOption", 0, 1);
    store.PutInt("XForm", "ResolveAmbiguity", 1, 0);
    // Registration returns a non-zero number, kept because each page is unregistered by it once
    // the sheet is gone.
    const int entityNumber = ZVEntityPage::Register(), xformNumber = ZVXFormPage::Register();
    ASSERT_NE(entityNumber, 0);
    ASSERT_NE(xformNumber, 0);
    StartRecording();
    {
        // The inner scope destroys the sheet, and its pages with it, before the pages are
        // unregistered.
        ZVToolsOptionsSheet sheet;
        sheet.show();
        QTabWidget* tabs = sheet.Pages();
        ASSERT_EQ(tabs->count(), 2);
        // Entity was registered first, yet Transform is tab 0, so the tab order does not come from
        // the order of registration.
        EXPECT_EQ(tabs->tabText(0), "Transform") << "the Transform tab comes before the Entity tab";
        EXPECT_EQ(tabs->tabText(1), "Entity");
        auto* page = dynamic_cast<ZVXFormPage*>(tabs->widget(0));
        ASSERT_NE(page, nullptr);
        tabs->setCurrentWidget(page);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));

        QAbstractButton* pick = ButtonNamed(page, QString::number(X::kResolvePick));
        ASSERT_NE(pick, nullptr);
        EXPECT_TRUE(pick->isChecked()) << "the stored rule is shown";
        EXPECT_FALSE(pick->isEnabled()) << "joining entities take the active attributes";
        EXPECT_TRUE(ButtonNamed(page, QString::number(X::kJoinActive))->isChecked());
        ButtonNamed(page, QString::number(X::kJoinSource))->click();
        EXPECT_TRUE(pick->isEnabled());
        ButtonNamed(page, QString::number(X::kJoinActive))->click();
        EXPECT_FALSE(pick->isEnabled());
        // Ends on the source choice, so the join value goes from the stored 0 to 1 and counts as
        // changed.
        ButtonNamed(page, QString::number(X::kJoinSource))->click();
        QAbstractButton* named = ButtonNamed(page, QStringLiteral("%1.2").arg(X::kGroup));
        ASSERT_NE(named, nullptr);
        named->click();
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(entityNumber);
    ZVToolsOptionsSheet::UnregisterPage(xformNumber);
    ZVWinApp::Recorder()->Stop();
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    std::stringstream recorded;
    recorded << in.rdbuf();
    // Only changed values appear. ResolveAmbiguity was shown as 1 and left alone, so it has no SET
    // line.
    EXPECT_NE(recorded.str().find("// Transform\nSET XFJPTOPT, 1\nSET XFGRPOPT, 2\n"), std::string::npos)
        << recorded.str();
    EXPECT_EQ(recorded.str().find("// Entity"), std::string::npos) << "the Entity page was never opened";
    // The new value 1 equals the default, so the key is dropped from the store instead of being
    // written.
    EXPECT_FALSE(store.Exists("XForm", "JoinOption")) << "back to the default";
    EXPECT_EQ(store.GetInt("XForm", "GroupOption", -1), 2);
    EXPECT_EQ(store.GetInt("XForm", "ResolveAmbiguity", -1), 1);
}
