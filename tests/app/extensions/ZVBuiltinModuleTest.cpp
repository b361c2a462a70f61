// The built-in module's named functions as the extension interface runs them, found by name in
// the descriptor: clearing parts of the settings, the picture's scene file, cleaning the active
// part's database, the design-file converters and the forwarding converters of the solids
// companion module.
#include "tests/app/DesignFileFixture.h"
#include "app/extensions/ZVBuiltinModule.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/commands/ZVHeadlessDataDisplay.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "display/ZVDisplayDB.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Looks a function up in the descriptor by its exact, case-sensitive name and gives null when no
// row has it. RunNamed and As both go through here, so a renamed row shows up in them as a missing
// one.
const ZVX_NamedFunction* Row(const char* name) {
    const ZVX_module& m = ZVBuiltinDescriptor();
    for (int i = 0; i < m.namedCount; ++i)
        if (std::strcmp(m.named[i]->name, name) == 0) return m.named[i];
    return nullptr;
}

// Calls the row's function with no arguments, so it suits only the rows of kind ZVX_KIND_RUN; the
// others go through As. The answer -100 marks a missing row or an empty function pointer and
// differs from the 0 and 1 that the tests expect.
int RunNamed(const char* name) {
    const ZVX_NamedFunction* row = Row(name);
    return row && row->function ? row->function() : -100;
}

// The table keeps functions of different signatures under one pointer type, so the caller names
// the real type in F and the pointer is cast back before the call. F must match the function's own
// signature, as a call through another type is undefined. The step over void (*)() is the neutral
// function type that compilers accept without a mismatch warning. An unknown name gives null,
// which must not be called.
template <typename F>
F As(const char* name) {
    const ZVX_NamedFunction* row = Row(name);
    return row ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(row->function)) : nullptr;
}

// Binary mode keeps the bytes as written, with no line-end translation. A file that cannot be
// opened gives an empty string rather than an error.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Joins a headless frame, the design-file template and a report view, so that the functions run
// without windows and the tests can read what they asked for and showed. Tests steer the file
// prompt through answer and read the requests back from prompts.
class ZVBuiltinModuleTest : public DesignFileTest {
protected:
    ZVBuiltinModuleTest() {
        auto catalog = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(catalog->Load(ZV_TEST_CATALOG).ok());
        host.SetLanguageTexts(std::move(catalog));
        frame.Core().SetDesignFiles(&docs);
        // Records each request before answering, so a cancelled prompt is counted too. An empty
        // answer returns false, which is how a test cancels.
        docs.SetFilePrompt([this](const ZVFilePromptRequest& r, std::string& chosen) {
            prompts.push_back(r);
            chosen = answer;
            return !answer.empty();
        });
        ZVDataDisplay::SetView(&reports);
        ZVBuiltinSetCompanionPath({});
    }
    // Runs while the members still exist, so the frame and the data display drop their pointers to
    // docs and reports before those are destroyed. Emptying the companion path keeps one test's
    // module from reaching the next.
    ~ZVBuiltinModuleTest() override {
        ZVDataDisplay::SetView(nullptr);
        frame.Core().SetDesignFiles(nullptr);
        ZVBuiltinSetCompanionPath({});
    }

    // Members are destroyed in reverse order, docs before frame, so the frame would be left
    // pointing at a dead template if the destructor did not detach it first.
    ZVHeadlessFrame frame;
    ZVDFDocTemplate docs;
    ZVHeadlessDataDisplay reports;
    std::vector<ZVFilePromptRequest> prompts;
    // Path the file prompt hands back; empty means the user cancelled.
    std::string answer;
};

// Gives an empty string when no box was shown, so a comparison with the expected text fails
// cleanly instead of calling back() on an empty list.
std::string LastBox(ZVHeadlessMessageBoxes& boxes) {
    return boxes.Shown().empty() ? std::string() : boxes.Shown().back().text;
}

}  // namespace

