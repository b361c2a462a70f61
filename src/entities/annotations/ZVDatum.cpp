/*
 * Lays out, draws, stores and transforms a symbol made of a boxed letter, tied by a leader to a
 * point or to another text. In its own coordinates the box hangs from the origin, from y = 0 down
 * to -2h for text height h, and leader_ and witness_ hold points in those same coordinates. Update
 * measures the box and then calls UpdateVector, which picks a layout by attachment_. The layouts
 * ask LeaderPoint where leaderLoc_ lies and rewrite leader_ and witness_, which AddToHDB draws.
 * The box must be measured first, because the layouts start from its corners.
 */
#include "entities/annotations/ZVDatum.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/detail/ZVSymbolStringFont.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/locations/ZVRadialLoc.h"
#include "entities/curves/ZVArc.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

namespace {
namespace font = zv_symbol_font;
// Lengths up to this count as zero, so rounding noise neither adds a leader point nor moves the
// symbol.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
}  // namespace

ZVDatum::ZVDatum() = default;

ZVDatum::ZVDatum(ZVBase* parent, const ZVTextAttrib& attrib, const char* letter, unsigned char standard,
                 const ZVMatrix& m, ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, attrib, m, base, view), letter_(letter ? letter : ""), standard_(standard) {
    SetArrowStyle(standard_ == 1 ? 1 : 5);
    UpdateTextBox();
}

void ZVDatum::stream(g_stream& s) {
    ZVText::stream(s);
    const bool old = s.type_version(ZVText::Type) == 1;
    s << letter_ << standard_ << attachment_;
    leader_.stream(s, old);
    witness_.stream(s, old);
    s << leaderLoc_;
    // For text version 1 the colours, pens and arrow style come from static fields, picked up
    // after both components have been streamed. A write or a failed read leaves the attributes
    // alone.
    if (old && s.is_reading() && s.ok()) {
        ZVBasicAttrib leader, arrow;
        leader.colour = ZVWitness::s_ucLastColor, leader.pen = ZVWitness::s_ucLastPen;
        arrow.colour = ZVArrowhead::s_ucLastColor, arrow.pen = ZVArrowhead::s_ucLastPen;
        SetLeaderAttrib(leader);
        SetArrowAttrib(arrow);
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
    }
}

bool ZVDatum::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    if (ZVLocation* l = leaderLoc_.get()) l->OnAddToDocument(doc);
    return true;
}

Events ZVDatum::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::Datum, *this, static_cast<Events>(0));
}

std::string ZVDatum::GetTypeString() const {
    return ZVWinApp::LoadString(321);
}

void ZVDatum::SetText(const char* letter) {
    backup_geometry();
    letter_ = letter ? letter : "";
    UpdateTextBox();
    UpdateAll();
}

void ZVDatum::SetStandard(unsigned char standard) {
    backup_geometry();
    standard_ = standard;
    SetArrowStyle(standard_ == 1 ? 1 : 5);
    // The box comes before the leaders because the layouts measure from its corners.
    UpdateTextBox();
    BuildLeaders();
    UpdateAll();
}

int ZVDatum::SetAttachment(unsigned char attachment) {
    backup_geometry();
    // A value above 7 does not keep the old attachment: 9, for example, stores 0 and returns 29,
    // and the leaders are not rebuilt.
    if (attachment > 7) {
        attachment_ = 0;
        return 29;
    }
    attachment_ = attachment;
    BuildLeaders();
    UpdateAll();
    return 0;
}

void ZVDatum::Update(const ZVBase* changed) {
    backup_geometry();
    ZVText::Update(changed);
    UpdateTextBox();
    UpdateVector(ZVCoord(0, 0, 0));
    UpdateAll();
    // A location of exactly the base type is dropped only after the layout has read its point;
    // from then on the leader's own tip holds the position. Locations of derived types stay and
    // are asked again at the next update.
    if (ZVLocation* l = leaderLoc_.get(); l && &l->type() == &ZVLocation::Type) leaderLoc_ = nullptr;
}

