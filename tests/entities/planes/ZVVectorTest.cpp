/*
 * Checks vectors in two kinds: plain ones, which carry their own matrix, and associative ones,
 * which work it out from the lines or locations that define them. GenerateVector builds the
 * matrix, with the base point as its origin and the unit direction as its Z axis, and a display
 * scale given separately sets the drawn length. Associative vectors are made by their Create
 * functions, added to the part, and then expected to follow when a defining line moves. The
 * remaining tests cover saving and reopening, bursting into simple pieces, and the verify text.
 */
#include "entities/planes/ZVVector.h"

#include "tests/support/ZVPartFixture.h"
#include "core/ZVMath.h"
#include "entities/object/ZVAtomSet.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/curves/ZVPoint.h"
#include "entities/planes/ZVVector2E.h"
#include "entities/planes/ZVVector2P.h"
#include "entities/planes/ZVVectorE.h"

#include <array>
#include <cmath>

namespace {

using ZVVectorTest = ZVPartTestFixture;

}  // namespace

TEST_F(ZVVectorTest, VectorsFromPointsLinesAndOtherVectors) {
    ZVMatrix m;
    ASSERT_EQ(ZVVector::GenerateVector(ZVCoord(1, 1, 1), ZVCoord(1, 1, 4), m), 0);
    ExpectNear(Origin(m), {1, 1, 1}, "base");
    ExpectNear(Axis(m), {0, 0, 1}, "direction");
    ZVMatrix untouched;
    untouched.Translate(ZVCoord(7, 7, 7));
    ZVMatrix keep = untouched;
    // Equal points give no direction, so the call returns 29. The matrix starts with a translation
    // of its own, to show that a refusal writes nothing to it.
    EXPECT_EQ(ZVVector::GenerateVector(ZVCoord(1, 1, 1), ZVCoord(1, 1, 1), keep), 29);
    EXPECT_EQ(ZVMath::CompareMatrices(keep, untouched), 1);
    ExpectNear(Origin(keep), {7, 7, 7}, "written only on success");

    auto* x = Line({0, 0, 0}, {4, 0, 0});
    auto* y = Line({2, -2, 0}, {2, 2, 0});
    auto* parallel = Line({0, 1, 0}, {4, 1, 0});
    auto* p = Add(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 5)));
    auto* q = Add(store().create<ZVPoint>(nullptr, ZVEntityAttrib(), ZVCoord(0, 3, 5)));
    struct Case {
        const char* what;
        ZVEntity* a;
        ZVEntity* b;
        bool f1, f2;
        int result;
        // For two lines the direction is the cross product of their directions: (4, 0, 0) x (0, 4,
        // 0) = (0, 0, 16), with the base where they cross. Clearing the flag of the second line
        // turns that line round and so flips the sign. For two points it runs from the first to
        // the second. The values are left at full length here and normalised before the
        // comparison.
        ZVCoord base, dir;
    } cases[] = {
        {"crossing lines", x, y, true, true, 0, {2, 0, 0}, {0, 0, 16}},
        {"second reversed", x, y, true, false, 0, {2, 0, 0}, {0, 0, -16}},
        {"parallel lines", x, parallel, true, true, 29, {}, {}},
        {"point and line", p, x, true, true, 29, {}, {}},
        {"two points", p, q, true, true, 0, {0, 0, 5}, {0, 3, 0}},
    };
    for (const Case& k : cases) {
        ZVMatrix out;
        ASSERT_EQ(ZVVector::GenerateVector(E(k.a), E(k.b), k.f1, k.f2, out), k.result) << k.what;
        // A refused case has no base or direction to compare.
        if (k.result != 0) continue;
        ExpectNear(Origin(out), k.base, k.what);
        ZVCoord dir = k.dir;
        dir.Normalize();
        ExpectNear(Axis(out), dir, k.what);
    }

    // Turning the first vector towards the second about its base point.
    ZVMatrix mx, my;
    ASSERT_EQ(ZVVector::GenerateVector(ZVCoord(5, 5, 0), ZVCoord(6, 5, 0), mx), 0);
    ASSERT_EQ(ZVVector::GenerateVector(ZVCoord(0, 0, 0), ZVCoord(0, 1, 0), my), 0);
    auto* vx = Add(store().create<ZVVector>(nullptr, ZVEntityAttrib(), mx, 2.0));
    auto* vy = Add(store().create<ZVVector>(nullptr, ZVEntityAttrib(), my, 2.0));
    ZVMatrix turned;
    // The vector along X at (5, 5, 0) turns a quarter of a circle towards Y. It keeps its own
    // base; the second vector lends only its direction.
    ASSERT_EQ(ZVVector::GenerateVector(zv_ptr<ZVVector>(vx, 6), zv_ptr<ZVVector>(vy, 6), ZVMath::PI0_5, turned), 0);
    ExpectNear(Origin(turned), {5, 5, 0}, "turned base");
    ExpectNear(Axis(turned), {0, 1, 0}, "turned direction");
    // Parallel vectors give no plane to turn in.
    EXPECT_EQ(ZVVector::GenerateVector(zv_ptr<ZVVector>(vx, 6), zv_ptr<ZVVector>(vx, 6), 1.0, turned), 29);
    // A vector counts as a straight entity with its base and direction.
    ZVMatrix crossing;
    ASSERT_EQ(ZVVector::GenerateVector(E(vx), E(y), true, true, crossing), 0);
    // The vector runs along y = 5 and the line along x = 2, so they meet at (2, 5, 0). That point
    // lies on neither of them as drawn, since the line ends at y = 2 and the vector starts at x =
    // 5. Both are therefore treated as endless.
    ExpectNear(Origin(crossing), {2, 5, 0}, "vector and line");
}

