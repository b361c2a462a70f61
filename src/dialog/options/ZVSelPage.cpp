/*
 * Edits a ZVSelectionOptions model. Most values travel in bulk, out through ToControls and back
 * through FromControls, but the tooltip font and the toggle key do not: ChooseFont and OnHotKey
 * write them to the options at once, and FromControls leaves them alone. The two colours pass
 * through one-entry tables shared with the colour wells. BuildControls must run first, since it
 * makes the widgets and sizes those tables.
 */
#include "dialog/options/ZVSelPage.h"

#include "app/frame/ZVWinKeys.h"
#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVEditColorWell.h"
#include "dialog/controls/ZVHotKeyCtrl.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"
#include "services/ZVWinApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace {
using S = ZVSelectionOptions;
// The position in this array ties three things together: the control id, the label in kSnapTexts
// and the flag in the options' `snaps`. Reordering one alone would make a box switch a different
// snap.
constexpr std::array<int, 9> kSnapIds{S::kEnt, S::kPos,  S::kPnt, S::kEnd, S::kCtr,
                                      S::kMid, S::kQuad, S::kX3d, S::kX2d};
constexpr const char* kSnapTexts[] = {"Entities",  "Positions",        "Points",
                                      "Ends",      "Centres",          "Midpoints",
                                      "Quadrants", "3D intersections", "2D intersections"};

// Red is in the lowest byte and blue in the third: 0xFF8040 gives red 64, green 128 and blue 255.
QColor ToColor(unsigned long c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}
// The inverse of ToColor: red 64, green 128 and blue 255 give 0xFF8040 again. The alpha of the
// colour is dropped.
unsigned long ToColorRef(const QColor& c) {
    return static_cast<unsigned long>(c.red()) | static_cast<unsigned long>(c.green()) << 8 |
           static_cast<unsigned long>(c.blue()) << 16;
}
// The vertical resolution, as it is used to convert font heights. Without a primary screen it
// falls back to 96, so the divisions by it still have a usable value.
double DotsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}
}  // namespace

ZVSelPage::ZVSelPage() : ZVModelPage(QStringLiteral("Selection"), std::make_unique<ZVSelectionOptions>()) {}

int ZVSelPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kSelectionTab, [](QString& title) {
        auto* page = new ZVSelPage;
        title = page->Caption();
        return page;
    });
}

// Only the weights 400 and 700 produce a style text; with another weight the style stays empty.
// The callers here keep to these two when they choose a font.
std::string ZVSelPage::Describe(const ZVTooltipFont& font, int pointSize) {
    std::string style;
    if (font.weight == 400) style = ZVWinApp::LoadString(font.italic ? 264 : 262);
    // Bold italic is put together from two strings with a space between, whereas italic at weight
    // 400 uses the italic string alone.
    if (font.weight == 700)
        style = ZVWinApp::LoadString(263) + (font.italic ? " " + ZVWinApp::LoadString(264) : "");
    return ZVWinApp::FormatString(261, {font.face, style, std::to_string(pointSize)});
}

QCheckBox* ZVSelPage::Check(int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    box->setObjectName(QString::number(id));
    AddControl(id, box);
    return box;
}

