#pragma once
// A drawing instance: one view of the part's model placed on a drawing sheet. A rectangle on the
// sheet (its border, half sizes about the instance origin) through which the model is seen under a
// view matrix (model to instance: orientation, uniform scale, and the offset that puts the view
// centre at the origin), turned on the sheet by a rotation; its own displayed levels, blanked
// entities, per-entity attribute and trim records, a rendering mode, the line attributes and level
// texts of hidden-line output, and the cached hidden-line results. Sheet entities tagged to the view
// (dimensions, notes) are its members, kept in its coordinates.
// Defined in ZVDrawInst.cpp (record, stream, lists, records) and ZVDrawInstDisplay.cpp (segments).
#include "entities/drawing/ZVDrawInstAttribMod.h"
#include "entities/drawing/ZVDrawInstTrimMod.h"
#include "entities/drawing/ZVEntityHLR.h"
#include "entities/drawing/ZVEntityModMap.h"
#include "modeller/display/ZVHiddenLinePool.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/ZVLiveRefTable.h"
#include "entities/structure/ZVCollection.h"
#include "entities/structure/ZVLevel.h"

#include <cstdint>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

namespace ZVS {
// Render modes of an instance's model segment. 2 and 3 are the hidden-line renderings.
enum Rendering : std::uint8_t {
    RenderInherited = 0,
    RenderWireframe = 1,
    RenderHiddenLinesOff = 2,
    RenderHiddenLinesShown = 3,
    RenderFacesUnlit = 4,
    RenderFacesLit = 5,
    RenderFacesLitDisplaced = 6,
    RenderFacesLitFlat = 7,
    RenderFastHiddenLine = 8,
    RenderFacesNoEdges = 9,
};
// Thread display modes 0 to 4, or kThreadRenderingNone (set as -1).
inline constexpr std::uint8_t kThreadRenderingNone = 255;
}  // namespace ZVS

class ZVDrawInst : public zv_stored<ZVDrawInst, ZVCollection>, public ZVDrawInstView {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDrawInst", "DI", 5};

    // Which of the five kinds of hidden-line output a line attribute or level text belongs to.
    enum LineKind { Visible = 0, Hidden = 1, Exterior = 2, VisibleTangent = 3, HiddenTangent = 4 };

    ZVDrawInst();  // for the reader
    ZVDrawInst(ZVBase* parent, const ZVEntityAttrib& attrib);
    ZVDrawInst(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double halfWidth,
               double halfHeight, const ZVMatrix& view, const ZVCoord& viewCenter, double scale,
               double rotation, std::string name);
    // The drawing-view dialog's view: `view` is the inverse of the chosen display view's matrix;
    // border 1 x 1 about the origin, the model origin at the view centre, drawn with a border,
    // wireframe, thread rendering 1.
    ZVDrawInst(double rotation, const ZVMatrix& view, double scale, int tangentLines, std::string name);
    ZVDrawInst(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double rotation,
               double halfWidth, double halfHeight, const ZVMatrix& view, const ZVCoord& viewCenter,
               double scale, std::uint8_t rendering, std::uint8_t threadRendering, bool drawBorder,
               bool frozen, bool tangentLines, std::string name);
    // Levels, blanking, both record maps, line attributes and level texts come along; hidden-line
    // results, the cache version, display maps and keys start empty.
    ZVDrawInst(const ZVDrawInst& other);
    ~ZVDrawInst() override;

    // ---- object-library and ZVBase operations
    // Versions 1 to 5 are read; version 5 is written. A file's damaged value (a size, scale or
    // rotation that is not finite, a view matrix that is not, a rendering or thread rendering out
    // of range, a curve resolution outside 10-80) is replaced by the constructors' value.
    void stream(g_stream& s) override;
    void initialize() override;
    // Hidden-line results go with the view when it is forgotten, but a copy starts without them.
    bool owns_target_of(const g_ptr_base& pointer) const override;
    // A view that goes drops its results on the spot, without a record: undo brings the view back
    // without them (it computes them again) and no result outlives its view in a file.
    void live_to_ghost() override;
    ZVDrawInst* GetDrawInst() const override { return const_cast<ZVDrawInst*>(this); }
    std::string GetTypeString() const override;
    int OnVerifyEntity(std::string& text, int& line) override;
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    // Sheet levels and sheet entities named as displayed or blanked (a damaged record) are dropped.
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // An instance has no attributes of its own to change.
    void SetAttrib(const ZVEntityAttrib&) override {}
    // The kind selection masks know drawing views by.
    static constexpr ZVMaskTypes kMaskType = static_cast<ZVMaskTypes>(22);
    ZVMaskTypes GetMaskType() const override { return kMaskType; }
    // The border's two corners (-half width, -half height) and (half width, half height) taken to
    // the sheet (and through `view` when given): a turned view gives its corners, not a box.
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    // The browser's page: the collection's rows, then "Data" with every stored field.
    int AddToTree(ZVDoctorNode* node, int item) const override;

