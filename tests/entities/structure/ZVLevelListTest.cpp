/*
 * Checks how text such as "2.5" or "Pipes [4]" is turned into level numbers and then into levels
 * of a part, and how levels are filtered and their entities counted. The first test needs no part,
 * since it only parses text. The others build a small level tree with the fixture's helpers, then
 * search it either through the document with free functions or directly on db(). Several calls
 * create a level when none matches, so later expectations in a test rely on levels made or filled
 * by earlier lines.
 */
#include "tests/support/ZVPartFixture.h"

#include "entities/structure/ZVComposite.h"
#include "entities/document/database/ZVEntityCount.h"
#include "entities/document/database/ZVPartLevels.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevelList.h"

TEST(LevelText, NumbersListsAndRanges) {
    struct Case {
        const char* text;
        bool single;
        std::vector<std::string> want;
    };
    // A range counts up in the last part of the number and needs the same prefix on both ends:
    // "2.1-2.3" gives three numbers, "2.1-3.3" none. With single set, only the first item is
    // taken, so "4.2,7" yields "4.2".
    const Case cases[] = {
        {"1,3-5", false, {"1", "3", "4", "5"}},
        {"2.1-2.3", false, {"2.1", "2.2", "2.3"}},
        {"2.1-3.3", false, {}},
        {"5-3", false, {}},
        {"1, 2", false, {"1", "2"}},  // blanks around items are trimmed
        {"1,,2", false, {"1", "2"}},
        {"12abc", false, {"12"}},
        {"4.2,7", true, {"4.2"}},
        {".5", true, {}},
        {"  3  ", true, {"3"}},
        {"1-2-3", false, {}},
        {"1-99999999999", false, {}},  // far too long a range, and beyond int
        {"1-20000", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The leftover entry proves that the output is replaced, not appended to, even when the
        // text yields nothing.
        std::vector<std::string> out{"stale"};
        StringToLevelNumbers(c.text, c.single, out);
        EXPECT_EQ(out, c.want);
    }
}

TEST_F(EntityDb, LevelsByNumberAreFoundOrMade) {
    ZVLevel* two = TopLevel(2);
    ZVLevel* twoFive = ChildLevel(two, 5);
    EXPECT_EQ(db()->GetLevelByNumber("2.5", nullptr, false), twoFive);
    EXPECT_EQ(db()->GetLevelByNumber("1.0", nullptr, false), nullptr);
    EXPECT_EQ(db()->GetLevelByNumber("3", nullptr, false), nullptr);
    ZVLevel* three = db()->GetLevelByNumber("3", nullptr, true);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->GetLevelNumber(), 3);
    EXPECT_EQ(three->GetDescriptor(), ZVWinApp::LoadString(221));
    EXPECT_EQ(three->Parent(), db());
    // Only level 3 exists here, so the missing 3.1 has to be made on the way to 3.1.2.
    ZVLevel* deep = db()->GetLevelByNumber("3.1.2", nullptr, true);
    EXPECT_EQ(deep->GetLevelNumberString(), "3.1.2");

    std::vector<ZVLevel*> list;
    // With both flags false, the unknown 9 is skipped and not made; the result keeps the order of
    // the text.
    StringToLevelList(&doc(), "2.5, 3, 9", list, false, false);
    EXPECT_EQ(list, (std::vector<ZVLevel*>{twoFive, three}));
}

TEST_F(EntityDb, LevelsByNameAndImportLevels) {
    ZVLevel* walls = TopLevel(1, "Walls");
    ZVLevel* doors = ChildLevel(walls, 2, "Doors");
    EXPECT_EQ(StringToLevel(&doc(), "Doors", false), doors);
    EXPECT_EQ(StringToLevel(&doc(), "1.2", false), doors);
    EXPECT_EQ(StringToLevel(&doc(), "Roof", false), nullptr);
    // Walls holds 1 at the top; the 2 of Doors is counted below Walls, so 2 is still free for
    // Roof.
    ZVLevel* roof = StringToLevel(&doc(), "Roof", true);
    ASSERT_NE(roof, nullptr);
    EXPECT_EQ(roof->GetDescriptor(), "Roof");
    EXPECT_EQ(roof->GetLevelNumber(), 2) << "the first free number from 1";

    // "name [n]" names the level; it takes the name only while it is empty.
    ZVLevel* imported = GetImportLevel(&doc(), "Pipes [4]", 1, nullptr);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->GetLevelNumber(), 4);
    EXPECT_EQ(imported->GetDescriptor(), "Pipes");
    // An entity on the level means it is no longer empty, so the next import finds it by number
    // but must not rename it to "Cables".
    Entity(imported);
    EXPECT_EQ(GetImportLevel(&doc(), "Cables [4]", 1, nullptr), imported);
    EXPECT_EQ(imported->GetDescriptor(), "Pipes");
    EXPECT_EQ(GetImportLevel(&doc(), "Plain", 1, nullptr), walls);
    EXPECT_EQ(walls->GetDescriptor(), "Walls") << "it has a child level";
    ZVLevel* made = GetImportLevel(&doc(), "Fresh", 7, nullptr);
    EXPECT_EQ(made->GetLevelNumber(), 7);
    EXPECT_EQ(made->GetDescriptor(), "Fresh");
}

