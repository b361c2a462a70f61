/*
 * A tabbed dialog that edits a ZVPrintConfig in place. The Build methods create the pages and
 * register the controls that are needed later under a number, and Exchange moves the values
 * between those controls and config_, in the direction its flag gives. It looks controls up by
 * number, so all pages must exist before its first call. Handlers that reload with Exchange(false)
 * save with Exchange(true) first, because a reload overwrites whatever is still only in the
 * controls. Edit wraps the dialog with loading from and saving to the registry.
 */
#include "dialog/printing/ZVPrintConfigSheet.h"

#include "app/frame/ZVMainFrameCore.h"
#include "app/views/ZVPartPrint.h"
#include "app/views/ZVPrintConfigPages.h"
#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "display/ZVPrintMapping.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <ctime>

namespace {

namespace P = ZVPrintConfigPages;

// The radio groups: their buttons' numbers, value 0 first.
constexpr int kRegion[] = {1041, 1042}, kScale[] = {1047, 1048}, kUnits[] = {2678, 2679};
constexpr int kOrientation[] = {2698, 2699, 2996}, kColourOption[] = {2657, 2658, 2659, 2660};
constexpr int kWidthOption[] = {2654, 2655, 2656}, kDashOption[] = {2661, 2662, 2663};
// Entry i of both arrays belongs to the same length as Inches(i) and millimetres_[i]: width,
// height, offset across, offset down.
constexpr int kSizeFields[] = {2630, 2636, 2642, 2648}, kMmFields[] = {2631, 2637, 2643, 2649};
// Three line types in one run: dash and gap for dashed, then long, short and gap for centre and
// again for phantom. `lengths` in Exchange has to keep this order.
constexpr int kDashFields[] = {1453, 1454, 1455, 1456, 1457, 1458, 1459, 1460};
constexpr int kSamples[] = {1349, 1350, 1351};
constexpr int kStampLines[] = {5092, 5093, 5094, 5095, 5096, 5097};
constexpr int kCalibrationFields[] = {5278, 5279, 5280, 5282, 5281, 5283};  // in the fields' order
// Table labels count from 8001 and fields from 8065; the dash scale page adds 1000 to both, so its
// first field is 9065.
constexpr int kFirstTableField = 8065, kFirstTableLabel = 8001, kAnchor = 1050;
const char* const kAnchorMarks[9] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25cf",
                                     "\u2192", "\u2199", "\u2193", "\u2198"};

// Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor Qc(std::uint32_t c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
std::uint32_t Rgb(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

// The button itself holds the chosen colour: the icon only shows it, and the zvColour property is
// what SwatchColour reads back when Exchange saves. Changing the icon alone would lose the choice.
void Swatch(QAbstractButton* button, std::uint32_t colour) {
    QPixmap p(28, 14);
    p.fill(Qc(colour));
    button->setIcon(QIcon(p));
    button->setProperty("zvColour", static_cast<qulonglong>(colour));
}
// A button that never went through Swatch has no such property and reads as 0, which is black.
std::uint32_t SwatchColour(const QWidget* button) {
    return static_cast<std::uint32_t>(button->property("zvColour").toULongLong());
}

}  // namespace