    // ---- display (normal context only; through a part reference an instance shows nothing).
    // The own segment holds the tagged entities, "Border" (the dashed border, colour 70 while the
    // instance is its sheet's active one, else 71, shown while active or drawn) and "Model" (user
    // values 4 tangent lines, 5 thread rendering, 26 the instance's own key, 30 and 31 the half
    // sizes for the border clip) with "Geometry" below: "HLR" and "NonHLR" carry the model-to-
    // instance matrix and one subsegment per shown level (named by the level's serial, eight
    // hexadecimal digits at least), "HoopsHLR" the hidden-line results.
    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;
    // Rebuilds everything after a geometry change (or a content change in a hidden-line
    // rendering); otherwise redraws the border, sets the new matrix, and applies the options.
    void OnUpdate() override;
    void DrawBorder() const;
    void SetActive(bool active) const;
    // The rendering's render mode on "Model" (the display layer's options for modes 0-9), then its
    // thread rendering and tangent-line user values.
    void SetRenderingOptions() const;
    // Shows the blanked entities as dotted copies in colour 67 in a segment of their own (or takes
    // the copies away); false, with any old copies gone, when nothing is blanked or the view is
    // not displayed.
    bool ShowBlanked(bool show);
    long GetBlankedDisplayKey() const { return blankedKey_; }
    // The segment of a blanked entity's dotted copy, 0 without one. A pick of the copy names the
    // entity (DisplayedEntity).
    long GetBlankedCopyKey(const ZVEntity* e) const;
    // The model to instance transform: the view matrix, then the rotation about the instance origin.
    ZVMatrix ModelToInst() const;
    // A displayed level is shown while every level above it is displayed as well.
    bool IsLevelShown(const ZVLevel* level) const;

    // ---- undo notes: each backs the instance up and, unless the flag is set already, raises the
    // revision and sets the flag, so that undo and redo redraw exactly what changed.
    void backup_border();
    void backup_content();
    void backup_attrib();
    bool IsBorderChanged() const { return borderChanged_; }
    bool IsContentChanged() const { return contentChanged_; }
    bool IsAttribChanged() const { return attribChanged_; }
    // A change of what the view shows at all: the next display update rebuilds it.
    void backup_view_geometry();
    bool IsGeometryChanged() const { return geometryChanged_; }
    // The display update that drew the change clears its flag.
    void ClearChangeFlags() { borderChanged_ = contentChanged_ = attribChanged_ = geometryChanged_ = false; }

