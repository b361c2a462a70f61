// What the render modes of a view draw: the software back end's picture of a small model in the
// hidden-line and wireframe modes, with and without silhouettes.
#include "display/HBaseModel.h"
#include "display/HBaseView.h"

#include "ZVDisplayFixture.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 320, kHeight = 240;

ZVGCamera Oblique() {
    ZVGCamera c;
    c.position = {6, -8, 7};
    c.target = {0, 0, 0};
    c.up = {0, 0, 1};
    c.fieldWidth = c.fieldHeight = 4;
    return c;
}

// A unit box made of six faces of their own (as a solid's faces are), centred on (cx, 0, 0), and
// the side of an open tube of 24 facets about the z axis through (tx, 0, 0), radius 0.5, from
// z = -0.75 to 0.75. Every face is wound clockwise seen from outside: the program's polygons front
// by the left-hand rule, so that culling back faces keeps what faces the eye.
void InsertModel(ZVGraphicsDB& db, float cx, float tx) {
    db.SetColor("edges = black, lines = black, faces = R=0.2 G=0.4 B=0.9");
    std::vector<ZVGPoint> p;
    for (int i = 0; i < 8; ++i)
        p.push_back({cx + ((i & 1) ? 0.5f : -0.5f), (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) db.InsertShell(p, {4, f[3], f[2], f[1], f[0]});
    std::vector<ZVGPoint> t;
    std::vector<int> list;
    const int n = 24;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::acos(-1.0) * i / n;
        t.push_back(ZVGPoint::FromDoubles(tx + 0.5 * std::cos(a), 0.5 * std::sin(a), -0.75));
        t.push_back(ZVGPoint::FromDoubles(tx + 0.5 * std::cos(a), 0.5 * std::sin(a), 0.75));
        const int j = (i + 1) % n;
        list.insert(list.end(), {4, 2 * i + 1, 2 * j + 1, 2 * j, 2 * i});
    }
    db.InsertShell(t, list);
}

class HBaseViewRenderModeTest : public ZVDisplayFixture {
protected:
    void SetUp() override {
        ZVDisplayFixture::SetUp();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        Put("Misc", "GraphicsType", 2);  // a software window
        model_ = std::make_unique<HBaseModel>();
        view_ = std::make_unique<HBaseView>(model_.get(), 0);
        view_->Init(false, false);
        {
            ZVOpenSegment open(model_->GetModelKey());
            InsertModel(db(), kBox, kTube);
        }
        {
            ZVOpenSegment open(view_->GetViewKey());
            db().SetColor("window = white");
        }
        ZVOpenSegment scene(view_->GetSceneKey());
        db().SetCamera(Oblique());
    }
    void TearDown() override {
        view_.reset();
        model_.reset();
        HBaseView::ResetStatics();
        ZVDisplayFixture::TearDown();
    }

    QImage Picture(int mode, bool silhouette) {
        view_->SetSilhouette(silhouette);
        view_->SetRenderMode(mode);
        ZVGSoftwareRenderer r(kWidth, kHeight);
        EXPECT_TRUE(r.Render(db(), view_->GetViewKey(), Oblique()));
        return r.Image().convertToFormat(QImage::Format_RGB32);
    }
    // The pixel a world point lands on.
    static QPoint At(double x, double y, double z) {
        const std::optional<ZVGProjection> p = ZVGProjection::Make(Oblique(), kWidth, kHeight);
        const double w[3] = {x, y, z};
        double wx = 0, wy = 0, d = 0;
        p->Project(w, wx, wy, d);
        return {static_cast<int>(std::floor(p->PixelX(wx))), static_cast<int>(std::floor(p->PixelY(wy)))};
    }
    // The darkest grey within a pixel above or below (the lines sampled run mostly across).
    static int Darkest(const QImage& image, QPoint p) {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy) darkest = std::min(darkest, qGray(image.pixel(p.x(), p.y() + dy)));
        return darkest;
    }
    // The darkest greys along the box edge from a to b (its middle part, away from the corners).
    static std::vector<int> Along(const QImage& image, const ZVGPoint& a, const ZVGPoint& b) {
        std::vector<int> out;
        for (int i = 0; i <= 40; ++i) {
            const double t = 0.25 + 0.5 * i / 40;
            out.push_back(Darkest(image, At(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z))));
        }
        return out;
    }
    // Black pixels on the picture's row through the tube's middle, within its reach.
    static int TubeSides(const QImage& image) {
        const QPoint c = At(kTube, 0, 0);
        int dark = 0;
        for (int x = c.x() - 40; x <= c.x() + 40; ++x) {
            const QRgb p = image.pixel(x, c.y());
            dark += std::max({qRed(p), qGreen(p), qBlue(p)}) < 60;  // black lines, not the blue faces
        }
        return dark;
    }

    static constexpr float kBox = -1.2f, kTube = 1.2f;
    std::unique_ptr<HBaseModel> model_;
    std::unique_ptr<HBaseView> view_;
};

