// The batch translation as the user runs it: a folder of design files translated design file to
// design file through the program's own converters and through a translator module ("dwgdxf")
// loaded by the real loader, the progress log's lines, the output names, files that fail while the
// run goes on, the user's Stop, and command 43642 through the application's command target.
#include "app/batch/ZVBatchTranslation.h"
#include "app/extensions/ZVBuiltinModule.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/batch/ZVHeadlessBatchScreen.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVMainController.h"
#include "app/frame/ZVMainFrameCore.h"
#include "app/documents/ZVPartDump.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntityAttrib.h"
#include "entities/structure/ZVLevel.h"
#include "extension/ZVXRegistry.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVSolidsSettings.h"
#include "services/ZVSuppressErrors.h"
#include "tests/extension/ZVXTestFixture.h"

#include <QImage>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ZVBatchTranslationTest : public ZVXFixture {
protected:
    ZVBatchTranslationTest() {
        auto catalog = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(catalog->Load(ZV_TEST_CATALOG).ok());
        host.texts = std::move(catalog);
        ZVXRegistry::Install();
        (void)ZVX::CreateBuiltin(ZVBuiltinDescriptor());
        files = dir.Path() / "files";
        fs::create_directories(files);
    }
    ~ZVBatchTranslationTest() override {
        ZVX::Shutdown();
        ZVExtensionRegistry::Set(nullptr);
        ZVBatchTranslation::SetMirellePath({});
        (void)ZVSuppressErrors::TakeMessages();
    }

    std::string In(const std::string& name) const { return (files / name).string(); }

    // A saved design file of the named parts, part n holding n + 2 lines; the model dump of each
    // part by name goes to `models`.
    std::string MakeFile(const std::string& name, const std::vector<std::string>& parts) {
        auto file = ZVDesignFileDoc::OnNewDocument();
        int n = 0;
        for (const std::string& partName : parts) {
            ZVResult<ZVPartDoc*> part = file->OnOpenPart(partName, ZVDesignFileDoc::OpenOrCreate);
            EXPECT_TRUE(part.ok()) << partName;
            if (!part.ok()) continue;
            ZVPartDoc& doc = **part;
            ZVStore& store = doc.GetGDoc(false);
            ZVLevel* level = store.create<ZVLevel>(nullptr, "L1", 1, true, true, true);
            doc.GetDatabase()->AddLevel(level);
            for (int i = 0; i < n + 2; ++i)
                level->add_entity(
                    store.create<ZVLine>(nullptr, ZVEntityAttrib{}, ZVCoord(i, 0, 0), ZVCoord(i, 1, n)));
            doc.NoteState();
            models[partName] = ZVPartDump::Model(doc);
            ++n;
        }
        const std::string path = In(name);
        EXPECT_TRUE(file->SaveAs(path).ok());
        return path;
    }

    // The parts stored in a design file, and each part's model as it reads back.
    std::map<std::string, std::string> ReadModels(const std::string& path) {
        std::map<std::string, std::string> out;
        auto file = ZVDesignFileDoc::OnOpenDocument(path, false);
        if (!file.ok()) {
            ADD_FAILURE() << file.error().message;
            return out;
        }
        for (const std::string& name : (*file)->GetPartsList()) {
            ZVResult<ZVPartDoc*> part = (*file)->OnOpenPart(name);
            out[name] = part.ok() ? ZVPartDump::Model(**part) : "unreadable: " + part.error().message;
        }
        return out;
    }

    int Translate(int source, int destination, const std::vector<std::string>& chosen,
                  bool autoPreview = true) {
        screen.SetFiles(chosen);
        ZVBatchTranslation run(source, destination, autoPreview);
        int result = 99;
        EXPECT_TRUE(run.Run(screen, &result));
        return result;
    }

    fs::path files;
    std::map<std::string, std::string> models;
    ZVHeadlessBatchScreen screen;
};

const std::string kFailed = "The file could not be translated.";

}  // namespace

// ---- design files to design files

