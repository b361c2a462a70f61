// The picture exports of the whole model: the file each one proposes and writes, the plot type the
// filter entry chooses (read back by hp2xx), the stream file beside a web page, and a picture that
// cannot be written; the capture of a window of a viewport to the clipboard and to TIFF and BMP
// files (read back by tiffinfo and Qt's reader).
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVPictureCommands.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;
using C = ZVPictureCommands;

std::string ReadPicture(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The elements of a binary CGM file (ISO/IEC 8632-3): each a 16-bit header of class (4 bits), id
// (7 bits) and parameter length (5 bits; 31: a long form follows, 15 bits a partition, the top
// bit for more partitions), the parameters padded to an even length. False when the file does
// not divide into whole elements.
struct CgmElement {
    int cls, id;
    std::size_t length;
};
bool WalkCgm(const std::string& bytes, std::vector<CgmElement>& out) {
    std::size_t at = 0;
    auto word = [&](std::size_t i) {
        return (static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 8) |
               static_cast<unsigned char>(bytes[i + 1]);
    };
    while (at + 2 <= bytes.size()) {
        const unsigned head = word(at);
        at += 2;
        CgmElement e{static_cast<int>(head >> 12), static_cast<int>((head >> 5) & 0x7F), head & 0x1F};
        if (e.length == 31) {
            e.length = 0;
            for (bool more = true; more;) {
                if (at + 2 > bytes.size()) return false;
                const unsigned part = word(at);
                at += 2;
                more = (part & 0x8000) != 0;
                const std::size_t n = part & 0x7FFF;
                if (at + n > bytes.size()) return false;
                at += n + (n & 1);
                e.length += n;
            }
        } else {
            if (at + e.length > bytes.size()) return false;
            at += e.length + (e.length & 1);
        }
        out.push_back(e);
    }
    return at == bytes.size();
}

class PictureCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        // The folders remember the last folder of each file kind.
        host.folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        out = fs::path(dir.Path()) / "pictures";
        fs::create_directories(out);
        ZVDocDialogs::SetFileRunner(
            [this](ZVPartDoc&,
                   const ZVDocDialogs::FileRequest& request) -> std::optional<ZVDocDialogs::FileAnswer> {
                requests.push_back(request);
                if (answers.empty()) return std::nullopt;
                const ZVDocDialogs::FileAnswer a = answers.front();
                answers.erase(answers.begin());
                return a;
            });
    }
    void TearDown() override {
        ZVDocDialogs::ClearRunners();
        ZVDocCommandFixture::TearDown();
    }
    // Runs `id` answering the file dialog with `name` in the pictures folder and filter entry `entry`.
    fs::path Export(unsigned id, const std::string& name, int entry = 1) {
        answers.push_back({(out / name).string(), entry});
        Command(id);
        return out / name;
    }

    fs::path out;
    std::vector<ZVDocDialogs::FileRequest> requests;
    std::vector<ZVDocDialogs::FileAnswer> answers;
};

}  // namespace

