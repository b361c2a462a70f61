#pragma once
// The command controller of one part document's own commands: undo and redo, delete and the
// clipboard, the active attributes and text settings, construction planes, modes, the camera and
// viewport commands, the exports and imports. Every part makes it first, before the controllers
// that extension modules register and before its database controller.
//
// The controller keeps no state besides its part. Which frame a command runs in is data: the
// table of ids and frame kinds below (Table). A kind is a set of elements: a guard that does
// nothing while the database is locked, the restart form, the saved input state, the command's
// selection masks, the check for a solids state left open. The handlers live in the command
// layer above (src/doccmd), which registers them with ProvideCommands at start-up; an id with no
// handler registered is not answered, so its menu item stays as the framework leaves it.
#include "entities/document/ZVController.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class ZVModelViewCore;
class ZVPartDoc;
class ZVPartViewCore;

class ZVPartController : public ZVController {
public:
    static std::unique_ptr<ZVController> Create() { return std::make_unique<ZVPartController>(); }

    // ---- frame kinds
    enum class Kind : unsigned char {
        Full,           // cancels the waiting command first; masks; solids check
        Prompt,         // short restart (one re-post from a menu), runs inside what waits; masks
        LockedPrompt,   // as Prompt, nothing while the database is locked; solids check
        Dialog,         // at once, with the input state saved, no masks
        LockedDialog,   // as Dialog, nothing while the database is locked; solids check
        Control,        // a toolbar list or quick toggle: at once, no input state, no masks
        LockedControl,  // as Control, nothing while the database is locked; solids check
        Message,        // a window message: its description and history entry only
    };
    enum class Restart : unsigned char { None, Short, Full };
    // What a kind is made of.
    struct Elements {
        bool lockGuard;
        Restart restart;
        bool inputState;  // the main frame's conversation state saved and restored
        bool masks;       // the user mask's users counted and a command mask of its own
        bool status;      // the command's prompt on the status bar
        bool solids;      // a solids state left open is rolled back with message 11102
    };
    static Elements ElementsOf(Kind kind);

    struct Range {
        unsigned first;
        unsigned last;
        Kind kind;
    };
    // Every id of the controller with its kind, in rising order without overlaps.
    static std::span<const Range> Table();
    static std::optional<Kind> KindOf(unsigned id);
    // The colour well's window message, handled in the message kind (ids of commands stop at
    // 0xFFFF, so the message's number cannot meet one).
    static constexpr unsigned kColourMessage = 0x465;
    // The id a command describes itself by (its recorded description, status text and history
    // entry): the plane popup as the set-plane command, the colour message as the colour well.
    static unsigned DescriptionId(unsigned id);

    // ---- update rules
    enum class Rule : unsigned char {
        Default,     // enabled while a handler exists
        Layout,      // enabled in model mode only (not while a drawing layout is shown)
        Undo,        // database not locked and the part can undo
        Redo,        // not locked and it can redo
        UndoOrRedo,  // not locked and it can undo or redo
        Paste,       // copy or cut wrote the clipboard file in this run
    };
    static Rule RuleOf(unsigned id);
    // Whether `id` is enabled for `doc` under its rule.
    static bool Enabled(unsigned id, const ZVPartDoc& doc);
    // The mode toggles show a check mark while their mode is on; nothing for other ids.
    static std::optional<bool> Checked(unsigned id, const ZVPartDoc& doc);

    // ---- handlers
    using ProvidedHandler = std::function<void(ZVPartController& controller, unsigned id)>;
    // A layer registers the handlers of first..last once, before or after parts are made. A later
    // registration of an id wins over an earlier.
    static void ProvideCommands(unsigned first, unsigned last, ProvidedHandler handler);
    static void WithdrawCommands(unsigned first, unsigned last);
    // Every id a handler is registered for, ascending, each once.
    static std::vector<unsigned> ProvidedIds();
    // Update handlers that answer more than the rules above: the status panes (their texts), the
    // toolbar lists (the entry to show) and the colour well (the colour to show). An id with one
    // registered is answered by it alone, inside the commands' failure frame (a failure leaves the
    // element disabled and unchanged); it needs no command handler.
    using ProvidedUpdate = std::function<void(ZVPartController& controller, ZVCmdUI& ui)>;
    static void ProvideUpdates(unsigned first, unsigned last, ProvidedUpdate update);
    static void WithdrawUpdates(unsigned first, unsigned last);
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;
    bool OnWndMsg(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t* result) override;
    // The window message's lParam while its handler runs (the colour number); 0 otherwise.
    std::intptr_t MessageParam() const { return messageParam_; }

    // Runs `body` as command `id` in the frame of `kind` (by default the table's). True when the
    // body ran (also when it failed); false when the command was re-posted, dropped or refused by
    // the lock guard, or when there is no main frame or part. Undo, redo and purge (they move over
    // the part's states) and the switch between model and layout run without a change scope; every
    // other body's changes become one undo step when it returns, and are rolled back when it
    // leaves by an ending event or exception.
    bool Run(unsigned id, const std::function<void()>& body);
    bool Run(unsigned id, Kind kind, const std::function<void()>& body);
    // Whether the recorder ran when the innermost running body started (see ZVDBController).
    bool Recording() const { return recording_; }
    // Whether the database was locked as the innermost running body's command started (inside the
    // body the command's own change scope holds the database lock).
    bool LockedAtStart() const { return lockedAtStart_; }
    // ---- the viewport choice of the view commands
    // Asks the part for a viewport (ZVPartDoc::SelPartView, with accept offered when `offerAll`)
    // and applies `operation` to the one chosen, or to every view of the part on accept. 0 when
    // the operation was applied (or the chosen view was of the wrong class); the ending event
    // (13 to 17) unchanged; 29 when the part is not the active one, which applies nothing.
    using PartViewOperation = std::function<void(ZVPartViewCore&)>;
    using ModelViewOperation = std::function<void(ZVModelViewCore&)>;
    int ApplyToPartViews(const PartViewOperation& operation, bool offerAll);
    int ApplyToModelViews(const ModelViewOperation& operation, bool offerAll);

    // Writes `text` to the recording when Recording().
    void Record(std::string_view text) const;
    // A change is complete: one undo step of the part.
    void NoteState();

private:
    bool recording_ = false;
    bool lockedAtStart_ = false;
    std::intptr_t messageParam_ = 0;
};
