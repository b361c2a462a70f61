#pragma once
// A part's window as its document sees it: the model frame (the viewports) or the layout frame
// (the sheet). The document keeps one of each, not owned, and asks them for their arrangement
// when the part is saved and gives it back when the part opens again (the frame-layout bytes of
// the part's record). Only one of the two is shown at a time: switching between model and layout
// hands the window's placement and the tab pane's width from the shown one to the other, so that
// to the user the part keeps one window whose content changes. The windows themselves are in
// src/ui; the document knows no window type.
#include <string>

class ZVArchive;
class ZVLayout;
class ZVPartDoc;

// Where a window sits in the main window's workspace.
struct ZVFramePlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
    bool minimized = false;
    friend bool operator==(const ZVFramePlacement&, const ZVFramePlacement&) = default;
};

class ZVPartFrameLink {
public:
    virtual ~ZVPartFrameLink() = default;

    virtual bool IsLayoutFrame() const = 0;
    // Writes the frame's record into a storing archive, or reads it from a loading one and shows
    // what it says. A damaged record stops the reading quietly (the archive is then Failed());
    // what was read before stays shown.
    virtual void SerializeFrame(ZVArchive& ar) = 0;
    // The window title the document shows for the part (design file, part name, marks).
    virtual void SetFrameTitle(const std::string& title) = 0;

    // What a switch between model and layout hands over; a frame without a window on screen (a
    // headless stand-in) keeps the defaults, which place nothing.
    // The tab pane's width in pixels; negative while the pane is collapsed (its width when open).
    virtual int GetTabWidth() const { return 0; }
    virtual void SetTabWidth(int) {}
    virtual ZVFramePlacement GetPlacement() const { return {}; }
    virtual void SetPlacement(const ZVFramePlacement&) {}
    // Shows the window and makes it the workspace's active one.
    virtual void ActivateFrame() {}
    virtual void HideFrame() {}
    // The layout the layout frame shows (null: none); the model frame shows no layout.
    virtual void SetLayout(ZVLayout*) {}
    // Asks the window to close, as the user's close would, once the present event is handled.
    virtual void PostClose() {}
    // Closes the window without asking anything (its part goes with the other window).
    virtual void DestroyFrame() {}
};

// What a part asks of the application to make its windows. The application installs one
// (ZVPartDoc::SetFrameMaker); without it a part gets no windows (headless runs).
class ZVDocFrameMaker {
public:
    virtual ~ZVDocFrameMaker() = default;
    // Opens the part's window in the model (its model frame), as opening the part from its
    // design file does.
    virtual void OpenPartFrame(ZVPartDoc& part) = 0;
    // A new layout frame for the part, laid out and hidden; null when none can be made.
    virtual ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc& part) = 0;
    // Before a window of a modified part closes: asks whether to save it, and saves it when the
    // user says so. False when the user cancels (the window stays).
    virtual bool SaveModified(ZVPartDoc&) { return true; }
    // The wait cursor, around a switch.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};
