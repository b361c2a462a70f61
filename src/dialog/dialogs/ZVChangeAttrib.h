#pragma once
// The chooser of the change-attributes command: which attributes to change (a check box each) and
// their values. Register makes it the runner the command calls (ZVChangeAttribDialog::Run): OK
// fills the command's choice, the level resolved from its text and made when missing.
#include "dialog/dialogs/ZVAttrRules.h"

#include <QDialog>

#include <string>

class ZVAttrControls;
class ZVLevel;
class ZVPartDoc;
struct ZVChangeAttribChoice;

class ZVChangeAttrib : public QDialog {
public:
    static constexpr unsigned kTemplate = 30061;
    static constexpr unsigned kSetFromEntityPrompt = 10624;
    static constexpr unsigned long kPickFlags = 4;

    // `document` (not owned; null: the active part) outlives the dialog.
    explicit ZVChangeAttrib(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVChangeAttrib() override;

    // The level chosen in the picker; with none chosen and `create`, the level the typed text
    // names, made when needed; without `create`, null then.
    ZVLevel* GetLevel(bool create);
    ZVAttrValues& Values() { return values_; }
    ZVAttrControls* Controls() const { return controls_; }
    // 0 with the values taken, else the event that ended the pick.
    int SetFromEnt();

    // The runner of the change-attributes command.
    static bool Run(ZVPartDoc& doc, ZVChangeAttribChoice& choice);
    static void Register();

    void accept() override;

private:
    ZVPartDoc* document_;
    ZVAttrControls* controls_ = nullptr;
    ZVAttrValues values_;
};
