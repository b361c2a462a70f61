/*
 * Exercises the graphics database through its public calls: segment paths and keys, the stack of
 * open segments, inherited attributes, includes, picking, error reports and the text dump. A test
 * builds its own database, opens a segment through a scoped guard or by hand, inserts or sets
 * things into whatever is open, and then reads the result back by key. Refused calls are checked
 * from two sides, the failed key they return and the report that reaches the handler. The longer
 * tests keep a plain model beside the database, or draw random calls from a fixed seed, and
 * compare after many steps.
 */
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGOptions.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "tests/support/ZVAllocFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

// Collects every report the handler receives.
struct Reports {
    // Kept in order of arrival. Tests clear it, or compare its size, when they need to know which
    // call raised a report.
    std::vector<ZVGErrorReport> all;
    void Attach(ZVGraphicsDB& db)
    {
        // The handler holds this object's address, so a Reports must stay where it is once
        // attached and must not be copied in its place.
        db.SetErrorHandler([this](const ZVGErrorReport& r) { all.push_back(r); });
    }
    // Matches on the two codes alone. Severity, message text and the number of reports play no
    // part, so a reworded message breaks no test.
    bool Has(int category, int specific) const
    {
        // A linear search that stops at the first match, so it tells that such a report came, not
        // which call raised it.
        for (const ZVGErrorReport& r : all)
            if (r.category == category && r.specific == specific) return true;
        return false;
    }
};

}  // namespace

TEST(ZVGraphicsDB, PathsAliasesAndNamelessSegments)
{
    ZVGraphicsDB db;
    const ZVGKey solids = db.CreateSegment("?Include Library/Solids");
    // The part that comes from the alias is shown in the lower case of the alias's target, while
    // the last name keeps the spelling it was created with.
    EXPECT_EQ(db.ShowSegmentPath(solids), "/include library/Solids");
    EXPECT_EQ(db.FindSegment("/INCLUDE LIBRARY/solids"), solids);  // names compare without case

    db.DefineAlias("?Picture", "/driver/opengl/window0");
    const ZVGKey picture = db.CreateSegment("?Picture");
    EXPECT_EQ(db.ShowSegmentPath(picture), "/driver/opengl/window0");
    // The order matters: the delete finds its segment through the alias, so the alias has to be
    // undefined after it, not before.
    db.DeleteSegment("?Picture");
    db.UndefineAlias("?Picture");
    EXPECT_EQ(db.KindOf(picture), ZVGKeyKind::None);
    EXPECT_FALSE(db.ShowAlias("?Picture"));

    // Quoted names keep their slashes: driver segments name output files.
    const ZVGKey driver = db.CreateSegment("?driver/hpgl/'/tmp/out.plt'");
    // The quotes belong to the path syntax only. The stored name comes back without them.
    EXPECT_EQ(db.ShowSegmentName(driver), "/tmp/out.plt");

    // Stays open to the end of the test, so the empty names below create children of the include
    // library and not of the root.
    ZVGOpenSegment lib(db, "?Include Library");
    const ZVGKey a = db.OpenSegment("");
    db.CloseSegment();
    const ZVGKey b = db.OpenSegment("");
    db.CloseSegment();
    EXPECT_NE(a, b);  // every "" open makes a new nameless segment
    EXPECT_EQ(db.ShowOwner(a), lib.Key());
    EXPECT_EQ(db.ShowSegmentName(a), "");
    // Both siblings have an empty name, so the path has to carry something else that singles this
    // one out, or the way back from path to key would be lost.
    EXPECT_EQ(db.FindSegment(db.ShowSegmentPath(a)), a);
}

// A child of the open segment named in every way a path can name it, as the attribute
// subsegments are asked for: each form finds the one child, and opening by name makes none anew.
TEST(ZVGraphicsDB, OneChildByNameInEveryForm)
{
    ZVGraphicsDB db;
    ZVGOpenSegment model(db, "/model");
    const ZVGKey lines = db.CreateSegment("Lines");
    const ZVGKey nameless = db.CreateSegment("");
    const ZVGKey other = db.CreateSegment("Lines2");
    // kZVGNoKey marks the paths that must find nothing: "Line" is only the beginning of a name,
    // and "Lines/x" asks for a child that is not there. The empty path finds the open segment
    // itself.
    const struct {
        std::string path;
        ZVGKey want;
    } cases[] = {
        {"Lines", lines},   {"LINES", lines},           {" lines ", lines},     {"'Lines'", lines},
        {"./Lines", lines}, {"../model/Lines", lines}, {"Lines2", other},      {"Line", kZVGNoKey},
        {"Lines ", lines},  {"@" + std::to_string(nameless), nameless},        {".", model.Key()},
        {"", model.Key()},  {"Lines/", lines},          {"Lines/x", kZVGNoKey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("path \"" + c.path + "\"");
        EXPECT_EQ(db.FindSegment(c.path), c.want);
        // Opening creates what it does not find, and an empty name makes a new nameless child, so
        // these paths would spoil the count of children below.
        if (c.want == kZVGNoKey || c.path.empty()) continue;
        EXPECT_EQ(db.OpenSegment(c.path), c.want);
        db.CloseSegment();
    }
    // Lines, Lines2 and the nameless one. A form of the path that failed to match would have made
    // a fourth child when it was opened.
    EXPECT_EQ(db.Children(model.Key()).size(), 3u);
}

TEST(ZVGraphicsDB, OpenStackNestsAndRefusesUnbalancedClose)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    {
        // The guard closes its segment when it leaves scope. The inner one therefore has to be
        // declared later and in a narrower block, so that closes come in the reverse order of
        // opens.
        ZVGOpenSegment outer(db, "/model");
        {
            ZVGOpenSegment inner(db, "sub");  // relative to the open segment
            EXPECT_EQ(db.ShowSegmentPath(db.OpenKey()), "/model/sub");
            EXPECT_EQ(db.OpenDepth(), 2u);
        }
        EXPECT_EQ(db.OpenKey(), outer.Key());
    }
    EXPECT_EQ(db.OpenDepth(), 0u);
    // One close too many is reported and leaves the database usable. It must not pull the depth
    // below zero.
    db.CloseSegment();
    EXPECT_TRUE(reports.Has(zvg::kCatOpenStack, zvg::kNothingOpen));
    // Without an open segment geometry has no owner. The insert fails and does not fall back to
    // the root.
    EXPECT_EQ(db.InsertLine({0, 0, 0}, {1, 0, 0}), kZVGFailed);  // nothing open
}

