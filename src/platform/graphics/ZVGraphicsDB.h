#pragma once
// The retained graphics database: a tree of segments with inherited attributes, geometry,
// includes, styles and aliases, reached by keys. Everything the program shows lives here; the
// picture output (graphics/picture) and the views draw it, and picking and extents query it.
// Calls act on the open segment, as display code opens segments through ZVGOpenSegment guards.
// Refused calls report through the error handler (ZVGError.h) and return kZVGFailed, 0 or
// nothing; they never throw and never crash.
// Implemented in ZVGraphicsDB.cpp (keys, segments, includes), ZVGraphicsDBAttributes.cpp,
// ZVGraphicsDBGeometry.cpp, ZVGraphicsDBQueries.cpp (walk, extents, picking),
// ZVGraphicsDBDump.cpp and ZVGraphicsDBScene.cpp.
#include "platform/graphics/ZVGAttributes.h"
#include "platform/graphics/ZVGCallback.h"
#include "platform/graphics/ZVGError.h"
#include "platform/graphics/ZVGGeometry.h"
#include "platform/graphics/ZVGKey.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGRendition.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct ZVGSegment;
struct ZVGReference;

// What a key names.
enum class ZVGKeyKind { None, Segment, Geometry, Include, Style };

// One entry of ShowContents.
struct ZVGContent {
    ZVGKeyKind kind = ZVGKeyKind::None;
    ZVGKey key = kZVGNoKey;
    std::string type;  // "segment", "include", "style" or the geometry kind name
};

// Which part of an item a Draw call covers. A closed area whose edges have a callback of their
// own ("draw 3d polyedge") comes as its faces and its edges apart, and "draw 3d polyhedron" then
// decides the faces only; without one, "draw 3d polyhedron" decides the whole item.
enum class ZVGDrawPart { Whole, Faces, Edges };

// A segment as a walk reaches it, for sinks that keep what they made of earlier walks.
struct ZVGWalkSegment {
    ZVGKey segment = kZVGNoKey;
    // How the walk reached it: segment and include keys from the walked root down, ending in the
    // segment itself. A segment included twice is reached along two paths.
    const std::vector<ZVGKey>* path = nullptr;
    uint64_t generation = 0;         // changes when what the segment itself draws changes
    uint64_t subtreeGeneration = 0;  // changes when anything in its subtree changes
    // Its own items draw the same through any camera; with `subtreeStatic`, so does everything
    // below it. Items drawn under an owner's drawing callbacks are never static, nor items in a
    // subwindow the sink does not keep by segment (BeginSubwindow).
    bool ownStatic = false;
    bool subtreeStatic = false;
    // The net attributes its items are drawn with (before any item callback's changes).
    const ZVGRendition* rendition = nullptr;
};

// What the walk does with a segment after the sink has seen it.
enum class ZVGWalkStep {
    Descend,       // its items and everything below
    ChildrenOnly,  // what is below, not its own items (the sink kept them)
    Skip,          // nothing of its subtree (the sink kept it)
};

