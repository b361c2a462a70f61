/*
 * Keeps one element of a tree together with its links, and derives from the element a flag,
 * viaRef_, that decides how nodes are compared. Changes made through the setters first compare
 * with the stored value and then call backup() before writing, so an unchanged value costs no
 * backup. What the node may answer about ownership, or do when its element is forgotten, depends
 * on the tree it points to, which tree() reports as null for a ghost.
 */
#include "core/ZVAvlTreeNode.h"

#include "core/ZVAvlTree.h"
#include "platform/objstore/g_avl.h"
#include "platform/objstore/g_stream.h"

namespace {
struct Links {
    static ZVAvlTreeNode* child(ZVAvlTreeNode* n, int side) { return n->child(side); }
    static ZVAvlTreeNode* parent(ZVAvlTreeNode* n) { return n->parent(); }
};
}  // namespace

ZVAvlTreeNode::ZVAvlTreeNode() : contents_(kPtrStandard) {}

// The flags are adjusted on the way in: kPtrOwns | kPtrDepends, for instance, is stored as
// kPtrOwns | kPtrElement.
ZVAvlTreeNode::ZVAvlTreeNode(ZVAvlTree* tree, const zv_ptr_base& element, std::uint8_t behaviors)
    : contents_(element, static_cast<std::uint8_t>((behaviors & ~kPtrDepends) | kPtrElement)) {
    tree_.set_raw(tree);
    NoteKey();
}

ZVAvlTreeNode::ZVAvlTreeNode(ZVAvlTree* tree, const zv_ptr_base& element, std::uint8_t behaviors, bool viaRef)
    : viaRef_(viaRef), contents_(static_cast<std::uint8_t>((behaviors & ~kPtrDepends) | kPtrElement)) {
    // What zv_ptr_base's copy with flags does, from the answer given: a reference is owned.
    if (viaRef) contents_.behaviors(static_cast<std::uint8_t>(contents_.base_behavior() | kPtrOwns));
    // Copying store and serial as plain numbers gives the pointer its target; viaRef_ comes from
    // the caller, so NoteKey is not called.
    const g_ptr_base& p = element.library_ptr();
    contents_.library_ptr().set_raw(p.target_store(), p.target_serial());
    tree_.set_raw(tree);
}

// Must follow each change of contents_: a stale flag would make compare_keys choose the wrong
// comparison and misplace the node in the order.
void ZVAvlTreeNode::NoteKey() { viaRef_ = zv_ptr_base::is_ent_ref(contents_.library_ptr().get_even_ghost()); }

ZVAvlTreeNode::ZVAvlTreeNode(const ZVAvlTreeNode& other)
    : zv_stored(other), viaRef_(other.viaRef_), contents_(other.contents_) {}

ZVAvlTreeNode& ZVAvlTreeNode::operator=(const ZVAvlTreeNode& other) {
    GAtom::operator=(other);
    // Goes through the setter so that the old element is backed up and viaRef_ is derived again;
    // links and tree stay this node's own.
    contents(other.contents_);
    return *this;
}

void ZVAvlTreeNode::stream(g_stream& s) {
    GAtom::stream(s);
    s << contents_ << left_ << right_ << parent_ << balance_ << tree_ << viaRef_;
}

// A ghost keeps the tree it was made in (undo of its creation leaves its fields as they were),
// which may be gone by now.
ZVAvlTree* ZVAvlTreeNode::tree() const {
    if (is_ghost()) return nullptr;
    GAtom* t = tree_.get();
    return t && !t->is_ghost() ? static_cast<ZVAvlTree*>(t) : nullptr;
}

bool ZVAvlTreeNode::is_internal() const {
    const ZVAvlTree* t = tree();
    // The root has no parent, so it has to be recognised by the tree's own root pointer.
    return t && (parent() || t->root() == this);
}

void ZVAvlTreeNode::left(ZVAvlTreeNode* n) { SetLink(left_, n); }
void ZVAvlTreeNode::right(ZVAvlTreeNode* n) { SetLink(right_, n); }
void ZVAvlTreeNode::parent(ZVAvlTreeNode* n) { SetLink(parent_, n); }
void ZVAvlTreeNode::tree(ZVAvlTree* t) {
    SetLink(tree_, static_cast<GAtom*>(t));
}

void ZVAvlTreeNode::balance_factor(std::int8_t b) {
    if (b == balance_) return;
    backup();
    balance_ = b;
}

void ZVAvlTreeNode::contents(const zv_ptr_base& element) {
    // Only the target is compared: the same target with different flags changes nothing here.
    if (contents_.library_ptr().same_target(element.library_ptr())) return;
    backup();
    contents_ = element;
    NoteKey();
}

void ZVAvlTreeNode::clear_contents() {
    if (contents_.value_is_null()) return;
    backup();
    contents_.Null();
    viaRef_ = false;
}

void ZVAvlTreeNode::behaviors(std::uint8_t flags) {
    // An owning pointer keeps kPtrOwns even when flags lacks it.
    const std::uint8_t b =
        static_cast<std::uint8_t>((flags & ~kPtrDepends) | (contents_.library_ptr().behaviors() & kPtrOwns));
    if (b == contents_.library_ptr().behaviors()) return;
    backup();
    contents_.behaviors(b);
}

ZVAvlTreeNode* ZVAvlTreeNode::prev_in_tree() const {
    return g_avl::AvlStep<Links>(const_cast<ZVAvlTreeNode*>(this), -1);
}
ZVAvlTreeNode* ZVAvlTreeNode::next_in_tree() const {
    return g_avl::AvlStep<Links>(const_cast<ZVAvlTreeNode*>(this), 1);
}

void ZVAvlTreeNode::high_level_stream(g_stream& s) {
    s.collection_element(contents_.library_ptr());
    if (s.is_reading()) NoteKey();
}

bool ZVAvlTreeNode::is_owned_by(const GAtom* atom) const {
    ZVAvlTree* t = tree();
    return t && (t == atom || t->is_owned_by(atom));
}

bool ZVAvlTreeNode::owns_target_of(const g_ptr_base& pointer) const {
    if (pointer.owns_target()) return true;
    // The tree's ownership extends to the element pointer alone; other pointers answer by their
    // own flag.
    if (&pointer != &contents_.library_ptr()) return false;
    const ZVAvlTree* t = tree();
    return t && (t->behaviors() & kPtrOwns) != 0;
}

void ZVAvlTreeNode::forget(const g_forget_event& event) {
    if (event.pointer != &contents_.library_ptr() || event.via) {
        GAtom::forget(event);
        return;
    }
    // Both are held because pre_forget can take this node out of its tree, and the code after it
    // still reads the node.
    g_life_preserver keepNode(this);
    ZVAvlTree* t = tree();
    g_life_preserver keepTree(t);
    if (t) t->pre_forget(event, this);
    // The tree normally removes the node; a node still in use keeps no dead element.
    if (!is_ghost() && contents_.library_ptr().same_target(g_ptr_base(event.forgotten, 0))) clear_contents();
}
