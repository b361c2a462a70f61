// How a part reference is drawn: the include of its part's reference display, the box shown while
// it is hidden, the stored box shown while it is suppressed or cannot be loaded, the attribute
// overrides its callback applies and the unit-scale matrix.
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"

#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVPlane.h"
#include "platform/graphics/ZVGUtility.h"

namespace gfx = zv_entity_graphics;
namespace UI = ZVUserIndex;

namespace {

// The three child segments under each display of the reference. Every place that changes them
// reopens them by these names, so a name must stay the same across drawing, updating and scaling.
constexpr const char* kShown = "PartRef";
constexpr const char* kHiddenBox = "HiddenBoundingBox";
constexpr const char* kSuppressedBox = "SuppressedBoundingBox";
constexpr float kHiddenBoxColour = 72.0f;
constexpr float kSuppressedBoxColour = 73.0f;
constexpr const char* kLibrary = "?Include Library/PartRefs";

// Looks at the two lowest bits alone: bit 1 must be set and bit 0 clear. Flags 2 and 6 override,
// while 1 and 3 do not.
bool Overrides(unsigned char flags) { return (flags & 3) == 2; }

// The included geometry is scaled by the homogeneous divisor, so that the part's own numbers
// become this part's units.
ZVMatrix UnitScale(double scale) {
    ZVMatrix m;
    if (scale != 1.0) m.SetScale(scale);
    return m;
}

// Works on whichever segment is open at the call. The keys deleted are those of the include
// entries, so the included segment itself stays for the other references that share it.
void RemoveIncludes(ZVGraphicsDB& db) {
    const ZVGKey open = db.OpenKey();
    for (const ZVGContent& c : db.ShowContents(open, "includes"))
        if (c.kind == ZVGKeyKind::Include) db.DeleteByKey(c.key);
}

bool HasInclude(const ZVGraphicsDB& db) {
    for (const ZVGContent& c : db.ShowContents(db.OpenKey(), "includes"))
        if (c.kind == ZVGKeyKind::Include) return true;
    return false;
}

// Writes to the open segment. An index that no longer applies is removed rather than left at its
// old value, and only after checking that it is there to remove.
void SetIndex(ZVGraphicsDB& db, int index, bool set, int value) {
    if (set)
        db.SetUserIndex(index, ZVGUserValue::Int(value));
    else if (db.ShowUserIndex(index))
        db.UnsetUserIndex(index);
}

void InsertStoredBox(ZVGraphicsDB& db, const ZVCoord& min, const ZVCoord& max) {
    (void)ZVGUtility::InsertBox(db, ZVGPoint::FromDoubles(min.x(), min.y(), min.z()),
                                ZVGPoint::FromDoubles(max.x(), max.y(), max.z()));
}

// Turns everything off first, then edges back on, so a box shows as a wire frame and is picked by
// its edges. hardOnly narrows what is drawn, not what can be picked.
void ShowBoxEdges(ZVGraphicsDB& db, bool hardOnly) {
    db.SetVisibility(hardOnly ? "off, edges=(hard=on)" : "off, edges=on");
    db.SetSelectability("everything=off, edges=on");
}

void HideBox(ZVGraphicsDB& db) {
    db.SetVisibility("off");
    db.SetSelectability("everything=off");
}

}  // namespace

// The unit scale is left out on purpose: UpdateScale puts it on the child segments that show the
// part's own numbers. The stored box is already in this part's units and must not be scaled again.
ZVMatrix ZVPartRef::SegmentMatrix() const {
    ZVMatrix m = GetMatrix();
    if (exploded_) m.TranslateLocal(explodedOffset_);
    return m;
}

// Expects one of the reference's own segments to be open. The colour goes in one higher than its
// value, so colour 0 is stored as 1; the other three are stored as they are.
void ZVPartRef::SetOverrideIndices() const {
    ZVGraphicsDB& db = gfx::DB();
    SetIndex(db, UI::kPartRefColor, Overrides(GetColorFlags()), GetNetColor() + 1);
    SetIndex(db, UI::kPartRefPen, Overrides(GetPenFlags()), GetNetPen());
    SetIndex(db, UI::kPartRefStyle, Overrides(GetStyleFlags()), GetNetStyle());
    SetIndex(db, UI::kPartRefWidth, Overrides(GetWidthFlags()), GetNetWidth());
}

