// Pictures read for textures: every depth arrives as RGB rows without padding, and a file that is
// missing, damaged, no picture or too large gives 0 x 0 with a reason, never a partial picture.
#include "platform/graphics/picture/ZVGPictureReader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ZVGPictureReaderTest : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
    void WriteBytes(const char* name, const QByteArray& bytes) const {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

}  // namespace

// A width of 3 pixels makes rows of 9 bytes, which the image pads to 12: the padding must not reach
// the texture. An indexed picture arrives as RGB too.
TEST_F(ZVGPictureReaderTest, EveryDepthArrivesAsUnpaddedRgbRowsFromTheTop) {
    QImage rgb(3, 2, QImage::Format_RGB32);
    const QRgb colours[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                {qRgb(10, 20, 30), qRgb(40, 50, 60), qRgb(70, 80, 90)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) rgb.setPixel(x, y, colours[y][x]);
    ASSERT_TRUE(rgb.save(dir.filePath("rgb.png"), "PNG"));
    ASSERT_TRUE(rgb.convertToFormat(QImage::Format_Indexed8).save(dir.filePath("indexed.bmp"), "BMP"));

    for (const char* name : {"rgb.png", "indexed.bmp"}) {
        ZVGPicture p;
        std::string error;
        ASSERT_TRUE(ZVGReadPicture(Path(name), p, error)) << name << ": " << error;
        ASSERT_EQ(p.width, 3) << name;
        ASSERT_EQ(p.height, 2) << name;
        ASSERT_EQ(p.rgb.size(), 18u) << name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* px = p.rgb.data() + (y * 3 + x) * 3;
                EXPECT_EQ(px[0], qRed(colours[y][x])) << name << " " << x << "," << y;
                EXPECT_EQ(px[1], qGreen(colours[y][x])) << name << " " << x << "," << y;
                EXPECT_EQ(px[2], qBlue(colours[y][x])) << name << " " << x << "," << y;
            }
    }
}

TEST_F(ZVGPictureReaderTest, AnUnreadablePictureIsEmptyWithAReason) {
    QImage big(64, 64, QImage::Format_RGB32);
    big.fill(Qt::gray);
    ASSERT_TRUE(big.save(dir.filePath("big.png"), "PNG"));
    QFile whole(dir.filePath("big.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray png = whole.readAll();
    WriteBytes("truncated.png", png.left(png.size() / 3));
    WriteBytes("text.png", "this is no picture at all\n");

    struct Case {
        const char* what;
        std::string path;
        std::uint64_t maxPixels;
    };
    const Case cases[] = {
        {"a missing file", Path("missing.png"), kZVGMaxPicturePixels},
        {"a truncated file", Path("truncated.png"), kZVGMaxPicturePixels},
        {"a text file", Path("text.png"), kZVGMaxPicturePixels},
        {"more pixels than allowed", Path("big.png"), 64 * 64 - 1},
        {"an empty name", "", kZVGMaxPicturePixels},
    };
    for (const Case& c : cases) {
        ZVGPicture p;
        p.width = 5;  // whatever it held before
        std::string error;
        EXPECT_FALSE(ZVGReadPicture(c.path, p, error, c.maxPixels)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(p.width, 0) << c.what;
        EXPECT_EQ(p.height, 0) << c.what;
        EXPECT_TRUE(p.rgb.empty()) << c.what;
    }
    ZVGPicture p;
    std::string error;
    EXPECT_TRUE(ZVGReadPicture(Path("big.png"), p, error, 64 * 64)) << "exactly at the limit";
}
