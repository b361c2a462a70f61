// The stored record of a part reference, its attribute overrides and its diagnostic rows.
#include "entities/document/references/ZVPartRef.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/planes/ZVPlane.h"
#include "platform/objstore/g_stream.h"

#include <cmath>

namespace {

// A counted array of strings; a stored count beyond the bytes left refuses the record.
void StreamStrings(g_stream& s, std::vector<std::string>& values) {
    // The same statement writes the count or replaces it with the stored one, depending on the
    // stream's direction.
    std::uint32_t n = static_cast<std::uint32_t>(values.size());
    s << n;
    if (s.is_reading()) {
        values.clear();
        if (!s.ok()) return;
        // A string takes its four-byte length in the binary form, two quotes in the text form.
        if (!s.holds(static_cast<std::uint64_t>(n) * (s.encoding() == g_encoding::binary ? 4 : 2)))
            return s.fail("a part reference holds a list with an impossible count");
        // Sized only after the check above, so a damaged count cannot demand a huge allocation.
        // The product is taken in 64 bits because a large 32-bit count times 4 would wrap and
        // could pass.
        values.resize(n);
    }
    for (std::string& v : values) s << v;
}

bool Finite(const ZVCoord& c) {
    return std::isfinite(c.x()) && std::isfinite(c.y()) && std::isfinite(c.z());
}

}  // namespace

// Stores the path exactly as given and loads nothing; the part is bound later, by FindPart.
ZVPartRef::ZVPartRef(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, const std::string& path,
                     const std::string& name)
    : zv_stored(parent, attrib, m), name_(name), path_(path) {}

void ZVPartRef::SetName(const std::string& name) {
    backup();
    name_ = name;
}

// Keeps only what differs from the baseline, as "name=value". With baseline A=1, B=2 and values
// A=1, B=3, C empty, the list becomes "B=3" and "C=". A baseline name absent from the values
// leaves no entry, so GetUserProperties still returns it with its baseline value.
void ZVPartRef::SetUserProperties(const std::map<std::string, std::string>& values,
                                  const std::map<std::string, std::string>& baseline) {
    backup();
    userProps_.clear();
    for (const auto& [name, value] : values) {
        const auto base = baseline.find(name);
        // A name the baseline lacks is kept even with an empty value, else it would vanish.
        if (base == baseline.end() || value != base->second)
            userProps_.push_back(name + "=" + value);
    }
}

// Lays the overrides over the caller's copy of the baseline, so a later change to a baseline value
// shows through wherever no override exists.
std::map<std::string, std::string> ZVPartRef::GetUserProperties(std::map<std::string, std::string> baseline) const {
    for (const std::string& text : userProps_) {
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) continue;  // not an override this build wrote
        // The first '=' ends the name, so a value may contain more of them: "B=x=y" gives B the
        // value "x=y".
        baseline[text.substr(0, eq)] = text.substr(eq + 1);
    }
    return baseline;
}

// Each override is one digit for the slot followed by its text: slot 3 changed to "Bob" is stored
// as "3Bob", and slot 3 emptied as "3". The single digit is why slots stop at 8. A slot the
// baseline lacks is compared with an empty string.
void ZVPartRef::SetStandardProperties(const std::vector<std::string>& values,
                                      const std::vector<std::string>& baseline) {
    backup();
    standardProps_.clear();
    for (std::size_t slot = 0; slot < values.size() && slot < 9; ++slot) {
        const std::string base = slot < baseline.size() ? baseline[slot] : std::string();
        if (values[slot] != base) standardProps_.push_back(std::to_string(slot) + values[slot]);
    }
}

std::vector<std::string> ZVPartRef::GetStandardProperties(std::vector<std::string> baseline) const {
    // Guarantees that every digit accepted below indexes an existing slot; a longer baseline keeps
    // its extra entries.
    if (baseline.size() < 9) baseline.resize(9);
    for (const std::string& text : standardProps_) {
        if (text.empty() || text[0] < '0' || text[0] > '8') continue;  // not an override this build wrote
        baseline[static_cast<std::size_t>(text[0] - '0')] = text.substr(1);
    }
    return baseline;
}

// Takes the path as it stands, without the conversions of SetReferencedPart, and leaves a bound
// part bound. The cache is dropped because it belonged to the old path.
void ZVPartRef::SetStoredPath(const std::string& path) {
    backup_geometry();
    path_ = path;
    cache_.clear();
}

void ZVPartRef::SetBox(const ZVCoord& min, const ZVCoord& max) {
    backup();
    boxMin_ = min;
    boxMax_ = max;
}

ZVPlane* ZVPartRef::GetPlane() const {
    return plane_.get();
}

// No plane counts as local. SetPlane and ClearPlane use this to register with, and leave, only a
// plane in the reference's own molecule, so the answer must be taken while plane_ still holds the
// plane in question.
bool ZVPartRef::IsPlaneLocal() const {
    const ZVPlane* plane = plane_.get();
    return !plane || plane->molecule() == molecule();
}

