#pragma once
// The dialog that edits a part's active attributes, which new entities take: colour, line style,
// width, pen, the active level and the polyline fill. Choosing a level shows the attributes that
// level defines; set from entity takes a picked entity's. OK writes them to the part (a level
// typed that does not exist yet is made, as its own undo step).
#include "dialog/dialogs/ZVAttrRules.h"
#include "dialog/framework/ZVStickyDialog.h"

class ZVAttrControls;
class ZVPartDoc;

class ZVAttributes : public ZVStickyDialog {
public:
    static constexpr unsigned kTemplate = 30062;
    static constexpr unsigned kSetFromEntityPrompt = 373;

    // `document` (not owned; null: the active part) outlives the dialog.
    explicit ZVAttributes(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVAttributes() override;

    ZVAttrValues& Values() { return values_; }
    ZVAttrControls* Controls() const { return controls_; }

    // A level was chosen in the picker: its attributes replace those it defines.
    void OnLevelChanged();
    // 0 with the values taken, else the event that ended the pick.
    int SetFromEnt();

    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    ZVPartDoc* document_;
    ZVAttrControls* controls_ = nullptr;
    ZVAttrValues values_;
};
