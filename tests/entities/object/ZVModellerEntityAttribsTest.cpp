/*
 * Checks how display attributes and links back to entities travel on modeller shapes. An entity
 * that makes edges or bodies can attach two texts, its net attributes and the overrides of a
 * drawing instance, and a live reference kept in a shared table. The fixture builds one part shown
 * through two part references and an instance that modifies three of its entities. Later tests
 * need no documents: they cover copying, marking and updating on single edges, the form stored in
 * a body's table, and the fallback from an edge to its body. In an override, 255 in a field means
 * that the field is not overridden.
 */
#include "entities/object/ZVModellerEntityAttribs.h"

#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVPartLibrary.h"
#include "entities/structure/ZVComposite.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "entities/structure/ZVLevel.h"
#include "entities/curves/ZVLine.h"
#include "entities/object/ZVLiveRefTable.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "modeller/bodies/ZVModellerAttributes.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/geometry/ZVModellerEdgeMaker.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/ZVModellerShape.h"
#include "platform/objstore/ZVStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Attribs = ZVModellerEntityAttribs;

// The order colour, style, width, pen is also that of the brace lists and texts used throughout
// the tests.
ZVEntityAttrib Own(unsigned char colour, unsigned char style, unsigned char width, unsigned char pen) {
    ZVEntityAttrib a;
    a.basic = {colour, style, width, pen};
    return a;
}

// Gives the effective attributes of the entity as text. For a composite's member these include
// what comes from the composite, so they can differ from the values it was created with.
std::string NetText(const ZVEntity& e) {
    ZVBasicAttrib a;
    e.GetNetAttrib(a);
    return Attribs::MakeAttribText(a);
}

// A part B with curves, and a part A that shows B through two part references.
class ZVModellerEntityAttribsTest : public ZVEntityTestFixture {
protected:
    void SetUp() override {
        ZVEntityTestFixture::SetUp();
        levelA = Level(a);
        levelB = Level(b);
        line = Add(b.GetGDoc().create<ZVLine>(nullptr, Own(5, 2, 3, 4), ZVCoord(0, 0, 0), ZVCoord(4, 0, 0)));
        poly = Add(b.GetGDoc().create<ZVPolyline>(
            nullptr, Own(7, 1, 1, 2),
            std::vector<ZVCoord>{ZVCoord(0, 0, 0), ZVCoord(2, 0, 0), ZVCoord(2, 2, 0)}, false, false));
        point = Add(b.GetGDoc().create<ZVPoint>(nullptr, Own(9, 1, 5, 1), ZVCoord(1, 2, 3)));
        // A composite whose own colour reaches its members: their net colour is not their own.
        group = b.GetGDoc().create<ZVComposite>(nullptr, Own(11, 1, 1, 1), "G");
        levelB->add_entity(group);
        // Created with default attributes, so that a net colour of 11 can only come from the
        // group.
        member = b.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 5, 0), ZVCoord(1, 5, 0));
        group->add_entity(member);
        // Both references show the same part B, so one entity of B can be reached from A in two
        // ways. The live reference test depends on that.
        for (ZVPartRef** head : {&head1, &head2}) {
            *head = a.GetGDoc().create<ZVPartRef>(nullptr, ZVMatrix());
            levelA->add_entity(*head);
            ASSERT_TRUE(library.Show(**head, b));
        }
        // The chain for entities directly in B: the head, then a placeholder for the entity's ID.
        ref1 = a.GetGDoc().create<ZVIndirectEntRef>(nullptr, head1, std::vector<std::uint32_t>{1});
        ref2 = a.GetGDoc().create<ZVIndirectEntRef>(nullptr, head2, std::vector<std::uint32_t>{1});

        // Colour and pen overridden in the instance (flag 2); style inherited (flag 1) and width
        // left alone (flag 0), though both hold values of their own.
        ZVAttrib over;
        ASSERT_EQ(over.SetColor(20), 0);
        ASSERT_EQ(over.SetPen(6), 0);
        ASSERT_EQ(over.SetStyle(3), 0);
        ASSERT_EQ(over.SetWidth(5), 0);
        over.SetColorFlags(2);
        over.SetPenFlags(2);
        over.SetStyleFlags(1);
        // The composite and its member get no modification, which leaves them as the case where an
        // instance is given but overrides nothing.
        inst.AddAttribMod(line, over);
        inst.AddAttribMod(poly, over);
        inst.AddAttribMod(point, over);
    }
    // A level has to be both created in the document's store and added to its database.
    static ZVLevel* Level(ZVPartDoc& doc) {
        ZVLevel* l = doc.GetGDoc().create<ZVLevel>(nullptr, "L", 1, true, true, true);
        doc.GetDatabase()->AddLevel(l);
        return l;
    }
    // Returns the entity it was given, so that creating it, putting it on level B and keeping the
    // typed pointer fit in one expression.
    template <typename T>
    T* Add(T* e) {
        levelB->add_entity(e);
        return e;
    }

    // Declared before the documents and therefore destroyed after them.
    ZVPartLibrary library;
    ZVPartDoc a, b;
    ZVLevel* levelA = nullptr;
    ZVLevel* levelB = nullptr;
    ZVLine* line = nullptr;
    ZVPolyline* poly = nullptr;
    ZVPoint* point = nullptr;
    ZVComposite* group = nullptr;
    ZVLine* member = nullptr;
    ZVPartRef* head1 = nullptr;
    ZVPartRef* head2 = nullptr;
    ZVIndirectEntRef* ref1 = nullptr;
    ZVIndirectEntRef* ref2 = nullptr;
    // Bound while the fixture is constructed, before SetUp runs, so the documents must be declared
    // above it.
    ZVDrawInst& inst = *a.GetGDoc().create<ZVDrawInst>(nullptr, ZVEntityAttrib());
};

