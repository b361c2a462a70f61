// The balloon page's leader list: its entries stand for the leader type codes in their own order,
// and the types 6 to 9 lose the two-leader entry, whose code then shows as no leader.
#include "dialog/detailing/ZVBalloonLeaderList.h"

#include <gtest/gtest.h>

namespace {

namespace L = ZVBalloonLeaderList;

TEST(BalloonLeaderList, EntriesStandForTheLeaderCodes) {
    for (int type = 0; type <= 9; ++type) EXPECT_EQ(L::Entries(type), type >= 6 ? 4 : 5) << type;
    const int five[] = {0, 1, 4, 2, 3};
    const int four[] = {0, 1, 4, 3};
    for (int entry = 0; entry < 5; ++entry) {
        EXPECT_EQ(L::Code(entry, 5), five[entry]);
        EXPECT_EQ(L::Entry(five[entry], 5), entry);
    }
    for (int entry = 0; entry < 4; ++entry) {
        EXPECT_EQ(L::Code(entry, 4), four[entry]);
        EXPECT_EQ(L::Entry(four[entry], 4), entry);
    }
    EXPECT_EQ(L::Entry(2, 4), 0) << "two leaders are not offered with four entries";
    for (int bad : {-1, 5, 42}) {
        EXPECT_EQ(L::Code(bad, 5), 0) << bad;
        EXPECT_EQ(L::Entry(bad, 5), 0) << bad;
    }
}

}  // namespace
