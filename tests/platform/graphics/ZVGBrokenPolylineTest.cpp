// A polyline in pieces (the strokes of a stroked text line under one key) draws, picks and reaches
// the drawing callbacks exactly as the same strokes inserted one polyline each.
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Three strokes: an open zigzag, a closed triangle, a single segment, with gaps between them.
const std::vector<std::vector<ZVGPoint>> kStrokes = {
    {{-1.8f, -1.5f, 0}, {-1.2f, 0.5f, 0}, {-0.6f, -1.5f, 0}},
    {{0, 0, 0}, {1, 0, 0}, {0.5f, 1.2f, 0}, {0, 0, 0}},
    {{1.4f, -1.6f, 0}, {1.4f, 1.6f, 0}},
};

// The 4 by 4 field spans -2 to 2 on both axes, so the strokes, which reach 1.8 at most, fit
// inside. On the 200 pixel pictures below, one world unit is 50 pixels.
ZVGCamera BrokenTopCamera() {
    ZVGCamera c;
    c.position = {0, 0, 10};
    c.target = {0, 0, 0};
    c.fieldWidth = c.fieldHeight = 4;
    return c;
}

// The strokes in a segment "/m", as one broken polyline or as one polyline each, dashed and wide
// so that where each piece starts and ends shows.
ZVGKey Build(ZVGraphicsDB& db, bool broken, std::vector<ZVGKey>& keys) {
    ZVGOpenSegment o(db, "/m");
    db.SetColor("lines = red");
    db.SetLinePattern("- -");
    db.SetLineWeight(3);
    if (broken) {
        // The strokes are joined end to end into 9 points, and only the counts 3, 4, 2 tell where
        // one stops and the next starts. Their order must match the order of the points.
        std::vector<ZVGPoint> all;
        std::vector<int> counts;
        for (const auto& s : kStrokes) {
            all.insert(all.end(), s.begin(), s.end());
            counts.push_back(static_cast<int>(s.size()));
        }
        keys.push_back(db.InsertBrokenPolyline(all, counts));
    } else {
        for (const auto& s : kStrokes) keys.push_back(db.InsertPolyline(s));
    }
    return o.Key();
}

QImage Software(const ZVGraphicsDB& db, ZVGKey root) {
    ZVGSoftwareRenderer r(200, 200);
    EXPECT_TRUE(r.Render(db, root, BrokenTopCamera()));
    return r.Image();
}

// Writes the segment as SVG and draws the file back with Qt. A failed write gives a null image,
// which callers must check for, since two null images compare equal.
QImage BrokenSvgBack(const ZVGraphicsDB& db, ZVGKey root) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.svg");
    if (!ZVGPictureWriter::WriteSvg(db, root, BrokenTopCamera(), 200, 200, path)) return {};
    QSvgRenderer svg(path);
    QImage img(200, 200, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so without the fill the comparison and the count of
    // coloured pixels would depend on leftover memory.
    img.fill(Qt::white);
    QPainter p(&img);
    svg.render(&p);
    return img;
}

// Counts the pixels that are not pure white; the mask drops the alpha byte. The tests use it to
// show that two equal pictures are not merely both blank.
int Coloured(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

}  // namespace

TEST(ZVGBrokenPolyline, DrawsAsItsPiecesInEveryPicture) {
    ZVGraphicsDB apart, together;
    std::vector<ZVGKey> apartKeys, togetherKeys;
    const ZVGKey a = Build(apart, false, apartKeys), t = Build(together, true, togetherKeys);
    // Three strokes must yield a single key. Both checks stop the test on failure, because the key
    // is the subject of all that follows.
    ASSERT_EQ(togetherKeys.size(), 1u);
    ASSERT_NE(togetherKeys[0], kZVGFailed);

    const QImage softApart = Software(apart, a), softTogether = Software(together, t);
    EXPECT_GT(Coloured(softApart), 200);
    EXPECT_EQ(softApart, softTogether);
    const QImage svgApart = BrokenSvgBack(apart, a), svgTogether = BrokenSvgBack(together, t);
    ASSERT_FALSE(svgApart.isNull());
    EXPECT_GT(Coloured(svgApart), 200);
    EXPECT_EQ(svgApart, svgTogether);
    // The rightmost point, x = 1.4, belongs to the last stroke. A box that took in the first piece
    // alone would end at -0.6.
    EXPECT_EQ(apart.ExactExtents(a)->max[0], together.ExactExtents(t)->max[0]);
}

