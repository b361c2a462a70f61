// The example macro that asks for a row of holes, run headless with its example input script: the
// answers reach the variables (2*3 through the calculator) and the part gets its holes. And the
// measuring example: its script measures between two line ends and the report's lines are printed.
// And the example module: the macro calls it by its base name, found where the build put it. And
// the annotation gallery, built from the statements a part's export writes. And the dimension
// gallery, whose free dimensions exist only in the associativity mode a --setting chooses. And the
// bracket annotated through the sheets' script steps, whose recording plays back to the same part.
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(ZolvenMacroExample, TheExampleScriptAnswersEveryQuestion) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run = RunProgram(
        ZV_ZOLVEN_MACRO,
        "run " ZV_EXAMPLES "/hole-row.zml --answers " ZV_EXAMPLES "/hole-row.script --save " +
            (dir / "row.zvd") + " --picture " + (dir / "row.png") + " --show spacing,count,x0,y0,z0,size");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* shown :
         {"spacing = 6\n", "count = 3\n", "x0 = 10\n", "y0 = 20\n", "z0 = 0\n", "size = 1\n"})
        EXPECT_NE(run.output.find(shown), std::string::npos) << shown << " in:\n" << run.output;
    EXPECT_NE(run.output.find("(3 entities)"), std::string::npos) << run.output;
}

TEST(ZolvenMacroExample, TheMeasuringScriptPrintsTheDistanceBetweenTwoLineEnds) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/measure-ends.script --macro " ZV_EXAMPLES
                                    "/measure-ends.zml --record " +
                                        (dir / "measure.zml") + " --picture " + (dir / "measure.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    // From (30, 40) to (90, 10): 60 across, 30 down, the root of 4500 apart.
    const std::string report =
        "Difference\n"
        "Distance in the construction plane:\t67.08203932\t(1)\n"
        "dX in the construction plane:\t60\t(2)\n"
        "dY in the construction plane:\t-30\t(3)\n"
        "Distance:\t67.08203932\t(4)\n"
        "dX:\t60\t(5)\n"
        "dY:\t-30\t(6)\n"
        "dZ:\t0\t(7)\n";
    EXPECT_NE(run.output.find(report), std::string::npos) << run.output;
    // The command leaves nothing in the recording but its description.
    std::ifstream in(dir / "measure.zml");
    std::stringstream recorded;
    recorded << in.rdbuf();
    EXPECT_NE(recorded.str().find("// Measure the distance between two positions\n"), std::string::npos)
        << recorded.str();
}

