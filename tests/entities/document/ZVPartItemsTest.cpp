/*
 * Checks how a part's database numbers, names and finds its groups, planes, display views and
 * copious items, and what those objects answer themselves. In the database tests store() creates
 * an object, a call on db() enters it in its list, and the lookups then show the number it got.
 * The numbering rules differ: groups, sub-groups and copious type codes take the lowest free
 * number, while planes, views and copious item IDs go on above the largest. The tests of the
 * copious cursor need a store but no part.
 */
#include "tests/support/ZVPartFixture.h"

#include "entities/planes/ZVCPlane.h"
#include "entities/object/ZVCopious.h"
#include "entities/planes/ZVDispView.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/structure/ZVGroup.h"
#include "entities/planes/ZVPlane.h"
#include "entities/planes/ZVStandardViews.h"
#include "services/ZVSettingsStore.h"

#include <algorithm>

// With 1, 2 and 4 taken the next number is 3, and once 3 is filled it is 5. A return of 0 means
// that no number is left, so it must not be used as a group number.
TEST_F(EntityDb, GroupNumbersFillGapsAndStopAt127) {
    EXPECT_EQ(db()->GetNextGroupNumber(), 1u);
    for (unsigned n : {1u, 2u, 4u}) db()->add_group(store().create<ZVGroup>(nullptr, "", n));
    EXPECT_EQ(db()->GetNextGroupNumber(), 3u);
    db()->add_group(store().create<ZVGroup>(nullptr, "", 3));
    EXPECT_EQ(db()->GetNextGroupNumber(), 5u);
    for (unsigned n = 5; n <= 127; ++n) db()->add_group(store().create<ZVGroup>(nullptr, "", n));
    EXPECT_EQ(db()->GetNextGroupNumber(), 0u) << "members can only join groups 1..127";
    // Asking for a missing group to be created gives null here, because there is no number to give
    // it.
    EXPECT_EQ(db()->GetGroupByName("More", true), nullptr);

    // add_group takes the number as it stands, but the lookup by number refuses 128 although the
    // group was added.
    auto* high = store().create<ZVGroup>(nullptr, "High", 128);
    db()->add_group(high);  // as an older file may hold it
    EXPECT_EQ(db()->GetGroupByNumber(128), nullptr);
    EXPECT_EQ(db()->GetGroupByNumber(4)->GetID(), 4);
}

// The second argument tells whether a missing group is created: true makes Bolts, and false then
// finds it in another case. An empty name makes no group even with true, and SetName ignores one,
// so the group keeps the name it can be found by.
TEST_F(EntityDb, GroupsByNameIgnoreCaseAndKeepTheirName) {
    ZVGroup* bolts = db()->GetGroupByName("Bolts", true);
    EXPECT_EQ(db()->GetGroupByName("bolts", false), bolts);
    EXPECT_EQ(db()->GetGroupByName("", true), nullptr);
    bolts->SetName("");
    EXPECT_STREQ(bolts->GetName(), "Bolts");
}

