// ZVArc: macro export, verify text, browser rows and modeller edges.
#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVLevel.h"
#include "entities/object/detail/ZVModellerReport.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/geometry/ZVModellerTransform.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cmath>

std::string ZVArc::GetTypeString() const { return ZVWinApp::LoadString(303); }

// The base export runs first and unconditionally, so with a null file or a non-zero flag its work
// is already done when this returns.
int ZVArc::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const ZVLevel* level = GetLevel();
    const std::string levelName = level ? level->GetZVMLLevelName() : std::string();
    // The attributes as the user sees them: net colour, style, pen and width.
    const std::string ints = std::to_string(GetNetColor()) + ", " + std::to_string(GetNetStyle()) + ", " +
                             std::to_string(GetGroup() >> 8) + ", " + std::to_string(GetGroup() & 0xFF) + ", " +
                             std::to_string(GetNetPen()) + ", " + std::to_string(GetNetWidth());
    std::string text;
    // The centre is written as 0,0,0 because the placement comes from the matrix block. A closed
    // arc takes the CIRCLE form, which has no angles; its stored sweep of 0 would give an ARC with
    // equal start and end.
    if (Closed()) {
        text = "CIRCLE 0,0,0, " + FormatMacroNumber(GetRadius(), 0) + ", 9, " + levelName + ", " + ints + "\n\n";
    } else {
        const double s = ZVMath::Normalize(GetSAngle()) * ZVMath::RadToDeg;
        // The sum is wrapped back into one turn, so the end may be the smaller number: start 270
        // and sweep 180 degrees give 450, written as 90.
        const double e = ZVMath::Normalize(GetSAngle() + GetDAngle()) * ZVMath::RadToDeg;
        text = "ARC 0,0,0, " + FormatMacroNumber(GetRadius(), 0) + ", " + FormatMacroNumber(s, 0) + ", " +
               FormatMacroNumber(e, 0) + ", 9, " + levelName + ", " + ints + "\n\n";
    }
    file->WriteString(text);
    return -1;
}

int ZVArc::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    // The sweep rows use this value and not the stored one, so a full circle is listed as 360
    // degrees instead of 0.
    const double d = GetDeltaAngle();
    AddVerifyValue(text, 539, GetRadius(), line);
    AddVerifyValue(text, 514, 2.0 * GetRadius(), line);
    const ZVCoord centre = GetWorldCenter();
    AddVerifyValues(text, 501, 548, 10, centre, line);
    AddVerifyValues(text, 502, 551, 10, centre, line);  // construction-plane display: world until planes exist
    const double start = ZVMath::Normalize(GetSAngle());
    AddVerifyValue(text, 542, start * ZVMath::RadToDeg, line);
    AddVerifyValue(text, 513, start, line);
    AddVerifyValue(text, 512, d * ZVMath::RadToDeg, line);
    AddVerifyValue(text, 513, d, line);
    AddVerifyValue(text, 519, ZVMath::Normalize(GetSAngle() + GetDAngle()) * ZVMath::RadToDeg, line);
    AddVerifyValue(text, 513, ZVMath::Normalize(GetSAngle() + d), line);
    // Parameters 0 and 1 are the two ends of the arc. LocalEvaluate answers in the entity's own
    // axes, hence the ToWorld calls before the points are listed.
    ZVCoord s, e;
    (void)LocalEvaluate(false, false, 1, 0.0, &s, nullptr, nullptr, nullptr);
    (void)LocalEvaluate(false, false, 1, 1.0, &e, nullptr, nullptr, nullptr);
    ToWorld(s);
    ToWorld(e);
    AddVerifyValues(text, 540, 548, 10, s, line);
    AddVerifyValues(text, 541, 551, 10, s, line);
    AddVerifyValues(text, 517, 548, 10, e, line);
    AddVerifyValues(text, 518, 551, 10, e, line);
    text += ZVWinApp::FormatString(593, {ZVWinApp::LoadString(Closed() ? 951 : 952)});
    text += "\r\n";
    return 0;
}

