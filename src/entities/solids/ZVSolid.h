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
#include <functional>
#include <string>
#include <vector>

#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVRenderOptions.h"
#include "modeller/ZVModellerAttribTable.h"
#include "modeller/ZVModellerBodyKeys.h"
#include "modeller/ZVModellerHistory.h"
#include "modeller/ZVModellerMesh.h"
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
    // Makes the facets of every face that has none (and has not failed).
    void FacetFaces();
    // The same for a loaded body: true when some face was faceted.
    bool FacetUnfacettedFaces();
    // Tells the section views of the part's drawing sheets that this solid changed; the number told.
    int TellAllSectionViewsIveChanged();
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

    // ---- rendering: each setter records the solid, makes its render options when it has none,
    // sets the value there and on every face. A texture or material has the faces faceted.
    ZVRenderOptions* GetRenderOptions() const { return renderOptions_.get(); }
    void SetRGB(int r, int g, int b);
    void SetTexture(ZVTexture* texture);
    void SetMaterial(ZVTexture* texture, const int* color, const int* ambient, const int* diffuse,
                     const int* specular, int transmission, int gloss, const std::string& name);
    void SetTransparency(int percent);
    // Takes the texture off every face; the solid's own render options keep theirs.
    void RemoveTexture();
    // Every face loses a colour of its own.
    void ResetFaceColors();

private:
    ZVRenderOptions* MakeRenderOptions();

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
    g_ptr<ZVRenderOptions> renderOptions_{kPtrOwning};
    mutable ZVModellerShape edgeCacheBody_;
    mutable std::vector<ZVModellerShape> edgeCache_;
};

// A face of a solid: its key in the body's face map, and what its display needs without asking the
// modeller each time: its facets (points, normals and surface parameters of the nodes, and a counted
// face list, in the layout a graphics shell takes), its kind of surface, its flowline counts (by the
// rules of ZVModellerFlowlines) and the edge entities that bound it. Drawn in the
// solid's "faces" segment and picked by the solid picks.
//
// The facets are filled through the mesh output calls (BeginMeshOutput ... EndMeshOutput), which the
// modeller's mesh of the face plays; a face the mesher gave no polygon becomes one polygon through
// its vertices. A part file holds no facets of a face whose body is loaded unless "bSaveFacets" is
// on; undo images always hold them.
class ZVSolidFace : public zv_stored<ZVSolidFace, ZVEntity>, public ZVModellerMeshOutput {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSolidFace", "SF", 4};

    ZVSolidFace() = default;
    explicit ZVSolidFace(ZVBase* parent) : zv_stored(parent) {}
    // A face of the solid's body: its kind and flowline counts come from the face and the settings.
    ZVSolidFace(ZVBase* parent, int key);

    void stream(g_stream& s) override;

    // The key in the solid's face table (the table knows it after a part file is read).
    int GetKey() const;
    void SetKey(int key);
    // The modeller face, placed as the body is; null without a loaded body or a key.
    ZVModellerShape GetFace() const;
    ZVSolid* GetSolid() const { return ZVSolid::downcast(Parent()); }

    // 0 planar or other, 1 conical, 2 toroidal, 3 spherical, 4 free-form (ZVModellerFlowlines).
    std::uint8_t GetFaceType() const { return faceType_; }
    std::uint8_t GetUCount() const { return uCount_; }
    std::uint8_t GetVCount() const { return vCount_; }
    bool GetSplineSpacing() const { return splineSpacing_; }
    // The lines are made with the flowlines' operations; until then a face draws none.
    const ZVAtomSet<ZVEntity>& GetULines() const { return ulines_; }
    const ZVAtomSet<ZVEntity>& GetVLines() const { return vlines_; }
    void SetBoundingEdges(const std::vector<ZVEntity*>& edges);
    std::vector<ZVEntity*> GetBoundingEdges() const;
    int GetBoundingEdgeCount() const { return boundingCount_; }
    bool GetCreateSegmentsInParent() const { return createInParent_; }
    void SetCreateSegmentsInParent(bool on);
    bool GetFacettingFailed() const { return facettingFailed_; }
    void SetFacettingFailed(bool failed);
    void SetVelmoraEntity(bool on);
    // Surface parameters are kept with the facets only while this is set (a texture needs them).
    bool GetTextureParameters() const { return textureParams_; }
    void SetTextureParameters(bool on);

    // ---- facets
    bool NeedsToBeFacetted() const { return points_.empty(); }
    const std::vector<float>& GetFacetPoints() const { return points_; }
    const std::vector<float>& GetFacetNormals() const { return normals_; }
    const std::vector<float>& GetFacetParameters() const { return parameters_; }
    const std::vector<std::int32_t>& GetFacetFaces() const { return faceList_; }
    void ClearFacetData();
    // Meshes the face through the mesh output; a failed mesh marks the face failed (it is drawn
    // without facets) and is told once, the first time. 0, or -1 without a face.
    int Facet(const ZVModellerMeshParams& params);
    bool FacetIfUnfacetted(const ZVModellerMeshParams& params);

