#pragma once
// The root object of one part's model: owns the top-level levels, layouts, construction planes,
// display views, groups, the part's own copious items and the copious type-name table; keeps weak
// lists of the part's references, solids and texture images; carries the units, the active level
// and layout, the modeller's history-state name and the state numbers; and indexes every entity of
// the part by its unique ID (a table that is rebuilt on load, never stored).
// Defined in ZVDatabase.cpp (record, units, states), ZVDatabaseIDs.cpp (IDs, lookup),
// ZVDatabaseLists.cpp (lists, callbacks, deletion checks), ZVDatabaseLevels.cpp (level lookup),
// ZVDatabaseItems.cpp (groups, construction planes, display views, copious data, extents).
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVBase.h"
#include "entities/object/ZVCopiousName.h"
#include "entities/object/zv_entity_hash_table.h"
#include "entities/solids/ZVTexture.h"
#include "entities/solids/ZVTextureImage.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/g_callback_group.h"

#include <cstdint>
#include <string>
#include <vector>

class ZVCoord;
class ZVCopious;
class ZVCPlane;
class ZVDispView;
class ZVGroup;
class ZVInstLevelViewLink;
class ZVLevelViewLink;
class ZVMatrix;
class ZVSolid;
class ZVLevelDiscrim;

int CPlaneComparator(const ZVCPlane* a, const ZVCPlane* b);
int DispViewComparator(const ZVDispView* a, const ZVDispView* b);
int GroupComparator(const ZVGroup* a, const ZVGroup* b);

// Result codes of the database's setters.
enum ZVDatabaseResult : int { ZVDB_OK = 0, ZVDB_Refused = 29, ZVDB_BadUnits = 48, ZVDB_OutOfRange = 70 };

class ZVDatabase : public zv_stored<ZVDatabase, ZVBase>, public ZVLevelHolder, public ZVLayoutHolder {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVDatabase", "DB", 3};
    using callback = g_element_callback;

    explicit ZVDatabase(ZVPartDoc* doc = nullptr);
    // Copies the lists' links and the active level; units and scale start as new, the solids,
    // copious names, active layout, state numbers, modeller state name and ID table empty.
    ZVDatabase(const ZVDatabase& other);
    ~ZVDatabase() override;

    // ---- object-library and ZVBase operations
    void stream(g_stream& s) override;
    void initialize() override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;
    std::string GetTypeString() const override { return "Database"; }
    bool IsDisplayed() const override { return true; }
    bool IsSelectable() const override { return true; }
    bool IsRefDisplayed() const override { return true; }
    ZVLevel* GetLevel() const override { return nullptr; }
    bool GetLevelLabel(std::string&, std::string&) const override { return false; }
    ZVLayout* GetLayout() const override { return nullptr; }
    ZVDrawInst* GetDrawInst() const override { return nullptr; }
    void ToWorld(ZVCoord&) const override {}
    void FromWorld(ZVCoord&) const override {}
    void VectorToWorld(ZVCoord&) const override {}
    void VectorFromWorld(ZVCoord&) const override {}
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    bool OnCleanObject(std::string& log) override;
    void Reparenting(ZVBase* child) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    virtual void TextOutA(ZVStdioFile& file);

    // ---- document, units, states
    void SetDocument(ZVPartDoc* doc) const;  // only while no document is known
    unsigned char GetUnits() const { return units_; }
    int SetUnits(unsigned char units);  // 48 out of range; geometry is not rescaled
    double GetUnitScale() const { return unitScale_; }
    int SetUnitScale(double scale);  // 70 below 1e-8
    // Multiplies a length by the rounded factor between two unit codes (25 from inch to mm, 0.04
    // back); equal codes, 4 and 5 between themselves and custom units leave it.
    static void ConvertUnits(int from, int to, double& value);
    ZVLevel* GetActiveLevel() const;
    int SetActiveLevel(ZVLevel* level);  // 29 for a level of another part or of a layout
    // After an undo or redo took the active level away: the newest level that was active before it
    // and still exists becomes active again. False when the active level is still there (or none
    // was ever set), or no earlier one is left.
    bool RestoreActiveLevel();
    ZVLayout* GetActiveLayout() const;
    void SetActiveLayout(ZVLayout* layout) const;
    unsigned long GetStateNumber() const { return stateNumber_; }
    unsigned long GetPendingStateNumber() const { return stateCounter_ + 1; }
    void IncrementStateNumber() const;
    const std::string& GetAcisStateName() const { return modellerStateName_; }
    void SetAcisStateName(const std::string& name);
    void backup_acis_state();
    void backup_units();
    bool UnitsFlag() const { return unitsFlag_; }
    // The one pane of drawing-view levels (kept, not owned): registering replaces, unregistering
    // clears whatever is registered.
    void RegisterInstLevelView(ZVInstLevelViewLink* view) const { instLevelView_ = view; }
    void UnRegisterInstLevelView(ZVInstLevelViewLink*) const { instLevelView_ = nullptr; }
    ZVInstLevelViewLink* GetInstLevelView() const { return instLevelView_; }
    // The level panes told when SetActiveLevel changes the active level (kept, not owned).
    void RegisterLevelView(ZVLevelViewLink* view) const;
    void UnRegisterLevelView(ZVLevelViewLink* view) const;

