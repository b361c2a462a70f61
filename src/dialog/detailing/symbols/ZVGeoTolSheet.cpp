/*
 * Runs the sheet for a geometric tolerance symbol: three frame pages, an options page, a page for
 * the attached datum letter and the attributes page. A control's handler passes its value to the
 * sheet model and then calls Show, which reads the model again and sets the controls from it, so a
 * value the model refused disappears from the control. Show also updates the symbol and then the
 * previews, in that order, since the frame previews include the rows the symbol has drawn. The
 * flag showing_ is on during that pass and keeps the handlers that test it from writing half-set
 * controls back. Script fields go through the same model calls and end in the same Show.
 */
#include "dialog/detailing/symbols/ZVGeoTolSheet.h"

#include "base/ZVNumText.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "app/commands/ZVMask.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "dialog/framework/ZVTempEnable.h"
#include "entities/annotations/ZVDatum.h"
#include "entities/annotations/ZVGeoTol.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// The position in this table is the symbol's number everywhere in the sheet: the combo's index,
// the model's row.symbol and the number a script gives. The order must therefore stay in step with
// the rules; 9, for example, is "Position".
const char* const kSymbolNames[ZVGdtRules::kSymbols] = {
    "Straightness", "Flatness",      "Circularity", "Cylindricity", "Profile of a surface",
    "Profile of a line", "Angularity", "Perpendicularity", "Parallelism", "Position",
    "Concentricity", "Symmetry",      "Circular runout", "Total runout"};

}  // namespace

namespace {

using Mark = ZVGeoTolSheetModel::Mark;

// A combo's item enabled or not (a disabled item cannot be chosen from the list).
void EnableItem(QComboBox* box, int index, bool on) {
    // A combo whose model is not a QStandardItemModel, or an index outside the list, is passed
    // over without effect.
    if (auto* items = qobject_cast<QStandardItemModel*>(box->model()))
        if (QStandardItem* item = items->item(index); item && item->isEnabled() != on)
            item->setEnabled(on);  // set again the same, it would still tell the list it changed
}

// setText puts the cursor at the end and drops the selection even if the text is the same. Show
// runs after each key, so without the comparison a user typing in the middle of a field would be
// thrown to its end.
void SetTextKept(QLineEdit* field, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (field->text() != t) field->setText(t);
}

QString Named(const char* base, int n) { return QString::fromLatin1(base) + QString::number(n); }

}  // namespace

