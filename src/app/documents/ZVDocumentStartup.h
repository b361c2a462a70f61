#pragma once
// The application's documents through start-up: the document manager (the design-file template)
// made at its step, the file and help commands joined to the main frame once there is one, and the
// first document: the design file the command line names, or a new one from the default template.
#include "base/ZVResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZVApplication;
class ZVDFDocTemplate;
class ZVFileCommands;
class ZVMainFrameCore;
class ZVPartDoc;

class ZVDocumentStartup {
public:
    // Adds its steps to `app`; keep this object as long as `app` runs.
    explicit ZVDocumentStartup(ZVApplication& app);
    ~ZVDocumentStartup();

    // Null before its step.
    ZVDFDocTemplate* Docs() const { return docs_.get(); }
    ZVFileCommands* Commands() const { return commands_.get(); }
    // Joins the file commands to the frame's routing and gives it the open design files; the frame
    // outlives this or is detached first (a null frame detaches).
    void AttachFrame(ZVMainFrameCore* frame);
    // How the command line's file opens (the main window puts the recent-file list in front); by
    // default the document manager's OpenDocumentFile.
    void SetOpener(std::function<bool(const std::string& path)> opener) { opener_ = std::move(opener); }

    // ---- printing from the shell: the command line's --print FILE or --print-to FILE PRINTER
    // prints every part of FILE in file order, each direct with the default print configuration,
    // without a window or a box. The file is not kept open.
    // How one part goes to PRINTER (empty: the default printer); the window layer gives the one
    // that knows the system's printers. "pdf:FOLDER" prints FOLDER/<file stem>-<part>.pdf without it.
    using ShellPrinter = std::function<ZVStatus(ZVPartDoc& part, const std::string& file,
                                                const std::string& partName, const std::string& printer)>;
    void SetShellPrinter(ShellPrinter printer) { shellPrinter_ = std::move(printer); }
    // After a shell print: 0 when every part printed, else 1; nothing when the command line asked
    // for no printing.
    std::optional<int> ShellPrintStatus() const { return shellStatus_; }
    // The parts that did not print, each with the reason.
    const std::vector<std::string>& ShellPrintFailures() const { return shellFailures_; }

private:
    bool OpenFirstDocument();
    void PrintFromShell(const std::string& file, const std::string& printer);

    ZVApplication& app_;
    std::unique_ptr<ZVDFDocTemplate> docs_;
    std::unique_ptr<ZVFileCommands> commands_;
    ZVMainFrameCore* frame_ = nullptr;
    std::function<bool(const std::string&)> opener_;
    ShellPrinter shellPrinter_;
    std::optional<int> shellStatus_;
    std::vector<std::string> shellFailures_;
};
