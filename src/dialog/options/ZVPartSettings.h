#pragma once
// The part's settings page of the File Properties sheet: a well for each of the eleven named
// colours, the polyline fill well, the active colour button over the page's palette, the pen,
// line-style and line-width combos, and the 8 x 8 palette editor. OK writes them to the part edited
// in context (ZVPartSettingsModel).
#include "app/documents/ZVPartSettingsModel.h"
#include "dialog/options/ZVModelPage.h"

#include <array>
#include <vector>

#include <QColor>

class QComboBox;
class ZVEditColorWell;
class ZVLTypeCombo;
class ZVLWidthCombo;
class ZVWellButton;

class ZVPartSettings : public ZVModelPage {
public:
    // The wells of named colours 64 to 74, in colour order.
    static constexpr std::array<int, 11> kNamedWells = {1364, 1355, 1356, 1357, 1358, 1359,
                                                        1360, 1361, 1362, 1363, 1441};
    static constexpr int kFill = 1170, kActiveColour = 1171, kPen = 1633, kStyle = 1634, kWidth = 2487,
                         kPalette = 2000;

    explicit ZVPartSettings(ZVPartDoc& doc, QWidget* parent = nullptr);

    ZVPartSettingsModel& Settings() const { return static_cast<ZVPartSettingsModel&>(Model()); }

    static QColor ToColor(std::uint32_t colourRef);
    static std::uint32_t ToColorRef(const QColor& colour);

protected:
    void BuildControls() override;
    void ToControls() override;
    bool FromControls() override;

private:
    std::array<std::vector<QColor>, 11> named_;  // one cell each
    std::vector<QColor> fill_;
    std::vector<QColor> palette_;
    std::array<ZVEditColorWell*, 11> namedWells_{};
    ZVEditColorWell* fillWell_ = nullptr;
    ZVEditColorWell* paletteWell_ = nullptr;
    ZVWellButton* colour_ = nullptr;
    QComboBox* pen_ = nullptr;
    ZVLTypeCombo* style_ = nullptr;
    ZVLWidthCombo* width_ = nullptr;
};
