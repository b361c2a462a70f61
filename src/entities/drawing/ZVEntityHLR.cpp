// ZVEntityHLR: one model entity's hidden-line lines in one drawing view.
#include "entities/drawing/ZVEntityHLR.h"

#include <bit>

#include "entities/object/ZVEntity.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

namespace {

// A polyline set: the number of polylines, then each as its number of points and their x, y, z.
void StreamSet(g_stream& s, std::vector<ZVHiddenPolyline>& set) {
    std::uint32_t count = static_cast<std::uint32_t>(set.size());
    s << count;
    if (s.is_reading()) {
        // The count is checked before resize, so a damaged one cannot ask for huge memory. The
        // product is formed in 64 bits: 0x40000000 times 4 would wrap to 0 in 32 bits and pass.
        set.clear();
        // Every polyline takes its count at least.
        if (!s.ok() || !s.holds(std::uint64_t{count} * 4)) return s.fail("a hidden-line set has an impossible count");
        set.resize(count);
    }
    for (ZVHiddenPolyline& line : set) {
        std::uint32_t points = static_cast<std::uint32_t>(line.size());
        s << points;
        if (s.is_reading()) {
            // A point takes three floats of 4 bytes, so 100 points need 1200 bytes still unread.
            if (!s.ok() || !s.holds(std::uint64_t{points} * 12))
                return s.fail("a hidden-line polyline has an impossible count");
            line.resize(points);
        }
        for (ZVHiddenLinePoint& p : line)
            for (float* f : {&p.x, &p.y, &p.z}) {
                // The float travels as its bit pattern, so it comes back bit for bit; when
                // reading, the streamed bits replace those taken from the empty point.
                std::uint32_t bits = std::bit_cast<std::uint32_t>(*f);
                s << bits;
                if (s.is_reading()) *f = std::bit_cast<float>(bits);
            }
        if (!s.ok()) return;
    }
}

}  // namespace

ZVEntityHLR::ZVEntityHLR(ZVEntity* entity) : entity_(entity, kPtrStandard) {}

ZVEntityHLR::ZVEntityHLR(ZVIndirectEntRef* way) : entity_(way, kPtrStandard) {}

ZVEntityHLR::ZVEntityHLR(const ZVEntityHLR& other)
    : zv_stored(other), entity_(other.entity_), lines_(other.lines_), children_(other.children_) {}

void ZVEntityHLR::forget(const g_forget_event& event) {
    // The guard must be made before the base call and live until it returns, since the pointers
    // change inside that call.
    ZVStore::Unrecorded quiet(molecule());
    zv_stored<ZVEntityHLR, GAtom>::forget(event);
}

void ZVEntityHLR::stream(g_stream& s) {
    GAtom::stream(s);
    const std::uint16_t version = s.is_reading() ? s.type_version(Type) : Type.version();
    s << entity_;
    // The sets are stored in array order, which is the numeric order of Kind; renumbering the
    // kinds would attach stored lines to the wrong kind.
    for (std::vector<ZVHiddenPolyline>& set : lines_) {
        StreamSet(s, set);
        if (!s.ok()) return;
    }
    // A version-1 record ends after the five sets, so reading children from it would run into the
    // data that follows.
    if (version >= 2) s << children_;
}

ZVEntity* ZVEntityHLR::GetEntity() const {
    return ZVEntity::downcast(entity_.CastToGAtom());
}

ZVIndirectEntRef* ZVEntityHLR::GetReference() const {
    return ZVIndirectEntRef::downcast(entity_.GetEntRef());
}

ZVEntityHLR::Kind ZVEntityHLR::KindOf(bool exterior, bool visible, bool tangent) {
    // Exterior outranks the other two flags: exterior and tangent together still give kExterior.
    if (exterior) return Kind::kExterior;
    if (visible) return tangent ? Kind::kVisibleTangent : Kind::kVisible;
    return tangent ? Kind::kHiddenTangent : Kind::kHidden;
}

void ZVEntityHLR::AddLine(Kind kind, ZVHiddenPolyline line) {
    // Tested before backup(), so a line that adds nothing leaves no undo record.
    if (line.size() < 2) return;
    backup();
    lines_[static_cast<int>(kind)].push_back(std::move(line));
}

void ZVEntityHLR::SetLines(const ZVHiddenLineSets& sets) {
    backup();
    lines_ = sets.lines;
    // The same rule as in AddLine: polylines of 5, 1 and 2 points leave those of 5 and 2.
    for (std::vector<ZVHiddenPolyline>& set : lines_)
        std::erase_if(set, [](const ZVHiddenPolyline& line) { return line.size() < 2; });
}

std::size_t ZVEntityHLR::LineCount() const {
    std::size_t n = 0;
    for (const std::vector<ZVHiddenPolyline>& set : lines_) n += set.size();
    return n;
}

bool ZVEntityHLR::add_child_hlr(ZVEntityHLR* child) {
    // The self test keeps a record from being listed beneath itself, where a walk down the
    // children would never end.
    return child != nullptr && child != this && children_.insert(child);
}

bool ZVEntityHLR::remove_child_hlr(ZVEntityHLR* child) {
    return children_.erase(child);
}