// n runs from 0 to 2 and picks the entry of frames_ to fill. The handlers capture n and look the
// entry up again when they run. Each ends in Show with its own group of controls forced, so those
// controls are set again even if the model took nothing and no difference would be found.
ZVPropertyPage* ZVGeoTolSheet::BuildFramePage(int n) {
    FramePage& f = frames_[static_cast<std::size_t>(n)];
    auto* page = new ZVPropertyPage(QStringLiteral("Frame %1").arg(n + 1));
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    auto* form = new QFormLayout;
    top->addLayout(form, 1);
    layout->addLayout(top);

    auto* states = new QHBoxLayout;
    const QString names[] = {QStringLiteral("None"), QStringLiteral("Single"), QStringLiteral("Composite"),
                             QStringLiteral("Boundary")};
    for (int s = 0; s < 4; ++s) {
        // A reference to the pointer in frames_, so the assignment below stores the button there
        // for ShowFrameControls. The marks, datum fields, browse buttons and conditions are stored
        // the same way.
        QRadioButton*& radio = f.states[static_cast<std::size_t>(s)];
        radio = new QRadioButton(names[s], page);
        radio->setObjectName(Named("state", s));
        states->addWidget(radio);
        // clicked comes only from the user, not from the setChecked calls in Show. If the model
        // refuses the state, the button the user pressed is already on, and the forced Show puts
        // the mark back on the old one.
        connect(radio, &QRadioButton::clicked, this, [this, n, s] {
            (void)model_.SetState(n, s);
            Show(n, kKindControls);
        });
    }
    states->addStretch(1);
    form->addRow(QStringLiteral("Frame"), states);

    f.symbol = new QComboBox(page);
    f.symbol->setObjectName(QStringLiteral("symbol"));
    for (const char* name : kSymbolNames) f.symbol->addItem(QString::fromLatin1(name));
    form->addRow(QStringLiteral("Characteristic"), f.symbol);
    connect(f.symbol, &QComboBox::activated, this, [this, n](int index) {
        (void)model_.SetSymbol(n, index);
        Show(n, kKindControls);
    });

    // The tolerance compartment: modifier, value (and per-unit), material condition, maximum.
    f.modifier = new QComboBox(page);
    f.modifier->setObjectName(QStringLiteral("modifier"));
    // The list index is the frame's modifier number itself, passed on and read back without
    // conversion, so "Radius" is 3 both here and in the frame. An entry put in the middle would
    // shift the meaning of those after it.
    f.modifier->addItems({QStringLiteral("None"), QStringLiteral("Diameter"), QStringLiteral("Spherical diameter"),
                          QStringLiteral("Radius"), QStringLiteral("Spherical radius"),
                          QStringLiteral("Controlled radius")});
    f.modifier->setToolTip(QStringLiteral("The symbol before the tolerance"));
    form->addRow(QStringLiteral("Modifier"), f.modifier);
    f.tolerance = new QLineEdit(page);
    f.tolerance->setObjectName(QStringLiteral("tolerance"));
    form->addRow(QStringLiteral("Tolerance"), f.tolerance);
    connect(f.modifier, &QComboBox::activated, this, [this, n](int index) {
        (void)model_.SetModifier(n, index);
        Show(n, kValueControls);
    });
    f.perUnit = new QLineEdit(page);
    f.perUnit->setObjectName(QStringLiteral("perUnit"));
    form->addRow(QStringLiteral("Per unit"), f.perUnit);
    // Shared by both fields, because the frame keeps tolerance and per-unit value in one string
    // that ShowFrameControls splits again. Changing one must therefore hand over the current text
    // of the other as well.
    const auto tolerance = [this, n] {
        if (showing_) return;
        const FramePage& p = frames_[static_cast<std::size_t>(n)];
        model_.SetTolerance(n, p.tolerance->text().toStdString(), p.perUnit->text().toStdString());
        Show(n, kValueControls);
    };
    connect(f.tolerance, &QLineEdit::textEdited, this, tolerance);
    connect(f.perUnit, &QLineEdit::textEdited, this, tolerance);
    f.material = new QComboBox(page);
    f.material->setObjectName(QStringLiteral("material"));
    // Unlike the modifier, the frame holds a material code and not this index. ShowFrameControls
    // turns the code back into an index with MaterialIndex, so the two need not be the same
    // number.
    f.material->addItems({QStringLiteral("None"), QStringLiteral("Maximum material (M)"),
                          QStringLiteral("Regardless of feature size (S)"), QStringLiteral("Least material (L)")});
    form->addRow(QStringLiteral("Material condition"), f.material);
    connect(f.material, &QComboBox::activated, this, [this, n](int index) {
        (void)model_.SetMaterial(n, index);
        Show(n, kValueControls);
    });
    f.maximum = new QLineEdit(page);
    f.maximum->setObjectName(QStringLiteral("maximum"));
    form->addRow(QStringLiteral("Maximum"), f.maximum);
    connect(f.maximum, &QLineEdit::textEdited, this, [this, n](const QString& text) {
        (void)model_.SetMaximum(n, text.toStdString());
        Show(n, kValueControls);
    });
    f.projected = new QCheckBox(QStringLiteral("Projected zone"), page);
    f.projected->setObjectName(QStringLiteral("projected"));
    f.projectedValue = new QLineEdit(page);
    f.projectedValue->setObjectName(QStringLiteral("projectedValue"));
    f.projectedValue->setToolTip(QStringLiteral("The height of the projected zone"));
    form->addRow(f.projected, f.projectedValue);
    // The tick and the height always go to the model together, so whichever of them changed, the
    // other is passed on as it stands in the sheet.
    const auto projection = [this, n] {
        if (showing_) return;
        const FramePage& p = frames_[static_cast<std::size_t>(n)];
        (void)model_.SetProjected(n, p.projected->isChecked(), p.projectedValue->text().toStdString());
        Show(n, kValueControls);
    };
    connect(f.projected, &QCheckBox::clicked, this, projection);
    connect(f.projectedValue, &QLineEdit::textEdited, this, projection);

    // The marks after the tolerance.
    auto* marks = new QGroupBox(QStringLiteral("Marks"), page);
    auto* markList = new QVBoxLayout(marks);
    // Both tables follow the order of Mark, since the loop index is cast to it: box 2 is
    // "Statistical" and sets mark 2. The table of offered marks in ShowFrameControls and the names
    // in SetScriptField must keep this same order.
    const char* markNames[] = {"Envelope", "Free state", "Statistical", "Tangent plane", "Reciprocity"};
    const char* markIds[] = {"envelope", "freeState", "statistical", "tangentPlane", "reciprocity"};
    for (int m = 0; m < 5; ++m) {
        QCheckBox*& box = f.marks[static_cast<std::size_t>(m)];
        box = new QCheckBox(QString::fromLatin1(markNames[m]), marks);
        box->setObjectName(QString::fromLatin1(markIds[m]));
        markList->addWidget(box);
        connect(box, &QCheckBox::clicked, this, [this, n, m](bool on) {
            (void)model_.SetMark(n, static_cast<Mark>(m), on);
            Show(n, kValueControls);
        });
    }
    markList->addStretch(1);
    top->addWidget(marks);

    // The datum compartments: first and second datum of each, with their material conditions.
    auto* datums = new QGroupBox(QStringLiteral("Datums"), page);
    auto* grid = new QGridLayout(datums);
    grid->addWidget(new QLabel(QStringLiteral("Datum"), datums), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Condition"), datums), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Second datum"), datums), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Condition"), datums), 0, 4);
    const QString compartments[] = {QStringLiteral("Primary"), QStringLiteral("Secondary"),
                                    QStringLiteral("Tertiary")};
    for (int j = 0; j < 3; ++j) grid->addWidget(new QLabel(compartments[j], datums), j + 1, 0);
    // The six datum places are numbered in pairs: 0 and 1 are the first and second datum of the
    // primary compartment, 2 and 3 of the secondary, 4 and 5 of the tertiary. Object names count
    // from 1, so place 3 is "datum4".
    for (int k = 0; k < 6; ++k) {
        QLineEdit*& field = f.datums[static_cast<std::size_t>(k)];
        field = new QLineEdit(datums);
        field->setObjectName(Named("datum", k + 1));
        auto* cell = new QHBoxLayout;
        cell->setSpacing(0);
        cell->addWidget(field);
        QToolButton*& browse = f.browse[static_cast<std::size_t>(k)];
        browse = new QToolButton(datums);
        browse->setText(QStringLiteral("..."));
        browse->setToolTip(QStringLiteral("Pick a datum feature symbol"));
        cell->addWidget(browse);
        QComboBox*& condition = f.conditions[static_cast<std::size_t>(k)];
        condition = new QComboBox(datums);
        condition->setObjectName(Named("condition", k + 1));
        condition->addItems({QStringLiteral("None"), QStringLiteral("(M)"), QStringLiteral("(S)"),
                             QStringLiteral("(L)")});
        condition->setToolTip(QStringLiteral("Material condition: maximum (M), regardless of feature size (S), "
                                             "least (L)"));
        // The row is the compartment below the heading row, the column depends on first or second
        // datum. For k = 3 that gives row 2, column 3 for the field and column 4 for its
        // condition, the second datum of "Secondary".
        grid->addLayout(cell, k / 2 + 1, 1 + 2 * (k % 2));
        grid->addWidget(condition, k / 2 + 1, 2 + 2 * (k % 2));
        connect(browse, &QToolButton::clicked, this, [this, n, k] { PickDatum(n, k); });
        // Text and condition of a place are handed over together. The combo's index is turned into
        // the material code the model keeps.
        const auto changed = [this, n, k] {
            if (showing_) return;
            const FramePage& p = frames_[static_cast<std::size_t>(n)];
            model_.SetDatum(n, k, p.datums[static_cast<std::size_t>(k)]->text().toStdString(),
                            ZVGeoTolSheetModel::MaterialCode(p.conditions[static_cast<std::size_t>(k)]->currentIndex()));
            Show(n, kDatumControls);
        };
        connect(field, &QLineEdit::textEdited, this, changed);
        connect(condition, &QComboBox::activated, this, changed);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    layout->addWidget(datums);

    f.name = new QLabel(page);
    f.name->setObjectName(QStringLiteral("name"));
    layout->addWidget(f.name);
    f.preview = new ZVHoopsWnd(page);
    f.preview->Create(page, QRect(0, 0, 420, 110), Named("GeoTolFramePreview", n + 1));
    f.preview->setMinimumSize(420, 110);
    layout->addWidget(f.preview, 1);
    // The sheet's address in the name keeps two sheets open at once from drawing into the same
    // segment, and the number at the end keeps the three pages apart: the second page's name ends
    // in "frame 2".
    const std::string segment =
        "/preview geometry/geotol sheet " + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + " frame " +
        std::to_string(n + 1);
    {
        ZVOpenSegment open(segment.c_str());
        // The key is kept only when the segment could be opened. Everywhere else 0 stands for no
        // segment: the preview then includes nothing, DrawFramePreviews passes the page over and
        // the destructor has nothing to delete for it.
        if (open.Key() != kZVGFailed) f.segment = open.Key();
    }
    if (f.segment != 0) f.preview->IncludeKey(f.segment);
    return page;
}

