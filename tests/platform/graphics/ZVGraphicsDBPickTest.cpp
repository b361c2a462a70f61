#include "platform/graphics/ZVGAreaPick.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/ZVGraphicsDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>

namespace {

constexpr double kTol = 1e-5;

// Looks down -z at the origin; a 10 x 10 field in a 1000 x 1000 window: window unit 1 = 5 world.
ZVGPickQuery PointQuery(double wx, double wy, double proximity = 0.01)
{
    ZVGPickQuery q;
    q.camera.position = {0, 0, 10};
    q.camera.target = {0, 0, 0};
    q.camera.fieldWidth = q.camera.fieldHeight = 10;
    q.region = {{wx / 5.0, wy / 5.0}};
    q.proximity = proximity;
    return q;
}

std::vector<ZVGKey> HitKeys(const std::vector<ZVGPickHit>& hits)
{
    std::vector<ZVGKey> keys;
    for (const ZVGPickHit& h : hits) keys.push_back(h.geometry);
    return keys;
}

// (key, distance) pairs in a fixed order: ties in distance may come in either order.
std::vector<std::pair<ZVGKey, long long>> KeysAndDistances(const std::vector<ZVGPickHit>& hits)
{
    std::vector<std::pair<ZVGKey, long long>> out;
    for (const ZVGPickHit& h : hits) out.push_back({h.geometry, std::llround(h.distance * 1e9)});
    std::sort(out.begin(), out.end());
    return out;
}

// `picks` point picks at random places, and as many windows of `side` from the same places, find
// what testing every item finds; the cached extents of `boxed` are the exact ones.
void ExpectPicksAsTheLinearScan(ZVGraphicsDB& db, std::mt19937& rng, std::uniform_real_distribution<float>& u,
                                int picks, double side, const std::vector<ZVGKey>& boxed)
{
    for (int k = 0; k < picks; ++k) {
        ZVGPickQuery q = PointQuery(u(rng), u(rng), 0.03);
        EXPECT_EQ(KeysAndDistances(db.Pick(db.RootKey(), q)), KeysAndDistances(db.PickLinear(db.RootKey(), q)));
        q.kind = ZVGPickQuery::Kind::Window;
        q.region.push_back({q.region[0].first + side, q.region[0].second + side});
        EXPECT_EQ(KeysAndDistances(db.Pick(db.RootKey(), q)), KeysAndDistances(db.PickLinear(db.RootKey(), q)));
    }
    for (const ZVGKey segment : boxed) {
        const auto cached = db.Extents(segment), exact = db.ExactExtents(segment);
        ASSERT_EQ(cached.has_value(), exact.has_value());
        if (!cached) continue;
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(cached->min[a], exact->min[a]);
            EXPECT_EQ(cached->max[a], exact->max[a]);
        }
    }
}

}  // namespace

TEST(ZVGraphicsDBPick, PointPickFindsClosestFirstAndHonoursSelectabilityAndVisibility)
{
    ZVGraphicsDB db;
    const ZVGKey model = db.CreateSegment("/model");
    ZVGKey near, far, hidden, unselectable;
    {
        ZVGOpenSegment o(db, model);
        near = db.InsertLine({-1, 0.01f, 0}, {1, 0.01f, 0});
        far = db.InsertLine({-1, 0.03f, 0}, {1, 0.03f, 0});
        {
            ZVGOpenSegment u(db, "u");
            db.SetSelectability("everything=off");
            unselectable = db.InsertLine({-1, 0, 0}, {1, 0, 0});
        }
        {
            ZVGOpenSegment h(db, "hidden");
            db.SetVisibility("lines=off");
            hidden = db.InsertLine({-1, 0, 0}, {1, 0, 0});
        }
    }
    const std::vector<ZVGPickHit> hits = db.Pick(db.RootKey(), PointQuery(0, 0));
    ASSERT_EQ(HitKeys(hits), (std::vector<ZVGKey>{near, far}));
    EXPECT_NEAR(hits[0].distance, 0.01 / 5.0, kTol);
    EXPECT_EQ(hits[0].path, (std::vector<ZVGKey>{db.RootKey(), model}));
    EXPECT_TRUE(db.Pick(db.RootKey(), PointQuery(0, 0.5)).empty());
    (void)hidden, (void)unselectable;
}

TEST(ZVGraphicsDBPick, FacesPickInsideNearestFirstAndThroughIncludes)
{
    ZVGraphicsDB db;
    const ZVGKey lib = db.CreateSegment("?Include Library/square");
    ZVGKey square;
    {
        ZVGOpenSegment o(db, lib);
        square = db.InsertShell({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {4, 0, 1, 2, 3});
    }
    ZVGKey include, front;
    {
        ZVGOpenSegment o(db, "/scene");
        {
            ZVGOpenSegment a(db, "back");
            db.TranslateObject(0, 0, -1);
            include = db.IncludeSegmentByKey(lib);
        }
        {
            ZVGOpenSegment b(db, "front");
            front = db.InsertPolygon({{-0.5f, -0.5f, 1}, {0.5f, -0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}});
        }
    }
    const std::vector<ZVGPickHit> hits = db.Pick(db.FindSegment("/scene"), PointQuery(0.2, 0.2, 0.001));
    ASSERT_EQ(HitKeys(hits), (std::vector<ZVGKey>{front, square}));
    EXPECT_NEAR(hits[0].depth, 9.0, kTol);
    EXPECT_NEAR(hits[1].depth, 11.0, kTol);
    ASSERT_EQ(hits[1].path.size(), 4u);
    EXPECT_EQ(hits[1].path[2], include);
    EXPECT_EQ(hits[1].path[3], lib);
}

TEST(ZVGraphicsDBPick, WindowPolygonAndPolylinePicks)
{
    ZVGraphicsDB db;
    ZVGKey left, right, marker;
    {
        ZVGOpenSegment o(db, "/m");
        left = db.InsertLine({-3, -1, 0}, {-2, 1, 0});
        right = db.InsertLine({2, -1, 0}, {3, 1, 0});
        marker = db.InsertMarker({0, 4, 0});
    }
    auto query = [](ZVGPickQuery::Kind kind, std::vector<std::pair<double, double>> worldPts, bool inside = false) {
        ZVGPickQuery q = PointQuery(0, 0);
        q.kind = kind;
        q.region.clear();
        for (auto [x, y] : worldPts) q.region.push_back({x / 5.0, y / 5.0});
        q.inside = inside;
        return q;
    };
    using K = ZVGPickQuery::Kind;
    struct Case {
        const char* what;
        ZVGPickQuery q;
        std::vector<ZVGKey> want;
    };
    const Case cases[] = {
        {"window crossing", query(K::Window, {{-2.5, -2}, {5, 0}}), {left, right}},
        {"window inside only", query(K::Window, {{-2.5, -2}, {5, 2}}, true), {right}},
        {"window around marker", query(K::Window, {{-1, 3}, {1, 5}}), {marker}},
        {"polygon triangle", query(K::Polygon, {{0, 0}, {4, 0}, {4, 3}}), {right}},
        {"polyline crossing both", query(K::Polyline, {{-4, 0}, {4, 0}}), {left, right}},
        {"polyline missing", query(K::Polyline, {{-1, -5}, {1, -5}}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZVGKey> got = HitKeys(db.Pick(db.RootKey(), c.q));
        std::sort(got.begin(), got.end());
        std::vector<ZVGKey> want = c.want;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want);
    }
}

TEST(ZVGraphicsDBPick, SelectSegmentCallbackDecidesPerSegment)
{
    ZVGraphicsDB db;
    int asked = 0;
    db.DefineCallbackName("ViewDepSelect", [&](ZVGCallbackContext& ctx) {
        ++asked;
        const std::optional<ZVGUserValue> e = ctx.rendition.UserIndex(1);
        const std::optional<ZVGUserValue> v = ctx.rendition.UserIndex(0);
        return !e || e->AsInt() == 0 || !v || v->AsInt() == -1 || e->AsInt() == v->AsInt();
    });
    {
        ZVGOpenSegment view(db, "/view");
        db.SetUserIndex(0, ZVGUserValue::Int(2));
        ZVGOpenSegment note(db, "note");
        db.SetCallback("select segment=ViewDepSelect");
        db.SetUserIndex(1, ZVGUserValue::Int(3));
        db.InsertLine({-1, 0, 0}, {1, 0, 0});
    }
    EXPECT_TRUE(db.Pick(db.FindSegment("/view"), PointQuery(0, 0)).empty());
    EXPECT_EQ(asked, 1);
    {
        ZVGOpenSegment view(db, "/view");
        db.SetUserIndex(0, ZVGUserValue::Int(3));
    }
    EXPECT_EQ(db.Pick(db.FindSegment("/view"), PointQuery(0, 0)).size(), 1u);
}

// The index must give the linear scan's answer after every kind of edit, without a full rebuild.
TEST(ZVGraphicsDBPick, IndexedPickMatchesLinearScanThroughEdits)
{
    ZVGraphicsDB db;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-4.5f, 4.5f);
    std::vector<ZVGKey> segments, lines;
    {
        ZVGOpenSegment o(db, "/model");
        for (int s = 0; s < 40; ++s) {
            ZVGOpenSegment seg(db, "");
            segments.push_back(seg.Key());
            for (int i = 0; i < 25; ++i) {
                const ZVGPoint a{u(rng), u(rng), u(rng) * 0.1f};
                lines.push_back(db.InsertLine(a, a + ZVGPoint{u(rng) * 0.1f, u(rng) * 0.1f, 0}));
            }
        }
    }
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int k = 0; k < 20; ++k) {
            ZVGPickQuery q = PointQuery(u(rng), u(rng), 0.02);
            EXPECT_EQ(HitKeys(db.Pick(db.RootKey(), q)), HitKeys(db.PickLinear(db.RootKey(), q)));
            q.kind = ZVGPickQuery::Kind::Window;
            q.region.push_back({q.region[0].first + 0.1, q.region[0].second + 0.1});
            EXPECT_EQ(HitKeys(db.Pick(db.RootKey(), q)), HitKeys(db.PickLinear(db.RootKey(), q)));
        }
    };
    check("built");
    db.DeleteByKey(lines[3]);
    db.DeleteByKey(segments[5]);
    check("deleted");
    {
        ZVGOpenSegment o(db, segments[7]);
        db.TranslateObject(1, 1, 0);
        db.InsertLine({0, 0, 0}, {1, 1, 0});
    }
    check("moved and inserted");
    {
        ZVGOpenSegment o(db, segments[9]);
        db.SetVisibility("lines=off");
    }
    check("hidden");
}

