// The list and combo choices (the entry double-clicked, typed text, an empty list, help) and the
// grid and snap dialog: copying one set into the other, the fields' refusals and expressions, and
// picking an origin in the model.
#include "app/commands/ZVInputScript.h"
#include "dialog/dialogs/ZVComboDlg.h"
#include "dialog/dialogs/ZVGridSnapDlg.h"
#include "dialog/dialogs/ZVListDlg.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/dialog/ZVDialogPickInput.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the given steps inside a modal dialog. Called before DoModal, which blocks until the dialog
// closes: the zero timer waits in the queue until the dialog's own event loop runs it, and by then
// the dialog is the active modal widget. The steps are captured by copy because this function has
// returned when the timer fires, and they have to end the dialog themselves.
template <typename T>
void WhenOpen(std::function<void(T&)> inside) {
    QTimer::singleShot(0, [inside] {
        auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inside(*dialog);
    });
}

// A double click on the entry, as the user gives it; the dialog is cancelled should it stay open.
void DoubleClick(QDialog& dialog, QListWidget& list, int row) {
    // Until the view is shown and laid out the row has no rectangle, and the clicks would have no
    // valid point to aim at.
    ASSERT_TRUE(
        ZVWaitFor([&] { return list.isVisible() && !list.visualItemRect(list.item(row)).isEmpty(); }));
    // Item rectangles are in viewport coordinates, so the clicks go to the viewport and not to the
    // list widget.
    const QPoint at = list.visualItemRect(list.item(row)).center();
    // The first click of the pair, then the second that the view takes as the double click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    // A dialog left open would keep DoModal from returning and hang the test, so the failure is
    // recorded and the dialog rejected.
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the double click did not end the dialog";
        dialog.reject();
    }
}

// ---- the choice dialogs

TEST(ChoiceDialogs, ADoubleClickChoosesTheEntryItLandsOn) {
    ZVTestHost host;
    {
        ZVListDlg list("Parts", {"Bracket", "Shaft", "Cover"}, 500);
        list.chosenIndex = 0;  // preselected; the double click overrides it
        WhenOpen<ZVListDlg>([](ZVListDlg& d) { DoubleClick(d, *d.List(), 2); });
        EXPECT_EQ(list.DoModal(), ZVListDlg::IDOK);
        EXPECT_EQ(list.chosenIndex, 2);
        EXPECT_EQ(list.chosenText, "Cover");
    }
    {
        ZVComboDlg combo("Parts", {"Bracket", "Shaft", "Cover"}, 500);
        WhenOpen<ZVComboDlg>([](ZVComboDlg& d) {
            EXPECT_EQ(d.List()->count(), 3);
            EXPECT_EQ(d.List()->item(0)->text(), "Bracket") << "in the caller's order";
            DoubleClick(d, *d.List(), 1);
        });
        EXPECT_EQ(combo.DoModal(), ZVComboDlg::IDOK);
        EXPECT_EQ(combo.chosenText, "Shaft");
    }
}

// While an input script plays, its choose steps answer the list and it is never shown: the entry by
// its text, then a cancel; an entry the list lacks cancels and stops the script.
TEST(ChoiceDialogs, AnInputScriptsChooseStepAnswersTheList) {
    ZVTestHost host;
    // The steps are used up in order, one for each DoModal below: "Shaft" is entry 1, a bare
    // choose cancels, and "Lid" matches no entry. No timer is queued since the list never waits
    // for a user.
    auto script = ZVInputScript::Parse("choose Shaft\nchoose\nchoose Lid\n", "t.txt");
    ASSERT_TRUE(script.ok());
    ZVInputScriptPlayer player(std::move(script).value());
    const std::vector<std::string> parts{"Bracket", "Shaft", "Cover"};
    ZVListDlg first("Parts", parts, 500);
    EXPECT_EQ(first.DoModal(), ZVListDlg::IDOK);
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(first.chosenIndex, 1);
    EXPECT_EQ(first.chosenText, "Shaft");
    ZVListDlg second("Parts", parts, 500);
    EXPECT_EQ(second.DoModal(), ZVListDlg::IDCANCEL);
    ZVListDlg third("Parts", parts, 500);
    EXPECT_EQ(third.DoModal(), ZVListDlg::IDCANCEL);
    // The error names the script line of the failing step: the third DoModal takes the third step,
    // hence "t.txt:3".
    EXPECT_EQ(player.Error(), "t.txt:3: choose: the list \"Parts\" has no entry \"Lid\"");
}

