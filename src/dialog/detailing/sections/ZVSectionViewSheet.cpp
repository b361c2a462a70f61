/*
 * Builds and runs the tabbed sheet used while placing a cutting-plane line or a section view;
 * lineCommand_ decides which of the two sets of pages is shown. The constructor loads the offered
 * choices into the line, view and format models, builds the controls and connects them. A
 * control's handler passes its value to a model, and Show writes the resulting state back, so a
 * refused value gives way to the kept one. Script fields take the same route through the model
 * setters. Accepting goes through done, which checks, stores and hands out attributes; afterwards
 * Choices collects the result for the caller.
 */
#include "dialog/detailing/sections/ZVSectionViewSheet.h"

#include "base/ZVNumText.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/detailing/common/ZVCalcLeave.h"
#include "dialog/detailing/sections/ZVCuttingPlaneLinePreview.h"
#include "dialog/detailing/sections/ZVSectionViewLabelFormatPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "dialog/options/ZVSubAttrPage.h"
#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVSectionView.h"
#include "entities/drawing/ZVSectionViewRules.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/settings/ZVDetailSettings.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/structure/ZVLevel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <array>
#include <optional>
#include <string>

namespace {

// The attribute pages of the line and of the view: the settings name (after the standard's name for
// the line's), the caption, the script fields' prefix and what each page offers besides colour and
// pen.
struct PageKind {
    const char* settings;
    unsigned caption;
    const char* prefix;
    bool style, width, level;
};
// The row order matters: a row's index is also the sub-attribute index given to its page and its
// position in linePages_. Choices relies on row 0 for the level and on row 3 for the text colour
// and pen.
constexpr std::array<PageKind, 4> kLinePages = {{
    {"_CPL_Line", 10967, "line", true, true, true},
    {"_CPL_Elbow", 10968, "elbow", false, true, false},
    {"_CPL_Arrow", 10969, "arrow", false, false, false},
    {"_CPL_Text", 11014, "text", false, false, false},
}};
// These rows run parallel to viewPages_, and their index is the view's sub-attribute index.
constexpr std::array<PageKind, 3> kViewPages = {{
    {"PHLVis", 885, "vis", true, true, false},
    {"PHLExt", 887, "ext", true, true, false},
    {"PHLHatch", 11013, "hatch", false, true, false},
}};

ZVSubAttrPage* MakePage(ZVPartDoc* doc, const std::string& settings, const PageKind& kind, ZVEntity& entity,
                        int index) {
    auto* page = new ZVSubAttrPage(kind.caption, doc, settings.c_str());
    page->SetLevelShown(kind.level);
    page->SetStyleAllowed(kind.style);
    page->Values().widthAllowed = kind.width;
    // The page may already hold a width choice under its settings name; clearing the flag keeps a
    // kind without width from handing one on.
    if (!kind.width) page->Values().setWidth = false;
    // A new line or view: the page keeps its remembered choices and gives them to the part.
    page->SetEntity(&entity, false, index);
    return page;
}

}  // namespace

// Standard 1 with index 0 gives "ANSI_CPL_Line"; a standard outside 0 to 5 uses "OTHER". The index
// must be 0 to 3, since at() throws beyond that.
std::string ZVSectionViewSheet::LinePageName(int standard, int index) {
    static const char* const names[] = {"OTHER", "ANSI", "ISO", "DIN", "JIS", "KS"};
    const char* name = standard >= 0 && standard <= 5 ? names[standard] : names[0];
    return std::string(name) + kLinePages.at(static_cast<std::size_t>(index)).settings;
}

