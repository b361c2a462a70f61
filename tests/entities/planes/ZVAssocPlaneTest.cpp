/*
 * Checks planes computed from other geometry: first the one-off calculations that fill a matrix,
 * then plane entities that stay tied to the lines and locations defining them. A test builds
 * lines, hands them or their end locations to a Create call, and adds the result to the document
 * through Join. It then moves, deletes or restores a line and reads the plane's net matrix again.
 * When the definers no longer give a plane, the last good position has to remain, and a Create
 * call has to return 29 without making anything.
 */
#include "entities/planes/ZVPlane.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/planes/ZVPlane2Ent.h"
#include "entities/planes/ZVPlane2LinePt.h"
#include "entities/planes/ZVPlane3P.h"
#include "entities/planes/ZVPlaneEntPt.h"
#include "entities/planes/ZVPlaneEntity.h"
#include "entities/planes/ZVPlaneTangent.h"
#include "entities/curves/ZVPoint.h"
#include "entities/planes/ZVVector2P.h"

#include <cmath>

namespace {

// Adds to the part fixture the two steps the associative tests share: putting a created plane into
// the document, and making a location on a line's end.
class ZVAssocPlaneTest : public ZVPartTestFixture {
protected:
    template <typename T>
    T* Join(T* plane) {
        // The plane is added first and only then told about its document. The check is an EXPECT
        // because gtest's ASSERT macros return without a value, which a function returning T*
        // cannot do.
        Add(plane);
        EXPECT_TRUE(plane->OnAddToDocument(&doc));
        return plane;
    }
    // With first true the location sits at the line's start, otherwise at its far end: for the
    // line from (0, 0, 0) to (0, 3, 0), false gives (0, 3, 0).
    ZVEndEntLoc* End(ZVLine* l, bool first) { return store().create<ZVEndEntLoc>(E(l), first, 1, nullptr, nullptr); }
};

ZVMatrix Net(const ZVEntity& e) {
    ZVMatrix m;
    e.GetNetMatrix(m);
    return m;
}

// Parallel or antiparallel.
void ExpectAlong(const ZVCoord& n, const ZVCoord& dir, const char* what) {
    // Only the direction is normalized, so n must already have unit length for the dot product to
    // be a cosine. Taking its absolute value lets (0, 0, -1) pass for (0, 0, 1).
    ZVCoord d = dir;
    d.Normalize();
    EXPECT_NEAR(std::fabs(n.Dot(d)), 1.0, 1e-9) << what;
}

}  // namespace

