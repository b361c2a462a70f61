/*
 * Fills a tree combo with the levels of a part or its active layout and turns the user's pick or
 * typed text back into levels. Init builds the items recursively, and each item carries its
 * level's address as a plain number. A pick comes back to OnSelChange as that number, is matched
 * against the levels in listed_ and goes on to SetLevel, which fills chosen_. The getters look at
 * chosen_ first and parse the combo's text only when it is empty. Both sets must therefore be kept
 * in step with the tree and the shown text.
 */
#include "dialog/controls/ZVLevelCombo.h"

#include "dialog/controls/ZVImageLists.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/database/ZVPartLevels.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {

// The address serves as an identity to compare, and is not turned back into a pointer. 0 stands
// for no level.
quintptr DataOf(const ZVLevel* level) {
    return reinterpret_cast<quintptr>(level);
}

std::vector<ZVLevel*> Sorted(std::vector<ZVLevel*> levels) {
    // The list is a copy, so the owner's order stays as it is. The stable sort keeps levels that
    // compare equal in their given order.
    std::stable_sort(levels.begin(), levels.end(),
                     [](const ZVLevel* a, const ZVLevel* b) { return LevelComparator(a, b) < 0; });
    return levels;
}

std::vector<ZVLevel*> Elements(const weak_ptr_set<ZVLevel>& set) {
    std::vector<ZVLevel*> out;
    for (auto it = set.begin(); it.valid(); ++it)
        if (auto* level = dynamic_cast<ZVLevel*>(*it)) out.push_back(level);
    return out;
}

}  // namespace

ZVLevelCombo::ZVLevelCombo(ZVPartDoc* document, bool multipleLevels, QWidget* parent)
    : ZVTreeComboBox(parent), document_(document), multiple_(multipleLevels) {}

ZVLevelCombo::~ZVLevelCombo() = default;

// ---- the rules ----------------------------------------------------------------------------------------

std::string ZVLevelCombo::ItemText(const ZVLevel& level) {
    const std::string number = level.GetLevelNumberString();
    if (number.empty()) return level.GetDescriptor();
    return level.GetDescriptor() + " (" + number + ")";
}

int ZVLevelCombo::ItemImage(const ZVLevel& level) {
    // Display is tested first, so a hidden level gets 2 even when it is selectable.
    if (!level.IsDisplayed()) return 2;
    return level.IsSelectable() ? 0 : 1;
}

ZVLevel* ZVLevelCombo::ResolveLevel(ZVPartDoc* document, const std::string& text, bool create) {
    if (!document) return nullptr;
    return StringToLevel(document, text, create || ZVWinApp::DBLocked());
}

std::vector<ZVLevel*> ZVLevelCombo::ResolveLevels(ZVPartDoc* document, const std::string& text,
                                                  bool multiple) {
    std::vector<ZVLevel*> out;
    // The fourth argument asks for a single level, hence the negation of `multiple`. Without a
    // document the result is an empty list.
    if (document) StringToLevelList(document, text, out, !multiple, ZVWinApp::DBLocked());
    return out;
}

// ---- filling ------------------------------------------------------------------------------------------

void ZVLevelCombo::Init(unsigned style, int width, int height) {
    ZVTreeComboBox::Init(style, width, height);
    ZVTreeCtrlCombo& tree = Tree();
    // Items and listed_ are emptied together, so a second Init neither doubles the items nor keeps
    // levels that are no longer in the tree.
    tree.clear();
    listed_.clear();
    if (document_) {
        std::vector<ZVLevel*> top;
        ZVLayout* layout = document_->InLayoutMode() ? document_->GetActiveLayout() : nullptr;
        // Layout mode without an active layout falls through to the levels of the database.
        if (layout)
            top = layout->GetLevels();
        else if (const ZVDatabase* db = document_->GetDatabase())
            top = db->level_list().elements();
        AddLevels(Sorted(top), nullptr, document_->GetActiveLevel(false));
    }
    if (levelText_.empty()) return;
    // This runs after the tree is filled because SetLevel looks up the level's item. Text that
    // names no single level is only shown, and GetLevels can read it from the combo later.
    if (ZVLevel* found = ResolveLevel(document_, levelText_, false))
        SetLevel(found);
    else
        ShowComboText(QString::fromStdString(levelText_));
}

