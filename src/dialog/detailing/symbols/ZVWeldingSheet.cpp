/*
 * Puts the welding symbol page and the editor for a single weld kind on screen, and draws the
 * pictures for their buttons. User actions go to a model first, and a Show() then refreshes the
 * controls from that model, so the controls hold no state of their own apart from texts still
 * being typed. A kind button opens the editor on a copy of the current line, and the copy returns
 * to the symbol only when the editor is accepted. Both dialogs can own a display segment for their
 * preview, which their destructors delete. SetScriptField drives the same model by field name.
 */
#include "dialog/detailing/symbols/ZVWeldingSheet.h"

#include "base/ZVNumText.h"
#include "dialog/controls/ZVHoopsWnd.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVWeldSymbols.h"
#include "entities/annotations/ZVWeldingSymbol.h"
#include "entities/locations/ZVLocation.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// A contour mark as the editor's buttons show it: a flat bar, a concave or a convex arc.
QIcon ContourPicture(int contour) {
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 1.5));
    if (contour == WeldSymbol::FlatFlush) {
        painter.drawLine(QPointF(3, 11), QPointF(19, 11));
    } else {
        QPainterPath arc;
        arc.moveTo(3, 11);
        // Pixmap y grows downwards, and a quadratic curve reaches halfway to its control point.
        // The concave arc therefore sags to y 15 and the convex one rises to y 7, around the ends
        // at 11.
        arc.quadTo(11, contour == WeldSymbol::Concave ? 19 : 3, 19, 11);
        painter.drawPath(arc);
    }
    return QIcon(picture);
}

// A notch mark as the editor's buttons show it: the mark's own strokes, standing on a short line.
QIcon NotchPicture(int notch) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The symbols are built in the display database before their strokes are read from it.
    ZVWeldSymbols::Build(db);
    const auto strokes = ZVWeldSymbols::Strokes(db, notch == WeldSymbol::Notch1 ? "?WeldNotch1" : "?WeldNotch2");
    // The extents start at a small non-zero box, so a mark with no strokes still gives a usable
    // size and the scale below never divides by zero.
    double x0 = -0.05, x1 = 0.05, top = 0.05;
    for (const auto& stroke : strokes)
        for (const ZVGPoint& p : stroke) {
            x0 = std::min(x0, double(p.x));
            x1 = std::max(x1, double(p.x));
            top = std::max(top, std::abs(double(p.y)));
        }
    // The larger of half width and height, plus a fifth as margin, is fitted to half the picture.
    // For x from -0.1 to 0.1 and a top of 0.25, half is 0.3 and the scale about 36.7, which puts
    // the top near pixel row 1.8.
    const double half = std::max((x1 - x0) / 2, top) * 1.2, cx = (x0 + x1) / 2, scale = 22 / (2 * half);
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 1.2));
    // Centres the mark horizontally and turns y over, since the strokes have y upwards and the
    // pixmap downwards.
    const auto at = [&](double x, double y) { return QPointF(11 + (x - cx) * scale, 11 - y * scale); };
    // Each stroke is a chain of points joined in pairs. Starting at 1 means a stroke with no point
    // or a single one draws nothing.
    for (const auto& stroke : strokes)
        for (std::size_t k = 1; k < stroke.size(); ++k) painter.drawLine(at(stroke[k - 1].x, stroke[k - 1].y), at(stroke[k].x, stroke[k].y));
    return QIcon(picture);
}

}  // namespace

// An arrowhead pointing left: filled, or drawn open.
QIcon ArrowheadPicture(bool filled) {
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    painter.setPen(QPen(ink, 1.2));
    painter.setBrush(filled ? QBrush(ink) : QBrush(Qt::NoBrush));
    const QPointF head[3] = {QPointF(3, 11), QPointF(15, 6), QPointF(15, 16)};
    painter.drawPolygon(head, 3);
    painter.drawLine(QPointF(15, 11), QPointF(20, 11));
    return QIcon(picture);
}