    // ---- border, view, flags
    double GetHalfWidth() const { return halfWidth_; }
    double GetHalfHeight() const { return halfHeight_; }
    void GetWidthHeight(double& width, double& height) const {
        width = 2.0 * halfWidth_;
        height = 2.0 * halfHeight_;
    }
    // 29 (nothing changes) for a size that is not finite or below 0.
    int SetHalfSizes(double halfWidth, double halfHeight);
    std::uint8_t GetClippingType() const { return clippingType_; }
    const ZVMatrix& GetViewMatrix() const { return view_; }
    // Moves the view so that the model point `center` lands on the instance origin.
    void SetViewCenter(const ZVCoord& center);
    // The model point shown at the instance origin.
    ZVCoord GetViewCenter() const;
    // Looks at the model along another orientation (`orientation` takes view coordinates to the
    // model, as a display view's plane matrix does); the view keeps its scale, and its centre
    // offset is the orientation's own. Refused (false, nothing changes) for a matrix that is not
    // finite or cannot be inverted.
    bool SetViewMatrix(const ZVMatrix& orientation);
    // A model point on the sheet and back.
    void ModelToLayout(ZVCoord& p) const;
    // m followed by the model-to-sheet transform.
    void ModelToLayout(ZVMatrix& m) const;
    void LayoutToModel(ZVCoord& p) const;
    double GetScale() const { return scale_; }
    // The view's scale (sheet length per model length): the view matrix takes it, and the tagged
    // entities scale about the view's place with it. False for a scale that is not a finite number
    // above 0, and for a frozen view (message 867); true, noting nothing, for the current scale.
    bool SetScale(double scale);
    // Moves the view's place on the sheet to `point` and turns it to `angle` (radians); either may be
    // null. With `fitBorder` the border grows to hold the old one turned. Tagged entities turn with
    // the view. A frozen view, or a point or angle that is not finite, changes nothing.
    void SetPosition(const ZVCoord* point, const double* angle, bool fitBorder);
    // Type 0 moves the view and its tagged entities rigidly; type 1 (a uniform scaling) keeps the
    // view's place and orientation and divides half sizes and scale by the transform's scale term.
    // 29 for other types and for a transform that tilts the sheet plane.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    // Fitting to what the view shows of the model (measured from its entities in instance space).
    // Each answers false, changing nothing, for a frozen view (message 867) and for a view that
    // shows nothing. AutoScale takes the largest scale, to four significant digits, at which the
    // geometry with a 5 percent margin fits the border, and centres it; AutoFitBorder sizes the
    // border to the geometry with the margin and centres it; AutoCenter only centres it.
    bool AutoScale();
    bool AutoFitBorder();
    bool AutoCenter();
    // Size and centre of the box, in instance space, of what the view shows; false for none.
    bool GetModelExtents(ZVCoord& size, ZVCoord& centre) const;
    // A model point in instance space and back.
    void ModelToInst(ZVCoord& p) const;
    void InstToModel(ZVCoord& p) const;
    double GetRotation() const { return rotation_; }
    // 29 (nothing changes) for an angle that is not finite.
    int SetRotation(double radians);
    bool Frozen() const { return frozen_; }
    void Freeze(bool on);
    bool IsBorderShown() const { return drawBorder_; }
    void ShowBorder(bool on);
    bool IsAllModelGeometryIncluded() const { return includeAll_; }
    void IncludeAllModelGeometry(bool on);
    std::uint8_t GetRendering() const { return rendering_; }
    // 29 for a mode outside 0-9.
    int SetRendering(int rendering);
    bool IsHiddenLineRendering() const { return rendering_ == 2 || rendering_ == 3; }
    std::uint8_t GetThreadRendering() const { return threadRendering_; }
    // 0 to 4, or -1 for none (stored as 255); 29 for anything else.
    int SetThreadRendering(int mode);
    bool ShowTangentLines() const { return tangentLines_; }
    void SetTangentLines(bool on);
    const std::string& GetName() const { return name_; }
    void SetName(std::string name);

    // ---- hidden-line output settings
    bool GetPHLV5() const { return preciseOutput_; }
    void SetPHLV5(bool on);
    bool GetPHLV5Display() const { return preciseDisplay_; }
    void SetPHLV5Display(bool on);
    bool GetPHLOccluded() const { return occluded_; }
    void SetPHLOccluded(bool on);
    int GetPHLCurveRes() const { return curveRes_; }
    // 29 (nothing changes) outside 10-80.
    int SetPHLCurveRes(int resolution);
    const ZVAttrib& GetLineAttrib(LineKind kind) const { return lineAttribs_[kind]; }
    void SetLineAttrib(LineKind kind, const ZVAttrib& attrib);
    const std::string& GetLineLevel(LineKind kind) const { return lineLevels_[kind]; }
    void SetLineLevel(LineKind kind, std::string levelText);
    void SetVisibleLevel(std::string t) { SetLineLevel(Visible, std::move(t)); }
    void SetHiddenLevel(std::string t) { SetLineLevel(Hidden, std::move(t)); }
    void SetExteriorLevel(std::string t) { SetLineLevel(Exterior, std::move(t)); }
    void SetVisibleTangentLevel(std::string t) { SetLineLevel(VisibleTangent, std::move(t)); }
    void SetHiddenTangentLevel(std::string t) { SetLineLevel(HiddenTangent, std::move(t)); }
    // The five attributes and level texts a version-1 record takes: the remembered choices of the
    // hidden-line attribute pages (settings "AttrPage\PHLVis" and the others); what a page does
    // not set is inherited.
    static void PageDefaults(LineKind kind, ZVAttrib& attrib, std::string& levelText);

