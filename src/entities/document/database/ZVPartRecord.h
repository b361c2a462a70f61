#pragma once
// What a part document keeps about itself besides its object store: the colours, display flags,
// modeller tolerances and carried-along data that its "Contents" record stores. The document owns
// one; the storage code reads and writes it whole, so a refused read never leaves it half-changed.
// Its stored order is the table of ZVPartRecordFields.h; copies and comparisons are memberwise.
#include "entities/settings/ZVSettingsRecords.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ZVPartRecord {
    // The initial palette and special colours of a new part.
    ZVPartRecord() {
        static constexpr uint32_t kFirstSixteen[16] = {0x00FF00, 0x0000FF, 0x0060A0, 0x00FFFF, 0xFFFF00, 0xFF00FF,
                                                       0x606060, 0xFF0000, 0xFFA0A0, 0xA0FFA0, 0xFFFFA0, 0xA0A0FF,
                                                       0xFFA0FF, 0xA0A0A0, 0xFFFFFF, 0x000000};
        for (int i = 0; i < kPaletteSize; ++i)
            palette[static_cast<size_t>(i)] = i < 16 ? kFirstSixteen[i] : static_cast<uint32_t>(i) * 0x040404u;
        // Ids 64..74; 65 is the custom cursor's colour.
        specialColours = {0x000000, 0xFFFFFF, 0xC0C0C0, 0xFFA0FF, 0xC0C0C0, 0xFFFFFF,
                          0xC0C0C0, 0x3C3C3C, 0xA0A0A0, 0x646464, 0x000000};
    }

    bool operator==(const ZVPartRecord& other) const = default;

    static constexpr int kPaletteSize = 64;
    static constexpr int kSpecialColours = 11;  // colours 64..74
    // Colour values 0x00BBGGRR of colour indexes 0..63.
    std::array<uint32_t, kPaletteSize> palette{};
    // Colours 64..74, indexed by colour id - 64.
    std::array<uint32_t, kSpecialColours> specialColours{};
    uint32_t SpecialColour(int id) const { return specialColours[static_cast<size_t>(id - 64)]; }

    bool constant3D = true;
    bool worldCoordDisplay = false;
    bool cameraLight = true;
    bool lightMarkers = true;
    double lightScaling = 1.0;
    double depth = 0.0;  // of the construction plane
    bool layoutMode = false;

    // Modeller tolerances: fit, absolute, surface and normal deviation (degrees), longest edge.
    double splineTolerance = 0.001;
    double coincidentDist = 1e-6;
    double surfaceDev = 0.01;
    double normalDev = 15.0;
    double maximumEdgeLen = 0.0;

    // An embedded object's entry, kept as read and written back unchanged. Its object lives in the
    // part's "Embedding " + item number storage; this program keeps that storage but cannot
    // activate the object.
    struct StoredOleItem {
        uint16_t schema = 0;  // of the item class, as the file gave it
        uint32_t entityId = 0;
        int32_t width = 0;
        int32_t height = 0;
        uint32_t itemNumber = 0;
        std::vector<uint8_t> fields;  // the item's stored fields after its class tag, byte for byte
        bool operator==(const StoredOleItem& other) const = default;
    };
    std::vector<StoredOleItem> oleItems;

    // Carried as read; nothing of the program fills it.
    std::map<std::string, std::string> propertyMap;
    std::vector<uint8_t> frameLayout;  // the frames' saved window layout
    // -1 none, else the number of the active construction plane (the planes' hooks own its meaning).
    int32_t activeCPlaneNumber = -1;
    // Settings records of the drawing spaces, by name ("" the model).
    ZVSettingsRecords settings;
    // Format version of the record last read or written; 0 for a part never stored.
    int32_t contentsVersion = 0;
};
