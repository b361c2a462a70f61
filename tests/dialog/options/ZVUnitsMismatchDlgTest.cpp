// The units question of an import: what it offers for data with and without units and in
// restricted mode, its refusal of a factor out of range, what OK remembers, and the part's import
// scale asked through it.
#include "core/ZVMath.h"
#include "dialog/options/ZVUnitsMismatchDlg.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Tests the units dialog at three levels: its state as built from a request, its handling of a
// typed factor, and its use by a document through the installed runner. The "Misc" settings link
// these, since they supply the option first shown and receive the choice on OK. The runner is set
// through a static function, so TearDown clears it after each test.
class UnitsMismatchDlgTest : public ZVPartTestFixture {
protected:
    void TearDown() override {
        ZVUnitsMismatch::SetRunner({});
        ZVPartTestFixture::TearDown();
    }
    // Lists the buttons by option number, the same number Answer() reports, so {true, false, true,
    // false} means that options 0 and 2 are offered.
    static std::vector<bool> Enabled(const ZVUnitsMismatchDlg& dlg) {
        std::vector<bool> out;
        for (int i = 0; i < 4; ++i) out.push_back(dlg.OptionButton(i)->isEnabled());
        return out;
    }
};

}  // namespace

TEST_F(UnitsMismatchDlgTest, WhatIsOfferedFollowsTheIncomingDataAndTheMode) {
    // Option 1 is the remembered choice. It is shown for data with units, but the other two cases
    // disable it and fall back to option 2.
    ZVWinApp::PutSetting("Misc", "UnitsMismatchOption", 1, 0);
    ZVUnitsMismatchRequest plain{ZVMath::kMillimetre, 1.0, ZVMath::kInch, 1.0, false};
    ZVUnitsMismatchRequest noUnits = plain, restricted = plain, custom = plain;
    // Each variant differs from plain in one field: -1 stands for data without units, and 9
    // further down for custom units.
    noUnits.incomingUnits = -1;
    restricted.restricted = true;
    custom.incomingUnits = 9;
    struct Case {
        const char* what;
        const ZVUnitsMismatchRequest* request;
        std::vector<bool> enabled;
        int shown;
    };
    const Case cases[] = {
        {"with units", &plain, {true, true, true, true}, 1},
        {"without units", &noUnits, {false, false, true, true}, 2},
        {"restricted", &restricted, {true, false, true, false}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVUnitsMismatchDlg dlg(*c.request);
        EXPECT_EQ(Enabled(dlg), c.enabled);
        EXPECT_TRUE(dlg.OptionButton(c.shown)->isChecked());
        EXPECT_FALSE(dlg.FactorField()->isEnabled());
        EXPECT_FALSE(dlg.IncomingScaleField()->isEnabled());
    }
    ZVUnitsMismatchDlg dlg(custom);
    EXPECT_TRUE(dlg.IncomingScaleField()->isEnabled()) << "custom units show their scale";
    EXPECT_FALSE(dlg.PartScaleField()->isEnabled());
    // The convert check belongs to option 0 and the factor field to option 3, so each click
    // enables one and disables the other.
    dlg.OptionButton(0)->click();
    EXPECT_TRUE(dlg.ConvertCheck()->isEnabled());
    EXPECT_FALSE(dlg.FactorField()->isEnabled());
    dlg.OptionButton(3)->click();
    EXPECT_FALSE(dlg.ConvertCheck()->isEnabled());
    EXPECT_TRUE(dlg.FactorField()->isEnabled());
}

TEST_F(UnitsMismatchDlgTest, AFactorOutOfRangeKeepsTheDialogOpenAndOKRemembersTheChoice) {
    ZVUnitsMismatchDlg dlg({ZVMath::kMillimetre, 1.0, ZVMath::kInch, 1.0, false});
    dlg.show();
    dlg.OptionButton(3)->click();
    // The first two are numbers below and above the accepted range; the last two yield no usable
    // number.
    for (const char* refused : {"1e-9", "2e10", "1/0", "abc"}) {
        SCOPED_TRACE(refused);
        // Cleared on each pass, so that a message from the refusal before cannot satisfy the
        // check.
        boxes->Clear();
        dlg.FactorField()->setText(refused);
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FALSE(boxes->Shown().empty()) << "the refusal is told";
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "UnitsMismatchOption", -1), -1) << "nothing remembered yet";
    boxes->Clear();
    // An expression takes two accepts: the first replaces "2*2" by "4" and stays open, the second
    // closes and stores it.
    dlg.FactorField()->setText("2*2");
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible()) << "the computed factor waits to be confirmed";
    EXPECT_EQ(dlg.FactorField()->text(), "4");
    dlg.accept();
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.Answer().option, 3);
    EXPECT_EQ(dlg.Answer().factor, 4.0);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "UnitsMismatchOption", -1), 3);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "UnitsMismatchScale", 0.0), 4.0);
}

TEST_F(UnitsMismatchDlgTest, ThePartAsksThroughTheDialog) {
    ZVUnitsMismatch::SetRunner(&ZVUnitsMismatchDlg::Ask);
    ASSERT_EQ(doc.GetDatabase()->SetUnits(ZVMath::kMillimetre), 0);
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "option 1");
        // Queued before the call because the call blocks while the dialog is up. The references
        // stay valid, as the dialog is closed within the same pass.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(ZVWaitFor([] { return dynamic_cast<ZVUnitsMismatchDlg*>(QApplication::activeModalWidget()); }));
            auto* dlg = dynamic_cast<ZVUnitsMismatchDlg*>(QApplication::activeModalWidget());
            // Option 1 is picked in both passes, so the results differ only by how the dialog
            // ends.
            dlg->OptionButton(1)->click();
            if (cancel)
                dlg->reject();
            else
                dlg->accept();
        });
        double factor = 0;
        // OK returns 2 with 25.4, the millimetres in an inch; Cancel returns -1 and still sets the
        // factor, to 1.0 in place of the 0 passed in.
        EXPECT_EQ(doc.GetImportScaleFactor(ZVMath::kInch, 1.0, factor), cancel ? -1 : 2);
        EXPECT_DOUBLE_EQ(factor, cancel ? 1.0 : 25.4);
    }
    double factor = 0;
    EXPECT_EQ(doc.GetImportScaleFactor(ZVMath::kMillimetre, 1.0, factor), 0) << "no dialog for the same units";
    EXPECT_EQ(factor, 1.0);
}
