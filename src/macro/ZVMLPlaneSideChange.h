#pragma once
// What the interpreter's PLANESIDE statement asks of the program: the plane-side change of mode
// (0 trim, 1 break, 3 delete, 4 attributes) on the run's current selection, with the plane, the
// side kept (true: the side the plane's Z axis points to) and the answer to the question whether
// curves crossing or lying in the plane count. The modify layer registers its implementation at
// start-up; without one PLANESIDE stops the run.
#include "core/ZVMatrix.h"
#include "core/zv_ptr_set.h"

#include <string>

class ZVEntity;
class ZVPartDoc;

class ZVMLPlaneSideChange {
public:
    virtual ~ZVMLPlaneSideChange() = default;

    static ZVMLPlaneSideChange* Get() { return Slot(); }
    static void Set(ZVMLPlaneSideChange* change) { Slot() = change; }

    // Empty when done, else why it could not be.
    virtual std::string Apply(ZVPartDoc& doc, int mode, bool answer, bool side, const ZVMatrix& plane,
                              const zv_ptr_set<ZVEntity>& selection) = 0;

private:
    static ZVMLPlaneSideChange*& Slot() {
        static ZVMLPlaneSideChange* change = nullptr;
        return change;
    }
};
