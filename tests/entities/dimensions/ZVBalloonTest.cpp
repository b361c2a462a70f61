// Balloons: the outline's box by type, the elbow, straight and stacked leaders, following the base
// location and the tip locations (a deleted tip keeps the other leaders on theirs), the guard
// against a balloon that follows itself, and the stored forms (version 3, and the older form that
// kept the leaders from the balloon to the tip).
#include "entities/dimensions/ZVBalloon.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVTextEdit.h"
#include "display/ZVDisplayDB.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Text height 0.125 and diameter ratio 1.5: R = 0.09375.
constexpr double kR = 0.09375;

// Every balloon here is built with the same text height, ratio and texts, so the tests can write
// expected geometry as multiples of kR, which is half of height times ratio. A change to those
// values in Balloon() must be matched in kR, or nearly all point checks fail together.
class ZVBalloonTest : public ZVPartTestFixture {
protected:
    ZVBalloon* Balloon(unsigned char type, unsigned char leaders, ZVLocation* base = nullptr,
                       const ZVMatrix& m = ZVMatrix(), unsigned char arrowStyle = 0) {
        ZVTextAttrib a;
        a.height = 0.125;
        a.arrowStyle = arrowStyle;
        // The set-back arrow test expects this 0.05 as the length of the leader's blanked first
        // segment.
        a.arrowHeight = 0.05;
        return Add(store().create<ZVBalloon>(nullptr, a, m, base, type, leaders, 1.5, zv_string("12"),
                                             zv_string("3"), nullptr));
    }
    static std::vector<ZVCoord> Points(const ZVLeader& l) {
        return std::vector<ZVCoord>(l.GetPoints().begin(), l.GetPoints().end());
    }
    // A failed ASSERT leaves only this helper, not the test that called it. It still has to come
    // before the loop, because the loop indexes want by the size of got.
    static void ExpectPoints(const ZVLeader& l, const std::vector<ZVCoord>& want) {
        const std::vector<ZVCoord> got = Points(l);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR((got[i] - want[i]).Magnitude(), 0.0, 1e-12)
                << "point " << i << ": " << got[i].x() << " " << got[i].y();
    }
    // ToWorld changes its argument in place, so the point is taken by value and the caller's copy
    // stays in the balloon's own coordinates.
    static ZVCoord World(const ZVEntity& e, ZVCoord p) {
        e.ToWorld(p);
        return p;
    }
    ZVLocation* Fixed(ZVCoord p) { return store().create<ZVLocation>(p, nullptr, nullptr); }
};

