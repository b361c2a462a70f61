/*
 * Measures a chamfer from a reference line held in the dimension's own coordinates and lays out a
 * leader from that line's middle, along its normal, to the text. The layout takes the middle of
 * the line to be the local origin, which Recentre brings about by moving the frame. Following the
 * attached line and moving an end by box both set refLine_, then run Recentre, CalculateValue and
 * RefreshDisplay in that order. RefreshDisplay builds the text first, because the leader is fitted
 * to the finished text box. When the line can't be read, the last reference line stays in use.
 */
#include "entities/dimensions/ZVChamferDim.h"

#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>

namespace {

namespace gfx = zv_entity_graphics;

constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
constexpr ZVSSymbolType kChamferSymbol = 17;     // "|CMF"
constexpr ZVSSymbolType kByOrCountSymbol = 18;   // "|BOC"

// Asks only whether the reference yields a line now; Update deals separately with a reference that
// is set but lost.
bool Reaches(const zv_ptr<ZVLine>& line) {
    return line.get() != nullptr;
}
double Len(const ZVCoord& p) {
    return std::hypot(p.x(), p.y());
}
// Three-valued on purpose: zero differs from both signs, so a text box that just touches an axis
// (0 against 3) counts as crossing it in TextCrossesOrigin.
int Sign(double v) {
    return v > kTiny ? 1 : v < -kTiny ? -1 : 0;
}
// The line a-b crossed with c-d (infinite lines in the XY plane); false when parallel.
bool Cross(const ZVCoord& a, const ZVCoord& b, const ZVCoord& c, const ZVCoord& d, ZVCoord& out) {
    // Intersect reports success as 0. The finite check drops nearly parallel lines whose crossing
    // overflows, so callers can use a true result without testing it.
    if (ZVMath::Intersect(a, b, c, d, out, nullptr, nullptr, nullptr) != 0) return false;
    out.z(0);
    return std::isfinite(out.x()) && std::isfinite(out.y());
}

}  // namespace

ZVChamferDim::ZVChamferDim() = default;

ZVChamferDim::ZVChamferDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                           const char* suffix, ZVLocation* textLocation, const zv_ptr<ZVLine>& line,
                           unsigned char type, unsigned char actualUnits, double actualUnitScale,
                           ZVDispView* view)
    : zv_stored(owner, attrib, m, actualUnits, actualUnitScale, textLocation, view, false), type_(type) {
    if (ZVWinApp::DimsMustBeAttached() && !Reaches(line))
        throw g_error(kZVInvalid, "A chamfer dimension needs its line in this mode.");
    (void)SetAffixes(prefix, suffix);
    line_ = line;
    // Null means that everything changed, so the text location and the line are both read.
    // Registration with the line waits for OnAddToDocument.
    Update(nullptr);
}

ZVChamferDim::ZVChamferDim(const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char actualUnits,
                           double actualUnitScale, const ZVCoord& textPosition, const ZVRefLine& line,
                           unsigned char type)
    : zv_stored(nullptr, attrib, m, actualUnits, actualUnitScale, nullptr, nullptr, true),
      refLine_(line),
      type_(type) {
    if (ZVWinApp::DimsMustBeAttached())
        throw g_error(kZVInvalid, "Free dimensions are allowed only when dimensions need not be attached.");
    // Must be set before Recentre, which shifts the text position together with the reference
    // line.
    textPosition_ = textPosition;
    Recentre();
    CalculateValue();
    RefreshDisplay();
}

// The order of these calls is the stored layout; a reordered field would make stored dimensions
// misread.
void ZVChamferDim::stream(g_stream& s) {
    ZVDimension::stream(s);
    leader_.stream(s);
    refLine_.stream(s);
    line_.stream(s);
    s << type_;
}

void ZVChamferDim::initialize() {
    ZVDimension::initialize();
    zv_assoc::Adopt(*this, line_);
}

bool ZVChamferDim::IsAttached() const {
    return Reaches(line_);
}

