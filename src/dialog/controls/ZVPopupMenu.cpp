/*
 * Builds a popup menu whose items are pictures. Each menu installs its own proxy style, which
 * fixes the item size and sends the drawing of normal items back to the menu's PaintItem. The
 * command id stored as the action's data links the two: the style finds the action under an item's
 * rectangle, and PaintItem asks the image source for that id's picture. Separators, submenu items
 * and all other elements keep the application's look.
 */
#include "dialog/controls/ZVPopupMenu.h"

#include "services/ZVWinApp.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <qdrawutil.h>

namespace {

// Measures and draws the items of one picture menu; everything else is the application's style.
class PictureMenuStyle final : public QProxyStyle {
public:
    explicit PictureMenuStyle(ZVPopupMenu& menu) : QProxyStyle(), menu_(menu) {}

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_MenuItem && IsPicture(option))
            return QSize(ZVPopupMenu::ItemWidth(0), ZVPopupMenu::kItemHeight);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuItem && IsPicture(option)) {
            const auto* item = static_cast<const QStyleOptionMenuItem*>(option);
            const unsigned id = ActionAt(item);
            menu_.PaintItem(*painter, option->rect, id, option->state & State_Enabled,
                            option->state & State_Selected);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    // Only normal command items count. The cast gives null for options of another kind, which also
    // makes the static_cast in drawControl valid.
    static bool IsPicture(const QStyleOption* option) {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        return item && item->menuItemType == QStyleOptionMenuItem::Normal;
    }
    // The action of an item: Qt passes the rectangle, which the menu maps back to its action.
    unsigned ActionAt(const QStyleOptionMenuItem* item) const {
        // Looks up by the centre of the item's rectangle; with no action there the id is 0.
        QAction* action = menu_.actionAt(item->rect.center());
        return action ? action->data().toUInt() : 0;
    }

    ZVPopupMenu& menu_;
};

}  // namespace

ZVPopupMenu::ZVPopupMenu(ImageSource images, QWidget* parent) : QMenu(parent), images_(std::move(images)) {
    // QWidget::setStyle takes no ownership, so the style is made a child of the menu it refers to.
    auto* style = new PictureMenuStyle(*this);
    style->setParent(this);
    setStyle(style);
}

QAction* ZVPopupMenu::AddCommand(unsigned id, const QString& text) {
    QAction* action = addAction(QString());
    action->setData(id);
    action->setToolTip(text);
    action->setStatusTip(text);
    // Tooltips stay on once one command has a text; a later command without one does not turn them
    // off.
    setToolTipsVisible(!text.isEmpty() || toolTipsVisible());
    return action;
}

// The result needs the extra row and column for the light copy: a 22 x 20 picture gives 23 x 21,
// and its pixel (21, 19) lands at (22, 20). Pixels with alpha below 128 are left out.
QImage ZVPopupMenu::Embossed(const QImage& image, const QColor& light, const QColor& dark) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage out(source.width() + 1, source.height() + 1, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    for (const auto& [colour, offset] : {std::pair{light, 1}, std::pair{dark, 0}})
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                if (qAlpha(source.pixel(x, y)) >= 128) out.setPixelColor(x + offset, y + offset, colour);
    return out;
}

QImage ZVPopupMenu::Inverted(const QImage& image) {
    // In ARGB32, InvertRgb changes the colour values themselves and leaves alpha alone: 0x80102030
    // becomes 0x80EFDFCF.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    out.invertPixels(QImage::InvertRgb);
    return out;
}

void ZVPopupMenu::PaintItem(QPainter& painter, const QRect& rect, unsigned id, bool enabled,
                            bool selected) const {
    const QPalette& pal = palette();
    painter.fillRect(rect, pal.color(QPalette::Button));
    const QImage image = ImageFor(id).scaled(kImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint at = rect.topLeft() + QPoint(2, 2);
    const QRect frame(rect.topLeft(), kImageSize + QSize(4, 4));
    // Disabled is tested first, so a disabled item under the cursor still looks embossed.
    if (!enabled) {
        if (!image.isNull())
            painter.drawImage(at, Embossed(image, pal.color(QPalette::Light), pal.color(QPalette::Dark)));
        return;
    }
    if (selected && ZVWinApp::s_bInvertPopupSelection) {
        if (!image.isNull()) painter.drawImage(at, Inverted(image));
        return;
    }
    if (selected) qDrawShadePanel(&painter, frame, pal, true, 1);
    if (!image.isNull()) painter.drawImage(at, image);
}
