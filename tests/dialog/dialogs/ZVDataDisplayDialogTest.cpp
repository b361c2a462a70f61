// The measuring commands' result window on a real display: the report in its monospaced pane, the
// calculator field that computes with the report's numbered values and keeps the dialog open,
// Next and Cancel, the help of the command that shows it, and the size it remembers.
#include "dialog/dialogs/ZVDataDisplayDialog.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QFontInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_datadisplay_tests"));

constexpr const char* kSection = "ResizeDialog/753e";

class ZVDataDisplayDialogTest : public ZVHeadlessFixture {
protected:
    ZVDataDisplayDialogTest() {
        // A report of two distances as a measuring command leaves it: its lines, and its numbers
        // stored as numbered values 1 and 2.
        display.text =
            "Distance between the ends\n  Distance   3.2500000000  (@1)\n  Along X    9.2500000000  (@2)\n";
        ZVMLSystemVars::SetNumberedValue(1, 3.25);
        ZVMLSystemVars::SetNumberedValue(2, 9.25);
    }
    // A dialog shown and given the focus, as exec shows it.
    std::unique_ptr<ZVDataDisplayDialog> Open(ZVDataDisplay& report) {
        auto dlg = std::make_unique<ZVDataDisplayDialog>(report, Mono(),
                                                         [this](unsigned t) { topics.push_back(t); });
        dlg->show();
        dlg->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return dlg;
    }
    static QFont Mono() { return ZVInterfaceFonts::SystemFixedPitch(); }
    static void Shot(QWidget& w, const char* name) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name));
    }

    ZVDataDisplay display{41891};
    std::vector<unsigned> topics;
};

TEST_F(ZVDataDisplayDialogTest, TheSumOfTwoNumberedValuesShowsInTheFieldAndTheDialogStaysOpen) {
    auto dlg = Open(display);
    // The report as the command wrote it, read-only, in the monospaced font; the field shows 0.
    EXPECT_EQ(dlg->TextPane()->toPlainText().toStdString(), display.text);
    EXPECT_TRUE(dlg->TextPane()->isReadOnly());
    EXPECT_TRUE(QFontInfo(dlg->TextPane()->font()).fixedPitch());
    EXPECT_EQ(dlg->CalculatorField()->text(), "0");

    // Enter evaluates; the dialog stays open with the sum in the field.
    dlg->CalculatorField()->setText("@1 + @2");
    QTest::keyClick(dlg->CalculatorField(), Qt::Key_Return);
    EXPECT_EQ(dlg->CalculatorField()->text(), "12.5");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
    Shot(*dlg, "data-display-sum.png");
    // OK does the same: a difference this time, and still open.
    dlg->CalculatorField()->setText("@2 - @1");
    dlg->OkButton()->click();
    EXPECT_EQ(dlg->CalculatorField()->text(), "6");
    EXPECT_TRUE(dlg->isVisible());
    // A plain number is no expression: it stays as typed.
    dlg->CalculatorField()->setText("6");
    QTest::keyClick(dlg->CalculatorField(), Qt::Key_Enter);
    EXPECT_EQ(dlg->CalculatorField()->text(), "6");
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(display.text, dlg->TextPane()->toPlainText().toStdString()) << "the pane saves what it shows";

    // Next ends it with 1473.
    dlg->NextButton()->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), ZVDataDisplay::kNext);
}

TEST_F(ZVDataDisplayDialogTest, AnExpressionThatCannotBeReadIsRefusedAndTheDialogStaysOpen) {
    auto dlg = Open(display);
    dlg->CalculatorField()->setText("@1 +");
    dlg->OkButton()->click();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(11012));
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->result(), 0);
}

TEST_F(ZVDataDisplayDialogTest, LeavingTheFieldForAnotherControlEvaluatesIt) {
    auto dlg = Open(display);
    dlg->CalculatorField()->setFocus();
    ASSERT_TRUE(ZVWaitFor([&] { return dlg->CalculatorField()->hasFocus(); }));
    dlg->CalculatorField()->setText("@1 * 2");
    QTest::keyClick(dlg->CalculatorField(), Qt::Key_Tab);
    EXPECT_EQ(dlg->CalculatorField()->text(), "6.5");
    EXPECT_TRUE(dlg->isVisible());
}

