#pragma once
// The stored display attributes of entities and levels: colour, line style, width and pen, each
// with a flag byte (bit 0: the value is inherited from the parent; bit 1: the value is locked for
// everything below). ZVBasicAttrib is the plain exchange form (255 = not set).
#include "display/ZVBasicAttrib.h"

#include <string>

class g_stream;
class ZVDoctorNode;

// A plain value streamed inside its holder's record (it needs no link to the holder).
class ZVAttrib {
public:
    static constexpr unsigned char kInherit = 0x1;
    static constexpr unsigned char kLock = 0x2;

    ZVAttrib() = default;  // colour 0, style 1, width 1, pen 1, all own
    explicit ZVAttrib(const ZVBasicAttrib& values);
    // Never fails: bad values become the fallbacks (colour 1, style/width/pen 1), bad flag bytes 0.
    ZVAttrib(unsigned char colour, unsigned char style, unsigned char width, unsigned char pen,
             unsigned char colourFlags, unsigned char styleFlags, unsigned char widthFlags, unsigned char penFlags);
    ZVAttrib(const ZVAttrib& other) { CopyBytes(other); }
    ZVAttrib& operator=(const ZVAttrib& other) {
        CopyBytes(other);
        return *this;
    }
    bool operator==(const ZVAttrib& o) const;

    unsigned char GetColor() const { return colour_; }
    unsigned char GetStyle() const { return style_; }
    unsigned char GetWidth() const { return width_; }
    unsigned char GetPen() const { return pen_; }
    unsigned char GetColorFlags() const { return colourFlags_; }
    unsigned char GetStyleFlags() const { return styleFlags_; }
    unsigned char GetWidthFlags() const { return widthFlags_; }
    unsigned char GetPenFlags() const { return penFlags_; }

    // -1 (and nothing changes) for a value out of range; else the value becomes the object's own.
    int SetColor(unsigned char colour);  // 0..63
    int SetStyle(unsigned char style);   // 1..4
    int SetWidth(unsigned char width);   // odd 1..15
    int SetPen(unsigned char pen);       // 1..8
    // Flag bytes 0, 1 or 2 are stored; anything else is ignored.
    void SetColorFlags(unsigned char flags);
    void SetStyleFlags(unsigned char flags);
    void SetWidthFlags(unsigned char flags);
    void SetPenFlags(unsigned char flags);

    // 255 makes a field inherited, a valid value makes it own; an invalid value keeps the field and
    // makes the result 29. The fields are independent: valid ones are applied either way.
    int SetValues(const ZVBasicAttrib& values);
    void GetValues(ZVBasicAttrib& values) const;  // 255 for inherited fields

    static bool ValidColor(unsigned char c) { return c <= 63; }
    static bool ValidStyle(unsigned char s) { return s >= 1 && s <= 4; }
    static bool ValidWidth(unsigned char w) { return w >= 1 && w <= 15 && (w & 1) != 0; }
    static bool ValidPen(unsigned char p) { return p >= 1 && p <= 8; }

    // Sets the own (non-inherited) values on the open graphics segment, colour, pen, style, width.
    int AddToHDB() const;
    // Repairs damaged stored values; writes nothing to the log.
    void OnCleanObject(std::string& log);
    int AddToTree(ZVDoctorNode* node, int parentItem, const char* label) const;

    void stream(g_stream& s);  // the eight bytes in field order

private:
    void CopyBytes(const ZVAttrib& o);

    unsigned char colour_ = 0;
    unsigned char style_ = 1;
    unsigned char width_ = 1;
    unsigned char pen_ = 1;
    unsigned char colourFlags_ = 0;
    unsigned char styleFlags_ = 0;
    unsigned char widthFlags_ = 0;
    unsigned char penFlags_ = 0;
};
