// The attribute samples, painted into an image and read back at a few pixels: what each picture
// shows, the grey of disabled samples, the number colour on colour swatches, and cells of items that
// are not there.
#include "dialog/controls/ZVDrawItem.h"

#include "dialog/framework/ZVInterfaceFonts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// The default cell of Paint. The arrowhead, leader and witness tests read fixed pixels worked out
// for 80 x 20, so another size here moves their coordinates.
constexpr int kWidth = 80;
constexpr int kHeight = 20;

using Painter = std::function<void(QPainter&, const QRect&, int index, bool disabled, bool focus)>;

// Runs one painter over a whole fresh image and hands back the result. The format has no alpha, so
// the colours read back can be compared exactly with opaque ones.
QImage Paint(const Painter& paint, int index, bool disabled = false, bool focus = false, int width = kWidth,
             int height = kHeight) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));  // a colour no painter uses: shows what a painter left out
    QPainter painter(&image);
    paint(painter, image.rect(), index, disabled, focus);
    return image;
}

// A position outside the image gives an invalid colour, which equals none of the expected ones.
QColor At(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

// The background expected behind a sample is the palette's Base role, not its Window role.
QColor Window() {
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}
QColor Red() {
    return QColor(255, 0, 0);
}
// Read from the shared pens at each call, so the checks follow the colours the painters' pens hold
// instead of repeating their values.
QColor Normal() {
    return ZVDrawItemPens::Get().normal;
}
QColor Grey() {
    return ZVDrawItemPens::Get().disabled;
}

// The match is exact, which suits flat fills and plain lines. Antialiased text passes if at least
// one of its pixels is fully covered.
bool HasColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

// Some pixel near `colour`: antialiased text may never reach its colour exactly.
bool HasNear(const QImage& image, const QColor& colour, int tolerance = 24) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel is compared by itself, so a colour that is 24 off in all three still
            // counts as near.
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

// One differing pixel is enough to fail, which makes this the check for a cell left blank. An
// image without pixels would pass.
bool AllColour(const QImage& image, const QColor& colour) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != colour) return false;
    return true;
}

// Pixels that are clearly reddish: a highlight part, drawn or blended into the background.
bool HasReddish(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red must lead both other channels by more than 40. Red blended half into white,
            // about (255, 128, 128), still passes, while a grey has equal channels and cannot.
            if (c.red() > c.green() + 40 && c.red() > c.blue() + 40) return true;
        }
    return false;
}

// Pixels darker than the grey of disabled text: something drawn in the normal colour.
bool HasDarkerThanGrey(const QImage& image) {
    // The margin of 8 below this lightness keeps slightly blended grey from counting as dark.
    // Background pixels are tested too, so the helper tells something only on a background lighter
    // than the grey.
    const int grey = Grey().lightness();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < grey - 8) return true;
    return false;
}

// A painter with its valid indexes, 0 to items - 1, so that items itself is the first index that
// is not there. hasHighlight says that its samples have red parts.
struct NamedPainter {
    const char* name;
    Painter paint;
    int items;
    bool hasHighlight;
};

// The lambdas bring painters with different parameters to one signature, so the tests can loop
// over them all. The item counts are written out here and must follow the painters: too low a
// count leaves samples untested and makes a real item be checked as a blank one.
std::vector<NamedPainter> AllPainters() {
    return {
        {"arrowhead",
         [](QPainter& p, const QRect& r, int i, bool d, bool f) { DrawArrowheadItem(p, r, i, d, f); }, 9,
         true},
        {"leader", [](QPainter& p, const QRect& r, int i, bool d, bool f) { DrawLeaderItem(p, r, i, d, f); },
         8, true},
        {"witness",
         [](QPainter& p, const QRect& r, int i, bool d, bool f) { DrawWitnessItem(p, r, i, d, f); }, 4, true},
        {"style",
         [](QPainter& p, const QRect& r, int i, bool d, bool f) {
             // The false asks for the list background that Window() returns; with true the cell is
             // drawn on the button face. The width painter below takes the same flag.
             DrawStyleItem(p, r, i, d, f, false, nullptr);
         },
         4, true},
        {"width",
         [](QPainter& p, const QRect& r, int i, bool d, bool f) {
             DrawWidthItem(p, r, i, d, f, false, nullptr);
         },
         8, false},
        {"pen",
         [](QPainter& p, const QRect& r, int i, bool d, bool f) { DrawPenItem(p, r, i, d, f, nullptr); }, 8,
         false},
    };
}

