/*
 * Builds and runs the two tabbed edit sheets, one for a section view and one for its cutting-plane
 * line. Widget handlers pass each change to a page model, or for solids straight to the view, and
 * mostly call Show, which rewrites the widgets from the current state, so a refused value
 * disappears from its field. Input scripts go through SetScriptField to the same models. Closing
 * with OK goes through done, which initialises the model pages and applies all pages, and leaves
 * the sheet open when one refuses. The pick methods step out of the dialog to the main window and
 * come back with an event code, 0 meaning that the pick is used.
 */
#include "dialog/detailing/sections/ZVSectionViewEditSheets.h"

#include "dialog/detailing/sections/ZVSectionViewLabelFormatPage.h"

#include "base/ZVNumText.h"
#include "app/commands/ZVSectionViewAnims.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVMainFrameCore.h"
#include "create/sections/ZVSectionViewCommand.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/detailing/sections/ZVCuttingPlaneLinePreview.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "dialog/framework/ZVTempEnable.h"
#include "dialog/options/ZVSubAttrPage.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/solids/ZVSolid.h"
#include "entities/text/ZVNote.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <string>

namespace {

// Twelve digits matter because Show writes this text into fields whose editingFinished handler
// parses it back into the model. With six digits, 1234.5678 would return as 1234.57 after the user
// merely passed through the field.
QString Num(double v) {
    return QString::number(v, 'g', 12);
}

// A coordinate of the positions list: six significant digits.
std::string Short(double v) {
    return QString::number(v, 'g', 6).toStdString();
}

// Gives null for an entity without a document context, so the pick methods test the result before
// they use it.
ZVPartDoc* PartOf(ZVEntity& entity) {
    ZVDocumentContext* doc = entity.GetDocumentContext();
    return doc ? doc->PartDocument() : nullptr;
}

std::string Caption(ZVEntity& entity) {
    return ZVWinApp::FormatString(ZVSectionViewEditSheet::kCaption, {entity.GetTypeString()});
}

// A flag field of an input script: 0 or 1.
bool Flag(const std::string& name, const std::string& value, bool& out, std::string& why) {
    if (value != "0" && value != "1") {
        why = name + " takes 0 or 1, not \"" + value + "\"";
        return false;
    }
    out = value == "1";
    return true;
}

// A number field of an input script, handed to a setter that may refuse it.
template <class Set>
bool Number(const std::string& name, const std::string& value, Set set, std::string& why) {
    // The setter runs only when the text parses; both kinds of failure give the script the same
    // message.
    const std::optional<double> v = zv::ParseDouble(value);
    if (!v || !set(*v)) {
        why = name + " does not take \"" + value + "\"";
        return false;
    }
    return true;
}

}  // namespace

namespace {

QWidget* MainWindow() {
    ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    return frame ? dynamic_cast<QWidget*>(&frame->Window()) : nullptr;
}

// Pages that apply through their models, at the place they have in the sheet's tab order.
class ModelPage : public ZVPropertyPage {
public:
    ModelPage(const QString& caption, std::function<bool()> apply) : ZVPropertyPage(caption), apply_(std::move(apply)) {}
    bool OnApply() override { return apply_(); }

private:
    std::function<bool()> apply_;
};

// `index` selects which of the entity's attribute sets the page edits. The callers use the same
// number to choose the tab name and the settings key, so the three have to stay in step.
ZVSubAttrPage* AttribPage(ZVPartDoc* doc, const char* settings, ZVEntity& entity, int index) {
    auto* page = new ZVSubAttrPage(0, doc, settings);
    page->SetEntity(&entity, true, index);
    page->SetLevelShown(false);
    page->SetFillShown(false);
    return page;
}

}  // namespace

// ---- the section view's sheet

