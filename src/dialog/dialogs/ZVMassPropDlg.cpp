/*
 * Shows the mass properties of several bodies and their total in a dialog, lets the user edit
 * densities, angular velocity and origin, and can add the centroid or the principal axes to the
 * part. The records form one list whose last entry is the total; rules that need no window rebuild
 * that entry from the others. An edit takes effect when its field loses focus: the event filter
 * picks a handler, which saves the controls into the record, recomputes and loads the controls
 * again. A flag marks running exchanges and questions, so that the signals and focus changes they
 * cause start no second recomputation.
 */
#include "dialog/dialogs/ZVMassPropDlg.h"

#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVAssert.h"
#include "dialog/controls/CSeparator.h"
#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/framework/ZVFileDialog.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLExportStatement.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "verify/ZVMassPropDialog.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ZVMassPropRules {

// The three flags select the text; 0 means there is none, and the caller then shows an empty
// label. Area and volume without principal axes give 11063, while area without volume gives 11039
// with or without axes. Without area, only axes with volume (11038) and no flag at all (11037)
// have a text.
unsigned ResultTextId(const ZVMassProperties& r) {
    if (r.hasArea) {
        if (r.hasPrincipalAxes) return r.hasVolume ? 11036 : 11039;
        return r.hasVolume ? 11063 : 11039;
    }
    if (r.hasPrincipalAxes) return r.hasVolume ? 11038 : 0;
    return r.hasVolume ? 0 : 11037;
}

// The last record must be the total, because its sums are overwritten here; the loop runs over the
// records before it. The centroid is weighted by mass: bodies of mass 2 at x = 0 and mass 6 at x =
// 4 sum to 24, and 24 / 8 puts the total's centroid at x = 3.
void RecomputeTotalMass(std::vector<ZVMassProperties>& records) {
    if (records.empty()) return;
    ZVMassProperties& total = records.back();
    total.volume = total.area = total.mass = total.areaMass = 0.0;
    ZVCoord centroid(0, 0, 0);
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        const ZVMassProperties& r = records[i];
        total.volume += r.volume;
        total.area += r.area;
        total.mass += r.mass;
        total.areaMass += r.areaMass;
        centroid = ZVCoord(centroid.x() + r.centroid.x() * r.mass, centroid.y() + r.centroid.y() * r.mass,
                           centroid.z() + r.centroid.z() * r.mass);
    }
    const auto small = [](double v) { return std::fabs(v) <= kEpsilon; };
    // The total's density is the average, total mass over total volume, and replaces whatever the
    // record held. When either sum is within kEpsilon of zero it becomes 1.0, which avoids a
    // division by zero. The area density follows the same rule.
    total.density = small(total.volume) || small(total.mass) ? 1.0 : total.mass / total.volume;
    total.areaDensity = small(total.area) || small(total.areaMass) ? 1.0 : total.areaMass / total.area;
    // Without mass there is nothing to divide by, so the sums stay as they are.
    if (!small(total.mass))
        centroid = ZVCoord(centroid.x() / total.mass, centroid.y() / total.mass, centroid.z() / total.mass);
    total.centroid = centroid;
    // This has to come after the mass and centroid are stored, because the inertia is taken about
    // total.centroid and completed with total.mass.
    RecomputeTotalInertia(records);
    total.hasArea = total.hasPrincipalAxes = total.hasVolume = true;
}