void ZVDatum::SetWitness(const ZVWitness& witness) {
    backup_geometry();
    // Only the points and blanks are passed on, so witness_ keeps its own attributes.
    witness_.SetPoints(witness.GetPoints(), &witness.GetBlanks());
    UpdateAll();
}

void ZVDatum::SetLeaderLoc(ZVLocation* location) {
    backup_geometry();
    leaderLoc_ = location;
    if (location) (void)location->Reparent(this);
    BuildLeaders();
}

int ZVDatum::SetLocation(unsigned long index, ZVLocation* location) {
    if (index != 0) return 29;
    backup();
    leaderLoc_ = location;
    if (location) (void)location->Reparent(this);
    Update(location);
    return 0;
}

unsigned long ZVDatum::NearestLeaderPoint(ZVCoord& point) {
    if (attachment_ <= 1) {
        ZVCoord p = point;
        FromWorld(p);
        ZVCoord tip = leader_.GetTip();
        // The choice compares distances from the symbol's origin, not directions. With the tip at
        // (10, 0), a pick at (6, 0) or (0, -6) gives the tip and 1, while (4, 0) gives the origin
        // and 0.
        if (p.Magnitude() >= tip.Magnitude() / 2) {
            ToWorld(tip);
            point = tip;
            return 1;
        }
    }
    point = ZVCoord(0, 0, 0);
    ToWorld(point);
    return 0;
}

int ZVDatum::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                   std::vector<ZVCoord>* points2) {
    // Under a rigid move the components simply ride along with the symbol's frame, so the base
    // class does all the work.
    if (type == ZVS::Rigid) return ZVText::XForm(m, type, points, points2);
    // The old frame has to be read before the base call changes it. If the frame takes in all of
    // m, the rest is the identity; if it stays at the identity while m doubles sizes, the rest is
    // m and a tip at (3, 0) goes to (6, 0).
    ZVMatrix before;
    GetNetMatrix(before);
    const int result = ZVText::XForm(m, type, points, points2);
    if (result != 0) return result;
    ZVMatrix after;
    GetNetMatrix(after);
    // The components are in the symbol's coordinates: out by the old frame, through m, and back in
    // by the new one.
    ZVMatrix rest = after;
    rest.Invert();
    rest *= m;
    rest *= before;
    backup_geometry();
    leader_.XForm(rest);
    witness_.XForm(rest);
    UpdateAll();
    return result;
}

// Returns the location's present point in the symbol's coordinates, or the fallback when there is
// no location or its point is not valid. Only a lost location is let go; with another status it is
// kept for a later try.
ZVCoord ZVDatum::LeaderPoint(const ZVCoord& fallback) {
    ZVLocation* l = leaderLoc_.get();
    if (!l) return fallback;
    ZVCoord p;
    const ZVLocation::Result status = l->GetCoord(p);
    ZVCoord out = fallback;
    if (status == ZVLocation::Valid) {
        FromWorld(p);
        out = p;
    }
    if (status == ZVLocation::Lost) leaderLoc_ = nullptr;
    return out;
}

// Adds the point where the leader line meets the arrowhead and blanks the segment given, so the
// line is not drawn through the head. Nothing is added when that point coincides with the tip.
void ZVDatum::InsertLeaderPos(int at, int blank) {
    ZVCoord pos;
    leader_.GetArrowhead().GetLeaderPos(GetArrowStyle(), GetArrowHeight(), pos);
    if (leader_.GetNumPoints() > 0 && (pos - leader_.GetPoint(0)).Magnitude() > kTiny) {
        leader_.InsertPoint(at, pos);
        leader_.AddBlank(blank);
    }
}

// The shift moves the leader's tip where no location decides it. Attachments above 3 have no
// layout here and keep the leader and witness they have.
void ZVDatum::UpdateVector(const ZVCoord& shift) {
    if (leader_.GetNumPoints() == 0 && !leaderLoc_.get()) return;
    backup_geometry();
    ZVText::SetArrowStyle(standard_ == 1 ? 1 : 5);
    switch (attachment_) {
        case 0:
            LayOutAttached(shift);
            break;
        case 1:
            LayOutExtension(shift);
            break;
        case 2:
        case 3:
            LayOutStacked();
            break;
        default:
            break;
    }
    if (leader_.GetNumPoints() > 1) leader_.AlignArrow();
}

