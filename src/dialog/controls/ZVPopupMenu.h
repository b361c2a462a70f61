#pragma once
// A popup menu of pictures: each item shows the toolbar picture of its command (22 x 20 pixels,
// 2 pixels in from the item's corner) instead of a text. Disabled items show the picture embossed,
// the selected one inverted (with "Misc"/"InvertPopupSelection") or pushed in.
#include <QImage>
#include <QMenu>
#include <QSize>

#include <functional>

class ZVPopupMenu : public QMenu {
public:
    // The toolbar picture of a command id (a null image: none). The main window's toolbar manager
    // is the usual source.
    using ImageSource = std::function<QImage(unsigned id)>;

    explicit ZVPopupMenu(ImageSource images, QWidget* parent = nullptr);

    // An item for `id`, its text kept as the tooltip and accessible name. The action's data is the id.
    QAction* AddCommand(unsigned id, const QString& text = QString());
    QImage ImageFor(unsigned id) const { return images_ ? images_(id) : QImage(); }

    static constexpr int kItemHeight = 24;
    static constexpr QSize kImageSize{22, 20};
    // The item's width: 25 pixels less the width Qt's menu adds for a check mark, at least 0.
    static int ItemWidth(int checkWidth) { return checkWidth < 25 ? 25 - checkWidth : 0; }
    // The disabled look: the picture's shape (its opaque pixels) once in `light` one pixel down and
    // right, once in `dark` on top, over nothing. One pixel larger than the picture each way.
    static QImage Embossed(const QImage& image, const QColor& light, const QColor& dark);
    // The selected look with InvertPopupSelection: every colour inverted, transparency kept.
    static QImage Inverted(const QImage& image);

    // Paints one item into `rect` (used by the menu's style; public for tests).
    void PaintItem(QPainter& painter, const QRect& rect, unsigned id, bool enabled, bool selected) const;

private:
    ImageSource images_;
};
