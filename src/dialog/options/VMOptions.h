#pragma once
// The drafting add-on's page of Tools-Options (ZVDraftingOptions): the drafting standard, the
// placement and its rotational increment, the bolt, thread and segment-line switches, and the
// feature standard chosen among the folders of the language folder's "FeatData". Its values are
// read when the sheet is built.
#include "app/frame/ZVDraftingOptions.h"
#include "dialog/options/ZVModelPage.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class VMOptions : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30303;
    VMOptions();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVDraftingOptions& Options() const { return static_cast<ZVDraftingOptions&>(Model()); }

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QCheckBox* Check(int id, const char* text);

    QComboBox* standard_ = nullptr;
    QLineEdit* increment_ = nullptr;
    QComboBox* feature_ = nullptr;
    QRadioButton* sideWire_[2] = {};
};
