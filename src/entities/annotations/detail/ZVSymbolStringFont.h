#pragma once
// Measuring and drawing drafting symbol strings for the annotation symbols that lay out their own
// compartments (frames, datum symbols): the font manager set to a text entity's font with the
// anchor at the bottom left, widths and heights in drawing units.
#include "display/ZVFontManager.h"
#include "entities/settings/zv_string.h"

#include <vector>

class ZVText;

namespace zv_symbol_font {

// The runs the font manager lays out, one per entry of the string.
std::vector<ZVTextRun> Runs(const zv_string& text);
// The text's font, height, aspect, angle 0, spacing, justification, path, slant and flags, anchored
// at the bottom left with a factor of 1; false when the font manager refuses them or no font is
// listed yet. Measuring and drawing go on without a font: texts then take no room and draw nothing,
// and the lines around them are still drawn.
bool Use(ZVFontManager& fm, const ZVText& text);
// Width and height of the string in drawing units; 0 by 0 for an empty string or a refused font.
void Measure(ZVFontManager& fm, const ZVText& text, const zv_string& s, double& width, double& height);
// Draws the string into the open segment with its bottom left at (x, y, 0).
void Draw(ZVFontManager& fm, const zv_string& s, double x, double y);

}  // namespace zv_symbol_font
