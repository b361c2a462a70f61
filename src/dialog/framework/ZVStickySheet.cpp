/*
 * Both constructors build the same layout of tabs above OK and Cancel, and the first show event
 * then selects the opening page and moves the sheet to its stored corner. The open_ flag holds
 * from that show until done(), and guards both the one-time set-up and the saving of the corner.
 * exec() offers the sheet to an input script first and enters Qt's own dialog loop only when the
 * script gives no result.
 */
#include "dialog/framework/ZVStickySheet.h"

#include "dialog/framework/ZVScriptedDialog.h"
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
    // Reached with open_ still set when the sheet is destroyed without done() having run. Save is
    // called directly because a virtual call from a destructor would not reach a derived class's
    // OnDestroy().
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
    // A sheet that was hidden and is shown again gets another show event; the flag keeps its page
    // and position as the user left them.
    if (open_) return;
    open_ = true;
    (void)OnInitDialog();
}

bool ZVStickySheet::OnInitDialog() {
    if (static_cast<int>(selectPage_) < pages_->count())
        pages_->setCurrentIndex(static_cast<int>(selectPage_));
    // The default is stored in name_ itself, so the later save uses the same key as this restore.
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
        // Cleared before the save so that the destructor does not store the corner a second time.
        open_ = false;
        OnDestroy();
    }
    QDialog::done(result);
}

int ZVStickySheet::exec() {
    // A sheet run twice would otherwise still report the end of its previous run to the script.
    ended_ = false;
    ZVScriptedDialog scripted;
    scripted.setField = [this](const std::string& name, const std::string& value, std::string& why) {
        return SetScriptField(name, value, why);
    };
    scripted.apply = [this](std::string& why) { return ScriptApply(why); };
    scripted.button = [this](const std::string& button) { return ScriptButton(button); };
    // A button that asks in the model ends the sheet when the user leaves the command there.
    scripted.ended = [this] { return ended_; };
    if (const std::optional<int> played = scripted.Play(*this)) return *played;
    return QDialog::exec();
}

bool ZVStickySheet::SetScriptField(const std::string& name, const std::string&, std::string& why) {
    why = "the sheet has no field " + name;
    return false;
}

int ZVStickySheet::ScriptButton(const std::string& button) const {
    if (button == "ok") return QDialog::Accepted;
    if (button == "cancel") return QDialog::Rejected;
    // Distinct from both Qt results, Rejected (0) and Accepted (1).
    return -1;
}

bool ZVStickySheet::ScriptApply(std::string& why) {
    why = "the sheet has no Apply button";
    return false;
}