TEST(ZVGraphicsDB, UnknownAndDeletedKeysAreReportedNotFollowed)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    const ZVGKey seg = db.CreateSegment("/a");
    ZVGKey line;
    {
        ZVGOpenSegment open(db, seg);
        line = db.InsertLine({0, 0, 0}, {1, 1, 0});
    }
    // Deleting the segment must also retire the keys of what it holds, or the line's key would
    // lead to geometry that is gone.
    db.DeleteByKey(seg);
    EXPECT_EQ(db.KindOf(line), ZVGKeyKind::None);  // geometry goes with its segment
    // A refused open returns kZVGFailed, so callers have to check the key before they count on a
    // segment being open.
    EXPECT_EQ(db.OpenSegmentByKey(seg), kZVGFailed);
    EXPECT_EQ(db.ShowOwner(123456), kZVGFailed);
    // The root is a valid segment but may not be deleted. The call is reported, and the root still
    // answers to its key at the end.
    db.DeleteByKey(db.RootKey());
    EXPECT_TRUE(reports.Has(zvg::kCatSegment, zvg::kUnknownKey));
    EXPECT_TRUE(reports.Has(zvg::kCatSegment, zvg::kWrongKind));
    EXPECT_EQ(db.KindOf(db.RootKey()), ZVGKeyKind::Segment);
}

// A global renumbering replaces the key everywhere, while a local one adds a name that counts only
// inside the owner. The last argument chooses between them.
TEST(ZVGraphicsDB, RenumberedKeysGlobalAndLocal)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    const ZVGKey level = db.CreateSegment("/model/level");
    ZVGKey line;
    {
        ZVGOpenSegment open(db, level);
        line = db.InsertLine({0, 0, 0}, {1, 0, 0});
    }
    // The new key takes over at once: the old one names nothing, and the line below already
    // reports 4711 as its owner.
    EXPECT_EQ(db.RenumberKey(level, 4711, true), 4711);
    EXPECT_EQ(db.KindOf(4711), ZVGKeyKind::Segment);
    EXPECT_EQ(db.KindOf(level), ZVGKeyKind::None);
    EXPECT_EQ(db.ShowOwner(line), 4711);
    // The segment holds 4711, so the line is refused and keeps its old key, which the next
    // renumbering relies on.
    EXPECT_EQ(db.RenumberKey(line, 4711, true), kZVGFailed);  // taken
    EXPECT_TRUE(reports.Has(zvg::kCatSegment, zvg::kKeyInUse));

    // A local key names the geometry only while its owner is open.
    EXPECT_EQ(db.RenumberKey(line, 7, false), 7);
    EXPECT_EQ(db.KindOf(7), ZVGKeyKind::None);
    {
        ZVGOpenSegment open(db, 4711);
        EXPECT_EQ(db.KindOf(7), ZVGKeyKind::Geometry);
        // Resolved through the open segment, the local key reaches the line itself. After the
        // delete, the key the line was inserted under must name nothing either.
        db.DeleteByKey(7);
    }
    EXPECT_EQ(db.KindOf(line), ZVGKeyKind::None);
}

// Keys a caller chooses among the negative numbers the database hands out itself: far past them
// (kept aside in a map) and the very next ones (in its own list). Each names its item, is never
// handed out again while taken, and is free again once its item is gone.
TEST(ZVGraphicsDB, ChosenNegativeKeysAreFoundAndNotHandedOutAgain)
{
    ZVGraphicsDB db;
    ZVGOpenSegment open(db, "/model");
    // How far past the last key handed out: the database counts down from -2.
    for (const ZVGKey ahead : {ZVGKey{5'000'000}, ZVGKey{1}, ZVGKey{2}}) {
        SCOPED_TRACE(ahead);
        const ZVGKey line = db.InsertLine({0, 1, 0}, {1, 1, 0});
        // Keys count downwards, so subtracting goes ahead of the counter. If the line got -10, an
        // ahead of 1 gives -11, the very key the next insert would take, and an ahead of 2 gives
        // -12.
        const ZVGKey chosen = line - ahead;
        ASSERT_EQ(db.RenumberKey(line, chosen, true), chosen);
        EXPECT_EQ(db.KindOf(chosen), ZVGKeyKind::Geometry);
        EXPECT_EQ(db.KindOf(line), ZVGKeyKind::None);
        // Four inserts carry the counter past both near choices, so a database that forgot the
        // taken key would hand it out within this loop.
        for (int i = 0; i < 4; ++i) EXPECT_NE(db.InsertLine({0, 2, 0}, {1, 2, 0}), chosen);
        db.DeleteByKey(chosen);
        EXPECT_EQ(db.KindOf(chosen), ZVGKeyKind::None);
        const ZVGKey again = db.InsertLine({0, 3, 0}, {1, 3, 0});
        // The same number can be chosen a second time only if the delete has released it wherever
        // it was kept.
        EXPECT_EQ(db.RenumberKey(again, chosen, true), chosen);
        EXPECT_EQ(db.KindOf(chosen), ZVGKeyKind::Geometry);
    }
}

TEST(ZVGraphicsDB, MoveRenameAndContents)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    const ZVGKey a = db.CreateSegment("/a");
    const ZVGKey b = db.CreateSegment("/a/b");
    const ZVGKey c = db.CreateSegment("/c");
    // Would hang "/a" below its own child "/a/b" and cut both off from the root. It is refused
    // with the same code as an include cycle.
    EXPECT_EQ(db.MoveSegment(a, b, "x"), kZVGFailed);  // below itself
    EXPECT_TRUE(reports.Has(zvg::kCatInclude, zvg::kCircularInclude));
    // A rename to a path with another parent is also a move. The segment keeps its key, so keys
    // held by callers stay good.
    EXPECT_EQ(db.RenameSegment("/a/b", "/c/renamed"), b);
    EXPECT_EQ(db.ShowSegmentPath(b), "/c/renamed");
    {
        ZVGOpenSegment open(db, c);
        db.InsertMarker({0, 0, 0});
        db.IncludeSegmentByKey(a);
    }
    // The listing goes by type and not by time of insertion: the marker went in before the include
    // and still comes after it.
    const std::vector<ZVGContent> all = db.ShowContents(c, "everything");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].type, "segment");
    EXPECT_EQ(all[1].type, "include");
    EXPECT_EQ(all[2].type, "marker");
    EXPECT_EQ(db.ShowContents(c, "geometry").size(), 1u);
    // The recursive listing counts "/a", "/c" and "/c/renamed". The include of "/a" inside "/c"
    // adds no second entry for it.
    EXPECT_EQ(db.ShowContents(db.RootKey(), "segments", true).size(), 3u);
}

