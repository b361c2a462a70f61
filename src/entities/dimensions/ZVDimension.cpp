/*
 * Keeps a dimension's settings, turns its measured or supplied number into shown text, and lays
 * out, draws, transforms, stores and reports that text. A changed value passes through
 * UpdateDisplayValue into text_, then UpdateTextBox measures the formatted text and sets the box
 * that drawing, underline and leader breaks rely on. Text position and box lie in the dimension's
 * own frame, so work in world coordinates goes through ToWorld and FromWorld. While a LayoutHold
 * is alive, box layouts are only noted; the outermost hold runs them when it ends. Changes are
 * backed up before fields are written, and a call that may forget the dimension is followed by an
 * is_ghost test.
 */
#include "entities/dimensions/ZVDimension.h"

#include "base/ZVNumText.h"
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVFontManager.h"
#include "entities/curves/ZVTextGeometry.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDrawInstView.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/text/ZVDimMoves.h"
#include "entities/text/ZVTextEdit.h"
#include "entities/text/ZVTextRuns.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_error.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unordered_set>
#include <vector>

namespace {

namespace gfx = zv_entity_graphics;

// XForm refuses a mirror that leaves the frame's X axis no longer than this within the frame's
// plane, since no angle could be read from it.
constexpr double kTiny = 4.440892098500626e-16;  // 2^-51

// Guards the calls of atof on tolerance texts: atof gives 0 for a text without a number, which
// would overwrite a good tolerance. A null pointer counts as having no digit.
bool HasDigit(const char* s) {
    return s && std::strpbrk(s, "0123456789") != nullptr;
}

// Piece `index` of a text of '|'-separated pieces; empty when there is none.
std::string Piece(const std::string& text, std::size_t index) {
    // Each round steps past one separator. For "a|b|c" and index 1, `from` becomes 2, the next '|'
    // is at 3, and the piece is the one character "b".
    std::size_t from = 0;
    for (std::size_t i = 0; i < index; ++i) {
        from = text.find('|', from);
        if (from == std::string::npos) return {};
        ++from;
    }
    // For the last piece find gives npos, and npos - from is still longer than what is left, so
    // substr takes the text to its end.
    return text.substr(from, text.find('|', from) - from);
}

// Texts of the verify report's names: 957-961 the value types, 2554-2563 the coordinate display
// types (ZVCoordinateDim), 851 the units' labels and names, and lists of our own for the arrow
// directions, the standards and the tolerance types, and the custom unit's name.
constexpr unsigned kUnitTable = 851, kArrowDirections = 61970, kStandards = 61971, kToleranceTypes = 61972,
                   kCustomUnit = 61973;

}  // namespace

// A list that is missing or too short still gives a readable report line: the number itself stands
// in for the name.
std::string ZVDimension::ReportName(unsigned listId, unsigned index) {
    std::string name = Piece(ZVWinApp::LoadString(listId), index);
    return name.empty() ? std::to_string(index) : name;
}

// The custom unit has a string of its own and is answered before the table is asked. A number
// above it has no table entry and is shown as a number. Since the table starts with a separator,
// piece 0 is empty, unit 0 has its name in piece 2 and unit 1 in piece 4.
std::string ZVDimension::UnitName(unsigned char units) {
    if (units == ZVMath::kCustom) return ZVWinApp::LoadString(kCustomUnit);
    // "|label|name|label|name|...": unit i's name is piece 2i + 2.
    std::string name = units < ZVMath::kCustom ? Piece(ZVWinApp::LoadString(kUnitTable), 2u * units + 2) : "";
    return name.empty() ? std::to_string(units) : name;
}

// The string numbers do not follow the order of the types: type 3 uses 961, while 4 and 5 share
// 960.
std::string ZVDimension::ValueTypeName(unsigned char type) {
    static const unsigned kNames[] = {957, 958, 959, 961, 960, 960};
    return type < 6 ? ZVWinApp::LoadString(kNames[type]) : std::to_string(type);
}

// Raised when OnAddToDocument turns a dimension away. It is one flag for all dimensions and stays
// up until it is set back.
bool ZVDimension::s_bDimDropped = false;

ZVDimension::ZVDimension() = default;

// ---- held layout

namespace {

// The dimensions noted under the holds now on, in the order they were first noted.
struct HeldLayouts {
    // Number of LayoutHold objects alive; layouts are put off while it is above zero.
    int depth = 0;
    // May hold pointers to dimensions already destroyed, so an entry must not be dereferenced
    // before it has been found in `noted`.
    std::vector<ZVDimension*> order;
    // Decides which entries of `order` still count: a destroyed dimension is taken out here only,
    // which saves a search through the vector.
    std::unordered_set<ZVDimension*> noted;
};

HeldLayouts& Held() {
    // Never destroyed: dimensions of stores that outlive it at exit still ask for it.
    static HeldLayouts* const held = new HeldLayouts;
    return *held;
}

}  // namespace

ZVDimension::~ZVDimension() {
    // A dimension that goes while noted is not laid out afterwards.
    if (HeldLayouts& held = Held(); !held.noted.empty()) held.noted.erase(this);
}

// The hold that finds the depth at 0 is the outermost. The number of exceptions in flight is kept
// so that the destructor can tell one thrown during this hold from one that was already on its
// way.
ZVDimension::LayoutHold::LayoutHold() : outermost_(Held().depth++ == 0), exceptions_(std::uncaught_exceptions()) {}

// Declared noexcept(false) because the layouts run here may throw; a destructor is noexcept by
// default and the program would end instead.
ZVDimension::LayoutHold::~LayoutHold() noexcept(false) {
    HeldLayouts& held = Held();
    // Lowered before the layouts run. With the depth still above zero, LayoutHeld would note the
    // dimensions again and no box would be computed.
    --held.depth;
    if (!outermost_) return;
    // The list is moved to a local, so a dimension noted by a new hold during the loop cannot
    // disturb the iteration.
    const std::vector<ZVDimension*> order = std::move(held.order);
    held.order.clear();
    // The held change failed with an exception. The noted layouts are dropped, because a second
    // exception leaving a destructor during unwinding would end the program.
    if (std::uncaught_exceptions() > exceptions_) {
        held.noted.clear();
        return;
    }
    // What a layout throws goes to the caller, as it would have from the change that held it.
    try {
        for (ZVDimension* dim : order) {
            // The erase comes first and guards the pointer: when it removes nothing, the dimension
            // is gone or already done, and is_ghost is not called. An address can stand in the
            // list twice, when a destroyed dimension's memory was reused by another that was noted
            // too; the second entry is then skipped.
            if (held.noted.erase(dim) == 0 || dim->is_ghost()) continue;
            dim->UpdateDisplayValue();
            dim->RefreshDisplay();
        }
    } catch (...) {
        held.noted.clear();
        throw;
    }
}

