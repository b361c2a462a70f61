#pragma once
// The include symbols of datum targets ("?Include Library/DatumTarget...Symb"): a circle of diameter
// 3.5 about the origin divided by a horizontal line, in a cell of unit text height; the left and
// right variants add a pointed side (two tangents meeting at x = -3.5 or 3.5), the outside variants
// a small leader and dot for a size written beside the circle. A datum target scales them by its
// text height.
class ZVGraphicsDB;

namespace ZVDatumTargetSymbols {

enum Variant { Plain, Left, Right, Outside, OutsideLeft, OutsideRight, Count };

// The include segment's full name.
const char* Segment(Variant variant);

// Builds every variant that is still empty in the graphics database; running it again changes nothing.
void Build(ZVGraphicsDB& db);

}  // namespace ZVDatumTargetSymbols
