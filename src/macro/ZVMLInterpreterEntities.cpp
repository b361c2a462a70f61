// ZVMLInterpreter's run: the statements that build geometry, levels and composites. Each one
// makes its entity the way the C++ API does (created in the part's store, added to its level)
// and makes it the last entity (LASTENT, @lastent). A geometry statement that leaves out its
// attribute arguments builds with the part's active attributes, as the command that recorded it
// did; -1 or 255 leaves an attribute to the level, and so does a composite's short form.
#include "base/ZVResultCode.h"
#include "core/ZVMath.h"
#include "entities/object/ZVAttrib.h"
#include "entities/curves/ZVArc.h"
#include "entities/structure/ZVComposite.h"
#include "entities/curves/ZVConic.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLevelVar.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr int kMaxNurbsDegree = 25;

// An attribute value as statements write it: 255 (or -1) leaves it to the level.
unsigned char AttribByte(int v) {
    return v < 0 ? 255 : static_cast<unsigned char>(v);
}

// An attribute argument the statement leaves out: the part's active attribute, as a command that
// records its statement without attributes builds with (ActiveOr).
constexpr int kActive = -2;

}  // namespace

// The attribute argument, or kActive when the statement leaves it out.
int ZVMLInterpreter::Run::ActiveOr(std::size_t i) {
    return Given(i) ? Int(i) : kActive;
}

// Frame codes: 1 (or none) world coordinates, 9 the frame of the last MATRIXA, 0 the active
// construction plane, 10 and up a matrix handle of the run.
ZVMatrix ZVMLInterpreter::Run::Frame(std::size_t i) {
    const int code = IntOr(i, 1);
    switch (code) {
        case 1:
            return ZVMatrix();
        case 9:
            return placement_;
        case 0: {
            // The plane moved to the construction depth; with neither a plane nor a view,
            // construction happens in world coordinates, as in the top view.
            ZVMatrix m;
            if (doc_.GetActiveCPlaneMatrix(m) != 0) return ZVMatrix();
            return m;
        }
        default: {
            // A matrix the run made (ARCTANPOINT, ARCTHREEPOINTS, MATROTATE ...).
            ZVMatrix m;
            if (code < 10 || !MatrixArg(i, m))
                Fail(Which(i) + ": frame code " + std::to_string(code) + " is not known");
            return m;
        }
    }
}

// A level handle variable, or for an empty argument the active level.
ZVLevel* ZVMLInterpreter::Run::LevelArg(std::size_t i) {
    if (!Given(i)) {
        ZVLevel* active = doc_.GetActiveLevel(true);
        if (!active) Fail(std::string(keyword_) + ": the part has no active level");
        return active;
    }
    const std::string& name = Name(i);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0)
        Fail(Which(i) + ": " + name + " is not defined");
    auto* handle = dynamic_cast<ZVMLLevelVar*>(var);
    if (!handle) Fail(Which(i) + ": " + name + " is not an HLEVEL");
    ZVLevel* level = handle->GetLevel();
    if (!level) Fail(Which(i) + ": " + name + " refers to no level");
    return level;
}

