#pragma once
// The Selection page of Tools-Options (ZVSelectionOptions): the smart cursor's snaps, search
// radius, tooltip with its own font and colours, and snap toggle key; the chain and restrict
// tolerances and the selection list. The toggle key takes plain keys only, and one another
// shortcut uses is refused at once with the previous key back in the field.
#include "dialog/options/ZVModelPage.h"
#include "select/ZVSelectionOptions.h"

#include <QColor>

#include <vector>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class ZVEditColorWell;
class ZVHotKeyCtrl;

class ZVSelPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30027;
    ZVSelPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVSelectionOptions& Options() const { return static_cast<ZVSelectionOptions&>(Model()); }
    // The font description the page shows: face, style and point size.
    static std::string Describe(const ZVTooltipFont& font, int pointSize);

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QCheckBox* Check(int id, const char* text);
    void ChooseFont();
    void OnHotKey(QKeyCombination key);
    void ShowToggleKey();

    QLineEdit* prox_ = nullptr;
    QLineEdit* fontText_ = nullptr;
    QRadioButton* fontDefault_ = nullptr;
    QRadioButton* fontOwn_ = nullptr;
    std::vector<QColor> background_, text_;
    ZVEditColorWell* backgroundWell_ = nullptr;
    ZVEditColorWell* textWell_ = nullptr;
    ZVHotKeyCtrl* hotKey_ = nullptr;
    QLineEdit* chainTol_ = nullptr;
    QLineEdit* restrictTol_ = nullptr;
    int pointSize_ = 0;
};
