/*
 * Tests the points that an owner entity takes from other geometry: how each kind of location
 * computes its coordinate, follows edits of its entity, and turns into a ghost when its point can
 * no longer be found. Each test gets a fresh part holding one line, one arc and a test point that
 * acts as owner. Locations are made in the part's store and registered with their entities, so an
 * edit travels from the entity through the location to the owner. Many tests therefore note the
 * owner's counters first, make an edit, and compare both the counters and the recomputed point.
 */
#include "entities/locations/ZVLocation.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/curves/ZVArc.h"
#include "entities/locations/ZVCenterLoc.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/locations/ZVDiametralLoc.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/locations/ZVEntityLoc.h"
#include "entities/locations/ZVIntersectLoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVMidpointLoc.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/locations/ZVRadialLoc.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class ZVLocationTest : public ZVEntityTestFixture {
protected:
    // The line runs from (0,0) to (8,0), and the arc is a half circle of radius 2 about (10,10).
    // Expected points throughout the tests are worked out from these numbers, so changing one here
    // means reworking them.
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        level = store().create<ZVLevel>(nullptr, "Geometry", 1, true, true, true);
        doc.GetDatabase()->AddLevel(level);
        owner = store().create<ZVTestPoint>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0));
        level->add_entity(owner);
        line = Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(8, 0, 0)));
        ZVMatrix at;
        at.Translate(ZVCoord(10, 10, 0));
        arc = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 2.0, 0.0, ZVMath::PI));
    }
    ZVStore& store() { return doc.GetGDoc(); }
    // Returns the pointer with its own type, so a test can create an entity, put it on the level
    // and keep it in one expression.
    template <typename T>
    T* Add(T* e) {
        level->add_entity(e);
        return e;
    }
    // Made in the store and registered with its entities, as an owner adding it to the part does.
    template <typename T, typename... Args>
    T* Loc(Args&&... args) {
        T* loc = store().create<T>(std::forward<Args>(args)...);
        // Without this registration, later edits of the entity would not reach the location.
        // EXPECT is used because fatal gtest assertions work only in functions returning void, and
        // this one returns the location.
        EXPECT_TRUE(loc->OnAddToDocument(&doc));
        return loc;
    }
    static ZVCoord Read(const ZVLocation& loc) {
        ZVCoord p;
        (void)loc.GetCoord(p);
        return p;
    }
    static zv_ptr<ZVEntity> E(ZVEntity* e) { return zv_ptr<ZVEntity>(e, 6); }
    static zv_ptr<ZVArc> A(ZVArc* a) { return zv_ptr<ZVArc>(a, 6); }

    // Built anew for each test, since gtest constructs a new fixture object every time. The raw
    // pointers below refer to objects made in this document's store and are not deleted here, so
    // they must not be used after it.
    ZVPartDoc doc;
    ZVLevel* level = nullptr;
    // Passed to the locations as the entity to notify; its updates, suppressions and lastChanged
    // members let the tests see what reached it.
    ZVTestPoint* owner = nullptr;
    ZVLine* line = nullptr;
    ZVArc* arc = nullptr;
};

// Checks the status as well as the position, with the tolerance applied to the distance between
// the two points rather than to each coordinate. Both checks are non-fatal, so a loop over several
// cases reports every one that fails.
void ExpectAt(const ZVLocation& loc, const ZVCoord& p, const char* what) {
    ZVCoord got;
    EXPECT_EQ(loc.GetCoord(got), ZVLocation::Valid) << what;
    EXPECT_NEAR((got - p).Magnitude(), 0.0, 1e-9) << what << ": " << got.x() << " " << got.y() << " " << got.z();
}

}  // namespace