TEST(ZolvenMacroExample, TheLineCountMacroCallsTheExampleModuleANewUserBuilt) {
    // A new user: no settings, so the module folder is the support folder's "ZVX" folder.
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/line-count.zml --save " + (dir / "lines.zvd") +
                                        " --picture " + (dir / "lines.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    // Three lines and a circle: the circle is not counted.
    EXPECT_NE(run.output.find("The part has 3 lines.\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(4 entities)"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("other command identifiers"), std::string::npos)
        << "the module's one command keeps the id it asks for:\n"
        << run.output;
}

// The solids example: the module SolidShapes asks for a block, a cylinder and an extrusion, which its
// answers give; a size of 0 is refused with a message and asked again, adding nothing.
TEST(ZolvenMacroExample, TheSolidShapesModuleMakesABlockAndACylinder) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run = RunProgram(
        ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/solids.zml --answers " ZV_EXAMPLES "/solids.answers --save " +
                             (dir / "solids.zvd") + " --picture " + (dir / "solids.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    // The block: the solid, 6 faces and 12 line edges; the cylinder: the solid, 3 faces, 2 arc edges
    // and the 4 flowlines of its side; the plate: its outline's 8 curves, the solid, 10 faces and 22
    // edges.
    EXPECT_NE(run.output.find("(70 entities)"), std::string::npos) << run.output;

    // A box of height 0 first: refused and asked again; then a good one.
    ZVScratchFolder::WriteFile(dir / "box.zml", std::string("<SolidShapes>Box\n"));
    ZVScratchFolder::WriteFile(dir / "box.answers", std::string("accept\n"
                                                                "type 1 10\ntype 2 20\ntype 3 0\naccept\n"
                                                                "type 1 10\ntype 2 20\ntype 3 30\naccept\n"));
    const ZVProgramOutcome box =
        RunProgram(ZV_ZOLVEN_MACRO, "run " + (dir / "box.zml") + " --answers " + (dir / "box.answers") +
                                        " --save " + (dir / "box.zvd") + " --picture " + (dir / "box.png"));
    ASSERT_EQ(box.status, 0) << box.output;
    EXPECT_NE(box.output.find("(19 entities)"), std::string::npos) << box.output;
    // Without the second answer the refused box adds nothing.
    ZVScratchFolder::WriteFile(dir / "bad.answers",
                               std::string("accept\ntype 1 10\ntype 2 20\ntype 3 0\naccept\n"));
    const ZVProgramOutcome bad =
        RunProgram(ZV_ZOLVEN_MACRO, "run " + (dir / "box.zml") + " --answers " + (dir / "bad.answers") +
                                        " --save " + (dir / "bad.zvd") + " --picture " + (dir / "bad.png"));
    EXPECT_NE(bad.output.find("(0 entities)"), std::string::npos) << bad.output;
}

// The part's dump without the line that tells when it was saved.
std::string DumpOf(const std::string& file) {
    const ZVProgramOutcome dump = RunProgram(ZV_ZVDTOOL, "dump " + file + " Part1");
    EXPECT_EQ(dump.status, 0) << dump.output;
    std::istringstream lines(dump.output);
    std::string out, line;
    while (std::getline(lines, line))
        if (line.rfind("saved ", 0) != 0 && line.rfind("created ", 0) != 0) out += line + "\n";
    return out;
}

// The solids example replays: two runs into fresh parts dump alike, and so does the part saved again
// after it was opened.
TEST(ZolvenMacroExample, TheSolidsExampleRunsAlikeTwiceAndReopensUnchanged) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const auto run = [&](const std::string& name) {
        const ZVProgramOutcome made = RunProgram(
            ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/solids.zml --answers " ZV_EXAMPLES "/solids.answers --save " +
                                 (dir / (name + ".zvd")) + " --picture " + (dir / (name + ".png")));
        EXPECT_EQ(made.status, 0) << made.output;
        return DumpOf(dir / (name + ".zvd"));
    };
    const std::string first = run("first");
    EXPECT_NE(first.find("level 2 \"Profile\""), std::string::npos) << first;
    // Solids, their edges and flow lines are named, as every other kind is.
    EXPECT_EQ(first.find("[missing text"), std::string::npos) << first;
    EXPECT_EQ(run("second"), first);
    const ZVProgramOutcome saved = RunProgram(ZV_ZVDTOOL, "save " + (dir / "first.zvd"));
    ASSERT_EQ(saved.status, 0) << saved.output;
    EXPECT_EQ(DumpOf(dir / "first.zvd"), first);
}

// The gallery: the plate's seven curves, the section's sixteen lines, three labels, two surface-texture
// symbols, three geometric tolerances and the section's hatch, every statement accepted, and a
// picture drawn.
TEST(ZolvenMacroExample, TheAnnotationGalleryBuildsItsAnnotationsFromTheirStatements) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/annotation-gallery.zml --save " +
                                        (dir / "gallery.zvd") + " --picture " + (dir / "gallery.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(32 entities)"), std::string::npos) << run.output;
    ASSERT_TRUE(std::filesystem::is_regular_file(dir / "gallery.png")) << run.output;
    EXPECT_GT(std::filesystem::file_size(dir / "gallery.png"), 0u);
}