// Draws a weld kind on a reference line, with its symbol above, below or on both sides. The
// strokes are read once in their other-side form, measured, scaled to the picture and then drawn
// once for each side asked for. With neither side set, only the line appears.
QIcon WeldKindPicture(unsigned char kind, int standard, bool arrowSide, bool otherSide, int size) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVWeldSymbols::Build(db);
    const WeldSymbol symbol(kind, arrowSide, otherSide);
    const std::vector<std::vector<ZVGPoint>> strokes = ZVWeldSymbols::Strokes(db, symbol.GetIncludeName(standard, false));
    // The symbols stand on a line of length 1 (the other-side form); the arrow side turns them over.
    double x0 = -0.15, x1 = 0.15, top = 0.0;
    for (const auto& stroke : strokes)
        for (const ZVGPoint& p : stroke) {
            x0 = std::min(x0, double(p.x));
            x1 = std::max(x1, double(p.x));
            top = std::max(top, double(p.y));
        }
    // Keeps the height above zero for flat or missing strokes. Only upward extent is measured,
    // because the other-side form stands above the line and the arrow side is its mirror image.
    top = std::max(top, 0.05);
    const double half = std::max((x1 - x0) / 2, top) * 1.2;
    const double cx = (x0 + x1) / 2;
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QApplication::palette().color(QPalette::ButtonText), 1.2));
    const double scale = size / (2 * half);
    const auto at = [&](double x, double y) { return QPointF(size / 2.0 + (x - cx) * scale, size / 2.0 - y * scale); };
    painter.drawLine(QPointF(1, size / 2.0), QPointF(size - 1, size / 2.0));
    // The first pass draws the other side as it stands, the second draws the arrow side with y
    // negated. A point at height 0.2 lands equally far above and below the middle row.
    for (const bool flipped : {false, true}) {
        if (flipped ? !arrowSide : !otherSide) continue;
        for (const auto& stroke : strokes)
            for (std::size_t k = 1; k < stroke.size(); ++k) {
                const double sign = flipped ? -1.0 : 1.0;
                painter.drawLine(at(stroke[k - 1].x, sign * stroke[k - 1].y), at(stroke[k].x, sign * stroke[k].y));
            }
    }
    return QIcon(picture);
}

