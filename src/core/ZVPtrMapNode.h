#pragma once
// One pair of a ZVPtrMap, held in two balanced trees at once: the first tree orders pairs by
// first value (then second), the second tree by second value. The first tree's child links own
// the nodes; the second tree's links are plain references. Every link change is backed up.
#include "core/zv_ptr_base.h"
#include "platform/objstore/g_block_pool.h"
#include "platform/objstore/zv_stored.h"

class ZVPtrMap;

// A pair of entity pointers: the map's element (zv_ptr_map_base::value_type).
struct zv_ptr_pair {
    zv_ptr_pair() : first(kPtrStandard), second(kPtrStandard) {}
    zv_ptr_pair(const zv_ptr_base& f, const zv_ptr_base& s) : first(kPtrStandard), second(kPtrStandard) {
        first = f;
        second = s;
    }
    zv_ptr_base first;
    zv_ptr_base second;
};

class ZVPtrMapNode : public zv_stored<ZVPtrMapNode, GAtom> {
public:
    G_POOLED_ALLOCATION
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPtrMapNode", "MN", 1, true};

    ZVPtrMapNode();
    ZVPtrMapNode(ZVPtrMap* map, const zv_ptr_base& first, const zv_ptr_base& second);
    ZVPtrMapNode(const ZVPtrMapNode& other);  // the two values only

    void stream(g_stream& s) override;
    bool is_owned_by(const GAtom* atom) const override;
    void forget(const g_forget_event& event) override;
    bool is_internal() const override;            // while its map holds it
    virtual void high_level_stream(g_stream& s);  // the pair as one map element

    const zv_ptr_base& first() const { return first_; }
    const zv_ptr_base& second() const { return second_; }
    void first(const zv_ptr_base& v);
    void second(const zv_ptr_base& v);
    void clear_values();
    ZVPtrMap* map() const;
    void map(ZVPtrMap* m);

    // tree 0 is the first tree, 1 the second.
    ZVPtrMapNode* child(int tree, int side) const { return link_[tree][side < 0 ? 0 : 1].get(); }
    ZVPtrMapNode* parent(int tree) const { return parent_[tree].get(); }
    std::int8_t balance(int tree) const { return balance_[tree]; }
    void child(int tree, int side, ZVPtrMapNode* n);
    void parent(int tree, ZVPtrMapNode* n);
    void balance(int tree, std::int8_t b);

    ZVPtrMapNode* prev_in_first_tree() const { return Step(0, -1); }
    ZVPtrMapNode* next_in_first_tree() const { return Step(0, 1); }
    ZVPtrMapNode* prev_in_second_tree() const { return Step(1, -1); }
    ZVPtrMapNode* next_in_second_tree() const { return Step(1, 1); }

private:
    ZVPtrMapNode* Step(int tree, int d) const;
    void Set(g_ptr_base& link, GAtom* n);

    zv_ptr_base first_{kPtrStandard};
    zv_ptr_base second_{kPtrStandard};
    g_ptr<ZVPtrMap> map_{kPtrNone};
    g_ptr<ZVPtrMapNode> link_[2][2] = {{g_ptr<ZVPtrMapNode>(kPtrOwns), g_ptr<ZVPtrMapNode>(kPtrOwns)},
                                       {g_ptr<ZVPtrMapNode>(kPtrNone), g_ptr<ZVPtrMapNode>(kPtrNone)}};
    g_ptr<ZVPtrMapNode> parent_[2] = {g_ptr<ZVPtrMapNode>(kPtrNone), g_ptr<ZVPtrMapNode>(kPtrNone)};
    std::int8_t balance_[2] = {0, 0};
};

// Adapters of the tree algorithms for each of the map's trees.
template <int Tree>
struct ZVPtrMapLinks {
    static ZVPtrMapNode* child(ZVPtrMapNode* n, int side) { return n->child(Tree, side); }
    static void set_child(ZVPtrMapNode* n, int side, ZVPtrMapNode* c) { n->child(Tree, side, c); }
    static ZVPtrMapNode* parent(ZVPtrMapNode* n) { return n->parent(Tree); }
    static void set_parent(ZVPtrMapNode* n, ZVPtrMapNode* p) { n->parent(Tree, p); }
    static std::int8_t balance(ZVPtrMapNode* n) { return n ? n->balance(Tree) : 0; }
    static void set_balance(ZVPtrMapNode* n, std::int8_t b) { n->balance(Tree, b); }
};
