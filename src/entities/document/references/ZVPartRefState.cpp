/*
 * Keeps the part's register of references in step with this reference as it is copied, rebound,
 * deleted, restored or destroyed, and sets its display state, with backup() run before each such
 * change.
 */
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"


ZVPartRef::~ZVPartRef() {
    if (part_) part_->UnregisterPartRef(this);
}

std::unique_ptr<GAtom> ZVPartRef::copy() const {
    auto copied = std::make_unique<ZVPartRef>(*this);
    // Registration goes by object address, so the original's entry does not cover the copy.
    if (copied->part_) copied->part_->RegisterPartRef(copied.get());
    return copied;
}

void ZVPartRef::BindPart(ZVPartDoc* part) {
    if (part == part_) {
        if (part) part->RegisterPartRef(this);
        return;
    }
    if (part_) part_->UnregisterPartRef(this);
    part_ = part;
    // Reached only when the part really changes; rebinding to the same part registers again but
    // keeps the cache.
    cache_.clear();
    if (part_) part_->RegisterPartRef(this);
}

void ZVPartRef::Hide(bool hide) {
    if (hide == hidden_) return;
    backup();
    hidden_ = hide;
}

void ZVPartRef::Suppress(bool suppress) {
    if (suppress == suppressed_) return;
    backup();
    suppressed_ = suppress;
}

namespace {
ZVPartRef::Mover g_mover = nullptr;
}  // namespace

void ZVPartRef::SetMover(Mover mover) {
    g_mover = mover;
}

Events ZVPartRef::Move(const ZVCoord&) {
    if (!GetDocument() || !g_mover) return static_cast<Events>(13);
    return g_mover(*this);
}

void ZVPartRef::Explode(bool explode) {
    if (explode == exploded_) return;
    backup();
    exploded_ = explode;
}

void ZVPartRef::SetExplodedPos(const ZVCoord& world) {
    backup();
    ZVCoord local = world;
    ZVEntity::FromWorld(local);  // the reference's own axes, before any unit scale or offset
    explodedOffset_ = local;
    hasExplodedOffset_ = true;
}

void ZVPartRef::live_to_ghost() {
    ZVEntity::live_to_ghost();
    cache_.clear();
    // part_ stays set while the reference is a ghost, so ghost_to_live can register with the same
    // part again.
    if (part_) part_->PartRefDeleted(this);
}

void ZVPartRef::ghost_to_live() {
    ZVEntity::ghost_to_live();
    if (part_) part_->RegisterPartRef(this);
}