TEST(ZVGBrokenPolyline, CallbacksSeeEachPieceAndMayThinOrDropIt) {
    ZVGraphicsDB db;
    std::vector<size_t> seen;
    db.DefineCallbackName("Pieces", [&](ZVGCallbackContext& ctx) {
        // The size is noted before anything is dropped or shortened, so seen holds the pieces as
        // they arrive: 3, 4, 2.
        seen.push_back(ctx.points->size());
        if (ctx.points->size() == 2) return false;  // drops the single segment
        // This edits the piece in place, after the size test above: the zigzag goes from 3 points
        // to 2 and is still drawn, the triangle from 4 to 3.
        ctx.points->pop_back();                     // and shortens the others
        return true;
    });
    std::vector<ZVGKey> keys;
    const ZVGKey m = Build(db, true, keys);
    {
        ZVGOpenSegment o(db, m);
        db.SetCallback("draw 3d polyline = Pieces");
    }
    struct Sink : ZVGDrawSink {
        std::vector<std::vector<ZVGPoint>> drawn;
        void Draw(const ZVGGeometry& g, const ZVGRendition&, const std::vector<ZVGPoint>* points,
                  ZVGDrawPart) override {
            // A null pointer stands for the geometry's own points; otherwise the points passed in
            // are the ones to draw, here a piece as the callback left it.
            drawn.push_back(points ? *points : g.points);
        }
    } sink;
    db.Walk(m, nullptr, sink);
    EXPECT_EQ(seen, (std::vector<size_t>{3, 4, 2}));
    ASSERT_EQ(sink.drawn.size(), 2u);
    EXPECT_EQ(sink.drawn[0], (std::vector<ZVGPoint>{kStrokes[0][0], kStrokes[0][1]}));
    EXPECT_EQ(sink.drawn[1].size(), 3u);
}

TEST(ZVGBrokenPolyline, PicksOnItsPiecesOnlyAndRefusesBadCounts) {
    ZVGraphicsDB apart, together;
    std::vector<ZVGKey> apartKeys, togetherKeys;
    const ZVGKey a = Build(apart, false, apartKeys), t = Build(together, true, togetherKeys);
    struct Case {
        const char* what;
        double x, y;  // world
        int stroke;   // -1: nothing
    };
    // Hits are tried at the midpoint of a side: (-1.5, -0.5) lies halfway from (-1.8, -1.5) to
    // (-1.2, 0.5). The first gap point is halfway along the line that would join the zigzag's end
    // to the triangle's start if the pieces ran together.
    const Case cases[] = {
        {"on the zigzag", -1.5, -0.5, 0},
        {"on the triangle's closing side", 0.25, 0.6, 1},
        {"on the single segment", 1.4, 1.0, 2},
        {"across the gap from the zigzag's end to the triangle", -0.3, -0.75, -1},
        {"across the gap from the triangle to the segment", 1.2, 0.6, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVGPickQuery q;
        q.camera = BrokenTopCamera();
        // The region is in window coordinates from -1 to 1, so world values are divided by half
        // the field width: x = 1.4 becomes 0.7.
        q.region = {{c.x / 2, c.y / 2}};
        q.proximity = 0.01;
        const auto hitsApart = apart.Pick(a, q), hitsTogether = together.Pick(t, q);
        ASSERT_EQ(hitsApart.size(), c.stroke < 0 ? 0u : 1u);
        ASSERT_EQ(hitsTogether.size(), hitsApart.size());
        if (c.stroke < 0) continue;
        // Apart, the hit names the stroke's own polyline; together, the one shared key answers for
        // whichever piece was hit.
        EXPECT_EQ(hitsApart[0].geometry, apartKeys[c.stroke]);
        EXPECT_EQ(hitsTogether[0].geometry, togetherKeys[0]);
        EXPECT_DOUBLE_EQ(hitsTogether[0].distance, hitsApart[0].distance);
    }

    // Counts that do not divide the points into pieces of two or more are refused.
    std::vector<ZVGErrorReport> reports;
    together.SetErrorHandler([&](const ZVGErrorReport& r) { reports.push_back(r); });
    {
        ZVGOpenSegment o(together, t);
        const std::vector<ZVGPoint> five(5, ZVGPoint{0, 0, 0});
        // Each list breaks the rule differently for five points: 2 + 2 leaves one over, 4 + 1 adds
        // up but has a piece of one point, and the empty list covers none.
        for (const std::vector<int>& counts :
             {std::vector<int>{2, 2}, std::vector<int>{4, 1}, std::vector<int>{}})
            EXPECT_EQ(together.InsertBrokenPolyline(five, counts), kZVGFailed);
    }
    EXPECT_EQ(reports.size(), 3u);
    // The refused calls must leave nothing behind: only the polyline from Build remains, with its
    // pieces unchanged.
    EXPECT_EQ(together.ShowContents(t, "polyline").size(), 1u);
    EXPECT_NE(together.Dump(t).find("pieces 3 4 2"), std::string::npos);

    // New points make it one unbroken polyline.
    ASSERT_TRUE(together.EditGeometryPoints(togetherKeys[0], {{-1, -1, 0}, {1, 1, 0}, {1, -1, 0}}));
    // The old counts add up to 9 and cannot describe 3 points, so the edit has to discard them
    // along with the old points.
    EXPECT_FALSE(together.Geometry(togetherKeys[0])->Broken());
    EXPECT_EQ(together.Geometry(togetherKeys[0])->Outline().size(), 1u);
}
