// The interpreter companion module as the program reaches it: what the user is told when the
// module or one of its entry points is missing, and a macro run in the program's target part
// through the module, which the user can undo and redo.
#include "app/startup/ZVApplication.h"
#include "app/startup/ZVCatalogTexts.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/extensions/ZVMacroModule.h"
#include "base/ZVResultCode.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "macro/ZVMLModuleHost.h"
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVStorage.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace {

// The build tree's program with its language texts and modules, settings in scratch files.
class MacroModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ZVStartupOptions o;
        o.programFolder = ZV_TEST_BIN_DIR;
        o.userSettingsFile = dir / "user.conf";
        o.machineSettingsFile = dir / "machine.conf";
        o.tempFolder = dir.Path();
        auto b = std::make_unique<ZVHeadlessMessageBoxes>();
        boxes = b.get();
        o.messageBoxes = std::move(b);
        app = std::make_unique<ZVApplication>(std::move(o));
        ASSERT_TRUE(app->InitInstance());
        boxes->Clear();
    }
    void TearDown() override {
        ZVMacroModule::Get().SetModulePath({});
        ZVMLModuleHost::SetTarget(nullptr);
        app.reset();
    }
    static std::string Support(const char* name) { return std::string(ZV_TEST_BIN_DIR) + "/support/" + name; }

    ZVScratchFolder dir;
    ZVHeadlessMessageBoxes* boxes = nullptr;
    std::unique_ptr<ZVApplication> app;
};

TEST_F(MacroModuleTest, AMissingModuleOrEntryPointIsToldWithTheStopIconAndRunsNothing) {
    ZVPartDoc part;
    ZVMLModuleHost::SetTarget(&part);
    const std::string missing = dir / "no/Orlune.so";
    const std::string solids = Support("Tarvik.so");  // a module of ours without the interpreter's entries
    ZVMacroModule& module = ZVMacroModule::Get();
    struct Case {
        const char* what;
        std::string modulePath;
        std::function<int()> call;
        std::string text;
    };
    const Case cases[] = {
        {"no module, run a file", missing, [&] { return module.RunMacroFile(dir / "a.zml"); },
         ZVWinApp::FormatString(ZVCatalogText::MacroModuleFailed, {missing})},
        {"no module, execute", missing, [&] { return module.Execute(); },
         ZVWinApp::FormatString(ZVCatalogText::MacroModuleFailed, {missing})},
        {"no file entry", solids, [&] { return module.RunMacroFile(dir / "a.zml"); },
         ZVWinApp::FormatString(ZVCatalogText::MacroEntryMissing, {solids})},
        {"no execute entry", solids, [&] { return module.Execute(); }, "GetProcAddress(zvml_execute) failed"},
        {"no play entry", solids, [&] { return module.Play(); }, "GetProcAddress(macro_play) failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        module.SetModulePath(c.modulePath);
        boxes->Clear();
        EXPECT_EQ(c.call(), 30);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(boxes->Shown()[0].text, c.text);
        EXPECT_EQ(boxes->Shown()[0].type & 0xF0, ZVMB::IconError);
    }
}

TEST_F(MacroModuleTest, TheEntryPointsRefuseWithoutAPartOrAChosenFile) {
    ZVMacroModule& module = ZVMacroModule::Get();
    // No target part: the module is reached (0), the run refuses and says why.
    EXPECT_EQ(module.RunMacroFile(dir / "a.zml"), 0);
    ASSERT_FALSE(ZVMLModuleHost::LastError().ok());
    EXPECT_EQ(ZVMLModuleHost::LastError().error().code, 30);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "No part is open to run " + (dir / "a.zml") + " in.");
    boxes->Clear();

    ZVPartDoc part;
    ZVMLModuleHost::SetTarget(&part);
    unsigned asked = 0;
    app->Host().SetMacroFileChooser([&](unsigned id) -> std::optional<std::string> {
        asked = id;
        return std::nullopt;
    });
    EXPECT_EQ(module.Execute(), 13);
    EXPECT_EQ(asked, 43643u);
    EXPECT_EQ(module.Play(), 13);
    EXPECT_EQ(asked, 43571u);
    EXPECT_TRUE(boxes->Shown().empty());  // a cancel is quiet
    EXPECT_TRUE(module.IsLoaded());
    module.Free();
    EXPECT_FALSE(module.IsLoaded());
}

