// A solid in a view: a box entered in a part, drawn into a view's model and painted by the software
// back end in each render mode. The faces seen must show where the modes shade or hide, and its
// edges where they draw lines.
#include <QDir>
#include <QImage>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <cmath>
#include <memory>

#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "display/ZVUserIndex.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/planes/ZVLight.h"
#include "entities/solids/ZVShadow.h"
#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerBodyKeys.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/graphics/ZVGProjection.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/support/ZVPartFixture.h"
#include "services/ZVSolidsSettings.h"

namespace {

constexpr int kWidth = 320, kHeight = 240;

// Seen from the front right above: the box's top (z = 30), front (y = 0) and right (x = 10) faces.
ZVGCamera Oblique() {
    ZVGCamera c;
    c.position = {5 + 60, 10 - 80, 15 + 70};
    c.target = {5, 10, 15};
    c.up = {0, 0, 1};
    c.fieldWidth = c.fieldHeight = 60;
    return c;
}

class ZVSolidShadingTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVDisplayDB::Reset();
        ZVDrawCallbacks::s_solid = {};
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 2, 3);  // a software window
        (void)doc.GetDatabase()->SetActiveLevel(level);
        auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 20, 30);
        ASSERT_TRUE(box.ok());
        solid_ = doc.InsertBody(*box);
        ASSERT_NE(solid_, nullptr);
        model_ = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model_.get());
        {
            ZVOpenSegment open(model_->GetModelKey());
            doc.GetDatabase()->AddToHDB(false);
        }
        view_ = std::make_unique<HBaseView>(model_.get(), 0);
        view_->Init(false, false);
        {
            ZVOpenSegment open(view_->GetViewKey());
            // White behind a box whose every colour index is a dark blue.
            ZVDisplayDB::Get().SetColor("window = white");
            ZVDisplayDB::Get().SetColorMap(std::vector<ZVGRgb>(256, ZVGRgb{0.1f, 0.2f, 0.6f}));
        }
        ZVOpenSegment scene(view_->GetSceneKey());
        ZVDisplayDB::Get().SetCamera(Oblique());
    }
    void TearDown() override {
        view_.reset();
        doc.SetDisplayModel(nullptr);
        model_.reset();
        HBaseView::ResetStatics();
        ZVPartTestFixture::TearDown();
    }

    struct Picture {
        QImage image;
        ZVGSoftwareRenderer renderer{kWidth, kHeight};
    };
    std::unique_ptr<Picture> Paint(int mode) {
        view_->SetRenderMode(mode);
        auto p = std::make_unique<Picture>();
        EXPECT_TRUE(p->renderer.Render(ZVDisplayDB::Get(), view_->GetViewKey(), Oblique()));
        p->image = p->renderer.Image().convertToFormat(QImage::Format_RGB32);
        return p;
    }
    // The pixel a world point lands on.
    static QPoint At(double x, double y, double z) {
        const std::optional<ZVGProjection> p = ZVGProjection::Make(Oblique(), kWidth, kHeight);
        const double w[3] = {x, y, z};
        double wx = 0, wy = 0, d = 0;
        p->Project(w, wx, wy, d);
        return {static_cast<int>(std::floor(p->PixelX(wx))), static_cast<int>(std::floor(p->PixelY(wy)))};
    }
    // The darkest grey within a pixel of the point.
    static int Darkest(const QImage& image, QPoint p) {
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                darkest = std::min(darkest, qGray(image.pixel(p.x() + dx, p.y() + dy)));
        return darkest;
    }

    ZVSolid* solid_ = nullptr;
    std::unique_ptr<HBaseModel> model_;
    std::unique_ptr<HBaseView> view_;
};

bool White(QRgb p) {
    return qRed(p) >= 245 && qGreen(p) >= 245 && qBlue(p) >= 245;
}
// The box's blue, lit or not.
bool Bluish(QRgb p) {
    return qBlue(p) > qRed(p) + 15 && qBlue(p) > qGreen(p) + 10;
}

