#pragma once
// A hot-key field: shows the key combination the user pressed in it. Unlike a plain shortcut field
// it takes Backspace, Tab, Enter, Escape, Space and Delete as keys of their own (without
// modifiers) instead of letting them clear the field, move the focus or close the dialog.
#include <QKeyCombination>
#include <QLineEdit>

class ZVHotKeyCtrl : public QLineEdit {
    Q_OBJECT
public:
    explicit ZVHotKeyCtrl(QWidget* parent = nullptr);

    QKeyCombination HotKey() const { return hotKey_; }
    void SetHotKey(QKeyCombination key);

signals:
    // The hot key changed through the keyboard (the edit-change notification of the field).
    void HotKeyChanged(QKeyCombination key);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool OwnKey(int key);
    void Show();

    QKeyCombination hotKey_;
};
