/*
 * Checks the print path from its single steps up to finished pages. The first tests call the
 * mapping, plot area, camera and image dpi steps directly. The fixture's tests build small scenes
 * in the database, call Register, print to a QImage or a PDF, and read back pixels or file text,
 * some of them through poppler's tools. Expected pixels follow from the camera: the middle of its
 * field lies on the middle of the page, and page height over field height gives the dots per unit.
 */
#include "display/ZVPrintDriver.h"

#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGRendition.h"
#include "services/ZVReplacingFile.h"

#include "ZVDisplayFixture.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVRunProgram.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Red sits in the low byte, so this value must come out as (1, 0, 0), not as blue.
constexpr std::uint32_t kRed = 0x0000FF;

// Builds a rendition from user indices alone, with no database. The dark green on the lines stands
// for the entity's own colour, so a test can tell a mapped colour from an untouched one.
ZVGRendition WithIndices(std::initializer_list<std::pair<int, long long>> indices) {
    ZVGRendition r;
    auto map = std::make_shared<std::map<int, ZVGUserValue>>();
    for (const auto& [index, value] : indices) (*map)[index] = ZVGUserValue::Int(value);
    r.userIndices = map;
    r.color[zvg::kLines] = ZVGColorValue::Rgb(0, 0.5f, 0);
    return r;
}

TEST(PrintDriver, TheCallbacksMapPensWidthsAndDashes) {
    ZVPrintConfig c;
    c.ColorOption = 2;
    // The pen tables are indexed by pen number minus one: entry 2 belongs to pen 3.
    c.PenNumbers[2] = kRed;
    c.WidthOption = 1;
    c.PenWidths[2] = 0.25;

    // Width 3 at 0.25 mm and 600 dpi is 3 x 600 x 0.03937 x 0.25 = 17.7 dots, cut to 17. Style 0
    // is dashed: 0.0625 inch is 37.5 dots, given as 38 on and 37 off. Text turns red as well,
    // although the stage is Line.
    ZVGRendition pen3 =
        WithIndices({{ZVUserIndex::kPen, 3}, {ZVUserIndex::kWidth, 3}, {ZVUserIndex::kStyle, 0}});
    ASSERT_TRUE(ZVPrintDriver::MapRendition(pen3, ZVPrintDriver::Stage::Line, c, 600));
    EXPECT_EQ(pen3.Rgb(zvg::kLines), (ZVGRgb{1, 0, 0}));
    EXPECT_EQ(pen3.Rgb(zvg::kText), (ZVGRgb{1, 0, 0}));
    EXPECT_EQ(pen3.lineWeight, 17.0f);
    ASSERT_TRUE(pen3.pixelDashes);
    EXPECT_EQ(*pen3.pixelDashes, (std::vector<double>{38, 37}));

    // The entity's own pen 1 loses to the reference's pen 3. WidthOption is still on and pen 3 has
    // a width, so an unchanged weight shows that the marker stage leaves widths alone.
    ZVGRendition refPen = WithIndices({{ZVUserIndex::kPartRefPen, 3}, {ZVUserIndex::kPen, 1}});
    ASSERT_TRUE(ZVPrintDriver::MapRendition(refPen, ZVPrintDriver::Stage::Marker, c, 600));
    EXPECT_EQ(refPen.Rgb(zvg::kMarkers), (ZVGRgb{1, 0, 0})) << "a part reference's pen first";
    EXPECT_EQ(refPen.lineWeight, 1.0f) << "markers keep their weight";

    ZVGRendition plain = WithIndices({{ZVUserIndex::kStyle, 1}});
    ASSERT_TRUE(ZVPrintDriver::MapRendition(plain, ZVPrintDriver::Stage::Line, c, 600));
    EXPECT_EQ(plain.Rgb(zvg::kLines), (ZVGRgb{0, 0.5f, 0})) << "no pen keeps its own colour";
    EXPECT_FALSE(plain.pixelDashes) << "a continuous line";

    // A false result means that the entity is left out of the print; the calls above return true
    // even where nothing is mapped.
    ZVGRendition note = WithIndices({{ZVUserIndex::kNotPrinted, 1}});
    EXPECT_FALSE(ZVPrintDriver::MapRendition(note, ZVPrintDriver::Stage::Text, c, 600));
}

