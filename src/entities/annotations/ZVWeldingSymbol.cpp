/*
 * Lays out, stores and draws a welding symbol in a local frame whose origin is the attachment
 * point of the first reference line. The main leader's points hold the tip, the bend when there is
 * one, then one attachment point per reference line; leaders_ holds further arrows, paired by
 * index with tipLocations_. Layout runs from BuildLeaders through UpdateVector and
 * UpdateMainLeader to UpdateLeader, and Update enters the same path when a location has changed.
 * AddToHDB draws from the points that layout left in the leaders, so a change of geometry has to
 * be laid out before it is drawn.
 */
#include "entities/annotations/ZVWeldingSymbol.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVFontManager.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdio>

namespace {

namespace gfx = zv_entity_graphics;

// Lengths up to this count as zero: a bend this close to the origin is taken as not placed yet,
// and a base this close as not moved.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

bool UseFont(ZVFontManager& fm, const ZVTextAttrib& a) {
    return fm.SetAttrib(a.font.c_str(), a.height, a.aspect, a.angle, a.lineSpacing, a.justification, a.path,
                        a.slant, a.mirrored, a.filled, a.underlined, a.strikeThrough, a.horzAlign,
                        a.vertAlign, a.supSubScale);
}

double Degrees(double radians) {
    return radians * 180.0 / M_PI;
}

// A stored pointer array: count, then each pointer; the count is checked against the bytes left.
void StreamPointers(g_stream& s, std::vector<g_ptr<ZVLocation>>& pointers, const char* what) {
    // When writing, n carries the present size; when reading, the next line overwrites it.
    std::uint32_t n = static_cast<std::uint32_t>(pointers.size());
    s << n;
    if (s.is_reading()) {
        pointers.clear();
        // A failed read leaves n meaningless, so the state is tested before n is used to size
        // anything.
        if (!s.ok()) return;
        if (!s.holds(n))
            return s.fail(std::string("a welding symbol's ") + what + " has an impossible count");
        pointers.assign(n, g_ptr<ZVLocation>(kPtrStandard));
    }
    for (g_ptr<ZVLocation>& p : pointers) {
        s << p;
        if (!s.ok()) return;
    }
}

}  // namespace

ZVWeldingSymbol::ZVWeldingSymbol() = default;

ZVWeldingSymbol::ZVWeldingSymbol(ZVBase* owner, const ZVTextAttrib& attrib, const ZVMatrix& matrix,
                                 double length, double spacing, ZVDispView* view)
    : zv_stored(owner, attrib, matrix, nullptr, view), refLines_(1), spacing_(spacing), length_(length) {
    // The first leader comes from the lower left at 45 degrees and scales with the text: a height
    // of 3 puts the tip at (-6, -6) and the attachment at the origin.
    const double h = attrib.height;
    mainLeader_ = ZVLeader(g_array<ZVCoord>{{-2 * h, -2 * h, 0}, {0, 0, 0}}, ZVArrowhead());
    mainLeader_.AlignArrow();
}

// ---- stream

void ZVWeldingSymbol::stream(g_stream& s) {
    ZVText::stream(s);
    const unsigned version = s.type_version(Type);
    if (version != 1 && version != 2) {
        s.fail("a welding symbol of version " + std::to_string(version) + " cannot be read");
        return;
    }
    // Writing never takes the old branches; they serve reading alone. The field order below is the
    // stored format, so a field moved or added here changes what existing data means.
    const bool old = version == 1 && s.is_reading();
    mainLeader_.stream(s, old);
    s << firstTip_ << leaderBreak_;
    StreamPointers(s, tipLocations_, "tip locations");
    std::uint32_t n = static_cast<std::uint32_t>(leaders_.size());
    s << n;
    if (s.is_reading()) {
        leaders_.clear();
        // The count is widened to 64 bits before it is multiplied: in 32 bits 1431655766 * 3 would
        // wrap to 2 and pass the check.
        if (!s.ok()) return;
        // A leader takes at least its two counts and the arrowhead.
        if (!s.holds(static_cast<std::uint64_t>(n) * 3))
            return s.fail("a welding symbol's leaders have an impossible count");
        leaders_.resize(n);
    }
    for (ZVLeader& l : leaders_) {
        l.stream(s, old);
        if (!s.ok()) return;
    }
    // For version 1 the line and arrow attributes of the whole symbol come from the last colour
    // and pen kept in the static members of ZVWitness and ZVArrowhead.
    if (old) {
        ZVBasicAttrib witness, arrow;
        witness.colour = ZVWitness::s_ucLastColor, witness.pen = ZVWitness::s_ucLastPen;
        arrow.colour = ZVArrowhead::s_ucLastColor, arrow.pen = ZVArrowhead::s_ucLastPen;
        SetWitnessAttrib(witness);
        SetArrowAttrib(arrow);
    }
    s << bent_ << leftArrow_;
    // Version 1 holds one more flag at this place. It must be read even though it has no member of
    // its own, or the fields after it would be read from the wrong position; true becomes arrow
    // style 0, false style 1.
    if (old) {
        bool outline = false;
        s << outline;
        SetArrowStyle(outline ? 0 : 1);
    }
    s << standard_ << dashUp_;
    n = static_cast<std::uint32_t>(refLines_.size());
    s << n;
    if (s.is_reading()) {
        refLines_.clear();
        if (!s.ok()) return;
        // A reference line takes at least its six flags and two counts.
        if (!s.holds(static_cast<std::uint64_t>(n) * 8))
            return s.fail("a welding symbol's reference lines have an impossible count");
        refLines_.resize(n);
    }
    for (WeldRefLine& r : refLines_) {
        r.stream(s);
        if (!s.ok()) return;
    }
    s << spacing_ << length_;
}

