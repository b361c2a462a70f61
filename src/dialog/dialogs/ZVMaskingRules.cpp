// The rules of the selection mask dialog, without a window: the type tables, what the dialog
// offers and checks when it opens, and what it writes (see ZVMasking.h).
#include "dialog/dialogs/ZVMasking.h"

#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {

constexpr unsigned char kUnset = 255;

std::vector<std::string>& Names() {
    static std::vector<std::string> names;
    return names;
}

// The value in force: the entity's own or one inherited from a parent entity, else its level's;
// 255 when nothing defines it. The masks test the same value.
template <typename EntityGet, typename LevelGet>
unsigned NetValue(const ZVEntity& entity, EntityGet entityGet, LevelGet levelGet) {
    const unsigned char v = (entity.*entityGet)();
    if (v != kUnset) return v;
    const ZVLevel* level = entity.GetLevel();
    return level ? (level->*levelGet)() : kUnset;
}

// The entity's own value of an attribute; 255 when it inherits it.
unsigned OwnValue(unsigned char value, unsigned char flags) {
    return (flags & ZVAttrib::kInherit) != 0 ? kUnset : value;
}

// Bit i of the filter's bits offered: every bit of an empty filter, else the listed ones.
bool Offered(unsigned bits, int i) {
    return bits == 0 || ((bits >> i) & 1U) != 0;
}

template <std::size_t N>
unsigned BitsOf(const std::array<bool, N>& checks) {
    unsigned bits = 0;
    for (std::size_t i = 0; i < N; ++i)
        if (checks[i]) bits |= 1U << i;
    return bits;
}

template <std::size_t N>
void CheckBits(std::array<bool, N>& checks, unsigned bits) {
    for (std::size_t i = 0; i < N; ++i) checks[i] = ((bits >> i) & 1U) != 0;
}

// Checks the button of a value: style and pen v at index v - 1, width w at w / 2.
template <std::size_t N>
void CheckIndex(std::array<bool, N>& checks, unsigned index) {
    if (index < N) checks[index] = true;
}

void CheckColour(ZVMasking::Choices& c, unsigned colour) {
    if (colour < c.checkedColours.size()) c.checkedColours[colour] = true;
}

void CheckType(ZVMasking::Choices& c, int type) {
    if (type > 0 && type < ZVMasking::kTypes) c.checkedTypes[static_cast<std::size_t>(type)] = true;
}

}  // namespace

// ---- the type tables

void ZVMasking::InitTypeTables() {
    std::vector<std::string>& names = Names();
    // Before the language texts are loaded nothing is kept, so that a later call reads them.
    if (!names.empty() || ZVRes::Current() == nullptr) return;
    names.reserve(kTypes);
    for (int t = 0; t < kTypes; ++t)
        names.push_back(ZVWinApp::LoadString(kFirstTypeName + static_cast<unsigned>(t)));
}

const std::vector<int>& ZVMasking::TypeOrder() {
    static const std::vector<int> order = {1,  2,  3,  4,  5,  6,  7,  32, 52, 34, 35, 55, 57, 58, 8,  38,
                                           9,  10, 61, 40, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                           23, 24, 25, 26, 27, 28, 29, 30, 31, 51, 37, 41, 59, 60};
    return order;
}

std::string ZVMasking::TypeName(int type) {
    const std::vector<std::string>& names = Names();
    if (type < 0 || static_cast<std::size_t>(type) >= names.size()) return {};
    return names[static_cast<std::size_t>(type)];
}

const std::vector<int>& ZVMasking::TextGroup() {
    static const std::vector<int> group = {9, 10, 61, 16, 18, 20, 21, 23, 25, 28, 31};
    return group;
}

const std::vector<int>& ZVMasking::DimensionGroup() {
    static const std::vector<int> group = {11, 12, 13, 14, 15, 17};
    return group;
}

// ---- the rules

