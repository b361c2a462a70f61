/*
 * Keeps an ordered list of member entities and passes display, updates, attributes, transforms,
 * copying and deletion on to them. Adding and removing go through add_entity and remove_entity,
 * which keep the list and the members' parent pointers in step. An insertion fires MemberAdded, so
 * a new member is drawn without a separate call. A rigid transform goes to the collection's own
 * matrix, and BurstTo later pushes that matrix down into the members. Loops run over the vector
 * from entities(), a separate copy, so a member may leave the list while a loop is under way.
 */
#include "entities/structure/ZVCollection.h"

#include "base/ZVResultCode.h"
#include "core/zv_ptr_call_data.h"
#include "modeller/ZVModellerShape.h"
#include "entities/object/ZVDeleteWarningPass.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <algorithm>

// A constructor that left out HookDisplay would give a collection whose later members are not
// drawn when they are inserted.
ZVCollection::ZVCollection() { HookDisplay(); }
ZVCollection::ZVCollection(ZVBase* parent) : zv_stored(parent) { HookDisplay(); }
ZVCollection::ZVCollection(ZVBase* parent, const ZVEntityAttrib& attrib) : zv_stored(parent, attrib) { HookDisplay(); }
ZVCollection::ZVCollection(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m)
    : zv_stored(parent, attrib, m) {
    HookDisplay();
}
ZVCollection::ZVCollection(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m)
    : zv_stored(attrib, id, m, nullptr) {
    HookDisplay();
}
// Takes only the behaviour flags of the other list, not its elements. The callback registration is
// made anew because it carries this object's own pointer.
ZVCollection::ZVCollection(const ZVCollection& other) : zv_stored(other), entities_(other.entities_.behaviors()) {
    HookDisplay();
}
ZVCollection::~ZVCollection() = default;

// The list follows the entity's fields; the same statements read and write, so their order is the
// record layout.
void ZVCollection::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << entities_;
}

// Draws one newly inserted element. The collection comes from owner, not from the context given at
// registration; a call without data or owner is ignored.
void ZVCollection::MemberAdded(void*, void* callData, GAtom* owner, void*) {
    auto* data = static_cast<g_insertion_call_data*>(callData);
    if (!data || !owner) return;
    PtrSetDisplayAddCallback(nullptr, owner, data->element.CastToGAtom());
}

// Runs in the constructors and again in initialize, so the old registration is dropped before a
// new one is made; otherwise one insertion could draw the member twice.
void ZVCollection::HookDisplay() {
    // A member added to a displayed collection appears at once, in both display variants.
    entities_.remove_element_added_callback(&MemberAdded, nullptr);
    entities_.add_element_added_callback(&MemberAdded, nullptr, this);
}

void ZVCollection::initialize() {
    ZVEntity::initialize();
    HookDisplay();
}

// Turns the entity part into a ghost, then forgets the members if the deletion is live. With
// records() false and undo enabled, nothing is forgotten; with undo off and a lock count of 0, the
// members are. Without a store they are left alone.
void ZVCollection::live_to_ghost() {
    ZVEntity::live_to_ghost();
    ZVStore* store = molecule();
    if (!store) return;
    // While undo or a rejected transaction replays images, the replay itself puts every member
    // back where it was; only a live deletion deletes the members.
    const bool live = store->records() || (!store->undo_enabled() && store->lock_count() == 0);
    if (!live) return;
    for (ZVEntity* e : entities()) g_forget(e);
}

// ---- members

std::vector<ZVEntity*> ZVCollection::entities() const {
    std::vector<ZVEntity*> out;
    out.reserve(entities_.size());
    // Elements that are not entities are skipped, so the result can be shorter than
    // entity_list_size().
    for (auto it = entities_.begin(); it.valid(); ++it)
        if (auto* e = ZVEntity::downcast((*it).CastToGAtom())) out.push_back(e);
    return out;
}

bool ZVCollection::contains_entity(const ZVEntity* e) const {
    return e && entities_.contains(zv_ptr_base(const_cast<ZVEntity*>(e), 2));
}

void ZVCollection::add_entity(ZVEntity* e, int kind, const ZVEntity* position) {
    if (!e || e == this) return;
    // Holds the entity while it is between its old owner's list and this one.
    g_life_preserver keep(e);
    // The parent changes before the insertion, and the outcome is checked: an entity that became a
    // ghost or ended under another parent is not listed. This keeps the rule that a listed member
    // has this collection as its parent.
    e->Reparent(this);
    if (e->is_ghost() || e->Parent() != this) return;
    const zv_ptr_base relative(const_cast<ZVEntity*>(position), 2);
    entities_.insert(zv_ptr_base(e, 2), kind, position ? &relative : nullptr);
}

