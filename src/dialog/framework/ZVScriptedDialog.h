#pragma once
// A dialog answered by the input script that stands in for the user: its sheet steps set the
// dialog's named fields and press its buttons, so nothing is shown. Sheets and plain dialogs that
// take script steps share this.
#include <functional>
#include <optional>
#include <string>

class QDialog;

struct ZVScriptedDialog {
    // A field NAME=VALUE: false, with the reason, for a name the dialog does not know or a value it
    // refuses.
    std::function<bool(const std::string& name, const std::string& value, std::string& why)> setField;
    // The script's apply (the dialog stays open for the next step): false, with the reason, when
    // the dialog has no Apply or it refused.
    std::function<bool(std::string& why)> apply;
    // The result a button closes the dialog with; -1 for a button the dialog does not have.
    std::function<int(const std::string& button)> button;
    // True once the dialog has closed itself during a field step (a pick button that asks in the
    // model, escaped by the user): the play ends with the dialog's own result.
    std::function<bool()> ended;

    // Plays the script's steps on `dialog` and answers its result; nothing when no script plays
    // (the caller shows the dialog). A dialog that opens with no sheet step next, or once the
    // script has ended, is closed as cancelled and the script stops naming why.
    std::optional<int> Play(QDialog& dialog) const;
};
