/*
 * Asks what becomes of exported entities and keeps the answer in two public members, which
 * Exchange copies to and from the controls. The constructor reads the stored settings into the
 * members, then shows them; a click on a radio updates the members and the relative check.
 * Settings are written only in accept, so Cancel leaves them as they were.
 */
#include "dialog/options/ZVExportDlg.h"

#include "services/ZVWinApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr const char* kSection = "Misc";
}  // namespace

ZVExportDlg::ZVExportDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Export Options"));
    auto* layout = new QVBoxLayout(this);
    options_ = new QButtonGroup(this);
    static const char* const kTexts[] = {"Keep the exported entities", "Delete the exported entities",
                                         "Replace them by a reference to the new file"};
    // Texts, ids and group numbers run in step; the group number is the value of entities.
    static const int kIds[] = {1191, 1193, 1195};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kTexts[i]), this);
        radio->setObjectName(QString::number(kIds[i]));
        options_->addButton(radio, i);
        layout->addWidget(radio);
    }
    relative_ = new QCheckBox(QStringLiteral("Relative path"), this);
    relative_->setObjectName(QStringLiteral("1735"));
    layout->addWidget(relative_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    // accept is virtual, so OK reaches the override below, which stores the settings.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only a user's click sends this signal. Setting a radio from Exchange(false) does not, so the
    // two never call each other in a circle.
    connect(options_, &QButtonGroup::idClicked, this, [this] {
        Exchange(true);
        Enable();
    });

    entities = ZVWinApp::GetSetting(kSection, "ExportEntities", 0);
    // A stored number that no radio stands for, such as 7, becomes 0, so one radio is always on at
    // the start.
    if (entities < 0 || entities > 2) entities = 0;
    relative = ZVWinApp::GetSetting(kSection, "ExportRelative", true);
    Exchange(false);
    Enable();
}

QAbstractButton* ZVExportDlg::EntitiesOption(int option) const {
    return options_->button(option);
}

void ZVExportDlg::Exchange(bool save) {
    if (save) {
        if (options_->checkedId() >= 0) entities = options_->checkedId();
        relative = relative_->isChecked();
    } else {
        if (QAbstractButton* b = options_->button(entities)) b->setChecked(true);
        relative_->setChecked(relative);
    }
}

// Looks at the member, not at the radios, so Exchange has to come first. Only choice 2 makes a
// reference that can have a relative path.
void ZVExportDlg::Enable() {
    relative_->setEnabled(entities == 2);
}

void ZVExportDlg::accept() {
    // The relative check has no signal connected, so its last state is taken here.
    Exchange(true);
    // The relative flag is written whichever choice is made.
    (void)ZVWinApp::PutSetting(kSection, "ExportEntities", entities, 0);
    (void)ZVWinApp::PutSetting(kSection, "ExportRelative", relative, true);
    QDialog::accept();
}
