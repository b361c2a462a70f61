#pragma once
// A drawing instance: one view of the model placed on a layout. Entity display and picking ask it
// what to leave out, how to trim, where its graphics live and which entity each drawn key shows.
// Stand-in until the layouts-and-drawing-instances issue builds the real class: it holds only what
// those callers consult, filled in directly by whoever places the instance.
#include "core/zv_ptr_base.h"
#include "entities/object/ZVAttrib.h"

#include <cstddef>
#include <map>
#include <set>

class ZVEntity;

// How an instance trims one entity: each end either keeps the entity's own end or is cut at a
// (segment, parameter) position.
struct ZVDrawInstTrim {
    bool trimStart = false;
    int startSegment = 1;
    double startT = 0.0;
    bool trimEnd = false;
    int endSegment = 1;
    double endT = 1.0;
};

class ZVDrawInst {
public:
    ZVDrawInst();
    ~ZVDrawInst();
    ZVDrawInst(const ZVDrawInst&) = delete;
    ZVDrawInst& operator=(const ZVDrawInst&) = delete;

    // The instance's own segment, and the user key that segment carries at user index 26 so that
    // a pick through it finds the instance again.
    long GetSegmentKey() const { return segmentKey_; }
    void SetSegmentKey(long key) { segmentKey_ = key; }
    long GetUserKey() const { return userKey_; }
    void SetUserKey(long key);
    // The live instance whose user key is `key`; null for none.
    static ZVDrawInst* FromUserKey(long key);

    void ExcludeModelEnt(const ZVEntity* e) { excluded_.insert(e); }
    bool IsModelEntExcluded(const ZVEntity* e) const { return excluded_.count(e) != 0; }
    void Blank(const ZVEntity* e) { blanked_.insert(e); }
    bool IsBlanked(const ZVEntity* e) const { return blanked_.count(e) != 0; }

    void SetTrim(const ZVEntity* e, const ZVDrawInstTrim& trim) { trims_[e] = trim; }
    const ZVDrawInstTrim* FindTrim(const ZVEntity* e) const;
    // Trims a model entity in this view only, as ZVEntity::Trim trims the entity itself: atStart
    // cuts away what lies before (segment, t), otherwise what lies after; the other end keeps the
    // view's trim it had. The model entity is not touched. 0; 33 no entity; 68 no such segment;
    // 69 t outside 0..1; 29 when nothing of the entity would be left in the view.
    int Trim(const zv_ptr<ZVEntity>& entity, bool atStart, int segment, double t);

    // The scale at which the instance shows the model; 1 unless set. Not stored (a stand-in).
    double GetScale() const { return scale_; }
    void SetScale(double scale) { scale_ = scale; }

    // The instance's own attributes for an entity: a field whose flag has bit 0 set overrides the
    // entity's value in this instance; the other fields are not overridden.
    void SetAttribOverride(const ZVEntity* e, const ZVAttrib& attrib) { attribOverrides_[e] = attrib; }
    const ZVAttrib* FindAttribOverride(const ZVEntity* e) const;
    // Adds or merges the instance's override of a model entity's attributes: a field whose flag in
    // `change` is exactly 2 takes the change's value (when valid) with flag 2 into an override the
    // entity already has; without one the change becomes the override as it is, flags and all.
    void AddAttribMod(const ZVEntity* e, const ZVAttrib& change);

    // Graphics drawn for a model entity inside the instance, by key.
    void AddDisplayMap(long key, const ZVEntity* e) {
        display_[key] = e;
        displayKeys_[e] = key;
    }
    const ZVEntity* DisplayedEntity(long key) const;
    // The key last recorded for `e`; 0 when the instance shows it under none.
    long GetDisplayKey(const ZVEntity* e) const;
    std::size_t DisplayMapSize() const { return display_.size(); }

    // Hidden-line output names no entity by its keys: the instance keeps which entity each
    // hidden-line key came from.
    void AddHiddenLineKey(long key, ZVEntity* e) { hiddenLine_[key] = e; }
    ZVEntity* ConvertHiddenLineKey(long key) const;

    // Told when an entity of the model moved to another attribute segment; the real instance
    // redraws its copy, this one counts the calls.
    void UpdateModelGeometry(const ZVEntity* e) { ++updates_[e]; }
    int ModelGeometryUpdates(const ZVEntity* e) const;

private:
    long segmentKey_ = 0;
    long userKey_ = 0;
    double scale_ = 1.0;
    std::set<const ZVEntity*> excluded_;
    std::set<const ZVEntity*> blanked_;
    std::map<const ZVEntity*, ZVDrawInstTrim> trims_;
    std::map<long, const ZVEntity*> display_;
    std::map<long, ZVEntity*> hiddenLine_;
    std::map<const ZVEntity*, int> updates_;
    std::map<const ZVEntity*, ZVAttrib> attribOverrides_;
    std::map<const ZVEntity*, long> displayKeys_;
};
