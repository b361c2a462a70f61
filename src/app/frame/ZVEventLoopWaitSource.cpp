#include "app/frame/ZVEventLoopWaitSource.h"

#include <QCoreApplication>
#include <QEventLoop>

struct ZVEventLoopWaitSource::Wait {
    QEventLoop loop;
    bool woken = false;
};

ZVWaitSource::Woken ZVEventLoopWaitSource::WaitForInput(ZVMainFrameCore&) {
    Wait wait;
    waits_.push_back(&wait);
    const int code = wait.loop.exec();
    waits_.pop_back();
    // Nothing else knows this loop: when no post woke it, the application's quit ended it.
    if (wait.woken) return Woken::Posted;
    quitCode_ = code;
    return Woken::Quit;
}

ZVWaitSource::Woken ZVEventLoopWaitSource::Poll(ZVMainFrameCore&) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return Woken::Posted;
}

void ZVEventLoopWaitSource::Wake() {
    if (waits_.empty()) {
        if (outside_) outside_();
        return;
    }
    // Every wait looks at the queue again: the innermost at once, the outer ones when they get
    // control back (what an inner loop leaves in the queue may be theirs).
    for (Wait* wait : waits_) {
        if (wait->woken) continue;
        wait->woken = true;
        wait->loop.quit();
    }
}
