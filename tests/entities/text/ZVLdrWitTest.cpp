// Leader-witness lines: how the line keeps meeting its arrowhead when the style changes, the
// LEADERWIT statement (a witness line's arrow style -1), the stream, the generic edit sheet, and
// the style and width that are always 1.
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVLdrWitArc.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"

#include "entities/locations/ZVLocation.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/planes/ZVDispView.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVStdioFile.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Builds the straight two-point line that many of the tests start from, and exports a line to text
// for the statement tests. Passing displayed as false turns the leader into a witness line, which
// keeps its arrow style but shows no arrowhead.
class ZVLdrWitTest : public ZVPartTestFixture {
protected:
    // A leader along +X from its tip at the origin, arrow height 2.
    ZVLdrWit* Leader(unsigned char style, bool displayed = true) {
        ZVTextAttrib a;
        a.arrowStyle = style;
        a.arrowHeight = 2.0;
        ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {10, 0, 0}}, ZVArrowhead());
        // The default arrowhead knows nothing of the points. This aims it along the first segment,
        // out of the tip towards -X (angle pi), and has to happen before the entity is built from
        // the leader.
        leader.AlignArrow();
        return Add(store().create<ZVLdrWit>(nullptr, a, ZVMatrix(), nullptr, leader, displayed));
    }
    std::string Exported(ZVLdrWit* w) {
        const std::string path = dir / "lw.zml";
        {
            // The inner block destroys the file object before the text is read back from the same
            // path.
            ZVStdioFile file;
            EXPECT_TRUE(file.Open(path).ok());
            EXPECT_EQ(w->Export(&file, 0, 0), -1);
        }
        return ZVScratchFolder::ReadFile(path);
    }
};

TEST_F(ZVLdrWitTest, ANewArrowStyleKeepsTheLineMeetingTheArrowhead) {
    // What the line must look like after one change of style. The steps of a case run on the same
    // line, so each starts from the points and blanks the one before it left, and their order
    // matters.
    struct Step {
        unsigned char style;
        std::vector<ZVCoord> points;
        std::vector<int> blanks;
    };
    struct Case {
        const char* name;
        unsigned char from;
        std::vector<Step> steps;
    } cases[] = {
        {"attached at the tip: unchanged", 0, {{1, {{0, 0, 0}, {10, 0, 0}}, {}}}},
        {"set back from the tip: a blank first segment to it",
         0,
         {{6, {{0, 0, 0}, {2, 0, 0}, {10, 0, 0}}, {0}},
          {8, {{0, 0, 0}, {2, 0, 0}, {10, 0, 0}}, {0}},  // same attachment: nothing
          {7, {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}}, {0}}}},  // blank already: point 1 follows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVLdrWit* w = Leader(c.from);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(static_cast<int>(s.style));
            // With height 2 and the arrow pointing along -X, style 6 attaches at (2, 0, 0), so a
            // point is inserted there and segment 0 goes blank. Style 7 attaches at half the
            // height, (1, 0, 0). As segment 0 is blank by then, point 1 moves there and no further
            // point is added.
            w->SetArrowStyle(s.style);
            EXPECT_EQ(w->GetArrowStyle(), s.style);
            EXPECT_EQ(std::vector<ZVCoord>(w->GetLeader().GetPoints().begin(), w->GetLeader().GetPoints().end()),
                      s.points);
            EXPECT_EQ(std::vector<int>(w->GetLeader().GetBlanks().begin(), w->GetLeader().GetBlanks().end()),
                      s.blanks);
        }
    }
    // A witness line has no arrowhead to meet.
    ZVLdrWit* witness = Leader(0, false);
    // Style 6 would add a point to a line that shows its arrowhead, so a count that stays at two
    // shows that the display flag is respected.
    witness->SetArrowStyle(6);
    EXPECT_EQ(witness->GetLeader().GetNumPoints(), 2u);
}

