// The assembly example: its script places the mounting bracket that examples/bracket.zml saves
// three times through the part reference command, the first with a red colour override. The
// references keep the bracket's path relative to the assembly, so that the two files moved
// together still show it.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class ZolvenMacroAssemblyExample : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        const ZVProgramOutcome bracket =
            RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --part Bracket --save " +
                                            (dir / "bracket.zvd") + " --picture " + (dir / "bracket.png"));
        ASSERT_EQ(bracket.status, 0) << bracket.output;
    }
    // Plays `script` in the scratch folder, where its answers find bracket.zvd.
    ZVProgramOutcome Play(const std::string& script) {
        return RunProgram("cd " + dir.Path().string() + " && " ZV_ZOLVEN_MACRO,
                          "script " + script + " --part Assembly --save assembly.zvd --picture assembly.png" +
                              " --record assembly.zml");
    }
    ZVScratchFolder dir;
};

TEST_F(ZolvenMacroAssemblyExample, ThreeReferencesLoadAfterBothFilesMoved) {
    const ZVProgramOutcome run = Play(ZV_EXAMPLES "/assembly.script");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("saved part Assembly (3 entities)"), std::string::npos) << run.output;

    // The picture: the first bracket red, the other two in the part's own dark grey.
    const QImage picture(QString::fromStdString(dir / "assembly.png"));
    ASSERT_FALSE(picture.isNull());
    int red = 0, grey = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++red;
            if (qRed(p) < 120 && qRed(p) > 40 && std::abs(qRed(p) - qGreen(p)) < 8) ++grey;
        }
    EXPECT_GT(red, 500);
    EXPECT_GT(grey, 500);

    const std::filesystem::path moved = dir.Path() / "moved";
    std::filesystem::create_directories(moved);
    for (const char* name : {"assembly.zvd", "bracket.zvd"})
        std::filesystem::rename(dir.Path() / name, moved / name);
    const ZVProgramOutcome dump =
        RunProgram(ZV_ZVDTOOL, "dump " + (moved / "assembly.zvd").string() + " Assembly");
    ASSERT_EQ(dump.status, 0) << dump.output;
    for (int id = 1; id <= 3; ++id) {
        const std::string line =
            "partref " + std::to_string(id) +
            " \"bracket\" \"bracket.zvd#Bracket\" relative 1 hidden 0 suppressed 0 exploded 0";
        const std::size_t at = dump.output.find(line);
        ASSERT_NE(at, std::string::npos) << dump.output;
        const std::string rest = dump.output.substr(at, dump.output.find('\n', at) - at);
        EXPECT_TRUE(rest.ends_with("loaded 1")) << rest;
    }
}

// A field the placing options cannot take stops the script at its line with the reason; the
// references already placed are kept.
TEST_F(ZolvenMacroAssemblyExample, AWrongOptionsFieldStopsTheScriptNamingIt) {
    struct Case {
        std::string field;
        std::string says;
    };
    for (const Case& c :
         {Case{"colour=75", "colour takes a number from -1 to 74"},
          Case{"path=sideways", "path takes absolute or relative"},
          Case{"rotation=north", "rotation takes pick or an angle in degrees"},
          Case{"assocorient=2", "assocorient takes 0 or 1"}, Case{"size=3", "the sheet has no field size"}}) {
        SCOPED_TRACE(c.field);
        std::ofstream(dir / "wrong.script")
            << "command 41837\nanswer bracket.zvd\nsheet ok " << c.field << "\nclick active 0 0 0\n";
        const ZVProgramOutcome run = Play("wrong.script");
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find("wrong.script:3: sheet: " + c.says), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("saved part Assembly (0 entities)"), std::string::npos) << run.output;
    }
}

