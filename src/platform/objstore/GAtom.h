#pragma once
// Base of every persistent object. An atom lives in one store (ZVStore), which gives it a serial
// that is stable for the store's life, backs it up for undo before a change and keeps it as a
// ghost after it is forgotten, so that undo brings back the same identity.
//
// A concrete class states what it is stored as and its fields; zv_stored (zv_stored.h) gives it
// its type, checked downcast and copy:
//     class ZVFoo : public zv_stored<ZVFoo, GAtom> {
//     public:
//         static constexpr g_type_tag kStoredAs{"ZV", "ZVFoo", "FOO", 1};
//         void stream(g_stream& s) override;    // GAtom::stream first, then the fields in order
//     };
// and its library's registration function lists it (g_type.h).
// Every setter of a persistent field calls backup() first, and only when the value changes.
#include "platform/objstore/g_type.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZVStore;
class g_stream;
class g_ptr_base;

struct g_forget_event;

// A sub-atom that reacts when an element it holds is forgotten (a container, a pair map value):
// its holding atom's forget passes such events on to it.
class g_forget_listener {
public:
    virtual void forget(const g_forget_event& event) = 0;

protected:
    ~g_forget_listener() = default;
};

// A forgotten atom, reported to the atom that holds a pointer to it.
struct g_forget_event {
    GAtom* forgotten = nullptr;     // now a ghost
    g_ptr_base* pointer = nullptr;  // the pointer that reached it
    GAtom* source = nullptr;        // the atom that holds that pointer (a node for a container)
    g_forget_listener* via = nullptr;  // the sub-atom the event is meant for, or null
};

using g_update_callback = void (*)(GAtom* atom, void* data, void* context);

class GAtom {
public:
    struct RootType : g_type {
        constexpr RootType() : g_type(g_type_tag{"G", "GAtom", "ATOM", 1}, nullptr) {}
        std::unique_ptr<GAtom> construct() const override;  // null: the root is abstract
    };
    static const RootType Type;

    GAtom() = default;
    GAtom(const GAtom&) {}                            // a copy is a new identity, outside any store
    GAtom& operator=(const GAtom&) { return *this; }  // identity and counts never transfer
    virtual ~GAtom();

    ZVStore* molecule() const { return store_; }
    std::uint64_t serial() const { return serial_; }

    // Records the atom's undo image once per undo step (and per open transaction) before its
    // first change; later calls in the same step do nothing. Outside a store it does nothing.
    void backup();

    void use() { ++useCount_; }
    void lose();
    void increment_system_count() { ++systemCount_, ++useCount_; }
    void decrement_system_count();
    std::uint32_t use_count() const { return useCount_; }
    std::uint32_t system_count() const { return systemCount_; }
    bool is_ghost() const { return ghost_; }

    // Per-object update callbacks: run at the end of an undo step for every atom that changed in
    // it, and again for every atom that undo or redo restores. Not persistent.
    void add_update_callback(g_update_callback fn, void* context);
    void remove_update_callback(g_update_callback fn, void* context);
    // Lose callbacks run when the atom turns into a ghost (forgotten, or its creation undone).
    void add_lose_callback(g_update_callback fn, void* context);

    virtual void stream(g_stream&) {}
    virtual void initialize() {}  // after a read or a copy, once every atom of it exists
    // Conversion hooks for data whose stored type version is older than the class's:
    // pre_old_to_new before the atom's fields are read, post_old_to_new once everything is read.
    virtual void pre_old_to_new(g_stream&) {}
    virtual void post_old_to_new() {}
    virtual bool is_owned_by(const GAtom* atom) const;
    // Whether this atom owns what one of its pointers leads to, for deep copies and downward scans:
    // the pointer's own kPtrOwns, or, for an atom that holds an element on behalf of an owning
    // container (a container's node), that container's ownership. Forgetting the atom forgets only
    // targets of kPtrOwns pointers: such a container's holder forgets its elements itself.
    virtual bool owns_target_of(const g_ptr_base& pointer) const;
    // A pointer of this atom reached an atom that was forgotten: the default passes an event meant
    // for a sub-atom on to it, and otherwise backs up and nulls the pointer. Overrides that react
    // themselves pass the rest on to GAtom::forget.
    virtual void forget(const g_forget_event& event);
    virtual void call_update_callbacks(void* data, bool undoing);
    virtual void ghost_to_live() {}
    virtual void live_to_ghost() {}
    virtual void forget_ghost() {}  // the ghost is about to be destroyed: undo can no longer revive it
    virtual const g_type& type() const = 0;
    // The atom's clone for the library's own copies; the default builds a default instance of the
    // type and copies the undo image into it (pointers reach the same targets).
    virtual std::unique_ptr<GAtom> copy() const;
    // True for an atom that its holder writes inside its own record (a container's tree): such an
    // atom is not a record of its own in a file.
    virtual bool streams_inside_holder() const { return false; }
    // True while the atom is part of a container that something holds (the container's tree atom
    // and its nodes): the container alone makes, forgets and copies it. The store leaves it out of
    // live_atoms(), g_forget refuses it and g_deep_copy does not take it as a root; forgetting or
    // copying its holder takes it along.
    virtual bool is_internal() const { return false; }
    // Adds to `out` every atom that may hold a parked link to this one (g_ptr_base::park): the
    // owner of each such link that is live, at least. Atoms that take no parked links add nothing.
    virtual void parked_referrers(std::vector<GAtom*>& out) const { (void)out; }

private:
    friend class ZVStore;
    struct Callbacks;

    ZVStore* store_ = nullptr;
    std::uint64_t serial_ = 0;
    // The atoms whose bound pointers reach this one, kept by its store: none (0), one holder, or
    // a list of them (the address of a block that counts them, with the low bit set). Most atoms have
    // one holder at most, and it costs them no table entry.
    std::uintptr_t referrers_ = 0;
    std::uint32_t useCount_ = 0;
    std::uint32_t systemCount_ = 0;
    std::uint32_t stepGen_ = 0;     // the open step in which the atom was backed up
    std::uint32_t stepRecord_ = 0;  // its record's index in that step
    std::uint32_t historyRefs_ = 0; // undo records that name this atom
    bool ghost_ = false;
    bool hasCallbacks_ = false;     // the store holds callback lists for it
    // A ghost that undo revives with the fields it keeps, its record holding no image: the first
    // change to it writes that image after all (ZVStore::KeepGhostImage).
    bool keptGhost_ = false;
};

// Deletes an atom: a ghost while undo can bring it back, destroyed otherwise. Nothing for an
// internal atom of a container (GAtom::is_internal).
void g_forget(GAtom* atom);
// g_forget for a destructor (that of a container whose atom no other atom holds): never throws
// (ZVStore::let_go).
void g_let_go(GAtom* atom) noexcept;
// Destroys a ghost that nothing holds any more (ZVStore::forget_ghost); false otherwise.
bool g_forget_ghost(GAtom* atom);

// Keeps an atom alive (not destroyed, even as a ghost) for its own lifetime.
class g_life_preserver {
public:
    explicit g_life_preserver(GAtom* atom = nullptr) : atom_(atom) { if (atom_) atom_->use(); }
    g_life_preserver(const g_life_preserver& o) : g_life_preserver(o.atom_) {}
    g_life_preserver& operator=(const g_life_preserver& o) {
        g_life_preserver tmp(o);
        std::swap(atom_, tmp.atom_);
        return *this;
    }
    ~g_life_preserver() { if (atom_) atom_->lose(); }
    GAtom* get() const { return atom_; }

private:
    GAtom* atom_;
};
