#pragma once
// The group list: the part's groups with their number, name and sub-groups (how many, and which:
// the distinct sub-group numbers above 0 of the members, ascending). Read-only; the group list
// command shows it, and the selection by group shows it from its menu.
#include <QDialog>

#include <string>
#include <vector>

class ZVGroup;
class ZVPartDoc;
class ZVTreeCtrl;

class ZVGroupListDlg : public QDialog {
public:
    static constexpr unsigned kTemplate = 30245;
    static constexpr int kList = 1002;
    static constexpr unsigned kNumberHeader = 10728, kNameHeader = 10729, kCountHeader = 10730,
                              kListHeader = 10731;
    static constexpr int kColumnWidth = 100;

    struct Row {
        std::string number, name, subGroupCount, subGroups;
    };

    // `doc` (not owned; may be null: an empty list) outlives the dialog.
    explicit ZVGroupListDlg(ZVPartDoc* doc, QWidget* parent = nullptr);

    // One row per group, by group number.
    static std::vector<Row> Rows(ZVPartDoc* doc);
    // The distinct sub-group numbers above 0 of the group's members, ascending.
    static std::vector<int> SubGroups(const ZVGroup& group);

    // Shows the list for `doc`; the number of the group whose row was current when the user
    // pressed OK, 0 when none was or the list was cancelled.
    static int ChooseGroup(ZVPartDoc* doc, QWidget* parent = nullptr);
    // Makes this list the one the group selection shows (instead of its typed question).
    static void Register();
    // The number of the group of the current row (0 when none).
    int CurrentGroup() const;

    ZVTreeCtrl* List() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    ZVPartDoc* doc_;
    ZVTreeCtrl* list_ = nullptr;
    bool filled_ = false;
};