// The annotation example fills the note editor and the hatch dialog from its sheet steps and adds a
// note, a label and a hatch; its recording, played with the same clicks in another copy of the
// bracket, adds the same three, and the two pictures are the same.
TEST(ZolvenMacroExample, TheAnnotatedBracketPlaysBackFromItsRecording) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ZVProgramOutcome run = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " +
                                                           (dir / "bracket.zvd") + " --picture " + (dir / "b.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("(16 entities)"), std::string::npos) << run.output;
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/annotate-bracket.script --open " + (dir / "bracket.zvd") +
                                          " --record " + (dir / "annotations.zml") + " --picture " +
                                          (dir / "annotated.png") + " --save " + (dir / "annotated.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(19 entities)"), std::string::npos) << run.output;
    std::ifstream in(dir / "annotations.zml");
    std::stringstream recorded;
    recorded << in.rdbuf();
    for (const char* statement : {"NOTE $NoteText", "LABEL $LabelText", "ADDLABELLDR", "XHATCH 1", "HATCHEXTRA"})
        EXPECT_NE(recorded.str().find(statement), std::string::npos) << statement;
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/annotate-bracket-replay.script --open " +
                                          (dir / "bracket.zvd") + " --macro " + (dir / "annotations.zml") +
                                          " --record " + (dir / "replayed.zml") + " --picture " +
                                          (dir / "replayed.png") + " --save " + (dir / "replayed.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(19 entities)"), std::string::npos) << run.output;
    const QImage annotated(QString::fromStdString(dir / "annotated.png"));
    const QImage replayed(QString::fromStdString(dir / "replayed.png"));
    ASSERT_FALSE(annotated.isNull());
    EXPECT_TRUE(annotated == replayed) << "the replayed part draws differently";
}

