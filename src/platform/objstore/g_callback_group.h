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