// What a flush would find: subsegments or geometry of the segment's own, never its includes or
// attributes; geometry deleted again leaves nothing behind.
TEST(ZVGraphicsDB, HoldsItemsSeesSubsegmentsAndOwnGeometryOnly)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    const ZVGKey target = db.CreateSegment("/target");
    const ZVGKey a = db.CreateSegment("/a");
    EXPECT_FALSE(db.HoldsItems(a));
    ZVGKey marker;
    {
        ZVGOpenSegment open(db, a);
        db.IncludeSegmentByKey(target);
        db.SetColorByIndex("geometry", 67);
        // At this point the segment has an include and a colour of its own, and neither may count
        // as an item.
        EXPECT_FALSE(db.HoldsItems(a));
        marker = db.InsertMarker({0, 0, 0});
    }
    EXPECT_TRUE(db.HoldsItems(a));
    db.DeleteByKey(marker);
    EXPECT_FALSE(db.HoldsItems(a));
    const ZVGKey child = db.CreateSegment("/a/child");
    EXPECT_TRUE(db.HoldsItems(a));
    db.DeleteByKey(child);
    EXPECT_FALSE(db.HoldsItems(a));
    // A refused call answers false as well, as the end of this test shows. An empty list proves
    // that the answers so far came from looking and not from an error.
    EXPECT_TRUE(reports.all.empty());

    {
        ZVGOpenSegment open(db, a);
        marker = db.InsertMarker({0, 0, 0});
    }
    EXPECT_FALSE(db.HoldsItems(marker));  // geometry is no segment
    EXPECT_TRUE(reports.Has(zvg::kCatSegment, zvg::kWrongKind));
    EXPECT_FALSE(db.HoldsItems(987654));
    EXPECT_TRUE(reports.Has(zvg::kCatSegment, zvg::kUnknownKey));
}

// Net values: the nearest own setting wins unless an owner locked the attribute.
TEST(ZVGraphicsDB, AttributesInheritAndLocksWin)
{
    ZVGraphicsDB db;
    const ZVGKey top = db.CreateSegment("/top");
    const ZVGKey mid = db.CreateSegment("/top/mid");
    const ZVGKey leaf = db.CreateSegment("/top/mid/leaf");
    {
        ZVGOpenSegment o(db, top);
        db.SetColor("red");
        db.SetLinePattern("- -");
        db.SetLineWeight(3);
        db.SetUserIndex(21, ZVGUserValue::Int(4));
        db.SetUserIndex(7, ZVGUserValue::Float(2.5));
        db.SetVisibility("everything = off, lines = on");
    }
    {
        ZVGOpenSegment o(db, mid);
        db.SetColor("lines = blue");
        db.SetLinePattern("...");
        // The lock binds what lies below this segment, not the segment itself: its own "..." still
        // replaces the "- -" of the top.
        db.SetRenderingOptions("attribute lock=(line pattern, edge pattern)");
        db.SetUserIndex(21, ZVGUserValue::Int(9));
    }
    {
        ZVGOpenSegment o(db, leaf);
        db.SetColor("green");
        db.SetLinePattern("-.-.");  // locked above: ignored
        db.SetVisibility("faces = on");
    }
    const ZVGRendition r = *db.NetRendition(leaf);
    // "green" names no geometry kind and so sets lines too, which lets the leaf win over the
    // "lines = blue" of its owner.
    EXPECT_EQ(r.Rgb(zvg::kLines), (ZVGRgb{0, 1, 0}));
    EXPECT_EQ(r.linePattern, "...");
    EXPECT_EQ(r.lineWeight, 3.0f);
    // Index 21 is set twice on the way down and the nearer 9 replaces the 4. Index 7 is set at the
    // top only and arrives with its float type intact.
    EXPECT_EQ(r.UserIndex(21)->AsInt(), 9);
    EXPECT_TRUE(r.UserIndex(7)->isFloat);
    EXPECT_EQ(r.UserIndex(7)->AsDouble(), 2.5);
    EXPECT_FALSE(r.UserIndex(22));
    // Visibility merges kind by kind. The top leaves only lines on, the leaf switches faces on
    // without mentioning lines, and so both bits stand in the result.
    EXPECT_EQ(r.visibility & zvg::kGeometryBits, zvg::kFaceBit | zvg::kLineBit);

    {
        ZVGOpenSegment o(db, mid);
        db.SetRenderingOptions("attribute lock = color");
    }
    EXPECT_EQ(db.NetRendition(leaf)->Rgb(zvg::kLines), (ZVGRgb{0, 0, 1}));  // mid's blue
    EXPECT_EQ(db.NetRendition(leaf)->Rgb(zvg::kFaces), (ZVGRgb{1, 0, 0}));  // top's red, via mid
    {
        ZVGOpenSegment o(db, mid);
        // Locked settings are ignored but not thrown away. Once the lock goes, the leaf's "-.-."
        // takes effect without being set again.
        db.UnsetRenderingOptions("attribute lock");
    }
    EXPECT_EQ(db.NetRendition(leaf)->linePattern, "-.-.");
}

