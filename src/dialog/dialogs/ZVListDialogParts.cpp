/*
 * Supplies the list dialogs with catalog texts as QString and with their common layout, a list
 * above OK and Cancel.
 */
#include "dialog/dialogs/ZVListDialogParts.h"

#include "dialog/trees/ZVTreeCtrl.h"
#include "services/ZVWinApp.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace zv_list_dialog {

QString Text(unsigned id) {
    return QString::fromStdString(ZVWinApp::LoadString(id));
}

// Installs the dialog's layout, so call it once, on a dialog that has none yet. The dialog owns
// the widgets; the returned pointer is only for filling and reading the list.
ZVTreeCtrl* MakeList(QDialog& dialog, int id) {
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new ZVTreeCtrl(&dialog);
    list->setObjectName(QStringLiteral("list%1").arg(id));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return list;
}

}  // namespace zv_list_dialog
