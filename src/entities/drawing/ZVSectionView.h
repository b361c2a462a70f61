#pragma once
// A section view: a drawing view that owns the 2D geometry made by cutting chosen solids along a
// cutting-plane line. It names the line, the solids it cuts and the solids it shows whole, holds one
// plane record per straight segment of the line, the maps from model entities to the entities made
// from them, a hatch per cut solid, two notes below its border, and whether it must be cut again
// before it is shown. This file holds the record: its fields, streams and the operations that only
// keep it; the cut, its output, hatching and the notes' placing build on it.
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/annotations/ZVSectionViewLink.h"
#include "entities/drawing/ZVAtomPairList.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/ZVAttrib.h"
#include "entities/solids/ZVSolid.h"
#include "entities/text/ZVNote.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

struct ZVNoteAttrib;

// One straight segment's part of a section view: the maps from live model entities to the entities
// made from their edges (visible and exterior, off and on the cut face). The entities are members of
// the view; a plane draws nothing itself, and picking it works on the whole view.
class ZVSectionViewPlane : public zv_stored<ZVSectionViewPlane, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSectionViewPlane", "SVP", 2};
    enum MapKind { Visible = 0, Exterior = 1, VisibleHatch = 2, ExteriorHatch = 3 };
    using EdgeMap = ZVAtomPairList<ZVEntity, ZVEntity>;

    ZVSectionViewPlane() = default;
    explicit ZVSectionViewPlane(ZVBase* parent) : zv_stored(parent) {}
    ZVSectionViewPlane(const ZVSectionViewPlane& other);

    // Version 2 is written; version 1's maps are read and dropped.
    void stream(g_stream& s) override;
    std::string GetTypeString() const override;
    // The entity's rows, then the four maps.
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Picking a plane edits or moves its whole view.
    Events Edit(const ZVCoord& pick) override;
    Events Move(const ZVCoord& pick) override;
    int Export(ZVStdioFile*, unsigned char, int) override { return -1; }
    int Import(ZVStdioFile*, unsigned char, int) override { return -1; }

    EdgeMap& Map(MapKind kind) { return maps_[kind]; }
    const EdgeMap& Map(MapKind kind) const { return maps_[kind]; }
    // The values of all four maps, visible, exterior, visible hatch, exterior hatch.
    void GetPHLEntities(std::vector<ZVEntity*>& out) const;
    // 0: the visible and visible hatch edges, 1: the exterior and exterior hatch edges take the
    // attribute's set fields, and their model entity's own values for the fields left unset.
    void SetSubAttrib(int index, const ZVEntityAttrib& attrib) override;
    // Planes follow their view: no transform works on a plane by itself.
    bool AllowsXForm() const { return false; }

private:
    EdgeMap maps_[4];
};

// Set while a new view's first cut runs, and whether cuts hatch at all.
extern bool g_bCreatingSectionView;
extern bool g_bDrawHatches;

// Sets a flag for a scope and puts back the value it found, however the scope ends.
class ZVSectionFlagScope {
public:
    ZVSectionFlagScope(bool& flag, bool value) : flag_(flag), previous_(flag) { flag_ = value; }
    ~ZVSectionFlagScope() { flag_ = previous_; }
    ZVSectionFlagScope(const ZVSectionFlagScope&) = delete;
    ZVSectionFlagScope& operator=(const ZVSectionFlagScope&) = delete;

private:
    bool& flag_;
    bool previous_;
};

class ZVSectionView;

// The drag of a whole section view, registered by the application.
class ZVSectionViewMoves {
public:
    virtual ~ZVSectionViewMoves() = default;
    virtual Events Move(ZVSectionView& view, const ZVCoord& pick) = 0;
    static ZVSectionViewMoves* Get() { return Slot(); }
    static void Set(ZVSectionViewMoves* moves) { Slot() = moves; }

private:
    static ZVSectionViewMoves*& Slot() {
        static ZVSectionViewMoves* moves = nullptr;
        return moves;
    }
};