void ZVDatum::LayOutAttached(const ZVCoord& shift) {
    const double h = GetHeight();
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    // Half the height below the top edge; this relies on the upper left corner lying at y = 0.
    // With h = 1 the box ends at -2 and yM is -1.
    const double yM = ul.y() + lr.y() / 2;
    const ZVCoord E = leader_.GetTip();
    const bool right = E.x() + shift.x() > (ul.x() + lr.x()) / 2;
    const double edge = right ? lr.x() : ul.x();
    // The stub leaves the middle of the side facing the tip and runs 2h outwards; the witness
    // draws it and the leader ends at S.
    const ZVCoord B(edge, yM, 0), S(edge + (right ? 2 * h : -2 * h), yM, 0);
    const auto* radial = dynamic_cast<const ZVRadialLoc*>(leaderLoc_.get());
    const g_array<int> none;
    // Emptying the leader forces a radial one to be built afresh each time. E was read above,
    // since it still decides the side.
    if (radial) leader_.SetPoints(g_array<ZVCoord>{}, &none);
    witness_.SetPoints(g_array<ZVCoord>{B, S}, &none);
    if (leader_.GetNumPoints() == 0) {
        // Built afresh: from the feature to the stub's outer end.
        const ZVCoord P = LeaderPoint(ZVCoord(0, 0, 0));
        leader_.SetPoints(g_array<ZVCoord>{P, S}, &none);
        leader_.AlignArrow();
        if (radial) {
            const ZVArc* arc = radial->GetArc().get();
            const double r = arc ? arc->GetRadius() : 0.0;
            // The leader starts on the arc, one radius from P along the arrow's angle, and then
            // passes through P. The stretch between them is blanked.
            ZVCoord first =
                P + ZVCoord(r * std::cos(leader_.GetAngle()), r * std::sin(leader_.GetAngle()), 0);
            leader_.SetPoint(0, first);
            leader_.InsertPoint(1, P);
            leader_.AddBlank(0);
            InsertLeaderPos(2, 1);
        } else {
            InsertLeaderPos(1, 0);
        }
        if (ZVLocation* l = leaderLoc_.get(); l && &l->type() == &ZVLocation::Type) leaderLoc_ = nullptr;
        return;
    }
    // Kept in shape: turned about the arrowhead so that it still ends at the stub.
    const ZVCoord V0 = leader_.GetPoint(leader_.GetNumPoints() - 1) - E;
    ZVCoord P = LeaderPoint(E + shift);
    if (ZVLocation* l = leaderLoc_.get(); l && &l->type() == &ZVLocation::Type) leaderLoc_ = nullptr;
    // Inner points keep their distance from the arrowhead: each is taken relative to the old tip
    // E, turned, and set down relative to the new tip P. The two ends are then set exactly.
    const double turn = ZVMath::atan3((S - E).y(), (S - E).x()) - ZVMath::atan3(V0.y(), V0.x());
    g_array<ZVCoord> points = leader_.GetPoints();
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        ZVCoord d = points[i] - E;
        ZVMath::Rotate2DAxis(turn, d);
        points[i] = d + P;
    }
    points.front() = P;
    points.back() = S;
    leader_.SetPoints(points, nullptr);
    leader_.SetTip(P);
}

