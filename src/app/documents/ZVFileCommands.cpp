#include "app/documents/ZVFileCommands.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartDocPtr.h"
#include "entities/drawing/ZVPartView.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <filesystem>
#include <system_error>

namespace {

// The wait cursor for as long as it lives.
struct WaitCursor {
    explicit WaitCursor(ZVFrameWindow& w) : window(w) { window.ShowWaitCursor(true); }
    ~WaitCursor() { window.ShowWaitCursor(false); }
    ZVFrameWindow& window;
};

}  // namespace

ZVFileCommands::ZVFileCommands(ZVMainFrameCore& frame, ZVDFDocTemplate& docs) : frame_(frame), docs_(docs) {
    OnCommand(FileNew, [this](unsigned) { OnFileNew(); });
    OnCommand(FileOpen, [this](unsigned) { OnFileOpen(); });
    OnCommand(FileClose, [this](unsigned) { OnFileClose(); });
    OnCommand(FileSave, FileSaveAs, [this](unsigned id) { OnFileSave(id); });
    OnCommand(HelpIndex, [this](unsigned id) { OnHelp(id); });
    OnCommand(ContextHelp, DefaultHelp, [this](unsigned id) { OnHelp(id); });
    OnUpdate(FileNew, FileOpen, [](ZVCmdUI& ui) { ui.Enable(true); });
    OnUpdate(FileClose, FileSaveAs, [this](ZVCmdUI& ui) {
        ZVPartDoc* part = frame_.Window().ActivePartDoc();
        ui.Enable(part && part->GetParentDoc());
    });
    OnUpdate(HelpIndex, [](ZVCmdUI& ui) { ui.Enable(true); });
    OnUpdate(ContextHelp, DefaultHelp, [](ZVCmdUI& ui) { ui.Enable(true); });
}

bool ZVFileCommands::OpenDocumentFile(const std::string& path) {
    if (opener_) return opener_(path);
    return docs_.OpenDocumentFile(path) != nullptr;
}

void ZVFileCommands::OnFileNew() {
    frame_.RunHandler(FileNew, ZVPreamble::CancelRestart, [this] {
        WaitCursor wait(frame_.Window());
        auto made = docs_.OpenDesignFile({}, {}, true);
        if (!made.ok()) ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconWarning, made.error().message, {});
    });
}

void ZVFileCommands::OnFileOpen() {
    frame_.RunHandler(FileOpen, ZVPreamble::CancelRestart, [this] {
        std::string path;
        if (!docs_.DoPromptFileName(path, kOpenTitle, true, false, kOpenHelpId)) return;
        WaitCursor wait(frame_.Window());
        (void)OpenDocumentFile(path);
    });
}

void ZVFileCommands::OnFileClose() {
    // A close never runs under a waiting command: that command is cancelled first.
    frame_.RunHandler(
        FileClose, ZVPreamble::CancelRestart,
        [this] {
            // The save question runs the event loop: the part may go meanwhile.
            const ZVPartDocHandle part = frame_.Window().ActivePartDoc();
            ZVDesignFileDoc* file = part ? part->GetParentDoc() : nullptr;
            if (!file || !file->SaveModified() || !part) return;
            (void)file->OnPartClosed(part->GetPartName());
        },
        ZVCommandFrame::Full, true);
}

void ZVFileCommands::OnFileSave(unsigned id) {
    // Nothing at all while a transaction holds the database; from a menu the command comes back
    // with its restart step, without cancelling what waits.
    frame_.RunHandler(id, ZVPreamble::LockedLight, [this, id] {
        // A prompt for a name runs the event loop: the part may go meanwhile.
        const ZVPartDocHandle part = frame_.Window().ActivePartDoc();
        ZVDesignFileDoc* file = part ? part->GetParentDoc() : nullptr;
        if (!file) return;
        docs_.SetPendingHelpId(id);  // a prompt for a name is this command's
        // The picked viewport's picture is the file's preview, written with the rest of the file
        // (once its name is settled); the user picks without the wait cursor.
        ZVDesignFileDoc::PreviewSource preview;
        if (ZVWinApp::GetSetting("Saving", "AutoPreview", true))
            preview = [this, part]() -> std::vector<uint8_t> {
                if (!part) return {};  // gone while its name was asked for
                frame_.Window().ShowWaitCursor(false);
                ZVPartView* view = picker_ ? picker_(*part) : PickViewport(*part);
                frame_.Window().ShowWaitCursor(true);
                return view ? view->TakeThumbnail() : std::vector<uint8_t>();
            };
        {
            WaitCursor wait(frame_.Window());
            (void)(id == FileSave ? file->DoFileSave(preview) : file->DoSave({}, true, preview));
        }
        docs_.SetPendingHelpId(0);
    });
}

ZVPartView* ZVFileCommands::PickViewport(ZVPartDoc& part) {
    ZVPartView* view = nullptr;
    // The prompt says what the pick is for: a save that stops at a bare "pick a view" looks stuck.
    const std::string prompt = ZVWinApp::LoadString(kPreviewPrompt);
    return part.SelPartView(prompt.empty() ? nullptr : prompt.c_str(), view, false, false, nullptr) == EvNone
               ? view
               : nullptr;
}

std::string ZVFileCommands::HelpPage(unsigned topic) {
    const std::string language = ZVWinApp::GetCurrentLanguageDir();
    if (language.empty()) return {};
    const std::filesystem::path help = std::filesystem::path(language) / "help";
    std::error_code ec;
    if (topic != 0) {
        const std::filesystem::path page = help / (std::to_string(topic) + ".html");
        if (std::filesystem::is_regular_file(page, ec)) return page.string();
    }
    const std::filesystem::path index = help / "index.html";
    return std::filesystem::is_regular_file(index, ec) ? index.string() : std::string();
}

void ZVFileCommands::ShowHelp(unsigned topic) {
    const std::string page = HelpPage(topic);
    if (page.empty() || !helpViewer_ || !helpViewer_(page)) {
        // The language by its folder's name: where the program happens to be installed is no help.
        std::filesystem::path language =
            std::filesystem::path(ZVWinApp::GetCurrentLanguageDir()).lexically_normal();
        if (!language.has_filename()) language = language.parent_path();
        ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconInformation, kNoHelp, {language.filename().string()});
    }
}

void ZVFileCommands::OnHelp(unsigned id) {
    // Help and context help are about the command that waits, if any; the index commands open the
    // index. They run inside a waiting command, which goes on afterwards.
    unsigned topic = 0;
    if ((id == Help || id == ContextHelp) && frame_.InMessageLoop() && !frame_.HistoryBar().empty())
        topic = frame_.HistoryBar().back();
    frame_.RunHandler(
        id, ZVPreamble::None, [this, topic] { ShowHelp(topic); }, ZVCommandFrame::Bare);
}
