/*
 * Edits the solids settings held in the cfg member of a ZVSolidsOptions, which the constructor
 * loads before any control exists. Controls are not kept in members: each gets its numeric id as
 * object name, and Find looks it up again when values are shown or read. ToControls and
 * FromControls mirror each other and must cover the same settings. Clicks that affect other
 * settings go through a round trip of reading the controls, changing the options and showing them
 * again.
 */
#include "dialog/options/CSolidsToolsOptionsPage.h"

#include "dialog/controls/DDX_Calc_Text.h"
#include "dialog/controls/ZVDataExchange.h"
#include "dialog/dialogs/ZVToolsOptionsSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
using S = ZVSolidsOptions;
using C = ZVSolidsCfgVars;
// The plain checks: control, member, text. "UseSysColor" is shown the other way round.
struct PlainCheck {
    int id;
    // A pointer to member lets one loop in ToControls and one in FromControls reach the right
    // field for each row of the table.
    std::int32_t C::*member;
    const char* text;
};
constexpr PlainCheck kChecks[] = {
    {S::kGeodesic, &C::bGeodesic, "Facet by the part's tolerances"},
    {S::kPromptToSelect, &C::RenderPromptToSelect, "Ask which solids to render"},
    {S::kBothSides, &C::RenderBothSides, "Render both sides"},
    {S::kTangentLines, &C::DrawTangentLines, "Draw tangent lines"},
    {S::kEdgeBlack, &C::DrawEdgeBlack, "Draw edges black"},
    {S::kDeleteExtruded, &C::DeleteExtrudeOrigGeom, "Extrusions delete their curves"},
    {S::kSpinPrompt, &C::SpinPrompt, "Spinner in the prompt"},
    {S::kFlowlines, &C::DrawFlowlines, "Flowlines"},
};
// Follows the order of S::kCounts, since BuildControls pairs the two by index; a count added or
// moved there needs its text moved here.
constexpr const char* kCountTexts[] = {"Plane U", "Plane V",  "Cylinder U", "Cylinder V", "Torus U",
                                       "Torus V", "Sphere U", "Sphere V",   "Spline U",   "Spline V"};
// The lookup goes by object name and type, and gives null when no child matches. Callers use the
// result at once, so BuildControls must have made the control, with a type that fits W, before
// ToControls or FromControls runs.
template <class W>
W* Find(const QWidget* page, int id) {
    return page->findChild<W*>(QString::number(id));
}
}  // namespace

CSolidsToolsOptionsPage::CSolidsToolsOptionsPage()
    : ZVModelPage(QStringLiteral("Solids"), std::make_unique<ZVSolidsOptions>()) {
    Model().Load();
}

int CSolidsToolsOptionsPage::Register() {
    return ZVToolsOptionsSheet::RegisterPage(ZVToolsOptionsSheet::kSolidsTab, [](QString& title) {
        auto* page = new CSolidsToolsOptionsPage;
        title = page->Caption();
        return page;
    });
}

QCheckBox* CSolidsToolsOptionsPage::Check(int id, const char* text) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    box->setObjectName(QString::number(id));
    AddControl(id, box);
    return box;
}

QRadioButton* CSolidsToolsOptionsPage::Radio(int id, const char* text) {
    auto* radio = new QRadioButton(QString::fromLatin1(text), this);
    radio->setObjectName(QString::number(id));
    AddControl(id, radio);
    return radio;
}

QLineEdit* CSolidsToolsOptionsPage::Edit(int id) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    AddControl(id, edit);
    return edit;
}

// Reading first stores whatever else the user has changed, because ToControls afterwards rewrites
// every control from the options. The check's new state is passed to the reaction, which may alter
// related settings; the enabling rules are applied last, on the values now shown.
void CSolidsToolsOptionsPage::Handle(void (ZVSolidsOptions::*react)(bool), int checkId) {
    (void)FromControls();
    (Options().*react)(Find<QAbstractButton>(this, checkId)->isChecked());
    ToControls();
    ApplyEnabling();
}