// The line-editing example lengthens the bracket's right-hand edge through the line's modify page
// and records one MODIFYENT; its recording, played in another copy of the bracket, edits the same
// edge, and the two pictures are the same (and differ from the unedited bracket's).
TEST(ZolvenMacroExample, TheEditedLinePlaysBackFromItsRecording) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ZVProgramOutcome run = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " +
                                                           (dir / "bracket.zvd") + " --picture " + (dir / "b.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/edit-line.script --open " + (dir / "bracket.zvd") +
                                          " --record " + (dir / "edit-line.zml") + " --picture " +
                                          (dir / "edited.png") + " --save " + (dir / "edited.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    const std::string recorded = ZVScratchFolder::ReadFile(dir / "edit-line.zml");
    EXPECT_NE(recorded.find("MODIFYENT "), std::string::npos) << recorded;
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/edit-line-replay.script --open " +
                                          (dir / "bracket.zvd") + " --macro " + (dir / "edit-line.zml") +
                                          " --record " + (dir / "replayed.zml") + " --picture " +
                                          (dir / "replayed.png") + " --save " + (dir / "replayed.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    const QImage before(QString::fromStdString(dir / "b.png"));
    const QImage edited(QString::fromStdString(dir / "edited.png"));
    const QImage replayed(QString::fromStdString(dir / "replayed.png"));
    ASSERT_FALSE(edited.isNull());
    EXPECT_FALSE(edited == before) << "the edge was not lengthened";
    EXPECT_TRUE(edited == replayed) << "the replayed part draws differently";
}

// The symbol example fills the feature control frame, surface texture, datum, balloon and welding
// sheets from its sheet steps and adds the five symbols. Its recording, played with the same clicks
// in another copy of the bracket, rebuilds the frame and the surface texture symbol (the others record
// nothing), drawn exactly as the example's own first part places them.
TEST(ZolvenMacroExample, TheBracketsSymbolsPlayBackFromTheirRecording) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ZVProgramOutcome run = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " +
                                                           (dir / "bracket.zvd") + " --picture " + (dir / "b.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    const auto script = [&](const std::string& file, const std::string& name, const std::string& macro) {
        return RunProgram(ZV_ZOLVEN_MACRO, "script " + file + " --open " + (dir / "bracket.zvd") + macro +
                                               " --record " + (dir / (name + ".zml")) + " --picture " +
                                               (dir / (name + ".png")) + " --save " + (dir / (name + ".zvd")));
    };
    run = script(ZV_EXAMPLES "/symbol-bracket.script", "symbols", "");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(21 entities)"), std::string::npos) << run.output;
    std::ifstream in(dir / "symbols.zml");
    std::stringstream recorded;
    recorded << in.rdbuf();
    for (const char* statement : {"GEOTOL hGeoTol", "SETGEOTOLFRAMEDATUM hGeoTol, 1, 1, \"A\"", "ADDGEOTOLLDR",
                                  "SURFACETEXTURE 3, 0, 2"})
        EXPECT_NE(recorded.str().find(statement), std::string::npos) << statement;

    // The example up to its symbols without statements: what a replay should give.
    std::ifstream example(ZV_EXAMPLES "/symbol-bracket.script");
    std::string line, replayable;
    while (std::getline(example, line) && line.find("record no statement") == std::string::npos)
        replayable += line + "\n";
    ZVScratchFolder::WriteFile(dir / "replayable.script", replayable);
    run = script(dir / "replayable.script", "replayable", "");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("(18 entities)"), std::string::npos) << run.output;

    run = script(ZV_EXAMPLES "/symbol-bracket-replay.script", "replayed", " --macro " + (dir / "symbols.zml"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(18 entities)"), std::string::npos) << run.output;
    const QImage expected(QString::fromStdString(dir / "replayable.png"));
    const QImage replayed(QString::fromStdString(dir / "replayed.png"));
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(expected == replayed) << "the replayed symbols draw differently";
    const QImage bare(QString::fromStdString(dir / "b.png"));
    EXPECT_FALSE(bare == replayed) << "the symbols came back";
}

// The extraction example: the solids example's macro, then 42294 through its sheet on the block and the
// cylinder caught by a window. The sheet is there headless too, the recording holds the curves'
// statements, and the part gains the extracted curves beside the solids example's 70 entities.
TEST(ZolvenMacroExample, TheExtractionExampleDrawsTheBlockAndCylindersEdges) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run = RunProgram(
        ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/extract.script --macro " ZV_EXAMPLES "/solids.zml --record " +
                             (dir / "extract.zml") + " --picture " + (dir / "extract.png") + " --save " +
                             (dir / "extract.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("no sheet is open"), std::string::npos) << run.output;
    const std::string recorded = ZVScratchFolder::ReadFile(dir / "extract.zml");
    EXPECT_NE(recorded.find("\nLINE "), std::string::npos) << "the curves' own statements";
    EXPECT_EQ(recorded.find("EXTRACTHL"), std::string::npos);
    const std::size_t at = run.output.find(" entities)");
    ASSERT_NE(at, std::string::npos) << run.output;
    const std::size_t from = run.output.rfind('(', at);
    ASSERT_NE(from, std::string::npos);
    EXPECT_GT(std::stoi(run.output.substr(from + 1, at - from - 1)), 70 + 8) << run.output;
}

// The hole example: Run Function's list answered by the script's choose step, HoleDemo narrows the
// picked hole to radius 3 and records it; a script choosing a function the list lacks stops there,
// naming its line, and records no LOCALOP.
TEST(ZolvenMacroExample, TheHoleExampleRunsHoleDemoChosenFromTheFunctionList) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const auto run = [&](const std::string& script, const std::string& name) {
        return RunProgram(ZV_ZOLVEN_MACRO, "script " + script + " --macro " ZV_EXAMPLES "/solids.zml --view iso --record " +
                                               (dir / (name + ".zml")) + " --picture " + (dir / (name + ".png")));
    };
    const ZVProgramOutcome hole = run(ZV_EXAMPLES "/hole.script", "hole");
    ASSERT_EQ(hole.status, 0) << hole.output;
    EXPECT_NE(ZVScratchFolder::ReadFile(dir / "hole.zml").find("LOCALOP \"HoleDemo\", 3, "), std::string::npos)
        << ZVScratchFolder::ReadFile(dir / "hole.zml");

    std::string wrong = ZVScratchFolder::ReadFile(ZV_EXAMPLES "/hole.script");
    const std::size_t at = wrong.find("choose HoleDemo");
    ASSERT_NE(at, std::string::npos);
    wrong.replace(at, 15, "choose HoleDemoX");
    ZVScratchFolder::WriteFile(dir / "wrong.script", wrong);
    const ZVProgramOutcome refused = run(dir / "wrong.script", "wrong");
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("has no entry \"HoleDemoX\""), std::string::npos) << refused.output;
    EXPECT_EQ(ZVScratchFolder::ReadFile(dir / "wrong.zml").find("LOCALOP"), std::string::npos);
}

// The module's Extrude at an L-shaped outline with two holes: the window takes the eight curves, the
// plate replaces them (1 solid, 10 faces, 22 edges). A vector in the outline's plane is refused with a
// message and asked again; a window that takes nothing, then escape, adds and deletes nothing.
TEST(ZolvenMacroExample, TheSolidShapesModuleExtrudesAnOutlineWithHoles) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::string profile = dir / "profile.zvd";
    const ZVProgramOutcome drawn =
        RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/extrude-profile.zml --save " + profile +
                                        " --picture " + (dir / "profile.png"));
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_NE(drawn.output.find("(8 entities)"), std::string::npos) << drawn.output;
    const auto extrude = [&](const std::string& script, const std::string& name) {
        return RunProgram(ZV_ZOLVEN_MACRO,
                          "script " + script + " --open " + profile +
                              " --macro " ZV_EXAMPLES "/extrude.zml --record " + (dir / (name + ".zml")) +
                              " --picture " + (dir / (name + ".png")) + " --save " + (dir / (name + ".zvd")));
    };
    const ZVProgramOutcome plate = extrude(ZV_EXAMPLES "/extrude.script", "plate");
    ASSERT_EQ(plate.status, 0) << plate.output;
    // The profile's 8 curves, the plate with its faces and edges, and 4 flowlines in each hole.
    EXPECT_NE(plate.output.find("(41 entities)"), std::string::npos) << plate.output;

    ZVScratchFolder::WriteFile(dir / "bad.script",
                               std::string("command 43643\n"
                                           "menu 3\nclick active 95 -5 0\nclick active 165 55 0\n"
                                           "accept\ntype 1 10\ntype 2 0\ntype 3 0\naccept\n"
                                           "type 1 0\ntype 2 0\ntype 3 10\naccept\n"));
    const ZVProgramOutcome inPlane = extrude(dir / "bad.script", "in-plane");
    ASSERT_EQ(inPlane.status, 0) << inPlane.output;
    EXPECT_NE(inPlane.output.find("Enter the values again"), std::string::npos) << inPlane.output;
    EXPECT_NE(inPlane.output.find("(41 entities)"), std::string::npos) << inPlane.output;

    ZVScratchFolder::WriteFile(
        dir / "empty.script",
        std::string("command 43643\nmenu 3\nclick active 200 100 0\nclick active 210 110 0\n"
                    "accept\ntype 1 0\ntype 2 0\ntype 3 10\naccept\nescape\n"));
    const ZVProgramOutcome empty = extrude(dir / "empty.script", "empty");
    EXPECT_NE(empty.output.find("(8 entities)"), std::string::npos) << "nothing added, nothing deleted:\n"
                                                                    << empty.output;
}

