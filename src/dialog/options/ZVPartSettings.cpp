/*
 * Edits a part's named colours, polyline fill, palette and active drawing attributes. The colour
 * wells work on vectors owned by the page: ToControls writes the model's colours into the cells
 * and refreshes the wells, and FromControls reads the cells back. Colours are packed integers in
 * the model and QColor here, converted by ToColor and ToColorRef. The combos work with zero-based
 * positions that are shifted or scaled to the model's values.
 */
#include "dialog/options/ZVPartSettings.h"

#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "dialog/controls/ZVWellButton.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

ZVPartSettings::ZVPartSettings(ZVPartDoc& doc, QWidget* parent)
    : ZVModelPage(QStringLiteral("Part Settings"), std::make_unique<ZVPartSettingsModel>(doc), parent) {}

// Red is the low byte, then green, then blue, and the top byte is ignored. For example, 0xFF8040
// gives red 64, green 128 and blue 255.
QColor ZVPartSettings::ToColor(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The reverse of ToColor: 64, 128 and 255 give 0xFF8040. Alpha is dropped and the top byte stays
// 0.
std::uint32_t ZVPartSettings::ToColorRef(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

void ZVPartSettings::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    paletteWell_ = new ZVEditColorWell(this);
    // Create gets the vector's address, so the vectors are members that outlive BuildControls.
    palette_.assign(ZVPartRecord::kPaletteSize, QColor());
    paletteWell_->Create(8, 8, &palette_, kPalette);
    paletteWell_->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(paletteWell_);
    AddControl(kPalette, paletteWell_);

    auto* grid = new QGridLayout;
    static const char* const kNames[] = {"Window",    "Cursor",    "Colour 66",      "Colour 67",
                                         "Colour 68", "Colour 69", "Colour 70",      "Colour 71",
                                         "Colour 72", "Colour 73", "Window contrast"};
    for (std::size_t i = 0; i < namedWells_.size(); ++i) {
        named_[i].assign(1, QColor());
        namedWells_[i] = new ZVEditColorWell(this);
        namedWells_[i]->Create(1, 1, &named_[i], kNamedWells[i]);
        // Two pairs of label and well share a row: i = 3 lands in row 1, columns 2 and 3, and i =
        // 10 in row 5, columns 0 and 1, which leaves row 6 to the fill.
        const int row = static_cast<int>(i) / 2, column = static_cast<int>(i) % 2 * 2;
        grid->addWidget(new QLabel(QString::fromLatin1(kNames[i]), this), row, column);
        grid->addWidget(namedWells_[i], row, column + 1);
        AddControl(kNamedWells[i], namedWells_[i]);
    }
    fill_.assign(1, QColor());
    fillWell_ = new ZVEditColorWell(this);
    fillWell_->Create(1, 1, &fill_, kFill);
    grid->addWidget(new QLabel(QStringLiteral("Polyline fill"), this), 6, 0);
    grid->addWidget(fillWell_, 6, 1);
    AddControl(kFill, fillWell_);
    layout->addLayout(grid);

    auto* attributes = new QGridLayout;
    std::vector<QColor> table;
    // This reads the model while the controls are being built, so the model must be loaded before
    // BuildControls runs.
    for (const std::uint32_t c : Settings().palette) table.push_back(ToColor(c));
    colour_ = new ZVWellButton(std::move(table), this, kActiveColour);
    pen_ = new QComboBox(this);
    for (int pen = 1; pen <= 8; ++pen) pen_->addItem(QString::number(pen));
    style_ = new ZVLTypeCombo(this);
    style_->Init();
    width_ = new ZVLWidthCombo(this);
    width_->Init();
    attributes->addWidget(new QLabel(QStringLiteral("Colour"), this), 0, 0);
    attributes->addWidget(colour_, 0, 1);
    attributes->addWidget(new QLabel(QStringLiteral("Pen"), this), 0, 2);
    attributes->addWidget(pen_, 0, 3);
    attributes->addWidget(new QLabel(QStringLiteral("Line style"), this), 1, 0);
    attributes->addWidget(style_, 1, 1);
    attributes->addWidget(new QLabel(QStringLiteral("Line width"), this), 1, 2);
    attributes->addWidget(width_, 1, 3);
    layout->addLayout(attributes);
    AddControl(kActiveColour, colour_);
    AddControl(kPen, pen_);
    AddControl(kStyle, style_);
    AddControl(kWidth, width_);
    // The colour button and the wells report changes through signals of their own that AddControl
    // does not connect, so they are tied to OnControlCommand here.
    connect(colour_, &ZVWellButton::ColorChanged, this, [this] { OnControlCommand(); });
    for (ZVEditColorWell* well : namedWells_)
        connect(well, &ZVColorWell::Command, this, [this] { OnControlCommand(); });
    for (ZVEditColorWell* well : {fillWell_, paletteWell_})
        connect(well, &ZVColorWell::Command, this, [this] { OnControlCommand(); });
}

void ZVPartSettings::ToControls() {
    ZVPartSettingsModel& m = Settings();
    for (std::size_t i = 0; i < namedWells_.size(); ++i) {
        named_[i][0] = ToColor(m.named[i]);
        namedWells_[i]->SetPaletteColors();
    }
    fill_[0] = ToColor(m.polylineFill);
    fillWell_->SetPaletteColors();
    for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = ToColor(m.palette[i]);
    paletteWell_->SetPaletteColors();
    colour_->SetColorNum(static_cast<unsigned char>(m.colour));
    // Pens and styles count from 1 and the combos from 0, so pen 3 is index 2. Pen 0 would leave
    // the pen combo without a selection.
    pen_->setCurrentIndex(m.pen - 1);
    style_->setCurrentIndex(m.style - 1);
    // The mapping is exact for odd widths: 5 / 2 gives index 2, and FromControls returns 2 * 2 + 1
    // = 5.
    width_->setCurrentIndex(m.width / 2);
}

bool ZVPartSettings::FromControls() {
    ZVPartSettingsModel& m = Settings();
    for (std::size_t i = 0; i < namedWells_.size(); ++i) m.named[i] = ToColorRef(named_[i][0]);
    m.polylineFill = ToColorRef(fill_[0]);
    for (std::size_t i = 0; i < palette_.size(); ++i) m.palette[i] = ToColorRef(palette_[i]);
    m.colour = colour_->GetColorNum();
    m.pen = pen_->currentIndex() + 1;
    m.style = style_->currentIndex() + 1;
    m.width = 2 * width_->currentIndex() + 1;
    return true;
}
