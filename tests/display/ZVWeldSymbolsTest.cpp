// The weld symbols of the include library: every name a welding symbol asks for exists after
// start-up under its alias, stands on the reference line (nothing below y = 0 but the arc and
// notch marks that are turned over in use), stays within the line's length, and the heights the
// welding symbols stack by come from the drawings.
#include "display/ZVWeldSymbols.h"

#include "ZVDisplayFixture.h"
#include "display/ZVGraphicsStartup.h"

#include <gtest/gtest.h>

#include <string>

using ZVWeldSymbolsTest = ZVDisplayFixture;

TEST_F(ZVWeldSymbolsTest, EverySymbolStandsOnTheLineWithinItsLength) {
    ZVGraphicsStartup::InitHoops();
    int count = 0;
    for (const char* const* n = ZVWeldSymbols::Names(); *n; ++n, ++count) {
        SCOPED_TRACE(*n);
        const ZVGKey key = db().FindSegment(*n);  // through the alias
        ASSERT_NE(key, 0);
        const std::optional<ZVGBox> box = db().Extents(key);
        ASSERT_TRUE(box && !box->Empty());
        EXPECT_GE(box->min[1], -1e-9);
        EXPECT_GE(box->min[0], -0.5);
        EXPECT_LE(box->max[0], 0.5);
        const std::optional<double> h = ZVWeldSymbols::Height(db(), *n);
        ASSERT_TRUE(h);
        EXPECT_DOUBLE_EQ(*h, box->max[1]);
        EXPECT_GT(*h, 0.0);
        EXPECT_LE(*h, 0.25);
    }
    // 19 type symbols, 5 groove and 2 flare-groove spaced forms, the ISO flare forms, the four marks.
    EXPECT_EQ(count, 40);
    EXPECT_FALSE(ZVWeldSymbols::Height(db(), "?WeldNoSuchSymbol"));
    EXPECT_FALSE(ZVWeldSymbols::Height(db(), "WeldANSIFillet"));
}

TEST_F(ZVWeldSymbolsTest, TheSpacedGroovesOpenWiderAndBuildingAgainAddsNothing) {
    ZVGraphicsStartup::InitHoops();
    for (const char* kind : {"SquareGroove", "VGroove", "BevelGroove", "UGroove", "JGroove"}) {
        SCOPED_TRACE(kind);
        const std::string plain = std::string("?WeldANSI") + kind;
        const auto a = db().Extents(db().FindSegment(plain));
        const auto b = db().Extents(db().FindSegment(plain + "Spaced"));
        ASSERT_TRUE(a && b);
        EXPECT_GT(b->max[0] - b->min[0], a->max[0] - a->min[0]);
    }
    const ZVGKey fillet = db().FindSegment("?WeldANSIFillet");
    const std::size_t items = db().ShowContents(fillet, "geometry").size();
    EXPECT_EQ(items, 1u);
    ZVWeldSymbols::Build(db());
    EXPECT_EQ(db().ShowContents(fillet, "geometry").size(), items);
}