// Imported geometry bound for a sheet lands on the sheet's levels, made there when missing, even
// where the model has a level of that number.
TEST_F(EntityDb, ImportsToASheetLandOnTheSheetsLevels) {
    ZVLevel* modelFour = TopLevel(4, "Pipes");
    auto* sheet = store().create<ZVLayout>(1.0, 0L, "Sheet", "", true, 11.0, 8.5, true);
    db()->add_layout(sheet);
    struct Case {
        const char* name;
        int number;
        const char* want;  // the level's number text
    };
    // A number in brackets wins over the argument. The order matters: "Again [2]" reuses the level
    // made for "Notes", and "Deep [4.3]" goes under the sheet's 4, leaving two top levels.
    const Case cases[] = {
        {"Pipes [4]", 1, "4"}, {"Notes", 2, "2"}, {"Again [2]", 9, "2"}, {"Deep [4.3]", 1, "4.3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVLevel* level = GetImportLevel(&doc(), c.name, c.number, sheet);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->GetLevelNumberString(), c.want);
        EXPECT_EQ(level->GetLayout(), sheet);
    }
    EXPECT_EQ(db()->level_list().elements(), std::vector<ZVLevel*>{modelFour}) << "nothing made in the model";
    EXPECT_TRUE(modelFour->level_list().empty());
    EXPECT_EQ(sheet->level_list_size(), 2u);
}

TEST_F(EntityDb, DisplayedLevelsAndFindLevels) {
    ZVLevel* a = TopLevel(1);
    ZVLevel* b = TopLevel(2);
    ZVLevel* a1 = ChildLevel(a, 1);
    ZVLevel* b1 = ChildLevel(b, 1);
    // Only b's own flag is cleared; b1 must drop out of the results through its parent.
    b->SetDisplayed(false);
    EXPECT_EQ(QueryDisplayedLevels(db()->level_list().elements()), (std::vector<ZVLevel*>{a, a1}));
    EXPECT_EQ(db()->FindLevels(level_displayed_discrim(true), nullptr), (std::vector<ZVLevel*>{a, a1}));
    // Matches come back in tree order, not in the order of the numbers given.
    EXPECT_EQ(db()->FindLevels(level_discriminator({"2.1", "1"}), nullptr), (std::vector<ZVLevel*>{a, b1}));
}

TEST_F(EntityDb, EntityCountsByTypeForALevelAndForThePart) {
    ZVLevel* top = TopLevel(1);
    ZVLevel* child = ChildLevel(top, 1);
    TopLevel(2);
    Entity(top);
    Entity(child);
    auto* composite = store().create<ZVComposite>(nullptr, ZVEntityAttrib{}, "C");
    child->add_entity(composite);
    composite->add_entity(store().create<ZVEntity>());  // inside the composite: not counted

    // The first map counts the level alone, the second includes the levels below it. ZVMask_None
    // stands for plain entities and is no total: the composite is counted only under its own mask.
    const ZVEntityCountPair level = CountLevelEntities(top);
    EXPECT_EQ(level.first[ZVMask_None], 1u);
    EXPECT_EQ(level.second[ZVMask_None], 2u);
    EXPECT_EQ(level.second[ZVMask_Composite], 1u);

    // For a part, the first map covers the active level alone, so child must be active to give one
    // plain entity and one composite; the second covers the whole part.
    ASSERT_EQ(db()->SetActiveLevel(child), 0);
    const ZVEntityCountPair part = CountPartEntities(&doc());
    EXPECT_EQ(part.first[ZVMask_None], 1u);
    EXPECT_EQ(part.first[ZVMask_Composite], 1u);
    EXPECT_EQ(part.second[ZVMask_None], 2u);
}