// Checks the two lookups as inverses of each other: position 2 holds type 6, so type 6 must give
// position 2 back.
TEST(ZVDrawItemTest, ArrowheadPickerListsTypesInItsOwnOrder) {
    const std::vector<int> types = {0, 1, 6, 2, 4, 3, 7, 8, 5};
    for (int position = 0; position < 9; ++position) {
        EXPECT_EQ(ArrowheadTypeAt(position), types[position]) << position;
        EXPECT_EQ(ArrowheadPositionOf(types[position]), position) << types[position];
    }
    // Positions and types both run from 0 to 8, so 9 is the first value outside for either lookup,
    // and -1 is the answer for all of these.
    for (int outside : {-1, 9, 255, INT_MIN, INT_MAX}) {
        EXPECT_EQ(ArrowheadTypeAt(outside), -1) << outside;
        EXPECT_EQ(ArrowheadPositionOf(outside), -1) << outside;
    }
}

TEST(ZVDrawItemTest, ColourNumberIsWhiteOnDarkSwatchesAndBlackOnOthers) {
    struct Case {
        QColor swatch;
        QColor number;
    };
    // The values sit on both sides of the limit of 128. Blue has no say: the first swatch has it
    // at 255 and still takes a white number.
    const Case cases[] = {
        {QColor(128, 128, 255), Qt::white},  // red and green at most 128
        {QColor(129, 0, 0), Qt::black},      // red above 128
        {QColor(0, 129, 0), Qt::black},      // green above 128
        {QColor(128, 0, 0), Qt::white},     {QColor(200, 200, 200), Qt::black},
    };
    for (const Case& c : cases) {
        const QImage image = Paint([&](QPainter& p, const QRect& r, int, bool,
                                       bool) { DrawColorCell(p, r, false, false, c.swatch, 7); },
                                   0, false, false, 30, 24);
        // Cuts the 3 pixel frame off the 30 x 24 cell, leaving 24 x 18. Black or white in the
        // frame could otherwise be taken for the number.
        const QImage swatch = image.copy(QRect(3, 3, 24, 18));
        EXPECT_TRUE(HasColour(swatch, c.swatch)) << c.swatch.name().toStdString();
        EXPECT_TRUE(HasColour(swatch, c.number)) << c.swatch.name().toStdString();
        // The opposite colour must be absent as well, so a number drawn in both colours would
        // fail.
        const QColor other = c.number == QColor(Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
        EXPECT_FALSE(HasColour(swatch, other)) << c.swatch.name().toStdString();
    }
}

TEST(ZVDrawItemTest, ColourNumberTakesTheOwnersColourElseGreyWhenDisabled) {
    QWidget owner;
    QPalette palette = owner.palette();
    // Sets the role in all the palette's colour groups, so the owner's colour is the same for the
    // enabled and the disabled case.
    palette.setColor(owner.foregroundRole(), QColor(0, 0, 200));
    owner.setPalette(palette);
    const QColor swatch(250, 250, 250);
    auto number = [&](bool disabled, const QWidget* who) {
        return Paint(
            [&](QPainter& p, const QRect& r, int, bool, bool) {
                p.fillRect(r, swatch);
                DrawColorItem(p, r, swatch, 40, disabled, who);
            },
            0, false, false, 30, 24);
    };
    EXPECT_TRUE(HasColour(number(false, &owner), QColor(0, 0, 200)));
    EXPECT_TRUE(HasColour(number(true, &owner), QColor(0, 0, 200))) << "the owner's colour wins";
    EXPECT_TRUE(HasColour(number(true, nullptr), Grey()));
    // On a swatch this light an enabled number would be black, so this shows that grey takes its
    // place and is not drawn over it.
    EXPECT_FALSE(HasColour(number(true, nullptr), Qt::black));
    // No number for a colour that is not there.
    const QImage none = Paint(
        [&](QPainter& p, const QRect& r, int, bool, bool) {
            // The swatch is filled first to give the number a known ground; with -1 the fill must
            // come back untouched in each pixel.
            p.fillRect(r, swatch);
            DrawColorItem(p, r, swatch, -1, false, nullptr);
        },
        0, false, false, 30, 24);
    EXPECT_TRUE(AllColour(none, swatch));
}

TEST(ZVDrawItemTest, ColourCellFramesTheSelectedCellInBlackAndGreysTheDisabledSwatch) {
    const QColor colour(0, 0, 255);
    auto cell = [&](bool selected, bool disabled) {
        // Passing -1 leaves the number out, so the pixels read below belong to the frame or the
        // swatch.
        return Paint([&](QPainter& p, const QRect& r, int, bool,
                         bool) { DrawColorCell(p, r, selected, disabled, colour, -1); },
                     0, false, false, 30, 24);
    };
    const QImage selected = cell(true, false);
    // The frame is 3 pixels thick: columns 0 to 2 on the left, 29 down to 27 on the right and rows
    // 0 to 2 at the top.
    for (int ring = 0; ring < 3; ++ring) {
        EXPECT_EQ(At(selected, ring, 12), QColor(Qt::black)) << ring;
        EXPECT_EQ(At(selected, 29 - ring, 12), QColor(Qt::black)) << ring;
        EXPECT_EQ(At(selected, 15, ring), QColor(Qt::black)) << ring;
    }
    // Opposite corners of the swatch, just inside the frame: 30 - 1 - 3 = 26 and 24 - 1 - 3 = 20.
    EXPECT_EQ(At(selected, 3, 3), colour);
    EXPECT_EQ(At(selected, 26, 20), colour);
    EXPECT_NE(At(cell(false, false), 0, 12), QColor(Qt::black)) << "an unselected cell has a button frame";
    EXPECT_EQ(At(cell(false, false), 15, 12), colour);
    // A disabled cell gives up its own colour for that of the button face.
    EXPECT_EQ(At(cell(false, true), 15, 12), QApplication::palette().color(QPalette::Button));
}

TEST(ZVDrawItemTest, DisabledSamplesAreGreyThroughout) {
    // If the two colours were equal, the checks for grey below could not tell a disabled sample
    // from an enabled one.
    ASSERT_NE(Grey(), Normal());
    for (const NamedPainter& painter : AllPainters()) {
        for (int index = 0; index < painter.items; ++index) {
            const QImage enabled = Paint(painter.paint, index);
            const QImage disabled = Paint(painter.paint, index, true);
            SCOPED_TRACE(std::string(painter.name) + " " + std::to_string(index));
            // Either kind of pixel will do, because style samples are plain red lines and width
            // samples have no red at all.
            EXPECT_TRUE(HasDarkerThanGrey(enabled) || HasReddish(enabled)) << "an enabled sample shows";
            // The red parts show, except where a shape covers the tip line (disc, triangles based
            // on it) or the sample has none (leader and witness 3).
            const std::string name = painter.name;
            // Arrowheads 3, 5 and 8 are the ones the shape test below expects in the normal colour
            // on the tip line. For the samples listed here red is not asked for, but not ruled out
            // either.
            const bool redHidden = (name == "arrowhead" && (index == 3 || index == 5 || index == 8)) ||
                                   ((name == "leader" || name == "witness") && index == 3);
            if (painter.hasHighlight && !redHidden) {
                EXPECT_TRUE(HasReddish(enabled));
            }
            // The three checks work together: something grey was drawn, no highlight is left, and
            // nothing kept the normal colour. The first allows a tolerance because the pen samples
            // may hold antialiased text.
            EXPECT_TRUE(HasNear(disabled, Grey()));
            EXPECT_FALSE(HasReddish(disabled));
            EXPECT_FALSE(HasDarkerThanGrey(disabled));
        }
    }
}

TEST(ZVDrawItemTest, ItemsThatAreNotThereDrawOnlyTheBackground) {
    for (const NamedPainter& painter : AllPainters()) {
        // The first index past the end is taken from each painter's own count. The extreme values
        // would show arithmetic done on an index before its range is checked.
        for (int index : {-1, painter.items, 100, INT_MIN, INT_MAX}) {
            SCOPED_TRACE(std::string(painter.name) + " " + std::to_string(index));
            EXPECT_TRUE(AllColour(Paint(painter.paint, index), Window()));
            // Focused: the focus frame on the cell's edge and nothing inside it.
            const QImage focused = Paint(painter.paint, index, false, true);
            EXPECT_FALSE(AllColour(focused, Window()));
            // Cutting one pixel off each side leaves 78 x 18, which must be blank; the check
            // before it shows that the frame itself was drawn.
            EXPECT_TRUE(AllColour(focused.copy(1, 1, kWidth - 2, kHeight - 2), Window()));
        }
    }
    // The style and width lists draw on the button face when asked, item or no item.
    const QColor face = QApplication::palette().color(QPalette::Button);
    // Not filled beforehand, so the check for the button face holds only if the painter covers the
    // whole cell.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        // The block ends the painter before the image is read and before the next one begins,
        // since an image takes one painter at a time.
        QPainter p(&image);
        DrawStyleItem(p, image.rect(), -1, false, false, true, nullptr);
    }
    EXPECT_TRUE(AllColour(image, face));
    {
        QPainter p(&image);
        DrawWidthItem(p, image.rect(), 2, false, false, true, nullptr);
    }
    EXPECT_EQ(At(image, 1, 1), face);
}

