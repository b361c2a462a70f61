// ZVSpline: macro export, verify text, browser rows and modeller edges.
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVSpline.h"
#include "entities/curves/detail/ZVFreeformCurve.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

std::string ZVSpline::GetTypeString() const { return ZVWinApp::LoadString(343); }

int ZVSpline::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVEntity::Export(file, flag, option);
    // The base export has already run at this point, so these cases leave out only the SPLINE
    // text.
    if (flag != 0 || !file) return -1;
    const char* form = closed_ ? (is3D_ ? "C3C" : "C2C") : (is3D_ ? "C3" : "C2");
    // Must agree with the block size behind LocalSegmentCount, since k * bs below indexes coeffs_
    // directly.
    const size_t bs = is3D_ ? 12 : 8;
    const int pieces = LocalSegmentCount();
    std::string text = "CLEAR adCoeffs\nDOUBLE adCoeffs[0]\nARRAY adCoeffs[" + std::to_string(coeffs_.size()) +
                       "] = { \\\n";
    // Writes one piece per text line. Each line but the last ends in a backslash that continues
    // the statement, and the last closes the brace; two 3D pieces give two lines of 12 numbers.
    for (int k = 0; k < pieces; ++k) {
        text += "\t";
        for (size_t j = 0; j < bs; ++j) {
            text += FormatMacroNumber(coeffs_[k * bs + j], 0);
            if (j + 1 < bs) text += ", ";
        }
        text += k + 1 < pieces ? ", \\\n" : " }\n\n";
    }
    // A missing level is written as an empty name, which keeps the later fields in their
    // positions.
    const ZVLevel* level = GetLevel();
    // Used below for the numeric fields; a group code of 515 (2 * 256 + 3), for example, comes out
    // as 2, 3.
    auto i = [](int v) { return std::to_string(v); };
    // The attributes as the user sees them (net colour, style, pen and width); the group code's high
    // byte is the group, its low byte the sub-group.
    text += std::string("SPLINE ") + form + ", adCoeffs, " + i(pieces) + ",9, " +
            (level ? level->GetZVMLLevelName() : std::string()) + ", " + i(GetNetColor()) + ", " + i(GetNetStyle()) +
            ", " + i(GetGroup() >> 8) + ", " + i(GetGroup() & 0xFF) + ", " + i(GetNetPen()) + ", " +
            i(GetNetWidth()) + "\n\n";
    file->WriteString(text);
    return -1;
}

int ZVSpline::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    text += ZVWinApp::FormatString(593, {ZVWinApp::LoadString(closed_ ? 951 : 952)});
    text += "\r\n";
    AddVerifyValue(text, 511, is3D_ ? 3 : 2, line);
    AddVerifyValue(text, 534, LocalSegmentCount(), line);
    // Lists the joints by evaluating the curve at each table entry, so three pieces give four
    // points, numbered from 1. Each point is shown twice, the second time converted to
    // construction plane display coordinates.
    for (size_t j = 0; j < params_.size(); ++j) {
        ZVCoord p;
        (void)Evaluate(false, false, 1, params_[j], nullptr, &p);
        text += ZVWinApp::FormatString(538, {static_cast<int>(j + 1)});
        text += "\r\n";
        AddVerifyValues(text, 0, 548, 10, p, line);
        AddVerifyValues(text, 0, 551, 10, WorldToCPlaneDisplay(p), line);
    }
    return 0;
}

int ZVSpline::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVSpline", item);
    ZVEntity::AddToTree(node, row);
    node->InsertItem("3D", row, is3D_ ? 1 : 0);
    node->InsertItem("Closed", row, closed_ ? 1 : 0);
    const int coeffRow = node->InsertItem("Coefficients", row);
    // The numbering runs flat through all blocks. In 3D, coefficient 17 is in the second piece (17
    // - 12 = 5), where it is the second y value, c2.
    for (size_t k = 0; k < coeffs_.size(); ++k)
        node->InsertItem("Coefficient " + std::to_string(k), coeffRow, coeffs_[k]);
    return 0;
}

int ZVSpline::MakeEdge(ZVModellerShape& edge) const {
    // Reset first, so a spline without coefficients returns 0 with an empty shape rather than the
    // caller's old one.
    edge = ZVModellerShape();
    if (coeffs_.empty()) return 0;
    g_array<ZVCoord> controls;
    g_array<double> knots;
    (void)GenerateNURBS(controls, knots);
    ZVModellerSpline spline;
    spline.degree = 3;
    spline.closed = closed_;
    spline.knots.assign(knots.begin(), knots.end());
    // Every control point gets the same weight of 1, as a polynomial cubic has no rational part.
    // The points are still in local coordinates, and the spline itself is passed along with them.
    for (const ZVCoord& c : controls) spline.controls.emplace_back(c, 1.0);
    return zv_freeform::MakeSplineEdge(*this, spline, edge);
}
