/*
 * Builds the settings sheet around one sheet model and five page models, and turns button presses
 * and script input into calls on them. The sheet model decides which pages get a widget, while the
 * page models are members and exist either way. Before OK, Apply or Save reaches the model, the
 * modified pages store their histories; after Apply and the file buttons the widgets are shown
 * again from the models. Pages must be initialised before they can be refreshed or looked up by
 * control id, which both OnInitDialog and SetScriptField see to.
 */
#include "dialog/detailing/dimensions/ZVDimSettingsSheet.h"

#include "base/ZVNumText.h"
#include "dialog/detailing/dimensions/ZVDetailPages.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "entities/object/ZVEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

// The selection caption needs both `activeSettings` false and a non-null `entities`; any other
// combination gets the active caption. The page models are constructed from model_, so model_ has
// to stay declared before them in the class.
ZVDimSettingsSheet::ZVDimSettingsSheet(QWidget* parent, ZVPartDoc* doc, unsigned firstPage, bool activeSettings,
                                       const std::vector<ZVEntity*>* entities)
    : ZVStickySheet(activeSettings || entities == nullptr ? kActiveCaption : kSelectionCaption, "DetailDialog",
                    parent, firstPage),
      model_(doc, activeSettings, entities),
      represent_(model_),
      dual_(model_),
      general_(model_),
      leadWit_(model_),
      text_(model_) {
    using S = ZVDimSettingsSheetModel;
    // All five page models are registered, including those that HasPage then leaves without a
    // widget.
    model_.SetPage(S::kRepresent, &represent_);
    model_.SetPage(S::kDual, &dual_);
    model_.SetPage(S::kGeneral, &general_);
    model_.SetPage(S::kLeadWit, &leadWit_);
    model_.SetPage(S::kText, &text_);
    // A page that the model leaves out keeps its null entry in pages_, which is why the loops over
    // pages_ test for null.
    if (model_.HasPage(S::kRepresent)) pages_[S::kRepresent] = new DimRepresentPage(represent_);
    if (model_.HasPage(S::kDual)) pages_[S::kDual] = new DimDualPage(dual_);
    if (model_.HasPage(S::kGeneral)) pages_[S::kGeneral] = new DimGeneralPage(general_);
    if (model_.HasPage(S::kLeadWit)) pages_[S::kLeadWit] = new DimLeadWitPage(leadWit_);
    if (model_.HasPage(S::kText)) pages_[S::kText] = new DimTextPage(text_);
    for (ZVDetailPage* page : pages_)
        if (page != nullptr) AddPage(page, page->Caption());
    if (model_.HasAttributePage()) {
        attributes_ = new ZVAttrPage(0, doc, "");
        // Colour, pen and level; the texts' line style, width and fill are not theirs to set here.
        attributes_->Values().styleAllowed = false;
        attributes_->Values().widthAllowed = false;
        attributes_->SetFillShown(false);
        // Values are taken from an entity only when exactly one is selected; with two or more, no
        // single entity is loaded into the page.
        if (model_.Entities().size() == 1 && model_.Entities()[0] != nullptr)
            attributes_->SetEntity(model_.Entities()[0], true);
        AddPage(attributes_, attributes_->Caption());
        // The sheet model knows nothing of the widget: it reaches the attribute page through this
        // callback, whose result is that of OnApply.
        model_.SetAttributeApply([this] { return attributes_->OnApply(); });
    }

    // The buttons in one column at the right of the pages.
    Buttons()->hide();
    // The cast is unchecked and relies on the base sheet having a QVBoxLayout as its layout.
    auto* sheetLayout = static_cast<QVBoxLayout*>(layout());
    // removeWidget only takes the pages out of the layout and does not delete them, so they can go
    // into the new row, which then takes the top place in the sheet.
    sheetLayout->removeWidget(Pages());
    auto* row = new QHBoxLayout;
    auto* column = new QVBoxLayout;
    row->addWidget(Pages(), 1);
    row->addLayout(column);
    sheetLayout->insertLayout(0, row);
    const struct {
        int id;
        QString text;
    } buttons[] = {{1, QStringLiteral("OK")},
                   {2, QStringLiteral("Cancel")},
                   {kApply, QStringLiteral("Apply")},
                   {kHelp, QStringLiteral("Help")},
                   {kSave, QString::fromStdString(ZVWinApp::LoadString(857))},
                   {kLoad, QString::fromStdString(ZVWinApp::LoadString(858))},
                   {kRestore, QString::fromStdString(ZVWinApp::LoadString(859))},
                   {kDefaults, QString::fromStdString(ZVWinApp::LoadString(860))}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, this);
        column->addWidget(button);
        buttons_.emplace_back(b.id, button);
        // The handler runs long after this loop, so it captures a copy of the id; a reference to
        // `b` would point into an array that is gone by then.
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            switch (id) {
                case 1:
                    // accept() and reject() both end in done(), where OK applies the pages before
                    // the sheet may close.
                    accept();
                    break;
                case 2:
                    reject();
                    break;
                case kApply:
                    (void)OnApplyButton();
                    break;
                case kSave:
                    OnSave();
                    break;
                case kLoad:
                    OnLoad();
                    break;
                case kRestore:
                    OnRestore();
                    break;
                case kDefaults:
                    OnDefaults();
                    break;
                default:
                    break;
            }
        });
    }
    column->addStretch(1);
    // A cancelled file dialog gives an empty path, which OnSave and OnLoad take as nothing to do.
    // SetFileChooser can replace this function, for instance to run without a dialog.
    chooser_ = [this](bool save) {
        const QString filter = QStringLiteral("Detail settings (*.dim)");
        const QString path = save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                                  : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
        return path.toStdString();
    };
}

