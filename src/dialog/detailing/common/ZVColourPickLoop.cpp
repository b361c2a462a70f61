/*
 * Alternates between the picker and the entity pick until one gives a colour or the user gives up.
 * `colour` is written only on paths that return OK.
 */
#include "dialog/detailing/common/ZVColourPickLoop.h"

#include "app/frame/ZVInputEvent.h"
#include "entities/object/ZVEntity.h"

namespace {

// These are compared with the dialog's own results, so kOk has to equal QDialog::Accepted.
// QDialog::Rejected is 0 and, like other unknown results, becomes kCancel.
constexpr int kOk = 1, kCancel = 2, kSetFromEntity = 1303;

}  // namespace

int ZVRunColourPicker(const ZVColourPickSteps& steps, int& colour) {
    for (;;) {
        const int shown = steps.show ? steps.show() : kCancel;
        if (shown != kSetFromEntity) {
            if (shown == kOk && steps.shownColour) colour = steps.shownColour();
            return shown == kOk ? kOk : kCancel;
        }
        // Without a part there is nothing to pick from: the picker's colour stands.
        if (!steps.pick) {
            if (steps.shownColour) colour = steps.shownColour();
            return kOk;
        }
        zv_ptr<ZVEntity> picked;
        const Events answer = steps.pick(picked);
        if (answer == EvNone) {
            if (ZVEntity* e = picked.get()) {
                colour = e->GetNetColor();
                return kOk;
            }
            // A pick that ends normally but without an entity counts as a cancel.
            return kCancel;
        }
        if (answer == EvBackup) continue;
        if ((answer == EvEscape || answer == EvClose || answer == EvDeactivate) && steps.repost)
            steps.repost(answer);
        return kCancel;
    }
}
