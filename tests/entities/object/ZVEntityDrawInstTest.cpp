#include "entities/drawing/ZVDrawInst.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVPartLibrary.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/structure/ZVLevel.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/curves/ZVPolyline.h"
#include "modeller/geometry/ZVModellerEdgeQuery.h"
#include "modeller/ZVModellerShape.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/objstore/ZVStore.h"

#include <vector>

namespace {

// A polyline that shows the faceted copy into an instance.
class ZVFacetCopyPolyline : public ZVPolyline {
public:
    using ZVPolyline::ZVPolyline;
    using ZVEntity::AddToDrawInstFaceted;
};

// A line the model keeps as detail (as dimensions and notes are): instances leave it out unless they
// include all model geometry.
class ZVDetailLine : public ZVLine {
public:
    using ZVLine::ZVLine;
    bool IsDetailEnt() const override { return true; }
};

// What a layout's own entities hang under.
class ZVSheetHolder : public ZVBase {
public:
    ZVSheetHolder(ZVBase* parent, ZVLayout* layout) : ZVBase(parent), layout_(layout) {}
    ZVLayout* GetLayout() const override { return layout_; }

private:
    ZVLayout* layout_;
};

// A model under a displayed holder and one drawing instance with a segment of its own, keyed so a
// pick through it finds it again.
class ZVEntityDrawInstTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        OpenRoot();
        holder = store.create<ZVBase>();
        ASSERT_NE(holder->CreateSegment(false), 0);
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        const long segment = db.OpenSegment("instance");
        inst.SetModelKeys(segment, segment);
        db.SetUserIndex(26, ZVGUserValue::Int(inst.GenerateKey(false)));
        db.CloseSegment();
    }

    ZVLine* MakeLine(bool detail = false) {
        if (detail)
            return store.create<ZVDetailLine>(holder, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0));
        return store.create<ZVLine>(holder, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0));
    }

    // Whether `key` lies (at any depth) inside the instance's segment.
    bool InInstance(long key) const {
        const ZVGraphicsDB& db = ZVDisplayDB::Get();
        for (long k = db.ShowOwner(key); k != 0 && k != kZVGFailed; k = db.ShowOwner(k))
            if (k == inst.GetModelGeometryKey()) return true;
        return false;
    }

    // The one key the instance drew for `e`, 0 when it drew none.
    long DrawnKey(const ZVEntity* e) const {
        for (const ZVGContent& c : ZVDisplayDB::Get().ShowContents(inst.GetModelGeometryKey(), "everything", true))
            if (inst.DisplayedEntity(c.key) == e) return c.key;
        return 0;
    }

    ZVStore store;
    ZVBase* holder = nullptr;
    ZVDrawInst& inst = *store.create<ZVDrawInst>(nullptr, ZVEntityAttrib());
};

}  // namespace

TEST_F(ZVEntityDrawInstTest, PassesExclusionsAndBlankingDecideWhatIsDrawn) {
    struct Case {
        const char* what;
        bool passFlag, hlrPass, force, excluded, blanked, drawn;
    };
    // A line takes part in hidden-line work, so a pass draws it only when hlrPass is false.
    const Case cases[] = {
        {"no pass", false, true, false, false, false, true},
        {"the other pass", true, false, false, false, false, true},
        {"its own pass", true, true, false, false, false, false},
        {"its own pass, forced", true, true, true, false, false, true},
        {"left out by the instance", false, false, false, true, false, false},
        {"blanked in the instance", false, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLine* line = MakeLine(c.excluded);
        if (c.blanked) {
            ASSERT_TRUE(inst.add_blanked(line));
        }
        line->AddToDrawInst(&inst, c.passFlag, c.hlrPass, c.force);
        const long key = DrawnKey(line);
        EXPECT_EQ(key != 0, c.drawn);
        if (key == 0) continue;
        EXPECT_TRUE(InInstance(key));
        const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(key);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->points.back(), ZVGPoint(4, 0, 0));
    }

    ZVLine* orphan = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    orphan->AddToDrawInst(&inst, false, false, false);
    EXPECT_EQ(DrawnKey(orphan), 0);
}