// True tells the caller to skip its layout, since the outermost hold will do it. Asking is also
// what notes the dimension, so call this only where a layout is really due.
bool ZVDimension::LayoutHeld() {
    HeldLayouts& held = Held();
    if (held.depth == 0) return false;
    // The insert reports whether the dimension is new to the set, so ten changes under one hold
    // lead to one layout, at the place of the first.
    if (held.noted.insert(this).second) held.order.push_back(this);
    return true;
}

ZVDimension::ZVDimension(ZVBase* owner, const ZVDimAttrib& attrib, const ZVMatrix& m,
                         unsigned char actualUnits, double actualUnitScale, ZVLocation* textLocation,
                         ZVDispView* view, bool constMode3D)
    : zv_stored(owner, attrib, m, textLocation, view) {
    // SetLocalAttrib returns without a word for the same refused value type, which would leave a
    // new dimension with default settings; the throw here comes first.
    RefuseValueType(attrib.valueType);
    // The actual units are no part of the attributes, so they are set apart. They go in before
    // SetLocalAttrib because that ends in SetToleranceValues, which may refresh the display.
    actualUnits_ = actualUnits;
    actualUnitScale_ = actualUnitScale;
    constMode3D_ = constMode3D;
    SetLocalAttrib(attrib);
}

void ZVDimension::RefuseValueType(unsigned char valueType) {
    if (ZVWinApp::DimsMustBeAssociative() && valueType != 0)
        throw g_error(kZVInvalid, "Only dimensions that show their measured value can be made in this mode.");
}

// ---- stream

void ZVDimension::stream(g_stream& s) {
    // The same statements read and write, so their order is the stored format. A field may not be
    // moved, and a new one needs a version of its own.
    ZVText::stream(s);
    const unsigned version = s.type_version(Type);
    s << textPosition_ << measuredValue_ << suppliedValue_ << valueType_ << modifier_;
    s << reference_ << autoCenter_ << trailingZeros_ << leadingZero_ << firstWitness_ << secondWitness_
      << firstLeader_ << secondLeader_ << solidLeader_;
    if (version >= 3) {
        s << firstWitnessShown_ << secondWitnessShown_ << firstLeaderShown_ << secondLeaderShown_
          << secondArrowStyle_ << secondArrowHeight_ << arrowDirection_;
    } else {
        // Older dimensions kept their component attributes here, before the text held them.
        bool useComponents = false;
        unsigned char arrowColour = 255, arrowPen = 255, leaderColour = 255, leaderPen = 255,
                      witnessColour = 255, witnessPen = 255;
        s << arrowDirection_ << useComponents << arrowColour << arrowPen << leaderColour << leaderPen
          << witnessColour << witnessPen;
        // The newer fields are derived from the older ones only when reading; on writing, the
        // dimension must stay as it is.
        if (s.is_reading()) {
            // Versions before 3 had no separate "shown" flags, so each takes the value of the flag
            // it belongs to.
            firstWitnessShown_ = firstWitness_;
            secondWitnessShown_ = secondWitness_;
            firstLeaderShown_ = firstLeader_;
            secondLeaderShown_ = secondLeader_;
            secondArrowStyle_ = 0;
            // The arrow height is the text's, read by the base class at the top, so the second
            // arrow starts out as high as the first.
            secondArrowHeight_ = GetArrowHeight();
            SetUseComponentAttributes(useComponents);
            // A pen stored as 0 was never set.
            const auto component = [](unsigned char colour, unsigned char pen) {
                ZVBasicAttrib b;
                b.colour = colour;
                b.pen = pen == 0 ? ZVBasicAttrib::kUnset : pen;
                return b;
            };
            SetArrowAttrib(component(arrowColour, arrowPen));
            SetLeaderAttrib(component(leaderColour, leaderPen));
            SetWitnessAttrib(component(witnessColour, witnessPen));
        }
    }
    s << shortZero_ << decimalPoint_ << alignedText_ << standard_ << actualUnits_ << units_ << showLabel_
      << actualUnitScale_ << unitScale_;
    // Version 1 kept the reciprocal of the unit scale.
    if (version == 1 && s.is_reading() && unitScale_ != 0) unitScale_ = 1.0 / unitScale_;
    s << unitLabel_ << representation_ << roundoff_ << precision_ << witnessGap_ << leaderGap_
      << leaderGapIsValue_ << arrowGap_ << witnessShear_ << useDual_ << dualUnits_ << showDualLabel_
      << dualConversion_;
    // With f the factor from the actual units to unit 0, the stored number becomes f * f / old:
    // for f = 2 and a stored 8 that is 0.5, and for f = 1 it is the plain reciprocal. A stored
    // zero is left alone, as is the number when no factor can be found.
    if (version == 1 && s.is_reading() && dualConversion_ != 0) {
        double f = 1.0;
        if (ZVMath::GetScaleFactor(f, actualUnits_, 0, actualUnitScale_) == 0)
            dualConversion_ = f * f / dualConversion_;
    }
    s << dualLabel_ << dualRep_ << dualRoundoff_ << dualPrecision_ << dualDecimalPoint_ << dualTrailingZeros_
      << dualLeadingZero_ << dualPlacement_;
    // Dimensions up to version 2 had their justification follow from where the dual value stands:
    // placement 1 gives 1, every other placement 0. This has to wait until dualPlacement_ has been
    // read.
    if (version <= 2 && s.is_reading() && useDual_) SetJustification(dualPlacement_ == 1 ? 1 : 0);
    s << toleranceType_ << positiveTolerance_ << negativeTolerance_;
    if (version <= 2) {
        // The scale is held by the text, so a local carries it both ways: filled from the getter
        // for writing, handed to the setter after reading.
        double scale = GetSupSubScale();
        s << scale;
        if (s.is_reading()) SetSupSubScale(scale);
    }
    text_.stream(s);
    prefix_.stream(s);
    suffix_.stream(s);
    positiveToleranceText_.stream(s);
    negativeToleranceText_.stream(s);
    if (version >= 2)
        s << constMode3D_;
    else if (s.is_reading())
        constMode3D_ = true;
}

