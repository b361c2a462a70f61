#pragma once
// A stream that writes nothing and shows every pointer of the atoms streamed through it: the base
// of downward scans, of owner binding and of forget delivery. Undo kind sees every pointer field;
// file kind sees what a file would name.
#include "platform/objstore/g_stream.h"

#include <functional>

class g_ptr_visit_stream : public g_stream {
public:
    explicit g_ptr_visit_stream(Kind kind = undo, ZVStore* store = nullptr)
        : g_stream(kind, store, VisitTag{}) {}

    // Streams the atom's fields through this stream; `current()` is the atom meanwhile.
    void scan(GAtom& atom);
    GAtom* current() const { return current_; }

protected:
    void visit(g_ptr_base& p) override { on_pointer(p); }
    void visit_link(GAtom* target, std::uint8_t behaviors) override { on_link(target, behaviors); }
    virtual void on_pointer(g_ptr_base&) {}
    // A container's link (g_link.h); the target may be a ghost, or destroyed when the holder is a
    // ghost, so only scans of live atoms look at it.
    virtual void on_link(GAtom*, std::uint8_t) {}

private:
    GAtom* current_ = nullptr;
};

// A visit stream that calls a function for each pointer. With `links`, the owning links of
// containers (g_link.h) are shown too, each as a pointer of its own that is bound to nothing: for
// scans of live atoms that follow what they own. (A container's other links may reach nodes that
// the same forgetting has destroyed already.)
class g_ptr_for_each : public g_ptr_visit_stream {
public:
    explicit g_ptr_for_each(std::function<void(g_ptr_base&)> fn, Kind kind = undo, bool links = false)
        : g_ptr_visit_stream(kind), fn_(std::move(fn)), links_(links) {}

protected:
    void on_pointer(g_ptr_base& p) override { fn_(p); }
    void on_link(GAtom* target, std::uint8_t behaviors) override {
        if (!links_ || !target || !(behaviors & kPtrOwns)) return;
        g_ptr_base p(behaviors, g_untracked);
        p.set_raw(target);
        fn_(p);
    }

private:
    std::function<void(g_ptr_base&)> fn_;
    bool links_;
};