TEST_F(ZVLocationTest, KindsComputeTheirPointsAndFollowTheirEntity) {
    // One row per location, with the point expected before and after the same two edits. For
    // example, a quarter back from the end is 8 - 2 = 6 on the first line and 4 - 1 = 3 on the
    // shortened one. The point opposite angle 0 on the arc moves from 10 - 2 = 8 to 10 - 3 = 7.
    struct Case {
        const char* what;
        ZVLocation* loc;
        ZVCoord before, after;  // after the line becomes (0,2)-(4,2) and the arc's radius 3
    } cases[] = {
        {"end of the line", Loc<ZVEndEntLoc>(E(line), false, 1, nullptr, owner), {8, 0, 0}, {4, 2, 0}},
        {"midpoint", Loc<ZVMidpointLoc>(E(line), nullptr, owner, 7), {4, 0, 0}, {2, 2, 0}},
        // A quarter of the length, measured back from the end.
        {"along", Loc<ZVAlongEntLoc>(E(line), 0.25, false, false, nullptr, owner), {6, 0, 0}, {3, 2, 0}},
        {"along, absolute", Loc<ZVAlongEntLoc>(E(line), 1.5, true, true, nullptr, owner), {1.5, 0, 0}, {1.5, 2, 0}},
        {"centre", Loc<ZVCenterLoc>(A(arc), nullptr, owner), {10, 10, 0}, {10, 10, 0}},
        {"diametral, opposite", Loc<ZVDiametralLoc>(A(arc), false, 0.0, nullptr, owner), {8, 10, 0}, {7, 10, 0}},
        {"radial, centre", Loc<ZVRadialLoc>(A(arc), true, 1.0, nullptr, owner), {10, 10, 0}, {10, 10, 0}},
        {"radial, at an angle", Loc<ZVRadialLoc>(A(arc), false, ZVMath::PI0_5, nullptr, owner), {10, 12, 0},
         {10, 13, 0}},
    };
    for (const Case& k : cases) ExpectAt(*k.loc, k.before, k.what);
    // Read after all the locations exist, so notifications sent while they were being built are
    // not counted.
    const int updates = owner->updates;
    line->SetWorldCoords(ZVCoord(0, 2, 0), ZVCoord(4, 2, 0));
    arc->SetRadius(3.0);
    for (const Case& k : cases) ExpectAt(*k.loc, k.after, k.what);
    // Eight locations share this owner, four on the line and four on the arc, so eight is the
    // least expected. The centre points do not move but still belong to the count. A lower bound
    // leaves room for an edit that notifies more than once.
    EXPECT_GE(owner->updates, updates + 8);
}

TEST_F(ZVLocationTest, SegmentsOfACurveOfSeveralPieces) {
    // Three segments, numbered from 1: (0,0)-(2,0), (2,0)-(2,2) and (2,2)-(5,2).
    auto* poly = Add(store().create<ZVPolyline>(
        nullptr, ZVEntityAttrib(), std::vector{ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(2, 2, 0), ZVCoord(5, 2, 0)},
        false, false));
    auto* end = Loc<ZVEndEntLoc>(E(poly), false, 2, nullptr, owner);
    ExpectAt(*end, {2, 2, 0}, "end of the second segment, not of the polyline");
    auto* mid = Loc<ZVMidpointLoc>(E(poly), nullptr, owner, 3);
    ExpectAt(*mid, {3.5, 2, 0}, "middle of the third segment");
    // A segment the polyline does not have: the location cannot be computed and goes (on its
    // first update in the store; while being built it has no store to leave).
    auto* beyond = Loc<ZVMidpointLoc>(E(poly), nullptr, owner, 4);
    EXPECT_FALSE(beyond->is_ghost());
    beyond->Update(poly);
    EXPECT_TRUE(beyond->is_ghost());

    // A crossing on a later segment is found there, and found again on another one when the
    // crossing moves.
    auto* upright = Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(3, -1, 0), ZVCoord(3, 4, 0)));
    // Starts with segment 1 and parameter 0.5 on both entities, which is not where they cross. The
    // update that follows has to search the other segments.
    auto* crossing = Loc<ZVIntersectLoc>(E(poly), E(upright), 1, 1, 0.5, 0.5, nullptr, owner);
    crossing->Update(upright);
    ASSERT_FALSE(crossing->is_ghost());
    ExpectAt(*crossing, {3, 2, 0}, "on the third segment");
    EXPECT_EQ(crossing->GetSegment1(), 3);
    // The parameter runs along the segment found, not the whole polyline: x = 3 on the piece from
    // 2 to 5 gives (3 - 2) / (5 - 2) = 1/3.
    EXPECT_NEAR(crossing->GetParam1(), 1.0 / 3.0, 1e-9);
    // At x = 1 the upright misses the third segment altogether and meets only the first, at (1,0).
    upright->SetWorldCoords(ZVCoord(1, -1, 0), ZVCoord(1, 4, 0));
    ASSERT_FALSE(crossing->is_ghost());
    ExpectAt(*crossing, {1, 0, 0}, "moved to the first segment");
    EXPECT_EQ(crossing->GetSegment1(), 1);
}

