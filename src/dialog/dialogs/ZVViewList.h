#pragma once
// The list of a part's display views or construction planes: the eight standard ones (numbers 1
// to 8) and the part's own (from 9), to choose one, rename or delete the part's own, renumber
// them without gaps, or ask for a new one. The list's rules are plain functions over the part;
// the dialog shows them and runs them on its buttons. Every change is one undo step.
#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class ZVNamedPlane;
class ZVPartDoc;

namespace ZVViewListRules {
inline constexpr int kStandardCount = 8;

struct Entry {
    std::string text;
    unsigned long number = 0;
};

// The number the list starts on: the active construction plane's, or the display view the active
// view shows; -1 when there is none.
long CurrentNumber(const ZVPartDoc& doc, bool planes);
// The part's own items in list order (by number).
std::vector<ZVNamedPlane*> UserItems(const ZVPartDoc& doc, bool planes);
// The eight standard entries, then the part's own; `selected` is the entry whose number is the
// current number (-1 when none is).
std::vector<Entry> Entries(const ZVPartDoc& doc, bool planes, int& selected);
// Whether the entry at a list index is one of the part's own.
inline bool IsUserEntry(int index) {
    return index >= kStandardCount;
}

// The actions, each one undo step of the document; false (nothing changed, no step) when the
// index is not one of the part's own items or there is nothing to do.
bool Rename(ZVPartDoc& doc, bool planes, int index, const std::string& name);
bool Delete(ZVPartDoc& doc, bool planes, int index);
// Numbers the part's own items 9, 10, 11 ... in their order.
bool Renumber(ZVPartDoc& doc, bool planes);
}  // namespace ZVViewListRules

class ZVViewList : public QDialog {
public:
    static constexpr unsigned kTemplateId = 30056;
    static constexpr int kNew = 1140;  // the result that asks for a new item
    static constexpr int kListId = 1606, kRenameId = 1604, kDeleteId = 1144, kRenumberId = 1605;
    static constexpr unsigned kEntryPlane = 346, kEntryView = 347, kPlanesTitle = 299;
    static constexpr unsigned kRenamePlaneTitle = 10947, kRenameViewTitle = 10681;

    ZVViewList(ZVPartDoc* doc, bool planes, QWidget* parent = nullptr);
    // Makes the display-view list the one the viewports' display-view change shows.
    static void Register();

    // After OK: the chosen list index, and its item number through the map.
    int chosen = 0;
    std::map<int, unsigned long> numbers;
    unsigned long ChosenNumber() const;

    QListWidget* List() const { return list_; }
    QPushButton* RenameButton() const { return rename_; }
    QPushButton* DeleteButton() const { return delete_; }

    void accept() override;
    void OnRename();
    void OnDelete();
    void OnRenumber();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void OnSelChange();

    ZVPartDoc* doc_;
    bool planes_;
    QListWidget* list_ = nullptr;
    QPushButton* rename_ = nullptr;
    QPushButton* delete_ = nullptr;
    bool initialised_ = false;
};
