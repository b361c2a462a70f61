#pragma once
// A page of a property sheet (ZVStickySheet): a widget that sets itself up when it is first shown,
// keeps whether the user changed anything on it, and checks and keeps its values when the sheet's
// OK is pressed (OnApply; false keeps the sheet open). ApplyPages runs the OnApply of every page
// the user has opened, in tab order, for a sheet's OK: a page never opened changed nothing.
#include <QWidget>

class QTabWidget;

class ZVPropertyPage : public QWidget {
public:
    explicit ZVPropertyPage(const QString& caption, QWidget* parent = nullptr);

    const QString& Caption() const { return caption_; }
    bool IsModified() const { return modified_; }
    void SetModified(bool modified = true) { modified_ = modified; }
    bool IsInitialised() const { return initialised_; }

    // The sheet's OK: false when a value is refused (the page is shown and the sheet stays open).
    virtual bool OnApply() { return true; }
    // Runs OnApply of each page that was set up; false at the first refusal, with that page made
    // current.
    static bool ApplyPages(QTabWidget& pages);
    // The sheet's Cancel: a page that changed something while it was open puts it back.
    virtual void OnCancel() {}
    // Runs OnCancel of each page that was set up.
    static void CancelPages(QTabWidget& pages);

    // Sets the page up once, before it is first shown.
    void InitOnce();

protected:
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

private:
    QString caption_;
    bool modified_ = false;
    bool initialised_ = false;
};
