#pragma once
// The drafting symbols that texts insert from the include library ("?Include Library/<Name>Symb"):
// diameter, radius, counterbore, the geometric-characteristic symbols, the material-condition
// modifiers, the degree sign and the rest. Each is drawn in lines and arcs about the origin in a cell one text height high and as wide as the symbol
// takes in a line, so that the font manager can place it centred in its run and scale it with the
// text height.
#include <string_view>

class ZVGraphicsDB;

namespace ZVDraftingSymbols {

struct Symbol {
    const char* segment;  // the include segment's full name
    double width;         // in text heights
};

// The symbols built, in symbol-type order.
const Symbol* Table(int& count);

// Builds every symbol that is still empty in the graphics database; running it again changes nothing.
void Build(ZVGraphicsDB& db);

}  // namespace ZVDraftingSymbols