// Keeps a reference to `config`, which must outlive the sheet. Input goes straight into it, even
// before OK, so undoing on Cancel is left to the caller; Edit does it by not saving its local
// configuration.
ZVPrintConfigSheet::ZVPrintConfigSheet(ZVPrintConfig& config, bool partActive,
                                       std::vector<std::uint32_t> palette, QWidget* parent)
    : QDialog(parent), config_(config), partActive_(partActive), palette_(std::move(palette)) {
    setWindowTitle(QStringLiteral("Print Configuration"));
    // The millimetre values are kept beside the configuration, not in it. They are derived here so
    // that the first Exchange(false) has something to show in the second field of each pair.
    millimetres_[0] = config.SizeX * P::kMillimetresPerInch;
    millimetres_[1] = config.SizeY * P::kMillimetresPerInch;
    millimetres_[2] = config.OffsetX * P::kMillimetresPerInch;
    millimetres_[3] = config.OffsetY * P::kMillimetresPerInch;
    tableOption_[0] = config.WidthOption;
    tableOption_[1] = config.DashOption;
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->addTab(BuildGeneral(), QStringLiteral("General"));
    tabs_->addTab(BuildColour(), QStringLiteral("Colour"));
    tabs_->addTab(BuildTable(kWidth), QStringLiteral("Width"));
    tabs_->addTab(BuildTable(kDashScale), QStringLiteral("Dash scale"));
    tabs_->addTab(BuildStamp(), QStringLiteral("Stamp"));
    tabs_->addTab(BuildCalibration(), QStringLiteral("Calibration"));
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    (void)Exchange(false);
}

ZVPrintConfigSheet::~ZVPrintConfigSheet() = default;

// The map is how the other methods find their controls; registering a number twice keeps the later
// control. The object name carries the same number, so a control can also be found through Qt's
// findChild.
void ZVPrintConfigSheet::Register(int id, QWidget* control) {
    control->setObjectName(QString::number(id));
    controls_[id] = control;
}

QWidget* ZVPrintConfigSheet::Control(int id) const {
    const auto found = controls_.find(id);
    return found == controls_.end() ? nullptr : found->second;
}

