#pragma once
// The entity count report: how many entities of each type a level or a part holds, in two count
// columns, one row per type that either column counts (in the order of the selection mask's type
// list). Read-only; it reopens where the user left it ("EntCount").
#include "dialog/framework/ZVStickyDialog.h"
#include "entities/document/database/ZVEntityCount.h"

#include <array>
#include <string>
#include <vector>

class ZVLevel;
class ZVPartDoc;
class ZVTreeCtrl;

class ZVEntCountDlg : public ZVStickyDialog {
public:
    static constexpr unsigned kTemplate = 30248;
    static constexpr int kList = 2543;
    static constexpr unsigned kTitle = 10553, kTypeHeader = 10554;
    // The count headers: the part form (header flag set) and the level form.
    static constexpr unsigned kPartFirst = 10555, kLevelFirst = 10556, kPartSecond = 10557,
                              kLevelSecond = 10558;

    using Row = std::array<std::string, 3>;  // type name, first count, second count

    // Both count tables are the caller's and outlive the dialog. `partForm` picks the headers.
    ZVEntCountDlg(const ZVEntityCounts* first, const ZVEntityCounts* second, bool partForm,
                  QWidget* parent = nullptr);

    // The rows the list shows.
    static std::vector<Row> Rows(const ZVEntityCounts& first, const ZVEntityCounts& second);

    // Counts a level's entities (on it, and with its sub-levels) or a part's (on the active level,
    // and in the whole part) and shows them.
    static void ShowLevelCounts(const ZVLevel* level);
    static void ShowPartCounts(ZVPartDoc* doc);
    // Makes the dialog the one the level commands' count shows.
    static void Register();

    ZVTreeCtrl* List() const { return list_; }

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeColumns();

    ZVTreeCtrl* list_ = nullptr;
    const ZVEntityCounts* first_;
    const ZVEntityCounts* second_;
    bool partForm_;
};
