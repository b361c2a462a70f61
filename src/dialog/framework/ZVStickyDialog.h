#pragma once
// A modal dialog that reopens where the user last left it. Its top-left corner is stored per name
// in the settings section "Dialog" when the dialog closes (OK, Cancel and closing the window alike)
// and read once when it opens, pulled back onto the screen. With nothing stored, or with stored
// values that cannot be read, it opens where Qt puts it (centred over its parent).
#include <QDialog>

#include <string>

class ZVStickyDialog : public QDialog {
public:
    // `name` names the stored position; empty stands for "Dialog". `templateId` is the number of
    // the dialog's texts and layout, for derived dialogs.
    ZVStickyDialog(const char* name, unsigned templateId, QWidget* parent = nullptr);
    ~ZVStickyDialog() override;

    const std::string& PositionName() const { return name_; }
    unsigned TemplateId() const { return templateId_; }

    void done(int result) override;

protected:
    // Runs once each time the dialog opens, before it is first drawn: restores the position.
    // Derived dialogs that override it call this one.
    virtual bool OnInitDialog();
    // Runs once each time the dialog closes: stores the position.
    virtual void OnDestroy();

    void showEvent(QShowEvent* event) override;

private:
    std::string name_;
    unsigned templateId_;
    bool open_ = false;  // between OnInitDialog and OnDestroy (a dialog stepping aside stays open)
};
