#pragma once
// The part reference: an entity that shows a part of a design file (this one or another) inside
// this part, placed by its matrix. It stores the path of that part, its placement (plane,
// position and rotation locations, rotation), its display state (hidden, suppressed, exploded),
// attribute and property overrides and the last known box of the part; the part itself is loaded
// into a hidden document. It answers the lookups entity references make: the entity with an ID
// in the referenced part, with the documented result codes. The entity base follows it through
// ZVPartReference.
//
// Files by concern: the record and overrides (ZVPartRefRecord.cpp), the paths
// (ZVPartRefPaths.cpp), loading (ZVPartRefLoad.cpp), registration and state (ZVPartRefState.cpp),
// placement (ZVPartRefPlace.cpp), display (ZVPartRefDisplay.cpp), burst (ZVPartRefBurst.cpp),
// lookups and the net matrix (ZVPartRef.cpp).
//
// The reference finds its part itself, through its path and the application's ZVPartRefLoader
// (the design files, the search folders and the hidden parts they open).
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVPartReference.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class ZVLevel;
class ZVPlane;

class ZVPartRef : public zv_stored<ZVPartRef, ZVEntity>, public ZVPartReference {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVPartRef", "PR", 1};

    ZVPartRef() = default;
    ZVPartRef(ZVBase* parent, const ZVMatrix& m) : zv_stored(parent, m) {}
    // A new reference to the part at `path` (the stored form; see SetStoredPath), named `name`:
    // fixed rotation, every other flag clear, nothing placed, not loaded.
    ZVPartRef(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const std::string& path,
              const std::string& name);

