// Building the display of a part reports its progress: one step per top-level level, refined by
// each level over its child levels and entities, and by each collection over its members.
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVRecordingProgressSink.h"

#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVProgressCtrl.h"
#include "services/ZVWinApp.h"

#include <algorithm>

namespace {

TEST_F(EntityDb, BuildingTheDisplayRunsTheBarOverLevelsEntitiesAndMembers) {
    ZVLevel* first = TopLevel(1);
    ZVLevel* child = ChildLevel(first, 1);
    for (int i = 0; i < 3; ++i) Entity(child);
    ZVLevel* second = TopLevel(2);
    auto* composite = store().create<ZVComposite>(nullptr, ZVEntityAttrib(), "Bolt");
    second->add_entity(composite);
    for (int i = 0; i < 4; ++i) composite->add_entity(store().create<ZVEntity>());
    TopLevel(3);

    const std::string text = ZVWinApp::LoadString(10784);
    ZVRecordingProgressSink sink;
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    g.OpenSegment("/entdb_progress");
    db()->AddToHDB(false);
    g.CloseSegment();

    // The outermost bar over the three top-level levels; the first level's scope spans its child
    // level: 3 x 1 = 3; the child's three entities refine that to 9; the second level's one entity
    // (the composite) stands at step 1 of 3 and its four members refine it to 4..8 of 12.
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls.front(), "Lock");
    EXPECT_EQ(sink.calls[1], "Start " + text + " 0 3 1");
    const auto has = [&](const std::string& call) {
        return std::find(sink.calls.begin(), sink.calls.end(), call) != sink.calls.end();
    };
    EXPECT_TRUE(has("Start " + text + " 0 9 1")) << "the child level's entities";
    EXPECT_TRUE(has("Start " + text + " 0 12 1")) << "the composite's members";
    EXPECT_EQ(sink.calls.back(), "Unlock");
    EXPECT_EQ(sink.position, 3u) << "the bar ends full";
    EXPECT_EQ(sink.locks, 0);
    EXPECT_EQ(sink.waits, 0) << "the wait cursor ends with the building";
    EXPECT_EQ(ZVProgressCtrl::Innermost(), nullptr);
    EXPECT_NE(composite->GetSegmentKey(false), 0);
}

}  // namespace