TEST_F(ZVLocationTest, ReplacedEntitiesAreFollowedInsteadOfTheOriginals) {
    // As when the entities are copied with the owner: line and arc have copies, the crossing line not.
    auto* lineCopy = Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 1, 0), ZVCoord(8, 1, 0)));
    ZVMatrix at;
    at.Translate(ZVCoord(20, 10, 0));
    auto* arcCopy = Add(store().create<ZVArc>(nullptr, ZVEntityAttrib(), at, 2.0, 0.0, ZVMath::PI));
    auto* upright = Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(5, -4, 0), ZVCoord(5, 4, 0)));
    // Keys are the originals and values their copies. The upright is deliberately left out, so a
    // location on it has to stay as it is.
    zv_ptr_map_base copies;
    ASSERT_TRUE(copies.insert(zv_ptr_pair(E(line), E(lineCopy))).second);
    ASSERT_TRUE(copies.insert(zv_ptr_pair(E(arc), E(arcCopy))).second);

    auto* end = Loc<ZVEndEntLoc>(E(line), false, 1, nullptr, owner);
    auto* centre = Loc<ZVCenterLoc>(A(arc), nullptr, owner);
    // The replaced line is the second entity here and the upright the first, so only one of the
    // two references may change.
    auto* crossing = Loc<ZVIntersectLoc>(E(upright), E(line), 1, 1, 0.5, 0.5, nullptr, owner);
    auto* onEntity = Loc<ZVEntityLoc>(ZVCoord(2, 0, 0), E(line), nullptr, owner);
    auto* elsewhere = Loc<ZVEndEntLoc>(E(upright), true, 1, nullptr, owner);
    for (ZVLocation* loc : std::vector<ZVLocation*>{end, centre, crossing, onEntity, elsewhere})
        loc->ReplaceEntities(copies);

    ExpectAt(*end, {8, 1, 0}, "end of the copy");
    ExpectAt(*centre, {20, 10, 0}, "centre of the copy");
    ExpectAt(*crossing, {5, 1, 0}, "crossing with the copy");
    // Compared by identity because this kind keeps its point whatever its entity does, so a
    // coordinate would not show the replacement.
    EXPECT_EQ(onEntity->GetEntity().CastToGAtom(), lineCopy);
    ExpectAt(*elsewhere, {5, -4, 0}, "entity not in the map");
    // The originals no longer move them; the copies do.
    line->SetWorldCoords(ZVCoord(0, -2, 0), ZVCoord(9, -2, 0));
    ExpectAt(*end, {8, 1, 0}, "original moved");
    ExpectAt(*crossing, {5, 1, 0}, "original moved");
    // The shortened copy still reaches past x = 5, so the crossing survives and only its y
    // changes.
    lineCopy->SetWorldCoords(ZVCoord(0, 3, 0), ZVCoord(6, 3, 0));
    ExpectAt(*end, {6, 3, 0}, "copy moved");
    ExpectAt(*crossing, {5, 3, 0}, "copy moved");
}