void ZVDatum::LayOutExtension(const ZVCoord& shift) {
    const g_array<int> none;
    witness_.SetPoints(g_array<ZVCoord>{}, &none);
    ZVCoord P = leader_.GetNumPoints() > 0 ? leader_.GetTip() + shift : ZVCoord(0, 0, 0);
    if (leaderLoc_.get()) {
        P = LeaderPoint(P);
    } else if (ZVStore* store = molecule()) {
        ZVCoord origin(0, 0, 0);
        ToWorld(origin);
        leaderLoc_ = store->create<ZVLocation>(origin, nullptr, this);
    }
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double W = lr.x(), H = -lr.y();
    ZVCoord A;
    ZVCoord T;
    // The larger offset picks the edge, and the symbol slides sideways until the leader is square
    // to it. For a box 4 wide and 2 high with P at (1, 5), A is (2, 0), the symbol moves by -1 in
    // x, and P becomes (2, 5) in the moved frame.
    if (std::fabs(P.y()) >= std::fabs(P.x())) {
        A = ZVCoord(W / 2, P.y() >= 0 ? 0 : -H, 0);
        T = ZVCoord(P.x() - A.x(), 0, P.z() - A.z());
        P.x(A.x());
    } else {
        A = ZVCoord(P.x() >= 0 ? W : 0, -H / 2, 0);
        T = ZVCoord(0, P.y() - A.y(), P.z() - A.z());
        P.y(A.y());
    }
    if (T.Magnitude() > kTiny) {
        ZVMatrix m = GetMatrix();
        m.TranslateLocal(T);
        SetMatrix(m);
    }
    // The feature's point in the moved frame: level with the attach point, on its line.
    P.z(P.z() - T.z());
    leader_.SetPoints(g_array<ZVCoord>{P, A}, &none);
    leader_.SetTip(P);
}

void ZVDatum::LayOutStacked() {
    const g_array<int> none;
    witness_.SetPoints(g_array<ZVCoord>{}, &none);
    const auto* at = dynamic_cast<const ZVEntityLoc*>(leaderLoc_.get());
    const ZVText* other = at ? dynamic_cast<const ZVText*>(at->GetEntity().get()) : nullptr;
    // Stacking needs a location on a different text; otherwise the leader and the frame stay as
    // they were, though the witness is already emptied.
    if (!other || other == this) return;
    const double h = GetHeight();
    const bool above = attachment_ == 2;
    ZVCoord c0, c1, c2, c3;
    other->GetTextBox(c0, c1, c2, c3);
    ZVCoord w0 = c0, w3 = c3, w2 = c2;
    other->ToWorld(w0);
    other->ToWorld(w3);
    other->ToWorld(w2);
    ZVMatrix frame;
    if (ZVMath::MatrixThreePoints(w2, w3, w0, frame) != 0) return;
    backup_matrix();
    (void)SetNetMatrix(frame, true);
    if (standard_ == 1) {
        // Directly on top of or under the other text, left-aligned with it; no leader.
        leader_.SetPoints(g_array<ZVCoord>{}, &none);
        // The origin is the box's upper left corner, so going above takes 2h to rest the box's
        // bottom on the other text's top, while going below needs no offset.
        ZVCoord to(c0.x(), above ? c0.y() + 2 * h : c3.y(), 0);
        other->ToWorld(to);
        TranslateTo(to);
        ZVText::SetArrowStyle(255);
        return;
    }
    UpdateTextBox();
    ZVCoord F((c0.x() + c3.x()) / 2, above ? c0.y() : c3.y(), 0);
    other->ToWorld(F);
    // This must follow the change of frame, because F is wanted in the frame the symbol has just
    // taken from the other text.
    FromWorld(F);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double m = (ul.x() + lr.x()) / 2;
    F.x(F.x() - m);
    ZVCoord u, t, o;
    if (above) {
        // The box's top goes 4h above the other text, leaving a space of 2h between them. With h =
        // 1 the leader runs from y = -4 on the other text to -2 on this box, and only -3 to -2 is
        // drawn.
        F.y(F.y() + 4 * h);
        u = ZVCoord(m, -4 * h, 0), t = ZVCoord(m, -3 * h, 0), o = ZVCoord(m, -2 * h, 0);
    } else {
        F.y(F.y() - 2 * h);
        u = ZVCoord(m, 2 * h, 0), t = ZVCoord(m, h, 0), o = ZVCoord(m, 0, 0);
    }
    ZVMatrix moved = GetMatrix();
    moved.TranslateLocal(F);
    SetMatrix(moved);
    // The gap of h next to the other text is not drawn.
    const g_array<int> gap{0};
    leader_.SetPoints(g_array<ZVCoord>{u, t, o}, &gap);
    leader_.SetTip(o);
}

