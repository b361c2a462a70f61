#pragma once
// How a drafting symbol string reaches the font manager: one run per entry (its text, symbol,
// width and how the symbol is drawn), and the font manager set to a text record's attributes.
#include "display/ZVFontManager.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/settings/zv_string.h"

#include <vector>

std::vector<ZVTextRun> ZVTextRuns(const zv_string& text);
// False when the font manager refuses the attributes.
bool ZVUseTextFont(ZVFontManager& fm, const ZVTextAttrib& a, double angle);
// The same, with the anchors and the superscript scale given instead of the record's (texts that
// lay out their strings against a box of their own, as balloons do).
bool ZVUseTextFont(ZVFontManager& fm, const ZVTextAttrib& a, double angle, unsigned char horAlign,
                   unsigned char vertAlign, double supSubScale);
