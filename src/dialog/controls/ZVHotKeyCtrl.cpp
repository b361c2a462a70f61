#include "dialog/controls/ZVHotKeyCtrl.h"

#include <QKeyEvent>
#include <QKeySequence>

ZVHotKeyCtrl::ZVHotKeyCtrl(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);  // the text only shows the key; typing sets it
    setContextMenuPolicy(Qt::NoContextMenu);
    Show();
}

void ZVHotKeyCtrl::SetHotKey(QKeyCombination key) {
    hotKey_ = key;
    Show();
}

void ZVHotKeyCtrl::Show() {
    setText(hotKey_.key() == Qt::Key_unknown || hotKey_.toCombined() == 0
                ? QString()
                : QKeySequence(hotKey_).toString(QKeySequence::NativeText));
}

bool ZVHotKeyCtrl::OwnKey(int key) {
    switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Space:
        case Qt::Key_Delete:
            return true;
        default:
            return false;
    }
}

bool ZVHotKeyCtrl::event(QEvent* event) {
    // The field asks for every key: no shortcut of the window fires while it has the focus, and
    // Tab reaches it before the focus chain takes it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (OwnKey(key->key())) {
            const Qt::Key k = key->key() == Qt::Key_Backtab ? Qt::Key_Tab : Qt::Key(key->key());
            SetHotKey(QKeyCombination(Qt::NoModifier, k));
            emit HotKeyChanged(hotKey_);
            key->accept();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ZVHotKeyCtrl::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    event->accept();
    // A modifier alone does not make a hot key yet.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
        key == Qt::Key_AltGr || key == Qt::Key_unknown)
        return;
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    SetHotKey(QKeyCombination(modifiers, Qt::Key(key)));
    emit HotKeyChanged(hotKey_);
}
