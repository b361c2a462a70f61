// ZVSectionView and ZVSectionViewPlane: the records, their streams and the operations that keep them.
#include "entities/drawing/ZVSectionView.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/object/ZVActiveDocument.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/drawing/ZVSectionViewRules.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/solids/ZVSolid.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {

// A pointer array of older records: the count, then one pointer each.
template <typename T>
void ReadPointerArray(g_stream& s, std::vector<T*>& out) {
    std::uint32_t count = 0;
    s << count;
    // Stopping at the first stream error keeps a damaged count from running on. Null pointers are
    // left out, so the result can be shorter than the count.
    for (std::uint32_t i = 0; i < count && s.ok(); ++i) {
        g_ptr<T> p{kPtrStandard};
        s << p;
        if (T* t = p.get()) out.push_back(t);
    }
}

// A map's row with its size, and under it one row per pair: the key's node, then the value's.
template <typename K, typename V>
void AddPairsToTree(ZVDoctorNode* node, int parent, const char* label, const ZVAtomPairList<K, V>& pairs) {
    const auto elements = pairs.elements();
    const int row = node->InsertItem(label, parent, static_cast<unsigned long>(elements.size()));
    for (const auto& [k, v] : elements) {
        node->AddNode(row, k);
        node->AddNode(row, v);
    }
}

template <typename T>
void AddSetToTree(ZVDoctorNode* node, int parent, const char* label, const std::vector<T*>& items) {
    const int row = node->InsertItem(label, parent, static_cast<unsigned long>(items.size()));
    for (const T* t : items) node->AddNode(row, t);
}

}  // namespace

// While this is set, OnCuttingPlaneLineChanged marks the view for a new cut but does not run it.
bool g_bCreatingSectionView = false;
bool g_bDrawHatches = true;

// ---- ZVSectionViewPlane ------------------------------------------------------------------------

ZVSectionViewPlane::ZVSectionViewPlane(const ZVSectionViewPlane& other)
    : zv_stored(other), maps_{other.maps_[0], other.maps_[1], other.maps_[2], other.maps_[3]} {}

// The order of the maps is the stored format, the same for writing and reading, so a change here
// needs a new version number and a branch for the old one.
void ZVSectionViewPlane::stream(g_stream& s) {
    ZVEntity::stream(s);
    const std::uint16_t version = s.is_reading() ? s.type_version(Type) : Type.version();
    if (version >= 2) {
        for (EdgeMap& m : maps_) s << m;
        // Entries naming an entity that was not written (forgotten before the file was) drop.
        if (s.is_reading() && s.kind() == g_stream::file)
            for (EdgeMap& m : maps_) m.compact();
    } else {
        // Version 1 kept a solid map and one edge map that no later record uses.
        ZVAtomPairList<ZVEntity, ZVEntity> solids, edges;
        // Both maps are read into locals and dropped. They still have to be read, or whatever
        // follows in the stream would be read from the wrong place.
        s << solids << edges;
    }
}

std::string ZVSectionViewPlane::GetTypeString() const {
    return ZVWinApp::LoadString(10961);
}

int ZVSectionViewPlane::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    static constexpr const char* kLabels[4] = {"Visible Edges", "Exterior Edges", "Visible Hatch Edges",
                                               "Exterior Hatch Edges"};
    for (int k = 0; k < 4; ++k) AddPairsToTree(node, item, kLabels[k], maps_[k]);
    return 0;
}

// A pick inside a note's box moves that note alone; elsewhere it moves the view. The first note is
// tried before the second, so it wins where their boxes overlap. Edges count as inside and z is
// ignored: with a box from (2, 1) to (5, 2), a pick at (5, 1.5) moves the note.
Events ZVSectionView::Move(const ZVCoord& pick) {
    if (GetDocumentContext() == nullptr) return static_cast<Events>(13);
    for (ZVNote* note : {GetFirstNote(), GetSecondNote()}) {
        if (note == nullptr) continue;
        ZVCoord low, high;
        if (note->BBox(low, high, nullptr, nullptr) != 0) continue;
        if (pick.x() >= low.x() && pick.x() <= high.x() && pick.y() >= low.y() && pick.y() <= high.y())
            return note->Move(pick);
    }
    // A registered mover takes over the drag of the view itself; with none registered, the view
    // moves as a plain drawing view does.
    if (ZVSectionViewMoves* moves = ZVSectionViewMoves::Get()) return moves->Move(*this, pick);
    return ZVDrawInst::Move(pick);
}