void ZVCollection::remove_entity(ZVEntity* e) {
    if (!contains_entity(e)) return;
    g_life_preserver keep(e);
    // Erased before the parent changes, so that a Reparenting call for it finds nothing left to
    // remove.
    entities_.erase(zv_ptr_base(e, 2));
    if (e->Parent() == this) e->Reparent(nullptr);
}

void ZVCollection::entity_list_append(const std::vector<ZVEntity*>& list) {
    for (ZVEntity* e : list) add_entity(e);
}

// Members missing from the new list are taken out but not deleted. Going from A, B to B, C leaves
// A without a parent and appends C.
void ZVCollection::entity_list(const std::vector<ZVEntity*>& list) {
    for (ZVEntity* e : entities())
        if (std::find(list.begin(), list.end(), e) == list.end()) remove_entity(e);
    entity_list_append(list);
}

// Deletes the members, whereas entity_list with an empty vector would only release them.
void ZVCollection::entity_list_clear() {
    for (ZVEntity* e : entities()) g_forget(e);
}

void ZVCollection::AddEntities(ZVAtomSet<ZVEntity>& list) { entity_list_append(list.elements()); }

// Drops a child that is changing parent from the list. It leaves the parent pointer alone; calling
// remove_entity here would start a second parent change.
void ZVCollection::Reparenting(ZVBase* child) {
    auto* e = ZVEntity::downcast(child);
    if (e && contains_entity(e)) entities_.erase(zv_ptr_base(e, 2));
}

// ---- propagation

void ZVCollection::GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const {
    ZVEntity::GetReferences(pairs);
    for (ZVEntity* e : entities()) e->GetReferences(pairs);
}

void ZVCollection::UpdateAll() const {
    UpdateAllReferencesOnce();
    // Stops endless recursion when a member's Update leads back to this collection. The references
    // above are handled even on such a nested call, and the previous guard value is put back at
    // the end.
    if (UpdateGuard()) return;
    const unsigned char old = SetGuard(1);
    for (ZVEntity* e : entities()) e->Update(nullptr);
    SetGuard(old);
}

void ZVCollection::UpdateExternal() const {
    ZVEntity::UpdateExternal();
    for (ZVEntity* e : entities()) e->UpdateExternal();
}

// ---- attributes follow the collection

void ZVCollection::SetAttrib(const ZVEntityAttrib& attrib) {
    backup();
    ZVEntity::SetAttrib(attrib);
    for (ZVEntity* e : entities()) e->SetAttrib(attrib);
}

// Sets the collection's colour, then overwrites that of each member. Members' results are ignored,
// so one that refuses does not stop the rest, and the return is 0 regardless. Pen, style and width
// work the same way.
int ZVCollection::SetColor(unsigned char v) {
    backup();
    (void)ZVEntity::SetColor(v);
    for (ZVEntity* e : entities()) (void)e->SetColor(v);
    return 0;
}
int ZVCollection::SetPen(unsigned char v) {
    backup();
    (void)ZVEntity::SetPen(v);
    for (ZVEntity* e : entities()) (void)e->SetPen(v);
    return 0;
}
int ZVCollection::SetStyle(unsigned char v) {
    backup();
    (void)ZVEntity::SetStyle(v);
    for (ZVEntity* e : entities()) (void)e->SetStyle(v);
    return 0;
}
int ZVCollection::SetWidth(unsigned char v) {
    backup();
    (void)ZVEntity::SetWidth(v);
    for (ZVEntity* e : entities()) (void)e->SetWidth(v);
    return 0;
}
// BurstTo compares these flags on the collection and its members to decide whose value wins, so
// setting them on both sides affects a later burst.
void ZVCollection::SetColorFlags(unsigned char f) {
    ZVEntity::SetColorFlags(f);
    for (ZVEntity* e : entities()) e->SetColorFlags(f);
}
void ZVCollection::SetPenFlags(unsigned char f) {
    ZVEntity::SetPenFlags(f);
    for (ZVEntity* e : entities()) e->SetPenFlags(f);
}
void ZVCollection::SetStyleFlags(unsigned char f) {
    ZVEntity::SetStyleFlags(f);
    for (ZVEntity* e : entities()) e->SetStyleFlags(f);
}
void ZVCollection::SetWidthFlags(unsigned char f) {
    ZVEntity::SetWidthFlags(f);
    for (ZVEntity* e : entities()) e->SetWidthFlags(f);
}