TEST_F(EntityDb, NewSubGroupIsTheLowestFreeOne) {
    struct Case {
        const char* what;
        std::vector<int> subs;
        int want;
    };
    // Holds each number from 1 to 255, all that an unsigned char can hold beside 0; 0 is the
    // answer when none is free.
    std::vector<int> all(255);
    for (int i = 0; i < 255; ++i) all[static_cast<std::size_t>(i)] = i + 1;
    const Case cases[] = {{"none", {}, 1},           {"run", {1, 2, 3}, 4}, {"gap", {1, 3}, 2},
                          {"only the last", {255}, 1}, {"all taken", all, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new part for each case keeps the group G and its members from carrying over to the
        // next.
        ZVPartDoc part;
        ZVDatabase* d = part.GetDatabase();
        auto* level = part.GetGDoc().create<ZVLevel>(nullptr, "", 1, true, true, true);
        d->AddLevel(level);
        ZVGroup* g = d->GetGroupByName("G", true);
        for (int sub : c.subs) {
            auto* e = part.GetGDoc().create<ZVEntity>();
            level->add_entity(e);
            ASSERT_EQ(e->AddToGroup(g->GetID(), static_cast<unsigned char>(sub)), 0);
        }
        EXPECT_EQ(g->GetNewSubGroup(), c.want);
        std::vector<ZVEntity*> firstSub;
        // The status is 0 for a sub-group without members too, as with {255}: the list just stays
        // empty.
        EXPECT_EQ(g->GetSubgroup(1, firstSub), 0);
        // Looking at the first entry is enough because the cases that use sub-group 1 list it
        // first and once.
        EXPECT_EQ(firstSub.size(), c.subs.empty() || c.subs[0] != 1 ? 0u : 1u);
        EXPECT_EQ(g->RemoveAllFromGroup(), 0);
        EXPECT_EQ(g->entity_list_size(), 0u);
    }
}

// A gets 9 and B 10. C brings 12 with it, so D gets 13, one above the largest, and 11 stays
// unused.
TEST_F(EntityDb, PartPlanesAndViewsNumberFromNineWithoutReusingGaps) {
    auto plane = [this](const char* name) { return store().create<ZVCPlane>(nullptr, name, store().create<ZVPlane>()); };
    ZVCPlane* first = plane("A");
    db()->AddCPlane(first);
    EXPECT_EQ(first->GetNumber(), 9u);
    db()->AddCPlane(plane("B"));
    // add_cplane enters the plane under the number it was made with, where AddCPlane gives one
    // out.
    auto* twelve = store().create<ZVCPlane>(nullptr, "C", 12, store().create<ZVPlane>());
    db()->add_cplane(twelve);
    ZVCPlane* next = plane("D");
    db()->AddCPlane(next);
    EXPECT_EQ(next->GetNumber(), 13u);
    next->SetNumber(40);
    EXPECT_EQ(next->GetNumber(), 13u) << "a numbered plane keeps its number";
    EXPECT_EQ(db()->GetCPlaneByNumber(12), twelve);
    EXPECT_EQ(db()->GetCPlaneByNumber(11), nullptr);
    EXPECT_EQ(db()->GetCPlaneByName("D"), next);
    EXPECT_EQ(db()->GetDispView(9), nullptr);
}

// Views 9 to 11 exist but no plane of the part does, so the plane list alone would give 9. The
// pair must share one number, so the view list's next number, 12, wins.
TEST_F(EntityDb, SyncedListsAddTheCounterpartUnderTheLargerNumber) {
    ZVWinApp::PutSetting("Misc", "SyncViewLists", true, false);
    ASSERT_TRUE(ZVWinApp::GetSetting("Misc", "SyncViewLists", false));
    for (unsigned n : {9u, 10u, 11u})
        db()->add_dispview(store().create<ZVDispView>(nullptr, "V", n, store().create<ZVPlane>()));
    auto* plane = store().create<ZVCPlane>(nullptr, "Synced", store().create<ZVPlane>());
    db()->AddCPlane(plane);
    EXPECT_EQ(plane->GetNumber(), 12u);
    ZVDispView* twin = db()->GetDispView(12);
    ASSERT_NE(twin, nullptr);
    EXPECT_STREQ(twin->GetName(), "Synced");
    // The pair shares one ZVPlane, not a copy of it.
    EXPECT_EQ(twin->GetPlane(), plane->GetPlane());
    // The setting lives outside the part, so it is taken out again lest later tests get synced
    // lists.
    ZVWinApp::DeleteSetting("Misc", "SyncViewLists");
}

// The part's own plane is called Top like a standard one, and the lookup by name returns the
// standard one. The standard planes answer from Build until Release.
TEST_F(EntityDb, StandardPlanesAndViewsComeBeforeThePartsOwn) {
    ZVStandardViews::Build();
    auto* top = store().create<ZVCPlane>(nullptr, "Top", store().create<ZVPlane>());
    db()->AddCPlane(top);
    ASSERT_NE(db()->GetCPlaneByNumber(3), nullptr);
    EXPECT_STREQ(db()->GetCPlaneByNumber(3)->GetName(), "Back");
    EXPECT_EQ(db()->GetCPlaneByName("Top"), ZVStandardViews::CPlane(1));
    EXPECT_EQ(db()->GetDispViewByName("Isometric"), ZVStandardViews::DispView(7));
    EXPECT_EQ(db()->GetCPlaneByNumber(0), nullptr);
    ZVMatrix front;
    front.SetStandardView(2);
    double want[16], got[16];
    front.GetValues(want);
    ZVStandardViews::CPlane(2)->GetPlane()->GetMatrix().GetValues(got);
    // Compared without a tolerance: the standard plane must hold the very values that
    // SetStandardView(2) sets.
    EXPECT_TRUE(std::equal(want, want + 16, got));
    ZVStandardViews::Release();
    EXPECT_EQ(db()->GetCPlaneByNumber(1), nullptr);
}

TEST_F(EntityDb, ACPlaneTellsTheDocumentWhenItsPlaneChanges) {
    ZVPlane* planeEntity = store().create<ZVPlane>();
    auto* cplane = store().create<ZVCPlane>(nullptr, "Work", planeEntity);
    cplane->initialize();
    db()->AddCPlane(cplane);
    doc().SetActiveCPlane(cplane);
    // Making the plane active counts as no update; the Update call below raises the count to 1.
    EXPECT_EQ(doc().CPlaneUpdateCount(), 0);
    cplane->Update(planeEntity);
    EXPECT_EQ(doc().CPlaneUpdateCount(), 1);
    ZVPlane* other = store().create<ZVPlane>();
    cplane->SetPlane(other);
    EXPECT_EQ(cplane->GetPlane(), other);
}

// Move takes an offset and an origin: 0 the start, 1 the cursor, 2 the end. A step outside the
// data gives 32, and so does a read at the end, while a write there lengthens the item. The cursor
// stands at 1 after the byte and at 9 after the string, and goes back to 1 to read string and
// number again.
TEST(ZVCopious, CursorReadsWritesAndBounds) {
    ZVStore store;
    auto* item = store.create<ZVCopious>(static_cast<std::uint16_t>(1));
    std::uint8_t byte = 7;
    EXPECT_EQ(item->Move(0, 0), 0);
    EXPECT_EQ(item->Move(1, 0), 32);
    EXPECT_EQ(item->Read(1, &byte), 32);
    EXPECT_EQ(item->Write(1, &byte), 0);
    EXPECT_EQ(item->GetSize(), 1);
    EXPECT_EQ(item->Move(-1, 1), 0);
    EXPECT_EQ(item->Move(-1, 1), 32);
    EXPECT_EQ(item->Move(0, 2), 0);
    EXPECT_EQ(item->Write(std::string("abc")), 0);
    EXPECT_EQ(item->GetSize(), 1 + 8) << "a 4-byte length 4, then abc and its zero";
    EXPECT_EQ(item->Write(2.5), 0);
    EXPECT_EQ(item->Move(1, 0), 0);
    std::string text;
    double value = 0;
    EXPECT_EQ(item->Read(text), 0);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(item->Read(value), 0);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(item->Move(0, 2), 0);
    EXPECT_EQ(item->GetCursor(), item->GetSize());
}

// A stored string length comes from data others wrote: lengths that run past the data, are
// negative or would overflow the cursor are refused and leave the cursor where it was.
TEST(ZVCopious, DamagedStringLengthsAreRefused) {
    ZVStore store;
    // The number written first is then read as a string length. Behind it lie the 7 bytes of "xy":
    // its own length, two characters and a zero. So 100 runs past the end, 0 leaves no room for
    // the terminating zero, and 0x7FFFFFFF added to a cursor of 4 overflows 32 bits.
    for (std::int32_t length : {100, -5, 0, 0x7FFFFFFF}) {
        SCOPED_TRACE(length);
        auto* item = store.create<ZVCopious>(static_cast<std::uint16_t>(1));
        ASSERT_EQ(item->Write(length), 0);
        ASSERT_EQ(item->Write(std::string("xy")), 0);
        ASSERT_EQ(item->Move(0, 0), 0);
        std::string text = "kept";
        EXPECT_EQ(item->Read(text), 31);
        EXPECT_EQ(text, "kept");
        EXPECT_EQ(item->GetCursor(), 0);
    }
    // Each pair is a type code and its size in bytes; 0 and 11 lie outside the codes and give -1.
    const int sizes[][2] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {9, 4}, {10, 8}, {0, -1}, {11, -1}};
    for (const auto& s : sizes) EXPECT_EQ(ZVCopious::GetCopSize(s[0]), s[1]) << s[0];
}

