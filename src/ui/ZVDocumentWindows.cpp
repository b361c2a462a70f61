#include "ui/ZVDocumentWindows.h"

#include "app/startup/ZVApplication.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVDocumentStartup.h"
#include "app/documents/ZVFileCommands.h"
#include "app/views/ZVPartViewCore.h"
#include "create/references/ZVCreatePartRef.h"
#include "dialog/dialogs/ZVPartRefDlgs.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/options/CSolidsToolsOptionsPage.h"
#include "dialog/options/GmShellPage.h"
#include "dialog/options/VMOptions.h"
#include "dialog/options/ZVCommandOptionsPages.h"
#include "dialog/options/ZVDimPage.h"
#include "dialog/options/ZVDisplayPage.h"
#include "dialog/options/ZVFileOptions.h"
#include "dialog/options/ZVFilePropertiesSheet.h"
#include "dialog/options/ZVMacroPage.h"
#include "dialog/options/ZVMiscPage.h"
#include "dialog/options/ZVPathsPage.h"
#include "dialog/options/ZVSavingPage.h"
#include "dialog/printing/ZVPrintConfigSheet.h"
#include "dialog/printing/ZVPrintPage.h"
#include "dialog/options/ZVSelPage.h"
#include "dialog/options/ZVStartupPage.h"
#include "doccmd/ZVPictureCommands.h"
#include "doccmd/ZVReportCommands.h"
#include "entities/document/ZVPartDoc.h"
#include "select/ZVSelectionOptions.h"
#include "services/ZVWinApp.h"
#include "ui/ZVDialogRunners.h"
#include "ui/ZVFrameHost.h"
#include "ui/ZVFrameStartup.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVModalScope.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVPartFrame.h"
#include "ui/ZVPartFrameMaker.h"
#include "ui/ZVPartViewWidget.h"
#include "ui/ZVWorkspaceMgr.h"
#include "ui/panes/ZVPartTree.h"

#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <vector>

namespace {

// Selected entities drawn by the view's widget into a metafile or onto the clipboard.
bool CopyEntities(ZVPartView& view, const ZVPictureCommands::VectorCopy& copy) {
    auto* core = dynamic_cast<ZVPartViewCore*>(&view);
    auto* widget = core ? dynamic_cast<ZVPartViewWidget*>(core->GetWindow()) : nullptr;
    if (!widget) return false;
    widget->SetPrintCamera(&copy.target, &copy.position, &copy.field, &copy.up);
    return widget->CopyClipBoard(copy.halfWidth, copy.halfHeight, copy.turn, copy.keepColours, copy.entities,
                                 copy.path.empty() ? nullptr : copy.path.c_str());
}

}  // namespace