// A value the part cannot hold is refused with the code the attribute record gives it (29), rather
// than stored as some other value. A value left out (kActive) is the part's active one.
ZVEntityAttrib ZVMLInterpreter::Run::Attributes(int colour, int style, int pen, int width) {
    const int values[] = {colour, style, pen, width};
    for (const int v : values)
        if (v != kActive && (v < -1 || v > 255))
            Fail(std::string(keyword_) + ": attribute value " + std::to_string(v) + " is out of range");
    const auto refuse = [&](const char* what, int v, const char* range) {
        Fail(std::string(keyword_) + ": " + what + " " + std::to_string(v) + " is not " + range + " (code " +
             std::to_string(kZVInvalid) + ")");
    };
    const auto given = [](int v) { return v != -1 && v != 255 && v != kActive; };
    if (given(colour) && !ZVAttrib::ValidColor(AttribByte(colour)))
        refuse("colour", colour, "a palette colour (0 to 63)");
    if (given(style) && !ZVAttrib::ValidStyle(AttribByte(style)))
        refuse("line style", style, "a line style (1 to 4)");
    if (given(pen) && !ZVAttrib::ValidPen(AttribByte(pen))) refuse("pen", pen, "a pen (1 to 8)");
    if (given(width) && !ZVAttrib::ValidWidth(AttribByte(width)))
        refuse("line width", width, "a line width (an odd number from 1 to 15)");
    ZVEntityAttrib active;
    if (colour == kActive || style == kActive || pen == kActive || width == kActive)
        doc_.HandleAttrib(active, nullptr, true);
    const auto byte = [](int v, unsigned char activeValue) {
        return v == kActive ? activeValue : AttribByte(v);
    };
    ZVEntityAttrib a;
    a.basic.colour = byte(colour, active.basic.colour);
    a.basic.style = byte(style, active.basic.style);
    a.basic.pen = byte(pen, active.basic.pen);
    a.basic.width = byte(width, active.basic.width);
    return a;
}

// Adds the new entity to its level, then to its group (which needs the database): a group the
// part does not have leaves the entity in none.
void ZVMLInterpreter::Run::Place(ZVEntity* entity, ZVLevel* level, std::size_t groupArg) {
    PlaceInGroup(entity, level, IntOr(groupArg, 0), IntOr(groupArg + 1, 0));
}

void ZVMLInterpreter::Run::PlaceInGroup(ZVEntity* entity, ZVLevel* level, int group, int sub) {
    if (++made_ > owner_.options_.maxEntities)
        Spent(ZVMLBudget::Entities, "stopped: the macro would make more than " +
                                        std::to_string(owner_.options_.maxEntities) +
                                        " entities (the entity budget)");
    level->add_entity(entity);
    if (group > 0 && group <= 128 && sub > 0 && sub <= 255)
        (void)entity->AddToGroup(static_cast<unsigned char>(group), static_cast<unsigned char>(sub));
    last_ = zv_ptr<ZVEntity>(zv_ptr_base(entity, 6));
    ZVMLSystemVars::SetLastEntity(last_);
}

ZVEntity* ZVMLInterpreter::Run::EntityVar(const std::string& name) {
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0)
        Fail(std::string(keyword_) + ": " + name + " is not defined");
    auto* handle = dynamic_cast<ZVMLEntityVar*>(var);
    if (!handle) Fail(std::string(keyword_) + ": " + name + " is not an HENTITY");
    ZVEntity* e = zv_ptr<ZVEntity>(handle->GetEntity()).get();
    if (!e) Fail(std::string(keyword_) + ": " + name + " refers to no entity");
    return e;
}

// LINE x1, y1, z1, x2, y2, z2 [, frame, level, colour, style, group, sub, pen, width]
void ZVMLInterpreter::Run::DoLine(std::string_view text) {
    ReadArgs(text, 6, 14);
    const ZVCoord a(Number(0), Number(1), Number(2)), b(Number(3), Number(4), Number(5));
    const ZVMatrix m = Frame(6);
    ZVLevel* level = LevelArg(7);
    const ZVEntityAttrib attrib = Attributes(ActiveOr(8), ActiveOr(9), ActiveOr(12), ActiveOr(13));
    // Kept, as a replayed part may hold such a line; the user learns of it.
    if (a == b) Notice(std::string(keyword_) + ": both ends are the same point; the line has no length");
    ZVStore& store = doc_.GetGDoc();
    ZVLine* line = m.IsIdentity() ? store.create<ZVLine>(nullptr, attrib, a, b)
                                  : store.create<ZVLine>(nullptr, attrib, m, a, b);
    Place(line, level, 10);
}