TEST(PrintDriver, ThePlotAreaStaysOnThePageAndTheCameraFitsIt) {
    // A page is given as width and height in dots, then dpi: 11 by 8.5 inches here.
    const ZVPrintDriver::Page page{1100, 850, 100};
    ZVPrintConfig c;
    ZVPrintDriver::Area a = ZVPrintDriver::PlotArea(page, c);
    EXPECT_EQ(a.width, 1100);
    EXPECT_EQ(a.height, 850);
    // Region 1 takes the area from sizes and offsets in inches, so 4 inches at 100 dpi are 400
    // dots and an offset of 0.5 is 50.
    c.Region = 1, c.SizeX = 4, c.SizeY = 3, c.OffsetX = 1, c.OffsetY = 0.5;
    a = ZVPrintDriver::PlotArea(page, c);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 50);
    EXPECT_EQ(a.width, 400);
    EXPECT_EQ(a.height, 300);
    // Ten inches across is dot 1000, which leaves 100 of the 400 dots asked for before the page
    // ends.
    c.OffsetX = 10;
    a = ZVPrintDriver::PlotArea(page, c);
    EXPECT_EQ(a.x + a.width, 1100) << "cut at the page's edge";

    ZVGCamera camera;
    // A square field on an area twice as wide as high gains width and loses no height, so nothing
    // the camera showed is cropped and both directions keep 100 dots a unit.
    camera.fieldWidth = 2, camera.fieldHeight = 2;
    const ZVGCamera fitted = ZVPrintDriver::FitCamera(camera, {0, 0, 400, 200});
    EXPECT_FLOAT_EQ(fitted.fieldWidth, 4);
    EXPECT_FLOAT_EQ(fitted.fieldHeight, 2);
}

TEST(PrintDriver, AKeyedInScaleSizesThePaperInDocumentUnits) {
    ZVGCamera camera;
    // The target lies off the origin so that a scale that moved the view would show.
    camera.target = {3, 4, 0};
    camera.fieldWidth = 2, camera.fieldHeight = 2;
    ZVPrintConfig c;
    // Scale 1 switches the keyed-in scale on. The field is then the area in inches x units per
    // inch / Keyin x the printed calibration: 4 x 25.4 / 0.5 = 203.2 in the second case.
    c.Scale = 1;
    // printedL applies to areas wider than high and printedP to upright ones; the last two cases
    // differ in that choice.
    struct Case {
        ZVPrintDriver::Area area;
        double keyin, unitsPerInch, printedL, printedP;
        float width, height;
    };
    // 4 by 2 inches across at 100 dpi; 2 by 4 inches upright. Millimetres are 25.4 to the inch.
    const Case cases[] = {
        {{0, 0, 400, 200}, 1, 1, 1, 1, 4, 2},     {{0, 0, 400, 200}, 0.5, 25.4, 1, 1, 203.2f, 101.6f},
        {{0, 0, 400, 200}, 2, 1, 2, 1, 4, 2},  // the calibration across doubles both
        {{0, 0, 200, 400}, 2, 1, 2, 1, 1, 2},  // and is not the upright one
        {{0, 0, 200, 400}, 2, 1, 1, 0.5, 0.5, 1},
    };
    for (const Case& k : cases) {
        c.Keyin = k.keyin;
        c.PrintedLX = c.PrintedLY = k.printedL;
        c.PrintedPX = c.PrintedPY = k.printedP;
        const ZVGCamera scaled = ZVPrintDriver::ScaledCamera(camera, k.area, 100, c, k.unitsPerInch);
        EXPECT_FLOAT_EQ(scaled.fieldWidth, k.width) << k.keyin << " " << k.area.width;
        EXPECT_FLOAT_EQ(scaled.fieldHeight, k.height) << k.keyin << " " << k.area.width;
        EXPECT_EQ(scaled.target.x, 3.0f);
    }
    // An unusable scale or unit falls back to the fitted field.
    for (double bad : {0.0, -1.0, std::nan("")}) {
        c.Keyin = bad;
        EXPECT_FLOAT_EQ(ZVPrintDriver::ScaledCamera(camera, {0, 0, 400, 200}, 100, c, 1).fieldWidth, 4);
        // Keyin goes back to a usable value first, so that the second check fails over on the unit
        // alone.
        c.Keyin = 1;
        EXPECT_FLOAT_EQ(ZVPrintDriver::ScaledCamera(camera, {0, 0, 400, 200}, 100, c, bad).fieldWidth, 4);
    }
}