Events ZVSectionView::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::SectionView, *this, static_cast<Events>(0));
}

// A plane hands edits and moves to the view it belongs to, so picking a plane acts on the whole
// view. The base class answers when the parent is not a section view.
Events ZVSectionViewPlane::Edit(const ZVCoord& pick) {
    if (auto* view = ZVSectionView::downcast(Parent())) return view->Edit(pick);
    return ZVEntity::Edit(pick);
}

Events ZVSectionViewPlane::Move(const ZVCoord& pick) {
    if (auto* view = ZVSectionView::downcast(Parent())) return view->Move(pick);
    return ZVEntity::Move(pick);
}

// Appends the values of the four maps without clearing out first. An entity filed in two maps is
// appended twice, so callers that need it once must collect into a set.
void ZVSectionViewPlane::GetPHLEntities(std::vector<ZVEntity*>& out) const {
    for (const EdgeMap& m : maps_)
        for (ZVEntity* e : m.values()) out.push_back(e);
}

// ---- ZVSectionView -----------------------------------------------------------------------------

ZVSectionView::ZVSectionView() {
    InitRecord();
}

// This stores the line but makes no planes for it; SetCuttingPlaneLine brings the plane list in
// step with the line.
ZVSectionView::ZVSectionView(ZVBase* parent, const ZVEntityAttrib& attrib, ZVDrawInst* primary,
                             ZVCuttingPlaneLine* line, bool projected, bool drawHLR)
    : zv_stored(parent, attrib), projected_(projected), drawHLR_(drawHLR) {
    primary_ = primary;
    line_ = line;
    InitRecord();
}

// readVersion_ and oldHatches_ are not copied, since they carry data only from reading a file to
// post_old_to_new. The notes, the primary view and the line are the same objects the source points
// at.
ZVSectionView::ZVSectionView(const ZVSectionView& other)
    : zv_stored(other),
      sectioned_(other.sectioned_),
      others_(other.others_),
      planes_(other.planes_),
      hatches_(other.hatches_),
      projected_(other.projected_),
      drawHLR_(other.drawHLR_),
      partial_(other.partial_),
      recutPending_(other.recutPending_),
      visibleAttrib_(other.visibleAttrib_),
      exteriorAttrib_(other.exteriorAttrib_),
      hatchAttrib_(other.hatchAttrib_),
      hatchSpacing_(other.hatchSpacing_),
      visibleEdges_(other.visibleEdges_),
      exteriorEdges_(other.exteriorEdges_),
      allEnts_(other.allEnts_) {
    primary_ = other.primary_.get();
    line_ = other.line_.get();
    note1_ = other.note1_.get();
    note2_ = other.note2_.get();
}

void ZVSectionView::InitRecord() {
    // Section views always show their cut bodies with hidden lines removed and not drawn.
    (void)SetRendering(ZVS::RenderHiddenLinesOff);
}

