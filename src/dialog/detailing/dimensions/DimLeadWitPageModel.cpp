/*
 * Carries the witness, arrow and leader choices from the sheet's working settings to the places
 * that use them. Load copies the settings into fields and works out which controls the edited
 * entities allow; the setters bring picked or typed values into range and mark the page modified.
 * WriteLines then records what differs from the working settings, StoreActive puts the fields into
 * those settings and the part, and ApplyToEntities puts them on the entities. WriteLines compares
 * with the working copy that the other two overwrite, so it has to run before them. Undecided
 * values travel as markers and are skipped on the way out.
 */
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"

#include "core/ZVMath.h"
#include "display/ZVBasicAttrib.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVText.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

using DS = ZVDetailSettings;
using M = DimLeadWitPageModel;

// Both markers are exact numbers, so a value has to be tested before it is scaled or clamped;
// afterwards it might no longer compare equal and would pass for a real gap.
bool IsMarker(double v) { return v == DS::kRealNotSet || v == DS::kRealMixed; }
// A choice that leaves the value alone: nothing chosen, not set or mixed.
bool Leaves(int choice) { return choice < 0 || choice == DS::kByteNotSet || choice == DS::kByteMixed; }
bool Differ(double a, double b) { return ZVMath::CompareDoubles(a, b) != 0; }
bool ComponentsGiven(TriState v) { return v == TriNo || v == TriYes; }

// Ids of the part's settings.
enum SettingId : int {
    kIdArrowDirection = 3,
    kIdFirstArrow = 4,
    kIdSecondArrow = 5,
    kIdArrowGap = 6,
    kIdArrowColour = 7,
    kIdArrowPen = 8,
    kIdComponents = 34,
    kIdLeaderColour = 75,
    kIdDistance = 76,
    kIdDistanceOption = 77,
    kIdLeaderPen = 78,
    kIdLeader = 82,
    kIdWitness = 153,
    kIdWitnessColour = 155,
    kIdWitnessGap = 156,
    kIdWitnessPen = 157,
};

// The controls of each group.
constexpr int kWitnessGroup[] = {M::kWitnessHeading, M::kWitness,    M::kWitnessLabel,
                                 M::kWitnessGap,     M::kWitnessGapLabel};
constexpr int kArrowGroup[] = {M::kArrowHeading,  M::kArrowDirection, M::kArrowDirectionLabel,
                               M::kFirstArrow,    M::kFirstArrowLabel, M::kSecondArrow,
                               M::kSecondArrowLabel, M::kArrowGap,     M::kArrowGapLabel};
constexpr int kLeaderGroup[] = {M::kLeaderHeading, M::kLeader, M::kLeaderLabel};

// A byte setting from a choice (or a marker when the choice leaves it).
std::uint8_t Byte(int choice) { return Leaves(choice) ? DS::kByteMixed : static_cast<std::uint8_t>(choice); }

// With component attributes on, a colour or pen that the selection holds mixed (255) keeps each
// entity's own rather than wiping it; with them off the records stay all 255.
ZVBasicAttrib Own(ZVBasicAttrib attrib, std::uint8_t colour, std::uint8_t pen, bool on) {
    if (!on) return attrib;
    // The ranges kept are colours 0 to 63 and pens 1 to 8. A colour of 255 on an entity with
    // colour 12 becomes 12, so setting the record back leaves that entity's colour as it was.
    if (attrib.colour > 63) attrib.colour = colour;
    if (attrib.pen < 1 || attrib.pen > 8) attrib.pen = pen;
    return attrib;
}

}  // namespace

DimLeadWitPageModel::DimLeadWitPageModel(ZVDimSettingsSheetModel& sheet) : ZVDetailPageModel(sheet) {}

// A fraction of 0.25 shows as 25. Both markers come back as the mixed one, so a field has a single
// value to test for empty.
double DimLeadWitPageModel::Percent(double fraction) { return IsMarker(fraction) ? DS::kRealMixed : fraction * 100; }

