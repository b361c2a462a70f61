#pragma once
// The drag feedback of the interactive moves (ZVSelectMoves): the entity itself follows the cursor.
// On every mouse move and toggle key the animation's base point has stepped to the cursor, and
// the entity is moved by that step; the moves run inside the drag's own change scope, which the
// move takes back before it makes the one change the user asked for.
#include "app/commands/ZVAnim.h"
#include "core/zv_ptr_base.h"

class ZVEntity;
class ZVPlane;

class ZVEntityAnim : public ZVAnim {
public:
    // An entity of the part takes its projection matrix from the entity; one without a parent (a
    // temporary object) joins the animation's own list and the animation applies no transform.
    explicit ZVEntityAnim(ZVEntity* entity);

    void OnEvent(int event) override;
    using ZVAnim::OnEvent;

private:
    zv_ptr<ZVEntity> entity_;  // by handle: a deleted entity is no longer moved
};

// A plane follows the cursor within its own XY plane.
class ZVPlaneAnim : public ZVAnim {
public:
    explicit ZVPlaneAnim(ZVPlane* plane);

    void OnEvent(int event) override;
    using ZVAnim::OnEvent;

    // A world offset taken into the plane's XY plane (its own z dropped).
    static ZVCoord InPlane(const ZVPlane& plane, const ZVCoord& offset);

private:
    zv_ptr<ZVEntity> plane_;
};
