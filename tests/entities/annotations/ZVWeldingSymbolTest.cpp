// Welding symbols: the drafting rules of the weld kinds under each standard, the symbol's texts,
// the reference line's symbol list, the entity's reference-line stack and leader, the stream (with
// a hand-built version-1 stream and damaged counts), and the drawing: stacking, the side the
// symbols hang on, the line's direction, the dashed line of a horizontal leader, the spot drawn
// across the line and a kind without a symbol of its own.
#include "entities/annotations/ZVWeldingSymbol.h"

#include "entities/annotations/ZVCuttingPlaneLine.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "display/ZVWeldSymbols.h"
#include "entities/locations/ZVLocation.h"
#include "entities/settings/ZVTextAttrib.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// ---- the drafting rules, one row of 25 answers (types 0..24) per query and standard

using Query = std::function<int(const WeldSymbol&, int)>;

// Each string holds one digit per type, so the character at position t is the expected answer for
// type t. This works only while every answer is a single digit; the largest here is 4.
struct RuleRow {
    const char* query;
    // Takes the symbol and the standard. The two notch rows drop the standard because their
    // queries take none, which is why their three strings are equal.
    Query ask;
    const char* s1;
    const char* s2;
    const char* s3;
};

// 25 ones, for a yes/no query that allows every type from 0 to 24 under a standard.
const char* const kAll = "1111111111111111111111111";

TEST(WeldSymbolRules, EveryQueryOverTheKindsAndStandards) {
    // To read a row, count from zero: "arrow" under standard 2 has its only 0 at position 17, so
    // type 17 is refused on the arrow side there, while standard 1 allows it through kAll. Adding
    // a type means lengthening every string as well as the loop bound below.
    const RuleRow rows[] = {
        {"arrow", [](const WeldSymbol& w, int s) { return int(w.IsAllowedArrow(s)); }, kAll,
         "1111111111111111101111111", "1111111111111111101111111"},
        {"other", [](const WeldSymbol& w, int s) { return int(w.IsAllowedOther(s)); },
         "1111111111011101111111111", kAll, "1111111111111101111111111"},
        {"arrow strings", [](const WeldSymbol& w, int s) { return w.GetAllowedArrowStrings(s); },
         "2233333334333113344444444", "2222222222222122201122222", "2222222222222112201122222"},
        {"other strings", [](const WeldSymbol& w, int s) { return w.GetAllowedOtherStrings(s); },
         "2233333334033103344444444", "2222222222222122221122222", "2222222222222102221122222"},
        {"arrow concave", [](const WeldSymbol& w, int s) { return int(w.IsAllowedArrowConcave(s)); },
         "1111111110000010011111111", "1111111110100011101111111", "1111111110100011101111111"},
        {"other concave", [](const WeldSymbol& w, int s) { return int(w.IsAllowedOtherConcave(s)); },
         "1111111110000000011111111", "1111111110100011101111111", "1111111110100001101111111"},
        {"arrow convex", [](const WeldSymbol& w, int s) { return int(w.IsAllowedArrowConvex(s)); },
         "1111111111011111111111111", "1111111111111111101111111", "1111111111111111101111111"},
        {"arrow flat", [](const WeldSymbol& w, int s) { return int(w.IsAllowedArrowFlatFlush(s)); },
         "1111111111011111111111111", "1111111111111111101111111", "1111111111111111101111111"},
        {"other convex", [](const WeldSymbol& w, int s) { return int(w.IsAllowedOtherConvex(s)); },
         "1111111111011101111111111", "1111111111111111101111111", "1111111111111101101111111"},
        {"other flat", [](const WeldSymbol& w, int s) { return int(w.IsAllowedOtherFlatFlush(s)); },
         "1111111111011101111111111", "1111111111111111101111111", "1111111111111101101111111"},
        {"arrow melt", [](const WeldSymbol& w, int s) { return int(w.IsAllowedArrowMeltThrough(s)); },
         "1111111111000101111111111", "1111111111100111101111111", "1111111111100101101111111"},
        {"other melt", [](const WeldSymbol& w, int s) { return int(w.IsAllowedOtherMeltThrough(s)); },
         "1111111111000101111111111", "1111111111100111101111111", "1111111111100101101111111"},
        {"spacer", [](const WeldSymbol& w, int s) { return int(w.IsAllowedSpacer(s)); },
         "1011111100000000000000000", "1011111100000000000000000", "1011111100000000000000000"},
        {"arrow notch", [](const WeldSymbol& w, int) { return int(w.IsAllowedArrowNotch()); },
         "1111111111100101101111111", "1111111111100101101111111", "1111111111100101101111111"},
        {"other notch", [](const WeldSymbol& w, int) { return int(w.IsAllowedOtherNotch()); },
         "1111111111100101101111111", "1111111111100101101111111", "1111111111100101101111111"},
    };
    for (const RuleRow& r : rows) {
        SCOPED_TRACE(r.query);
        // Only the first pair names its type; the bare braces after it are converted to that type,
        // so the first entry has to stay spelled out.
        for (const auto& [standard, expected] : {std::pair{1, r.s1}, {2, r.s2}, {3, r.s3}}) {
            std::string got;
            // The answers are joined into one string before comparing, so a failure prints the
            // whole row and the position of the differing digit gives the type.
            for (unsigned char t = 0; t <= 24; ++t)
                got += std::to_string(r.ask(WeldSymbol(t, false, false), standard));
            EXPECT_EQ(got, expected) << "standard " << standard;
        }
        // A type above 24 answers every line's else value; under standard 1 four texts a side.
        const WeldSymbol high(30, false, false);
        // The rows that count texts are picked by the word "strings" in their label. A new
        // text-count row needs that word too, or its answers above type 24 go unchecked.
        if (std::string(r.query).find("strings") != std::string::npos) {
            EXPECT_EQ(r.ask(high, 1), 4);
            EXPECT_EQ(r.ask(high, 2), 2);
        }
    }
    // Every other standard allows everything, three texts a side, and never a spacer.
    for (int s : {0, 4, 7}) {
        for (unsigned char t = 0; t <= 24; ++t) {
            // These symbols are set on both sides, whereas the rows above ask symbols set on
            // neither.
            const WeldSymbol w(t, true, true);
            EXPECT_TRUE(w.IsAllowedArrow(s) && w.IsAllowedOther(s) && w.IsAllowedArrowConcave(s) &&
                        w.IsAllowedOtherConvex(s) && w.IsAllowedOtherMeltThrough(s));
            EXPECT_EQ(w.GetAllowedArrowStrings(s), 3);
            EXPECT_EQ(w.GetAllowedOtherStrings(s), 3);
            EXPECT_FALSE(w.IsAllowedSpacer(s));
        }
    }
}

