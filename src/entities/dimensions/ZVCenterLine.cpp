/*
 * Builds a centre line or centre mark out of owned line and point entities and keeps it on the
 * locations it was made from. A changed location arrives in Update, which stores the ends, or the
 * centre and radius, in the entity's own frame; Draw then fits the owned entities to the type and
 * places them. Types up to 2 join two points, the higher ones mark the centre of an arc. Making
 * and reparenting owned entities needs a store, so a centre line constructed outside one gets its
 * picture on joining its document. Flags stop Update and UpdateAll from running again inside
 * themselves.
 */
#include "entities/dimensions/ZVCenterLine.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayAttributes.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <string>

namespace {

// Owned lines and whether a centre point is kept, by type (types above 7 keep what they have).
struct Picture {
    unsigned lines;
    bool point;
};
constexpr Picture kPictures[8] = {{1, false}, {1, false}, {1, false}, {2, false},
                                  {4, true},  {6, false}, {4, false}, {0, true}};
// The largest line count in the table; a stored centre line with more is refused on reading.
constexpr unsigned kMaxLines = 6;

// The exact type is compared, so a location of a derived kind, such as a ZVCenterLoc, is not
// plain.
bool IsPlain(const ZVLocation* location) {
    return location && &location->type() == &ZVLocation::Type;
}

// The picture lies in the frame's XY plane, so ends are stored without their height above it.
ZVCoord Flat(ZVCoord p) {
    p.z(0);
    return p;
}

}  // namespace

ZVCenterLine::ZVCenterLine() = default;

ZVCenterLine::ZVCenterLine(ZVBase* parent, const ZVEntityAttrib& attrib, ZVS::CenterlineType type,
                           bool absolute, double extension, ZVLocation* first, ZVLocation* second)
    : zv_stored(parent, attrib), type_(type), absolute_(absolute), extension_(extension) {
    Init(first, second);
}

ZVCenterLine::ZVCenterLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m,
                           ZVS::CenterlineType type, bool absolute, double extension, ZVLocation* first,
                           ZVLocation* second)
    : zv_stored(parent, attrib, m), type_(type), absolute_(absolute), extension_(extension) {
    Init(first, second);
}

// The free form without locations: the coordinates are taken as already lying in the frame of `m`.
// A second point makes the radius ignored, and with neither there is nothing to draw, so it
// throws.
ZVCenterLine::ZVCenterLine(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m,
                           ZVS::CenterlineType type, bool absolute, double extension, const ZVCoord& first,
                           const ZVCoord* second, const double* radius)
    : zv_stored(parent, attrib, m),
      type_(type),
      absolute_(absolute),
      extension_(extension),
      first_(Flat(first)) {
    if (second) {
        second_ = Flat(*second);
    } else if (radius) {
        radius_ = *radius;
    } else {
        throw g_error(kZVInvalid, "A centre line needs a second point or a radius.");
    }
}

// The pointers only: the centre line is not in a store yet. The locations are attached, and the
// owned entities made, when it joins its document (or at its first Update).
void ZVCenterLine::Init(ZVLocation* first, ZVLocation* second) {
    if (type_ <= 7) (void)ZVEntity::SetStyle(StyleOf(type_));
    loc1_ = first;
    loc2_ = second;
}

ZVLocation* ZVCenterLine::GetFirstLocation() const {
    return loc1_.get();
}
ZVLocation* ZVCenterLine::GetSecondLocation() const {
    return loc2_.get();
}
ZVPoint* ZVCenterLine::GetPoint() const {
    return point_.get();
}

// Empty slots are left out, so a position in this list need not be the slot number in lines_;
// SetLine goes to the array itself for that reason.
std::vector<ZVLine*> ZVCenterLine::GetLines() const {
    std::vector<ZVLine*> out;
    for (std::uint32_t i = 0; i < lines_.size(); ++i)
        if (ZVLine* l = lines_[i]) out.push_back(l);
    return out;
}

// ---- stored form