// One function serves reading and writing, so the order of these fields is the record's layout:
// moving, adding or removing one makes existing records unreadable unless reading allows for it.
void ZVPartRef::stream(g_stream& s) {
    ZVEntity::stream(s);
    s << name_ << path_;
    s << relative_ << hidden_ << suppressed_ << exploded_ << hasExplodedOffset_ << fixedRotation_;
    s << explodedOffset_ << planePosition_ << plane_ << positionLoc_ << rotationLoc_ << rotation_;
    StreamStrings(s, standardProps_);
    StreamStrings(s, userProps_);
    // An undo step keeps the box of the moment.
    if (s.kind() == g_stream::file) s << boxMin_ << boxMax_;
    if (s.is_reading() && s.ok()) {
        // The path may just have been replaced, so what was cached for the former one cannot stay.
        cache_.clear();
        // NaN or infinity here would spread into the placement matrices and the box. In an undo
        // step the box was not read, so its present values are tested.
        if (!std::isfinite(rotation_) || !Finite(explodedOffset_) || !Finite(planePosition_) ||
            !Finite(boxMin_) || !Finite(boxMax_))
            s.fail("a part reference holds a number that is not finite");
    }
}

// A value other than 255 also marks its attribute as overriding (flag 2); 255 leaves the flag as
// the base call left it.
void ZVPartRef::SetAttrib(const ZVEntityAttrib& attrib) {
    backup();
    ZVEntity::SetAttrib(attrib);
    const ZVBasicAttrib& a = attrib.basic;
    if (a.colour != 255) ZVEntity::SetColorFlags(2);
    if (a.pen != 255) ZVEntity::SetPenFlags(2);
    if (a.style != 255) ZVEntity::SetStyleFlags(2);
    if (a.width != 255) ZVEntity::SetWidthFlags(2);
}

namespace {

// 0 and 1 inherit, 2 overrides; larger values are no flag of a reference.
bool AdjustFlags(unsigned char& flags) {
    // Without the override bit the value is made odd: 0 and 1 both end as 1, and 2 stays 2. A 3
    // stays 3 and a 4 becomes 5, and both are refused.
    if (!(flags & 2)) flags |= 1;
    return flags <= 2;
}

}  // namespace

// The flag follows only a successful change, so a refused colour does not turn into an override.
// Pen, style and width work the same way.
int ZVPartRef::SetColor(unsigned char v) {
    const int r = ZVEntity::SetColor(v);
    if (r == 0 && v != 255) ZVEntity::SetColorFlags(2);
    return r;
}

int ZVPartRef::SetPen(unsigned char v) {
    const int r = ZVEntity::SetPen(v);
    if (r == 0 && v != 255) ZVEntity::SetPenFlags(2);
    return r;
}

int ZVPartRef::SetStyle(unsigned char v) {
    const int r = ZVEntity::SetStyle(v);
    if (r == 0 && v != 255) ZVEntity::SetStyleFlags(2);
    return r;
}

int ZVPartRef::SetWidth(unsigned char v) {
    const int r = ZVEntity::SetWidth(v);
    if (r == 0 && v != 255) ZVEntity::SetWidthFlags(2);
    return r;
}

// AdjustFlags edits `f` in place, so the base class receives 1 where the caller passed 0. Refused
// values are dropped silently and the old flags stay.
void ZVPartRef::SetColorFlags(unsigned char f) {
    if (AdjustFlags(f)) ZVEntity::SetColorFlags(f);
}

void ZVPartRef::SetPenFlags(unsigned char f) {
    if (AdjustFlags(f)) ZVEntity::SetPenFlags(f);
}

void ZVPartRef::SetStyleFlags(unsigned char f) {
    if (AdjustFlags(f)) ZVEntity::SetStyleFlags(f);
}

void ZVPartRef::SetWidthFlags(unsigned char f) {
    if (AdjustFlags(f)) ZVEntity::SetWidthFlags(f);
}

// A reference writes nothing of itself here: every call answers -1 with its arguments unused.
int ZVPartRef::Export(ZVStdioFile*, unsigned char, int) {
    return -1;
}

int ZVPartRef::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    node->InsertItem("Name", item, name_.c_str());
    node->InsertItem("Part", item, path_.c_str());
    node->InsertItem("Relative", item, relative_ ? 1 : 0);
    node->InsertItem("Hidden", item, hidden_ ? 1 : 0);
    node->InsertItem("Suppressed", item, suppressed_ ? 1 : 0);
    node->InsertItem("Exploded", item, exploded_ ? 1 : 0);
    node->InsertItem("Fixed Rot", item, fixedRotation_ ? 1 : 0);
    node->AddToTree(explodedOffset_, node->InsertItem("Exploded Pos", item));
    node->InsertItem("Plane", item, ZVDoctorNode::TreeText(plane_.get()).c_str());
    node->AddNode(node->InsertItem("Position Loc", item), positionLoc_.get());
    node->AddNode(node->InsertItem("Rotation Loc", item), rotationLoc_.get());
    node->InsertItem("Rotation", item, rotation_);
    // InsertItem returns the new row's index, which serves as the parent for the rows of the list
    // beneath it.
    const int standard = node->InsertItem("Standard Props", item);
    for (const std::string& p : standardProps_) node->InsertItem(p, standard);
    const int user = node->InsertItem("User Props", item);
    for (const std::string& p : userProps_) node->InsertItem(p, user);
    node->AddToTree(boxMin_, node->InsertItem("LL", item));
    node->AddToTree(boxMax_, node->InsertItem("UR", item));
    return 0;
}
