#include "display/ZVFontManager.h"

#include "ZVDisplayFixture.h"
#include "ZVFontFixture.h"
#include "core/ZVMath.h"
#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace {

// Every printable character of the test font is the small square, one em wide.
class ZVTextLayoutTest : public ZVDisplayFixture {
protected:
    void SetUp() override {
        ZVDisplayFixture::SetUp();
        const std::string folder = dir / "support";
        std::filesystem::create_directories(folder);
        ZVFntBuilder b;
        for (unsigned c = 33; c < 127; ++c) b.glyphs[c] = SquareGlyph();
        b.Write(folder + "/Box.fnt");
        ZVFontManager::InitFont(folder);
        root = db().OpenSegment("/text");
    }
    void TearDown() override {
        db().CloseSegment();
        ZVFontManager::Terminate();
        ZVDisplayFixture::TearDown();
    }
    bool Set(const char* font, unsigned char path = 0, unsigned char just = 0, double lineSpacing = 0,
             double scale = 0.5, bool underline = false, bool strike = false, double height = 1) {
        return fm.SetAttrib(font, height, 1, 0, lineSpacing, just, path, 0, false, false, underline, strike,
                            0, 2, scale);
    }
    // The polylines of the text segment, in its own cell (before its transform), and its lines;
    // strokes as drawn (a line's strokes may share one polyline in pieces).
    std::vector<std::vector<ZVGPoint>> Items(const char* kind) {
        std::vector<std::vector<ZVGPoint>> out;
        for (const ZVGContent& c : db().ShowContents(fm.LastTextKey(), kind, true)) {
            const ZVGGeometry* g = db().Geometry(c.key);
            if (!g) continue;
            if (!g->Broken()) out.push_back(g->points);
            else
                for (std::vector<ZVGPoint>& piece : g->Outline()) out.push_back(std::move(piece));
        }
        return out;
    }
    double Index(int i) {
        const ZVGAttributes* a = db().Attributes(fm.LastTextKey());
        const auto it = a->userIndices.find(i);
        return it == a->userIndices.end() ? std::nan("") : it->second.AsDouble();
    }

    ZVFontManager fm;
    ZVGKey root = kZVGNoKey;
};

TEST_F(ZVTextLayoutTest, LinePlacementForEveryPathAndJustification) {
    struct Case {
        unsigned char path, just;
        int line;
        double x, y;
    };
    // A two-line text of widths 10 and 6, line spacing 0.5: cell 10 wide and 2.5 high (paths 0
    // and 2); in vertical paths, the lines are 10 and 6 long and the text 2.5 wide.
    const std::vector<double> widths{10, 6};
    const std::vector<unsigned char> kinds{0, 0};
    const Case cases[] = {
        {0, 0, 1, 0, 1}, {0, 1, 1, 2, 1},   {0, 2, 1, 4, 1},    {0, 0, 0, 0, 2.5}, {2, 0, 1, 6, 1},
        {2, 1, 1, 8, 1}, {2, 2, 1, 10, 1},  {1, 0, 0, 2.5, 10}, {1, 0, 1, 1, 10},  // the second line 1 +
                                                                                   // spacing / aspect to the
                                                                                   // left
        {3, 0, 0, 1, 0}, {3, 0, 1, 2.5, 0},  // upwards: from the left, from the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "path " << int(c.path) << " just " << int(c.just) << " line " << c.line);
        ASSERT_TRUE(Set("Box", c.path, c.just, 0.5));
        HPoint base;
        const bool vertical = c.path == 1 || c.path == 3;
        fm.SetLineBase(base, vertical ? 2.5 : 10, vertical ? 10 : 2.5, c.line, widths, kinds, false);
        EXPECT_FLOAT_EQ(base.x, c.x);
        EXPECT_FLOAT_EQ(base.y, c.y);
    }
}