class ZVSectionView : public zv_stored<ZVSectionView, ZVDrawInst>, public ZVSectionViewLink {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "ZVSectionView", "SV", 4};
    // Set while a view is dragged into place: its dependents wait until it lands.
    static inline bool m_bAnimatingSectionView = false;

    ZVSectionView();  // for the reader
    ZVSectionView(ZVBase* parent, const ZVEntityAttrib& attrib, ZVDrawInst* primary, ZVCuttingPlaneLine* line,
                  bool projected = true, bool drawHLR = true);
    ZVSectionView(const ZVSectionView& other);

    // Versions 1 to 4 are read; version 4 is written. Older records gain the all-entity list from
    // what they hold; a record whose pointers name objects of the wrong kind is refused.
    void stream(g_stream& s) override;
    void post_old_to_new() override;
    std::string GetTypeString() const override;
    // The instance's rows, then the section view's fields.
    int AddToTree(ZVDoctorNode* node, int item) const override;
    // Tells the dependents, unless a view is being dragged; a failure is reported (10960) and the
    // view stays as it is.
    void UpdateAll() const override;
    // The instance's display (the cut's members and the border; no model levels), then the title
    // notes, which are the view's own children below its border.
    int AddToHDB(bool ref) override;
    void RemovedFromHDB(bool ref) override;
    // Hatches are the view's own: they are never listed as its references.
    void GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const override;

    ZVDrawInst* GetPrimaryInstance() const { return primary_.get(); }
    ZVCuttingPlaneLine* GetCuttingPlaneLine() const { return line_.get(); }
    // Sets the line; a line (not null) sizes the planes to its segments: the first planes stay, the
    // surplus goes, new slots get new planes, added to the document when the view is in one.
    void SetCuttingPlaneLine(ZVCuttingPlaneLine* line);
    std::size_t GetNumPlanes() const { return planes_.size(); }
    ZVSectionViewPlane* GetPlane(std::size_t index) const {
        return index < planes_.size() ? planes_.at(index) : nullptr;
    }
    // A new plane at `index` (at most the count: the count appends); nothing past it.
    void InsertPlane(std::size_t index);
    // Takes out the plane at `index`; nothing past the last.
    void DeletePlane(std::size_t index);

    // ---- what the cutting-plane line tells its view
    void InsertPlane(int index) override {
        if (index >= 0) InsertPlane(static_cast<std::size_t>(index));
    }
    void DeletePlane(int index) override {
        if (index >= 0) DeletePlane(static_cast<std::size_t>(index));
    }
    // The line changed: the view is cut again at once when it names solids (a failure leaves recut
    // pending), and a projected view slides along the projection line to stay across it.
    void OnCuttingPlaneLineChanged() override;
    void SetText2(const std::string& text) override { SetText2(text, nullptr); }
    // A pick inside the box of the first note, else of the second, moves that note; any other pick
    // moves the whole view through the registered drag (a projected view along its projection
    // line), or as a drawing view moves without one. 13 without a document.
    Events Move(const ZVCoord& pick) override;
    // The section view's own sheet (not a drawing view's) as one undo step: 0 after OK; 13, with
    // nothing changed, after Cancel or without a document.
    Events Edit(const ZVCoord& pick) override;

    std::vector<ZVSolid*> GetSectionedSolids() const { return sectioned_.elements(); }
    std::vector<ZVSolid*> GetOtherSolids() const { return others_.elements(); }
    // Replaces the cut solids; the hatch of a solid no longer cut leaves the members (its map entry
    // stays, so that the solid gets it back if it is cut again).
    void SetSectionedSolids(const std::vector<ZVSolid*>& solids);
    void RemoveSectionedSolid(ZVSolid* solid);
    void SetOtherSolids(const std::vector<ZVSolid*>& solids);
    // A changed solid of this view marks it for a new cut.
    void OnSolidChanged(const ZVSolid* solid);
    // Takes every member out and drops the planes.
    void ResetGeometry();
    void SetHalfHeightAndWidth(double halfHeight, double halfWidth);

    ZVHatch* GetHatch(const ZVSolid* solid) const { return hatches_.find(solid); }
    void AddHatchMapping(ZVSolid* solid, ZVHatch* hatch);
    std::size_t GetNumHatches() const { return hatches_.size(); }
    // Empties the hatch map; the hatch entities go at the next cut as no longer made.
    void ClearHatches();

    ZVNote* GetFirstNote() const { return note1_.get(); }
    ZVNote* GetSecondNote() const { return note2_.get(); }
    // Sets the text of the first note ("SECTION") or the second ("A-A"), making the note with the
    // attributes given, or the document's active note attributes (for the second note at twice their
    // height), centred on its anchor. An empty text deletes the note.
    void SetText1(const std::string& text, const ZVNoteAttrib* attrib = nullptr);
    void SetText2(const std::string& text, const ZVNoteAttrib* attrib);
    std::string GetText1() const;
    std::string GetText2() const;
    bool HasNotes() const { return note1_.get() || note2_.get(); }
    // How far each note's anchor lies from its ideal place (z 0); a missing note, or one anchored at
    // the origin, leaves its offset as it was.
    void CalcNoteUserOffsets(ZVCoord& offset1, ZVCoord& offset2) const;
    // Puts each note at its ideal place plus its offset.
    void PositionNotes(const ZVCoord& offset1, const ZVCoord& offset2);
    // The members and then the notes, released onto the view's level (hatches keep their borders as
    // they are), and the cutting-plane line no longer names the view. A burst (not `keep`) of a view
    // with dimensions asks 15041 first while dimensions must stay associative; No answers 15 and
    // changes nothing. Nothing flattened is added: the view's geometry is its members.
    int ModelizeTo(std::vector<ZVEntity*>& out, bool keep) override;
    // ModelizeTo, then the view goes, whatever `keep` says (unless the burst was declined).
    int Modelize(bool keep) override;
    // A note deleted elsewhere is no longer the view's.
    void Reparenting(ZVBase* child) override;

    bool IsProjected() const { return projected_; }
    bool DrawHLR() const { return drawHLR_; }
    bool IsPartialView() const { return partial_; }
    bool IsRecutPending() const { return recutPending_; }
    void SetProjected(bool on);
    void SetDrawHLR(bool on);
    void SetPartialView(bool on);
    void SetRecutPending(bool on);

    const ZVAttrib& GetVisibleAttrib() const { return visibleAttrib_; }
    const ZVAttrib& GetExteriorAttrib() const { return exteriorAttrib_; }
    const ZVAttrib& GetHatchAttrib() const { return hatchAttrib_; }
    double GetHatchSpacing() const { return hatchSpacing_; }
    // Spacing outside 0.001 to 1000 (or not a number) is refused: false, nothing changes.
    bool SetHatchSpacing(double spacing);

    ZVSectionViewPlane::EdgeMap& VisibleEdges() { return visibleEdges_; }
    ZVSectionViewPlane::EdgeMap& ExteriorEdges() { return exteriorEdges_; }
    // Every entity the last cut made (generated edges and hatches).
    std::vector<ZVEntity*> GetAllEntities() const { return allEnts_.elements(); }
    bool add_all_ent(ZVEntity* e) { return allEnts_.insert(e); }
    std::size_t all_ent_list_size() const { return allEnts_.size(); }

    // Sub-attributes 0 (visible edges), 1 (exterior edges) and 2 (hatches); other indexes read and
    // change nothing. Setting one stores it and gives it to every entity of its kind: the fields it
    // sets, and for the fields it leaves unset the model entity's (the solid's for a hatch) own.
    void GetSubAttrib(int index, ZVEntityAttrib& out) const override;
    void SetSubAttrib(int index, const ZVEntityAttrib& attrib) override;

    // ---- the cut (ZVSectionViewCut.cpp)
    // How far a cut's modeller work has come: the line's label, the segment being cut (from 1) and
    // how many there are.
    struct CutProgress {
        std::string label;
        std::atomic<int> plane{0};
        int planes = 0;
    };
    // While it is set, a cut hands its modeller work to a worker thread and calls the waiter, which
    // keeps the window alive (repaints, shows the progress) until `finished` answers true, and
    // answers false when the user stops the cut (Escape): the cut then fails and changes nothing.
    // Without a waiter the work runs where the cut was called.
    using CutWaiterFn =
        std::function<bool(const CutProgress& progress, const std::function<bool()>& finished)>;
    static CutWaiterFn& CutWaiter() {
        static CutWaiterFn waiter;
        return waiter;
    }
    // Cuts the sectioned solids along every usable segment of the line, draws what the pieces and the
    // other solids show as members of the view (reusing the entities filed under the same model
    // entity), closes the gaps of the cut faces' borders, hatches them and places the notes again.
    // 0, with recut pending cleared; 29 when nothing could be cut (no line, no usable segment, no
    // body, a failed modeller operation: the view is left as it was, recut pending kept). A view
    // without any solid deletes itself (29) and must not be used afterwards. `centre`, when given,
    // gets the centre of the pieces in model coordinates; `flatten` lays the entities in the view's
    // plane. The modeller works on copies: the solids' bodies are never changed.
    Events CutSolids(ZVCoord* centre, bool flatten);
    // Cuts again when recut pending is set, keeping a projected view on its projection line, as one
    // step of the part. False when nothing was to be done or the cut failed.
    bool OnLoadLayout();
    // Cuts again where the view stands: the net matrix is the identity while the cut runs, then comes
    // back, slid along the cutting plane's normal through the new centre for a projected view. 0, or
    // the cut's failure; 29 without any solid, after which the view is gone.
    Events Recut(bool updateDependants);
    // Joins the loose ends of every cut face's border with short lines (first within each plane,
    // then between neighbouring planes on one perpendicular). The joining lines are filed with the
    // border they close and appended to `made`, when given.
    void CloseGaps(std::vector<ZVEntity*>* made = nullptr);
    // One hatch per sectioned solid over the borders of its cut faces: kept hatches take their new
    // borders, a solid without cut faces loses its hatch, a new one takes the next pattern and angle
    // of the cycle. Each hatch kept is added to `made`.
    void DrawXHatches(std::vector<ZVEntity*>& made);
    // The border entities of a solid's cut faces on every plane, in plane order.
    std::vector<ZVEntity*> GetHatchEdges(const ZVSolid* solid) const;

