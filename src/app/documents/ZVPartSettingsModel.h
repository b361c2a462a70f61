#pragma once
// What the part-settings page edits, without its controls: the part's eleven named colours (64 to
// 74; 64 and 74 are its views' window and contrast colours), its 64-colour palette, and the active
// colour, pen, line style, line width and polyline fill. Everything is read and written for the
// part edited in context. Applying records nothing of its own.
#include "app/frame/ZVPageModel.h"
#include "entities/document/database/ZVPartRecord.h"

#include <array>
#include <cstdint>

class ZVPartDoc;

class ZVPartSettingsModel : public ZVPageModel {
public:
    static constexpr unsigned char kFirstNamed = 64, kLastNamed = 74;
    static constexpr int kNamedCount = kLastNamed - kFirstNamed + 1;

    explicit ZVPartSettingsModel(ZVPartDoc& doc) : doc_(doc) {}

    void Load() override;
    // False, with nothing written, when a value lies outside what the part keeps (colour 0-63,
    // pen 1-8, style 1-4, odd width 1-15): the part would silently keep its old value.
    bool Apply() override;

    // The named colour `colour` (64-74), 0x00BBGGRR.
    std::uint32_t& Named(unsigned char colour) { return named[colour - kFirstNamed]; }

    std::array<std::uint32_t, kNamedCount> named{};
    std::array<std::uint32_t, ZVPartRecord::kPaletteSize> palette{};
    int colour = 0;  // 0-63
    int pen = 1;     // 1-8
    int style = 1;   // 1-4
    int width = 1;   // odd, 1-15
    std::uint32_t polylineFill = 0;

private:
    ZVPartDoc& doc_;
};
