#pragma once
// What entity display, facetting and picking ask of a drawing instance: which model entities it
// leaves out or blanks, how it trims and overrides them, where it draws them and which entity each
// key it drew stands for. The stored instance (entities/drawing/ZVDrawInst.h) lives floors above;
// down here an instance is named by its pointer and asked through this interface (Of).
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "display/ZVBasicAttrib.h"
#include "entities/object/ZVAttrib.h"

#include <optional>

class ZVDrawInst;
class ZVEntity;
class ZVIndirectEntRef;
class ZVMatrix;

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

class ZVDrawInstView {
public:
    // The instance as this interface; null for null. (Defined with the instance.)
    static ZVDrawInstView* Of(ZVDrawInst* inst);
    static const ZVDrawInstView* Of(const ZVDrawInst* inst);
    // The instance as the entity it is (what keeps references to its dependants); null for null.
    static ZVEntity* EntityOf(ZVDrawInst* inst);

    // A model entity the instance does not show at all (detail entities, unless it includes all
    // model geometry).
    virtual bool IsModelEntExcluded(const ZVEntity* e) const = 0;
    // A model entity blanked in this instance only.
    virtual bool IsBlanked(const ZVEntity* e) const = 0;
    // The instance's trim of an entity; none when it shows the entity whole.
    virtual std::optional<ZVDrawInstTrim> FindTrim(const ZVEntity* e) const = 0;
    // The instance's own attributes for an entity (a field flagged 2 replaces the entity's value);
    // null when it has none. Valid until the override changes.
    virtual const ZVAttrib* FindAttribOverride(const ZVEntity* e) const = 0;
    // What the instance draws `e` with instead of its own attributes: every field that an override
    // of `e` or of an entity above it sets (flag 2), an outer entity's winning; the other fields of
    // `out` are left as they came. False when no field is overridden.
    bool MergeAttribOverrides(const ZVEntity* e, ZVBasicAttrib& out) const;

    // The segment the instance's copies of the model go in (its "Geometry"); 0 while not shown.
    virtual long GetModelGeometryKey() const = 0;
    // Where the copy of one model entity goes: the subsegment of its level for its pass, else the
    // "Geometry" segment; 0 while not shown.
    virtual long GetDrawSegment(const ZVEntity* e) const = 0;
    // Graphics drawn for a model entity inside the instance, by key.
    virtual void AddDisplayMap(long key, const ZVEntity* e) = 0;
    virtual const ZVEntity* DisplayedEntity(long key) const = 0;
    // The key last recorded for `e`; 0 when the instance shows it under none.
    virtual long GetDisplayKey(const ZVEntity* e) const = 0;
    // Hidden-line output is drawn by the instance, not by entities: the entity a hidden-line key
    // came from, null for none.
    virtual ZVEntity* ConvertHiddenLineKey(long key) const = 0;
    // For a hidden line of an entity of a referenced part, the way in to it through this part's
    // references; null for a line of this part's own (and for none).
    virtual const ZVIndirectEntRef* HiddenLineReference(long key) const {
        (void)key;
        return nullptr;
    }
    // Told when a model entity moved to another attribute segment, changed, or joined the model: the
    // instance moves, redraws or draws its copy.
    virtual void UpdateModelGeometry(const ZVEntity* e) = 0;
    // Told when a model entity leaves the model (deleted, or its making undone): its copy goes.
    virtual void ModelEntityGone(const ZVEntity* e) { (void)e; }
    // A model point where the instance shows it on the sheet (what dimensions measured through
    // instances compare); an instance that does not place the model leaves it.
    virtual void ModelPointOnSheet(ZVCoord& p) const { (void)p; }
    // The same for a matrix: m followed by the placement of the model on the sheet.
    virtual void ModelMatrixOnSheet(ZVMatrix& m) const { (void)m; }
    // A sheet point back in the model, and the transform from model to sheet coordinates (identity
    // for an instance that does not place the model).
    virtual void SheetPointInModel(ZVCoord& p) const { (void)p; }
    virtual ZVMatrix ModelToSheet() const { return ZVMatrix(); }
    // Sheet length per model length: what model distances measured on the sheet are divided by.
    virtual double SheetScale() const { return 1.0; }

protected:
    ZVDrawInstView() = default;
    ZVDrawInstView(const ZVDrawInstView&) = default;
    ZVDrawInstView& operator=(const ZVDrawInstView&) = default;
    ~ZVDrawInstView() = default;
};