    void BeginMeshOutput() override;
    void AnnounceCounts(int polygons, int nodes, int polygonNodes) override;
    int AnnounceIndexedNode(int index, double u, double v, const ZVCoord& position,
                            const ZVCoord& normal) override;
    void StartIndexedPolygon(int nodes) override;
    void AnnounceIndexedPolynode(int node) override;
    void EndMeshOutput() override;
    // Where the surface shrinks to a point, each polygon gets a node of its own at the point for each
    // of its two neighbours there, carrying the neighbour's other parameter, so that shading and
    // textures do not pinch. Run by the mesh output.
    void FixPoles();
    // The same at one end: nodes whose u (parameter 0) or v (1) is within the modeller's resolution
    // of `value`, or with no parameters kept, the nodes at `pole`. A pole beyond 1,000,000 is left.
    void FixPole(int parameter, double value, const ZVCoord& pole);
    // Nodes on the seam of a periodic surface get a second node at the range's upper end, which the
    // polygons lying near that end use, so that a texture does not wrap back across the face. Needs
    // the parameters (a texture keeps them).
    void FixSeams();
    // The same for one parameter (0 u, 1 v) whose range is [low, high].
    void FixSeam(int parameter, double low, double high);

    // 43 (solid face); none while only planar faces may be picked and this one is not planar.
    ZVMaskTypes GetMaskType() const override;
    // The face's own flag, else its solid's answer.
    bool IsVelmoraEntity() const override;

    int AddToHDB(bool ref) override;  // the facets, in the solid's "faces" segment
    // The facets; a face with render options draws in a subsegment of its own that carries them.
    long AddToHDB() const override;

    // ---- rendering: every setter records the face and redraws it. "Make sure" below: the face
    // makes its render options when it has none.
    ZVRenderOptions* GetRenderOptions() const { return renderOptions_.get(); }
    // r = -1: a face with a texture keeps it and takes its own palette colour; without one the
    // render options go. Otherwise make sure and set the colour.
    void SetColor(int r, int g, int b);
    // The render options' colour; without them the palette colour of the solid.
    void GetColor(int& r, int& g, int& b) const;
    // A texture: the face keeps surface parameters, is faceted again and its parameters scaled to
    // the texture. Null: the texture and the parameters go.
    void SetTexture(ZVTexture* texture);
    ZVTexture* GetTexture() const { return renderOptions_.is_null() ? nullptr : renderOptions_->GetTexture(); }
    void SetMaterial(ZVTexture* texture, const int* color, const int* ambient, const int* diffuse,
                     const int* specular, int transmission, int gloss, const std::string& name);
    void RemoveMaterial();
    void SetTransparency(int percent);
    // Colours the nodes by a law over the surface parameters: blue for the largest positive
    // values, green at zero, red for the most negative (scaled by the largest magnitude). An empty
    // law removes the colours. Values that are not finite count as zero.
    void SetColorByLaw(const std::function<double(double u, double v)>& law);
    void InitShadows();
    // Rescales the texture parameters to the texture's mapping (by map type: 1 the U and V
    // numbers across the face's range, otherwise U and V repeats a unit of parameter), then turns
    // them by its rotation about (0.5, 0.5). Nothing without texture or parameters.
    void ScaleTextureParameters();

private:
    // The face's render options, made when it has none; null outside a store.
    ZVRenderOptions* MakeRenderOptions();
    // The face's own display subsegment's name in its parent segment.
    std::string OwnSegmentName() const;

    void PutFacet(std::size_t at, std::vector<float>& values, const ZVCoord& c);

    std::vector<float> points_, normals_, parameters_;
    std::vector<std::int32_t> faceList_;
    int highestNode_ = 0;
    bool textureParams_ = false;
    bool splineSpacing_ = false;
    std::uint8_t uCount_ = 0, vCount_ = 0, faceType_ = 0;
    ZVAtomSet<ZVEntity> ulines_{kPtrOwning}, vlines_{kPtrOwning};
    ZVAtomSet<ZVEntity> boundingEdges_;
    std::int32_t boundingCount_ = 0;
    int key_ = 0;
    bool createInParent_ = true;
    bool facettingFailed_ = false;
    bool failureTold_ = false;  // not stored
    bool velmora_ = false;
    g_ptr<ZVRenderOptions> renderOptions_{kPtrOwning};
    // The next place in the face list while a mesh is told: one face is meshed at a time.
    static int s_currentIndex;
};
