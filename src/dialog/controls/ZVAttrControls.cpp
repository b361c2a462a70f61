/*
 * Builds a column of widgets for editing drawing attributes and moves a ZVAttrValues to and from
 * them. The constructor creates the widgets and funnels their changes into one signal, Command,
 * which carries a check box's id, kValueChanged or kSetFromEntity. Show puts values into the
 * widgets and ends with Enable, which greys out what is switched off or not allowed; Read copies
 * the widgets' state back over a struct whose shown flags the caller has already set. The style
 * and width pictures are shared by all instances. A separate function runs the pick of a source
 * entity in the main window.
 */
#include "dialog/controls/ZVAttrControls.h"

#include "dialog/controls/ZVColorWell.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/controls/ZVSingleColorWell.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kSampleButtonWidth = 56, kSampleButtonHeight = 26, kPenButtonWidth = 28;
// The pictures leave 2 pixels free on every side of the button.
constexpr int kSampleInset = 4;

// The style and width pictures, drawn once per run at the first button's size.
struct Samples {
    // Eight width and four style pictures, in the order of widths_ and styles_. The constructor
    // indexes them by button number without a bounds test, so these counts must stay in step with
    // the arrays.
    std::vector<QPixmap> widths;
    std::vector<QPixmap> styles;
};
// The static is made at the first call with both vectors empty, and that emptiness is what makes
// the constructor draw the pictures.
Samples& SampleBitmaps() {
    static Samples samples;
    return samples;
}

