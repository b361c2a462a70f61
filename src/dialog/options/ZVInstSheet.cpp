// ZVInstSheet: the drawing-view sheet's window.
#include "dialog/options/ZVInstSheet.h"

#include "base/ZVNumText.h"
#include "dialog/framework/ZVScriptedDialog.h"

#include "dialog/dialogs/ZVAttrPage.h"
#include "entities/drawing/ZVDrawInst.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {
// Resource ids: the rendering names in one text separated by '|', and the yes/no question OnOk
// asks about tagged entities.
constexpr unsigned kRenderingNames = 10821, kDeleteTagged = 10697;

// One attribute page per line kind. Pages are stored by `kind`, so the order of the table decides
// just the order of the tabs.
struct LinePageLook {
    ZVDrawInst::LineKind kind;
    const char* settings;  // where a new view's choices are remembered
    const char* title;
};
constexpr LinePageLook kLinePages[] = {
    {ZVDrawInst::Visible, "PHLVis", "Visible"},
    {ZVDrawInst::Hidden, "PHLHid", "Hidden"},
    {ZVDrawInst::Exterior, "PHLExt", "Exterior"},
    {ZVDrawInst::VisibleTangent, "PHLVisTan", "Visible Tangent"},
    {ZVDrawInst::HiddenTangent, "PHLHidTan", "Hidden Tangent"},
};
constexpr unsigned char kHiddenStyle = 2;  // dashed

// Sets the control id as the object name and hands the widget back, so that creating and naming
// fit in one expression.
template <typename T>
T* Named(T* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}
}  // namespace

// Edits an existing view. The controls and line pages must exist before Fill writes to them; with
// a null `inst` they are built but not filled.
ZVInstSheet::ZVInstSheet(ZVDrawInst* inst, QWidget* parent)
    : QDialog(parent), doc_(inst ? inst->GetDocument() : nullptr), inst_(inst) {
    Build(ZVWinApp::LoadString(kEditCaption));
    BuildLinePages(false);
    if (inst_) Fill(ZVInstSheetRules::ValuesOf(*inst_), false);
}

// Describes a view still to be made, so inst_ is not set here, which is how OnOk tells the two
// uses apart. Values the defaults do not carry, such as name, rotation and scale, keep what a
// fresh Values holds.
ZVInstSheet::ZVInstSheet(ZVPartDoc* doc, const ZVDrawInstCommands::NewViewDefaults& d, QWidget* parent)
    : QDialog(parent), doc_(doc) {
    Build(ZVWinApp::LoadString(kNewCaption));
    BuildLinePages(true);
    ZVInstSheetRules::Values v;
    v.rendering = d.rendering;
    // The sheet works with the position in the thread list, not the rendering number;
    // WriteDefaults converts it back.
    v.threadIndex = ZVInstSheetRules::ThreadIndexOf(d.threadRendering);
    v.curveResolution = d.curveResolution;
    v.preciseDisplay = d.preciseDisplay;
    v.preciseOutput = d.preciseOutput;
    v.includeAll = d.modelDetails;
    v.drawBorder = d.drawBorder;
    v.tangentLines = d.tangentLines;
    Fill(v, true);
}

