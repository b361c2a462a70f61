#include "entities/structure/ZVLevel.h"

#include "base/ZVResultCode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVDeleteWarningPass.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/detail/ZVListReplay.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <exception>

int LevelComparator(const ZVLevel* a, const ZVLevel* b) {
    const int na = a->GetLevelNumber(), nb = b->GetLevelNumber();
    if (na == 0 || nb == 0) return na == nb ? 0 : na == 0 ? 1 : -1;
    return na - nb;
}

bool ZVLevel::s_bPurgeFromHOOPS = false;

ZVLevel::ZVLevel() = default;

ZVLevel::ZVLevel(ZVBase* parent, const char* descriptor, int number, bool displayed, bool selectable,
                 bool refDisplayed)
    : zv_stored(parent),
      attrib_(0, 1, 1, 1, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit),
      number_(number),
      descriptor_(descriptor ? descriptor : ""),
      displayed_(displayed),
      selectable_(selectable),
      refDisplayed_(refDisplayed) {}

ZVLevel::ZVLevel(const ZVLevel& other)
    : zv_stored(other),
      attrib_(other.attrib_),
      number_(other.number_),
      descriptor_(other.descriptor_),
      displayed_(other.displayed_),
      selectable_(other.selectable_),
      refDisplayed_(other.refDisplayed_),
      levels_(other.levels_),
      entities_(other.entities_, 3) {}

ZVLevel::~ZVLevel() = default;

void ZVLevel::stream(g_stream& s) {
    ZVBase::stream(s);
    s << attrib_ << number_ << descriptor_ << displayed_ << selectable_ << refDisplayed_ << levels_ << entities_;
    if (s.is_reading() && number_ < 0) number_ = 0;  // damaged data: unnumbered, as cleaning makes it
}

// The entity set's tree does not own its elements in the store's sense, so a deleted level
// deletes its entities itself, in the same undo step. Only for a live deletion: undo, redo and a
// rejected transaction bring the entities back or take them away from their own records.
void ZVLevel::live_to_ghost() {
    ZVBase::live_to_ghost();
    ZVStore* s = molecule();
    if (!s || !(s->records() || (!s->undo_enabled() && s->lock_count() == 0))) return;
    for (ZVEntity* e : entities()) g_forget(e);
}

std::string ZVLevel::GetTypeString() const { return ZVWinApp::LoadString(300); }

// ---- lists -------------------------------------------------------------------------------------

namespace {

// Visits the entities of a level's list in its order. The entities of a large part lie scattered
// through memory, and are cold when a whole list is walked: each one's table entry and then the
// entity itself are fetched a few ahead, so that their cache misses overlap instead of following
// one another.
template <typename Visit>
void VisitListed(const ZVAvlTree* tree, Visit&& visit) {
    if (!tree) return;
    // The elements along the sequence's own links (the nodes of a set read whole lie together),
    // up to a node let go, where an iterator's walk ends too.
    std::vector<const zv_ptr_base*> elements;
    elements.reserve(tree->size());
    for (const ZVAvlTreeNode* n = tree->first_in_sequence(); n && !n->is_ghost(); n = n->next_in_sequence())
        elements.push_back(&n->contents());
    constexpr std::size_t kSlotsAhead = 16, kAtomsAhead = 8;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i + kSlotsAhead < elements.size()) {
            const g_ptr_base& p = elements[i + kSlotsAhead]->library_ptr();
            if (const ZVStore* s = ZVStore::from_number(p.target_store()))
                s->prefetch_slot(p.target_serial());
        }
        if (i + kAtomsAhead < elements.size()) {
            if (const GAtom* a = elements[i + kAtomsAhead]->library_ptr().get()) {
                __builtin_prefetch(a);
                __builtin_prefetch(reinterpret_cast<const char*>(a) + 64);
            }
        }
        if (auto* e = ZVEntity::downcast(elements[i]->CastToGAtom())) visit(e);
    }
}

}  // namespace

