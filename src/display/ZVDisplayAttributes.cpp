/*
 * Applies colour, pen, style and width to the open segment and records each in a user index. Each
 * setter checks its value first, then writes the index, the drawing attribute and, if asked, the
 * lock. The callers open the segment beforehand; OpenColorPenSegment instead opens a named child
 * and uses the setters to fill it once.
 */
#include "display/ZVDisplayAttributes.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"

#include <iterator>
#include <string>

namespace {

constexpr unsigned char kUnset = 255;
constexpr unsigned char kLastColorIndex = 74;

struct StylePatterns {
    const char* line;
    const char* edge;
};
// The leading "[" of a line pattern starts every line afresh at the beginning of its pattern.
constexpr StylePatterns kStyles[] = {
    {"[- -", "- -"}, {"[----", "----"}, {"[....", "...."}, {"[-.-.", "-.-."}, {"[-..-..", "-..-.."},
};

}  // namespace

void SetColorAttributes(unsigned char colour, bool lock, unsigned long rgb)
{
    if (colour > kLastColorIndex) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Stored one higher than the colour index: 0 becomes 1 and 74 becomes 75, so readers must
    // subtract one.
    db.SetUserIndex(ZVUserIndex::kColor, ZVGUserValue::Int(colour + 1));
    if (rgb != 0) db.SetUserIndex(ZVUserIndex::kRgb, ZVGUserValue::Int(static_cast<long long>(rgb)));
    db.SetColorByIndex("geometry", colour);
    if (lock) db.SetRenderingOptions("attribute lock=color");
}

void SetPenAttributes(unsigned char pen, bool /*lock*/)
{
    if (pen < 1 || pen > 8) return;
    ZVDisplayDB::Get().SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(pen));
}

const char* LinePatternOfStyle(unsigned char style)
{
    return style < std::size(kStyles) ? kStyles[style].line : nullptr;
}

const char* EdgePatternOfStyle(unsigned char style)
{
    return style < std::size(kStyles) ? kStyles[style].edge : nullptr;
}

void SetStyleAttributes(unsigned char style, bool lock)
{
    if (style == kUnset) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetUserIndex(ZVUserIndex::kStyle, ZVGUserValue::Int(style));
    // Styles 5 to 254 end here, recorded but without patterns; going on would read past kStyles.
    if (style >= std::size(kStyles)) return;
    db.SetLinePattern(kStyles[style].line);
    db.SetEdgePattern(kStyles[style].edge);
    if (lock) db.SetRenderingOptions("attribute lock=(line pattern, edge pattern)");
}

void SetWidthAttributes(unsigned char width, bool lock)
{
    if (width < 1 || width > 15 || width % 2 == 0) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetUserIndex(ZVUserIndex::kWidth, ZVGUserValue::Int(width));
    db.SetLineWeight(width);
    db.SetEdgeWeight(width);
    if (lock) db.SetRenderingOptions("attribute lock=(line weight, edge weight)");
}

void HC_Draw_On_Top()
{
    // Confines the segment to the nearest tenth of the depth range, so it wins against geometry
    // drawn at ordinary depths.
    ZVDisplayDB::Get().SetRenderingOptions("depth range=(0.0, 0.1), face displacement=1");
}

void SetHighlightCallbacks()
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    db.SetCallback("draw 3d geometry   = highlight_geometry");
    db.SetCallback("draw 3d polyhedron = highlight_polyhedron");
    db.SetCallback("draw 3d polyedge   = highlight_polyedge");
    db.SetCallback("draw 3d polymarker = highlight_polymarker");
}

void PutHexByte(std::string& name, size_t pos, unsigned char value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // Both digits must fit: in the six letters of "cnnpnn" position 4 is the last that is written,
    // and 5 leaves the name unchanged.
    if (pos + 2 > name.size()) return;
    name[pos] = kDigits[value >> 4];
    name[pos + 1] = kDigits[value & 0x0F];
}

long OpenColorPenSegment(bool separate, unsigned char colour, unsigned char pen)
{
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (!separate || (colour == kUnset && pen == kUnset)) return db.OpenKey();
    // An unset value shows as ff: colour 10 without a pen gives "c0apff".
    std::string name = "cnnpnn";
    PutHexByte(name, 1, colour);
    PutHexByte(name, 4, pen);
    // Must be asked before the opening below, which makes a missing segment and would hide that it
    // is new.
    const bool isNew = db.FindSegment(name) == kZVGNoKey;
    ZVOpenSegment seg(name.c_str());
    if (isNew) {
        if (colour != kUnset) SetColorAttributes(colour, false, 0);
        if (pen != kUnset) SetPenAttributes(pen, false);
    }
    return seg.Key();
}
