// Every tool reads its command line alike: --help prints the usage on standard output and ends
// with status 0; an option the tool does not know, an option given twice or a word too many is
// named and ends with status 2, before the tool does anything; an output folder that cannot be
// made is named. (zvdtool and zolven-macro have their own tests beside the layers they drive.)
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Status 0 and the usage on standard output only: nothing on standard error.
void ExpectHelpOnStandardOutput(const std::string& program) {
    const ZVProgramOutcome out = RunProgram(program, "--help 2>/dev/null");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("usage: "), std::string::npos) << out.output;
}

}  // namespace

TEST(ToolCommandLines, TheHeadlessProgramTakesHelpAndRefusesUnknownOptions) {
    ExpectHelpOnStandardOutput(ZV_ZVHEADLESS);
    ZVScratchFolder scratch;
    const std::string record = scratch / "a.zml";
    ExpectCommandLines(ZV_ZVHEADLESS, {
        {"--help", 0, "usage: zvheadless"},
        {"--frob", 2, "zvheadless: unknown option --frob"},
        {"--record", 2, "zvheadless: option --record needs a value"},
        {"--record " + record + " --record " + record, 2, "zvheadless: option --record is given twice"},
        {"--print-to part.zvd", 2, "zvheadless: option --print-to needs 2 values"},
        {"one.zvd two.zvd", 2, "zvheadless: only one file can be opened or printed"},
    });
    // Nothing ran: the refused command lines recorded nothing.
    EXPECT_FALSE(std::filesystem::exists(record));

    // A file that is not there, or a folder, is named and the program fails without starting.
    const std::string missing = scratch / "nope.zvd";
    const struct {
        std::string args, said;
    } files[] = {
        {"--record " + record + " " + missing, "zvheadless: " + missing + ": no such file"},
        {"--print " + missing, "zvheadless: " + missing + ": no such file"},
        {"--print-to " + missing + " Printer", "zvheadless: " + missing + ": no such file"},
        {scratch.Path().string(), "zvheadless: " + scratch.Path().string() + ": not a file"},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.args);
        const ZVProgramOutcome out = RunProgram(ZV_ZVHEADLESS, f.args);
        EXPECT_EQ(out.status, 1) << out.output;
        EXPECT_NE(out.output.find(f.said), std::string::npos) << out.output;
    }
    EXPECT_FALSE(std::filesystem::exists(record)) << "start-up did not run";
}

// A module the settings load at start-up that cannot be loaded is told once, with its reason, and
// the program starts without it.
TEST(ToolCommandLines, TheHeadlessProgramTellsARefusedModuleOnce) {
    ZVScratchFolder scratch;
    ZVScratchFolder::WriteFile(scratch / "config/ZOLVEN Corporation/ZOLVEN/0.1.conf",
                               "[Settings]\nStartup\\Autoload=nosuch.so\n");
    const ZVProgramOutcome out =
        RunProgram("env XDG_CONFIG_HOME=" + (scratch / "config") + " XDG_DATA_HOME=" + (scratch / "data") + " " +
                       ZV_ZVHEADLESS,
                   "");
    EXPECT_EQ(out.status, 0) << out.output;
    const std::string program = ZV_ZVHEADLESS;
    const std::string said = "zolven: the module " + program.substr(0, program.rfind('/')) + "/support/ZVX/nosuch.so ";
    const std::size_t first = out.output.find(said);
    ASSERT_NE(first, std::string::npos) << out.output;
    EXPECT_EQ(out.output.find(said, first + 1), std::string::npos) << "told twice:\n" << out.output;
}

TEST(ToolCommandLines, TheDemonstrationProgramsTakeHelpAndOneFolderAtMost) {
    struct Case {
        const char* name;
        const char* program;
    };
    const Case programs[] = {
        {"zvdemo", ZV_ZVDEMO}, {"zvwire", ZV_ZVWIRE}, {"zvwire3", ZV_ZVWIRE3}, {"zvscene", ZV_ZVSCENE}};
    ZVScratchFolder scratch;
    for (const Case& p : programs) {
        SCOPED_TRACE(p.name);
        const std::string name = p.name;
        ExpectHelpOnStandardOutput(p.program);
        const std::string folder = scratch / name;
        ExpectCommandLines(p.program, {
            {"-h", 0, "usage: " + name},
            {"--frob", 2, name + ": unknown option --frob"},
            {"'" + folder + "' '" + folder + "'", 2, name + ": " + (name == "zvdemo" ? "unexpected" : "only one")},
        });
        // A refused command line made nothing, not even a folder named after an option.
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

TEST(ToolCommandLines, APictureFolderThatCannotBeMadeIsNamed) {
    for (const char* program : {ZV_ZVWIRE, ZV_ZVWIRE3, ZV_ZVSCENE}) {
        SCOPED_TRACE(program);
        const ZVProgramOutcome out = RunProgram(program, "/proc/zv");
        EXPECT_EQ(out.status, 1) << out.output;
        EXPECT_NE(out.output.find("the folder /proc/zv cannot be made"), std::string::npos) << out.output;
    }
}

TEST(ToolCommandLines, TheFaceterComparisonTakesHelpAndNamesWhatIsWrong) {
    ExpectHelpOnStandardOutput(ZV_ZVFACET);
    ZVScratchFolder scratch;
    const std::string missing = scratch / "nope.brep";
    ExpectCommandLines(ZV_ZVFACET, {
        {"--help", 0, "usage: zvfacet"},
        {"suite --frob", 2, "zvfacet: unknown option --frob"},
        {"suite --deflection", 2, "zvfacet: option --deflection needs a value"},
        {"suite --deflection -1", 2, "zvfacet: --deflection takes a positive number, not -1"},
        {"suite --angle 200", 2, "zvfacet: --angle takes degrees between 0 and 180, not 200"},
        {"", 2, "zvfacet: name the suite or one BREP or STEP file"},
        {missing, 1, "zvfacet: " + missing + ": no such file"},
    });
    // A file that is no shape is named, not read as one.
    const std::string text = scratch / "words.step";
    {
        std::FILE* f = std::fopen(text.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("no shape here\n", f);
        std::fclose(f);
    }
    const ZVProgramOutcome out = RunProgram(ZV_ZVFACET, text);
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(out.output.find("zvfacet: " + text + ": not a readable STEP file"), std::string::npos) << out.output;
}
