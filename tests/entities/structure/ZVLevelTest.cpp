#include "tests/support/ZVPartFixture.h"

#include "core/zv_ptr_call_data.h"
#include "display/ZVDisplayDB.h"
#include "entities/structure/ZVComposite.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/objstore/g_experiment.h"
#include "services/ZVStdioFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

std::string ExportText(ZVLevel* level, unsigned char mode = 0) {
    const std::string path = ::testing::TempDir() + "level_export.txt";
    {
        ZVStdioFile file;
        EXPECT_TRUE(file.Open(path).ok());
        EXPECT_EQ(level->Export(&file, mode, 0), -1);
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

}  // namespace

TEST_F(EntityDb, ChildLevelsTakeTheFirstFreeNumberAndCyclesAreRefused) {
    ZVLevel* top = TopLevel(1);
    ChildLevel(top, 2);
    ChildLevel(top, 3);
    ZVLevel* added = ChildLevel(top, 2);
    EXPECT_EQ(added->GetLevelNumber(), 4);
    EXPECT_EQ(added->GetLevelNumberString(), "1.4");

    ZVLevel* grandchild = ChildLevel(added, 1);
    EXPECT_EQ(grandchild->AddLevel(top), 70);
    EXPECT_EQ(top->AddLevel(top), 70);
    EXPECT_EQ(top->Parent(), db()) << "a refused cycle changes nothing";

    // Renumbering through SetLevelNumber goes through the parent's numbering too.
    added->SetLevelNumber(3);
    EXPECT_EQ(added->GetLevelNumber(), 4);
}

TEST_F(EntityDb, AppendLevelsRenumbersAgainstChildrenAndEachOther) {
    ZVLevel* top = TopLevel(1);
    ChildLevel(top, 1);
    ChildLevel(top, 2);
    std::vector<ZVLevel*> moving;
    for (int n : {1, 1, 0}) moving.push_back(store().create<ZVLevel>(nullptr, "M", n, true, true, true));
    ASSERT_EQ(top->AppendLevels(moving), 0);
    EXPECT_EQ(Numbers(moving), (std::vector<int>{3, 4, 0}));
    EXPECT_EQ(top->level_list_size(), 5u);
    // A level cannot take in its own ancestor.
    EXPECT_EQ(moving[0]->AppendLevels({top}), 70);
    EXPECT_EQ(top->AppendLevels({top}), 70);
}

TEST_F(EntityDb, NumberStringsAndChildLookup) {
    ZVLevel* seven = TopLevel(7);
    ZVLevel* three = ChildLevel(seven, 3);
    ZVLevel* unnumbered = ChildLevel(seven, 0);
    ZVLevel* below = ChildLevel(unnumbered, 2);
    EXPECT_EQ(three->GetLevelNumberString(), "7.3");
    EXPECT_EQ(below->GetLevelNumberString(), "") << "below an unnumbered level";
    EXPECT_EQ(seven->GetChildLevel(3), three);
    EXPECT_EQ(seven->GetChildLevel(0), nullptr);
    EXPECT_EQ(seven->GetChildLevel(4), nullptr);
    EXPECT_EQ(db()->GetChildLevel(7), seven);
}

TEST_F(EntityDb, NetAttributesWalkUpWhileInherited) {
    ZVLevel* top = TopLevel(1);
    ZVLevel* child = ChildLevel(top, 1);
    EXPECT_EQ(child->GetNetColor(), 255) << "nobody up the chain has a colour";
    ASSERT_EQ(top->SetColor(12), 0);
    EXPECT_EQ(child->GetNetColor(), 12);
    ASSERT_EQ(child->SetColor(5), 0);
    EXPECT_EQ(child->GetNetColor(), 5);
    ASSERT_EQ(child->SetColor(255), 0);
    EXPECT_EQ(child->GetNetColor(), 12);
    EXPECT_EQ(child->SetColor(200), -1);
    EXPECT_EQ(child->GetNetColor(), 12);
    EXPECT_EQ(child->SetWidth(2), -1) << "widths are odd";
}

TEST_F(EntityDb, DisplayFlagsCombineWithTheParents) {
    ZVLevel* top = TopLevel(1);
    ZVLevel* child = ChildLevel(top, 1);
    EXPECT_TRUE(child->IsSelectable());
    top->SetDisplayed(false);
    EXPECT_FALSE(child->IsDisplayed());
    EXPECT_FALSE(child->IsSelectable()) << "a hidden level is not selectable";
    EXPECT_TRUE(child->IsRefDisplayed());
    top->SetRefDisplayed(false);
    EXPECT_FALSE(child->IsRefDisplayed());
}

TEST_F(EntityDb, AddingAnEntityMovesItBetweenLevels) {
    ZVLevel* a = TopLevel(1);
    ZVLevel* b = TopLevel(2);
    ZVEntity* e = Entity(a);
    b->add_entity(e);
    EXPECT_FALSE(a->contains_entity(e));
    EXPECT_TRUE(b->contains_entity(e));
    EXPECT_EQ(e->Parent(), b);
    EXPECT_EQ(e->GetLevel(), b);
    b->remove_entity(e);
    EXPECT_EQ(e->Parent(), nullptr);
    EXPECT_EQ(b->entity_list_size(), 0u);
}

// An entity can name a level as its parent without being in the level's list: made with the
// level as parent, copied from one of its entities, or added to it by a step that was undone.
// Deleting the level drops such an entity's link (a change of the entity, undone with the delete),
// as it does for an entity that once was on the level. Entities on the level go with it.
TEST_F(EntityDb, DeletingALevelDropsTheLinksOfEntitiesThatNameItFromOutsideItsList) {
    // Each way makes an entity that names the level from outside its list, or null when the way
    // leaves every entity it made on the level (in `on`).
    std::vector<ZVEntity*> on;
    struct Way {
        const char* name;
        std::function<ZVEntity*(ZVLevel* level, ZVLevel* other)> make;
    };
    const Way ways[] = {
        {"made with the level as parent",
         [&](ZVLevel* level, ZVLevel*) -> ZVEntity* { return store().create<ZVEntity>(level); }},
        {"copied from one of its entities",
         [&](ZVLevel* level, ZVLevel*) -> ZVEntity* {
             const std::vector<GAtom*> copies = g_deep_copy({Entity(level)});
             return copies.empty() ? nullptr : ZVEntity::downcast(copies.front());
         }},
        {"added to it by a step that was undone",
         [&](ZVLevel* level, ZVLevel*) -> ZVEntity* {
             // With its ID already given, the add changes nothing of the entity itself.
             auto* e = store().create<ZVEntity>(level);
             e->SetID(900);
             store().note_state();
             level->add_entity(e);
             EXPECT_TRUE(level->contains_entity(e));
             store().note_state();
             EXPECT_TRUE(store().undo());
             return e;
         }},
        {"moved off it and back in one step that was undone",
         [&](ZVLevel* level, ZVLevel* other) -> ZVEntity* {
             auto* e = store().create<ZVEntity>(level);
             store().note_state();
             other->add_entity(e);
             level->add_entity(e);
             EXPECT_TRUE(level->contains_entity(e));
             store().note_state();
             EXPECT_TRUE(store().undo());
             return e;
         }},
        {"moved off it by a step that was undone",
         [&](ZVLevel* level, ZVLevel* other) -> ZVEntity* {
             ZVEntity* e = Entity(level);
             store().note_state();
             other->add_entity(e);
             store().note_state();
             EXPECT_TRUE(store().undo());
             EXPECT_TRUE(level->contains_entity(e));
             on.push_back(e);
             return nullptr;
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        doc_ = std::make_unique<ZVPartDoc>();
        ZVLevel* level = TopLevel(1);
        ZVLevel* other = TopLevel(2);
        on.assign(1, Entity(level));
        ZVEntity* outside = way.make(level, other);
        store().note_state();
        if (outside) {
            ASSERT_FALSE(outside->is_ghost());
            ASSERT_FALSE(level->contains_entity(outside));
            ASSERT_EQ(outside->Parent(), level);
        }
        const std::string before = outside ? store().image(*outside) : std::string();

        g_forget(level);
        ASSERT_TRUE(store().note_state());
        for (ZVEntity* e : on) EXPECT_TRUE(e->is_ghost());
        if (outside) {
            EXPECT_FALSE(outside->is_ghost());
            EXPECT_EQ(outside->Parent(), nullptr);
            EXPECT_NE(store().image(*outside), before) << "its link to the deleted level is dropped";
        }

        ASSERT_TRUE(store().undo());
        for (ZVEntity* e : on) {
            EXPECT_FALSE(e->is_ghost());
            EXPECT_EQ(e->Parent(), level);
            EXPECT_TRUE(level->contains_entity(e));
        }
        if (outside) {
            EXPECT_EQ(outside->Parent(), level);
            EXPECT_EQ(store().image(*outside), before);
        }

        // Deleted again after the undo, the level finds every entity that names it once more.
        g_forget(level);
        ASSERT_TRUE(store().note_state());
        for (ZVEntity* e : on) EXPECT_TRUE(e->is_ghost());
        if (outside) {
            EXPECT_NE(store().image(*outside), before);
        }
    }
}

// A level view refreshes its entity rows from this callback, so it must hear the closed step,
// its undo and its redo, and nothing once it has stopped listening.
TEST_F(EntityDb, EntityListUpdateCallbacksFollowStepsUndoAndRedo) {
    ZVLevel* level = TopLevel(1);
    ZVLevel* other = TopLevel(2);
    int heard = 0;
    auto count = [](GAtom*, void*, void* context) { ++*static_cast<int*>(context); };
    level->add_entity_list_update_callback(count, &heard);
    store().note_state();  // the list may have come into being for the registration
    heard = 0;
    Entity(other);
    store().note_state();
    EXPECT_EQ(heard, 0) << "another level's list changed";
    Entity(level);
    store().note_state();
    EXPECT_EQ(heard, 1);
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(heard, 2);
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(heard, 3);
    level->remove_entity_list_update_callback(count, &heard);
    Entity(level);
    store().note_state();
    EXPECT_EQ(heard, 3);
}

namespace {
using HeardEntities = std::vector<std::pair<char, GAtom*>>;
void NoteEntity(char kind, void* data, void* context) {
    GAtom* element = static_cast<zv_ptr_call_data*>(data)->element.CastToGAtom();
    static_cast<HeardEntities*>(context)->push_back({kind, element});
}
void NoteLevel(char kind, void* element, void* context) {
    static_cast<HeardEntities*>(context)->push_back({kind, static_cast<GAtom*>(element)});
}
}  // namespace

TEST_F(EntityDb, EntityListAssignmentAndRangesTellListenersAlsoOnUndo) {
    ZVLevel* level = TopLevel(1);
    ZVLevel* other = TopLevel(2);
    std::vector<ZVEntity*> e{Entity(level), Entity(level), Entity(other)};
    store().note_state();
    HeardEntities heard;
    auto* h = &heard;
    level->add_entity_added_callback([](void*, void* d, GAtom*, void* c) { NoteEntity('+', d, c); }, h);
    level->add_entity_pre_remove_callback([](void*, void* d, GAtom*, void* c) { NoteEntity('-', d, c); }, h);
    level->add_entity_removed_callback([](void*, void* d, GAtom*, void* c) { NoteEntity('x', d, c); }, h);

    level->entity_list({e[1], e[2]});
    store().note_state();
    EXPECT_EQ(level->entities(), (std::vector<ZVEntity*>{e[1], e[2]}));
    EXPECT_EQ(e[0]->Parent(), nullptr);
    EXPECT_FALSE(other->contains_entity(e[2])) << "taken over from the other level";
    EXPECT_EQ(heard, (HeardEntities{{'-', e[0]}, {'x', e[0]}, {'+', e[2]}}));

    heard.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(level->entities(), (std::vector<ZVEntity*>{e[0], e[1]}));
    EXPECT_EQ(heard, (HeardEntities{{'-', e[2]}, {'x', e[2]}, {'+', e[0]}}));
    ASSERT_TRUE(doc().Redo());

    heard.clear();
    level->remove_entity_range(1, 1);
    EXPECT_TRUE(heard.empty()) << "an empty range";
    level->entity_list_append({e[0]});
    const std::vector<ZVEntity*> before = level->entities();
    ASSERT_EQ(before.size(), 3u);
    level->remove_entity_range(1, 99);
    EXPECT_EQ(level->entities(), (std::vector<ZVEntity*>{before[0]}));
    EXPECT_EQ(before[1]->Parent(), nullptr);
    EXPECT_EQ(before[2]->Parent(), nullptr);
}

namespace {
using HeardSerials = std::vector<std::pair<char, std::uint64_t>>;
void NoteSerial(char kind, void* data, void* context) {
    static_cast<HeardSerials*>(context)->push_back(
        {kind, static_cast<zv_ptr_call_data*>(data)->element.library_ptr().target_serial()});
}
}  // namespace

// Clearing a level deletes its entities in list order, each told to the listeners as it goes
// (by serial: a deleted entity is a ghost when they hear of it); undo brings them all back in
// their order and under their IDs, telling of them newest first, and redo deletes them again in
// their order.
TEST_F(EntityDb, ClearingALevelDeletesItsEntitiesAndUndoAndRedoFollowInOrder) {
    ZVLevel* level = TopLevel(1);
    ZVLevel* other = TopLevel(2);
    std::vector<ZVEntity*> e;
    for (int i = 0; i < 5; ++i) e.push_back(Entity(level));
    ZVEntity* kept = Entity(other);
    store().note_state();
    HeardSerials heard;
    level->add_entity_added_callback([](void*, void* d, GAtom*, void* c) { NoteSerial('+', d, c); }, &heard);
    level->add_entity_pre_remove_callback([](void*, void* d, GAtom*, void* c) { NoteSerial('-', d, c); }, &heard);
    level->add_entity_removed_callback([](void*, void* d, GAtom*, void* c) { NoteSerial('x', d, c); }, &heard);
    auto each = [&](std::initializer_list<char> kinds, bool backward) {
        HeardSerials out;
        std::vector<ZVEntity*> order = e;
        if (backward) std::reverse(order.begin(), order.end());
        for (ZVEntity* x : order)
            for (char k : kinds) out.push_back({k, x->serial()});
        return out;
    };
    auto live = [&] {
        std::vector<ZVEntity*> found;
        for (ZVEntity* x : e)
            if (db()->entity_lookup(x->GetID()) == x) found.push_back(x);
        return found;
    };

    level->entity_list_clear();
    ASSERT_TRUE(store().note_state());
    EXPECT_EQ(level->entity_list_size(), 0u);
    EXPECT_TRUE(live().empty());
    for (ZVEntity* x : e) EXPECT_TRUE(x->is_ghost());
    EXPECT_FALSE(kept->is_ghost());
    EXPECT_EQ(heard, each({'-', 'x'}, false));

    heard.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(level->entities(), e);
    EXPECT_EQ(live(), e);
    EXPECT_EQ(heard, each({'+'}, true));

    heard.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(level->entity_list_size(), 0u);
    EXPECT_TRUE(live().empty());
    // Redo tells each one before it goes; once gone it reaches no entity, and replays tell
    // nothing of such an element.
    EXPECT_EQ(heard, each({'-'}, false));
    EXPECT_EQ(other->entities(), std::vector<ZVEntity*>{kept});
}

// Entities that a cleared level's undo brings back are whole: each reads as before the clear,
// names its level, and whatever is done to them next reaches them through the level as it did
// before (deleting the level, moving one, deleting one), with undo and redo again exact.
TEST_F(EntityDb, EntitiesBroughtBackByUndoingAClearAreWhole) {
    struct Case {
        const char* name;
        std::function<void(ZVLevel* level, ZVLevel* other, const std::vector<ZVEntity*>& e)> next;
    };
    const Case cases[] = {
        {"the level deleted",
         [](ZVLevel* level, ZVLevel*, const std::vector<ZVEntity*>&) { g_forget(level); }},
        {"one moved to another level",
         [](ZVLevel* level, ZVLevel* other, const std::vector<ZVEntity*>& e) {
             level->remove_entity(e[1]);
             other->add_entity(e[1]);
         }},
        {"one deleted", [](ZVLevel*, ZVLevel*, const std::vector<ZVEntity*>& e) { g_forget(e[2]); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc_ = std::make_unique<ZVPartDoc>();
        ZVLevel* level = TopLevel(1);
        ZVLevel* other = TopLevel(2);
        std::vector<ZVEntity*> e;
        for (int i = 0; i < 4; ++i) e.push_back(Entity(level));
        store().note_state();
        std::vector<std::string> images;
        for (ZVEntity* x : e) images.push_back(store().image(*x));
        const std::string levelImage = store().image(*level);
        const auto expectAsBefore = [&](const char* when) {
            SCOPED_TRACE(when);
            ASSERT_EQ(level->entities(), e);
            EXPECT_EQ(store().image(*level), levelImage);
            for (std::size_t i = 0; i < e.size(); ++i) {
                ASSERT_FALSE(e[i]->is_ghost()) << i;
                EXPECT_EQ(store().image(*e[i]), images[i]) << i;
                EXPECT_EQ(e[i]->Parent(), level) << i;
                EXPECT_EQ(db()->entity_lookup(e[i]->GetID()), e[i]) << i;
            }
        };

        level->entity_list_clear();
        ASSERT_TRUE(store().note_state());
        ASSERT_TRUE(doc().Undo());
        expectAsBefore("clear undone");
        ASSERT_TRUE(doc().Redo());
        for (ZVEntity* x : e) EXPECT_TRUE(x->is_ghost());
        ASSERT_TRUE(doc().Undo());
        expectAsBefore("clear redone and undone");
        c.next(level, other, e);
        ASSERT_TRUE(store().note_state());
        const std::string after = store().write(g_encoding::binary);
        ASSERT_TRUE(doc().Undo());
        expectAsBefore("next step undone");
        ASSERT_TRUE(doc().Redo());
        EXPECT_EQ(store().write(g_encoding::binary), after);
        ASSERT_TRUE(doc().Undo());
        expectAsBefore("next step undone again");
        doc().PurgeUndo(true);
        expectAsBefore("purged");
    }
}

TEST_F(EntityDb, ChildLevelCallbacksFollowRangesUndoAndRedo) {
    ZVLevel* parent = TopLevel(1);
    HeardEntities heard;
    auto* h = &heard;
    parent->add_level_added_callback([](void*, void* e, GAtom*, void* c) { NoteLevel('+', e, c); }, h);
    parent->add_level_pre_remove_callback([](void*, void* e, GAtom*, void* c) { NoteLevel('-', e, c); }, h);
    parent->add_level_removed_callback([](void*, void* e, GAtom*, void* c) { NoteLevel('x', e, c); }, h);
    ZVLevel* a = ChildLevel(parent, 1);
    ZVLevel* b = ChildLevel(parent, 2);
    store().note_state();
    EXPECT_EQ(heard, (HeardEntities{{'+', a}, {'+', b}}));

    heard.clear();
    parent->remove_level_range(0, 1);
    store().note_state();
    EXPECT_EQ(parent->level_list(), (std::vector<ZVLevel*>{b}));
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(heard, (HeardEntities{{'-', a}, {'x', a}}));

    heard.clear();
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(heard, (HeardEntities{{'+', a}}));
    heard.clear();
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(heard, (HeardEntities{{'-', a}, {'x', a}}));
    EXPECT_EQ(parent->level_list(), (std::vector<ZVLevel*>{b}));
}

TEST_F(EntityDb, LevelExportIsExactAndNamesHandlesFromTheSerial) {
    ZVLevel* top = TopLevel(0, "Top \"one\"");
    const std::string h = top->GetZVMLLevelName();
    EXPECT_EQ(h.size(), 6u + 16u);
    EXPECT_EQ(ExportText(top),
              "CLEAR " + h + "\nHLEVEL " + h + "\nLEVEL " + h + ", , \"Top \\\"one\\\"\", 0, 1, 1, 1, -1, -1, -1, -1\n\n");

    ZVLevel* child = ChildLevel(top, 4, "Child");
    child->SetSelectable(false);
    ASSERT_EQ(child->SetColor(3), 0);
    ASSERT_EQ(child->SetPen(2), 0);
    const std::string c = child->GetZVMLLevelName();
    EXPECT_EQ(ExportText(child),
              "CLEAR " + c + "\nHLEVEL " + c + "\nLEVEL " + c + ", " + h + ", \"Child\", 4, 1, 0, 1, 3, -1, 2, -1\n\n");
    EXPECT_EQ(ExportText(child, 1), "") << "only mode 0 writes";
}

TEST_F(EntityDb, CleaningRepairsDamagedLevelValues) {
    ZVLevel* top = TopLevel(3, "Damaged");
    // A negative number can only come from damaged data.
    auto* raw = store().create<ZVLevel>(nullptr, "Neg", -4, true, true, true);
    top->AddLevel(raw);
    std::string log;
    EXPECT_TRUE(db()->OnCleanObject(log));
    EXPECT_EQ(raw->GetLevelNumber(), 0);
    EXPECT_NE(log.find("Model Mode\r\nLevel: Damaged [3]\r\n"), std::string::npos);
}

TEST_F(EntityDb, HiddenLevelsKeepAnInvisibleSegmentOrLoseItWhenPurged) {
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    g.OpenSegment("/entdb_levels");
    ZVLevel* top = TopLevel(1);
    ZVLevel* child = ChildLevel(top, 1);
    Entity(child);
    db()->AddToHDB(false);
    g.CloseSegment();
    const long key = child->GetSegmentKey(false);
    ASSERT_NE(key, 0);
    const auto visibleBits = g.NetRendition(key)->visibility;
    EXPECT_NE(visibleBits, 0u);

    child->SetDisplayed(false);
    child->OnUpdate();
    EXPECT_EQ(child->GetSegmentKey(false), key);
    EXPECT_EQ(g.NetRendition(key)->visibility, 0u);
    child->SetDisplayed(true);
    child->OnUpdate();
    EXPECT_EQ(g.NetRendition(key)->visibility, visibleBits);

    ZVLevel::s_bPurgeFromHOOPS = true;
    child->SetDisplayed(false);
    child->OnUpdate();
    EXPECT_EQ(child->GetSegmentKey(false), 0);
    child->SetDisplayed(true);
    child->OnUpdate();
    ZVLevel::s_bPurgeFromHOOPS = false;

    ZVLevel* added = ChildLevel(top, 2);
    EXPECT_NE(added->GetSegmentKey(false), 0) << "a level added to a shown level is shown at once";
    const long rebuilt = child->GetSegmentKey(false);
    ASSERT_NE(rebuilt, 0);
    const std::string parentPath = g.ShowSegmentPath(top->GetSegmentKey(false));
    EXPECT_EQ(g.ShowSegmentPath(rebuilt).rfind(parentPath, 0), 0u) << "rebuilt under the parent's segment";
}

TEST_F(EntityDb, ModelExtentsMeasureTheShownTopLevelsAndKeepTheCentresZ) {
    ZVCoord min, max;
    EXPECT_FALSE(db()->GetModelExtents(min, max, nullptr)) << "no level has a segment yet";

    ZVGraphicsDB& g = ZVDisplayDB::Get();
    g.OpenSegment("/entdb_extents");
    ZVLevel* top = TopLevel(1);
    db()->AddToHDB(false);
    g.CloseSegment();
    ASSERT_NE(top->GetSegmentKey(false), 0);
    EXPECT_FALSE(db()->GetModelExtents(min, max, nullptr)) << "a segment without geometry";
    g.OpenSegmentByKey(top->GetSegmentKey(false));
    g.InsertLine(0, 0, 0, 2, 4, 6);
    g.CloseSegment();

    ZVMatrix shifted;
    shifted.Translate(10, -3, 1);
    const ZVMatrix* views[] = {nullptr, &shifted};
    for (const ZVMatrix* view : views) {
        SCOPED_TRACE(view ? "shifted view" : "world");
        ASSERT_TRUE(db()->GetModelExtents(min, max, view));
        EXPECT_NEAR(min.x(), 0, 1e-9);
        EXPECT_NEAR(min.y(), 0, 1e-9);
        EXPECT_NEAR(max.x(), 2, 1e-9);
        EXPECT_NEAR(max.y(), 4, 1e-9);
        EXPECT_NEAR(min.z(), 3, 1e-9);
        EXPECT_NEAR(max.z(), 3, 1e-9);
    }
}

TEST_F(EntityDb, TransformChildrenMovesEntitiesOnEveryLevelBelow) {
    ZVLevel* top = TopLevel(1);
    ZVLevel* child = ChildLevel(top, 1);
    ZVEntity* a = Entity(top);
    ZVEntity* b = Entity(child);
    ZVMatrix move;
    move.Translate(5, 0, 0);
    top->TransformChildren(move);
    for (const ZVEntity* e : {a, b}) EXPECT_NEAR(e->GetMatrix().GetOffset().x(), 5, 1e-12);
}

namespace {
// The level whose segment a window pick over the whole of the tree under `root` passes through on
// its way to the entity; null when the pick does not reach the entity.
const ZVLevel* LevelPickedThrough(const char* root, const ZVEntity* entity) {
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    ZVGPickQuery q;
    q.kind = ZVGPickQuery::Kind::Window;
    q.camera.fieldWidth = q.camera.fieldHeight = 20;
    q.region = {{-1, -1}, {1, 1}};
    for (const ZVGPickHit& hit : g.Pick(g.FindSegment(root), q)) {
        const ZVLevel* level = nullptr;
        bool reached = false;
        for (ZVGKey key : hit.path)
            if (const ZVBase* object = ZVBase::ConvertHoopsKey(key)) {
                if (object->IsLevel()) level = object->GetLevel();
                reached = reached || object == entity;
            }
        // A simple entity is its geometry alone, without a segment of its own.
        reached = reached || ZVBase::ConvertHoopsKey(hit.geometry) == entity;
        if (reached) return level;
    }
    return nullptr;
}
}  // namespace

// Moving entities to another level moves their display into that level's segment; undo and redo
// of the move must put the display back where the entity is, also when the level was made in the
// same step (its segment goes with the undo, and comes back with the redo).
TEST_F(EntityDb, UndoAndRedoOfALevelChangeLeaveTheEntityPickableOnItsLevel) {
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    g.OpenSegment("/entdb_level_change");
    ZVLevel* from = TopLevel(1);
    ZVLevel* existing = TopLevel(8);
    auto* toNew = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 1, 0));
    auto* toExisting = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(3, 3, 0), ZVCoord(4, 4, 0));
    from->add_entity(toNew);
    from->add_entity(toExisting);
    db()->AddToHDB(false);
    g.CloseSegment();
    doc().NoteState();
    ASSERT_EQ(LevelPickedThrough("/entdb_level_change", toNew), from);

    const struct {
        const char* what;
        ZVEntity* entity;
        bool newLevel;
    } cases[] = {{"to a level made in the same step", toNew, true}, {"to an existing level", toExisting, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLevel* to = c.newLevel ? TopLevel(7) : existing;
        to->add_entity(c.entity);
        doc().NoteState();
        EXPECT_EQ(LevelPickedThrough("/entdb_level_change", c.entity), to);

        ASSERT_TRUE(doc().Undo());
        ASSERT_EQ(c.entity->GetLevel(), from);
        EXPECT_EQ(c.newLevel, to->is_ghost());
        EXPECT_EQ(LevelPickedThrough("/entdb_level_change", c.entity), from);

        ASSERT_TRUE(doc().Redo());
        ASSERT_EQ(c.entity->GetLevel(), to);
        EXPECT_EQ(LevelPickedThrough("/entdb_level_change", c.entity), to);
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(LevelPickedThrough("/entdb_level_change", c.entity), from);
    }
}

// Level changes over several steps, taken back and forth in varied orders: after every undo and
// redo the entity's display lies under the level it is on, also where a step made the level it
// moved to, changed the entity's colour with the move, or was undone and replaced by a new step.
TEST_F(EntityDb, TheDisplayFollowsTheLevelThroughAnyOrderOfUndoAndRedo) {
    // Each letter: U undo, R redo, N a new step that moves the entity to level B again.
    const char* const orders[] = {"U",    "UU",    "UUU",     "UUUU",    "UR",       "URUR",     "UUR",
                                  "UURR", "UURU",  "UUURR",   "URURUU",  "UUUURRRR", "UUUURURR", "UUN",
                                  "UUNU", "UUNUR", "UUUUNUR", "UUURRNU", "URUUURR"};
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    int run = 0;
    // A line is drawn as geometry alone; a composite has a segment of its own that holds its members.
    for (const bool composite : {false, true})
    for (const char* order : orders) {
        SCOPED_TRACE(std::string(composite ? "composite " : "line ") + order);
        doc_ = std::make_unique<ZVPartDoc>();
        const std::string root = "/entdb_level_orders_" + std::to_string(++run);
        g.OpenSegment(root.c_str());
        ZVLevel* a = TopLevel(1, "A");
        ZVLevel* b = TopLevel(2, "B");
        ZVLevel* c = TopLevel(3, "C");
        ZVEntity* e = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 1, 0));
        if (composite) {
            auto* holder = store().create<ZVComposite>(nullptr, ZVEntityAttrib(), "Frame");
            holder->add_entity(e);
            e = holder;
        }
        a->add_entity(e);
        db()->AddToHDB(false);
        g.CloseSegment();
        doc().NoteState();

        // The steps, each with the level the entity is on after it; undo and redo walk this list.
        std::vector<const ZVLevel*> on{a};
        b->add_entity(e);
        doc().NoteState();
        on.push_back(b);
        ZVLevel* made = TopLevel(7, "N");
        made->add_entity(e);
        doc().NoteState();
        on.push_back(made);
        e->backup();
        ASSERT_EQ(e->SetColor(5), 0);
        c->add_entity(e);
        e->OnUpdate();
        doc().NoteState();
        on.push_back(c);
        a->add_entity(e);
        doc().NoteState();
        on.push_back(a);
        std::size_t at = on.size() - 1;
        ASSERT_EQ(LevelPickedThrough(root.c_str(), e), a);

        for (const char* step = order; *step; ++step) {
            SCOPED_TRACE(std::string("after ") + std::string(order, step + 1));
            if (*step == 'U') {
                ASSERT_TRUE(doc().Undo());
                --at;
            } else if (*step == 'R') {
                ASSERT_TRUE(doc().Redo());
                ++at;
            } else {
                b->add_entity(e);
                doc().NoteState();
                on.resize(at + 1);  // the steps undone are gone
                on.push_back(b);
                ++at;
            }
            ASSERT_EQ(e->GetLevel(), on[at]);
            EXPECT_EQ(LevelPickedThrough(root.c_str(), e), on[at]);
        }
    }
}

namespace {
// The picture under a segment of lines: its dump in a form that does not depend on the order in
// which its segments, attributes and lines were made (each line of the dump with the lines indented
// below it, the lines of one depth sorted), without the segments that draw no line (attribute
// segments that entities left behind).
std::string OrderFreeDump(long segment) {
    struct Node {
        std::string line;
        std::vector<Node> below;
        bool Draws() const {
            if (line.find("line (") != std::string::npos) return true;
            return std::any_of(below.begin(), below.end(), [](const Node& n) { return n.Draws(); });
        }
        std::string Text() const {
            std::vector<std::string> parts;
            for (const Node& n : below)
                if (n.line.find("segment ") == std::string::npos || n.Draws()) parts.push_back(n.Text());
            std::sort(parts.begin(), parts.end());
            std::string out = line + "\n";
            for (const std::string& p : parts) out += p;
            return out;
        }
    };
    Node root;
    std::vector<std::pair<std::size_t, Node*>> open{{0, &root}};
    std::istringstream in(ZVDisplayDB::Get().Dump(segment));
    for (std::string line; std::getline(in, line);) {
        const std::size_t indent = line.find_first_not_of(' ') + 1;
        while (open.size() > 1 && open.back().first >= indent) open.pop_back();
        open.back().second->below.push_back({line, {}});
        open.emplace_back(indent, &open.back().second->below.back());
    }
    return root.Text();
}
}  // namespace

// Undo and redo bring entities back drawn as a fresh build of the part would draw them. Where the
// part is shown each one revived is placed once; where it is not shown nothing is placed, and a
// display built afterwards (a view opened later) shows the part as it is.
TEST_F(EntityDb, UndoAndRedoDrawRevivedEntitiesOnceAndOnlyWhereThePartIsShown) {
    constexpr int kLines = 12;
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    std::string shownPicture;  // of the shown part after the redo, from the first round
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        doc_ = std::make_unique<ZVPartDoc>();
        const long rootKey = g.CreateSegment("/entdb_undo_redraw");
        ZVLevel* levels[] = {TopLevel(1, "A"), TopLevel(2, "B")};
        // The display as a view shows it: built under the root, then as it would be built afresh.
        auto build = [&] {
            g.OpenSegmentByKey(rootKey);
            db()->AddToHDB(false);
            g.CloseSegment();
        };
        auto fresh = [&] {
            db()->RemoveFromHDB(false);
            build();
            return OrderFreeDump(rootKey);
        };
        if (shown) build();
        doc().NoteState();
        std::vector<ZVLine*> lines;
        for (int i = 0; i < kLines; ++i) {
            ZVEntityAttrib attrib;
            attrib.basic.colour = static_cast<unsigned char>(1 + i % 3);
            lines.push_back(store().create<ZVLine>(nullptr, attrib, ZVCoord(i, 0, 0), ZVCoord(i, 1, 0)));
            levels[i % 2]->add_entity(lines.back());
        }
        doc().NoteState();
        const std::string added = shown ? OrderFreeDump(rootKey) : std::string();

        ASSERT_TRUE(doc().Undo());
        for (const ZVLine* l : lines) EXPECT_EQ(l->GetEitherKey(false), 0);
        std::uint64_t before = ZVBase::DisplayPlacements();
        ASSERT_TRUE(doc().Redo());
        const std::uint64_t redoPlacements = ZVBase::DisplayPlacements() - before;
        for (const ZVLine* l : lines) EXPECT_EQ(l->GetEitherKey(false) != 0, shown);
        // Drawn where they belong: nothing to move.
        EXPECT_EQ(redoPlacements, 0u);
        if (shown) {
            const std::string picture = OrderFreeDump(rootKey);
            EXPECT_EQ(picture, added);
            EXPECT_EQ(picture, fresh());
            shownPicture = picture;
        }

        // The deletion of all the lines, undone: they come back as they were.
        for (ZVLevel* l : levels) l->entity_list_clear();
        doc().NoteState();
        before = ZVBase::DisplayPlacements();
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(ZVBase::DisplayPlacements() - before, 0u);
        for (const ZVLine* l : lines) EXPECT_EQ(l->GetEitherKey(false) != 0, shown);
        if (shown) {
            const std::string picture = OrderFreeDump(rootKey);
            EXPECT_EQ(picture, shownPicture);
            EXPECT_EQ(picture, fresh());
        }

        // A colour change, undone: each line changed moves back to the segment of its colour.
        for (ZVLine* l : lines) {
            l->backup();
            ASSERT_EQ(l->SetColor(7), 0);
            l->OnUpdate();
        }
        doc().NoteState();
        before = ZVBase::DisplayPlacements();
        ASSERT_TRUE(doc().Undo());
        EXPECT_EQ(ZVBase::DisplayPlacements() - before, shown ? kLines : 0u);
        if (!shown) build();  // a view opened now
        const std::string picture = OrderFreeDump(rootKey);
        EXPECT_EQ(picture, shownPicture);
        EXPECT_EQ(picture, fresh());
        db()->RemoveFromHDB(false);
        g.DeleteByKey(rootKey);
    }
}

