/*
 * Keeps a cross-hatch as four arrays of line segments, one per line type, and rebuilds them from a
 * set of border entities. Most setters back the entity up, change their fields and call Update,
 * which runs GenerateHatchData when there are borders. That step turns the borders into edges and
 * text holes, gives them with the spacing and line-type sequence to ZVModellerHatchRegions, and
 * replaces lines_ only on success, so a failed regeneration leaves the earlier lines. Display,
 * burst, tree and macro export read lines_ four floats at a time: start x, start y, end x, end y,
 * in the hatch's own plane with z taken as 0. Streaming also reads two older record forms, which
 * are parked in old_ until post_old_to_new converts them.
 */
#include "entities/annotations/ZVHatch.h"

#include "entities/annotations/ZVSectionViewLink.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVErrorMessage.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVDispViewRef.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVText.h"
#include "entities/text/ZVTextEdit.h"
#include "modeller/geometry/ZVModellerHatchRegions.h"
#include "modeller/ZVModellerShape.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <bit>
#include <cmath>
#include <numbers>

// While this is false, Update passes the change on to ZVEntity but leaves lines_ as they are, even
// for a hatch with borders.
bool g_bAllowHatchUpdate = true;

namespace {

namespace gfx = zv_entity_graphics;

constexpr int kDispViewIndex = 1;  // user index of the segment: the display view it shows in
constexpr unsigned kPatternNames = 935;
constexpr unsigned kTypeName = 325;
constexpr unsigned kHatchKept = 61960;  // the lines were kept: the spacing gives no grid

// The built-in patterns 1-18: the line-type sequence and whether a second family crosses the first.
struct Pattern {
    std::vector<std::uint8_t> types;
    bool doubleHatch;
};
// Indexed by pattern number minus one: pattern 17 is entry 16, the sequence {1, 2} with a crossing
// family. Inserting or reordering entries would change the meaning of pattern numbers already
// stored in hatches.
const Pattern kPatterns[18] = {
    {{1}, false},       {{1, 1, 0}, false},    {{1, 1, 1, 0}, false}, {{1, 1, 1, 1, 0}, false},
    {{2}, false},       {{1, 1, 1, 2}, false}, {{1, 1, 2}, false},    {{1, 1, 2, 2}, false},
    {{1, 2}, false},    {{1, 2, 2}, false},    {{1, 2, 2, 2}, false}, {{1, 2, 1, 0}, false},
    {{2, 2, 0}, false}, {{2, 2, 2, 0}, false}, {{2}, false},          {{1, 1}, true},
    {{1, 2}, true},     {{1, 1}, true},
};

// Same order as lines_: index 0 to 3 here is line type 1 to 4. The arrays of segment names and
// line patterns in AddToHDB and AddToTree must keep that order too.
const char* const kArrayNames[4] = {"adSolidRL", "adDashRL", "adCenterRL", "adPhantomRL"};

// A float array as the file holds it: a count, then each float's four bytes.
void StreamFloats(g_stream& s, std::vector<float>& values) {
    std::uint32_t n = static_cast<std::uint32_t>(values.size());
    // Reading and writing share this code: on writing n is the size just taken, on reading it is
    // overwritten by the count from the stream.
    s << n;
    if (s.is_reading()) {
        values.clear();
        if (!s.ok()) return;
        const std::size_t least = s.encoding() == g_encoding::binary ? 4 : 2;
        // Checked before the resize, so a damaged count cannot ask for a huge allocation. The
        // product is taken in 64 bits because a large 32-bit count times 4 would wrap round and
        // could pass the test.
        if (!s.holds(static_cast<std::uint64_t>(n) * least))
            return s.fail("a hatch line array in the stream has an impossible count");
        // The readers of lines_ take four floats as one line, so a count such as 10 is refused
        // rather than leaving half a line at the end.
        if (n % 4 != 0) return s.fail("a hatch line array in the stream does not hold whole lines");
        values.resize(n);
    }
    for (float& v : values) {
        // Each value travels as its 32-bit pattern, so it comes back bit for bit instead of
        // through a rounded decimal. On writing, the cast back leaves the value unchanged.
        std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
        s << bits;
        v = std::bit_cast<float>(bits);
        if (!s.ok()) break;
    }
}

std::string Trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && blank(text[start])) ++start;
    return text.substr(start);
}

// The matrix is taken by value, so the caller's own matrix stays as it was.
ZVMatrix Inverse(ZVMatrix m) {
    m.Invert();
    return m;
}

}  // namespace

// The old parts of a version 1 or 2 record: its border list and (version 1) its reference lines.
struct ZVHatch::OldData {
    std::uint16_t version = 3;
    std::vector<zv_ptr<ZVEntity>> borders;
    std::array<std::vector<ZVRefLine>, 4> refLines;
};