// A refusal by the text base stops everything. The locations are added afterwards, empty holders
// are skipped, and what the locations return does not affect the result.
bool ZVWeldingSymbol::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    if (ZVLocation* l = firstTip_.get()) l->OnAddToDocument(doc);
    if (ZVLocation* l = leaderBreak_.get()) l->OnAddToDocument(doc);
    for (const g_ptr<ZVLocation>& p : tipLocations_)
        if (ZVLocation* l = p.get()) l->OnAddToDocument(doc);
    return true;
}

// ---- values and reference lines

int ZVWeldingSymbol::SetRefLineLength(double length) {
    // Written as a negated comparison so that NaN is refused as well as zero and negatives. The
    // test precedes the backup, so a refused value leaves the symbol untouched.
    if (!(length > 0) || !std::isfinite(length)) return 29;
    backup_geometry();
    length_ = length;
    return 0;
}

int ZVWeldingSymbol::SetRefLineSpacing(double spacing) {
    if (!(spacing > 0) || !std::isfinite(spacing)) return 29;
    backup_geometry();
    spacing_ = spacing;
    return 0;
}

void ZVWeldingSymbol::SetLeftArrow(bool left) {
    backup_geometry();
    leftArrow_ = left;
    BuildLeaders();
}

// Turning the bend on appends a point so that the old attachment slot at index 1 becomes the bend.
// That slot still holds the origin, which UpdateMainLeader replaces by half the tip: a tip at (-6,
// -6) gives a bend at (-3, -3). Turning it off drops the last point, and the layout puts the
// origin back at index 1.
void ZVWeldingSymbol::SetBentArrow(bool bent) {
    backup_geometry();
    if (bent && !bent_) {
        mainLeader_.AppendPoint(ZVCoord(0, 0, 0));
    } else if (!bent && bent_ && mainLeader_.GetNumPoints() > 2) {
        mainLeader_.RemoveEnd();
    }
    // Must be set before the layout, which reads it to decide which point is the bend and where
    // the attachments begin.
    bent_ = bent;
    BuildLeaders();
}

void ZVWeldingSymbol::SetDashUp(bool up) {
    backup_geometry();
    dashUp_ = up;
}

int ZVWeldingSymbol::GetLeaderBreak(ZVCoord& out) const {
    if (!bent_ || mainLeader_.GetNumPoints() < 2) return 29;
    out = mainLeader_.GetPoint(1);
    return 0;
}

// The offset from one reference line to the next, chosen so that the attachment points continue
// the leader's last segment. With spacing 2, a segment rising at 45 degrees gives (2, 2), and one
// falling at 315 degrees gives (2, -2).
ZVCoord ZVWeldingSymbol::StackStep() const {
    const unsigned k0 = FirstAttachment();
    if (mainLeader_.GetNumPoints() <= k0) return ZVCoord(0, spacing_, 0);
    const ZVCoord& a = mainLeader_.GetPoint(k0 - 1);
    const ZVCoord& b = mainLeader_.GetPoint(k0);
    const double phi = ZVMath::atan3(b.y() - a.y(), b.x() - a.x());
    // A direction above pi points downwards, so the stack grows down, away from the leader.
    const double s = phi > M_PI ? -spacing_ : spacing_;
    // Along the leader's last segment; a horizontal one stacks the lines straight up.
    const double t = std::tan(phi);
    // Dividing by the tangent turns the vertical step into the matching horizontal one; the guard
    // avoids a division by nearly zero on a flat segment.
    const double dx = std::fabs(t) > 1e-12 && std::isfinite(t) ? s / t : 0.0;
    return ZVCoord(dx, s, 0);
}