// Placing and the state commands record what they record and nothing more: each command its
// description, the selection its mask and GENSEL lines, and every change "NoteState". The prompts
// of a placement record nothing; the states land in the saved part.
TEST_F(ZolvenMacroAssemblyExample, PlacingHidingSuppressingAndExplodingRecordTheirLines) {
    ZVScratchFolder::WriteFile(dir / "states.script", R"(command 41837
answer bracket.zvd
sheet ok path=relative plane=active assocrotation=0 rotation=0 animateplacement=0
click active 0 0 0
click active 200 0 0
click active 400 0 0
escape
command 41829
click active 60 0 0
accept
escape
command 41836
click active 260 0 0
accept
escape
command 41842
click active 460 0 0
accept
escape
)");
    const ZVProgramOutcome run = Play("states.script");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto selection = [](const char* what, const char* verbs) {
        return std::string("// ") + what + "\nMASKENTITY 26\n\nCLEAR nNumSel\nINT nNumSel\n" +
               "GENSEL \"Select the part references to " + verbs + "\", nNumSel, 0, 0, 0, 0, 0, 1\n\n" +
               "if (@error != 0)\n    exit\n\nNoteState\nMASKENTITY 26\n\nMASKCLEAR\n\n";
    };
    const std::string expected =
        "// Macro recording started\n"
        "// Place references to a part of a design file, each on a plane at a position and rotation\n"
        "NoteState\nNoteState\nNoteState\nMASKCLEAR\n\n" +
        selection("Hide or show part references, each drawn as its box while hidden", "hide or show") +
        selection("Suppress or restore part references; a suppressed one lets its part go",
                  "suppress or restore") +
        selection("Explode or collapse part references", "explode or collapse") +
        "// Macro recording stopped\n";
    EXPECT_EQ(ZVScratchFolder::ReadFile(dir / "assembly.zml"), expected);

    const ZVProgramOutcome dump = RunProgram(ZV_ZVDTOOL, "dump " + (dir / "assembly.zvd") + " Assembly");
    ASSERT_EQ(dump.status, 0) << dump.output;
    for (const char* state :
         {"partref 1 \"bracket\" \"bracket.zvd#Bracket\" relative 1 hidden 1 suppressed 0 exploded 0",
          "partref 2 \"bracket\" \"bracket.zvd#Bracket\" relative 1 hidden 0 suppressed 1 exploded 0",
          "partref 3 \"bracket\" \"bracket.zvd#Bracket\" relative 1 hidden 0 suppressed 0 exploded 1"})
        EXPECT_NE(dump.output.find(state), std::string::npos) << state << "\n" << dump.output;
}

// Renaming and editing in context record their descriptions, pick masks and "NoteState" for each
// change, nothing of the reference itself; the new name lands in the saved part.
TEST_F(ZolvenMacroAssemblyExample, RenamingAndEditingInContextRecordTheirLines) {
    ZVScratchFolder::WriteFile(dir / "rename.script", R"(command 41837
answer bracket.zvd
sheet ok path=relative plane=active assocrotation=0 rotation=0 animateplacement=0
click active 0 0 0
click active 200 0 0
escape
command 41826
click active 60 0 0
answer   Left bracket 
escape
command 41835
click active 260 0 0
command 43659
)");
    const ZVProgramOutcome run = Play("rename.script");
    ASSERT_EQ(run.status, 0) << run.output;
    std::string mask;
    for (const int type : {1, 2, 3, 4, 5, 6, 7, 26, 27, 30, 32, 52, 8, 19, 41})
        mask += "MASKENTITY " + std::to_string(type) + "\n\n";
    const std::string expected =
        "// Macro recording started\n"
        "// Place references to a part of a design file, each on a plane at a position and rotation\n"
        "NoteState\nNoteState\nMASKCLEAR\n\n"
        "// Give a part reference another name\n"
        "MASKENTITY 26\n\nNoteState\nMASKENTITY 26\n\nMASKCLEAR\n\n"
        "// Edit the part a part reference shows, in place inside this part\n" +
        mask +
        "NoteState\nMASKCLEAR\n\n"
        "// End editing a referenced part in place\n"
        "MASKCLEAR\n\n"
        "// Macro recording stopped\n";
    EXPECT_EQ(ZVScratchFolder::ReadFile(dir / "assembly.zml"), expected);

    const ZVProgramOutcome dump = RunProgram(ZV_ZVDTOOL, "dump " + (dir / "assembly.zvd") + " Assembly");
    ASSERT_EQ(dump.status, 0) << dump.output;
    for (const char* state : {"partref 1 \"Left bracket\" \"bracket.zvd#Bracket\" relative 1 hidden 0",
                              "partref 2 \"bracket\" \"bracket.zvd#Bracket\" relative 1 hidden 0"})
        EXPECT_NE(dump.output.find(state), std::string::npos) << state << "\n" << dump.output;
}

}  // namespace