// Adds up the bodies' values about the total's centroid and origin, using the total's angular
// velocity for every body. It relies on the total's mass and centroid being current, so after a
// change to a body's mass RecomputeTotalMass is the one to call. A change of only the total's
// origin or angular velocity needs no more than this.
void RecomputeTotalInertia(std::vector<ZVMassProperties>& records) {
    if (records.empty()) return;
    ZVMassProperties& total = records.back();
    // The total is as accurate as its least accurate body: the minimum starts from the first
    // record and is lowered in the loop.
    total.accuracy = records.front().accuracy;
    total.aboutCentroid.fill(0.0);
    total.aboutOrigin.fill(0.0);
    // Moments, products and energies add up about a common point; the radii do not.
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        // Works on a copy, so the body keeps its own angular velocity when the total's is put in
        // for the sum.
        ZVMassProperties body = records[i];
        body.angularVelocity = total.angularVelocity;
        const ZVMassProperties::Values centroid = body.ValuesAbout(total.centroid);
        const ZVMassProperties::Values origin = body.ValuesAbout(total.origin);
        for (std::size_t k = 0; k < ZVMassProperties::kReserved; ++k) {
            total.aboutCentroid[k] += centroid[k];
            total.aboutOrigin[k] += origin[k];
        }
        total.accuracy = std::min(total.accuracy, body.accuracy);
    }
    for (ZVMassProperties::Values* values : {&total.aboutCentroid, &total.aboutOrigin}) {
        // The energy is already the sum over the bodies. It is kept aside and put back, so that
        // the sum stands whatever Complete stores in that slot while it derives the remaining
        // values.
        const double energy = (*values)[ZVMassProperties::kEnergy];
        ZVMassProperties::Complete(*values, total.mass, total.angularVelocity);
        (*values)[ZVMassProperties::kEnergy] = energy;
    }
}

// Gives every body the density held by the total, then rebuilds the total from them. The question
// is asked only when there are records, and a refusal returns false before any record is touched.
// Each body must recompute itself through OnChangeDensity before the total is summed.
bool SpreadDensity(std::vector<ZVMassProperties>& records, const std::function<bool()>& agree) {
    if (records.empty() || !agree()) return false;
    const double density = records.back().density;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        records[i].density = density;
        records[i].OnChangeDensity();
    }
    // Also replaces the total's density, which was the source of the new value, by mass over
    // volume; that is why the loop uses a copy taken beforehand.
    RecomputeTotalMass(records);
    return true;
}

// Works like SpreadDensity but sums only the area mass again. Volume, mass, centroid and inertia
// of the total are left alone, and its area density stays exactly as entered.
bool SpreadAreaDensity(std::vector<ZVMassProperties>& records, const std::function<bool()>& agree) {
    if (records.empty() || !agree()) return false;
    ZVMassProperties& total = records.back();
    total.areaMass = 0.0;
    for (std::size_t i = 0; i + 1 < records.size(); ++i) {
        records[i].areaDensity = total.areaDensity;
        records[i].OnChangeAreaDensity();
        total.areaMass += records[i].areaMass;
    }
    return true;
}

namespace {
// Passes the attributes through the document before asking for the level, so that both callers
// create their entities with what the document made of them. When this returns null they add
// nothing.
ZVLevel* TargetLevel(ZVPartDoc& doc, ZVEntityAttrib& attrib) {
    doc.HandleAttrib(attrib, nullptr);
    return doc.GetActiveLevel(true);
}
// What the dialog adds has no statement of its own: its export statement builds it again on replay.
void Record(ZVEntity& added) {
    if (ZVWinApp::IsRecording()) (void)ZVWinApp::MacroWrite(ZVMLExportStatement::Of(added) + "\n");
}
}  // namespace

// Returns null when there is no level to add to. The point is put on its level before it is
// recorded, so the export statement describes it in its final place.
ZVEntity* ModelCentroid(ZVPartDoc& doc, const ZVMassProperties& record) {
    ZVEntityAttrib attrib;
    ZVLevel* level = TargetLevel(doc, attrib);
    if (!level) return nullptr;
    auto* point = doc.GetGDoc().create<ZVPoint>(nullptr, attrib, record.centroid);
    level->add_entity(point);
    Record(*point);
    return point;
}

