/*
 * Carries out on the main frame what the application's commands ask for: dialogs, toolbar changes,
 * window arrangements and sub-menu entries. The dialog methods follow one path: open a modal
 * scope, run the dialog and hand back its result, where an empty optional stands for a cancel. The
 * frame is held by reference, and its toolbars, MDI area and menus are looked up anew at each
 * call, so nothing here goes stale when they change.
 */
#include "ui/ZVAppCommandWindow.h"

#include "dialog/dialogs/ZVBatchTranslateDlg.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/dialogs/ZVListDlg.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVWinApp.h"
#include "ui/CWindowDlg.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVModalScope.h"
#include "ui/bars/ZVToolBarManager.h"

#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QToolBar>

namespace {
constexpr unsigned kMacroFilter = 132;

// The command's name: its text after the line break.
QString CommandName(unsigned id) {
    // "Prompt\nName" gives "Name"; a text without a line feed is used whole.
    const std::string text = ZVWinApp::LoadString(id);
    const std::size_t lf = text.find('\n');
    return QString::fromStdString(lf == std::string::npos ? text : text.substr(lf + 1));
}
}  // namespace

ZVAppCommandWindow::ZVAppCommandWindow(ZVMainFrame& frame) : frame_(frame), batchScreen_(&frame) {}

ZVAppCommandWindow::~ZVAppCommandWindow() = default;

bool ZVAppCommandWindow::RunToolsOptions() {
    // Declared before the dialog and so destroyed after it: the scope covers the dialog's whole
    // life. The other dialog methods keep the same order.
    ZVModalScope modal;
    ZVToolsOptionsSheet sheet(&frame_);
    return sheet.exec() == QDialog::Accepted;
}

std::optional<std::pair<int, int>> ZVAppCommandWindow::ChooseBatchTranslation() {
    ZVModalScope modal;
    ZVBatchTranslateDlg dialog(&frame_);
    if (dialog.DoModal() != ZVBatchTranslateDlg::kOKId) return std::nullopt;
    return std::make_pair(dialog.importIndex, dialog.exportIndex);
}

std::optional<std::size_t> ZVAppCommandWindow::ChooseFromList(unsigned captionId,
                                                              const std::vector<std::string>& choices,
                                                              unsigned helpId) {
    ZVModalScope modal;
    ZVListDlg dialog(captionId, choices, helpId, &frame_);
    // The sign is tested before the conversion, since -1 as a std::size_t would become a huge
    // index. OK with no row chosen counts as a cancel.
    if (dialog.DoModal() != ZVListDlg::IDOK || dialog.chosenIndex < 0) return std::nullopt;
    return std::size_t(dialog.chosenIndex);
}

std::size_t ZVAppCommandWindow::ToolbarCount() const {
    return frame_.ToolBars().Toolbars().size();
}

bool ZVAppCommandWindow::ToolbarVisible(std::size_t n) const {
    const auto bars = frame_.ToolBars().Toolbars();
    // A position past the end answers false. So does a bar that is not hidden itself but sits in a
    // hidden window, as isVisible takes the parents into account.
    return n < bars.size() && bars[n]->isVisible();
}

void ZVAppCommandWindow::ShowToolbar(std::size_t n, bool show) {
    // `n` is a position in the list as it is now, so a number kept from an earlier call may mean
    // another bar if the list has changed.
    const auto bars = frame_.ToolBars().Toolbars();
    if (n < bars.size()) bars[n]->setVisible(show);
}

bool ZVAppCommandWindow::BarsLocked() const {
    return frame_.ToolBars().Locked();
}

void ZVAppCommandWindow::LockBars(bool locked) {
    frame_.ToolBars().SetLocked(locked);
}

void ZVAppCommandWindow::ArrangeWindows(unsigned id) {
    QMdiArea* mdi = frame_.MdiArea();
    if (!mdi) return;
    switch (id) {
        case ZVMainController::WindowCascade:
            mdi->cascadeSubWindows();
            break;
        case ZVMainController::WindowTileHorizontally:
            // All sub-windows take part, in order of creation, and Tile restores the minimised
            // ones.
            CWindowDlg::Tile(*mdi, mdi->subWindowList(), Qt::Horizontal);
            break;
        case ZVMainController::WindowTileVertically:
            CWindowDlg::Tile(*mdi, mdi->subWindowList(), Qt::Vertical);
            break;
        default:
            // Arrange icons: minimised windows line up along the bottom by themselves.
            break;
    }
}

void ZVAppCommandWindow::RedrawAll() {
    // Every view of every window (a view drawn through its own surface repaints only when told).
    if (QMdiArea* mdi = frame_.MdiArea())
        for (QMdiSubWindow* window : mdi->subWindowList()) {
            window->update();
            // The search goes down through all levels, so nested views are reached. update() only
            // schedules a repaint, and repeated requests merge into one.
            for (QWidget* part : window->findChildren<QWidget*>()) part->update();
        }
}

std::optional<std::string> ZVAppCommandWindow::AskMacroFile(const ZVMacroFileRequest& request) {
    ZVModalScope modal;
    ZVFileDialog dialog(false, request.folderKey.c_str(), request.extension, 285, kMacroFilter,
                        request.contextId, &frame_);
    // Without a title in the request the dialog keeps its own.
    if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
    if (dialog.DoModal() != ZVFileDialog::IDOK) return std::nullopt;
    const std::string path = dialog.GetPathName();
    // An accepted dialog without a path is treated as a cancel, so a returned path is never empty.
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::string> ZVAppCommandWindow::AskMacroToRun(unsigned commandId) {
    ZVModalScope modal;
    // This method is static and has no frame to give as the parent.
    ZVFileDialog dialog(true, "Macro", "zml", 0, kMacroFilter, commandId, nullptr);
    dialog.setWindowTitle(CommandName(commandId));
    if (dialog.DoModal() != ZVFileDialog::IDOK) return std::nullopt;
    const std::string path = dialog.GetPathName();
    if (path.empty()) return std::nullopt;
    return path;
}

void ZVAppCommandWindow::FillSubMenu(unsigned menuId, const std::vector<std::pair<unsigned, std::string>>& items) {
    // The menu's own item (the part-file command) stays first: its update, asked each time the menu
    // opens, rebuilds the rest, a separator and the modules' entries when there are any.
    QAction* own = frame_.MenuAction(menuId);
    // The menu is found as the parent of its own action; if the action is missing or belongs to
    // something else, nothing is changed.
    auto* menu = own ? qobject_cast<QMenu*>(own->parent()) : nullptr;
    if (!menu) return;
    // actions() returns a list of its own, so removing items from the menu does not disturb the
    // loop.
    for (QAction* action : menu->actions()) {
        if (action == own) continue;
        menu->removeAction(action);
        action->deleteLater();  // the menu may be iterating over its items right now
    }
    // The separator is an action too, so the next call removes it with the old entries and
    // separators do not pile up.
    if (!items.empty()) menu->addSeparator();
    for (const auto& [id, text] : items) {
        auto* action = new QAction(QString::fromStdString(text), menu);
        action->setProperty("zvCommandId", id);
        // The frame is the context object, so the connection ends with it. The number is captured
        // by value, as the loop's items do not outlive the call.
        QObject::connect(action, &QAction::triggered, &frame_, [frame = &frame_, id = id] { frame->PostCommand(id, 0); });
        menu->addAction(action);
    }
}