void DimLeadWitPageModel::Load() {
    const DS& w = Sheet().Working();
    // The choices are held as int so that -1 can mean nothing chosen. The range check further down
    // turns 254 and 255 into -1 as well, since both exceed the counts there.
    firstArrow_ = w.GetFirstArrowStyle();
    secondArrow_ = w.GetSecondArrowStyle();
    arrowDirection_ = w.GetArrowDirection();
    witness_ = w.GetWitnessStyle();
    leader_ = w.GetLeaderStyle();
    witnessGap_ = w.GetWitnessGap();
    distance_ = w.GetLeaderGap();
    distanceOption_ = w.GetLeaderGapFlag();
    arrowGap_ = w.GetArrowGap();
    components_ = w.GetUseComponentAttributes();
    // These getters take the pen before the colour, the reverse of SetComponentAttrib; swapped
    // arguments would still compile, as both are bytes.
    w.GetWitnessAttributes(pen_[kWitnessPart], colour_[kWitnessPart]);
    w.GetArrowAttributes(pen_[kArrowPart], colour_[kArrowPart]);
    w.GetLeaderAttributes(pen_[kLeaderPart], colour_[kLeaderPart]);
    // The marker is tested first so that an undecided distance stays undecided whatever its sign;
    // a real negative distance is replaced by 1.
    if (!IsMarker(distance_) && distance_ < 0) distance_ = 1;
    // Arrowheads outside the nine types and styles outside the pickers show nothing chosen.
    for (auto [value, count] : {std::pair<int*, int>{&firstArrow_, 9}, {&secondArrow_, 9}, {&witness_, 4},
                                {&leader_, 8}, {&arrowDirection_, 4}, {&distanceOption_, 2}})
        if (*value >= count) *value = -1;
    Enable();
    SetModified(false);
}

// Collects the union over the edited entities: a control is enabled as soon as one of them has a
// use for it, so a mixed selection may enable controls that some of its members ignore. The set is
// rebuilt from empty, so a reload drops what an earlier selection enabled.
void DimLeadWitPageModel::Enable() {
    enabled_.clear();
    auto add = [this](std::initializer_list<int> ids) { enabled_.insert(ids.begin(), ids.end()); };
    auto all = [&] {
        enabled_.insert(std::begin(kWitnessGroup), std::end(kWitnessGroup));
        enabled_.insert(std::begin(kArrowGroup), std::end(kArrowGroup));
        enabled_.insert(std::begin(kLeaderGroup), std::end(kLeaderGroup));
    };
    if (Sheet().IsActiveSettings()) {
        all();
    } else {
        for (ZVEntity* entity : Sheet().Entities()) {
            if (entity == nullptr) continue;
            switch (static_cast<int>(entity->GetMaskType())) {
                case 11:
                case 12:
                case 14:
                    all();
                    break;
                case 13: {
                    // The headings decide more than their own state: IsEnabled looks at them for
                    // the colour and pen buttons. This kind gets the witness button through its
                    // heading, although witness style and gap are not added here.
                    add({kWitnessHeading, kArrowHeading, kLeaderHeading, kArrowDirection, kArrowDirectionLabel,
                         kFirstArrow, kFirstArrowLabel, kLeader, kLeaderLabel});
                    auto* circular = dynamic_cast<const ZVCircularDim*>(entity);
                    if (circular != nullptr && circular->IsDiametral()) add({kSecondArrow, kSecondArrowLabel});
                    break;
                }
                case 15:
                    add({kArrowHeading, kLeaderHeading, kArrowDirection, kArrowDirectionLabel, kFirstArrow,
                         kFirstArrowLabel, kLeader, kLeaderLabel});
                    break;
                case 25: {
                    auto* line = dynamic_cast<const ZVLdrWit*>(entity);
                    // Without an arrowhead the entity counts as a witness line and enables just
                    // that heading; with one it counts as a leader. The break inside the if leaves
                    // the whole switch, so the leader controls below are not added.
                    if (line != nullptr && !line->IsArrowheadDisplayed()) {
                        add({kWitnessHeading});
                        break;
                    }
                    add({kArrowHeading, kLeaderHeading, kFirstArrow, kFirstArrowLabel});
                    break;
                }
                case 16:
                case 17:
                case 18:
                case 23:
                case 28:
                case 31:
                    add({kArrowHeading, kLeaderHeading, kFirstArrow, kFirstArrowLabel});
                    break;
                case 10:
                case 20:
                case 61:
                    add({kWitnessHeading, kArrowHeading, kLeaderHeading, kFirstArrow, kFirstArrowLabel});
                    break;
                case 21:
                    add({kArrowHeading, kLeaderHeading});
                    break;
                default:
                    break;
            }
        }
    }
    const bool any = !enabled_.empty();
    // The component check goes with any group: without it no colour could be given.
    if (any) enabled_.insert(kComponents);
}