ZVSectionViewSheet::ZVSectionViewSheet(ZVCuttingPlaneLine& line, ZVSectionView& view, bool lineCommand,
                                       bool inLayout, const ZVSectionViewChoices& offered, ZVPartDoc* doc,
                                       QWidget* parent)
    : ZVStickySheet(lineCommand ? kLineCaption : kViewCaption, "SectionViewPlace", parent),
      line_(line),
      lineCommand_(lineCommand),
      lineModel_(line, false, lineCommand),
      viewModel_(&view, true, inLayout),
      formatModel_(&view, &line),
      view_(view),
      elbows_(offered.elbows) {
    line_.SetType(offered.lineType);
    lineModel_.SetType(offered.lineType);
    (void)lineModel_.TypeLabel(offered.label);
    viewModel_.SetShowLabels(offered.showTitle);
    viewModel_.SetTitle(offered.title);
    viewModel_.SetSelectOthers(offered.selectOthers);
    // Must come before SetTangentLines: SetDrawHLR sets the tangent flag to its own value, so the
    // other order would lose an offered "hidden lines on, tangent lines off".
    viewModel_.SetDrawHLR(offered.drawHLR);
    viewModel_.SetTangentLines(offered.tangentLines);
    viewModel_.SetDrawHatches(offered.drawHatches);
    (void)viewModel_.SetHatchSpacing(offered.hatchSpacing);
    viewModel_.SetPartial(offered.partial);
    // When on, this replaces the scale with the primary instance's. The offered scale chosen below
    // therefore lasts only for an unprojected view: for a projected one the first Show checks the
    // box, and its toggled handler runs SetProjected again.
    viewModel_.SetProjected(offered.projected);
    viewModel_.SetFlatten(offered.flatten);
    viewModel_.SetReprocess(offered.reprocess);
    (void)viewModel_.ChooseScale(ZVSectionViewRules::ScaleText(offered.scale));

    auto* linePage = new ZVPropertyPage(QStringLiteral("Cutting-Plane Line"));
    auto* form = new QFormLayout(linePage);
    auto* row = new QHBoxLayout;
    auto* typeGroup = new QButtonGroup(linePage);
    const QString names[] = {QStringLiteral("Horizontal"), QStringLiteral("Vertical"),
                             QStringLiteral("Auxiliary"), QStringLiteral("Aligned")};
    // The button ids equal the line's type numbers 0 to 3, and Show uses the same numbers as
    // indices into types_.
    for (int type = 0; type < 4; ++type) {
        types_[type] = new QRadioButton(names[type], linePage);
        typeGroup->addButton(types_[type], type);
        row->addWidget(types_[type]);
        // clicked comes from the user only, not from setChecked, so Show can set the buttons
        // without calling the model again.
        connect(types_[type], &QRadioButton::clicked, this, [this, type] {
            lineModel_.SetType(type);
            Show();
        });
    }
    form->addRow(QStringLiteral("Type"), row);
    alternative_ = new QCheckBox(QStringLiteral("Alternative sample"), linePage);
    form->addRow(alternative_);
    connect(alternative_, &QCheckBox::clicked, this, [this](bool on) {
        lineModel_.SetAlternative(on);
        Show();
    });
    label_ = new QLineEdit(linePage);
    label_->setMaxLength(2);
    form->addRow(QStringLiteral("Label"), label_);
    // textEdited is not sent for setText, so Show may rewrite the field from within this handler;
    // after a refusal that puts the line's label back.
    connect(label_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!lineModel_.TypeLabel(text.toStdString())) QApplication::beep();
        Show();
    });
    elbowsCheck_ = new QCheckBox(QStringLiteral("Elbows"), linePage);
    form->addRow(elbowsCheck_);
    // The elbow choice lives in the sheet, not in the line or a model, and leaves it through
    // Choices.
    connect(elbowsCheck_, &QCheckBox::toggled, this, [this](bool on) { elbows_ = on; });
    auto* placementRow = new QHBoxLayout;
    auto* placementGroup = new QButtonGroup(linePage);
    const QString placements[] = {QStringLiteral("Above"), QStringLiteral("In line"), QStringLiteral("Below")};
    for (int k = 0; k < 3; ++k) {
        placements_[k] = new QRadioButton(placements[k], linePage);
        placements_[k]->setObjectName(QStringLiteral("placement%1").arg(k));
        placementGroup->addButton(placements_[k], k);
        placementRow->addWidget(placements_[k]);
        connect(placements_[k], &QRadioButton::clicked, this, [this, k] {
            lineModel_.SetTextPlacement(k);
            Show();
        });
    }
    form->addRow(QStringLiteral("Text placement"), placementRow);
    filled_ = new QCheckBox(QStringLiteral("Filled arrowheads"), linePage);
    filled_->setObjectName(QStringLiteral("filled"));
    form->addRow(filled_);
    connect(filled_, &QCheckBox::clicked, this, [this](bool on) {
        lineModel_.SetFilled(on);
        Show();
    });
    arrow_ = new QLineEdit(linePage);
    arrow_->setObjectName(QStringLiteral("arrow"));
    form->addRow(QStringLiteral("Arrowhead length"), arrow_);
    leader_ = new QLineEdit(linePage);
    leader_->setObjectName(QStringLiteral("leader"));
    form->addRow(QStringLiteral("Leader length"), leader_);
    // The lengths (calculator texts) are taken when their field is left; one outside 0 to 1000 is
    // refused.
    for (QLineEdit* field : {arrow_, leader_}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            // editingFinished also arrives on Enter or loss of focus without any edit. Skipping
            // those keeps a length that was shown rounded to 12 digits from being read back as a
            // new value.
            if (!field->isModified()) return;
            std::string text = field->text().toStdString();
            double v = 0.0;
            const bool read = ZVCalcLeaveField(text, v, 12);
            const bool taken = read && (field == arrow_ ? lineModel_.SetArrowHeadLength(v) : lineModel_.SetLeaderLength(v));
            // Beeps only for a number that was read but refused by the model; a text that gave no
            // number ends without a beep here.
            if (read && !taken) QApplication::beep();
            field->setModified(false);
            Show();
        });
    }
    showTitle_ = new QCheckBox(QStringLiteral("Show labels"), linePage);
    showTitle_->setObjectName(QStringLiteral("showtitle"));
    title_ = new QLineEdit(linePage);
    // Show is needed here because the title field is enabled only while labels are shown. Its
    // setChecked then finds the box already in that state and sends no further signal.
    connect(showTitle_, &QCheckBox::toggled, this, [this](bool on) {
        viewModel_.SetShowLabels(on);
        Show();
    });
    connect(title_, &QLineEdit::textEdited, this,
            [this](const QString& text) { viewModel_.SetTitle(text.toStdString()); });
    // The title controls belong to the line page for the line command and to the view page
    // otherwise; they are created once, before either form takes them.
    if (lineCommand_) {
        form->addRow(showTitle_);
        form->addRow(QStringLiteral("Title"), title_);
    }
    preview_ = new ZVCuttingPlaneLinePreview(line_, false, linePage);
    form->addRow(preview_->Window());
    AddPage(linePage, linePage->Caption());

    // The line's attribute pages, named after the part's drafting standard.
    int standard = 1;
    // Without a document the standard stays 1, so the pages use the "ANSI" settings names.
    if (doc != nullptr) {
        ZVDetailSettings settings;
        doc->GetCurrentDetailSettings(settings);
        standard = settings.GetStandard();
    }
    for (int index = 0; index < 4; ++index) {
        const PageKind& kind = kLinePages[static_cast<std::size_t>(index)];
        ZVSubAttrPage* page = MakePage(doc, LinePageName(standard, index), kind, line, index);
        // Pages are appended in row order, so linePages_[k] always matches kLinePages[k].
        linePages_.push_back(page);
        AddPage(page, page->Caption());
    }

    // The title's formats: the part's note format for the first note, twice as high for the second
    // and the line's labels.
    ZVNoteAttrib first, second;
    // With a document, its note format is the source: a height of 3 gives 3 for the first note and
    // 6 for the second. Without one, the formats come from the view and line themselves.
    if (doc != nullptr) {
        doc->HandleNoteAttrib(first, nullptr, true);
        second = first;
        second.height *= 2.0;
    } else {
        ZVSectionViewLabelFormatPageModel::LoadedFormats(&view, &line, first, second);
    }
    // The formats go in before the page is built from the model. The standard is limited as well:
    // the model takes 0 to 4, so a line standard above 4 is passed as 0.
    formatModel_.SetLabelFormats(first, second);
    (void)formatModel_.SetStandard(line.GetStandard() <= 4 ? line.GetStandard() : 0);
    formatPage_ = new ZVSectionViewLabelFormatPage(formatModel_);
    AddPage(formatPage_, formatPage_->Caption());

    // Built for both commands because Show sets these controls in either case; only the section
    // view command adds the page as a tab further down.
    auto* viewPage = new ZVPropertyPage(QStringLiteral("Section View"));
    auto* vform = new QFormLayout(viewPage);
    // Adding the title controls to this form also moves them from the line page, their first
    // parent, to the view page.
    if (!lineCommand_) {
        vform->addRow(showTitle_);
        vform->addRow(QStringLiteral("Title"), title_);
    }
    // Creates a box and adds its row at once, so the order of the calls below is the order on the
    // page.
    const auto check = [&](const char* text) {
        auto* box = new QCheckBox(QString::fromUtf8(text), viewPage);
        vform->addRow(box);
        return box;
    };
    others_ = check("Select other solids");
    hlr_ = check("Remove hidden lines");
    tangent_ = check("Tangent lines");
    tangent_->setObjectName(QStringLiteral("tangent"));
    hatches_ = check("Draw hatches");
    partial_ = check("Partial view");
    projected_ = check("Projected location");
    auto* reprocessRow = new QHBoxLayout;
    auto* reprocessGroup = new QButtonGroup(viewPage);
    const QString reprocessNames[] = {QStringLiteral("Keep as cut"), QStringLiteral("Reprocess")};
    // Button 0 and button 1 match the model's reprocess values. Show follows a click because
    // flattening is enabled only for value 1.
    for (int k = 0; k < 2; ++k) {
        reprocess_[k] = new QRadioButton(reprocessNames[k], viewPage);
        reprocess_[k]->setObjectName(QStringLiteral("reprocess%1").arg(k));
        reprocessGroup->addButton(reprocess_[k], k);
        reprocessRow->addWidget(reprocess_[k]);
        connect(reprocess_[k], &QRadioButton::clicked, this, [this, k] {
            viewModel_.SetReprocess(k);
            Show();
        });
    }
    vform->addRow(QStringLiteral("Processing"), reprocessRow);
    flatten_ = check("Flatten");
    spacing_ = new QLineEdit(viewPage);
    vform->addRow(QStringLiteral("Hatch spacing"), spacing_);
    scale_ = new QComboBox(viewPage);
    scale_->setObjectName(QStringLiteral("scale"));
    scale_->setEditable(true);
    for (const char* ratio : {"1:1", "1:2", "1:4", "1:10", "2:1", "4:1", "10:1"})
        scale_->addItem(QString::fromLatin1(ratio));
    vform->addRow(QStringLiteral("Scale"), scale_);
    // A ratio chosen from the list is read at once; a typed one when the sheet is taken.
    connect(scale_, &QComboBox::activated, this, [this](int index) {
        (void)viewModel_.ChooseScale(scale_->itemText(index).toStdString());
        Show();
    });
    // This signal also comes when Show sets the edit text. The comparison lets only a text that
    // differs from the model's count as typing.
    connect(scale_, &QComboBox::editTextChanged, this, [this](const QString& t) {
        if (t.toStdString() != viewModel_.ScaleText()) viewModel_.TypeScale(t.toStdString());
    });
    connect(tangent_, &QCheckBox::clicked, this, [this](bool on) {
        viewModel_.SetTangentLines(on);
        Show();
    });
    connect(others_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetSelectOthers(on); });
    // Uses clicked rather than toggled on purpose: SetDrawHLR overwrites the tangent choice, so
    // running it whenever Show sets the box would undo a tangent setting made separately.
    connect(hlr_, &QCheckBox::clicked, this, [this](bool on) {
        viewModel_.SetDrawHLR(on);
        Show();
    });
    // Show follows because the spacing field is enabled only while hatches are drawn.
    connect(hatches_, &QCheckBox::toggled, this, [this](bool on) {
        viewModel_.SetDrawHatches(on);
        Show();
    });
    connect(partial_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetPartial(on); });
    connect(projected_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetProjected(on); });
    connect(flatten_, &QCheckBox::toggled, this, [this](bool on) { viewModel_.SetFlatten(on); });
    // Text that is no number, or a number outside 0.001 to 1000, only beeps; Show then puts the
    // kept spacing back in the field.
    connect(spacing_, &QLineEdit::editingFinished, this, [this] {
        const std::optional<double> v = zv::ParseDouble(spacing_->text().toStdString());
        if (!v || !viewModel_.SetHatchSpacing(*v)) QApplication::beep();
        Show();
    });
    if (!lineCommand_) AddPage(viewPage, viewPage->Caption());

    // The view's attribute pages: the line command's title views take their remembered choices
    // without showing them.
    for (int index = 0; index < 3; ++index) {
        ZVSubAttrPage* page = MakePage(doc, kViewPages[static_cast<std::size_t>(index)].settings,
                                       kViewPages[static_cast<std::size_t>(index)], view, index);
        // Filled in both commands, since GiveAttributes reads these pages even when they have no
        // tab.
        viewPages_.push_back(page);
        if (lineCommand_) {
            page->setParent(this);  // kept for the attributes, never shown
            page->hide();
        }
        else
            AddPage(page, page->Caption());
    }
    // Comes before Show so that the line already has its page attributes when Show refreshes the
    // preview.
    GiveAttributes();
    Show();
}

