/*
 * Lists a part's groups in a flat table and reports which one was current at OK. Rows turns the
 * database's groups into plain strings, with SubGroups working out the last two columns, and
 * OnInitDialog puts them into the tree on the first show. The choice travels back as text:
 * CurrentGroup reads the number out of the first column. Register hands ChooseGroup to both
 * commands that show the list.
 */
#include "dialog/dialogs/ZVGroupListDlg.h"

#include "create/references/ZVGroupCommands.h"

#include "dialog/dialogs/ZVListDialogParts.h"
#include "select/ZVSelGroups.h"

#include "dialog/trees/ZVTreeCtrl.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVGroup.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QVBoxLayout>

#include <algorithm>

using zv_list_dialog::MakeList;
using zv_list_dialog::Text;

ZVGroupListDlg::ZVGroupListDlg(ZVPartDoc* doc, QWidget* parent) : QDialog(parent), doc_(doc) {
    setWindowTitle(QStringLiteral("Groups"));
    list_ = MakeList(*this, kList);
    resize(440, 320);
}

std::vector<int> ZVGroupListDlg::SubGroups(const ZVGroup& group) {
    // The members' group codes in ascending order; each sub-group above the last one taken.
    std::vector<unsigned> codes;
    for (const ZVEntity* e : group.entity_list()) codes.push_back(e->GetGroup());
    std::sort(codes.begin(), codes.end());
    std::vector<int> out;
    // Starting at 0 leaves out members without a sub-group, and the strict comparison drops
    // repeats: the codes 0x0300, 0x0302, 0x0302 and 0x0305 give 2 and 5.
    int last = 0;
    for (const unsigned code : codes) {
        // The sub-group is the low byte of the group code.
        const int sub = static_cast<int>(code & 0xFFU);
        if (sub > last) {
            out.push_back(sub);
            last = sub;
        }
    }
    return out;
}

std::vector<ZVGroupListDlg::Row> ZVGroupListDlg::Rows(ZVPartDoc* doc) {
    std::vector<Row> rows;
    const ZVDatabase* db = doc ? doc->GetDatabase() : nullptr;
    if (!db) return rows;
    // A local copy of the list, so sorting it does not reorder the database.
    std::vector<ZVGroup*> groups = db->group_list().elements();
    std::stable_sort(groups.begin(), groups.end(),
                     [](const ZVGroup* a, const ZVGroup* b) { return a->GetID() < b->GetID(); });
    for (const ZVGroup* g : groups) {
        const std::vector<int> subs = SubGroups(*g);
        Row row{std::to_string(g->GetID()), g->GetName(), std::to_string(subs.size()), {}};
        // Sub-groups 2 and 5 give the text "2, 5" beside a count of "2"; a group without any gets
        // "0" and an empty text.
        for (std::size_t i = 0; i < subs.size(); ++i)
            row.subGroups += (i == 0 ? "" : ", ") + std::to_string(subs[i]);
        rows.push_back(std::move(row));
    }
    return rows;
}

void ZVGroupListDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog can be shown more than once; without the flag each further show would append the
    // rows again.
    if (!filled_) OnInitDialog();
}

void ZVGroupListDlg::OnInitDialog() {
    filled_ = true;
    list_->setHeaderLabels({Text(kNumberHeader), Text(kNameHeader), Text(kCountHeader), Text(kListHeader)});
    for (int c = 0; c < 4; ++c) list_->setColumnWidth(c, kColumnWidth);
    // The list given as parent owns the new items.
    for (const Row& row : Rows(doc_))
        new ZVTreeCtrlItem(
            list_, {QString::fromStdString(row.number), QString::fromStdString(row.name),
                    QString::fromStdString(row.subGroupCount), QString::fromStdString(row.subGroups)});
}

int ZVGroupListDlg::CurrentGroup() const {
    const QTreeWidgetItem* item = list_->currentItem();
    // Column 0 must stay the group number, as Rows writes it, because it is parsed back here.
    return item ? item->text(0).toInt() : 0;
}

int ZVGroupListDlg::ChooseGroup(ZVPartDoc* doc, QWidget* parent) {
    ZVGroupListDlg dialog(doc, parent);
    return dialog.exec() == QDialog::Accepted ? dialog.CurrentGroup() : 0;
}

void ZVGroupListDlg::Register() {
    // The active window is looked up at each call, not at registration, so the list opens over
    // whatever is in front then.
    SetGroupListRunner([](ZVPartDoc& doc) { return ChooseGroup(&doc, QApplication::activeWindow()); });
    ZVGroupCommands::SetListRunner([](ZVPartDoc& doc) { (void)ChooseGroup(&doc, QApplication::activeWindow()); });
}