// ---- construction

// The border set is held by the hatch: its changes back the hatch up, and it goes with the hatch.
ZVHatch::ZVHatch() {
    borders_.owner(this);
}
// Defined here rather than in the class because old_ is a unique_ptr to OldData, and destroying it
// needs the complete type.
ZVHatch::~ZVHatch() = default;

// Makes a hatch from a pattern, without lines of its own. A non-zero pattern number takes both the
// sequence and the crossing flag from the table, replacing the doubleHatch given; only pattern 0
// uses the types passed in.
ZVHatch::ZVHatch(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                 unsigned char pattern, double angle, double spacing, const Types& types, bool doubleHatch,
                 const std::string& name)
    : zv_stored(parent, attrib, m),
      spacing_(std::abs(spacing)),
      angle_(angle),
      pattern_(pattern),
      name_(name),
      double_(doubleHatch) {
    borders_.owner(this);
    SetDispView(view);
    // The angle, in radians, is turned into the matrix as well as kept in angle_. The two must
    // change together, because lines_ are held in the turned axes.
    ZVMatrix rotated = GetMatrix();
    rotated.RotateLocal(0.0, 0.0, angle);
    SetMatrix(rotated);
    if (pattern != 0)
        GetPatternFromNumber(pattern, types_, double_);
    else
        types_ = types;
    Update(nullptr);
}

// Makes a hatch from finished lines. Unlike the constructor above, it neither turns the matrix by
// angle nor calls Update, so the lines stay in the axes of m as given.
ZVHatch::ZVHatch(ZVBase* parent, const ZVEntityAttrib& attrib, const ZVMatrix& m, ZVDispView* view,
                 const LineArrays& lines, double angle, double spacing, unsigned char pattern,
                 const Types* types, bool doubleHatch, const std::string& name)
    : zv_stored(parent, attrib, m),
      spacing_(std::abs(spacing)),
      angle_(angle),
      lines_(lines),
      pattern_(pattern),
      name_(name),
      double_(doubleHatch) {
    borders_.owner(this);
    SetDispView(view);
    // Drops a trailing partial line: an array of 10 floats is cut to 8, which is two lines.
    for (std::vector<float>& a : lines_) a.resize(a.size() - a.size() % 4);
    // The caller's sequence counts only for a pattern outside 1 to 18. Without one, pattern 0
    // falls back to a single solid entry and double_ becomes false.
    if (types && (pattern == 0 || pattern > 18))
        types_ = *types;
    else
        GetPatternFromNumber(pattern, types_, double_);
}

ZVHatch::ZVHatch(const ZVHatch& other)
    : zv_stored(other),
      spacing_(other.spacing_),
      angle_(other.angle_),
      borders_(other.borders_),
      lines_(other.lines_),
      pattern_(other.pattern_),
      types_(other.types_),
      name_(other.name_),
      double_(other.double_),
      dispView_(other.dispView_),
      dispViewNumber_(other.dispViewNumber_) {
    // The set must name this hatch as its owner, not the one copied from, so that later border
    // changes back up the right entity.
    borders_.owner(this);
}

ZVHatch& ZVHatch::operator=(const ZVHatch& other) {
    if (this == &other) return *this;
    ZVEntity::operator=(other);
    spacing_ = other.spacing_;
    angle_ = other.angle_;
    borders_ = other.borders_;
    lines_ = other.lines_;
    pattern_ = other.pattern_;
    types_ = other.types_;
    name_ = other.name_;
    double_ = other.double_;
    dispView_ = other.dispView_;
    dispViewNumber_ = other.dispViewNumber_;
    return *this;
}

// Stores both a reference and a number for the view; AddToHDB falls back on the number when the
// reference gives no view.
void ZVHatch::SetDispView(ZVDispView* view) {
    ZVStoreDispViewRef(view, dispView_, dispViewNumber_);
}

ZVDispView* ZVHatch::GetDispView() const {
    return dispView_.get();
}

// ---- patterns

void ZVHatch::GetPatternFromNumber(unsigned char pattern, Types& types, bool& doubleHatch) {
    // An unknown number still yields a usable sequence of one solid entry; an empty one would make
    // GenerateHatchData give up.
    if (!GetHatchDefinition(pattern, types, doubleHatch)) types.assign(1, kSolid);
}

// Both outputs are reset before the range test, so a false return leaves an empty sequence and no
// crossing family, not the caller's old values.
bool ZVHatch::GetHatchDefinition(unsigned char pattern, Types& types, bool& doubleHatch) {
    types.clear();
    doubleHatch = false;
    if (pattern < 1 || pattern > 18) return false;
    const Pattern& p = kPatterns[pattern - 1];
    types.assign(p.types.begin(), p.types.end());
    doubleHatch = p.doubleHatch;
    return true;
}