TEST_F(ZVBatchTranslationTest, DesignFilesGiveOneFilePerPartAndOneLogLinePerFile) {
    const std::string two = MakeFile("file.zvd", {"Top", "Side"});
    const std::string one = MakeFile("one.zvd", {"Only"});
    const std::string twoBytes = ReadAll(two), oneBytes = ReadAll(one);

    EXPECT_EQ(Translate(0, 0, {two, one}), 0);

    // The log: the source, then the outputs of its parts separated by ";". A file of one part
    // keeps its base name; the source itself is taken, so its output is numbered.
    ASSERT_EQ(screen.Lines().size(), 2u);
    EXPECT_EQ(screen.Lines()[0], two + " -> " + In("file_Top.zvd") + ";" + In("file_Side.zvd"));
    EXPECT_EQ(screen.Lines()[1], one + " -> " + In("one_1.zvd"));
    EXPECT_EQ(screen.Summary(), "2 files translated, 0 failed.");
    EXPECT_EQ(screen.Caption(), "Batch Translate");
    EXPECT_EQ(screen.LastRequest().extension, "zvd");
    EXPECT_EQ(screen.LastRequest().fileType, "Design files");
    EXPECT_TRUE(screen.LastRequest().preview);

    // Each output is the whole design file with every part as it was; the sources are untouched.
    const std::map<std::string, std::string> both = {{"Top", models["Top"]}, {"Side", models["Side"]}};
    EXPECT_EQ(ReadModels(In("file_Top.zvd")), both);
    EXPECT_EQ(ReadModels(In("file_Side.zvd")), both);
    EXPECT_EQ(ReadModels(In("one_1.zvd")), (std::map<std::string, std::string>{{"Only", models["Only"]}}));
    EXPECT_EQ(ReadAll(two), twoBytes);
    EXPECT_EQ(ReadAll(one), oneBytes);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ZVBatchTranslationTest, ARunAgainNumbersTheOutputsPastThoseThere) {
    const std::string two = MakeFile("file.zvd", {"Top", "Side"});
    EXPECT_EQ(Translate(0, 0, {two}), 0);
    EXPECT_EQ(Translate(0, 0, {two}, false), 0);
    ASSERT_EQ(screen.Lines().size(), 1u);
    EXPECT_EQ(screen.Lines()[0], two + " -> " + In("file_Top_1.zvd") + ";" + In("file_Side_1.zvd"));
    // Without the preview a copy is written, with every part.
    EXPECT_EQ(ReadModels(In("file_Top_1.zvd")).size(), 2u);
}

TEST_F(ZVBatchTranslationTest, PartNamesReadFromAFileNeverLeaveTheSourceFolder) {
    // Names a design file may hold: they become plain parts of the output's file name.
    const std::string path = MakeFile("f.zvd", {"x..", "a..b", "tab\there"});
    EXPECT_EQ(Translate(0, 0, {path}), 0);
    ASSERT_EQ(screen.Lines().size(), 1u);
    EXPECT_EQ(screen.Lines()[0],
              path + " -> " + In("f_x_.zvd") + ";" + In("f_a_b.zvd") + ";" + In("f_tab_here.zvd"));
    for (const char* made : {"f_x_.zvd", "f_a_b.zvd", "f_tab_here.zvd"})
        EXPECT_TRUE(fs::exists(In(made))) << made;
    // Nothing was written outside the folder.
    EXPECT_FALSE(fs::exists(dir.Path() / "f_.zvd"));
    EXPECT_FALSE(fs::exists(dir.Path() / ".zvd"));
}

// ---- files that fail

TEST_F(ZVBatchTranslationTest, FilesThatFailAreLoggedAndTheRunGoesOn) {
    const std::string good = MakeFile("good.zvd", {"Only"});
    const std::string damaged = In("damaged.zvd");
    std::ofstream(damaged, std::ios::binary) << std::string(3000, '\x5a');
    const std::string missing = In("missing.zvd");
    const std::string empty = In("empty.zvd");
    std::ofstream(empty, std::ios::binary).flush();
    // An output name longer than any this run makes.
    const std::string longName = In(std::string(240, 'n') + ".zvd");
    fs::copy_file(good, longName);

    EXPECT_EQ(Translate(0, 0, {damaged, missing, good, empty, longName}), 0);

    ASSERT_EQ(screen.Lines().size(), 5u);
    for (std::size_t i : {0u, 1u, 3u, 4u}) {
        SCOPED_TRACE(i);
        const std::string& line = screen.Lines()[i];
        // The failure text, then the reason on a line of its own.
        const std::size_t at = line.find(" -> " + kFailed + "\n");
        ASSERT_NE(at, std::string::npos) << line;
        EXPECT_GT(line.size(), at + 4 + kFailed.size() + 1) << line;
    }
    EXPECT_EQ(screen.Lines()[2], good + " -> " + In("good_1.zvd"));
    EXPECT_NE(screen.Lines()[4].find("256"), std::string::npos) << screen.Lines()[4];
    EXPECT_EQ(screen.Summary(), "1 files translated, 4 failed.");
    // Nothing was shown: the run collected the messages for its log.
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_FALSE(fs::exists(In("damaged_1.zvd")));
    EXPECT_FALSE(fs::exists(In("missing_1.zvd")));
}

