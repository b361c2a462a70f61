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

protected:
    virtual bool OnInitDialog();
    virtual void OnDestroy();
    void showEvent(QShowEvent* event) override;

private:
    void Build(const QString& caption);

    std::string name_;
    unsigned selectPage_;
    QTabWidget* pages_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    bool open_ = false;
};
