/*
 * Places, sizes and draws a picture rectangle in a part, and gives each copy of it an item of its
 * own. When both locations exist, Update turns their points into a matrix, a width and a height;
 * GetCorners combines the size with the anchors into four local points. AddToHDB builds a mesh
 * from those points and OnUpdate later edits that mesh through meshKey_. The picture is reached by
 * name: the entity's ID finds the item in the part's map, and the item's Identity gives the image
 * name. Copying therefore has a fixed order: item, database entry, map entry under the new ID,
 * picture.
 */
#include "entities/document/references/ZVOleEntity.h"

#include "base/ZVResultCode.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleClientItem.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdio>

namespace gfx = zv_entity_graphics;

namespace {
constexpr int kDispViewIndex = 1;  // user index of the segment: the display view it shows in
// Views numbered up to this are held by number in dispViewNumber_, others by pointer in dispView_;
// the setters clear whichever of the two is not in use.
constexpr unsigned long kStandardViews = 8;
}  // namespace

// Eight hex digits with leading zeros, so identity 26 gives "OLE0000001a". That is 11 characters
// and the terminator, which fits the 16 bytes for any 32-bit value.
std::string ZVOleImageName(std::uint32_t identity) {
    char name[16];
    std::snprintf(name, sizeof name, "OLE%08x", static_cast<unsigned>(identity));
    return name;
}

// The map keeps ownership; the pointer is good only while the entry stays in it. Null means that
// no item is entered under that ID.
ZVOleClientItem* ZVPartDoc::FindOleItem(std::uint32_t entityId) const {
    const auto it = oleItems_.find(entityId);
    return it == oleItems_.end() ? nullptr : it->second.get();
}

ZVOleEntity::ZVOleEntity() = default;

ZVOleEntity::ZVOleEntity(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                         ZVLocation* first, ZVLocation* second, double width, double height, unsigned char horzAnchor,
                         unsigned char vertAnchor)
    : zv_stored(parent, attrib, m), horzAnchor_(horzAnchor), vertAnchor_(vertAnchor), width_(std::fabs(width)),
      height_(std::fabs(height)) {
    first_ = first;
    second_ = second;
    if (view && view->GetNumber() <= kStandardViews) dispViewNumber_ = static_cast<std::uint32_t>(view->GetNumber());
    else dispView_ = view;
    // Without both locations this returns at once and the size passed in stands; with both giving
    // points, the fit replaces that size and moves the matrix.
    Update(nullptr);
}

ZVOleEntity::ZVOleEntity(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, ZVDispView* view,
                         double width, double height)
    : zv_stored(attrib, id, m), horzAnchor_(1), vertAnchor_(1), width_(std::fabs(width)), height_(std::fabs(height)) {
    if (view && view->GetNumber() <= kStandardViews) dispViewNumber_ = static_cast<std::uint32_t>(view->GetNumber());
    else dispView_ = view;
}

void ZVOleEntity::stream(g_stream& s) {
    ZVEntity::stream(s);
    // This order is the layout of the stored record, so moving or inserting a field changes how
    // records already written are read. meshKey_ is left out because it belongs to the display
    // tree of the running session.
    s << first_ << second_ << horzAnchor_ << vertAnchor_ << width_ << height_ << dispView_ << dispViewNumber_;
}

void ZVOleEntity::initialize() {
    ZVEntity::initialize();
    // Takes over locations that still have another parent, since the entity counts as their owner
    // and Update drops them on that basis.
    for (ZVLocation* loc : {first_.get(), second_.get()})
        if (loc && loc->Parent() != this) (void)loc->Reparent(this);
}

void ZVOleEntity::GetAnchorFlags(unsigned char& horz, unsigned char& vert) const {
    horz = horzAnchor_;
    vert = vertAnchor_;
}

void ZVOleEntity::SetAnchorFlags(unsigned char horz, unsigned char vert) {
    backup_geometry();
    horzAnchor_ = horz;
    vertAnchor_ = vert;
    UpdateAll();
}

void ZVOleEntity::SetWidth(double width) {
    backup_geometry();
    width_ = std::fabs(width);
    // When both locations give a point, this call measures the rectangle again and the width just
    // set is replaced.
    Update(nullptr);
}

void ZVOleEntity::SetHeight(double height) {
    backup_geometry();
    height_ = std::fabs(height);
    Update(nullptr);
}

