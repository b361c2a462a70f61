/*
 * Answers an object's questions about its surroundings by asking its parent. Display state, level,
 * layout, drawing instance and coordinates go one link up at a time through a ParentStep, until an
 * override answers or the links end and the default stands. The document is found the same way and
 * then cached. FindParentCycle looks for circles in the links of atoms just read, since such a
 * walk would find no end in one. The rest builds verify text, whose running line number also
 * numbers the published macro values, and browser rows.
 */
#include "entities/object/ZVBase.h"

#include "base/ZVAssert.h"
#include "base/ZVResultCode.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVNumberedValues.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

ZVBase::ZVBase() = default;

ZVBase::ZVBase(ZVBase* parent) { parent_.set_raw(parent); }

ZVBase::ZVBase(const ZVBase& other) : zv_stored(other) { parent_.set_raw(other.parent_.get_even_ghost()); }

ZVBase& ZVBase::operator=(const ZVBase& other) {
    if (this == &other) return *this;
    GAtom::operator=(other);
    document_ = other.document_;
    guard_ = other.guard_;
    // The keys belong to one object through a unique_ptr, so they are cloned; a later change to
    // either object's keys leaves the other's alone.
    keys_ = other.keys_ ? std::make_unique<Keys>(*other.keys_) : nullptr;
    parent_ = other.parent_;
    return *this;
}

ZVBase::~ZVBase() = default;

void ZVBase::stream(g_stream& s) {
    GAtom::stream(s);
    s << parent_;
}

void ZVBase::call_update_callbacks(void* data, bool undoing) {
    // The guard word is the update guard: an object in the middle of its own update propagation
    // is not redrawn by the undo replay.
    if (!undoing || guard_ == 0) {
        OnUpdate();
        if (undoing) OnReplayed();
    }
    GAtom::call_update_callbacks(data, undoing);
}

void ZVBase::live_to_ghost() {
    // OnDestroy runs while the object is still live, so that overrides can use its keys and parent
    // link.
    OnDestroy();
    GAtom::live_to_ghost();
}

// The pattern of the questions below: the virtual call on the parent repeats the step there, so
// the nearest ancestor with its own override decides. An object without a parent is not displayed.
bool ZVBase::Displayed() const {
    const ParentStep p(this);
    return p && p->Displayed();
}

int ZVBase::AddToHDB(bool) { return 0; }

Events ZVBase::RemoveSolidHole(bool) { return static_cast<Events>(29); }

void ZVBase::Update(const ZVBase*) {}

int ZVBase::Export(ZVStdioFile*, unsigned char, int) { return -1; }
int ZVBase::Import(ZVStdioFile*, unsigned char, int) { return -1; }

void ZVBase::AddEntities(ZVAtomSet<ZVEntity>&) {}

bool ZVBase::IsDisplayed() const {
    const ParentStep p(this);
    return p && p->IsDisplayed();
}

bool ZVBase::IsSelectable() const {
    const ParentStep p(this);
    return p && p->IsSelectable();
}

bool ZVBase::IsRefDisplayed() const {
    const ParentStep p(this);
    return p && p->IsRefDisplayed();
}

ZVLevel* ZVBase::GetLevel() const {
    const ParentStep p(this);
    return p ? p->GetLevel() : nullptr;
}

bool ZVBase::GetLevelLabel(std::string& name, std::string& number) const {
    const ParentStep p(this);
    return p && p->GetLevelLabel(name, number);
}

ZVLayout* ZVBase::GetLayout() const {
    const ParentStep p(this);
    return p ? p->GetLayout() : nullptr;
}

ZVDrawInst* ZVBase::GetDrawInst() const {
    const ParentStep p(this);
    return p ? p->GetDrawInst() : nullptr;
}

// Every evaluation passes through these; an empty parent link needs no look-up in the store.
void ZVBase::ToWorld(ZVCoord& p) const {
    if (parent_.is_null()) return;
    if (const ParentStep q(this); q) q->ToWorld(p);
}
// The matrix is changed in place by whichever ancestors override this; with no parent it stays as
// it came.
void ZVBase::ToWorld(ZVMatrix& m) const {
    if (const ParentStep q(this); q) q->ToWorld(m);
}
void ZVBase::FromWorld(ZVCoord& p) const {
    if (const ParentStep q(this); q) q->FromWorld(p);
}
void ZVBase::FromWorld(ZVMatrix& m) const {
    if (const ParentStep q(this); q) q->FromWorld(m);
}
void ZVBase::VectorToWorld(ZVCoord& v) const {
    if (parent_.is_null()) return;
    if (const ParentStep q(this); q) q->VectorToWorld(v);
}
void ZVBase::VectorFromWorld(ZVCoord& v) const {
    if (const ParentStep q(this); q) q->VectorFromWorld(v);
}

