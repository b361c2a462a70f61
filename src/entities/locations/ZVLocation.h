#pragma once
// A point that an owner (a dimension, a note, an associative plane or vector) hangs on. The plain
// location is a fixed point; the kinds derived from it remember how the point was obtained from
// entities and recompute it whenever one of them changes. Owners read point + offset through
// GetCoord and are told of every recomputation through their Update.
//
// Status (GetStatus, GetCoord): 0 valid, 1 lost (the entity of a referenced part is gone), 2 not
// available (its part cannot be loaded), 3 suppressed. A kind that loses its entity, cannot
// evaluate it or finds it in another drawing instance deletes itself from the store (undoably);
// its owner's pointer hears the forget.
//
// Drawing instances: the location keeps the instance its entities are seen through (a location
// made on sheet geometry inside an instance takes that instance) and is one of the instance's
// dependants while it is in a part. Model geometry may be followed through any instance, sheet
// geometry only inside the location's own.
#include "core/ZVCoord.h"
#include "core/zv_ptr_base.h"
#include "core/zv_ptr_map_base.h"
#include "entities/object/ZVBase.h"

#include <initializer_list>

class ZVLocation : public zv_stored<ZVLocation, ZVBase> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVLocation", "LC", 1};

    enum Result { Valid = 0, Lost = 1, NotAvailable = 2, Suppressed = 3 };

    ZVLocation();
    ZVLocation(ZVDrawInst* instance, ZVBase* owner);
    ZVLocation(const ZVCoord& point, ZVDrawInst* instance, ZVBase* owner);
    ZVLocation(const ZVCoord& point, const ZVCoord& offset, ZVDrawInst* instance, ZVBase* owner);
    ZVLocation(const ZVLocation& other);
    ZVLocation& operator=(const ZVLocation& other);

    void stream(g_stream& s) override;
    void RemoveFromHDB(bool) override {}
    void RemovedFromHDB(bool) override {}
    // Clears the suppressed flag and tells the owner.
    void Update(const ZVBase* changed) override;
    // An entity the location follows was deleted: nothing will ever update the location again, so
    // it deletes itself now and its owner hears of it at once; undo brings both back.
    void forget(const g_forget_event& event) override;
    // Entities copied together with the location's owner: each followed entity that is a first of
    // `map` is exchanged for its second, and the point recomputed; the others stay.
    virtual void ReplaceEntities(const zv_ptr_map_base& map) { (void)map; }
    ZVDrawInst* GetDrawInst() const override;
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    int AddToTree(ZVDoctorNode* node, int item) const override;

    // point + offset, whatever the status; the status decides whether the owner uses it. The point
    // of model geometry seen through a drawing view is answered on the view's sheet.
    Result GetCoord(ZVCoord& out) const;
    // The drawing view through which the location sees model geometry; null for a location of the
    // model, of the sheet's own geometry, or a fixed point.
    ZVDrawInst* SeenThrough() const;
    virtual Result GetStatus() const;
    const ZVCoord& Offset() const { return offset_; }
    virtual void Offset(const ZVCoord& delta);
    const ZVCoord& Point() const { return point_; }
    bool IsSuppressed() const { return suppressed_; }
    void Suppress(bool on);
    void SetDrawInst(ZVDrawInst* instance);

protected:
    // The kind's own browser rows, after the location's.
    virtual void AddKindRows(ZVDoctorNode* node, int row) const {
        (void)node;
        (void)row;
    }
    static void AddCoordRows(ZVDoctorNode* node, int row, const char* label, const ZVCoord& p);
    // True for a pointer to an entity whose loss leaves the point without a source.
    virtual bool Follows(const g_ptr_base& p) const {
        (void)p;
        return false;
    }

    // The entity whose geometry drives the point (the first, for a kind with two); null for a
    // fixed point.
    virtual const ZVEntity* SeenEntity() const { return nullptr; }

    // ---- what the associative kinds share
    void InitDrawInst(ZVEntity* entity);
    bool IsDrawInstValid(const ZVEntity* entity) const;
    // Status of one entity pointer as the kinds report it.
    Result PointerStatus(const zv_ptr_base& p) const;
    // The stop rules of an update before anything is computed: false when the update is not for
    // this location, or the location was suppressed, or it forgot itself. `entity` receives the
    // first pointer's entity. Records the location for undo when it goes on.
    bool BeginUpdate(const ZVBase* changed, std::initializer_list<const zv_ptr_base*> pointers);
    // Stores a computed point and tells the owner.
    void Computed(const ZVCoord& point);
    // Deletes the location from its store; nothing runs on it afterwards.
    void Forget();
    // Registration of one pointer with its entity (direct) or reference (into another part).
    void Register(zv_ptr_base& p);
    void Unregister(zv_ptr_base& p);
    // Re-targets one pointer: unregister, assign, register, take the instance of the new entity.
    void Retarget(zv_ptr_base& p, const zv_ptr_base& target);
    // The pointer's replacement in `map`; false when its entity is not a first there.
    static bool Replacement(const zv_ptr_map_base& map, const zv_ptr_base& p, zv_ptr_base& out);
    // The kinds' status: suppressed, else the first pointer whose status is not valid.
    Result KindStatus(std::initializer_list<const zv_ptr_base*> pointers) const;
    // Reparents each owned entity reference to the location after a read.
    void AdoptReferences(std::initializer_list<zv_ptr_base*> pointers);

    ZVCoord point_{0, 0, 0};
    ZVCoord offset_{0, 0, 0};
    g_ptr<ZVBase> drawInst_{kPtrDependency};  // the drawing instance, kept as the entity it is
    bool suppressed_ = false;    // not stored
};