// Index of the first checked button, or -1 when the group shows no choice; Read relies on the -1
// to leave a value alone.
template <std::size_t N>
int CheckedIndex(const std::array<QPushButton*, N>& buttons) {
    for (std::size_t i = 0; i < N; ++i)
        if (buttons[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// One button of the group checked (none for an index outside it, such as -1: no choice).
template <std::size_t N>
void CheckIndex(const std::array<QPushButton*, N>& buttons, int index) {
    // setChecked does not emit clicked, the signal the buttons are connected to, so setting a
    // group from code sends no Command. With index 2 the third button is checked and the others
    // are cleared.
    for (std::size_t i = 0; i < N; ++i) buttons[i]->setChecked(static_cast<int>(i) == index);
}

}  // namespace

ZVAttrControls::ZVAttrControls(ZVPartDoc* document, bool withChecks, QWidget* parent)
    : QWidget(parent), document_(document), withChecks_(withChecks) {
    // Makes one attribute's check box. toggled also fires when code changes the box, which is why
    // Show has to block the signals of the boxes it sets.
    const auto check = [this](const char* text, int id) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QStringLiteral("check%1").arg(id));
        connect(box, &QCheckBox::toggled, this, [this, id] { emit Command(id); });
        return box;
    };
    const auto label = [](const char* text) { return QString::fromUtf8(text); };
    auto* outer = new QVBoxLayout(this);

    colourOn_ = check("&Colour", kColourOn);
    styleOn_ = check("Line &style", kStyleOn);
    widthOn_ = check("Line &width", kWidthOn);
    penOn_ = check("&Pen", kPenOn);
    levelOn_ = check("&Level", kLevelOn);
    fillOn_ = check("Polyline &fill", kFillOn);
    if (!withChecks_) {
        // The active-attributes dialog edits every attribute: its boxes are captions only.
        for (QCheckBox* box : {colourOn_, styleOn_, widthOn_, penOn_, levelOn_, fillOn_}) {
            // Checked, so the caption boxes agree with Enable, which treats each attribute as
            // switched on when there are no checks.
            box->setChecked(true);
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setFocusPolicy(Qt::NoFocus);
            box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 0px; height: 0px; }"));
        }
    }

    outer->addWidget(colourOn_);
    well_ = new ZVSingleColorWell(this);
    well_->setObjectName(QStringLiteral("well%1").arg(kColourFrame));
    std::vector<QColor> palette;
    // Without a document, or with an empty palette, the list stays empty and Create gets a null
    // pointer instead of a list of colours.
    if (document_)
        for (const std::uint32_t value : document_->GetPalette(true))
            palette.push_back(ZVColorWell::FromColorRef(value));
    (void)well_->Create(8, 8, palette.empty() ? nullptr : &palette, kColourFrame);
    well_->setFixedSize(well_->sizeHint());
    // Of the well's notifications only a click on a cell counts as a changed value; the other
    // codes stop here.
    connect(well_, &ZVColorWell::Command, this, [this](int, int code) {
        if (code == ZVColorWell::kClicked) emit Command(kValueChanged);
    });
    outer->addWidget(well_, 0, Qt::AlignLeft);

    // Adds a caption box and a line of buttons below it. The click handlers keep a reference to
    // `buttons` after this lambda returns, so it must be one of the member arrays; a local array
    // would dangle.
    const auto row = [&](QCheckBox* box, auto& buttons, int firstId, int width, auto caption) {
        outer->addWidget(box);
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            auto* b = new QPushButton(caption(static_cast<int>(i)), this);
            b->setObjectName(QStringLiteral("button%1").arg(firstId + static_cast<int>(i)));
            b->setFixedSize(width, kSampleButtonHeight);
            b->setCheckable(true);
            b->setStyleSheet(QStringLiteral(
                "QPushButton:checked { border: 2px solid palette(highlight); border-radius: 2px;"
                " background-color: palette(midlight); }"));
            // One choice per group, kept by hand: a group may also show no choice at all (-1),
            // which Qt's exclusive buttons cannot.
            connect(b, &QPushButton::clicked, this, [this, &buttons, i] {
                // Qt has already toggled the button when clicked arrives, so a click on the
                // checked button has just cleared it. CheckIndex sets it again, and the user
                // therefore cannot leave a group without a choice.
                CheckIndex(buttons, static_cast<int>(i));
                emit Command(kValueChanged);
            });
            buttons[i] = b;
            line->addWidget(b);
        }
        line->addStretch(1);
        outer->addLayout(line);
    };
    row(styleOn_, styles_, kFirstStyle, kSampleButtonWidth, [](int) { return QString(); });
    row(widthOn_, widths_, kFirstWidth, kSampleButtonWidth, [](int) { return QString(); });
    // The captions count from 1 but the values from 0: the button marked 3 is pens_[2] and is read
    // back as pen 2.
    row(penOn_, pens_, kFirstPen, kPenButtonWidth, [](int i) { return QString::number(i + 1); });

    outer->addWidget(levelOn_);
    levelCombo_ = new ZVLevelCombo(document_, false, this);
    levelCombo_->setObjectName(QStringLiteral("combo%1").arg(kLevelCombo));
    levelCombo_->setEditable(true);
    // Init runs before the two connections below, so filling the list sends no Command.
    levelCombo_->Init(0, 0, 0);
    connect(levelCombo_, &ZVTreeComboBox::selChanged, this, [this] { emit Command(kValueChanged); });
    // Typing in the edit field counts as a change as well. A pick from the list can alter the text
    // too, so the owner may get kValueChanged more than once for one choice.
    connect(levelCombo_, &QComboBox::editTextChanged, this, [this] { emit Command(kValueChanged); });
    outer->addWidget(levelCombo_);

    auto* fillLine = new QHBoxLayout;
    fillLine->addWidget(fillOn_);
    fill_ = new QPushButton(this);
    fill_->setObjectName(QStringLiteral("button%1").arg(kFill));
    fill_->setFixedSize(45, 22);
    connect(fill_, &QPushButton::clicked, this, [this] {
        // The colour dialog starts from the present fill colour. Cancelling gives no colour, and
        // then neither the value changes nor a Command goes out.
        const std::optional<QColor> chosen =
            ZVEditColorWell::ChooseColor(ZVColorWell::FromColorRef(static_cast<unsigned>(fillColour_)), this);
        if (!chosen) return;
        // Packed with red in the low byte, then green, then blue: red 255, green 128, blue 0 gives
        // 255 + 128 * 256 = 33023.
        SetFillColour(chosen->red() | (chosen->green() << 8) | (chosen->blue() << 16));
        emit Command(kValueChanged);
    });
    fillLine->addWidget(fill_);
    fillLine->addStretch(1);
    outer->addLayout(fillLine);

    setFrom_ = new QPushButton(label("Set from &Entity"), this);
    setFrom_->setObjectName(QStringLiteral("button%1").arg(kSetFromEntity));
    connect(setFrom_, &QPushButton::clicked, this, [this] { emit Command(kSetFromEntity); });
    outer->addWidget(setFrom_, 0, Qt::AlignLeft);
    outer->addStretch(1);

    // The pictures, once per run, 4 pixels smaller than the first button each way.
    Samples& samples = SampleBitmaps();
    // The width list alone decides for both lists, so they must be filled together. A sample is 56
    // - 4 = 52 by 26 - 4 = 22 pixels.
    if (samples.widths.empty()) {
        const QSize size = QSize(kSampleButtonWidth, kSampleButtonHeight) - QSize(kSampleInset, kSampleInset);
        for (int i = 0; i < 8; ++i) samples.widths.push_back(DrawSamplePicture(size, i, true, this));
        for (int i = 0; i < 4; ++i) samples.styles.push_back(DrawSamplePicture(size, i, false, this));
    }
    for (std::size_t i = 0; i < widths_.size(); ++i) {
        widths_[i]->setIcon(QIcon(samples.widths[i]));
        widths_[i]->setIconSize(samples.widths[i].size());
    }
    for (std::size_t i = 0; i < styles_.size(); ++i) {
        styles_[i]->setIcon(QIcon(samples.styles[i]));
        styles_[i]->setIconSize(samples.styles[i].size());
    }
    // Gives the button its first background, black, to match the initial fillColour_; this needs
    // fill_ to exist already.
    SetFillColour(0);
}

