#pragma once
// The welding symbol sheet: the welding page (ZVWeldingPageModel, changes go straight into the
// symbol) and an attribute page, on the symbol sheets' base. Placing, it works on the command's
// template, offers Edit and Move and stores its values after OK; editing, it starts from the
// symbol's own values and stores nothing.
#include "dialog/detailing/ZVEditMoveSheet.h"
#include "dialog/detailing/ZVWeldingPageModel.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class ZVAttrPage;
class ZVLevel;

class ZVWeldingSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 979, kEditingCaption = 12048;

    ZVWeldingSheet(ZVWeldingSymbol& symbol, bool editing, QWidget* parent = nullptr);

    ZVWeldingPageModel& Model() { return model_; }
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();

    void done(int result) override;

protected:
    // spacing, length (calculator texts), dashup, bent, leftarrow, repeat (0 or 1), lines (1-5).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVWeldingPageModel model_;
    QLineEdit* spacing_ = nullptr;
    QLineEdit* length_ = nullptr;
    QCheckBox* dashUp_ = nullptr;
    QCheckBox* bent_ = nullptr;
    QCheckBox* left_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    QComboBox* lines_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
};
