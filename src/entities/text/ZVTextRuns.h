#pragma once
// A drafting string as the font manager lays it out and draws it: one run per entry, with the
// included library symbol or the modifier it draws. For texts that draw their strings themselves.
#include "display/ZVFontManager.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/settings/zv_string.h"

#include <vector>

std::vector<ZVTextRun> ZVTextRuns(const zv_string& text);

// The font manager set to the text record at the given angle and anchors; false when it refuses.
bool ZVUseTextFont(ZVFontManager& fm, const ZVTextAttrib& a, double angle, unsigned char horAlign,
                   unsigned char vertAlign, double supSubScale);
