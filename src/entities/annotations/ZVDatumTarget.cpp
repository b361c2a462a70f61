/*
 * Lays out and draws a divided circle with a size text and a datum text, together with a leader to
 * a target point. Setters back up the geometry and change one field; those that affect the leader
 * then go through BuildLeaders to UpdateVector, which recomputes the points of leader_ in the
 * symbol's own coordinates. Drawing and export read those points afterwards: the first carries the
 * target mark, and the sign of the last one's x picks the pointed side. AddToHDB and
 * GetExportSymbolGeometry state the same dimensions separately, as multiples of the text height,
 * so a change to one needs the same change in the other.
 */
#include "entities/annotations/ZVDatumTarget.h"

#include "core/ZVMath.h"
#include "display/ZVDatumTargetSymbols.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVOpenSegment.h"
#include "entities/annotations/detail/ZVSymbolStringFont.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntityMoves.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/graphics/ZVGMatrix.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <initializer_list>
#include <utility>

ZVDatumTarget::ZVDatumTarget() = default;

ZVDatumTarget::ZVDatumTarget(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m)
    : zv_stored(parent, attrib, m, nullptr, nullptr) {
    // While the base is being constructed a virtual call cannot reach this override, so the
    // circle's box is set here.
    UpdateTextBox();
}

ZVDatumTarget::ZVDatumTarget(ZVBase* parent, const ZVTextAttrib& attrib, const ZVMatrix& m, ZVLocation* base,
                             const char* sizeText, const char* datumText, unsigned char leaderStyle,
                             unsigned char targetPoint, bool outside, bool movable, ZVLocation* target,
                             ZVDispView* view)
    : zv_stored(parent, attrib, m, base, view),
      outside_(outside),
      movable_(movable),
      sizeText_(sizeText ? sizeText : ""),
      datumText_(datumText ? datumText : "") {
    // Set before the leader style, because SetLeaderStyle lays the leader out and reads this
    // location. movable_, which picks the layout, is already set by the initializer list.
    targetLoc_ = target;
    UpdateTextBox();
    // Style 0 equals the field's default, so the setter returns at once and the leader stays
    // without points.
    SetLeaderStyle(leaderStyle);
    SetTargetPoint(targetPoint);
}

void ZVDatumTarget::stream(g_stream& s) {
    ZVText::stream(s);
    const bool old = s.type_version(ZVText::Type) == 1;
    // The same statements read and write, so their order is the stored format.
    s << outside_ << movable_ << leaderStyle_ << targetPoint_ << sizeText_ << datumText_;
    leader_.stream(s, old);
    // When version 1 of the text's format is read, leader and arrow attributes come from the
    // static last values of ZVWitness and ZVArrowhead, not from fields of this class. Writing
    // skips the block, and so does a stream that has already failed.
    if (old && s.is_reading() && s.ok()) {
        ZVBasicAttrib leader, arrow;
        leader.colour = ZVWitness::s_ucLastColor, leader.pen = ZVWitness::s_ucLastPen;
        arrow.colour = ZVArrowhead::s_ucLastColor, arrow.pen = ZVArrowhead::s_ucLastPen;
        SetLeaderAttrib(leader);
        SetArrowAttrib(arrow);
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
    }
    s << targetLoc_;
}

bool ZVDatumTarget::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    if (ZVLocation* l = targetLoc_.get()) l->OnAddToDocument(doc);
    return true;
}

std::string ZVDatumTarget::GetTypeString() const {
    return ZVWinApp::LoadString(322);
}

