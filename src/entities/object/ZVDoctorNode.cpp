/*
 * Builds a tree as a flat list of rows, each naming its parent by index. Expand resolves the
 * stored object and passes this node to its AddToTree, which can call back into InsertItem,
 * AddNode and the value-type overloads here. Each insertion appends through the two-argument
 * InsertItem and returns the new row's index, which the caller then uses as the parent for rows
 * beneath it. Those indices hold until Expand or Collapse clears the list.
 */
#include "entities/object/ZVDoctorNode.h"

#include "base/ZVNumText.h"
#include "core/ZVCoor4D.h"
#include "core/ZVCoord.h"
#include "core/ZVCoord2D.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVBase.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/ZVStore.h"

#include <cstdio>

// An object outside any molecule leaves both numbers at 0, so the node behaves like one made from
// null.
ZVDoctorNode::ZVDoctorNode(const GAtom* object) {
    if (object && object->molecule()) {
        store_ = object->molecule()->number();
        serial_ = object->serial();
    }
}

GAtom* ZVDoctorNode::Object() const {
    return Resolve(store_, serial_);
}

std::string ZVDoctorNode::Label() const {
    return TreeText(Object());
}

std::size_t ZVDoctorNode::Expand() {
    rows_.clear();
    // The cast yields null both for an object that has gone and for one that is not a ZVBase, so
    // either way the list stays empty. The parent -1 puts the object's rows at the top.
    if (const auto* base = dynamic_cast<const ZVBase*>(Object())) (void)base->AddToTree(this, -1);
    return rows_.size();
}

GAtom* ZVDoctorNode::Resolve(std::uint32_t store, std::uint64_t serial) {
    // Serial 0 marks "no object" and is answered without asking the store.
    return serial == 0 ? nullptr : ZVStore::live_atom(store, serial);
}

int ZVDoctorNode::AddNode(int parent, const GAtom* object) {
    if (!object) return -1;
    const int item = InsertItem(TreeText(object), parent);
    // Taken after the insertion because push_back may move the rows; a further insertion would
    // invalidate this reference too.
    Row& row = rows_[item];
    row.node = true;
    if (object->molecule()) row.store = object->molecule()->number();
    row.serial = object->serial();
    return item;
}

// ---- the value types

int ZVDoctorNode::AddToTree(const ZVCoord& point, int parent) {
    InsertItem("X", parent, point.x());
    InsertItem("Y", parent, point.y());
    InsertItem("Z", parent, point.z());
    return 0;
}

int ZVDoctorNode::AddToTree(const ZVCoord2D& point, int parent) {
    InsertItem("X", parent, point.x());
    InsertItem("Y", parent, point.y());
    return 0;
}

int ZVDoctorNode::AddToTree(const ZVCoor4D& point, int parent) {
    InsertItem("X", parent, point.x());
    InsertItem("Y", parent, point.y());
    InsertItem("Z", parent, point.z());
    InsertItem("W", parent, point.w());
    return 0;
}

// The count of stored values selects the form, and with it where the view code, the 3 x 3 part and
// the offsets lie.
int ZVDoctorNode::AddToTree(const ZVMatrix& matrix, int parent) {
    const int row = InsertItem("Matrix", parent);
    const std::span<const double> v = matrix.StoredValues();
    auto viewName = [](double code) { return std::string(ZVMatrix::ViewName(static_cast<int>(code))); };
    auto deltas = [&](std::size_t first) {
        InsertItem("Delta X", row, v[first]);
        InsertItem("Delta Y", row, v[first + 1]);
        InsertItem("Delta Z", row, v[first + 2]);
    };
    // Element (i, j) of the 3 x 3 part sits at i * stride + j.
    auto rotation = [&](std::size_t stride) {
        // With stride 3, element (1, 2) is v[5]; with stride 4 it is v[6], since each group of
        // four ends in a value that is skipped.
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
                InsertItem("(" + std::to_string(i) + ", " + std::to_string(j) + ")", row, v[i * stride + j]);
    };
    switch (v.size()) {
        case 0:
            SetItemText(row, 1, "Top");
            break;
        case 1:
            SetItemText(row, 1, viewName(v[0]));
            break;
        case 3:
            InsertItem("Top", row);
            deltas(0);
            break;
        // The view code comes first, so the offsets are v[1] to v[3].
        case 4:
            InsertItem(viewName(v[0]), row);
            deltas(1);
            break;
        case 9:
            rotation(3);
            break;
        case 12:
            rotation(3);
            deltas(9);
            break;
        // The offsets are v[12] to v[14]; v[3], v[7], v[11] and v[15] get no row.
        case 16:
            rotation(4);
            deltas(12);
            break;
        default:
            break;  // a damaged form shows only its row
    }
    return 0;
}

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
    // The formatted text is a temporary that lives until the call returns, long enough for the row
    // to copy it.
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
    // An index outside the list is ignored, including the -1 that AddNode returns for a null
    // object.
    if (item < 0 || item >= static_cast<int>(rows_.size())) return;
    if (column == 0)
        rows_[item].label = text;
    else
        rows_[item].value = text;
}

int ZVDoctorNode::Find(const std::string& label, int parent) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].label == label && (parent == -2 || rows_[i].parent == parent))
            return static_cast<int>(i);
    return -1;
}

// Direct children only, in the order they were inserted.
std::vector<int> ZVDoctorNode::Children(int parent) const {
    std::vector<int> out;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].parent == parent) out.push_back(static_cast<int>(i));
    return out;
}

std::string ZVDoctorNode::TreeText(const GAtom* atom) {
    if (!atom) return "NULL";
    // Sixteen hex digits and the terminator need 17 bytes. Serial 255 becomes 00000000000000FF.
    char serial[24];
    std::snprintf(serial, sizeof serial, "%016llX", static_cast<unsigned long long>(atom->serial()));
    return atom->type().class_name() + " (0x" + serial + ")";
}