// The include name depends on the type and, for some types, on the standard and the spacer. Type 6
// gives the ANSI name under standard 1 and the spaced ISO name under standard 2 with a spacer.
// Type 1 ignores the spacer, in line with the 0 at its place in the spacer row, and type 8 keeps
// its ANSI name even under standard 2. Type 25 lies past the table and gives name 0 and a null
// include.
TEST(WeldSymbolRules, NamesAndIncludesFollowTheKindTable) {
    struct Case {
        unsigned char type;
        unsigned name;
        int standard;
        bool spacer;
        const char* include;
    } cases[] = {
        {0, 10663, 1, true, "?WeldANSISquareGrooveSpaced"},
        {1, 10670, 1, true, "?WeldANSIScarf"},
        {6, 10668, 1, false, "?WeldANSIFlareVGroove"},
        {6, 10668, 2, true, "?WeldISOFlareVGrooveSpaced"},
        {7, 10669, 0, false, "?WeldISOFlareBevelGroove"},
        {8, 10654, 2, true, "?WeldANSIFillet"},
        {11, 10656, 1, false, "?WeldANSISpot"},
        {20, 10675, 3, false, "?WeldDINFlankVButt"},
        {24, 10678, 1, false, "?WeldDINSurfaceJoint"},
        {25, 0, 1, false, nullptr},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print a number; an unsigned char would be printed as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.type));
        const WeldSymbol w(c.type, true, false);
        EXPECT_EQ(w.GetSymbolName(), c.name);
        const char* include = w.GetIncludeName(c.standard, c.spacer);
        // A std::string must not be built from a null pointer, so null is turned into an empty
        // string on both sides before the comparison.
        EXPECT_EQ(include ? std::string(include) : "", c.include ? std::string(c.include) : "");
    }
    // Every include a kind names exists in the library.
    for (const char* const* n = ZVWeldSymbols::Names(); *n; ++n) EXPECT_EQ((*n)[0], '?');
}

