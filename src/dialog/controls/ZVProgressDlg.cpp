/*
 * Runs a progress window beside a caller's own loop. Init makes the window, and each logging call
 * changes the log or the bar and then pumps events, which is how a press of Cancel reaches the
 * cancelled flag that the call returns. Done switches from this polling to a nested event loop
 * that ends when Close is pressed, and then destroys the window. A null window pointer means there
 * is nothing to show, and the public operations on the window test it first. The log text, the
 * cancelled flag and the step counter belong to the dialog object, so they outlast the window.
 */
#include "dialog/controls/ZVProgressDlg.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/framework/ZVMessageBox.h"
#include "dialog/framework/ZVStickyPosition.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <limits>

namespace {

constexpr const char* kSection = "Dialog";
constexpr const char* kPlaceNames[4] = {"ProgressX1", "ProgressY1", "ProgressX2", "ProgressY2"};
constexpr int kNothing = -1;
constexpr int kFirstWidth = 480, kFirstHeight = 320;

// Null when there is no main frame or its window is not a QWidget; the dialog then has no owner to
// disable or to centre on.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

QRect AvailableArea(QPoint at) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    // screenAt gives null for a point on no screen, for instance after a monitor was removed, so
    // the primary screen stands in.
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// A stored rectangle brought onto the screen: one that runs over the right (bottom) edge ends 10
// pixels inside it, one that starts before the left (top) edge starts on it.
QRect OnScreen(const QRect& rect) {
    const QRect area = AvailableArea(rect.center());
    if (area.isEmpty()) return rect;
    return QRect(ZVStickyPosition::Clamp(area, rect.topLeft(), rect.size()), rect.size());
}

}  // namespace

// The window: Close (OK), Cancel (also Escape and the window's close) and Save go to the dialog
// object; closing the window never ends it by itself.
class ZVProgressDlg::ProgressWindow : public QDialog {
public:
    ProgressWindow(QWidget* parent, std::function<void()> onOK, std::function<void()> onCancel)
        : QDialog(parent), onOK_(std::move(onOK)), onCancel_(std::move(onCancel)) {}
    // The base accept and reject would hide the dialog. Here they only report, so the window stays
    // until Destroy.
    void accept() override { onOK_(); }
    void reject() override { onCancel_(); }
    void EndLoop() {
        if (loop_) loop_->quit();
    }
    void RunLoop() {
        QEventLoop loop;
        // The loop lives on this stack frame, so the pointer is cleared as soon as exec returns;
        // EndLoop does nothing outside that time.
        loop_ = &loop;
        loop.exec();
        loop_ = nullptr;
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        onCancel_();
    }

private:
    std::function<void()> onOK_, onCancel_;
    QEventLoop* loop_ = nullptr;
};

// ---- the bar's steps

void ZVProgressDlg::Stepper::SetNumSteps(int steps) {
    steps_ = std::max(steps, 0);
    position_ = 0;
    // Integer division: 250 steps give 2, 150 give 1 and 50 give 0.
    granularity_ = steps_ / 100;
    sinceUpdate_ = 0;
}

ZVProgressDlg::Stepper::Move ZVProgressDlg::Stepper::Advance() {
    if (steps_ == 0) return Move::None;
    ++position_;
    ++sinceUpdate_;
    // With 250 steps every second call moves the bar. With 50 steps the granularity is 0, so this
    // test never holds and each call moves it.
    if (sinceUpdate_ < granularity_) return Move::None;
    sinceUpdate_ = 0;
    return granularity_ == 1 ? Move::StepIt : Move::SetPos;
}

// Leaves the count since the last bar move as it is, so the next Advance goes on from the old
// rhythm.
bool ZVProgressDlg::Stepper::SetPosition(int position) {
    if (position == position_) return false;
    position_ = position;
    return true;
}

// ---- the dialog

ZVProgressDlg::ZVProgressDlg(const std::string& title, int steps, QWidget* owner, bool show) {
    Init(title, steps, owner, show);
}

ZVProgressDlg::ZVProgressDlg(unsigned titleId, int steps, QWidget* owner, bool show) {
    Init(ZVWinApp::LoadString(titleId), steps, owner, show);
}

ZVProgressDlg::~ZVProgressDlg() {
    Close();
}

