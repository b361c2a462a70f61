#pragma once
// A part's window in the main window's workspace: the model frame (the tab pane and the viewports)
// or the layout frame (the tab pane and the sheet). A part has one of each; one is shown at a time,
// and switching hands the placement and the tab pane's width from one to the other.
#include <QMdiSubWindow>

class ZVPartDoc;

class ZVPartFrame : public QMdiSubWindow {
public:
    explicit ZVPartFrame(ZVPartDoc* document, QWidget* parent = nullptr)
        : QMdiSubWindow(parent), document_(document) {}

    ZVPartDoc* GetPartDoc() const { return document_; }
    virtual bool IsLayoutFrame() const = 0;
    // The tab pane's width in pixels; negative while the pane is collapsed (its width when open).
    virtual int GetTabWidth() const = 0;
    virtual void SetTabWidth(int width) = 0;

protected:
    ZVPartDoc* document_;
};
