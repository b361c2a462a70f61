#pragma once
// The document of one part: its object store with the part database, the record its "Contents"
// stream keeps, its extension objects and the document services the model layer calls. It lives
// here, below the application layer, so that entities reach their document without depending on
// files or windows; its storage, its design file and their template are in src/app
// (ZVPartStorage, ZVDesignFileDoc, ZVDFDocTemplate). No views or windows. The objects of the part
// reach it through ZVDocumentContext, which it implements.
#include "base/ZVResult.h"
#include "entities/document/database/ZVPartRecord.h"
#include "entities/document/solids/ZVPartSolids.h"
#include "modeller/bodies/ZVModellerAttribTable.h"
#include "entities/variables/ZVPartVariables.h"
#include "entities/settings/ZVSystemValueKeywords.h"
#include "entities/document/ZVController.h"
#include "entities/document/references/ZVOleClientItem.h"
#include "entities/document/ZVXDocument.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVS.h"
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_set.h"
#include "platform/objstore/ZVStore.h"
#include "platform/graphics/ZVGPoint.h"
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/ptr_set_base.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ZVCPlane;
class ZVDatabase;
class ZVLayout;
class ZVLevel;
class ZVSolid;
class ZVPartRef;
class ZVDesignFileDoc;
class ZVDocFrameMaker;
class HBaseModel;
class ZVCoord;
class ZVDrawInst;
class ZVEntity;
class ZVMatrix;
class ZVPartView;
class ZVSolid;
class ZVPartFrameLink;
class ZVAnim;
class ZVLocation;
class ZVPlane;
class ZVSettings;
class ZVDetailSettings;
struct ZVBasicAttrib;
struct ZVCrosshairCursor;
class zv_string;
struct ZVEntityAttrib;
struct ZVTextAttrib;
struct ZVNoteAttrib;
struct ZVDimAttrib;

class ZVPartDoc final : public ZVDocumentContext {
public:
    ZVPartDoc();  // an empty part: its store with one database, undo on
    // A part of a design file; `referenceOnly` when it is open only because another part shows it.
    ZVPartDoc(ZVDesignFileDoc* designFile, bool referenceOnly);
    // The part as an object stream, and a part read from one: the stream must hold exactly one
    // database; the entities join the part again (the ID table is rebuilt). A refused stream
    // leaves the document empty as it was.
    // Repairs made while reading (entities given new IDs) are described in `notes` when given.
    std::string Save(g_encoding encoding) const;
    [[nodiscard]] ZVStatus Open(std::string_view bytes, std::vector<std::string>* notes = nullptr);
    ~ZVPartDoc();
    ZVPartDoc(const ZVPartDoc&) = delete;
    ZVPartDoc& operator=(const ZVPartDoc&) = delete;

    // The store that commands act on: with `inContext`, that of the part being edited in context.
    ZVStore& GetGDoc(bool inContext = true) const override;
    ZVDocumentContext& GetDocContext(bool inContext = true) override { return *GetDoc(inContext); }
    ZVDatabase* GetDatabase() const { return database_; }
    // Embedded objects' items by the ID of the entity that shows each (ZVOleEntity).
    std::map<std::uint32_t, std::unique_ptr<ZVOleClientItem>>& OleItems() { return oleItems_; }
    ZVOleClientItem* FindOleItem(std::uint32_t entityId) const;
    // True while the destructor runs: ghosts made then leave their display segments alone.
    bool IsDestroying() const override { return destroying_; }

    // Closes an undo step: the database's state number advances, then the store's step closes.
    void NoteState(bool record = true) override;
    // The solids follow: they roll to the state the database records afterwards.
    bool Undo();  // false when there is nothing to undo
    bool Redo();
    bool CanUndoRedo(bool undo) const override;
    // Asked for while a change scope is open on the part's store, the purge waits for the outermost
    // scope: it happens when that scope keeps its changes (they are noted first), and is dropped
    // when it rejects them.
    void PurgeUndo(bool) override;
    void ChangeScopesClosed(bool kept) override;

    // Whether the document shows a layout rather than the model; switching changes the active space.
    bool InLayoutMode() const override { return layoutMode_; }
    void SetLayoutMode(bool on);
    // ---- the part references (in other open parts) that show this part (ZVPartDocReferences.cpp).
    // Weak: a reference that is deleted, or goes with its part, leaves by itself. When the last
    // one leaves a part that was opened only to be shown by references and that no view shows,
    // the part asks the host to close it (ZVHost::RequestClose); one with unsaved changes stays
    // open.
    void RegisterPartRef(ZVPartRef* ref);
    // Without `notify` a part whose last reference leaves does not ask to be closed (a reload
    // takes the references and gives them to the part read again).
    void UnregisterPartRef(ZVPartRef* ref, bool notify = true);
    // A deleted reference leaves (with notice); it joins again when the delete is undone.
    void PartRefDeleted(ZVPartRef* ref);
    bool HasRegisteredPartRefs() const { return !partRefs_.empty(); }
    const std::vector<ZVPartRef*>& GetRegisteredPartRefs() const { return partRefs_; }
    // Each sets the state on every reference of the registry, then notes one state in each part
    // that holds one of them.
    void HideAllReferences() const;
    void UnHideAllReferences() const;
    void SuppressAllReferences() const;
    void UnSuppressAllReferences() const;
    void ExplodeAllReferences() const;
    void UnExplodeAllReferences() const;
    // The part closes while others still show it: each reference is suppressed (it stops showing
    // the part and forgets it), its part notes the state, and it leaves the registry.
    void ReleasePartRefs();
    // Whether some view shows the part (the close rule above).
    bool HasViews() const;
    // The views changed: a part that no view shows any more closes, unless other parts still show
    // it through references (it then closes when the last of them goes) or it is closing already.
    void OnChangedViewList();
    // Whether some view of the part shows it in a render mode other than wireframe.
    bool AreAnyViewportsRendered() const;

