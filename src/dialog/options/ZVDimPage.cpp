/*
 * Shows the dimension options and takes them back, with BuildControls making the widgets that
 * ToControls and FromControls then use. Most values pass straight between a widget and the
 * options. Colours take a detour: each well works on a one-cell table held by the page, and the
 * two conversion functions translate between that cell and the packed number in the options. The
 * mode is the index of a radio in modes_.
 */
#include "dialog/options/ZVDimPage.h"

#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
using D = ZVDimOptions;

// The lowest byte is red, the next green, the third blue; higher bits are dropped. 0xFF8000 gives
// red 0, green 128, blue 255.
QColor ToColor(unsigned long c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The reverse of ToColor: red 0, green 128, blue 255 gives 0xFF8000 again. Alpha is not kept.
unsigned long ToColorRef(const QColor& c) {
    return static_cast<unsigned long>(c.red()) | static_cast<unsigned long>(c.green()) << 8 |
           static_cast<unsigned long>(c.blue()) << 16;
}
}  // namespace

ZVDimPage::ZVDimPage() : ZVModelPage(QStringLiteral("Dimension"), std::make_unique<ZVDimOptions>()) {}

int ZVDimPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kDimensionTab, [](QString& title) {
        auto* page = new ZVDimPage;
        title = page->Caption();
        return page;
    });
}

void ZVDimPage::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* modeBox = new QGroupBox(QStringLiteral("Dimensions must be"), this);
    auto* modeLayout = new QVBoxLayout(modeBox);
    auto* group = new QButtonGroup(this);
    // The order of this table fixes the stored mode: 0 is associative, 1 attached, 2 free. The ids
    // only name and register the radios.
    const std::pair<int, const char*> modes[] = {
        {D::kModeAssociative, "Associative"}, {D::kModeAttached, "Attached"}, {D::kModeFree, "Free"}};
    for (int i = 0; i < 3; ++i) {
        modes_[i] = new QRadioButton(QString::fromLatin1(modes[i].second), modeBox);
        modes_[i]->setObjectName(QString::number(modes[i].first));
        group->addButton(modes_[i], i);
        modeLayout->addWidget(modes_[i]);
        AddControl(modes[i].first, modes_[i]);
    }
    layout->addWidget(modeBox);

    auto* orphans = new QGroupBox(QStringLiteral("Dimensions that lost their association"), this);
    auto* grid = new QGridLayout(orphans);
    // Makes, names and registers a check box but does not place it; the grid below does that once
    // all the widgets exist.
    const auto check = [&](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), orphans);
        box->setObjectName(QString::number(id));
        AddControl(id, box);
        return box;
    };
    correct_ = check(D::kCorrectOrphans, "Correct them");
    color_ = check(D::kColorOrphans, "Colour them");
    underline_ = check(D::kUnderlineOrphans, "Underline them");
    const auto well = [&](int id, std::vector<QColor>& table) {
        // The well is given the address of this table, and ToControls and FromControls use its
        // cell 0, so the cell must exist before Create. The table is a member of the page because
        // it is needed long after this function returns.
        table.assign(1, QColor());
        auto* w = new ZVEditColorWell(orphans);
        w->Create(1, 1, &table, id);
        w->setObjectName(QString::number(id));
        AddControl(id, w);
        // The well reports a change with its own signal, which is passed on here to the page's
        // common handler.
        connect(w, &ZVColorWell::Command, this, [this] { OnControlCommand(); });
        return w;
    };
    orphanWell_ = well(D::kOrphanColor, orphanColor_);
    underlineWell_ = well(D::kUnderlineColor, underlineColor_);
    weight_ = new ZVLWidthCombo(orphans);
    weight_->Init();
    weight_->setObjectName(QString::number(D::kUnderlineWeight));
    AddControl(D::kUnderlineWeight, weight_);
    grid->addWidget(correct_, 0, 0, 1, 2);
    grid->addWidget(color_, 1, 0);
    grid->addWidget(orphanWell_, 1, 1);
    grid->addWidget(underline_, 2, 0);
    grid->addWidget(underlineWell_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Underline weight"), orphans), 3, 0);
    grid->addWidget(weight_, 3, 1);
    layout->addWidget(orphans);

    // The units belong to each part, not to the program: the page says where they are set.
    auto* units = new QGroupBox(QStringLiteral("Units"), this);
    auto* unitsLayout = new QVBoxLayout(units);
    auto* where = new QLabel(QString::fromUtf8(kUnitsHint), units);
    where->setObjectName(QStringLiteral("unitsHint"));
    where->setWordWrap(true);
    unitsLayout->addWidget(where);
    layout->addWidget(units);
    layout->addStretch(1);
}

void ZVDimPage::ToControls() {
    const ZVDimOptions& o = Options();
    // A mode outside 0 to 2 turns no radio on. On a newly built page FromControls then finds none
    // checked and leaves the stored mode as it was.
    if (o.mode >= 0 && o.mode < 3) modes_[o.mode]->setChecked(true);
    correct_->setChecked(o.correctOrphans);
    color_->setChecked(o.colorOrphans);
    underline_->setChecked(o.underlineOrphans);
    // The cell is written first and the well told afterwards, so that it takes up the new colour
    // and not the one before.
    orphanColor_[0] = ToColor(o.orphanColor);
    orphanWell_->SetPaletteColors();
    underlineColor_[0] = ToColor(o.underlineColor);
    underlineWell_->SetPaletteColors();
    weight_->setCurrentIndex(o.weightEntry);
}

bool ZVDimPage::FromControls() {
    ZVDimOptions& o = Options();
    for (int i = 0; i < 3; ++i)
        if (modes_[i]->isChecked()) o.mode = i;
    o.correctOrphans = correct_->isChecked();
    o.colorOrphans = color_->isChecked();
    o.underlineOrphans = underline_->isChecked();
    // The colour is read from the page's table, not asked of the well, so the table must hold what
    // the user picked.
    o.orphanColor = ToColorRef(orphanColor_[0]);
    o.underlineColor = ToColorRef(underlineColor_[0]);
    // An index of -1 means that no entry is selected; the stored weight is kept then.
    if (weight_->currentIndex() >= 0) o.weightEntry = weight_->currentIndex();
    return true;
}