// Keeps the packed number for Read and paints the button from it. It sends no Command, so Show can
// call it freely and the click handler sends its own.
void ZVAttrControls::SetFillColour(int rgb) {
    fillColour_ = rgb;
    const QColor c = ZVColorWell::FromColorRef(static_cast<unsigned>(rgb));
    fill_->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; }").arg(c.name()));
}

// Loads the widgets from `v`. The level picker's text is not touched here, although Read returns
// it; owners reach the picker through LevelCombo.
void ZVAttrControls::Show(const ZVAttrValues& v) {
    if (withChecks_) {
        const std::pair<QCheckBox*, bool> boxes[] = {{colourOn_, v.setColor}, {styleOn_, v.setStyle},
                                                     {widthOn_, v.setWidth},  {penOn_, v.setPen},
                                                     {levelOn_, v.setLevel},  {fillOn_, v.setFill}};
        for (const auto& [box, on] : boxes) {
            // Without the blocker each changed box would send Command with its id, as if the user
            // had clicked it.
            const QSignalBlocker quiet(box);
            box->setChecked(on);
        }
    }
    (void)well_->SetColorNumber(v.color >= 0 && v.color < well_->CellCount() ? v.color : -1);
    // A value outside the group, such as -1, leaves all its buttons unchecked, and Read then keeps
    // the caller's value.
    CheckIndex(styles_, v.style);
    CheckIndex(widths_, v.width);
    CheckIndex(pens_, v.pen);
    SetFillColour(v.fill);
    ShowFill(v.fillShown);
    ShowLevel(v.levelShown);
    // Must come after the boxes are set, because Enable reads their state and not the set flags in
    // `v`.
    Enable(v);
}

// Overwrites parts of `v` and relies on others: levelShown and fillShown must be valid on entry,
// and without check boxes the set flags stay as the caller left them.
void ZVAttrControls::Read(ZVAttrValues& v) const {
    if (withChecks_) {
        v.setColor = colourOn_->isChecked();
        v.setStyle = styleOn_->isChecked();
        v.setWidth = widthOn_->isChecked();
        v.setPen = penOn_->isChecked();
        // A hidden attribute is never reported as set, even if its box is still checked.
        v.setLevel = levelOn_->isChecked() && v.levelShown;
        v.setFill = fillOn_->isChecked() && v.fillShown;
    }
    v.color = well_->GetColorNumber();
    // A group with no button checked keeps its value (a choice the buttons cannot show).
    if (const int i = CheckedIndex(styles_); i >= 0) v.style = i;
    if (const int i = CheckedIndex(widths_); i >= 0) v.width = i;
    if (const int i = CheckedIndex(pens_); i >= 0) v.pen = i;
    v.fill = fillColour_;
    v.levelText = levelCombo_->ComboText().toStdString();
}