    // ---- tagged sheet entities: the members
    bool HasTaggedEntities() const { return entity_list_size() != 0; }
    std::vector<ZVEntity*> GetTaggedEntities() const { return entities(); }
    // Makes sheet entities members of the view, kept in its coordinates so that they move, turn
    // and scale with it; where they lie on the sheet does not change. An entity of the model or
    // of another sheet, a drawing view, and an entity tagged here already are left alone; one
    // tagged to another view of the sheet moves over.
    void Tag(const std::vector<ZVEntity*>& entities);
    virtual void Tag(ZVEntity* e);
    // Puts tagged entities back onto their view's level, where they lie on the sheet; entities not
    // tagged to a view are left alone, and so are dimensions unless `untagDimensions`. What only
    // held through the view goes: a hatch's boundary (not in a section view), a label's feature
    // link, a centre line's locations (its ends stay put) and, without `keepDimensionLinks`, a
    // measured dimension's live value (frozen as it stands) and, in the free mode, a circular
    // dimension's arc and a chamfer dimension's line.
    // A colour other than 0 highlights the whole view in it; 0 takes the top highlight off.
    void ShowSpecificGeometry(unsigned char colour) const;

    static void Untag(const std::vector<ZVEntity*>& entities, bool untagDimensions, bool keepDimensionLinks);
    // Deletes the tagged entities, then what refers to the view.
    void DeleteTagged();

    // ---- displayed levels (weak; they stay the model's)
    std::vector<ZVLevel*> GetDisplayedLevels() const { return levels_.elements(); }
    std::size_t level_list_size() const { return levels_.size(); }
    bool IsLevelDisplayed(const ZVLevel* level) const { return levels_.contains(level); }
    // False for null, a level already shown or a sheet's level.
    bool add_level(ZVLevel* level);
    bool remove_level(const ZVLevel* level);
    // The same as changes of what the view shows: the next display update (and undo or redo of
    // the change) draws the view again. False, changing nothing, as above.
    bool AddLevel(ZVLevel* level);
    bool RemoveLevel(const ZVLevel* level);

    // ---- blanked model entities (weak)
    std::vector<ZVEntity*> GetBlankedEntities() const { return blanked_.elements(); }
    std::size_t blanked_list_size() const { return blanked_.size(); }
    // False for null, an entity blanked already or an entity of a sheet (never blanked).
    bool add_blanked(ZVEntity* e);
    bool remove_blanked(const ZVEntity* e);
    // What the view shows of the model: the entities of every shown level that are not left out
    // (and the levels, when asked).
    void GetSpecificGeometry(std::vector<ZVEntity*>& entities, std::vector<ZVLevel*>* levels) const;
    // A model entity on one of the displayed levels and not left out; never a sheet entity.
    bool IsDepiction(const ZVEntity* e) const;

    // ---- attribute and trim records, one per model entity
    ZVDrawInstAttribMod* GetAttribMod(const ZVEntity* e) const { return attribMods_.find(e); }
    ZVDrawInstTrimMod* GetTrimMod(const ZVEntity* e) const { return trimMods_.find(e); }
    std::size_t attrib_mod_count() const { return attribMods_.size(); }
    std::size_t trim_mod_count() const { return trimMods_.size(); }
    // Adds or merges the override of a model entity's attributes: a field whose flag in `change`
    // is exactly 2 takes the change's value with flag 2 into the record the entity has (a value the
    // field refuses keeps the record's value and flag); without a record the change becomes the
    // record as it is, flags and all.
    void AddAttribMod(ZVEntity* e, const ZVAttrib& change);
    // Trims a model entity in this view only, as ZVEntity::Trim trims the entity itself: atStart
    // cuts away what lies before (segment, t), otherwise what lies after; a second trim of an end
    // replaces the first, the other end keeps its trim. The model entity is not touched. 0; 33 no
    // entity; 68 no such segment; 69 t outside 0..1; 29 when nothing of the entity would be left.
    int Trim(const zv_ptr<ZVEntity>& entity, bool atStart, int segment, double t);
    // Sets both ends of an entity's trim record at once (a record without a trimmed end is removed).
    void SetTrim(ZVEntity* e, const ZVDrawInstTrim& trim);
    // Cuts the entity back to where it meets a boundary (both in the sheet plane, the boundary seen
    // through `boundaryInst`, null for a sheet entity), keeping the picked part; each pick is the
    // (segment, parameter) where the user picked. A closed entity cut at its seam keeps the start
    // for a pick below 0.5. 29 for a boundary seen through another view; the intersection's error
    // (65 when they do not meet) as it comes; 0.
    int Trim(const zv_ptr<ZVEntity>& entity, int segment, double t, const zv_ptr<ZVEntity>& boundary,
             const ZVDrawInst* boundaryInst, int boundarySegment, double boundaryT);
    // Cuts the entity where it comes nearest the sheet point `position` (the entity seen through
    // this view), keeping the picked part; a closed entity is cut at its start for a pick below 0.5
    // when the nearest point lies past its ends. The nearest-point search's error as it comes; 0.
    int TrimPos(const zv_ptr<ZVEntity>& entity, int segment, double t, const ZVCoord& position);
    // Keeps the part of the entity between two boundaries, in either order (a polyline is cut on the
    // segments its boundaries cross; a closed entity picked outside the span keeps the part through
    // its seam). 40 (message 10750) when both meet it in one point; errors as Trim.
    int TrimDouble(const zv_ptr<ZVEntity>& entity, int segment, double t, const zv_ptr<ZVEntity>& first,
                   const ZVDrawInst* firstInst, int firstSegment, double firstT,
                   const zv_ptr<ZVEntity>& second, const ZVDrawInst* secondInst, int secondSegment,
                   double secondT);
    // Unblanks the entities and removes their attribute and trim records; false (nothing noted)
    // when the view has no blanked entity and no record at all.
    bool DeleteAllMods(const std::vector<ZVEntity*>& entities);