ZVMasking::Choices ZVMasking::Prepare(ZVUserMask::MaskDialogType kind, const ZVMask& commandMask,
                                      const ZVMask* userMask, bool maintain) {
    Choices c;
    c.maintain = maintain;
    c.maintainEnabled = kind == ZVUserMask::kUserMask;

    // Types: a command that lists types offers only those; the text and dimension types stand for
    // their groups, which the list shows entry by entry.
    std::vector<ZVMaskTypes> listed;
    (void)commandMask.GetEntities(listed);
    if (!listed.empty()) {
        c.hiddenTypes.fill(true);
        const auto offer = [&c](int t) {
            if (t > 0 && t < kTypes) c.hiddenTypes[static_cast<std::size_t>(t)] = false;
        };
        for (const ZVMaskTypes t : listed) {
            if (t == kTextType || t == kDimensionType) {
                if (t == kTextType)
                    for (const int g : TextGroup()) offer(g);
                for (const int g : DimensionGroup()) offer(g);
            } else {
                offer(t);
            }
        }
    }

    // Attributes: a cell or button is offered where the command's filter is empty or lists it, in
    // every kind. (The exclusive kind writes the complement of what the user checks; what the user
    // may check is still only what the command lets through.)
    unsigned long words[2] = {0, 0};
    commandMask.GetColor(words[0], words[1]);
    const bool anyColour = (words[0] | words[1]) != 0;
    for (int i = 0; i < 64; ++i) {
        const bool on = ((words[i / 32] >> (i % 32)) & 1U) != 0;
        if (anyColour && !on) c.colourRestriction[i / 32] |= 1U << (i % 32);
    }
    for (int i = 0; i < 4; ++i)
        c.disabledStyles[static_cast<std::size_t>(i)] = !Offered(commandMask.GetStyle(), i);
    for (int i = 0; i < 8; ++i) {
        c.disabledWidths[static_cast<std::size_t>(i)] = !Offered(commandMask.GetWidth(), i);
        c.disabledPens[static_cast<std::size_t>(i)] = !Offered(commandMask.GetPen(), i);
    }

    // The starting choices: the user's own mask for kind 0, nothing for the filters. The levels
    // start empty in every kind.
    if (kind == ZVUserMask::kUserMask && userMask) {
        std::vector<ZVMaskTypes> mine;
        (void)userMask->GetEntities(mine);
        for (const ZVMaskTypes t : mine) CheckType(c, t);
        if (!mine.empty()) c.typesOn = true;
        unsigned long mineWords[2] = {0, 0};
        userMask->GetColor(mineWords[0], mineWords[1]);
        if ((mineWords[0] | mineWords[1]) != 0) {
            c.colourOn = true;
            for (int i = 0; i < 64; ++i)
                c.checkedColours[static_cast<std::size_t>(i)] = ((mineWords[i / 32] >> (i % 32)) & 1U) != 0;
        }
        if (userMask->GetStyle() != 0) {
            c.styleOn = true;
            CheckBits(c.styles, userMask->GetStyle());
        }
        if (userMask->GetWidth() != 0) {
            c.widthOn = true;
            CheckBits(c.widths, userMask->GetWidth());
        }
        if (userMask->GetPen() != 0) {
            c.penOn = true;
            CheckBits(c.pens, userMask->GetPen());
        }
    }
    return c;
}

std::vector<int> ZVMasking::OfferedTypes(const Choices& c) {
    std::vector<int> out;
    for (const int t : TypeOrder())
        if (!c.hiddenTypes[static_cast<std::size_t>(t)]) out.push_back(t);
    return out;
}

std::vector<ZVMaskTypes> ZVMasking::TypesToWrite(const Choices& c, ZVUserMask::MaskDialogType kind) {
    std::vector<ZVMaskTypes> out;
    if (!c.typesOn) return out;
    for (int t = 1; t < kTypes; ++t) {
        const bool checked = c.checkedTypes[static_cast<std::size_t>(t)];
        if (kind == ZVUserMask::kExclusive) {
            if (!checked && t != kTextType && t != kDimensionType) out.push_back(static_cast<ZVMaskTypes>(t));
        } else if (checked) {
            out.push_back(static_cast<ZVMaskTypes>(t));
        }
    }
    return out;
}