    // ---- the record (ZVPartRefRecord.cpp)
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name);
    // The path in its stored form: a "file:" form or a relative path, "#" and the part's name.
    const std::string& GetReferencedPart() const { return path_; }
    // Stores the path as given (stored form); nothing is loaded (LoadRefPart loads from it).
    void SetStoredPath(const std::string& path);
    // A new path in user form; the part shown so far is let go (and a part left missing for this
    // run is tried again at the next load). A relative path is kept as it is
    // when `relative` is set, else made absolute against the referencing design file. An
    // absolute path is made relative to that design file when `relative` is set and the file has
    // a path (it stays absolute otherwise, the flag staying set).
    void SetReferencedPart(const std::string& userPath, bool relative);
    // Setting the flag stores nothing else (the path becomes relative the next time it is set);
    // clearing it makes the stored path absolute at once.
    void AllowRelativePaths(bool relative);
    // The path in user form, with a relative or same-file path resolved against the referencing
    // design file's path (left relative while that file has no path).
    std::string GetFullPartName() const;
    // Whether a design file can be referenced by that name: the path splits at its first "#",
    // so a file whose name holds one could never be found again.
    static bool IsReferableFile(const std::string& file);
    bool AllowsRelativePaths() const { return relative_; }
    bool HasExplodedOffset() const { return hasExplodedOffset_; }
    bool IsRotationFixed() const { return fixedRotation_; }
    const ZVCoord& GetExplodedOffset() const { return explodedOffset_; }
    const ZVCoord& GetPlanePosition() const { return planePosition_; }
    ZVPlane* GetPlane() const;
    bool IsPlaneLocal() const;
    ZVLocation* GetPositionLoc() const { return positionLoc_.get(); }
    ZVLocation* GetRotationLoc() const { return rotationLoc_.get(); }
    double GetRotation() const { return rotation_; }
    const std::vector<std::string>& StandardOverrides() const { return standardProps_; }
    const std::vector<std::string>& UserOverrides() const { return userProps_; }
    // Standard properties (the nine summary texts by slot) shown through the reference, against
    // a baseline as the user properties are: a slot whose value differs from the baseline's is
    // stored as its digit followed by the value; reading gives the baseline with those applied.
    void SetStandardProperties(const std::vector<std::string>& values, const std::vector<std::string>& baseline);
    std::vector<std::string> GetStandardProperties(std::vector<std::string> baseline) const;
    // User properties shown through the reference, against one baseline both ways: the
    // referenced part's own user properties while it is loaded, else none (the caller reads
    // them). Setting stores "name=value" only for a value that differs from the baseline's or a
    // name the baseline lacks; reading gives the baseline with those applied.
    void SetUserProperties(const std::map<std::string, std::string>& values,
                           const std::map<std::string, std::string>& baseline);
    std::map<std::string, std::string> GetUserProperties(std::map<std::string, std::string> baseline) const;
    // The last known box of the referenced part, in this part's units.
    const ZVCoord& GetBoxMin() const { return boxMin_; }
    const ZVCoord& GetBoxMax() const { return boxMax_; }
    void SetBox(const ZVCoord& min, const ZVCoord& max);

    // Attribute overrides: a value other than 255 overrides that attribute for everything shown
    // through the reference (flag 2); 255 inherits (flag 1), and the part's entities keep their own.
    void SetAttrib(const ZVEntityAttrib& attrib) override;
    int SetColor(unsigned char colour) override;
    int SetPen(unsigned char pen) override;
    int SetStyle(unsigned char style) override;
    int SetWidth(unsigned char width) override;
    // Flags 0 and 1 inherit, 2 overrides, anything else is ignored.
    void SetColorFlags(unsigned char flags) override;
    void SetPenFlags(unsigned char flags) override;
    void SetStyleFlags(unsigned char flags) override;
    void SetWidthFlags(unsigned char flags) override;

    int Export(ZVStdioFile* file, unsigned char flag, int option) override;  // none: -1
    int AddToTree(ZVDoctorNode* node, int item) const override;

    // ---- loading (ZVPartRefLoad.cpp), through the application's ZVPartRefLoader.
    // Loads the part, asking while it cannot be found: 0, or 29 when the user aborted (only when
    // `abortAllowed`). A suppressed reference or one without a path loads nothing. A part that
    // stays missing leaves the reference unloaded for this run (its stored flags unchanged).
    int LoadRefPart(bool abortAllowed);
    // Loads without asking: 0, or 29 with the reason in LoadFailure().
    int QuietLoadRefPart();
    // The part is about to be read again: every reference that shows it leaves its registry and
    // lets go of it, none suppressed and the part not asked to close. They are returned, to find
    // the part read again with ReloadRefPart.
    static std::vector<ZVPartRef*> TakeReferencesOf(ZVPartDoc& part);
    // The part it showed was read again (see TakeReferencesOf): the reference finds it again by
    // its path without asking. A suppressed reference joins the
    // registry of the part read again without drawing it, so that the part can still restore it;
    // any other loads as LoadRefPart(false) does.
    void ReloadRefPart();
    const std::string& LoadFailure() const { return loadFailure_; }
    // With late loading on and the part loaded: the part reads the bodies of the solids it shows
    // through references (ZVPartDoc::LoadAllReferencedSolids).
    void LoadAllReferencedSolids();
    // Whether the last load failed because the part would show the part holding this reference.
    bool InCycle() const { return inCycle_; }
    // The length factor from the referenced part's units to the referencing part's (units and
    // custom unit scale of each); 1 while either is missing or the conversion is not valid.
    double GetScale() const;
    // Every reference of the part gets LoadRefPart: 29 as soon as one is aborted. Then, when none
    // was, UnsuppressAllRefs.
    static int LoadPartRefs(ZVPartDoc& part, bool abortAllowed);
    // Every live reference of the part to an entity inside a referenced part that was put on hold
    // (its target lost, or changed while the part had undo history) resolves again and tells its
    // owner.
    static void UnsuppressAllRefs(ZVPartDoc& part);

    // ---- path forms (ZVPartRefPaths.cpp). The user form is a file path with "/" separators,
    // "#" and the part's name; "#name" alone names a part of the referencing design file. The
    // stored form of an absolute path is a "file:" URL: "file:///C|/dir/a.zvd#P" for a drive path,
    // "file:/w/a.zvd#P" for a POSIX one; relative paths are stored as they are.
    // The file part (up to the first "#") and the rest, "#" included (empty without one).
    static std::pair<std::string, std::string> SplitPath(const std::string& path);
    static std::string InternalToUserPath(const std::string& stored);
    static std::string UserToInternalPath(const std::string& user);
    // Whether `path` (user or stored form) is relative: not a "file:" form, no drive, no root.
    static bool IsRelativePath(const std::string& path);
    // `referenced` (user form) relative to the design file `document`: "#name" for the same file.
    // False, leaving `out` unchanged, when either is not absolute.
    static bool BuildRelativePath(const std::string& document, const std::string& referenced,
                                  std::string& out);

    std::unique_ptr<GAtom> copy() const override;  // the copy shows the same part
    ZVMaskTypes GetMaskType() const override { return ZVMask_PartRef; }
    void stream(g_stream& s) override;  // the record (ZVPartRefRecord.cpp)

    ZVEntity& AsEntity() override { return *this; }
    // The entity with that ID in the referenced part; NotLoaded without a referenced part.
    int GetRefEnt(unsigned long id, ZVEntity*& out) const override;
    // The attribute overrides (flag 2) and the highlight of the reference and of the entities it
    // is in, an outer one's winning, written over the values seen through it.
    void GetNetHighlightedAttrib(ZVBasicAttrib& normal, ZVBasicAttrib& highlighted) const override;

    // Not stored: the referenced part, once loaded from the path.
    ZVPartDoc* ReferencedPart() const { return part_; }
    // The document of the referenced part; null while it is not loaded.
    ZVPartDoc* GetPartRefDoc() const { return part_; }

    // Points and matrices of the referenced part to this part's world and back: the unit scale
    // (GetScale), then the exploded offset when exploded, then the entity matrix and the parents.
    // Vectors keep the entity's forms: they follow the rotation, not the offset or the scale.
    void ToWorld(ZVCoord& p) const override;
    void ToWorld(ZVMatrix& m) const override;
    void FromWorld(ZVCoord& p) const override;
    void FromWorld(ZVMatrix& m) const override;
    using ZVEntity::VectorFromWorld;
    using ZVEntity::VectorToWorld;
    // Base-point offset and scale, then the net entity matrix, composed onto `m`.
    void GetNetMatrix(ZVMatrix& m) const override { ToWorld(m); }
    // Told when an entity of the referenced part moved to another attribute segment. The part is
    // drawn through an include, which follows by itself; what shows the part holding this reference
    // (its own references) is told in turn, and the drawing views of its active layout refresh the
    // entity. Nothing for a reference drawn on a layout sheet.
    void EntityMovedToNewSegment(const ZVEntity* e) override;

    // ---- registration and display state (ZVPartRefState.cpp). Hidden: not drawn. Suppressed:
    // neither drawn nor holding its part (a part that closes suppresses the references that show
    // it). Exploded: shown at the exploded offset. Each change is recorded for undo.
    ~ZVPartRef() override;
    void Hide(bool hide);
    void Suppress(bool suppress);
    void Explode(bool explode);
    // The exploded part's origin is drawn at `world`, as seen from the reference's placement now
    // (kept along its axes, so it moves with the reference); the exploded flag is not changed.
    void SetExplodedPos(const ZVCoord& world);
    // Fixes the rotation about the placement's Z axis at `angle` (radians), dropping a rotation
    // location. Without a plane the reference turns by the difference from the stored angle; on
    // a plane it takes the plane's axes turned by `angle`, its origin at its plane position.
    void SetRotation(double angle);

    // ---- placement (ZVPartRefPlace.cpp)
    // Places the reference from its plane, position location and rotation (all of them when
    // `changed` is null, else only what follows `changed`; anything else changing is ignored).
    // A lost location is deleted, the reference keeping its last point; a plain location (a
    // point given once) is used and dropped. A reference on a plane takes the plane's axes
    // turned by its fixed rotation, its origin at its plane position unless a location moves it.
    void Update(const ZVBase* changed) override;
    // The placement plane: with `keep` the reference follows the plane's changes, without it the
    // plane places it once and is not kept.
    void SetPlane(ZVPlane* plane, bool keep);
    void ClearPlane();
    // The origin goes to the location; it is kept only with `keep` and only when associative.
    void SetPositionLoc(ZVLocation* location, bool keep);
    // The X axis turns towards the location; kept as SetPositionLoc keeps it (the rotation then
    // follows it), else its angle becomes the fixed rotation.
    void SetRotationLoc(ZVLocation* location, bool keep);
    // The interactive move: the reference follows the cursor until a position is given, which
    // becomes its associative position location, one undo step; else the ending event (13-17) with
    // nothing changed. The drag and its prompt live in the command layer, which registers them;
    // without them, and for a reference of no part, 13.
    Events Move(const ZVCoord& pick) override;
    using Mover = Events (*)(ZVPartRef& ref);
    static void SetMover(Mover mover);

    // ---- burst (ZVPartRefBurst.cpp). The levels of the referenced part that show through
    // references, with the entities they show, are copied as child levels of the reference's
    // level, the reference's attribute overrides set on them and moved by its net matrix (unit
    // scale and exploded offset included). Solids take copies of their bodies. The referenced part
    // does not change. Burst deletes the reference, BurstTo keeps it and adds every entity made to
    // `pieces`: 0 done, 1 the reference is on no level, 2 its part cannot be loaded.
    int Burst() override;
    int BurstTo(ZVAtomSet<ZVEntity>& pieces) override;
    // A reference inside a referenced part is shown through the outer reference.
    bool DisplayThroughPartRef() override { return true; }

    // ---- drawing instances and modeller shapes (ZVPartRefBurst.cpp), over what the part shows
    // through references (levels with their reference display on, entities that show through
    // references), with the reference's placement, unit scale, exploded offset and overrides.
    // Draws the reference inside a drawing instance: nothing in the hidden-line pass (`passFlag`)
    // with `hlrPass` or `force` set, for a reference the instance blanks, or one without a parent.
    // Else a subsegment of the parent's segment for the instance, keyed locally by the reference's
    // own user key and in the instance's display map, holds in the hidden-line pass the copies
    // BurstForDrawInstHiddenLineDisplay makes (nothing without a set and a table to keep them),
    // otherwise an include of the reference's display.
    void AddToDrawInst(const ZVDrawInst* inst, bool passFlag, bool hlrPass, bool force,
                       ZVAtomSet<ZVEntity>* set = nullptr, ZVLiveRefTable* table = nullptr) const override;
    // Into the open segment (marked as reference display): copies of the entities the part shows
    // through references, placed as the reference shows them and carrying its own attributes, each
    // drawn there and added to `set`, which owns them from then on (they belong to no level and no
    // undo step: the caller forgets them). For each copy the table gets, under the copy's display
    // key, a live reference headed by this reference with the IDs of the nested references passed
    // and the entity's ID. Nested references are drawn the same way inside. Nothing while the
    // reference is suppressed or its part cannot be loaded; the referenced part is left as it was.
    void BurstForDrawInstHiddenLineDisplay(ZVAtomSet<ZVEntity>& set, ZVLiveRefTable& table);
    // The edges (MakeEdges) or bodies (MakeBodies) of what the part shows through references, moved
    // by the net matrix into this part. With `withAttribs` each shape carries its entity's
    // attributes with the reference's overrides in place of theirs; with `withLiveRef` and a table,
    // the live reference by which the entity is reached from `ref` (a chain ending in this
    // reference) or, without one, from this reference. Nothing while the reference is suppressed
    // or its part cannot be loaded.
    void MakeEdges(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs = false,
                   bool withLiveRef = false, const ZVIndirectEntRef* ref = nullptr,
                   ZVLiveRefTable* table = nullptr) const override;
    void MakeBodies(std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs, bool plain,
                    bool features, bool deepCopy, bool withLiveRef, const ZVIndirectEntRef* ref,
                    ZVLiveRefTable* table, bool skip) const override;

    // ---- display (ZVPartRefDisplay.cpp). Each display segment holds "PartRef" (the include of
    // the referenced part's reference display), "HiddenBoundingBox" (that part's box, shown by
    // its hard edges while hidden) and "SuppressedBoundingBox" (the stored box, shown while
    // suppressed or not loadable).
    int AddToHDB(bool ref) override;
    void OnUpdate() override;
    // The modelling matrix of the included part and its box: the unit scale (GetScale).
    void UpdateScale();
    bool OnAddToDocument(ZVDocumentContext* doc) override;
    // Rigid transforms move and turn the reference as any entity; any other kind (scale, mirror,
    // distortion) moves and turns it with its origin and axes but never scales or mirrors its part.
    int XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
              std::vector<ZVCoord>* points2) override;
    bool IsHidden() const { return hidden_; }
    bool IsSuppressed() const { return suppressed_; }
    bool IsExploded() const { return exploded_; }
    void live_to_ghost() override;  // a deleted reference leaves its part's registry
    void ghost_to_live() override;  // and joins it again when the delete is undone

