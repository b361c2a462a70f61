/*
 * Shows the selection mask dialog and turns what the user checks into a mask. Run gets the
 * starting choices from Prepare, shows the dialog and passes the edited choices to WriteMask after
 * OK. In between, choices_ holds the state, and UpdateData carries it to the controls and back.
 * Clear and the two entity picks save the controls, change choices_ and load it again.
 * ApplySwitches greys out whatever a switch or the command's restrictions rule out.
 */
#include "dialog/dialogs/ZVMasking.h"

#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "dialog/controls/ZVMultiColorWell.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/document/ZVController.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

namespace {

constexpr int kSampleButtonWidth = 56, kSampleButtonHeight = 26, kPenButtonWidth = 28;
constexpr int kListWidth = 210;
// The samples on the style and width buttons leave a 2-pixel border on every side.
constexpr int kSampleInset = 4;
constexpr unsigned long kSetFlags = 0x0004;

// The main window, which the dialog steps aside for while the user picks in it.
QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// The width and style samples, drawn once per run at the first button's size.
struct Samples {
    std::vector<QPixmap> widths;
    std::vector<QPixmap> styles;
};
Samples& SampleBitmaps() {
    static Samples samples;
    return samples;
}

}  // namespace

// ---- running it

Events ZVMasking::Run(ZVUserMask::MaskDialogType kind, ZVMask* mask) {
    // The other kinds write into the caller's mask below, so they cannot go on without one. The
    // user mask has its own target and ignores the argument.
    if (kind != ZVUserMask::kUserMask && mask == nullptr) return static_cast<Events>(29);
    InitTypeTables();
    ZVMasking dialog(GetActivePartDoc(), kind, MainWindow());
    const bool user = kind == ZVUserMask::kUserMask;
    // Replaces the whole of choices_, including the maintainEnabled set by the constructor, and
    // has to happen before exec because the controls are loaded from it.
    dialog.choices_ = Prepare(kind, *ZVSystemMask::GetSystemMask(), user ? &ZVUserMask::s_user_mask : nullptr,
                              ZVUserMask::s_bMaintain);
    // On Cancel neither the mask nor the maintain setting has been touched, since the dialog edits
    // only its own choices_.
    if (dialog.exec() != QDialog::Accepted) return EvBackup;
    WriteMask(dialog.choices_, kind, user ? ZVUserMask::s_user_mask : *mask);
    // Only the user mask has a maintain setting to remember; for the other kinds its check box
    // plays no part in the result.
    if (user) ZVUserMask::s_bMaintain = dialog.choices_.maintain;
    return EvNone;
}

void ZVMasking::Register() {
    InitTypeTables();
    ZVUserMask::SetMaskDialogRunner(&ZVMasking::Run);
}

// ---- the dialog

ZVMasking::ZVMasking(ZVPartDoc* document, ZVUserMask::MaskDialogType kind, QWidget* parent)
    : ZVStickyDialog("Masking", kTemplate, parent),
      document_(document ? document : GetActivePartDoc()),
      kind_(kind) {
    // Matters for a dialog that is created without Run, which would otherwise supply this through
    // Prepare.
    choices_.maintainEnabled = kind == ZVUserMask::kUserMask;
    Build();
}

ZVMasking::~ZVMasking() = default;

