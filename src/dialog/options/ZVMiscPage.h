#pragma once
// The Misc page of Tools-Options (ZVMiscOptions): the precision of recorded numbers, the sketch
// increment, the new-part template with a browse button, the check list of keyboard and menu
// switches and the button that asks silenced warnings again. The list box sorts its texts; each
// entry keeps its row in the options as its data, so that the right key gets the right check.
#include "app/frame/ZVMiscOptions.h"
#include "dialog/options/ZVModelPage.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class ZVMiscPage : public ZVModelPage {
public:
    static constexpr unsigned kTemplate = 30038;
    ZVMiscPage();
    // Adds the page to the options sheet at its tab; the registration number.
    static int Register();

    ZVMiscOptions& Options() const { return static_cast<ZVMiscOptions&>(Model()); }
    // Picks a part template for the template field; false when the user cancelled.
    bool BrowseTemplate();

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    QLineEdit* precision_ = nullptr;
    QLineEdit* increment_ = nullptr;
    QLineEdit* template_ = nullptr;
    QListWidget* flags_ = nullptr;
};