// Copies the current choices of each attribute page into the line or the view under that page's
// index. It runs once on opening and again on accepting, so the objects carry remembered choices
// at first and the final ones at the end.
void ZVSectionViewSheet::GiveAttributes() {
    for (ZVSubAttrPage* page : linePages_) {
        ZVEntityAttrib a;
        page->GetAttribs(a.basic);
        line_.SetSubAttrib(page->Index(), a);
    }
    for (ZVSubAttrPage* page : viewPages_) {
        ZVEntityAttrib a;
        page->GetAttribs(a.basic);
        view_.SetSubAttrib(page->Index(), a);
    }
}

ZVSectionViewSheet::~ZVSectionViewSheet() {
    // Deleted here, before the base class destructor takes down the pages that hold the preview's
    // window.
    delete preview_;
}

// Overridden because accepting can fail: returning without the base call leaves the sheet open.
// The order is scale text, pending lengths, page checks, label formats, then attributes. Any other
// result skips these steps and closes directly.
void ZVSectionViewSheet::done(int result) {
    if (result == QDialog::Accepted) {
        // A typed scale that gives no scale keeps the sheet open with the scale it had.
        if (!viewModel_.TakeScaleText()) {
            Show();
            return;
        }
        // A length still being typed counts, as it would after leaving its field.
        for (QLineEdit* field : {arrow_, leader_})
            if (field->isModified()) emit field->editingFinished();
        // The pages shown store their choices; every page, shown or not, gives its attributes.
        if (!ZVPropertyPage::ApplyPages(*Pages())) return;
        // Reached only when ApplyPages succeeded, so a page that refuses its values keeps the
        // sheet open before formats or attributes are handed out.
        if (formatModel_.Modified()) formatModel_.OnApply();
        GiveAttributes();
        // From now on Choices also fills in the note formats and the level.
        accepted_ = true;
    }
    ZVStickySheet::done(result);
}

