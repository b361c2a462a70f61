#pragma once
// What the interpreter's LEVELS statement asks of the program: one change of the level commands on
// the levels a number text names ("2.1, 3"), with the change's values, and for MOVEENTS the run's
// current selection. The modify layer registers its implementation at start-up; without one LEVELS
// stops the run.
#include "core/zv_ptr_set.h"

#include <string>
#include <vector>

class ZVEntity;
class ZVPartDoc;

class ZVMLLevelChange {
public:
    virtual ~ZVMLLevelChange() = default;

    static ZVMLLevelChange* Get() { return Slot(); }
    static void Set(ZVMLLevelChange* change) { Slot() = change; }

    // Makes the change `key` (ACTIVE, NEW, NAME, ...); empty when done, else why it could not be.
    virtual std::string Apply(ZVPartDoc& doc, const std::string& key, const std::string& levels,
                              const std::vector<std::string>& values,
                              const zv_ptr_set<ZVEntity>& selection) = 0;

private:
    static ZVMLLevelChange*& Slot() {
        static ZVMLLevelChange* change = nullptr;
        return change;
    }
};
