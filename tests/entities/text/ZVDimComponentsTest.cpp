// The drawn parts of dimensions and annotations: what each draws into the open segment, what it
// bursts into, where leaders attach, how transforms and angle setters treat it, and its stream.
#include "entities/text/ZVArrowhead.h"
#include "entities/text/ZVRefLine.h"
#include "entities/text/ZVWitness.h"
#include "entities/text/ZVWitnessArc.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/object/ZVAtomSet.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVPartFixture.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Reduces what a component draws, and what it bursts into, to plain names and counts, so that the
// tests can hold their expectations in tables and compare them whole. The identity matrix and the
// default attributes serve the BurstTo calls, whose placement and attributes the tests here do not
// vary.
class ZVDimComponentsTest : public ZVPartTestFixture {
protected:
    // Kinds of geometry drawn by `draw` into a fresh segment, counted by name.
    std::map<std::string, int> Drawn(const std::function<void()>& draw) {
        // The counter gives each call its own path, /components/1 and then /components/2, so
        // geometry from an earlier draw in the same test is not counted again. GoogleTest builds a
        // new fixture object for each test, so the numbers start again at 1.
        ZVOpenSegment seg(("/components/" + std::to_string(++segments_)).c_str());
        draw();
        std::map<std::string, int> kinds;
        // The segment is still open here, since seg lives to the end of the function. A kind that
        // was not drawn gets no entry, so a draw that adds nothing compares equal to an empty map.
        for (const ZVGContent& c : ZVDisplayDB::Get().ShowContents(seg.Key(), "geometry")) ++kinds[c.type];
        return kinds;
    }
    // What a burst made: "line", "open polyline N", "closed polyline N", "filled polyline N", "arc".
    std::vector<std::string> Burst(const std::function<void(ZVAtomSet<ZVEntity>&)>& burst) {
        ZVAtomSet<ZVEntity> set;
        burst(set);
        std::vector<std::string> out;
        // Names come out in the order of the set, so expected pieces must be listed in that order
        // too. For a polyline the filled test goes first: one that is both filled and closed is
        // reported as filled.
        for (ZVEntity* e : set.elements()) {
            if (dynamic_cast<ZVLine*>(e)) out.push_back("line");
            else if (dynamic_cast<ZVArc*>(e)) out.push_back("arc");
            else if (auto* p = dynamic_cast<ZVPolyline*>(e))
                out.push_back(std::string(p->IsFilled() ? "filled" : p->IsClosed() ? "closed" : "open") +
                              " polyline " + std::to_string(p->GetNumPoints()));
            else out.push_back("other");
        }
        return out;
    }
    ZVMatrix identity;
    ZVEntityAttrib attrib;

private:
    int segments_ = 0;
};

using Kinds = std::map<std::string, int>;
using Pieces = std::vector<std::string>;

// The pointer borrows the string's storage, so the string must stay alive and unchanged for as
// long as a stream reads from it.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

g_array<ZVCoord> Points(std::initializer_list<ZVCoord> pts) { return g_array<ZVCoord>(pts); }

