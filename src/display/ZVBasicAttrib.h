#pragma once
// The four display attributes of an entity as one small value: colour, line style, width and pen,
// in that byte order. 255 in a field means "not set" (the value comes from the segment tree).
struct ZVBasicAttrib {
    static constexpr unsigned char kUnset = 255;

    unsigned char colour = kUnset;  // colour-map index 0-74
    unsigned char style = kUnset;   // 0-4
    unsigned char width = kUnset;   // odd 1-15
    unsigned char pen = kUnset;     // 1-8
};