// Cell 80 x 20: h = 10, middle row 10; arrowhead tip x0 = 10, b = 8, xb = 18, x3 = 34, box rows 2..18.
TEST(ZVDrawItemTest, ArrowheadSamplesFollowTheirShapes) {
    auto arrow = [](int type) {
        return Paint(
            [](QPainter& p, const QRect& r, int i, bool d, bool f) { DrawArrowheadItem(p, r, i, d, f); },
            type);
    };
    for (int type = 0; type <= 8; ++type) {
        const QImage image = arrow(type);
        SCOPED_TRACE(type);
        // The tip line at x0, unless the shape's own outline or fill covers it there.
        EXPECT_EQ(At(image, 10, 6), type == 3 || type == 5 || type == 8 ? Normal() : Red());
        // The right edge R is 79, so the line's last column is 77 and column 78 is background
        // again.
        EXPECT_EQ(At(image, 77, 10), Normal()) << "the leader reaches R - 2";
        EXPECT_EQ(At(image, 78, 10), Window());
    }
    // Filled shapes are filled, open ones are not.
    EXPECT_EQ(At(arrow(1), 30, 8), Normal());
    // Row 8 lies off the leader's row 10, so the line cannot be mistaken for a fill here.
    EXPECT_EQ(At(arrow(0), 30, 8), Window());
    EXPECT_EQ(At(arrow(6), 30, 8), Window());
    EXPECT_EQ(At(arrow(3), 7, 13), Normal());
    EXPECT_EQ(At(arrow(4), 7, 13), Window());
    EXPECT_EQ(At(arrow(5), 13, 9), Normal());
    EXPECT_EQ(At(arrow(8), 13, 8), Window());
    // Where the leader line starts: at the tip, at the base of the long triangle, past the circle.
    EXPECT_EQ(At(arrow(0), 20, 10), Normal());
    // Column 20 is inside the open long triangle, whose base is at x3 = 34; the line is absent
    // there and present at column 40.
    EXPECT_EQ(At(arrow(6), 20, 10), Window());
    EXPECT_EQ(At(arrow(6), 40, 10), Normal());
    EXPECT_EQ(At(arrow(4), 14, 10), Normal());
    EXPECT_EQ(At(arrow(7), 14, 10), Window());
    EXPECT_EQ(At(arrow(8), 14, 10), Window());
    // The oblique stroke runs from the lower left up to the right.
    const QImage oblique = arrow(2);
    // The ends are x0 - b = 2 and x0 + b = 18, on the box's bottom and top rows. The background at
    // (2, 2) rules out a stroke leaning the other way.
    EXPECT_EQ(At(oblique, 2, 18), Normal());
    EXPECT_EQ(At(oblique, 18, 2), Normal());
    EXPECT_EQ(At(oblique, 2, 2), Window());
}