void ZVCenterLine::stream(g_stream& s) {
    // One sequence serves reading and writing, so the order of the fields is the stored format.
    // The version is checked before any of them is touched.
    ZVEntity::stream(s);
    if (s.type_version(Type) != 1) {
        s.fail("a centre line of version " + std::to_string(s.type_version(Type)) + " cannot be read");
        return;
    }
    s << type_ << absolute_ << extension_ << radius_ << lines_ << point_ << first_ << second_ << loc1_
      << loc2_;
    if (s.is_reading() && lines_.size() > kMaxLines) s.fail("a centre line holds more than six lines");
}

void ZVCenterLine::initialize() {
    ZVEntity::initialize();
    // The line array takes any atom: one that is not a line refuses the file, as a wrong pointer does.
    for (std::uint32_t i = 0; i < lines_.size(); ++i) {
        // The base array's operator is called by name to get the untyped atom, so its kind can be
        // tested before anything treats it as a line. Attach comes after the loop because it goes
        // through the lines.
        GAtom* atom = lines_.ptr_array_base::operator[](i);
        if (atom && !ZVLine::downcast(atom))
            throw g_error(kZVInvalid, "A centre line's picture holds an entity that is not a line.");
    }
    Attach();
}

// Makes this centre line the parent of its locations, point and lines. Those that already belong
// to it are left alone, so it can be called at any moment; outside a store it does nothing.
void ZVCenterLine::Attach() {
    if (!molecule()) return;
    for (ZVBase* child : std::initializer_list<ZVBase*>{loc1_.get(), loc2_.get(), point_.get()})
        if (child && child->Parent() != this) (void)child->Reparent(this);
    for (ZVLine* line : GetLines())
        if (line->Parent() != this) (void)line->Reparent(this);
}

bool ZVCenterLine::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVEntity::OnAddToDocument(doc)) return false;
    Attach();
    for (ZVLine* line : GetLines()) line->OnAddToDocument(doc);
    if (ZVPoint* p = point_.get()) p->OnAddToDocument(doc);
    if (ZVLocation* l = loc1_.get()) l->OnAddToDocument(doc);
    // Adding a location can end with this centre line deleted, so that is checked after each one,
    // before its members are read again.
    if (is_ghost()) return false;
    if (ZVLocation* l = loc2_.get()) l->OnAddToDocument(doc);
    if (is_ghost()) return false;
    // A centre line made outside its store gets its picture now.
    const bool drawn = type_ > 7 || (lines_.size() == kPictures[type_].lines &&
                                     (point_.get() != nullptr) == kPictures[type_].point);
    if (!drawn) Update(nullptr);
    return !is_ghost();
}

// ---- settings

void ZVCenterLine::SetType(ZVS::CenterlineType type) {
    // The ends, centre and radius are kept and only drawn in the new way; the locations are not
    // read again.
    backup_geometry();
    type_ = type;
    if (type_ <= 7) (void)ZVEntity::SetStyle(StyleOf(type_));
    Draw();
}

void ZVCenterLine::SetAbsolute(bool absolute) {
    backup_geometry();
    absolute_ = absolute;
    Draw();
}

void ZVCenterLine::SetExtension(double extension) {
    if (!std::isfinite(extension)) return;  // no end could be placed with it
    backup_geometry();
    extension_ = extension;
    Draw();
}

void ZVCenterLine::SetAttrib(const ZVEntityAttrib& attrib) {
    backup_geometry();
    // The style follows from the type, so the one in the given attributes is replaced by the
    // present one.
    ZVEntityAttrib kept = attrib;
    kept.basic.style = GetStyle();
    ZVEntity::SetAttrib(kept);
}

void ZVCenterLine::SetLocations(ZVLocation* first, ZVLocation* second) {
    // A null leaves that location as it is. Each call updates for its own location only, and the
    // last one goes over both together.
    if (first) SetLocation(true, first);
    if (second) SetLocation(false, second);
    Update(nullptr);
}

