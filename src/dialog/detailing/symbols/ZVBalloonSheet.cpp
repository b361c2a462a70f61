/*
 * Shows the balloon page and an attribute page over one balloon, which both of them work on. A
 * user's action on a control, or a script field, goes to the model, which changes the balloon;
 * Show() then refills the controls from the model and redraws the preview, while plain typing in
 * the two text fields skips that refill. Closing applies the attribute page on OK and then stores
 * the model's values. The signals used for the buttons, lists and text fields fire on user actions
 * only, so Show() can set those controls without starting the handlers again.
 */
#include "dialog/detailing/symbols/ZVBalloonSheet.h"

#include "base/ZVNumText.h"
#include "dialog/controls/ZVAttrPickers.h"
#include "dialog/controls/ZVDrawItem.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "entities/dimensions/ZVBalloon.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

#include <cmath>
#include <optional>
#include <string>

namespace {

const QStringList kFiveLeaders{QStringLiteral("None"), QStringLiteral("One leader"),
                               QStringLiteral("Several leaders"), QStringLiteral("Two leaders"),
                               QStringLiteral("Stacked")};

// The outline of balloon type `type` around a "1", as the balloon draws it: circle, square, circle
// in a square, split circle, hexagon, triangle, box, slot, flag; type 9 is the text alone.
QIcon BalloonTypePicture(int type) {
    constexpr int kSize = 40;
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = QApplication::palette().color(QPalette::ButtonText);
    painter.setPen(QPen(ink, 1.3));
    const QPointF c(kSize / 2.0, kSize / 2.0);
    // Types 6 to 8 are wide, so they use a smaller half height: r = 5.5 gives l = 13.75, and the
    // slot, the widest, reaches l + r = 19.25 to each side of the centre, just inside the 40 pixel
    // picture.
    const double r = type >= 6 && type <= 8 ? 5.5 : 9.0, l = 2.5 * r;
    const auto circle = [&](double radius) { painter.drawEllipse(c, radius, radius); };
    const auto polygon = [&](std::initializer_list<QPointF> points) {
        QPolygonF shape;
        // The points are given with y upwards from the centre; Qt's y runs downwards, so it is
        // negated here.
        for (const QPointF& p : points) shape << c + QPointF(p.x(), -p.y());
        painter.drawPolygon(shape);
    };
    switch (type) {
        case 0:
            circle(r);
            break;
        case 1:
            polygon({{-r, r}, {r, r}, {r, -r}, {-r, -r}});
            break;
        case 2:
            polygon({{-r, r}, {r, r}, {r, -r}, {-r, -r}});
            circle(r);
            break;
        case 3:
            circle(r);
            painter.drawLine(c - QPointF(r, 0), c + QPointF(r, 0));
            break;
        case 4: {
            // d is the distance from the centre to a corner, chosen so that the flat sides lie r
            // away: for r = 9 it is about 10.4, and 10.4 * cos(30 degrees) is 9 again.
            const double d = 2 * r / std::sqrt(3.0);
            QPolygonF hex;
            for (int k = 0; k < 6; ++k)
                hex << c + QPointF(d * std::cos(k * M_PI / 3), -d * std::sin(k * M_PI / 3));
            painter.drawPolygon(hex);
            break;
        }
        case 5: {
            // An equilateral triangle centred on the text: rr = 7.2 is the distance from the
            // centre to a side, so the tip is 14.4 above the centre, the base 7.2 below it and
            // half the base about 12.5.
            const double h = std::sqrt(3.0) * r * 0.8, rr = r * 0.8;
            polygon({{0, 2 * rr}, {-h, -rr}, {h, -rr}});
            break;
        }
        case 6:
            polygon({{-l, r}, {l, r}, {l, -r}, {-l, -r}});
            break;
        case 7: {
            QPainterPath slot;
            // A corner radius of half the height turns both ends into half circles, leaving a
            // straight part 2 * l long between them.
            slot.addRoundedRect(QRectF(c.x() - l - r, c.y() - r, 2 * (l + r), 2 * r), r, r);
            painter.drawPath(slot);
            break;
        }
        case 8:
            // The slanted edges start r before the tip: with l = 13.75 they run from x = 8.25 to
            // the tip at x = 13.75, at 45 degrees.
            polygon({{l - r, r}, {-l, r}, {-l, -r}, {l - r, -r}, {l, 0}});
            break;
        default:
            break;
    }
    QFont font = painter.font();
    // In the split circle each digit has only half the height, 9 pixels, so its font is smaller.
    font.setPixelSize(type == 3 ? 8 : 11);
    painter.setFont(font);
    if (type == 3) {
        painter.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, r), Qt::AlignCenter, QStringLiteral("1"));
        painter.drawText(QRectF(c.x() - r, c.y(), 2 * r, r), Qt::AlignCenter, QStringLiteral("2"));
    } else {
        painter.drawText(QRectF(0, 0, kSize, kSize), Qt::AlignCenter, QStringLiteral("1"));
    }
    return QIcon(picture);
}

