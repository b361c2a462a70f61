#pragma once
// A link between the private atoms of one container (the tree and sequence links of its nodes):
// the target's address, so that following it is one load, in one word. The container keeps its
// links whole: a node that leaves it ends with no links, so a live node only ever reaches live
// nodes of the same store, and no list of holders is needed. An undo image holds the target's
// serial, and restoring it finds the atom again (null once it is destroyed); a visiting stream
// sees the target with the link's behaviour, so forgetting or scanning down a container follows
// owning links as it follows owning pointers. A link never appears in a file.
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_stream.h"

#include <cstdint>

template <typename T, std::uint8_t Behaviors = kPtrNone>
class g_link {
public:
    g_link() = default;
    g_link(const g_link&) = delete;
    g_link& operator=(const g_link&) = delete;

    T* get() const { return target_; }
    void set_raw(T* target) { target_ = target; }

    void stream(g_stream& s) {
        GAtom* a = target_;
        s.link(a, Behaviors);
        if (s.is_reading()) target_ = static_cast<T*>(a);
    }

private:
    T* target_ = nullptr;
};
