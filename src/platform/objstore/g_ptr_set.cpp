/*
 * Keeps the same nodes in two structures: a balanced tree sorted by the comparator, for searching,
 * and a linked sequence in the order callers choose. A new node enters the tree first and then the
 * sequence, while moving a member changes the sequence alone. Callbacks tell listeners where an
 * element came or went, and replay records let undo and redo tell them again. When an element is
 * forgotten, pre_forget passes the event up to the holder, and forget ends in remove_node.
 */
#include "platform/objstore/g_ptr_set.h"

#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/g_ptr_map_node.h"
#include "platform/objstore/g_replay_record.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/ptr_container_base.h"

#include <typeinfo>
#include <utility>

namespace {

// The plain order by identity itself, not a comparator derived from it.
bool IsPlainOrder(const g_atom_comparator& order) {
    return typeid(order) == typeid(g_ptr_comparator);
}

}  // namespace

// The set keeps its own copy of a given comparator; null means order by identity. byIdentity_ is
// computed from order_, so order_ must be declared before it.
g_ptr_set::g_ptr_set(std::uint8_t behaviors, const g_atom_comparator* order, std::uint8_t shape,
                     std::uint8_t valueBehaviors)
    : behaviors_(behaviors),
      shape_(shape),
      valueBehaviors_(valueBehaviors),
      order_(order ? order->copy() : std::make_unique<g_ptr_comparator>()),
      byIdentity_(IsPlainOrder(*order_)) {}

g_ptr_set::~g_ptr_set() = default;

void g_ptr_set::stream(g_stream& s) {
    // One chain of << serves both reading and writing, so a field added here changes both
    // directions at once.
    GAtom::stream(s);
    // Only undo images and copies stream the atom itself; in files its container writes the
    // elements (ptr_container_base::stream).
    s << size_ << behaviors_ << shape_ << valueBehaviors_ << root_ << first_ << last_;
}

// When the set sits in a container that belongs to an atom, ownership is followed through that
// atom; otherwise GAtom answers.
bool g_ptr_set::is_owned_by(const GAtom* atom) const {
    GAtom* holder = owner_ ? owner_->owner() : nullptr;
    return holder ? (holder == atom || holder->is_owned_by(atom)) : GAtom::is_owned_by(atom);
}

// The four setters share one pattern: an unchanged value returns early and costs no backup, and a
// real change calls backup() before writing, so that the undo image holds the old value.
void g_ptr_set::Root(g_ptr_set_node* n) {
    if (root_.get_even_ghost() == n) return;
    backup();
    root_.set_raw(n);
}
void g_ptr_set::First(g_ptr_set_node* n) {
    if (first_.get_even_ghost() == n) return;
    backup();
    first_.set_raw(n);
}
void g_ptr_set::Last(g_ptr_set_node* n) {
    if (last_.get_even_ghost() == n) return;
    backup();
    last_.set_raw(n);
}
void g_ptr_set::Size(std::uint32_t n) {
    if (n == size_) return;
    backup();
    size_ = n;
}

namespace {

// An element's identity under the default order: serial, then the store's number. A pointer keeps
// both after its target has turned into a ghost, or even been destroyed.
using Identity = std::pair<std::uint64_t, std::uint32_t>;

// Null gives {0, 0}, the identity of an empty pointer. Pairs compare by serial first: {5, 2} comes
// before {5, 3}, and both before {7, 1}, the same order as g_ptr_comparator.
Identity IdentityOf(const GAtom* atom) {
    if (!atom) return {0, 0};
    return {atom->serial(), atom->molecule() ? atom->molecule()->number() : 0};
}

Identity IdentityOf(const g_ptr_set_node* node) {
    const g_ptr_base& e = node->element_ptr();
    return {e.target_serial(), e.target_store()};
}

int Order(const Identity& a, const Identity& b) {
    return a < b ? -1 : b < a ? 1 : 0;
}

}  // namespace

// The identity path reads only the numbers stored in the node's pointer, so a node can still be
// placed when its element is destroyed. Another comparator is given the atom itself, which is null
// by then.
int g_ptr_set::compare(const GAtom* atom, const g_ptr_set_node* node) const {
    if (byIdentity_) return Order(IdentityOf(atom), IdentityOf(node));
    return (*order_)(atom, node->element_ptr().get_even_ghost());
}