TEST_F(ZVVectorTest, APlainVectorIsASegmentAlongItsAxis) {
    ZVMatrix m;
    ASSERT_EQ(ZVVector::GenerateVector(ZVCoord(1, 0, 0), ZVCoord(1, 3, 0), m), 0);
    auto* v = Add(store().create<ZVVector>(nullptr, ZVEntityAttrib(), m, 10.0));
    EXPECT_EQ(v->GetMaskType(), ZVMask_Vector);
    // The length is the display scale, not the distance of 3 between the two points that gave the
    // direction. The tip is therefore at (1, 10, 0).
    EXPECT_DOUBLE_EQ(v->Length(), 10.0);
    ZVCoord tip;
    EXPECT_EQ(v->Evaluate(false, false, 1, 1.0, nullptr, &tip), 0);
    ExpectNear(tip, {1, 10, 0}, "tip");
    EXPECT_EQ(v->Evaluate(false, false, 1, 1.5, nullptr, &tip), 76);
    EXPECT_EQ(v->Evaluate(false, false, 2, 0.5, nullptr, &tip), 68);
    // Unlike a plane, a vector keeps a negative scale.
    v->SetDisplayScale(-2);
    EXPECT_EQ(v->GetDisplayScale(), -2.0);
    // A scaling keeps the vector a unit frame: base and direction move, the scale stays.
    ZVMatrix twice;
    twice.SetScale(2.0);
    ASSERT_EQ(v->XForm(twice, ZVS::Scale, nullptr, nullptr), 0);
    ExpectNear(v->GetBasePoint(), {2, 0, 0}, "scaled base");
    ExpectNear(v->GetVector(), {0, 1, 0}, "scaled direction");
}