// Builds a column of controls for each side, then the backing check, the preview and the buttons,
// and fills them from the model last. The line is held by reference and changed only in accept(),
// so it must outlive the dialog. Without an owner there is no preview.
ZVWeldEditorDlg::ZVWeldEditorDlg(WeldRefLine& line, const WeldSymbol& symbol, int standard, QWidget* parent,
                                 const ZVWeldingSymbol* owner)
    : QDialog(parent), line_(line), owner_(owner), model_(symbol, standard), standard_(standard) {
    setWindowTitle(QString::fromStdString(ZVWinApp::LoadString(symbol.GetSymbolName())));
    auto* layout = new QVBoxLayout(this);
    picture_ = new QLabel(this);
    picture_->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture_);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Arrow side"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Other side"), this), 0, 2);
    // Asked once, for the symbol as it was opened. Which controls are visible is settled here and
    // is not looked at again in Show().
    const ZVWeldEditorModel::SideControls shown[2] = {model_.Controls(true), model_.Controls(false)};
    for (const bool arrowSide : {true, false}) {
        Side& s = arrowSide ? arrow_ : other_;
        const ZVWeldEditorModel::SideControls& c = shown[arrowSide ? 0 : 1];
        const int column = arrowSide ? 1 : 2;
        s.present = new QCheckBox(QStringLiteral("Present"), this);
        s.present->setVisible(c.present);
        grid->addWidget(s.present, 1, column);
        // Connected to clicked and not toggled: Show() calls setChecked, which emits toggled but
        // not clicked, so a refresh never feeds back into the model.
        connect(s.present, &QCheckBox::clicked, this, [this, arrowSide](bool on) {
            model_.SetPresent(arrowSide, on);
            Show();
        });
        s.melt = new QCheckBox(QStringLiteral("Melt-through"), this);
        s.melt->setVisible(c.meltThrough);
        grid->addWidget(s.melt, 2, column);
        connect(s.melt, &QCheckBox::clicked, this, [this, arrowSide](bool on) {
            model_.SetMeltThrough(arrowSide, on);
            Show();
        });
        auto* contours = new QHBoxLayout;
        const bool allowed[3] = {c.flatFlush, c.concave, c.convex};
        for (int k = 0; k < 3; ++k) {
            QToolButton*& b = s.contours[static_cast<std::size_t>(k)];
            b = new QToolButton(this);
            b->setCheckable(true);
            b->setIcon(ContourPicture(k + 1));
            b->setToolTip(k == 0 ? QStringLiteral("Flat") : k == 1 ? QStringLiteral("Concave") : QStringLiteral("Convex"));
            b->setVisible(allowed[k]);
            contours->addWidget(b);
            // Buttons count from 0 and contour codes from 1, so the concave button, k = 1, sends
            // 2. The button has already flipped its own check by now, and Show() then sets all
            // three from the model, which leaves at most one checked.
            connect(b, &QToolButton::clicked, this, [this, arrowSide, k] {
                model_.ClickContour(arrowSide, static_cast<unsigned char>(k + 1));
                Show();
            });
        }
        for (int k = 0; k < 2; ++k) {
            QToolButton*& b = s.notches[static_cast<std::size_t>(k)];
            b = new QToolButton(this);
            b->setCheckable(true);
            b->setIcon(NotchPicture(k + 1));
            b->setToolTip(QStringLiteral("Notch %1").arg(k + 1));
            b->setVisible(c.notches);
            contours->addWidget(b);
            connect(b, &QToolButton::clicked, this, [this, arrowSide, k] {
                model_.ClickNotch(arrowSide, static_cast<unsigned char>(k + 1));
                Show();
            });
        }
        contours->addStretch(1);
        grid->addLayout(contours, 3, column);
        // All four fields are made even where fewer are offered, because accept() walks the whole
        // array and uses each pointer without testing it.
        for (int k = 0; k < 4; ++k) {
            QLineEdit*& field = s.texts[static_cast<std::size_t>(k)];
            field = new QLineEdit(this);
            field->setVisible(k < c.texts);
            grid->addWidget(field, 4 + k, column);
            connect(field, &QLineEdit::editingFinished, this, [this, arrowSide, k, field] {
                // editingFinished also comes from just tabbing through a field. Without this test,
                // leaving an untouched empty field on a side that has no texts would make SetText
                // mark that side absent.
                if (!field->isModified()) return;
                // Cleared before the refresh, so DrawPreview no longer counts the text as pending,
                // and a second signal for the same edit is ignored.
                field->setModified(false);
                model_.SetText(arrowSide, static_cast<unsigned>(k), field->text().toStdString());
                Show();
            });
            // The preview shows a text while it is typed, not only once its field is left.
            connect(field, &QLineEdit::textEdited, this, [this] { DrawPreview(); });
        }
    }
    for (int k = 0; k < 4; ++k) {
        auto* row = new QLabel(QStringLiteral("Text %1").arg(k + 1), this);
        // A row label serves both columns, so it is shown when either side offers that text. With
        // 1 text on the arrow side and 3 on the other, labels 1 to 3 are visible.
        row->setVisible(k < std::max(shown[0].texts, shown[1].texts));
        grid->addWidget(row, 4 + k, 0);
    }
    backing_ = new QCheckBox(QStringLiteral("Backing"), this);
    // The check starts from the line's own flag even when the kind allows no spacer and the box
    // stays hidden.
    backing_->setChecked(line_.IsBacking());
    backing_->setVisible(model_.Symbol().IsAllowedSpacer(standard));
    layout->addWidget(backing_);
    if (owner_) {
        // The edited line, drawn into a segment of the editor's own on every change.
        const std::string name =
            "/preview geometry/weld editor " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        // The object's address in the name keeps the segments of two open editors apart. If the
        // segment cannot be opened, the dialog carries on without a preview.
        ZVOpenSegment open(name.c_str());
        if (open.Key() != kZVGFailed) {
            previewSegment_ = open.Key();
            preview_ = new ZVHoopsWnd(this);
            preview_->Create(this, QRect(0, 0, 320, 120), QStringLiteral("WeldEditorPreview"));
            preview_->setMinimumSize(320, 120);
            preview_->IncludeKey(previewSegment_);
            layout->addWidget(preview_);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Show() does not touch the text fields, so this is where they get their starting values.
    // setText clears the modified flag and does not emit textEdited, so a filled-in text does not
    // count as typed. A non-zero result leaves the field empty.
    for (const bool arrowSide : {true, false})
        for (int k = 0; k < 4; ++k) {
            std::string text;
            const WeldSymbol& w = model_.Symbol();
            if ((arrowSide ? w.GetArrowString(text, static_cast<unsigned>(k)) : w.GetOtherString(text, static_cast<unsigned>(k))) == 0)
                side(arrowSide).texts[static_cast<std::size_t>(k)]->setText(QString::fromStdString(text));
        }
    Show();
}

// Sets the checks from the model and redraws both pictures. It runs after each change, since one
// edit can alter several controls: clearing presence, for example, also unchecks melt-through and
// the contour buttons. A contour code of 2 checks the second button alone.
void ZVWeldEditorDlg::Show() {
    const WeldSymbol& w = model_.Symbol();
    for (const bool arrowSide : {true, false}) {
        const Side& s = side(arrowSide);
        s.present->setChecked(arrowSide ? w.IsArrow() : w.IsOther());
        s.melt->setChecked(arrowSide ? w.IsArrowMeltThrough() : w.IsOtherMeltThrough());
        const int contour = arrowSide ? w.GetArrowContour() : w.GetOtherContour();
        for (int k = 0; k < 3; ++k) s.contours[static_cast<std::size_t>(k)]->setChecked(contour == k + 1);
        const int notch = arrowSide ? w.GetArrowNotch() : w.GetOtherNotch();
        for (int k = 0; k < 2; ++k) s.notches[static_cast<std::size_t>(k)]->setChecked(notch == k + 1);
    }
    picture_->setPixmap(WeldKindPicture(w.GetSymbolType(), standard_, w.IsArrow(), w.IsOther(), 96).pixmap(96, 96));
    DrawPreview();
}

ZVWeldEditorDlg::~ZVWeldEditorDlg() {
    // The segment lives in the display database and not in the widget tree, so Qt's clean-up of
    // child widgets does not remove it. Zero means none was made.
    if (previewSegment_ != 0) ZVDisplayDB::Get().DeleteByKey(previewSegment_);
}

// Redraws the edited line into the editor's own segment. It works on copies of both the model and
// the line, so it can run on every keystroke without changing either.
void ZVWeldEditorDlg::DrawPreview() {
    if (!preview_ || !owner_) return;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    if (db.OpenSegmentByKey(previewSegment_) == kZVGFailed) return;
    // Empties the open segment first, otherwise each redraw would lie on top of the one before.
    db.FlushContents(".", "geometry,subsegments");
    // Drawn in the dialog's text colour over whatever the symbol's parts set for themselves.
    const QColor ink = palette().color(QPalette::ButtonText);
    db.SetColorByValue("geometry, text", static_cast<float>(ink.redF()), static_cast<float>(ink.greenF()),
                       static_cast<float>(ink.blueF()));
    db.SetRenderingOptions("attribute lock = color");
    // The line as OK would leave it, with the symbol being edited in it and the texts still being typed.
    ZVWeldEditorModel edited = model_;
    // Only fields still marked as modified are applied; the others are already in the model.
    // Because the copy goes through SetText, the preview follows the same presence rules as
    // leaving the field would.
    for (const bool arrowSide : {true, false})
        for (unsigned k = 0; k < 4; ++k) {
            const QLineEdit* field = side(arrowSide).texts[k];
            if (field && field->isModified()) edited.SetText(arrowSide, k, field->text().toStdString());
        }
    // A copy again, so Cancel leaves the caller's line as it was.
    WeldRefLine shown = line_;
    (void)shown.AddReplaceWeldSymbol(edited.Symbol());
    // The owner's text attributes are handed on to the font manager, so the preview's texts are
    // set up like the symbol's own.
    ZVTextAttrib a;
    owner_->GetAttrib(a);
    ZVFontManager fm;
    (void)fm.SetAttrib(a.font.c_str(), a.height, a.aspect, a.angle, a.lineSpacing, a.justification, a.path, a.slant,
                       a.mirrored, a.filled, a.underlined, a.strikeThrough, a.horzAlign, a.vertAlign, a.supSubScale);
    // The leader angle is mirrored about the vertical to suit the arrow's side: 150 degrees, about
    // 2.62 radians, for a left arrow and 30 degrees, about 0.52, for a right one.
    const bool left = owner_->IsLeftArrow();
    shown.AddToHDB(fm, a, left, ZVCoord(0, 0, 0), owner_->GetRefLineLength(), standard_,
                   (left ? 150.0 : 30.0) * M_PI / 180.0, owner_->IsDashUp());
    // Pairs with OpenSegmentByKey above. The early returns all come before a segment is open, so
    // none of them leaves one open.
    db.CloseSegment();
    preview_->FitWorld();
    preview_->update();
}

void ZVWeldEditorDlg::accept() {
    // A text still being typed counts, as it would after leaving its field.
    for (const bool arrowSide : {true, false})
        for (QLineEdit* field : side(arrowSide).texts)
            if (field->isModified()) emit field->editingFinished();
    (void)line_.AddReplaceWeldSymbol(model_.Symbol());
    if (backing_->isVisible() || !backing_->isChecked()) line_.SetBacking(backing_->isChecked());
    QDialog::accept();
}

// Builds the page, the preview and the attribute page around one symbol. The model is constructed
// in the initialiser list, so when placing the stored settings are already in the symbol before
// any control or preview reads it. The symbol is held by reference and has to outlive the sheet.
ZVWeldingSheet::ZVWeldingSheet(ZVWeldingSymbol& symbol, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(symbol, editing), symbol_(symbol) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Welding Symbol"));
    auto* form = new QFormLayout(page);
    spacing_ = new QLineEdit(page);
    length_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Line spacing"), spacing_);
    form->addRow(QStringLiteral("Line length"), length_);
    const auto leave = [this](QLineEdit* field, bool spacing) {
        // An untouched field is not parsed again, so passing through it cannot change the symbol.
        if (!field->isModified()) return;
        std::string text = field->text().toStdString();
        (void)(spacing ? model_.LeaveSpacing(text) : model_.LeaveLength(text));
        field->setModified(false);
        // Rewrites the field from the symbol whether or not the text was taken: an accepted
        // expression turns into its value, a refused one into the old value.
        Show();
    };
    // The lambda is captured by value, because the local one is gone once the constructor returns.
    connect(spacing_, &QLineEdit::editingFinished, this, [this, leave] { leave(spacing_, true); });
    connect(length_, &QLineEdit::editingFinished, this, [this, leave] { leave(length_, false); });
    dashUp_ = new QCheckBox(QStringLiteral("Dashed line above"), page);
    bent_ = new QCheckBox(QStringLiteral("Broken leader"), page);
    left_ = new QCheckBox(QStringLiteral("Arrow at the left"), page);
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    repeat_->setEnabled(!editing);
    for (QCheckBox* box : {dashUp_, bent_, left_, repeat_}) form->addRow(box);
    connect(dashUp_, &QCheckBox::clicked, this, [this](bool on) {
        model_.SetDashUp(on);
        Show();
    });
    connect(bent_, &QCheckBox::clicked, this, [this](bool on) { model_.SetBent(on); });
    connect(left_, &QCheckBox::clicked, this, [this](bool on) { model_.SetLeftArrow(on); });
    // toggled also fires when Show() sets the check, which does no harm here: it hands the model
    // the value that was just read from it.
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    // The arrowhead: the first radio filled, the second open.
    auto* arrowheads = new QHBoxLayout;
    auto* arrowheadGroup = new QButtonGroup(page);
    const char* const arrowheadNames[2] = {"Filled", "Open"};
    for (int k = 0; k < 2; ++k) {
        QRadioButton*& radio = arrowheads_[static_cast<std::size_t>(k)];
        radio = new QRadioButton(QString::fromLatin1(arrowheadNames[k]), page);
        radio->setIcon(ArrowheadPicture(k == 0));
        arrowheadGroup->addButton(radio, k);
        arrowheads->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this, [this, k] {
            model_.SetArrowStyle(k);
            Show();
        });
    }
    form->addRow(QStringLiteral("Arrowhead"), arrowheads);
    lines_ = new QComboBox(page);
    for (int k = 1; k <= ZVWeldingPageModel::kMaxLines; ++k) lines_->addItem(QString::number(k));
    form->addRow(QStringLiteral("Reference lines"), lines_);
    // activated is emitted for a user's choice only, so the setCurrentIndex calls in Show() do not
    // come back here. Entry 2 reads "3" and asks for three lines.
    connect(lines_, &QComboBox::activated, this, [this](int index) {
        model_.SetLines(index + 1);
        Show();
    });
    current_ = new QComboBox(page);
    for (int k = 1; k <= ZVWeldingPageModel::kMaxLines; ++k) current_->addItem(QString::number(k));
    form->addRow(QStringLiteral("Current line"), current_);
    // Picking a line past the last one makes the model append lines, so Show() is needed to bring
    // the line count box up to date as well.
    connect(current_, &QComboBox::activated, this, [this](int index) {
        model_.SetCurrentLine(index);
        Show();
    });
    // The current line's flags and tail, each change written back into that line.
    const char* const flagNames[5] = {"Field weld above", "Field weld below", "All around", "Consumable insert",
                                      "Tail"};
    for (int k = 0; k < 5; ++k) {
        QCheckBox*& box = flags_[static_cast<std::size_t>(k)];
        box = new QCheckBox(QString::fromLatin1(flagNames[k]), page);
        form->addRow(box);
        connect(box, &QCheckBox::clicked, this, [this, k](bool on) {
            // The line is fetched at the time of the click, not when the box is built, because the
            // current line may have changed since. The whole line goes back in one replacement,
            // which keeps its other flags and its welds.
            WeldRefLine line = model_.Line();
            switch (k) {
                case 0: line.SetFieldUp(on); break;
                case 1: line.SetFieldDown(on); break;
                case 2: line.SetAllAround(on); break;
                case 3: line.SetConsumableInsert(on); break;
                default: line.SetTail(on); break;
            }
            model_.PutLine(line);
            Show();
        });
    }
    // Hiding the box does not take it out of the array, so Show() can go on filling all five flags
    // without a special case.
    flags_[3]->setVisible(model_.ConsumableShown());
    for (int k = 0; k < 3; ++k) {
        QLineEdit*& field = tails_[static_cast<std::size_t>(k)];
        field = new QLineEdit(page);
        form->addRow(k == 0 ? QStringLiteral("Tail texts") : QString(), field);
        // Each keystroke goes into the line. textEdited is not emitted by setText, so filling
        // these fields in Show() writes nothing back.
        connect(field, &QLineEdit::textEdited, this, [this, k](const QString& text) {
            WeldRefLine line = model_.Line();
            const std::string t = text.toStdString();
            k == 0 ? line.SetTopTailText(t) : k == 1 ? line.SetMiddleTailText(t) : line.SetBottomTailText(t);
            model_.PutLine(line);
        });
    }
    // The weld kinds the standard offers, each button a picture of its symbol.
    auto* kinds = new QGridLayout;
    const int standard = model_.Standard();
    for (int b = 0; b < ZVWeldingPageModel::kButtons; ++b) {
        QToolButton*& button = kinds_[static_cast<std::size_t>(b)];
        button = new QToolButton(page);
        // Seven buttons to a row: button 9 goes to row 1, column 2.
        kinds->addWidget(button, b / 7, b % 7);
        const int kind = ZVWeldingPageModel::ButtonKind(standard, b);
        button->setVisible(kind >= 0);
        // Leaves before -1 could be cast to unsigned char, where it would turn into 255. The
        // hidden button stays unconnected.
        if (kind < 0) continue;
        // Drawn in the other-side form, so the symbol stands above its line.
        button->setIcon(WeldKindPicture(static_cast<unsigned char>(kind), standard, false, true, 32));
        button->setIconSize(QSize(32, 32));
        button->setToolTip(QString::fromStdString(ZVWinApp::LoadString(WeldSymbol(static_cast<unsigned char>(kind), false, false).GetSymbolName())));
        connect(button, &QToolButton::clicked, this, [this, b] { EditKind(b); });
    }
    form->addRow(kinds);
    preview_ = new ZVHoopsWnd(page);
    preview_->Create(page, QRect(0, 0, 320, 140), QStringLiteral("WeldPreview"));
    preview_->setMinimumSize(320, 140);
    form->addRow(preview_);
    // A template outside the part is drawn into a segment of the preview's own; a placed symbol's
    // display is shown as it is.
    if (symbol.GetSegmentKey(false) == 0) {
        // The segment stays open to the end of this block, so AddToHDB draws the template into it.
        // The address in the name keeps it apart from other sheets' segments.
        const std::string name = "/preview geometry/weld sheet " + std::to_string(reinterpret_cast<std::uintptr_t>(this));
        ZVOpenSegment open(name.c_str());
        if (open.Key() != kZVGFailed) {
            ownSegment_ = open.Key();
            (void)symbol.AddToHDB(false);
        }
    }
    // A non-zero ownSegment_ also tells the destructor that the template's display has to be
    // removed again.
    if (ownSegment_ != 0)
        preview_->IncludeKey(ownSegment_);
    else if (const long key = symbol.GetSegmentKey(false))
        preview_->IncludeKey(key);
    AddPage(page, page->Caption());
    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&symbol, editing);
    AddPage(attributes_, attributes_->Caption());
    // Comes last because Show() uses each control made above without testing it, the preview
    // excepted.
    Show();
}

