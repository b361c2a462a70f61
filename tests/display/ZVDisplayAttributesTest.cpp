/*
 * Checks the setters that write colour, pen, style and width to the open segment, and the helpers
 * they go with. A setter records its value in a user index and, when asked to lock, also sets the
 * attribute itself together with its lock; a value out of range leaves the segment untouched. The
 * tests open a segment, call the setters and read the attributes back by key. Pattern lookup, hex
 * digits in names, highlight callbacks and the shared colour and pen subsegment are checked the
 * same way.
 */
#include "display/ZVDisplayAttributes.h"

#include "ZVDisplayFixture.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"

#include <functional>

using ZVDisplayAttributesTest = ZVDisplayFixture;

namespace {

// Keeps an index that is absent apart from one that holds 0, since style 0 is recorded as 0.
std::optional<long long> Index(const ZVGAttributes& a, int i)
{
    const auto it = a.userIndices.find(i);
    if (it == a.userIndices.end()) return std::nullopt;
    return it->second.integer;
}

}  // namespace

TEST_F(ZVDisplayAttributesTest, SettersRecordValidValuesInTheirUserIndices)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        int index;
        std::optional<long long> want;  // nothing: the setter must leave the segment untouched
    };
    // Colour is recorded plus one, 74 as 75, and 75 is already refused. Pens run from 1 to 8.
    // Widths are no plain range: 3 and 15 are accepted but 4 is not. Style 7 is recorded although
    // it has no pattern. Several refused values come with the lock flag set, to show that the lock
    // is dropped along with the value.
    const Case cases[] = {
        {"colour 0", [] { SetColorAttributes(0, false, 0); }, ZVUserIndex::kColor, 1},
        {"colour 74", [] { SetColorAttributes(74, false, 0); }, ZVUserIndex::kColor, 75},
        {"colour 75", [] { SetColorAttributes(75, true, 0); }, ZVUserIndex::kColor, std::nullopt},
        {"colour unset", [] { SetColorAttributes(255, true, 0); }, ZVUserIndex::kColor, std::nullopt},
        {"pen 1", [] { SetPenAttributes(1, false); }, ZVUserIndex::kPen, 1},
        {"pen 8", [] { SetPenAttributes(8, true); }, ZVUserIndex::kPen, 8},
        {"pen 0", [] { SetPenAttributes(0, false); }, ZVUserIndex::kPen, std::nullopt},
        {"pen 9", [] { SetPenAttributes(9, false); }, ZVUserIndex::kPen, std::nullopt},
        {"style 0", [] { SetStyleAttributes(0, false); }, ZVUserIndex::kStyle, 0},
        {"style 7 (no pattern)", [] { SetStyleAttributes(7, true); }, ZVUserIndex::kStyle, 7},
        {"style unset", [] { SetStyleAttributes(255, true); }, ZVUserIndex::kStyle, std::nullopt},
        {"width 1", [] { SetWidthAttributes(1, false); }, ZVUserIndex::kWidth, 1},
        {"width 15", [] { SetWidthAttributes(15, false); }, ZVUserIndex::kWidth, 15},
        {"width 4", [] { SetWidthAttributes(4, true); }, ZVUserIndex::kWidth, std::nullopt},
        {"width 0", [] { SetWidthAttributes(0, true); }, ZVUserIndex::kWidth, std::nullopt},
        {"width 17", [] { SetWidthAttributes(17, true); }, ZVUserIndex::kWidth, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a segment without attributes; a value left by an earlier case would make
        // the check for an empty segment fail.
        ZVOpenSegment seg("");
        c.set();
        const ZVGAttributes& a = *db().Attributes(seg.Key());
        EXPECT_EQ(Index(a, c.index), c.want);
        if (!c.want) {
            EXPECT_TRUE(a.Empty());
        }
    }
}

TEST_F(ZVDisplayAttributesTest, EachSetterSetsItsAttributeAndItsLock)
{
    ZVOpenSegment seg("/s");
    SetColorAttributes(3, true, 0x00102030);
    SetStyleAttributes(2, true);
    SetWidthAttributes(15, true);
    const ZVGAttributes& a = *db().Attributes(seg.Key());
    EXPECT_EQ(a.color[zvg::kLines], ZVGColorValue::Index(3));
    EXPECT_EQ(a.color[zvg::kFaces], ZVGColorValue::Index(3));
    EXPECT_EQ(Index(a, ZVUserIndex::kRgb), 0x00102030);
    EXPECT_EQ(a.linePattern, "[....");
    EXPECT_EQ(a.edgePattern, "....");
    EXPECT_EQ(a.lineWeight, 15.0f);
    EXPECT_EQ(a.edgeWeight, 15.0f);
    const uint32_t locks = zvg::kLockColor | zvg::kLockLinePattern | zvg::kLockEdgePattern | zvg::kLockLineWeight |
                           zvg::kLockEdgeWeight;
    // A lock counts when its bit is in the mask and its value is on. The comparison is exact, so a
    // lock beyond these five would fail too.
    EXPECT_EQ(a.locks.mask & a.locks.value, locks);
}