int ZVBase::Reparent(ZVBase* parent) {
    ZVBase* old = Parent();
    if (parent != old) {
        // The old parent hears of the move while the child still links to it.
        if (old) old->Reparenting(this);
        // The backup comes before the link is written, so that the saved state still names the old
        // parent.
        backup();
        parent_.set(parent);
    }
    // Reached for an unchanged parent too, so a call with the same parent still offers the object
    // to its document. When the document refuses, 29 is returned with the new link already set.
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc) return 0;
    return OnAddToDocument(doc) ? 0 : kZVInvalid;
}

void ZVBase::ParkParentLinks(const std::vector<ZVBase*>& objects) {
    std::vector<g_ptr_base*> links;
    links.reserve(objects.size());
    for (ZVBase* o : objects) links.push_back(&o->parent_);
    g_ptr_base::park_all(links);
}

bool ZVBase::OnAddToDocument(ZVDocumentContext* doc) {
    document_ = doc;
    return true;
}

bool ZVBase::OnCleanObject(std::string&) {
    backup();
    return true;
}

ZVDocumentContext* ZVBase::GetDocumentContext() const {
    // Only a document that was found ends the look-up for good: an object outside a document walks
    // its chain again on each call.
    if (!document_) LookupDocument();
    return document_;
}

ZVPartDoc* ZVBase::GetDocument() const {
    ZVDocumentContext* doc = GetDocumentContext();
    return doc ? doc->PartDocument() : nullptr;
}

ZVPartDoc* ZVBase::CachedDocument() const {
    return document_ ? document_->PartDocument() : nullptr;
}

void ZVBase::LookupDocument() const {
    // The parent caches its own answer in turn, so one walk fills in the document for each object
    // passed on the way.
    if (const ParentStep p(this); p) document_ = p->GetDocumentContext();
}

// ---- parent chains

namespace {
// Shared by all walks on the thread: a walk started inside another one counts on from the outer
// depth.
thread_local int parentWalkDepth = 0;
}  // namespace

ZVBase::ParentStep::ParentStep(const ZVBase* object) {
    // The count goes up even when the bound is passed, because the destructor takes one off in
    // either case. Step 1000 still gets its parent; step 1001 is left with null.
    if (++parentWalkDepth > kMaxParentDepth) {
#ifndef NDEBUG
        ZV_ASSERT(false, "a walk up the parent chain runs in a circle");
#endif
        return;
    }
    parent_ = object->Parent();
}

ZVBase::ParentStep::~ParentStep() {
    --parentWalkDepth;
}

// Each chain is followed until it reaches an atom already known to end well, leaves the atoms
// read, or ends; the atoms on the way are marked as they are passed, so that meeting a mark of
// the walk in progress is a circle. Every atom is passed once.
std::optional<std::string> ZVBase::FindParentCycle(const std::vector<GAtom*>& atoms) {
    if (atoms.empty()) return std::nullopt;
    // The atoms must all lie in this one store, since from here on they are told apart by serial
    // alone.
    const ZVStore* store = atoms.front()->molecule();
    std::uint64_t low = UINT64_MAX, high = 0;
    for (const GAtom* a : atoms) {
        low = std::min(low, a->serial());
        high = std::max(high, a->serial());
    }
    enum : std::uint8_t { kUnseen, kOnWalk, kEndsWell };
    // One byte for each serial from low to high: serials 100 to 104 take five, and serial 102 is
    // at index 2. Gaps between the serials take space as well.
    std::vector<std::uint8_t> state(high - low + 1, kUnseen);
    std::vector<std::uint64_t> walk;
    for (GAtom* a : atoms) {
        const ZVBase* start = downcast(a);
        if (!start || state[start->serial() - low] != kUnseen) continue;
        walk.clear();
        std::uint64_t serial = start->serial();
        for (;;) {
            std::uint8_t& s = state[serial - low];
            if (s == kEndsWell) break;
            // With links 4 to 5, 5 to 6 and 6 to 5, a walk from 4 marks 4, 5 and 6 and then meets
            // 5 again. The text names 5, where the circle closes, not 4, where the walk began.
            if (s == kOnWalk) {
                const ZVBase* circle = downcast(store->atom(serial));
                std::string what = "a " + circle->type().class_name();
                if (const ZVEntity* e = circle->GetEntityPtr())
                    what += " (entity ID " + std::to_string(e->GetID()) + ")";
                return what;
            }
            s = kOnWalk;
            walk.push_back(serial);
            const ZVBase* b = downcast(store->atom(serial));
            const g_ptr_base& up = b->parent_;
            // The range test keeps the index into the state table valid, and the downcast ensures
            // that the next round finds a ZVBase at that serial, which it uses without a null
            // check.
            if (up.is_null() || up.target_store() != store->number() || up.target_serial() < low ||
                up.target_serial() > high || !downcast(store->atom(up.target_serial())))
                break;
            serial = up.target_serial();
        }
        // No mark of a finished walk stays at kOnWalk, or a later chain joining this one would be
        // taken for a circle.
        for (std::uint64_t w : walk) state[w - low] = kEndsWell;
    }
    return std::nullopt;
}

