#pragma once
// The application as the layers below it reach it: one object that the program implements once
// (ZVHeadlessHost in src/app today, the main window later) and makes the host in charge at
// start-up. It owns the application's services and answers what only the application can: the
// boxes shown to the user, progress, beeps, what the part documents ask of their windows
// (redraw, close, an in-context edit), the graphics layer's error reports and the settings the
// drawing callbacks read. Services and boxes are reached through the documented statics
// (ZVWinApp, ZVRes), which are thin calls into it. What every host keeps alike (the database
// lock and the current source of texts) is kept here, once; the rest is each host's own. Not for
// state of the model: nothing a part or its undo depends on.
//
// The part document and the graphics report are named here, not included: this layer never
// looks into them; their owners call in, and a host, which sits above every layer, sees them whole.
#include "services/ZVDrawSettings.h"
#include "services/ZVMessageBoxes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ZVLanguageCatalog;
class ZVMacroRecorder;
class ZVNamedFolders;
class ZVPartDoc;
class ZVSettingsStore;
struct ZVGErrorReport;

class ZVHost {
public:
    virtual ~ZVHost() = default;

    // The host in charge: the one installed last, else a quiet one with no services, whose boxes
    // answer with their default button and which drops every notice. Code that runs before
    // start-up, and programs that install no host, thus read defaults and show nothing.
    static ZVHost& Get();
    // Makes `host` the host in charge (kept, not owned; null: the quiet one) and returns the one
    // it replaces, which the caller puts back before `host` goes: hosts come and go in stack order.
    static ZVHost* Install(ZVHost* host);

    // ---- the application's services, owned by the host; null while there is none (start-up
    // opens them one by one), and ZVWinApp then reads defaults and refuses writes.
    virtual ZVSettingsStore* Settings() = 0;
    virtual ZVNamedFolders* Folders() = 0;
    virtual const ZVLanguageCatalog* LanguageTexts() = 0;
    virtual ZVMacroRecorder* Recorder() = 0;

    // ---- kept alike by every host
    // The source of texts current now (ZVRes): a module's own texts while its frame is active
    // (not owned; they must outlive their use), null for the language texts.
    const ZVLanguageCatalog* CurrentTexts() const { return currentTexts_; }
    void SetCurrentTexts(const ZVLanguageCatalog* texts) { currentTexts_ = texts; }
    // The database lock (ZVWinApp::LockDB): a nesting count; commands and the auto-save wait
    // while it is above zero. An unlock without a lock leaves it at zero.
    void LockDB() { ++dbLock_; }
    void UnlockDB() {
        if (dbLock_ > 0) --dbLock_;
    }
    bool DBLocked() const { return dbLock_ > 0; }

    // ---- the user
    // Shows a box and returns the button pressed. With ZVMB::DontAskAgain in the type the box
    // offers "don't ask again", and the answer carries that bit when the user ticked it; the
    // silenced answers themselves are kept in the settings by ZVWinApp::DontWarnMessageBox, the
    // same for every host. Boxes while errors are suppressed never get here.
    virtual int ShowMessageBox(const ZVMessageBoxRequest& request) = 0;
    // Progress of a long operation: `position` of `range` steps done, under `text`; EndProgress
    // when it is over. Nesting is the progress scopes' business: a host shows one bar.
    virtual void ShowProgress(std::string_view text, unsigned position, unsigned range) = 0;
    virtual void EndProgress() = 0;
    // A sound for the user, of a box's kind (0, or a ZVMB icon such as ZVMB::IconWarning).
    virtual void Beep(unsigned type) = 0;

    // ---- questions that only a window can put to the user; without one nobody is asked
    // Whether somebody is there to choose a design file's part: without, a file of several parts
    // opens its first.
    virtual bool CanChoosePart() { return false; }
    // Whether a yes-or-no question can be put to somebody (a macro that moves the folders modules
    // and texts load from asks first; without anybody it stops).
    virtual bool CanAskUser() { return false; }
    // Which of a design file's parts (`names`, in their stored order) to open; empty: none chosen
    // (the user cancelled).
    virtual std::string ChoosePart(const std::vector<std::string>& names);
    // The macro file that Run Macro (43643) or Play Macro (43571) runs; nothing: cancelled.
    virtual std::optional<std::string> ChooseMacroFile(unsigned commandId);
    // Whether somebody is there to choose a file to read, and the file: offered at `path`, with a
    // default extension, a filter of the language texts ("Text files (*.txt)|*.txt||") and a title;
    // it must exist. Nothing: cancelled, or nobody asked.
    virtual bool CanChooseFiles() { return false; }
    virtual std::optional<std::string> ChooseFileToRead(const std::string& path, const std::string& extension,
                                                        const std::string& filter, const std::string& title,
                                                        unsigned helpId);

    // ---- the part documents
    // The solid bodies of `part` changed: the views that show it draw them again.
    virtual void RedrawPart(ZVPartDoc& part) = 0;
    // `part` asks to be closed: it was open only for the part references that showed it and the
    // last of them went, or its last view closed while no reference showed it. The host closes it
    // (a part of a design file closes as a close through the part tree would) or keeps it. The
    // part calls this as the last thing it does: the close may destroy it.
    virtual void RequestClose(ZVPartDoc& part) = 0;
    // An in-context edit of a part referenced by `part` began or ended: a window tells the frame
    // that the active document changed, so that a waiting command restarts.
    virtual void InContextEditChanged(const ZVPartDoc& part) = 0;

    // ---- the display
    // Every report of the program's graphics database, of any severity, once start-up has routed
    // them here (ZVGraphicsErrorHandler::RouteToHost). The program's own rules are
    // ZVGraphicsErrorHandler::Handle (the flags the code that caused a report waits for, a box
    // from the configured level on); a host applies them, and may log the report besides.
    virtual void ReportGraphicsError(const ZVGErrorReport& report) = 0;
    // The record the drawing callbacks read, kept by the host for as long as it lives.
    virtual ZVDrawSettings& DrawSettings() = 0;
    // Names and makes the next driver window of the graphics system (ZVWinApp::OpenDriverSegment):
    // the number comes from this host's counter, which every window shares; the making is the
    // graphics start-up's (SetDriverWindowMaker). Returns whether the window draws through OpenGL.
    // Before the graphics system starts, and after it stops, no window is made: the name stays
    // empty and the answer is false.
    virtual bool OpenDriverSegment(std::string& name);
    using DriverWindowMaker = bool (*)(std::string& name, int number);
    // Installed by the graphics start-up, removed (null) when the graphics system stops.
    static void SetDriverWindowMaker(DriverWindowMaker maker);
    int DriverWindowCount() const { return driverWindows_; }

private:
    const ZVLanguageCatalog* currentTexts_ = nullptr;
    int dbLock_ = 0;
    int driverWindows_ = 0;  // the next driver window's number
};