// ---- display

void ZVCollection::OnUpdate() {
    if (!GeometryCounted()) {
        ZVEntity::OnUpdate();
        return;
    }
    ZVEntity::DoAddToHDB(false, false);  // clears both counted flags without drawing anything new
    MoveToProperSegment(nullptr);
    DisplayAsNonAssociative();
    ZVGraphicsDB& db = zv_entity_graphics::DB();
    // Rebuilds both display variants, skipping one that has no segment or whose key does not name
    // a segment.
    for (const bool ref : {false, true}) {
        const long key = GetSegmentKey(ref);
        if (key == 0 || db.KindOf(key) != ZVGKeyKind::Segment) continue;
        db.OpenSegmentByKey(key);
        // AddToHDB draws the members again into this segment, so the old geometry has to go first
        // or it would stay beside the new.
        db.FlushContents(".", "geometry");
        AddToHDB(ref);
        db.CloseSegment();
    }
}

int ZVCollection::AddToHDB(bool ref) {
    Segment segment(this, ref);
    ZVEntity::AddToHDB(ref);
    // The const reference keeps the returned vector alive to the end of the function, so its size
    // can set the progress range before the loop.
    const auto& members = entities();
    ZVProgressCtrl progress(10784u /* building the display */, static_cast<unsigned>(members.size()));
    for (ZVEntity* e : members) {
        DisplayObject(ref, e);
        progress.Step();
    }
    return 0;
}

void ZVCollection::RemovedFromHDB(bool ref) {
    if (GetSegmentKey(ref) != 0)
        for (ZVEntity* e : entities()) e->RemovedFromHDB(ref);
    ZVEntity::RemovedFromHDB(ref);
}

int ZVCollection::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    // Starts from an inverted box so that the first member replaces both corners: x ranges 0 to 5
    // and 3 to 9 merge to 0 to 9. Members that return non-zero add nothing. The result is 0 even
    // when no member counted, which shows as min greater than max.
    min = ZVCoord(1e10, 1e10, 1e10);
    max = ZVCoord(-1e10, -1e10, -1e10);
    for (ZVEntity* e : entities()) {
        ZVCoord lo(1e10, 1e10, 1e10), hi(-1e10, -1e10, -1e10);
        if (e->BBox(lo, hi, view, extra) != 0) continue;
        min = ZVCoord(std::min(min.x(), lo.x()), std::min(min.y(), lo.y()), std::min(min.z(), lo.z()));
        max = ZVCoord(std::max(max.x(), hi.x()), std::max(max.y(), hi.y()), std::max(max.z(), hi.z()));
    }
    return 0;
}

void ZVCollection::MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                             bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table) const {
    for (ZVEntity* e : entities()) e->MakeEdges(list, inst, withAttribs, withLiveRef, ref, table);
}

void ZVCollection::MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                              bool plain, bool features, bool deepCopy, bool withLiveRef,
                              const ZVIndirectEntRef* ref, ZVLiveRefTable* table, bool skip) const {
    for (ZVEntity* e : entities())
        e->MakeBodies(list, inst, withAttribs, plain, features, deepCopy, withLiveRef, ref, table, skip);
}

// ---- transform and copy

int ZVCollection::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) {
    if (type == ZVS::Rigid) return ZVEntity::XForm(world, type, points, points2);
    for (ZVEntity* e : entities()) {
        if (e->XForm(world, type, points, points2) == 0 || !GetDocument()) continue;
        // A member that the transform distorts beyond its kind (an arc under one that distorts
        // circles) becomes what it turns into, in its place in the list and in its group; any
        // other member that refuses keeps its place.
        ZVEntity* distorted = e;
        if (ZVEntity::XForm(distorted, world, type, points, points2) != 0) continue;
        // Read while the old member still exists. The value packs two bytes: 0x0305 is passed on
        // below as 3 and 5.
        const std::uint16_t group = e->GetGroup();
        // Inserted right after the old member, which must therefore still be listed; forgetting it
        // first would lose the position.
        add_entity(distorted, 3, e);
        g_forget(e);
        if (group != 0)
            (void)distorted->AddToGroup(static_cast<unsigned char>(group >> 8),
                                        static_cast<unsigned char>(group & 0xFF));
    }
    return 0;
}

