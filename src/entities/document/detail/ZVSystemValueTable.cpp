/*
 * Maps numeric system value ids to accessors on the settings, in three tables for integers, reals
 * and texts. A caller looks an id up with the Find function of the wanted kind and gets a table
 * entry, whose captureless lambdas read or write the settings it is handed, or null when that
 * table lacks the id. Integer entries also carry a Range. Neither the lookups nor the lambdas test
 * it, so a caller that sets a value has to ask InRange first. The tables are constant and hold no
 * settings themselves, so entries can be kept and used with different ZVSettings objects.
 */
#include "entities/document/detail/ZVSystemValueTable.h"

#include "entities/settings/ZVSettings.h"

#include <cstdint>

namespace zv::sysval {

namespace {

// Accessor pairs of the detail settings, by the kind of field behind them. A byte field stores the
// low 8 bits; a tri-state field is reached only with 0..1 (the range says so); a character field
// reads back sign-extended, as the character it is.
#define ZV_BYTE(id, range, Get, Set)                                                     \
    IntValue {                                                                           \
        id, range, [](const ZVSettings& s) { return static_cast<int>(s.detail.Get()); }, \
            [](ZVSettings& s, int v) { s.detail.Set(static_cast<std::uint8_t>(v)); }     \
    }
// Name is pasted after both Get and Set, so the two accessors must share it. The setter's result
// is dropped, so a refusal there does not reach the caller. Reading converts whatever state is
// stored, which means that the Bool range limits what goes in, not what comes out.
#define ZV_TRI(id, Name)                                                                             \
    IntValue {                                                                                       \
        id, Range::Bool, [](const ZVSettings& s) { return static_cast<int>(s.detail.Get##Name()); }, \
            [](ZVSettings& s, int v) { (void)s.detail.Set##Name(static_cast<TriState>(v)); }         \
    }
// The value passes through an unsigned byte before it becomes a char, which keeps the low 8 bits.
// A comma goes in and comes out as 44, while 200 reads back as -56 where char is signed.
#define ZV_CHAR(id, Name)                                                                               \
    IntValue {                                                                                          \
        id, Range::LowByte, [](const ZVSettings& s) { return static_cast<int>(s.detail.Get##Name()); }, \
            [](ZVSettings& s, int v) {                                                                  \
                s.detail.Set##Name(static_cast<char>(static_cast<std::uint8_t>(v)));                    \
            }                                                                                           \
    }
// Colours and pens of a dimension's parts are read as a pair; a pen stored as 0 reads as 255.
#define ZV_PART_COLOUR(id, Part)                                                                  \
    IntValue {                                                                                    \
        id, Range::Colour,                                                                        \
            [](const ZVSettings& s) {                                                             \
                std::uint8_t pen = 0, colour = 0;                                                 \
                s.detail.Get##Part##Attributes(pen, colour);                                      \
                return static_cast<int>(colour);                                                  \
            },                                                                                    \
            [](ZVSettings& s, int v) { s.detail.Set##Part##Color(static_cast<std::uint8_t>(v)); } \
    }
// The getter fills both variables, and the colour is simply not used. Pens 1 to 8 read as they are
// stored; only 0 is translated, and the setter does no translation in the other direction.
#define ZV_PART_PEN(id, Part)                                                                   \
    IntValue {                                                                                  \
        id, Range::Pen,                                                                         \
            [](const ZVSettings& s) {                                                           \
                std::uint8_t pen = 0, colour = 0;                                               \
                s.detail.Get##Part##Attributes(pen, colour);                                    \
                return static_cast<int>(pen == 0 ? 255 : pen);                                  \
            },                                                                                  \
            [](ZVSettings& s, int v) { s.detail.Set##Part##Pen(static_cast<std::uint8_t>(v)); } \
    }
// For fields that sit directly in ZVSettings instead of in its detail part. They are assigned
// without a setter, so only the range check made beforehand limits the value.
#define ZV_OWN_BYTE(id, range, field)                                             \
    IntValue {                                                                    \
        id, range, [](const ZVSettings& s) { return static_cast<int>(s.field); }, \
            [](ZVSettings& s, int v) { s.field = static_cast<std::uint8_t>(v); }  \
    }
// Any nonzero value switches the flag on, and it then reads as 1: setting 7 gives back 1. That is
// why the range can be Any.
#define ZV_OWN_FLAG(id, field)                                               \
    IntValue {                                                               \
        id, Range::Any, [](const ZVSettings& s) { return s.field ? 1 : 0; }, \
            [](ZVSettings& s, int v) { s.field = v != 0; }                   \
    }

// Several ids may lead to one field: 2, 21 and 45 all reach the primary angular representation,
// and 24, 64 and 134 the dual precision, so a write under one id shows under the others. The range
// belongs to the id, not to the field, and can differ between such ids. ZV_BYTE takes getter and
// setter names separately because they do not always match, as with GetHorAlign and
// SetNoteHorzAlign under 105. An id must stay unique across the integer, real and text tables to
// have one kind.
const IntValue kInts[] = {
    ZV_TRI(1, AngularTolShortZero),
    ZV_BYTE(2, Range::AngularRep, GetPrimaryAngularRep, SetPrimaryAngularRep),
    ZV_BYTE(3, Range::UpTo3, GetArrowDirection, SetArrowDirection),
    ZV_BYTE(4, Range::LowByte, GetFirstArrowStyle, SetFirstArrowStyle),
    ZV_BYTE(5, Range::LowByte, GetSecondArrowStyle, SetSecondArrowStyle),
    ZV_PART_COLOUR(7, Arrow),
    ZV_PART_PEN(8, Arrow),
    ZV_BYTE(9, Range::UpTo6, GetAngularTolMode, SetAngularTolMode),
    ZV_TRI(12, DimAutoCenterFlag),
    ZV_TRI(13, UserText),
    ZV_OWN_BYTE(15, Range::Colour, colour),
    ZV_BYTE(21, Range::LowByte, GetPrimaryAngularRep, SetPrimaryAngularRep),
    ZV_CHAR(22, PrimaryDecimal),
    ZV_BYTE(23, Range::LowByte, GetPrimaryAngularPrecision, SetPrimaryAngularPrecision),
    ZV_BYTE(24, Range::LowByte, GetDualPrecision, SetDualPrecision),
    ZV_BYTE(25, Range::LowByte, GetPrimaryLinearPrecision, SetPrimaryLinearPrecision),
    ZV_BYTE(28, Range::UpTo5, GetStandard, SetStandard),
    ZV_TRI(32, DimAlignedFlag),
    ZV_TRI(34, UseComponentAttributes),
    ZV_TRI(38, DimFilledFont),
    ZV_BYTE(40, Range::LowByte, GetDimHorzAlign, SetDimHorzAlign),
    ZV_BYTE(42, Range::UpTo2, GetDimJustification, SetDimJustification),
    ZV_TRI(43, PrimaryLabelDisplay),
    ZV_TRI(44, DimMirrorFlag),
    ZV_BYTE(45, Range::AngularRep, GetPrimaryAngularRep, SetPrimaryAngularRep),
    ZV_BYTE(46, Range::UpTo2, GetPrimaryLinearRep, SetPrimaryLinearRep),
    ZV_BYTE(47, Range::UpTo16, GetModifier, SetModifier),
    ZV_TRI(48, ShortRadial),
    ZV_TRI(51, DimStrikethroughFlag),
    ZV_TRI(52, DimUnderlineFlag),
    ZV_BYTE(53, Range::UpTo9, GetPrimaryUnits, SetPrimaryUnits),
    ZV_BYTE(54, Range::LowByte, GetDimVertAlign, SetDimVertAlign),
    ZV_CHAR(57, DualDecimal),
    ZV_TRI(58, UseDualDimension),
    ZV_TRI(60, DualLabelDisplay),
    ZV_BYTE(61, Range::Bool, GetDualPlacement, SetDualPlacement),
    ZV_BYTE(62, Range::LowByte, GetDualRep, SetDualRep),
    ZV_BYTE(63, Range::LowByte, GetDualRounding, SetDualRounding),
    ZV_BYTE(64, Range::LowByte, GetDualPrecision, SetDualPrecision),
    ZV_BYTE(66, Range::LowByte, GetDualUnits, SetDualUnits),
    ZV_TRI(67, EditValue),
    IntValue{68, Range::Any, [](const ZVSettings& s) { return static_cast<int>(s.polylineFill); },
             [](ZVSettings& s, int v) { s.polylineFill = static_cast<std::uint32_t>(v); }},
    ZV_BYTE(69, Range::LowByte, GetDualRounding, SetDualRounding),
    ZV_BYTE(70, Range::LowByte, GetPrimaryLinearRounding, SetPrimaryLinearRounding),
    ZV_OWN_FLAG(71, gridShown),
    ZV_TRI(73, LinearTolShortZero),
    ZV_PART_COLOUR(75, Leader),
    ZV_BYTE(77, Range::LowByte, GetLeaderGapFlag, SetLeaderGapFlag),
    ZV_PART_PEN(78, Leader),
    ZV_TRI(79, PrimaryAngularLeadZero),
    ZV_TRI(80, DualLeadZero),
    ZV_TRI(81, PrimaryLinearLeadZero),
    ZV_BYTE(82, Range::LowByte, GetLeaderStyle, SetLeaderStyle),
    ZV_OWN_BYTE(86, Range::LowByte, style),
    ZV_OWN_BYTE(87, Range::LowByte, width),
    ZV_BYTE(88, Range::UpTo6, GetLinearTolMode, SetLinearTolMode),
    ZV_TRI(103, NoteFilledFontFlag),
    ZV_BYTE(105, Range::LowByte, GetHorAlign, SetNoteHorzAlign),
    ZV_BYTE(107, Range::LowByte, GetNoteJustification, SetNoteJustification),
    ZV_TRI(109, NoteMirrorFlag),
    ZV_TRI(112, NoteStrikethroughFlag),
    ZV_TRI(113, NoteUnderlineFlag),
    ZV_BYTE(114, Range::LowByte, GetVertAlign, SetNoteVertAlign),
    ZV_BYTE(115, Range::LowByte, GetNotePath, SetNotePath),
    ZV_OWN_BYTE(116, Range::ActivePen, pen),
    ZV_BYTE(133, Range::LowByte, GetPrimaryAngularPrecision, SetPrimaryAngularPrecision),
    ZV_BYTE(134, Range::LowByte, GetDualPrecision, SetDualPrecision),
    ZV_BYTE(135, Range::LowByte, GetPrimaryLinearPrecision, SetPrimaryLinearPrecision),
    ZV_OWN_FLAG(140, snapActive),
    ZV_TRI(144, PrimaryAngularTrailZero),
    ZV_TRI(145, DualTrailZero),
    ZV_TRI(146, PrimaryLinearTrailZero),
    ZV_BYTE(153, Range::LowByte, GetWitnessStyle, SetWitnessStyle),
    ZV_PART_COLOUR(155, Witness),
    ZV_PART_PEN(157, Witness),
    ZV_BYTE(165, Range::LowByte, GetNotePath, SetNotePath),
};

#undef ZV_BYTE
#undef ZV_TRI
#undef ZV_CHAR
#undef ZV_PART_COLOUR
#undef ZV_PART_PEN
#undef ZV_OWN_BYTE
#undef ZV_OWN_FLAG

// Written by the settings pages under one id and read back under another; Get refuses these.
bool SetOnly(int id) {
    // The fields remain readable under other ids: dual rounding (63) through 69, and dual
    // precision (64) through 24 or 134.
    return id == 63 || id == 64;
}

// Real entries have no range, so a double goes to the setter as it comes; any limits must be
// applied by the caller or by the setter itself.
#define ZV_REAL(id, Name)                                             \
    RealValue {                                                       \
        id, [](const ZVSettings& s) { return s.detail.Get##Name(); }, \
            [](ZVSettings& s, double v) { s.detail.Set##Name(v); }    \
    }

// Ids 108 and 111 both stand for the note spacing. Plane size (117) and vector length (151) are
// written out by hand because they are fields of ZVSettings itself, which ZV_REAL cannot reach.
const RealValue kReals[] = {
    ZV_REAL(6, ArrowGap),
    ZV_REAL(10, AngularTolUpperValue),
    ZV_REAL(11, AngularTolLowerValue),
    ZV_REAL(33, DimAspect),
    ZV_REAL(41, DimCharHeight),
    ZV_REAL(49, DimSlantAngle),
    ZV_REAL(50, DimLineSpacing),
    ZV_REAL(55, UserValue),  // marks the value as edited too
    ZV_REAL(65, DualConversion),
    ZV_REAL(76, LeaderGap),
    ZV_REAL(89, LinearTolUpperValue),
    ZV_REAL(90, LinearTolLowerValue),
    ZV_REAL(102, NoteAngle),
    ZV_REAL(106, NoteCharHeight),
    ZV_REAL(108, NoteSpacing),
    ZV_REAL(110, NoteCharSlant),
    ZV_REAL(111, NoteSpacing),
    RealValue{117, [](const ZVSettings& s) { return s.planeSize; },
              [](ZVSettings& s, double v) { s.planeSize = v; }},
    ZV_REAL(142, NoteAspect),
    ZV_REAL(143, SupSubScale),
    ZV_REAL(150, PrimaryConversion),
    RealValue{151, [](const ZVSettings& s) { return s.vectorLength; },
              [](ZVSettings& s, double v) { s.vectorLength = v; }},
    ZV_REAL(154, WitnessShear),
    ZV_REAL(156, WitnessGap),
};

#undef ZV_REAL

// These lambdas take the detail settings directly, unlike the integer and real ones, so the caller
// passes the `detail` member. The labels under 59 and 148 differ in how they are handed over: 59
// goes as a C string, so its text ends at the first zero character.
const TextValue kTexts[] = {
    {35,
     [](const ZVDetailSettings& d) {
         // Body, prefix and suffix are delivered through an output argument, hence the local
         // string; the font names and labels are returned directly.
         std::string t;
         d.GetBody(t);
         return t;
     },
     [](ZVDetailSettings& d, const std::string& t) { d.SetBody(t); }},
    {36,
     [](const ZVDetailSettings& d) {
         std::string t;
         d.GetPrefix(t);
         return t;
     },
     [](ZVDetailSettings& d, const std::string& t) { d.SetPrefix(t); }},
    {37,
     [](const ZVDetailSettings& d) {
         std::string t;
         d.GetSuffix(t);
         return t;
     },
     [](ZVDetailSettings& d, const std::string& t) { d.SetSuffix(t); }},
    {39, [](const ZVDetailSettings& d) { return d.GetDimFontName(); },
     [](ZVDetailSettings& d, const std::string& t) { d.SetDimFontName(t); }},
    {59, [](const ZVDetailSettings& d) { return d.GetDualLabel(); },
     [](ZVDetailSettings& d, const std::string& t) { d.SetDualLabel(t.c_str()); }},
    {104, [](const ZVDetailSettings& d) { return d.GetNoteFontName(); },
     [](ZVDetailSettings& d, const std::string& t) { d.SetNoteFontName(t); }},
    {148, [](const ZVDetailSettings& d) { return d.GetPrimaryLabel(); },
     [](ZVDetailSettings& d, const std::string& t) { d.SetPrimaryLabel(t); }},
};

// A linear search that stops at the first match, so a second entry with the same id would never be
// reached. The ascending order of the tables is for the reader; the search does not depend on it.
// The pointer refers into the table, stays valid while the program runs and must not be deleted.
template <class T, std::size_t N>
const T* FindId(const T (&table)[N], int id) {
    for (const T& v : table)
        if (v.id == id) return &v;
    return nullptr;
}

}  // namespace

// Checks a value before it is narrowed to its field. The order matters: 256 is refused as a colour
// here, but the cast in the setter would turn it into 0, a valid colour.
bool InRange(Range range, int value) {
    switch (range) {
        case Range::Any:
        // Accepts every int because the setter keeps the low 8 bits by design: 300 is stored as
        // 44.
        case Range::LowByte:
            return true;
        case Range::Bool:
            return value >= 0 && value <= 1;
        case Range::UpTo2:
            return value >= 0 && value <= 2;
        case Range::UpTo3:
            return value >= 0 && value <= 3;
        case Range::UpTo5:
            return value >= 0 && value <= 5;
        case Range::UpTo6:
            return value >= 0 && value <= 6;
        case Range::UpTo9:
            return value >= 0 && value <= 9;
        case Range::UpTo16:
            return value >= 0 && value <= 16;
        case Range::Colour:
            // Matches the 64 entries of a part's palette, indexes 0 to 63.
            return value >= 0 && value <= 63;
        case Range::Pen:
            return value >= 0 && value <= 8;
        case Range::ActivePen:
            // Unlike the pens of dimension parts, the active pen cannot be 0.
            return value >= 1 && value <= 8;
        case Range::AngularRep:
            // 1 and 2 fall in the gap and are refused, so this cannot be reduced to one upper
            // limit.
            return value == 0 || (value >= 3 && value <= 7);
    }
    // The switch has no default, which lets a compiler warn when a new Range lacks a case. A value
    // outside the enumerators ends here and is refused.
    return false;
}

// Null means either that the id is not an integer value or, for Get, that it can only be set.
// Asking for 64 with Get gives null, while the other direction finds its entry.
const IntValue* FindIntValue(int id, Direction direction) {
    if (direction == Direction::Get && SetOnly(id)) return nullptr;
    return FindId(kInts, id);
}

// The direction is accepted but ignored, since the set-only ids are both integers. A set-only real
// would need the test that FindIntValue makes.
const RealValue* FindRealValue(int id, Direction) {
    return FindId(kReals, id);
}

// Takes no direction: each text entry has both a reader and a writer, and no text id is set-only.
const TextValue* FindTextValue(int id) {
    return FindId(kTexts, id);
}

}  // namespace zv::sysval