// These settings belong to the whole symbol and not to one frame, so the handlers that refresh
// call Show without a page. A new standard still reaches all three frame pages, because Show
// compares the standard each was last set for.
ZVPropertyPage* ZVGeoTolSheet::BuildOptionsPage(bool editing) {
    auto* options = new ZVPropertyPage(QStringLiteral("Options"));
    auto* form = new QFormLayout(options);
    standard_ = new QComboBox(options);
    standard_->setObjectName(QStringLiteral("standard"));
    standard_->addItems({QStringLiteral("Standard 0"), QStringLiteral("Standard 1"), QStringLiteral("Standard 2")});
    form->addRow(QStringLiteral("Standard"), standard_);
    connect(standard_, &QComboBox::activated, this, [this](int index) {
        model_.SetStandard(index);
        Show();
    });
    leader_ = new QComboBox(options);
    leader_->setObjectName(QStringLiteral("leader"));
    leader_->addItems({QStringLiteral("Elbow"), QStringLiteral("Linear"), QStringLiteral("Stacked"),
                       QStringLiteral("Several elbows"), QStringLiteral("Two points"), QStringLiteral("Circular")});
    form->addRow(QStringLiteral("Leader"), leader_);
    connect(leader_, &QComboBox::activated, this, [this](int index) {
        model_.SetLeader(index);
        Show();
    });
    orientation_ = new QComboBox(options);
    orientation_->setObjectName(QStringLiteral("orientation"));
    orientation_->addItems({QStringLiteral("Horizontal"), QStringLiteral("Vertical"), QStringLiteral("Aligned")});
    form->addRow(QStringLiteral("Orientation"), orientation_);
    connect(orientation_, &QComboBox::activated, this, [this](int index) {
        model_.SetOrientation(index);
        Show();
    });
    arrows_ = new QComboBox(options);
    arrows_->setObjectName(QStringLiteral("arrows"));
    arrows_->addItems({QStringLiteral("Inside"), QStringLiteral("Outside"), QStringLiteral("Automatic")});
    form->addRow(QStringLiteral("Arrows"), arrows_);
    connect(arrows_, &QComboBox::activated, this, [this](int index) {
        model_.SetArrows(index);
        Show();
    });
    allAround_ = new QCheckBox(QStringLiteral("All around"), options);
    allAround_->setObjectName(QStringLiteral("allAround"));
    form->addRow(allAround_);
    connect(allAround_, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetAllAround(on);
        Show();
    });
    between_ = new QCheckBox(QStringLiteral("Between"), options);
    between_->setObjectName(QStringLiteral("between"));
    first_ = new QLineEdit(options);
    first_->setObjectName(QStringLiteral("first"));
    second_ = new QLineEdit(options);
    second_->setObjectName(QStringLiteral("second"));
    auto* betweenRow = new QHBoxLayout;
    betweenRow->addWidget(first_, 1);
    betweenRow->addWidget(new QLabel(QStringLiteral("and"), options));
    betweenRow->addWidget(second_, 1);
    form->addRow(between_, betweenRow);
    // The tick and both letters are sent as one setting, whichever of the three was changed. The
    // guard keeps a pass of Show from sending a mixture of old and new values.
    const auto between = [this] {
        if (showing_) return;
        model_.SetBetween(between_->isChecked(), first_->text().toStdString(), second_->text().toStdString());
        Show();
    };
    connect(between_, &QCheckBox::clicked, this, between);
    connect(first_, &QLineEdit::textEdited, this, between);
    connect(second_, &QLineEdit::textEdited, this, between);
    other_ = new QComboBox(options);
    other_->setObjectName(QStringLiteral("other"));
    other_->setEditable(true);
    // Enter in an editable combo would otherwise add the typed text to the list.
    other_->setInsertPolicy(QComboBox::NoInsert);
    form->addRow(QStringLiteral("Other text"), other_);
    connect(other_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.SetOtherText(text.toStdString());
        Show();
    });
    // Picking an entry changes the edit line by code, which does not fire textEdited, so the
    // choice needs a handler of its own beside the one for typing.
    connect(other_, &QComboBox::activated, this, [this](int index) {
        model_.SetOtherText(other_->itemText(index).toStdString());
        Show();
    });
    filled_ = new QCheckBox(QStringLiteral("Filled"), options);
    filled_->setObjectName(QStringLiteral("filled"));
    form->addRow(filled_);
    connect(filled_, &QCheckBox::clicked, this, [this](bool on) { model_.SetFilled(on); });
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), options);
    repeat_->setObjectName(QStringLiteral("repeat"));
    repeat_->setEnabled(!editing);
    form->addRow(repeat_);
    // toggled also fires when ShowOptions sets the box, and the handler then returns the model's
    // own value to it.
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    preview_ = new ZVHoopsWnd(options);
    preview_->Create(options, QRect(0, 0, 320, 160), QStringLiteral("GeoTolPreview"));
    preview_->setMinimumSize(320, 160);
    form->addRow(preview_);
    return options;
}

