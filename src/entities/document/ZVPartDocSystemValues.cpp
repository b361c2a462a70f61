// ZVPartDoc: the numbered system values (Set / Get by id) and the SET statements and "@"
// variables that reach them by name. The values of the settings record are in the table of
// detail/ZVSystemValueTable.cpp; this file holds the overloads and the document's own values.
#include "base/ZVResultCode.h"
#include "entities/document/ZVPartDoc.h"

#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/settings/ZVSettings.h"
#include "entities/document/detail/ZVSystemValueTable.h"
#include "entities/settings/zv_string.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVWinApp.h"

#include <array>

#include <cmath>
#include <limits>

namespace {

using namespace zv::sysval;

constexpr int kDone = 0;
constexpr int kUnavailable = kZVInvalid;
constexpr int kOutOfRange = kZVOutOfRange;
constexpr int kNotServed = kZVUnknownId;

}  // namespace

// ---- integers

int ZVPartDoc::Set(int id, int value, bool inContext) {
    switch (id) {
        case 0:
            record_.constant3D = value != 0;
            return kDone;
        case 19: {
            if (value < 0) return kUnavailable;
            // Recorded before the plane is looked up, so a replay meets the same refusal.
            ZVWinApp::MacroWrite("SET CPLANE, " + std::to_string(value) + "\n\n");
            return SetCPlaneByNumber(value) == 0 ? kDone : kUnavailable;
        }
        case 147:
            if (!((value >= 0 && value <= 5) || value == 9)) return kOutOfRange;
            (void)database_->SetUnits(static_cast<unsigned char>(value));
            return kDone;
        case 158:
            record_.worldCoordDisplay = value != 0;
            return kDone;
        case 166:
            record_.cameraLight = value != 0;
            UpdateCameraLight();
            return kDone;
        case 167:
            record_.lightMarkers = value != 0;
            UpdateLightMarkers();
            return kDone;
        default:
            break;
    }
    const IntValue* v = FindIntValue(id, Direction::Set);
    if (!v) return kNotServed;
    if (!InRange(v->range, value)) return kOutOfRange;
    ZVSettings* s = GetActiveSettings(inContext);
    if (!s) return kUnavailable;
    v->set(*s, value);
    if (id == 71) UpdateGridSnap(true, false);
    if (id == 140) UpdateGridSnap(false, true);
    return kDone;
}

int ZVPartDoc::Get(int id, int& value, bool inContext) const {
    switch (id) {
        case 0:
            value = record_.constant3D ? 1 : 0;
            return kDone;
        case 19:
            value = static_cast<int>(GetCPlaneNumber());
            return kDone;
        case 147:
            value = database_->GetUnits();
            return kDone;
        case 158:
            value = record_.worldCoordDisplay ? 1 : 0;
            return kDone;
        case 166:
            value = record_.cameraLight ? 1 : 0;
            return kDone;
        case 167:
            value = record_.lightMarkers ? 1 : 0;
            return kDone;
        default:
            break;
    }
    const IntValue* v = FindIntValue(id, Direction::Get);
    if (!v) return kNotServed;
    value = v->get(ActiveSettingsForReading(inContext));
    return kDone;
}

// ---- reals

int ZVPartDoc::Set(int id, double value, bool inContext) {
    // No length, scale or factor of a drawing is infinite or beyond this: such a value would
    // overflow the geometry made from it (a text height of 1e300).
    if (!std::isfinite(value) || std::fabs(value) > ZVDetailSettings::kLargestReal) return kOutOfRange;
    switch (id) {
        case 26:
            SetDepth(value);
            ShowDepth();
            return kDone;
        case 137: {
            ZVPartView* view = GetPartView(-1);
            if (!view) return kUnavailable;
            view->SetScale(value);
            return kDone;
        }
        case 149:
            // Custom units come first: a scale means nothing in the named units. The database's
            // own refusals (a scale too small) are not passed on.
            if (database_->GetUnits() != 9) (void)database_->SetUnits(9);
            (void)database_->SetUnitScale(value);
            return kDone;
        case 168:
            record_.lightScaling = value;
            UpdateLightIntensity();
            return kDone;
        default:
            break;
    }
    const RealValue* v = FindRealValue(id, Direction::Set);
    if (!v) return kNotServed;
    v->set(*GetActiveSettings(inContext), value);
    return kDone;
}

