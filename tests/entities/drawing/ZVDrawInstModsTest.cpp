// The two override records of a drawing view: what they keep, how they store, and how a trim record
// of the first version (ends named by location objects) becomes today's positions.
#include "entities/drawing/ZVDrawInstAttribMod.h"
#include "entities/drawing/ZVDrawInstTrimMod.h"

#include "tests/entities/drawing/ZVHandFile.h"
#include "tests/support/ZVPartFixture.h"
#include "entities/curves/ZVLine.h"
#include "entities/locations/ZVAlongEntLoc.h"
#include "entities/locations/ZVEndEntLoc.h"

#include <limits>

using ZVDrawInstModsTest = ZVEntityTestFixture;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Ends {
    bool startTrimmed;
    int startSegment;
    double startT;
    bool endTrimmed;
    int endSegment;
    double endT;
};

// The value-initialised Ends starts at zero and false, so an output that the six-argument GetData
// left alone would come back as a fixed value and not as whatever was on the stack.
Ends Read(const ZVDrawInstTrimMod& mod) {
    Ends e{};
    mod.GetData(e.startTrimmed, e.startSegment, e.startT, e.endTrimmed, e.endSegment, e.endT);
    return e;
}

// Flags and segments must match exactly. The positions get 1e-12 of room because the ends
// converted from the first version come out of a measurement, such as 2.0 along a line of length
// 10 giving 0.2.
void ExpectEnds(const ZVDrawInstTrimMod& mod, const Ends& want) {
    const Ends got = Read(mod);
    EXPECT_EQ(got.startTrimmed, want.startTrimmed);
    EXPECT_EQ(got.startSegment, want.startSegment);
    EXPECT_NEAR(got.startT, want.startT, 1e-12);
    EXPECT_EQ(got.endTrimmed, want.endTrimmed);
    EXPECT_EQ(got.endSegment, want.endSegment);
    EXPECT_NEAR(got.endT, want.endT, 1e-12);
}

zv_ptr<ZVEntity> Dep(ZVEntity* e) {
    return zv_ptr<ZVEntity>(e, kPtrDependency);
}

}  // namespace

TEST_F(ZVDrawInstModsTest, RecordsReadBackAsWritten) {
    ZVStore source;
    ZVAttrib attrib;
    ASSERT_EQ(attrib.SetColor(12), 0);
    ASSERT_EQ(attrib.SetPen(3), 0);
    attrib.SetColorFlags(2);
    attrib.SetPenFlags(1);
    source.create<ZVDrawInstAttribMod>(attrib);
    source.create<ZVDrawInstTrimMod>(true, 2, 0.25, false, 3, 0.75);
    // Both encodings are written from the same source, and each is read into a store of its own,
    // so the text pass cannot find the records the binary pass loaded.
    for (const g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(encoding == g_encoding::binary ? "binary" : "text");
        ZVStore store;
        auto read = store.read(source.write(encoding));
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVDrawInstAttribMod* am = FirstOf<ZVDrawInstAttribMod>(*read);
        const ZVDrawInstTrimMod* tm = FirstOf<ZVDrawInstTrimMod>(*read);
        ASSERT_TRUE(am && tm);
        EXPECT_EQ(am->GetAttrib(), attrib);
        // The end is not trimmed, yet its segment 3 and position 0.75 come back too: the
        // constructor and the file keep an untrimmed end's numbers beside its flag.
        ExpectEnds(*tm, {true, 2, 0.25, false, 3, 0.75});
    }
}