void CSolidsToolsOptionsPage::BuildControls() {
    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each pair of radios needs its own group. Radio buttons with the same parent otherwise
    // exclude one another, so choosing a spline flowline mode would clear the faceting choice.
    auto* facetGroup = new QButtonGroup(this);
    facetGroup->addButton(Radio(S::kFacetOnDemand, "Facet when a view needs it"), 0);
    facetGroup->addButton(Radio(S::kFacetAlways, "Facet every solid"), 1);
    grid->addWidget(Find<QWidget>(this, S::kFacetOnDemand), row, 0);
    grid->addWidget(Find<QWidget>(this, S::kFacetAlways), row++, 1);
    grid->addWidget(Check(S::kSaveFacets, "Save the facets"), row, 0);
    grid->addWidget(Check(S::kLateLoading, "Load solids when needed"), row++, 1);
    // Two checks to a row: entry 5 lands at row + 2, column 1.
    for (std::size_t i = 0; i < std::size(kChecks); ++i)
        grid->addWidget(Check(kChecks[i].id, kChecks[i].text), row + static_cast<int>(i) / 2,
                        static_cast<int>(i) % 2);
    // Adding 1 before halving rounds an odd number up: 8 checks take 4 rows, and 9 would take 5.
    row += static_cast<int>(std::size(kChecks) + 1) / 2;
    grid->addWidget(Check(S::kOwnColours, "Solids in their own colours"), row++, 0);
    grid->addWidget(Check(S::kBeep, "Beep after seconds"), row, 0);
    grid->addWidget(Edit(S::kBeepSeconds), row++, 1);
    for (std::size_t i = 0; i < std::size(S::kCounts); ++i) {
        // Each count takes two columns, label then field, so a row holds two counts. For i = 3 the
        // label "Cylinder V" goes to row + 1, column 2, and its field to column 3.
        const int r = row + static_cast<int>(i) / 2, c = static_cast<int>(i) % 2 * 2;
        grid->addWidget(new QLabel(QString::fromLatin1(kCountTexts[i]), this), r, c);
        grid->addWidget(Edit(S::kCounts[i].control), r, c + 1);
    }
    // Ten counts, two to a row, fill five rows; this number must follow the table if its length
    // changes.
    row += 5;
    auto* spacing = new QButtonGroup(this);
    spacing->addButton(Radio(S::kSplineByCount, "Spline flowlines by count"), 0);
    spacing->addButton(Radio(S::kSplineBySpacing, "Spline flowlines by spacing"), 1);
    grid->addWidget(Find<QWidget>(this, S::kSplineByCount), row, 0);
    grid->addWidget(Find<QWidget>(this, S::kSplineBySpacing), row++, 1);
    auto* coarse = new QPushButton(QStringLiteral("Coarse"), this);
    coarse->setObjectName(QString::number(S::kCoarse));
    auto* defaults = new QPushButton(QStringLiteral("Defaults"), this);
    defaults->setObjectName(QString::number(S::kDefaults));
    grid->addWidget(coarse, row, 0);
    grid->addWidget(defaults, row++, 1);
    grid->setRowStretch(row, 1);

    // Both radios pass the state of kFacetAlways, so either click gives the whole choice: true for
    // every solid, false for on demand.
    for (int id : {S::kFacetOnDemand, S::kFacetAlways})
        connect(Find<QAbstractButton>(this, id), &QAbstractButton::clicked, this,
                [this] { Handle(&ZVSolidsOptions::SetAlwaysFacet, S::kFacetAlways); });
    connect(Find<QAbstractButton>(this, S::kSaveFacets), &QAbstractButton::clicked, this,
            [this] { Handle(&ZVSolidsOptions::SetSaveFacets, S::kSaveFacets); });
    // Shared by the Coarse and Defaults buttons. They are not registered with AddControl, so page
    // and model are marked as modified here. The controls are read before the counts are set, so
    // that edits elsewhere on the page survive the refresh by ToControls.
    const auto counts = [this](void (ZVSolidsOptions::*set)()) {
        SetModified(true);
        Model().SetModified(true);
        (void)FromControls();
        (Options().*set)();
        ToControls();
    };
    connect(coarse, &QPushButton::clicked, this, [counts] { counts(&ZVSolidsOptions::SetCoarseCounts); });
    connect(defaults, &QPushButton::clicked, this, [counts] { counts(&ZVSolidsOptions::SetDefaultCounts); });
}