// Draws each axis as a line of length 1 from the centroid. An axis (0, 3, 4) has length 5, so its
// line ends at the centroid plus (0, 0.6, 0.8). The result is empty when there is no level or no
// axis has a usable direction.
std::vector<ZVEntity*> ModelPrincipalAxes(ZVPartDoc& doc, const ZVMassProperties& record) {
    std::vector<ZVEntity*> out;
    ZVEntityAttrib attrib;
    ZVLevel* level = TargetLevel(doc, attrib);
    if (!level) return out;
    const ZVCoord& c = record.centroid;
    for (const ZVCoord& axis : record.principalAxes) {
        const double length = std::sqrt(axis.x() * axis.x() + axis.y() * axis.y() + axis.z() * axis.z());
        // Written as a negated comparison so that a NaN length is skipped too; a plain test for
        // length <= 0 would let it through.
        if (!(length > 0.0) || !std::isfinite(length)) continue;  // no direction to draw
        const ZVCoord end(c.x() + axis.x() / length, c.y() + axis.y() / length, c.z() + axis.z() / length);
        auto* line = doc.GetGDoc().create<ZVLine>(nullptr, attrib, c, end);
        level->add_entity(line);
        Record(*line);
        out.push_back(line);
    }
    return out;
}

// Cuts the caption at its first '(' and trims the blanks before it, so a title that already
// carries a figure in parentheses does not collect another one on each load. A caption without '('
// is kept whole. The accuracy is a fraction and is shown as a percentage: 0.95 is formatted as 95.
std::string Caption(const std::string& caption, double accuracy) {
    std::string base = caption.substr(0, caption.find('('));
    while (!base.empty() && (base.back() == ' ' || base.back() == '\t')) base.pop_back();
    return base + " " + ZVWinApp::FormatString(ZVMassPropDlg::kAccuracy, {accuracy * 100.0});
}

// Brings the total up to date before writing, which also replaces a total density that was typed
// in but not spread to the bodies. A file that cannot be opened returns its status at once; later
// failures come back through Close.
ZVStatus PrintReport(std::vector<ZVMassProperties>& records, const std::string& path) {
    RecomputeTotalMass(records);
    ZVStdioFile file;
    if (ZVStatus opened = file.Open(path); !opened) return opened;
    for (const ZVMassProperties& r : records)
        if (!r.WriteReport(file)) break;  // Close names the failed write
    return file.Close();
}

}  // namespace ZVMassPropRules

