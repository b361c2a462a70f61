/*
 * Shows a ZVSavingOptions model in Qt controls and reads it back. The controls have no member
 * pointers: each gets the decimal form of its option id as object name, and Find looks it up by
 * that name. BuildControls must therefore have run before ToControls copies the options out or
 * FromControls copies them in. The three number fields go through one ZVDataExchange per pass,
 * whose flag decides whether FromControls succeeds.
 */
#include "dialog/options/ZVSavingPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
using S = ZVSavingOptions;
// Gives null when the page has no child of type W with that name. The callers use the result at
// once, so an id must belong to a control already built, and W must fit the widget type it was
// built with.
template <class W>
W* Find(const QWidget* page, int id) {
    return page->findChild<W*>(QString::number(id));
}
}  // namespace

ZVSavingPage::ZVSavingPage() : ZVModelPage(QStringLiteral("Saving"), std::make_unique<ZVSavingOptions>()) {
    // The page reads its settings when it is made.
    Model().Load();
}

// Hands over a factory, not a page: each run of the callback makes a new page and passes its
// caption back through `title`.
int ZVSavingPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kSavingTab, [](QString& title) {
        auto* page = new ZVSavingPage;
        title = page->Caption();
        return page;
    });
}

QCheckBox* ZVSavingPage::Check(int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    box->setObjectName(QString::number(id));
    layout()->addWidget(box);
    AddControl(id, box);
    return box;
}

QRadioButton* ZVSavingPage::Radio(int id, const char* text) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), this);
    radio->setObjectName(QString::number(id));
    layout()->addWidget(radio);
    AddControl(id, radio);
    return radio;
}

QLineEdit* ZVSavingPage::Edit(int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    layout()->addWidget(edit);
    AddControl(id, edit);
    return edit;
}

void ZVSavingPage::BuildControls() {
    // The layout has to exist before the first control, because Check, Radio and Edit add their
    // widgets through layout(), which is null until then.
    new QVBoxLayout(this);
    Check(S::kAutoSave, "Save automatically");
    Edit(S::kAutoSaveTime);
    // Each pair needs a button group of its own. All the radio buttons share the page as parent,
    // and without groups Qt would treat them as one exclusive set, so that choosing a folder would
    // clear the choice of a count.
    auto pair = [this](int a, const char* ta, int b, const char* tb) {
        auto* group = new QButtonGroup(this);
        group->addButton(Radio(a, ta), 0);
        group->addButton(Radio(b, tb), 1);
    };
    pair(S::kAutoSavePathOwn, "In the file's folder", S::kAutoSavePathTyped, "In this folder");
    Edit(S::kAutoSavePath);
    pair(S::kAutoSaveCountOne, "Keep one", S::kAutoSaveCountTyped, "Keep this many");
    Edit(S::kAutoSaveCount);
    Check(S::kBackup, "Keep a backup");
    pair(S::kBackupPathOwn, "In the file's folder", S::kBackupPathTyped, "In this folder");
    Edit(S::kBackupPath);
    pair(S::kBackupCountOne, "Keep one", S::kBackupCountTyped, "Keep this many");
    Edit(S::kBackupCount);
    Check(S::kAutoPreview, "Store a preview");
    // Leaving a number field takes the values at once, so that a value out of range is told then.
    for (int id : {S::kAutoSaveTime, S::kAutoSaveCount, S::kBackupCount})
        connect(Find<QLineEdit>(this, id), &QLineEdit::editingFinished, this, [this] { (void)FromControls(); });
}

void ZVSavingPage::ToControls() {
    ZVSavingOptions& o = Options();
    ZVDataExchange dx(this, false);
    Find<QCheckBox>(this, S::kAutoSave)->setChecked(o.autoSave);
    Find<QCheckBox>(this, S::kBackup)->setChecked(o.backup);
    Find<QCheckBox>(this, S::kAutoPreview)->setChecked(o.autoPreview);
    // Only the chosen button of a pair is checked; its group clears the other. An option of 0
    // picks the first button and any other value picks the "typed" one.
    Find<QRadioButton>(this, o.autoSavePathOpt ? S::kAutoSavePathTyped : S::kAutoSavePathOwn)->setChecked(true);
    Find<QRadioButton>(this, o.autoSaveCountOpt ? S::kAutoSaveCountTyped : S::kAutoSaveCountOne)->setChecked(true);
    Find<QRadioButton>(this, o.backupPathOpt ? S::kBackupPathTyped : S::kBackupPathOwn)->setChecked(true);
    Find<QRadioButton>(this, o.backupCountOpt ? S::kBackupCountTyped : S::kBackupCountOne)->setChecked(true);
    Find<QLineEdit>(this, S::kAutoSavePath)->setText(QString::fromStdString(o.autoSavePath));
    Find<QLineEdit>(this, S::kBackupPath)->setText(QString::fromStdString(o.backupPath));
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kAutoSaveTime), o.autoSaveTime, S::kMinTime, S::kMaxTime);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kAutoSaveCount), o.autoSaveCount, S::kMinCount, S::kMaxCount);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kBackupCount), o.backupCount, S::kMinCount, S::kMaxCount);
}

bool ZVSavingPage::FromControls() {
    ZVSavingOptions& o = Options();
    // The options are written directly as the controls are read, before the number fields are
    // checked. When the method returns false, the check boxes, choices and folders have already
    // been stored.
    o.autoSave = Find<QCheckBox>(this, S::kAutoSave)->isChecked();
    o.backup = Find<QCheckBox>(this, S::kBackup)->isChecked();
    o.autoPreview = Find<QCheckBox>(this, S::kAutoPreview)->isChecked();
    // The inverse of the choice in ToControls: with the "typed" button checked the option becomes
    // 1, which selects the same button the next time the page is filled.
    o.autoSavePathOpt = Find<QRadioButton>(this, S::kAutoSavePathTyped)->isChecked() ? 1 : 0;
    o.autoSaveCountOpt = Find<QRadioButton>(this, S::kAutoSaveCountTyped)->isChecked() ? 1 : 0;
    o.backupPathOpt = Find<QRadioButton>(this, S::kBackupPathTyped)->isChecked() ? 1 : 0;
    o.backupCountOpt = Find<QRadioButton>(this, S::kBackupCountTyped)->isChecked() ? 1 : 0;
    o.autoSavePath = Find<QLineEdit>(this, S::kAutoSavePath)->text().toStdString();
    o.backupPath = Find<QLineEdit>(this, S::kBackupPath)->text().toStdString();
    // True turns the exchange round, from the fields to the options; the limits are the same ones
    // ToControls passes.
    ZVDataExchange dx(this, true);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kAutoSaveTime), o.autoSaveTime, S::kMinTime, S::kMaxTime);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kAutoSaveCount), o.autoSaveCount, S::kMinCount, S::kMaxCount);
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kBackupCount), o.backupCount, S::kMinCount, S::kMaxCount);
    return !dx.Failed();
}