// Writing takes the newest layout, reading the one of the stored version. Attributes and spacing
// came with version 2, solid sets and edge maps with 3, allEnts_ with 4. What an older record
// lacks is filled in later by post_old_to_new, once the whole record has been read.
void ZVSectionView::stream(g_stream& s) {
    ZVDrawInst::stream(s);
    const std::uint16_t version = s.is_reading() ? s.type_version(Type) : Type.version();
    s << primary_ << line_;
    if (version >= 3) {
        s << sectioned_ << others_ << planes_ << hatches_;
    } else {
        // Older records are gathered in locals first and moved into the members once the stream is
        // known to be good, so a read that breaks off does not leave half-filled solid sets.
        std::vector<ZVSolid*> sectioned, others;
        ReadPointerArray(s, sectioned);
        ZVAtomPairList<ZVSolid, ZVHatch> oldHatches;
        if (version == 2) {
            s << planes_;
            ReadPointerArray(s, others);
        } else {
            ZVAtomPairList<ZVEntity, ZVEntity> entities;  // dropped
            ZVAtomPairList<ZVSolid, ZVSolid> solids;      // its values are the other solids
            s << planes_ << entities << solids;
            for (ZVSolid* solid : solids.values()) others.push_back(solid);
        }
        s << oldHatches;
        if (s.is_reading() && s.ok()) {
            sectioned_.clear();
            for (ZVSolid* solid : sectioned) sectioned_.insert(solid);
            others_.clear();
            for (ZVSolid* solid : others) others_.insert(solid);
            hatches_.clear();
            oldHatches_.clear();
            // Each hatch goes into the map, to be found by its solid, and into oldHatches_, from
            // which post_old_to_new adds it to the view's entity list.
            for (const auto& [solid, hatch] : oldHatches.elements()) {
                hatches_.insert(solid, hatch);
                oldHatches_.push_back(hatch);
            }
        }
    }
    s << note1_ << note2_;
    s << projected_ << drawHLR_ << partial_ << recutPending_;
    if (version >= 2) {
        s << visibleAttrib_ << exteriorAttrib_ << hatchAttrib_ << hatchSpacing_;
    }
    if (version >= 3) s << visibleEdges_ << exteriorEdges_;
    if (version >= 4) s << allEnts_;
    // Only a read from a file sets readVersion_, so other kinds of stream do not start the
    // conversion in post_old_to_new.
    if (s.is_reading() && s.kind() == g_stream::file) {
        readVersion_ = version;
        // A stored spacing of 0, -1, infinity or NaN becomes 0.25. The finite test is needed
        // because infinity and NaN both pass the comparison with zero.
        if (!std::isfinite(hatchSpacing_) || hatchSpacing_ <= 0.0) hatchSpacing_ = 0.25;
        hatches_.compact();
        visibleEdges_.compact();
        exteriorEdges_.compact();
    }
}

// Brings views read from versions 1 to 3 up to the present form: the border is hidden and allEnts_
// is built from the other records. Zero means the view did not come from a file, and version 4
// stored allEnts_ itself, so both leave after the base class has done its part.
void ZVSectionView::post_old_to_new() {
    ZVDrawInst::post_old_to_new();
    const std::uint16_t version = readVersion_;
    // Cleared before the work starts, so that a second call converts nothing.
    readVersion_ = 0;
    if (version == 0 || version >= 4) return;
    ShowBorder(false);
    if (version <= 2) {
        // Hatches of versions 1 and 2 become ordinary members of the view here.
        for (ZVHatch* hatch : oldHatches_) add_entity(hatch);
        // A version 2 record has no edge maps of the view's own, so the lines, arcs, splines and
        // conics among its members are entered by their type. Members of other types, such as
        // dimensions, stay out of the set.
        if (version == 2)
            for (ZVEntity* e : entities())
                if (ZVLine::downcast(e) || ZVArc::downcast(e) || ZVNURBSpline::downcast(e) ||
                    ZVConic::downcast(e))
                    allEnts_.insert(e);
    }
    oldHatches_.clear();
    for (ZVEntity* e : visibleEdges_.values()) allEnts_.insert(e);
    for (ZVEntity* e : exteriorEdges_.values()) allEnts_.insert(e);
    for (ZVSectionViewPlane* plane : planes_.elements()) {
        std::vector<ZVEntity*> made;
        plane->GetPHLEntities(made);
        for (ZVEntity* e : made) allEnts_.insert(e);
    }
    for (ZVHatch* hatch : hatches_.values()) allEnts_.insert(hatch);
}

std::string ZVSectionView::GetTypeString() const {
    return ZVWinApp::LoadString(10955);
}