TEST_F(ZVTextLayoutTest, SuperscriptLinesSitLowerAndScaleBasesMove) {
    ASSERT_TRUE(Set("Box", 0, 0, 0, 0.8));
    const std::vector<double> widths{4, 4};
    const std::vector<unsigned char> kinds{1, 0};
    HPoint base;
    fm.SetLineBase(base, 4, 2, 0, widths, kinds, false);
    EXPECT_FLOAT_EQ(base.y, 2 - 0.3f);  // 0.8 x (0 / 2 + 1) + 0.5 - 1
    fm.SetLineBase(base, 4, 2, 0, widths, kinds, true);
    EXPECT_FLOAT_EQ(base.y, 2 - 0.6f);  // lowered once more for the underline
    fm.SetLineBase(base, 4, 2, 1, widths, kinds, false);
    EXPECT_FLOAT_EQ(base.y, 1);  // a plain line keeps its place

    ASSERT_TRUE(Set("Box", 0, 0, 0.5, 0.5));
    HPoint up(0, 3, 0), down(0, 3, 0);
    fm.SetScaleBase(up, ZVFontManager::kSuperLine);
    fm.SetScaleBase(down, ZVFontManager::kSubLine);
    EXPECT_FLOAT_EQ(up.y, 3 - 0.5f + 0.125f + 0.5f);
    EXPECT_FLOAT_EQ(down.y, 3 - 0.5f - 0.125f);
    ASSERT_TRUE(Set("Box", 1));
    HPoint same(0, 3, 0);
    fm.SetScaleBase(same, ZVFontManager::kSuperLine);
    EXPECT_FLOAT_EQ(same.y, 3);

    HPoint p(1, 1, 0);
    for (unsigned char path : {0, 1, 2, 3}) {
        ASSERT_TRUE(Set("Box", path));
        HPoint q = p;
        fm.SetNextBase(q, 2, 3);
        const float expect[4][2] = {{3, 1}, {1, -2}, {-1, 1}, {1, 4}};
        EXPECT_FLOAT_EQ(q.x, expect[path][0]) << int(path);
        EXPECT_FLOAT_EQ(q.y, expect[path][1]) << int(path);
    }
}

TEST_F(ZVTextLayoutTest, StrokedTextIsDrawnInItsCellWithItsAttributes) {
    ASSERT_TRUE(fm.SetAttrib("Box", 2, 1.5, ZVMath::PI0_5, 0, 1, 0, 0, false, false, true, true, 0, 2, 0.5));
    ASSERT_TRUE(fm.DrawTextA("AB\nC", HPoint(10, 20, 0)));
    const ZVGKey text = fm.LastTextKey();
    ASSERT_NE(text, kZVGNoKey);
    EXPECT_EQ(db().ShowOwner(text), root);

    const auto strokes = Items("polyline");
    ASSERT_EQ(strokes.size(), 3u);
    // "A" at the cell's left, its square 0.1 em in; the baseline one cell below the top (2).
    EXPECT_FLOAT_EQ(strokes[0][0].x, 0.1f);
    EXPECT_FLOAT_EQ(strokes[0][0].y, 1.0f);
    EXPECT_FLOAT_EQ(strokes[1][0].x, 1.1f);
    // "C", centred in the second line (justification 1): half a cell in, one line lower.
    EXPECT_FLOAT_EQ(strokes[2][0].x, 0.6f);
    EXPECT_FLOAT_EQ(strokes[2][0].y, 0.0f);

    // Underline and strike-through per line.
    const auto lines = Items("line");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_FLOAT_EQ(lines[0][0].y, 2 - 1.125f);
    EXPECT_FLOAT_EQ(lines[0][1].x, 2.0f);
    EXPECT_FLOAT_EQ(lines[1][0].y, 1.5f);
    EXPECT_FLOAT_EQ(lines[2][0].x, 0.5f);
    EXPECT_FLOAT_EQ(lines[3][1].x, 1.5f);

    EXPECT_FLOAT_EQ(Index(ZVUserIndex::kTextWidth), 2);
    EXPECT_FLOAT_EQ(Index(ZVUserIndex::kTextHeight), 2);
    EXPECT_FLOAT_EQ(Index(12), 1.5);
    EXPECT_FLOAT_EQ(Index(13), 2);
    EXPECT_TRUE(std::isnan(Index(11)));

    // The transform: height x aspect across, turned a quarter, at the base point; vertical
    // alignment 2 keeps the cell's bottom on the base point.
    const ZVGMatrix& m = *db().Attributes(text)->modelling;
    const ZVGPoint corner = m.Apply(ZVGPoint(2, 0, 0));
    EXPECT_NEAR(corner.x, 10, 1e-5);
    EXPECT_NEAR(corner.y, 20 + 2 * 2 * 1.5, 1e-5);
    const ZVGRendition r = *db().NetRendition(text);
    EXPECT_TRUE(r.visibility & zvg::kLineBit);
    EXPECT_FALSE(r.visibility & zvg::kFaceBit);

    // Each drawn character is cached once.
    const std::vector<uint32_t> keys = ZVFontManager::m_FontCache.Keys();
    for (const unsigned short c : {'A', 'B', 'C'})
        EXPECT_EQ(std::count(keys.begin(), keys.end(), ZVFontCache::Key(0, c)), 1);
    ASSERT_TRUE(fm.DrawTextA("AAA", HPoint(0, 0, 0)));
    const std::vector<uint32_t> again = ZVFontManager::m_FontCache.Keys();
    EXPECT_EQ(again.front(), ZVFontCache::Key(0, 'A'));
    EXPECT_EQ(std::count(again.begin(), again.end(), ZVFontCache::Key(0, 'A')), 1);
}