TEST_F(ZVLdrWitTest, AWitnessLineExportsArrowStyleMinusOne) {
    // The qualifier is needed: inside its own initialiser the plain name would mean the new local
    // string, not the fixture's level.
    const std::string level = ZVPartTestFixture::level->GetZVMLLevelName();
    const std::string leader = Exported(Leader(3));
    // The comparison starts at the CLEAR line and skips whatever the export writes before it. Only
    // x and y of each point are written, so two points make an array of four numbers.
    EXPECT_EQ(leader.substr(leader.find("CLEAR adPoints")),
              "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[4] = { \\\n\t0.0000000000, 0.0000000000, \\\n"
              "\t10.0000000000, 0.0000000000}\n\nLEADERWIT adPoints, 3, 2.0000000000, 9, " + level +
              ", 255, 0, 0, 255\n\n");
    // The line has style 3 like the one above, yet -1 must stand in the style's place. The arrow
    // height is still written.
    const std::string witness = Exported(Leader(3, false));
    EXPECT_NE(witness.find("LEADERWIT adPoints, -1, 2.0000000000, 9, " + level + ","), std::string::npos) << witness;
}

TEST_F(ZVLdrWitTest, AStretchMovesThePointsInsideTheBoxAndAimsTheArrowAgain) {
    // A leader placed at (100, 0): tip at world (100, 0), far end at (110, 0).
    ZVTextAttrib a;
    a.arrowHeight = 2.0;
    ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, ZVArrowhead());
    leader.AlignArrow();
    ZVMatrix placed;
    placed.Translate(100, 0, 0);
    // An identity matrix, so the boxes and the move below are given along the world axes.
    const ZVMatrix axes;
    auto square = [](double x, double y) {
        return std::vector<ZVCoord>{
            {x - 1, y - 1, 0}, {x + 1, y - 1, 0}, {x + 1, y + 1, 0}, {x - 1, y + 1, 0}};
    };
    struct Case {
        const char* name;
        std::vector<ZVCoord> box;
        std::vector<ZVCoord> points;  // local, after the stretch
        double arrowAngle;
    };
    // Each box reaches 1 to either side of its centre and the points lie 5 apart, so a box catches
    // one point at most. When the tip moves to (0, 5), the direction from (5, 0) to it is (-5, 5),
    // which gives the atan2 value. When the middle point moves to (5, 5), the direction to the tip
    // is (-5, -5), or 5 pi/4. Moving the far end leaves the first segment alone, and so the arrow
    // too.
    const Case cases[] = {
        {"the tip: it moves and the arrow points along the new first segment",
         square(100, 0),
         {{0, 5, 0}, {5, 0, 0}, {10, 0, 0}},
         std::atan2(5.0, -5.0)},
        {"the middle point only", square(105, 0), {{0, 0, 0}, {5, 5, 0}, {10, 0, 0}}, 5 * ZVMath::PI / 4},
        {"the far end only: the arrow stays", square(110, 0), {{0, 0, 0}, {5, 0, 0}, {10, 5, 0}}, ZVMath::PI},
        {"the line's own origin, not the world's",
         square(0, 0),
         {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}},
         ZVMath::PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVLdrWit* w = Add(store().create<ZVLdrWit>(nullptr, a, placed, nullptr, leader, true));
        // Closes the step that created the line, so that the stretch below is recorded separately
        // from it.
        ASSERT_TRUE(store().note_state());
        // A case expects a hit exactly when its expected points differ from the original ones, so
        // the table needs no flag for it.
        const bool inside =
            c.points != std::vector<ZVCoord>(leader.GetPoints().begin(), leader.GetPoints().end());
        // One point within the box is enough for the line to count as inside.
        EXPECT_EQ(w->InBox(axes, c.box), inside);
        // The return value is 0 whether or not a point was moved. Only the points and the undo
        // state tell the two apart.
        EXPECT_EQ(w->BoxMove(axes, c.box, ZVCoord(0, 5, 0)), 0);
        ASSERT_EQ(w->GetLeader().GetNumPoints(), c.points.size());
        for (unsigned i = 0; i < c.points.size(); ++i)
            EXPECT_EQ(w->GetLeader().GetPoint(i), c.points[i]) << i;
        // The arrowhead holds a point of its own, which has to move together with point 0 of the
        // leader.
        EXPECT_EQ(w->GetLeader().GetTip(), c.points[0]);
        EXPECT_NEAR(w->GetLeader().GetArrowhead().GetAngle(), c.arrowAngle, 1e-12);
        // One undo step when something moved, none otherwise; undo puts the line back.
        EXPECT_EQ(store().note_state(), inside);
        // The check above has already closed the stretch as a step, so undo takes back the stretch
        // alone. The line itself stays in the store and can be compared with the leader it was
        // made from.
        if (inside) {
            ASSERT_TRUE(store().undo());
            EXPECT_EQ(w->GetLeader(), leader);
        }
    }
}