// Creates the controls and their connections but sets no view's values; Fill does that afterwards
// with the connections live.
void ZVInstSheet::Build(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
    tabs_ = new QTabWidget(this);

    auto* general = new QWidget(tabs_);
    auto* form = new QFormLayout(general);
    views_ = Named(new QListWidget(general), kViews);
    name_ = Named(new QLineEdit(general), kName);
    rotation_ = Named(new QDoubleSpinBox(general), kRotation);
    rotation_->setRange(-1e6, 1e6);
    rotation_->setDecimals(6);
    scale_ = Named(new QDoubleSpinBox(general), kScale);
    scale_->setRange(1e-8, 1e8);
    // The lower bound needs all eight decimals: with fewer, 1e-8 would round to 0.
    scale_->setDecimals(8);
    rendering_ = Named(new QComboBox(general), kRendering);
    std::string names = ZVWinApp::LoadString(kRenderingNames);
    // The renderings offered, each item holding its value: 0-7 and 9 by their names, as the
    // rendering command offers them. Rendering 8 is not offered (Fill adds it for a view that has it).
    std::vector<std::string> lines;
    // Takes off one name per turn: "A|B|C" gives A, B and C. When no '|' is left, substr takes the
    // rest and the emptied text ends the loop.
    for (std::size_t at; !names.empty();) {
        at = names.find('|');
        lines.push_back(names.substr(0, at));
        names = at == std::string::npos ? std::string() : names.substr(at + 1);
    }
    // The ninth name, at index 8, carries the value 9. Index and value differ from there on, so
    // the rendering has to be read from the item data.
    for (std::size_t line = 0; line < lines.size() && line <= 8; ++line)
        rendering_->addItem(QString::fromStdString(lines[line]), line < 8 ? static_cast<int>(line) : 9);
    thread_ = Named(new QComboBox(general), kThread);
    // "None" is index 0, so a number's index is one more than the number shown: "0" is index 1 and
    // "4" is index 5.
    for (const char* t : {"None", "0", "1", "2", "3", "4"}) thread_->addItem(QString::fromUtf8(t));
    includeAll_ = Named(new QCheckBox(general), kIncludeAll);
    drawBorder_ = Named(new QCheckBox(general), kDrawBorder);
    tangent_ = Named(new QCheckBox(general), kTangent);
    form->addRow(views_);
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Rotation"), rotation_);
    form->addRow(QStringLiteral("Scale"), scale_);
    form->addRow(QStringLiteral("Rendering"), rendering_);
    form->addRow(QStringLiteral("Threads"), thread_);
    form->addRow(QStringLiteral("All model geometry"), includeAll_);
    form->addRow(QStringLiteral("Border"), drawBorder_);
    form->addRow(QStringLiteral("Tangent lines"), tangent_);
    tabs_->addTab(general, QStringLiteral("General"));

    auto* hidden = new QWidget(tabs_);
    auto* hiddenLayout = new QVBoxLayout(hidden);
    // Radio buttons exclude each other within one parent, so the two pairs need separate group
    // boxes to stay independent.
    auto* display = new QGroupBox(hidden);
    auto* displayLayout = new QVBoxLayout(display);
    displayOff_ = Named(new QRadioButton(QStringLiteral("Graphics"), display), kDisplayOff);
    displayOn_ = Named(new QRadioButton(QStringLiteral("Precise"), display), kDisplayOn);
    displayLayout->addWidget(displayOff_);
    displayLayout->addWidget(displayOn_);
    auto* method = new QGroupBox(hidden);
    auto* methodLayout = new QVBoxLayout(method);
    precise_ = Named(new QRadioButton(QStringLiteral("Precise output"), method), kPrecise);
    other_ = Named(new QRadioButton(QStringLiteral("Curves"), method), kOther);
    curveRes_ = Named(new QSpinBox(method), kCurveRes);
    // A value outside 10 to 80 is pulled to the nearer end when Fill sets it, and Values then
    // returns that end.
    curveRes_->setRange(10, 80);
    methodLayout->addWidget(precise_);
    methodLayout->addWidget(other_);
    methodLayout->addWidget(curveRes_);
    hiddenLayout->addWidget(display);
    hiddenLayout->addWidget(method);
    tabs_->addTab(hidden, QStringLiteral("Hidden Lines"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The sheet closes with OK only once OnOk has taken the values; otherwise it stays open for
    // the user to correct them.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (OnOk()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(rendering_, &QComboBox::currentIndexChanged, this, [this](int) { ApplyRenderingRule(); });
    connect(precise_, &QRadioButton::toggled, this, [this](bool) { ApplyMethodRule(); });
    // Picking a view replaces whatever is in the name field with the view's name. Row -1, meaning
    // no selection, is ruled out before the cast to an unsigned index.
    connect(views_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
            name_->setText(QString::fromStdString(rows_[static_cast<std::size_t>(row)].name));
    });
    connect(views_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (OnOk()) accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
}

// Adds the attribute pages. A new view's pages are tied to a settings section, while an existing
// view's pages take their state from the view and are given no section here.
void ZVInstSheet::BuildLinePages(bool creating) {
    for (const LinePageLook& look : kLinePages) {
        auto* page = new ZVAttrPage(0, doc_, "", tabs_);
        page->SetFillShown(false);
        if (creating) {
            page->SetRegistryName(look.settings);
            // Hidden lines are dashed until a choice of the user's is remembered for new views.
            const bool hidden = look.kind == ZVDrawInst::Hidden || look.kind == ZVDrawInst::HiddenTangent;
            const std::string section = ZVAttrRules::SettingsSection(look.settings);
            // The default of -1 tells a missing setting from a stored 0, which is a remembered
            // choice and must not be overridden.
            if (hidden && ZVWinApp::GetSetting(section.c_str(), "SetStyle", -1) == -1) {
                page->Values().setStyle = true;
                page->Values().style = ZVAttrRules::StyleIndex(kHiddenStyle);
            }
        } else if (inst_) {
            // An existing view's pages start from what the view holds; unset stays unset.
            page->SetAttribs(inst_->GetLineAttrib(look.kind));
            page->Values().levelText = inst_->GetLineLevel(look.kind);
            // An empty level text stands for no level chosen; ApplyLinePages writes an empty text
            // back in that case, so an untouched page keeps this state.
            page->Values().setLevel = !page->Values().levelText.empty();
        }
        linePages_[static_cast<std::size_t>(look.kind)] = page;
        tabs_->addTab(page, QString::fromLatin1(look.title));
    }
    // An attribute page builds its controls when first shown: the sheet grows to hold them.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int) {
        // Activating the layout first brings sizeHint up to date with the new controls. expandedTo
        // can only enlarge, so a sheet the user has made bigger does not shrink.
        if (layout()) layout()->activate();
        resize(size().expandedTo(sizeHint()));
    });
}

