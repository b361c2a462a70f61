#pragma once
// The placing sheet of the cutting-plane line and section view commands: the cutting-plane line
// page (its kind, label and elbows, on the command's template line) and, for the section view
// command, the section view page (on the pass's view). Both pages work through their models; the
// command reads the choices back after OK.
#include "create/ZVSectionViewCommand.h"
#include "dialog/detailing/ZVCuttingPlaneLinePageModel.h"
#include "dialog/detailing/ZVSectionViewPageModel.h"
#include "dialog/framework/ZVStickySheet.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;

class ZVSectionViewSheet : public ZVStickySheet {
public:
    static constexpr unsigned kLineCaption = 10748, kViewCaption = 10955;

    ZVSectionViewSheet(ZVCuttingPlaneLine& line, ZVSectionView& view, bool lineCommand, bool inLayout,
                       const ZVSectionViewChoices& offered, QWidget* parent = nullptr);

    ZVSectionViewChoices Choices() const;

protected:
    // type (0-3), label, elbows (0 or 1), title, showtitle, others, hlr, hatches, partial, projected,
    // flatten (each 0 or 1) and spacing.
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVCuttingPlaneLine& line_;
    bool lineCommand_;
    ZVCuttingPlaneLinePageModel lineModel_;
    ZVSectionViewPageModel viewModel_;
    bool elbows_ = false;
    QRadioButton* types_[4] = {};
    QLineEdit* label_ = nullptr;
    QCheckBox* elbowsCheck_ = nullptr;
    QCheckBox* showTitle_ = nullptr;
    QLineEdit* title_ = nullptr;
    QCheckBox* others_ = nullptr;
    QCheckBox* hlr_ = nullptr;
    QCheckBox* hatches_ = nullptr;
    QCheckBox* partial_ = nullptr;
    QCheckBox* projected_ = nullptr;
    QCheckBox* flatten_ = nullptr;
    QLineEdit* spacing_ = nullptr;
    QLineEdit* scale_ = nullptr;
};
