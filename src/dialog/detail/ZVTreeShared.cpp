#include "dialog/detail/ZVTreeShared.h"

#include "app/ZVMainFrameCore.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>

#include <vector>

void ZVTreeShared::SortKeepingSelection(QAbstractItemView& view, const std::function<void()>& sort) {
    QItemSelectionModel* selection = view.selectionModel();
    if (!selection) {
        sort();
        return;
    }
    // Persistent indexes follow their rows through the sort's layout change.
    std::vector<QPersistentModelIndex> rows;
    for (const QModelIndex& index : selection->selectedRows(0)) rows.emplace_back(index);
    if (rows.empty())
        for (const QModelIndex& index : selection->selectedIndexes())
            if (index.column() == 0) rows.emplace_back(index);
    const QPersistentModelIndex caret(selection->currentIndex());

    sort();

    QItemSelection again;
    for (const QPersistentModelIndex& row : rows)
        if (row.isValid()) again.select(row, row);
    selection->select(again, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (caret.isValid()) selection->setCurrentIndex(caret, QItemSelectionModel::NoUpdate);
    view.viewport()->update();
}

void ZVTreeShared::KeyboardMode::Enter() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (!frame) return;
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