// Receives what a walk of the tree draws, with the net rendition of each item.
class ZVGDrawSink {
public:
    virtual ~ZVGDrawSink() = default;
    // At the start of a walk: a number that changes whenever anything above the walked root
    // changes what the root inherits.
    virtual void BeginWalk(uint64_t inheritedGeneration) { (void)inheritedGeneration; }
    // Before a segment's items (after its callbacks allowed it); EndSegment after its subtree,
    // also when it was skipped.
    virtual ZVGWalkStep BeginSegment(const ZVGWalkSegment& segment)
    {
        (void)segment;
        return ZVGWalkStep::Descend;
    }
    virtual void EndSegment() {}
    // A culling walk left out a subtree of the current segment as outside the view: what the sink
    // keeps of that segment's subtree holds for this view only.
    virtual void Culled() {}
    // A segment below the walked root starts a subwindow (a window or a camera of its own). A
    // sink that finds the view of what it keeps by `subwindow->segment`, in whatever walk it made
    // it, returns true: the items below then count as static as they would outside. Called
    // before that segment's BeginSegment, in every walk that reaches it.
    virtual bool BeginSubwindow(const std::shared_ptr<const ZVGSubwindow>& subwindow)
    {
        (void)subwindow;
        return false;
    }
    // Called whenever the rendition handed to Draw may differ from the previous one even at the
    // same address (a new segment, a callback's copy); between calls, items share one rendition.
    virtual void NewRendition() {}
    // A named callback is about to decide how a segment or an item is drawn: what reaches the sink
    // may then depend on more than the tree (the projection, the settings the callback reads).
    virtual void CallbackRuns(const std::string& name) { (void)name; }
    // points: set when a callback replaced the item's points (a thinned polyline); else null.
    virtual void Draw(const ZVGGeometry& geometry, const ZVGRendition& rendition,
                      const std::vector<ZVGPoint>* points, ZVGDrawPart part) = 0;
};

class ZVGraphicsDB {
public:
    ZVGraphicsDB();
    ~ZVGraphicsDB();
    ZVGraphicsDB(const ZVGraphicsDB&) = delete;
    ZVGraphicsDB& operator=(const ZVGraphicsDB&) = delete;

    // --- Errors -----------------------------------------------------------------------------
    using ErrorHandler = std::function<void(const ZVGErrorReport&)>;
    void SetErrorHandler(ErrorHandler handler);  // null: reports are only kept (LastError)
    // Reports of a lower severity are not passed to the handler (they are still kept).
    void SetErrorLevel(int level) { errorLevel_ = level; }
    int ErrorLevel() const { return errorLevel_; }
    const std::optional<ZVGErrorReport>& LastError() const { return lastError_; }
    void ClearLastError() { lastError_.reset(); }

    // --- Keys and aliases ---------------------------------------------------------------------
    ZVGKey RootKey() const;
    ZVGKeyKind KindOf(ZVGKey key) const;  // None for unknown keys (no error)
    void DefineAlias(std::string_view alias, std::string_view expansion);  // alias begins with '?'
    void UndefineAlias(std::string_view alias);
    std::optional<std::string> ShowAlias(std::string_view alias) const;
    // Replaces a key by a caller's number. Global: the new number names it everywhere and must be
    // free. Local: the number names it only while its owner segment is open.
    ZVGKey RenumberKey(ZVGKey key, ZVGKey newKey, bool global);

    // --- Segments and the open-segment stack ----------------------------------------------------
    // Opens the segment at path (created with any missing owners), relative to the open segment
    // unless absolute ("/..." or an alias "?..."); "" opens a new nameless subsegment. "." is the
    // open segment, ".." its owner.
    ZVGKey OpenSegment(std::string_view path);
    ZVGKey OpenSegmentByKey(ZVGKey key);
    void CloseSegment();
    ZVGKey OpenKey() const;  // the open segment, 0 when none
    size_t OpenDepth() const { return openStack_.size(); }
    ZVGKey CreateSegment(std::string_view path);       // created like OpenSegment, not opened
    ZVGKey FindSegment(std::string_view path) const;   // 0 when it does not exist (no error)
    // Deletes a segment (with everything below, and every include of it), a piece of geometry, or
    // an include or style reference.
    void DeleteByKey(ZVGKey key);
    void DeleteSegment(std::string_view path);
    // Removes contents of the segment at path: kinds "geometry", "subsegments", "includes",
    // "styles", "attributes", "everything" (comma list). A path ending in "..." also flushes
    // every segment below.
    void FlushContents(std::string_view path, std::string_view kinds);
    // Moves (and renames) a segment under another owner; refused when the new owner lies below
    // the segment. Returns the segment's key or kZVGFailed.
    ZVGKey MoveSegment(ZVGKey segment, ZVGKey newOwner, std::string_view newName);
    ZVGKey RenameSegment(std::string_view oldPath, std::string_view newPath);
    // Moves a segment (keeping its name) or a piece of geometry into another segment; the key
    // stays the same. Returns the key or kZVGFailed.
    ZVGKey MoveByKey(ZVGKey key, ZVGKey newOwner);
    // MoveByKey for many pieces of geometry going into one segment (a whole selection drawn
    // highlighted), in one pass over each segment they leave, whose bounds, pick index and
    // drawing generation are brought up to date once. Keys that name a segment are moved as
    // MoveByKey moves them. Keys that name neither are not reported: they are handed back in
    // `unknown` (when given) and the rest are moved. False when newOwner names no segment (reported,
    // nothing moved).
    bool MoveManyByKey(const std::vector<ZVGKey>& keys, ZVGKey newOwner, std::vector<ZVGKey>* unknown = nullptr);