ZVSectionViewEditSheet::ZVSectionViewEditSheet(ZVSectionView& view, QWidget* parent)
    : ZVStickySheet(Caption(view).c_str(), "SectionViewEdit", parent),
      view_(view),
      viewModel_(&view, false, PartOf(view) && PartOf(view)->InLayoutMode()),
      formatModel_(&view, view.GetCuttingPlaneLine()) {
    // The label formats are loaded into the model before the format page is built on it and before
    // the first Show.
    ZVNoteAttrib first, second;
    ZVSectionViewLabelFormatPageModel::LoadedFormats(&view, view.GetCuttingPlaneLine(), first, second);
    formatModel_.SetLabelFormats(first, second);

    // The function given to the page runs from done, through ApplyPages. Returning false makes
    // done return early, which is what keeps the sheet open.
    auto* page = new ModelPage(QString::fromStdString(ZVWinApp::LoadString(kTypeName)), [this] {
        // A typed scale that gives no scale keeps the sheet open with the scale it had.
        if (!viewModel_.TakeScaleText()) {
            Show();
            return false;
        }
        viewModel_.OnApply();
        return true;
    });
    auto* form = new QFormLayout(page);
    showLabels_ = new QCheckBox(QStringLiteral("Show labels"), page);
    form->addRow(showLabels_);
    title_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Title"), title_);
    projected_ = new QCheckBox(QStringLiteral("Projected location"), page);
    form->addRow(projected_);
    scale_ = new QComboBox(page);
    scale_->setEditable(true);
    for (const char* s : {"1:1", "1:2", "1:4", "1:10", "2:1", "4:1", "10:1"}) scale_->addItem(QString::fromLatin1(s));
    form->addRow(QStringLiteral("Scale"), scale_);
    partial_ = new QCheckBox(QStringLiteral("Partial view"), page);
    form->addRow(partial_);
    hlr_ = new QCheckBox(QStringLiteral("Remove hidden lines"), page);
    form->addRow(hlr_);
    tangent_ = new QCheckBox(QStringLiteral("Tangent lines"), page);
    form->addRow(tangent_);
    hatches_ = new QCheckBox(QStringLiteral("Draw hatches"), page);
    form->addRow(hatches_);
    spacing_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Hatch spacing"), spacing_);
    solids_ = new QListWidget(page);
    form->addRow(QStringLiteral("Solids"), solids_);
    pickCut_ = new QPushButton(QStringLiteral("Pick Solids to Cut"), page);
    pickOthers_ = new QPushButton(QStringLiteral("Pick Other Solids"), page);
    auto* remove = new QPushButton(QStringLiteral("Remove"), page);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {pickCut_, pickOthers_, remove}) buttons->addWidget(b);
    form->addRow(buttons);
    connect(pickCut_, &QPushButton::clicked, this, [this] { PickSolids(false); });
    connect(pickOthers_, &QPushButton::clicked, this, [this] { PickSolids(true); });

    // The handlers listen to clicked, textEdited and activated, which Qt sends for user actions
    // and not for setChecked, setText or setEditText. Show can therefore set these widgets without
    // starting their handlers again.
    connect(showLabels_, &QCheckBox::clicked, this, [this](bool on) {
        viewModel_.SetShowLabels(on);
        Show();
    });
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& t) { viewModel_.SetTitle(t.toStdString()); });
    connect(projected_, &QCheckBox::clicked, this, [this](bool on) {
        viewModel_.SetProjected(on);
        Show();
    });
    // The result is ignored because Show follows in either case and puts the model's scale text
    // into the box.
    connect(scale_, &QComboBox::activated, this, [this](int index) {
        (void)viewModel_.ChooseScale(scale_->itemText(index).toStdString());
        Show();
    });
    // Unlike the other signals, editTextChanged also fires when Show calls setEditText. The
    // comparison stops that echo, so the model's own text is not handed back to it as something
    // the user typed.
    connect(scale_, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t.toStdString() != viewModel_.ScaleText()) viewModel_.TypeScale(t.toStdString());
    });
    connect(partial_, &QCheckBox::clicked, this, [this](bool on) { viewModel_.SetPartial(on); });
    connect(hlr_, &QCheckBox::clicked, this, [this](bool on) {
        viewModel_.SetDrawHLR(on);
        Show();
    });
    connect(tangent_, &QCheckBox::clicked, this, [this](bool on) { viewModel_.SetTangentLines(on); });
    connect(hatches_, &QCheckBox::clicked, this, [this](bool on) {
        viewModel_.SetDrawHatches(on);
        Show();
    });
    // The value is judged when editing ends, not at each key, so a half-typed number such as "0."
    // is not refused on the way. On a refusal Show puts the old spacing back.
    connect(spacing_, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> v = zv::ParseDouble(spacing_->text().toStdString());
        if (!v || !viewModel_.SetHatchSpacing(*v)) QApplication::beep();
        Show();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // Rows follow the order in which Show fills the list: first the cut solids, then the
        // others. With two cut solids, row 1 is the second cut one and row 3 gives k = 1, the
        // second of the others. Without a current row the value is -1 and nothing happens.
        const int row = solids_->currentRow();
        if (row < 0) return;
        const std::vector<ZVSolid*> cut = view_.GetSectionedSolids();
        if (static_cast<std::size_t>(row) < cut.size()) {
            view_.RemoveSectionedSolid(cut[static_cast<std::size_t>(row)]);
        } else {
            std::vector<ZVSolid*> others = view_.GetOtherSolids();
            const std::size_t k = static_cast<std::size_t>(row) - cut.size();
            if (k < others.size()) others.erase(others.begin() + static_cast<std::ptrdiff_t>(k));
            view_.SetOtherSolids(others);
        }
        viewModel_.SetPartial(viewModel_.Partial());  // marks the page for a new cut
        Show();
    });
    mainPage_ = page;
    AddPage(page, page->Caption());

    ZVPartDoc* doc = PartOf(view);
    const char* names[] = {"Visible Edges", "Exterior Edges", "Hatches"};
    const char* settings[] = {"SectionViewVisible", "SectionViewExterior", "SectionViewHatch"};
    // The index ties together the tab name, the settings key and the view's attribute set, so
    // reordering one array alone would make a page edit the wrong lines.
    for (int index = 0; index < 3; ++index) {
        ZVSubAttrPage* sub = AttribPage(doc, settings[index], view, index);
        // Hatches are drawn in their pattern's own dashes: only their width is offered.
        if (index == 2) sub->SetStyleAllowed(false);
        attribPages_.push_back(sub);
        AddPage(sub, QString::fromLatin1(names[index]));
    }
    formatPage_ = new ZVSectionViewLabelFormatPage(formatModel_);
    AddPage(formatPage_, formatPage_->Caption());
    // Show uses every widget of the main page without a null test, so it may run only after they
    // are all created; formatPage_ is the one it checks.
    Show();
}

