// The mesh entity: a stored shell keeps its points, normals and faces through undo; welding merges
// coincident points only when asked; a damaged face list draws without its faulty polygons and the
// verify report names the fault; bad points are refused; a shell without faces shows its points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entities/solids/ZVShell.h"
#include "tests/support/ZVPartFixture.h"

namespace {

// Two triangles of the unit square that share an edge, each with its own three points.
g_array<ZVCoord> Unwelded() {
    // Points 0 and 3 coincide at (0, 0, 0) and points 2 and 4 at (1, 1, 0), so a weld takes the
    // six points down to four.
    return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
}
g_array<int> TwoTriangles() {
    // The list is flat: a count, then that many zero-based point indices. The eight values read as
    // 3 | 0 1 2 and 3 | 3 4 5.
    return {3, 0, 1, 2, 3, 3, 4, 5};
}
// One normal per point is expected, so n has to match the number of points passed beside it.
g_array<ZVCoord> Up(std::size_t n) {
    return g_array<ZVCoord>(n, ZVCoord(0, 0, 1));
}

class ZVShellTest : public ZVPartTestFixture {};

TEST_F(ZVShellTest, WeldingMergesCoincidentPointsOnlyWhenAsked) {
    auto* welded = Add(store().create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), Unwelded(), TwoTriangles(),
                                               Up(6), true));
    EXPECT_EQ(welded->GetNumPoints(), 4u);
    EXPECT_EQ(welded->GetNormals().size(), 4u);
    for (const ZVCoord& n : welded->GetNormals()) EXPECT_LT((n - ZVCoord(0, 0, 1)).Magnitude(), 1e-9);
    // Welding renumbers the indices but keeps the polygons, so the length stays 2 * (1 + 3) = 8
    // although two points are gone.
    EXPECT_EQ(welded->GetNumFaceValues(), 8u) << "still two triangles";

    auto* kept = Add(store().create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), Unwelded(), TwoTriangles(),
                                             Up(6), false));
    // Without the weld flag the arrays come back exactly as given, duplicates included, so they
    // are compared whole and without a tolerance.
    EXPECT_EQ(kept->GetPoints(), Unwelded());
    EXPECT_EQ(kept->GetFaces(), TwoTriangles());

    // Points a hair apart (well within half the shortest edge) weld too; a fold of more than 20
    // degrees does not.
    g_array<ZVCoord> fold = Unwelded();
    // Point 3 now lies 1e-9 from point 0. The shortest edge is 1 long, so by distance alone the
    // two would still weld.
    fold[3] = ZVCoord(1e-9, 0, 0);
    // Lifting point 5 gives the second triangle the normal direction (0.9, -0.9, 0.5), about 69
    // degrees from the first one's (0, 0, 1). The normals passed in are the same for both
    // triangles, so the fold shows in the points alone.
    fold[5] = ZVCoord(0, 0.5, 0.9);
    auto* folded = Add(store().create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), fold, TwoTriangles(),
                                               Up(6), true));
    EXPECT_EQ(folded->GetNumPoints(), 6u) << "faces that meet at an angle keep their own points";
}

TEST_F(ZVShellTest, ADamagedFaceListDrawsWithoutItsFaultyPolygonsAndTheReportNamesIt) {
    struct Case {
        const char* name;
        g_array<int> faces;
        std::vector<int> usable;
        const char* fault;
    };
    // The six points have indices 0 to 5, which puts 9 and -1 outside. A bad index costs just its
    // own polygon, because the count before it still tells where the next one starts. A count of 4
    // with three values left gives no such place to go on from, so the list ends there. The report
    // numbers polygons from 1.
    const Case cases[] = {
        {"a missing point", {3, 0, 1, 9, 3, 3, 4, 5}, {3, 3, 4, 5}, "names point 9"},
        {"a negative point", {3, 0, 1, -1, 3, 3, 4, 5}, {3, 3, 4, 5}, "names point -1"},
        {"counts past the end", {3, 0, 1, 2, 4, 3, 4, 5}, {3, 0, 1, 2}, "runs past its end at polygon 2"},
        {"sound", TwoTriangles(), {3, 0, 1, 2, 3, 3, 4, 5}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* shell = Add(store().create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), Unwelded(), c.faces));
        std::string fault;
        EXPECT_EQ(shell->UsableFaces(&fault), c.usable);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        std::string text;
        int line = 1;
        // Verifying returns 0 for a damaged list too; the fault is reached through the text, not
        // through the return value.
        ASSERT_EQ(shell->OnVerifyEntity(text, line), 0);
        if (*c.fault != '\0') {
            EXPECT_NE(text.find(c.fault), std::string::npos) << text;
        }
        shell->Optimize();  // welding a damaged list takes only its sound polygons
        // After the weld nothing is left to skip, so the usable list is as long as the stored one.
        EXPECT_TRUE(shell->UsableFaces().size() == shell->GetNumFaceValues());
    }
}

