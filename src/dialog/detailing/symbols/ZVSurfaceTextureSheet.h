#pragma once
// The surface texture sheet: the surface texture page (ZVSurfaceTexturePageModel, changes go
// straight into the symbol) and an attribute page, on the symbol sheets' base. Placing, it works
// on the command's template, offers Edit and Move and gives its values back to the settings
// however it closes; editing, it shows the symbol's own values.
#include "dialog/detailing/common/ZVEditMoveSheet.h"
#include "dialog/detailing/symbols/ZVSurfaceTexturePageModel.h"

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;
class ZVAttrPage;
class ZVLevel;

class ZVSurfaceTextureSheet : public ZVEditMoveSheet {
public:
    static constexpr unsigned kPlacingCaption = 489, kEditingCaption = 490;

    // `standard`: the part's detail standard, which decides the roughness lists.
    ZVSurfaceTextureSheet(ZVSurfaceTexture& symbol, bool editing, int standard, QWidget* parent = nullptr);

    ZVSurfaceTexturePageModel& Model() { return model_; }
    bool IsRepeat() const { return model_.Repeat(); }
    ZVLevel* GetLevel();

    void done(int result) override;

protected:
    // type (0-2), leader (0-2), lay (0-7), repeat (0 or 1), maxrough, minrough, cutoff,
    // roughspacing, waveheight, wavespacing, removed (texts), clear (any value).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    void Show();

    ZVSurfaceTexturePageModel model_;
    std::array<QRadioButton*, 3> types_{};
    std::array<QComboBox*, ZVSurfaceTexturePageModel::kFields> fields_{};
    QComboBox* leader_ = nullptr;
    QCheckBox* repeat_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
    bool showing_ = false;
};