// The middles of the three faces in sight, the middle of an edge between two of them, and a point
// beside the box. Where the faces are drawn, they are the near ones: as near as the hidden-line
// mode finds them, not the far side of the box seen through culled front faces.
TEST_F(ZVSolidShadingTest, ABoxShowsItsFacesAndEdgesInEveryRenderMode) {
    const QPoint faces[] = {At(5, 10, 30), At(5, 0, 15), At(10, 10, 15)};
    const QPoint edge = At(10, 0, 15);  // between the front and the right face
    const QPoint outside = At(25, -5, 0);
    const std::unique_ptr<Picture> hidden = Paint(2);
    struct Case {
        int mode;
        bool shaded;  // the faces in sight show their colour; else they stay white
        bool edges;   // the edge between two faces in sight shows dark
    } const cases[] = {
        {1, false, true},  // wireframe
        {2, false, true},  // hidden lines removed
        {3, false, true},  // hidden lines dimmed
        {4, true, false},  // flat: edges in the colour of the faces
        {5, true, false},  // shaded
        {6, true, false},  // shaded, smooth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        const std::unique_ptr<Picture> picture = Paint(c.mode);
        const QImage& image = picture->image;
        EXPECT_TRUE(White(image.pixel(outside)));
        for (const QPoint& p : faces) {
            const QRgb face = image.pixel(p);
            if (c.shaded) {
                EXPECT_TRUE(Bluish(face)) << std::hex << face;
                // Face displacement pushes faces back a little; the box's far side is a third of
                // the depth range further.
                EXPECT_LT(picture->renderer.DepthAt(p.x(), p.y()),
                          hidden->renderer.DepthAt(p.x(), p.y()) + 0.05);
            } else {
                EXPECT_TRUE(White(face)) << std::hex << face;
            }
        }
        if (c.edges) {
            EXPECT_LT(Darkest(image, edge), 100);
        }
    }
}

// While the user picks the solids to render, a shaded view shows the faces of the picked solids
// only; the others keep their edges. Picking again lets the earlier ones go, and clearing lets
// every one go. Faceting on demand, a picked solid is shaded once its faces are faceted.
TEST_F(ZVSolidShadingTest, WhilePickingSolidsToRenderOnlyThePickedOnesAreShaded) {
    {
        // The scene is a view's: the drawing only asks about picking inside one.
        ZVOpenSegment open(view_->GetViewKey());
        ZVDisplayDB::Get().SetUserIndex(ZVUserIndex::kViewDispView, ZVGUserValue::Int(1));
    }
    auto small = ZVModellerPrimitives::Box({-14, 4, 0}, 8, 8, 8);
    ASSERT_TRUE(small.ok());
    ZVSolid* other = doc.InsertBody(*small);
    ASSERT_NE(other, nullptr);
    {
        ZVOpenSegment open(model_->GetModelKey());
        ASSERT_EQ(other->AddToHDB(false), 0);
    }
    ZVDatabase& db = *doc.GetDatabase();
    const QPoint boxFace = At(5, 10, 30), otherFace = At(-10, 8, 8), outside = At(25, -5, 0);
    // Which of the two show their faces in the shaded mode.
    const auto shaded = [&](const std::string& what) {
        const std::unique_ptr<Picture> picture = Paint(5);
        const QImage& image = picture->image;
        EXPECT_TRUE(White(image.pixel(outside))) << what;
        const QString dir = QStringLiteral(ZV_TEST_PICTURES);
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(dir + "/select-rendering-" + QString::fromStdString(what) + ".png"));
        return std::pair<bool, bool>{Bluish(image.pixel(boxFace)), Bluish(image.pixel(otherFace))};
    };
    using Shown = std::pair<bool, bool>;
    EXPECT_EQ(shaded("not-picking"), Shown(true, true));

    const ZVSolidsSettingsOverride prompt(&ZVSolidsCfgVars::RenderPromptToSelect, 1);
    EXPECT_EQ(shaded("none-picked"), Shown(false, false));
    EXPECT_LT(Darkest(Paint(5)->image, At(10, 0, 15)), 100) << "the edges stay";

    db.SetSolidRendering({other});
    EXPECT_EQ(shaded("other-picked"), Shown(false, true));
    db.SetSolidRendering({solid_});
    EXPECT_EQ(shaded("box-picked"), Shown(true, false));
    EXPECT_EQ(db.GetSelectedSolids(), std::vector<ZVSolid*>{solid_});
    db.ClearSelectSolidRendering();
    EXPECT_EQ(shaded("cleared"), Shown(false, false));
    EXPECT_TRUE(db.GetSelectedSolids().empty());

    // Faceting on demand: picked but without facets, the box waits for them; faceted in an undo
    // step, it is shaded when the step ends.
    const ZVSolidsSettingsOverride onDemand(&ZVSolidsCfgVars::bAlwaysFacet, 0);
    for (ZVSolidFace* face : solid_->GetFaces()) face->ClearFacetData();
    db.SetSolidRendering({solid_});
    EXPECT_EQ(solid_->SelectRenderingValue(), 0);
    EXPECT_FALSE(shaded("unfaceted").first);
    ASSERT_EQ(doc.GetSolids().BeginState(), 0);
    ASSERT_TRUE(solid_->FacetUnfacettedFaces(false));
    ASSERT_EQ(doc.GetSolids().EndState("Facetting", true, false), 0);
    EXPECT_EQ(solid_->SelectRenderingValue(), 1);
    EXPECT_EQ(shaded("faceted"), Shown(true, false));
}

