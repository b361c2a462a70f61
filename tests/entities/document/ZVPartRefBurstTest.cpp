// Bursting a part reference into the part that holds it: only what references show, placed and
// coloured as the reference shows it, and the referenced part left as it was.
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVPartLibrary.h"

#include "display/ZVUserIndex.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/object/ZVLiveRefTable.h"
#include "entities/object/ZVModellerEntityAttribs.h"
#include "entities/solids/ZVSolidHiddenLines.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ZVStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Sets up two parts: doc, in millimetres, holds ref, and inches is the part that ref shows. The
// placement moves by 10 in x and the units scale by 25.4, so the point (1, 2, 0) of inches lands
// at (10 + 25.4, 50.8, 0) in doc.
class ZVPartRefBurstTest : public ZVPartTestFixture {
protected:
    // The library must hold a.zvd before LoadRefPart asks for it. Both parts end with NoteState,
    // which closes the set-up as an undo step of its own; without it an undo in a test would take
    // back the set-up as well.
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        // The referenced part, in inches: a shown level with a child level, a level the
        // references do not show (with a child level of its own), and a reference of its own.
        (void)inches.GetDatabase()->SetUnits(0);
        (void)doc.GetDatabase()->SetUnits(1);
        shownLevel = AddLevel(inches, 1, "Shown");
        shownLine = AddTo(shownLevel, ZVCoord(1, 2, 0));
        ZVLevel* child = inches.GetGDoc().create<ZVLevel>(nullptr, "Child", 5, true, true, true);
        (void)shownLevel->AddLevel(child);
        AddTo(child, ZVCoord(0, 3, 0));
        // The library has no sub/b.zvd at this point, so in the plain burst tests this reference
        // is copied as a reference and adds no lines.
        nested = inches.GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "sub/b.zvd#Q", "inner");
        shownLevel->add_entity(nested);
        // Set here so that a burst which changed the original instead of its copy would show.
        nested->AllowRelativePaths(true);
        ZVLevel* notShown = AddLevel(inches, 2, "NotShown");
        notShown->SetRefDisplayed(false);
        AddTo(notShown, ZVCoord(7, 7, 7));
        // Its child shows through references by its own flag, but not below a level that does not.
        ZVLevel* below = inches.GetGDoc().create<ZVLevel>(nullptr, "Below", 6, true, true, true);
        (void)notShown->AddLevel(below);
        AddTo(below, ZVCoord(8, 8, 8));
        inches.NoteState();

        ZVMatrix m;
        m.Translate(10, 0, 0);
        ref = Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), m, "a.zvd#P", "R"));
        library.Put("a.zvd", inches);
        ASSERT_EQ(ref->LoadRefPart(false), 0);
        ASSERT_EQ(ref->GetPartRefDoc(), &inches);
        doc.NoteState();
    }
    // The attributes are given outright and differ from the colour 5 that the tests lay over them,
    // so a copy tells which of its values were overridden. The lines start at the origin, so their
    // placed start is where the reference puts its own origin.
    ZVLine* AddTo(ZVLevel* l, const ZVCoord& end) {
        ZVEntityAttrib a;
        a.basic.colour = 3;
        a.basic.pen = 2;
        a.basic.style = 1;
        a.basic.width = 1;
        auto* line = inches.GetGDoc().create<ZVLine>(nullptr, a, ZVCoord(0, 0, 0), end);
        l->add_entity(line);
        return line;
    }
    // The lines of this part below the reference's level (the level's own line excluded).
    std::vector<ZVLine*> BurstLines() const {
        std::vector<ZVLine*> out;
        for (ZVLevel* l : level->GetChildLevels())
            for (ZVEntity* e : l->entities())
                if (auto* line = dynamic_cast<ZVLine*>(e)) out.push_back(line);
        return out;
    }
    // What the referenced part holds, as text: every level with its flags and every entity with
    // its ends and attributes.
    std::string Contents(ZVPartDoc& part) const {
        // Comparing two of these texts finds a renumbered entity, another colour, a moved end, an
        // added or lost entity and a changed flag. The start of a line and its z are not in the
        // text.
        std::string text;
        for (ZVLevel* top : part.GetDatabase()->level_list().elements()) {
            std::vector<ZVLevel*> all{top};
            for (ZVLevel* l : top->GetChildLevels()) all.push_back(l);
            for (ZVLevel* l : all) {
                text += l->GetDescriptor() + " " + std::to_string(l->IsRefDisplayedFlagSet()) + ":";
                for (ZVEntity* e : l->entities()) {
                    text += " " + std::to_string(e->GetID()) + "/" + std::to_string(e->GetColor());
                    if (auto* line = dynamic_cast<ZVLine*>(e))
                        text += "(" + std::to_string(line->GetEnd().x()) + "," + std::to_string(line->GetEnd().y()) + ")";
                    if (auto* r = dynamic_cast<ZVPartRef*>(e))
                        text += r->GetReferencedPart() + (r->AllowsRelativePaths() ? " relative" : "");
                }
                text += "\n";
            }
        }
        return text;
    }

    ZVPartLibrary library;
    ZVPartDoc inches;
    ZVLevel* shownLevel = nullptr;
    ZVLine* shownLine = nullptr;
    ZVPartRef* nested = nullptr;
    // Burst leaves this object as a ghost, and an undo brings the same object back, so the pointer
    // stays usable in both states.
    ZVPartRef* ref = nullptr;
};

