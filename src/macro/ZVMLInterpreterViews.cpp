// ZVMLInterpreter's run: the view statements. They move the views of the part the macro runs in
// through the program's views (ZVMacroViews); in a run without views they change nothing.
//
// The statements that name a view take its number from the viewport prompt's variable (nVP):
// -1 every view of the part, 0 the active one (the only one when none is active), n the n-th in
// the part's own order, the order in which the viewport prompt numbers them. The others act on
// the active view.
#include "app/views/ZVMacroViews.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cstdio>
#include <string>

namespace {

// Answers of ZVMacroViews.
constexpr int kRefused = 29;

// The scales a view can show; the view commands ignore any other.
constexpr double kMinScale = 1e-10;
constexpr double kMaxScale = 1e10;

int CountViews(const ZVPartDoc& doc) {
    int n = 0;
    while (doc.GetPartView(n)) ++n;
    return n;
}

std::string Shown(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

}  // namespace

void ZVMLInterpreter::Run::ViewsNamed(int number) {
    views_.clear();
    if (number < -1)
        Fail(std::string(keyword_) + ": view " + std::to_string(number) +
             " names no view (-1 is every view, 0 the active one, 1 and up one view)");
    if (!doc_.HasViews()) return;  // a run without views: nothing to move
    if (number == -1) {
        for (int i = 0; ZVPartView* view = doc_.GetPartView(i); ++i) views_.push_back(view);
        return;
    }
    if (number == 0) {
        ActiveViewOnly();
        return;
    }
    ZVPartView* view = doc_.GetPartView(number - 1);
    if (!view) {
        const int count = CountViews(doc_);
        Fail(std::string(keyword_) + ": the part has no view " + std::to_string(number) + " (it has " +
             (count == 1 ? std::string("one view") : std::to_string(count) + " views") + ")");
    }
    views_.push_back(view);
}

void ZVMLInterpreter::Run::ActiveViewOnly() {
    views_.clear();
    if (!doc_.HasViews()) return;
    ZVPartView* view = doc_.GetPartView(-1);
    if (!view) view = doc_.GetPartView(0);
    if (!view) Fail(std::string(keyword_) + ": the part shows no view that this statement can move");
    views_.push_back(view);
}

template <class Op>
void ZVMLInterpreter::Run::ApplyToViews(const Op& op, const std::string& refused, bool viewportsOnly) {
    ZVMacroViews* views = ZVMacroViews::Get();
    if (!views) return;  // a program without views
    for (ZVPartView* view : views_) {
        if (viewportsOnly && !view->IsModelView())
            Fail(std::string(keyword_) + ": the active view shows a layout, not a model viewport");
    }
    for (ZVPartView* view : views_) {
        const int rc = op(*views, *view);
        if (rc == 0) continue;
        if (rc == kRefused) Fail(std::string(keyword_) + ": " + refused);
        Fail(std::string(keyword_) + ": the views of this program cannot do this (code " +
             std::to_string(rc) + ")");
    }
}

// PANUP, PANDOWN, PANLEFT, PANRIGHT fraction: moves the active view by that fraction of its window.
void ZVMLInterpreter::Run::DoPan(std::string_view text) {
    ReadArgs(text, 1, 1);
    const double f = Number(0);
    const std::string_view keyword = keyword_;
    double fx = 0.0, fy = 0.0;
    if (keyword == "PANUP")
        fy = -f;
    else if (keyword == "PANDOWN")
        fy = f;
    else if (keyword == "PANLEFT")
        fx = -f;
    else
        fx = f;
    ActiveViewOnly();
    ApplyToViews([&](ZVMacroViews& v, ZVPartView& view) { return v.Scroll(view, fx, fy); },
                 "the view cannot pan");
}

// ZOOM factor: zooms the active view (above 1 enlarges).
void ZVMLInterpreter::Run::DoZoom(std::string_view text) {
    ReadArgs(text, 1, 1);
    const double factor = Number(0);
    if (!(factor > 0.0)) Fail("ZOOM: the factor " + Shown(factor) + " is not above 0");
    ActiveViewOnly();
    ApplyToViews([&](ZVMacroViews& v, ZVPartView& view) { return v.Zoom(view, factor); },
                 "the view cannot zoom");
}

// DBLSCL view, HALF view: zoom by 2 or by one half.
void ZVMLInterpreter::Run::DoZoomBy(std::string_view text) {
    ReadArgs(text, 1, 1);
    const double factor = std::string_view(keyword_) == "DBLSCL" ? 2.0 : 0.5;
    ViewsNamed(Int(0));
    ApplyToViews([&](ZVMacroViews& v, ZVPartView& view) { return v.Zoom(view, factor); },
                 "the view cannot zoom");
}

// AUTO view: fits the part into the view.
void ZVMLInterpreter::Run::DoAuto(std::string_view text) {
    ReadArgs(text, 1, 1);
    ViewsNamed(Int(0));
    ApplyToViews([](ZVMacroViews& v, ZVPartView& view) { return v.Autoscale(view); },
                 "the view cannot fit the part");
}

// SCALE view, scale             the scale about the window's centre
// SCALE view, scale, x, y       the scale about a point of the world (at z 0)
// SCALE view, , x, y            the point becomes the window's centre (the pan command)
void ZVMLInterpreter::Run::DoScale(std::string_view text) {
    ReadArgs(text, 2, 4);
    const int number = Int(0);
    if (args_.size() == 3) Fail("SCALE: the centre needs both x and y");
    const bool scaled = Given(1);
    const bool centred = args_.size() == 4;
    if (!scaled && !centred) Fail("SCALE: a scale or a centre is needed");
    const double scale = scaled ? Number(1) : 0.0;
    if (scaled && !(scale >= kMinScale && scale <= kMaxScale))
        Fail("SCALE: the scale " + Shown(scale) + " is outside 1e-10 to 1e10");
    const ZVCoord centre = centred ? ZVCoord(Number(2), Number(3), 0.0) : ZVCoord();
    ViewsNamed(number);
    ApplyToViews(
        [&](ZVMacroViews& v, ZVPartView& view) {
            if (!scaled) return v.CentreOn(view, centre);
            return centred ? v.SetScale(view, scale, centre) : v.SetScale(view, scale);
        },
        "the view cannot change its scale");
}

// WINDOW x1, y1, z1, x2, y2, z2, view: shows the box of the two corners.
void ZVMLInterpreter::Run::DoWindow(std::string_view text) {
    ReadArgs(text, 7, 7);
    const ZVCoord a(Number(0), Number(1), Number(2));
    const ZVCoord b(Number(3), Number(4), Number(5));
    ViewsNamed(Int(6));
    ApplyToViews([&](ZVMacroViews& v, ZVPartView& view) { return v.ZoomWindow(view, a, b); },
                 "the view cannot zoom to a window");
}

// ROTATEUP, ROTATEDOWN, ROTATELEFT, ROTATERIGHT, ROTATECW, ROTATECCW degrees: turns the active
// viewport's camera.
void ZVMLInterpreter::Run::DoRotate(std::string_view text) {
    ReadArgs(text, 1, 1);
    const double a = Number(0);
    const std::string_view keyword = keyword_;
    ActiveViewOnly();
    ApplyToViews(
        [&](ZVMacroViews& v, ZVPartView& view) {
            if (keyword == "ROTATEUP") return v.Orbit(view, 0.0, a);
            if (keyword == "ROTATEDOWN") return v.Orbit(view, 0.0, -a);
            if (keyword == "ROTATELEFT") return v.Orbit(view, a, 0.0);
            if (keyword == "ROTATERIGHT") return v.Orbit(view, -a, 0.0);
            if (keyword == "ROTATECW") return v.Roll(view, a);
            return v.Roll(view, -a);
        },
        "the view cannot turn", true);
}

// SET DISPVIEW, number: the active viewport shows a standard or saved display view.
void ZVMLInterpreter::Run::DoSetDispView(std::string_view text) {
    ReadArgs(text, 1, 1);
    const int number = Int(0);
    if (number < 1)
        Fail("SET DISPVIEW: display view " + std::to_string(number) + " does not exist (they start at 1)");
    ActiveViewOnly();
    ApplyToViews([&](ZVMacroViews& v, ZVPartView& view) { return v.SetDisplayView(view, number); },
                 "the part has no display view " + std::to_string(number), true);
}

// SETDISPVIEW plane: the active viewport looks along a plane, given as an HENTITY holding a plane
// or as a DOUBLE array of the 16 values of its matrix.
void ZVMLInterpreter::Run::DoSetDispViewPlane(std::string_view text) {
    ReadArgs(text, 1, 1);
    const std::string name = Name(0);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0)
        Fail("SETDISPVIEW: " + name + " is not defined");
    ZVMatrix plane;
    if (dynamic_cast<ZVMLEntityVar*>(var)) {
        auto* entity = dynamic_cast<ZVPlane*>(EntityVar(name));
        if (!entity) Fail("SETDISPVIEW: " + name + " holds no plane");
        entity->ToWorld(plane);
    } else {
        const std::vector<double>& values = Doubles(0);
        if (values.size() != 16)
            Fail("SETDISPVIEW: " + name + " holds " + std::to_string(values.size()) +
                 " values, not the 16 of a matrix");
        plane = values.data();
    }
    // A view looks along the matrix's third row and up its second: both must be axes.
    if (!plane.IsRigidTransform())
        Fail("SETDISPVIEW: " + name + " is no plane (its axes are not of unit length and perpendicular)");
    ActiveViewOnly();
    ApplyToViews([&](ZVMacroViews& v, ZVPartView& view) { return v.SetDisplayPlane(view, plane); },
                 "the view cannot show a plane", true);
}

