// ZVSolid: the body, the face and edge tables and the stored record.
#include "entities/solids/ZVSolid.h"

#include <algorithm>
#include <type_traits>

#include "base/ZVResultCode.h"
#include "entities/object/ZVDocumentContext.h"
#include "modeller/display/ZVModellerMesh.h"
#include "modeller/ZVModellerPart.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

// Ties the edges and faces of a modelled body to document entities. Two tables, one for edges and
// one for faces, each pair a list of keys with a set of entities in the same order; a key is the
// 1-based number of the edge or face within the current body. The body comes from the modeller
// part by serial, or from a shape the solid holds itself, and is restored through the document
// when neither has it. When an operation yields a new body, RebindTables moves both tables to the
// new keys by way of the operation's history. The render setters write the solid's own options
// first and then pass the same values to its faces.
bool g_bSelectingEdges = false;
bool g_bSelectingPlanarFaces = false;

namespace {
constexpr unsigned kClosedSolidText = 336;
constexpr unsigned kOpenBodyText = 10976;
constexpr ZVMaskTypes kClosedSolid = static_cast<ZVMaskTypes>(32);
constexpr ZVMaskTypes kOpenBody = static_cast<ZVMaskTypes>(52);
}  // namespace

ZVSolid::ZVSolid() = default;

ZVSolid::ZVSolid(ZVBase* parent) : zv_stored(parent) {}

ZVSolid::ZVSolid(ZVBase* parent, const ZVEntityAttrib& attrib, std::uint64_t serial)
    : zv_stored(parent, attrib), serial_(serial), dirty_(true) {}

// The copy takes over the serial and so finds the same body entry in the part. The edge cache is
// not copied; EdgeShape fills it again on demand.
ZVSolid::ZVSolid(const ZVSolid& other)
    : zv_stored(other),
      edges_(other.edges_),
      faces_(other.faces_),
      closed_(other.closed_),
      manifold_(other.manifold_),
      serial_(other.serial_),
      heldBody_(other.heldBody_),
      renderedCounter_(other.renderedCounter_),
      renderedChanged_(other.renderedChanged_),
      manifoldStatus_(other.manifoldStatus_),
      dirty_(other.dirty_),
      renderOptions_(other.renderOptions_),
      features_(other.features_) {}

void ZVSolid::stream(g_stream& s) {
    ZVEntity::stream(s);
    if (s.is_reading() && s.type_version(Type) > Type.version()) {
        s.fail("ZVSolid: a record of a newer version than this program reads");
        return;
    }
    // Each table: its keys, then its entities in the same order.
    for (std::vector<int>* keys : {&edges_.keys, &faces_.keys}) {
        // One code path reads and writes: when writing, count carries the table's size out, and
        // when reading it is overwritten with the stored one.
        std::uint32_t count = static_cast<std::uint32_t>(keys->size());
        s << count;
        if (s.is_reading()) {
            // A key takes four bytes, so with 40 bytes left no more than 10 keys can follow.
            // Checking first keeps a damaged count from causing a huge allocation.
            if (count > s.remaining() / 4) {
                s.fail("ZVSolid: a table counts more keys than the record holds");
                return;
            }
            keys->assign(count, 0);
        }
        for (int& key : *keys) {
            // The fixed-width temporary keeps the record independent of the size of int.
            std::int32_t k = key;
            s << k;
            key = k;
        }
    }
    s << edges_.set << faces_.set;
    // Lookup and Drop use one index for both lists, so a record with unequal lengths must not get
    // through.
    if (s.is_reading() &&
        (edges_.set.size() != edges_.keys.size() || faces_.set.size() != faces_.keys.size())) {
        s.fail("ZVSolid: a table's keys and entities do not pair up");
        return;
    }
    s << closed_ << manifold_;
    const std::uint16_t version = s.type_version(Type);
    // Version 1 records end before the render options and version 2 records before the features.
    // Writing puts out both, so the order here must stay as it is.
    if (!s.is_reading() || version >= 2) {
        s << renderOptions_;
    }
    if (!s.is_reading() || version >= 3) s << features_;
    // Only undo data carries the serial and the counter. A solid read from a saved record gets no
    // serial from it, and GetBody has to fall back on Restore.
    if (s.kind() == g_stream::undo) {
        s << serial_;
        std::uint16_t counter = renderedCounter_;
        s << counter;
        // The change is flagged only when the undo step really brings back another counter value.
        if (s.is_reading() && counter != renderedCounter_) {
            renderedCounter_ = counter;
            renderedChanged_ = true;
        }
    }
}

