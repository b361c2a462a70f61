// Centre lines and marks: the picture each type draws, the owned entities a change of type makes
// or drops, ends and marks following their locations (a lost one leaves the last point), undo,
// transforms, and the CENTERLINE statement.
#include "entities/dimensions/ZVCenterLine.h"

#include "core/ZVMath.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/structure/ZVLevel.h"
#include "display/ZVDisplayDB.h"
#include "platform/objstore/g_error.h"
#include "services/ZVStdioFile.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Segment = std::pair<ZVCoord, ZVCoord>;

// Builds centre lines and marks in the fixture's part store and compares what they own by world
// coordinates, so that a test states the picture it expects without regard to how a line stores
// its ends. Fixed makes a centre line from fixed points, ExpectLines checks its owned lines, and
// Exported returns the statement it writes.
class ZVCenterLineTest : public ZVPartTestFixture {
protected:
    // The choice between line and mark rests on which pointer is null: with a second point the
    // radius goes in as null, without one the second point does. Both pointers refer to parameters
    // of this call, so they hold good only until it returns.
    ZVCenterLine* Fixed(ZVS::CenterlineType type, bool absolute, double extension, ZVCoord first,
                        std::optional<ZVCoord> second, double radius = 0.0, const ZVMatrix& m = ZVMatrix()) {
        return Add(store().create<ZVCenterLine>(nullptr, ZVEntityAttrib(), m, type, absolute, extension,
                                                first, second ? &*second : nullptr,
                                                second ? nullptr : &radius));
    }
    // The owned lines' ends in world coordinates.
    static std::vector<Segment> Lines(const ZVCenterLine& c) {
        std::vector<Segment> out;
        for (ZVLine* l : c.GetLines()) out.emplace_back(l->GetWorldStart(), l->GetWorldEnd());
        return out;
    }
    // Order and direction both count: line i must match entry i, start to start and end to end.
    // The size check returns from this helper before got[i] could run past the shorter list, but
    // the calling test carries on.
    static void ExpectLines(const ZVCenterLine& c, const std::vector<Segment>& want) {
        const std::vector<Segment> got = Lines(c);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i));
            EXPECT_NEAR((got[i].first - want[i].first).Magnitude(), 0.0, 1e-12);
            EXPECT_NEAR((got[i].second - want[i].second).Magnitude(), 0.0, 1e-12);
        }
    }
    // The inner scope ends the file object's life before the path is read back. Export is expected
    // to return -1 here, not 0 as XForm and BurstTo do.
    std::string Exported(ZVCenterLine* c) {
        const std::string path = dir / "cl.zml";
        {
            ZVStdioFile file;
            EXPECT_TRUE(file.Open(path).ok());
            EXPECT_EQ(c->Export(&file, 0, 0), -1);
        }
        return ZVScratchFolder::ReadFile(path);
    }
};