// SETCPLANE plane: an unnamed construction plane of the plane becomes the part's active one (its
// depth 0), the plane given as an HENTITY holding a plane or as a DOUBLE array of the 16 values of
// its matrix, as the construction-plane commands record it.
void ZVMLInterpreter::Run::DoSetCPlane(std::string_view text) {
    ReadArgs(text, 1, 1);
    const std::string name = Name(0);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0) Fail("SETCPLANE: " + name + " is not defined");
    ZVMatrix plane;
    if (dynamic_cast<ZVMLEntityVar*>(var)) {
        auto* entity = dynamic_cast<ZVPlane*>(EntityVar(name));
        if (!entity) Fail("SETCPLANE: " + name + " holds no plane");
        entity->ToWorld(plane);
    } else {
        const std::vector<double>& values = Doubles(0);
        if (values.size() != 16)
            Fail("SETCPLANE: " + name + " holds " + std::to_string(values.size()) + " values, not the 16 of a matrix");
        plane = values.data();
    }
    if (!plane.IsRigidTransform())
        Fail("SETCPLANE: " + name + " is no plane (its axes are not of unit length and perpendicular)");
    ZVStore& store = doc_.GetGDoc(true);
    auto* entity = store.create<ZVPlane>(nullptr, ZVEntityAttrib(), plane, 1.0);
    doc_.SetCPlane(store.create<ZVCPlane>(nullptr, "", entity));
}

// SAVECPLANE name: the active construction plane, one without a number, joins the part's planes
// under the name with the next number.
void ZVMLInterpreter::Run::DoSaveCPlane(std::string_view text) {
    ReadArgs(text, 1, 1);
    const std::string name = Text(0);
    ZVCPlane* plane = doc_.GetActiveCPlane();
    if (!plane) Fail("SAVECPLANE: the part has no active construction plane");
    if (plane->GetNumber() != 0) Fail("SAVECPLANE: the active construction plane is saved already");
    ZVDatabase* db = doc_.GetDatabase();
    if (!db) Fail("SAVECPLANE: the part has no database");
    plane->SetName(name.c_str());
    db->AddCPlane(plane);
    doc_.SetActiveCPlane(plane);
}

// SAVEDISPVIEW name: the active viewport's orientation becomes a display view of the part.
void ZVMLInterpreter::Run::DoSaveDispView(std::string_view text) {
    ReadArgs(text, 1, 1);
    const std::string name = Text(0);
    ActiveViewOnly();
    ApplyToViews([&](ZVMacroViews& v, ZVPartView& view) { return v.SaveDisplayView(view, name); },
                 "the display view cannot be saved", true);
}
