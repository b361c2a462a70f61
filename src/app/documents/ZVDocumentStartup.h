#pragma once
// The application's documents through start-up: the document manager (the design-file template)
// made at its step, the file and help commands joined to the main frame once there is one, and the
// first document: the design file the command line names, or a new one from the default template.
#include <functional>
#include <memory>
#include <string>

class ZVApplication;
class ZVDFDocTemplate;
class ZVFileCommands;
class ZVMainFrameCore;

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

private:
    bool OpenFirstDocument();

    ZVApplication& app_;
    std::unique_ptr<ZVDFDocTemplate> docs_;
    std::unique_ptr<ZVFileCommands> commands_;
    ZVMainFrameCore* frame_ = nullptr;
    std::function<bool(const std::string&)> opener_;
};