bool ZVChamferDim::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVDimension::OnAddToDocument(doc)) return false;
    // Registers only once the base class has accepted the document. SetChamferLine registers a
    // later line itself, and only when the dimension is already in a store.
    zv_assoc::Register(*this, line_);
    return true;
}

void ZVChamferDim::forget(const g_forget_event& event) {
    // Only a direct loss of this dimension's own line pointer counts. Both flags are taken before
    // the base class handles the event, since that may change the pointer.
    const bool line = !event.via && event.pointer == &line_.library_ptr();
    const bool depends = line && (event.pointer->behaviors() & kPtrDepends) != 0;
    ZVDimension::forget(event);
    if (!line || is_ghost()) return;
    // A depending pointer takes the dimension down with its line; otherwise the dimension survives
    // on its last reference line.
    if (depends) {
        g_forget(this);
        return;
    }
    backup_geometry();
    UpdateAll();
}

int ZVChamferDim::SetChamferLine(const zv_ptr<ZVLine>& line) {
    backup_geometry();
    if (ZVWinApp::DimsMustBeAttached() && !Reaches(line)) {
        if (!is_ghost()) g_forget(this);
        return 0;
    }
    // The old line has to be unregistered while line_ still refers to it. An empty new reference
    // just detaches, and refLine_ keeps its last ends.
    zv_assoc::Unregister(*this, line_);
    line_ = line;
    if (Reaches(line_)) {
        if (molecule()) zv_assoc::Register(*this, line_);
        // A reference that is not a plain atom gives null here, which makes Update read
        // everything; an atom passes as the changed object and only the line is read.
        Update(line_.CastToGAtom() ? static_cast<const ZVBase*>(line_.get()) : nullptr);
    }
    return 0;
}

void ZVChamferDim::SetType(unsigned char type) {
    if (type == type_) return;
    backup();
    type_ = type;
}

int ZVChamferDim::SetRefLine(const ZVRefLine& line) {
    backup_geometry();
    refLine_ = line;
    CalculateValue();
    RefreshDisplay();
    return 0;
}

// Either end inside is enough, tested in world coordinates. A line that crosses the polygon with
// both ends outside does not count.
bool ZVChamferDim::InBox(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon) const {
    ZVCoord start = refLine_.GetStart(), end = refLine_.GetEnd();
    ToWorld(start);
    ToWorld(end);
    return ZVEntity::InBox(start, axes, polygon) || ZVEntity::InBox(end, axes, polygon);
}

int ZVChamferDim::BoxMove(const ZVMatrix& axes, const std::vector<ZVCoord>& polygon, const ZVCoord& offset) {
    ZVCoord ends[2] = {refLine_.GetStart(), refLine_.GetEnd()};
    bool moved = false;
    for (ZVCoord& p : ends) {
        ZVCoord w = p;
        ToWorld(w);
        if (!ZVEntity::InBox(w, axes, polygon)) continue;
        // The offset is a world vector, so each end is moved in world and brought back. On an
        // attached dimension the next Update from the line replaces these ends.
        w += offset;
        FromWorld(w);
        p = w;
        moved = true;
    }
    if (!moved) return 0;
    backup_geometry();
    refLine_.SetValues(ends[0], ends[1]);
    Recentre();
    CalculateValue();
    RefreshDisplay();
    return 0;
}

void ZVChamferDim::SetAttrib(const ZVDimAttrib& attrib) {
    ZVDimension::SetAttrib(attrib);
    RefreshDisplay();
}

// ---- value

void ZVChamferDim::CalculateValue() {
    // Takes the chamfer to be at 45°, where a leg is the length times sin 45°: ends (-5,-5) and
    // (5,5) give 14.142 * 0.7071 = 10. Len ignores z.
    SetMeasuredValue(Len(refLine_.GetEnd() - refLine_.GetStart()) * std::sin(ZVMath::PI / 4));
}