    // ---- entity IDs, lookup and iteration
    void add_entity(ZVEntity* entity);  // may give the entity a new ID
    // The entity is about to be destroyed: its entry is free, and the next new ID may be its own.
    void release_id(const ZVEntity* entity);
    // After a read, once the levels brought their entities in: every other live entity of the
    // store that has an ID joins the table too (one taken off its level without being deleted is
    // still part of the part and keeps its ID). Costs one pass over the store's atoms.
    void index_unlisted_entities(ZVDocumentContext* doc);
    // How many entities add_entity gave a new ID because another entity held theirs.
    std::size_t renumbered_count() const { return renumbered_; }
    unsigned long GetNewID() const;
    void SetMinimumID(unsigned long id) const { minimumID_ = id; }
    unsigned long GetMinimumID() const { return minimumID_; }
    bool contains_entity(unsigned long id) const { return idTable_.contains(id); }
    bool contains_entity(const ZVEntity* entity) const;  // under its ID, ghosts included
    ZVEntity* entity_lookup(unsigned long id) const;       // null for absent and ghosts
    ZVEntity* GetNextEntity(const ZVEntity* after) const;  // next live entity by ID
    const zv_entity_hash_table& id_table() const { return idTable_; }

    // ---- lists. Owning lists reparent what they take in and let go of what they give up.
    const ZVAtomSet<ZVLevel>& level_list() const { return levels_; }
    std::size_t level_list_size() const;
    bool contains_level(const ZVLevel* level) const;
    void add_level(ZVLevel* level);
    void remove_level(ZVLevel* level);
    std::vector<ZVLevel*> query_level(const ZVLevelDiscrim* discrim) const;
    int AddLevel(ZVLevel* level) override;  // renumbers it to the first free number from its own up

    // The part's drawing sheets (owning): adding one makes the database its parent.
    const ZVAtomSet<ZVLayout>& layout_list() const { return layouts_; }
    void add_layout(ZVLayout* layout);
    void remove_layout(ZVLayout* layout);
    std::vector<ZVLayout*> GetLayouts() const override { return layouts_.elements(); }
    // The level panes hear of a sheet's new active level, the drawing-view level pane of a sheet's
    // new active view.
    void LayoutActiveLevelChanged(ZVLayout& layout) const override;
    void LayoutActiveInstanceChanged(ZVLayout& layout) const override;
    void layout_list_clear() { layouts_.clear(); }
    // A copy of a sheet of this part with everything the sheet owns (its levels, their entities),
    // added to the part's sheets under a name no other sheet has: the sheet's own followed by
    // " (2)", " (3)" and so on. What the sheet merely refers to stays shared. Null for null and for
    // a sheet of another part. One change of the part: the caller notes the undo step.
    ZVLayout* CopyLayout(const ZVLayout* layout);

    // Part references, solids and texture images come with their own subsystems: until then these
    // lists hold plain atoms, stay empty in practice and stream with the record.

    const ZVAtomSet<ZVCPlane>& cplane_list() const { return cplanes_; }
    void add_cplane(ZVCPlane* plane);
    void remove_cplane(ZVCPlane* plane);
    const ZVAtomSet<ZVDispView>& dispview_list() const { return dispviews_; }
    void add_dispview(ZVDispView* view);
    void remove_dispview(ZVDispView* view);
    const ZVAtomSet<ZVGroup>& group_list() const { return groups_; }
    void add_group(ZVGroup* group);
    void remove_group(ZVGroup* group);