// Walks one resource string whose names are separated by bars. With "A|B|C" and pattern 2, the
// first bar at 1 moves start to 2, and the text up to the bar at 3 gives "B". The result is empty
// for a number outside 1 to 18 or past the last name.
std::string ZVHatch::BuiltInPatternName(unsigned char pattern) {
    if (pattern < 1 || pattern > 18) return {};
    const std::string names = ZVWinApp::LoadString(kPatternNames);
    std::size_t start = 0;
    for (int item = 1;; ++item) {
        const std::size_t bar = names.find('|', start);
        // The last name has no bar after it; npos is then passed as the length and substr takes
        // the rest of the text.
        if (item == pattern)
            return Trimmed(names.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) return {};  // the text has fewer items
        start = bar + 1;
    }
}

unsigned char ZVHatch::GetPattern(std::string& name, Types* types) const {
    name = name_;
    if (types) *types = types_;
    return pattern_;
}

// ---- lines

unsigned long ZVHatch::GetNumLines() const {
    std::size_t n = 0;
    for (const std::vector<float>& a : lines_) n += a.size();
    return static_cast<unsigned long>(n / 4);
}

unsigned long ZVHatch::GetNumRefLines(unsigned char type) const {
    if (type < 1 || type > 4) return 0;
    return static_cast<unsigned long>(lines_[type - 1].size() / 4);
}

// Leaves out untouched when the type or index is out of range, so a caller that cannot be sure of
// them should fill it first.
void ZVHatch::GetLineData(int index, unsigned char type, double out[4]) const {
    if (type < 1 || type > 4 || index < 0) return;
    const std::vector<float>& a = lines_[type - 1];
    const std::size_t at = static_cast<std::size_t>(index) * 4;
    if (at + 4 > a.size()) return;
    for (int i = 0; i < 4; ++i) out[i] = a[at + i];
}

void ZVHatch::GetRefLines(std::array<std::vector<ZVRefLine>, 4>& out) const {
    for (std::size_t t = 0; t < 4; ++t) {
        out[t].clear();
        const std::vector<float>& a = lines_[t];
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4)
            out[t].emplace_back(ZVCoord(a[i], a[i + 1], 0.0), ZVCoord(a[i + 2], a[i + 3], 0.0));
    }
}

// ---- changes

void ZVHatch::SetSpacing(double spacing) {
    // Only the magnitude counts: -0.25 on a hatch spaced 0.25 changes nothing and makes no backup.
    if (std::abs(spacing) == spacing_) return;
    backup_geometry();
    spacing_ = std::abs(spacing);
    Update(nullptr);
}

void ZVHatch::SetAngle(double angle) {
    if (ZVMath::Normalize(angle) == angle_) return;
    backup_geometry();
    ZVMatrix rotated = GetMatrix();
    // The matrix already holds angle_, so only the difference is turned in: going from 0.5 to 0.75
    // turns it by 0.25. angle_ must therefore be assigned after this line. The stored lines turn
    // with the matrix even when Update does not regenerate them.
    rotated.RotateLocal(0.0, 0.0, angle - angle_);
    SetMatrix(rotated);
    angle_ = angle;
    Update(nullptr);
}

void ZVHatch::SetRefLines(const std::array<std::vector<ZVRefLine>, 4>& lines) {
    // Four empty lists are ignored, so this overload cannot clear a hatch; the one taking
    // LineArrays can.
    if (std::all_of(lines.begin(), lines.end(), [](const auto& a) { return a.empty(); })) return;
    backup_geometry();
    for (std::size_t t = 0; t < 4; ++t) {
        lines_[t].clear();
        for (const ZVRefLine& l : lines[t]) {
            lines_[t].push_back(static_cast<float>(l.GetStart().x()));
            lines_[t].push_back(static_cast<float>(l.GetStart().y()));
            lines_[t].push_back(static_cast<float>(l.GetEnd().x()));
            lines_[t].push_back(static_cast<float>(l.GetEnd().y()));
        }
    }
    UpdateAll();
}

void ZVHatch::SetRefLines(const LineArrays& lines) {
    backup_geometry();
    lines_ = lines;
    for (std::vector<float>& a : lines_) a.resize(a.size() - a.size() % 4);
    UpdateAll();
}

// Takes back this hatch's reference from the local borders but leaves the set itself alone, so it
// has to run while borders_ still holds the old entities.
void ZVHatch::UnreferenceBorders() {
    for (auto it = borders_.begin(); it.valid(); ++it)
        if ((*it).IsLocal())
            if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) e->remove_reference(this);
}

