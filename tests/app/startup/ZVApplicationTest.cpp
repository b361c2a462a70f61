/*
 * Runs application start-ups and shut-downs inside the test process and compares what they leave
 * behind: the step log, the message boxes shown, the files written and process-wide services such
 * as named folders, callback lists and settings. The usual path is to put settings or files in a
 * scratch folder, build the options, construct the application, call InitInstance and look at the
 * results. Because much of that state is global, an application has to be shut down or leave its
 * scope before the next one starts. The document tests attach a document start-up object between
 * construction and InitInstance, since documents are opened and printed during start-up. One test
 * runs the built program as a separate process against a local print server.
 */
#include "app/startup/ZVApplication.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVPartController.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVDocumentStartup.h"
#include "app/views/ZVMacroViews.h"
#include "app/startup/ZVNewHandler.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "entities/variables/ZVMLVars.h"
#include "platform/graphics/ZVGOpenSegment.h"

#include "services/ZVCallbackLists.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Start-up against the build tree's program folder (language texts and companion modules in
// bin/support), with settings in scratch files.
class ApplicationTest : public ::testing::Test {
protected:
    // Named folders without a stored path fall under this data folder, so it must be set before
    // InitInstance resolves them. The start-up test relies on it when it expects DesignFiles at
    // data/ZOLVEN/ZVD inside the scratch folder.
    void SetUp() override { ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1); }

    // Each call also points boxes at a fresh recorder, so a test that builds several applications
    // reads the messages of the latest one. The options own the recorder and carry it into the
    // application; boxes is good only as long as that owner lives.
    ZVStartupOptions Options(const std::string& programFolder = ZV_TEST_BIN_DIR, bool dde = false) {
        ZVStartupOptions o;
        o.programFolder = programFolder;
        o.userSettingsFile = dir / "user.conf";
        o.machineSettingsFile = dir / "machine.conf";
        o.tempFolder = dir.Path();
        o.ddeStart = dde;
        auto b = std::make_unique<ZVHeadlessMessageBoxes>();
        // The plain pointer has to be taken before the move below, which leaves b empty.
        boxes = b.get();
        o.messageBoxes = std::move(b);
        return o;
    }
    // A program folder of our own, with the build tree's support files chosen by the test.
    std::string ProgramFolder(bool catalog, std::vector<std::string> modules) {
        // The language folder is made even when no catalog is wanted, so "folder without texts" is
        // the starting state and a test removes the folder itself if it needs that case. Files are
        // only added here: copying onto an existing file throws, so a caller that wants the same
        // files again must first delete bin.
        const std::string bin = dir / "bin";
        fs::create_directories(bin + "/support/Lang/English");
        if (catalog) {
            fs::copy_file(std::string(ZV_TEST_BIN_DIR) + "/support/Lang/English/ZVRes.catalog",
                          bin + "/support/Lang/English/ZVRes.catalog");
        }
        for (const std::string& m : modules)
            fs::copy_file(std::string(ZV_TEST_BIN_DIR) + "/support/" + m, bin + "/support/" + m);
        return bin;
    }
    // Writes one integer into the machine-wide settings file. The last argument is kept different
    // from the value, so 6 is passed with 7. The store is a temporary and is gone before the test
    // builds its application.
    void Machine(const char* section, const char* name, int value) {
        ZVSettingsStore(dir / "machine.conf", "").PutInt(section, name, value, value + 1);
    }

    // A fixture member outlives the locals of a test body, so an application that is destroyed at
    // the end of a test still finds its settings and temporary folder.
    ZVScratchFolder dir;
    // Not owned, and null until Options is called for the first time.
    ZVHeadlessMessageBoxes* boxes = nullptr;
};

