#pragma once
// A colour grid in which the user selects any set of colours: choosing a cell toggles it, unless
// the owner has disabled that cell. The owner (the selection-mask dialog) reads and sets the
// selected and disabled flags of each cell.
#include "dialog/controls/ZVColorWell.h"

#include <vector>

class ZVMultiColorWell : public ZVColorWell {
    Q_OBJECT
public:
    static constexpr double kScale = 1.75;

    explicit ZVMultiColorWell(QWidget* parent = nullptr);

    // Rows x columns cells over `table` (may be null; not kept), nothing selected or disabled.
    bool Create(int rows, int columns, const std::vector<QColor>* table, int controlId = 0);

    // Flags of cell `number`; false (and nothing set) outside the grid.
    bool IsSelected(int number) const;
    void SetSelected(int number, bool selected);
    bool IsCellDisabled(int number) const;
    void SetCellDisabled(int number, bool disabled);
    // Nothing selected, the current cell back at (0, 0).
    void ClearSelection();

protected:
    void OnSelect(int row, int column, Stage stage) override;
    void DrawCell(QPainter& painter, const QRect& cell, int number) override;

private:
    bool InGrid(int number) const { return number >= 0 && number < CellCount(); }

    std::vector<bool> selected_;
    std::vector<bool> disabled_;
};