    // ---- active space, in-context editing, coordinate spaces, construction plane, part views and
    // named colours (ZVPartDocSpace.cpp, ZVPartDocTransforms.cpp, ZVPartDocCPlane.cpp,
    // ZVPartDocColours.cpp).
    //
    // In-context editing: the chain of part references from this part to the part being edited,
    // outermost first (element 0 lies in this part, each further one in the part the one before
    // references). Weak: a deleted reference reads as null, and any service that meets a broken
    // chain ends the edit and works on this part instead.
    using PartRefChain = std::vector<g_ptr<ZVPartRef>>;
    // The document that services act on: with `inContext` and an edit running, the part being
    // edited in context; otherwise, or when the chain is broken, this one.
    ZVPartDoc* GetDoc(bool inContext);
    const ZVPartDoc* GetDoc(bool inContext) const;
    bool InContextEditing() const override { return inContextEdit_; }
    unsigned long GetStateNumber() const override;
    unsigned long GetPendingStateNumber() const override;
    const PartRefChain& GetInContextRefs() const { return inContextRefs_; }
    // Makes the tolerances of the edited part the modeller's and tells the extension objects; the
    // host is told (ZVHost::InContextEditChanged) so that a waiting command restarts.
    void BeginInContextEdit(const PartRefChain& chain) const;
    void EndInContextEdit() const;

    // The active drawing space: the model, or in layout mode the active layout (null in model mode
    // and while the document closes).
    ZVLayout* GetActiveLayout() const;
    // Null makes the model the active space; the active settings record and the active level follow.
    void SetActiveLayout(ZVLayout* layout);
    // The active level of `layout` (the model's for null); when that layout is the active space,
    // the level's net colour, pen, style and width that are set become the active ones. 29 when the
    // layout or the database refuses the level (then nothing else changes).
    [[nodiscard]] int SetActiveLevel(ZVLevel* level, ZVLayout* layout);
    // The active level of the active space; with `create` and none, a new level 1 named by text
    // 221 becomes active.
    ZVLevel* GetActiveLevel(bool create, bool inContext = true);
    void SetClosing() { closing_ = true; }
    bool IsClosing() const { return closing_; }

    // Coordinate spaces. Display: the world of this part, as its windows show it. Active: the world
    // of the part being edited (the display space unless editing in context). Construction plane:
    // the active plane's axes moved along its Z by the depth ("CPlaneDisplay" without the depth).
    // All change their argument in place; a broken in-context chain ends the edit and leaves it.
    void DisplayToActive(ZVCoord& p) const;
    void ActiveToDisplay(ZVCoord& p) const;
    void VectorDisplayToActive(ZVCoord& v) const;
    void VectorActiveToDisplay(ZVCoord& v) const;
    void DisplayToActive(ZVMatrix& m) const override;
    void ActiveToDisplay(ZVMatrix& m) const;
    void WorldToCPlane(ZVCoord& p) const;  // "world" is the active space
    void WorldToCPlaneDisplay(ZVCoord& p) const override;
    void VectorWorldToCPlane(ZVCoord& v) const;
    void VectorWorldToCPlaneDisplay(ZVCoord& v) const;
    void CPlaneToWorld(ZVCoord& p) const;
    void CPlaneDisplayToWorld(ZVCoord& p) const;
    void VectorCPlaneToWorld(ZVCoord& v) const;
    void VectorCPlaneDisplayToWorld(ZVCoord& v) const;
    // Flattens a picked point: z = 0 on a layout sheet; in the model, unless 3-D input is on, onto
    // the construction plane (with its depth). With `convert` the point is in active space.
    void Handle2D(ZVCoord& p, bool convert) const;
    // The entity's world matrix in display space (seen through `inst` when given); always 0.
    int BuildWorldMatrix(const zv_ptr<ZVEntity>& e, const ZVDrawInst* inst, ZVMatrix& m) const;
    // A length in `units` (a ZVMath unit code; `customScale` inches per custom unit) into the units
    // of the part `GetDoc(inContext)` names; unchanged for angular or unknown codes.
    void UnitConversion(double& value, unsigned char units, double customScale, bool inContext) const;
    // How geometry of other units comes into the part (ZVUnitsMismatch asks): `factor` is set to 1,
    // then 0 (the units agree, the part took the incoming units, or message boxes are suppressed),
    // 2 (scale by `factor`), 3 (bring it in unscaled) or -1 (cancelled: the caller backs up).
    // `units` -1: the data carries no units code.
    int GetImportScaleFactor(int units, double unitScale, double& factor);

    // The active construction plane (null: none, then input follows the view). Setting one resets
    // the depth to 0 and redisplays; a plane that is deleted stops being active.
    void SetCPlane(ZVCPlane* plane);
    // By number: 0 none, 1..8 the standard planes, above them the part's own. 29 for a negative
    // number or one the part does not hold (nothing changes); the same number again does nothing.
    [[nodiscard]] int SetCPlaneByNumber(long number);
    // The active plane's number, -1 when none is active.
    long GetCPlaneNumber() const;
    // The plane a stored record names becomes active without redisplay (after "Contents" is read):
    // -1 none, 0 and 1..8 the standard planes, others the part's; a missing plane leaves none.
    void RestoreCPlaneFromRecord();
    static void CPlaneLoseCallback(GAtom* lost, void* data, void* context);
    // Brings the construction-plane segments of the display model in step with the plane and view.
    void UpdateToCPlane();
    int CPlaneUpdateCount() const { return cplaneUpdates_; }
    // Distance along the plane's Z at which construction takes place; setting it redisplays.
    double GetDepth() const { return record_.depth; }
    void SetDepth(double depth);
    // The plane's orientation in active space, without and with the depth: 0, or 29 (matrix
    // untouched) when there is neither an active plane nor a view to take it from.
    [[nodiscard]] int GetActiveCPlaneDisplayMatrix(ZVMatrix& m) const;
    [[nodiscard]] int GetActiveCPlaneMatrix(ZVMatrix& m) const;
    // The display model whose construction-plane segments follow the plane; kept, not owned (its
    // owner clears it before it goes). Null: nothing is drawn.
    void SetDisplayModel(HBaseModel* model) { displayModel_ = model; }
    HBaseModel* GetDisplayModel() const { return displayModel_; }