TEST_F(ApplicationTest, StartUpRunsEveryStepInOrderAndShutDownUndoesItInReverse) {
    ZVApplication app(Options());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(boxes->Shown().empty());
    std::vector<int> steps;
    // Each start-up line begins with its step number, and stoi stops at the first character that
    // is not a digit: "12 start the graphics system" gives 12. This has to be done before
    // Shutdown, whose lines begin with words and would make stoi throw.
    for (const std::string& line : app.Log()) steps.push_back(std::stoi(line));
    // Step n is expected at index n - 1, so a step that is skipped, repeated or out of place
    // shifts the numbers and fails here. A log that is too short makes at() throw.
    for (int n = 1; n <= ZVApplication::kLastStep; ++n) EXPECT_EQ(steps.at(std::size_t(n - 1)), n);
    EXPECT_EQ(app.Log()[11], "12 start the graphics system");
    EXPECT_EQ(app.Log()[1], "2 install the out-of-memory handler");
    EXPECT_EQ(std::get_new_handler(), &ZVNewHandler::Handler);
    EXPECT_NE(ZVDisplayDB::Get().FindSegment("?Include Library/Solids"), kZVGNoKey);

    EXPECT_EQ(app.CatalogPath(), std::string(ZV_TEST_BIN_DIR) + "/support/Lang/English/ZVRes.catalog");
    EXPECT_EQ(app.StandardViewNames().front(), "Top");
    EXPECT_EQ(app.StandardViewNames().back(), "Axonometric");
    EXPECT_TRUE(ZVCallbackLists::Registered());
    EXPECT_EQ(ZVWinApp::Folders()->GetRegisteredPaths().size(), 19u);
    std::string folder;
    ASSERT_EQ(ZVWinApp::GetPath("DesignFiles", folder), 0);
    EXPECT_EQ(folder, dir / "data/ZOLVEN/ZVD");
    EXPECT_EQ(ZVWinApp::GetPathDisplayText("STEP"), "STEP files");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(app.CompanionModule(i).IsLoaded());
    EXPECT_TRUE(app.Modeller().Started());
    EXPECT_GT(ZVFontManager::m_nTrueTypeFont, 0);  // the text engine knows the fonts
    EXPECT_NE(ZVMacroViews::Get(), nullptr);        // a macro's view statements reach the views

    // A global macro variable is left behind on purpose, to show that shut-down clears it.
    ASSERT_EQ(ZVMLVars::AddVariable("left", 1, nullptr), 0);
    // The log keeps growing through shut-down, so its length now marks where the shut-down lines
    // begin.
    const std::size_t before = app.Log().size();
    app.Shutdown();
    EXPECT_FALSE(ZVMLVars::VariableExists("left", nullptr));
    const std::vector<std::string> down(app.Log().begin() + long(before), app.Log().end());
    // The companion modules are freed last loaded first: Tarvik is module 0 and VELMORA module 1,
    // and they leave in the order Orlune, VELMORA, Tarvik. The language texts, loaded at step 10
    // before the graphics system at step 12, go last.
    const std::vector<std::string> want = {"exit: clear the global macro variables",
                                           "shut-down: free Orlune.so",
                                           "shut-down: free VELMORA.so",
                                           "shut-down: free Tarvik.so",
                                           "shut-down: stop the font manager",
                                           "shut-down: stop the solid modeller",
                                           "shut-down: unregister the named folders",
                                           "shut-down: stop the graphics system",
                                           "shut-down: remove the callback lists",
                                           "shut-down: free the language texts"};
    EXPECT_EQ(down, want);
    // The same lookup gave 0 while the folders were registered; -1 is the answer once they are
    // gone.
    EXPECT_EQ(ZVWinApp::GetPath("DesignFiles", folder), -1);
    EXPECT_FALSE(ZVCallbackLists::Registered());
    EXPECT_TRUE(ZVFontManager::m_FontList.empty());
}

