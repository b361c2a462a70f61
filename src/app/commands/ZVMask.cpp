/*
 * Decides which entities a selection may take. A ZVMask holds separate filters for colour, style,
 * width, pen, level and kind; an empty filter lets everything pass, and an entity must pass all
 * the others. Many edits also write a matching line to the macro record. Command masks form a
 * stack in which the newest is in force and must end first, while one shared user mask is counted
 * by ZVUserMask objects and cleared when the last ends, unless it is to be maintained. ZVUserMask
 * applies both masks together.
 */
#include "app/commands/ZVMask.h"

#include "app/commands/ZVMissingDialog.h"
#include "base/ZVAssert.h"
#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <string>

namespace {

// Adding or removing this kind through AddEntity or RemoveEntity also turns g_bSelectingEdges on
// or off.
constexpr int kEdgeType = 42;
constexpr int kTextType = 38;
constexpr int kDimensionType = 40;
// Lies outside the accepted range of every attribute, so an undefined value can never match a set
// bit.
constexpr unsigned char kUnset = 255;
// AddGeometry shifts a 64-bit word by each of these, so they must stay below 64. Their order is
// also the order in the recorded line.
constexpr ZVMaskTypes kGeometry[] = {ZVMask_Point, ZVMask_Line,   ZVMask_Arc,   ZVMask_Polyline,
                                     ZVMask_Conic, ZVMask_Spline, ZVMask_NURBS, ZVMask_Vector};

// The text and dimension classes come with the annotation and dimension entities; their kinds are
// recognised by class name, which also takes in every class derived from them.
constexpr const char* kTextClass = "ZVText";
constexpr const char* kDimensionClass = "ZVDimension";

// Setters that build a whole list test IsRecording first to save that work; the add and remove
// methods call this directly.
void Record(const std::string& text) {
    (void)ZVWinApp::MacroWrite(text);
}

// "KEYWORD 0, a, b, c\n": the whole-filter line; an empty filter gives "KEYWORD 0\n".
std::string WholeLine(const char* keyword, const std::vector<int>& shown) {
    // Each number brings its own comma and blank, and the loop below trims the surplus: {1, 3}
    // first gives "MASKPEN 0, 1, 3, " and ends as "MASKPEN 0, 1, 3".
    std::string text = std::string(keyword) + " 0, ";
    for (const int n : shown) text += std::to_string(n) + ", ";
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) text.pop_back();
    return text + "\n";
}

// Turns bit positions into the numbers shown in the record. Bits 0 and 2 give 1 and 3 with step 1,
// but 1 and 5 with step 2, as the widths use it.
std::vector<int> ShownBits(unsigned char bits, int count, int step) {
    std::vector<int> shown;
    for (int i = 0; i < count; ++i)
        if ((bits >> i) & 1U) shown.push_back(step * i + 1);
    return shown;
}

