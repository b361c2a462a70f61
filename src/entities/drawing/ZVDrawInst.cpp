// ZVDrawInst: the drawing instance record, its constructors, stream, accessors and records.
#include "entities/drawing/ZVDrawInst.h"

#include "core/ZVMath.h"
#include "entities/construct/ZVMathEntity.h"
#include "entities/annotations/ZVHatch.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/locations/ZVLocation.h"
#include "entities/drawing/ZVDrawInstPlacement.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/zv_experiment.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cmath>

namespace {

// Result code for a turned-down argument; 0 means done. The setters that return it test their
// input before backing anything up, so a refused value leaves both the view and the undo record
// alone.
constexpr int kRefused = 29;
constexpr unsigned kFrozen = 867;       // the view is frozen
// Equals about 4.44e-16. SetViewCenter and XForm use it as a fixed bound, while SetScale
// multiplies it by the size of the new scale, since rounding error grows with the number.
constexpr double kSame = 0x1p-51;       // values this close count as equal
constexpr unsigned kSamePoint = 10750;  // both boundaries meet the entity in one point
constexpr int kSamePointResult = 40;

bool Finite(double v) {
    return std::isfinite(v);
}

// One infinite or NaN entry is enough to fail. SetViewMatrix asks twice, before and after
// inverting, because a finite matrix does not guarantee a finite inverse.
bool FiniteMatrix(const ZVMatrix& m) {
    for (const double v : m.StoredValues())
        if (!std::isfinite(v)) return false;
    return true;
}

// Takes an int so that SetRendering can test before narrowing to a byte: 256 is refused here,
// where a cast first would have turned it into a valid 0.
bool ValidRendering(int r) {
    return r >= 0 && r <= 9;
}
// The modes run from 0 to 4, with one separate marker value for none. SetThreadRendering turns -1
// into that marker before asking, so -1 itself does not pass.
bool ValidThreadRendering(int t) {
    return (t >= 0 && t <= 4) || t == ZVS::kThreadRenderingNone;
}
// Both ends count: 10 and 80 pass, 9 and 81 do not. The default of 24 used by Defaults, by
// version-1 records and by RepairRead lies inside the range.
bool ValidCurveRes(int r) {
    return r >= 10 && r <= 80;
}

// The attribute pages whose remembered choices a version-1 record's line settings take.
constexpr const char* kPages[5] = {"PHLVis", "PHLHid", "PHLExt", "PHLVisTan", "PHLHidTan"};
constexpr unsigned char kHiddenLineStyle = 2;

}  // namespace

// ---- the interface the floors below ask through

ZVDrawInstView* ZVDrawInstView::Of(ZVDrawInst* inst) {
    // The conversion up to the interface needs the full class, which this file includes; code that
    // knows ZVDrawInst by name alone can call this instead. A null pointer converts to null.
    return inst;
}
const ZVDrawInstView* ZVDrawInstView::Of(const ZVDrawInst* inst) {
    return inst;
}
ZVEntity* ZVDrawInstView::EntityOf(ZVDrawInst* inst) {
    return inst;
}

// ---- constructors

void ZVDrawInst::Defaults() {
    // Runs in the constructor bodies, after the member initializers, so it overwrites whatever
    // they gave the fields set here. Sizes, scale, rotation and rendering are left out for that
    // reason: a constructor may already have taken them from its arguments.
    clippingType_ = 0;
    preciseDisplay_ = false;
    preciseOutput_ = false;
    occluded_ = true;
    curveRes_ = 24;
    for (ZVAttrib& a : lineAttribs_) a = ZVAttrib();
    // Hidden lines are broken lines (style 2), as the sheet that makes a view offers them; solid
    // they could not be told from the lines in front.
    (void)lineAttribs_[Hidden].SetStyle(kHiddenLineStyle);
    (void)lineAttribs_[HiddenTangent].SetStyle(kHiddenLineStyle);
    for (std::string& t : lineLevels_) t.clear();
    hlrVersion_ = 0;
}

ZVDrawInst::ZVDrawInst() {
    Defaults();
}

ZVDrawInst::ZVDrawInst(ZVBase* parent, const ZVEntityAttrib& attrib) : zv_stored(parent, attrib) {
    Defaults();
}

// view_ must hold the given matrix before SetViewCenter runs, since the centre is reached by
// shifting that matrix; the centre argument therefore overrides any offset the matrix came with.
ZVDrawInst::ZVDrawInst(const ZVEntityAttrib& attrib, std::uint32_t id, const ZVMatrix& m, double halfWidth,
                       double halfHeight, const ZVMatrix& view, const ZVCoord& viewCenter, double scale,
                       double rotation, std::string name)
    : zv_stored(attrib, id, m),
      halfWidth_(halfWidth),
      halfHeight_(halfHeight),
      view_(view),
      scale_(scale),
      rotation_(rotation),
      name_(std::move(name)) {
    Defaults();
    SetViewCenter(viewCenter);
}

// Makes a view with a placeholder border, 2 by 2 from half sizes of 1.0. The model origin is
// centred first and the scale set afterwards: with no offset left in the matrix, scaling cannot
// move the centre.
ZVDrawInst::ZVDrawInst(double rotation, const ZVMatrix& view, double scale, int tangentLines,
                       std::string name)
    : halfWidth_(1.0),
      halfHeight_(1.0),
      view_(view),
      scale_(scale),
      rotation_(rotation),
      drawBorder_(true),
      rendering_(ZVS::RenderWireframe),
      threadRendering_(1),
      tangentLines_(tangentLines != 0),
      name_(std::move(name)) {
    Defaults();
    SetViewCenter(ZVCoord(0, 0, 0));
    view_.SetScale(scale);
}

// A constructor has no result to refuse with, so an unknown rendering or thread mode becomes 0,
// the same replacement RepairRead makes for a value read from a record.
ZVDrawInst::ZVDrawInst(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, double rotation,
                       double halfWidth, double halfHeight, const ZVMatrix& view, const ZVCoord& viewCenter,
                       double scale, std::uint8_t rendering, std::uint8_t threadRendering, bool drawBorder,
                       bool frozen, bool tangentLines, std::string name)
    : zv_stored(parent, attrib, m),
      halfWidth_(halfWidth),
      halfHeight_(halfHeight),
      view_(view),
      scale_(scale),
      rotation_(rotation),
      frozen_(frozen),
      drawBorder_(drawBorder),
      rendering_(ValidRendering(rendering) ? rendering : 0),
      threadRendering_(ValidThreadRendering(threadRendering) ? threadRendering : 0),
      tangentLines_(tangentLines),
      name_(std::move(name)) {
    Defaults();
    SetViewCenter(viewCenter);
}

// Hidden-line results, their version, the revision counts, the changed marks and the display maps
// are not in this list, so a copy does not take them over. A new stored setting has to be added
// here by hand or copies lose it.
ZVDrawInst::ZVDrawInst(const ZVDrawInst& other)
    : zv_stored(other),
      ZVDrawInstView(other),
      halfWidth_(other.halfWidth_),
      halfHeight_(other.halfHeight_),
      clippingType_(other.clippingType_),
      view_(other.view_),
      scale_(other.scale_),
      rotation_(other.rotation_),
      frozen_(other.frozen_),
      drawBorder_(other.drawBorder_),
      includeAll_(other.includeAll_),
      rendering_(other.rendering_),
      threadRendering_(other.threadRendering_),
      levels_(other.levels_),
      blanked_(other.blanked_),
      attribMods_(other.attribMods_),
      trimMods_(other.trimMods_),
      tangentLines_(other.tangentLines_),
      name_(other.name_),
      preciseDisplay_(other.preciseDisplay_),
      preciseOutput_(other.preciseOutput_),
      occluded_(other.occluded_),
      curveRes_(other.curveRes_) {
    for (int i = 0; i < 5; ++i) {
        lineAttribs_[i] = other.lineAttribs_[i];
        lineLevels_[i] = other.lineLevels_[i];
    }
}

