#include "ui/ZVDocumentWindows.h"

#include "app/ZVApplication.h"
#include "app/ZVDFDocTemplate.h"
#include "app/ZVDesignFileDoc.h"
#include "app/ZVDocumentStartup.h"
#include "app/ZVFileCommands.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"
#include "ui/ZVFrameStartup.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVModalScope.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVPartFrameMaker.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QStringList>
#include <QMdiArea>
#include <QUrl>

#include <memory>

namespace ZVDocumentWindows {

std::string QtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString name = parts[i].trimmed();
        const QString patterns = parts[i + 1].trimmed();
        if (name.isEmpty() || patterns.isEmpty()) continue;
        QString pattern = patterns;
        pattern.replace(';', ' ');
        filters << (name.contains('(') ? name : name + " (" + pattern + ")");
    }
    return filters.join(";;").toStdString();
}

bool PromptWithDialog(const ZVFilePromptRequest& request, std::string& chosen) {
    ZVModalScope modal;
    QFileDialog dialog(nullptr, QString::fromStdString(request.title),
                       QString::fromStdString(request.folder));
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilters(QString::fromStdString(QtNameFilters(request.filter)).split(";;"));
    if (!request.defaultExtension.empty())
        dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension).remove(0, 1));
    if (!request.fileName.empty() && request.fileName.find('*') == std::string::npos)
        dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().front().toStdString();
    return true;
}

void Install(ZVApplication& app, ZVFrameStartup& frame, ZVDocumentStartup& docs) {
    app.AddToStep(ZVApplication::Step::CreateMainFrame, [&frame, &docs] {
        ZVMainFrame* window = frame.Frame();
        ZVDFDocTemplate* manager = docs.Docs();
        if (!window || !manager) return true;
        manager->SetFilePrompt(&PromptWithDialog);
        ZVDesignFileDoc::SetPartChooser([window](const std::vector<std::string>& names) -> std::string {
            ZVModalScope modal;
            QStringList items;
            for (const std::string& n : names) items << QString::fromStdString(n);
            bool ok = false;
            const QString choice = QInputDialog::getItem(
                window, QString::fromStdString(ZVWinApp::LoadString(206)), QString(), items, 0, false, &ok);
            return ok ? choice.toStdString() : std::string();
        });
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
        docs.Commands()->SetHelpViewer([](const std::string& page) {
            return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
        });
        return true;
    });
}

}  // namespace ZVDocumentWindows