// Leader cell 80 x 20: ends at x 3 and 76, middle x 40, line row 9 (11 above the text box).
TEST(ZVDrawItemTest, LeaderSamplesShowTheirArrowheadsAndLineHalves) {
    struct Case {
        int index;
        bool leftLine, rightLine, lineUnderBox;
    };
    const Case cases[] = {
        {0, true, true, false}, {1, true, false, false}, {2, false, true, false}, {3, false, false, false},
        {4, true, true, true},  {5, true, true, true},   {6, true, true, true},   {7, true, true, true},
    };
    for (const Case& c : cases) {
        const QImage image =
            Paint([](QPainter& p, const QRect& r, int i, bool d, bool f) { DrawLeaderItem(p, r, i, d, f); },
                  c.index);
        SCOPED_TRACE(c.index);
        // Items 4 to 7 have the text box and their line runs unbroken below it; items 0 to 3 have
        // a gap at the middle.
        const int y = c.index >= 4 ? 11 : 9;
        // Comparing two truth values checks both ways: a half that should be missing fails if it
        // is drawn.
        EXPECT_EQ(At(image, 20, y) == Red(), c.leftLine);
        EXPECT_EQ(At(image, 60, y) == Red(), c.rightLine);
        EXPECT_EQ(At(image, 40, y) == Red(), c.lineUnderBox);
        EXPECT_EQ(At(image, 3, y - 5), Normal()) << "end ticks";
        EXPECT_EQ(At(image, 76, y - 5), Normal());
        // Arrowhead strokes: 4 pixels back from the tip, 4 up.
        EXPECT_EQ(At(image, 8, y - 4) == Red(), c.index % 4 < 2);
        // Items 0, 1, 4 and 5 have the left arrowhead and the even ones the right, so 0 and 4 have
        // both and 3 and 7 have none.
        EXPECT_EQ(At(image, 71, y - 4) == Red(), c.index % 2 == 0);
    }
}