void ZVSectionViewEditSheet::PickSolids(bool others) {
    // `solids` is a working copy that the pick starts from and changes. The view receives it only
    // at the end, so a pick that is given up leaves the view's lists as they were.
    std::vector<ZVSolid*> solids = others ? view_.GetOtherSolids() : view_.GetSectionedSolids();
    // While the other solids are picked, the cut ones are passed as locked; while the cut solids
    // are picked, nothing is locked.
    const std::vector<ZVSolid*> locked = others ? view_.GetSectionedSolids() : std::vector<ZVSolid*>();
    int event = 0;
    // A picker_ set from outside replaces the pick on screen. The sheet then never steps aside,
    // which is why the ReturnToDialog step below is left out for it as well.
    if (picker_) {
        event = picker_(others, solids, locked);
    } else {
        ZVPartDoc* doc = PartOf(view_);
        if (doc == nullptr) return;
        // `aside` lives only to the end of this block, so its destructor has run before
        // ReturnToDialog deals with the event.
        ZVTempEnable aside(MainWindow(), this);
        event = ZVSectionViewCommand::PickSolids(*doc, view_, others, solids, locked);
    }
    if (!picker_ && !ZVTempEnable::ReturnToDialog(*this, event)) return;
    if (event != 0) return;
    if (others)
        view_.SetOtherSolids(solids);
    else
        view_.SetSectionedSolids(solids);
    viewModel_.SetPartial(viewModel_.Partial());  // marks the page for a new cut
    Show();
}

// Brings every widget in line with the model and the view. Handlers that can change another field,
// or whose input can be refused, end with this call. The enabled states come from the model too,
// so a flag that switches another field on or off takes effect here.
void ZVSectionViewEditSheet::Show() {
    showLabels_->setChecked(viewModel_.ShowLabels());
    title_->setText(QString::fromStdString(viewModel_.Title()));
    title_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kTitle));
    projected_->setChecked(viewModel_.Projected());
    scale_->setEditText(QString::fromStdString(viewModel_.ScaleText()));
    scale_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kScale));
    partial_->setChecked(viewModel_.Partial());
    hlr_->setChecked(viewModel_.DrawHLR());
    tangent_->setChecked(viewModel_.TangentLines());
    tangent_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kTangent));
    hatches_->setChecked(viewModel_.DrawHatches());
    spacing_->setText(Num(viewModel_.HatchSpacing()));
    spacing_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kSpacing));
    // The list is rebuilt from the view each time. The row order, cut solids before others, is
    // what the Remove button relies on to find the solid behind a row.
    solids_->clear();
    const auto add = [this](ZVSolid* solid, const char* kind) {
        solids_->addItem(QStringLiteral("Solid %1\t%2").arg(solid->GetID()).arg(QString::fromLatin1(kind)));
    };
    for (ZVSolid* s : view_.GetSectionedSolids()) add(s, "cut");
    for (ZVSolid* s : view_.GetOtherSolids()) add(s, "other");
    // Clearing the list lost the current row, so the first one is selected again. An empty list
    // keeps row -1, which Remove ignores.
    if (solids_->count() > 0) solids_->setCurrentRow(0);
    if (formatPage_) formatPage_->Show();
}

