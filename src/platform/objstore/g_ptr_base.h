#pragma once
// A persistent pointer to an atom. It holds the target's store number and serial, never its
// address, so it resolves to null once the target is a ghost or gone; it streams as a reference
// and is re-bound when read, with its behaviour bits (g_ptr_behavior).
// A pointer embedded in an atom is bound to it (its owner) when the atom joins its store: only
// bound pointers hear of a forgotten target (GAtom::forget) and back their owner up on change.
#include <cstdint>
#include <vector>

class GAtom;
class ZVStore;

// The behaviour bits of a stored pointer. They are stored with it, so their values never change.
// Only kPtrOwns changes what the store itself does; the holder gives the others their meaning.
enum g_ptr_behavior : std::uint8_t {
    kPtrNone = 0,
    kPtrOwns = 0x01,         // replacing the target or forgetting the holder forgets the target
    kPtrStandard = 0x02,     // carried by every pointer the program makes; no effect of its own
    kPtrDepends = 0x04,      // the holder depends on the target: a deep copy that gathers weak
                             // links takes the target along, and an entity container with this
                             // bit forgets its holder when its last element is forgotten elsewhere
    kPtrElement = 0x80,      // the element pointer of an entity tree's node, and an empty entity
                             // pointer; no effect of its own
    // The usual combinations.
    kPtrOwning = kPtrStandard | kPtrOwns,         // containers that own their elements
    kPtrDependency = kPtrStandard | kPtrDepends,  // a link to what the holder follows or belongs to
};

// Marks a link that only its container follows (the tree and sequence links of a container's
// nodes): the store keeps no list of who holds such a link, because the container itself mends
// every link to a node before the node goes, and the holder of a link to a forgotten atom reads
// it as null all the same. It saves a table entry for every link stored.
struct g_untracked_t {
    explicit constexpr g_untracked_t() = default;
};
inline constexpr g_untracked_t g_untracked{};

class g_ptr_base {
public:
    explicit g_ptr_base(std::uint8_t behaviors = kPtrStandard) : behaviors_(behaviors) {}
    g_ptr_base(std::uint8_t behaviors, g_untracked_t) : behaviors_(behaviors), tracked_(false) {}
    g_ptr_base(GAtom* target, std::uint8_t behaviors);
    g_ptr_base(const g_ptr_base& other)  // same target and behaviour, not bound
        : serial_(other.serial_), store_(other.store_), behaviors_(other.behaviors_), tracked_(other.tracked_) {}
    g_ptr_base& operator=(const g_ptr_base& other) {
        set(other.get_even_ghost());
        return *this;
    }
    ~g_ptr_base() {
        if (Listed()) Unregister();
    }

    GAtom* get() const;             // null when empty, a ghost or destroyed
    GAtom* get_even_ghost() const;  // also reaches a ghost
    bool is_null() const { return serial_ == 0; }
    explicit operator bool() const { return get() != nullptr; }

    // The live change: backs up the owner, and forgets an owned old target.
    void set(GAtom* target);
    void set_null() { set(nullptr); }
    // The restore path (streams, copies): stores the reference with no other effect.
    void set_raw(std::uint32_t store, std::uint64_t serial) {
        if (store != store_ || serial != serial_ || parked_) Rebind(store, serial);
    }
    void set_raw(GAtom* target);

    std::uint8_t behaviors() const { return behaviors_; }
    void behaviors(std::uint8_t b) { behaviors_ = b; }
    bool owns_target() const { return (behaviors_ & kPtrOwns) != 0; }

    GAtom* owner() const { return owner_; }
    void bind(GAtom* owner);  // null unbinds

    // Hands the store's record of this link over to its target, which from now on finds the owner
    // by itself when it is forgotten (GAtom::parked_referrers): the store drops its entry. The
    // target must keep finding the owner for as long as the link stays parked; any later change
    // of the link, a restore from an image or a new binding, puts the entry back.
    void park();
    bool parked() const { return parked_; }
    // Parks many links at once, with one pass over each target's list rather than a search for
    // every link (a whole list of entities read from a stream).
    static void park_all(const std::vector<g_ptr_base*>& links);

    std::uint32_t target_store() const { return store_; }
    std::uint64_t target_serial() const { return serial_; }
    bool same_target(const g_ptr_base& o) const { return store_ == o.store_ && serial_ == o.serial_; }

private:
    // Whether the store lists the owner as a referrer of the target through this pointer.
    bool Listed() const { return owner_ && serial_ != 0 && tracked_ && !parked_; }
    void Rebind(std::uint32_t store, std::uint64_t serial);
    void Register() const;
    void Unregister() const;

    std::uint64_t serial_ = 0;
    GAtom* owner_ = nullptr;
    std::uint32_t store_ = 0;
    std::uint8_t behaviors_;
    bool tracked_ = true;  // the store lists the owner as a referrer of the target
    bool parked_ = false;  // ... unless the target finds the owner itself (park)
};

template <typename T>
class g_ptr : public g_ptr_base {
public:
    explicit g_ptr(std::uint8_t behaviors = kPtrStandard) : g_ptr_base(behaviors) {}
    g_ptr(std::uint8_t behaviors, g_untracked_t) : g_ptr_base(behaviors, g_untracked) {}
    g_ptr(T* target, std::uint8_t behaviors) : g_ptr_base(target, behaviors) {}
    g_ptr& operator=(T* target) {
        set(target);
        return *this;
    }
    T* get() const { return static_cast<T*>(g_ptr_base::get()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
};
