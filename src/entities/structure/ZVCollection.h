#pragma once
// An entity that owns other entities: its members are placed by its matrix, inherit its
// attributes where they have none of their own (a locked value of the collection wins), are
// displayed inside its segment, and are transformed, copied, deleted and verified with it.
// The base of the named composite and of the drawing instance.
#include "core/zv_ptr_set_base.h"
#include "entities/object/ZVEntity.h"

#include <vector>

class ZVCollection : public zv_stored<ZVCollection, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVCollection", "CTN", 1};

    ZVCollection();
    explicit ZVCollection(ZVBase* parent);
    ZVCollection(ZVBase* parent, const ZVEntityAttrib& attrib);
    ZVCollection(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m);
    ZVCollection(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m);
    // The entity part only: members belong to one collection, so a copy starts empty (copies of
    // members are made and added by the copy operations).
    ZVCollection(const ZVCollection& other);
    ~ZVCollection() override;

    // ---- members (owned; a member's parent is the collection)
    const zv_ptr_set_base& entity_list() const { return entities_; }
    std::vector<ZVEntity*> entities() const;  // in list order
    std::size_t entity_list_size() const { return entities_.size(); }
    bool contains_entity(const ZVEntity* e) const;
    // Reparents e to the collection and inserts it (insertion kinds of the ordered set: 0 append
    // unless present, 1 end, 2 front, 3 after `position`, 4 before it).
    void add_entity(ZVEntity* e, int kind = 0, const ZVEntity* position = nullptr);
    // Takes a member out and leaves it without a parent.
    void remove_entity(ZVEntity* e);
    void entity_list_append(const std::vector<ZVEntity*>& entities);
    void entity_list(const std::vector<ZVEntity*>& entities);  // replaces the members
    void entity_list_clear();  // deletes the members (undoable)

    // ---- object-library and ZVBase operations
    void stream(g_stream& s) override;
    void initialize() override;
    // Members go with their collection. (The entity-pointer set keeps its elements when its
    // holder is deleted, so the collection deletes them itself; undo brings both back.)
    void live_to_ghost() override;
    void OnUpdate() override;
    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;
    int OnVerifyEntity(std::string& text, int& line) override;
    std::string GetTypeString() const override;
    int Export(ZVStdioFile* file, unsigned char flag, int option) override;  // the matrix block
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }
    void AddEntities(ZVAtomSet<ZVEntity>& entities) override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    bool OnCleanObject(std::string& log) override;
    void Reparenting(ZVBase* child) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

    // ---- entity operations
    void UpdateAll() const override;
    void GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const override;
    void UpdateExternal() const override;
    // Type 0 moves the collection's own matrix; other types transform every member.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    int XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) override;
    // Merged over the members; an empty collection gives min 1e10 and max -1e10 in each axis.
    int BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const override;
    bool OnDelete() override;
    // Hands the members over with the collection's placement and its locked or filling attributes.
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    void SetAttrib(const ZVEntityAttrib& attrib) override;
    int SetColor(unsigned char v) override;
    void SetColorFlags(unsigned char f) override;
    int SetPen(unsigned char v) override;
    void SetPenFlags(unsigned char f) override;
    int SetStyle(unsigned char v) override;
    void SetStyleFlags(unsigned char f) override;
    int SetWidth(unsigned char v) override;
    void SetWidthFlags(unsigned char f) override;
    bool DisplayThroughPartRef() override { return true; }
    // The members' edges and bodies, each member in turn.
    // A subsegment of its own in the instance, placed by the collection's matrix, in which every
    // member draws itself with the same arguments (ZVCollectionDrawInst.cpp).
    void AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                       ZVAtomSet<ZVEntity>* set = nullptr, ZVLiveRefTable* table = nullptr) const override;
    void MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs = false,
                   bool withLiveRef = false, const ZVIndirectEntRef* ref = nullptr,
                   ZVLiveRefTable* table = nullptr) const override;
    void MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool plain,
                    bool features, bool deepCopy, bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                    bool skip) const override;

protected:
    zv_ptr_set_base entities_{kPtrOwning};

private:
    void HookDisplay();
    static void MemberAdded(void* container, void* callData, GAtom* owner, void* context);
};
