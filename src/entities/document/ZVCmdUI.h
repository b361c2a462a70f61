#pragma once
// What a command's update handler says about its menu item or button: enabled, checked, and
// whether any handler answered at all (an item nobody answers for is disabled).
struct ZVCmdUI {
    unsigned id = 0;
    bool enabled = true;
    int check = 0;  // 0 clear, 1 checked, 2 indeterminate
    bool handled = false;

    void Enable(bool on = true) {
        enabled = on;
        handled = true;
    }
    void SetCheck(int state = 1) {
        check = state;
        handled = true;
    }
};

// Which of the two a routed command message asks for.
enum class ZVCmdCode { Command, UpdateUI };