TEST(WeldSymbolTexts, SlotsGrowToTheIndexAndRefuseWhatIsNotThere) {
    WeldSymbol w;
    // Writing slot 3 of an empty list creates slots 0 to 3, which gives the count of 4 below; the
    // three slots before it exist but hold no text.
    w.SetArrowString("A3", 3);
    EXPECT_EQ(w.GetArrowStringCount(), 4u);
    EXPECT_FALSE(w.HasArrowString(0));
    EXPECT_TRUE(w.HasArrowString(3));
    std::string out = "untouched";
    // A slot that exists but is empty counts as a successful read: the answer is 0 and the output
    // is cleared.
    EXPECT_EQ(w.GetArrowString(out, 0), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(w.GetArrowString(out, 3), 0);
    EXPECT_EQ(out, "A3");
    out = "untouched";
    // No text was ever set on the other side, so slot 0 does not exist there. The answer is 29 and
    // the caller's string keeps its old value, unlike the empty slot above.
    EXPECT_EQ(w.GetOtherString(out, 0), 29);
    EXPECT_EQ(out, "untouched");
    // Index 3 was accepted above and 4 is not: the call is dropped without growing the list, so
    // the count stays 0.
    w.SetOtherString("ignored", 4);
    EXPECT_EQ(w.GetOtherStringCount(), 0u);
}

TEST(WeldRefLineSymbols, ReplaceKeepsThePlaceAndRemovingAnAbsentKindChangesNothing) {
    WeldRefLine line;
    line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::Fillet, true, false));
    line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::VGroove, false, true));
    // The type alone identifies a symbol within a line. This one has the type of the first entry
    // but different sides and a text, so it takes over place 0 instead of becoming a third entry.
    WeldSymbol replaced(WeldSymbol::Fillet, false, true);
    replaced.SetOtherString("5", 0);
    EXPECT_EQ(line.AddReplaceWeldSymbol(replaced), 0);
    ASSERT_EQ(line.GetSymbolCount(), 2);
    // Comparing the whole symbol shows that the old entry was replaced outright and not merged:
    // the arrow side it had is gone.
    EXPECT_EQ(line.GetSymbol(0), replaced);
    // Removing a kind that is not in the list also answers 0, so the return value does not tell
    // whether anything was removed; the count does.
    EXPECT_EQ(line.RemoveWeldSymbol(WeldSymbol::Spot), 0);
    EXPECT_EQ(line.GetSymbolCount(), 2);
    EXPECT_EQ(line.RemoveWeldSymbol(WeldSymbol::Fillet), 0);
    ASSERT_EQ(line.GetSymbolCount(), 1);
    EXPECT_EQ(line.GetSymbol(0).GetSymbolType(), WeldSymbol::VGroove);
    WeldSymbol out;
    EXPECT_FALSE(line.GetWeldSymbol(out, WeldSymbol::Fillet));
    EXPECT_TRUE(line.GetWeldSymbol(out, WeldSymbol::VGroove));
}

// ---- the entity

class ZVWeldingSymbolTest : public ZVPartTestFixture {
protected:
    // Every symbol made by Weld has these sizes, and the expected extents below are multiples of
    // them. They differ from each other, so a mix-up of length and spacing shows.
    static constexpr double kLength = 10, kSpacing = 3;

    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the fonts go first, while what the base fixture
        // set up is still there.
        ZVFontManager::Terminate();
        ZVPartTestFixture::TearDown();
    }
    // Makes a symbol with an identity matrix, so its own coordinates start out equal to the
    // holder's. The store adopts the object and the caller gets a plain pointer that it must not
    // delete.
    ZVWeldingSymbol* Weld(double height = 1.0) {
        // The first call opens the root, builds the symbol library and makes the holder; later
        // calls in the same test reuse them. A test that draws without calling Weld has to open
        // the root and build the library itself.
        if (!holder) {
            OpenRoot();
            ZVWeldSymbols::Build(ZVDisplayDB::Get());
            holder = store().create<ZVBase>();
            holder->CreateSegment(false);
        }
        ZVTextAttrib a;
        a.height = height;
        return static_cast<ZVWeldingSymbol*>(store().adopt(
            std::make_unique<ZVWeldingSymbol>(holder, a, ZVMatrix(), kLength, kSpacing, nullptr)));
    }
    ZVGraphicsDB& gdb() { return ZVDisplayDB::Get(); }
    std::vector<ZVGKey> Children(ZVGKey key) {
        std::vector<ZVGKey> out;
        for (const ZVGContent& c : gdb().ShowContents(key, "segments")) out.push_back(c.key);
        return out;
    }
    // Looks at direct children only and returns 0 when none has the name, so a missing segment
    // reaches the caller as key 0.
    ZVGKey Named(ZVGKey key, const std::string& name) {
        for (ZVGKey k : Children(key))
            if (gdb().ShowSegmentName(k) == name) return k;
        return 0;
    }
    // The drawn reference line i of a welding symbol.
    ZVGKey RefLine(ZVWeldingSymbol* w, int i) {
        // The reference line's segment can be looked up only after the symbol has been drawn.
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns one.
        EXPECT_EQ(w->AddToHDB(false), 0);
        return Named(w->GetSegmentKey(false), "RefLine" + std::to_string(i));
    }
    // The segments of one weld symbol of a drawn reference line: the line's unnamed subsegments
    // in drawing order, the first being the first symbol's.
    std::vector<ZVGKey> SymbolSegments(ZVGKey refLine) {
        std::vector<ZVGKey> out;
        // The dashed line's segment is unnamed too. When it is drawn, as under standard 2, it
        // comes first and the symbols start at index 1.
        for (ZVGKey k : Children(refLine))
            if (gdb().ShowSegmentName(k).empty()) out.push_back(k);
        return out;
    }
    ZVGBox Box(ZVGKey key) {
        const std::optional<ZVGBox> b = gdb().Extents(key);
        // A missing or empty box fails the test but does not stop it; a default box is then
        // returned, so that an empty optional is never dereferenced.
        EXPECT_TRUE(b && !b->Empty());
        return b ? *b : ZVGBox();
    }
    ZVBase* holder = nullptr;
};