TEST_F(ZVEntityDrawInstTest, ATrimOfTheInstanceDrawsOnlyThePartBetweenItsPositions) {
    struct Case {
        const char* what;
        ZVDrawInstTrim trim;
        float x0, x1;
    };
    const Case cases[] = {
        {"start cut", {true, 1, 0.25, false, 1, 0.5}, 1, 4},  // the end's parameter is ignored
        {"end cut", {false, 1, 0.5, true, 1, 0.75}, 0, 3},
        {"both cut", {true, 1, 0.25, true, 1, 0.5}, 1, 2},
        {"neither cut", {}, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLine* line = MakeLine();
        inst.SetTrim(line, c.trim);
        line->AddToDrawInst(&inst, false, false, false);
        const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(DrawnKey(line));
        ASSERT_TRUE(g);
        EXPECT_EQ(g->points.front(), ZVGPoint(c.x0, 0, 0));
        EXPECT_EQ(g->points.back(), ZVGPoint(c.x1, 0, 0));
    }
}

TEST_F(ZVEntityDrawInstTest, AnEntityWithItsOwnSegmentIsIncludedNotDrawnAgain) {
    ZVTestPoint* point = store.create<ZVTestPoint>(holder, ZVCoord(1, 2, 3));
    point->AddToHDB(false);
    const long own = point->GetSegmentKey(false);
    ASSERT_NE(own, 0);
    const int draws = point->draws;
    point->AddToDrawInst(&inst, false, false, false);
    EXPECT_EQ(point->draws, draws);
    const long key = DrawnKey(point);
    ASSERT_NE(key, 0);
    ASSERT_EQ(ZVDisplayDB::Get().KindOf(key), ZVGKeyKind::Segment);
    const std::vector<ZVGContent> inside = ZVDisplayDB::Get().ShowContents(key, "includes");
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(ZVDisplayDB::Get().ReferenceTarget(inside[0].key), own);
}

TEST_F(ZVEntityDrawInstTest, AFacetedEntityCopiesItsPolylineUnlessTrimmed) {
    const std::vector<ZVCoord> zigzag = {ZVCoord(0, 0, 0), ZVCoord(1, 1, 0), ZVCoord(2, 0, 0)};
    auto* poly = store.create<ZVFacetCopyPolyline>(holder, ZVEntityAttrib(), zigzag, false, false);
    poly->AddToHDB(false);
    const ZVGGeometry* own = ZVDisplayDB::Get().Geometry(poly->GetGeometryKey(false));
    ASSERT_TRUE(own);
    ASSERT_EQ(own->kind, zvg::GeomKind::Polyline);

    // The hidden-line pass leaves it to the other pass, unless forced.
    poly->AddToDrawInstFaceted(&inst, true, true, false);
    EXPECT_EQ(DrawnKey(poly), 0);
    poly->AddToDrawInstFaceted(&inst, true, true, true);
    const long key = DrawnKey(poly);
    ASSERT_NE(key, 0);
    EXPECT_NE(key, poly->GetGeometryKey(false));
    EXPECT_EQ(ZVDisplayDB::Get().Geometry(key)->points, own->points);

    // Trimmed, it is drawn afresh between the positions.
    ZVFacetCopyPolyline* other = store.create<ZVFacetCopyPolyline>(holder, ZVEntityAttrib(), zigzag, false, false);
    other->AddToHDB(false);
    inst.SetTrim(other, {false, 1, 0.0, true, 1, 0.5});
    other->AddToDrawInstFaceted(&inst, false, false, false);
    const ZVGGeometry* g = ZVDisplayDB::Get().Geometry(DrawnKey(other));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->points.back(), ZVGPoint(0.5f, 0.5f, 0));
}

TEST_F(ZVEntityDrawInstTest, APickInALayoutNamesTheInstanceAndItsEntity) {
    ZVPartDoc doc;
    ZVLine* line = MakeLine();
    ZVLine* hidden = MakeLine();
    line->AddToDrawInst(&inst, false, false, false);
    const long drawn = DrawnKey(line);
    ASSERT_NE(drawn, 0);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGPickHit hit;
    hit.path = {root, inst.GetModelGeometryKey(), db.ShowOwner(drawn)};
    hit.geometry = drawn;

    zv_ptr<ZVEntity> picked;
    ZVDrawInst* through = nullptr;
    // Outside layout mode an instance's graphics name nothing.
    EXPECT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, through, false, &doc), 33);
    EXPECT_EQ(picked.get(), nullptr);
    EXPECT_EQ(through, nullptr);

    doc.SetLayoutMode(true);
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, through, false, &doc), 0);
    EXPECT_EQ(picked.get(), line);
    EXPECT_EQ(through, &inst);

    // Hidden-line output names no entity by its key: the instance converts it.
    db.OpenSegmentByKey(inst.GetModelGeometryKey());
    const long hlr = db.OpenSegment("hidden lines");
    db.SetUserIndex(27, ZVGUserValue::Int(1));
    const long stroke = db.InsertLine(0, 0, 0, 4, 0, 0);
    db.CloseSegment();
    db.CloseSegment();
    inst.AddHiddenLineKey(stroke, hidden);
    hit.path = {root, inst.GetModelGeometryKey(), hlr};
    hit.geometry = stroke;
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, through, false, &doc), 0);
    EXPECT_EQ(picked.get(), hidden);
    EXPECT_EQ(through, &inst);
    inst.AddHiddenLineKey(stroke, nullptr);
    EXPECT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, through, false, &doc), 33);
    EXPECT_EQ(picked.get(), nullptr);
}