TEST_F(MacroModuleTest, AChosenMacroThatCannotBeReadIsToldOnceWithItsFileAndThePartStaysAsItWas) {
    ZVMacroModule& module = ZVMacroModule::Get();
    ZVPartDoc part;
    ZVMLModuleHost::SetTarget(&part);
    // A picture chosen by mistake: its first line alone would draw a circle.
    ZVScratchFolder::WriteFile(dir / "picture.zml", std::string("CIRCLE 0,0,0,5\n\x89PNG\r\n\x1a\n\0\0", 24));
    ZVScratchFolder::WriteFile(dir / "locked.zml", "CIRCLE 0,0,0,5\n");
    std::filesystem::permissions(dir / "locked.zml", std::filesystem::perms::none);
    const bool rootReadsAll = ::geteuid() == 0;
    std::filesystem::create_directories(dir / "folder.zml");
    struct Case {
        std::string what, path, reason;
    };
    const Case cases[] = {
        {"missing", dir / "gone.zml", "it does not exist"},
        {"binary", dir / "picture.zml", "it is a binary file, not text (byte 26 at offset 21)"},
        {"unreadable", dir / "locked.zml", "it cannot be opened (Permission denied)"},
        {"a folder", dir / "folder.zml", "it is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.what == "unreadable" && rootReadsAll) continue;
        boxes->Clear();
        app->Host().SetMacroFileChooser([&](unsigned) -> std::optional<std::string> { return c.path; });
        EXPECT_EQ(module.Execute(), kZVInvalid);
        ASSERT_EQ(boxes->Shown().size(), 1u) << "one message";
        EXPECT_EQ(boxes->Shown()[0].text,
                  c.path + ":0: cannot read the macro file " + c.path + ": " + c.reason);
        EXPECT_EQ(ZVMLModuleHost::LastStatementsRun(), 0u);
        std::size_t entities = 0;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++entities;
        EXPECT_EQ(entities, 0u) << "nothing of it ran";
        EXPECT_FALSE(part.IsModified());
    }
    std::filesystem::permissions(dir / "locked.zml", std::filesystem::perms::owner_all);
}

TEST_F(MacroModuleTest, APartDestroyedWhileItIsTheTargetLeavesNoTarget) {
    auto part = std::make_unique<ZVPartDoc>();
    ZVMLModuleHost::SetTarget(part.get());
    ASSERT_EQ(ZVMLModuleHost::Target(), part.get());
    part.reset();
    EXPECT_EQ(ZVMLModuleHost::Target(), nullptr);
    // A run then refuses as without a part, rather than running in freed memory.
    EXPECT_EQ(ZVMLModuleHost::ExecuteFile((dir / "a.zml").c_str()), 30);
}

TEST_F(MacroModuleTest, ShutDownDropsTheMacroCommandsHoldBeforeTheCompanionModules) {
    ZVPartDoc part;
    ZVMLModuleHost::SetTarget(&part);
    ASSERT_EQ(ZVMacroModule::Get().RunMacroFile(dir / "a.zml"), 0);
    ASSERT_TRUE(ZVMacroModule::Get().IsLoaded());
    app->Shutdown();
    EXPECT_FALSE(ZVMacroModule::Get().IsLoaded());
    const std::vector<std::string>& log = app->Log();
    const auto ours =
        std::find(log.begin(), log.end(), "shut-down: free the macro commands' interpreter module");
    const auto companion = std::find(log.begin(), log.end(), "shut-down: free Orlune.so");
    ASSERT_NE(ours, log.end());
    ASSERT_NE(companion, log.end());
    EXPECT_LT(ours, companion);
}

// The levels of a part as number path -> descriptor, and its entities.
std::map<std::string, std::string> Levels(const ZVPartDoc& part) {
    std::map<std::string, std::string> out;
    for (ZVLevel* top : part.GetDatabase()->query_level(nullptr)) {
        out[top->GetLevelNumberString()] = top->GetDescriptor();
        for (ZVLevel* child : top->GetChildLevels())
            out[child->GetLevelNumberString()] = child->GetDescriptor();
    }
    return out;
}
std::size_t Entities(const ZVPartDoc& part) {
    std::size_t n = 0;
    for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++n;
    return n;
}

// Every stream of a compound file by its path.
void Streams(const ZVStorage& storage, const std::string& path, std::map<std::string, const ZVStream*>& out) {
    for (const ZVStorage::Entry& e : storage.Children()) {
        if (e.isStorage)
            Streams(*storage.FindStorage(e.name), path + e.name + "/", out);
        else
            out[path + e.name] = storage.FindStream(e.name).get();
    }
}

// Two saved design files hold the same storages and the same streams byte for byte. The one
// exception is the summary set of the file, whose creation and save times differ between any two
// saves: those sets must have the same size and the same texts.
void ExpectSameSavedFile(const std::string& aPath, const std::string& bPath) {
    const std::string aBytes = ZVScratchFolder::ReadFile(aPath), bBytes = ZVScratchFolder::ReadFile(bPath);
    auto open = [](const std::string& bytes) {
        return ZVCompoundFile::FromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                                         "saved");
    };
    auto a = open(aBytes), b = open(bBytes);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(aBytes.size(), bBytes.size());
    std::map<std::string, const ZVStream*> as, bs;
    Streams((*a)->Root(), "/", as);
    Streams((*b)->Root(), "/", bs);
    ASSERT_EQ(as.size(), bs.size());
    const std::string summary = "/\005SummaryInformation";
    for (const auto& [path, stream] : as) {
        SCOPED_TRACE(path);
        ASSERT_EQ(bs.count(path), 1u);
        ASSERT_EQ(stream->bytes.size(), bs[path]->bytes.size());
        if (path != summary) {
            EXPECT_TRUE(stream->bytes == bs[path]->bytes);
        }
    }
    std::vector<std::string> aTexts, bTexts;
    std::string created, saved;
    ASSERT_TRUE(ZVDocProperties::ReadStandard(&(*a)->Root(), aTexts, created, saved).ok());
    ASSERT_TRUE(ZVDocProperties::ReadStandard(&(*b)->Root(), bTexts, created, saved).ok());
    EXPECT_EQ(aTexts, bTexts);
}