int ZVSectionView::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVDrawInst::AddToTree(node, item);
    const int data = node->InsertItem("Section View", item);
    node->AddNode(node->InsertItem("Primary Instance", data), primary_.get());
    node->AddNode(node->InsertItem("Cutting Plane Line", data), line_.get());
    AddSetToTree(node, data, "Sectioned Solids", sectioned_.elements());
    AddSetToTree(node, data, "Other Solids", others_.elements());
    AddSetToTree(node, data, "Section View Planes", planes_.elements());
    AddPairsToTree(node, data, "Hatches", hatches_);
    node->AddNode(node->InsertItem("First Note", data), note1_.get());
    node->AddNode(node->InsertItem("Second Note", data), note2_.get());
    node->InsertItem("Projected View", data, projected_ ? 1 : 0);
    node->InsertItem("Draw HLR", data, drawHLR_ ? 1 : 0);
    node->InsertItem("Partial View", data, partial_ ? 1 : 0);
    visibleAttrib_.AddToTree(node, data, "Visible Attr");
    exteriorAttrib_.AddToTree(node, data, "Exterior Attr");
    hatchAttrib_.AddToTree(node, data, "Hatch Attr");
    node->InsertItem("Hatch Spacing", data, hatchSpacing_);
    AddPairsToTree(node, data, "Visible Edges", visibleEdges_);
    AddPairsToTree(node, data, "Exterior Edges", exteriorEdges_);
    return 0;
}

// Does nothing while a view is being dragged. A standard exception ends in a message box rather
// than reaching callers such as OnCuttingPlaneLineChanged.
void ZVSectionView::UpdateAll() const {
    if (m_bAnimatingSectionView) return;
    try {
        UpdateAllReferencesOnce();
    } catch (const std::exception&) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, 10960);
    }
}

// The notes hang on pointers of their own, so their references are added to those the base class
// collects. The pairs made by hatches are taken out last, when the list is complete.
void ZVSectionView::GetReferences(std::vector<std::pair<ZVBase*, const ZVEntity*>>& pairs) const {
    ZVDrawInst::GetReferences(pairs);
    if (const ZVNote* n = note1_.get()) n->GetReferences(pairs);
    if (const ZVNote* n = note2_.get()) n->GetReferences(pairs);
    std::erase_if(pairs, [](const auto& p) { return ZVHatch::downcast(p.first) != nullptr; });
}

// Makes the number of planes match the line by trimming or adding at the end, so the planes in
// front keep their index and their maps. With three planes, a line of two drops index 2 and a line
// of five adds indexes 3 and 4. A null line leaves the planes alone.
void ZVSectionView::SetCuttingPlaneLine(ZVCuttingPlaneLine* line) {
    backup();
    line_ = line;
    if (!line) return;
    // A negative count must become 0 before the cast, or it would turn into a huge unsigned number
    // and the loop below would add planes almost without end.
    const std::size_t want = static_cast<std::size_t>(std::max(0, line->GetNumPlanes()));
    while (planes_.size() > want) planes_.erase_at(planes_.size() - 1);
    while (planes_.size() < want) InsertPlane(planes_.size());
}

// An index equal to the number of planes appends; a larger one is ignored. The geometry is backed
// up before the list changes so that undo can bring the old list back.
void ZVSectionView::InsertPlane(std::size_t index) {
    if (index > planes_.size()) return;
    backup_view_geometry();
    ZVSectionViewPlane* plane = nullptr;
    if (ZVStore* store = molecule())
        plane = store->create<ZVSectionViewPlane>(this);
    else
        plane = new ZVSectionViewPlane(this);  // owned by planes_ from here
    planes_.insert_at(plane, index);
    if (ZVDocumentContext* doc = GetDocumentContext()) doc->AddEntity(plane);
}

void ZVSectionView::DeletePlane(std::size_t index) {
    if (index >= planes_.size()) return;
    backup_view_geometry();
    // The pointer is fetched before the erase, because afterwards the index names the next plane
    // or none.
    ZVSectionViewPlane* plane = planes_.at(index);
    planes_.erase_at(index);
    if (plane) g_forget(plane);
}

// Replaces the set and removes the hatches of solids that dropped out. Going from A and B to B and
// C removes the hatch of A and keeps that of B; C gets none here, since hatches are entered
// through AddHatchMapping.
void ZVSectionView::SetSectionedSolids(const std::vector<ZVSolid*>& solids) {
    backup();
    sectioned_.clear();
    for (ZVSolid* solid : solids) sectioned_.insert(solid);
    for (const auto& [solid, hatch] : hatches_.elements())
        if (!sectioned_.contains(solid)) remove_entity(hatch);
}