void ZVCenterLine::SetLocation(bool first, ZVLocation* location) {
    backup_geometry();
    (first ? loc1_ : loc2_) = location;
    // Attached before the update, so the new location is already a child when it is read.
    Attach();
    Update(location);
}

// ---- following the locations

bool ZVCenterLine::UpdateMark(ZVLocation* location) {
    // A mark can only follow the centre of an arc; a location of another kind is dropped. Whenever
    // this returns false, the centre and radius stay as last stored.
    auto* centre = ZVCenterLoc::downcast(location);
    if (!centre) {
        g_forget(location);
        return false;
    }
    const ZVArc* arc = centre->GetArc().get();
    // Only a lost location is forgotten; in another invalid state it is kept and can be followed
    // again later.
    if (!arc || centre->GetStatus() != ZVLocation::Valid) {
        if (centre->GetStatus() == ZVLocation::Lost) g_forget(location);
        return false;
    }
    // The arc's centre and a point on each of its axes, taken to the world, define the mark's new
    // frame, so the mark turns and tilts with the arc.
    const double r = arc->GetRadius();
    ZVCoord o(0, 0, 0), x(r, 0, 0), y(0, r, 0);
    arc->ToWorld(o);
    arc->ToWorld(x);
    arc->ToWorld(y);
    ZVMatrix frame;
    if (ZVMath::MatrixThreePoints(o, x, y, frame) != 0) return false;
    (void)SetNetMatrix(frame, false);
    backup_geometry();
    // The new frame has its origin in the arc's centre. The radius is measured between world
    // points, so a scale on the arc counts: radius 5 under a scale of 2 gives 10.
    first_ = ZVCoord(0, 0, 0);
    radius_ = ZVMath::Distance(o, x, nullptr);
    return true;
}

// Takes the location's world point into the frame as one end. Without a valid point the end keeps
// its last place and the picture is drawn from that.
bool ZVCenterLine::UpdateEnd(bool first, ZVLocation* location) {
    ZVCoord p;
    const ZVLocation::Result status = location->GetCoord(p);
    if (status == ZVLocation::Valid) {
        FromWorld(p);
        backup_geometry();
        (first ? first_ : second_) = Flat(p);
    }
    // A lost location goes and leaves its last point; a fixed point is the end itself.
    if (status == ZVLocation::Lost || IsPlain(location)) g_forget(location);
    return status == ZVLocation::Valid;
}

bool ZVCenterLine::UpdatePointStatus(bool first) {
    ZVLocation* location = (first ? loc1_ : loc2_).get();
    if (!location) return false;
    // Above type 2 the first location gives the centre and the radius together; otherwise each
    // location gives one end.
    if (first && type_ > 2) return UpdateMark(location);
    return UpdateEnd(first, location);
}

void ZVCenterLine::Update(const ZVBase* changed) {
    // Setting the frame or forgetting a location can lead back here, so a nested call returns at
    // once.
    if (updating_ || !molecule()) return;
    updating_ = true;
    Attach();
    bool done = false;
    ZVLocation* first = loc1_.get();
    // Null means that everything may have changed; otherwise only the location that did is read. A
    // change that is neither location still redraws from the stored points.
    if (first && (!changed || changed == first)) {
        // A mark that found its arc has all it needs, so the second location is not consulted. The
        // ghost tests are there because letting go of a location may take this entity with it.
        done = UpdatePointStatus(true) && type_ > 2 && !is_ghost();
        if (done) Draw();
    }
    if (!done) {
        ZVLocation* second = loc2_.get();
        if (second && (!changed || changed == second)) (void)UpdatePointStatus(false);
        if (!is_ghost()) Draw();
    }
    updating_ = false;
}

// ---- the picture

