#pragma once
// The preview that file dialogs and the shell show of a design file: the part's model as the
// display draws it, fitted into 128 x 128 pixels and seen from an isometric direction, as a 24-bit
// device-independent bitmap (a header of negative height, then the rows from the top down, each
// pixel blue, green, red; no colour table). ToDib is the one writer of that form: the save's own
// preview and a part view's picture both go through it.
#include <cstdint>
#include <vector>

class QImage;
class ZVPartDoc;

class ZVPartThumbnail {
public:
    static constexpr int kSize = 128;

    // Empty when the part draws nothing. A part that is not on the display is drawn in a scratch
    // segment that is removed again, so the part leaves as it came.
    static std::vector<uint8_t> Render(ZVPartDoc& part);
    static std::vector<uint8_t> ToDib(const QImage& image);
};