namespace ZVDocumentWindows {

std::string QtNameFilters(const std::string& filter) {
    std::string joined;
    for (const ZVFileDialogLayout::FilterEntry& entry : ZVFileDialogLayout::ParseFilter(filter)) {
        if (!joined.empty()) joined += ";;";
        joined += ZVFileDialogLayout::QtNameFilter(entry);
    }
    return joined;
}

bool PromptWithDialog(const ZVFilePromptRequest& request, std::string& chosen) {
    ZVModalScope modal;
    // An absolute file name stands on its own; a bare one goes into the request's folder.
    const std::string initial = request.folder.empty()
                                    ? request.fileName
                                    : (std::filesystem::path(request.folder) / request.fileName).string();
    ZVFileDialog dialog(request.open, request.defaultExtension, initial, request.filter, nullptr,
                        request.helpId);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    // Where parts are opened, a design file shows the picture stored in it.
    if (request.open && request.filter.find(".zvd") != std::string::npos)
        dialog.previewFunction = &ZVFileDialog::DesignFilePreview;
    // The command's own options (the part-file import's and export's) behind the Options button.
    dialog.optionsFunction = ZVFileOptions::ForCommand(request.helpId);
    if (dialog.DoModal() != ZVFileDialog::IDOK) return false;
    chosen = dialog.GetPathName();
    return !chosen.empty();
}

int AskLoadFailedWithDialog(const std::string& userPath, bool offerAbort, std::string& newPath,
                            bool& relative) {
    ZVModalScope modal;
    ZVLoadFailedDlg dialog(userPath, offerAbort);
    dialog.keepRelativePath = relative;
    const int answer = dialog.exec();
    if (answer == ZVLoadFailedDlg::kRetry) {
        newPath = dialog.path;
        relative = dialog.keepRelativePath;
    }
    return answer;
}

void Install(ZVApplication& app, ZVFrameStartup& frame, ZVDocumentStartup& docs) {
    app.AddToStep(ZVApplication::Step::CreateMainFrame, [&frame, &docs] {
        ZVMainFrame* window = frame.Frame();
        ZVDFDocTemplate* manager = docs.Docs();
        if (!window || !manager) return true;
        manager->SetFilePrompt(&PromptWithDialog);
        manager->SetLoadFailedPrompt(&AskLoadFailedWithDialog);
        window->Host().SetChoosesParts(true);
        docs.AttachFrame(&window->Core());
        // A part opens in a model frame in the workspace; its layouts open in a layout frame that
        // takes the model frame's place. The maker lives as long as the program.
        QMdiArea& area = *window->MdiArea();
        ZVMainFrameCore* core = &window->Core();
        manager->SetPartFrameOpener(ZVModelFrame::PartFrameOpener(area, core));
        ZVModelFrame::ConnectActivation(area, core);
        static std::unique_ptr<ZVPartFrameMaker> maker;
        maker = std::make_unique<ZVPartFrameMaker>(
            area, [&area, core](ZVPartDoc& part) { ZVModelFrame::OpenPart(area, part, core); },
            [](ZVPartDoc& part) { return !part.GetParentDoc() || part.GetParentDoc()->SaveModified(); });
        ZVPartDoc::SetFrameMaker(maker.get());
        // Files opened by path (recent files, dropped files, File Open, the command line) join the
        // recent-file list through the window.
        window->SetDocumentOpener(
            [manager](const std::string& path) { return manager->OpenDocumentFile(path) != nullptr; });
        const auto byWindow = [window](const std::string& path) { return window->OpenDocumentFile(path); };
        docs.Commands()->SetDocumentOpener(byWindow);
        docs.SetOpener(byWindow);
        // A workspace keeps the saved design files that show part windows, with how many each
        // shows, and opens them again as File Open does.
        window->Workspaces().SetDocumentHooks(
            [window, manager] {
                std::vector<ZVWorkspaceMgr::DesignFile> files;
                const QList<QMdiSubWindow*> windows = window->MdiArea()->subWindowList();
                for (const auto& file : manager->GetDesignFiles()) {
                    if (file->GetPathName().empty()) continue;
                    unsigned shown = 0;
                    for (QMdiSubWindow* w : windows) {
                        const auto* part = dynamic_cast<const ZVPartFrame*>(w);
                        if (part && part->GetPartDoc() && part->GetPartDoc()->GetParentDoc() == file.get()) ++shown;
                    }
                    if (shown > 0) files.push_back({QString::fromStdString(file->GetPathName()), shown});
                }
                return files;
            },
            [window](const std::vector<ZVWorkspaceMgr::DesignFile>& files) {
                for (const ZVWorkspaceMgr::DesignFile& file : files)
                    (void)window->OpenDocumentFile(file.path.toStdString());
            });
        docs.Commands()->SetHelpViewer([](const std::string& page) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
        });
        ZVFileDialog::SetHelpFunction(
            [commands = docs.Commands()](unsigned topic) { commands->ShowHelp(topic); });
        // Every command's dialog, the vector copies the part views' widgets draw, and the part
        // tree's part and file properties (the File Properties sheet).
        ZVDialogRunners::Install();
        (void)ZVStartupPage::Register();
        (void)ZVPathsPage::Register();
        (void)ZVSavingPage::Register();
        (void)ZVPrintPage::Register();
        ZVPrintPage::s_edit = &ZVPrintConfigSheet::Edit;
        (void)ZVDisplayPage::Register();
        (void)ZVDimPage::Register();
        (void)ZVXFormPage::Register();
        (void)ZVEntityPage::Register();
        (void)GmShellPage::Register();
        (void)ZVSelPage::Register();
        (void)CSolidsToolsOptionsPage::Register();
        (void)VMOptions::Register();
        (void)ZVMiscPage::Register();
        // The Selection page binds a new toggle key in the window's shortcuts.
        ZVSelectionOptions::SetShortcuts([window] { return &window->Shortcuts(); },
                                         [window] { window->BuildAccelerators(); });
        // The Startup page loads a keyboard map into the window's shortcuts and saves them.
        ZVStartupPageOptions::SetShortcuts([window] { return &window->Shortcuts(); },
                                           [window] { window->BuildAccelerators(); });
        (void)ZVMacroPage::Register([window] { return window->MacroMenus(); });
        ZVPictureCommands::SetVectorCopier(&CopyEntities);
        ZVPartTree::Commands().partProperties = [](ZVPartDoc& part) {
            ZVReportCommands::ShowFileProperties(part);
        };
        ZVPartTree::Commands().fileProperties = [](ZVDesignFileDoc& file) {
            (void)ZVFilePropertiesSheet::RunForFile(file);
        };
        ZVPartTree::Commands().placeReference = [](ZVPartDoc& active, const std::string& reference) {
            return static_cast<int>(ZVCreatePartRef::CreatePartReference(active, reference));
        };
        return true;
    });
}

}  // namespace ZVDocumentWindows