void ZVCenterLine::SizeLineArray(unsigned count) {
    while (lines_.size() > count) {
        ZVLine* last = lines_[lines_.size() - 1];
        if (last) {
            g_forget(last);  // the owning array lets it go with it
        }
        if (lines_.size() > count) (void)lines_.erase_at(lines_.size() - 1);
    }
    ZVStore* store = molecule();
    if (!store) return;
    while (lines_.size() < count) {
        // New lines start with no length in the frame's origin; Draw gives them their ends
        // straight afterwards.
        ZVLine* line = store->create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(0, 0, 0));
        (void)line->Reparent(this);
        (void)lines_.append(line);
    }
}

// Runs ahead of the drawing so that the entities Draw addresses exist: going from type 3 to 4 adds
// two lines and the point, and going on to type 6 forgets the point but keeps the four lines.
void ZVCenterLine::CheckEntityCount() {
    if (type_ > 7) return;
    const Picture& want = kPictures[type_];
    ZVStore* store = molecule();
    if (want.point && !point_.get() && store) {
        ZVPoint* p = store->create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0));
        (void)p->Reparent(this);
        point_ = p;
    } else if (!want.point && point_.get()) {
        g_forget(point_.get());
        point_ = nullptr;
    }
    SizeLineArray(want.lines);
}

void ZVCenterLine::SetLine(unsigned index, const ZVCoord& a, const ZVCoord& b) {
    ZVLine* line = lines_[index];
    if (!line) return;
    // Only an end that differs is written, so a redraw that changes nothing leaves the line
    // unmodified.
    if (line->GetStart() != a) line->SetStart(a);
    if (line->GetEnd() != b) line->SetEnd(b);
}

void ZVCenterLine::DrawPoint(bool cross) {
    const ZVCoord& c = first_;
    if (!cross) {
        ZVPoint* p = point_.get();
        if (!p) return;
        // The point is placed by its net matrix, which is in world terms, while the lines take
        // coordinates of this frame; hence the conversion.
        ZVCoord world = c;
        ToWorld(world);
        ZVMatrix at;
        at.Translate(world);
        (void)p->SetNetMatrix(at, true);
        return;
    }
    const double d = 0.2 * radius_;
    SetLine(0, ZVCoord(c.x() - d, c.y(), 0), ZVCoord(c.x() + d, c.y(), 0));
    SetLine(1, ZVCoord(c.x(), c.y() - d, 0), ZVCoord(c.x(), c.y() + d, 0));
}

void ZVCenterLine::DrawLines(bool offset) {
    const ZVCoord& c = first_;
    // Four arms that leave a gap of a quarter radius around the centre and end at the radius plus
    // the extension, which is a length or a share of the radius. Radius 8 runs from 2 to 11 with
    // an absolute 3, and from 2 to 12 with a factor of 0.5.
    const double r = radius_, g = r / 4.0;
    const double a = absolute_ ? r - g + extension_ : r - g + r * extension_;
    const unsigned k = offset ? 2 : 0;
    SetLine(k + 0, ZVCoord(c.x() + g, c.y(), 0), ZVCoord(c.x() + g + a, c.y(), 0));
    SetLine(k + 1, ZVCoord(c.x() - g, c.y(), 0), ZVCoord(c.x() - g - a, c.y(), 0));
    SetLine(k + 2, ZVCoord(c.x(), c.y() + g, 0), ZVCoord(c.x(), c.y() + g + a, 0));
    SetLine(k + 3, ZVCoord(c.x(), c.y() - g, 0), ZVCoord(c.x(), c.y() - g - a, 0));
}

