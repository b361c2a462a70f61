/*
 * Reads the input that piled up during a long operation without letting it act, and turns Escape
 * into a yes-or-no question. Install hands ZVInterruptChecker a callback; each call runs
 * EscapePressed, which puts an InputHold over the whole application, processes the pending events
 * and then looks at the flag. The hold is gone before the message box opens, so the box can
 * receive input.
 */
#include "ui/ZVEscapeQuestion.h"

#include "modeller/ZVInterruptChecker.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
    }
}

// While it lives, user input to any object is held instead of delivered; Escape pressed in the
// window is noted and dropped (with its release).
class InputHold : public QObject {
public:
    explicit InputHold(QWidget* window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    // The filter comes off first, then the held events are queued in the order they came.
    // postEvent takes ownership, hence release(); an event whose receiver has died stays in its
    // unique_ptr and is freed with the vector.
    ~InputHold() override {
        QCoreApplication::instance()->removeEventFilter(this);
        for (auto& [receiver, event] : held_)
            if (receiver) QCoreApplication::postEvent(receiver, event.release());
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    bool Escaped() const { return escaped_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (!IsUserInput(event->type())) return false;
        auto* widget = qobject_cast<QWidget*>(receiver);
        const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        const bool inWindow = widget && window_ && (widget == window_ || window_->isAncestorOf(widget));
        // Escape for a widget outside the window, or for a receiver that is no widget, takes the
        // other branch and is held like any key.
        if (key && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && inWindow) {
            if (event->type() == QEvent::KeyPress) escaped_ = true;
        } else if (event->type() != QEvent::ShortcutOverride) {
            // The event still belongs to its sender and ends with this delivery, so a clone is
            // kept.
            held_.emplace_back(QPointer<QObject>(receiver), std::unique_ptr<QEvent>(event->clone()));
        }
        return true;  // nothing runs while the operation goes on
    }

private:
    QPointer<QWidget> window_;
    bool escaped_ = false;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace

bool ZVEscapeQuestion::EscapePressed(QWidget* window) {
    if (!window || !QCoreApplication::instance()) return false;
    InputHold hold(window);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return hold.Escaped();
}

void ZVEscapeQuestion::Install(QWidget* window) {
    // The callback can outlive the window; the pointer then reads null, EscapePressed returns
    // false and no question is asked.
    QPointer<QWidget> watched(window);
    (void)ZVInterruptChecker::Install([watched](const char* name) {
        if (!EscapePressed(watched.data())) return false;
        return ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kStopQuestion,
                                          {std::string(name ? name : "")}) == ZVID::Yes;
    });
}
