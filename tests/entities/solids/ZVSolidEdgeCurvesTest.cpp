/*
 * Checks the curve entities that stand for edges of a solid: arcs, ellipses, lines and splines,
 * either as plain edges or as flow lines. A helper makes one curve of each kind in a store, and
 * the trimming and selection tests run the same expectations over that set. The remaining tests
 * take one kind where the path matters: a spline rebuilt from its own modeller edge, a line that
 * asks its solid for its shape, and a line read back from a shorter record. The selection test
 * switches a global flag, which has to be put back before the next test runs.
 */
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVStreamImage.h"
#include "core/ZVMath.h"
#include "entities/solids/ZVArcEdge.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "core/curves/ZVConicMath.h"
#include "entities/solids/ZVEllipseEdge.h"
#include "entities/solids/ZVLineEdge.h"
#include "entities/solids/ZVSolid.h"
#include "entities/solids/ZVSplineEdge.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <unordered_map>

using ZVSolidEdgeCurvesTest = ZVEntityTestFixture;

namespace {

g_array<double> Ellipse() {
    g_array<double> c;
    ZVConicMath::GenEllipse(0, 2, 1, ZVCoord(0, 0, 0), c);
    return c;
}

// The third point's z of 1 takes the curve out of a plane, and the equal weights of 1 keep it
// non-rational.
const g_array<ZVCoor4D> kControls = {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 1, 1}, {4, 0, 0, 1}};
// Four control points of degree 3 need 4 + 3 + 1 = 8 knots. The fourfold end knots make the curve
// start at the first control point and end at the last.
const g_array<double> kKnots = {0, 0, 0, 0, 1, 1, 1, 1};

// Pairs a curve with the mask type it reports while edges are not being selected.
struct Made {
    ZVEntity* curve;
    int baseMask;
};

// One curve of each kind, flow line or not, in the given store.
std::vector<Made> EachKind(ZVStore& store, ZVBase* parent, bool flowLine) {
    const ZVEntityAttrib a;
    // The arc has to stay first: the selection test casts element 0 to ZVArcEdge with a
    // static_cast, which checks nothing at run time.
    return {
        {store.create<ZVArcEdge>(parent, a, ZVMatrix(), 2.0, 0.0, 1.5, flowLine), ZVMask_Arc},
        {store.create<ZVEllipseEdge>(parent, a, ZVMatrix(), 0.1, 0.6, Ellipse(), flowLine), ZVMask_Conic},
        {store.create<ZVLineEdge>(parent, a, ZVCoord(0, 0, 0), ZVCoord(3, 4, 0), flowLine), ZVMask_Line},
        {store.create<ZVSplineEdge>(parent, a, ZVMatrix(), 3, false, false, kKnots, kControls, flowLine),
         ZVMask_NURBS},
    };
}

}  // namespace

TEST_F(ZVSolidEdgeCurvesTest, EdgeCurvesRefuseTrimsButTheirFreeCopiesTrim) {
    ZVStore store;
    for (const Made& m : EachKind(store, nullptr, false)) {
        SCOPED_TRACE(m.curve->type().class_name());
        ZVCoord before;
        ASSERT_EQ(m.curve->Evaluate(false, false, 1, 1.0, nullptr, &before), 0);
        // A refused trim must also leave the curve alone, so its end point is taken before and
        // after and compared exactly.
        EXPECT_EQ(m.curve->Trim(false, 1, 0.5), 37);
        ZVCoord after;
        m.curve->Evaluate(false, false, 1, 1.0, nullptr, &after);
        EXPECT_EQ(before, after);
        ZVEntity* copy = nullptr;
        // The second group of arguments, switched on by true, trims end 1 of the copy to parameter
        // 0.5; the first group is off.
        ASSERT_EQ(m.curve->ModelizeCopy(ZVMatrix(), ZVS::Rigid, copy, false, 1, 0.0, true, 1, 0.5), 0);
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(&copy->type(), &m.curve->type());  // a plain curve of the base class
        // Parameters run from 0 to 1 over the curve as it stands, so the copy's end at 1.0 has to
        // meet the untrimmed edge at 0.5.
        ZVCoord mid, end;
        m.curve->Evaluate(false, false, 1, 0.5, nullptr, &mid);
        copy->Evaluate(false, false, 1, 1.0, nullptr, &end);
        EXPECT_LT((end - mid).Magnitude(), 1e-7);
    }
}

TEST_F(ZVSolidEdgeCurvesTest, MaskTypesFollowEdgeSelection) {
    ZVStore store;
    auto plain = EachKind(store, nullptr, false);
    auto flow = EachKind(store, nullptr, true);
    auto addOn = EachKind(store, nullptr, false);
    static_cast<ZVArcEdge*>(addOn[0].curve)->SetVelmoraEntity(true);
    // GetMaskType reads this global at the time of the call, so the same curves can be asked again
    // after the reset. The checks in between are EXPECTs, which carry on after a failure, so the
    // reset is always reached.
    g_bSelectingEdges = true;
    for (size_t i = 0; i < plain.size(); ++i) {
        // During edge selection the kind of curve no longer counts: the four plain edges share one
        // mask and the four flow lines another.
        EXPECT_EQ(plain[i].curve->GetMaskType(), 42);
        EXPECT_EQ(flow[i].curve->GetMaskType(), 45);
    }
    // The add-on arc is a plain edge like plain[0], so its flag alone takes it out of edge
    // selection. Its arc mask returns once the selection ends.
    EXPECT_EQ(addOn[0].curve->GetMaskType(), ZVMask_None);
    EXPECT_TRUE(addOn[0].curve->IsVelmoraEntity());
    g_bSelectingEdges = false;
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].curve->GetMaskType(), plain[i].baseMask);
        // Both sets are in the same order of kinds, so the plain curve's base mask serves for the
        // flow line at the same index.
        EXPECT_EQ(flow[i].curve->GetMaskType(), plain[i].baseMask);
    }
    EXPECT_EQ(addOn[0].curve->GetMaskType(), ZVMask_Arc);
}