// The example macro run as the headless program runs it (a new design file's part, the module's
// entry point) is one undo step, whether its NoteState or the run's end closes it: undo takes the
// part back to what it was before the run, redo brings the whole run again, and the saved file is
// the file a run that was never undone saves (but for its time stamps).
// A macro run is a model edit like any other: the next auto-save writes a copy that holds it.
TEST_F(MacroModuleTest, AMacroRunInAPartOfASavedFileIsInTheNextAutoSaveCopy) {
    ZVMLModuleHost::SetTellFailures(false);
    ZVWinApp::PutSetting("Saving", "AutoSaveVersions", 1, 0);
    const std::string path = dir / "job.zvd";
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        ASSERT_TRUE(file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate).ok());
        ASSERT_TRUE(file->SaveAs(path).ok());
    }
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(file.ok());
    auto part = (*file)->OnOpenPart("P1");
    ASSERT_TRUE(part.ok());
    EXPECT_EQ(*(*file)->AutoSave(), "") << "nothing changed yet";
    ZVMLModuleHost::SetTarget(*part);
    ASSERT_EQ(ZVMacroModule::Get().RunMacroFile(std::string(ZV_EXAMPLES_DIR) + "/bracket.zml"), 0);
    ZVMLModuleHost::SetTarget(nullptr);
    ASSERT_TRUE(ZVMLModuleHost::LastError().ok()) << ZVMLModuleHost::LastError().error().message;
    auto written = (*file)->AutoSave();
    ASSERT_TRUE(written.ok()) << written.error().message;
    ASSERT_FALSE(written->empty()) << "the run started an auto-save";
    auto copy = ZVDesignFileDoc::OnOpenDocument(*written, false);
    ASSERT_TRUE(copy.ok());
    auto copied = (*copy)->OnOpenPart("P1");
    ASSERT_TRUE(copied.ok());
    EXPECT_EQ(Entities(**copied), Entities(**part));
    EXPECT_GT(Entities(**copied), 0u);
}