// Null both for an unknown number and for a control that is not a line edit.
QLineEdit* ZVPrintConfigSheet::Field(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

QLineEdit* ZVPrintConfigSheet::AddField(int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    Register(id, edit);
    return edit;
}

// Gives writable access to one of the four inch lengths by index; an index outside 0 to 3 is
// clamped to the nearest end.
double& ZVPrintConfigSheet::Inches(int i) {
    double* inches[] = {&config_.SizeX, &config_.SizeY, &config_.OffsetX, &config_.OffsetY};
    return *inches[std::clamp(i, 0, 3)];
}

QWidget* ZVPrintConfigSheet::BuildGeneral() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // The id in the button group is the index, not the control number, so idClicked hands its
    // handlers the value that goes into the configuration.
    auto radios = [&](const int* ids, int n, const char* const* texts, QGridLayout* into, int row) {
        auto* group = new QButtonGroup(page);
        for (int i = 0; i < n; ++i) {
            auto* r = new QRadioButton(QString::fromUtf8(texts[i]), page);
            Register(ids[i], r);
            group->addButton(r, i);
            into->addWidget(r, row, i);
        }
        return group;
    };
    const char* const regionTexts[] = {"Printable area", "User size"};
    QButtonGroup* region = radios(kRegion, 2, regionTexts, grid, 0);
    const char* const sizeLabels[] = {"Width", "Height", "Offset across", "Offset down"};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(sizeLabels[i]), page), 1 + i, 0);
        grid->addWidget(AddField(kSizeFields[i], page), 1 + i, 1);
        grid->addWidget(new QLabel(QStringLiteral("in"), page), 1 + i, 2);
        grid->addWidget(AddField(kMmFields[i], page), 1 + i, 3);
        grid->addWidget(new QLabel(QStringLiteral("mm"), page), 1 + i, 4);
        const int inch = kSizeFields[i], mm = kMmFields[i];
        // Leaving one of a pair: the other follows.
        connect(Field(inch), &QLineEdit::editingFinished, this, [this, i] {
            if (!Exchange(true)) return;
            millimetres_[i] = Inches(i) * P::kMillimetresPerInch;
            (void)Exchange(false);
        });
        // Exchange(true) reads both fields of the pair, so the two may disagree at this point. The
        // field just left wins: here the inches are recomputed from the millimetres, and the
        // reload shows the result. A refused entry returns before the conversion.
        connect(Field(mm), &QLineEdit::editingFinished, this, [this, i] {
            if (!Exchange(true)) return;
            Inches(i) = millimetres_[i] / P::kMillimetresPerInch;
            (void)Exchange(false);
        });
    }
    const char* const scaleTexts[] = {"Fit", "Scale"};
    QButtonGroup* scale = radios(kScale, 2, scaleTexts, grid, 5);
    grid->addWidget(AddField(P::General::kKeyin, page), 5, 3);
    auto* anchors = new QGridLayout;
    auto* anchorGroup = new QButtonGroup(page);
    for (int a = 0; a < 9; ++a) {
        auto* b = new QToolButton(page);
        b->setText(QString::fromUtf8(kAnchorMarks[a]));
        b->setCheckable(true);
        Register(kAnchor + a, b);
        anchorGroup->addButton(b, a);
        anchors->addWidget(b, a / 3, a % 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("Anchor"), page), 6, 0);
    grid->addLayout(anchors, 6, 1, 1, 2);
    // The anchor is stored by this handler alone: Exchange loads it but does not save it.
    connect(anchorGroup, &QButtonGroup::idClicked, this, [this](int a) { config_.Anchor = a; });
    const char* const unitTexts[] = {"Inch", "Millimetre"};
    QButtonGroup* units = radios(kUnits, 2, unitTexts, grid, 7);
    const char* const dashLabels[] = {"Dashed: dash", "gap",           "Centre: long", "short",
                                      "gap",          "Phantom: long", "short",        "gap"};
    auto* dashes = new QGridLayout;
    for (int i = 0; i < 8; ++i) {
        // Splits the eight fields 2, 3 and 3 over the rows. Field 6, for instance, gets row 2,
        // column 1, so its label lies in grid column 2 and its text in column 3; the samples use
        // column 6, to the right of the widest row.
        const int row = i < 2 ? 0 : i < 5 ? 1 : 2, column = i < 2 ? i : i < 5 ? i - 2 : i - 5;
        dashes->addWidget(new QLabel(QString::fromUtf8(dashLabels[i]), page), row, column * 2);
        dashes->addWidget(AddField(kDashFields[i], page), row, column * 2 + 1);
        connect(Field(kDashFields[i]), &QLineEdit::editingFinished, this, [this] {
            if (Exchange(true)) DrawSamples();
        });
    }
    for (int s = 0; s < 3; ++s) {
        auto* sample = new QLabel(page);
        sample->setFixedSize(180, 12);
        Register(kSamples[s], sample);
        dashes->addWidget(sample, s, 6);
    }
    grid->addLayout(dashes, 8, 0, 1, 5);
    const char* const turnTexts[] = {"Portrait", "Landscape", "As the printer"};
    QButtonGroup* turn = radios(kOrientation, 3, turnTexts, grid, 9);
    auto* hlr = new QCheckBox(QStringLiteral("Extract hidden lines"), page);
    auto* fast = new QCheckBox(QStringLiteral("Fast print"), page);
    Register(5153, hlr);
    Register(5154, fast);
    grid->addWidget(hlr, 10, 0, 1, 2);
    grid->addWidget(fast, 10, 2, 1, 2);
    grid->setRowStretch(11, 1);

    // Enable reads config_, so the save comes first. Enable runs even after a refused field, as
    // Exchange stores the radio values regardless.
    connect(region, &QButtonGroup::idClicked, this, [this] { (void)Exchange(true), Enable(); });
    connect(scale, &QButtonGroup::idClicked, this, [this] { (void)Exchange(true), Enable(); });
    connect(turn, &QButtonGroup::idClicked, this, [this](int o) { config_.Orientation = o; });
    connect(units, &QButtonGroup::idClicked, this, [this](int u) {
        const std::int32_t old = config_.SpacingUnits;  // the unit the lengths are read in
        const bool read = Exchange(true);
        // Exchange(true) has just put the new button into SpacingUnits, although the eight lengths
        // were typed in the old unit. The old unit is put back so that SetSpacingUnits starts from
        // the unit the lengths are really in. If a field was refused, the change is skipped and
        // the reload checks the old button again.
        config_.SpacingUnits = old;
        if (read) P::General(config_).SetSpacingUnits(u);
        (void)Exchange(false);
    });
    return page;
}