// Writes the state of the line and the models into the controls. Setting a box connected through
// toggled can call its setter and even Show again from inside this one; the nesting ends because
// the box then already matches the model and sends nothing more.
void ZVSectionViewSheet::Show() {
    const int type = line_.GetType();
    // A type outside 0 to 3 has no button and leaves the current selection as it is.
    if (type >= 0 && type < 4) types_[type]->setChecked(true);
    label_->setText(QString::fromStdString(line_.GetLabel()));
    elbowsCheck_->setChecked(elbows_);
    alternative_->setChecked(lineModel_.Alternative());
    const int placement = line_.GetTextPlacement();
    for (int k = 0; k < 3; ++k) placements_[k]->setChecked(k == placement);
    filled_->setChecked(line_.GetFilledArrowHead());
    // A length field with the focus keeps its text, so a refresh caused elsewhere does not replace
    // what is being typed.
    if (!arrow_->hasFocus()) arrow_->setText(QString::number(line_.GetArrowHeadLength(), 'g', 12));
    if (!leader_->hasFocus()) leader_->setText(QString::number(line_.GetArrowLeaderLength(), 'g', 12));
    arrow_->setModified(false);
    leader_->setModified(false);
    tangent_->setChecked(viewModel_.TangentLines());
    tangent_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kTangent));
    for (int k = 0; k < 2; ++k) {
        reprocess_[k]->setChecked(viewModel_.Reprocess() == k);
        // One id serves both buttons, because the model gives the same answer for kReprocessModel
        // and kReprocessLayout.
        reprocess_[k]->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kReprocessModel));
    }
    flatten_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kFlatten));
    showTitle_->setChecked(viewModel_.ShowLabels());
    title_->setText(QString::fromStdString(viewModel_.Title()));
    title_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kTitle));
    others_->setChecked(viewModel_.SelectOthers());
    hlr_->setChecked(viewModel_.DrawHLR());
    hatches_->setChecked(viewModel_.DrawHatches());
    partial_->setChecked(viewModel_.Partial());
    projected_->setChecked(viewModel_.Projected());
    flatten_->setChecked(viewModel_.Flatten());
    spacing_->setText(QString::number(viewModel_.HatchSpacing(), 'g', 12));
    spacing_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kSpacing));
    scale_->setEditText(QString::fromStdString(viewModel_.ScaleText()));
    scale_->setEnabled(viewModel_.IsEnabled(ZVSectionViewPageModel::kScale));
    if (preview_) preview_->Refresh();
}

