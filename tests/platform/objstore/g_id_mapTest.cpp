/*
 * Checks a map from 64-bit ids to 64-bit values that is filled with add, closed with finish and
 * then asked with find. A std::map given the same pairs is the reference for hits and misses.
 * finish returns false when an id was added twice, and the tests call it again after later adds
 * before looking anything up.
 */
#include "platform/objstore/g_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

// The map answers every id as an ordered map of the same pairs would, whether its ids lie close
// enough to be indexed directly or far apart enough to be searched, added in order or not.
TEST(g_id_map, AnswersEveryIdAsAnOrderedMapOfItsPairs) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> ids;
    };
    const Case cases[] = {
        {"consecutive", {5, 6, 7, 8, 9}},
        {"with gaps, as a store writes them", {3, 4, 6, 9, 10, 12, 13, 14, 20}},
        {"out of order", {12, 3, 9, 4, 20, 6}},
        {"far apart", {1, 1'000'000, 5'000'000'000ull}},
        {"one", {42}},
        {"the largest ids", {0xFFFFFFFFFFFFFFFEull, 0xFFFFFFFFFFFFFFFFull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_id_map map;
        std::map<std::uint64_t, std::uint64_t> reference;
        std::uint64_t serial = 100;
        for (std::uint64_t id : c.ids) {
            map.add(id, serial);
            reference[id] = serial++;
        }
        ASSERT_TRUE(map.finish());
        std::vector<std::uint64_t> probes = {0, 1, 2, 0xFFFFFFFFFFFFFFFFull};
        // Probes each id and both its neighbours: adding ~0 wraps round to id - 1, so 42 gives 42,
        // 43 and 41, and the largest id plus one becomes 0.
        for (std::uint64_t id : c.ids)
            for (std::uint64_t d : {std::uint64_t{0}, std::uint64_t{1}, ~std::uint64_t{0}}) probes.push_back(id + d);
        for (std::uint64_t id : probes) {
            // Serials start at 100, so 7 is never a mapped value: a miss must leave it untouched.
            std::uint64_t to = 7;
            const bool found = map.find(id, to);
            const auto hit = reference.find(id);
            ASSERT_EQ(found, hit != reference.end()) << "id " << id;
            EXPECT_EQ(to, found ? hit->second : 7u) << "id " << id;
        }
    }
}

TEST(g_id_map, RefusesAnIdGivenTwiceAndIndexesAgainAfterMoreAreAdded) {
    g_id_map twice;
    twice.add(4, 1);
    twice.add(5, 2);
    twice.add(4, 3);
    EXPECT_FALSE(twice.finish());

    g_id_map grown;
    grown.add(1, 10);
    grown.add(2, 11);
    ASSERT_TRUE(grown.finish());
    grown.add(3, 12);
    ASSERT_TRUE(grown.finish());
    std::uint64_t to = 0;
    EXPECT_TRUE(grown.find(3, to));
    EXPECT_EQ(to, 12u);
    // An id from before the first finish must still be found after the second.
    EXPECT_TRUE(grown.find(1, to));
    EXPECT_EQ(to, 10u);
}
