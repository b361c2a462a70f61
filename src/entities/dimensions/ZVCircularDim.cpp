/*
 * Keeps a radius or diameter dimension in step with its arc and carries it through storage,
 * transforms, bursting and macro export. Update is the hub: it brings the frame and the reference
 * arc onto the real arc, rereads the text and reference-centre locations, then measures and
 * redraws. Geometry is held in the dimension's own frame, so a world point is converted only after
 * the frame has been moved. Dropping a location or the arc can turn the dimension into a ghost, so
 * the code tests is_ghost() after such calls before it goes on.
 */
#include "entities/dimensions/ZVCircularDim.h"

#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/detail/ZVAssocLinks.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVLdrWit.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <utility>

namespace {

// Largest shortfall of |cos| between two unit normals from 1 that still counts as parallel. As 1 -
// cos is about half the angle squared, that is an angle of roughly 3e-8 radians.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51
constexpr unsigned char kDiameterStyle = 4;

bool Reaches(const zv_ptr<ZVArc>& arc) {
    return arc.get() != nullptr;
}

}  // namespace

ZVCircularDim::ZVCircularDim() = default;

// The bent flag is dropped for a diameter, so the two flags are not both set here.
ZVCircularDim::ZVCircularDim(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m, const char* prefix,
                             const char* suffix, ZVLocation* textLocation, const zv_ptr<ZVArc>& arc,
                             unsigned char style, unsigned char actualUnits, double actualUnitScale,
                             bool bentRadial, ZVLocation* referenceCentre, const ZVCoord& elbow1,
                             const ZVCoord& elbow2, ZVDispView* view)
    : zv_stored(owner, attrib, m, actualUnits, actualUnitScale, textLocation, view, false),
      bentRadial_(bentRadial && style != kDiameterStyle),
      diametral_(style == kDiameterStyle) {
    if (ZVWinApp::DimsMustBeAttached() && !Reaches(arc))
        throw g_error(kZVInvalid, "A radius or diameter dimension needs its arc in this mode.");
    // Replaces whatever modifier came with the attributes by the starting one of the kind.
    modifier_ = diametral_ ? 1 : 3;
    (void)SetAffixes(prefix, suffix);
    arc_ = arc;
    // Moves the frame onto the arc. It has to come before the elbow points are converted, because
    // FromWorld works in the frame as it stands.
    UpdateToArc();
    if (bentRadial_) {
        refCentreLoc_.set_raw(referenceCentre);
        ZVCoord a = elbow1, b = elbow2;
        FromWorld(a);
        FromWorld(b);
        a.z(0);
        b.z(0);
        elbow_.SetValues(a, b);
    }
    // The reference-centre location was not yet set when UpdateToArc ran above; this full pass
    // reads it and then measures and draws.
    Update(nullptr);
}

ZVCircularDim::ZVCircularDim(const ZVDimAttrib& attrib, const ZVMatrix& m, unsigned char actualUnits,
                             double actualUnitScale, const ZVCoord& textPosition, const ZVRefArc& arc,
                             Kind kind, const ZVCoord& referenceCentre, const ZVCoord& elbow1,
                             const ZVCoord& elbow2)
    : zv_stored(nullptr, attrib, m, actualUnits, actualUnitScale, nullptr, nullptr, true),
      refArc_(arc),
      bentRadial_(kind == kBentRadius),
      diametral_(kind == kDiameter) {
    if (ZVWinApp::DimsMustBeAttached())
        throw g_error(kZVInvalid, "Free dimensions are allowed only when dimensions need not be attached.");
    if (bentRadial_) {
        // Taken as given, without FromWorld, because this form receives frame coordinates.
        refCentre_ = referenceCentre;
        elbow_.SetValues(elbow1, elbow2);
    }
    // The text box follows the text position, and the value is measured before the drawing that
    // shows it.
    textPosition_ = textPosition;
    UpdateTextBox();
    CalculateValue();
    RefreshDisplay();
}

// ---- stream