// The counterpart of the constructor's loading: type, label, text placement and arrowhead fill are
// read from the line, elbows from the sheet, and the remaining options from the view model.
ZVSectionViewChoices ZVSectionViewSheet::Choices() const {
    ZVSectionViewChoices c;
    c.lineType = line_.GetType();
    c.elbows = elbows_;
    c.label = line_.GetLabel();
    c.showTitle = viewModel_.ShowLabels();
    c.title = viewModel_.Title();
    c.selectOthers = viewModel_.SelectOthers();
    c.drawHLR = viewModel_.DrawHLR();
    c.drawHatches = viewModel_.DrawHatches();
    c.partial = viewModel_.Partial();
    c.projected = viewModel_.Projected();
    c.flatten = viewModel_.Flatten();
    c.reprocess = viewModel_.Reprocess();
    c.textPlacement = line_.GetTextPlacement();
    c.filledArrowHead = line_.GetFilledArrowHead();
    c.tangentLines = viewModel_.TangentLines();
    c.hatchSpacing = viewModel_.HatchSpacing();
    c.scale = viewModel_.Scale();
    // Before the sheet is accepted, the note formats and the level keep the defaults of
    // ZVSectionViewChoices.
    if (accepted_) {
        // The notes take the label formats, with the colour and pen of the labels' page.
        c.noteFormats = true;
        formatModel_.GetLabelFormats(c.firstNote, c.secondNote);
        ZVEntityAttrib text;
        // Index 3 is the "_CPL_Text" row of kLinePages; both notes receive the same basic
        // attributes from it.
        linePages_[3]->GetAttribs(text);
        for (ZVNoteAttrib* note : {&c.firstNote, &c.secondNote}) note->entity.basic = text.basic;
        // Index 0 is the line page itself, the only attribute page that shows a level.
        c.level = linePages_[0]->GetLevel();
    }
    return c;
}