// A name already registered gives 0 instead of a code, and deleting a code that is gone gives 36.
// Deleting B frees code 2, which D then takes.
TEST_F(EntityDb, CopiousTypeCodesAndItemIds) {
    EXPECT_EQ(db()->AddCopiousType("A"), 1);
    EXPECT_EQ(db()->AddCopiousType("B"), 2);
    EXPECT_EQ(db()->AddCopiousType("C"), 3);
    EXPECT_EQ(db()->AddCopiousType("A"), 0);
    auto* item = store().create<ZVCopious>(nullptr, 2, 0, 0, nullptr);
    db()->add_copious(item);
    EXPECT_EQ(db()->DeleteCopiousType(2), 0);
    EXPECT_TRUE(item->is_ghost()) << "the part's items of that type go with it";
    EXPECT_EQ(db()->DeleteCopiousType(2), 36);
    EXPECT_EQ(db()->AddCopiousType("D"), 2);
    EXPECT_STREQ(db()->LookupCopiousName(2), "D");
    EXPECT_EQ(db()->LookupCopiousType("C"), 3);

    for (unsigned long id : {3ul, 7ul}) db()->add_copious(store().create<ZVCopious>(nullptr, 1, id, 0, nullptr));
    EXPECT_EQ(db()->GetNewCopID(), 8u);
    // Made without an ID, the item gets one from add_copious: 8, one above 7, though 4 to 6 are
    // free.
    auto* numbered = store().create<ZVCopious>(static_cast<std::uint16_t>(3));
    db()->add_copious(numbered);
    EXPECT_EQ(numbered->GetID(), 8u);
    // Null starts the search at the front of the list, and an empty set of types accepts any type.
    EXPECT_EQ(db()->GetNextCopiousType(nullptr, {3})->GetID(), 8u);
    EXPECT_EQ(db()->GetNextCopiousType(db()->copious_lookup(3), {})->GetID(), 7u);
}