int ZVPartDoc::Get(int id, double& value, bool inContext) const {
    switch (id) {
        case 26:
            value = record_.depth;
            return kDone;
        case 137: {
            const ZVPartView* view = GetPartView(-1);
            if (!view) {
                value = 1.0;
                return kUnavailable;
            }
            value = view->GetScale();
            return kDone;
        }
        case 149:
            value = database_->GetUnitScale();
            return kDone;
        case 168:
            value = record_.lightScaling;
            return kDone;
        default:
            break;
    }
    const RealValue* v = FindRealValue(id, Direction::Get);
    if (!v) return kNotServed;
    value = v->get(ActiveSettingsForReading(inContext));
    return kDone;
}

// ---- grid and snap increments

int ZVPartDoc::Set(int id, double x, double y, double ox, double oy, bool inContext) {
    if (id != 72 && id != 141) return kNotServed;
    ZVSettings* s = GetActiveSettings(inContext);
    (id == 72 ? s->gridIncrements : s->snapIncrements) = {x, y, ox, oy};
    UpdateGridSnap(id == 72, id == 141);
    return kDone;
}

int ZVPartDoc::Get(int id, double& x, double& y, double& ox, double& oy, bool inContext) const {
    if (id != 72 && id != 141) return kNotServed;
    const ZVSettings& s = ActiveSettingsForReading(inContext);
    const auto& inc = id == 72 ? s.gridIncrements : s.snapIncrements;
    x = inc[0];
    y = inc[1];
    ox = inc[2];
    oy = inc[3];
    return kDone;
}

// ---- texts

int ZVPartDoc::Set(int id, std::string value, bool inContext) {
    const TextValue* v = FindTextValue(id);
    if (!v) return kNotServed;
    v->set(GetActiveSettings(inContext)->detail, value);
    return kDone;
}

int ZVPartDoc::Get(int id, std::string& value, bool inContext) const {
    const TextValue* v = FindTextValue(id);
    if (!v) return kNotServed;
    value = v->get(ActiveSettingsForReading(inContext).detail);
    return kDone;
}

int ZVPartDoc::Set(int id, const zv_string& value, bool inContext) {
    if (id < 35 || id > 37) return kNotServed;
    return Set(id, static_cast<std::string>(value), inContext);
}

int ZVPartDoc::Get(int id, zv_string& value, bool inContext) const {
    if (id < 35 || id > 37) return kNotServed;
    std::string text;
    const int result = Get(id, text, inContext);
    if (result == kDone) value = text;
    return result;
}

// ---- by name

int ZVPartDoc::SetByKeyword(std::string_view keyword, const ZVSystemValueKeywords::Value& value,
                            bool inContext) {
    using Kind = ZVSystemValueKeywords::Kind;
    const ZVSystemValueKeywords::Entry* e = ZVSystemValueKeywords::Find(keyword);
    if (!e) return kNotServed;
    const std::vector<double>& n = value.numbers;
    switch (e->kind) {
        case Kind::Int: {
            if (n.size() != 1) return kNotServed;
            const double t = std::trunc(n[0]);
            // Wider than an int (or not a number at all) is outside every range.
            if (!(t >= std::numeric_limits<int>::min() + 1.0 && t <= std::numeric_limits<int>::max()))
                return kOutOfRange;
            return Set(e->id, ZVSystemValueKeywords::Decode(e->coding, static_cast<int>(t)), inContext);
        }
        case Kind::Double:
            if (n.size() != 1) return kNotServed;
            return Set(e->id, ZVSystemValueKeywords::Decode(e->coding, n[0]), inContext);
        case Kind::FourDoubles:
            if (n.size() != 4) return kNotServed;
            return Set(e->id, n[0], n[1], n[2], n[3], inContext);
        case Kind::Text:
        case Kind::SymbolText:
            if (!n.empty()) return kNotServed;
            return Set(e->id, value.text, inContext);
    }
    return kNotServed;
}

