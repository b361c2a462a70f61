#pragma once
// The level picker of attribute pages and options dialogs: a tree combo filled with the part's
// levels (those of the active layout in layout mode), in which the user picks a level or types a
// level number, a level name or, in multiple mode, a list of level numbers ("1,3,5-7").
//
// Two sources hold the value: a choice in the tree (or SetLevel/SetLevels) fills the chosen levels,
// typing empties them so that the text is read when the value is asked for. Reading typed text
// makes a missing level only inside a command's transaction (ZVWinApp::DBLocked), except through
// CreateLevel, which always makes it. The rules are the static functions, usable without a window.
#include "dialog/trees/ZVTreeComboBox.h"
#include "platform/objstore/ptr_set_base.h"

#include <string>
#include <vector>

class ZVLevel;
class ZVPartDoc;

class ZVLevelCombo : public ZVTreeComboBox {
public:
    // Data roles of a level's tree item besides the level itself (ZVTreeCtrlCombo::kDataRole):
    // its state image (0-2) and its overlay (1 for the active level, else 0).
    static constexpr int kImageRole = Qt::UserRole + 1;
    static constexpr int kOverlayRole = Qt::UserRole + 2;

    // `document` is not owned and outlives the combo; null gives an empty picker.
    ZVLevelCombo(ZVPartDoc* document, bool multipleLevels, QWidget* parent = nullptr);
    ~ZVLevelCombo() override;

    // The level text shown and resolved by Init (a level number string, a name or a list).
    void SetLevelNumberString(const std::string& text) { levelText_ = text; }
    const std::string& GetLevelNumberString() const { return levelText_; }
    bool IsMultiple() const { return multiple_; }

    // The tree combo's Init, then the tree filled with the levels, sorted by number at every depth
    // (unnumbered ones last), and the level text resolved: a level found is chosen and its item
    // text shown, otherwise the text itself is shown.
    void Init(unsigned style, int width, int height) override;

    // Chooses the level alone (null: none) and shows its item text.
    void SetLevel(ZVLevel* level);
    // Single mode: SetLevel with the first; multiple: chooses them all and shows their numbers
    // joined by ",".
    void SetLevels(const std::vector<ZVLevel*>& levels);
    // The first chosen level; with none chosen the combo's text resolved (null when it names none).
    ZVLevel* GetLevel();
    // As GetLevel, but a typed level that is missing is made.
    ZVLevel* CreateLevel();
    // The chosen levels; with none chosen the combo's text read as a level list (one level number
    // unless the combo is in multiple mode).
    std::vector<ZVLevel*> GetLevels();
    std::vector<ZVLevel*> ChosenLevels() const;
    // The tree item of a listed level; null for another.
    QTreeWidgetItem* ItemOf(const ZVLevel* level) const;

    // ---- the rules
    // "name (number)", or only the name when the number string is empty.
    static std::string ItemText(const ZVLevel& level);
    // 0 shown and selectable, 1 shown only, 2 hidden (with its parents' states).
    static int ItemImage(const ZVLevel& level);
    // The level the text names; a missing one is made when `create` is set or a transaction is
    // open.
    static ZVLevel* ResolveLevel(ZVPartDoc* document, const std::string& text, bool create);
    // The levels a level list names; `multiple` off reads one level number only.
    static std::vector<ZVLevel*> ResolveLevels(ZVPartDoc* document, const std::string& text, bool multiple);

protected:
    void OnSelChange(quintptr data) override;

private:
    void AddLevels(const std::vector<ZVLevel*>& levels, QTreeWidgetItem* parent, const ZVLevel* active);
    ZVLevel* ListedLevel(quintptr data) const;
    std::string TypedText() const;

    ZVPartDoc* document_;
    bool multiple_;
    std::string levelText_;
    weak_ptr_set<ZVLevel> chosen_;  // levels deleted meanwhile drop out
    weak_ptr_set<ZVLevel> listed_;  // the levels of the tree's items, to check what it tells
};