void ZVCenterLine::Draw() {
    CheckEntityCount();
    const ZVCoord& c = first_;
    const double r = radius_, e = extension_;
    switch (type_) {
        case 0:
        case 1:
        case 2: {
            ZVCoord p1 = first_, p2 = second_;
            // Types 0 and 1 force the line parallel to the frame's X or Y axis through the first
            // point. Only the local copy is bent, so second_ keeps its place for a later change of
            // type.
            if (type_ == 0) p2.y(p1.y());
            if (type_ == 1) p2.x(p1.x());
            // The overhang added at both ends. For a line from 0 to 10, an absolute extension of 2
            // gives -2 to 12, and a factor of 0.1 gives -1 to 11.
            ZVCoord d = p2 - p1;
            const double length = ZVMath::Distance(p1, p2, nullptr);
            // A line of no length has no direction to extend in.
            if (absolute_)
                d = length > 0 ? d * (e / length) : ZVCoord(0, 0, 0);
            else
                d = d * e;
            SetLine(0, p1 - d, p2 + d);
            break;
        }
        case 3: {
            // Two unbroken lines through the centre, each reaching past the radius by the
            // extension on both sides.
            const double l = absolute_ ? r + e : r + r * e;
            SetLine(0, ZVCoord(c.x() + l, c.y(), 0), ZVCoord(c.x() - l, c.y(), 0));
            SetLine(1, ZVCoord(c.x(), c.y() + l, 0), ZVCoord(c.x(), c.y() - l, 0));
            break;
        }
        case 4:
            DrawPoint(false);
            DrawLines(false);
            break;
        case 5:
            DrawPoint(true);
            DrawLines(true);
            break;
        case 6:
            DrawLines(false);
            break;
        case 7:
            DrawPoint(false);
            break;
        default:
            break;
    }
    UpdateAll();
}

// ---- display and propagation

void ZVCenterLine::UpdateAll() const {
    // The owned entities can pass the call back to their parent; the flag ends that round trip.
    if (updatingAll_) return;
    updatingAll_ = true;
    ZVEntity::UpdateAll();
    if (ZVPoint* p = point_.get()) p->UpdateAll();
    for (ZVLine* line : GetLines()) line->UpdateAll();
    updatingAll_ = false;
}

void ZVCenterLine::OnUpdate() {
    ZVEntity::OnUpdate();
    for (ZVLine* line : GetLines()) line->OnUpdate();
    if (ZVPoint* p = point_.get()) p->OnUpdate();
}

int ZVCenterLine::AddToHDB(bool ref) {
    const int result = ZVEntity::AddToHDB(ref);
    {
        Segment segment(this, ref);
        if (segment.IsOpen()) HC_Draw_On_Top();
    }
    for (ZVLine* line : GetLines()) DisplayObject(ref, line);
    if (ZVPoint* p = point_.get()) DisplayObject(ref, p);
    return result;
}

void ZVCenterLine::RemovedFromHDB(bool ref) {
    // The owned entities are told before the base class, and only if this centre line has a
    // segment of that kind.
    if (GetSegmentKey(ref) != 0) {
        for (ZVLine* line : GetLines()) line->RemovedFromHDB(ref);
        if (ZVPoint* p = point_.get()) p->RemovedFromHDB(ref);
    }
    ZVEntity::RemovedFromHDB(ref);
}

// ---- transforms and burst

int ZVCenterLine::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) {
    // A rigid transform moves only the frame. Any other is applied to the world points, after
    // which a new frame is fitted and the points are brought back into it, so the distortion ends
    // up in the ends or the radius and not in the frame.
    if (type == ZVS::Rigid) return ZVEntity::XForm(m, type, points, points2);
    const bool mark = type_ > 2;
    // A mark is represented by its centre and one point on the circle along X, so only the stretch
    // in that direction changes the radius: a scale of 2 in X and 1 in Y doubles it.
    ZVCoord p1 = first_, p2 = mark ? ZVCoord(first_.x() + radius_, first_.y(), 0) : second_;
    ToWorld(p1);
    ToWorld(p2);
    m.Multiply(p1);
    m.Multiply(p2);
    ZVCoord o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    for (ZVCoord* p : {&o, &x, &y, &z}) {
        ToWorld(*p);
        m.Multiply(*p);
    }
    ZVMatrix frame;
    if (ZVMath::MatrixThreePoints(o, x, y, frame) != 0) {
        // A projection flattens y onto x: the plane keeps x and takes y square to z and x.
        const ZVCoord yy = (z - o).Cross(x - o);
        if (ZVMath::MatrixTwoVectors(x - o, yy, frame) != 0) return kZVInvalid;
        frame.Translate(o);
    }
    // Up to here nothing has been altered, so the failures above leave the entity as it was. The
    // conversion below has to follow, since it works with the new frame.
    if (SetNetMatrix(frame, false) != 0) return kZVInvalid;
    backup_geometry();
    FromWorld(p1);
    FromWorld(p2);
    first_ = Flat(p1);
    if (mark)
        radius_ = ZVMath::Distance(first_, Flat(p2), nullptr);
    else
        second_ = Flat(p2);
    // Locations still attached are read again and override the transformed points.
    Update(nullptr);
    return 0;
}