// Runs after the general values are settled: from OnOk for an existing view, from CreateDrawInst
// for a new one.
void ZVInstSheet::ApplyLinePages(ZVDrawInst& inst) const {
    for (const LinePageLook& look : kLinePages) {
        ZVAttrPage* page = linePages_[static_cast<std::size_t>(look.kind)];
        (void)page->OnApply();  // takes in what the controls hold and remembers a new view's choices
        // The page writes into a copy of what the view holds now, not into a blank ZVAttrib, and
        // the copy is then stored as a whole.
        ZVAttrib attrib = inst.GetLineAttrib(look.kind);
        page->GetAttribs(attrib);
        inst.SetLineAttrib(look.kind, attrib);
        inst.SetLineLevel(look.kind, page->Values().setLevel ? page->GetLevelString() : std::string());
    }
}

void ZVInstSheet::Fill(const ZVInstSheetRules::Values& v, bool creating) {
    if (doc_) rows_ = ZVInstSheetRules::ViewRows(*doc_);
    {
        // Filling the list can change the current row, and the row handler would then overwrite
        // the name field. An existing view starts with no row chosen, so Values reports a view
        // only if the user picks one.
        const QSignalBlocker quiet(views_);
        for (const ZVInstSheetRules::ViewRow& row : rows_) views_->addItem(QString::fromStdString(row.text));
        views_->setCurrentRow(-1);
    }
    name_->setText(QString::fromStdString(v.name));
    // Signals are live again here, so selecting the first row puts that view's name in the field.
    // It has to follow the setText above, which would otherwise wipe it out.
    if (creating && !rows_.empty()) views_->setCurrentRow(0);
    rotation_->setValue(v.rotationDegrees);
    scale_->setValue(v.scale);
    includeAll_->setChecked(v.includeAll);
    drawBorder_->setChecked(v.drawBorder);
    tangent_->setChecked(v.tangentLines);
    SetRendering(v.rendering);
    thread_->setCurrentIndex(v.threadIndex);
    (v.preciseDisplay ? displayOn_ : displayOff_)->setChecked(true);
    (v.preciseOutput ? precise_ : other_)->setChecked(true);
    curveRes_->setValue(v.curveResolution);
    // The change signals stay silent when a control already had the value being set, so both rules
    // are run once by hand.
    ApplyRenderingRule();
    ApplyMethodRule();
}