void ZVSectionView::RemoveSectionedSolid(ZVSolid* solid) {
    if (!sectioned_.erase(solid)) return;
    if (ZVHatch* hatch = hatches_.find(solid)) remove_entity(hatch);
}

void ZVSectionView::SetOtherSolids(const std::vector<ZVSolid*>& solids) {
    backup();
    others_.clear();
    for (ZVSolid* solid : solids) others_.insert(solid);
}

// Marks the view for a new cut without running it, unlike a change of the cutting plane line.
// Solids the view neither cuts nor shows are ignored.
void ZVSectionView::OnSolidChanged(const ZVSolid* solid) {
    if (!solid || (!sectioned_.contains(solid) && !others_.contains(solid))) return;
    SetRecutPending(true);
}

// Empties the drawn result but keeps the solid sets, the line and the notes, which a new cut
// needs. Planes go from the last to the first, so no remaining index shifts.
void ZVSectionView::ResetGeometry() {
    backup_view_geometry();
    entity_list_clear();
    while (!planes_.empty()) DeletePlane(planes_.size() - 1);
}

// The height comes first here, but SetHalfSizes takes the width first, so the arguments are
// swapped on purpose.
void ZVSectionView::SetHalfHeightAndWidth(double halfHeight, double halfWidth) {
    (void)SetHalfSizes(halfWidth, halfHeight);
}

bool ZVSectionView::SetHatchSpacing(double spacing) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. Both
    // limits are allowed, and a refused value changes neither the view nor its hatches.
    if (!(spacing >= 0.001 && spacing <= 1000.0)) return false;
    backup();
    hatchSpacing_ = spacing;
    for (ZVHatch* hatch : hatches_.values()) hatch->SetSpacing(spacing);
    return true;
}

// The old pair is erased first so that a solid maps to one hatch. The hatch it named is not
// removed from the view.
void ZVSectionView::AddHatchMapping(ZVSolid* solid, ZVHatch* hatch) {
    hatches_.erase_key(solid);
    hatches_.insert(solid, hatch);
}

// Forgets which hatch belongs to which solid; the hatches themselves stay among the view's
// entities.
void ZVSectionView::ClearHatches() {
    hatches_.clear();
}

void ZVSectionView::SetProjected(bool on) {
    backup();
    projected_ = on;
}

void ZVSectionView::SetDrawHLR(bool on) {
    backup();
    drawHLR_ = on;
}

void ZVSectionView::SetPartialView(bool on) {
    backup();
    partial_ = on;
}

void ZVSectionView::OnCuttingPlaneLineChanged() {
    backup_view_geometry();
    // Set ahead of the early returns below, so a view that is not cut now is still known to be out
    // of date.
    SetRecutPending(true);
    // A view still being made or dragged is cut when it lands; one without solids has nothing to cut.
    if (m_bAnimatingSectionView || g_bCreatingSectionView || molecule() == nullptr) return;
    if (sectioned_.empty() && others_.empty()) return;
    // References are updated only after a cut that succeeded; after a failure they keep what they
    // had.
    if (Recut(false) == 0) UpdateAll();
}

void ZVSectionView::SetRecutPending(bool on) {
    backup();
    recutPending_ = on;
}

// ---- modelizing ----------------------------------------------------------------------------------