// Three starts without a usable catalog, each with a decoy catalog in the working directory. All
// must fail at the same step; they differ in the file name the message gives and in whether a
// message appears at all.
TEST_F(ApplicationTest, MissingLanguageTextsStopStartUpWithTheDocumentedText) {
    struct Case {
        const char* what;
        bool languageFolder;
        bool dde;
    };
    const Case cases[] = {{"no language folder", false, false},
                          {"a language folder without texts", true, false},
                          {"shell-conversation start: silent", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ProgramFolder only adds to what is there, so each case clears the folder first and does
        // not depend on what the case before it left.
        fs::remove_all(dir / "bin");
        const std::string bin = ProgramFolder(false, {});
        if (!c.languageFolder) fs::remove_all(bin + "/support/Lang");
        ZVScratchFolder::WriteFile(dir / "cwd/ZVRes.catalog", "[texts]\n1 = planted\n");
        const fs::path cwd = fs::current_path();
        fs::current_path(dir / "cwd");  // a catalog in the working directory is never used
        ZVApplication app(Options(bin, c.dde));
        EXPECT_FALSE(app.InitInstance());
        // The working directory belongs to the whole process. It is put back straight after the
        // start-up, before the assertions below, because a failing ASSERT leaves the function at
        // once and later tests would run in the wrong folder.
        fs::current_path(cwd);
        // The message names the place expected first: the full path when a language folder exists,
        // the bare file name when there is none.
        const std::string first =
            c.languageFolder ? bin + "/support/Lang/English/ZVRes.catalog" : std::string("ZVRes.catalog");
        if (c.dde) {
            EXPECT_TRUE(boxes->Shown().empty());
        } else {
            ASSERT_EQ(boxes->Shown().size(), 1u);
            EXPECT_EQ(boxes->Shown()[0].text, "Unable to load " + first + ".\nExecution can not continue.");
            EXPECT_EQ(boxes->Shown()[0].caption, "ZOLVEN");
        }
        // A failing step is logged too, so the last line tells where start-up stopped and that no
        // later step ran.
        EXPECT_EQ(app.Log().back(), "10 load the language texts");
    }
}

// A catalog that is there but refused (here a folder under its name) is named with the reason, so
// that the user can mend it; the start-up stops as for a missing one.
TEST_F(ApplicationTest, ARefusedLanguageCatalogIsNamedWithTheReason) {
    const std::string bin = ProgramFolder(false, {});
    const std::string first = bin + "/support/Lang/English/ZVRes.catalog";
    fs::remove(first);
    // A folder with the catalog's name exists but cannot be read as a file, which gives a refusal
    // instead of a missing file.
    fs::create_directories(first);
    ZVApplication app(Options(bin, false));
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    const std::string& text = boxes->Shown()[0].text;
    // Searching backwards from position 0 can only match at the very start, so this tests a
    // prefix. The rest of the reason is left open and only looked for in the next check.
    EXPECT_EQ(text.rfind("Unable to load " + first + ".\nUnable to read " + first + ": ", 0), 0u) << text;
    EXPECT_NE(text.find("it is a folder"), std::string::npos) << text;
    // The closing sentence with its leading line break is 28 characters long, so the last 28
    // characters are compared.
    EXPECT_EQ(text.substr(text.size() - 28), "\nExecution can not continue.") << text;
}

// The language folder exists but is empty, so the search has to go on to the program folder. All
// three modules are copied because start-up must succeed here, and a missing one would stop it.
TEST_F(ApplicationTest, LanguageTextsFallBackToTheProgramFolder) {
    const std::string bin = ProgramFolder(false, {"Tarvik.so", "VELMORA.so", "Orlune.so"});
    fs::copy_file(std::string(ZV_TEST_BIN_DIR) + "/support/Lang/English/ZVRes.catalog",
                  bin + "/ZVRes.catalog");
    ZVApplication app(Options(bin));
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.CatalogPath(), bin + "/ZVRes.catalog");
}

// Only module 0 is present. Both others are missing, yet one message is expected, because start-up
// ends at the first module it cannot load. What was loaded before the failure stays loaded until
// Shutdown, so a failed start needs shutting down as well.
TEST_F(ApplicationTest, AMissingCompanionModuleStopsStartUpAndKeepsTheOthersUntilShutDown) {
    const std::string bin = ProgramFolder(true, {"Tarvik.so"});
    ZVApplication app(Options(bin));
    EXPECT_FALSE(app.InitInstance());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text,
              "Unable to load " + bin + "/support/VELMORA.so.\nExecution can not continue.");
    EXPECT_TRUE(app.CompanionModule(0).IsLoaded());
    EXPECT_FALSE(app.CompanionModule(1).IsLoaded());
    app.Shutdown();
    EXPECT_FALSE(app.CompanionModule(0).IsLoaded());
}

// ExportPrecision is stored in both files, 6 for the machine and 8 for the user, and 8 must win.
// The other values are in the machine file alone and must come through from there.
// MaintainDefaults is in neither file and must come out true.
TEST_F(ApplicationTest, StartUpSettingsComeFromTheMachineCopyWhenTheUserHasNone) {
    Machine("Misc", "ExportPrecision", 6);
    Machine("Dimension", "DimAssociativity", 2);
    Machine("DontWarn", "OnDelete", 1);
    ZVSettingsStore(dir / "machine.conf", "").PutDouble("Misc", "CursorSize", 0.0, 1.0);
    ZVSettingsStore(dir / "user.conf", "").PutInt("Misc", "ExportPrecision", 8, 10);
    ZVApplication app(Options());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(ZVWinApp::s_nExportPrecision, 8);
    EXPECT_EQ(ZVWinApp::s_nDimAssociativity, 2);
    // The stored setting has the opposite sense to the variable: DontWarn/OnDelete = 1 turns the
    // warning off.
    EXPECT_FALSE(ZVWinApp::s_bWarnOnDelete);
    EXPECT_EQ(ZVWinApp::s_dCursorSize, 0.5);  // a stored size of 0 is no size
    EXPECT_TRUE(ZVWinApp::s_bMaintainDefaults);
}