void ZVInstSheet::SetScale(double scale) {
    // A NaN, infinite, zero or negative scale is dropped and the present one stays. A usable one
    // beyond the range is clamped by the spin box: 1e9 becomes 1e8.
    if (std::isfinite(scale) && scale > 0.0) scale_->setValue(scale);
}

void ZVInstSheet::SetRendering(int rendering) {
    // Searches the item data, not the index. With the nine names loaded, 9 is found at index 8,
    // while 8 is missing and gets appended at index 9. Numbers outside 0 to 9 leave the selection
    // as it is.
    int at = rendering_->findData(rendering);
    if (at < 0 && rendering >= 0 && rendering <= 9) {
        // A view stored with a rendering the list does not offer keeps it, shown by its number.
        rendering_->addItem(QString::number(rendering), rendering);
        at = rendering_->count() - 1;
    }
    if (at >= 0) rendering_->setCurrentIndex(at);
}

int ZVInstSheet::Rendering() const {
    // No selection counts as rendering 0.
    return rendering_->currentIndex() < 0 ? 0 : rendering_->currentData().toInt();
}

// Only enables or greys the controls. A greyed one keeps its value, and Values still reads it.
void ZVInstSheet::ApplyRenderingRule() {
    const ZVInstSheetRules::Enabled on = ZVInstSheetRules::RenderingRule(Rendering());
    thread_->setEnabled(on.threadRendering);
    tangent_->setEnabled(on.tangentLines);
}

void ZVInstSheet::ApplyMethodRule() {
    // The resolution belongs to the curves method, so it is greyed while precise output is
    // checked.
    curveRes_->setEnabled(!precise_->isChecked());
}

ZVInstSheetRules::Values ZVInstSheet::Values() const {
    ZVInstSheetRules::Values v;
    v.name = name_->text().toStdString();
    const int row = views_->currentRow();
    // Reports the view's number, not its row; without a chosen row `view` stays as a fresh Values
    // has it.
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
        v.view = rows_[static_cast<std::size_t>(row)].number;
    v.rotationDegrees = rotation_->value();
    v.scale = scale_->value();
    v.includeAll = includeAll_->isChecked();
    v.drawBorder = drawBorder_->isChecked();
    v.tangentLines = tangent_->isChecked();
    v.rendering = Rendering();
    v.threadIndex = thread_->currentIndex();
    v.preciseDisplay = displayOn_->isChecked();
    v.preciseOutput = precise_->isChecked();
    v.curveResolution = curveRes_->value();
    return v;
}

// Writes the sheet into an existing view; false means the values were refused. For a new view
// there is nothing to write to yet, so it just agrees, and CreateDrawInst reads the controls after
// the sheet has closed.
bool ZVInstSheet::OnOk() {
    if (!inst_) return true;
    const ZVInstSheetRules::Values v = Values();
    bool agreed = false;
    // Asked only when a view was picked and the drawing view has tagged entities. Answering No
    // does not stop here: the answer goes to Apply, whose result decides.
    if (v.view && inst_->HasTaggedEntities())
        agreed = ZVWinApp::MessageBoxFormat(ZVMB::YesNo, kDeleteTagged) == ZVID::Yes;
    // Comes before the line pages, so a refusal returns without touching the view's line
    // attributes and levels.
    if (!ZVInstSheetRules::Apply(*inst_, v, agreed)) return false;
    ApplyLinePages(*inst_);
    return true;
}

// Installs this sheet as both the new-view sheet and the edit sheet of drawing views.
void ZVInstSheet::Register() {
    ZVDrawInstCommands::SetNewViewSheet(
        [](ZVPartDoc& doc, ZVDrawInstCommands::NewViewDefaults& defaults, double scale) -> std::optional<ZVDrawInst*> {
            ZVInstSheet sheet(&doc, defaults);
            // Has to follow the constructor, whose Fill sets a scale of its own.
            sheet.SetScale(scale);
            // An empty optional means the user cancelled, which differs from a null pointer inside
            // it: OK was given but no view was made.
            if (sheet.DoModal() != IDOK) return std::nullopt;
            sheet.WriteDefaults(defaults);
            return sheet.CreateDrawInst();
        });
    ZVDrawInst::SetEditSheet([](ZVDrawInst& inst) {
        ZVInstSheet sheet(&inst);
        return sheet.DoModal() == IDOK;
    });
}

