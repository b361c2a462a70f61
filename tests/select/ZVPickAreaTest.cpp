// The area pass over the hits of a window pick: what it adds or removes and counts, how often it
// asks whether the user wants to stop, and what it takes back when stopped while highlighting.
#include "tests/select/ZVInputPartFixture.h"

#include "app/commands/ZVMask.h"
#include "display/ZVOpenSegment.h"
#include "entities/object/ZVPickPaths.h"
#include "modeller/ZVInterruptChecker.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "select/ZVPick.h"

#include <set>

namespace {

class ZVPickArea : public ZVInputPartFixture {
protected:
    void SetUp() override {
        ZVInputPartFixture::SetUp();
        // A row of short lines along the top, so that the pass meets more than twenty hits.
        for (int i = 0; i < 18; ++i) AddLine(ZVCoord(-9 + i, 8, 0), ZVCoord(-8.5 + i, 8, 0));
        previous = ZVInterruptChecker::Install([this](const char*) { return ++asked == stopAt; });
    }
    void TearDown() override {
        ZVInterruptChecker::Install(previous);
        ZVInputPartFixture::TearDown();
    }

    // The hits of a window pick over the whole view, as the window selection computes them
    // (`ordered`: closest first; else as the walk found them, each path saying what it goes through).
    std::vector<ZVGPickHit> EverythingInView(bool ordered = true) {
        ZVOpenSegment open(view->GetViewKey());
        const ZVPickOptions options(0, false);
        ZVGPickQuery q;
        q.kind = ZVGPickQuery::Kind::Window;
        q.camera = *ZVDisplayDB::Get().NetRendition(view->GetSceneKey())->camera;
        q.width = q.height = kPixels;
        q.region = {{-1, -1}, {1, 1}};
        q.ordered = ordered;
        if (!ordered) q.pathIndices = ZVPickPaths::Indices();
        return ZVDisplayDB::Get().Pick(view->GetViewKey(), q);
    }
    int Pass(zv_ptr_set<ZVEntity>& target, unsigned long flags, ZVS::SelSetOperation op) {
        return CollectHoopsSelection(target, doc.get(), EverythingInView(), flags, false, nullptr, op,
                                     nullptr);
    }
    std::set<ZVEntity*> Highlighted() {
        std::set<ZVEntity*> out;
        std::vector<ZVEntity*> all = level->entities();
        all.push_back(Entity(Role::MemberA));
        all.push_back(Entity(Role::MemberB));
        for (ZVEntity* e : all)
            if (e->IsHighlighted()) out.insert(e);
        return out;
    }
    std::set<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
        std::set<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.insert(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }
    std::vector<ZVEntity*> Sequence(const zv_ptr_set<ZVEntity>& set) {
        std::vector<ZVEntity*> out;
        for (auto it = set.begin(); it.valid(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
        return out;
    }

    ZVInterruptChecker::Question previous;
    int asked = 0;
    int stopAt = 0;  // the question that answers "stop"; 0: never
};

}  // namespace

TEST_F(ZVPickArea, APassTakesEveryEntityOnceAndAsksBeforeEveryTenthHit) {
    ASSERT_EQ(EverythingInView().size(), 26u);  // 24 entities, the composite drawn as its two members
    const unsigned long flags = ZVSel::kHighlight | ZVSel::kPickedOnly;
    zv_ptr_set<ZVEntity> target;
    EXPECT_EQ(Pass(target, flags, ZVS::SelAdd), 26);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(target.size(), 26u);
    EXPECT_FALSE(target.contains(Ptr(Role::Composite)));
    EXPECT_EQ(Highlighted().size(), 26u);
    // Removing takes them all out again.
    EXPECT_EQ(Pass(target, flags, ZVS::SelRemove), 26);
    EXPECT_TRUE(target.empty());
    EXPECT_TRUE(Highlighted().empty());
    // Walking up to the owners, the composite is taken for its members.
    EXPECT_EQ(Pass(target, ZVSel::kOwner | ZVSel::kNoMemberLists, ZVS::SelAdd), 25);
    EXPECT_TRUE(target.contains(Ptr(Role::Composite)));
    EXPECT_FALSE(target.contains(Ptr(Role::MemberA)));
}

TEST_F(ZVPickArea, StoppedWhileHighlightingItTakesBackWhatItChanged) {
    // Add mode: the set holds what it held before, highlighted as before.
    zv_ptr_set<ZVEntity> target;
    target.insert(Ptr(Role::LineA));
    Entity(Role::LineA)->Highlight(66, false, 0);
    stopAt = 2;
    const unsigned long flags = ZVSel::kHighlight | ZVSel::kPickedOnly;
    EXPECT_EQ(Pass(target, flags, ZVS::SelAdd), 0);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Members(target), std::set<ZVEntity*>{Entity(Role::LineA)});
    EXPECT_EQ(Highlighted(), std::set<ZVEntity*>{Entity(Role::LineA)});

