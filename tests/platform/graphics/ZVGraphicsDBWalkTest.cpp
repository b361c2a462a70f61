// The walk as a back end that keeps buffers sees it: drawing generations, segment identity and
// include paths, skipping kept subtrees, and culling by the cached bounds.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

namespace {

// Records segments and items; answers BeginSegment through a rule.
struct Recorder : ZVGDrawSink {
    std::vector<std::vector<ZVGKey>> paths;
    std::vector<ZVGWalkSegment> infos;
    std::vector<ZVGKey> drawnIn;  // the segment each item came from
    std::function<ZVGWalkStep(const ZVGWalkSegment&)> rule;
    std::vector<ZVGKey> stack;
    int ends = 0;
    ZVGWalkStep BeginSegment(const ZVGWalkSegment& s) override
    {
        paths.push_back(*s.path);
        infos.push_back(s);
        stack.push_back(s.segment);
        return rule ? rule(s) : ZVGWalkStep::Descend;
    }
    void EndSegment() override
    {
        stack.pop_back();
        ++ends;
    }
    void Draw(const ZVGGeometry&, const ZVGRendition&, const std::vector<ZVGPoint>*, ZVGDrawPart) override
    {
        drawnIn.push_back(stack.back());
    }
};

ZVGKey Segment(ZVGraphicsDB& db, const char* path, std::function<void()> body)
{
    ZVGOpenSegment open(db, path);
    body();
    return db.OpenKey();
}

}  // namespace

