/*
 * Holds an object's colour, style, width and pen, each paired with a flag byte that can mark it as
 * inherited or locked. Values arrive through the constructors, the single setters, SetValues or a
 * stream, and out-of-range ones are refused or replaced on the way. GetValues and AddToHDB then
 * read the flags first, so an inherited value is reported as 255 or not sent to the graphics at
 * all.
 */
#include "entities/object/ZVAttrib.h"

#include "base/ZVResultCode.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/g_stream.h"

namespace {
// Out-of-range flags are dropped whole, not masked: 5 becomes 0, whereas OnCleanObject would turn
// it into 1.
unsigned char KeepFlags(unsigned char f) { return f <= 3 ? f : 0; }
bool Inherited(unsigned char flags) { return (flags & ZVAttrib::kInherit) != 0; }
}  // namespace

ZVAttrib::ZVAttrib(const ZVBasicAttrib& values) { SetValues(values); }

ZVAttrib::ZVAttrib(unsigned char colour, unsigned char style, unsigned char width, unsigned char pen,
                   unsigned char colourFlags, unsigned char styleFlags, unsigned char widthFlags,
                   unsigned char penFlags)
    : colourFlags_(KeepFlags(colourFlags)),
      styleFlags_(KeepFlags(styleFlags)),
      widthFlags_(KeepFlags(widthFlags)),
      penFlags_(KeepFlags(penFlags)) {
    // The tests read the members, not the parameters, so flags already reset by KeepFlags decide.
    // An inherited colour is stored as 0; otherwise 63 is kept and 70 becomes 1.
    colour_ = Inherited(colourFlags_) ? 0 : (colour <= 63 ? colour : 1);
    style_ = Inherited(styleFlags_) || !ValidStyle(style) ? 1 : style;
    width_ = !Inherited(widthFlags_) && ValidWidth(width) ? width : 1;
    pen_ = Inherited(penFlags_) || !ValidPen(pen) ? 1 : pen;
}

// Flags count too: two objects with the same colour differ if only one has it locked.
bool ZVAttrib::operator==(const ZVAttrib& o) const {
    return colour_ == o.colour_ && style_ == o.style_ && width_ == o.width_ && pen_ == o.pen_ &&
           colourFlags_ == o.colourFlags_ && styleFlags_ == o.styleFlags_ && widthFlags_ == o.widthFlags_ &&
           penFlags_ == o.penFlags_;
}

void ZVAttrib::CopyBytes(const ZVAttrib& o) {
    colour_ = o.colour_;
    style_ = o.style_;
    width_ = o.width_;
    pen_ = o.pen_;
    colourFlags_ = o.colourFlags_;
    styleFlags_ = o.styleFlags_;
    widthFlags_ = o.widthFlags_;
    penFlags_ = o.penFlags_;
}

namespace {
// A valid value becomes the object's own: the inherit bit goes, the lock bit stays.
int SetOwn(bool valid, unsigned char value, unsigned char& field, unsigned char& flags) {
    // A refused value returns -1 with both the field and its flags untouched, so an inherited
    // attribute stays inherited.
    if (!valid) return -1;
    flags = static_cast<unsigned char>(flags & ~ZVAttrib::kInherit);
    field = value;
    return 0;
}
void SetFlags(unsigned char value, unsigned char& flags) {
    // Larger values are ignored without any report, and the previous flags remain.
    if (value <= 2) flags = value;
}
}  // namespace

int ZVAttrib::SetColor(unsigned char colour) { return SetOwn(ValidColor(colour), colour, colour_, colourFlags_); }
int ZVAttrib::SetStyle(unsigned char style) { return SetOwn(ValidStyle(style), style, style_, styleFlags_); }
int ZVAttrib::SetWidth(unsigned char width) { return SetOwn(ValidWidth(width), width, width_, widthFlags_); }
int ZVAttrib::SetPen(unsigned char pen) { return SetOwn(ValidPen(pen), pen, pen_, penFlags_); }
void ZVAttrib::SetColorFlags(unsigned char flags) { SetFlags(flags, colourFlags_); }
void ZVAttrib::SetStyleFlags(unsigned char flags) { SetFlags(flags, styleFlags_); }
void ZVAttrib::SetWidthFlags(unsigned char flags) { SetFlags(flags, widthFlags_); }
void ZVAttrib::SetPenFlags(unsigned char flags) { SetFlags(flags, penFlags_); }

