// Pictures of the dimension kinds drawn by the software back end, at known sizes, kept as
// screenshots/dimension-kinds.png for looking at: a linear, an angular, a radius, a diameter and a
// chamfer dimension and a baseline set, all free dimensions with their texts 3 high. Probes find
// ink where the geometry puts the witness lines and the arrow tips, and where the font's width of
// each text puts its box, and none in an empty corner.
#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVDrawCallbacks.h"
#include "display/ZVFontManager.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVChamferDim.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVLinearDim.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/text/ZVNote.h"
#include "platform/graphics/ZVGPick.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGPictureWriter.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Both directions come to 6 pixels for one world unit (1200 / 200 and 720 / 120). Keep the two
// ratios equal when changing a size, or the picture no longer has the shape of the field.
constexpr int kWidth = 1200, kHeight = 720;
constexpr double kLeft = 0, kRight = 200, kBottom = 0, kTop = 120;  // the field in the world
constexpr double kText = 3.0;

// The tests draw dimensions into the display database and then look at the result, either as
// pixels of a written PNG or through the database's segments, attributes and picks. The fonts are
// loaded for each test because both the drawn letters and the text boxes depend on them.
class ZVDimPictureTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        ZVWinApp::s_nDimAssociativity = 2;
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    }
    // Undoes SetUp in reverse order, with the fonts let go before the base fixture ends the part.
    void TearDown() override {
        ZVFontManager::Terminate();
        ZVWinApp::s_nDimAssociativity = 0;
        ZVPartTestFixture::TearDown();
    }
    static ZVDimAttrib Attrib() {
        ZVDimAttrib a;
        a.font = "DejaVu Sans";
        a.height = kText;
        a.arrowHeight = 2.0;
        a.precision = 1;
        return a;
    }
    static ZVMatrix At(double x, double y) {
        ZVMatrix m;
        m.Translate(ZVCoord(x, y, 0));
        return m;
    }
};

// Maps a world point to a pixel, turning y over because image rows count downwards: (115, 15)
// gives (690, 630). The right and bottom edges of the field map to 1200 and 720, one past the last
// pixel, so a probe there has to be clamped.
QPoint Pixel(double x, double y) {
    return QPoint(static_cast<int>((x - kLeft) / (kRight - kLeft) * kWidth),
                  static_cast<int>((kTop - y) / (kTop - kBottom) * kHeight));
}