int ZVSectionView::ModelizeTo(std::vector<ZVEntity*>& out, bool keep) {
    constexpr unsigned kBurstWarning = 15041;
    // Returned when the user answers no to the warning. Nothing has been changed by then, so the
    // view stays as it was.
    constexpr int kAbandoned = 15;
    // A copy of the list is taken because the view's own list changes while its members are
    // released.
    const std::vector<ZVEntity*> members = entities();
    if (!keep && ZVWinApp::DimsMustBeAssociative()) {
        const bool dimensions = std::any_of(members.begin(), members.end(),
                                            [](const ZVEntity* e) { return e->type().is_a("ZVDimension"); });
        if (dimensions && ZVWinApp::MessageBoxFormat(ZVMB::YesNo, kBurstWarning) != ZVID::Yes)
            return kAbandoned;
    }
    // The line forgets this view only if it is the one the line names; a line that names another
    // view keeps that link.
    if (ZVCuttingPlaneLine* line = line_.get(); line && line->GetSectionView() == this)
        line->SetSectionView(nullptr);
    std::vector<ZVEntity*> released = members;
    if (ZVNote* n = note1_.get()) released.push_back(n);
    if (ZVNote* n = note2_.get()) released.push_back(n);
    {
        // Hatches keep the borders they have while their border entities move out of the view.
        const bool allowed = g_bAllowHatchUpdate;
        g_bAllowHatchUpdate = false;
        // The destructor puts the flag back even if releasing the members throws; otherwise hatch
        // updates would stay off for the whole program.
        struct Restore {
            bool value;
            ~Restore() { g_bAllowHatchUpdate = value; }
        } restore{allowed};
        Untag(released, true, false);
    }
    out.insert(out.end(), released.begin(), released.end());
    return 0;
}

// The members must be out of the view before it is forgotten. Any result but 0 leaves the view in
// place, and nothing may use the view after g_forget.
int ZVSectionView::Modelize(bool keep) {
    std::vector<ZVEntity*> released;
    if (const int rc = ModelizeTo(released, keep); rc != 0) return rc;
    g_forget(this);
    return 0;
}

// ---- notes -------------------------------------------------------------------------------------

ZVMatrix ZVSectionView::NoteFrame() const {
    // A view with a primary view gets a default matrix. One without takes the cutting plane line's
    // orientation, with the translation set to zero so that only the direction of the text follows
    // the line.
    ZVMatrix m;
    if (!primary_.get())
        if (const ZVCuttingPlaneLine* line = line_.get()) {
            m = line->GetMatrix();
            m.TranslateTo(ZVCoord(0, 0, 0));
        }
    return m;
}

// Serves both notes, the caller's pointer being updated in place. Empty text removes the note,
// other text changes an existing one or makes a new one. The attributes count only for a new note:
// an existing one keeps its look even if attrib is given.
void ZVSectionView::SetNoteText(g_ptr<ZVNote>& note, const std::string& text, const ZVNoteAttrib* attrib,
                                bool doubled) {
    if (text.empty()) {
        if (ZVNote* old = note.get()) {
            backup_view_geometry();
            // The view lets go of the note before it is forgotten, so note1_ or note2_ does not
            // point at a forgotten object.
            note = nullptr;
            g_forget(old);
        }
        return;
    }
    if (ZVNote* existing = note.get()) {
        existing->SetText(text.c_str());
        return;
    }
    ZVStore* store = molecule();
    if (!store) return;  // notes live with views in a document's store
    backup_view_geometry();
    ZVNoteAttrib a;
    if (attrib) {
        a = *attrib;
    } else {
        // A view not yet in a part takes the settings of the part the user works in.
        const ZVDocumentContext* doc = GetDocumentContext();
        if (doc == nullptr) doc = ZVActiveDocument::Get();
        if (doc) (void)doc->GetActiveNoteAttrib(a);
        // Doubling applies to the document's settings, not to attributes the caller passed. With a
        // set height of 0.2, a new second note gets 0.4 and a new first note 0.2.
        if (doubled) a.height *= 2.0;
    }
    // The alignment is fixed here and overrides even the caller's attributes.
    a.horzAlign = 1;
    a.vertAlign = 1;
    note = store->create<ZVNote>(this, a, NoteFrame(), zv_string(text), nullptr, nullptr);
    // A view on show shows its new note at once.
    if (GetSegmentKey(false) != 0) DisplayObject(false, note.get());
}

// The notes are not among the entities the base class draws, so they are shown after it. The
// result is that of the base class.
int ZVSectionView::AddToHDB(bool ref) {
    if (ref) return 0;
    const int rc = ZVDrawInst::AddToHDB(false);
    for (ZVNote* n : {note1_.get(), note2_.get()})
        if (n) DisplayObject(false, n);
    return rc;
}

