#pragma once
// The Solids page of Tools-Options (ZVSolidsOptions): faceting with saved facets and late loading,
// rendering and drawing switches, the beep after long operations, and the flowline counts with
// buttons that set them coarse or back to the defaults.
#include "app/frame/ZVSolidsOptions.h"
#include "dialog/options/ZVModelPage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class CSolidsToolsOptionsPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30267;
    CSolidsToolsOptionsPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVSolidsOptions& Options() const { return static_cast<ZVSolidsOptions&>(Model()); }

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QCheckBox* Check(int id, const char* text);
    QRadioButton* Radio(int id, const char* text);
    QLineEdit* Edit(int id);
    // Reads the controls, lets the options react, and shows the result.
    void Handle(void (ZVSolidsOptions::*react)(bool), int checkId);
};
