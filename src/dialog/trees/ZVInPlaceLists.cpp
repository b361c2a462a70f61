/*
 * Shows a small list right under a tree cell from which the user picks a style, width or pen. The
 * base class places the list, and its delegate passes the painting of each row to the subclass's
 * DrawItem. When the left button is released, ValueOf turns the row into the value, which is kept
 * for the owner to read, and the owner is told to end the edit.
 */
#include "dialog/trees/ZVInPlaceLists.h"

#include "dialog/controls/ZVDrawItem.h"
#include "dialog/trees/ZVInPlaceEditOwner.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

class ZVInPlaceListDelegate : public QStyledItemDelegate {
public:
    // The list is also the delegate's parent, so the reference stays valid as long as the delegate
    // lives.
    explicit ZVInPlaceListDelegate(ZVInPlaceList& list) : QStyledItemDelegate(&list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        list_.DrawItem(*painter, option.rect, index.row(), !(option.state & QStyle::State_Enabled),
                       option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Rows are 2 pixels lower than the tree cell but at least 1: a cell of 18 gives rows of
        // 16.
        return QSize(option.rect.width(), std::max(1, list_.CellHeight() - 2));
    }

private:
    ZVInPlaceList& list_;
};

// Both ends are included: Texts(0, 4) gives five entries.
QStringList Texts(int first, int last) {
    QStringList texts;
    for (int i = first; i <= last; ++i) texts << QString::number(i);
    return texts;
}

}  // namespace

ZVInPlaceList::ZVInPlaceList(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell,
                             const QStringList& texts, int rows)
    : QListWidget(view), owner_(owner), cellHeight_(cell.height()) {
    setItemDelegate(new ZVInPlaceListDelegate(*this));
    setUniformItemSizes(true);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addItems(texts);
    // Opens at the cell's lower edge, as wide as the cell and `rows` cells high: 5 rows under a
    // cell of 18 make 90 pixels.
    setGeometry(cell.left(), cell.top() + cell.height(), cell.width(), rows * cell.height());
    show();
}

void ZVInPlaceList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class handles the release first, so that currentRow is read after it. With no
    // current row the owner is still told, but value_ and chosen_ stay as they were.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const int row = currentRow();
    if (row >= 0) {
        value_ = ValueOf(row);
        chosen_ = true;
    }
    // The owner may end the edit by destroying the list later: touch nothing after telling it.
    if (owner_) owner_->ProcessAndDestroyEditLabel(true);
}

ZVStyleListBox::ZVStyleListBox(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell)
    : ZVInPlaceList(owner, view, cell, Texts(0, 4), 5) {}
// The value is the row itself, while DrawItem passes the row less one, so the first row is drawn
// as item -1.
int ZVStyleListBox::ValueOf(int position) const {
    return position >= 0 && position <= 4 ? position : -1;
}
void ZVStyleListBox::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled,
                              bool focus) const {
    DrawStyleItem(painter, cell, position - 1, disabled, focus, false, this);
}

ZVWidthListBox::ZVWidthListBox(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell)
    : ZVInPlaceList(owner, view, cell, Texts(0, 8), 9) {}
// Rows 0 to 8 give -1, 1, 3 and so on up to 15; row 3 gives 2 * 3 - 1 = 5. The first row's -1 is
// also the answer for a position out of range.
int ZVWidthListBox::ValueOf(int position) const {
    return position >= 0 && position <= 8 ? 2 * position - 1 : -1;
}
void ZVWidthListBox::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled,
                              bool focus) const {
    // Drawing takes the row less one, not the value from ValueOf: row 3 is drawn as item 2.
    DrawWidthItem(painter, cell, position - 1, disabled, focus, false, this);
}

// The first row has an empty text and the other eight are numbered 1 to 8, so a row's number
// equals its pen value.
ZVPenListBox::ZVPenListBox(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell)
    : ZVInPlaceList(owner, view, cell, QStringList{QString()} + Texts(1, 8), 9) {}
int ZVPenListBox::ValueOf(int position) const {
    return position >= 0 && position <= 8 ? position : -1;
}
void ZVPenListBox::DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled,
                            bool focus) const {
    DrawPenItem(painter, cell, position - 1, disabled, focus, this);
}