TEST(ChoiceDialogs, TheComboTakesTypedTextAnEmptyListGivesNothingAndHelpOpensItsTopic) {
    ZVTestHost host;
    std::vector<unsigned> topics;
    // The function is shared by the whole class and refers to the local vector, so it is cleared
    // again before this test ends.
    ZVComboDlg::SetHelpFunction([&topics](unsigned topic) { topics.push_back(topic); });
    ZVComboDlg typed("Parts", {"Bracket"}, 0x2A);
    WhenOpen<ZVComboDlg>([](ZVComboDlg& d) {
        d.List()->setCurrentRow(0);
        EXPECT_EQ(d.Field()->text(), "Bracket") << "a click puts the entry into the field";
        // The list still has "Bracket" as its current row, yet the result is "Spacer": the text in
        // the field decides, not the row.
        d.Field()->setText("Spacer");
        d.OnHelp();
        d.accept();
    });
    EXPECT_EQ(typed.DoModal(), ZVComboDlg::IDOK);
    EXPECT_EQ(typed.chosenText, "Spacer");
    // The constructor's 0x2A arrives with 0x10000 added: 0x10000 + 0x2A = 0x1002A.
    EXPECT_EQ(topics, std::vector<unsigned>{0x1002A});
    ZVComboDlg::SetHelpFunction(nullptr);

    ZVComboDlg emptyCombo("Parts", {}, 0);
    WhenOpen<ZVComboDlg>([](ZVComboDlg& d) { d.accept(); });
    EXPECT_EQ(emptyCombo.DoModal(), ZVComboDlg::IDOK);
    EXPECT_EQ(emptyCombo.chosenText, "");
    ZVListDlg emptyList("Parts", {}, 0);
    WhenOpen<ZVListDlg>([](ZVListDlg& d) { d.accept(); });
    EXPECT_EQ(emptyList.DoModal(), ZVListDlg::IDOK);
    // OK on an empty list still answers IDOK, so a caller has to check for index -1 before using
    // it to look up an entry.
    EXPECT_EQ(emptyList.chosenIndex, -1);
    EXPECT_EQ(emptyList.chosenText, "");
    ZVComboDlg cancelled("Parts", {"Bracket"}, 0);
    WhenOpen<ZVComboDlg>([](ZVComboDlg& d) { d.reject(); });
    EXPECT_EQ(cancelled.DoModal(), ZVComboDlg::IDCANCEL);
}

// ---- the grid and snap dialog

class GridSnapTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        // The method is shared between dialogs and a pick changes it, so it is reset here to keep
        // one test's pick out of the next.
        ZVGridSnapDlg::PositionMethod() = 0;
    }
    // Setting the text from code does not emit editingFinished, so the text stays as typed until a
    // later button press or OK reads it.
    static void Type(ZVGridSnapDlg& d, int id, const char* text) {
        d.Field(id)->setText(QString::fromUtf8(text));
    }
    // Finds the button by its object name, "button" followed by the control id, so renaming the
    // buttons in the dialog breaks these tests.
    static void Press(ZVGridSnapDlg& d, int id) {
        auto* b = d.findChild<QPushButton*>(QStringLiteral("button%1").arg(id));
        ASSERT_NE(b, nullptr) << id;
        b->click();
    }
};

// The copies must take what is typed in the fields, not the sets given at the start. Grid X
// becomes 7, so the first copy gives snap 7, 3.5, -1, 4; snap Y then becomes 0.125, and copying
// back leaves both sets at 7, 0.125, -1, 4. The on switches keep their 1 and 0.
TEST_F(GridSnapTest, EachSetCopiesIntoTheOtherAndTheSwitchesStay) {
    ZVGridSnapDlg dialog(&doc);
    dialog.grid = {1, 2.5, 3.5, -1, 4};
    dialog.snap = {0, 0.25, 0.75, 0, 0};
    WhenOpen<ZVGridSnapDlg>([](ZVGridSnapDlg& d) {
        Type(d, ZVGridSnapDlg::kGridX, "7");
        Press(d, ZVGridSnapDlg::kSnapFromGrid);
        EXPECT_EQ(d.Field(ZVGridSnapDlg::kSnapX)->text(), "7");
        EXPECT_EQ(d.Field(ZVGridSnapDlg::kSnapOriginY)->text(), "4");
        Type(d, ZVGridSnapDlg::kSnapY, "0.125");
        Press(d, ZVGridSnapDlg::kGridFromSnap);
        EXPECT_EQ(d.Field(ZVGridSnapDlg::kGridY)->text(), "0.125");
        d.accept();
    });
    ASSERT_EQ(dialog.DoModal(), ZVGridSnapDlg::IDOK);
    const ZVGridSnapDlg::Set& g = dialog.grid;
    const ZVGridSnapDlg::Set& s = dialog.snap;
    EXPECT_EQ(std::tie(g.spacingX, g.spacingY, g.originX, g.originY),
              std::tie(s.spacingX, s.spacingY, s.originX, s.originY));
    EXPECT_EQ(std::make_tuple(g.spacingX, g.spacingY, g.originY), std::make_tuple(7.0, 0.125, 4.0));
    EXPECT_EQ(g.on, 1);
    EXPECT_EQ(s.on, 0);
}