    const ZVAtomSet<GAtom>& ref_list() const { return refs_; }
    void add_ref(GAtom* ref) { WeakAdd(refs_, RefList, ref); }
    void remove_ref(GAtom* ref) { WeakRemove(refs_, RefList, ref); }
    void ref_list_clear() { WeakClear(refs_, RefList); }
    const ZVAtomSet<GAtom>& solid_list() const { return solids_; }
    void add_solid(GAtom* solid) { WeakAdd(solids_, SolidList, solid); }
    void remove_solid(GAtom* solid) { WeakRemove(solids_, SolidList, solid); }
    void solid_list_clear() { WeakClear(solids_, SolidList); }
    // The "RenderBothSides" setting changed: every solid sets its back-face culling again.
    void OnRenderBothSidesChanged() const;
    // The solids the user picked to render while "RenderPromptToSelect" is on: the ones picked
    // before are let go, these are shaded (ZVSolid::SetSelectRendering). Not stored, not undone.
    void SetSolidRendering(const std::vector<ZVSolid*>& solids);
    // Lets every picked solid go: none is shaded while picking until the user picks again.
    void ClearSelectSolidRendering();
    // The picked solids that are still part of the part.
    std::vector<ZVSolid*> GetSelectedSolids() const;
    // Facets the faces of the part's solids that have none, under a progress indicator: with `force`
    // every face of every solid again, else only solids not completely faceted; with
    // `displayedOnly` only the solids on show. True when some solid faceted a face; false at once
    // without solids.
    bool FacetAllUnfacettedSolids(bool force, bool displayedOnly);
    // Reads the bodies that late loading left in the part file (ZVPartSolids::LoadAllSolids);
    // nothing without solids.
    void LoadAllSolids();
    // The pictures of the part's textures, one a file name (GetTexture).
    const ZVAtomSet<ZVTextureImage>& textureimage_list() const { return textures_; }
    void add_textureimage(ZVTextureImage* image) { WeakAdd(textures_, TextureImageList, image); }
    void remove_textureimage(ZVTextureImage* image) { WeakRemove(textures_, TextureImageList, image); }
    void textureimage_list_clear() { WeakClear(textures_, TextureImageList); }
    // A new texture on the picture of that file (the listed image of that name, compared exactly,
    // or a new one read from the file and listed); null for an empty name. The caller owns it
    // until it gives it to render options. A picture that cannot be read gives a texture on an
    // image of 0 x 0 (its faces are drawn plain); its LoadError says why.
    std::unique_ptr<ZVTexture> GetTexture(const std::string& file, float u, float v, int mapType, float rotate);

    // Whole-list replacement and appending. Owning lists reparent what they take in and let go
    // of what leaves; elements already listed keep their place, new ones go at the end (by
    // number in the sorted lists). Ranges are positions [first, last); a last past the end
    // means up to the end. The level list's forms are for the reader and copying only.
    void cplane_list(const std::vector<ZVCPlane*>& planes);
    void cplane_list_append(const std::vector<ZVCPlane*>& planes);
    void remove_cplane_range(std::size_t first, std::size_t last);
    void dispview_list(const std::vector<ZVDispView*>& views);
    void dispview_list_append(const std::vector<ZVDispView*>& views);
    void remove_dispview_range(std::size_t first, std::size_t last);
    void group_list(const std::vector<ZVGroup*>& groups);
    void group_list_append(const std::vector<ZVGroup*>& groups);
    void remove_group_range(std::size_t first, std::size_t last);
    void remove_level_range(std::size_t first, std::size_t last);
    void ref_list(const std::vector<GAtom*>& refs) { WeakAssign(refs_, RefList, refs, false); }
    void ref_list_append(const std::vector<GAtom*>& refs) { WeakAssign(refs_, RefList, refs, true); }
    void remove_ref_range(std::size_t first, std::size_t last) { WeakRemoveRange(refs_, RefList, first, last); }
    void solid_list(const std::vector<GAtom*>& solids) { WeakAssign(solids_, SolidList, solids, false); }
    void solid_list_append(const std::vector<GAtom*>& solids) { WeakAssign(solids_, SolidList, solids, true); }
    void remove_solid_range(std::size_t first, std::size_t last) { WeakRemoveRange(solids_, SolidList, first, last); }
    void textureimage_list(const std::vector<ZVTextureImage*>& images) {
        WeakAssign(textures_, TextureImageList, images, false);
    }
    void textureimage_list_append(const std::vector<ZVTextureImage*>& images) {
        WeakAssign(textures_, TextureImageList, images, true);
    }
    void remove_textureimage_range(std::size_t first, std::size_t last) {
        WeakRemoveRange(textures_, TextureImageList, first, last);
    }

