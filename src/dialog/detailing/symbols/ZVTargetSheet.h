#pragma once
// The point target sheet: the target page (ZVTargetPageModel, changes go straight into the target)
// and an attribute page, on the symbol sheets' base. Placing, it works on the command's template,
// offers Edit and Move and gives its values back to the settings however it closes.
#include "dialog/detailing/common/ZVEditMoveSheet.h"
#include "dialog/detailing/symbols/ZVTargetPageModel.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class ZVAttrPage;
class ZVLevel;
class ZVTarget;

class ZVTargetSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 382, kEditingCaption = 383;

    ZVTargetSheet(ZVTarget& target, bool editing, QWidget* parent = nullptr);

    ZVTargetPageModel& Model() { return model_; }
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();
    QRadioButton* TypeRadio(int type) const { return types_[type]; }
    QLineEdit* DiameterField() const { return diameter_; }
    QCheckBox* RepeatCheck() const { return repeat_; }

    void done(int result) override;

protected:
    // type (0 solid, 1 quartered ring, 2 quartered circle), diameter, repeat (0 or 1).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVTargetPageModel model_;
    ZVAttrPage* attributes_ = nullptr;
    QRadioButton* types_[3] = {};
    QLineEdit* diameter_ = nullptr;
    QCheckBox* repeat_ = nullptr;
};