QWidget* ZVPrintConfigSheet::BuildColour() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const char* const texts[] = {"Black", "Entity colours", "By pen", "By colour number"};
    auto* group = new QButtonGroup(page);
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(texts[i]), page);
        Register(kColourOption[i], r);
        group->addButton(r, i);
        layout->addWidget(r);
        if (i == 2) {
            auto* pens = new QHBoxLayout;
            for (int p = 0; p < ZVPrintConfig::kPens; ++p) {
                auto* b = new QPushButton(QString::number(p + 1), page);
                Register(P::Colour::kFirstPen + p, b);
                pens->addWidget(b);
                // Only the swatch changes here; PenNumbers gets the colour at the next
                // Exchange(true). When ChooseColor gives no value, the swatch stays as it was.
                connect(b, &QPushButton::clicked, this, [this, b] {
                    if (const std::optional<QColor> c =
                            ZVEditColorWell::ChooseColor(Qc(SwatchColour(b)), this))
                        Swatch(b, Rgb(*c));
                });
            }
            layout->addLayout(pens);
        }
    }
    // Sized before the well is given its address; Exchange then indexes it up to kColors in both
    // directions without growing it.
    grid_.resize(ZVPrintConfig::kColors);
    well_ = new ZVEditColorWell(page);
    well_->Create(8, 8, &grid_, P::Colour::kGrid);
    Register(P::Colour::kGrid, well_);
    layout->addWidget(well_);
    auto* copy = new QPushButton(QStringLiteral("Copy the part's palette"), page);
    Register(P::Colour::kPalette, copy);
    layout->addWidget(copy);
    layout->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, [this] { (void)Exchange(true), Enable(); });
    connect(copy, &QPushButton::clicked, this, [this] {
        // Saved first, as the reload after CopyPalette would otherwise throw away unsaved colours
        // and text on all pages.
        if (!Exchange(true)) return;
        if (P::Colour(config_, partActive_).CopyPalette(palette_)) (void)Exchange(false);
    });
    return page;
}

QWidget* ZVPrintConfigSheet::BuildTable(Page which) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const int* ids = which == kWidth ? kWidthOption : kDashOption;
    const char* const texts[] = {"None", "By pen", "By colour number"};
    auto* options = new QHBoxLayout;
    auto* group = new QButtonGroup(page);
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(texts[i]), page);
        Register(ids[i], r);
        group->addButton(r, i);
        options->addWidget(r);
    }
    layout->addLayout(options);
    auto* scroll = new QScrollArea(page);
    auto* inner = new QWidget;
    auto* grid = new QGridLayout(inner);
    // Both pages number their fields alike: they are told apart by the page they are on.
    const int offset = which == kWidth ? 0 : 1000;
    // Filled column by column, 16 to a column, with one grid column for the label and one for the
    // field. For k = 17 the label reads 18 and sits in row 1, column 2, with the field beside it
    // in column 3; the field's number is 8082 for widths and 9082 for dash scales.
    for (int k = 0; k < ZVPrintConfig::kColors; ++k) {
        auto* label = new QLabel(QString::number(k + 1), inner);
        Register(kFirstTableLabel + k + offset, label);
        grid->addWidget(label, k % 16, (k / 16) * 2);
        auto* field = AddField(kFirstTableField + k + offset, inner);
        field->setMaximumWidth(70);
        grid->addWidget(field, k % 16, (k / 16) * 2 + 1);
        // Stored as soon as a field is left, because a click on another option no longer saves the
        // fields of this table.
        connect(field, &QLineEdit::editingFinished, this, [this] { (void)Exchange(true); });
    }
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);
    connect(group, &QButtonGroup::idClicked, this, [this, which](int option) {
        (void)Exchange(true);
        // A new option: the fields were not stored into its table; they now show it.
        P::Table(config_, which == kWidth ? P::Table::kWidth : P::Table::kDashScale).SetOption(option);
        // Set only after the save above: while it still holds the old option, Exchange skips this
        // table's fields. From here on they count as values of the new option, and the reload
        // fills them with those.
        tableOption_[which == kWidth ? 0 : 1] = option;
        (void)Exchange(false);
    });
    return page;
}

