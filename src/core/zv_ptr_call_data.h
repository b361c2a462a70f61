#pragma once
// What the element callbacks of an entity-pointer container receive, for an insertion
// (g_insertion_call_data) and for a removal (g_erasure_call_data): one layout for both.
// Insertion kinds: 0 plain, 1 at the end, 2 at the front, 3 after the relative element, 4 before
// it. Removal kinds: 1 was last, 2 was first, 3 stood before the relative element, 4 after it;
// 6 marks a position whose relative element has gone.
#include "core/zv_ptr_base.h"

#include <cstdint>

struct zv_ptr_call_data {
    std::int32_t kind = 0;
    zv_ptr_base element{2};
    std::int32_t extra = 0;  // always 0 here
    std::uint64_t location_id = 0;  // the node's serial
    zv_ptr_base relative{2};
    std::uint64_t relative_location_id = 0;

    // What the undo records ask (platform/objstore/g_replay_record.h).
    bool live() const { return element.reaches_entity(); }
    bool relative_reachable() const { return relative.reaches_entity(); }
    void clear_relative() { relative = zv_ptr_base(2); }

    // Undo turns an insertion into a removal and back: 3 and 4 swap, the rest stay.
    zv_ptr_call_data reversed() const {
        zv_ptr_call_data r = *this;
        if (kind == 3) r.kind = 4;
        else if (kind == 4) r.kind = 3;
        return r;
    }
};

using g_insertion_call_data = zv_ptr_call_data;
using g_erasure_call_data = zv_ptr_call_data;