// The index orders a segment's items by where their centres lie on a grid over all of them: items
// piled on one place, and a dense cluster that a far item makes fall into one grid cell, are
// ordered otherwise. Every pick there, seen close up and from afar, finds what testing every item
// finds.
TEST(ZVGraphicsDBPick, PiledAndClusteredItemsPickAsTheLinearScan)
{
    ZVGraphicsDB db;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> spread(-4.5f, 4.5f), cluster(0.0f, 0.015f);
    const ZVGKey model = db.CreateSegment("/model");
    {
        ZVGOpenSegment o(db, model);
        for (int i = 0; i < 150; ++i) db.InsertLine({-2, -2, 0}, {-1.9f, -2, 0});  // one upon another
        for (int i = 0; i < 400; ++i) {
            const ZVGPoint a{1 + cluster(rng), 1 + cluster(rng), 0};
            db.InsertLine(a, a + ZVGPoint{cluster(rng) * 0.1f, cluster(rng) * 0.1f, 0});
        }
        for (int i = 0; i < 300; ++i) {
            const ZVGPoint a{spread(rng), spread(rng), 0};
            db.InsertLine(a, a + ZVGPoint{0.05f, 0.03f, 0});
        }
        db.InsertMarker({40000, 40000, 0});
    }
    std::uniform_real_distribution<double> w(-0.9, 0.9);
    struct View {
        const char* name;
        float x, y, field;
    };
    for (const View& v : {View{"whole", 0, 0, 10}, View{"cluster", 1.0075f, 1.0075f, 0.02f},
                          View{"pile", -1.95f, -2, 0.2f}}) {
        SCOPED_TRACE(v.name);
        size_t hits = 0;
        for (int k = 0; k < 25; ++k) {
            ZVGPickQuery q = PointQuery(0, 0, 0.02);
            q.camera.position = {v.x, v.y, 10};
            q.camera.target = {v.x, v.y, 0};
            q.camera.fieldWidth = q.camera.fieldHeight = v.field;
            const double x = w(rng), y = w(rng);
            for (ZVGPickQuery::Kind kind : {ZVGPickQuery::Kind::Point, ZVGPickQuery::Kind::Window}) {
                q.kind = kind;
                q.region = kind == ZVGPickQuery::Kind::Point ? std::vector<std::pair<double, double>>{{x, y}}
                                                             : std::vector<std::pair<double, double>>{{x, y}, {x + 0.3, y + 0.2}};
                const auto indexed = db.Pick(db.RootKey(), q);
                EXPECT_EQ(KeysAndDistances(indexed), KeysAndDistances(db.PickLinear(db.RootKey(), q)));
                hits += indexed.size();
            }
        }
        EXPECT_GT(hits, 0u);
    }
}

// Long lines and polylines, indexed by their stretches, in one large segment that takes single
// inserts, removals and point edits between picks: every kind of pick, through an orthographic
// and a perspective camera, finds what testing every item finds, at the same distances.
TEST(ZVGraphicsDBPick, LongItemsAndSingleEditsPickAsTheLinearScan)
{
    ZVGraphicsDB db;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    auto randomPoint = [&] { return ZVGPoint{u(rng), u(rng), u(rng) * 0.2f}; };
    auto polyline = [&] {
        std::vector<ZVGPoint> pts{randomPoint()};
        const int n = 2 + static_cast<int>(rng() % 6);
        for (int i = 0; i < n; ++i) pts.push_back(randomPoint());
        return pts;
    };
    const ZVGKey model = db.CreateSegment("/model");
    std::vector<ZVGKey> items;
    {
        ZVGOpenSegment o(db, model);
        for (int i = 0; i < 300; ++i) items.push_back(i % 3 ? db.InsertLine(randomPoint(), randomPoint()) : db.InsertPolyline(polyline()));
        // Short ones beside them, so that the long ones are cut into stretches.
        for (int i = 0; i < 300; ++i) {
            const ZVGPoint a = randomPoint();
            items.push_back(db.InsertLine(a, a + ZVGPoint{0.05f, 0.03f, 0}));
        }
    }
    std::uniform_real_distribution<double> w(-0.9, 0.9);
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        for (bool perspective : {false, true}) {
            SCOPED_TRACE(perspective ? "perspective" : "orthographic");
            for (int k = 0; k < 12; ++k) {
                ZVGPickQuery q = PointQuery(0, 0, 0.01);
                q.camera.perspective = perspective;
                const double x = w(rng), y = w(rng);
                q.region = {{x, y}};
                size_t hits = 0;
                for (ZVGPickQuery::Kind kind : {ZVGPickQuery::Kind::Point, ZVGPickQuery::Kind::Window,
                                                ZVGPickQuery::Kind::Polygon, ZVGPickQuery::Kind::Polyline}) {
                    q.kind = kind;
                    if (kind == ZVGPickQuery::Kind::Window) q.region = {{x, y}, {x + 0.15, y + 0.1}};
                    if (kind == ZVGPickQuery::Kind::Polygon) q.region = {{x, y}, {x + 0.3, y}, {x + 0.1, y + 0.2}};
                    if (kind == ZVGPickQuery::Kind::Polyline) q.region = {{x, y}, {x + 0.2, y + 0.05}, {x + 0.2, y + 0.3}};
                    for (bool inside : {false, true}) {
                        q.inside = inside;
                        const auto indexed = db.Pick(db.RootKey(), q);
                        EXPECT_EQ(KeysAndDistances(indexed), KeysAndDistances(db.PickLinear(db.RootKey(), q)));
                        hits += indexed.size();
                    }
                }
                EXPECT_GT(hits, 0u);
            }
        }
    };
    check("built");
    {
        ZVGOpenSegment o(db, model);
        for (int i = 0; i < 40; ++i) items.push_back(i % 2 ? db.InsertLine(randomPoint(), randomPoint()) : db.InsertPolyline(polyline()));
    }
    check("inserted one by one");
    for (int i = 0; i < 30; ++i) {
        const size_t at = rng() % items.size();
        db.DeleteByKey(items[at]);
        items.erase(items.begin() + static_cast<long>(at));
    }
    check("removed one by one");
    for (int i = 0; i < 30; ++i) {
        const ZVGKey key = items[rng() % items.size()];
        const ZVGGeometry* g = db.Geometry(key);
        db.EditGeometryPoints(key, g->kind == zvg::GeomKind::Line ? std::vector<ZVGPoint>{randomPoint(), randomPoint()} : polyline());
    }
    check("points edited");
    {
        ZVGOpenSegment o(db, model);
        for (int i = 0; i < 5; ++i) {
            ZVGOpenSegment child(db, "");
            db.InsertLine(randomPoint(), randomPoint());
        }
        items.push_back(db.InsertLine(randomPoint(), randomPoint()));
    }
    check("children added");
    {
        ZVGOpenSegment o(db, model);
        for (int i = 0; i < 400; ++i) items.push_back(db.InsertLine(randomPoint(), randomPoint()));
    }
    check("enough inserts for a new build");
}

namespace {

// An include library segment holding a circle and a line.
ZVGKey AddMarkLibrary(ZVGraphicsDB& db)
{
    const ZVGKey lib = db.CreateSegment("?Include Library/mark");
    ZVGOpenSegment o(db, lib);
    db.InsertCircle({-0.3f, 0, 0}, {0, 0.3f, 0}, {0.3f, 0, 0});
    db.InsertLine({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0});
    return lib;
}

// `count` short lines at random places in the open segment.
void ScatterShortLines(ZVGraphicsDB& db, std::mt19937& rng, std::uniform_real_distribution<float>& u, int count)
{
    for (int i = 0; i < count; ++i) {
        const ZVGPoint a{u(rng), u(rng), 0};
        db.InsertLine(a, a + ZVGPoint{u(rng) * 0.05f, u(rng) * 0.05f, 0});
    }
}

// An arc, a marker, a text and a triangle at random places in the open segment.
void AddRandomShapes(ZVGraphicsDB& db, std::mt19937& rng, std::uniform_real_distribution<float>& u)
{
    const ZVGPoint c{u(rng), u(rng), 0};
    db.InsertCircularArc(c, c + ZVGPoint{0.2f, 0.2f, 0}, c + ZVGPoint{0.4f, 0, 0});
    db.InsertMarker(ZVGPoint{u(rng), u(rng), 0});
    db.InsertText(ZVGPoint{u(rng), u(rng), 0}, "abc");
    const ZVGPoint q{u(rng), u(rng), 0};
    db.InsertPolygon({q, q + ZVGPoint{0.3f, 0, 0}, q + ZVGPoint{0.3f, 0.3f, 0}});
}

}  // namespace

// The outline of a large window or polygon picked as a polyline, the way window selection finds
// what crosses its edges: over lines, curves, markers, texts, faces with edges, a turned
// sub-segment and an include, whatever the index passes over must be what testing every item
// leaves out. Lines end exactly on the edges and lie just inside and just outside them.
TEST(ZVGraphicsDBPick, OutlinePicksAsTheLinearScan)
{
    ZVGraphicsDB db;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    const ZVGKey lib = AddMarkLibrary(db);
    {
        ZVGOpenSegment o(db, "/model");
        db.SetVisibility("edges=on, faces=on, markers=on, text=on");
        ScatterShortLines(db, rng, u, 2000);
        for (int i = 0; i < 40; ++i) {
            AddRandomShapes(db, rng, u);
        }
        // The rectangle below is (-2, -2)-(1, 1.5) in the world: ends on its edges, lines along
        // them, and lines a hair inside and outside.
        for (float x : {-2.0f, 1.0f})
            for (float d : {0.0f, 1e-4f, -1e-4f}) {
                db.InsertLine({x + d, 0, 0}, {x + d + (x < 0 ? 0.5f : -0.5f), 0.2f, 0});
                db.InsertLine({x + d, -1, 0}, {x + d, 1, 0});
            }
        db.InsertMarker({-2, 1.5f, 0});
        for (int i = 0; i < 3; ++i) {
            ZVGOpenSegment turned(db, "");
            db.RotateObject(0, 0, 30.0 * i);
            db.TranslateObject(u(rng), u(rng), 0);
            for (int k = 0; k < 100; ++k) {
                const ZVGPoint a{u(rng) * 0.5f, u(rng) * 0.5f, 0};
                db.InsertLine(a, a + ZVGPoint{0.1f, 0.05f, 0});
            }
            db.IncludeSegmentByKey(lib);
        }
    }
    auto answer = [](const std::vector<ZVGPickHit>& hits) {
        std::vector<std::pair<std::vector<ZVGKey>, ZVGKey>> out;
        for (const ZVGPickHit& h : hits) out.push_back({h.path, h.geometry});
        std::sort(out.begin(), out.end());
        return out;
    };
    std::uniform_real_distribution<double> w(-0.9, 0.9);
    std::vector<std::vector<std::pair<double, double>>> outlines = {
        {{-0.4, -0.4}, {0.2, -0.4}, {0.2, 0.3}, {-0.4, 0.3}, {-0.4, -0.4}}};  // the rectangle, closed
    for (int k = 0; k < 8; ++k) {
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < 3 + k % 3; ++i) p.push_back({w(rng), w(rng)});
        if (k % 2) p.push_back(p.front());  // closed, or open
        outlines.push_back(p);
    }
    size_t hits = 0;
    for (bool perspective : {false, true})
        for (double proximity : {0.0, 0.02})
            for (const auto& outline : outlines) {
                SCOPED_TRACE(::testing::Message() << (perspective ? "perspective" : "orthographic") << " proximity "
                                                  << proximity << " outline of " << outline.size());
                ZVGPickQuery q = PointQuery(0, 0, proximity);
                q.camera.perspective = perspective;
                q.kind = ZVGPickQuery::Kind::Polyline;
                q.region = outline;
                const auto indexed = db.Pick(db.RootKey(), q);
                EXPECT_EQ(answer(indexed), answer(db.PickLinear(db.RootKey(), q)));
                hits += indexed.size();
            }
    EXPECT_GT(hits, 1000u);
}