ZVDimSettingsSheet::~ZVDimSettingsSheet() = default;

QPushButton* ZVDimSettingsSheet::Button(int id) const {
    for (const auto& [bid, button] : buttons_)
        if (bid == id) return button;
    return nullptr;
}

bool ZVDimSettingsSheet::OnInitDialog() {
    // Every page exists from the start, so that the file buttons reach them all.
    for (int i = 0; i < Pages()->count(); ++i)
        if (auto* page = dynamic_cast<ZVPropertyPage*>(Pages()->widget(i))) page->InitOnce();
    RefreshPages();
    // The window was sized before the pages had their controls: it grows to hold the largest.
    if (layout()) layout()->activate();
    // Each dimension takes the larger value, so the sheet never shrinks here: 400 x 300 with a
    // hint of 350 x 500 becomes 400 x 500.
    resize(size().expandedTo(sizeHint()));
    return ZVStickySheet::OnInitDialog();
}

// Pages not yet initialised are passed over. With `reload` a page runs Reload instead of Refresh,
// as needed once the models hold newly loaded values.
void ZVDimSettingsSheet::RefreshPages(bool reload) {
    for (ZVDetailPage* page : pages_)
        if (page != nullptr && page->IsInitialised()) reload ? page->Reload() : page->Refresh();
}

void ZVDimSettingsSheet::SaveHistories() {
    for (ZVDetailPage* page : pages_)
        if (page != nullptr && page->IsInitialised() && page->Model().IsModified()) page->SaveHistories();
}

// The index passed on is the position of the current tab among the pages that were added.
bool ZVDimSettingsSheet::OnOk() {
    SaveHistories();
    return model_.Ok(Pages()->currentIndex());
}

bool ZVDimSettingsSheet::OnApplyButton() {
    SaveHistories();
    const bool applied = model_.Apply(Pages()->currentIndex());
    // Once set, the flag stays set: an Apply that succeeds followed by one that is refused still
    // leaves applied_ true.
    applied_ = applied_ || applied;
    RefreshPages();
    return applied;
}

void ZVDimSettingsSheet::OnSave() {
    const std::string path = chooser_ ? chooser_(true) : std::string();
    if (!path.empty()) {
        // Histories are stored only once a path is known, so a cancelled Save leaves them alone.
        SaveHistories();
        (void)model_.Save(path);
    }
    RefreshPages();
}

void ZVDimSettingsSheet::OnLoad() {
    const std::string path = chooser_ ? chooser_(false) : std::string();
    if (!path.empty()) (void)model_.Load(path);
    RefreshPages(true);
}

