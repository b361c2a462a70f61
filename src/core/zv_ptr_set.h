#pragma once
// The typed ordered entity set of signatures (zv_ptr_set<ZVEntity>): the same container as
// zv_ptr_set_base, iterated in the order its elements were placed, with the element reached as T.
#include "core/zv_ptr_set_base.h"

#include <vector>

template <typename T>
class zv_ptr_set : public zv_ptr_set_base {
public:
    explicit zv_ptr_set(std::uint8_t behaviors = kPtrStandard) : zv_ptr_set_base(behaviors) {}
    zv_ptr_set(const zv_ptr_set& other) : zv_ptr_set_base(other) {}
    zv_ptr_set& operator=(const zv_ptr_set& other) {
        zv_ptr_set_base::operator=(other);
        return *this;
    }

    // The element at an iterator as T; null at the end or when it no longer reaches one.
    static T* element(const iterator& it) { return dynamic_cast<T*>((*it).CastToGAtom()); }
    // The elements that reach a live T, in sequence order.
    std::vector<T*> live_elements() const {
        std::vector<T*> out;
        out.reserve(size());
        for_each_element([&out](const zv_ptr_base& p) {
            if (T* e = dynamic_cast<T*>(p.CastToGAtom()); e && !e->is_ghost()) out.push_back(e);
        });
        return out;
    }

    zv_ptr_set& operator+=(const zv_ptr_set& other) {
        operator_plus_equals(other);
        return *this;
    }
    zv_ptr_set& operator-=(const zv_ptr_set& other) {
        operator_minus_equals(other);
        return *this;
    }
    zv_ptr_set& operator&=(const zv_ptr_set& other) {
        operator_and_equals(other);
        return *this;
    }
};
