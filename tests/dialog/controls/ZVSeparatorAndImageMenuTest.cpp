// The separator line and the picture menu, painted into images and probed at a few pixels.
#include "dialog/controls/CSeparator.h"
#include "dialog/controls/ZVPopupMenu.h"

#include "services/ZVWinApp.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Draws separators and menu items into in-memory images and compares single pixels, so nothing has
// to be shown on a display. The palette gives each role it sets its own colour, which lets a probe
// tell which role painted a pixel: red 100 is Dark (shadow), green 250 is Light (highlight).
// Separator tests go through Rendered, while the menu test paints its items straight into an image
// of its own.
QPalette TestPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(200, 200, 200));
    p.setColor(QPalette::Button, QColor(210, 210, 210));
    p.setColor(QPalette::Dark, QColor(100, 0, 0));
    p.setColor(QPalette::Light, QColor(0, 250, 0));
    p.setColor(QPalette::WindowText, Qt::black);
    return p;
}

// The image takes its size from the widget, so palette and size must be set before the call.
QImage Rendered(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    w.render(&image);
    return image;
}

TEST(CSeparator, TheTextEndsWithOneBlankAndTheLineRunsThroughTheMiddle) {
    EXPECT_EQ(CSeparator::SeparatorText("Tolerances"), "Tolerances ");
    EXPECT_EQ(CSeparator::SeparatorText("Tolerances "), "Tolerances ") << "a text ending with a blank stays";
    EXPECT_EQ(CSeparator::SeparatorText(""), "");
    // The line is 2 pixels thick and centred across the shorter side: 20 / 2 - 1 = 9. The longer
    // side decides the direction, so 20 x 100 gives a vertical line.
    EXPECT_EQ(CSeparator::LineRect(QRect(0, 0, 200, 20), 0), QRect(0, 9, 200, 2));
    EXPECT_EQ(CSeparator::LineRect(QRect(0, 0, 20, 100), 0), QRect(9, 0, 2, 100));
    // The indent is taken off the start: 200 - 40 leaves 160. With a width of 30 the same indent
    // would leave -10, hence the invalid rectangle.
    EXPECT_EQ(CSeparator::LineRect(QRect(0, 0, 200, 20), 40), QRect(40, 9, 160, 2));
    EXPECT_FALSE(CSeparator::LineRect(QRect(0, 0, 30, 20), 40).isValid()) << "no room left";
}

TEST(CSeparator, AnEtchedLineThatTheTextInterrupts) {
    CSeparator horizontal("Tolerances");
    horizontal.setPalette(TestPalette());
    horizontal.resize(300, 20);
    const QImage h = Rendered(horizontal);
    // Rows 9 and 10 are the two rows of the line in a height of 20; x = 290 lies well past the end
    // of the text.
    EXPECT_EQ(h.pixelColor(290, 9), QColor(100, 0, 0)) << "shadow above";
    EXPECT_EQ(h.pixelColor(290, 10), QColor(0, 250, 0)) << "highlight below";
    EXPECT_NE(h.pixelColor(2, 9), QColor(100, 0, 0)) << "the text stands where the line starts";

    CSeparator vertical;
    vertical.setPalette(TestPalette());
    vertical.resize(20, 100);
    const QImage v = Rendered(vertical);
    EXPECT_EQ(v.pixelColor(9, 50), QColor(100, 0, 0));
    EXPECT_EQ(v.pixelColor(10, 50), QColor(0, 250, 0));

    // Made from a group box, the line starts twice the height in.
    CSeparator group("", true);
    group.setPalette(TestPalette());
    group.resize(300, 20);
    EXPECT_EQ(group.Indent(), 40);
    const QImage g = Rendered(group);
    // With the line starting at x = 40, pixel 30 lies before it and pixel 50 on it.
    EXPECT_NE(g.pixelColor(30, 9), QColor(100, 0, 0));
    EXPECT_EQ(g.pixelColor(50, 9), QColor(100, 0, 0));
}