// Answers for the distance controls and colour buttons from leader_ and components_ at the time of
// asking, because the setters change those while enabled_ stays as Load left it. The rest is a
// lookup in enabled_.
bool DimLeadWitPageModel::IsEnabled(int controlId) const {
    const bool leaderGroup = enabled_.count(kLeaderHeading) != 0;
    switch (controlId) {
        case kDistance:
        case kDistanceLabel:
        case kDistanceFirst:
        case kDistanceSecond:
            // The distance belongs to the leader styles with a solid leader.
            return leaderGroup && enabled_.count(kLeader) != 0 && leader_ >= 4 && leader_ <= 7;
        case kWitnessAttrib:
            return enabled_.count(kWitnessHeading) != 0 && components_ == TriYes;
        case kArrowAttrib:
            return enabled_.count(kArrowHeading) != 0 && components_ == TriYes;
        case kLeaderAttrib:
            return leaderGroup && components_ == TriYes;
        default:
            return enabled_.count(controlId) != 0;
    }
}

void DimLeadWitPageModel::SetWitness(int style) {
    witness_ = style >= 0 && style < 4 ? style : -1;
    SetModified();
}
void DimLeadWitPageModel::SetArrowDirection(int direction) {
    arrowDirection_ = direction >= 0 && direction < 4 ? direction : -1;
    SetModified();
}
void DimLeadWitPageModel::SetFirstArrow(int type) {
    firstArrow_ = type >= 0 && type < 9 ? type : -1;
    SetModified();
}
void DimLeadWitPageModel::SetSecondArrow(int type) {
    secondArrow_ = type >= 0 && type < 9 ? type : -1;
    SetModified();
}
void DimLeadWitPageModel::SetLeader(int style) {
    leader_ = style >= 0 && style < 8 ? style : -1;
    SetModified();
}
void DimLeadWitPageModel::SetDistanceOption(int option) {
    distanceOption_ = option == 0 || option == 1 ? option : -1;
    SetModified();
}

namespace {
// A typed value kept in [0, max]; a marker (or text the calculator refused) empties the field.
double Clamped(double value, double max) {
    // These tests come before the clamp because std::clamp would turn infinity into the maximum
    // and could turn a marker into an ordinary number.
    if (IsMarker(value) || !std::isfinite(value)) return DS::kRealMixed;
    return std::clamp(value, 0.0, max);
}
}  // namespace

// The limit applies to the percentage, before it becomes a fraction: 150 is kept as 1.5, and
// 2000000 is cut to 999999 and kept as 9999.99.
void DimLeadWitPageModel::SetWitnessGapPercent(double percent) {
    const double kept = Clamped(percent, kMaxWitnessGap);
    witnessGap_ = IsMarker(kept) ? kept : kept * 0.01;
    SetModified();
}
void DimLeadWitPageModel::SetArrowGapPercent(double percent) {
    const double kept = Clamped(percent, kMaxArrowGap);
    arrowGap_ = IsMarker(kept) ? kept : kept * 0.01;
    SetModified();
}
void DimLeadWitPageModel::SetDistance(double distance) {
    distance_ = Clamped(distance, kMaxDistance);
    SetModified();
}

// A click leaves a definite yes or no, so from then on the setting counts as given and ApplyTo
// sets it on the texts and leader lines it meets, even where it already held.
void DimLeadWitPageModel::ClickComponents(TriState state) {
    components_ = state == TriYes ? TriYes : TriNo;
    SetModified();
}