TEST_F(ZVAssocPlaneTest, PlanesFromEntities) {
    auto* x = Line({0, 0, 0}, {4, 0, 0});
    auto* y = Line({0, 0, 0}, {0, 3, 0});
    auto* parallel = Line({0, 1, 0}, {4, 1, 0});
    auto* point = Add(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(1, 2, 3)));
    auto* top = Add(store().create<ZVPlane>(nullptr, ZVEntityAttrib(), ZVMatrix(), 1.0));
    ZVMatrix sideways;
    // This plane stands at x = 5 facing along x, so it crosses the horizontal one in a line
    // running along y. The crossing case expects that direction as its normal, with the origin
    // still at (0, 0, 0) and not on the crossing line.
    ASSERT_EQ(ZVPlane::GeneratePlane(ZVCoord(5, 0, 0), ZVCoord(1, 0, 0), 0.0, sideways), 0);
    auto* side = Add(store().create<ZVPlane>(nullptr, ZVEntityAttrib(), sideways, 1.0));
    // Parallel to the plane at the origin but 2 higher along z; the entity offset check below adds
    // 1.5 to that and expects 3.5.
    auto* raised = Add(store().create<ZVPlane>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 1), 2.0, 1.0));

    struct Case {
        const char* what;
        ZVEntity* a;
        ZVEntity* b;
        int result;
        ZVCoord origin, normal;
    } cases[] = {
        {"two lines", x, y, 0, {0, 0, 0}, {0, 0, 1}},
        {"parallel lines", x, parallel, 29, {}, {}},
        {"point and line", point, x, 0, {1, 2, 3}, {1, 0, 0}},
        {"point and plane", point, top, 0, {1, 2, 3}, {0, 0, 1}},
        {"two points", point, point, 29, {}, {}},
        {"crossing planes", top, side, 0, {0, 0, 0}, {0, 1, 0}},
        {"parallel planes", top, raised, 29, {}, {}},
        {"plane and line", top, y, 0, {0, 0, 0}, {1, 0, 0}},
    };
    for (const Case& k : cases) {
        ZVMatrix m;
        ASSERT_EQ(ZVPlane::GeneratePlane(E(k.a), E(k.b), true, true, m), k.result) << k.what;
        // A refused pair has no expected origin or normal in the table, so only its result is
        // checked.
        if (k.result != 0) continue;
        ExpectNear(Origin(m), k.origin, k.what);
        ExpectAlong(Axis(m), k.normal, k.what);
    }

    ZVMatrix m;
    ASSERT_EQ(ZVPlane::GeneratePlane(E(x), 1, 0.25, 2.0, m), 0);  // normal plane at (1, 0, 0), moved 2 along
    ExpectNear(Origin(m), {3, 0, 0}, "tangent plane");
    ExpectAlong(Axis(m), {1, 0, 0}, "tangent plane");
    EXPECT_EQ(ZVPlane::GeneratePlane(E(x), 1, 1.5, 0.0, m), 29);  // clamped: refused
    ASSERT_EQ(ZVPlane::GeneratePlane(E(raised), 1.5, m), 0);
    ExpectNear(Origin(m), {0, 0, 3.5}, "entity offset");
    ASSERT_EQ(ZVPlane::GeneratePlane(E(y), false, ZVCoord(7, 7, 7), m), 0);
    ExpectNear(Origin(m), {7, 7, 7}, "normal to a chord through a point");
    ExpectAlong(Axis(m), {0, 1, 0}, "normal to a chord through a point");
    // The lines supply only the directions here: the origin is the given point (0, 0, 9), although
    // they cross at (0, 0, 0).
    ASSERT_EQ(ZVPlane::GeneratePlane(E(x), E(y), true, true, ZVCoord(0, 0, 9), m), 0);
    ExpectNear(Origin(m), {0, 0, 9}, "two chords through a point");
    ExpectAlong(Axis(m), {0, 0, 1}, "two chords through a point");
}

// Nothing here calls Update: moving a line through SetWorldCoords must be enough to carry the
// planes along.
TEST_F(ZVAssocPlaneTest, AssociativePlanesFollowAndKeepTheirLastPlace) {
    auto* x = Line({0, 0, 0}, {4, 0, 0});
    auto* y = Line({0, 0, 0}, {0, 3, 0});
    ZVPlane2Ent* two = nullptr;
    ASSERT_EQ(ZVPlane2Ent::Create(store(), nullptr, ZVEntityAttrib(), E(x), E(y), 1.0, true, true, two), 0);
    Join(two);
    ZVPlaneTangent* normal = nullptr;
    ASSERT_EQ(ZVPlaneTangent::Create(store(), nullptr, ZVEntityAttrib(), E(x), 1, 0.5, 0.0, 1.0, normal), 0);
    Join(normal);
    ZVPlane3P* three = nullptr;
    ASSERT_EQ(ZVPlane3P::Create(store(), nullptr, ZVEntityAttrib(), End(x, true), End(x, false), End(y, false), 1.0,
                                three),
              0);
    Join(three);
    ZVPlaneEntPt* through = nullptr;
    ASSERT_EQ(ZVPlaneEntPt::Create(store(), nullptr, ZVEntityAttrib(), E(x), true, End(y, false), 1.0, through), 0);
    Join(through);
    ExpectNear(Origin(Net(*normal)), {2, 0, 0}, "normal plane");
    ExpectNear(Origin(Net(*through)), {0, 3, 0}, "through the location");
    EXPECT_EQ(three->GetL1()->Parent(), three);

    // Tilt the first line up: every plane follows.
    x->SetWorldCoords(ZVCoord(0, 0, 0), ZVCoord(0, 0, 4));
    // The lines now run along z and y, and the cross product of those directions is (-1, 0, 0),
    // which is why the sign-blind check is used.
    ExpectAlong(Axis(Net(*two)), {1, 0, 0}, "two lines");
    // Parameter 0.5 of the line now reaching z = 4 is its middle, z = 2.
    ExpectNear(Origin(Net(*normal)), {0, 0, 2}, "normal plane followed");
    ExpectAlong(Axis(Net(*normal)), {0, 0, 1}, "normal plane followed");
    // The three locations have become (0, 0, 0), (0, 0, 4) and (0, 3, 0), which all lie in the
    // plane x = 0.
    ExpectAlong(Axis(Net(*three)), {1, 0, 0}, "three locations");
    ExpectAlong(Axis(Net(*through)), {0, 0, 1}, "through the location");

    // Lines made parallel: no plane; the last one stays.
    const ZVMatrix before = Net(*two);
    // The matrix was captured after the tilt, so the place to be kept is the followed one, not the
    // one the plane was created with.
    y->SetWorldCoords(ZVCoord(1, 0, 0), ZVCoord(1, 0, 3));
    EXPECT_EQ(ZVMath::CompareMatrices(Net(*two), before), 1);
    ExpectNear(Origin(Net(*two)), Origin(before), "kept");
    EXPECT_EQ(two->XForm(ZVMatrix(), ZVS::Rigid, nullptr, nullptr), 29);

    // What does not define a plane is refused and nothing is made.
    ZVPlane2Ent* none = nullptr;
    EXPECT_EQ(ZVPlane2Ent::Create(store(), nullptr, ZVEntityAttrib(), E(x), E(y), 1.0, true, true, none), 29);
    EXPECT_EQ(none, nullptr);
}

