#pragma once
// The Saving page of Tools-Options (ZVSavingOptions): auto-save and backup, each with its folder
// and number of versions, and the preview a save stores. Times and counts are calculator fields
// that refuse a value out of range; the page stays marked modified from the start, so that OK
// always writes the derived values.
#include "app/frame/ZVSavingOptions.h"
#include "dialog/options/ZVModelPage.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class ZVSavingPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30253;
    ZVSavingPage();

    ZVSavingOptions& Options() const { return static_cast<ZVSavingOptions&>(Model()); }
    // Makes the page for the options sheet (tab 3).
    static int Register();  // the number to remove it with

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;
    bool KeepsModifiedAfterInit() const override { return true; }

private:
    QCheckBox* Check(int id, const char* text);
    QRadioButton* Radio(int id, const char* text);
    QLineEdit* Edit(int id);
};
