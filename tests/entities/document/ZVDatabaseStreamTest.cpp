/*
 * Checks that a part keeps its model when it is saved and opened again, and that deletion, undo
 * and redo leave it consistent. Two helpers turn a database into plain text, one by reading its
 * getters, the other by running the macro export through a temporary file. The round trip test
 * takes both texts from the source document, saves it, opens the result in a fresh ZVPartDoc and
 * compares the texts taken there. Other tests hand Open a shortened image or a hand-written text
 * record. The deletion tests note a state before deleting, so that an undo has a boundary to
 * return to.
 */
#include "tests/support/ZVPartFixture.h"

#include "entities/planes/ZVCPlane.h"
#include "entities/structure/ZVComposite.h"
#include "entities/object/ZVCopious.h"
#include "entities/planes/ZVDispView.h"
#include "entities/structure/ZVGroup.h"
#include "entities/planes/ZVPlane.h"

#include "services/ZVStdioFile.h"

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// A readable picture of a part: levels depth first with their numbers, names and entity IDs in
// list order; groups, planes, views, copious items and type names; units and state numbers.
std::string Describe(ZVDatabase* db) {
    std::ostringstream out;
    // A std::function is used because the lambda calls itself for the child levels, which an auto
    // variable could not do in its own initializer.
    std::function<void(const std::vector<ZVLevel*>&, int)> levels = [&](const std::vector<ZVLevel*>& ls, int depth) {
        for (ZVLevel* l : ls) {
            out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << l->GetLevelNumberString() << " "
                << l->GetDescriptor() << " shown " << l->IsDisplayedFlagSet() << " colour "
                << int(l->GetAttrib().GetColor()) << "/" << int(l->GetAttrib().GetColorFlags()) << " ids";
            for (ZVEntity* e : l->entities()) {
                out << " " << e->GetID() << ":" << e->GetGroup();
                // A composite also lists the IDs of its members, one level deep: a composite
                // inside it would show as an ID without its own members.
                if (auto* c = dynamic_cast<ZVComposite*>(e)) {
                    out << " composite " << c->GetName() << " (";
                    for (ZVEntity* m : c->entities()) out << " " << m->GetID();
                    out << " )";
                }
            }
            out << "\n";
            levels(l->level_list(), depth + 1);
        }
    };
    levels(db->level_list().elements(), 0);
    for (ZVGroup* g : db->group_list().elements()) {
        out << "group " << int(g->GetID()) << " " << g->GetName() << " members";
        for (ZVEntity* e : g->entity_list()) out << " " << e->GetID();
        out << "\n";
    }
    // Of the plane, just its presence is written, so a change in its geometry does not show in
    // this text.
    for (ZVCPlane* c : db->cplane_list().elements())
        out << "cplane " << c->GetNumber() << " " << c->GetName() << " plane " << (c->GetPlane() != nullptr) << "\n";
    // The centre is written as x and y; its z takes no part in the comparison.
    for (ZVDispView* v : db->dispview_list().elements())
        out << "view " << v->GetNumber() << " " << v->GetName() << " scale " << v->GetScale() << " centre "
            << v->GetCenter().x() << "," << v->GetCenter().y() << "\n";
    for (ZVCopious* c : db->copious_items()) {
        out << "copious " << c->GetID() << " type " << c->GetTypeCode() << " bytes";
        // A byte-sized value would stream as a character, so it is widened to print as a number,
        // such as 255.
        for (auto b : c->GetData()) out << " " << int(b);
        out << "\n";
    }
    for (const auto& n : db->copious_names().entries()) out << "name " << n.code << " " << n.name << "\n";
    out << "units " << int(db->GetUnits()) << " scale " << db->GetUnitScale() << " state " << db->GetStateNumber()
        << " pending " << db->GetPendingStateNumber() << " active "
        << (db->GetActiveLevel() ? db->GetActiveLevel()->GetLevelNumberString() : "-") << "\n";
    return out.str();
}

