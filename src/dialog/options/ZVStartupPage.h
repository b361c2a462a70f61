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

    static constexpr int kLoadKeymap = 1174, kSaveKeymapAs = 1482;
    // The keyboard map buttons: a file dialog, then the map loaded into use or written at once.
    // False when the dialog was cancelled or the file could not be used.
    bool LoadKeymap();
    bool SaveKeymapAs();

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QComboBox* language_ = nullptr;
    // The keymap file chosen in a file dialog for loading (`open`) or saving; empty when cancelled.
    std::string ChooseKeymap(bool open);

    QLineEdit* keymap_ = nullptr;
    QLineEdit* workspace_ = nullptr;
    QCheckBox* saveWorkspace_ = nullptr;
    ZVListBoxFileEditor* autoload_ = nullptr;
};