int g_ptr_set::compare(const g_ptr_set_node* a, const g_ptr_set_node* b) const {
    if (byIdentity_) return Order(IdentityOf(a), IdentityOf(b));
    return (*order_)(a->element_ptr().get_even_ghost(), b->element_ptr().get_even_ghost());
}

// With duplicates this returns whichever equal node the descent meets first, not necessarily the
// first in order.
g_ptr_set_node* g_ptr_set::find(const GAtom* atom) const {
    g_ptr_set_node* n = root();
    while (n) {
        const int c = compare(atom, n);
        if (c == 0) return n;
        n = n->child(c < 0 ? -1 : 1);
    }
    return nullptr;
}

// The first node in tree order that is not below atom, or null when all are below. With elements
// ranked 2, 4, 4, 7, asking for 4 gives the first 4, where upper_bound gives 7.
g_ptr_set_node* g_ptr_set::lower_bound(const GAtom* atom) const {
    g_ptr_set_node* best = nullptr;
    for (g_ptr_set_node* n = root(); n;) {
        if (compare(atom, n) <= 0) {
            best = n;
            n = n->child(-1);
        } else {
            n = n->child(1);
        }
    }
    return best;
}

g_ptr_set_node* g_ptr_set::upper_bound(const GAtom* atom) const {
    g_ptr_set_node* best = nullptr;
    for (g_ptr_set_node* n = root(); n;) {
        // Strictly below, so equal nodes send the search right and are passed over.
        if (compare(atom, n) < 0) {
            best = n;
            n = n->child(-1);
        } else {
            n = n->child(1);
        }
    }
    return best;
}

// Takes n out of the sequence only; the tree is not touched. Both neighbours are read before
// anything is written, and n ends with no sequence links, as g_link requires of a node that
// leaves.
void g_ptr_set::Unlink(g_ptr_set_node* n) {
    g_ptr_set_node* p = n->prev();
    g_ptr_set_node* x = n->next();
    if (p) p->next(x); else First(x);
    if (x) x->prev(p); else Last(p);
    n->prev(nullptr);
    n->next(nullptr);
}

// Places n in the sequence by kind and answers the kind to report.
int g_ptr_set::Link(g_ptr_set_node* n, int kind, g_ptr_set_node* relative) {
    // Kind 2 is the front, 3 after relative, 4 before relative, and anything else the end. Without
    // a relative, 3 and 4 also mean the end. n must not be in the sequence already.
    if ((kind == 3 || kind == 4) && !relative) kind = 1;
    if (kind == 2) {
        g_ptr_set_node* f = first();
        n->next(f);
        if (f) f->prev(n); else Last(n);
        First(n);
        return 2;
    }
    if (kind == 3 || kind == 4) {
        g_ptr_set_node* before = kind == 3 ? relative : relative->prev();
        g_ptr_set_node* after = kind == 3 ? relative->next() : relative;
        n->prev(before);
        n->next(after);
        if (before) before->next(n); else First(n);
        if (after) after->prev(n); else Last(n);
        // The answer names the place reached, not the one asked for: in A B, kind 3 after B
        // answers 1, and kind 4 before A answers 2.
        return !before ? 2 : !after ? 1 : kind;
    }
    g_ptr_set_node* l = last();
    n->prev(l);
    if (l) l->next(n); else First(n);
    Last(n);
    return 1;
}

// Puts the node in the tree and counts it, but leaves it out of the sequence: the caller must Link
// it. The value is used only when the set holds pairs.
g_ptr_set_node* g_ptr_set::AddNode(GAtom* atom, GAtom* value) {
    backup();
    g_ptr_set_node* n = (shape_ & kPairs) != 0 ? molecule()->create<g_ptr_map_node>(this, atom, behaviors_,
                                                                                    value, valueBehaviors_)
                                               : molecule()->create<g_ptr_set_node>(this, atom, behaviors_);
    Head head{this};
    g_avl::AvlInsert<g_ptr_set_links>(head, n);
    Size(size_ + 1);
    return n;
}

// A relative that is not a member makes the call fail rather than append.
g_ptr_set_node* g_ptr_set::insert(GAtom* atom, int kind, GAtom* relative) {
    if (atom == relative) return nullptr;
    g_ptr_set_node* rel = nullptr;
    if (relative && !(rel = find(relative))) return nullptr;
    return insert_at(atom, kind, rel);
}