// Both OK and Cancel end here. Only an accepted result applies the pages, and when one refuses,
// the early return skips the base class's done, so the dialog stays open.
void ZVSectionViewEditSheet::done(int result) {
    if (result == QDialog::Accepted) {
        // The model pages hold what an input script set even when they were never shown.
        mainPage_->InitOnce();
        static_cast<ZVPropertyPage*>(formatPage_)->InitOnce();
        if (!ZVPropertyPage::ApplyPages(*Pages())) return;
    }
    ZVStickySheet::done(result);
}

// The format page's fields are tried first, and `handled` tells whether the name was one of them,
// since a false result alone could also mean a bad value. Names known to neither go to the base
// class.
bool ZVSectionViewEditSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    bool handled = false;
    const bool formatOk = ZVSectionViewLabelFormatPage::ScriptField(formatModel_, name, value, why, handled);
    if (handled) {
        if (formatOk) Show();
        return formatOk;
    }
    bool on = false;
    if (name == "title") {
        viewModel_.SetTitle(value);
    } else if (name == "scale") {
        if (!viewModel_.ChooseScale(value)) {
            why = "scale does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "spacing") {
        // The number goes through the setter that the spacing field uses, so a script meets the
        // same limits as a user, with a message in `why` in place of the beep.
        if (!Number(name, value, [this](double v) { return viewModel_.SetHatchSpacing(v); }, why)) return false;
    } else if (name == "showlabels" || name == "projected" || name == "partial" || name == "hlr" ||
               name == "tangent" || name == "hatches") {
        if (!Flag(name, value, on, why)) return false;
        if (name == "showlabels") viewModel_.SetShowLabels(on);
        else if (name == "projected") viewModel_.SetProjected(on);
        else if (name == "partial") viewModel_.SetPartial(on);
        else if (name == "hlr") viewModel_.SetDrawHLR(on);
        else if (name == "tangent") viewModel_.SetTangentLines(on);
        else viewModel_.SetDrawHatches(on);
    } else {
        return ZVStickySheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}

// ---- the cutting-plane line's sheet

ZVCuttingPlaneLineEditSheet::ZVCuttingPlaneLineEditSheet(ZVCuttingPlaneLine& line, QWidget* parent)
    : ZVStickySheet(Caption(line).c_str(), "CuttingPlaneLineEdit", parent),
      line_(line),
      lineModel_(line, true, false),
      formatModel_(ZVSectionView::downcast(line.GetSectionView()), &line) {
    ZVNoteAttrib first, second;
    ZVSectionView* view = ZVSectionView::downcast(line.GetSectionView());
    ZVSectionViewLabelFormatPageModel::LoadedFormats(view, &line, first, second);
    // The line's labels are what this sheet edits: the second group starts from them.
    line.GetAttrib(static_cast<ZVTextAttrib&>(second));
    // The second group now holds the line's own text attributes over what LoadedFormats gave, so
    // this call has to stay after both steps.
    formatModel_.SetLabelFormats(first, second);

    // This page has no reason to refuse at OK: lengths and the label are checked when they are
    // entered, so the function returns true each time.
    auto* page = new ModelPage(QStringLiteral("Cutting-Plane Line"), [this] {
        lineModel_.OnApply();
        return true;
    });
    auto* form = new QFormLayout(page);
    label_ = new QLineEdit(page);
    label_->setMaxLength(2);
    form->addRow(QStringLiteral("Label"), label_);
    placement_ = new QComboBox(page);
    // The order of the items is the placement value itself: 0 is "Above", 1 "In line" and 2
    // "Below". Show and the script field "placement" use the same numbers.
    for (const char* s : {"Above", "In line", "Below"}) placement_->addItem(QString::fromLatin1(s));
    form->addRow(QStringLiteral("Text placement"), placement_);
    filled_ = new QCheckBox(QStringLiteral("Filled arrowheads"), page);
    form->addRow(filled_);
    arrow_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Arrowhead length"), arrow_);
    leader_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Leader length"), leader_);
    // The positions: each one's use and where it lies, attached to a location or free.
    positions_ = new QTreeWidget(page);
    positions_->setColumnCount(2);
    positions_->setHeaderLabels({QString::fromStdString(ZVWinApp::LoadString(kUseHeading)),
                                 QString::fromStdString(ZVWinApp::LoadString(kLocationHeading))});
    positions_->setRootIsDecorated(false);
    positions_->setMinimumHeight(120);
    positions_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    positions_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    form->addRow(QStringLiteral("Positions"), positions_);
    auto* buttons = new QHBoxLayout;
    pick_ = new QPushButton(QStringLiteral("Pick"), page);
    // The buttons are kept both as locals, which the selection handler below captures, and as
    // members, which Show needs to enable or disable them.
    auto* insert = insert_ = new QPushButton(QStringLiteral("Insert"), page);
    auto* remove = remove_ = new QPushButton(QStringLiteral("Remove"), page);
    buttons->addWidget(pick_);
    buttons->addWidget(insert);
    buttons->addWidget(remove);
    form->addRow(buttons);
    preview_ = new ZVCuttingPlaneLinePreview(line, true, page);
    form->addRow(preview_->Window());
    connect(pick_, &QPushButton::clicked, this, [this] { PickPosition(); });

    // Each edit is offered to the model at once. When it refuses the text, Show writes the line's
    // present label back over what was typed.
    connect(label_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (!lineModel_.TypeLabel(t.toStdString())) QApplication::beep();
        Show();
    });
    connect(placement_, &QComboBox::activated, this, [this](int i) { lineModel_.SetTextPlacement(i); });
    connect(filled_, &QCheckBox::clicked, this, [this](bool on) { lineModel_.SetFilled(on); });
    // Connects one length field to the model setter given as a member pointer. The inner function
    // copies `e` and `set`, since it runs long after this constructor's locals are gone.
    const auto length = [this](QLineEdit* e, bool (ZVCuttingPlaneLinePageModel::*set)(double)) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, set] {
            const std::optional<double> v = zv::ParseDouble(e->text().toStdString());
            if (!v || !(lineModel_.*set)(*v)) QApplication::beep();
            Show();
        });
    };
    length(arrow_, &ZVCuttingPlaneLinePageModel::SetArrowHeadLength);
    length(leader_, &ZVCuttingPlaneLinePageModel::SetLeaderLength);
    // Runs when the user moves to another row. With no item the selection becomes -1, which turns
    // Pick off; the model decides whether Insert and Remove are possible there.
    connect(positions_, &QTreeWidget::currentItemChanged, this, [this, insert, remove](QTreeWidgetItem* item) {
        lineModel_.Select(item ? positions_->indexOfTopLevelItem(item) : -1);
        pick_->setEnabled(lineModel_.Selected() >= 0);
        insert->setEnabled(lineModel_.CanInsert());
        remove->setEnabled(lineModel_.CanRemove());
        preview_->Refresh(lineModel_.Selected());
    });
    connect(insert, &QPushButton::clicked, this, [this] {
        if (!lineModel_.Insert()) QApplication::beep();
        Show();
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        if (!lineModel_.Remove()) QApplication::beep();
        Show();
    });
    mainPage_ = page;
    AddPage(page, page->Caption());

    ZVPartDoc* doc = PartOf(line);
    const char* names[] = {"Line", "Elbows", "Arrows", "Labels"};
    const char* settings[] = {"CuttingPlaneLine", "CuttingPlaneElbows", "CuttingPlaneArrows", "CuttingPlaneLabels"};
    for (int index = 0; index < 4; ++index) {
        // A skipped page does not shift the index: without "Elbows", "Arrows" still edits
        // attribute set 2 and "Labels" set 3.
        if (index == 1 && !line.Is_ISO_Like()) continue;
        ZVSubAttrPage* sub = AttribPage(doc, settings[index], line, index);
        attribPages_.push_back(sub);
        AddPage(sub, QString::fromLatin1(names[index]));
    }
    formatPage_ = new ZVSectionViewLabelFormatPage(formatModel_);
    AddPage(formatPage_, formatPage_->Caption());
    Show();
}