TEST_F(ZVDrawInstModsTest, EndsTakeOnlyFinitePositionsOnSegments) {
    struct Case {
        const char* what;
        int segment;
        double t;
        int result;
    };
    const Case cases[] = {
        {"a position", 2, 0.5, 0},
        {"past the segment's end (an extension)", 1, 1.5, 0},
        {"not a number", 1, kNaN, kZVInvalid},
        {"infinite", 1, std::numeric_limits<double>::infinity(), kZVInvalid},
        {"segment 0", 0, 0.5, kZVInvalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVStore store;
        // A new record has both ends untrimmed, the start at segment 1, position 0 and the end at
        // segment 1, position 1. A refused call must leave exactly that, which is what the second
        // expectation below compares.
        auto* mod = store.create<ZVDrawInstTrimMod>();
        EXPECT_EQ(mod->SetStartData(true, c.segment, c.t), c.result);
        EXPECT_EQ(mod->SetEndData(true, c.segment, c.t), c.result);
        if (c.result == 0)
            ExpectEnds(*mod, {true, c.segment, c.t, true, c.segment, c.t});
        else
            ExpectEnds(*mod, {false, 1, 0.0, false, 1, 1.0});
        // The start given here (segment 1, position 0.1) is valid in each case, while the end is
        // the case's own. A SetData that stored the start before checking the end would leave
        // {true, 1, 0.1} behind.
        EXPECT_EQ(mod->SetData(true, 1, 0.1, true, c.segment, c.t), c.result);
        if (c.result != 0) ExpectEnds(*mod, {false, 1, 0.0, false, 1, 1.0});  // neither end changed
    }
}

TEST_F(ZVDrawInstModsTest, TheShortGetDataLeavesAnUntrimmedEndsOutputs) {
    ZVStore store;
    auto* mod = store.create<ZVDrawInstTrimMod>(false, 4, 0.4, true, 2, 0.6);
    // The value -7 is one the record cannot give back here. This form of GetData has no flags, so
    // unchanged outputs are the caller's sign that an end is untrimmed; the stored 4 and 0.4 must
    // not appear.
    int s1 = -7, s2 = -7;
    double t1 = -7.0, t2 = -7.0;
    mod->GetData(s1, t1, s2, t2);
    EXPECT_EQ(s1, -7);
    EXPECT_EQ(t1, -7.0);
    EXPECT_EQ(s2, 2);
    EXPECT_EQ(t2, 0.6);
}

TEST_F(ZVDrawInstModsTest, DamagedStoredEndsLoadUntrimmed) {
    ZVStore source;
    auto* mod = source.create<ZVDrawInstTrimMod>(true, 2, 0.25, true, 3, 0.75);
    struct Case {
        const char* what;
        std::int32_t startSegment;
        double startT;
        Ends want;
    };
    const Case cases[] = {
        {"sound", 2, 0.25, {true, 2, 0.25, true, 3, 0.75}},
        {"start not a number", 2, kNaN, {false, 1, 0.0, true, 3, 0.75}},
        {"start on segment -1", -1, 0.25, {false, 1, 0.0, true, 3, 0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = HandFile(source, {mod},
                                           {{mod,
                                             [&](g_stream& s) {
                                                 // The base part comes first, then both flags, both
                                                 // segments and both positions, start before end in
                                                 // each pair. The loader reads by position, so a
                                                 // change of this order would test nothing but a
                                                 // misread file.
                                                 mod->ZVBase::stream(s);
                                                 bool on = true;
                                                 std::int32_t s1 = c.startSegment, s2 = 3;
                                                 double t1 = c.startT, t2 = 0.75;
                                                 s << on << on << s1 << s2 << t1 << t2;
                                             }}},
                                           {});
        ZVStore store;
        auto read = store.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        ASSERT_EQ(read->size(), 1u);
        // Both flags are written as true, so a false in the wanted ends can only come from the
        // loader dropping a bad position. The ends are judged apart: a start on segment -1 goes
        // back to (1, 0.0) while the end keeps (3, 0.75).
        ExpectEnds(*ZVDrawInstTrimMod::downcast(read->front()), c.want);
    }
}

TEST_F(ZVDrawInstModsTest, FirstVersionEndsAlongAnEntityAreMeasuredOthersStayUntrimmed) {
    ZVStore source;
    auto* line = source.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(10, 0, 0));
    auto* along = source.create<ZVAlongEntLoc>(Dep(line), 2.0, true, true, nullptr, nullptr);
    auto* along2 = source.create<ZVAlongEntLoc>(Dep(line), 7.5, true, true, nullptr, nullptr);
    auto* end = source.create<ZVEndEntLoc>(Dep(line), false, 1, nullptr, nullptr);
    auto* mod = source.create<ZVDrawInstTrimMod>();
    struct Case {
        const char* what;
        GAtom* start;
        GAtom* end;
        Ends want;
    };
    // The line is 10 long, so 2.0 along it becomes position 0.2 and 7.5 becomes 0.75. A location
    // at the line's end and a null location are not measured; that end loads untrimmed with the
    // default position of a new record.
    const Case cases[] = {
        {"both along", along, along2, {true, 1, 0.2, true, 1, 0.75}},
        {"end at an entity's end", along, end, {true, 1, 0.2, false, 1, 1.0}},
        {"no start", nullptr, along2, {false, 1, 0.0, true, 1, 0.75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The line and the three locations go into the file with the record, because the first
        // version stores pointers to location objects and the measuring needs the line behind
        // them.
        const std::string bytes = HandFile(source, {line, along, along2, end, mod},
                                           {{mod,
                                             [&](g_stream& s) {
                                                 mod->ZVBase::stream(s);
                                                 g_ptr<ZVBase> a(static_cast<ZVBase*>(c.start), kPtrStandard);
                                                 g_ptr<ZVBase> b(static_cast<ZVBase*>(c.end), kPtrStandard);
                                                 s << a << b;
                                             }}},
                                           {{&ZVDrawInstTrimMod::Type, 1}});
        ZVStore store;
        auto read = store.read(bytes);
        ASSERT_TRUE(read.ok()) << read.error().message;
        const ZVDrawInstTrimMod* loaded = FirstOf<ZVDrawInstTrimMod>(*read);
        ASSERT_NE(loaded, nullptr);
        // The record is compared after its pointers have been turned into numbers; from here on it
        // no longer depends on the location objects.
        ExpectEnds(*loaded, c.want);

        // Converted, the record is written in today's form and reads back the same.
        ZVStore again;
        auto reread = again.read(store.write(g_encoding::binary));
        ASSERT_TRUE(reread.ok()) << reread.error().message;
        ExpectEnds(*FirstOf<ZVDrawInstTrimMod>(*reread), c.want);
    }
}