// Parsed texts are remembered for reuse. The results must not depend on whether a text is new,
// remembered, or dropped and parsed afresh.
TEST(ZVGraphicsDB, AnOptionTextParsedAgainGivesItsOwnItemsEveryTime)
{
    using Items = std::vector<std::pair<std::string, std::string>>;
    // Reduces the items to plain pairs that can be compared. A refused text stays nullopt, which
    // keeps it apart from the empty text, a valid one with no items.
    const auto parsed = [](const std::string& text) -> std::optional<Items> {
        const std::optional<std::vector<ZVGOptionItem>> items = ZVGParseOptions(text);
        if (!items) return std::nullopt;
        Items out;
        for (const ZVGOptionItem& i : *items) out.emplace_back(i.name, i.value);
        return out;
    };
    // A leading "no" turns into the value "off" and a bare name into "on"; case and extra blanks
    // vanish from names, and brackets around a list are stripped. An unclosed bracket or an empty
    // item refuses the whole text.
    const std::vector<std::pair<std::string, std::optional<Items>>> cases = {
        {"no lighting", Items{{"lighting", "off"}}},
        {"No  Lighting ", Items{{"lighting", "off"}}},
        {"lighting", Items{{"lighting", "on"}}},
        {"attribute lock = (color, line pattern)", Items{{"attribute lock", "color, line pattern"}}},
        {"faces=on, lights=off", Items{{"faces", "on"}, {"lights", "off"}}},
        {"", Items{}},
        {"size = (1.0 oru", std::nullopt},
        {"a, , b", std::nullopt},
    };
    // Each text twice, and the second time after thousands of others: the texts seen before are
    // dropped along the way.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [text, expected] : cases) EXPECT_EQ(parsed(text), expected) << text;
        for (int k = 0; k < 3000; ++k) {
            const std::string size = std::to_string(k) + " oru";
            // The number makes every text within a round different, so an answer mixed up with
            // that of another text would show its wrong size.
            ASSERT_EQ(parsed("size = " + size + ", transforms = on"),
                      (Items{{"size", size}, {"transforms", "on"}}));
        }
    }
}

// An index is stored as an index and looked up in the net colour map only when the rendition is
// asked for. That is what lets a change of palette above reach the entity below.
TEST(ZVGraphicsDB, ColourIndexFollowsTheNetColourMapAndStyles)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    db.DefineColorName("orphan", "R=1.000000 G=0.000000 B=0.501961");
    const ZVGKey style = db.CreateSegment("?Style Library/OrphanULine");
    {
        ZVGOpenSegment o(db, style);
        db.SetColor("lines = orphan");
        db.SetLineWeight(5);
    }
    const ZVGKey part = db.CreateSegment("/part");
    const ZVGKey ent = db.CreateSegment("/part/c03up01us00uw01u");
    {
        ZVGOpenSegment o(db, part);
        std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
        // Every other entry is black, so cyan on the faces can only come from entry 3 of this map,
        // inherited from the owner.
        map[3] = {0, 1, 1};
        db.SetColorMap(map);
    }
    {
        ZVGOpenSegment o(db, ent);
        db.SetColorByIndex("faces", 3);
        db.StyleSegmentByKey(style);
        db.SetLineWeight(2);  // own attributes come after the style's
    }
    const ZVGRendition r = *db.NetRendition(ent);
    EXPECT_EQ(r.Rgb(zvg::kFaces), (ZVGRgb{0, 1, 1}));
    EXPECT_NEAR(r.Rgb(zvg::kLines).b, 0.501961f, 1e-6f);  // the style's named colour
    // The style asks for weight 5 and the entity for 2. Only the order in which they are applied
    // decides, so a style acts as a default.
    EXPECT_EQ(r.lineWeight, 2.0f);
    {
        ZVGOpenSegment o(db, part);
        std::vector<ZVGRgb> map(75, ZVGRgb{0, 0, 0});
        map[3] = {1, 1, 0};
        db.SetColorMap(map);  // a new palette recolours without touching the entity
    }
    // Nothing was set on the entity since the first check: its index 3 now meets yellow in the new
    // map.
    EXPECT_EQ(db.NetRendition(ent)->Rgb(zvg::kFaces), (ZVGRgb{1, 1, 0}));

    ZVGOpenSegment o(db, ent);
    db.SetColor("no such colour");
    db.SetVisibility("faces = (");
    // The name has to be defined on the database before it is set. An unknown one is reported
    // under its own code, apart from texts that cannot be parsed.
    db.SetCallback("draw segment tree = NotDefined");
    EXPECT_TRUE(reports.Has(zvg::kCatOptions, zvg::kBadOptions));
    EXPECT_TRUE(reports.Has(zvg::kCatOptions, zvg::kUnknownCallback));
}

// Ownership and includes are both edges a walk follows downwards, so a cycle can mix the two. Any
// insert that would close one must fail, or walks, extents and picks would not end.
TEST(ZVGraphicsDB, IncludeCyclesAreRefusedAndIncludesDieWithTheirTarget)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    const ZVGKey lib = db.CreateSegment("?Include Library/Symbol");
    const ZVGKey inner = db.CreateSegment("?Include Library/Symbol/inner");
    const ZVGKey model = db.CreateSegment("/model");
    ZVGKey include;
    {
        ZVGOpenSegment o(db, model);
        include = db.IncludeSegmentByKey(lib);
        EXPECT_EQ(db.ReferenceTarget(include), lib);
    }
    {
        ZVGOpenSegment o(db, inner);
        // The library segment owns this one, so including it here would lead from the library to
        // the inner segment and back.
        EXPECT_EQ(db.IncludeSegmentByKey(lib), kZVGFailed);  // lib contains inner
        // The longer loop: the model includes the library, which owns the inner segment, which
        // would include the model.
        EXPECT_EQ(db.IncludeSegment("/model"), kZVGFailed);  // model includes lib
    }
    {
        ZVGOpenSegment o(db, lib);
        EXPECT_EQ(db.IncludeSegmentByKey(lib), kZVGFailed);
    }
    EXPECT_TRUE(reports.Has(zvg::kCatInclude, zvg::kCircularInclude));
    // The include sits in another segment, yet it has to go with its target. Its key dies, and the
    // model no longer lists it.
    db.DeleteByKey(lib);
    EXPECT_EQ(db.KindOf(include), ZVGKeyKind::None);
    EXPECT_TRUE(db.ShowContents(model, "includes").empty());
}

