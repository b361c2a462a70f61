#pragma once
// What the part view's embedded-object commands ask of the user and the desktop: the file to embed,
// the paste-special choice and the clipboard's data. The window layer registers its dialogs and the
// system clipboard; without a registered chooser nothing is chosen (every dialog is cancelled) and
// the clipboard is the application's when it has one.
#include <optional>
#include <string>

class QMimeData;

class ZVOleChooser {
public:
    // The kinds the paste-special choice offers: a link to the data's file, the data embedded, a
    // static picture, another format.
    enum PasteType { PasteLink = 1, PasteEmbed = 2, PasteStatic = 3, PasteOther = 4 };

    virtual ~ZVOleChooser() = default;
    // The file to embed; empty when the user cancelled.
    virtual std::string ChooseInsertFile() = 0;
    // The paste-special type chosen for `data` (a PasteType, or any other number for a kind the
    // dialog may offer); nothing when the user cancelled.
    virtual std::optional<int> ChoosePasteType(const QMimeData& data) = 0;
    // The clipboard's data; null when it holds none.
    virtual const QMimeData* ClipboardData() = 0;

    // The chooser in force (kept, not owned); null restores the default.
    static void Set(ZVOleChooser* chooser);
    static ZVOleChooser& Get();
};
