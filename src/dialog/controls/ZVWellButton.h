#pragma once
// The colour button of the dialogs: shows colour number n of its table with the number n + 1 on
// it, and offers the table in a popup of 8 x 8 cells. The user's choice becomes the button's
// number and goes to the owner as ColorChanged(control id, number).
#include "dialog/controls/ZVColorWellButton.h"

#include <vector>

class ZVWellButton : public ZVColorWellButton {
    Q_OBJECT
public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 8;

    // `table` is copied; the popup shows it.
    explicit ZVWellButton(std::vector<QColor> table, QWidget* parent = nullptr, int controlId = 0);

    // Shows entry n of the table; a number past the table's end shows no colour and no number.
    void SetColorNum(unsigned char number);
    unsigned char GetColorNum() const { return number_; }
    const std::vector<QColor>& Table() const { return table_; }

signals:
    void ColorChanged(int id, int number);

protected:
    void DrawOverColor(QPainter& painter, const QRect& area) override;
    void OnPopupColor(int number) override;

private:
    bool InTable() const { return number_ < table_.size(); }

    std::vector<QColor> table_;
    unsigned char number_ = 0;
};