ZVDrawInst::~ZVDrawInst() = default;

// ---- stream

void ZVDrawInst::PageDefaults(LineKind kind, ZVAttrib& attrib, std::string& levelText) {
    // The kind is the index into kPages, so 1 reads from AttrPage\PHLHid. The string object has to
    // outlive s, which points into it for the rest of the function.
    const std::string section = std::string("AttrPage\\") + kPages[kind];
    const char* s = section.c_str();
    attrib = ZVAttrib();
    // Colour, width and pen share one pattern: with no remembered choice, or when the setter
    // answers non-zero for the remembered value, the property is marked inherited instead of
    // keeping a half-applied choice.
    if (!ZVWinApp::GetSetting(s, "SetColor", false) ||
        attrib.SetColor(static_cast<unsigned char>(ZVWinApp::GetSetting(s, "Color", 0))) != 0)
        attrib.SetColorFlags(ZVAttrib::kInherit);
    // The hidden pages set style 2 until the user's own choice is remembered.
    const bool hiddenPage = kind == Hidden || kind == HiddenTangent;
    // Three cases meet in this number: -1 asks for the hidden style, 0 for inheriting, anything
    // else for the remembered style. With nothing remembered a hidden page gets -1 and so style 2,
    // while the others get 0 and inherit. A remembered Style of 2 becomes style 3, as the stored
    // index counts from 0.
    const int setStyle = ZVWinApp::GetSetting(s, "SetStyle", hiddenPage ? -1 : 0);
    if (setStyle == -1)
        (void)attrib.SetStyle(kHiddenLineStyle);
    else if (setStyle == 0 ||
             attrib.SetStyle(static_cast<unsigned char>(ZVWinApp::GetSetting(s, "Style", 0) + 1)) != 0)
        attrib.SetStyleFlags(ZVAttrib::kInherit);
    // The remembered width is an index and is stored as an odd number: index 0 gives 1, 1 gives 3,
    // 2 gives 5.
    if (!ZVWinApp::GetSetting(s, "SetWidth", false) ||
        attrib.SetWidth(static_cast<unsigned char>(2 * ZVWinApp::GetSetting(s, "Width", 0) + 1)) != 0)
        attrib.SetWidthFlags(ZVAttrib::kInherit);
    // The remembered pen counts from 0 and pens from 1, so index 0 becomes pen 1.
    if (!ZVWinApp::GetSetting(s, "SetPen", false) ||
        attrib.SetPen(static_cast<unsigned char>(ZVWinApp::GetSetting(s, "Pen", 0) + 1)) != 0)
        attrib.SetPenFlags(ZVAttrib::kInherit);
    levelText = ZVWinApp::GetSetting(s, "Level", "");
}

// Fills in the line settings an old record lacks from the application settings in force at the
// time of reading. What comes out therefore depends on those settings as well as on the record.
void ZVDrawInst::ReadOlderLineSettings(std::uint16_t version) {
    // Version 1 stored none of them, version 2 the first three.
    const int first = version <= 1 ? 0 : 3;
    // For version 2 the loop starts at 3 and touches the last two kinds, leaving the three just
    // read as they are; for version 1 it fills all five.
    for (int k = first; k < 5; ++k) PageDefaults(static_cast<LineKind>(k), lineAttribs_[k], lineLevels_[k]);
}

// The same statements read, write and scan, so the order of the << lines is the record layout. A
// new field needs a version test and a fallback for older records, and must not be slipped in
// between existing ones unconditionally.
void ZVDrawInst::stream(g_stream& s) {
    ZVCollection::stream(s);
    const bool undo = s.kind() == g_stream::undo;
    const std::uint16_t version = s.is_reading() ? s.type_version(Type) : Type.version();
    if (undo) {
        // Copies are streamed rather than the members, so that on reading the members still hold
        // the numbers from before the undo and can be compared with the ones in the image.
        std::uint16_t border = borderRevision_, content = contentRevision_, attrib = attribRevision_,
                      geometry = geometryRevision_;
        s << border << content << attrib << geometry;
        if (s.is_reading()) {
            // A differing number means that part changed between the image and now. With the live
            // border revision at 5 and the image at 4, the border is marked for redrawing and the
            // count goes back to 4; parts with equal numbers keep their marks.
            if (border != borderRevision_) borderChanged_ = true;
            if (content != contentRevision_) contentChanged_ = true;
            if (attrib != attribRevision_) attribChanged_ = true;
            if (geometry != geometryRevision_) geometryChanged_ = true;
            geometryRevision_ = geometry;
            borderRevision_ = border;
            contentRevision_ = content;
            attribRevision_ = attrib;
        }
    }
    s << halfWidth_ << halfHeight_ << clippingType_ << view_ << scale_ << rotation_ << frozen_ << drawBorder_;
    // The flag is present in these records and has to be read to stay in step with the fields
    // after it, but its value is then dropped.
    if (s.is_reading() && version <= 2) drawBorder_ = false;
    // The fallback branches below serve reading alone, as writing uses the current type version.
    // They set the field outright, so the result does not hang on what the object held before.
    if (version >= 3)
        s << includeAll_;
    else
        includeAll_ = false;
    s << rendering_;
    if (version >= 2)
        s << threadRendering_;
    else
        threadRendering_ = 0;
    s << levels_ << blanked_ << attribMods_ << trimMods_;
    s << tangentLines_ << name_;
    if (version >= 4) s << preciseDisplay_;
    if (version == 1) {
        preciseOutput_ = false;
        occluded_ = true;
        curveRes_ = 24;
        ReadOlderLineSettings(version);
    } else if (version == 2) {
        // Version 2 knew three line kinds and stored all their attributes first, then all their
        // level texts; the two loops must stay separate and in this order to match.
        s << preciseOutput_ << occluded_ << curveRes_;
        for (int k = 0; k < 3; ++k) s << lineAttribs_[k];
        // Hidden lines of these records were stored solid where they were meant dashed.
        if (s.is_reading() && lineAttribs_[Hidden].GetStyle() == 1) (void)lineAttribs_[Hidden].SetStyle(2);
        for (int k = 0; k < 3; ++k) s << lineLevels_[k];
        // Comes after the three stored kinds, and on reading alone: when scanning or writing,
        // filling in defaults would change the view.
        if (s.is_reading()) ReadOlderLineSettings(version);
    } else {
        s << preciseOutput_ << occluded_ << curveRes_;
        for (ZVAttrib& a : lineAttribs_) s << a;
        for (std::string& t : lineLevels_) s << t;
    }
    // Results are derived from the rest: undo images leave them as they are, and no undo record
    // holds them (they come and go unrecorded). Scans still see them, so that a copy can tell them.
    if (version >= 5 && (!undo || s.is_visiting())) s << hlr_ << hlrVersion_;
    // Undo images skip this block: they have set just the marks whose revisions differ, and
    // marking everything here would force a full redraw after each undo.
    if (s.is_reading() && !undo) {
        if (version < 5) hlrVersion_ = 0;
        RepairRead();
        // The first display draws everything.
        borderChanged_ = contentChanged_ = attribChanged_ = geometryChanged_ = true;
    }
}

// Hidden-line results answer no even where the pointer itself owns its target; other pointers get
// the base class's answer. The first test comes before the lookup, so pointers that own nothing
// skip the search in hlr_.
bool ZVDrawInst::owns_target_of(const g_ptr_base& pointer) const {
    if (pointer.owns_target() && hlr_.contains(pointer.get())) return false;
    return zv_stored<ZVDrawInst, ZVCollection>::owns_target_of(pointer);
}

void ZVDrawInst::live_to_ghost() {
    // Before the store goes on to what the view owns, so that the results are gone by then: a
    // recorded forgetting of the view names none of them, and a view that an undo or redo takes
    // away leaves none behind it, live and held by nothing that a file writes.
    try {
        ClearHiddenLines();
    } catch (...) {
        // Out of memory on the way: what is left goes with the view, as what it owns.
    }
    zv_stored<ZVDrawInst, ZVCollection>::live_to_ghost();
}

