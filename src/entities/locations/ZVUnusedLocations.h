#pragma once
// The locations a command's prompts made (and the copies it handed to entities), kept while the
// command runs. Those that no entity took in (they have no parent) are forgotten by Forget(), which
// the command calls just before it notes an undo step: the forgetting is then part of that step, so
// undo and redo keep the part as the step left it, and a command ended by Escape (whose open step
// the frame rejects) finds nothing of them left to bring back. A location the command still reads
// after that step must be one an entity holds, never a bare pick. The destructor forgets what is
// left for a command whose last changes are kept as it returns.
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/GAtom.h"

#include <vector>

class ZVUnusedLocations {
public:
    ZVUnusedLocations() = default;
    ZVUnusedLocations(const ZVUnusedLocations&) = delete;
    ZVUnusedLocations& operator=(const ZVUnusedLocations&) = delete;
    ~ZVUnusedLocations() {
        try {
            Forget();
        } catch (...) {  // a destructor passes nothing on: what stays is only a loose location
        }
    }

    // Notes `loc` and gives it back (null passes through).
    ZVLocation* Note(ZVLocation* loc) {
        if (loc) made_.emplace_back(loc, kPtrStandard);
        return loc;
    }
    // Forgets every noted location that is live and has no parent, and empties the list.
    void Forget() {
        std::vector<g_ptr<ZVLocation>> made;
        made.swap(made_);
        for (const g_ptr<ZVLocation>& p : made)
            if (ZVLocation* loc = p.get(); loc && !loc->Parent()) g_forget(loc);
        // The list keeps its room for the next step's picks.
        made.clear();
        if (made_.empty()) made_.swap(made);
    }

private:
    std::vector<g_ptr<ZVLocation>> made_;
};
