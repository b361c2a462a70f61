// ZVNURBSpline: macro export, verify text, browser rows and modeller edges.
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/detail/ZVFreeformCurve.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

std::string ZVNURBSpline::GetTypeString() const { return ZVWinApp::LoadString(306); }

// The base writes its part before the mode check, so a nonzero flag still gets the base output and
// nothing more. In mode 0 the knots, coordinates and weights are written as named arrays first,
// because the closing command refers to them by those names.
int ZVNURBSpline::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    auto n = [](double v) { return FormatMacroNumber(v, 0); };
    auto i = [](int v) { return std::to_string(v); };
    std::string text = "CLEAR adKnots\nDOUBLE adKnots[0]\nARRAY adKnots[" + i(static_cast<int>(knots_.size())) + "] = {";
    for (size_t k = 0; k < knots_.size(); ++k) text += (k ? ", " : "") + n(knots_[k]);
    // The declared size counts numbers, not points: 4 controls declare 12 values. The backslash
    // carries the statement on to the next line, so it follows the separating commas but not the
    // last triple.
    text += "}\n\nCLEAR adCtrlPnts\nDOUBLE adCtrlPnts[0]\nARRAY adCtrlPnts[" +
            i(static_cast<int>(3 * controls_.size())) + "] = { \\";
    // The coordinates go out as stored, not multiplied by the weight; the weights follow in an
    // array of their own, in the same order.
    for (size_t k = 0; k < controls_.size(); ++k) {
        const ZVCoor4D& c = controls_[k];
        text += "\n\t" + n(c.x()) + ", " + n(c.y()) + ", " + n(c.z());
        if (k + 1 < controls_.size()) text += ", \\";
    }
    text += "}\n\nCLEAR adWeights\nDOUBLE adWeights[0]\nARRAY adWeights[" + i(static_cast<int>(controls_.size())) +
            "] = {";
    for (size_t k = 0; k < controls_.size(); ++k) text += (k ? ", " : "") + n(controls_[k].w());
    // The level may be null, in which case its name is written as empty text and the commas keep
    // their places. A group code of 0x0203 is written as the two fields 2 and 3.
    const ZVLevel* level = GetLevel();
    // The attributes as the user sees them (net colour, style, pen and width); the group code's high
    // byte is the group, its low byte the sub-group.
    text += "}\n\nNURBSCTRLPNTS " + i(degree_) + ", " + i(rational_ ? 1 : 0) + ", " + i(closed_ ? 1 : 0) + ", " +
            i(closed_ ? 1 : 0) + ", 0, 0, 0, 1, adKnots, adCtrlPnts, adWeights, \\\n              9, " +
            (level ? level->GetZVMLLevelName() : std::string()) + ", " + i(GetNetColor()) + ", " + i(GetNetStyle()) +
            ", " + i(GetGroup() >> 8) + ", " + i(GetGroup() & 0xFF) + ", " + i(GetNetPen()) + ", " +
            i(GetNetWidth()) + "\n\n";
    file->WriteString(text);
    return -1;
}

// The counter line is shared with the base and with the value helpers, so the order of the calls
// decides the numbering. The degree row is formatted with the counter as the base left it, and
// only then is the counter advanced.
int ZVNURBSpline::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    text += ZVWinApp::FormatString(593, {ZVWinApp::LoadString(closed_ ? 951 : 952)});
    text += "\r\n";
    text += ZVWinApp::FormatString(10404, {degree_, line});
    text += "\r\n";
    ++line;
    for (size_t k = 0; k < controls_.size(); ++k) {
        text += ZVWinApp::FormatString(510, {static_cast<int>(k)});
        text += "\r\n";
        const ZVCoor4D& c = controls_[k];
        AddVerifyValues(text, 0, 548, 10, ZVCoord(c.x(), c.y(), c.z()), line);
        AddVerifyValue(text, 546, c.w(), line);
    }
    for (size_t k = 0; k < knots_.size(); ++k) {
        text += ZVWinApp::FormatString(525, {static_cast<int>(k)});
        text += "\r\n";
        AddVerifyValue(text, 526, knots_[k], line);
    }
    return 0;
}

// Everything hangs below one new row: the base's rows, the flags, then a branch for the controls
// and one for the knots. The labels count from 0, like the array indices.
int ZVNURBSpline::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVNURBSpline", item);
    ZVEntity::AddToTree(node, row);
    node->InsertItem("Degree", row, degree_);
    node->InsertItem("Rational", row, rational_ ? 1 : 0);
    node->InsertItem("Closed", row, closed_ ? 1 : 0);
    const int controlRow = node->InsertItem("Control Points", row);
    for (size_t k = 0; k < controls_.size(); ++k) {
        node->AddToTree(controls_[k], node->InsertItem("Control Point (4D) " + std::to_string(k), controlRow));
    }
    const int knotRow = node->InsertItem("Knots", row);
    for (size_t k = 0; k < knots_.size(); ++k) node->InsertItem("Knot " + std::to_string(k), knotRow, knots_[k]);
    return 0;
}

// The edge is emptied first, so a curve without controls returns 0 with an empty shape. A caller
// has to look at the edge as well as the result to know whether there is a curve.
int ZVNURBSpline::MakeEdge(ZVModellerShape& edge) const {
    edge = ZVModellerShape();
    if (controls_.empty()) return 0;
    ZVModellerSpline spline;
    spline.degree = degree_;
    spline.rational = rational_;
    spline.closed = closed_;
    // The class keeps a single closed flag, so the modeller's closed and periodic flags both come
    // from it and agree.
    spline.periodic = closed_;
    spline.knots.assign(knots_.begin(), knots_.end());
    spline.controls.assign(controls_.begin(), controls_.end());
    return zv_freeform::MakeSplineEdge(*this, spline, edge);
}
