// Datum feature symbols: the box that grows with a wide letter, the leader layouts (attached by a
// stub, in line with the feature, stacked on another text with and without a leader), the nearest
// leader point, the attachment's range, and the stream.
#include "entities/annotations/detail/ZVSymbolStringFont.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/ZVStore.h"
#include "tests/entities/annotations/ZVGdtFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The helpers measure the letter with the symbol's own font and read the text box, so the expected
// widths follow from the font in use and are not written in as numbers.
class ZVDatumTest : public ZVGdtTestFixture {
protected:
    // Use has to select the symbol's font before Measure is called. The check is an EXPECT because
    // an ASSERT cannot be used in a function that returns a value.
    double LetterWidth(const ZVDatum& d) {
        ZVFontManager fm;
        EXPECT_TRUE(zv_symbol_font::Use(fm, d));
        zv_string s;
        s.AddEntry(ZVSSymbol::Text, d.GetText().c_str());
        double w = 0, hh = 0;
        zv_symbol_font::Measure(fm, d, s, w, hh);
        return w;
    }
    ZVLocation* Fixed(double x, double y) {
        return store().create<ZVLocation>(ZVCoord(x, y, 0), nullptr, nullptr);
    }
    // Takes the width from the upper left and lower right corners, which holds for a box whose
    // sides run along the axes.
    static double Width(const ZVText& t) {
        ZVCoord ul, ur, ll, lr;
        t.GetTextBox(ul, ur, ll, lr);
        return lr.x() - ul.x();
    }
};

TEST_F(ZVDatumTest, AWideLetterWidensTheBoxByACharacterCellAndTheTextBoxToItsWidth) {
    struct Case {
        const char* letter;
        unsigned char standard;
    } cases[] = {{"A", 0}, {"A", 1}, {"WWWW", 0}, {"WWWWWWW", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + " " + std::to_string(c.standard));
        ZVDatum* d = Datum(c.letter, c.standard);
        // The smallest box is 4 * 2 = 8 wide for standard 1 and 2 * 2 = 4 for standard 0, so the
        // same letter may be narrow in one and wide in the other.
        const double nominal = (c.standard == 1 ? 4 : 2) * h;
        const double wl = LetterWidth(*d);
        ASSERT_GT(wl, 0.0);
        if (wl < nominal) {
            EXPECT_DOUBLE_EQ(d->GetBoxWidth(), nominal);
            EXPECT_DOUBLE_EQ(Width(*d), nominal);
        } else {
            // A wide letter gets a box one character cell wider than itself: with aspect 1 and h =
            // 2, the letter's width plus 2. The text box takes the letter's width alone.
            EXPECT_DOUBLE_EQ(d->GetBoxWidth(), wl + d->GetAspect() * h);
            EXPECT_DOUBLE_EQ(Width(*d), wl);
        }
        ASSERT_EQ(d->AddToHDB(false), 0);
        EXPECT_DOUBLE_EQ(MinY(Points(d, "")), -2 * h);
    }
    // The branch above is chosen by measurement, so this check makes sure that the wide branch has
    // really been run.
    EXPECT_GT(LetterWidth(*Datum("WWWW")), 2 * h) << "the wide case is wide";
}

// The exported symbol is the drawn one: the same box (one closed line round the drawn width), the
// dashes of standard 1 where they are drawn, and the letter's corner where it is drawn.
TEST_F(ZVDatumTest, TheExportedGeometryIsTheDrawnSymbol) {
    struct Case {
        const char* letter;
        unsigned char standard;
    } cases[] = {{"A", 0}, {"A", 1}, {"WWWW", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.letter) + " " + std::to_string(c.standard));
        ZVDatum* d = Datum(c.letter, c.standard);
        const double g = d->GetBoxWidth();
        g_array<ZVWitness> lines;
        ZVCoord text;
        ASSERT_EQ(d->GetExportSymbolGeometry(lines, text), 0);
        // Standard 1 puts its two dashes ahead of the box, so the box is read from the back of the
        // list for either standard.
        ASSERT_EQ(lines.size(), c.standard == 1 ? 3u : 1u);
        // Five points for four corners: the first is repeated at the end to close the line.
        const g_array<ZVCoord> box{ZVCoord(0, 0, 0), ZVCoord(0, -2 * h, 0), ZVCoord(g, -2 * h, 0),
                                   ZVCoord(g, 0, 0), ZVCoord(0, 0, 0)};
        EXPECT_EQ(lines.back().GetPoints(), box);
        if (c.standard == 1) {
            // In a box 8 wide the dashes run from x = 0.5 to 1.5 and from 6.5 to 7.5, both at half
            // height, which leaves the middle free for the letter.
            EXPECT_EQ(lines[0].GetPoints(),
                      (g_array<ZVCoord>{ZVCoord(0.25 * h, -h, 0), ZVCoord(0.75 * h, -h, 0)}));
            EXPECT_EQ(lines[1].GetPoints(),
                      (g_array<ZVCoord>{ZVCoord(3.25 * h, -h, 0), ZVCoord(3.75 * h, -h, 0)}));
        }
        EXPECT_NEAR(text.x(), (g - LetterWidth(*d)) / 2, 1e-12);
        EXPECT_DOUBLE_EQ(text.y(), -1.5 * h);

        // Every drawn point of the symbol lies on an exported line's end or corner.
        ASSERT_EQ(d->AddToHDB(false), 0);
        // This works in one direction: a drawn point without an exported partner fails, an
        // exported point that is not drawn does not.
        for (const ZVGPoint& p : Points(d, "")) {
            bool found = false;
            for (const ZVWitness& l : lines)
                for (const ZVCoord& q : l.GetPoints())
                    found = found || (std::abs(q.x() - p.x) < 1e-5 && std::abs(q.y() - p.y) < 1e-5);
            EXPECT_TRUE(found) << p.x << ", " << p.y;
        }
    }
}

