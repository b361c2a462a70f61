#pragma once
// Base class of every drawable model object (curves, planes, points, notes, solids, collections):
// a unique ID within the part, display attributes that inherit from the parent, a placement
// matrix, a group code, weak links to attached copious data and to dependents, a highlight stack
// and the two change counters that drive the redisplay after an edit and after undo or redo.
//
// Every edit of an entity starts with backup_geometry (shape) or backup_matrix (placement), changes
// the fields and calls UpdateAll so that dependents recompute; OnUpdate redraws what the counters
// say changed. Results are plain ints: 0 success, 29 refused or invalid, 39 not a rigid matrix,
// 40 forbidden by extension data, 41 not supported by this entity.
// Defined in ZVEntity.cpp (identity, attributes, matrix, groups, stream), ZVEntityUpdate.cpp
// (dependents, highlight, transform, copy, delete), ZVEntityText.cpp (verify, export, clean,
// browser rows) and ZVEntityDisplay.cpp (display segments).
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVBase.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/object/ZVS.h"
#include "platform/objstore/g_block_pool.h"

#include <cstdint>
#include <optional>
#include <vector>

class ZVCopious;
class ZVPropertyPage;
class ZVModellerShape;
class ZVIndirectEntRef;
class ZVLiveRefTable;
class ZVPickPaths;
struct ZVGPoint;
struct ZVGPickHit;
struct ZVRefOverlayValues;
template <typename T>
class zv_ptr_set;

