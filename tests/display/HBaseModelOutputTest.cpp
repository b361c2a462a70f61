// The model object's picture files, each read back by a reader of its own: the scene loader, the
// stream layout, tiffinfo (libtiff), Qt's image reader and hp2xx.
#include "display/HBaseModel.h"

#include "ZVDisplayFixture.h"
#include "display/HBaseView.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "services/ZVReplacingFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// A file that cannot be opened reads as an empty string, just like an empty file, so a caller
// notices a missing one only when the contents it looks for are not there.
std::string ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

void WriteAll(const QString& path, const std::string& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Runs a reader; its exit code (-1 when it could not run) and what it printed.
std::pair<int, std::string> RunReader(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // False both when the program could not be started and when it is still running after 30
    // seconds; either way the caller gets -1 and no text.
    if (!p.waitForFinished(30000)) return {-1, {}};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAll().toStdString()};
}

// Little-endian: the byte at the highest address goes in first and ends up on top, so 2C 01 00 00
// gives 0x012C = 300. Without the cast, a byte of 0x80 or more would set all the bits above it
// where char is signed. The caller must make sure that four bytes exist at the offset.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}
float F32(const std::string& b, size_t at) {
    const uint32_t v = U32(b, at);
    float f;
    // Copying the bits keeps the exact value in the file without reading an integer through a
    // float pointer: 0x3F800000 becomes 1.0.
    std::memcpy(&f, &v, sizeof f);
    return f;
}

// The stream file read by its documented layout: the camera record and the scene's bytes.
struct Stream {
    ZVGCamera camera;
    std::string name, scene;
};
std::optional<Stream> ReadStream(const std::string& b) {
    // The fixed part is 61 bytes: magic 8, version 4, eleven camera floats 44, projection byte 1,
    // name length 4. Checking it first keeps the reads down to the name length inside the buffer.
    if (b.size() < 8 + 4 + 44 + 1 + 4 || b.compare(0, 8, std::string(HBaseModel::kStreamMagic, 8)) != 0)
        return std::nullopt;
    if (U32(b, 8) != HBaseModel::kStreamVersion) return std::nullopt;
    Stream s;
    size_t at = 12;
    for (ZVGPoint* p : {&s.camera.position, &s.camera.target, &s.camera.up}) {
        p->x = F32(b, at), p->y = F32(b, at + 4), p->z = F32(b, at + 8);
        at += 12;
    }
    s.camera.fieldWidth = F32(b, at), s.camera.fieldHeight = F32(b, at + 4);
    at += 8;
    s.camera.perspective = b[at++] == 1;
    const uint32_t n = U32(b, at);
    at += 4;
    // With the seven-letter name "default", the name starts at 61, the eight-byte scene length at
    // 68 and the scene at 76. The name length comes from the file, so it is checked before
    // anything that depends on it is read.
    if (b.size() < at + n + 8) return std::nullopt;
    s.name = b.substr(at, n);
    at += n;
    const uint64_t length = U32(b, at) | (uint64_t{U32(b, at + 4)} << 32);
    at += 8;
    // An exact match, so a file cut short and one with bytes after the scene are both refused.
    if (b.size() != at + length) return std::nullopt;
    s.scene = b.substr(at);
    return s;
}

// The vector back end paints through Qt, which wants an application object (offscreen).
class QtApp : public ::testing::Environment {
public:
    void SetUp() override {
        // If an application already exists, app_ stays null and TearDown leaves that one alone.
        if (QCoreApplication::instance()) return;
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt keeps a reference to argc and uses argv for as long as the application lives, so both
        // must outlive this function.
        static int argc = 1;
        static char name[] = "zv_display_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QGuiApplication> app_;
};
// Registering during static initialization puts the environment in place before the tests run.
// GoogleTest owns the object; its TearDown ends the application after the last test, not at static
// destruction.
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new QtApp);

}  // namespace