TEST_F(ZVLocationTest, OnlyItsOwnEntitiesMoveALocation) {
    auto* loc = Loc<ZVEndEntLoc>(E(line), true, 1, nullptr, owner);
    const int updates = owner->updates;
    // Called directly, since the location is not registered with the arc and would not hear from
    // it otherwise.
    loc->Update(arc);  // not one of its entities
    EXPECT_EQ(owner->updates, updates);
    loc->Suppress(false);  // already unsuppressed: no recomputation
    EXPECT_EQ(owner->updates, updates);

    // Offsets add up: (0,0) plus (0,1) twice gives (0,2). They are kept apart from the computed
    // point, so moving the start to (1,0) below gives (1,2) and not (1,0).
    loc->Offset(ZVCoord(0, 1, 0));
    loc->Offset(ZVCoord(0, 1, 0));
    ExpectAt(*loc, {0, 2, 0}, "offset twice");
    line->SetStart(ZVCoord(1, 0, 0));
    ExpectAt(*loc, {1, 2, 0}, "recomputed, offset kept");

    loc->Suppress(true);
    ZVCoord p;
    EXPECT_EQ(loc->GetCoord(p), ZVLocation::Suppressed);
    // The owner hears of the suppression once, and only of turning it on.
    EXPECT_EQ(owner->suppressions, 1);
    // The owner is also told which location was suppressed.
    EXPECT_EQ(owner->lastChanged, loc);
    loc->Suppress(true);
    EXPECT_EQ(owner->suppressions, 1);
    loc->Suppress(false);
    EXPECT_EQ(loc->GetCoord(p), ZVLocation::Valid);
    // The count was taken at the start of the test, so the offsets and the edit of the line
    // contribute to it too.
    EXPECT_GT(owner->updates, updates);
    EXPECT_EQ(owner->suppressions, 1);

    // A fixed point passes updates on and never moves.
    auto* fixed = store().create<ZVLocation>(ZVCoord(3, 4, 5), nullptr, owner);
    fixed->Update(line);
    ExpectAt(*fixed, {3, 4, 5}, "fixed");
}

TEST_F(ZVLocationTest, AnglesAreNormalisedOnlyBySetAngle) {
    auto* radial = Loc<ZVRadialLoc>(A(arc), false, 7.0, nullptr, owner);
    // The constructor stores the angle as given, even beyond a full turn, hence the exact
    // comparison. SetAngle then brings 7.0 down by one turn to about 0.717.
    EXPECT_EQ(radial->GetAngle(), 7.0);
    radial->SetAngle(7.0);
    EXPECT_NEAR(radial->GetAngle(), 7.0 - ZVMath::PI2_0, 1e-15);
}

TEST_F(ZVLocationTest, IntersectionsInSpaceAndAsSeenInAPlane) {
    // Crossing only in the top view: one line runs 1 above the other.
    auto* a = Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, -4, 1), ZVCoord(0, 4, 1)));
    auto* loc = Loc<ZVIntersectLoc>(E(line), E(a), 1, 1, 0.5, 0.5, nullptr, owner);
    // As with the missing polyline segment, the location goes on its first update after creation,
    // not while it is being built.
    loc->Update(a);
    EXPECT_TRUE(loc->is_ghost());

    auto* b = Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(3, -4, 1), ZVCoord(3, 4, 1)));
    auto* seen = Loc<ZVIntersectLoc>(ZVCoord(3, 0, 0), E(line), E(b), 1, 1, 0.5, 0.5, nullptr, owner);
    // With a default matrix as the plane, the height difference of 1 is ignored and the lines
    // cross at x = 3, y = 0.
    seen->Set2DIntersection(ZVMatrix());
    ASSERT_FALSE(seen->is_ghost());
    ZVCoord p;
    EXPECT_EQ(seen->GetCoord(p), ZVLocation::Valid);
    // Only x and y are checked, because the lines lie at z = 0 and z = 1 and the view fixes just
    // the other two coordinates.
    EXPECT_NEAR(p.x(), 3.0, 1e-9);
    EXPECT_NEAR(p.y(), 0.0, 1e-9);
    const int updates = owner->updates;
    seen->Set2DIntersection(ZVMatrix());
    // Switching back computes the point again in space, where the gap of 1 leaves no crossing.
    seen->Set3DIntersection();
    EXPECT_TRUE(seen->is_ghost());  // in space the lines do not meet
    EXPECT_GE(owner->updates, updates + 1);

    auto* c = Add(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(5, -4, 0), ZVCoord(5, 4, 0)));
    auto* cross = Loc<ZVIntersectLoc>(E(line), E(c), 1, 1, 0.5, 0.5, nullptr, owner);
    ExpectAt(*cross, {5, 0, 0}, "crossing");
    // No explicit Update is needed here: registration carries the edit of the second line to the
    // location.
    c->SetWorldCoords(ZVCoord(6, -4, 0), ZVCoord(6, 4, 0));
    ExpectAt(*cross, {6, 0, 0}, "crossing follows");
    cross->Set3DIntersection();  // already 3D: nothing recorded or recomputed
    ExpectAt(*cross, {6, 0, 0}, "unchanged");
}