// ---- document and associativity

bool ZVDimension::IsAssociative() const {
    // Being attached is not enough. Types 1 and 2 show a text or number that does not follow the
    // geometry, so they count as not associative even with their locations in place.
    switch (valueType_) {
        case 0:
        case 3:
        case 4:
        case 5:
            return IsAttached();
        default:
            return false;
    }
}

bool ZVDimension::OnAddToDocument(ZVDocumentContext* doc) {
    const int mode = ZVWinApp::s_nDimAssociativity;
    // Mode 2 takes every dimension, mode 0 only associative ones, and any other mode those that
    // are attached. So an attached dimension with the user's text (type 1) passes in mode 1 and is
    // dropped in mode 0. A dropped one never reaches the base class, and false tells the caller.
    if ((mode == 0 && !IsAssociative()) || (mode != 2 && !IsAttached())) {
        s_bDimDropped = true;
        if (!is_ghost()) g_forget(this);
        return false;
    }
    return ZVText::OnAddToDocument(doc);
}

void ZVDimension::forget(const g_forget_event& event) {
    // Both answers are taken before the base class handles the event, so they describe the pointer
    // as it was when its target went. An event that came by way of something else is not treated
    // as the loss of a location.
    const bool mine = !event.via && IsLocationPointer(event.pointer);
    const bool depends = mine && (event.pointer->behaviors() & kPtrDepends) != 0;
    ZVText::forget(event);
    if (!mine || is_ghost()) return;
    // A dimension that must stay attached goes with its geometry, in the same undo step.
    if (depends) {
        g_forget(this);
        return;
    }
    // A free dimension stays, now an orphan.
    backup_geometry();
    UpdateAll();
}

void ZVDimension::OnLocationSuppressed(ZVBase*) {
    SetSuppressed(true);
}

void ZVDimension::SetSuppressed(bool suppressed) {
    // Without this test, setting the state it already has would still run OnUpdate. Coming back
    // goes through Update, which lays the dimension out anew, since its geometry may have changed
    // while it was suppressed.
    if (suppressed == IsSuppressed()) return;
    if (suppressed)
        ZVText::SetSuppressed(true);
    else
        Update(nullptr);
    OnUpdate();
}

int ZVDimension::SetLocationPtr(ZVLocation* location, zv_dim_loc_ptr& pointer) {
    if (pointer.get() == location) return 0;
    // The code returned whenever the dimension ends up without a usable location: an error if
    // dimensions must be attached, otherwise 0.
    const int refused = ZVWinApp::DimsMustBeAttached() ? kZVInvalid : 0;
    backup();
    // The dimension may be forgotten below; it must outlive this call all the same.
    const g_life_preserver keep(this);
    if (!location && pointer.get() && pointer.Depends()) {
        // Nothing left to measure: an attached dimension goes with its location.
        pointer = nullptr;
        // Clearing the pointer may already have made the dimension a ghost, and it must not be
        // forgotten twice.
        if (!is_ghost()) g_forget(this);
        return 0;
    }
    pointer = location;
    if (is_ghost()) return 0;
    // Reached with an empty pointer when `location` is null and the old pointer did not depend on
    // its target. The test must come before Reparent, which would otherwise be called on null.
    if (!pointer.get()) return refused;
    (void)location->Reparent(this);
    Update(location);
    // The update may forget the dimension or clear the pointer, so both are looked at again before
    // the pointer is used.
    if (is_ghost()) return 0;
    if (!pointer.get()) return refused;
    // The exact type is compared, so a class derived from ZVLocation passes and only the plain
    // point is caught. Where attachment is required the point itself is forgotten, and the caller
    // gets kZVInvalid.
    if (&pointer->type() == &ZVLocation::Type) {
        // A fixed point is no associative point.
        if (refused == 0) return 0;
        g_forget(pointer.get());
        return refused;
    }
    return 0;
}

bool ZVDimension::InstanceDetailingOK(const ZVLocation* a, const ZVLocation* b, const ZVDrawInst*& instance) {
    const ZVDrawInst* ia = a ? a->GetDrawInst() : nullptr;
    const ZVDrawInst* ib = b ? b->GetDrawInst() : nullptr;
    // Covers two locations without an instance as well: the result is then true with a null
    // `instance`, so callers must allow for null. On false, `instance` is left untouched.
    if (ia == ib) {
        instance = ia;
        return true;
    }
    if (!ia || !ib) return false;
    // Two instances show the model alike when they turn and scale it alike; where each puts it
    // on the sheet does not matter.
    const ZVDrawInstView* views[2] = {ZVDrawInstView::Of(ia), ZVDrawInstView::Of(ib)};
    ZVCoord axes[2][3];
    for (int i = 0; i < 2; ++i) {
        ZVCoord o(0, 0, 0);
        views[i]->ModelPointOnSheet(o);
        const ZVCoord units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int k = 0; k < 3; ++k) {
            ZVCoord p = units[k];
            views[i]->ModelPointOnSheet(p);
            // Subtracting the image of the origin removes the placement. One view that maps the
            // origin to (10, 5) and the unit X point to (10.5, 5) gives the axis (0.5, 0), the
            // same as one that maps them to (0, 0) and (0.5, 0).
            axes[i][k] = p - o;
        }
    }
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            if (ZVMath::CompareDoubles(axes[0][k][c], axes[1][k][c]) != 0) return false;
    instance = ia;
    return true;
}

std::optional<double> ZVDimension::ModelDistanceAlong(ZVCoord from, ZVCoord to, const ZVLocation* fromLoc,
                                                     const ZVLocation* toLoc) const {
    const ZVDrawInstView* first = ZVDrawInstView::Of(fromLoc ? fromLoc->SeenThrough() : nullptr);
    const ZVDrawInstView* second = ZVDrawInstView::Of(toLoc ? toLoc->SeenThrough() : nullptr);
    if (!first || !second) return std::nullopt;
    // Seen through two views, the points have no common sheet position. The second point goes back
    // to the model through its own view and onto the sheet through the first, after which the
    // first view serves for both.
    if (first != second) {
        ToWorld(to);
        second->SheetPointInModel(to);
        first->ModelPointOnSheet(to);
        FromWorld(to);
    }
    // The two points differ along the axis only.
    to = ZVCoord(to.x(), from.y(), from.z());
    // Only now, with the sheet distance reduced to the frame's X axis, do both points go into the
    // model. The result is therefore a model length, free of the view's scale.
    ToWorld(from);
    ToWorld(to);
    first->SheetPointInModel(from);
    first->SheetPointInModel(to);
    return ZVMath::Distance(from, to, nullptr);
}

