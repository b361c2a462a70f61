/*
 * Two page models, one for a datum and one for a datum target, that work directly on the entity
 * they are given. Placing, the constructors load the settings into the entity, the setters change
 * it and call its OnUpdate(), and Store() reads it back into the settings. Editing reads and
 * writes no setting. Numeric choices are range checked before they are narrowed to unsigned char,
 * so a value out of range changes nothing instead of wrapping.
 */
#include "dialog/detailing/symbols/ZVDatumPageModels.h"

#include "app/frame/ZVPageModel.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVDatumTarget.h"
#include "entities/locations/ZVLocation.h"

namespace {

namespace K = ZVOptionKeys;
const K::String kLetter{"Detail", "DatumText", "A"};
const K::Int kStandard{"Detail", "DatumStandard", 0, 0, 2};
const K::Int kLeader{"Detail", "DatumLeaderType", 0, 0, 2};
const K::Bool kRepeat{"Misc", "RepeatDatum", true};

const K::String kSize{"Detail", "DatumTargetSize", ""};
const K::String kId{"Detail", "DatumTargetID", ""};
const K::Int kStyle{"Detail", "DatumTargetLeader", 0, 0, 4};
const K::Int kPoint{"Detail", "DatumTargetPoint", 0, 0, 2};
const K::Bool kOutside{"Detail", "DatumTargetOutside", false};
const K::Bool kMovable{"Detail", "DatumTargetMovable", false};
const K::Bool kTargetRepeat{"Detail", "DatumTargetRepeat", false};

// Strips spaces and tabs from both ends and keeps those inside; text of blanks alone becomes
// empty. For " A " both positions are 1, so one character is kept.
std::string Trim(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

}  // namespace

ZVDatumPageModel::ZVDatumPageModel(ZVDatum& datum, bool editing) : datum_(datum), editing_(editing) {
    if (!editing) {
        datum.SetText(K::Read(kLetter).c_str());
        datum.SetStandard(static_cast<unsigned char>(K::Read(kStandard)));
        // There are three leader choices but the datum is given only attachment 1 or 0, so choices
        // 0 and 2 look the same there. The choice is kept in leader_ for that reason.
        leader_ = K::Read(kLeader);
        (void)datum.SetAttachment(leader_ == 1 ? 1 : 0);
    } else {
        // An existing datum yields only choice 0 or 1, since choice 2 cannot be told from its
        // attachment.
        leader_ = datum.GetAttachment() == 1 ? 1 : 0;
    }
    repeat_ = !editing && K::Read(kRepeat);
    datum.OnUpdate();
}

std::string ZVDatumPageModel::Letter() const { return datum_.GetText(); }

void ZVDatumPageModel::SetLetter(const std::string& letter) {
    // Blanks around the letter are dropped before it reaches the datum, so input of blanks alone
    // gives it an empty text.
    datum_.SetText(Trim(letter).c_str());
    datum_.OnUpdate();
}

int ZVDatumPageModel::Standard() const { return datum_.GetStandard(); }

void ZVDatumPageModel::SetStandard(int standard) {
    if (standard < 0 || standard > 2) return;
    datum_.SetStandard(static_cast<unsigned char>(standard));
    datum_.OnUpdate();
}

// The choice and the attachment are set together: going from 1 to 2 clears the attachment to 0,
// while going from 0 to 2 changes leader_ alone.
void ZVDatumPageModel::SetLeader(int leader) {
    if (leader < 0 || leader > 2) return;
    leader_ = leader;
    (void)datum_.SetAttachment(leader == 1 ? 1 : 0);
    datum_.OnUpdate();
}

// Writes leader_ and not the attachment, as choice 2 would otherwise come back as 0 at the next
// placing.
void ZVDatumPageModel::Store() const {
    if (editing_) return;
    (void)K::Write(kStandard, datum_.GetStandard());
    (void)K::Write(kLetter, datum_.GetText());
    (void)K::Write(kLeader, leader_);
}

ZVDatumTargetPageModel::ZVDatumTargetPageModel(ZVDatumTarget& target, bool editing)
    : target_(target), editing_(editing) {
    // Editing leaves the target exactly as it is, without even an update, whereas the datum model
    // updates its entity in both cases.
    if (editing) return;
    target.SetSizeText(K::Read(kSize).c_str());
    target.SetDatumText(K::Read(kId).c_str());
    target.SetLeaderStyle(static_cast<unsigned char>(K::Read(kStyle)));
    target.SetTargetPoint(static_cast<unsigned char>(K::Read(kPoint)));
    target.SetOutside(K::Read(kOutside));
    target.SetMovable(K::Read(kMovable));
    repeat_ = K::Read(kTargetRepeat);
    target.OnUpdate();
}

std::string ZVDatumTargetPageModel::Size() const { return target_.GetSizeText(); }
// The text goes in as typed, blanks included, unlike the datum's letter.
void ZVDatumTargetPageModel::SetSize(const std::string& text) {
    target_.SetSizeText(text.c_str());
    target_.OnUpdate();
}
std::string ZVDatumTargetPageModel::Identification() const { return target_.GetDatumText(); }
void ZVDatumTargetPageModel::SetIdentification(const std::string& text) {
    target_.SetDatumText(text.c_str());
    target_.OnUpdate();
}
int ZVDatumTargetPageModel::LeaderStyle() const { return target_.GetLeaderStyle(); }
void ZVDatumTargetPageModel::SetLeaderStyle(int style) {
    if (style < 0 || style > 4) return;
    target_.SetLeaderStyle(static_cast<unsigned char>(style));
    target_.OnUpdate();
}
int ZVDatumTargetPageModel::TargetPoint() const { return target_.GetTargetPoint(); }
void ZVDatumTargetPageModel::SetTargetPoint(int point) {
    if (point < 0 || point > 2) return;
    target_.SetTargetPoint(static_cast<unsigned char>(point));
    target_.OnUpdate();
}
bool ZVDatumTargetPageModel::Outside() const { return target_.IsOutside(); }
void ZVDatumTargetPageModel::SetOutside(bool outside) {
    target_.SetOutside(outside);
    target_.OnUpdate();
}
bool ZVDatumTargetPageModel::Movable() const { return target_.IsMovable(); }
void ZVDatumTargetPageModel::SetMovable(bool movable) {
    target_.SetMovable(movable);
    target_.OnUpdate();
}

// Everything but the repeat choice is read from the target, so changes made to it outside this
// model are stored too.
void ZVDatumTargetPageModel::Store() const {
    if (editing_) return;
    (void)K::Write(kSize, std::string(target_.GetSizeText()));
    (void)K::Write(kId, std::string(target_.GetDatumText()));
    (void)K::Write(kStyle, target_.GetLeaderStyle());
    (void)K::Write(kPoint, target_.GetTargetPoint());
    (void)K::Write(kOutside, target_.IsOutside());
    (void)K::Write(kMovable, target_.IsMovable());
    (void)K::Write(kTargetRepeat, repeat_);
}
