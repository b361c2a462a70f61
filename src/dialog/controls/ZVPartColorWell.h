#pragma once
// The colour well inside the toolbar's colour button: shows the active part's palette colour n
// with the number n + 1, and offers that palette in a popup of 8 x 8 cells. The user's choice goes
// to the active part document as the colour message (0x0465, 0, number), which its controller
// makes the active colour. With Alt held, or while the toolbars are customised, a press goes to
// the button's parent instead, so that the button can be dragged.
#include "dialog/controls/ZVColorWellButton.h"

#include <cstdint>
#include <functional>

class ZVPartColorWell : public ZVColorWellButton {
    Q_OBJECT
public:
    static constexpr int kRows = 8;
    static constexpr int kColumns = 8;

    explicit ZVPartColorWell(QWidget* parent = nullptr);

    // Stores n; with an active part, shows its palette colour n (else the grid's own colour n).
    // Numbers past the palette show no colour and no number.
    void SetColorNumber(unsigned char number);
    unsigned char GetColorNumber() const { return number_; }
    // The colour value (0x00BBGGRR) the well shows for its number: the active part's when it was
    // set; kNoValue without a part or for a number past the palette.
    static constexpr std::uint32_t kNoValue = 0xFFFFFFFFu;
    std::uint32_t GetColorValue() const { return value_; }

    // Whether the toolbars are being customised (the toolbar manager answers; none: never).
    static void SetCustomizingQuery(std::function<bool()> query);

protected:
    // The popup shows the palette of the part active when it drops down.
    void BeforeDropDown() override;
    void DrawOverColor(QPainter& painter, const QRect& area) override;
    void OnPopupColor(int number) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    unsigned char number_ = 0;
    std::uint32_t value_ = kNoValue;
};
