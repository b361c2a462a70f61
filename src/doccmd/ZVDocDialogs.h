#pragma once
// The dialogs that document commands show are built by the dialog layer above, which registers a
// runner per command id at start-up; tests register scripted runners. A runner shows its dialog
// for the part and answers the chosen value, or nothing when the user cancelled. A command whose
// dialog has no runner tells the user so (ZVMissingDialog, naming the command) and then
// changes nothing, as if it had been cancelled.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZVLayout;
class ZVPartDoc;
class g_experiment;

class ZVDocDialogs {
public:
    // `current`: the value the dialog starts at (the active colour, the active width ...).
    using Runner = std::function<std::optional<int>(ZVPartDoc& doc, unsigned id, int current)>;
    static void SetRunner(unsigned id, Runner runner);  // an empty runner removes it
    static void ClearRunners();
    // Whether a runner of each kind is set (for `id`).
    static bool HasRunner(unsigned id);
    static bool HasTextRunner(unsigned id);
    static bool HasGridSnapRunner();
    static bool HasFileRunner();
    static bool HasListRunner(unsigned id);
    static bool HasSheetRunner(unsigned id);
    static bool HasTransactedRunner(unsigned id);
    // Tells the user that the dialog of command `id` is missing (ZVMissingDialog::Tell).
    static void TellMissing(unsigned id);
    // The runner's answer; nothing without a runner.
    static std::optional<int> Run(ZVPartDoc& doc, unsigned id, int current);

    // The same for dialogs that answer a text (the font dialogs: a font's name).
    using TextRunner =
        std::function<std::optional<std::string>(ZVPartDoc& doc, unsigned id, const std::string& current)>;
    static void SetTextRunner(unsigned id, TextRunner runner);
    static std::optional<std::string> RunText(ZVPartDoc& doc, unsigned id, const std::string& current);

    // The grid and snap dialog: it starts from the part's values and answers true on OK with the
    // values the user gave.
    struct GridSnap {
        bool grid = false;
        double gridValues[4] = {0, 0, 0, 0};  // x spacing, y spacing, x origin, y origin
        bool snap = false;
        double snapValues[4] = {0, 0, 0, 0};
    };
    static constexpr unsigned kGridSnapId = 43606;  // the command that shows it
    using GridSnapRunner = std::function<bool(ZVPartDoc& doc, GridSnap& values)>;
    static void SetGridSnapRunner(GridSnapRunner runner);
    static bool RunGridSnap(ZVPartDoc& doc, GridSnap& values);

    // The program's file dialog for saving (it asks before replacing a file). The request says
    // where it starts and what it filters; the answer is the chosen path and the filter entry the
    // user left chosen (1 for the first).
    struct FileRequest {
        std::string key;        // the name the last folder is remembered under
        std::string extension;  // added to a name typed without one
        std::string proposed;   // where it starts: the key's folder, a base name, the extension
        std::string filter;     // "name|pattern|...||"
        unsigned helpId = 0;    // the command that asks
    };
    struct FileAnswer {
        std::string path;
        int filterIndex = 1;
    };
    using FileRunner = std::function<std::optional<FileAnswer>(ZVPartDoc& doc, const FileRequest& request)>;
    static void SetFileRunner(FileRunner runner);
    // Asks for a file to write: it starts with the key's last folder and the base name of the part's
    // design file ("*" for a part never saved) with `extension`; OK remembers the chosen folder
    // under the key. Nothing when cancelled, or without a runner.
    static std::optional<FileAnswer> AskSaveFile(ZVPartDoc& doc, const std::string& key,
                                                 const std::string& extension, unsigned filterText,
                                                 unsigned helpId);

    // A list of texts to choose one from (the layouts of a part): it starts on `preselected` and
    // answers the chosen text.
    using ListRunner = std::function<std::optional<std::string>(
        ZVPartDoc& doc, unsigned id, const std::vector<std::string>& items, int preselected)>;
    static void SetListRunner(unsigned id, ListRunner runner);
    static std::optional<std::string> RunList(ZVPartDoc& doc, unsigned id,
                                              const std::vector<std::string>& items, int preselected);

    // A sheet of pages (File Properties, the detail settings): it opens on `firstPage` of the pages
    // named and answers the page that was active when it closed with OK (`ok`) or Cancel; nothing
    // when it could not be shown.
    struct Sheet {
        std::string caption;
        int firstPage = 0;
        std::vector<std::string> pages;
    };
    struct SheetAnswer {
        bool ok = false;
        int activePage = 0;
    };
    using SheetRunner =
        std::function<std::optional<SheetAnswer>(ZVPartDoc& doc, unsigned id, const Sheet& sheet)>;
    static void SetSheetRunner(unsigned id, SheetRunner runner);
    static std::optional<SheetAnswer> RunSheet(ZVPartDoc& doc, unsigned id, const Sheet& sheet);

    // A dialog that changes the part inside the transaction it is given (the layout control
    // dialog, the detail settings sheet): OK keeps the changes, anything else rejects them. The
    // layout control dialog may ask for a layout to be shown after it closes.
    struct Transacted {
        bool ok = false;
        ZVLayout* show = nullptr;  // the layout to show, null for none
        int activePage = 0;        // the sheet's page when it closed
    };
    using TransactedRunner =
        std::function<Transacted(ZVPartDoc& doc, unsigned id, g_experiment& transaction, int firstPage)>;
    static void SetTransactedRunner(unsigned id, TransactedRunner runner);
    // Nothing without a runner (as if cancelled).
    static std::optional<Transacted> RunTransacted(ZVPartDoc& doc, unsigned id, g_experiment& transaction,
                                                   int firstPage);
};