void ZVCircularDim::stream(g_stream& s) {
    // The order of the calls is the stored format, and the same code reads and writes it. Version
    // 1 kept display flags and arrow styles inside the witness and leader records; reading one
    // leaves them in static members, so each must be copied out before the next record is read
    // over them.
    ZVDimension::stream(s);
    const unsigned version = s.type_version(Type);
    const bool old = version == 1;
    refArc_.stream(s);
    witness_.stream(s, old);
    if (old && s.is_reading()) firstWitnessShown_ = ZVWitness::s_bLastDisplayed;
    witnessArc_.stream(s, old);
    if (old && s.is_reading()) secondWitnessShown_ = ZVWitnessArc::s_bLastDisplayed;
    leader1_.stream(s, old);
    if (old && s.is_reading()) {
        ZVText::SetArrowStyle(ZVArrowhead::s_ucLastStyle);
        firstArrowDisplayed_ = ZVArrowhead::s_bLastDisplayed;
        firstLeaderShown_ = ZVWitness::s_bLastDisplayed;
    }
    leader2_.stream(s, old);
    if (old && s.is_reading()) {
        secondArrowStyle_ = ZVArrowhead::s_ucLastStyle;
        secondLeaderShown_ = ZVWitness::s_bLastDisplayed;
    }
    arc_.stream(s);
    s << refCentreLoc_ << bentRadial_ << shortened_ << diametral_;
    // A version 1 record has no such field; there the flag was already taken from the first
    // leader's arrowhead above.
    if (version == 2) s << firstArrowDisplayed_;
    elbow_.stream(s);
    s << refCentre_;
}

void ZVCircularDim::initialize() {
    ZVDimension::initialize();
    zv_assoc::Adopt(*this, arc_);
}

bool ZVCircularDim::IsAttached() const {
    return Reaches(arc_);
}

bool ZVCircularDim::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVDimension::OnAddToDocument(doc)) return false;
    zv_assoc::Register(*this, arc_);
    if (ZVLocation* l = refCentreLoc_.get()) {
        // Keeps this object alive through the calls below, whose outcome is then reported by
        // is_ghost().
        const g_life_preserver keep(this);
        // A location that belongs elsewhere is taken over as a child; one that is already a child
        // only needs the call passed on.
        if (l->Parent() != this)
            (void)l->Reparent(this);
        else
            l->OnAddToDocument(doc);
    }
    return !is_ghost();
}

void ZVCircularDim::forget(const g_forget_event& event) {
    // Both answers are taken before the base handles the event, so nothing it does to the pointer
    // can change them. Only a direct loss of the arc counts, not one that came via something else.
    const bool arc = !event.via && event.pointer == &arc_.library_ptr();
    const bool depends = arc && (event.pointer->behaviors() & kPtrDepends) != 0;
    ZVDimension::forget(event);
    if (!arc || is_ghost()) return;
    if (depends) {
        g_forget(this);
        return;
    }
    // The orphan is not measured again: the reference arc and the last value stay as they were.
    backup_geometry();
    UpdateAll();
}

void ZVCircularDim::SetArc(const zv_ptr<ZVArc>& arc) {
    // With this setting on, which is the default, attaching an arc also puts the used value type
    // back to 0, even when the arc is the one already held.
    const bool correct = ZVWinApp::GetSetting("Dimension", "CorrectOrphans", 1) != 0;
    if (arc == arc_) {
        if (correct) SetUsedValueType(0);
        return;
    }
    if (ZVWinApp::DimsMustBeAttached() && !Reaches(arc)) {
        if (!is_ghost()) g_forget(this);
        return;
    }
    backup();
    // The old arc must be unregistered while arc_ still points to it. Without a new arc, the
    // update below leaves the reference arc alone, and the value is then measured from that copy.
    zv_assoc::Unregister(*this, arc_);
    arc_ = arc;
    if (Reaches(arc_)) {
        zv_assoc::Adopt(*this, arc_);
        zv_assoc::Register(*this, arc_);
        if (correct) SetUsedValueType(0);
    }
    Update(nullptr);
}

void ZVCircularDim::SetLocation(ZVLocation* location) {
    if (location == refCentreLoc_.get()) return;
    backup();
    refCentreLoc_ = location;
    // Clearing the location leaves refCentre_ at its last coordinate.
    if (!location) return;
    (void)location->Reparent(this);
    Update(location);
    // By now Update has copied the coordinate into refCentre_, so a plain ZVLocation is let go.
    // The test is for the exact type: a location of a derived type stays and is followed by later
    // updates.
    if (!is_ghost() && refCentreLoc_.get() && &refCentreLoc_->type() == &ZVLocation::Type)
        refCentreLoc_ = nullptr;
}

void ZVCircularDim::SetLeader(unsigned index, const ZVLeader& leader) {
    if (index > 1) return;
    backup_geometry();
    (index == 0 ? leader1_ : leader2_) = leader;
    UpdateAll();
}

int ZVCircularDim::SetModifier(unsigned char modifier) {
    backup_geometry();
    // For example, a radius accepts 0, 3, 4 and 5; offered 1, it returns 1 and keeps the modifier
    // it had.
    const bool fits =
        modifier == 0 || (diametral_ ? modifier == 1 || modifier == 2 : modifier >= 3 && modifier <= 5);
    if (!fits) return 1;
    modifier_ = modifier;
    RefreshDisplay();
    return 0;
}