TEST_F(ZVVectorTest, AssociativeVectorsFollowWhatDefinesThem) {
    auto* line = Line({0, 0, 0}, {4, 0, 0});
    auto* other = Line({2, -2, 0}, {2, 2, 0});
    ZVVectorE* atEnd = nullptr;
    // The vector sits at parameter 1.0 on segment 1 of the line. The flag before the entity
    // reverses it, so it points back from (4, 0, 0) to the start.
    ASSERT_EQ(ZVVectorE::Create(store(), nullptr, ZVEntityAttrib(), 1.0, true, E(line), 1, 1.0, atEnd), 0);
    ZVVector2E* cross = nullptr;
    ASSERT_EQ(ZVVector2E::Create(store(), nullptr, ZVEntityAttrib(), 1.0, E(line), E(other), true, true, cross), 0);
    // The flag picks the end of the line: false gives the far end, here (2, 2, 0), and true gives
    // the start, here (0, 0, 0).
    auto* tipLoc = store().create<ZVEndEntLoc>(E(other), false, 1, nullptr, nullptr);
    auto* baseLoc = store().create<ZVEndEntLoc>(E(line), true, 1, nullptr, nullptr);
    ZVVector2P* between = nullptr;
    ASSERT_EQ(ZVVector2P::Create(store(), nullptr, ZVEntityAttrib(), 1.0, baseLoc, tipLoc, between), 0);
    // The casts give the three different classes one pointer type for the list. Each vector is
    // added and told of its document before a defining line is moved.
    for (ZVVector* v : {static_cast<ZVVector*>(atEnd), static_cast<ZVVector*>(cross), static_cast<ZVVector*>(between)}) {
        Add(v);
        ASSERT_TRUE(v->OnAddToDocument(&doc));
    }

    // At the end of the line, pointing back along it.
    ExpectNear(atEnd->GetBasePoint(), {4, 0, 0}, "at end");
    ExpectNear(atEnd->GetVector(), {-1, 0, 0}, "points back");
    ExpectNear(cross->GetBasePoint(), {2, 0, 0}, "crossing");
    ExpectNear(between->GetBasePoint(), {0, 0, 0}, "from the base location");

    // The line now runs along Y at x = 0, parallel to the other line at x = 2, so the crossing
    // vector has no new answer. No update call follows the move: the other two vectors must pick
    // it up by themselves.
    line->SetWorldCoords(ZVCoord(0, 1, 0), ZVCoord(0, 5, 0));
    ExpectNear(atEnd->GetBasePoint(), {0, 5, 0}, "followed");
    ExpectNear(atEnd->GetVector(), {0, -1, 0}, "followed direction");
    // The two lines now meet only when extended: parallel in x, crossing nowhere. Keeps its matrix.
    ExpectNear(cross->GetBasePoint(), {2, 0, 0}, "kept when the lines no longer cross");
    ExpectNear(between->GetBasePoint(), {0, 1, 0}, "base location followed");
    // The base has moved to (0, 1, 0) and the tip is still (2, 2, 0), which leaves (2, 1, 0)
    // between them.
    ZVCoord dir = ZVCoord(2, 1, 0);
    dir.Normalize();
    ExpectNear(between->GetVector(), dir, "towards the tip location");

    atEnd->SetReversed(false);
    ExpectNear(atEnd->GetVector(), {0, 1, 0}, "reversed flag cleared");
    // An associative vector takes its place from what defines it, so even the identity transform
    // is refused.
    EXPECT_EQ(atEnd->XForm(ZVMatrix(), ZVS::Rigid, nullptr, nullptr), 29);

    // Refusals make nothing.
    ZVVectorE* none = nullptr;
    // A line has only segment 1, so segment 2 gives 68. One location used for both ends gives no
    // direction and so 29. In both cases the output pointer must stay null.
    EXPECT_EQ(ZVVectorE::Create(store(), nullptr, ZVEntityAttrib(), 1.0, false, E(line), 2, 0.5, none), 68);
    EXPECT_EQ(none, nullptr);
    ZVVector2P* nothing = nullptr;
    EXPECT_EQ(ZVVector2P::Create(store(), nullptr, ZVEntityAttrib(), 1.0, baseLoc, baseLoc, nothing), 29);
    EXPECT_EQ(nothing, nullptr);
}

TEST_F(ZVVectorTest, AssociativeVectorsStreamOutAndBackAndStillFollow) {
    auto* line = Line({0, 0, 0}, {4, 0, 0});
    ZVVectorE* onLine = nullptr;
    ASSERT_EQ(ZVVectorE::Create(store(), nullptr, ZVEntityAttrib(), 3.0, false, E(line), 1, 0.5, onLine), 0);
    auto* tip = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
    auto* base = store().create<ZVEndEntLoc>(E(line), true, 1, nullptr, nullptr);
    ZVVector2P* between = nullptr;
    ASSERT_EQ(ZVVector2P::Create(store(), nullptr, ZVEntityAttrib(), 2.0, base, tip, between), 0);
    for (ZVVector* v : {static_cast<ZVVector*>(onLine), static_cast<ZVVector*>(between)}) {
        Add(v);
        ASSERT_TRUE(v->OnAddToDocument(&doc));
    }
    // Each encoding opens into a document of its own, so the vectors found there are copies and
    // cannot be the ones made above.
    for (g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc copy;
        const auto opened = copy.Open(doc.Save(encoding));
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        ZVVectorE* e = nullptr;
        ZVVector2P* p = nullptr;
        for (GAtom* atom : copy.GetGDoc().live_atoms()) {
            if (auto* x = ZVVectorE::downcast(atom)) e = x;
            if (auto* x = ZVVector2P::downcast(atom)) p = x;
        }
        ASSERT_TRUE(e && p);
        EXPECT_EQ(e->GetDisplayScale(), 3.0);
        EXPECT_EQ(e->GetParameter(), 0.5);
        ASSERT_NE(p->GetBaseLocation(), nullptr);
        // The location must come back as a child of the vector that uses it, not just as a loose
        // atom in the store.
        EXPECT_EQ(p->GetBaseLocation()->Parent(), p);
        auto* copied = dynamic_cast<ZVLine*>(e->GetEntity().get());
        ASSERT_NE(copied, nullptr);
        // Only the copied line is moved. Its middle is now (0, 0, 4), which the vector at
        // parameter 0.5 must reach, and the vector between the ends must turn to Z. Both follow
        // only if their references lead to this same copied line.
        copied->SetWorldCoords(ZVCoord(0, 0, 0), ZVCoord(0, 0, 8));
        ExpectNear(e->GetBasePoint(), {0, 0, 4}, "vector on the entity followed");
        ExpectNear(e->GetVector(), {0, 0, 1}, "its direction");
        ExpectNear(p->GetBasePoint(), {0, 0, 0}, "vector between locations");
        ExpectNear(p->GetVector(), {0, 0, 1}, "its direction followed");
    }
}

