// Point targets: the include symbols they draw (unit size about the origin, built once), the type
// and diameter they accept, sitting on an associative location (transforms refused, the target
// brought back onto it) and becoming free when the location's entity goes, and the stream.
#include "entities/annotations/ZVTarget.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVPointTargetSymbols.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/object/ZVEntityMoves.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/g_stream.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ZVTargetTest : public ZVPartTestFixture {
protected:
    // A null location gives a free target. The diameter of 4.0 is what the range test expects to
    // find unchanged after refused values.
    ZVTarget* Target(ZVLocation* location, ZVTarget::PointType type = ZVTarget::Solid) {
        return Add(
            store().create<ZVTarget>(nullptr, ZVEntityAttrib(), ZVMatrix(), nullptr, location, 4.0, type));
    }
    // A target's place is read by mapping its local origin through its matrix.
    static ZVCoord Origin(const ZVTarget& t) {
        ZVCoord p(0, 0, 0);
        t.ToWorld(p);
        return p;
    }
    static ZVMatrix Shift(double x, double y) {
        ZVMatrix m;
        m.Translate(ZVCoord(x, y, 0));
        return m;
    }
};

TEST_F(ZVTargetTest, TheThreeSymbolsAreUnitSizeAboutTheOriginAndBuiltOnce) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // The database is shared, so the symbols may already be there; Build has to cope with either
    // case.
    ZVPointTargetSymbols::Build(db);
    for (unsigned char type = 0; type < 3; ++type) {
        const char* name = ZVTarget::IncludeName(type);
        SCOPED_TRACE(name);
        const ZVGKey key = db.FindSegment(name);
        ASSERT_NE(key, kZVGNoKey);
        const std::size_t items = db.ShowContents(key, "geometry").size();
        // Without this check an empty symbol would pass the comparison after the second Build, 0
        // against 0.
        ASSERT_GT(items, 0u);
        const std::optional<ZVGBox> box = db.Extents(key);
        ASSERT_TRUE(box.has_value());
        // From -0.5 to 0.5 is a diameter of one, so scaling by a target's diameter gives its true
        // size directly.
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_NEAR(box->min[axis], -0.5, 1e-6);
            EXPECT_NEAR(box->max[axis], 0.5, 1e-6);
        }
        ZVPointTargetSymbols::Build(db);
        EXPECT_EQ(db.ShowContents(key, "geometry").size(), items);
    }
    EXPECT_EQ(ZVTarget::IncludeName(3), nullptr);
}

TEST_F(ZVTargetTest, TypeAndDiameterKeepTheirRanges) {
    // Starts as Quad, so the fall back to Solid can be told apart from keeping the old type.
    ZVTarget* t = Target(nullptr, ZVTarget::Quad);
    t->SetType(static_cast<ZVTarget::PointType>(3));
    EXPECT_EQ(t->GetType(), ZVTarget::Solid);
    t->SetType(ZVTarget::QuadRing);
    EXPECT_EQ(t->GetType(), ZVTarget::QuadRing);
    // The lower limit lies above 1e-9 and no higher than 1e-8, which is accepted below. NaN needs
    // its own case: every ordered comparison with it is false, so a plain "too small or too large"
    // test would let it through. A refused value leaves the diameter as it was.
    for (const double bad : {0.0, 1e-9, 2e10, -1.0, std::nan("")}) EXPECT_EQ(t->SetDiameter(bad), -1) << bad;
    EXPECT_EQ(t->GetDiameter(), 4.0);
    EXPECT_EQ(t->SetDiameter(1e-8), 0);
    EXPECT_EQ(t->GetDiameter(), 1e-8);
}