int ZVPartDoc::GetByVariable(std::string_view name, ZVSystemValueKeywords::Value& value,
                             bool inContext) const {
    using Kind = ZVSystemValueKeywords::Kind;
    const ZVSystemValueKeywords::Variable* v = ZVSystemValueKeywords::FindVariable(name);
    if (!v) return kNotServed;
    value.numbers.clear();
    value.text.clear();
    switch (v->kind) {
        case Kind::Int: {
            int i = 0;
            const int result = Get(v->id, i, inContext);
            value.numbers.push_back(i);
            return result;
        }
        case Kind::Double: {
            double d = 0.0;
            const int result = Get(v->id, d, inContext);
            value.numbers.push_back(d);
            return result;
        }
        case Kind::FourDoubles: {
            double d[4] = {};
            const int result = Get(v->id, d[0], d[1], d[2], d[3], inContext);
            value.numbers.assign(d, d + 4);
            return result;
        }
        case Kind::Text:
        case Kind::SymbolText:
            return Get(v->id, value.text, inContext);
    }
    return kNotServed;
}

// ---- display of the values. The views' lights are drawn by their graphics views, which count
// these calls until they arrive; grid, snap, depth and light markers live in the display model.

namespace {

// The fraction of the origin over the spacing, with the quotient's sign, as a length: a grid
// through the origin drawn from the point nearest the plane's own origin.
double GridStart(double origin, double spacing) {
    double whole = 0.0;
    return std::modf(origin / spacing, &whole) * spacing;
}

// Fills the open segment with the grid of `increments` at `depth`. A spacing of 0 (or one that is
// not a number) defines no grid: nothing is drawn rather than a grid of infinite lines.
bool InsertGrid(ZVGraphicsDB& db, const std::array<double, 4>& inc, double depth) {
    const double sx = inc[0], sy = inc[1];
    if (!(std::isfinite(sx) && std::isfinite(sy)) || sx == 0.0 || sy == 0.0) return false;
    const double fx = GridStart(inc[2], sx), fy = GridStart(inc[3], sy);
    return db.InsertGrid(ZVGPoint::FromDoubles(fx, fy, depth), ZVGPoint::FromDoubles(fx + sx, fy, depth),
                         ZVGPoint::FromDoubles(fx, fy + sy, depth), 0, 0) != kZVGFailed;
}

}  // namespace

void ZVPartDoc::UpdateGridSnap(bool grid, bool snap) {
    if (grid) ++displayUpdates_.grid;
    if (snap) ++displayUpdates_.snap;
    if (!displayModel_) return;
    // Read through Get with the in-context flag: while a part is edited in context its grid shows.
    double depth = 0.0;
    (void)Get(26, depth, true);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    struct Kind {
        bool asked;
        long key;
        int flagId, incrementsId;
        bool spacingIndexes;
    };
    for (const Kind& k : {Kind{grid, displayModel_->GetGridKey(), 71, 72, true},
                          Kind{snap, displayModel_->GetSnapKey(), 140, 141, false}}) {
        if (!k.asked || !k.key) continue;
        ZVOpenSegment open(k.key);
        if (open.Key() == kZVGFailed) continue;
        db.FlushContents(".", "geometry");
        int shown = 0;
        (void)Get(k.flagId, shown, true);
        std::array<double, 4> inc{};
        (void)Get(k.incrementsId, inc[0], inc[1], inc[2], inc[3], true);
        const bool drawn = shown != 0 && InsertGrid(db, inc, depth);
        if (!k.spacingIndexes) continue;
        if (drawn) {
            db.SetUserIndex(7, ZVGUserValue::Float(static_cast<float>(inc[0])));
            db.SetUserIndex(8, ZVGUserValue::Float(static_cast<float>(inc[1])));
        } else {
            db.UnsetUserIndex(7);
            db.UnsetUserIndex(8);
        }
    }
}

void ZVPartDoc::UpdateLightMarkers() {
    ++displayUpdates_.lightMarkers;
    if (!displayModel_ || !displayModel_->GetModelKey()) return;
    ZVOpenSegment open(displayModel_->GetModelKey());
    if (open.Key() != kZVGFailed)
        ZVDisplayDB::Get().SetUserIndex(6, ZVGUserValue::Int(record_.lightMarkers ? 1 : 0));
}

// The depth shows in the construction plane's model axes as user index 32, absent at depth 0.
void ZVPartDoc::ShowDepth() {
    if (!displayModel_ || !displayModel_->GetCPlaneModelKey()) return;
    ZVOpenSegment open(displayModel_->GetCPlaneModelKey());
    if (open.Key() == kZVGFailed) return;
    if (record_.depth == 0.0)
        ZVDisplayDB::Get().UnsetUserIndex(32);
    else
        ZVDisplayDB::Get().SetUserIndex(32, ZVGUserValue::Float(static_cast<float>(record_.depth)));
}
