#pragma once
// Stand-ins for the entity classes of higher layers while the entity base does not exist: the
// containers know entities and references by their registered class names ("ZVEntity",
// "ZVEntRef"), so these register under those names in a test library tag.
#include "core/zv_ptr_container_base.h"
#include "core/zv_ptr_map_base.h"
#include "core/zv_ptr_set_base.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/ptr_set_base.h"

#include <string>
#include <vector>

class TestEntityBase : public GAtom {
public:
    struct GType : g_type {
        GType() : g_type("T", "ZVEntity", "TZVE", &GAtom::Type, 1) {}
        std::unique_ptr<GAtom> construct() const override { return nullptr; }
    };
    static const GType Type;
};

class TestEntity : public TestEntityBase {
public:
    static const g_type_of<TestEntity> Type;
    const g_type& type() const override { return Type; }
    void stream(g_stream& s) override { s << tag; }
    std::int32_t tag = 0;
};

// A reference that reaches an entity through a plain pointer.
class TestRef : public GAtom {
public:
    static const g_type_of<TestRef> Type;
    const g_type& type() const override { return Type; }
    void stream(g_stream& s) override { s << target; }
    g_ptr<GAtom> target{0};
    static void Install();  // makes zv_ptr_base resolve and order these references
};

// An atom that embeds one of each container.
class TestHolder : public GAtom {
public:
    static const g_type_of<TestHolder> Type;
    const g_type& type() const override { return Type; }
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

int Tag(const zv_ptr_base& p);