    ZVGKey ShowOwner(ZVGKey key) const;             // of a segment, geometry or reference
    std::string ShowSegmentName(ZVGKey key) const;  // "" for nameless
    std::string ShowSegmentPath(ZVGKey key) const;  // "/a/b", nameless parts as "@<key>"
    // kinds: "segments", "geometry", "includes", "styles", "everything", or geometry kind names.
    std::vector<ZVGContent> ShowContents(ZVGKey segment, std::string_view kinds, bool subtree = false) const;
    std::vector<ZVGKey> Children(ZVGKey segment) const;
    // Whether the segment holds subsegments or geometry of its own (includes, styles and
    // attributes are not asked); false, with a report, for a key that names no segment.
    bool HoldsItems(ZVGKey segment) const;

    // --- Includes and styles (on the open segment) ---------------------------------------------
    // Refused with a circular-include report when the open segment is reachable from the target.
    ZVGKey IncludeSegment(std::string_view path);
    ZVGKey IncludeSegmentByKey(ZVGKey target);
    ZVGKey StyleSegment(std::string_view path);
    ZVGKey StyleSegmentByKey(ZVGKey target);
    ZVGKey ReferenceTarget(ZVGKey reference) const;  // the segment an include or style names

    // --- Attributes of the open segment (ZVGraphicsDBAttributes.cpp) ----------------------------
    void SetColor(std::string_view text);  // "pink", "lines = red, faces = R=1 G=0 B=0", "orphan"
    void SetColorByIndex(std::string_view kinds, float index);
    void SetColorByValue(std::string_view kinds, float r, float g, float b);
    void UnsetColor();
    void SetColorMap(const std::vector<ZVGRgb>& map);
    void UnsetColorMap();
    void DefineColorName(std::string_view name, std::string_view definition);
    void SetLinePattern(std::string_view pattern);
    void SetEdgePattern(std::string_view pattern);
    void SetLineWeight(float weight);
    void SetEdgeWeight(float weight);
    void SetMarkerSymbol(std::string_view symbol);
    void SetMarkerSize(float size);
    void SetVisibility(std::string_view text);
    void UnsetVisibility(std::string_view kinds = "everything");
    void SetSelectability(std::string_view text);
    void UnsetSelectability(std::string_view kinds = "everything");
    void SetHandedness(std::string_view text);  // "left" or "right"
    void SetHeuristics(std::string_view text);
    void UnsetHeuristics(std::string_view name = "");  // "" removes all
    // "attribute lock = ..." sets locks; "depth range", "face displacement" and the rest are kept
    // as options for the renderer and callbacks.
    void SetRenderingOptions(std::string_view text);
    void UnsetRenderingOptions(std::string_view name = "");  // "" removes all, "attribute lock" the locks
    void SetTextFont(std::string_view text);
    void UnsetTextFont();
    void SetUserIndex(int index, ZVGUserValue value);
    void UnsetUserIndex(int index);
    std::optional<ZVGUserValue> ShowUserIndex(int index) const;  // own value of the open segment
    void SetUserOptions(std::string_view text);  // "key=value, key2=value2"
    void UnsetUserOption(std::string_view key);
    // "draw segment tree = GridTest": the name must be defined (DefineCallbackName).
    void SetCallback(std::string_view text);
    void UnsetCallback(std::string_view stage = "");
    void SetModellingMatrix(const ZVGMatrix& m);
    void AppendModellingMatrix(const ZVGMatrix& m);  // applied before the existing one
    void RotateObject(double degX, double degY, double degZ);
    void TranslateObject(double dx, double dy, double dz);
    void ScaleObject(double sx, double sy, double sz);
    void UnsetModellingMatrix();
    void SetCamera(const ZVGCamera& camera);
    void UnsetCamera();
    void SetDriverOptions(std::string_view text);
    void UnsetDriverOptions(std::string_view name = "");  // "" removes all
    // A subwindow of the owner's window: -1 <= left < right <= 1, -1 <= bottom < top <= 1.
    void SetWindow(float left, float right, float bottom, float top);
    void UnsetWindow();
    void SetWindowFrame(std::string_view text);    // "on" or "off"
    void SetWindowPattern(std::string_view text);  // "clear", "solid", ...