    // ---- editing in the drawing-view sheet (the dialog layer registers it: true for OK, with the
    // sheet's changes made). A frozen view is not edited (0); without a sheet, or on cancel, 13 and
    // nothing changed; OK is one undo step.
    using EditSheet = std::function<bool(ZVDrawInst& inst)>;
    static void SetEditSheet(EditSheet sheet);
    static bool HasEditSheet();
    Events Edit(const ZVCoord& pick) override;
    // The drag of the view on its sheet, registered by the application: the view's origin follows
    // the cursor from where it is and lands where the user puts it, in one prompt, noted as one
    // undo state. 0 when placed, else the event that ended the prompt with the view unchanged.
    // Without a document, or with no drag registered, 13 and nothing changed. The pick is not used.
    using MoveDrag = std::function<Events(ZVDrawInst& inst)>;
    static void SetMoveDrag(MoveDrag drag);
    Events Move(const ZVCoord& pick) override;

    // ---- modelize and burst (wireframe): what the view shows as plain sheet entities
    // Copies of the shown, unblanked model entities in sheet coordinates, trimmed as the view
    // trims them, with the view's colour, pen, style and width overrides, cut where they cross
    // the border; none for the renderings that draw nothing (8 and above 9).
    void GetFlattenedEntities(std::vector<ZVEntity*>& out) const;
    // The view's hidden lines as flat curves on the sheet, cut at the border (hidden-line rendering).
    void GetFlattenedHiddenLines(std::vector<ZVEntity*>& out) const;
    // The tagged entities, untagged onto the sheet, then the flattened ones. A burst (not `keep`)
    // of a view with tagged dimensions asks 15041 first while dimensions must stay associative;
    // No answers 15 and changes nothing.
    virtual int ModelizeTo(std::vector<ZVEntity*>& out, bool keep);
    // Puts the flattened entities on the view's level; without `keep` the view goes.
    virtual int Modelize(bool keep);
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // Replaces model entities in this view by copies of its own (blanking the entities): how many.
    int ModelizeEnts(const std::vector<ZVEntity*>& entities);

    // ---- hidden-line results (owning; the result records come with hidden-line display)
    std::size_t hlr_list_size() const { return hlr_.size(); }
    std::vector<GAtom*> hlr_list() const { return hlr_.elements(); }
    // Takes a result record into the view's own list; false for null or one it holds already.
    bool add_hlr(GAtom* result) { return hlr_.insert(result); }

