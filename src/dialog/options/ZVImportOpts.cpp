/*
 * Edits the import choices through one Values record that stands between the stored settings and
 * the controls. The constructor builds the controls, loads the record and pushes it out with
 * Exchange(false); later user changes pull it back with Exchange(true). Enable reads the record
 * and not the controls, so an exchange has to come before it, as in OnRadio. On OK, accept takes
 * the controls once more and stores the record only if that succeeds.
 */
#include "dialog/options/ZVImportOpts.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/controls/ZVHistoryCombo.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

namespace {
constexpr const char* kSection = "Import";
constexpr double kMinScale = 1e-8, kMaxScale = 1e10;

// Makes a set of exclusive radio buttons. A button's group id is its position in the list, which
// is also the number kept in the settings, so reordering a list changes what stored settings mean.
// The control id becomes the object name that Radio searches for.
QButtonGroup* Radios(QWidget* owner, QVBoxLayout* layout, std::initializer_list<std::pair<int, const char*>> radios) {
    auto* group = new QButtonGroup(owner);
    int i = 0;
    for (const auto& [id, text] : radios) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), owner);
        radio->setObjectName(QString::number(id));
        group->addButton(radio, i++);
        layout->addWidget(radio);
    }
    return group;
}

// The leading whole number of a text ("12abc" is 12); 0 without one.
int LeadingInt(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    const long v = std::strtol(start, &end, 10);
    // `end` still equals `start` when no number was read. A long can be wider than an int, so
    // values that would not survive the cast give 0.
    if (end == start || v < INT32_MIN || v > INT32_MAX) return 0;
    return static_cast<int>(v);
}
}  // namespace