void ZVMasking::Build() {
    setWindowTitle(QStringLiteral("Selection Mask"));
    const auto check = [this](const char* text, int id) {
        auto* box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QStringLiteral("check%1").arg(id));
        // ApplySwitches uses controls that are created further down, so no switch may be toggled
        // before Build has finished.
        connect(box, &QCheckBox::toggled, this, [this] { ApplySwitches(); });
        return box;
    };
    const auto button = [this](const QString& text, int id, int width) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        // A width of 0 leaves the button at its natural size, as for OK, Cancel and the entity
        // buttons.
        if (width > 0) b->setFixedSize(width, kSampleButtonHeight);
        return b;
    };

    auto* outer = new QHBoxLayout(this);

    // Left: the types.
    auto* left = new QVBoxLayout;
    typesOn_ = check("Entity &types", kTypesOn);
    types_ = new QListWidget(this);
    types_->setObjectName(QStringLiteral("list%1").arg(kTypeList));
    types_->setFixedWidth(kListWidth);
    types_->setMinimumHeight(330);
    left->addWidget(typesOn_);
    left->addWidget(types_, 1);
    outer->addLayout(left);

    // Middle: colours, styles, widths, pens, levels.
    auto* middle = new QVBoxLayout;
    colourOn_ = check("&Colours", kColourOn);
    middle->addWidget(colourOn_);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame%1").arg(kColourFrame));
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    well_ = new ZVMultiColorWell(frame);
    frameLayout->addWidget(well_);
    middle->addWidget(frame, 0, Qt::AlignLeft);

    // Fills one array of buttons, whatever its length, under its switch. Button i gets the id
    // firstId + i, which Button relies on to find it again.
    const auto row = [&](QCheckBox* box, auto& buttons, int firstId, int width, auto caption) {
        middle->addWidget(box);
        auto* line = new QHBoxLayout;
        line->setSpacing(2);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            buttons[i] = button(caption(static_cast<int>(i)), firstId + static_cast<int>(i), width);
            buttons[i]->setCheckable(true);
            // A checked button must stand out at a glance, whatever the widget style draws.
            buttons[i]->setStyleSheet(QStringLiteral(
                "QPushButton:checked { border: 2px solid palette(highlight); border-radius: 2px;"
                " background-color: palette(midlight); }"));
            line->addWidget(buttons[i]);
        }
        line->addStretch(1);
        middle->addLayout(line);
    };
    styleOn_ = check("Line &styles", kStyleOn);
    // No caption here or on the widths: OnInitDialog gives these buttons drawn samples as icons.
    row(styleOn_, styleButtons_, kFirstStyle, kSampleButtonWidth, [](int) { return QString(); });
    widthOn_ = check("Line &widths", kWidthOn);
    row(widthOn_, widthButtons_, kFirstWidth, kSampleButtonWidth, [](int) { return QString(); });
    penOn_ = check("&Pens", kPenOn);
    // Pens are shown from 1 but stored from 0: the button "1" is penButtons_[0].
    row(penOn_, penButtons_, kFirstPen, kPenButtonWidth, [](int i) { return QString::number(i + 1); });

    levelsOn_ = check("&Levels", kLevelsOn);
    middle->addWidget(levelsOn_);
    levelCombo_ = new ZVLevelCombo(document_, true, this);
    levelCombo_->setObjectName(QStringLiteral("combo%1").arg(kLevelCombo));
    levelCombo_->setEditable(true);
    middle->addWidget(levelCombo_);
    maintain_ = check("&Maintain the mask between commands", kMaintain);
    middle->addWidget(maintain_);
    middle->addStretch(1);
    outer->addLayout(middle);

    // Right: the buttons.
    auto* right = new QVBoxLayout;
    // 1 and 2 only name the buttons ("button1", "button2"); what they do is set by the connections
    // below.
    auto* ok = button(QStringLiteral("OK"), 1, 0);
    auto* cancel = button(QStringLiteral("Cancel"), 2, 0);
    clear_ = button(QStringLiteral("C&lear"), kClear, 0);
    setFrom_ = button(QStringLiteral("&Set from Entity"), kSetFromEntity, 0);
    addFrom_ = button(QStringLiteral("&Add from Entity"), kAddFromEntity, 0);
    ok->setDefault(true);
    for (QPushButton* b : {ok, cancel, clear_, setFrom_, addFrom_}) right->addWidget(b);
    right->addStretch(1);
    outer->addLayout(right);

    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(clear_, &QPushButton::clicked, this, [this] { OnClear(); });
    connect(setFrom_, &QPushButton::clicked, this, [this] { OnPick(true); });
    connect(addFrom_, &QPushButton::clicked, this, [this] { OnPick(false); });
}