// The bytes are kept as they come. Numbers outside 0 to 63 for the colour or 1 to 8 for the pen
// are filtered later, by WriteLines and by Own.
void DimLeadWitPageModel::SetComponentAttrib(Component part, std::uint8_t colour, std::uint8_t pen) {
    colour_[part] = colour;
    pen_[part] = pen;
    SetModified();
}

// The parameters run witness, leader, arrow while Component runs witness, arrow, leader, so the
// parts are matched by name and not by position. The records are reset first, so a caller gets no
// leftovers when the attributes are off or undecided.
void DimLeadWitPageModel::GetComponentAttribs(ZVBasicAttrib& witness, ZVBasicAttrib& leader,
                                              ZVBasicAttrib& arrow) const {
    witness = leader = arrow = ZVBasicAttrib{};
    if (components_ != TriYes) return;
    witness.colour = colour_[kWitnessPart];
    witness.pen = pen_[kWitnessPart];
    leader.colour = colour_[kLeaderPart];
    leader.pen = pen_[kLeaderPart];
    arrow.colour = colour_[kArrowPart];
    arrow.pen = pen_[kArrowPart];
}

void DimLeadWitPageModel::WriteLines(std::string& out) const {
    const DS& w = Sheet().Working();
    auto choice = [&](const char* keyword, int value, int stored) {
        if (!Leaves(value) && value != stored) Line(out, keyword, value);
    };
    auto real = [&](const char* keyword, double value, double stored) {
        if (!IsMarker(value) && Differ(value, stored)) Line(out, keyword, value);
    };
    choice("SET ARR1STYLE", firstArrow_, w.GetFirstArrowStyle());
    choice("SET ARRDIR", arrowDirection_, w.GetArrowDirection());
    choice("SET ARR2STYLE", secondArrow_, w.GetSecondArrowStyle());
    choice("SET WITNESS", witness_, w.GetWitnessStyle());
    choice("SET LDR_DISTOPT", distanceOption_, w.GetLeaderGapFlag());
    choice("SET LEADER", leader_, w.GetLeaderStyle());
    real("SET WIT_GAP", witnessGap_, w.GetWitnessGap());
    real("SET LDR_DIST", distance_, w.GetLeaderGap());
    real("SET ARR_GAP", arrowGap_, w.GetArrowGap());
    if (ComponentsGiven(components_) && components_ != w.GetUseComponentAttributes())
        Line(out, "SET DIM_COMPONENTS", components_);
    // Colours are written as the colour plus one.
    std::uint8_t pen = 0, colour = 0;
    // The lambda holds pen and colour by reference and compares with whatever the last getter left
    // in them. Its calls therefore have to follow the getter for the same part; in another order a
    // part would be compared with the wrong stored values. Colour 0 goes out as 1 and 63 as 64,
    // while pens are written unchanged.
    auto attrib = [&](const char* colourKeyword, const char* penKeyword, Component part) {
        if (colour_[part] <= 63 && colour_[part] != colour) Line(out, colourKeyword, colour_[part] + 1);
        if (pen_[part] >= 1 && pen_[part] <= 8 && pen_[part] != pen) Line(out, penKeyword, pen_[part]);
    };
    w.GetWitnessAttributes(pen, colour);
    attrib("SET WIT_COLOR", "SET WIT_PEN", kWitnessPart);
    w.GetLeaderAttributes(pen, colour);
    attrib("SET LDR_COLOR", "SET LDR_PEN", kLeaderPart);
    w.GetArrowAttributes(pen, colour);
    attrib("SET ARR_COLOR", "SET ARR_PEN", kArrowPart);
}

