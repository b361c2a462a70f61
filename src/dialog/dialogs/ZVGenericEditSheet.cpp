/*
 * Runs the modal sheet in which an entity is edited: an optional page supplied by the caller,
 * followed by the attribute page. Register makes Run the entity edit's runner, and Run reports
 * whether the sheet was accepted. Accepting applies the pages before the sheet closes, and the
 * destructor detaches the caller's page so that it survives the sheet. SetScriptField fills the
 * caller's page by control name in place of a user.
 */
#include "dialog/dialogs/ZVGenericEditSheet.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {
// Null when there is no frame or its window is not a QWidget; the sheet then opens without a
// parent.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}
}  // namespace

ZVGenericEditSheet::ZVGenericEditSheet(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions,
                                       QWidget* parent)
    : ZVStickySheet(ZVWinApp::FormatString(kCaption, {entity.GetTypeString()}).c_str(), "GenericEdit",
                    parent),
      page_(page) {
    attrPage_ = new ZVAttrPage(0, entity.GetDocument(), "");
    attrPage_->SetFillShown(fillOptions);
    attrPage_->SetEntity(&entity, true);
    if (page) AddPage(page, page->Caption());
    AddPage(attrPage_, attrPage_->Caption());
}

ZVGenericEditSheet::~ZVGenericEditSheet() {
    // The modify page belongs to the entity's edit, which destroys it after the sheet.
    if (page_) {
        // removeTab takes the page out of the tabs but does not delete it or clear its parent.
        // Without setParent(nullptr) Qt would destroy it with the sheet, and its owner would
        // destroy it a second time.
        Pages()->removeTab(Pages()->indexOf(page_));
        page_->setParent(nullptr);
    }
}

void ZVGenericEditSheet::done(int result) {
    // When the pages do not apply, returning here keeps the sheet open. Cancelling skips the
    // applying altogether.
    if (result == QDialog::Accepted && !ZVPropertyPage::ApplyPages(*Pages())) return;
    ZVStickySheet::done(result);
}

// Looks the name up as a line edit, combo box, spin box, check box and button, in that order, and
// passes an unmatched name to the base sheet. A refused value returns false with the reason in
// why.
bool ZVGenericEditSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    QLineEdit* field = page_ ? page_->findChild<QLineEdit*>(QString::fromStdString(name)) : nullptr;
    auto* choice = page_ && !field ? page_->findChild<QComboBox*>(QString::fromStdString(name)) : nullptr;
    if (choice) {
        // A choice is given by its index.
        bool ok = false;
        const int index = QString::fromStdString(value).trimmed().toInt(&ok);
        // With three entries "0" to "2" are taken; "3", "-1" and "x" are refused.
        if (!ok || index < 0 || index >= choice->count()) {
            why = name + " takes 0 to " + std::to_string(choice->count() - 1);
            return false;
        }
        // Comes before the value is set, so that a later first initialisation of the page cannot
        // replace it.
        page_->InitOnce();
        choice->setCurrentIndex(index);
        return true;
    }
    if (!field && page_) {
        const QString key = QString::fromStdString(name);
        const QString text = QString::fromStdString(value).trimmed();
        if (auto* spin = page_->findChild<QSpinBox*>(key)) {
            // A number chosen with the spin control, within its range.
            bool ok = false;
            const int n = text.toInt(&ok);
            // setValue would silently clamp: with a range of 1 to 10, 11 would become 10. Testing
            // first turns that into a refusal.
            if (!ok || n < spin->minimum() || n > spin->maximum()) {
                why = name + " takes " + std::to_string(spin->minimum()) + " to " + std::to_string(spin->maximum());
                return false;
            }
            page_->InitOnce();
            spin->setValue(n);
            return true;
        }
        if (auto* check = page_->findChild<QCheckBox*>(key)) {
            if (text != "0" && text != "1") {
                why = name + " takes 0 or 1";
                return false;
            }
            page_->InitOnce();
            // Tested after InitOnce, since initialising the page may change which controls are
            // enabled.
            if (!check->isEnabled()) {
                why = name + " is not available now";
                return false;
            }
            // click sends the clicked signal as a user's click does, which setChecked would not.
            // It toggles, so it is used only when the state differs.
            if (check->isChecked() != (text == "1")) check->click();
            return true;
        }
        if (auto* button = page_->findChild<QPushButton*>(key)) {
            // A button is pressed with NAME=press; what it asks in the model comes from the next steps.
            if (text != "press") {
                why = name + " is a button: write " + name + "=press";
                return false;
            }
            page_->InitOnce();
            // Qt ignores click on a disabled button, so the script is told instead of seeing a
            // success.
            if (!button->isEnabled()) {
                why = name + " is not available now";
                return false;
            }
            button->click();
            return true;
        }
    }
    if (!field) return ZVStickySheet::SetScriptField(name, value, why);
    page_->InitOnce();
    // The text goes in as given, neither trimmed nor checked, unlike the numbers above.
    field->setText(QString::fromStdString(value));
    return true;
}

bool ZVGenericEditSheet::Run(ZVEntity& entity, ZVPropertyPage* page, bool fillOptions) {
    ZVGenericEditSheet sheet(entity, page, fillOptions, MainWindow());
    return sheet.exec() == QDialog::Accepted;
}

void ZVGenericEditSheet::Register() {
    ZVEntityEditSheet::SetRunner(&ZVGenericEditSheet::Run);
}