// The text's rows, then the symbol's own fields and the target location's rows, under the
// target's own row.
int ZVDatumTarget::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    // Taken before the text adds its rows, so it is the index of the next row to be added: with 5
    // rows present it is 5. Taken later it would no longer point at the target's own row.
    const int row = static_cast<int>(node->Rows().size());
    ZVText::AddToTree(node, item);
    node->InsertItem("bOutside", row, outside_ ? 1 : 0);
    node->InsertItem("ucLeaderType", row, static_cast<int>(leaderStyle_));
    node->InsertItem("ucTargetPoint", row, static_cast<int>(targetPoint_));
    node->InsertItem("Size Text", row, sizeText_.c_str());
    node->InsertItem("Datum Id", row, datumText_.c_str());
    if (const ZVLocation* target = targetLoc_.get()) target->AddToTree(node, row);
    return 0;
}

Events ZVDatumTarget::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::DatumTarget, *this, static_cast<Events>(0));
}

Events ZVDatumTarget::Move(const ZVCoord& pick) {
    return ZVEntityMoves::Run(*this, ZVEntityMoves::Kind::Entity, pick);
}

void ZVDatumTarget::SetLeaderStyle(unsigned char style) {
    if (style == leaderStyle_ || style > 4) return;
    // Indexed by leader style: 1 sets arrow style 1, 2 sets 0, 3 and 4 set 255. Style 0 leaves the
    // arrow style as it was.
    static const unsigned char kArrow[5] = {0, 1, 0, 255, 255};
    if (style != 0) ZVText::SetArrowStyle(kArrow[style]);
    backup_geometry();
    leaderStyle_ = style;
    // Must follow the assignment, since UpdateVector does nothing while the style is 0. Changing
    // to style 0 therefore keeps the old points in leader_.
    BuildLeaders();
}

void ZVDatumTarget::SetTargetPoint(unsigned char mark) {
    if (mark == targetPoint_ || mark > 2) return;
    backup_geometry();
    // No new layout is needed: the mark is drawn around the leader's first point at drawing time.
    targetPoint_ = mark;
}

void ZVDatumTarget::SetOutside(bool outside) {
    if (outside == outside_) return;
    backup_geometry();
    outside_ = outside;
}

void ZVDatumTarget::SetMovable(bool movable) {
    if (movable == movable_) return;
    backup_geometry();
    movable_ = movable;
    // The flag chooses between the two leader layouts in UpdateVector, so the points have to be
    // computed again.
    BuildLeaders();
}

void ZVDatumTarget::SetSizeText(const char* text) {
    // Null counts as empty, and an unchanged text returns before anything is backed up.
    const std::string v = text ? text : "";
    if (v == sizeText_) return;
    backup_geometry();
    sizeText_ = v;
}

void ZVDatumTarget::SetDatumText(const char* text) {
    const std::string v = text ? text : "";
    if (v == datumText_) return;
    backup_geometry();
    datumText_ = v;
}

void ZVDatumTarget::SetTargetLoc(ZVLocation* location) {
    backup();
    targetLoc_ = location;
    if (location) (void)location->Reparent(this);
}

int ZVDatumTarget::SetLocation(unsigned long index, ZVLocation* location) {
    if (index != 0) return 29;
    SetTargetLoc(location);
    // The layout may use up the location: a plain fixed point is dropped once it is read, so
    // GetTargetLoc can be null again on return. With leader style 0 nothing is read and the
    // location stays.
    BuildLeaders();
    return 0;
}

unsigned long ZVDatumTarget::NearestLeaderPoint(ZVCoord& point) {
    ZVCoord p = point;
    FromWorld(p);
    ZVCoord target =
        leader_.GetNumPoints() > 0 ? leader_.GetPoint(leader_.GetNumPoints() - 1) : ZVCoord(0, 0, 0);
    if (ZVLocation* l = targetLoc_.get()) {
        (void)l->GetCoord(target);
        FromWorld(target);
    }
    // Both distances are measured in symbol coordinates, from the circle's centre and from the
    // target. With the target at (10, 0), a pick at (6, 0) compares 6 with 4 and gives 1; a pick
    // at (5, 0) is a tie and gives 0.
    if (p.Magnitude() > (p - target).Magnitude()) {
        ToWorld(target);
        point = target;
        return 1;
    }
    point = ZVCoord(0, 0, 0);
    ToWorld(point);
    return 0;
}