// The options page is built before the symbol's segment is made, because preview_ comes from there
// and must exist when the key is included. The page is added only later, which gives the tab order
// frames, options, datum, attributes.
ZVGeoTolSheet::ZVGeoTolSheet(ZVGeoTol& symbol, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0),
      model_(symbol, editing),
      editing_(editing),
      symbol_(symbol) {
    SetNoButtons(editing);
    for (int n = 0; n < 3; ++n) {
        ZVPropertyPage* page = BuildFramePage(n);
        AddPage(page, page->Caption());
    }
    ZVPropertyPage* options = BuildOptionsPage(editing);

    // The datum page in its attached form: the datum feature symbol that hangs on the frame.
    auto* datumPage = new ZVPropertyPage(QStringLiteral("Datum"));
    auto* datumForm = new QFormLayout(datumPage);
    attached_ = new QLineEdit(datumPage);
    attachedBelow_ = new QCheckBox(QStringLiteral("Below the frame"), datumPage);
    datumForm->addRow(QStringLiteral("Datum letter"), attached_);
    datumForm->addRow(attachedBelow_);
    // Show does not write to this field, so the letter the symbol already has must be put in here.
    // The script field "datum" sets it directly for the same reason.
    attached_->setText(QString::fromStdString(model_.AttachedLetter()));
    connect(attached_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.SetAttachedLetter(text.toStdString(), attachedBelow_->isChecked());
        Show();
    });
    connect(attachedBelow_, &QCheckBox::clicked, this, [this] {
        model_.SetAttachedLetter(attached_->text().toStdString(), attachedBelow_->isChecked());
        Show();
    });
    // A template outside the part is drawn into a segment of the preview's own; a placed symbol's
    // display is shown as it is.
    if (symbol.GetSegmentKey(false) == 0) {
        const std::string name = "/preview geometry/geotol sheet " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        ZVOpenSegment open(name.c_str());
        if (open.Key() != kZVGFailed) {
            // A key other than 0 records that this sheet put the symbol into the display. The
            // destructor goes by it when it decides whether to take the symbol out again.
            ownSegment_ = open.Key();
            (void)symbol.AddToHDB(false);
        }
    }
    if (ownSegment_ != 0)
        preview_->IncludeKey(ownSegment_);
    else if (const long key = symbol.GetSegmentKey(false))
        preview_->IncludeKey(key);
    AddPage(options, options->Caption());
    AddPage(datumPage, datumPage->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&symbol, editing);
    AddPage(attributes_, attributes_->Caption());
    // No frame page has been shown yet, so this first pass sets every control on all three. It
    // needs the controls of every page built above.
    Show();
}