    // Callbacks (container, element, owner, context) after an element was added or removed, and
    // before it is removed. Undo and redo tell them again: undoing an addition reports a
    // removal (pre-remove before the list is restored, removed after), redoing it the addition,
    // and the other way round for a removal.
    enum ListKind { LevelList, CPlaneList, DispViewList, GroupList, CopiousList, RefList, SolidList, TextureImageList,
                    LayoutList, ListCount };
    void add_added_callback(ListKind list, callback fn, void* context);
    void add_pre_remove_callback(ListKind list, callback fn, void* context);
    void add_removed_callback(ListKind list, callback fn, void* context);
    void remove_added_callback(ListKind list, callback fn, void* context);
    void remove_pre_remove_callback(ListKind list, callback fn, void* context);
    void remove_removed_callback(ListKind list, callback fn, void* context);

protected:
    void level_list(const std::vector<ZVLevel*>& levels);
    void level_list_append(const std::vector<ZVLevel*>& levels);

public:
    // ---- levels by number, name or test (a null layout means the model)
    ZVLevel* GetChildLevel(int number) const;
    ZVLevel* GetLevelByNumber(const std::string& text, ZVLayout* layout, bool create);
    ZVLevel* GetLevelByName(const char* name, ZVLayout* layout) const;
    ZVLevel* FindLevel(const ZVLevelDiscrim& discrim, ZVLayout* layout) const;
    std::vector<ZVLevel*> FindLevels(const ZVLevelDiscrim& discrim, ZVLayout* layout) const;

    // ---- groups
    ZVGroup* GetGroupByNumber(int number) const;  // 1..127
    ZVGroup* GetGroupByName(const char* name, bool create);
    unsigned GetNextGroupNumber() const;  // 0 when no number is left

    // ---- construction planes and display views (1..8 are the application's standard ones)
    void AddCPlane(ZVCPlane* plane);
    void AddDispView(ZVDispView* view);
    ZVCPlane* GetCPlaneByName(const char* name) const;
    ZVCPlane* GetCPlaneByNumber(unsigned number) const;
    ZVDispView* GetDispViewByName(const char* name) const;
    ZVDispView* GetDispView(unsigned number) const;

    // ---- copious data of the part and the type-name table
    void add_copious(ZVCopious* item);  // numbers an item without ID
    void add_copious(long id, ZVCopious* item);
    void remove_copious(long id, ZVCopious* item);
    bool contains_copious(long id) const { return copious_lookup(id) != nullptr; }
    ZVCopious* copious_lookup(long id) const;
    std::vector<ZVCopious*> copious_items() const;  // by ascending ID
    std::size_t copious_list_size() const { return copious_items().size(); }
    unsigned long GetNewCopID() const;
    ZVCopious* GetNextCopiousType(ZVCopious* after, const std::vector<unsigned short>& types) const;
    unsigned short AddCopiousType(const char* name);
    unsigned short LookupCopiousType(const char* name) const;
    const char* LookupCopiousName(unsigned short code) const;
    int DeleteCopiousType(unsigned short code);  // 36 when no such code
    int DeleteCopiousType(const char* name);
    const zv_copious_name_table& copious_names() const { return copiousNames_; }

    // ---- deletion checks (a check is needed while the delete warning is on or the part has
    // copious items) and clearing
    bool OnDelete(ZVLevel* level);
    bool OnDelete(ZVEntity* entity);
    bool OnDeleteAll(const std::vector<ZVLevel*>& levels);
    bool OnDeleteAll(const std::vector<ZVEntity*>& entities);
    void OnDeleteAny(std::vector<ZVLevel*>& levels);      // refused ones leave the list
    void OnDeleteAny(std::vector<ZVEntity*>& entities);
    void DeleteAllObjects();

