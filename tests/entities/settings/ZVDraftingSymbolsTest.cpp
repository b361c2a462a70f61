// Every symbol that a drafting text inserts from the include library (the symbols and the
// material-condition and degree modifiers) exists, holds a drawing, and fits the cell the text layout
// gives it: one text height high and the symbol table's width wide, about the origin. It is drawn in
// lines only: a text shows its strokes, and an area (a circle) would show as nothing.
#include "display/ZVDraftingSymbols.h"

#include "display/ZVDisplayDB.h"
#include "entities/settings/zv_string_entry.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

TEST(ZVDraftingSymbols, EveryInsertedSymbolIsDrawnWithinItsCell) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVDraftingSymbols::Build(db);
    int built = 0;
    const ZVDraftingSymbols::Symbol* table = ZVDraftingSymbols::Table(built);
    std::set<std::string> names;
    for (int i = 0; i < built; ++i) names.insert(table[i].segment);

    int inserted = 0;
    for (int type = 0; type < zv_string_entry::kTableRows; ++type) {
        const auto symbol = static_cast<ZVSSymbolType>(type);
        const auto draw = zv_string_entry::GetSymbolDraw(symbol);
        if (draw != zv_string_entry::DrawInclude && draw != zv_string_entry::DrawModifier) continue;
        ++inserted;
        const std::string name = zv_string_entry::GetSymbolInclude(symbol);
        SCOPED_TRACE(name);
        EXPECT_EQ(names.count(name), 1u);
        const ZVGKey key = db.FindSegment(name);
        ASSERT_NE(key, kZVGNoKey);
        const std::vector<ZVGContent> drawn = db.ShowContents(key, "geometry");
        ASSERT_FALSE(drawn.empty());
        for (const ZVGContent& c : drawn)
            EXPECT_TRUE(c.type == "line" || c.type == "polyline" || c.type == "circular arc") << c.type;
        const std::optional<ZVGBox> box = db.Extents(key);
        ASSERT_TRUE(box.has_value());
        const double half = zv_string_entry::GetSymbolWidth(symbol) / 2;
        constexpr double kSlack = 1e-6;
        EXPECT_GE(box->min[0], -half - kSlack);
        EXPECT_LE(box->max[0], half + kSlack);
        EXPECT_GE(box->min[1], -0.5 - kSlack);
        EXPECT_LE(box->max[1], 0.5 + kSlack);
        // Not a speck in a wide cell: each symbol spans a good part of its height or its width.
        EXPECT_TRUE(box->max[1] - box->min[1] >= 0.3 || box->max[0] - box->min[0] >= 0.5 * 2 * half);
    }
    EXPECT_EQ(inserted, 42);
    EXPECT_EQ(built, 42);

    // Building again adds nothing.
    const std::size_t before = db.ShowContents(db.FindSegment("?Include Library/DiameterSymb"), "geometry").size();
    ZVDraftingSymbols::Build(db);
    EXPECT_EQ(db.ShowContents(db.FindSegment("?Include Library/DiameterSymb"), "geometry").size(), before);
}

}  // namespace
