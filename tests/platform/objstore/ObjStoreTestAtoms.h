#pragma once
// Small persistent types for the store's tests: a number atom, a node that points at others
// (one pointer owning), a holder of every pointer container family, a type whose layout
// changed between versions 1 and 2, and one that throws when a test arms it.
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/ptr_array_base.h"
#include "platform/objstore/ptr_hash_table_base.h"
#include "platform/objstore/ptr_list_base.h"
#include "platform/objstore/ptr_map_base.h"
#include "platform/objstore/ptr_set_base.h"
#include "platform/objstore/zv_stored.h"

#include <stdexcept>
#include <string>

class TNum : public zv_stored<TNum, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TNum", "TNUM", 1};
    void stream(g_stream& s) override {
        GAtom::stream(s);
        s << value_ << count_ << name_;
    }
    double value() const { return value_; }
    void value(double v) {
        if (v == value_) return;
        backup();
        value_ = v;
    }
    void name(const std::string& n) {
        if (n == name_) return;
        backup();
        name_ = n;
    }
    const std::string& name() const { return name_; }
    void count(std::int32_t c) {
        if (c == count_) return;
        backup();
        count_ = c;
    }
    std::int32_t count() const { return count_; }

private:
    double value_ = 0;
    std::int32_t count_ = 0;
    std::string name_;
};

class TNode : public zv_stored<TNode, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TNode", "TNODE", 1};
    void stream(g_stream& s) override {
        GAtom::stream(s);
        s << link << owned << weight << members << parts;
    }
    g_ptr<GAtom> link{2};   // does not own
    g_ptr<GAtom> owned{1};  // owns its target
    double weight = 0;
    ptr_set<GAtom> members;    // weak: members leave when forgotten elsewhere
    ptr_set<GAtom> parts{3};   // owning: parts go with the node
};

// An element kept for an owning holder that states the ownership itself, as the nodes of entity
// containers do: the element pointer carries no kPtrOwns.
class TSlot : public zv_stored<TSlot, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TSlot", "TSLOT", 1};
    void stream(g_stream& s) override {
        GAtom::stream(s);
        s << element << holderOwns;
    }
    bool owns_target_of(const g_ptr_base& p) const override {
        return GAtom::owns_target_of(p) || (holderOwns && &p == &element);
    }
    g_ptr<GAtom> element{kPtrStandard | kPtrElement};
    bool holderOwns = true;
};

class TBag : public zv_stored<TBag, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TBag", "TBAG", 1};
    void stream(g_stream& s) override {
        GAtom::stream(s);
        s << set << list << array << table << map;
    }
    ptr_set<GAtom> set;
    ptr_list<GAtom> list;
    ptr_array<GAtom> array;
    ptr_hash_table<GAtom> table;
    ptr_map<GAtom, GAtom> map{2, 3};  // owns its values
};

// Version 2 stores a double and a count; version 1 stored only an int that meant the double.
class TVersioned : public zv_stored<TVersioned, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TVersioned", "TVER", 2};
    void stream(g_stream& s) override {
        GAtom::stream(s);
        if (s.is_reading() && s.type_version(Type) < 2) {
            s << oldValue_;
            return;
        }
        s << value << count;
    }
    void pre_old_to_new(g_stream&) override { ++preCalls; }
    void post_old_to_new() override {
        value = oldValue_ * 0.5;
        count = -1;
    }
    double value = 0;
    std::int32_t count = 0;
    int preCalls = 0;

private:
    std::int32_t oldValue_ = 0;
};

// Throws from the hooks a test arms: reading its fields, initialize, turning into a ghost or back.
struct TTrapArmed {
    bool read = false;
    bool initialize = false;
    bool ghost = false;
};
class TTrap : public zv_stored<TTrap, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "TTrap", "TTRAP", 1};
    using Armed = TTrapArmed;
    static inline Armed armed;
    void stream(g_stream& s) override {
        GAtom::stream(s);
        s << value;
        if (s.is_reading() && s.kind() == g_stream::file && armed.read)
            throw std::runtime_error("trap: read");
    }
    void initialize() override {
        if (armed.initialize) throw std::runtime_error("trap: initialize");
    }
    void live_to_ghost() override {
        if (armed.ghost) throw std::runtime_error("trap: live to ghost");
    }
    void ghost_to_live() override {
        if (armed.ghost) throw std::runtime_error("trap: ghost to live");
    }
    std::int32_t value = 0;
};

// Registers the five types, as a program registers its own at start-up.
void RegisterObjStoreTestTypes();