// The back-face culling a solid's segment is given: "on", "off", or "" when none.
std::string Culling(long key) {
    const ZVGAttributes* a = ZVDisplayDB::Get().Attributes(key);
    if (!a || !a->heuristics.count("backplane cull")) return "";
    return a->heuristics.at("backplane cull");
}

// A closed solid always culls its back faces; an open one (a sheet) shows both sides while
// "RenderBothSides" is on, and culls as soon as the setting goes off and the part hears of it.
TEST_F(ZVSolidShadingTest, AnOpenSolidShowsBothSidesUntilRenderBothSidesGoesOff) {
    ZVBase* holder = store().create<ZVBase>();
    {
        ZVOpenSegment open(model_->GetModelKey());
        ASSERT_NE(holder->CreateSegment(false), 0);
    }
    ZVSolid* sheet = store().create<ZVSolid>(holder);
    sheet->SetBody(ZVModellerBodyKeys::Get(solid_->GetBody(), ZVSubShapeKind::kFace, 1));
    ASSERT_EQ(sheet->Draw(), 0);
    ASSERT_FALSE(sheet->IsClosed());
    ASSERT_EQ(sheet->AddToHDB(false), 0);
    const long open = sheet->GetSegmentKey(false), closed = solid_->GetSegmentKey(false);
    ASSERT_NE(open, 0);
    ASSERT_NE(closed, 0);
    doc.GetDatabase()->add_solid(sheet);
    EXPECT_EQ(Culling(open), "off");

    ZVWinApp::Settings()->PutInt("Solids", "RenderBothSides", 0, 1);
    (void)ZVSolidsSettings::LoadCfgVars();
    doc.GetDatabase()->OnRenderBothSidesChanged();
    EXPECT_EQ(Culling(open), "on");
    EXPECT_EQ(Culling(closed), "on");

    ZVWinApp::Settings()->PutInt("Solids", "RenderBothSides", 1, 1);
    (void)ZVSolidsSettings::LoadCfgVars();
    doc.GetDatabase()->OnRenderBothSidesChanged();
    EXPECT_EQ(Culling(open), "off");
    EXPECT_EQ(Culling(closed), "on");
    doc.GetDatabase()->remove_solid(sheet);
}

// A view stand-in that shows the part in a given render mode.
class ModeView : public ZVPartView {
public:
    explicit ModeView(int mode) : mode_(mode) {}
    int GetRenderMode() const override { return mode_; }

private:
    int mode_;
};

