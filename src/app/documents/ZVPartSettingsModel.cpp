/*
 * Moves the settings between the part and plain fields: Load overwrites the fields, dropping edits
 * not yet applied, and Apply pushes them back through the part's setters.
 */
#include "app/documents/ZVPartSettingsModel.h"

#include "entities/document/ZVPartDoc.h"

#include <algorithm>

void ZVPartSettingsModel::Load() {
    // Index 0 holds colour 64 and index 10 colour 74, the mapping Named() and Apply share.
    for (int i = 0; i < kNamedCount; ++i)
        named[static_cast<std::size_t>(i)] =
            static_cast<std::uint32_t>(doc_.GetColorValue(static_cast<unsigned char>(kFirstNamed + i), true));
    const auto stored = doc_.GetPalette(true);
    std::copy(stored.begin(), stored.end(), palette.begin());
    colour = doc_.GetActiveColor(true);
    pen = doc_.GetActivePen(true);
    style = doc_.GetActiveStyle(true);
    width = doc_.GetActiveWidth(true);
    polylineFill = doc_.GetActivePolylineFill(true);
}

bool ZVPartSettingsModel::Apply() {
    // Tested as ints, before the casts below: a colour of 260 would narrow to 4 and look valid.
    // Width 4 is in range but even, so it fails.
    const bool valid = colour >= 0 && colour < ZVPartRecord::kPaletteSize && pen >= 1 && pen <= 8 &&
                       style >= 1 && style <= 4 && width >= 1 && width <= 15 && width % 2 == 1;
    if (!valid) return false;
    // Named colours, palette and fill are written without a range check.
    for (int i = 0; i < kNamedCount; ++i)
        doc_.SetColorValue(static_cast<unsigned char>(kFirstNamed + i), named[static_cast<std::size_t>(i)],
                           true);
    doc_.SetActiveColor(static_cast<unsigned char>(colour), true);
    doc_.SetActivePen(static_cast<unsigned char>(pen), true);
    doc_.SetActiveStyle(static_cast<unsigned char>(style), true);
    doc_.SetActiveWidth(static_cast<unsigned char>(width), true);
    doc_.SetActivePolylineFill(polylineFill, true);
    doc_.SetPalette(palette, true);
    doc_.SetHPalette(true);
    return true;
}