ZVCoord ZVOleEntity::GetCoord() const {
    ZVCoord origin(0, 0, 0);
    ToWorld(origin);
    return origin;
}

unsigned long ZVOleEntity::GetDispViewNumber() const {
    // The pointer wins over the stored number; 0 means that the entity is bound to no view.
    if (const ZVDispView* view = dispView_.get()) return view->GetNumber();
    return dispViewNumber_;
}

ZVDispView* ZVOleEntity::GetDispView() const {
    if (ZVDispView* view = dispView_.get()) return view;
    if (dispViewNumber_ >= 1 && dispViewNumber_ <= kStandardViews) return ZVStandardViews::DispView(dispViewNumber_);
    return nullptr;
}

namespace {
// Sets or removes the segment's display-view index, when the entity is in the display tree.
void SetViewIndex(const ZVBase* entity, unsigned long number) {
    if (entity->GetSegmentKey(false) == 0) return;
    ZVBase::Segment segment(entity, false);
    if (!segment.IsOpen()) return;
    if (number != 0) gfx::DB().SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(number)));
    else gfx::DB().UnsetUserIndex(kDispViewIndex);
}
}  // namespace

void ZVOleEntity::SetDispView(unsigned long number) {
    // The pointer is tested too, because dispViewNumber_ is 0 while a view is held by pointer, and
    // a call with 0 must then still release that view.
    if (number == dispViewNumber_ && !dispView_.get()) return;
    backup_geometry();
    dispView_.set_null();
    dispViewNumber_ = number >= 1 && number <= kStandardViews ? static_cast<std::uint32_t>(number) : 0;
    SetViewIndex(this, dispViewNumber_);
}

void ZVOleEntity::SetDispView(ZVDispView* view) {
    // A null view does not stop here even when dispView_ is already null: a standard view may
    // still be held by number and has to be cleared.
    if (view == dispView_.get() && view) return;
    backup_geometry();
    if (view && view->GetNumber() <= kStandardViews) {
        dispView_.set_null();
        dispViewNumber_ = static_cast<std::uint32_t>(view->GetNumber());
    } else {
        dispView_ = view;
        dispViewNumber_ = 0;
    }
    SetViewIndex(this, GetDispViewNumber());
}

void ZVOleEntity::GetCorners(ZVCoord corners[4]) const {
    // Anchor 0 starts the rectangle at the origin, 1 centres it and 2 ends it there; any other
    // value acts as 0. With width 4, x runs from 0 to 4, from -2 to 2, or from -4 to 0. The
    // vertical anchor works the same way with the height.
    const double x0 = horzAnchor_ == 1 ? -width_ / 2 : horzAnchor_ == 2 ? -width_ : 0.0;
    const double y0 = vertAnchor_ == 1 ? -height_ / 2 : vertAnchor_ == 2 ? -height_ : 0.0;
    corners[0] = ZVCoord(x0, y0, 0);
    corners[1] = ZVCoord(x0 + width_, y0, 0);
    corners[2] = ZVCoord(x0, y0 + height_, 0);
    corners[3] = ZVCoord(x0 + width_, y0 + height_, 0);
}

void ZVOleEntity::Update(const ZVBase* changed) {
    if (!first_.get() || !second_.get()) return;
    // A null `changed` asks for a refit whatever happened; otherwise only a change of one of the
    // two locations counts.
    if (changed && changed != first_.get() && changed != second_.get()) return;
    ZVCoord p[2];
    for (int i = 0; i < 2; ++i) {
        g_ptr<ZVLocation>& loc = i == 0 ? first_ : second_;
        const ZVLocation::Result status = loc->GetCoord(p[i]);
        if (status == ZVLocation::Lost) {
            // The location's entity is gone for good: the rectangle keeps its last fit.
            backup_geometry();
            loc.set_null();  // the entity owns it: this forgets it
            return;
        }
        // A location that gives no point for now ends the fit with matrix and size untouched, and
        // it is kept so that a later update can try again.
        if (status != ZVLocation::Valid) return;
    }
    // Both points are brought into the entity's own axes before the matrix changes, because the
    // offset and the size are measured in the old frame. Local points (1,1) and (5,3) move the
    // origin by (3,2) and give width 4 and height 2.
    FromWorld(p[0]);
    FromWorld(p[1]);
    backup_geometry();
    ZVMatrix m = GetMatrix();
    m.TranslateLocal((p[0] + p[1]) * 0.5);
    SetMatrix(m);
    // The absolute value lets the two locations lie in either order along each axis.
    width_ = std::fabs(p[1].x() - p[0].x());
    height_ = std::fabs(p[1].y() - p[0].y());
    UpdateAll();
}