ZVCuttingPlaneLineEditSheet::~ZVCuttingPlaneLineEditSheet() {
    // The destructor's body runs before the base classes delete the child widgets, so the preview
    // goes while the page it was built on still exists.
    delete preview_;
}

// Lets the user place the selected position again. The line itself changes during the pick, so a
// pick that is given up has to put the old point back, unlike the solids pick, which works on a
// copy.
void ZVCuttingPlaneLineEditSheet::PickPosition() {
    const std::ptrdiff_t row = lineModel_.Selected();
    if (row < 0) {
        QApplication::beep();
        return;
    }
    const auto index = static_cast<unsigned>(row);
    int event = 0;
    // A pointPicker_ set from outside gets the line and the index and returns the event; the sheet
    // does not step aside for it.
    if (pointPicker_) {
        event = pointPicker_(line_, index);
    } else {
        ZVPartDoc* doc = PartOf(line_);
        if (doc == nullptr) return;
        // Saved before the pick because the position moves with the cursor.
        const ZVCoord before = line_.GetCoord(index);
        // The method of the last pick: kept when it was polar or a delta offset, or while the
        // program keeps its defaults; otherwise the pick starts from the first method again.
        static int method = 0;
        if (method != 7 && method != 8 && !ZVWinApp::s_bMaintainDefaults) method = 0;
        {
            ZVTempEnable aside(MainWindow(), this);
            g_ptr<ZVLocation> loc;
            // The position follows the cursor, the others marked.
            ZVCuttingPlaneLineAnim band(true);
            band.SetLine(&line_);
            band.SetDraggedIndex(static_cast<int>(index));
            const Events rc = doc->GetPos(ZVWinApp::LoadString(kPickPrompt).c_str(), method, loc, "CPlane", &band);
            // The band only borrows the line, so it lets go of it before it is destroyed at the
            // end of the block.
            band.ReleaseLine();
            ZVLocation* taken = loc.get();
            // A result from 1 to 9 counts as a pick only together with a location; any other
            // outcome restores the old point.
            const bool took = rc >= 1 && rc <= 9 && taken != nullptr;
            if (took) {
                line_.SetLocation(index, taken);
                // A plain location gives only its point.
                if (&taken->type() == &ZVLocation::Type) g_forget(taken);
            } else {
                // A location with a parent is in use elsewhere and is left alone; one without a
                // parent was made for this pick and is dropped.
                if (taken != nullptr && taken->Parent() == nullptr) g_forget(taken);
                line_.SetCoord(index, before);
            }
            // Turns the pick's result into an event for ReturnToDialog. A result of 4 with a
            // location gives 0; 4 without one, or 11, gives 13; a value outside 1 to 12 that was
            // not taken passes through unchanged.
            event = took ? 0 : (rc >= 1 && rc <= 12 ? 13 : static_cast<int>(rc));
        }
        if (!ZVTempEnable::ReturnToDialog(*this, event)) return;
    }
    // The model is told only about a finished pick, but Show runs in either case, so the list and
    // the preview match the line again.
    if (event == 0) lineModel_.PositionPicked();
    Show();
}

