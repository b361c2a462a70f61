/*
 * Moves an entity or a plane along with the cursor: at each mouse move or toggle, the base point's
 * offset is taken from the animation base class and applied as a translation. The target is
 * fetched from its handle at every event and skipped when null. A plane's offset is first
 * flattened into that plane.
 */
#include "select/ZVEntityAnim.h"

#include "core/ZVMatrix.h"
#include "entities/object/ZVEntity.h"
#include "entities/planes/ZVPlane.h"

#include <cmath>

namespace {

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// The entity moved by the animation's last step (a finite, non-zero offset), then redrawn.
void Step(ZVEntity& entity, const ZVCoord& offset, bool plane) {
    if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || !std::isfinite(offset.z())) return;
    // A zero offset would only cost a transform and a redraw.
    if (offset.Magnitude() <= kTiny) return;
    ZVMatrix shift;
    shift.Translate(offset);
    if (plane) {
        if (entity.XForm(shift, ZVS::Rigid, nullptr, nullptr) != 0) return;
    } else {
        if (entity.XFormMove(shift, ZVS::Rigid) != 0) return;
        entity.Update(nullptr);
    }
    entity.OnUpdate();
}

}  // namespace

ZVEntityAnim::ZVEntityAnim(ZVEntity* entity)
    : ZVAnim(nullptr, false, true, false), entity_(zv_ptr_base(entity, 6)) {
    if (!entity) return;
    // A target with a parent supplies its net matrix for projection; one without is added to the
    // animation itself.
    if (entity->Parent()) {
        ZVMatrix m;
        entity->GetNetMatrix(m);
        SetProjectionMatrix(m);
    } else {
        add_entity(entity);
        SetTransformFlag(false);
    }
}

void ZVEntityAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    if (ZVEntity* entity = entity_.get()) Step(*entity, GetBasePtDelta(), false);
}

ZVPlaneAnim::ZVPlaneAnim(ZVPlane* plane)
    : ZVAnim(nullptr, false, true, false), plane_(zv_ptr_base(plane, 6)) {
    if (!plane) return;
    if (plane->Parent()) {
        ZVMatrix m;
        plane->GetNetMatrix(m);
        SetProjectionMatrix(m);
    } else {
        add_entity(plane);
    }
}

ZVCoord ZVPlaneAnim::InPlane(const ZVPlane& plane, const ZVCoord& offset) {
    // In the plane's own axes the normal part is z, so a local offset (1, 2, 3) becomes (1, 2, 0)
    // before it is turned back.
    ZVMatrix m;
    plane.GetNetMatrix(m);
    ZVCoord v = offset;
    m.VectorDivide(v);
    v.z(0.0);
    m.VectorMultiply(v);
    return v;
}

void ZVPlaneAnim::OnEvent(int event) {
    if (event != EvMouseMove && event != EvToggle) return;
    auto* plane = dynamic_cast<ZVPlane*>(plane_.get());
    if (plane) Step(*plane, InPlane(*plane, GetBasePtDelta()), true);
}
