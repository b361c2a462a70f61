#pragma once
// The element callbacks of a container: added, pre-remove and removed lists of (function,
// context) with an owner atom. Not persistent: holders register them again after a load.
#include <algorithm>
#include <memory>
#include <vector>

class GAtom;

// (container, call data, owner atom, context)
using g_element_callback = void (*)(void* container, void* callData, GAtom* owner, void* context);

class g_callback_group {
public:
    enum Kind { added = 0, pre_remove = 1, removed = 2 };

    void add(Kind kind, g_element_callback fn, void* context, GAtom* owner) {
        if (owner) owner_ = owner;
        lists_[kind].push_back({fn, context});
    }
    void remove(Kind kind, g_element_callback fn, void* context) {
        auto& l = lists_[kind];
        auto it = std::find_if(l.begin(), l.end(), [&](const Entry& e) { return e.fn == fn && e.context == context; });
        if (it != l.end()) l.erase(it);
    }
    bool empty(Kind kind) const { return lists_[kind].empty(); }
    std::size_t count(Kind kind) const { return lists_[kind].size(); }
    void null_owner() { owner_ = nullptr; }
    GAtom* owner() const { return owner_; }

    void call(Kind kind, void* container, void* data) const {
        // A callback may register or remove callbacks: run over a copy.
        const std::vector<Entry> list = lists_[kind];
        for (const Entry& e : list) e.fn(container, data, owner_, e.context);
    }

private:
    struct Entry {
        g_element_callback fn;
        void* context;
    };
    std::vector<Entry> lists_[3];
    GAtom* owner_ = nullptr;
};

// The element-callback interface that every container of the store's families offers, with
// the names its holders and listeners use. The group is made on the first registration.
class g_element_callbacks {
public:
    void add_element_added_callback(g_element_callback fn, void* context, GAtom* owner) {
        Group().add(g_callback_group::added, fn, context, owner);
    }
    void add_element_pre_remove_callback(g_element_callback fn, void* context, GAtom* owner) {
        Group().add(g_callback_group::pre_remove, fn, context, owner);
    }
    void add_element_removed_callback(g_element_callback fn, void* context, GAtom* owner) {
        Group().add(g_callback_group::removed, fn, context, owner);
    }
    void remove_element_added_callback(g_element_callback fn, void* context) { Remove(g_callback_group::added, fn, context); }
    void remove_element_pre_remove_callback(g_element_callback fn, void* context) {
        Remove(g_callback_group::pre_remove, fn, context);
    }
    void remove_element_removed_callback(g_element_callback fn, void* context) {
        Remove(g_callback_group::removed, fn, context);
    }
    std::size_t num_element_added_callbacks_requested() const { return Count(g_callback_group::added); }
    std::size_t num_element_pre_remove_callbacks_requested() const { return Count(g_callback_group::pre_remove); }
    std::size_t num_element_removed_callbacks_requested() const { return Count(g_callback_group::removed); }
    bool element_added_callback_list_empty() const { return Count(g_callback_group::added) == 0; }
    bool element_pre_remove_callback_list_empty() const { return Count(g_callback_group::pre_remove) == 0; }
    bool element_removed_callback_list_empty() const { return Count(g_callback_group::removed) == 0; }
    void null_owner() {
        if (group_) group_->null_owner();
    }

protected:
    g_element_callbacks() = default;
    g_element_callbacks(const g_element_callbacks&) {}  // listeners stay with the original
    g_element_callbacks& operator=(const g_element_callbacks&) { return *this; }
    ~g_element_callbacks() = default;
    void call_callbacks(g_callback_group::Kind kind, void* container, void* data) const {
        if (group_) group_->call(kind, container, data);
    }

private:
    g_callback_group& Group() {
        if (!group_) group_ = std::make_unique<g_callback_group>();
        return *group_;
    }
    void Remove(g_callback_group::Kind kind, g_element_callback fn, void* context) {
        if (group_) group_->remove(kind, fn, context);
    }
    std::size_t Count(g_callback_group::Kind kind) const { return group_ ? group_->count(kind) : 0; }

    std::unique_ptr<g_callback_group> group_;
};