    // ---- hidden-line computation (ZVDrawInstHiddenLine.cpp)
    // What the view shows for hidden-line removal, copied on this thread for a job that may run on
    // another: the solids (and wireframe curves) of its displayed levels, a level under a parent level
    // the view does not display adding nothing, in the view's coordinates, with the view's rendering,
    // tangent-line, precise and curve-resolution settings. The job names entities by pointer only.
    // Without `links` a part reference's lines are its own; with them, each line names the entity of
    // the referenced part it shows and its way in, kept in `links` (which must outlive the lines).
    ZVHiddenLineJob MakeHiddenLineJob(ZVLiveRefLinks* links = nullptr) const;
    // Replaces the results by a computed one: one record per entity, the records of entities that
    // belong to another entity as its record's children; then stamps them.
    void InstallHiddenLines(const std::vector<ZVHiddenLineSets>& lines);
    // Whether the stored results can be shown as they are: always outside hidden-line rendering.
    // Results computed in this run hold exactly while what they were made from is unchanged: the
    // view's settings, levels, blanked entities and trims, each shown entity and its change stamp, and
    // the view's placement. Results read from a file, whose inputs are not known, hold as their
    // stamp says: never while the view's geometry or content changed or without results; else, in a
    // document, when their stamp is the database's state, and outside one always.
    bool IsHLRCacheVersionCorrect() const;
    // Makes the held results stand for what the view shows now without computing, where that can be
    // done: results that hold are stamped with the current state; results made for the same inputs
    // at another scale, centre or turn of the view (it still looks the same way) are moved into
    // place; else a result the view remembers for these inputs (it remembers its last four, so that
    // undo finds what it brings back) is taken again. False when a computation is needed.
    bool ReuseHiddenLines();
    // How many results the view remembers besides the one it holds.
    static constexpr std::size_t kRememberedResults = 4;
    std::size_t RememberedResults() const { return remembered_.size(); }
    // Stamps the results with the state the running command will note, so that they hold until the next.
    void UpdateHLRCacheVersion();
    // Brings the results up to date on this thread: with `useCache` results that are still correct
    // stay. A failed computation is reported and leaves the results empty and unstamped (false).
    // Outside hidden-line rendering, without the cache, the results go.
    bool ComputeHiddenLine(bool useCache);
    // The record of an entity; null when it has none.
    ZVEntityHLR* FindHLR(const ZVEntity* e) const;
    // Hands the computation to the pool instead (the view's earlier job is dropped) and returns its
    // ticket; meanwhile the view keeps showing its previous results. Nothing is queued outside a
    // store or outside hidden-line rendering (0).
    std::uint64_t QueueHiddenLine(ZVHiddenLinePool& pool);
    // Whether a queued job has not come back yet.
    bool IsHiddenLinePending() const { return pendingTicket_ != 0; }
    // Whether the queued job was made from what the view shows now, up to a scale, centre or turn of
    // the view that its lines can be moved by (it need not be queued again).
    bool IsHiddenLineQueuedForItsInputs() const {
        return pendingTicket_ != 0 && LinesFit(pendingInputs_, pendingMatrix_);
    }
    // Whether the view's last job came back for what it no longer shows (its result was dropped).
    bool IsHiddenLineJobOutdated() const {
        return pendingTicket_ == 0 && pendingInputs_ != 0 && !LinesFit(pendingInputs_, pendingMatrix_);
    }
    // The view's name among the pool's jobs: its store's number and its serial, so that views of two
    // parts never take each other's jobs.
    std::uint64_t HiddenLineJobKey() const;
    // The view a job key names, while it lives; null otherwise.
    static ZVDrawInst* FromHiddenLineJobKey(std::uint64_t key);
    // On the thread that owns the views, when it is idle: installs every finished result of the pool
    // whose view lives in `store` and still shows what the job was made from (a result for outdated
    // inputs is dropped; the view then has to queue again). A failed job is reported and leaves its
    // view's results empty and unstamped. Returns how many views took results.
    static int InstallFinishedHiddenLines(ZVStore& store, ZVHiddenLinePool& pool);
    // The same for views of any store (the application's idle hook).
    static int InstallFinishedHiddenLines(ZVHiddenLinePool& pool, std::vector<ZVDrawInst*>* installed = nullptr);
    std::uint32_t GetHLRVersion() const { return hlrVersion_; }