void ZVHatch::SetBorderEntities(const zv_ptr_set<ZVEntity>& borders) {
    // Must come before the assignment below, which loses the list of old borders that still refer
    // to the hatch.
    UnreferenceBorders();
    borders_ = borders;
    for (auto it = borders_.begin(); it.valid(); ++it) {
        // A border with an entity reference is reparented under the hatch; the others stay where
        // they are and are given a reference to the hatch.
        if (GAtom* ref = (*it).GetEntRef()) {
            if (auto* base = dynamic_cast<ZVBase*>(ref)) base->Reparent(this);
        } else if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) {
            e->add_reference(this);
        }
    }
    Update(nullptr);
}

void ZVHatch::AddBorderEntities(const zv_ptr_set<ZVEntity>& borders) {
    backup_geometry();
    borders_ += borders;
    for (auto it = borders.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) e->add_reference(this);
    Update(nullptr);
}

// If this takes out the last border, Update finds the set empty and skips regeneration, so the
// lines drawn so far remain.
void ZVHatch::RemoveBorderEntities(const zv_ptr_set<ZVEntity>& borders) {
    if (borders_.empty()) return;
    backup_geometry();
    for (auto it = borders.begin(); it.valid(); ++it)
        if (ZVEntity* e = zv_ptr_set<ZVEntity>::element(it)) e->remove_reference(this);
    borders_ -= borders;
    Update(nullptr);
}

void ZVHatch::AddBorderEntity(ZVEntity* border) {
    if (!border) return;
    backup_geometry();
    borders_.add(zv_ptr_base(border, kPtrStandard));
    border->add_reference(this);
    Update(border);
}

// Empties the set without calling Update, so lines_ stay. DoCopyEntity relies on this to make a
// copy that keeps its lines but has no borders.
void ZVHatch::ClearBorderEntities() {
    borders_.clear();
}

// Swaps borders by the given map without regenerating. A border mapped to null is dropped from the
// set, and map entries that are not borders are ignored.
void ZVHatch::ReplaceEntities(const std::map<ZVEntity*, ZVEntity*>& replace) {
    for (const auto& [from, to] : replace) {
        const zv_ptr_base old(from, kPtrStandard);
        if (!borders_.contains(old)) continue;
        borders_.erase(old);
        if (to) borders_.add(zv_ptr_base(to, kPtrStandard));
    }
}

// What happens depends on pattern_, which must be set first. Pattern 0 needs a name and returns 29
// without one, 1 to 18 take the built-in name and ignore the argument, and from 19 on name_ is
// left as it was.
int ZVHatch::SetPatternName(const std::string* name) {
    if (pattern_ == 0) {
        if (name) {
            name_ = *name;
            return 0;
        }
        name_.clear();
        return 29;
    }
    if (pattern_ <= 18) name_ = BuiltInPatternName(pattern_);
    return 0;
}

int ZVHatch::SetPattern(unsigned char pattern, const Types& types, const std::string* name) {
    backup_geometry();
    pattern_ = pattern;
    if (pattern >= 1 && pattern <= 18) {
        // Built-in numbers also set the crossing flag; in the other branch double_ keeps its
        // present value.
        GetHatchDefinition(pattern, types_, double_);
    } else {
        // A pattern of the user's own (0, or 19 on) brings its sequence; from 19 on it must have one.
        if (types.empty() && pattern > 18) return 29;
        types_ = types;
    }
    if (SetPatternName(name) == 29) return 29;
    Update(nullptr);
    return 0;
}

// Takes the same four values that Export writes on its HATCHEXTRA line. Unlike SetAngle it only
// records the angle and does not turn the matrix.
void ZVHatch::SetReplayedData(double spacing, double angle, const std::string& name, const Types& types) {
    backup_geometry();
    spacing_ = std::abs(spacing);
    angle_ = angle;
    name_ = name;
    types_ = types;
    UpdateAll();
}

// Stores the pattern data as given, without looking the number up in the table, and regenerates
// once for all the values together.
int ZVHatch::SetHatchData(unsigned char pattern, const Types& types, const std::string& name, double spacing,
                          double angle, bool doubleHatch) {
    backup_geometry();
    pattern_ = pattern;
    spacing_ = std::abs(spacing);
    double_ = doubleHatch;
    types_ = types;
    name_ = name;
    if (ZVMath::Normalize(angle) != angle_) {
        ZVMatrix rotated = GetMatrix();
        rotated.RotateLocal(0.0, 0.0, angle - angle_);
        SetMatrix(rotated);
        angle_ = angle;
    }
    Update(nullptr);
    return 0;
}

