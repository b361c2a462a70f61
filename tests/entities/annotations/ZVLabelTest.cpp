// Labels: where the shelf goes (side, shared start and elbow, which a surface-texture symbol leaves
// alone), leaders made for surplus locations, leaders that follow their locations and keep their
// point when the location's entity goes, the gap under an arrowhead set back from its tip, the
// transforms that carry the leaders, the stream of both versions and the LABEL statement.
#include "entities/annotations/ZVLabel.h"

#include "display/ZVFontManager.h"
#include "entities/annotations/ZVSurfaceTexture.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVStdioFile.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Expected offsets below are multiples of this height: a gap of kH / 2 is 1 unit and a shelf of 2
// * kH is 4 units.
constexpr double kH = 2.0;  // character height of the labels here

// Fixture for the label tests. Labels are put into the part through Add, while locations are only
// created in the store and then handed to a label, which becomes their parent.
class ZVLabelTest : public ZVPartTestFixture {
protected:
    // The shelf start and elbow are static, so a value set by one test would shift the shelves of
    // labels laid out in the next. They go back to 0 and 2 before the base fixture is torn down.
    void TearDown() override {
        ZVLabel::SetLdrWitnessStart(0);
        ZVLabel::SetLdrWitnessElbow(2);
        ZVPartTestFixture::TearDown();
    }
    // Side 0 puts the shelf right of the text, 1 left, and 2 lets the tip decide. The default
    // arrow style 1 gives leaders of two points; styles 6 and 8 add a third behind the arrowhead.
    static ZVNoteAttrib Attrib(unsigned char side, unsigned char arrowStyle = 1) {
        ZVNoteAttrib a;
        a.height = kH;
        a.aspect = 0.5;
        a.font = "Box";
        a.leaderSide = side;
        a.arrowStyle = arrowStyle;
        return a;
    }
    // Makes the label "AB" with one leader for each tip and no locations. The matrix is the
    // identity, so tips and text box are in the same coordinates as the world. The second point,
    // one unit off the tip, only gives the leader a direction: the layout replaces it, and the
    // leader ends at the shelf.
    ZVLabel* Label(unsigned char side, const std::vector<ZVCoord>& tips = {}, unsigned char arrowStyle = 1) {
        g_array<ZVLeader> leaders;
        for (const ZVCoord& tip : tips) {
            ZVLeader leader(g_array<ZVCoord>{tip, tip + ZVCoord(1, 1, 0)}, ZVArrowhead());
            // The arrowhead is default-made and knows nothing of the points yet, so it is aligned
            // before the leader is copied into the array.
            leader.AlignArrow();
            leaders.push_back(leader);
        }
        return Add(store().create<ZVLabel>(nullptr, Attrib(side, arrowStyle), ZVMatrix(), zv_string("AB"),
                                           nullptr, ZVWitness(), leaders, std::vector<ZVLocation*>(),
                                           nullptr));
    }
    // The end of a line as a location the label follows.
    ZVEndEntLoc* LineEnd(ZVLine* line) {
        // The argument 1 picks the line's end, not its start: for a line from (0, 0, 0) to (8, 0,
        // 0) the location gives (8, 0, 0).
        return store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    }
    // Compares by distance, so a small error in any coordinate counts, and prints the point that
    // was found along with the name of the check.
    static void ExpectNear(const ZVCoord& got, const ZVCoord& want, const std::string& what) {
        EXPECT_NEAR((got - want).Magnitude(), 0.0, 1e-9)
            << what << ": " << got.x() << " " << got.y() << " " << got.z();
    }
};

