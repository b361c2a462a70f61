#pragma once
// Stand-ins for the entity classes of the model above the core: an entity, a reference that the
// test's resolver (InstallTestAtoms) resolves, and a holder of every entity-pointer container.
#include "core/zv_ptr_container_base.h"
#include "core/zv_ptr_map_base.h"
#include "core/zv_ptr_set_base.h"
#include "platform/objstore/zv_stored.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/ptr_set_base.h"

#include <string>
#include <vector>

class TestEntityBase : public zv_stored<TestEntityBase, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "TestEntityBase", "TZVE", 1};
};

class TestEntity : public zv_stored<TestEntity, TestEntityBase> {
public:
    static constexpr g_type_tag kStoredAs{"T", "TestEntity", "TENT", 1};
    void stream(g_stream& s) override { s << tag; }
    std::int32_t tag = 0;
};

// A reference that reaches an entity through a plain pointer.
class TestRef : public zv_stored<TestRef, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "TestRef", "TREF", 1};
    void stream(g_stream& s) override { s << target; }
    g_ptr<GAtom> target{0};
};

// An atom that embeds one of each container.
class TestHolder : public zv_stored<TestHolder, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"T", "TestHolder", "THLD", 1};
    void stream(g_stream& s) override { s << plain << set << map << omegaMap << members; }
    zv_ptr_container_base plain{3};
    zv_ptr_set_base set{2};
    zv_ptr_map_base map;
    zv_ptr_map_base omegaMap{true};
    ptr_set<GAtom> members;  // the library's own set, for the reader's fuzz target
};

// A record of element callbacks: "who:kind:element tag:relative tag".
struct CallbackLog {
    std::vector<std::string> lines;
    static void Added(void*, void* data, GAtom*, void* context);
    static void PreRemove(void*, void* data, GAtom*, void* context);
    static void Removed(void*, void* data, GAtom*, void* context);
    static void MapAdded(void*, void* data, GAtom*, void* context);
    static void MapRemoved(void*, void* data, GAtom*, void* context);
    void Watch(zv_ptr_container_base& c) {
        c.add_element_added_callback(&Added, this, nullptr);
        c.add_element_pre_remove_callback(&PreRemove, this, nullptr);
        c.add_element_removed_callback(&Removed, this, nullptr);
    }
    void Watch(zv_ptr_map_base& m) {
        m.add_element_added_callback(&MapAdded, this, nullptr);
        m.add_element_removed_callback(&MapRemoved, this, nullptr);
    }
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
};

// Registers these types and makes zv_ptr_base know TestEntityBase as the entity type and resolve
// and order TestRef references (each reaches its target); what the model does at start-up.
void InstallTestAtoms();

int Tag(const zv_ptr_base& p);