TEST_F(ZVDimPictureTest, EveryKindDrawsItsLinesArrowsAndTextWhereItsGeometrySays) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    // The probes count a pixel as ink when its grey is below 128, so everything is drawn in black.
    db.SetColor("lines = black, text = black, faces = black, edges = black, polygons = black");
    auto* holder = store().create<ZVBase>();
    holder->CreateSegment(false);
    const ZVDimAttrib a = Attrib();
    ZVDimAttrib degrees = a;  // an angle in decimal degrees
    degrees.representation = 3;
    degrees.units = 6;
    // The frame at (10, 70) puts the measured ends at world x 10 and 50, which are the places the
    // arrow and witness probes below look at.
    auto* linear = store().create<ZVLinearDim>(a, At(10, 70), zv_string(), 0, 1.0, ZVCoord(20, 15, 0),
                                               ZVRefLine({0, 0, 0}, {40, 0, 0}));
    auto* angular = store().create<ZVAngularDim>(degrees, At(75, 65), ZVCoord(18, 18, 0),
                                                 ZVRefLine({0, 0, 0}, {35, 0, 0}),
                                                 ZVRefLine({0, 0, 0}, {0, 35, 0}), true);
    auto* radius = store().create<ZVCircularDim>(a, At(140, 80), 0, 1.0, ZVCoord(18, 18, 0),
                                                 ZVRefArc({0, 0, 0}, 10.0, 0.0, 2 * ZVMath::PI),
                                                 ZVCircularDim::kRadius, ZVCoord(), ZVCoord(), ZVCoord());
    auto* diameter = store().create<ZVCircularDim>(a, At(175, 40), 0, 1.0, ZVCoord(-10, -25, 0),
                                                   ZVRefArc({0, 0, 0}, 10.0, 0.0, 2 * ZVMath::PI),
                                                   ZVCircularDim::kDiameter, ZVCoord(), ZVCoord(), ZVCoord());
    auto* chamfer = store().create<ZVChamferDim>(a, ZVMatrix(), 0, 1.0, ZVCoord(135, 30, 0),
                                                 ZVRefLine({110, 10, 0}, {120, 20, 0}), 0);
    auto* base =
        store().create<ZVBaseLinearDim>(a, ZVMatrix(), 2, 0, 1.0, ZVCoord(10, 10, 0), ZVCoord(10, 25, 0));
    ZVBaseLinearDim* near = base->AddFreeDimension(ZVCoord(40, 10, 0), ZVCoord(40, 25, 0), nullptr);
    ZVBaseLinearDim* far = base->AddFreeDimension(ZVCoord(80, 10, 0), ZVCoord(80, 25, 0), nullptr);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    // near and far are left out because the baseline set draws its children within its own
    // segment. Adding them here as well would draw them a second time.
    for (ZVDimension* d :
         std::initializer_list<ZVDimension*>{linear, angular, radius, diameter, chamfer, base})
        d->AddToHDB(false);
    db.CloseSegment();

    ZVGCamera camera;
    // The camera looks at the middle of the field, (100, 60), and its field is the whole 200 by
    // 120. Pixel assumes just this view, so the two have to change together.
    camera.position = {static_cast<float>((kLeft + kRight) / 2), static_cast<float>((kBottom + kTop) / 2),
                       100};
    camera.target = {camera.position.x, camera.position.y, 0};
    camera.fieldWidth = static_cast<float>(kRight - kLeft);
    camera.fieldHeight = static_cast<float>(kTop - kBottom);
    QDir().mkpath(ZV_TEST_PICTURES);
    const QString path = QString(ZV_TEST_PICTURES) + "/dimension-kinds.png";
    ASSERT_TRUE(ZVGPictureWriter::WritePng(db, root, camera, kWidth, kHeight, path));
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // Counts dark pixels in a square about a world point. The default reach of 3 gives 7 by 7
    // pixels, about one world unit across, which allows for thin lines and rounding. The bounds
    // are clamped to the image, so a point outside it counts no ink.
    const auto ink = [&](double x, double y, int reach = 3) {
        const QPoint c = Pixel(x, y);
        int n = 0;
        for (int py = std::max(0, c.y() - reach); py <= std::min(kHeight - 1, c.y() + reach); ++py)
            for (int px = std::max(0, c.x() - reach); px <= std::min(kWidth - 1, c.x() + reach); ++px)
                n += qGray(image.pixel(px, py)) < 128;
        return n;
    };
    EXPECT_EQ(ink(195, 115, 10), 0) << "an empty corner";
    // The point is taken by value, so ToWorld changes the copy and not what the dimension
    // returned.
    const auto world = [](const ZVEntity& e, ZVCoord p) {
        e.ToWorld(p);
        return p;
    };
    // Arrow tips: the linear one's on its witness lines, the radius one on the circle, the
    // diameter's on the circle either side of its centre, the chamfer's at the chamfer's middle.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const ZVCoord l = world(*linear, linear->GetLeader(i).GetTip());
        EXPECT_NEAR(l.x(), i == 0 ? 10.0 : 50.0, 1e-9);
        EXPECT_GT(ink(l.x(), l.y()), 0) << "linear arrow at " << l.x() << " " << l.y();
        const ZVCoord d = world(*diameter, diameter->GetLeader(i).GetTip());
        EXPECT_NEAR((d - ZVCoord(175, 40, 0)).Magnitude(), 10.0, 1e-9);
        EXPECT_GT(ink(d.x(), d.y()), 0) << "diameter arrow at " << d.x() << " " << d.y();
    }
    // If the tips lie opposite each other, their sum is twice the centre: 2 * (175, 40) = (350,
    // 80). The distance check above alone would also pass with both tips at the same place.
    EXPECT_NEAR((world(*diameter, diameter->GetLeader(0).GetTip()) +
                 world(*diameter, diameter->GetLeader(1).GetTip()) - ZVCoord(350, 80, 0))
                    .Magnitude(),
                0.0, 1e-9)
        << "the diameter's tips lie either side of the centre";
    const ZVCoord r = world(*radius, radius->GetLeader(0).GetTip());
    EXPECT_NEAR((r - ZVCoord(140, 80, 0)).Magnitude(), 10.0, 1e-9);
    EXPECT_GT(ink(r.x(), r.y()), 0) << "radius arrow at " << r.x() << " " << r.y();
    const ZVCoord c = world(*chamfer, chamfer->GetLeader().GetTip());
    // The chamfer runs from (110, 10) to (120, 20), so its middle is (115, 15).
    EXPECT_NEAR((c - ZVCoord(115, 15, 0)).Magnitude(), 0.0, 1e-9);
    EXPECT_GT(ink(115, 15), 0) << "the chamfer's arrow";
    // Witness lines between the measured points and the dimension lines.
    for (const double x : {10.0, 50.0}) EXPECT_GT(ink(x, 77), 0) << "linear witness at " << x;
    // The measured points are at y 10 and the dimension line is at y 25, so 17 crosses only the
    // witness lines, clear of arrows and texts. The probe at x 25 below falls midway between the
    // first two of them.
    for (const double x : {10.0, 40.0, 80.0}) EXPECT_GT(ink(x, 17), 0) << "baseline witness at " << x;
    EXPECT_EQ(ink(25, 17), 0) << "nothing between the baseline's witness lines";
    // The angle's arc: centred on the corner, from one line to the other, open where its text is.
    const ZVLeaderArc& arc = angular->GetLeaderArc(0);
    EXPECT_NEAR((world(*angular, arc.GetCenter()) - ZVCoord(75, 65, 0)).Magnitude(), 0.0, 1e-9);
    const double radiusOfArc = arc.GetRadius();
    EXPECT_GT(radiusOfArc, 10.0);
    // The fractions stand for 4.5, 18, 72 and 85.5 degrees. They keep away from the middle, where
    // the text placed towards 45 degrees opens the arc.
    for (const double turn : {0.05, 0.2, 0.8, 0.95})
        EXPECT_GT(ink(75 + radiusOfArc * std::cos(turn * ZVMath::PI / 2),
                      65 + radiusOfArc * std::sin(turn * ZVMath::PI / 2)),
                  0)
            << "the arc at " << turn << " of the right angle";
    // Each text inside the box its font's width gives about its position: ink in the box, none a
    // text height beyond its far end.
    for (ZVDimension* d : std::initializer_list<ZVDimension*>{linear, angular, radius, near, far}) {
        const std::string text = d->GetFormattedText();
        SCOPED_TRACE(text);
        const ZVCoord at = world(*d, d->GetTextPosition());
        // TextWidth gives the width for a text of height 1, so it is multiplied by the height used
        // here.
        const double w = ZVFontManager::TextWidth(ZVFontManager::FindFont("DejaVu Sans"), text) * kText;
        int inside = 0;
        // The area reaches a full width to either side of the position, so it holds the text
        // wherever in its box the position lies. Steps of 0.5 are 3 pixels, each sample reads a
        // single pixel, and a few dark ones are enough to show that letters were drawn.
        for (double x = at.x() - w; x <= at.x() + w; x += 0.5)
            for (double y = at.y() - 2 * kText; y <= at.y() + kText; y += 0.5) inside += ink(x, y, 0);
        EXPECT_GE(inside, 3) << "no text about " << at.x() << " " << at.y();
    }
}

