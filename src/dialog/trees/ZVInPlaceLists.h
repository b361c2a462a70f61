#pragma once
// The lists a tree drops below a cell to edit a line style, width or pen in place. The tree makes
// one with the cell's rectangle; it opens directly below the cell, as wide as the cell, each row
// the cell's height less 2 pixels. Releasing the mouse button on a row chooses it: the list keeps
// the row's value and asks its owner to end the edit and accept (ProcessAndDestroyEditLabel),
// from inside the list's own mouse handling, so the owner reads GetValue and destroys the list
// with deleteLater. The first row of each list is empty: "no change".
#include <QListWidget>
#include <QRect>

class QPainter;
class ZVInPlaceEditOwner;

class ZVInPlaceList : public QListWidget {
    Q_OBJECT
public:
    // The value of the chosen row (before a choice, the empty first row's).
    int GetValue() const { return chosen_ ? value_ : ValueOf(0); }
    ZVInPlaceEditOwner* Owner() const { return owner_; }
    int CellHeight() const { return cellHeight_; }
    // The value row `position` stands for.
    virtual int ValueOf(int position) const = 0;
    // Paints row `position`.
    virtual void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled,
                          bool focus) const = 0;

protected:
    // `view`: the tree's widget the list is a child of; `cell` in its coordinates; `rows` the list's
    // height in cell heights.
    ZVInPlaceList(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell, const QStringList& texts,
                  int rows);
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ZVInPlaceEditOwner* owner_;
    int cellHeight_;
    int value_ = -1;
    bool chosen_ = false;
};

// Rows "0" to "4": the empty row, then styles 1 to 4; the value is the row.
class ZVStyleListBox : public ZVInPlaceList {
    Q_OBJECT
public:
    ZVStyleListBox(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell);
    int ValueOf(int position) const override;
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled,
                  bool focus) const override;
};

// Rows "0" to "8": the empty row, then widths 1, 3 ... 15; the value is 2 x row - 1, so -1 for the
// empty row.
class ZVWidthListBox : public ZVInPlaceList {
    Q_OBJECT
public:
    ZVWidthListBox(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell);
    int ValueOf(int position) const override;
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled,
                  bool focus) const override;
};

// Rows "" and "1" to "8": the empty row, then pens 1 to 8; the value is the row.
class ZVPenListBox : public ZVInPlaceList {
    Q_OBJECT
public:
    ZVPenListBox(ZVInPlaceEditOwner* owner, QWidget* view, const QRect& cell);
    int ValueOf(int position) const override;
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled,
                  bool focus) const override;
};