void ZVDimSettingsSheet::OnRestore() {
    model_.Restore();
    RefreshPages(true);
}

void ZVDimSettingsSheet::OnDefaults() {
    model_.Defaults();
    RefreshPages(true);
}

// Accepted is the only result that applies anything; every other result goes straight to the base
// class and closes without OnOk.
void ZVDimSettingsSheet::done(int result) {
    if (result == QDialog::Accepted && !OnOk()) return;  // a page refused: the sheet stays open
    ZVStickySheet::done(result);
}

// Splits the name at its first dot, finds the page and control, then acts on the control by its
// widget type. For example "dual.12" gives page "dual" and id 12. A name with no dot, an unknown
// or absent page, a part after the dot that is not a number, or an id the page lacks goes to the
// base class instead. On refusal `why` holds the reason.
bool ZVDimSettingsSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    using S = ZVDimSettingsSheetModel;
    static constexpr std::pair<const char*, S::Page> kPages[] = {{"represent", S::kRepresent},
                                                                 {"dual", S::kDual},
                                                                 {"general", S::kGeneral},
                                                                 {"leadwit", S::kLeadWit},
                                                                 {"text", S::kText}};
    const std::size_t dot = name.find('.');
    const std::string pageName = name.substr(0, dot);
    ZVDetailPage* page = nullptr;
    for (const auto& [n, p] : kPages)
        if (pageName == n) page = pages_[p];
    const std::optional<long long> id =
        dot == std::string::npos ? std::nullopt : zv::ParseInt(name.substr(dot + 1));
    if (!page || !id) return ZVStickySheet::SetScriptField(name, value, why);
    // The sheet is not shown while a script plays: its pages are set up here.
    if (!page->IsInitialised()) {
        page->InitOnce();
        page->Refresh();
    }
    QWidget* control = page->Control(static_cast<int>(*id));
    if (!control) return ZVStickySheet::SetScriptField(name, value, why);
    if (!control->isEnabled()) {
        why = name + " is not enabled";
        return false;
    }
    const auto refused = [&] {
        why = name + " does not take \"" + value + "\"";
        return false;
    };
    const std::optional<long long> n = zv::ParseInt(value);
    const auto typed = [&](QLineEdit* edit) {
        edit->setText(QString::fromStdString(value));
        // setText clears the modified flag, so it is set again before editingFinished is emitted.
        // The flag then carries the answer: cleared by the handler means accepted, still set means
        // refused.
        edit->setModified(true);
        emit edit->editingFinished();
        // Refused text stays in the field, unread.
        return !edit->isModified() || refused();
    };
    if (auto* edit = qobject_cast<QLineEdit*>(control)) return typed(edit);
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        // An editable list is treated as a text field, so "2" is typed as text there and does not
        // pick entry 2.
        if (list->isEditable()) return typed(list->lineEdit());
        // With four entries, 0 to 3 are accepted; 4, negative numbers and text are refused.
        if (!n || *n < 0 || *n >= list->count()) return refused();
        list->setCurrentIndex(static_cast<int>(*n));
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // handlers of that signal need it sent by hand.
        emit list->activated(static_cast<int>(*n));
        return true;
    }
    // Check boxes are also QAbstractButtons, so this test must come before the general button
    // case, which would accept only 1.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        // The mixed state 2 is accepted only by a tristate box.
        if (!n || *n < 0 || *n > 2 || (*n == 2 && !box->isTristate())) return refused();
        box->setCheckState(*n == 1 ? Qt::Checked : *n == 0 ? Qt::Unchecked : Qt::PartiallyChecked);
        // setCheckState does not emit clicked, so it is sent here; its argument is true for 1 and
        // false for both 0 and 2.
        emit box->clicked(*n == 1);
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        // An empty optional compares unequal to 1, so text that is not a number is refused as
        // well.
        if (n != 1) return refused();
        button->click();
        return true;
    }
    why = name + " cannot be set from a script";
    return false;
}

// Takes the same path as the Apply button, so histories, applied_ and the page refresh behave
// alike for scripts and users.
bool ZVDimSettingsSheet::ScriptApply(std::string& why) {
    if (OnApplyButton()) return true;
    why = "a page refused Apply";
    return false;
}