// An attribute's controls are live when its box is checked, or when there are no boxes; style and
// width must also be allowed. The owner has to call this again when a box changes, since the
// toggled handler only sends Command.
void ZVAttrControls::Enable(const ZVAttrValues& v) {
    const bool colour = !withChecks_ || colourOn_->isChecked();
    const bool style = (!withChecks_ || styleOn_->isChecked()) && v.styleAllowed;
    const bool width = (!withChecks_ || widthOn_->isChecked()) && v.widthAllowed;
    const bool pen = !withChecks_ || penOn_->isChecked();
    const bool level = !withChecks_ || levelOn_->isChecked();
    const bool fill = !withChecks_ || fillOn_->isChecked();
    if (withChecks_) {
        // A style or width that is not allowed also locks its own box, so the user cannot switch
        // it on; the check mark itself is unchanged.
        styleOn_->setEnabled(v.styleAllowed);
        widthOn_->setEnabled(v.widthAllowed);
    }
    well_->setEnabled(colour);
    well_->update();
    for (QPushButton* b : styles_) b->setEnabled(style);
    for (QPushButton* b : widths_) b->setEnabled(width);
    for (QPushButton* b : pens_) b->setEnabled(pen);
    levelCombo_->setEnabled(level);
    fill_->setEnabled(fill);
}

void ZVAttrControls::ShowFill(bool shown) {
    fillOn_->setVisible(shown);
    fill_->setVisible(shown);
}

void ZVAttrControls::ShowLevel(bool shown) {
    levelOn_->setVisible(shown);
    levelCombo_->setVisible(shown);
}

// Null for an id that is not one of the six check boxes, so callers can pass on whatever id
// Command gave them.
QCheckBox* ZVAttrControls::Check(int id) const {
    switch (id) {
        case kColourOn:
            return colourOn_;
        case kStyleOn:
            return styleOn_;
        case kWidthOn:
            return widthOn_;
        case kPenOn:
            return penOn_;
        case kLevelOn:
            return levelOn_;
        case kFillOn:
            return fillOn_;
        default:
            return nullptr;
    }
}

QAbstractButton* ZVAttrControls::Button(int id) const {
    // Button ids are consecutive within a group, so the offset is the index: 1272 - 1270 = 2 gives
    // the third style button.
    if (id >= kFirstStyle && id < kFirstStyle + 4) return styles_[static_cast<std::size_t>(id - kFirstStyle)];
    if (id >= kFirstWidth && id < kFirstWidth + 8) return widths_[static_cast<std::size_t>(id - kFirstWidth)];
    if (id >= kFirstPen && id < kFirstPen + 8) return pens_[static_cast<std::size_t>(id - kFirstPen)];
    if (id == kSetFromEntity) return setFrom_;
    if (id == kFill) return fill_;
    return nullptr;
}

Events PickAttributeSource(ZVPartDoc& doc, QWidget* dialog, unsigned promptId, unsigned long flags,
                           zv_ptr<ZVEntity>& picked) {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    // Stays null when there is no frame, or when the frame's window is not a QWidget.
    QWidget* mainWindow = frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
    // Has to live until the pick has ended, so it is a named local; an unnamed temporary would be
    // gone before GetOneEntity runs.
    ZVTempEnable aside(mainWindow, dialog);
    const std::string prompt = ZVWinApp::LoadString(promptId);
    // GetOneEntity requires this output too, but only the entity is handed to the caller.
    ZVDrawInst* inst = nullptr;
    return doc.GetOneEntity(prompt.c_str(), picked, inst, flags);
}