// Mends a record field by field instead of refusing it, so one bad number does not cost the user
// the view. The finite tests are needed beside the comparisons, because NaN is neither below zero
// nor equal to anything and would slip through them.
void ZVDrawInst::RepairRead() {
    if (!Finite(halfWidth_) || halfWidth_ < 0.0) halfWidth_ = 1.0;
    if (!Finite(halfHeight_) || halfHeight_ < 0.0) halfHeight_ = 1.0;
    // Has to be settled before the matrix below, whose replacement takes its scale from here. Zero
    // is replaced too, unlike in the half sizes, since the scale is divided by in AutoScale and
    // SetScale.
    if (!Finite(scale_) || scale_ <= 0.0) scale_ = 1.0;
    if (!Finite(rotation_)) rotation_ = 0.0;
    if (!FiniteMatrix(view_)) {
        view_ = ZVMatrix();
        view_.SetScale(scale_);
    }
    if (!ValidRendering(rendering_)) rendering_ = 0;
    if (!ValidThreadRendering(threadRendering_)) threadRendering_ = 0;
    if (!ValidCurveRes(curveRes_)) curveRes_ = 24;
}

void ZVDrawInst::initialize() {
    ZVCollection::initialize();
}

// The base class may refuse, and then nothing here is touched. Otherwise the lists are pruned and
// the change records are parented to this instance, as AddAttribMod and SetTrim do for the ones
// they make.
bool ZVDrawInst::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVCollection::OnAddToDocument(doc)) return false;
    // Only the model's levels and entities belong in these lists; a sheet's never do.
    for (ZVLevel* level : levels_.elements())
        if (level->GetLayout()) levels_.erase(level);
    for (ZVEntity* e : blanked_.elements())
        if (e->GetLayout()) blanked_.erase(e);
    for (auto [e, mod] : attribMods_.elements()) mod->Reparent(this);
    for (auto [e, mod] : trimMods_.elements()) mod->Reparent(this);
    return true;
}

// Answers for the border, not for what the view shows: two opposite corners, centred on the
// instance origin, are carried to the world and then through the given view, if there is one. The
// last argument is not used.
int ZVDrawInst::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix*) const {
    min = ZVCoord(-halfWidth_, -halfHeight_, 0);
    max = ZVCoord(halfWidth_, halfHeight_, 0);
    ToWorld(min);
    ToWorld(max);
    if (view) {
        view->Multiply(min);
        view->Multiply(max);
    }
    return 0;
}

int ZVDrawInst::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    int parent = item;
    // A derived view gets an extra heading for this class, so that the data listed here stays
    // apart from its own; a plain instance puts the data straight under its item.
    if (&type() != &Type) parent = node->InsertItem(Type.class_name(), item);  // a view derived from this one
    ZVCollection::AddToTree(node, parent);
    const int data = node->InsertItem("Data", parent);
    node->InsertItem("Half Width", data, halfWidth_);
    node->InsertItem("Half Height", data, halfHeight_);
    node->InsertItem("Clipping Type", data, static_cast<int>(clippingType_));
    node->AddToTree(view_, data);
    node->InsertItem("Scale", data, scale_);
    node->InsertItem("Rotation", data, rotation_);
    node->InsertItem("Frozen", data, frozen_ ? 1 : 0);
    node->InsertItem("Draw Border", data, drawBorder_ ? 1 : 0);
    node->InsertItem("IncludeAllModelGeom", data, includeAll_ ? 1 : 0);
    node->InsertItem("Rendering", data, static_cast<int>(rendering_));
    node->InsertItem("ThreadRendering", data, static_cast<int>(threadRendering_));
    const int levels = node->InsertItem("Displayed Levels", data, static_cast<unsigned long>(levels_.size()));
    for (const ZVLevel* l : levels_.elements()) node->AddNode(levels, l);
    const int blanked =
        node->InsertItem("Blanked Entities", data, static_cast<unsigned long>(blanked_.size()));
    for (const ZVEntity* e : blanked_.elements()) node->AddNode(blanked, e);
    const int attribs =
        node->InsertItem("Attribute Mods", data, static_cast<unsigned long>(attribMods_.size()));
    for (const auto& [e, mod] : attribMods_.elements()) node->AddNode(attribs, mod);
    const int trims = node->InsertItem("Trim Mods", data, static_cast<unsigned long>(trimMods_.size()));
    for (const auto& [e, mod] : trimMods_.elements()) node->AddNode(trims, mod);
    node->InsertItem("Tangent Lines", data, tangentLines_ ? 1 : 0);
    node->InsertItem("Name", data, name_.c_str());
    node->InsertItem("PHLV5Display", data, preciseDisplay_ ? 1 : 0);
    node->InsertItem("PHLV5", data, preciseOutput_ ? 1 : 0);
    node->InsertItem("Calc Occluded", data, occluded_ ? 1 : 0);
    node->InsertItem("CurveRes", data, static_cast<int>(curveRes_));
    // Both label tables follow the order of LineKind, since the index that picks the label also
    // picks the attribute or level text. A new kind has to be added to them at the same position.
    static constexpr const char* kAttribLabels[5] = {"Visible", "Hidden", "Exterior", "VisibleTangent",
                                                     "HiddenTangent"};
    for (int k = 0; k < 5; ++k) lineAttribs_[k].AddToTree(node, data, kAttribLabels[k]);
    static constexpr const char* kLevelLabels[5] = {"PHL Visible Level", "PHL Hidden Level",
                                                    "PHL Exterior Level", "PHL Vis Tan Level",
                                                    "PHL Hid Tan Level"};
    for (int k = 0; k < 5; ++k) node->InsertItem(kLevelLabels[k], data, lineLevels_[k].c_str());
    const int results = node->InsertItem("HLR Objects", data, static_cast<unsigned long>(hlr_.size()));
    for (const GAtom* r : hlr_.elements()) node->AddNode(results, r);
    node->InsertItem("HLRVersion", data, static_cast<unsigned long>(hlrVersion_));
    return 0;
}

std::string ZVDrawInst::GetTypeString() const {
    return ZVWinApp::LoadString(323);
}

int ZVDrawInst::OnVerifyEntity(std::string& text, int& line) {
    ZVCollection::OnVerifyEntity(text, line);
    return 0;
}

// ---- undo notes

void ZVDrawInst::backup_border() {
    // The backup must come before the count moves, so the image keeps the old number. If it holds
    // 4 and the live count goes to 5, reading the image back finds 4 against 5 and marks the
    // border. While the mark stays set, further changes share the same number.
    backup();
    if (!borderChanged_) {
        ++borderRevision_;
        borderChanged_ = true;
    }
}

// Same scheme for where and how the content lies in the view: centre, orientation, scale, rotation
// and trims.
void ZVDrawInst::backup_content() {
    backup();
    if (!contentChanged_) {
        ++contentRevision_;
        contentChanged_ = true;
    }
}

// Same scheme for what the view shows: levels, blanking, attribute records, detail geometry,
// tangent lines, and moves into or out of hidden-line rendering.
void ZVDrawInst::backup_view_geometry() {
    backup();
    if (!geometryChanged_) {
        ++geometryRevision_;
        geometryChanged_ = true;
    }
}

// Same scheme for the looks of hidden-line output, namely the line attributes and the precise
// display switch.
void ZVDrawInst::backup_attrib() {
    backup();
    if (!attribChanged_) {
        ++attribRevision_;
        attribChanged_ = true;
    }
}

// ---- accessors

int ZVDrawInst::SetHalfSizes(double halfWidth, double halfHeight) {
    // Zero is allowed, negative and non-finite sizes are not. The test stands before the backup so
    // that a refusal is free of side effects.
    if (!Finite(halfWidth) || !Finite(halfHeight) || halfWidth < 0.0 || halfHeight < 0.0) return kRefused;
    backup_border();
    halfWidth_ = halfWidth;
    halfHeight_ = halfHeight;
    return 0;
}