TEST(ZVBuiltinDescriptor, HoldsTheTwentyEightFunctionsInTableOrder) {
    const ZVX_module& m = ZVBuiltinDescriptor();
    const std::vector<std::string> names = {
        "testbed",          "ReBlendDemo",     "ShellDemo",        "PruneDemo",          "PatternDemo",
        "HoleDemo",         "ExportHMF",       "RegClearAll",      "RegClearDefault",    "RegClearDontWarn",
        "RegClearRecent",   "RegClearSettings", "RegClearToolbars", "RegClearWorkspaces",
        "RegClearSettingsSection", "CleanDatabase", "noopbcvt_export", "noopbcvt_import", "noop_options",
        "satbcvt_export",   "satbcvt_import",  "sat_options",      "srfbcvt_export",     "srfbcvt_import",
        "srf_options",      "stlbcvt_export",  "stlbcvt_import",   "stl_options"};
    // Must stop the test on a mismatch: the loop below indexes names up to namedCount, and a
    // longer table would read past its end.
    ASSERT_EQ(m.namedCount, 28);
    for (int i = 0; i < m.namedCount; ++i) {
        SCOPED_TRACE(names[i]);
        const ZVX_NamedFunction& row = *m.named[i];
        EXPECT_EQ(row.name, names[i]);
        EXPECT_EQ(row.unhideKey, nullptr);
        EXPECT_EQ(row.displayName, nullptr);
        EXPECT_EQ(row.flags, 0u);
        ASSERT_NE(row.function, nullptr);
        // The next checks read through this pointer, so a null has to end the test here.
        ASSERT_NE(row.description, nullptr);
        EXPECT_EQ(row.description->name, names[i]);
        // Only the functions without arguments may be run by name: the others would be called
        // without the arguments they read.
        const bool takesArguments = names[i] == "RegClearSettingsSection" ||
                                    names[i].find("bcvt_") != std::string::npos ||
                                    names[i].find("_options") != std::string::npos;
        // Thirteen names take arguments: RegClearSettingsSection, eight with "bcvt_" and four with
        // "_options". The other fifteen must be of the run kind.
        EXPECT_EQ(row.description->kind == ZVX_KIND_RUN, !takesArguments);
    }
    EXPECT_STREQ(m.product, "ZOLVEN");
    // The program's own interface entries join as their commands are built.
    EXPECT_EQ(m.paletteCount, 0);
    EXPECT_EQ(m.importCount, 0);
    EXPECT_EQ(m.exportCount, 0);
}