TEST_F(ZVPartRefBurstTest, OnlyWhatReferencesShowIsCopiedAndTheReferenceGoes) {
    // Taken before the burst, since the text is the only record of how the referenced part looked.
    const std::string before = Contents(inches);
    ASSERT_EQ(ref->Burst(), 0);
    EXPECT_TRUE(ref->is_ghost()) << "Burst deletes the reference";
    const std::vector<ZVLine*> lines = BurstLines();
    ASSERT_EQ(lines.size(), 2u) << "the shown level and its child; nothing of the level references do not show";
    std::vector<ZVPartRef*> refs;
    for (ZVLevel* l : level->GetChildLevels())
        for (ZVEntity* e : l->entities())
            if (auto* r = dynamic_cast<ZVPartRef*>(e)) refs.push_back(r);
    ASSERT_EQ(refs.size(), 1u) << "the part's own reference comes along";
    EXPECT_FALSE(refs[0]->AllowsRelativePaths()) << "the copy holds its path as an absolute one";
    EXPECT_EQ(Contents(inches), before) << "the referenced part, relative flags included, is unchanged";
    EXPECT_TRUE(nested->AllowsRelativePaths());

    // One undo step takes the burst back.
    doc.NoteState();
    // The NoteState before it closes the burst as one step, so this single undo must restore the
    // reference and remove the levels and lines that were added.
    store().undo();
    EXPECT_FALSE(ref->is_ghost());
    EXPECT_TRUE(BurstLines().empty());
}