// A window or polygon picked together with its outline answers exactly what the two picks answer
// one after the other: the same hits, in the same order, at the same depths and points. The scene
// holds what an area selection meets at its edges: lines ending on them, lying along them, a hair
// inside and outside; long polylines cut into stretches; markers on a corner; faces; texts that a
// callback may take anyway; turned subsegments and an include. A geometry callback that turns
// down hits by the kind of pick asking shows that the outline's hits are asked as a polyline
// pick's. Outlines that cannot share the walk (a proximity, other corners) give the same answer.
TEST(ZVGraphicsDBPick, AreaWithItsOutlineAnswersAsTheTwoPicks)
{
    ZVGraphicsDB db;
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> u(-5.0f, 5.0f);
    db.DefineCallbackName("ByKind", [](ZVGCallbackContext& ctx) {
        // Every third item is taken only by a polyline pick, every third but one only by an area pick.
        const bool polyline = ctx.pick && ctx.pick->kind == ZVGPickQuery::Kind::Polyline;
        const ZVGKey k = ctx.geometry ? ctx.geometry->key : 0;
        return k % 3 == 0 ? polyline : k % 3 == 1 ? !polyline : true;
    });
    db.DefineCallbackName("TakeText", [](ZVGCallbackContext& ctx) {
        if (ctx.selectAnyway && ctx.pick && ctx.pick->kind == ZVGPickQuery::Kind::Polyline)
            *ctx.selectAnyway = true;
        return true;
    });
    const ZVGKey lib = AddMarkLibrary(db);
    {
        ZVGOpenSegment o(db, "/model");
        db.SetVisibility("edges=on, faces=on, markers=on, text=on");
        ScatterShortLines(db, rng, u, 1500);
        for (int i = 0; i < 30; ++i) {
            std::vector<ZVGPoint> pts;
            for (int k = 0; k < 4; ++k) pts.push_back({u(rng), u(rng), 0});
            db.InsertPolyline(pts);
            AddRandomShapes(db, rng, u);
        }
        // The rectangle (-2, -2)-(1, 1.5) in the world: ends on its edges, lines along them, and
        // lines a hair inside and outside; a marker on its corner.
        for (float x : {-2.0f, 1.0f})
            for (float d : {0.0f, 1e-4f, -1e-4f}) {
                db.InsertLine({x + d, 0, 0}, {x + d + (x < 0 ? 0.5f : -0.5f), 0.2f, 0});
                db.InsertLine({x + d, 0, 0}, {x + d - (x < 0 ? 0.5f : -0.5f), 0.2f, 0});
                db.InsertLine({x + d, -1, 0}, {x + d, 1, 0});
                db.InsertLine({-1, 1.5f + d, 0}, {0.5f, 1.5f + d, 0});
            }
        db.InsertMarker({-2, 1.5f, 0});
        db.InsertPolygon({{-2, -2, 0}, {1, -2, 0}, {1, 1.5f, 0}});
        {
            // Long lines piled up over the part, so that the index cuts them into stretches, and
            // among them lines from the rectangle's middle out over an edge: the stretch that
            // crosses the edge is not always the first the walk reaches.
            ZVGOpenSegment piled(db, "long");
            for (int i = 0; i < 200; ++i) db.InsertLine({u(rng), u(rng), 0}, {u(rng), u(rng), 0});
            for (int k = 0; k < 16; ++k) {
                const double a = k * 3.14159265 / 8;
                const ZVGPoint c{-0.5f, -0.25f, 0};
                db.InsertLine(c, c + ZVGPoint{float(4.4 * std::cos(a)), float(4.4 * std::sin(a)), 0});
            }
        }
        {
            ZVGOpenSegment judged(db, "judged");
            db.SetCallback("select 3d geometry = ByKind");
            for (int i = 0; i < 300; ++i) {
                const ZVGPoint a{u(rng), u(rng), 0};
                db.InsertLine(a, a + ZVGPoint{u(rng) * 0.2f, u(rng) * 0.2f, 0});
            }
        }
        {
            ZVGOpenSegment texts(db, "texts");
            db.SetCallback("select 3d text = TakeText");
            for (int i = 0; i < 20; ++i) db.InsertText(ZVGPoint{u(rng), u(rng), 0}, "xyz");
        }
        for (int i = 0; i < 3; ++i) {
            ZVGOpenSegment turned(db, "");
            db.RotateObject(0, 0, 30.0 * i);
            db.TranslateObject(u(rng), u(rng), 0);
            for (int k = 0; k < 100; ++k) {
                const ZVGPoint a{u(rng) * 0.5f, u(rng) * 0.5f, 0};
                db.InsertLine(a, a + ZVGPoint{0.1f, 0.05f, 0});
            }
            db.IncludeSegmentByKey(lib);
        }
    }
    auto same = [](const std::vector<ZVGPickHit>& got, const std::vector<ZVGPickHit>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "hit " << i);
            EXPECT_EQ(got[i].geometry, want[i].geometry);
            EXPECT_EQ(got[i].path, want[i].path);
            EXPECT_EQ(got[i].distance, want[i].distance);
            EXPECT_EQ(got[i].depth, want[i].depth);
            EXPECT_EQ(got[i].world.x, want[i].world.x);
            EXPECT_EQ(got[i].world.y, want[i].world.y);
            EXPECT_EQ(got[i].world.z, want[i].world.z);
        }
    };
    using Region = std::vector<std::pair<double, double>>;
    struct Area {
        ZVGPickQuery::Kind kind;
        Region region, outline;
    };
    // The rectangle above in window units (1 = 5 world), its corners in the order a selection
    // closes them; random windows and polygons, convex and not.
    const double x0 = -0.4, y0 = -0.4, x1 = 0.2, y1 = 0.3;
    std::vector<Area> areas = {
        {ZVGPickQuery::Kind::Window, {{x0, y0}, {x1, y1}}, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}},
        {ZVGPickQuery::Kind::Polygon, {{x0, y0}, {x1, y0}, {x1, y1}}, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}}},
    };
    std::uniform_real_distribution<double> w(-0.9, 0.9);
    for (int k = 0; k < 6; ++k) {
        const double ax = w(rng), ay = w(rng), bx = w(rng), by = w(rng);
        const double lx = std::min(ax, bx), ly = std::min(ay, by), hx = std::max(ax, bx), hy = std::max(ay, by);
        areas.push_back({ZVGPickQuery::Kind::Window, {{lx, ly}, {hx, hy}}, {{lx, ly}, {hx, ly}, {hx, hy}, {lx, hy}, {lx, ly}}});
        Region polygon;
        for (int i = 0; i < 3 + k % 3; ++i) polygon.push_back({w(rng), w(rng)});
        Region closed = polygon;
        closed.push_back(polygon.front());
        areas.push_back({ZVGPickQuery::Kind::Polygon, polygon, closed});
    }
    // An outline that is not the area's own: picked apart, with the same answer.
    areas.push_back({ZVGPickQuery::Kind::Window, {{x0, y0}, {x1, y1}}, {{x0, y0}, {0.5, 0.1}, {x1, y1}}});
    size_t hits = 0, along = 0;
    for (bool perspective : {false, true})
        for (double proximity : {0.0, 0.02})
            for (int width : {1000, 800})
                for (const Area& a : areas) {
                    SCOPED_TRACE(::testing::Message()
                                 << (perspective ? "perspective" : "orthographic") << " proximity " << proximity
                                 << " width " << width << (a.kind == ZVGPickQuery::Kind::Window ? " window" : " polygon")
                                 << " of " << a.region.size() << " corners");
                    for (bool inside : {false, true}) {
                        ZVGPickQuery q = PointQuery(0, 0, proximity);
                        q.camera.perspective = perspective;
                        q.width = width;
                        q.height = 600;
                        q.kind = a.kind;
                        q.region = a.region;
                        q.inside = inside;
                        ZVGPickQuery line = q;
                        line.kind = ZVGPickQuery::Kind::Polyline;
                        line.region = a.outline;
                        line.inside = false;
                        std::vector<ZVGPickHit> gotAlong;
                        const std::vector<ZVGPickHit> got = ZVGPickAreaAndOutline(db, db.RootKey(), q, a.outline, gotAlong);
                        same(got, db.Pick(db.RootKey(), q));
                        same(gotAlong, db.Pick(db.RootKey(), line));
                        hits += got.size(), along += gotAlong.size();
                        // Asked without ordering, the same hits, which their places put in order.
                        ZVGPickQuery loose = q;
                        loose.ordered = false;
                        std::vector<ZVGPickHit> looseAlong;
                        const std::vector<ZVGPickHit> looseHits =
                            ZVGPickAreaAndOutline(db, db.RootKey(), loose, a.outline, looseAlong);
                        const auto inOrder = [](const std::vector<ZVGPickHit>& loose) {
                            std::vector<ZVGPickHit> placed;
                            for (std::uint32_t at : ZVGPickOrder(loose)) placed.push_back(loose[at]);
                            return placed;
                        };
                        same(inOrder(looseHits), got);
                        same(inOrder(looseAlong), gotAlong);
                        // Kept lean, with the outline or without, and through a full pick where the
                        // query asks for order: the hits the walk found, their visits grouped as
                        // theirs, which their places put in order; the outline's hits the same.
                        std::vector<ZVGPickHit> leanAlong;
                        const ZVGAreaHits leans[] = {
                            ZVGPickAreaLean(db, db.RootKey(), loose, &a.outline, &leanAlong),
                            ZVGPickAreaLean(db, db.RootKey(), loose),
                            ZVGPickAreaLean(db, db.RootKey(), q),
                        };
                        same(inOrder(leanAlong), gotAlong);
                        for (const ZVGAreaHits& lean : leans) {
                            ASSERT_EQ(lean.size(), got.size());
                            const std::vector<std::uint32_t> order = ZVGPickOrder(lean);
                            ASSERT_EQ(order.size(), got.size());
                            for (size_t i = 0; i < order.size(); ++i) {
                                SCOPED_TRACE(::testing::Message() << "lean hit " << i);
                                const ZVGPickHit h = lean.Full(order[i]);
                                EXPECT_EQ(h.geometry, got[i].geometry);
                                EXPECT_EQ(h.path, got[i].path);
                                EXPECT_EQ(h.depth, got[i].depth);
                                EXPECT_EQ(got[i].distance, 0.0);
                            }
                        }
                        for (size_t i = 0; i < looseHits.size(); ++i) {
                            const ZVGAreaHits& lean = leans[0];
                            ASSERT_EQ(lean.hits[i].geometry, looseHits[i].geometry) << i;
                            ASSERT_EQ(lean.Path(i), looseHits[i].path) << i;
                            if (i > 0) {
                                ASSERT_EQ(lean.VisitOf(i) == lean.VisitOf(i - 1),
                                          looseHits[i].visit == looseHits[i - 1].visit)
                                    << i;
                            }
                        }
                    }
                }
    EXPECT_GT(hits, 10000u);
    EXPECT_GT(along, 1000u);
}