// Index -1 or the present count appends; a smaller index inserts before that line.
int ZVWeldingSymbol::AddRefLine(const WeldRefLine& line, int index) {
    const int count = GetNumRefLines();
    if (index < -1 || index > count) return 29;
    backup_geometry();
    if (index == -1 || index == count)
        refLines_.push_back(line);
    else
        refLines_.insert(refLines_.begin() + index, line);
    // Wherever the line was inserted, the new point goes at the end, because the points are evenly
    // stacked and belong to positions, not to particular lines. A first line needs none, as it
    // uses the attachment point already there.
    if (refLines_.size() > 1 && mainLeader_.GetNumPoints() > 0) {
        const ZVCoord step = StackStep();
        const ZVCoord& last = mainLeader_.GetPoint(mainLeader_.GetNumPoints() - 1);
        mainLeader_.AppendPoint(ZVCoord(last.x() + step.x(), last.y() + step.y(), last.z()));
    }
    BuildLeaders();
    return 0;
}

int ZVWeldingSymbol::GetRefLine(WeldRefLine& out, unsigned index) const {
    if (index >= refLines_.size()) return 29;
    out = refLines_[index];
    return 0;
}

int ZVWeldingSymbol::ReplaceRefLine(const WeldRefLine& line, unsigned index) {
    if (index >= refLines_.size()) return 29;
    backup_geometry();
    refLines_[index] = line;
    return 0;
}

// Index -1 removes the last line. The sole remaining line cannot be removed, so a successful call
// leaves at least one.
int ZVWeldingSymbol::RemoveRefLine(int index) {
    const int count = GetNumRefLines();
    if (index < -1 || index >= count || count <= 1) return 29;
    backup_geometry();
    refLines_.erase(index == -1 ? refLines_.end() - 1 : refLines_.begin() + index);
    // The last point goes even if a middle line was removed: the lines after it move up one place
    // in the even stack. The first attachment point is kept.
    if (mainLeader_.GetNumPoints() > FirstAttachment() + 1) mainLeader_.RemoveEnd();
    return 0;
}

// ---- locations and leaders

bool ZVWeldingSymbol::TakeLocation(g_ptr<ZVLocation>& holder, ZVCoord& point) {
    ZVLocation* l = holder.get();
    if (!l) return false;
    ZVCoord p;
    const ZVLocation::Result status = l->GetCoord(p);
    if (status == ZVLocation::Valid) FromWorld(p);
    point = p;
    // A lost location, or one of exactly the plain type, is released once its point is taken, and
    // the point then lives on as a free leader point. Other types stay held and are asked again at
    // the next layout.
    if (status == ZVLocation::Lost || &l->type() == &ZVLocation::Type) {
        holder = nullptr;
        g_forget(l);
    }
    return true;
}

// Stores the location without laying out; the tip moves at the next layout, whereas SetLocation
// does both at once.
int ZVWeldingSymbol::SetFirstTip(ZVLocation* location) {
    backup_geometry();
    firstTip_ = location;
    if (location) (void)location->Reparent(this);
    return 0;
}

int ZVWeldingSymbol::SetLeaderBreak(ZVLocation* location) {
    backup_geometry();
    leaderBreak_ = location;
    if (location) (void)location->Reparent(this);
    return 0;
}

// Adds no leader here: UpdateVector creates the missing ones when it finds fewer leaders than tip
// locations.
void ZVWeldingSymbol::AppendLocation(ZVLocation* location) {
    backup_geometry();
    tipLocations_.emplace_back(location, kPtrStandard);
    if (location) (void)location->Reparent(this);
}

void ZVWeldingSymbol::ClearLeaders() {
    backup_geometry();
    // Both arrays are emptied together because they are matched by index.
    leaders_.clear();
    tipLocations_.clear();
}

