#pragma once
// What the interpreter's TRIMBREAK and BREAKOPTIONS statements ask of the program: one trim or break
// of the picked entities, and the break settings of the next TRIMBREAK. The modify layer registers
// its implementation at start-up; without one the statements stop the run.
#include "core/ZVCoord.h"

#include <string>
#include <vector>

class ZVEntity;
class ZVPartDoc;

// One pick as recorded: the entity, the drawing view it was picked through (null: the model),
// where on it and the point picked.
struct ZVMLTrimPick {
    ZVEntity* entity = nullptr;
    ZVEntity* view = nullptr;
    ZVCoord at;
    int segment = 1;
    double t = 0;
};

class ZVMLTrimBreak {
public:
    virtual ~ZVMLTrimBreak() = default;

    static ZVMLTrimBreak* Get() { return Slot(); }
    static void Set(ZVMLTrimBreak* trimBreak) { Slot() = trimBreak; }

    // Empty when done (one undo step), else why nothing was changed.
    virtual std::string Apply(ZVPartDoc& doc, int variant, bool trim, const std::vector<ZVMLTrimPick>& picks,
                              const ZVCoord* position) = 0;
    // The "Break" settings of the next TRIMBREAK only (the stored ones stay untouched).
    virtual void SetNextOptions(int useActiveLevel, int attributes, int groupOption,
                                const std::string& name) = 0;

private:
    static ZVMLTrimBreak*& Slot() {
        static ZVMLTrimBreak* trimBreak = nullptr;
        return trimBreak;
    }
};
