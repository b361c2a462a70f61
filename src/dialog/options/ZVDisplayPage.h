#pragma once
// The Display page of Tools-Options (ZVDisplayOptions): pick window, marker and cursor sizes, the
// graphics driver of new windows, the axis triads, hidden levels, and the screen's physical size.
// Leaving a size field takes the values at once, so that a value out of range is told then.
#include "app/frame/ZVDisplayOptions.h"
#include "dialog/options/ZVModelPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class ZVDisplayPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30406;
    ZVDisplayPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVDisplayOptions& Options() const { return static_cast<ZVDisplayOptions&>(Model()); }

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QLineEdit* Edit(int id);
    QCheckBox* Check(int id, const char* text);

    QComboBox* graphics_ = nullptr;
    QRadioButton* screenDefault_ = nullptr;
    QRadioButton* screenTyped_ = nullptr;
};