// The same Extrude run by `run` with an answers file: the answers' clicks land in a view of the part
// the run makes, so the window takes the eight curves and the plate is made. A window that takes
// nothing leaves the function without a solid when the answers run out: the run says so and fails.
TEST(ZolvenMacroExample, AnAnswersFilesWindowSelectsTheProfileToExtrude) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    std::ifstream in(ZV_EXAMPLES "/extrude-profile.zml");
    std::stringstream profile;
    profile << in.rdbuf();
    ZVScratchFolder::WriteFile(dir / "plate.zml", profile.str() + "<SolidShapes>Extrude\n");
    const auto run = [&](const std::string& corners, const std::string& name) {
        ZVScratchFolder::WriteFile(dir / (name + ".answers"),
                                   "menu 3\n" + corners + "accept\ntype 1 0\ntype 2 0\ntype 3 10\naccept\n");
        return RunProgram(ZV_ZOLVEN_MACRO, "run " + (dir / "plate.zml") + " --answers " +
                                               (dir / (name + ".answers")) + " --save " +
                                               (dir / (name + ".zvd")) + " --picture " + (dir / (name + ".png")));
    };
    const ZVProgramOutcome plate = run("click active 95 -5 0\nclick active 165 55 0\n", "plate");
    EXPECT_EQ(plate.status, 0) << plate.output;
    EXPECT_NE(plate.output.find("(41 entities)"), std::string::npos) << plate.output;

    const ZVProgramOutcome empty = run("click active 200 100 0\nclick active 210 110 0\n", "empty");
    EXPECT_EQ(empty.status, 1) << empty.output;
    EXPECT_NE(empty.output.find("(8 entities)"), std::string::npos) << empty.output;
    EXPECT_NE(empty.output.find("<SolidShapes>Extrude: "), std::string::npos) << empty.output;
}