// The arrow list: the arrowhead styles by their pictures, each at its own index.
class ZVBalloonArrowCombo : public ZVAttrCombo {
public:
    using ZVAttrCombo::ZVAttrCombo;
    // Eight entries, so a list position is also the arrow style passed to the model; the texts
    // only make up the entries, as DrawItem() paints a picture instead.
    void Init() { Fill({"0", "1", "2", "3", "4", "5", "6", "7"}); }
    void DrawItem(QPainter& painter, const QRect& cell, int position, bool disabled, bool focus,
                  bool) const override {
        DrawArrowheadItem(painter, cell, position, disabled, focus);
    }
};

}  // namespace

// The model is built before any control, so when placing, the stored settings are already in the
// balloon when the closing Show() fills the page. That call must stay last, because it touches the
// controls of the whole balloon page.
ZVBalloonSheet::ZVBalloonSheet(ZVBalloon& balloon, bool editing, QWidget* parent)
    : ZVEditMoveSheet(editing ? kEditingCaption : kPlacingCaption, parent, 0), model_(balloon, editing) {
    SetNoButtons(editing);
    auto* page = new ZVPropertyPage(QStringLiteral("Balloon"));
    auto* form = new QFormLayout(page);
    auto* typeGrid = new QGridLayout;
    typeGroup_ = new QButtonGroup(page);
    typeGroup_->setExclusive(true);
    for (int t = 0; t <= 9; ++t) {
        QToolButton*& button = types_[static_cast<std::size_t>(t)];
        button = new QToolButton(page);
        button->setCheckable(true);
        button->setIcon(BalloonTypePicture(t));
        button->setIconSize(QSize(40, 40));
        button->setToolTip(QStringLiteral("Type %1").arg(t));
        typeGroup_->addButton(button, t);
        // Two rows of five: type 7 lands in row 1, column 2.
        typeGrid->addWidget(button, t / 5, t % 5);
        connect(button, &QToolButton::clicked, this, [this, t] {
            model_.SetType(t);
            Show();
        });
    }
    form->addRow(QStringLiteral("Type"), typeGrid);
    primary_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Text"), primary_);
    connect(primary_, &QLineEdit::textEdited, this,
            [this](const QString& text) { model_.SetPrimary(text.toStdString()); });
    split_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Split text"), split_);
    connect(split_, &QLineEdit::textEdited, this, [this](const QString& text) { model_.SetSplit(text.toStdString()); });
    leader_ = new QComboBox(page);
    form->addRow(QStringLiteral("Leader"), leader_);
    connect(leader_, &QComboBox::activated, this, [this](int entry) {
        model_.SetLeaderEntry(entry);
        Show();
    });
    auto* arrows = new ZVBalloonArrowCombo(page);
    arrows->Init();
    arrow_ = arrows;
    form->addRow(QStringLiteral("Arrow"), arrow_);
    connect(arrow_, &QComboBox::activated, this, [this](int style) {
        model_.SetArrow(style);
        Show();
    });
    ratio_ = new QLineEdit(page);
    form->addRow(QStringLiteral("Diameter ratio"), ratio_);
    connect(ratio_, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also comes when the field merely loses focus. Without this test the
        // displayed text would be parsed back into the balloon although nobody had typed anything.
        if (!ratio_->isModified()) return;
        std::string text = ratio_->text().toStdString();
        // A refused value leaves the balloon's ratio as it was and puts the user back in the
        // field, with the typed text still there to correct.
        if (!model_.LeaveRatio(text)) return ratio_->setFocus();
        Show();
    });
    increment_ = new QLineEdit(page);
    increment_->setEnabled(!editing);
    form->addRow(QStringLiteral("Increment"), increment_);
    connect(increment_, &QLineEdit::editingFinished, this, [this] {
        if (!increment_->isModified()) return;
        std::string text = increment_->text().toStdString();
        if (!model_.LeaveIncrement(text)) return increment_->setFocus();
        Show();
    });
    repeat_ = new QCheckBox(QStringLiteral("Repeat"), page);
    repeat_->setEnabled(!editing);
    form->addRow(repeat_);
    // toggled also fires when Show() changes the box, but it then only hands the model its own
    // value back. Calling Show() from here is not needed, as no other control depends on repeat.
    connect(repeat_, &QCheckBox::toggled, this, [this](bool on) { model_.SetRepeat(on); });
    AddPreview(page, balloon);
    AddPage(page, page->Caption());

    attributes_ = new ZVAttrPage(0, nullptr, "");
    attributes_->SetFillShown(false);
    attributes_->SetEntity(&balloon, editing);
    AddPage(attributes_, attributes_->Caption());
    Show();
}