void ZVCircularDim::SetAttrib(const ZVDimAttrib& attrib) {
    backup_geometry();
    // The base overwrites the modifier with the record's, so the own one is put back before the
    // record's is tried. A radius with 3 given a record with 1 ends with 3. SetModifier redraws
    // only when it accepts, hence the redraw here on refusal.
    const unsigned char own = modifier_;
    ZVDimension::SetAttrib(attrib);
    modifier_ = own;
    if (SetModifier(attrib.modifier) != 0) RefreshDisplay();
}

// ---- following the arc

void ZVCircularDim::CalculateValue() {
    // The live arc is preferred; the reference arc serves when no arc is reached. For example, a
    // radius of 5 drawn in a view of scale 0.5 gives 10, and a diameter 20.
    const ZVArc* arc = arc_.get();
    double value = arc ? arc->GetRadius() : refArc_.GetRadius();
    // A radius drawn in a drawing view (an arc tagged to it, or without an arc the dimension's own
    // copy) is the view's: the model's is that over the view's scale. A model arc's is the model's.
    if (const ZVDrawInstView* view = ZVDrawInstView::Of(arc ? arc->GetDrawInst() : GetDrawInst()))
        value /= view->SheetScale();
    if (diametral_) value *= 2;
    SetMeasuredValue(value);
}

void ZVCircularDim::UpdateToArc() {
    const ZVArc* arc = arc_.get();
    // An arc without a parent is not followed; frame and reference arc stay as they are.
    if (!arc || !arc->Parent()) return;
    ZVCoord n(0, 0, 1);
    VectorToWorld(n);
    ZVMatrix w;
    arc->GetNetMatrix(w);
    // A model arc dimensioned in a drawing view: where the view shows it on the sheet.
    if (const ZVDrawInstView* view = ZVDrawInstView::Of(GetDrawInst()); view && !arc->GetLayout())
        w *= view->ModelToSheet();
    ZVCoord a(0, 0, 1);
    w.VectorMultiply(a);
    const double ln = ZVMath::Distance(n, ZVCoord(0, 0, 0), nullptr),
                 la = ZVMath::Distance(a, ZVCoord(0, 0, 0), nullptr);
    // Written as a negated comparison so that a NaN length returns as well as a zero one, before
    // the division.
    if (!(ln > 0) || !(la > 0)) return;
    n = n * (1 / ln);
    a = a * (1 / la);
    const double dot = n.x() * a.x() + n.y() * a.y() + n.z() * a.z();
    // The normals point to opposite sides. The plane is then turned to the reversed arc normal,
    // the smaller turn, so the dimension keeps facing its own side.
    const bool flipped = dot < 0;
    if (std::fabs(std::fabs(dot) - 1) > kTiny) {
        // Turn the dimension's plane into the arc's.
        ZVMatrix turn;
        if (ZVMath::RotateVectorToVector(n, flipped ? -a : a, turn) == 0) {
            ZVMatrix net;
            GetNetMatrix(net);
            net *= turn;
            (void)SetNetMatrix(net, true);
        }
    }
    ZVCoord q(0, 0, 0);
    w.Multiply(q);
    // Outside 3D mode the arc's centre is dropped onto the dimension's plane, so the frame slides
    // within that plane instead of leaving it.
    if (!Is3DConstMode()) {
        FromWorld(q);
        q.z(0);
        ToWorld(q);
    }
    backup_matrix();
    TranslateTo(q);
    // Read again because refCentre_ is in frame coordinates and the frame has just moved.
    if (ZVLocation* l = refCentreLoc_.get()) {
        ZVCoord c;
        const ZVLocation::Result status = l->GetCoord(c);
        if (status == ZVLocation::Valid) {
            FromWorld(c);
            c.z(0);
            refCentre_ = c;
        } else if (status == ZVLocation::Lost) {
            g_forget(l);
            if (is_ghost()) return;
        }
    }
    // The arc's start vector, through its frame into this one.
    const double start = arc->GetSAngle(), sweep = arc->GetDeltaAngle(), r = arc->GetRadius();
    // The start vector is carried over at full length, so its angle gives the start in this frame
    // and its length the radius there, with any view scale included.
    ZVCoord sv(r * std::cos(start), r * std::sin(start), 0);
    w.VectorMultiply(sv);
    VectorFromWorld(sv);
    backup_geometry();
    double s = ZVMath::atan3(sv.y(), sv.x());
    // Seen from behind, the arc runs the other way, so its end becomes the start. With a start
    // seen at 150° and a sweep of 60°, the stored arc starts at 90°.
    if (flipped) s = ZVMath::Normalize(s - sweep);
    refArc_.SetValues(ZVCoord(0, 0, 0), std::hypot(sv.x(), sv.y()), s, arc->GetDAngle());
    CalculateValue();
}

