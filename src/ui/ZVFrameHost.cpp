#include "ui/ZVFrameHost.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/framework/ZVFileDialog.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"
#include "ui/ZVAppCommandWindow.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVModalScope.h"
#include "ui/ZVModelFrame.h"
#include "ui/panes/ZVPartRefView.h"
#include "ui/panes/ZVPartTree.h"

#include <QApplication>
#include <QInputDialog>
#include <QStringList>

ZVFrameHost::ZVFrameHost(ZVMainFrame& frame) : frame_(frame), outer_(ZVHost::Get()) {
    // The texts current now stay current, and so does the database lock: they are kept by the host
    // in charge, which this one becomes.
    SetCurrentTexts(outer_.CurrentTexts());
    if (outer_.DBLocked()) LockDB();
    previous_ = ZVHost::Install(this);
}

ZVFrameHost::~ZVFrameHost() {
    outer_.SetCurrentTexts(CurrentTexts());
    if (DBLocked() && !outer_.DBLocked()) outer_.LockDB();
    while (!DBLocked() && outer_.DBLocked()) outer_.UnlockDB();
    // Hosts come and go in stack order: only the one in charge hands back.
    if (&ZVHost::Get() == this) (void)ZVHost::Install(previous_);
}

void ZVFrameHost::ShowProgress(std::string_view text, unsigned position, unsigned range) {
    frame_.ShowProgress(QString::fromUtf8(text.data(), qsizetype(text.size())), position, range);
}

void ZVFrameHost::EndProgress() {
    frame_.EndProgress();
}

void ZVFrameHost::Beep(unsigned) {
    QApplication::beep();
}

void ZVFrameHost::RedrawPart(ZVPartDoc& part) {
    part.UpdateAllViews();
}

void ZVFrameHost::RequestClose(ZVPartDoc& part) {
    // A part without a design file has nobody to close it: it stays. The outer host closes it
    // through its design file.
    outer_.RequestClose(part);
}

void ZVFrameHost::InContextEditChanged(const ZVPartDoc& part) {
    // The reference pane marks the row of the reference edited in context.
    if (auto* model = dynamic_cast<ZVModelFrame*>(part.GetModelFrame()))
        if (ZVPartRefView* refs = model->PartRefView()) refs->UpdateInContextMarks();
    // The active document changed under a waiting command: its wait ends, as when a part window
    // is deactivated.
    frame_.Core().PostEvent(EvDeactivate);
    // The part tree marks the part edited in context; it looks once the notice has passed.
    if (ZVPartTree* tree = frame_.PartTree()) tree->ScheduleSync();
}

std::string ZVFrameHost::ChoosePart(const std::vector<std::string>& names) {
    ZVModalScope modal;
    QStringList items;
    for (const std::string& n : names) items << QString::fromStdString(n);
    bool ok = false;
    const QString choice = QInputDialog::getItem(&frame_, QString::fromStdString(ZVWinApp::LoadString(206)),
                                                 QString(), items, 0, false, &ok);
    return ok ? choice.toStdString() : std::string();
}

std::optional<std::string> ZVFrameHost::ChooseFileToRead(const std::string& path,
                                                         const std::string& extension,
                                                         const std::string& filter, const std::string& title,
                                                         unsigned helpId) {
    ZVModalScope modal;
    ZVFileDialog dialog(true, extension, path, filter, &frame_, helpId);
    dialog.setWindowTitle(QString::fromStdString(title));
    if (dialog.DoModal() != ZVFileDialog::IDOK) return std::nullopt;
    const std::string chosen = dialog.GetPathName();
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

std::optional<std::string> ZVFrameHost::ChooseMacroFile(unsigned commandId) {
    return ZVAppCommandWindow::AskMacroToRun(commandId);
}
