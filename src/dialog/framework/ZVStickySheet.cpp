#include "dialog/framework/ZVStickySheet.h"

#include "app/commands/ZVInputScript.h"

#include "dialog/framework/ZVStickyPosition.h"
#include "services/ZVWinApp.h"

#include <QDialogButtonBox>
#include <QTabWidget>
#include <QVBoxLayout>

ZVStickySheet::ZVStickySheet(unsigned captionId, const char* name, QWidget* parent, unsigned selectPage)
    : QDialog(parent), name_(name != nullptr ? name : ""), selectPage_(selectPage) {
    Build(QString::fromStdString(ZVWinApp::LoadString(captionId)));
}

ZVStickySheet::ZVStickySheet(const char* caption, const char* name, QWidget* parent, unsigned selectPage)
    : QDialog(parent), name_(name != nullptr ? name : ""), selectPage_(selectPage) {
    Build(QString::fromUtf8(caption != nullptr ? caption : ""));
}

ZVStickySheet::~ZVStickySheet() {
    if (open_) ZVStickyPosition::Save(this, name_);
}

void ZVStickySheet::Build(const QString& caption) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(pages_);
    layout->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ZVStickySheet::AddPage(QWidget* page, const QString& title) {
    const int index = pages_->addTab(page, title);
    // The page to open on is made current before the sheet shows, so that the first tab is not
    // shown (and set up) on the way.
    if (!open_ && index == static_cast<int>(selectPage_)) pages_->setCurrentIndex(index);
}

void ZVStickySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (open_) return;
    open_ = true;
    (void)OnInitDialog();
}

bool ZVStickySheet::OnInitDialog() {
    if (static_cast<int>(selectPage_) < pages_->count())
        pages_->setCurrentIndex(static_cast<int>(selectPage_));
    if (name_.empty()) name_ = "Sheet";
    // Clamped like a sticky dialog, so a sheet never reopens out of reach.
    ZVStickyPosition::Restore(this, name_);
    return true;
}

void ZVStickySheet::OnDestroy() {
    ZVStickyPosition::Save(this, name_);
}

void ZVStickySheet::done(int result) {
    ended_ = true;
    if (open_) {
        open_ = false;
        OnDestroy();
    }
    QDialog::done(result);
}

int ZVStickySheet::exec() {
    ZVInputScriptPlayer* player = ZVInputScriptPlayer::Current();
    if (!player) return QDialog::exec();
    ended_ = false;
    const std::string caption = windowTitle().toStdString();
    // While a script stands in for the user nobody else can press the sheet's buttons: a sheet
    // that opens once the script is used up or stopped (a command starting again after a part
    // switch among them) is cancelled, never left waiting.
    if (player->Finished()) {
        player->SheetFailed(
            nullptr, "the sheet \"" + caption + "\" opened after the script had ended; it was cancelled");
        done(QDialog::Rejected);
        return QDialog::Rejected;
    }
    for (;;) {
        const ZVInputStep* step = player->TakeSheet();
        if (!step) {
            player->SheetFailed(nullptr, "the sheet \"" + caption + "\" opened, and the next step is no sheet step");
            done(QDialog::Rejected);
            return QDialog::Rejected;
        }
        std::string why;
        for (const auto& [name, value] : step->fields) {
            if (!SetScriptField(name, value, why)) {
                player->SheetFailed(step, "sheet: " + why);
                done(QDialog::Rejected);
                return QDialog::Rejected;
            }
            // A button that asks in the model ends the sheet when the user leaves the command there.
            if (ended_) return result();
        }
        if (step->text == "apply") {
            if (ScriptApply(why)) continue;
            player->SheetFailed(step, "sheet: " + why);
            done(QDialog::Rejected);
            return QDialog::Rejected;
        }
        const int wanted = ScriptButton(step->text);
        if (wanted < 0) {
            player->SheetFailed(step, "sheet: the sheet \"" + caption + "\" has no " + step->text + " button");
            done(QDialog::Rejected);
            return QDialog::Rejected;
        }
        // A sheet that refuses OK (a field it cannot take) stays open: the script stops there.
        setResult(-1);
        done(wanted);
        if (result() == wanted) return wanted;
        player->SheetFailed(step, "sheet: the sheet \"" + caption + "\" did not close with " + step->text);
        done(QDialog::Rejected);
        return QDialog::Rejected;
    }
}

bool ZVStickySheet::SetScriptField(const std::string& name, const std::string&, std::string& why) {
    why = "the sheet has no field " + name;
    return false;
}

int ZVStickySheet::ScriptButton(const std::string& button) const {
    if (button == "ok") return QDialog::Accepted;
    if (button == "cancel") return QDialog::Rejected;
    return -1;
}

bool ZVStickySheet::ScriptApply(std::string& why) {
    why = "the sheet has no Apply button";
    return false;
}