    // ---- what display and picking ask (ZVDrawInstView)
    bool IsModelEntExcluded(const ZVEntity* e) const override;
    void ModelPointOnSheet(ZVCoord& p) const override { ModelToLayout(p); }
    void ModelMatrixOnSheet(ZVMatrix& m) const override { ModelToLayout(m); }
    void SheetPointInModel(ZVCoord& p) const override { LayoutToModel(p); }
    ZVMatrix ModelToSheet() const override {
        ZVMatrix m = ModelToInst();
        ToWorld(m);
        return m;
    }
    double SheetScale() const override { return scale_ > 0.0 ? scale_ : 1.0; }
    bool IsBlanked(const ZVEntity* e) const override;
    std::optional<ZVDrawInstTrim> FindTrim(const ZVEntity* e) const override;
    const ZVAttrib* FindAttribOverride(const ZVEntity* e) const override;
    long GetModelGeometryKey() const override { return modelGeometryKey_; }
    long GetModelKey() const { return modelKey_; }
    long GetDrawSegment(const ZVEntity* e) const override;
    // Set by the display of the instance when it builds its "Model" and "Geometry" segments, and
    // cleared (with the display maps) when it takes them down.
    void SetModelKeys(long model, long geometry);
    void AddDisplayMap(long key, const ZVEntity* e) override;
    const ZVEntity* DisplayedEntity(long key) const override;
    long GetDisplayKey(const ZVEntity* e) const override;
    std::size_t DisplayMapSize() const { return display_.size(); }
    ZVEntity* ConvertHiddenLineKey(long key) const override;
    const ZVIndirectEntRef* HiddenLineReference(long key) const override;
    // Hidden-line output names no entity by its keys: the instance keeps which entity each key
    // came from (null: a key that stands for none).
    void AddHiddenLineKey(long key, ZVEntity* e) { hiddenLine_[key] = e; }
    void UpdateModelGeometry(const ZVEntity* e) override;
    void ModelEntityGone(const ZVEntity* e) override;
    // How often the display was told that an entity's copy must follow the entity.
    int ModelGeometryUpdates(const ZVEntity* e) const;

private:
    // A shown view in hidden-line rendering whose results are stale queues its job (with a frame).
    void AskForHiddenLines();
    void ClearHiddenLines();
    // A finished job of the pool: installed when the view still waits for it and still shows what it
    // was made from (true); a failure is reported and leaves the results empty.
    bool TakeFinishedHiddenLines(ZVHiddenLinePool::Finished& f);
    // Draws the results into "HoopsHLR" by kind of line, each polyline's key naming its entity for
    // picks, and hides the "HLR" copies while results are shown.
    void DrawHLRData();
    // The values one kind of line of `e` is drawn with: the view's attribute for that kind; for an
    // entity seen through part references (`way`) what they override (their highlight goes to
    // `highlighted`); then what the view overrides for the reference and for `e` and the entities
    // above it, an outer one winning. 255 where the entity's own value shows.
    ZVBasicAttrib MergeHLRAttributes(const ZVEntity& e, const ZVAttrib& line, const ZVIndirectEntRef* way,
                                     ZVBasicAttrib& highlighted) const;
    // Opens, in the open segment, the attribute segment of the result's lines of that kind (the
    // merged values, then the entity's own values and highlight); its key, kZVGFailed when nothing
    // was opened.
    long OpenHiddenLineAttributes(const ZVEntityHLR& r, const ZVAttrib& line) const;
    // Moves the drawn hidden lines of `e` (and of the entities below it) into the attribute
    // segments of what they are drawn with now.
    void RestyleHiddenLines(const ZVEntity* e);
    // A digest of what the results depend on besides the view's placement: rendering, tangent lines,
    // precise display, curve resolution, thread rendering, displayed levels, blanked entities, and
    // each shown entity with its change stamp and trim.
    std::uint64_t HiddenLineInputs() const;
    // Whether lines made from `inputs` with the view at `toInst` can show what the view shows now.
    bool LinesFit(std::uint64_t inputs, const ZVMatrix& toInst) const;
    // Installs a result made from `inputs` with the view at `toInst`, moved to where the view is now,
    // and remembers it.
    // Lines that name a way in through part references are taken only with the links they came with.
    void InstallHiddenLines(const std::vector<ZVHiddenLineSets>& lines, std::uint64_t inputs,
                            const ZVMatrix& toInst, std::shared_ptr<const ZVLiveRefLinks> links);
    void Remember(const std::vector<ZVHiddenLineSets>& lines, std::uint64_t inputs, const ZVMatrix& toInst,
                  std::shared_ptr<const ZVLiveRefLinks> links);
    // Moves the view so that the point of instance space shows at the instance origin.
    void CentreOn(const ZVCoord& instancePoint);
    bool IsActiveInstance() const;
    // Whether the view draws the model entities whose parent this is: a level it shows, or a model
    // entity it has drawn (a collection, a solid).
    bool DrawsChildrenOf(const ZVBase* parent) const;
    // Draws one model entity into the shown view as its level's display would.
    void DrawModelEntity(const ZVEntity* e);
    // Takes the view's copy of one model entity away (with the copies of its members).
    void DropModelCopy(const ZVEntity* e);
    // A view in hidden-line rendering whose model changed asks for its lines again at idle.
    void ModelChanged();
    void AddLevelToHDB(ZVLevel* level);
    void RemoveLevelFromHDB(ZVLevel* level);
    void Defaults();
    // After a file's record is read: damaged values become sound ones.
    void RepairRead();
    void ReadOlderLineSettings(std::uint16_t version);

