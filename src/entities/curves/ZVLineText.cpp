// ZVLine: display, macro export, verify text and browser rows.
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"

#include "display/ZVDisplayInsert.h"
#include "entities/object/ZVDoctorNode.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <string>

int ZVLine::AddToHDB(bool ref) { return AddGeometryToParent(ref); }

// The line's ends are stored in its own coordinates, so both are multiplied by GetMatrix() before
// the insert. The return value is the key of the inserted line.
long ZVLine::AddToHDB() const { return HC_KInsert_Line(start_ * GetMatrix(), end_ * GetMatrix()); }

long ZVLine::AddToHDB(int seg1, double t1, int seg2, double t2) const {
    ZVCoord a, b;
    // Result 76 still leaves a usable point and is accepted like 0. Any other result gives key 0,
    // and nothing is inserted.
    if (const int rc = ParentEvaluate(true, true, seg1, t1, &a); rc != 0 && rc != 76) return 0;
    if (const int rc = ParentEvaluate(true, true, seg2, t2, &b); rc != 0 && rc != 76) return 0;
    return HC_KInsert_Line(a, b);
}

std::string ZVLine::GetTypeString() const { return ZVWinApp::LoadString(302); }

int ZVLine::Export(ZVStdioFile* file, unsigned char flag, int option) {
    // Only flag 0 with an open file is handled here; every other call is left to the base class.
    if (flag != 0 || !file) return ZVEntity::Export(file, flag, option);
    // The coordinates are written as stored, without the matrix. A line whose matrix is not
    // identity therefore has the base class write first, and its code after the coordinates is 9
    // instead of 1.
    const bool placed = !GetMatrix().IsIdentity();
    if (placed) ZVEntity::Export(file, flag, option);
    const ZVLevel* level = GetLevel();
    auto n = [](double v) { return FormatMacroNumber(v, 0); };
    auto i = [](int v) { return std::to_string(v); };
    // The attributes as the user sees them (net colour, style, pen and width); the group code's high
    // byte is the group, its low byte the sub-group.
    const std::string text = "LINE " + n(start_.x()) + ", " + n(start_.y()) + ", " + n(start_.z()) + ", " +
                             n(end_.x()) + ", " + n(end_.y()) + ", " + n(end_.z()) + ", " + (placed ? "9" : "1") +
                             ", " + (level ? level->GetZVMLLevelName() : std::string()) + ", " +
                             i(GetNetColor()) + ", " + i(GetNetStyle()) + ", " + i(GetGroup() >> 8) + ", " +
                             i(GetGroup() & 0xFF) + ", " + i(GetNetPen()) + ", " + i(GetNetWidth()) + "\n\n";
    file->WriteString(text);
    return -1;
}

int ZVLine::OnVerifyEntity(std::string& text, int& line) {
    ZVEntity::OnVerifyEntity(text, line);
    AddVerifyValue(text, 590, Length(), line);
    // Each end is listed twice, first in world coordinates and then as converted by
    // WorldToCPlaneDisplay. The running line count goes through every call.
    const ZVCoord s = GetWorldStart(), e = GetWorldEnd();
    AddVerifyValues(text, 540, 548, 10, s, line);
    AddVerifyValues(text, 541, 551, 10, WorldToCPlaneDisplay(s), line);
    AddVerifyValues(text, 517, 548, 10, e, line);
    AddVerifyValues(text, 518, 551, 10, WorldToCPlaneDisplay(e), line);
    return 0;
}

int ZVLine::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    ZVEntity::AddToTree(node, item);
    // The pairs hold addresses, so the stored points are read in place. Each label becomes a row
    // under item, and the point's own rows hang below that new row.
    for (const auto& [label, p] : {std::pair<const char*, const ZVCoord*>{"Start", &start_}, {"End", &end_}}) {
        node->AddToTree(*p, node->InsertItem(label, item));
    }
    return 0;
}