void ZVChamferDim::UpdateDisplayValue() {
    // Type 0 shows the measured value and 2 to 5 the supplied one; for other types text_ is left
    // as it stands. The text box comes last because AddSymbol can change the width.
    if (valueType_ == 0 || (valueType_ >= 2 && valueType_ <= 5)) {
        backup_geometry();
        UpdateValueText(valueType_ == 0 ? measuredValue_ : suppliedValue_, text_, false, false);
    }
    AddSymbol();
    UpdateTextBox();
}

void ZVChamferDim::AddSymbol() {
    if (valueType_ == 1 || text_.GetNumEntries() == 0) return;
    if (type_ == 0) {
        if (text_.GetSymbol(0) == 0) text_.SetSymbol(0, kChamferSymbol);
        return;
    }
    // The by-or-count symbol and "45°" stand after the primary value, before the dual one.
    zv_string primary, dual;
    GetPrimaryAndDualText(text_, primary, dual);
    primary.AddEntry(kByOrCountSymbol, "45°");
    // The dual value goes back inside its own "|EOL[...]" only when there is one, so a single
    // value gains no empty group.
    std::string rebuilt = primary;
    if (dual.GetNumEntries() > 0) rebuilt += "|EOL[" + static_cast<std::string>(dual) + "]";
    (void)text_.SetString(rebuilt.c_str());
}

// ---- following the line

void ZVChamferDim::Recentre() {
    // Moves the frame by the line's middle and the contents back by the same amount, so nothing
    // shifts in world. Ends (0,0) and (10,10) with text at (20,5) give m = (5,5), ends (-5,-5) and
    // (5,5), and text at (15,0).
    ZVCoord m = (refLine_.GetStart() + refLine_.GetEnd()) * 0.5;
    if (!Is3DConstMode()) m.z(0);
    // Already centred: return before the matrix is backed up.
    if (ZVMath::Distance(m, ZVCoord(0, 0, 0), nullptr) <= kTiny) return;
    backup_matrix();
    ZVMatrix frame = GetMatrix();
    frame.TranslateLocal(m);
    SetMatrix(frame);
    textPosition_ -= m;
    refLine_.SetValues(refLine_.GetStart() - m, refLine_.GetEnd() - m);
}

void ZVChamferDim::Update(const ZVBase* changed) {
    if (ZVWinApp::DimsMustBeAttached() && !line_.value_is_null() && line_.GetStatus() == ZVLocation::Lost) {
        if (!is_ghost()) g_forget(this);
        return;
    }
    // Read before the flag is cleared: a dimension that was suppressed takes its line again
    // whichever object reported the change.
    const bool wasSuppressed = IsSuppressed();
    ZVEntity::SetSuppressed(false);
    ZVLocation* base = GetBaseLoc();
    const GAtom* line = line_.CastToGAtom();
    if (!wasSuppressed && changed && changed != line && changed != base) return;
    ZVCoord p;
    if (base && (!changed || changed == base) && base->GetCoord(p) != ZVLocation::Lost) {
        FromWorld(p);
        p.z(0);
        SetTextPosition(p);
    }
    const ZVLine* l = line_.get();
    if (l && l->Parent() && (wasSuppressed || !changed || changed == line)) {
        backup_geometry();
        ZVCoord a, b;
        // Only a result of 0 replaces the geometry; on failure the old ends and value stay, and
        // the layout below still runs.
        if (l->EndPts(a, b, nullptr) == 0) {
            FromWorld(a);
            FromWorld(b);
            refLine_.SetValues(a, b);
            Recentre();
            CalculateValue();
            // With this setting on, as by default, reading the line asks for value type 0, so a
            // supplied value gives way to the measured one.
            if (ZVWinApp::GetSetting("Dimension", "CorrectOrphans", 1) != 0 && valueType_ != 0)
                SetUsedValueType(0);
        }
    }
    RefreshDisplay();
    UpdateAll();
}

// ---- layout