TEST_F(ZVDimComponentsTest, WitnessLinesDrawAndBurstTheirUnblankedRuns) {
    const g_array<ZVCoord> four = Points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    const g_array<ZVCoord> three = Points({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    struct Case {
        const char* name;
        ZVWitness witness;
        Kinds drawn;
        Pieces burst;
    };
    // Segment i joins point i to point i + 1. With four points and segment 1 blank, 0-1 and 2-3
    // remain and give two lines either way. With segment 2 blank, 0-1 and 1-2 remain: they are
    // drawn as two single lines, but the burst joins them into one polyline of three points. Only
    // a line without blanks is drawn as a polyline.
    const Case cases[] = {
        {"four points, segment 1 blank", ZVWitness(four, g_array<int>{1}), {{"line", 2}}, {"line", "line"}},
        {"three points, no blanks", ZVWitness(three), {{"polyline", 1}}, {"open polyline 3"}},
        {"every segment blank", ZVWitness(three, g_array<int>{0, 1}), {}, {}},
        {"one point", ZVWitness(Points({{1, 1, 0}})), {}, {}},
        {"last segment blank", ZVWitness(four, g_array<int>{2}), {{"line", 2}}, {"open polyline 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Drawn([&] { c.witness.AddToHDB(); }), c.drawn);
        EXPECT_EQ(Burst([&](ZVAtomSet<ZVEntity>& set) { c.witness.BurstTo(attrib, identity, store(), set); }),
                  c.burst);
    }
}

TEST_F(ZVDimComponentsTest, ArrowheadStylesDrawBurstAndAttach) {
    struct Case {
        unsigned char style;
        Kinds drawn;
        Pieces burst;
        ZVCoord leader;    // the arrow at (1, 1, 0), angle pi/2 (pointing up), size 2
        ZVCoord opposite;
    };
    const ZVCoord at(1, 1, 0);
    // Most styles let the leader attach at the point itself. Styles 6 and 8 attach at the back, 1
    // - 2 = -1 in y. Style 7 reaches half the size to each side of the point, so its leader
    // attaches at y = 0 and the opposite one at y = 2. Styles without a shape, 9 and 200 here,
    // draw and burst to nothing and still answer with the point.
    const Case cases[] = {
        {0, {{"polyline", 1}}, {"closed polyline 3"}, at, at},
        {1, {{"polygon", 1}}, {"filled polyline 3"}, at, at},
        {2, {{"line", 1}}, {"line"}, at, at},
        {3, {{"circle", 1}}, {"filled polyline 18"}, at, at},
        {4, {{"circular arc", 2}}, {"arc"}, at, at},
        {5, {{"polygon", 1}}, {"filled polyline 3"}, at, at},
        // The back of the arrow, two below its point.
        {6, {{"polyline", 1}}, {"closed polyline 3"}, {1, -1, 0}, at},
        {7, {{"circular arc", 2}}, {"arc"}, {1, 0, 0}, {1, 2, 0}},
        {8, {{"polyline", 1}}, {"closed polyline 3"}, {1, -1, 0}, at},
        {9, {}, {}, at, at},
        {200, {}, {}, at, at},
    };
    // One arrowhead serves all the rows, because style and size are arguments of each call and not
    // part of the arrowhead.
    const ZVArrowhead arrow(at, ZVMath::PI / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        EXPECT_EQ(Drawn([&] { arrow.AddToHDB(c.style, 2.0); }), c.drawn);
        EXPECT_EQ(Burst([&](ZVAtomSet<ZVEntity>& set) { arrow.BurstTo(c.style, 2.0, attrib, identity, store(), set); }),
                  c.burst);
        ZVCoord leader, opposite;
        arrow.GetLeaderPos(c.style, 2.0, leader);
        arrow.GetOppositeLeaderPos(c.style, 2.0, opposite);
        // The attachment is worked out from the angle, and the cosine of pi/2 is not exactly zero
        // in floating point, so the positions are compared by distance with a small tolerance.
        EXPECT_NEAR(ZVMath::Distance(leader, c.leader, nullptr), 0.0, 1e-12);
        EXPECT_NEAR(ZVMath::Distance(opposite, c.opposite, nullptr), 0.0, 1e-12);
    }
}

TEST_F(ZVDimComponentsTest, TransformsCarryAnglesAndRadii) {
    // The matrix negates x. An arrow at (2, 1) pointing along +X must land at (-2, 1) and point
    // along -X, so its angle goes from 0 to pi: the angle has to follow the mirrored direction,
    // not just a rotation.
    const double mirrorY[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    ZVArrowhead arrow(ZVCoord(2, 1, 0), 0.0);
    arrow.XForm(ZVMatrix(mirrorY));
    EXPECT_NEAR(arrow.GetAngle(), ZVMath::PI, 1e-15);
    EXPECT_NEAR(ZVMath::Distance(arrow.GetPoint(), ZVCoord(-2, 1, 0), nullptr), 0.0, 1e-15);

    // A uniform scale of 3 with a quarter turn: the radius triples, the start turns, the sweep stays.
    ZVMatrix m;
    m.Rotate(0, 0, ZVMath::PI / 2);
    m.SetScale(3);
    ZVWitnessArc arc(ZVCoord(1, 0, 0), 2.0, 0.0, 1.0);
    arc.XForm(m);
    EXPECT_NEAR(arc.GetRadius(), 6.0, 1e-12);
    EXPECT_NEAR(arc.GetStartAngle(), ZVMath::PI / 2, 1e-12);
    EXPECT_EQ(arc.GetDeltaAngle(), 1.0);

    // A leader's arrow follows the leader's first segment.
    ZVLeader leader(Points({{0, 0, 0}, {0, 5, 0}}), ZVArrowhead());
    // The arrow points out of the leader, from the second point towards the tip. Here that is from
    // (0, 5) to (0, 0), straight down, and the angle is given as 3 pi/2 rather than -pi/2.
    leader.AlignArrow();
    EXPECT_NEAR(leader.GetAngle(), 3 * ZVMath::PI / 2, 1e-15);
}

TEST_F(ZVDimComponentsTest, AngleSettersNormaliseOnlyWhereTheyShould) {
    ZVWitnessArc witness;
    // A witness arc folds both of its angles into one turn, so a full sweep collapses to 0 and a
    // start of -pi/2 becomes 3 pi/2.
    witness.SetDeltaAngle(ZVMath::PI2_0);
    EXPECT_EQ(witness.GetDeltaAngle(), 0.0);  // a full circle
    witness.SetStartAngle(-ZVMath::PI / 2);
    EXPECT_NEAR(witness.GetStartAngle(), 3 * ZVMath::PI / 2, 1e-15);
    ZVRefArc ref;
    ref.SetDeltaAngle(ZVMath::PI2_0);
    // A reference arc must keep a full sweep as it is, because that is what tells a closed circle
    // from an arc with no sweep.
    EXPECT_EQ(ref.GetDeltaAngle(), ZVMath::PI2_0);
    EXPECT_TRUE(ref.Closed());
    ref.SetDeltaAngle(1.0);
    EXPECT_FALSE(ref.Closed());
    ZVArrowhead arrow(ZVCoord(0, 0, 0), -1.0);  // constructors keep the angle
    EXPECT_EQ(arrow.GetAngle(), -1.0);

    // Index 0 gives the start, and an index beyond the two ends, such as 5, gives the end instead
    // of failing.
    const ZVRefLine line(ZVCoord(1, 2, 3), ZVCoord(4, 5, 6));
    EXPECT_EQ(line[5], line.GetEnd());
    EXPECT_EQ(line[0], line.GetStart());
    // A witness arc too small to see draws nothing; a reference arc draws whatever its radius.
    EXPECT_EQ(Drawn([] { ZVWitnessArc(ZVCoord(0, 0, 0), 1e-9, 0, 1).AddToHDB(); }), Kinds());
    EXPECT_FALSE(Drawn([] { ZVRefArc(ZVCoord(0, 0, 0), 1e-9, 0, 1).AddToHDB(); }).empty());
}

TEST_F(ZVDimComponentsTest, OldStreamsFillTheLastValuesAndCurrentOnesLeaveThem) {
    // An old leader: witness attributes and points, then an old arrowhead.
    g_stream out(g_stream::file, g_encoding::binary, &store());
    bool displayed = true;
    unsigned char colour = 5, dropped = 0, pen = 3;
    bool colourInherited = false, penInherited = true, ignored = false;
    // The order of these values is the old layout itself and must not change. The colour comes
    // with its inherited flag off and the pen with its flag on, so the read below must report
    // colour 5, but 255 in place of the pen 3 that was written.
    out << displayed << colour << dropped << dropped << pen << colourInherited << ignored << ignored << penInherited;
    g_array<ZVCoord> pts = Points({{0, 0, 0}, {1, 0, 0}});
    g_array<int> blanks;
    pts.stream(out);
    blanks.stream(out);
    unsigned char arrowColour = 7, arrowStyle = 4;
    // The two flag variables swap places here: the true one now stands in the colour's position.
    // That is why the arrowhead's last colour is expected to be 255 although 7 was written.
    out << arrowColour << dropped << dropped << pen << penInherited << ignored << ignored << colourInherited;
    ZVCoord tip(0, 0, 0);
    out << tip;
    double angle = 1.5, unused = 9;
    out << displayed << arrowStyle << angle << unused;

    g_stream in(g_stream::file, g_encoding::binary, &store(), Bytes(out.buffer()), out.buffer().size());
    ZVLeader leader;
    // The second argument asks for the old layout. The calls further down leave it out and read
    // the current one.
    leader.stream(in, true);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(leader.GetNumPoints(), 2u);
    EXPECT_EQ(leader.GetAngle(), 1.5);
    // The last values are static, so they are shared by all witnesses and arrowheads and outlive
    // the read that filled them. The checks after the second read rely on this: they must still
    // find the values from here.
    EXPECT_EQ(ZVWitness::s_ucLastColor, 5);
    EXPECT_EQ(ZVWitness::s_ucLastPen, 255);
    EXPECT_TRUE(ZVWitness::s_bLastDisplayed);
    EXPECT_EQ(ZVArrowhead::s_ucLastColor, 255);
    EXPECT_EQ(ZVArrowhead::s_ucLastStyle, 4);

    // The current form round-trips and touches none of the last values.
    ZVLeader current(Points({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), ZVArrowhead(ZVCoord(1, 2, 3), 0.25),
                     g_array<int>{1});
    g_stream w(g_stream::file, g_encoding::binary, &store());
    current.stream(w);
    g_stream r(g_stream::file, g_encoding::binary, &store(), Bytes(w.buffer()), w.buffer().size());
    ZVLeader back;
    back.stream(r);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(back, current);
    EXPECT_EQ(ZVWitness::s_ucLastColor, 5);
    EXPECT_EQ(ZVArrowhead::s_ucLastStyle, 4);

    // A damaged point count is refused before anything is allocated.
    g_stream d(g_stream::file, g_encoding::binary, &store());
    std::uint32_t huge = 0xFFFFFFF0u;
    d << huge;
    // The false count of 4294967280 points is followed by the bytes of a good leader, so there is
    // data to read after it. The joined string has a name because the stream reads from its
    // storage.
    const std::string damaged = d.buffer() + w.buffer();
    g_stream bad(g_stream::file, g_encoding::binary, &store(), Bytes(damaged), damaged.size());
    back.stream(bad);
    EXPECT_FALSE(bad.ok());
    // The leader held three points from the round trip before, so a refused read must also leave
    // it empty rather than with its former points.
    EXPECT_EQ(back.GetNumPoints(), 0u);
}

}  // namespace