// BurstTo is run twice on the same reference, which it keeps. The line to (1, 2, 0) inches gives
// (25.4, 50.8, 0) millimetres, and then either the placement's 10 in x or the exploded position
// (11, 1, 0) is added.
TEST_F(ZVPartRefBurstTest, CopiesArePlacedScaledAndTakeOnlyTheOverriddenAttributes) {
    struct Case {
        const char* what;
        bool colourOnly;
        bool exploded;
        ZVCoord end;  // of the shown level's line, in millimetres
    };
    const Case cases[] = {
        {"an inch part in millimetres, colour overridden", true, false, ZVCoord(10 + 25.4, 50.8, 0)},
        {"exploded by (1, 1, 0) along its axes, nothing overridden", false, true, ZVCoord(11 + 25.4, 51.8, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.colourOnly) (void)ref->SetColor(5);
        if (c.exploded) {
            // The exploded position replaces the placement's origin (10, 0, 0) and is not added to
            // it: the line ends at 11 + 25.4, not at 21 + 25.4.
            ref->SetExplodedPos(ZVCoord(11, 1, 0));
            ref->Explode(true);
        }
        ZVAtomSet<ZVEntity> pieces(2);
        ASSERT_EQ(ref->BurstTo(pieces), 0);
        EXPECT_FALSE(ref->is_ghost()) << "BurstTo keeps the reference";
        EXPECT_EQ(pieces.size(), 3u) << "two lines and the part's own reference";
        const std::vector<ZVLine*> lines = BurstLines();
        ASSERT_EQ(lines.size(), 2u);
        // The shown level's line, moved and scaled: it passes through both of its placed ends.
        const ZVCoord start = c.end - ZVCoord(25.4, 50.8, 0);
        int found = 0;
        // Measuring the distance from both points to the line works whichever end the copy starts
        // at. Each line that passes adds 1, so a second copy in the same place would be found too.
        for (const ZVLine* l : lines) found += DistanceTo(*l, c.end) < 1e-9 && DistanceTo(*l, start) < 1e-9;
        EXPECT_EQ(found, 1);
        // The child level's line ends at (0, 3, 0) inches, and 3 * 25.4 is 76.2.
        const ZVCoord childEnd = start + ZVCoord(0, 76.2, 0);
        found = 0;
        for (const ZVLine* l : lines) found += DistanceTo(*l, childEnd) < 1e-9 && DistanceTo(*l, start) < 1e-9;
        EXPECT_EQ(found, 1) << "the child level's line too";
        for (const ZVLine* l : lines) {
            EXPECT_EQ(l->GetColor(), c.colourOnly ? 5 : 3);
            EXPECT_EQ(l->GetPen(), 2) << "pen, style and width stay the copies' own";
            EXPECT_EQ(l->GetStyle(), 1);
            EXPECT_EQ(l->GetWidth(), 1);
        }
        // The override belongs to the copies; the line in the referenced part keeps its colour and
        // its end in inches.
        EXPECT_EQ(shownLine->GetColor(), 3);
        EXPECT_EQ(shownLine->GetEnd(), ZVCoord(1, 2, 0));
        // The next case starts from the reference alone.
        for (ZVLevel* l : level->GetChildLevels()) g_forget(l);
        (void)ref->SetColor(255);
        ref->Explode(false);
        // Closes the clean-up as a step, so that the next case begins with none open.
        doc.NoteState();
    }
}

// The same reference drawn into drawing views and handed to hidden-line work: a part of its own
// shown by the nested reference, and the edges or copies read back.
class ZVPartRefDrawInstTest : public ZVPartRefBurstTest {
protected:
    // Adds a third part that the nested reference shows, so that there is something two references
    // deep. The base set-up has to run first because it makes the nested reference.
    void SetUp() override {
        ZVPartRefBurstTest::SetUp();
        (void)inner.GetDatabase()->SetUnits(0);
        ZVLevel* l = AddLevel(inner, 1, "Inner");
        // This line runs along z while the others lie in the plane z = 0, so its end alone tells
        // it from them, even where IDs repeat.
        innerLine = inner.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(0, 0, 1));
        l->add_entity(innerLine);
        // The base part was drawn before this file was there: the nested reference finds it
        // once it names it again.
        library.Put("sub/b.zvd", inner);
        ASSERT_TRUE(ZVPartLibrary::Show(*nested, "sub/b.zvd"));
    }
    // The ends of an edge, in this part's millimetres.
    static std::pair<ZVCoord, ZVCoord> Ends(const ZVModellerShape& edge) {
        // An edge without an end point gives (-1, -1, -1), which no expected edge has, so it fails
        // to match instead of reading an empty value.
        const auto a = ZVModellerEdgeQuery::StartPoint(edge);
        const auto b = ZVModellerEdgeQuery::EndPoint(edge);
        return {a.value_or(ZVCoord(-1, -1, -1)), b.value_or(ZVCoord(-1, -1, -1))};
    }
    static bool Near(const ZVCoord& a, const ZVCoord& b) { return (a - b).Magnitude() < 1e-9; }
    // Empties a segment but keeps its key, so that the next case draws into the same one. A failed
    // ASSERT leaves only this helper, before the CloseSegment that would have no open segment to
    // match.
    static void Flush(long segment) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        ASSERT_NE(db.OpenSegmentByKey(segment), kZVGFailed);
        db.FlushContents(".", "everything");
        db.CloseSegment();
    }

    ZVPartDoc inner;
    ZVLine* innerLine = nullptr;
};