    // The views showing this part: kept, not owned; a view adds itself and removes itself before it
    // goes. The active view is that of the active frame.
    void AddView(ZVPartView* view);
    void RemoveView(ZVPartView* view);
    void SetActiveView(ZVPartView* view) { activeView_ = view; }
    // -1: the active view. 0 and up: in layout mode the layout view for 0 (null otherwise), in the
    // model the index-th model view in the order the views were added.
    ZVPartView* GetPartView(int index) const;
    ZVPartView* GetLayoutView() const;
    const std::vector<ZVPartView*>& GetViews() const { return views_; }
    // Clears the temporary geometry that prompts draw in every view.
    void FlushWindowspace();
    // The point under the cursor on the construction plane at the current depth (on the view's own
    // plane when the line of sight runs along the construction plane), in active space and
    // flattened as input is (Handle2D). `window`: the cursor in the view's window coordinates.
    // The first form works from the last cursor position the second was given; `point` is left
    // as it was when there is none or no plane is met.
    void ComputeCursorPoint(ZVCoord& point) const;
    void ComputeCursorPoint(ZVPartView* view, const HPoint& window, ZVCoord& point);
    // Loads the part's palette and named colours into the colour map of its style segment. With
    // `inContext`, the part edited in context does it.
    void SetHPalette(bool inContext) const;

    // The part's two windows (ZVPartDocFrames.cpp): kept, not owned; a frame registers itself when
    // it is made and clears itself before it goes. Extension documents hear of each change.
    void SetModelFrame(ZVPartFrameLink* frame);
    void SetLayoutFrame(ZVPartFrameLink* frame);
    ZVPartFrameLink* GetModelFrame() const { return modelFrame_; }
    ZVPartFrameLink* GetLayoutFrame() const { return layoutFrame_; }
    // The layout frame in layout mode, else the model frame (either may be null).
    ZVPartFrameLink* GetActiveFrame() const;
    // Before a save: with a model frame, the frames' records (the model frame's, then the layout
    // frame's when there is one) become the record's frame-layout bytes; without one the bytes
    // read with the part are kept as they are.
    void StoreFrameLayout();
    // After the frames are made: they read their records back from the frame-layout bytes. A
    // damaged record ends the reading quietly; what was read before it stays shown.
    void ArrangeWindows();
    // The title the part's windows show; a frame made later takes it when it registers.
    void SetWindowTitle(const std::string& title);
    const std::string& GetWindowTitle() const { return windowTitle_; }

    // Colour values 0x00BBGGRR: 0..63 the palette, 64..74 the named colours (65 the cursor), any
    // other number palette entry 0. Setting writes named colours only, and marks the part modified.
    unsigned long GetColorValue(unsigned char colour, bool inContext = false) const override;
    void SetColorValue(unsigned char colour, unsigned long rgb, bool inContext = false);
    static constexpr unsigned char kCursorColour = 65;

    // ---- the part's own crosshair cursor (ZVPartDocCursor.cpp), from the "Misc" settings read at
    // start-up ("CustomCursor", "CursorSize", "ScreenSize") and the system cursor width. Rebuilds it
    // when its size changed, or always with `force`; none while "CustomCursor" is off or the cross
    // would be larger than the system cursor (the views then draw a marker). Called with true when
    // the part is read and when the cursor colour changes, with false by the views.
    void UpdateCursor(bool force);
    // The cursor (shared so that a window can keep the picture it made a cursor of); null: none.
    const std::shared_ptr<const ZVCrosshairCursor>& GetCustomCursor() const { return cursor_; }
    int GetCursorSize() const { return cursorSize_; }

    // ---- system values, active settings and active attributes (ZVPartDocSystemValues.cpp and
    // ZVPartDocSettings.cpp; names and ids in ZVSystemValueKeywords).
    // Result codes: 0 done; 29 no settings record, no such construction plane, or no active view;
    // 48 the value is outside the id's range (nothing changed); 55 the id is not served by this
    // overload. With `inContext`, ids of the settings record act on the record of the part being
    // edited in context; ids of the document itself (0, 19, 26, 137, 147, 149, 158, 166-168)
    // always act on this document.
    int Set(int id, int value, bool inContext = false);
    int Get(int id, int& value, bool inContext = false) const;
    int Set(int id, double value, bool inContext = false);
    int Get(int id, double& value, bool inContext = false) const;
    int Set(int id, double x, double y, double ox, double oy, bool inContext = false);  // 72, 141
    int Get(int id, double& x, double& y, double& ox, double& oy, bool inContext = false) const;
    int Set(int id, std::string value, bool inContext = false);
    int Get(int id, std::string& value, bool inContext = false) const;
    int Set(int id, const zv_string& value, bool inContext = false);  // 35 body, 36 prefix, 37 suffix
    int Get(int id, zv_string& value, bool inContext = false) const;
    // A SET statement as the macro interpreter parsed it: the keyword as written ("SET DIMHT",
    // "SET LIGHT MARKERS", "SETPREFIX"; any case) and its evaluated value. Numbers for integer
    // values are truncated toward zero; a statement's own value coding (colour plus one, units
    // choice) is undone before the value is set. The codes of Set; 55 also for an unknown keyword
    // or a value of the wrong kind or count.
    int SetByKeyword(std::string_view keyword, const ZVSystemValueKeywords::Value& value, bool inContext = true);
    // An "@" system variable by name ("dimht" or "@dimht"): its number in value.numbers[0] or its
    // text in value.text. The codes of Get; 55 for an unknown name.
    int GetByVariable(std::string_view name, ZVSystemValueKeywords::Value& value, bool inContext = true) const;

    // The settings record of the active drawing space (the model, "", or the active layout by
    // name), made on first use as a copy of the model's record; never null.
    ZVSettings* GetActiveSettings(bool inContext);
    // The same record without making one: null when none exists yet.
    const ZVSettings* GetActiveSettings(bool inContext) const;
    // The active drawing space changed (layout mode or active layout): the next lookup finds or
    // makes the record of the new space.
    void ActiveSettingsChanged();
    // The detail settings of the active record: copied out, or exchanged with a ".dim" file (0, or
    // 29 when the file cannot be written or read).
    void GetCurrentDetailSettings(ZVDetailSettings& out, bool inContext = false) const;
    int SaveCurrentDetailSettings(const char* path, bool inContext = false);
    int LoadNewDetailSettings(const char* path, bool inContext = false);

