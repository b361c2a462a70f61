#include "dialog/controls/ZVStatusBarProgress.h"

#include "services/ZVWaitMessage.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

#include <climits>

ZVStatusBarProgress::ZVStatusBarProgress(QStatusBar& bar, QWidget* locked, QLabel* textPane, int barIndex)
    : QObject(&bar), status_(bar), locked_(locked), textPane_(textPane), barIndex_(barIndex) {}

ZVStatusBarProgress::~ZVStatusBarProgress() {
    Uninstall();
    if (lockDepth_ > 0 && locked_) locked_->setUpdatesEnabled(lockedWasEnabled_);
    for (; waitDepth_ > 0; --waitDepth_) QApplication::restoreOverrideCursor();
}

void ZVStatusBarProgress::Install() {
    if (installed_) return;
    previous_ = ZVProgressSink::Install(this);
    installed_ = true;
}

void ZVStatusBarProgress::Uninstall() {
    if (!installed_) return;
    // Sinks come and go in stack order; one installed after this one stays in charge.
    if (&ZVProgressSink::Current() == this) (void)ZVProgressSink::Install(previous_);
    installed_ = false;
}

void ZVStatusBarProgress::ShowText(const QString& text) {
    if (textPane_)
        textPane_->setText(text);
    else if (text.isEmpty())
        status_.clearMessage();
    else
        status_.showMessage(text);
}

void ZVStatusBarProgress::ShowValue() {
    const unsigned clamped = position_ < low_ ? low_ : position_ > high_ ? high_ : position_;
    bar_->setValue(int(clamped >> shift_));
    ++updates_;
}

void ZVStatusBarProgress::Start(std::string_view text, unsigned low, unsigned high, unsigned step) {
    if (!bar_) {
        bar_ = new QProgressBar(&status_);
        bar_->setObjectName("progress");
        bar_->setMaximumWidth(200);
        bar_->setTextVisible(false);
        if (barIndex_ < 0)
            status_.addPermanentWidget(bar_);
        else
            status_.insertPermanentWidget(barIndex_, bar_);
    }
    low_ = low;
    high_ = high < low ? low : high;
    step_ = step;
    position_ = low;
    shift_ = 0;
    while ((high_ >> shift_) > unsigned(INT_MAX)) ++shift_;
    running_ = true;
    ShowText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    // The operation holds the event loop until it ends: the text shows now, as the bar does (a
    // progress bar repaints itself at once when its value moves visibly).
    if (textPane_)
        textPane_->repaint();
    else
        status_.repaint();
    bar_->setRange(int(low_ >> shift_), int(high_ >> shift_));
    bar_->show();
    ShowValue();
}

void ZVStatusBarProgress::SetPos(unsigned position) {
    if (!bar_) return;
    position_ = position;
    ShowValue();
}

void ZVStatusBarProgress::StepIt() {
    if (!bar_) return;
    position_ += step_;
    ShowValue();
}

void ZVStatusBarProgress::End() {
    if (bar_) bar_->hide();
    if (!running_) return;
    running_ = false;
    ActivityChanged(ZVWaitMessage::Activity());
}

void ZVStatusBarProgress::LockRepaint(bool lock) {
    if (lock) {
        if (lockDepth_++ == 0 && locked_) {
            lockedWasEnabled_ = locked_->updatesEnabled();
            locked_->setUpdatesEnabled(false);
        }
    } else if (lockDepth_ > 0 && --lockDepth_ == 0 && locked_) {
        locked_->setUpdatesEnabled(lockedWasEnabled_);
    }
}

void ZVStatusBarProgress::WaitCursor(bool on) {
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++waitDepth_;
    } else if (waitDepth_ > 0) {
        QApplication::restoreOverrideCursor();
        --waitDepth_;
    }
}

void ZVStatusBarProgress::ActivityChanged(std::string_view text) {
    if (running_) return;  // the progress text stands until the progress ends
    ShowText(text.empty() ? (idleText_ ? idleText_() : QString())
                          : QString::fromUtf8(text.data(), qsizetype(text.size())));
}