void ZVSelPage::BuildControls() {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Fills three columns row by row: index 4, for example, lands in row 1, column 1. The nine
    // boxes take exactly the three rows skipped afterwards.
    for (std::size_t i = 0; i < kSnapIds.size(); ++i)
        grid->addWidget(Check(kSnapIds[i], kSnapTexts[i]), row + static_cast<int>(i) / 3,
                        static_cast<int>(i) % 3);
    row += 3;
    prox_ = new QLineEdit(this);
    prox_->setObjectName(QString::number(S::kSelProx));
    AddControl(S::kSelProx, prox_);
    grid->addWidget(new QLabel(QStringLiteral("Search radius (inches)"), this), row, 0);
    grid->addWidget(prox_, row++, 1);

    grid->addWidget(Check(S::kTooltip, "Name the snap in a tooltip"), row++, 0, 1, 3);
    auto* group = new QButtonGroup(this);
    fontDefault_ = new QRadioButton(QStringLiteral("The usual look"), this);
    fontDefault_->setObjectName(QString::number(S::kFontDefault));
    fontOwn_ = new QRadioButton(QStringLiteral("This font and colours"), this);
    fontOwn_->setObjectName(QString::number(S::kFontOwn));
    group->addButton(fontDefault_, 0);
    group->addButton(fontOwn_, 1);
    AddControl(S::kFontDefault, fontDefault_);
    AddControl(S::kFontOwn, fontOwn_);
    grid->addWidget(fontDefault_, row, 0);
    grid->addWidget(fontOwn_, row++, 1);
    auto* fontLabel = new QLabel(QStringLiteral("Font"), this);
    fontLabel->setObjectName(QString::number(S::kFontLabel));
    AddControl(S::kFontLabel, fontLabel);
    fontText_ = new QLineEdit(this);
    fontText_->setObjectName(QString::number(S::kFontText));
    fontText_->setReadOnly(true);
    AddControl(S::kFontText, fontText_);
    auto* fontButton = new QPushButton(QStringLiteral("Font..."), this);
    fontButton->setObjectName(QString::number(S::kFontButton));
    AddControl(S::kFontButton, fontButton);
    connect(fontButton, &QPushButton::clicked, this, [this] { ChooseFont(); });
    grid->addWidget(fontLabel, row, 0);
    grid->addWidget(fontText_, row, 1);
    grid->addWidget(fontButton, row++, 2);
    auto* colours = new QLabel(QStringLiteral("Background and text"), this);
    colours->setObjectName(QString::number(S::kFontSizeLabel));
    AddControl(S::kFontSizeLabel, colours);
    // The table gets its single entry before the well receives its address, and ToControls and
    // FromControls rely on that entry when they use index 0. The tables are members because they
    // must outlive this method along with the wells.
    const auto well = [&](int id, std::vector<QColor>& table) {
        table.assign(1, QColor());
        auto* w = new ZVEditColorWell(this);
        w->Create(1, 1, &table, id);
        w->setObjectName(QString::number(id));
        AddControl(id, w);
        connect(w, &ZVColorWell::Command, this, [this] { OnControlCommand(); });
        return w;
    };
    backgroundWell_ = well(S::kBackground, background_);
    textWell_ = well(S::kTextColor, text_);
    grid->addWidget(colours, row, 0);
    grid->addWidget(backgroundWell_, row, 1);
    grid->addWidget(textWell_, row++, 2);

    // This control is not passed to AddControl; its changes go to OnHotKey, which has to accept or
    // refuse a key at the moment it is pressed.
    hotKey_ = new ZVHotKeyCtrl(this);
    hotKey_->setObjectName(QString::number(S::kToggleKey));
    connect(hotKey_, &ZVHotKeyCtrl::HotKeyChanged, this, [this](QKeyCombination key) { OnHotKey(key); });
    grid->addWidget(new QLabel(QStringLiteral("Toggle key"), this), row, 0);
    grid->addWidget(hotKey_, row++, 1);

    grid->addWidget(Check(S::kUseChainTol, "Chain tolerance"), row, 0);
    chainTol_ = new QLineEdit(this);
    chainTol_->setObjectName(QString::number(S::kChainTol));
    AddControl(S::kChainTol, chainTol_);
    grid->addWidget(chainTol_, row++, 1);
    grid->addWidget(Check(S::kRestrict, "Restrict tolerance"), row, 0);
    restrictTol_ = new QLineEdit(this);
    restrictTol_->setObjectName(QString::number(S::kRestrictTol));
    AddControl(S::kRestrictTol, restrictTol_);
    grid->addWidget(restrictTol_, row++, 1);
    grid->addWidget(Check(S::kSelectionList, "Selection list"), row++, 0, 1, 3);
    // The empty row below the last control takes the spare height, which keeps the others together
    // at the top.
    grid->setRowStretch(row, 1);
}

// Shows the key held in the options, so it serves both to fill the page and to undo what the field
// displays after a refused key.
void ZVSelPage::ShowToggleKey() {
    const int key = ZVWinKeys::ToQtKey(Options().toggleKey);
    hotKey_->SetHotKey(QKeyCombination(static_cast<Qt::Key>(key)));
}