int ZVChamferDim::TextCrossesOrigin() const {
    // Gives -1 when the box straddles the local x axis, 1 when it straddles only the y axis, 0 for
    // neither. Corners 0 and 1 are the top left and right of unrotated text, 2 and 3 the bottom
    // left and right.
    ZVCoord c[4];
    GetTextBox(c[0], c[1], c[2], c[3]);
    if (Sign(c[0].y()) != Sign(c[2].y())) return -1;
    return Sign(c[1].x()) != Sign(c[0].x()) ? 1 : 0;
}

void ZVChamferDim::RefreshDisplay() {
    if (LayoutHeld()) return;
    UpdateDisplayValue();
    backup_geometry();
    if (ZVLocation* base = GetBaseLoc()) {
        ZVCoord p;
        // Stricter than Update, which takes a point under any status but Lost.
        if (base->GetCoord(p) == ZVLocation::Valid) {
            FromWorld(p);
            p.z(0);
            SetTextPosition(p);
        }
    }
    // Turns an end by -90° about the origin. With the line centred there, N1 and N2 span its
    // normal: ends (-5,-5) and (5,5) give (-5,5) and (5,-5). Clearing tiny components lets the
    // horizontal and vertical tests below succeed despite rounding.
    const auto perpendicular = [](ZVCoord p) {
        ZVCoord n(p.y(), -p.x(), 0);
        if (std::fabs(n.x()) <= 1e-8) n.x(0);
        if (std::fabs(n.y()) <= 1e-8) n.y(0);
        return n;
    };
    const ZVCoord N1 = perpendicular(refLine_.GetStart()), N2 = perpendicular(refLine_.GetEnd());
    if (ZVMath::Distance(N1, N2, nullptr) <= kTiny) return UpdateAll();  // no line, no normal
    const double h = GetHeight();
    const double g = IsLeaderGapValue() ? GetLeaderGap() : GetLeaderGap() * h;
    // J is where the leader leaves the normal. An end left at the origin means there is no second
    // segment; the test near the bottom relies on this.
    ZVCoord J, end(0, 0, 0);
    ZVCoord c[4];
    if (!GetAlignedText()) {
        if (GetTextAngle() != 0) SetTextAngle(0);
        UpdateTextBox();
        ZVCoord T;
        (void)GetTextCenter(T);
        T.z(0);
        GetTextBox(c[0], c[1], c[2], c[3]);
        if (!solidLeader_) {
            bool horizontal = true;
            if (!Cross(N1, N2, T, T + ZVCoord(1, 0, 0), J)) {
                horizontal = false;
                if (!Cross(N1, N2, T, T + ZVCoord(0, 1, 0), J)) return UpdateAll();
            }
            const bool hNormal = std::fabs(N1.y() - N2.y()) <= kTiny,
                       vNormal = std::fabs(N1.x() - N2.x()) <= kTiny;
            // Normally the leader turns at J and meets the near side of the text. With the normal
            // y = -x, text centre (20,-10) and width 6, J is (10,-10) and the end (17,-10). Text
            // lying across a horizontal or vertical normal needs no turn, so J moves to the box
            // side facing the origin.
            if (TextCrossesOrigin() == 0 || (!hNormal && !vNormal)) {
                const double w = c[1].x() - c[0].x(), hh = c[1].y() - c[3].y();
                if (horizontal)
                    end = ZVCoord(J.x() < T.x() ? T.x() - w / 2 : T.x() + w / 2, T.y(), 0);
                else
                    end = ZVCoord(T.x(), J.y() < T.y() ? T.y() - hh / 2 : T.y() + hh / 2, 0);
            } else if (hNormal) {
                ZVCoord side;
                if (J.x() <= 0 ? Cross(N1, N2, c[1], c[3], side) : Cross(N1, N2, c[0], c[2], side)) J = side;
            } else {
                ZVCoord side;
                if (J.y() <= 0 ? Cross(N1, N2, c[0], c[1], side) : Cross(N1, N2, c[3], c[2], side)) J = side;
            }
        } else {
            // A solid leader underlines the text a gap below its bottom edge, and ends at the
            // corner farther from J so that the whole width is underlined.
            const ZVCoord A(c[3].x(), c[3].y() - g, 0), B(c[2].x(), c[2].y() - g, 0);
            if (Cross(N1, N2, A, B, J)) {
                end = T.x() <= J.x() ? B : A;
            } else {
                // A horizontal normal is parallel to the underline, so the leader leaves it
                // vertically, half a text height beside the text on the origin's side.
                const ZVCoord stop =
                    T.x() <= 0 ? ZVCoord(A.x() + h / 2, A.y(), 0) : ZVCoord(B.x() - h / 2, B.y(), 0);
                if (!Cross(N1, N2, stop, stop + ZVCoord(0, 1, 0), J)) return UpdateAll();
                end = stop;
            }
        }
    } else {
        ZVCoord T;
        (void)GetTextCenter(T);
        T.z(0);
        // K: the foot of the perpendicular from the text centre onto the normal.
        const ZVCoord d = N2 - N1;
        // The divisor can't be zero, since equal N1 and N2 returned above. With N1 (-5,5), N2
        // (5,-5) and T (20,-10), t is 400 / 200 = 2 and K is (15,-15).
        const double t =
            ((T.x() - N1.x()) * d.x() + (T.y() - N1.y()) * d.y()) / (d.x() * d.x() + d.y() * d.y());
        const ZVCoord K(N1.x() + t * d.x(), N1.y() + t * d.y(), 0);
        GetTextBox(c[0], c[1], c[2], c[3]);
        const ZVCoord side = c[1] - c[3];
        const double sideLen = Len(side);
        const ZVCoord u = sideLen > 0 ? side * (1 / sideLen) : ZVCoord(0, 1, 0);
        ZVCoord move = K - T;
        // Lifts the text by the gap and half its height, so that it stands on the leader instead
        // of across it.
        if (solidLeader_) move = move + u * g + side * 0.5;
        ZVCoord at = textPosition_ + move;
        at.z(0);
        SetTextPosition(at);
        const double angle = ZVMath::atan3(K.y(), K.x());
        // Left of the origin the text gets a half turn to stay readable: a normal at 135° gives
        // text at 315°, not upside down.
        const double textAngle = K.x() <= 0 ? ZVMath::Normalize(angle + ZVMath::PI) : angle;
        if (textAngle != GetTextAngle()) SetTextAngle(textAngle);
        if (!solidLeader_) {
            const double k = Len(K);
            // Stops the leader short of the text centre by the text break; text centred on the
            // origin has no direction to pull back along.
            J = k > 0 ? K - K * (GetTextBreak(angle) / k) : K;
        } else {
            GetTextBox(c[0], c[1], c[2], c[3]);
            J = (K.x() <= 0 ? c[2] : c[3]) - u * g;
        }
    }
    // From the arrowhead at the chamfer's middle, out along the normal to J, then to the text.
    ZVLeader scratch(g_array<ZVCoord>{ZVCoord(0, 0, 0), J}, ZVArrowhead());
    // The scratch leader exists only to aim the arrowhead along the first segment, before the real
    // points are known.
    scratch.AlignArrow();
    const ZVArrowhead arrow = scratch.GetArrowhead();
    ZVCoord near, opposite;
    arrow.GetLeaderPos(GetArrowStyle(), GetArrowHeight(), near);
    arrow.GetOppositeLeaderPos(GetArrowStyle(), GetArrowHeight(), opposite);
    g_array<ZVCoord> points{ZVCoord(0, 0, 0)};
    g_array<int> blanks;
    // An arrowhead with length gets its own first segment, listed as blank 0, so the leader line
    // starts behind the head.
    if (ZVMath::Distance(near, opposite, nullptr) > kTiny) {
        points.push_back(near);
        blanks.push_back(0);
    }
    points.push_back(J);
    if (Len(end) > 0) points.push_back(end);
    leader_ = ZVLeader(points, arrow, blanks);
    UpdateAll();
}

