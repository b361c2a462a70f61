// The option pages' Qt side over a small model: the controls follow the model's enabling rules as
// the user clicks, the modified mark is cleared after set-up and set by any command, a typed value
// the page refuses keeps the sheet open, and only a page that was shown applies on OK.
#include "dialog/framework/ZVStickySheet.h"
#include "dialog/options/ZVModelPage.h"

#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const ZVOptionKeys::Bool kOn{"Saving", "AutoSave", false};
// The default is 10 and the limits are 5 and 60. FromControls repeats these limits as plain
// numbers, so the two must change together.
const ZVOptionKeys::Int kTime{"Saving", "AutoSaveTime", 10, 5, 60};

// A small model with one switch, one number that depends on it and one derived value. It counts
// its Apply calls, which lets a test tell a page that was applied from one that was passed over.
struct SavingModel : ZVPageModel {
    bool on = false;
    int time = 10;
    int applied = 0;
    void Load() override {
        on = ZVOptionKeys::Read(kOn);
        time = ZVOptionKeys::Read(kTime);
    }
    // Only the time field, id 1068, depends on the switch; any other id is enabled.
    bool IsEnabled(int id) const override { return id != 1068 || on; }
    bool Apply() override {
        ++applied;
        ZVOptionKeys::Write(kOn, on);
        ZVOptionKeys::Write(kTime, time);
        // The timer combines both options: 20 when auto-save is on with a time of 20, and 0 when
        // it is off, whatever the time.
        ZVOptionKeys::WriteDerived("Saving", "AutoSaveTimer", on ? time : 0);
        return true;
    }
};

class SavingPage : public ZVModelPage {
public:
    SavingPage() : ZVModelPage("Saving", std::make_unique<SavingModel>()) {}
    // The cast holds because the constructor hands the base class a SavingModel.
    SavingModel& M() const { return static_cast<SavingModel&>(Model()); }
    QCheckBox* check = nullptr;
    QLineEdit* time = nullptr;

protected:
    void BuildControls() override {
        // Given the page as parent, the layout puts the widgets added to it under the page, and Qt
        // deletes them with it.
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(check = new QCheckBox("Auto-save"));
        layout->addWidget(time = new QLineEdit);
        // The ids tie the widgets to the model's rules; 1068 has to be the same number that
        // IsEnabled tests.
        AddControl(1783, check);
        AddControl(1068, time);
    }
    void ToControls() override {
        check->setChecked(M().on);
        time->setText(QString::number(M().time));
    }
    bool FromControls() override {
        bool ok = false;
        const int t = time->text().toInt(&ok);
        // Returns before the model is touched, so a refused entry changes neither value. Text that
        // is no number, or empty, clears ok.
        if (!ok || t < 5 || t > 60) return false;
        M().on = check->isChecked();
        M().time = t;
        return true;
    }
};

using ZVModelPageTest = ZVHeadlessFixture;

}  // namespace

TEST_F(ZVModelPageTest, ControlsFollowTheRulesAndOnlyAShownPageApplies) {
    // Differs from the default of 10, so the 30 seen in the field below can only come from the
    // settings.
    ZVWinApp::PutSetting("Saving", "AutoSaveTime", 30, 10);
    auto* shown = new SavingPage;
    auto* neverShown = new SavingPage;
    ZVStickySheet sheet("Options", "");
    sheet.AddPage(shown, "Saving");
    sheet.AddPage(neverShown, "Saving too");
    // The first page is chosen before the sheet is shown, which keeps the second from ever being
    // set up.
    sheet.Pages()->setCurrentIndex(0);
    sheet.show();
    ASSERT_TRUE(ZVWaitFor([&] { return shown->IsInitialised(); }));
    EXPECT_FALSE(neverShown->IsInitialised());

    EXPECT_EQ(shown->time->text(), "30");
    EXPECT_FALSE(shown->time->isEnabled()) << "auto-save off disables the time";
    EXPECT_FALSE(shown->IsModified()) << "set-up clears the mark";
    shown->check->click();
    EXPECT_TRUE(shown->time->isEnabled());
    EXPECT_TRUE(shown->IsModified() && shown->M().IsModified());

    // One above the upper limit of 60.
    shown->time->setText("61");
    EXPECT_FALSE(ZVPropertyPage::ApplyPages(*sheet.Pages())) << "a refused value keeps the sheet open";
    EXPECT_EQ(shown->M().applied, 0);
    // The box is ticked on the page but the setting is still off: a refusal stops the write of
    // every value on the page, not just the bad one.
    EXPECT_FALSE(ZVWinApp::GetSetting("Saving", "AutoSave", false));

    shown->time->setText("20");
    EXPECT_TRUE(ZVPropertyPage::ApplyPages(*sheet.Pages()));
    EXPECT_EQ(shown->M().applied, 1);
    EXPECT_EQ(neverShown->M().applied, 0) << "a page never shown writes nothing";
    EXPECT_TRUE(ZVWinApp::GetSetting("Saving", "AutoSave", false));
    // Auto-save is now on, so the derived timer equals the typed time.
    EXPECT_EQ(ZVWinApp::GetSetting("Saving", "AutoSaveTimer", -1), 20);
}