int ZVWeldingSymbol::SetLocation(unsigned long index, ZVLocation* location) {
    backup_geometry();
    g_ptr<ZVLocation>* holder = nullptr;
    if (index == 0) {
        holder = &firstTip_;
    } else if (index == 1 && bent_) {
        holder = &leaderBreak_;
    } else {
        // The further tips come after the main tip and the optional bend: index 2 is tip 0 on a
        // bent leader but tip 1 on a straight one. Gaps are filled with empty holders.
        const unsigned long i = index - (bent_ ? 2 : 1);
        if (i >= tipLocations_.size()) tipLocations_.resize(i + 1, g_ptr<ZVLocation>(kPtrStandard));
        holder = &tipLocations_[i];
    }
    // A plain location gives its point once: the layout takes it and forgets the location.
    const bool plain = location && &location->type() == &ZVLocation::Type;
    *holder = location;
    if (location) (void)location->Reparent(this);
    BuildLeaders();
    // The holder may point into tipLocations_; it is still valid because the layout does not
    // resize that array.
    if (plain) *holder = nullptr;
    return 0;
}

void ZVWeldingSymbol::BuildLeaders() {
    UpdateVector(ZVCoord(0, 0, 0));
}

// The offset applies to points without a location. A caller that has moved the origin passes the
// opposite of that move, so these points keep their place in the world.
void ZVWeldingSymbol::UpdateVector(const ZVCoord& offset) {
    backup_geometry();
    while (leaders_.size() < tipLocations_.size()) {
        g_array<ZVCoord> points;
        if (mainLeader_.GetNumPoints() > 0) points.push_back(mainLeader_.GetPoint(0));
        // A new leader skips the bend and runs straight from the main tip to the first attachment
        // point; its tip is then placed by UpdateLeader.
        const unsigned second = bent_ ? FirstAttachment() : 1;
        if (mainLeader_.GetNumPoints() > second) points.push_back(mainLeader_.GetPoint(second));
        while (points.size() < 2) points.push_back(ZVCoord(0, 0, 0));
        ZVLeader leader(points, mainLeader_.GetArrowhead());
        leader.AlignArrow();
        leaders_.push_back(leader);
    }
    UpdateMainLeader(offset);
}