// ---- display, transforms, burst

int ZVChamferDim::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVDimension::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    // Key 0, or a segment that fails to open, draws into the segment already open; only a segment
    // opened here is closed.
    const auto drawIn = [&](long key, const auto& draw) {
        const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
        draw();
        if (opened) db.CloseSegment();
    };
    // The qualified call bypasses overrides and draws the line alone, because the arrowhead goes
    // into its own segment next.
    drawIn(GetLeaderSegment(), [&] { (void)leader_.ZVWitness::AddToHDB(); });
    drawIn(GetArrowSegment(), [&] { (void)leader_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight()); });
    return result;
}

int ZVChamferDim::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                        std::vector<ZVCoord>* points2) {
    // A rigid move is carried by the frame alone, so the local reference line and the value stay
    // as they are.
    if (type == ZVS::Rigid) return ZVDimension::XForm(m, type, points, points2);
    ZVMatrix before;
    GetNetMatrix(before);
    if (const int r = ZVDimension::XForm(m, type, points, points2); r != 0) return r;
    ZVMatrix after;
    GetNetMatrix(after);
    // Takes a local point through the old frame and the transform, then back through the new
    // frame. If a scale of 2 leaves the frame unscaled, ends at ±(5,5) become ±(10,10) and the
    // value goes from 10 to 20.
    ZVMatrix local = before;
    local *= m;
    local /= after;
    backup_geometry();
    refLine_.XForm(local);
    CalculateValue();
    RefreshDisplay();
    return 0;
}

