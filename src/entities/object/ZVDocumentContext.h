#pragma once
// The part document as the objects of the model see it: what an entity, a level, a plane or a macro
// variable asks of the document it lies in. It lets the ground floor of the model (and every floor
// below the document) reach the document without depending on the floor where the document lives;
// ZVPartDoc implements it, and an object finds it through its parent chain
// (ZVBase::GetDocumentContext). Not for owning or deleting the document.
#include "modeller/display/ZVModellerMesh.h"

#include <string>
#include <vector>

class ZVBase;
class ZVCoord;
class ZVDrawInst;
class ZVEntity;
class ZVLevel;
class ZVMatrix;
class ZVModellerPart;
class ZVPartDoc;
class ZVPartReference;
class ZVPartVariables;
class ZVSolid;
class ZVStore;
struct ZVNoteAttrib;

class ZVDocumentContext {
public:
    // The document itself, handed on unopened to the floors above that work with it directly.
    virtual ZVPartDoc* PartDocument() = 0;
    // True while the document is being destroyed: the ghosts made then leave their display alone.
    virtual bool IsDestroying() const = 0;

    // ---- store and undo
    // The store that commands act on: with `inContext`, that of the part being edited in context.
    virtual ZVStore& GetGDoc(bool inContext = true) const = 0;
    // The document that owns that store: with `inContext`, the part being edited in context. Its
    // NoteState closes the store's undo steps.
    virtual ZVDocumentContext& GetDocContext(bool inContext = true) = 0;
    // Closes an undo step of this part.
    virtual void NoteState(bool record = true) = 0;
    virtual bool CanUndoRedo(bool undo) const = 0;
    // Makes the current state the oldest one: nothing before it can be undone any more.
    virtual void PurgeUndo(bool) = 0;
    // The outermost change scope on the store closed, keeping its changes or not.
    virtual void ChangeScopesClosed(bool kept) { (void)kept; }
    // Redraws every view of the part (after a rejected transaction).
    virtual void UpdateAllViews() = 0;

    // ---- solids: the modeller part that holds the document's bodies; null while it has none.
    virtual ZVModellerPart* GetModellerPart() = 0;
    // Reads a solid's body from the part file (late loading): true when the solid has one.
    virtual bool RestoreSolid(ZVSolid& solid) = 0;
    // How solid faces are faceted: the part's surface and normal deviations and maximum edge length.
    virtual ZVModellerMeshParams GetFacetParams() const { return {}; }
    // A level was shown: the solids of the shown levels that lack facets are faceted, in one undo step,
    // when some view renders and faces are faceted on demand only. True when any face was faceted.
    virtual bool FacetShownSolids() { return false; }
    // Tells everything on the part's drawing sheets that watches solids (ZVSolidWatcher) that the
    // solid's body changed; the number told.
    virtual int TellSolidWatchers(ZVSolid* solid) { (void)solid; return 0; }
    // Reads the bodies of the solids among the entities that late loading left unread.
    virtual void LoadSolidBodies(const std::vector<ZVEntity*>& entities) { (void)entities; }
    // With late loading on, each displayed level of the set reads the bodies of its solids that are
    // still in the part file.
    virtual void LoadAllSolids(const std::vector<ZVLevel*>& levels) { (void)levels; }
    // The solids states (ZVPartSolids) that an operation changing bodies runs in: one undo step, and
    // on failure the bodies as they were. 0, or -1 (also for a part without solids).
    virtual int BeginSolidsState() { return -1; }
    virtual int EndSolidsState(const std::string& name, bool noteState) {
        (void)name, (void)noteState;
        return -1;
    }
    virtual int AbortSolidsState() { return -1; }
    // Enters a solid made outside InsertBody (a copy, on a level already) into the part's solids.
    virtual void AddSolid(ZVSolid* solid) { (void)solid; }

    // ---- the part database: entity IDs, groups and copious names. Each asks the part's database
    // and does nothing (or answers none) while the part has none.
    // The entity joins the part's ID table; an ID taken already gives it a new one.
    virtual void AddEntity(ZVEntity* entity) = 0;
    // Whether the ID table holds the entity under its ID (ghosts included).
    virtual bool ContainsEntity(const ZVEntity* entity) const = 0;
    // The entity is about to be destroyed (no undo can bring it back): its ID is free again.
    virtual void EntityGone(const ZVEntity* entity) = 0;
    // The name of group `number` (1..127); null when the part has no such group.
    virtual const char* GetGroupName(int number) const = 0;
    // The entity joins or leaves the member list of group `number`; false when the part has no
    // such group. The entity's own group code is the caller's to set.
    virtual bool AddGroupMember(int number, ZVEntity* entity) = 0;
    virtual bool RemoveGroupMember(int number, ZVEntity* entity) = 0;
    // AddGroupMember for many entities in one pass.
    virtual bool AddGroupMembers(int number, const std::vector<ZVEntity*>& entities) = 0;
    // The name registered for a copious type code; null when none is.
    virtual const char* LookupCopiousName(unsigned short code, bool = false) const = 0;

    // ---- colours: the part's value (0x00BBGGRR) of a colour index, palette or named colour; with
    // `inContext`, that of the part being edited in context.
    virtual unsigned long GetColorValue(unsigned char colour, bool inContext = false) const = 0;

    // ---- units: a length in inches in the part's units.
    virtual double ConvertInchToCurrentUnit(double inches) const = 0;

    // ---- the active note attributes (false, `out` untouched, where there are none)
    virtual bool GetActiveNoteAttrib(ZVNoteAttrib& out) const {
        (void)out;
        return false;
    }

    // ---- active space and display
    // Whether the document shows a layout rather than the model.
    virtual bool InLayoutMode() const = 0;
    // The drawing instances of the active layout while that layout is displayed; none in the model.
    virtual void GetActiveLayoutInstances(std::vector<ZVDrawInst*>& out) const = 0;
    // An entity of the part moved to another attribute segment: the part references that show this
    // part inside other parts move their display of it too.
    virtual void EntityMovedToNewSegment(const ZVEntity* entity) = 0;
    // A construction plane of the part changed: when it is the active one, the document brings its
    // construction-plane display in step.
    virtual void CPlaneChanged(const ZVBase* plane) = 0;
    // A world point (of the active space) in the display axes of the active construction plane,
    // as verify texts show "in the construction plane".
    virtual void WorldToCPlaneDisplay(ZVCoord& p) const = 0;

    // ---- in-context editing
    virtual bool InContextEditing() const = 0;
    // The part references from this part to the part being edited in context, outermost first
    // (element 0 lies in this part); a deleted one reads as null.
    virtual std::vector<ZVPartReference*> GetInContextChain() const = 0;
    // A matrix from the display space of this part into the active space (of the edited part).
    virtual void DisplayToActive(ZVMatrix& m) const = 0;

    // ---- undo states: the number of the last state noted, and the one the running command will note.
    // Results stamped with the pending number hold until the next command changes the part.
    virtual unsigned long GetStateNumber() const { return 0; }
    virtual unsigned long GetPendingStateNumber() const { return 0; }

    // ---- files: the path of the design file that holds the part, as it was opened or last saved;
    // empty for a part outside a design file or one never saved. File notes resolve relative paths
    // against its folder.
    virtual std::string GetDesignFilePath() const { return {}; }

    // ---- macro variables ("%" names) of the part: with `inContext`, those of the part being edited
    // in context.
    virtual ZVPartVariables& GetVariables(bool inContext = true) = 0;

protected:
    ~ZVDocumentContext() = default;
};