namespace {

// The number fields in order: control id and whether the user edits it.
struct FieldSpec {
    int id;
    bool editable;
};
// The position in this table is the key that ties everything together: fields_, Values and the row
// tables all follow the same order. The two densities must stay first, because the data exchange
// gives the first two fields a lower limit. A new field needs an entry here, a value at the same
// place in Values and room in a row.
const FieldSpec kFields[] = {
    {2013, true},  {2012, true},  {2018, true},  {2019, true},  {2020, true},  {2422, true},  {2423, true},
    {2424, true},  {2017, false}, {2014, false}, {2011, false}, {2016, false}, {1750, false}, {1751, false},
    {1752, false}, {1746, false}, {1740, false}, {1743, false}, {1745, false}, {1741, false}, {1744, false},
    {1742, false}, {1737, false}, {1738, false}, {1739, false}, {1747, false}, {1748, false}, {1749, false},
    {2111, false}, {2112, false}, {2113, false}, {2114, false}, {2115, false}, {2116, false}, {2117, false},
    {2118, false}, {2119, false}, {2137, false}, {2138, false}, {2139, false}, {2418, false}, {2412, false},
    {2415, false}, {2417, false}, {2413, false}, {2416, false}, {2414, false}, {2409, false}, {2410, false},
    {2411, false}, {2419, false}, {2420, false}, {2421, false},
};
constexpr std::size_t kFieldCount = std::size(kFields);

// The labelled rows the fields are shown in, in kFields' order: each row's label (the report's text
// of that id up to its colon, or a text of its own) and how many fields it holds. The groups start
// a box of their own: the body's values, those about the centroid with the principal axes, and
// those about the origin.
struct RowSpec {
    unsigned textId;
    const char* text;
    int count;
};
constexpr unsigned kCentroidRowId = 10348;
// These rows hold 15 fields; with 13 about the centroid, 12 for the principal axes and 13 about
// the origin they make up the 53 entries of kFields.
const RowSpec kGeneralRows[] = {
    {10341, nullptr, 1}, {10342, nullptr, 1}, {10343, nullptr, 3}, {10356, nullptr, 3}, {10344, nullptr, 1},
    {10346, nullptr, 1}, {10345, nullptr, 1}, {10347, nullptr, 1}, {kCentroidRowId, nullptr, 3},
};
// Used twice, once for the box about the centroid and once for the box about the origin.
const RowSpec kAboutPointRows[] = {
    {10353, nullptr, 1}, {10351, nullptr, 3}, {10352, nullptr, 3}, {10354, nullptr, 3}, {10355, nullptr, 3},
};
const RowSpec kPrincipalRows[] = {
    {10359, nullptr, 3}, {10360, nullptr, 3}, {10361, nullptr, 3}, {10362, nullptr, 3},
};

// A row's own text wins over its id. A loaded text without a colon is used whole, since find then
// returns npos and substr takes everything.
QString RowText(const RowSpec& row) {
    if (row.text) return QString::fromUtf8(row.text);
    const std::string text = ZVWinApp::LoadString(row.textId);
    return QString::fromStdString(text.substr(0, text.find(':'))).trimmed();
}

// The record's value behind each field of kFields, in the same order.
std::vector<double*> Values(ZVMassProperties& r) {
    // The pointers lead into the record itself, so they hold only as long as it stays in place;
    // the data exchange fetches them anew each time.
    std::vector<double*> v = {&r.density,
                              &r.areaDensity,
                              &r.angularVelocity[0],
                              &r.angularVelocity[1],
                              &r.angularVelocity[2],
                              &r.origin[0],
                              &r.origin[1],
                              &r.origin[2],
                              &r.volume,
                              &r.mass,
                              &r.area,
                              &r.areaMass,
                              &r.centroid[0],
                              &r.centroid[1],
                              &r.centroid[2]};
    for (auto* values : {&r.aboutCentroid, &r.aboutOrigin}) {
        // The principal axes and moments go between the two groups, after the values about the
        // centroid and before those about the origin, because kFields lists them there.
        if (values == &r.aboutOrigin) {
            for (ZVCoord& axis : r.principalAxes)
                for (unsigned k = 0; k < 3; ++k) v.push_back(&axis[k]);
            for (unsigned k = 0; k < 3; ++k) v.push_back(&r.principalMoments[k]);
        }
        for (double& d : *values) v.push_back(&d);
    }
    return v;
}

}  // namespace

// Makes this dialog the runner for mass properties. How the dialog was closed does not matter to
// the caller; the result says whether anything was added to the part. Without a frame window the
// dialog simply has no parent.
void ZVMassPropDlg::Register() {
    ZVMassPropDialog::SetRunner([](ZVPartDoc& doc, std::vector<ZVMassProperties>& records) {
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        ZVMassPropDlg dialog(&doc, records, frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr);
        (void)dialog.exec();
        return dialog.modelled;
    });
}

// Only creates the controls. The records are loaded when the dialog is first shown.
ZVMassPropDlg::ZVMassPropDlg(ZVPartDoc* doc, std::vector<ZVMassProperties>& records, QWidget* parent)
    : QDialog(parent), doc_(doc), records_(records) {
    Build();
}