void ZVDatumTarget::Update(const ZVBase* changed) {
    ZVText::Update(changed);
    // A null `changed` refreshes the leader as well; otherwise only the target location itself
    // does.
    if (targetLoc_.get() && (!changed || changed == targetLoc_.get())) {
        backup();
        BuildLeaders();
        UpdateAll();
    }
}

void ZVDatumTarget::UpdateTextBox() {
    // The box is the square around the circle, 3.5h on a side; with h = 2 it runs from -3.5 to
    // 3.5. An outside size text is not included.
    const double r = 1.75 * GetHeight();
    SetTextBox(ZVCoord(-r, r, 0), ZVCoord(r, r, 0), ZVCoord(-r, -r, 0), ZVCoord(r, -r, 0));
}

void ZVDatumTarget::UpdateVector(const ZVCoord& shift) {
    if (leaderStyle_ == 0) return;
    backup_geometry();
    const double h = GetHeight();
    // The old tip plus the shift is the fallback. A valid location replaces it entirely, shift
    // included, which keeps the leader on its target when the symbol moves.
    ZVCoord T = (leader_.GetNumPoints() > 0 ? leader_.GetTip() : ZVCoord(0, 0, 0)) + shift;
    if (ZVLocation* l = targetLoc_.get()) {
        ZVCoord p;
        const ZVLocation::Result status = l->GetCoord(p);
        if (status == ZVLocation::Valid) {
            FromWorld(p);
            T = p;
        }
        // A lost target is given up and the last point kept; a fixed point is used once.
        if (status == ZVLocation::Lost || &l->type() == &ZVLocation::Type) targetLoc_ = nullptr;
    }
    const g_array<int> none;
    if (movable_) {
        // The leader ends on the horizontal axis, 4h out on the target's side. With h = 2 and T =
        // (-10, 5) it ends at (-8, 0); a target straight above or below takes the right side.
        leader_.SetPoints(g_array<ZVCoord>{T, {T.x() >= 0 ? 4 * h : -4 * h, 0, 0}}, &none);
    } else {
        // The leader meets the circle where the line from the centre to T crosses it, then runs on
        // to the centre. With h = 2 and T straight above, that point is (0, 3.5). Only x and y of
        // T count.
        ZVCoord edge(1.75 * h, 0, 0);
        ZVMath::Rotate2DAxis(ZVMath::atan3(T.y(), T.x()), edge);
        const g_array<int> inside{1};
        leader_.SetPoints(g_array<ZVCoord>{T, edge, {0, 0, 0}}, &inside);
    }
    // The arrow is aligned last, since it depends on the points just set.
    leader_.AlignArrow();
}

const char* ZVDatumTarget::IncludeSegment() const {
    namespace dt = ZVDatumTargetSymbols;
    // The movable layout puts the last point at 4h or -4h, so its sign is the side of the target.
    // Without points the 0 picks the right side.
    const double lastX = leader_.GetNumPoints() > 0 ? leader_.GetPoint(leader_.GetNumPoints() - 1).x() : 0.0;
    const bool outside = outside_ && !sizeText_.empty();
    if (movable_) {
        if (lastX >= 0) return dt::Segment(outside ? dt::OutsideRight : dt::Right);
        return dt::Segment(outside ? dt::OutsideLeft : dt::Left);
    }
    return dt::Segment(outside ? dt::Outside : dt::Plain);
}