// A plane read back must have its links as well as its position, so each copy is tested by moving
// the copy's own line.
TEST_F(ZVAssocPlaneTest, AssociativePlanesStreamOutAndBackAndStillFollow) {
    auto* x = Line({0, 0, 0}, {4, 0, 0});
    auto* y = Line({0, 0, 0}, {0, 3, 0});
    ZVPlane2LinePt* plane = nullptr;
    ASSERT_EQ(ZVPlane2LinePt::Create(store(), nullptr, ZVEntityAttrib(), E(x), E(y), true, true, End(x, false), 2.0,
                                     plane),
              0);
    Join(plane);
    ExpectNear(Origin(Net(*plane)), {4, 0, 0}, "made");
    for (g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        const auto opened = copy.Open(doc.Save(encoding));
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        ZVPlane2LinePt* p = nullptr;
        // Only one plane of this type was saved, so whichever match the loop ends on is that
        // plane.
        for (GAtom* atom : copy.GetGDoc().live_atoms())
            if (auto* found = ZVPlane2LinePt::downcast(atom)) p = found;
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetDisplayScale(), 2.0);
        ASSERT_NE(p->GetLocation(), nullptr);
        EXPECT_EQ(p->GetLocation()->Parent(), p);
        auto* line = dynamic_cast<ZVLine*>(p->GetEntity1().get());
        ASSERT_NE(line, nullptr);
        // The location on this line's end moves to (0, 0, 5), and the directions z and y give a
        // normal along x, so one move tests both kinds of link.
        line->SetWorldCoords(ZVCoord(0, 0, 0), ZVCoord(0, 0, 5));
        ExpectNear(Origin(Net(*p)), {0, 0, 5}, "follows the location after reading");
        ExpectAlong(Axis(Net(*p)), {1, 0, 0}, "follows the lines after reading");
    }
}

TEST_F(ZVAssocPlaneTest, LosingADefinerKeepsThePlaneAndForgetsItsLocation) {
    auto* x = Line({0, 0, 0}, {4, 0, 0});
    auto* y = Line({0, 0, 0}, {0, 3, 0});
    auto* z = Line({0, 0, 0}, {0, 0, 5});
    ZVPlane3P* three = nullptr;
    ASSERT_EQ(ZVPlane3P::Create(store(), nullptr, ZVEntityAttrib(), End(x, false), End(y, false), End(z, false), 1.0,
                                three),
              0);
    Join(three);
    ZVPlane2Ent* two = nullptr;
    ASSERT_EQ(ZVPlane2Ent::Create(store(), nullptr, ZVEntityAttrib(), E(x), E(y), 1.0, true, true, two), 0);
    Join(two);
    const ZVMatrix before3 = Net(*three), before2 = Net(*two);
    // Fetched before the deletion, because GetL3 returns null once the line under the location is
    // gone, as the next test checks.
    ZVEndEntLoc* onZ = static_cast<ZVEndEntLoc*>(three->GetL3());

    store().forget(z);
    store().forget(y);
    // The definers are gone: the next regeneration fails and both planes stay where they were.
    two->Update(nullptr);
    // The location is updated before the plane that owns it, so the plane regenerates with that
    // definer already lost.
    onZ->Update(nullptr);
    EXPECT_TRUE(onZ->is_ghost());  // the location could no longer compute its point
    three->Update(nullptr);
    ExpectNear(Origin(Net(*two)), Origin(before2), "two entities");
    ExpectNear(Axis(Net(*two)), Axis(before2), "two entities");
    ExpectNear(Origin(Net(*three)), Origin(before3), "three locations");
    ExpectNear(Axis(Net(*three)), Axis(before3), "three locations");
    EXPECT_FALSE(two->is_ghost());
    EXPECT_FALSE(three->is_ghost());
}