class ZVEntity : public zv_stored<ZVEntity, ZVBase> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVEntity", "ENT", 1};
    G_POOLED_ALLOCATION  // a part holds them by the million: no allocator header, few page faults

    // Every form: counters clear, selectable, not suppressed, empty lists and highlight stack.
    ZVEntity();
    explicit ZVEntity(ZVBase* parent);
    ZVEntity(ZVBase* parent, const ZVMatrix& m);
    // Attributes through ZVAttrib(ZVBasicAttrib) (255 = inherited); reference control -1 becomes 0.
    ZVEntity(ZVBase* parent, const ZVEntityAttrib& attrib);
    ZVEntity(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m);
    // With the ID given, and the group code when both group bytes are non-zero (the group's own
    // member list is not touched).
    ZVEntity(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, ZVBase* parent = nullptr);
    // A copy has ID 0, clear counters, no external references and no highlight.
    ZVEntity(const ZVEntity& other);
    ZVEntity& operator=(const ZVEntity& other);  // everything
    ~ZVEntity() override;

    // ---- overrides of ZVBase
    void stream(g_stream& s) override;
    void OnUpdate() override;
    void OnDestroy() override;
    // Draws each display variant the entity lacks where its parent shows that variant: the
    // display went when the entity was deleted, and undo or redo brought the entity back. Where
    // the parent shows nothing (no view shows the part) nothing is drawn; the display built when
    // a view opens draws the entity then.
    void OnReplayed() override;
    int AddToHDB(bool ref) override;  // DoAddToHDB(ref, true)
    void Update(const ZVBase* changed) override;  // UpdateAll
    int OnVerifyEntity(std::string& text, int& line) override;
    // Mode 0 writes the "MATRIXA" block of the entity matrix; other modes write nothing; -1.
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    ZVEntity* GetEntityPtr() override { return this; }
    const ZVEntity* GetEntityPtr() const override { return this; }
    void ToWorld(ZVCoord& p) const override;
    void ToWorld(ZVMatrix& m) const override;
    void FromWorld(ZVCoord& p) const override;
    void FromWorld(ZVMatrix& m) const override;
    void VectorToWorld(ZVCoord& v) const override;
    void VectorFromWorld(ZVCoord& v) const override;
    int Reparent(ZVBase* parent) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;  // joins the database's ID table
    void forget_ghost() override;                           // gone for good: its ID is free again
    bool OnCleanObject(std::string& log) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    void MoveToProperSegment(const ZVDrawInst* inst) override;
    void MoveToProperSegment(bool ref, const ZVDrawInst* inst) override;

    // ---- dependents and propagation
    virtual void UpdateAll() const;  // tells every dependent once; the guard stops cycles
    virtual void UpdateAllReferencesOnce() const;
    // (dependent, referenced entity) pairs; a dependent already present keeps its first pair.
    virtual void GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const;
    virtual void UpdateExternal() const;

    // ---- highlight and selectability
    virtual void Highlight(unsigned char colour, bool redraw, unsigned char width) const;
    virtual void Unhighlight(bool redraw) const;  // nothing on an empty stack
    virtual void Flash(unsigned char colour, int milliseconds) const;
    // Highlight and Unhighlight (without redraw) for every entity of a list, their displays moved
    // in one pass (MoveAllToProperSegments).
    static void HighlightAll(const std::vector<const ZVEntity*>& entities, unsigned char colour, unsigned char width);
    static void UnhighlightAll(const std::vector<const ZVEntity*>& entities);
    // The same for the entities a set reaches, taken from the set as it is walked.
    static void UnhighlightAll(const zv_ptr_set<ZVEntity>& set);
    // MoveToProperSegment(nullptr) for every entity of a list, in one pass over their displays.
    static void MoveAllToProperSegments(const std::vector<const ZVEntity*>& entities);
    virtual void SetSelectability(bool selectable) const;
    virtual void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
    bool IsHighlighted() const { return highlighted_; }
    unsigned char GetCurrentHighlightColor() const { return IsHighlighted() ? HighlightTop() & 0xFF : 0; }
    unsigned char GetCurrentHighlightWidth() const { return IsHighlighted() ? HighlightTop() >> 8 : 0; }

    // ---- transform and copy. Copies are made in the entity's store; a failed copy is deleted
    // and `copy` left null.
    bool AllowsXForm(ZVS::XFormCmd command, ZVS::XFormType type) const;
    virtual int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                      std::vector<ZVCoord>* points2);
    virtual int XFormMove(const ZVMatrix& world, ZVS::XFormType type);
    virtual int XFormCopyJoin(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy,
                              std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2);
    virtual int XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy,
                                std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2);
    virtual void DoCopyEntity(ZVEntity*& copy);
    // The entity this one becomes under a transform that distorts it beyond its own kind (one its
    // XForm refuses): a new entity in its store under `parent`, with its attributes, already
    // transformed, and the end points before and after in the lists as XForm gives them; this entity
    // is left as it is. Null (the default) for an entity that has no such form: it refuses.
    virtual ZVEntity* MakeDistortedForm(ZVBase* parent, const ZVMatrix& world, ZVS::XFormType type,
                                        std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2) const;
    // Replaces `entity` by what the transform makes of it when its own XForm refuses (an arc under a
    // stretch or a projection becomes an ellipse, or a line when its plane is seen edge-on). 0 with
    // `entity` holding the replacement under the same parent, not yet in the database; 29 and
    // `entity` unchanged when there is none. The original is never changed: placing the
    // replacement and deleting the original are the caller's. Moves, copies and collections all
    // come here.
    static int XForm(ZVEntity*& entity, const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                     std::vector<ZVCoord>* points2);
    virtual int ModelizeCopy(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, bool trimStart, int seg1,
                             double t1, bool trimEnd, int seg2, double t2);
    int ModelizeCopy(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy) {
        return ModelizeCopy(world, type, copy, false, 1, 0.0, false, 1, 1.0);
    }

    // ---- display (the geometry of the entity classes goes into the open segment)
    virtual long AddToHDB(int seg1, double t1, int seg2, double t2) const;  // 0
    virtual long AddToHDB() const;                                            // 0
    int DoAddToHDB(bool ref, bool withMatrix);

    // ---- curve queries the base answers trivially (the curve classes override them)
    virtual int SegmentCount() const { return 0; }
    virtual bool Closed() const { return false; }
    virtual bool CanTrimClosed() const { return false; }
    // The colour (0x00BBGGRR) of the face a curve is drawn as when it is drawn filled; none for a
    // curve drawn as lines.
    virtual std::optional<std::uint32_t> DrawnFillColor() const { return std::nullopt; }
    virtual bool CanExtendCurve() const { return true; }
    // 41: the base class has no geometry to evaluate.
    virtual int LocalEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point, ZVCoord* d1,
                              ZVCoord* d2, ZVCoord* d3) const;
    // Bounding box in the view's axes: ends and the extremes found by a walk in steps of 0.001;
    // 41 (min/max untouched) without segments.
    virtual int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const;
    // 40 when forbidden; else DoTrim cutting away what lies before (start) or after the position.
    virtual int Trim(bool start, int segment, double t);
    virtual ZVMaskTypes GetMaskType() const { return ZVMask_None; }
    virtual bool IsAssociative() const { return true; }
    virtual bool IsAttached() const { return true; }
    virtual void DisplayAsNonAssociative() const {}

    // ---- evaluation and geometric queries (ZVEntityEvaluate.cpp, ZVEntityLength.cpp).
    // A position is (segment 1..SegmentCount(), t in 0..1). Results: 0; 41 not for this entity
    // (no segments, or more than one where the generic algorithm needs one); 65 no intersection;
    // 68 no such segment; 69 the search left an open curve, or a position outside 0..1; 70 not on
    // the entity or a bad count; 71 a distance beyond an open curve; 76 t clamped into 0..1 with
    // valid outputs. Derived classes that override one overload bring the others in with `using`.
    // LocalEvaluate and the world point and derivatives: ToWorld, then `place` when given.
    int Evaluate(bool extendStart, bool extendEnd, int segment, double t, const ZVMatrix* place, ZVCoord* point,
                 ZVCoord* d1 = nullptr, ZVCoord* d2 = nullptr, ZVCoord* d3 = nullptr) const;
    // The same in the parent's coordinates (the entity matrix only).
    int ParentEvaluate(bool extendStart, bool extendEnd, int segment, double t, ZVCoord* point,
                       ZVCoord* d1 = nullptr, ZVCoord* d2 = nullptr, ZVCoord* d3 = nullptr) const;
    // Nearest point to `pick` as seen in `view`'s plane; t is also the starting guess when !search.
    virtual int NearPt(const ZVCoord& pick, bool search, ZVCoord& out, int& segment, double& t, double& dist,
                       bool extendStart, bool extendEnd, const ZVMatrix* view, const ZVMatrix* place) const;
    // 0 with the position of a point lying on the entity (within 2^-51); 70 when it does not.
    int PosToParm(const ZVCoord& p, int& segment, double& t) const;
    virtual int EndPts(ZVCoord& start, ZVCoord& end, const ZVMatrix* place) const;
    virtual int EndPts(ZVCoord& start, ZVCoord& end, ZVCoord& startDir, ZVCoord& endDir,
                       const ZVMatrix* place) const;
    // The end nearer to the pick in the view: (1, 0) the start, (1, 1) the end.
    virtual int EndEnt(const ZVCoord& pick, const ZVMatrix& view, ZVCoord& out, int& segment, double& t,
                       const ZVMatrix* place) const;
    virtual int MidPt(ZVCoord& p, const ZVMatrix* place) const;
    virtual int MidPt(ZVCoord& p, int& segment, double& t, const ZVMatrix* place) const;
    // The point `dist` along the curve (negative: back from the end); `length` when above 1e-8
    // saves measuring the curve again.
    virtual int Along(double dist, ZVCoord& out, int& segment, double& t, bool extend, const ZVMatrix* place,
                      double length) const;
    virtual int Length(double& length, const ZVMatrix* place) const;
    virtual double Length() const;  // world length without a matrix; 0.0 when it cannot be measured
    // Length between two positions by 16-point Gauss-Legendre quadrature of the speed, signed as
    // t2 - t1; `projection` flattens the derivative into its XY plane, `instance` places it.
    virtual int Length(int segment1, double t1, int segment2, double t2, double& length,
                       const ZVMatrix* projection, const ZVMatrix* instance) const;
    // n + 1 points (and first derivatives) at t = i/n of a one-segment curve.
    virtual int SegmentCurve(int n, std::vector<ZVCoord>& points, std::vector<ZVCoord>* dirs,
                             const ZVMatrix* place) const;
    // Crossings with the XY plane of `plane`; side (when given) gets the sign of the curve's z
    // when there is none (0 for a curve lying in the plane).
    virtual int IntersectPlane(const ZVMatrix& plane, bool withEnds, std::vector<ZVCoord>& points,
                               std::vector<int>& segments, std::vector<double>& params, int* side) const;
    // Crossings with `other` for an entity that finds them segment by segment (a polyline): each
    // (point, segment and parameter on this entity, on `other`) is appended to the outputs, which
    // are not emptied first, and the answer is 0 or a failure code. Every other entity answers
    // nothing (the default), and the caller asks `other`, or intersects single-segment curves
    // itself. Option `extend` lets open ends run on; m1 and m2 place the two entities.
    virtual std::optional<int> IntersectBySegments(const ZVEntity& other, std::vector<ZVCoord>& points,
                                                   std::vector<int>& segments1, std::vector<double>& params1,
                                                   std::vector<int>& segments2, std::vector<double>& params2,
                                                   bool extend, const ZVMatrix* plane, const ZVMatrix* m1,
                                                   const ZVMatrix* m2) const;
    // Point in polygon: the vertices are in `axes`' coordinates, p in world.
    static bool InBox(const ZVCoord& p, const ZVMatrix& axes, const std::vector<ZVCoord>& polygon);
    // Whether the entity counts as inside a box-selection polygon; false in the base class.
    virtual bool InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const;
    // Stretch: moves what lies inside the polygon by offset; 41 in the base class.
    virtual int BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset);

    // ---- faceted display and modeller edges (ZVEntityFacet.cpp)
    long AddToHDBFaceted() const;  // the whole curve
    // a >= b wraps: a..1 then 0..b in one polyline.
    long AddToHDBFaceted(double a, double b) const;
    long AddToHDBFaceted(double a, double b, double c, double d) const;
    // A modeller edge of the curve in world coordinates; 41 (edge null) in the base class, 29 for
    // degenerate geometry or a failed modeller call (reported by operation name).
    virtual int MakeEdge(ZVModellerShape& edge) const;
    // Appends the entity's edge, or one wire body made from it, to the list.
    // Curves of several pieces (polylines) give one edge per piece. With withAttribs every shape
    // made carries the entity's net attributes and the instance's override ("ZVAttr", "ZVAttrMod");
    // with withLiveRef and a reference and table, a copy of the reference pointed at the entity
    // ("ZVLIVEREF", ZVModellerEntityAttribs). MakeBodies makes nothing when `skip` is set; the
    // three flags after withAttribs are for solids (plain entity, with features, deep copy).
    virtual void MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs = false,
                           bool withLiveRef = false, const ZVIndirectEntRef* ref = nullptr,
                           ZVLiveRefTable* table = nullptr) const;
    virtual void MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                            bool plain, bool features, bool deepCopy, bool withLiveRef, const ZVIndirectEntRef* ref,
                            ZVLiveRefTable* table, bool skip) const;
    // Draws the entity inside a drawing instance (ZVEntityDrawInst.cpp): with passFlag (and not
    // force) only entities whose IsHLREnt() differs from hlrPass; nothing for an entity the instance
    // leaves out or blanks, or one without a parent. A trim the instance holds for the entity draws
    // the part between its positions; otherwise the entity's own segment is included. The drawn
    // key carries the entity's normal user key locally and joins the instance's display map.
    // The entity set and live-reference table are handed on unchanged to containers and to the
    // overrides that fill them (part references drawn for hidden-line display).
    virtual void AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                               ZVAtomSet<ZVEntity>* set = nullptr, ZVLiveRefTable* table = nullptr) const;
    // The entity a pick hit names (ZVEntityPick.cpp): the innermost normal-display user key (positive,
    // even) along the hit's geometry and path, so a pick inside another part's display names the
    // part reference. With asReference such a pick (user index 28 along the path) gives a new
    // indirect reference to the picked entity, headed by this document's part reference. 0 with
    // `entity` set, else 33.
    static int ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, bool asReference,
                                     ZVDocumentContext* doc);
    // In layout mode also the drawing instance the pick went through (user index 26 along the
    // path, else null); a hit on an instance's hidden-line output (user index 27) is named by that
    // instance.
    static int ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                                     bool asReference, ZVDocumentContext* doc);
    // The same for one of many hits of a pick: `paths` keeps what the segments on the hits' paths
    // say, so that a pass over the hits reads each segment once.
    static int ConvertHoopsSelection(const ZVGPickHit& hit, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                                     bool asReference, ZVDocumentContext* doc, ZVPickPaths& paths);

    // ---- trim and break (ZVEntityTrim.cpp). Pieces of a break are copies in the entity's store,
    // trimmed to their part and in no container yet; the set is emptied first. Results: 0; 40
    // forbidden by extension data, or both positions of a cut equal; 41 the entity cannot be cut;
    // 68/69 a position off the entity; a failed search or intersection passes its own code on.
    // Keeps both ends of a cut between (segment1, t1) and (segment2, t2); a closed curve keeps the
    // part from the first forwards to the second.
    virtual int TrimDouble(int segment1, double t1, int segment2, double t2);
    // Cuts at the point of the entity nearest to `position` in the view; (segment, t) is the pick.
    virtual int TrimBreakPos(bool trim, const ZVMatrix* place, const ZVMatrix& view, const ZVCoord& pick,
                             int segment, double t, const ZVCoord& position, ZVAtomSet<ZVEntity>& pieces);
    // Cuts at every crossing with the XY plane of `plane`; the entity keeps a part on the pick's
    // side; count (when given) is the number of other parts on that side.
    virtual int TrimBreakPlane(bool trim, const ZVMatrix* place, const ZVMatrix& plane, const ZVCoord& pick,
                               ZVAtomSet<ZVEntity>& pieces, int* count);
    // Cuts at the crossing with a boundary curve (seen through boundaryPlace), found from the
    // positions given (in/out: the crossing on each). thisFirst makes this entity the first curve
    // of the search. The crossing is looked for in space first, then as seen in the view.
    virtual int TrimBreak(bool trim, bool thisFirst, const ZVMatrix* place, const ZVMatrix& view, const ZVCoord& pick,
                          int& segment, double& t, const ZVEntity* boundary, const ZVMatrix* boundaryPlace,
                          const ZVCoord& pick2, int& segment2, double& t2, ZVAtomSet<ZVEntity>& pieces);
    // Cuts this entity and `other` at their crossing, each keeping its own picked side (a corner).
    int TrimBreakBoth(bool trim, const ZVMatrix* place, const ZVMatrix& view, const ZVCoord& pick, int segment,
                      double t, ZVEntity* other, const ZVCoord& pick2, int segment2, double t2,
                      ZVAtomSet<ZVEntity>& pieces);
    // Cuts between the crossings with two boundaries; the pick (segment, t) chooses the part kept.
    virtual int TrimBreakDouble(bool trim, bool divide, const ZVMatrix* place, const ZVMatrix& view, int segment,
                                double t, const ZVEntity* b1, const ZVMatrix* b1Place, const ZVEntity* b2,
                                const ZVMatrix* b2Place, const ZVCoord& pick1, int s1, double t1,
                                const ZVCoord& pick2, int s2, double t2, ZVAtomSet<ZVEntity>& pieces);
    virtual int DoTrimBreakDouble(bool trim, bool divide, const ZVMatrix* place, const ZVMatrix& view, int segment,
                                  double t, const ZVEntity* b1, const ZVMatrix* b1Place, const ZVEntity* b2,
                                  const ZVMatrix* b2Place, int& s1, double& t1, int& s2, double& t2,
                                  ZVAtomSet<ZVEntity>& pieces);
    // The crossing with a boundary nearest to the positions given (in/out); 65 when there is none,
    // 41 for curves the search cannot take.
    int TrimBreakFindInt(const ZVMatrix* place, const ZVMatrix& view, int& segment, double& t,
                         const ZVEntity* boundary, const ZVMatrix* boundaryPlace, int& segmentB, double& tB) const;
    // Cuts between two positions found on this entity (A before B, in any order on entry); the pick
    // position chooses the kept part of a closed curve. trim/divide select the four cuts below.
    int TrimBreakBetween(bool trim, bool divide, int pickSegment, double pickT, int segmentA, double tA,
                         int segmentB, double tB, ZVAtomSet<ZVEntity>& pieces);
    // Trims (or breaks, the other side going into pieces) at one cut, keeping the pick's side.
    int TrimBreakAt(bool trim, int pickSegment, double pickT, int segment, double t, ZVAtomSet<ZVEntity>& pieces);
    // Whether the part after the cut (segment, t) is the one the pick (pickSegment, pickT) keeps.
    bool PickAfter(int segment, double t, int pickSegment, double pickT) const;
    // The primitive of each curve class: with trimStart the curve afterwards begins at (segment1, t1),
    // with trimEnd it ends at (segment2, t2); 41 in the base class. Callers update dependants.
    virtual int DoTrim(bool trimStart, int segment1, double t1, bool trimEnd, int segment2, double t2);

    // ---- interactive edits. Edit shows the generic edit sheet (DoEdit without a page of its own);
    // in a program without the dialogs there is no user to ask, and it ends as if the user had
    // backed up (13). Move is the drag move of ZVEntityMoves (13 in a program without the
    // selection layer).
    virtual Events Edit(const ZVCoord& pick);
    virtual Events Move(const ZVCoord& pick);

    // ---- delete and burst
    virtual bool OnDelete();  // false keeps the entity
    virtual bool ShowDeleteWarning() const;  // true: go ahead
    virtual int Burst();
    virtual int BurstTo(ZVAtomSet<ZVEntity>& pieces);  // 29: cannot be burst
    virtual bool DisplayThroughPartRef() { return false; }
    virtual bool IsDetailEnt() const { return false; }
    virtual bool IsHLREnt() const { return !IsDetailEnt(); }

    // ---- attributes
    virtual void GetAttrib(ZVEntityAttrib& attrib) const;
    virtual void GetSubAttrib(int, ZVEntityAttrib&) const {}
    virtual void GetNetAttrib(ZVEntityAttrib& attrib) const;
    virtual void GetNetAttrib(ZVBasicAttrib& attrib) const;
    // 255: no entity up the parent chain supplies the value (the level or the display tree does).
    virtual unsigned char GetNetColor() const;
    virtual unsigned char GetNetPen() const;
    virtual unsigned char GetNetStyle() const;
    virtual unsigned char GetNetWidth() const;
    virtual void GetNetMatrix(ZVMatrix& m) const { ToWorld(m); }
    virtual void SetAttrib(const ZVEntityAttrib& attrib);
    virtual void SetSubAttrib(int, const ZVEntityAttrib&) {}
    // 255 makes the value inherited; a refused value gives 29; 0 also when extension data forbids it.
    virtual int SetColor(unsigned char colour);
    virtual void SetColorFlags(unsigned char flags);
    virtual int SetPen(unsigned char pen);
    virtual void SetPenFlags(unsigned char flags);
    virtual int SetStyle(unsigned char style);
    virtual void SetStyleFlags(unsigned char flags);
    virtual int SetWidth(unsigned char width);
    virtual void SetWidthFlags(unsigned char flags);
    // What this entity passes on to a child whose value is `v` (255 = still inherited).
    unsigned char GetChildColor(unsigned char v) const;
    unsigned char GetChildPen(unsigned char v) const;
    unsigned char GetChildStyle(unsigned char v) const;
    unsigned char GetChildWidth(unsigned char v) const;

    // ---- identity
    virtual void SetID(std::uint32_t id);      // only while the entity has no ID
    virtual void ReplaceID(std::uint32_t id);  // not while the database holds it under its ID
    virtual void SetRefControl(std::uint32_t control);
    virtual void SetViewNum(int view);
    virtual bool Forbids(std::uint32_t bit) const;

    // ---- groups (the database keeps each group's member list)
    int AddToGroup(unsigned char group, unsigned char sub);
    // AddToGroup for each entity, the groups' member lists extended once for all; the number of
    // entities added (those without a part, or whose part has no such group, are left out; one
    // named twice joins at its first place and counts twice). The
    // codes the entities had are kept in one undo record rather than in an image of each, so an
    // entity must not have changed earlier in the open undo step (its image would hold an older
    // code than the record, and undo would put back the record's).
    static std::size_t AddAllToGroup(const std::vector<ZVEntity*>& entities, unsigned char group,
                                     unsigned char sub);
    int RemoveFromGroup();
    void SetGroup(std::uint16_t code);

    // ---- matrix
    // 29 (nothing changes) when the world matrix is not rigid in the parent's coordinates.
    int SetNetMatrix(const ZVMatrix& world, bool update);
    void backup_geometry();
    void backup_matrix();

    // ---- accessors
    std::uint32_t GetID() const { return id_; }
    std::uint32_t GetRefControl() const { return refControl_; }
    std::uint16_t GetGroup() const { return group_; }
    const ZVMatrix& GetMatrix() const { return matrix_ ? *matrix_ : IdentityMatrix(); }
    const ZVAttrib& GetAttrib() const { return attrib_; }
    unsigned char GetColor() const { return attrib_.GetColor(); }
    unsigned char GetStyle() const { return attrib_.GetStyle(); }
    unsigned char GetWidth() const { return attrib_.GetWidth(); }
    unsigned char GetPen() const { return attrib_.GetPen(); }
    unsigned char GetColorFlags() const { return attrib_.GetColorFlags(); }
    unsigned char GetStyleFlags() const { return attrib_.GetStyleFlags(); }
    unsigned char GetWidthFlags() const { return attrib_.GetWidthFlags(); }
    unsigned char GetPenFlags() const { return attrib_.GetPenFlags(); }
    bool IsSelectableFlagSet() const { return selectable_; }
    bool IsSuppressed() const { return suppressed_; }
    ZVEntity* GetParentEntity() const;
    std::uint16_t GeometryChanges() const { return geometryChanges_; }
    std::uint16_t MatrixChanges() const { return matrixChanges_; }
    // A number that changes whenever the entity's shape or placement does (or that of an entity it
    // belongs to), from one counter of the whole program: an entity read from a file or made anew has
    // one no other entity had. Undo and redo bring back the number of the state they restore, so a
    // result computed from the entity can tell whether it still holds.
    // (Kept beside the entity: few entities of a part change in one run.) 0 for one unchanged since
    // it was made or read, whose serial is new then.
    std::uint64_t ChangeStamp() const;
    // A level that undo or redo brought back drew this entity's display (`ref`: the reference
    // display), which it had not, from the restored state: the entity's own update in that replay
    // leaves it where it is.
    void NoteDrawnInReplay(bool ref);
    bool GeometryCounted() const { return geometryCounted_; }
    bool MatrixCounted() const { return matrixCounted_; }
    // The display took the counted changes in itself: OnUpdate rebuilds nothing for them.
    void ClearCountedChanges() {
        geometryCounted_ = false;
        matrixCounted_ = false;
    }

    // ---- the three weak lists: copious items, dependents, external dependents (not stored)
    const ZVAtomSet<ZVCopious>& copious_list() const { return links().copious; }
    const ZVAtomSet<ZVBase>& reference_list() const { return links().references; }
    const ZVAtomSet<ZVBase>& ext_ref_list() const { return links().extRefs; }
    std::size_t copious_list_size() const { return links().copious.size(); }
    std::size_t reference_list_size() const { return links().references.size(); }
    std::size_t ext_ref_list_size() const { return links().extRefs.size(); }
    virtual bool add_copious(ZVCopious* item);
    virtual bool remove_copious(ZVCopious* item);
    virtual bool add_reference(ZVBase* dependent);
    virtual bool remove_reference(ZVBase* dependent);
    virtual bool add_ext_ref(ZVBase* dependent);
    virtual bool remove_ext_ref(ZVBase* dependent);
    bool contains_copious(const ZVCopious* item) const;
    bool contains_reference(const ZVBase* dependent) const { return links().references.contains(dependent); }
    bool contains_ext_ref(const ZVBase* dependent) const { return links().extRefs.contains(dependent); }
    void copious_list_clear() {
        if (links_) links_->copious.clear();
    }
    void reference_list_clear() {
        if (links_) links_->references.clear();
    }
    void ext_ref_list_clear() {
        if (links_) links_->extRefs.clear();
    }
    // The first copious item for null, else the one after `after`; null past the end or when
    // `after` is not attached.
    ZVCopious* NextCopious(const ZVCopious* after) const;

