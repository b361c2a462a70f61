// ZVEntity: verify text, macro export, cleaning and browser rows.
#include "entities/object/ZVCopious.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"

#include <cstdio>

int ZVEntity::OnVerifyEntity(std::string& text, int& line) {
    ZVBase::OnVerifyEntity(text, line);
    ZVBasicAttrib net;
    GetNetAttrib(net);
    // The colour is shown one higher than it is stored, so a stored 0 reads as 1.
    AddVerifyValue(text, 509, static_cast<int>(net.colour) + 1, line);
    AddVerifyValue(text, 537, static_cast<int>(net.pen), line);
    AddVerifyValue(text, 545, static_cast<int>(net.style), line);
    AddVerifyValue(text, 547, static_cast<int>(net.width), line);
    AddVerifyValue(text, 524, static_cast<unsigned long>(id_), line);
    // The group number sits above the low byte and the sub-group in it: 515 (0x0203) is group 2,
    // sub-group 3. The upper limit 33023 tested below is 128 * 256 + 255, the last code of group
    // 128.
    int group = group_ >> 8;
    int sub = group_ & 0xFF;
    // Codes of no group: below 256, sub-group 0, or a group number above 128.
    if (group_ < 256 || sub == 0 || group_ > 33023) {
        group = sub = 0;
    } else {
        const ZVDocumentContext* doc = GetDocumentContext();
        if (const char* name = doc ? doc->GetGroupName(group) : nullptr) {
            text += ZVWinApp::FormatString(10789, {name});
            text += "\r\n";
        } else {
            // Without a document, or without a name for the group in it, the entity reports as
            // ungrouped; both rows are still written, as 0 and 0.
            group = sub = 0;
        }
    }
    AddVerifyValue(text, 10790, group, line);
    AddVerifyValue(text, 10791, sub, line);
    return 0;
}

int ZVEntity::Export(ZVStdioFile* file, unsigned char flag, int) {
    if (flag != 0 || !file) return -1;
    double v[16];
    GetMatrix().GetValues(v);
    // Skips values 3, 7, 11 and 15, the last of each row of four, which leaves four rows of three
    // for the twelve-element array.
    const int order[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
    std::string n[12];
    for (int i = 0; i < 12; ++i) n[i] = FormatMacroNumber(v[order[i]], 0);
    const std::string pad = "                      ";
    std::string text = "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {";
    for (int row = 0; row < 4; ++row) {
        if (row > 0) text += pad;
        text += n[row * 3] + ", " + n[row * 3 + 1] + ", " + n[row * 3 + 2];
        // The backslash carries the array on to the next text line; the last row closes the brace
        // instead.
        text += row < 3 ? ", \\\n" : "}\n";
    }
    text += "MATRIXA 9, adValues\n\n";
    file->WriteString(text);
    return -1;
}

bool ZVEntity::OnCleanObject(std::string& log) {
    const ZVBase* parent = Parent();
    std::string levelName, levelNumber;
    (void)GetLevelLabel(levelName, levelNumber);
    char id[16];
    std::snprintf(id, sizeof id, "%lu", static_cast<unsigned long>(id_));
    // An entity without a level (in a layout, or not yet placed) logs an empty level.
    log += GetTypeString() + ":\tID: " + id +
           "\tParent: " + (parent ? parent->GetTypeString() : std::string()) + "\tLevel: " + levelName +
           " [" + levelNumber + "]\r\n";
    // The log line is written before this call, so an entity whose base cleaning fails is still
    // named in the log, while its geometry, matrix and attributes are left alone.
    if (!ZVBase::OnCleanObject(log)) return false;
    backup_geometry();
    if (matrix_) matrix_->OnCleanObject(log);
    attrib_.OnCleanObject(log);
    return true;
}

int ZVEntity::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int row = node->InsertItem("ZVEntity", item);
    ZVBase::AddToTree(node, row);
    node->InsertItem("Unique ID", row, static_cast<unsigned long>(id_));
    node->AddToTree(GetMatrix(), row);
    attrib_.AddToTree(node, row, "Attributes");
    char control[16];
    std::snprintf(control, sizeof control, "0x%X", static_cast<unsigned>(refControl_));
    node->InsertItem("RefControl", row, control);
    node->InsertItem("Group", row, static_cast<int>(group_));
    // Takes GAtom pointers so that one helper serves all three link lists; the calls below build
    // such a vector from each list's own pointer type. An empty list still gets its label row.
    auto list = [&](const char* label, const std::vector<GAtom*>& atoms) {
        const int r = node->InsertItem(label, row);
        for (GAtom* a : atoms) node->InsertItem(ZVDoctorNode::TreeText(a), r);
    };
    const std::vector<ZVCopious*> copious = links().copious.elements();
    list("Copious", {copious.begin(), copious.end()});
    const std::vector<ZVBase*> refs = links().references.elements();
    list("References", {refs.begin(), refs.end()});
    const std::vector<ZVBase*> ext = links().extRefs.elements();
    list("External Refs", {ext.begin(), ext.end()});
    const int hl = node->InsertItem("Highlight", row);
    const std::vector<std::uint16_t> stack = HighlightStack();
    // Each entry packs two numbers, shown low byte first: 770 (0x0302) appears as "2 - 3",
    // labelled with its index in the stack.
    for (std::size_t i = 0; i < stack.size(); ++i)
        node->InsertItem(std::to_string(i), hl,
                         (std::to_string(stack[i] & 0xFF) + " - " + std::to_string(stack[i] >> 8)).c_str());
    node->InsertItem("Selectable", row, selectable_ ? 1 : 0);
    node->InsertItem("Suppressed", row, suppressed_ ? 1 : 0);
    return 0;
}
