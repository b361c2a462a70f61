/*
 * Pins down how a point behaves where a curve would have a length: it has one segment, the tested
 * parameters all give its position, its length is 0 and its box has no extent. A plane cut returns
 * 65, no crossing, and tells only the side. Several tests start from a matrix that also rotates,
 * to show that only the translation counts in transforms, export and display.
 */
#include "entities/curves/ZVPoint.h"

#include "tests/support/ZVTestSupport.h"
#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVStdioFile.h"

using ZVPointTest = ZVEntityTestFixture;

namespace {

constexpr double kPointTol = 1e-12;

ZVMatrix TurnedAt(const ZVCoord& p) {
    ZVMatrix m;
    // The turn comes before the move, so p is kept as the translation; the other way round, p
    // would be rotated too.
    m.Rotate(0.4, -0.2, 1.0);
    m.Translate(p);
    return m;
}

}  // namespace

TEST_F(ZVPointTest, EveryParameterEvaluatesToThePosition) {
    ZVStore store;
    ZVPoint* point = store.create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, 3));
    ExpectNear(point->GetWorldCoord(), ZVCoord(1, 2, 3), kPointTol);
    for (const double t : {0.0, 0.5, 5.0, -3.0}) {
        // d1 starts with nines so that a derivative left unwritten shows up. Parameters outside 0
        // to 1 are accepted although both extension flags are false.
        ZVCoord p, d1(9, 9, 9);
        EXPECT_EQ(point->Evaluate(false, false, 1, t, nullptr, &p, &d1), 0) << t;
        ExpectNear(p, ZVCoord(1, 2, 3), kPointTol);
        ExpectNear(d1, ZVCoord(0, 0, 0), kPointTol);
    }
    ZVCoord p;
    EXPECT_EQ(point->Evaluate(false, false, 2, 0.0, nullptr, &p), 68);

    ZVCoord out;
    int seg = 0;
    double t = 0.7, dist = 0;
    EXPECT_EQ(point->NearPt(ZVCoord(1, 2, 7), true, out, seg, t, dist, false, false, nullptr, nullptr), 0);
    EXPECT_EQ(seg, 1);
    EXPECT_EQ(t, 0.0);
    EXPECT_NEAR(dist, 4.0, kPointTol);
    // With a view matrix the depth is ignored: the pick is 7 - 3 = 4 above the point in space, but
    // at distance 0 in the view.
    ZVMatrix top;  // seen from above the pick is on the point
    EXPECT_EQ(point->NearPt(ZVCoord(1, 2, 7), true, out, seg, t, dist, false, false, &top, nullptr), 0);
    EXPECT_NEAR(dist, 0.0, kPointTol);

    EXPECT_EQ(point->Length(), 0.0);
    double len = 1;
    EXPECT_EQ(point->Length(len, nullptr), 0);
    EXPECT_EQ(len, 0.0);
    ZVCoord min, max;
    EXPECT_EQ(point->BBox(min, max, nullptr, nullptr), 0);
    ExpectNear(min, ZVCoord(1, 2, 3), kPointTol);
    ExpectNear(max, ZVCoord(1, 2, 3), kPointTol);
}

TEST_F(ZVPointTest, PlaneCutGivesOnlyTheSide) {
    ZVStore store;
    ZVMatrix plane;
    plane.Translate(ZVCoord(0, 0, 3));
    struct Case {
        double z;
        int side;
    };
    // The plane is z = 3 and the side is the sign of the height above it; 1e-9 is within tolerance
    // and counts as on the plane. Even then the result is 65 and no point is returned.
    for (const Case c : {Case{3.0, 0}, Case{3.5, 1}, Case{-1.0, -1}, Case{3.0 + 1e-9, 0}}) {
        ZVPoint* point = store.create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, c.z));
        std::vector<ZVCoord> pts(1);
        std::vector<int> segs;
        std::vector<double> params;
        int side = 9;
        EXPECT_EQ(point->IntersectPlane(plane, true, pts, segs, params, &side), 65);
        EXPECT_EQ(side, c.side) << c.z;
        EXPECT_EQ(pts.size(), 1u);  // untouched
    }
}

TEST_F(ZVPointTest, TransformsLeaveAPureTranslation) {
    ZVStore store;
    ZVPoint* point = store.create<ZVPoint>(nullptr, ZVEntityAttrib(), TurnedAt(ZVCoord(1, 2, 3)));
    ZVMatrix turn;
    turn.Rotate(0, 0, ZVMath::PI / 2);
    std::vector<ZVCoord> before, after;
    EXPECT_EQ(point->XForm(turn, ZVS::Rigid, &before, &after), 0);
    // A quarter turn about z takes (1, 2, 3) to (-2, 1, 3). The sixteen matrix values below show
    // that the rotation the point started with is gone as well.
    ExpectNear(point->GetWorldCoord(), ZVCoord(-2, 1, 3), kPointTol);
    ZVMatrix pure;
    pure.Translate(ZVCoord(-2, 1, 3));
    double got[16], want[16];
    point->GetMatrix().GetValues(got);
    pure.GetValues(want);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], kPointTol) << i;
    ASSERT_EQ(before.size(), 1u);
    ExpectNear(before[0], ZVCoord(1, 2, 3), kPointTol);
    ExpectNear(after[0], ZVCoord(-2, 1, 3), kPointTol);
}

TEST_F(ZVPointTest, ExportWritesTheTranslationAndNeverAMatrixBlock) {
    ZVWinApp::s_nExportPrecision = 3;
    ZVStore store;
    ZVEntityAttrib a;
    a.basic.colour = 6;
    a.basic.pen = 1;
    a.basic.style = 2;
    a.basic.width = 4;
    ZVPoint* point = store.create<ZVPoint>(nullptr, a, TurnedAt(ZVCoord(1, 2, 3)));
    point->SetGroup(0x0105);
    const std::string path = dir / "point.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(point->Export(&file, 0, 0), -1);
        EXPECT_EQ(point->Export(&file, 3, 0), -1);
    }
    // Colour 6, pen 1 and the group bytes 5 and 1 end the statement; style 2 and width 4 are not
    // written, nor is the rotation.
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), "POINT 1.000, 2.000, 3.000, 1, , 6, 1, 5, 1\n\n");
}

TEST_F(ZVPointTest, HiddenLineBodyIsTheOnePoint) {
    ZVStore store;
    ZVPoint* point = store.create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, 3));
    std::vector<ZVModellerShape> bodies;
    // The last flag decides: true leaves the list empty, false adds one body.
    point->MakeBodies(bodies, nullptr, false, false, false, false, false, nullptr, nullptr, true);
    EXPECT_TRUE(bodies.empty());
    point->MakeBodies(bodies, nullptr, false, false, false, false, false, nullptr, nullptr, false);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_TRUE(bodies[0].IsBody());
    EXPECT_FALSE(point->IsHLREnt());
}

TEST_F(ZVPointTest, DisplayIsAMarkerAtTheTranslation) {
    ZVStore store;
    OpenRoot();
    ZVPoint* point = store.create<ZVPoint>(nullptr, ZVEntityAttrib(), TurnedAt(ZVCoord(1, 2, 3)));
    // The range from 0.2 to 0.9 cuts nothing off a point, which is drawn as one marker.
    const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(point->AddToHDB(1, 0.2, 1, 0.9));
    ASSERT_TRUE(g);
    ASSERT_EQ(g->points.size(), 1u);
    EXPECT_EQ(g->points[0], ZVGPoint(1, 2, 3));
}