int ZVOleEntity::AddToHDB(bool ref) {
    if (ref) return 0;
    {
        // This scope ends before DoAddToHDB so that the segment is not still held open by this
        // guard; it is opened again below for the mesh.
        Segment segment(this, false);
        if (!segment.IsOpen()) return 0;
        ZVGraphicsDB& db = gfx::DB();
        db.SetCallback("draw segment tree=ViewDependant");
        db.SetCallback("select segment=ViewDepSelect");
        db.SetHeuristics("no backplane cull");
        if (const unsigned long view = GetDispViewNumber(); view != 0)
            db.SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(view)));
    }
    DoAddToHDB(false, true);
    Segment segment(this, false);
    if (!segment.IsOpen()) return 0;
    ZVGraphicsDB& db = gfx::DB();
    ZVCoord c[4];
    GetCorners(c);
    std::vector<ZVGPoint> points;
    for (const ZVCoord& p : c)
        points.push_back(ZVGPoint(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())));
    // A 2 by 2 mesh takes its points row by row, which is the order GetCorners gives; changing
    // either one alone would twist the face.
    meshKey_ = db.InsertMesh(2, 2, points);
    db.SetVisibility("off, faces=on, edges=(off, perimeters=on)");
    // Three values for each corner, in mesh order: (0,0,0), (1,0,0), (0,1,0), (1,1,0). They
    // stretch the picture once over the whole rectangle.
    if (meshKey_ != kZVGFailed) (void)db.SetVertexParameters(meshKey_, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0});
    // Without its item (or before the item made its picture) the rectangle shows its outline.
    const ZVPartDoc* doc = GetDocument();
    const ZVOleClientItem* item = doc ? doc->FindOleItem(GetID()) : nullptr;
    // Without an item the name is built from 0. The colour is set only when an image of that name
    // is defined, so a missing picture is no error.
    const std::string name = ZVOleImageName(item ? item->Identity() : 0);
    if (db.FindNamedImage(name)) db.SetColor(name);
    return 0;
}

void ZVOleEntity::OnUpdate() {
    ZVGraphicsDB& db = gfx::DB();
    const long own = GetSegmentKey(false);
    // The keys are checked for existence and kind first, since the mesh or the segment may have
    // gone from the display tree since meshKey_ was noted.
    if (GeometryCounted() && meshKey_ != 0 && meshKey_ != kZVGFailed && own != 0 &&
        db.KindOf(meshKey_) == ZVGKeyKind::Geometry && db.KindOf(own) == ZVGKeyKind::Segment) {
        ZVCoord c[4];
        GetCorners(c);
        std::vector<ZVGPoint> points;
        for (const ZVCoord& p : c)
            points.push_back(ZVGPoint(static_cast<float>(p.x()), static_cast<float>(p.y()), static_cast<float>(p.z())));
        if (db.EditGeometryPoints(meshKey_, points)) {
            // Cleared only after the points were replaced; if the edit fails, the counted changes
            // stay for ZVEntity::OnUpdate below.
            ClearCountedChanges();
            UpdateExternal();
            db.OpenSegmentByKey(own);
            // The mesh points are local, so a move of the matrix would not show from the new
            // points alone.
            gfx::SetModellingMatrix(GetMatrix());
            db.CloseSegment();
        }
    }
    ZVEntity::OnUpdate();
}

int ZVOleEntity::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    return 0;
}

std::string ZVOleEntity::GetTypeString() const { return ZVWinApp::LoadString(356); }

// False when the base refuses, or when adding either location has turned this entity into a ghost;
// the second location is not added once the first has done so.
bool ZVOleEntity::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    if (ZVLocation* loc = first_.get()) loc->OnAddToDocument(doc);
    if (is_ghost()) return false;  // the location found its entity gone and took this one along
    if (ZVLocation* loc = second_.get()) loc->OnAddToDocument(doc);
    return !is_ghost();
}