bool ZVSolid::OnAddToDocument(ZVDocumentContext* doc) {
    // If the base refuses, none of the parts are told. The answers of the edges, faces and
    // features are ignored, so one that refuses does not stop the solid.
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    for (ZVEntity* e : GetEdgeEntities()) (void)e->OnAddToDocument(doc);
    for (ZVSolidFace* f : GetFaces()) (void)f->OnAddToDocument(doc);
    for (ZVEntity* f : features_.elements()) (void)f->OnAddToDocument(doc);
    return true;
}

void ZVSolid::GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const {
    ZVEntity::GetReferences(pairs);
    for (const ZVEntity* e : GetEdgeEntities()) e->GetReferences(pairs);
    for (const ZVSolidFace* f : GetFaces()) f->GetReferences(pairs);
    for (const ZVEntity* f : features_.elements()) f->GetReferences(pairs);
}

void ZVSolid::UpdateExternal() const {
    ZVEntity::UpdateExternal();
    for (const ZVEntity* e : GetEdgeEntities()) e->UpdateExternal();
    for (const ZVSolidFace* f : GetFaces()) f->UpdateExternal();
    for (const ZVEntity* f : features_.elements()) f->UpdateExternal();
}

// Null and a feature already in the set are refused before its parent is touched.
bool ZVSolid::add_feature(ZVEntity* feature) {
    if (!feature || features_.contains(feature)) return false;
    (void)feature->Reparent(this);
    return features_.insert(feature);
}

bool ZVSolid::remove_feature(ZVEntity* feature) {
    // The parent is cleared only if the feature was in the set, so another solid's feature keeps
    // its parent. The feature is detached, not forgotten.
    if (!feature || !features_.erase(feature)) return false;
    (void)feature->Reparent(nullptr);
    return true;
}

void ZVSolid::forget(const g_forget_event& event) {
    // A solid being forgotten is a ghost before its features go: they leave with it untold.
    if (!event.via && !is_ghost()) {
        // The cast gives null for objects that are not entities, and the membership test leaves
        // out entities that are not features of this solid.
        auto* feature = dynamic_cast<ZVEntity*>(event.forgotten);
        if (feature && features_.contains(feature)) (void)feature->RemoveSolidHole(true);
    }
    ZVEntity::forget(event);
}

void ZVSolid::SetBodySerial(std::uint64_t serial) {
    backup();
    serial_ = serial;
    // Without this, GetBody would fall back to the old held shape whenever the part has no entry
    // for the new serial.
    heldBody_ = ZVModellerShape();
}

void ZVSolid::SetBody(ZVModellerShape body) {
    heldBody_ = std::move(body);
    // A serial of 0 makes GetBody pass over the part and answer with the held shape.
    serial_ = 0;
}

ZVModellerPart* ZVSolid::GetModellerPart() const {
    ZVDocumentContext* doc = GetDocumentContext();
    return doc ? doc->GetModellerPart() : nullptr;
}

// The part's entry comes first, then the held shape, and a restore only if both fail and load is
// set. The result may still be a null shape, so callers must check it.
ZVModellerShape ZVSolid::GetBody(bool load) const {
    if (serial_ != 0)
        if (const ZVModellerPart* part = GetModellerPart())
            if (const ZVModellerPart::Entry* entry = part->Find(serial_)) return entry->body;
    // The second call passes false, so a restore that brings no body ends in a null shape instead
    // of endless recursion.
    if (heldBody_.IsNull() && load && const_cast<ZVSolid*>(this)->Restore()) return GetBody(false);
    return heldBody_;
}

bool ZVSolid::Restore() {
    // An earlier load counts as success and is not repeated, even if there is still no body.
    if (WasLoaded()) return true;
    ZVDocumentContext* doc = GetDocumentContext();
    return doc && doc->RestoreSolid(*this);
}