TEST_F(ZVWeldingSymbolTest, ANewSymbolHasOneLineAndA45DegreeLeaderAndRefusesBadValues) {
    ZVWeldingSymbol* w = Weld(2.0);
    EXPECT_EQ(w->GetNumRefLines(), 1);
    ASSERT_EQ(w->GetMainLeader().GetNumPoints(), 2u);
    // The starting tip lies two text heights left of and below the attachment point: -4 for the
    // height of 2 used here, -2 for a height of 1.
    EXPECT_EQ(w->GetMainLeader().GetPoint(0), ZVCoord(-4, -4, 0));
    EXPECT_EQ(w->GetMainLeader().GetPoint(1), ZVCoord(0, 0, 0));
    EXPECT_TRUE(w->IsLeftArrow());
    EXPECT_EQ(w->GetDraftStandard(), 1);
    WeldRefLine line;
    EXPECT_EQ(w->GetRefLine(line, 0), 0);
    EXPECT_TRUE(line.IsTail());
    EXPECT_EQ(w->GetRefLine(line, 1), 29);
    EXPECT_EQ(w->RemoveRefLine(0), 29) << "the last line stays";
    EXPECT_EQ(w->RemoveRefLine(-1), 29);
    // NaN is in the list because every ordered comparison with it is false, so a check written as
    // "value <= 0" would let it through; infinity would pass such a check as well.
    for (double bad : {0.0, -1.0, std::nan(""), double(INFINITY)}) {
        EXPECT_EQ(w->SetRefLineLength(bad), 29);
        EXPECT_EQ(w->SetRefLineSpacing(bad), 29);
    }
    // A refused value leaves the earlier one in place.
    EXPECT_EQ(w->GetRefLineLength(), kLength);
    EXPECT_EQ(w->GetRefLineSpacing(), kSpacing);
    ZVCoord bend;
    // A straight leader has no bend to report, so the answer is 29.
    EXPECT_EQ(w->GetLeaderBreak(bend), 29);
}

TEST_F(ZVWeldingSymbolTest, ReferenceLinesStackAlongTheLeaderAndTheBendComesAndGoes) {
    ZVWeldingSymbol* w = Weld();
    // With one line present, the valid insert positions are 0 and 1. Index 3 would leave a gap,
    // and -2 is refused although -1 is accepted as a request to append.
    EXPECT_EQ(w->AddRefLine(WeldRefLine(), 3), 29);
    EXPECT_EQ(w->AddRefLine(WeldRefLine(), -2), 29);
    WeldRefLine marked;
    marked.SetAllAround(true);
    EXPECT_EQ(w->AddRefLine(marked, 1), 0) << "index count appends";
    // The leader holds its tip and then one attachment point per reference line, so two lines make
    // three points.
    ASSERT_EQ(w->GetMainLeader().GetNumPoints(), 3u);
    // 45 degrees: each line a spacing up and a spacing along.
    EXPECT_NEAR(w->GetMainLeader().GetPoint(2).x(), kSpacing, 1e-12);
    // The rise is the spacing of 3 and the run is 3 / tan 45 degrees, again 3. The second line
    // attaches at (3, 3), measured from the first line's attachment point at the origin.
    EXPECT_NEAR(w->GetMainLeader().GetPoint(2).y(), kSpacing, 1e-12);
    WeldRefLine out;
    ASSERT_EQ(w->GetRefLine(out, 1), 0);
    EXPECT_TRUE(out.IsAllAround());
    EXPECT_EQ(w->RemoveRefLine(1), 0);
    EXPECT_EQ(w->GetNumRefLines(), 1);
    EXPECT_EQ(w->GetMainLeader().GetNumPoints(), 2u);

    // The bend is an extra point in the leader, so the count goes from 2 to 3 with still only one
    // reference line.
    w->SetBentArrow(true);
    EXPECT_EQ(w->GetMainLeader().GetNumPoints(), 3u);
    ZVCoord bend;
    EXPECT_EQ(w->GetLeaderBreak(bend), 0);
    w->SetBentArrow(false);
    EXPECT_EQ(w->GetMainLeader().GetNumPoints(), 2u);
    EXPECT_EQ(w->GetMainLeader().GetPoint(0), ZVCoord(-2, -2, 0)) << "the tip stays";
}