void ZVMasking::WriteMask(const Choices& c, ZVUserMask::MaskDialogType kind, ZVMask& target) {
    const bool exclusive = kind == ZVUserMask::kExclusive;
    std::uint32_t words[2] = {0, 0};
    if (c.colourOn)
        for (int i = 0; i < 64; ++i)
            if (c.checkedColours[static_cast<std::size_t>(i)]) words[i / 32] |= 1U << (i % 32);
    unsigned style = c.styleOn ? BitsOf(c.styles) : 0;
    unsigned width = c.widthOn ? BitsOf(c.widths) : 0;
    unsigned pen = c.penOn ? BitsOf(c.pens) : 0;
    if (exclusive) {
        // What was checked must not pass: the filter lists everything else. Nothing checked
        // leaves the filter empty (everything passes).
        if ((words[0] | words[1]) != 0) {
            words[0] = ~words[0];
            words[1] = ~words[1];
        }
        if (style != 0) style = ~style & 0x0FU;
        if (width != 0) width = ~width & 0xFFU;
        if (pen != 0) pen = ~pen & 0xFFU;
    }
    (void)target.SetEntities(TypesToWrite(c, kind));
    target.SetColor(words[0], words[1]);
    (void)target.SetStyle(static_cast<unsigned char>(style));
    target.SetWidth(static_cast<unsigned char>(width));
    target.SetPen(static_cast<unsigned char>(pen));
    smart_ptr_set<ZVLevel> levels;
    if (c.levelsOn && !exclusive) levels = c.levels;
    (void)target.SetLevels(levels);
}

void ZVMasking::Clear(Choices& c) {
    c.typesOn = c.styleOn = c.widthOn = c.penOn = c.colourOn = c.levelsOn = false;
    c.maintain = false;
    c.styles.fill(false);
    c.widths.fill(false);
    c.pens.fill(false);
    c.checkedTypes.fill(false);
    c.levelText.clear();
    c.levels.clear();
}

void ZVMasking::SetFromEntity(Choices& c, const ZVEntity& e) {
    c.checkedTypes.fill(false);
    CheckType(c, e.GetMaskType());
    c.levelsOn = false;
    c.typesOn = c.styleOn = c.widthOn = c.colourOn = c.penOn = true;
    c.checkedColours.fill(false);
    c.styles.fill(false);
    c.widths.fill(false);
    c.pens.fill(false);
    CheckColour(c, NetValue(e, &ZVEntity::GetNetColor, &ZVLevel::GetNetColor));
    const unsigned style = NetValue(e, &ZVEntity::GetNetStyle, &ZVLevel::GetNetStyle);
    const unsigned width = NetValue(e, &ZVEntity::GetNetWidth, &ZVLevel::GetNetWidth);
    const unsigned pen = NetValue(e, &ZVEntity::GetNetPen, &ZVLevel::GetNetPen);
    if (style != kUnset) CheckIndex(c.styles, style - 1);
    if (width != kUnset) CheckIndex(c.widths, width / 2);
    if (pen != kUnset) CheckIndex(c.pens, pen - 1);
}

void ZVMasking::AddFromEntity(Choices& c, const ZVEntity& e) {
    CheckType(c, e.GetMaskType());
    c.styleOn = c.widthOn = c.colourOn = c.penOn = true;
    // Only what the entity itself defines: a value it inherits says nothing about the entity.
    const unsigned colour = OwnValue(e.GetColor(), e.GetColorFlags());
    const unsigned style = OwnValue(e.GetStyle(), e.GetStyleFlags());
    const unsigned width = OwnValue(e.GetWidth(), e.GetWidthFlags());
    const unsigned pen = OwnValue(e.GetPen(), e.GetPenFlags());
    if (colour != kUnset) CheckColour(c, colour);
    if (style != kUnset) CheckIndex(c.styles, style - 1);
    if (width != kUnset) CheckIndex(c.widths, width / 2);
    if (pen != kUnset) CheckIndex(c.pens, pen - 1);
}