    // Remove mode: what it removed comes back, highlighted again.
    stopAt = 0;
    zv_ptr_set<ZVEntity> all;
    ASSERT_EQ(Pass(all, flags, ZVS::SelAdd), 26);
    const std::set<ZVEntity*> before = Members(all);
    asked = 0;
    stopAt = 2;
    EXPECT_EQ(Pass(all, flags, ZVS::SelRemove), 0);
    EXPECT_EQ(Members(all), before);
    for (ZVEntity* e : before) EXPECT_TRUE(e->IsHighlighted());
}

// Without highlighting there is nothing to take back: a stopped pass has changed nothing, so that
// a selection the user stopped (reported as nothing found) leaves the set as it was.
TEST_F(ZVPickArea, StoppedWithoutHighlightingItChangesNothing) {
    zv_ptr_set<ZVEntity> target;
    target.insert(Ptr(Role::LineA));
    stopAt = 2;
    EXPECT_EQ(Pass(target, ZVSel::kPickedOnly, ZVS::SelAdd), 0);  // reported as nothing found
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Members(target), std::set<ZVEntity*>{Entity(Role::LineA)});
    EXPECT_TRUE(Highlighted().empty());

    stopAt = 0;
    zv_ptr_set<ZVEntity> all;
    ASSERT_EQ(Pass(all, ZVSel::kPickedOnly, ZVS::SelAdd), 26);
    const std::set<ZVEntity*> before = Members(all);
    asked = 0;
    stopAt = 2;
    EXPECT_EQ(Pass(all, ZVSel::kPickedOnly, ZVS::SelRemove), 0);
    EXPECT_EQ(Members(all), before);
}

// A highlighting pass adds in one go, and must take what taking one hit after another would: the
// same members in the same order, the same count, the entities the hits resolved to highlighted.
// The hits come twice, so that the pass meets candidates it took itself; walking up, the
// composite is reached from both its members, and the line held already is refused.
TEST_F(ZVPickArea, AHighlightingPassTakesWhatTakingOneHitAtATimeWould) {
    std::vector<ZVGPickHit> hits = EverythingInView();
    const std::size_t once = hits.size();
    hits.insert(hits.end(), hits.begin(), hits.begin() + static_cast<std::ptrdiff_t>(once));
    struct Case {
        const char* name;
        unsigned long flags;
    };
    const Case cases[] = {
        {"picked only", ZVSel::kHighlight | ZVSel::kPickedOnly},
        {"picked and owners", ZVSel::kHighlight},
        {"owner", ZVSel::kHighlight | ZVSel::kOwner},
        {"owner without member lists", ZVSel::kHighlight | ZVSel::kOwner | ZVSel::kNoMemberLists},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One hit at a time, straight into a set holding LineA already.
        zv_ptr_set<ZVEntity> expected;
        expected.insert(Ptr(Role::LineA));
        std::set<ZVEntity*> resolved;
        int count = 0;
        for (const ZVGPickHit& h : hits) {
            zv_ptr<ZVEntity> e;
            ZVDrawInst* inst = nullptr;
            if (ZVEntity::ConvertHoopsSelection(h, e, inst, true, doc.get()) != 0) continue;
            if (!ResolvePickedEntity(e, inst, c.flags, false, nullptr, &expected, &expected, nullptr, nullptr,
                                     nullptr) ||
                !e.get())
                continue;
            resolved.insert(e.get());
            ++count;
        }

        zv_ptr_set<ZVEntity> target;
        target.insert(Ptr(Role::LineA));
        EXPECT_EQ(CollectHoopsSelection(target, doc.get(), hits, c.flags, false, nullptr, ZVS::SelAdd, nullptr),
                  count);
        std::vector<ZVEntity*> got, want;
        for (auto it = target.begin(); it.valid(); ++it) got.push_back(zv_ptr_set<ZVEntity>::element(it));
        for (auto it = expected.begin(); it.valid(); ++it) want.push_back(zv_ptr_set<ZVEntity>::element(it));
        EXPECT_EQ(got, want);
        EXPECT_EQ(Highlighted(), resolved);
        ZVEntity::UnhighlightAll(std::vector<const ZVEntity*>(resolved.begin(), resolved.end()));
    }
}