TEST(PrintDriver, AnImagePassIsHalvedUntilItFits) {
    // A4 landscape at 600 dpi is 34.9 million pixels, 209 MB at 6 bytes a pixel.
    EXPECT_EQ(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 1ull << 40), 600);
    // The dpi is halved, not solved for: 300 dpi needs about 52 MB and fits in 100 MiB.
    EXPECT_EQ(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 100ull << 20), 300);
    // 150 dpi would still take about 13 MB, more than 10 MiB, so one more halving gives 75 dpi at
    // about 3.3 MB.
    EXPECT_EQ(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 10ull << 20), 75);
    EXPECT_GE(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 0), 1.0) << "never fails";
}

// Holds the scenes that the page tests share. Each builder returns the key of its top segment, and
// the print calls take that key, so whatever is added below the segment later is printed too.
class PrintPage : public ZVDisplayFixture {
protected:
    // Two horizontal lines on white: the upper one of pen 3 drawn blue, the lower one of no pen
    // drawn green; the camera sees -10..10 across.
    ZVGKey Scene() {
        ZVGKey key;
        {
            // The braces end one ZVGOpenSegment before the next is made, so the settings go to the
            // path named just above them. The window colour and camera sit on the parent and serve
            // both lines.
            ZVGOpenSegment open(db(), "/printed");
            key = open.Key();
            db().SetColor("window = white");
            ZVGCamera camera;
            camera.fieldWidth = 20, camera.fieldHeight = 20;
            db().SetCamera(camera);
        }
        {
            ZVGOpenSegment open(db(), "/printed/pen3");
            db().SetColorByValue("lines", 0, 0, 1);
            db().SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(3));
            // At this weight the pixel on the line's centre is fully covered, so the tests can
            // compare it with an exact colour instead of a blend.
            db().SetLineWeight(5);
            db().InsertLine(-8, 5, 0, 8, 5, 0);
        }
        {
            ZVGOpenSegment open(db(), "/printed/nopen");
            db().SetColorByValue("lines", 0, 1, 0);
            db().SetLineWeight(5);
            db().InsertLine(-8, -5, 0, 8, -5, 0);
        }
        return key;
    }
    // A line across at y = 5 of pen 3 and width 5, drawn blue, over a grey square of side 4 at
    // the middle; no camera of its own, so that the print's camera decides.
    ZVGKey SceneWithoutCamera() {
        ZVGKey key;
        {
            ZVGOpenSegment open(db(), "/loose");
            key = open.Key();
            db().SetColor("window = white");
        }
        {
            ZVGOpenSegment open(db(), "/loose/pen3");
            db().SetColorByValue("lines", 0, 0, 1);
            db().SetUserIndex(ZVUserIndex::kPen, ZVGUserValue::Int(3));
            // The width is given as a user index, not as a line weight, so that WidthOption can
            // turn it into dots through the pen's width.
            db().SetUserIndex(ZVUserIndex::kWidth, ZVGUserValue::Int(5));
            db().InsertLine(-8, 5, 0, 8, 5, 0);
        }
        {
            ZVGOpenSegment open(db(), "/loose/face");
            // The face matters for the memory test: the PDF tests below show that lines alone
            // print as vectors, while a face brings in a picture, whose resolution can drop.
            db().SetColorByValue("faces", 0.5f, 0.5f, 0.5f);
            db().InsertPolygon({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
        }
        return key;
    }
    ZVGCamera Camera() {
        ZVGCamera camera;
        camera.fieldWidth = 20, camera.fieldHeight = 20;
        return camera;
    }
};

TEST_F(PrintPage, PenThreePrintsRedAndTheRestKeepTheirColours) {
    ZVPrintDriver::Register(db());
    const ZVGKey scene = Scene();
    ZVPrintConfig c;
    c.ColorOption = 2;
    c.PenNumbers[2] = kRed;
    QImage page(400, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The page is 4 inches square with 20 dots to a unit. The null pointer stands where the stamp
    // test passes its lines, so no stamp is printed.
    ASSERT_TRUE(ZVPrintDriver::PrintPage(painter, {400, 400, 100}, db(), scene, Camera(), c, nullptr));
    painter.end();
    // y = 5 of -10..10 is a quarter down the page, y = -5 three quarters.
    EXPECT_EQ(page.pixelColor(200, 100), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(200, 300), QColor(Qt::green));
    EXPECT_EQ(db().FindSegment("/zolven print"), kZVGNoKey) << "the scratch segment goes";

    // Without the print path the scene keeps its own colours.
    c.ColorOption = 1;
    page.fill(Qt::white);
    painter.begin(&page);
    ASSERT_TRUE(ZVPrintDriver::PrintPage(painter, {400, 400, 100}, db(), scene, Camera(), c, nullptr));
    painter.end();
    EXPECT_EQ(page.pixelColor(200, 100), QColor(Qt::blue));
}

TEST_F(PrintPage, AKeyedInScalePrintsAtThatScale) {
    ZVPrintDriver::Register(db());
    const ZVGKey scene = SceneWithoutCamera();
    ZVPrintConfig c;
    c.ColorOption = 1;
    // Each call paints a fresh white page, and the final 1.0 makes one document unit an inch. The
    // painter is ended before the page is returned because it still refers to the image.
    auto print = [&](int scale, double keyin) {
        c.Scale = scale;
        c.Keyin = keyin;
        QImage page(400, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        EXPECT_TRUE(
            ZVPrintDriver::PrintPage(painter, {400, 400, 100}, db(), scene, Camera(), c, nullptr, 1.0));
        painter.end();
        return page;
    };
    // A line of one pixel, smoothed: bluish where it lies.
    auto bluish = [](const QImage& page, int x, int y) {
        // Blue blended over white keeps its blue at 255 while red and green fall with coverage: at
        // 40 percent they are 255 x 0.6 = 153 and pass.
        const QColor c = page.pixelColor(x, y);
        return c.blue() > 200 && c.red() < 160 && c.green() < 160;
    };
    // The page is 4 inches: at a quarter it shows 16 model inches, y = 5 is 75 pixels down;
    // fitted it shows the camera's 20, y = 5 is 100 pixels down.
    const QImage quarter = print(1, 0.25);
    EXPECT_TRUE(bluish(quarter, 200, 75));
    // Row 100 is where the fitted print puts the line, so white here rules out that the scale was
    // ignored.
    EXPECT_EQ(quarter.pixelColor(200, 100), QColor(Qt::white));
    EXPECT_TRUE(bluish(quarter, 2, 75)) << "-8..8 spans the page";
    // Keyin stays at 0.25 while Scale is 0, so this also shows that Keyin has no effect until
    // Scale turns it on.
    const QImage fitted = print(0, 0.25);
    EXPECT_TRUE(bluish(fitted, 200, 100));
    EXPECT_EQ(fitted.pixelColor(2, 100), QColor(Qt::white)) << "-8..8 stops short of -10";
}

TEST_F(PrintPage, ACoarserPictureForLackOfMemoryKeepsTheWidthsAndPlaces) {
    ZVPrintDriver::Register(db());
    const ZVGKey scene = SceneWithoutCamera();
    ZVPrintConfig c;
    c.ColorOption = 2;
    c.PenNumbers[2] = kRed;
    c.WidthOption = 1;
    c.PenWidths[2] = 0.25;  // width 5 of 0.25 mm: 1.25 mm, 20 pixels at 400 dpi
    // The page's fourth value is the memory in bytes that its picture may use.
    auto print = [&](std::uint64_t memory) {
        QImage page(800, 800, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        EXPECT_TRUE(
            ZVPrintDriver::PrintPage(painter, {800, 800, 400, memory}, db(), scene, Camera(), c, nullptr));
        painter.end();
        return page;
    };
    // The line runs across, so the red pixels of one column give its thickness. Column 400 also
    // crosses the grey square, whose red of about 128 stays below the limit.
    auto redRun = [](const QImage& page, int x) {
        int n = 0;
        for (int y = 0; y < page.height(); ++y)
            n += page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 60;
        return n;
    };
    const QImage full = print(1ull << 40);
    const QImage coarse = print(800 * 800 * 4);  // a quarter of what the page's pixels need: 100 dpi
    EXPECT_NEAR(redRun(full, 400), 20, 2);
    // Widths are cut to whole dots before the picture is enlarged: 19.7 dots become 19 at 400 dpi,
    // while at 100 dpi 4.9 become 4, or 16 on the page. The tolerance of 4 allows for that. A
    // width mapped at the page's dpi would instead grow with the enlargement.
    EXPECT_NEAR(redRun(coarse, 400), redRun(full, 400), 4) << "the width is mapped at the picture's dpi";
    EXPECT_EQ(coarse.pixelColor(400, 200), QColor(Qt::red)) << "y = 5 still a quarter down";
    EXPECT_EQ(coarse.pixelColor(400, 400), full.pixelColor(400, 400)) << "the face in the middle";
    EXPECT_NE(coarse.pixelColor(400, 400), QColor(Qt::white));
}

TEST_F(PrintPage, WithoutFastPrintFacesArePolygonsNearestOnTop) {
    ZVPrintDriver::Register(db());
    ZVGKey scene;
    {
        ZVGOpenSegment open(db(), "/faces");
        scene = open.Key();
        db().SetColor("window = white");
    }
    // The nearer square goes in first: the order drawn must come from the depths.
    {
        ZVGOpenSegment open(db(), "/faces/near");
        db().SetColorByValue("faces", 0, 0.8f, 0);
        db().InsertPolygon({{-4, -4, 1}, {2, -4, 1}, {2, 2, 1}, {-4, 2, 1}});
    }
    {
        ZVGOpenSegment open(db(), "/faces/far");
        db().SetColorByValue("faces", 0.8f, 0, 0);
        db().InsertPolygon({{-2, -2, -1}, {4, -2, -1}, {4, 4, -1}, {-2, 4, -1}});
    }
    ZVGCamera camera = Camera();
    // From z = 10 the square at z = 1 is 9 units away and the one at z = -1 is 11, so the green
    // one must win where they overlap, from -2 to 2 both ways.
    camera.position = {0, 0, 10};
    ZVPrintConfig c;
    c.ColorOption = 1;
    // The two ways of printing share scene, camera and page, so the picture serves as the
    // reference for the order in which the polygons are painted.
    auto print = [&](bool fast) {
        c.FastPrint = fast;
        QImage page(400, 400, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        EXPECT_TRUE(ZVPrintDriver::PrintPage(painter, {400, 400, 100}, db(), scene, camera, c, nullptr));
        painter.end();
        return page;
    };
    const QImage picture = print(true), polygons = print(false);
    // The overlap (0, 0), the near square alone (-3, -3), the far one alone (3, 3), nothing (-8, 8).
    for (const QPoint at : {QPoint(200, 200), QPoint(140, 260), QPoint(260, 140), QPoint(20, 20)}) {
        const QColor a = picture.pixelColor(at), b = polygons.pixelColor(at);
        EXPECT_NEAR(a.red(), b.red(), 3) << at.x() << "," << at.y();
        EXPECT_NEAR(a.green(), b.green(), 3) << at.x() << "," << at.y();
        EXPECT_NEAR(a.blue(), b.blue(), 3) << at.x() << "," << at.y();
    }
    // Agreement alone would also hold if both prints had the wrong square on top, so the overlap
    // is checked by itself: the near square's green of 0.8 is 204.
    EXPECT_GT(polygons.pixelColor(200, 200).green(), 100) << "the near square over the far one";
    EXPECT_EQ(polygons.pixelColor(200, 200).red(), 0);

    const std::string path = dir / "polygons.pdf";
    c.FastPrint = false;
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, camera, nullptr, 72).ok());
    // The dictionary of an image is plain text in the file, so a search of the raw bytes finds it
    // without a PDF reader.
    EXPECT_EQ(ZVScratchFolder::ReadFile(path).find("/Subtype /Image"), std::string::npos) << "vectors only";
}

TEST_F(PrintPage, TheStampLandsInItsCorner) {
    ZVPrintDriver::Register(db());
    const ZVGKey scene = Scene();
    ZVPrintConfig c;
    // The offsets are percentages of the page: 5 of 400 dots is an inset of 20, which the boxes
    // below rely on.
    c.StampLROffset = 5, c.StampTBOffset = 5, c.StampSize = 20, c.StampColor = kRed;
    QImage page(400, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // Entry 0 is the top left line and entry 5 the bottom right one; an empty entry prints
    // nothing. Wide letters leave enough red to count.
    const ZVPrintDriver::StampLines lines = {"MMMM", "", "", "", "", "WWWW"};
    ASSERT_TRUE(ZVPrintDriver::PrintPage(painter, {400, 400, 100}, db(), scene, Camera(), c, &lines));
    painter.end();
    // The box excludes x1 and y1, so a box that ends at 20 stops just short of the inset.
    auto redIn = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 80;
        return n;
    };
    EXPECT_GT(redIn(20, 20, 120, 70), 20) << "top left, 5% in from the edges";
    EXPECT_EQ(redIn(0, 0, 20, 400), 0) << "nothing left of the inset";
    EXPECT_GT(redIn(280, 330, 380, 380), 20) << "bottom right";
    // This box takes in part of pen 3's line at row 100, which does not count because it is not
    // red under this configuration.
    EXPECT_EQ(redIn(200, 0, 400, 200), 0) << "no top-right line";
}

TEST_F(PrintPage, APdfHasThePaperTurnedAsConfiguredAndAFailureKeepsTheOldFile) {
    ZVPrintDriver::Register(db());
    const ZVGKey scene = Scene();
    ZVPrintConfig c;  // landscape by default
    const std::string path = dir / "page.pdf";
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, Camera(), nullptr, 72).ok());
    const std::string pdf = ZVScratchFolder::ReadFile(path);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this
    // tests the file's first bytes.
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    const std::size_t box = pdf.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    // A4 is 595 by 842 points upright, so the larger number first means the paper is turned. The
    // 37 characters are the length of the expected text.
    EXPECT_EQ(pdf.substr(box, 37), "/MediaBox [0 0 842.000000 595.000000]") << "A4 across";
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << "one page";
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos) << "a wireframe prints vectors only";

    {
        // The fault acts while this object lives. The braces end it before the later prints, which
        // must be able to write again.
        ZVReplacingFile::WriteFault full(100);
        const ZVStatus failed =
            ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, Camera(), nullptr, 72);
        EXPECT_FALSE(failed.ok());
    }
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), pdf) << "the earlier print stays whole";
    EXPECT_FALSE(ZVPrintDriver::PrintPdf(dir / "no/such/folder.pdf", QPageSize(QPageSize::A4), c, db(), scene,
                                         Camera(), nullptr, 72)
                     .ok());

    {
        // The face goes in last, once the earlier file has been compared, because the print below
        // replaces that file. It lies under /printed, so the same scene key picks it up.
        ZVGOpenSegment open(db(), "/printed/face");
        db().SetColorByValue("faces", 0.5f, 0.5f, 0.5f);
        db().InsertPolygon({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    }
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, Camera(), nullptr, 72).ok());
    EXPECT_NE(ZVScratchFolder::ReadFile(path).find("/Subtype /Image"), std::string::npos)
        << "faces print as a picture";
}

