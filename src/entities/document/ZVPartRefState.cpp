/*
 * Keeps a reference registered with the part it shows throughout its life, and changes its display
 * flags and placement. Taking a part, being copied and returning from a delete all register it;
 * changing parts and destruction unregister it. The setters call backup before they write, so that
 * undo has the old values, and the flag setters skip a value that is already set.
 */
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartRef.h"

#include "core/ZVMath.h"
#include "entities/planes/ZVPlane.h"

ZVPartRef::~ZVPartRef() {
    if (part_) part_->UnregisterPartRef(this);
}

std::unique_ptr<GAtom> ZVPartRef::copy() const {
    // The copy takes over the part pointer but not the registration, which belongs to the object's
    // address.
    auto copied = std::make_unique<ZVPartRef>(*this);
    if (copied->part_) copied->part_->RegisterPartRef(copied.get());
    return copied;
}

void ZVPartRef::SetReferencedPart(ZVPartDoc* part) {
    if (part == part_) {
        if (part) part->RegisterPartRef(this);
        return;
    }
    if (part_) part_->UnregisterPartRef(this);
    part_ = part;
    // What was cached for the former part must not serve the new one.
    cache_.clear();
    if (part_) part_->RegisterPartRef(this);
}

void ZVPartRef::Hide(bool hide) {
    if (hide == hidden_) return;
    backup();
    hidden_ = hide;
}

void ZVPartRef::Suppress(bool suppress) {
    if (suppress == suppressed_) return;
    backup();
    suppressed_ = suppress;
}

void ZVPartRef::Explode(bool explode) {
    if (explode == exploded_) return;
    backup();
    exploded_ = explode;
}

void ZVPartRef::SetExplodedPos(const ZVCoord& world) {
    backup();
    ZVCoord local = world;
    ZVEntity::FromWorld(local);  // the reference's own axes, before any unit scale or offset
    explodedOffset_ = local;
    hasExplodedOffset_ = true;
}

// The angle is absolute. On a plane the placement is rebuilt from the plane's matrix and takes the
// whole angle; otherwise the present matrix already holds the old turn and gets only the
// difference, so going from 0.5 to 0.75 turns it by 0.25.
void ZVPartRef::SetRotation(double angle) {
    backup();
    fixedRotation_ = true;
    rotationLoc_ = nullptr;
    const double previous = rotation_;
    rotation_ = angle;
    if (ZVPlane* plane = GetPlane()) {
        ZVMatrix placed;
        plane->GetNetMatrix(placed);
        // The world position is taken before the turn; the translation below then brings the
        // turned origin back to it.
        ZVCoord origin = planePosition_;
        placed.Multiply(origin);
        placed.RotateLocal(angle, ZVCoord(0, 0, 1));
        ZVCoord at(0, 0, 0);
        placed.Multiply(at);
        placed.Translate(origin - at);
        (void)SetNetMatrix(placed, true);
        return;
    }
    ZVMatrix turned = GetMatrix();
    turned.RotateLocal(angle - previous, ZVCoord(0, 0, 1));
    SetMatrix(turned);  // with its own undo back-up
    UpdateAll();
}

// A transform that is not rigid is not multiplied into the matrix. The origin and a point on each
// of the X and Z axes are moved, and a new frame is built from them, so doubling about the world
// origin takes a reference from (5, 0, 0) to (10, 0, 0) while scale_ stays as it is.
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
    // Seen in the new frame, the moved X point shows the turn about Z still missing: at (0, 1, 0)
    // it asks for a quarter turn.
    m.Divide(x);
    m.RotateLocal(ZVMath::atan3(x.y(), x.x()), ZVCoord(0, 0, 1));
    (void)SetNetMatrix(m, false);
    return 0;
}

// The part pointer is kept, so that ghost_to_live can register with the same part again.
void ZVPartRef::live_to_ghost() {
    ZVEntity::live_to_ghost();
    cache_.clear();
    if (part_) part_->PartRefDeleted(this);
}

void ZVPartRef::ghost_to_live() {
    ZVEntity::ghost_to_live();
    if (part_) part_->RegisterPartRef(this);
}
