#pragma once
// The progress sink of a window with a status bar: the progress scopes' indicator as a
// QProgressBar in the status bar with its text beside it, the repaint lock on the window area that
// holds the documents (setUpdatesEnabled), the wait cursor, and the current activity in the text
// pane while no progress runs. The main window installs one; any QMainWindow can (the controls'
// gallery does). It is a child of the status bar and puts the sink before it back when it goes.
#include "services/ZVProgressSink.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class QStatusBar;
class QWidget;

class ZVStatusBarProgress final : public QObject, public ZVProgressSink {
public:
    // `locked`: the area that does not repaint while a progress runs (null: none). `textPane`: the
    // label that shows the text (null: the status bar's message). Neither is owned. The bar goes
    // among the status bar's permanent widgets at `barIndex` (-1: last).
    ZVStatusBarProgress(QStatusBar& bar, QWidget* locked, QLabel* textPane = nullptr, int barIndex = -1);
    ~ZVStatusBarProgress() override;

    // Makes this the sink in charge (once); Uninstall puts the one before back.
    void Install();
    void Uninstall();
    // The text the pane goes back to when the progress and the activities end (default: empty).
    void SetIdleText(std::function<QString()> idleText) { idleText_ = std::move(idleText); }

    QProgressBar* Bar() const { return bar_; }
    // How often the bar was set up or moved since construction.
    int Updates() const { return updates_; }

    void Start(std::string_view text, unsigned low, unsigned high, unsigned step) override;
    void SetPos(unsigned position) override;
    void StepIt() override;
    void End() override;
    void LockRepaint(bool lock) override;
    void WaitCursor(bool on) override;
    void ActivityChanged(std::string_view text) override;

private:
    void ShowText(const QString& text);
    void ShowValue();

    QStatusBar& status_;
    QPointer<QWidget> locked_;
    QPointer<QLabel> textPane_;
    int barIndex_;
    QProgressBar* bar_ = nullptr;  // made at the first Start, a child of the status bar
    std::function<QString()> idleText_;
    bool installed_ = false;
    ZVProgressSink* previous_ = nullptr;
    bool lockedWasEnabled_ = true;
    int lockDepth_ = 0;
    int waitDepth_ = 0;
    bool running_ = false;
    // The bar's numbers are ints: large unsigned ranges are shifted down to fit.
    unsigned low_ = 0, high_ = 0, step_ = 1, position_ = 0;
    int shift_ = 0;
    int updates_ = 0;
};