// The macro text of every level and entity, levels depth first, with the handles of the levels
// written as "hLevel<n>" by their position, so that two parts can be compared.
std::string ExportAll(ZVDatabase* db) {
    // The path is the same on each call, so a call has to finish reading and removing the file
    // before another starts.
    const std::string path = ::testing::TempDir() + "db_export.txt";
    std::vector<std::pair<std::string, std::string>> handles;
    {
        // The inner block ends the life of the file object before the same path is opened for
        // reading below.
        ZVStdioFile file;
        EXPECT_TRUE(file.Open(path).ok());
        std::function<void(const std::vector<ZVLevel*>&)> walk = [&](const std::vector<ZVLevel*>& ls) {
            for (ZVLevel* l : ls) {
                // The size is read before the pair is added, so numbering starts at 0 and follows
                // the walk: a parent gets its number before its children, and they get theirs
                // before the parent's next sibling.
                handles.emplace_back(l->GetZVMLLevelName(), "hLevel<" + std::to_string(handles.size()) + ">");
                l->Export(&file, 0, 0);
                for (ZVEntity* e : l->entities()) e->Export(&file, 0, 0);
                walk(l->level_list());
            }
        };
        walk(db->level_list().elements());
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::remove(path.c_str());
    std::string text = buffer.str();
    // The replacing waits until the walk is over, when the handle of each visited level is known.
    // The search resumes at the start of the inserted text, so a level's macro name must not occur
    // inside its own "hLevel<n>", or the loop would not end.
    for (const auto& [from, to] : handles)
        for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at)) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// The part's whole model goes through both stream forms and comes back with the same IDs,
// numbers, names and order; the ID table is rebuilt from the entities.
TEST_F(EntityDb, APartStreamsOutAndBackWithTheSameIdsNumbersAndOrder) {
    ZVLevel* walls = TopLevel(2, "Walls");
    ZVLevel* doors = ChildLevel(walls, 5, "Doors");
    ZVLevel* hinges = ChildLevel(doors, 1, "Hinges \"small\"");
    ZVLevel* free = TopLevel(0, "Unnumbered");
    ASSERT_EQ(doors->SetColor(7), 0);
    free->SetDisplayed(false);
    // The IDs are deliberately out of order: Describe follows the level's list, so a read that put
    // the entities in another order would change the text.
    for (std::uint32_t id : {30u, 10u, 20u}) Entity(doors, id);
    Entity(hinges, 5);
    ZVEntity* loose = Entity(walls);
    auto* composite = store().create<ZVComposite>(nullptr, ZVEntityAttrib{}, "Frame \"A\"");
    doors->add_entity(composite);
    for (int i = 0; i < 2; ++i) composite->add_entity(store().create<ZVEntity>());
    ZVGroup* bolts = db()->GetGroupByName("Bolts", true);
    ASSERT_EQ(loose->AddToGroup(bolts->GetID(), 2), 0);
    // This group gets no members, so the round trip also covers an empty group.
    db()->GetGroupByName("Nuts", true);

    auto* cplane = store().create<ZVCPlane>(nullptr, "Slanted", store().create<ZVPlane>());
    db()->AddCPlane(cplane);
    auto* view = store().create<ZVDispView>(nullptr, "Close", store().create<ZVPlane>());
    view->SetScale(2.5);
    view->SetCenter(ZVCoord(1, 2, 3));
    db()->AddDispView(view);
    const unsigned short type = db()->AddCopiousType("Pipes");
    db()->AddCopiousType("Wires");
    // 255 shows whether a byte comes back unsigned; read as a signed byte it would print as -1.
    const std::uint8_t bytes[] = {1, 2, 255};
    db()->add_copious(store().create<ZVCopious>(nullptr, type, 0, 3, bytes));
    // An item with no bytes and a null data pointer has to survive beside the filled one.
    db()->add_copious(store().create<ZVCopious>(nullptr, type, 0, 0, nullptr));
    ASSERT_EQ(db()->SetUnits(1), 0);
    // The active level is a nested one, so the link has to be restored to a child level and not
    // just to one on the top list.
    ASSERT_EQ(db()->SetActiveLevel(doors), 0);
    // States are noted before Describe runs, because its text includes the state number and the
    // pending one.
    doc().NoteState();
    doc().NoteState();

    const std::string before = Describe(db());
    const std::string exported = ExportAll(db());
    // Walls is visited first and becomes 0, Doors 1 and Hinges 2. The composite sits on Doors, so
    // its line names hLevel<1>, and the quotes in names come out escaped with a backslash.
    EXPECT_NE(exported.find("COMPOSITE hComposite, \"Frame \\\"A\\\"\", 9, hLevel<1>"), std::string::npos) << exported;
    EXPECT_NE(exported.find("LEVEL hLevel<2>, hLevel<1>, \"Hinges \\\"small\\\"\", 1, 1, 1, 1, -1, -1, -1, -1\n"),
              std::string::npos) << exported;
    for (g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        SCOPED_TRACE(encoding == g_encoding::binary ? "binary" : "text");
        ZVPartDoc copy;
        const auto opened = copy.Open(doc().Save(encoding));
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        EXPECT_EQ(Describe(copy.GetDatabase()), before);
        EXPECT_EQ(ExportAll(copy.GetDatabase()), exported);
        for (std::uint32_t id : {5u, 10u, 20u, 30u}) EXPECT_NE(copy.GetDatabase()->entity_lookup(id), nullptr) << id;
        EXPECT_EQ(copy.GetDatabase()->entity_lookup(loose->GetID())->GetGroup(), loose->GetGroup());
        // From the first read on, the image is stable.
        ZVPartDoc again;
        ASSERT_TRUE(again.Open(copy.Save(encoding)).ok());
        // Both sides are written from documents that were themselves read; the bytes of the source
        // document are not part of this comparison.
        EXPECT_EQ(again.Save(encoding), copy.Save(encoding));
    }
}

