/*
 * Builds the controls of a detail settings page and carries values between them and the page's
 * model. The Add methods create a control, register with AddControl() a function that shows the
 * model's value in it, and connect the user's signal to a setter. A change then runs one path:
 * setter, Changed(), Refresh(), which shows all values again, since one can affect others. Two
 * flags steer this: refreshing_ keeps handlers from taking a refresh for user input, and loading_
 * lets history lists take in the loaded text.
 */
#include "dialog/detailing/dimensions/ZVDetailPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVHistoryCombo.h"
#include "entities/settings/ZVDetailSettings.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "select/ZVCalcText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A three-state box that steps as the settings pages expect: unchecked, checked, then undecided
// (the model turns the undecided state into what the box may show).
class TriStateBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // Qt's own order is unchecked, undecided, checked; here a click on a checked box gives
    // undecided and the next one unchecked.
    void nextCheckState() override {
        const Qt::CheckState s = checkState();
        setCheckState(s == Qt::Unchecked ? Qt::Checked : s == Qt::Checked ? Qt::PartiallyChecked : Qt::Unchecked);
    }
};

}  // namespace

// Only the layout is made here: BuildControls() is pure virtual and can't reach the derived page
// while its base is under construction.
ZVDetailPage::ZVDetailPage(const QString& caption, ZVDetailPageModel& model, QWidget* parent)
    : ZVPropertyPage(caption, parent), model_(model) {
    column_ = new QVBoxLayout(this);
}

QWidget* ZVDetailPage::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

void ZVDetailPage::OnInitDialog() {
    model_.Load();
    BuildControls();
    column_->addStretch(1);
    Reload();
}

// Sets loading_ around Refresh(), so that the history lists go through ShowText() and may change
// their entries, which a plain refresh doesn't do.
void ZVDetailPage::Reload() {
    loading_ = true;
    Refresh();
    loading_ = false;
}

void ZVDetailPage::Refresh() {
    // Showing a value can fire signals that lead back here; the inner call returns at once. The
    // functions run in the order they were registered, so a page can register a second one for an
    // id to correct what the first one showed.
    if (refreshing_) return;
    refreshing_ = true;
    for (const auto& show : shows_) show();
    for (const auto& [id, control] : controls_) control->setEnabled(model_.IsEnabled(id));
    refreshing_ = false;
}

void ZVDetailPage::Changed() {
    SetModified(true);
    Refresh();
}

QFormLayout* ZVDetailPage::Group(const QString& title, QVBoxLayout* column) {
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    (column != nullptr ? column : column_)->addWidget(box);
    return form;
}

// Registering an id twice keeps the last control for enabling, but both show functions run. A null
// show leaves the control with enabling only.
void ZVDetailPage::AddControl(int id, QWidget* control, std::function<void()> show) {
    controls_[id] = control;
    if (show) shows_.push_back(std::move(show));
}

QCheckBox* ZVDetailPage::AddCheck(QFormLayout* group, int id, const QString& text, std::function<TriState()> get,
                                  std::function<void(TriState)> click) {
    auto* box = new TriStateBox(text, this);
    box->setTristate(true);
    group->addRow(box);
    AddControl(id, box, [box, get] {
        const TriState v = get();
        box->setCheckState(v == TriYes ? Qt::Checked : v == TriNo ? Qt::Unchecked : Qt::PartiallyChecked);
    });
    // The box has already stepped when clicked arrives, so its state is the one the user asked
    // for: a click on a checked box hands over TriMixed. Changed() then shows what the model made
    // of it.
    connect(box, &QCheckBox::clicked, this, [this, box, click] {
        if (Refreshing()) return;
        const Qt::CheckState s = box->checkState();
        click(s == Qt::Checked ? TriYes : s == Qt::Unchecked ? TriNo : TriMixed);
        Changed();
    });
    return box;
}

QComboBox* ZVDetailPage::AddList(QFormLayout* group, int id, const QString& label, const QStringList& items,
                                 std::function<int()> get, std::function<void(int)> set) {
    auto* list = new QComboBox(this);
    list->addItems(items);
    group->addRow(label, list);
    AddControl(id, list, [list, get] {
        const int v = get();
        // A value outside the list leaves nothing selected: with three items, 3 gives -1.
        list->setCurrentIndex(v >= 0 && v < list->count() ? v : -1);
    });
    connect(list, &QComboBox::activated, this, [this, set](int index) {
        if (Refreshing()) return;
        set(index);
        Changed();
    });
    return list;
}