// POINT x, y, z [, frame, level, colour, group, sub, pen]
void ZVMLInterpreter::Run::DoPoint(std::string_view text) {
    ReadArgs(text, 3, 9);
    ZVCoord p(Number(0), Number(1), Number(2));
    Frame(3).Multiply(p);
    ZVLevel* level = LevelArg(4);
    // The statement carries no style or width: an export (colour and pen written) leaves them to
    // the level as the exported point had them; a command's statement takes the active ones.
    const int unwritten = Given(5) || Given(8) ? 255 : kActive;
    const ZVEntityAttrib attrib = Attributes(ActiveOr(5), unwritten, ActiveOr(8), unwritten);
    Place(doc_.GetGDoc().create<ZVPoint>(nullptr, attrib, p), level, 6);
}

// CIRCLE cx, cy, cz, r [, frame, level, colour, style, group, sub, pen, width]
void ZVMLInterpreter::Run::DoCircle(std::string_view text) {
    ReadArgs(text, 4, 12);
    const double x = Number(0), y = Number(1), z = Number(2), r = Number(3);
    if (!(r > 0)) Fail(Which(3) + ": the radius must be positive");
    const ZVMatrix m = Frame(4);
    ZVLevel* level = LevelArg(5);
    const ZVEntityAttrib attrib = Attributes(ActiveOr(6), ActiveOr(7), ActiveOr(10), ActiveOr(11));
    Place(doc_.GetGDoc().create<ZVArc>(nullptr, attrib, m, x, y, z, r, 0.0, 2 * ZVMath::PI), level, 8);
}

// ARC cx, cy, cz, r, start, end [, frame, level, colour, style, group, sub, pen, width]; the
// angles in degrees, counter-clockwise from start to end.
void ZVMLInterpreter::Run::DoArc(std::string_view text) {
    ReadArgs(text, 6, 14);
    const double x = Number(0), y = Number(1), z = Number(2), r = Number(3);
    if (!(r > 0)) Fail(Which(3) + ": the radius must be positive");
    const double start = ZVMath::Normalize(Number(4) * ZVMath::DegToRad);
    double sweep = ZVMath::Normalize(Number(5) * ZVMath::DegToRad - start);
    if (sweep <= 0) sweep = 2 * ZVMath::PI;
    const ZVMatrix m = Frame(6);
    ZVLevel* level = LevelArg(7);
    const ZVEntityAttrib attrib = Attributes(ActiveOr(8), ActiveOr(9), ActiveOr(12), ActiveOr(13));
    Place(doc_.GetGDoc().create<ZVArc>(nullptr, attrib, m, x, y, z, r, start, sweep), level, 10);
}

// CONIC a, b, c, d, e, f, sx, sy, ex, ey, <unused> [, frame, level, colour, style, group, sub,
// pen, width]: the implicit equation in the frame's plane and the ends in that plane.
void ZVMLInterpreter::Run::DoConic(std::string_view text) {
    ReadArgs(text, 10, 19);
    std::vector<double> implicit(6);
    for (std::size_t k = 0; k < 6; ++k) implicit[k] = Number(k);
    const double sx = Number(6), sy = Number(7), ex = Number(8), ey = Number(9);
    const ZVMatrix m = Frame(11);
    ZVLevel* level = LevelArg(12);
    const ZVEntityAttrib attrib = Attributes(ActiveOr(13), ActiveOr(14), ActiveOr(17), ActiveOr(18));
    // The ends are written as the world x and y of points in the conic's plane: their z is found on
    // the plane again (a plane seen edge-on from above keeps its origin's z).
    double v[16];
    m.GetValues(v);
    const double nx = v[8], ny = v[9], nz = v[10], ox = v[12], oy = v[13], oz = v[14];
    auto onPlane = [&](double x, double y) {
        const double z = std::fabs(nz) > 1e-12 ? oz - (nx * (x - ox) + ny * (y - oy)) / nz : oz;
        return ZVCoord(x, y, z);
    };
    const ZVCoord s = onPlane(sx, sy), e = onPlane(ex, ey);
    // Made as a small parabola first; SetQuadratic then gives it the statement's kind and shape.
    const g_array<double> seed{0, 4, -2, 4, -4, 1, 0, 0, 1};
    ZVStore& store = doc_.GetGDoc();
    ZVConic* conic = store.create<ZVConic>(nullptr, attrib, m, ZVConic::Parabola, 0.0, 1.0, seed);
    if (conic->SetQuadratic(s, e, implicit) != 0) {
        g_forget(conic);
        Fail(std::string(keyword_) + ": the equation describes no conic");
    }
    Place(conic, level, 15);
}