// Accepted spacings run from 1e-8 to 1e10, both ends included. Anything outside, 1e999 being too
// large for a double, leaves 0.5 in the set and the field. "3*4" is stored as 12 but also keeps
// the dialog open, so the user sees the result before confirming it.
TEST_F(GridSnapTest, ASpacingOutOfRangeOrAnExpressionKeepsTheDialogOpen) {
    struct Case {
        const char* text;
        bool accepted;   // OK closes the dialog at once
        double spacing;  // the value afterwards
        const char* shown;
    } cases[] = {
        {"0", false, 0.5, "0.5"},
        {"-2", false, 0.5, "0.5"},
        {"1e-9", false, 0.5, "0.5"},
        {"1e999", false, 0.5, "0.5"},
        {"2e10", false, 0.5, "0.5"},
        {"1e-8", true, 1e-8, "1e-08"},
        {"1e10", true, 1e10, "10000000000"},
        {"3*4", false, 12, "12"},
    };
    for (const Case& k : cases) {
        ZVGridSnapDlg dialog(&doc);
        (void)dialog.UpdateData(false);
        // Shown without a modal loop, so accept can be called directly and the dialog examined
        // while it is still open.
        dialog.show();
        Type(dialog, ZVGridSnapDlg::kSnapX, k.text);
        dialog.accept();
        EXPECT_EQ(dialog.isVisible(), !k.accepted) << k.text;
        EXPECT_EQ(dialog.snap.spacingX, k.spacing) << k.text;
        EXPECT_EQ(dialog.Field(ZVGridSnapDlg::kSnapX)->text().toStdString(), k.shown) << k.text;
        dialog.accept();  // the value shown is confirmed by the second OK
        EXPECT_FALSE(dialog.isVisible()) << k.text;
        EXPECT_EQ(dialog.snap.spacingX, k.spacing) << k.text;
    }
    // The first five cases are the refusals, and each must add a message box.
    EXPECT_GE(boxes->Shown().size(), 5u) << "each refusal says why";
}

TEST_F(GridSnapTest, AnOriginIsPickedInTheModelAndEscapeEndsTheDialog) {
    ZVDialogPickInput input;
    ZVGridSnapDlg dialog(&doc);
    input.dialog = &dialog;
    (void)dialog.UpdateData(false);
    dialog.show();
    Type(dialog, ZVGridSnapDlg::kGridX, "9");

    input.position = ZVCoord(3, -2, 0);
    input.posAnswer = 7;  // a polar offset: the next pick starts afresh
    ASSERT_EQ(dialog.PickOrigin(true), 0);
    EXPECT_EQ(dialog.Field(ZVGridSnapDlg::kGridOriginX)->text(), "3");
    EXPECT_EQ(dialog.Field(ZVGridSnapDlg::kGridOriginY)->text(), "-2");
    EXPECT_EQ(dialog.Field(ZVGridSnapDlg::kGridX)->text(), "9") << "typed text elsewhere stays";
    EXPECT_EQ(ZVGridSnapDlg::PositionMethod(), 7);
    // The first pick left 7 as the stored method, yet the second must be asked with 0.
    input.posAnswer = 3;
    ASSERT_EQ(dialog.PickOrigin(false), 0);
    ASSERT_EQ(input.asked.size(), 2u);
    EXPECT_EQ(input.asked[0].prompt, ZVWinApp::LoadString(ZVGridSnapDlg::kGridOriginPrompt));
    EXPECT_EQ(input.asked[1].prompt, ZVWinApp::LoadString(ZVGridSnapDlg::kSnapOriginPrompt));
    EXPECT_EQ(input.asked[1].method, 0) << "a relative method is not offered again";
    EXPECT_FALSE(input.asked[0].dialogShown) << "the dialog steps aside";
    // With the flag on, an ordinary method such as 3 is offered again; with it off, every pick
    // starts from 0.
    ZVWinApp::s_bMaintainDefaults = true;
    EXPECT_EQ(ZVGridSnapDlg::StartMethod(3), 3);
    ZVWinApp::s_bMaintainDefaults = false;
    EXPECT_EQ(ZVGridSnapDlg::StartMethod(3), 0);
    // The flag is static, so it is switched on again for the picks below and for whatever runs
    // afterwards.
    ZVWinApp::s_bMaintainDefaults = true;

    // Backing out ends just the pick and the dialog comes back, while escape during a pick rejects
    // the whole dialog.
    input.posAnswer = EvBackup;
    Press(dialog, ZVGridSnapDlg::kPickSnapOrigin);
    EXPECT_TRUE(dialog.isVisible());
    input.posAnswer = EvEscape;
    Press(dialog, ZVGridSnapDlg::kPickGridOrigin);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The 3 comes from the first pick and survives the rejection, so a pick writes to the set at
    // once without waiting for OK.
    EXPECT_EQ(dialog.grid.originX, 3) << "the picked origin was kept";
}

}  // namespace
