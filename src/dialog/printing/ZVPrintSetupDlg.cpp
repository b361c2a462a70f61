/*
 * Lets the user edit a print configuration through a ZVPrintSetup, which holds the rules. Most
 * controls hand their new value to the setup and then call ShowAll, which writes the setup's state
 * back into the controls, so inch and millimetre fields and read-only states follow each other.
 * The scale field is the exception: ReadScale takes it only on OK or Select, and a refused value
 * keeps the dialog open. Cancel goes through the setup before the dialog closes. ZVQPrinterMeasure
 * supplies the page measures and orientation from a Qt printer.
 */
#include "dialog/printing/ZVPrintSetupDlg.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "services/ZVWinApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The control numbers in the order of fields_: inch and millimetre pairs for width, height, offset
// X and offset Y, then the scale at index 8. ShowAll, the layout and accept use the bare indexes,
// so the order must not change.
constexpr int kFieldIds[9] = {2630, 2631, 2636, 2637, 2642, 2643, 2648, 2649, 1049};
// Row by row, top left first: the button's value is row * 3 + column.
const char* const kAnchorMarks[9] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u25cf",
                                     "\u2192", "\u2199", "\u2193", "\u2198"};

// `digits` counts significant digits, and trailing zeros are dropped: a width of 8.5 inches shows
// as 8.5, and in millimetres as 215.9 without binary rounding noise.
QString Number(double v, int digits) {
    return QString::number(v, 'g', digits);
}

// `id` names the control for Control(), while `value` is its id in the group. The value is what a
// click passes to the setup and what ShowAll looks up from the configuration, so it must equal the
// stored number.
QRadioButton* Radio(QWidget* parent, QButtonGroup* group, int id, int value, const char* text) {
    auto* radio = new QRadioButton(QString::fromUtf8(text), parent);
    radio->setObjectName(QString::number(id));
    group->addButton(radio, value);
    return radio;
}

}  // namespace

