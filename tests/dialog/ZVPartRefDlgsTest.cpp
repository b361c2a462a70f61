// The part-reference dialogs: the part path rules, the creation sheet's options and remembered
// page, and the question asked when a referenced part cannot be loaded.
#include "dialog/ZVPartRefDlgs.h"

#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

namespace {

// Each row feeds a typed path to Complete together with a callback that logs the file it is asked
// about. "C:/parts/a.zvd###" loses its hashes, the callback gets "C:/parts/a.zvd" and its answer
// "Flange" is joined on with one "#".
TEST(ZVPartPath, OKCompletesThePathByTheRules) {
    struct Case {
        const char* typed;
        const char* named;  // what the part-name question answers
        const char* want;   // empty: the question stays open
        bool asked;
    };
    // "X" marks the rows whose path already names a part: were the question put there by mistake,
    // the "X" would turn up in the result. "##" strips to an empty file name, and the question is
    // still asked.
    const Case cases[] = {
        {"C:/parts/a.zvd#Bracket", "X", "C:/parts/a.zvd#Bracket", false},
        {"C:/parts/a.zvd#", "Flange", "C:/parts/a.zvd#Flange", true},  // the trailing "#" is stripped
        {"C:/parts/a.zvd###", "Flange", "C:/parts/a.zvd#Flange", true},
        {"C:/parts/a.zvd", "Part1", "C:/parts/a.zvd#Part1", true},
        {"C:/parts/a.zvd", "", "", true},  // no name: nothing to try
        {"#", "Part2", "#Part2", true},    // a part of the same design file
        {"##", "Part2", "#Part2", true},
        {"#Lid", "X", "#Lid", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> asked;
        const std::string got = ZVPartPath::Complete(c.typed, [&](const std::string& file) {
            asked.push_back(file);
            return std::string(c.named);
        });
        EXPECT_EQ(got, c.want) << c.typed;
        EXPECT_EQ(!asked.empty(), c.asked) << c.typed;
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], ZVPartPath::StripTrailingHashes(c.typed)) << c.typed;
        }
    }
    // The file ends at the first "#", not the last. A path counts as the same file by its leading
    // "#", so an empty path does not.
    EXPECT_EQ(ZVPartPath::FileOf("a.zvd#P#Q"), "a.zvd");
    EXPECT_TRUE(ZVPartPath::IsSameFile("#P"));
    EXPECT_FALSE(ZVPartPath::IsSameFile(""));
}

class ZVPartRefDlgsTest : public ZVHeadlessFixture {
protected:
    // The remembered page is static and outlives every sheet, so it is put back to 0 before and
    // after each test; otherwise the page one test closed on would be the opening page of the
    // next.
    ZVPartRefDlgsTest() { ZVCreateRefSheet::LastPage() = 0; }
    ~ZVPartRefDlgsTest() override { ZVCreateRefSheet::LastPage() = 0; }
};