// ---- attributes

void ZVDimension::SetAttrib(const ZVDimAttrib& attrib) {
    // In this mode the whole set is refused without an error, text attributes included, whereas
    // the constructor throws for the same case.
    if (ZVWinApp::DimsMustBeAssociative() && attrib.valueType != 0) return;
    backup();
    SetLocalAttrib(attrib);
    ZVText::SetAttrib(static_cast<const ZVTextAttrib&>(attrib));
}

void ZVDimension::SetLocalAttrib(const ZVDimAttrib& a) {
    // Tested here as well because the constructor calls this method directly, without SetAttrib.
    if (ZVWinApp::DimsMustBeAssociative() && a.valueType != 0) return;
    backup_geometry();
    modifier_ = a.modifier;
    reference_ = a.reference;
    autoCenter_ = a.autoCenter;
    trailingZeros_ = a.trailingZeros;
    leadingZero_ = a.leadingZero;
    firstWitness_ = a.firstWitness;
    secondWitness_ = a.secondWitness;
    firstLeader_ = a.firstLeader;
    secondLeader_ = a.secondLeader;
    solidLeader_ = a.solidLeader;
    arrowDirection_ = a.arrowDirection;
    decimalPoint_ = a.decimalPoint;
    alignedText_ = a.alignedText;
    standard_ = a.standard;
    units_ = a.units;
    showLabel_ = a.showUnitLabel;
    unitLabel_ = a.unitLabel;
    unitScale_ = a.unitScale;
    valueType_ = a.valueType;
    representation_ = a.representation;
    roundoff_ = a.roundoff;
    precision_ = a.precision;
    witnessGap_ = a.witnessGap;
    leaderGap_ = a.leaderGap;
    leaderGapIsValue_ = a.leaderGapIsValue;
    arrowGap_ = a.arrowGap;
    witnessShear_ = a.witnessShear;
    useDual_ = a.useDual;
    dualUnits_ = a.dualUnits;
    showDualLabel_ = a.showDualLabel;
    dualLabel_ = a.dualLabel;
    dualDecimalPoint_ = a.dualDecimalPoint;
    dualConversion_ = a.dualConversion;
    dualRep_ = a.dualRep;
    dualRoundoff_ = a.dualRoundoff;
    dualPrecision_ = a.dualPrecision;
    dualTrailingZeros_ = a.dualTrailingZeros;
    dualLeadingZero_ = a.dualLeadingZero;
    dualPlacement_ = a.dualPlacement;
    toleranceType_ = a.toleranceType;
    shortZero_ = a.shortZero;
    secondArrowStyle_ = a.secondArrowStyle;
    secondArrowHeight_ = a.secondArrowHeight;
    SetUseComponentAttributes(a.useComponentAttributes);
    // Kept last: with both values given, SetToleranceValues may refresh the display, which has to
    // see every setting above already in place.
    SetToleranceValues(&a.positiveTolerance, &a.negativeTolerance);
}

// The counterpart of SetLocalAttrib. A setting added to one needs its line in the other, or
// reading the attributes and setting them again would lose it. The use of component attributes is
// filled in by the base class.
void ZVDimension::GetAttrib(ZVDimAttrib& a) const {
    ZVText::GetAttrib(a);
    a.modifier = modifier_;
    a.reference = reference_;
    a.autoCenter = autoCenter_;
    a.trailingZeros = trailingZeros_;
    a.leadingZero = leadingZero_;
    a.firstWitness = firstWitness_;
    a.secondWitness = secondWitness_;
    a.firstLeader = firstLeader_;
    a.secondLeader = secondLeader_;
    a.solidLeader = solidLeader_;
    a.arrowDirection = arrowDirection_;
    a.decimalPoint = decimalPoint_;
    a.alignedText = alignedText_;
    a.standard = standard_;
    a.units = units_;
    a.showUnitLabel = showLabel_;
    a.unitLabel = unitLabel_;
    a.unitScale = unitScale_;
    a.valueType = valueType_;
    a.representation = representation_;
    a.roundoff = roundoff_;
    a.precision = precision_;
    a.witnessGap = witnessGap_;
    a.leaderGap = leaderGap_;
    a.leaderGapIsValue = leaderGapIsValue_;
    a.arrowGap = arrowGap_;
    a.witnessShear = witnessShear_;
    a.useDual = useDual_;
    a.dualUnits = dualUnits_;
    a.showDualLabel = showDualLabel_;
    a.dualLabel = dualLabel_;
    a.dualDecimalPoint = dualDecimalPoint_;
    a.dualConversion = dualConversion_;
    a.dualRep = dualRep_;
    a.dualRoundoff = dualRoundoff_;
    a.dualPrecision = dualPrecision_;
    a.dualTrailingZeros = dualTrailingZeros_;
    a.dualLeadingZero = dualLeadingZero_;
    a.dualPlacement = dualPlacement_;
    a.toleranceType = toleranceType_;
    a.positiveTolerance = positiveTolerance_;
    a.negativeTolerance = negativeTolerance_;
    a.shortZero = shortZero_;
    a.secondArrowStyle = secondArrowStyle_;
    a.secondArrowHeight = secondArrowHeight_;
}

// 0 means both witness lines, 1 the first only, 2 the second only and 3 none. Export writes this
// number, so the coding is part of the exported format.
int ZVDimension::GetWitnessStyle() const {
    if (firstWitness_ && secondWitness_) return 0;
    if (firstWitness_) return 1;
    if (secondWitness_) return 2;
    return 3;
}

int ZVDimension::GetLeaderStyle() const {
    int style = 3;
    if (firstLeader_ && secondLeader_)
        style = 0;
    else if (firstLeader_)
        style = 1;
    else if (secondLeader_)
        style = 2;
    // Solid leaders use the same four numbers moved up by 4: the second leader alone is 2, and 6
    // when solid.
    return solidLeader_ ? style + 4 : style;
}