int ZVOleEntity::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    node->InsertItem("First Location", item, ZVDoctorNode::TreeText(first_.get()).c_str());
    node->InsertItem("Second Location", item, ZVDoctorNode::TreeText(second_.get()).c_str());
    node->InsertItem("Horz Align", item, static_cast<int>(horzAnchor_));
    node->InsertItem("Vert Align", item, static_cast<int>(vertAnchor_));
    node->InsertItem("Width", item, width_);
    node->InsertItem("Height", item, height_);
    node->InsertItem("Disp View Ptr", item, ZVDoctorNode::TreeText(dispView_.get()).c_str());
    node->InsertItem("Disp View", item, static_cast<unsigned long>(dispViewNumber_));
    return 0;
}

int ZVOleEntity::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>*, std::vector<ZVCoord>*) {
    if (type == ZVS::Rigid) return ZVEntity::XForm(world, type, nullptr, nullptr);
    // Mirrors and scales refit the rectangle, centred whatever its anchors, through its
    // transformed corners; callers rely on the 29 that the base gives for these types.
    ZVCoord a(-width_ / 2, -height_ / 2, 0), b(width_ / 2, height_ / 2, 0);
    ToWorld(a);
    ToWorld(b);
    world.Multiply(a);
    world.Multiply(b);
    // Measured in the old frame, so this comes before SetMatrix. With an identity matrix and a
    // scale of 2, a 4 by 2 rectangle gives corners (-4,-2) and (4,2), hence 8 by 4 with the centre
    // unmoved. A mirror can swap the corners, which the absolute values below absorb.
    FromWorld(a);
    FromWorld(b);
    ZVMatrix m = GetMatrix();
    m.TranslateLocal((a + b) * 0.5);
    SetMatrix(m);
    backup_geometry();
    width_ = std::fabs(b.x() - a.x());
    height_ = std::fabs(b.y() - a.y());
    return kZVInvalid;
}

int ZVOleEntity::XFormCopyEntity(const ZVMatrix& world, ZVS::XFormType type, ZVEntity*& copy,
                                 std::vector<ZVCoord>* points, std::vector<ZVCoord>* points2) {
    copy = nullptr;
    ZVPartDoc* doc = GetDocument();
    ZVOleClientItem* item = doc ? doc->FindOleItem(GetID()) : nullptr;
    // The item is copied before the entity, so an object that cannot be copied leaves no entity
    // without an item. A null document also ends here as a null `made`, which is why `doc` is used
    // unchecked further down.
    std::unique_ptr<ZVOleClientItem> made = item ? item->CopyTo(*doc) : nullptr;
    if (!made) return kZVInvalid;
    if (const int rc = ZVEntity::XFormCopyEntity(world, type, copy, points, points2); rc != 0 || !copy) {
        return rc != 0 ? rc : kZVInvalid;  // the new item goes with `made`
    }
    if (ZVDatabase* database = doc->GetDatabase()) database->add_entity(copy);
    // Read after the copy has joined the database, because this ID becomes the key of the map
    // entry.
    const std::uint32_t id = copy->GetID();
    // Kept as a plain pointer because `made` is empty once the map has taken the item.
    ZVOleClientItem* placed = made.get();
    doc->OleItems()[id] = std::move(made);
    // The item must know its entity before UpdateImage, which takes the picture's proportions from
    // that entity.
    placed->EntityIdRef(id);
    (void)placed->UpdateImage();
    // Ends the load that CopyTo left on the new item; without it the object would stay loaded.
    placed->UnloadItem();
    return 0;
}

// Does for an entity the caller has already made what XFormCopyEntity does within one part. Each
// failure returns before `copy` is added to the target's database, so the target's database and
// item map are then unchanged by this method.
int ZVOleEntity::CopyToNewPart(ZVOleEntity* copy, ZVPartDoc* target) {
    ZVPartDoc* doc = GetDocument();
    ZVOleClientItem* item = doc ? doc->FindOleItem(GetID()) : nullptr;
    if (!copy || !target || !item) return kZVInvalid;
    std::unique_ptr<ZVOleClientItem> made = item->CopyTo(*target);
    if (!made) return kZVInvalid;
    if (ZVDatabase* database = target->GetDatabase()) database->add_entity(copy);
    const std::uint32_t id = copy->GetID();
    ZVOleClientItem* placed = made.get();
    target->OleItems()[id] = std::move(made);
    placed->EntityIdRef(id);
    (void)placed->UpdateImage();
    placed->UnloadItem();
    return 0;
}