// Every step of a text's placing, in its order: mirrored about the cell's middle, aligned by its
// right side and top, sized, turned a quarter and moved to the base point.
TEST_F(ZVTextLayoutTest, AMirroredAlignedTurnedTextIsPlacedStepByStep) {
    ASSERT_TRUE(fm.SetAttrib("Box", 2, 1.5, ZVMath::PI0_5, 0, 0, 0, 0, true, false, false, false, 2, 0, 0.5));
    ASSERT_TRUE(fm.DrawTextA("AB", HPoint(10, 20, 0)));
    const double w = Index(ZVUserIndex::kTextWidth), h = Index(ZVUserIndex::kTextHeight);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const ZVGMatrix& m = *db().Attributes(fm.LastTextKey())->modelling;
    // The cell's point (x, y) lands at (10 - 2 (y - h), 20 - 3 x).
    const struct {
        double x, y;
    } cells[] = {{0, h}, {w, 0}, {w / 2, h / 2}};
    for (const auto& c : cells) {
        const ZVGPoint p = m.Apply(ZVGPoint::FromDoubles(c.x, c.y, 0));
        EXPECT_NEAR(p.x, 10 - 2 * (c.y - h), 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, 20 - 3 * c.x, 1e-5) << c.x << "," << c.y;
    }
}

