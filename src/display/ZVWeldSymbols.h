#pragma once
// The weld symbols that welding symbols include by name ("?WeldANSIFillet" and the rest): the
// elementary symbols of the weld kinds, the melt-through mark, the contour arc and the two notch
// marks. Each is drawn for a reference line of length 1 lying on y = 0 from x = -0.5 to 0.5,
// standing on the line (the other-side form) and centred on x = 0; the welding symbol scales it by
// its line's length and turns it over for the arrow side. They live in one library segment
// ("/include library/weld") with an alias per symbol.
#include "platform/graphics/ZVGPoint.h"

#include <optional>
#include <vector>

class ZVGraphicsDB;

namespace ZVWeldSymbols {

// The aliases of every symbol built, ended by nullptr.
const char* const* Names();

// Builds every symbol that is still empty and defines the aliases; running it again changes nothing.
void Build(ZVGraphicsDB& db);

// The top of a symbol's drawing (its bounding box's largest y, for a line of length 1); nothing
// when the name is unknown or the symbol holds no geometry.
std::optional<double> Height(const ZVGraphicsDB& db, const char* name);

// The symbol's drawing as strokes (its lines, and its arcs as short chords), for a line of length 1;
// empty when the name is unknown. Pictures of the symbols are painted from these.
std::vector<std::vector<ZVGPoint>> Strokes(const ZVGraphicsDB& db, const char* name);

}  // namespace ZVWeldSymbols