QCheckBox* ZVMasking::Switch(int id) const {
    switch (id) {
        case kTypesOn:
            return typesOn_;
        case kStyleOn:
            return styleOn_;
        case kWidthOn:
            return widthOn_;
        case kPenOn:
            return penOn_;
        case kColourOn:
            return colourOn_;
        case kLevelsOn:
            return levelsOn_;
        case kMaintain:
            return maintain_;
        default:
            return nullptr;
    }
}

// Turns an id back into its button. The ranges follow the array sizes, 4 styles, 8 widths and 8
// pens, so they must change together with them. Null for an unknown id.
QPushButton* ZVMasking::Button(int id) const {
    if (id >= kFirstStyle && id < kFirstStyle + 4)
        return styleButtons_[static_cast<std::size_t>(id - kFirstStyle)];
    if (id >= kFirstWidth && id < kFirstWidth + 8)
        return widthButtons_[static_cast<std::size_t>(id - kFirstWidth)];
    if (id >= kFirstPen && id < kFirstPen + 8) return penButtons_[static_cast<std::size_t>(id - kFirstPen)];
    if (id == kClear) return clear_;
    if (id == kSetFromEntity) return setFrom_;
    if (id == kAddFromEntity) return addFrom_;
    return nullptr;
}

bool ZVMasking::OnInitDialog() {
    (void)ZVStickyDialog::OnInitDialog();
    InitTypeTables();
    // The user mask keeps the title set by Build; the other two kinds replace it.
    if (kind_ == ZVUserMask::kInclusive)
        setWindowTitle(QString::fromStdString(ZVWinApp::LoadString(kInclusiveTitle)));
    if (kind_ == ZVUserMask::kExclusive) {
        setWindowTitle(QString::fromStdString(ZVWinApp::LoadString(kExclusiveTitle)));
        // An exclusive mask does not offer levels. ApplySwitches enforces the same on the
        // controls, but the stored choice has to agree.
        choices_.levelsOn = false;
    }
    maintain_->setEnabled(choices_.maintainEnabled);

    // The colour well over the part's palette, its cells disabled as the command's mask says.
    std::vector<QColor> palette;
    // Without a document the palette stays empty, and the well is created with a null palette.
    if (document_)
        for (const std::uint32_t value : document_->GetPalette(true))
            palette.push_back(ZVColorWell::FromColorRef(value));
    (void)well_->Create(8, 8, palette.empty() ? nullptr : &palette, kColourFrame);
    // The restriction is a bit set in 32-bit words, and a set bit disables its cell: cell 37 is
    // bit 5 of word 1.
    for (int i = 0; i < 64; ++i)
        well_->SetCellDisabled(i, ((choices_.colourRestriction[i / 32] >> (i % 32)) & 1U) != 0);
    // Has to follow Create, which sets the 8 by 8 cells that the size depends on.
    well_->setFixedSize(well_->sizeHint());

    // The samples, once per run, 4 pixels smaller than the first button each way.
    Samples& samples = SampleBitmaps();
    // Empty only for the first dialog of the run. The buttons have a fixed size of 56 by 26, so
    // the pictures are 52 by 22 and fit later dialogs as well.
    if (samples.widths.empty()) {
        const QSize size = widthButtons_[0]->size() - QSize(kSampleInset, kSampleInset);
        for (int i = 0; i < 8; ++i) samples.widths.push_back(DrawSamplePicture(size, i, true, this));
        const QSize styleSize = styleButtons_[0]->size() - QSize(kSampleInset, kSampleInset);
        for (int i = 0; i < 4; ++i) samples.styles.push_back(DrawSamplePicture(styleSize, i, false, this));
    }
    // The pictures are shared, but the buttons belong to this dialog, so the icons are set every
    // time.
    for (std::size_t i = 0; i < widthButtons_.size(); ++i) {
        widthButtons_[i]->setIcon(QIcon(samples.widths[i]));
        widthButtons_[i]->setIconSize(samples.widths[i].size());
    }
    for (std::size_t i = 0; i < styleButtons_.size(); ++i) {
        styleButtons_[i]->setIcon(QIcon(samples.styles[i]));
        styleButtons_[i]->setIconSize(samples.styles[i].size());
    }

    // Must come before UpdateData(false), which sets check marks only on rows that already exist.
    FillTypeList();
    levelCombo_->SetLevelNumberString(choices_.levelText);
    levelCombo_->Init(0, 0, 0);
    UpdateData(false);
    return true;
}