TEST_F(ZVLdrWitTest, StreamsVersionTwoAndRefusesOtherVersions) {
    ZVLdrWit* w = Leader(6);
    w->SetUseComponentAttributes(true);
    ZVBasicAttrib c;
    c.colour = 12;
    c.pen = 3;
    c.width = 1;
    // Colour 12 and pen 3 are set on the leader part, so the read below shows that part attributes
    // survive the stream along with the switch that turns them on.
    w->SetLeaderAttrib(c);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    w->stream(out);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.buffer().data());

    ZVLdrWit back;
    g_stream in(g_stream::file, g_encoding::binary, &store(), bytes, out.buffer().size());
    back.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(back.GetLeader(), w->GetLeader());
    EXPECT_TRUE(back.IsArrowheadDisplayed());
    EXPECT_TRUE(back.GetUseComponentAttributes());
    EXPECT_EQ(back.GetLeaderColor(), 12);
    EXPECT_EQ(back.GetLeaderPen(), 3);
    EXPECT_EQ(back.GetArrowStyle(), 6);
    EXPECT_EQ(back.GetHeight(), 2.0);

    // Version 1 is read (below); a version this program never wrote is refused.
    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVLdrWit::Type, 3}};
    g_stream old(g_stream::file, g_encoding::binary, &store(), bytes, out.buffer().size());
    // The bytes are the same ones that were read without error above. Only the version reported
    // for the type differs, so the refusal can come from nothing else.
    old.set_stored_versions(&versions);
    ZVLdrWit refused;
    refused.stream(old);
    EXPECT_FALSE(old.ok());
}

TEST_F(ZVLdrWitTest, AVersionOneLineTurnsItsPointsRoundAndTakesItsColoursFromTheOldRecords) {
    // The leader has no record of its own in the old layout and takes the witness's colour, while
    // the arrowhead keeps its own. Component attributes are switched on as soon as one of the two
    // records has values that are not inherited, and stay off when both inherit everything.
    struct Case {
        const char* name;
        bool witnessInherited, arrowInherited;
        unsigned char witnessColour, leaderColour, arrowColour;
        bool components;
    } cases[] = {
        {"own colours and pens", false, false, 12, 12, 9, true},
        {"everything inherited", true, true, 255, 255, 255, false},
        {"only the witness inherited", true, false, 255, 255, 9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entity part as a line writes it, then the old layout by hand.
        ZVLdrWit* model = Leader(0);
        g_stream out(g_stream::file, g_encoding::binary, &store());
        // The qualified call bypasses the override and writes just the entity part, after which
        // the old fields can be added by hand.
        model->ZVEntity::stream(out);
        bool flag = true;
        out << flag;
        unsigned char colour = 12, style = 2, width = 3, pen = 4, arrowColour = 9, arrowPen = 5;
        bool no = false, inheritW = c.witnessInherited, inheritA = c.arrowInherited;
        // Four values, then one inherited flag for each in the same order. The arrowhead's record
        // further down has the same form.
        out << colour << style << width << pen << inheritW << no << no << inheritW;
        // The old layout runs from the far end to the tip, so the tip is the last point here and
        // must be the first after the read.
        g_array<ZVCoord> points{{10, 0, 0}, {4, 2, 0}, {1, 0, 0}, {0, 0, 0}};
        // Segment 2 joins (1, 0, 0) to the tip. When n points are turned round, segment i becomes
        // n - 2 - i, here 4 - 2 - 2 = 0, so the blank stays next to the arrowhead.
        g_array<int> blanks{2};
        points.stream(out);
        blanks.stream(out);
        out << arrowColour << style << width << arrowPen << inheritA << no << no << inheritA;
        ZVCoord tip(0, 0, 0);
        bool displayed = true;
        unsigned char arrowStyle = 6;
        double angle = 3.0, height = 0.5;
        out << tip << displayed << arrowStyle << angle << height;
        g_ptr<ZVLocation> none1, none2;
        g_ptr<ZVDispView> view;
        std::uint32_t viewNumber = 2;
        out << none1 << none2 << view << viewNumber;

        const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVLdrWit::Type, 1}};
        g_stream in(g_stream::file, g_encoding::binary, &store(),
                    reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
        in.set_stored_versions(&versions);
        ZVLdrWit back;
        back.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
        // Reading without an error is not enough: a field skipped by the reader would leave bytes
        // behind and put whatever follows in the stream out of step.
        EXPECT_TRUE(in.at_end());
        EXPECT_EQ(std::vector<ZVCoord>(back.GetLeader().GetPoints().begin(), back.GetLeader().GetPoints().end()),
                  (std::vector<ZVCoord>{{0, 0, 0}, {1, 0, 0}, {4, 2, 0}, {10, 0, 0}}));
        // Four points: the blank third segment becomes the first.
        EXPECT_EQ(std::vector<int>(back.GetLeader().GetBlanks().begin(), back.GetLeader().GetBlanks().end()),
                  std::vector<int>{0});
        EXPECT_EQ(back.GetWitnessColor(), c.witnessColour);
        EXPECT_EQ(back.GetLeaderColor(), c.leaderColour);
        EXPECT_EQ(back.GetArrowColor(), c.arrowColour);
        EXPECT_EQ(back.GetUseComponentAttributes(), c.components);
        // Both records carry a width of 3, but the old width is not taken over.
        EXPECT_EQ(back.GetLeaderWidth(), 255);
        EXPECT_EQ(back.GetArrowWidth(), 255);
        EXPECT_TRUE(back.IsArrowheadDisplayed());
        EXPECT_EQ(back.GetArrowStyle(), 6);
        // The stored angle is kept as it was. Aiming the arrow again along the first segment would
        // give pi instead of 3.0.
        EXPECT_DOUBLE_EQ(back.GetLeader().GetArrowhead().GetAngle(), 3.0);
        EXPECT_EQ(back.GetHeight(), 0.5);
        EXPECT_EQ(back.GetDispViewNumber(), 2u);
    }
}