TEST(ZVGraphicsDB, BadGeometryIsReportedWithItsCategory)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    ZVGOpenSegment o(db, "/g");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The insert is held as a function so that it runs inside the loop, after the old reports are
    // cleared, and not while the table is being built.
    struct Case {
        const char* what;
        std::function<ZVGKey()> insert;
        int category, specific;
    };
    // A face list holds a count followed by that many point indices: {3, 0, 1, 5} names a point
    // past the three given, and {4, 0, 1, 2} announces four but brings three. The 2 by 2 image
    // needs 2 * 2 * 3 = 12 bytes of colour and gets 3.
    const Case cases[] = {
        {"colinear circle", [&] { return db.InsertCircle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}); }, zvg::kCatCircle, zvg::kColinearPoints},
        {"colinear arc", [&] { return db.InsertCircularArc({0, 0, 0}, {1, 1, 1}, {2, 2, 2}); }, zvg::kCatArc, zvg::kColinearPoints},
        {"flat ellipse", [&] { return db.InsertEllipse({0, 0, 0}, {1, 0, 0}, {2, 0, 0}); }, zvg::kCatEllipse, zvg::kColinearPoints},
        {"nan line", [&] { return db.InsertLine({0, 0, 0}, {nan, 0, 0}); }, zvg::kCatGeometry, zvg::kNotFinite},
        {"shell index", [&] { return db.InsertShell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3, 0, 1, 5}); }, zvg::kCatGeometry, zvg::kBadCount},
        {"short face list", [&] { return db.InsertShell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {4, 0, 1, 2}); }, zvg::kCatGeometry, zvg::kBadCount},
        {"negative grid", [&] { return db.InsertGrid({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, -1, 2); }, zvg::kCatGeometry, zvg::kBadCount},
        {"image size", [&] { return db.InsertImage({0, 0, 0}, 2, 2, {1, 2, 3}); }, zvg::kCatGeometry, zvg::kBadCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several cases share the same codes, so a report left over from the case before could
        // hide a missing one.
        reports.all.clear();
        EXPECT_EQ(c.insert(), kZVGFailed);
        EXPECT_TRUE(reports.Has(c.category, c.specific));
    }
    // Refused means not inserted: the segment that stayed open throughout must still be empty.
    EXPECT_TRUE(db.ShowContents(o.Key(), "geometry").empty());
}

TEST(ZVGraphicsDB, ErrorLevelFiltersWhatTheHandlerSees)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    db.SetErrorLevel(zvg::kFatal);
    db.CloseSegment();  // severity error, below the level
    EXPECT_TRUE(reports.all.empty());
    // The level decides only what the handler is told. The last error is recorded all the same, so
    // a caller that asks for it still learns of the failure.
    ASSERT_TRUE(db.LastError());
    EXPECT_EQ(db.LastError()->function, "CloseSegment");
    db.SetErrorLevel(zvg::kInfo);
    db.CloseSegment();
    // Exactly one: the report held back earlier is dropped and not delivered later when the level
    // is lowered.
    EXPECT_EQ(reports.all.size(), 1u);
}

TEST(ZVGraphicsDB, DumpShowsTreeAttributesAndGeometry)
{
    ZVGraphicsDB db;
    db.CreateSegment("?Include Library/Solids");
    {
        ZVGOpenSegment o(db, "/m");
        db.SetColorByIndex("lines", 3);
        db.SetLinePattern("- -");
        db.SetRenderingOptions("attribute lock=color, depth range=(0.0, 0.1)");
        db.SetUserIndex(23, ZVGUserValue::Int(0));
        db.InsertLine({0, 0, 0}, {1, 0.5f, 0});
        {
            ZVGOpenSegment u(db, "u");
            db.SetSelectability("everything=off");
            db.InsertText({1, 2, 3}, "A", "<^");
        }
        db.IncludeSegment("?Include Library/Solids");
    }
    // The order is fixed by kind: attributes, includes, geometry, then subsegments, although "u"
    // was opened before the include was made. Settings appear as stored, so the colour is still an
    // index, while "everything=off" is spelt out per kind.
    const std::string want =
        "segment \"m\"\n"
        "  color lines=index 3\n"
        "  line pattern \"- -\"\n"
        "  attribute lock color\n"
        "  rendering option depth range=0.0, 0.1\n"
        "  user index 23=0\n"
        "  include \"/include library/Solids\"\n"
        "  line (0 0 0) (1 0.5 0)\n"
        "  segment \"u\"\n"
        "    selectability faces=off, edges=off, lines=off, markers=off, text=off, images=off, lights=off, vertices=off\n"
        "    text \"A\" (1 2 3) align \"<^\"\n";
    EXPECT_EQ(db.Dump(db.FindSegment("/m")), want);
}

// Entities move between attribute subsegments by key; the key must survive the move.
TEST(ZVGraphicsDB, MoveByKeyKeepsKeysAndMovesGeometry)
{
    ZVGraphicsDB db;
    const ZVGKey from = db.CreateSegment("/level/c03up01us00uw01u");
    const ZVGKey to = db.CreateSegment("/level/h0cup01us00uw05u");
    ZVGKey line, seg;
    {
        ZVGOpenSegment o(db, from);
        line = db.InsertLine({0, 0, 0}, {1, 0, 0});
        seg = db.CreateSegment("");
    }
    EXPECT_EQ(db.MoveByKey(line, to), line);
    EXPECT_EQ(db.MoveByKey(seg, to), seg);
    EXPECT_EQ(db.ShowOwner(line), to);
    EXPECT_EQ(db.ShowOwner(seg), to);
    EXPECT_TRUE(db.ShowContents(from, "everything").empty());
    // The extents must follow the line: it ends at x = 1, so its new owner reaches that far, and
    // the emptied segment has no box at all.
    EXPECT_EQ(db.Extents(to)->max[0], 1.0);
    EXPECT_FALSE(db.Extents(from));
    EXPECT_EQ(db.MoveByKey(987654, to), kZVGFailed);
}