std::vector<ZVEntity*> ZVLevel::entities() const {
    std::vector<ZVEntity*> out;
    out.reserve(entities_.size());
    (void)entities_.begin();  // remembers the first node, as any walk from the start does
    VisitListed(entities_.tree(), [&](ZVEntity* e) { out.push_back(e); });
    return out;
}

bool ZVLevel::contains_entity(const ZVEntity* entity) const {
    return entity && entities_.contains(zv_ptr_base(const_cast<ZVEntity*>(entity), 2));
}

// An entity that comes from elsewhere has its parent link parked: the level's own list names it
// when the level is forgotten, and the store keeps no entry for it. An entity whose link named
// the level already (a copy of one of its entities, say) keeps its entry, since undoing the add
// takes it out of the list without touching the link.
void ZVLevel::add_entity(ZVEntity* entity) {
    if (!entity) return;
    g_life_preserver keep(entity);
    const bool joins = entity->Parent() != this;
    entity->Reparent(this);  // also lets it join the document (and get its ID there)
    if (entity->is_ghost() || entity->Parent() != this) return;  // reparenting refused or deleted it
    const bool inserted = entities_.add(zv_ptr_base(entity, 2));
    if (joins && inserted && !entity->is_ghost() && entity->Parent() == this) entity->ParkParentLink();
    DisplayObject(entity);  // shown at once when the level is shown
}

// A level read from a stream (or copied) parks the parent links of the entities in its list at
// once, as if each had been added to it.
void ZVLevel::initialize() {
    ZVBase::initialize();
    std::vector<ZVBase*> on;
    on.reserve(entities_.size());
    VisitListed(entities_.tree(), [&](ZVEntity* e) {
        if (e->Parent() == this) on.push_back(e);
    });
    ParkParentLinks(on);
}

// Every entity whose parent link is parked on the level is in its list while it is live (the
// link comes back to the store's list as soon as it changes or is restored).
void ZVLevel::parked_referrers(std::vector<GAtom*>& out) const {
    const ZVAvlTree* tree = entities_.tree();
    if (!tree) return;
    for (const ZVAvlTreeNode* n = tree->first_in_sequence(); n; n = n->next_in_sequence())
        if (GAtom* e = n->contents().CastToGAtom(); e && !e->is_ghost()) out.push_back(e);
}

void ZVLevel::remove_entity(ZVEntity* entity) {
    if (!contains_entity(entity)) return;
    g_life_preserver keep(entity);
    entities_.erase(zv_ptr_base(entity, 2));
    if (entity->Parent() == this) entity->Reparent(nullptr);
}

void ZVLevel::add_entity_list_update_callback(g_update_callback fn, void* context) {
    if (!molecule()) return;
    entities_.make_container();
    if (ZVAvlTree* tree = entities_.tree(); tree && tree->molecule()) tree->add_update_callback(fn, context);
}

void ZVLevel::remove_entity_list_update_callback(g_update_callback fn, void* context) {
    if (ZVAvlTree* tree = entities_.tree()) tree->remove_update_callback(fn, context);
}

// What leaves is held until all have left, since letting one go may free another.
void ZVLevel::entity_list(const std::vector<ZVEntity*>& wanted) {
    std::vector<g_life_preserver> keep(wanted.begin(), wanted.end());
    for (ZVEntity* e : entities())
        if (std::find(wanted.begin(), wanted.end(), e) == wanted.end()) remove_entity(e);
    entity_list_append(wanted);
}

void ZVLevel::entity_list_append(const std::vector<ZVEntity*>& more) {
    std::vector<g_life_preserver> keep(more.begin(), more.end());
    for (ZVEntity* e : more)
        if (!contains_entity(e)) add_entity(e);
}