    // ---- extents: the box of the top-level levels' display, in the view's axes when given.
    // False while nothing is displayed.
    bool GetModelExtents(ZVCoord& min, ZVCoord& max, const ZVMatrix* view) const;

private:
    bool DeletionCheckNeeded() const;
    void CallList(ListKind list, g_callback_group::Kind kind, GAtom* element) const;
    template <typename T> void AddOwned(ZVAtomSet<T>& set, ListKind list, T* element,
                                       int (*compare)(const T*, const T*));
    template <typename T> void RemoveOwned(ZVAtomSet<T>& set, ListKind list, T* element);
    template <typename T> void ClearOwned(ZVAtomSet<T>& set, ListKind list);
    template <typename T> void LetGo(ZVAtomSet<T>& set, ListKind list, T* element);  // no reparenting
    template <typename T> void AssignOwned(ZVAtomSet<T>& set, ListKind list, const std::vector<T*>& wanted,
                                          bool append, int (*compare)(const T*, const T*));
    template <typename T> void RemoveOwnedRange(ZVAtomSet<T>& set, ListKind list, std::size_t first,
                                               std::size_t last);
    // Defined in ZVDatabaseLists.cpp for GAtom and ZVTextureImage.
    template <typename T> void WeakAdd(ZVAtomSet<T>& set, ListKind list, T* element);
    template <typename T> void WeakRemove(ZVAtomSet<T>& set, ListKind list, T* element);
    template <typename T> void WeakAssign(ZVAtomSet<T>& set, ListKind list, const std::vector<T*>& wanted, bool append);
    template <typename T> void WeakRemoveRange(ZVAtomSet<T>& set, ListKind list, std::size_t first, std::size_t last);
    template <typename T> void WeakClear(ZVAtomSet<T>& set, ListKind list);  // also drops entries of deleted elements
    // A live change of a list: told to the listeners now and recorded to be told again on undo.
    void ListChanged(ListKind list, g_callback_group::Kind kind, GAtom* element);
    static void TellList(GAtom* db, int list, g_callback_group::Kind kind, GAtom* element);

    bool modellerStateFlag_ = false;
    std::uint16_t modellerStateCounter_ = 0;
    bool unitsFlag_ = false;
    std::uint16_t unitsCounter_ = 0;
    unsigned char units_ = 0;
    double unitScale_ = 1.0;
    g_ptr<ZVLevel> activeLevel_{kPtrStandard};
    // The levels that were active before, oldest first; a run-time memory, never stored.
    std::vector<g_ptr<ZVLevel>> formerActiveLevels_;
    ZVAtomSet<ZVLevel> levels_{kPtrOwning};
    ZVAtomSet<ZVLayout> layouts_{kPtrOwning};
    ZVAtomSet<ZVCopious> copious_{kPtrOwning};  // kept by ascending ID
    ZVAtomSet<ZVCPlane> cplanes_{kPtrOwning};
    ZVAtomSet<ZVDispView> dispviews_{kPtrOwning};
    ZVAtomSet<ZVGroup> groups_{kPtrOwning};
    ZVAtomSet<GAtom> refs_{kPtrStandard};
    ZVAtomSet<GAtom> solids_{kPtrStandard};
    zv_copious_name_table copiousNames_;
    ZVAtomSet<ZVTextureImage> textures_{kPtrStandard};
    mutable g_ptr<ZVLayout> activeLayout_{kPtrStandard};
    mutable std::uint32_t stateNumber_ = 0;
    mutable std::uint32_t stateCounter_ = 0;
    unsigned char previousUnits_ = 0;
    double previousUnitScale_ = 1.0;
    std::string modellerStateName_;
    zv_entity_hash_table idTable_;
    mutable zv_entity_hash_table::iterator idCursor_;
    mutable unsigned long minimumID_ = 0;
    std::size_t renumbered_ = 0;
    long refBoxKey_ = 0;
    std::vector<unsigned long> selectedSolids_;  // by entity ID: a deleted solid is passed over
    mutable ZVInstLevelViewLink* instLevelView_ = nullptr;
    mutable std::vector<ZVLevelViewLink*> levelViews_;
    g_callback_group callbacks_[ListCount];
};