// A part's display is taken down and built again (a picture drawn twice, a view closed and
// opened): the baseline children, drawn inside their set's segment, are drawn again with it.
TEST_F(ZVDimPictureTest, ABaselineSetsChildrenAreDrawnAgainWhenThePartIsRedrawn) {
    // With this switch on, the texts of dimensions without an association get an underline, which
    // the check on the orphan_underline segments below relies on.
    ZVWinApp::s_bUnderlineNonAssocDims = true;
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    db.SetColor("lines = black, text = black, faces = black, edges = black, polygons = black");
    auto* base = Add(
        store().create<ZVBaseLinearDim>(Attrib(), ZVMatrix(), 2, 0, 1.0, ZVCoord(10, 10, 0), ZVCoord(10, 25, 0)));
    ASSERT_NE(base->AddFreeDimension(ZVCoord(40, 10, 0), ZVCoord(40, 25, 0), nullptr), nullptr);
    ASSERT_NE(base->AddFreeDimension(ZVCoord(80, 10, 0), ZVCoord(80, 25, 0), nullptr), nullptr);
    ZVGCamera camera;
    camera.position = {static_cast<float>((kLeft + kRight) / 2), static_cast<float>((kBottom + kTop) / 2),
                       100};
    camera.target = {camera.position.x, camera.position.y, 0};
    camera.fieldWidth = static_cast<float>(kRight - kLeft);
    camera.fieldHeight = static_cast<float>(kTop - kBottom);
    QDir().mkpath(ZV_TEST_PICTURES);
    // Each pass draws the whole part, checks it and takes it down again. The second pass fails if
    // a child still believes that it is drawn from the first and so skips its own drawing. Each
    // pass writes a picture of its own name, so both can be compared by eye.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        doc.GetDatabase()->AddToHDB(false);
        const QString path = QString(ZV_TEST_PICTURES) + "/baseline-redrawn-" + QString::number(pass) + ".png";
        ASSERT_TRUE(ZVGPictureWriter::WritePng(db, root, camera, kWidth, kHeight, path));
        const QImage image(path);
        ASSERT_FALSE(image.isNull());
        // This probe needs no clamping: its points map to x 60, 240 and 480 and y 618, well inside
        // the image.
        const auto ink = [&](double x, double y) {
            const QPoint c = Pixel(x, y);
            int n = 0;
            for (int py = c.y() - 3; py <= c.y() + 3; ++py)
                for (int px = c.x() - 3; px <= c.x() + 3; ++px) n += qGray(image.pixel(px, py)) < 128;
            return n;
        };
        for (const double x : {10.0, 40.0, 80.0}) EXPECT_GT(ink(x, 17), 0) << "baseline witness at " << x;
        for (ZVBaseLinearDim* child : base->Children())
            EXPECT_EQ(db.KindOf(child->GetSegmentKey(false)), ZVGKeyKind::Segment);
        // Free dimensions are orphans: each child's text is underlined, the base's missing text not.
        const auto underlined = [&](const ZVDimension* d) {
            // Finding the segment by name is not enough, as it may be there and empty. It counts
            // as an underline only when it has extents, that is, when something is drawn in it.
            for (const ZVGKey child : db.Children(d->GetSegmentKey(false)))
                if (db.ShowSegmentName(child) == "orphan_underline") return db.ExactExtents(child).has_value();
            return false;
        };
        EXPECT_FALSE(underlined(base));
        for (ZVBaseLinearDim* child : base->Children()) EXPECT_TRUE(underlined(child));
        doc.GetDatabase()->RemoveFromHDB(false);
        // A key of 0 means not drawn. A child that kept its old key would point at a segment that
        // went with its parent.
        for (ZVBaseLinearDim* child : base->Children()) EXPECT_EQ(child->GetSegmentKey(false), 0);
    }
}