// The base's rows and the arc's own go under the new row, not under item. The angles are shown as
// stored, in radians, so a full circle has a delta of 0.
int ZVArc::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVArc", item);
    ZVEntity::AddToTree(node, row);
    node->InsertItem("Radius", row, GetRadius());
    node->InsertItem("Start Angle", row, GetSAngle());
    node->InsertItem("Delta Angle", row, GetDAngle());
    return 0;
}

// The circle is passed as an ellipse of ratio 1 about the local origin. Its major axis lies along
// local +X, so the edge's angles count from the same direction as the arc's.
int ZVArc::MakeEdge(ZVModellerShape& edge) const {
    return zv_entity_modeller::PlaceEdge(
        *this,
        ZVModellerEdgeMaker::Ellipse(ZVCoord(0, 0, 0), ZVCoord(0, 0, 1), ZVCoord(GetRadius(), 0, 0), 1.0, GetSAngle(),
                                     GetSAngle() + GetDAngle()),
        "api_mk_ed_ellipse", edge);
}

ZVArc* ZVArc::FromEdge(ZVStore& store, ZVBase* parent, const ZVEntityAttrib& attrib, const ZVModellerShape& edge) {
    // Checked before anything is made, so that a refused edge leaves the store as it was.
    const auto ellipse = ZVModellerEdgeQuery::EllipseData(edge);
    if (!ellipse || ellipse->ratio != 1.0 || !ZVModellerEdgeQuery::ParamRange(edge)) return nullptr;
    // Radius 1 and zero angles are placeholders that SetGeometryByEdge overwrites. It can still
    // fail on the frame or the net matrix, and then the new arc is given up. No backup is asked
    // for, as a new arc has no earlier geometry to keep.
    ZVArc* arc = store.create<ZVArc>(parent, attrib, 1.0, 0.0, 0.0);
    if (arc && !arc->SetGeometryByEdge(edge, true)) {
        g_forget(arc);
        return nullptr;
    }
    return arc;
}

bool ZVArc::SetGeometryByEdge(const ZVModellerShape& edge, bool noBackup) {
    const auto ellipse = ZVModellerEdgeQuery::EllipseData(edge);
    const auto range = ZVModellerEdgeQuery::ParamRange(edge);
    // The ratio is compared exactly, so an ellipse of ratio 0.999999 is refused too.
    if (!ellipse || !range || ellipse->ratio != 1.0) return false;
    // A reversed edge is the same circle traced the other way: with the normal negated the edge's own
    // range runs forwards on it, so the arc keeps the edge's points and direction.
    const ZVCoord normal = ZVModellerEdgeQuery::IsReversed(edge) ? -ellipse->normal : ellipse->normal;
    const ZVCoord& c = ellipse->centre;
    ZVMatrix frame;
    // X runs along the major axis, where the edge's parameter is 0, so its range can be stored
    // directly as arc angles. With normal (0,0,1) and major axis (5,0,0) the third point is offset
    // by (0,5,0); for a reversed edge by (0,-5,0).
    if (ZVMath::MatrixThreePoints(c, c + ellipse->majorAxis, c + normal.Cross(ellipse->majorAxis), frame) != 0)
        return false;
    frame *= ZVModellerTransform::OwnerTransform(edge);
    // The backup has to precede SetNetMatrix and the three assignments, or it would hold the new
    // values.
    if (!noBackup) backup_geometry();
    if (SetNetMatrix(frame, true) != 0) return false;
    radius_ = ellipse->majorAxis.Magnitude();
    start_ = range->lo;
    // A range covering a whole turn, such as PI/2 to 5*PI/2, normalises to 0, which is the stored
    // form of a full circle.
    sweep_ = ZVMath::Normalize(range->hi - range->lo);
    return true;
}
