#pragma once
// The atom behind every library pointer container (ptr_container_base): its elements are atoms of
// any kind, held by node atoms that form a balanced index tree (ordered by the container's
// comparator, serial order by default) and a doubly linked insertion sequence. A set holds each
// element once; a list or an array may hold one several times (shape kDuplicates); a map's nodes
// carry a value too (shape kPairs). Like every tree of atoms it backs up each change, and each
// live insertion and removal records a time step that tells the listeners again on undo and redo.
#include "platform/objstore/g_callback_group.h"
#include "platform/objstore/g_comparator.h"
#include "platform/objstore/g_ptr_set_node.h"

#include <memory>

class ptr_container_base;

// What the element callbacks of a library container receive. Insertion kinds: 1 at the end, 2 at
// the front, 3 after the relative element, 4 before it; removal kinds: 1 was last, 2 was first,
// 4 stood after the relative element; 6 a place whose relative element has gone.
struct g_ptr_call_data {
    std::int32_t kind = 0;
    g_ptr_base element{0};
    std::int32_t extra = 0;
    std::uint64_t location_id = 0;
    g_ptr_base relative{0};
    std::uint64_t relative_location_id = 0;
    g_ptr_base value{0};  // a map's value; null for the other containers

    // A forgotten element is still reported (a deletion undone or redone), a destroyed one not.
    bool live() const { return element.get_even_ghost() != nullptr; }
    bool relative_reachable() const { return relative.get() != nullptr; }
    void clear_relative() { relative.set_raw(nullptr); }
    g_ptr_call_data reversed() const {
        g_ptr_call_data r = *this;
        if (kind == 3) r.kind = 4;
        else if (kind == 4) r.kind = 3;
        return r;
    }
};

class g_ptr_set : public zv_stored<g_ptr_set, GAtom>, public g_element_callbacks {
public:
    static constexpr g_type_tag kStoredAs{"G", "g_ptr_set", "GPS", 1};

    enum Shape : std::uint8_t { kDuplicates = 0x01, kPairs = 0x02 };

    explicit g_ptr_set(std::uint8_t behaviors = kPtrStandard, const g_atom_comparator* order = nullptr,
                       std::uint8_t shape = 0, std::uint8_t valueBehaviors = kPtrNone);
    ~g_ptr_set() override;

    void stream(g_stream& s) override;
    bool is_owned_by(const GAtom* atom) const override;
    bool streams_inside_holder() const override { return owner_ != nullptr; }
    bool is_internal() const override { return owner_ != nullptr; }

    std::uint32_t size() const { return size_; }
    std::uint8_t behaviors() const { return behaviors_; }
    bool allows_duplicates() const { return (shape_ & kDuplicates) != 0; }
    g_ptr_set_node* root() const { return root_.get(); }
    g_ptr_set_node* first() const { return first_.get(); }
    g_ptr_set_node* last() const { return last_.get(); }
    // Searches compare an element that has become a ghost as it was: undo may turn an element
    // into a ghost without telling the container (and redo bring it back), and it keeps its place.
    g_ptr_set_node* find(const GAtom* atom) const;
    // The first node not ordered before `atom`, and the first ordered after it.
    g_ptr_set_node* lower_bound(const GAtom* atom) const;
    g_ptr_set_node* upper_bound(const GAtom* atom) const;
    int compare(const GAtom* a, const GAtom* b) const { return (*order_)(a, b); }
    int compare(const GAtom* atom, const g_ptr_set_node* node) const;
    int compare(const g_ptr_set_node* a, const g_ptr_set_node* b) const;

    // Kinds 0-4 as the ordered entity set: 0 appends a new element and leaves a present one,
    // 1-4 place it (moving a present one). Null when nothing changed.
    g_ptr_set_node* insert(GAtom* atom, int kind, GAtom* relative);
    // The same beside a node rather than an element (a container with duplicates has no other
    // way to name a place). With duplicates every insertion makes a new node and kind 0 appends.
    g_ptr_set_node* insert_at(GAtom* atom, int kind, g_ptr_set_node* relative, GAtom* value = nullptr);
    void remove_node(g_ptr_set_node* node);  // live: callbacks and an undo record
    void clear();
    // Reading: adds without callbacks.
    void append_without_callbacks(GAtom* atom, GAtom* value = nullptr);

    ptr_container_base* owning_container() const { return owner_; }
    void owning_container(ptr_container_base* c) { owner_ = c; }
    void pre_forget(const g_forget_event& event, g_ptr_set_node* node);
    void forget(const g_forget_event& event) override;

    // live 1: a change made now (recorded for undo); live 0: undo or redo replaying it.
    void call_element_added_callbacks(g_ptr_call_data* data, int live);
    void call_element_pre_remove_callbacks(g_ptr_call_data* data, int live);
    void call_element_removed_callbacks(g_ptr_call_data* data, int live);

    // The index tree's head for the tree steps.
    struct Head {
        g_ptr_set* set;
        g_ptr_set_node* root() const { return set->root(); }
        void set_root(g_ptr_set_node* n) { set->Root(n); }
        int compare(g_ptr_set_node* a, g_ptr_set_node* b) const { return set->compare(a, b); }
        bool allow_duplicates() const { return set->allows_duplicates(); }
    };

private:
    void Root(g_ptr_set_node* n);
    void First(g_ptr_set_node* n);
    void Last(g_ptr_set_node* n);
    void Size(std::uint32_t n);
    void Unlink(g_ptr_set_node* n);
    int Link(g_ptr_set_node* n, int kind, g_ptr_set_node* relative);
    g_ptr_set_node* AddNode(GAtom* atom, GAtom* value);
    void Callbacks(g_callback_group::Kind kind, g_ptr_call_data* data, int live, bool record);
    // A member moved within the sequence: reported added at its new place (`now`), and recorded
    // so that undo or a rejection reports it pre-removed there and added back where it was.
    void CallMovedCallbacks(g_ptr_call_data* now, const g_ptr_call_data& was);

    std::uint32_t size_ = 0;
    std::uint8_t behaviors_;
    std::uint8_t shape_;
    std::uint8_t valueBehaviors_;
    g_ptr<g_ptr_set_node> root_{0x01, g_untracked};
    g_ptr<g_ptr_set_node> first_{kPtrNone, g_untracked};
    g_ptr<g_ptr_set_node> last_{kPtrNone, g_untracked};
    std::unique_ptr<g_atom_comparator> order_;
    bool byIdentity_;  // the default order: by the elements' serials, which outlive them
    ptr_container_base* owner_ = nullptr;
};