// Lets a script answer in place of the user: when Play yields a result, the window's own modal
// loop is skipped. DoModal comes through here, so new and edited views can both be scripted.
int ZVInstSheet::exec() {
    ZVScriptedDialog scripted;
    scripted.setField = [this](const std::string& name, const std::string& value, std::string& why) {
        return SetScriptField(name, value, why);
    };
    scripted.button = [this](const std::string& button) {
        if (button == "cancel") return static_cast<int>(QDialog::Rejected);
        // -1 is neither Accepted (1) nor Rejected (0), so it marks a button the sheet does not
        // handle.
        if (button != "ok") return -1;
        // Refused values keep the sheet from closing with OK, as for the user.
        return OnOk() ? static_cast<int>(QDialog::Accepted) : static_cast<int>(QDialog::Rejected);
    };
    if (const std::optional<int> played = scripted.Play(*this)) return *played;
    return QDialog::exec();
}

// Sets one control from a script's text. A known field with an unusable value drops out of the
// chain to the "refused" message, while an unknown name gets its own. A field added here must also
// join the name list in the last branch, or its bad values would be reported as an unknown field.
bool ZVInstSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<double> number = zv::ParseDouble(value);
    // Fields that take whole numbers test this first, so that 2.5 is refused and not cut to 2.
    const bool whole = number && *number == std::floor(*number);
    if (name == "view") {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i].name == value || (whole && rows_[i].number == static_cast<unsigned>(*number))) {
                // Selecting another row also fills in that view's name, so a script that wants its
                // own name has to set `name` after `view`.
                views_->setCurrentRow(static_cast<int>(i));
                return true;
            }
    } else if (name == "name") {
        name_->setText(QString::fromStdString(value));
        return true;
    } else if (name == "scale" && number && *number >= scale_->minimum() && *number <= scale_->maximum()) {
        // The range is tested beforehand because the spin box would clamp without a word:
        // scale=1e9 is refused and does not become 1e8.
        scale_->setValue(*number);
        return true;
    } else if (name == "rotation" && number && *number >= rotation_->minimum() && *number <= rotation_->maximum()) {
        rotation_->setValue(*number);
        return true;
    } else if (name == "rendering" && whole && rendering_->findData(static_cast<int>(*number)) >= 0) {
        // Unlike SetRendering, a script cannot add an item: 8 is taken only when the list already
        // holds it.
        rendering_->setCurrentIndex(rendering_->findData(static_cast<int>(*number)));
        return true;
    } else if (name == "border" && whole && (*number == 0 || *number == 1)) {
        drawBorder_->setChecked(*number == 1);
        return true;
    } else if (name != "view" && name != "name" && name != "scale" && name != "rotation" && name != "rendering" &&
               name != "border") {
        why = "the drawing-view sheet has no field " + name;
        return false;
    }
    why = "the drawing-view sheet refused " + name + "=" + value;
    return false;
}

int ZVInstSheet::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Makes the view from the controls' present state. The result is null without a document or when
// the rules make no view, and the line pages are then not applied.
ZVDrawInst* ZVInstSheet::CreateDrawInst() const {
    ZVDrawInst* inst = doc_ ? ZVInstSheetRules::CreateDrawInst(*doc_, Values()) : nullptr;
    if (inst) ApplyLinePages(*inst);
    return inst;
}

// The reverse of the new-view constructor. A field added to one has to be added to the other, or
// the choice is lost before the next new view. Name, rotation and scale are not carried over.
void ZVInstSheet::WriteDefaults(ZVDrawInstCommands::NewViewDefaults& d) const {
    const ZVInstSheetRules::Values v = Values();
    d.rendering = v.rendering;
    d.threadRendering = ZVInstSheetRules::ThreadRenderingOf(v.threadIndex);
    d.curveResolution = v.curveResolution;
    d.preciseDisplay = v.preciseDisplay;
    d.preciseOutput = v.preciseOutput;
    d.modelDetails = v.includeAll;
    d.drawBorder = v.drawBorder;
    d.tangentLines = v.tangentLines;
}