// ---- values and text

void ZVDimension::SetMeasuredValue(double value) {
    // A value that cannot be measured keeps the last one (and its text).
    if (!std::isfinite(value) || value == measuredValue_) return;
    // Only the number changes here. The text and its box follow when UpdateDisplayValue is next
    // called.
    backup_geometry();
    measuredValue_ = value;
}

void ZVDimension::SetSuppliedValue(double value) {
    backup_geometry();
    suppliedValue_ = value;
    // Type 0 shows the measured value, so the new number is stored for later use and nothing on
    // show changes.
    if (valueType_ == 0) return;
    UpdateDisplayValue();
    // A new text is a new box: the leaders and arrows are laid out around it again.
    RefreshDisplay();
}

void ZVDimension::SetUsedValueType(unsigned char type) {
    if (type == valueType_) return;
    backup_geometry();
    const unsigned char old = valueType_;
    valueType_ = type;
    // Type 4 freezes the present measurement: a later SetMeasuredValue changes measuredValue_ but
    // not this copy.
    if (type == 4) suppliedValue_ = measuredValue_;
    if (old == 0 || type == 0) {
        UpdateDisplayValue();
        RefreshDisplay();
    }
}

void ZVDimension::UpdateDisplayValue() {
    // Types 2 to 5 all show the supplied value. Type 1 is left out because text_ then holds the
    // user's own text, which a number would overwrite.
    if (valueType_ == 0 || (valueType_ >= 2 && valueType_ <= 5)) {
        backup_geometry();
        UpdateValueText(valueType_ == 0 ? measuredValue_ : suppliedValue_, text_, false, false);
    }
    // Done for type 1 too, since the box also covers prefix, suffix and tolerances, which may have
    // changed while the value text did not.
    UpdateTextBox();
}

void ZVDimension::SetText(const zv_string& text, const char* prefix, const char* suffix, const char* positive,
                          const char* negative) {
    backup_geometry();
    // The value text is taken only where it belongs to the user; for the other types it is
    // computed and would be replaced at the next update. An empty text is ignored, so the old one
    // stays.
    if (valueType_ == 1 && !text.GetEntries().empty()) text_ = text;
    if (prefix) (void)prefix_.SetString(prefix);
    if (suffix) (void)suffix_.SetString(suffix);
    // An empty tolerance string means "leave as is", while an empty prefix or suffix is passed on
    // and replaces the old one. Null leaves all four alone.
    if (positive && *positive) positiveTolerance_ = std::atof(positive);
    if (negative && *negative) negativeTolerance_ = std::atof(negative);
    UpdateTextBox();
    RefreshDisplay();
    UpdateAll();
}

// Null leaves a part as it is. Returns how many parts were given, 0 to 2. Nothing is laid out or
// redrawn here, so the caller has to do that.
int ZVDimension::SetAffixes(const char* prefix, const char* suffix) {
    backup_geometry();
    int given = 0;
    if (prefix) (void)prefix_.SetString(prefix), ++given;
    if (suffix) (void)suffix_.SetString(suffix), ++given;
    return given;
}

void ZVDimension::SetToleranceType(unsigned char type) {
    if (type == toleranceType_) return;
    backup_geometry();
    // When leaving the user's texts, their numbers carry over to the numeric tolerances: "0.05"
    // becomes 0.05, while "TYP" has no digit and keeps the number held before. This must happen
    // before the type is overwritten.
    if (toleranceType_ == kUserTolerance) {
        const std::string positive = positiveToleranceText_, negative = negativeToleranceText_;
        if (HasDigit(positive.c_str())) positiveTolerance_ = std::atof(positive.c_str());
        if (HasDigit(negative.c_str())) negativeTolerance_ = std::atof(negative.c_str());
    }
    toleranceType_ = type;
    RefreshDisplay();
}

void ZVDimension::SetToleranceValues(const double* positive, const double* negative) {
    backup_geometry();
    if (positive) positiveTolerance_ = *positive;
    if (negative) negativeTolerance_ = *negative;
    // A caller that gives only one of the two values gets it stored without a redraw, as happens
    // for the types that show no tolerance.
    if (positive && negative && toleranceType_ != kNoTolerance && toleranceType_ != kBasic) RefreshDisplay();
}

void ZVDimension::SetToleranceText(const char* positive, const char* negative) {
    backup_geometry();
    if (positive && static_cast<std::string>(positiveToleranceText_) != positive)
        (void)positiveToleranceText_.SetString(positive);
    if (negative && static_cast<std::string>(negativeToleranceText_) != negative)
        (void)negativeToleranceText_.SetString(negative);
    // The texts are stored whatever the tolerance type, but only type 6 shows them, so no other
    // type needs a redraw.
    if ((positive || negative) && toleranceType_ == kUserTolerance) RefreshDisplay();
}

zv_string ZVDimension::GetFormattedText() const {
    zv_string out;
    (void)GetFormattedDimensionText(out);
    return out;
}

void ZVDimension::SetTextPosition(const ZVCoord& position) {
    backup_geometry();
    // The box is shifted by the difference from the old position, so this has to come before
    // textPosition_ is overwritten. The text's size does not change and needs no new measuring.
    OffsetTextBox(position - textPosition_);
    textPosition_ = position;
}

void ZVDimension::SetArrowDirection(unsigned char direction) {
    backup_geometry();
    arrowDirection_ = direction;
    Update(nullptr);
}

// ---- text box and display