// Each attribute is handled on its own: one invalid value leaves that attribute as it was and
// makes the result kZVInvalid, but the other three are still applied. A caller seeing the error
// must therefore expect a partial change.
int ZVAttrib::SetValues(const ZVBasicAttrib& v) {
    int result = 0;
    auto one = [&](unsigned char value, bool valid, unsigned char inheritedValue, unsigned char& field,
                   unsigned char& flags) {
        // 255 stands for "inherit" and is tested before validity; the field then gets a fixed
        // filler, 0 for colour and 1 for the rest.
        if (value == 255) {
            flags = kInherit;
            field = inheritedValue;
        } else if (valid) {
            // Clearing the whole byte also removes the lock, unlike SetOwn, which keeps it.
            flags = 0;
            field = value;
        } else {
            result = kZVInvalid;
        }
    };
    one(v.colour, ValidColor(v.colour), 0, colour_, colourFlags_);
    one(v.style, ValidStyle(v.style), 1, style_, styleFlags_);
    one(v.width, ValidWidth(v.width), 1, width_, widthFlags_);
    one(v.pen, ValidPen(v.pen), 1, pen_, penFlags_);
    return result;
}

// The reverse of SetValues, except that lock bits have no place in ZVBasicAttrib and are lost on a
// round trip.
void ZVAttrib::GetValues(ZVBasicAttrib& v) const {
    v.colour = Inherited(colourFlags_) ? 255 : colour_;
    v.style = Inherited(styleFlags_) ? 255 : style_;
    v.width = Inherited(widthFlags_) ? 255 : width_;
    v.pen = Inherited(penFlags_) ? 255 : pen_;
}

int ZVAttrib::AddToHDB() const {
    namespace gfx = zv_entity_graphics;
    // Inherited attributes are skipped, since sending the filler value would set it explicitly.
    if (!Inherited(colourFlags_)) gfx::SetColorAttributes(colour_, (colourFlags_ & kLock) != 0, 0);
    if (!Inherited(penFlags_)) gfx::SetPenAttributes(pen_, (penFlags_ & kLock) != 0);
    if (!Inherited(styleFlags_)) gfx::SetStyleAttributes(style_, (styleFlags_ & kLock) != 0);
    if (!Inherited(widthFlags_)) gfx::SetWidthAttributes(width_, (widthFlags_ & kLock) != 0);
    return 0;
}

void ZVAttrib::OnCleanObject(std::string&) {
    if (colour_ > 63) colour_ = 0;
    if (!ValidStyle(style_)) style_ = 1;
    if (!ValidWidth(width_)) width_ = 1;
    if (!ValidPen(pen_)) pen_ = 1;
    // Masking keeps the two low bits, so 6 becomes 2.
    colourFlags_ &= 3;
    styleFlags_ &= 3;
    widthFlags_ &= 3;
    penFlags_ &= 3;
}

int ZVAttrib::AddToTree(ZVDoctorNode* node, int parentItem, const char* label) const {
    if (!node) return 0;
    const int row = node->InsertItem(label ? label : "Attributes", parentItem);
    node->InsertItem("Color", row, static_cast<int>(colour_));
    node->InsertItem("Style", row, static_cast<int>(style_));
    node->InsertItem("Width", row, static_cast<int>(width_));
    node->InsertItem("Pen", row, static_cast<int>(pen_));
    node->InsertItem("ColorFlags", row, static_cast<int>(colourFlags_));
    node->InsertItem("StyleFlags", row, static_cast<int>(styleFlags_));
    node->InsertItem("WidthFlags", row, static_cast<int>(widthFlags_));
    node->InsertItem("PenFlags", row, static_cast<int>(penFlags_));
    return 0;
}

void ZVAttrib::stream(g_stream& s) {
    if (s.is_visiting()) return;  // plain values only: nothing for a visit to see
    // One statement serves both reading and writing, so the order of these eight bytes is the
    // stored layout; changing it would misread existing files.
    s << colour_ << style_ << width_ << pen_ << colourFlags_ << styleFlags_ << widthFlags_ << penFlags_;
    // A part file is outside input: out-of-range bytes get the cleaning rules at once, so that no
    // later code sees a colour, style, width or pen that does not exist.
    if (s.is_reading() && s.kind() == g_stream::file) {
        // OnCleanObject needs a string argument, but nothing is done with it here.
        std::string ignored;
        OnCleanObject(ignored);
    }
}