// The view runs the dialog modally: Next answers 1473, Cancel and Escape 2.
TEST_F(ZVDataDisplayDialogTest, TheViewAnswersNextOrCancel) {
    ZVDataDisplayDialogView view(nullptr, Mono(), {});
    const auto press = [](const char* button) {
        QTimer::singleShot(0, [button] {
            auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            if (std::string(button) == "escape")
                QTest::keyClick(dlg, Qt::Key_Escape);
            else
                dlg->findChild<QPushButton*>(button)->click();
        });
    };
    press("next1473");
    EXPECT_EQ(view.DoModal(display), ZVDataDisplay::kNext);
    press("cancel2");
    EXPECT_EQ(view.DoModal(display), ZVDataDisplay::kCancel);
    press("escape");
    EXPECT_EQ(view.DoModal(display), ZVDataDisplay::kCancel);
    // Registered as the report's view, DoModal of the report goes through it.
    ZVDataDisplay::SetView(&view);
    press("next1473");
    EXPECT_EQ(display.DoModal(), ZVDataDisplay::kNext);
    ZVDataDisplay::SetView(nullptr);
}

TEST_F(ZVDataDisplayDialogTest, HelpShowsTheCommandsPageAndNothingWithoutOne) {
    ZVDataDisplay noHelp(0);
    auto dlg = Open(noHelp);
    dlg->HelpButton()->click();
    EXPECT_TRUE(topics.empty());
    EXPECT_TRUE(dlg->isVisible());
    dlg->reject();

    auto measured = Open(display);
    measured->HelpButton()->click();
    EXPECT_EQ(topics, std::vector<unsigned>{41891});
    EXPECT_TRUE(measured->isVisible());
}

TEST_F(ZVDataDisplayDialogTest, ItsSizeIsRememberedUnderItsTemplateAndTheControlsFollowIt) {
    auto dlg = Open(display);
    const QSize first = dlg->size();
    const QRect pane = dlg->TextPane()->geometry(), field = dlg->CalculatorField()->geometry(),
                next = dlg->NextButton()->geometry();
    dlg->resize(first + QSize(140, 90));
    EXPECT_EQ(dlg->TextPane()->geometry(), pane.adjusted(0, 0, 140, 90)) << "stretched both ways";
    EXPECT_EQ(dlg->CalculatorField()->geometry(), field.adjusted(0, 90, 140, 90)) << "down and wider";
    EXPECT_EQ(dlg->NextButton()->geometry(), next.translated(140, 0)) << "right";
    Shot(*dlg, "data-display-resized.png");
    dlg->NextButton()->click();
    EXPECT_EQ(ZVWinApp::GetSetting(kSection, "cx", 0), first.width() + 140);
    EXPECT_EQ(ZVWinApp::GetSetting(kSection, "cy", 0), first.height() + 90);

    auto again = Open(display);
    EXPECT_EQ(again->size(), first + QSize(140, 90));
    again->reject();
}

}  // namespace

// The report's columns line up whatever the length of each label: every value starts at the same
// place, and so does every number after it.
TEST_F(ZVDataDisplayDialogTest, TheValuesAndTheirNumbersStandInColumns) {
    ZVDataDisplay report{41891};
    report.text = "Difference\r\nDistance in the construction plane:\t12.25\t(1)\r\n"
                  "dX:\t-1.5\t(2)\r\ndY in the construction plane:\t100000.125\t(3)\r\n";
    auto dlg = Open(report);
    QPlainTextEdit* pane = dlg->TextPane();
    std::vector<int> values, numbers;
    for (QTextBlock block = pane->document()->firstBlock(); block.isValid(); block = block.next()) {
        const QString line = block.text();
        const qsizetype first = line.indexOf(QLatin1Char('\t'));
        if (first < 0) continue;
        const qsizetype second = line.indexOf(QLatin1Char('\t'), first + 1);
        ASSERT_GT(second, first);
        QTextCursor at(block);
        at.setPosition(block.position() + int(first) + 1);
        values.push_back(pane->cursorRect(at).left());
        at.setPosition(block.position() + int(second) + 1);
        numbers.push_back(pane->cursorRect(at).left());
    }
    ASSERT_EQ(values.size(), 3u);
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_EQ(values[i], values[0]) << i;
        EXPECT_EQ(numbers[i], numbers[0]) << i;
    }
    EXPECT_GT(numbers[0], values[0]);
    Shot(*dlg, "data-display-columns.png");
}
