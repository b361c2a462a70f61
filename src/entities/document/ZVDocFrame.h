#pragma once
// A part's window as its document sees it: the model frame (the viewports) or the layout frame
// (the sheet). A part has at most one of each and shows one at a time; switching between them
// hands the window's placement and the tab pane's width from the shown one to the other, so that
// to the user the part keeps one window whose content changes. The windows themselves are Qt's
// (ZVPartFrame in src/ui); the document keeps them, never owns them, and drives the switch
// through these operations only.
class ZVLayout;
class ZVPartDoc;

// Where a window sits in the main window's workspace.
struct ZVFramePlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
    bool minimized = false;
    friend bool operator==(const ZVFramePlacement&, const ZVFramePlacement&) = default;
};

class ZVDocFrame {
public:
    virtual ~ZVDocFrame() = default;
    virtual bool IsLayoutFrame() const = 0;
    // The tab pane's width in pixels; negative while the pane is collapsed (its width when open).
    virtual int GetTabWidth() const = 0;
    virtual void SetTabWidth(int width) = 0;
    virtual ZVFramePlacement GetPlacement() const = 0;
    virtual void SetPlacement(const ZVFramePlacement& placement) = 0;
    // Shows the window and makes it the workspace's active one.
    virtual void ActivateFrame() = 0;
    virtual void HideFrame() = 0;
    // The layout the layout frame shows (null: none); the model frame shows no layout.
    virtual void SetLayout(ZVLayout*) {}
    // Asks the window to close, as the user's close would, once the present event is handled.
    virtual void PostClose() = 0;
    // Closes the window without asking anything (its part goes with the other window).
    virtual void DestroyFrame() = 0;
};

// What a part asks of the application to make its windows. The application installs one; without
// it a part gets no windows (headless runs).
class ZVDocFrameMaker {
public:
    virtual ~ZVDocFrameMaker() = default;
    // Opens the part's window in the model (its model frame), as opening the part from its
    // design file does.
    virtual void OpenPartFrame(ZVPartDoc& part) = 0;
    // A new layout frame for the part, shown and laid out; null when none can be made.
    virtual ZVDocFrame* CreateLayoutFrame(ZVPartDoc& part) = 0;
    // Before a window of a modified part closes: asks whether to save it, and saves it when the
    // user says so. False when the user cancels (the window stays).
    virtual bool SaveModified(ZVPartDoc&) { return true; }
    // The wait cursor, around a switch.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};
