/*
 * Keeps a drawing symbol on a point and draws it in view-dependent graphics. The owned location
 * supplies the point: Update asks it for world coordinates, turns them into a shift in the
 * target's own frame and writes the new matrix. The constructors and setters store their values
 * first and then call Update or refresh the open segment, since both read the stored fields. While
 * a location is held, XForm refuses to move the target; a lost or fixed location is released and
 * the matrix then stands by itself.
 */
#include "entities/annotations/ZVTarget.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVTextGeometry.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVDispViewRef.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

constexpr int kDispViewIndex = 1;  // user index of the segment: the display view it shows in

// Compares the type descriptor by address, so the answer is true for exactly ZVLocation and false
// for a type derived from it. Null gives false.
bool IsFixedPoint(const ZVLocation* location) {
    return location && &location->type() == &ZVLocation::Type;
}

}  // namespace

const char* ZVTarget::IncludeName(unsigned char type) {
    switch (type) {
        case Solid:
            return "?PointTargetSolid";
        case QuadRing:
            return "?PointTargetQuadRing";
        case Quad:
            return "?PointTargetQuad";
        default:
            return nullptr;
    }
}

ZVTarget::ZVTarget() = default;

// With no location given, the matrix passed in alone decides where the target stands.
ZVTarget::ZVTarget(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                   double diameter, PointType type)
    : zv_stored(parent, attrib, m), diameter_(diameter), type_(type) {
    StoreDispView(view);
}

ZVTarget::ZVTarget(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                   ZVLocation* location, double diameter, PointType type)
    : zv_stored(parent, attrib, m), diameter_(diameter), type_(type) {
    StoreDispView(view);
    if (!location) return;
    // Still being made, the target is in no store: it takes the location when it joins the part.
    base_ = location;
    // Needs base_ already set, because Update works on the stored location. It must also come
    // before DropFixedPoint, which gives up the location the point is read from.
    Update(location);
    DropFixedPoint();
}

void ZVTarget::stream(g_stream& s) {
    ZVEntity::stream(s);
    // The order of these fields is the stored format, in reading as in writing.
    s << base_ << diameter_ << type_ << dispView_ << dispViewNumber_;
}

bool ZVTarget::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    if (ZVLocation* base = base_.get()) {
        if (base->Parent() != this)
            (void)base->Reparent(this);
        else
            base->OnAddToDocument(doc);
    }
    return true;
}

ZVLocation* ZVTarget::GetBaseLoc() const {
    return base_.get();
}

void ZVTarget::DropFixedPoint() {
    // A fixed point has given its point: the target is free at it.
    if (IsFixedPoint(base_.get())) ForgetBase();
}

void ZVTarget::ForgetBase() {
    // The owning pointer forgets the location once the target is in its store; before, it is
    // forgotten here.
    ZVLocation* base = base_.get();
    // The raw pointer was taken first because clearing base_ would leave nothing to test or
    // forget.
    base_ = nullptr;
    if (base && !base->is_ghost()) g_forget(base);
}

// ---- values

void ZVTarget::SetType(PointType type) {
    // The value is brought into range before it is compared, so an out-of-range type on a solid
    // target counts as no change and makes no backup.
    const unsigned char value = type == QuadRing || type == Quad ? type : Solid;
    if (value == type_) return;
    backup_geometry();
    type_ = value;
}

int ZVTarget::SetDiameter(double diameter) {
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    // Both bounds are accepted: 1e-8 is stored, 0 returns -1.
    if (!(diameter >= kMinDiameter && diameter <= kMaxDiameter)) return -1;
    backup_geometry();
    diameter_ = diameter;
    return 0;
}

void ZVTarget::SetBaseLoc(ZVLocation* location) {
    if (location == base_.get()) return;
    // The backup comes before base_ changes, so it holds the former location. Passing null then
    // simply frees the target at its present matrix.
    backup();
    base_ = location;
    if (!location) return;
    (void)location->Reparent(this);
    Update(location);
    DropFixedPoint();
}

void ZVTarget::StoreDispView(ZVDispView* view) {
    ZVStoreDispViewRef(view, dispView_, dispViewNumber_);
}