// Attributes live in the part's entry, so a solid with only a held shape has none. The pointer
// leads into that entry and must not be kept beyond it.
const ZVModellerAttribTable* ZVSolid::GetAttributes() const {
    if (serial_ == 0) return nullptr;
    const ZVModellerPart* part = GetModellerPart();
    const ZVModellerPart::Entry* entry = part ? part->Find(serial_) : nullptr;
    return entry ? &entry->attributes : nullptr;
}

// A linear search, since the keys stand in the order of insertion and not sorted. A null answer
// means an unknown key or an entry without an entity.
template <typename T>
T* ZVSolid::Lookup(const KeyedTable<T>& table, int key) {
    for (std::size_t i = 0; i < table.keys.size(); ++i)
        if (table.keys[i] == key) return table.set.at(i);
    return nullptr;
}

// 0 can stand for "not found" because real keys start at 1.
template <typename T>
int ZVSolid::KeyOf(const KeyedTable<T>& table, const T* entity) {
    if (!entity) return 0;
    const std::size_t i = table.set.index_of(entity);
    return i < table.keys.size() ? table.keys[i] : 0;
}

// An entity already in the table only gets the new key. For a new one, the key is appended only if
// the set accepted it; otherwise the two lists would fall out of step.
template <typename T>
void ZVSolid::Insert(KeyedTable<T>& table, int key, T* entity) {
    backup();
    if (table.set.contains(entity)) {
        table.keys[table.set.index_of(entity)] = key;
        return;
    }
    if (table.set.insert(entity)) table.keys.push_back(key);
}

template <typename T>
void ZVSolid::Drop(KeyedTable<T>& table, std::size_t index, bool forget) {
    backup();
    // The pointer is fetched before the erase, and the entity is forgotten last, when keys and set
    // match again.
    T* entity = table.set.at(index);
    table.set.erase_at(index);
    table.keys.erase(table.keys.begin() + static_cast<std::ptrdiff_t>(index));
    if (forget && entity) g_forget(entity);
}

ZVModellerShape ZVSolid::EdgeShape(int key) const {
    const ZVModellerShape body = GetBody();
    // The cache holds for one body only; when GetBody answers with another, all slots are emptied.
    // They are then filled one at a time as keys are asked for. With 12 edges, key 12 uses slot 11
    // and key 13 gives an empty shape.
    if (!edgeCacheBody_.IsSame(body) || body.IsNull()) {
        edgeCacheBody_ = body;
        edgeCache_.assign(static_cast<std::size_t>(ZVModellerBodyKeys::Count(body, ZVSubShapeKind::kEdge)),
                          ZVModellerShape());
    }
    if (key < 1 || key > static_cast<int>(edgeCache_.size())) return {};
    ZVModellerShape& cached = edgeCache_[static_cast<std::size_t>(key - 1)];
    if (cached.IsNull()) cached = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kEdge, key);
    return cached;
}

ZVEntity* ZVSolid::GetEntity(const ZVModellerShape& edge) const {
    const int key = ZVModellerBodyKeys::KeyOf(GetBody(), edge);
    return key == 0 ? nullptr : Lookup(edges_, key);
}

// The pointer leads into edgeCache_, so it holds only until EdgeShape meets another body and
// reassigns the slots.
const ZVModellerShape* ZVSolid::GetEdge(const ZVEntity* curve) const {
    const int key = KeyOf(edges_, curve);
    // This call also fills the slot whose address is returned next.
    if (key == 0 || EdgeShape(key).IsNull()) return nullptr;
    return &edgeCache_[static_cast<std::size_t>(key - 1)];
}

void ZVSolid::SetEdge(const ZVEntity* curve, const ZVModellerShape& edge) {
    const int key = ZVModellerBodyKeys::KeyOf(GetBody(), edge);
    // An edge that is not part of the current body has key 0 and is ignored without notice, as are
    // a null curve and shapes of another kind.
    if (key == 0 || !curve || edge.GetKind() != ZVModellerShape::Kind::kEdge) return;
    Insert(edges_, key, const_cast<ZVEntity*>(curve));
}

ZVEntity* ZVSolid::GetEdgeEntity(int key) const {
    return Lookup(edges_, key);
}

int ZVSolid::GetEdgeKey(const ZVEntity* curve) const {
    return KeyOf(edges_, curve);
}

