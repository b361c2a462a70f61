/*
 * Shows a part's views or planes in a list and turns button clicks into changes of the document.
 * The rule functions work on list indexes and fetch the items from the database each time. The
 * dialog calls them, then refills its list from the document, so rows and the index-to-number map
 * stay in step. Register wires the display-view form into the viewports and translates the
 * dialog's result for them.
 */
#include "dialog/dialogs/ZVViewList.h"

#include "app/views/ZVModelViewCore.h"
#include "dialog/dialogs/ZVStringDlg.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace ZVViewListRules {

namespace {
// The standard names are the language texts 348 (Top) to 355.
constexpr unsigned kFirstStandardName = 348;

// Maps a list index to one of the part's own items by taking off the eight standard rows: index 10
// is items[2], the third own item. Gives null for a standard row, for -1 (no selection) and for an
// index past the end.
ZVNamedPlane* UserItem(const ZVPartDoc& doc, bool planes, int index) {
    if (!IsUserEntry(index)) return nullptr;
    const std::vector<ZVNamedPlane*> items = UserItems(doc, planes);
    const auto at = static_cast<std::size_t>(index - kStandardCount);
    return at < items.size() ? items[at] : nullptr;
}
}  // namespace

long CurrentNumber(const ZVPartDoc& doc, bool planes) {
    if (planes) return doc.GetCPlaneNumber();
    const ZVPartView* view = doc.GetPartView(-1);
    return view ? static_cast<long>(view->GetViewNumber()) : -1;
}

// The pointers still belong to the database's lists. Fetch them again after a deletion rather than
// keeping the vector.
std::vector<ZVNamedPlane*> UserItems(const ZVPartDoc& doc, bool planes) {
    std::vector<ZVNamedPlane*> out;
    const ZVDatabase* db = doc.GetDatabase();
    if (!db) return out;
    if (planes) {
        for (ZVCPlane* p : db->cplane_list().elements()) out.push_back(p);
    } else {
        for (ZVDispView* v : db->dispview_list().elements()) out.push_back(v);
    }
    return out;
}

std::vector<Entry> Entries(const ZVPartDoc& doc, bool planes, int& selected) {
    const unsigned format = planes ? ZVViewList::kEntryPlane : ZVViewList::kEntryView;
    const long current = CurrentNumber(doc, planes);
    std::vector<Entry> out;
    selected = -1;
    auto add = [&](unsigned long number, const std::string& name) {
        // The sign is tested first because -1 cast to unsigned long would become a huge number.
        // The size is read before the push, so it is the new entry's own index: with own items 9
        // and 10 and current number 10, selected becomes 9.
        if (current >= 0 && static_cast<unsigned long>(current) == number)
            selected = static_cast<int>(out.size());
        out.push_back({ZVWinApp::FormatString(format, {static_cast<long long>(number), name}), number});
    };
    // Row 0 gets number 1 and text 348, row 7 gets number 8 and text 355.
    for (int i = 0; i < kStandardCount; ++i)
        add(static_cast<unsigned long>(i + 1),
            ZVWinApp::LoadString(kFirstStandardName + static_cast<unsigned>(i)));
    for (const ZVNamedPlane* item : UserItems(doc, planes)) add(item->GetNumber(), item->GetName());
    return out;
}

bool Rename(ZVPartDoc& doc, bool planes, int index, const std::string& name) {
    ZVNamedPlane* item = UserItem(doc, planes, index);
    if (!item) return false;
    item->SetName(name.c_str());
    doc.NoteState();
    return true;
}

bool Delete(ZVPartDoc& doc, bool planes, int index) {
    ZVNamedPlane* item = UserItem(doc, planes, index);
    if (!item) return false;
    // No null check is needed: UserItem finds an item only when the document has a database.
    ZVDatabase* db = doc.GetDatabase();
    // The casts are valid because the same flag chose the list that UserItem took the item from.
    if (planes)
        db->remove_cplane(static_cast<ZVCPlane*>(item));
    else
        db->remove_dispview(static_cast<ZVDispView*>(item));
    doc.NoteState();
    return true;
}

bool Renumber(ZVPartDoc& doc, bool planes) {
    const std::vector<ZVNamedPlane*> items = UserItems(doc, planes);
    if (items.empty()) return false;
    // In list order the new numbers keep the order, so the list stays sorted by number.
    unsigned long number = kStandardCount + 1;
    // Items numbered 9, 12 and 15 become 9, 10 and 11; the first already fits and is left alone.
    for (ZVNamedPlane* item : items) {
        if (item->GetNumber() != number) item->Renumber(number);
        ++number;
    }
    doc.NoteState();
    return true;
}

}  // namespace ZVViewListRules