// ---- regeneration

void ZVHatch::Update(const ZVBase* changed) {
    // A hatch without borders has nothing to regenerate from, so its lines, whether given or
    // copied, are kept.
    if (!g_bAllowHatchUpdate || borders_.empty()) {
        ZVEntity::Update(changed);
        return;
    }
    // Needed here as well as in the setters, because a call that reaches Update without passing
    // through one of them would otherwise overwrite lines_ with no backup.
    backup_geometry();
    GenerateHatchData();
    ZVEntity::Update(changed);  // tells the hatch's own dependents and redraws
}

// Returns true only when new lines were stored. The early returns come before lines_ is assigned,
// so a failure part of the way through never leaves a mixed set.
bool ZVHatch::GenerateHatchData() {
    ZVHatchGrid grid;
    grid.spacing = spacing_;
    grid.doubleHatch = double_;
    grid.types.assign(types_.begin(), types_.end());
    // A crossed hatch needs at least two entries: {1, 2} gives 1 and goes on, while {1} gives 1 /
    // 2 = 0 and stops here.
    const std::size_t n = double_ ? types_.size() / 2 : types_.size();
    if (n < 1) return false;

    ZVMatrix net;
    GetNetMatrix(net);
    const ZVMatrix toPlane = Inverse(net);
    // The global origin is brought into the hatch's plane to anchor the grid. For an unturned
    // hatch placed at (3, 2, 5) it becomes (-3, -2, -5), and dropping z gives (-3, -2, 0).
    ZVCoord origin(0.0, 0.0, 0.0);
    origin *= toPlane;
    grid.origin = ZVCoord(origin.x(), origin.y(), 0.0);

    std::vector<ZVHatchBorderCurve> borders;
    std::vector<ZVHatchTextHole> holes;
    for (auto it = borders_.begin(); it.valid(); ++it) {
        ZVEntity* e = zv_ptr_set<ZVEntity>::element(it);
        // An element that yields no entity is skipped; the remaining borders are still used.
        if (!e) continue;
        if (const auto* text = dynamic_cast<const ZVText*>(e)) {
            // The text box grown by half the text height on every side, in the text's own axes.
            ZVCoord ul, ur, ll, lr;
            text->GetTextBox(ul, ur, ll, lr);
            // Half the height on each side: for text 0.25 high, g is 0.125, so the hole is 0.25
            // wider and 0.25 taller than the text box.
            const double g = text->GetHeight() * 0.5;
            const double c = std::cos(text->GetTextAngle()), s = std::sin(text->GetTextAngle());
            // The order matters: the offset is first turned by the text angle so that it follows
            // the text's axes, then the point goes through the text's net matrix to global space
            // and from there into the hatch plane, where z is dropped.
            const auto grow = [&](ZVCoord p, double dx, double dy) {
                p = ZVCoord(p.x() + dx * c - dy * s, p.y() + dx * s + dy * c, p.z());
                ZVMatrix textNet;
                text->GetNetMatrix(textNet);
                p *= textNet;
                p *= toPlane;
                return ZVCoord(p.x(), p.y(), 0.0);
            };
            // The corners go round the box in order, lower left, lower right, upper right, upper
            // left. Swapping two neighbours would make the outline cross itself.
            holes.push_back({{grow(ll, -g, -g), grow(lr, g, -g), grow(ur, g, g), grow(ul, -g, g)}});
            continue;
        }
        ZVModellerShape edge;
        // MakeEdge returns 0 on success. The edge is passed on with toPlane beside it, not
        // transformed here. An entity that gives no edge and is not a polyline adds nothing and
        // raises no message.
        if (e->MakeEdge(edge) == 0 && !edge.IsNull()) {
            borders.push_back({edge, toPlane});
        } else if (const auto* polyline = dynamic_cast<const ZVPolyline*>(e)) {
            // A side per point: a polyline of more sides than a hatch follows is refused before its
            // edges are made (a million of them would take the memory the refusal is there to spare).
            if (polyline->GetNumPoints() > kHatchMaxBorderCurves) {
                ErrorMessage(ZVModellerOutcome::Failed(
                                 ZVModellerOutcome::kDegenerate, ZVHatchRegionOperation::kBorders,
                                 "a border polyline has " + std::to_string(polyline->GetNumPoints()) +
                                     " points, more than the " + std::to_string(kHatchMaxBorderCurves) +
                                     " sides a hatch follows"),
                             nullptr, GetDocument());
                // Gives up the whole regeneration, not just this border, since an outline with one
                // border missing could enclose the wrong area.
                return false;
            }
            std::vector<ZVModellerShape> pieces;
            e->MakeEdges(pieces, nullptr);
            for (ZVModellerShape& piece : pieces)
                if (piece.IsEdge()) borders.push_back({piece, toPlane});
        }
    }

    const ZVModellerResult<ZVHatchRegionResult> result =
        ZVModellerHatchRegions::Compute(borders, holes, grid);
    if (!result.ok()) {
        const ZVModellerOutcome& failure = result.outcome();
        if (failure.Operation() == ZVHatchRegionOperation::kGrid) {
            // Once per regeneration, in words of the hatch rather than of the modeller.
            ErrorMessage(
                ZVModellerOutcome::Failed(failure.ErrorNumber(), "ZVHatch", ZVWinApp::LoadString(kHatchKept)),
                nullptr, GetDocument());
        } else {
            ErrorMessage(failure, nullptr, GetDocument());
        }
        return false;
    }
    if (!result->enclosed) return false;  // nothing enclosed: no message, the lines stay
    // Replaces all four arrays at once, so a type that no longer occurs does not keep lines from
    // the previous run.
    lines_ = result->LineArrays();
    return true;
}

