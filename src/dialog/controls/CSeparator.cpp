/*
 * Draws a dialog separator: an etched line with an optional text over its start. The constructor
 * and SetText both pass the text through SeparatorText, so measuring and painting see the same
 * trailing blank. paintEvent draws the line from LineRect first and the text last, since the
 * text's background has to cover the line.
 */
#include "dialog/controls/CSeparator.h"

#include <QPaintEvent>
#include <QPainter>

CSeparator::CSeparator(const QString& text, bool groupBox, QWidget* parent)
    : QWidget(parent), text_(SeparatorText(text)), groupBox_(groupBox) {}

void CSeparator::SetText(const QString& text) {
    text_ = SeparatorText(text);
    update();
}

// A group box separator 20 pixels high starts its line and text at 40.
int CSeparator::Indent() const {
    return groupBox_ ? 2 * height() : 0;
}

QString CSeparator::SeparatorText(const QString& text) {
    if (text.isEmpty() || text.endsWith(QLatin1Char(' '))) return text;
    return text + QLatin1Char(' ');
}

// A 100 by 20 client with indent 40 gives a line at x 40, y 9, 60 wide and 2 high. The shape is
// judged after the indent, a square counts as vertical, and no width left gives an invalid
// rectangle, for which no line is painted.
QRect CSeparator::LineRect(const QRect& client, int indent) {
    QRect r = client.adjusted(indent, 0, 0, 0);
    if (r.width() <= 0) return {};
    if (r.width() > r.height()) return QRect(r.left(), r.top() + r.height() / 2 - 1, r.width(), 2);
    return QRect(r.left() + r.width() / 2 - 1, r.top(), 2, r.height());
}

QSize CSeparator::sizeHint() const {
    return QSize(fontMetrics().horizontalAdvance(text_) + 20, fontMetrics().height());
}

void CSeparator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& palette = this->palette();
    const QRect line = LineRect(rect(), Indent());
    if (line.isValid()) {
        // An etched 3-D rectangle: shadow at the top left, highlight at the bottom right.
        painter.setPen(Qt::NoPen);
        if (line.width() > line.height()) {
            painter.fillRect(QRect(line.left(), line.top(), line.width(), 1), palette.color(QPalette::Dark));
            painter.fillRect(QRect(line.left(), line.top() + 1, line.width(), 1),
                             palette.color(QPalette::Light));
        } else {
            painter.fillRect(QRect(line.left(), line.top(), 1, line.height()), palette.color(QPalette::Dark));
            painter.fillRect(QRect(line.left() + 1, line.top(), 1, line.height()),
                             palette.color(QPalette::Light));
        }
    }
    if (text_.isEmpty()) return;
    // The text sits over the line's start on the dialog's background, so it interrupts the line.
    const QRect textRect(Indent(), 0, fontMetrics().horizontalAdvance(text_), height());
    painter.fillRect(textRect.intersected(rect()), palette.color(QPalette::Window));
    // Enabled text takes the active colours even when the window is not the active one.
    painter.setPen(palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}
