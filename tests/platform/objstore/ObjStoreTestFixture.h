#pragma once
// What the container tests share: a store with a bag of every container family and numbered
// atoms, the numbers a container holds, and a log of its element callbacks.
#include "ObjStoreTestAtoms.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A number atom's value; 0 for null or any other atom.
inline int ValueOf(const GAtom* a) {
    auto* n = dynamic_cast<const TNum*>(a);
    return n ? static_cast<int>(n->value()) : 0;
}

inline std::vector<int> Values(const ptr_container_base& c) {
    std::vector<int> out;
    for (auto it = c.begin(); it.valid(); ++it) out.push_back(ValueOf(*it));
    return out;
}

// Lines "what:kind:value" (add, pre, rem) in the order the callbacks ran.
struct CallbackLog {
    std::vector<std::string> lines;
    static void Added(void*, void* d, GAtom*, void* c) { Add(c, "add", d); }
    static void PreRemove(void*, void* d, GAtom*, void* c) { Add(c, "pre", d); }
    static void Removed(void*, void* d, GAtom*, void* c) { Add(c, "rem", d); }
    static void Add(void* c, const char* what, void* d) {
        auto* data = static_cast<g_ptr_call_data*>(d);
        static_cast<CallbackLog*>(c)->lines.push_back(
            std::string(what) + ":" + std::to_string(data->kind) + ":" +
            std::to_string(ValueOf(data->element.get_even_ghost())));
    }
    void Watch(ptr_container_base& s) {
        s.add_element_added_callback(&Added, this, nullptr);
        s.add_element_pre_remove_callback(&PreRemove, this, nullptr);
        s.add_element_removed_callback(&Removed, this, nullptr);
    }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }
};

// A bag and numbers 1..kNums, in one undo step before the test.
class ContainerFixture : public ::testing::Test {
protected:
    static constexpr int kNums = 6;
    void SetUp() override {
        bag = store.create<TBag>();
        for (int i = 1; i <= kNums; ++i) nums.push_back(Num(i));
        store.note_state();
    }
    TNum* Num(int v) {
        TNum* n = store.create<TNum>();
        n->value(v);
        return n;
    }
    TNum* N(int i) { return nums[static_cast<std::size_t>(i - 1)]; }

    ZVStore store;
    TBag* bag = nullptr;
    std::vector<TNum*> nums;
};