TEST_F(ZVLocationTest, EntityLocationsKeepTheirPoint) {
    auto* loc = Loc<ZVEntityLoc>(ZVCoord(2, 0, 0), E(line), nullptr, owner);
    // The point stays at (2,0,0) although the line moves to y = 5, but the owner must still hear
    // that the line changed.
    const int updates = owner->updates;
    line->SetWorldCoords(ZVCoord(0, 5, 0), ZVCoord(8, 5, 0));
    ExpectAt(*loc, {2, 0, 0}, "kept");
    EXPECT_GT(owner->updates, updates);
}

TEST_F(ZVLocationTest, LocationsStreamOutAndBackAndStillFollow) {
    auto* end = Loc<ZVEndEntLoc>(ZVCoord(8, 0, 0), ZVCoord(0, 0, 1), E(line), false, 1, nullptr, owner);
    auto* along = Loc<ZVAlongEntLoc>(E(line), 2.0, true, true, nullptr, owner);
    auto* radial = Loc<ZVRadialLoc>(A(arc), false, 0.5, nullptr, owner);
    (void)end, (void)along, (void)radial;
    // Both encodings are written from the same unchanged document; the edits below touch only the
    // copy, which is new in each round.
    for (g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        const auto opened = copy.Open(doc.Save(encoding));
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        ZVEndEntLoc* e = nullptr;
        ZVAlongEntLoc* a = nullptr;
        ZVRadialLoc* r = nullptr;
        // The atoms read back are new objects, so they are found by type. This works because the
        // test makes just one location of each of these kinds.
        for (GAtom* atom : copy.GetGDoc().live_atoms()) {
            if (auto* x = ZVEndEntLoc::downcast(atom)) e = x;
            if (auto* x = ZVAlongEntLoc::downcast(atom)) a = x;
            if (auto* x = ZVRadialLoc::downcast(atom)) r = x;
        }
        ASSERT_TRUE(e && a && r);
        EXPECT_FALSE(e->IsFirstPoint());
        EXPECT_EQ(e->Offset(), ZVCoord(0, 0, 1));
        EXPECT_EQ(a->GetDistance(), 2.0);
        EXPECT_TRUE(a->IsAbsolute());
        EXPECT_EQ(r->GetAngle(), 0.5);
        ExpectAt(*e, {8, 0, 1}, "end read back");
        auto* copiedLine = dynamic_cast<ZVLine*>(e->GetEntity().get());
        ASSERT_NE(copiedLine, nullptr);
        // Both locations must refer to one and the same line after reading, not to a duplicate
        // each; the single edit below then moves both.
        EXPECT_EQ(a->GetEntity().get(), copiedLine);
        copiedLine->SetWorldCoords(ZVCoord(0, 1, 0), ZVCoord(4, 1, 0));
        // The end (4,1,0) plus the stored offset (0,0,1) gives (4,1,1), while the absolute
        // distance of 2 from the start gives (2,1,0).
        ExpectAt(*e, {4, 1, 1}, "end follows after reading");
        ExpectAt(*a, {2, 1, 0}, "along follows after reading");
    }
}

TEST_F(ZVLocationTest, BrowserRowsNameTheKindsValues) {
    struct Case {
        ZVLocation* loc;
        std::vector<std::string> rows;
    } cases[] = {
        {Loc<ZVEndEntLoc>(E(line), false, 1, nullptr, owner), {"Coordinate", "Offset", "Instance", "First", "Segment", "Entity"}},
        {Loc<ZVAlongEntLoc>(E(line), 0.5, true, false, nullptr, owner), {"Distance", "First", "Absolute", "Entity"}},
        {Loc<ZVRadialLoc>(A(arc), true, 0.0, nullptr, owner), {"Center", "Angle", "Arc"}},
    };
    // The expected labels must appear next to each other and in this order among the children of
    // the row named after the class. Other rows may stand before or after them.
    for (const Case& k : cases) {
        ZVDoctorNode node;
        EXPECT_EQ(k.loc->AddToTree(&node, -1), 0);
        const int top = node.Find(k.loc->type().class_name(), -1);
        ASSERT_GE(top, 0) << k.loc->type().class_name();
        std::vector<std::string> labels;
        for (int child : node.Children(top)) labels.push_back(node.Rows()[child].label);
        auto at = std::search(labels.begin(), labels.end(), k.rows.begin(), k.rows.end());
        EXPECT_NE(at, labels.end()) << k.loc->type().class_name();
    }
}