QWidget* ZVPrintConfigSheet::BuildStamp() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    auto* on = new QCheckBox(QStringLiteral("Print the stamp"), page);
    Register(5100, on);
    grid->addWidget(on, 0, 0, 1, 2);
    const char* const places[] = {"Top left",    "Top centre",    "Top right",
                                  "Bottom left", "Bottom centre", "Bottom right"};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(places[i]), page), 1 + i, 0);
        grid->addWidget(AddField(kStampLines[i], page), 1 + i, 1);
    }
    auto* font = new QFontComboBox(page);
    Register(5099, font);
    grid->addWidget(new QLabel(QStringLiteral("Font"), page), 7, 0);
    grid->addWidget(font, 7, 1);
    grid->addWidget(new QLabel(QStringLiteral("Size (points)"), page), 8, 0);
    grid->addWidget(AddField(5101, page), 8, 1);
    grid->addWidget(new QLabel(QStringLiteral("Offset across (%)"), page), 9, 0);
    grid->addWidget(AddField(5102, page), 9, 1);
    grid->addWidget(new QLabel(QStringLiteral("Offset down (%)"), page), 10, 0);
    grid->addWidget(AddField(5103, page), 10, 1);
    auto* colour = new QPushButton(QStringLiteral("Colour"), page);
    Register(1171, colour);
    grid->addWidget(colour, 11, 0);
    auto* test = new QPushButton(QStringLiteral("Test"), page);
    Register(5098, test);
    grid->addWidget(test, 11, 1);
    grid->setRowStretch(12, 1);
    connect(colour, &QPushButton::clicked, this, [this, colour] {
        if (const std::optional<QColor> c = ZVEditColorWell::ChooseColor(Qc(SwatchColour(colour)), this))
            Swatch(colour, Rgb(*c));
    });
    connect(test, &QPushButton::clicked, this, [this] { TestStamp(); });
    return page;
}

QWidget* ZVPrintConfigSheet::BuildCalibration() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const char* const labels[] = {"Geometry across",           "Geometry down",
                                  "Printed across, portrait",  "Printed down, portrait",
                                  "Printed across, landscape", "Printed down, landscape"};
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), page), i, 0);
        grid->addWidget(AddField(kCalibrationFields[i], page), i, 1);
        connect(Field(kCalibrationFields[i]), &QLineEdit::editingFinished, this,
                [this] { (void)Exchange(true); });
    }
    grid->setRowStretch(6, 1);
    return page;
}

