#pragma once
// What the interpreter's SETATTR statement asks of the program: set attributes on the entities of
// the run's current selection (the last GENSEL) as the change-attributes command sets them. The
// selection layer registers its implementation at start-up; without one SETATTR stops the run.
#include "core/zv_ptr_set.h"

class ZVEntity;
class ZVPartDoc;

// The values as the entities hold them; -1 leaves that attribute alone.
struct ZVMLAttribValues {
    int colour = -1;  // 0..63
    int style = -1;   // 1..4
    int width = -1;   // odd 1..15
    int pen = -1;     // 1..8
    bool setFill = false;
    unsigned long fill = 0;  // polyline fill colour, 0x00BBGGRR
};

class ZVMLAttribChange {
public:
    virtual ~ZVMLAttribChange() = default;

    // The registered implementation; null when there is none. Set does not take ownership.
    static ZVMLAttribChange* Get() { return Slot(); }
    static void Set(ZVMLAttribChange* change) { Slot() = change; }

    // Sets the values on each entity of `selected` in `doc`.
    virtual void Apply(ZVPartDoc& doc, const zv_ptr_set<ZVEntity>& selected,
                       const ZVMLAttribValues& values) = 0;

private:
    static ZVMLAttribChange*& Slot() {
        static ZVMLAttribChange* change = nullptr;
        return change;
    }
};
