#pragma once
// The result window of the measuring and verifying commands: the report's lines in a read-only
// pane in a monospaced font and, below it, a calculator field. The numbers of the report are
// numbered values, so "@1 + @2" typed into the field is evaluated in place; OK and Enter only
// evaluate the field and the dialog stays open. Next ends it with ZVDataDisplay::kNext, Cancel and
// Escape with QDialog::Rejected. Its place and size are remembered per template
// ("ResizeDialog/753e").
#include "app/commands/ZVDataDisplay.h"
#include "dialog/framework/CResizingDialog.h"

#include <QFont>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class ZVDataDisplayDialog : public CResizingDialog {
public:
    static constexpr unsigned kTemplate = 30014;
    // Shows the help page of a command (its id).
    using HelpFunction = std::function<void(unsigned topic)>;

    // `display` is the report shown; it outlives the dialog. `help` may be empty (no help).
    ZVDataDisplayDialog(ZVDataDisplay& display, const QFont& textFont, HelpFunction help,
                        QWidget* parent = nullptr);

    // The exchange between the controls and the report: loading shows the text and 0 in the
    // field; saving evaluates the field through the calculator and shows the result there. False
    // when the exchange stopped at the field (an expression was evaluated, or it was refused).
    bool UpdateData(bool save);

    // OK and Enter: the field is evaluated, nothing closes.
    void accept() override;
    void OnOK();
    void OnNext();
    void OnHelp();
    // The field loses the focus: evaluated as by OK.
    void OnCalculator();

    QPlainTextEdit* TextPane() const { return text_; }
    QLineEdit* CalculatorField() const { return calc_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* HelpButton() const { return help_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZVDataDisplay& display_;
    HelpFunction showHelp_;
    QPlainTextEdit* text_ = nullptr;
    QLabel* calcLabel_ = nullptr;
    QLineEdit* calc_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* help_ = nullptr;
};

// The window's data display: each report runs in a ZVDataDisplayDialog over the given parent
// window (the main window), with the interface's monospaced font and the program's help.
class ZVDataDisplayDialogView : public ZVDataDisplayView {
public:
    ZVDataDisplayDialogView(QWidget* parent, const QFont& textFont, ZVDataDisplayDialog::HelpFunction help)
        : parent_(parent), font_(textFont), help_(std::move(help)) {}
    int DoModal(ZVDataDisplay& display) override;

private:
    QWidget* parent_;
    QFont font_;
    ZVDataDisplayDialog::HelpFunction help_;
};