// A level brought back with its lines by undo or redo: where the part is shown the level draws its
// members as it comes back and none of them is placed a second time; where it is not shown nothing
// is drawn and nothing placed. Either way the picture is the one the level had.
TEST_F(EntityDb, ALevelBroughtBackByUndoOrRedoDrawsItsMembersOnce) {
    constexpr int kLines = 10;
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    // The step that takes the level away, and how it is brought back.
    enum class Way { RedoneMaking, UndoneDeletion };
    for (const Way way : {Way::RedoneMaking, Way::UndoneDeletion})
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(std::string(way == Way::RedoneMaking ? "made, undone, redone" : "deleted, undone") +
                     (shown ? ", shown" : ", not shown"));
        doc_ = std::make_unique<ZVPartDoc>();
        const long rootKey = g.CreateSegment("/entdb_level_revived");
        TopLevel(2, "B");
        if (shown) {
            g.OpenSegmentByKey(rootKey);
            db()->AddToHDB(false);
            g.CloseSegment();
        }
        doc().NoteState();
        ZVLevel* level = TopLevel(1, "A");
        std::vector<ZVLine*> lines;
        for (int i = 0; i < kLines; ++i) {
            ZVEntityAttrib attrib;
            attrib.basic.colour = static_cast<unsigned char>(1 + i % 3);
            lines.push_back(store().create<ZVLine>(nullptr, attrib, ZVCoord(i, 0, 0), ZVCoord(i, 1, 0)));
            level->add_entity(lines.back());
        }
        doc().NoteState();
        ASSERT_EQ(level->GetSegmentKey(false) != 0, shown);
        const std::string before = OrderFreeDump(rootKey);

        if (way == Way::RedoneMaking) {
            ASSERT_TRUE(store().undo());
        } else {
            g_forget(level);
            ASSERT_TRUE(store().note_state());
        }
        ASSERT_TRUE(level->is_ghost());
        const std::uint64_t placed = ZVBase::DisplayPlacements();
        ASSERT_TRUE(way == Way::RedoneMaking ? store().redo() : store().undo());
        EXPECT_EQ(ZVBase::DisplayPlacements() - placed, 0u);
        EXPECT_EQ(level->GetSegmentKey(false) != 0, shown);
        for (const ZVLine* l : lines) EXPECT_EQ(l->GetEitherKey(false) != 0, shown);
        EXPECT_EQ(OrderFreeDump(rootKey), before);
        db()->RemoveFromHDB(false);
        g.DeleteByKey(rootKey);
    }
}