TEST_F(ZVAssocPlaneTest, DeletingADefinerDropsItsLocationsAtOnceAndUndoBringsThemBack) {
    auto* x = Line({0, 0, 0}, {4, 0, 0});
    auto* y = Line({0, 0, 0}, {0, 3, 0});
    auto* z = Line({0, 0, 0}, {0, 0, 5});
    ZVPlane3P* plane = nullptr;
    ASSERT_EQ(ZVPlane3P::Create(store(), nullptr, ZVEntityAttrib(), End(x, false), End(y, false), End(z, false), 1.0,
                                plane),
              0);
    Join(plane);
    ZVVector2P* vector = nullptr;
    ASSERT_EQ(ZVVector2P::Create(store(), nullptr, ZVEntityAttrib(), 1.0, End(x, false), End(z, false), vector), 0);
    Join(vector);
    // Closes the undo step holding the lines, the plane and the vector, so that the single undo
    // below takes back the deletion alone.
    store().note_state();
    const ZVMatrix planeBefore = Net(*plane), vectorBefore = Net(*vector);
    ZVLocation* planeOnZ = plane->GetL3();
    ZVLocation* vectorOnZ = vector->GetTipLocation();

    // No update runs after the deletion: the owners hear of it from the deletion itself.
    store().forget(z);
    EXPECT_TRUE(planeOnZ->is_ghost());
    EXPECT_TRUE(vectorOnZ->is_ghost());
    EXPECT_EQ(plane->GetL3(), nullptr);
    EXPECT_EQ(vector->GetTipLocation(), nullptr);
    EXPECT_NE(plane->GetL1(), nullptr);  // the locations on surviving lines stay
    ExpectNear(Origin(Net(*plane)), Origin(planeBefore), "plane kept");
    ExpectNear(Axis(Net(*plane)), Axis(planeBefore), "plane kept");
    ExpectNear(Axis(Net(*vector)), Axis(vectorBefore), "vector kept");
    EXPECT_FALSE(plane->is_ghost());
    EXPECT_FALSE(vector->is_ghost());

    ASSERT_TRUE(store().undo());
    EXPECT_FALSE(z->is_ghost());
    // Undo must bring back the same location objects, not equal new ones, so the pointers saved
    // before the deletion are compared.
    EXPECT_EQ(plane->GetL3(), planeOnZ);
    EXPECT_EQ(vector->GetTipLocation(), vectorOnZ);
    EXPECT_FALSE(planeOnZ->is_ghost());

    // Linked again: the restored line drives both owners.
    z->SetWorldCoords(ZVCoord(0, 0, 0), ZVCoord(0, 3, -5));
    ZVMatrix expected;
    // The expected plane is computed directly from the three end points, given in the order of the
    // plane's locations, because the axis comparison below does not ignore sign.
    ASSERT_EQ(ZVPlane::GeneratePlane(ZVCoord(4, 0, 0), ZVCoord(0, 3, 0), ZVCoord(0, 3, -5), expected), 0);
    ExpectNear(Origin(Net(*plane)), Origin(expected), "plane follows after undo");
    ExpectNear(Axis(Net(*plane)), Axis(expected), "plane follows after undo");
    // From the base (4, 0, 0) to the moved tip (0, 3, -5) the difference is (-4, 3, -5),
    // normalized because the vector's axis has unit length.
    ZVCoord dir = ZVCoord(-4, 3, -5);
    dir.Normalize();
    ExpectNear(Axis(Net(*vector)), dir, "vector follows after undo");
}
