/*
 * Fills a form with a part's solid-modelling settings and writes them back to a
 * ZVSolidsFilePropertiesModel. The tables of ids, labels and model values share one order with
 * fields_, so a single index serves building, showing and reading. FromControls does not read the
 * units list. A move of that list acts at once instead, through OnUnitsChanged, which stores the
 * typed values, has the model convert them and shows the result.
 */
#include "dialog/options/CSolidsFilePropertiesPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
using M = CSolidsFilePropertiesPage;
constexpr int kFieldIds[] = {M::kSplineTol, M::kCoincident, M::kSurfaceDev, M::kNormalDev,
                             M::kMaxEdge,   M::kPlaneSize,  M::kVectorSize};
constexpr const char* kFieldTexts[] = {
    "Spline tolerance",    "Coincident distance",        "Surface deviation",          "Normal deviation",
    "Maximum edge length", "Display size of new planes", "Display size of new vectors"};
struct Unit {
    int code;
    const char* text;
};
// The model stores the code, not the list position: Custom sits at index 6 but has code 9, so
// lookups go through findData and currentData.
constexpr Unit kUnitTexts[] = {{0, "Inches"}, {1, "Millimetres"}, {2, "Feet"},  {3, "Centimetres"},
                               {4, "Yards"},  {5, "Metres"},      {9, "Custom"}};
constexpr int kDigits = -1;

// The index must be 0 to 6 and follows kFieldIds; 2, for instance, gives surfaceDev.
double* FieldValue(ZVSolidsFilePropertiesModel& m, int i) {
    double* values[] = {&m.splineTolerance, &m.coincident, &m.surfaceDev, &m.normalDev,
                        &m.maxEdge,         &m.planeSize,  &m.vectorSize};
    return values[i];
}
}  // namespace

CSolidsFilePropertiesPage::CSolidsFilePropertiesPage(ZVPartDoc& doc, QWidget* parent)
    : ZVModelPage(QStringLiteral("Solids"), std::make_unique<ZVSolidsFilePropertiesModel>(doc), parent) {}

void CSolidsFilePropertiesPage::BuildControls() {
    auto* form = new QFormLayout(this);
    units_ = new QComboBox(this);
    units_->setObjectName(QString::number(kUnits));
    for (const Unit& u : kUnitTexts) units_->addItem(QString::fromLatin1(u.text), u.code);
    form->addRow(QStringLiteral("Units"), units_);
    // Registered for the enabling rules only: a move of the units converts before it marks.
    AddControl(kUnits, units_);
    // Connected only after the items are in: the first addItem moves the index from -1 to 0 and
    // would run OnUnitsChanged before limit_ and the fields exist.
    connect(units_, &QComboBox::currentIndexChanged, this, [this] { OnUnitsChanged(); });
    limit_ = new QCheckBox(QStringLiteral("Limit the edge length"), this);
    limit_->setObjectName(QString::number(kLimitEdge));
    AddControl(kLimitEdge, limit_);
    for (int i = 0; i < 7; ++i) {
        fields_[i] = new QLineEdit(this);
        fields_[i]->setObjectName(QString::number(kFieldIds[i]));
        AddControl(kFieldIds[i], fields_[i]);
        if (kFieldIds[i] == kMaxEdge) form->addRow(limit_);
        form->addRow(QString::fromLatin1(kFieldTexts[i]), fields_[i]);
    }
}

void CSolidsFilePropertiesPage::ToControls() {
    ZVSolidsFilePropertiesModel& m = Solids();
    {
        // Keeps a refresh from running OnUnitsChanged as if the user had moved the list. A code
        // that is not listed gives index -1, which shows no selection.
        const QSignalBlocker block(units_);
        units_->setCurrentIndex(units_->findData(m.units));
    }
    limit_->setChecked(m.limitEdge);
    ZVDataExchange dx(this, false);
    for (int i = 0; i < 7; ++i) DDX_Calc_Text(&dx, fields_[i], *FieldValue(m, i), kDigits);
}

bool CSolidsFilePropertiesPage::FromControls() {
    ZVSolidsFilePropertiesModel& m = Solids();
    m.limitEdge = limit_->isChecked();
    ZVDataExchange dx(this, true);
    for (int i = 0; i < 7; ++i) {
        // The limit field is read only while it counts: a disabled field's text is not checked.
        if (kFieldIds[i] == kMaxEdge && !m.limitEdge) continue;
        DDX_Calc_Text(&dx, fields_[i], *FieldValue(m, i), kDigits);
        // Stops at the first field that fails, so the later ones are not parsed and keep their
        // model values.
        if (dx.Failed()) return false;
    }
    return true;
}

// The order matters: FromControls stores the typed lengths while the old units still hold,
// ChangeUnits works on those, and ToControls then overwrites the fields. Without the first step,
// edits not yet stored would be lost.
void CSolidsFilePropertiesPage::OnUnitsChanged() {
    ZVSolidsFilePropertiesModel& m = Solids();
    const int code = units_->currentData().toInt();
    // The lengths shown are converted: a field that cannot be read keeps the old units.
    if (code == m.units || !FromControls()) {
        const QSignalBlocker block(units_);
        units_->setCurrentIndex(units_->findData(m.units));
        return;
    }
    (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconInformation,
                                     ZVSolidsFilePropertiesModel::kUnitsChanged);
    (void)m.ChangeUnits(code);
    m.SetModified();
    ToControls();
    ApplyEnabling();
}