void ZVDimension::UpdateTextBox() {
    // Under a hold the old box stays in place, so code that runs before the hold ends must not
    // count on the box fitting the new text.
    if (LayoutHeld()) return;
    ZVTextAttrib a;
    GetAttrib(a);
    double w = 0, h = 0;
    const std::vector<ZVTextRun> runs = ZVTextRuns(GetFormattedText());
    ZVFontManager fm;
    // Measured at angle 0, as the corners are turned at the end. The extent is for a text of
    // height 1: an extent of 3 by 1 at height 2 and aspect 1 gives 6 by 2, and 8 by 4 with the
    // margin.
    if (!runs.empty() && ZVUseTextFont(fm, a, 0.0) && fm.GetTextExtent(runs, &w, &h)) {
        w *= a.height * a.aspect;
        h *= a.height;
    }
    // If the extent is not finite, only the margin is left, and the box becomes a square one text
    // height wide, as for an empty text. Corners that are not finite would spoil everything laid
    // out around the box.
    if (!std::isfinite(w) || !std::isfinite(h)) w = h = 0;
    // Half a text height of margin all round.
    w += a.height;
    h += a.height;
    const double x = textPosition_.x(), y = textPosition_.y();
    double left = x, right = x, top = y, bottom = y;
    // The text position lies on the left edge for 0, in the middle for 1 and on the right edge
    // otherwise. An 8 wide box with x = 10 spans 10 to 18, 6 to 14 or 2 to 10.
    switch (a.horzAlign) {
        case 0:
            right = x + w;
            break;
        case 1:
            left = x - w / 2, right = x + w / 2;
            break;
        default:
            left = x - w;
            break;
    }
    // Y grows upward, so with 0 the position is on the top edge and the box hangs below it; 1
    // centres the box, and other values stand it on the position.
    switch (a.vertAlign) {
        case 0:
            bottom = y - h;
            break;
        case 1:
            top = y + h / 2, bottom = y - h / 2;
            break;
        default:
            top = y + h;
            break;
    }
    ZVCoord ul(left, top, 0), ur(right, top, 0), ll(left, bottom, 0), lr(right, bottom, 0);
    // All four corners turn about the text position, which therefore stays the anchor that the
    // alignments chose.
    for (ZVCoord* c : {&ul, &ur, &ll, &lr}) ZVMath::Rotate2DAxisOffset(a.angle, *c, textPosition_);
    SetTextBox(ul, ur, ll, lr);
}

int ZVDimension::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    const long key = GetSegmentKey(false);
    if (key == 0) return result;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return result;
    // BurstTo looks the segment up by this name, so the two must match. It is flushed before
    // drawing, or each redraw would add to the text already there.
    db.OpenSegment("DimText");
    db.FlushContents(".", "everything");
    ZVTextAttrib a;
    GetAttrib(a);
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const std::vector<ZVTextRun> runs = ZVTextRuns(GetFormattedText());
    ZVFontManager fm;
    // The box already stands where the alignments put it: the text is drawn from the left end of
    // its middle line, so it fills the box whatever the alignments.
    if (!runs.empty() && ZVUseTextFont(fm, a, a.angle, 0, 1, a.supSubScale)) {
        // The left end of the text's middle line, inside the margin.
        const ZVCoord along =
            (ur - ul) * (0.5 * a.height / std::max(ZVMath::Distance(ul, ur, nullptr), 1e-300));
        // `along` is half a text height in the direction of the top edge: with height 2 and an
        // edge of 8 it is 0.125 of the edge, a length of 1. The lower limit on the divisor keeps a
        // box of no width from dividing by zero.
        const ZVCoord mid = ul + along + (ll - ul) * 0.5;
        (void)fm.DrawTextA(runs, HPoint(static_cast<float>(mid.x()), static_cast<float>(mid.y()), 0));
    }
    // The frame of a basic dimension is the text box itself; its first corner is repeated at the
    // end to close the line.
    if (toleranceType_ == kBasic)
        db.InsertPolyline({ZVGPoint(ul.x(), ul.y(), 0), ZVGPoint(ur.x(), ur.y(), 0),
                           ZVGPoint(lr.x(), lr.y(), 0), ZVGPoint(ll.x(), ll.y(), 0),
                           ZVGPoint(ul.x(), ul.y(), 0)});
    db.CloseSegment();
    db.CloseSegment();
    // The underline of a dimension that is not associative was drawn with the entity's own display,
    // on the same text box.
    return result;
}

int ZVDimension::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    const long key = GetSegmentKey(false);
    if (!store || key == 0) return 0;
    ZVGraphicsDB& db = gfx::DB();
    long text = 0;
    // The pieces are made from the text as drawn, so there is nothing to burst until AddToHDB has
    // filled the segment.
    for (const ZVGKey child : db.Children(key))
        if (db.ShowSegmentName(child) == "DimText") text = child;
    if (text == 0) return 0;
    ZVEntityAttrib attrib;
    GetNetAttrib(attrib);
    zv_ptr_set<ZVEntity> made;
    GetTextGeometry(*store, text, 0, attrib, made);
    for (auto it = made.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) pieces.insert(e);
    return 0;
}

void ZVDimension::DisplayAsNonAssociative() const {
    ZVText::DisplayAsNonAssociative();
    const long key = GetSegmentKey(false);
    if (key == 0) return;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return;
    db.OpenSegment("orphan_underline");
    // Flushed before the test below, so the line goes away when the dimension becomes associative
    // or the setting is switched off.
    db.FlushContents(".", "everything");
    // A dimension that shows no text (a baseline set's base of style 2 or 3) has nothing to underline.
    if (ZVWinApp::s_bUnderlineNonAssocDims && !IsAssociative() && GetFormattedText().GetNumEntries() > 0) {
        ZVCoord ul, ur, ll, lr;
        GetTextBox(ul, ur, ll, lr);
        db.StyleSegment("?Style Library/OrphanULine");
        db.InsertLine(ZVGPoint(ll.x(), ll.y(), 0), ZVGPoint(lr.x(), lr.y(), 0));
    }
    db.CloseSegment();
    db.CloseSegment();
}

// ---- layout helpers

void ZVDimension::CreateWitness(ZVWitness& witness, ZVCoord point, const ZVCoord* end) const {
    point.z(0);
    // The gap is given in text heights: 0.5 at height 2 is a length of 1.
    const double gap = witnessGap_ * GetHeight();
    // Without an end point the line runs straight along Y to the frame's X axis, where y is 0.
    const ZVCoord far = end ? ZVCoord(end->x(), end->y(), 0) : ZVCoord(point.x(), 0, 0);
    // The start moves toward the text's side. With the text at y = 10 and a gap of 1, a point at y
    // = 0 starts at 1 and a point at 20 starts at 19.
    point.y(point.y() > textPosition_.y() ? point.y() - gap : point.y() + gap);
    witness.SetValues(g_array<ZVCoord>{point, far}, nullptr);
    witness.ClearBlanks();
}