ZVPrintSetupDlg::ZVPrintSetupDlg(ZVPrintConfig& config, ZVPrinterMeasure& printer, QWidget* parent)
    : QDialog(parent), setup_(std::make_unique<ZVPrintSetup>(config, printer)) {
    setWindowTitle(QStringLiteral("Print Setup"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Configuration"), this));
    names_ = new QComboBox(this);
    names_->setObjectName(QStringLiteral("1059"));
    std::vector<std::string> names = ZVPrintConfig::Names();
    if (names.empty()) names.push_back(ZVWinApp::LoadString(252));
    for (const std::string& name : names) names_->addItem(QString::fromStdString(name));
    // Done before the names_ signal is connected below, so filling the box and picking the entry
    // do not call Choose.
    names_->setCurrentText(QString::fromStdString(setup_->Name()));
    top->addWidget(names_, 1);
    layout->addLayout(top);

    for (int i = 0; i < 9; ++i) {
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QString::number(kFieldIds[i]));
        const int id = kFieldIds[i];
        // editingFinished comes on Return as well as on loss of focus. setText does not send it,
        // so ShowAll can rewrite the fields without coming back here.
        connect(fields_[i], &QLineEdit::editingFinished, this, [this, id] { LeaveField(id); });
    }

    auto* regionBox = new QGroupBox(QStringLiteral("Region"), this);
    auto* regionGrid = new QGridLayout(regionBox);
    region_ = new QButtonGroup(this);
    regionGrid->addWidget(Radio(this, region_, 1041, 0, "Printable area"), 0, 0, 1, 2);
    regionGrid->addWidget(Radio(this, region_, 1042, 1, "Size"), 0, 2, 1, 2);
    regionGrid->addWidget(new QLabel(QStringLiteral("Width (in, mm)"), this), 1, 0);
    regionGrid->addWidget(fields_[0], 1, 1);
    regionGrid->addWidget(fields_[1], 1, 2);
    regionGrid->addWidget(new QLabel(QStringLiteral("Height (in, mm)"), this), 2, 0);
    regionGrid->addWidget(fields_[2], 2, 1);
    regionGrid->addWidget(fields_[3], 2, 2);
    regionGrid->addWidget(new QLabel(QStringLiteral("Offset X (in, mm)"), this), 3, 0);
    regionGrid->addWidget(fields_[4], 3, 1);
    regionGrid->addWidget(fields_[5], 3, 2);
    regionGrid->addWidget(new QLabel(QStringLiteral("Offset Y (in, mm)"), this), 4, 0);
    regionGrid->addWidget(fields_[6], 4, 1);
    regionGrid->addWidget(fields_[7], 4, 2);
    layout->addWidget(regionBox);

    auto* middle = new QHBoxLayout;
    auto* scaleBox = new QGroupBox(QStringLiteral("Scale"), this);
    auto* scaleLayout = new QVBoxLayout(scaleBox);
    scale_ = new QButtonGroup(this);
    scaleLayout->addWidget(Radio(this, scale_, 1047, 0, "Fit to region"));
    scaleLayout->addWidget(Radio(this, scale_, 1048, 1, "Scale"));
    scaleLayout->addWidget(fields_[8]);
    middle->addWidget(scaleBox);

    auto* anchorBox = new QGroupBox(QStringLiteral("Anchor"), this);
    auto* anchorGrid = new QGridLayout(anchorBox);
    anchor_ = new QButtonGroup(this);
    anchor_->setExclusive(true);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::number(1050 + i));
        button->setText(QString::fromUtf8(kAnchorMarks[i]));
        button->setCheckable(true);
        // The group id is the anchor value itself: i = 5 lands in row 5 / 3 = 1, column 5 % 3 = 2,
        // the middle right, and its control number is 1055.
        anchor_->addButton(button, i);
        anchorGrid->addWidget(button, i / 3, i % 3);
    }
    middle->addWidget(anchorBox);

    auto* turnBox = new QGroupBox(QStringLiteral("Orientation"), this);
    auto* turnLayout = new QVBoxLayout(turnBox);
    orientation_ = new QButtonGroup(this);
    turnLayout->addWidget(Radio(this, orientation_, 2698, 0, "Portrait"));
    turnLayout->addWidget(Radio(this, orientation_, 2699, 1, "Landscape"));
    turnLayout->addWidget(Radio(this, orientation_, 2996, 2, "As the printer is"));
    middle->addWidget(turnBox);
    layout->addLayout(middle);

    extractHLR_ = new QCheckBox(QStringLiteral("Hidden lines of drawing views while printing"), this);
    extractHLR_->setObjectName(QStringLiteral("5153"));
    fastPrint_ = new QCheckBox(QStringLiteral("Print shaded views as a picture"), this);
    fastPrint_->setObjectName(QStringLiteral("5154"));
    layout->addWidget(extractHLR_);
    layout->addWidget(fastPrint_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* select = buttons->addButton(QStringLiteral("Select..."), QDialogButtonBox::ActionRole);
    select->setObjectName(QStringLiteral("1060"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &ZVPrintSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ZVPrintSetupDlg::reject);
    connect(select, &QPushButton::clicked, this, [this] {
        // Leaves with its own result code and passes neither accept nor reject, so the setup is
        // not cancelled. The scale is read first because it is not in the setup until then.
        if (ReadScale()) done(kSelect);
    });
    connect(names_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        setup_->Choose(name.toStdString());
        ShowAll();
    });
    // idClicked comes only from the user's clicks; the setChecked calls in ShowAll do not trigger
    // it, so there is no loop.
    connect(region_, &QButtonGroup::idClicked, this, [this](int id) {
        setup_->SetRegion(id);
        ShowAll();
    });
    connect(scale_, &QButtonGroup::idClicked, this, [this](int id) {
        setup_->SetScaleMode(id);
        ShowAll();
        // Choosing a keyed-in scale puts the cursor in its field with the text selected, ready to
        // be typed over. This follows ShowAll, which rewrites the text and sets the read-only
        // state.
        if (id == 1) {
            fields_[8]->setFocus();
            fields_[8]->selectAll();
        }
    });
    connect(orientation_, &QButtonGroup::idClicked, this, [this](int id) {
        setup_->SetOrientation(id);
        ShowAll();
    });
    connect(anchor_, &QButtonGroup::idClicked, this, [this](int id) { setup_->SetAnchor(id); });
    // toggled, unlike idClicked, also fires when code changes the box, so ShowAll has to block it.
    connect(extractHLR_, &QCheckBox::toggled, this, [this](bool on) { setup_->Config().ExtractHLR = on; });
    connect(fastPrint_, &QCheckBox::toggled, this, [this](bool on) { setup_->Config().FastPrint = on; });
    ShowAll();
}

ZVPrintSetupDlg::~ZVPrintSetupDlg() = default;

QWidget* ZVPrintSetupDlg::Control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

// Gives null for a number that is not in kFieldIds. LeaveField does not check for that, so it must
// be called with a number from the table.
QLineEdit* ZVPrintSetupDlg::Field(int id) const {
    for (int i = 0; i < 9; ++i)
        if (kFieldIds[i] == id) return fields_[i];
    return nullptr;
}