// Each test starts with a part made of a red diagonal, a blue frame and an include of a green
// library line, seen by a view whose 6 by 4 field just holds the 5.6 by 3.6 frame. The files go to
// a temporary folder that is removed with the fixture.
class HBaseModelOutputTest : public ZVDisplayFixture {
protected:
    void SetUp() override {
        ZVDisplayFixture::SetUp();
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        ASSERT_TRUE(dir_.isValid());
        model_ = std::make_unique<HBaseModel>();
        {
            // A library segment outside the model, drawn into it through an include.
            ZVOpenSegment lib("?Include Library/zv output test mark");
            db().SetColor("lines = green");
            db().InsertLine({-1, 1, 0}, {1, 1, 0});
        }
        {
            ZVOpenSegment m(model_->GetModelKey());
            ZVOpenSegment part("part");
            db().IncludeSegment("?Include Library/zv output test mark");
            {
                ZVOpenSegment red("red");
                db().SetColor("lines = red");
                db().SetLineWeight(2);
                db().InsertLine({-2.5, -1.5, 0}, {2.5, 1.5, 0});
            }
            ZVOpenSegment blue("blue");
            db().SetColor("lines = blue");
            db().InsertPolyline(
                {{-2.8f, -1.8f, 0}, {2.8f, -1.8f, 0}, {2.8f, 1.8f, 0}, {-2.8f, 1.8f, 0}, {-2.8f, -1.8f, 0}});
        }
        view_ = std::make_unique<HBaseView>(model_.get(), 0);
        view_->Init(false, false);
        ZVGCamera camera;
        camera.position = {0, 0, 10};
        camera.fieldWidth = 6;
        camera.fieldHeight = 4;
        ZVOpenSegment scene(view_->GetSceneKey());
        db().SetCamera(camera);
    }
    void TearDown() override {
        // The view was made from a bare pointer to the model, so it goes first; both go before the
        // base fixture is torn down.
        view_.reset();
        model_.reset();
        HBaseView::ResetStatics();
        ZVDisplayFixture::TearDown();
    }
    QString Path(const char* name) const { return dir_.filePath(name); }
    bool Write(const QString& path, int type, long image = 0) {
        return model_->WriteHOOPS(path.toStdString().c_str(), type, view_.get(), image);
    }
    // An RGB image of 3 x 2 pixels in a segment of its own.
    long Image(const char* format = "rgb") {
        ZVOpenSegment s("/zv output test image");
        // Rows from the top: red, green, blue, then (10,20,30), (40,50,60), (70,80,90). No two
        // pixels are alike, so a flip or a shift shows when single pixels are read back.
        const std::vector<unsigned char> pixels = {255, 0,  0,  0,  255, 0,  0,  0,  255,
                                                   10,  20, 30, 40, 50,  60, 70, 80, 90};
        return db().InsertImage({0, 0, 0}, 3, 2, pixels, format);
    }

    QTemporaryDir dir_;
    std::unique_ptr<HBaseModel> model_;
    std::unique_ptr<HBaseView> view_;
};

TEST_F(HBaseModelOutputTest, EveryTypeLeavesTheAxesAndTheModelAsTheyWere) {
    const std::string before = db().Dump(model_->GetModelKey());
    // Types 8 and -1 lie just outside the known range and must be refused without leaving a file.
    // The page is named b because it also writes a stream file of the same base name, which would
    // otherwise replace a.hsf.
    const struct {
        int type;
        const char* name;
        bool written;
    } cases[] = {{0, "a.hmf", true},  {1, "a.hsf", true},  {2, "b.html", true}, {3, "a.tif", true},
                 {4, "a.bmp", true},  {5, "a.hp", true},   {6, "b.hp", true},   {7, "a.cgm", true},
                 {8, "c.out", false}, {-1, "d.out", false}};
    const long image = Image();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(Write(Path(c.name), c.type, image), c.written) << model_->LastError();
        EXPECT_EQ(QFile::exists(Path(c.name)), c.written);
        EXPECT_EQ(model_->LastError().empty(), c.written);
        EXPECT_EQ(db().Dump(model_->GetModelKey()), before);
    }
    // No driver segment is left behind.
    EXPECT_TRUE(db().Children(db().FindSegment("/driver/picture output")).empty());
}

