// Net attributes merged down the tree: option and user-index maps that a segment adds to its
// owners' come out as the owners' settings with the segment's own over them, whatever merges of
// the same settings were made before under other owners.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGRendition.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

namespace {

using Options = std::map<std::string, std::string>;

Options OptionsOf(const ZVGRendition& r) { return r.userOptions ? *r.userOptions : Options(); }

ZVGAttributes WithOptions(const Options& options)
{
    ZVGAttributes a;
    a.userOptions = options;
    return a;
}

}  // namespace

TEST(ZVGRendition, TheSameOwnSettingsUnderDifferentOwnersMergeWithEachOwnersOwn)
{
    // Each case: the owners' options, then the segment's own; the net options expected.
    struct Case {
        Options owners, own, net;
    };
    const Case cases[] = {
        {{{"a", "1"}}, {{"x", "1"}}, {{"a", "1"}, {"x", "1"}}},
        {{{"a", "2"}}, {{"x", "1"}}, {{"a", "2"}, {"x", "1"}}},
        {{{"a", "1"}}, {{"x", "2"}}, {{"a", "1"}, {"x", "2"}}},
        {{{"a", "1"}, {"x", "0"}}, {{"x", "1"}}, {{"a", "1"}, {"x", "1"}}},
        {{}, {{"x", "1"}}, {{"x", "1"}}},
        {{{"a", "1"}}, {{"x", "1"}}, {{"a", "1"}, {"x", "1"}}},  // the first case again
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            ZVGRendition r;
            r.Apply(WithOptions(c.owners));
            r.Apply(WithOptions(c.own));
            EXPECT_EQ(OptionsOf(r), c.net) << "round " << round;
        }
}

TEST(ZVGRendition, AnOwnersMapGoneAndMadeAgainWithOtherSettingsIsNotTakenForTheOldOne)
{
    // A map freed and another allocated in its place would share its address: the merge made
    // under the first must not be handed out for the second.
    for (int k = 0; k < 50; ++k) {
        ZVGRendition r;
        r.userOptions = std::make_shared<const Options>(Options{{"a", std::to_string(k)}});
        r.Apply(WithOptions({{"x", "1"}}));
        ASSERT_EQ(OptionsOf(r), (Options{{"a", std::to_string(k)}, {"x", "1"}})) << k;
    }
}

TEST(ZVGRendition, AUserIndexOfMinusZeroIsNotTakenForOneOfZero)
{
    const auto owners = std::make_shared<const std::map<int, ZVGUserValue>>(
        std::map<int, ZVGUserValue>{{1, ZVGUserValue::Int(7)}});
    for (const double v : {0.0, -0.0, 0.0}) {
        ZVGAttributes own;
        own.userIndices[2] = ZVGUserValue::Float(v);
        ZVGRendition r;
        r.userIndices = owners;
        r.Apply(own);
        ASSERT_TRUE(r.UserIndex(2));
        EXPECT_EQ(std::signbit(r.UserIndex(2)->AsDouble()), std::signbit(v));
        EXPECT_EQ(r.UserIndex(1)->AsInt(), 7);
    }
}

TEST(ZVGRendition, WalksAfterAnOwnerChangesSeeTheNewSettingsBelowIt)
{
    ZVGraphicsDB db;
    // The same own settings under two owners that differ.
    const auto tree = [&db](const char* path, const char* options, long long index) {
        ZVGOpenSegment open(db, path);
        db.SetUserOptions(options);
        db.SetUserIndex(1, ZVGUserValue::Int(index));
        ZVGOpenSegment child(db, "child");
        db.SetUserOptions("x=1");
        db.SetUserIndex(2, ZVGUserValue::Float(0.5));
        db.InsertLine(0, 0, 0, 1, 0, 0);
        return db.OpenKey();
    };
    const ZVGKey a = tree("/a", "owner=a", 1);
    const ZVGKey b = tree("/b", "owner=b", 2);
    struct Seen : ZVGDrawSink {
        std::map<ZVGKey, ZVGRendition> by;
        ZVGKey current = kZVGNoKey;
        ZVGWalkStep BeginSegment(const ZVGWalkSegment& s) override
        {
            current = s.segment;
            return ZVGWalkStep::Descend;
        }
        void Draw(const ZVGGeometry&, const ZVGRendition& r, const std::vector<ZVGPoint>*, ZVGDrawPart) override
        {
            by[current] = r;
        }
    };
    const auto walk = [&] {
        Seen seen;
        db.Walk(db.RootKey(), nullptr, seen);
        return seen.by;
    };
    for (int round = 0; round < 2; ++round) {
        auto by = walk();
        ASSERT_EQ(by.count(a) + by.count(b), 2u);
        EXPECT_EQ(OptionsOf(by[a]), (Options{{"owner", "a"}, {"x", "1"}}));
        EXPECT_EQ(OptionsOf(by[b]), (Options{{"owner", "b"}, {"x", "1"}}));
        EXPECT_EQ(by[a].UserIndex(1)->AsInt(), 1);
        EXPECT_EQ(by[b].UserIndex(1)->AsInt(), 2);
        EXPECT_EQ(by[b].UserIndex(2)->AsDouble(), 0.5);
    }
    {
        ZVGOpenSegment open(db, "/a");
        db.SetUserOptions("owner=c");
        db.SetUserIndex(1, ZVGUserValue::Int(3));
    }
    auto by = walk();
    EXPECT_EQ(OptionsOf(by[a]), (Options{{"owner", "c"}, {"x", "1"}}));
    EXPECT_EQ(by[a].UserIndex(1)->AsInt(), 3);
    EXPECT_EQ(OptionsOf(by[b]), (Options{{"owner", "b"}, {"x", "1"}}));
}