double ZVDatum::LetterWidth() const {
    ZVFontManager fm;
    if (!font::Use(fm, *this)) return 0;
    zv_string s;
    s.AddEntry(ZVSSymbol::Text, letter_.c_str());
    double w = 0, h = 0;
    font::Measure(fm, *this, s, w, h);
    return w;
}

double ZVDatum::GetBoxWidth() const {
    const double g = NominalWidth(), wl = LetterWidth();
    // A letter at least as wide as the nominal box widens it by a margin of aspect times height.
    // With a nominal width of 4, height 1 and aspect 1, a letter of 3 gives 4 and a letter of 5
    // gives 6.
    return wl >= g ? wl + GetAspect() * GetHeight() : g;
}

int ZVDatum::GetExportSymbolGeometry(g_array<ZVWitness>& lines, ZVCoord& textPosition) const {
    const double h = GetHeight();
    const double g = GetBoxWidth();
    if (standard_ == 1) {
        lines.push_back(ZVWitness(g_array<ZVCoord>{ZVCoord(0.25 * h, -h, 0), ZVCoord(0.75 * h, -h, 0)}));
        lines.push_back(ZVWitness(g_array<ZVCoord>{ZVCoord(3.25 * h, -h, 0), ZVCoord(3.75 * h, -h, 0)}));
    }
    lines.push_back(ZVWitness(g_array<ZVCoord>{ZVCoord(0, 0, 0), ZVCoord(0, -2 * h, 0), ZVCoord(g, -2 * h, 0),
                                               ZVCoord(g, 0, 0), ZVCoord(0, 0, 0)}));
    // Centres the letter across the box and sets it h/2 above the bottom edge. With h = 2, a box
    // of 8 and a letter of 2, that is (3, -3).
    textPosition = ZVCoord((g - LetterWidth()) / 2, -1.5 * h, 0);
    return 0;
}

void ZVDatum::UpdateTextBox() {
    const double h = GetHeight();
    const double w = std::max(NominalWidth(), LetterWidth());
    SetTextBox(ZVCoord(0, 0, 0), ZVCoord(w, 0, 0), ZVCoord(0, -2 * h, 0), ZVCoord(w, -2 * h, 0));
}

int ZVDatum::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVFontManager fm;
    (void)font::Use(fm, *this);  // without a font the box is drawn all the same
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const double h = GetHeight();
    const double g = GetBoxWidth();
    zv_string s;
    s.AddEntry(ZVSSymbol::Text, letter_.c_str());
    font::Draw(fm, s, (g - LetterWidth()) / 2, -1.5 * h);
    if (standard_ == 1) {
        db.InsertLine(0.25 * h, -h, 0, 0.75 * h, -h, 0);
        db.InsertLine(3.25 * h, -h, 0, 3.75 * h, -h, 0);
    }
    db.InsertLine(0, 0, 0, 0, -2 * h, 0);
    db.InsertLine(g, 0, 0, g, -2 * h, 0);
    db.InsertLine(0, 0, 0, g, 0, 0);
    db.InsertLine(0, -2 * h, 0, g, -2 * h, 0);
    {
        const long key = GetLeaderSegment();
        // If the segment is absent or will not open, the lines go into the symbol's own segment;
        // closing only what was opened keeps the segments balanced.
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        (void)leader_.ZVWitness::AddToHDB();
        (void)witness_.AddToHDB();
        if (opened) db.CloseSegment();
    }
    // The head is drawn apart from the lines so that it lands in the arrow's segment, and a leader
    // with fewer than two points gets none.
    if (leader_.GetNumPoints() > 1) {
        const long key = GetArrowSegment();
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        (void)leader_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight());
        if (opened) db.CloseSegment();
    }
    return result;
}
