#pragma once
// A colour grid whose colours the user edits: clicking a cell opens the colour dialog on that
// cell's colour, and OK puts the chosen colour into the cell and into the owner's table. Cancel
// changes nothing. The print colour page edits its colour table this way.
#include "dialog/controls/ZVColorWell.h"

#include <functional>
#include <optional>
#include <vector>

class ZVEditColorWell : public ZVColorWell {
    Q_OBJECT
public:
    static constexpr double kScale = 1.5;

    // Asks the user for a colour, starting from `initial`; nothing when the user cancels.
    using ColorChooser = std::function<std::optional<QColor>(QColor initial, QWidget* parent)>;

    explicit ZVEditColorWell(QWidget* parent = nullptr);

    // Rows x columns cells over `table` (kept, not owned: the well writes the colours the user
    // chooses into it; it must outlive the well and hold rows x columns entries, or it is enlarged).
    bool Create(int rows, int columns, std::vector<QColor>* table, int controlId = 0);

    // The table's colours into the cells, and back.
    void SetPaletteColors();
    void GetPaletteColors();

    // Replaces the colour dialog (tests answer without a modal window); an empty chooser brings the
    // colour dialog back. The colour dialog opens fully, with the application's sixteen own colours,
    // and keeps the ones the user defines.
    static void SetColorChooser(ColorChooser chooser);
    static std::optional<QColor> ChooseColor(QColor initial, QWidget* parent);

protected:
    void OnSelect(int row, int column, Stage stage) override;
    void DrawCell(QPainter& painter, const QRect& cell, int number) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<QColor>* table_ = nullptr;
};
