/*
 * Checks the plane entity: how its matrix is built from a normal, how its display scale is
 * limited, and how the triangular symbol that stands for it is measured, drawn, streamed and
 * burst. The unit symbol is 2 by 1 with its right angle at the plane's origin, and the display
 * scale multiplies it, so many expected sizes follow from the scale alone. Most tests use a bare
 * store; the last one needs a whole part, because the fill colour comes from the part's palette.
 */
#include "entities/planes/ZVPlane.h"

#include "tests/support/ZVPartFixture.h"
#include "entities/curves/ZVPolyline.h"
#include "platform/objstore/ZVStore.h"

#include <array>
#include <cmath>
#include <limits>

using ZVPlaneTest = ZVEntityTestFixture;
using ZVPlaneInPartTest = ZVPartTestFixture;

namespace {
constexpr double kTol = 1e-12;


// GetValues fills 16 numbers row by row, so row 2 is read from v[8], v[9] and v[10]. Rows 0 to 2
// are the X, Y and Z axes of the plane's frame; the fourth number of the row is dropped.
ZVCoord Row(const ZVMatrix& m, int r) {
    double v[16];
    m.GetValues(v);
    return ZVCoord(v[4 * r], v[4 * r + 1], v[4 * r + 2]);
}
}  // namespace

TEST_F(ZVPlaneTest, GeneratePlaneFromNormalAndOffset) {
    ZVMatrix m;
    // The offset is a distance along the unit normal, not a multiple of the vector passed in: 2
    // along (0, 0, 5) moves (1, 1, 1) to (1, 1, 3), not to (1, 1, 11).
    ASSERT_EQ(ZVPlane::GeneratePlane(ZVCoord(1, 1, 1), ZVCoord(0, 0, 5), 2, m), 0);
    ExpectNear(Row(m, 0), ZVCoord(1, 0, 0), kTol);
    ExpectNear(Row(m, 1), ZVCoord(0, 1, 0), kTol);
    ExpectNear(Row(m, 2), ZVCoord(0, 0, 1), kTol);
    ExpectNear(m.GetOffset(), ZVCoord(1, 1, 3), kTol);

    // A normal along +X: the X axis lies in the vertical plane through the normal.
    ASSERT_EQ(ZVPlane::GeneratePlane(ZVCoord(3, 0, 0), -1, m), 0);
    ExpectNear(Row(m, 2), ZVCoord(1, 0, 0), kTol);
    ExpectNear(Row(m, 0), ZVCoord(0, 0, -1), kTol);
    ExpectNear(m.GetOffset(), ZVCoord(-1, 0, 0), kTol);

    ZVMatrix untouched;
    untouched.TranslateTo(7, 7, 7);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A normal that is too short, zero or not a number is refused with 29, and the output matrix
    // must keep the value it had.
    for (const ZVCoord& bad : {ZVCoord(1e-9, 0, 0), ZVCoord(0, 0, 0), ZVCoord(nan, 0, 1)}) {
        EXPECT_EQ(ZVPlane::GeneratePlane(bad, 0, untouched), 29);
        EXPECT_EQ(untouched.GetOffset(), ZVCoord(7, 7, 7));
    }
    // Three points on one line span no plane, so this form is refused with the same code.
    EXPECT_EQ(ZVPlane::GeneratePlane(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(2, 0, 0), untouched), 29);
}

TEST_F(ZVPlaneTest, DisplayScaleIsClampedToAUsableSize) {
    struct Case {
        double in, want;
    };
    // The sign is dropped first, then the size is held between 1e-8 and 1e10. Not-a-number ends at
    // the lower limit, so a later multiplication by the scale cannot spread it.
    const Case cases[] = {{-3, 3}, {0, 1e-8}, {1e12, 1e10}, {std::nan(""), 1e-8}, {2.5, 2.5}};
    ZVPlane p(ZVMatrix{});
    for (const Case& c : cases) {
        p.SetDisplayScale(c.in);
        EXPECT_EQ(p.GetDisplayScale(), c.want) << c.in;
    }
}