// The display page's choice to delete hidden levels' segments holds from the next start on.
TEST_F(ApplicationTest, TheStoredChoiceToPurgeHiddenLevelsHoldsAfterARestart) {
    for (const bool stored : {true, false}) {
        // The variable is static and keeps its value between applications. Setting it to the
        // opposite first means that only reading the stored setting can make the check below pass,
        // in both rounds.
        ZVLevel::s_bPurgeFromHOOPS = !stored;
        ZVSettingsStore(dir / "user.conf", "").PutBool("Misc", "PurgeLevelsFromHOOPS", stored, !stored);
        ZVApplication app(Options());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(ZVLevel::s_bPurgeFromHOOPS, stored);
        app.Shutdown();
    }
}

// From start-up on, the graphics database reports to the application's host, which applies the
// program's rules: an error of the configured level is shown, an expected refusal only flags.
TEST_F(ApplicationTest, GraphicsErrorsReachTheUserThroughTheApplicationsHost) {
    Machine("Debug", "HOOPSErrorLevel", 0);
    ZVApplication app(Options());
    ASSERT_TRUE(app.InitInstance());
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // Closing with no segment open is an error, and with the level stored as 0 it has to reach the
    // message boxes. This is the one box counted below.
    db.CloseSegment();  // nothing open
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text.rfind("HOOPS Error\n", 0), 0u);
    {
        ZVGOpenSegment seg(db, "/scratch");
        // The three points lie on the x axis at 0, 1 and 2, so no circle passes through them. The
        // refusal must raise the colinear flag while the box count stays at 1.
        db.InsertCircularArc({0, 0, 0}, {1, 0, 0}, {2, 0, 0});  // colinear: no box
    }
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_TRUE(ZVGraphicsErrorHandler::TakeColinearPoints());
}

TEST_F(ApplicationTest, ADamagedSettingsFileIsReportedOnceAndStartUpGoesOn) {
    std::string garbage(4096, '\0');
    // The bytes follow a fixed rule, so the file is the same in each run: 0, 138, 25 and so on,
    // covering the values 0 to 250. Zero bytes and bytes outside ASCII are therefore both present.
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 251);
    ZVScratchFolder::WriteFile(dir / "user.conf", garbage);
    ZVApplication app(Options());
    ASSERT_TRUE(app.InitInstance());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("The settings could not be read"), std::string::npos);
    // With nothing readable in the file, the precision falls back to its default of 10.
    EXPECT_EQ(ZVWinApp::s_nExportPrecision, 10);
}

TEST_F(ApplicationTest, ExtensionModulesAreTakenOnlyFromTheProgramsOwnFolders) {
    const std::string support = std::string(ZV_TEST_BIN_DIR) + "/support";
    ZVSettingsStore user(dir / "user.conf", "");
    // Of six entries three are kept, in their stored order. The bare name dwgdxf.so is looked up
    // in support/ZVX, and the full paths into support/ZVX and support stay as they are. The
    // absolute path elsewhere, the relative path that climbs out and the file in the scratch
    // folder are dropped.
    ASSERT_TRUE(user.PutStringList("Startup", "Autoload",
                                   {"dwgdxf.so", support + "/ZVX/iges.so", support + "/Tarvik.so",
                                    "/tmp/evil.so", "../../../../tmp/evil.so", dir / "cwd/x.so"}));
    // Macros follow another rule than modules: a bare name is completed with the Macro folder
    // under the data folder, a full path is kept as given, and the empty entry is dropped.
    ASSERT_TRUE(user.PutStringList("Macros", "Startup", {"start.zml", "/srv/macros/all.zml", ""}));
    ZVApplication app(Options());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.AutoloadModules(),
              (std::vector<std::string>{support + "/ZVX/dwgdxf.so", support + "/ZVX/iges.so",
                                        support + "/Tarvik.so"}));
    EXPECT_EQ(app.StartupMacros(),
              (std::vector<std::string>{dir / "data/ZOLVEN/Macro/start.zml", "/srv/macros/all.zml"}));
    EXPECT_EQ(app.KeymapFile(), dir / "data/ZOLVEN/Default.kbd");
}