// Hits carry the number of the visit that found them, so that a pass over many hits reads each
// path once: hits of one visit share their path, whichever order the index takes the segment's
// geometry and children in, the same segment reached through two includes is two visits, and no
// two picks share a number.
TEST(ZVGraphicsDBPick, HitsOfOneVisitShareTheirPath)
{
    ZVGraphicsDB db;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    auto line = [&] {
        const ZVGPoint a{u(rng), u(rng), 0};
        db.InsertLine(a, a + ZVGPoint{0.2f, 0.1f, 0});
    };
    const ZVGKey lib = db.CreateSegment("?Include Library/part");
    {
        ZVGOpenSegment o(db, lib);
        for (int i = 0; i < 50; ++i) line();
    }
    {
        ZVGOpenSegment o(db, "/model");
        // Geometry of the model before, between and after its children, so that the index mixes
        // them.
        for (int c = 0; c < 6; ++c) {
            for (int i = 0; i < 40; ++i) line();
            ZVGOpenSegment child(db, "");
            for (int i = 0; i < 40; ++i) line();
            if (c % 2) {
                ZVGOpenSegment grandchild(db, "");
                db.TranslateObject(0.5, 0, 0);
                db.IncludeSegmentByKey(lib);
            }
        }
        for (int i = 0; i < 40; ++i) line();
        db.IncludeSegmentByKey(lib);
    }
    ZVGPickQuery q = PointQuery(0, 0);
    q.kind = ZVGPickQuery::Kind::Window;
    q.region = {{-1, -1}, {1, 1}};
    std::set<uint64_t> before;
    for (int pick = 0; pick < 2; ++pick) {
        const std::vector<ZVGPickHit> hits = db.Pick(db.RootKey(), q);
        ASSERT_GT(hits.size(), 500u);
        std::map<uint64_t, std::vector<ZVGKey>> pathOf;
        std::map<std::vector<ZVGKey>, std::set<uint64_t>> visitsOf;
        for (const ZVGPickHit& h : hits) {
            ASSERT_NE(h.visit, 0u);
            EXPECT_FALSE(before.count(h.visit)) << "a number of the pick before";
            const auto [it, added] = pathOf.try_emplace(h.visit, h.path);
            EXPECT_EQ(it->second, h.path) << "visit " << h.visit;
            visitsOf[h.path].insert(h.visit);
        }
        // The model, its six children, and the library through its four includes and where it
        // lies itself (the grandchildren hold only includes).
        EXPECT_EQ(visitsOf.size(), 12u);
        for (const auto& [path, visits] : visitsOf) EXPECT_EQ(visits.size(), 1u);
        for (const auto& [visit, path] : pathOf) before.insert(visit);
        // A hit whose path is changed takes its own: the others of its visit keep theirs.
        std::vector<ZVGPickHit> changed = hits;
        const auto twin = std::find_if(changed.begin() + 1, changed.end(),
                                       [&](const ZVGPickHit& h) { return h.visit == changed[0].visit; });
        ASSERT_NE(twin, changed.end());
        changed[0].path.pop_back();
        changed[0].path.push_back(12345);
        EXPECT_EQ(twin->path, hits[0].path);
        EXPECT_EQ(hits[0].path.back(), pathOf[hits[0].visit].back());
        EXPECT_EQ(changed[0].path.back(), ZVGKey(12345));
    }
}

// A pick asked to report user indices along its hits' paths gives each hit what the innermost
// segment on its path that sets the index holds: a segment's own value hides its owners', a
// sibling's or an includer's value on another path does not leak into this one, and an included
// segment takes its includer's. Nothing is reported when not asked, nor for a changed path.
TEST(ZVGraphicsDBPick, PathsReportTheNearestUserIndices)
{
    ZVGraphicsDB db;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    auto lines = [&](int n) {
        for (int i = 0; i < n; ++i) {
            const ZVGPoint a{u(rng), u(rng), 0};
            db.InsertLine(a, a + ZVGPoint{0.2f, 0.1f, 0});
        }
    };
    auto set = [&](int index, long long value) { db.SetUserIndex(index, ZVGUserValue::Int(value)); };
    const ZVGKey lib = db.CreateSegment("?Include Library/part");
    {
        ZVGOpenSegment o(db, lib);
        set(7, 30);
        lines(20);
    }
    {
        ZVGOpenSegment o(db, "/model");
        set(5, 1);
        lines(20);
        {
            ZVGOpenSegment a(db, "a");
            set(5, 2);
            set(6, 20);
            lines(20);
            {
                ZVGOpenSegment inner(db, "inner");
                set(6, 21);
                lines(20);
                db.IncludeSegmentByKey(lib);
            }
            lines(20);  // after the inner segment: its values are gone again
        }
        {
            ZVGOpenSegment b(db, "b");
            set(6, 22);
            set(7, 31);
            lines(20);
            db.IncludeSegmentByKey(lib);
        }
        db.IncludeSegmentByKey(lib);
        lines(20);
    }
    // What the segments on the path hold, read from the innermost out.
    auto nearest = [&](const std::vector<ZVGKey>& path, int index) -> std::optional<long long> {
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (db.KindOf(*it) != ZVGKeyKind::Segment) continue;
            const auto& own = db.Attributes(*it)->userIndices;
            if (const auto found = own.find(index); found != own.end()) return found->second.AsInt();
        }
        return std::nullopt;
    };
    ZVGPickQuery q = PointQuery(0, 0);
    q.kind = ZVGPickQuery::Kind::Window;
    q.region = {{-1, -1}, {1, 1}};
    q.ordered = false;
    const std::vector<int> asked = {5, 6, 7, 9};
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "linear");
        q.pathIndices.clear();
        for (const ZVGPickHit& h : indexed ? db.Pick(db.RootKey(), q) : db.PickLinear(db.RootKey(), q))
            ASSERT_EQ(h.path.Nearest(5), nullptr);
        q.pathIndices = asked;
        std::vector<ZVGPickHit> hits = indexed ? db.Pick(db.RootKey(), q) : db.PickLinear(db.RootKey(), q);
        ASSERT_GT(hits.size(), 150u);
        std::set<std::vector<std::optional<long long>>> seen;
        for (const ZVGPickHit& h : hits) {
            std::vector<std::optional<long long>> values;
            for (const int index : asked) {
                const std::optional<long long>* reported = h.path.Nearest(index);
                ASSERT_NE(reported, nullptr) << index;
                EXPECT_EQ(*reported, nearest(h.path.keys(), index)) << "index " << index;
                values.push_back(*reported);
            }
            EXPECT_EQ(h.path.Nearest(8), nullptr);
            seen.insert(values);
        }
        // The model, a, inner, b, and the library where it lies and through inner, b and the model.
        EXPECT_EQ(seen.size(), 8u);
        hits[0].path.push_back(12345);
        EXPECT_EQ(hits[0].path.Nearest(5), nullptr);
    }
}

TEST(ZVGraphicsDBPick, ExtentsFollowEditsAlongTheChangedPath)
{
    ZVGraphicsDB db;
    const ZVGKey a = db.CreateSegment("/m/a");
    const ZVGKey b = db.CreateSegment("/m/b");
    ZVGKey line;
    {
        ZVGOpenSegment o(db, a);
        line = db.InsertLine({0, 0, 0}, {1, 1, 1});
    }
    {
        ZVGOpenSegment o(db, b);
        db.InsertCircularArc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0});  // upper half circle
        db.TranslateObject(10, 0, 0);
    }
    const ZVGKey m = db.FindSegment("/m");
    auto expectBox = [&](const std::optional<ZVGBox>& box, std::array<double, 6> want) {
        ASSERT_TRUE(box);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(box->min[i], want[i], kTol);
            EXPECT_NEAR(box->max[i], want[i + 3], kTol);
        }
    };
    expectBox(db.Extents(m), {0, 0, 0, 11, 1, 1});
    expectBox(db.ExactExtents(m), {0, 0, 0, 11, 1, 1});
    ASSERT_TRUE(db.EditGeometryPoints(line, {{-5, 0, 0}, {1, 1, 1}}));
    expectBox(db.Extents(m), {-5, 0, 0, 11, 1, 1});
    db.DeleteByKey(b);
    expectBox(db.Extents(m), {-5, 0, 0, 1, 1, 1});

    // A rotated subtree: the cached box is loose, the exact one tight; in other axes too.
    {
        ZVGOpenSegment o(db, a);
        db.RotateObject(0, 0, 45);
    }
    const ZVGBox loose = *db.Extents(m), exact = *db.ExactExtents(m);
    EXPECT_LE(loose.min[0], exact.min[0]);
    EXPECT_GE(loose.max[1], exact.max[1]);
    const ZVGMatrix axes = ZVGMatrix::Rotation(0, 0, -45);
    expectBox(db.ExactExtents(m, &axes), {-5, 0, 0, 1, 1, 1});
    EXPECT_FALSE(db.ExactExtents(m, nullptr, {a}));
}

TEST(ZVGraphicsDBPick, ConcavePolygonsAndTextBoxesPickOnlyWhereTheyAre)
{
    ZVGraphicsDB db;
    bool textSelectable = true;
    db.DefineCallbackName("SelectText", [&](ZVGCallbackContext& ctx) {
        EXPECT_TRUE(ctx.selecting);
        EXPECT_NE(ctx.pick, nullptr);
        return textSelectable;
    });
    ZVGKey ell, text;
    {
        ZVGOpenSegment o(db, "/m");
        // An L: the notch at the top right must not pick.
        ell = db.InsertPolygon({{-2, -2, 0}, {2, -2, 0}, {2, 0, 0}, {0, 0, 0}, {0, 2, 0}, {-2, 2, 0}});
        ZVGOpenSegment t(db, "text");
        db.SetTextFont("size = 0.5 oru");
        db.SetCallback("select 3d text = SelectText");
        text = db.InsertText({3, 3, 0}, "ABCD");
    }
    struct Case {
        const char* what;
        double x, y;
        std::vector<ZVGKey> want;
    };
    const Case cases[] = {
        {"inside the L", -1, 1, {ell}},
        {"in the notch", 1, 1, {}},
        {"on the letters, away from the anchor", 3.9, 3.3, {text}},
        {"above the letters", 3.9, 3.8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HitKeys(db.Pick(db.RootKey(), PointQuery(c.x, c.y, 0.001))), c.want);
    }
    textSelectable = false;
    EXPECT_TRUE(db.Pick(db.RootKey(), PointQuery(3.9, 3.3, 0.001)).empty());
}

TEST(ZVGraphicsDBPick, HitPointsLieOnTheViewRayAndBadRegionsAreRefused)
{
    ZVGraphicsDB db;
    std::vector<ZVGErrorReport> reports;
    db.SetErrorHandler([&](const ZVGErrorReport& r) { reports.push_back(r); });
    {
        ZVGOpenSegment o(db, "/m");
        db.InsertPolygon({{-2, -2, 1}, {2, -2, 1}, {2, 2, 1}, {-2, 2, 1}});
    }
    for (bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "orthographic");
        ZVGPickQuery q = PointQuery(1, -0.5, 0.001);
        q.camera.perspective = perspective;
        const std::vector<ZVGPickHit> hits = db.Pick(db.RootKey(), q);
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(hits[0].world.z, 1, kTol);
        EXPECT_NEAR(hits[0].depth, 9, kTol);
        const ZVGProjection p = *ZVGProjection::Make(q.camera, q.width, q.height);
        double w[3] = {hits[0].world.x, hits[0].world.y, hits[0].world.z}, x, y, d;
        ASSERT_TRUE(p.Project(w, x, y, d));
        EXPECT_NEAR(x, q.region[0].first, kTol);
        EXPECT_NEAR(y, q.region[0].second, kTol);
    }
    ZVGPickQuery bad = PointQuery(0, 0);
    bad.region[0].first = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(db.Pick(db.RootKey(), bad).empty());
    bad = PointQuery(0, 0);
    bad.camera.target = bad.camera.position;
    EXPECT_TRUE(db.Pick(db.RootKey(), bad).empty());
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].specific, zvg::kNotFinite);
}

