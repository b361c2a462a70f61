#pragma once
// The Dimension page of Tools-Options (ZVDimOptions): the associativity mode, and how orphaned
// dimensions are corrected, coloured and underlined. The colours are one-cell wells the user
// edits; the underline weight is the line-width picker.
#include "app/frame/ZVDimOptions.h"
#include "dialog/options/ZVModelPage.h"

#include <QColor>

#include <vector>

class QCheckBox;
class QRadioButton;
class ZVEditColorWell;
class ZVLWidthCombo;

class ZVDimPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30037;
    // Where a part's units are set, told on this page (the units are the part's, not the program's).
    static constexpr const char* kUnitsHint =
        "The units of a part are set with File > Properties, on its Solids page. The units that "
        "dimensions show are set in the detail settings, on the Represent page.";
    ZVDimPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVDimOptions& Options() const { return static_cast<ZVDimOptions&>(Model()); }

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QRadioButton* modes_[3] = {};
    QCheckBox* correct_ = nullptr;
    QCheckBox* color_ = nullptr;
    QCheckBox* underline_ = nullptr;
    std::vector<QColor> orphanColor_, underlineColor_;
    ZVEditColorWell* orphanWell_ = nullptr;
    ZVEditColorWell* underlineWell_ = nullptr;
    ZVLWidthCombo* weight_ = nullptr;
};
