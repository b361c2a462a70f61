#pragma once
// The rendered-pictures page of Tools-Options (ZVRenderedOptions): mask checks, rendering and wire
// deletion, the level solids go to with its offset or typed level, and the curve and polygon
// resolutions. Leaving the typed level field checks it at once.
#include "app/frame/ZVRenderedOptions.h"
#include "dialog/options/ZVModelPage.h"

class QLineEdit;
class QRadioButton;

class GmShellPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30272;
    GmShellPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVRenderedOptions& Options() const { return static_cast<ZVRenderedOptions&>(Model()); }
    // Leaving the typed level field: a text that names no level is told and the previous returns
    // (false).
    bool CheckKeyinLevel();

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    void OnSolidLevel();

    QRadioButton* levels_[4] = {};
    QLineEdit* offset_ = nullptr;
    QLineEdit* keyin_ = nullptr;
    QLineEdit* curveSeg_ = nullptr;
    QLineEdit* polyVert_ = nullptr;
};