// Work added to a step runs when start-up reaches that step, and its return value decides whether
// start-up goes on. CreateMainFrame returns false here, so the work added to OpenFirstDocument
// must not run and InitInstance must fail.
TEST_F(ApplicationTest, LaterSubsystemsFillTheirStepsAndMayStopStartUp) {
    using Step = ZVApplication::Step;
    ZVApplication app(Options());
    std::vector<Step> ran;
    ASSERT_TRUE(app.AddToStep(Step::StartGraphics, [&] {
        ran.push_back(Step::StartGraphics);
        return true;
    }));
    ASSERT_TRUE(app.AddToStep(Step::CreateMainFrame, [&] {
        ran.push_back(Step::CreateMainFrame);
        return false;
    }));
    ASSERT_TRUE(app.AddToStep(Step::OpenFirstDocument, [&] {
        ran.push_back(Step::OpenFirstDocument);
        return true;
    }));
    // Empty work is refused, and so is the step number one past the last.
    EXPECT_FALSE(app.AddToStep(Step::Finish, nullptr));
    EXPECT_FALSE(app.AddToStep(static_cast<Step>(ZVApplication::kLastStep + 1), [] { return true; }));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(ran, (std::vector<Step>{Step::StartGraphics, Step::CreateMainFrame}));
    EXPECT_EQ(app.Log()[11], "12 start the graphics system");
    // The step that was stopped by added work is in the log as its last line, just as when the
    // program's own work fails.
    EXPECT_EQ(app.Log().back(), "31 create the main frame");
}

// Shutdown is not called: leaving the block destroys the application, and that alone has to end
// the recording. The file is read only after the block, when the closing line must have been
// written.
TEST_F(ApplicationTest, ARecordingStillOpenAtExitIsClosedWithItsLines) {
    const std::string path = dir / "open.zml";
    {
        ZVApplication app(Options());
        ASSERT_TRUE(app.InitInstance());
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(path).ok());
        EXPECT_EQ(ZVWinApp::MacroWrite("NoteState\n"), 0);
    }
    EXPECT_EQ(ZVScratchFolder::ReadFile(path),
              "// Macro recording started\nNoteState\n// Macro recording stopped\n");
}

// The arguments are given without the program name. An empty list asks for a new file and leaves
// the file name empty; for printing, the file follows the switch, and --print-to takes the printer
// after it.
TEST_F(ApplicationTest, CommandLineAsksForAFileANewFileOrPrinting) {
    struct Case {
        std::vector<std::string> args;
        ZVCommandLine::Action action;
        const char* file;
    };
    const Case cases[] = {{{}, ZVCommandLine::Action::NewFile, ""},
                          {{"part.zvd"}, ZVCommandLine::Action::Open, "part.zvd"},
                          {{"-p", "part.zvd"}, ZVCommandLine::Action::Print, "part.zvd"},
                          {{"--print-to", "part.zvd", "lp0"}, ZVCommandLine::Action::PrintTo, "part.zvd"}};
    for (const Case& c : cases) {
        ZVStartupOptions o = Options();
        o.arguments = c.args;
        ZVApplication app(std::move(o));
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.CommandLine().action, c.action);
        EXPECT_EQ(app.CommandLine().file, c.file);
    }
}

// Embedded objects open as copies in private temporary folders: start-up stops with message 100
// when none can be made (silently for a shell-conversation start), before the modeller starts.
TEST_F(ApplicationTest, EmbeddedObjectsStopStartUpWhenNoPrivateFolderCanBeMade) {
    // The temporary base is a file: no folder can be made in it, whoever runs the test.
    struct TempBase {
        // The old value is copied before setenv replaces it. The flag had tells an unset variable
        // from an empty one, since both leave saved empty.
        explicit TempBase(const std::string& path) : saved(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "") {
            had = std::getenv("TMPDIR") != nullptr;
            ::setenv("TMPDIR", path.c_str(), 1);
        }
        // A variable that was not set before is removed instead of being set to an empty text.
        // Doing this in the destructor restores it however the block is left.
        ~TempBase() {
            if (had) ::setenv("TMPDIR", saved.c_str(), 1);
            else ::unsetenv("TMPDIR");
        }
        std::string saved;
        bool had = false;
    };
    const std::string notAFolder = dir / "not-a-folder";
    // The stream is a temporary, so the file is written and closed by the end of this statement.
    std::ofstream(notAFolder) << "x";
    for (const bool dde : {false, true}) {
        SCOPED_TRACE(dde ? "shell conversation" : "plain start");
        ZVApplication app(Options(ZV_TEST_BIN_DIR, dde));
        {
            // The changed variable covers InitInstance alone, so the shut-down, the next round and
            // the final start below see the normal temporary folder again.
            TempBase base(notAFolder);
            EXPECT_FALSE(app.InitInstance());
        }
        EXPECT_FALSE(app.Modeller().Started()) << "start-up ended at the embedded objects";
        if (dde) {
            EXPECT_TRUE(boxes->Shown().empty());
        } else {
            ASSERT_EQ(boxes->Shown().size(), 1u);
            EXPECT_EQ(boxes->Shown()[0].text, "The embedded-object support could not be started.");
            EXPECT_EQ(boxes->Shown()[0].type, ZVMB::OK);
        }
        app.Shutdown();
    }
    // The same options succeed once the temporary folder is usable, which shows that the failures
    // above came from the folder and nothing else.
    ZVApplication app(Options());
    EXPECT_TRUE(app.InitInstance()) << "a usable temporary folder starts";
    app.Shutdown();
}

