#pragma once
// What the location kinds that follow one entity share: the link to it (an entity of the part, or
// an owned reference into another part), its registration, the status it reports, re-targeting,
// and the update that recomputes the point through the kind's Compute. A kind that cannot compute
// its point deletes itself (see ZVLocation).
#include "entities/object/ZVDoctorNode.h"
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/g_stream.h"

#include <cstdint>

template <typename T>
class ZVLinkedLoc : public ZVLocation {
public:
    void initialize() override {
        ZVLocation::initialize();
        AdoptReferences({&link_});
    }
    void Update(const ZVBase* changed) override {
        if (!BeginUpdate(changed, {&link_})) return;
        const T* entity = link_.get();
        ZVCoord p;
        if (!entity || !Compute(*entity, p)) {
            Forget();
            return;
        }
        Computed(p);
    }
    bool OnAddToDocument(ZVDocumentContext* doc) override {
        if (!ZVLocation::OnAddToDocument(doc)) return false;
        Register(link_);
        return true;
    }
    Result GetStatus() const override { return KindStatus({&link_}); }
    void ReplaceEntities(const zv_ptr_map_base& map) override {
        zv_ptr_base to;
        if (Replacement(map, link_, to)) SetLink(zv_ptr<T>(to));
    }

protected:
    ZVLinkedLoc() = default;
    ZVLinkedLoc(const zv_ptr<T>& link, const ZVCoord& point, const ZVCoord& offset, ZVDrawInst* instance,
                ZVBase* owner)
        : ZVLocation(point, offset, instance, owner) {
        link_ = link;
        InitDrawInst(dynamic_cast<ZVEntity*>(link_.CastToGAtom()));
    }
    ZVLinkedLoc(const ZVLinkedLoc&) = default;
    ZVLinkedLoc& operator=(const ZVLinkedLoc&) = default;

    // The location's part of the stream and the link; the kind appends its fields.
    void StreamLink(g_stream& s) {
        ZVLocation::stream(s);
        s << link_;
    }
    void SetLink(const zv_ptr<T>& link) {
        Retarget(link_, link);
        Update(nullptr);
    }
    // The link's row comes last, after the kind's own values.
    void AddKindRows(ZVDoctorNode* node, int row) const override {
        AddValueRows(node, row);
        node->InsertItem(LinkLabel(), row, ZVDoctorNode::TreeText(link_.CastToGAtom()).c_str());
    }
    bool Follows(const g_ptr_base& p) const override { return &p == &link_.library_ptr(); }
    const ZVEntity* SeenEntity() const override { return link_.get(); }
    virtual void AddValueRows(ZVDoctorNode*, int) const {}
    virtual const char* LinkLabel() const { return "Entity"; }
    // The point from the entity; false when it cannot be had.
    virtual bool Compute(const T& entity, ZVCoord& p) const = 0;

    zv_ptr<T> link_{kPtrDependency};
};