// Copies all pages in one pass, whichever is in front, and returns whether the entries were
// accepted. A refused entry neither undoes nor ends the pass: values read before it stay in
// config_, and radio buttons and swatches after it are still stored. A load also refreshes the
// enabled states and the samples.
bool ZVPrintConfigSheet::Exchange(bool save) {
    ZVDataExchange dx(this, save);
    // Saving with no button checked keeps the old value, and loading a value outside the group
    // leaves the buttons as they are. setChecked does not emit idClicked, so a load does not start
    // the click handlers.
    auto radio = [&](const int* ids, int n, std::int32_t& value) {
        if (save) {
            for (int i = 0; i < n; ++i)
                if (static_cast<QAbstractButton*>(Control(ids[i]))->isChecked()) value = i;
        } else if (value >= 0 && value < n) {
            static_cast<QAbstractButton*>(Control(ids[value]))->setChecked(true);
        }
    };
    auto check = [&](int id, bool& value) { DDX_Check(&dx, static_cast<QCheckBox*>(Control(id)), value); };
    ZVPrintConfig& c = config_;
    // General
    radio(kRegion, 2, c.Region);
    for (int i = 0; i < 4; ++i) {
        DDX_Calc_Text(&dx, Field(kSizeFields[i]), Inches(i), 12);
        DDX_Calc_Text(&dx, Field(kMmFields[i]), millimetres_[i], 12);
    }
    radio(kScale, 2, c.Scale);
    DDX_Calc_Text(&dx, Field(P::General::kKeyin), c.Keyin, 12);
    if (!save && c.Anchor >= 0 && c.Anchor < 9)
        static_cast<QAbstractButton*>(Control(kAnchor + c.Anchor))->setChecked(true);
    radio(kUnits, 2, c.SpacingUnits);
    double* lengths[] = {&c.DashLarge,   &c.DashSpace,    &c.CenterLarge,  &c.CenterSmall,
                         &c.CenterSpace, &c.PhantomLarge, &c.PhantomSmall, &c.PhantomSpace};
    for (int i = 0; i < 8; ++i)
        DDX_Calc_Text(&dx, Field(kDashFields[i]), *lengths[i], P::kMinLength, P::kMaxLength, 5);
    radio(kOrientation, 3, c.Orientation);
    check(5153, c.ExtractHLR);
    check(5154, c.FastPrint);
    // Colour
    radio(kColourOption, 4, c.ColorOption);
    for (int p = 0; p < ZVPrintConfig::kPens; ++p) {
        QWidget* b = Control(P::Colour::kFirstPen + p);
        if (save)
            c.PenNumbers[static_cast<std::size_t>(p)] = SwatchColour(b);
        else
            Swatch(static_cast<QAbstractButton*>(b), c.PenNumbers[static_cast<std::size_t>(p)]);
    }
    if (save) {
        // The well's colours must be brought into grid_ before grid_ is read; when loading, grid_
        // is filled first and then shown.
        well_->GetPaletteColors();
        for (int i = 0; i < ZVPrintConfig::kColors; ++i)
            c.ColorNumbers[static_cast<std::size_t>(i)] = Rgb(grid_[i]);
    } else {
        for (int i = 0; i < ZVPrintConfig::kColors; ++i)
            grid_[i] = Qc(c.ColorNumbers[static_cast<std::size_t>(i)]);
        well_->SetPaletteColors();
    }
    // Width and Dash scale: the fields go to the table their option chose.
    for (int t = 0; t < 2; ++t) {
        const int offset = t == 0 ? 0 : 1000;
        std::int32_t& option = t == 0 ? c.WidthOption : c.DashOption;
        radio(t == 0 ? kWidthOption : kDashOption, 3, option);
        // This happens during an option click. Going from By pen to By colour number, the radio
        // has just set option to 2 while tableOption_ is still 1: the fields show pen values, and
        // storing them would overwrite the colour table.
        if (save && option != tableOption_[t]) continue;  // shown with the next load
        auto& pens = t == 0 ? c.PenWidths : c.PenDashes;
        auto& colours = t == 0 ? c.ColorWidths : c.ColorDashes;
        for (int k = 0; k < ZVPrintConfig::kColors; ++k) {
            QLineEdit* field = Field(kFirstTableField + k + offset);
            // Starts from the stored number, which is what a load shows. A field has a number
            // behind it under option 2, or under option 1 while k is a pen; otherwise it is left
            // empty and not read.
            double value = 0;
            if (option == 1 && k < ZVPrintConfig::kPens) value = pens[static_cast<std::size_t>(k)];
            if (option == 2) value = colours[static_cast<std::size_t>(k)];
            if (option == 0 || (option == 1 && k >= ZVPrintConfig::kPens)) {
                if (!save) field->clear();
                continue;
            }
            DDX_Calc_Text(&dx, field, value, 6);
            // A refused entry leaves its stored number alone. The failure flag covers the whole
            // pass, so table entries after the refused one are not stored either.
            if (save && !dx.Failed()) {
                if (option == 1)
                    pens[static_cast<std::size_t>(k)] = value;
                else
                    colours[static_cast<std::size_t>(k)] = value;
            }
        }
        if (!save) tableOption_[t] = option;
    }
    // Stamp
    P::Stamp::Exchange(c);
    check(5100, c.StampEnabled);
    for (int i = 0; i < 6; ++i) {
        QLineEdit* line = Field(kStampLines[i]);
        if (save)
            c.StampFormats[static_cast<std::size_t>(i)] = line->text().toStdString();
        else
            line->setText(QString::fromStdString(c.StampFormats[static_cast<std::size_t>(i)]));
    }
    auto* font = static_cast<QFontComboBox*>(Control(5099));
    if (save)
        c.StampFont = font->currentText().toStdString();
    else
        font->setCurrentFont(QFont(QString::fromStdString(c.StampFont)));
    // Parsed only while nothing has been refused, so that a second message does not follow the
    // first. On failure StampSize keeps its old value.
    if (save && !dx.Failed()) {
        const std::optional<int> size = P::Stamp::ParseSize(Field(5101)->text().toStdString());
        if (!size) {
            dx.PrepareEditCtrl(Field(5101));
            ZVWinApp::DoMessageBox("Please enter a whole number of points.", ZVMB::OK | ZVMB::IconWarning);
            dx.Fail();
        } else {
            c.StampSize = *size;
        }
    } else if (!save) {
        Field(5101)->setText(QString::number(c.StampSize));
    }
    DDX_Calc_Text(&dx, Field(5102), c.StampLROffset, 12);
    DDX_Calc_Text(&dx, Field(5103), c.StampTBOffset, 12);
    if (save)
        c.StampColor = SwatchColour(Control(1171));
    else
        Swatch(static_cast<QAbstractButton*>(Control(1171)), c.StampColor);
    // Calibration
    double* calibration[] = {&c.GeometryX, &c.GeometryY, &c.PrintedPX,
                             &c.PrintedPY, &c.PrintedLX, &c.PrintedLY};
    // The order of the pointers has to match kCalibrationFields, which is not in numeric order:
    // 5282 comes before 5281.
    for (int i = 0; i < 6; ++i)
        DDX_Calc_Text(&dx, Field(kCalibrationFields[i]), *calibration[i], P::kMinLength, P::kMaxLength, 12);
    if (!save) {
        Enable();
        DrawSamples();
    }
    return !dx.Failed();
}

