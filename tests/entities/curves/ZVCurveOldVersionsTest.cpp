// Curves written by older releases: their records are laid out here by hand (today's writer no longer
// makes them) and read through the object store, which converts them to today's form.
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVSpline.h"

#include "tests/support/ZVPartFixture.h"
#include "core/curves/ZVSplineMath.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/g_type.h"

#include <functional>

using ZVCurveOldVersionsTest = ZVEntityTestFixture;

namespace {

// One curve's stream: the type table (the curve's own type at `version`, its bases as today), one
// atom, the entity base's fields and then the fields the old layout gave.
std::string OldStream(ZVEntity& curve, std::uint16_t version, const std::function<void(g_stream&)>& ownFields) {
    // The seed text must go in before the first field: assigning to the buffer replaces its
    // content, so doing it later would drop what was already written.
    g_stream s(g_stream::file, g_encoding::binary, nullptr);
    s.buffer() = "ZVOBJ1G";
    std::uint16_t format = 1;
    std::vector<const g_type*> chain;
    // The chain runs from the curve's own type up to the root, so index 0 is the curve itself. The
    // typeIndex of 0 written further down relies on that order.
    for (const g_type* t = &curve.type(); t; t = t->base()) chain.push_back(t);
    std::uint32_t typeCount = static_cast<std::uint32_t>(chain.size());
    s << format << typeCount;
    for (const g_type* t : chain) {
        std::string lib = t->library(), name = t->class_name(), tag = t->short_tag();
        // Types are told apart by address. Only the first entry gets the old number, so the bases
        // are read by their present rules, which must match the base fields written below.
        std::uint16_t v = t == &curve.type() ? version : t->version();
        s << lib << name << tag << v;
    }
    // The variable types choose how many bytes each value takes: 32 bits for the count and the
    // index, 64 for the id. Changing a type here changes the record.
    std::uint32_t atoms = 1, typeIndex = 0;
    std::uint64_t id = 1;
    s << atoms << typeIndex << id;
    // The qualified call bypasses virtual dispatch, so just the entity base's fields are written.
    // A plain call would add the curve's fields in today's layout ahead of the old ones.
    curve.ZVEntity::stream(s);
    ownFields(s);
    return s.buffer();
}

// Gives null when the read fails, when it yields other than one object, or when that object is not
// a Curve. The callers assert on the pointer and keep the store in scope while they use it.
template <typename Curve>
Curve* ReadOne(ZVStore& store, const std::string& bytes) {
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded here and the next check stops the bad result from being used.
    auto read = store.read(bytes);
    EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message);
    if (!read.ok() || read->size() != 1) return nullptr;
    return Curve::downcast(read->front());
}

// Nodes go in and spline coefficients come out through the last argument; a nonzero code fails the
// test, but the array is still returned.
g_array<double> Through(const std::vector<ZVCoord>& nodes) {
    g_array<double> c;
    EXPECT_EQ(ZVSplineMath::NodesToCoeffs(nodes, false, true, false, false, {}, {}, c), 0);
    return c;
}

// Five nodes give four segments, and the first and last differ, so the spline is open.
const std::vector<ZVCoord> kNodes = {{0, 0, 0}, {2, 1, 0.5}, {3, -1, 1}, {5, 0, 0}, {6, 2, -1}};

// A cubic whose two ends meet with the same tangent (a closed uniform B-spline's controls wrapped).
const g_array<ZVCoor4D> kRing = {{1, 0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}, {0, -1, 0, 1},
                                 {1, 0, 0, 1}, {0, 1, 0, 1}, {-1, 0, 0, 1}};
// Seven controls of degree 3 need 7 + 3 + 1 = 11 knots. The curve runs from the fourth knot, 0, to
// the eighth, 1, and the last three controls repeat the first three, which makes the ends meet.
const g_array<double> kRingKnots = {-0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75};

// The unequal weights 2 and 0.5 make this curve truly rational, while the ring has weight 1
// throughout.
const g_array<ZVCoor4D> kOpen = {{0, 0, 0, 1}, {1, 2, 0, 2}, {3, 2, 1, 0.5}, {4, 0, 0, 1}, {6, 1, -1, 1}};
// Five controls need nine knots. The fourfold 0 and 1 pin the ends to the first and last controls,
// and 0.5 is the one inner knot.
const g_array<double> kOpenKnots = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};

}  // namespace

TEST_F(ZVCurveOldVersionsTest, FirstVersionSplineIsTrimmedToItsStoredRange) {
    struct Case {
        const char* name;
        double from, to;
    };
    const Case cases[] = {{"whole range", 0, 1}, {"inner range", 0.25, 0.75}, {"from the start", 0, 0.4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVStore source;
        ZVSpline* original =
            source.create<ZVSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), true, false, Through(kNodes));
        bool is3D = true, closed = false;
        double from = c.from, to = c.to;
        g_array<double> coeffs = original->GetCoeffs();
        g_array<double> params = original->GetParamValues();
        // The version 1 order is two flags, the range, then the coefficients and parameters of the
        // whole, untrimmed spline. The reader has to do the cutting.
        const std::string bytes = OldStream(*original, 1, [&](g_stream& s) {
            s << is3D << closed << from << to;
            s << coeffs << params;
        });

        ZVStore store;
        ZVSpline* loaded = ReadOne<ZVSpline>(store, bytes);
        ASSERT_NE(loaded, nullptr);
        // The kept range is stretched back to 0..1: for 0.25 to 0.75, the loaded curve's 0 lies at
        // the original's 0.25 and its 1 at 0.75.
        ExpectNear(World(*loaded, 0), World(*original, c.from), 1e-7);
        ExpectNear(World(*loaded, 1), World(*original, c.to), 1e-7);
        // The middle gets a loose tolerance because only the ends are pinned exactly; for 0 to 0.4
        // it is compared with the original at 0.2.
        ExpectNear(World(*loaded, 0.5), World(*original, (c.from + c.to) / 2), 0.05);
        // Each segment lies between two neighbouring parameters, so trimming must shorten both
        // arrays in step.
        EXPECT_EQ(loaded->GetParamValues().size(), static_cast<std::size_t>(loaded->LocalSegmentCount() + 1));
        if (c.from == 0 && c.to == 1) {
            EXPECT_EQ(loaded->GetCoeffs(), coeffs);
        }

        // Once converted, the curve is written in today's form and reads back unchanged.
        ZVStore again;
        ZVSpline* reread = ReadOne<ZVSpline>(again, store.write(g_encoding::binary));
        ASSERT_NE(reread, nullptr);
        // An exact comparison, so a second trim or any recalculation on this read would show.
        EXPECT_EQ(reread->GetCoeffs(), loaded->GetCoeffs());
    }
}