// Sorts a copy: sorting the table's own keys would break their pairing with the set.
std::vector<int> ZVSolid::GetEdgeKeys() const {
    std::vector<int> keys = edges_.keys;
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::vector<ZVEntity*> ZVSolid::GetEdgeEntities() const {
    std::vector<ZVEntity*> live;
    for (int key : GetEdgeKeys())
        if (ZVEntity* e = Lookup(edges_, key)) live.push_back(e);
    return live;
}

ZVSolidFace* ZVSolid::GetSolidFace(const ZVModellerShape& face) const {
    const int key = ZVModellerBodyKeys::KeyOf(GetBody(), face);
    return key == 0 ? nullptr : Lookup(faces_, key);
}

ZVSolidFace* ZVSolid::GetFaceEntity(int key) const {
    return Lookup(faces_, key);
}

int ZVSolid::GetFaceKey(const ZVSolidFace* face) const {
    return KeyOf(faces_, face);
}

// Faces come in rising key order, whatever order they were inserted in, and keys without an entity
// are left out.
std::vector<ZVSolidFace*> ZVSolid::GetFaces() const {
    std::vector<int> keys = faces_.keys;
    std::sort(keys.begin(), keys.end());
    std::vector<ZVSolidFace*> live;
    for (int key : keys)
        if (ZVSolidFace* f = Lookup(faces_, key)) live.push_back(f);
    return live;
}

int ZVSolid::CreateFaces() {
    // A solid outside a store is refused before any drawing starts.
    if (!molecule()) return kZVInvalid;
    return DrawFaces(false) == 0 ? 0 : kZVInvalid;
}

// Must run while GetBody still gives the old body, that is, before the new one is set, because the
// old face shapes are compared with the new. If old keys 1, 2 and 3 map to 2, 2 and nothing, the
// entity at 1 moves to key 2 and the other two are dropped and forgotten.
void ZVSolid::RebindTables(const ZVModellerHistory& history, const ZVModellerShape& newBody) {
    backup();
    const ZVModellerShape oldBody = GetBody();
    const auto rebind = [&](auto& table, ZVSubShapeKind kind) {
        const int newCount = ZVModellerBodyKeys::Count(newBody, kind);
        // Decide in old key order, so that where two entities merged onto one face or edge the lower
        // old key keeps it; then drop from the back, so that the indices stay valid.
        std::vector<std::size_t> order(table.keys.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t x, std::size_t y) { return table.keys[x] < table.keys[y]; });
        std::vector<int> image(table.keys.size(), 0);
        // One slot more than newCount, because keys start at 1 and slot 0 stays unused.
        std::vector<char> taken(static_cast<std::size_t>(newCount) + 1, 0);
        for (std::size_t i : order) {
            const std::vector<int>& images = history.Images(kind, table.keys[i]);
            // When an edge or face was split, its entity follows the first piece; the other pieces
            // get no entity here.
            const int key = images.empty() ? 0 : images.front();
            if (key < 1 || key > newCount || taken[static_cast<std::size_t>(key)]) continue;
            taken[static_cast<std::size_t>(key)] = 1;
            image[i] = key;
        }
        // Counting down in the condition lets the unsigned index reach 0 without wrapping.
        for (std::size_t i = table.keys.size(); i-- > 0;) {
            if (image[i] == 0) {
                Drop(table, i, true);
                continue;
            }
            const int oldKey = table.keys[i];
            (void)oldKey;  // the faces only
            // Only the key changes; the entity keeps its position, so the pairing holds.
            table.keys[i] = image[i];
            if constexpr (std::is_same_v<std::decay_t<decltype(table)>, KeyedTable<ZVSolidFace>>)
                if (ZVSolidFace* face = table.set.at(i)) {
                    // A face whose shape changed is meshed again; one the operation rebuilt just as it
                    // was keeps its mesh.
                    const ZVModellerShape before = ZVModellerBodyKeys::Get(oldBody, kind, oldKey);
                    // A face already waiting for a mesh skips the comparison, as it has nothing to
                    // clear.
                    if (!face->NeedsToBeFacetted() &&
                        !ZVModellerMesh::SameMeshedFace(before,
                                                        ZVModellerBodyKeys::Get(newBody, kind, image[i])))
                        face->ClearFacetData();
                    // The face is told its key as well, so it must change together with the table.
                    face->SetKey(image[i]);
                }
        }
    };
    rebind(edges_, ZVSubShapeKind::kEdge);
    rebind(faces_, ZVSubShapeKind::kFace);
    // Emptying this makes the next EdgeShape call rebuild the cache for whichever body is then
    // current.
    edgeCacheBody_ = ZVModellerShape();
}

