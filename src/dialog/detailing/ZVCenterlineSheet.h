#pragma once
// The centre-line sheet: the centre-line page (ZVCLinePageModel: eight styles drawn by our own
// painter, three kinds of extension value, the axial and radial extensions) and an attribute page
// for the colour, width, pen and level of the new centre lines (no line style, no fill). The
// command fills the model before the sheet opens and reads it after OK.
#include "dialog/detailing/ZVCLinePageModel.h"
#include "dialog/framework/ZVStickySheet.h"

#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class ZVAttrPage;
class ZVPropertyPage;

class ZVCenterlineSheet : public ZVStickySheet {
public:
    static constexpr unsigned kCaption = 319;

    explicit ZVCenterlineSheet(QWidget* parent = nullptr);

    ZVCLinePageModel& Model() { return model_; }
    ZVAttrPage* AttributePage() const { return attributes_; }
    QRadioButton* StyleButton(int style) const { return styles_.at(style); }
    QRadioButton* ValueTypeButton(int type) const { return types_.at(type); }
    QLineEdit* Extension(bool axial) const { return axial ? axial_ : radial_; }
    QLabel* StyleLabel() const { return styleLabel_; }
    QLabel* ExtensionLabel(bool axial) const { return axial ? axialLabel_ : radialLabel_; }
    // The model into the controls (the command calls it after filling the model).
    void Show();

    void done(int result) override;

protected:
    // style (0..7), valuetype (0..2), axial and radial.
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    ZVCLinePageModel model_;
    ZVPropertyPage* page_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
    std::vector<QRadioButton*> styles_, types_;
    QLineEdit *axial_ = nullptr, *radial_ = nullptr;
    QLabel *styleLabel_ = nullptr, *axialLabel_ = nullptr, *radialLabel_ = nullptr;
};
