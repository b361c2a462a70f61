/*
 * Draws and runs a bar button whose look follows from three flags, hot_, pressed_ and selected_.
 * The mouse handlers change the flags and ask for a repaint; paintEvent derives frame, fill and
 * offsets from them and changes none. Create sets the id, caption and icon that painting and
 * clicked() rely on, and shows the widget the constructor hid. A click only ever sets selected_;
 * SetState(false) is what clears it, so keeping one choice among several buttons is up to the
 * caller.
 */
#include "dialog/framework/ZVFileDialogButton.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <cmath>

namespace {

constexpr int kIconSize = 32;

// Adds 5 to each channel and caps it at 255, since QColor rejects larger values: 253 becomes 255,
// 100 becomes 105.
QColor Lighter(const QColor& c) {
    return QColor(std::min(c.red() + 5, 255), std::min(c.green() + 5, 255), std::min(c.blue() + 5, 255));
}

// A frame one pixel wide: `topLeft` on the top and left edges, `bottomRight` on the others.
void Frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // The top and left strips stop one pixel short, so the top-right and bottom-left corners
    // belong to `bottomRight` and no pixel is painted twice.
    p.fillRect(QRect(r.left(), r.top(), r.width() - 1, 1), topLeft);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height() - 1), topLeft);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
}

void DrawRecent(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(250, 250, 235));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.drawLine(QPointF(16, 16), QPointF(16, 7));
    p.drawLine(QPointF(16, 16), QPointF(23, 19));
    p.setPen(QPen(QColor(40, 40, 40), 1));
    for (int i = 0; i < 12; ++i) {
        const double a = i * M_PI / 6;
        // Twelve hour ticks, 30 degrees apart, between radius 11 and 12.5 around (16, 16); the
        // first runs from (27, 16) to (28.5, 16).
        p.drawLine(QPointF(16 + 11 * std::cos(a), 16 + 11 * std::sin(a)),
                   QPointF(16 + 12.5 * std::cos(a), 16 + 12.5 * std::sin(a)));
    }
}

void DrawDesktop(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(200, 200, 205));
    p.drawRoundedRect(QRectF(2, 4, 28, 19), 2, 2);
    p.setBrush(QColor(70, 130, 200));
    p.drawRect(QRectF(5, 7, 22, 13));
    p.setBrush(QColor(200, 200, 205));
    p.drawRect(QRectF(13, 23, 6, 3));
    p.drawRoundedRect(QRectF(8, 26, 16, 3), 1, 1);
}

void DrawFolder(QPainter& p, const QColor& fill) {
    p.setPen(QPen(QColor(90, 70, 20), 1.5));
    p.setBrush(fill.darker(115));
    QPainterPath back;
    back.moveTo(2, 8);
    back.lineTo(11, 8);
    back.lineTo(14, 11);
    back.lineTo(30, 11);
    back.lineTo(30, 28);
    back.lineTo(2, 28);
    back.closeSubpath();
    p.drawPath(back);
}

void DrawDocuments(QPainter& p) {
    DrawFolder(p, QColor(240, 200, 90));
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(8, 4, 16, 18));
    for (int y = 8; y <= 18; y += 3) p.drawLine(QPointF(11, y), QPointF(21, y));
    // The folder's front goes on last so that it hides the sheet's lower part. The text lines lie
    // at y = 8, 11, 14 and 17, and this panel, starting at 15, covers the fourth.
    p.setPen(QPen(QColor(90, 70, 20), 1.5));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(2, 15, 28, 13));
}

void DrawBookmarks(QPainter& p) {
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart alternate between the outer and inner radius. Starting at
        // -90 degrees puts the first tip straight up, at (16, 2.5), because y grows downwards.
        const double r = i % 2 == 0 ? 14.5 : 6.0;
        const double a = -M_PI / 2 + i * M_PI / 5;
        const QPointF pt(16 + r * std::cos(a), 17 + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(QColor(120, 80, 0), 1.5));
    p.setBrush(QColor(250, 200, 40));
    p.drawPath(star);
}

void DrawNetwork(QPainter& p) {
    p.setPen(QPen(QColor(20, 60, 110), 1.5));
    p.setBrush(QColor(110, 170, 230));
    const QRectF globe(3, 3, 26, 26);
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(10, 3, 12, 26));
    p.drawLine(QPointF(16, 3), QPointF(16, 29));
    p.drawLine(QPointF(3, 16), QPointF(29, 16));
    // These two lines end just inside the rim: 6.5 pixels off the centre of a circle of radius 13
    // the half chord is about 11.3, and they reach 10.5.
    p.drawLine(QPointF(5.5, 9.5), QPointF(26.5, 9.5));
    p.drawLine(QPointF(5.5, 22.5), QPointF(26.5, 22.5));
}

}  // namespace

ZVFileDialogButton::ZVFileDialogButton(QWidget* bar) : QWidget(bar) {
    // Qt no longer clears the widget before painting, so paintEvent must cover the whole rectangle
    // itself; its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a mouse button is held, and mouseMoveEvent
    // could not keep hot_ current.
    setMouseTracking(true);
    hide();
}