void ZVCuttingPlaneLineEditSheet::Show() {
    // The fields are read from the line, not from lineModel_, so they show what the model's
    // setters have really written there.
    label_->setText(QString::fromStdString(line_.GetLabel()));
    placement_->setCurrentIndex(line_.GetTextPlacement());
    filled_->setChecked(line_.GetFilledArrowHead());
    arrow_->setText(Num(line_.GetArrowHeadLength()));
    leader_->setText(Num(line_.GetArrowLeaderLength()));
    const std::ptrdiff_t selected = lineModel_.Selected();
    // clear() would otherwise report that there is no current item, and the handler would set the
    // model's selection to -1. With the signals blocked the handler does not run, so the buttons
    // and the preview are updated by hand below.
    positions_->blockSignals(true);
    positions_->clear();
    for (unsigned k = 0; k < line_.GetNumPositions(); ++k) {
        const ZVCoord c = line_.GetCoord(k);
        // The use is added to kFirstUseText to find its text, so a value above 3 is shown as use 0
        // and cannot reach an unrelated string.
        const unsigned use = line_.GetUse(k) <= 3 ? line_.GetUse(k) : 0;
        const std::string where = ZVWinApp::FormatString(line_.LocationValid(k) ? kAttachedText : kFreeText,
                                                         {Short(c.x()), Short(c.y())});
        auto* item = new QTreeWidgetItem(
            QStringList{QString::fromStdString(ZVWinApp::LoadString(kFirstUseText + use)), QString::fromStdString(where)});
        positions_->addTopLevelItem(item);
    }
    // The range test covers a selection that lies past the end once the list has become shorter.
    if (selected >= 0 && selected < positions_->topLevelItemCount())
        positions_->setCurrentItem(positions_->topLevelItem(static_cast<int>(selected)));
    positions_->blockSignals(false);
    // An end position takes neither an insertion nor a removal.
    pick_->setEnabled(selected >= 0);
    insert_->setEnabled(lineModel_.CanInsert());
    remove_->setEnabled(lineModel_.CanRemove());
    if (preview_) preview_->Refresh(selected);
    if (formatPage_) formatPage_->Show();
}

