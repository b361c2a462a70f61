#pragma once
// A numbered, named layer of a part. Levels form trees under the database (or a layout); each
// level owns its child levels and its entities, says whether they are shown (in the part's own
// display and through part references) and selectable, and supplies the display attributes that
// its entities and sub-levels inherit. A level's full number is dotted through its parents
// (2.5.1 is child 1 of child 5 of top-level level 2).
// Defined in ZVLevel.cpp (record, numbering, attributes, lists) and ZVLevelText.cpp (export, text).
#include "core/zv_ptr_set_base.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVAttrib.h"
#include "entities/object/ZVBase.h"
#include "platform/objstore/g_callback_group.h"

#include <string>
#include <vector>

class ZVDrawInst;
class ZVEntity;
class ZVLiveRefTable;
class ZVMatrix;

// Level order of the sorted level views: by number, unnumbered levels (0) after every numbered one.
int LevelComparator(const ZVLevel* a, const ZVLevel* b);

// What holds levels: a level (its child levels) or the part database (the top-level levels).
class ZVLevelHolder {
public:
    // Adds the level to those held, first renumbering it to the first number from its own up that no
    // other held level has (an unnumbered level keeps 0). 0, or a refusal code of the holder.
    virtual int AddLevel(ZVLevel* level) = 0;

protected:
    ~ZVLevelHolder() = default;
};

class ZVLevel : public zv_stored<ZVLevel, ZVBase>, public ZVLevelHolder {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLevel", "LEV", 1};

    static bool s_bPurgeFromHOOPS;  // hiding a level deletes its segment instead of hiding it

    ZVLevel();  // for the reader
    // The four attributes start inherited (flag byte 1).
    ZVLevel(ZVBase* parent, const char* descriptor, int number, bool displayed, bool selectable,
            bool refDisplayed);
    ZVLevel(const ZVLevel& other);
    ~ZVLevel() override;

