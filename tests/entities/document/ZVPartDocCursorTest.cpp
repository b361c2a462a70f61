// The part's crosshair cursor: its size from the settings, its picture, and when it is rebuilt.
#include "entities/document/ZVCrosshairCursor.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <cmath>
#include <limits>

TEST(ZVCrosshairCursorTest, SizeIsOddAndWithinTheSystemCursor) {
    struct Case {
        double inches, inchesPerPixel;
        int limit, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {0.001, 0.01, 32, 1},     // below one pixel: one
        {0.04, 0.01, 32, 3},      // 4 pixels: even, one less
        {0.05, 0.01, 32, 5},      // odd sizes stay
        {0.06, 0.01, 32, 5},      //
        {0.07, 0.01, 32, 7},      //
        {0.08, 0.01, 32, 7},      //
        {0.5, 1.0 / 64, 32, 31},  // exactly the system width (32): 31
        {0.33, 0.01, 32, -1},     // 33 pixels: larger than the system cursor, none
        {5.0, 0.01, 32, -1},      //
        {0.5, 0.0, 32, -1},       // a damaged screen size: none, never a huge number
        {0.5, -0.01, 32, -1},     //
        {0.5, nan, 32, -1},       //
        {1e300, 1e-300, 32, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVCrosshairCursor::PixelSize(c.inches, c.inchesPerPixel, c.limit), c.want)
            << c.inches << " / " << c.inchesPerPixel;
}

TEST(ZVCrosshairCursorTest, ACrossInTheCursorColourWithABlackBorderCentredOnTheHotSpot) {
    const unsigned long colour = 0x00336699;  // 0x00BBGGRR: red 0x99, green 0x66, blue 0x33
    const std::uint32_t cross = 0xFF996633u, black = 0xFF000000u;
    for (const int size : {1, 3, 7, 31}) {
        SCOPED_TRACE(size);
        const ZVCrosshairCursor c = ZVCrosshairCursor::Build(size, colour);
        ASSERT_EQ(c.size, size);
        ASSERT_EQ(c.pixels.size(), std::size_t(size * size));
        const int h = size / 2;
        EXPECT_EQ(c.hotX, h);
        EXPECT_EQ(c.hotY, h);
        EXPECT_EQ(2 * h + 1, size);  // the hot spot is the middle pixel
        // Mirror images about the hot spot both ways: the cross is centred on it.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                EXPECT_EQ(c.Pixel(x, y), c.Pixel(size - 1 - x, y)) << x << "," << y;
                EXPECT_EQ(c.Pixel(x, y), c.Pixel(x, size - 1 - y)) << x << "," << y;
                EXPECT_EQ(c.Pixel(x, y), c.Pixel(y, x)) << x << "," << y;
            }
        if (size >= 3) {
            EXPECT_EQ(c.Pixel(h, h), cross);
            EXPECT_EQ(c.Pixel(1, h), cross);  // the arm runs to one pixel from the edge
            EXPECT_EQ(c.Pixel(0, h), black);  // and the border closes its end
            EXPECT_EQ(c.Pixel(0, h - 1), black);
            EXPECT_EQ(c.Pixel(1, h + 1), black);  // beside the arm
        } else {
            EXPECT_EQ(c.Pixel(0, 0), black);  // one pixel: all border
        }
        if (size >= 7) {
            EXPECT_EQ(c.Pixel(0, 0), 0u);  // transparent away from the cross
            EXPECT_EQ(c.Pixel(h - 2, h - 2), 0u);
        }
        // Only the three colours, and the cross is 2 (size - 2) - 1 pixels.
        int crossPixels = 0;
        for (const std::uint32_t p : c.pixels) {
            EXPECT_TRUE(p == 0 || p == black || p == cross) << std::hex << p;
            crossPixels += p == cross;
        }
        EXPECT_EQ(crossPixels, size >= 3 ? 2 * (size - 2) - 1 : 0);
    }
    // An even size asked for is made odd rather than built off-centre.
    EXPECT_EQ(ZVCrosshairCursor::Build(8, colour).size, 7);
}

class ZVPartDocCursorTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVWinApp::s_bCustomCursor = true;
        ZVWinApp::s_dCursorSize = 0.2;
        ZVWinApp::s_dScreenSize = 0.01;  // 20 pixels: a cross of 19
        ZVWinApp::s_nSystemCursorWidth = 32;
    }
};

TEST_F(ZVPartDocCursorTest, BuiltInTheCursorColourAndKeptWhileItsSizeStays) {
    doc.SetColorValue(ZVPartDoc::kCursorColour, 0x0000FF00);  // green; rebuilds at once
    const auto first = doc.GetCustomCursor();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size, 19);
    EXPECT_EQ(doc.GetCursorSize(), 19);
    EXPECT_EQ(first->Pixel(9, 9), 0xFF00FF00u);

    doc.UpdateCursor(false);  // the views' refresh: the same cursor
    EXPECT_EQ(doc.GetCustomCursor(), first);
    doc.UpdateCursor(true);  // forced: a new one
    const auto second = doc.GetCustomCursor();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    ZVWinApp::s_dCursorSize = 0.1;  // a new size: rebuilt without force
    doc.UpdateCursor(false);
    ASSERT_TRUE(doc.GetCustomCursor());
    EXPECT_NE(doc.GetCustomCursor(), second);
    EXPECT_EQ(doc.GetCursorSize(), 9);

    doc.SetColorValue(ZVPartDoc::kCursorColour, 0x000000FF);  // red: a red cross
    ASSERT_TRUE(doc.GetCustomCursor());
    EXPECT_EQ(doc.GetCustomCursor()->Pixel(4, 4), 0xFFFF0000u);
}

TEST_F(ZVPartDocCursorTest, NoCursorWhenOffOrLargerThanTheSystemCursor) {
    ZVWinApp::s_bCustomCursor = false;
    doc.UpdateCursor(true);
    EXPECT_FALSE(doc.GetCustomCursor());
    EXPECT_EQ(doc.GetCursorSize(), 0);

    ZVWinApp::s_bCustomCursor = true;
    doc.UpdateCursor(true);
    ASSERT_TRUE(doc.GetCustomCursor());
    ZVWinApp::s_dCursorSize = 1.0;  // 100 pixels: the views draw a marker instead
    doc.UpdateCursor(false);
    EXPECT_FALSE(doc.GetCustomCursor());
    EXPECT_EQ(doc.GetCursorSize(), 0);

    ZVWinApp::s_dCursorSize = 0.001;  // under a pixel: a cross of one pixel
    doc.UpdateCursor(false);
    ASSERT_TRUE(doc.GetCustomCursor());
    EXPECT_EQ(doc.GetCursorSize(), 1);
    EXPECT_EQ(doc.GetCustomCursor()->hotX, 0);
}
