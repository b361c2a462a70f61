#pragma once
// The settings of one drawing space (the model or a layout): the attributes new entities take, grid
// and snap, the sizes of new vectors and planes, and the detail settings of new texts, notes and
// dimensions. The part document keeps one per drawing space and stores them with its record.
#include "entities/settings/ZVDetailSettings.h"

#include <array>
#include <cstdint>

class ZVArchive;

class ZVSettings {
public:
    // Copies and comparisons go member by member; the detail settings copy and compare through
    // their stored form, and the members above them store as they are, so a copy is exactly what
    // saving and reopening would give.
    bool operator==(const ZVSettings& other) const = default;

    // Back to the defaults below; the detail settings stay as they are.
    void Reset();

    // The stored form, both directions by the archive's direction (no class tag: the caller frames
    // it). A loading archive that runs short reports through its Failed() and leaves this record
    // as it was.
    void Serialize(ZVArchive& ar);

    std::uint32_t polylineFill = 0xFF00;  // RGB value 0x00BBGGRR of new polylines' fill
    std::uint8_t colour = 0;              // colour index 0..63
    std::uint8_t pen = 1;                 // 1..8
    std::uint8_t style = 1;
    std::uint8_t width = 1;
    bool gridShown = false;
    bool snapActive = false;
    // x spacing, y spacing, x origin, y origin on the construction plane.
    std::array<double, 4> gridIncrements{0.5, 0.5, 0.0, 0.0};
    std::array<double, 4> snapIncrements{0.5, 0.5, 0.0, 0.0};
    double vectorLength = 1.0;  // display length of new vector entities, part units
    double planeSize = 1.0;     // display size of new plane entities, part units
    ZVDetailSettings detail;
};
