#pragma once
// The options page of the hidden-line extraction sheet (ZVExtractHLOptions): tangent edges, flat
// results, the method and the older method's curve resolution (10 to 80, checked on OK), and the
// obscured-lines choice. The resolution and its label are enabled only while the older method is on.
#include "app/frame/ZVExtractHLOptions.h"
#include "dialog/options/ZVModelPage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CPHLOptionsPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30348;
    CPHLOptionsPage();

    ZVExtractHLOptions& Options() const { return static_cast<ZVExtractHLOptions&>(Model()); }

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QCheckBox* tangent_ = nullptr;
    QCheckBox* flatten_ = nullptr;
    QCheckBox* obscured_ = nullptr;
    QRadioButton* methods_[2] = {};
    QLabel* curveResLabel_ = nullptr;
    QLineEdit* curveRes_ = nullptr;
};