void ZVCircularDim::Update(const ZVBase* changed) {
    const bool wasSuppressed = IsSuppressed();
    ZVEntity::SetSuppressed(false);
    ZVLocation* base = GetBaseLoc();
    ZVLocation* centre = refCentreLoc_.get();
    const GAtom* arc = arc_.CastToGAtom();
    // A null `changed` asks for everything to be refreshed. A dimension that was suppressed goes
    // on whatever changed, since it may have missed changes to its arc.
    if (!wasSuppressed && changed && changed != arc && changed != centre && changed != base) return;
    const g_life_preserver keep(this);
    // A null pointer value is not a lost arc: only a pointer that held one and lost it takes the
    // dimension away.
    if (ZVWinApp::DimsMustBeAttached() && !arc_.value_is_null() && arc_.GetStatus() == ZVLocation::Lost) {
        if (!is_ghost()) g_forget(this);
        return;
    }
    if (arc && (wasSuppressed || !changed || changed == arc)) UpdateToArc();
    if (is_ghost()) return;
    ZVCoord p;
    if (base && (!changed || changed == base)) {
        if (base->GetCoord(p) == ZVLocation::Lost) {
            g_forget(base);
            if (is_ghost()) return;
        } else {
            FromWorld(p);
            p.z(0);
            SetTextPosition(p);
        }
    }
    // Fetched again because UpdateToArc may have dropped a lost location.
    if ((centre = refCentreLoc_.get()) && (!changed || changed == centre)) {
        if (centre->GetCoord(p) == ZVLocation::Lost) {
            g_forget(centre);
            if (is_ghost()) return;
        } else {
            FromWorld(p);
            p.z(0);
            backup_geometry();
            refCentre_ = p;
        }
    }
    CalculateValue();
    RefreshDisplay();
    UpdateAll();
}

// ---- transforms and burst

int ZVCircularDim::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                         std::vector<ZVCoord>* points2) {
    // A rigid move is taken up by the frame alone, so the geometry stored in it needs no change.
    if (type == ZVS::Rigid) return ZVDimension::XForm(m, type, points, points2);
    ZVMatrix before;
    GetNetMatrix(before);
    if (const int r = ZVDimension::XForm(m, type, points, points2); r != 0) return r;
    ZVMatrix after;
    GetNetMatrix(after);
    // What is left of the transform for the frame's contents: out through the old frame, through
    // m, back into the new one. If the new frame took up all of m, this is the identity; if it
    // took only the position of a scaling by 2, a reference radius of 5 becomes 10.
    ZVMatrix local = before;
    local *= m;
    local /= after;
    backup_geometry();
    refArc_.XForm(local);
    elbow_.XForm(local);
    local.Multiply(refCentre_);
    CalculateValue();
    RefreshDisplay();
    return 0;
}

int ZVCircularDim::OnVerifyEntity(std::string& text, int& line) {
    ZVDimension::OnVerifyEntity(text, line);
    // Works on a copy, since ToWorld changes its argument and refCentre_ must stay in frame
    // coordinates.
    ZVCoord p = refCentre_;
    ToWorld(p);
    AddVerifyValues(text, 9060, 548, 10, p, line);
    AddVerifyValues(text, 9061, 551, 10, WorldToCPlaneDisplay(p), line);
    return 0;
}

int ZVCircularDim::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    // The pieces are created in the dimension's own store, so without one nothing can be burst.
    ZVStore* store = molecule();
    if (!store) return 0;
    (void)ZVDimension::BurstTo(pieces);
    ZVTextAttrib a;
    ZVText::GetAttrib(a);
    ZVMatrix net;
    GetNetMatrix(net);
    // Pieces are built from frame coordinates with an identity matrix; the net matrix then puts
    // them where the dimension shows them.
    const auto add = [&](ZVLdrWit* w) {
        (void)w->SetNetMatrix(net, false);
        pieces.insert(w);
    };
    if (firstLeaderShown_ && leader1_.GetNumPoints() > 1)
        add(store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, leader1_, firstLeader_));
    if (secondLeaderShown_ && leader2_.GetNumPoints() > 1) {
        // The second leader's arrow may have its own style and height, so it gets a changed copy
        // of the attributes, and the witness line below still uses the first ones.
        ZVTextAttrib second = a;
        second.arrowStyle = GetSecondArrowStyle();
        second.arrowHeight = GetSecondArrowHeight();
        add(store->create<ZVLdrWit>(nullptr, second, ZVMatrix(), nullptr, leader2_, secondLeader_));
    }
    if (firstWitnessShown_ && witness_.GetNumPoints() > 1)
        add(store->create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, witness_));
    if (secondWitnessShown_ && witnessArc_.GetRadius() > 0) {
        ZVEntityAttrib witnessAttrib = a.entity;
        if (a.useComponentAttributes && a.witness.colour != 255)
            witnessAttrib.basic.colour = a.witness.colour;
        witnessArc_.BurstTo(witnessAttrib, net, *store, pieces);
    }
    return 0;
}