// Rendered: some view shows the part in a mode other than wireframe. A view without a graphics
// view (-1) shows nothing.
TEST_F(ZVSolidShadingTest, APartIsRenderedWhenSomeViewShowsItInAModeOtherThanWireframe) {
    struct Case {
        std::vector<int> modes;
        bool rendered;
    } const cases[] = {
        {{}, false}, {{1}, false},   {{-1}, false}, {{1, -1}, false},
        {{5}, true}, {{1, 2}, true}, {{0}, true},   {{9, 1}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<ModeView>> views;
        for (int mode : c.modes) {
            views.push_back(std::make_unique<ModeView>(mode));
            doc.AddView(views.back().get());
        }
        EXPECT_EQ(doc.AreAnyViewportsRendered(), c.rendered) << ::testing::PrintToString(c.modes);
        for (const auto& view : views) doc.RemoveView(view.get());
    }
}

// A highlighted edge or face of a solid is drawn in the solid's segment for its highlight colour
// and width ("h0ew03" for colour 14, 3 wide), which carries both locked; a face there sits in its
// "faces" (user index 25 = 1). Highlighted no more, each goes back to its own category.
TEST_F(ZVSolidShadingTest, HighlightedEdgesAndFacesGoIntoTheSegmentOfTheirColourAndWidth) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVEntity* edge = solid_->GetEdgeEntities().front();
    ZVSolidFace* face = solid_->GetFaces().front();
    auto owner = [&](const ZVEntity* e) { return db.ShowOwner(e->GetEitherKey(false)); };
    ASSERT_EQ(db.ShowSegmentName(owner(edge)), "edges");
    ASSERT_EQ(db.ShowSegmentName(owner(face)), "faces");

    edge->Highlight(14, false, 3);
    face->Highlight(14, false, 3);
    const long highlight = owner(edge);
    EXPECT_EQ(db.ShowSegmentName(highlight), "h0ew03");
    EXPECT_EQ(db.ShowOwner(highlight), solid_->GetSegmentKey(false));
    const ZVGAttributes* a = db.Attributes(highlight);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->userIndices.count(ZVUserIndex::kColor));
    EXPECT_EQ(a->userIndices.at(ZVUserIndex::kColor).AsInt(), 15);
    ASSERT_TRUE(a->edgeWeight || a->lineWeight);
    EXPECT_EQ(db.ShowSegmentName(owner(face)), "faces");
    EXPECT_EQ(db.ShowOwner(owner(face)), highlight);
    const ZVGAttributes* f = db.Attributes(owner(face));
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->userIndices.count(ZVUserIndex::kSolidFaces));
    EXPECT_EQ(f->userIndices.at(ZVUserIndex::kSolidFaces).AsInt(), 1);

    edge->Unhighlight(false);
    face->Unhighlight(false);
    EXPECT_EQ(db.ShowSegmentName(owner(edge)), "edges");
    EXPECT_EQ(db.ShowSegmentName(owner(face)), "faces");
    EXPECT_EQ(db.ShowOwner(owner(face)), db.ShowOwner(owner(edge)));
}

// What a face's "face" segment tells the "SolFaEdge" callback: its counts (user values 36 and 37,
// 0 when unset) and the three node numbers of each listed edge from 38 on.
struct FaceMarks {
    long long foreign = 0, smooth = 0;
    std::vector<std::array<long long, 3>> nodes;
    bool callback = false;
};
FaceMarks MarksOf(const ZVSolidFace& face) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    FaceMarks m;
    ZVOpenSegment own(face.GetSegmentKey(false));
    const ZVGKey key = db.FindSegment("face");
    EXPECT_NE(key, 0);
    if (key == 0) return m;
    ZVOpenSegment open(key);
    const auto value = [&db](int index) {
        const std::optional<ZVGUserValue> v = db.ShowUserIndex(index);
        return v ? v->AsInt() : 0;
    };
    m.foreign = value(36), m.smooth = value(37);
    for (long long i = 0; i < std::max(0LL, m.foreign) + std::max(0LL, m.smooth); ++i)
        m.nodes.push_back({value(38 + 3 * static_cast<int>(i)), value(39 + 3 * static_cast<int>(i)),
                           value(40 + 3 * static_cast<int>(i))});
    const ZVGAttributes* a = db.Attributes(key);
    m.callback = a && a->callbacks.count("draw 3d polyedge") != 0;
    return m;
}

