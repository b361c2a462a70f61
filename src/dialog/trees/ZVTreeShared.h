#pragma once
// What the tree view and the dialogs' tree control share: the case-insensitive compare of their
// sorts, a sort that keeps the selection and the caret, and the main frame's keyboard mode while
// a tree has the focus. Not for other layers.
#include <QString>

#include <functional>

class QAbstractItemView;

namespace ZVTreeShared {

// Negative, 0 or positive as `a` sorts before, with or after `b`, ignoring case.
inline int CompareText(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Runs `sort` and then selects the rows that were selected before and puts the caret back on its
// row, wherever the sort moved them.
void SortKeepingSelection(QAbstractItemView& view, const std::function<void()>& sort);

// The main frame's keyboard mode while a tree holds the keyboard: 3 (the tree's keys go to the
// tree), 4 while one of its labels is edited. The mode found when the tree took the focus is kept
// and given back when the focus leaves it. Without a main frame nothing happens.
class KeyboardMode {
public:
    // The tree took the focus: mode 3; the previous mode is saved once.
    void Enter();
    // The focus left the tree for somewhere else (not its own editor): the saved mode comes back.
    void Leave();
    // A label edit began (4) or ended (3) while the tree holds the keyboard.
    void Set(int mode);
    int Saved() const { return saved_; }

private:
    int saved_ = -1;
};

}  // namespace ZVTreeShared