// Each frame page remembers in shown what its controls were last set from, and only the groups
// whose input changed are set again. The page numbered from gets the groups in forced as well; -1
// matches no page. Typing a tolerance on the second page thus sets the value controls there and
// leaves the other two pages alone, while changing a frame's state can touch all three.
void ZVGeoTolSheet::Show(int from, unsigned forced) {
    showing_ = true;
    const ZVGdtRules::Rows rows = model_.Rows();
    const int standard = model_.Standard();
    for (int n = 0; n < 3; ++n) {
        FramePage& f = frames_[static_cast<std::size_t>(n)];
        const ZVGeoTolSheetModel::Page& page = model_.GetPage(n);
        const FeatureControlFrame& frame = page.frame;
        unsigned set = n == from ? forced : 0U;
        // What a page may offer depends on the rows of all three frames and on the standard. A
        // change in either therefore sets every control on every page, not only on the one the
        // user is on.
        if (!f.shown || f.shown->rows != rows || f.shown->standard != standard) {
            set = kAllControls;
        } else {
            // The differences are added to the forced groups and do not replace them, so a refused
            // change is still put back when the frame itself is as before.
            if (!f.shown->frame.SameContent(frame)) set |= kValueControls;
            if (f.shown->datums != page.datums.text || f.shown->conditions != page.datums.condition)
                set |= kDatumControls;
        }
        if (set == 0) continue;
        // The new inputs replace the remembered ones as a whole, including those of a group that
        // was not due, since that group was found unchanged.
        f.shown = FramePage::Inputs{rows, standard, frame, page.datums.text, page.datums.condition};
        if (set & (kKindControls | kValueControls)) ShowFrameControls(n, set);
        if (!(set & kDatumControls)) continue;
        // The twelve flags come in two halves: 0 to 5 for the datum texts with their browse
        // buttons, 6 to 11 for the conditions. Place 2 therefore uses on[2] and on[8].
        const std::array<bool, 12> on =
            ZVGdtRules::UpdateDatumControls(page.row.state, page.row.symbol, page.datums.text);
        for (std::size_t k = 0; k < 6; ++k) {
            SetTextKept(f.datums[k], page.datums.text[k]);
            f.datums[k]->setEnabled(on[k]);
            f.browse[k]->setEnabled(on[k]);
            f.conditions[k]->setEnabled(on[6 + k]);
            f.conditions[k]->setCurrentIndex(ZVGeoTolSheetModel::MaterialIndex(page.datums.condition[k]));
        }
    }
    ShowOptions();
    // The update must come before the frame previews are drawn. It may give the symbol's rows new
    // segments, and DrawFramePreviews looks up their keys.
    symbol_.OnUpdate();
    DrawFramePreviews();
    preview_->FitWorld();
    preview_->update();
    showing_ = false;
}

// set says which groups to handle; the datum group is done by Show itself. What is offered comes
// from the rules, worked out from all rows and the standard, and the values come from the model's
// page.
void ZVGeoTolSheet::ShowFrameControls(int n, unsigned set) {
    FramePage& f = frames_[static_cast<std::size_t>(n)];
    const ZVGeoTolSheetModel::Page& page = model_.GetPage(n);
    const FeatureControlFrame& frame = page.frame;
    const ZVGdtRules::FrameControls c = ZVGdtRules::UpdateControls(n, model_.Rows(), model_.Standard());
    if (set & kKindControls) {
        for (std::size_t s = 0; s < 4; ++s) {
            // The state the frame has now stays enabled even if the rules no longer offer it, so
            // that a symbol which already carries it is still shown as it is. The symbol list
            // below treats its current entry alike.
            f.states[s]->setEnabled(c.state[s] || static_cast<int>(s) == page.row.state);
            f.states[s]->setChecked(static_cast<int>(s) == page.row.state);
        }
        bool anySymbol = false;
        for (int k = 0; k < ZVGdtRules::kSymbols; ++k) {
            const bool offered = c.symbols[static_cast<std::size_t>(k)];
            EnableItem(f.symbol, k, offered || k == page.row.symbol);
            // Only entries the rules offer count here. If the current symbol is enabled merely
            // because it is in use, the list as a whole is locked, since there is nothing to
            // change to.
            anySymbol = anySymbol || offered;
        }
        f.symbol->setCurrentIndex(page.row.symbol);
        f.symbol->setEnabled(anySymbol && page.row.state != 0);
        // The name is looked up only for a frame that is in use, so row.symbol must then be a
        // valid index into the table. An empty frame clears the label.
        f.name->setText(page.row.state != 0 ? QString::fromLatin1(kSymbolNames[page.row.symbol]) : QString());
    }
    if (set & kValueControls) {
        f.modifier->setEnabled(c.values);
        f.modifier->setCurrentIndex(frame.GetToleranceModifier());
        f.tolerance->setEnabled(c.values);
        f.perUnit->setEnabled(c.perUnit);
        std::string tol, per;
        ZVGdtRules::SplitTolerance(frame.GetTolerance(), tol, per);
        // A field with the focus is left as typed. The text has been joined and split again on its
        // way through the model, and writing it back after each key could change it under the
        // user's hands.
        if (!f.tolerance->hasFocus()) SetTextKept(f.tolerance, tol);
        // When the rules offer no per-unit value the field is only disabled and keeps its text, so
        // the text is there again if the value is offered later.
        if (!f.perUnit->hasFocus() && c.perUnit) SetTextKept(f.perUnit, per);
        f.material->setEnabled(c.values);
        f.material->setCurrentIndex(ZVGeoTolSheetModel::MaterialIndex(frame.GetMaterialCondition()));
        f.maximum->setEnabled(c.maximum);
        // No test for the focus here, unlike the tolerance: a text the model did not take is
        // replaced at once by the maximum the frame still has.
        SetTextKept(f.maximum, frame.GetMaximum());
        f.projected->setEnabled(c.projected);
        f.projected->setChecked(frame.IsProjected());
        // The height can be typed only once the projected zone is on; being offered is not enough.
        f.projectedValue->setEnabled(c.projected && frame.IsProjected());
        if (!f.projectedValue->hasFocus()) SetTextKept(f.projectedValue, frame.GetProjectedValue());
        // Listed in the order of Mark, because the loop uses one index for the box, the offer and
        // the mark.
        const bool markOffered[] = {c.envelope, c.freeState, c.statistical, c.tangentPlane, c.reciprocity};
        for (int m = 0; m < 5; ++m) {
            QCheckBox* box = f.marks[static_cast<std::size_t>(m)];
            box->setEnabled(markOffered[m]);
            box->setChecked(ZVGeoTolSheetModel::IsMarked(frame, static_cast<Mark>(m)));
        }
    }
}