TEST_F(ZVVectorTest, BurstIntoAShaftAndThreeHeadTriangles) {
    ZVMatrix m;
    ASSERT_EQ(ZVVector::GenerateVector(ZVCoord(1, 1, 0), ZVCoord(1, 1, 1), m), 0);
    auto* v = Add(store().create<ZVVector>(nullptr, ZVEntityAttrib(), m, 10.0));
    ZVAtomSet<ZVEntity> pieces(2);
    ASSERT_EQ(v->BurstTo(pieces), 0);
    int lines = 0, triangles = 0;
    for (ZVEntity* e : pieces.elements()) {
        if (auto* l = ZVLine::downcast(e)) {
            ++lines;
            EXPECT_NEAR(l->Length(), 10.0, 1e-12);
        } else if (auto* p = ZVPolyline::downcast(e)) {
            ++triangles;
            EXPECT_TRUE(p->Closed());
            double lowest = 1e300;
            // Parameter 0 on segments 1 to 3 of a closed polyline gives its three corners.
            for (int i = 1; i <= 3; ++i) {
                ZVCoord q;
                (void)p->Evaluate(false, false, i, 0.0, nullptr, &q);
                lowest = std::min(lowest, q.z());
            }
            // The shaft runs from z = 0 to z = 10, so three quarters of it is 7.5. That is the
            // lowest corner of each head triangle.
            EXPECT_NEAR(lowest, 7.5, 1e-9);  // the head reaches back to three quarters
        }
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(triangles, 3);
}

// The head triangles are filled with the part's value of the vector's colour.
TEST_F(ZVVectorTest, BurstFillsTheHeadWithThePartsValueOfTheVectorsColour) {
    std::array<std::uint32_t, ZVPartRecord::kPaletteSize> palette{};
    palette[9] = 0x00123456;
    doc.SetPalette(palette);
    ZVEntityAttrib a;
    a.basic.colour = 9;
    auto* v = Add(store().create<ZVVector>(nullptr, a, ZVMatrix(), 4.0));
    ZVAtomSet<ZVEntity> pieces(2);
    ASSERT_EQ(v->BurstTo(pieces), 0);
    int triangles = 0;
    for (ZVEntity* e : pieces.elements())
        if (auto* p = ZVPolyline::downcast(e)) {
            ++triangles;
            EXPECT_EQ(p->FillColor(), 0x00123456u);
        }
    // The count keeps the test from passing when the burst yields no triangles and the loop
    // compares nothing.
    EXPECT_EQ(triangles, 3);
}

TEST_F(ZVVectorTest, VerifyListsDirectionBaseTipAndScale) {
    ZVMatrix m;
    ASSERT_EQ(ZVVector::GenerateVector(ZVCoord(1, 2, 3), ZVCoord(1, 2, 4), m), 0);
    auto* v = Add(store().create<ZVVector>(nullptr, ZVEntityAttrib(), m, 2.5));
    std::string text;
    int line = 1;
    ASSERT_EQ(v->OnVerifyEntity(text, line), 0);
    std::size_t at = 0;
    for (unsigned heading : {10426u, 540u, 517u}) {
        // Each search starts where the last heading was found, so the headings must appear in this
        // order. After a miss the later searches fail too, because they start past the end.
        at = text.find(ZVWinApp::LoadString(heading), at);
        EXPECT_NE(at, std::string::npos) << heading << "\n" << text;
    }
    // The base is at z = 3 and the scale is 2.5, so the tip is at z = 5.5.
    EXPECT_NE(text.find("5.5"), std::string::npos) << text;  // the tip's z
}