TEST_F(PictureCommands, EachExportProposesItsExtensionAndWritesItsKind) {
    struct Case {
        unsigned id;
        const char* name;
        bool remembered;       // the key's folder is remembered: the three scene exports share "HOOPS"
        const char* proposed;  // the base name of a part never saved, with the command's extension
        const char* starts;    // the written file's first bytes
    };
    const Case cases[] = {
        {C::kSceneFile, "a.hmf", false, "*.hmf", ""},
        {C::kStreamFile, "a.hsf", true, "*.hsf", "ZVSTREAM"},
        {C::kHtmlPage, "a.html", true, "*.html", "<!DOCTYPE html>"},
        {C::kPlot, "a.hp", false, "*.hp", "IN;"},
        {C::kCgm, "a.cgm", false, "*.cgm", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        const fs::path written = Export(c.id, c.name);
        ASSERT_EQ(requests.size(), 1u);
        const fs::path proposed = requests[0].proposed;
        EXPECT_EQ(proposed.filename(), c.proposed);
        EXPECT_EQ(proposed.parent_path() == out, c.remembered) << proposed;
        EXPECT_EQ(requests[0].helpId, c.id);
        ASSERT_TRUE(fs::exists(written));
        EXPECT_GT(fs::file_size(written), 0u);
        EXPECT_EQ(ReadPicture(written).rfind(c.starts, 0), 0u) << ReadPicture(written).substr(0, 40);
    }
    EXPECT_TRUE(boxes->Shown().empty());
    // The CGM divides into whole elements: the metafile around a picture whose body draws the
    // part's lines as polylines.
    std::vector<CgmElement> elements;
    ASSERT_TRUE(WalkCgm(ReadPicture(out / "a.cgm"), elements));
    ASSERT_GE(elements.size(), 5u);
    auto is = [](const CgmElement& e, int cls, int id) { return e.cls == cls && e.id == id; };
    EXPECT_TRUE(is(elements.front(), 0, 1)) << "BEGIN METAFILE";
    EXPECT_TRUE(is(elements.back(), 0, 2)) << "END METAFILE";
    auto count = [&](int cls, int id) {
        return std::count_if(elements.begin(), elements.end(),
                             [&](const CgmElement& e) { return is(e, cls, id); });
    };
    EXPECT_EQ(count(0, 3), 1) << "BEGIN PICTURE";
    EXPECT_EQ(count(0, 4), 1) << "BEGIN PICTURE BODY";
    EXPECT_EQ(count(0, 5), 1) << "END PICTURE";
    EXPECT_GE(count(4, 1) + count(4, 2), 2) << "the two crossing lines at least";
    // The web page's stream file lies beside it, under the page's name.
    EXPECT_EQ(ReadPicture(out / "a.hsf").rfind("ZVSTREAM", 0), 0u);
}

TEST_F(PictureCommands, ThePlotFiltersSecondEntryWritesHpglTheFirstHpgl2) {
    // The filter's second entry is the HP-GL one.
    const std::string filter = ZVWinApp::LoadString(C::kPlotFilter);
    const std::size_t second = filter.find('|', filter.find('|') + 1) + 1;
    EXPECT_NE(filter.substr(second, filter.find('|', second) - second).find("HP-GL plots"), std::string::npos)
        << filter;
    const fs::path hpgl = Export(C::kPlot, "one.hp", 2);
    const fs::path hpgl2 = Export(C::kPlot, "two.hp", 1);
    const fs::path other = Export(C::kPlot, "three.hp", 3);
    EXPECT_EQ(ReadPicture(hpgl).find("PW"), std::string::npos);
    EXPECT_NE(ReadPicture(hpgl2).find("PW"), std::string::npos);
    EXPECT_NE(ReadPicture(other).find("PW"), std::string::npos);
    // hp2xx reads the HP-GL plot and draws the part's lines.
    const fs::path svg = out / "one.svg";
    const std::string command =
        "hp2xx -q -m svg -f '" + svg.string() + "' '" + hpgl.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(ReadPicture(svg).find("<path"), std::string::npos);
}

TEST_F(PictureCommands, ACancelledDialogWritesNothingAndAFailedWriteIsReported) {
    Command(C::kSceneFile);  // no answer: the dialog is cancelled
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(boxes->Shown().empty());

    // A name the picture cannot take (a folder holds it): nothing there is touched, and the user
    // is told once, with the name.
    fs::create_directories(out / "c.hmf");
    { std::ofstream(out / "c.hmf" / "kept.txt") << "earlier"; }
    Export(C::kSceneFile, "c.hmf");
    EXPECT_EQ(ReadPicture(out / "c.hmf" / "kept.txt"), "earlier");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find((out / "c.hmf").string()), std::string::npos)
        << boxes->Shown()[0].text;
}