void ZVMassPropDlg::Build() {
    setWindowTitle(QString::fromStdString(baseTitle_));
    auto* layout = new QVBoxLayout(this);
    combo_ = new QComboBox(this);
    combo_->setObjectName(QString::number(kComboId));
    layout->addWidget(combo_);
    result_ = new QLabel(this);
    result_->setObjectName(QString::number(kResultId));
    result_->setWordWrap(true);
    layout->addWidget(result_);
    auto* sep = new CSeparator(QString(), false, this);
    sep->setObjectName(QStringLiteral("1335"));
    layout->addWidget(sep);

    // Every field in a row with its label; a row of three holds x, y and z.
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);
    auto* left = new QVBoxLayout, *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    // A field's own name: its row's label, its axis, and the point its group is about.
    const auto addRows = [this](QVBoxLayout* column, const QString& title, const RowSpec* rows, std::size_t n,
                                const QString& about) {
        auto* box = new QGroupBox(title, this);
        column->addWidget(box);
        auto* grid = new QGridLayout(box);
        for (std::size_t r = 0; r < n; ++r) {
            const QString label = RowText(rows[r]);
            auto* name = new QLabel(label + ':', box);
            grid->addWidget(name, static_cast<int>(r), 0);
            for (int k = 0; k < rows[r].count; ++k) {
                // The number of fields made so far is the index of the next one in kFields, so the
                // fields take their ids and editability purely from the order in which they are
                // created.
                const std::size_t i = fields_.size();
                auto* edit = new QLineEdit(box);
                edit->setObjectName(QString::number(kFields[i].id));
                edit->setReadOnly(!kFields[i].editable);
                // Only editable fields are watched, since losing focus is what triggers a
                // recomputation.
                if (kFields[i].editable) edit->installEventFilter(this);
                const char* axis[] = {" x", " y", " z"};
                // A row of three adds the axis to the label, so the second field of a row "L"
                // about the origin is named "L y about the origin"; a single field has no axis.
                edit->setAccessibleName((rows[r].count == 3 ? label + QLatin1String(axis[k]) : label) + about);
                if (k == 0) name->setBuddy(edit);
                grid->addWidget(edit, static_cast<int>(r), k + 1);
                fields_.push_back(edit);
            }
        }
    };
    // The order of these four calls must match kFields, even though it jumps between the columns:
    // body, centroid, principal axes, origin. Swapping two calls to change the layout would attach
    // fields to the wrong values.
    addRows(left, QStringLiteral("Body"), kGeneralRows, std::size(kGeneralRows), QString());
    addRows(right, QStringLiteral("About the centroid"), kAboutPointRows, std::size(kAboutPointRows),
            QStringLiteral(" about the centroid"));
    addRows(right, QStringLiteral("Principal axes"), kPrincipalRows, std::size(kPrincipalRows), QString());
    addRows(left, QStringLiteral("About the origin"), kAboutPointRows, std::size(kAboutPointRows),
            QStringLiteral(" about the origin"));
    left->addStretch();
    right->addStretch();
    ZV_ASSERT(fields_.size() == kFieldCount, "every mass-properties field has its row");

    auto* buttons = new QGridLayout;
    layout->addLayout(buttons);
    centroidButton_ = new QPushButton(QStringLiteral("Model Centroid"), this);
    centroidButton_->setObjectName(QString::number(kCentroidButtonId));
    axesButton_ = new QPushButton(QStringLiteral("Model Principal Axes"), this);
    axesButton_->setObjectName(QString::number(kAxesButtonId));
    printButton_ = new QPushButton(QStringLiteral("Print..."), this);
    printButton_->setObjectName(QString::number(kPrintButtonId));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addWidget(centroidButton_, 0, 0);
    buttons->addWidget(axesButton_, 0, 1);
    buttons->addWidget(printButton_, 0, 2);
    buttons->addWidget(ok, 0, 3);
    // Push buttons in a dialog are auto-default, so one that had the focus would take over the
    // Enter key; turning this off leaves Enter to OK.
    for (QPushButton* b : {centroidButton_, axesButton_, printButton_}) b->setAutoDefault(false);

    connect(ok, &QPushButton::clicked, this, &ZVMassPropDlg::accept);
    connect(centroidButton_, &QPushButton::clicked, this, &ZVMassPropDlg::OnModelCentroid);
    connect(axesButton_, &QPushButton::clicked, this, &ZVMassPropDlg::OnModelPrincipalAxes);
    connect(printButton_, &QPushButton::clicked, this, &ZVMassPropDlg::OnPrint);
    // Filling the list or selecting an entry from code also emits this signal; the flag lets only
    // the user's own choice through.
    connect(combo_, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!exchanging_) OnEntity();
    });
}

// Searches by the id stored as the object name; returns null for an id that no field has.
QLineEdit* ZVMassPropDlg::Field(int id) const {
    for (QLineEdit* f : fields_)
        if (f->objectName().toInt() == id) return f;
    return nullptr;
}