// The page and the model are marked modified before the key is tested, so a refused key leaves
// them marked too.
void ZVSelPage::OnHotKey(QKeyCombination key) {
    SetModified(true);
    Model().SetModified(true);
    // Plain keys only; a key another command uses brings the previous one back.
    const unsigned vk = ZVWinKeys::FromQtKey(key.key(), key.keyboardModifiers() & Qt::KeypadModifier);
    // The tests run from left to right, and ChooseToggleKey is reached only by a plain key with a
    // usable code. The upper limit must come before the cast: 0x10041 would otherwise be cut to
    // 0x41, a different key. The keypad modifier is masked out, so keypad keys still count as
    // plain.
    if ((key.keyboardModifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || vk == 0 || vk > 0xFFFF ||
        !Options().ChooseToggleKey(static_cast<unsigned short>(vk)))
        ShowToggleKey();
}

// Changes the font in the options directly, since the text field is only a read-only description
// that FromControls never parses. Cancelling the font dialog returns before anything is written.
void ZVSelPage::ChooseFont() {
    ZVSelectionOptions& o = Options();
    QFont start(QString::fromStdString(o.font.face));
    if (pointSize_ > 0) start.setPointSize(pointSize_);
    start.setWeight(o.font.weight == 700 ? QFont::Bold : QFont::Normal);
    start.setItalic(o.font.italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, start, this, QString(), QFontDialog::ScalableFonts);
    if (!ok) return;
    o.font.face = chosen.family().toStdString();
    // The chosen weight is reduced to 700 or 400, the two that Describe can name; a semi-bold face
    // counts as bold.
    o.font.weight = chosen.bold() ? 700 : 400;
    o.font.italic = chosen.italic();
    // QFont reports -1 when its size was set in pixels; the previous point size is kept then.
    pointSize_ = chosen.pointSize() > 0 ? chosen.pointSize() : pointSize_;
    // Points become pixels, stored as a negative height: 9 points at 96 dots per inch are 9 * 96 /
    // 72 = 12, stored as -12.
    o.font.height = -static_cast<int>(std::lround(pointSize_ * DotsPerInch() / 72.0));
    fontText_->setText(QString::fromStdString(Describe(o.font, pointSize_)));
    OnControlCommand();
}

void ZVSelPage::ToControls() {
    ZVSelectionOptions& o = Options();
    for (std::size_t i = 0; i < kSnapIds.size(); ++i)
        static_cast<QCheckBox*>(Control(kSnapIds[i]))->setChecked(o.snaps[i]);
    static_cast<QCheckBox*>(Control(S::kTooltip))->setChecked(o.tooltip);
    (o.ownFont ? fontOwn_ : fontDefault_)->setChecked(true);
    // The usual look names no font of its own: the page starts from the program's.
    if (o.font.face.empty()) {
        // This fills in the options themselves, not just the display, so the face is no longer
        // empty when the page is next filled and this step is skipped.
        const QFont usual = QGuiApplication::font();
        o.font.face = usual.family().toStdString();
        o.font.weight = usual.bold() ? 700 : 400;
        o.font.italic = usual.italic();
        o.font.height = -static_cast<int>(std::lround(usual.pointSizeF() * DotsPerInch() / 72.0));
    }
    // Recovers the point size from the rounded pixel height. At 96 dots per inch, 10 points were
    // stored as -13, and 13 * 72 / 96 = 9.75 rounds back to 10. The absolute value lets a height
    // of either sign work.
    pointSize_ = static_cast<int>(std::lround(std::abs(o.font.height) * 72.0 / DotsPerInch()));
    fontText_->setText(QString::fromStdString(Describe(o.font, pointSize_)));
    // The colour goes into the shared table first; SetPaletteColors then has the well take it up.
    background_[0] = ToColor(o.background);
    backgroundWell_->SetPaletteColors();
    text_[0] = ToColor(o.text);
    textWell_->SetPaletteColors();
    ShowToggleKey();
    static_cast<QCheckBox*>(Control(S::kUseChainTol))->setChecked(o.useChainTol);
    static_cast<QCheckBox*>(Control(S::kRestrict))->setChecked(o.restrict);
    static_cast<QCheckBox*>(Control(S::kSelectionList))->setChecked(o.selectionList);
    ZVDataExchange dx(this, false);
    DDX_Calc_Text(&dx, prox_, o.selProx, 0.0, S::kMaxProx, -1);
    DDX_Calc_Text(&dx, chainTol_, o.chainTol, S::kMinTol, S::kMaxTol, -1);
    DDX_Calc_Text(&dx, restrictTol_, o.restrictTol, S::kMinTol, S::kMaxTol, -1);
}

bool ZVSelPage::FromControls() {
    ZVSelectionOptions& o = Options();
    for (std::size_t i = 0; i < kSnapIds.size(); ++i)
        o.snaps[i] = static_cast<QCheckBox*>(Control(kSnapIds[i]))->isChecked();
    o.tooltip = static_cast<QCheckBox*>(Control(S::kTooltip))->isChecked();
    o.ownFont = fontOwn_->isChecked();
    // The tables hold the wells' current colours, so they are read here in place of the widgets.
    o.background = ToColorRef(background_[0]);
    o.text = ToColorRef(text_[0]);
    o.useChainTol = static_cast<QCheckBox*>(Control(S::kUseChainTol))->isChecked();
    o.restrict = static_cast<QCheckBox*>(Control(S::kRestrict))->isChecked();
    o.selectionList = static_cast<QCheckBox*>(Control(S::kSelectionList))->isChecked();
    ZVDataExchange dx(this, true);
    DDX_Calc_Text(&dx, prox_, o.selProx, 0.0, S::kMaxProx, -1);
    DDX_Calc_Text(&dx, chainTol_, o.chainTol, S::kMinTol, S::kMaxTol, -1);
    // The restrict tolerance is read only while its box is checked, so a bad entry in a field not
    // in use cannot hold up the page. The chain tolerance above is checked whether or not its box
    // is.
    if (o.restrict) DDX_Calc_Text(&dx, restrictTol_, o.restrictTol, S::kMinTol, S::kMaxTol, -1);
    return !dx.Failed();
}