// The printed file read by another program (poppler's tools), as a user's viewer reads it.
TEST_F(PrintPage, PopplerReadsThePaperThePensAndThePictures) {
    // The && chain fails if one of the three tools is missing, and the test is then skipped
    // instead of failing.
    if (RunProgram("/bin/sh", "-c 'command -v pdftoppm && command -v pdfinfo && command -v pdfimages'")
            .status != 0)
        GTEST_SKIP() << "poppler's tools are not installed";
    ZVPrintDriver::Register(db());
    const ZVGKey scene = Scene();
    ZVPrintConfig c;  // A4 across
    c.ColorOption = 2;
    c.PenNumbers[2] = kRed;
    const std::string path = dir / "pens.pdf";
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, Camera(), nullptr, 72).ok());

    const ZVProgramOutcome info = RunProgram("pdfinfo", path);
    ASSERT_EQ(info.status, 0) << info.output;
    EXPECT_NE(info.output.find("Pages:           1"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("842 x 595 pts (A4)"), std::string::npos) << info.output;

    // With -singlefile the output is pens.png, without a page number in its name. At 72 dpi one
    // pixel is one point, so the image has the paper's size in points.
    ASSERT_EQ(RunProgram("pdftoppm", "-r 72 -png -singlefile " + path + " " + (dir / "pens")).status, 0);
    const QImage page(QString::fromStdString(dir / "pens.png"));
    ASSERT_EQ(page.size(), QSize(842, 595));
    // The camera's 20 units fill the height: y = 5 a quarter down, y = -5 three quarters.
    auto reddish = [&](int y) {
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor p = page.pixelColor(421, y + dy);
            if (p.red() > 200 && p.green() < 80 && p.blue() < 80) return true;
        }
        return false;
    };
    auto greenish = [&](int y) {
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor p = page.pixelColor(421, y + dy);
            if (p.green() > 200 && p.red() < 80 && p.blue() < 80) return true;
        }
        return false;
    };
    EXPECT_TRUE(reddish(149)) << "pen 3 prints red";
    EXPECT_TRUE(greenish(446)) << "no pen keeps its own colour";
    EXPECT_FALSE(reddish(446));

    // pdfimages lists two header lines, then one line an image.
    auto images = [&](const std::string& pdf) {
        // A list without images has just the two header lines and gives 0; empty output gives -2
        // and so cannot pass for a print without images.
        const ZVProgramOutcome list = RunProgram("pdfimages", "-list " + pdf);
        int lines = 0;
        for (char ch : list.output) lines += ch == '\n';
        return lines - 2;
    };
    EXPECT_EQ(images(path), 0) << "a wireframe prints vectors only";
    {
        ZVGOpenSegment open(db(), "/printed/face");
        db().SetColorByValue("faces", 0.5f, 0.5f, 0.5f);
        db().InsertPolygon({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    }
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, Camera(), nullptr, 72).ok());
    EXPECT_EQ(images(path), 1) << "faces print as one picture";
    c.FastPrint = false;
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, Camera(), nullptr, 72).ok());
    EXPECT_EQ(images(path), 0) << "without FastPrint the faces are polygons";
}