// Without highlighting the pass settles what the hits of one visit share once: it must still end
// with the members that taking one hit at a time would give, whether a hit's owner is the level
// (the walk ends at once) or a composite, whether it walks up, and with a filter that refuses some
// of the entities on the way. The set holds LineA already. Given the hits of a pick that did not
// order them, it takes them in the order the ordered pick lists them: the set's sequence is the same.
TEST_F(ZVPickArea, APassWithoutHighlightingTakesWhatTakingOneHitAtATimeWould) {
    const std::vector<ZVGPickHit> hits = EverythingInView();
    ZVMask lines;
    lines.SetEntitiesQuietly({ZVMask_Line});
    struct Case {
        const char* name;
        unsigned long flags;
        ZVMask* filter;
    };
    const Case cases[] = {
        {"picked only", ZVSel::kPickedOnly, nullptr},
        {"picked and owners", 0, nullptr},
        {"owner", ZVSel::kOwner, nullptr},
        {"owner without member lists", ZVSel::kOwner | ZVSel::kNoMemberLists, nullptr},
        {"picked only, lines", ZVSel::kPickedOnly, &lines},
        {"picked and owners, lines", 0, &lines},
        {"owner, lines", ZVSel::kOwner, &lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zv_ptr_set<ZVEntity> expected;
        expected.insert(Ptr(Role::LineA));
        bool took = false;
        for (const ZVGPickHit& h : hits) {
            zv_ptr<ZVEntity> e;
            ZVDrawInst* inst = nullptr;
            if (ZVEntity::ConvertHoopsSelection(h, e, inst, true, doc.get()) != 0) continue;
            if (ResolvePickedEntity(e, inst, c.flags, false, nullptr, &expected, &expected, nullptr, nullptr,
                                    c.filter) &&
                e.get())
                took = true;
        }
        ASSERT_TRUE(took);

        zv_ptr_set<ZVEntity> target;
        target.insert(Ptr(Role::LineA));
        EXPECT_GT(
            CollectHoopsSelection(target, doc.get(), hits, c.flags, false, nullptr, ZVS::SelAdd, c.filter, false),
            0);
        EXPECT_EQ(Members(target), Members(expected));
        EXPECT_TRUE(Highlighted().empty());

        zv_ptr_set<ZVEntity> fromUnordered;
        fromUnordered.insert(Ptr(Role::LineA));
        EXPECT_GT(CollectHoopsSelection(fromUnordered, doc.get(), EverythingInView(false), c.flags, false, nullptr,
                                        ZVS::SelAdd, c.filter, false),
                  0);
        EXPECT_EQ(Sequence(fromUnordered), Sequence(target));
    }
}
