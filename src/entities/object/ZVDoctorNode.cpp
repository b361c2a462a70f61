#include "entities/object/ZVDoctorNode.h"

#include "base/ZVNumText.h"
#include "platform/objstore/GAtom.h"

#include <cstdio>

int ZVDoctorNode::InsertItem(const std::string& label, int parent) {
    rows_.push_back({label, {}, parent});
    return static_cast<int>(rows_.size()) - 1;
}

int ZVDoctorNode::InsertItem(const std::string& label, int parent, const char* value) {
    const int item = InsertItem(label, parent);
    rows_[item].value = value ? value : "";
    return item;
}

int ZVDoctorNode::InsertItem(const std::string& label, int parent, int value) {
    return InsertItem(label, parent, zv::FormatInt(value).c_str());
}

int ZVDoctorNode::InsertItem(const std::string& label, int parent, unsigned long value) {
    return InsertItem(label, parent, zv::FormatInt(static_cast<long long>(value)).c_str());
}

int ZVDoctorNode::InsertItem(const std::string& label, int parent, long value) {
    return InsertItem(label, parent, zv::FormatInt(value).c_str());
}

int ZVDoctorNode::InsertItem(const std::string& label, int parent, double value) {
    return InsertItem(label, parent, zv::FormatGeneral(value, 12).c_str());
}

void ZVDoctorNode::SetItemText(int item, int column, const std::string& text) {
    if (item < 0 || item >= static_cast<int>(rows_.size())) return;
    if (column == 0)
        rows_[item].label = text;
    else
        rows_[item].value = text;
}

int ZVDoctorNode::Find(const std::string& label, int parent) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].label == label && (parent == -2 || rows_[i].parent == parent)) return static_cast<int>(i);
    return -1;
}

std::vector<int> ZVDoctorNode::Children(int parent) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].parent == parent) out.push_back(static_cast<int>(i));
    return out;
}

std::string ZVDoctorNode::TreeText(const GAtom* atom) {
    if (!atom) return "NULL";
    char serial[24];
    std::snprintf(serial, sizeof serial, "%016llX", static_cast<unsigned long long>(atom->serial()));
    return atom->type().class_name() + " (0x" + serial + ")";
}