// Window picks decide enclosed items from the index; a renumbered key must reach it.
TEST(ZVGraphicsDBPick, WindowPickReportsRenumberedKeys)
{
    ZVGraphicsDB db;
    ZVGKey line;
    {
        ZVGOpenSegment o(db, "/m");
        line = db.InsertLine({-1, -1, 0}, {1, 1, 0});
    }
    ZVGPickQuery q = PointQuery(-2, -2);
    q.kind = ZVGPickQuery::Kind::Window;
    q.region.push_back({2 / 5.0, 2 / 5.0});
    EXPECT_EQ(HitKeys(db.Pick(db.RootKey(), q)), (std::vector<ZVGKey>{line}));
    ASSERT_EQ(db.RenumberKey(line, 1001, true), 1001);
    EXPECT_EQ(HitKeys(db.Pick(db.RootKey(), q)), (std::vector<ZVGKey>{1001}));
}

// Cached extents must equal a walk of all geometry after any sequence of edits (no rotations,
// so the cached box is exact). Fixed seed; the state is checked after every step.
TEST(ZVGraphicsDBPick, CachedExtentsMatchAFullWalkThroughRandomEdits)
{
    ZVGraphicsDB db;
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    std::vector<ZVGKey> segments{db.CreateSegment("/m")}, lines;
    const ZVGKey root = db.FindSegment("/m");
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const ZVGKey seg = segments[rng() % segments.size()];
        switch (rng() % 6) {
        case 0: {  // a new subsegment
            ZVGOpenSegment o(db, seg);
            segments.push_back(db.CreateSegment(""));
            break;
        }
        case 1: {  // a new line
            ZVGOpenSegment o(db, seg);
            lines.push_back(db.InsertLine({u(rng), u(rng), u(rng)}, {u(rng), u(rng), u(rng)}));
            break;
        }
        case 2:  // edit a line
            if (!lines.empty()) {
                const ZVGKey l = lines[rng() % lines.size()];
                if (db.KindOf(l) == ZVGKeyKind::Geometry) db.EditGeometryPoints(l, {{u(rng), u(rng), 0}, {u(rng), 0, u(rng)}});
            }
            break;
        case 3: {  // move a segment
            ZVGOpenSegment o(db, seg);
            db.TranslateObject(u(rng) * 0.1, 0, u(rng) * 0.1);
            break;
        }
        case 4:  // delete a segment (never the root of the test)
            if (seg != root && db.KindOf(seg) == ZVGKeyKind::Segment) db.DeleteByKey(seg);
            break;
        default: {  // re-parent one segment under another
            const ZVGKey other = segments[rng() % segments.size()];
            if (seg != root && db.KindOf(seg) == ZVGKeyKind::Segment && db.KindOf(other) == ZVGKeyKind::Segment)
                db.MoveByKey(seg, other);  // refused (and reported) when below itself
            break;
        }
        }
        segments.erase(std::remove_if(segments.begin(), segments.end(),
                                      [&](ZVGKey k) { return db.KindOf(k) != ZVGKeyKind::Segment; }),
                       segments.end());
        const std::optional<ZVGBox> cached = db.Extents(root), exact = db.ExactExtents(root);
        ASSERT_EQ(cached.has_value(), exact.has_value());
        if (!cached) continue;
        for (int i = 0; i < 3; ++i) {
            ASSERT_NEAR(cached->min[i], exact->min[i], 1e-3);
            ASSERT_NEAR(cached->max[i], exact->max[i], 1e-3);
        }
    }
}

// The pick's point is a window coordinate across the window, as the views convert to: in a window
// of another shape than the camera's field (the window widens the field on its longer side) an
// item is hit where the window shows it, and the distance and proximity are window units.
TEST(ZVGraphicsDBPick, PointPickInAWindowOfAnotherShapeThanTheField)
{
    ZVGraphicsDB db;
    ZVGKey wide, tall;
    {
        ZVGOpenSegment o(db, "/model");
        wide = db.InsertMarker({8, 0, 0});  // beyond the square field's x, shown in a wide window
        tall = db.InsertMarker({0, 8, 0});  // beyond its y, shown in a tall window
    }
    struct Case {
        const char* what;
        int width, height;
        ZVGKey want;
        double x, y;  // where the window shows the marker, -1..1 across the window
    };
    // 10 x 10 field: a 200 x 100 window shows x from -10 to 10, a 100 x 200 window y from -10 to 10.
    const Case cases[] = {{"wide", 200, 100, wide, 0.8, 0.0}, {"tall", 100, 200, tall, 0.0, 0.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGPickQuery q = PointQuery(0, 0, 0.02);
        q.width = c.width;
        q.height = c.height;
        q.region = {{c.x, c.y}};
        const std::vector<ZVGPickHit> hits = db.Pick(db.RootKey(), q);
        ASSERT_EQ(HitKeys(hits), std::vector<ZVGKey>{c.want});
        EXPECT_NEAR(hits[0].distance, 0.0, kTol);
        // The projection agrees: the marker's pixel is the window point's.
        const ZVGProjection p = *ZVGProjection::Make(q.camera, q.width, q.height);
        const ZVGGeometry* g = db.Geometry(c.want);
        double w[3] = {g->points[0].x, g->points[0].y, g->points[0].z}, x, y, d;
        ASSERT_TRUE(p.Project(w, x, y, d));
        EXPECT_NEAR(p.PixelX(x), (c.x + 1) * 0.5 * c.width, kTol);
        EXPECT_NEAR(p.PixelY(y), (1 - c.y) * 0.5 * c.height, kTol);
        // Half a window unit along the long side away (50 pixels): outside 0.02, found just
        // inside a proximity of 55 pixels, at 50 pixels in window units of the y direction.
        q.region = {{c.x - (c.width > c.height ? 0.5 : 0.0), c.y - (c.width > c.height ? 0.0 : 0.5)}};
        EXPECT_TRUE(db.Pick(db.RootKey(), q).empty());
        const double units = c.width > c.height ? 1.0 : 0.5;  // 50 pixels in y units
        q.proximity = 1.1 * units;
        const std::vector<ZVGPickHit> near = db.Pick(db.RootKey(), q);
        ASSERT_EQ(HitKeys(near), std::vector<ZVGKey>{c.want});
        EXPECT_NEAR(near[0].distance, units, kTol);
        q.proximity = 0.9 * units;
        EXPECT_TRUE(db.Pick(db.RootKey(), q).empty());
    }
}

// Segments moved out of a segment of many children and back (as entities are when highlighted):
// picks through the moved and the staying segments find what testing every item finds, and the
// owners' extents follow.
TEST(ZVGraphicsDBPick, SegmentsMovedBetweenOwnersPickAsTheLinearScan)
{
    ZVGraphicsDB db;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-4.5f, 4.5f);
    const ZVGKey model = db.CreateSegment("/model");
    const ZVGKey highlight = db.CreateSegment("/model/highlight");
    std::vector<ZVGKey> segments;
    std::vector<ZVGKey> boxed{model, highlight};  // whose extents are checked
    {
        ZVGOpenSegment o(db, model);
        for (int i = 0; i < 300; ++i) {
            ZVGOpenSegment seg(db, "");
            segments.push_back(seg.Key());
            const ZVGPoint a{u(rng), u(rng), 0};
            db.InsertLine(a, a + ZVGPoint{u(rng) * 0.1f, u(rng) * 0.1f, 0});
        }
    }
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ExpectPicksAsTheLinearScan(db, rng, u, 20, 0.2, boxed);
    };
    check("built");
    for (int round = 0; round < 3; ++round) {
        std::vector<ZVGKey> moved;
        for (int i = 0; i < 40; ++i) {
            const ZVGKey key = segments[rng() % segments.size()];
            if (db.MoveSegment(key, highlight, "") != kZVGFailed) moved.push_back(key);
        }
        check("moved out");
        for (const ZVGKey key : moved) db.MoveSegment(key, model, "");
        check("moved back");
    }
    // The same segment out and in again between every pick, the way a cursor moves.
    for (int i = 0; i < 30; ++i) {
        const ZVGKey key = segments[rng() % segments.size()];
        db.MoveSegment(key, highlight, "");
        check("one out");
        db.MoveSegment(key, model, "");
    }
    check("all back");
    // Lines kept directly in a segment of many move the same way.
    const ZVGKey lines = db.CreateSegment("/model/lines");
    boxed.push_back(lines);
    std::vector<ZVGKey> keys;
    {
        ZVGOpenSegment o(db, lines);
        for (int i = 0; i < 300; ++i) {
            const ZVGPoint a{u(rng), u(rng), 0};
            keys.push_back(db.InsertLine(a, a + ZVGPoint{u(rng) * 0.1f, u(rng) * 0.1f, 0}));
        }
    }
    check("lines added");
    for (int i = 0; i < 30; ++i) {
        const ZVGKey key = keys[rng() % keys.size()];
        EXPECT_EQ(db.MoveByKey(key, highlight), key);
        check("one line out");
        EXPECT_EQ(db.MoveByKey(key, lines), key);
    }
    check("all lines back");
    // The lines that bound the segment: taking one away shrinks its extents.
    for (int axis = 0; axis < 2; ++axis) {
        ZVGKey outer = keys[0];
        for (const ZVGKey key : keys)
            if (db.Geometry(key)->Bounds().max[axis] > db.Geometry(outer)->Bounds().max[axis]) outer = key;
        db.MoveByKey(outer, highlight);
        check("outermost line out");
        db.MoveByKey(outer, lines);
        check("outermost line back");
    }
    // Many at once, from two segments, as a selection is highlighted and let go: the pieces named
    // twice, a segment among them and a piece already there move as MoveByKey moves each; a key
    // that names nothing is handed back, unreported.
    const ZVGKey more = db.CreateSegment("/model/more");
    boxed.push_back(more);
    std::vector<ZVGKey> others;
    {
        ZVGOpenSegment o(db, more);
        for (int i = 0; i < 50; ++i) others.push_back(db.InsertLine(u(rng), u(rng), 0, u(rng), u(rng), 0));
    }
    for (int round = 0; round < 3; ++round) {
        std::vector<ZVGKey> many;
        for (const ZVGKey key : keys)
            if (rng() % 3 != 0) many.push_back(key);
        many.push_back(many.front());
        for (std::size_t i = 0; i < others.size(); i += 2) many.push_back(others[i]);
        std::shuffle(many.begin(), many.end(), rng);
        const ZVGKey segment = segments[rng() % segments.size()];
        many.push_back(segment);
        const ZVGKey nothing = 987654321;
        many.insert(many.begin() + 3, nothing);
        db.ClearLastError();
        std::vector<ZVGKey> unknown;
        ASSERT_TRUE(db.MoveManyByKey(many, highlight, &unknown));
        EXPECT_EQ(unknown, std::vector<ZVGKey>{nothing});
        EXPECT_FALSE(db.LastError().has_value());
        for (const ZVGKey key : many)
            if (key != nothing) {
                EXPECT_EQ(db.ShowOwner(key), highlight) << key;
            }
        check("many out");
        ASSERT_TRUE(db.MoveManyByKey(many, highlight));  // all there already
        check("many out again");
        std::vector<ZVGKey> back(many.begin(), many.end() - 1), backOthers;
        std::erase(back, nothing);
        for (std::size_t i = 0; i < others.size(); i += 2) {
            std::erase(back, others[i]);
            backOthers.push_back(others[i]);
        }
        ASSERT_TRUE(db.MoveManyByKey(back, lines));
        ASSERT_TRUE(db.MoveManyByKey(backOthers, more));
        db.MoveSegment(segment, model, "");
        for (const ZVGKey key : keys) EXPECT_EQ(db.ShowOwner(key), lines);
        check("many back");
    }
    EXPECT_FALSE(db.MoveManyByKey(keys, 123456789));
    for (const ZVGKey key : keys) EXPECT_EQ(db.ShowOwner(key), lines);
}