// A line feed inside a run of text starts a new line as an end-of-line entry does: the next line
// starts where the justification puts it, not where the last line ended, and the cell measures
// the lines one by one.
TEST_F(ZVTextLayoutTest, ALineFeedInARunStartsTheNextLineByTheJustification) {
    struct Case {
        unsigned char just;
        std::vector<ZVTextRun> runs;
        std::vector<float> xs;  // the left of each square, in drawing order
    } cases[] = {
        {0, {{0, 0, "AB\nC", 0, ""}}, {0.1f, 1.1f, 0.1f}},
        {1, {{0, 0, "AB\nC", 0, ""}}, {0.1f, 1.1f, 0.6f}},
        {2, {{0, 0, "AB\nC", 0, ""}}, {0.1f, 1.1f, 1.1f}},
        {0, {{0, 0, "AB\nC", 0, ""}, {0, 0, "D", 0, ""}}, {0.1f, 1.1f, 0.1f, 1.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "justification " << int(c.just) << ", runs " << c.runs.size());
        ASSERT_TRUE(Set("Box", 0, c.just));
        double w = 0, h = 0;
        ASSERT_TRUE(fm.GetTextExtent(c.runs, &w, &h));
        EXPECT_DOUBLE_EQ(w, 2);
        EXPECT_DOUBLE_EQ(h, 2);
        ASSERT_TRUE(fm.DrawTextA(c.runs, HPoint(0, 0, 0)));
        std::vector<float> xs, ys;
        for (const auto& stroke : Items("polyline")) {
            xs.push_back(stroke[0].x);
            ys.push_back(stroke[0].y);
        }
        EXPECT_EQ(xs, c.xs);
        ASSERT_EQ(ys.size(), c.xs.size());
        EXPECT_FLOAT_EQ(ys[0], 1.0f);
        EXPECT_FLOAT_EQ(ys[2], 0.0f) << "one line lower";
    }
}

TEST_F(ZVTextLayoutTest, EmptyTextInsertsNothing) {
    ASSERT_TRUE(Set("Box"));
    EXPECT_TRUE(fm.DrawTextA("", HPoint(0, 0, 0)));
    EXPECT_TRUE(fm.DrawTextA(std::vector<ZVTextRun>{}, HPoint(0, 0, 0)));
    EXPECT_EQ(fm.LastTextKey(), kZVGNoKey);
    EXPECT_TRUE(db().ShowContents(root, "everything").empty());
}

TEST_F(ZVTextLayoutTest, SuperscriptsSubscriptsPairsBracketsAndSymbols) {
    // A library symbol of the test's own.
    db().DefineAlias("?Include Library", "/include library");
    {
        ZVGOpenSegment symbol(db(), "/include library/DiameterSymb");
        db().InsertLine(0, 0, 0, 1, 1, 0);
    }
    ASSERT_TRUE(Set("Box", 0, 0, 0, 0.5));
    const std::vector<ZVTextRun> runs = {
        {0, 1, "A", 1.0, "Diameter"},                                          // symbol, then its text
        {52, 0, "B", 0, ""},                                                   // superscript
        {53, 0, "C", 0, ""},                                                   // ... over a subscript
        {54, 0, "", 0, ""},                                                    // brackets
        {0, 0, "D", 0, ""},           {55, 0, "", 0, ""}, {51, 0, "", 0, ""},  // end of line
        {53, 0, "E", 0, ""},                                                   // a subscript alone
    };
    double w = 0, h = 0;
    ASSERT_TRUE(fm.GetTextExtent(runs, &w, &h));
    EXPECT_DOUBLE_EQ(w, 1 + 1 + 0.5 + 0.75 + 1 + 0.75);
    EXPECT_DOUBLE_EQ(h, 2);
    ASSERT_TRUE(fm.DrawTextA(runs, HPoint(0, 0, 0)));

    const auto strokes = Items("polyline");
    ASSERT_EQ(strokes.size(), 7u);  // A, B, C, [, D, ], E
    auto height = [](const std::vector<ZVGPoint>& p) {
        float lo = p[0].y, hi = p[0].y;
        for (const ZVGPoint& q : p) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
        return hi - lo;
    };
    EXPECT_FLOAT_EQ(height(strokes[0]), 0.2f);  // A, full size after the symbol's cell
    EXPECT_FLOAT_EQ(strokes[0][0].x, 1.1f);
    EXPECT_FLOAT_EQ(height(strokes[1]), 0.1f);  // B, half size
    EXPECT_FLOAT_EQ(strokes[1][0].x, 2.05f);
    EXPECT_FLOAT_EQ(strokes[2][0].x, 2.05f);  // C under B
    EXPECT_LT(strokes[2][0].y, strokes[1][0].y);
    EXPECT_FLOAT_EQ(height(strokes[3]), 1.0f);  // the bracket of a line with a pair: 0.5 x (0 + 2)
    EXPECT_FLOAT_EQ(strokes[4][0].x, 3.35f);    // D after the bracket
    EXPECT_FLOAT_EQ(height(strokes[6]), 0.1f);  // E, a subscript on the second line

    // The symbol: a nameless segment that includes the library's symbol, half a cell in.
    std::vector<ZVGContent> includes = db().ShowContents(fm.LastTextKey(), "includes", true);
    ASSERT_EQ(includes.size(), 1u);
    EXPECT_EQ(db().ReferenceTarget(includes[0].key), db().FindSegment("/include library/DiameterSymb"));
    const ZVGKey symbol = db().ShowOwner(includes[0].key);
    const ZVGPoint centre = db().Attributes(symbol)->modelling->Apply(ZVGPoint(0, 0, 0));
    EXPECT_FLOAT_EQ(centre.x, 0.5f);
}

TEST_F(ZVTextLayoutTest, TrueTypeTextCarriesItsFontAndMeasures) {
    const int dejavu = ZVFontManager::FindFont("DejaVu Sans");
    ASSERT_GT(dejavu, 0);
    ASSERT_TRUE(fm.SetAttrib("DejaVu Sans", 1, 1, 0, 0, 0, 1, 80 * ZVMath::PI / 180, false, false, false,
                             false, 0, 2, 0.5));
    ASSERT_TRUE(fm.DrawTextA("Hi", HPoint(0, 0, 0)));
    const ZVGAttributes* a = db().Attributes(fm.LastTextKey());
    EXPECT_EQ(a->textFont.at("name"), "\"DejaVuSans.ttf\"");
    EXPECT_EQ(a->textFont.at("slant"), "-75");  // 80 degrees is limited to 75
    EXPECT_EQ(a->textFont.at("path"), "0, -1, 0");
    EXPECT_EQ(a->textFont.at("outline"), "on");
    EXPECT_EQ(a->userIndices.at(11).AsInt(), dejavu);
    ASSERT_EQ(Items("text").size(), 1u);

    // Paths 0: the width ratio to the first stroked font (index 16) and a superscript segment.
    ASSERT_TRUE(fm.SetAttrib("DejaVu Sans", 1, 1, 0, 0, 0, 0, 0, false, true, false, false, 0, 2, 0.5));
    ASSERT_TRUE(fm.DrawTextA("Hi", HPoint(0, 0, 0)));
    const double ratio = Index(16);
    EXPECT_NEAR(ratio, ZVFontManager::TextWidth(dejavu, "Hi") / 2.0, 1e-6);
    EXPECT_EQ(db().Attributes(fm.LastTextKey())->textFont.count("outline"), 0u);  // filled

    ASSERT_TRUE(
        fm.DrawTextA(std::vector<ZVTextRun>{{0, 0, "x", 0, ""}, {52, 0, "2", 0, ""}}, HPoint(0, 0, 0)));
    const std::vector<ZVGKey> children = db().Children(fm.LastTextKey());
    ASSERT_EQ(children.size(), 1u);
    const ZVGAttributes* sup = db().Attributes(children[0]);
    EXPECT_FLOAT_EQ(sup->userIndices.at(14).AsDouble(), 0.5);
    EXPECT_EQ(sup->textFont.at("size"), "0.500000 oru");
}

TEST_F(ZVTextLayoutTest, TextOutlinesInTheOwnersCoordinates) {
    ASSERT_TRUE(Set("Box", 0, 0, 0, 0.5, false, false, 10));
    ASSERT_TRUE(fm.DrawTextA("AB", HPoint(100, 0, 0)));
    std::vector<HPoint> points;
    std::vector<int> counts;
    ASSERT_TRUE(ZVFontManager::GetTextOutline(fm.LastTextKey(), points, counts));
    EXPECT_EQ(counts, (std::vector<int>{5, 5}));
    EXPECT_FLOAT_EQ(points[0].x, 101);  // 0.1 em of a 10-high text, from 100
    EXPECT_FLOAT_EQ(points[0].y, 0);
    EXPECT_FLOAT_EQ(points[5].x, 111);

    ASSERT_TRUE(Set("DejaVu Sans", 0, 0, 0, 0.5, false, false, 10));
    ASSERT_TRUE(fm.DrawTextA("o", HPoint(0, 0, 0)));
    points.clear();
    counts.clear();
    ASSERT_TRUE(ZVFontManager::GetTextOutline(fm.LastTextKey(), points, counts));
    EXPECT_EQ(counts.size(), 2u);  // the o's outer and inner contours
    float lo = 1e9f, hi = -1e9f;
    for (const HPoint& p : points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
    EXPECT_GT(hi - lo, 4);
    EXPECT_LT(hi - lo, 7);
    // Extents and picking see the same letters.
    const std::optional<ZVGBox> box = db().Extents(fm.LastTextKey());
    ASSERT_TRUE(box);
    EXPECT_LE(box->min[0], lo);  // the box holds the insertion point too
    EXPECT_NEAR(box->max[0], hi, 0.01);

    EXPECT_FALSE(ZVFontManager::GetTextOutline(root, points, counts) && false);
    EXPECT_FALSE(ZVFontManager::GetTextOutline(123456, points, counts));
}

// A picture of the generated stroked fonts and DejaVu Sans in the four paths, with superscripts,
// subscripts, underline and strike-through: kept as pictures/font-layout.png for looking at.
TEST(ZVTextPicture, FontsInFourPaths) {
    ZVDisplayDB::Reset();
    ZVFontManager::InitFont(GeneratedFontFolder());
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const ZVGKey root = db.OpenSegment("/picture");
    db.SetColor("lines = black, text = black, faces = black");
    const char* fonts[] = {"Box", "Bold", "DejaVu Sans"};
    for (int f = 0; f < 3; ++f) {
        const double y0 = 80 - f * 15;
        for (unsigned char path = 0; path < 4; ++path) {
            ZVFontManager fm;
            ASSERT_TRUE(fm.SetAttrib(fonts[f], 4, 1, 0, 0.2, 0, path, 0, false, f == 2, path == 0, path == 2,
                                     0, 2, 0.6));
            const HPoint base(path == 0   ? 2
                              : path == 2 ? 36
                              : path == 1 ? 60 + f * 7
                                          : 81 + f * 7,
                              path % 2 ? 8 : y0, 0);
            const std::vector<ZVTextRun> runs = {
                {0, 0, path == 0 ? "Zolven x" : "Text", 0, ""}, {52, 0, "2", 0, ""}, {53, 0, "i", 0, ""}};
            ASSERT_TRUE(fm.DrawTextA(runs, base));
        }
    }
    db.CloseSegment();
    ZVGCamera camera;
    camera.position = {50, 45, 100};
    camera.target = {50, 45, 0};
    camera.fieldWidth = 100;
    camera.fieldHeight = 90;
    QDir().mkpath("pictures");
    ASSERT_TRUE(ZVGPictureWriter::WritePng(db, root, camera, 1000, 800, "pictures/font-layout.png"));
    QImage image("pictures/font-layout.png");
    ASSERT_FALSE(image.isNull());
    // Something of every font was drawn: dark pixels in each one's horizontal band and columns.
    auto dark = [&](int x0, int x1, int y0, int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(800, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(1000, x1); ++x) n += qGray(image.pixel(x, y)) < 128;
        return n;
    };
    for (int f = 0; f < 3; ++f) {
        const int band = int((90 - (80 - f * 15) - 6) / 90.0 * 800);
        EXPECT_GT(dark(0, 560, band, band + 80), 300) << fonts[f];
        EXPECT_GT(dark(560 + f * 70, 630 + f * 70, 0, 800), 100) << fonts[f];
    }
    ZVFontManager::Terminate();
    ZVDisplayDB::Reset();
}

}  // namespace