void ZVLevel::remove_entity_range(std::size_t first, std::size_t last) {
    const std::vector<ZVEntity*> all = entities();
    const std::size_t end = std::min(last, all.size());
    if (first >= end) return;
    const std::vector<ZVEntity*> leaving(all.begin() + static_cast<std::ptrdiff_t>(first),
                                         all.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<g_life_preserver> keep(leaving.begin(), leaving.end());
    for (ZVEntity* e : leaving)
        if (!e->is_ghost()) remove_entity(e);
}

void ZVLevel::add_entity_added_callback(g_element_callback fn, void* context) {
    entities_.add_element_added_callback(fn, context, this);
}
void ZVLevel::add_entity_pre_remove_callback(g_element_callback fn, void* context) {
    entities_.add_element_pre_remove_callback(fn, context, this);
}
void ZVLevel::add_entity_removed_callback(g_element_callback fn, void* context) {
    entities_.add_element_removed_callback(fn, context, this);
}
void ZVLevel::remove_entity_added_callback(g_element_callback fn, void* context) {
    entities_.remove_element_added_callback(fn, context);
}
void ZVLevel::remove_entity_pre_remove_callback(g_element_callback fn, void* context) {
    entities_.remove_element_pre_remove_callback(fn, context);
}
void ZVLevel::remove_entity_removed_callback(g_element_callback fn, void* context) {
    entities_.remove_element_removed_callback(fn, context);
}

// A level of a large part holds its entities and their nodes scattered through memory: each is
// fetched a few deletions ahead, so that their cache misses overlap instead of following one
// another. While undo records, the set lets all its nodes go at once (one record for the whole
// set) and each entity's deletion then finds its node already let go; its callbacks fire as it
// goes, in list order, as for a removal one by one.
void ZVLevel::entity_list_clear() {
    std::vector<ZVEntity*> leaving;
    std::vector<const void*> nodes;
    leaving.reserve(entities_.size());
    nodes.reserve(entities_.size());
    ZVAvlTree* tree = entities_.tree();
    // Along the sequence's own links, which reach each node in one load.
    for (const ZVAvlTreeNode* n = tree ? tree->first_in_sequence() : nullptr; n; n = n->next_in_sequence())
        if (auto* e = ZVEntity::downcast(n->contents().CastToGAtom())) {
            leaving.push_back(e);
            nodes.push_back(n);
        }
    // Only a set of entities alone goes whole: anything else stays in it.
    struct Drain {
        ZVAvlTree* tree = nullptr;
        ~Drain() {
            if (tree) tree->end_drain(std::uncaught_exceptions() == 0);
        }
    } drain;
    if (tree && leaving.size() == tree->size() && tree->begin_drain()) drain.tree = tree;
    constexpr std::size_t kAhead = 4;
    for (std::size_t i = 0; i < leaving.size(); ++i) {
        if (i + kAhead < leaving.size()) {
            const auto* e = reinterpret_cast<const char*>(leaving[i + kAhead]);
            const auto* n = static_cast<const char*>(nodes[i + kAhead]);
            for (std::size_t line = 0; line < sizeof(ZVEntity); line += 64) __builtin_prefetch(e + line);
            __builtin_prefetch(n);
            __builtin_prefetch(n + 64);
        }
        g_forget(leaving[i]);
    }
}

void ZVLevel::add_level(ZVLevel* level) {
    if (!level) return;
    g_life_preserver keep(level);
    level->Reparent(this);
    if (level->is_ghost() || level->Parent() != this) return;
    const bool inserted = levels_.insert(level);
    DisplayObject(level);
    if (inserted) LevelListChanged(g_callback_group::added, level);
}

void ZVLevel::remove_level(ZVLevel* level) {
    if (!levels_.contains(level)) return;
    g_life_preserver keep(level);
    LevelListChanged(g_callback_group::pre_remove, level);
    levels_.erase(level);
    if (level->Parent() == this) level->Reparent(nullptr);
    LevelListChanged(g_callback_group::removed, level);
}

void ZVLevel::remove_level_range(std::size_t first, std::size_t last) {
    const std::vector<ZVLevel*> leaving = levels_.elements_in(first, last);
    std::vector<g_life_preserver> keep(leaving.begin(), leaving.end());
    for (ZVLevel* l : leaving)
        if (!l->is_ghost()) remove_level(l);
}

void ZVLevel::LevelListChanged(g_callback_group::Kind kind, ZVLevel* level) {
    ZVListReplay::Changed(this, &ZVLevel::TellLevelList, 0, kind, level);
}

void ZVLevel::TellLevelList(GAtom* holder, int, g_callback_group::Kind kind, GAtom* element) {
    auto* self = static_cast<ZVLevel*>(holder);
    self->levelCallbacks_.call(kind, &self->levels_, element);
}

void ZVLevel::add_level_added_callback(g_element_callback fn, void* context) {
    levelCallbacks_.add(g_callback_group::added, fn, context, this);
}
void ZVLevel::add_level_pre_remove_callback(g_element_callback fn, void* context) {
    levelCallbacks_.add(g_callback_group::pre_remove, fn, context, this);
}
void ZVLevel::add_level_removed_callback(g_element_callback fn, void* context) {
    levelCallbacks_.add(g_callback_group::removed, fn, context, this);
}
void ZVLevel::remove_level_added_callback(g_element_callback fn, void* context) {
    levelCallbacks_.remove(g_callback_group::added, fn, context);
}
void ZVLevel::remove_level_pre_remove_callback(g_element_callback fn, void* context) {
    levelCallbacks_.remove(g_callback_group::pre_remove, fn, context);
}
void ZVLevel::remove_level_removed_callback(g_element_callback fn, void* context) {
    levelCallbacks_.remove(g_callback_group::removed, fn, context);
}

void ZVLevel::Reparenting(ZVBase* child) {
    if (auto* e = ZVEntity::downcast(child)) {
        if (contains_entity(e)) {
            entities_.erase(zv_ptr_base(e, 2));
        }
    } else if (auto* l = ZVLevel::downcast(child)) {
        if (levels_.contains(l)) {
            LevelListChanged(g_callback_group::pre_remove, l);
            levels_.erase(l);
            LevelListChanged(g_callback_group::removed, l);
        }
    }
}

void ZVLevel::AddEntities(ZVAtomSet<ZVEntity>& entities) {
    for (ZVEntity* e : entities.elements()) add_entity(e);
}

// ---- numbering -----------------------------------------------------------------------------------

bool ZVLevel::GetLevelLabel(std::string& name, std::string& number) const {
    name = descriptor_;
    number = GetLevelNumberString();
    return true;
}

ZVLevel* ZVLevel::GetParentLevel() const {
    const ParentStep p(this);
    return p ? p->GetLevel() : nullptr;
}

void ZVLevel::SetLevelNumber(int n) {
    if (n != number_) {
        backup();
        number_ = n;
    }
    if (n == 0) return;
    // The holder puts the level in its place among its siblings.
    if (auto* holder = dynamic_cast<ZVLevelHolder*>(Parent())) holder->AddLevel(this);
}

int ZVLevel::AddLevel(ZVLevel* child) {
    if (!child) return kZVBadValue;
    int steps = 0;
    for (const ZVBase* a = this; a; a = a->Parent())
        if (a == child || ++steps > kMaxParentDepth) return kZVBadValue;
    if (child->number_ != 0) {
        int n = child->number_;
        const std::vector<ZVLevel*> siblings = levels_.elements();
        for (bool clash = true; clash;) {
            clash = false;
            for (ZVLevel* l : siblings)
                if (l != child && l->number_ == n) {
                    ++n;
                    clash = true;
                    break;
                }
        }
        if (n != child->number_) {
            child->backup();
            child->number_ = n;
        }
    }
    add_level(child);
    return 0;
}

int ZVLevel::AppendLevels(const std::vector<ZVLevel*>& levels) {
    if (std::find(levels.begin(), levels.end(), this) != levels.end()) return kZVBadValue;
    for (ZVLevel* l : levels)
        for (const ZVLevel* below : l ? l->GetChildLevels() : std::vector<ZVLevel*>{})
            if (below == this) return kZVBadValue;
    std::vector<int> taken;
    for (ZVLevel* c : levels_.elements()) taken.push_back(c->number_);
    std::sort(taken.begin(), taken.end());
    for (ZVLevel* l : levels) {
        if (!l) continue;
        if (l->number_ != 0) {
            int n = l->number_;
            while (std::binary_search(taken.begin(), taken.end(), n)) ++n;
            taken.insert(std::upper_bound(taken.begin(), taken.end(), n), n);
            if (n != l->number_) {
                l->backup();
                l->number_ = n;
            }
        }
        add_level(l);
    }
    return 0;
}

ZVLevel* ZVLevel::GetChildLevel(int number) const {
    if (number < 1) return nullptr;
    std::vector<ZVLevel*> sorted = levels_.elements();
    std::stable_sort(sorted.begin(), sorted.end(), [](const ZVLevel* a, const ZVLevel* b) { return LevelComparator(a, b) < 0; });
    for (ZVLevel* l : sorted) {
        if (l->number_ == number) return l;
        if (l->number_ == 0 || l->number_ > number) return nullptr;
    }
    return nullptr;
}

std::vector<ZVLevel*> ZVLevel::GetChildLevels() const {
    std::vector<ZVLevel*> out = levels_.elements();
    for (std::size_t i = 0; i < out.size(); ++i)
        for (ZVLevel* c : out[i]->levels_.elements()) out.push_back(c);
    return out;
}

std::string ZVLevel::GetLevelNumberString() const {
    if (number_ == 0) return {};
    if (ZVLevel* parent = GetParentLevel()) {
        const std::string p = parent->GetLevelNumberString();
        return p.empty() ? std::string() : p + "." + std::to_string(number_);
    }
    return std::to_string(number_);
}

// ---- flags and attributes ------------------------------------------------------------------------

void ZVLevel::SetDescriptor(const char* text) {
    const std::string t = text ? text : "";
    if (t == descriptor_) return;
    backup();
    descriptor_ = t;
}

void ZVLevel::SetSelectable(bool on) {
    if (on == selectable_) return;
    backup();
    selectable_ = on;
}

void ZVLevel::SetRefDisplayed(bool on) {
    if (on == refDisplayed_) return;
    backup();
    refDisplayed_ = on;
}

// Faceting solids of newly shown levels waits for the solids subsystem.
void ZVLevel::SetDisplayed(bool on) {
    if (on == displayed_) return;
    backup();
    displayed_ = on;
    // Solids coming into sight in a rendering view need their facets.
    if (on)
        if (ZVDocumentContext* doc = GetDocumentContext()) (void)doc->FacetShownSolids();
}

void ZVLevel::LoadAllSolids() {
    if (entities_.size() == 0) return;
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc) return;
    doc->LoadSolidBodies(entities());
}