// Refreshes the whole page from the model, since one change can reach several controls: adding
// lines moves the count, and another current line brings its own flags and texts.
void ZVWeldingSheet::Show() {
    spacing_->setText(QString::fromStdString(zv::FormatShortest(model_.Spacing())));
    length_->setText(QString::fromStdString(zv::FormatShortest(model_.Length())));
    spacing_->setModified(false);
    length_->setModified(false);
    dashUp_->setChecked(model_.DashUp());
    dashUp_->setEnabled(model_.DashEnabled());
    bent_->setChecked(model_.Bent());
    left_->setChecked(model_.LeftArrow());
    repeat_->setChecked(model_.Repeat());
    for (int k = 0; k < 2; ++k) arrowheads_[static_cast<std::size_t>(k)]->setChecked(model_.ArrowStyle() == k);
    // The boxes count entries from 0, so three lines select entry 2, while the current line is a
    // 0-based index already.
    lines_->setCurrentIndex(model_.Lines() - 1);
    current_->setCurrentIndex(model_.CurrentLine());
    const WeldRefLine line = model_.Line();
    const bool flags[5] = {line.IsFieldUp(), line.IsFieldDown(), line.IsAllAround(), line.IsConsumableInsert(),
                           line.IsTail()};
    for (std::size_t k = 0; k < 5; ++k) flags_[k]->setChecked(flags[k]);
    const std::string texts[3] = {line.GetTopTailText(), line.GetMiddleTailText(), line.GetBottomTailText()};
    for (std::size_t k = 0; k < 3; ++k) {
        // The field being typed in is left alone, because setText would move the cursor to the
        // end.
        if (!tails_[k]->hasFocus()) tails_[k]->setText(QString::fromStdString(texts[k]));
        // Without a tail the texts stay readable but cannot be changed.
        tails_[k]->setEnabled(line.IsTail());
    }
    if (preview_) {
        // The symbol is updated before the view is fitted, so that the fit is made to the new
        // geometry and not to the old.
        symbol_.OnUpdate();
        preview_->FitWorld();
        preview_->update();
    }
}