TEST_F(ZVPartRefDrawInstTest, EdgesComeFromWhatReferencesShowPlacedWithTheOverridesAndTheirWayIn) {
    (void)ref->SetColor(5);
    // Collects the way back from each edge to its entity: the reference in this part and the IDs
    // to follow from there.
    ZVLiveRefTable table;
    std::vector<ZVModellerShape> edges;
    ref->MakeEdges(edges, nullptr, true, true, nullptr, &table);
    // The two shown lines and the nested part's line; nothing of the level references do not show.
    ASSERT_EQ(edges.size(), 3u);
    ZVLine* childLine = dynamic_cast<ZVLine*>(shownLevel->GetChildLevels().front()->entities().front());
    ASSERT_NE(childLine, nullptr);
    // The IDs are in the order of the way in: references first, then the entity. A line of the
    // shown part has one ID, and the line of the nested part has two, the nested reference's and
    // its own.
    struct Expected {
        const char* what;
        ZVCoord start, end;
        std::vector<std::uint32_t> ids;
        int pen;  // -1: inherited, not checked
    };
    // The nested reference has a plain matrix, so its line is placed by ref alone: (0, 0, 1)
    // inches becomes (10, 0, 25.4).
    const Expected expected[] = {
        {"the shown level's line, scaled from inches and moved", {10, 0, 0}, {10 + 25.4, 50.8, 0}, {shownLine->GetID()}, 2},
        {"its child level's line", {10, 0, 0}, {10, 76.2, 0}, {childLine->GetID()}, 2},
        {"the nested part's line, through the nested reference", {10, 0, 0}, {10, 0, 25.4},
         {nested->GetID(), innerLine->GetID()}, -1},
    };
    for (const Expected& x : expected) {
        SCOPED_TRACE(x.what);
        // Edges are looked up by their ends, so the test does not depend on the order in which
        // MakeEdges hands them over.
        const auto it = std::find_if(edges.begin(), edges.end(), [&](const ZVModellerShape& e) {
            const auto [a, b] = Ends(e);
            return Near(a, x.start) && Near(b, x.end);
        });
        ASSERT_NE(it, edges.end());
        ZVBasicAttrib attrib, mod;
        ZVModellerEntityAttribs::GetAttribAndModFromENTITY(*it, attrib, mod);
        EXPECT_EQ(attrib.colour, 5) << "the reference's colour";
        if (x.pen >= 0) {
            EXPECT_EQ(attrib.pen, x.pen) << "the entity's own pen";
        }
        ZVIndirectEntRef* live = ZVModellerEntityAttribs::GetLiveRef(*it);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->GetPartRef(), static_cast<ZVPartReference*>(ref));
        EXPECT_EQ(live->GetIDs(), x.ids);
        const ZVEntity* found = nullptr;
        EXPECT_EQ(live->GetEntity(found), 0);
        // This accepts any of the three lines; which one it must be is settled by the comparison
        // of the IDs above.
        EXPECT_TRUE(found == shownLine || found == childLine || found == innerLine);
    }
    EXPECT_EQ(table.size(), 3u);

    std::vector<ZVModellerShape> bodies;
    // The calls differ in the last argument alone: false makes wire bodies of the lines, true
    // skips them.
    ref->MakeBodies(bodies, nullptr, false, false, false, false, false, nullptr, nullptr, false);
    EXPECT_EQ(bodies.size(), 3u) << "one wire body per line";
    bodies.clear();
    ref->MakeBodies(bodies, nullptr, false, false, false, false, false, nullptr, nullptr, true);
    EXPECT_TRUE(bodies.empty()) << "wire entities make no bodies when told to skip";

    ref->Suppress(true);
    edges.clear();
    ref->MakeEdges(edges, nullptr);
    EXPECT_TRUE(edges.empty()) << "a suppressed reference hands over nothing";
}