// Appends to `lines` and `arcs` without clearing them. The leader and its arrowhead are not
// included.
int ZVDatumTarget::GetExportSymbolGeometry(g_array<ZVWitness>& lines, g_array<ZVWitnessArc>& arcs,
                                           ZVCoord& sizeTextPosition, ZVCoord& datumTextPosition) const {
    const double h = GetHeight();
    // Texts measured as drawn, in a cell of unit height centred on their point; nothing without a font.
    const auto measure = [&](const zv_string& s, unsigned char horAlign, double& w, double& t) {
        // Zeroed first, so that without a usable font the position falls on the text's reference
        // point itself.
        w = t = 0;
        ZVFontManager fm;
        if (ZVFontManager::m_FontList.empty() ||
            !fm.SetAttrib(GetFont(), 1.0, GetAspect(), 0.0, GetLineSpacing(), GetJustification(), GetPath(),
                          GetSlant(), GetMirrored(), GetFilled(), GetUnderlined(), GetStrikeThrough(),
                          horAlign, 1, 1.0))
            return;
        (void)fm.GetTextExtent(zv_symbol_font::Runs(s), &w, &t);
    };
    double w = 0, t = 0;
    zv_string id;
    id.AddEntry(ZVSSymbol::Text, datumText_.c_str());
    measure(id, 1, w, t);
    // The lower half's text is centred at -0.875, midway between the divider and the circle's
    // bottom. With h = 2 and a measured 1 by 1, the lower left corner is (-1, -2.75).
    datumTextPosition = ZVCoord(-w / 2 * h, (-0.875 - t / 2) * h, 0);
    sizeTextPosition = ZVCoord(0, 0, 0);
    if (!sizeText_.empty()) {
        zv_string size;
        size.AddEntry(ZVSSymbol::Diameter, sizeText_.c_str());
        measure(size, outside_ ? 0 : 1, w, t);
        // Outside, the text starts at 1.5h and is only centred vertically; inside, it is centred
        // both ways in the upper half.
        sizeTextPosition =
            outside_ ? ZVCoord(1.5 * h, (2.625 - t / 2) * h, 0) : ZVCoord(-w / 2 * h, (0.875 - t / 2) * h, 0);
    }

    const auto line = [&](std::initializer_list<std::pair<double, double>> pts, double scale) {
        g_array<ZVCoord> points;
        for (const auto& [x, y] : pts) points.push_back(ZVCoord(x * scale, y * scale, 0));
        lines.push_back(ZVWitness(points));
    };
    if (leaderStyle_ != 0 && leader_.GetNumPoints() > 0 && (targetPoint_ == 1 || targetPoint_ == 2)) {
        const double x = leader_.GetPoint(0).x(), y = leader_.GetPoint(0).y();
        if (targetPoint_ == 1) {
            line({{x, y + h}, {x, y - h}}, 1);
            line({{x - h, y}, {x + h, y}}, 1);
        } else {
            line({{x + h, y + h}, {x - h, y - h}}, 1);
            line({{x - h, y + h}, {x + h, y - h}}, 1);
        }
    }
    // 0.875 and 1.51554 are the points of the circle at 60 degrees, where the pointed side's lines
    // from (3.5, 0) touch it.
    const double lastX = leader_.GetNumPoints() > 0 ? leader_.GetPoint(leader_.GetNumPoints() - 1).x() : 0.0;
    if (!movable_) {
        line({{1.75, 0}, {-1.75, 0}}, h);
    } else if (lastX >= 0) {
        line({{3.5, 0}, {0.875, 1.51554}}, h);
        line({{3.5, 0}, {0.875, -1.51554}}, h);
        // The divider runs past the tip at 3.5 to 4, where the movable leader ends, so the two
        // join.
        line({{-1.75, 0}, {4, 0}}, h);
    } else {
        line({{-3.5, 0}, {-0.875, -1.51554}}, h);
        line({{-3.5, 0}, {-0.875, 1.51554}}, h);
        line({{-4, 0}, {1.75, 0}}, h);
    }
    arcs.push_back(ZVWitnessArc(ZVCoord(0, 0, 0), 1.75 * h, 0.0, 2 * ZVMath::PI));
    if (outside_ && !sizeText_.empty()) {
        // The small leader starts at a little circle in the upper half, bends at the text's mid
        // height and stops 0.125h short of the text.
        line({{0, 0.875}, {0.875, 2.625}, {1.375, 2.625}}, h);
        arcs.push_back(ZVWitnessArc(ZVCoord(0, 0.875 * h, 0), 0.125 * h, 0.0, 2 * ZVMath::PI));
    }
    return 0;
}