// Each of the box's twelve edges is drawn by the first of its two faces, and the other lists it by the
// nodes of its ends (a straight edge: no inner node). Faces shown in key order (-x, +x, -y, +y, -z,
// +z): the two x faces list nothing, the y faces two edges each, and every edge of the z faces is
// drawn by a neighbour (-1, no nodes).
TEST_F(ZVSolidShadingTest, EachEdgeOfABoxIsDrawnByOneFaceAndListedByTheOther) {
    solid_->FacetFaces();
    for (ZVSolidFace* face : solid_->GetFaces()) face->OnUpdate();
    std::map<long long, int> byCount;
    int listed = 0;
    for (const ZVSolidFace* face : solid_->GetFaces()) {
        SCOPED_TRACE("face " + std::to_string(face->GetKey()));
        const FaceMarks m = MarksOf(*face);
        ++byCount[m.foreign];
        EXPECT_EQ(m.smooth, 0) << "a box has no smooth edges";
        EXPECT_EQ(m.callback, m.foreign != 0);
        const std::vector<float>& p = face->GetFacetPoints();
        const auto point = [&p](long long node) {
            EXPECT_GE(node, 0);
            const auto at = static_cast<std::size_t>(std::max(0LL, node));
            return ZVCoord(p[3 * at], p[3 * at + 1], p[3 * at + 2]);
        };
        for (const auto& n : m.nodes) {
            ++listed;
            EXPECT_EQ(n[2], -1);
            // The listed edge is one of the box's: its ends differ in one coordinate by a full side.
            const ZVCoord d = point(n[1]) - point(n[0]);
            const double sides[] = {10, 20, 30};
            int along = 0;
            for (const double c : {d.x(), d.y(), d.z()})
                along += std::any_of(std::begin(sides), std::end(sides),
                                     [c](double side) { return std::abs(std::abs(c) - side) < 1e-5; });
            EXPECT_EQ(along, 1) << d.x() << ", " << d.y() << ", " << d.z();
        }
    }
    EXPECT_EQ(byCount, (std::map<long long, int>{{-1, 2}, {0, 2}, {2, 2}}));
    EXPECT_EQ(listed, 4);
}

// After a change of its attributes a face keeps its shell and renews its markings; a new shape draws
// "face" anew.
TEST_F(ZVSolidShadingTest, AnAttributeChangeRenewsOnlyTheMarkingsAndANewShapeTheWholeFace) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    solid_->FacetFaces();
    for (ZVSolidFace* face : solid_->GetFaces()) face->OnUpdate();
    ZVSolidFace* top = solid_->GetFaces().back();
    ASSERT_EQ(MarksOf(*top).foreign, -1);
    const auto faceKey = [&] {
        ZVOpenSegment own(top->GetSegmentKey(false));
        return db.FindSegment("face");
    };
    const ZVGKey before = faceKey();
    {
        ZVOpenSegment own(top->GetSegmentKey(false));
        ZVOpenSegment face("face");
        db.SetUserIndex(36, ZVGUserValue::Int(7));  // stale
    }
    ASSERT_EQ(static_cast<ZVEntity&>(*top).SetColor(3), 0);  // the entity colour, not a render colour
    top->OnUpdate();
    EXPECT_EQ(faceKey(), before) << "the shell stays";
    EXPECT_EQ(MarksOf(*top).foreign, -1);

    top->ClearFacetData();
    top->OnUpdate();
    EXPECT_NE(faceKey(), before) << "drawn anew";
    EXPECT_EQ(MarksOf(*top).foreign, -1);
}

}  // namespace

