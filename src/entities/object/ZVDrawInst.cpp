// ZVDrawInst: the drawing-instance stand-in that entity display and picking consult.
#include "entities/object/ZVDrawInst.h"

#include "entities/object/ZVEntity.h"

namespace {

std::map<long, ZVDrawInst*>& Live() {
    static std::map<long, ZVDrawInst*> live;
    return live;
}

// Returns the mapped value by copy, which suits the pointer maps searched here; lookups that hand
// out the address of a stored value do their own find.
template <typename M>
auto FindOr(const M& map, long key, typename M::mapped_type none) {
    const auto it = map.find(key);
    return it == map.end() ? none : it->second;
}

}  // namespace

ZVDrawInst::ZVDrawInst() = default;

ZVDrawInst::~ZVDrawInst() {
    if (userKey_ != 0) Live().erase(userKey_);
}

void ZVDrawInst::SetUserKey(long key) {
    // The old key goes before the new one is entered: setting 7 over 7 erases and re-enters it,
    // where the opposite order would lose the entry. Key 0 means unregistered and is not stored.
    if (userKey_ != 0) Live().erase(userKey_);
    userKey_ = key;
    if (key != 0) Live()[key] = this;
}

ZVDrawInst* ZVDrawInst::FromUserKey(long key) { return FindOr(Live(), key, nullptr); }

const ZVDrawInstTrim* ZVDrawInst::FindTrim(const ZVEntity* e) const {
    const auto it = trims_.find(e);
    return it == trims_.end() ? nullptr : &it->second;
}

int ZVDrawInst::Trim(const zv_ptr<ZVEntity>& entity, bool atStart, int segment, double t) {
    const ZVEntity* e = entity.get();
    if (!e) return 33;
    if (segment < 1 || segment > e->SegmentCount()) return 68;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too.
    if (!(t >= 0.0 && t <= 1.0)) return 69;
    ZVDrawInstTrim trim;
    // Starting from the trim already held is what keeps the other end's cut.
    if (const ZVDrawInstTrim* had = FindTrim(e)) trim = *had;
    // Positions compare by segment, then parameter; the kept piece must not be empty.
    const auto before = [](int s1, double t1, int s2, double t2) { return s1 < s2 || (s1 == s2 && t1 < t2); };
    if (atStart) {
        const int endSegment = trim.trimEnd ? trim.endSegment : e->SegmentCount();
        const double endT = trim.trimEnd ? trim.endT : 1.0;
        // An uncut end counts as the last segment at 1.0. With the end cut at (2, 0.5), a start at
        // (2, 0.4) passes, while (2, 0.5) leaves nothing and gives 29.
        if (!before(segment, t, endSegment, endT)) return 29;
        trim.trimStart = true;
        trim.startSegment = segment;
        trim.startT = t;
    } else {
        const int startSegment = trim.trimStart ? trim.startSegment : 1;
        const double startT = trim.trimStart ? trim.startT : 0.0;
        if (!before(startSegment, startT, segment, t)) return 29;
        trim.trimEnd = true;
        trim.endSegment = segment;
        trim.endT = t;
    }
    // Reached only once the checks have passed, so a refused call leaves the earlier trim as it
    // was.
    trims_[e] = trim;
    return 0;
}

const ZVEntity* ZVDrawInst::DisplayedEntity(long key) const { return FindOr(display_, key, nullptr); }

ZVEntity* ZVDrawInst::ConvertHiddenLineKey(long key) const { return FindOr(hiddenLine_, key, nullptr); }

int ZVDrawInst::ModelGeometryUpdates(const ZVEntity* e) const {
    const auto it = updates_.find(e);
    return it == updates_.end() ? 0 : it->second;
}

const ZVAttrib* ZVDrawInst::FindAttribOverride(const ZVEntity* e) const {
    const auto it = attribOverrides_.find(e);
    return it == attribOverrides_.end() ? nullptr : &it->second;
}

void ZVDrawInst::AddAttribMod(const ZVEntity* e, const ZVAttrib& change) {
    const auto it = attribOverrides_.find(e);
    if (it == attribOverrides_.end()) {
        attribOverrides_.emplace(e, change);
        return;
    }
    ZVAttrib merged = it->second;
    constexpr unsigned char kOverride = 2;
    // The flag is tested for equality, so a field flagged 3 is passed over, and flag 2 is set only
    // after the setter has accepted the value.
    if (change.GetColorFlags() == kOverride && merged.SetColor(change.GetColor()) == 0)
        merged.SetColorFlags(kOverride);
    if (change.GetStyleFlags() == kOverride && merged.SetStyle(change.GetStyle()) == 0)
        merged.SetStyleFlags(kOverride);
    if (change.GetWidthFlags() == kOverride && merged.SetWidth(change.GetWidth()) == 0)
        merged.SetWidthFlags(kOverride);
    if (change.GetPenFlags() == kOverride && merged.SetPen(change.GetPen()) == 0) merged.SetPenFlags(kOverride);
    it->second = merged;
}

// This map holds only the latest key, while display_ keeps earlier ones: after keys 5 and 9 for
// one entity this gives 9, yet DisplayedEntity finds it under both.
long ZVDrawInst::GetDisplayKey(const ZVEntity* e) const {
    const auto it = displayKeys_.find(e);
    return it == displayKeys_.end() ? 0 : it->second;
}
