/*
 * Shows the display options and takes them back. Most controls have no member: they are named by
 * their decimal id and looked up again by that name, so BuildControls has to run before ToControls
 * or FromControls. The size fields go through DDX_Calc_Text, in a direction set by the
 * ZVDataExchange, and one field out of range makes FromControls return false. FromControls also
 * runs each time a field is left, so the options can change before the sheet asks for them.
 */
#include "dialog/options/ZVDisplayPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>

namespace {
using D = ZVDisplayOptions;
// Finds a child by its id, at any depth below the page. It gives null if no child has that name or
// if the child is not a W, and the callers use the result unchecked, so the type asked for must be
// the type built.
template <class W>
W* Find(const QWidget* page, int id) {
    return page->findChild<W*>(QString::number(id));
}
}  // namespace

ZVDisplayPage::ZVDisplayPage()
    : ZVModelPage(QStringLiteral("Display"), std::make_unique<ZVDisplayOptions>()) {}

int ZVDisplayPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kDisplayTab, [](QString& title) {
        auto* page = new ZVDisplayPage;
        title = page->Caption();
        return page;
    });
}

// Makes, names and registers a size field; the caller puts it in the form.
QLineEdit* ZVDisplayPage::Edit(int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    AddControl(id, edit);
    // Leaving the field or pressing Enter stores the whole page, not this field alone. The result
    // is dropped because there is nothing to hold back here, unlike when the sheet applies the
    // page.
    connect(edit, &QLineEdit::editingFinished, this, [this] { (void)FromControls(); });
    return edit;
}

QCheckBox* ZVDisplayPage::Check(int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    box->setObjectName(QString::number(id));
    AddControl(id, box);
    return box;
}

void ZVDisplayPage::BuildControls() {
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Pick window size"), Edit(D::kWindowSize));
    form->addRow(QStringLiteral("Marker size"), Edit(D::kMarkerSize));
    form->addRow(Check(D::kCustomCursor, "Own cursor size"));
    auto* cursorLabel = new QLabel(QStringLiteral("Cursor size (inches)"), this);
    // The label has an id and is registered like the field beside it, so the page can treat the
    // two alike.
    cursorLabel->setObjectName(QString::number(D::kCursorSizeLabel));
    AddControl(D::kCursorSizeLabel, cursorLabel);
    form->addRow(cursorLabel, Edit(D::kCursorSize));
    graphics_ = new QComboBox(this);
    graphics_->setObjectName(QString::number(D::kGraphicsType));
    // The index in this list is the stored graphicsType: 0 for OpenGL, 1 for the checked one, 2
    // for software. New entries belong at the end.
    graphics_->addItems(
        {QStringLiteral("OpenGL"), QStringLiteral("OpenGL, checked"), QStringLiteral("Software")});
    AddControl(D::kGraphicsType, graphics_);
    form->addRow(QStringLiteral("Graphics of new windows"), graphics_);
    form->addRow(Check(D::kRestrictDetail, "Restrict detail entities"));
    form->addRow(Check(D::kWorldAxisAtCorner, "World axes at the corner"));
    form->addRow(Check(D::kWorldAxisInModel, "World axes in the model"));
    form->addRow(Check(D::kCPlaneAxisAtCorner, "Construction plane axes at the corner"));
    form->addRow(Check(D::kCPlaneAxisInModel, "Construction plane axes in the model"));
    form->addRow(Check(D::kPurgeLevels, "Hidden levels leave the graphics"));
    auto* group = new QButtonGroup(this);
    screenDefault_ = new QRadioButton(QStringLiteral("The screen's own size"), this);
    screenDefault_->setObjectName(QString::number(D::kScreenSizeDefault));
    screenTyped_ = new QRadioButton(QStringLiteral("This size (cm)"), this);
    screenTyped_->setObjectName(QString::number(D::kScreenSizeTyped));
    // The numbers match screenSizeOpt, though the exchange asks the radios themselves.
    group->addButton(screenDefault_, 0);
    group->addButton(screenTyped_, 1);
    AddControl(D::kScreenSizeDefault, screenDefault_);
    AddControl(D::kScreenSizeTyped, screenTyped_);
    form->addRow(screenDefault_);
    form->addRow(screenTyped_);
    form->addRow(QStringLiteral("Width"), Edit(D::kScreenWidth));
    form->addRow(QStringLiteral("Height"), Edit(D::kScreenHeight));
    // The inches per pixel of a typed size are those of the screen the program shows on.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        Options().screenPixelsWide = screen->geometry().width();
}