TEST_F(HBaseModelOutputTest, TheSceneFileLoadsWithWhatTheModelIncludesButWithoutTheTriads) {
    ASSERT_TRUE(Write(Path("m.hmf"), HBaseModel::kSceneFile)) << model_->LastError();
    const std::string bytes = ReadAll(Path("m.hmf"));
    ZVGraphicsDB fresh;
    std::string error;
    ASSERT_TRUE(fresh.LoadScene(bytes, &error)) << error;
    const std::string dump = fresh.Dump(fresh.FindSegment("/"));
    // Both lines of the part, and the library's line that it includes.
    EXPECT_NE(dump.find("part"), std::string::npos) << dump;
    EXPECT_NE(dump.find("(2.5 1.5 0)"), std::string::npos) << dump;
    // The end point of the library's green line. That line lies outside the model's tree, so
    // finding it shows that the file carries the included segment itself and not only a reference
    // to it.
    EXPECT_NE(dump.find("(1 1 0)"), std::string::npos) << dump;
    // The triads are not written: the part's include of the library segment is the only one.
    size_t includes = 0;
    for (size_t at = dump.find("include \""); at != std::string::npos; at = dump.find("include \"", at + 1))
        ++includes;
    EXPECT_EQ(includes, 1u) << dump;
}

TEST_F(HBaseModelOutputTest, TheStreamFileHoldsTheViewsCameraBeforeTheScene) {
    ASSERT_TRUE(Write(Path("m.hsf"), HBaseModel::kStreamFile)) << model_->LastError();
    const std::optional<Stream> s = ReadStream(ReadAll(Path("m.hsf")));
    ASSERT_TRUE(s);
    // The file holds 32-bit floats, and the values set, 10, 6 and 4, are exact in that form, so no
    // tolerance is needed.
    EXPECT_EQ(s->camera, *db().Attributes(view_->GetSceneKey())->camera);
    EXPECT_EQ(s->name, "default");
    ZVGraphicsDB fresh;
    EXPECT_TRUE(fresh.LoadScene(s->scene));
    // Without a view there is no camera to write.
    EXPECT_FALSE(
        model_->WriteHOOPS(Path("n.hsf").toStdString().c_str(), HBaseModel::kStreamFile, nullptr, 0));
    EXPECT_FALSE(QFile::exists(Path("n.hsf")));
}

