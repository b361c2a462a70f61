#pragma once
// One exchange between a dialog's controls and its variables: either the load direction (show the
// variables in the controls) or the save-and-validate direction (read the controls back and check
// them). A dialog runs its exchange functions (DDX_Calc_Text.h) in order, one call per control; the
// first that fails stops the exchange at its control, which gets the focus, and every later call
// does nothing, so the variables after it keep their values and the dialog stays open.
class QLineEdit;
class QWidget;

class ZVDataExchange {
public:
    // `dialog` is not owned; it outlives the exchange.
    ZVDataExchange(QWidget* dialog, bool saveAndValidate) : dialog_(dialog), save_(saveAndValidate) {}

    QWidget* Dialog() const { return dialog_; }
    bool SaveAndValidate() const { return save_; }

    // The control the next failure points at (an edit field gets its whole text selected).
    void PrepareCtrl(QWidget* control) { last_ = control; }
    void PrepareEditCtrl(QLineEdit* edit);
    // Stops the exchange here: the last prepared control takes the focus.
    void Fail();
    bool Failed() const { return failed_; }

private:
    QWidget* dialog_;
    QWidget* last_ = nullptr;
    bool save_;
    bool failed_ = false;
};
