/*
 * Edits two calculated number fields, a template path and a sorted check list, all held by a
 * ZVMiscOptions model. ToControls and FromControls mirror each other field by field, with the flag
 * of the exchange object giving the direction. Check-list changes and a picked template go through
 * OnControlCommand, which reads the page back into the model, while the reset button acts on the
 * warnings directly.
 */
#include "dialog/options/ZVMiscPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "dialog/framework/ZVFileDialog.h"
#include "services/ZVWinApp.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
using M = ZVMiscOptions;
}  // namespace

ZVMiscPage::ZVMiscPage() : ZVModelPage(QStringLiteral("Misc"), std::make_unique<ZVMiscOptions>()) {}

int ZVMiscPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kMiscTab, [](QString& title) {
        auto* page = new ZVMiscPage;
        title = page->Caption();
        return page;
    });
}

void ZVMiscPage::BuildControls() {
    auto* form = new QFormLayout(this);
    precision_ = new QLineEdit(this);
    precision_->setObjectName(QString::number(M::kExportPrecision));
    increment_ = new QLineEdit(this);
    increment_->setObjectName(QString::number(M::kSketchIncrement));
    template_ = new QLineEdit(this);
    template_->setObjectName(QString::number(M::kTemplate));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(template_, 1);
    templateRow->addWidget(browse);
    flags_ = new QListWidget(this);
    flags_->setObjectName(QString::number(M::kFlags));
    // Sorting makes an item's position differ from its index in Flags(), so ToControls stores that
    // index in the item as Qt::UserRole data.
    flags_->setSortingEnabled(true);
    auto* reset = new QPushButton(QStringLiteral("Ask silenced warnings again"), this);
    reset->setObjectName(QString::number(M::kResetWarnings));
    form->addRow(QStringLiteral("Decimals of recorded numbers"), precision_);
    form->addRow(QStringLiteral("Sketch increment"), increment_);
    form->addRow(QStringLiteral("New part template"), templateRow);
    form->addRow(flags_);
    form->addRow(reset);
    // Only the text fields are registered, so Control() finds them and ApplyEnabling covers them;
    // the check list and the buttons are connected by hand below.
    for (auto [id, control] : {std::pair<int, QWidget*>{M::kExportPrecision, precision_},
                               {M::kSketchIncrement, increment_},
                               {M::kTemplate, template_}})
        AddControl(id, control);
    connect(browse, &QPushButton::clicked, this, [this] { (void)BrowseTemplate(); });
    connect(flags_, &QListWidget::itemChanged, this, [this] { OnControlCommand(); });
    // Silenced warnings are asked again at once, whether the sheet then closes with OK or not.
    connect(reset, &QPushButton::clicked, this, [] { ZVMiscOptions::ResetWarnings(); });
}

void ZVMiscPage::ToControls() {
    ZVMiscOptions& o = Options();
    ZVDataExchange dx(this, false);
    DDX_Calc_Text(&dx, precision_, o.exportPrecision);
    DDX_Calc_Text(&dx, increment_, o.sketchIncrement, M::kMinIncrement, M::kMaxIncrement, -1);
    template_->setText(QString::fromStdString(o.newPartTemplate));
    // Refilling must not emit itemChanged, since OnControlCommand would read the half-filled list
    // back into the options.
    const QSignalBlocker quiet(flags_);
    flags_->clear();
    // o.flags is indexed with the rows of M::Flags(), so it needs at least as many elements.
    for (std::size_t row = 0; row < M::Flags().size(); ++row) {
        auto* item = new QListWidgetItem(QString::fromStdString(ZVWinApp::LoadString(M::Flags()[row].text)));
        item->setData(Qt::UserRole, static_cast<int>(row));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(o.flags[row] ? Qt::Checked : Qt::Unchecked);
        flags_->addItem(item);
    }
}

bool ZVMiscPage::FromControls() {
    ZVMiscOptions& o = Options();
    o.newPartTemplate = template_->text().toStdString();
    // If the text of row 3 sorts first, item 0 carries the data 3 and its check goes to
    // o.flags[3].
    for (int i = 0; i < flags_->count(); ++i) {
        const QListWidgetItem* item = flags_->item(i);
        const int row = item->data(Qt::UserRole).toInt();
        if (row >= 0 && static_cast<std::size_t>(row) < o.flags.size())
            o.flags[static_cast<std::size_t>(row)] = item->checkState() == Qt::Checked;
    }
    // The numbers come last, so when one is refused the method returns false with the template and
    // flags already in the model.
    ZVDataExchange dx(this, true);
    DDX_Calc_Text(&dx, precision_, o.exportPrecision);
    DDX_Calc_Text(&dx, increment_, o.sketchIncrement, M::kMinIncrement, M::kMaxIncrement, -1);
    return !dx.Failed();
}

bool ZVMiscPage::BrowseTemplate() {
    std::string start = template_->text().toStdString();
    if (start.empty()) {
        std::string folder;
        // A GetPath result of 0 counts as success; otherwise the dialog starts from the bare
        // pattern.
        start = ZVWinApp::GetPath("Templates", folder) == 0 ? folder + "/*.zvt" : std::string("*.zvt");
    }
    ZVFileDialog dialog(true, "zvt", start, ZVWinApp::LoadString(142), this);
    dialog.previewFunction = &ZVFileDialog::DesignFilePreview;
    if (dialog.DoModal() != ZVFileDialog::IDOK) return false;
    template_->setText(QString::fromStdString(dialog.GetPathName()));
    template_->selectAll();
    template_->setFocus();
    // setText does not emit textEdited, so the change is announced here to mark the page modified
    // and store the path.
    OnControlCommand();
    return true;
}