    // Own attributes of a segment, and the net attributes in force at it (through its owners;
    // not through includes, whose net values depend on the includer).
    const ZVGAttributes* Attributes(ZVGKey segment) const;
    std::optional<ZVGRendition> NetRendition(ZVGKey segment) const;
    // The camera of NetRendition alone, found without merging the other attributes (a view asks
    // for it at every cursor move); nothing when no segment up to the root sets one.
    std::optional<ZVGCamera> NetCamera(ZVGKey segment) const;
    // One user index of NetRendition alone, found the same way (a fit asks for two at every fit).
    std::optional<ZVGUserValue> NetUserIndex(ZVGKey segment, int index) const;
    // The modelling matrix of NetRendition alone, composed as it composes it (object -> world);
    // nothing for a key that is not a segment.
    std::optional<ZVGMatrix> NetModelling(ZVGKey segment) const;
    // The net attributes along a key path as a pick reports it (segments and include keys from
    // the top down): what a segment reached through those includes is drawn with.
    std::optional<ZVGRendition> NetRenditionAlongPath(const std::vector<ZVGKey>& path) const;

    // --- Named callbacks --------------------------------------------------------------------
    void DefineCallbackName(std::string_view name, ZVGCallback function);
    bool HasCallbackName(std::string_view name) const;
    // The function defined under `name`; null when none is.
    const ZVGCallback* FindCallback(std::string_view name) const;