// The copies are drawn into whichever segment is open, hence the view segment opened around the
// call. Each drawn copy must lead back through the table to ref and the original's IDs.
TEST_F(ZVPartRefDrawInstTest, TheHiddenLineDisplayDrawsCopiesTracedBackThroughTheReferences) {
    const std::string before = Contents(inches);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    const long open = db.OpenSegment("view");
    ZVAtomSet<ZVEntity> copies(2);
    ZVLiveRefTable table;
    ref->BurstForDrawInstHiddenLineDisplay(copies, table);
    db.CloseSegment();
    db.CloseSegment();

    // The view was closed above and is opened again by its key, because the user index is asked of
    // the open segment.
    ASSERT_NE(db.OpenSegmentByKey(open), kZVGFailed);
    const auto index = db.ShowUserIndex(ZVUserIndex::kReferenceDisplay);
    db.CloseSegment();
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(*index, ZVGUserValue::Int(1)) << "the segment draws a reference display";
    // Two lines and the nested reference of the part, the nested part's line.
    ASSERT_EQ(copies.size(), 4u);
    int drawn = 0;
    for (ZVEntity* e : copies.elements()) {
        EXPECT_EQ(e->Parent(), nullptr) << "the copies belong to no level";
        EXPECT_NE(e, shownLine);
        // Only the lines are checked for a key of their own; the copy of the nested reference is
        // passed over, and the count after the loop makes sure that three lines were seen.
        if (dynamic_cast<ZVPartRef*>(e)) continue;
        const long key = e->GetEitherKey(false);
        ASSERT_NE(key, 0);
        ++drawn;
        // The table is searched by display key here, and there must be exactly one way back for
        // each key.
        const std::vector<ZVIndirectEntRef*> found = table.Find(key);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0]->GetPartRef(), static_cast<ZVPartReference*>(ref));
        // IDs repeat between parts: the nested part's line is told by its end.
        const auto* line = dynamic_cast<ZVLine*>(e);
        ASSERT_NE(line, nullptr);
        // The copies keep the coordinates of their own part, so the nested line still ends at (0,
        // 0, 1). They keep the IDs as well, which is why e's own ID can stand for the original's.
        const std::vector<std::uint32_t> expected = line->GetEnd() == innerLine->GetEnd()
                                                        ? std::vector<std::uint32_t>{nested->GetID(), innerLine->GetID()}
                                                        : std::vector<std::uint32_t>{e->GetID()};
        EXPECT_EQ(found[0]->GetIDs(), expected);
        // The copy is drawn inside the view's segment.
        long k = db.ShowOwner(key);
        while (k != 0 && k != kZVGFailed && k != open) k = db.ShowOwner(k);
        // The climb through the owners also stops at 0 or on failure, so reaching the view's
        // segment is what proves the place.
        EXPECT_EQ(k, open);
    }
    EXPECT_EQ(drawn, 3);
    EXPECT_EQ(Contents(inches), before) << "the referenced part, relative flags included, is unchanged";
    // The copies carry the same IDs as the originals, so the lookup must not have been turned to a
    // copy.
    EXPECT_EQ(inches.GetDatabase()->entity_lookup(shownLine->GetID()), shownLine)
        << "the part's IDs still name its own entities";
    EXPECT_TRUE(level->GetChildLevels().empty()) << "nothing was added to this part";
    EXPECT_TRUE(store().open_step_empty()) << "and no undo step holds the copies";
    {
        // The copies are on no level and the test has to delete them itself. Recording is off for
        // this block so that the deletions enter no undo step either.
        ZVStore::Unrecorded quiet(&store());
        for (ZVEntity* e : copies.elements()) g_forget(e);
    }
}

