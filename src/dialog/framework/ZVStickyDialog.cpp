/*
 * Restores a dialog's position when it opens and saves it when it ends, with open_ keeping
 * repeated shows from restoring again.
 */
#include "dialog/framework/ZVStickyDialog.h"

#include "dialog/framework/ZVStickyPosition.h"

ZVStickyDialog::ZVStickyDialog(const char* name, unsigned templateId, QWidget* parent)
    : QDialog(parent), name_(name != nullptr ? name : ""), templateId_(templateId) {}

ZVStickyDialog::~ZVStickyDialog() {
    // A dialog that goes while it is up (its parent closed) still leaves its position.
    if (open_) ZVStickyPosition::Save(this, name_);
}

void ZVStickyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing a dialog that was only hidden must not move it back to the stored place.
    if (open_) return;
    open_ = true;
    (void)OnInitDialog();
}

bool ZVStickyDialog::OnInitDialog() {
    if (name_.empty()) name_ = "Dialog";
    ZVStickyPosition::Restore(this, name_);
    return true;
}

void ZVStickyDialog::OnDestroy() {
    ZVStickyPosition::Save(this, name_);
}

void ZVStickyDialog::done(int result) {
    if (open_) {
        // Cleared first, so neither a nested done nor the destructor saves a second time.
        open_ = false;
        OnDestroy();
    }
    QDialog::done(result);
}