// POLYLINE n, points [, kind (1 open, 2 closed, 3 filled), frame, level, colour, style, group,
// sub, pen, width, fill red, green, blue]
void ZVMLInterpreter::Run::DoPolyline(std::string_view text) {
    ReadArgs(text, 2, 14);
    const int n = Int(0);
    const std::vector<double>& xyz = Doubles(1);
    if (n < 2) Fail(std::string(keyword_) + ": a polyline needs at least 2 points, not " + std::to_string(n));
    // Counted wide: three values a point overflow an int long before the count does.
    const std::uint64_t values = 3 * static_cast<std::uint64_t>(n);
    if (values > xyz.size())
        Fail(std::string(keyword_) + ": " + std::to_string(n) + " points need " + std::to_string(values) +
             " values, the array holds " + std::to_string(xyz.size()));
    const int kind = IntOr(2, 1);
    if (kind < 1 || kind > 3) Fail(Which(2) + ": kind 1, 2 or 3 expected");
    const ZVMatrix m = Frame(3);
    ZVLevel* level = LevelArg(4);
    ZVEntityAttrib attrib = Attributes(ActiveOr(5), ActiveOr(6), ActiveOr(9), ActiveOr(10));
    if (Given(11) || Given(12) || Given(13)) {
        const int r = IntOr(11, 0), g = IntOr(12, 0), b = IntOr(13, 0);
        for (const int c : {r, g, b})
            if (c < 0 || c > 255) Fail(std::string(keyword_) + ": fill colour component out of range");
        attrib.fill = r | (g << 8) | (b << 16);
    }
    ZVStore& store = doc_.GetGDoc();
    const auto count = static_cast<unsigned long>(n);
    ZVPolyline* poly =
        m.IsIdentity() ? store.create<ZVPolyline>(nullptr, attrib, count, xyz.data(), kind > 1, kind == 3)
                       : store.create<ZVPolyline>(nullptr, attrib, m, count, xyz.data(), kind > 1, kind == 3);
    Place(poly, level, 7);
}

// SPLINE C3C|C2C|C3|C2, coefficients, pieces [, frame, level, colour, style, group, sub, pen,
// width]: twelve (3-D) or eight (2-D) coefficients a piece.
void ZVMLInterpreter::Run::DoSpline(std::string_view text) {
    ReadArgs(text, 3, 11);
    const std::string& form = Name(0);
    bool is3D = false, closed = false;
    if (form == "C3C" || form == "c3c")
        is3D = closed = true;
    else if (form == "C2C" || form == "c2c")
        closed = true;
    else if (form == "C3" || form == "c3")
        is3D = true;
    else if (form != "C2" && form != "c2")
        Fail(Which(0) + ": C3C, C2C, C3 or C2 expected, not " + form);
    const std::vector<double>& coeffs = Doubles(1);
    const int pieces = Int(2);
    const std::size_t per = is3D ? 12 : 8;
    if (pieces < 1 || coeffs.size() != per * static_cast<std::size_t>(pieces))
        Fail(std::string(keyword_) + ": " + std::to_string(pieces) + " pieces need " +
             std::to_string(per * static_cast<std::size_t>(std::max(pieces, 0))) +
             " coefficients, the array holds " + std::to_string(coeffs.size()));
    const ZVMatrix m = Frame(3);
    ZVLevel* level = LevelArg(4);
    const ZVEntityAttrib attrib = Attributes(ActiveOr(5), ActiveOr(6), ActiveOr(9), ActiveOr(10));
    const g_array<double> values(coeffs.begin(), coeffs.end());
    Place(doc_.GetGDoc().create<ZVSpline>(nullptr, attrib, m, is3D, closed, values), level, 7);
}