// Worked numbers for the table: the aligned line from (0, 0) to (6, 8) is 10 long with direction
// (0.6, 0.8), so a relative 0.1 adds 1 at both ends and gives (-0.6, -0.8) to (6.6, 8.8). The full
// cross at (1, 1) reaches 2 + 0.5 * 2 = 3 from its centre, hence x from 4 to -2.
TEST_F(ZVCenterLineTest, EachTypeDrawsItsPicture) {
    struct Case {
        const char* name;
        ZVS::CenterlineType type;
        // True makes the extension a length in drawing units. False makes it a fraction, of the
        // length for a line and of the radius for a mark.
        bool absolute;
        double extension;
        ZVCoord first;
        // Empty for the marks, which are then built from the radius; set for the lines, whose
        // radius entry of 0 is never passed on by Fixed.
        std::optional<ZVCoord> second;
        double radius;
        // World ends in the order the centre line holds its lines. For the small cross with arms
        // that is the two cross lines first, reaching 0.4 for an extension of 0.5, then four arms
        // from 0.5 out to 2 + 0.5 = 2.5.
        std::vector<Segment> lines;
        bool point;
    } cases[] = {
        {"aligned, relative 0.1 on a 10-long line: 12 long",
         ZVS::CL_Aligned,
         false,
         0.1,
         {0, 0, 0},
         ZVCoord(6, 8, 0),
         0,
         {{{-0.6, -0.8, 0}, {6.6, 8.8, 0}}},
         false},
        {"aligned, absolute 1",
         ZVS::CL_Aligned,
         true,
         1.0,
         {0, 0, 0},
         ZVCoord(10, 0, 0),
         0,
         {{{-1, 0, 0}, {11, 0, 0}}},
         false},
        {"horizontal with the second point above: at the first point's height",
         ZVS::CL_Horizontal,
         true,
         0.5,
         {1, 2, 0},
         ZVCoord(5, 7, 0),
         0,
         {{{0.5, 2, 0}, {5.5, 2, 0}}},
         false},
        {"vertical",
         ZVS::CL_Vertical,
         true,
         0.5,
         {1, 2, 0},
         ZVCoord(5, 7, 0),
         0,
         {{{1, 1.5, 0}, {1, 7.5, 0}}},
         false},
        {"full cross, relative 0.5 on radius 2",
         ZVS::CL_Cross,
         false,
         0.5,
         {1, 1, 0},
         std::nullopt,
         2.0,
         {{{4, 1, 0}, {-2, 1, 0}}, {{1, 4, 0}, {1, -2, 0}}},
         false},
        {"point and arms, radius 1, relative 0.25: arms from 0.25 to 1.25",
         ZVS::CL_PointArms,
         false,
         0.25,
         {0, 0, 0},
         std::nullopt,
         1.0,
         {{{0.25, 0, 0}, {1.25, 0, 0}},
          {{-0.25, 0, 0}, {-1.25, 0, 0}},
          {{0, 0.25, 0}, {0, 1.25, 0}},
          {{0, -0.25, 0}, {0, -1.25, 0}}},
         true},
        {"small cross and arms, absolute 0.5",
         ZVS::CL_CrossArms,
         true,
         0.5,
         {0, 0, 0},
         std::nullopt,
         2.0,
         {{{-0.4, 0, 0}, {0.4, 0, 0}},
          {{0, -0.4, 0}, {0, 0.4, 0}},
          {{0.5, 0, 0}, {2.5, 0, 0}},
          {{-0.5, 0, 0}, {-2.5, 0, 0}},
          {{0, 0.5, 0}, {0, 2.5, 0}},
          {{0, -0.5, 0}, {0, -2.5, 0}}},
         false},
        {"centre point only", ZVS::CL_Point, false, 0.25, {3, 4, 0}, std::nullopt, 1.0, {}, true},
        {"a zero-length line extended by a length stays a point",
         ZVS::CL_Aligned,
         true,
         1.0,
         {2, 2, 0},
         ZVCoord(2, 2, 0),
         0,
         {{{2, 2, 0}, {2, 2, 0}}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVCenterLine* cl = Fixed(c.type, c.absolute, c.extension, c.first, c.second, c.radius);
        ExpectLines(*cl, c.lines);
        // A fatal check, because the block below dereferences the point when one is expected.
        ASSERT_EQ(cl->GetPoint() != nullptr, c.point);
        if (c.point) {
            EXPECT_NEAR((cl->GetPoint()->GetWorldCoord() - c.first).Magnitude(), 0.0, 1e-12);
        }
        // The lines hang under the centre line itself, which is what lets them go and come back
        // with it.
        for (ZVLine* l : cl->GetLines()) EXPECT_EQ(l->Parent(), cl);
    }
}

TEST_F(ZVCenterLineTest, AChangeOfTypeMakesOrDropsTheOwnedEntitiesAndUndoBringsThemBack) {
    ZVCenterLine* cl = Fixed(ZVS::CL_PointArms, false, 0.25, {0, 0, 0}, std::nullopt, 1.0);
    // Closes the undo step that holds the creation. The three changes of type below fall into one
    // later step, so a single Undo goes straight back to the point with arms.
    doc.NoteState();
    // Kept so the same atom can be examined after the centre line has let go of it; a dropped
    // entity becomes a ghost and can still be asked about its state.
    ZVPoint* point = cl->GetPoint();
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(cl->GetStyle(), 1);

    cl->SetType(ZVS::CL_Arms);
    EXPECT_EQ(cl->GetPoint(), nullptr);
    EXPECT_TRUE(point->is_ghost());
    EXPECT_EQ(cl->GetLines().size(), 4u);
    // Six lines are the two of the small cross plus the four arms. Going on to the full cross
    // leaves two, so the test covers both growing and shrinking the set.
    cl->SetType(ZVS::CL_CrossArms);
    EXPECT_EQ(cl->GetLines().size(), 6u);
    cl->SetType(ZVS::CL_Cross);
    EXPECT_EQ(cl->GetLines().size(), 2u);
    // The style moved with the type, from 1 for the point with arms to 3 for the full cross,
    // though nothing here set it directly.
    EXPECT_EQ(cl->GetStyle(), 3);
    doc.NoteState();

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(cl->GetType(), ZVS::CL_PointArms);
    EXPECT_EQ(cl->GetLines().size(), 4u);
    ASSERT_NE(cl->GetPoint(), nullptr);
    EXPECT_EQ(cl->GetStyle(), 1);
    // The coordinates are checked as well as the count, since four lines with the wrong ends would
    // pass a count alone.
    ExpectLines(*cl, {{{0.25, 0, 0}, {1.25, 0, 0}},
                      {{-0.25, 0, 0}, {-1.25, 0, 0}},
                      {{0, 0.25, 0}, {0, 1.25, 0}},
                      {{0, -0.25, 0}, {0, -1.25, 0}}});
}

TEST_F(ZVCenterLineTest, DeletingTheCentreLineDeletesWhatItOwnsAndUndoBringsAllBack) {
    // This line only supplies the location's point. It is not owned, so it must outlive the centre
    // line that refers to it.
    ZVLine* a = Line({0, 0, 0}, {0, 5, 0});
    auto* first = store().create<ZVEndEntLoc>(E(a), true, 1, nullptr, nullptr);
    ZVCenterLine* cl = Add(
        store().create<ZVCenterLine>(nullptr, ZVEntityAttrib(), ZVS::CL_Aligned, false, 0.1, first, nullptr));
    ZVCenterLine* mark = Fixed(ZVS::CL_PointArms, false, 0.25, {0, 0, 0}, std::nullopt, 1.0);
    doc.NoteState();
    // Seven atoms: the location, the mark's point, the one line of the aligned centre line and the
    // mark's four arms. They are collected beforehand because the owners are ghosts by the time
    // they are checked.
    std::vector<GAtom*> owned = {first, mark->GetPoint()};
    for (ZVCenterLine* c : {cl, mark})
        for (ZVLine* l : c->GetLines()) owned.push_back(l);
    ASSERT_EQ(owned.size(), 7u);

    // Both deletions go into one noted state, so one Undo has to restore the two centre lines
    // together with everything they own.
    g_forget(cl);
    g_forget(mark);
    doc.NoteState();
    for (GAtom* atom : owned) EXPECT_TRUE(atom->is_ghost());
    EXPECT_FALSE(a->is_ghost());

    ASSERT_TRUE(doc.Undo());
    for (GAtom* atom : owned) EXPECT_FALSE(atom->is_ghost());
    EXPECT_EQ(cl->GetFirstLocation(), first);
    EXPECT_EQ(mark->GetLines().size(), 4u);
}

TEST_F(ZVCenterLineTest, TheStyleBelongsToTheType) {
    // Starts as a mark, so the change to an aligned line below also covers a type change that has
    // no second point to draw to.
    ZVCenterLine* cl = Fixed(ZVS::CL_PointArms, false, 0.1, {0, 0, 0}, std::nullopt, 1.0);
    cl->SetType(ZVS::CL_Aligned);
    EXPECT_EQ(cl->GetStyle(), 3);
    ZVEntityAttrib a;
    a.basic.colour = 5;
    a.basic.style = 2;
    // The attributes are taken apart: colour 5 is accepted, while style 2 gives way to the 3 that
    // the type dictates.
    cl->SetAttrib(a);
    EXPECT_EQ(cl->GetStyle(), 3);
    EXPECT_EQ(cl->GetColor(), 5);
    // Returns 0, as a success would, yet the style stays at 3. A caller can't tell from the result
    // that the request had no effect.
    EXPECT_EQ(cl->SetStyle(2), 0);
    EXPECT_EQ(cl->GetStyle(), 3);
    // An extension that is not finite is turned down and the old 0.1 stays, which keeps infinite
    // ends out of the owned lines.
    cl->SetExtension(std::numeric_limits<double>::infinity());
    EXPECT_EQ(cl->GetExtension(), 0.1);
}

TEST_F(ZVCenterLineTest, EndsFollowTheirLocationsAndALostOneLeavesTheLastPoint) {
    ZVLine* a = Line({0, 0, 0}, {0, 5, 0});
    ZVLine* b = Line({10, 0, 0}, {10, 5, 0});
    // With these arguments the location reads the start of its line, as the SetStart calls below
    // show by moving the ends.
    auto* first = store().create<ZVEndEntLoc>(E(a), true, 1, nullptr, nullptr);
    auto* second = store().create<ZVEndEntLoc>(E(b), true, 1, nullptr, nullptr);
    ZVCenterLine* cl = Add(
        store().create<ZVCenterLine>(nullptr, ZVEntityAttrib(), ZVS::CL_Aligned, true, 1.0, first, second));
    doc.NoteState();
    EXPECT_EQ(cl->GetStyle(), 3);
    ExpectLines(*cl, {{{-1, 0, 0}, {11, 0, 0}}});

    // No update is called by the test: moving the line's start is enough to redraw the centre
    // line. The extension is a length of 1, so the end goes to 20 + 1 = 21.
    b->SetStart(ZVCoord(20, 0, 0));
    ExpectLines(*cl, {{{-1, 0, 0}, {21, 0, 0}}});

    // Losing the line clears the second location but not the centre line. Its end stays at the
    // last point read, (20, 0, 0), and the first end goes on following its own location.
    g_forget(b);
    EXPECT_TRUE(cl->GetSecondLocation() == nullptr);
    EXPECT_FALSE(cl->is_ghost());
    ExpectLines(*cl, {{{-1, 0, 0}, {21, 0, 0}}});
    a->SetStart(ZVCoord(0, 1, 0));
    EXPECT_EQ(cl->GetFirstPoint(), ZVCoord(0, 1, 0));
}

// A suppressed location is not a lost one: the centre line keeps it and its last point, and
// follows it again once it reads.
TEST_F(ZVCenterLineTest, ASuppressedLocationStaysAndItsEndWaitsForIt) {
    ZVLine* a = Line({0, 0, 0}, {0, 5, 0});
    ZVLine* b = Line({10, 0, 0}, {10, 5, 0});
    auto* first = store().create<ZVEndEntLoc>(E(a), true, 1, nullptr, nullptr);
    auto* second = store().create<ZVEndEntLoc>(E(b), true, 1, nullptr, nullptr);
    ZVCenterLine* cl = Add(
        store().create<ZVCenterLine>(nullptr, ZVEntityAttrib(), ZVS::CL_Aligned, true, 1.0, first, second));
    second->Suppress(true);
    // The update runs while the second location can't be read. The end must stay at (10, 0, 0),
    // and the location must not be cleared as a lost one would be.
    cl->Update(nullptr);
    EXPECT_EQ(cl->GetSecondLocation(), second);
    EXPECT_EQ(cl->GetSecondPoint(), ZVCoord(10, 0, 0));
    ExpectLines(*cl, {{{-1, 0, 0}, {11, 0, 0}}});
    // The test never lifts the suppression itself; after this move the end reads (20, 0, 0) again
    // through the location it kept.
    b->SetStart(ZVCoord(20, 0, 0));
    EXPECT_EQ(cl->GetSecondPoint(), ZVCoord(20, 0, 0));
    ExpectLines(*cl, {{{-1, 0, 0}, {21, 0, 0}}});
}

TEST_F(ZVCenterLineTest, AMarkTakesItsFrameAndRadiusFromTheArc) {
    ZVMatrix at;
    at.Translate(ZVCoord(10, 5, 0));
    ZVArc* arc = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 2.0, 0.0, ZVMath::PI));
    auto* centre = store().create<ZVCenterLoc>(zv_ptr<ZVArc>(arc, 6), nullptr, nullptr);
    ZVCenterLine* cl = Add(
        store().create<ZVCenterLine>(nullptr, ZVEntityAttrib(), ZVS::CL_Cross, true, 0.5, centre, nullptr));
    EXPECT_DOUBLE_EQ(cl->GetRadius(), 2.0);
    ExpectLines(*cl, {{{12.5, 5, 0}, {7.5, 5, 0}}, {{10, 7.5, 0}, {10, 2.5, 0}}});

    ZVMatrix moved;
    moved.Translate(ZVCoord(-14, -4, 0));
    // The move takes the centre to (-4, 1), so the ends become -4 + 2.5 = -1.5 and -4 - 2.5 =
    // -6.5. UpdateAll runs on the arc before the mark is read.
    ASSERT_EQ(arc->XForm(moved, ZVS::Rigid, nullptr, nullptr), 0);
    arc->UpdateAll();
    ExpectLines(*cl, {{{-1.5, 1, 0}, {-6.5, 1, 0}}, {{-4, 3.5, 0}, {-4, -1.5, 0}}});
}