QDialog* ZVProgressDlg::Window() const {
    return window_.get();
}

void ZVProgressDlg::Init(const std::string& title, int steps, QWidget* owner, bool show) {
    // Without a window, the calls that follow return at their null check, so the caller's loop
    // needs no case of its own.
    if (!show || ZVSuppressErrors::Active()) return;
    // A range of 0 to 0 would make QProgressBar show its busy animation instead of progress.
    if (steps == 0) steps = 1;
    owner_ = owner != nullptr ? owner : MainWindow();
    if (owner_) owner_->setEnabled(false);

    window_ = std::make_unique<ProgressWindow>(
        owner_, [this] { OnOK(); }, [this] { OnCancel(); });
    QDialog& w = *window_;
    // A window of a disabled owner starts disabled; this one must take input while its owner waits.
    w.setEnabled(true);
    w.setObjectName(QStringLiteral("dialog%1").arg(kTemplateId));
    w.setWindowTitle(QString::fromStdString(title));
    w.setSizeGripEnabled(true);

    logEdit_ = new QPlainTextEdit(&w);
    logEdit_->setObjectName(QStringLiteral("edit%1").arg(kLogId));
    logEdit_->setReadOnly(true);
    logEdit_->setUndoRedoEnabled(false);
    logEdit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    logEdit_->setFont(ZVInterfaceFonts::fontMonospaced());
    bar_ = new QProgressBar(&w);
    bar_->setObjectName(QStringLiteral("bar%1").arg(kBarId));
    bar_->setTextVisible(false);
    close_ = new QPushButton(QStringLiteral("Close"), &w);
    close_->setObjectName(QStringLiteral("button%1").arg(kCloseId));
    close_->setEnabled(false);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), &w);
    cancel_->setObjectName(QStringLiteral("button%1").arg(kCancelId));
    save_ = new QPushButton(QStringLiteral("Save..."), &w);
    save_->setObjectName(QStringLiteral("button%1").arg(kSaveId));
    save_->setEnabled(false);
    // Enter does nothing while the run goes on (Close is not yet enabled); after Done it presses Close.
    for (QPushButton* b : {close_, cancel_, save_}) b->setAutoDefault(false);
    QObject::connect(close_, &QPushButton::clicked, &w, [this] { OnOK(); });
    QObject::connect(cancel_, &QPushButton::clicked, &w, [this] { OnCancel(); });
    QObject::connect(save_, &QPushButton::clicked, &w, [this] { OnSaveToFile(); });

    // The log and the bar take the window's growth; Close keeps to the left, Cancel to the middle
    // and Save to the right of the bottom row.
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(logEdit_, 1);
    layout->addWidget(bar_);
    auto* buttons = new QGridLayout;
    buttons->addWidget(close_, 0, 0, Qt::AlignLeft);
    buttons->addWidget(cancel_, 0, 1, Qt::AlignHCenter);
    buttons->addWidget(save_, 0, 2, Qt::AlignRight);
    for (int c = 0; c < 3; ++c) buttons->setColumnStretch(c, 1);
    layout->addLayout(buttons);

    // Needs both the window and the bar to exist already.
    SetNumSteps(steps);

    w.resize(std::max(kFirstWidth, w.sizeHint().width()), kFirstHeight);
    w.setMinimumSize(w.width(), w.height() / 2);
    if (owner_) {
        const QRect ownerRect = owner_->frameGeometry();
        w.move(ownerRect.center() - QPoint(w.width() / 2, w.height() / 2));
    }
    // Comes after the minimum size is set, because a stored size is widened to it, and before
    // show, so that the window appears in its final place. With nothing stored, the centred
    // position above stands.
    RestorePlace();
    w.show();
}