// Settles which record is shown before asking for its values: saving takes the index from the
// list, loading sets the list to the index.
void ZVMassPropDlg::DoDataExchange(ZVDataExchange* pDX) {
    if (pDX->SaveAndValidate()) {
        if (combo_->currentIndex() >= 0) shown_ = combo_->currentIndex();
    } else {
        combo_->setCurrentIndex(shown_);
    }
    const std::vector<double*> values = Values(GetCurrentMassProp());
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        double& v = *values[i];
        // Both densities must be greater than kMinDensity. The other editable fields have no
        // limits, and read-only fields are only loaded, never saved, so the text on display cannot
        // replace a computed value.
        if (i < 2)
            DDX_Calc_Text(pDX, fields_[i], v, ZVS::Greater, ZVMassPropRules::kMinDensity, ZVS::NoBound, 0,
                          -1);
        else if (kFields[i].editable || !pDX->SaveAndValidate())
            DDX_Calc_Text(pDX, fields_[i], v, -1);
    }
}

// Returns false when a field was refused, and callers then stop before recomputing. The flag is
// cleared at the end whatever it was before, so a caller that needs it set afterwards has to set
// it again. The title gets the record's accuracy only after a successful load.
bool ZVMassPropDlg::UpdateData(bool save) {
    exchanging_ = true;
    ZVDataExchange dx(this, save);
    DoDataExchange(&dx);
    exchanging_ = false;
    if (!save && !dx.Failed())
        setWindowTitle(QString::fromStdString(
            ZVMassPropRules::Caption(windowTitle().toStdString(), GetCurrentMassProp().accuracy)));
    return !dx.Failed();
}

// Keeps the dialog open while a field holds a value that the exchange refuses.
void ZVMassPropDlg::accept() {
    if (UpdateData(true)) QDialog::accept();
}

void ZVMassPropDlg::Show() {
    (void)UpdateData(false);
    // A number longer than its field shows its leading digits and sign, not its tail.
    for (QLineEdit* field : fields_)
        if (!field->hasFocus()) field->setCursorPosition(0);
}

// A centroid can be modelled only for a record with volume, the axes only when it has both
// principal axes and volume.
void ZVMassPropDlg::SetResultText() {
    const ZVMassProperties& r = GetCurrentMassProp();
    const unsigned id = ZVMassPropRules::ResultTextId(r);
    result_->setText(id ? QString::fromStdString(ZVWinApp::LoadString(id)) : QString());
    centroidButton_->setEnabled(r.hasVolume);
    axesButton_->setEnabled(r.hasPrincipalAxes && r.hasVolume);
}

// A dialog gets this event each time it is shown, so the first pass is marked and later ones leave
// the list and the values alone.
void ZVMassPropDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (initialised_) return;
    initialised_ = true;
    // Adding the first entry to an empty list makes it current and emits the change signal, which
    // would run OnEntity before anything is loaded.
    exchanging_ = true;
    combo_->clear();
    for (const ZVMassProperties& r : records_) combo_->addItem(QString::fromStdString(r.name));
    exchanging_ = false;
    if (records_.empty()) return;
    SetResultText();
    Show();
    modelled = false;
}

void ZVMassPropDlg::OnEntity() {
    if (records_.empty()) return;
    (void)UpdateData(true);
    result_->clear();
    // The bodies may have been edited since the total was last shown, so it is rebuilt before it
    // is loaded; it gets no result text.
    if (IsTotal())
        ZVMassPropRules::RecomputeTotalMass(records_);
    else
        SetResultText();
    Show();
}

