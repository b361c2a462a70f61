#pragma once
// The drag animation of a part reference: on every cursor move the reference itself goes to the
// cursor (position mode) or turns its X axis towards it (rotation mode), drawn with its faces off
// and only its perimeter edges while it moves. The command runs it inside a transaction, so that
// the changes it makes are undone unless the command accepts them.
#include "app/commands/ZVAnim.h"
#include "core/zv_ptr_base.h"

class ZVPartRef;

class ZVPartRefAnim : public ZVAnim {
public:
    // `keep`: the locations made from the cursor are kept when associative (plain ones never
    // are). `orient`: a position also lays the reference on the active construction plane, turned
    // by `angle` (radians); with `planeEntity`, on that plane's own plane entity when it has one.
    ZVPartRefAnim(ZVPartRef& ref, bool projection, bool rotation, bool keep, bool orient = false,
                  bool planeEntity = false, double angle = 0.0);
    ~ZVPartRefAnim() override;

    void OnEvent(int event) override;

private:
    void SetDragLook(bool on);

    zv_ptr<ZVEntity> ref_;
    bool rotation_;
    bool keep_;
    bool orient_;
    bool planeEntity_;
    double angle_;
};
