#pragma once
// The colour popup of a tree's colour column: an in-place editor. Its choice ends the tree's edit,
// accepted; the tree then reads GetColorNumber and destroys the popup. A click outside the popup
// goes on to the window under it as a button press there, except inside the tree that opened it,
// where it is ignored (the popup stays open). Closed without a choice (Escape, a click elsewhere),
// it ends the edit unaccepted, so the tree never waits on a popup that is gone.
#include "dialog/controls/ZVPopupWell.h"

#include <QPointer>

class ZVInPlaceEditOwner;

class ZVTreePopupWell : public ZVPopupWell {
    Q_OBJECT
public:
    // `owner` (kept, not owned) is told when the user has chosen; `ownerWindow` (may be null) is
    // the tree's window, in which outside clicks are ignored. The owner must outlive the popup.
    ZVTreePopupWell(ZVInPlaceEditOwner* owner, QWidget* ownerWindow, int rows, int columns,
                    const std::vector<QColor>* table, QWidget* parent = nullptr);

    // The chosen colour number; the current cell's until the user chooses.
    int GetColorNumber() const { return chosen_ >= 0 ? chosen_ : CurrentCell(); }

protected:
    void OnSelect(int row, int column, Stage stage) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ZVInPlaceEditOwner* owner_;
    QPointer<QWidget> ownerWindow_;
    void TellOwner();

    int chosen_ = -1;
    bool told_ = false;
};