    // Active attributes of new entities. Setters store values in their range and record the SET
    // line that repeats them; others change nothing and record nothing.
    void SetActiveColor(unsigned char colour, bool inContext = false);  // 0..63
    void SetActiveWidth(unsigned char width, bool inContext = false);   // odd 1..15
    void SetActiveStyle(unsigned char style, bool inContext = false);   // 1..4
    void SetActivePen(unsigned char pen, bool inContext = false);       // 1..8
    void SetActivePolylineFill(std::uint32_t rgb, bool inContext = false);
    void SetActiveWitnessStyle(unsigned char style, bool inContext = false);  // 0..3
    void SetActiveLeaderStyle(unsigned char style, bool inContext = false);   // 0..7
    unsigned char GetActiveColor(bool inContext = false) const;
    unsigned char GetActiveWidth(bool inContext = false) const;
    unsigned char GetActiveStyle(bool inContext = false) const;
    unsigned char GetActivePen(bool inContext = false) const;
    std::uint32_t GetActivePolylineFill(bool inContext = false) const;
    unsigned char GetActiveWitnessStyle(bool inContext = false) const;
    unsigned char GetActiveLeaderStyle(bool inContext = false) const;
    // Whether dimension parts take their own colour and pen (detail UseComponentAttributes is 1).
    bool UseComponentAttributes(bool inContext = false) const;
    // With component attributes, the part's colour and pen from the detail settings; without,
    // colour and pen unset. Style and width stay as they were.
    void GetWitnessAttrib(ZVBasicAttrib& attrib, bool inContext = false) const;
    void GetLeaderAttrib(ZVBasicAttrib& attrib, bool inContext = false) const;
    void GetArrowAttrib(ZVBasicAttrib& attrib, bool inContext = false) const;
    // Each value of `out` is the given one unless there is no `given` or the value is unset; then
    // the active settings' (colour, fill, pen, style, width), group and sub-group 0, reference
    // control 0. The text, note and dimension records fill the same way on top of this once their
    // entities exist.
    void HandleAttrib(ZVEntityAttrib& out, const ZVEntityAttrib* given, bool inContext = false) const;
    // The record of a new text: the entity part as HandleAttrib (from the document commands act on),
    // then each text value from `given` (flags and styles always, the others unless unset: 255
    // bytes, an empty font, a size or angle not above 0) or else from the detail settings' note
    // values. The height goes into the arrow heights too; component colours and pens only with
    // component attributes on.
    void HandleTextAttrib(ZVTextAttrib& out, const ZVTextAttrib* given, bool inContext = false) const;
    void HandleNoteAttrib(ZVNoteAttrib& out, const ZVNoteAttrib* given, bool inContext = false) const;
    // The record of a new dimension, likewise from the detail settings' dimension values; `linear`
    // chooses the linear or the angular units, representation, precision and tolerance. Units and
    // representations that do not suit the kind are put right (an angular representation 9 is 3).
    void HandleDimAttrib(ZVDimAttrib& out, const ZVDimAttrib* given, bool linear, bool inContext = false) const;
    // The other way: the active settings take the record's colour, pen, style and width, and the
    // detail settings its note font flags and font information.
    void SetNoteAttrib(const ZVNoteAttrib& attrib, bool inContext = false);
    // The part's 64 colour values 0x00BBGGRR; setting them marks the part modified. The display's
    // colour map follows through SetHPalette.
    std::span<const std::uint32_t, ZVPartRecord::kPaletteSize> GetPalette(bool inContext = false) const;
    void SetPalette(std::span<const std::uint32_t, ZVPartRecord::kPaletteSize> colours, bool inContext = false);
    // Redraw the grid and snap grid, the views' lights, the light markers and the light scaling
    // after their values changed: grid, snap and markers in the display model (when there is
    // one); the views' lights once views have graphics. Each call is counted.
    void UpdateGridSnap(bool grid, bool snap);
    void UpdateCameraLight();
    void UpdateLightMarkers();
    void UpdateLightIntensity();
    struct DisplayUpdates {
        int grid = 0, snap = 0, cameraLight = 0, lightMarkers = 0, lightIntensity = 0;
    };
    const DisplayUpdates& GetDisplayUpdates() const { return displayUpdates_; }
    double GetSurfaceDev() const { return surfaceDev_; }
    void SetSurfaceDev(double dev) { surfaceDev_ = dev; }
    double ConvertInchToCurrentUnit(double inches) const override;
    bool GetActiveNoteAttrib(ZVNoteAttrib& out) const override {
        HandleNoteAttrib(out, nullptr, true);
        return true;
    }
    // A length in the part's units in inches: the inverse of the conversion above.
    double ConvertCurrentUnitToInch(double length) const;

    const char* LookupCopiousName(unsigned short code, bool = false) const override;

    ZVCPlane* GetActiveCPlane() const;
    // The plane becomes active as a stored part names it: hooked, but no depth reset or redisplay.
    void SetActiveCPlane(ZVCPlane* plane);
    // Redraws every view of the part (after a rejected transaction); each call is counted.
    void UpdateAllViews() override;
    int ViewUpdateCount() const { return viewUpdates_; }

    // ---- the switch between model and layouts (ZVPartDocFrames.cpp)
    // The part's windows are made by the application (null: parts get no windows).
    static void SetFrameMaker(ZVDocFrameMaker* maker);
    static ZVDocFrameMaker* GetFrameMaker();
    // Shows the layout in the layout frame (made the first time), or with null goes back to the
    // model. The extension objects are told before and after; the shown window keeps its place
    // and tab width. When no layout frame can be made, the space shown before comes back and
    // the extension objects are told so.
    void LoadLayout(ZVLayout* layout);
    // The layout leaves the part: those watching it hear first (a window that shows it goes back
    // to the model). A layout of the part's store is removed and deleted, as one undoable change; one
    // that was never stored in the part stays its maker's to destroy. Null does nothing.
    void DeleteLayout(ZVLayout* layout);
    using LayoutRemovedCallback = void (*)(ZVLayout* layout, void* data);
    void AddLayoutRemovedCallback(LayoutRemovedCallback callback, void* data);
    void RemoveLayoutRemovedCallback(LayoutRemovedCallback callback, void* data);
    // One of the two windows closes: both are forgotten and the other one is destroyed.
    void OnCloseModelFrame();
    void OnCloseLayoutFrame();
    // One of the part's windows became the workspace's active one: the modeller takes the
    // tolerances of the part that receives edits (the one edited in context, else this one).
    void OnMDIActivate();