// Every piece of a segment moved at once into a segment without geometry, and back (a whole
// drawing highlighted, then let go): each list holds the pieces in the order the other held them,
// gaps left by earlier single moves closed; the keys name their new owner; extents and picks follow
// on both sides, with and without a text among the pieces (measured by its segment's text size).
TEST(ZVGraphicsDBPick, AllPiecesMovedAtOnceKeepTheirOrderExtentsAndPicks)
{
    for (const bool withText : {false, true}) {
        SCOPED_TRACE(withText ? "with a text" : "lines only");
        ZVGraphicsDB db;
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-4.5f, 4.5f);
        const ZVGKey lines = db.CreateSegment("/model/lines");
        const ZVGKey highlight = db.CreateSegment("/model/highlight");
        const ZVGKey other = db.CreateSegment("/model/other");
        db.CreateSegment("/model/highlight/child");
        {
            ZVGOpenSegment o(db, lines);
            for (int i = 0; i < 200; ++i) {
                const ZVGPoint a{u(rng), u(rng), 0};
                db.InsertLine(a, a + ZVGPoint{u(rng) * 0.1f, u(rng) * 0.1f, 0});
            }
            if (withText) db.InsertText({4.4f, 4.4f, 0}, "Bolt");
        }
        auto listed = [&](ZVGKey segment) {
            std::vector<ZVGKey> keys;
            for (const ZVGContent& c : db.ShowContents(segment, "geometry")) keys.push_back(c.key);
            return keys;
        };
        auto check = [&](const char* step) {
            SCOPED_TRACE(step);
            ExpectPicksAsTheLinearScan(db, rng, u, 10, 0.3, {lines, highlight});
        };
        // Gaps: a few pieces out one by one, some of them back (at the end).
        std::vector<ZVGKey> keys = listed(lines);
        for (int i = 0; i < 6; ++i) ASSERT_NE(db.MoveByKey(keys[static_cast<size_t>(10 * i + 3)], other), kZVGFailed);
        for (int i = 0; i < 3; ++i) ASSERT_NE(db.MoveByKey(keys[static_cast<size_t>(10 * i + 3)], lines), kZVGFailed);
        check("built");
        const std::vector<ZVGKey> order = listed(lines);
        std::vector<ZVGKey> many = order;
        std::shuffle(many.begin(), many.end(), rng);
        ASSERT_TRUE(db.MoveManyByKey(many, highlight));
        EXPECT_EQ(listed(highlight), order);
        EXPECT_TRUE(listed(lines).empty());
        for (const ZVGKey key : order) EXPECT_EQ(db.ShowOwner(key), highlight) << key;
        check("all out");
        std::shuffle(many.begin(), many.end(), rng);
        ASSERT_TRUE(db.MoveManyByKey(many, lines));
        EXPECT_EQ(listed(lines), order);
        EXPECT_TRUE(listed(highlight).empty());
        for (const ZVGKey key : order) EXPECT_EQ(db.ShowOwner(key), lines) << key;
        check("all back");
        // A single piece then follows as before.
        ASSERT_EQ(db.MoveByKey(order[5], highlight), order[5]);
        check("one out after");
        struct Drawn : ZVGDrawSink {
            std::vector<ZVGKey> keys;
            void Draw(const ZVGGeometry& g, const ZVGRendition&, const std::vector<ZVGPoint>*, ZVGDrawPart) override
            {
                keys.push_back(g.key);
            }
        } drawn;
        db.Walk(lines, nullptr, drawn);
        std::vector<ZVGKey> rest = order;
        std::erase(rest, order[5]);
        EXPECT_EQ(drawn.keys, rest);
    }
}

// A long list of hits comes nearest first, then by depth, key and path: lines drawn twice through
// two includes tie on all but their paths, and each (key, path) comes once, none lost.
TEST(ZVGraphicsDBPick, ManyHitsComeInOrderWithTiesSettledByPath)
{
    ZVGraphicsDB db;
    std::mt19937 rng(9);
    std::uniform_real_distribution<float> u(-4.5f, 4.5f);
    const ZVGKey lib = db.CreateSegment("/lib");
    {
        ZVGOpenSegment o(db, lib);
        for (int i = 0; i < 120; ++i) {
            const ZVGPoint a{u(rng), u(rng), 0};
            db.InsertLine(a, a + ZVGPoint{0.05f, 0.02f, 0});
        }
    }
    {
        ZVGOpenSegment o(db, "/model");
        {
            ZVGOpenSegment a(db, "");
            db.IncludeSegmentByKey(lib);
        }
        db.IncludeSegmentByKey(lib);
        for (int i = 0; i < 80; ++i) {
            const ZVGPoint a{u(rng), u(rng), u(rng) * 0.1f};
            db.InsertLine(a, a + ZVGPoint{0.05f, 0.02f, 0.01f});
        }
    }
    auto inOrder = [](const ZVGPickHit& a, const ZVGPickHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.geometry != b.geometry) return a.geometry < b.geometry;
        return a.path < b.path;
    };
    struct Case {
        const char* name;
        ZVGPickQuery::Kind kind;
        std::vector<std::pair<double, double>> region;
        double proximity;
    };
    for (const Case& c : {Case{"window", ZVGPickQuery::Kind::Window, {{-1, -1}, {1, 1}}, 0.0},
                          Case{"point", ZVGPickQuery::Kind::Point, {{0.1, -0.2}}, 2.0}}) {
        SCOPED_TRACE(c.name);
        ZVGPickQuery q = PointQuery(0, 0);
        q.kind = c.kind;
        q.region = c.region;
        q.proximity = c.proximity;
        const std::vector<ZVGPickHit> hits = db.Pick(db.RootKey(), q);
        ASSERT_GT(hits.size(), 200u);
        for (size_t i = 1; i < hits.size(); ++i) ASSERT_TRUE(inOrder(hits[i - 1], hits[i])) << i;
        std::vector<ZVGPickHit> linear = db.PickLinear(db.RootKey(), q);
        ASSERT_EQ(hits.size(), linear.size());
        for (size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].geometry, linear[i].geometry) << i;
            EXPECT_EQ(hits[i].path.keys(), linear[i].path.keys()) << i;
        }
    }
}

