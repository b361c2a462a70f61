#pragma once
// A solid body in a part: the entity that holds one body of the document's modeller part (by the
// serial the part gave it, ZVModellerPart), one edge entity (a line, arc, ellipse or spline edge) for
// every edge of the body that is drawn, and one ZVSolidFace for every face. Both tables are keyed by
// the body's face and edge keys (ZVModellerBodyKeys), so a body that only moved keeps them; a body
// change carries them through its history (RebindTables), so every face and edge entity keeps its ID
// where its face or edge lives on. Draw builds the tables from the body.
//
// A solid outside a document may hold its body itself (SetBody): the solid picks and tests use that.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVEntity.h"
#include "entities/solids/ZVRenderOptions.h"
#include "modeller/bodies/ZVModellerAttribTable.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerFlowlines.h"
#include "modeller/bodies/ZVModellerHistory.h"
#include "modeller/display/ZVModellerMesh.h"
#include "modeller/ZVModellerOutcome.h"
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

    // ---- transforms, copies and the move (ZVSolidXForm.cpp). The entity matrix and the body's
    // placement are kept equal, and the edge entities and facets lie in the solid's own coordinates.
    // A transform that is not a turn and a shift (a scale, a mirror, a stretch) is baked into the
    // body's geometry, and both become the identity. Each body change runs in one solids state named
    // "XForm" or "Copy", its result checked by the kernel; a failure is reported, the state aborted,
    // and the solid stays as it was.

    // While set, XForm changes the entity matrix only: no state, no modeller (a move's drag).
    static bool m_bXFormDontNoteState;
    // Types 0 and 1: the solid's placement followed by `world`. Type 2: the affine map of `world`'s
    // 3x3 part and translation (element 15 and the projective column are not read). Type 4: the 3x3
    // part divided by element 15, the translation as it is. 29 (nothing changes) for type 3, a type
    // outside 0..4, a matrix with values that are not finite or one that flattens, no body, or a
    // failed change.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) override;
    // A new solid of a copy of the body, under `parent` (else this solid's parent) and in the part's
    // solids, transformed by XForm. Type 0 copies the face and edge entities too, each bound to its
    // face's or edge's copy; other types draw the copy's anew. 0 with `result` set, or 29 with nothing
    // made.
    int CopySolid(const ZVMatrix& world, ZVS::XFormType type, ZVEntity** result, ZVBase* parent);
    // A model copy for a drawing: the solid's entities moved by `world`, sharing no modeller data
    // (no body and no serial), so that nothing done to it reaches this solid's body. 0, or 29.
    using ZVEntity::ModelizeCopy;
    int ModelizeCopy(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, bool trimStart, int seg1, double t1,
                     bool trimEnd, int seg2, double t2) override;
    // Makes the entity matrix the body's placement, after baking a placement that scales or mirrors
    // into the geometry. `reflected` tells whether the placement that stays mirrors (never, since a
    // mirror is baked). 0, or 29 without a body or after a failed bake.
    int CalcMatrix(bool& reflected);
    // The map from world coordinates into the solid's own: the inverse of its body's placement, worked
    // out from the body each time it is asked, so that nothing of one solid is left over for the
    // next one drawn. `identity` tells an unplaced body (or none loaded), for which it is the identity.
    ZVMatrix GetInverseTransform(bool& identity) const;
    // Cuts the body by the XY plane of `plane` in one solids state "TrimBreak". The solid keeps the
    // piece on the pick's side that holds the pick (else the nearest there), its face and edge
    // entities following their faces; the other pieces on that side become new solids with its
    // attributes, first in `pieces` and their number in `count`. Trimming drops the other side's
    // pieces; breaking makes solids of them too, after the first. 0, or -1 with nothing changed (no
    // body, a plane that misses the body, a failed cut).
    int TrimBreakPlane(bool trim, const ZVMatrix* place, const ZVMatrix& plane, const ZVCoord& pick,
                       ZVAtomSet<ZVEntity>& pieces, int* count) override;
    // Cuts the body by the boundary curve swept along the view through it, in one solids state
    // "TrimBreak": the solid keeps the piece the pick's line of sight meets; a break makes new
    // solids of the others (with its attributes, in `pieces`), a trim drops them. 0, or -1 with
    // nothing changed (no body, no curve, a curve that misses the body: told).
    int TrimBreak(bool trim, bool thisFirst, const ZVMatrix* place, const ZVMatrix& view, const ZVCoord& pick,
                  int& segment, double& t, const ZVEntity* boundary, const ZVMatrix* boundaryPlace,
                  const ZVCoord& pick2, int& segment2, double& t2, ZVAtomSet<ZVEntity>& pieces) override;
    // Moves the faces that lie wholly inside the polygon (in `axes`) by `offset`, the faces around
    // following, in one solids state "BoxMove"; the moved faces keep their entities. 0, 29 when no
    // face is caught or the move fails (reported; nothing changes), -1 without a body.
    int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) override;
    // A local operation on the body (a face offset, a removal, a blend): `operation` is given the
    // body and returns the changed body with its history, in one solids state named `stateName`; the
    // face and edge entities follow the history. 0; 29 when the operation fails (reported with its
    // modeller name, the state aborted, nothing changed); -1 without a body.
    int ChangeBody(const std::function<ZVModellerResult<ZVModellerChange>(const ZVModellerShape&)>& operation,
                   const std::string& stateName);
    // The prism the box move cuts with: the closed polygon (in the view's axes) swept along the view
    // through the body. False, with message 4534 and `result` null, for a polygon of fewer than three
    // distinct corners, corners in one line or one that crosses itself; false without a body.
    bool CreateBoxMoveBody(const ZVMatrix& view, const std::vector<ZVCoord>& polygon, ZVModellerShape& result) const;
    // The drag move of ZVEntityMoves; in layout mode a solid inside a container other than a level
    // refuses with the silenceable message "SolidMoveInLayout" (29), and one inside a section view
    // hands the move to the view.
    Events Move(const ZVCoord& pick) override;

    // ---- reports, export and burst (ZVSolidReports.cpp)
    // The entity's lines, then the kernel's check of the body (made in memory, a line per fault),
    // whether it is tolerant (with its largest tolerance), closed and manifold, the render options
    // and the number of facet triangles. An unloaded solid says so instead of the check.
    int OnVerifyEntity(std::string& text, int& line) override;
    // The matrix block, then a composite of the edge entities' exports ("From" and the type name).
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    // Plain lines, arcs, conics and splines of the edge entities and flowlines, placed where they
    // are seen and with the solid's attributes; whatever followed an edge or flowline follows its
    // plain curve. 0, or 29 without a store.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // The box of the edge entities and face entities, added to the box given (left as it is
    // without any). 0.
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    // The edges of the edge entities and flowlines, each as the entity's own MakeEdges makes it.
    void MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs = false,
                   bool withLiveRef = false, const ZVIndirectEntRef* ref = nullptr,
                   ZVLiveRefTable* table = nullptr) const override;
    // A copy of the body for hidden-line work, its edges of smooth edge entities marked "ZVSMOOTH";
    // with `plain`, the edges as wire bodies instead. Nothing without a body or after a failed copy
    // (reported).
    void MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool plain,
                    bool features, bool deepCopy, bool withLiveRef, const ZVIndirectEntRef* ref,
                    ZVLiveRefTable* table, bool skip) const override;
    // Its display inside a drawing instance: a subsegment of its own under the place its parent
    // gives it there, placed by the solid's matrix, in which the edge and face entities draw with
    // the same arguments. Nothing for a solid the instance blanks or one without a parent; a pass
    // that sorts by hidden-line kind (passFlag) draws only features, of which a solid has none.
    void AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                       ZVAtomSet<ZVEntity>* set = nullptr, ZVLiveRefTable* table = nullptr) const override;
    // The entity's rows, then "Body" (its serial in the part), "Edges(n)" and "Faces(n)" with a
    // node for each, "Closed", "Manifold" and "Features(n)" with a node for each.
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // The edge entities (in key order), then the faces' flowlines.
    std::vector<ZVEntity*> GetWireframe() const;

    // ---- display
    // Rebuilds the edge entities (DrawEdges) and the face entities (DrawFaces) from the body: 0, or
    // -1 without a loaded body (nothing is loaded here).
    int Draw(ViewportRenderingStatus status = kDontFacet);
    int DrawEdges();
    int DrawFaces(bool facet);
    // Makes the facets of every face that has none (and has not failed).
    void FacetFaces();
    // The same, the body loaded first when late loading left it in the file: true when some face was
    // faceted. With `force` every face is faceted again, with the part's refinement as it is now.
    bool FacetUnfacettedFaces(bool force = false);
    // Every face has its facets, or (with `countFailed`) is marked as one the mesher makes nothing of.
    bool IsCompletelyFacetted(bool countFailed) const;
    // The part's faceting refinement changed: every face is faceted again. True.
    bool OnRefinementChanged();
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
    // Solids show through part references (and burst with them).
    bool DisplayThroughPartRef() override { return true; }
    // Marks that the body changed under a command, so its curves and faces are to be made again.
    void SetDirty(bool dirty) { dirty_ = dirty; }
    bool IsDirty() const { return dirty_; }

    // New flowline counts for every face (ZVSolidFace::ChangeFlowlines).
    void ChangeFlowlines(const ZVModellerFlowlines::Counts& counts, bool splineSpacing);

    // The "RenderBothSides" setting changed: every segment the solid has culls back faces when the
    // solid is closed or the setting is off, and shows both sides of its faces otherwise.
    void OnRenderBothSidesChanged() const;
    // While the user picks the solids to render ("RenderPromptToSelect"), only the picked ones show
    // their faces; the database picks them (ZVDatabase::SetSolidRendering) and lets them go. A
    // picked solid shows shaded once its faces are faceted (or at once when faceting always).
    void SetSelectRendering(bool on);
    bool GetSelectRendering() const { return selectRendering_; }
    // What the solid's segments tell the drawing: 1 to be shaded while picking, else 0.
    int SelectRenderingValue() const;

    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;
    long CreateChildSegment(bool ref, const ZVBase* child, const ZVDrawInst* inst) override;

    // ---- features: entities of extension modules that belong to the solid (holes it answers for),
    // owned by it and stored with it. Adding one makes the solid its parent; removing one leaves it
    // without a parent and does not delete it.
    const ZVAtomSet<ZVEntity>& feature_list() const { return features_; }
    std::size_t feature_list_size() const { return features_.size(); }
    bool contains_feature(const ZVEntity* feature) const { return features_.contains(feature); }
    // False for null or a feature the solid has.
    bool add_feature(ZVEntity* feature);
    // False when the entity is not one of the solid's features.
    bool remove_feature(ZVEntity* feature);
    // A feature forgotten while the solid lives is first told to take its hole out of the body
    // (RemoveSolidHole with true); forgetting the solid itself takes its features along untold.
    void forget(const g_forget_event& event) override;
    // What the document, references and external links ask of the solid they ask of its edge, face
    // and feature entities too: joining the document (the solid's own refusal ends it), their
    // dependents, and updating what links to them from outside.
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    void GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const override;
    void UpdateExternal() const override;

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
    // The body of the solid becomes `body` with the history of the change: the tables follow it, the
    // entity matrix becomes its placement, and a rebuilt body is drawn again.
    void TakeBody(const ZVModellerChange& change, bool rebuilt);
    // A new solid beside this one, of a piece of its body, with its attributes; null when none can
    // be made.
    ZVSolid* MakePieceSolid(const ZVModellerChange& piece);
    ZVRenderOptions* MakeRenderOptions();
    // The faces' facets change: the undo step carries the change, and the next update tells the
    // segments whether the solid is now shaded while picking.
    void backup_rendered();
    void UpdateSelectRendering() const;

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
    bool selectRendering_ = false;  // not stored: picked to render
    g_ptr<ZVRenderOptions> renderOptions_{kPtrOwning};
    ZVAtomSet<ZVEntity> features_{kPtrOwning};
    mutable ZVModellerShape edgeCacheBody_;
    mutable std::vector<ZVModellerShape> edgeCache_;
};