    // --- Geometry in the open segment (ZVGraphicsDBGeometry.cpp) --------------------------------
    // Each returns the new key, or kZVGFailed after a report (nothing open, non-finite points,
    // points that define no arc or ellipse, bad counts or indices).
    ZVGKey InsertLine(const ZVGPoint& a, const ZVGPoint& b);
    ZVGKey InsertLine(double x1, double y1, double z1, double x2, double y2, double z2);
    ZVGKey InsertPolyline(const std::vector<ZVGPoint>& points);
    // One polyline in pieces: counts gives the points of each piece (at least 2 each), which are
    // drawn and picked as separate polylines under one key. Cheaper than a polyline per piece where
    // many short strokes belong together (a stroked glyph).
    ZVGKey InsertBrokenPolyline(std::vector<ZVGPoint> points, const std::vector<int>& counts);
    ZVGKey InsertMarker(const ZVGPoint& p);
    ZVGKey InsertCircle(const ZVGPoint& p1, const ZVGPoint& p2, const ZVGPoint& p3);
    ZVGKey InsertCircularArc(const ZVGPoint& start, const ZVGPoint& middle, const ZVGPoint& end);
    ZVGKey InsertEllipse(const ZVGPoint& centre, const ZVGPoint& major, const ZVGPoint& minor);
    // start and end: fractions of the full turn, 0..1.
    ZVGKey InsertEllipticalArc(const ZVGPoint& centre, const ZVGPoint& major, const ZVGPoint& minor,
                               float start, float end);
    ZVGKey InsertPolygon(const std::vector<ZVGPoint>& points);
    // faces: for each face its vertex count and then the vertex numbers. normals: per vertex or empty.
    ZVGKey InsertShell(const std::vector<ZVGPoint>& points, const std::vector<int>& faces,
                       const std::vector<ZVGPoint>& normals = {});
    // Quadrilateral grid from origin along ref1 - origin and ref2 - origin; a count of 0 is unlimited.
    ZVGKey InsertGrid(const ZVGPoint& origin, const ZVGPoint& ref1, const ZVGPoint& ref2, int count1, int count2);
    ZVGKey InsertText(const ZVGPoint& position, std::string_view text, std::string_view alignment = "");
    // rgb: 3 bytes a pixel (red, green, blue), rows from the top. The format name is kept as
    // given and read back by image writers; it must name the RGB format in any case ("rgb"),
    // optionally followed by ", name=<name>": a named image is a texture that SetColor can give
    // to faces by that name (the latest image of a name wins).
    ZVGKey InsertImage(const ZVGPoint& centre, int width, int height, const std::vector<uint8_t>& rgb,
                       std::string_view format = "rgb");
    // The image defined under that name (case-blind), or null.
    const ZVGGeometry* FindNamedImage(std::string_view name) const;
    // A number that changes whenever an image is defined under that name (case-blind), so that
    // what was made from the image before (a texture) can tell it is stale; 0 for a name never
    // defined. No two images get the same number, in any database. A deleted image keeps its
    // number: FindNamedImage tells it is gone.
    uint64_t NamedImageStamp(std::string_view name) const;
    // A mesh of rows x columns points given row by row (at least 2 x 2): a shell of one
    // quadrilateral face per cell, drawn and picked like any shell.
    ZVGKey InsertMesh(int rows, int columns, const std::vector<ZVGPoint>& points);
    // Vertex parameters of a shell (three a vertex, u and v across a texture): faces whose colour
    // is a texture show the image by them. Replaces earlier ones.
    bool SetVertexParameters(ZVGKey shell, const std::vector<float>& params);
    // Vertex colours of a shell (red, green and blue from 0 to 1 a vertex): its faces are drawn in
    // them, blended across each face, instead of the face colour. Empty removes them; replaces
    // earlier ones.
    bool SetVertexColors(ZVGKey shell, const std::vector<float>& colors);
    ZVGKey InsertDistantLight(const ZVGPoint& towardsLight);
    ZVGKey InsertLocalLight(const ZVGPoint& position);
    ZVGKey InsertSpotLight(const ZVGPoint& position, const ZVGPoint& target, float outerConeDeg, float innerConeDeg);
    const ZVGGeometry* Geometry(ZVGKey key) const;
    // Replaces the points of a line, polyline, marker or polygon (same count rules as the insert),
    // or of a shell (the same number of points).
    // A broken polyline becomes one unbroken polyline through the new points.
    bool EditGeometryPoints(ZVGKey key, const std::vector<ZVGPoint>& points);