    // ---- the document and its design file
    ZVDesignFileDoc* GetParentDoc() const { return designFile_; }
    const std::string& GetPartName() const { return partName_; }
    void SetPartName(std::string name) { partName_ = std::move(name); }
    bool IsReferenceOnly() const { return referenceOnly_; }
    bool IsModified() const { return modified_; }
    // A change of the flag changes the title (its " *"). Every change (true) is counted.
    void SetModifiedFlag(bool modified = true);
    // How many changes the part has had since it was made: its design file's auto-save writes a
    // modified part whose count moved since the last copy.
    std::uint64_t ChangeCount() const { return changes_; }
    // The title the part's windows show (ZVPartDocTitle.cpp), made from the design file's title:
    // "a.zvd [P1]", then " <Sheet>" while a layout shows, " {R1:R2}" through the part references of
    // an in-context edit, and " *" while modified.
    void SetTitle(const std::string& fileTitle);
    const std::string& GetTitle() const { return title_; }
    // The title again from the same file title (after a switch of layout or an in-context edit).
    void UpdateTitle() { SetTitle(fileTitle_); }
    ZVPartRecord& Record() { return record_; }
    const ZVPartRecord& Record() const { return record_; }
    // Makes `store` (which holds `database`) the part's store, as a new part or one just read.
    // Every entity joins the ID table, and an entity whose ID another one holds gets a new one:
    // the returned note says how many did (empty when none).
    std::string AdoptStore(std::unique_ptr<ZVStore> store, ZVDatabase* database);

    // ---- macro variables ("%" names), kept in the part's "ZVMLVars" stream. The store that
    // macros reach: with `inContext`, that of the part being edited in context.
    ZVPartVariables& GetVariables(bool inContext = true) override { return GetDoc(inContext)->variables_; }
    const ZVPartVariables& GetVariables() const { return variables_; }
    // Adds the stream's variables (replacing those of the same name); a damaged stream is refused
    // with a message naming the part and changes nothing.
    [[nodiscard]] ZVStatus ReadVariables(std::string_view bytes);
    // The stream's bytes; `has` is true: every part writes its variables, none or many.
    // Variables that refer to model objects have no stored form: `leftOut` receives their number.
    [[nodiscard]] ZVResult<std::string> WriteVariables(bool* has, std::size_t* leftOut = nullptr) const;

    // ---- the solid-modeller part and the states solids operations run in (with `inContext`,
    // those of the part being edited in context).
    ZVPartSolids& GetSolids(bool inContext = true) { return GetDoc(inContext)->solids_; }
    ZVModellerPart* GetModellerPart() override { return solids_.GetPart(); }
    bool RestoreSolid(ZVSolid& solid) override { return solids_.Restore(solid); }
    ZVModellerMeshParams GetFacetParams() const override;
    bool FacetShownSolids() override;
    int TellSolidWatchers(ZVSolid* solid) override;
    // LoadAllSolids of the entities.
    void LoadSolidBodies(const std::vector<ZVEntity*>& entities) override;
    // Late loading (ZVPartDocSolids.cpp): the bodies of the unloaded solids among the entities are read
    // in one state ("SolidRestored", an undo step; aborted when none could be read), and "%1 out of %2
    // solids failed to restore." tells how many could not; each part reference among them then loads
    // the solids its part shows. A solid that fails keeps its stream and stays without a body.
    void LoadAllSolids(const std::vector<ZVEntity*>& entities);
    // With late loading on: each displayed level of the set loads its solids (ZVLevel::LoadAllSolids).
    void LoadAllSolids(const std::vector<ZVLevel*>& levels) override;
    // With late loading on: the solids of the levels that show through a part reference, from the top
    // levels down (a level whose reference-displayed flag is off is skipped with its children).
    void LoadAllReferencedSolids();
    int BeginSolidsState() override { return solids_.BeginState(); }
    int EndSolidsState(const std::string& name, bool noteState) override {
        return solids_.EndState(name, noteState, false);
    }
    int AbortSolidsState() override { return solids_.AbortState(); }
    void AddSolid(ZVSolid* solid) override;
    // ---- solids (ZVPartDocSolids.cpp)
    // Enters a body as a solid on the active level with the active attributes, drawn, in one solids
    // state "Create" that (with `noteState`) is one undo step. Null, with nothing added and no state
    // left open, for a wire or point body, a body without faces, or a body the part holds already.
    ZVSolid* InsertBody(const ZVModellerShape& body, const ZVModellerAttribTable& attributes = {},
                        bool noteState = true);
    // Puts a solid on the level and into the database's solid list: 0, or -1 when the part has a
    // solid of the same body already.
    int InsertSolid(ZVSolid* solid, ZVLevel* level);
    // The solid of the body the modeller part holds under `serial`; null when none.
    ZVSolid* FindSolid(std::uint64_t serial) const;
    // The loaded bodies of the part's solids.
    std::vector<ZVModellerShape> GetAllBodies() const;
    // The solids of the listed bodies (faces and edges stand for their bodies) that are not manifold
    // are highlighted while message 10725 says so, the database locked; the number shown.
    int HighlightAnyNonManifoldSolids(const std::vector<ZVModellerShape>& shapes);

    // ---- extension document objects
    using DocClass = std::function<std::unique_ptr<ZVXDocument>()>;
    // Registers a class by its factory under `name`; parts made afterwards hold one object of it.
    static void AddDocClass(const std::string& name, DocClass factory);
    static void RemoveDocClass(const std::string& name);  // its first registration, if any
    const std::vector<std::unique_ptr<ZVXDocument>>& GetExtDocs() const { return extDocs_; }
    template <class F>
    void ForEachExtDoc(F&& f) const {
        for (const auto& x : extDocs_) f(*x);
    }