TEST_F(ZVDisplayAttributesTest, UnlockedSettersAndStylesWithoutPatternSetNoLock)
{
    ZVOpenSegment seg("/s");
    SetColorAttributes(3, false, 0);
    // Asks for a lock, but style 9 has no pattern to lock, so neither pattern nor lock may appear.
    SetStyleAttributes(9, true);
    SetWidthAttributes(3, false);
    const ZVGAttributes& a = *db().Attributes(seg.Key());
    EXPECT_EQ(a.locks.mask, 0u);
    EXPECT_FALSE(a.linePattern.has_value());
    EXPECT_EQ(Index(a, ZVUserIndex::kRgb), std::nullopt);
}

TEST(ZVDisplayAttributes, LineStylesHaveTheirPatterns)
{
    // Line and edge patterns have the same dashes; the line form starts with an extra bracket.
    const char* lines[] = {"[- -", "[----", "[....", "[-.-.", "[-..-.."};
    const char* edges[] = {"- -", "----", "....", "-.-.", "-..-.."};
    for (unsigned char s = 0; s < 5; ++s) {
        EXPECT_STREQ(LinePatternOfStyle(s), lines[s]);
        EXPECT_STREQ(EdgePatternOfStyle(s), edges[s]);
    }
    // The first style without a pattern answers null, which a caller has to test before using the
    // string.
    EXPECT_EQ(LinePatternOfStyle(5), nullptr);
}

TEST(ZVDisplayAttributes, PutHexByteWritesTwoLowerCaseDigits)
{
    std::string name = "cnnpnn";
    // The position is that of the first digit: 0xAB at 1 fills places 1 and 2, giving cabpnn, and
    // 0x05 at 4 keeps its leading zero.
    PutHexByte(name, 1, 0xAB);
    PutHexByte(name, 4, 0x05);
    EXPECT_EQ(name, "cabp05");
    // Place 5 is the last of six characters, so the second digit has no room. Not even the first
    // one is written.
    PutHexByte(name, 5, 0xFF);  // would run past the end: nothing
    EXPECT_EQ(name, "cabp05");
}

TEST_F(ZVDisplayAttributesTest, DrawOnTopAndHighlightCallbacksGoOnTheOpenSegment)
{
    // The names have to be registered first, because the database refuses a callback name it does
    // not know and the lookups below would then throw.
    ZVDrawCallbacks::Register(db());
    ZVOpenSegment seg("/s");
    HC_Draw_On_Top();
    SetHighlightCallbacks();
    const ZVGAttributes& a = *db().Attributes(seg.Key());
    EXPECT_EQ(a.renderingOptions.at("depth range"), "0.0, 0.1");
    EXPECT_EQ(a.renderingOptions.at("face displacement"), "1");
    EXPECT_EQ(a.callbacks.at("draw 3d geometry"), "highlight_geometry");
    EXPECT_EQ(a.callbacks.at("draw 3d polyhedron"), "highlight_polyhedron");
    EXPECT_EQ(a.callbacks.at("draw 3d polyedge"), "highlight_polyedge");
    EXPECT_EQ(a.callbacks.at("draw 3d polymarker"), "highlight_polymarker");
}

TEST_F(ZVDisplayAttributesTest, ColourPenSubsegmentIsMadeOnceAndOnlyWhenAsked)
{
    ZVOpenSegment parent("/level");
    // Not being asked for, or having neither colour nor pen, makes no subsegment and answers the
    // key of the open one.
    EXPECT_EQ(OpenColorPenSegment(false, 3, 2), parent.Key());
    EXPECT_EQ(OpenColorPenSegment(true, 255, 255), parent.Key());
    const long key = OpenColorPenSegment(true, 0x1a, 255);
    // The name holds the raw values, 1a for the colour and ff for the unset pen, while the user
    // index holds the colour plus one, 0x1b. The unset pen gets no index.
    EXPECT_EQ(db().ShowSegmentPath(key), "/level/c1apff");
    EXPECT_EQ(Index(*db().Attributes(key), ZVUserIndex::kColor), 0x1b);
    EXPECT_EQ(Index(*db().Attributes(key), ZVUserIndex::kPen), std::nullopt);
    EXPECT_EQ(OpenColorPenSegment(true, 0x1a, 255), key);
    // The subsegment is closed again on return, so the caller goes on in its own segment.
    EXPECT_EQ(db().OpenKey(), parent.Key());
}