    // --- Queries (ZVGraphicsDBQueries.cpp) ----------------------------------------------------
    // Bounds of a segment's subtree in its owner's coordinates (its own modelling applied),
    // cached per segment and recomputed only along changed paths. Loose under rotations; see
    // ExactExtents. Nothing when there is no geometry.
    std::optional<ZVGBox> Extents(ZVGKey segment) const;
    // The tight bounds of a subtree's geometry in the axes given (world axes when null), walking
    // every item; skip: segments (or geometry) left out.
    std::optional<ZVGBox> ExactExtents(ZVGKey segment, const ZVGMatrix* axes = nullptr,
                                       const std::vector<ZVGKey>& skip = {}) const;
    // The box, in the axes `axes` maps the segment's coordinates into, of what a walk draws of the
    // segment's own geometry (not of its subsegments) with these visibility bits: the points of
    // lines and open curves with lines on, of closed areas' outlines with edges or faces on, of
    // markers with markers on, an image's corners with images on; points whose image is not finite
    // in the stored (float) precision are left out. Nothing when the segment holds geometry that a
    // camera places (texts, grids, lights) or the axes are projective: the caller walks it. Made
    // from arrays kept per segment, and through the same axes again from the box found last time.
    std::optional<ZVGBox> OwnDrawnExtents(ZVGKey segment, const ZVGMatrix& axes, uint32_t visibility) const;
    // Picking below root through the query's camera, honouring net visibility, selectability and
    // "select segment" callbacks. Closest first.
    std::vector<ZVGPickHit> Pick(ZVGKey root, const ZVGPickQuery& query) const;
    // The same answer without the index: every item tested (the reference for the benchmarks).
    std::vector<ZVGPickHit> PickLinear(ZVGKey root, const ZVGPickQuery& query) const;
    // Draws the subtree into a sink with net renditions, running the named callbacks. Items below
    // a segment (other than the root) that sets a window or a camera carry it as their
    // rendition's subwindow; the root's own window and camera are the caller's to apply.
    // With `cull`, subtrees that draw the same through any camera and whose cached bounds lie
    // outside the projection's window (by a margin for markers and weights) are left out.
    void Walk(ZVGKey root, const ZVGProjection* projection, ZVGDrawSink& sink, bool cull = false) const;
    // The drawing generation of a segment's subtree (0 for an unknown key, no report): it changes
    // with every edit below the segment that changes what is drawn, to a number that no earlier
    // database of the process used.
    uint64_t SubtreeGeneration(ZVGKey segment) const;

    // --- Text dump (ZVGraphicsDBDump.cpp) ------------------------------------------------------
    // Segments, attributes, geometry and references, one per line, indented by depth; with
    // keys, each line ends in its key. Numbers in the shortest exact form.
    std::string Dump(ZVGKey segment, bool withKeys = false) const;

    // --- Scene files (ZVGraphicsDBScene.cpp) ----------------------------------------------------
    // The whole tree from "/" with the aliases, as the bytes of our own versioned scene format:
    // every segment with its name, attributes, geometry, styles and includes (references are
    // written by position in the file, so nameless segments and cross-references come back).
    std::string SaveScene() const;
    // The same format for one segment's subtree, following cross-references: the segment becomes
    // the file's root, and every segment outside the subtree that it (or what it reaches)
    // includes or styles by comes along as a nameless child of the root with its own subtree, so
    // that loading the file draws what the segment drew. A reference to an owner of the segment
    // (which the file cannot hold) is left out. Empty for a key that names no segment.
    std::string SaveScene(ZVGKey root) const;
    // Adds a saved scene: the saved root's attributes and items go onto "/", its subsegments
    // below it, its aliases are defined. A callback is kept only where this database defines its
    // name. A damaged or foreign file changes nothing: false, with the reason in `error`.
    bool LoadScene(std::string_view bytes, std::string* error = nullptr);

private:
    friend class ZVGPicker;
    friend class ZVGSceneLoader;
    struct Item {
        ZVGKeyKind kind = ZVGKeyKind::None;
        ZVGSegment* segment = nullptr;      // segment, or the owner of geometry
        ZVGGeometry* geometry = nullptr;
        ZVGReference* reference = nullptr;
    };

