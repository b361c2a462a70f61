#pragma once
// One node of the database browser, without its window: the object it stands for and the rows
// that the object's AddToTree writes under it (label, column-1 value, parent row), so that the
// rows can be read back headless. The browser (dialog/dialogs/ZVDoctorView) turns the rows into tree
// items; a row added by AddNode stands for an object of its own and expands into that object's
// rows when the user opens it.
//
// The object is kept by its store's number and its serial, never by its address: rows live
// across the user's edits, undo and reloads, and an object that went since reads "NULL".
#include <cstdint>
#include <string>
#include <vector>

class GAtom;
class ZVCoor4D;
class ZVCoord;
class ZVCoord2D;
class ZVMatrix;

class ZVDoctorNode {
public:
    struct Row {
        std::string label;
        std::string value;  // column 1
        int parent = -1;    // -1: a top row
        // AddNode's rows: the object the row stands for (store number and serial, 0 for none).
        bool node = false;
        std::uint32_t store = 0;
        std::uint64_t serial = 0;
    };

    ZVDoctorNode() = default;
    // The node of an object (null: a node that reads "NULL" and has no rows).
    explicit ZVDoctorNode(const GAtom* object);

    // The object, looked up now: null when it is none or has gone (a ghost counts as gone).
    GAtom* Object() const;
    // The label of the node's own row: TreeText of the object as it is now.
    std::string Label() const;
    // Collects the object's rows afresh (the old ones go): a persistent object of the program
    // adds them through its AddToTree; other objects add none. The number of rows.
    std::size_t Expand();
    // Forgets the rows, as a collapsed node does.
    void Collapse() { rows_.clear(); }

    // Inserts a row with that label as the last child of `parent` (-1 for the top); its index.
    int InsertItem(const std::string& label, int parent);
    int InsertItem(const std::string& label, int parent, const char* value);
    int InsertItem(const std::string& label, int parent, int value);
    int InsertItem(const std::string& label, int parent, unsigned long value);
    int InsertItem(const std::string& label, int parent, long value);
    int InsertItem(const std::string& label, int parent, double value);  // "%.12g"
    void SetItemText(int item, int column, const std::string& text);
    // A row for an object of its own under `parent`, labelled with its TreeText; the browser
    // expands it into the object's rows. Nothing for a null object (-1).
    int AddNode(int parent, const GAtom* object);

    // The rows of the value types, under `parent`; each returns 0. A point: "X", "Y", "Z" (a 2-D
    // point "X", "Y"; a 4-D one adds "W"), with the components in column 1. A transform: a row
    // "Matrix" whose column 1 names the standard view of the identity ("Top") or of the one-value
    // form; an offset adds a row naming the view and the rows "Delta X", "Delta Y", "Delta Z"; the
    // 9-, 12- and 16-value forms add the nine rows "(0, 0)" ... "(2, 2)" of the 3 x 3 part, and
    // the last two the translation's "Delta" rows (the projective column is not shown).
    int AddToTree(const ZVCoord& point, int parent);
    int AddToTree(const ZVCoord2D& point, int parent);
    int AddToTree(const ZVCoor4D& point, int parent);
    int AddToTree(const ZVMatrix& matrix, int parent);

    const std::vector<Row>& Rows() const { return rows_; }
    // The first row with that label under `parent` (-2: anywhere); -1 when none.
    int Find(const std::string& label, int parent = -2) const;
    std::vector<int> Children(int parent) const;

    // "%s (0x%016llX)" with the registered type name and the store serial, "NULL" for none: the
    // text the browser shows for an atom (a stable name, never an address).
    static std::string TreeText(const GAtom* atom);
    // The object a row of AddNode stands for, looked up now; null when it has gone.
    static GAtom* Resolve(std::uint32_t store, std::uint64_t serial);

private:
    std::uint32_t store_ = 0;
    std::uint64_t serial_ = 0;
    std::vector<Row> rows_;
};