std::string ZVBase::TreeText() const { return ZVDoctorNode::TreeText(this); }

// ---- verify text

namespace {

std::string CatalogFormat(unsigned id, std::initializer_list<ZVTextArg> values) {
    std::string line = ZVWinApp::FormatString(id, values);
    // Catalogue strings may or may not bring their own line end; an empty one yields a bare line
    // break.
    if (line.empty() || line.back() != '\n') line += "\r\n";
    return line;
}

// Turns -3e-9, and also -0.0, into plain 0, while 2e-8 stays as it is.
double SnapZero(double v) { return std::fabs(v) <= 1e-8 ? 0.0 : v; }

}  // namespace

int ZVBase::OnVerifyEntity(std::string& text, int&) {
    text += GetTypeString();
    text += "\r\n";
    const ZVLevel* level = GetLevel();
    int steps = 0;
    // A loop rather than nested calls, so it counts its steps against kMaxParentDepth itself.
    for (const ZVBase* p = Parent(); p && ++steps <= kMaxParentDepth; p = p->Parent()) {
        text += CatalogFormat(536, {p->GetTypeString()});
        // Tested after the line is written, so the level is the last ancestor listed. Without a
        // level the list runs to the top of the chain. Comparing bare addresses relies on the
        // ZVBase part lying at the start of a level.
        if (static_cast<const void*>(p) == static_cast<const void*>(level)) break;
    }
    if (level) AppendLevelVerifyLine(text);
    return 0;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, double value, int& line) {
    value = SnapZero(value);
    text += CatalogFormat(id, {value, line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), value);
    ++line;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, int index, double value, int& line) {
    value = SnapZero(value);
    text += CatalogFormat(id, {index, value, line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), value);
    ++line;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, int value, int& line) {
    text += CatalogFormat(id, {value, line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), value);
    ++line;
}

void ZVBase::AddVerifyValue(std::string& text, unsigned id, unsigned long value, int& line) {
    text += CatalogFormat(id, {static_cast<long long>(value), line});
    ZVNumberedValues::Set(static_cast<unsigned>(line), static_cast<double>(value));
    ++line;
}

void ZVBase::AddVerifyValues(std::string& text, unsigned headingId, unsigned firstId, int n, const ZVCoord& p,
                             int& line) {
    // A heading id of 0 leaves the heading out; the heading takes no line number.
    if (headingId != 0) text += CatalogFormat(headingId, {});
    const double v[3] = {p.x(), p.y(), p.z()};
    for (unsigned i = 0; i < 3; ++i) AddVerifyValue(text, firstId + i, n, v[i], line);
}

ZVCoord ZVBase::WorldToCPlaneDisplay(const ZVCoord& world) const {
    ZVCoord p = world;
    // Without a document the point is returned in world coordinates.
    if (const ZVDocumentContext* doc = GetDocumentContext()) doc->WorldToCPlaneDisplay(p);
    return p;
}

// ---- browser rows

int ZVBase::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(Type.class_name(), item);
    node->InsertItem("Parent", row, ZVDoctorNode::TreeText(Parent()).c_str());
    char doc[24];
    // Uses the cached document only, so that showing a row does not itself start a look-up and
    // change what the object holds.
    std::snprintf(doc, sizeof doc, "0x%p", static_cast<const void*>(CachedDocument()));
    node->InsertItem("PartDoc", row, doc);
    node->InsertItem("SKey", row, GetSegmentKey(false));
    node->InsertItem("RSKey", row, GetSegmentKey(true));
    node->InsertItem("GKey", row, GetGeometryKey(false));
    node->InsertItem("RGKey", row, GetGeometryKey(true));
    return 0;
}