// Adds new, independent entities in world coordinates with this centre line's net attributes; its
// own lines and point stay as they are. Without a store there is nowhere to make them and nothing
// is added.
int ZVCenterLine::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return 0;
    ZVMatrix m;
    GetNetMatrix(m);
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    for (ZVLine* line : GetLines()) {
        ZVCoord a = line->GetStart(), b = line->GetEnd();
        // The lines' ends are in this frame and need its net matrix, while the point below already
        // gives its world place.
        m.Multiply(a);
        m.Multiply(b);
        pieces.insert(store->create<ZVLine>(nullptr, attrib, a, b));
    }
    if (ZVPoint* p = point_.get()) {
        ZVCoord at = p->GetWorldCoord();
        pieces.insert(store->create<ZVPoint>(nullptr, attrib, at));
    }
    return 0;
}

// ---- reports and export

std::string ZVCenterLine::GetTypeString() const {
    return ZVWinApp::LoadString(319);
}

int ZVCenterLine::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    return 0;
}

namespace {
// One handler shared by all centre lines, null until SetMoves is called. Being a local static, it
// is ready even when that happens during start-up.
ZVCenterLine::Moves& MovesSlot() {
    static ZVCenterLine::Moves moves = nullptr;
    return moves;
}
}  // namespace

void ZVCenterLine::SetMoves(Moves moves) {
    MovesSlot() = moves;
}

Events ZVCenterLine::Move(const ZVCoord& pick) {
    const Moves moves = MovesSlot();
    // Without a handler the pick has no effect here and the fixed event 13 is returned.
    return moves ? moves(*this, pick) : static_cast<Events>(13);
}

int ZVCenterLine::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    // The base class has its turn first whatever the flag; the macro text is written only for flag
    // 0 and with a file. The result is -1 on both paths.
    if (flag != 0 || !file) return -1;
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    std::string out = "CLEAR adPoints\nDOUBLE adPoints[0]\n";
    // A mark writes four numbers, its centre and radius; a line writes six, its two ends. They are
    // coordinates of this frame, not of the world.
    if (type_ > 2)
        out += "ARRAY adPoints[4] = {" + n(first_.x()) + ", " + n(first_.y()) + ", " + n(first_.z()) + ", " +
               n(radius_) + "}\n\n";
    else
        out += "ARRAY adPoints[6] = {" + n(first_.x()) + ", " + n(first_.y()) + ", " + n(first_.z()) + ", " +
               n(second_.x()) + ", " + n(second_.y()) + ", " + n(second_.z()) + "}\n\n";
    const ZVLevel* level = GetLevel();
    // The empty places between the commas are arguments left out and must stay for the later ones
    // to keep their position. The group is written as two numbers, the part above the low byte and
    // the low byte: 515 becomes 2 and 3.
    out += "CENTERLINE " + std::to_string(type_) + ", " + n(extension_) + ", " + (absolute_ ? "1" : "0") +
           ", , , adPoints, 9, " + (level ? level->GetZVMLLevelName() : std::string()) + ", " +
           std::to_string(GetNetColor()) + ", " + std::to_string(GetGroup() >> 8) + ", " +
           std::to_string(GetGroup() & 0xFF) + ", " + std::to_string(GetNetPen()) + ", " +
           std::to_string(GetNetWidth()) + "\n\n";
    file->WriteString(out);
    return -1;
}
