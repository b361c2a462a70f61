#pragma once
// The classic side menu: a column of eleven numbered buttons with accept, back up and escape,
// docked at the left of the main window in classic mode. It shows ZVClassicSideMenu's buttons (the
// classic menu tree while no command waits, the conversation bar's menu while one does) and hands
// their clicks back to it. Docked at the top or bottom, or floating wider than high, it lays its
// buttons out in a row. The conversation bar creates and owns it; the menu tree goes with it.
#include "ui/bars/ZVDialogBar.h"

#include <array>

class QBoxLayout;
class QMainWindow;
class QPushButton;
class ZVMainFrameCore;

class ZVClassicBar : public ZVDialogBar {
    Q_OBJECT
public:
    static constexpr unsigned kFirstMenu = 43537;  // the eleven menu buttons: 43537-43547
    static constexpr unsigned kAccept = 43548, kBackUp = 43549, kEscape = 43550;
    static constexpr int kButtons = 14;

    // Clicks go to `frame` (kept, not owned).
    ZVClassicBar(ZVMainFrameCore& frame, QWidget* parent);
    ~ZVClassicBar() override;

    // Docks the bar at the left of `main` (it may dock on every side and float); until then it
    // stays hidden and shows nothing.
    void Create(QMainWindow& main);
    bool IsCreated() const { return created_; }

    // Brings the buttons up to date with the side menu.
    void Refresh();
    // The same at the next turn of the event loop: a prompt about to wait shows its menu once the
    // frame's loop runs. Requests before that turn make one refresh.
    void ScheduleRefresh();

    // Null for an id that is not one of the bar's buttons (43537-43550). Looking a button up
    // makes the buttons if the bar has not shown yet.
    QPushButton* Button(unsigned id);
    // Whether the buttons were made: on the bar's first show, not before (outside classic mode
    // the bar never shows, and the window starts faster without them).
    bool HasButtons() const { return layout_ != nullptr; }

    void setVisible(bool visible) override;

protected:
    void LayoutControls(bool horizontal) override;
    void resizeEvent(QResizeEvent* event) override;
    // Hidden, it did not follow the menu: it catches up as it shows.
    void showEvent(QShowEvent* event) override;

private:
    void MakeButtons();

    ZVMainFrameCore& frame_;
    QBoxLayout* layout_ = nullptr;
    std::array<QPushButton*, kButtons> buttons_{};
    bool created_ = false;
    bool refreshScheduled_ = false;
};