void ZVCuttingPlaneLineEditSheet::done(int result) {
    if (result == QDialog::Accepted) {
        // The model pages hold what an input script set even when they were never shown.
        mainPage_->InitOnce();
        static_cast<ZVPropertyPage*>(formatPage_)->InitOnce();
        if (!ZVPropertyPage::ApplyPages(*Pages())) return;
    }
    ZVStickySheet::done(result);
}

bool ZVCuttingPlaneLineEditSheet::SetScriptField(const std::string& name, const std::string& value,
                                                 std::string& why) {
    bool handled = false;
    const bool formatOk = ZVSectionViewLabelFormatPage::ScriptField(formatModel_, name, value, why, handled);
    if (handled) {
        if (formatOk) Show();
        return formatOk;
    }
    // Parsed ahead for "placement" and "select", which test `n` themselves; for the other names an
    // empty result means nothing.
    const std::optional<long long> n = zv::ParseInt(value);
    bool on = false;
    if (name == "label") {
        if (!lineModel_.TypeLabel(value)) {
            why = "label does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "placement") {
        if (!n || *n < 0 || *n > 2) {
            why = "placement takes a number from 0 to 2, not \"" + value + "\"";
            return false;
        }
        lineModel_.SetTextPlacement(static_cast<int>(*n));
    } else if (name == "filled") {
        if (!Flag(name, value, on, why)) return false;
        lineModel_.SetFilled(on);
    } else if (name == "arrow") {
        if (!Number(name, value, [this](double v) { return lineModel_.SetArrowHeadLength(v); }, why)) return false;
    } else if (name == "leader") {
        if (!Number(name, value, [this](double v) { return lineModel_.SetLeaderLength(v); }, why)) return false;
    } else if (name == "select") {
        // The test for a negative number comes before the comparison with the count. A line with
        // four positions takes 0 to 3.
        if (!n || *n < 0 || *n >= line_.GetNumPositions()) {
            why = "select takes a position's index, not \"" + value + "\"";
            return false;
        }
        lineModel_.Select(static_cast<std::ptrdiff_t>(*n));
    } else if (name == "pick") {
        // "3.5,2" gives x = 3.5 and y = 2. Without a comma the whole text is read as x and y stays
        // empty, so the value is refused.
        const std::size_t comma = value.find(',');
        const std::optional<double> x = zv::ParseDouble(value.substr(0, comma));
        const std::optional<double> y =
            comma == std::string::npos ? std::nullopt : zv::ParseDouble(value.substr(comma + 1));
        if (lineModel_.Selected() < 0 || !x || !y) {
            why = "pick takes x,y for a selected position, not \"" + value + "\"";
            return false;
        }
        // Does what a finished pick on screen does: sets the point, then tells the model. It works
        // on the selected position, so a script's "select" has to come before the "pick", "insert"
        // or "remove" it is meant for.
        line_.SetCoord(static_cast<unsigned>(lineModel_.Selected()), ZVCoord(*x, *y, 0));
        lineModel_.PositionPicked();
    } else if (name == "insert" || name == "remove") {
        if (!(name == "insert" ? lineModel_.Insert() : lineModel_.Remove())) {
            why = name + " is not possible at the selected position";
            return false;
        }
    } else {
        return ZVStickySheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}
