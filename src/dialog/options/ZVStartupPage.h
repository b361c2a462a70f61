#pragma once
// The Startup page of Tools-Options: the language, the keyboard map and workspace files, whether
// the workspace is saved, and the extension modules loaded at start-up (ZVStartupPageOptions).
#include "app/frame/ZVStartupPageOptions.h"
#include "dialog/options/ZVModelPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class ZVListBoxFileEditor;

class ZVStartupPage : public ZVModelPage {
public:
    ZVStartupPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVStartupPageOptions& Options() const { return static_cast<ZVStartupPageOptions&>(Model()); }

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QComboBox* language_ = nullptr;
    QLineEdit* keymap_ = nullptr;
    QLineEdit* workspace_ = nullptr;
    QCheckBox* saveWorkspace_ = nullptr;
    ZVListBoxFileEditor* autoload_ = nullptr;
};
