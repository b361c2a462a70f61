// ZVMLInterpreter's run: MODIFYENT, the edit a curve's modify sheet accepted, applied to the entity
// the edit command picked through the page's own model. Every value is read and checked before the
// entity changes, so that a refused statement leaves it as it was.
#include "app/commands/ZVModCurveModels.h"
#include "app/commands/ZVModPointListModels.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/object/ZVEntityMoves.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

struct Kind {
    const char* name;
    std::size_t values;
};
constexpr Kind kKinds[] = {{"LINE", 6}, {"POINT", 3}, {"ARC", 6}, {"ELLIPSE", 8}};
// The curves of a list of points: as many values as the entity has points, and the values after them.
constexpr const char* kListKinds[] = {"POLYLINE", "NURBS", "SPLINE"};
// More points than any curve a page edits holds.
constexpr std::size_t kMostListValues = 4 * 1000000 + 7;

}  // namespace

// MODIFYENT h, KIND, values.
void ZVMLInterpreter::Run::DoModifyEnt(std::string_view args) {
    ReadArgs(args, 2, 2 + kMostListValues);
    const zv_ptr<ZVEntity> entity = EntityArg(0);
    const std::string& kind = Name(1);
    for (const char* list : kListKinds)
        if (kind == list) {
            ModifyPointList(entity, kind);
            return;
        }
    const Kind* known = nullptr;
    for (const Kind& k : kKinds)
        if (kind == k.name) known = &k;
    if (!known) Fail(Which(1) + ": " + kind + " is not a kind of curve MODIFYENT changes");
    if (args_.size() != 2 + known->values)
        Fail(std::string(keyword_) + ": " + kind + " takes " + std::to_string(known->values) +
             " values, not " + std::to_string(args_.size() - 2));
    double v[8] = {};
    for (std::size_t i = 0; i < known->values; ++i) v[i] = Number(2 + i);

    if (known == &kKinds[0]) {
        auto* line = dynamic_cast<ZVLine*>(entity.get());
        if (!line) Fail(Which(0) + ": " + Name(0) + " is not a line");
        ZVModLineModel model(*line);
        model.Load();
        model.start = ZVCoord(v[0], v[1], v[2]);
        model.end = ZVCoord(v[3], v[4], v[5]);
        if (!model.Apply()) Fail(std::string(keyword_) + ": the line's ends must be finite and apart");
    } else if (known == &kKinds[2]) {
        auto* arc = dynamic_cast<ZVArc*>(entity.get());
        if (!arc) Fail(Which(0) + ": " + Name(0) + " is not an arc");
        ZVModArcModel model(*arc);
        model.Load();
        model.start = v[0];
        model.end = v[1];
        model.radius = v[2];
        model.centre = ZVCoord(v[3], v[4], v[5]);
        if (!model.Apply())
            Fail(std::string(keyword_) + ": the arc's radius must be positive and every value finite");
    } else if (known == &kKinds[3]) {
        auto* ellipse = dynamic_cast<ZVConic*>(entity.get());
        if (!ellipse || ellipse->GetType() != ZVConic::Ellipse)
            Fail(Which(0) + ": " + Name(0) + " is not an ellipse");
        ZVModEllipseModel model(*ellipse);
        model.Load();
        model.start = v[0];
        model.end = v[1];
        model.rotation = v[2];
        model.a = v[3];
        model.b = v[4];
        model.centre = ZVCoord(v[5], v[6], v[7]);
        if (!model.Apply())
            Fail(std::string(keyword_) + ": the ellipse's semi-axes must be positive and every value finite");
    } else {
        auto* point = dynamic_cast<ZVPoint*>(entity.get());
        if (!point) Fail(Which(0) + ": " + Name(0) + " is not a point");
        ZVModPointModel model(*point);
        model.Load();
        model.position = ZVCoord(v[0], v[1], v[2]);
        if (!model.Apply()) Fail(std::string(keyword_) + ": the point must be finite");
    }
    closeStep_ = true;  // one undo step, as OK of the sheet made
}

