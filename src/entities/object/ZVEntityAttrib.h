#pragma once
// The attribute record that entity constructors, GetAttrib and SetAttrib exchange: the four
// display values (255 = unchanged or inherited), the polyline fill, group and sub-group, the
// reference control and the entity ID.
#include "display/ZVBasicAttrib.h"

#include <cstdint>

struct ZVEntityAttrib {
    ZVBasicAttrib basic;         // all 255
    int fill = -1;               // polyline fill; -1 none or unchanged
    unsigned char group = 255;   // 255 unchanged
    unsigned char subGroup = 0;
    std::int64_t refControl = -1;  // -1 unchanged
    std::uint32_t id = 0;
};