void ZVBalloonSheet::Show() {
    if (model_.Type() >= 0 && model_.Type() <= 9) types_[static_cast<std::size_t>(model_.Type())]->setChecked(true);
    // The list is rebuilt each time because its length follows the balloon type. Leaving out name
    // 3, "Two leaders", moves "Stacked" up to row 3 for types 6 to 9, which matches the entry
    // numbers that the model translates into codes.
    leader_->clear();
    for (int i = 0; i < 5; ++i)
        if (model_.LeaderEntries() == 5 || i != 3) leader_->addItem(kFiveLeaders[i]);
    leader_->setCurrentIndex(model_.LeaderEntry());
    split_->setEnabled(model_.SplitEnabled());
    // The fields show the balloon's own values; one being typed in keeps what the user typed.
    if (!primary_->hasFocus()) primary_->setText(QString::fromStdString(model_.Primary()));
    if (!split_->hasFocus()) split_->setText(QString::fromStdString(model_.Split()));
    if (!ratio_->hasFocus()) ratio_->setText(QString::fromStdString(zv::FormatShortest(model_.Ratio())));
    // A balloon may carry a style up to 255 while the picker has eight entries. For one beyond
    // them, say 12, nothing is selected and the balloon keeps its style.
    arrow_->setCurrentIndex(model_.Arrow() < arrow_->count() ? model_.Arrow() : -1);
    ratio_->setModified(false);
    increment_->setText(QString::number(model_.Increment()));
    increment_->setModified(false);
    repeat_->setChecked(model_.Repeat());
    RefreshPreview();
}

ZVLevel* ZVBalloonSheet::GetLevel() { return attributes_->GetLevel(); }

void ZVBalloonSheet::done(int result) {
    // When the attribute page refuses its values on OK, returning here keeps the sheet open and
    // stores nothing. Closing any other way skips the apply, and so does a page that was never
    // initialised.
    if (result == QDialog::Accepted && attributes_->IsInitialised() && !attributes_->OnApply()) return;
    model_.Store();  // OK or not, the next placing starts from these
    ZVEditMoveSheet::done(result);
}

bool ZVBalloonSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    const std::optional<long long> n = zv::ParseInt(value);
    // Accepts 0 to `last` inclusive. Text that is no number leaves `n` empty and fails with the
    // same message as a number out of range, so `*n` may be read once this has returned true.
    const auto choice = [&](long long last) {
        if (n && *n >= 0 && *n <= last) return true;
        why = name + " takes a number from 0 to " + std::to_string(last) + ", not \"" + value + "\"";
        return false;
    };
    std::string text = value;
    if (name == "type") {
        if (!choice(9)) return false;
        model_.SetType(static_cast<int>(*n));
    } else if (name == "leader") {
        // The limit depends on the current type: leader=4 is accepted for type 0 but refused for
        // type 6, whose last entry is 3. A script has to set the type first.
        if (!choice(model_.LeaderEntries() - 1)) return false;
        model_.SetLeaderEntry(static_cast<int>(*n));
    } else if (name == "arrow") {
        if (!choice(255)) return false;
        model_.SetArrow(static_cast<int>(*n));
    } else if (name == "text") {
        model_.SetPrimary(value);
    } else if (name == "split") {
        model_.SetSplit(value);
    } else if (name == "ratio" || name == "increment") {
        // LeaveIncrement() also refuses whatever it is given while editing, so the script gets an
        // error there instead of a silent no-op.
        if (!(name == "ratio" ? model_.LeaveRatio(text) : model_.LeaveIncrement(text))) {
            why = name + " does not take \"" + value + "\"";
            return false;
        }
    } else if (name == "repeat") {
        if (!choice(1)) return false;
        model_.SetRepeat(*n == 1);
    } else {
        // Names this page does not know are left to the base sheet, whose result and message are
        // returned as they are.
        return ZVEditMoveSheet::SetScriptField(name, value, why);
    }
    Show();
    return true;
}