// Geometry moved out of a segment and back (a line highlighted, then not), deleted and added in
// any order keeps the drawing order of a list that closes up behind what leaves and appends what
// comes: the order the listing, the walk and the picks see. Runs long enough for the lists' gaps
// to be closed many times, with picks between the moves so that the pick index follows them.
TEST(ZVGraphicsDB, MovedGeometryKeepsTheDrawingOrder)
{
    ZVGraphicsDB db;
    const ZVGKey seg[2] = {db.CreateSegment("/level/plain"), db.CreateSegment("/level/highlight")};
    // The model of the test. An item that leaves is erased and the rest close up, and one that
    // arrives goes to the end.
    std::vector<ZVGKey> want[2];  // the order each segment must list
    std::map<ZVGKey, float> x;    // each line stands at its own x in -1.5..1.5
    int made = 0;
    auto add = [&](int s) {
        ZVGOpenSegment o(db, seg[s]);
        // A step of 0.003 from -1.5: the first line stands at -1.5, the 501st at 0, the 1000th at
        // 1.497, and then positions repeat. Picks are therefore compared by key and not by place.
        const float at = -1.5f + 0.003f * float(made++ % 1000);
        const ZVGKey k = db.InsertLine({at, -0.5f, 0}, {at, 0.5f, 0});
        x[k] = at;
        want[s].push_back(k);
    };
    auto listed = [&](int s) {
        std::vector<ZVGKey> keys;
        for (const ZVGContent& c : db.ShowContents(seg[s], "geometry")) keys.push_back(c.key);
        return keys;
    };
    auto picked = [&](int s, double from, double to) {
        ZVGPickQuery q;
        q.kind = ZVGPickQuery::Kind::Window;
        q.camera.fieldWidth = q.camera.fieldHeight = 4;
        // Window coordinates run from -1 to 1 across a field 4 wide, so a model x is halved: -2 to
        // 2 becomes the full width. In height, 0.5 stands for 1 in the model, which holds the
        // whole line.
        q.region = {{from / 2, -0.5}, {to / 2, 0.5}};
        std::vector<ZVGKey> keys;
        for (const ZVGPickHit& h : db.Pick(seg[s], q)) keys.push_back(h.geometry);
        // Only which lines are hit is compared here, so the order of the hits is taken out. The
        // drawing order is checked by the listing and the walk.
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    auto expectPicks = [&](int s, double from, double to) {
        std::vector<ZVGKey> inside;
        for (ZVGKey k : want[s])
            if (x[k] > from && x[k] < to) inside.push_back(k);
        std::sort(inside.begin(), inside.end());
        EXPECT_EQ(picked(s, from, to), inside);
    };
    auto move = [&](int s, size_t i) {
        const ZVGKey k = want[s][i];
        // A failed ASSERT leaves only this lambda, before the model is updated, and the test
        // itself runs on. The random loop therefore looks for failures after each step.
        ASSERT_EQ(db.MoveByKey(k, seg[1 - s]), k);
        want[s].erase(want[s].begin() + static_cast<std::ptrdiff_t>(i));
        want[1 - s].push_back(k);
    };
    for (int i = 0; i < 300; ++i) add(0);
    expectPicks(0, -2, 2);  // the plain segment has its pick index from here on
    // Highlighted one by one from the front, then taken back from the back, then from the front.
    for (int i = 0; i < 200; ++i) move(0, 0);
    for (int i = 0; i < 100; ++i) move(1, want[1].size() - 1);
    EXPECT_EQ(listed(0), want[0]);
    EXPECT_EQ(listed(1), want[1]);
    expectPicks(1, -2, 2);
    while (!want[1].empty()) move(1, 0);
    EXPECT_EQ(listed(0), want[0]);
    expectPicks(0, -2, 2);
    // Then anything, with deletions, new lines and picks between.
    std::mt19937 rng(7);
    for (int step = 0; step < 4000; ++step) {
        const int s = static_cast<int>(rng() % 2);
        // One value in twenty each for an insert, a delete and a pick. The other seventeen move a
        // line, which is what opens gaps in the lists.
        const unsigned what = rng() % 20;
        // An empty segment gets a line whatever was drawn, because the branches below take a
        // remainder by its size and zero would be undefined.
        if (want[s].empty() || what == 0) {
            add(s);
        } else if (what == 1) {
            const size_t i = rng() % want[s].size();
            db.DeleteByKey(want[s][i]);
            want[s].erase(want[s].begin() + static_cast<std::ptrdiff_t>(i));
        } else if (what == 2) {
            // Counted in thousandths from the first line, the edge stands at 100k - 98.5 and the
            // lines at multiples of 3. They stay at least half a thousandth apart, so rounding
            // cannot decide a hit, and the same holds for the far edge 700 further on.
            const double from = -1.5985 + 0.1 * (rng() % 20);  // never on a line
            expectPicks(s, from, from + 0.7);
        } else {
            move(s, rng() % want[s].size());
        }
        // Stops at the first mismatch. From there on the model and the database differ, and every
        // later step would fail as well.
        if (HasFailure()) return;
    }
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(listed(s), want[s]);
        expectPicks(s, -2, 2);
    }
    // The walk draws in the listed order.
    struct Order : ZVGDrawSink {
        std::vector<ZVGKey> keys;
        void Draw(const ZVGGeometry& g, const ZVGRendition&, const std::vector<ZVGPoint>*, ZVGDrawPart) override
        {
            keys.push_back(g.key);
        }
    } order;
    db.Walk(seg[0], nullptr, order);
    EXPECT_EQ(order.keys, want[0]);
}

