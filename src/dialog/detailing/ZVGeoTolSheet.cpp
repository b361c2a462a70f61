/*
 * Turns edits in the sheet's fields, and script fields by name, into calls on one model that works
 * on the symbol. Where a change can affect other fields, Show then writes the model's state back
 * into the widgets, enables what the rules allow and redraws the preview. A symbol with no display
 * of its own gets a segment made for the preview, which the destructor takes away again. Closing
 * with OK applies the attribute page first and only then stores the choices for the next placing.
 */
#include "dialog/detailing/ZVGeoTolSheet.h"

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
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

#include <cstdint>
#include <optional>
#include <string>

namespace {

// The position in this table is the symbol number: the combo box index goes to SetSymbol unchanged
// and scripts use the same numbers, so 0 is Straightness and 9 is Position. Reordering the names
// would make the box set a different symbol from the one it shows.
const char* const kSymbolNames[ZVGdtRules::kSymbols] = {
    "Straightness", "Flatness",      "Circularity", "Cylindricity", "Profile of a surface",
    "Profile of a line", "Angularity", "Perpendicularity", "Parallelism", "Position",
    "Concentricity", "Symmetry",      "Circular runout", "Total runout"};

}  // namespace

// The symbol is held by reference and is still used in the destructor, so it must outlive the
// sheet. The three frame pages are built alike, and the closing Show fills all of them from the
// model.
ZVGeoTolSheet::ZVGeoTolSheet(ZVGeoTol& symbol, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0),
      model_(symbol, editing),
      editing_(editing),
      symbol_(symbol) {
    SetNoButtons(editing);
    for (int n = 0; n < 3; ++n) {
        FramePage& f = frames_[static_cast<std::size_t>(n)];
        auto* page = new ZVPropertyPage(QStringLiteral("Frame %1").arg(n + 1));
        auto* form = new QFormLayout(page);
        auto* states = new QHBoxLayout;
        const QString names[] = {QStringLiteral("None"), QStringLiteral("Single"), QStringLiteral("Composite"),
                                 QStringLiteral("Boundary")};
        // The button's index is the state number given to the model, from 0 for None to 3 for
        // Boundary.
        for (int s = 0; s < 4; ++s) {
            f.states[static_cast<std::size_t>(s)] = new QRadioButton(names[s], page);
            states->addWidget(f.states[static_cast<std::size_t>(s)]);
            // A state the model refuses needs no handling here, as Show checks the button of the
            // state the model holds. The clicked signal comes from the user and not from
            // setChecked, so Show does not set off this handler.
            connect(f.states[static_cast<std::size_t>(s)], &QRadioButton::clicked, this, [this, n, s] {
                (void)model_.SetState(n, s);
                Show();
            });
        }
        form->addRow(QStringLiteral("Frame"), states);
        f.symbol = new QComboBox(page);
        for (const char* name : kSymbolNames) f.symbol->addItem(QString::fromLatin1(name));
        form->addRow(QStringLiteral("Characteristic"), f.symbol);
        // The activated signal is sent for a user's choice only, so the setCurrentIndex in Show
        // does not come back here.
        connect(f.symbol, &QComboBox::activated, this, [this, n](int index) {
            (void)model_.SetSymbol(n, index);
            Show();
        });
        f.tolerance = new QLineEdit(page);
        f.perUnit = new QLineEdit(page);
        form->addRow(QStringLiteral("Tolerance"), f.tolerance);
        form->addRow(QStringLiteral("Per unit"), f.perUnit);
        // Both texts go to the model together because the frame keeps them as one tolerance
        // string, which Show takes apart again with SplitTolerance. Show is not called, so the
        // text being typed is not rewritten.
        const auto tolerance = [this, n] {
            if (showing_) return;
            const FramePage& p = frames_[static_cast<std::size_t>(n)];
            model_.SetTolerance(n, p.tolerance->text().toStdString(), p.perUnit->text().toStdString());
        };
        connect(f.tolerance, &QLineEdit::textEdited, this, tolerance);
        connect(f.perUnit, &QLineEdit::textEdited, this, tolerance);
        auto* grid = new QGridLayout;
        for (int k = 0; k < 6; ++k) {
            // The reference to the array slot lets the new widget be stored and used under one
            // short name; the browse button below does the same.
            QLineEdit*& field = f.datums[static_cast<std::size_t>(k)];
            field = new QLineEdit(page);
            auto* cell = new QHBoxLayout;
            cell->setSpacing(0);
            cell->addWidget(field);
            QToolButton*& browse = f.browse[static_cast<std::size_t>(k)];
            browse = new QToolButton(page);
            browse->setText(QStringLiteral("..."));
            browse->setToolTip(QStringLiteral("Pick a datum feature symbol"));
            cell->addWidget(browse);
            // The six fields stand in three rows of two: k = 3, the fourth datum, lands in row 1,
            // column 1.
            grid->addLayout(cell, k / 2, k % 2);
            connect(browse, &QToolButton::clicked, this, [this, n, k] { PickDatum(n, k); });
            // Typing changes the letter only. The condition already held for this field is handed
            // back with it, since SetDatum sets both.
            connect(field, &QLineEdit::textEdited, this, [this, n, k](const QString& text) {
                model_.SetDatum(n, k, text.toStdString(), model_.GetPage(n).datums.condition[static_cast<std::size_t>(k)]);
                Show();
            });
        }
        form->addRow(QStringLiteral("Datums"), grid);
        AddPage(page, page->Caption());
    }

    auto* options = new ZVPropertyPage(QStringLiteral("Options"));
    auto* form = new QFormLayout(options);
    standard_ = new QComboBox(options);
    standard_->addItems({QStringLiteral("Standard 0"), QStringLiteral("Standard 1"), QStringLiteral("Standard 2")});
    form->addRow(QStringLiteral("Standard"), standard_);
    connect(standard_, &QComboBox::activated, this, [this](int index) {
        model_.SetStandard(index);
        Show();
    });
    // The order of the entries is the leader number, 0 to 5, as the index goes to the model
    // directly.
    leader_ = new QComboBox(options);
    leader_->addItems({QStringLiteral("Elbow"), QStringLiteral("Linear"), QStringLiteral("Stacked"),
                       QStringLiteral("Several elbows"), QStringLiteral("Two points"), QStringLiteral("Circular")});
    form->addRow(QStringLiteral("Leader"), leader_);
    connect(leader_, &QComboBox::activated, this, [this](int index) {
        model_.SetLeader(index);
        Show();
    });
    // The datum page in its attached form: the datum feature symbol that hangs on the frame.
    auto* datumPage = new ZVPropertyPage(QStringLiteral("Datum"));
    auto* datumForm = new QFormLayout(datumPage);
    attached_ = new QLineEdit(datumPage);
    attachedBelow_ = new QCheckBox(QStringLiteral("Below the frame"), datumPage);
    datumForm->addRow(QStringLiteral("Datum letter"), attached_);
    datumForm->addRow(attachedBelow_);
    // Show does not touch this field, so the letter is loaded once here.
    attached_->setText(QString::fromStdString(model_.AttachedLetter()));
    connect(attached_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_.SetAttachedLetter(text.toStdString(), attachedBelow_->isChecked());
        Show();
    });
    // The letter and its side are set by one call, so a change of either sends both.
    connect(attachedBelow_, &QCheckBox::clicked, this, [this] {
        model_.SetAttachedLetter(attached_->text().toStdString(), attachedBelow_->isChecked());
        Show();
    });
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), options);
    // Repeating belongs to placing; SetScriptField refuses it while editing as well.
    repeat_->setEnabled(!editing);
    form->addRow(repeat_);
    // The toggled signal is also sent when Show changes the box, but then it only writes back the
    // value Show has just read from the model.
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    preview_ = new ZVHoopsWnd(options);
    preview_->Create(options, QRect(0, 0, 320, 160), QStringLiteral("GeoTolPreview"));
    preview_->setMinimumSize(320, 160);
    form->addRow(preview_);
    // A template outside the part is drawn into a segment of the preview's own; a placed symbol's
    // display is shown as it is.
    if (symbol.GetSegmentKey(false) == 0) {
        // The sheet's address in the name keeps the preview segments of two sheets open at once
        // apart.
        const std::string name = "/preview geometry/geotol sheet " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        ZVOpenSegment open(name.c_str());
        // If the segment cannot be opened, ownSegment_ stays 0, so the preview includes no segment
        // of its own and the destructor has nothing to delete.
        if (open.Key() != kZVGFailed) {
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
    Show();
}

// Writes the model's state into the widgets and enables them by the rules. It is the one place
// where the pages catch up after a change, so a handler whose change affects other fields ends
// with it.
void ZVGeoTolSheet::Show() {
    showing_ = true;
    // The rows of all three frames are taken together, because UpdateControls judges each frame
    // with the others in view.
    const ZVGdtRules::Rows rows = model_.Rows();
    for (int n = 0; n < 3; ++n) {
        FramePage& f = frames_[static_cast<std::size_t>(n)];
        const ZVGeoTolSheetModel::Page& page = model_.GetPage(n);
        const ZVGdtRules::FrameControls c = ZVGdtRules::UpdateControls(n, rows, model_.Standard());
        for (std::size_t s = 0; s < 4; ++s) {
            // The state in force stays enabled even when the rules no longer offer it, so the
            // checked button is not greyed out.
            f.states[s]->setEnabled(c.state[s] || static_cast<int>(s) == page.row.state);
            f.states[s]->setChecked(static_cast<int>(s) == page.row.state);
        }
        f.symbol->setCurrentIndex(page.row.symbol);
        f.symbol->setEnabled(c.values && page.row.state != 0);
        f.perUnit->setEnabled(c.perUnit);
        f.tolerance->setEnabled(c.values);
        const std::array<bool, 12> on =
            ZVGdtRules::UpdateDatumControls(page.row.state, page.row.symbol, page.datums.text);
        for (std::size_t k = 0; k < 6; ++k) {
            // Setting a text moves the cursor to its end, so an equal text is left alone;
            // otherwise a letter typed in the middle would throw the cursor out of place.
            if (f.datums[k]->text().toStdString() != page.datums.text[k])
                f.datums[k]->setText(QString::fromStdString(page.datums.text[k]));
            f.datums[k]->setEnabled(on[k]);
            f.browse[k]->setEnabled(on[k]);
        }
        std::string tol, per;
        ZVGdtRules::SplitTolerance(page.frame.GetTolerance(), tol, per);
        // The field with the focus keeps what the user is typing, since the text put together and
        // split again by the rules may differ from it.
        if (!f.tolerance->hasFocus()) f.tolerance->setText(QString::fromStdString(tol));
        if (!f.perUnit->hasFocus()) f.perUnit->setText(QString::fromStdString(per));
    }
    if (standard_) standard_->setCurrentIndex(model_.Standard());
    if (leader_) {
        const int leader = model_.Leader();
        // A leader number beyond the six entries leaves the box as it is.
        if (leader < 6) leader_->setCurrentIndex(leader);
    }
    if (repeat_) repeat_->setChecked(model_.Repeat());
    if (preview_) {
        // The symbol is updated before the fit, so that the preview is fitted to its present shape
        // and not to the one before the change.
        symbol_.OnUpdate();
        preview_->FitWorld();
        preview_->update();
    }
    showing_ = false;
}

// With ownSegment_ at 0 the symbol was shown from its own display, which must stay when the sheet
// goes.
ZVGeoTolSheet::~ZVGeoTolSheet() {
    if (ownSegment_ == 0) return;
    // The template leaves the preview's segment before it goes.
    symbol_.RemoveFromHDB(false);
    ZVDisplayDB::Get().DeleteByKey(ownSegment_);
}

// Lets the user pick a datum for field k of a frame, both counted from 0. The symbol's own
// document is searched, or the active part when the symbol has none; without either nothing
// happens.
void ZVGeoTolSheet::PickDatum(int frame, int k) {
    auto* doc = dynamic_cast<ZVPartDoc*>(symbol_.GetDocumentContext());
    if (!doc) doc = GetActivePartDoc();
    if (!doc) return;
    zv_ptr<ZVEntity> picked;
    int event = EvNone;
    {
        // The mask that limits picking to datums and the object that sets the sheet aside live in
        // this inner block, so both are undone before the event is looked at.
        ZVSystemMask datums;
        (void)datums.SetEntitiesQuietly({ZVDatum().GetMaskType()});
        ZVMainFrameCore* frameCore = ZVMainFrameCore::Get();
        ZVTempEnable aside(frameCore ? dynamic_cast<QWidget*>(&frameCore->Window()) : nullptr, this);
        ZVDrawInst* inst = nullptr;
        event = doc->GetOneEntity(ZVWinApp::LoadString(kPickDatumPrompt).c_str(), picked, inst);
    }
    // A false result ends the pick here, with nothing further done to the sheet.
    if (!ZVTempEnable::ReturnToDialog(*this, event)) return;
    if (event == EvBackup) return;
    if (event != EvNone) {
        // Any event left at this point closes the sheet as Cancel does, so done stores nothing for
        // the next placing.
        reject();
        return;
    }
    // The cast also covers an empty pick, which leaves the field unchanged.
    auto* datum = dynamic_cast<ZVDatum*>(picked.get());
    if (!datum) return;
    model_.PickDatum(frame, k, *datum);
    Show();
}

ZVLevel* ZVGeoTolSheet::GetLevel() { return attributes_->GetLevel(); }

// An attribute page that was never initialised has nothing to apply and is skipped. A refusal
// returns before Store, so the sheet stays open and nothing is kept yet.
void ZVGeoTolSheet::done(int result) {
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    // The first frame and the options are kept for the next placing after OK only.
    if (result == QDialog::Accepted) model_.Store();
    ZVEditMoveSheet::done(result);
}

// Sets one field by name for a script, with the same model calls as the widgets make. On false,
// why says what was wrong, and names not known here go to the base class.
bool ZVGeoTolSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // Checks that the value is a whole number within the limits. Every use of *n below comes after
    // this test, as n is empty when the text is not a number.
    const auto choice = [&](long long first, long long last) {
        if (n && *n >= first && *n <= last) return true;
        why = name + " takes a number from " + std::to_string(first) + " to " + std::to_string(last) + ", not \"" +
              value + "\"";
        return false;
    };
    // The length is tested first so that the characters at 5 and 6 exist. For example,
    // frame2.datum3 gives frame 1 and field datum3, and then k = 2.
    if (name.size() > 6 && name.compare(0, 5, "frame") == 0 && name[6] == '.' && name[5] >= '1' && name[5] <= '3') {
        const int frame = name[5] - '1';
        const std::string field = name.substr(7);
        if (field == "state") {
            if (!choice(0, 3)) return false;
            // A number in range can still be refused by the rules as they stand, which gets a
            // message of its own.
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
            // A script names one half of the tolerance at a time; the other half is read from its
            // field so that it is kept.
            const std::string tol = field == "tolerance" ? value : f.tolerance->text().toStdString();
            const std::string per = field == "perunit" ? value : f.perUnit->text().toStdString();
            model_.SetTolerance(frame, tol, per);
            // The texts are set here because Show leaves a field with the focus alone.
            frames_[static_cast<std::size_t>(frame)].tolerance->setText(QString::fromStdString(tol));
            frames_[static_cast<std::size_t>(frame)].perUnit->setText(QString::fromStdString(per));
        } else if (field.size() == 6 && field.compare(0, 5, "datum") == 0 && field[5] >= '1' && field[5] <= '6') {
            const int k = field[5] - '1';
            model_.SetDatum(frame, k, value, model_.GetPage(frame).datums.condition[static_cast<std::size_t>(k)]);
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
    } else if (name == "datum") {
        // Show does not refresh the letter, so the field is set here beside the model.
        attached_->setText(QString::fromStdString(value));
        model_.SetAttachedLetter(value, attachedBelow_->isChecked());
    } else if (name == "repeat") {
        if (!choice(0, 1)) return false;
        // The range is tested before this, so a value other than 0 or 1 gets the range message
        // even while editing.
        if (editing_) {
            why = "repeat is not offered while editing";
            return false;
        }
        model_.SetRepeat(*n == 1);
    } else {
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    // Reached only when a field was accepted; the refusals above return without a refresh.
    Show();
    return true;
}
