// Where a part reference puts its part: its plane, its position and rotation locations, its
// fixed rotation and the transforms it takes.
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"

#include "core/ZVMath.h"
#include "entities/planes/ZVPlane.h"

namespace {

// A plain location is a point given once: the reference moves to it and keeps nothing.
bool IsPlain(const ZVLocation* location) { return location && &location->type() == &ZVLocation::Type; }

}  // namespace

ZVMatrix ZVPartRef::PlaneMatrix() const {
    ZVMatrix placed;
    if (const ZVPlane* plane = GetPlane()) plane->GetNetMatrix(placed);
    return placed;
}

bool ZVPartRef::ReadLocation(g_ptr<ZVLocation>& location, ZVCoord& out) {
    ZVLocation* at = location.get();
    if (!at) return false;
    ZVCoord p;
    const ZVLocation::Result status = at->GetCoord(p);
    if (status == ZVLocation::Lost) {
        // Its entity is gone: the reference keeps the last point it had.
        location = nullptr;
        return false;
    }
    if (IsPlain(at)) location = nullptr;
    if (status != ZVLocation::Valid) return false;
    out = p;
    return true;
}

void ZVPartRef::Update(const ZVBase* changed) {
    const ZVPlane* plane = GetPlane();
    if (changed && changed != positionLoc_.get() && changed != rotationLoc_.get() && changed != plane) return;
    backup();
    ZVCoord position(0, 0, 0);
    ZVEntity::ToWorld(position);
    ZVCoord target(1, 0, 0);
    ZVEntity::ToWorld(target);
    const ZVMatrix onPlane = PlaneMatrix();
    if (plane) {
        position = planePosition_;
        onPlane.Multiply(position);
    }
    if (positionLoc_.get() && (!changed || changed == positionLoc_.get())) (void)ReadLocation(positionLoc_, position);
    if (!fixedRotation_) {
        (void)ReadLocation(rotationLoc_, target);
        if (!rotationLoc_.get()) {
            // The rotation was given once: it becomes the fixed angle of the X axis towards it.
            fixedRotation_ = true;
            ZVCoord local = target;
            ZVEntity::FromWorld(local);
            rotation_ = ZVMath::atan3(local.y(), local.x());
            ZVMatrix turned = GetMatrix();
            turned.RotateLocal(rotation_, ZVCoord(0, 0, 1));
            SetMatrix(turned);
        }
    }
    if (plane && (!changed || changed == plane)) {
        ZVMatrix m = onPlane;
        if (fixedRotation_) m.RotateLocal(rotation_, ZVCoord(0, 0, 1));
        (void)SetNetMatrix(m, true);
    }
    TranslateTo(position);
    if (plane) {
        ZVCoord local = position;
        onPlane.Divide(local);
        planePosition_ = local;
    }
    if (!fixedRotation_) {
        // A live rotation location: the X axis points at it.
        ZVCoord local = target;
        ZVEntity::FromWorld(local);
        ZVMatrix turned = GetMatrix();
        turned.RotateLocal(ZVMath::atan3(local.y(), local.x()), ZVCoord(0, 0, 1));
        SetMatrix(turned);
    }
    UpdateAll();
}

void ZVPartRef::SetPlane(ZVPlane* plane, bool keep) {
    if (plane == plane_.get()) return;
    backup();
    if (ZVPlane* old = plane_.get(); old && IsPlaneLocal()) old->remove_reference(this);
    plane_ = plane;
    if (!plane) return;
    if (keep && IsPlaneLocal()) plane->add_reference(this);
    // The reference takes the plane's axes turned by its rotation, its origin at its plane position.
    Update(nullptr);
    if (!keep) {
        if (IsPlaneLocal()) plane->remove_reference(this);
        plane_ = nullptr;
    }
}

void ZVPartRef::ClearPlane() {
    if (!plane_.get()) return;
    backup();
    if (IsPlaneLocal()) plane_->remove_reference(this);
    plane_ = nullptr;
}

void ZVPartRef::SetLocation(g_ptr<ZVLocation>& slot, ZVLocation* location, bool keep) {
    if (location == slot.get()) return;
    backup();
    slot = location;
    if (!location) return;
    (void)location->Reparent(this);
    Update(location);
    if (is_ghost()) return;
    // Only an associative location is kept, and only when asked.
    if (slot.get() == location && (!keep || IsPlain(location))) slot = nullptr;
}

void ZVPartRef::SetPositionLoc(ZVLocation* location, bool keep) { SetLocation(positionLoc_, location, keep); }

void ZVPartRef::SetRotationLoc(ZVLocation* location, bool keep) {
    if (location && location != rotationLoc_.get()) {
        backup();
        fixedRotation_ = false;
    }
    SetLocation(rotationLoc_, location, keep);
}

void ZVPartRef::SetRotation(double angle) {
    backup();
    fixedRotation_ = true;
    rotationLoc_ = nullptr;
    const double previous = rotation_;
    rotation_ = angle;
    if (GetPlane()) {
        Update(nullptr);
        return;
    }
    ZVMatrix turned = GetMatrix();
    turned.RotateLocal(angle - previous, ZVCoord(0, 0, 1));
    SetMatrix(turned);  // with its own undo back-up
    UpdateAll();
}

int ZVPartRef::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                     std::vector<ZVCoord>* points2) {
    if (type == ZVS::Rigid) return ZVEntity::XForm(world, type, points, points2);
    ZVCoord o(0, 0, 0), x(1, 0, 0), z(0, 0, 1);
    for (ZVCoord* p : {&o, &x, &z}) {
        ZVEntity::ToWorld(*p);
        world.Multiply(*p);
    }
    ZVMatrix m;
    if (ZVMath::MatrixVector(o, z, m) != 0) {
        // The Z axis collapsed onto the origin: keep the present turn, moved to the new origin.
        m = ZVMatrix();
        ZVEntity::ToWorld(m);
        ZVCoord at(0, 0, 0);
        m.Multiply(at);
        m.Translate(o - at);
    }
    m.Divide(x);
    m.RotateLocal(ZVMath::atan3(x.y(), x.x()), ZVCoord(0, 0, 1));
    (void)SetNetMatrix(m, false);
    return 0;
}