// A solid the module enters while the run's view is shown is there for the next window at once:
// its faces and edges, made after the solid joined its level, are shown with it.
TEST(ZolvenMacroExample, AWindowTakesASolidTheRunJustMade) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ZVScratchFolder::WriteFile(dir / "box.zml", std::string("<SolidShapes>Box\nCLEAR nNumSel\nINT nNumSel\n"
                                                            "GENSEL \"Select\", nNumSel, 0, 1, 1, 0, 0, 1\n"));
    ZVScratchFolder::WriteFile(dir / "box.answers",
                               std::string("type 1 0\ntype 2 0\ntype 3 0\naccept\n"
                                           "type 1 10\ntype 2 10\ntype 3 10\naccept\n"
                                           "menu 3\nclick active -5 -5 0\nclick active 15 15 0\naccept\naccept\n"));
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "run " + (dir / "box.zml") + " --answers " + (dir / "box.answers") +
                                        " --save " + (dir / "box.zvd") + " --picture " + (dir / "box.png") +
                                        " --show nNumSel");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("nNumSel = 1\n"), std::string::npos) << run.output;
}

// The demonstration's picture: the solids example seen from the front right above in a render mode.
// Shaded (5), the faces cover much of the picture; as wireframe (1), only lines do. A mode out of 1-9
// is refused before anything runs.
TEST(ZolvenMacroExample, ThePictureShowsTheSolidsInTheRenderModeAsked) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const auto covered = [&](int mode) {
        const std::string png = dir / ("mode" + std::to_string(mode) + ".png");
        const ZVProgramOutcome run = RunProgram(
            ZV_ZOLVEN_MACRO,
            "run " ZV_EXAMPLES "/solids.zml --answers " ZV_EXAMPLES "/solids.answers --save " +
                (dir / "solids.zvd") + " --picture " + png + " --view iso --render " + std::to_string(mode));
        EXPECT_EQ(run.status, 0) << run.output;
        const QImage image(QString::fromStdString(png));
        EXPECT_FALSE(image.isNull());
        long inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
        return image.isNull() ? 0.0 : double(inked) / (double(image.width()) * image.height());
    };
    EXPECT_GT(covered(5), 0.3);
    EXPECT_LT(covered(1), 0.05);
    const ZVProgramOutcome bad =
        RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/solids.zml --save " + (dir / "bad.zvd") +
                                        " --picture " + (dir / "bad.png") + " --render 10");
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.output.find("--render takes a render mode from 1 to 9"), std::string::npos) << bad.output;
}

// The dimension gallery's dimensions carry no locations: with the mode set to 2 for the run they are
// all made; without it they are left out with a notice. The setting goes into a scratch copy of the
// user's settings: the copy's other values hold for the run (here a budget that stops it), and the
// user's file is neither changed nor created.
TEST(ZolvenMacroExample, TheDimensionGalleryBuildsItsDimensionsInTheModeASettingChooses) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::string run = "run " ZV_EXAMPLES "/dimension-gallery.zml --save " + (dir / "gallery.zvd") +
                            " --picture " + (dir / "gallery.png");
    const std::string mode2 = " --setting Dimension/DimAssociativity=2";
    const std::filesystem::path user = dir / "config/ZOLVEN Corporation/ZOLVEN/0.1.conf";

    ZVProgramOutcome out = RunProgram(ZV_ZOLVEN_MACRO, run + mode2);
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("(25 entities)"), std::string::npos) << out.output;
    EXPECT_EQ(out.output.find("left out"), std::string::npos) << out.output;
    ASSERT_TRUE(std::filesystem::is_regular_file(dir / "gallery.png")) << out.output;
    EXPECT_GT(std::filesystem::file_size(dir / "gallery.png"), 0u);
    EXPECT_FALSE(std::filesystem::exists(user)) << "the user's settings were written";

    out = RunProgram(ZV_ZOLVEN_MACRO, run);
    ASSERT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("(17 entities)"), std::string::npos) << out.output;
    EXPECT_NE(out.output.find("left out in dimension associativity mode 0"), std::string::npos) << out.output;

    std::filesystem::create_directories(user.parent_path());
    const std::string kept = "[Settings]\nMacro\\MaxEntities=5\n";
    std::ofstream(user, std::ios::binary) << kept;
    out = RunProgram(ZV_ZOLVEN_MACRO, run + mode2);
    EXPECT_EQ(out.status, 1) << out.output;
    std::ifstream in(user, std::ios::binary);
    std::stringstream now;
    now << in.rdbuf();
    EXPECT_EQ(now.str(), kept);

    for (const char* wrong : {" --setting Dimension=2", " --setting /DimAssociativity=2", " --setting Dimension/=2",
                              " --setting"}) {
        SCOPED_TRACE(wrong);
        out = RunProgram(ZV_ZOLVEN_MACRO, run + wrong);
        EXPECT_EQ(out.status, 2) << out.output;
        EXPECT_NE(out.output.find("--setting needs SECTION/KEY=VALUE"), std::string::npos) << out.output;
    }
}