TEST_F(ZVSolidEdgeCurvesTest, SplineEdgesStartDirtyAndNotSmoothHoweverMade) {
    ZVStore store;
    ZVSplineEdge* fromData =
        store.create<ZVSplineEdge>(nullptr, ZVEntityAttrib(), ZVMatrix(), 3, false, false, kKnots, kControls, false);
    ZVModellerShape edge;
    // The first spline supplies the modeller edge for the second, so both constructors describe
    // one curve and can be compared.
    ASSERT_EQ(fromData->MakeEdge(edge), 0);
    ZVSplineEdge* fromEdge = store.create<ZVSplineEdge>(nullptr, ZVEntityAttrib(), edge, false);
    for (const ZVSplineEdge* s : {fromData, fromEdge}) {
        EXPECT_TRUE(s->IsDirty());
        EXPECT_FALSE(s->IsHLRSmooth());
        EXPECT_FALSE(s->IsSolidFlowline());
        EXPECT_EQ(s->GetHLRFace(), nullptr);
    }
    // Parameter 0.4 is off the middle, so a curve rebuilt in the opposite direction would give the
    // point at 0.6 and fail.
    ZVCoord a, b;
    fromData->Evaluate(false, false, 1, 0.4, nullptr, &a);
    fromEdge->Evaluate(false, false, 1, 0.4, nullptr, &b);
    EXPECT_LT((a - b).Magnitude(), 1e-9);
}

TEST_F(ZVSolidEdgeCurvesTest, EdgesComeFromTheSolidExceptForFlowLines) {
    ZVStore store;
    ZVSolid* solid = store.create<ZVSolid>(nullptr);
    ZVLineEdge* line = store.create<ZVLineEdge>(solid, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(3, 4, 0), false);
    ZVLineEdge* flow = store.create<ZVLineEdge>(solid, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(3, 4, 0), true);
    // The solid's own edge (an edge of its body) is a different curve from the line's geometry, so the
    // two are told apart.
    auto body = ZVModellerPrimitives::Box(ZVCoord(1, 1, 1), 1, 1, 1);
    // The body is dereferenced next, so a failed box has to stop the test here.
    ASSERT_TRUE(body.ok());
    solid->SetBody(*body);
    const ZVModellerShape own = ZVModellerBodyKeys::Get(*body, ZVSubShapeKind::kEdge, 1);
    // Both lines are given the same edge of the body, so the different answers below come from the
    // flow line flag.
    solid->SetEdge(line, own);
    solid->SetEdge(flow, own);
    EXPECT_EQ(line->GetEdge(), solid->GetEdge(line));
    EXPECT_EQ(flow->GetEdge(), nullptr);
    ZVModellerShape got;
    // MakeEdge hands out the solid's own edge where the line has one, and otherwise builds an edge
    // from the line's geometry.
    ASSERT_EQ(line->MakeEdge(got), 0);
    EXPECT_TRUE(got.IsSame(own));
    ASSERT_EQ(flow->MakeEdge(got), 0);
    // The variable still held the solid's edge from the call before, so this also shows that
    // MakeEdge replaced it.
    EXPECT_FALSE(got.IsSame(own));
}

TEST_F(ZVSolidEdgeCurvesTest, VersionOneRecordsLoadWithoutTheAddOnFlag) {
    ZVStore store;
    // The three stored flags are set to true, so a flag that was not read shows up as false.
    ZVLineEdge* line = store.create<ZVLineEdge>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(3, 4, 0), true);
    line->SetVelmoraEntity(true);
    line->SetHLRSmooth(true);
    const std::string bytes = StreamImage(*line);
    {
        ZVLineEdge back;
        ReadStreamImage(bytes, back);
        EXPECT_TRUE(back.IsSolidFlowline());
        EXPECT_TRUE(back.IsHLRSmooth());
        EXPECT_TRUE(back.IsVelmoraEntity());
        EXPECT_FALSE(back.IsDirty());  // not stored
    }
    // The same record as version 1 wrote it: everything but the last byte.
    const std::unordered_map<const g_type*, std::uint16_t> versions = {{&ZVLineEdge::Type, 1}};
    ZVLineEdge back;
    // The add-on flag is the last byte of the record, so a stream one byte shorter ends just
    // before it.
    g_stream in(g_stream::file, g_encoding::binary, nullptr, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                bytes.size() - 1);
    // The stream is given a pointer to the table, which therefore has to outlive the reading. It
    // makes the line read its record as version 1 and leave out the missing flag.
    in.set_stored_versions(&versions);
    back.stream(in);
    EXPECT_TRUE(back.IsSolidFlowline());
    EXPECT_TRUE(back.IsHLRSmooth());
    EXPECT_FALSE(back.IsVelmoraEntity());
}