TEST_F(ZVBuiltinModuleTest, EachClearingFunctionClearsExactlyItsSections) {
    // One value in each part of the store: the framework's lists, toolbars and workspaces, and
    // sections of the program's settings.
    struct Value {
        const char* section;
        const char* name;
    };
    // The positions matter, since the cases below name their values by index. "Defaults\\Inches"
    // and "Printers\\Office" are nested sections, there to show that clearing reaches below the
    // top level.
    const std::vector<Value> values = {
        {"Recent File List", "File1"}, {"Recent Template List", "File1"}, {"Toolbars\\Settings", "Bars"},
        {"Workspaces", "File1"},       {"Misc", "QuickTrim"},              {"DontWarn", "TreeDelete"},
        {"Defaults", "Depth"},         {"Defaults\\Inches", "Depth"},      {"Printers\\Office", "Copies"},
    };
    struct Case {
        const char* function;
        std::vector<int> cleared;  // indices into values
    };
    const Case cases[] = {
        {"RegClearAll", {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"RegClearRecent", {0, 1}},
        {"RegClearSettings", {4, 5, 6, 7, 8}},
        {"RegClearToolbars", {2}},
        {"RegClearWorkspaces", {3}},
        {"RegClearDefault", {6, 7}},
        {"RegClearDontWarn", {5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Stores all values again for each function, so nothing cleared by an earlier case counts
        // for a later one. A failed store ends the test, because a value that was never there
        // would look cleared.
        for (const Value& v : values) ASSERT_TRUE(settings->PutInt(v.section, v.name, 1, 0));
        EXPECT_EQ(RunNamed(c.function), 0);
        for (std::size_t i = 0; i < values.size(); ++i) {
            const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), int(i)) != c.cleared.end();
            // Checks both directions: a listed value that survives fails, and so does an unlisted
            // one that is gone. For RegClearDefault, indices 6 and 7 must be missing and the other
            // seven present.
            EXPECT_EQ(settings->Exists(values[i].section, values[i].name), !cleared)
                << values[i].section << "\\" << values[i].name;
        }
    }

    // One section of the settings by name, trailing blanks ignored; an empty name or one that
    // climbs out of the settings clears nothing.
    const auto clearSection = As<ZVClearSectionProc>("RegClearSettingsSection");
    ASSERT_NE(clearSection, nullptr);
    // The last case removed the DontWarn value, so the full set is needed again before checking
    // that nothing is cleared.
    for (const Value& v : values) ASSERT_TRUE(settings->PutInt(v.section, v.name, 1, 0));
    // The cast gives the null the same type as the literals; a bare nullptr would leave the list
    // without one common element type.
    for (const char* name : {"", "  ", "..\\..\\Workspaces", static_cast<const char*>(nullptr)})
        EXPECT_EQ(clearSection(name), 0);
    for (const Value& v : values) EXPECT_TRUE(settings->Exists(v.section, v.name)) << v.section;
    EXPECT_EQ(clearSection("Defaults  "), 0);
    EXPECT_FALSE(settings->Exists("Defaults\\Inches", "Depth"));
    EXPECT_TRUE(settings->Exists("Misc", "QuickTrim"));
}

TEST_F(ZVBuiltinModuleTest, ExportHMFWritesTheSceneThatReadsBackToTheSameTree) {
    // This is the shared display database, not a copy, so the test removes its segment and alias
    // again at the end.
    ZVGraphicsDB& g = ZVDisplayDB::Get();
    g.DefineAlias("?Builtin Test", "/builtin test");
    g.OpenSegment("?Builtin Test/part");
    g.SetColor("lines = blue");
    g.InsertLine(0, 0, 0, 1, 1, 0);
    g.OpenSegment("");
    g.InsertText({1, 2, 3}, "note");
    g.CloseSegment();
    g.CloseSegment();

    // Cancelled: nothing written.
    EXPECT_EQ(RunNamed("ExportHMF"), 0);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_FALSE(prompts[0].open);
    EXPECT_EQ(prompts[0].defaultExtension, "hmf");
    EXPECT_EQ(prompts[0].filter, "Scene files (*.hmf)|*.hmf|All files (*.*)|*.*||");

    answer = Path("picture.hmf");
    EXPECT_EQ(RunNamed("ExportHMF"), 0);
    const std::string bytes = ReadAll(answer);
    // Loading into a separate database means that the tree compared below can come only from the
    // file's bytes.
    ZVGraphicsDB copy;
    std::string error;
    ASSERT_TRUE(copy.LoadScene(bytes, &error)) << error;
    EXPECT_EQ(copy.Dump(copy.RootKey()), g.Dump(g.RootKey()));
    // The alias is checked on its own, and is found under a lower-case spelling of the name it was
    // defined with.
    EXPECT_EQ(copy.ShowAlias("?builtin test"), std::optional<std::string>("/builtin test"));

    // A folder that cannot be written says so and leaves nothing behind.
    answer = Path("missing/picture.hmf");
    boxes->Clear();
    // The return value stays 0 even when writing fails; only the error box tells the user.
    EXPECT_EQ(RunNamed("ExportHMF"), 0);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].type & ZVMB::IconError, 0u);
    EXPECT_NE(LastBox(*boxes).find("picture.hmf"), std::string::npos);
    g.DeleteSegment("/builtin test");
    g.UndefineAlias("?Builtin Test");
}

TEST_F(ZVBuiltinModuleTest, CleanDatabaseRepairsReportsAndNotesOneUndoState) {
    // Without a part.
    EXPECT_EQ(RunNamed("CleanDatabase"), 0);
    EXPECT_EQ(LastBox(*boxes), "No Part to clean");
    EXPECT_NE(boxes->Shown().back().type & ZVMB::IconError, 0u);
    EXPECT_TRUE(reports.Reports().empty());

    auto file = OpenFile(MakeFile("clean.zvd", {"Damaged"}));
    ASSERT_NE(file, nullptr);
    ZVPartDoc* part = file->OnOpenPart("Damaged").value();
    ZVDatabase* db = part->GetDatabase();
    ZVLevel* top = db->GetLevelByNumber("1", nullptr, true);
    ASSERT_NE(top, nullptr);
    // A negative level number can only come from damaged data.
    ZVLevel* damaged = part->GetGDoc().create<ZVLevel>(nullptr, "Broken", -4, true, true, true);
    top->AddLevel(damaged);
    // Notes the damage as a state of its own, so the count taken below already includes it and the
    // repair can be measured alone.
    part->NoteState(true);
    ASSERT_EQ(damaged->GetLevelNumber(), -4);
    const std::size_t steps = part->GetGDoc().undo_count();

    frame.SetActivePartDoc(part);
    boxes->Clear();
    EXPECT_EQ(RunNamed("CleanDatabase"), 0);
    frame.SetActivePartDoc(nullptr);
    // With a part the outcome goes to the report view, not to a message box.
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(damaged->GetLevelNumber(), 0);
    ASSERT_EQ(reports.Reports().size(), 1u);
    EXPECT_NE(reports.Reports()[0].text.find("Model Mode\r\n"), std::string::npos);
    EXPECT_NE(reports.Reports()[0].text.find("Level: Broken ["), std::string::npos);

    // The repair is one undo state, and undoing it leaves the part's steps as they were before.
    EXPECT_EQ(part->GetGDoc().undo_count(), steps + 1);
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(part->GetGDoc().undo_count(), steps);
}