// Returns 0 when there is no part to show. A suppressed reference does not trigger a load here,
// but if its part is already bound the key is still returned.
long ZVPartRef::GetPartRefKey() {
    if (!part_ && !suppressed_ && !path_.empty()) (void)LoadRefPart(false);
    ZVDatabase* db = part_ ? part_->GetDatabase() : nullptr;
    if (!db) return 0;
    if (const long key = db->GetSegmentKey(true)) return key;
    // A part shown through references is drawn once, in the include library, however many
    // references include it.
    ZVOpenSegment library(kLibrary);
    db->AddToHDB(true);
    return db->GetSegmentKey(true);
}

// Neither loads nor draws the part: without an existing reference display there is nothing to
// measure and the result is 0. The box is in the part's own units, since the segment that includes
// it carries the unit scale.
long ZVPartRef::GetPartBoxKey() {
    ZVDatabase* db = part_ ? part_->GetDatabase() : nullptr;
    const long shown = db ? db->GetSegmentKey(true) : 0;
    if (!shown) return 0;
    ZVGraphicsDB& gdb = gfx::DB();
    const auto it = boxKeys_.find(shown);
    // A remembered key counts only while it still names a segment; otherwise the box is built
    // again and the entry replaced.
    if (it != boxKeys_.end() && gdb.KindOf(it->second) == ZVGKeyKind::Segment) return it->second;
    const std::optional<ZVGBox> box = gdb.Extents(shown);
    if (!box || box->Empty()) return 0;
    ZVOpenSegment library(kLibrary);
    const long key = gdb.CreateSegment("");
    if (key == kZVGFailed) return 0;
    ZVOpenSegment made(key);
    (void)ZVGUtility::InsertBox(gdb, ZVGPoint::FromDoubles(box->min[0], box->min[1], box->min[2]),
                                ZVGPoint::FromDoubles(box->max[0], box->max[1], box->max[2]));
    boxKeys_[shown] = key;
    return key;
}

// Builds one display, normal or for references, and returns 0 in every case. The shown segment is
// built first because whether its include closes a cycle decides what the two box segments show.
int ZVPartRef::AddToHDB(bool ref) {
    (void)ZVEntity::AddToHDB(ref);
    ZVGraphicsDB& db = gfx::DB();
    long partKey = 0;
    bool cycle = false;
    {
        Segment segment(this, ref);
        if (!segment.IsOpen()) return 0;
        if (exploded_) gfx::SetModellingMatrix(SegmentMatrix());
        SetOverrideIndices();
        db.SetCallback("draw segment tree=DrawPartRef");

        db.OpenSegment(kShown);
        RemoveIncludes(db);
        // The flag is shared by all references, so it is cleared just before the load and include
        // whose outcome is read from it.
        ZVGraphicsErrorHandler::s_bCircularReference = false;
        partKey = GetPartRefKey();
        if (partKey != 0 && db.KindOf(partKey) == ZVGKeyKind::Segment) (void)db.IncludeSegmentByKey(partKey);
        // inCycle_ remembers a cycle found earlier, so the other display, built later, also falls
        // back to the stored box even if its own include raises nothing.
        cycle = ZVGraphicsErrorHandler::s_bCircularReference || inCycle_;
        if (ZVGraphicsErrorHandler::s_bCircularReference) {
            // The part would show itself: the reference stays unloaded and shows its stored box.
            RemoveIncludes(db);
            inCycle_ = true;
        }
        if (hidden_) db.SetVisibility("off");
        db.CloseSegment();

        db.OpenSegment(kHiddenBox);
        // Emptying the segment keeps a redraw from stacking a second box on the first. Visibility,
        // selectability and colour are therefore set again below.
        db.FlushContents(".", "everything");
        db.SetUserIndex(UI::kReferenceDisplay, ZVGUserValue::Int(1));
        HideBox(db);
        if (hidden_) {
            ShowBoxEdges(db, true);
            if (!suppressed_ && !cycle)
                if (const long box = GetPartBoxKey()) (void)db.IncludeSegmentByKey(box);
        }
        if (!Overrides(GetColorFlags())) db.SetColorByIndex("edges", kHiddenBoxColour);
        db.CloseSegment();

        db.OpenSegment(kSuppressedBox);
        db.FlushContents(".", "everything");
        // Uses the box kept from an earlier display: KeepPartBox runs only at the end of this
        // method, so a fresh measurement appears when this segment is next filled.
        InsertStoredBox(db, boxMin_, boxMax_);
        HideBox(db);
        if (suppressed_ || cycle || !part_) ShowBoxEdges(db, true);
        db.SetColorByIndex("edges", kSuppressedBoxColour);
        db.CloseSegment();
    }
    // Runs after the block above has closed the reference's segment, and only when this call
    // itself found the cycle. The includes are taken out before the part is let go.
    if (ZVGraphicsErrorHandler::s_bCircularReference) {
        // Neither display of this reference may keep the include.
        if (const long other = GetSegmentKey(!ref); other != 0 && db.OpenSegmentByKey(other) != kZVGFailed) {
            if (db.FindSegment(kShown) != 0) {
                db.OpenSegment(kShown);
                RemoveIncludes(db);
                db.CloseSegment();
            }
            db.OpenSegment(kSuppressedBox);
            ShowBoxEdges(db, false);
            db.CloseSegment();
            db.CloseSegment();
        }
        ZVGraphicsErrorHandler::s_bCircularReference = false;
        ReportCycle();
        BindPart(nullptr);
    }
    ZVGraphicsErrorHandler::s_bCircularReference = false;
    // A failed load or a cycle leaves the stored box alone, since that box is all the reference
    // then has to show.
    if (!cycle && part_ && partKey != 0) KeepPartBox(partKey);
    // Comes last because it reopens the child segments by name and sets the scale on them.
    UpdateScale();
    return 0;
}