// NURBSCTRLPNTS degree, rational, closed, periodic, 0, 0, 0, 1, knots, controls, weights
// [, frame, level, colour, style, group, sub, pen, width]. Counts, weights and knot order are
// checked before anything is made: the evaluator trusts them.
void ZVMLInterpreter::Run::DoNurbs(std::string_view text) {
    ReadArgs(text, 11, 19);
    const int degree = Int(0);
    const bool rational = Int(1) != 0, closed = Int(2) != 0;
    if (degree < 1 || degree > kMaxNurbsDegree) Fail(Which(0) + ": degree out of range");
    const std::vector<double>& knotValues = Doubles(8);
    const g_array<double> knots(knotValues.begin(), knotValues.end());
    const std::vector<double> xyz = Doubles(9);
    const std::vector<double>& weights = Doubles(10);
    if (xyz.size() % 3 != 0) Fail(Which(9) + ": three values a control point expected");
    const std::size_t count = xyz.size() / 3;
    if (weights.size() != count) Fail(Which(10) + ": one weight a control point expected");
    if (count < static_cast<std::size_t>(degree) + 1)
        Fail(std::string(keyword_) + ": too few control points");
    if (knots.size() != count + static_cast<std::size_t>(degree) + 1)
        Fail(std::string(keyword_) + ": " + std::to_string(count + degree + 1) + " knots expected, not " +
             std::to_string(knots.size()));
    for (std::size_t k = 1; k < knots.size(); ++k)
        if (knots[k] < knots[k - 1]) Fail(std::string(keyword_) + ": the knots decrease");
    if (!(knots.back() > knots.front())) Fail(std::string(keyword_) + ": the knots span nothing");
    g_array<ZVCoor4D> controls;
    controls.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (!(weights[k] > 0)) Fail(std::string(keyword_) + ": weights must be positive");
        controls.emplace_back(xyz[3 * k], xyz[3 * k + 1], xyz[3 * k + 2], weights[k]);
    }
    const ZVMatrix m = Frame(11);
    ZVLevel* level = LevelArg(12);
    const ZVEntityAttrib attrib = Attributes(ActiveOr(13), ActiveOr(14), ActiveOr(17), ActiveOr(18));
    Place(doc_.GetGDoc().create<ZVNURBSpline>(nullptr, attrib, m, degree, rational, closed, knots, controls),
          level, 15);
}

// MATRIXA 9, values: the twelve values of a frame (three axis rows, then the origin) for the
// statements that follow with frame code 9.
void ZVMLInterpreter::Run::DoMatrix(std::string_view text) {
    ReadArgs(text, 2, 2);
    if (Int(0) != 9) Fail(Which(0) + ": 9 expected");
    const std::vector<double>& v = Doubles(1);
    if (v.size() != 12) Fail(Which(1) + ": 12 values expected, not " + std::to_string(v.size()));
    const double full[16] = {v[0], v[1], v[2], 0, v[3], v[4],  v[5],  0,
                             v[6], v[7], v[8], 0, v[9], v[10], v[11], 1};
    placement_ = full;
}

