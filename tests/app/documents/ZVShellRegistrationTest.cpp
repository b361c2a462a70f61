// The desktop's side of design files: the thumbnailer run as the desktop runs it on saved and on
// damaged files, and the desktop entry and file type checked by the desktop's own tools.
#include "tests/app/DesignFileFixture.h"
#include "platform/storage/ZVDocProperties.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Runs the thumbnailer program on design files made by the tests and checks its exit status, its
// messages and the picture it writes. One test compares the PNG with the bitmap stored in the
// file, and one feeds it damaged previews and wrong command lines. The last does not run the
// thumbnailer: it hands the desktop entry and the file type to the system's own tools and looks
// for the expected lines in the thumbnailer entry. The programs are separate processes, so
// whatever they need must be on disk before they start.
class ShellRegistration : public DesignFileTest {
protected:
    ZVProgramOutcome Thumbnail(const std::string& arguments) { return RunProgram(ZV_THUMBNAILER, arguments); }
};

}  // namespace

TEST_F(ShellRegistration, TheThumbnailerWritesTheStoredPreviewAsAPng) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    AddLines(**part, 12, 3);
    const std::string path = Path("lines.zvd");
    ASSERT_TRUE(file->SaveAs(path).ok());
    // The document is gone before the program runs, so the picture can come only from the saved
    // file.
    file.reset();

    const std::string png = Path("lines.png");
    const ZVProgramOutcome full = Thumbnail(path + " " + png);
    ASSERT_EQ(full.status, 0) << full.output;
    QImage written(QString::fromStdString(png));
    ASSERT_EQ(written.size(), QSize(128, 128));
    // Pixel for pixel the stored bitmap, whose rows run from the top down.
    auto reopened = OpenFile(path, false);
    ASSERT_NE(reopened, nullptr);
    auto dib = ZVDocProperties::ReadThumbnail(&reopened->File().Root());
    ASSERT_TRUE(dib.ok() && dib->has_value());
    const std::vector<uint8_t>& b = **dib;
    // Bytes 8 to 11 are the bitmap's height, lowest byte first. A negative height means that the
    // rows are stored from the top down, so row y of the picture is row y of the data and needs no
    // flipping below.
    ASSERT_EQ(int32_t(b[8] | b[9] << 8 | b[10] << 16 | uint32_t(b[11]) << 24), -128);
    int drawn = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
            // The pixels follow the 40-byte header. A row is 128 x 3 = 384 bytes, already a
            // multiple of four, so it has no padding. Pixel x = 1, y = 2 is at 40 + 768 + 3 = 811.
            const std::size_t at = 40 + std::size_t(y) * 384 + std::size_t(x) * 3;
            // The bitmap stores blue, green, red, so the bytes are taken in reverse.
            const QRgb want = qRgb(b[at + 2], b[at + 1], b[at]);
            ASSERT_EQ(written.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
            // Counts the pixels that differ from the top left one, which stands for the
            // background. A blank picture could match pixel for pixel and still fail here.
            drawn += want != qRgb(b[40 + 2], b[40 + 1], b[40]);
        }
    EXPECT_GT(drawn, 50) << "the lines of the part are in the picture";
    // Where the screenshots of the window tests go, to be looked at.
    std::filesystem::create_directories(ZV_TEST_PICTURES);
    std::filesystem::copy_file(png, std::string(ZV_TEST_PICTURES) + "/thumbnailer-lines.png",
                               std::filesystem::copy_options::overwrite_existing);

    const ZVProgramOutcome small = Thumbnail("--size 64 " + path + " " + Path("small.png"));
    ASSERT_EQ(small.status, 0) << small.output;
    EXPECT_EQ(QImage(QString::fromStdString(Path("small.png"))).size(), QSize(64, 64));
}

