#pragma once
// A persistent pointer to an atom. It holds the target's store number and serial, never its
// address, so it resolves to null once the target is a ghost or gone; it streams as a reference
// and is re-bound when read. Behaviour bits: 0x01 the pointer owns its target (replacing the
// target or forgetting the holder forgets the target); the other bits are kept for the holder.
// A pointer embedded in an atom is bound to it (its owner) when the atom joins its store: only
// bound pointers hear of a forgotten target (GAtom::forget) and back their owner up on change.
#include <cstdint>

class GAtom;
class ZVStore;

class g_ptr_base {
public:
    explicit g_ptr_base(std::uint8_t behaviors = 2) : behaviors_(behaviors) {}
    g_ptr_base(GAtom* target, std::uint8_t behaviors);
    g_ptr_base(const g_ptr_base& other);  // same target and behaviour, not bound
    g_ptr_base& operator=(const g_ptr_base& other) {
        set(other.get_even_ghost());
        return *this;
    }
    ~g_ptr_base();

    GAtom* get() const;             // null when empty, a ghost or destroyed
    GAtom* get_even_ghost() const;  // also reaches a ghost
    bool is_null() const { return serial_ == 0; }
    explicit operator bool() const { return get() != nullptr; }

    // The live change: backs up the owner, and forgets an owned old target.
    void set(GAtom* target);
    void set_null() { set(nullptr); }
    // The restore path (streams, copies): stores the reference with no other effect.
    void set_raw(std::uint32_t store, std::uint64_t serial);
    void set_raw(GAtom* target);

    std::uint8_t behaviors() const { return behaviors_; }
    void behaviors(std::uint8_t b) { behaviors_ = b; }
    bool owns_target() const { return (behaviors_ & 0x01) != 0; }

    GAtom* owner() const { return owner_; }
    void bind(GAtom* owner);  // null unbinds

    std::uint32_t target_store() const { return store_; }
    std::uint64_t target_serial() const { return serial_; }
    bool same_target(const g_ptr_base& o) const { return store_ == o.store_ && serial_ == o.serial_; }

private:
    void Register() const;
    void Unregister() const;

    std::uint64_t serial_ = 0;
    GAtom* owner_ = nullptr;
    std::uint32_t store_ = 0;
    std::uint8_t behaviors_;
};

template <typename T>
class g_ptr : public g_ptr_base {
public:
    explicit g_ptr(std::uint8_t behaviors = 2) : g_ptr_base(behaviors) {}
    g_ptr(T* target, std::uint8_t behaviors) : g_ptr_base(target, behaviors) {}
    g_ptr& operator=(T* target) {
        set(target);
        return *this;
    }
    T* get() const { return static_cast<T*>(g_ptr_base::get()); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
};