void ZVMassPropDlg::OnDensity() {
    // Read before the save overwrites it. For the total, the question is asked only if the number
    // really changed, not each time the focus passes through the field.
    const double old = GetCurrentMassProp().density;
    if (!UpdateData(true)) return;
    if (!IsTotal()) {
        GetCurrentMassProp().OnChangeDensity();
        Show();
    } else if (GetCurrentMassProp().density != old) {
        // The question box takes the focus away while this handler is still running; the flag
        // keeps the event filter from starting another one. It must be set after UpdateData, which
        // clears it.
        exchanging_ = true;
        ZVMassPropRules::SpreadDensity(records_, [] {
            return ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kSpreadDensity) == ZVID::Yes;
        });
        exchanging_ = false;
        Show();
    }
}

// Follows the same steps as OnDensity, but for the total only the area mass is summed again.
void ZVMassPropDlg::OnAreaDensity() {
    const double old = GetCurrentMassProp().areaDensity;
    if (!UpdateData(true)) return;
    if (!IsTotal()) {
        GetCurrentMassProp().OnChangeAreaDensity();
        Show();
    } else if (GetCurrentMassProp().areaDensity != old) {
        exchanging_ = true;
        ZVMassPropRules::SpreadAreaDensity(records_, [] {
            return ZVWinApp::MessageBoxFormat(ZVMB::YesNo | ZVMB::IconQuestion, kSpreadAreaDensity) ==
                   ZVID::Yes;
        });
        exchanging_ = false;
        Show();
    }
}

// For the total the masses do not depend on this value, so only the inertia is recomputed; the
// bodies keep their own angular velocities.
void ZVMassPropDlg::OnAngularVelocity() {
    if (!UpdateData(true)) return;
    if (IsTotal())
        ZVMassPropRules::RecomputeTotalInertia(records_);
    else
        GetCurrentMassProp().OnChangeAngularVelocity();
    Show();
}

// Moving the total's origin changes only what is taken about it, so the inertia is recomputed
// without summing the masses again.
void ZVMassPropDlg::OnOrigin() {
    if (!UpdateData(true)) return;
    if (IsTotal())
        ZVMassPropRules::RecomputeTotalInertia(records_);
    else
        GetCurrentMassProp().OnChangeOrigin();
    Show();
}

// The flag is set only when a point was really added, and a later failure does not take it back.
void ZVMassPropDlg::OnModelCentroid() {
    if (doc_ && !records_.empty() && ZVMassPropRules::ModelCentroid(*doc_, GetCurrentMassProp()))
        modelled = true;
}

void ZVMassPropDlg::OnModelPrincipalAxes() {
    if (doc_ && !records_.empty() &&
        !ZVMassPropRules::ModelPrincipalAxes(*doc_, GetCurrentMassProp()).empty())
        modelled = true;
}

void ZVMassPropDlg::OnPrint() {
    if (records_.empty()) return;
    std::string path;
    {
        // The inner block ends the file dialog's life before the report is written. Cancelling
        // leaves the records as they were.
        ZVFileDialog dialog(false, kPrintFolderKey, "txt", 0, kPrintFilter, kPrintHelp, this);
        if (dialog.DoModal() != ZVFileDialog::IDOK) return;
        path = dialog.GetPathName();
    }
    const ZVStatus printed = ZVMassPropRules::PrintReport(records_, path);
    if (!printed) (void)ZVWinApp::DoMessageBox(printed.error().message, ZVMB::OK | ZVMB::IconError);
    Show();  // the total was recomputed
}

bool ZVMassPropDlg::eventFilter(QObject* watched, QEvent* event) {
    // Ignores focus changes during an exchange or a question, while the dialog is not visible and
    // when there are no records. The event still goes on to the base class, so the field handles
    // its loss of focus as usual.
    if (event->type() == QEvent::FocusOut && !exchanging_ && isVisible() && !records_.empty()) {
        const int id = watched->objectName().toInt();
        if (id == kDensityId)
            OnDensity();
        else if (id == kAreaDensityId)
            OnAreaDensity();
        else if (id == kAngularVelocityIds[0] || id == kAngularVelocityIds[1] || id == kAngularVelocityIds[2])
            OnAngularVelocity();
        else if (id == kOriginIds[0] || id == kOriginIds[1] || id == kOriginIds[2])
            OnOrigin();
    }
    return QDialog::eventFilter(watched, event);
}