// Gives the distance from the centre of the text box to its edge in direction `angle`, which is
// how much of a line through the centre the text covers on each side.
double ZVDimension::GetTextBreak(double angle) const {
    ZVCoord ul, ur, ll, lr;
    GetTextBox(ul, ur, ll, lr);
    const double w = ZVMath::Distance(ll, lr, nullptr), h = ZVMath::Distance(ll, ul, nullptr);
    double d = ZVMath::Normalize(GetTextAngle() - angle);
    ZVMath::RoundAngle(d);
    // Along the box's own axes the answer is half a side. Settling these angles first also avoids
    // 0 / 0 in the sine case below for a box without height.
    if (d == 0 || d == ZVMath::PI || d == 2 * ZVMath::PI) return std::fabs(w / 2);
    if (d == ZVMath::PI / 2 || d == 3 * ZVMath::PI / 2) return std::fabs(h / 2);
    // A box looks the same from opposite and mirrored directions, so any angle folds into 0 to 90
    // degrees: 300 becomes 60, and 150 becomes 30.
    if (d > ZVMath::PI) d = 2 * ZVMath::PI - d;
    if (d > ZVMath::PI / 2) d = ZVMath::PI - d;
    // The box's diagonal decides which side is met. A box of 8 by 4 has it at about 26.6 degrees:
    // at 45 degrees the line leaves through the long side after 2 / sin 45 = 2.83, at 10 degrees
    // through the short side after 4 / cos 10 = 4.06.
    if (ZVMath::atan3(h, w) <= d) return (h / 2) / std::sin(d);
    return (w / 2) / std::cos(d);
}

// ---- transforms

int ZVDimension::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                       std::vector<ZVCoord>* points2) {
    // A rigid move is carried by the frame alone. What is stored in the frame, text position and
    // box included, stays valid.
    if (type == ZVS::Rigid) return ZVText::XForm(m, type, points, points2);
    if (type == ZVS::Mirror) {
        // A mirrored frame would show the text from behind: the frame only turns about its own Z
        // so that its X axis follows the mirrored one, and moves to the mirrored origin. What is
        // left of the mirror the kinds apply to their geometry in the frame.
        ZVCoord o(0, 0, 0), x(1, 0, 0), t = textPosition_;
        // The origin, the unit X point and the text position are mirrored in world coordinates and
        // brought back into the old frame, which is still unchanged here.
        for (ZVCoord* q : {&o, &x, &t}) {
            ToWorld(*q);
            m.Multiply(*q);
            FromWorld(*q);
        }
        x -= o;
        // The mirrored X axis stands upright on the frame's plane, so no turn about Z can follow
        // it. Refused before anything is changed.
        if (std::hypot(x.x(), x.y()) <= kTiny || !std::isfinite(x.x()) || !std::isfinite(x.y()))
            return kZVInvalid;
        const double turn = ZVMath::atan3(x.y(), x.x());
        backup_matrix();
        ZVMatrix frame = GetMatrix();
        frame.RotateLocal(turn, ZVCoord(0, 0, 1));
        // Both points are still in terms of the old frame; turning them back expresses them in the
        // turned one. Example: mirroring x to -x takes text at (3, 2) to (-3, 2) with a turn of
        // 180 degrees, which reads (3, -2) in the new frame.
        ZVMath::Rotate2DAxis(-turn, o);
        ZVMath::Rotate2DAxis(-turn, t);
        frame.TranslateLocal(ZVCoord(o.x(), o.y(), 0));
        SetMatrix(frame);
        // Measured from the new origin. SetTextPosition also takes the text box along.
        SetTextPosition(ZVCoord(t.x() - o.x(), t.y() - o.y(), 0));
        return 0;
    }
    const double oldHeight = GetHeight();
    ZVCoord p = textPosition_;
    // Taken to world coordinates before the base class runs, because that may change the frame.
    // FromWorld below then uses the new one.
    ToWorld(p);
    // On failure the fields of this class have not been touched yet.
    if (const int r = ZVText::XForm(m, type, points, points2); r != 0) return r;
    m.Multiply(p);
    FromWorld(p);
    backup_geometry();
    textPosition_ = p;
    // The second arrow grows with the text: from height 2 to 3, an arrow of 1 becomes 1.5. A
    // former height of 0 gives no ratio, so the arrow keeps its size.
    if (GetHeight() != oldHeight && oldHeight != 0) secondArrowHeight_ *= GetHeight() / oldHeight;
    // The box goes with the text: its place, and its size when the height changed.
    UpdateTextBox();
    return 0;
}

// ---- reports and export

std::string ZVDimension::GetTypeString() const {
    return ZVWinApp::LoadString(310);
}

Events ZVDimension::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::DetailSettings, *this, static_cast<Events>(0));
}

Events ZVDimension::Move(const ZVCoord& pick) {
    return ZVDimMoves::Run(*this, pick);
}

int ZVDimension::OnVerifyEntity(std::string& text, int& line) {
    ZVText::OnVerifyEntity(text, line);
    ZVCoord p = textPosition_;
    ToWorld(p);
    AddVerifyValues(text, 9021, 548, 10, p, line);
    AddVerifyValues(text, 9022, 551, 10, WorldToCPlaneDisplay(p), line);
    const auto named = [&](unsigned id, const std::string& name) {
        text += ZVWinApp::FormatString(id, {name});
        text += "\r\n";
    };
    // The factor that takes a value in the actual units into the given ones.
    const auto factor = [&](unsigned char units, double scale) {
        double f = 0;
        // When no factor can be found, the report shows 0 in its place.
        if (ZVMath::GetScaleFactor(f, actualUnits_, units, actualUnitScale_, scale) != 0) f = 0;
        AddVerifyValue(text, 9043, f, line);
    };
    named(9028, ValueTypeName(valueType_));
    named(9044, UnitName(units_));
    named(9045, UnitName(actualUnits_));
    factor(units_, unitScale_);
    named(9047, unitLabel_);
    AddVerifyValue(text, 9020, measuredValue_, line);
    AddVerifyValue(text, 9029, suppliedValue_, line);
    ZVDimAttrib a;
    GetAttrib(a);
    const auto yesNo = [&](unsigned id, bool v) { named(id, ZVWinApp::LoadString(v ? 951 : 952)); };
    yesNo(9048, a.reference);
    named(9049, ReportName(kArrowDirections, arrowDirection_));
    named(9050, ReportName(kStandards, standard_));
    named(9052, ReportName(kToleranceTypes, toleranceType_));
    yesNo(9053, a.shortZero);
    yesNo(9054, a.useDual);
    // With an angle as the display unit, the lines on the dual unit, its factor and its label are
    // left out.
    if (units_ != ZVMath::kDegree && units_ != ZVMath::kRadian && units_ != ZVMath::kGrad) {
        named(9046, UnitName(dualUnits_));
        factor(dualUnits_, dualConversion_);
        named(9047, dualLabel_);
    }
    return 0;
}