ZVWeldingSheet::~ZVWeldingSheet() {
    // With no segment of its own, the sheet was showing the placed symbol's display, which has to
    // stay.
    if (ownSegment_ == 0) return;
    // The template leaves the preview's segment before it goes.
    symbol_.RemoveFromHDB(false);
    ZVDisplayDB::Get().DeleteByKey(ownSegment_);
}

// Opens the editor for one kind button and puts the result into the current line. A given run
// takes the place of exec(), and its return value decides in the same way, so the editor can be
// driven without a modal loop. Hidden and out-of-range buttons give -1 and do nothing.
void ZVWeldingSheet::EditKind(int button, const std::function<int(ZVWeldEditorDlg&)>& run) {
    const int kind = ZVWeldingPageModel::ButtonKind(model_.Standard(), button);
    if (kind < 0) return;
    // The editor changes this local copy, so any result but Accepted leaves the symbol untouched,
    // and an accepted one reaches it as a single replacement.
    WeldRefLine line = model_.Line();
    ZVWeldEditorDlg editor(line, model_.SymbolOfKind(static_cast<unsigned char>(kind)), model_.Standard(), this,
                           &symbol_);
    if ((run ? run(editor) : editor.exec()) != QDialog::Accepted) return;
    model_.PutLine(line);
    Show();
}

