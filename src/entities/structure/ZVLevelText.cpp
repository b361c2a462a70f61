/*
 * Writes a level out as text in three forms. Export produces macro commands that name the level
 * and its parent by handles from GetZVMLLevelName, TextOutA prints one line per level down the
 * hierarchy, and AddToTree fills a diagnostic tree with the fields, child levels and entities.
 * None of them changes the level.
 */
#include "entities/structure/ZVLevel.h"

#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVEntity.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"

#include <cstdio>

std::string ZVLevel::GetZVMLLevelName() const {
    // Full width so that handles never collide; the serial, not an address, so exports repeat.
    char buffer[40];
    // The handle takes 6 letters and 16 hex digits, 23 bytes with the terminator, so it fits the
    // buffer.
    std::snprintf(buffer, sizeof buffer, "hLevel%016llX", static_cast<unsigned long long>(serial()));
    return buffer;
}

// Returns -1 whether or not anything was written, so the result cannot be used to detect success.
int ZVLevel::Export(ZVStdioFile* file, unsigned char mode, int) {
    if (mode != 0 || !file) return -1;
    const std::string h = GetZVMLLevelName();
    const ZVLevel* parent = GetParentLevel();
    const std::string p = parent ? parent->GetZVMLLevelName() : std::string();
    // An inherited attribute is written as -1 in place of its stored byte, which keeps the
    // inheritance visible in the text.
    auto value = [](unsigned char v, unsigned char flags) {
        return flags == ZVAttrib::kInherit ? std::string("-1") : std::to_string(v);
    };
    // A top-level level leaves the parent field empty but keeps its comma, so later fields hold
    // their positions. With serial 26, name Walls and number 3, the LEVEL line starts: LEVEL
    // hLevel000000000000001A, , "Walls", 3. The descriptor is escaped because it stands between
    // quotes.
    std::string text = "CLEAR " + h + "\nHLEVEL " + h + "\nLEVEL " + h + ", " + p + ", \"" +
                       EscapeMacroString(descriptor_) + "\", " + std::to_string(number_) + ", " +
                       (displayed_ ? "1" : "0") + ", " + (selectable_ ? "1" : "0") + ", " +
                       (refDisplayed_ ? "1" : "0") + ", " + value(attrib_.GetColor(), attrib_.GetColorFlags()) +
                       ", " + value(attrib_.GetStyle(), attrib_.GetStyleFlags()) + ", " +
                       value(attrib_.GetPen(), attrib_.GetPenFlags()) + ", " +
                       value(attrib_.GetWidth(), attrib_.GetWidthFlags()) + "\n\n";
    file->WriteString(text);
    return -1;
}

void ZVLevel::TextOutA(ZVStdioFile& file) const {
    file.WriteString(10745, {GetLevelNumberString(), descriptor_, static_cast<long long>(entity_list_size())});
    // Each level prints itself before its children, so the listing runs depth first.
    for (ZVLevel* l : levels_.elements()) l->TextOutA(file);
}

int ZVLevel::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    const int data = node->InsertItem("Data", item);
    ZVBase::AddToTree(node, data);
    attrib_.AddToTree(node, data, "Attributes");
    node->InsertItem("Number", data, number_);
    node->InsertItem("Descriptor", data, descriptor_.c_str());
    node->InsertItem("Displayed", data, displayed_ ? 1 : 0);
    node->InsertItem("Selectable", data, selectable_ ? 1 : 0);
    node->InsertItem("RefDisplayed", data, refDisplayed_ ? 1 : 0);
    const std::vector<ZVLevel*> levels = levels_.elements();
    // The count row returned here becomes the parent of the child nodes, and it sits beside "Data"
    // under item, not inside it.
    const int l = node->InsertItem("Levels", item, static_cast<int>(levels.size()));
    for (const ZVLevel* c : levels) node->AddNode(l, c);
    const std::vector<ZVEntity*> list = entities();
    const int e = node->InsertItem("Entities", item, static_cast<int>(list.size()));
    for (const ZVEntity* c : list) node->AddNode(e, c);
    return 0;
}