// MODIFYENT h, POLYLINE | NURBS | SPLINE, values: the count must be the entity's own. A NURBS curve
// and a spline may end with the world offset the page's Move took the whole curve by: it is applied
// before the points, which are the curve's own coordinates.
void ZVMLInterpreter::Run::ModifyPointList(const zv_ptr<ZVEntity>& entity, const std::string& kind) {
    const std::size_t values = args_.size() - 2;
    const auto wrongCount = [&](std::size_t points, std::size_t per, std::size_t after) {
        Fail(std::string(keyword_) + ": " + kind + " of " + std::to_string(points) + " points takes " +
             std::to_string(points * per + after) + " values" + (kind == "POLYLINE" ? "" : " (3 more after a move)") +
             ", not " + std::to_string(values));
    };
    // The offset at `first` onto the curve, as the page's Move made it.
    const auto move = [&](std::size_t first) {
        const ZVCoord offset(Number(first), Number(first + 1), Number(first + 2));
        if (!std::isfinite(offset.x()) || !std::isfinite(offset.y()) || !std::isfinite(offset.z()))
            Fail(std::string(keyword_) + ": the offset of the move must be finite");
        if (const int rc = ZVEntityMoves::Translate(*entity.get(), offset); rc != 0)
            Fail(std::string(keyword_) + ": the curve refused the move (code " + std::to_string(rc) + ")");
    };
    if (kind == "POLYLINE") {
        auto* polyline = dynamic_cast<ZVPolyline*>(entity.get());
        if (!polyline) Fail(Which(0) + ": " + Name(0) + " is not a polyline");
        ZVModPolylineModel model(*polyline);
        model.Load();
        const std::size_t n = model.vertices.size();
        if (values != 3 * n + 2) wrongCount(n, 3, 2);
        for (std::size_t i = 0; i < n; ++i)
            model.vertices[i] = ZVCoord(Number(2 + 3 * i), Number(3 + 3 * i), Number(4 + 3 * i));
        model.closed = Number(2 + 3 * n) != 0.0;
        model.filled = Number(3 + 3 * n) != 0.0;
        // Every vertex through the page's own step, the flags with the last.
        const std::vector<ZVCoord> wanted = model.vertices;
        for (std::size_t i = 0; i < n; ++i) {
            model.SetCurrent(static_cast<int>(i) + 1);
            model.vertex = wanted[i];
            if (!model.Apply()) Fail(std::string(keyword_) + ": the polyline's vertices must be finite");
        }
    } else if (kind == "NURBS") {
        auto* curve = dynamic_cast<ZVNURBSpline*>(entity.get());
        if (!curve) Fail(Which(0) + ": " + Name(0) + " is not a NURBS curve");
        ZVModNURBSModel model(*curve);
        model.Load();
        const std::size_t n = model.controls.size();
        if (values != 4 * n && values != 4 * n + 3) wrongCount(n, 4, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const double w = Number(5 + 4 * i);
            if (!std::isfinite(w) || w <= 0.0)
                Fail(std::string(keyword_) + ": the weight of control point " + std::to_string(i + 1) +
                     " must be above zero");
            model.controls[i] = ZVCoor4D(Number(2 + 4 * i), Number(3 + 4 * i), Number(4 + 4 * i), w);
        }
        for (std::size_t i = 0; i < 4 * n; ++i)
            if (!std::isfinite(Number(2 + i))) Fail(std::string(keyword_) + ": the control points must be finite");
        if (values == 4 * n + 3) move(2 + 4 * n);
        model.SetCurrent(1);
        if (!model.Apply()) Fail(std::string(keyword_) + ": the control points must be finite");
    } else {
        auto* spline = dynamic_cast<ZVSpline*>(entity.get());
        if (!spline) Fail(Which(0) + ": " + Name(0) + " is not a spline");
        ZVModSplineModel model(*spline);
        model.Load();
        const auto n = static_cast<std::size_t>(model.Count());
        if (values != 3 * n + 7 && values != 3 * n + 10) wrongCount(n, 3, 7);
        model.is3D = model.is3D || Number(8 + 3 * n) != 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            ZVCoord p(Number(2 + 3 * i), Number(3 + 3 * i), Number(4 + 3 * i));
            if (!model.is3D) p.z(0.0);
            model.nodes[i] = p;
        }
        if (model.closed) model.nodes.back() = model.nodes.front();
        model.startTangent = ZVCoord(Number(2 + 3 * n), Number(3 + 3 * n), Number(4 + 3 * n));
        model.endTangent = ZVCoord(Number(5 + 3 * n), Number(6 + 3 * n), Number(7 + 3 * n));
        if (values == 3 * n + 10) {
            // Refused before anything moves: the spline through these nodes must be possible.
            g_array<double> coeffs;
            if (!ZVModSplineModel::Compute(model.nodes, model.closed, model.is3D, true, true, model.startTangent,
                                           model.endTangent, coeffs))
                Fail(std::string(keyword_) + ": the spline cannot pass through these nodes with these tangents");
            move(2 + 3 * n + 7);
        }
        model.SetCurrent(1);
        if (!model.Apply()) Fail(std::string(keyword_) + ": " + model.message);
    }
    closeStep_ = true;
}
