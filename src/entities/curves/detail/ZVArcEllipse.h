#pragma once
// The elliptical conic that an arc becomes under a transform that distorts circles: made in the
// arc's store under `parent`, with the arc's attributes, world placement, radius and angles. The
// caller transforms it. Null outside a store.
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "platform/objstore/ZVStore.h"

inline ZVConic* EllipseOfArc(const ZVArc& arc, ZVBase* parent) {
    ZVStore* store = arc.molecule();
    if (!store) return nullptr;
    ZVEntityAttrib attrib;
    arc.GetAttrib(attrib);
    ZVMatrix frame;
    arc.ToWorld(frame);
    return ZVConic::FromCircle(*store, parent, attrib, frame, arc.GetRadius(), arc.GetSAngle(), arc.GetDeltaAngle(),
                               arc.Closed());
}