TEST_F(ZVEntityDrawInstTest, ReferencesAndInstancesOfTheActiveLayoutFollowAMovedEntity) {
    ZVPartDoc doc;
    ZVLine* line = doc.GetGDoc().create<ZVLine>(doc.GetDatabase(), ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    ASSERT_EQ(line->GetDocument(), &doc);
    // The part is shown by a reference in another part, whose active layout has a view of its own.
    ZVPartDoc holderPart;
    ZVPartRef* shownElsewhere =
        holderPart.GetGDoc().create<ZVPartRef>(holderPart.GetDatabase(), ZVEntityAttrib(), ZVMatrix(), "", "R");
    ASSERT_EQ(shownElsewhere->GetDocument(), &holderPart);
    ZVPartLibrary library;
    ASSERT_TRUE(library.Show(*shownElsewhere, doc));
    ZVDrawInst& outerView = *holderPart.GetGDoc().create<ZVDrawInst>(nullptr, ZVEntityAttrib());
    ZVLayout& outerLayout = *AddLayout(holderPart);
    outerLayout.AddInstance(&outerView);
    holderPart.SetLayoutMode(true);
    holderPart.SetActiveLayout(&outerLayout);
    outerLayout.SetSegmentKey(root);
    ZVLayout& layout = *AddLayout(doc);
    layout.AddInstance(&inst);
    doc.SetLayoutMode(true);  // the active layout counts only while the part shows layouts
    doc.SetActiveLayout(&layout);

    line->MoveToProperSegment(nullptr);
    EXPECT_EQ(inst.ModelGeometryUpdates(line), 0);  // the layout is not displayed
    // Only the reference display is what a part reference shows: the other part's view is told once.
    EXPECT_EQ(outerView.ModelGeometryUpdates(line), 1);

    layout.SetSegmentKey(root);
    line->MoveToProperSegment(nullptr);
    EXPECT_EQ(inst.ModelGeometryUpdates(line), 2);  // once per display variant
    line->MoveToProperSegment(&inst);                // a move within an instance tells no one
    EXPECT_EQ(inst.ModelGeometryUpdates(line), 2);
    EXPECT_EQ(outerView.ModelGeometryUpdates(line), 2);

    // An entity drawn on the layout sheet itself is no model geometry of its instances.
    ZVSheetHolder* sheet = doc.GetGDoc().create<ZVSheetHolder>(doc.GetDatabase(), &layout);
    ZVLine* onSheet = doc.GetGDoc().create<ZVLine>(sheet, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    onSheet->MoveToProperSegment(nullptr);
    EXPECT_EQ(inst.ModelGeometryUpdates(onSheet), 0);
    EXPECT_EQ(outerView.ModelGeometryUpdates(onSheet), 1) << "the reference shows the whole part";
}

TEST_F(ZVEntityDrawInstTest, EdgesForAnInstanceFollowItsTrim) {
    ZVLine* line = MakeLine();
    ZVPolyline* poly = store.create<ZVPolyline>(
        holder, ZVEntityAttrib(), std::vector<ZVCoord>{ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(2, 2, 0)}, false,
        false);
    std::vector<ZVModellerShape> edges;
    line->MakeEdges(edges, &inst);
    poly->MakeEdges(edges, &inst);
    ASSERT_EQ(edges.size(), 3u);  // untrimmed: the line and both polyline segments

    inst.SetTrim(line, {true, 1, 0.25, false, 1, 1.0});
    inst.SetTrim(poly, {false, 1, 0.0, true, 1, 0.5});  // ends halfway along the first segment
    edges.clear();
    line->MakeEdges(edges, &inst);
    poly->MakeEdges(edges, &inst);
    ASSERT_EQ(edges.size(), 2u);
    const struct {
        ZVCoord start, end;
    } expected[] = {{ZVCoord(1, 0, 0), ZVCoord(4, 0, 0)}, {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT((*ZVModellerEdgeQuery::StartPoint(edges[i]) - expected[i].start).Magnitude(), 1e-9);
        EXPECT_LT((*ZVModellerEdgeQuery::EndPoint(edges[i]) - expected[i].end).Magnitude(), 1e-9);
    }
    // The trimmed copies are gone again; the entities themselves are untouched.
    EXPECT_EQ(poly->SegmentCount(), 2);
    ZVCoord start;
    line->Evaluate(false, false, 1, 0.0, nullptr, &start);
    EXPECT_EQ(start, ZVCoord(0, 0, 0));
}

TEST_F(ZVEntityDrawInstTest, APickInsideAnotherPartsDisplayNamesTheReferenceOrTheEntityThroughIt) {
    // a shows b through `head`; b shows c through `nested`; the pick hits `target` in c.
    ZVPartLibrary library;
    ZVPartDoc a, b, c;
    auto level = [](ZVPartDoc& doc) {
        ZVLevel* l = doc.GetGDoc().create<ZVLevel>(nullptr, "L", 1, true, true, true);
        doc.GetDatabase()->AddLevel(l);
        return l;
    };
    ZVTestPoint* target = c.GetGDoc().create<ZVTestPoint>(nullptr, ZVCoord(1, 0, 0));
    level(c)->add_entity(target);
    ZVPartRef* nested = b.GetGDoc().create<ZVPartRef>(nullptr, ZVMatrix());
    level(b)->add_entity(nested);
    ASSERT_TRUE(library.Show(*nested, c));
    ZVPartRef* head = a.GetGDoc().create<ZVPartRef>(nullptr, ZVMatrix());
    level(a)->add_entity(head);
    ASSERT_TRUE(library.Show(*head, b));
    ASSERT_EQ(head->GetDocument(), &a);

    // The reference display: segments keyed by the odd user keys, marked at user index 28.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    auto refSegment = [&](const char* name, const ZVBase* object) {
        const long key = db.OpenSegment(name);
        db.SetUserIndex(28, ZVGUserValue::Int(1));
        db.CloseSegment();
        return db.RenumberKey(key, object->GenerateKey(true), true);
    };
    ZVGPickHit hit;
    hit.path = {root, head->GenerateKey(false), refSegment("nested", nested), refSegment("target", target)};
    hit.geometry = kZVGNoKey;

    zv_ptr<ZVEntity> picked;
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, false, &a), 0);
    EXPECT_EQ(picked.get(), head);

    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, true, &a), 0);
    EXPECT_FALSE(picked.IsLocal());
    auto* ref = ZVIndirectEntRef::downcast(picked.GetEntRef());
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->GetPartRef(), head);
    EXPECT_EQ(picked.get(), target);  // through head, then nested

    // Seen from b, its own reference heads the chain; c has none on the path to head one.
    ASSERT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, true, &b), 0);
    EXPECT_EQ(ZVIndirectEntRef::downcast(picked.GetEntRef())->GetPartRef(), nested);
    EXPECT_EQ(picked.get(), target);
    EXPECT_EQ(ZVEntity::ConvertHoopsSelection(hit, picked, true, &c), 33);
    EXPECT_EQ(picked.get(), nullptr);
}