// The text of an override set in which no field is overridden, each of the four being 255.
const std::string kNoOverride = "Color=255, Style=255, Width=255, Pen=255";

TEST_F(ZVModellerEntityAttribsTest, ShapesMadeWithTheFlagCarryNetAttributesAndTheInstanceOverride) {
    // The end at (2, 0.5) falls inside the second segment, so the trimmed copy still gives two
    // edges. Both must be traced to the original polyline, because the modification is registered
    // for that and not for the copy.
    inst.SetTrim(poly, {false, 1, 0.0, true, 2, 0.5});  // a trimmed copy's edges stand for the polyline
    struct Case {
        const char* what;
        // Fills the list with shapes; the flag says whether they are to carry the attribute texts.
        std::function<void(std::vector<ZVModellerShape>&, bool)> make;
        // Its size is also the expected number of shapes: a polyline appears twice because it
        // gives one edge for each of its two segments.
        std::vector<const ZVEntity*> from;  // the entity each shape stands for, in order
        const ZVDrawInst* inst;
    };
    const Case cases[] = {
        {"line edge", [&](auto& l, bool f) { line->MakeEdges(l, &inst, f); }, {line}, &inst},
        {"line edge, no instance", [&](auto& l, bool f) { line->MakeEdges(l, nullptr, f); }, {line}, nullptr},
        {"trimmed polyline edges",
         [&](auto& l, bool f) { poly->MakeEdges(l, &inst, f); },
         {poly, poly},
         &inst},
        {"polyline edges", [&](auto& l, bool f) { poly->MakeEdges(l, nullptr, f); }, {poly, poly}, nullptr},
        {"line wire body",
         [&](auto& l, bool f) {
             line->MakeBodies(l, &inst, f, false, false, false, false, nullptr, nullptr, false);
         },
         {line},
         &inst},
        {"point body",
         [&](auto& l, bool f) {
             point->MakeBodies(l, &inst, f, false, false, false, false, nullptr, nullptr, false);
         },
         {point},
         &inst},
        {"composite member", [&](auto& l, bool f) { group->MakeEdges(l, &inst, f); }, {member}, &inst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZVModellerShape> bare;
        // The first run has the flag off and must attach neither text, even when an instance is
        // given.
        c.make(bare, false);
        ASSERT_EQ(bare.size(), c.from.size());
        for (const ZVModellerShape& s : bare) {
            EXPECT_FALSE(ZVModellerAttributes::FindString(s, Attribs::kAttr));
            EXPECT_FALSE(ZVModellerAttributes::FindString(s, Attribs::kAttrMod));
        }

        std::vector<ZVModellerShape> marked;
        c.make(marked, true);
        ASSERT_EQ(marked.size(), c.from.size());
        for (std::size_t i = 0; i < marked.size(); ++i) {
            const ZVEntity& e = *c.from[i];
            // The two texts are checked as stored, and below once more through the reader that
            // turns them back into fields.
            EXPECT_EQ(ZVModellerAttributes::FindString(marked[i], Attribs::kAttr), NetText(e));
            EXPECT_EQ(ZVModellerAttributes::FindString(marked[i], Attribs::kAttrMod),
                      Attribs::MakeOverrideAttribText(e, c.inst));
            ZVBasicAttrib attr, mod;
            Attribs::GetAttribAndModFromENTITY(marked[i], attr, mod);
            ZVBasicAttrib net;
            e.GetNetAttrib(net);
            EXPECT_EQ(Attribs::MakeAttribText(attr), Attribs::MakeAttribText(net));
            // The instance modifies the line, polyline and point but not the member. Of the values
            // 20, 3, 5 and 6, only colour and pen are flagged 2, so 3 and 5 are reported as 255.
            if (c.inst && &e != member)
                EXPECT_EQ(Attribs::MakeAttribText(mod), "Color=20, Style=255, Width=255, Pen=6");
            else
                EXPECT_EQ(Attribs::MakeAttribText(mod), kNoOverride);
        }
    }
    // The expectations in the loop come from GetNetAttrib itself; these two lines tie it to known
    // numbers.
    EXPECT_EQ(NetText(*line), "Color=5, Style=2, Width=3, Pen=4");
    // The nine characters include the comma, so a colour such as 110 would not pass.
    EXPECT_EQ(NetText(*member).substr(0, 9), "Color=11,");
}

// The same four values are set in each case and only the flags differ, so the flags alone decide
// whether a value or 255 appears.
TEST_F(ZVModellerEntityAttribsTest, OnlyAFieldFlaggedTwoIsAnOverride) {
    struct Case {
        unsigned char flags;
        const char* text;
    };
    const Case cases[] = {
        {0, kNoOverride.c_str()},
        {1, kNoOverride.c_str()},  // inherited: the entity's own value holds
        {2, "Color=20, Style=3, Width=5, Pen=6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        ZVAttrib over;
        ASSERT_EQ(over.SetColor(20), 0);
        ASSERT_EQ(over.SetStyle(3), 0);
        ASSERT_EQ(over.SetWidth(5), 0);
        ASSERT_EQ(over.SetPen(6), 0);
        over.SetColorFlags(c.flags);
        over.SetStyleFlags(c.flags);
        over.SetWidthFlags(c.flags);
        over.SetPenFlags(c.flags);
        // Each case has its own store and instance, so that no modification from an earlier case
        // is found.
        ZVStore views;
        ZVDrawInst& view = *views.create<ZVDrawInst>(nullptr, ZVEntityAttrib());
        view.AddAttribMod(line, over);
        EXPECT_EQ(Attribs::MakeOverrideAttribText(*line, &view), c.text);
    }
}

// The reader accepts one exact form: four fields in fixed order, a comma and a blank between them,
// and nothing after the last. Values must fit a byte, so 255 is read while 256 and -1 are refused.
// A trailing level entry makes the whole text unreadable here, although the body form tested
// further down does carry one.
TEST_F(ZVModellerEntityAttribsTest, AttributeTextsReadBackOnlyWhenWellFormed) {
    struct Case {
        const char* text;
        std::optional<ZVBasicAttrib> read;
    };
    const Case cases[] = {
        {"Color=5, Style=2, Width=3, Pen=4", ZVBasicAttrib{5, 2, 3, 4}},
        {"Color=255, Style=255, Width=255, Pen=255", ZVBasicAttrib{}},
        {"Color=0, Style=1, Width=15, Pen=8", ZVBasicAttrib{0, 1, 15, 8}},
        {"Color=256, Style=2, Width=3, Pen=4", std::nullopt},
        {"Color=-1, Style=2, Width=3, Pen=4", std::nullopt},
        {"Color=5, Style=2, Width=3", std::nullopt},
        {"Color=5, Style=2, Width=3, Pen=4, Level#1.2", std::nullopt},
        {"Style=2, Color=5, Width=3, Pen=4", std::nullopt},
        {"Color=5,Style=2,Width=3,Pen=4", std::nullopt},
        {"Color=x, Style=2, Width=3, Pen=4", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Filled with recognisable values, because a failed read must leave the output untouched,
        // including fields that came before the bad one.
        ZVBasicAttrib out{1, 2, 3, 4};
        EXPECT_EQ(Attribs::ParseAttribText(c.text, out), c.read.has_value());
        const ZVBasicAttrib want = c.read.value_or(ZVBasicAttrib{1, 2, 3, 4});
        EXPECT_EQ(Attribs::MakeAttribText(out), Attribs::MakeAttribText(want));

        // On a shape, an unreadable text gives the defaults.
        std::vector<ZVModellerShape> edges;
        line->MakeEdges(edges, nullptr);
        ASSERT_EQ(edges.size(), 1u);
        // Puts the same text under both names, since the two fall back differently: unreadable
        // attributes become 0, 1, 1, 1 and an unreadable override becomes four times 255.
        ZVModellerAttributes::SetString(edges[0], Attribs::kAttr, c.text);
        ZVModellerAttributes::SetString(edges[0], Attribs::kAttrMod, c.text);
        ZVBasicAttrib attr, mod;
        Attribs::GetAttribAndModFromENTITY(edges[0], attr, mod);
        EXPECT_EQ(Attribs::MakeAttribText(attr),
                  Attribs::MakeAttribText(c.read.value_or(ZVBasicAttrib{0, 1, 1, 1})));
        EXPECT_EQ(Attribs::MakeAttribText(mod), Attribs::MakeAttribText(c.read.value_or(ZVBasicAttrib{})));
    }
    // An empty shape has nowhere to carry a text and gives the same defaults as an unreadable one.
    ZVBasicAttrib attr, mod;
    Attribs::GetAttribAndModFromENTITY(ZVModellerShape(), attr, mod);
    EXPECT_EQ(Attribs::MakeAttribText(attr), "Color=0, Style=1, Width=1, Pen=1");
    EXPECT_EQ(Attribs::MakeAttribText(mod), kNoOverride);
}

TEST_F(ZVModellerEntityAttribsTest, LiveReferencesAreSharedPerEntityAndWayIn) {
    // Held by pointer so that the table can be destroyed in the middle of the test while the
    // shapes live on.
    auto table = std::make_unique<ZVLiveRefTable>();
    std::vector<ZVModellerShape> polyEdges, polyBodies, lineEdges, viaOther, bare, noTable;
    // The flag before the chain asks for live references. One is attached only if the flag is set
    // and a table is given; the last two calls leave out one of these each.
    poly->MakeEdges(polyEdges, nullptr, false, true, ref1, table.get());
    poly->MakeBodies(polyBodies, nullptr, false, false, false, false, true, ref1, table.get(), false);
    line->MakeEdges(lineEdges, nullptr, false, true, ref1, table.get());
    line->MakeEdges(viaOther, nullptr, false, true, ref2, table.get());
    line->MakeEdges(bare, nullptr, false, false, ref1, table.get());
    line->MakeEdges(noTable, nullptr, false, true, ref1, nullptr);
    ASSERT_EQ(polyEdges.size(), 2u);
    ASSERT_EQ(polyBodies.size(), 2u);

    ZVIndirectEntRef* polyRef = Attribs::GetLiveRef(polyEdges[0]);
    ASSERT_NE(polyRef, nullptr);
    EXPECT_NE(polyRef, ref1);  // a copy, pointed at the entity; the given chain is left alone
    EXPECT_EQ(ref1->GetIDs(), std::vector<std::uint32_t>{1});
    // In the copy, the placeholder 1 at the end of the chain is replaced by the polyline's ID,
    // while the head stays the same part reference.
    EXPECT_EQ(polyRef->GetIDs(), std::vector<std::uint32_t>{poly->GetID()});
    EXPECT_EQ(polyRef->GetPartRef(), head1);
    ZVEntity* reached = nullptr;
    // Follows the copy from part A through the reference into part B, which shows that the
    // replaced ID really leads to the polyline.
    EXPECT_EQ(polyRef->GetEntity(reached), ZVEntRef::Reached);
    EXPECT_EQ(reached, poly);
    // Edges and bodies of one entity reached the same way share a single reference, whichever call
    // made them.
    for (const auto& s : {polyEdges[1], polyBodies[0], polyBodies[1]})
        EXPECT_EQ(Attribs::GetLiveRef(s), polyRef);

    ZVIndirectEntRef* lineRef = Attribs::GetLiveRef(lineEdges[0]);
    ZVIndirectEntRef* otherRef = Attribs::GetLiveRef(viaOther[0]);
    ASSERT_NE(lineRef, nullptr);
    ASSERT_NE(otherRef, nullptr);
    EXPECT_NE(lineRef, polyRef);
    EXPECT_NE(lineRef, otherRef);  // the same entity through the other placement of the part
    EXPECT_EQ(otherRef->GetPartRef(), head2);
    EXPECT_EQ(Attribs::GetLiveRef(bare[0]), nullptr);
    EXPECT_EQ(Attribs::GetLiveRef(noTable[0]), nullptr);
    // Three references: the polyline through the first head, and the line through each of the two.
    // The calls without the flag or the table added none.
    EXPECT_EQ(table->size(), 3u);

    // The table holds the copies: once it goes, the shapes' links read as null.
    table.reset();
    EXPECT_EQ(Attribs::GetLiveRef(polyEdges[0]), nullptr);
    EXPECT_EQ(Attribs::GetLiveRef(lineEdges[0]), nullptr);
}

// Each y gives a separate edge of length 1, so that texts set on one do not appear on another.
ZVModellerShape Edge(double y) {
    auto edge = ZVModellerEdgeMaker::Line({0, y, 0}, {1, y, 0});
    EXPECT_TRUE(edge.ok());
    return *edge;
}

TEST(ZVModellerEntityAttribsMarkers, PairsCopiesMarkersAndUpdatesThatKeepFieldsOf255) {
    const ZVModellerShape source = Edge(0), copy = Edge(1), bare = Edge(2), plain = Edge(3);
    Attribs::AttachAttribPairToENTITY({5, 2, 3, 4}, {7, 255, 255, 1}, source);
    // This marker is only a note for readers of the shape: the update further down still writes to
    // the marked source.
    Attribs::DontOverrideAttr(source);
    Attribs::CopyAttribAndModToEdge(source, copy);
    ZVBasicAttrib attrib, mod;
    Attribs::GetAttribAndModFromENTITY(copy, attrib, mod);
    EXPECT_EQ(Attribs::MakeAttribText(attrib), "Color=5, Style=2, Width=3, Pen=4");
    EXPECT_EQ(Attribs::MakeAttribText(mod), "Color=7, Style=255, Width=255, Pen=1");
    EXPECT_TRUE(Attribs::AttrIsNotOverridden(copy)) << "the marker travels with the copy";
    // Copying from an edge without texts or marker is allowed and leaves the target reading as the
    // defaults.
    Attribs::CopyAttribAndModToEdge(bare, plain);
    EXPECT_FALSE(Attribs::AttrIsNotOverridden(plain));
    Attribs::GetAttribAndModFromENTITY(plain, attrib, mod);
    EXPECT_EQ(Attribs::MakeAttribText(attrib), "Color=0, Style=1, Width=1, Pen=1") << "the defaults";

    // Set after the copy was made, so the copy is expected not to have it; this says nothing about
    // whether copying would carry this marker over.
    Attribs::PreventPHLContribution(source);
    EXPECT_TRUE(Attribs::PHLContributionPrevented(source));
    EXPECT_FALSE(Attribs::PHLContributionPrevented(copy));
    EXPECT_FALSE(Attribs::PHLContributionPrevented(ZVModellerShape()));

    // 255 keeps each shape's own value; the other fields are written.
    const ZVBasicAttrib update{9, 255, 255, 6};
    // The source goes from 5, 2, 3, 4 to 9, 2, 3, 6. The bare edge has no text yet, so its fields
    // of 255 are filled from the defaults 0, 1, 1, 1 and it ends as 9, 1, 1, 6.
    Attribs::UpdateAttribOnENTITYList(update, {source, bare});
    Attribs::GetAttribAndModFromENTITY(source, attrib, mod);
    EXPECT_EQ(Attribs::MakeAttribText(attrib), "Color=9, Style=2, Width=3, Pen=6");
    Attribs::GetAttribAndModFromENTITY(bare, attrib, mod);
    EXPECT_EQ(Attribs::MakeAttribText(attrib), "Color=9, Style=1, Width=1, Pen=6");
    EXPECT_EQ(update.style, 255) << "the caller's set is left as it was";
}

TEST(ZVModellerEntityAttribsMarkers, TheBodyFormKeepsTheLevelNumberAndAWholeName) {
    ZVModellerAttribTable table;
    // In the body form the level number and name are stored together with the attributes in one
    // entry of the table, under the empty key and "ZVAttr".
    Attribs::AttachZVEntityAttribToBody(table, {5, 2, 3, 4}, "1.2", "Parts: left");
    ASSERT_NE(table.Find({}, "ZVAttr"), nullptr);
    EXPECT_EQ(table.Find({}, "ZVAttr")->actions, ZVModellerAttribTable::kBodyActions);
    ZVBasicAttrib attrib{};
    // Filled beforehand, so that the values read below must come from the table.
    std::string number = "x", name = "y";
    // The last argument false leaves the entry in the table; true, used further down, removes it
    // once it has been read.
    ASSERT_TRUE(Attribs::RetrieveZVEntityAttribFromBody(table, attrib, number, name, false));
    EXPECT_EQ(Attribs::MakeAttribText(attrib), "Color=5, Style=2, Width=3, Pen=4");
    EXPECT_EQ(number, "1.2");
    EXPECT_EQ(name, "Parts: left") << "the name after the first colon, its own colon kept";

    // An entry without a level part is still valid: the attributes are read, and the level number
    // and name stay as the caller had them.
    ZVModellerAttribTable bare;
    ASSERT_TRUE(bare.Set({}, "ZVAttr", std::string("Color=1, Style=1, Width=1, Pen=2"),
                         ZVModellerAttribTable::kBodyActions));
    number = "kept", name = "kept too";
    ASSERT_TRUE(Attribs::RetrieveZVEntityAttribFromBody(bare, attrib, number, name, true));
    EXPECT_EQ(number, "kept");
    EXPECT_EQ(name, "kept too");
    EXPECT_EQ(bare.Find({}, "ZVAttr"), nullptr) << "removed when asked";
    // The entry was removed by the call before, so there is nothing left to read and the result is
    // false.
    EXPECT_FALSE(Attribs::RetrieveZVEntityAttribFromBody(bare, attrib, number, name, false));
}

}  // namespace

// An edge without texts of its own reads those of the body it belongs to, from the body's table (whose
// "ZVAttr" goes on with the level) or from the body it was taken from; its own texts come first.
TEST(ZVModellerEntityAttribsOwnerTest, AnEdgeWithoutItsOwnTextsReadsItsBodys) {
    using Attribs = ZVModellerEntityAttribs;
    // The first edge is left without texts, the second gets its own pair. The body itself carries
    // nothing; its texts are only in the table.
    const ZVModellerShape body = *ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
    const ZVModellerShape bare = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kEdge, 1);
    const ZVModellerShape own = ZVModellerBodyKeys::Get(body, ZVSubShapeKind::kEdge, 2);
    Attribs::AttachAttribPairToENTITY({9, 4, 5, 6}, {1, 255, 255, 255}, own);
    ZVModellerAttribTable table;
    // The level name is made to look like an attribute field. The first case still expects Pen=4,
    // so the name must not be read as part of the attributes.
    Attribs::AttachZVEntityAttribToBody(table, {5, 2, 3, 4}, "1.2", "Pen=7, Solids");
    (void)table.Set({}, Attribs::kAttrMod, Attribs::MakeAttribText({255, 3, 255, 255}));
    ZVModellerAttribTable plain;
    // Here the pair is attached to the body shape itself and not to a table, so its edge can find
    // it without an owner being passed.
    const ZVModellerShape copy = *ZVModellerPrimitives::Box({0, 0, 0}, 1, 2, 3);
    Attribs::AttachAttribPairToENTITY({8, 3, 1, 2}, {255, 255, 7, 255}, copy);
    const ZVModellerShape ofCopy = ZVModellerBodyKeys::Get(copy, ZVSubShapeKind::kEdge, 3);
    struct Case {
        const ZVModellerShape* edge;
        const ZVModellerAttribTable* owner;
        const char* attrib;
        const char* mod;
    };
    const char* kNone = "Color=255, Style=255, Width=255, Pen=255";
    // In order: the body's table serves the bare edge, own texts win over the same table, an empty
    // table or none gives the defaults, and the last edge reads the body it was taken from. In the
    // second case the table's Style=3 does not fill the 255 of the edge's own override, so the
    // texts are not merged.
    for (const Case& c : {Case{&bare, &table, "Color=5, Style=2, Width=3, Pen=4", "Color=255, Style=3, Width=255, Pen=255"},
                          Case{&own, &table, "Color=9, Style=4, Width=5, Pen=6", "Color=1, Style=255, Width=255, Pen=255"},
                          Case{&bare, &plain, "Color=0, Style=1, Width=1, Pen=1", kNone},
                          Case{&bare, nullptr, "Color=0, Style=1, Width=1, Pen=1", kNone},
                          Case{&ofCopy, nullptr, "Color=8, Style=3, Width=1, Pen=2", "Color=255, Style=255, Width=7, Pen=255"}}) {
        ZVBasicAttrib attrib, mod;
        Attribs::GetAttribAndModFromENTITY(*c.edge, attrib, mod, c.owner);
        EXPECT_EQ(Attribs::MakeAttribText(attrib), c.attrib);
        EXPECT_EQ(Attribs::MakeAttribText(mod), c.mod);
    }
}