// LEVEL handle, parent, "descriptor", number [, displayed, selectable, shown in references,
// colour, style, pen, width]. A level of that number under that parent is reused, so that a
// replay into a part that has it adds to it, and takes the statement's descriptor, flags and
// attributes (a new part's first level otherwise keeps its default name); otherwise the level is
// made there.
void ZVMLInterpreter::Run::DoLevel(std::string_view text) {
    ReadArgs(text, 4, 11);
    const std::string& handleName = Name(0);
    ZVLevel* parent = Given(1) ? LevelArg(1) : nullptr;
    const std::string descriptor = Text(2);
    const int number = Int(3);
    if (number < 0) Fail(Which(3) + ": the level number must not be negative");
    const bool displayed = IntOr(4, 1) != 0, selectable = IntOr(5, 1) != 0, refDisplayed = IntOr(6, 1) != 0;
    const ZVBasicAttrib attrib = Attributes(IntOr(7, -1), IntOr(8, -1), IntOr(9, -1), IntOr(10, -1)).basic;
    ZVDatabase* db = doc_.GetDatabase();
    if (!db) Fail(std::string(keyword_) + ": the part has no database");
    ZVLevel* level =
        number > 0 ? (parent ? parent->GetChildLevel(number) : db->GetChildLevel(number)) : nullptr;
    if (!level) {
        level = doc_.GetGDoc().create<ZVLevel>(nullptr, descriptor.c_str(), number, displayed, selectable,
                                               refDisplayed);
        if (parent)
            (void)parent->AddLevel(level);
        else
            (void)db->AddLevel(level);
        (void)level->SetAttrib(attrib);
    } else {
        level->SetDescriptor(descriptor.c_str());
        level->SetDisplayed(displayed);
        level->SetSelectable(selectable);
        level->SetRefDisplayed(refDisplayed);
        (void)level->SetAttrib(attrib);
    }
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(handleName, var, &doc_, ZVMLVars::kLookUp) != 0) {
        if (ZVMLVars::AddHandle(handleName, 15, var, &doc_) != 0)
            Fail(Which(0) + ": cannot make " + handleName);
    }
    auto* handle = dynamic_cast<ZVMLLevelVar*>(var);
    if (!handle) Fail(Which(0) + ": " + handleName + " is not an HLEVEL");
    handle->SetLevel(level);
}

// COMPOSITE handle, "name", frame, level [, colour, style, group, sub, pen, width]
void ZVMLInterpreter::Run::DoComposite(std::string_view text) {
    ReadArgs(text, 2, 10);
    const std::string& handleName = Name(0);
    const std::string name = Text(1);
    const ZVMatrix m = Frame(2);
    ZVLevel* level = LevelArg(3);
    const ZVEntityAttrib attrib = Attributes(IntOr(4, 255), IntOr(5, 255), IntOr(8, 255), IntOr(9, 255));
    ZVComposite* composite = doc_.GetGDoc().create<ZVComposite>(nullptr, attrib, name.c_str(), m);
    Place(composite, level, 6);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(handleName, var, &doc_, ZVMLVars::kLookUp) != 0 ||
        !dynamic_cast<ZVMLEntityVar*>(var))
        Fail(Which(0) + ": " + handleName + " is not an HENTITY");
    static_cast<ZVMLEntityVar*>(var)->SetEntity(last_);
}

// ADDCOMPOSITE composite, entity; without the entity the current selection joins, each member
// keeping its place in world (ZVMLInterpreterComposites.cpp).
void ZVMLInterpreter::Run::DoAddComposite(std::string_view text) {
    ReadArgs(text, 1, 2);
    auto* composite = dynamic_cast<ZVComposite*>(EntityVar(Name(0)));
    if (!composite) Fail(Which(0) + ": " + args_[0].text + " is not a composite");
    if (!Given(1)) return AddSelectionToComposite(*composite);
    ZVEntity* member = EntityVar(Name(1));
    // A composite inside the member would make the parent chain a loop that every walk up it
    // (world matrices, net attributes) would follow for ever.
    for (const ZVBase* up = composite; up; up = up->Parent())
        if (up == member) Fail(std::string(keyword_) + ": a composite cannot hold itself");
    if (const int rc = composite->AddEntity(member);
        rc != ZVComposite::OK && rc != ZVComposite::AlreadyMember)
        Fail(std::string(keyword_) + ": the composite refuses the entity (code " + std::to_string(rc) + ")");
}

// LASTENT handle: the entity the last statement made.
void ZVMLInterpreter::Run::DoLastEnt(std::string_view text) {
    ReadArgs(text, 1, 1);
    const std::string& handleName = Name(0);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(handleName, var, &doc_, ZVMLVars::kLookUp) != 0 ||
        !dynamic_cast<ZVMLEntityVar*>(var))
        Fail(Which(0) + ": " + handleName + " is not an HENTITY");
    if (!last_.get()) {
        // The dimension it would name was left out (SkipDimension): so is its follow-up.
        if (dimSkipped_) return;
        Fail(std::string(keyword_) + ": no entity has been made yet");
    }
    static_cast<ZVMLEntityVar*>(var)->SetEntity(last_);
}