ZVMaskTypes ZVSolid::GetMaskType() const {
    // A solid under a parent of this kind answers with the parent's mask, so its own closed or
    // open state counts only when there is no such parent entity.
    if (const ZVBase* parent = Parent(); parent && parent->IsVelmoraEntity())
        if (const ZVEntity* entity = parent->GetEntityPtr()) return entity->GetMaskType();
    return closed_ ? kClosedSolid : kOpenBody;
}

std::string ZVSolid::GetTypeString() const {
    return ZVWinApp::LoadString(closed_ ? kClosedSolidText : kOpenBodyText);
}

bool ZVSolid::IsVelmoraEntity() const {
    const ZVBase* parent = Parent();
    return parent && parent->IsVelmoraEntity();
}

// The table helpers of both tables, for ZVSolidDraw.cpp too.
template ZVEntity* ZVSolid::Lookup(const KeyedTable<ZVEntity>&, int);
template ZVSolidFace* ZVSolid::Lookup(const KeyedTable<ZVSolidFace>&, int);
// The template bodies stand in this file only, so a use elsewhere links only if its instantiation
// is listed here.
template void ZVSolid::Insert(KeyedTable<ZVEntity>&, int, ZVEntity*);
template void ZVSolid::Insert(KeyedTable<ZVSolidFace>&, int, ZVSolidFace*);
template void ZVSolid::Drop(KeyedTable<ZVEntity>&, std::size_t, bool);
template void ZVSolid::Drop(KeyedTable<ZVSolidFace>&, std::size_t, bool);

// ---- rendering

ZVRenderOptions* ZVSolid::MakeRenderOptions() {
    // Options are made on first need, in the solid's own store. Without a store the answer is
    // null, and the setters then pass their values to the faces alone.
    if (ZVRenderOptions* options = renderOptions_.get()) return options;
    ZVStore* store = molecule();
    ZVRenderOptions* made = store ? store->create<ZVRenderOptions>() : nullptr;
    if (made) renderOptions_.set(made);
    return made;
}

void ZVSolid::SetRGB(int r, int g, int b) {
    // The backup comes before the options are made or changed, so that it holds the state before
    // the call.
    backup_geometry();
    if (ZVRenderOptions* options = MakeRenderOptions()) options->SetColor(r, g, b);
    for (ZVSolidFace* face : GetFaces()) face->SetColor(r, g, b);
}

void ZVSolid::SetTexture(ZVTexture* texture) {
    backup_geometry();
    if (ZVRenderOptions* options = MakeRenderOptions()) options->SetTexture(texture);
    for (ZVSolidFace* face : GetFaces()) face->SetTexture(texture);
    // This comes after the loop, when every face already has the new texture; SetRGB and
    // SetTransparency do without it.
    FacetUnfacettedFaces();
}

void ZVSolid::SetMaterial(ZVTexture* texture, const int* color, const int* ambient, const int* diffuse,
                          const int* specular, int transmission, int gloss, const std::string& name) {
    backup_geometry();
    if (ZVRenderOptions* options = MakeRenderOptions())
        options->SetMaterial(texture, color, ambient, diffuse, specular, transmission, gloss, name);
    for (ZVSolidFace* face : GetFaces())
        face->SetMaterial(texture, color, ambient, diffuse, specular, transmission, gloss, name);
    FacetUnfacettedFaces();
}

void ZVSolid::SetTransparency(int percent) {
    backup_geometry();
    if (ZVRenderOptions* options = MakeRenderOptions()) options->SetTransparency(percent);
    for (ZVSolidFace* face : GetFaces()) face->SetTransparency(percent);
}

void ZVSolid::RemoveTexture() {
    for (ZVSolidFace* face : GetFaces()) face->SetTexture(nullptr);
}

// Touches the faces only, whereas SetRGB with the same values would write them to the solid's own
// options too.
void ZVSolid::ResetFaceColors() {
    for (ZVSolidFace* face : GetFaces()) face->SetColor(-1, -1, -1);
}