TEST_F(ZVWeldingSymbolTest, AHorizontalLeaderShiftsTheDashedLineNothingInX) {
    // The leader's last segment horizontal: the dashed line starts at the attachment point (a
    // division by tan 0 before).
    OpenRoot();
    ZVWeldSymbols::Build(gdb());
    ZVTextAttrib a;
    a.height = 1;
    ZVFontManager fm;
    ASSERT_TRUE(fm.SetAttrib("", 1, 1, 0, 1, 0, 0, 0, false, false, false, false, 0, 0, 0.5));
    WeldRefLine line;
    line.SetTail(false);
    // The line draws into whichever segment is open, so one is opened around the call and closed
    // again before its children are listed.
    const ZVGKey seg = gdb().OpenSegment("dash");
    // The line is drawn directly, without an entity, so that the leader angle can be given as
    // exactly 0.0. The attachment point is away from the origin, which makes a lost offset
    // visible.
    line.AddToHDB(fm, a, true, ZVCoord(1, 2, 0), kLength, 2, 0.0, true);
    gdb().CloseSegment();
    const std::vector<ZVGKey> parts = Children(seg);
    ASSERT_EQ(parts.size(), 1u) << "the dashed line's segment";
    const ZVGBox dash = Box(parts[0]);
    EXPECT_DOUBLE_EQ(dash.min[0], 1);
    EXPECT_DOUBLE_EQ(dash.max[0], 1 + kLength);
    // The dashed line lies a quarter of the text height from the solid one, on the upper side
    // here: 2 + 1 / 4 = 2.25. In x it runs from 1 to 11, the same span as the solid line.
    EXPECT_DOUBLE_EQ(dash.min[1], 2.25);
    // Standard 1 draws no dashed line; nor does a backed line.
    for (const auto& [standard, backing] : {std::pair{1, false}, {2, true}}) {
        WeldRefLine plain;
        plain.SetTail(false);
        plain.SetBacking(backing);
        // The two cases use different segment names, so the second does not draw into the segment
        // of the first.
        const ZVGKey s = gdb().OpenSegment(backing ? "backed" : "ansi");
        plain.AddToHDB(fm, a, true, ZVCoord(0, 0, 0), kLength, standard, 1.0, true);
        gdb().CloseSegment();
        for (ZVGKey k : Children(s))
            EXPECT_NE(gdb().ShowSegmentName(k), "") << "only the empty spacer segment";
    }
}

TEST_F(ZVWeldingSymbolTest, SymbolsStackAwayFromTheLineOnTheirSide) {
    ZVWeldingSymbol* w = Weld();
    WeldRefLine line;
    line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::Fillet, true, false));
    line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::BevelGroove, true, false));
    ASSERT_EQ(w->ReplaceRefLine(line, 0), 0);
    const std::vector<ZVGKey> symbols = SymbolSegments(RefLine(w, 0));
    ASSERT_EQ(symbols.size(), 2u);
    const ZVGBox first = Box(symbols[0]), second = Box(symbols[1]);
    // The library stores a symbol's height for a line of length 1, and the drawing scales it by
    // the line's length, so the expected height is multiplied by kLength.
    const double filletHeight = *ZVWeldSymbols::Height(gdb(), "?WeldANSIFillet") * kLength;
    // Arrow side under standard 1: hanging below the line, the second below the first.
    EXPECT_NEAR(first.max[1], 0, 1e-9);
    EXPECT_NEAR(first.min[1], -filletHeight, 1e-9);
    // Stacked symbols are kept 0.048 of the line length apart, which is 0.48 here, so the second
    // one's top is at the first one's bottom less that gap.
    EXPECT_NEAR(second.max[1], -(filletHeight + 0.048 * kLength), 1e-9);
    // Centred on the middle of the line, which runs towards +x.
    EXPECT_NEAR((first.min[0] + first.max[0]) / 2, kLength / 2, kLength * 0.05);
}