// The hits of a pick asked without ordering, put in order by their places, come as the ordered
// pick lists them, whatever keys the items have: made by the graphics layer (close together),
// renumbered far apart and on both sides of zero, or renumbered apart only in high bits; an item
// reached along two paths comes once for each, settled by path.
TEST(ZVGraphicsDBPick, UnorderedHitsPutInOrderWhateverTheirKeys)
{
    struct Case {
        const char* name;
        std::function<ZVGKey(int)> renumber;  // the key for the i-th line; 0 keeps it
    };
    const Case cases[] = {
        {"as made", [](int) { return ZVGKey(0); }},
        {"far apart", [](int i) { return i % 3 == 0 ? ZVGKey(1000000000000LL + 7LL * i) : ZVGKey(0); }},
        {"apart in high bits", [](int i) { return ZVGKey((std::int64_t{i} + 1) << 40); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVGraphicsDB db;
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> u(-4.0f, 4.0f);
        int n = 0;
        auto lines = [&](int count) {
            for (int i = 0; i < count; ++i, ++n) {
                const ZVGPoint a{u(rng), u(rng), 0};
                const ZVGKey made = db.InsertLine(a, a + ZVGPoint{0.2f, 0.1f, 0});
                if (const ZVGKey to = c.renumber(n); to != 0) {
                    ASSERT_EQ(db.RenumberKey(made, to, true), to);
                }
            }
        };
        const ZVGKey lib = db.CreateSegment("/lib");
        {
            ZVGOpenSegment o(db, lib);
            lines(60);
        }
        {
            ZVGOpenSegment o(db, "/model");
            lines(150);
            {
                ZVGOpenSegment a(db, "");
                db.IncludeSegmentByKey(lib);
                lines(40);
            }
            db.IncludeSegmentByKey(lib);
        }
        ZVGPickQuery q = PointQuery(0, 0);
        q.kind = ZVGPickQuery::Kind::Window;
        q.region = {{-1, -1}, {1, 1}};
        const std::vector<ZVGPickHit> ordered = db.Pick(db.RootKey(), q);
        ASSERT_GT(ordered.size(), 200u);
        q.ordered = false;
        const std::vector<ZVGPickHit> loose = db.Pick(db.RootKey(), q);
        const std::vector<std::uint32_t> order = ZVGPickOrder(loose);
        ASSERT_EQ(order.size(), ordered.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(loose[order[i]].geometry, ordered[i].geometry) << i;
            ASSERT_EQ(loose[order[i]].path.keys(), ordered[i].path.keys()) << i;
        }
    }
}

// Lines crossing under the cursor are equal hits. Their order must not follow where edits left
// them in their segment: a line highlighted (moved into a colour subsegment) and let go again is
// last in its segment, and a prompt that offers the first hit, then the next on a toggle, would
// offer the same line twice.
TEST(ZVGraphicsDBPick, EqualHitsKeepTheirOrderWhenALineMovesOutAndBack)
{
    ZVGraphicsDB db;
    const ZVGKey lines = db.CreateSegment("/model");
    const ZVGKey colour = db.CreateSegment("/model/colour");
    std::vector<ZVGKey> keys;
    {
        ZVGOpenSegment o(db, lines);
        keys.push_back(db.InsertLine(-1, -1, 0, 1, 1, 0));
        keys.push_back(db.InsertLine(-1, 1, 0, 1, -1, 0));
        keys.push_back(db.InsertLine(-1, 0, 0, 1, 0, 0));
    }
    const ZVGPickQuery q = PointQuery(0, 0, 0.01);
    for (const bool indexed : {true, false}) {
        SCOPED_TRACE(indexed ? "indexed" : "linear");
        auto pick = [&] { return HitKeys(indexed ? db.Pick(lines, q) : db.PickLinear(lines, q)); };
        const std::vector<ZVGKey> before = pick();
        ASSERT_EQ(before.size(), 3u);
        for (const ZVGKey key : keys) {
            ASSERT_EQ(db.MoveByKey(key, colour), key);
            EXPECT_EQ(pick(), before);
            ASSERT_EQ(db.MoveByKey(key, lines), key);
            EXPECT_EQ(pick(), before);
        }
    }
}

// The net camera is the one the net rendition carries: a segment's own beats its styles', the
// last style's beats an earlier one's, and a segment without one takes its owner's.
TEST(ZVGraphicsDBPick, NetCameraIsTheNetRenditionsCamera)
{
    ZVGraphicsDB db;
    auto cameraAt = [](float x) {
        ZVGCamera c;
        c.position = {x, 0, 10};
        return c;
    };
    auto setCamera = [&](ZVGKey segment, float x) {
        ZVGOpenSegment o(db, segment);
        db.SetCamera(cameraAt(x));
    };
    const ZVGKey scene = db.CreateSegment("/scene");
    const ZVGKey below = db.CreateSegment("/scene/a/b");
    const ZVGKey style1 = db.CreateSegment("/styles/one");
    const ZVGKey style2 = db.CreateSegment("/styles/two");
    const ZVGKey bare = db.CreateSegment("/bare");
    setCamera(scene, 1);
    setCamera(style1, 2);
    setCamera(style2, 3);
    auto same = [&](ZVGKey segment) {
        const std::optional<ZVGRendition> net = db.NetRendition(segment);
        const std::optional<ZVGCamera> camera = db.NetCamera(segment);
        ASSERT_TRUE(net);
        ASSERT_EQ(camera.has_value(), net->camera.has_value());
        if (camera) {
            EXPECT_EQ(camera->position.x, net->camera->position.x);
        }
    };
    same(below);
    same(bare);
    {
        ZVGOpenSegment o(db, db.FindSegment("/scene/a"));
        db.StyleSegmentByKey(style1);
        db.StyleSegmentByKey(style2);
    }
    same(below);
    EXPECT_EQ(db.NetCamera(below)->position.x, 3.0f);
    setCamera(db.FindSegment("/scene/a"), 4);
    same(below);
    EXPECT_EQ(db.NetCamera(below)->position.x, 4.0f);
    EXPECT_FALSE(db.NetCamera(bare));
    EXPECT_FALSE(db.NetCamera(12345));
}

// A scene three deep, three styles and a bare segment, changed step by step; after each step a
// check runs on every segment a net value can differ on.
namespace {
struct StyledTree {
    ZVGraphicsDB db;
    const ZVGKey below = db.CreateSegment("/scene/a/b");
    const ZVGKey middle = db.FindSegment("/scene/a");
    const ZVGKey scene = db.FindSegment("/scene");
    const ZVGKey first = db.CreateSegment("/styles/first");
    const ZVGKey second = db.CreateSegment("/styles/second");
    const ZVGKey base = db.CreateSegment("/styles/base");
    const ZVGKey bare = db.CreateSegment("/bare");

    using Steps = std::vector<std::pair<const char*, std::function<void()>>>;
    void Run(const Steps& steps, const std::function<void(const char*, ZVGKey)>& check) const {
        for (const auto& [what, change] : steps) {
            change();
            for (const ZVGKey segment : {below, middle, scene, second, bare}) check(what, segment);
        }
    }
};
}  // namespace

// A net user index is the one the net rendition carries, through every way of setting it: a
// segment's own value beats its styles', the last style's beats an earlier one's, a style's own
// beats the style it takes itself, and a segment that sets none takes its owner's.
TEST(ZVGraphicsDBPick, NetUserIndexIsTheNetRenditionsUserIndex)
{
    StyledTree tree;
    auto& [db, below, middle, scene, first, second, base, bare] = tree;
    const StyledTree::Steps steps = {
        {"nothing set", [] {}},
        {"the scene sets 5", [&] { ZVGOpenSegment o(db, scene); db.SetUserIndex(5, ZVGUserValue::Int(1)); }},
        {"styles set 5 and 6",
         [&] {
             {
                 ZVGOpenSegment o(db, first);
                 db.SetUserIndex(5, ZVGUserValue::Int(2));
                 db.SetUserIndex(6, ZVGUserValue::Float(7.5));
             }
             ZVGOpenSegment o(db, second);
             db.SetUserIndex(5, ZVGUserValue::Int(3));
         }},
        {"the middle takes both styles",
         [&] {
             ZVGOpenSegment o(db, middle);
             db.StyleSegmentByKey(first);
             db.StyleSegmentByKey(second);
         }},
        {"the second style takes a style setting 6 and 8",
         [&] {
             {
                 ZVGOpenSegment o(db, base);
                 db.SetUserIndex(6, ZVGUserValue::Int(9));
                 db.SetUserIndex(8, ZVGUserValue::Int(4));
             }
             ZVGOpenSegment o(db, second);
             db.StyleSegmentByKey(base);
         }},
        {"the middle sets 8 itself", [&] { ZVGOpenSegment o(db, middle); db.SetUserIndex(8, ZVGUserValue::Int(11)); }},
        {"the bottom sets 6 and the middle unsets 8",
         [&] {
             {
                 ZVGOpenSegment o(db, below);
                 db.SetUserIndex(6, ZVGUserValue::Int(12));
             }
             ZVGOpenSegment o(db, middle);
             db.UnsetUserIndex(8);
         }},
    };
    tree.Run(steps, [&](const char* what, ZVGKey segment) {
        const std::optional<ZVGRendition> net = db.NetRendition(segment);
        ASSERT_TRUE(net);
        for (const int index : {5, 6, 7, 8})
            EXPECT_EQ(db.NetUserIndex(segment, index), net->UserIndex(index))
                << what << ": segment " << db.ShowSegmentPath(segment) << ", index " << index;
    });
    // What the steps came to, by value.
    EXPECT_EQ(db.NetUserIndex(middle, 5), ZVGUserValue::Int(3));
    EXPECT_EQ(db.NetUserIndex(middle, 6), ZVGUserValue::Int(9));
    EXPECT_EQ(db.NetUserIndex(below, 6), ZVGUserValue::Int(12));
    EXPECT_EQ(db.NetUserIndex(below, 8), ZVGUserValue::Int(4));
    EXPECT_FALSE(db.NetUserIndex(bare, 5));
    EXPECT_FALSE(db.NetUserIndex(12345, 5));
}

// A net modelling matrix is the net rendition's, to the bit: owners' matrices, styles' (in their
// order, a style's own after the style it takes) and the segment's own, composed in one order.
TEST(ZVGraphicsDBPick, NetModellingIsTheNetRenditionsModelling)
{
    StyledTree tree;
    auto& [db, below, middle, scene, first, second, base, bare] = tree;
    const auto in = [&](ZVGKey segment, const std::function<void()>& set) {
        ZVGOpenSegment o(db, segment);
        set();
    };
    const StyledTree::Steps steps = {
        {"nothing set", [] {}},
        {"the scene turns", [&] { in(scene, [&] { db.RotateObject(0, 0, 30); }); }},
        {"the middle moves", [&] { in(middle, [&] { db.TranslateObject(1.25, -3, 0.5); }); }},
        {"styles scale and turn",
         [&] {
             in(first, [&] { db.ScaleObject(2, 0.5, 1); });
             in(second, [&] { db.RotateObject(10, 0, 0); });
             in(middle, [&] {
                 db.StyleSegmentByKey(first);
                 db.StyleSegmentByKey(second);
             });
         }},
        {"the second style takes a moving style",
         [&] {
             in(base, [&] { db.TranslateObject(0.1, 0.2, 0.3); });
             in(second, [&] { db.StyleSegmentByKey(base); });
         }},
        {"the bottom turns", [&] { in(below, [&] { db.RotateObject(0, 45, 0); }); }},
    };
    tree.Run(steps, [&](const char* what, ZVGKey segment) {
        const std::optional<ZVGRendition> net = db.NetRendition(segment);
        const std::optional<ZVGMatrix> modelling = db.NetModelling(segment);
        ASSERT_TRUE(net && modelling);
        EXPECT_TRUE(*modelling == net->modelling) << what << ": segment " << db.ShowSegmentPath(segment);
    });
    EXPECT_FALSE(db.NetModelling(below)->IsIdentity());
    EXPECT_TRUE(db.NetModelling(bare)->IsIdentity());
    EXPECT_FALSE(db.NetModelling(12345));
}

// A text moved into a segment whose bounds are known widens them by its letters, as measured in
// its new segment; a line moved in widens them by itself.
TEST(ZVGraphicsDBPick, ExtentsTakeInWhatMovesIntoASegment)
{
    ZVGraphicsDB db;
    const ZVGKey lines = db.CreateSegment("/lines");
    const ZVGKey other = db.CreateSegment("/other");
    ZVGKey text = 0, line = 0;
    {
        ZVGOpenSegment o(db, lines);
        db.SetTextFont("size = 2 oru");
        db.InsertLine(0, 0, 0, 1, 1, 0);
    }
    {
        ZVGOpenSegment o(db, other);
        text = db.InsertText({5, 5, 0}, "abc");
        line = db.InsertLine(-3, -4, 0, 0, 0, 0);
    }
    auto same = [&](const char* step) {
        SCOPED_TRACE(step);
        const auto cached = db.Extents(lines), exact = db.ExactExtents(lines);
        ASSERT_TRUE(cached && exact);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(cached->min[a], exact->min[a]);
            EXPECT_EQ(cached->max[a], exact->max[a]);
        }
    };
    same("before");
    ASSERT_EQ(db.MoveByKey(text, lines), text);
    same("a text moved in");
    EXPECT_GT(db.Extents(lines)->max[1], 6.0);  // the letters stand 2 high on (5, 5)
    ASSERT_EQ(db.MoveByKey(line, lines), line);
    same("a line moved in");
    EXPECT_EQ(db.Extents(lines)->min[0], -3.0);
}

// A new segment's items are measured as they come in: its cached extents are the exact ones
// whatever it holds, also after a text's size changes above it, after the first look and
// without one before.
TEST(ZVGraphicsDBPick, ExtentsOfItemsInsertedIntoANewSegment)
{
    const struct {
        const char* name;
        bool line, text, lookFirst;
    } cases[] = {
        {"lines", true, false, false},      {"a text", false, true, false}, {"both", true, true, false},
        {"both, looked at", true, true, true}, {"nothing", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZVGraphicsDB db;
        const ZVGKey owner = db.CreateSegment("/owner");
        ZVGKey fresh = 0;
        {
            ZVGOpenSegment o(db, owner);
            db.SetTextFont("size = 1 oru");
            fresh = db.CreateSegment("");
        }
        if (c.lookFirst) {
            EXPECT_FALSE(db.Extents(fresh));
        }
        {
            ZVGOpenSegment o(db, fresh);
            if (c.line) {
                db.InsertLine(-2, -3, 0, 4, 1, 0);
                db.InsertLine(0, 0, -1, 1, 7, 2);
            }
            if (c.text) db.InsertText({5, 5, 0}, "abc");
        }
        auto same = [&](const char* step) {
            SCOPED_TRACE(step);
            const auto cached = db.Extents(fresh), exact = db.ExactExtents(fresh);
            ASSERT_EQ(cached.has_value(), exact.has_value());
            if (!cached) return;
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(cached->min[a], exact->min[a]);
                EXPECT_EQ(cached->max[a], exact->max[a]);
            }
        };
        same("inserted");
        {
            ZVGOpenSegment o(db, owner);
            db.SetTextFont("size = 3 oru");
        }
        same("the text size changed above");
        if (c.line && !c.text) {
            EXPECT_EQ(db.Extents(fresh)->max[1], 7.0);
        }
    }
}

// The drawn extents of a segment's lines through the axes a fit looks along are the box of their
// points through those axes: for views from a side (boxes go to boxes) and turned views, asked in
// any order, with lines added between the asks, and through axes that carry some points past the
// stored precision (those are left out).
TEST(ZVGraphicsDBPick, DrawnExtentsThroughAxesInAnyOrder)
{
    ZVGraphicsDB db;
    const ZVGKey seg = db.CreateSegment("/m");
    std::vector<ZVGPoint> points;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-50.0f, 50.0f);
    auto addLines = [&](int n) {
        ZVGOpenSegment o(db, seg);
        for (int i = 0; i < n; ++i) {
            const ZVGPoint a{u(rng), u(rng), u(rng)}, b{u(rng), u(rng), u(rng)};
            db.InsertLine(a, b);
            points.push_back(a);
            points.push_back(b);
        }
    };
    const ZVGMatrix top, side = ZVGMatrix::Rotation(90, 0, 0) * ZVGMatrix::Translation(3, -2, 1),
                         turned = ZVGMatrix::Rotation(20, 0, 30), huge = ZVGMatrix::Scaling(1e37, 1, 1);
    const struct {
        const char* name;
        const ZVGMatrix* axes;
        int added;  // lines inserted before asking
    } steps[] = {{"from the top", &top, 40},   {"past the precision", &huge, 0}, {"from the side", &side, 2},
                 {"turned", &turned, 0},       {"more, turned", &turned, 5},     {"more, the top", &top, 5},
                 {"the side again", &side, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        addLines(step.added);
        ZVGBox want;
        for (const ZVGPoint& p : points) {
            const ZVGMatrix& m = *step.axes;
            double q[3];
            for (int r = 0; r < 3; ++r)
                q[r] = m.At(r, 0) * p.x + m.At(r, 1) * p.y + m.At(r, 2) * p.z + m.At(r, 3);
            if (std::fabs(q[0]) <= FLT_MAX && std::fabs(q[1]) <= FLT_MAX && std::fabs(q[2]) <= FLT_MAX)
                want.Add(q[0], q[1], q[2]);
        }
        const std::optional<ZVGBox> got = db.OwnDrawnExtents(seg, *step.axes, zvg::kLineBit);
        ASSERT_TRUE(got && !got->Empty());
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(got->min[a], want.min[a], 1e-6 * std::max(1.0, std::fabs(want.min[a])));
            EXPECT_NEAR(got->max[a], want.max[a], 1e-6 * std::max(1.0, std::fabs(want.max[a])));
        }
    }
}