    void Report(int category, int specific, int severity, std::string_view function, std::string message) const;
    ZVGKey NewKey();
    const Item* Lookup(ZVGKey key) const;  // honours local keys of the open segment
    ZVGSegment* SegmentOf(ZVGKey key, std::string_view function) const;
    ZVGSegment* Open(std::string_view function) const;  // the open segment or a report
    ZVGSegment* Resolve(std::string_view path, bool create, std::string_view function);
    ZVGSegment* ResolveConst(std::string_view path) const;
    std::string ExpandAliases(std::string_view path) const;
    void ForgetKeys(ZVGSegment* s);
    void DetachReference(ZVGReference* r);
    bool Reaches(const ZVGSegment* from, const ZVGSegment* to) const;
    ZVGKey AddReference(ZVGSegment* target, bool style, std::string_view function);
    ZVGKey AddGeometry(std::unique_ptr<ZVGGeometry> g, std::string_view function);
    bool CheckFinite(const std::vector<ZVGPoint>& pts, std::string_view function) const;
    // Marks the segment's cached bounds stale, and those of every owner and includer above it.
    // With `indexFollows`, the segment's own pick index was told of the change item by item
    // (zvg::NoteItemAppended, NoteItemRemoved) and is neither rebuilt nor refitted.
    // Callers that change the segment's own geometry while its index follows (added, removed,
    // moved, edited) keep its geometry bounds up to date themselves; other changes of the item set
    // have them measured again.
    // Without `touch`, the drawing generations stay (a camera that only moves).
    void Invalidate(ZVGSegment* s, bool itemsChanged, bool indexFollows = false, bool touch = true) const;
    // Whether the segment's geometry bounds stay exact when that geometry leaves it.
    static bool KeepsGeometryBox(const ZVGSegment& s, const ZVGGeometry& leaving);
    // Gives the segment a new drawing generation and its owners and includers a new subtree
    // generation, so that back ends that keep buffers redo exactly the changed paths.
    void Touch(ZVGSegment* s) const;
    ZVGAttributes* OpenAttributes(std::string_view function);
    void ApplyOwnAndStyles(ZVGRendition& r, const ZVGSegment* s, int depth = 0) const;
    const ZVGBox& BoxOf(ZVGSegment* s) const;
    std::vector<ZVGPickHit> RunPick(ZVGKey root, const ZVGPickQuery& query, bool indexed, std::string_view function) const;
    // Bounds of one item of a segment, a text with the box of its letters at the segment's net
    // text size (through its owners, not through includers).
    ZVGBox ItemBounds(const ZVGSegment* s, const ZVGGeometry& g) const;

    std::unique_ptr<ZVGSegment> root_;
    // Keys to items. The keys the database hands out (-2, -3, ...) sit in a vector by number, so
    // that a new item costs no node of a hash map; keys that callers chose go into a map.
    class Registry {
    public:
        Item* Find(ZVGKey key);
        const Item* Find(ZVGKey key) const { return const_cast<Registry*>(this)->Find(key); }
        size_t count(ZVGKey key) const { return Find(key) ? 1 : 0; }
        Item& operator[](ZVGKey key);  // the item of the key, made empty when it has none
        void erase(ZVGKey key);

    private:
        std::deque<Item> numbered_;  // key -2 - i at i; kind None where no item has the key
        std::unordered_map<ZVGKey, Item> chosen_;
        size_t chosenBelowMinusOne_ = 0;  // keys of chosen_ in the numbered range: usually none
    };
    Registry registry_;
    std::map<std::string, std::string> aliases_;  // "?name" (lower case) -> expansion
    std::map<std::string, ZVGRgb> colorNames_;
    struct NamedImage {
        ZVGKey key = kZVGNoKey;  // the latest image of that name
        uint64_t stamp = 0;      // a new one with every image defined under the name
    };
    std::map<std::string, NamedImage> imageNames_;  // by lower-case name
    std::map<std::string, ZVGCallback> callbacks_;
    std::vector<ZVGSegment*> openStack_;
    ZVGKey nextKey_ = -2;
    ErrorHandler errorHandler_;
    int errorLevel_ = 0;
    mutable std::optional<ZVGErrorReport> lastError_;
    mutable uint64_t generation_ = 0;
    // The last generation handed to a reader (SubtreeGeneration, a walk), and a count of the
    // segments that gained an owner or an includer: Touch skips a segment touched since the one
    // and the other (its paths up hold generations no reader has seen).
    mutable uint64_t seen_ = 0;
    uint64_t structure_ = 0;
};