// ---- stored form

void ZVHatch::pre_old_to_new(g_stream& s) {
    // A version 3 record leaves old_ null, which is how post_old_to_new knows there is nothing to
    // convert.
    if (s.type_version(Type) <= 2) {
        old_ = std::make_unique<OldData>();
        old_->version = s.type_version(Type);
    }
}

// The order of the fields here is the stored format. Version 1 holds a border list and reference
// lines, version 2 a border list and float arrays, version 3 a border set and float arrays; the
// fields before and after these are common to all three.
void ZVHatch::stream(g_stream& s) {
    ZVEntity::stream(s);
    const std::uint16_t version = s.type_version(Type);
    if (version < 1 || version > 3) {
        s.fail("a hatch of version " + std::to_string(version) + " cannot be read");
        return;
    }
    s << spacing_ << angle_;
    if (version <= 2) {
        if (!old_) {
            old_ = std::make_unique<OldData>();
            old_->version = version;
        }
        std::uint32_t count = 0;
        s << count;
        // The count is checked against what the stream still holds before it sizes the list; the
        // same is done for the reference lines below.
        if (!s.holds(count)) return s.fail("a hatch border list in the stream has an impossible count");
        old_->borders.resize(count);
        for (zv_ptr<ZVEntity>& p : old_->borders) {
            p.stream(s);
            if (!s.ok()) return;
        }
        if (version == 1)
            for (std::vector<ZVRefLine>& lines : old_->refLines) {
                s << count;
                if (!s.holds(count)) return s.fail("a hatch line list in the stream has an impossible count");
                lines.resize(count);
                for (ZVRefLine& l : lines) {
                    l.stream(s);
                    if (!s.ok()) return;
                }
            }
    } else {
        borders_.stream(s);
    }
    // Version 1 has no float arrays; its lines are built from the reference lines in
    // post_old_to_new.
    if (version >= 2)
        for (std::vector<float>& a : lines_) StreamFloats(s, a);
    s << pattern_;
    types_.stream(s);
    s << name_ << double_ << dispView_ << dispViewNumber_;
}

void ZVHatch::post_old_to_new() {
    if (!old_) return;
    // A version 2 record has already filled lines_ from the stream, so only version 1 is converted
    // here; clearing them for version 2 would lose its lines.
    if (old_->version == 1)
        for (std::size_t t = 0; t < 4; ++t) {
            lines_[t].clear();
            for (const ZVRefLine& l : old_->refLines[t]) {
                lines_[t].push_back(static_cast<float>(l.GetStart().x()));
                lines_[t].push_back(static_cast<float>(l.GetStart().y()));
                lines_[t].push_back(static_cast<float>(l.GetEnd().x()));
                lines_[t].push_back(static_cast<float>(l.GetEnd().y()));
            }
        }
    std::vector<zv_ptr_base> old(old_->borders.begin(), old_->borders.end());
    zv_copy_elements(borders_, old);
    // Frees the parked data and makes a second call do nothing.
    old_.reset();
}

// ---- display

