#pragma once
// The exchange of an arrowhead type (0..8) with an arrowhead picker, whose items show the types in
// the picker's own order: loading selects the item of the type, saving stores the type of the
// selected item. A type or item outside 0..8 maps to -1 (no item selected, or -1 stored).
class ZVArrowheadCombo;
class ZVDataExchange;

namespace ZVS {
// An arrowhead type, 0..8.
enum ArrowheadType : int;
}  // namespace ZVS

void DDX_Arrowhead(ZVDataExchange* pDX, ZVArrowheadCombo& combo, int& type);
void DDX_Arrowhead(ZVDataExchange* pDX, ZVArrowheadCombo& combo, ZVS::ArrowheadType& type);