// A member moved within its collection stays in it: undoing, redoing or rejecting the move leaves
// every member drawn once, as a fresh build of the part draws them.
TEST_F(EntityDb, UndoingOrRejectingAReorderKeepsEveryMemberDrawnOnce) {
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    const long rootKey = g.CreateSegment("/entdb_reorder_undo");
    ZVLevel* level = TopLevel(1, "A");
    auto* group = store().create<ZVComposite>(nullptr, ZVEntityAttrib{}, "G");
    level->add_entity(group);
    std::vector<ZVLine*> lines;
    for (int i = 0; i < 4; ++i) {
        ZVEntityAttrib attrib;
        attrib.basic.colour = static_cast<unsigned char>(1 + i % 2);
        lines.push_back(store().create<ZVLine>(nullptr, attrib, ZVCoord(i, 0, 0), ZVCoord(i, 1, 0)));
        group->add_entity(lines.back());
    }
    auto build = [&] {
        g.OpenSegmentByKey(rootKey);
        db()->AddToHDB(false);
        g.CloseSegment();
    };
    auto fresh = [&] {
        db()->RemoveFromHDB(false);
        build();
        return OrderFreeDump(rootKey);
    };
    build();
    doc().NoteState();
    const std::string drawn = OrderFreeDump(rootKey);
    ASSERT_NE(drawn.find("line ("), std::string::npos);
    auto order = [&] {
        std::vector<ZVEntity*> out = group->entities();
        return std::vector<const void*>(out.begin(), out.end());
    };
    const std::vector<const void*> before = order();

    group->add_entity(lines[3], 2);  // to the front
    group->add_entity(lines[0], 3, lines[2]);
    doc().NoteState();
    const std::vector<const void*> after = order();
    ASSERT_NE(after, before);
    EXPECT_EQ(OrderFreeDump(rootKey), drawn);

    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(order(), before);
    for (const ZVLine* l : lines) EXPECT_NE(l->GetEitherKey(false), 0);
    EXPECT_EQ(OrderFreeDump(rootKey), drawn);
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(order(), after);
    EXPECT_EQ(OrderFreeDump(rootKey), drawn);
    {
        g_experiment ex(store());
        group->add_entity(lines[1], 1);
        ex.reject();
    }
    EXPECT_EQ(order(), after);
    for (const ZVLine* l : lines) EXPECT_NE(l->GetEitherKey(false), 0);
    EXPECT_EQ(OrderFreeDump(rootKey), drawn);
    EXPECT_EQ(fresh(), drawn);
    db()->RemoveFromHDB(false);
    g.DeleteByKey(rootKey);
}

