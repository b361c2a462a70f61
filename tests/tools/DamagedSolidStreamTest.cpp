// A part whose stored solid body has one flipped bit, opened by the programs a user opens it with: the
// damaged body is reported as one that cannot be read, the rest of the part opens and is drawn, and
// nothing is written beside the file; an assembly that shows the part through a reference does the same.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"
#include "modeller/bodies/ZVModellerStream.h"
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

std::set<std::string> FilesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

class DamagedSolidStream : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        std::filesystem::create_directories(dir / "made");
        const ZVProgramOutcome made = RunProgram(
            ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/hole.script --macro " ZV_EXAMPLES "/solids.zml --view iso --record " +
                                 (dir / "made/hole.zml") + " --picture " + (dir / "made/hole.png") + " --save " +
                                 hole + " --part Hole");
        ASSERT_EQ(made.status, 0) << made.output;
        ZVScratchFolder::WriteFile(script, "# Opens the part and draws it.\n");
    }

    // The bytes of the part's largest solid stream, and its name.
    std::string LargestStream(std::string& name) {
        auto file = ZVCompoundFile::Open(hole, false);
        EXPECT_TRUE(file.ok());
        if (!file.ok()) return {};
        auto solids = (*file)->Root().FindStorage("Hole")->FindStorage("Solids");
        std::string bytes;
        for (const ZVStorage::Entry& e : solids->Children()) {
            auto stream = solids->FindStream(e.name);
            if (stream && stream->bytes.size() > bytes.size()) {
                bytes.assign(stream->bytes.begin(), stream->bytes.end());
                name = e.name;
            }
        }
        return bytes;
    }

    // A copy of the part in its own folder with the stream's bytes replaced.
    std::string Mutant(const std::string& folder, const std::string& name, const std::string& bytes) {
        std::filesystem::create_directories(dir / folder);
        const std::string path = dir / (folder + "/hole.zvd");
        std::filesystem::copy_file(hole, path);
        auto file = ZVCompoundFile::Open(path, true);
        EXPECT_TRUE(file.ok());
        auto solids = (*file)->Root().FindStorage("Hole")->FindStorage("Solids");
        solids->FindStream(name)->bytes.assign(bytes.begin(), bytes.end());
        EXPECT_TRUE((*file)->Save().ok());
        return path;
    }

    ZVScratchFolder dir;
    const std::string hole = dir / "made/hole.zvd";
    const std::string script = dir / "made/nothing.script";
};

// Bodies with one byte 0 made 0x80 that the reader refuses because the kernel would fail on them: links
// no body can have (the kernel's walks over them crash) or faces its checker fails (meshing them
// crashes); a few of each.
TEST_F(DamagedSolidStream, TheProgramsOpenThePartWithoutTheBrokenBody) {
    std::string name;
    const std::string bytes = LargestStream(name);
    ASSERT_FALSE(bytes.empty());
    std::vector<std::string> links, checks;
    for (std::size_t i = 0; i < bytes.size() && (links.size() < 2 || checks.size() < 2); ++i) {
        if (bytes[i] != 0) continue;
        std::string m = bytes;
        m[i] = static_cast<char>(0x80);
        const auto read = ZVModellerStream::Read(m);
        if (read.ok()) continue;
        const std::string why = read.outcome().Message();
        std::vector<std::string>& into = why.find("linked") != std::string::npos ? links
                                         : why.find("check") != std::string::npos ? checks
                                                                                  : links;
        if (why.find("linked") != std::string::npos || why.find("check") != std::string::npos)
            if (into.size() < 2) into.push_back(m);
    }
    ASSERT_EQ(links.size(), 2u);
    ASSERT_EQ(checks.size(), 2u);
    int n = 0;
    for (const std::vector<std::string>* kind : {&links, &checks})
        for (const std::string& m : *kind) {
            const std::string folder = "mutant" + std::to_string(n++);
            const std::string path = Mutant(folder, name, m);
            SCOPED_TRACE(folder);
            const std::set<std::string> before = FilesIn(dir / folder);
            const ZVProgramOutcome dump = RunProgram(ZV_ZVDTOOL, "dump " + path + " Hole");
            EXPECT_EQ(dump.status, 0) << dump.output;
            EXPECT_NE(dump.output.find("[model]"), std::string::npos) << dump.output;
            const ZVProgramOutcome drawn = RunProgram(
                ZV_ZOLVEN_MACRO, "script " + script + " --open " + path + " --part Hole --view iso --record " +
                                     (dir / "drawn.zml") + " --picture " + (dir / "drawn.png"));
            EXPECT_EQ(drawn.status, 0) << drawn.output;
            EXPECT_NE(drawn.output.find("cannot be read"), std::string::npos) << drawn.output;
            EXPECT_NE(drawn.output.find("drew the part"), std::string::npos) << drawn.output;
            EXPECT_EQ(FilesIn(dir / folder), before) << "a reader writes nothing beside the file it reads";
        }

    // An assembly that shows the part through a reference opens and draws it the same way.
    ZVScratchFolder::WriteFile(dir / "made/assembly.script",
                               "command 41837\nanswer hole.zvd\n"
                               "sheet ok path=relative plane=active assocrotation=0 rotation=0 animateplacement=0 "
                               "colour=-1\nclick active 0 0 0\nescape\n");
    const ZVProgramOutcome assembly =
        RunProgram("cd " + (dir / "mutant0") + " && " ZV_ZOLVEN_MACRO,
                   "script " + (dir / "made/assembly.script") +
                       " --part Assembly --save assembly.zvd --picture assembly.png --record assembly.zml");
    EXPECT_EQ(assembly.status, 0) << assembly.output;
    EXPECT_NE(assembly.output.find("saved part Assembly (1 entities)"), std::string::npos) << assembly.output;
    EXPECT_NE(assembly.output.find("cannot be read"), std::string::npos) << assembly.output;
    EXPECT_NE(assembly.output.find("drew the part"), std::string::npos) << assembly.output;
    for (const std::string& name : FilesIn(dir / "mutant0"))
        EXPECT_EQ(name.find(".sab"), std::string::npos) << name;
}

}  // namespace