protected:
    // The generic edit sheet (ZVEntityEditSheet): `page` (null: none; the caller keeps it) before the
    // attribute page, `fillOptions` showing the polyline fill there. Inside one transaction of the
    // part: OK keeps the changes as one undo step and gives 0; cancel takes them back and gives 13,
    // as does an entity without a part.
    Events DoEdit(ZVPropertyPage* page, bool fillOptions);
    // For classes whose display geometry carries the entity matrix and goes straight into the
    // parent's child segment (ZVEntityFacet.cpp): the whole of such a class's AddToHDB(bool), and
    // the redraw its OnUpdate needs after a move, as no segment matrix moves that geometry.
    int AddGeometryToParent(bool ref);
    void RedrawMovedGeometry();
    // AddToDrawInst for faceted classes: an untrimmed entity copies its faceted polyline into the
    // instance rather than drawing it again (ZVEntityDrawInst.cpp).
    void AddToDrawInstFaceted(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                              ZVAtomSet<ZVEntity>* set = nullptr, ZVLiveRefTable* table = nullptr) const;
    // Faceting into a scratch buffer of kFacetCapacity points (ZVEntityFacet.cpp): points in the
    // parent's coordinates, their parameters and flags (true: the interval from that point may
    // still need a point in its middle).
    static constexpr int kFacetCapacity = 10000;
    void DoAddToHDBFaceted(double a, double b, ZVGPoint* points, int& n) const;
    virtual void InitFacetingPoints(int capacity, ZVGPoint* points, double* params, bool* flags, double a, double b,
                                    int& n) const;
    void GetPointsAtParams(int capacity, ZVGPoint* points, const std::vector<double>& breaks, double* params,
                           bool* flags, double a, double b, int& n) const;
    void RefineSpline(int capacity, ZVGPoint* points, double* params, bool* flags, double step, double tolSq,
                      int& n) const;
    // Replaces the matrix as it is stored (in the parent's coordinates), counting the change.
    void SetMatrix(const ZVMatrix& m) {
        backup_matrix();
        MutableMatrix() = m;
    }
    // Converts a world point into the parent's coordinates and moves the matrix origin there.
    void TranslateTo(ZVCoord world);
    // Calls the extension overlay with the copious items (only when there are any).
    void CallAttribOverlay(const ZVEntityAttrib& attrib) const;
    // Calls extension overlay `overlay` (a RefOverlay) with the copious items; unless `always`,
    // only when there are any. values.entity defaults to this entity.
    void CallOverlay(int overlay, ZVRefOverlayValues& values, bool always) const;