protected:
    // The notes' ideal anchors: side by side below the border, across the view's origin.
    void CalcIdealNoteCoords(ZVCoord& ideal1, ZVCoord& ideal2) const;

private:
    void InitRecord();
    // The frame notes are made and placed in: the identity, or without a primary instance the
    // cutting-plane line's axes.
    ZVMatrix NoteFrame() const;
    void SetNoteText(g_ptr<ZVNote>& note, const std::string& text, const ZVNoteAttrib* attrib, bool doubled);

    g_ptr<ZVDrawInst> primary_{kPtrStandard};
    g_ptr<ZVCuttingPlaneLine> line_{kPtrStandard};
    ZVAtomSet<ZVSolid> sectioned_{kPtrStandard};
    ZVAtomSet<ZVSolid> others_{kPtrStandard};
    ZVAtomSet<ZVSectionViewPlane> planes_{kPtrOwning};
    ZVAtomPairList<ZVSolid, ZVHatch> hatches_;
    g_ptr<ZVNote> note1_{kPtrStandard};
    g_ptr<ZVNote> note2_{kPtrStandard};
    bool projected_ = true;
    bool drawHLR_ = true;
    bool partial_ = false;
    bool recutPending_ = true;
    // A new view sets none of its pieces' attributes: each takes its model entity's own.
    ZVAttrib visibleAttrib_{0, 1, 1, 1, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit};
    ZVAttrib exteriorAttrib_{0, 1, 1, 1, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit};
    ZVAttrib hatchAttrib_{0, 1, 1, 1, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit, ZVAttrib::kInherit};
    double hatchSpacing_ = 0.25;
    ZVSectionViewPlane::EdgeMap visibleEdges_;
    ZVSectionViewPlane::EdgeMap exteriorEdges_;
    ZVAtomSet<ZVEntity> allEnts_{kPtrStandard};
    // While a cut runs: model coordinates into the view's, for what is measured against the line.
    ZVMatrix cutToView_;
    // The stored version a record was read at, for post_old_to_new; 0 once converted.
    std::uint16_t readVersion_ = 0;
    std::vector<ZVHatch*> oldHatches_;  // versions 1 and 2: hatches to make members
};