// A level read from a part finds the entities on its list itself when it is deleted; an entity
// that names the level from outside the list (made with it as parent, never added) still has its
// link dropped, and an entity moved off the level after the read is left alone.
TEST_F(EntityDb, ALevelReadFromAPartFindsEveryEntityThatNamesItWhenDeleted) {
    ZVLevel* level = TopLevel(1);
    TopLevel(2);
    for (std::uint32_t id : {11u, 12u, 13u}) Entity(level, id);
    // The level is passed as parent but add_entity is not called, so the entity points at a level
    // whose list does not hold it. The ID 900 is the mark by which it is found after the read.
    store().create<ZVEntity>(level)->SetID(900);
    doc().NoteState();

    ZVPartDoc copy;
    ASSERT_TRUE(copy.Open(doc().Save(g_encoding::binary)).ok());
    ZVStore& s = copy.GetGDoc();
    ZVDatabase* db = copy.GetDatabase();
    ZVLevel* one = db->GetLevelByNumber("1", nullptr, false);
    ZVLevel* two = db->GetLevelByNumber("2", nullptr, false);
    ASSERT_TRUE(one && two);
    ZVEntity* outside = nullptr;
    // Going through the live atoms finds the entity without relying on the level's list or the ID
    // table. The downcast result is tested first, since atoms of other types give null.
    for (GAtom* a : s.live_atoms())
        if (auto* e = ZVEntity::downcast(a); e && e->GetID() == 900) outside = e;
    ASSERT_NE(outside, nullptr);
    ASSERT_EQ(outside->Parent(), one);
    ASSERT_FALSE(one->contains_entity(outside));
    ZVEntity* moved = db->entity_lookup(13);
    ASSERT_NE(moved, nullptr);
    two->add_entity(moved);
    // The move is closed off as a state of its own, so the undo in the loop takes back the
    // deletion and leaves the entity on level 2. The two images are taken after it for the same
    // reason.
    s.note_state();
    const std::string outsideBefore = s.image(*outside);
    const std::string movedBefore = s.image(*moved);

    // The undo at the end of a pass restores the starting point, so the second pass deletes the
    // same level object again, this time as undo rebuilt it rather than as the read left it.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "after the read" : "after undo");
        g_forget(one);
        ASSERT_TRUE(s.note_state());
        EXPECT_EQ(db->entity_lookup(11), nullptr);
        EXPECT_EQ(db->entity_lookup(12), nullptr);
        EXPECT_EQ(outside->Parent(), nullptr);
        EXPECT_NE(s.image(*outside), outsideBefore) << "its link to the deleted level is dropped";
        // An equal image means the deletion wrote nothing to the moved entity, not merely that its
        // parent is still right.
        EXPECT_EQ(s.image(*moved), movedBefore);
        EXPECT_EQ(moved->Parent(), two);
        ASSERT_TRUE(s.undo());
        EXPECT_NE(db->entity_lookup(11), nullptr);
        EXPECT_EQ(s.image(*outside), outsideBefore);
        EXPECT_EQ(outside->Parent(), one);
    }
}