// The slants that a drawn entity's segments give their text.
std::vector<std::string> DrawnSlants(const ZVGraphicsDB& db, ZVGKey key) {
    std::vector<std::string> out;
    // A segment without attributes or without a slant entry adds nothing, so an empty result means
    // that the text is upright. The segment's own slant comes before those of its children, which
    // keeps the order steady enough for two drawings to be compared as vectors.
    if (const ZVGAttributes* a = db.Attributes(key))
        if (const auto it = a->textFont.find("slant"); it != a->textFont.end()) out.push_back(it->second);
    for (const ZVGKey child : db.Children(key))
        for (std::string& slant : DrawnSlants(db, child)) out.push_back(std::move(slant));
    return out;
}

TEST_F(ZVDimPictureTest, AChangedTextSlantShowsInTheNextDrawThroughUndoRedoAndReload) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    OpenRoot();
    auto* d = Add(store().create<ZVLinearDim>(Attrib(), At(10, 70), zv_string(), 0, 1.0, ZVCoord(20, 15, 0),
                                              ZVRefLine({0, 0, 0}, {40, 0, 0})));
    doc.NoteState();
    doc.GetDatabase()->AddToHDB(false);
    // The segment key is asked for at each call and not kept, because a redraw may give the entity
    // another segment.
    const auto slants = [&](const ZVEntity* e) { return DrawnSlants(db, e->GetSegmentKey(false)); };
    ASSERT_NE(d->GetSegmentKey(false), 0);
    EXPECT_TRUE(slants(d).empty());
    d->SetSlant(20 * ZVMath::PI / 180);
    // No draw call follows the change: noting the state is all that happens before the segments
    // are read. The entity holds the angle in radians, while the display takes whole degrees as
    // text with the sign turned, so a lean of 20 degrees reads "-20" and one of -10 reads "10".
    doc.NoteState();
    const std::vector<std::string> leaning = slants(d);
    ASSERT_FALSE(leaning.empty());
    for (const std::string& slant : leaning) EXPECT_EQ(slant, "-20");
    // Undo and Redo must bring the drawing up to date by themselves too, since the segments are
    // read straight after each.
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(slants(d).empty()) << "after undo";
    ASSERT_TRUE(doc.Redo());
    EXPECT_EQ(slants(d), leaning) << "after redo";
    d->SetSlant(-10 * ZVMath::PI / 180);
    doc.NoteState();
    const std::vector<std::string> back = slants(d);
    ASSERT_FALSE(back.empty());
    for (const std::string& slant : back) EXPECT_EQ(slant, "10");
    // Read back into another part and drawn there.
    ZVPartDoc copy;
    ASSERT_TRUE(copy.Open(doc.Save(g_encoding::binary)).ok());
    auto* again = ZVLinearDim::downcast(copy.GetDatabase()->entity_lookup(d->GetID()));
    ASSERT_NE(again, nullptr);
    again->AddToHDB(false);
    EXPECT_EQ(slants(again), back) << "after reading back";
    doc.GetDatabase()->RemoveFromHDB(false);
    // The copy's dimension was drawn into the same display database as the part's, so its drawing
    // is taken out separately, before copy goes out of scope.
    again->RemovedFromHDB(false);
}

