// ZVInstSheetRules: the drawing-view sheet's rules without its window.
#include "dialog/options/ZVInstSheetRules.h"

#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <numbers>

namespace ZVInstSheetRules {

namespace {
// Standard views 1 to 8 take their names from consecutive texts, so view 3 reads text 350; a new
// text must not break that run.
constexpr unsigned kRow = 347, kFirstViewName = 348;

// Degrees to radians, folded into one turn. The fmod calls drop whole turns but keep the sign, so
// a negative rest gets a turn added: 450 becomes pi/2, and -90 becomes -pi/2, then 3pi/2. An
// infinite or NaN angle comes out as NaN, so callers test for a finite value.
double Radians(double degrees) {
    double r = std::fmod(std::fmod(degrees, 360.0) * std::numbers::pi / 180.0, 2 * std::numbers::pi);
    if (r < 0) r += 2 * std::numbers::pi;
    return r;
}

// Numbers 1 to 8 resolve to the standard views before the database is asked, so a part's own view
// with such a number cannot be reached here. Null when the part has no database.
const ZVDispView* ViewOf(const ZVPartDoc& doc, unsigned number) {
    if (number >= 1 && number <= 8) return ZVStandardViews::DispView(number);
    const ZVDatabase* db = doc.GetDatabase();
    return db ? db->GetDispView(number) : nullptr;
}
}  // namespace

std::vector<ViewRow> ViewRows(const ZVPartDoc& doc) {
    std::vector<ViewRow> rows;
    for (unsigned n = 1; n <= 8; ++n) {
        const std::string name = ZVWinApp::LoadString(kFirstViewName + n - 1);
        rows.push_back({ZVWinApp::FormatString(kRow, {n, name.c_str()}), name, n});
    }
    // A part without a database still offers the standard views.
    if (const ZVDatabase* db = doc.GetDatabase())
        for (const ZVDispView* v : db->dispview_list().elements()) {
            if (!v) continue;
            const unsigned n = static_cast<unsigned>(v->GetNumber());
            rows.push_back({ZVWinApp::FormatString(kRow, {n, v->GetName()}), v->GetName(), n});
        }
    return rows;
}

// Rendering 4 enables the thread list but not the tangent check; rendering 1 enables neither.
Enabled RenderingRule(int rendering) {
    return {rendering > 1, rendering == 2 || rendering == 3};
}

int ThreadIndexOf(int threadRendering) {
    return threadRendering >= 0 && threadRendering <= 4 ? threadRendering + 1 : 0;
}

int ThreadRenderingOf(int index) {
    return index >= 1 && index <= 5 ? index - 1 : -1;
}

Values ValuesOf(const ZVDrawInst& inst) {
    Values v;
    v.name = inst.GetName();
    const double degrees = inst.GetRotation() * 180.0 / std::numbers::pi;
    // The round trip through Radians folds the angle, so a stored -90 degrees shows as 270.
    v.rotationDegrees = std::isfinite(degrees) ? Radians(degrees) * 180.0 / std::numbers::pi : 0.0;
    v.scale = inst.GetScale();
    v.includeAll = inst.IsAllModelGeometryIncluded();
    v.drawBorder = inst.IsBorderShown();
    v.tangentLines = inst.ShowTangentLines();
    v.rendering = inst.GetRendering();
    v.threadIndex = ThreadIndexOf(inst.GetThreadRendering());
    v.preciseDisplay = inst.GetPHLV5Display();
    v.preciseOutput = inst.GetPHLV5();
    v.curveResolution = inst.GetPHLCurveRes();
    return v;
}

ZVDrawInst* CreateDrawInst(ZVPartDoc& doc, const Values& values) {
    const ZVDispView* view = values.view ? ViewOf(doc, *values.view) : nullptr;
    if (!view || !view->GetPlane()) return nullptr;
    // Tested before anything is created, so these refusals leave nothing behind. NaN needs the
    // isfinite test, since it also fails "<= 0".
    if (!std::isfinite(values.scale) || values.scale <= 0.0 || !std::isfinite(values.rotationDegrees))
        return nullptr;
    ZVDrawInst* inst =
        doc.GetGDoc().create<ZVDrawInst>(Radians(values.rotationDegrees), ZVMatrix(), 1.0,
                                         values.tangentLines ? 1 : 0, std::string(view->GetName()));
    // Looking along the view, then at the scale: the view matrix takes both.
    if (!inst->SetViewMatrix(view->GetPlane()->GetMatrix()) || !inst->SetScale(values.scale)) {
        // The view already exists in the document's store here, so it must be dropped before null
        // is returned.
        g_forget(inst);
        return nullptr;
    }
    inst->SetPHLV5Display(values.preciseDisplay);
    inst->SetPHLV5(values.preciseOutput);
    (void)inst->SetPHLCurveRes(values.curveResolution);
    inst->ShowBorder(values.drawBorder);
    inst->IncludeAllModelGeometry(values.includeAll);
    (void)inst->SetThreadRendering(ThreadRenderingOf(values.threadIndex));
    if (const ZVDatabase* db = doc.GetDatabase())
        for (ZVLevel* level : db->level_list().elements()) (void)inst->add_level(level);
    return inst;
}

// The chosen view comes first because it holds the one refusal: returning false must happen before
// any value has been set.
bool Apply(ZVDrawInst& inst, const Values& values, bool deleteTagged) {
    if (values.view) {
        const ZVDispView* view = ViewOf(*inst.GetDocument(), *values.view);
        if (view && view->GetPlane()) {
            if (inst.HasTaggedEntities()) {
                if (!deleteTagged) return false;
                inst.DeleteTagged();
            }
            // Read before the matrix is replaced, so that the view can be put back on the same
            // centre afterwards.
            const ZVCoord centre = inst.GetViewCenter();
            if (inst.SetViewMatrix(view->GetPlane()->GetMatrix())) inst.SetViewCenter(centre);
        }
    }
    if (std::isfinite(values.rotationDegrees)) {
        // Folded before comparing, so 450 typed on a view at a quarter turn counts as no change.
        const double radians = Radians(values.rotationDegrees);
        if (ZVMath::CompareDoubles(radians, inst.GetRotation()) != 0)
            inst.SetPosition(nullptr, &radians, false);
    }
    // A scale that is zero, negative or not finite is passed over, and the remaining values are
    // still applied.
    if (std::isfinite(values.scale) && values.scale > 0.0 &&
        ZVMath::CompareDoubles(values.scale, inst.GetScale()) != 0)
        (void)inst.SetScale(values.scale);
    if (values.includeAll != inst.IsAllModelGeometryIncluded())
        inst.IncludeAllModelGeometry(values.includeAll);
    if (values.drawBorder != inst.IsBorderShown()) inst.ShowBorder(values.drawBorder);
    if (values.tangentLines != inst.ShowTangentLines()) inst.SetTangentLines(values.tangentLines);
    (void)inst.SetRendering(values.rendering);
    (void)inst.SetThreadRendering(ThreadRenderingOf(values.threadIndex));
    if (values.preciseDisplay != inst.GetPHLV5Display()) inst.SetPHLV5Display(values.preciseDisplay);
    if (values.preciseOutput != inst.GetPHLV5()) inst.SetPHLV5(values.preciseOutput);
    (void)inst.SetPHLCurveRes(values.curveResolution);
    return true;
}

}  // namespace ZVInstSheetRules
