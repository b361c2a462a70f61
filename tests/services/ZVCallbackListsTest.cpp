/*
 * Exercises the callback lists, which are shared by the whole process: functions are added under
 * an event's name, the list is called, and the fixture's record of who ran is compared. Plain
 * events go through CallCallbackList to onEvent; overlays go through CallRefOverlay, which takes
 * an enumerator instead of a name, to onOverlay. The fixture empties and rebuilds the lists around
 * each test.
 */
#include "services/ZVCallbackLists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CallbackListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registering keeps functions already in a list, so the lists are dropped first to start
        // without leftovers.
        ZVCallbackLists::DeregisterCallbacks();
        ZVCallbackLists::RegisterCallbacks();
    }
    // The recorders hold a pointer to this fixture, so they must leave the lists before it is
    // destroyed.
    void TearDown() override { ZVCallbackLists::DeregisterCallbacks(); }

    // Fills both handlers, so one recorder suits an event list or an overlay list.
    ZVXCallback Recorder(const std::string& name, unsigned flags = 0) {
        ZVXCallback f{name, flags, {}, {}};
        f.onEvent = [this, name](const ZVCallbackEvent& e) {
            calls.push_back(name);
            if (const auto* undo = std::get_if<zv::callback::DocInt>(&e)) values.push_back(undo->value);
        };
        f.onOverlay = [this, name](ZVPartDoc*, const std::vector<ZVCopious*>&, ZVRefOverlayValues&) {
            calls.push_back(name);
        };
        return f;
    }
    std::vector<std::string> calls;
    std::vector<int> values;
    // Made-up addresses, good only for passing on and comparing; nothing may dereference them.
    ZVPartDoc* doc = reinterpret_cast<ZVPartDoc*>(0x1000);
    std::vector<ZVCopious*> oneRecord{reinterpret_cast<ZVCopious*>(0x2000)};
};

TEST_F(CallbackListsTest, EveryEventHasAListFromStartUpOnwardsOnlyOnce) {
    ASSERT_EQ(ZVCallbackLists::Names().size(), 29u);
    // The enumerator serves as an index here, so the names must stay in the enumeration's order.
    EXPECT_EQ(ZVCallbackLists::Names()[int(RefOverlay::VerifyEntity)], "rf_verify_entity");
    for (const std::string& name : ZVCallbackLists::Names())
        EXPECT_NE(ZVCallbackLists::Find(name), nullptr) << name;
    ASSERT_TRUE(ZVCallbackLists::Add("ovl_note_state", Recorder("a")));
    ZVCallbackLists::RegisterCallbacks();  // a second registration keeps the functions
    EXPECT_EQ(ZVCallbackLists::Find("ovl_note_state")->size(), 1u);
    EXPECT_FALSE(ZVCallbackLists::Add("ovl_no_such_event", Recorder("b")));
}

TEST_F(CallbackListsTest, FunctionsRunInOrderExceptFirstFlagAndPlaceholders) {
    ASSERT_TRUE(ZVCallbackLists::Add("ovl_undo_redo", Recorder("first module")));
    ASSERT_TRUE(ZVCallbackLists::Add("ovl_undo_redo", Recorder("placeholder", ZVXCallback::kPlaceholder)));
    ASSERT_TRUE(ZVCallbackLists::Add("ovl_undo_redo", Recorder("second module")));
    ASSERT_TRUE(ZVCallbackLists::Add("ovl_undo_redo", Recorder("in front", ZVXCallback::kFirst)));
    ZVCallbackLists::CallCallbackList("ovl_undo_redo", zv::callback::DocInt{doc, -3});
    // Four were added but three ran: the placeholder is skipped, and the one flagged kFirst,
    // though added last, leads.
    EXPECT_EQ(calls, (std::vector<std::string>{"in front", "first module", "second module"}));
    EXPECT_EQ(values, (std::vector<int>{-3, -3, -3}));

    calls.clear();
    EXPECT_TRUE(ZVCallbackLists::Remove("ovl_undo_redo", "first module"));
    ZVCallbackLists::CallCallbackList("ovl_undo_redo", zv::callback::DocInt{doc, 2});
    EXPECT_EQ(calls, (std::vector<std::string>{"in front", "second module"}));
    ZVCallbackLists::CallCallbackList("ovl_unknown", zv::callback::Doc{doc});  // harmless
}

TEST_F(CallbackListsTest, OverlaysNeedCopiousRecordsAndAKnownOverlay) {
    ASSERT_TRUE(ZVCallbackLists::Add("rf_move", Recorder("follower")));
    ZVRefOverlayValues values;
    // With no records, even the follower registered for this overlay is not called.
    ZVCallbackLists::CallRefOverlay(RefOverlay::Move, doc, {}, values);
    ZVCallbackLists::CallRefOverlay(RefOverlay(17), doc, oneRecord, values);
    ZVCallbackLists::CallRefOverlay(RefOverlay::Delete, doc, oneRecord, values);  // empty list
    EXPECT_TRUE(calls.empty());
    ZVCallbackLists::CallRefOverlay(RefOverlay::Move, doc, oneRecord, values);
    EXPECT_EQ(calls, std::vector<std::string>{"follower"});
}

TEST_F(CallbackListsTest, CopyOverlayHandsBackTheReplacedCopyAndEqualLengthLists) {
    // The handler captures this test's locals by reference, so it may run only while the test body
    // does.
    ZVEntity* replacement = reinterpret_cast<ZVEntity*>(0x3000);
    ZVXCallback module{"copier", 0, {}, {}};
    module.onOverlay = [&](ZVPartDoc* d, const std::vector<ZVCopious*>& records, ZVRefOverlayValues& v) {
        EXPECT_EQ(d, doc);
        EXPECT_EQ(records, oneRecord);
        v.entity = replacement;
        v.copyList1.assign(3, ZVSCoord(1, 2, 3));
        v.copyList2.assign(2, ZVSCoord(4, 5, 6));
    };
    ASSERT_TRUE(ZVCallbackLists::Add("rf_copy_entity", module));
    ZVRefOverlayValues values;
    values.hasCopyLists = true;
    ZVCallbackLists::CallRefOverlay(RefOverlay::CopyEntity, doc, oneRecord, values);
    EXPECT_EQ(values.entity, replacement);
    // The handler filled 3 and 2 entries; both lists come back cut to the shorter length, 2.
    EXPECT_EQ(values.copyList1.size(), 2u);
    EXPECT_EQ(values.copyList2.size(), 2u);
}

}  // namespace
