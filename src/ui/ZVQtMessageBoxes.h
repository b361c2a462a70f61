#pragma once
// Message boxes on the screen: the program's own box (ZVMessageBox) with the buttons and icon the
// box type asks for, and the "don't show again" check box when the type carries ZVMB::DontAskAgain.
// Kept answers of silenced boxes are the settings' business (ZVWinApp::DontWarnMessageBox); this
// only shows and answers.
// The first box closes the splash window.
#include "services/ZVHeadlessMessageBoxes.h"

#include <functional>

class ZVQtMessageBoxes : public ZVHeadlessMessageBoxes {
public:
    int Show(const ZVMessageBoxRequest& request) override;

    // Called before the next box shows (the splash window's close), then forgotten.
    void SetBeforeFirstBox(std::function<void()> action) { beforeFirst_ = std::move(action); }

private:
    std::function<void()> beforeFirst_;
};
