#pragma once
// Object files laid out by hand, for records of older versions and damaged records: the atoms given
// (ids: their serials in `source`) each written by its own stream but those named in `fields`, whose
// records the test writes itself; `versions` overrides the versions the type table states.
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_type.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

inline std::string HandFile(ZVStore& source, const std::vector<GAtom*>& atoms,
                            const std::map<const GAtom*, std::function<void(g_stream&)>>& fields,
                            const std::map<const g_type*, std::uint16_t>& versions = {}) {
    std::vector<const g_type*> types;
    std::map<const g_type*, std::uint32_t> index;
    for (GAtom* a : atoms)
        for (const g_type* t = &a->type(); t; t = t->base())
            if (index.try_emplace(t, static_cast<std::uint32_t>(types.size())).second) types.push_back(t);
    g_stream s(g_stream::file, g_encoding::binary, &source);
    s.buffer() = "ZVOBJ1G";
    std::uint16_t format = 1;
    auto typeCount = static_cast<std::uint32_t>(types.size());
    s << format << typeCount;
    for (const g_type* t : types) {
        std::string lib = t->library(), name = t->class_name(), tag = t->short_tag();
        const auto v = versions.find(t);
        std::uint16_t version = v == versions.end() ? t->version() : v->second;
        s << lib << name << tag << version;
    }
    auto count = static_cast<std::uint32_t>(atoms.size());
    s << count;
    for (GAtom* a : atoms) {
        std::uint32_t ti = index[&a->type()];
        std::uint64_t id = a->serial();
        s << ti << id;
    }
    for (GAtom* a : atoms) {
        if (const auto f = fields.find(a); f != fields.end())
            f->second(s);
        else
            a->stream(s);
    }
    return s.buffer();
}

// The first atom of type T among those read; null for none.
template <typename T>
T* FirstOf(const std::vector<GAtom*>& atoms) {
    for (GAtom* a : atoms)
        if (T* t = T::downcast(a)) return t;
    return nullptr;
}