// The page classes decide from config_, not from the buttons, so a changed option has to be saved
// before this is called. The offset fields are not in the list and stay enabled.
void ZVPrintConfigSheet::Enable() {
    const P::General general(config_);
    for (int id : {2630, 2631, 2636, 2637, static_cast<int>(P::General::kKeyin)})
        Control(id)->setEnabled(general.IsEnabled(id));
    const P::Colour colour(config_, partActive_);
    for (int id = P::Colour::kFirstPen; id <= P::Colour::kLastPen; ++id)
        Control(id)->setEnabled(colour.IsEnabled(id));
    Control(P::Colour::kGrid)->setEnabled(colour.IsEnabled(P::Colour::kGrid));
    Control(P::Colour::kPalette)->setEnabled(colour.IsEnabled(P::Colour::kPalette));
    for (int t = 0; t < 2; ++t) {
        const P::Table table(config_, t == 0 ? P::Table::kWidth : P::Table::kDashScale);
        for (int k = 0; k < ZVPrintConfig::kColors; ++k) {
            const bool on = table.IsFieldEnabled(k);
            Control(kFirstTableField + k + t * 1000)->setEnabled(on);
            Control(kFirstTableLabel + k + t * 1000)->setEnabled(on);
        }
    }
}

void ZVPrintConfigSheet::DrawSamples() {
    for (int s = 0; s < 3; ++s) {
        auto* label = static_cast<QLabel*>(Control(kSamples[s]));
        QPixmap pixmap(label->size());
        pixmap.fill(palette().color(QPalette::Window));
        QPainter painter(&pixmap);
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
        const std::vector<int> pattern =
            P::General::SamplePattern(config_, static_cast<P::General::Sample>(s),
                                      label->logicalDpiX() > 0 ? label->logicalDpiX() : 96);
        const int y = pixmap.height() / 2;
        int x = 0;
        // Even entries are drawn and odd ones left blank, repeating until the label is full. With
        // a pattern of 10 and 4 pixels the dashes cover 0 to 9 and 14 to 23; 1 is subtracted
        // because drawLine includes both end points. The loop needs a pattern that is not empty
        // and whose lengths move x forward.
        for (std::size_t i = 0; x < pixmap.width(); i = (i + 1) % pattern.size()) {
            const int length = pattern[i];
            if (i % 2 == 0) painter.drawLine(x, y, x + length - 1, y);
            x += length;
        }
        painter.end();
        label->setPixmap(pixmap);
    }
}