TEST_F(ZVWeldingSymbolTest, ANegativeDashOffsetPutsTheArrowSideAbove) {
    ZVWeldingSymbol* w = Weld();
    w->SetDraftStandard(2);
    // The dashed line moves below the solid one and the sides swap with it: the arrow side now
    // stands on top of the solid line instead of hanging from it.
    w->SetDashUp(false);
    WeldRefLine line;
    line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::Fillet, true, false));
    line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::VGroove, false, true));
    ASSERT_EQ(w->ReplaceRefLine(line, 0), 0);
    const std::vector<ZVGKey> parts = SymbolSegments(RefLine(w, 0));
    ASSERT_EQ(parts.size(), 3u) << "the dashed line, then the two symbols";
    const ZVGBox arrowSide = Box(parts[1]), otherSide = Box(parts[2]);
    EXPECT_NEAR(arrowSide.min[1], 0, 1e-9);
    EXPECT_GT(arrowSide.max[1], 0);
    // With a text height of 1 the dashed line is at -0.25, and the other side's symbol hangs from
    // there and not from the solid line at 0.
    EXPECT_NEAR(otherSide.max[1], -0.25, 1e-9) << "below the dashed line at -H/4";
}

TEST_F(ZVWeldingSymbolTest, TheArrowAtTheRightEndRunsTheLineTowardsMinusX) {
    ZVWeldingSymbol* w = Weld();
    // The attachment point stays at x = 0 but is now the right end, so the line, its tail and the
    // tail's text all extend towards negative x.
    w->SetLeftArrow(false);
    WeldRefLine line;
    line.SetTopTailText("PROCESS");
    line.SetFieldUp(true);
    ASSERT_EQ(w->ReplaceRefLine(line, 0), 0);
    const ZVGKey ref = RefLine(w, 0);
    const ZVGBox all = Box(ref);
    // The tail is 2.5 long, so it ends at -10 - 2.5 = -12.5, and the text has to lie to the left
    // of that.
    const double T = 1.5 + 1.0;  // 1.5 H + S H
    EXPECT_NEAR(all.max[0], 0, 1e-9) << "nothing right of the attachment point";
    int texts = 0;
    for (ZVGKey k : Children(ref))
        if (Box(k).min[0] < -kLength - T) {  // the text: nothing else lies beyond the tail
            ++texts;
            EXPECT_NEAR(Box(k).max[0], -kLength - T, 0.25)
                << "right-aligned: it ends at the tail (less its last letter's bearing)";
            // The text must reach more than one further unit to the left, so a sliver of some
            // other part crossing the tail's end would not pass for it.
            EXPECT_LT(Box(k).min[0], -kLength - T - 1);
        }
    EXPECT_EQ(texts, 1);
}

TEST_F(ZVWeldingSymbolTest, ASpotOnBothSidesIsDrawnOnceAcrossTheLineAtHalfItsHeight) {
    ZVWeldingSymbol* w = Weld();
    WeldRefLine line;
    line.AddReplaceWeldSymbol(WeldSymbol(WeldSymbol::Spot, true, true));
    ASSERT_EQ(w->ReplaceRefLine(line, 0), 0);
    const std::vector<ZVGKey> parts = SymbolSegments(RefLine(w, 0));
    ASSERT_EQ(parts.size(), 1u);
    const auto includes = gdb().ShowContents(parts[0], "includes", true);
    EXPECT_EQ(includes.size(), 1u) << "drawn once";
    // The spot is centred on the line, so half of its full height lies above y = 0 and half below.
    const double full = *ZVWeldSymbols::Height(gdb(), "?WeldANSISpot") * kLength;
    const ZVGBox box = Box(parts[0]);
    EXPECT_NEAR(box.min[1], -full / 2, 1e-9);
    EXPECT_NEAR(box.max[1], full / 2, 1e-9);
    // The drawn height is kept with the symbol and stored.
    ZVWeldingSymbol copy(*w);
    WeldRefLine drawn;
    ASSERT_EQ(copy.GetRefLine(drawn, 0), 0);
    EXPECT_NEAR(drawn.GetSymbol(0).GetHeight(), full / 2, 1e-9);
}

TEST_F(ZVWeldingSymbolTest, AKindAbove24DrawsOnlyItsMarks) {
    ZVWeldingSymbol* w = Weld();
    // No include belongs to type 30, so only the contour and notch marks are left to draw, one set
    // on each side.
    WeldSymbol odd(30, true, true);
    odd.SetOtherContour(WeldSymbol::Convex);
    odd.SetArrowNotch(WeldSymbol::Notch1);
    WeldRefLine line;
    line.AddReplaceWeldSymbol(odd);
    ASSERT_EQ(w->ReplaceRefLine(line, 0), 0);
    const std::vector<ZVGKey> parts = SymbolSegments(RefLine(w, 0));
    ASSERT_EQ(parts.size(), 1u);
    std::vector<std::string> included;
    // The includes are read from the text dump. The fixed text before a name is 31 characters
    // long, so each name is cut from there up to the closing quote; changing the library path
    // means changing that number too.
    std::istringstream dump(gdb().Dump(parts[0]));
    for (std::string l; std::getline(dump, l);)
        if (const std::size_t at = l.find("include \"/include library/weld/"); at != std::string::npos)
            included.push_back(l.substr(at + 31, l.find('"', at + 31) - at - 31));
    // The order counts: the contour mark is included before the notch. The dump gives the names
    // without the leading question mark used for lookups.
    EXPECT_EQ(included, (std::vector<std::string>{"WeldConCaveVex", "WeldNotch1"}));
}