    // Change flags and their revisions (the revisions go into undo images only).
    bool borderChanged_ = false;
    std::uint16_t borderRevision_ = 0;
    bool contentChanged_ = false;
    std::uint16_t contentRevision_ = 0;
    bool attribChanged_ = false;
    std::uint16_t attribRevision_ = 0;
    bool geometryChanged_ = false;
    std::uint16_t geometryRevision_ = 0;

    double halfWidth_ = 0.0;
    double halfHeight_ = 0.0;
    std::uint8_t clippingType_ = 0;
    ZVMatrix view_;
    double scale_ = 0.0;
    double rotation_ = 0.0;
    bool frozen_ = false;
    bool drawBorder_ = false;
    bool includeAll_ = false;
    std::uint8_t rendering_ = 0;
    std::uint8_t threadRendering_ = 0;
    ZVAtomSet<ZVLevel> levels_{kPtrStandard};
    ZVAtomSet<ZVEntity> blanked_{kPtrStandard};
    ZVEntityModMap<ZVDrawInstAttribMod> attribMods_;
    ZVEntityModMap<ZVDrawInstTrimMod> trimMods_;
    bool tangentLines_ = true;
    std::string name_;
    bool preciseDisplay_ = false;
    bool preciseOutput_ = false;
    bool occluded_ = true;
    std::int32_t curveRes_ = 24;
    ZVAttrib lineAttribs_[5];
    std::string lineLevels_[5];
    ZVAtomSet<GAtom> hlr_{kPtrOwning};
    std::uint32_t hlrVersion_ = 0;
    std::uint64_t hlrInputs_ = 0;  // HiddenLineInputs of the results held; 0 unknown (never stored)
    std::uint64_t pendingTicket_ = 0;  // the queued job's, 0 for none (never stored)
    std::uint64_t pendingInputs_ = 0;  // HiddenLineInputs when it was queued
    ZVMatrix hlrMatrix_;               // the placement the held results were made at (never stored)
    ZVMatrix pendingMatrix_;           // the placement the queued job was made at
    // The ways in that the queued job's lines name (the job itself holds only their addresses).
    std::shared_ptr<const ZVLiveRefLinks> pendingLinks_;
    // Results made in this run, newest first, by their inputs and placement; each line set's entity
    // with its serial, so that one gone meanwhile is never shown again.
    struct RememberedResult {
        std::uint64_t inputs = 0;
        ZVMatrix toInst;
        std::vector<ZVHiddenLineSets> lines;
        std::vector<std::uint64_t> serials;
        std::shared_ptr<const ZVLiveRefLinks> links;  // the ways in the lines name
    };
    std::deque<RememberedResult> remembered_;

    // Display state, never stored.
    long modelKey_ = 0;
    long modelGeometryKey_ = 0;
    std::unordered_map<long, const ZVEntity*> display_;
    // Each drawn model entity's key, with its change stamp when drawn (a copy drawn before a change of
    // the entity's geometry is drawn again).
    struct DrawnCopy {
        long key = 0;
        std::uint64_t stamp = 0;
    };
    std::unordered_map<const ZVEntity*, DrawnCopy> displayKeys_;
    std::map<long, ZVEntity*> hiddenLine_;
    std::map<long, std::uint64_t> hiddenLineRecords_;  // key to the serial of its record
    // The keys of the hidden lines drawn for each entity, listed also under every entity above it
    // (and, for an entity of a referenced part, under the reference showing it and those above);
    // and the kind of line (LineKind) each key was drawn as.
    std::unordered_map<const ZVEntity*, std::vector<long>> hiddenLinesOf_;
    std::unordered_map<long, unsigned char> hiddenLineKinds_;
    std::map<const ZVEntity*, int> updates_;
    std::map<const ZVLevel*, std::pair<long, long>> levelSegments_;
    long blankedKey_ = 0;
    std::unordered_map<const ZVEntity*, long> blankedDisplay_;
    std::unordered_map<long, const ZVEntity*> blankedCopies_;  // "HLR" and "NonHLR" subsegments
};