int ZVHatch::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVEntity::AddToHDB(false);
    Segment segment(this, false);
    if (!segment.IsOpen()) return result;
    ZVGraphicsDB& db = gfx::DB();
    db.SetCallback("draw segment tree=ViewDependant");
    db.SetCallback("select segment=ViewDepSelect");
    // The view's current number is preferred and the stored one is used only without a view. Zero
    // means no view, and then no user index is set.
    if (const unsigned long view = dispView_.get() ? dispView_->GetNumber() : dispViewNumber_; view != 0)
        db.SetUserIndex(kDispViewIndex, ZVGUserValue::Int(static_cast<long long>(view)));
    static const char* const kNames[4] = {"Solid", "Dashed", "Center", "Phantom"};
    static const char* const kPatternsDrawn[4] = {"----", "- -", "center", "phantom"};
    for (std::size_t t = 0; t < 4; ++t) {
        // When the segment does not open, the loop must go on without reaching CloseSegment, which
        // has no segment of this type to close.
        if (db.OpenSegment(kNames[t]) == kZVGFailed) continue;
        db.SetLinePattern(kPatternsDrawn[t]);
        const std::vector<float>& a = lines_[t];
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4)
            db.InsertLine(a[i], a[i + 1], 0.0, a[i + 2], a[i + 3], 0.0);
        db.CloseSegment();
    }
    return result;
}

// ---- transforms, copies, burst

int ZVHatch::XForm(const ZVMatrix& m, ZVS::XFormType type, std::vector<ZVCoord>* points,
                   std::vector<ZVCoord>* points2) {
    // A rigid transform is left to ZVEntity. Other kinds go on to rewrite the stored points
    // themselves.
    if (type == ZVS::Rigid) return ZVEntity::XForm(m, type, points, points2);
    backup_geometry();
    ZVMatrix net;
    GetNetMatrix(net);
    // The points are local to the hatch while m is applied in global space, so m is combined with
    // the net matrix and its inverse instead of being applied straight to the floats.
    ZVMatrix local = Inverse(net);
    local *= m;
    local *= net;
    // Steps by two floats, not four, because both ends of a line are transformed alike as separate
    // points.
    for (std::vector<float>& a : lines_)
        for (std::size_t i = 0; i + 2 <= a.size(); i += 2) {
            ZVCoord p(a[i], a[i + 1], 0.0);
            p *= local;
            a[i] = static_cast<float>(p.x());
            a[i + 1] = static_cast<float>(p.y());
        }
    UpdateAll();
    return 0;
}

void ZVHatch::DoCopyEntity(ZVEntity*& copy) {
    // Made by the copy constructor, which gives the copy a set of its own; the copy has no borders,
    // so nothing else of the hatch needs copying with it.
    copy = nullptr;
    // Without a store there is nothing to own the copy, so the caller gets null back.
    ZVStore* store = molecule();
    if (!store) return;
    auto made = std::make_unique<ZVHatch>(*this);
    made->ClearBorderEntities();
    copy = static_cast<ZVHatch*>(store->adopt(std::move(made)));
}

int ZVHatch::BurstTo(ZVAtomSet<ZVEntity>& pieces) {
    ZVStore* store = molecule();
    if (!store) return 0;
    for (std::size_t t = 0; t < 4; ++t) {
        const std::vector<float>& a = lines_[t];
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4) {
            ZVEntityAttrib attrib;
            GetAttrib(attrib);
            // Array index 0 to 3 becomes line style 1 to 4, so lines from the third array, the
            // center lines, get style 3. The other attributes come from the hatch.
            attrib.basic.style = static_cast<unsigned char>(t + 1);
            // Each line is given the hatch's own matrix, so the local coordinates can be used
            // unchanged.
            ZVLine* line = store->create<ZVLine>(nullptr, attrib, GetMatrix(), ZVCoord(a[i], a[i + 1], 0.0),
                                                 ZVCoord(a[i + 2], a[i + 3], 0.0));
            pieces.insert(line);
        }
    }
    return 0;
}

// ---- edit

Events ZVHatch::Edit(const ZVCoord&) {
    return ZVTextEdit::Run(ZVTextEdit::Sheet::Hatch, *this, static_cast<Events>(0));
}

Events ZVHatch::Move(const ZVCoord& pick) {
    // A hatch under a section view is not moved alone: the pick is handed to the view, which keeps
    // the two together.
    if (ZVSectionViewLink* view = ZVSectionViewLink::Of(dynamic_cast<ZVEntity*>(Parent())))
        return view->Move(pick);
    return ZVEntity::Move(pick);
}

// ---- reports and export

std::string ZVHatch::GetTypeString() const {
    return ZVWinApp::LoadString(kTypeName);
}

int ZVHatch::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    AddVerifyValue(text, 10901, 10, static_cast<double>(pattern_), line);
    AddVerifyValue(text, 10902, 10, spacing_, line);
    // The angle is reported twice, here in degrees and below in radians as stored: pi / 4 gives 45
    // here and about 0.785 there.
    AddVerifyValue(text, 10903, angle_ * 180.0 / std::numbers::pi, line);
    AddVerifyValue(text, 513, angle_, line);
    return 0;
}