TEST_F(HBaseModelOutputTest, TheHtmlPageShowsThePictureAndLinksTheStreamFileBesideIt) {
    // The name has an ampersand and a second dot. Only the last suffix is dropped, giving
    // "a&b.page"; the ampersand is then escaped as an HTML entity in the title and percent-encoded
    // in the link, while the file on disk keeps it as it is.
    ASSERT_TRUE(Write(Path("a&b.page.htm"), HBaseModel::kHtmlPage)) << model_->LastError();
    const std::string page = ReadAll(Path("a&b.page.htm"));
    EXPECT_NE(page.find("<title>a&amp;b.page</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("<svg"), std::string::npos);
    EXPECT_NE(page.find("href=\"a%26b.page.hsf\""), std::string::npos);
    EXPECT_EQ(page.find("<OBJECT"), std::string::npos);
    EXPECT_EQ(page.find("2dmodel"), std::string::npos);  // the part's own model
    EXPECT_TRUE(ReadStream(ReadAll(Path("a&b.page.hsf"))));

    // A page named like its scene file would be overwritten by it: refused, nothing written.
    EXPECT_FALSE(Write(Path("same.hsf"), HBaseModel::kHtmlPage));
    EXPECT_FALSE(QFile::exists(Path("same.hsf")));
}

TEST_F(HBaseModelOutputTest, ImagesAreReadByTiffinfoAndQtsReader) {
    const long image = Image();
    ASSERT_TRUE(Write(Path("i.tif"), HBaseModel::kTiffImage, image));
    const auto [status, text] = RunReader("tiffinfo", {Path("i.tif")});
    // A tiffinfo that cannot be started gives -1, so the test fails without the program; it does
    // not skip itself.
    ASSERT_EQ(status, 0) << text;
    EXPECT_NE(text.find("Image Width: 3 Image Length: 2"), std::string::npos) << text;
    EXPECT_NE(text.find("RGB color"), std::string::npos) << text;
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;

    ASSERT_TRUE(Write(Path("i.bmp"), HBaseModel::kBmpImage, image));
    QImageReader reader(Path("i.bmp"));
    EXPECT_EQ(reader.format(), "bmp");
    const QImage read = reader.read();
    ASSERT_EQ(read.size(), QSize(3, 2));
    // A picture stored upside down would have (10,20,30) here, and one with red and blue swapped
    // would have blue.
    EXPECT_EQ(read.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(read.pixel(2, 0), qRgb(0, 0, 255));
    EXPECT_EQ(read.pixel(1, 1), qRgb(40, 50, 60));

    // An image that is not RGB is reported, and the picture is not claimed written.
    EXPECT_FALSE(Write(Path("g.tif"), HBaseModel::kTiffImage, Image("grayscale")));
    EXPECT_FALSE(model_->LastError().empty());
}

TEST_F(HBaseModelOutputTest, PlotsAreReadByHp2xx) {
    for (const int type : {HBaseModel::kHpgl, HBaseModel::kHpgl2}) {
        SCOPED_TRACE(type);
        const QString plot = Path(type == HBaseModel::kHpgl ? "p.hpgl" : "p.hpgl2");
        ASSERT_TRUE(Write(plot, type)) << model_->LastError();
        const std::string text = ReadAll(plot);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(text.rfind("IN;", 0), 0u) << text.substr(0, 40);
        EXPECT_NE(text.find("SP2;"), std::string::npos);  // the red line
        EXPECT_NE(text.find("SP4;"), std::string::npos);  // the blue frame
        // Compares two truths, so the pen width command must be in the HPGL/2 file and absent from
        // the plain one.
        EXPECT_EQ(text.find("PW") != std::string::npos, type == HBaseModel::kHpgl2);
        // hp2xx draws it as SVG: one group a pen, each with the paths drawn in it.
        const QString svg = plot + ".svg";
        const auto [status, log] = RunReader("hp2xx", {"-m", "svg", "-f", svg, plot});
        ASSERT_EQ(status, 0) << log;
        const std::string drawn = ReadAll(svg);
        // Takes the first group with the given stroke colour and collects the d attribute of its
        // paths; 9 is the length of the opening text searched for. A colour that was not drawn
        // gives an empty list. npos is the largest size_t, so the comparison with the group's end
        // also stops the loop when no path is left.
        auto paths = [&](const char* stroke) {
            std::vector<std::string> found;
            const size_t group = drawn.find(std::string("stroke:") + stroke);
            if (group == std::string::npos) return found;
            const size_t end = drawn.find("</g>", group);
            for (size_t at = drawn.find("<path d=\"", group); at < end; at = drawn.find("<path d=\"", at + 1))
                found.push_back(drawn.substr(at + 9, drawn.find('"', at + 9) - at - 9));
            return found;
        };
        const std::vector<std::string> red = paths("rgb(255,0,0)"), blue = paths("rgb(0,0,255)");
        ASSERT_FALSE(red.empty()) << drawn;
        EXPECT_FALSE(blue.empty()) << drawn;
        // The diagonal rises to the right (SVG's y runs down).
        double x0, y0, x1, y1;
        // With fewer than four numbers read, some of the variables would stay unset, so the test
        // stops before comparing them.
        ASSERT_EQ(std::sscanf(red.front().c_str(), " M %lf, %lf L %lf, %lf", &x0, &y0, &x1, &y1), 4)
            << red.front();
        EXPECT_LT(x0, x1);
        EXPECT_GT(y0, y1);
    }
    // The CGM starts with BEGIN METAFILE and ends with END METAFILE (its elements are walked by
    // the vector back end's own tests).
    ASSERT_TRUE(Write(Path("p.cgm"), HBaseModel::kCgm)) << model_->LastError();
    const std::string cgm = ReadAll(Path("p.cgm"));
    ASSERT_GE(cgm.size(), 4u);
    // A CGM element header is four bits of class, seven of element number and five of length.
    // Shifting out the length leaves class 0, element 1: a header of 0x0025, with five bytes to
    // follow, gives 1.
    EXPECT_EQ((static_cast<uint8_t>(cgm[0]) << 8 | static_cast<uint8_t>(cgm[1])) >> 5, 1);
    // Element 2 without parameters is 2 << 5 = 0x40. The length is passed because the text starts
    // with a zero byte, where a plain C string would end.
    EXPECT_EQ(cgm.substr(cgm.size() - 2), std::string("\x00\x40", 2));
}

TEST_F(HBaseModelOutputTest, AFailedWriteIsReportedAndLeavesTheEarlierFileWhole) {
    const long image = Image();
    // An image is passed for every type, so that the image types fail at the write and not for
    // want of a picture.
    for (const int type : {0, 1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(type);
        const QString path = Path("earlier.out");
        WriteAll(path, "earlier contents");
        {
            ZVReplacingFile::WriteFault full(0);
            EXPECT_FALSE(Write(path, type, image));
        }
        EXPECT_FALSE(model_->LastError().empty());
        // The count below covers hidden files too, and for the page also its stream file, which
        // would be named "earlier.hsf".
        EXPECT_EQ(ReadAll(path), "earlier contents");
        // Nothing is left beside it.
        EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter("earlier").size(), 1);
    }
    // A folder that does not exist.
    EXPECT_FALSE(Write(Path("no such folder/a.hmf"), HBaseModel::kSceneFile));
    EXPECT_FALSE(model_->LastError().empty());
}

TEST_F(HBaseModelOutputTest, ALayoutIsWrittenWithTheDocumentsColoursWhichGoAgainAfterwards) {
    long layout, style;
    {
        ZVOpenSegment s("/zv output test style");
        style = s.Key();
        db().SetColor("lines = magenta");
    }
    {
        ZVOpenSegment l("/zv output test layout");
        layout = l.Key();
        db().SetTextFont("name = stroked");
        db().InsertLine({0, 0, 0}, {1, 0, 0});
    }
    model_->SetDocumentStyleKey(style);
    // The view now points at the layout, so the writes below take that segment and not the
    // fixture's part.
    view_->SetModelKey(layout);
    const std::string before = db().Dump(layout);
    ASSERT_TRUE(Write(Path("l.hmf"), HBaseModel::kSceneFile)) << model_->LastError();
    EXPECT_EQ(db().Dump(layout), before);
    EXPECT_EQ(db().Attributes(layout)->textFont.at("name"), "stroked");

    // In the file the layout is styled by the colours and has the model's text font.
    ZVGraphicsDB fresh;
    ASSERT_TRUE(fresh.LoadScene(ReadAll(Path("l.hmf"))));
    const std::string dump = fresh.Dump(fresh.FindSegment("/"));
    EXPECT_NE(dump.find("lines=R=1 G=0 B=1"), std::string::npos) << dump;
    // This size is set on the model's segment. The layout sets only a font name, so finding the
    // size shows that the model's font was applied for the writing; the equal dumps show that it
    // was taken off again.
    EXPECT_NE(dump.find("1.0 oru"), std::string::npos) << dump;

    ASSERT_TRUE(Write(Path("l.html"), HBaseModel::kHtmlPage)) << model_->LastError();
    EXPECT_NE(ReadAll(Path("l.html")).find("2dmodel"), std::string::npos);
    EXPECT_EQ(db().Dump(layout), before);
}

TEST_F(HBaseModelOutputTest, WriteRefusesUnknownDriversAndMissingViews) {
    // An unsupported driver, a file name without quotes and a null view are each refused. The last
    // call, with a quoted name and a view, shows that well-formed input gets through.
    EXPECT_FALSE(model_->Write("?driver/postscript/'x.ps'", view_.get()));
    EXPECT_FALSE(model_->Write("?driver/hpgl/x.hp", view_.get()));
    EXPECT_FALSE(model_->Write(("?driver/hpgl/'" + Path("x.hp").toStdString() + "'").c_str(), nullptr));
    EXPECT_FALSE(QFile::exists(Path("x.hp")));
    EXPECT_TRUE(model_->Write(("?driver/cgm/'" + Path("x.cgm").toStdString() + "'").c_str(), view_.get()));
    EXPECT_TRUE(QFile::exists(Path("x.cgm")));
}
