#pragma once
// The hidden-line result of one model entity in one drawing view: five sets of polylines (exterior,
// visible, hidden, visible tangent and hidden tangent lines) in the view's own coordinates, and the
// results of the entities that belong to it. The view owns its records; a record only points at its
// entity.
#include <array>
#include <vector>

#include "core/zv_ptr_base.h"
#include "entities/object/ZVAtomSet.h"
#include "modeller/display/ZVHiddenLines.h"
#include "platform/objstore/zv_stored.h"

class ZVEntity;
class ZVIndirectEntRef;

class ZVEntityHLR : public zv_stored<ZVEntityHLR, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVEntityHLR", "HLR", 2};
    using Kind = ZVHiddenLineKind;

    ZVEntityHLR() = default;
    explicit ZVEntityHLR(ZVEntity* entity);
    // The result of an entity of a referenced part: the record keeps (and owns) the way in.
    explicit ZVEntityHLR(ZVIndirectEntRef* way);
    ZVEntityHLR(const ZVEntityHLR& other);

    // The entity pointer, then the five sets (a count of polylines, each a count of points and three
    // floats a point), from version 2 the child results. Counts past the bytes left fail the read.
    void stream(g_stream& s) override;
    // Losing its entity (or a child result) changes the record without an undo record: results
    // are never named in undo steps.
    void forget(const g_forget_event& event) override;

    // The entity, through the way in for an entity of a referenced part (null while that does not
    // resolve).
    ZVEntity* GetEntity() const;
    // The way in for an entity of a referenced part; null for one of this part.
    ZVIndirectEntRef* GetReference() const;
    const zv_ptr_base& GetEntityPointer() const { return entity_; }

    // The set of that kind.
    const std::vector<ZVHiddenPolyline>& GetLineSet(Kind kind) const { return lines_[static_cast<int>(kind)]; }
    // The set the three flags choose: exterior; else visible and tangent: visible tangent; visible:
    // visible; tangent: hidden tangent; otherwise hidden.
    static Kind KindOf(bool exterior, bool visible, bool tangent);
    // Appends a polyline (noted for undo); one of fewer than two points adds nothing.
    void AddLine(Kind kind, ZVHiddenPolyline line);
    void AddLine(bool exterior, bool visible, bool tangent, ZVHiddenPolyline line) {
        AddLine(KindOf(exterior, visible, tangent), std::move(line));
    }
    // Takes all five sets of a computed result at once.
    void SetLines(const ZVHiddenLineSets& sets);
    // Moves every point (the view was scaled, moved or turned about its own z axis), without an undo
    // record: results are never named in undo steps.
    template <typename Map>
    void MapPoints(const Map& map) {
        for (std::vector<ZVHiddenPolyline>& set : lines_)
            for (ZVHiddenPolyline& line : set)
                for (ZVHiddenLinePoint& p : line) map(p);
    }
    std::size_t LineCount() const;

    // The results of the entities whose parent is this record's entity.
    std::size_t child_hlr_list_size() const { return children_.size(); }
    std::vector<ZVEntityHLR*> child_hlr_list() const { return children_.elements(); }
    bool add_child_hlr(ZVEntityHLR* child);
    bool remove_child_hlr(ZVEntityHLR* child);

private:
    zv_ptr_base entity_{kPtrStandard};
    std::array<std::vector<ZVHiddenPolyline>, 5> lines_;
    ZVAtomSet<ZVEntityHLR> children_{kPtrStandard};
};