// Saves first, so that the test uses the stamp settings as they stand on the page. The resulting
// lines stay in tested_ after the dialog closes.
void ZVPrintConfigSheet::TestStamp() {
    if (!Exchange(true)) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Tried on the sample file, part and sheet, as no print is being made.
    const std::array<std::string, 6> lines = P::Stamp::TestLines(config_, local, ZVPartPrint::SampleInserts());
    tested_.assign(lines.begin(), lines.end());
    QDialog test(this);
    test.setWindowTitle(QStringLiteral("Stamp"));
    auto* layout = new QVBoxLayout(&test);
    for (int i = 0; i < 6; ++i) {
        auto* edit = new QLineEdit(QString::fromStdString(lines[static_cast<std::size_t>(i)]), &test);
        edit->setObjectName(QString::number(kStampLines[i]));
        edit->setReadOnly(true);
        layout->addWidget(edit);
    }
    auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok, &test);
    connect(ok, &QDialogButtonBox::accepted, &test, &QDialog::accept);
    layout->addWidget(ok);
    (void)test.exec();
}

void ZVPrintConfigSheet::accept() {
    // The search climbs from the widget with the focus to the tab page that holds it; indexOf
    // gives -1 for anything that is not a page. It therefore relies on the refused field having
    // the focus. Returning without QDialog::accept keeps the sheet open.
    if (!Exchange(true)) {
        // The page of the refused field comes to the front.
        for (QWidget* w = focusWidget(); w; w = w->parentWidget())
            if (const int i = tabs_->indexOf(w); i >= 0) tabs_->setCurrentIndex(i);
        return;
    }
    QDialog::accept();
}

// Edits the configuration stored under `name`; when `source` is given, the values start from that
// one but are still saved under `name`. Returns false for an empty name and on Cancel, where the
// local configuration is dropped without a write.
bool ZVPrintConfigSheet::Edit(const std::string& name, const std::string& source) {
    if (name.empty()) return false;
    ZVPrintConfig config;
    config.LoadFromRegistry(source.empty() ? name : source);
    // The colour page can take the active part's palette.
    std::vector<std::uint32_t> palette;
    // Without an active part the sheet still opens, with an empty palette and partActive false.
    const ZVPartDoc* part = GetActivePartDoc();
    if (part) {
        const auto colours = part->GetPalette(true);
        palette.assign(colours.begin(), colours.end());
    }
    ZVPrintConfigSheet sheet(config, part != nullptr, std::move(palette));
    if (sheet.exec() != QDialog::Accepted) return false;
    config.SaveToRegistry(name);
    return true;
}