TEST_F(ZVDatumTest, AnAttachedSymbolRunsItsLeaderToAStubBesideTheBox) {
    ZVDatum* d = Datum("A");
    d->SetLeaderLoc(Fixed(-10 * h, -5 * h));
    EXPECT_EQ(d->GetLeaderLoc(), nullptr) << "a fixed point is used once";
    EXPECT_EQ(d->GetArrowStyle(), 5) << "the datum triangle";
    // The leader was laid out by SetLeaderLoc itself, as no update is asked for in between.
    ASSERT_EQ(d->GetLeader().GetNumPoints(), 2u);
    EXPECT_EQ(d->GetLeader().GetPoint(0), ZVCoord(-10 * h, -5 * h, 0));
    // The leader stops at (-4, -2), a stub's length left of the box, and the witness line starts
    // at (0, -2), the middle of the box's left side.
    EXPECT_EQ(d->GetLeader().GetPoint(1), ZVCoord(-2 * h, -h, 0));
    EXPECT_EQ(d->GetLeader().GetTip(), ZVCoord(-10 * h, -5 * h, 0));
    ASSERT_EQ(d->GetWitness().GetNumPoints(), 2u);
    EXPECT_EQ(d->GetWitness().GetPoint(0), ZVCoord(0, -h, 0));

    // Near the box: the origin; near the leader's end: the arrowhead.
    ZVCoord near(h, -h, 0);
    // The call answers with an index and also overwrites the point passed in with the one it
    // chose, so both are checked.
    EXPECT_EQ(d->NearestLeaderPoint(near), 0u);
    EXPECT_EQ(near, ZVCoord(0, 0, 0));
    ZVCoord far(-9 * h, -5 * h, 0);
    EXPECT_EQ(d->NearestLeaderPoint(far), 1u);
    EXPECT_EQ(far, ZVCoord(-10 * h, -5 * h, 0));

    EXPECT_EQ(d->SetLocation(1, nullptr), 29);
    // An attachment out of range is refused with 29 and the old value, 0, stays.
    EXPECT_EQ(d->SetAttachment(8), 29);
    EXPECT_EQ(d->GetAttachment(), 0);
}

TEST_F(ZVDatumTest, StackedOnATextTheSymbolFollowsItsStandard) {
    ZVGeoTol* frame = Tolerance();
    // The frame needs a row to have a box the symbol can be stacked under.
    ASSERT_EQ(frame->AddFrame(Row(), -1), 0);
    ZVCoord ul, ur, ll, lr;
    // The frame is placed with a default matrix, so its box can be compared directly with the
    // symbol's world points below.
    frame->GetTextBox(ul, ur, ll, lr);
    for (const unsigned char standard : {0, 1}) {
        SCOPED_TRACE(int(standard));
        ZVDatum* d = Datum("B", standard);
        ASSERT_EQ(d->SetAttachment(3), 0);
        d->SetLeaderLoc(store().create<ZVEntityLoc>(E(frame), nullptr, nullptr));
        // Several updates in a row must leave the same layout; a blank added on each pass would
        // show in the list of blanks below.
        for (int again = 0; again < 3; ++again) d->Update(nullptr);
        ZVCoord origin(0, 0, 0);
        d->ToWorld(origin);
        if (standard == 1) {
            EXPECT_EQ(d->GetLeader().GetNumPoints(), 0u) << "no leader";
            EXPECT_EQ(d->GetArrowStyle(), 255) << "no arrowhead";
            EXPECT_NEAR((origin - ZVCoord(0, lr.y(), 0)).Magnitude(), 0, 1e-9) << "right under the frame";
        } else {
            ASSERT_EQ(d->GetLeader().GetNumPoints(), 3u);
            EXPECT_EQ(d->GetLeader().GetBlanks(), g_array<int>{0}) << "one blank after repeated updates";
            ZVCoord top = d->GetLeader().GetPoint(0);
            d->ToWorld(top);
            EXPECT_NEAR(top.y(), lr.y(), 1e-9) << "from the frame's bottom";
            // Half of the right corner's x is the middle because the frame's box starts at x = 0.
            EXPECT_NEAR(top.x(), lr.x() / 2, 1e-9) << "below its middle";
            // Back in line with a feature: a plain two-point leader without hidden segments.
            ASSERT_EQ(d->SetAttachment(1), 0);
            EXPECT_EQ(d->GetLeader().GetNumPoints(), 2u);
            EXPECT_TRUE(d->GetLeader().GetBlanks().empty());
        }
    }
}

TEST_F(ZVDatumTest, TheStreamKeepsLetterStandardAttachmentAndLeader) {
    // The quotation mark inside the letter must survive writing and reading, and standard 1
    // differs from the fixture's default of 0.
    ZVDatum* d = Add(Datum("Q\"1", 1));
    d->SetLeaderLoc(Fixed(-10 * h, -5 * h));
    ZVStore again;
    auto read = again.read(store().write({d}, g_encoding::binary));
    ASSERT_TRUE(read.ok()) << read.error().message;
    const ZVDatum* back = nullptr;
    for (GAtom* a : *read)
        if (auto* x = dynamic_cast<ZVDatum*>(a)) back = x;
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetText(), "Q\"1");
    EXPECT_EQ(back->GetStandard(), 1);
    EXPECT_EQ(back->GetLeader(), d->GetLeader());
    EXPECT_EQ(back->GetWitness(), d->GetWitness());
}

}  // namespace