TEST_F(ShellRegistration, TheThumbnailerRefusesWhatHoldsNoPreviewClearly) {
    std::ofstream(Path("text.zvd")) << "plain text, no design file";
    // A design file without a part has no preview.
    ASSERT_TRUE(ZVDesignFileDoc::OnNewDocument()->SaveAs(Path("bare.zvd")).ok());
    // Damaged pictures: a header cut off, rows missing, an absurd size, an unread kind.
    auto withPreview = [&](const std::string& name, std::vector<uint8_t> dib) {
        // The bytes go into the file as given and the write has to succeed, so the damage is met
        // by the thumbnailer and not here.
        auto file = ZVDesignFileDoc::OnNewDocument();
        EXPECT_TRUE(ZVDocProperties::WriteThumbnail(&file->File().Root(), dib).ok());
        EXPECT_TRUE(file->SaveAs(Path(name)).ok());
    };
    auto header = [](int32_t w, int32_t h, uint16_t bits, uint32_t compression) {
        std::vector<uint8_t> d(40, 0);
        // Writes the low n bytes of v, lowest first: 128 in four bytes becomes 128, 0, 0, 0. A
        // negative height passes through uint32_t and keeps its bits.
        auto put = [&](std::size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i) d[at + std::size_t(i)] = uint8_t(v >> (8 * i));
        };
        put(0, 40, 4), put(4, uint32_t(w), 4), put(8, uint32_t(h), 4), put(12, 1, 2), put(14, bits, 2);
        put(16, compression, 4);
        return d;
    };
    // Six bytes whose first field announces a header of 40.
    withPreview("stub.zvd", {40, 0, 0, 0, 1, 2});
    auto cut = header(128, -128, 24, 0);
    // The header promises 128 rows, but only 100 follow.
    cut.resize(40 + 384 * 100);
    withPreview("cut.zvd", cut);
    // One row would take 3 x 2^30 = 3221225472 bytes, more than a signed 32-bit number holds, and
    // no pixels follow the header at all.
    withPreview("huge.zvd", header(1 << 30, 1 << 30, 24, 0));
    // Eight bits with compression 1 is a run-length coded bitmap, a valid kind that the program
    // refuses.
    auto rle = header(2, 2, 8, 1);
    rle.resize(60);
    withPreview("rle.zvd", rle);

    const std::string out = Path("out.png");
    // Status 1 means that the file gave no picture, 2 that the command line was wrong, and 0 that
    // help was asked for.
    const ZVCommandLineCase cases[] = {
        {Path("missing.zvd") + " " + out, 1, "missing.zvd"},
        {Path("text.zvd") + " " + out, 1, "is not a design file"},
        {Path("bare.zvd") + " " + out, 1, "holds no preview picture"},
        {Path("stub.zvd") + " " + out, 1, "too short"},
        {Path("cut.zvd") + " " + out, 1, "is cut short"},
        {Path("huge.zvd") + " " + out, 1, "impossible size"},
        {Path("rle.zvd") + " " + out, 1, "not read"},
        {"--size 0 a b", 2, "--size takes a number"},
        {"--colour red a b", 2, "unknown option --colour"},
        {"only-one", 2, "give one design file"},
        {"--help", 0, "usage: zolven-thumbnailer"},
    };
    for (const ZVCommandLineCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ZVProgramOutcome o = Thumbnail(c.arguments);
        EXPECT_EQ(o.status, c.status) << o.output;
        EXPECT_NE(o.output.find(c.says), std::string::npos) << o.output;
    }
    // The file cases share one output path, so a picture left by any of them would be found here.
    EXPECT_FALSE(std::filesystem::exists(out)) << "no picture is left behind by a failure";
}

TEST_F(ShellRegistration, TheDesktopEntryAndTheFileTypePassTheDesktopsChecks) {
    const ZVProgramOutcome entry =
        RunProgram("desktop-file-validate", std::string(ZV_SHELL_DIR) + "/zolven.desktop");
    EXPECT_EQ(entry.status, 0) << entry.output;
    // The validator can print warnings and still end with 0, so the status alone is not enough.
    EXPECT_EQ(entry.output, "") << "no warnings either";

    // The file type installed into a MIME database of our own: *.zvd is a Zolven design file.
    const std::filesystem::path mime = std::filesystem::path(dir.Path()) / "mime";
    // update-mime-database reads the XML files in the "packages" folder under the path it is given
    // and writes its tables, globs2 among them, beside that folder.
    std::filesystem::create_directories(mime / "packages");
    std::filesystem::copy_file(std::string(ZV_SHELL_DIR) + "/zolven-mime.xml",
                               mime / "packages" / "zolven.xml");
    const ZVProgramOutcome update = RunProgram("update-mime-database", mime.string());
    ASSERT_EQ(update.status, 0) << update.output;
    std::ifstream globs(mime / "globs2");
    const std::string all((std::istreambuf_iterator<char>(globs)), std::istreambuf_iterator<char>());
    // A line of globs2 starts with a weight, as in "50:type:pattern"; the search leaves the weight
    // out.
    EXPECT_NE(all.find("application/x-zolven-design:*.zvd"), std::string::npos) << all;

    // The thumbnailer entry names the installed tool and that type.
    std::ifstream thumb(std::string(ZV_SHELL_DIR) + "/zolven.thumbnailer");
    const std::string t((std::istreambuf_iterator<char>(thumb)), std::istreambuf_iterator<char>());
    // The desktop fills in %s with the size in pixels, %i with the input path and %o with the
    // output path, which matches the order of arguments the program takes.
    EXPECT_NE(t.find("Exec=zolven-thumbnailer --size %s %i %o"), std::string::npos);
    EXPECT_NE(t.find("MimeType=application/x-zolven-design;"), std::string::npos);
}