TEST_F(ZVPartRefDlgsTest, TheSheetReopensOnItsLastPageAndKeepsTheOptions) {
    // These go in before the sheet is built, because its choice starts from the stored settings.
    // With both switches off the sheet opens with the rotation typed as a value, here 30.
    ZVWinApp::PutSetting("CreatePartRef", "AssocRotation", false, true);
    ZVWinApp::PutSetting("CreatePartRef", "SelectRotation", false, true);
    ZVWinApp::PutSetting("CreatePartRef", "Rotation", 30.0, 0.0);
    {
        ZVCreateRefSheet sheet(nullptr, nullptr, "/parts/a.zvd#P", "a.zvd#P");
        EXPECT_FALSE(sheet.choice.assocRotation);
        // DoModal does not return until the sheet closes, so the checks are queued first and run
        // once its event loop is going. The lambda must end by closing the sheet, or the test
        // would hang.
        QTimer::singleShot(0, [&] {
            ZVCreateRefOptions* o = sheet.Options();
            EXPECT_EQ(sheet.Pages()->count(), 4);
            EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
            EXPECT_TRUE(o->findChild<QLineEdit*>("1347")->isEnabled()) << "rotation by value";
            EXPECT_EQ(o->findChild<QLineEdit*>("1347")->text(), "30");
            EXPECT_FALSE(o->findChild<QCheckBox*>("1346")->isEnabled());
            // Ticking AssocRotation forces the picked rotation.
            o->findChild<QCheckBox*>("1732")->click();
            // Field 1347 and box 1346 swap their enabled state here, and 1728 is locked so that
            // the value rotation cannot be chosen while the association is on.
            EXPECT_TRUE(o->findChild<QRadioButton*>("1729")->isChecked());
            EXPECT_FALSE(o->findChild<QRadioButton*>("1728")->isEnabled());
            EXPECT_FALSE(o->findChild<QLineEdit*>("1347")->isEnabled());
            EXPECT_TRUE(o->findChild<QCheckBox*>("1346")->isEnabled());
            // This changes the widget only; the choice gets it when the sheet is accepted, which
            // the assocOrient check after DoModal relies on.
            o->findChild<QCheckBox*>("1730")->setChecked(false);
            sheet.Pages()->setCurrentIndex(2);
            sheet.accept();
        });
        EXPECT_EQ(sheet.DoModal(), QDialog::Accepted);
        EXPECT_TRUE(sheet.choice.assocRotation);
        // Nothing set this one directly: it follows from ticking 1732, which moved the selection
        // to 1729.
        EXPECT_TRUE(sheet.choice.selectRotation);
        EXPECT_FALSE(sheet.choice.assocOrient) << "OK reads the page";
    }
    // A fresh choice read from the settings shows that OK stored the values and did not just
    // change the sheet's own copy. The rotation is still 30 although its field was disabled at the
    // end.
    ZVCreateRefChoice stored;
    stored.Read();
    EXPECT_TRUE(stored.assocRotation);
    EXPECT_TRUE(stored.selectRotation);
    EXPECT_EQ(stored.rotation, 30.0);
    EXPECT_FALSE(stored.assocOrient);
    EXPECT_EQ(ZVCreateRefSheet::LastPage(), 2);

    // Reopened in the same run, on the properties page; cancelling keeps the page it closed on.
    ZVCreateRefSheet again(nullptr, nullptr, "/parts/a.zvd", "#Lid");
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(again.Pages()->currentIndex(), 2);
        ZVCreateRefOptions* o = again.Options();
        // "#Lid" has nothing before the "#", so the sheet checks 2153, disables 1733 and leaves
        // the path field empty.
        EXPECT_FALSE(o->findChild<QRadioButton*>("1733")->isEnabled()) << "a part of the same file";
        EXPECT_TRUE(o->findChild<QRadioButton*>("2153")->isChecked());
        EXPECT_EQ(o->findChild<QLineEdit*>("1734")->text(), "");
        again.Pages()->setCurrentIndex(3);
        again.reject();
    });
    EXPECT_EQ(again.DoModal(), QDialog::Rejected);
    EXPECT_EQ(ZVCreateRefSheet::LastPage(), 3);
}

TEST_F(ZVPartRefDlgsTest, TheLoadFailedQuestionAnswersOneThreeOrFiveAndIgnoresEscape) {
    struct Case {
        const char* button;
        int want;
    };
    // The dialog's result is the answer itself, so each button is paired with the constant that
    // exec() must return.
    for (const Case& c : {Case{"5", ZVLoadFailedDlg::kIgnore}, Case{"3", ZVLoadFailedDlg::kAbort}}) {
        ZVLoadFailedDlg dlg("/gone/a.zvd#P", true);
        QTimer::singleShot(0, [&] {
            // A plain QDialog rejects on Escape and on close(), which would end exec() with 0,
            // none of the expected answers. Both are tried inside the running loop, before the
            // button that really ends it.
            QTest::keyClick(&dlg, Qt::Key_Escape);
            dlg.close();
            EXPECT_TRUE(dlg.isVisible()) << "Escape and closing do nothing";
            dlg.findChild<QPushButton*>(c.button)->click();
        });
        EXPECT_EQ(dlg.exec(), c.want);
    }

    ZVLoadFailedDlg noAbort("/gone/a.zvd", false);
    std::vector<std::string> asked;
    // Captured by reference, so the queued lambda can change the reply between its two clicks on
    // the same button.
    std::string answer;  // the first question is cancelled
    noAbort.askPartName = [&](const std::string& file) {
        asked.push_back(file);
        return answer;
    };
    QTimer::singleShot(0, [&] {
        // The false given to the constructor is what disables the abort button.
        EXPECT_FALSE(noAbort.AbortButton()->isEnabled());
        // The trailing "#" is stripped before the question, which is why the log holds
        // "/found/b.zvd". An empty reply leaves no path to retry with.
        noAbort.PathField()->setText("/found/b.zvd#");
        noAbort.findChild<QPushButton*>("1")->click();
        EXPECT_TRUE(noAbort.isVisible()) << "no part named: the question stays";
        answer = "Bracket";
        noAbort.findChild<QCheckBox*>("1735")->setChecked(true);
        noAbort.findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(noAbort.exec(), ZVLoadFailedDlg::kRetry);
    EXPECT_EQ(noAbort.path, "/found/b.zvd#Bracket");
    EXPECT_TRUE(noAbort.keepRelativePath);
    // One entry for each click: the cancelled question is put again with the same file, as the
    // text in the field still names no part.
    EXPECT_EQ(asked, (std::vector<std::string>{"/found/b.zvd", "/found/b.zvd"}));
}

}  // namespace