// Converts the extents from the part's units to this part's: with a scale of 25.4, a maximum x of
// 2 is kept as 50.8. Missing or empty extents leave the previous box in place.
void ZVPartRef::KeepPartBox(long shown) {
    const std::optional<ZVGBox> box = gfx::DB().Extents(shown);
    if (!box || box->Empty()) return;
    const double s = GetScale();
    boxMin_ = ZVCoord(box->min[0] * s, box->min[1] * s, box->min[2] * s);
    boxMax_ = ZVCoord(box->max[0] * s, box->max[1] * s, box->max[2] * s);
}

// Two passes with UpdateSuppressState between them. That call may load the part, and the second
// pass needs part_ as it stands afterwards to decide whether the hidden box can be shown.
void ZVPartRef::OnUpdate() {
    ZVEntity::OnUpdate();
    ZVGraphicsDB& db = gfx::DB();
    for (const bool ref : {false, true}) {
        const long key = GetSegmentKey(ref);
        if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
        if (!ref) gfx::SetModellingMatrix(SegmentMatrix());
        SetOverrideIndices();
        db.OpenSegment(kShown);
        if (hidden_ || suppressed_)
            db.SetVisibility("off");
        else
            db.UnsetVisibility();
        db.CloseSegment();
        db.CloseSegment();
    }
    UpdateSuppressState();
    for (const bool ref : {false, true}) {
        const long key = GetSegmentKey(ref);
        if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
        db.OpenSegment(kHiddenBox);
        RemoveIncludes(db);
        HideBox(db);
        if (hidden_ && !suppressed_ && part_) {
            if (const long box = GetPartBoxKey()) (void)db.IncludeSegmentByKey(box);
            ShowBoxEdges(db, true);
        }
        // With a colour override the segment drops its own colour and so inherits from the segment
        // above it.
        if (Overrides(GetColorFlags()))
            db.UnsetColor();
        else
            db.SetColorByIndex("edges", kHiddenBoxColour);
        db.CloseSegment();
        db.CloseSegment();
    }
}