TEST_F(MacroModuleTest, ABracketRunUndoesToThePartBeforeItAndRedoesToTheSameFile) {
    ZVMLModuleHost::SetTellFailures(false);
    const std::string bracket = std::string(ZV_EXAMPLES_DIR) + "/bracket.zml";
    const std::string text = ZVScratchFolder::ReadFile(bracket);
    const std::size_t noteState = text.rfind("NoteState");
    ASSERT_NE(noteState, std::string::npos);
    const std::string withoutNoteState = dir / "bracket-without-notestate.zml";
    ZVScratchFolder::WriteFile(withoutNoteState, text.substr(0, noteState));
    // A new design file's part, with the macro run in it.
    auto runInNewFile = [](const std::string& macro, std::unique_ptr<ZVDesignFileDoc>& file) -> ZVPartDoc* {
        file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
        if (!part) return nullptr;
        EXPECT_FALSE((*part)->CanUndoRedo(true));
        ZVMLModuleHost::SetTarget(*part);
        EXPECT_EQ(ZVMacroModule::Get().RunMacroFile(macro), 0);
        ZVMLModuleHost::SetTarget(nullptr);
        EXPECT_TRUE(ZVMLModuleHost::LastError().ok()) << ZVMLModuleHost::LastError().error().message;
        return *part;
    };
    std::unique_ptr<ZVDesignFileDoc> emptyFile = ZVDesignFileDoc::OnNewDocument();
    auto empty = emptyFile->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(empty.ok());
    const auto levelsBefore = Levels(**empty);
    ASSERT_EQ(Entities(**empty), 0u);
    // A new part's first level, which the macro's first LEVEL statement takes over and renames:
    // undo gives it back its name, and the level the macro made goes.
    ASSERT_EQ(levelsBefore.size(), 1u);

    int n = 0;
    for (const std::string& macro : {bracket, withoutNoteState}) {
        SCOPED_TRACE(macro);
        const std::string plainPath = dir / ("plain" + std::to_string(n) + ".zvd");
        const std::string redonePath = dir / ("redone" + std::to_string(n++) + ".zvd");
        std::unique_ptr<ZVDesignFileDoc> plainFile, file;
        ZVPartDoc* plain = runInNewFile(macro, plainFile);
        ASSERT_NE(plain, nullptr);
        ASSERT_TRUE(plainFile->SaveAs(plainPath).ok());

        ZVPartDoc* part = runInNewFile(macro, file);
        ASSERT_NE(part, nullptr);
        EXPECT_TRUE(part->CanUndoRedo(true));
        EXPECT_TRUE(part->GetGDoc().open_step_empty());
        const auto levelsBuilt = Levels(*part);
        const std::size_t built = Entities(*part);
        EXPECT_EQ(built, 16u);  // eight outline pieces, three circles, five centre lines
        EXPECT_EQ(levelsBuilt.size(), 2u);

        int steps = 0;
        while (part->Undo()) ++steps;
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(Entities(*part), 0u);
        EXPECT_EQ(Levels(*part), levelsBefore);
        ASSERT_TRUE(part->Redo());
        EXPECT_FALSE(part->Redo());
        EXPECT_EQ(Entities(*part), built);
        EXPECT_EQ(Levels(*part), levelsBuilt);

        ASSERT_TRUE(file->SaveAs(redonePath).ok());
        ExpectSameSavedFile(redonePath, plainPath);
    }
}

}  // namespace

// A macro the user runs while recording is recorded as it ran: the recording, replayed into a new
// part, builds the same levels and entities in as many undo steps.
TEST_F(MacroModuleTest, AMacroRunWhileRecordingReplaysToTheSamePart) {
    ZVMLModuleHost::SetTellFailures(false);
    ZVMacroRecorder* recorder = ZVWinApp::Recorder();
    ASSERT_NE(recorder, nullptr);
    const std::string recording = dir / "recorded.zml";
    auto run = [](const std::string& macro, std::unique_ptr<ZVDesignFileDoc>& file) -> ZVPartDoc* {
        file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
        if (!part) return nullptr;
        ZVMLModuleHost::SetTarget(*part);
        EXPECT_EQ(ZVMacroModule::Get().RunMacroFile(macro), 0);
        ZVMLModuleHost::SetTarget(nullptr);
        EXPECT_TRUE(ZVMLModuleHost::LastError().ok()) << ZVMLModuleHost::LastError().error().message;
        return *part;
    };
    // A loop, IFs of both forms, a step closed half-way; the example as a user would run it.
    const std::string loop = dir / "loop.zml";
    ZVScratchFolder::WriteFile(loop, "CLEAR i, x\nINT i\nDOUBLE x\ni = 0\nnext:\nx = i * 2\n"
                                     "IF (i < 3) LINE x, 0, 0, x, 1, 0\nIF (i == 3)\n    CIRCLE x, 0, 0, 1\n"
                                     "i = i + 1\nIF (i == 2) NOTESTATE\nIF (i < 5) GOTO next\n");
    for (const std::string& macro : {loop, std::string(ZV_EXAMPLES_DIR) + "/bracket.zml"}) {
        SCOPED_TRACE(macro);
        std::unique_ptr<ZVDesignFileDoc> firstFile, replayFile;
        ASSERT_TRUE(recorder->Start(recording).ok());
        ZVPartDoc* first = run(macro, firstFile);
        recorder->Stop();
        ASSERT_NE(first, nullptr);
        const std::string recorded = ZVScratchFolder::ReadFile(recording);
        EXPECT_EQ(recorded.find("GOTO"), std::string::npos) << recorded;
        ZVPartDoc* replayed = run(recording, replayFile);
        ASSERT_NE(replayed, nullptr);
        EXPECT_GE(Entities(*first), 4u);
        EXPECT_EQ(Entities(*replayed), Entities(*first)) << recorded;
        EXPECT_EQ(Levels(*replayed), Levels(*first));
        int firstSteps = 0, replayedSteps = 0;
        while (first->Undo()) ++firstSteps;
        while (replayed->Undo()) ++replayedSteps;
        EXPECT_EQ(replayedSteps, firstSteps);
    }
}
