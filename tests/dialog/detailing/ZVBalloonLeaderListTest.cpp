// The balloon page's leader list: its entries stand for the leader type codes in their own order,
// and the types 6 to 9 lose the two-leader entry, whose code then shows as no leader.
#include "dialog/detailing/symbols/ZVBalloonLeaderList.h"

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

#include "dialog/detailing/symbols/ZVBalloonPageModel.h"
#include "entities/dimensions/ZVBalloon.h"
#include "entities/settings/ZVTextAttrib.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

namespace {

class BalloonPage : public ZVDetailingFixture {
protected:
    ZVBalloon* Balloon() {
        ZVTextAttrib a;
        return Add(store().create<ZVBalloon>(nullptr, a, ZVMatrix(), nullptr, 0, 0, 1.5, zv_string("1"),
                                             zv_string(""), nullptr));
    }
};

// Placing starts from the stored values, a damaged type reading as type 0; every choice goes into
// the balloon, and the values are stored for the next placing (not while editing).
TEST_F(BalloonPage, PlacingStartsFromTheStoredValuesAndStoresItsOwn) {
    ZVWinApp::PutSetting("Detail", "BalloonType", 42, 0);
    ZVWinApp::PutSetting("Detail", "BalloonText", std::string("7"), std::string("1"));
    ZVBalloon* b = Balloon();
    {
        ZVBalloonPageModel page(*b, false);
        EXPECT_EQ(page.Type(), 0);
        EXPECT_EQ(static_cast<std::string>(b->GetPrimaryText()), "7");
        page.SetType(3);
        page.SetLeaderEntry(2);
        EXPECT_EQ(b->GetLeaderType(), 4);
        std::string ratio = "1+1";
        EXPECT_TRUE(page.LeaveRatio(ratio));
        std::string bad = "0";
        EXPECT_FALSE(page.LeaveRatio(bad));
        EXPECT_DOUBLE_EQ(b->GetDiameterRatio(), 2.0);
        page.Store();
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "BalloonType", 0), 3);
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "BalloonLeader", 0), 4);
    EXPECT_DOUBLE_EQ(ZVWinApp::GetSetting("Detail", "BalloonRatio", 1.5), 2.0);

    ZVBalloonPageModel editing(*b, true);
    editing.SetType(5);
    editing.Store();
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "BalloonType", 0), 3) << "editing stores nothing";
}

// Type 6 with the two-leader entry chosen switches the balloon to one leader; the types 0 to 5
// offer the entry again at its place.
TEST_F(BalloonPage, TypesSixToNineGiveUpTwoLeaders) {
    ZVBalloon* b = Balloon();
    ZVBalloonPageModel page(*b, true);
    page.SetLeaderEntry(3);
    EXPECT_EQ(b->GetLeaderType(), 2);
    page.SetType(6);
    EXPECT_EQ(page.LeaderEntries(), 4);
    EXPECT_EQ(b->GetLeaderType(), 1);
    EXPECT_EQ(page.LeaderEntry(), 1);
    page.SetType(2);
    EXPECT_EQ(page.LeaderEntries(), 5);
    page.SetLeaderEntry(3);
    EXPECT_EQ(b->GetLeaderType(), 2);
}

}  // namespace
