/*
 * Derives a vector's matrix from two locations that it owns as children. Create tests the pair,
 * makes the vector and then takes over the locations; initialize restores that ownership where it
 * is missing. Update generates from the same two pointers, and entry to a document passes through
 * the vector first, then base, then tip.
 */
#include "entities/planes/ZVVector2P.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

ZVVector2P::ZVVector2P() = default;

ZVVector2P::ZVVector2P(ZVBase* parent, const ZVEntityAttrib& attrib, double scale, ZVLocation* base, ZVLocation* tip)
    : zv_stored(parent, attrib, scale) {
    // Only the pointers are stored here; the parent links are set by Create, or by initialize.
    loc1_ = base;
    loc2_ = tip;
    ZVMatrix m;
    if (Generate(m) == 0) (void)SetNetMatrix(m, false);
}

int ZVVector2P::Create(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, double scale, ZVLocation* base,
                       ZVLocation* tip, ZVVector2P*& made) {
    made = nullptr;
    ZVMatrix m;
    // Must precede creation and reparenting, so that a refused pair leaves the locations with
    // their present parents.
    if (const int rc = GenerateVector(base, tip, m); rc != 0) return rc;
    made = store.create<ZVVector2P>(parent, attrib, scale, base, tip);
    // The locations tell their owner of every change.
    (void)base->Reparent(made);
    (void)tip->Reparent(made);
    return 0;
}

void ZVVector2P::stream(g_stream& s) {
    ZVVector::stream(s);
    s << loc1_ << loc2_;
}

void ZVVector2P::initialize() {
    ZVVector::initialize();
    for (ZVLocation* loc : {loc1_.get(), loc2_.get()})
        if (loc && loc->Parent() != this) (void)loc->Reparent(this);
}

int ZVVector2P::Generate(ZVMatrix& m) const { return GenerateVector(loc1_.get(), loc2_.get(), m); }

void ZVVector2P::Update(const ZVBase*) {
    ZVMatrix m;
    const int rc = Generate(m);
    Regenerated(rc, m);
}

bool ZVVector2P::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVVector::OnAddToDocument(doc)) return false;
    if (ZVLocation* loc = loc1_.get()) loc->OnAddToDocument(doc);
    // The first location may have found its entity gone and taken the vector with it.
    if (is_ghost()) return false;
    if (ZVLocation* loc = loc2_.get()) loc->OnAddToDocument(doc);
    // Asked again because adding the second location may also have turned the vector into a ghost.
    return !is_ghost();
}

int ZVVector2P::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVVector::AddToTree(node, item);
    // The returned row becomes the parent of the two entries below, which nests them under
    // Positions.
    const int row = node->InsertItem("Positions", item);
    node->InsertItem("Base", row, ZVDoctorNode::TreeText(loc1_.get()).c_str());
    node->InsertItem("Tip", row, ZVDoctorNode::TreeText(loc2_.get()).c_str());
    return 0;
}