TEST_F(ZVLdrWitTest, AnArcLeaderStreamsTransformsAndKeepsItsStyle) {
    ZVTextAttrib a;
    a.arrowStyle = 3;
    a.arrowHeight = 0.25;
    a.leader.colour = 70;  // out of the palette: the line's own
    a.leader.pen = 2;
    ZVLeaderArc arc(ZVWitnessArc(ZVCoord(1, 0, 0), 2.0, 0.5, 1.0), ZVArrowhead(ZVCoord(3, 0, 0), 1.5));
    auto* w = Add(store().create<ZVLdrWitArc>(nullptr, a, ZVMatrix(), nullptr, arc, true));
    EXPECT_EQ(w->GetLeaderColor(), 255);
    EXPECT_EQ(w->GetLeaderPen(), 2);
    // The call reports success, but the net style stays 1. The arrow style is a separate value and
    // does change, as the next lines show.
    EXPECT_EQ(w->SetStyle(3), 0);
    EXPECT_EQ(w->GetNetStyle(), 1);
    w->SetArrowStyle(7);
    EXPECT_EQ(w->GetArrowStyle(), 7);

    g_stream out(g_stream::file, g_encoding::binary, &store());
    w->stream(out);
    ZVLdrWitArc back;
    {
        g_stream in(g_stream::file, g_encoding::binary, &store(),
                    reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
        back.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
    }
    EXPECT_EQ(back.GetLeader(), w->GetLeader());
    EXPECT_EQ(back.GetArrowStyle(), 7);
    EXPECT_EQ(back.GetHeight(), 0.25);
    // The bytes have just been read without error, so the version alone causes the refusal. The
    // arc line counts its versions separately: 2 is accepted for the straight line but not here.
    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVLdrWitArc::Type, 2}};
    g_stream other(g_stream::file, g_encoding::binary, &store(),
                   reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
    other.set_stored_versions(&versions);
    ZVLdrWitArc refused;
    refused.stream(other);
    EXPECT_FALSE(other.ok());

    ZVMatrix twice;
    twice.SetScale(2.0);
    // The scale goes into the geometry and not into the placement. Radius 2 becomes 4, the centre
    // moves from x = 1 to 2 and the tip from 3 to 6, while the matrix stays the identity. Leaving
    // the factor in the matrix as well would apply it twice.
    ASSERT_EQ(w->XForm(twice, ZVS::Scale, nullptr, nullptr), 0);
    EXPECT_DOUBLE_EQ(w->GetLeader().GetRadius(), 4.0);
    EXPECT_EQ(w->GetLeader().GetCenter(), ZVCoord(2, 0, 0));
    EXPECT_EQ(w->GetLeader().GetTip(), ZVCoord(6, 0, 0));
    EXPECT_TRUE(w->GetMatrix().IsIdentity());
}