// Shifts the view matrix so that the given model point lands on the instance origin. With a plain
// view of scale 2, the point (3, 1, 0) maps to (6, 2, 0), and a further shift by (-6, -2, 0)
// brings it to zero.
void ZVDrawInst::SetViewCenter(const ZVCoord& center) {
    ZVCoord at = center;
    view_.Multiply(at);
    if (!(at.Magnitude() >= kSame)) return;  // there already (or no point at all)
    // The constructors call this method too, when there may be no store yet and so nothing to back
    // up into.
    if (molecule()) backup_content();
    view_.Translate(ZVCoord(0, 0, 0) - at);
}

// Undoes SetViewCenter's mapping: the centre is not stored but worked out as the model point that
// the instance origin shows.
ZVCoord ZVDrawInst::GetViewCenter() const {
    ZVCoord origin(0, 0, 0);
    InstToModel(origin);
    return origin;
}

// The argument places the viewing plane in the model, while view_ carries model points the other
// way, so the inverse is what gets stored. Both finite tests precede the backup, and a refused
// matrix leaves the old view in place.
bool ZVDrawInst::SetViewMatrix(const ZVMatrix& orientation) {
    if (!FiniteMatrix(orientation)) return false;
    ZVMatrix view = orientation;
    view.Invert();
    if (!FiniteMatrix(view)) return false;
    backup_content();
    view_ = view;
    // The orientation says where to look from, not how large: the view keeps its own scale.
    view_.SetScale(scale_);
    if (scale_ == 1.0) view_.Optimize();
    UpdateAll();
    return true;
}

// Goes through the instance: first the view's projection, then the instance's place on the sheet.
// LayoutToModel undoes the two steps in the opposite order.
void ZVDrawInst::ModelToLayout(ZVCoord& p) const {
    ModelToInst(p);
    ToWorld(p);
}

// Both steps are appended to what m already does, so a point goes through the original m first and
// reaches the sheet last.
void ZVDrawInst::ModelToLayout(ZVMatrix& m) const {
    m *= ModelToInst();
    ToWorld(m);
}

void ZVDrawInst::LayoutToModel(ZVCoord& p) const {
    FromWorld(p);
    InstToModel(p);
}

// False means the scale was not taken; a scale equal to the present one answers true without an
// undo note. The border keeps its size, while the content and the annotations tagged to the view
// grow or shrink inside it.
bool ZVDrawInst::SetScale(double scale) {
    if (!Finite(scale) || scale <= 0.0) return false;
    if (frozen_) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kFrozen);
        return false;
    }
    // The tolerance is absolute up to scale 1 and relative above it, so at scale 100 a difference
    // a hundred times larger still counts as no change.
    if (std::fabs(scale - scale_) <= kSame * std::max(1.0, std::fabs(scale))) return true;
    backup_content();
    // Has to be taken before scale_ is overwritten. Going from 0.5 to 2 gives 4, the factor by
    // which the annotations must grow, as they already carry the old scale.
    const double ratio = scale_ > 0.0 ? scale / scale_ : 1.0;
    scale_ = scale;
    view_.SetScale(scale);
    if (scale == 1.0) view_.Optimize();
    // Annotations keep their place relative to the view and grow with it.
    const ZVCoord place = GetMatrix().GetOffset();
    // Each annotation is shifted so that the view's place is at the origin, scaled there, and
    // shifted back. With a ratio of 4, a point 3 to the right of the place ends up 12 to the right
    // of it.
    for (ZVEntity* e : entities()) {
        ZVMatrix m;
        m.Translate(ZVCoord(0, 0, 0) - place);
        ZVMatrix grow;
        grow.SetScale(ratio);
        m *= grow;
        m.Translate(place);
        (void)e->XFormMove(m, ZVS::Scale);
    }
    return true;
}

// A null pointer leaves that part alone. Both arguments are checked before either is applied, so a
// bad angle cannot leave the view moved but not turned. A frozen view is passed over silently,
// unlike in SetScale.
void ZVDrawInst::SetPosition(const ZVCoord* point, const double* angle, bool fitBorder) {
    if (frozen_) return;
    if (point && !(Finite(point->x()) && Finite(point->y()) && Finite(point->z()))) return;
    if (angle && !Finite(*angle)) return;
    if (point) TranslateTo(*point);
    if (!angle) return;
    // The annotations already stand at the old angle, so they are turned by the difference alone.
    // It must be computed before rotation_ takes the new value.
    const double delta = *angle - rotation_;
    backup_content();
    rotation_ = *angle;
    if (fitBorder) {
        backup_border();
        double hw = halfWidth_, hh = halfHeight_;
        ZVDrawInstPlacement::TurnedHalfSizes(hw, hh, delta);
        halfWidth_ = hw;
        halfHeight_ = hh;
    }
    // Read after TranslateTo, so the annotations turn about the position the view has now and not
    // about the one it left.
    ZVCoord place(0, 0, 0);
    ToWorld(place);
    for (ZVEntity* e : entities()) {
        ZVMatrix m;
        m.Translate(ZVCoord(0, 0, 0) - place);
        m.Rotate(delta, ZVCoord(0, 0, 1));
        m.Translate(place);
        (void)e->XFormMove(m, ZVS::Rigid);
    }
}

// Accepts rigid moves and scalings. A rigid move goes to the base class; a scaling is taken apart
// here, into a new placement and changes to the sizes and scales.
int ZVDrawInst::XForm(const ZVMatrix& world, ZVS::XFormType type, std::vector<ZVCoord>* points,
                      std::vector<ZVCoord>* points2) {
    if (type != ZVS::Rigid && type != ZVS::Scale) return kRefused;
    ZVCoord z(0, 0, 1);
    world.VectorMultiply(z);
    // The sheet normal may keep its direction or be reversed, but any tilt gives it an x or y part
    // and is refused.
    if (z.x() != 0.0 || z.y() != 0.0) return kRefused;  // the sheet plane must stay the sheet plane
    if (type == ZVS::Rigid) return ZVCollection::XForm(world, type, points, points2);
    backup_view_geometry();
    ZVMatrix net;
    GetNetMatrix(net);
    // The origin and the ends of two axes are carried through the present net matrix and then
    // through world, and the placement is rebuilt from where they land. If the three points give
    // no plane, the call is refused.
    ZVCoord o(0, 0, 0), x(1, 0, 0), y(0, 1, 0);
    for (ZVCoord* c : {&o, &x, &y}) {
        net.Multiply(*c);
        world.Multiply(*c);
    }
    ZVMatrix placed;
    if (placed.PlaneMatrix(o, x, y) != 0) return kRefused;
    const double f = std::fabs(world.GetScale());
    if (Finite(f) && f > 0.0 && std::fabs(f - 1.0) > kSame) {
        backup_border();
        halfWidth_ /= f;
        halfHeight_ /= f;
        scale_ /= f;
    }
    view_.SetScale(scale_);
    if (scale_ == 1.0) view_.Optimize();
    (void)SetNetMatrix(placed, false);
    return 0;
}

// ---- fitting

bool ZVDrawInst::GetModelExtents(ZVCoord& size, ZVCoord& centre) const {
    // Entity boxes take a plane matrix and look through its inverse.
    ZVMatrix plane = ModelToInst();
    plane.Invert();
    std::vector<ZVEntity*> shown;
    // Blanked entities are not filtered out by this call, so they count towards the extents as
    // well.
    GetSpecificGeometry(shown, nullptr);
    bool any = false;
    ZVCoord lo, hi;
    for (const ZVEntity* e : shown) {
        ZVCoord a, b;
        // An entity with no box, or with a non-finite one, is skipped, so that it cannot spoil the
        // result for the rest. Depth is not tested, because just x and y go into the answer.
        if (e->BBox(a, b, &plane, nullptr) != 0 || !Finite(a.x()) || !Finite(a.y()) || !Finite(b.x()) ||
            !Finite(b.y()))
            continue;
        // The first good box starts the range. Growing it from default coordinates instead would
        // pull a point that belongs to no entity into the result.
        if (!any) {
            lo = a;
            hi = b;
            any = true;
        } else {
            ExtendBBox(a, lo, hi);
            ExtendBBox(b, lo, hi);
        }
    }
    if (!any) return false;
    // Size and centre are in instance coordinates and so already include the view's scale.
    // AutoScale divides it out again, while AutoFitBorder uses the size as it is.
    size = ZVCoord(hi.x() - lo.x(), hi.y() - lo.y(), 0.0);
    centre = ZVCoord((lo.x() + hi.x()) / 2, (lo.y() + hi.y()) / 2, 0.0);
    return true;
}