TEST_F(ZVTargetTest, AnAssociativeTargetStaysOnItsLocationUntilItsEntityGoes) {
    ZVLine* line = Line({0, 0, 0}, {8, 0, 0});
    // The location stands for the line's end point, so the target starts at (8, 0, 0) although its
    // own matrix is the identity.
    ZVTarget* t = Target(store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr));
    ASSERT_NE(t->GetBaseLoc(), nullptr);
    EXPECT_EQ(Origin(*t), ZVCoord(8, 0, 0));

    // 29 is the refusal code, the same for a rigid move and for a scale.
    EXPECT_EQ(t->XForm(Shift(5, 5), ZVS::Rigid, nullptr, nullptr), 29);
    EXPECT_EQ(t->XForm(Shift(5, 5), ZVS::Scale, nullptr, nullptr), 29);
    EXPECT_NE(ZVEntityMoves::Translate(*t, ZVCoord(5, 5, 0)), 0) << "the drag's move is refused too";
    t->Update(nullptr);
    EXPECT_EQ(Origin(*t), ZVCoord(8, 0, 0));

    // No Update is called here: changing the line's end is enough to carry the target along.
    line->SetEnd(ZVCoord(3, 7, 0));
    EXPECT_EQ(Origin(*t), ZVCoord(3, 7, 0)) << "following the line";

    // Once the line is gone, Update drops the location but leaves the matrix alone, so the target
    // stays at the last place it followed to.
    g_forget(line);
    t->Update(nullptr);
    EXPECT_EQ(t->GetBaseLoc(), nullptr) << "free now";
    EXPECT_EQ(Origin(*t), ZVCoord(3, 7, 0)) << "where it was";
    // The same kind of move that was refused above now succeeds, from (3, 7) by (1, 2) to (4, 9).
    EXPECT_EQ(ZVEntityMoves::Translate(*t, ZVCoord(1, 2, 0)), 0);
    EXPECT_EQ(Origin(*t), ZVCoord(4, 9, 0));

    // A fixed point places the target and is not kept.
    auto* point = store().create<ZVLocation>(ZVCoord(-2, 5, 1), nullptr, nullptr);
    // The target takes the point's coordinates, z included, and the location object itself is
    // deleted. With no base location the target is free from the start.
    ZVTarget* fixed = Target(point);
    EXPECT_EQ(fixed->GetBaseLoc(), nullptr);
    EXPECT_TRUE(point->is_ghost()) << "nothing is left of the fixed point";
    EXPECT_EQ(Origin(*fixed), ZVCoord(-2, 5, 1));
}

TEST_F(ZVTargetTest, ItDrawsItsSymbolScaledByTheDiameter) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVPointTargetSymbols::Build(db);
    OpenRoot();
    // The holder's segment is created first, so that the target has a parent to put its own
    // segment under.
    auto* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    auto* t =
        store().create<ZVTarget>(holder, ZVEntityAttrib(), ZVMatrix(), nullptr, 2.5, ZVTarget::QuadRing);
    ASSERT_EQ(t->AddToHDB(false), 0);
    // One include means the target refers to the shared symbol instead of holding its own copy of
    // the geometry.
    const std::vector<ZVGContent> includes = db.ShowContents(t->GetSegmentKey(false), "includes", true);
    ASSERT_EQ(includes.size(), 1u);
    // Through the include, scaled: the symbol's unit diameter becomes the target's.
    const std::optional<ZVGBox> box = db.Extents(t->GetSegmentKey(false));
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->max[0] - box->min[0], 2.5, 1e-6);
    EXPECT_NEAR(box->max[1] - box->min[1], 2.5, 1e-6);
}

TEST_F(ZVTargetTest, TheStreamKeepsEveryField) {
    ZVTarget* t = Target(nullptr, ZVTarget::Quad);
    // Moves the diameter away from the helper's 4.0. As 0.75 is exact in binary, it can be
    // compared for equality after reading.
    ASSERT_EQ(t->SetDiameter(0.75), 0);
    g_stream out(g_stream::file, g_encoding::binary, &store());
    t->stream(out);
    ZVTarget back;
    g_stream in(g_stream::file, g_encoding::binary, &store(),
                reinterpret_cast<const std::uint8_t*>(out.buffer().data()), out.buffer().size());
    back.stream(in);
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(back.GetType(), ZVTarget::Quad);
    EXPECT_EQ(back.GetDiameter(), 0.75);
    // A free target must come back free, so the null location has to survive the stream too.
    EXPECT_EQ(back.GetBaseLoc(), nullptr);
}

}  // namespace