// The notes are taken off while the view's own display still exists; the base class removes that
// afterwards.
void ZVSectionView::RemovedFromHDB(bool ref) {
    for (ZVNote* n : {note1_.get(), note2_.get()})
        if (n) RemoveChildFromHDB(n, ref);
    ZVDrawInst::RemovedFromHDB(ref);
}

void ZVSectionView::SetText1(const std::string& text, const ZVNoteAttrib* attrib) {
    SetNoteText(note1_, text, attrib, false);
}

void ZVSectionView::SetText2(const std::string& text, const ZVNoteAttrib* attrib) {
    SetNoteText(note2_, text, attrib, true);
}

// A missing note reads as empty text, the same value that makes SetText1 remove the note.
std::string ZVSectionView::GetText1() const {
    return note1_.get() ? std::string(note1_->GetText()) : std::string();
}

std::string ZVSectionView::GetText2() const {
    return note2_.get() ? std::string(note2_->GetText()) : std::string();
}

// When a note moves to another parent, the view drops its pointer, after a backup so that undo
// restores the link. The base class then handles the child as it does any other.
void ZVSectionView::Reparenting(ZVBase* child) {
    if (child && (child == note1_.get() || child == note2_.get())) {
        backup();
        if (child == note1_.get()) note1_ = nullptr;
        if (child == note2_.get()) note2_ = nullptr;
    }
    ZVDrawInst::Reparenting(child);
}

// Finds where the notes belong if nobody had moved them. Their boxes are measured along the axes
// of the view, or of the cutting plane line when there is no primary view. The places are worked
// out from those sizes and the half height, then turned back into the note's own space.
void ZVSectionView::CalcIdealNoteCoords(ZVCoord& ideal1, ZVCoord& ideal2) const {
    ZVMatrix m = GetMatrix();
    if (!primary_.get())
        if (const ZVCuttingPlaneLine* line = line_.get()) m = line->GetMatrix();
    m.TranslateTo(ZVCoord(0, 0, 0));
    const auto box = [&m](const ZVNote* note) {
        // A missing note, or one whose box cannot be measured, goes to the placing rules as a
        // default box.
        ZVSectionViewRules::NoteBox b;
        if (!note) return b;
        ZVCoord low, high;
        if (note->BBox(low, high, &m, nullptr) != 0) return b;
        b.exists = true;
        b.width = high.x() - low.x();
        b.height = high.y() - low.y();
        b.textHeight = note->GetHeight();
        b.textAspect = note->GetAspect();
        return b;
    };
    ZVSectionViewRules::IdealNotePlaces(box(note1_.get()), box(note2_.get()), GetHalfHeight(), ideal1,
                                        ideal2);
    m.VectorMultiply(ideal1);
    m.VectorMultiply(ideal2);
}

// Measures how far each note stands from its ideal place, for PositionNotes to apply again. Call
// it before the text or the view size changes, since the ideal places depend on both. The offset
// of a missing note keeps the caller's x and y.
void ZVSectionView::CalcNoteUserOffsets(ZVCoord& offset1, ZVCoord& offset2) const {
    ZVCoord ideal1, ideal2;
    CalcIdealNoteCoords(ideal1, ideal2);
    if (const ZVNote* n = note1_.get())
        ZVSectionViewRules::NoteUserOffset(n->GetWorldCoord(), ideal1, offset1);
    if (const ZVNote* n = note2_.get())
        ZVSectionViewRules::NoteUserOffset(n->GetWorldCoord(), ideal2, offset2);
    // Depth is dropped, so an offset shifts a note in x and y alone.
    offset1[2] = 0.0;
    offset2[2] = 0.0;
}

// Works out the ideal places afresh from the present sizes and adds the offsets. An ideal place of
// (0, -3) with an offset of (1, 0) puts the note at (1, -3). Zero offsets put the notes back in
// their ideal places.
void ZVSectionView::PositionNotes(const ZVCoord& offset1, const ZVCoord& offset2) {
    ZVCoord ideal1, ideal2;
    CalcIdealNoteCoords(ideal1, ideal2);
    const ZVMatrix m = NoteFrame();
    if (ZVNote* n = note1_.get()) n->MoveBase(m, ideal1 + offset1);
    if (ZVNote* n = note2_.get()) n->MoveBase(m, ideal2 + offset2);
}