TEST_F(ZVPlaneTest, SymbolGeometryBoxCornersAndLegs) {
    ZVStore store;
    ZVPlane* p = store.create<ZVPlane>(nullptr, ZVEntityAttrib{}, ZVMatrix{}, 2.0);
    ZVCoord lo, hi;
    EXPECT_EQ(p->BBox(lo, hi, nullptr, nullptr), 0);
    ExpectNear(lo, ZVCoord(0, 0, 0), kTol);
    // The 2 by 1 symbol at scale 2 fills 4 by 2.
    ExpectNear(hi, ZVCoord(4, 2, 0), kTol);

    ZVCoord corner;
    int seg = 0;
    double t = -1;
    // The pick point is nearest the far end of the leg along X, so the answer is segment 1 at
    // parameter 1. The second pick does the same for the leg along Y, which is segment 2.
    EXPECT_EQ(p->EndEnt(ZVCoord(3.9, 0.1, 0), ZVMatrix(), corner, seg, t, nullptr), 0);
    EXPECT_EQ(seg, 1);
    EXPECT_EQ(t, 1.0);
    ExpectNear(corner, ZVCoord(4, 0, 0), kTol);
    EXPECT_EQ(p->EndEnt(ZVCoord(0, 1.9, 0), ZVMatrix(), corner, seg, t, nullptr), 0);
    EXPECT_EQ(seg, 2);

    ZVCoord pt, d1;
    EXPECT_EQ(p->LocalEvaluate(false, false, 2, 0.5, &pt, &d1, nullptr, nullptr), 0);
    ExpectNear(pt, ZVCoord(0, 1, 0), kTol);
    // A parameter past the end returns 76 but still writes a point, held at the end of the leg.
    EXPECT_EQ(p->LocalEvaluate(false, false, 1, 1.5, &pt, nullptr, nullptr, nullptr), 76);
    ExpectNear(pt, ZVCoord(4, 0, 0), kTol);
    // The symbol has three sides, but only the two legs count as segments, so 3 is refused with
    // 68.
    EXPECT_EQ(p->LocalEvaluate(false, false, 3, 0.5, &pt, nullptr, nullptr, nullptr), 68);

    double e[4];
    p->GetEquation(e);
    EXPECT_EQ(e[2], 1.0);
    EXPECT_EQ(e[3], 0.0);
}