// Loads every control from the setup except the configuration name. Text that has been typed but
// not handed to the setup is lost here, the scale included.
void ZVPrintSetupDlg::ShowAll() {
    ZVPrintSetup& s = *setup_;
    const ZVPrintConfig& c = s.Config();
    fields_[0]->setText(Number(s.RegionWidth(), 12));
    fields_[1]->setText(Number(s.RegionWidth() * 25.4, 12));
    fields_[2]->setText(Number(s.RegionHeight(), 12));
    fields_[3]->setText(Number(s.RegionHeight() * 25.4, 12));
    fields_[4]->setText(Number(c.OffsetX, 12));
    fields_[5]->setText(Number(s.OffsetMillimetres(false), 12));
    fields_[6]->setText(Number(c.OffsetY, 12));
    fields_[7]->setText(Number(s.OffsetMillimetres(true), 12));
    fields_[8]->setText(Number(s.PlotScale(), 6));
    // Only the width and height fields follow the region mode; the offsets stay editable.
    // LeaveField also relies on this flag to ignore locked fields.
    for (int i = 0; i < 4; ++i) fields_[i]->setReadOnly(s.RegionReadOnly());
    fields_[8]->setReadOnly(s.ScaleReadOnly());
    // A stored value with no matching button leaves the group as it was.
    if (QAbstractButton* b = region_->button(c.Region)) b->setChecked(true);
    if (QAbstractButton* b = scale_->button(c.Scale)) b->setChecked(true);
    if (QAbstractButton* b = orientation_->button(c.Orientation)) b->setChecked(true);
    if (QAbstractButton* b = anchor_->button(c.Anchor)) b->setChecked(true);
    // The blockers last to the end of the function, so setting the two boxes does not write back
    // into the configuration being shown.
    const QSignalBlocker hlr(extractHLR_), fast(fastPrint_);
    extractHLR_->setChecked(c.ExtractHLR);
    fastPrint_->setChecked(c.FastPrint);
}

void ZVPrintSetupDlg::LeaveField(int id) {
    QLineEdit* field = Field(id);
    bool ok = false;
    const double v = field->text().toDouble(&ok);
    if (ok && !field->isReadOnly()) {
        switch (id) {
            case 2630:
                setup_->SetRegionInches(false, v);
                break;
            case 2636:
                setup_->SetRegionInches(true, v);
                break;
            case 2631:
                setup_->SetRegionMillimetres(false, v);
                break;
            case 2637:
                setup_->SetRegionMillimetres(true, v);
                break;
            case 2642:
                setup_->SetOffsetInches(false, v);
                break;
            case 2648:
                setup_->SetOffsetInches(true, v);
                break;
            case 2643:
                setup_->SetOffsetMillimetres(false, v);
                break;
            case 2649:
                setup_->SetOffsetMillimetres(true, v);
                break;
            case 1049:
                // Returning here also skips ShowAll, which would replace the typed scale with the
                // held one.
                return;  // read with OK: a value out of range is refused there
            default:
                break;
        }
    }
    ShowAll();
}

// Moves the typed scale into the setup; false means it was refused and the dialog must stay open.
// When the scale is read-only there is nothing to read, and that counts as success.
bool ZVPrintSetupDlg::ReadScale() {
    if (setup_->ScaleReadOnly()) return true;
    ZVDataExchange dx(this, true);
    double scale = setup_->PlotScale();
    DDX_Calc_Text(&dx, fields_[8], scale, ZVPrintSetup::kMinScale, ZVPrintSetup::kMaxScale, 6);
    // A failed read stops here, so SetPlotScale sees only a value that passed the exchange; it can
    // still refuse that value itself.
    return !dx.Failed() && setup_->SetPlotScale(scale);
}

void ZVPrintSetupDlg::accept() {
    // A field still being typed in counts as left.
    for (int i = 0; i < 8; ++i)
        if (fields_[i]->hasFocus()) LeaveField(kFieldIds[i]);
    // Comes after the length fields, whose values may still have been on their way to the setup.
    if (!ReadScale()) return;
    QDialog::accept();
}

// Escape and the window's close button end here too, so each of these ways out cancels the setup
// before the dialog closes.
void ZVPrintSetupDlg::reject() {
    setup_->Cancel();
    QDialog::reject();
}

// Both sizes describe the paintable area inside the margins, not the whole sheet, and must come
// from the same layout and resolution to agree: at 600 dpi an area 190.5 mm wide is 7.5 inches, or
// 4500 pixels. Qt gives one resolution, used for both axes.
ZVPrinterMeasure::Metrics ZVQPrinterMeasure::Measure() const {
    Metrics m;
    const int dpi = printer_.resolution();
    const QPageLayout layout = printer_.pageLayout();
    const QRect pixels = layout.paintRectPixels(dpi);
    const QRectF mm = layout.paintRect(QPageLayout::Millimeter);
    m.horzRes = pixels.width();
    m.vertRes = pixels.height();
    m.horzSizeMm = mm.width();
    m.vertSizeMm = mm.height();
    m.logPixelsX = m.logPixelsY = dpi;
    return m;
}

int ZVQPrinterMeasure::GetOrientation() const {
    return printer_.pageLayout().orientation() == QPageLayout::Landscape ? kLandscape : kPortrait;
}

// A value other than these two leaves the printer's orientation alone.
void ZVQPrinterMeasure::SetOrientation(int orientation) {
    if (orientation == kPortrait) printer_.setPageOrientation(QPageLayout::Portrait);
    if (orientation == kLandscape) printer_.setPageOrientation(QPageLayout::Landscape);
}