TEST(NewHandlerTest, GivesUpTheSafetyPoolOnceThenThrows) {
    // Install replaces the handler of the whole process, so the one found here is put back at the
    // end. The test calls the handler directly, as operator new would on a failed allocation, and
    // needs no real shortage of memory.
    std::new_handler before = std::get_new_handler();
    ZVNewHandler::Install();
    ASSERT_TRUE(ZVNewHandler::PoolHeld());
    // The first failure frees the pool: the allocation tries again.
    EXPECT_NO_THROW(ZVNewHandler::Handler());
    EXPECT_FALSE(ZVNewHandler::PoolHeld());
    // The next one has nothing left to give: the command's exception frame takes over.
    EXPECT_THROW(ZVNewHandler::Handler(), std::bad_alloc);
    ZVNewHandler::Install();
    EXPECT_TRUE(ZVNewHandler::PoolHeld()) << "installing again sets a new pool aside";
    std::set_new_handler(before);
}

}  // namespace

TEST_F(ApplicationTest, TheFirstDocumentIsTheCommandLinesFileOrANewOne) {
    {
        // Without a file: a new untitled design file with one part.
        ZVApplication app(Options());
        // The document start-up has to exist before InitInstance, because the first document is
        // opened during that call. Being declared after the application, it is also destroyed
        // before it.
        ZVDocumentStartup documents(app);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_NE(documents.Docs(), nullptr);
        ASSERT_EQ(documents.Docs()->GetDesignFiles().size(), 1u);
        EXPECT_EQ(documents.Docs()->GetDesignFiles()[0]->GetTitle(), "Untitled");
        EXPECT_EQ(documents.Docs()->GetDesignFiles()[0]->GetOpenParts().size(), 1u);
        documents.Docs()->GetDesignFiles()[0]->ClearAllModifiedFlags();
        // The saved file is the input of the next block, where its path is the only argument.
        ASSERT_TRUE(documents.Docs()->GetDesignFiles()[0]->SaveAs(dir / "first.zvd").ok());
        app.Shutdown();
    }
    {
        ZVStartupOptions o = Options();
        o.arguments = {dir / "first.zvd"};
        ZVApplication app(std::move(o));
        ZVDocumentStartup documents(app);
        ASSERT_TRUE(app.InitInstance());
        ASSERT_EQ(documents.Docs()->GetDesignFiles().size(), 1u);
        EXPECT_EQ(documents.Docs()->GetDesignFiles()[0]->GetPathName(), dir / "first.zvd");
        EXPECT_EQ(documents.Docs()->GetDesignFiles()[0]->GetOpenParts().size(), 1u);
        app.Shutdown();
    }
    // A file that does not open says so, keeps nothing open and stops start-up.
    std::ofstream(dir / "junk.zvd") << "junk";
    // One path does not exist and the other holds four bytes that are no design file. Both must
    // give exactly one message containing the path.
    for (const std::string& bad : {dir / "missing.zvd", dir / "junk.zvd"}) {
        SCOPED_TRACE(bad);
        ZVStartupOptions o = Options();
        o.arguments = {bad};
        ZVApplication app(std::move(o));
        ZVDocumentStartup documents(app);
        EXPECT_FALSE(app.InitInstance());
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_NE(boxes->Shown()[0].text.find(bad), std::string::npos) << boxes->Shown()[0].text;
        EXPECT_TRUE(documents.Docs()->GetDesignFiles().empty());
        app.Shutdown();
    }
}