// ---- reports and export

std::string ZVCircularDim::GetTypeString() const {
    return ZVWinApp::LoadString(313);
}

int ZVCircularDim::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem(type().class_name(), item);
    ZVDimension::AddToTree(node, row);
    refArc_.AddToTree(node, row);
    witness_.AddToTree(node, node->InsertItem("Witness", row));
    witnessArc_.AddToTree(node, node->InsertItem("Witness Arc", row));
    leader1_.AddToTree(node, node->InsertItem("First Leader", row));
    leader2_.AddToTree(node, node->InsertItem("Second Leader", row));
    // The arc is only named in the row, whereas the reference-centre location is added as a node.
    node->InsertItem("Arc", row, ZVDoctorNode::TreeText(arc_.get()).c_str());
    node->AddNode(node->InsertItem("Reference Center Location", row), refCentreLoc_.get());
    node->InsertItem("Bent Radial", row, bentRadial_ ? 1 : 0);
    node->InsertItem("Short Radial", row, shortened_ ? 1 : 0);
    node->InsertItem("Diameter", row, diametral_ ? 1 : 0);
    elbow_.AddToTree(node, row);
    node->AddToTree(refCentre_, node->InsertItem("Reference Center", row));
    return 0;
}

int ZVCircularDim::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVDimension::Export(file, flag, option);
    // The base part has already been written by now; a non-zero flag stops only what this class
    // adds.
    if (flag != 0 || !file) return -1;
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    const Kind kind = GetKind();
    ZVCoord text = textPosition_;
    ToWorld(text);
    // The reference arc goes out in frame coordinates with its angles in degrees: a start of 30°
    // and a sweep of 60° are written as 30 and 90. The text position, by contrast, is in world
    // coordinates.
    const double start = refArc_.GetStartAngle();
    const double end = ZVMath::Normalize(start + refArc_.GetDeltaAngle());
    std::string out = "CLEAR adRefArc\nDOUBLE adRefArc[0]\nARRAY adRefArc[5] = { " +
                      n(refArc_.GetCenter().x()) + ", " + n(refArc_.GetCenter().y()) + ", " +
                      n(refArc_.GetRadius()) + ", " + n(start * ZVMath::RadToDeg) + ", " +
                      n(end * ZVMath::RadToDeg) + " }\n";
    const ZVLevel* level = GetLevel();
    // The font name stands between quotes in the macro, so it is escaped first.
    const std::string tail = ", 9, " + (level ? level->GetZVMLLevelName() : std::string()) + ", \"" +
                             EscapeMacroString(GetFont()) +
                             "\", aiDimInfo, adDimInfo, adTextAtt, anEntAtt\n\n";
    const std::string at = n(text.x()) + ", " + n(text.y()) + ", " + n(text.z());
    if (kind == kBentRadius) {
        // Copies are converted to world, and only x and y are written: reference centre, elbow
        // start, elbow end, six numbers in all.
        ZVCoord c = refCentre_, e1 = elbow_.GetStart(), e2 = elbow_.GetEnd();
        for (ZVCoord* p : {&c, &e1, &e2}) ToWorld(*p);
        out += "CLEAR adRefPnt\nDOUBLE adRefPnt[0]\nARRAY adRefPnt[6] = {" + n(c.x()) + ", " + n(c.y()) +
               ", " + n(e1.x()) + ", " + n(e1.y()) + ", " + n(e2.x()) + ", " + n(e2.y()) +
               "}\nCIRDIM 3, , , " + at + ", , adRefArc, , adRefPnt" + tail;
    } else {
        // Only kinds 1 and 2 get here; the place of adRefPnt is left empty so that the later
        // arguments keep their positions.
        out += "CIRDIM " + std::to_string(static_cast<int>(kind)) + ", , , " + at + ", , adRefArc, , " + tail;
    }
    file->WriteString(out + ExtraStatement());
    return -1;
}