// Sets one field by name, trying label formats first, then attribute fields such as "linecolour",
// then the sheet's own names, and last the base class. A value refused here gives false with the
// reason in why.
bool ZVSectionViewSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // Runs a yes/no setter of the view model given as a member pointer. Only "0" and "1" style
    // numbers pass; otherwise the setter is not called and why is filled.
    const auto flag = [&](void (ZVSectionViewPageModel::*set)(bool)) {
        if (!n || (*n != 0 && *n != 1)) {
            why = name + " takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        (viewModel_.*set)(*n == 1);
        return true;
    };
    bool handled = false;
    const bool formatOk = ZVSectionViewLabelFormatPage::ScriptField(formatModel_, name, value, why, handled);
    if (handled) {
        // The format page refreshes its own controls, so the sheet's Show is not needed for these
        // fields.
        if (formatOk) formatPage_->Show();
        return formatOk;
    }
    // Checks and stores one attribute. The value -1 turns the attribute off and stores 0, while 0
    // and above turn it on: "7" for a colour gives setColor true and color 7. Colours go up to
    // 255, the others up to 64, and a style or width is refused on a page that does not allow it.
    const auto attribute = [&](ZVSubAttrPage& page, const std::string& field) {
        ZVAttrValues& v = page.Values();
        const int limit = field == "colour" ? 255 : 64;
        if (!n || *n < -1 || *n > limit || (field == "style" && !v.styleAllowed) ||
            (field == "width" && !v.widthAllowed)) {
            why = name + " does not take \"" + value + "\"";
            return false;
        }
        const bool on = *n >= 0;
        const int k = on ? static_cast<int>(*n) : 0;
        if (field == "colour") v.setColor = on, v.color = k;
        else if (field == "pen") v.setPen = on, v.pen = k;
        else if (field == "style") v.setStyle = on, v.style = k;
        else v.setWidth = on, v.width = k;
        return true;
    };
    // Splits the name at a known ending: "elbowpen" ends in "pen", which leaves "elbow" and so
    // picks the second line page. A bare "pen" is passed over by the length test, and an unknown
    // prefix falls through to the names below.
    for (const std::string field : {"colour", "pen", "style", "width"}) {
        if (name.size() <= field.size() || name.compare(name.size() - field.size(), field.size(), field) != 0)
            continue;
        const std::string prefix = name.substr(0, name.size() - field.size());
        for (std::size_t k = 0; k < kLinePages.size(); ++k)
            if (prefix == kLinePages[k].prefix) return attribute(*linePages_[k], field);
        // The view prefixes match only in the section view command, since the line command does
        // not show those pages.
        for (std::size_t k = 0; k < kViewPages.size() && !lineCommand_; ++k)
            if (prefix == kViewPages[k].prefix) return attribute(*viewPages_[k], field);
    }
    if (name == "level") {
        ZVAttrValues& v = linePages_[0]->Values();
        // An empty value switches the level off; other text is stored as given, without a check at
        // this point.
        v.setLevel = !value.empty();
        v.levelText = value;
        return true;
    }
    bool ok = true;
    if (name == "type") {
        if (!n || *n < 0 || *n > 3) {
            why = "type takes a number from 0 to 3, not \"" + value + "\"";
            return false;
        }
        lineModel_.SetType(static_cast<int>(*n));
    } else if (name == "label") {
        if (!lineModel_.TypeLabel(value)) {
            why = "label does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "elbows") {
        if (!n || (*n != 0 && *n != 1)) {
            why = "elbows takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        elbows_ = *n == 1;
    } else if (name == "title") {
        viewModel_.SetTitle(value);
    } else if (name == "showtitle") {
        ok = flag(&ZVSectionViewPageModel::SetShowLabels);
    } else if (name == "others") {
        ok = flag(&ZVSectionViewPageModel::SetSelectOthers);
    } else if (name == "hlr") {
        // Sets the tangent flag as well, so a script that wants hidden lines on and tangent lines
        // off must give "hlr" before "tangent".
        ok = flag(&ZVSectionViewPageModel::SetDrawHLR);
    } else if (name == "hatches") {
        ok = flag(&ZVSectionViewPageModel::SetDrawHatches);
    } else if (name == "partial") {
        ok = flag(&ZVSectionViewPageModel::SetPartial);
    } else if (name == "projected") {
        // Turning this on replaces the scale with the primary instance's, so a "scale" field has
        // effect only when it is given after it.
        ok = flag(&ZVSectionViewPageModel::SetProjected);
    } else if (name == "flatten") {
        ok = flag(&ZVSectionViewPageModel::SetFlatten);
    } else if (name == "spacing") {
        const std::optional<double> v = zv::ParseDouble(value);
        if (!v || !viewModel_.SetHatchSpacing(*v)) {
            why = "spacing takes a number from 0.001 to 1000, not \"" + value + "\"";
            return false;
        }
    } else if (name == "tangent") {
        ok = flag(&ZVSectionViewPageModel::SetTangentLines);
    } else if (name == "reprocess") {
        if (!n || (*n != 0 && *n != 1)) {
            why = "reprocess takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        viewModel_.SetReprocess(static_cast<int>(*n));
    } else if (name == "scale") {
        // Read at once like a ratio picked from the list, not held back until accepting like typed
        // text; a refusal keeps the earlier scale.
        if (!viewModel_.ChooseScale(value)) {
            why = "scale does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "alternative" || name == "filled") {
        if (!n || (*n != 0 && *n != 1)) {
            why = name + " takes 0 or 1, not \"" + value + "\"";
            return false;
        }
        if (name == "alternative")
            lineModel_.SetAlternative(*n == 1);
        else
            lineModel_.SetFilled(*n == 1);
    } else if (name == "placement") {
        if (!n || *n < 0 || *n > 2) {
            why = "placement takes a number from 0 to 2, not \"" + value + "\"";
            return false;
        }
        lineModel_.SetTextPlacement(static_cast<int>(*n));
    } else if (name == "arrow" || name == "leader") {
        const std::optional<double> v = zv::ParseDouble(value);
        if (!v || !(name == "arrow" ? lineModel_.SetArrowHeadLength(*v) : lineModel_.SetLeaderLength(*v))) {
            why = name + " takes a number from 0 to 1000, not \"" + value + "\"";
            return false;
        }
    } else {
        // Names unknown to this sheet are left to the base class, whose answer is returned
        // unchanged and without a Show here.
        return ZVStickySheet::SetScriptField(name, value, why);
    }
    // A refused flag changed nothing, so the controls are refreshed only after an accepted value.
    if (ok) Show();
    return ok;
}
