#pragma once
// Counts the modal dialogs and message boxes over the main window: one scope around every exec, so
// the frame knows (ZVFrameWindow::ModalCount) when its own input waits behind a dialog.
class ZVModalScope {
public:
    ZVModalScope() { ++Counter(); }
    ~ZVModalScope() { --Counter(); }
    ZVModalScope(const ZVModalScope&) = delete;
    ZVModalScope& operator=(const ZVModalScope&) = delete;

    static int Count() { return Counter(); }

private:
    static int& Counter() {
        static int count = 0;
        return count;
    }
};
