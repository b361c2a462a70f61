// The surface texture page without its controls: the roughness lists by standard, which fields
// each kind of symbol enables, placing values kept however the sheet closes, an edited symbol's own
// values, Clear, and damaged settings read as their defaults.
#include "dialog/detailing/symbols/ZVSurfaceTexturePageModel.h"

#include "entities/annotations/ZVSurfaceTexture.h"
#include "services/ZVWinApp.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>

namespace {

using M = ZVSurfaceTexturePageModel;

class SurfacePage : public ZVDetailingFixture {
protected:
    ZVSurfaceTexture* Symbol() {
        return Add(store().create<ZVSurfaceTexture>(nullptr, ZVNoteAttrib(), ZVMatrix(), nullptr, nullptr));
    }
};

TEST(SurfaceTextureLists, StandardOneOffersOneTo2000OthersTheMetricValuesBothAfterAnEmptyItem) {
    const std::vector<std::string> one = M::RoughnessList(1), other = M::RoughnessList(0);
    ASSERT_EQ(one.size(), 13u);
    ASSERT_EQ(other.size(), 13u);
    EXPECT_EQ(one.front(), "");
    EXPECT_EQ(other.front(), "");
    EXPECT_EQ(one[1], "1");
    EXPECT_EQ(one.back(), "2000");
    EXPECT_EQ(other[1], "0.025");
    EXPECT_EQ(other.back(), "50");
    EXPECT_EQ(M::RoughnessList(2), other);
}

// Which value fields each kind enables: placing by the choice, editing by the symbol's own type
// (type 6 leaves nothing to change).
TEST_F(SurfacePage, EachKindEnablesItsFields) {
    struct Case {
        bool editing;
        int type;  // the symbol's type (editing) or the choice (placing)
        std::array<bool, M::kFields> on;
    };
    const Case cases[] = {
        {false, 0, {true, true, true, true, true, true, true, false}},
        {false, 1, {true, true, true, true, true, true, true, true}},
        {false, 2, {true, true, false, false, false, false, false, false}},
        {true, 1, {true, true, true, true, true, true, true, false}},
        {true, 4, {true, true, true, true, true, true, true, true}},
        {true, 6, {false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.editing ? "editing type " : "placing choice ") << c.type);
        ZVSurfaceTexture* s = Symbol();
        if (c.editing) s->SetType(static_cast<unsigned char>(c.type));
        M model(*s, c.editing);
        if (!c.editing) model.SetChoice(c.type);
        EXPECT_EQ(model.Enabled(), c.on);
        if (c.editing) {
            EXPECT_EQ(s->GetSymbolType(), c.type) << "kept until a choice is made";
        }
    }
}

// Placing starts from the settings (a damaged lay direction reads as 0) and stores its values
// whether the sheet ends with OK or not; editing starts from the symbol and stores nothing. Clear
// empties the texts and sets leader type 0, and leaves the repeat box alone.
TEST_F(SurfacePage, PlacingValuesAreKeptAndEditingShowsTheSymbolsOwn) {
    ZVWinApp::PutSetting("Detail", "SurfaceLayDirection", 300, 0);
    ZVWinApp::PutSetting("Detail", "SurfaceMaxRough", std::string("3.2"), std::string(""));
    ZVSurfaceTexture* placing = Symbol();
    {
        M model(*placing, false);
        EXPECT_EQ(model.LayDirection(), 0);
        EXPECT_EQ(placing->GetTexts().maxRoughness, "3.2");
        model.SetText(M::Cutoff, "0.8");
        model.SetLayDirection(3);
        model.SetRepeat(true);
        model.Store();  // what the sheet does however it closes
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "SurfaceCutoff", ""), "0.8");
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "SurfaceLayDirection", 0), 3);

    ZVSurfaceTexture* placed = Symbol();
    placed->SetMaxRoughness("12.5");
    placed->SetLeaderType(2);
    M editing(*placed, true);
    EXPECT_EQ(editing.Text(M::MaxRoughness), "12.5");
    EXPECT_EQ(editing.Text(M::Cutoff), "");
    EXPECT_EQ(editing.Leader(), 2);
    editing.SetRepeat(true);
    EXPECT_FALSE(editing.Repeat());
    editing.SetText(M::MaxRoughness, "6.3");
    editing.Store();
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "SurfaceMaxRough", ""), "3.2") << "editing stores nothing";

    M again(*Symbol(), false);
    EXPECT_TRUE(again.Repeat());
    again.Clear();
    EXPECT_EQ(again.Text(M::MaxRoughness), "");
    EXPECT_EQ(again.Leader(), 0);
    EXPECT_TRUE(again.Repeat());
}

}  // namespace