// A location keeps the drawing instance its point is seen through: given, or taken from sheet
// geometry inside an instance; copies keep it; in the part the instance's changes reach it. Sheet
// geometry is followed only inside the location's own instance. Two such locations tell whether
// a dimension may join them.
TEST_F(ZVLocationTest, ALocationKeepsTheDrawingInstanceItsPointIsSeenThrough) {
    // The sheet holds a level, the level two instances with scales 1.0 and 0.5, and the first
    // instance a line of its own.
    ZVLayout* sheet = AddLayout(doc, "Sheet");
    auto* views = store().create<ZVLevel>(nullptr, "Views", 2, true, true, true);
    ASSERT_EQ(sheet->AddLevel(views), 0);
    auto* front = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "Front");
    auto* half = store().create<ZVDrawInst>(0.0, ZVMatrix(), 0.5, 1, "Half");
    views->add_entity(front);
    views->add_entity(half);
    auto* inFront = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(2, 0, 0));
    front->add_entity(inFront);
    // Fatal, because the checks below rest on the line knowing the instance that contains it.
    ASSERT_EQ(inFront->GetDrawInst(), front);

    auto* given = Loc<ZVLocation>(ZVCoord(1, 1, 0), front, owner);
    EXPECT_EQ(given->GetDrawInst(), front);
    EXPECT_EQ(ZVLocation(*given).GetDrawInst(), front) << "a copy";
    // No instance is passed here; the location has to get it from the line it is attached to.
    auto* onSheet = Loc<ZVEndEntLoc>(E(inFront), true, 1, nullptr, owner);
    EXPECT_EQ(onSheet->GetDrawInst(), front) << "taken from the sheet line in the instance";
    EXPECT_EQ(Loc<ZVEndEntLoc>(E(line), true, 1, nullptr, owner)->GetDrawInst(), nullptr) << "model geometry";

    // The instance tells its dependants of its changes; after SetDrawInst the other one does.
    owner->updates = 0;
    front->UpdateAll();
    EXPECT_GE(owner->updates, 1) << "the instance's change reaches the location's owner";
    given->SetDrawInst(half);
    EXPECT_EQ(given->GetDrawInst(), half);
    owner->updates = 0;
    half->UpdateAll();
    // Exactly one, since only this location now depends on the second instance. The first instance
    // had two dependants by then, which is why its check above is a lower bound.
    EXPECT_EQ(owner->updates, 1);
    given->SetDrawInst(nullptr);
    EXPECT_EQ(given->GetDrawInst(), nullptr);
    owner->updates = 0;
    half->UpdateAll();
    EXPECT_EQ(owner->updates, 0) << "no longer a dependant of the instance";

    // A sheet line of the instance is not followed by a location of another instance.
    auto* elsewhere = Loc<ZVEndEntLoc>(E(inFront), false, 1, nullptr, owner);
    // The location took the line's own instance when it was made, so it is moved to the other one
    // to create the mismatch. The next update then turns it into a ghost.
    elsewhere->SetDrawInst(half);
    inFront->SetEnd(ZVCoord(3, 0, 0));
    inFront->UpdateAll();
    EXPECT_TRUE(elsewhere->is_ghost()) << "another instance's sheet geometry";
    // Attached to the start of the line, so moving the end leaves its point at the origin; what
    // matters is that it is still valid.
    ExpectAt(*onSheet, ZVCoord(0, 0, 0), "its own instance's");

    // Joined by a dimension: the same instance goes, instances of other scales do not.
    auto* alsoFront = Loc<ZVLocation>(ZVCoord(2, 2, 0), front, owner);
    auto* inHalf = Loc<ZVLocation>(ZVCoord(2, 2, 0), half, owner);
    // Filled in by the check with the instance the two locations share.
    const ZVDrawInst* instance = nullptr;
    EXPECT_TRUE(ZVDimension::InstanceDetailingOK(onSheet, alsoFront, instance));
    EXPECT_EQ(instance, front);
    EXPECT_FALSE(ZVDimension::InstanceDetailingOK(onSheet, inHalf, instance));
}