TEST_F(ZVCurveOldVersionsTest, OlderNurbsRecordsSkipTheirUnusedFieldsAndKeepTheCurve) {
    // Version 1 closes only when both flag bytes are set and the curve really closes; version 2 has
    // one closed byte. The trim range cuts the curve in both.
    struct Case {
        const char* name;
        std::uint16_t version;
        bool ring;
        // A version 2 record carries flagA alone; flagB is ignored in those rows.
        bool flagA, flagB;
        double from, to;
        bool closed;
    };
    const Case cases[] = {
        {"v1 ring, both flags", 1, true, true, true, 0, 1, true},
        {"v1 ring, one flag", 1, true, true, false, 0, 1, false},
        {"v1 open curve, both flags", 1, false, true, true, 0, 1, false},
        {"v1 open curve trimmed", 1, false, false, false, 0.2, 0.7, false},
        {"v2 ring, closed byte", 2, true, true, false, 0, 1, true},
        {"v2 ring, open byte", 2, true, false, false, 0, 1, false},
        {"v2 open curve trimmed", 2, false, false, false, 0.3, 0.9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVStore source;
        ZVNURBSpline* original = source.create<ZVNURBSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), 3, !c.ring,
                                                             false, c.ring ? kRingKnots : kOpenKnots,
                                                             c.ring ? kRing : kOpen);
        // The unused fields hold distinct nonzero values, so a reader that skips too few or too
        // many bytes takes a 7 or a 2.5 for a range or a knot count instead of passing by luck.
        std::int32_t degree = 3, unusedInt = 7;
        bool rational = !c.ring, flagA = c.flagA, flagB = c.flagB, unusedByte = true;
        double from = c.from, to = c.to, unusedDouble = 2.5;
        ZVCoord unusedPoint(9, 8, 7);
        g_array<ZVCoord> unusedPoints = {ZVCoord(1, 2, 3), ZVCoord(4, 5, 6)};
        g_array<double> knots = original->GetKnots();
        g_array<ZVCoor4D> controls = original->GetControls();
        const std::string bytes = OldStream(*original, c.version, [&](g_stream& s) {
            s << degree << rational << flagA;
            // The second flag byte exists in version 1 only; writing it for version 2 would shift
            // every later field by one byte.
            if (c.version == 1) s << flagB;
            s << unusedInt << unusedInt << from << to << unusedByte << unusedByte << unusedDouble;
            s << unusedPoint << unusedPoint << knots << controls << unusedPoints << unusedPoints;
        });

        ZVStore store;
        ZVNURBSpline* loaded = ReadOne<ZVNURBSpline>(store, bytes);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetDegree(), 3);
        EXPECT_EQ(loaded->IsRational(), rational);
        EXPECT_EQ(loaded->Closed(), c.closed);
        ExpectNear(World(*loaded, 0), World(*original, c.from), 1e-7);
        ExpectNear(World(*loaded, 1), World(*original, c.to), 1e-7);
        // Only an uncut curve can keep its knots exactly, and with them the same point at any
        // parameter, such as 0.37. A cut one is checked at its ends alone.
        if (c.from == 0 && c.to == 1) {
            EXPECT_EQ(loaded->GetKnots(), knots);
            ExpectNear(World(*loaded, 0.37), World(*original, 0.37));
        }

        ZVStore again;
        ZVNURBSpline* reread = ReadOne<ZVNURBSpline>(again, store.write(g_encoding::binary));
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(reread->Closed(), loaded->Closed());
        EXPECT_EQ(reread->GetKnots(), loaded->GetKnots());
    }
}

TEST_F(ZVCurveOldVersionsTest, TruncatedOldRecordIsRefusedAndLeavesTheStoreEmpty) {
    ZVStore source;
    ZVSpline* original = source.create<ZVSpline>(nullptr, ZVEntityAttrib(), TiltedFrame(), true, false, Through(kNodes));
    bool is3D = true, closed = false;
    double from = 0.25;
    // The record stops after the range's start, so its end and both arrays are absent. The header
    // and type table are complete, so the read gets as far as the curve's own fields before it
    // runs out of bytes.
    std::string bytes = OldStream(*original, 1, [&](g_stream& s) { s << is3D << closed << from; });
    ZVStore store;
    EXPECT_FALSE(store.read(bytes).ok());
    // A refused read must also take back the object it had begun to build.
    EXPECT_EQ(store.live_count(), 0u);
}