namespace {
// Asked first by the three fitting commands, so the user is told why nothing happens and no
// measuring is done for a frozen view.
bool RefuseFrozen(bool frozen) {
    if (frozen) (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kFrozen);
    return frozen;
}
}  // namespace

// Keeps the border and looks for the scale at which the content fits it.
bool ZVDrawInst::AutoScale() {
    if (RefuseFrozen(frozen_)) return false;
    ZVCoord size, centre;
    if (!GetModelExtents(size, centre)) return false;
    // At unit scale.
    double hx = size.x() / scale_ / 2, hy = size.y() / scale_ / 2;
    // Height comes before width in this call, here and in AutoFitBorder.
    ZVDrawInstPlacement::AddMargin(hy, hx);
    // The smaller ratio wins, so that both directions fit. With half sizes of 100 by 50 and
    // content of 20 by 25 at unit scale, margin included, the ratios are 5 and 2, and 2 goes on to
    // be rounded.
    const double scale = ZVDrawInstPlacement::RoundScale(std::min(halfWidth_ / hx, halfHeight_ / hy));
    if (scale <= 0.0 || !SetScale(scale)) return false;
    // Measured afresh, because the first centre was taken at the old scale and no longer names the
    // middle of the content.
    if (GetModelExtents(size, centre)) CentreOn(centre);
    return true;
}

// The counterpart of AutoScale: the scale stays and the border is resized around the content. The
// margin is added to the full width and height, which are halved afterwards.
bool ZVDrawInst::AutoFitBorder() {
    if (RefuseFrozen(frozen_)) return false;
    ZVCoord size, centre;
    if (!GetModelExtents(size, centre)) return false;
    double width = size.x(), height = size.y();
    ZVDrawInstPlacement::AddMargin(height, width);
    backup_border();
    halfWidth_ = width / 2;
    halfHeight_ = height / 2;
    CentreOn(centre);
    return true;
}

bool ZVDrawInst::AutoCenter() {
    if (RefuseFrozen(frozen_)) return false;
    ZVCoord size, centre;
    if (!GetModelExtents(size, centre)) return false;
    CentreOn(centre);
    return true;
}

// Depth is set to zero before going back to the model, so the view shifts within its own plane and
// not along the line of sight.
void ZVDrawInst::CentreOn(const ZVCoord& instancePoint) {
    ZVCoord p(instancePoint.x(), instancePoint.y(), 0.0);
    InstToModel(p);
    SetViewCenter(p);
}

// ---- tagging

void ZVDrawInst::Tag(const std::vector<ZVEntity*>& list) {
    for (ZVEntity* e : list) Tag(e);
}

// Hands a sheet entity over to this view without moving it visibly. Views are refused, so
// instances do not nest. An entity that already has a parent must be on the same layout; one
// without a parent is taken as it is.
void ZVDrawInst::Tag(ZVEntity* e) {
    if (!e || e == this || e->type().is_a("ZVDrawInst")) return;
    if (e->GetDrawInst() == this) return;
    if (e->Parent() && e->GetLayout() != GetLayout()) return;
    // One tagged to another view of the sheet comes back onto the sheet first.
    if (e->GetDrawInst()) Untag({e}, true, true);
    // Untag skips an entity whose view is on no level. Adding it here as well would give it two
    // holders, so it stays where it is.
    if (e->GetDrawInst()) return;
    // The net matrix carries instance coordinates to the sheet. Moving the entity by its inverse
    // cancels what the view's placement will do to it once it belongs to the view.
    ZVMatrix into;
    GetNetMatrix(into);
    into.Invert();
    (void)e->XFormMove(into, ZVS::Rigid);
    add_entity(e);
    e->UpdateAll();
}

namespace {

// What an entity leaving a view gives up: ties that only make sense seen through the view.
void ReleaseFromView(ZVEntity* e, const ZVDrawInst& inst, bool keepDimensionLinks) {
    // Runs while the entity is still in the view, since ties are judged by the view it is leaving.
    // Dimensions are settled completely in this block and return from it. The entity may be gone
    // afterwards, so Untag checks for a ghost again.
    if (auto* dim = ZVDimension::downcast(e)) {
        if (keepDimensionLinks) return;
        // The value measured through the view is kept as it is now.
        if (dim->GetUsedValueType() == 0) dim->SetUsedValueType(4);
        // Cutting the geometry link leaves a free dimension, which only the free mode keeps; in
        // the other modes the dimension would be deleted with it, so the link stays.
        if (ZVWinApp::DimsMustBeAttached()) return;
        if (auto* circular = ZVCircularDim::downcast(e))
            circular->SetArc(zv_ptr<ZVArc>());
        else if (auto* chamfer = ZVChamferDim::downcast(e))
            (void)chamfer->SetChamferLine(zv_ptr<ZVLine>());
        return;
    }
    if (auto* hatch = ZVHatch::downcast(e)) {
        // A section view's hatch keeps the boundary the section cut gave it.
        if (!inst.type().is_a("ZVSectionView")) hatch->ClearBorderEntities();
    } else if (auto* label = ZVLabel::downcast(e)) {
        label->ClearAutolabelFeature();
    } else if (auto* centre = ZVCenterLine::downcast(e)) {
        // Each end stays where its location put it last.
        for (ZVLocation* location : {centre->GetFirstLocation(), centre->GetSecondLocation()})
            if (location && !centre->is_ghost()) g_forget(location);
    }
}

}  // namespace

// Each entity is taken out of the view that holds it, whichever that is, and not necessarily out
// of this one. Entities with no view as direct parent are skipped, and so are dimensions unless
// untagDimensions is set.
void ZVDrawInst::Untag(const std::vector<ZVEntity*>& list, bool untagDimensions, bool keepDimensionLinks) {
    for (ZVEntity* e : list) {
        if (!e || e->is_ghost()) continue;
        ZVDrawInst* inst = ZVDrawInst::downcast(e->Parent());
        if (!inst) continue;
        if (!untagDimensions && ZVDimension::downcast(e)) continue;
        ZVLevel* level = inst->GetLevel();
        if (!level) continue;  // a view on no level: nowhere to put it
        ReleaseFromView(e, *inst, keepDimensionLinks);
        // Cutting its ties may have deleted the entity, in which case there is nothing left to
        // move to the level.
        if (e->is_ghost()) continue;
        ZVMatrix out;
        // Taken before the entity changes holders. Applying it afterwards turns instance
        // coordinates back into sheet coordinates, so the entity stays where it was seen.
        inst->GetNetMatrix(out);
        inst->remove_entity(e);
        level->add_entity(e);
        (void)e->XFormMove(out, ZVS::Rigid);
    }
    // A second pass, so that updates start once the whole list has reached its final place and
    // entities that refer to one another do not see half of the move.
    for (ZVEntity* e : list)
        if (e && !e->is_ghost()) e->UpdateAll();
}

void ZVDrawInst::ShowSpecificGeometry(unsigned char colour) const {
    // Colour 0 is the request to take the highlight off.
    if (colour != 0)
        Highlight(colour, true, 0);
    else
        Unhighlight(true);
}

void ZVDrawInst::DeleteTagged() {
    // The front is fetched anew each round, because forgetting one entity may take others with it
    // and would leave an earlier list out of date.
    while (entity_list_size() != 0) {
        const std::size_t before = entity_list_size();
        g_forget(entities().front());
        if (entity_list_size() >= before) break;  // nothing went: never loop for ever
    }
    while (reference_list_size() != 0) {
        const std::size_t before = reference_list_size();
        g_forget(reference_list().elements().front());
        if (reference_list_size() >= before) break;
    }
}

