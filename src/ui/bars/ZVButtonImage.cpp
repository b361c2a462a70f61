#include "ui/bars/ZVButtonImage.h"

#include <QPainter>
#include <QPainterPath>
#include <QStringList>

QString ZVButtonImage::Initials(const QString& label) {
    QString plain = label;
    plain.remove(QLatin1Char('&'));
    const QStringList words = plain.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() >= 2) return QString(words[0].front().toUpper()) + words[1].front().toUpper();
    if (words.size() == 1) return words[0].left(2);
    return {};
}

QPixmap ZVButtonImage::Draw(unsigned id, const QString& label, int size) {
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // A hue per id, spread by the golden ratio so that neighbouring ids look different.
    const int hue = int((id * 0.618033988749895 - double(unsigned(id * 0.618033988749895))) * 359.0);
    const QColor fill = QColor::fromHsv(hue, 110, 215);
    QPainterPath tile;
    const double inset = size / 16.0;
    tile.addRoundedRect(QRectF(inset, inset, size - 2 * inset, size - 2 * inset), size / 5.0, size / 5.0);
    painter.fillPath(tile, fill);
    painter.setPen(QPen(fill.darker(170), std::max(1.0, size / 16.0)));
    painter.drawPath(tile);

    QString text = Initials(label);
    if (text.isEmpty()) text = QString::number(id % 100);
    QFont font = painter.font();
    font.setPixelSize(text.size() > 1 ? size * 7 / 16 : size * 10 / 16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(fill.darker(300));
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, text);
    return picture;
}
