#include "entities/drawing/ZVSectionCutScope.h"

#include "modeller/ZVModellerPart.h"

int ClearSectionCutAttributes(ZVModellerPart& part) {
    int removed = 0;
    for (const ZVModellerShape& body : part.Bodies()) {
        const std::uint64_t serial = part.SerialOf(body);
        const ZVModellerPart::Entry* entry = serial ? part.Find(serial) : nullptr;
        if (!entry) continue;
        ZVModellerAttribTable table = entry->attributes;
        int here = 0;
        for (std::string_view name : kSectionCutAttributes) here += table.RemoveEverywhere(name);
        // Only a body that carried one gets a new entry: the others stay shared with the part's states.
        if (here > 0 && part.SetBody(serial, entry->body, std::move(table))) removed += here;
    }
    return removed;
}

ZVSectionCutScope::~ZVSectionCutScope() {
    if (!part_) return;
    try {
        ClearSectionCutAttributes(*part_);
    } catch (...) {
        // Out of memory on the way out: nothing more can be done here, and the next cut clears them.
    }
}