TEST_F(ZVBalloonTest, TheTextBoxIsTheOutlinesBox) {
    // The hexagon's corner radius: its flats lie kR from the centre, so the corner is at kR / cos
    // 30° = 2 kR / sqrt(3). Its top is then s * sin 60° = kR again.
    const double s = 2 * kR / std::sqrt(3.0);
    // Extents are measured from the balloon's origin and need not be symmetric. The triangle (5)
    // stands around a circle of radius kR, so its base is at -kR, its apex at 2 kR and its half
    // width is sqrt(3) kR. Type 8 is type 6 with one more radius on the right.
    struct Case {
        unsigned char type;
        double left, right, bottom, top;
    } cases[] = {
        {0, -kR, kR, -kR, kR},
        {1, -kR, kR, -kR, kR},
        {3, -kR, kR, -kR, kR},
        {4, -s, s, -s * std::sin(ZVMath::PI / 3), s * std::sin(ZVMath::PI / 3)},
        {5, -std::sqrt(3.0) * kR, std::sqrt(3.0) * kR, -kR, 2 * kR},
        {6, -2.5 * kR, 2.5 * kR, -kR, kR},  // 0.46875 wide, 0.1875 high
        {7, -3.5 * kR, 3.5 * kR, -kR, kR},
        {8, -2.5 * kR, 3.5 * kR, -kR, kR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ZVBalloon* b = Balloon(c.type, 0);
        ZVCoord ul, ur, ll, lr;
        b->GetTextBox(ul, ur, ll, lr);
        EXPECT_NEAR(ul.x(), c.left, 1e-15);
        EXPECT_NEAR(lr.x(), c.right, 1e-15);
        EXPECT_NEAR(lr.y(), c.bottom, 1e-15);
        EXPECT_NEAR(ul.y(), c.top, 1e-15);
    }
    ZVBalloon* b = Balloon(6, 0);
    ZVCoord ul, ur, ll, lr;
    b->GetTextBox(ul, ur, ll, lr);
    // 5 * 0.09375 = 0.46875 is exact in binary, so this checks the full width without a tolerance.
    EXPECT_DOUBLE_EQ(ur.x() - ul.x(), 0.46875);
    EXPECT_DOUBLE_EQ(ul.y() - ll.y(), 0.1875);
    // Out of range: ignored.
    b->SetBalloonType(10);
    EXPECT_EQ(b->GetBalloonType(), 6);
    b->SetLeaderType(5);
    EXPECT_EQ(b->GetLeaderType(), 0);
    // NaN makes every ordered comparison false, so it needs its own case beside the out-of-range
    // numbers above.
    b->SetDiameterRatio(std::nan(""));
    EXPECT_EQ(b->GetDiameterRatio(), 1.5);
}

TEST_F(ZVBalloonTest, ANewElbowLeaderStartsBelowLeftAndBendsIntoTheBoxsLeftEdge) {
    ZVBalloon* b = Balloon(0, 0);
    // Changing the type alone makes the leader, with no location given. The elbow lies two radii
    // outside the attachment point (-3 kR against -kR), and the tip one radius further left and
    // two down.
    b->SetLeaderType(1);
    ASSERT_EQ(b->GetNumLeaders(), 1u);
    ExpectPoints(b->GetLeader(0), {{-4 * kR, -2 * kR, 0}, {-3 * kR, 0, 0}, {-kR, 0, 0}});
    EXPECT_EQ(b->GetLeader(0).GetTip(), ZVCoord(-4 * kR, -2 * kR, 0));
    // A tip on the right bends to the right edge; a flag's attaches half a radius further.
    ZVBalloon* flag = Balloon(8, 1);
    // The flag's box ends at 3.5 kR, so the leader attaches at 4 kR. The elbow is again two radii
    // out at 6 kR, and the default tip is at 5 kR.
    ExpectPoints(flag->GetLeader(0), {{5 * kR, -2 * kR, 0}, {6 * kR, 0, 0}, {4 * kR, 0, 0}});
}

TEST_F(ZVBalloonTest, OneElbowLeaderALocationMeetingAtOneElbow) {
    ZVBalloon* b = Balloon(0, 4);
    // Each tip is the start point of its own short line. Passing the current number of locations
    // as the index appends, so the three calls fill slots 0, 1 and 2.
    for (const ZVCoord& p : {ZVCoord(-1, -1, 0), ZVCoord(-2, 0.5, 0), ZVCoord(-1.5, -2, 0)})
        b->SetLocation(b->GetNumLocations(), store().create<ZVEndEntLoc>(E(Line(p, p + ZVCoord(0, 1, 0))),
                                                                         true, 1, nullptr, nullptr));
    ASSERT_EQ(b->GetNumLeaders(), 3u);
    const ZVCoord elbow(-3 * kR, 0, 0);
    // Only the first leader runs on from the elbow to the outline. The others end at the shared
    // elbow, so the last stretch is held once and not three times.
    ExpectPoints(b->GetLeader(0), {{-1, -1, 0}, elbow, {-kR, 0, 0}});
    ExpectPoints(b->GetLeader(1), {{-2, 0.5, 0}, elbow});
    ExpectPoints(b->GetLeader(2), {{-1.5, -2, 0}, elbow});
    EXPECT_EQ(b->GetLeader(7).GetPoints(), b->GetLeader(2).GetPoints());  // beyond the list: the last

    // One elbow leader keeps the first location and its leader.
    b->SetLeaderType(1);
    ASSERT_EQ(b->GetNumLeaders(), 1u);
    EXPECT_EQ(b->GetNumLocations(), 1u);
    ExpectPoints(b->GetLeader(0), {{-1, -1, 0}, elbow, {-kR, 0, 0}});
}

TEST_F(ZVBalloonTest, AnArrowSetBackFromItsTipBlanksTheFirstSegment) {
    ZVBalloon* b = Balloon(0, 1, nullptr, ZVMatrix(), 6);
    const ZVLeader& l = b->GetLeader(0);
    // The usual elbow leader has three points. The fourth is put in behind the tip, where the
    // set-back arrow ends and the visible line begins.
    ASSERT_EQ(l.GetNumPoints(), 4u);
    // Blanks holds segment indexes: 0 is the stretch from point 0 to point 1, which is left
    // undrawn.
    EXPECT_EQ(std::vector<int>(l.GetBlanks().begin(), l.GetBlanks().end()), std::vector<int>{0});
    EXPECT_NEAR((l.GetPoint(1) - l.GetPoint(0)).Magnitude(), 0.05, 1e-12);
}

TEST_F(ZVBalloonTest, AStraightLeaderEndsOnTheOutlineTowardItsTip) {
    // The triangle's two upper sides face 30 and 150 degrees. A tip in one of those directions
    // therefore meets its side in the middle, at distance kR from the centre.
    const double c30 = std::cos(ZVMath::PI / 6), s30 = std::sin(ZVMath::PI / 6);
    // The end is where the line from the centre to the tip crosses the outline. For the circle,
    // tip (3, 4) has length 5 and gives (0.6, 0.8) kR; for the square, tip (2, 1) is divided by
    // its larger coordinate and gives (1, 0.5) kR.
    struct Case {
        const char* name;
        unsigned char type;
        ZVCoord tip;
        ZVCoord end;
    } cases[] = {
        {"circle", 0, {3, 4, 0}, {0.6 * kR, 0.8 * kR, 0}},
        {"square, right side", 1, {2, 1, 0}, {kR, 0.5 * kR, 0}},
        {"square, top", 1, {1, 2, 0}, {0.5 * kR, kR, 0}},
        {"square, bottom", 1, {-1, -2, 0}, {-0.5 * kR, -kR, 0}},
        {"hexagon, flat top", 4, {0, 2, 0}, {0, kR, 0}},
        {"triangle, straight below: the bottom side's middle", 5, {0, -2, 0}, {0, -kR, 0}},
        {"triangle, at 30 degrees: the right side's middle",
         5,
         {2 * c30, 2 * s30, 0},
         {kR * c30, kR * s30, 0}},
        {"triangle, at 150 degrees: the left side's middle",
         5,
         {-2 * c30, 2 * s30, 0},
         {-kR * c30, kR * s30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVBalloon* b = Balloon(c.type, 2);
        b->SetLocation(0, Fixed(c.tip));
        ASSERT_EQ(b->GetNumLeaders(), 1u);
        ExpectPoints(b->GetLeader(0), {c.tip, c.end});
    }
    // A slot keeps its straight leader as it was.
    ZVBalloon* slot = Balloon(7, 1);
    const std::vector<ZVCoord> before = Points(slot->GetLeader(0));
    slot->SetLeaderType(2);
    EXPECT_EQ(Points(slot->GetLeader(0)), before);
}

TEST_F(ZVBalloonTest, MovingTheBaseMovesTheBalloonAndTipsWithoutALocationStay) {
    ZVLine* host = Line({1, 1, 0}, {1, 3, 0});
    ZVLine* target = Line({-2, -2, 0}, {-2, -4, 0});
    auto* base = store().create<ZVEndEntLoc>(E(host), true, 1, nullptr, nullptr);
    ZVBalloon* b = Balloon(0, 4, base);
    // The balloon was given an identity matrix, so its place at (1, 1) comes from the base
    // location alone.
    EXPECT_EQ(World(*b, ZVCoord(0, 0, 0)), ZVCoord(1, 1, 0));
    b->SetLocation(0, store().create<ZVEndEntLoc>(E(target), true, 1, nullptr, nullptr));
    // A location without an entity only supplies its point. The balloon keeps the leader but no
    // link, so slot 1 reads back as null.
    b->SetLocation(1, Fixed(ZVCoord(0, 0, 0)));
    ASSERT_EQ(b->GetNumLeaders(), 2u);
    EXPECT_EQ(b->GetLocation(1), nullptr) << "a fixed tip is no location";

    // Leader points are in the balloon's own coordinates. When the base moves by (4, 1), both tips
    // must shift by (-4, -1) there to stay put in the world: the first goes from (-3, -3) to (-7,
    // -4).
    host->SetStart(ZVCoord(5, 2, 0));
    EXPECT_EQ(World(*b, ZVCoord(0, 0, 0)), ZVCoord(5, 2, 0));
    EXPECT_NEAR((World(*b, b->GetLeader(0).GetTip()) - ZVCoord(-2, -2, 0)).Magnitude(), 0.0, 1e-12);
    EXPECT_NEAR((World(*b, b->GetLeader(1).GetTip()) - ZVCoord(0, 0, 0)).Magnitude(), 0.0, 1e-12);
    // The tip's link has to survive the move of the base, so the target is moved afterwards as
    // well.
    target->SetStart(ZVCoord(-3, -2, 0));
    EXPECT_NEAR((World(*b, b->GetLeader(0).GetTip()) - ZVCoord(-3, -2, 0)).Magnitude(), 0.0, 1e-12);
}

TEST_F(ZVBalloonTest, ADeletedTipLeavesTheOtherLeadersOnTheirLocationsAndUndoBringsItBack) {
    ZVLine* first = Line({-1, 0, 0}, {-1, 1, 0});
    ZVLine* second = Line({-2, -1, 0}, {-2, 1, 0});
    ZVBalloon* b = Balloon(0, 4);
    b->SetLocation(0, store().create<ZVEndEntLoc>(E(first), true, 1, nullptr, nullptr));
    b->SetLocation(1, store().create<ZVEndEntLoc>(E(second), true, 1, nullptr, nullptr));
    // Closes the set-up as its own undo step; the two undos at the end must not reach back into
    // it.
    doc.NoteState();
    ZVLocation* kept = b->GetLocation(1);
    ASSERT_NE(kept, nullptr);

    g_forget(first);
    doc.NoteState();
    // The lost location leaves a null in its slot. If the list closed up, the second line's
    // location would move to index 0 and drive the wrong leader.
    ASSERT_EQ(b->GetNumLocations(), 2u);
    EXPECT_EQ(b->GetLocation(0), nullptr);
    EXPECT_EQ(b->GetLocation(1), kept);
    second->SetStart(ZVCoord(-4, -1, 0));
    ASSERT_EQ(b->GetNumLeaders(), 2u);
    EXPECT_NEAR((b->GetLeader(1).GetTip() - ZVCoord(-4, -1, 0)).Magnitude(), 0.0, 1e-12);
    EXPECT_NEAR((b->GetLeader(0).GetTip() - ZVCoord(-1, 0, 0)).Magnitude(), 0.0, 1e-12)
        << "the last point stays";
    doc.NoteState();

    // Two steps were noted since the set-up: the first undo takes back the move of the second
    // line, the next one the deletion.
    ASSERT_TRUE(doc.Undo());
    ASSERT_TRUE(doc.Undo());
    EXPECT_FALSE(first->is_ghost());
    ASSERT_EQ(b->GetNumLocations(), 2u);
    ASSERT_NE(b->GetLocation(0), nullptr);
    EXPECT_EQ(b->GetLocation(1), kept);
}

TEST_F(ZVBalloonTest, StackingTouchesTheHostsSideAndSideZeroSitsAtItsOrigin) {
    ZVMatrix at;
    at.Translate(ZVCoord(10, 20, 0));
    ZVBalloon* host = Balloon(6, 0, nullptr, at);
    // The stacked circle's centre lies its own radius beyond the host's edge. The host is 5 kR
    // wide and 2 kR high, so side 2 gives 10 + 2.5 kR + kR = 10.328125 and side 1 gives 20 + 2 kR
    // = 20.1875.
    struct Case {
        unsigned char side;
        ZVCoord origin;
    } cases[] = {
        {0, {10, 20, 0}},          {1, {10, 20 + 2 * kR, 0}},        {2, {10 + 2.5 * kR + kR, 20, 0}},
        {3, {10, 20 - 2 * kR, 0}}, {4, {10 - 2.5 * kR - kR, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.side));
        ZVBalloon* b = Balloon(0, 0);
        b->SetStackingAlign(c.side);
        (void)b->SetBaseLoc(store().create<ZVEntityLoc>(ZVCoord(10, 20, 0), E(host), nullptr, nullptr));
        b->SetLeaderType(3);
        // A stacked balloon is placed by touching its host, so type 3 carries no leader.
        EXPECT_EQ(b->GetNumLeaders(), 0u);
        EXPECT_NEAR((World(*b, ZVCoord(0, 0, 0)) - c.origin).Magnitude(), 0.0, 1e-12);
    }
}

TEST_F(ZVBalloonTest, ABalloonStackedOnWhatFollowsItStopsAtTheGuard) {
    ZVBalloon* a = Balloon(0, 0);
    ZVBalloon* b = Balloon(0, 0);
    b->SetStackingAlign(2);
    (void)b->SetBaseLoc(store().create<ZVEntityLoc>(ZVCoord(0, 0, 0), E(a), nullptr, nullptr));
    b->SetLeaderType(3);
    // This closes the ring: b sits to the right of a, and a is now to sit to the left of b, so
    // each placement would call for the other.
    a->SetStackingAlign(4);
    (void)a->SetBaseLoc(store().create<ZVEntityLoc>(ZVCoord(0, 0, 0), E(b), nullptr, nullptr));
    a->SetLeaderType(3);  // returns: the cycle ended at the guard
    // The ring is broken by a balloon losing its base location. Which of the two loses it is left
    // open here.
    EXPECT_TRUE(a->GetBaseLoc() == nullptr || b->GetBaseLoc() == nullptr);
    for (ZVBalloon* x : {a, b}) {
        const ZVCoord o = World(*x, ZVCoord(0, 0, 0));
        EXPECT_TRUE(std::isfinite(o.x()) && std::isfinite(o.y()));
    }
}

TEST_F(ZVBalloonTest, AnEmptyBalloonGivesADefaultLeader) {
    ZVBalloon* b = Balloon(0, 0);
    EXPECT_EQ(b->GetNumLeaders(), 0u);
    // With no leaders there is no last one to fall back on, so any index yields an empty leader
    // instead of an error.
    EXPECT_EQ(b->GetLeader(0).GetNumPoints(), 0u);
    EXPECT_EQ(b->GetLeader(3), ZVLeader());
    b->RemoveLeader(5);  // nothing to remove
    EXPECT_EQ(b->GetNumLeaders(), 0u);
}

TEST_F(ZVBalloonTest, DrawsItsOutlineTextsLeadersAndArrows) {
    OpenRoot();
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    // Outline lines and arcs, one leader polyline and its arrowhead, and the texts: the split
    // balloon's two, the slot's primary text only.
    const std::map<unsigned char, std::map<std::string, int>> expected{
        {3, {{"elliptical arc", 1}, {"polyline", 3}, {"text", 2}}},
        {7, {{"circular arc", 2}, {"polyline", 4}, {"text", 1}}},
    };
    // In type 7 the two arcs are the slot's ends, and its four polylines are two sides, the leader
    // and the arrowhead. Type 3 has one outline line besides the leader and arrowhead. Comparing
    // whole maps also catches a kind that should not be there.
    for (const auto& [type, want] : expected) {
        SCOPED_TRACE(static_cast<int>(type));
        ZVTextAttrib a;
        a.height = 0.125;
        auto* b = static_cast<ZVBalloon*>(store().adopt(std::make_unique<ZVBalloon>(
            holder, a, ZVMatrix(), nullptr, type, 0, 1.5, zv_string("12"), zv_string("3"), nullptr)));
        b->SetLeaderType(1);
        ASSERT_EQ(b->AddToHDB(false), 0);
        std::map<std::string, int> kinds;
        for (const ZVGContent& c : ZVDisplayDB::Get().ShowContents(b->GetSegmentKey(false), "geometry", true))
            ++kinds[c.type];
        EXPECT_EQ(kinds, want);
    }
}

TEST_F(ZVBalloonTest, EditRunsTheBalloonSheetAsOneUndoStep) {
    ZVBalloon* b = Balloon(0, 0);
    doc.NoteState();
    EXPECT_EQ(b->Edit(ZVCoord()), static_cast<Events>(13)) << "no sheet: nothing shown";
    // Static, so the lambda can read it without a capture and the test can change the sheet's
    // answer between two edits.
    static bool ok = false;
    ZVTextEdit::Register(ZVTextEdit::Sheet::Balloon, [](ZVEntity& e) {
        // The sheet changes the balloon before it answers, so a cancelled edit has something to
        // take back.
        static_cast<ZVBalloon&>(e).SetBalloonType(6);
        return ok;
    });
    EXPECT_EQ(b->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(b->GetBalloonType(), 0) << "cancelled: taken back";
    ok = true;
    EXPECT_EQ(b->Edit(ZVCoord()), static_cast<Events>(0));
    // The registration is not tied to this balloon or fixture; left in place, it would still
    // answer in later tests.
    ZVTextEdit::Register(ZVTextEdit::Sheet::Balloon, nullptr);
    EXPECT_EQ(b->GetBalloonType(), 6);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(b->GetBalloonType(), 0);
}

TEST_F(ZVBalloonTest, VersionThreeStreamsBackAndAnOlderBalloonTurnsItsLeadersRound) {
    ZVBalloon* b = Balloon(3, 1);
    b->SetStackingAlign(2);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    b->stream(out);
    ZVBalloon back;
    {
        g_stream in(g_stream::file, g_encoding::binary, &store(),
                    reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
        back.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
    }
    EXPECT_EQ(back.GetBalloonType(), 3);
    EXPECT_EQ(back.GetLeaderType(), 1);
    EXPECT_EQ(back.GetStackingAlign(), 2);
    EXPECT_EQ(back.GetLeaders(), b->GetLeaders());
    EXPECT_EQ(static_cast<std::string>(back.GetPrimaryText()), "12");
    EXPECT_EQ(static_cast<std::string>(back.GetSplitText()), "3");
    EXPECT_EQ(back.GetDiameterRatio(), 1.5);

    // Version 1 by hand: the text part, then types, an arrow style byte, one leader stored from
    // the balloon to the tip with its attributes, no locations, the texts, ratio, side and the
    // trailing flag.
    g_stream old(g_stream::file, g_encoding::binary, &store());
    // A balloon's stored form begins with its text part, so a plain ZVText written first stands in
    // for it.
    ZVText text;
    text.stream(old);
    unsigned char type = 0, leaderType = 1, arrowStyle = 4;
    std::uint32_t count = 1;
    old << type << leaderType << arrowStyle << count;
    bool displayed = true, no = false;
    unsigned char colour = 7, dropped = 0, pen = 2, style = 5;
    old << displayed << colour << dropped << dropped << pen << no << no << no << no;
    // Runs from the outline to the tip, the reverse of the order in memory, so reading has to turn
    // the points round. Blank segment 1 is then elbow to tip, which becomes the first segment.
    g_array<ZVCoord> points{{-kR, 0, 0}, {-3 * kR, 0, 0}, {-4 * kR, -2 * kR, 0}};
    g_array<int> blanks{1};
    points.stream(old);
    blanks.stream(old);
    unsigned char arrowColour = 9, arrowPen = 3;
    ZVCoord tip(-4 * kR, -2 * kR, 0);
    double angle = 1.0, unused = 0;
    old << arrowColour << dropped << dropped << arrowPen << no << no << no << no << tip << displayed << style
        << angle << unused;
    ptr_array<ZVLocation> none{kPtrOwning};
    old << none;
    zv_string primary("7"), split;
    primary.stream(old);
    split.stream(old);
    double ratio = 2.0;
    unsigned char side = 0;
    bool ignored = true;
    old << ratio << side << ignored;

    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVBalloon::Type, 1}};
    g_stream in(g_stream::file, g_encoding::binary, &store(),
                reinterpret_cast<const std::uint8_t*>(old.buffer().data()), old.buffer().size());
    // Tells the stream that balloons in this data are version 1, so that the reader expects the
    // old field order.
    in.set_stored_versions(&versions);
    ZVBalloon v1;
    v1.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    // Having used every byte shows that no field of the old layout was skipped or read at the
    // wrong width.
    EXPECT_TRUE(in.at_end());
    ASSERT_EQ(v1.GetNumLeaders(), 1u);
    ExpectPoints(v1.GetLeader(0), {{-4 * kR, -2 * kR, 0}, {-3 * kR, 0, 0}, {-kR, 0, 0}});
    EXPECT_EQ(std::vector<int>(v1.GetLeader(0).GetBlanks().begin(), v1.GetLeader(0).GetBlanks().end()),
              std::vector<int>{0});  // 3 points: blank 1 becomes 3 - 1 - 2
    EXPECT_EQ(v1.GetLeaderColor(), 7);
    EXPECT_EQ(v1.GetLeaderPen(), 2);
    EXPECT_EQ(v1.GetArrowColor(), 9);
    EXPECT_EQ(v1.GetArrowPen(), 3);
    // Two style bytes were stored, 4 ahead of the leaders and 5 with the leader itself; the
    // leader's own wins.
    EXPECT_EQ(v1.GetArrowStyle(), 5);
    EXPECT_EQ(v1.GetDiameterRatio(), 2.0);
    EXPECT_EQ(static_cast<std::string>(v1.GetPrimaryText()), "7");
}

TEST_F(ZVBalloonTest, ADamagedLeaderCountIsRefusedBeforeAnythingIsMade) {
    ZVBalloon* b = Balloon(0, 1);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    ZVText text;
    text.stream(out);
    g_stream whole(g_stream::file, g_encoding::binary, &store());
    b->stream(whole);
    std::string damaged = whole.buffer();
    // The leader count follows the text part and the two type bytes.
    const std::size_t countAt = out.buffer().size() + 2;
    ASSERT_LT(countAt + 4, damaged.size());
    // Four 0xFF bytes read as 4294967295 in either byte order, a count that the remaining data
    // cannot hold.
    for (int k = 0; k < 4; ++k) damaged[countAt + k] = static_cast<char>(0xFF);
    // The two versions place the count differently, so both ways of reading must refuse it.
    for (unsigned version : {1u, 3u}) {
        SCOPED_TRACE(version);
        std::string input = damaged;
        if (version == 1) input.insert(countAt, 1, '\0');  // the arrow style byte before the count
        const std::unordered_map<const g_type*, std::uint16_t> versions{
            {&ZVBalloon::Type, static_cast<std::uint16_t>(version)}};
        g_stream in(g_stream::file, g_encoding::binary, &store(),
                    reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        in.set_stored_versions(&versions);
        ZVBalloon back;
        back.stream(in);
        EXPECT_FALSE(in.ok());
        EXPECT_EQ(back.GetNumLeaders(), 0u);
    }
}

}  // namespace