int ZVChamferDim::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return 0;
    (void)ZVDimension::BurstTo(pieces);
    if (leader_.GetNumPoints() < 2) return 0;
    ZVTextAttrib a;
    ZVText::GetAttrib(a);
    ZVMatrix net;
    GetNetMatrix(net);
    // The leader points are local, so the new piece takes this dimension's net matrix to land in
    // the same place.
    auto* w = store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, leader_, true);
    (void)w->SetNetMatrix(net, false);
    pieces.insert(w);
    return 0;
}

// ---- reports and export

std::string ZVChamferDim::GetTypeString() const {
    return ZVWinApp::LoadString(315);
}

int ZVChamferDim::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVEntity::AddToTree(node, row);
    leader_.AddToTree(node, node->InsertItem("Leader", row));
    refLine_.AddToTree(node, row);
    node->InsertItem("Line", row, ZVDoctorNode::TreeText(line_.get()).c_str());
    node->InsertItem("Type", row, static_cast<int>(type_));
    return 0;
}

int ZVChamferDim::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVDimension::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    // Shortest texts that read back the same doubles, so that a replay rebuilds the same line.
    const auto n = [](double v) { return zv::FormatShortest(v); };
    const ZVCoord& s = refLine_.GetStart();
    const ZVCoord& e = refLine_.GetEnd();
    const ZVLevel* level = GetLevel();
    // The array is cleared first so that each exported dimension can declare the same name again.
    // It holds the start and then the end, in the dimension's own coordinates.
    std::string out = "CLEAR adRefLn\nDOUBLE adRefLn[0]\nARRAY adRefLn[6] = {" + n(s.x()) + ", " + n(s.y()) +
                      ", " + n(s.z()) + ", " + n(e.x()) + ", " + n(e.y()) + ", " + n(e.z()) + "}\n\n";
    out += "CHAMFDIM " + std::to_string(type_) + ", , adRefLn, , , " + n(textPosition_.x()) + ", " +
           n(textPosition_.y()) + ", " + n(textPosition_.z()) + ", 9, " +
           (level ? level->GetZVMLLevelName() : std::string()) + ", \"" + EscapeMacroString(GetFont()) +
           "\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n";
    file->WriteString(out + ExtraStatement());
    return -1;
}