int ZVCollection::XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy,
                                  std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2) {
    copy = nullptr;
    ZVStore* store = molecule();
    if (!store) return kZVInvalid;
    auto* made = downcast(store->adopt(this->copy()));
    if (!made) return kZVInvalid;
    copy = made;
    ZVMatrix identity;
    const ZVMatrix* memberMatrix = &world;
    // For a rigid move the copy's own matrix takes the transform and the members are copied with
    // the identity. A shift of 10 would otherwise be applied twice, giving 20.
    if (type == ZVS::Rigid) {
        (void)made->ZVEntity::XForm(world, type, nullptr, nullptr);
        memberMatrix = &identity;
    }
    for (ZVEntity* e : entities()) {
        ZVEntity* memberCopy = nullptr;
        // A member that cannot be copied is left out, and the call still succeeds.
        if (e->XFormCopyEntity(*memberMatrix, type, memberCopy, points, points2) == 0 && memberCopy)
            made->add_entity(memberCopy);
    }
    return 0;
}

int ZVCollection::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    const std::vector<ZVEntity*> members = entities();
    for (ZVEntity* e : members) pieces.insert(e);
    // The matrix is saved, then reset, before the members are moved by it. They are still children
    // here, so leaving it in place would apply the placement twice.
    const ZVMatrix m = GetMatrix();
    SetMatrix(ZVMatrix());
    // A member takes the collection's value where the collection's value is locked or the
    // member's own is inherited, each attribute on its own flags.
    const ZVAttrib& own = GetAttrib();
    for (ZVEntity* e : members) {
        const ZVAttrib& a = e->GetAttrib();
        auto takes = [](unsigned char outerFlags, unsigned char innerFlags) {
            return (outerFlags & ZVAttrib::kLock) != 0 || (innerFlags & ZVAttrib::kInherit) != 0;
        };
        // A locked colour 3 replaces a member's own 5; an unlocked one only fills a member that
        // inherits. If the collection itself inherits, it has no value to give. The qualified call
        // changes a nested collection's own value without touching its members.
        if (takes(own.GetColorFlags(), a.GetColorFlags()) && !(own.GetColorFlags() & ZVAttrib::kInherit))
            (void)e->ZVEntity::SetColor(own.GetColor());
        if (takes(own.GetPenFlags(), a.GetPenFlags()) && !(own.GetPenFlags() & ZVAttrib::kInherit))
            (void)e->ZVEntity::SetPen(own.GetPen());
        if (takes(own.GetStyleFlags(), a.GetStyleFlags()) && !(own.GetStyleFlags() & ZVAttrib::kInherit))
            (void)e->ZVEntity::SetStyle(own.GetStyle());
        if (takes(own.GetWidthFlags(), a.GetWidthFlags()) && !(own.GetWidthFlags() & ZVAttrib::kInherit))
            (void)e->ZVEntity::SetWidth(own.GetWidth());
        (void)e->XFormMove(m, ZVS::Rigid);
    }
    // Updates wait until the whole group has moved, so none runs against a half-moved group.
    for (ZVEntity* e : members) {
        e->Update(nullptr);
        e->UpdateAll();
    }
    return 0;
}

// ---- delete, document, clean

bool ZVCollection::OnDelete() {
    const ZVDeleteWarningPass pass;  // one question for all that goes with it
    if (!ZVEntity::OnDelete()) return false;
    // The first member that refuses ends the loop with false; later members are not asked.
    for (ZVEntity* e : entities())
        if (!e->OnDelete()) return false;
    return true;
}

bool ZVCollection::OnAddToDocument(ZVDocumentContext* doc) {
    ZVEntity::OnAddToDocument(doc);
    for (ZVEntity* e : entities()) e->OnAddToDocument(doc);
    return true;
}

bool ZVCollection::OnCleanObject(std::string& log) {
    if (!ZVEntity::OnCleanObject(log)) return false;
    // Only the collection's own check decides the result; members add to the log, but their
    // results are ignored.
    for (ZVEntity* e : entities()) (void)e->OnCleanObject(log);
    return true;
}

// ---- text

std::string ZVCollection::GetTypeString() const { return ZVWinApp::LoadString(341); }

int ZVCollection::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    return 0;
}

int ZVCollection::Export(ZVStdioFile* file, unsigned char flag, int option) {
    return ZVEntity::Export(file, flag, option);
}

int ZVCollection::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    // Shows the raw list count, which can exceed the rows below it if an element is not an entity.
    const int row = node->InsertItem("Entities", item, static_cast<unsigned long>(entities_.size()));
    for (ZVEntity* e : entities()) node->AddNode(row, e);
    return 0;
}