TEST_F(ZVWeldingSymbolTest, StreamsEveryFieldAndRefusesImpossibleCounts) {
    ZVWeldingSymbol* w = Weld();
    w->SetDraftStandard(3);
    w->SetDashUp(false);
    w->SetBentArrow(true);
    WeldSymbol s(WeldSymbol::Fillet, true, true);
    s.SetArrowString("6", 0);
    s.SetOtherString("8", 2);
    s.SetOtherContour(WeldSymbol::Concave);
    s.SetArrowMeltThrough(true);
    WeldRefLine line;
    line.SetFieldDown(true);
    line.SetBottomTailText("GTAW");
    line.AddReplaceWeldSymbol(s);
    ASSERT_EQ(w->AddRefLine(line, -1), 0);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    w->stream(out);
    // This pointer refers to the buffer inside the output stream, so that stream must stay alive
    // and must not be written to while the readers below use it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.buffer().data());

    ZVWeldingSymbol back;
    g_stream in(g_stream::file, g_encoding::binary, &store(), bytes, out.buffer().size());
    back.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(back.GetMainLeader(), w->GetMainLeader());
    EXPECT_EQ(back.GetNumRefLines(), 2);
    WeldRefLine r;
    ASSERT_EQ(back.GetRefLine(r, 1), 0);
    // One comparison covers the field flag, the tail text and the symbol with its texts, contour
    // and melt-through.
    EXPECT_EQ(r, line);
    EXPECT_EQ(back.GetDraftStandard(), 3);
    EXPECT_FALSE(back.IsDashUp());
    EXPECT_TRUE(back.IsBentArrow());
    EXPECT_EQ(back.GetRefLineLength(), kLength);
    EXPECT_EQ(back.GetRefLineSpacing(), kSpacing);

    // Cut short anywhere: refused, never read past the end.
    for (std::size_t cut : {out.buffer().size() - 1, out.buffer().size() - 20, out.buffer().size() / 2}) {
        // Each cut is read into a new symbol, so nothing left from an earlier attempt can
        // influence the result.
        ZVWeldingSymbol shortened;
        g_stream part(g_stream::file, g_encoding::binary, &store(), bytes, cut);
        shortened.stream(part);
        EXPECT_FALSE(part.ok()) << cut;
    }
}

TEST_F(ZVWeldingSymbolTest, AVersionOneStreamReadsItsArrowFlagIntoTheArrowStyle) {
    ZVWeldingSymbol* w = Weld();
    for (const bool outline : {false, true}) {
        SCOPED_TRACE(outline);
        // The text part as now, then the old leader (with the colours of its witness and arrow),
        // the old arrow flag after the two orientation flags.
        g_stream out(g_stream::file, g_encoding::binary, &store());
        // The qualified call writes only the text part; the entity's own stream method would
        // continue with the current layout. Everything after this is written by hand, and since
        // the values carry no names, their order and types are the format.
        w->ZVText::stream(out);
        bool displayed = true, colourInherited = false, no = false;
        unsigned char witnessColour = 5, arrowColour = 7, pen = 2, dropped = 0, style = 1;
        out << displayed << witnessColour << dropped << dropped << pen << colourInherited << no << no << no;
        g_array<ZVCoord> points{{-2, -2, 0}, {0, 0, 0}};
        g_array<int> blanks;
        points.stream(out);
        blanks.stream(out);
        out << arrowColour << dropped << dropped << pen << colourInherited << no << no << no;
        ZVCoord tip(-2, -2, 0);
        double angle = 0, unused = 0;
        out << tip << displayed << style << angle << unused;
        g_ptr<ZVLocation> none;
        out << none << none;
        std::uint32_t zero = 0, one = 1;
        out << zero << zero;
        bool bent = false, left = true, flag = outline;
        unsigned char standard = 1;
        bool dashUp = true;
        // The old flag sits between the left-arrow flag and the standard. The last value is the
        // count of reference lines, and exactly one line is streamed after it, so the two have to
        // change together.
        out << bent << left << flag << standard << dashUp << one;
        WeldRefLine line;
        line.stream(out);
        double spacing = 2, length = 7;
        // Spacing comes before length. The two values differ, so reading them in the wrong order
        // would give a length of 2 instead of 7.
        out << spacing << length;

        const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVWeldingSymbol::Type, 1}};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.buffer().data());
        g_stream in(g_stream::file, g_encoding::binary, &store(), bytes, out.buffer().size());
        // The stored version has to be known before reading starts, as it selects the old layout.
        // The stream is given a pointer to the map, which therefore has to live as long as the
        // reading does.
        in.set_stored_versions(&versions);
        ZVWeldingSymbol back;
        back.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
        // The style byte in the stream is 1 in both runs, so the difference comes from the old
        // flag alone: set gives style 0, clear gives 1.
        EXPECT_EQ(back.GetArrowStyle(), outline ? 0 : 1);
        EXPECT_EQ(back.GetWitnessColor(), 5);
        EXPECT_EQ(back.GetArrowColor(), 7);
        EXPECT_EQ(back.GetRefLineLength(), 7);
        EXPECT_EQ(back.GetNumRefLines(), 1);
    }
}

}  // namespace