void ZVGeoTolSheet::ShowOptions() {
    standard_->setCurrentIndex(model_.Standard());
    const int leader = model_.Leader();
    // The list has entries 0 to 5. A symbol with a leader type above that leaves the combo on the
    // entry it had, and the model's type is not changed.
    if (leader < 6) leader_->setCurrentIndex(leader);
    const ZVGeoTolSheetModel::Options& o = model_.GetOptions();
    orientation_->setCurrentIndex(o.orientation);
    orientation_->setEnabled(model_.OrientationOffered());
    arrows_->setCurrentIndex(o.arrows);
    arrows_->setEnabled(model_.ArrowsOffered());
    allAround_->setChecked(o.allAround);
    between_->setChecked(o.between);
    // Between and the other text exclude each other: with between on, the two letters can be typed
    // and the other text cannot, and the reverse when it is off. SetScriptField refuses the same
    // fields in the same cases.
    first_->setEnabled(o.between);
    second_->setEnabled(o.between);
    other_->setEnabled(!o.between);
    SetTextKept(first_, o.first);
    SetTextKept(second_, o.second);
    // The same care as in SetTextKept, done by hand because this is a combo: equal text is left
    // alone so that the cursor stays where the user is typing.
    if (other_->currentText().toStdString() != o.other) other_->setEditText(QString::fromStdString(o.other));
    filled_->setChecked(o.filled);
    repeat_->setChecked(model_.Repeat());
}

// Each preview shows all the symbol's rows by including their segments, not by copying them. It
// first looks up the rows' present keys and then rebuilds a page's segment only if those keys, the
// text colour or the segment itself have changed.
void ZVGeoTolSheet::DrawFramePreviews() {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The symbol's rows as it draws them now (its display may have been made again).
    std::array<long, 3> rows{};
    if (const long symbolKey = symbol_.GetSegmentKey(false); symbolKey != 0) {
        if (db.OpenSegmentByKey(symbolKey) != kZVGFailed) {
            // The names "Frame1" to "Frame3" are looked up while the symbol's segment is open. If
            // the symbol has no segment or it cannot be opened, all three keys stay 0 and the
            // previews are built without rows.
            for (std::size_t k = 0; k < 3; ++k) rows[k] = db.FindSegment("Frame" + std::to_string(k + 1));
            db.CloseSegment();
        }
    }
    const QColor ink = palette().color(QPalette::ButtonText);
    for (int n = 0; n < 3; ++n) {
        FramePage& f = frames_[static_cast<std::size_t>(n)];
        if (f.segment == 0) continue;
        // The rows it includes are drawn again where they are: the segment is made anew only for
        // other rows or another ink.
        const bool same = f.built && f.included == rows && f.ink == ink.rgb() &&
                          db.KindOf(f.segment) == ZVGKeyKind::Segment;
        // Checking the kind of the key as well makes sure a segment that has gone from the display
        // is not taken as still built.
        if (!same) {
            // On failure the remembered values stay as they were, so the next pass finds the same
            // difference and tries again.
            if (db.OpenSegmentByKey(f.segment) == kZVGFailed) continue;
            f.built = true;
            f.included = rows;
            f.ink = ink.rgb();
            // The rows of the last build are removed first; otherwise the old includes would stay
            // and be drawn along with the new ones.
            db.FlushContents(".", "subsegments, includes");
            for (int k = 0; k < 3; ++k) {
                if (rows[static_cast<std::size_t>(k)] == 0) continue;
                // Each row gets a subsegment of its own, because the colour set in it has to hold
                // for that row only.
                if (db.OpenSegment("Frame" + std::to_string(k + 1)) == kZVGFailed) continue;
                // The page's own row in red, the others in the dialog's text colour, over the colours
                // the symbol's parts set for themselves.
                if (k == n)
                    db.SetColorByValue("geometry, text", 1.0F, 0.0F, 0.0F);
                else
                    db.SetColorByValue("geometry, text", static_cast<float>(ink.redF()),
                                       static_cast<float>(ink.greenF()), static_cast<float>(ink.blueF()));
                db.SetRenderingOptions("attribute lock = color");
                (void)db.IncludeSegmentByKey(rows[static_cast<std::size_t>(k)]);
                // Pairs with the OpenSegment of this row. The close after the loop belongs to the
                // page's segment, and each is reached only if its open succeeded.
                db.CloseSegment();
            }
            db.CloseSegment();
        }
        // Done for an unchanged segment too, since the rows it includes may have been redrawn in
        // another size.
        f.preview->FitWorld();
        f.preview->update();
    }
}

