#pragma once
// A solid body in a part: the entity that holds one body of the document's modeller part (by the
// serial the part gave it, ZVModellerPart), one edge entity (a line, arc, ellipse or spline edge) for
// every edge of the body that is drawn, and one ZVSolidFace for every face. Both tables are keyed by
// the body's face and edge keys (ZVModellerBodyKeys), so a body that only moved keeps them; a body
// change carries them through its history (RebindTables), so every face and edge entity keeps its ID
// where its face or edge lives on. Draw builds the tables from the body.
//
// A solid outside a document may hold its body itself (SetBody): the solid picks and tests use that.
#include <cstdint>
#include <vector>

#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVEntity.h"
#include "modeller/ZVModellerAttribTable.h"
#include "modeller/ZVModellerBodyKeys.h"
#include "modeller/ZVModellerHistory.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/g_ptr_base.h"

// While set, edge curves answer the mask types of edge selection.
extern bool g_bSelectingEdges;
// While set, a solid face that is not planar answers no mask type, so only planar faces can be picked.
extern bool g_bSelectingPlanarFaces;

class ZVModellerPart;
class ZVSolidFace;

class ZVSolid : public zv_stored<ZVSolid, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSolid", "SOL", 3};
    enum ManifoldStatus { kNoChange = 0, kBecameNonManifold = 1, kBecameManifold = 2 };
    // How Draw facets: 0 not at all, 1 always, 2 when a view of the document shows shading.
    enum ViewportRenderingStatus { kDontFacet = 0, kFacet = 1, kFacetIfRendered = 2 };

    ZVSolid();
    explicit ZVSolid(ZVBase* parent);
    // A solid of the body the document's modeller part holds under `serial`.
    ZVSolid(ZVBase* parent, const ZVEntityAttrib& attrib, std::uint64_t serial);
    ZVSolid(const ZVSolid& other);
    ZVSolid& operator=(const ZVSolid& other) = delete;

    void stream(g_stream& s) override;

    // ---- the body
    std::uint64_t GetBodySerial() const { return serial_; }
    void SetBodySerial(std::uint64_t serial);
    // The same for a body just read from the part file: no undo step.
    void SetLoadedBodySerial(std::uint64_t serial) { serial_ = serial, heldBody_ = ZVModellerShape(); }
    // Reads the body from the part file when it is not loaded yet (late loading): true with a body.
    bool Restore();
    // Holds a body of its own (a solid outside a document's modeller part); the serial goes.
    void SetBody(ZVModellerShape body);
    // The body: the one its serial names in the document's modeller part, else the one it holds.
    // Null while not loaded; with `load`, a body not loaded yet is read first (late loading).
    ZVModellerShape GetBody(bool load = false) const;
    bool WasLoaded() const { return !GetBody().IsNull(); }
    // The attribute table of the body value; null without a body in a modeller part.
    const ZVModellerAttribTable* GetAttributes() const;
    // The document's modeller part; null outside a document.
    ZVModellerPart* GetModellerPart() const;

    // ---- the tables
    // The edge entity of an edge of the body; null when none.
    ZVEntity* GetEntity(const ZVModellerShape& edge) const;
    // The edge of the body an edge entity stands for; null while no body is loaded or for a curve
    // that stands for none.
    const ZVModellerShape* GetEdge(const ZVEntity* curve) const;
    // Makes the curve the edge entity of an edge of the body (a child of the solid); nothing for a
    // shape that is not an edge of the body.
    void SetEdge(const ZVEntity* curve, const ZVModellerShape& edge);
    ZVEntity* GetEdgeEntity(int key) const;
    int GetEdgeKey(const ZVEntity* curve) const;     // 0 when none
    std::vector<ZVEntity*> GetEdgeEntities() const;  // in key order
    std::vector<int> GetEdgeKeys() const;

    ZVSolidFace* GetSolidFace(const ZVModellerShape& face) const;
    ZVSolidFace* GetFaceEntity(int key) const;
    int GetFaceKey(const ZVSolidFace* face) const;  // 0 when none
    std::vector<ZVSolidFace*> GetFaces() const;     // the live ones, in key order
    // Makes a face entity for every face of the body that has none: 0, or 29 outside a store.
    int CreateFaces();

    // Carries both tables onto the new keys of a body change (the history's images): an entity with
    // one image follows it; with several, the largest keeps it (Draw makes the others anew); with none
    // it is dropped (and forgotten). Keys the new body does not have are dropped too.
    void RebindTables(const ZVModellerHistory& history, const ZVModellerShape& newBody);

    // ---- display
    // Rebuilds the edge entities (DrawEdges) and the face entities (DrawFaces) from the body: 0, or
    // -1 without a loaded body (nothing is loaded here).
    int Draw(ViewportRenderingStatus status = kDontFacet);
    int DrawEdges();
    int DrawFaces(bool facet);
    bool IsClosed() const { return closed_; }
    bool IsManifold() const { return manifold_; }
    ManifoldStatus GetChangeInManifoldness() const { return manifoldStatus_; }
    void SetChangeInManifoldness(ManifoldStatus status) { manifoldStatus_ = status; }

    // A closed solid (mask type 32), or an open body such as a sheet (52); under a drafting add-on
    // parent, the parent's.
    ZVMaskTypes GetMaskType() const override;
    std::string GetTypeString() const override;
    bool IsVelmoraEntity() const override;
    // Marks that the body changed under a command, so its curves and faces are to be made again.
    void SetDirty(bool dirty) { dirty_ = dirty; }
    bool IsDirty() const { return dirty_; }

    // The "RenderBothSides" setting changed: every segment the solid has culls back faces when the
    // solid is closed or the setting is off, and shows both sides of its faces otherwise.
    void OnRenderBothSidesChanged() const;

    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;
    long CreateChildSegment(bool ref, const ZVBase* child, const ZVDrawInst* inst) override;