void ZVDrawInst::ModelToInst(ZVCoord& p) const {
    ModelToInst().Multiply(p);
}

// Builds and inverts the matrix on every call. For many points it is cheaper to invert once and
// multiply, as GetModelExtents does with its plane.
void ZVDrawInst::InstToModel(ZVCoord& p) const {
    ZVMatrix m = ModelToInst();
    m.Invert();
    m.Multiply(p);
}

// Changes the angle of the content alone. SetPosition is the one that also turns the tagged
// annotations and, if asked, refits the border.
int ZVDrawInst::SetRotation(double radians) {
    if (!Finite(radians)) return kRefused;
    backup_content();
    rotation_ = radians;
    return 0;
}

void ZVDrawInst::Freeze(bool on) {
    backup();
    frozen_ = on;
}

void ZVDrawInst::ShowBorder(bool on) {
    backup_border();
    drawBorder_ = on;
}

// Equal values return early, so that no undo note or geometry change is recorded for nothing.
void ZVDrawInst::IncludeAllModelGeometry(bool on) {
    if (on == includeAll_) return;
    backup_view_geometry();
    includeAll_ = on;
}

int ZVDrawInst::SetRendering(int rendering) {
    if (!ValidRendering(rendering)) return kRefused;
    if (rendering != rendering_) {
        // Modes 2 and 3 are the hidden-line ones. Going from 3 to 0 crosses that line and needs a
        // geometry note; going from 2 to 3 does not. The present mode has to be asked for before
        // rendering_ is overwritten.
        const bool hiddenLine = rendering == 2 || rendering == 3;
        if (hiddenLine != IsHiddenLineRendering())
            backup_view_geometry();
        else
            backup();
        rendering_ = static_cast<std::uint8_t>(rendering);
    }
    // Applied even when the mode is unchanged, so calling with the present mode refreshes the
    // options.
    SetRenderingOptions();
    return 0;
}

int ZVDrawInst::SetThreadRendering(int mode) {
    if (mode == -1) mode = ZVS::kThreadRenderingNone;
    if (!ValidThreadRendering(mode)) return kRefused;
    if (mode != threadRendering_) {
        // Only precise hidden lines draw threads into their result.
        if (preciseOutput_ && IsHiddenLineRendering())
            backup_view_geometry();
        else
            backup();
        threadRendering_ = static_cast<std::uint8_t>(mode);
    }
    SetRenderingOptions();
    return 0;
}

void ZVDrawInst::SetTangentLines(bool on) {
    if (on == tangentLines_) return;
    backup_view_geometry();
    tangentLines_ = on;
}

void ZVDrawInst::SetName(std::string name) {
    backup();
    name_ = std::move(name);
}

// A plain backup moves no revision count, so undo restores the setting without marking any part
// for redrawing. The same holds for the occluded switch, the curve resolution and the line levels,
// while SetPHLV5Display notes an attribute change.
void ZVDrawInst::SetPHLV5(bool on) {
    backup();
    preciseOutput_ = on;
}

void ZVDrawInst::SetPHLV5Display(bool on) {
    backup_attrib();
    preciseDisplay_ = on;
}

void ZVDrawInst::SetPHLOccluded(bool on) {
    backup();
    occluded_ = on;
}

int ZVDrawInst::SetPHLCurveRes(int resolution) {
    if (!ValidCurveRes(resolution)) return kRefused;
    backup();
    curveRes_ = resolution;
    return 0;
}

void ZVDrawInst::SetLineAttrib(LineKind kind, const ZVAttrib& attrib) {
    backup_attrib();
    lineAttribs_[kind] = attrib;
}

void ZVDrawInst::SetLineLevel(LineKind kind, std::string levelText) {
    backup();
    lineLevels_[kind] = std::move(levelText);
}

// ---- levels and blanking

bool ZVDrawInst::add_level(ZVLevel* level) {
    // The lower-case form makes no undo note itself; AddLevel backs up and then calls it. A null
    // level, a sheet's level and a repeat are refused.
    if (!level || level->GetLayout() || levels_.contains(level)) return false;
    levels_.insert(level);
    // A model geometry key of 0 means there is no display to add to. A level that is not shown is
    // listed all the same.
    if (modelGeometryKey_ != 0 && IsLevelShown(level)) AddLevelToHDB(level);
    return true;
}

bool ZVDrawInst::AddLevel(ZVLevel* level) {
    // Repeats the tests of add_level so that a refused level does not leave an undo note behind.
    if (!level || level->GetLayout() || levels_.contains(level)) return false;
    backup_view_geometry();
    return add_level(level);
}

bool ZVDrawInst::RemoveLevel(const ZVLevel* level) {
    if (!levels_.contains(level)) return false;
    backup_view_geometry();
    return remove_level(level);
}

// Takes the level off the list before removing it from the display, and stops if it was not
// listed. RemoveLevel is the form that backs up first.
bool ZVDrawInst::remove_level(const ZVLevel* level) {
    if (!levels_.erase(level)) return false;
    RemoveLevelFromHDB(const_cast<ZVLevel*>(level));
    return true;
}

// Unlike add_level, the blanking pair backs up by itself, so callers need no wrapper. The tests
// come first, which keeps a repeat from leaving an undo note.
bool ZVDrawInst::add_blanked(ZVEntity* e) {
    if (!e || e->GetLayout() || blanked_.contains(e)) return false;
    backup_view_geometry();
    return blanked_.insert(e);
}

bool ZVDrawInst::remove_blanked(const ZVEntity* e) {
    if (!blanked_.contains(e)) return false;
    backup_view_geometry();
    return blanked_.erase(e);
}

// ---- attribute and trim records

void ZVDrawInst::AddAttribMod(ZVEntity* e, const ZVAttrib& change) {
    if (!e) return;
    ZVDrawInstAttribMod* mod = attribMods_.find(e);
    if (!mod) {
        if (!molecule()) return;  // records live in the instance's store
        backup_view_geometry();
        auto* made = molecule()->create<ZVDrawInstAttribMod>(change);
        made->Reparent(this);
        attribMods_.insert(e, made);
        return;
    }
    // Merging works on a copy and takes over just the properties the change marks as overrides. A
    // record that overrides the colour, given a change that overrides the width, ends up with
    // both. A value its setter turns down leaves that property as it was.
    ZVAttrib merged = mod->GetAttrib();
    constexpr unsigned char kOverride = 2;
    if (change.GetColorFlags() == kOverride && merged.SetColor(change.GetColor()) == 0)
        merged.SetColorFlags(kOverride);
    if (change.GetStyleFlags() == kOverride && merged.SetStyle(change.GetStyle()) == 0)
        merged.SetStyleFlags(kOverride);
    if (change.GetWidthFlags() == kOverride && merged.SetWidth(change.GetWidth()) == 0)
        merged.SetWidthFlags(kOverride);
    if (change.GetPenFlags() == kOverride && merged.SetPen(change.GetPen()) == 0)
        merged.SetPenFlags(kOverride);
    backup_view_geometry();
    mod->SetAttrib(merged);
}

void ZVDrawInst::SetTrim(ZVEntity* e, const ZVDrawInstTrim& trim) {
    if (!e || !molecule()) return;  // records live in the instance's store
    backup_content();
    ZVDrawInstTrimMod* mod = trimMods_.find(e);
    // A record with neither end trimmed would say nothing, so it is removed instead of stored.
    // FindTrim reads a missing record the same way.
    if (!trim.trimStart && !trim.trimEnd) {
        if (mod) trimMods_.erase(e);
        return;
    }
    if (mod) {
        (void)mod->SetData(trim.trimStart, trim.startSegment, trim.startT, trim.trimEnd, trim.endSegment,
                           trim.endT);
        return;
    }
    auto* made = molecule()->create<ZVDrawInstTrimMod>(trim.trimStart, trim.startSegment, trim.startT,
                                                       trim.trimEnd, trim.endSegment, trim.endT);
    made->Reparent(this);
    trimMods_.insert(e, made);
}