private:
    friend class ZVPartDoc;  // lets its references go when it closes

    // The reference joins the registry of the part it shows (and leaves that of the part it
    // showed before), so that the part knows who shows it; null lets go.
    void BindPart(ZVPartDoc* part);
    // The part found by the path, with the cycle test, registered; `evenSuppressed` finds it for
    // a suppressed reference too. 0, or 29 with the reason in loadFailure_.
    int FindPart(bool evenSuppressed);
    // The referenced part went away: the reference shows nothing until it finds a part again.
    void ForgetReferencedPart() {
        part_ = nullptr;
        cache_.clear();
    }

    std::string name_;
    std::string path_;
    bool relative_ = false;
    bool hidden_ = false;
    bool suppressed_ = false;
    bool exploded_ = false;
    bool hasExplodedOffset_ = false;
    bool fixedRotation_ = true;
    ZVCoord explodedOffset_{0, 0, 0};
    ZVCoord planePosition_{0, 0, 0};
    g_ptr<ZVPlane> plane_{kPtrStandard};
    g_ptr<ZVLocation> positionLoc_{7};
    g_ptr<ZVLocation> rotationLoc_{7};
    double rotation_ = 0.0;
    std::vector<std::string> standardProps_;
    std::vector<std::string> userProps_;
    ZVCoord boxMin_{0, 0, 0};
    ZVCoord boxMax_{0, 0, 0};
    bool ignored_ = false;     // missing and ignored for this run; not stored
    std::string loadFailure_;  // why the last load failed; not stored
    bool inCycle_ = false;     // the last load failed because the part shows this one; not stored
    mutable std::unordered_map<std::uint32_t, std::uint64_t> cache_;  // IDs looked up, to serials

    // The copy Burst and BurstTo share: the new levels, already below `into`, in `made`.
    int BurstCommon(ZVLevel& into, std::vector<ZVLevel*>& made);
    void BurstForDrawInstHiddenLineDisplay(ZVAtomSet<ZVEntity>& set, ZVLiveRefTable& table, const ZVPartRef& top,
                                           const std::vector<std::uint32_t>& chain);
    void MakeCommon(bool bodies, std::vector<ZVModellerShape>& list, const ZVDrawInst* inst, bool withAttribs,
                    bool plain, bool withLiveRef, const ZVIndirectEntRef* ref, ZVLiveRefTable* table,
                    bool skip) const;
    ZVMatrix PlacementMatrix() const;  // unit scale and exploded offset only
    ZVMatrix PlaneMatrix() const;      // the plane's world matrix; identity without a plane
    ZVMatrix SegmentMatrix() const;    // the entity matrix moved by the exploded offset when exploded
    // Reads the location into `out` (false when it gives no point), deleting a lost one and
    // dropping a plain one.
    bool ReadLocation(g_ptr<ZVLocation>& location, ZVCoord& out);
    void SetLocation(g_ptr<ZVLocation>& slot, ZVLocation* location, bool keep);
    void SetOverrideIndices() const;  // user indices 17-20 on the open segment
    long GetPartRefKey();             // the referenced part's reference display, loading it
    long GetPartBoxKey();             // a segment holding that display's box
    // The stored box becomes the box of the part as it is drawn (`shown`, its reference display),
    // so that a save, a suppression or a part missing later shows where it was. The box is no
    // undo change: undo keeps the live box.
    void KeepPartBox(long shown);
    void UpdateSuppressState();
    void ReportCycle() const;
    std::map<long, long> boxKeys_;  // reference display -> box segment; not stored

    ZVPartDoc* part_ = nullptr;
};