// Memory running out while an item joins a segment (geometry, a child, an include, a style, each
// allocation failing in turn) leaves no key behind that names an item the segment does not hold:
// every key left is one that MoveByKey can move (it used to follow a key whose geometry had gone
// and crash), and the segment lists exactly what the registry knows.
TEST(ZVGraphicsDB, RunningOutOfMemoryAsAnItemJoinsLeavesNoStaleKey)
{
    // Has no upper bound of its own: each round lets a later allocation fail, and the loop ends
    // with the first round that gets through without a failure. The database is built anew so that
    // no damage carries over.
    for (std::size_t failAt = 1;; ++failAt) {
        SCOPED_TRACE(failAt);
        ZVGraphicsDB db;
        const ZVGKey from = db.CreateSegment("/level/from");
        const ZVGKey to = db.CreateSegment("/level/to");
        const ZVGKey other = db.CreateSegment("/other");
        {
            ZVGOpenSegment o(db, from);
            // Four lines fill the segment's list: the next one makes it grow.
            for (int i = 0; i < 4; ++i) db.InsertLine({0, 0, 0}, {1.0f + float(i), 0, 0});
        }
        bool failed = false;
        {
            // Lives only in this block, so the setup above and the checks below run outside its
            // scope.
            zv::test::ZVAllocFailure inject(failAt);
            try {
                // Opened inside the try block, so a bad_alloc unwinds through the guard and the
                // segment is closed again before the checks.
                ZVGOpenSegment o(db, from);
                db.InsertLine({0, 0, 0}, {0, 2, 0});
                db.CreateSegment("");
                db.IncludeSegmentByKey(other);
                db.StyleSegmentByKey(other);
                db.InsertLine({0, 0, 0}, {0, 3, 0});
            } catch (const std::bad_alloc&) {
            }
            // Has to be read before the block ends and takes the object with it.
            failed = inject.failed();
        }
        // Two independent counts are compared: what the segment lists, and what the keys claim to
        // be geometry in that segment. A stale key makes the second larger, an unregistered item
        // the first.
        std::size_t geometry = 0;
        for (const ZVGContent& c : db.ShowContents(from, "everything"))
            if (c.kind == ZVGKeyKind::Geometry) ++geometry;
        std::size_t registered = 0;
        // Keys are handed out from -2 downwards and a round makes only about a dozen items, so -39
        // is well past the last one.
        for (ZVGKey k = -2; k > -40; --k) {
            if (db.KindOf(k) != ZVGKeyKind::Geometry || db.ShowOwner(k) != from) continue;
            ++registered;
            // There and back, which forces the database to follow the key to a real item in both
            // lists and leaves the number of lines unchanged.
            ASSERT_EQ(db.MoveByKey(k, to), k);
            ASSERT_EQ(db.MoveByKey(k, from), k);
        }
        EXPECT_EQ(registered, geometry);
        if (!failed) break;
    }
}

// A pick path through an include: user indices of the includer apply, those above the
// included segment's own owner do not.
TEST(ZVGraphicsDB, NetUserIndicesAlongAPickPath)
{
    ZVGraphicsDB db;
    {
        ZVGOpenSegment lib(db, "?Include Library");
        db.SetUserIndex(28, ZVGUserValue::Int(5));
    }
    {
        ZVGOpenSegment s(db, "?Include Library/hlr");
        db.SetUserIndex(27, ZVGUserValue::Int(1));
        db.InsertLine({0, 0, 0}, {1, 0, 0});
    }
    ZVGKey inst, include;
    {
        ZVGOpenSegment layout(db, "/layout");
        ZVGOpenSegment i(db, "inst");
        inst = i.Key();
        db.SetUserIndex(26, ZVGUserValue::Int(42));
        include = db.IncludeSegment("?Include Library/hlr");
    }
    ZVGPickQuery q;
    q.camera.fieldWidth = q.camera.fieldHeight = 4;
    // A single point in window coordinates. With a field 4 wide, 0.25 lies at x = 0.5 in the
    // model, the middle of the included line.
    q.region = {{0.25, 0}};
    const std::vector<ZVGPickHit> hits = db.Pick(db.FindSegment("/layout"), q);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].path[1], inst);
    // The path records the include itself and not just its target. That tells which use of the
    // library segment was hit and whose attributes apply.
    EXPECT_EQ(hits[0].path[2], include);
    const ZVGRendition r = *db.NetRenditionAlongPath(hits[0].path);
    EXPECT_EQ(r.UserIndex(26)->AsInt(), 42);
    EXPECT_EQ(r.UserIndex(27)->AsInt(), 1);
    // Index 28 is set on the library that owns the picked segment. The path enters through the
    // include and never passes that owner, so its value must stay out.
    EXPECT_FALSE(r.UserIndex(28));
}

// The highlight callbacks are set with texts that align their '=' by blanks.
TEST(ZVGraphicsDB, CallbackTextsIgnoreAlignmentBlanks)
{
    ZVGraphicsDB db;
    // The names have to be defined first, since setting a callback with an unknown name is
    // refused.
    for (const char* name : {"highlight_geometry", "highlight_polyhedron", "highlight_polyedge", "highlight_polymarker"})
        db.DefineCallbackName(name, [](ZVGCallbackContext&) { return true; });
    ZVGOpenSegment o(db, "/h");
    db.SetCallback("draw 3d geometry   = highlight_geometry");
    db.SetCallback("draw 3d polyhedron = highlight_polyhedron");
    db.SetCallback("draw 3d polyedge   = highlight_polyedge, draw 3d polymarker = highlight_polymarker");
    // This refers to the database's own attributes and not to a copy, which is why the last check
    // sees the effect of the unset through it.
    const ZVGAttributes& a = *db.Attributes(o.Key());
    // Four out of three texts, because the last one sets two callbacks.
    ASSERT_EQ(a.callbacks.size(), 4u);
    EXPECT_EQ(a.callbacks.at("draw 3d geometry"), "highlight_geometry");
    EXPECT_EQ(a.callbacks.at("draw 3d polymarker"), "highlight_polymarker");
    // Runs of blanks inside a name count as one, so this finds the entry that was set with single
    // blanks.
    db.UnsetCallback("draw 3d   polyedge");
    EXPECT_EQ(a.callbacks.count("draw 3d polyedge"), 0u);
}

