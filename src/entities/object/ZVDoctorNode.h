#pragma once
// Stand-in for the diagnostic browser node until the workspace panes bring the tree view: it
// keeps the rows that AddToTree writes (label, column-1 value, parent row) so that they can be
// read back headless. The browser's own node replaces it and keeps these helper names.
#include <cstdint>
#include <string>
#include <vector>

class GAtom;

class ZVDoctorNode {
public:
    struct Row {
        std::string label;
        std::string value;  // column 1
        int parent = -1;    // -1: a top row
    };

    // Inserts a row with that label as the last child of `parent` (-1 for the top); its index.
    int InsertItem(const std::string& label, int parent);
    int InsertItem(const std::string& label, int parent, const char* value);
    int InsertItem(const std::string& label, int parent, int value);
    int InsertItem(const std::string& label, int parent, unsigned long value);
    int InsertItem(const std::string& label, int parent, long value);
    int InsertItem(const std::string& label, int parent, double value);  // "%.12g"
    void SetItemText(int item, int column, const std::string& text);

    const std::vector<Row>& Rows() const { return rows_; }
    // The first row with that label under `parent` (-2: anywhere); -1 when none.
    int Find(const std::string& label, int parent = -2) const;
    std::vector<int> Children(int parent) const;

    // "%s (0x%016llX)" with the registered type name and the store serial, "NULL" for none: the
    // text the browser shows for an atom (a stable name, never an address).
    static std::string TreeText(const GAtom* atom);

private:
    std::vector<Row> rows_;
};