QComboBox* ZVDetailPage::AddEditList(QFormLayout* group, int id, const QString& label,
                                     std::function<QStringList()> items, std::function<std::string()> get,
                                     std::function<void(const std::string&)> set) {
    auto* list = new QComboBox(this);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    group->addRow(label, list);
    AddControl(id, list, [list, items, get] {
        // The entries are fetched again at each refresh, as they can depend on other values.
        // findText() gives -1 for text that is no entry, and setEditText() shows it all the same.
        list->clear();
        list->addItems(items());
        const QString text = QString::fromStdString(get());
        list->setCurrentIndex(list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
        list->setEditText(text);
    });
    connect(list->lineEdit(), &QLineEdit::editingFinished, this, [this, list, set] {
        if (Refreshing() || !list->lineEdit()->isModified()) return;
        // Cleared before the setter runs, so that Enter followed by leaving the field hands the
        // text over once.
        list->lineEdit()->setModified(false);
        set(list->currentText().toStdString());
        Changed();
    });
    connect(list, &QComboBox::activated, this, [this, list, set](int) {
        if (Refreshing()) return;
        set(list->currentText().toStdString());
        Changed();
    });
    return list;
}

ZVHistoryCombo* ZVDetailPage::AddHistoryList(QFormLayout* group, int id, const QString& label,
                                             const QString& history, int full, int drop,
                                             std::function<QString()> get,
                                             std::function<bool(ZVHistoryCombo&)> take) {
    auto* list = new ZVHistoryCombo(this);
    group->addRow(label, list);
    list->LoadHistory(history, false);
    histories_.push_back(list);
    AddControl(id, list, [this, list, full, drop, get] {
        const QString text = get();
        if (loading_) {
            list->ShowText(text, full, drop);
            return;
        }
        const int entry = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        list->setCurrentIndex(entry);
        list->setEditText(text);
    });
    // Shared by typing and choosing. The modified mark is cleared only after take accepts, so
    // refused typed text is offered again the next time the field is left.
    auto taken = [this, list, take] {
        if (!take(*list)) {
            list->setFocus();
            list->lineEdit()->selectAll();
            return;
        }
        list->lineEdit()->setModified(false);
        Changed();
    };
    connect(list->lineEdit(), &QLineEdit::editingFinished, this, [this, list, taken] {
        if (Refreshing() || !list->lineEdit()->isModified()) return;
        taken();
    });
    connect(list, &QComboBox::activated, this, [this, taken](int) {
        if (!Refreshing()) taken();
    });
    return list;
}

void ZVDetailPage::SaveHistories() {
    for (ZVHistoryCombo* list : histories_) list->SaveHistory(false);
}

QLineEdit* ZVDetailPage::AddNumber(QFormLayout* group, int id, const QString& label, std::function<double()> get,
                                   std::function<void(double)> set, int digits) {
    auto* edit = new QLineEdit(this);
    group->addRow(label, edit);
    AddControl(id, edit, [edit, get, digits] {
        const double v = get();
        // Both markers are compared exactly and shown as an empty field, so their raw numbers
        // don't reach the user.
        const bool marker = v == ZVDetailSettings::kRealMixed || v == ZVDetailSettings::kRealNotSet;
        edit->setText(marker ? QString() : QString::fromStdString(ZVCalcField::ShowDouble(v, digits)));
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, set, digits] {
        if (Refreshing() || !edit->isModified()) return;
        // Leaving the field takes an expression's value at once and shows it; refused text is
        // told and keeps the focus.
        double value = ZVCalcField::kUndefined;
        std::string text = edit->text().toStdString();
        // Text that trims to nothing skips the calculator, and the setter gets kUndefined; a
        // setter passed to AddNumber() has to expect that value.
        if (!ZVCalcTrim(text).empty()) {
            if (!ZVCalcLeaveField(text, value, digits)) {
                edit->setFocus();
                edit->selectAll();
                return;
            }
            edit->setText(QString::fromStdString(text));
        }
        edit->setModified(false);
        set(value);
        Changed();
    });
    return edit;
}

QLineEdit* ZVDetailPage::AddText(QFormLayout* group, int id, const QString& label, std::function<std::string()> get,
                                 std::function<void(const std::string&)> set) {
    auto* edit = new QLineEdit(this);
    group->addRow(label, edit);
    AddControl(id, edit, [edit, get] { edit->setText(QString::fromStdString(get())); });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, set] {
        if (Refreshing() || !edit->isModified()) return;
        edit->setModified(false);
        set(edit->text().toStdString());
        Changed();
    });
    return edit;
}