TEST(ZVDrawItemTest, WitnessSamplesShowTheirWitnessLines) {
    for (int index = 0; index < 4; ++index) {
        const QImage image =
            Paint([](QPainter& p, const QRect& r, int i, bool d, bool f) { DrawWitnessItem(p, r, i, d, f); },
                  index);
        SCOPED_TRACE(index);
        // Item 0 has both witness lines, 1 the left, 2 the right and 3 neither. Columns 4 and 75
        // mirror each other in a cell 80 wide.
        EXPECT_EQ(At(image, 4, 4) == Red(), index < 2);
        EXPECT_EQ(At(image, 75, 4) == Red(), index % 2 == 0);
        EXPECT_EQ(At(image, 20, 10), Normal()) << "the dimension line";
    }
}

TEST(ZVDrawItemTest, StyleSamplesAreRedLinesInTheirPatterns) {
    auto style = [](int index) {
        return Paint([](QPainter& p, const QRect& r, int i, bool d,
                        bool f) { DrawStyleItem(p, r, i, d, f, false, nullptr); },
                     index, false, false, 160, 20);
    };
    for (int index = 0; index < 4; ++index) {
        const QImage image = style(index);
        SCOPED_TRACE(index);
        // From L + index + 1 to R - index - 2, on the middle row.
        EXPECT_EQ(At(image, index + 1, 10), Red());
        EXPECT_EQ(At(image, index, 10), Window());
        EXPECT_EQ(At(image, 160 - index - 1, 10), Window());
        int red = 0;
        // Counts red in the first 60 columns. The solid line misses only column 0, which gives 59;
        // a broken line loses more to its gaps.
        for (int x = 0; x < 60; ++x) red += At(image, x, 10) == Red();
        if (index == 0)
            EXPECT_EQ(red, 60 - 1);
        else
            EXPECT_LT(red, 50) << "a broken line";
        EXPECT_FALSE(HasColour(image.copy(0, 0, 160, 8), Red()));
    }
}

TEST(ZVDrawItemTest, WidthSamplesAreAsThickAsTheirWidth) {
    for (int index = 0; index < 8; ++index) {
        const QImage image = Paint([](QPainter& p, const QRect& r, int i, bool d,
                                      bool f) { DrawWidthItem(p, r, i, d, f, false, nullptr); },
                                   index, false, false, 120, 20);
        SCOPED_TRACE(index);
        const QColor text = QApplication::palette().color(QPalette::ButtonText);
        int rows = 0;
        // Counts the rows of one column, two pixels in from the line's start. Item 0 gives 1 row
        // and item 7 gives 15, which still fits the 20 rows.
        for (int y = 0; y < 20; ++y) rows += At(image, index + 6, y) == text;
        EXPECT_EQ(rows, 2 * index + 1);
        EXPECT_EQ(At(image, index + 4, 10), text);
        EXPECT_EQ(At(image, index + 3, 10), Window());
        // The inset grows with the width at both ends: item 0 covers columns 4 to 115, item 7
        // columns 11 to 108.
        EXPECT_EQ(At(image, 120 - index - 5, 10), text);
        EXPECT_EQ(At(image, 120 - index - 4, 10), Window());
    }
}

}  // namespace