void ZVWeldingSymbol::UpdateMainLeader(const ZVCoord& offset) {
    const double H = GetHeight();
    const unsigned k0 = FirstAttachment();
    // Tip, bend when bent, and one attachment point per reference line.
    const unsigned want = k0 + static_cast<unsigned>(std::max<std::size_t>(refLines_.size(), 1));
    g_array<ZVCoord> points = mainLeader_.GetPoints();
    while (points.size() < want) points.push_back(ZVCoord(0, 0, 0));
    // Also cuts surplus points, so the count matches the bend flag and the number of reference
    // lines from here on.
    points.resize(want);

    ZVCoord T = points[0];
    ZVCoord B = bent_ ? points[1] : points[0];
    if (B.Magnitude() <= kTiny) B = ZVCoord(T.x() / 2, T.y() / 2, B.z());
    // The offset is added before the locations are asked, since their coordinates are already in
    // the present frame and must replace the shifted value, not be shifted too.
    T = T + offset;
    B = B + offset;
    // Keeps the first attachment point at the local origin, which the rest of the layout relies
    // on.
    points[k0] = ZVCoord(0, 0, 0);
    (void)TakeLocation(firstTip_, T);
    (void)TakeLocation(leaderBreak_, B);

    // Keep the reference line a text height off the bend.
    ZVMatrix m = GetMatrix();
    bool moved = false;
    if (B.y() >= 0 && B.y() < H) {
        const double dy = B.y() - H;
        m.TranslateLocal(0, dy, 0);
        T.y(T.y() - dy);
        B.y(-H);
        moved = true;
    } else if (B.y() > -H && B.y() <= 0) {
        const double dy = B.y() + H;
        m.TranslateLocal(0, dy, 0);
        T.y(T.y() - dy);
        B.y(H);
        moved = true;
    }

    // Keep the last segment at least 30 degrees off the line.
    static const double c30 = 1 / std::tan(30 * M_PI / 180), c150 = 1 / std::tan(150 * M_PI / 180),
                        c210 = 1 / std::tan(210 * M_PI / 180), c330 = 1 / std::tan(330 * M_PI / 180);
    // B seen from the origin, turned by 180 degrees, gives the direction from the bend to the
    // line, folded into 0 to 360 for the cases below.
    double theta = Degrees(ZVMath::atan3(B.y(), B.x())) + 180;
    theta = std::fmod(theta, 360.0);
    if (theta < 0) theta += 360;
    const double slope = theta == 0 ? 0 : -1 / std::tan(theta * M_PI / 180);
    double dx = 0, dy = 0;
    // Slides the origin sideways until the segment stands at exactly the limit. With H = 1 and B =
    // (-4, -1) the angle is about 14 degrees and the slope -4, so dx = (1.732 - 4) * 1 = -2.268,
    // and B becomes (-1.732, -1), which is 30 degrees.
    if (theta < 30) {
        dx = (c30 + slope) * std::max(-B.y(), H);
        dy = -B.y() < H ? B.y() + H : 0;
    } else if (theta > 150 && theta <= 180) {
        dx = (c150 + slope) * std::max(-B.y(), H);
        dy = -B.y() < H ? B.y() + H : 0;
    } else if (theta > 180 && theta < 210) {
        dx = (c210 + slope) * std::min(-H, -B.y());
        dy = B.y() < H ? B.y() - H : 0;
    } else if (theta > 330 && theta <= 360) {
        dx = (c330 + slope) * std::min(-H, -B.y());
        dy = B.y() < H ? B.y() - H : 0;
    }
    if (!std::isfinite(dx) || !std::isfinite(dy)) dx = dy = 0;
    // The frame moves by (dx, dy), so T and B take the opposite shift to stay put in the world.
    if (dx != 0 || dy != 0) {
        m.TranslateLocal(dx, dy, 0);
        T = ZVCoord(T.x() - dx, T.y() - dy, T.z());
        B = ZVCoord(B.x() - dx, B.y() - dy, B.z());
        moved = true;
    }
    if (moved) SetMatrix(m);

    if (bent_) points[1] = B;
    points[0] = T;
    // Stored before StackStep is called, because StackStep reads the last segment from
    // mainLeader_; otherwise the stack would follow the old direction.
    mainLeader_.SetValues(points, nullptr);
    // The stack along the last segment.
    const ZVCoord step = StackStep();
    g_array<ZVCoord> stacked = mainLeader_.GetPoints();
    for (std::size_t i = k0 + 1; i < stacked.size(); ++i)
        stacked[i] =
            ZVCoord(stacked[i - 1].x() + step.x(), stacked[i - 1].y() + step.y(), stacked[i - 1].z());
    mainLeader_.SetValues(stacked, nullptr);
    mainLeader_.AlignArrow();

    const ZVCoord rest(offset.x() - dx, offset.y() - dy, offset.z());
    // Runs after SetMatrix, so that tips tied to locations are converted into the moved frame.
    for (unsigned i = 0; i < leaders_.size(); ++i) UpdateLeader(i, rest);
}

// Moves just the tip; the other points of the leader stay as they are.
void ZVWeldingSymbol::UpdateLeader(unsigned index, const ZVCoord& offset) {
    if (index >= leaders_.size()) return;
    ZVLeader& leader = leaders_[index];
    g_array<ZVCoord> points = leader.GetPoints();
    while (points.size() < 2) points.push_back(ZVCoord(0, 0, 0));
    ZVCoord P = points[0] + offset;
    if (index < tipLocations_.size()) (void)TakeLocation(tipLocations_[index], P);
    points[0] = P;
    leader.SetValues(points, nullptr);
    leader.AlignArrow();
}

void ZVWeldingSymbol::Update(const ZVBase* changed) {
    ZVLocation* base = GetBaseLoc();
    // A null changed means that anything may have moved, so the base is looked at too.
    if (base && (!changed || changed == base)) {
        ZVCoord p;
        const ZVLocation::Result status = base->GetCoord(p);
        if (status == ZVLocation::Valid) FromWorld(p);
        if (p.Magnitude() > kTiny) {
            // The matrix is set before UpdateVector so that locations convert into the new frame,
            // while free points get -p. The layout covers the further leaders as well, hence the
            // early return.
            ZVMatrix m = GetMatrix();
            m.TranslateLocal(p);
            SetMatrix(m);
            UpdateVector(ZVCoord(-p.x(), -p.y(), -p.z()));
            UpdateAll();
            return;
        }
    }
    backup_geometry();
    UpdateMainLeader(ZVCoord(0, 0, 0));
    for (unsigned i = 0; i < tipLocations_.size(); ++i)
        if (tipLocations_[i].get() && (!changed || changed == tipLocations_[i].get()))
            UpdateLeader(i, ZVCoord(0, 0, 0));
    UpdateAll();
}

