// The picture exports of the whole model: the file each one proposes and writes, the plot type the
// filter entry chooses (read back by hp2xx), the stream file beside a web page, and a picture that
// cannot be written.
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVPictureCommands.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVWinApp.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using C = ZVPictureCommands;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class PictureCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        // The folders remember the last folder of each file kind.
        host.folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        out = fs::path(dir.Path()) / "pictures";
        fs::create_directories(out);
        ZVDocDialogs::SetFileRunner([this](ZVPartDoc&, const ZVDocDialogs::FileRequest& request)
                                        -> std::optional<ZVDocDialogs::FileAnswer> {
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
        bool remembered;     // the key's folder is remembered: the three scene exports share "HOOPS"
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
        EXPECT_EQ(ReadAll(written).rfind(c.starts, 0), 0u) << ReadAll(written).substr(0, 40);
    }
    EXPECT_TRUE(boxes->Shown().empty());
    // The web page's stream file lies beside it, under the page's name.
    EXPECT_EQ(ReadAll(out / "a.hsf").rfind("ZVSTREAM", 0), 0u);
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
    EXPECT_EQ(ReadAll(hpgl).find("PW"), std::string::npos);
    EXPECT_NE(ReadAll(hpgl2).find("PW"), std::string::npos);
    EXPECT_NE(ReadAll(other).find("PW"), std::string::npos);
    // hp2xx reads the HP-GL plot and draws the part's lines.
    const fs::path svg = out / "one.svg";
    const std::string command = "hp2xx -q -m svg -f '" + svg.string() + "' '" + hpgl.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_NE(ReadAll(svg).find("<path"), std::string::npos);
}

TEST_F(PictureCommands, ACancelledDialogWritesNothingAndAFailedWriteIsReported) {
    Command(C::kSceneFile);  // no answer: the dialog is cancelled
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(boxes->Shown().empty());

    // A name the picture cannot take (a folder holds it): nothing there is touched, and the user
    // is told once, with the name.
    fs::create_directories(out / "c.hmf");
    {
        std::ofstream(out / "c.hmf" / "kept.txt") << "earlier";
    }
    Export(C::kSceneFile, "c.hmf");
    EXPECT_EQ(ReadAll(out / "c.hmf" / "kept.txt"), "earlier");
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find((out / "c.hmf").string()), std::string::npos) << boxes->Shown()[0].text;
}