// The bracket's drawing (examples/bracket.zml) printed to PDF and read back by poppler at the
// PDF's own 72 dpi must look as our software renderer draws the same camera on as many pixels:
// the same places, proportions and colours.
TEST_F(PrintPage, PopplersPictureOfThePrintedBracketMatchesTheSoftwareRenderer) {
    if (RunProgram("/bin/sh", "-c 'command -v pdftoppm'").status != 0)
        GTEST_SKIP() << "poppler's tools are not installed";
    ZVPrintDriver::Register(db());
    // The plate is 120 by 50, and the boss of radius 30 on its top edge brings the whole height to
    // 80. The bore's radius is 15.
    const double width = 120, height = 50, corner = 8, boss = 30, bore = boss / 2, hole = 5, inset = 18,
                 over = 4, mid = width / 2;
    // Passes start, middle and end points to the database. Angles are degrees, counter-clockwise
    // with y up: 270 to 360 around (112, 8) runs from (112, 0) to (120, 8).
    auto arc = [&](double cx, double cy, double r, double from, double to) {
        const double a = from * M_PI / 180, m = (from + to) / 2 * M_PI / 180, b = to * M_PI / 180;
        db().InsertCircularArc({float(cx + r * std::cos(a)), float(cy + r * std::sin(a)), 0},
                               {float(cx + r * std::cos(m)), float(cy + r * std::sin(m)), 0},
                               {float(cx + r * std::cos(b)), float(cy + r * std::sin(b)), 0});
    };
    auto circle = [&](double cx, double cy, double r) {
        db().InsertCircle({float(cx - r), float(cy), 0}, {float(cx), float(cy + r), 0},
                          {float(cx + r), float(cy), 0});
    };
    ZVGKey scene;
    {
        ZVGOpenSegment open(db(), "/bracket");
        scene = open.Key();
        db().SetColor("window = white");
        db().SetVisibility("faces = off");  // a drawing: the circles are outlines
    }
    {
        ZVGOpenSegment open(db(), "/bracket/outline");
        db().SetColorByValue("lines", 0.2f, 0.2f, 0.2f);
        // The outline runs counter-clockwise, each piece starting where the one before ended, and
        // the arc from (0, 8) to (8, 0) closes it.
        db().InsertLine(corner, 0, 0, width - corner, 0, 0);
        arc(width - corner, corner, corner, 270, 360);
        db().InsertLine(width, corner, 0, width, height, 0);
        db().InsertLine(width, height, 0, mid + boss, height, 0);
        arc(mid, height, boss, 0, 180);
        db().InsertLine(mid - boss, height, 0, 0, height, 0);
        db().InsertLine(0, height, 0, 0, corner, 0);
        arc(corner, corner, corner, 180, 270);
        circle(mid, height, bore);
        circle(inset, inset, hole);
        circle(width - inset, inset, hole);
    }
    {
        ZVGOpenSegment open(db(), "/bracket/marks");
        db().SetColorByValue("lines", 1, 0, 0);
        // The marks overshoot their circles by 4: 15 + 4 = 19 for the bore, 5 + 4 = 9 for the
        // holes. One long line from 9 to 111 serves both holes.
        double reach = bore + over;
        db().InsertLine(mid - reach, height, 0, mid + reach, height, 0);
        db().InsertLine(mid, height - reach, 0, mid, height + reach, 0);
        reach = hole + over;
        db().InsertLine(inset - reach, inset, 0, width - inset + reach, inset, 0);
        db().InsertLine(inset, inset - reach, 0, inset, inset + reach, 0);
        db().InsertLine(width - inset, inset - reach, 0, width - inset, inset + reach, 0);
    }
    ZVGCamera camera;
    // This is the middle of the 120 by 80 drawing, and the field of 140 by 100 leaves 10 units
    // free on each side.
    camera.target = {60, 40, 0};
    camera.position = {60, 40, 10};
    camera.fieldWidth = 140, camera.fieldHeight = 100;
    ZVPrintConfig c;  // A4 across, the whole page
    c.ColorOption = 1;
    const std::string path = dir / "bracket.pdf";
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, camera, nullptr, 72).ok());
    const ZVProgramOutcome ppm =
        RunProgram("pdftoppm", "-r 72 -png -singlefile " + path + " " + (dir / "bracket"));
    ASSERT_EQ(ppm.status, 0) << ppm.output;
    const QImage printed(QString::fromStdString(dir / "bracket.png"));
    ASSERT_EQ(printed.size(), QSize(842, 595));

    // The renderer gets the field widened to the page's proportions, about 141.5 by 100, which
    // makes 5.95 pixels a unit in both directions.
    const ZVGCamera fitted = ZVPrintDriver::FitCamera(camera, {0, 0, 842, 595});
    ZVGSoftwareRenderer renderer(842, 595);
    ASSERT_TRUE(renderer.Render(db(), scene, fitted));
    const QImage software = renderer.Image().convertToFormat(QImage::Format_RGB32);

    const zv_test::ImageDifference d = zv_test::CompareImages(printed, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    // Thin lines cover about one pixel in a hundred, so a blank page would pass the share above
    // too: each inked pixel of either picture must also find ink within a pixel in the other
    // (a shift of two units, twelve pixels, leaves more than half unmatched).
    auto ink = [](const QImage& image, int x, int y) {
        // The second test catches thin red lines blended into white: (255, 190, 190) has a grey of
        // 212, too light for the first, but red exceeds green by 65.
        const QRgb p = image.pixel(x, y);
        return qGray(p) < 200 || qRed(p) - qGreen(p) > 60;
    };
    // Gives the share of a's ink that has no ink near it in b. The loops stay one pixel inside the
    // edge so that the neighbours read from b, an image of the same size, exist.
    auto unmatched = [&](const QImage& a, const QImage& b) {
        int inked = 0, lone = 0;
        for (int y = 1; y + 1 < a.height(); ++y)
            for (int x = 1; x + 1 < a.width(); ++x) {
                if (!ink(a, x, y)) continue;
                ++inked;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) near = ink(b, x + dx, y + dy);
                lone += !near;
            }
        // Too little ink counts as a complete mismatch, so a blank picture fails, and the division
        // never meets zero.
        return inked < 1000 ? 1.0 : double(lone) / inked;
    };
    // One direction alone would miss strokes that exist in just the other picture, so both are
    // measured.
    EXPECT_LT(unmatched(printed, software), 0.02) << "printed ink the renderer has not";
    EXPECT_LT(unmatched(software, printed), 0.02) << "the renderer's ink missing from the print";
    // The centre marks print red where they lie: y = 50 is 10 units of 100 above the middle.
    int red = 0;
    // Sixty pixels are about 10 units, inside the bore's radius of 15, so its outline stays out of
    // the strip. The mark reaches 19 units and can redden all 121 columns; more than 100 are
    // required.
    for (int x = 421 - 60; x <= 421 + 60; ++x) {
        bool near = false;
        for (int y = 297 - 60 - 2; y <= 297 - 60 + 2; ++y) {
            const QColor p = printed.pixelColor(x, y);
            near = near || (p.red() > 200 && p.green() < 150 && p.blue() < 150);
        }
        red += near;
    }
    EXPECT_GT(red, 100) << "the bore's centre mark";
}

}  // namespace
