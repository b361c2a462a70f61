#pragma once
// How an object that follows entities (an associative location, plane or vector) links itself
// to them: an entity of the part learns of it through its reference list, an entity reference
// into another part joins the document and belongs to the follower.
#include "core/zv_ptr_base.h"
#include "entities/object/ZVEntity.h"

namespace zv_assoc {

inline void Register(ZVBase& follower, zv_ptr_base& link) {
    if (GAtom* ref = link.GetEntRef()) {
        if (auto* base = dynamic_cast<ZVBase*>(ref)) base->OnAddToDocument(follower.GetDocumentContext());
    } else if (auto* entity = dynamic_cast<ZVEntity*>(link.CastToGAtom())) {
        entity->add_reference(&follower);
    }
}

inline void Unregister(ZVBase& follower, zv_ptr_base& link) {
    if (link.GetEntRef()) return;
    if (auto* entity = dynamic_cast<ZVEntity*>(link.CastToGAtom())) entity->remove_reference(&follower);
}

// After a read, an entity reference held by the link belongs to the follower.
inline void Adopt(ZVBase& follower, zv_ptr_base& link) {
    if (GAtom* ref = link.GetEntRef())
        if (auto* base = dynamic_cast<ZVBase*>(ref)) (void)base->Reparent(&follower);
}

}  // namespace zv_assoc