// The reference can be drawn in two ways: by including the display it already has, or by copies
// for the hidden-line pass. The level is drawn first because an include needs the reference's own
// segment to exist.
TEST_F(ZVPartRefDrawInstTest, ADrawingViewIncludesTheReferenceOrLeavesItToTheHiddenLinePass) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    (void)level->AddToHDB(false);
    ZVDrawInst& inst = *store().create<ZVDrawInst>(nullptr, ZVEntityAttrib());
    const long segment = db.OpenSegment("instance");
    inst.SetModelKeys(segment, segment);
    db.CloseSegment();
    db.CloseSegment();
    ASSERT_NE(ref->GetSegmentKey(false), 0);

    struct Case {
        const char* what;
        // The first three go to AddToDrawInst in this order. withSet hands it the set and the
        // table, and the last two say whether a segment for ref must appear and whether it must
        // hold an include.
        bool passFlag, hlrPass, force, withSet, drawn, includes;
    };
    const Case cases[] = {
        {"no hidden lines: its display is included", false, true, false, false, true, true},
        {"the hidden-line pass with its own flag: nothing", true, true, false, true, false, false},
        {"the hidden-line pass, forced: nothing", true, false, true, true, false, false},
        {"the hidden-line pass proper: copies", true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flush(segment);
        ZVAtomSet<ZVEntity> copies(2);
        ZVLiveRefTable table;
        ref->AddToDrawInst(&inst, c.passFlag, c.hlrPass, c.force, c.withSet ? &copies : nullptr,
                           c.withSet ? &table : nullptr);
        // Finds the segment that the instance links to ref; 0 remains when the call drew nothing.
        long drawnKey = 0;
        for (const ZVGContent& content : db.ShowContents(segment, "segments", true))
            if (inst.DisplayedEntity(content.key) == ref) drawnKey = content.key;
        EXPECT_EQ(drawnKey != 0, c.drawn);
        if (drawnKey != 0) {
            bool includes = false;
            for (const ZVGContent& content : db.ShowContents(drawnKey, "includes"))
                includes = includes || content.kind == ZVGKeyKind::Include;
            EXPECT_EQ(includes, c.includes);
            // An include makes no copies and so needs no ways back, while the copies add one for
            // each of the three lines.
            EXPECT_EQ(table.size(), c.includes ? 0u : 3u);
        }
        // Lasts until the end of the case, so the deletions of the copies below it are not
        // recorded.
        ZVStore::Unrecorded quiet(&store());
        for (ZVEntity* e : copies.elements()) g_forget(e);
    }
    ASSERT_TRUE(inst.add_blanked(ref));
    // Emptied first, or the drawing of the last case would still be there and hide whether the
    // blanked reference was left out.
    Flush(segment);
    ref->AddToDrawInst(&inst, false, false, false);
    EXPECT_TRUE(db.ShowContents(segment, "segments", true).empty()) << "a blanked reference draws nothing";
}

// The returned number and the job's own count must agree. The suppressed case gets a new job, so
// that its 0 is not mixed with the three bodies of the first.
TEST_F(ZVPartRefDrawInstTest, AViewsHiddenLineWorkTakesWhatTheReferenceShows) {
    ZVHiddenLineJob job(ZVMatrix(), ZVHiddenLineOptions{});
    EXPECT_EQ(ZVSolidHiddenLines::CollectBodiesAndEdges({ref}, nullptr, job, true), 3)
        << "a wire body for each line shown, the nested part's included";
    EXPECT_EQ(job.BodyCount(), 3);
    ref->Suppress(true);
    ZVHiddenLineJob none(ZVMatrix(), ZVHiddenLineOptions{});
    EXPECT_EQ(ZVSolidHiddenLines::CollectBodiesAndEdges({ref}, nullptr, none, true), 0);
}

// A refused burst must leave nothing half done: the reference is still there and no level was
// added for it.
TEST_F(ZVPartRefBurstTest, AReferenceWithoutItsPartOrLevelStays) {
    library.Remove("a.zvd");
    EXPECT_FALSE(ZVPartLibrary::Show(*ref, "a.zvd"));
    EXPECT_EQ(ref->Burst(), 2) << "its part is not loaded (and no loader finds it)";
    EXPECT_FALSE(ref->is_ghost());
    EXPECT_TRUE(level->GetChildLevels().empty());

    // Created but put on no level. Its part cannot be found either, yet the answer is 1 and not 2,
    // so the missing level is what gets reported.
    ZVPartRef* loose = store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "a.zvd#P", "loose");
    EXPECT_EQ(loose->Burst(), 1) << "on no level";
}

}  // namespace
