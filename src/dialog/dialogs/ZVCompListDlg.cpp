/*
 * Lists the names of a part's composites with the number of times each occurs. The composites are
 * gathered from the levels of the model and of its layouts, counted by name and put into the tree
 * as rows. This happens once, when the dialog is first shown, so later changes to the part do not
 * appear in an open dialog.
 */
#include "dialog/dialogs/ZVCompListDlg.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/dialogs/ZVListDialogParts.h"
#include "dialog/trees/ZVTreeCtrl.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVCollection.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "modify/ZVCompositeCommands.h"
#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <map>
#include <set>

namespace {

using zv_list_dialog::MakeList;
using zv_list_dialog::Text;

// Every composite of the part: on the model's levels and the layouts' levels, at every depth of
// the level tree and inside other collections.
void CollectComposites(const std::vector<ZVEntity*>& entities, std::vector<const ZVComposite*>& out,
                       int depth) {
    // Bounds the recursion, so collections nested too deeply, or containing each other, cannot run
    // it without end.
    if (depth > ZVBase::kMaxParentDepth) return;
    for (const ZVEntity* e : entities) {
        if (const ZVComposite* c = ZVComposite::downcast(e)) out.push_back(c);
        // Tested apart from the composite check, so an entity that is both is recorded and also
        // searched for composites inside it.
        if (const ZVCollection* collection = ZVCollection::downcast(e))
            CollectComposites(collection->entities(), out, depth + 1);
    }
}

std::vector<const ZVComposite*> Composites(ZVPartDoc* doc) {
    std::vector<const ZVComposite*> out;
    const ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return out;
    std::vector<ZVLevel*> levels = db->level_list().elements();
    for (const ZVLayout* layout : db->layout_list().elements()) {
        const std::vector<ZVLevel*> top = layout->GetLevels();
        levels.insert(levels.end(), top.begin(), top.end());
    }
    // A level is visited once even when two lists hold it.
    std::set<const ZVLevel*> seen;
    // The loop appends child levels to the list it walks, so it goes by index: growing the vector
    // can invalidate iterators. The size is read anew each round, which brings the children in.
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const ZVLevel* level = levels[i];
        // Skipping levels already seen also ends the walk if the level tree loops back.
        if (!level || !seen.insert(level).second) continue;
        CollectComposites(level->entities(), out, 0);
        for (ZVLevel* child : level->level_list()) levels.push_back(child);
    }
    return out;
}

}  // namespace

ZVCompListDlg::ZVCompListDlg(ZVPartDoc* doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("Composites"));
    list_ = MakeList(*this, kList);
    resize(440, 320);
}

// The map merges equal names and sorts them: composites named B, A and B give the rows A 1 and B
// 2. Unnamed composites are left out, and a null part gives no rows.
std::vector<std::pair<std::string, int>> ZVCompListDlg::Rows(ZVPartDoc* doc) {
    std::map<std::string, int> counts;
    for (const ZVComposite* c : Composites(doc)) {
        const std::string name = c->GetName();
        if (!name.empty()) ++counts[name];
    }
    return {counts.begin(), counts.end()};
}

void ZVCompListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; without the flag the rows would be added
    // twice.
    if (!filled_) OnInitDialog();
}

void ZVCompListDlg::OnInitDialog() {
    filled_ = true;
    list_->setHeaderLabels({Text(kNameHeader), Text(kCountHeader)});
    list_->setColumnWidth(0, kNameWidth);
    list_->setColumnWidth(1, kCountWidth);
    for (const auto& [name, count] : Rows(doc_))
        new ZVTreeCtrlItem(list_, {QString::fromStdString(name), QString::number(count)});
}

void ZVCompListDlg::Register() {
    // The dialog only displays, so its result is dropped. Without a main frame it opens with no
    // parent.
    ZVCompositeCommands::SetListRunner([](ZVPartDoc& doc) {
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        ZVCompListDlg dialog(&doc, frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr);
        (void)dialog.exec();
    });
}
