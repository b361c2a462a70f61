#pragma once
// The balloon sheet: the balloon page (ZVBalloonPageModel, changes go straight into the balloon)
// and an attribute page, on the symbol sheets' base. Placing, it works on the command's template,
// offers Edit and Move and gives its values back to the settings however it closes.
#include "dialog/detailing/symbols/ZVBalloonPageModel.h"
#include "dialog/detailing/common/ZVEditMoveSheet.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class ZVAttrCombo;
class ZVAttrPage;
class ZVBalloon;
class ZVLevel;

class ZVBalloonSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 378, kEditingCaption = 379;

    ZVBalloonSheet(ZVBalloon& balloon, bool editing, QWidget* parent = nullptr);

    ZVBalloonPageModel& Model() { return model_; }
    // The ten balloon type buttons, each a picture of its outline, and the arrowhead picker.
    QToolButton* TypeButton(int type) const { return types_[static_cast<std::size_t>(type)]; }
    ZVAttrCombo* ArrowPicker() const { return arrow_; }
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();

    void done(int result) override;

protected:
    // type (0..9), leader (list entry), arrow, text, split, ratio, increment, repeat (0 or 1).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVBalloonPageModel model_;
    ZVAttrPage* attributes_ = nullptr;
    std::array<QToolButton*, 10> types_{};
    QButtonGroup* typeGroup_ = nullptr;
    QComboBox* leader_ = nullptr;
    ZVAttrCombo* arrow_ = nullptr;
    QLineEdit *primary_ = nullptr, *split_ = nullptr, *ratio_ = nullptr, *increment_ = nullptr;
    QCheckBox* repeat_ = nullptr;
};