TEST_F(ZVCenterLineTest, ScalingScalesTheMarkAndMirroringKeepsALineWhole) {
    ZVCenterLine* mark = Fixed(ZVS::CL_Cross, true, 0.5, {1, 0, 0}, std::nullopt, 1.0);
    ZVMatrix twice;
    twice.SetScale(2.0);
    ASSERT_EQ(mark->XForm(twice, ZVS::Scale, nullptr, nullptr), 0);
    EXPECT_NEAR(mark->GetRadius(), 2.0, 1e-12);
    // The extension is a length: the arms end 0.5 beyond the scaled radius.
    ExpectLines(*mark, {{{4.5, 0, 0}, {-0.5, 0, 0}}, {{2, 2.5, 0}, {2, -2.5, 0}}});

    // The extension is 0.1 * 10 = 1 at both ends. Negating x takes the points to (-1, 1) and (-11,
    // 1), and extending outwards gives 0 and -12; the start remains the start.
    ZVCenterLine* line = Fixed(ZVS::CL_Aligned, false, 0.1, {1, 1, 0}, ZVCoord(11, 1, 0));
    double mirror[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ZVMatrix m;
    m = mirror;
    ASSERT_EQ(line->XForm(m, ZVS::Mirror, nullptr, nullptr), 0);
    ExpectLines(*line, {{{0, 1, 0}, {-12, 1, 0}}});
}

TEST_F(ZVCenterLineTest, TheStatementCarriesThePointsAndTheSettings) {
    // Qualified because the local string has the same name as the fixture's member and would
    // otherwise hide it in its own initializer.
    const std::string level = ZVPartTestFixture::level->GetZVMLLevelName();
    // A mark writes four numbers in adPoints, its centre and then the radius, while the line
    // further down writes six, its two points. The third CENTERLINE value is the absolute flag: 0
    // here, 1 for the line.
    ZVCenterLine* mark = Fixed(ZVS::CL_PointArms, false, 0.25, {3, 4, 0}, std::nullopt, 1.5);
    EXPECT_EQ(
        Exported(mark),
        "CLEAR adValues\nDOUBLE adValues[0]\nARRAY adValues[12] = {1.0000000000, 0.0000000000, "
        "0.0000000000, \\\n"
        "                      0.0000000000, 1.0000000000, 0.0000000000, \\\n"
        "                      0.0000000000, 0.0000000000, 1.0000000000, \\\n"
        "                      0.0000000000, 0.0000000000, 0.0000000000}\nMATRIXA 9, adValues\n\n"
        "CLEAR adPoints\nDOUBLE adPoints[0]\nARRAY adPoints[4] = {3.0000000000, 4.0000000000, 0.0000000000, "
        "1.5000000000}\n\n"
        "CENTERLINE 4, 0.2500000000, 0, , , adPoints, 9, " +
            level + ", " + std::to_string(mark->GetNetColor()) + ", 0, 0, " +
            std::to_string(mark->GetNetPen()) + ", " + std::to_string(mark->GetNetWidth()) + "\n\n");
    ZVCenterLine* line = Fixed(ZVS::CL_Vertical, true, 2.0, {1, 2, 0}, ZVCoord(3, 4, 0));
    const std::string text = Exported(line);
    EXPECT_NE(text.find("ARRAY adPoints[6] = {1.0000000000, 2.0000000000, 0.0000000000, 3.0000000000, "
                        "4.0000000000, 0.0000000000}\n\nCENTERLINE 1, 2.0000000000, 1, , , adPoints, 9, " +
                        level + ", "),
              std::string::npos)
        << text;
}

TEST_F(ZVCenterLineTest, ItsSegmentHoldsTheOwnedLinesAndPoint) {
    OpenRoot();
    ZVBase* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    const double radius = 1.0;
    // The holder becomes the parent, so this mark can't go through Fixed, which passes a null
    // parent. The store takes over the object, and the cast recovers its type.
    auto* mark = static_cast<ZVCenterLine*>(
        store().adopt(std::make_unique<ZVCenterLine>(holder, ZVEntityAttrib(), ZVMatrix(), ZVS::CL_PointArms,
                                                     false, 0.25, ZVCoord(0, 0, 0), nullptr, &radius)));
    // Update comes before AddToHDB, so that the owned lines and point are there to be drawn.
    mark->Update(nullptr);
    ASSERT_EQ(mark->AddToHDB(false), 0);
    std::map<std::string, int> kinds;
    for (const ZVGContent& c : ZVDisplayDB::Get().ShowContents(mark->GetSegmentKey(false), "geometry", true))
        ++kinds[c.type];
    // Comparing the whole map also catches content of some other kind in the segment, not just
    // wrong numbers of lines and markers.
    EXPECT_EQ(kinds, (std::map<std::string, int>{{"line", 4}, {"marker", 1}}));
}

TEST_F(ZVCenterLineTest, AFixedMarkNeedsARadius) {
    // With neither a second point nor a radius there is nothing to size the mark by, so the
    // constructor throws instead of assuming a value.
    EXPECT_THROW(ZVCenterLine(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVS::CL_Cross, false, 0.1,
                              ZVCoord(0, 0, 0), nullptr, nullptr),
                 g_error);
}

TEST_F(ZVCenterLineTest, BurstGivesPlainLinesAndThePointInWorld) {
    ZVMatrix at;
    at.Translate(ZVCoord(5, 0, 0));
    // The offset sits in the matrix and the centre is the local origin, so pieces left in local
    // coordinates would show up 5 units off.
    ZVCenterLine* mark = Fixed(ZVS::CL_PointArms, false, 0.25, {0, 0, 0}, std::nullopt, 1.0, at);
    ZVAtomSet<ZVEntity> pieces;
    ASSERT_EQ(mark->BurstTo(pieces), 0);
    int lines = 0, points = 0;
    for (ZVEntity* e : pieces.elements()) {
        if (auto* l = dynamic_cast<ZVLine*>(e)) {
            ++lines;
            // An arm lies along one axis, so the sum of the two offsets equals its start's
            // distance from (5, 0): the gap of 0.25 * 1.
            EXPECT_NEAR(std::abs(l->GetWorldStart().x() - 5) + std::abs(l->GetWorldStart().y()), 0.25, 1e-12);
        } else if (auto* p = dynamic_cast<ZVPoint*>(e)) {
            ++points;
            EXPECT_NEAR((p->GetWorldCoord() - ZVCoord(5, 0, 0)).Magnitude(), 0.0, 1e-12);
        }
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(points, 1);
}

}  // namespace