int Count(const std::vector<int>& greys, int lo, int hi) {
    int n = 0;
    for (int g : greys) n += g >= lo && g <= hi;
    return n;
}

}  // namespace

TEST_F(HBaseViewRenderModeTest, HiddenLineModesHideOrDimWhatFacesHide) {
    // Seen from (6, -8, 7), the box's corner at the far bottom left is behind it; the bottom
    // front edge is in sight.
    const ZVGPoint hiddenA{kBox - 0.5f, 0.5f, -0.5f}, hiddenB{kBox - 0.5f, -0.5f, -0.5f};
    const ZVGPoint frontA{kBox - 0.5f, -0.5f, -0.5f}, frontB{kBox + 0.5f, -0.5f, -0.5f};
    const int n = 41;
    struct Case {
        int mode;
        int black, grey, white;  // samples along the hidden edge: at least for grey and white
        bool exact;              // black and white counts exact
        bool faceColoured;       // the middle of the front face shows the face colour
    } const cases[] = {
        {1, n, 0, 0, true, false},  // wireframe: every edge
        {2, 0, 0, n, true, false},  // hidden lines removed
        {3, 0, 10, 5, false, false},  // hidden lines dim and dashed
        {8, 0, 0, n, true, false},    // fast hidden line
        {4, 0, 0, 0, false, true},    // flat shading, for contrast: the face hides the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        const QImage image = Picture(c.mode, false);
        const std::vector<int> hidden = Along(image, hiddenA, hiddenB);
        if (c.exact) {
            EXPECT_EQ(Count(hidden, 0, 60), c.black);
            EXPECT_EQ(Count(hidden, 245, 255), c.white);
        } else {
            EXPECT_EQ(Count(hidden, 0, 60), c.black);
            // Dimmed to 0.6 of black on white: grey 102, in dashes with gaps between.
            EXPECT_GE(Count(hidden, 90, 115), c.grey);
            EXPECT_GE(Count(hidden, 245, 255), c.white);
        }
        // The visible edge is drawn black in every mode.
        EXPECT_EQ(Count(Along(image, frontA, frontB), 0, 60), n);
        const QRgb face = image.pixel(At(kBox, -0.5, 0));
        if (c.faceColoured) EXPECT_LT(qRed(face), 128);
        else EXPECT_EQ(face, qRgb(255, 255, 255));
    }
    // Fast hidden line mode draws mode 3 as mode 8: no hidden edge at all.
    view_->SetHLRFastMode(true);
    const QImage fast = Picture(3, false);
    EXPECT_EQ(Count(Along(fast, hiddenA, hiddenB), 245, 255), n);
}

TEST_F(HBaseViewRenderModeTest, SilhouettesOfACurvedShellShowOnlyWhenAsked) {
    struct Case {
        int mode;
        bool silhouette;
        bool sides;
    } const cases[] = {
        {1, false, false}, {1, true, true},
        // The hidden-line modes always draw silhouettes.
        {2, false, true}, {3, false, true}, {8, false, true},
        {4, false, false}, {4, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + (c.silhouette ? " with silhouettes" : ""));
        const int dark = TubeSides(Picture(c.mode, c.silhouette));
        if (c.sides) {
            EXPECT_GE(dark, 2);
            EXPECT_LE(dark, 6);  // two thin lines, not the facets between them
        } else {
            EXPECT_EQ(dark, 0);
        }
    }
}