int ZVHatch::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    node->InsertItem("Spacing", item, spacing_);
    node->InsertItem("Angle", item, angle_);
    node->InsertItem("Border Entities", item, static_cast<unsigned long>(borders_.size()));
    const int lines = node->InsertItem("Lines", item);
    static const char* const kNames[4] = {"Solid", "Dashed", "Center", "Phantom"};
    for (std::size_t t = 0; t < 4; ++t) {
        const int kind = node->InsertItem(kNames[t], lines);
        const std::vector<float>& a = lines_[t];
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4) {
            const int row = node->InsertItem("Line " + std::to_string(i / 4), kind);
            node->InsertItem("StartX", row, static_cast<double>(a[i]));
            node->InsertItem("StartY", row, static_cast<double>(a[i + 1]));
            node->InsertItem("EndX", row, static_cast<double>(a[i + 2]));
            node->InsertItem("EndY", row, static_cast<double>(a[i + 3]));
        }
    }
    node->InsertItem("Pattern Number", item, static_cast<int>(pattern_));
    const int data = node->InsertItem("Pattern Data", item);
    for (std::size_t i = 0; i < types_.size(); ++i)
        node->InsertItem("Entry " + std::to_string(i), data, static_cast<int>(types_[i]));
    node->InsertItem("Pattern Name", item, name_.c_str());
    node->InsertItem("Double", item, static_cast<int>(double_));
    node->InsertItem("Disp View", item, static_cast<unsigned long>(dispViewNumber_));
    return 0;
}

// Writes macro text that first declares the line arrays, then creates the hatch from them, then
// sets the values XHATCH does not carry. With a non-zero flag or no file only the ZVEntity part
// runs. The result is -1 on each path, so it does not tell whether anything was written.
int ZVHatch::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    std::string out =
        "// Arrays for the hatch lines\nCLEAR adSolidRL, adDashRL, adCenterRL, adPhantomRL\n"
        "DOUBLE adSolidRL[0], adDashRL[0], adCenterRL[0], adPhantomRL[0]\n";
    for (std::size_t t = 0; t < 4; ++t) {
        const std::vector<float>& a = lines_[t];
        if (a.empty()) continue;
        // The declared size counts floats, not lines: two lines give [8].
        out += "ARRAY " + std::string(kArrayNames[t]) + "[" + std::to_string(a.size()) + "] = { \\";
        for (std::size_t i = 0; i + 4 <= a.size(); i += 4) {
            out += "\n\t" + FormatMacroNumber(a[i], 0) + ", " + FormatMacroNumber(a[i + 1], 0) + ", " +
                   FormatMacroNumber(a[i + 2], 0) + ", " + FormatMacroNumber(a[i + 3], 0);
            // Tests whether another line follows. With 8 floats, i = 0 gives 4 < 8 and continues
            // the list, while i = 4 gives 8 < 8, which is false, and closes it.
            out += i + 4 < a.size() ? ", \\" : "}\n\n";
        }
    }
    const ZVLevel* level = GetLevel();
    out += "XHATCH " + std::to_string(pattern_);
    // An empty type still writes its comma, which keeps the later arguments in place: solid and
    // center lines alone give ", adSolidRL, , adCenterRL, ".
    for (std::size_t t = 0; t < 4; ++t) out += ", " + std::string(lines_[t].empty() ? "" : kArrayNames[t]);
    // The group is split into its high part and its low byte: 0x0203 is written as 2, 3.
    out += ", " + std::to_string(double_ ? 1 : 0) + ", 9, " +
           (level ? level->GetZVMLLevelName() : std::string()) + ", " + std::to_string(GetNetColor()) + ", " +
           std::to_string(GetStyle()) + ", " + std::to_string(GetGroup() >> 8) + ", " +
           std::to_string(GetGroup() & 0xFF) + ", " + std::to_string(GetNetPen()) + "\n\n";
    // What XHATCH leaves out: the spacing, the angle, the name and the line-type sequence.
    out += "CLEAR hHatch, anHatchTypes\nHENTITY hHatch\nLASTENT hHatch\nINT anHatchTypes[0]\n";
    if (!types_.empty()) {
        out += "ARRAY anHatchTypes[" + std::to_string(types_.size()) + "] = {";
        for (std::size_t i = 0; i < types_.size(); ++i)
            out += (i == 0 ? "" : ", ") + std::to_string(static_cast<int>(types_[i]));
        out += "}\n";
    }
    // The name stands between quotes in the macro text, so it goes through EscapeMacroString
    // first.
    out += "HATCHEXTRA hHatch, " + FormatMacroNumber(spacing_, 0) + ", " + FormatMacroNumber(angle_, 0) +
           ", \"" + EscapeMacroString(name_) + "\", anHatchTypes\n\n";
    file->WriteString(out);
    return -1;
}
