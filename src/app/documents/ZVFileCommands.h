#pragma once
// The file and help commands of the application and of the active part: File New (57600), File
// Open (57601), the part's Close (57602), Save (57603) and Save As (57604), and the help commands
// (57670 help, 57667 and 57671 the help index, 57669 context help). It is a controller of the main
// frame; what needs a window (the file dialog, the part windows, the browser for help pages) is
// registered by the window layer, and headless runs plug in stand-ins.
#include "entities/document/ZVController.h"

#include <functional>
#include <string>

class ZVDFDocTemplate;
class ZVMainFrameCore;
class ZVPartDoc;
class ZVPartView;

class ZVFileCommands final : public ZVController {
public:
    enum Command : unsigned {
        FileNew = 57600,
        FileOpen = 57601,
        FileClose = 57602,
        FileSave = 57603,
        FileSaveAs = 57604,
        HelpIndex = 57667,
        ContextHelp = 57669,
        Help = 57670,
        DefaultHelp = 57671,
    };
    static constexpr unsigned kOpenTitle = 61440;
    static constexpr unsigned kOpenHelpId = 43673;
    static constexpr unsigned kNoHelp = 10819;  // no help is installed for the language
    static constexpr unsigned kPreviewPrompt = 10514;  // the viewport whose picture is the preview

    // Both outlive the controller.
    ZVFileCommands(ZVMainFrameCore& frame, ZVDFDocTemplate& docs);

    // Opens a design file by path as File Open does once a path is chosen; true when it opened.
    // By default the document manager's OpenDocumentFile; the main window puts its own in front
    // (the recent-file list follows what opens).
    using DocumentOpener = std::function<bool(const std::string& path)>;
    void SetDocumentOpener(DocumentOpener opener) { opener_ = std::move(opener); }
    bool OpenDocumentFile(const std::string& path);

    // With "Saving"\"AutoPreview" on, the viewport whose picture the save stores as the file's
    // preview (in the same write): the user picks it once the file's name is settled
    // (PickViewport; a part with one viewport is not asked). A picker set here takes the prompt's
    // place (null again: the prompt).
    using ViewportPicker = std::function<ZVPartView*(ZVPartDoc& part)>;
    void SetViewportPicker(ViewportPicker picker) { picker_ = std::move(picker); }
    // The viewport prompt of the part (ZVPartDoc::SelPartView); null when none was picked.
    static ZVPartView* PickViewport(ZVPartDoc& part);

    // Shows a help page (a file path); false when it could not be shown. Null: nothing is shown.
    using HelpViewer = std::function<bool(const std::string& page)>;
    void SetHelpViewer(HelpViewer viewer) { helpViewer_ = std::move(viewer); }
    // The page of a help topic: "<language folder>/help/<id>.html", the index ("index.html") for 0
    // or a topic without its own page; empty when no help is installed for the language.
    static std::string HelpPage(unsigned topic);
    // Opens the topic's page, or says that no help is installed.
    void ShowHelp(unsigned topic);

private:
    void OnFileNew();
    void OnFileOpen();
    void OnFileClose();
    void OnFileSave(unsigned id);
    void OnHelp(unsigned id);

    ZVMainFrameCore& frame_;
    ZVDFDocTemplate& docs_;
    DocumentOpener opener_;
    ViewportPicker picker_;
    HelpViewer helpViewer_;
};