TEST_F(ZVLdrWitTest, StyleAndWidthAreAlwaysOne) {
    ZVLdrWit* w = Leader(0);
    EXPECT_EQ(w->SetStyle(4), 0);
    EXPECT_EQ(w->SetWidth(3), 0);
    ZVEntityAttrib a;
    a.basic.style = 5;
    a.basic.width = 6;
    // The setters above accept other values without an error, and this is another way in, through
    // the whole attribute set. None of them may show in the net attributes.
    w->SetAttrib(a);
    ZVBasicAttrib net;
    w->GetNetAttrib(net);
    EXPECT_EQ(net.style, 1);
    EXPECT_EQ(net.width, 1);
    EXPECT_EQ(w->GetNetStyle(), 1);
}

TEST_F(ZVLdrWitTest, EditShowsTheGenericSheetAndKeepsItsChangesAfterOK) {
    ZVLdrWit* w = Leader(0);
    doc.NoteState();
    int shown = 0;
    // Stands in for the dialog: it changes the colour as a user would and returns true for OK. The
    // null page means that the line adds no property page of its own to the generic sheet.
    ZVEntityEditSheet::SetRunner([&](ZVEntity& e, ZVPropertyPage* page, bool) {
        ++shown;
        EXPECT_EQ(page, nullptr);
        e.SetColor(7);
        return true;
    });
    EXPECT_EQ(w->Edit(ZVCoord()), static_cast<Events>(0));
    // The runner is set on the class, not on one sheet, and it refers to the local counter. It has
    // to be removed before the test ends, or a later edit would call it with that counter gone.
    ZVEntityEditSheet::SetRunner(nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(w->GetColor(), 7);
    EXPECT_TRUE(doc.CanUndoRedo(true));
}

}  // namespace

// A line placed away from the world origin and turned: a scale about a point, uniform or not, must
// carry every point of the leader to where the transform sends its world point.
TEST_F(ZVLdrWitTest, ANonRigidTransformMovesThePointsWhereTheWorldPointsGo) {
    // A quarter turn, then (5, 7).
    const double placed[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
    // The matrices keep their translation in the last row. Doubling about (1, 1) therefore needs
    // -1 there, as 2 * 1 - 1 = 1 keeps that point in place, and doubling x about 3 needs -3.
    struct Case {
        const char* name;
        ZVS::XFormType type;
        double m[16];
    } cases[] = {
        {"twice about (1, 1)", ZVS::Scale, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, -1, -1, 0, 1}},
        {"twice along x about (3, 0)", ZVS::NonUniform, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVTextAttrib a;
        a.arrowHeight = 2.0;
        ZVLeader leader(g_array<ZVCoord>{{0, 0, 0}, {10, 0, 0}, {10, 4, 0}}, ZVArrowhead());
        leader.AlignArrow();
        ZVLdrWit* w = Add(store().create<ZVLdrWit>(nullptr, a, ZVMatrix(16, placed), nullptr, leader, true));
        const ZVMatrix m(16, c.m);
        std::vector<ZVCoord> want;
        // The targets must be taken before the transform changes the line. The local point (10, 4)
        // lies at (1, 17) in the world, so the first case sends it to (1, 33) and the second to
        // (-1, 17). In the second case the doubling acts along the line's local y, because the
        // line is turned by a quarter.
        for (const ZVCoord& p : w->GetLeader().GetPoints()) {
            ZVCoord world = p;
            w->ToWorld(world);
            m.Multiply(world);
            want.push_back(world);
        }
        ASSERT_EQ(w->XForm(m, c.type, nullptr, nullptr), 0);
        ASSERT_EQ(w->GetLeader().GetNumPoints(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            ZVCoord got = w->GetLeader().GetPoint(i);
            // Comparing in world coordinates leaves open how the line shares the change between
            // its points and its matrix. What counts is where the two together put each point.
            w->ToWorld(got);
            EXPECT_NEAR((got - want[i]).Magnitude(), 0.0, 1e-9)
                << "point " << i << ": " << got.x() << " " << got.y() << " want " << want[i].x() << " "
                << want[i].y();
        }
    }
}