// Shared by StoreActive and ApplyToEntities. Undecided values leave the working copy as it is, and
// Byte narrows a choice after ruling out -1, which would otherwise wrap to 255. Colours and pens
// are left to StoreActive.
void DimLeadWitPageModel::StoreWorkingChoices() const {
    DS& w = Sheet().Working();
    if (ComponentsGiven(components_)) w.SetUseComponentAttributes(components_);
    if (!Leaves(firstArrow_)) w.SetFirstArrowStyle(Byte(firstArrow_));
    if (!Leaves(arrowDirection_)) w.SetArrowDirection(Byte(arrowDirection_));
    if (!Leaves(secondArrow_)) w.SetSecondArrowStyle(Byte(secondArrow_));
    if (!Leaves(witness_)) w.SetWitnessStyle(Byte(witness_));
    if (!Leaves(distanceOption_)) w.SetLeaderGapFlag(Byte(distanceOption_));
    if (!Leaves(leader_)) w.SetLeaderStyle(Byte(leader_));
    if (!IsMarker(witnessGap_) && Differ(witnessGap_, w.GetWitnessGap())) w.SetWitnessGap(witnessGap_);
    if (!IsMarker(distance_) && Differ(distance_, w.GetLeaderGap())) w.SetLeaderGap(distance_);
    if (!IsMarker(arrowGap_) && Differ(arrowGap_, w.GetArrowGap())) w.SetArrowGap(arrowGap_);
}

// Fills the working copy first, then writes the same decided values to the part. With no document
// the choices still reach the working copy. The results of the part's Set calls are dropped.
void DimLeadWitPageModel::StoreActive() {
    StoreWorkingChoices();
    ZVPartDoc* doc = Sheet().Document();
    if (doc == nullptr) return;
    auto set = [doc](int id, int value) {
        if (!Leaves(value)) (void)doc->Set(id, value, true);
    };
    auto real = [doc](int id, double value) {
        if (!IsMarker(value)) (void)doc->Set(id, value, true);
    };
    set(kIdFirstArrow, firstArrow_);
    set(kIdArrowDirection, arrowDirection_);
    set(kIdSecondArrow, secondArrow_);
    if (ComponentsGiven(components_)) (void)doc->Set(kIdComponents, static_cast<int>(components_), true);
    set(kIdWitness, witness_);
    set(kIdDistanceOption, distanceOption_);
    set(kIdLeader, leader_);
    real(kIdWitnessGap, witnessGap_);
    real(kIdDistance, distance_);
    real(kIdArrowGap, arrowGap_);
    // Colours and pens are stored only while component attributes are on; off or undecided, the
    // earlier ones stay in the working copy and the part.
    if (components_ != TriYes) return;
    DS& w = Sheet().Working();
    w.SetWitnessColor(colour_[kWitnessPart]);
    w.SetWitnessPen(pen_[kWitnessPart]);
    w.SetLeaderColor(colour_[kLeaderPart]);
    w.SetLeaderPen(pen_[kLeaderPart]);
    w.SetArrowColor(colour_[kArrowPart]);
    w.SetArrowPen(pen_[kArrowPart]);
    (void)doc->Set(kIdWitnessColour, colour_[kWitnessPart], true);
    (void)doc->Set(kIdWitnessPen, pen_[kWitnessPart], true);
    (void)doc->Set(kIdLeaderColour, colour_[kLeaderPart], true);
    (void)doc->Set(kIdLeaderPen, pen_[kLeaderPart], true);
    (void)doc->Set(kIdArrowColour, colour_[kArrowPart], true);
    (void)doc->Set(kIdArrowPen, pen_[kArrowPart], true);
}