// The frame previews go first, because they include rows that live in the symbol's segment. If the
// sheet made no segment of its own, the symbol's display was there before it and is left in place.
ZVGeoTolSheet::~ZVGeoTolSheet() {
    for (const FramePage& f : frames_)
        if (f.segment != 0) ZVDisplayDB::Get().DeleteByKey(f.segment);
    if (ownSegment_ == 0) return;
    // The template leaves the preview's segment before it goes.
    symbol_.RemoveFromHDB(false);
    ZVDisplayDB::Get().DeleteByKey(ownSegment_);
}

// Lets the user pick a datum symbol on the drawing for place k (0 to 5) of a frame. The sheet
// steps aside for the pick, and only a picked datum changes the model; every other way out leaves
// the frame as it was.
void ZVGeoTolSheet::PickDatum(int frame, int k) {
    auto* doc = dynamic_cast<ZVPartDoc*>(symbol_.GetDocumentContext());
    if (!doc) doc = GetActivePartDoc();
    if (!doc) return;
    zv_ptr<ZVEntity> picked;
    int event = EvNone;
    {
        // The mask and the enabling of the main window live in this inner block, so both end as
        // soon as the pick is over and before the sheet comes back.
        ZVSystemMask datums;
        (void)datums.SetEntitiesQuietly({ZVDatum().GetMaskType()});
        ZVMainFrameCore* frameCore = ZVMainFrameCore::Get();
        // Without a main frame the cast is skipped and a null window is passed.
        ZVTempEnable aside(frameCore ? dynamic_cast<QWidget*>(&frameCore->Window()) : nullptr, this);
        ZVDrawInst* inst = nullptr;
        event = doc->GetOneEntity(ZVWinApp::LoadString(kPickDatumPrompt).c_str(), picked, inst);
    }
    // If the sheet is not to come back, nothing in it is touched any more.
    if (!ZVTempEnable::ReturnToDialog(*this, event)) return;
    // Backing out of the pick returns to the sheet, unlike the other events below, which end the
    // sheet as a cancel.
    if (event == EvBackup) return;
    if (event != EvNone) {
        reject();
        return;
    }
    // The cast gives null for an empty pick as well as for an entity of another type, so both end
    // here without a change.
    auto* datum = dynamic_cast<ZVDatum*>(picked.get());
    if (!datum) return;
    model_.PickDatum(frame, k, *datum);
    // The datum controls are forced so that the field and its condition show what the model made
    // of the pick, even if that equals what it held before.
    Show(frame, kDatumControls);
}

ZVLevel* ZVGeoTolSheet::GetLevel() { return attributes_->GetLevel(); }

// If the attributes page refuses the OK, the sheet stays open and nothing has been stored. A
// cancel does not ask that page.
void ZVGeoTolSheet::done(int result) {
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    // The first frame and the options are kept for the next placing after OK only.
    if (result == QDialog::Accepted) model_.Store();
    ZVEditMoveSheet::done(result);
}

