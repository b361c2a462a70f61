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
    virtual void on_pointer(g_ptr_base&) {}

private:
    GAtom* current_ = nullptr;
};

// A visit stream that calls a function for each pointer.
class g_ptr_for_each : public g_ptr_visit_stream {
public:
    explicit g_ptr_for_each(std::function<void(g_ptr_base&)> fn, Kind kind = undo)
        : g_ptr_visit_stream(kind), fn_(std::move(fn)) {}

protected:
    void on_pointer(g_ptr_base& p) override { fn_(p); }

private:
    std::function<void(g_ptr_base&)> fn_;
};