TEST(ZVGraphicsDBWalk, EditsThatChangeTheDrawingMoveGenerationsUpOwnersAndIncluders)
{
    ZVGraphicsDB db;
    const ZVGKey lib = Segment(db, "/lib/part", [&] { db.InsertLine(0, 0, 0, 1, 0, 0); });
    const ZVGKey sibling = Segment(db, "/lib/other", [&] { db.InsertLine(0, 1, 0, 1, 1, 0); });
    ZVGKey include = kZVGNoKey;
    const ZVGKey scene = Segment(db, "/scene", [&] { include = db.IncludeSegmentByKey(lib); });
    const ZVGKey root = db.FindSegment("/");
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    const Case cases[] = {
        {"colour", [&] { db.SetColor("lines = red"); }},
        {"visibility", [&] { db.SetVisibility("lines = off"); }},
        {"weight", [&] { db.SetLineWeight(3); }},
        {"pattern", [&] { db.SetLinePattern("- -"); }},
        {"rendering options", [&] { db.SetRenderingOptions("face displacement = 4"); }},
        {"user index", [&] { db.SetUserIndex(7, ZVGUserValue::Int(3)); }},
        {"colour map",
         [&] {
             db.SetColorMap({{1, 0, 0}});
         }},
        {"geometry", [&] { db.InsertLine(0, 0, 1, 1, 0, 1); }},
        {"modelling", [&] { db.TranslateObject(1, 0, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before[] = {db.SubtreeGeneration(lib), db.SubtreeGeneration(sibling),
                                   db.SubtreeGeneration(scene), db.SubtreeGeneration(root)};
        {
            ZVGOpenSegment open(db, "/lib/part");
            c.edit();
        }
        EXPECT_GT(db.SubtreeGeneration(lib), before[0]);
        EXPECT_EQ(db.SubtreeGeneration(sibling), before[1]);  // a sibling keeps its buffers
        EXPECT_GT(db.SubtreeGeneration(scene), before[2]);    // the includer draws it
        EXPECT_GT(db.SubtreeGeneration(root), before[3]);
    }
    // Reading changes nothing.
    const uint64_t g = db.SubtreeGeneration(root);
    (void)db.Extents(scene);
    EXPECT_EQ(db.SubtreeGeneration(root), g);
    EXPECT_NE(include, kZVGFailed);
    EXPECT_EQ(db.SubtreeGeneration(123456), 0u);
}

// Many edits of one segment between two reads (a text given its attributes one by one), with the
// segment included or moved in between: every path up to a reader still shows a new generation,
// and so does a walk.
TEST(ZVGraphicsDBWalk, EditsInARowWithoutAReaderBetweenStillReachEveryPathUp)
{
    struct Case {
        const char* what;
        bool include, move;
    } cases[] = {{"edits in a row", false, false}, {"included between them", true, false}, {"moved between them", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        const ZVGKey part = Segment(db, "/lib/part", [&] { db.InsertLine(0, 0, 0, 1, 0, 0); });
        const ZVGKey lib = db.FindSegment("/lib");
        const ZVGKey scene = Segment(db, "/scene", [&] { db.IncludeSegmentByKey(lib); });
        const ZVGKey other = Segment(db, "/other", [] {});
        const ZVGKey dest = Segment(db, "/dest", [] {});
        const ZVGKey root = db.FindSegment("/");
        const ZVGKey watched[] = {part, lib, scene, other, dest, root};
        std::vector<uint64_t> before;
        for (const ZVGKey k : watched) before.push_back(db.SubtreeGeneration(k));
        // The generation a walk gives the part (the oldest, where it is drawn along several paths).
        const auto walkedGeneration = [&] {
            Recorder r;
            db.Walk(root, nullptr, r);
            uint64_t g = UINT64_MAX;
            for (const ZVGWalkSegment& info : r.infos)
                if (info.segment == part) g = std::min(g, info.generation);
            return g;
        };
        const uint64_t walkedBefore = walkedGeneration();
        const auto edit = [&](const char* colour) {
            ZVGOpenSegment open(db, part);
            db.SetColor(colour);
            db.SetLineWeight(2);
        };
        edit("lines = red");
        if (c.include) {
            ZVGOpenSegment open(db, other);
            db.IncludeSegmentByKey(part);
        }
        if (c.move) {
            ASSERT_EQ(db.MoveSegment(part, dest, "part"), part);
        }
        edit("lines = blue");
        EXPECT_GT(db.SubtreeGeneration(part), before[0]);
        if (!c.move) {
            EXPECT_GT(db.SubtreeGeneration(lib), before[1]);
        }
        EXPECT_GT(db.SubtreeGeneration(root), before[5]);
        if (!c.move) {
            EXPECT_GT(db.SubtreeGeneration(scene), before[2]) << "the includer of its owner";
        }
        if (c.include) {
            EXPECT_GT(db.SubtreeGeneration(other), before[3]) << "its new includer";
        }
        if (c.move) {
            EXPECT_GT(db.SubtreeGeneration(dest), before[4]) << "its new owner";
        }
        EXPECT_GT(walkedGeneration(), walkedBefore) << "a walk sees the segment changed";
        // And an edit after those reads is seen again.
        const uint64_t read = db.SubtreeGeneration(root);
        edit("lines = green");
        EXPECT_GT(db.SubtreeGeneration(root), read);
    }
}

TEST(ZVGraphicsDBWalk, TheSinkSeesEachSegmentWithItsIncludePath)
{
    ZVGraphicsDB db;
    const ZVGKey lib = Segment(db, "/lib/bolt", [&] { db.InsertLine(0, 0, 0, 1, 0, 0); });
    ZVGKey inc1 = kZVGNoKey, inc2 = kZVGNoKey, a = kZVGNoKey;
    const ZVGKey scene = Segment(db, "/scene", [&] {
        a = Segment(db, "a", [&] { inc1 = db.IncludeSegmentByKey(lib); });
        inc2 = db.IncludeSegmentByKey(lib);
    });
    Recorder rec;
    db.Walk(scene, nullptr, rec);
    const std::vector<std::vector<ZVGKey>> expected = {
        {scene}, {scene, a}, {scene, a, inc1, lib}, {scene, inc2, lib}};
    EXPECT_EQ(rec.paths, expected);
    EXPECT_EQ(rec.ends, 4);
    EXPECT_EQ(rec.drawnIn, (std::vector<ZVGKey>{lib, lib}));  // one buffer, drawn as two instances
}

TEST(ZVGraphicsDBWalk, KeptSubtreesAreSkippedAndCameraDependentOnesNeverAre)
{
    ZVGraphicsDB db;
    db.DefineCallbackName("Keep", [](ZVGCallbackContext&) { return true; });
    ZVGKey plain = kZVGNoKey, withCallback = kZVGNoKey, withText = kZVGNoKey, below = kZVGNoKey;
    const ZVGKey scene = Segment(db, "/scene", [&] {
        db.InsertLine(0, 0, 0, 1, 1, 1);
        plain = Segment(db, "plain", [&] { db.InsertLine(0, 0, 0, 1, 0, 0); });
        withCallback = Segment(db, "cb", [&] {
            db.SetCallback("draw 3d polyline = Keep");
            db.InsertLine(0, 0, 0, 0, 1, 0);
            below = Segment(db, "below", [&] { db.InsertLine(0, 0, 0, 0, 0, 1); });
        });
        withText = Segment(db, "text", [&] { db.InsertText({0, 0, 0}, "A"); });
    });
    Recorder rec;
    db.Walk(scene, nullptr, rec);
    std::map<ZVGKey, ZVGWalkSegment> info;
    for (const ZVGWalkSegment& s : rec.infos) info[s.segment] = s;
    EXPECT_TRUE(info[plain].ownStatic && info[plain].subtreeStatic);
    EXPECT_FALSE(info[withCallback].ownStatic);
    EXPECT_FALSE(info[below].ownStatic);  // inherits the callback
    EXPECT_FALSE(info[withText].ownStatic);
    EXPECT_TRUE(info[scene].ownStatic);
    EXPECT_FALSE(info[scene].subtreeStatic);

    // Skipping and children-only leave out exactly what they say.
    Recorder skip;
    skip.rule = [&](const ZVGWalkSegment& s) {
        if (s.segment == plain) return ZVGWalkStep::Skip;
        if (s.segment == scene) return ZVGWalkStep::ChildrenOnly;
        return ZVGWalkStep::Descend;
    };
    db.Walk(scene, nullptr, skip);
    EXPECT_EQ(skip.drawnIn, (std::vector<ZVGKey>{withCallback, below, withText}));
    EXPECT_EQ(skip.ends, 5);

    // Setting a callback later takes the static mark away.
    {
        ZVGOpenSegment open(db, "/scene/plain");
        db.SetCallback("draw 3d polyline = Keep");
    }
    Recorder again;
    db.Walk(scene, nullptr, again);
    for (const ZVGWalkSegment& s : again.infos) {
        if (s.segment == plain) {
            EXPECT_FALSE(s.ownStatic);
        }
    }
}

// Items below a segment with a camera of its own: static only for a sink that finds what it kept
// by that segment's key. Turning that camera changes no drawing generation; setting one where
// there was none, or taking it away, does.
TEST(ZVGraphicsDBWalk, ItemsUnderACameraOfTheirOwnAreStaticForSinksThatKeepThemBySegment)
{
    struct Keeping : Recorder {
        bool keeps = false;
        std::vector<ZVGKey> subwindows;
        bool BeginSubwindow(const std::shared_ptr<const ZVGSubwindow>& sub) override
        {
            subwindows.push_back(sub->segment);
            return keeps;
        }
    };
    ZVGraphicsDB db;
    ZVGKey scene = kZVGNoKey, model = kZVGNoKey, lamp = kZVGNoKey;
    ZVGCamera camera;
    camera.position = {0, 0, 5};
    const ZVGKey view = Segment(db, "/view", [&] {
        scene = Segment(db, "scene", [&] {
            db.SetCamera(camera);
            model = Segment(db, "model", [&] { db.InsertLine(0, 0, 0, 1, 0, 0); });
            lamp = Segment(db, "lamp", [&] { db.InsertDistantLight({0, 0, 1}); });
        });
    });
    for (const bool keeps : {false, true}) {
        SCOPED_TRACE(keeps);
        Keeping k;
        k.keeps = keeps;
        db.Walk(view, nullptr, k);
        EXPECT_EQ(k.subwindows, std::vector<ZVGKey>{scene});
        std::map<ZVGKey, ZVGWalkSegment> info;
        for (const ZVGWalkSegment& s : k.infos) info[s.segment] = s;
        EXPECT_EQ(info[model].ownStatic, keeps);
        EXPECT_EQ(info[model].subtreeStatic, keeps);
        EXPECT_FALSE(info[lamp].ownStatic);
        EXPECT_FALSE(info[scene].ownStatic);
    }

    struct Generations {
        uint64_t view, scene, model;
        bool operator==(const Generations&) const = default;
    };
    auto now = [&] {
        Recorder r;
        db.Walk(view, nullptr, r);
        std::map<ZVGKey, ZVGWalkSegment> info;
        for (const ZVGWalkSegment& s : r.infos) info[s.segment] = s;
        return Generations{info[view].subtreeGeneration, info[scene].generation, info[model].subtreeGeneration};
    };
    const Generations before = now();
    camera.position = {3, 0, 4};
    {
        ZVGOpenSegment open(db, scene);
        db.SetCamera(camera);
    }
    EXPECT_EQ(now(), before);
    {
        ZVGOpenSegment open(db, scene);
        db.UnsetCamera();
    }
    const Generations unset = now();
    EXPECT_GT(unset.scene, before.scene);
    EXPECT_GT(unset.view, before.view);
    {
        ZVGOpenSegment open(db, scene);
        db.SetCamera(camera);
    }
    EXPECT_GT(now().scene, unset.scene);
    EXPECT_EQ(now().model, before.model);
}

TEST(ZVGraphicsDBWalk, CullingLeavesOutStaticSubtreesOutsideTheView)
{
    ZVGraphicsDB db;
    db.DefineCallbackName("Keep", [](ZVGCallbackContext&) { return true; });
    const ZVGKey scene = Segment(db, "/scene", [&] {
        for (int i = 0; i < 100; ++i)
            Segment(db, "", [&] { db.InsertLine(i * 10.0, 0, 0, i * 10.0 + 1, 0, 0); });
        // Far away but drawn through a callback: kept, the callback may place it anywhere.
        Segment(db, "cb", [&] {
            db.SetCallback("draw segment = Keep");
            db.InsertLine(5000, 0, 0, 5001, 0, 0);
        });
        // Included far away, seen through the include's own modelling.
        Segment(db, "moved", [&] {
            db.TranslateObject(-500, 0, 0);
            db.InsertLine(500, 0, 0, 501, 0, 0);  // lands on the origin
        });
    });
    ZVGCamera camera;
    camera.position = {0.5f, 0, 10};
    camera.target = {0.5f, 0, 0};
    camera.fieldWidth = camera.fieldHeight = 4;
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective);
        camera.perspective = perspective;
        const std::optional<ZVGProjection> proj = ZVGProjection::Make(camera, 100, 100);
        Recorder all, culled;
        db.Walk(scene, &*proj, all);
        db.Walk(scene, &*proj, culled, true);
        EXPECT_EQ(all.drawnIn.size(), 102u);
        // The first line (at the origin, 0..1), the neighbour within the 64-pixel margin
        // (10..11 is 237 pixels out: culled), the callback's and the moved one.
        EXPECT_EQ(culled.drawnIn.size(), 3u);
    }
}

// Item callbacks set on an owner reach the items below it by the stage the kind is drawn at and
// by the fallbacks; a segment's other callbacks call no item back.
TEST(ZVGraphicsDBWalk, ItemCallbacksAreCalledByTheirStagesOnly)
{
    const struct {
        const char* stages;
        bool line, marker, polygon;  // whether each item is called back
    } cases[] = {
        {"draw 3d polyline = Count", true, false, false},
        {"draw 3d polymarker = Count", false, true, false},
        {"draw dc marker = Count", false, true, false},
        {"draw 3d polyhedron = Count", false, false, true},
        {"draw 3d polyedge = Count", false, false, true},
        {"draw 3d geometry = Count", true, true, true},
        {"draw segment = Keep", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stages);
        ZVGraphicsDB db;
        std::vector<zvg::GeomKind> called;
        db.DefineCallbackName("Count", [&](ZVGCallbackContext& ctx) {
            if (ctx.geometry) called.push_back(ctx.geometry->kind);
            return true;
        });
        db.DefineCallbackName("Keep", [](ZVGCallbackContext&) { return true; });
        const ZVGKey scene = Segment(db, "/scene", [&] {
            db.SetCallback(c.stages);
            Segment(db, "items", [&] {
                db.InsertLine(0, 0, 0, 1, 1, 0);
                db.InsertMarker({0, 0, 0});
                db.InsertPolygon({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
            });
        });
        Recorder rec;
        db.Walk(scene, nullptr, rec);
        auto wasCalled = [&](zvg::GeomKind k) { return std::count(called.begin(), called.end(), k) > 0; };
        EXPECT_EQ(wasCalled(zvg::GeomKind::Line), c.line);
        EXPECT_EQ(wasCalled(zvg::GeomKind::Marker), c.marker);
        EXPECT_EQ(wasCalled(zvg::GeomKind::Polygon), c.polygon);
        // With edges called back, the polygon is drawn as its faces and its edges.
        const bool edges = std::string(c.stages).find("polyedge") != std::string::npos;
        EXPECT_EQ(rec.drawnIn.size(), edges ? 4u : 3u);
    }
}

// Segments that set nothing themselves draw with their owner's net attributes, and settings equal
// to the owner's leave its option maps shared: an edit made between two walks (to an owner, a
// style, a segment beside or below) must still reach exactly the segments it governs, and a
// setting a segment made itself must outlast the owner's change or removal of the same one.
TEST(ZVGraphicsDBWalk, EditsBetweenWalksReachEverySegmentBelowAndNoOther)
{
    // Net line colour, user option "k", text font size and modelling offset, as one text.
    auto summary = [](const ZVGRendition& r) {
        const ZVGRgb ink = r.SetRgb(zvg::kLines);
        const ZVGPoint o = r.modelling.Apply(ZVGPoint{0, 0, 0});
        const std::string size = r.textFont && r.textFont->count("size") ? r.textFont->at("size") : "-";
        return std::to_string(int(ink.r * 9)) + std::to_string(int(ink.g * 9)) + std::to_string(int(ink.b * 9)) +
               " k=" + r.UserOption("k").value_or("-") + " size=" + size + " x=" + std::to_string(int(o.x));
    };
    // What each segment's line is drawn with, in walk order.
    struct Seen : ZVGDrawSink {
        std::function<std::string(const ZVGRendition&)> text;
        std::map<std::string, std::string> bySegment;
        std::vector<std::string> stack;
        const ZVGraphicsDB* db = nullptr;
        ZVGWalkStep BeginSegment(const ZVGWalkSegment& s) override
        {
            stack.push_back(db->ShowSegmentName(s.segment));
            return ZVGWalkStep::Descend;
        }
        void EndSegment() override { stack.pop_back(); }
        void Draw(const ZVGGeometry&, const ZVGRendition& r, const std::vector<ZVGPoint>*, ZVGDrawPart) override
        {
            bySegment[stack.back()] = text(r);
        }
    };
    // /scene sets blue lines and k=1 and takes a style; b sets k=1 and a text size of its own;
    // a, a/deep and c set nothing.
    const std::string start = "009 k=1 size=- x=0";
    const struct {
        const char* what;
        const char* segment;  // the segment edited
        std::function<void(ZVGraphicsDB&)> edit;
        std::map<std::string, std::string> expected;  // segments whose drawing changes
    } cases[] = {
        {"owner's colour", "/scene", [](ZVGraphicsDB& db) { db.SetColor("lines = red"); },
         {{"scene", "900 k=1 size=- x=0"}, {"a", "900 k=1 size=- x=0"}, {"deep", "900 k=1 size=- x=0"},
          {"b", "900 k=1 size=2 x=0"}, {"c", "900 k=1 size=- x=0"}}},
        {"owner's option under a segment that sets the same", "/scene",
         [](ZVGraphicsDB& db) { db.SetUserOptions("k=2"); },
         {{"scene", "009 k=2 size=- x=0"}, {"a", "009 k=2 size=- x=0"}, {"deep", "009 k=2 size=- x=0"},
          {"c", "009 k=2 size=- x=0"}}},
        {"owner's option removed", "/scene", [](ZVGraphicsDB& db) { db.UnsetUserOption("k"); },
         {{"scene", "009 k=- size=- x=0"}, {"a", "009 k=- size=- x=0"}, {"deep", "009 k=- size=- x=0"},
          {"c", "009 k=- size=- x=0"}}},
        {"owner moved", "/scene", [](ZVGraphicsDB& db) { db.TranslateObject(4, 0, 0); },
         {{"scene", "009 k=1 size=- x=4"}, {"a", "009 k=1 size=- x=4"}, {"deep", "009 k=1 size=- x=4"},
          {"b", "009 k=1 size=2 x=4"}, {"c", "009 k=1 size=- x=4"}}},
        {"style's text size", "/style", [](ZVGraphicsDB& db) { db.SetTextFont("size=7"); },
         {{"scene", "009 k=1 size=7 x=0"}, {"a", "009 k=1 size=7 x=0"}, {"deep", "009 k=1 size=7 x=0"},
          {"c", "009 k=1 size=7 x=0"}}},
        {"a segment with nothing of its own sets an option", "/scene/a",
         [](ZVGraphicsDB& db) { db.SetUserOptions("k=3"); },
         {{"a", "009 k=3 size=- x=0"}, {"deep", "009 k=3 size=- x=0"}}},
        {"the segment below one with nothing of its own sets a colour", "/scene/a/deep",
         [](ZVGraphicsDB& db) { db.SetColor("lines = green"); }, {{"deep", "090 k=1 size=- x=0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGraphicsDB db;
        Segment(db, "/style", [] {});
        const ZVGKey scene = Segment(db, "/scene", [&] {
            db.SetColor("lines = blue");
            db.SetUserOptions("k=1");
            db.StyleSegment("/style");
            db.InsertLine(0, 0, 0, 1, 0, 0);
            Segment(db, "a", [&] {
                db.InsertLine(0, 1, 0, 1, 1, 0);
                Segment(db, "deep", [&] { db.InsertLine(0, 2, 0, 1, 2, 0); });
            });
            Segment(db, "b", [&] {
                db.SetUserOptions("k=1");
                db.SetTextFont("size=2");
                db.InsertLine(0, 3, 0, 1, 3, 0);
            });
            Segment(db, "c", [&] { db.InsertLine(0, 4, 0, 1, 4, 0); });
        });
        Seen first;
        first.text = summary;
        first.db = &db;
        db.Walk(scene, nullptr, first);
        const std::map<std::string, std::string> before{{"scene", start}, {"a", start}, {"deep", start},
                                                        {"b", "009 k=1 size=2 x=0"}, {"c", start}};
        EXPECT_EQ(first.bySegment, before);
        {
            ZVGOpenSegment open(db, c.segment);
            c.edit(db);
        }
        Seen second;
        second.text = summary;
        second.db = &db;
        db.Walk(scene, nullptr, second);
        std::map<std::string, std::string> expected = before;
        for (const auto& [segment, text] : c.expected) expected[segment] = text;
        EXPECT_EQ(second.bySegment, expected);
    }
}