g_ptr_set_node* g_ptr_set::insert_at(GAtom* atom, int kind, g_ptr_set_node* rel, GAtom* value) {
    // Null means that nothing was changed. A node of another set is refused as the relative, since
    // linking beside it would join two sequences.
    if (!atom || atom->is_ghost() || (rel && rel->set() != this)) return nullptr;
    g_ptr_set_node* n = allows_duplicates() ? nullptr : find(atom);
    // Kind 0 only adds, so an existing member is refused; other kinds move it. A member cannot be
    // placed relative to itself. A move keeps the node's value and ignores the one passed in.
    if (n && (kind == 0 || n == rel)) return nullptr;
    // A member that moves: where it stood, for undo to report it back there.
    const bool moved = n != nullptr;
    g_ptr_call_data was;
    if (moved) {
        g_ptr_set_node* p = n->prev();
        g_ptr_set_node* x = n->next();
        // Must be read before Unlink clears the links. In A B C, B is noted as kind 3 with
        // relative A, A as kind 2 and C as kind 1.
        was.kind = !p ? 2 : !x ? 1 : 3;
        was.element.set_raw(atom);
        was.value.set_raw(n->value());
        was.location_id = n->serial();
        if (p && x) {
            was.relative.set_raw(p->element());
            was.relative_location_id = p->serial();
        }
        Unlink(n);
    } else {
        n = AddNode(atom, value);
    }
    g_ptr_call_data data;
    data.kind = Link(n, kind, rel);
    data.element.set_raw(atom);
    data.value.set_raw(n->value());
    data.location_id = n->serial();
    if (rel) {
        data.relative.set_raw(rel->element());
        data.relative_location_id = rel->serial();
    }
    if (moved)
        CallMovedCallbacks(&data, was);
    else
        call_element_added_callbacks(&data, 1);
    return n;
}

// Null atoms, and repeats where duplicates are not allowed, are skipped silently. No replay record
// is made either, so undo reports nothing to listeners for this addition.
void g_ptr_set::append_without_callbacks(GAtom* atom, GAtom* value) {
    if (!atom || (!allows_duplicates() && find(atom))) return;
    Link(AddNode(atom, value), 1, nullptr);
}

void g_ptr_set::remove_node(g_ptr_set_node* node) {
    if (!node || node->set() != this) return;
    // Callbacks run in the middle of the removal and the node is used after them, so both are held
    // to the end of the call.
    g_life_preserver keepNode(node);
    g_life_preserver keepElement(node->element());
    g_ptr_call_data data;
    data.element = node->element_ptr();
    data.value.set_raw(node->value());
    data.location_id = node->serial();
    if (g_ptr_set_node* p = node->prev()) {
        // A middle node is described by the neighbour before it: in A B C, removing B reports kind
        // 4 with relative A, C kind 1, and A, or an only element, kind 2.
        data.kind = node->next() ? 4 : 1;
        if (data.kind == 4) {
            data.relative.set_raw(p->element());
            data.relative_location_id = p->serial();
        }
    } else {
        data.kind = 2;
    }
    call_element_pre_remove_callbacks(&data, 1);
    // A callback may have removed the node already; going on would unlink and count it twice.
    if (node->set() != this) return;
    backup();
    Unlink(node);
    Head head{this};
    g_avl::AvlRemove<g_ptr_set_links>(head, node);
    Size(size_ - 1);
    // Detached before its element is cleared: should forgetting the element lead back here, the
    // test of node->set() in forget and remove_node stops a second removal.
    node->set(nullptr);
    node->clear_element();  // an owning set forgets the element here
    g_forget(node);
    call_element_removed_callbacks(&data, 1);
}

// Asks for the last node afresh each time, since callbacks may change the sequence. Without such
// changes, A B C reports C and B as kind 1 and A as kind 2.
void g_ptr_set::clear() {
    while (g_ptr_set_node* n = last()) remove_node(n);
}

void g_ptr_set::pre_forget(const g_forget_event& event, g_ptr_set_node* node) {
    // The node becomes the event's source, which is how forget recognises it. The event goes to
    // the container's owner atom if there is one, else to the container, else to the set itself.
    g_forget_event passed{event.forgotten, event.pointer, node, nullptr};
    if (owner_) {
        passed.via = owner_;
        if (GAtom* holder = owner_->owner()) {
            holder->forget(passed);
            return;
        }
        owner_->forget(passed);
        return;
    }
    forget(passed);
}