    // ---- controllers, routing and part pointers (ZVPartDocRouting.cpp)
    using ControllerClass = std::function<std::unique_ptr<ZVController>()>;
    // Registers a controller class by its factory under `name`; parts made afterwards hold one
    // controller of it, in the order of registration.
    static void AddControllerClass(const std::string& name, ControllerClass factory);
    static void RemoveControllerClass(const std::string& name);  // its first registration, if any
    // The controller of the part's database, which the application provides: parts made
    // afterwards hold one, after the registered classes' (null: none).
    static void SetDatabaseControllerClass(ControllerClass factory);
    // The controller of the part's document commands (undo, attributes, modes ...), which the
    // application provides: parts made afterwards hold one, before every other (null: none).
    static void SetPartControllerClass(ControllerClass factory);
    const std::vector<std::unique_ptr<ZVController>>& GetControllers() const { return controllers_; }
    // Offers a command to the controllers in order, then to the extension document objects in
    // order; true at the first that handles it.
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui);
    // Offers a window message of a part view to the controllers in order.
    bool OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t* result);
    // The command of application button `n`: id n - 256 (16 bits), posted to the main window
    // through the poster the application installs (nothing without one).
    void OnAppButton(int n);
    using CommandPoster = void (*)(unsigned id);
    static void SetCommandPoster(CommandPoster poster);
    // The part pointers that point here; the destructor empties each of them.
    void RegisterPart(ZVPartBase* ptr) { partPtrs_.push_back(ptr); }
    void UnregisterPart(ZVPartBase* ptr);
    std::size_t RegisteredPartPtrs() const { return partPtrs_.size(); }

    // ---- the rest of what the part's objects ask of it (ZVDocumentContext; ZVPartDocContext.cpp)
    ZVPartDoc* PartDocument() override { return this; }
    std::string GetDesignFilePath() const override;
    // How a design file tells its path (the application's design file registers it when it is
    // made; none: no part has a path).
    using DesignFilePath = std::string (*)(const ZVDesignFileDoc& designFile);
    static void SetDesignFilePathReader(DesignFilePath reader);
    void AddEntity(ZVEntity* entity) override;
    bool ContainsEntity(const ZVEntity* entity) const override;
    void EntityGone(const ZVEntity* entity) override;
    const char* GetGroupName(int number) const override;
    bool AddGroupMember(int number, ZVEntity* entity) override;
    bool RemoveGroupMember(int number, ZVEntity* entity) override;
    bool AddGroupMembers(int number, const std::vector<ZVEntity*>& entities) override;
    void GetActiveLayoutInstances(std::vector<ZVDrawInst*>& out) const override;
    void EntityMovedToNewSegment(const ZVEntity* entity) override;
    void CPlaneChanged(const ZVBase* plane) override;
    std::vector<ZVPartReference*> GetInContextChain() const override;

    // ---- rubber bands (ZVPartDocRubberband.cpp): the outlines that follow the cursor while a
    // position is asked. Records stack; the newest is the only one drawn, into each view's
    // construction segment. Types 2-15 and 18 (any other type draws nothing).
    struct RbCtrl {
        int frame = 0;  // 0 none, 1 display frame, 2 active construction plane, 3 display frame in pixels
        int shape = 0;  // 0 line ... 8 circle about the cursor
        std::vector<ZVCoord> points;
        int value = 0;  // the box justification of shape 6
    };
    void StartRubberband(int type, const std::vector<ZVCoord>* points, int value);
    void UpdateRubberband(ZVPartView* view, const ZVCoord& cursor);
    void StopRubberband();
    const std::vector<RbCtrl>& Rubberbands() const { return rubberbands_; }

    // ---- temporary display (ZVPartDocTempDisplay.cpp): what prompts show of the input so far,
    // each item in a nameless, unselectable subsegment of the active-mode segment, reached by the
    // key returned (0: nothing drawn). Points are in active space and drawn in display space.
    // Colour -1, style 255 and width 255 mean the active ones. quickMoves: 1 "quick moves",
    // 2 spriting, 3 "no quick moves", any other value none. `update` redraws the views.
    // The active layout's segment in layout mode, else the model segment; 0 when there is none.
    long GetActiveModeKey() const;
    void DrawLine(int colour, unsigned char style, unsigned char width, const ZVCoord& start, const ZVCoord& end,
                  long& key, bool update, int quickMoves) const;
    int ChangeLineAttributes(long key, int colour, unsigned char style, unsigned char width, bool update) const;
    int DrawPolyline(int colour, unsigned char style, unsigned char width, const std::vector<ZVCoord>& points,
                     long& key, bool update, int quickMoves) const;
    int ChangePolyline(long key, int colour, unsigned char style, unsigned char width, bool update) const;
    // Symbol 1 "X", 2 "*", 3 "/\\", 4 "#", 5 "O", 6 "(*)", 7 "[*]", others the segment's default.
    // Colour 0xFFFFFFFF is colour index 68, any other value an RGB colour 0x00BBGGRR. Always redraws.
    void DrawMarker(int symbol, const ZVCoord& point, long& key, unsigned long colour) const;
    void ChangeMarker(long key, int symbol, unsigned long colour) const;  // symbol 0: the default
    // Deletes the subsegment of a non-zero key and sets the key to 0.
    void EraseEntity(long& key, bool update) const;
    // Redraws every view (the temporary display's update, which is not a counted view update).
    void UpdateTempDisplay() const;
    // Makes the modeller's error report draw what it blames in the part's model (ZVErrorMessage).
    static void InstallErrorHighlight();
    // The smart cursor's markers: at the point (active space) in the "marker" segment, and, unless
    // 3-D input is on, at the point flattened onto the construction plane in "marker2d". Both
    // segments are emptied first; their own settings give the markers' look. No redraw.
    void DrawSCMarkers(const ZVCoord& point) const;
    void EraseSCMarkers() const;
    // The two marker segments of the part's display model (0 while it is not shown).
    void SetSCMarkerKeys(long marker, long marker2d) { scMarkerKey_ = marker, marker2dKey_ = marker2d; }
    long GetSCMarkerKey() const { return scMarkerKey_; }
    long GetMarker2DKey() const { return marker2dKey_; }

    // ---- interactive input (ZVPartDocInput.cpp): what commands ask of the user, carried out by
    // the implementation the selection layer registers (ZVPartDocInput). Position methods: 1 smart
    // cursor, 2 point entity, 3 end, 4 centre or midpoint, 5 intersection, 6 along a curve, 7 polar
    // and 8 delta offset, 9 typed coordinates. Button masks: bits 0-10 menu buttons 1-11, 0x800
    // accept, 0x1000 back up and escape. `name` is a macro variable to record the answer under
    // (null: not recorded). Views are written only when given.
    //
    // A position as an associative location, owned by `loc`: returns the method used (1-9), 10 or
    // 11 for those menu buttons (accept gives 11), 13-17 for the ending events, 17 at once when this
    // is not the active part. `method` in: the method to start with; out: the one used.
    Events GetPos(const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name = nullptr,
                  ZVAnim* anim = nullptr, int rbType = 0, const std::vector<ZVCoord>* rbPoints = nullptr,
                  int rbValue = 0, ZVPartView** view = nullptr, unsigned long mask = 0, const char* menu = nullptr,
                  bool smart = true);
    // The same as a point (written only when a location was made).
    Events GetPos(const char* prompt, int& method, ZVCoord& point, const char* name = nullptr,
                  ZVAnim* anim = nullptr, int rbType = 0, const std::vector<ZVCoord>* rbPoints = nullptr,
                  int rbValue = 0, ZVPartView** view = nullptr, unsigned long mask = 0, const char* menu = nullptr,
                  bool smart = true);
    // One method without its menu: 0 with the position, 12-17, 29 when this is not the active part.
    Events GetPosMethod(const char* prompt, int method, g_ptr<ZVLocation>& loc, ZVPartView** view = nullptr,
                        bool smart = true, ZVAnim* anim = nullptr);
    Events GetPosMethod(const char* prompt, int method, ZVCoord& point, ZVPartView** view = nullptr,
                        bool smart = true, ZVAnim* anim = nullptr);
    // A position that sets the construction depth (recorded with the depth lines); as GetPos.
    Events GetPosDetail(const char* prompt, int& method, g_ptr<ZVLocation>& loc, const char* name,
                        const char* refName, ZVAnim* anim = nullptr);
    // A position attached to an entity (typed coordinates are not offered): 0, 11-17.
    Events GetPosAssociated(const char* prompt, g_ptr<ZVLocation>& loc, bool more = false,
                            const char* name = nullptr, ZVAnim* anim = nullptr);

    // One entity: 0 with it, else the ending event; 17 when this is not the active part. Flags are
    // the selection flags (0x100 accept offered, 0x200 the entity stays highlighted ...).
    Events GetOneEntity(const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst, unsigned long flags = 0,
                        int* segment = nullptr, double* parameter = nullptr, ZVPartView** view = nullptr,
                        ZVCoord* pickPoint = nullptr, const char* name = nullptr, ZVAnim* anim = nullptr,
                        std::string* editValue = nullptr, zv_ptr_set<ZVEntity>* taken = nullptr,
                        const char* menu = nullptr, unsigned long mask = 0);
    Events GetTwoEntities(bool oneClick, const char* prompt, const char* prompt1, const char* prompt2,
                          zv_ptr<ZVEntity>& entity1, ZVDrawInst*& inst1, zv_ptr<ZVEntity>& entity2,
                          ZVDrawInst*& inst2, unsigned long flags = 0, int* segment1 = nullptr,
                          double* parameter1 = nullptr, int* segment2 = nullptr, double* parameter2 = nullptr,
                          ZVPartView** view = nullptr, ZVCoord* pickPoint = nullptr, const char* name1 = nullptr,
                          const char* name2 = nullptr, ZVAnim* anim = nullptr);
    // Three or more points in display coordinates: 0, else the ending event.
    Events GetPolygon(const char* prompt, std::vector<ZVCoord>& points, ZVPartView** view = nullptr);
    // Two corners by two clicks or a drag: 0, else the ending event.
    Events GetWindow(const char* prompt1, const char* prompt2, const char* menu, unsigned long mask, int highlighted,
                     std::vector<ZVCoord>& corners, ZVPartView** view = nullptr);
    // The closed chain of curves around a hatch: 0 with the border, else the event that ended the
    // first pick.
    Events HatchSelection(zv_ptr_set<ZVEntity>& border);
    // The nearest acceptable entity at a world point of a view: 0, 33 nothing found, 54 no view.
    int FindEnt(ZVPartView* view, const ZVCoord& point, zv_ptr<ZVEntity>& entity, ZVDrawInst*& inst,
                unsigned long flags, int* segment = nullptr, double* parameter = nullptr,
                zv_ptr_set<ZVEntity>* exclude = nullptr);

    // ---- general selection (ZVPartDocSelection.cpp), carried out by the selection layer's
    // registered input like the prompts above. Results: 0 when the selection was made, else the
    // ending event; 29 when this is not the active part. Methods (ZVSSelect): 0 smart, 1 single,
    // 2 chain, 3 window, 4 polygon, 5 group, 6 plane, 7 all displayed, 8 levels. The forms with a
    // smart_ptr_set refuse entities inside referenced parts (flag 0x0004).
    Events GenSel(const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long flags = 0,
                  unsigned long buttons = 0, weak_ptr_set<ZVLevel>* drawInstLevels = nullptr);
    Events GenSel(const char* prompt, smart_ptr_set<ZVEntity>& result, unsigned long flags = 0,
                  unsigned long buttons = 0, weak_ptr_set<ZVLevel>* drawInstLevels = nullptr);
    Events GenSelMethod(const char* prompt, int method, zv_ptr_set<ZVEntity>& result, unsigned long flags = 0,
                        weak_ptr_set<ZVLevel>* drawInstLevels = nullptr);
    Events GenSelMethod(const char* prompt, int method, smart_ptr_set<ZVEntity>& result, unsigned long flags = 0,
                        weak_ptr_set<ZVLevel>* drawInstLevels = nullptr);
    // Selects without prompting from window points of a view: 0 something selected, 33 nothing,
    // 14 a mask dialog cancelled, 55 a method or mode not served, 29 not the active part.
    int SelMethod(int method, int mode, ZVPartView* view, zv_ptr_set<ZVEntity>& result,
                  const std::vector<ZVCoord>* points, unsigned long flags = 0,
                  weak_ptr_set<ZVLevel>* levels = nullptr);
    int SelMethod(int method, int mode, ZVPartView* view, smart_ptr_set<ZVEntity>& result,
                  const std::vector<ZVCoord>* points, unsigned long flags = 0,
                  weak_ptr_set<ZVLevel>* levels = nullptr);
    // The chain of curves from `start`, taking the first candidate at every branch: 0, or 29.
    Events QuickChain(const zv_ptr<ZVEntity>& start, bool fromEnd, zv_ptr_set<ZVEntity>& result,
                      unsigned long flags = 0);
    // The level prompt: levels by a pick, the active level (menu button 1), or typed numbers, ranges
    // and names; `create` makes missing numbered levels, `single` takes the first level only, `menu`
    // is the caller's menu text. The event that gave the levels, or the ending event (13-17).
    Events SelLevels(const char* prompt, smart_ptr_set<ZVLevel>& levels, bool create = false, bool single = false,
                     const char* menu = nullptr);
    // The questions: a view, a side of a plane or of arrows, one of two or of many vectors, and a
    // planar face of a solid.
    Events SelPartView(const char* prompt, ZVPartView*& view, bool useActive, bool allowAll,
                       int* index = nullptr) const;
    Events SelectSide(const char* prompt, const ZVMatrix& plane, bool& positive, bool showPlane = true);
    Events SelectSide(const char* prompt, const ZVCoord& origin, const ZVCoord& toward, bool& positive,
                      bool showPlane = true);
    Events SelectSide(const char* prompt, const std::vector<ZVCoord>& origins, const std::vector<ZVCoord>& towards,
                      bool& answer);
    Events SelectVector(const char* prompt, const ZVCoord& origin, const ZVCoord& end1, const ZVCoord& end2,
                        bool& first);
    Events SelectVectors(const char* prompt, const std::vector<ZVCoord>& origins, const std::vector<ZVCoord>& ends,
                         int& index);
    Events SelectPlanarSolidFaceAndGetMatrix(ZVMatrix& matrix);

    // ---- plane and direction input (ZVPartDocPlaneInput.cpp), carried out by the selection
    // layer's registered input like the prompts above.
    // A plane: a picked plane-like entity or one of five construction methods (menu buttons 1-5).
    // 0 with the plane in `plane` (a picked plane itself, else a new plane that belongs to no
    // level: the caller adds it or uses its matrix), else the ending event. `buttons` 0 means 6143;
    // `text` goes to the first pick's field.
    Events DefinePlane(g_ptr<ZVPlane>& plane, const char* prompt = nullptr, const char* menu = nullptr,
                       unsigned long buttons = 0, std::string* text = nullptr);
    // The same as the plane's matrix. While the macro recorder runs, a plane taken is recorded under
    // the variable `name` (letters, digits and '_'; other names are not recorded): in input-
    // recording mode as the GETPLANE statement that asks again, else as a DOUBLE array of the 16
    // values written so that they read back exactly.
    Events DefinePlane(ZVMatrix& matrix, const char* prompt, const char* name);
    // The statements that give the variable `name` (a plain name) the 16 values of `matrix`, each
    // in the shortest text that reads back to the same double, ending with an empty line.
    static std::string PlaneVariableText(const ZVMatrix& matrix, const std::string& name);
    // A direction by two points, typed values, a display view or an entity's axis. `direction`
    // in: the typed values' default; out: the direction, of length 1 with `normalise`. 0, else the
    // ending event. The second text is not used.
    Events DefineDirection(ZVCoord& direction, bool normalise, const char* prompt = nullptr,
                           const char* unused = nullptr);
    // The last successful selection, offered as the previous selection by the next one.
    zv_ptr_set<ZVEntity>& GetLastSelection() { return lastSelection_; }
    const zv_ptr_set<ZVEntity>& GetLastSelection() const { return lastSelection_; }

