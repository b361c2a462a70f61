#pragma once
// A part's window in the main window's workspace: the model frame (the tab pane and the viewports)
// or the layout frame (the tab pane and the sheet). A part has one of each; one is shown at a time,
// and switching hands the placement and the tab pane's width from one to the other.
#include "entities/document/ZVPartDocPtr.h"
#include "entities/drawing/ZVPartFrameLink.h"

#include <QMdiSubWindow>

class ZVPartDoc;

class ZVPartFrame : public QMdiSubWindow, public ZVPartFrameLink {
public:
    explicit ZVPartFrame(ZVPartDoc* document, QWidget* parent = nullptr)
        : QMdiSubWindow(parent), document_(document) {}

    // Null once the part is gone: a part that is destroyed takes its windows down with it
    // (DestroyFrame), and until the window goes it shows no part.
    ZVPartDoc* GetPartDoc() const { return document_; }
    bool IsLayoutFrame() const override = 0;
    // The tab pane's width in pixels; negative while the pane is collapsed (its width when open).
    int GetTabWidth() const override = 0;
    void SetTabWidth(int width) override = 0;

    // Without a record of its own a window writes and reads nothing; the title is the window's.
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string& title) override;

    // The window's place in the workspace (ZVPartFrame.cpp): the normal geometry and whether it
    // is maximized or minimized. A hidden window takes it now and shows it when shown again.
    ZVFramePlacement GetPlacement() const override;
    void SetPlacement(const ZVFramePlacement& placement) override;
    // Shows the window and makes it the workspace's active one.
    void ActivateFrame() override;
    void HideFrame() override;
    void PostClose() override;
    // The window goes once the present event is handled; its close asks nothing.
    void DestroyFrame() override;
    bool IsBeingDestroyed() const { return destroying_; }

protected:
    ZVPartDocHandle document_;
    bool destroying_ = false;
};