ZVImportOpts::ZVImportOpts(ZVPartDoc* document, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Import Options"));
    auto* layout = new QVBoxLayout(this);
    parent_ = Radios(this, layout, {{1329, "A new level"}, {1202, "The active level"}, {1203, "This level"}});
    level_ = new ZVLevelCombo(document, false, this);
    layout->addWidget(level_);
    levelOpt_ = Radios(this, layout, {{1199, "Keep the levels"}, {1201, "Offset the level numbers"}});
    composite_ = new QCheckBox(QStringLiteral("Make a composite"), this);
    layout->addWidget(composite_);
    offset_ = new ZVHistoryCombo(this);
    offset_->setEditable(true);
    layout->addWidget(offset_);
    animate_ = new QCheckBox(QStringLiteral("Drag into place"), this);
    layout->addWidget(animate_);
    rotateOpt_ = Radios(this, layout, {{1210, "No turn"}, {1217, "Turn by"}});
    rotate_ = new QComboBox(this);
    rotate_->setEditable(true);
    layout->addWidget(rotate_);
    scaleOpt_ = Radios(this, layout, {{1220, "No scale"}, {1223, "Scale by"}});
    scale_ = new QLineEdit(this);
    layout->addWidget(scale_);
    group_ = Radios(this, layout, {{1233, "No group"}, {1231, "Group by file name"}, {1235, "Group named"}});
    groupName_ = new QComboBox(this);
    groupName_->setEditable(true);
    layout->addWidget(groupName_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // These signals come from user actions, not from setChecked or setText, so filling the
    // controls below starts no exchange.
    for (QButtonGroup* g : {parent_, levelOpt_, rotateOpt_, scaleOpt_, group_})
        connect(g, &QButtonGroup::idClicked, this, [this] { OnRadio(); });
    connect(animate_, &QCheckBox::clicked, this, [this] { (void)Exchange(true); });
    connect(scale_, &QLineEdit::editingFinished, this, [this] { (void)Exchange(true); });

    offset_->LoadHistory(QStringLiteral("ImportLevelOffset"), false);
    // With nothing stored, the radios start on offset, turn and scale, with 0, 0 and 1 as their
    // amounts.
    Values& v = values;
    v.parentLevelOpt = ZVWinApp::GetSetting(kSection, "ParentLevelOpt", 0);
    v.parentLevel = ZVWinApp::GetSetting(kSection, "ParentLevel", "");
    v.levelOpt = ZVWinApp::GetSetting(kSection, "LevelOpt", 1);
    v.makeComposite = ZVWinApp::GetSetting(kSection, "MakeComposite", 0) != 0;
    v.levelOffset = ZVWinApp::GetSetting(kSection, "LevelOffset", 0);
    v.animate = ZVWinApp::GetSetting(kSection, "Animate", 0) != 0;
    v.rotateOpt = ZVWinApp::GetSetting(kSection, "RotateOpt", 1);
    v.rotate = ZVWinApp::GetSetting(kSection, "Rotate", "0");
    v.scaleOpt = ZVWinApp::GetSetting(kSection, "ScaleOpt", 1);
    v.scaleValue = ZVWinApp::GetSetting(kSection, "ScaleValue", 1.0);
    // Written as a negated range test so that a NaN, which fails both comparisons, also falls back
    // to 1.
    if (!(v.scaleValue >= kMinScale && v.scaleValue <= kMaxScale)) v.scaleValue = 1.0;
    v.group = ZVWinApp::GetSetting(kSection, "Group", 0);
    v.groupName = ZVWinApp::GetSetting(kSection, "GroupName", "");
    offset_->setEditText(QString::asprintf("%i", v.levelOffset));
    level_->SetLevelNumberString(v.parentLevel);
    level_->Init(0, 0, 0);
    (void)Exchange(false);
    Enable();
}

// Null when no button carries that id.
QAbstractButton* ZVImportOpts::Radio(int controlId) const {
    return findChild<QAbstractButton*>(QString::number(controlId));
}

// Copies between the record and the controls in the direction `save` gives, and returns false when
// a field was refused. The scale comes last, so on a refusal the other values have already been
// copied. The level offset is not carried here; accept reads it.
bool ZVImportOpts::Exchange(bool save) {
    ZVDataExchange dx(this, save);
    Values& v = values;
    // Saving with no button checked keeps the old number instead of storing the group's -1.
    // Loading a number that has no button, such as 5, checks nothing.
    const auto radio = [save](QButtonGroup* group, int& value) {
        if (save) {
            if (group->checkedId() >= 0) value = group->checkedId();
        } else if (QAbstractButton* b = group->button(value)) {
            b->setChecked(true);
        }
    };
    radio(parent_, v.parentLevelOpt);
    radio(levelOpt_, v.levelOpt);
    radio(rotateOpt_, v.rotateOpt);
    radio(scaleOpt_, v.scaleOpt);
    radio(group_, v.group);
    DDX_Check(&dx, composite_, v.makeComposite);
    DDX_Check(&dx, animate_, v.animate);
    if (save) {
        v.rotate = rotate_->currentText().toStdString();
        v.groupName = groupName_->currentText().toStdString();
        // Looked up on each save, so accept can rely on it straight after its own exchange.
        resolved_ = level_->GetLevel();
    } else {
        rotate_->setEditText(QString::fromStdString(v.rotate));
        groupName_->setEditText(QString::fromStdString(v.groupName));
    }
    DDX_Calc_Text(&dx, scale_, v.scaleValue, kMinScale, kMaxScale, -1);
    return !dx.Failed();
}

// The numbers are radio positions: parentLevelOpt 2 is "This level", levelOpt 0 keeps the levels
// and 1 offsets them. The composite box therefore goes with kept levels and the offset field with
// shifted ones.
void ZVImportOpts::Enable() {
    const Values& v = values;
    level_->setEnabled(v.parentLevelOpt == 2);
    composite_->setEnabled(v.levelOpt == 0);
    offset_->setEnabled(v.levelOpt == 1);
    rotate_->setEnabled(v.rotateOpt != 0);
    scale_->setEnabled(v.scaleOpt != 0);
    groupName_->setEnabled(v.group == 2);
}

void ZVImportOpts::OnRadio() {
    (void)Exchange(true);
    Enable();
}

void ZVImportOpts::accept() {
    // A refused value leaves the dialog open with neither the history nor the settings written.
    if (!Exchange(true)) return;
    offset_->SaveHistory(true);
    Values& v = values;
    v.levelOffset = LeadingInt(offset_->currentText().toStdString());
    // When the combo named no level, its typed text is stored instead and handed back to the combo
    // the next time the dialog opens.
    v.parentLevel = resolved_ ? resolved_->GetLevelNumberString() : level_->ComboText().toStdString();
    (void)ZVWinApp::PutSetting(kSection, "ParentLevelOpt", v.parentLevelOpt, 0);
    (void)ZVWinApp::PutSetting(kSection, "ParentLevel", v.parentLevel, std::string(), false);
    (void)ZVWinApp::PutSetting(kSection, "LevelOpt", v.levelOpt, 1);
    (void)ZVWinApp::PutSetting(kSection, "MakeComposite", v.makeComposite ? 1 : 0, 0);
    (void)ZVWinApp::PutSetting(kSection, "LevelOffset", v.levelOffset, 0);
    (void)ZVWinApp::PutSetting(kSection, "Animate", v.animate ? 1 : 0, 0);
    (void)ZVWinApp::PutSetting(kSection, "RotateOpt", v.rotateOpt, 1);
    (void)ZVWinApp::PutSetting(kSection, "Rotate", v.rotate, std::string("0"), true);
    (void)ZVWinApp::PutSetting(kSection, "ScaleOpt", v.scaleOpt, 1);
    (void)ZVWinApp::PutSetting(kSection, "ScaleValue", v.scaleValue, 1.0);
    (void)ZVWinApp::PutSetting(kSection, "Group", v.group, 0);
    (void)ZVWinApp::PutSetting(kSection, "GroupName", v.groupName, std::string(), true);
    QDialog::accept();
}
