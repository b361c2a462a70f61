#include "dialog/framework/ZVScriptedDialog.h"

#include "app/commands/ZVInputScript.h"

#include <QDialog>

std::optional<int> ZVScriptedDialog::Play(QDialog& dialog) const {
    ZVInputScriptPlayer* player = ZVInputScriptPlayer::Current();
    if (!player) return std::nullopt;
    const std::string caption = dialog.windowTitle().toStdString();
    const auto refuse = [&](const ZVInputStep* step, const std::string& why) {
        player->SheetFailed(step, why);
        dialog.done(QDialog::Rejected);
        return QDialog::Rejected;
    };
    // While a script stands in for the user nobody else can press the dialog's buttons: one that
    // opens once the script is used up or stopped (a command starting again after a part switch
    // among them) is cancelled, never left waiting.
    if (player->Finished())
        return refuse(nullptr,
                      "the sheet \"" + caption + "\" opened after the script had ended; it was cancelled");
    for (;;) {
        const ZVInputStep* step = player->TakeSheet();
        if (!step)
            return refuse(nullptr,
                          "the sheet \"" + caption + "\" opened, and the next step is no sheet step");
        std::string why;
        for (const auto& [name, value] : step->fields) {
            if (!setField || !setField(name, value, why))
                return refuse(step, "sheet: " + (setField ? why : "the sheet has no field " + name));
            if (ended && ended()) return dialog.result();
        }
        if (step->text == "apply") {
            if (apply && apply(why)) continue;
            return refuse(step, "sheet: " + (apply ? why : std::string("the sheet has no Apply button")));
        }
        const int wanted = button ? button(step->text) : -1;
        if (wanted < 0)
            return refuse(step, "sheet: the sheet \"" + caption + "\" has no " + step->text + " button");
        // A dialog that refuses OK (a field it cannot take) stays open: the script stops there.
        dialog.setResult(-1);
        dialog.done(wanted);
        if (dialog.result() == wanted) return wanted;
        return refuse(step, "sheet: the sheet \"" + caption + "\" did not close with " + step->text);
    }
}