TEST_F(ApplicationTest, PrintingFromTheShellPrintsEveryPartInFileOrder) {
    {
        // The file is made, saved and released in a block of its own before the program opens it.
        // The part names are deliberately not in alphabetical order, so that file order and sorted
        // order can be told apart.
        auto file = ZVDesignFileDoc::OnNewDocument();
        for (const char* name : {"Zeta", "Alpha", "Mid"})
            ASSERT_TRUE(file->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate).ok());
        ASSERT_TRUE(file->SaveAs(dir / "parts.zvd").ok());
    }
    std::filesystem::create_directories(dir / "out");
    {
        ZVStartupOptions o = Options();
        // A printer name beginning with "pdf:" sends the output to a folder, one PDF a part, named
        // after the file and the part: parts-Zeta.pdf.
        o.arguments = {"--print-to", dir / "parts.zvd", "pdf:" + (dir / "out")};
        ZVApplication app(std::move(o));
        ZVDocumentStartup documents(app);
        ASSERT_TRUE(app.InitInstance());
        // The failure text is picked only when there is one, because indexing an empty list would
        // be undefined.
        ASSERT_EQ(documents.ShellPrintStatus(), 0) << (documents.ShellPrintFailures().empty()
                                                            ? std::string()
                                                            : documents.ShellPrintFailures()[0]);
        EXPECT_TRUE(documents.Docs()->GetDesignFiles().empty()) << "the file is not kept open";
        EXPECT_TRUE(boxes->Shown().empty());
        app.Shutdown();
    }
    std::vector<std::string> printed;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out")) {
        printed.push_back(entry.path().filename().string());
        const std::string pdf = ZVScratchFolder::ReadFile(entry.path().string());
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u) << printed.back();
        EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << printed.back();
    }
    // A directory listing comes in no particular order, so the names are sorted before comparing.
    // This half can therefore show only which files were made; the order of printing is checked
    // with the replacement printer below.
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, (std::vector<std::string>{"parts-Alpha.pdf", "parts-Mid.pdf", "parts-Zeta.pdf"}));

    // A printer the program does not know: every part fails, named, and the outcome says so.
    ZVStartupOptions o = Options();
    o.arguments = {"--print-to", dir / "parts.zvd", "NoSuchQueue"};
    ZVApplication app(std::move(o));
    ZVDocumentStartup documents(app);
    std::vector<std::string> order;
    // The replacement printer must be set before InitInstance, which does the printing. It notes
    // the part names in the order they arrive and fails each one, so the run also shows that one
    // failure does not stop the parts after it.
    documents.SetShellPrinter([&](ZVPartDoc&, const std::string&, const std::string& part, const std::string& printer) {
        order.push_back(part);
        return ZVStatus(ZVError{kZVInvalid, "no queue " + printer});
    });
    // A printing failure does not make start-up fail; it is reported through ShellPrintStatus and
    // the list of failures.
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(documents.ShellPrintStatus(), 1);
    EXPECT_EQ(order, (std::vector<std::string>{"Zeta", "Alpha", "Mid"})) << "file order";
    ASSERT_EQ(documents.ShellPrintFailures().size(), 3u);
    EXPECT_NE(documents.ShellPrintFailures()[1].find("Alpha"), std::string::npos);
    app.Shutdown();
}