// The attribute value in force: the entity's own or one it inherits from a parent entity, else
// the level's; 255 when none of them defines it.
template <typename EntityGet, typename LevelGet>
unsigned char NetValue(const ZVEntity* entity, EntityGet entityGet, LevelGet levelGet) {
    // The entity must not be null; evaluate() turns null away before any test gets here.
    const unsigned char v = (entity->*entityGet)();
    if (v != kUnset) return v;
    const ZVLevel* level = entity->GetLevel();
    return level ? (level->*levelGet)() : kUnset;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ZVMask

ZVMask::ZVMask() : savedEdges_(g_bSelectingEdges) {}

// Puts the edge switch back to its value at construction, undoing what AddEntity and RemoveEntity
// did. Nested masks must therefore end in reverse order.
ZVMask::~ZVMask() {
    g_bSelectingEdges = savedEdges_;
}

// Each argument carries 32 colours, lowest bit first, and any higher bits of a wider unsigned long
// are dropped. Colour index 40 is bit 8 of the second word and is recorded as 41.
void ZVMask::SetColor(unsigned long first, unsigned long second) {
    colour_[0] = static_cast<std::uint32_t>(first);
    colour_[1] = static_cast<std::uint32_t>(second);
    if (!ZVWinApp::IsRecording()) return;
    std::vector<int> shown;
    for (int c = 0; c < 64; ++c)
        if ((colour_[c / 32] >> (c % 32)) & 1U) shown.push_back(c + 1);
    Record(WholeLine("MASKCOLOR", shown));
}

void ZVMask::GetColor(unsigned long& first, unsigned long& second) const {
    first = colour_[0];
    second = colour_[1];
}

// Returns 0 when the colour was added, -1 when it was already there and -2 for an index outside 0
// to 63. Only a real change is recorded.
int ZVMask::AddColor(int index) {
    if (index < 0 || index > 63) return -2;
    std::uint32_t& word = colour_[index / 32];
    const std::uint32_t bit = 1U << (index % 32);
    if (word & bit) return -1;
    word |= bit;
    Record("MASKCOLOR " + std::to_string(index + 1) + "\n\n");
    return 0;
}

// Same results as AddColor, with -1 meaning the colour was not listed. Index 40 is recorded as
// -41; the minus sign marks a removal.
int ZVMask::RemoveColor(int index) {
    if (index < 0 || index > 63) return -2;
    std::uint32_t& word = colour_[index / 32];
    const std::uint32_t bit = 1U << (index % 32);
    if (!(word & bit)) return -1;
    word &= ~bit;
    Record("MASKCOLOR -" + std::to_string(index + 1) + "\n\n");
    return 0;
}

// Common part of the style, width and pen edits. The caller gives the last valid index, at most 7
// for a one-byte field, and the number to record. Removing width index 2 from bits 0101 leaves
// 0001 and records "MASKLWIDTH -5".
int ZVMask::ChangeBit(unsigned char& field, int index, int last, bool on, const char* keyword, int shown) {
    if (index < 0 || index > last) return -2;
    const auto bit = static_cast<unsigned char>(1U << index);
    // A bit already in the wanted state is reported as -1 and leaves no trace in the macro.
    if (((field & bit) != 0) == on) return -1;
    field = static_cast<unsigned char>(on ? field | bit : field & ~bit);
    Record(std::string(keyword) + (on ? " " : " -") + std::to_string(shown) + "\n\n");
    return 0;
}

int ZVMask::SetStyle(unsigned char bits) {
    // Only four style bits exist. A larger value is refused whole and the old filter stays.
    if (bits > 15) return -1;
    style_ = bits;
    if (ZVWinApp::IsRecording()) Record(WholeLine("MASKLSTYLE", ShownBits(bits, 4, 1)));
    return 0;
}
int ZVMask::AddStyle(int index) {
    return ChangeBit(style_, index, 3, true, "MASKLSTYLE", index + 1);
}
int ZVMask::RemoveStyle(int index) {
    return ChangeBit(style_, index, 3, false, "MASKLSTYLE", index + 1);
}

// Each bit stands for a pair of widths and is recorded by the odd one: bit 0 as 1, bit 3 as 7.
void ZVMask::SetWidth(unsigned char bits) {
    width_ = bits;
    if (ZVWinApp::IsRecording()) Record(WholeLine("MASKLWIDTH", ShownBits(bits, 8, 2)));
}
int ZVMask::AddWidth(int index) {
    return ChangeBit(width_, index, 7, true, "MASKLWIDTH", 2 * index + 1);
}
int ZVMask::RemoveWidth(int index) {
    return ChangeBit(width_, index, 7, false, "MASKLWIDTH", 2 * index + 1);
}

void ZVMask::SetPen(unsigned char bits) {
    pen_ = bits;
    if (ZVWinApp::IsRecording()) Record(WholeLine("MASKPEN", ShownBits(bits, 8, 1)));
}
int ZVMask::AddPen(int index) {
    return ChangeBit(pen_, index, 7, true, "MASKPEN", index + 1);
}
int ZVMask::RemovePen(int index) {
    return ChangeBit(pen_, index, 7, false, "MASKPEN", index + 1);
}

// Kinds 0 to 63 live in one word and all others, negative ones included, in a list, because
// shifting a 64-bit value by 64 or more is undefined.
bool ZVMask::Lists(int type) const {
    if (type >= 0 && type < 64) return (kinds_ >> type) & 1U;
    return std::find(otherKinds_.begin(), otherKinds_.end(), type) != otherKinds_.end();
}

// Records the kinds as the caller passed them, in that order and with repeats, without
// ZVMask_None.
int ZVMask::SetEntities(const std::vector<ZVMaskTypes>& types) {
    (void)SetEntitiesQuietly(types);
    if (!ZVWinApp::IsRecording()) return 0;
    std::vector<int> shown;
    for (const ZVMaskTypes t : types)
        if (t != ZVMask_None) shown.push_back(t);
    Record(WholeLine("MASKENTITY", shown));
    return 0;
}

// Replaces the whole kind filter without recording. Repeats do no harm: a bit can be set twice,
// and the list is searched before an entry is added.
int ZVMask::SetEntitiesQuietly(const std::vector<ZVMaskTypes>& types) {
    kinds_ = 0;
    otherKinds_.clear();
    for (const ZVMaskTypes t : types) {
        if (t == ZVMask_None) continue;
        if (t > 0 && t < 64)
            kinds_ |= std::uint64_t{1} << t;
        else if (!Lists(t))
            otherKinds_.push_back(t);
    }
    return 0;
}

int ZVMask::GetEntities(std::vector<ZVMaskTypes>& types) const {
    types.clear();
    std::vector<int> all = otherKinds_;
    for (int t = 0; t < 64; ++t)
        if ((kinds_ >> t) & 1U) all.push_back(t);
    // Merges both stores into ascending order, so the result does not depend on the order in which
    // kinds were added.
    std::sort(all.begin(), all.end());
    for (const int t : all) types.push_back(static_cast<ZVMaskTypes>(t));
    return 0;
}

int ZVMask::AddGeometry(bool record) {
    std::string text = "MASKENTITY ";
    for (const ZVMaskTypes t : kGeometry) {
        kinds_ |= std::uint64_t{1} << t;
        // The last kind is recognised by value, so it may appear only once in kGeometry, or the
        // record's closing line feeds would come too early.
        text += std::to_string(t) + (t == kGeometry[std::size(kGeometry) - 1] ? "\n\n" : ", ");
    }
    if (record) Record(text);
    return 0;
}

int ZVMask::AddEntity(ZVMaskTypes type) {
    // ZVMask_None is not a kind to add: it empties the filter, which then lets every kind pass.
    if (type == ZVMask_None) {
        kinds_ = 0;
        otherKinds_.clear();
    } else {
        if (type > 0 && type < 64)
            kinds_ |= std::uint64_t{1} << type;
        else if (!Lists(type))
            otherKinds_.push_back(type);
        if (type == kEdgeType) g_bSelectingEdges = true;
    }
    // Recorded even when the kind was already listed, unlike AddColor, which stays silent then.
    Record("MASKENTITY " + std::to_string(static_cast<int>(type)) + "\n\n");
    return 0;
}

// Removing a kind that is not listed changes no filter but is still recorded. Taking out the last
// kind leaves an empty filter, which passes every kind.
int ZVMask::RemoveEntity(ZVMaskTypes type) {
    if (type >= 0 && type < 64)
        kinds_ &= ~(std::uint64_t{1} << type);
    else
        std::erase(otherKinds_, static_cast<int>(type));
    if (type == kEdgeType) g_bSelectingEdges = false;
    Record("MASKENTITY -" + std::to_string(static_cast<int>(type)) + "\n\n");
    return 0;
}

bool ZVMask::ContainEntity(ZVMaskTypes type) const {
    return (kinds_ == 0 && otherKinds_.empty()) || Lists(type);
}

int ZVMask::SetLevels(const smart_ptr_set<ZVLevel>& levels) {
    levels_ = levels;
    // An empty set switches the level filter off; it does not mean that no level passes.
    levelsUsed_ = !levels_.empty();
    return 0;
}

int ZVMask::GetLevels(smart_ptr_set<ZVLevel>& levels) const {
    levels = levels_;
    return 0;
}

int ZVMask::AddLevel(ZVLevel* level) {
    if (level) levels_.insert(level);
    levelsUsed_ = !levels_.empty();
    return 0;
}

int ZVMask::RemoveLevel(ZVLevel* level) {
    if (level) levels_.erase(level);
    // Recomputed after each change, so removing the last level opens the filter to all levels.
    levelsUsed_ = !levels_.empty();
    return 0;
}

// Leaves g_bSelectingEdges alone; the ZVUserMask destructor handles the switch itself for that
// reason.
void ZVMask::Clear() {
    colour_[0] = colour_[1] = 0;
    style_ = width_ = pen_ = 0;
    kinds_ = 0;
    otherKinds_.clear();
    levels_.clear();
    levelsUsed_ = false;
    Record("MASKCLEAR\n\n");
}

bool ZVMask::IsEmpty() const {
    return (colour_[0] | colour_[1]) == 0 && style_ == 0 && width_ == 0 && pen_ == 0 &&
           (!levelsUsed_ || levels_.empty()) && kinds_ == 0 && otherKinds_.empty();
}

// The attribute tests are single bit tests. A value that nothing defines (255), or one outside
// its range, passes no non-empty filter.
bool ZVMask::PassesAttributes(const ZVEntity* e) const {
    if ((colour_[0] | colour_[1]) != 0) {
        const unsigned c = NetValue(e, &ZVEntity::GetNetColor, &ZVLevel::GetNetColor);
        // The range test comes first because it also keeps the index into the two colour words
        // valid.
        if (c > 63 || !((colour_[c / 32] >> (c % 32)) & 1U)) return false;
    }
    if (style_ != 0) {
        const unsigned s = NetValue(e, &ZVEntity::GetNetStyle, &ZVLevel::GetNetStyle);
        // Styles count from 1, so style 3 is tested at bit 2.
        if (s < 1 || s > 8 || !((style_ >> (s - 1)) & 1U)) return false;
    }
    if (width_ != 0) {
        // Widths 0, 1 and 2 count as the first width, 3 and 4 as the second.
        const int w = NetValue(e, &ZVEntity::GetNetWidth, &ZVLevel::GetNetWidth);
        // Signed arithmetic is needed: width 0 gives -1 / 2, which truncates to 0. Widths 15 and
        // 16 give 7, the last bit, and 17 gives 8 and is refused.
        const int k = (w - 1) / 2;
        if (w == kUnset || k > 7 || !((width_ >> k) & 1U)) return false;
    }
    if (pen_ != 0) {
        const unsigned p = NetValue(e, &ZVEntity::GetNetPen, &ZVLevel::GetNetPen);
        if (p < 1 || p > 8 || !((pen_ >> (p - 1)) & 1U)) return false;
    }
    return true;
}

bool ZVMask::PassesLevel(const ZVEntity* e) const {
    if (!levelsUsed_ || levels_.empty()) return true;
    int steps = 0;
    // Climbs from the entity's level through its parents, so listing a level also admits what lies
    // on levels below it. The step limit ends the walk even if the parent links form a circle.
    for (const ZVLevel* l = e->GetLevel(); l && ++steps <= ZVBase::kMaxParentDepth; l = l->GetParentLevel())
        if (levels_.contains(l)) return true;
    return false;
}

bool ZVMask::PassesKind(const ZVEntity* e) const {
    if (kinds_ == 0 && otherKinds_.empty()) return true;
    // The entity's own kind is tried first; the class tests below catch texts and dimensions whose
    // mask type is not itself listed.
    if (Lists(e->GetMaskType())) return true;
    // Every dimension is a text, so listing texts already lets every dimension pass.
    if (Lists(kTextType)) return e->type().is_a(kTextClass);
    if (Lists(kDimensionType)) return e->type().is_a(kDimensionClass);
    return false;
}

bool ZVMask::evaluate(const ZVEntity* entity) const {
    // Null fails even an empty mask, and the three tests that follow rely on a real entity.
    if (!entity) return false;
    return PassesAttributes(entity) && PassesLevel(entity) && PassesKind(entity);
}

void ZVMask::Filter(zv_ptr_set<ZVEntity>& entities) const {
    // An empty mask keeps every entity in its place: nothing to rebuild.
    if (IsEmpty()) return;
    zv_ptr_set<ZVEntity> kept;
    for (auto it = entities.begin(); it.valid(); ++it) {
        const zv_ptr_base element = *it;
        // Only pointers that reach an entity enter the set.
        if (evaluate(static_cast<const ZVEntity*>(element.CastToGAtom()))) kept.insert(element);
    }
    entities = kept;
}

// ---------------------------------------------------------------------------------------------
// ZVSystemMask

namespace {
// The masks in force, bottom first; the default mask is put at the bottom on first use.
std::vector<ZVMask*>& SystemMasks() {
    // A local static, created at the first call, so a mask built during static initialisation
    // finds the stack ready.
    static std::vector<ZVMask*> masks;
    return masks;
}
bool s_bInitialized = false;
ZVMask& DefaultSystemMask() {
    static ZVMask s_system_mask;
    return s_system_mask;
}
}  // namespace

ZVMask* ZVSystemMask::s_top = nullptr;

// May be called any number of times: the default mask is pushed once, and later calls only refresh
// s_top.
ZVMask* ZVSystemMask::Initialize() {
    if (!s_bInitialized) {
        SystemMasks().push_back(&DefaultSystemMask());
        s_bInitialized = true;
    }
    s_top = SystemMasks().back();
    return s_top;
}

ZVSystemMask::ZVSystemMask() {
    // Comes before the push so that the default mask always lies beneath, and the destructor still
    // finds a mask to fall back on.
    Initialize();
    SystemMasks().push_back(this);
    s_top = this;
}

ZVSystemMask::~ZVSystemMask() {
    std::vector<ZVMask*>& masks = SystemMasks();
    // Masks must end in the reverse order of their creation, and the size test protects the
    // default mask at the bottom.
    ZV_ASSERT(masks.size() > 1 && masks.back() == this, "a command mask ends while a newer one is in force");
    masks.pop_back();
    s_top = masks.back();
}

std::size_t ZVSystemMask::Depth() {
    Initialize();
    // The default mask is not counted, so the depth is 0 while no command mask exists.
    return SystemMasks().size() - 1;
}

// ---------------------------------------------------------------------------------------------
// ZVUserMask

ZVMask ZVUserMask::s_user_mask;
bool ZVUserMask::s_bMaintain = false;
bool ZVUserMask::s_bDisableMask = false;
unsigned long ZVUserMask::s_ulRefCount = 0;

// Without an installed runner the user is only told that the dialog is missing, and a fixed event
// is returned.
Events ZVUserMask::DisplayMaskDialog(MaskDialogType kind, ZVMask* mask) {
    if (kind != kUserMask && mask == nullptr) return static_cast<Events>(29);
    if (s_runner) return s_runner(kind, mask);
    ZVMissingDialog::Tell(kMaskDialogCommand);
    return static_cast<Events>(13);
}

ZVUserMask::ZVUserMask() {
    ++s_ulRefCount;
}

ZVUserMask::~ZVUserMask() {
    if (s_ulRefCount > 0) --s_ulRefCount;
    // Only the last reference clears the mask, and not even that one while s_bMaintain is set.
    if (s_ulRefCount != 0 || s_bMaintain) return;
    // No command runs any more, so no command mask can still want edge selection: a user mask
    // that listed edges hands the switch back as it found it, or it would outlive the mask.
    const bool listedEdges = s_user_mask.Lists(kEdgeType);
    // The edge listing had to be read before this call, which empties the kinds it looks at.
    s_user_mask.Clear();
    if (listedEdges) g_bSelectingEdges = s_user_mask.savedEdges_;
}

// The system mask's filter, then the user mask's, in one walk: an entity is kept when it passes
// both, which is what the two filters one after the other keep, in the same order.
void ZVUserMask::Filter(zv_ptr_set<ZVEntity>& entities) {
    const ZVMask* system = ZVSystemMask::GetSystemMask();
    const bool bySystem = !system->IsEmpty();
    const bool byUser = !s_user_mask.IsEmpty();
    if (!bySystem && !byUser) return;
    zv_ptr_set<ZVEntity> kept;
    for (auto it = entities.begin(); it.valid(); ++it) {
        const zv_ptr_base element = *it;
        const auto* e = static_cast<const ZVEntity*>(element.CastToGAtom());
        // At least one mask is non-empty here, so a pointer that reaches no entity is refused by
        // that mask's evaluate.
        if ((!bySystem || system->evaluate(e)) && (!byUser || s_user_mask.evaluate(e))) kept.insert(element);
    }
    entities = kept;
}

bool ZVUserMask::Allows(const ZVEntity* entity) {
    // Comes before the null test, so with masks disabled even a null entity is allowed.
    if (s_bDisableMask) return true;
    // Needed here because a mask known to be empty skips evaluate, which would otherwise refuse
    // null.
    if (!entity) return false;
    const ZVMask* system = ZVSystemMask::GetSystemMask();
    return (system->SurelyEmpty() || system->evaluate(entity)) &&
           (s_user_mask.SurelyEmpty() || s_user_mask.evaluate(entity));
}