int ZVDrawInst::Trim(const zv_ptr<ZVEntity>& entity, bool atStart, int segment, double t) {
    ZVEntity* e = entity.get();
    if (!e) return 33;
    // Segments count from 1 and the parameter runs from 0 to 1 within one. The negated test on the
    // next line also catches NaN, which would pass a plain check for below 0 or above 1.
    if (segment < 1 || segment > e->SegmentCount()) return 68;
    if (!(t >= 0.0 && t <= 1.0)) return 69;
    ZVDrawInstTrim trim;
    // Starts from the trim already there, so cutting one end keeps the other.
    if (const auto had = FindTrim(e)) trim = *had;
    // Positions compare by segment, then parameter; the kept piece must not be empty.
    const auto before = [](int s1, double t1, int s2, double t2) { return s1 < s2 || (s1 == s2 && t1 < t2); };
    if (atStart) {
        // An untrimmed end counts as parameter 1 of the last segment. If a one-segment line is
        // already cut at 0.6, a start cut at 0.7 is refused and one at 0.2 leaves the piece from
        // 0.2 to 0.6.
        const int endSegment = trim.trimEnd ? trim.endSegment : e->SegmentCount();
        const double endT = trim.trimEnd ? trim.endT : 1.0;
        if (!before(segment, t, endSegment, endT)) return 29;
        trim.trimStart = true;
        trim.startSegment = segment;
        trim.startT = t;
    } else {
        const int startSegment = trim.trimStart ? trim.startSegment : 1;
        const double startT = trim.trimStart ? trim.startT : 0.0;
        if (!before(startSegment, startT, segment, t)) return 29;
        trim.trimEnd = true;
        trim.endSegment = segment;
        trim.endT = t;
    }
    SetTrim(e, trim);
    return 0;
}

// True says the view held some blanking or record before the call, not that one of the listed
// entities had any. Entities outside the list keep theirs.
bool ZVDrawInst::DeleteAllMods(const std::vector<ZVEntity*>& entities) {
    if (blanked_.empty() && attribMods_.empty() && trimMods_.empty()) return false;
    backup_view_geometry();
    for (ZVEntity* e : entities) {
        (void)blanked_.erase(e);
        (void)attribMods_.erase(e);
        (void)trimMods_.erase(e);
    }
    return true;
}

namespace {

// Which end a cut at (s', t') takes away so that the part picked at (s, t) remains.
bool CutsStart(const ZVEntity& e, int pickSegment, double pickT, int cutSegment, double cutT) {
    // On a closed curve the parameter alone decides while the cut lies strictly inside: a cut at
    // 0.25 with the pick at 0.6 takes the start away. At the seam 0 and 1 are the same point, so
    // the half the pick lies in decides instead.
    if (e.CanTrimClosed()) {
        if (cutT > 4.440892098500626e-16 && ZVMath::CompareDoubles(cutT, 1.0) == -1) return cutT < pickT;
        return pickT < 0.5;  // at the seam
    }
    // Open entities compare by segment, then parameter. A cut at segment 2, 0.1 with the pick at
    // segment 1, 0.9 lies after the pick and takes the end away.
    return cutSegment < pickSegment || (cutSegment == pickSegment && cutT < pickT);
}

}  // namespace

int ZVDrawInst::Trim(const zv_ptr<ZVEntity>& entity, int segment, double t, const zv_ptr<ZVEntity>& boundary,
                     const ZVDrawInst* boundaryInst, int boundarySegment, double boundaryT) {
    // The boundary may be seen through this view or given without a view; one seen through another
    // view is refused.
    if (boundaryInst && boundaryInst != this) return kRefused;
    const ZVEntity* e = entity.get();
    if (!e || !boundary.get()) return 33;
    // Intersect overwrites its positions with the crossing it finds. The originals are still
    // needed afterwards, to tell which side of the cut the user picked.
    int s2 = segment, bs = boundarySegment;
    double t2 = t, bt = boundaryT;
    ZVCoord at;
    const ZVMatrix sheetPlane;
    const int rc =
        ZVMathEntity::Intersect(entity, this, boundary, boundaryInst, at, s2, t2, bs, bt, true, &sheetPlane);
    if (rc != 0) return rc;
    return Trim(entity, CutsStart(*e, segment, t, s2, t2), s2, t2);
}

// Cuts at the point of the entity nearest to a sheet position, with (segment, t) as the pick on
// the part to keep. The range checks on the resulting cut are left to Trim.
int ZVDrawInst::TrimPos(const zv_ptr<ZVEntity>& entity, int segment, double t, const ZVCoord& position) {
    const ZVEntity* e = entity.get();
    if (!e) return 33;
    if (!Finite(position.x()) || !Finite(position.y()) || !Finite(position.z()) || !Finite(t))
        return kRefused;
    // Model to sheet: through the view, then to where the view lies on the sheet.
    ZVMatrix toSheet = ModelToInst();
    ToWorld(toSheet);
    const ZVMatrix sheetPlane;
    ZVCoord near;
    int s2 = segment;
    double t2 = t, dist = 0.0;
    if (const int rc = e->NearPt(position, true, near, s2, t2, dist, true, true, &sheetPlane, &toSheet);
        rc != 0)
        return rc;
    bool start = false;
    if (e->CanTrimClosed())
        start = t2 >= 0.0 && t2 <= 1.0 ? t2 < t : t < 0.5;
    else
        start = s2 < segment || (s2 == segment && t2 < t);
    return Trim(entity, start, s2, t2);
}

int ZVDrawInst::TrimDouble(const zv_ptr<ZVEntity>& entity, int a, double b, const zv_ptr<ZVEntity>& first,
                           const ZVDrawInst* firstInst, int firstSegment, double firstT,
                           const zv_ptr<ZVEntity>& second, const ZVDrawInst* secondInst, int secondSegment,
                           double secondT) {
    const ZVEntity* e = entity.get();
    if (!e || !first.get() || !second.get()) return 33;
    if ((firstInst && firstInst != this) || (secondInst && secondInst != this)) return kRefused;
    // (r, p) will be the cut by the first boundary and (s, q) the one by the second. Both searches
    // start from the pick unless the polyline case below finds a better place.
    int r = a, s = a;
    double p = b, q = b;
    if (const auto* polyline = dynamic_cast<const ZVPolyline*>(e)) {
        // Each search starts on the segment its boundary's pick lies nearest to.
        ZVMatrix world;
        (void)ZVMathEntity::BuildWorldMatrix(entity, this, world);
        const auto nearest = [&](const zv_ptr<ZVEntity>& boundary, const ZVDrawInst* inst, int bs, double bt,
                                 int& segOut, double& tOut) {
            // The results go into local copies and are handed out after success, so a boundary
            // that cannot be evaluated or gives no near point leaves the search starting from the
            // pick.
            ZVCoord picked;
            if (ZVMathEntity::Evaluate(boundary, inst, false, true, true, bs, bt, nullptr, &picked, nullptr,
                                       nullptr, nullptr) != 0)
                return;
            ZVCoord out;
            int seg = segOut;
            double tt = tOut, dist = 0;
            if (polyline->NearPt(picked, false, out, seg, tt, dist, false, false, nullptr, &world) == 0) {
                segOut = seg;
                tOut = tt;
            }
        };
        nearest(first, firstInst, firstSegment, firstT, r, p);
        nearest(second, secondInst, secondSegment, secondT, s, q);
    }
    ZVMatrix plane = GetMatrix();
    ZVCoord at;
    int bs = firstSegment;
    double bt = firstT;
    if (const int rc =
            ZVMathEntity::Intersect(first, firstInst, entity, this, at, bs, bt, r, p, true, &plane);
        rc != 0)
        return rc;
    bs = secondSegment;
    bt = secondT;
    if (const int rc =
            ZVMathEntity::Intersect(second, secondInst, entity, this, at, bs, bt, s, q, true, &plane);
        rc != 0)
        return rc;
    // Cuts on the same segment within 1e-8 of each other would leave nothing between them, so the
    // user is told and no trim is stored.
    if (r == s && ZVMath::CompareDoubles(p, q, 1e-8) == 0) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK, kSamePoint);
        return kSamePointResult;
    }
    // Puts the cuts in order along the entity, which the inside test below relies on. Cuts at
    // segment 3, 0.2 and segment 1, 0.5 become r = 1, p = 0.5, s = 3, q = 0.2.
    if (r > s) {
        std::swap(r, s);
        std::swap(p, q);
    } else if (r == s && p > q) {
        std::swap(p, q);
    }
    if (!molecule()) return kRefused;
    ZVDrawInstTrim trim{true, r, p, true, s, q};
    const bool outside = a < r || a > s || (a == r && b < p) || (a == s && b > q);
    // On a closed entity with the pick outside the two cuts, the kept piece runs from the later
    // cut through the seam to the earlier one. A circle cut at 0.25 and 0.75 and picked at 0.9 is
    // stored with start 0.75 and end 0.25, so a stored start may lie after its end. An open entity
    // keeps the middle piece wherever the pick is.
    if (e->Closed() && outside) trim = {true, s, q, true, r, p};
    SetTrim(const_cast<ZVEntity*>(e), trim);
    return 0;
}