// The program itself printing on a CUPS queue: a print server of our own stands in for the CUPS
// daemon (it lists one queue and keeps what is printed on it), so no real printer is needed.
TEST_F(ApplicationTest, PrintingFromTheShellOnAQueueGivesOnePagePerPartInFileOrder) {
    // "command" is built into the shell, so the question has to go through /bin/sh.
    if (RunProgram("/bin/sh", "-c 'command -v python3'").status != 0) GTEST_SKIP() << "no python3";
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        for (const char* name : {"Zeta", "Alpha", "Mid"})
            ASSERT_TRUE(file->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate).ok());
        ASSERT_TRUE(file->SaveAs(dir / "parts.zvd").ok());
    }
    const std::string spool = dir / "spool";
    fs::create_directories(spool);
    // The shell starts the server in the background and prints its process number, which becomes
    // the output of this call. The server's own output goes to the port file, where the loop below
    // waits for the port number.
    const ZVProgramOutcome server = RunProgram(
        "/bin/sh", "-c 'python3 " + std::string(ZV_FAKE_PRINT_SERVER) + " " + spool + " ZVTestPDF > " + spool +
                       "/port 2>&1 & echo $!'");
    const pid_t pid = static_cast<pid_t>(std::stol(server.output));
    // Ends the server on every way out of the test, including a failed ASSERT, so it must be in
    // place before the first assertion that can return.
    struct Stop {
        pid_t pid;
        ~Stop() { ::kill(pid, SIGTERM); }
    } stop{pid};
    std::string port;
    // Up to half a minute: on a busy machine the interpreter alone can take seconds to start.
    for (int i = 0; i < 600 && port.empty(); ++i) {
        std::ifstream in(spool + "/port");
        std::getline(in, port);
        if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(port.empty()) << "the print server did not start";

    const std::string home = dir / "home";
    fs::create_directories(home);
    // The program runs through env so that it alone gets these settings: the local server in place
    // of the system's, Qt without a display, and home, configuration and data folders inside the
    // scratch folder.
    const ZVProgramOutcome printed = RunProgram(
        "/usr/bin/env", "CUPS_SERVER=127.0.0.1:" + port + " QT_QPA_PLATFORM=offscreen HOME=" + home +
                            " XDG_CONFIG_HOME=" + home + " XDG_DATA_HOME=" + home + " " + ZV_TEST_BIN_DIR +
                            "/zolven --print-to " + (dir / "parts.zvd") + " ZVTestPDF");
    EXPECT_EQ(printed.status, 0) << printed.output;

    std::vector<std::string> jobs;
    {
        std::ifstream in(spool + "/jobs.txt");
        for (std::string line; std::getline(in, line);) jobs.push_back(line);
    }
    EXPECT_EQ(jobs, (std::vector<std::string>{"Zeta", "Alpha", "Mid"})) << "one job a part, in file order";
    for (int job = 1; job <= 3; ++job) {
        // The server numbers its files with three digits, so the jobs 1 to 3 are job-001.pdf to
        // job-003.pdf; the fixed "00" holds for one-digit numbers only.
        const std::string path = spool + "/job-00" + std::to_string(job) + ".pdf";
        const std::string pdf = ZVScratchFolder::ReadFile(path);
        EXPECT_EQ(pdf.rfind("%PDF", 0), 0u) << path;
        EXPECT_NE(pdf.find("/Count 1"), std::string::npos) << path << ": one page";
    }

    // A queue the server does not have: nothing printed, and the outcome says so.
    const ZVProgramOutcome missing = RunProgram(
        "/usr/bin/env", "CUPS_SERVER=127.0.0.1:" + port + " QT_QPA_PLATFORM=offscreen HOME=" + home +
                            " XDG_CONFIG_HOME=" + home + " XDG_DATA_HOME=" + home + " " + ZV_TEST_BIN_DIR +
                            "/zolven --print-to " + (dir / "parts.zvd") + " NoSuchQueue");
    EXPECT_EQ(missing.status, 1) << missing.output;
    // Three jobs were taken before, so a fourth would have this name. The same check serves the
    // refused runs below, which must not add a job either.
    EXPECT_FALSE(fs::exists(spool + "/job-004.pdf"));

    // A queue that refuses the jobs, or one removed after it was chosen: the program says which
    // parts were not printed and why, and does not end as if they were.
    for (const char* state : {"refuse", "removed"}) {
        SCOPED_TRACE(state);
        const std::string marker = spool + "/" + state;
        // The marker file in the spool folder puts the server into the state it is named after. It
        // is closed at the end of this statement, before the program starts.
        std::ofstream(marker).put('\n');
        const ZVProgramOutcome refused = RunProgram(
            "/usr/bin/env", "CUPS_SERVER=127.0.0.1:" + port + " QT_QPA_PLATFORM=offscreen HOME=" + home +
                                " XDG_CONFIG_HOME=" + home + " XDG_DATA_HOME=" + home + " " +
                                ZV_TEST_BIN_DIR + "/zolven --print-to " + (dir / "parts.zvd") + " ZVTestPDF");
        // Removed before the checks, so that just one state is in force in each round.
        fs::remove(marker);
        EXPECT_EQ(refused.status, 1) << refused.output;
        for (const char* part : {"Zeta", "Alpha", "Mid"})
            EXPECT_NE(refused.output.find(part), std::string::npos) << refused.output;
        EXPECT_NE(refused.output.find("did not take the job"), std::string::npos) << refused.output;
        EXPECT_FALSE(fs::exists(spool + "/job-004.pdf"));
    }
}

// InitInstance is not called: constructing the application is enough to add the database
// controller to new parts. The module's class is registered before the application exists, and the
// database controller must still come last.
TEST_F(ApplicationTest, EveryPartMadeWhileTheProgramRunsHasItsDatabaseControllerLast) {
    ZVPartDoc::AddControllerClass("module", [] { return std::make_unique<ZVController>(); });
    {
        ZVApplication app(Options());
        ZVPartDoc part;
        // The part's own controller first, the modules' next, the database controller last.
        ASSERT_EQ(part.GetControllers().size(), 3u);
        EXPECT_NE(dynamic_cast<ZVPartController*>(part.GetControllers().front().get()), nullptr);
        EXPECT_NE(dynamic_cast<ZVDBController*>(part.GetControllers().back().get()), nullptr);
    }
    ZVPartDoc later;
    // Once the application has gone, a new part has only its own controller. The "module" class no
    // longer counts here either, although it is removed by name only on the next line.
    EXPECT_EQ(later.GetControllers().size(), 1u);
    ZVPartDoc::RemoveControllerClass("module");
}
