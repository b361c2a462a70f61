#pragma once
// The locations a command's prompts made, kept while the command runs: when it ends, those that no
// entity took in (they have no parent) are forgotten, so that no loose location stays in the part.
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/GAtom.h"

#include <vector>

class ZVUnusedLocations {
public:
    ZVUnusedLocations() = default;
    ZVUnusedLocations(const ZVUnusedLocations&) = delete;
    ZVUnusedLocations& operator=(const ZVUnusedLocations&) = delete;
    ~ZVUnusedLocations() {
        for (const g_ptr<ZVLocation>& made : made_)
            if (ZVLocation* loc = made.get(); loc && !loc->Parent()) g_forget(loc);
    }
    void Note(ZVLocation* loc) {
        if (loc) made_.emplace_back(loc, kPtrStandard);
    }

private:
    std::vector<g_ptr<ZVLocation>> made_;
};