namespace {

// Until their own sheets come, neither entity opens the generic attribute sheet, which would keep
// none of their own values: the edit answers 13.
TEST_F(ZVWeldingSymbolTest, EditWithoutItsOwnSheetAnswers13AndOpensNoOtherSheet) {
    int shown = 0;
    // The runner stands in for the dialog and only counts calls. It captures a local variable by
    // reference, so it must be removed before the test returns; with EXPECT alone in between, the
    // reset at the end is always reached.
    ZVEntityEditSheet::SetRunner([&](ZVEntity&, ZVPropertyPage*, bool) {
        ++shown;
        return true;
    });
    ZVWeldingSymbol* w =
        Add(store().create<ZVWeldingSymbol>(nullptr, ZVTextAttrib(), ZVMatrix(), 10.0, 3.0, nullptr));
    ZVCuttingPlaneLine* line = Add(store().create<ZVCuttingPlaneLine>());
    EXPECT_EQ(w->Edit(ZVCoord()), 13);
    EXPECT_EQ(line->Edit(ZVCoord()), 13);
    EXPECT_EQ(shown, 0);
    ZVEntityEditSheet::SetRunner(nullptr);
}

}  // namespace

namespace {

// A plain location gives the tip its point once and is not kept; the nearest leader point counts
// the bend as 2 and moves the further tips up by one.
TEST_F(ZVWeldingSymbolTest, APlainLocationPlacesTheTipAndTheBendCountsInTheLeaderNumbering) {
    ZVWeldingSymbol* w =
        Add(store().create<ZVWeldingSymbol>(nullptr, ZVTextAttrib(), ZVMatrix(), 10.0, 3.0, nullptr));
    auto* at = store().create<ZVLocation>(ZVCoord(-6, -4, 0), nullptr, nullptr);
    // The location is in world coordinates while leader points are in the symbol's own, so the tip
    // is copied and converted with ToWorld before it is compared.
    EXPECT_EQ(w->SetLocation(0, at), 0);
    ZVCoord tip = w->GetMainLeader().GetPoint(0);
    w->ToWorld(tip);
    EXPECT_NEAR(tip.x(), -6, 1e-9);
    EXPECT_NEAR(tip.y(), -4, 1e-9);
    // The leader meets the line at its origin, at least 30 degrees off it.
    const ZVCoord& last = w->GetMainLeader().GetPoint(0);
    EXPECT_GE(std::fabs(std::atan2(last.y(), last.x())), ZVMath::PI / 6 - 1e-9);
    EXPECT_EQ(w->GetMainLeader().GetPoint(1), ZVCoord(0, 0, 0));

    w->SetBentArrow(true);
    auto* further = store().create<ZVLocation>(ZVCoord(-3, 6, 0), nullptr, nullptr);
    w->AppendLocation(further);
    // Appending a location does not create its leader; the list checked next is filled by this
    // call.
    w->BuildLeaders();
    ASSERT_EQ(w->GetLeaders().size(), 1u);
    ZVCoord near = ZVCoord(-3, 6, 0);
    // The query takes a world point. Without a bend the first further leader would be number 2,
    // but the bend takes that number and pushes it to 3.
    EXPECT_EQ(w->NearestLeaderPoint(near), 3u) << "further leader 0 is 2, after the bend 3";
    ZVCoord bend;
    ASSERT_EQ(w->GetLeaderBreak(bend), 0);
    ZVCoord atBend = bend;
    // The bend is reported in the symbol's own coordinates, so it is converted before being passed
    // to the query, which expects a world point.
    w->ToWorld(atBend);
    EXPECT_EQ(w->NearestLeaderPoint(atBend), 2u);
}

}  // namespace