private:
    // OnUpdate's redisplay of the entity itself, before the drawing views hear of the change.
    void UpdateOwnDisplay();
    int SetOne(int which, unsigned char value);
    void SetOneFlags(int which, unsigned char flags);

    void RenewChangeStamp();
    void SetChangeStamp(std::uint64_t stamp);

    // Small fields first and together: a part holds millions of entities.
    std::uint32_t id_ = 0;
    std::uint32_t refControl_ = 0;
    std::uint32_t drawnInReplay_ = 0;  // the store's replay run of NoteDrawnInReplay (its low bits)
    std::uint16_t geometryChanges_ = 0;
    std::uint16_t matrixChanges_ = 0;
    std::uint16_t group_ = 0;  // also set by the undo record of AddAllToGroup
    friend class ZVGroupCodesRecord;
    bool geometryCounted_ = false;
    bool matrixCounted_ = false;
    mutable bool selectable_ = true;
    bool suppressed_ = false;
    mutable bool highlighted_ = false;  // its highlight stack is not empty
    std::uint8_t drawnVariants_ = 0;    // in that run: 1 the display, 2 the reference display
    ZVAttrib attrib_;
    // The placement, made on first change: null stands for the identity, which most entities keep.
    std::unique_ptr<ZVMatrix> matrix_;
    static const ZVMatrix& IdentityMatrix();
    ZVMatrix& MutableMatrix();
    // The three weak lists, made on first use: most entities have none, and a million entities
    // should not carry three empty sets each.
    struct Links {
        ZVAtomSet<ZVCopious> copious{2};
        ZVAtomSet<ZVBase> references{2};
        ZVAtomSet<ZVBase> extRefs{2};  // not stored
    };
    const Links& links() const;
    Links& MakeLinks();
    std::unique_ptr<Links> links_;
    // The highlight stack (colour in the low byte, width in the high byte). Few entities are
    // highlighted at a time, so the stacks are kept beside the entities, not in each of them.
    std::vector<std::uint16_t> HighlightStack() const;
    void SetHighlightStack(std::vector<std::uint16_t> stack) const;  // an empty one is dropped
    std::uint16_t HighlightTop() const;
};

// Widens [min, max] to take in p.
void ExtendBBox(const ZVCoord& p, ZVCoord& min, ZVCoord& max);
// Widens [outMin, outMax] by the eight corners of [min, max] multiplied by m.
void TransformBBox(const ZVCoord& min, const ZVCoord& max, const ZVMatrix& m, ZVCoord& outMin, ZVCoord& outMax);