int ZVLevel::SetField(unsigned char v, int (ZVAttrib::*set)(unsigned char), void (ZVAttrib::*setFlags)(unsigned char)) {
    backup();
    if (v == 255) {
        (attrib_.*setFlags)(ZVAttrib::kInherit);
        return 0;
    }
    return (attrib_.*set)(v);
}

int ZVLevel::SetColor(unsigned char v) { return SetField(v, &ZVAttrib::SetColor, &ZVAttrib::SetColorFlags); }
int ZVLevel::SetPen(unsigned char v) { return SetField(v, &ZVAttrib::SetPen, &ZVAttrib::SetPenFlags); }
int ZVLevel::SetStyle(unsigned char v) { return SetField(v, &ZVAttrib::SetStyle, &ZVAttrib::SetStyleFlags); }
int ZVLevel::SetWidth(unsigned char v) { return SetField(v, &ZVAttrib::SetWidth, &ZVAttrib::SetWidthFlags); }

int ZVLevel::SetAttrib(const ZVBasicAttrib& values) {
    backup();
    return attrib_.SetValues(values);
}

template <typename Get>
unsigned char ZVLevel::NetValue(Get get, unsigned char (ZVAttrib::*flags)() const) const {
    const ZVLevel* l = this;
    int steps = 0;
    while (l && (l->attrib_.*flags)() == ZVAttrib::kInherit && ++steps <= kMaxParentDepth)
        l = l->GetParentLevel();
    return l ? get(l->attrib_) : 255;
}