TEST_F(ZVBatchTranslationTest, AnOutputThatCannotBeWrittenFailsItsFileOnly) {
    const std::string a = MakeFile("a.zvd", {"Only"});
    const std::string b = MakeFile("b.zvd", {"Only"});
    // A write beyond a small file-size limit fails for every user (permissions do not stop root).
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    screen.SetFiles(std::vector<std::string>{a, b});
    ZVBatchTranslation run(0, 0, false);
    int result = 99;
    const bool ran = run.Run(screen, &result);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(ran);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(screen.Lines().size(), 2u);
    for (const std::string& line : screen.Lines())
        EXPECT_NE(line.find(kFailed + "\n"), std::string::npos) << line;
    EXPECT_EQ(screen.Summary(), "0 files translated, 2 failed.");
    // No output is left half written.
    EXPECT_FALSE(ZVDesignFileDoc::OnOpenDocument(In("a_1.zvd"), false).ok());
}

// ---- the user stops; nothing chosen

TEST_F(ZVBatchTranslationTest, StoppingAfterTheFirstFileReportsTheCountsSoFar) {
    const std::string a = MakeFile("a.zvd", {"Only"});
    const std::string b = MakeFile("b.zvd", {"Only"});
    const std::string c = MakeFile("c.zvd", {"Only"});
    screen.StopAfter(1);
    EXPECT_EQ(Translate(0, 0, {a, b, c}), -2);
    EXPECT_EQ(screen.Lines().size(), 1u);
    EXPECT_EQ(screen.Summary(), "1 files translated, 0 failed.");
    EXPECT_TRUE(fs::exists(In("a_1.zvd")));
    EXPECT_FALSE(fs::exists(In("b_1.zvd")));
}

TEST_F(ZVBatchTranslationTest, ACancelledChooserOrNoStepRunsNothing) {
    screen.SetFiles(std::nullopt);
    ZVBatchTranslation run(0, 0);
    int result = 99;
    EXPECT_TRUE(run.Run(screen, &result));
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(screen.Finished());

    ZVBatchRequest noStep;
    screen.SetFiles(std::vector<std::string>{"x"});
    EXPECT_EQ(BatchProcessFiles(noStep, screen), -3);
    EXPECT_FALSE(screen.Finished());
}

// Solids are neither faceted nor given flowlines while a run translates; the settings come back after.
TEST_F(ZVBatchTranslationTest, ARunSwitchesFacetingAndFlowlinesOffForItsLength) {
    struct Watching final : ZVBatchScreen {
        std::optional<std::vector<std::string>> ChooseFiles(const ZVBatchRequest&) override {
            seen = ZVSolidsSettings::CfgVars();
            return std::nullopt;
        }
        std::unique_ptr<ZVBatchProgress> OpenProgress(const std::string&) override { return nullptr; }
        ZVSolidsCfgVars seen;
    } watching;
    const ZVSolidsCfgVars before = ZVSolidsSettings::CfgVars();
    ASSERT_EQ(before.bAlwaysFacet, 1);
    ASSERT_EQ(before.DrawFlowlines, 1);
    EXPECT_TRUE(ZVBatchTranslation(0, 0).Run(watching));
    EXPECT_EQ(watching.seen.bAlwaysFacet, 0);
    EXPECT_EQ(watching.seen.DrawFlowlines, 0);
    EXPECT_EQ(watching.seen.bLateLoading, before.bLateLoading) << "the other settings stay";
    EXPECT_EQ(ZVSolidsSettings::CfgVars(), before);
}