void ZVProgressDlg::RestorePlace() {
    int v[4];
    for (int i = 0; i < 4; ++i) {
        v[i] = ZVWinApp::GetSetting(kSection, kPlaceNames[i], kNothing);
        // One missing value discards the whole stored place.
        if (v[i] == kNothing) return;
    }
    // The stored right and bottom lie one past the last pixel, while QRect takes inclusive
    // corners: 100, 100, 580, 420 becomes a rectangle of 480 x 320.
    const QRect stored(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
    if (stored.width() <= 0 || stored.height() <= 0) return;
    const QRect placed = OnScreen(stored);
    window_->setGeometry(QRect(placed.topLeft(), placed.size().expandedTo(window_->minimumSize())));
}

void ZVProgressDlg::SavePlace() {
    const QRect placed = OnScreen(window_->geometry());
    const int v[4] = {placed.left(), placed.top(), placed.left() + placed.width(),
                      placed.top() + placed.height()};
    // Values below 0 are stored as 0, so that a coordinate of -1 cannot be read back as "nothing
    // stored".
    for (int i = 0; i < 4; ++i)
        (void)ZVWinApp::PutSetting(kSection, kPlaceNames[i], std::max(v[i], 0), kNothing);
}

void ZVProgressDlg::SetNumSteps(int steps) {
    if (!window_) return;
    stepper_.SetNumSteps(steps);
    bar_->setRange(0, stepper_.Steps());
    bar_->setValue(0);
}

bool ZVProgressDlg::StartAction(const std::string& text) {
    return AddText(text + " -> ");
}

// The bar moves before the text is added, so the pump inside AddText repaints both. The result of
// Advance is dropped because it tells whether the bar moved, not whether the user cancelled.
bool ZVProgressDlg::EndAction(const std::string& text) {
    if (!window_) return false;
    (void)Advance();
    return AddText(text + "\n");
}

bool ZVProgressDlg::AddLine(const std::string& text) {
    return AddText(text + "\n");
}

bool ZVProgressDlg::AddLine(unsigned stringId) {
    if (!window_) return false;
    return AddLine(ZVWinApp::LoadString(stringId));
}

bool ZVProgressDlg::Step() {
    if (!window_) return false;
    (void)Advance();
    return Pump();
}

bool ZVProgressDlg::Set(unsigned position) {
    if (!window_) return false;
    // Limits the unsigned value to the int range before the cast, so a huge position cannot turn
    // negative.
    const int at = static_cast<int>(std::min<unsigned>(position, unsigned(std::numeric_limits<int>::max())));
    if (!stepper_.SetPosition(at)) return false;
    // The stepper keeps the position as given while the bar stops at its end: 300 of 200 steps is
    // remembered as 300 and shown as 200.
    bar_->setValue(std::min(at, bar_->maximum()));
    return Pump();
}

// Moves the bar if the stepper says so and answers whether it moved. The bar is held at its
// maximum because the stepper goes on counting when the caller takes more steps than announced.
// Callers must have checked the window, as the bar is used without a test.
bool ZVProgressDlg::Advance() {
    switch (stepper_.Advance()) {
        case Stepper::Move::None:
            return false;
        case Stepper::Move::StepIt:
            bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
            return true;
        case Stepper::Move::SetPos:
            bar_->setValue(std::min(stepper_.Position(), bar_->maximum()));
            return true;
    }
    return false;
}

// Appends to the log. A user who selected text earlier in the log keeps the selection; a caret at
// the end follows the new text.
bool ZVProgressDlg::AddText(const std::string& text) {
    if (!window_) return false;
    log_ += text;
    QTextDocument* document = logEdit_->document();
    const QTextCursor user = logEdit_->textCursor();
    // The character count includes the document's closing paragraph mark, so the last caret
    // position is one less: an empty log counts 1 and ends at 0.
    const int end = document->characterCount() - 1;
    const bool atEnd = user.anchor() == end && user.position() == end;
    // A separate cursor on the document does the insertion, which works although the edit is
    // read-only and leaves the user's own cursor out of it.
    QTextCursor append(document);
    append.movePosition(QTextCursor::End);
    append.insertText(QString::fromStdString(text));
    if (atEnd) {
        QTextCursor caret(document);
        caret.movePosition(QTextCursor::End);
        logEdit_->setTextCursor(caret);
    } else {
        QTextCursor kept(document);
        // Anchor first, then position with KeepAnchor, so a selection made backwards keeps its
        // direction.
        kept.setPosition(user.anchor());
        kept.setPosition(user.position(), QTextCursor::KeepAnchor);
        logEdit_->setTextCursor(kept);
    }
    logEdit_->ensureCursorVisible();
    return Pump();
}

// Lets the pending events through: the window repaints and the user's Cancel arrives.
bool ZVProgressDlg::Pump() {
    if (!window_) return false;
    // Brings back a hidden or minimised window at each call.
    if (!window_->isVisible() || window_->isMinimized()) window_->showNormal();
    window_->update();
    QApplication::processEvents(QEventLoop::AllEvents);
    // An event handled just before may have called Close and destroyed the window, so only the
    // dialog object's own flag is read here.
    return cancelled_;
}

int ZVProgressDlg::Done(const std::string& text) {
    if (!window_) return 0;
    if (cancelled_) log_ += "\n" + ZVWinApp::LoadString(kCancelledText) + "\n";
    log_ += text;
    // Refills the edit from the whole log, which now holds the closing texts that did not pass
    // through AddText.
    logEdit_->setPlainText(QString::fromStdString(log_));
    logEdit_->moveCursor(QTextCursor::End);
    logEdit_->ensureCursorVisible();
    logEdit_->verticalScrollBar()->setValue(logEdit_->verticalScrollBar()->maximum());
    // From here on OnOK works and OnCancel is ignored, so Escape or the title bar's close button
    // no longer has an effect.
    finished_ = true;
    close_->setEnabled(true);
    close_->setDefault(true);
    cancel_->setEnabled(false);
    save_->setEnabled(true);
    close_->setFocus();
    if (!window_->isVisible()) window_->show();
    // While this is set, Close only ends the loop; destroying the window there would pull it away
    // from under RunLoop.
    waiting_ = true;
    window_->RunLoop();
    waiting_ = false;
    Destroy();
    return 0;
}

void ZVProgressDlg::Close() {
    if (!window_) return;
    if (waiting_) {
        // Close from inside Done's loop (a caller's event): Done ends the window when the loop ends.
        window_->EndLoop();
        return;
    }
    Destroy();
}

void ZVProgressDlg::Destroy() {
    if (!window_) return;
    // The place must be read while the window still exists.
    SavePlace();
    // The owner is enabled before the window goes, so that it can take the activation back; a
    // disabled window could not.
    if (owner_) owner_->setEnabled(true);
    // No slot of the window runs here: inside Done's loop Close only ends the loop.
    window_.reset();
    // The widgets were children of the window and died with it; null keeps the accessors from
    // returning dangling pointers.
    logEdit_ = nullptr;
    bar_ = nullptr;
    close_ = cancel_ = save_ = nullptr;
}

void ZVProgressDlg::OnOK() {
    if (!window_ || !finished_) return;
    window_->EndLoop();
}

// Only records the wish: the run stops when the caller sees true from its next logging call. The
// button is greyed to show that the press was taken.
void ZVProgressDlg::OnCancel() {
    if (!window_ || finished_) return;
    cancelled_ = true;
    cancel_->setEnabled(false);
}

ZVStatus ZVProgressDlg::SaveLog(const std::string& path) const {
    ZVReplacingFile file;
    // Each step runs only if the one before succeeded, so a failed write is never committed, and
    // the first failure is what the caller gets.
    ZVStatus written = file.Open(path);
    if (written) written = file.Write(log_);
    if (written) written = file.Commit();
    return written;
}

void ZVProgressDlg::OnSaveToFile() {
    if (!window_) return;
    std::string path;
    {
        // The inner block destroys the file dialog before saving starts, and with it before a
        // possible error box.
        ZVFileDialog dialog(false, kLogFolderKey, "log", 0, kLogFilter, 0, window_.get());
        if (dialog.DoModal() != ZVFileDialog::IDOK) return;
        path = dialog.GetPathName();
    }
    SaveToFile(path);
}

void ZVProgressDlg::SaveToFile(const std::string& path) {
    if (!window_) return;
    const ZVStatus saved = SaveLog(path);
    if (saved) return;
    // Suppression may have begun after the window was made. The box is then built directly, with
    // this window as its parent, instead of going through the application's message function.
    if (ZVSuppressErrors::Active()) {
        ZVMessageBox box(saved.error().message, ZVMB::OK | ZVMB::IconError, window_.get());
        (void)box.DoModal();
    } else {
        (void)ZVWinApp::DoMessageBox(saved.error().message, ZVMB::OK | ZVMB::IconError);
    }
}