TEST_F(ZVPlaneTest, NonRigidTransformRebuildsAFrameAndKeepsTheScale) {
    ZVStore store;
    ZVPlane* p = store.create<ZVPlane>(nullptr, ZVEntityAttrib{}, ZVMatrix{}, 1.5);
    // The last row is the translation. Scaling by 3, 2 and 1 would leave axes of unequal length,
    // so the plane must build a rigid frame again at (1, 2, 3), with its display scale still 1.5.
    double v[4][4] = {{3, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    EXPECT_EQ(p->XForm(ZVMatrix(v), ZVS::NonUniform, nullptr, nullptr), 0);
    EXPECT_TRUE(p->GetMatrix().IsRigidTransform());
    ExpectNear(p->GetWorldCoord(), ZVCoord(1, 2, 3), kTol);
    EXPECT_EQ(p->GetDisplayScale(), 1.5);
    EXPECT_EQ(p->GetMaskType(), ZVMask_Plane);
}

TEST_F(ZVPlaneTest, StreamsTheScaleAndClampsADamagedOne) {
    ZVStore store;
    store.create<ZVPlane>(nullptr, ZVEntityAttrib{}, ZVMatrix{}, 2.0);
    for (g_encoding enc : {g_encoding::binary, g_encoding::text}) {
        ZVStore back;
        auto read = back.read(store.write(enc));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(ZVPlane::downcast((*read)[0])->GetDisplayScale(), 2.0);
    }
    // Only a bad file can hold a negative scale: the scale is the last value of the record.
    std::string text = store.write(g_encoding::text);
    // The search runs from the end, since the same characters may also occur earlier in the text.
    const std::size_t at = text.rfind(" 2\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 3, " -2e300\n");
    ZVStore back;
    auto read = back.read(text);
    ASSERT_TRUE(read.ok()) << read.error().message;
    // The damaged value goes through the same limits as the setter: -2e300 loses its sign and is
    // then cut to 1e10. The read itself still succeeds.
    EXPECT_EQ(ZVPlane::downcast((*read)[0])->GetDisplayScale(), 1e10);
}

TEST_F(ZVPlaneTest, DrawsTheScaledSymbolInItsOwnSegment) {
    ZVStore store;
    OpenRoot();
    ZVBase* holder = store.create<ZVBase>();
    // The parent needs a segment of its own before the plane can be drawn beneath it.
    ASSERT_NE(holder->CreateSegment(false), 0);
    ZVPlane* p = store.create<ZVPlane>(holder, ZVEntityAttrib{}, ZVMatrix{}, 3.0);
    EXPECT_EQ(p->AddToHDB(false), 0);
    const long key = p->GetSegmentKey(false);
    ASSERT_NE(key, 0);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const std::vector<ZVGKey> inner = db.Children(key);
    // The plane's segment has one child, which brings in the symbol by a single include and places
    // it with a modelling attribute. The extents below show that the scale has taken effect.
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(db.ShowContents(inner[0], "includes").size(), 1u);
    ASSERT_NE(db.Attributes(inner[0]), nullptr);
    EXPECT_TRUE(db.Attributes(inner[0])->modelling.has_value());
    const auto box = db.Extents(key);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR(box->max[0], 6.0, 1e-6);  // the unit symbol (2 by 1) at scale 3
    EXPECT_NEAR(box->max[1], 3.0, 1e-6);
    EXPECT_EQ(ZVBase::ConvertHoopsKey(key), p);
}

TEST_F(ZVPlaneTest, BurstGivesTheFilledTriangleInThePlanesPlace) {
    ZVStore store;
    ZVEntityAttrib a;
    a.basic.colour = 6;
    ZVMatrix m;
    m.TranslateTo(1, 2, 3);
    ZVPlane* p = store.create<ZVPlane>(nullptr, a, m, 2.0);
    ZVAtomSet<ZVEntity> pieces(2);
    EXPECT_EQ(p->BurstTo(pieces), 0);
    ASSERT_EQ(pieces.size(), 1u);
    auto* triangle = ZVPolyline::downcast(pieces.at(0));
    ASSERT_NE(triangle, nullptr);
    EXPECT_TRUE(triangle->IsClosed());
    EXPECT_TRUE(triangle->IsFilled());
    EXPECT_EQ(triangle->Parent(), nullptr);
    EXPECT_EQ(triangle->GetNetColor(), 6);
    ASSERT_EQ(triangle->GetNumPoints(), 3u);
    // Points count from 0 here. The local corners (4, 0, 0) and (0, 2, 0) are shifted by the
    // plane's origin (1, 2, 3).
    ExpectNear(triangle->GetWorldPoint(1), ZVCoord(5, 2, 3), kTol);
    ExpectNear(triangle->GetWorldPoint(2), ZVCoord(1, 4, 3), kTol);
    // Bursting only hands out new pieces; the plane itself stays alive.
    EXPECT_FALSE(p->is_ghost());
}

// The burst triangle is filled with the part's value of the plane's colour, so it looks as the
// plane did.
TEST_F(ZVPlaneInPartTest, BurstFillsWithThePartsValueOfThePlanesColour) {
    std::array<std::uint32_t, ZVPartRecord::kPaletteSize> palette{};
    palette[6] = 0x00996633;
    // Entry 6 gets a value unlike the zeros around it, so a fill taken from another entry, or from
    // the index itself, would fail the check.
    doc.SetPalette(palette);
    ZVEntityAttrib a;
    a.basic.colour = 6;
    ZVPlane* p = Add(store().create<ZVPlane>(nullptr, a, ZVMatrix(), 2.0));
    ZVAtomSet<ZVEntity> pieces(2);
    ASSERT_EQ(p->BurstTo(pieces), 0);
    ASSERT_EQ(pieces.size(), 1u);
    auto* triangle = ZVPolyline::downcast(pieces.at(0));
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(triangle->FillColor(), 0x00996633u);
}