// ---- a translator module

TEST_F(ZVBatchTranslationTest, ATranslatorModuleReadsAndWritesThroughItsConverters) {
    const std::string module = Install("dwgdxf");
    const std::string dxf = In("a.dxf");
    std::ofstream(dxf) << "0\nSECTION\n";
    std::ofstream(In("a.zvd")) << "taken";
    const std::string damaged = In("bad.dxf");
    std::ofstream(damaged) << "damaged";
    const std::string throwing = In("throw.dxf");
    std::ofstream(throwing) << "throw";

    // DXF into design files: one new part per file; the existing a.zvd is left alone.
    EXPECT_EQ(Translate(4, 0, {dxf, damaged, throwing}), 0);
    ASSERT_EQ(screen.Lines().size(), 3u);
    EXPECT_EQ(screen.Lines()[0], dxf + " -> " + In("a_1.zvd"));
    EXPECT_EQ(screen.Lines()[1], damaged + " -> " + kFailed + "\nThe import converter answered 1.");
    EXPECT_NE(screen.Lines()[2].find(kFailed), std::string::npos);
    EXPECT_EQ(screen.Summary(), "1 files translated, 2 failed.");
    EXPECT_EQ(ReadAll(In("a.zvd")), "taken");
    EXPECT_EQ(ReadModels(In("a_1.zvd")).size(), 1u);
    int* state = Symbol<int>(module, "dwgdxf_state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state[1], 3);
    EXPECT_EQ(std::string(Symbol<char>(module, "dwgdxf_last_import")), throwing);

    // A design file of two parts to DXF: one file per part, written by the module.
    const std::string two = MakeFile("file.zvd", {"Top", "Side"});
    EXPECT_EQ(Translate(0, 2, {two}), 0);
    ASSERT_EQ(screen.Lines().size(), 1u);
    EXPECT_EQ(screen.Lines()[0], two + " -> " + In("file_Top.dxf") + ";" + In("file_Side.dxf"));
    EXPECT_EQ(ReadAll(In("file_Top.dxf")), "dxf export\n");
    EXPECT_EQ(ReadAll(In("file_Side.dxf")), "dxf export\n");
    EXPECT_EQ(state[2], 2);
    EXPECT_EQ(screen.LastRequest().extension, "zvd");
}

TEST_F(ZVBatchTranslationTest, AMissingModuleOrConverterEndsTheCommandWithItsMessage) {
    // A module that loads but has no converters of the prefix asked for.
    fs::copy_file(std::string(ZV_TEST_MODULE_DIR) + "/ZVStep.zvx", extensions / "iges.zvx");
    struct Case {
        const char* what;
        int source, destination;
        const char* message;
    };
    const Case cases[] = {
        {"no Parasolid translator", 8, 0, "The translator module ZVParasolid could not be loaded."},
        {"no CATIA translator to write", 0, 8, "The translator module ZVCatiaV4 could not be loaded."},
        {"a module without the converter", 6, 0, "The translator function igesbcvt_import is not available."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen = ZVHeadlessBatchScreen(std::vector<std::string>{In("x")});
        ZVBatchTranslation run(c.source, c.destination);
        EXPECT_FALSE(run.Run(screen));
        ASSERT_FALSE(boxes->Shown().empty());
        EXPECT_EQ(boxes->Shown().back().text, c.message);
        EXPECT_EQ(screen.Caption(), "");  // no progress was opened
    }
    // Types outside the tables have no converters: nothing runs, nothing is said.
    const std::size_t shown = boxes->Shown().size();
    EXPECT_FALSE(ZVBatchTranslation(13, 0).Run(screen));
    EXPECT_FALSE(ZVBatchTranslation(0, 9).Run(screen));
    EXPECT_EQ(boxes->Shown().size(), shown);
}

TEST_F(ZVBatchTranslationTest, OlderPartFilesNeedTheOlderFormatConverter) {
    ZVBatchTranslation::SetMirellePath((dir.Path() / "no" / "Mirelle.so").string());
    const std::string old = In("old.prt");
    std::ofstream(old) << "older";
    EXPECT_EQ(Translate(1, 0, {old}), 0);
    ASSERT_EQ(screen.Lines().size(), 1u);
    EXPECT_EQ(screen.Lines()[0], old + " -> " + kFailed + "\nThe module Mirelle could not be loaded.");
    EXPECT_FALSE(fs::exists(In("old.zvd")));
}

// ---- output names

TEST(ZVBatchOutputName, PartNamesBecomePlainFileNameComponents) {
    struct Case {
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"Top", "Top"},
        {"../../etc/x", "____etc_x"},
        {"a/b\\c", "a_b_c"},
        {"..", "_"},
        {"...", "_."},
        {"a.b", "a.b"},
        {"x\ny\x7f", "x_y_"},
        {"", "_"},
        {"Teil \xc3\xbc", "Teil \xc3\xbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = ZVBatchTranslation::FileNameComponent(c.name);
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(got.find('/'), std::string::npos);
        EXPECT_EQ(got.find(".."), std::string::npos);
    }
}

TEST(ZVBatchOutputName, NamesAreNumberedPastTakenOnesAndFailOverTheLimit) {
    ZVScratchFolder dir;
    const std::string folder = dir.Path().string();
    std::ofstream(dir / "a.zvd") << "x";
    std::ofstream(dir / "a_1.zvd") << "x";
    std::ofstream(dir / "s_Top.stp") << "x";
    fs::create_symlink(dir / "nowhere", dir / "link.zvd");
    // A name of exactly the limit, and one character over it.
    const std::size_t room = ZVBatchTranslation::kMaxOutputPath - folder.size() - 1 - 4;
    const std::string fits(room, 'f');
    const std::string over(room + 1, 'o');
    struct Case {
        const char* what;
        std::string source, part, extension;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"free", dir / "b.dxf", "", "zvd", dir / "b.zvd"},
        {"the source's own name is taken", dir / "a.zvd", "", "zvd", dir / "a_2.zvd"},
        {"with the part", dir / "s.zvd", "Side", "stp", dir / "s_Side.stp"},
        {"with the part, taken", dir / "s.zvd", "Top", "stp", dir / "s_Top_1.stp"},
        {"a dangling link is taken", dir / "link.dxf", "", "zvd", dir / "link_1.zvd"},
        {"a separator in the part", dir / "s.zvd", "../x", "zvd", dir / "s___x.zvd"},
        {"exactly the limit", dir / (fits + ".dxf"), "", "zvd", dir / (fits + ".zvd")},
        {"over the limit", dir / (over + ".dxf"), "", "zvd", std::nullopt},
        {"over through the part name", dir / "s.zvd", std::string(300, 'p'), "zvd", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZVBatchTranslation::OutputName(c.source, c.part, c.extension), c.want);
    }
}

// ---- the command

namespace {
class BatchWindow final : public ZVMainController::Window {
public:
    std::optional<std::pair<int, int>> ChooseBatchTranslation() override {
        ++asked;
        return choice;
    }
    ZVBatchScreen* BatchScreen() override { return &screen; }

    std::optional<std::pair<int, int>> choice;
    int asked = 0;
    ZVHeadlessBatchScreen screen;
};
}  // namespace

TEST_F(ZVBatchTranslationTest, TheCommandRunsTheChosenTranslation) {
    const std::string one = MakeFile("one.zvd", {"Only"});
    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    BatchWindow window;
    core.SetMainController(std::make_unique<ZVMainController>(core, &window));
    window.screen.SetFiles(std::vector<std::string>{one});

    // Cancelled: nothing chosen, nothing run.
    core.PostCommand(ZVMainController::BatchTranslate, 0);
    core.DrainQueue();
    EXPECT_EQ(window.asked, 1);
    EXPECT_FALSE(window.screen.Finished());

    window.choice = std::make_pair(0, 0);
    core.PostCommand(ZVMainController::BatchTranslate, 0);
    core.DrainQueue();
    EXPECT_EQ(window.asked, 2);
    ASSERT_EQ(window.screen.Lines().size(), 1u);
    EXPECT_EQ(window.screen.Lines()[0], one + " -> " + In("one_1.zvd"));
    EXPECT_EQ(ReadModels(In("one_1.zvd")).size(), 1u);
    core.SetMainController(nullptr);
}