// Handles fields of one frame, written as in "frame2.symbol", and fields of the whole symbol,
// written without a prefix. Where the controls quietly fall back after a refusal, a script step
// fails and why tells the reason. Show runs only after an accepted field.
bool ZVGeoTolSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // Fails on text that is no number as well as on a number out of range. Once it returns true, n
    // holds a value and fits an int, and the casts below rely on that. Fields that take text never
    // call it, so an empty n does no harm there.
    const auto choice = [&](long long first, long long last) {
        if (n && *n >= first && *n <= last) return true;
        why = name + " takes a number from " + std::to_string(first) + " to " + std::to_string(last) + ", not \"" +
              value + "\"";
        return false;
    };
    // The frame page a frame's field is on: its controls are set again whatever the model took.
    int from = -1;
    // The length is tested first so that positions 5 and 6 exist. "frame2.datum3" gives frame 1
    // and field "datum3", which is place 2 further down. A name such as "frame4.state" does not
    // match and ends at the base class.
    if (name.size() > 6 && name.compare(0, 5, "frame") == 0 && name[6] == '.' && name[5] >= '1' && name[5] <= '3') {
        const int frame = name[5] - '1';
        from = frame;
        const std::string field = name.substr(7);
        if (field == "state") {
            if (!choice(0, 3)) return false;
            if (!model_.SetState(frame, static_cast<int>(*n))) {
                why = name + " " + value + " is not offered now";
                return false;
            }
        } else if (field == "symbol") {
            if (!choice(0, ZVGdtRules::kSymbols - 1)) return false;
            if (!model_.SetSymbol(frame, static_cast<int>(*n))) {
                why = name + " " + value + " is not offered now";
                return false;
            }
        } else if (field == "tolerance" || field == "perunit") {
            const FramePage& f = frames_[static_cast<std::size_t>(frame)];
            // The model takes both parts at once, so the part the script did not name is read from
            // its field on the page.
            const std::string tol = field == "tolerance" ? value : f.tolerance->text().toStdString();
            const std::string per = field == "perunit" ? value : f.perUnit->text().toStdString();
            model_.SetTolerance(frame, tol, per);
            // Both fields are written directly, because ShowFrameControls passes over a field with
            // the focus and a per-unit field that is not offered. setText does not fire
            // textEdited, so the model is not called a second time.
            frames_[static_cast<std::size_t>(frame)].tolerance->setText(QString::fromStdString(tol));
            frames_[static_cast<std::size_t>(frame)].perUnit->setText(QString::fromStdString(per));
        } else if (field.size() == 6 && field.compare(0, 5, "datum") == 0 && field[5] >= '1' && field[5] <= '6') {
            const int k = field[5] - '1';
            // A datum's text and condition are set in one call. Here the condition is handed back
            // unchanged, and the condition field below does the same with the text.
            model_.SetDatum(frame, k, value, model_.GetPage(frame).datums.condition[static_cast<std::size_t>(k)]);
        } else if (field.size() == 10 && field.compare(0, 9, "condition") == 0 && field[9] >= '1' &&
                   field[9] <= '6') {
            if (!choice(0, 3)) return false;
            const int k = field[9] - '1';
            model_.SetDatum(frame, k, model_.GetPage(frame).datums.text[static_cast<std::size_t>(k)],
                            ZVGeoTolSheetModel::MaterialCode(static_cast<int>(*n)));
        } else if (field == "modifier" || field == "material" || field == "maximum" || field == "projected" ||
                   field == "projectedvalue" || field == "envelope" || field == "freestate" ||
                   field == "statistical" || field == "tangentplane" || field == "reciprocity") {
            const FeatureControlFrame& f = model_.GetPage(frame).frame;
            bool taken = false;
            if (field == "modifier") {
                if (!choice(0, 5)) return false;
                taken = model_.SetModifier(frame, static_cast<int>(*n));
            } else if (field == "material") {
                if (!choice(0, 3)) return false;
                taken = model_.SetMaterial(frame, static_cast<int>(*n));
            } else if (field == "maximum") {
                taken = model_.SetMaximum(frame, value);
            } else if (field == "projected") {
                if (!choice(0, 1)) return false;
                // The height is passed back as it is, so switching the zone does not lose it.
                // "projectedvalue" likewise keeps the on or off state.
                taken = model_.SetProjected(frame, *n == 1, f.GetProjectedValue());
            } else if (field == "projectedvalue") {
                taken = model_.SetProjected(frame, f.IsProjected(), value);
            } else {
                if (!choice(0, 1)) return false;
                const char* marks[] = {"envelope", "freestate", "statistical", "tangentplane", "reciprocity"};
                // The search needs no end test: the other five names of this branch are handled
                // above, so the field is one of the names in the table. "statistical" stops at 2,
                // which is cast to the mark with that number.
                int m = 0;
                while (field != marks[m]) ++m;
                taken = model_.SetMark(frame, static_cast<ZVGeoTolSheetModel::Mark>(m), *n == 1);
            }
            // The fields above only record whether the model took the value, so the refusal is
            // reported in one place for all of them.
            if (!taken) {
                why = name + " is not offered now";
                return false;
            }
        } else {
            return ZVEditMoveSheet::SetScriptField(name, value, why);
        }
    } else if (name == "standard") {
        if (!choice(0, 2)) return false;
        standard_->setCurrentIndex(static_cast<int>(*n));
        model_.SetStandard(static_cast<int>(*n));
    } else if (name == "leader") {
        if (!choice(0, 5)) return false;
        model_.SetLeader(static_cast<int>(*n));
    } else if (name == "orientation" || name == "arrows") {
        if (!choice(0, 2)) return false;
        if (name == "orientation")
            model_.SetOrientation(static_cast<int>(*n));
        else
            model_.SetArrows(static_cast<int>(*n));
    } else if (name == "allaround" || name == "between" || name == "filled") {
        if (!choice(0, 1)) return false;
        const ZVGeoTolSheetModel::Options& o = model_.GetOptions();
        if (name == "allaround")
            model_.SetAllAround(*n == 1);
        else if (name == "between")
            model_.SetBetween(*n == 1, o.first, o.second);
        else
            model_.SetFilled(*n == 1);
    } else if (name == "first" || name == "second") {
        const ZVGeoTolSheetModel::Options& o = model_.GetOptions();
        // A letter is refused while between is off, so a script has to send "between 1" before
        // "first" or "second".
        if (!o.between) {
            why = name + " is offered only with between on";
            return false;
        }
        // Replaces the one letter named and passes the other back as it is.
        model_.SetBetween(true, name == "first" ? value : o.first, name == "second" ? value : o.second);
    } else if (name == "other") {
        if (model_.GetOptions().between) {
            why = "other is not offered with between on";
            return false;
        }
        model_.SetOtherText(value);
    } else if (name == "datum") {
        // Show leaves this field alone, so it is set here, and as setText fires no textEdited the
        // model has to be told separately.
        attached_->setText(QString::fromStdString(value));
        model_.SetAttachedLetter(value, attachedBelow_->isChecked());
    } else if (name == "repeat") {
        if (!choice(0, 1)) return false;
        if (editing_) {
            why = "repeat is not offered while editing";
            return false;
        }
        model_.SetRepeat(*n == 1);
    } else {
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    // from is -1 for a field of the whole symbol. Show then goes by differences alone, which still
    // catches a change of the standard on all three frame pages.
    Show(from);
    return true;
}
