#pragma once
// Root of every persistent object of a part (entities, levels, groups, construction planes,
// copious items, entity references, the database): the parent link, the owning document found
// through it, the keys of the object's display in both variants (the part's own display, and the
// reference display of the part shown inside another part), and the virtual operations through
// which the program displays, verifies, exports and reparents objects without knowing their class.
//
// Every persistent class of a part derives through zv_stored (zv_stored.h), states its stored tag
// (library "ZV", class name, the short tag that files store, layout version) and is listed in
// ZVRegisterEntityTypes.
// Display keys are user keys of the graphics tree built from the store number and serial, never
// from an address, and are turned back into objects through the store (ConvertHoopsKey).
// Defined in ZVBase.cpp (links, verify, rows) and ZVBaseDisplay.cpp (segments).
#include "platform/objstore/g_ptr_base.h"
#include "platform/objstore/zv_stored.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVCoord;
class ZVMatrix;
class ZVDoctorNode;
class ZVDocumentContext;
class ZVDrawInst;
class ZVEntity;
class ZVLayout;
class ZVLevel;
class ZVPartDoc;
class ZVStdioFile;
struct ZVBasicAttrib;
template <typename T> class ZVAtomSet;
enum Events : int;

class ZVBase : public zv_stored<ZVBase, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVBase", "BS", 1};

    ZVBase();
    explicit ZVBase(ZVBase* parent);
    // Copies the parent link, not the document, the display keys or the update guard.
    ZVBase(const ZVBase& other);
    ZVBase& operator=(const ZVBase& other);  // everything, keys and document included
    ~ZVBase() override;

    // ---- object-library operations
    void stream(g_stream& s) override;  // the atom, then the parent pointer
    // Runs OnUpdate (always, or with `undoing` only while the guard word is clear) and with
    // `undoing` then OnReplayed, then the registered update callbacks.
    void call_update_callbacks(void* data, bool undoing) override;
    void live_to_ghost() override;  // OnDestroy: the display goes with the object

    // ---- ZVBase's own virtual operations (defaults as documented)
    virtual void OnUpdate() {}
    // After OnUpdate, when undo or redo changed the object: nothing.
    virtual void OnReplayed() {}
    // Removes both display variants unless the whole document is being destroyed.
    virtual void OnDestroy();
    virtual bool Displayed() const;
    virtual int AddToHDB(bool ref);  // nothing, 0
    virtual void RemoveFromHDB(bool ref);
    virtual void RemovedFromHDB(bool ref);  // forgets that variant's keys
    virtual void Update(const ZVBase* changed);
    virtual int OnVerifyEntity(std::string& text, int& line);
    virtual std::string GetTypeString() const { return {}; }
    virtual int Export(ZVStdioFile* file, unsigned char flag, int option);  // -1
    virtual int Import(ZVStdioFile* file, unsigned char flag, int option);  // -1
    virtual void AddEntities(ZVAtomSet<ZVEntity>& entities);
    virtual bool IsDisplayed() const;
    virtual bool IsSelectable() const;
    virtual bool IsRefDisplayed() const;
    virtual ZVLevel* GetLevel() const;
    virtual bool IsLevel() const { return false; }  // true for a level itself
    // The name and dotted number of the level that GetLevel answers, as verify and clean texts show
    // them; false (both untouched) when there is none. The default asks the parent.
    virtual bool GetLevelLabel(std::string& name, std::string& number) const;
    virtual ZVLayout* GetLayout() const;
    virtual ZVDrawInst* GetDrawInst() const;
    virtual ZVEntity* GetEntityPtr() { return nullptr; }
    virtual const ZVEntity* GetEntityPtr() const { return nullptr; }
    virtual void ToWorld(ZVCoord& p) const;
    virtual void ToWorld(ZVMatrix& m) const;
    virtual void FromWorld(ZVCoord& p) const;
    virtual void FromWorld(ZVMatrix& m) const;
    virtual void VectorToWorld(ZVCoord& v) const;
    virtual void VectorFromWorld(ZVCoord& v) const;
    // 0, or 29 when the object's document refuses it.
    virtual int Reparent(ZVBase* parent);
    virtual bool OnAddToDocument(ZVDocumentContext* doc);  // stores the document, true
    virtual bool OnCleanObject(std::string& log);  // backs up, true
    virtual void Reparenting(ZVBase* child) { (void)child; }
    virtual int AddToTree(ZVDoctorNode* node, int item) const;
    virtual long CreateChildSegment(bool ref, const ZVBase* child, const ZVDrawInst* inst);
    virtual void MoveToProperSegment(const ZVDrawInst* inst);
    virtual void MoveToProperSegment(bool ref, const ZVDrawInst* inst);
    virtual bool IsVelmoraEntity() const { return false; }
    virtual void SetVelmoraEntity(bool) {}
    virtual void DisplayObject(bool ref, ZVBase* child);
    virtual void DisplayObject(ZVBase* child);
    // One of the object's locations can no longer be evaluated for the time being (its entity's part
    // is not loaded, or suppressed): nothing here; a dimension marks itself suppressed.
    virtual void OnLocationSuppressed(ZVBase* location) { (void)location; }
    // Takes a hole feature out of the solid it was cut from (`forGood` true when the feature itself
    // is going away): answered by the feature entities of extension modules; 29 for anything else.
    virtual Events RemoveSolidHole(bool forGood);
    // How many times a display was placed in its parent's segment (its segment found or made and
    // the display moved there when it lay elsewhere), in all documents since the program started:
    // the measure of display work that tests and benchmarks compare.
    static std::uint64_t DisplayPlacements();
    // MoveChildToProperSegment in both variants for many entities at once (a whole selection
    // highlighted or let go): the segment each display goes to is found once for each parent and
    // combination of attributes, and the displays going to one segment move there together.
    // Displays with segments of their own, and displays lost with another segment, go one by one.
    static void MoveChildrenToProperSegments(const std::vector<const ZVEntity*>& children);

    // ---- non-virtual members
    ZVBase* Parent() const { return parent_.get(); }
    // Parks the parent link (g_ptr_base::park): for a parent that finds this object in a list of
    // its own when it is forgotten (a level its entities), and only while the object is in it.
    void ParkParentLink() { parent_.park(); }
    static void ParkParentLinks(const std::vector<ZVBase*>& objects);

    // One step of a walk up the parent chain that asks the parent the same question (GetLevel,
    // IsDisplayed, ToWorld, the document look-up): the parent for the step's lifetime, or null
    // once the walk is kMaxParentDepth steps deep, so that links running in a circle end the walk
    // rather than the stack. The reader refuses such links; reaching the bound is a bug, fatal in
    // debug builds.
    class ParentStep {
    public:
        explicit ParentStep(const ZVBase* object);
        ~ParentStep();
        ParentStep(const ParentStep&) = delete;
        ParentStep& operator=(const ParentStep&) = delete;
        ZVBase* get() const { return parent_; }
        ZVBase* operator->() const { return parent_; }
        explicit operator bool() const { return parent_ != nullptr; }

    private:
        ZVBase* parent_ = nullptr;
    };
    // Far deeper than any real nesting of levels, collections and locations.
    static constexpr int kMaxParentDepth = 1000;
    // The first of `atoms` (a stream just read) whose parent links run in a circle, described for
    // the user ("a ZVLine (entity ID 4)"); nothing when every chain ends. Linear in the atoms.
    static std::optional<std::string> FindParentCycle(const std::vector<GAtom*>& atoms);
    // The document the object lies in, looked up through the parent chain when not cached; null
    // for an object of no document. The floors below the document ask it through its context.
    ZVDocumentContext* GetDocumentContext() const;
    ZVPartDoc* GetDocument() const;
    ZVDocumentContext* CachedDocumentContext() const { return document_; }  // without the look-up
    ZVPartDoc* CachedDocument() const;
    long GetSegmentKey(bool ref) const { return keys_ ? keys_->segment[ref ? 1 : 0] : 0; }
    long GetGeometryKey(bool ref) const { return keys_ ? keys_->geometry[ref ? 1 : 0] : 0; }
    long GetEitherKey(bool ref) const;
    long GenerateKey(bool ref) const;  // positive; 0 for an object outside a store
    long CreateSegment(bool ref);
    long UseGeometryKey(bool ref, long key);
    void MoveChildToProperSegment(bool ref, ZVBase* child, const ZVDrawInst* inst);
    void RemoveChildFromHDB(ZVBase* child, bool ref);
    std::string TreeText() const;
    // The object a graphics key belongs to, through owners up to the nearest user key; null for
    // 0, -1, keys of nothing, and keys of objects that are gone.
    static ZVBase* ConvertHoopsKey(long key);
    // Starts the loads that ConvertHoopsKey of a user key will make, for a pass over many keys
    // that fetches each a few ahead of its use: the store's table entry, or with `atom` (once the
    // entry has had time to come) the object itself. Nothing for other keys.
    static void PrefetchHoopsKey(long key, bool atom);
    // ConvertHoopsKey of each of `count` keys into `out`, for a pass over many keys: user keys
    // (positive) only, null for the others. The keys' objects are fetched together, not one after
    // another.
    static void ConvertHoopsKeys(const long* keys, std::size_t count, ZVBase** out);
    bool UpdateGuard() const { return guard_ != 0; }

    // Verify lines: a string resource formatted with the value and line number; the value is
    // also published as numbered macro value `line`, which is then advanced. Reals within 1e-8
    // of zero show as 0.
    static void AddVerifyValue(std::string& text, unsigned id, double value, int& line);
    static void AddVerifyValue(std::string& text, unsigned id, int index, double value, int& line);
    static void AddVerifyValue(std::string& text, unsigned id, int value, int& line);
    static void AddVerifyValue(std::string& text, unsigned id, unsigned long value, int& line);
    static void AddVerifyValues(std::string& text, unsigned headingId, unsigned firstId, int n, const ZVCoord& p,
                                int& line);
    // A world point as verify texts show it "in the construction plane": in the display axes of
    // the active construction plane of the part this object lies in (as it is outside a part).
    ZVCoord WorldToCPlaneDisplay(const ZVCoord& world) const;

    // Element-added callbacks for containers of display objects: the owner displays the element.
    static void PtrSetDisplayAddCallback(void* context, void* owner, void* element);
    static void PtrMapDisplayAddCallback(void* context, void* owner, void* element);
    static void PtrHashDisplayAddCallback(void* context, void* owner, void* element);

    // Opens the object's segment (and its parent's child segment) for the guard's lifetime.
    class Segment {
    public:
        Segment(const ZVBase* object, bool ref);
        ~Segment();
        Segment(const Segment&) = delete;
        Segment& operator=(const Segment&) = delete;
        bool IsOpen() const { return openedOwn_; }

    private:
        bool openedOwn_ = false;
        bool openedParent_ = false;
    };
    // Opens only the parent's child segment for this object.
    class ParentSegment {
    public:
        ParentSegment(const ZVBase* object, bool ref);
        ~ParentSegment();
        ParentSegment(const ParentSegment&) = delete;
        ParentSegment& operator=(const ParentSegment&) = delete;
        bool IsOpen() const { return opened_; }

    private:
        bool opened_ = false;
    };

protected:
    void LookupDocument() const;
    // The update guard (ZVEntity::UpdateAll); returns the previous value.
    unsigned char SetGuard(unsigned char v) const {
        const unsigned char old = guard_;
        guard_ = v;
        return old;
    }
    void SetParentRaw(ZVBase* parent) { parent_.set_raw(parent); }
    void SetKeys(bool ref, long segment, long geometry);

private:
    // The verify line of the object's level: its name and dotted number.
    void AppendLevelVerifyLine(std::string& text) const;

    // First: one byte fits in the atom's tail padding, which keeps every entity a word smaller.
    mutable unsigned char guard_ = 0;
    mutable ZVDocumentContext* document_ = nullptr;
    // The display keys of both variants (index 1: the reference display), made when the object is
    // first displayed: most objects of a large part are never on screen at once.
    struct Keys {
        long segment[2] = {0, 0};
        long geometry[2] = {0, 0};
    };
    Keys& MutableKeys();
    std::unique_ptr<Keys> keys_;
    g_ptr<ZVBase> parent_{kPtrDependency};  // a back link: never owns
};
