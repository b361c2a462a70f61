#pragma once
// An order of atoms that a container can be given, and the default one: by serial, then by the
// store's number (as arbitrary as an address, but the same in every run).
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"

#include <memory>

class g_atom_comparator {
public:
    virtual ~g_atom_comparator() = default;
    // Below 0, 0 or above 0. Null atoms come first.
    virtual int operator()(const GAtom* a, const GAtom* b) const = 0;
    virtual std::unique_ptr<g_atom_comparator> copy() const = 0;
};

class g_ptr_comparator : public g_atom_comparator {
public:
    int operator()(const GAtom* a, const GAtom* b) const override {
        if (a == b) return 0;
        if (!a || !b) return a ? 1 : -1;
        if (a->serial() != b->serial()) return a->serial() < b->serial() ? -1 : 1;
        const auto sa = a->molecule() ? a->molecule()->number() : 0;
        const auto sb = b->molecule() ? b->molecule()->number() : 0;
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }
    std::unique_ptr<g_atom_comparator> copy() const override { return std::make_unique<g_ptr_comparator>(); }
};