// ---- what display and picking ask

bool ZVDrawInst::IsModelEntExcluded(const ZVEntity* e) const {
    return e && !includeAll_ && e->IsDetailEnt();
}

bool ZVDrawInst::IsBlanked(const ZVEntity* e) const {
    // A member of a blanked collection is blanked with it.
    for (const ZVEntity* up = e; up; up = up->GetParentEntity())
        if (blanked_.contains(up)) return true;
    return false;
}

// Appends to the caller's lists without clearing them; levels may be null. Blanked entities are
// included, so a caller that wants them left out has to ask IsBlanked.
void ZVDrawInst::GetSpecificGeometry(std::vector<ZVEntity*>& entities, std::vector<ZVLevel*>* levels) const {
    for (ZVLevel* level : levels_.elements()) {
        if (!IsLevelShown(level)) continue;
        if (levels) levels->push_back(level);
        for (ZVEntity* e : level->entities())
            if (!IsModelEntExcluded(e)) entities.push_back(e);
    }
}

// Goes by whether the entity's level is listed, not whether it is shown at present, and ignores
// blanking.
bool ZVDrawInst::IsDepiction(const ZVEntity* e) const {
    if (!e || e->GetLayout() || IsModelEntExcluded(e)) return false;
    const ZVLevel* level = e->GetLevel();
    return level && levels_.contains(level);
}

std::optional<ZVDrawInstTrim> ZVDrawInst::FindTrim(const ZVEntity* e) const {
    const ZVDrawInstTrimMod* mod = trimMods_.find(e);
    if (!mod) return std::nullopt;
    ZVDrawInstTrim t;
    mod->GetData(t.trimStart, t.startSegment, t.startT, t.trimEnd, t.endSegment, t.endT);
    // A record that trims neither end is reported as none, so a caller that gets a value knows at
    // least one end is cut.
    if (!t.trimStart && !t.trimEnd) return std::nullopt;
    return t;
}

const ZVAttrib* ZVDrawInst::FindAttribOverride(const ZVEntity* e) const {
    const ZVDrawInstAttribMod* mod = attribMods_.find(e);
    // The pointer leads into the record itself, so it must not be kept beyond a change to that
    // record.
    return mod ? &mod->GetAttrib() : nullptr;
}

// A geometry key of 0 means the display is gone, so the maps between its keys and the entities are
// emptied with it. The key also tells add_level whether there is a display to extend.
void ZVDrawInst::SetModelKeys(long model, long geometry) {
    modelKey_ = model;
    modelGeometryKey_ = geometry;
    if (geometry == 0) {
        display_.clear();
        displayKeys_.clear();
        hiddenLine_.clear();
        hiddenLinesOf_.clear();
        hiddenLineKinds_.clear();
        hiddenLineRecords_.clear();
    } else if (display_.bucket_count() < 1193) {
        // Makes room ahead of filling, to spare repeated rehashing. The size test before it
        // matters, because rehash may also shrink a table that has already grown larger.
        display_.rehash(1193);
        displayKeys_.rehash(1193);
    }
}

// Records both directions: key to entity for picking, entity to key for updating. The change stamp
// is kept with the key so that a later change to the entity can be told from what was displayed.
void ZVDrawInst::AddDisplayMap(long key, const ZVEntity* e) {
    display_[key] = e;
    displayKeys_[e] = {key, e ? e->ChangeStamp() : 0};
}

const ZVEntity* ZVDrawInst::DisplayedEntity(long key) const {
    // The copies of blanked entities are searched when the ordinary map does not know the key, so
    // an ordinary entry wins over a copy.
    if (const auto it = display_.find(key); it != display_.end()) return it->second;
    const auto copy = blankedCopies_.find(key);
    return copy == blankedCopies_.end() ? nullptr : copy->second;
}

long ZVDrawInst::GetDisplayKey(const ZVEntity* e) const {
    const auto it = displayKeys_.find(e);
    return it == displayKeys_.end() ? 0 : it->second.key;
}

ZVEntity* ZVDrawInst::ConvertHiddenLineKey(long key) const {
    const auto it = hiddenLine_.find(key);
    return it == hiddenLine_.end() ? nullptr : it->second;
}

const ZVIndirectEntRef* ZVDrawInst::HiddenLineReference(long key) const {
    const auto it = hiddenLineRecords_.find(key);
    // The map does not hold the record directly but what the store needs to look it up, so a
    // record that has gone gives null here and not a dangling pointer.
    const ZVStore* store = molecule();
    if (it == hiddenLineRecords_.end() || store == nullptr) return nullptr;
    const ZVEntityHLR* r = ZVEntityHLR::downcast(store->live_atom(it->second));
    return r != nullptr ? r->GetReference() : nullptr;
}

int ZVDrawInst::ModelGeometryUpdates(const ZVEntity* e) const {
    const auto it = updates_.find(e);
    return it == updates_.end() ? 0 : it->second;
}

// ---- editing

namespace {
ZVDrawInst::EditSheet& Sheet() {
    // Made on first use, so it can be set before other static objects of this file exist. The one
    // handler serves all instances, and a later SetEditSheet replaces it; the drag handler below
    // works the same way.
    static ZVDrawInst::EditSheet sheet;
    return sheet;
}
}  // namespace

void ZVDrawInst::SetEditSheet(EditSheet sheet) {
    Sheet() = std::move(sheet);
}

bool ZVDrawInst::HasEditSheet() {
    return static_cast<bool>(Sheet());
}

namespace {
ZVDrawInst::MoveDrag& Drag() {
    static ZVDrawInst::MoveDrag drag;
    return drag;
}
}  // namespace

void ZVDrawInst::SetMoveDrag(MoveDrag drag) {
    Drag() = std::move(drag);
}

Events ZVDrawInst::Move(const ZVCoord&) {
    // Without a document or an installed handler there is nothing to start. The point passed in is
    // not used.
    if (!GetDocumentContext() || !Drag()) return static_cast<Events>(13);
    return Drag()(*this);
}

Events ZVDrawInst::Edit(const ZVCoord&) {
    if (frozen_) return static_cast<Events>(0);
    ZVDocumentContext* doc = GetDocumentContext();
    if (!doc || !Sheet()) return static_cast<Events>(13);
    // Cancel leaves the transaction unkept: its end takes back what the sheet changed.
    zv_experiment step(doc);
    if (!Sheet()(*this)) return static_cast<Events>(13);
    // Must follow a sheet that answered yes and come before step goes out of scope; leaving
    // without it discards the edit, which is how the cancelled path above works.
    step.note_state();
    return static_cast<Events>(0);
}