int ZVDimension::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVText::AddToTree(node, item);
    const auto flag = [&](const char* label, bool v) { node->InsertItem(label, item, v ? 1 : 0); };
    const auto byte = [&](const char* label, unsigned char v) {
        node->InsertItem(label, item, static_cast<int>(v));
    };
    node->InsertItem("Measured Value", item, measuredValue_);
    node->InsertItem("Supplied Value", item, suppliedValue_);
    byte("Value Type", valueType_);
    byte("Dimension Modifier", modifier_);
    flag("Reference", reference_);
    flag("Auto Center", autoCenter_);
    flag("Trailing Zeros", trailingZeros_);
    flag("Leading Zero", leadingZero_);
    flag("First Witness", firstWitness_);
    flag("Second Witness", secondWitness_);
    flag("First Leader", firstLeader_);
    flag("Second Leader", secondLeader_);
    flag("Solid Leader", solidLeader_);
    byte("Arrow Direction", arrowDirection_);
    byte("Standard", standard_);
    byte("Actual Units", actualUnits_);
    byte("Units", units_);
    byte("Representation", representation_);
    byte("Roundoff", roundoff_);
    byte("Precision", precision_);
    node->InsertItem("Witness Gap", item, witnessGap_);
    node->InsertItem("Arrow Gap", item, arrowGap_);
    node->InsertItem("Leader Gap", item, leaderGap_);
    byte("Tolerance Type", toleranceType_);
    node->InsertItem("Positive Tol", item, positiveTolerance_);
    node->InsertItem("Negative Tol", item, negativeTolerance_);
    flag("Use Dual Dimension", useDual_);
    node->AddToTree(textPosition_, node->InsertItem("Dim Text", item));
    return 0;
}

int ZVDimension::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVText::Export(file, flag, option);
    // With any other flag only the base class writes its part. The return value is -1 either way.
    if (flag != 0 || !file) return -1;
    auto i = [](long long v) { return std::to_string(v); };
    auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    auto n = [](double v) { return FormatMacroNumber(v, 0); };
    ZVTextAttrib a;
    ZVText::GetAttrib(a);
    // A script finds these 35 values by position, so their order is fixed: the three blocks below
    // add 11, 12 and 12. Flags are written as 0 or 1 and the decimal point as its character code,
    // 46 for a period. A value added needs the declared size raised too.
    std::string out = "CLEAR aiDimInfo\nINT aiDimInfo[0]\nARRAY aiDimInfo[35] = { \\\n\t";
    out += i(modifier_) + ", " + i(GetWitnessStyle()) + ", " + i(GetLeaderStyle()) + ", " +
           i(arrowDirection_) + ", " + i(representation_) + ", " + i(units_) + ", " + i(toleranceType_) +
           ", " + b(reference_) + ", " + i(static_cast<unsigned char>(decimalPoint_)) + ", " +
           b(alignedText_) + ", " + b(autoCenter_) + ", \\\n\t";
    out += i(standard_) + ", " + b(showLabel_) + ", " + b(shortZero_) + ", " + b(trailingZeros_) + ", " +
           b(leadingZero_) + ", " + i(precision_) + ", " + i(roundoff_) + ", " + b(useDual_) + ", " +
           i(dualUnits_) + ", " + b(showDualLabel_) + ", " + i(dualRep_) + ", " + b(dualTrailingZeros_) +
           ", \\\n\t";
    out += b(dualLeadingZero_) + ", " + i(dualPrecision_) + ", " + i(dualRoundoff_) + ", " +
           i(dualPlacement_) + ", " + b(leaderGapIsValue_) + ", " + b(a.useComponentAttributes) + ", " +
           i(a.witness.colour) + ", " + i(a.witness.pen) + ", " + i(a.leader.colour) + ", " +
           i(a.leader.pen) + ", " + i(a.arrow.colour) + ", " + i(a.arrow.pen) + "}\n\n";
    // The nine lengths, factors and tolerances, again told apart by position only.
    out += "CLEAR adDimInfo\nDOUBLE adDimInfo[0]\nARRAY adDimInfo[9] = {" + n(witnessGap_) + ", " +
           n(arrowGap_) + ", " + n(unitScale_) + ", " + n(dualConversion_) + ", " + n(positiveTolerance_) +
           ", " + n(negativeTolerance_) + ", " + n(witnessShear_) + ", " + n(GetSupSubScale()) + ", " +
           n(leaderGap_) + "}\n\n";
    file->WriteString(out);
    return -1;
}

// Writes what the two arrays of Export leave out: value type and supplied value, the texts and
// labels, the dual decimal point, and the details of both arrows. It addresses the dimension as
// the last entity, so it belongs right after the statement that makes it.
std::string ZVDimension::ExtraStatement() const {
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    // The texts may contain quotes or other characters special to the macro language, so each is
    // escaped before it is quoted.
    const auto q = [](const std::string& t) { return "\"" + EscapeMacroString(t) + "\""; };
    const auto z = [&](const zv_string& t) { return q(static_cast<std::string>(t)); };
    return "CLEAR hDim\nHENTITY hDim\nLASTENT hDim\nDIMEXTRA hDim, " + std::to_string(valueType_) + ", " +
           n(suppliedValue_) + ", " + z(text_) + ", " + z(prefix_) + ", " + z(suffix_) + ", " +
           z(positiveToleranceText_) + ", " + z(negativeToleranceText_) + ", " + q(unitLabel_) + ", " +
           q(dualLabel_) + ", " + std::to_string(static_cast<unsigned char>(dualDecimalPoint_)) + ", " +
           std::to_string(secondArrowStyle_) + ", " + n(secondArrowHeight_) + ", " +
           std::to_string(GetArrowStyle()) + ", " + n(GetArrowHeight()) + ", " + n(GetAxisAngle()) + "\n\n";
}
