// On a real display: the options sheet with all fourteen of the program's own pages in their tab
// order, every tab in sight at once, each page shown in turn (screenshots), and a mouse click on the Transform page's join radio
// enabling the ambiguity radios; Cancel leaves the stored options alone.
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/CSolidsToolsOptionsPage.h"
#include "dialog/options/GmShellPage.h"
#include "dialog/options/VMOptions.h"
#include "dialog/options/ZVCommandOptionsPages.h"
#include "dialog/options/ZVDimPage.h"
#include "dialog/options/ZVDisplayPage.h"
#include "dialog/options/ZVMacroPage.h"
#include "dialog/options/ZVMiscPage.h"
#include "dialog/options/ZVPathsPage.h"
#include "dialog/options/ZVSavingPage.h"
#include "dialog/options/ZVSelPage.h"
#include "dialog/options/ZVStartupPage.h"
#include "dialog/printing/ZVPrintPage.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Shows the complete options sheet in an exposed window and works it with real mouse clicks,
// saving pictures to a folder that is created when needed. The fixture prepares the texts and
// language folders, registers the pages and keeps their numbers so that they can be taken out
// again. A single long test then shares one sheet through all its steps, so their order counts:
// the tab titles gathered at the start later name the pictures and locate the Dimension and
// Transform tabs.
QString ToolsShots() {
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

class ToolsOptionsWindow : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        const std::string root = dir.Path().string();
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        ASSERT_EQ(folders->SetSupportPath(root + "/support"), 0);
        ASSERT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        ASSERT_EQ(folders->RegisterPath("Languages", ZVRegisteredPath::Support, "Languages", "./Lang"), 0);
        host.folders = std::move(folders);
        // These two folders give the Startup page's language list something to show.
        for (const char* name : {"English", "Deutsch"})
            std::filesystem::create_directories(root + "/support/Lang/" + name);
        // Its Register takes an argument, so it cannot join the loop of plain function pointers
        // below. Registration order does not decide tab order: this page goes in first yet shows
        // thirteenth, and Print goes in before Display but shows after it.
        numbers_.push_back(ZVMacroPage::Register(nullptr));
        for (int (*reg)() :
             {&ZVStartupPage::Register, &ZVPathsPage::Register, &ZVSavingPage::Register, &ZVPrintPage::Register, &ZVDisplayPage::Register, &ZVDimPage::Register,
              &ZVXFormPage::Register, &ZVEntityPage::Register, &GmShellPage::Register, &ZVSelPage::Register,
              &CSolidsToolsOptionsPage::Register, &VMOptions::Register, &ZVMiscPage::Register})
            numbers_.push_back(reg());
    }
    // Works from the numbers collected so far, so a SetUp that stopped early takes out only what
    // it had registered.
    void TearDown() override {
        for (int n : numbers_) ZVToolsOptionsSheet::UnregisterPage(n);
    }
    std::vector<int> numbers_;
};

}  // namespace

TEST_F(ToolsOptionsWindow, EachPageShowsAtItsTabAndTheJoinRadioEnablesTheRule) {
    // The stored 0 is both the starting state, in which the ambiguity radios are disabled, and the
    // value the last check expects to find after Cancel.
    ZVWinApp::Settings()->PutInt("XForm", "JoinOption", 0, 1);
    ZVToolsOptionsSheet sheet;
    sheet.show();
    // The frame's size is dependable only once the window system has put the window up, and the
    // measurements below need it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    QTabWidget* tabs = sheet.Pages();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
    EXPECT_EQ(titles, (QStringList{"Startup", "Paths", "Saving", "Display", "Print", "Dimension", "Transform", "Entity",
                                   "Rendered Pictures", "Selection", "Solids", "Drafting", "Macros", "Misc"}));
    // Every tab in sight at once, as the sheet opens and on a screen of 1024 x 768: none behind
    // scroll arrows.
    EXPECT_LE(sheet.frameGeometry().height(), 768);
    const QTabBar* bar = tabs->tabBar();
    // Two signs are checked: each tab's rectangle lies inside the bar, and the bar has no visible
    // child widget, since QTabBar's scroll arrows are children of it.
    const auto allTabsShown = [&] {
        for (int i = 0; i < tabs->count(); ++i)
            EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << titles[i].toStdString();
        for (const QWidget* arrow : bar->findChildren<QWidget*>()) EXPECT_FALSE(arrow->isVisible());
    };
    allTabsShown();
    const QSize opened = sheet.size();
    // resize() sets the size without the window frame, so the frame's share is taken off first:
    // with a frame 16 pixels wide in all, 1024 leaves 1008.
    const int narrow = 1024 - (sheet.frameGeometry().width() - sheet.width());
    sheet.resize(narrow, opened.height());
    // A sheet whose minimum width is larger than this never gets there, and the test stops here.
    ASSERT_TRUE(ZVWaitFor([&] { return sheet.width() <= narrow; }));
    // Lets pending layout work finish, so that the tab rectangles are measured at the new width.
    QApplication::processEvents();
    allTabsShown();
    EXPECT_TRUE(sheet.grab().save(ToolsShots() + "/tools-options-1024.png"));
    sheet.resize(opened);
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        auto* page = dynamic_cast<ZVPropertyPage*>(tabs->widget(i));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        QTest::qWait(50);
        // The title becomes the file name, so "Rendered Pictures" is saved as
        // tools-options-rendered-pictures.png.
        EXPECT_TRUE(sheet.grab().save(ToolsShots() + "/tools-options-" +
                                      titles[i].toLower().replace(' ', '-') + ".png"));
    }

    tabs->setCurrentIndex(titles.indexOf("Dimension"));
    auto* free = tabs->currentWidget()->findChild<QAbstractButton*>(QString::number(ZVDimOptions::kModeFree));
    ASSERT_NE(free, nullptr);
    // Clicks near the left edge because a radio button reacts only over its indicator and text,
    // and the middle of a wide one may lie beyond both.
    QTest::mouseClick(free, Qt::LeftButton, {}, QPoint(8, free->height() / 2));
    EXPECT_TRUE(
        tabs->currentWidget()->findChild<QWidget*>(QString::number(ZVDimOptions::kOrphanColor))->isEnabled());
    EXPECT_TRUE(sheet.grab().save(ToolsShots() + "/tools-options-dimension-free.png"));

    tabs->setCurrentIndex(titles.indexOf("Transform"));
    QWidget* page = tabs->currentWidget();
    auto* source = page->findChild<QAbstractButton*>(QString::number(ZVXFormOptions::kJoinSource));
    auto* pick = page->findChild<QAbstractButton*>(QString::number(ZVXFormOptions::kResolvePick));
    ASSERT_NE(source, nullptr);
    ASSERT_NE(pick, nullptr);
    EXPECT_FALSE(pick->isEnabled());
    QTest::mouseClick(source, Qt::LeftButton, {}, QPoint(8, source->height() / 2));
    EXPECT_TRUE(source->isChecked());
    EXPECT_TRUE(pick->isEnabled());
    EXPECT_TRUE(sheet.grab().save(ToolsShots() + "/tools-options-transform-joining.png"));
    sheet.reject();
    // The default of -1 tells a missing value from the 0 stored at the start.
    EXPECT_EQ(ZVWinApp::Settings()->GetInt("XForm", "JoinOption", -1), 0) << "Cancel stores nothing";
}