int ZVDatumTarget::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const double h = GetHeight();
    if (leaderStyle_ != 0) {
        // With key 0, or when the segment cannot be opened, the drawing goes into the segment
        // already open. Only a segment opened here is closed again.
        const auto in = [&](long key, const auto& draw) {
            const bool opened = key != 0 && db.OpenSegmentByKey(key) != kZVGFailed;
            draw();
            if (opened) db.CloseSegment();
        };
        in(GetLeaderSegment(), [&] {
            if (leaderStyle_ == 4) {
                // A segment of its own keeps the dash pattern away from the arrowhead and the
                // target mark.
                db.OpenSegment("");
                db.SetLinePattern("- -");
                (void)leader_.ZVWitness::AddToHDB();
                db.CloseSegment();
            } else {
                (void)leader_.ZVWitness::AddToHDB();
            }
        });
        if (leaderStyle_ == 1 || leaderStyle_ == 2)
            in(GetArrowSegment(),
               [&] { (void)leader_.AddArrowheadToHDB(GetArrowStyle(), GetArrowHeight()); });
        if ((targetPoint_ == 1 || targetPoint_ == 2) && leader_.GetNumPoints() > 0) {
            const double x = leader_.GetPoint(0).x(), y = leader_.GetPoint(0).y();
            if (targetPoint_ == 1) {
                db.InsertLine(x, y + h, 0, x, y - h, 0);
                db.InsertLine(x - h, y, 0, x + h, y, 0);
            } else {
                db.InsertLine(x + h, y + h, 0, x - h, y - h, 0);
                db.InsertLine(x - h, y + h, 0, x + h, y - h, 0);
            }
        }
    }
    // The symbol in a cell of unit text height.
    ZVDatumTargetSymbols::Build(db);
    // Up to the matching close everything is in units of the text height, hence the font height of
    // 1.0 below. The leader and mark above are already in symbol coordinates and must stay outside
    // this scaling.
    db.OpenSegment("");
    db.SetModellingMatrix(ZVGMatrix::Scaling(h, h, h));
    {
        // The symbol is lines and circles: no circle is filled.
        db.OpenSegment("");
        // Set in an inner segment so that it reaches the included symbol but not the letters drawn
        // after it.
        db.SetVisibility("faces=off");
        db.IncludeSegment(IncludeSegment());
        db.CloseSegment();
    }
    ZVFontManager fm;
    if (!ZVFontManager::m_FontList.empty() &&
        fm.SetAttrib(GetFont(), 1.0, GetAspect(), 0.0, GetLineSpacing(), GetJustification(), GetPath(),
                     GetSlant(), GetMirrored(), GetFilled(), GetUnderlined(), GetStrikeThrough(), 1, 1,
                     1.0)) {
        if (!datumText_.empty()) {
            zv_string id;
            id.AddEntry(ZVSSymbol::Text, datumText_.c_str());
            zv_symbol_font::Draw(fm, id, 0, -0.875);
        }
        if (!sizeText_.empty()) {
            zv_string size;
            size.AddEntry(ZVSSymbol::Diameter, sizeText_.c_str());
            // The outside text is aligned from its left end instead of centred. This changes the
            // shared font manager, so the datum text has to be drawn before it.
            if (outside_) {
                (void)fm.SetAttrib(GetFont(), 1.0, GetAspect(), 0.0, GetLineSpacing(), GetJustification(),
                                   GetPath(), GetSlant(), GetMirrored(), GetFilled(), GetUnderlined(),
                                   GetStrikeThrough(), 0, 1, 1.0);
                zv_symbol_font::Draw(fm, size, 1.5, 2.625);
            } else {
                zv_symbol_font::Draw(fm, size, 0, 0.875);
            }
        }
    }
    db.CloseSegment();
    return result;
}