namespace {

// The window capture: what the viewport shows, drawn off-screen, with and without the corner
// triads, against what the capture commands take.
class BitmapCommands : public PictureCommands {
protected:
    void SetUp() override {
        PictureCommands::SetUp();
        C::SetClipboardWriter([this](const QImage& image) {
            clipped.push_back(image);
            return clipboardOpens;
        });
    }
    void TearDown() override {
        C::SetClipboardWriter({});
        if (axesView) {
            view->SetHView(hview.get());
            axesView.reset();
        }
        PictureCommands::TearDown();
    }
    // The viewport shows the corner triads from now on.
    void ShowTriads() {
        axesView = std::make_unique<HBaseView>(model.get(), 0);
        axesView->Init(true, false);
        view->SetHView(axesView.get());
        view->InitSegment();
        const HPoint target(0, 0, 0), position(0, 0, 10), field(kField, kField, 0), up(0, 1, 0);
        view->SetCamera(&target, &position, &field, &up);
        view->Update();
    }
    // What the view object shows, drawn off-screen at the viewport's size.
    static QImage Render(HBaseView& shown) {
        ZVGraphicsDB& gdb = ZVDisplayDB::Get();
        ZVGCamera camera;
        if (const auto r = gdb.NetRendition(shown.GetSceneKey()); r && r->camera) camera = *r->camera;
        ZVGSoftwareRenderer renderer(kPixels, kPixels);
        EXPECT_TRUE(renderer.Render(gdb, shown.GetViewKey(), camera));
        return renderer.Image().convertToFormat(QImage::Format_RGB888);
    }
    // The rectangle the capture takes for two world corners.
    C::Rect RectOf(ZVCoord a, ZVCoord b) const {
        EXPECT_TRUE(view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, a));
        EXPECT_TRUE(view->Convert(ZVPartView::Space::World, ZVPartView::Space::Pixels, b));
        C::Rect r;
        EXPECT_TRUE(C::PixelRect(a.x(), a.y(), b.x(), b.y(), r));
        return r;
    }
    static std::string Corners(const ZVCoord& a, const ZVCoord& b) {
        auto click = [](const ZVCoord& p) {
            return "click active " + std::to_string(p.x()) + " " + std::to_string(p.y()) + " 0\n";
        };
        return click(a) + click(b);
    }

    std::vector<QImage> clipped;
    bool clipboardOpens = true;
    std::unique_ptr<HBaseView> axesView;
};

}  // namespace

TEST_F(BitmapCommands, AWindowDrawnEitherWayCapturesTheSamePixelsWithoutTheTriads) {
    const QImage plain = Render(*hview);  // the fixture's view object draws no triads
    ShowTriads();
    const QImage before = Render(*axesView);
    ASSERT_NE(before, plain) << "the triads show in the viewport";

    const ZVCoord upperLeft(-9.5, 9.5, 0), lowerRight(9.5, -9.5, 0);
    Command(C::kBitmapToClipboard, Corners(upperLeft, lowerRight));
    Command(C::kBitmapToClipboard, Corners(lowerRight, upperLeft));
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(clipped.size(), 2u);
    EXPECT_EQ(clipped[1], clipped[0]);
    // The clicks land on whole pixels: the capture is the picture without triads at that place.
    const C::Rect r = RectOf(upperLeft, lowerRight);
    const QImage taken = clipped[0].convertToFormat(QImage::Format_RGB888);
    EXPECT_LE(std::abs(taken.width() - static_cast<int>(r.width)), 1);
    EXPECT_LE(std::abs(taken.height() - static_cast<int>(r.height)), 1);
    bool found = false;
    for (int dy = -1; dy <= 1 && !found; ++dy)
        for (int dx = -1; dx <= 1 && !found; ++dx)
            found = plain.copy(static_cast<int>(r.left) + dx, static_cast<int>(r.top) + dy, taken.width(),
                               taken.height()) == taken;
    EXPECT_TRUE(found) << "the capture is not the view without its triads";
    // The triads are back.
    EXPECT_EQ(Render(*axesView), before);
}

TEST_F(BitmapCommands, EmptyOrHugeWindowsAreRefusedBeforeAnythingIsMade) {
    struct Case {
        double x0, y0, x1, y1;
        bool taken;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {10, 10, 10, 50, false},    // no width
        {10, 10, 50, 10.5, false},  // less than a pixel high
        {0, 0, 1e12, 1e12, false},  // more pixels than a capture takes
        {0, 0, 9e18, 2, false},     // one side beyond what 64 bits multiply safely
        {nan, 0, 10, 10, false},    // not a number
        {0, 0, 8192, 8192, true},   // the largest square
        {0, 0, 8192, 8193, false}, {30.7, 40.2, 10.1, 20.9, true},  // drawn backwards
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x0 << " " << c.y0 << " " << c.x1 << " " << c.y1);
        C::Rect r;
        EXPECT_EQ(C::PixelRect(c.x0, c.y0, c.x1, c.y1, r), c.taken);
    }
    C::Rect r;
    ASSERT_TRUE(C::PixelRect(30.7, 40.2, 10.1, 20.9, r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.width, 20);
    EXPECT_EQ(r.height, 19);

    // A window without height is asked again; escaping then ends without a picture.
    Command(C::kBitmapToClipboard, Corners({1, 1, 0}, {5, 1, 0}) + "escape\n");
    EXPECT_TRUE(clipped.empty());
}