// A text shown through an include takes its size from the includer, not from the owners of the
// segment that holds it, which is what the pick index measured it with: a note drawn large by a
// drawing view is picked on all its letters, however deep the include lies below the picked
// segment and whatever else lies beside it; and only on them.
TEST(ZVGraphicsDBPick, TextsThroughAnIncludeArePickedAtTheIncludersSize)
{
    ZVGraphicsDB db;
    ZVGKey text = kZVGNoKey, include = kZVGNoKey;
    {
        ZVGOpenSegment note(db, "?Include Library/note");
        ZVGOpenSegment letters(db, "letters");
        text = db.InsertText({3, 3, 0}, "ABCD");  // 2.4 by 1 as its owners draw it, 7.2 by 3 below
    }
    {
        ZVGOpenSegment lines(db, "/sheet/lines");  // beside the view, so that the indexes cull
        for (int i = 0; i < 50; ++i) db.InsertLine(-20.0f + float(i) * 0.1f, -20, 0, -20.0f + float(i) * 0.1f, -19, 0);
    }
    {
        ZVGOpenSegment view(db, "/sheet/views/front");
        db.SetTextFont("size = 3 oru");
        ZVGOpenSegment shown(db, "");
        include = db.IncludeSegment("?Include Library/note");
    }
    // Looking down at (6, 4) over a field of 20: window unit 1 = 10 world.
    auto query = [](ZVGPickQuery::Kind kind, std::vector<std::pair<double, double>> at) {
        ZVGPickQuery q;
        q.kind = kind;
        q.camera.position = {6, 4, 10};
        q.camera.target = {6, 4, 0};
        q.camera.fieldWidth = q.camera.fieldHeight = 20;
        for (auto& [x, y] : at) q.region.push_back({(x - 6) / 10, (y - 4) / 10});
        q.proximity = 0.0001;
        return q;
    };
    struct Case {
        const char* what;
        double x, y;
        bool hit;
    };
    const Case cases[] = {
        {"by the anchor", 3.5, 3.5, true},
        {"on the last letter", 9.5, 5.5, true},
        {"above the letters", 9.5, 6.5, false},
        {"past the end", 10.8, 4, false},
    };
    for (int pass = 0; pass < 2; ++pass)  // the second pick uses the indexes the first one built
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (pass ? ", again" : ""));
            const std::vector<ZVGPickHit> hits =
                db.Pick(db.FindSegment("/sheet"), query(ZVGPickQuery::Kind::Point, {{c.x, c.y}}));
            ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
            if (!c.hit) continue;
            EXPECT_EQ(hits[0].geometry, text);
            EXPECT_NE(std::find(hits[0].path.begin(), hits[0].path.end(), include), hits[0].path.end());
        }
    EXPECT_EQ(HitKeys(db.Pick(db.FindSegment("/sheet"), query(ZVGPickQuery::Kind::Window, {{9, 5}, {9.8, 5.8}}))),
              std::vector<ZVGKey>{text});
}

// A segment's lines all highlighted at once and let go again (its whole list moved into a child
// segment and back), with what may happen while they are away: the picks after find what testing
// every item finds, in the order they came before, and a line edited, renumbered, deleted or joined
// by others meanwhile is picked as it is now, never as its segment's pick index last knew it.
TEST(ZVGraphicsDBPick, LinesHighlightedAndLetGoPickAsBeforeWhateverHappenedMeanwhile)
{
    enum class Away { Nothing, Picked, Edited, Renumbered, Deleted, JoinedThere, JoinedHere, ChildAdded, Twice };
    const std::pair<Away, const char*> cases[] = {
        {Away::Nothing, "nothing"},          {Away::Picked, "picked while away"},
        {Away::Edited, "a line edited"},     {Away::Renumbered, "a line renumbered"},
        {Away::Deleted, "a line deleted"},   {Away::JoinedThere, "a line added among them"},
        {Away::JoinedHere, "a line added at home"}, {Away::ChildAdded, "a segment added at home"},
        {Away::Twice, "two rounds"},
    };
    for (const auto& [away, name] : cases) {
        SCOPED_TRACE(name);
        ZVGraphicsDB db;
        std::mt19937 rng(11);
        std::uniform_real_distribution<float> u(-4.5f, 4.5f);
        const ZVGKey lines = db.CreateSegment("/model/lines");
        const ZVGKey highlight = db.CreateSegment("/model/lines/highlight");
        std::vector<ZVGKey> keys;
        {
            ZVGOpenSegment o(db, lines);
            for (int i = 0; i < 300; ++i) {
                const ZVGPoint a{u(rng), u(rng), 0};
                keys.push_back(db.InsertLine(a, a + ZVGPoint{u(rng) * 0.1f, u(rng) * 0.1f, 0}));
            }
        }
        // The same picks before and after: points, windows, and a window's lean hits as walked.
        std::vector<ZVGPickQuery> queries;
        for (int k = 0; k < 12; ++k) {
            ZVGPickQuery q = PointQuery(u(rng), u(rng), 0.03);
            queries.push_back(q);
            q.kind = ZVGPickQuery::Kind::Window;
            q.region.push_back({q.region[0].first + 0.3, q.region[0].second + 0.3});
            queries.push_back(q);
        }
        ZVGPickQuery all = PointQuery(-4.9, -4.9);
        all.kind = ZVGPickQuery::Kind::Window;
        all.region.push_back({4.9 / 5.0, 4.9 / 5.0});
        all.ordered = false;
        auto picked = [&] {
            std::vector<std::vector<std::pair<ZVGKey, std::vector<ZVGKey>>>> out;
            for (const ZVGPickQuery& q : queries) {
                std::vector<std::pair<ZVGKey, std::vector<ZVGKey>>> hits;
                for (const ZVGPickHit& h : db.Pick(db.RootKey(), q)) hits.push_back({h.geometry, h.path.keys()});
                out.push_back(std::move(hits));
            }
            std::vector<std::pair<ZVGKey, std::vector<ZVGKey>>> lean;
            const ZVGAreaHits hits = ZVGPickAreaLean(db, db.RootKey(), all);
            for (std::size_t i = 0; i < hits.size(); ++i) lean.push_back({hits.hits[i].geometry, hits.Path(i).keys()});
            out.push_back(std::move(lean));
            return out;
        };
        const auto before = picked();
        ASSERT_EQ(before.back().size(), keys.size());
        const int rounds = away == Away::Twice ? 2 : 1;
        ZVGKey changed = kZVGNoKey;
        ZVGPoint changedAt{}, oldAt{};
        for (int round = 0; round < rounds; ++round) {
            std::vector<ZVGKey> many = keys;
            std::shuffle(many.begin(), many.end(), rng);
            ASSERT_TRUE(db.MoveManyByKey(many, highlight));
            switch (away) {
            case Away::Picked:
                ExpectPicksAsTheLinearScan(db, rng, u, 5, 0.3, {lines, highlight});
                break;
            case Away::Edited:
                changed = keys[7];
                oldAt = db.Geometry(changed)->points[0];
                changedAt = {3.9f, -4.2f, 0};
                ASSERT_TRUE(db.EditGeometryPoints(changed, {changedAt, changedAt + ZVGPoint{0.05f, 0, 0}}));
                break;
            case Away::Renumbered:
                changed = db.RenumberKey(keys[7], 4242, true);
                ASSERT_EQ(changed, 4242);
                keys[7] = changed;
                break;
            case Away::Deleted:
                db.DeleteByKey(keys[7]);
                keys.erase(keys.begin() + 7);
                break;
            case Away::JoinedThere: {
                ZVGOpenSegment o(db, highlight);
                changedAt = {-4.3f, 4.1f, 0};
                changed = db.InsertLine(changedAt, changedAt + ZVGPoint{0.05f, 0, 0});
                keys.push_back(changed);
                break;
            }
            case Away::JoinedHere: {
                ZVGOpenSegment o(db, lines);
                changedAt = {-4.3f, 4.1f, 0};
                changed = db.InsertLine(changedAt, changedAt + ZVGPoint{0.05f, 0, 0});
                break;
            }
            case Away::ChildAdded: {
                ZVGOpenSegment o(db, lines);
                ZVGOpenSegment c(db, "more");
                changedAt = {-4.3f, 4.1f, 0};
                changed = db.InsertLine(changedAt, changedAt + ZVGPoint{0.05f, 0, 0});
                break;
            }
            default: break;
            }
            ASSERT_TRUE(db.MoveManyByKey(keys, lines));
            for (const ZVGKey key : keys) EXPECT_EQ(db.ShowOwner(key), lines) << key;
        }
        ExpectPicksAsTheLinearScan(db, rng, u, 20, 0.3, {lines, highlight});
        if (away == Away::Nothing || away == Away::Picked || away == Away::Twice) {
            EXPECT_EQ(picked(), before);
        }
        if (changed != kZVGNoKey && away != Away::Renumbered) {
            const auto hits = HitKeys(db.Pick(db.RootKey(), PointQuery(changedAt.x + 0.025, changedAt.y, 0.01)));
            EXPECT_NE(std::find(hits.begin(), hits.end(), changed), hits.end());
        }
        if (away == Away::Edited) {
            // Nothing of it is left where it was.
            const ZVGPickQuery q = PointQuery(oldAt.x, oldAt.y, 0.01);
            const auto hits = HitKeys(db.Pick(db.RootKey(), q));
            EXPECT_EQ(std::find(hits.begin(), hits.end(), changed), hits.end());
            EXPECT_EQ(KeysAndDistances(db.Pick(db.RootKey(), q)), KeysAndDistances(db.PickLinear(db.RootKey(), q)));
        }
        if (away == Away::Renumbered) {
            const auto lean = picked().back();
            EXPECT_EQ(std::count_if(lean.begin(), lean.end(), [&](const auto& h) { return h.first == changed; }), 1);
        }
        // One line highlighted by itself afterwards is picked once, in the highlight.
        ASSERT_EQ(db.MoveByKey(keys[3], highlight), keys[3]);
        const ZVGPoint at = db.Geometry(keys[3])->points[0];
        std::vector<ZVGPickHit> hits = db.Pick(db.RootKey(), PointQuery(at.x, at.y, 0.01));
        std::erase_if(hits, [&](const ZVGPickHit& h) { return h.geometry != keys[3]; });
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_EQ(hits[0].path.keys().back(), highlight);
        ExpectPicksAsTheLinearScan(db, rng, u, 10, 0.3, {lines, highlight});
    }
}
