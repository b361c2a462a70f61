/*
 * Shows one to four panes in a grid of at most two rows and two columns, built from a vertical
 * splitter that holds two horizontal ones. SetSplit sets the counts and Rebuild makes or deletes
 * panes to match, while the split boxes and the keyboard command lead into the same path. After a
 * drag, Collapse drops a row or column that became too small. The pane table and the splitters'
 * child order must agree, since Rebuild goes by the table alone.
 */
#include "ui/ZVDynamicSplitter.h"

#include <QGridLayout>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>

ZVDynamicSplitter::ZVDynamicSplitter(PaneFactory factory, QWidget* parent)
    : QWidget(parent), factory_(std::move(factory)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    rowSplitter_ = new QSplitter(Qt::Vertical, this);
    rowSplitter_->setChildrenCollapsible(true);
    for (int r = 0; r < 2; ++r) {
        rowOf_[r] = new QSplitter(Qt::Horizontal, rowSplitter_);
        rowOf_[r]->setChildrenCollapsible(true);
        rowSplitter_->addWidget(rowOf_[r]);
        // Copies the dragged widths to the other row so that the column borders stay in line;
        // syncing_ ignores moves signalled during the copy. Collapse waits for the event loop
        // because it can delete panes, which must not happen inside the splitter's own signal.
        connect(rowOf_[r], &QSplitter::splitterMoved, this, [this, r] {
            if (syncing_) return;
            syncing_ = true;
            rowOf_[1 - r]->setSizes(rowOf_[r]->sizes());
            syncing_ = false;
            QTimer::singleShot(0, this, [this] { Collapse(); });
        });
    }
    connect(rowSplitter_, &QSplitter::splitterMoved, this, [this] { QTimer::singleShot(0, this, [this] { Collapse(); }); });
    // The split boxes: the row box above the right edge, the column box left of the bottom edge.
    rowBox_ = new QToolButton(this);
    rowBox_->setFixedSize(10, 6);
    rowBox_->setToolTip(QStringLiteral("Split"));
    rowBox_->setCursor(Qt::SplitVCursor);
    columnBox_ = new QToolButton(this);
    columnBox_->setFixedSize(6, 10);
    columnBox_->setToolTip(QStringLiteral("Split"));
    columnBox_->setCursor(Qt::SplitHCursor);
    // The other direction keeps its count, so two columns in one row become a full grid of four.
    connect(rowBox_, &QToolButton::clicked, this, [this] { SetSplit(2, columns_); });
    connect(columnBox_, &QToolButton::clicked, this, [this] { SetSplit(rows_, 2); });
    grid->addWidget(rowBox_, 0, 1, Qt::AlignTop);
    grid->addWidget(rowSplitter_, 0, 0, 2, 1);
    grid->addWidget(columnBox_, 1, 1, Qt::AlignBottom);
    Rebuild();
}

QWidget* ZVDynamicSplitter::Pane(int row, int column) const {
    if (row < 0 || column < 0 || row >= rows_ || column >= columns_) return nullptr;
    return panes_[row][column];
}

void ZVDynamicSplitter::SetSplit(int rows, int columns) {
    // Counts are clamped to 1 or 2: 0 gives 1, and 5 gives 2.
    rows_ = rows >= 2 ? 2 : 1;
    columns_ = columns >= 2 ? 2 : 1;
    Rebuild();
}

void ZVDynamicSplitter::DoKeyboardSplit() {
    // Does nothing once either direction is split.
    if (rows_ == 1 && columns_ == 1) SetSplit(2, 2);
}

void ZVDynamicSplitter::Rebuild() {
    bool changed = false;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const bool wanted = r < rows_ && c < columns_;
            if (wanted && !panes_[r][c]) {
                panes_[r][c] = factory_ ? factory_() : new QWidget;
                panes_[r][c]->setMinimumSize(0, 0);
                rowOf_[r]->insertWidget(c, panes_[r][c]);
                changed = true;
            } else if (!wanted && panes_[r][c]) {
                // Deleting the widget also takes it out of its splitter; a pointer obtained from
                // Pane earlier is then dangling.
                delete panes_[r][c];
                panes_[r][c] = nullptr;
                changed = true;
            }
        }
    rowOf_[1]->setVisible(rows_ == 2);
    // Each split through the middle.
    const int w = std::max(2, rowSplitter_->width()), h = std::max(2, rowSplitter_->height());
    for (int r = 0; r < rows_; ++r) rowOf_[r]->setSizes(columns_ == 2 ? QList<int>{w / 2, w - w / 2} : QList<int>{w});
    rowSplitter_->setSizes(rows_ == 2 ? QList<int>{h / 2, h - h / 2} : QList<int>{h, 0});
    rowBox_->setVisible(rows_ == 1);
    columnBox_->setVisible(columns_ == 1);
    if (changed && changed_) changed_();
}

void ZVDynamicSplitter::Collapse() {
    int rows = rows_, columns = columns_;
    if (columns_ == 2) {
        // The first row speaks for both, as their widths are kept equal.
        const QList<int> s = rowOf_[0]->sizes();
        if (s.size() == 2 && (s[0] < kMinPane || s[1] < kMinPane)) {
            columns = 1;
            // The pane that is left keeps its place at the left.
            if (s[0] < kMinPane)
                for (int r = 0; r < rows_; ++r) std::swap(panes_[r][0], panes_[r][1]);
        }
    }
    if (rows_ == 2) {
        const QList<int> s = rowSplitter_->sizes();
        if (s.size() == 2 && (s[0] < kMinPane || s[1] < kMinPane)) {
            rows = 1;
            // Only the table's rows trade places, not the row splitters, so the surviving panes
            // must be moved into the first splitter below; otherwise Rebuild would hide them with
            // the second.
            if (s[0] < kMinPane) std::swap(panes_[0], panes_[1]);
        }
    }
    // An ordinary drag ends here; going on would reset the borders to the middle.
    if (rows == rows_ && columns == columns_) return;
    // Put the panes back into the row splitters in their new places.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            if (panes_[r][c]) rowOf_[r]->insertWidget(c, panes_[r][c]);
    SetSplit(rows, columns);
}