void g_ptr_set::forget(const g_forget_event& event) {
    // A source that is no node, or a node that has already left this set, falls through to GAtom.
    auto* node = dynamic_cast<g_ptr_set_node*>(event.source);
    if (node && node->set() == this)
        remove_node(node);
    else
        GAtom::forget(event);
}

// ---- callbacks -------------------------------------------------------------------------------

namespace {
using SetRecord = g_replay_record<g_ptr_set, g_ptr_call_data>;

// A move of a member within the sequence: it stays in the set, so each replay reports it leaving
// one place (pre-remove) and taking the other (added), never removed.
class SetMoveRecord : public g_tentative_time_step {
public:
    SetMoveRecord(g_ptr_set* set, const g_ptr_call_data& now, const g_ptr_call_data& was)
        : now_(now), was_(was) {
        set_.set_raw(set);
        // Paired with the decrement in the destructor, which is skipped if the set can no longer
        // be reached.
        set->increment_system_count();
    }
    ~SetMoveRecord() override {
        if (g_ptr_set* s = Target()) s->decrement_system_count();
    }
    SetMoveRecord(const SetMoveRecord&) = delete;
    SetMoveRecord& operator=(const SetMoveRecord&) = delete;

    // If B of A B C moved to the front, undo reports it leaving the front and then arriving after
    // A; redo reports it leaving its place after A and arriving at the front.
    void pre_undo() override { Tell(now_.reversed(), &g_ptr_set::call_element_pre_remove_callbacks); }
    void post_undo() override { Tell(was_, &g_ptr_set::call_element_added_callbacks); }
    void pre_redo() override { Tell(was_.reversed(), &g_ptr_set::call_element_pre_remove_callbacks); }
    void post_redo() override { Tell(now_, &g_ptr_set::call_element_added_callbacks); }
    bool changes_state() const override { return false; }

private:
    g_ptr_set* Target() const { return static_cast<g_ptr_set*>(set_.get_even_ghost()); }
    // Takes data by value: the relative may be dropped below, and the stored record must stay
    // whole for the next replay.
    void Tell(g_ptr_call_data data, void (g_ptr_set::*fn)(g_ptr_call_data*, int)) {
        g_ptr_set* s = Target();
        if (!s || !data.live()) return;
        // A place named by an element that has gone since.
        if (data.relative_location_id && !data.relative_reachable()) {
            data.clear_relative();
            data.relative_location_id = 0;
            // Kinds 3 and 4 mean nothing without a relative; 1 and 2 name an end and stay as they
            // are.
            if (data.kind == 3 || data.kind == 4) data.kind = 6;
        }
        (s->*fn)(&data, 0);
    }

    g_ptr<GAtom> set_{kPtrNone};
    g_ptr_call_data now_;
    g_ptr_call_data was_;
};
}  // namespace

void g_ptr_set::CallMovedCallbacks(g_ptr_call_data* now, const g_ptr_call_data& was) {
    GAtom* holder = owner_ ? owner_->owner() : this;
    if (molecule() && molecule()->records() && holder && !holder->is_ghost())
        molecule()->add_time_step(std::make_unique<SetMoveRecord>(this, *now, was));
    // Passes record as false because the move has its own record; an ordinary one would make undo
    // report the element as removed.
    Callbacks(g_callback_group::added, now, 1, false);
}

// Only live changes are recorded: replays pass live as 0, so they do not record themselves again.
// The record is made before listeners run, and the set's own listeners hear before the
// container's.
void g_ptr_set::Callbacks(g_callback_group::Kind kind, g_ptr_call_data* data, int live, bool record) {
    GAtom* holder = owner_ ? owner_->owner() : this;
    if (record && live == 1 && molecule() && molecule()->records() && holder && !holder->is_ghost())
        SetRecord::record(this, *data, kind == g_callback_group::added);
    call_callbacks(kind, this, data);
    if (owner_) owner_->call_callbacks_of(kind, data);
}

void g_ptr_set::call_element_added_callbacks(g_ptr_call_data* data, int live) {
    Callbacks(g_callback_group::added, data, live, true);
}
// Not recorded, because the removed call that follows makes the one record for the removal.
void g_ptr_set::call_element_pre_remove_callbacks(g_ptr_call_data* data, int live) {
    Callbacks(g_callback_group::pre_remove, data, live, false);
}
void g_ptr_set::call_element_removed_callbacks(g_ptr_call_data* data, int live) {
    Callbacks(g_callback_group::removed, data, live, true);
}