void CSolidsToolsOptionsPage::ToControls() {
    C& c = Options().cfg;
    // Checking one radio is enough, as its group clears the other.
    Find<QRadioButton>(this, c.bAlwaysFacet ? S::kFacetAlways : S::kFacetOnDemand)->setChecked(true);
    Find<QCheckBox>(this, S::kSaveFacets)->setChecked(c.bSaveFacets != 0);
    Find<QCheckBox>(this, S::kLateLoading)->setChecked(c.bLateLoading != 0);
    for (const PlainCheck& k : kChecks) Find<QCheckBox>(this, k.id)->setChecked(c.*k.member != 0);
    // Stored inverted: UseSysColor 1 shows an empty box, and FromControls turns an empty box back
    // into 1.
    Find<QCheckBox>(this, S::kOwnColours)->setChecked(c.UseSysColor == 0);
    Find<QCheckBox>(this, S::kBeep)->setChecked(c.bBeep != 0);
    Find<QRadioButton>(this, c.SplineSpacing ? S::kSplineBySpacing : S::kSplineByCount)->setChecked(true);
    ZVDataExchange dx(this, false);
    int seconds = c.nBeepSeconds;
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kBeepSeconds), seconds, 0, S::kMaxBeepSeconds);
    // The same limits apply here and in FromControls, both taken from the table row of the count.
    for (const S::Count& k : S::kCounts) {
        int v = c.*k.member;
        DDX_Calc_Text(&dx, Find<QLineEdit>(this, k.control), v, k.min, k.max);
    }
}

// The checks and radios are stored before the number fields are parsed, so they reach the options
// even when the result is false; Handle ignores the result and relies on that. Flags are written
// as 0 or 1, so another non-zero value in the configuration comes back as 1.
bool CSolidsToolsOptionsPage::FromControls() {
    C& c = Options().cfg;
    c.bAlwaysFacet = Find<QRadioButton>(this, S::kFacetAlways)->isChecked() ? 1 : 0;
    c.bSaveFacets = Find<QCheckBox>(this, S::kSaveFacets)->isChecked() ? 1 : 0;
    c.bLateLoading = Find<QCheckBox>(this, S::kLateLoading)->isChecked() ? 1 : 0;
    for (const PlainCheck& k : kChecks) c.*k.member = Find<QCheckBox>(this, k.id)->isChecked() ? 1 : 0;
    c.UseSysColor = Find<QCheckBox>(this, S::kOwnColours)->isChecked() ? 0 : 1;
    c.bBeep = Find<QCheckBox>(this, S::kBeep)->isChecked() ? 1 : 0;
    c.SplineSpacing = Find<QRadioButton>(this, S::kSplineBySpacing)->isChecked() ? 1 : 0;
    ZVDataExchange dx(this, true);
    int seconds = c.nBeepSeconds;
    DDX_Calc_Text(&dx, Find<QLineEdit>(this, S::kBeepSeconds), seconds, 0, S::kMaxBeepSeconds);
    c.nBeepSeconds = seconds;
    for (const S::Count& k : S::kCounts) {
        // Starts from the stored count and goes through an int, the type the exchange works on
        // here, before it is written back to the member.
        int v = c.*k.member;
        DDX_Calc_Text(&dx, Find<QLineEdit>(this, k.control), v, k.min, k.max);
        c.*k.member = v;
    }
    // One exchange object serves the seconds and all the counts, so this single test covers every
    // number field.
    return !dx.Failed();
}