// Cutting the image in half makes the read fail, and the target must then hold no levels at all
// rather than those met before the cut.
TEST_F(EntityDb, ADamagedPartIsRefusedWhole) {
    TopLevel(1, "Only");
    std::string bytes = doc().Save(g_encoding::binary);
    bytes.resize(bytes.size() / 2);
    ZVPartDoc copy;
    EXPECT_FALSE(copy.Open(bytes).ok());
    EXPECT_EQ(copy.GetDatabase()->level_list_size(), 0u) << "the document stays as it was";
}

// Entity a is not deleted directly: it goes because its level's parent is deleted. The three steps
// on b and top are noted as one state, so a single undo restores them together, with a as the same
// object as before, and a single redo removes them again.
TEST_F(EntityDb, DeletedEntitiesAndLevelsComeBackWithUndoAndGoAgainWithRedo) {
    ZVLevel* top = TopLevel(1);
    ZVLevel* child = ChildLevel(top, 1);
    ZVEntity* a = Entity(child, 3);
    ZVEntity* b = Entity(top, 4);
    doc().NoteState();
    const std::string before = Describe(db());
    g_forget(b);
    db()->remove_level(top);
    g_forget(top);
    ASSERT_TRUE(store().note_state());
    EXPECT_EQ(db()->level_list_size(), 0u);
    EXPECT_TRUE(a->is_ghost()) << "a level takes its children and entities with it";
    ASSERT_TRUE(doc().Undo());
    EXPECT_EQ(Describe(db()), before);
    EXPECT_EQ(db()->entity_lookup(3), a);
    ASSERT_TRUE(doc().Redo());
    EXPECT_EQ(db()->entity_lookup(3), nullptr);
    EXPECT_EQ(db()->level_list_size(), 0u);
}

// Older parts: version 1 stored no state numbers, version 2 no state-number counter. They load
// into today's form with the missing numbers at 0, so the first pending number is 1.
TEST_F(EntityDb, OlderDatabaseRecordsLoadWithoutTheirMissingNumbers) {
    struct Case {
        const char* what;
        const char* text;
        unsigned long state;
    };
    // The two records differ in the version after "DB" and in one extra value, the 7 near the end
    // of the second, which must come back as the state number.
    const Case cases[] = {
        {"version 1", "ZVOBJ1T\n1\n3\n\"ZV\" \"ZVDatabase\" \"DB\" 1\n\"ZV\" \"ZVBase\" \"BS\" 1\n\"G\" \"GAtom\" \"ATOM\" 1\n"
                      "1\n0 1\n0 1 1 0 3 0 3 0 3 0 3 0 3 0 3 0 2 0 2 0 0 2 0 0\n", 0},
        {"version 2", "ZVOBJ1T\n1\n3\n\"ZV\" \"ZVDatabase\" \"DB\" 2\n\"ZV\" \"ZVBase\" \"BS\" 1\n\"G\" \"GAtom\" \"ATOM\" 1\n"
                      "1\n0 1\n0 1 1 0 3 0 3 0 3 0 3 0 3 0 3 0 2 0 2 0 0 2 0 7 0\n", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVPartDoc part;
        const auto opened = part.Open(c.text);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        EXPECT_EQ(part.GetDatabase()->GetUnits(), 1);
        EXPECT_EQ(part.GetDatabase()->GetStateNumber(), c.state);
        // The stored 7 does not carry over to the pending number, which is 1 in both cases.
        EXPECT_EQ(part.GetDatabase()->GetPendingStateNumber(), 1u);
        // Written again, it is today's version.
        EXPECT_NE(part.Save(g_encoding::text).find("\"DB\" 3"), std::string::npos);
    }
}

// The record has 7 and 0 where the older records above have 1 and 1. Unlike a cut image, it still
// opens, with units falling back to 0 and the scale to 1.0.
TEST_F(EntityDb, DamagedUnitsInAPartFileAreRepairedOnLoad) {
    ZVPartDoc part;
    const auto opened = part.Open("ZVOBJ1T\n1\n3\n\"ZV\" \"ZVDatabase\" \"DB\" 3\n\"ZV\" \"ZVBase\" \"BS\" 1\n"
                                  "\"G\" \"GAtom\" \"ATOM\" 1\n1\n0 1\n0 7 0 0 3 0 3 0 3 0 3 0 3 0 3 0 2 0 2 0 0 2 0 0 0 0\n");
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    EXPECT_EQ(part.GetDatabase()->GetUnits(), 0);
    EXPECT_EQ(part.GetDatabase()->GetUnitScale(), 1.0);
}