private:
    zv_ptr_set<ZVEntity> lastSelection_;
    // ---- system values and active settings (ZVPartDocSettings.cpp, ZVPartDocSystemValues.cpp)
    std::string ActiveSpaceName() const;  // "" the model, else the active layout's name
    // The active record, or what a first one would hold when none was made yet.
    const ZVSettings& ActiveSettingsForReading(bool inContext) const;
    void ShowDepth();
    DisplayUpdates displayUpdates_;

    void Init();
    void CreateControllers();  // one of every registered controller class
    void TellUndoRedo(bool undo, int count);
    std::unique_ptr<ZVStore> store_;
    ZVDatabase* database_ = nullptr;
    std::map<std::uint32_t, std::unique_ptr<ZVOleClientItem>> oleItems_;
    g_ptr<ZVCPlane> activeCPlane_{kPtrStandard};
    double surfaceDev_ = 0.01;
    int cplaneUpdates_ = 0;
    int viewUpdates_ = 0;
    bool destroying_ = false;
    bool purgeWaiting_ = false;  // a purge asked for under a change scope
    ZVDesignFileDoc* designFile_ = nullptr;
    bool referenceOnly_ = false;
    bool modified_ = false;
    std::uint64_t changes_ = 0;
    bool layoutMode_ = false;
    ZVLayout* activeLayout_ = nullptr;
    // ---- in-context editing, construction plane and views (ZVPartDocSpace.cpp and its siblings)
    void HookCPlane(ZVCPlane* plane);
    void RegisterDocNumber();
    static ZVPartDoc* DocFromNumber(std::uint64_t number);  // null once that document has gone
    void UnregisterDocNumber();
    mutable PartRefChain inContextRefs_;
    mutable bool inContextEdit_ = false;
    bool closing_ = false;
    HBaseModel* displayModel_ = nullptr;
    long scMarkerKey_ = 0;
    long marker2dKey_ = 0;
    std::vector<ZVPartView*> views_;
    ZVPartView* activeView_ = nullptr;
    ZVPartFrameLink* modelFrame_ = nullptr;
    ZVPartFrameLink* layoutFrame_ = nullptr;
    std::string windowTitle_;
    ZVPartView* cursorView_ = nullptr;  // the view of the last cursor position, and its window point
    HPoint cursorWindow_{};
    std::uint64_t docNumber_ = 0;  // names this document to the plane callbacks, never reused
    std::set<std::pair<std::uint32_t, std::uint64_t>> hookedPlanes_;  // (store, serial) hooked once
    // ---- registry of the references that show this part (ZVPartDocReferences.cpp)
    template <class F>
    void ForEachRefThenNoteState(F&& change) const;
    void DetachPartRefs();  // the destructor: no reference keeps pointing here
    void AfterPartRefLeft();
    std::vector<ZVPartRef*> partRefs_;
    std::vector<std::unique_ptr<ZVController>> controllers_;
    std::vector<ZVPartBase*> partPtrs_;
    std::vector<ZVPartRef*> deletedPartRefs_;  // deleted ones that undo may bring back
    bool keptForPartRefs_ = false;  // its last view went while references still showed it
    std::string partName_;
    std::string fileTitle_;
    std::string title_;
    // ---- the crosshair cursor (ZVPartDocCursor.cpp)
    std::shared_ptr<const ZVCrosshairCursor> cursor_;
    int cursorSize_ = 0;
    ZVPartRecord record_;
    ZVPartVariables variables_;
    ZVPartSolids solids_{*this};
    std::vector<std::unique_ptr<ZVXDocument>> extDocs_;
    // ---- layouts leaving the part (ZVPartDocFrames.cpp)
    std::vector<std::pair<LayoutRemovedCallback, void*>> layoutRemoved_;
    std::vector<RbCtrl> rubberbands_;  // index 0 the newest
};
