/*
 * Runs a sort on an item view without losing its selection or caret, and switches the main frame's
 * accelerator state as a tree gains and loses the keyboard. KeyboardMode keeps one saved state
 * between calls: Enter fills it, Leave restores and empties it, and Set changes the frame's state
 * without touching it.
 */
#include "dialog/trees/ZVTreeShared.h"

#include "app/frame/ZVMainFrameCore.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <algorithm>
#include <vector>

void ZVTreeShared::SortKeepingSelection(QAbstractItemView& view, const std::function<void()>& sort) {
    QItemSelectionModel* selection = view.selectionModel();
    if (!selection) {
        sort();
        return;
    }
    // The selected rows, read from the selection's ranges (asking row by row whether each is
    // selected costs a pass over all ranges per row). Persistent indexes follow their rows through
    // the sort's layout change.
    std::vector<QModelIndex> selected;
    for (const QItemSelectionRange& range : selection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected.push_back(range.model()->index(row, 0, range.parent()));
    // One row can appear in several ranges; unique drops only neighbouring duplicates, so the list
    // is sorted first.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::vector<QPersistentModelIndex> rows(selected.begin(), selected.end());
    const QPersistentModelIndex caret(selection->currentIndex());

    sort();

    QItemSelection again;
    for (const QPersistentModelIndex& row : rows)
        if (row.isValid()) again.select(row, row);
    selection->select(again, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the caret without disturbing the selection just restored.
    if (caret.isValid()) selection->setCurrentIndex(caret, QItemSelectionModel::NoUpdate);
    view.viewport()->update();
}

void ZVTreeShared::KeyboardMode::Enter() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return;
    // A repeated Enter must not save the tree's own state over the one to be restored.
    if (saved_ < 0) saved_ = frame->GetAccelState();
    frame->SetAccelState(ZVS::AccelTree);
}

void ZVTreeShared::KeyboardMode::Leave() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (frame && saved_ >= 0) frame->SetAccelState(static_cast<ZVS::AccelBlockState>(saved_));
    saved_ = -1;
}

void ZVTreeShared::KeyboardMode::Set(int mode) {
    if (ZVMainFrameCore* frame = ZVMainFrameCore::Get())
        frame->SetAccelState(static_cast<ZVS::AccelBlockState>(mode));
}