TEST(ZVPopupMenu, EmbossedAndInvertedPictures) {
    QImage dot(2, 2, QImage::Format_ARGB32);
    dot.fill(Qt::transparent);
    dot.setPixelColor(0, 0, QColor(0, 0, 255));
    const QImage embossed = ZVPopupMenu::Embossed(dot, Qt::white, Qt::darkGray);
    // The highlight copy lies one pixel right of and below the shadow copy, so the result grows by
    // one each way. The single opaque pixel lands at (0, 0) in shadow and at (1, 1) in highlight.
    EXPECT_EQ(embossed.size(), QSize(3, 3));
    EXPECT_EQ(embossed.pixelColor(0, 0), QColor(Qt::darkGray));
    EXPECT_EQ(embossed.pixelColor(1, 1), QColor(Qt::white));
    EXPECT_EQ(embossed.pixelColor(2, 2).alpha(), 0);
    const QImage inverted = ZVPopupMenu::Inverted(dot);
    EXPECT_EQ(inverted.pixelColor(0, 0), QColor(255, 255, 0));
    EXPECT_EQ(inverted.pixelColor(1, 1).alpha(), 0) << "transparency kept";
    EXPECT_EQ(ZVPopupMenu::ItemWidth(13), 12);
    EXPECT_EQ(ZVPopupMenu::ItemWidth(30), 0);
}

TEST(ZVPopupMenu, ItemsShowTheirCommandsPictureByState) {
    // The menu asks this callback for a picture by command id. Only id 7 gets an opaque one.
    ZVPopupMenu menu([](unsigned id) {
        QImage image(22, 20, QImage::Format_ARGB32);
        image.fill(id == 7 ? QColor(0, 0, 255) : Qt::transparent);
        return image;
    });
    menu.setPalette(TestPalette());
    const auto paint = [&](bool enabled, bool selected) {
        QImage image(25, 24, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        menu.PaintItem(painter, image.rect(), 7, enabled, selected);
        return image;
    };
    // The flag is static and shared by all menus, so its value is kept here and put back after the
    // last paint.
    const bool invert = ZVWinApp::s_bInvertPopupSelection;
    ZVWinApp::s_bInvertPopupSelection = false;
    const QImage plain = paint(true, false);
    EXPECT_EQ(plain.pixelColor(0, 0), QColor(210, 210, 210)) << "a frame of button face";
    EXPECT_EQ(plain.pixelColor(2, 2), QColor(0, 0, 255)) << "the picture 2 pixels in";
    // The 22 x 20 picture starts at (2, 2) and so covers columns 2 to 23 and rows 2 to 21. This is
    // its last pixel, and (24, 22) already belongs to the frame.
    EXPECT_EQ(plain.pixelColor(23, 21), QColor(0, 0, 255));
    EXPECT_EQ(plain.pixelColor(24, 22), QColor(210, 210, 210));
    const QImage pushed = paint(true, true);
    EXPECT_EQ(pushed.pixelColor(0, 0), QColor(100, 0, 0)) << "a sunken frame behind the picture";
    EXPECT_EQ(pushed.pixelColor(10, 10), QColor(0, 0, 255));
    const QImage disabled = paint(false, false);
    EXPECT_EQ(disabled.pixelColor(10, 10), QColor(100, 0, 0)) << "the shape in the shadow colour";
    EXPECT_EQ(disabled.pixelColor(24, 22), QColor(0, 250, 0)) << "and in the highlight one pixel off";
    ZVWinApp::s_bInvertPopupSelection = true;
    const QImage inverted = paint(true, true);
    EXPECT_EQ(inverted.pixelColor(10, 10), QColor(255, 255, 0));
    ZVWinApp::s_bInvertPopupSelection = invert;

    // The menu measures its items 24 pixels high, the actions carrying their command ids.
    QAction* first = menu.AddCommand(7, "Line");
    menu.AddCommand(8, "Arc");
    // Item geometry depends on the style and the layout, so the menu is polished and sized before
    // it is asked.
    menu.ensurePolished();
    menu.adjustSize();
    EXPECT_EQ(menu.actionGeometry(first).height(), 24);
    EXPECT_EQ(first->data().toUInt(), 7u);
    EXPECT_EQ(first->toolTip(), "Line");
}

}  // namespace