// Suppressing swaps the include for the stored box; unsuppressing loads the part if needed, hides
// that box and puts the include back. If the load fails, the stored box is shown instead.
void ZVPartRef::UpdateSuppressState() {
    ZVGraphicsDB& db = gfx::DB();
    const long normal = GetSegmentKey(false);
    // Does nothing when the normal display has not been drawn yet, and closes both segments it
    // opened after the work is done.
    auto inNormal = [&](const char* name, auto&& work) {
        if (normal == 0 || db.OpenSegmentByKey(normal) == kZVGFailed) return;
        db.OpenSegment(name);
        work();
        db.CloseSegment();
        db.CloseSegment();
    };
    if (suppressed_) {
        for (const bool ref : {false, true}) {
            const long key = GetSegmentKey(ref);
            if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
            db.OpenSegment(kSuppressedBox);
            ShowBoxEdges(db, false);
            db.CloseSegment();
            db.CloseSegment();
        }
        // With no part bound there is nothing to measure, so the box stored earlier stays as it
        // is.
        if (!part_) return;
        // The box of the part as it was last shown is what the suppressed reference keeps showing.
        const ZVDatabase* partDb = part_->GetDatabase();
        const long shown = partDb ? partDb->GetSegmentKey(true) : 0;
        if (shown != 0) {
            if (const std::optional<ZVGBox> box = db.Extents(shown); box && !box->Empty()) {
                const double s = GetScale();
                SetBox(ZVCoord(box->min[0] * s, box->min[1] * s, box->min[2] * s),
                       ZVCoord(box->max[0] * s, box->max[1] * s, box->max[2] * s));
            }
            // The flush takes the segment's attributes too: the box is shown by its edges again.
            inNormal(kSuppressedBox, [&] {
                db.FlushContents(".", "everything");
                InsertStoredBox(db, boxMin_, boxMax_);
                ShowBoxEdges(db, false);
                db.SetColorByIndex("edges", kSuppressedBoxColour);
            });
        }
        // The reference stays registered with its part, so that the part can restore every
        // reference showing it; it only stops drawing it.
        inNormal(kShown, [&] { db.FlushContents(".", "everything"); });
        return;
    }
    if (!part_ && (QuietLoadRefPart() != 0 || !part_)) {
        inNormal(kSuppressedBox, [&] { ShowBoxEdges(db, true); });
        return;
    }
    // Fetched once, before any segment of the reference is opened, because it may have to draw the
    // part into the include library.
    const long partKey = GetPartRefKey();
    for (const bool ref : {false, true}) {
        const long key = GetSegmentKey(ref);
        if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
        db.OpenSegment(kSuppressedBox);
        HideBox(db);
        db.CloseSegment();
        // The part came back: the reference shows it again.
        db.OpenSegment(kShown);
        // This runs on every update, so an include already present is kept; adding without the
        // check would draw the part several times over.
        if (partKey != 0 && !HasInclude(db)) (void)db.IncludeSegmentByKey(partKey);
        db.CloseSegment();
        db.CloseSegment();
    }
    UpdateScale();
}

// Passes the change outwards: first to the references that show the holding part in other parts,
// and through them to their holders, then to this holder's own active drawing views. A reference
// on a layout takes no part.
void ZVPartRef::EntityMovedToNewSegment(const ZVEntity* e) {
    ZVPartDoc* holder = GetDocument();
    if (!e || !holder || GetLayout()) return;
    // Parts never show themselves through any chain (loading refuses a cycle), so this ends; the
    // bound only keeps damaged registrations from running away.
    static int depth = 0;
    // The counter is shared by the whole recursion. Calls entered at depths 0 to 64 go on, so at
    // most 65 are nested; the check comes before the increment, so a refused call leaves the count
    // balanced.
    if (depth > 64) return;
    ++depth;
    const std::vector<ZVPartRef*> outer = holder->GetRegisteredPartRefs();
    for (ZVPartRef* ref : outer)
        if (ref != this) ref->EntityMovedToNewSegment(e);
    --depth;
    std::vector<ZVDrawInst*> instances;
    holder->GetActiveLayoutInstances(instances);
    for (ZVDrawInst* instance : instances) ZVDrawInstView::Of(instance)->UpdateModelGeometry(e);
}

void ZVPartRef::UpdateScale() {
    ZVGraphicsDB& db = gfx::DB();
    const ZVMatrix scale = UnitScale(GetScale());
    for (const bool ref : {false, true}) {
        const long key = GetSegmentKey(ref);
        if (key == 0 || db.OpenSegmentByKey(key) == kZVGFailed) continue;
        // The suppressed box is left out because its corners were already multiplied by the scale
        // when stored. Scaling it here as well would apply the factor twice.
        for (const char* name : {kShown, kHiddenBox}) {
            db.OpenSegment(name);
            gfx::SetModellingMatrix(scale);
            db.CloseSegment();
        }
        db.CloseSegment();
    }
}

void ZVPartRef::ReportCycle() const {
    if (ZVPartRefLoader* loader = ZVPartRefLoader::Get()) loader->TellCycle(name_);
}

// Stops at once if the base class refuses. The membership check keeps the reference from being
// listed twice in its database, and only a local plane is told of it.
bool ZVPartRef::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    if (ZVPartDoc* part = GetDocument())
        if (ZVDatabase* db = part->GetDatabase(); db && !db->ref_list().contains(this)) db->add_ref(this);
    if (ZVPlane* plane = GetPlane(); plane && IsPlaneLocal()) plane->add_reference(this);
    UpdateScale();
    return true;
}