TEST_F(ZVLabelTest, TheShelfGoesBesideTheTextOnTheLeadersSide) {
    struct Case {
        const char* what;
        // A fixed side wins over the tip: the "left" case has its tip at x = 30, right of the
        // text, and still expects the shelf on the left. Only side 2 looks at where the tip lies.
        unsigned char side;
        std::vector<ZVCoord> tips;
        bool right;
    } cases[] = {
        {"automatic without leaders: left", 2, {}, false},
        {"right", 0, {}, true},
        {"left", 1, {{30, 0, 0}}, false},
        {"automatic, tip right of the middle", 2, {{30, -5, 0}}, true},
        {"automatic, tip left of the middle", 2, {{-30, -5, 0}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLabel* label = Label(c.side, c.tips);
        ZVCoord ul, ur, ll, lr;
        label->GetTextBox(ul, ur, ll, lr);
        const ZVWitness& shelf = label->GetWitness();
        ASSERT_EQ(shelf.GetNumPoints(), 2u);
        // The shelf lies half a character height below the top of the box, level with the middle
        // of the first text line.
        const double y = ul.y() - kH / 2;
        if (c.right) {
            // With a height of 2 the shelf runs from 1 to 5 units right of the box; the left case
            // mirrors this from the upper-left corner.
            ExpectNear(shelf.GetPoint(0), {lr.x() + kH / 2, y, 0}, "start half a height right of the box");
            ExpectNear(shelf.GetPoint(1), {lr.x() + kH / 2 + 2 * kH, y, 0}, "two heights long");
        } else {
            ExpectNear(shelf.GetPoint(0), {ul.x() - kH / 2, y, 0}, "start half a height left of the box");
            ExpectNear(shelf.GetPoint(1), {ul.x() - kH / 2 - 2 * kH, y, 0}, "two heights long");
        }
        // Cases without tips have no leaders, so the body runs only where a tip was given, and
        // those cases give exactly one.
        for (const ZVLeader& leader : label->GetLeaders()) {
            ExpectNear(leader.GetPoint(0), c.tips[0], "the leader starts at its tip");
            ExpectNear(leader.GetPoint(leader.GetNumPoints() - 1), shelf.GetPoint(1),
                       "and ends at the shelf's end");
        }
    }
}

// The shared start and elbow change every label laid out afterwards; a label made with the plain
// constructor sets them back, and a surface-texture symbol, which does not use them, leaves them.
TEST_F(ZVLabelTest, TheSharedShelfValuesAndTheSurfaceTextureLeavesThemAlone) {
    // Laid out with the default start and elbow. The setters are static and name no label, so
    // BuildLeaders is called afterwards to lay this one out again with the new values.
    ZVLabel* first = Label(0);
    ZVLabel::SetLdrWitnessStart(1);
    ZVLabel::SetLdrWitnessElbow(3);
    first->BuildLeaders();
    ZVCoord ul, ur, ll, lr;
    first->GetTextBox(ul, ur, ll, lr);
    // The start value is added to the fixed half height: (1 + 0.5) * 2 = 3 units from the box. The
    // elbow adds 3 * 2 = 6, so the shelf ends 9 units out, which is 4.5 heights.
    ExpectNear(first->GetWitness().GetPoint(0), {lr.x() + 1.5 * kH, ul.y() - kH / 2, 0},
               "start 1 + 0.5 heights");
    ExpectNear(first->GetWitness().GetPoint(1), {lr.x() + 4.5 * kH, ul.y() - kH / 2, 0}, "elbow 3 heights");

    // Made only for its side effect on the shared values, which go from 1 and 3 back to 0 and 2.
    Add(store().create<ZVLabel>(nullptr, Attrib(0), ZVMatrix(), zv_string("x"), nullptr, nullptr));
    EXPECT_EQ(ZVLabel::GetLdrWitnessStart(), 0.0);
    EXPECT_EQ(ZVLabel::GetLdrWitnessElbow(), 2.0);

    ZVSurfaceTexture::Texts texts;
    texts.maxRoughness = "3.2";
    Add(store().create<ZVSurfaceTexture>(nullptr, Attrib(0), ZVMatrix(), nullptr, nullptr));
    EXPECT_EQ(ZVLabel::GetLdrWitnessStart(), 0.0);
    EXPECT_EQ(ZVLabel::GetLdrWitnessElbow(), 2.0);
    Add(store().create<ZVSurfaceTexture>(Attrib(0), ZVMatrix(), 3, 1, 0, 0.0, texts, nullptr, nullptr,
                                         nullptr));
    EXPECT_EQ(ZVLabel::GetLdrWitnessStart(), 0.0);
    EXPECT_EQ(ZVLabel::GetLdrWitnessElbow(), 2.0);
    // The getters alone would not show what the layout uses, so one more label is laid out and its
    // shelf must start 1 unit from the box again.
    ZVLabel* after = Label(0);
    after->GetTextBox(ul, ur, ll, lr);
    ExpectNear(after->GetWitness().GetPoint(0), {lr.x() + kH / 2, ul.y() - kH / 2, 0},
               "a later label as before");
}

TEST_F(ZVLabelTest, SurplusLocationsGetLeadersThatPointAtThem) {
    ZVLine* a = Line({0, 0, 0}, {8, 0, 0});
    ZVLine* b = Line({0, 0, 0}, {-6, -9, 0});
    // No leaders yet: the new ones are made from the shelf's end.
    ZVLabel* bare = Label(0);
    bare->AppendLocation(LineEnd(a));
    bare->AppendLocation(LineEnd(b));
    // BuildLeaders pairs leaders and locations by index and makes a leader for each location that
    // has none, here two from nothing.
    bare->BuildLeaders();
    ASSERT_EQ(bare->GetNumLeaders(), 2u);
    ExpectNear(bare->GetLeader(0).GetTip(), {8, 0, 0}, "first leader");
    ExpectNear(bare->GetLeader(1).GetTip(), {-6, -9, 0}, "second leader");
    // The label has taken the location over as its child.
    EXPECT_EQ(bare->GetLocation(1)->Parent(), bare);

    // One leader, two locations: the second leader is a copy of the first, then follows its own.
    ZVLabel* one = Label(0, {{20, 20, 0}}, 6);
    // A null location holds the place of leader 0, which therefore follows nothing and stays at
    // (20, 20, 0). Without it the line's end would be paired with leader 0 and no second leader
    // would be needed.
    one->AppendLocation(nullptr);
    one->AppendLocation(LineEnd(b));
    one->BuildLeaders();
    ASSERT_EQ(one->GetNumLeaders(), 2u);
    ExpectNear(one->GetLeader(0).GetTip(), {20, 20, 0}, "the first keeps its tip");
    ExpectNear(one->GetLeader(1).GetTip(), {-6, -9, 0}, "the copy points at its location");
    EXPECT_EQ(one->GetLeader(1).GetNumPoints(), 3u) << "tip, attachment behind the arrowhead, shelf end";
}

TEST_F(ZVLabelTest, ALeaderFollowsItsLocationAndKeepsItsPointWhenTheEntityGoes) {
    ZVLine* line = Line({0, 0, 0}, {8, 0, 0});
    ZVLabel* label = Label(2);
    // The tip (1, 1, 0) does not survive: AddLeader moves it to the point the location gives, (8,
    // 0, 0).
    ZVLeader leader(g_array<ZVCoord>{{1, 1, 0}, {2, 2, 0}}, ZVArrowhead());
    label->AddLeader(leader, LineEnd(line));
    ASSERT_EQ(label->GetNumLeaders(), 1u);
    ASSERT_NE(label->GetLocation(0), nullptr);
    ExpectNear(label->GetLeader(0).GetTip(), {8, 0, 0}, "on the line's end");

    // Nothing is called on the label here; moving the line is enough to carry the tip from (8, 0,
    // 0) to (12, 4, 0).
    line->SetEnd(ZVCoord(12, 4, 0));
    ExpectNear(label->GetLeader(0).GetTip(), {12, 4, 0}, "after the line moved");

    // With the line gone the location can no longer be worked out. Update then drops it but leaves
    // the leader and its last tip, and the null keeps index 0 taken so later leaders still match
    // their locations.
    g_forget(line);
    label->Update(nullptr);
    ExpectNear(label->GetLeader(0).GetTip(), {12, 4, 0}, "where it pointed last");
    EXPECT_EQ(label->GetLocation(0), nullptr) << "the location is dropped";
    EXPECT_EQ(label->GetNumLeaders(), 1u);

    // A fixed point gives its point and is not kept.
    auto* fixed = store().create<ZVLocation>(ZVCoord(3, -4, 0), nullptr, nullptr);
    ZVLeader second(g_array<ZVCoord>{{0, 0, 0}, {1, 0, 0}}, ZVArrowhead());
    // The label reads the point (3, -4, 0) once and lets the location go, so a caller must not go
    // on using a fixed location after passing it in.
    label->AddLeader(second, fixed);
    ASSERT_EQ(label->GetNumLeaders(), 2u);
    ExpectNear(label->GetLeader(1).GetTip(), {3, -4, 0}, "the fixed point's");
    EXPECT_EQ(label->GetLocation(1), nullptr);
    EXPECT_TRUE(fixed->is_ghost()) << "nothing is left of the fixed point";
}

// Undo takes a new leader and its location away; redo brings both back, still following the line.
TEST_F(ZVLabelTest, UndoAndRedoOfALeaderWithItsLocation) {
    ZVLine* line = Line({0, 0, 0}, {8, 0, 0});
    ZVLabel* label = Label(0);
    // Closes the step that made the line and the label, so that the one Undo below takes back only
    // the leader and the label itself stays usable.
    doc.NoteState();
    ZVLeader leader(g_array<ZVCoord>{{1, 1, 0}, {2, 2, 0}}, ZVArrowhead());
    label->AddLeader(leader, LineEnd(line));
    doc.NoteState();
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(label->GetNumLeaders(), 0u);
    EXPECT_EQ(label->GetNumLocations(), 0u);
    ASSERT_TRUE(doc.Redo());
    ASSERT_EQ(label->GetNumLeaders(), 1u);
    ASSERT_NE(label->GetLocation(0), nullptr);
    // Finding the location again is not enough: moving the line shows that the link from the line
    // to the leader was restored too.
    line->SetEnd(ZVCoord(5, 5, 0));
    ExpectNear(label->GetLeader(0).GetTip(), {5, 5, 0}, "following the line after the redo");
}

// Removing a leader takes its location away; the later leaders keep theirs.
TEST_F(ZVLabelTest, RemovingALeaderKeepsTheOthersLocations) {
    ZVLine* lines[3] = {Line({0, 0, 0}, {8, 0, 0}), Line({0, 0, 0}, {0, 8, 0}), Line({0, 0, 0}, {-8, 0, 0})};
    ZVLabel* label = Label(0);
    // The pointers are kept to tell afterwards which location was dropped and which ones moved
    // down.
    std::vector<ZVLocation*> locations;
    for (ZVLine* line : lines) {
        ZVLeader leader(g_array<ZVCoord>{{1, 1, 0}, {2, 2, 0}}, ZVArrowhead());
        locations.push_back(LineEnd(line));
        label->AddLeader(leader, locations.back());
    }
    // Leaders and locations must close up together: old index 1 becomes 0 and old index 2 becomes
    // 1. If only one of the two lists shifted, a leader would follow its neighbour's line.
    label->RemoveLeader(0);
    EXPECT_TRUE(locations[0]->is_ghost());
    ASSERT_EQ(label->GetNumLeaders(), 2u);
    ASSERT_EQ(label->GetNumLocations(), 2u);
    EXPECT_EQ(label->GetLocation(0), locations[1]);
    EXPECT_EQ(label->GetLocation(1), locations[2]);
    EXPECT_FALSE(locations[1]->is_ghost());
    EXPECT_FALSE(locations[2]->is_ghost());
    // The third line now belongs to leader 1, so moving it checks the pairing after the shift and
    // not just the stored pointers.
    lines[2]->SetEnd(ZVCoord(-3, -3, 0));
    ExpectNear(label->GetLeader(1).GetTip(), {-3, -3, 0}, "the last leader still follows its line");
}

TEST_F(ZVLabelTest, AnArrowheadSetBackFromItsTipLeavesItsSegmentUndrawn) {
    struct Case {
        unsigned char style;
        unsigned points;
        // Indices of undrawn segments, where segment i joins points i and i + 1. For styles 6 and
        // 8 the points are tip, attachment and shelf end, so blank 0 is the stretch covered by the
        // arrowhead.
        std::vector<int> blanks;
    } cases[] = {{1, 2, {}}, {3, 2, {}}, {6, 3, {0}}, {8, 3, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        ZVLabel* label = Label(0, {{30, -10, 0}}, c.style);
        const ZVLeader& leader = label->GetLeader(0);
        EXPECT_EQ(leader.GetNumPoints(), c.points);
        EXPECT_EQ(std::vector<int>(leader.GetBlanks().begin(), leader.GetBlanks().end()), c.blanks);
        ExpectNear(leader.GetPoint(0), {30, -10, 0}, "the tip");
    }
}

// Lines under text underline the text, lower the box's bottom by an eighth of the height and run
// the shelf along the underline from the box's lower-left corner.
TEST_F(ZVLabelTest, LinesUnderTextRunTheShelfAlongTheUnderline) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    ZVLabel* label = Label(0, {{30, -10, 0}});
    ZVCoord ul, ur, ll, lr;
    label->GetTextBox(ul, ur, ll, lr);
    // Kept from before the underline, because the box's bottom then drops by 2 / 8 = 0.25 while
    // the shelf stays at this height. The shelf is therefore checked against this value and not
    // against the new ll.y().
    const double bottom = ll.y();
    label->SetLinesUnderText(true);
    EXPECT_TRUE(label->HasLinesUnderText());
    EXPECT_TRUE(label->GetUnderlined());
    label->GetTextBox(ul, ur, ll, lr);
    EXPECT_DOUBLE_EQ(ll.y(), bottom - kH / 8);
    EXPECT_DOUBLE_EQ(lr.y(), bottom - kH / 8);
    const ZVWitness& shelf = label->GetWitness();
    ASSERT_EQ(shelf.GetNumPoints(), 2u);
    ExpectNear(shelf.GetPoint(0), {ll.x(), bottom, 0}, "from the lower-left corner");
    // The shelf runs 4 units to the left although the label's side is 0 and the tip lies to the
    // right: with lines under the text the side does not choose the direction.
    ExpectNear(shelf.GetPoint(1), {ll.x() - 2 * kH, bottom, 0}, "two heights along");
    const ZVLeader& first = label->GetLeader(0);
    ExpectNear(first.GetPoint(0), {30, -10, 0}, "the first leader keeps its tip");
    ExpectNear(first.GetTip(), {30, -10, 0}, "and its arrowhead there");
    // The shelf has moved from beside the text to under it, so the leader's last point has to be
    // laid out again while its tip stays.
    ExpectNear(first.GetPoint(first.GetNumPoints() - 1), shelf.GetPoint(1), "and meets the underline's end");
    label->SetLinesUnderText(false);
    label->GetTextBox(ul, ur, ll, lr);
    EXPECT_DOUBLE_EQ(ll.y(), bottom) << "the box as before";
    ZVFontManager::Terminate();
}

TEST_F(ZVLabelTest, AScaleCarriesTheShelfAndLeadersWithTheText) {
    ZVLabel* label = Label(0, {{30, -10, 0}});
    ZVMatrix scale;
    // Twice the size about the origin. The translation sits in the last four values, here zero.
    const double v[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    scale = v;
    ASSERT_EQ(label->XForm(scale, ZVS::Scale, nullptr, nullptr), 0);
    // Taken to the world before comparing, so the check holds however the label shares the scale
    // between its matrix and its points: (30, -10) must come out as (60, -20).
    ZVCoord tip = label->GetLeader(0).GetTip();
    label->ToWorld(tip);
    ExpectNear(tip, {60, -20, 0}, "the tip in the world");
    // The arrowhead's tip and the leader's first point are held separately, so a transform could
    // carry one and miss the other; both are checked.
    ZVCoord end = label->GetLeader(0).GetPoint(0);
    label->ToWorld(end);
    ExpectNear(end, {60, -20, 0}, "the leader's first point in the world");
}

// Placed away from the origin and turned, the tip still lands where the transform sends it.
TEST_F(ZVLabelTest, APlacedLabelsTipGoesWhereTheTransformSendsIt) {
    // A quarter turn, then (5, 7).
    const double placed[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 7, 0, 1};
    struct Case {
        const char* name;
        ZVS::XFormType type;
        // The translation keeps the named centre in place: for doubling about (1, 1), 2 * 1 - 1 =
        // 1. The second case stretches along the world's x, which after the quarter turn is the
        // label's own y direction, so the stretch has to be turned into the label's coordinates.
        double m[16];
    } cases[] = {
        {"twice about (1, 1)", ZVS::Scale, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, -1, -1, 0, 1}},
        {"twice along x about (3, 0)", ZVS::NonUniform, {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -3, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVLeader leader(g_array<ZVCoord>{{30, -10, 0}, {31, -9, 0}}, ZVArrowhead());
        leader.AlignArrow();
        ZVLabel* label = Add(store().create<ZVLabel>(
            nullptr, Attrib(0), ZVMatrix(16, placed), zv_string("AB"), nullptr, ZVWitness(),
            g_array<ZVLeader>{leader}, std::vector<ZVLocation*>(), nullptr));
        const ZVMatrix m(16, c.m);
        // Worked out before XForm changes the label. From (15, 37) the first case gives (29, 73)
        // and the second (27, 37).
        ZVCoord want = label->GetLeader(0).GetTip();
        label->ToWorld(want);
        m.Multiply(want);
        ASSERT_EQ(label->XForm(m, c.type, nullptr, nullptr), 0);
        ZVCoord tip = label->GetLeader(0).GetTip();
        label->ToWorld(tip);
        ExpectNear(tip, want, "the arrowhead");
        ZVCoord first = label->GetLeader(0).GetPoint(0);
        label->ToWorld(first);
        ExpectNear(first, want, "the leader's first point");
    }
}

// Version 1 stored each leader from the shelf to the tip; reading it turns them round.
TEST_F(ZVLabelTest, BothStreamVersionsRead) {
    // Style 6 gives three points and a blank segment, so both the turned order and the renumbered
    // blank can be seen.
    ZVLabel* label = Label(0, {{30, -10, 0}}, 6);
    label->SetLinesUnderText(false);
    const ZVLeader written = label->GetLeader(0);
    ASSERT_EQ(written.GetNumPoints(), 3u);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    label->stream(out);
    // Points into the buffer of `out`, which must stay alive and unchanged while both readers
    // below use it.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out.buffer().data());

    ZVLabel current;
    g_stream in(g_stream::file, g_encoding::binary, &store(), bytes, out.buffer().size());
    current.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(current.GetLeader(0), written);
    EXPECT_EQ(current.GetWitness(), label->GetWitness());

    // The same bytes are read once more, declared as version 1 for the label, so any difference
    // from `current` comes from the conversion. The map has to be set before the label is read.
    const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVLabel::Type, 1}};
    ZVLabel old;
    g_stream in1(g_stream::file, g_encoding::binary, &store(), bytes, out.buffer().size());
    in1.set_stored_versions(&versions);
    old.stream(in1);
    ASSERT_TRUE(in1.ok()) << in1.error();
    const ZVLeader& turned = old.GetLeader(0);
    ASSERT_EQ(turned.GetNumPoints(), 3u);
    EXPECT_EQ(turned.GetPoint(0), written.GetPoint(2));
    EXPECT_EQ(turned.GetPoint(2), written.GetPoint(0));
    // Turning the points round renumbers the segments: with three points, segment 0 becomes 3 - 2
    // - 0 = 1, still the one at the arrowhead's end.
    EXPECT_EQ(std::vector<int>(turned.GetBlanks().begin(), turned.GetBlanks().end()), std::vector<int>{1});

    // A count beyond the bytes refuses the read.
    std::string cut = out.buffer().substr(0, out.buffer().size() - 8);
    ZVLabel damaged;
    g_stream in2(g_stream::file, g_encoding::binary, &store(),
                 reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size());
    damaged.stream(in2);
    EXPECT_FALSE(in2.ok());
}

// A label saved before texts held their components' attributes, built by hand: the shelf and each
// leader carried their own colour and pen (or inherited them), each arrowhead its own colour, pen and
// style, and each leader ran from the shelf to the tip. The label reads them as its leader and arrow
// colours and pens, its arrow style, and leaders from the tip.
TEST_F(ZVLabelTest, AVersionOneLabelTakesItsComponentsColoursAndStyle) {
    // The colour and pen one component carried in the old layout, each with a flag that says to
    // inherit it instead.
    struct Header {
        std::uint8_t colour, pen;
        bool colourInherited, penInherited;
    };
    struct Case {
        const char* name;
        Header line, arrow;
        std::uint8_t style;
        // What the label must report. An inherited value reads as 255 whatever number was stored
        // beside it: the second case stores arrow colour 5 as inherited and pen 4 as its own, and
        // expects 255 and 4.
        std::uint8_t leaderColour, leaderPen, arrowColour, arrowPen;
    } cases[] = {
        {"own colours and pens", {3, 2, false, false}, {5, 4, false, false}, 6, 3, 2, 5, 4},
        {"inherited", {3, 2, true, true}, {5, 4, true, false}, 1, 255, 255, 255, 4},
    };
    // Writes the fields in the old order: colour, two bytes the reader drops, pen, then the four
    // flags with the middle two ignored. Order and widths stand for saved data, so a change here
    // would shift what follows.
    const auto header = [](g_stream& e, const Header& h) {
        std::uint8_t colour = h.colour, dropped = 0, pen = h.pen;
        bool colourInherited = h.colourInherited, ignored = false, penInherited = h.penInherited;
        e << colour << dropped << dropped << pen << colourInherited << ignored << ignored << penInherited;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVLabel* source = Label(0);
        // Used for writing as well as reading. The text type is listed too, so that the note part
        // is also written in its old layout.
        const std::unordered_map<const g_type*, std::uint16_t> versions{{&ZVText::Type, 1},
                                                                        {&ZVLabel::Type, 1}};
        g_stream e(g_stream::file, g_encoding::binary, &store());
        e.set_stored_versions(&versions);
        // The qualified call writes only the note part; the label's own data follows by hand in
        // the old layout.
        source->ZVNote::stream(e);
        bool displayed = true;
        e << displayed;  // the shelf
        header(e, c.line);
        ZVWitness shelf(g_array<ZVCoord>{{-4, 0, 0}, {0, 0, 0}});
        shelf.stream(e, false);
        std::uint32_t count = 2, locations = 0;
        e << count;
        for (std::uint32_t i = 0; i < count; ++i) {  // from the shelf's end to a tip at (30 + i, -10)
            e << displayed;
            header(e, c.line);
            // Segment 0 is blank in the order from the shelf to the tip, so the label read back
            // must show segment 1.
            ZVWitness line(g_array<ZVCoord>{{-4, 0, 0}, {10, -5, 0}, {30.0 + i, -10, 0}}, g_array<int>{0});
            line.stream(e, false);
            header(e, c.arrow);
            ZVCoord tip(30.0 + i, -10, 0);
            std::uint8_t style = c.style;
            double angle = 0.5, unused = 0;
            // The arrowhead's own record follows its header: tip, displayed flag, style, angle and
            // an unused number. The style and angle are checked again on the label after the read.
            e << tip << displayed << style << angle << unused;
        }
        bool under = false;
        // No locations and no lines under the text end the label's data.
        e << locations << under;

        ZVLabel old;
        g_stream in(g_stream::file, g_encoding::binary, &store(),
                    reinterpret_cast<const std::uint8_t*>(e.buffer().data()), e.buffer().size());
        in.set_stored_versions(&versions);
        old.stream(in);
        ASSERT_TRUE(in.ok()) << in.error();
        EXPECT_EQ(old.GetLeaderColor(), c.leaderColour);
        EXPECT_EQ(old.GetLeaderPen(), c.leaderPen);
        EXPECT_EQ(old.GetArrowColor(), c.arrowColour);
        EXPECT_EQ(old.GetArrowPen(), c.arrowPen);
        EXPECT_EQ(old.GetArrowStyle(), c.style);
        EXPECT_EQ(old.GetWitness().GetNumPoints(), 2u);
        ASSERT_EQ(old.GetLeaders().size(), 2u);
        for (std::uint32_t i = 0; i < count; ++i) {
            const ZVLeader& leader = old.GetLeader(i);
            ASSERT_EQ(leader.GetNumPoints(), 3u);
            EXPECT_EQ(leader.GetPoint(0), ZVCoord(30.0 + i, -10, 0)) << "from the tip";
            EXPECT_EQ(leader.GetPoint(2), ZVCoord(-4, 0, 0));
            EXPECT_EQ(std::vector<int>(leader.GetBlanks().begin(), leader.GetBlanks().end()),
                      std::vector<int>{1});
            EXPECT_EQ(leader.GetTip(), ZVCoord(30.0 + i, -10, 0));
            EXPECT_DOUBLE_EQ(leader.GetArrowhead().GetAngle(), 0.5);
        }
        EXPECT_EQ(std::string(old.GetText()), "AB") << "the text part as written";
    }
}

TEST_F(ZVLabelTest, TheLabelStatementIsFixedText) {
    ZVNoteAttrib a = Attrib(0, 6);
    // The quotes in the font name, and the quotes and line break in the text, check that strings
    // are escaped in the statement.
    a.font = "Mono \"B\"";
    a.height = 2.75;
    ZVLeader leader(g_array<ZVCoord>{{30, -10, 0}, {31, -9, 0}}, ZVArrowhead());
    leader.AlignArrow();
    auto* label = Add(store().create<ZVLabel>(nullptr, a, ZVMatrix(), zv_string("Say \"hi\"\nnow"), nullptr,
                                              ZVWitness(), g_array<ZVLeader>{leader},
                                              std::vector<ZVLocation*>(), nullptr));
    const std::string path = dir / "label.zml";
    {
        // The file object goes out of scope before the path is read back, so the output is
        // complete by then.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        // The statements are written and the result is still -1, so here that value does not mean
        // failure.
        EXPECT_EQ(label->Export(&file, 0, 0), -1);
    }
    const std::string out = ZVScratchFolder::ReadFile(path);
    const ZVLeader& l = label->GetLeader(0);
    ASSERT_EQ(l.GetNumPoints(), 3u);
    // The shelf end and the attachment depend on the layout, so they are taken from the label and
    // formatted as the export does; the tip is known and stands as plain text.
    const auto n = [](double v) { return FormatMacroNumber(v, 0); };
    // Points are exported from the shelf to the tip, the reverse of the stored order, as x and y
    // only: three points give the length 3 and six doubles. The height 2.75 and aspect 0.5 come in
    // the last statement.
    const std::string want =
        "STRING $LabelText\n$LabelText = \"Say \\\"hi\\\"\\nnow\"\n"
        "CLEAR anLengths\nINT anLengths[0]\nARRAY anLengths[1] = { 3}\n\n"
        "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[6] = { \\\n\t" +
        n(l.GetPoint(2).x()) + ", " + n(l.GetPoint(2).y()) + ", \\\n\t" + n(l.GetPoint(1).x()) + ", " +
        n(l.GetPoint(1).y()) +
        ", \\\n\t30.0000000000, -10.0000000000}\n\n"
        "LABEL $LabelText, 0, adPoints, anLengths, , , , , 9, " +
        level->GetZVMLLevelName() +
        ", 6, 2, \"Mono \\\"B\\\"\", adTextAtt, anEntAtt\n\n"
        "CLEAR hText\nHENTITY hText\nLASTENT hText\nTEXTEXTRA hText, 6, 2.7500000000, 0.5000000000, 0\n\n";
    const std::size_t at = out.find("STRING $LabelText");
    // Stops here when the text is absent, since substr would throw on npos. The comparison runs to
    // the end of the file, so nothing may follow the last statement, while what comes before the
    // first is left unchecked.
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at), want);
}

}  // namespace