private:
    template <typename T>
    struct KeyedTable {
        ZVAtomSet<T> set{kPtrOwning};
        std::vector<int> keys;  // keys[i] is the key of set.at(i)
    };
    template <typename T>
    static T* Lookup(const KeyedTable<T>& table, int key);
    template <typename T>
    static int KeyOf(const KeyedTable<T>& table, const T* entity);
    template <typename T>
    void Insert(KeyedTable<T>& table, int key, T* entity);
    template <typename T>
    void Drop(KeyedTable<T>& table, std::size_t index, bool forget);

    ZVModellerShape EdgeShape(int key) const;
    // The segment of a highlighted child under the solid's segment `own`.
    long HighlightSegment(long own, const ZVEntity& entity, bool face) const;

    KeyedTable<ZVEntity> edges_;
    KeyedTable<ZVSolidFace> faces_;
    bool closed_ = true;
    bool manifold_ = true;
    std::uint64_t serial_ = 0;  // undo streams only
    ZVModellerShape heldBody_;  // not stored
    std::uint16_t renderedCounter_ = 0;
    bool renderedChanged_ = false;
    ManifoldStatus manifoldStatus_ = kNoChange;
    bool dirty_ = false;
    mutable ZVModellerShape edgeCacheBody_;
    mutable std::vector<ZVModellerShape> edgeCache_;
};

// A face of a solid: its key in the body's face map and its triangles, drawn in the solid's "faces"
// segment and picked by the solid picks.
class ZVSolidFace : public zv_stored<ZVSolidFace, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSolidFace", "SF", 4};

    ZVSolidFace() = default;
    explicit ZVSolidFace(ZVBase* parent) : zv_stored(parent) {}
    ZVSolidFace(ZVBase* parent, int key) : zv_stored(parent), key_(key) {}

    void stream(g_stream& s) override;

    int GetKey() const { return key_; }
    void SetKey(int key);
    // The modeller face, placed as the body is; null without a loaded body or a key.
    ZVModellerShape GetFace() const;
    ZVSolid* GetSolid() const { return ZVSolid::downcast(Parent()); }

    // 43 (solid face); none while only planar faces may be picked and this one is not planar.
    ZVMaskTypes GetMaskType() const override;
    // An add-on module's entity when its solid is one.
    bool IsVelmoraEntity() const override;

    int AddToHDB(bool ref) override;  // the triangles, in the solid's "faces" segment
    long AddToHDB() const override;

private:
    int key_ = 0;
    bool createInParent_ = true;
    bool facettingFailed_ = false;
};