void ZVMasking::FillTypeList() {
    types_->clear();
    for (const int t : OfferedTypes(choices_)) {
        auto* item = new QListWidgetItem(QString::fromStdString(TypeName(t)), types_);
        // The row number says nothing about the type, because only the offered types are listed.
        // UpdateData reads the type from here.
        item->setData(Qt::UserRole, t);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(choices_.checkedTypes[static_cast<std::size_t>(t)] ? Qt::Checked : Qt::Unchecked);
    }
}

void ZVMasking::UpdateData(bool save) {
    Choices& c = choices_;
    // Pairs each switch with the address of its choice, so one table serves both directions.
    const std::pair<QCheckBox*, bool*> switches[] = {
        {typesOn_, &c.typesOn},   {styleOn_, &c.styleOn},   {widthOn_, &c.widthOn},  {penOn_, &c.penOn},
        {colourOn_, &c.colourOn}, {levelsOn_, &c.levelsOn}, {maintain_, &c.maintain}};
    // Copies a row of buttons to its flags or back, depending on `save`; it is used for styles,
    // widths and pens.
    const auto buttons = [save](auto& widgets, auto& checks) {
        for (std::size_t i = 0; i < widgets.size(); ++i) {
            if (save)
                checks[i] = widgets[i]->isChecked();
            else
                widgets[i]->setChecked(checks[i]);
        }
    };
    if (save) {
        for (const auto& [box, value] : switches) *value = box->isChecked();
        for (int i = 0; i < 64; ++i) c.checkedColours[static_cast<std::size_t>(i)] = well_->IsSelected(i);
        buttons(styleButtons_, c.styles);
        buttons(widthButtons_, c.widths);
        buttons(penButtons_, c.pens);
        // The list holds the offered types only: a type it does not show is not checked.
        c.checkedTypes.fill(false);
        for (int i = 0; i < types_->count(); ++i) {
            const QListWidgetItem* item = types_->item(i);
            const int t = item->data(Qt::UserRole).toInt();
            // Keeps the index inside checkedTypes; an item without a stored type would read as 0
            // and be skipped.
            if (t > 0 && t < kTypes)
                c.checkedTypes[static_cast<std::size_t>(t)] = item->checkState() == Qt::Checked;
        }
        // The text is kept even with the switch off, whereas the levels themselves are collected
        // only with it on. Turning levels off therefore empties the set but not what the user
        // typed.
        c.levelText = levelCombo_->currentText().toStdString();
        c.levels.clear();
        if (c.levelsOn)
            for (ZVLevel* level : levelCombo_->GetLevels()) c.levels.insert(level);
        return;
    }
    // Signals would apply the switches half-way through; they are applied once at the end.
    for (const auto& [box, value] : switches) {
        // Blocks one box at a time, for just the one setChecked call.
        const QSignalBlocker quiet(box);
        box->setChecked(*value);
    }
    for (int i = 0; i < 64; ++i) well_->SetSelected(i, c.checkedColours[static_cast<std::size_t>(i)]);
    buttons(styleButtons_, c.styles);
    buttons(widthButtons_, c.widths);
    buttons(penButtons_, c.pens);
    for (int i = 0; i < types_->count(); ++i) {
        QListWidgetItem* item = types_->item(i);
        const int t = item->data(Qt::UserRole).toInt();
        const bool on = t > 0 && t < kTypes && c.checkedTypes[static_cast<std::size_t>(t)];
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    std::vector<ZVLevel*> levels;
    // The set is not typed to levels, so anything that is not a ZVLevel is passed over.
    for (auto it = c.levels.begin(); it.valid(); ++it)
        if (auto* level = dynamic_cast<ZVLevel*>(*it)) levels.push_back(level);
    // With no levels to show, the typed text is put back instead, so an entry saved while the
    // switch was off reappears in the combo.
    if (levels.empty()) {
        levelCombo_->SetLevels({});
        levelCombo_->setEditText(QString::fromStdString(c.levelText));
    } else {
        levelCombo_->SetLevels(levels);
    }
    // The blocked signals did not update the enabled states, so this call has to.
    ApplySwitches();
}

void ZVMasking::ApplySwitches() {
    if (kind_ == ZVUserMask::kExclusive) {
        // Unchecking the box would otherwise emit toggled and call this method again from within
        // itself.
        const QSignalBlocker quiet(levelsOn_);
        levelsOn_->setChecked(false);
        levelsOn_->setEnabled(false);
    }
    types_->setEnabled(typesOn_->isChecked());
    const auto enable = [](auto& buttons, const auto& disabled, bool on) {
        // A button needs both its switch on and no restriction of its own: with widths switched on
        // and disabledWidths[2] set, the third button alone stays grey.
        for (std::size_t i = 0; i < buttons.size(); ++i) buttons[i]->setEnabled(on && !disabled[i]);
    };
    enable(styleButtons_, choices_.disabledStyles, styleOn_->isChecked());
    enable(widthButtons_, choices_.disabledWidths, widthOn_->isChecked());
    enable(penButtons_, choices_.disabledPens, penOn_->isChecked());
    well_->setEnabled(colourOn_->isChecked());
    well_->update();
    levelCombo_->setEnabled(levelsOn_->isChecked());
}

void ZVMasking::accept() {
    // Run reads choices_ once exec has returned, so the controls must be saved before the dialog
    // closes.
    UpdateData(true);
    ZVStickyDialog::accept();
}

void ZVMasking::OnClear() {
    // Saving first means that whatever Clear leaves alone keeps its present state and does not
    // fall back to the last one loaded.
    UpdateData(true);
    Clear(choices_);
    UpdateData(false);
}

void ZVMasking::OnPick(bool set) {
    ZVPartDoc* doc = document_ ? document_ : GetActivePartDoc();
    if (!doc) return;
    // The load at the end overwrites the controls, so edits made before the pick have to be in
    // choices_ by then.
    UpdateData(true);
    zv_ptr<ZVEntity> entity;
    ZVDrawInst* inst = nullptr;
    int event = 0;
    {
        // The masks must not keep the user from picking the sample; the flag goes back on every
        // way out.
        struct HoldDisable {
            // The member initializer runs before the constructor body, so the old value is kept
            // before the flag is raised. Putting back that value, and not false, also suits a
            // caller that had already set it.
            bool saved = ZVUserMask::s_bDisableMask;
            HoldDisable() { ZVUserMask::s_bDisableMask = true; }
            ~HoldDisable() { ZVUserMask::s_bDisableMask = saved; }
        } hold;
        // Declared after `hold` and so destroyed before it: the masks stay disabled until the
        // stepping aside has ended.
        ZVTempEnable aside(MainWindow(), this);
        const std::string prompt = ZVWinApp::LoadString(set ? kSetPrompt : kAddPrompt);
        // Only the pick that replaces the choices passes kSetFlags; the adding one passes 0.
        event = doc->GetOneEntity(prompt.c_str(), entity, inst, set ? kSetFlags : 0);
    }
    if (!ZVTempEnable::ReturnToDialog(*this, event)) return;
    // Backing out of the prompt returns to the dialog with its choices as they were.
    if (event == EvBackup) return;
    // Another event that ReturnToDialog lets through ends the dialog as Cancel does, so Run writes
    // no mask.
    if (event != EvNone) {
        reject();
        return;
    }
    const ZVEntity* picked = entity.get();
    // The prompt can end without an entity; the choices then stay unchanged.
    if (!picked) return;
    if (set)
        SetFromEntity(choices_, *picked);
    else
        AddFromEntity(choices_, *picked);
    // Shows the changed choices and, through ApplySwitches, enables the controls that go with
    // them.
    UpdateData(false);
}
