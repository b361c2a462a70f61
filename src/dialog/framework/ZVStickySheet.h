#pragma once
// A property sheet (pages on tabs, with OK and Cancel) that reopens where the user last left it,
// like ZVStickyDialog: its top-left corner is stored per name in the settings section "Dialog" and
// pulled back onto the screen when it opens.
#include <QDialog>

#include <string>

class QDialogButtonBox;
class QTabWidget;

class ZVStickySheet : public QDialog {
public:
    // `name` names the stored position; empty stands for "Sheet". `selectPage` is the page shown
    // first. The caption is a language text by number, or given.
    ZVStickySheet(unsigned captionId, const char* name, QWidget* parent = nullptr, unsigned selectPage = 0);
    ZVStickySheet(const char* caption, const char* name, QWidget* parent = nullptr, unsigned selectPage = 0);
    ~ZVStickySheet() override;

    // Adds a page (the sheet takes it over).
    void AddPage(QWidget* page, const QString& title);
    QTabWidget* Pages() const { return pages_; }
    QDialogButtonBox* Buttons() const { return buttons_; }
    const std::string& PositionName() const { return name_; }

    void done(int result) override;
    // Shown as a dialog; while an input script plays, its sheet steps fill and close the sheet
    // instead (nothing is shown), and a sheet without one is cancelled, as is one that opens once
    // the script is used up or stopped.
    int exec() override;

protected:
    virtual bool OnInitDialog();
    // An input script's field NAME=VALUE: false, with the reason, for a name the sheet does not
    // know or a value it refuses.
    virtual bool SetScriptField(const std::string& name, const std::string& value, std::string& why);
    // The result a script's button closes the sheet with (ok, cancel, and what a sheet adds); -1 for
    // a button the sheet does not have.
    virtual int ScriptButton(const std::string& button) const;
    // A script's apply: false, with the reason, when the sheet has no Apply or it refused.
    virtual bool ScriptApply(std::string& why);
    virtual void OnDestroy();
    void showEvent(QShowEvent* event) override;

private:
    void Build(const QString& caption);

    std::string name_;
    unsigned selectPage_;
    QTabWidget* pages_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    bool open_ = false;
    bool ended_ = false;  // done() ran: a field step (a pick that was escaped) may end the sheet
};