unsigned char ZVLevel::GetNetColor() const {
    return NetValue([](const ZVAttrib& a) { return a.GetColor(); }, &ZVAttrib::GetColorFlags);
}
unsigned char ZVLevel::GetNetPen() const {
    return NetValue([](const ZVAttrib& a) { return a.GetPen(); }, &ZVAttrib::GetPenFlags);
}
unsigned char ZVLevel::GetNetStyle() const {
    return NetValue([](const ZVAttrib& a) { return a.GetStyle(); }, &ZVAttrib::GetStyleFlags);
}
unsigned char ZVLevel::GetNetWidth() const {
    return NetValue([](const ZVAttrib& a) { return a.GetWidth(); }, &ZVAttrib::GetWidthFlags);
}

bool ZVLevel::IsDisplayed() const {
    const ParentStep p(this);
    return displayed_ && p && p->IsDisplayed();
}

bool ZVLevel::IsSelectable() const {
    const ParentStep p(this);
    return selectable_ && IsDisplayed() && p && p->IsSelectable();
}

bool ZVLevel::IsRefDisplayed() const {
    const ParentStep p(this);
    return refDisplayed_ && p && p->IsRefDisplayed();
}

// ---- document, repair, propagation -----------------------------------------------------------------

bool ZVLevel::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVBase::OnAddToDocument(doc)) return false;
    for (ZVLevel* l : levels_.elements()) l->OnAddToDocument(doc);
    for (ZVEntity* e : entities()) e->OnAddToDocument(doc);
    return true;
}