TEST_F(BitmapCommands, AClipboardThatCannotBeHadIsReported) {
    clipboardOpens = false;
    Command(C::kBitmapToClipboard, Corners({-2, 2, 0}, {2, -2, 0}));
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::LoadString(C::kNoClipboard));
}

TEST_F(BitmapCommands, TheFileIsTiffOrBmpByTheFilterEntry) {
    const std::string corners = Corners({-3, 3, 0}, {3, -2, 0});
    const C::Rect r = RectOf({-3, 3, 0}, {3, -2, 0});
    // The second entry writes BMP, whatever the name says.
    answers.push_back({(out / "b.tif").string(), 2});
    Command(C::kBitmapFile, corners);
    EXPECT_EQ(ReadPicture(out / "b.tif").substr(0, 2), "BM");
    QImageReader bmp(QString::fromStdString((out / "b.tif").string()), "bmp");
    const QImage read = bmp.read();
    ASSERT_FALSE(read.isNull()) << bmp.errorString().toStdString();
    EXPECT_LE(std::abs(read.width() - static_cast<int>(r.width)), 1);
    EXPECT_LE(std::abs(read.height() - static_cast<int>(r.height)), 1);
    EXPECT_EQ(requests.back().proposed.substr(requests.back().proposed.size() - 5), "*.tif");

    answers.push_back({(out / "t.tif").string(), 1});
    Command(C::kBitmapFile, corners);
    const std::string command =
        "tiffinfo '" + (out / "t.tif").string() + "' > '" + (out / "t.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadPicture(out / "t.txt");
    const std::string info = ReadPicture(out / "t.txt");
    EXPECT_NE(info.find("Image Width: " + std::to_string(read.width()) +
                        " Image Length: " + std::to_string(read.height())),
              std::string::npos)
        << info;
    // The same pixels as the clipboard takes.
    Command(C::kBitmapToClipboard, corners);
    ASSERT_EQ(clipped.size(), 1u);
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB888), clipped[0].convertToFormat(QImage::Format_RGB888));
    EXPECT_TRUE(boxes->Shown().empty());

    // A cancelled file dialog writes nothing.
    Command(C::kBitmapFile, corners);
    EXPECT_FALSE(fs::exists(out / "c.tif"));
}

namespace {

// The vector copy of selected entities, through a window layer that keeps what it was asked.
class VectorCommands : public PictureCommands {
protected:
    void SetUp() override {
        PictureCommands::SetUp();
        C::SetVectorCopier([this](ZVPartView& v, const C::VectorCopy& copy) {
            EXPECT_EQ(&v, view.get());
            Asked a{copy, {}};
            for (auto it = copy.entities->begin(); it != copy.entities->end(); ++it)
                a.entities.push_back(dynamic_cast<ZVEntity*>(*it));
            asked.push_back(a);
            return true;
        });
    }
    void TearDown() override {
        C::SetVectorCopier({});
        PictureCommands::TearDown();
    }
    struct Asked {
        C::VectorCopy copy;
        std::vector<ZVEntity*> entities;
    };
    std::vector<Asked> asked;
};

}  // namespace

