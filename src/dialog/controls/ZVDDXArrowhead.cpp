/*
 * Moves an arrowhead type between a variable and its picker, converting between type and list
 * position in the direction the exchange asks for.
 */
#include "dialog/controls/ZVDDXArrowhead.h"

#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVDrawItem.h"

void DDX_Arrowhead(ZVDataExchange* pDX, ZVArrowheadCombo& combo, int& type) {
    if (pDX->Failed()) return;
    pDX->PrepareCtrl(&combo);
    if (pDX->SaveAndValidate())
        type = ArrowheadTypeAt(combo.currentIndex());
    else
        combo.setCurrentIndex(ArrowheadPositionOf(type));
}

void DDX_Arrowhead(ZVDataExchange* pDX, ZVArrowheadCombo& combo, ZVS::ArrowheadType& type) {
    // Goes through an int copy; when loading, or after a failure, the copy returns unchanged.
    int value = static_cast<int>(type);
    DDX_Arrowhead(pDX, combo, value);
    type = static_cast<ZVS::ArrowheadType>(value);
}