    // ---- object-library and ZVBase operations
    void stream(g_stream& s) override;
    void live_to_ghost() override;  // a deleted level takes its entities with it
    void parked_referrers(std::vector<GAtom*>& out) const override;  // its entities
    void initialize() override;  // parks the parent links of its entities
    void Update(const ZVBase* changed) override;
    void OnUpdate() override;  // brings the display in line with the flags, in both variants
    int AddToHDB(bool ref) override;  // only a variant in which the level is shown
    void RemovedFromHDB(bool ref) override;
    std::string GetTypeString() const override;
    int Export(ZVStdioFile* file, unsigned char mode, int option) override;
    void AddEntities(ZVAtomSet<ZVEntity>& entities) override;
    bool IsDisplayed() const override;
    bool IsSelectable() const override;
    bool IsRefDisplayed() const override;
    ZVLevel* GetLevel() const override { return const_cast<ZVLevel*>(this); }
    bool IsLevel() const override { return true; }
    bool GetLevelLabel(std::string& name, std::string& number) const override;  // its own
    ZVDrawInst* GetDrawInst() const override { return nullptr; }
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    bool OnCleanObject(std::string& log) override;
    void Reparenting(ZVBase* child) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Draws the level's entities into the instance, each in the segment the level gives it there,
    // with the same arguments (ZVLevelDrawInst.cpp).
    virtual void AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                               ZVAtomSet<ZVEntity>* set, ZVLiveRefTable* table) const;

    // ---- child levels (owning)
    std::vector<ZVLevel*> level_list() const { return levels_.elements(); }
    std::size_t level_list_size() const { return levels_.elements().size(); }
    bool contains_level(const ZVLevel* level) const { return levels_.contains(level); }

    // ---- entities (owning): adding makes this level the entity's parent and takes it out of
    // its previous parent; removing leaves it without a parent.
    const zv_ptr_set_base& entity_list() const { return entities_; }
    std::size_t entity_list_size() const { return entities_.size(); }
    std::vector<ZVEntity*> entities() const;
    bool contains_entity(const ZVEntity* entity) const;
    virtual void add_entity(ZVEntity* entity);
    virtual void remove_entity(ZVEntity* entity);
    void entity_list_clear();  // deletes the entities (undoable)
    // Tells the function (tree atom, null, context) whenever a step that changed the entity list
    // closes, is undone or is redone. A level outside any store has nothing to tell.
    void add_entity_list_update_callback(g_update_callback fn, void* context);
    void remove_entity_list_update_callback(g_update_callback fn, void* context);
    // Whole-list forms: entities already on the level stay; ranges are positions [first, last)
    // in list order, a last past the end meaning up to the end.
    void entity_list(const std::vector<ZVEntity*>& entities);
    void entity_list_append(const std::vector<ZVEntity*>& entities);
    void remove_entity_range(std::size_t first, std::size_t last);
    // Element callbacks of the entity list (call data zv_ptr_call_data); the list tells them
    // again on undo and redo.
    void add_entity_added_callback(g_element_callback fn, void* context);
    void add_entity_pre_remove_callback(g_element_callback fn, void* context);
    void add_entity_removed_callback(g_element_callback fn, void* context);
    void remove_entity_added_callback(g_element_callback fn, void* context);
    void remove_entity_pre_remove_callback(g_element_callback fn, void* context);
    void remove_entity_removed_callback(g_element_callback fn, void* context);

    // ---- attributes, number, name, flags
    int GetLevelNumber() const { return number_; }
    const std::string& GetDescriptor() const { return descriptor_; }
    const ZVAttrib& GetAttrib() const { return attrib_; }
    unsigned char GetColor() const { return attrib_.GetColor(); }
    unsigned char GetPen() const { return attrib_.GetPen(); }
    unsigned char GetStyle() const { return attrib_.GetStyle(); }
    unsigned char GetWidth() const { return attrib_.GetWidth(); }
    bool IsDisplayedFlagSet() const { return displayed_; }
    bool IsSelectableFlagSet() const { return selectable_; }
    bool IsRefDisplayedFlagSet() const { return refDisplayed_; }
    ZVLevel* GetParentLevel() const;

    void SetDescriptor(const char* text);
    void SetSelectable(bool on);
    void SetRefDisplayed(bool on);
    // Showing the level facets the solids now in sight when a view renders (one undo step).
    void SetDisplayed(bool on);
    // Reads the bodies of the level's own solids that late loading left unread.
    void LoadAllSolids();
    // Lets the parent renumber the level against its siblings when n is not 0.
    void SetLevelNumber(int n);
    // 255 makes the field inherited; -1 (nothing changes) for an invalid value.
    int SetColor(unsigned char v);
    int SetPen(unsigned char v);
    int SetStyle(unsigned char v);
    int SetWidth(unsigned char v);
    int SetAttrib(const ZVBasicAttrib& values);
    void GetAttrib(ZVBasicAttrib& values) const { attrib_.GetValues(values); }
    // The value in force: up the parent levels while the field is inherited; 255 when none has one.
    unsigned char GetNetColor() const;
    unsigned char GetNetPen() const;
    unsigned char GetNetStyle() const;
    unsigned char GetNetWidth() const;

    // ---- children by number; 70 for a level that would become its own ancestor
    int AddLevel(ZVLevel* child) override;
    int AppendLevels(const std::vector<ZVLevel*>& levels);
    ZVLevel* GetChildLevel(int number) const;
    std::vector<ZVLevel*> GetChildLevels() const;  // every level below, breadth first

    std::string GetLevelNumberString() const;  // "7.3"; empty below an unnumbered level
    // The macro handle of the level, named from its store serial so that exports repeat exactly.
    std::string GetZVMLLevelName() const;
    void TextOutA(ZVStdioFile& file) const;
    bool OnDelete();  // every child level and entity must agree
    // Moves every entity on this level and below it rigidly by the matrix.
    void TransformChildren(const ZVMatrix& matrix) const;
    // Builds the level's segment of the variant (hidden or unselectable as the flags say) with its
    // child levels and entities.
    int DoAddToHDB(bool ref) const;

    // Protected in spirit: the owners' numbering goes through AddLevel.
    void add_level(ZVLevel* level);
    void remove_level(ZVLevel* level);
    void remove_level_range(std::size_t first, std::size_t last);  // positions, as for entities

    // Callbacks (list, child level, level, context) on the child-level list, told again on undo
    // and redo. Not stored: listeners register again after a load.
    void add_level_added_callback(g_element_callback fn, void* context);
    void add_level_pre_remove_callback(g_element_callback fn, void* context);
    void add_level_removed_callback(g_element_callback fn, void* context);
    void remove_level_added_callback(g_element_callback fn, void* context);
    void remove_level_pre_remove_callback(g_element_callback fn, void* context);
    void remove_level_removed_callback(g_element_callback fn, void* context);

private:
    void LevelListChanged(g_callback_group::Kind kind, ZVLevel* level);
    static void TellLevelList(GAtom* holder, int list, g_callback_group::Kind kind, GAtom* element);
    void DoUpdate(bool ref);
    template <typename Get> unsigned char NetValue(Get get, unsigned char (ZVAttrib::*flags)() const) const;
    int SetField(unsigned char v, int (ZVAttrib::*set)(unsigned char), void (ZVAttrib::*setFlags)(unsigned char));

    ZVAttrib attrib_;
    std::int32_t number_ = 0;
    std::string descriptor_;
    bool displayed_ = false;
    bool selectable_ = false;
    bool refDisplayed_ = false;
    ZVAtomSet<ZVLevel> levels_{kPtrOwning};
    zv_ptr_set_base entities_{kPtrOwning};
    g_callback_group levelCallbacks_;  // stays with this level, never copied
};

// A test that the level lookups apply (accepts or refuses one level).
class ZVLevelDiscrim {
public:
    virtual ~ZVLevelDiscrim() = default;
    virtual bool evaluate(const ZVLevel* level) const = 0;
};