// Fills every control from the options. A screenSizeOpt other than 1 shows as the screen's own
// size, and FromControls then stores it as 0.
void ZVDisplayPage::ToControls() {
    ZVDisplayOptions& o = Options();
    Find<QCheckBox>(this, D::kCustomCursor)->setChecked(o.customCursor);
    Find<QCheckBox>(this, D::kRestrictDetail)->setChecked(o.restrictDetailEntities);
    Find<QCheckBox>(this, D::kWorldAxisAtCorner)->setChecked(o.worldAxisAtCorner);
    Find<QCheckBox>(this, D::kWorldAxisInModel)->setChecked(o.worldAxisInModel);
    Find<QCheckBox>(this, D::kCPlaneAxisAtCorner)->setChecked(o.cplaneAxisAtCorner);
    Find<QCheckBox>(this, D::kCPlaneAxisInModel)->setChecked(o.cplaneAxisInModel);
    Find<QCheckBox>(this, D::kPurgeLevels)->setChecked(o.purgeLevels);
    // A type outside the list leaves the box without a current entry; FromControls skips that, so
    // the stored type survives.
    graphics_->setCurrentIndex(o.graphicsType);
    (o.screenSizeOpt == 1 ? screenTyped_ : screenDefault_)->setChecked(true);
    // False means from the options to the fields. The limits below have to be the same as in
    // FromControls, or a value could be shown that is refused when it is read back.
    ZVDataExchange dx(this, false);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kWindowSize), o.windowSize, D::kMinSize, D::kMaxSize, -1);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kMarkerSize), o.markerSize, D::kMinSize, D::kMaxSize, -1);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kCursorSize), o.cursorSize, D::kMinSize, D::kMaxSize, -1);
    // The screen's width and height have only a lower limit, greater than 0, where the three sizes
    // above have a range.
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kScreenWidth), o.screenWidth, ZVS::Greater, 0.0, -1);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kScreenHeight), o.screenHeight, ZVS::Greater, 0.0, -1);
}

// Takes the checks and choices first and the typed sizes last. When a size fails, the values above
// it are already stored, so a false result does not mean that the options are unchanged.
bool ZVDisplayPage::FromControls() {
    ZVDisplayOptions& o = Options();
    o.customCursor = Find<QCheckBox>(this, D::kCustomCursor)->isChecked();
    o.restrictDetailEntities = Find<QCheckBox>(this, D::kRestrictDetail)->isChecked();
    o.worldAxisAtCorner = Find<QCheckBox>(this, D::kWorldAxisAtCorner)->isChecked();
    o.worldAxisInModel = Find<QCheckBox>(this, D::kWorldAxisInModel)->isChecked();
    o.cplaneAxisAtCorner = Find<QCheckBox>(this, D::kCPlaneAxisAtCorner)->isChecked();
    o.cplaneAxisInModel = Find<QCheckBox>(this, D::kCPlaneAxisInModel)->isChecked();
    o.purgeLevels = Find<QCheckBox>(this, D::kPurgeLevels)->isChecked();
    if (graphics_->currentIndex() >= 0) o.graphicsType = graphics_->currentIndex();
    o.screenSizeOpt = screenTyped_->isChecked() ? 1 : 0;
    // True means from the fields to the options. One exchange object serves all five fields, so
    // the single question at the end covers them all.
    ZVDataExchange dx(this, true);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kWindowSize), o.windowSize, D::kMinSize, D::kMaxSize, -1);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kMarkerSize), o.markerSize, D::kMinSize, D::kMaxSize, -1);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kCursorSize), o.cursorSize, D::kMinSize, D::kMaxSize, -1);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kScreenWidth), o.screenWidth, ZVS::Greater, 0.0, -1);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, D::kScreenHeight), o.screenHeight, ZVS::Greater, 0.0, -1);
    return !dx.Failed();
}