// Takes and returns a world point. The answer is 0 for the origin, 1 for the main tip, 2 for the
// bend if bent, then the further tips; an answer above 0, less one, is the index SetLocation
// takes. On a tie the earlier candidate wins.
unsigned long ZVWeldingSymbol::NearestLeaderPoint(ZVCoord& point) {
    ZVCoord p = point;
    FromWorld(p);
    const auto dist = [&](const ZVCoord& q) { return (q - p).Magnitude(); };
    double best = dist(ZVCoord(0, 0, 0));
    unsigned long answer = 0;
    ZVCoord winner(0, 0, 0);
    if (mainLeader_.GetNumPoints() > 0 && dist(mainLeader_.GetPoint(0)) < best) {
        best = dist(mainLeader_.GetPoint(0));
        answer = 1;
        winner = mainLeader_.GetPoint(0);
    }
    for (std::size_t i = 0; i < leaders_.size(); ++i)
        if (leaders_[i].GetNumPoints() > 0 && dist(leaders_[i].GetPoint(0)) < best) {
            best = dist(leaders_[i].GetPoint(0));
            answer = i + 2;
            winner = leaders_[i].GetPoint(0);
        }
    if (bent_ && mainLeader_.GetNumPoints() > 1) {
        if (dist(mainLeader_.GetPoint(1)) < best) {
            answer = 2;
            winner = mainLeader_.GetPoint(1);
        } else if (answer > 1) {
            // The further tips were numbered as if there were no bend, so one of them moves up by
            // one: leader 0 turns from 2 into 3.
            ++answer;
        }
    }
    ToWorld(winner);
    point = winner;
    return answer;
}

// ---- display

int ZVWeldingSymbol::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    const long key = GetSegmentKey(false);
    if (key == 0) return result;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return result;
    ZVTextAttrib a;
    GetAttrib(a);
    ZVFontManager fm;
    (void)UseFont(fm, a);
    // Direction of the leader's last segment; the reference lines share it because they are
    // stacked along that segment.
    const unsigned k0 = FirstAttachment();
    double phi = 0;
    if (mainLeader_.GetNumPoints() > k0) {
        const ZVCoord& p = mainLeader_.GetPoint(k0 - 1);
        const ZVCoord& q = mainLeader_.GetPoint(k0);
        phi = ZVMath::atan3(q.y() - p.y(), q.x() - p.x());
    }
    for (std::size_t i = 0; i < refLines_.size(); ++i) {
        const unsigned at = k0 + static_cast<unsigned>(i);
        if (at >= mainLeader_.GetNumPoints()) break;
        char name[32];
        std::snprintf(name, sizeof name, "RefLine%zu", i);
        db.OpenSegment(name);
        refLines_[i].AddToHDB(fm, a, leftArrow_, mainLeader_.GetPoint(at), length_, standard_, phi, dashUp_);
        db.CloseSegment();
    }
    // Draws inside the given segment, or in the symbol's own segment if that one is missing or
    // cannot be opened, and closes only what it opened.
    const auto in = [&](long segment, const auto& draw) {
        const bool opened = segment != 0 && db.OpenSegmentByKey(segment) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    // The qualified calls bind to ZVWitness itself, so lines are drawn here and arrowheads
    // separately below.
    in(GetLeaderSegment(), [&] {
        (void)mainLeader_.ZVWitness::AddToHDB();
        for (const ZVLeader& l : leaders_) (void)l.ZVWitness::AddToHDB();
    });
    in(GetArrowSegment(), [&] {
        (void)mainLeader_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
        for (const ZVLeader& l : leaders_) (void)l.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
    });
    db.CloseSegment();
    return result;
}

std::string ZVWeldingSymbol::GetTypeString() const {
    return ZVWinApp::LoadString(335);
}

int ZVWeldingSymbol::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVText::AddToTree(node, item);
    mainLeader_.AddToTree(node, node->InsertItem("Main Leader", item));
    node->InsertItem("Reference Lines", item, static_cast<long>(refLines_.size()));
    node->InsertItem("Standard", item, static_cast<long>(standard_));
    return 0;
}

Events ZVWeldingSymbol::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::Welding, *this, static_cast<Events>(0));
}