ZVViewList::ZVViewList(ZVPartDoc* doc, bool planes, QWidget* parent)
    : QDialog(parent), doc_(doc), planes_(planes) {
    setWindowTitle(QStringLiteral("Display Views"));
    auto* layout = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kListId));
    layout->addWidget(list_, 1);
    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    auto button = [this, side](const char* text, int id) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::number(id));
        // Without this, a focused button would take over as the default, and Enter would trigger
        // it instead of OK.
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    QPushButton* ok = button("OK", 1);
    ok->setDefault(true);
    QPushButton* cancel = button("Cancel", 2);
    QPushButton* add = button("New", kNew);
    rename_ = button("Rename", kRenameId);
    delete_ = button("Delete", kDeleteId);
    QPushButton* renumber = button("Renumber", kRenumberId);
    side->addStretch(1);

    connect(ok, &QPushButton::clicked, this, &ZVViewList::accept);
    connect(cancel, &QPushButton::clicked, this, &ZVViewList::reject);
    // Closes with a result that is neither Accepted nor Rejected, so whoever ran the dialog can
    // tell this request from OK and Cancel.
    connect(add, &QPushButton::clicked, this, [this] { done(kNew); });
    connect(rename_, &QPushButton::clicked, this, &ZVViewList::OnRename);
    connect(delete_, &QPushButton::clicked, this, &ZVViewList::OnDelete);
    connect(renumber, &QPushButton::clicked, this, &ZVViewList::OnRenumber);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int) { OnSelChange(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
}

// Gives 0 when no row is chosen or the list has not been filled yet. Item numbers start at 1, so 0
// can't be mistaken for one.
unsigned long ZVViewList::ChosenNumber() const {
    const auto it = numbers.find(chosen);
    return it == numbers.end() ? 0 : it->second;
}

void ZVViewList::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events can come more than once; only the first fills the list, so showing the dialog
    // again keeps the selection.
    if (initialised_) return;
    initialised_ = true;
    Fill();
}

void ZVViewList::Fill() {
    if (planes_) setWindowTitle(QString::fromStdString(ZVWinApp::LoadString(kPlanesTitle)));
    int selected = -1;
    const std::vector<ZVViewListRules::Entry> entries = ZVViewListRules::Entries(*doc_, planes_, selected);
    // Clearing and refilling would emit row changes while list and map are half built. The blocker
    // lasts to the end of the function, which is why OnSelChange is called by hand below.
    const QSignalBlocker quiet(list_);
    list_->clear();
    numbers.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        list_->addItem(QString::fromStdString(entries[i].text));
        numbers[static_cast<int>(i)] = entries[i].number;
    }
    // The selection returns to the document's current item, not to the row the user last worked
    // on; -1 leaves no row selected.
    list_->setCurrentRow(selected);
    OnSelChange();
}

void ZVViewList::OnSelChange() {
    chosen = list_->currentRow();
    const bool user = ZVViewListRules::IsUserEntry(chosen);
    rename_->setEnabled(user);
    delete_->setEnabled(user);
}

void ZVViewList::accept() {
    chosen = list_->currentRow();
    QDialog::accept();
}

void ZVViewList::OnRename() {
    const int index = list_->currentRow();
    const std::vector<ZVNamedPlane*> items = ZVViewListRules::UserItems(*doc_, planes_);
    // Checked before asking, so the name dialog never opens for a standard row or without a
    // selection.
    if (!ZVViewListRules::IsUserEntry(index) ||
        static_cast<std::size_t>(index - ZVViewListRules::kStandardCount) >= items.size())
        return;
    ZVStringDlg ask(planes_ ? kRenamePlaneTitle : kRenameViewTitle, this);
    ask.text = items[static_cast<std::size_t>(index - ZVViewListRules::kStandardCount)]->GetName();
    if (ask.exec() != QDialog::Accepted) return;
    ZVViewListRules::Rename(*doc_, planes_, index, ask.text);
    Fill();
}

void ZVViewList::OnDelete() {
    // Delete itself turns down -1 and standard rows, so the list is refilled only after a real
    // change.
    if (ZVViewListRules::Delete(*doc_, planes_, list_->currentRow())) Fill();
}

void ZVViewList::OnRenumber() {
    if (ZVViewListRules::Renumber(*doc_, planes_)) Fill();
}

void ZVViewList::Register() {
    // Returns 1 for OK, 2 for Cancel, and passes other results such as kNew through. The number is
    // written only on OK; otherwise the caller's value stays untouched.
    ZVModelViewCore::SetViewListRunner([](ZVPartDoc& doc, unsigned long& number) {
        ZVViewList list(&doc, false, QApplication::activeWindow());
        const int result = list.exec();
        if (result == QDialog::Accepted) {
            number = list.ChosenNumber();
            return 1;
        }
        return result == QDialog::Rejected ? 2 : result;
    });
}