// Undo and redo update each entity they bring back or change once; its display is placed only
// where a view shows the part, and nothing is placed while none does.
TEST_F(EntityDb, UndoUpdatesEachEntityOnceAndPlacesItsDisplayOnlyWhereThePartIsShown) {
    constexpr int kPoints = 6;
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        doc_ = std::make_unique<ZVPartDoc>();
        const long rootKey = g.CreateSegment("/entdb_undo_updates");
        ZVLevel* level = TopLevel(1, "A");
        if (shown) {
            g.OpenSegmentByKey(rootKey);
            db()->AddToHDB(false);
            g.CloseSegment();
        }
        doc().NoteState();
        std::vector<ZVTestPoint*> points;
        for (int i = 0; i < kPoints; ++i) {
            points.push_back(store().create<ZVTestPoint>(nullptr, ZVEntityAttrib{}, ZVCoord(i, 0, 0)));
            level->add_entity(points.back());
        }
        doc().NoteState();
        std::uint64_t placed = 0;
        auto reset = [&] {
            for (ZVTestPoint* p : points) p->onUpdates = 0;
            placed = ZVBase::DisplayPlacements();
        };
        auto counted = [&](const char* what, std::uint64_t placements) {
            SCOPED_TRACE(what);
            for (const ZVTestPoint* p : points) EXPECT_EQ(p->onUpdates, 1);
            EXPECT_EQ(ZVBase::DisplayPlacements() - placed, placements);
            for (const ZVTestPoint* p : points) EXPECT_EQ(p->GetEitherKey(false) != 0, shown);
        };
        ASSERT_TRUE(doc().Undo());
        reset();
        ASSERT_TRUE(doc().Redo());
        // Drawn afresh where they belong: nothing to move.
        counted("redo of the addition", 0);

        level->entity_list_clear();
        doc().NoteState();
        reset();
        ASSERT_TRUE(doc().Undo());
        counted("undo of the deletion", 0);

        for (ZVTestPoint* p : points) p->SetPoint(ZVCoord(0, 5, 0));
        doc().NoteState();
        reset();
        ASSERT_TRUE(doc().Undo());
        // A display kept through the change is placed once; none where the part is not shown.
        counted("undo of a change", shown ? kPoints : 0);
        db()->RemoveFromHDB(false);
        g.DeleteByKey(rootKey);
    }
}
