// The Selection page on the options sheet: a toggle key another command uses is refused at once
// with the previous key back in the field, a combination with a modifier is not taken, a free key
// is bound to the toggle command on OK; the restrict check off stores 0; the font controls follow
// the tooltip check and the own-font radio.
#include "app/frame/ZVShortcutTable.h"
#include "app/frame/ZVWinKeys.h"
#include "dialog/controls/ZVHotKeyCtrl.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/options/ZVSelPage.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {
using S = ZVSelectionOptions;

// Loads the texts and lends the selection options a shortcut table with two bindings: Tab (0x09)
// on command 43536, the toggle, and F1 (0x70) on another command. The tests then read the outcome
// straight from that table.
class ZVSelPageTest : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVSmartCur::Init();
        table.Entries() = {{ZVWinKeys::kVirtKey, 0x09, 43536}, {ZVWinKeys::kVirtKey, 0x70, 57670}};
        // The first callback hands out the fixture's own table, so changes made on OK land where
        // the test can see them; the second does nothing here.
        ZVSelectionOptions::SetShortcuts([this] { return &table; }, [] {});
    }
    // The callback holds a pointer to this fixture, so it must be dropped before the fixture and
    // its table are destroyed.
    void TearDown() override { ZVSelectionOptions::SetShortcuts(nullptr, nullptr); }
    ZVShortcutTable table;
};
}  // namespace

TEST_F(ZVSelPageTest, ATakenToggleKeyIsRefusedAtOnceAndAFreeOneIsBound) {
    const int number = ZVSelPage::Register();
    ASSERT_NE(number, 0);
    {
        ZVToolsOptionsSheet sheet;
        sheet.show();
        auto* page = dynamic_cast<ZVSelPage*>(sheet.Pages()->currentWidget());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ZVWaitFor([&] { return page->IsInitialised(); }));
        auto* key = page->findChild<ZVHotKeyCtrl*>(QString::number(S::kToggleKey));
        ASSERT_NE(key, nullptr);
        // Kept to check that a refusal restores the text the user sees as well as the key behind
        // it.
        const QString shown = key->text();
        EXPECT_EQ(key->HotKey().key(), Qt::Key_Tab);

        QTest::keyClick(key, Qt::Key_F1);
        ASSERT_EQ(boxes->Shown().size(), 1u) << "F1 belongs to another command";
        // Searching backwards from position 0 finds the string only at the very start, so this
        // checks that the message begins with text 4792.
        EXPECT_EQ(boxes->Shown()[0].text.rfind(ZVWinApp::LoadString(4792), 0), 0u);
        EXPECT_EQ(key->text(), shown) << "the previous key is back";
        QTest::keyClick(key, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_EQ(key->HotKey().key(), Qt::Key_Tab) << "plain keys only";
        // F3 is bound to nothing in the table, so it is taken without a message.
        QTest::keyClick(key, Qt::Key_F3);
        EXPECT_EQ(key->HotKey().key(), Qt::Key_F3);

        auto* tooltip = page->findChild<QCheckBox*>(QString::number(S::kTooltip));
        auto* own = page->findChild<QRadioButton*>(QString::number(S::kFontOwn));
        auto* fontButton = page->findChild<QWidget*>(QString::number(S::kFontButton));
        // A click toggles, so it is made only when the box is off; the checks below need it on
        // whatever the initial state.
        if (!tooltip->isChecked()) tooltip->click();
        EXPECT_TRUE(own->isEnabled());
        // The font button needs both the tooltip and the own-font choice. Turning the tooltip off
        // afterwards must disable it, although own font was the last choice made.
        own->click();
        EXPECT_TRUE(fontButton->isEnabled());
        tooltip->click();
        EXPECT_FALSE(own->isEnabled());
        EXPECT_FALSE(fontButton->isEnabled());

        page->findChild<QCheckBox*>(QString::number(S::kRestrict))->click();
        // Only now does the key reach the shortcut table; the refusal above came while the sheet
        // was still open.
        sheet.accept();
        EXPECT_FALSE(sheet.isVisible());
    }
    ZVToolsOptionsSheet::UnregisterPage(number);
    // 0x72 is the virtual-key code of F3.
    EXPECT_EQ(ZVSmartCur::GetToggleKey(), 0x72);
    EXPECT_EQ(table.Find(ZVWinKeys::kVirtKey, 0x72), 43536);
    // Find answers 0 for a free key: the binding has moved, and Tab no longer triggers the toggle
    // as well.
    EXPECT_EQ(table.Find(ZVWinKeys::kVirtKey, 0x09), 0);
    // The fallback of -1 shows that a 0 was really stored and is not just a missing entry.
    EXPECT_EQ(ZVWinApp::Settings()->GetDouble("Misc", "RestrictTol", -1.0), 0.0);
}