// A level coming into sight facets its unfaceted solids in one undo step ("Facetting"), but only
// where faces are faceted on demand, nobody picks the solids to render and some view renders. A
// solid on a level still hidden keeps waiting.
TEST_F(ZVSolidShadingTest, ShowingALevelFacetsItsSolidsWhenAViewRenders) {
    struct Case {
        int always, prompt, mode;
        bool faceted;
    } const cases[] = {
        {0, 0, 5, true},
        {0, 0, 1, false},
        {1, 0, 5, false},
        {0, 1, 5, false},
    };
    ZVLevel* other = AddLevel(doc, 7, "Hidden");
    for (const Case& c : cases) {
        const std::string what = "always " + std::to_string(c.always) + ", prompt " +
                                 std::to_string(c.prompt) + ", mode " + std::to_string(c.mode);
        const ZVSolidsSettingsOverride always(&ZVSolidsCfgVars::bAlwaysFacet, 0);
        const ZVSolidsSettingsOverride prompt(&ZVSolidsCfgVars::RenderPromptToSelect, c.prompt);
        ZVLevel* shown = AddLevel(doc, 8, "Shown");
        shown->SetDisplayed(false);
        other->SetDisplayed(false);
        (void)doc.GetDatabase()->SetActiveLevel(shown);
        ZVSolid* solid = doc.InsertBody(*ZVModellerPrimitives::Box({40, 0, 0}, 5, 5, 5));
        (void)doc.GetDatabase()->SetActiveLevel(other);
        ZVSolid* waiting = doc.InsertBody(*ZVModellerPrimitives::Box({80, 0, 0}, 5, 5, 5));
        ASSERT_TRUE(solid && waiting) << what;
        ASSERT_TRUE(solid->GetFaces().front()->NeedsToBeFacetted()) << what;
        const std::string before = doc.GetSolids().GetAcisStateName();

        ModeView view(c.mode);
        doc.AddView(&view);
        ZVSolidsCfgVars& vars = ZVSolidsSettings::CfgVars();
        vars.bAlwaysFacet = c.always;
        shown->SetDisplayed(true);
        vars.bAlwaysFacet = 0;
        doc.RemoveView(&view);

        for (const ZVSolidFace* face : solid->GetFaces())
            EXPECT_EQ(face->NeedsToBeFacetted(), !c.faceted) << what;
        for (const ZVSolidFace* face : waiting->GetFaces()) EXPECT_TRUE(face->NeedsToBeFacetted()) << what;
        const std::string after = doc.GetSolids().GetAcisStateName();
        if (c.faceted)
            EXPECT_EQ(after.rfind("Facetting", 0), 0u) << what << ": " << after;
        else
            EXPECT_EQ(after, before) << what;
        EXPECT_EQ(doc.GetSolids().GetDepth(), 0) << what;
    }
}

// A shadow is drawn as its own faces, lit, wherever the part is shaded: in its palette green, or in
// the colour set on it; a shadow without points draws nothing and the paper shows through.
TEST_F(ZVSolidShadingTest, AShadowIsDrawnInItsColourBesideTheSolid) {
    ZVBase* holder = store().create<ZVBase>();
    {
        ZVOpenSegment open(model_->GetModelKey());
        ASSERT_NE(holder->CreateSegment(false), 0);
    }
    const auto shadow = [&](float x0, float y0, int r, int g, int b, bool mesh) {
        ZVShadow* s = store().create<ZVShadow>(holder, ZVEntityAttrib(), ZVMatrix());
        const float points[] = {x0, y0, 0, x0 + 12, y0, 0, x0 + 12, y0 + 12, 0, x0, y0 + 12, 0};
        // Turning clockwise seen from above, as a solid's facets face outwards.
        const std::int32_t faces[] = {3, 0, 2, 1, 3, 0, 3, 2};
        if (mesh) {
            EXPECT_TRUE(s->SetData(12, points, 8, faces, nullptr, nullptr, nullptr));
        }
        if (r >= 0) s->SetColor(r, g, b);
        EXPECT_EQ(s->AddToHDB(false), 0);
    };
    shadow(14, 12, -1, 0, 0, true);
    shadow(14, -14, 220, 20, 20, true);
    shadow(-14, -14, 220, 20, 20, false);
    const std::unique_ptr<Picture> picture = Paint(5);
    const QImage& image = picture->image;
    const QRgb green = image.pixel(At(20, 18, 0)), red = image.pixel(At(20, -8, 0));
    EXPECT_TRUE(qGreen(green) > qRed(green) + 30 && qGreen(green) > qBlue(green) + 30) << std::hex << green;
    EXPECT_TRUE(qRed(red) > qGreen(red) + 60 && qRed(red) > qBlue(red) + 60) << std::hex << red;
    ASSERT_TRUE(image.rect().contains(At(-8, -8, 0)));
    EXPECT_TRUE(White(image.pixel(At(-8, -8, 0)))) << "the empty shadow draws nothing";
    EXPECT_TRUE(Bluish(image.pixel(At(5, 10, 30)))) << "the box as before";
}