TEST_F(ZVBuiltinModuleTest, NoopConvertersSucceedAndTheSolidsConvertersNameTheirMissingEntry) {
    for (const char* name : {"noopbcvt_export", "noopbcvt_import"})
        EXPECT_EQ(As<ZVConverterProc>(name)(nullptr, "/x/a.zvd"), 0) << name;
    EXPECT_EQ(As<ZVConverterOptionsProc>("noop_options")(1, nullptr), 0);
    EXPECT_TRUE(boxes->Shown().empty());

    // The companion module of the build tree has no batch entry points; a module that cannot
    // be loaded answers the same way.
    for (const std::string& companion : {std::string(ZV_TEST_SUPPORT "/Tarvik.so"), Path("none.so")}) {
        SCOPED_TRACE(companion);
        ZVBuiltinSetCompanionPath(companion);
        struct Case {
            const char* function;
            const char* entry;
        };
        // Pairs each function with the entry point its message must name, so a row wired to the
        // wrong entry fails.
        const Case converters[] = {
            {"satbcvt_export", "BatchExportSat"}, {"satbcvt_import", "BatchImportSat"},
            {"srfbcvt_export", "BatchExportSrf"}, {"srfbcvt_import", "BatchImportSrf"},
            {"stlbcvt_export", "BatchExportStl"}, {"stlbcvt_import", "BatchImportStl"},
        };
        for (const Case& c : converters) {
            boxes->Clear();
            EXPECT_EQ(As<ZVConverterProc>(c.function)(nullptr, "/x/a.sat"), -1) << c.function;
            EXPECT_EQ(LastBox(*boxes), std::string("GetProcAddress(") + c.entry + ") failed");
            ASSERT_FALSE(boxes->Shown().empty());
            EXPECT_NE(boxes->Shown().back().type & ZVMB::IconError, 0u);
        }
        // An options function answers with the box's answer.
        const Case options[] = {
            {"sat_options", "BatchOptionsSat"}, {"srf_options", "BatchOptionsSrf"}, {"stl_options", "BatchOptionsStl"}};
        for (const Case& c : options) {
            boxes->Clear();
            // Queues the answer the box will give; the options function must pass it on, where the
            // converters return -1 whatever the box says.
            boxes->QueueAnswer(ZVID::OK);
            EXPECT_EQ(As<ZVConverterOptionsProc>(c.function)(0, nullptr), ZVID::OK) << c.function;
            EXPECT_EQ(LastBox(*boxes), std::string("GetProcAddress(") + c.entry + ") failed");
        }
    }
}

TEST_F(ZVBuiltinModuleTest, FunctionsWithoutTheirWorkYetSaySo) {
    for (const char* name : {"testbed", "ReBlendDemo", "ShellDemo", "PruneDemo", "PatternDemo", "HoleDemo"}) {
        boxes->Clear();
        EXPECT_EQ(RunNamed(name), 1) << name;
        EXPECT_EQ(LastBox(*boxes), std::string("The function ") + name + " is not available in this version.");
    }
}

// The solids commands hand in the local operations' handlers; a null one takes the handler back,
// and other functions cannot be taken over.
TEST_F(ZVBuiltinModuleTest, ALocalOperationRunsTheHandlerHandedIn) {
    // Being static, the counter can be used by the lambda without a capture. The comma expression
    // counts the call and returns 0, which differs from the 1 of a function with no handler.
    static int calls = 0;
    const ZVLocalOperationProc handler = [] { return ++calls, 0; };
    ZVBuiltinSetLocalOperation("HoleDemo", handler);
    ZVBuiltinSetLocalOperation("testbed", handler);
    boxes->Clear();
    EXPECT_EQ(RunNamed("HoleDemo"), 0);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(boxes->Shown().empty());
    // The handler offered for testbed was ignored: it still returns 1 and the count stays at 1.
    EXPECT_EQ(RunNamed("testbed"), 1);
    EXPECT_EQ(calls, 1);
    // The fixture's destructor does not undo handlers, so this also keeps the lambda from staying
    // installed for later tests.
    ZVBuiltinSetLocalOperation("HoleDemo", nullptr);
    EXPECT_EQ(RunNamed("HoleDemo"), 1);
    EXPECT_EQ(LastBox(*boxes), "The function HoleDemo is not available in this version.");
}
