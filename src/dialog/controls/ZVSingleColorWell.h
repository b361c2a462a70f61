#pragma once
// A colour grid from which the user chooses one colour number. Clicking a cell selects it and
// tells the owner (Command with kClicked); a double click tells it kDoubleClicked. Until a cell is
// selected, by the user or by SetColorNumber, no cell shows as selected.
#include "dialog/controls/ZVColorWell.h"

#include <vector>

class ZVSingleColorWell : public ZVColorWell {
    Q_OBJECT
public:
    // Cells are 1.75 times the grid's own size, so that the number fits.
    static constexpr double kScale = 1.75;

    explicit ZVSingleColorWell(QWidget* parent = nullptr);

    // Rows x columns cells over `table` (may be null; not kept), with the control id of the
    // notifications. False for fewer than one row or column.
    bool Create(int rows, int columns, const std::vector<QColor>* table, int controlId = 0);

    // -1 clears the selection (result 0). A number outside 0..rows x columns - 1 changes nothing and
    // gives nonzero. Otherwise that cell becomes the selection and the result is 0.
    int SetColorNumber(int number);
    // The selected colour number; -1 when nothing is selected.
    int GetColorNumber() const { return hasSelection_ ? CurrentCell() : -1; }

protected:
    void OnSelect(int row, int column, Stage stage) override;
    void DrawCell(QPainter& painter, const QRect& cell, int number) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool hasSelection_ = false;
};
