#pragma once
// The centre-line sheet: the centre-line page (ZVCLinePageModel: eight styles drawn by our own
// painter, three kinds of extension value, the axial and radial extensions) and an attribute page
// for the colour, width, pen and level of the new centre lines (no line style, no fill). The
// command fills the model before the sheet opens and reads it after OK. A preview on the centre-line
// page draws a scratch centre line of the chosen style and extensions in a segment of its own.
#include "dialog/detailing/dimensions/ZVCLinePageModel.h"
#include "dialog/framework/ZVStickySheet.h"

#include <vector>

class QLabel;
class QLineEdit;
class QRadioButton;
class ZVAttrPage;
class ZVCenterLine;
class ZVHoopsWnd;
class ZVPropertyPage;

class ZVCenterlineSheet : public ZVStickySheet {
public:
    static constexpr unsigned kCaption = 319;

    explicit ZVCenterlineSheet(QWidget* parent = nullptr);
    ~ZVCenterlineSheet() override;

    ZVCLinePageModel& Model() { return model_; }
    ZVAttrPage* AttributePage() const { return attributes_; }
    QRadioButton* StyleButton(int style) const { return styles_.at(style); }
    QRadioButton* ValueTypeButton(int type) const { return types_.at(type); }
    QLineEdit* Extension(bool axial) const { return axial ? axial_ : radial_; }
    QLabel* StyleLabel() const { return styleLabel_; }
    QLabel* ExtensionLabel(bool axial) const { return axial ? axialLabel_ : radialLabel_; }
    ZVHoopsWnd* Preview() const { return preview_; }
    // The model into the controls (the command calls it after filling the model).
    void Show();

    void done(int result) override;

protected:
    // style (0..7), valuetype (0..2), axial and radial.
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    // The scratch centre line rebuilt from the model into the preview's segment.
    void RefreshPreview();
    void DropPreviewLine();

    ZVCLinePageModel model_;
    ZVHoopsWnd* preview_ = nullptr;
    long ownSegment_ = 0;
    ZVCenterLine* previewLine_ = nullptr;
    ZVPropertyPage* page_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
    std::vector<QRadioButton*> styles_, types_;
    QLineEdit *axial_ = nullptr, *radial_ = nullptr;
    QLabel *styleLabel_ = nullptr, *axialLabel_ = nullptr, *radialLabel_ = nullptr;
};
