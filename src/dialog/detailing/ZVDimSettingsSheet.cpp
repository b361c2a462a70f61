/*
 * Runs the tabbed sheet for detail settings, either the active ones or those of a set of entities,
 * around one settings model. The page models are built on that model, and a page widget is made
 * only where the model says the page exists. The Apply, Save, Load, Restore and Defaults buttons
 * act on the model first and then have the pages refreshed from it. OK passes through done, which
 * asks the model and keeps the sheet open when it refuses.
 */
#include "dialog/detailing/ZVDimSettingsSheet.h"

#include "dialog/detailing/ZVDetailPages.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "entities/object/ZVEntity.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// The active caption is also used when no entity list is given, even with activeSettings false.
// The sheet lays its own button column beside the tabs and hides the button box of its base.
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
    // All five page models are registered before the first HasPage question, whether or not their
    // page then gets a widget.
    model_.SetPage(S::kRepresent, &represent_);
    model_.SetPage(S::kDual, &dual_);
    model_.SetPage(S::kGeneral, &general_);
    model_.SetPage(S::kLeadWit, &leadWit_);
    model_.SetPage(S::kText, &text_);
    if (model_.HasPage(S::kRepresent)) pages_[S::kRepresent] = new DimRepresentPage(represent_);
    if (model_.HasPage(S::kDual)) pages_[S::kDual] = new DimDualPage(dual_);
    if (model_.HasPage(S::kGeneral)) pages_[S::kGeneral] = new DimGeneralPage(general_);
    if (model_.HasPage(S::kLeadWit)) pages_[S::kLeadWit] = new DimLeadWitPage(leadWit_);
    if (model_.HasPage(S::kText)) pages_[S::kText] = new DimTextPage(text_);
    // An empty slot is a page the model does not offer: it gets no tab here, and RefreshPages
    // passes over it by the same test.
    for (ZVDetailPage* page : pages_)
        if (page != nullptr) AddPage(page, page->Caption());
    if (model_.HasAttributePage()) {
        attributes_ = new ZVAttrPage(0, doc, "");
        // Colour, pen and level; the texts' line style, width and fill are not theirs to set here.
        attributes_->Values().styleAllowed = false;
        attributes_->Values().widthAllowed = false;
        attributes_->SetFillShown(false);
        // One entity alone can lend its own values to the page; with several, or none, SetEntity
        // is not called.
        if (model_.Entities().size() == 1 && model_.Entities()[0] != nullptr)
            attributes_->SetEntity(model_.Entities()[0], true);
        AddPage(attributes_, attributes_->Caption());
        // The model is handed a callback instead of the widget: it runs the page's OnApply and
        // gets the result back.
        model_.SetAttributeApply([this] { return attributes_->OnApply(); });
    }

    // The buttons in one column at the right of the pages.
    Buttons()->hide();
    // The unchecked cast relies on the base sheet having a QVBoxLayout. Taking the tabs out of the
    // layout does not delete them, so they can go into the new row, which is put at the top.
    auto* sheetLayout = static_cast<QVBoxLayout*>(layout());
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
        // The handler needs its own copy of the id, because the button table is local and is gone
        // by the time a button is clicked.
        const int id = b.id;
        connect(button, &QPushButton::clicked, this, [this, id] {
            switch (id) {
                case 1:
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
    // The stretch takes up the spare height, which keeps the buttons together at the top of the
    // column.
    column->addStretch(1);
    // Cancelling the file dialog gives an empty path, which OnSave and OnLoad take as nothing to
    // do.
    chooser_ = [this](bool save) {
        const QString filter = QStringLiteral("Detail settings (*.dim)");
        const QString path = save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                                  : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
        return path.toStdString();
    };
}

ZVDimSettingsSheet::~ZVDimSettingsSheet() = default;

// Finds a button of the column by its id; an id not in the column gives null.
QPushButton* ZVDimSettingsSheet::Button(int id) const {
    for (const auto& [bid, button] : buttons_)
        if (bid == id) return button;
    return nullptr;
}

// InitOnce has to come before RefreshPages, which skips pages that are not initialised yet.
bool ZVDimSettingsSheet::OnInitDialog() {
    // Every page exists from the start, so that the file buttons reach them all.
    for (int i = 0; i < Pages()->count(); ++i)
        if (auto* page = dynamic_cast<ZVPropertyPage*>(Pages()->widget(i))) page->InitOnce();
    RefreshPages();
    return ZVStickySheet::OnInitDialog();
}

void ZVDimSettingsSheet::RefreshPages() {
    for (ZVDetailPage* page : pages_)
        if (page != nullptr && page->IsInitialised()) page->Refresh();
}

bool ZVDimSettingsSheet::OnOk() { return model_.Ok(Pages()->currentIndex()); }

// The pages are refreshed after a refusal too, so they show what the model holds; the result still
// tells the caller whether it was applied.
bool ZVDimSettingsSheet::OnApplyButton() {
    const bool applied = model_.Apply(Pages()->currentIndex());
    RefreshPages();
    return applied;
}

void ZVDimSettingsSheet::OnSave() {
    const std::string path = chooser_ ? chooser_(true) : std::string();
    if (!path.empty()) (void)model_.Save(path);
    RefreshPages();
}

void ZVDimSettingsSheet::OnLoad() {
    const std::string path = chooser_ ? chooser_(false) : std::string();
    if (!path.empty()) (void)model_.Load(path);
    RefreshPages();
}

void ZVDimSettingsSheet::OnRestore() {
    model_.Restore();
    RefreshPages();
}

void ZVDimSettingsSheet::OnDefaults() {
    model_.Defaults();
    RefreshPages();
}

// OK and Cancel both arrive here through accept and reject, but only an accepted result is put to
// the model.
void ZVDimSettingsSheet::done(int result) {
    if (result == QDialog::Accepted && !OnOk()) return;  // a page refused: the sheet stays open
    ZVStickySheet::done(result);
}