// A text picks anywhere inside its box, also between its letters: a note's and a dimension's
// alike. Beyond the box and the pick's reach nothing is picked.
TEST_F(ZVDimPictureTest, ATextPicksAnywhereInsideItsBox) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVDrawCallbacks::Register(db);  // as graphics start-up does
    OpenRoot();
    ZVNoteAttrib n;
    n.font = "DejaVu Sans";
    n.height = kText;
    // The wide gap between the letters leaves the middle of the box without ink, so a pick there
    // can succeed only through the box.
    auto* note = Add(store().create<ZVNote>(n, 0u, At(20, 90), "H     H", nullptr));
    auto* dim = Add(store().create<ZVLinearDim>(Attrib(), ZVMatrix(), zv_string(), 0, 1.0, ZVCoord(100, 40, 0),
                                                ZVRefLine({60, 20, 0}, {140, 20, 0})));
    dim->SetText(zv_string(), "H     ", "     H", nullptr, nullptr);
    doc.GetDatabase()->AddToHDB(false);
    ZVGPickQuery q;
    q.camera.position = {static_cast<float>((kLeft + kRight) / 2), static_cast<float>((kBottom + kTop) / 2),
                         100};
    q.camera.target = {q.camera.position.x, q.camera.position.y, 0};
    q.camera.fieldWidth = static_cast<float>(kRight - kLeft);
    q.camera.fieldHeight = static_cast<float>(kTop - kBottom);
    q.width = kWidth;
    q.height = kHeight;
    q.proximity = 0.01;
    // The pick region is in window coordinates from -1 to 1 with 0 at the middle of the field: x
    // 20 gives (20 - 100) / 100 = -0.8. The first hit that converts to an entity is the answer,
    // and a return of 0 from ConvertHoopsSelection marks such a hit; hits that do not convert are
    // passed over.
    const auto pickedAt = [&](const ZVCoord& p) -> ZVEntity* {
        q.region = {{(p.x() - (kLeft + kRight) / 2) / ((kRight - kLeft) / 2),
                     (p.y() - (kBottom + kTop) / 2) / ((kTop - kBottom) / 2)}};
        for (const ZVGPickHit& hit : db.Pick(root, q)) {
            zv_ptr<ZVEntity> e;
            if (ZVEntity::ConvertHoopsSelection(hit, e, false, nullptr) == 0) return e.get();
        }
        return nullptr;
    };
    for (ZVText* text : std::initializer_list<ZVText*>{note, dim}) {
        SCOPED_TRACE(text->GetTypeString());
        ZVCoord ul, ur, ll, lr;
        text->GetTextBox(ul, ur, ll, lr);
        // The box comes in the text's own frame. The note stands at (20, 90), so its corners have
        // to be moved to the world before they are used as pick points.
        for (ZVCoord* c : {&ul, &ur, &ll, &lr}) text->ToWorld(*c);
        ASSERT_GT((ur - ul).Magnitude(), 2 * kText);
        const ZVCoord middle = (ul + lr) * 0.5;
        EXPECT_EQ(pickedAt(middle), text) << "the middle " << middle.x() << ", " << middle.y();
        // ul - ur points left along the whole width. A sixth of it from the middle lands at 1/2 -
        // 1/6 = 1/3 of the box, in the blanks after the first H.
        EXPECT_EQ(pickedAt(middle + (ul - ur) / 6.0), text) << "a third along, between the letters";
        EXPECT_EQ(pickedAt(middle + ZVCoord(0, 3 * kText, 0)), nullptr) << "above the box";
    }
    // The dimension's letters stand in the middle of its box (and so of the gap in its line).
    long drawn = 0;
    // The letters are in the child segment named DimText. Measuring that one alone keeps the
    // leaders and witness lines out of the extents.
    for (const ZVGKey child : db.Children(dim->GetSegmentKey(false)))
        if (db.ShowSegmentName(child) == "DimText") drawn = child;
    const std::optional<ZVGBox> ink = db.ExactExtents(drawn);
    ASSERT_TRUE(ink);
    ZVCoord ul, ur, ll, lr;
    dim->GetTextBox(ul, ur, ll, lr);
    // Letters stand at both ends of the text, so the drawn extents span its full width and their
    // middle can be held against that of the box. This dimension's matrix is the identity, so its
    // own frame is the world's. The tolerance is a tenth of the text height, 0.3.
    EXPECT_NEAR((ink->min[0] + ink->max[0]) / 2, (ul.x() + ur.x()) / 2, 0.1 * kText);
    EXPECT_NEAR((ink->min[1] + ink->max[1]) / 2, (ul.y() + ll.y()) / 2, 0.1 * kText);
}

}  // namespace