TEST_F(VectorCommands, TheSelectionIsDrawnWithTheStoredOptionsWhichAreKept) {
    const auto key = ZVWinApp::GetSettingSectionKey("Defaults", true);
    (void)ZVWinApp::PutSetting(key, "VectorClipMirror", 2, 0);
    (void)ZVWinApp::PutSetting(key, "VectorClipColor", 0, 1);
    (void)ZVWinApp::PutSetting(key, "VectorClipScaleOpt", 7, 0);  // out of range: fitted
    struct Case {
        unsigned id;
        const char* file;  // the name chosen in the file dialog
    };
    for (const Case c : {Case{C::kVectorToClipboard, ""}, Case{C::kVectorFile, "v.WMF"}}) {
        SCOPED_TRACE(c.id);
        asked.clear();
        if (*c.file) answers.push_back({(out / c.file).string(), 1});
        Command(c.id, "click active 2 2 0\naccept\n");
        EXPECT_EQ(Player()->Error(), "");
        ASSERT_EQ(asked.size(), 1u);
        const C::VectorCopy& copy = asked[0].copy;
        EXPECT_EQ(copy.path, *c.file ? (out / c.file).string() : std::string());
        EXPECT_EQ(asked[0].entities, std::vector<ZVEntity*>{Entity(Role::LineA)});
        EXPECT_EQ(copy.turn, 2);
        EXPECT_FALSE(copy.keepColours);
        // Fitted: the picture keeps the selection's proportions (a square line box in a square view).
        EXPECT_NEAR(copy.halfWidth, 1.0f, 1e-5);
        EXPECT_NEAR(copy.halfHeight, 1.0f, 1e-5);
        // The print camera looks at the line's middle.
        EXPECT_NEAR(copy.position.x, 2.0, 1e-4);
        EXPECT_NEAR(copy.position.y, 2.0, 1e-4);
        EXPECT_NEAR(copy.target.x, 2.0, 1e-4);
        EXPECT_NEAR(copy.target.y, 2.0, 1e-4);
    }
    EXPECT_TRUE(boxes->Shown().empty());
    // The damaged value went back as the default; the others stay.
    EXPECT_EQ(ZVWinApp::GetSetting(key, "VectorClipScaleOpt", 0), 0);
    EXPECT_EQ(ZVWinApp::GetSetting(key, "VectorClipMirror", -1), 2);
    EXPECT_EQ(ZVWinApp::GetSetting(key, "VectorClipColor", -1), 0);
}

TEST_F(VectorCommands, ACancelledFileDialogGoesBackToTheSelection) {
    Command(C::kVectorFile, "click active 2 2 0\naccept\nescape\n");
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(fs::path(requests[0].proposed).filename(), "*.wmf");
    EXPECT_TRUE(boxes->Shown().empty());
    // Without a window layer to draw it, the picture is reported not written.
    C::SetVectorCopier({});
    Command(C::kVectorToClipboard, "click active 2 2 0\naccept\n");
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(VectorCommands, TheScaleOptionAndTheFit) {
    struct Case {
        int option;
        double scale, viewScale, w, h, fw, fh;
        float sx, sy;
    };
    const Case cases[] = {
        {0, 0, 1, 10, 10, 5, 5, 1, 1},     // square in square: the whole picture
        {0, 0, 1, 10, 10, 8, 4, 1, 0.5},   // wide: fills the width
        {0, 0, 1, 10, 10, 2, 4, 0.5, 1},   // tall: fills the height
        {1, 2, 1, 10, 10, 5, 5, 1, 1},     // at twice the view's scale
        {1, 0, 1, 10, 10, 8, 4, 1, 0.5},   // scale 0: fitted
        {1, -3, 1, 10, 10, 8, 4, 1, 0.5},  // negative scale: fitted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.option << " " << c.scale << " " << c.fw << "x" << c.fh);
        C::VectorOptions o;
        o.scaleOption = c.option;
        o.scale = c.scale;
        float sx = 0, sy = 0;
        C::FitVector(o, c.viewScale, c.w, c.h, c.fw, c.fh, sx, sy);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
    }
}

// The options dialog edits the remembered options at the view's scale; what it chooses is drawn
// and remembered, and cancelling it goes back to the selection.
TEST_F(VectorCommands, TheOptionsDialogChoosesWhatIsDrawnAndRemembered) {
    std::vector<C::VectorOptions> shown;
    int cancels = 1;
    C::SetVectorOptionsAsker([&](ZVPartDoc&, C::VectorOptions& o) {
        shown.push_back(o);
        if (cancels-- > 0) return false;
        o.mirror = 1;
        o.colour = 0;
        return true;
    });
    Command(C::kVectorToClipboard, "click active 2 2 0\naccept\nclick active 2 2 0\naccept\n");
    C::SetVectorOptionsAsker({});
    EXPECT_EQ(Player()->Error(), "");
    ASSERT_EQ(shown.size(), 2u) << "asked again after the selection is made again";
    EXPECT_EQ(std::make_tuple(shown[0].mirror, shown[0].colour), std::make_tuple(0, 1));
    EXPECT_GT(shown[0].scale, 0) << "at the view's scale";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].copy.turn, 1);
    EXPECT_FALSE(asked[0].copy.keepColours);
    const auto key = ZVWinApp::GetSettingSectionKey("Defaults", false);
    EXPECT_EQ(ZVWinApp::GetSetting(key, "VectorClipMirror", -1), 1);
    EXPECT_EQ(ZVWinApp::GetSetting(key, "VectorClipColor", -1), 0);
}
