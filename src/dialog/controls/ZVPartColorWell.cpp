/*
 * Shows one palette colour on a button and lets the user pick another from a popup grid.
 * SetColorNumber is the common path: it stores the number and takes the colour from the active
 * part, if there is one. Only a popup pick is also sent on to the attribute bar, so setting the
 * number from code sends nothing.
 */
#include "dialog/controls/ZVPartColorWell.h"

#include "app/frame/ZVAttributeBar.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVDrawItem.h"
#include "entities/document/ZVPartDoc.h"

#include <QMouseEvent>

#include <optional>

namespace {
std::function<bool()>& Customizing() {
    static std::function<bool()> query;
    return query;
}
constexpr int kPaletteSize = ZVPartColorWell::kRows * ZVPartColorWell::kColumns;
}  // namespace

ZVPartColorWell::ZVPartColorWell(QWidget* parent) : ZVColorWellButton(parent) {
    SetPopup(std::make_unique<ZVPopupWell>(kRows, kColumns, nullptr));
    SetColorNumber(0);
}

void ZVPartColorWell::SetCustomizingQuery(std::function<bool()> query) {
    Customizing() = std::move(query);
}

void ZVPartColorWell::SetColorNumber(unsigned char number) {
    number_ = number;
    value_ = kNoValue;
    // An unsigned char can exceed the palette; such a number is kept, but without a swatch or
    // value.
    if (number_ >= kPaletteSize) return SetSwatch(std::nullopt);
    if (const ZVPartDoc* doc = GetActivePartDoc()) {
        value_ = static_cast<std::uint32_t>(doc->GetColorValue(number_, true));
        SetSwatch(ZVColorWell::FromColorRef(value_));
    } else {
        // Without an active part the grid's own colour is shown, and value_ stays kNoValue.
        SetSwatch(ZVColorWell::GridColor(number_));
    }
}

void ZVPartColorWell::BeforeDropDown() {
    if (Popup()) Popup()->ReloadColors(nullptr);
    // Setting the same number again rereads its colour, which may have changed in the part since.
    SetColorNumber(number_);
}

void ZVPartColorWell::DrawOverColor(QPainter& painter, const QRect& area) {
    if (!isEnabled() || !Swatch()) return;
    DrawColorItem(painter, area, *Swatch(), number_, false, nullptr);
}

void ZVPartColorWell::OnPopupColor(int number) {
    if (number < 0 || number >= kPaletteSize) return;
    SetColorNumber(static_cast<unsigned char>(number));
    update();
    ZVAttributeBar::SendColor(number);
}

void ZVPartColorWell::mousePressEvent(QMouseEvent* event) {
    const bool customizing = Customizing() && Customizing()();
    if (event->button() == Qt::LeftButton && ((event->modifiers() & Qt::AltModifier) || customizing))
        return event->ignore();
    ZVColorWellButton::mousePressEvent(event);
}