void ZVTarget::SetDispView(ZVDispView* view) {
    // A null view counts as unchanged only when no number is stored either. With dispView_ null
    // and dispViewNumber_ 5, a call with null goes on and stores the null view.
    if (view == dispView_.get() && (view || dispViewNumber_ == 0)) return;
    backup_geometry();
    StoreDispView(view);
    // With no segment yet there is nothing to refresh: AddToHDB writes the user index when it
    // draws.
    if (GetSegmentKey(false) == 0) return;
    Segment segment(this, false);
    if (!segment.IsOpen()) return;
    if (const unsigned long number = GetDispViewNumber(); number != 0)
        gfx::DB().SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(number)));
    else
        gfx::DB().UnsetUserIndex(kDispViewIndex);
}

unsigned long ZVTarget::GetDispViewNumber() const {
    // The number of a live view wins over the stored one, which serves when the pointer gives no
    // view.
    if (const ZVDispView* view = dispView_.get()) return view->GetNumber();
    return dispViewNumber_;
}

// ---- following the location, transforms

void ZVTarget::Update(const ZVBase* changed) {
    ZVLocation* base = base_.get();
    // Null means an unconditional update; a change of some other object is ignored.
    if (!base || (changed && changed != base)) return;
    ZVCoord p;
    const ZVLocation::Result status = base->GetCoord(p);
    if (status == ZVLocation::Lost) {
        // Its entity has gone: the target stays where it is and is free from now on.
        ForgetBase();
        return;
    }
    // Neither lost nor valid: the target keeps both its place and its location, so a later update
    // can still move it.
    if (status != ZVLocation::Valid) return;
    // The world point becomes an offset in the target's frame, which is what TranslateLocal takes.
    // If the target already stands on the point, the offset is (0, 0, 0) and the matrix keeps its
    // place.
    FromWorld(p);
    backup_matrix();
    ZVMatrix m = GetMatrix();
    m.TranslateLocal(p);
    SetMatrix(m);
    UpdateAll();
}

int ZVTarget::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                    std::vector<ZVCoord>* points2) {
    if (base_.get()) return 29;
    if (type == ZVS::Rigid) return ZVEntity::XForm(m, type, points, points2);
    // Three points of the target's frame go to world coordinates and through m, and the new frame
    // is built from them. For a shift of 5 along world x with an identity frame they become
    // (5,0,0), (6,0,0) and (5,1,0). diameter_ is not touched here.
    ZVCoord o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    for (ZVCoord* p : {&o, &x, &y}) {
        ToWorld(*p);
        m.Multiply(*p);
    }
    ZVMatrix frame;
    // If the three points give no frame, the target stays as it was and the call still returns 0.
    if (ZVMath::MatrixThreePoints(o, x, y, frame) != 0) return 0;
    backup_matrix();
    (void)SetNetMatrix(frame, true);
    return 0;
}

// ---- display

int ZVTarget::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVEntity::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    db.SetCallback("draw segment tree=ViewDependant");
    db.SetCallback("select segment=ViewDepSelect");
    if (const unsigned long view = GetDispViewNumber(); view != 0)
        db.SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(view)));
    if (const char* include = IncludeName(type_)) {
        // The scale goes into a nested segment, so it acts on the included symbol and not on the
        // target's own segment. A type without an include name adds no such segment.
        db.OpenSegment("");
        db.ScaleObject(diameter_, diameter_, diameter_);
        db.SetRenderingOptions("hlr options = render faces");
        db.IncludeSegment(include);
        db.CloseSegment();
    }
    return 0;
}

int ZVTarget::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return 0;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    // The pieces are gathered in a set of their own first, so that null entries can be skipped;
    // what the caller already has in pieces stays there.
    zv_ptr_set<ZVEntity> made;
    GetTextGeometry(*store, GetSegmentKey(false), 0, attrib, made);
    for (auto it = made.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) pieces.insert(e);
    return 0;
}

// ---- reports

std::string ZVTarget::GetTypeString() const {
    return ZVWinApp::LoadString(333);
}

int ZVTarget::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    return 0;
}

int ZVTarget::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    node->InsertItem("dOuterDia", item, diameter_);
    node->InsertItem("ucType", item, static_cast<int>(type_));
    // The location writes its values under the same item as the target's own.
    if (const ZVLocation* base = base_.get()) base->AddToTree(node, item);
    return 0;
}