// Bad input never crashes the layer: random calls with stale and made-up keys, non-finite
// numbers and odd paths only produce reports. Fixed seed.
TEST(ZVGraphicsDB, RandomBadCallsOnlyReport)
{
    ZVGraphicsDB db;
    int reports = 0;
    db.SetErrorHandler([&](const ZVGErrorReport&) { ++reports; });
    std::mt19937 rng(3);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, 1.0f, -2.5f, nan, inf, 1e30f};
    const char* const paths[] = {"", "/", ".", "..", "/a/b", "?Unknown/x", "?Include Library/y", "'quoted/name'", "@-5", "a//b"};
    auto value = [&] { return values[rng() % 6]; };
    auto point = [&] { return ZVGPoint{value(), value(), value()}; };
    // Starts with made-up keys and the root. Results are added whatever they are, so failed calls
    // and items deleted later keep feeding stale keys back in.
    std::vector<ZVGKey> keys{0, -1, 12345, db.RootKey()};
    auto key = [&] { return keys[rng() % keys.size()]; };
    for (int step = 0; step < 3000; ++step) {
        switch (rng() % 16) {
        case 0: keys.push_back(db.OpenSegment(paths[rng() % 10])); break;
        case 1: db.CloseSegment(); break;
        case 2: keys.push_back(db.OpenSegmentByKey(key())); break;
        case 3: db.DeleteByKey(key()); break;
        case 4: keys.push_back(db.InsertLine(point(), point())); break;
        case 5: keys.push_back(db.InsertCircle(point(), point(), point())); break;
        // Three points allow the indices 0 to 2, so a last index of 3 or 4 makes a bad shell in
        // part of the calls.
        case 6: keys.push_back(db.InsertShell({point(), point(), point()}, {3, 0, 1, int(rng() % 5)})); break;
        case 7: keys.push_back(db.IncludeSegmentByKey(key())); break;
        case 8: db.MoveByKey(key(), key()); break;
        // New keys come from 0 to 49 only, so clashes with keys already taken are frequent, both
        // as global and as local keys.
        case 9: db.RenumberKey(key(), static_cast<ZVGKey>(rng() % 50), rng() % 2); break;
        case 10: db.SetModellingMatrix(ZVGMatrix::Scaling(value(), 1, 1)); break;
        case 11: db.SetColorByValue("lines", value(), value(), value()); break;
        case 12: db.FlushContents(paths[rng() % 10], rng() % 2 ? "everything" : "geometry, bogus"); break;
        case 13: (void)db.Extents(key()); break;
        case 14: {
            ZVGPickQuery q;
            q.region = {{value(), value()}};
            (void)db.Pick(key(), q);
            break;
        }
        default: (void)db.Dump(key(), true); break;
        }
    }
    while (db.OpenDepth() > 0) db.CloseSegment();
    EXPECT_GT(reports, 0);
    EXPECT_EQ(db.KindOf(db.RootKey()), ZVGKeyKind::Segment);
    const std::optional<ZVGBox> box = db.Extents(db.RootKey());
    // The random calls may have left no geometry, so having no box is a valid outcome.
    if (box) {
        // The value 1e30 is finite and may take part, but nan and infinity must have been stopped
        // on the way in, or one of them would have spread into the box.
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(box->min[i]) && std::isfinite(box->max[i]));
    }
}

// A material is made of separate fields, each inherited on its own, and stands beside the face
// colour without replacing it.
TEST(ZVGraphicsDB, MaterialTextsSetTheFacesMaterialAndAreInherited)
{
    ZVGraphicsDB db;
    Reports reports;
    reports.Attach(db);
    const ZVGKey top = db.CreateSegment("/top");
    ZVGKey below = kZVGNoKey;
    {
        ZVGOpenSegment open(db, top);
        db.SetColor("faces = R=1 G=0 B=0");
        // Written without "faces", yet it sets a field of the same material as the two texts below
        // that do name it.
        db.SetColor("ambient=(r=0.25 g=0.5 b=0.75)");
        db.SetColor("diffuse=(r=1 g=1 b=1)");
        db.SetColor("faces=(gloss=8)");
        db.SetColor("faces=(transmission=(r=0.5 g=0.5 b=0.5))");
        below = db.CreateSegment("below");
    }
    {
        ZVGOpenSegment open(db, below);
        db.SetColor("specular=(r=0 g=0 b=1)");
        db.SetColor("faces=(gloss=2)");
    }
    EXPECT_TRUE(reports.all.empty());
    const std::string dump = db.Dump(top, false);
    EXPECT_NE(dump.find("color ambient=R=0.25 G=0.5 B=0.75"), std::string::npos) << dump;
    EXPECT_NE(dump.find("color faces transmission=R=0.5 G=0.5 B=0.5"), std::string::npos) << dump;
    EXPECT_NE(dump.find("color faces gloss=8"), std::string::npos) << dump;
    // The material leaves the face colour alone, and a lower segment overrides one field only.
    const std::optional<ZVGRendition> net = db.NetRendition(below);
    ASSERT_TRUE(net);
    EXPECT_FLOAT_EQ(net->Rgb(zvg::kFaces).r, 1.0f);
    // The lower segment's 2 replaces the 8 from above, while ambient and transmission, which it
    // does not set, still arrive from the top.
    EXPECT_FLOAT_EQ(*net->material.gloss, 2.0f);
    EXPECT_FLOAT_EQ(net->material.specular->b, 1.0f);
    EXPECT_FLOAT_EQ(net->material.ambient->g, 0.5f);
    EXPECT_DOUBLE_EQ(net->FaceTransmission(), 0.5);
    const std::optional<ZVGRendition> topNet = db.NetRendition(top);
    // Inheritance runs downwards only: the specular colour set below must not show up in the
    // owner.
    EXPECT_FALSE(topNet->material.specular);
}

TEST(ZVGraphicsDB, MalformedMaterialTextsAreReportedAndChangeNothing)
{
    // The texts cover a negative and a non-numeric gloss, a colour part above 1, missing colour
    // parts and an unknown field. The last starts with a valid gloss and ends in an unknown
    // colour, so it fails if a text is applied piece by piece before it has been checked to the
    // end.
    for (const char* text : {"faces=(gloss=-1)", "faces=(gloss=shiny)", "faces=(transmission=(r=2 g=0 b=0))",
                             "ambient=(r=0.5)", "faces=(sparkle=3)", "faces=(gloss=4), lines = nocolour"}) {
        SCOPED_TRACE(text);
        ZVGraphicsDB db;
        Reports reports;
        reports.Attach(db);
        const ZVGKey seg = db.CreateSegment("/s");
        {
            ZVGOpenSegment open(db, seg);
            db.SetColor(text);
        }
        EXPECT_FALSE(reports.all.empty());
        const std::optional<ZVGRendition> net = db.NetRendition(seg);
        ASSERT_TRUE(net);
        // No field may be set, not even the gloss of 4 from the last text.
        EXPECT_TRUE(net->material.Empty());
        EXPECT_EQ(net->FaceTransmission(), 0.0);
    }
}
