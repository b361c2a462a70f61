#include "display/ZVPrintDriver.h"

#include "display/ZVUserIndex.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGRendition.h"
#include "services/ZVReplacingFile.h"

#include "ZVDisplayFixture.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t kRed = 0x0000FF;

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
    c.PenNumbers[2] = kRed;
    c.WidthOption = 1;
    c.PenWidths[2] = 0.25;

    ZVGRendition pen3 =
        WithIndices({{ZVUserIndex::kPen, 3}, {ZVUserIndex::kWidth, 3}, {ZVUserIndex::kStyle, 0}});
    ASSERT_TRUE(ZVPrintDriver::MapRendition(pen3, ZVPrintDriver::Stage::Line, c, 600));
    EXPECT_EQ(pen3.Rgb(zvg::kLines), (ZVGRgb{1, 0, 0}));
    EXPECT_EQ(pen3.Rgb(zvg::kText), (ZVGRgb{1, 0, 0}));
    EXPECT_EQ(pen3.lineWeight, 17.0f);
    ASSERT_TRUE(pen3.pixelDashes);
    EXPECT_EQ(*pen3.pixelDashes, (std::vector<double>{38, 37}));

    ZVGRendition refPen = WithIndices({{ZVUserIndex::kPartRefPen, 3}, {ZVUserIndex::kPen, 1}});
    ASSERT_TRUE(ZVPrintDriver::MapRendition(refPen, ZVPrintDriver::Stage::Marker, c, 600));
    EXPECT_EQ(refPen.Rgb(zvg::kMarkers), (ZVGRgb{1, 0, 0})) << "a part reference's pen first";
    EXPECT_EQ(refPen.lineWeight, 1.0f) << "markers keep their weight";

    ZVGRendition plain = WithIndices({{ZVUserIndex::kStyle, 1}});
    ASSERT_TRUE(ZVPrintDriver::MapRendition(plain, ZVPrintDriver::Stage::Line, c, 600));
    EXPECT_EQ(plain.Rgb(zvg::kLines), (ZVGRgb{0, 0.5f, 0})) << "no pen keeps its own colour";
    EXPECT_FALSE(plain.pixelDashes) << "a continuous line";

    ZVGRendition note = WithIndices({{ZVUserIndex::kNotPrinted, 1}});
    EXPECT_FALSE(ZVPrintDriver::MapRendition(note, ZVPrintDriver::Stage::Text, c, 600));
}

TEST(PrintDriver, ThePlotAreaStaysOnThePageAndTheCameraFitsIt) {
    const ZVPrintDriver::Page page{1100, 850, 100};
    ZVPrintConfig c;
    ZVPrintDriver::Area a = ZVPrintDriver::PlotArea(page, c);
    EXPECT_EQ(a.width, 1100);
    EXPECT_EQ(a.height, 850);
    c.Region = 1, c.SizeX = 4, c.SizeY = 3, c.OffsetX = 1, c.OffsetY = 0.5;
    a = ZVPrintDriver::PlotArea(page, c);
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.y, 50);
    EXPECT_EQ(a.width, 400);
    EXPECT_EQ(a.height, 300);
    c.OffsetX = 10;
    a = ZVPrintDriver::PlotArea(page, c);
    EXPECT_EQ(a.x + a.width, 1100) << "cut at the page's edge";

    ZVGCamera camera;
    camera.fieldWidth = 2, camera.fieldHeight = 2;
    const ZVGCamera fitted = ZVPrintDriver::FitCamera(camera, {0, 0, 400, 200});
    EXPECT_FLOAT_EQ(fitted.fieldWidth, 4);
    EXPECT_FLOAT_EQ(fitted.fieldHeight, 2);
}

TEST(PrintDriver, AnImagePassIsHalvedUntilItFits) {
    // A4 landscape at 600 dpi is 34.9 million pixels, 209 MB at 6 bytes a pixel.
    EXPECT_EQ(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 1ull << 40), 600);
    EXPECT_EQ(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 100ull << 20), 300);
    EXPECT_EQ(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 10ull << 20), 75);
    EXPECT_GE(ZVPrintDriver::ImageDpi(11.69, 8.27, 600, 0), 1.0) << "never fails";
}

class PrintPage : public ZVDisplayFixture {
protected:
    // Two horizontal lines on white: the upper one of pen 3 drawn blue, the lower one of no pen
    // drawn green; the camera sees -10..10 across.
    ZVGKey Scene() {
        ZVGKey key;
        {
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

TEST_F(PrintPage, TheStampLandsInItsCorner) {
    ZVPrintDriver::Register(db());
    const ZVGKey scene = Scene();
    ZVPrintConfig c;
    c.StampLROffset = 5, c.StampTBOffset = 5, c.StampSize = 20, c.StampColor = kRed;
    QImage page(400, 400, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    const ZVPrintDriver::StampLines lines = {"MMMM", "", "", "", "", "WWWW"};
    ASSERT_TRUE(ZVPrintDriver::PrintPage(painter, {400, 400, 100}, db(), scene, Camera(), c, &lines));
    painter.end();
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
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    const std::size_t box = pdf.find("/MediaBox");
    ASSERT_NE(box, std::string::npos);
    EXPECT_EQ(pdf.substr(box, 37), "/MediaBox [0 0 842.000000 595.000000]") << "A4 across";
    EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << "one page";
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos) << "a wireframe prints vectors only";

    {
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
        ZVGOpenSegment open(db(), "/printed/face");
        db().SetColorByValue("faces", 0.5f, 0.5f, 0.5f);
        db().InsertPolygon({{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}});
    }
    ASSERT_TRUE(
        ZVPrintDriver::PrintPdf(path, QPageSize(QPageSize::A4), c, db(), scene, Camera(), nullptr, 72).ok());
    EXPECT_NE(ZVScratchFolder::ReadFile(path).find("/Subtype /Image"), std::string::npos)
        << "faces print as a picture";
}

}  // namespace