// Adds one item per level and then its children below it, depth first. A null `parent` makes
// top-level items. `active` is handed down unchanged, so the active level is marked at whatever
// depth it lies.
void ZVLevelCombo::AddLevels(const std::vector<ZVLevel*>& levels, QTreeWidgetItem* parent,
                             const ZVLevel* active) {
    const ZVImageLists::List& images = ZVImageLists::LevelStates();
    for (ZVLevel* level : levels) {
        if (!level) continue;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&Tree());
        item->setText(0, QString::fromStdString(ItemText(*level)));
        ZVTreeCtrlCombo::SetItemData(item, DataOf(level));
        const int image = ItemImage(*level);
        const bool isActive = level == active;
        item->setData(0, kImageRole, image);
        item->setData(0, kOverlayRole, isActive ? 1 : 0);
        // An image index past the end gives an empty picture on both paths, and the item then
        // simply has no icon. The two roles above are set regardless, so the state can be read
        // without pictures.
        const QPixmap picture =
            isActive
                ? ZVImageLists::WithOverlay(images, image)
                : (std::size_t(image) < images.images.size() ? images.images[std::size_t(image)] : QPixmap());
        if (!picture.isNull()) item->setIcon(0, QIcon(picture));
        if (isActive) {
            QFont bold = Tree().font();  // the tree's own font, in bold
            bold.setBold(true);
            item->setFont(0, bold);
        }
        listed_.insert(level);
        AddLevels(Sorted(level->level_list()), item, active);
    }
}

QTreeWidgetItem* ZVLevelCombo::ItemOf(const ZVLevel* level) const {
    if (!level) return nullptr;
    // The iterator takes a non-const tree, though it is only read here. It visits items at every
    // depth, and `level` is compared by address without being dereferenced.
    for (QTreeWidgetItemIterator it(const_cast<ZVTreeCtrlCombo*>(&Tree())); *it; ++it)
        if (ZVTreeCtrlCombo::ItemData(*it) == DataOf(level)) return *it;
    return nullptr;
}

// ---- the value ----------------------------------------------------------------------------------------

ZVLevel* ZVLevelCombo::ListedLevel(quintptr data) const {
    // The data is only compared with levels that still live: a level deleted while the tree was
    // open is never touched through it.
    for (ZVLevel* level : Elements(listed_))
        if (DataOf(level) == data) return level;
    return nullptr;
}

void ZVLevelCombo::OnSelChange(quintptr data) {
    // 0 drops the choice, so the getters fall back to the text. A number that matches no living
    // listed level changes nothing.
    if (data == 0) {
        chosen_.clear();
        return;
    }
    if (ZVLevel* level = ListedLevel(data)) SetLevel(level);
}

void ZVLevelCombo::SetLevel(ZVLevel* level) {
    ResetContent();
    // chosen_ is a set, so without this the former level would stay beside the new one and
    // GetLevel could return either.
    chosen_.clear();
    Tree().SetChosenItem(ItemOf(level));
    if (!level) return;
    chosen_.insert(level);
    ShowComboText(QString::fromStdString(ItemText(*level)));
}

void ZVLevelCombo::SetLevels(const std::vector<ZVLevel*>& levels) {
    if (!multiple_) {
        SetLevel(levels.empty() ? nullptr : levels.front());
        return;
    }
    ResetContent();
    chosen_.clear();
    Tree().SetChosenItem(nullptr);
    std::string text;
    for (ZVLevel* level : levels) {
        // A null level, or one that insert turns down, adds no number, so the text matches the
        // set. Levels numbered 1 and 3 with a null between them give "1,3".
        if (!level || !chosen_.insert(level)) continue;
        if (!text.empty()) text += ",";
        text += level->GetLevelNumberString();
    }
    ShowComboText(QString::fromStdString(text));
}

std::vector<ZVLevel*> ZVLevelCombo::ChosenLevels() const {
    return Elements(chosen_);
}

std::string ZVLevelCombo::TypedText() const {
    return ComboText().toStdString();
}

ZVLevel* ZVLevelCombo::GetLevel() {
    const std::vector<ZVLevel*> chosen = ChosenLevels();
    // A choice wins over the text, which is not parsed at all in that case.
    if (!chosen.empty()) return chosen.front();
    return ResolveLevel(document_, TypedText(), false);
}

ZVLevel* ZVLevelCombo::CreateLevel() {
    const std::vector<ZVLevel*> chosen = ChosenLevels();
    if (!chosen.empty()) return chosen.front();
    // The only difference from GetLevel is the `true`, which asks for a missing level to be made.
    // A chosen level is returned without creating anything.
    return ResolveLevel(document_, TypedText(), true);
}

std::vector<ZVLevel*> ZVLevelCombo::GetLevels() {
    std::vector<ZVLevel*> chosen = ChosenLevels();
    if (!chosen.empty()) return chosen;
    return ResolveLevels(document_, TypedText(), multiple_);
}
