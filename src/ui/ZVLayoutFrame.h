#pragma once
// The window in which a part shows one of its drawing layouts: the tab pane on the left (the
// part's levels and the sheet's instance levels) and the single layout view on the right. The
// part makes it the first time a layout is shown (ZVPartDoc::LoadLayout) and keeps it, hidden,
// while the model shows; closing it closes the whole part through its model frame.
#include "ui/ZVPartFrame.h"

class QMdiArea;
class QSplitter;
class QTabWidget;
class ZVArchive;
class ZVLayout;
class ZVLayoutView;
class ZVInstLevelView;
class ZVLevelView;

class ZVLayoutFrame : public ZVPartFrame {
public:
    explicit ZVLayoutFrame(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVLayoutFrame() override;

    // A layout frame for `document` in the workspace, its view set up, not shown yet. While no
    // part window is active it opens maximized when "Startup"\"MaximizeDoc" (default on) says so.
    static ZVLayoutFrame* Create(ZVPartDoc& document, QMdiArea& area);
    // Remembers in "Startup"\"MaximizeDoc" whether the window on screen was maximized, then goes.
    void DestroyFrame() override;

    bool IsLayoutFrame() const override { return true; }
    int GetTabWidth() const override;
    void SetTabWidth(int width) override;
    // Shows the layout (null: none) in the view and the tab pane.
    void SetLayout(ZVLayout* layout) override;
    ZVLayout* GetLayout() const { return layout_; }
    ZVLayoutView* GetLayoutView() const { return view_; }
    QTabWidget* GetTabWindow() const { return tabs_; }
    QSplitter* GetTabSplitter() const { return splitter_; }
    ZVLevelView* GetLevelView() const { return levelView_; }
    ZVInstLevelView* GetInstLevelView() const { return instLevelView_; }

    // The frame's record in the part's frame arrangement: the layout view's (written or read by
    // the archive's direction). A damaged record changes nothing.
    void SerializeFrame(ZVArchive& ar) override;

    // The part is losing a layout: when it is the one shown, the part goes back to its model.
    static void LayoutRemovedCallback(ZVLayout* layout, void* data);

    // How often a close re-posts itself while a command waits, before it cancels and closes.
    static constexpr int kCloseRetries = 20;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RetryClose();
    // The splitter lays its panes out only once it is shown at its size: a width set before
    // waits until then.
    void ApplyTabWidth(int width);
    void ApplyPendingTabWidth();

    ZVLayoutView* view_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    ZVLevelView* levelView_ = nullptr;          // tab 0, deleted first as the frame goes
    ZVInstLevelView* instLevelView_ = nullptr;  // tab 1, likewise
    ZVLayout* layout_ = nullptr;
    int closeStep_ = 0;
    int collapsedWidth_ = 250;  // the pane's width to open it at again while collapsed
    bool tabPending_ = false;
    int pendingTab_ = 0;
};