ZVLevel* ZVWeldingSheet::GetLevel() { return attributes_->GetLevel(); }

void ZVWeldingSheet::done(int result) {
    // The attributes are applied before anything is stored: if they are refused, the sheet stays
    // open and no setting has been written. Other results skip both steps and close straight away.
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    if (result == QDialog::Accepted) model_.Store();
    ZVEditMoveSheet::done(result);
}

// Sets one field from script text through the same model calls as the controls. A refusal puts its
// reason into why and returns false. A field handled here ends with a refresh of the page, while
// an unknown name goes to the base sheet.
bool ZVWeldingSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // Has to return true before *n is used: n is empty when the text is not a whole number, and
    // "2" is turned down as well. The numbered fields below make their own range test instead.
    const auto flag = [&] {
        if (n && (*n == 0 || *n == 1)) return true;
        why = name + " takes 0 or 1, not \"" + value + "\"";
        return false;
    };
    if (name == "spacing" || name == "length") {
        // A copy, because the Leave calls overwrite their argument with the symbol's value on
        // refusal, and the message has to quote what the script passed.
        std::string text = value;
        if (!(name == "spacing" ? model_.LeaveSpacing(text) : model_.LeaveLength(text))) {
            why = name + " does not take \"" + value + "\"";
            Show();
            return false;
        }
    } else if (name == "dashup") {
        if (!flag()) return false;
        // SetDashUp would ignore the call under standard 1, and the script would be told it had
        // worked.
        if (!model_.DashEnabled()) {
            why = "the dash side is not chosen under standard 1";
            return false;
        }
        model_.SetDashUp(*n == 1);
    } else if (name == "bent") {
        if (!flag()) return false;
        model_.SetBent(*n == 1);
    } else if (name == "leftarrow") {
        if (!flag()) return false;
        model_.SetLeftArrow(*n == 1);
    } else if (name == "repeat") {
        if (!flag()) return false;
        // SetRepeat keeps repeat off while editing, so the request is refused here with a reason
        // instead of being dropped.
        if (model_.Editing()) {
            why = "repeat is not offered while editing";
            return false;
        }
        model_.SetRepeat(*n == 1);
    } else if (name == "arrow" || name == "other") {
        // The weld of a kind on that side of the current line, as its editor's presence check would.
        if (!n || *n < 0 || *n > WeldSymbol::SurfaceJoint) {
            why = name + " takes a weld kind from 0 to 24, not \"" + value + "\"";
            return false;
        }
        // Cast only after the range test, as 256 would otherwise wrap round to 0 and pass for
        // another kind.
        const auto kind = static_cast<unsigned char>(*n);
        WeldRefLine line = model_.Line();
        ZVWeldEditorModel editor(model_.SymbolOfKind(kind), model_.Standard());
        const bool arrow = name == "arrow";
        if (!(arrow ? editor.Controls(true).present : editor.Controls(false).present)) {
            why = "that kind has no " + name + " side under this standard";
            return false;
        }
        // Starts from the weld of that kind already on the line, if there is one, so its texts and
        // its other side are kept.
        editor.SetPresent(arrow, true);
        (void)line.AddReplaceWeldSymbol(editor.Symbol());
        model_.PutLine(line);
    } else if (name == "arrowhead" || name == "tail") {
        if (!flag()) return false;
        if (name == "arrowhead")
            model_.SetArrowStyle(static_cast<int>(*n));
        else
            model_.SetTail(*n == 1);
    } else if (name == "line") {
        if (!n || *n < 1 || *n > ZVWeldingPageModel::kMaxLines) {
            why = name + " takes a number from 1 to 5, not \"" + value + "\"";
            return false;
        }
        // Scripts count lines from 1 and the model from 0: "3" selects index 2, adding lines if
        // the symbol has fewer than three.
        model_.SetCurrentLine(static_cast<int>(*n) - 1);
    } else if (name == "lines") {
        if (!n || *n < 1 || *n > ZVWeldingPageModel::kMaxLines) {
            why = name + " takes a number from 1 to 5, not \"" + value + "\"";
            return false;
        }
        model_.SetLines(static_cast<int>(*n));
    } else {
        // Returns directly, so the refresh below is left out for fields of the base sheet.
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}