// A face of a solid: its key in the body's face map, and what its display needs without asking the
// modeller each time: its facets (points, normals and surface parameters of the nodes, and a counted
// face list, in the layout a graphics shell takes), its kind of surface, its flowline counts (by the
// rules of ZVModellerFlowlines) and the edge entities that bound it. Drawn in a segment of its own in
// the solid's "faces" segment and picked by the solid picks.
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
    // The same face in the solid's own coordinates (the body's placement, which is the solid's
    // matrix, left out): what the facets are made of.
    ZVModellerShape GetOwnFace() const;
    ZVSolid* GetSolid() const { return ZVSolid::downcast(Parent()); }

    // 0 planar or other, 1 conical, 2 toroidal, 3 spherical, 4 free-form (ZVModellerFlowlines).
    std::uint8_t GetFaceType() const { return faceType_; }
    std::uint8_t GetUCount() const { return uCount_; }
    std::uint8_t GetVCount() const { return vCount_; }
    bool GetSplineSpacing() const { return splineSpacing_; }
    // The flowlines: curve entities of the solid (marked as flowlines) that this face owns.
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

    // ---- flowlines (ZVSolidFlowlines.cpp)
    // Rebuilds the U and V lines from the counts (ZVModellerFlowlines::GetFlowLines), in the solid's
    // own coordinates: line i keeps its entity while there is an i-th line of a kind it can take. A
    // spline face keeps its lines while flowlines are switched off; a conical face's V count of 0
    // becomes 0 or 1 by the circle rule. 0, or -1 without a solid or a face.
    int DrawFlowLines();
    // New counts from `counts` (with flowlines off, by the face's loops) and the spline-spacing flag,
    // then DrawFlowLines.
    void ChangeFlowlines(const ZVModellerFlowlines::Counts& counts, bool splineSpacing);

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
    // The entity's lines, the face's own render options (material, texture, the four colours,
    // transparency and gloss) or that it has none, and its number of facet triangles. 0.
    int OnVerifyEntity(std::string& text, int& line) override;

    // The face's own segment in its solid's "faces" segment, holding the subsegment "face" with the
    // facets as a shell and the markings of its edges (UpdateHoopsData).
    int AddToHDB(bool ref) override;
    // The facets; a face with render options draws in a subsegment of its own that carries them.
    long AddToHDB() const override;
    // After a change: a new shape draws "face" again; anything else renews only the edge markings.
    void OnUpdate() override;
    // With "face" open: tells the display layer's "SolFaEdge" which edges of the facets' outline not to
    // draw. Each bounding edge is drawn by the first face that marks it (its hidden-line face); this
    // face lists the edges another face draws under user value 36 and its other smooth edges under 37
    // (-1 when the list holds every bounding edge, which then need no nodes), and gives each listed
    // edge three node numbers from user value 38 on: its start, its end (-1 for a closed edge) and a
    // node inside it (-1 for a straight one). `reset` first takes away what an earlier call set.
    void UpdateHoopsData(bool reset);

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
    // Rescales the texture parameters to the texture's mapping, then turns them by its rotation
    // about (0.5, 0.5). By map type: 1, U and V repeats across the face's range of u and v; 2, U
    // and V repeats across the larger of the two ranges (the smaller centred), the picture keeping
    // its proportion and u scaled by the surface's speed ratio at the middle; any other, one repeat
    // every U (V) units of length, by the surface's speed at the middle. Nothing without texture
    // or parameters.
    void ScaleTextureParameters();

private:
    // The face's render options, made when it has none; null outside a store.
    ZVRenderOptions* MakeRenderOptions();
    // The face's own display subsegment's name in its parent segment.
    std::string OwnSegmentName() const;
    // The points and triangles of the shell: the facets, or without them a mesh made for this
    // drawing only. False when there is nothing to draw.
    bool ShellOf(std::vector<ZVCoord>& points, std::vector<int>& triangles) const;
    // The shell in the open segment (through a subsegment of the render options when the face has
    // them); its key, or 0.
    long InsertShell(const std::vector<ZVCoord>& points, const std::vector<int>& triangles) const;
    // The markings of UpdateHoopsData on the shell's points, in the open segment.
    void Markings(const std::vector<ZVCoord>& points);
    // The nodes that stand for an edge among the points: its start, end and a node inside it.
    static std::array<int, 3> EdgeNodes(const ZVEntity& edge, const std::vector<ZVCoord>& points);

    void PutFacet(std::size_t at, std::vector<float>& values, const ZVCoord& c);
    // Makes `lines` hold the entities of `edges` in order, reusing entity i for edge i where it can.
    void RebuildLines(ZVAtomSet<ZVEntity>& lines, const std::vector<ZVModellerShape>& edges);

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
