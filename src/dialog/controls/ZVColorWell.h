#pragma once
// The colour grid every well of the program is built on: rows x columns cells, cell (row, column)
// numbered row x columns + column, with hit testing, cell rectangles, a current cell that the arrow
// keys move and that the mouse or the space bar chooses, and a colour per cell. The cells' colours
// are filled once, at CreateGrid: from the owner's table when one is given, else from the active
// part document's palette (in context, so that a part edited in place shows its own), else the
// grid's own colours. The wells derive from it and decide how a cell is drawn and what a choice does.
#include <QColor>
#include <QRect>
#include <QWidget>

#include <vector>

class ZVColorWell : public QWidget {
    Q_OBJECT
public:
    // What OnSelect reports: the current cell moved (arrow keys, the mouse held down), or the user
    // chose the cell.
    enum Stage { kTracking = 0, kChosen = 2 };
    // Notification codes of Command.
    static constexpr int kClicked = 0;
    static constexpr int kDoubleClicked = 5;
    // The grid's own cell size in pixels, before a well enlarges it to fit the number.
    static constexpr int kBaseCell = 16;
    static constexpr int kMargin = 2;

    explicit ZVColorWell(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    // Sets up rows x columns cells, each `scale` times the grid's own size, and fills their colours.
    // `table` (may be null; not kept) gives the colours in number order; cells past its end are
    // filled as if there were none. False, and nothing changed, for fewer than one row or column.
    bool CreateGrid(int rows, int columns, const std::vector<QColor>* table, double scale = 1.0);

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int CellCount() const { return rows_ * columns_; }
    QSize CellSize() const { return cellSize_; }
    QRect CellRect(int number) const;  // empty for a number outside the grid
    QRect CellRect(int row, int column) const { return CellRect(row * columns_ + column); }
    int HitTest(QPoint p) const;  // the number of the cell under p; -1 outside the cells

    int CurrentCell() const { return current_; }
    void SetCurrentCell(int number);  // moves the current cell without a notification

    QColor CellColor(int number) const;  // invalid outside the grid
    void SetCellColor(int number, QColor colour);

    // The control id that notifications carry (the dialog's id of the control).
    void SetControlId(int id) { controlId_ = id; }
    int ControlId() const { return controlId_; }

    // The grid's own colour of cell `number`: shown where no table and no part give one.
    static QColor GridColor(int number);
    // A palette value of a part document (red in the low byte) as a colour.
    static QColor FromColorRef(unsigned long value);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A notification to the owner: kClicked or kDoubleClicked with the well's control id.
    void Command(int controlId, int code);

protected:
    // Called when the current cell moves or is chosen; the default does nothing.
    virtual void OnSelect(int row, int column, Stage stage);
    // Draws one cell; the default is the grid's own drawing with the current cell marked.
    virtual void DrawCell(QPainter& painter, const QRect& cell, int number);
    // The grid's own drawing of a cell: a sunken swatch, a dark frame around a marked cell.
    void DrawGridCell(QPainter& painter, const QRect& cell, int number, bool marked) const;
    // The area of a cell the swatch fills (where the number goes).
    static QRect SwatchRect(const QRect& cell) { return cell.adjusted(2, 2, -2, -2); }
    // Makes `number` the current cell, repaints and tells OnSelect. OnSelect may destroy the well:
    // the caller touches nothing after it.
    void Choose(int number, Stage stage);
    // The cell the arrow key `key` leads to from the current one (the current one when none).
    int Neighbour(int key) const;

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int rows_ = 0;
    int columns_ = 0;
    QSize cellSize_{kBaseCell, kBaseCell};
    std::vector<QColor> colours_;
    int current_ = 0;
    int controlId_ = 0;
};
