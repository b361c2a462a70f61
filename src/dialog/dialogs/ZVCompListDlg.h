#pragma once
// The composite list: the names the part's composites carry, each with the number of composites
// of that name (composites without a name are left out). Read-only.
#include <QDialog>

#include <string>
#include <utility>
#include <vector>

class ZVPartDoc;
class ZVTreeCtrl;

class ZVCompListDlg : public QDialog {
public:
    static constexpr unsigned kTemplate = 30236;
    static constexpr int kList = 1002;
    static constexpr unsigned kNameHeader = 10732, kCountHeader = 10733;
    static constexpr int kNameWidth = 250, kCountWidth = 150;

    // `doc` (not owned; may be null: an empty list) outlives the dialog.
    explicit ZVCompListDlg(ZVPartDoc* doc, QWidget* parent = nullptr);

    // One row per distinct name, ordered by name: the name and how many composites carry it.
    static std::vector<std::pair<std::string, int>> Rows(ZVPartDoc* doc);

    ZVTreeCtrl* List() const { return list_; }

    // Makes the dialog the composite list command's, modal over the main window.
    static void Register();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();

    ZVPartDoc* doc_;
    ZVTreeCtrl* list_ = nullptr;
    bool filled_ = false;
};