bool ZVFileDialogButton::Create(const QRect& rect, QWidget* bar, unsigned id, int imageIndex) {
    // setParent hides a widget, so this has to come before show(). With a null `bar` the present
    // parent stays.
    if (bar && parentWidget() != bar) setParent(bar);
    id_ = id;
    const ZVLanguageCatalog* texts = ZVWinApp::Catalog();
    const std::optional<std::string> text = texts ? texts->Find(id) : std::nullopt;
    caption_ = text ? QString::fromStdString(*text) : QString();
    icon_ = PlaceIcon(imageIndex);
    setGeometry(rect);
    setEnabled(true);
    show();
    return true;
}

// Changes the look only: clicked() is not emitted, so a caller can set the state without starting
// the command.
void ZVFileDialogButton::SetState(bool selected) {
    selected_ = selected;
    update();
}

QPixmap ZVFileDialogButton::PlaceIcon(int index) {
    QPixmap pixmap(kIconSize, kIconSize);
    // A new pixmap holds undefined pixels until filled. An index outside 0 to 4 therefore gives a
    // fully transparent picture, which is still not a null one.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case 0:
            DrawRecent(p);
            break;
        case 1:
            DrawDesktop(p);
            break;
        case 2:
            DrawDocuments(p);
            break;
        case 3:
            DrawBookmarks(p);
            break;
        case 4:
            DrawNetwork(p);
            break;
        default:
            break;
    }
    return pixmap;
}

void ZVFileDialogButton::paintEvent(QPaintEvent*) {
    const QPalette& pal = palette();
    const QColor background = pal.color(QPalette::Dark);
    const QColor fill = Lighter(background);
    const QColor face = pal.color(QPalette::Button);
    const QColor text = pal.color(QPalette::ButtonText);
    const bool enabled = isEnabled();

    QPainter p(this);
    p.fillRect(rect(), background);
    // The button leaves 4 pixels of bare background at its right; icon and caption are centred in
    // what remains.
    const QRect button = rect().adjusted(0, 0, -4, 0);
    const bool down = selected_ || pressed_;
    if (hot_ && !down) {
        Frame3D(p, button, face, text);
    } else if (down) {
        // A selected button under the mouse keeps the plain background and shows only the sunken
        // frame; the lighter fill is for the other down states.
        if (!(hot_ && selected_)) p.fillRect(button.adjusted(1, 1, -1, -1), fill);
        Frame3D(p, button, text, face);
    }

    const int shift = down ? 1 : 0;
    // In a widget 100 wide and 80 high the icon sits at (32, 16): (96 - 32) / 2 across and (80 -
    // 32) / 2 - 8 down. Down moves it one pixel both ways.
    const int iconLeft = button.x() + (button.width() - kIconSize) / 2 + shift;
    const int iconTop = (height() - kIconSize) / 2 - 8 + shift;
    if (!icon_.isNull()) {
        QPixmap shown = icon_;
        if (!enabled) {
            QStyleOption option;
            option.initFrom(this);
            shown = style()->generatedIconPixmap(QIcon::Disabled, icon_, &option);
        }
        p.drawPixmap(iconLeft, iconTop, shown);
    }
    if (!caption_.isEmpty()) {
        p.setFont(QApplication::font());
        // Taking `shift` out again keeps the band's height fixed, so a press moves the caption
        // sideways only.
        const QRect band(button.x() + (down ? 1 : 0), iconTop - shift + 20, button.width(), 40);
        const int flags = Qt::AlignCenter | Qt::TextSingleLine;
        if (!enabled) {
            // A disabled caption is drawn twice, light and one pixel lower right, then in the text
            // colour on top, which looks engraved.
            p.setPen(pal.color(QPalette::Light));
            p.drawText(band.translated(1, 1), flags, caption_);
        }
        p.setPen(enabled ? pal.color(QPalette::Light) : text);
        p.drawText(band, flags, caption_);
    }
}

void ZVFileDialogButton::enterEvent(QEnterEvent*) {
    if (!isEnabled()) return;
    // With the left button down elsewhere, a button the drag enters does not light up.
    if (QApplication::mouseButtons() & Qt::LeftButton && !pressed_) return;
    hot_ = true;
    update();
}

void ZVFileDialogButton::leaveEvent(QEvent*) {
    if (!hot_) return;
    hot_ = false;
    update();
}

void ZVFileDialogButton::mouseMoveEvent(QMouseEvent* event) {
    if (!isEnabled()) return;
    const bool inside = rect().contains(event->position().toPoint());
    if (inside == hot_) return;
    // While pressed, leaving and re-entering the button shows whether a release would click it.
    if (inside && (event->buttons() & Qt::LeftButton) && !pressed_) return;
    hot_ = inside;
    update();
}

void ZVFileDialogButton::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    pressed_ = true;
    update();
}

void ZVFileDialogButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a press that began on this button.
    if (!isEnabled() || event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (rect().contains(event->position().toPoint())) {
        // The flags are final before clicked() goes out, so a slot reading them sees the finished
        // state, and no member is touched after the emit. Clearing hot_ lets the selected fill
        // show at once, until the next mouse move inside.
        selected_ = true;
        hot_ = false;
        update();
        emit clicked(id_);
        return;
    }
    update();
}