// The design-file tool shows every dimension the gallery holds, the free ones of mode 2 too,
// though nothing tells it the mode the file was made in.
TEST(ZolvenMacroExample, TheDesignFileToolDumpsTheGallerysFreeDimensions) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome made =
        RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/dimension-gallery.zml --save " + (dir / "gallery.zvd") +
                                        " --picture " + (dir / "gallery.png") +
                                        " --setting Dimension/DimAssociativity=2");
    ASSERT_EQ(made.status, 0) << made.output;
    const ZVProgramOutcome dump = RunProgram(ZV_ZVDTOOL, "dump " + (dir / "gallery.zvd") + " Part1");
    ASSERT_EQ(dump.status, 0) << dump.output;
    std::size_t entities = 0, dimensions = 0;
    std::istringstream lines(dump.output);
    for (std::string line; std::getline(lines, line);) {
        entities += line.rfind("entity ", 0) == 0;
        dimensions += line.find(" dimension ") != std::string::npos;
    }
    EXPECT_EQ(entities, 25u) << dump.output;
    EXPECT_EQ(dimensions, 8u) << dump.output;  // a baseline set and its children count apart
}

TEST(ZolvenMacroExample, TheBracketPrintsWithTheExampleConfigurationAndABrokenOneIsRefused) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const std::string common =
        "run " ZV_EXAMPLES "/bracket.zml --save " + (dir / "b.zvd") + " --picture " + (dir / "b.png");
    const ZVProgramOutcome run = RunProgram(
        ZV_ZOLVEN_MACRO, common + " --print " + (dir / "b.pdf") + " --print-config " ZV_EXAMPLES "/pens.zpc");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string pdf = ZVScratchFolder::ReadFile(dir / "b.pdf");
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u) << run.output;
    EXPECT_NE(pdf.find("/MediaBox [0 0 842.000000 595.000000]"), std::string::npos) << "A4 across";
    EXPECT_EQ(pdf.find("/Subtype /Image"), std::string::npos) << "a wireframe part prints as vectors";

    // A configuration cut short is refused before anything is printed; the earlier print stays.
    std::string zpc = ZVScratchFolder::ReadFile(ZV_EXAMPLES "/pens.zpc");
    ZVScratchFolder::WriteFile(dir / "cut.zpc", zpc.substr(0, zpc.size() / 2));
    const ZVProgramOutcome cut = RunProgram(
        ZV_ZOLVEN_MACRO, common + " --print " + (dir / "b.pdf") + " --print-config " + (dir / "cut.zpc"));
    EXPECT_NE(cut.status, 0);
    EXPECT_NE(cut.output.find("cut.zpc"), std::string::npos) << cut.output;
    EXPECT_EQ(ZVScratchFolder::ReadFile(dir / "b.pdf"), pdf);

    for (const char* wrong : {" --print-config Nowhere", " --paper Z9"}) {
        const ZVProgramOutcome refused =
            RunProgram(ZV_ZOLVEN_MACRO, common + " --print " + (dir / "c.pdf") + wrong);
        EXPECT_NE(refused.status, 0) << wrong;
        EXPECT_FALSE(std::filesystem::exists(dir / "c.pdf")) << wrong;
    }
}

}  // namespace