namespace {

// A trim through a drawing instance overrides that view's picture only: the model line keeps its
// ends, the instance's trim record gets the cut, the other end keeps its earlier cut, and a cut
// that would leave nothing (or names no position of the entity) is refused and changes nothing.
TEST(ZVDrawInstTrim, TrimOverridesThatViewOnly) {
    ZVStore store;
    ZVLine* line = store.create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(10, 0, 0));
    const zv_ptr<ZVEntity> e(zv_ptr_base(line, 6));
    ZVDrawInst& inst = *store.create<ZVDrawInst>(nullptr, ZVEntityAttrib());

    ASSERT_EQ(inst.Trim(e, true, 1, 0.3), 0);
    ASSERT_EQ(inst.Trim(e, false, 1, 0.8), 0);
    const auto trim = inst.FindTrim(line);
    ASSERT_TRUE(trim.has_value());
    EXPECT_TRUE(trim->trimStart);
    EXPECT_EQ(trim->startT, 0.3);
    EXPECT_TRUE(trim->trimEnd);
    EXPECT_EQ(trim->endT, 0.8);
    EXPECT_EQ(line->GetStart(), ZVCoord(0, 0, 0));
    EXPECT_EQ(line->GetEnd(), ZVCoord(10, 0, 0));

    struct Case {
        const char* what;
        bool atStart;
        int segment;
        double t;
        int rc;
    };
    const Case refused[] = {
        {"start beyond the view's end", true, 1, 0.9, 29},
        {"end before the view's start", false, 1, 0.2, 29},
        {"no such segment", true, 2, 0.5, 68},
        {"outside 0..1", false, 1, 1.5, 69},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(inst.Trim(e, c.atStart, c.segment, c.t), c.rc);
        EXPECT_EQ(inst.FindTrim(line)->startT, 0.3);
        EXPECT_EQ(inst.FindTrim(line)->endT, 0.8);
    }
    EXPECT_EQ(inst.Trim(zv_ptr<ZVEntity>(), true, 1, 0.5), 33);
}

}  // namespace