// Reads the dimension's attributes, overwrites the decided ones and writes the record back if
// something changed, so a dimension that already agrees is neither set nor touched. The first
// arrowhead is not part of this: ApplyTo sets it through SetArrowStyle.
void DimLeadWitPageModel::ApplyDimension(ZVDimension& dim) const {
    ZVDimAttrib a;
    dim.GetAttrib(a);
    const ZVDimAttrib before = a;
    if (!Leaves(leader_)) {
        // The remainder by four picks the leaders: 0 both, 1 first, 2 second, 3 neither; styles
        // from 4 up make them solid. Style 6 gives remainder 2, so a solid second leader and no
        // first one.
        a.firstLeader = leader_ % 4 == 0 || leader_ % 4 == 1;
        a.secondLeader = leader_ % 4 == 0 || leader_ % 4 == 2;
        a.solidLeader = leader_ >= 4;
    }
    if (!IsMarker(distance_)) a.leaderGap = distance_;
    if (!Leaves(distanceOption_)) a.leaderGapIsValue = distanceOption_ == 1;
    if (!Leaves(witness_)) {
        // Style 0 shows both witness lines, 1 the first, 2 the second and 3 neither.
        a.firstWitness = witness_ == 0 || witness_ == 1;
        a.secondWitness = witness_ == 0 || witness_ == 2;
    }
    if (!IsMarker(witnessGap_)) a.witnessGap = witnessGap_;
    if (!IsMarker(arrowGap_)) a.arrowGap = arrowGap_;
    if (!Leaves(arrowDirection_)) a.arrowDirection = static_cast<unsigned char>(arrowDirection_);
    if (!Leaves(secondArrow_)) a.secondArrowStyle = static_cast<unsigned char>(secondArrow_);
    // A field set above must also be compared here, or a change to it alone would be thrown away.
    const bool changed = a.firstLeader != before.firstLeader || a.secondLeader != before.secondLeader ||
                         a.solidLeader != before.solidLeader || Differ(a.leaderGap, before.leaderGap) ||
                         a.leaderGapIsValue != before.leaderGapIsValue || a.firstWitness != before.firstWitness ||
                         a.secondWitness != before.secondWitness || Differ(a.witnessGap, before.witnessGap) ||
                         Differ(a.arrowGap, before.arrowGap) || a.arrowDirection != before.arrowDirection ||
                         a.secondArrowStyle != before.secondArrowStyle;
    if (!changed) return;
    dim.SetAttrib(a);
    Sheet().Touch(&dim);
}

void DimLeadWitPageModel::ApplyTo(ZVEntity& entity) const {
    ZVBasicAttrib witness, leader, arrow;
    GetComponentAttribs(witness, leader, arrow);
    const int type = static_cast<int>(entity.GetMaskType());
    // The casts are tested one after another and not as alternatives, so an entity that is both a
    // text and a dimension gets both treatments.
    if (auto* text = dynamic_cast<ZVText*>(&entity)) {
        if (ComponentsGiven(components_)) {
            text->backup_geometry();
            text->SetUseComponentAttributes(components_ == TriYes);
            text->SetLeaderAttrib(Own(leader, text->GetLeaderColor(), text->GetLeaderPen(), components_ == TriYes));
            text->SetArrowAttrib(Own(arrow, text->GetArrowColor(), text->GetArrowPen(), components_ == TriYes));
            text->SetWitnessAttrib(Own(witness, text->GetWitnessColor(), text->GetWitnessPen(), components_ == TriYes));
        }
        if (!Leaves(firstArrow_) && firstArrow_ != text->GetArrowStyle())
            text->SetArrowStyle(static_cast<unsigned char>(firstArrow_));
    }
    if (auto* dim = dynamic_cast<ZVDimension*>(&entity)) ApplyDimension(*dim);
    if (type == 14) {
        if (auto* set = dynamic_cast<ZVBaseLinearDim*>(&entity)) {
            // The members of a set are dimensions of their own, so they get the attributes and the
            // first arrowhead separately from the set itself.
            for (ZVBaseLinearDim* member : set->Children()) {
                ApplyDimension(*member);
                if (!Leaves(firstArrow_) && firstArrow_ != member->GetArrowStyle())
                    member->SetArrowStyle(static_cast<unsigned char>(firstArrow_));
            }
        }
    }
    if (auto* line = dynamic_cast<ZVLdrWit*>(&entity)) {
        if (ComponentsGiven(components_)) {
            line->backup_geometry();
            line->SetUseComponentAttributes(components_ == TriYes);
            (void)line->SetLeaderAttrib(Own(leader, line->GetLeaderColor(), line->GetLeaderPen(), components_ == TriYes));
            (void)line->SetArrowAttrib(Own(arrow, line->GetArrowColor(), line->GetArrowPen(), components_ == TriYes));
        }
        if (!Leaves(firstArrow_) && firstArrow_ != line->GetArrowStyle())
            line->SetArrowStyle(static_cast<unsigned char>(firstArrow_));
    }
}

void DimLeadWitPageModel::ApplyToEntities() {
    for (ZVEntity* entity : Sheet().Entities())
        if (entity != nullptr) ApplyTo(*entity);
    // The colours and pens stay out of the working copy here: each entity keeps its own.
    StoreWorkingChoices();
}
