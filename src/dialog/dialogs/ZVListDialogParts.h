#pragma once
// What the list dialogs (entity counts, composites, groups) share: the text of a catalog number,
// and the flat list with column headers and OK and Cancel under it.
#include <QString>

class QDialog;
class ZVTreeCtrl;

namespace zv_list_dialog {
QString Text(unsigned id);
// The list fills the dialog above its buttons; `id` names it ("list<id>") for the tests.
ZVTreeCtrl* MakeList(QDialog& dialog, int id);
}  // namespace zv_list_dialog