TEST_F(ZVShellTest, BadPointsAreRefusedAndUndoBringsBackWhatWasSet) {
    auto* shell = Add(store().create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), Unwelded(), TwoTriangles()));
    // This mark and the one after the append enclose it, so a single Undo takes back the seventh
    // point and leaves the shell with its first six.
    doc.NoteState(true);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    g_array<ZVCoord> bad = Unwelded();
    bad[2] = ZVCoord(nan, 0, 0);
    // One NaN among six points refuses the whole array; the sound points are not taken over
    // either.
    EXPECT_EQ(shell->SetPoints(bad), -1);
    EXPECT_EQ(shell->SetPoint(1, ZVCoord(0, std::numeric_limits<double>::infinity(), 0)), -1);
    // With six points, 0 to 5 replace and 6 appends; 7 would leave a gap.
    EXPECT_EQ(shell->SetPoint(7, ZVCoord(0, 0, 0)), -1) << "past the end";
    EXPECT_EQ(shell->SetNormals(Up(5)), -1) << "neither one per point nor none";
    // Checked after the four refusals, so a partial write by one of them would show here.
    EXPECT_EQ(shell->GetPoints(), Unwelded());
    ZVCoord p;
    // The index equal to the count is refused for reading, although SetPoint accepts it as an
    // append.
    EXPECT_EQ(shell->GetPoint(6, p), -1);

    EXPECT_EQ(shell->SetPoint(6, ZVCoord(2, 2, 2)), 0) << "the count appends";
    ASSERT_EQ(shell->GetPoint(6, p), 0);
    EXPECT_EQ(p, ZVCoord(2, 2, 2));
    doc.NoteState(true);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(shell->GetPoints(), Unwelded());
}

TEST_F(ZVShellTest, TheBoxIsThatOfThePointsAndAShellWithoutFacesShowsItsPoints) {
    // The points span 0 to 1 in x, so a box from 10 to 11 shows that the entity's matrix is
    // applied to them.
    ZVMatrix shift;
    shift.Translate(10, 0, 0);
    auto* cloud = store().create<ZVShell>(nullptr, ZVEntityAttrib(), shift, Unwelded(), g_array<int>());
    ZVCoord lo, hi;
    ASSERT_EQ(cloud->BBox(lo, hi, nullptr, nullptr), 0);
    EXPECT_EQ(lo, ZVCoord(10, 0, 0));
    EXPECT_EQ(hi, ZVCoord(11, 1, 0));
    OpenRoot();
    EXPECT_NE(cloud->AddToHDB(), 0) << "the points are drawn";
    auto* surface = store().create<ZVShell>(nullptr, ZVEntityAttrib(), shift, Unwelded(), TwoTriangles());
    EXPECT_NE(surface->AddToHDB(), 0);
    // A face list with a fault draws its sound polygons.
    auto* damaged = store().create<ZVShell>(nullptr, ZVEntityAttrib(), shift, Unwelded(), g_array<int>{3, 0, 1, 2, 3, 3, 4, 99});
    EXPECT_NE(damaged->AddToHDB(), 0);

    auto* empty = Add(store().create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(), g_array<ZVCoord>(), g_array<int>()));
    ASSERT_EQ(empty->BBox(lo, hi, nullptr, nullptr), 0);
    // With no points the call still succeeds, but the box is inverted, its low corner above its
    // high one. Merging it into another box by minimum and maximum leaves that box as it was.
    EXPECT_EQ(lo, ZVCoord(1e10, 1e10, 1e10));
    EXPECT_EQ(hi, ZVCoord(-1e10, -1e10, -1e10));

    // This shell has the same points and faces as the surface above, so the inverted box below
    // comes from its being a session shell and not from missing geometry.
    auto* session = Add(store().create<ZVShell>(ZVShell::Session{}, nullptr, ZVEntityAttrib(), ZVMatrix(), Unwelded(),
                                                TwoTriangles(), nullptr, false));
    EXPECT_TRUE(session->IsSesShell());
    ASSERT_EQ(session->BBox(lo, hi, nullptr, nullptr), 0);
    EXPECT_EQ(lo, ZVCoord(1e10, 1e10, 1e10)) << "a session shell takes no room in the part";
    EXPECT_EQ(hi, ZVCoord(-1e10, -1e10, -1e10));
    EXPECT_FALSE(session->DisplayThroughPartRef());
    EXPECT_TRUE(cloud->DisplayThroughPartRef());
}

}  // namespace