bool ZVLevel::OnCleanObject(std::string& log) {
    log += "Level: " + descriptor_ + " [" + GetLevelNumberString() + "]\r\n";
    if (!ZVBase::OnCleanObject(log)) return false;
    attrib_.OnCleanObject(log);
    if (number_ < 0) number_ = 0;
    // A damaged byte may hold any value; the flags are exactly 0 or 1 from here on.
    displayed_ = displayed_ ? true : false;
    selectable_ = selectable_ ? true : false;
    refDisplayed_ = refDisplayed_ ? true : false;
    for (ZVLevel* l : levels_.elements()) l->OnCleanObject(log);
    for (ZVEntity* e : entities()) e->OnCleanObject(log);
    return true;
}

void ZVLevel::Update(const ZVBase* changed) {
    for (ZVEntity* e : entities()) e->Update(changed);
    for (ZVLevel* l : levels_.elements()) l->Update(changed);
}

bool ZVLevel::OnDelete() {
    const ZVDeleteWarningPass pass;  // one question for all that goes with it
    for (ZVLevel* l : levels_.elements())
        if (!l->OnDelete()) return false;
    for (ZVEntity* e : entities())
        if (!e->OnDelete()) return false;
    return true;
}

void ZVLevel::TransformChildren(const ZVMatrix& matrix) const {
    for (ZVEntity* e : entities()) e->XFormMove(matrix, ZVS::Rigid);
    for (ZVLevel* l : levels_.elements()) l->TransformChildren(matrix);
}