// The flange copies its bolt hole five times about the centre and trims its keyway back to the
// bore; the recording, played in a new part with the same clicks, gives the same part.
TEST(ZolvenMacroExample, TheRotatedCopiesAndTrimsOfTheFlangePlayBackFromTheirRecording) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ZVProgramOutcome run = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/flange.zml --save " +
                                                           (dir / "flange.zvd") + " --picture " + (dir / "f.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_NE(run.output.find("(6 entities)"), std::string::npos) << run.output;
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/rotate-copy.script --macro " ZV_EXAMPLES
                                      "/flange.zml --record " +
                                          (dir / "r.zml") + " --picture " + (dir / "r.png") + " --save " +
                                          (dir / "r.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(11 entities)"), std::string::npos) << "five copies: " << run.output;
    std::ifstream in(dir / "r.zml");
    std::stringstream recorded;
    recorded << in.rdbuf();
    for (const char* statement : {"XFORM 1, 0, 0, adXForm", "TRIMBREAK 0, 1, adTrimPicks"})
        EXPECT_NE(recorded.str().find(statement), std::string::npos) << statement;
    // The recording draws the flange too, as the flange's macro did: it plays in a new part.
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/rotate-copy-replay.script --macro " +
                                          (dir / "r.zml") + " --record " +
                                          (dir / "replayed.zml") + " --picture " + (dir / "replayed.png") +
                                          " --save " + (dir / "replayed.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    run = RunProgram(ZV_ZVDTOOL, "compare " + (dir / "r.zvd") + " " + (dir / "replayed.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Part1: same"), std::string::npos) << run.output;
    // Nothing the commands picked is left highlighted: both runs draw the same picture.
    const QImage made(QString::fromStdString(dir / "r.png"));
    const QImage replayed(QString::fromStdString(dir / "replayed.png"));
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made == replayed) << "the replayed part draws differently";
}

// The bracket dimensioned as a user would, with centre marks on the bore and the fixing holes
// through the centre-line sheet; the recording, played in a fresh bracket with the same clicks,
// draws the same picture.
TEST(ZolvenMacroExample, TheDimensionedBracketPlaysBackFromItsRecording) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    ZVProgramOutcome run = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " +
                                                           (dir / "bracket.zvd") + " --picture " + (dir / "b.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/dimension-bracket.script --open " +
                                          (dir / "bracket.zvd") + " --record " + (dir / "d.zml") + " --picture " +
                                          (dir / "d.png") + " --save " + (dir / "d.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    // The bracket's 16 entities, its six dimensions and three centre marks with what they hold.
    EXPECT_NE(run.output.find("(31 entities)"), std::string::npos) << run.output;
    std::ifstream in(dir / "d.zml");
    std::stringstream recorded;
    recorded << in.rdbuf();
    for (const char* statement : {"GENSEL \"Select the arcs to mark\"", "CENTERLINE 3, dExtension"})
        EXPECT_NE(recorded.str().find(statement), std::string::npos) << statement;
    run = RunProgram(ZV_ZOLVEN_MACRO, "script " ZV_EXAMPLES "/dimension-bracket-replay.script --open " +
                                          (dir / "bracket.zvd") + " --macro " + (dir / "d.zml") + " --record " +
                                          (dir / "replayed.zml") + " --picture " + (dir / "replayed.png") +
                                          " --save " + (dir / "replayed.zvd"));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("zolven-macro:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(31 entities)"), std::string::npos) << run.output;
    // The replay is the original part: the same model, store and undo states.
    run = RunProgram(ZV_ZVDTOOL, "compare " + (dir / "d.zvd") + " " + (dir / "replayed.zvd"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Part1: same"), std::string::npos) << run.output;
    const QImage made(QString::fromStdString(dir / "d.png"));
    const QImage replayed(QString::fromStdString(dir / "replayed.png"));
    ASSERT_FALSE(made.isNull());
    EXPECT_TRUE(made == replayed) << "the replayed part draws differently";
}

// The properties example sets the design file's summary and two properties of its own; the saved
// file's dump shows them.
TEST(ZolvenMacroExample, ThePropertiesExampleStoresTheSummaryAndTwoUserProperties) {
    ZVScratchFolder dir;
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    const ZVProgramOutcome run =
        RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/properties.zml --save " + (dir / "properties.zvd") +
                                        " --picture " + (dir / "properties.png"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string dump = DumpOf(dir / "properties.zvd");
    for (const char* shown : {"property 2 Mounting bracket\n", "property 20 Steel S235\n", "property 6 Break all edges.\n",
                              "[user properties]\nDrawing number = BR-1001\nFinish = Zinc plated\n"})
        EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
}