TEST_F(EntityDb, RemovingTheLastCopiousItemIsUndoable) {
    auto* item = store().create<ZVCopious>(nullptr, 1, 0, 0, nullptr);
    db()->add_copious(item);
    // Closes the step that added the item, so that the Undo below takes back the removal alone.
    doc().NoteState();
    db()->remove_copious(static_cast<long>(item->GetID()), item);
    doc().NoteState();
    EXPECT_EQ(db()->copious_list_size(), 0u);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(db()->copious_lookup(1), item);
}

// The browser's rows name the fields; the copious data row never shows bytes past the data.
TEST_F(EntityDb, BrowserRowsOfThePartsObjects) {
    ZVLevel* top = TopLevel(3, "Top");
    Entity(top);
    ZVGroup* g = db()->GetGroupByName("Bolts", true);
    // The size of 3 passed with these bytes is the one thing that marks their end.
    const std::uint8_t bytes[] = {'a', 'b', 'c'};  // no terminating zero
    auto* item = store().create<ZVCopious>(nullptr, db()->AddCopiousType("Pipes"), 0, 3, bytes);
    db()->add_copious(item);
    auto* view = store().create<ZVDispView>(nullptr, "Close", store().create<ZVPlane>());
    db()->AddDispView(view);

    ZVDoctorNode node;
    db()->AddToTree(&node, -1);
    EXPECT_EQ(node.Rows()[static_cast<std::size_t>(node.Find("Levels"))].value, "1");
    EXPECT_EQ(node.Rows()[static_cast<std::size_t>(node.Find("Copious Names"))].value, "1");

    ZVDoctorNode levelNode;
    top->AddToTree(&levelNode, -1);
    EXPECT_EQ(levelNode.Rows()[static_cast<std::size_t>(levelNode.Find("Descriptor"))].value, "Top");
    EXPECT_EQ(levelNode.Rows()[static_cast<std::size_t>(levelNode.Find("Entities"))].value, "1");

    ZVDoctorNode groupNode;
    g->AddToTree(&groupNode, -1);
    EXPECT_EQ(groupNode.Rows()[static_cast<std::size_t>(groupNode.Find("Group Name"))].value, "Bolts");

    ZVDoctorNode copiousNode;
    item->AddToTree(&copiousNode, -1);
    EXPECT_EQ(copiousNode.Rows()[static_cast<std::size_t>(copiousNode.Find("Type Name"))].value, "Pipes");
    EXPECT_EQ(copiousNode.Rows()[static_cast<std::size_t>(copiousNode.Find("Data"))].value, "[       abc]");

    ZVDoctorNode viewNode;
    view->AddToTree(&viewNode, -1);
    // The first view of the part's own gets 9, as the first plane does.
    EXPECT_EQ(viewNode.Rows()[static_cast<std::size_t>(viewNode.Find("Number"))].value, "9");
    EXPECT_NE(viewNode.Find("Plane"), -1);
    EXPECT_NE(viewNode.Find("Scale"), -1);
}
