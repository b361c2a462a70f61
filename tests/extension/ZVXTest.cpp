// Loading extension modules, their command ids, named functions, interface and unloading.
#include "extension/ZVXFunction.h"
#include "services/ZVRes.h"
#include "tests/extension/ZVXTestFixture.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using ZVXLoadTest = ZVXFixture;

bool Shown(const ZVHeadlessMessageBoxes& boxes, const std::string& part) {
    return std::any_of(boxes.Shown().begin(), boxes.Shown().end(),
                       [&](const ZVMessageBoxRequest& r) { return r.text.find(part) != std::string::npos; });
}

TEST_F(ZVXLoadTest, FindsABareNameInTheModuleFolderThenTheSupportFolder) {
    Install("AlignA", support);
    ZVX* a = ZVX::Load("AlignA", false);
    ASSERT_NE(a, nullptr) << ZVX::LastError();
    EXPECT_EQ(a->Path(), fs::canonical(support / "AlignA.zvx").string());
    // The "ZVX" folder comes first.
    Install("AlignB");
    Install("AlignB", support);
    ZVX* b = ZVX::Load("AlignB", false);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Path(), fs::canonical(extensions / "AlignB.zvx").string());
    EXPECT_EQ(b->Name(), "AlignB");
    EXPECT_EQ(ZVX::Load("alignb", true), b);  // a loaded module is found in any case
    EXPECT_EQ(ZVX::Handle("ALIGNB"), b);
}

TEST_F(ZVXLoadTest, AcceptsAFullPathOnlyInsideTheModuleFolders) {
    const std::string inside = Install("AlignA");
    fs::create_directories(dir.Path() / "elsewhere");
    const std::string outside = Install("AlignB", dir.Path() / "elsewhere");
    fs::create_symlink(outside, extensions / "Linked.zvx");
    struct Case {
        std::string path;
        bool loads;
    };
    const Case cases[] = {
        {inside, true},
        {outside, false},
        {(extensions / "Linked.zvx").string(), false},  // a link leaving the folder
        {"Linked", false},                              // the same by its bare name
        {(extensions / ".." / ".." / "elsewhere" / "AlignB.zvx").string(), false},
        {"../elsewhere/AlignB", false},
        {"elsewhere/AlignB", false},
        {"Align\xff", false},  // not UTF-8
        {std::string(5000, 'a'), false},
        {std::string("Align\0A", 7), false},
        {"Missing", false},
        {"", false},
    };
    for (const Case& c : cases) {
        ZVX* module = ZVX::Load(c.path, false);
        EXPECT_EQ(module != nullptr, c.loads) << c.path.substr(0, 80);
        if (!c.loads) {
            EXPECT_FALSE(ZVX::LastError().empty()) << c.path.substr(0, 80);
        }
    }
    // The refusal names the folders modules may come from.
    (void)ZVX::Load(outside, false);
    EXPECT_NE(ZVX::LastError().find(extensions.string()), std::string::npos) << ZVX::LastError();
    EXPECT_EQ(ZVX::FirstName(), "AlignA");
}

TEST_F(ZVXLoadTest, CountsReferencesLocksAndVetoes) {
    Install("Tool");
    ZVX* tool = ZVX::Load("Tool", false);
    ASSERT_NE(tool, nullptr) << ZVX::LastError();
    EXPECT_EQ(tool->GetRefCount(), 0);
    EXPECT_EQ(ZVX::Load("Tool", false), tool);
    EXPECT_EQ(tool->GetRefCount(), 0);
    EXPECT_EQ(ZVX::Load("TOOL.zvx", true), tool);
    EXPECT_EQ(ZVX::Load("Tool", true), tool);
    EXPECT_EQ(tool->GetRefCount(), 2);
    EXPECT_EQ(tool->Decrement(), 1);
    EXPECT_EQ(tool->GetRefCount(), 1);
    tool->Lock();
    EXPECT_EQ(tool->Decrement(), -1);
    int position = 0;
    EXPECT_EQ(ZVX::NextName(position, false), "");
    position = 0;
    EXPECT_EQ(ZVX::NextName(position, true), "Tool");
    ZVX::Close("tool");
    EXPECT_EQ(ZVX::Handle("Tool"), tool);

    // A module that vetoes its unload stays until shut-down; one that vetoes its load never comes.
    const std::string veto = Install("Veto");
    ZVX* v = ZVX::Load("Veto", false);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Decrement(), -1);
    *Symbol<int>(veto, "veto_close") = 0;
    EXPECT_EQ(v->Decrement(), 0);
    EXPECT_EQ(ZVX::Handle("Veto"), nullptr);
    ::setenv("ZV_TEST_VETO_OPEN", "1", 1);
    EXPECT_EQ(ZVX::Load("Veto", false), nullptr);
    ::unsetenv("ZV_TEST_VETO_OPEN");
    EXPECT_NE(ZVX::Load("Veto", false), nullptr);

    // Shut-down takes everything, locked and vetoing modules too, and calls the close functions.
    const std::string toolPath = tool->Path();
    int* state = Symbol<int>(toolPath, "tool_state");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state[0], 1);
    EXPECT_EQ(state[1], 1);
    EXPECT_EQ(state[2], 0);
    ZVX::Shutdown();
    EXPECT_EQ(ZVX::Handle("Tool"), nullptr);
    EXPECT_EQ(ZVX::Handle("Veto"), nullptr);
    EXPECT_EQ(ZVX::FirstName(), "");
    EXPECT_FALSE(ZVCallbackLists::Registered());
    EXPECT_EQ(Symbol<int>(toolPath, "tool_state"), nullptr);  // the library is gone
}

TEST_F(ZVXLoadTest, RefusesBrokenModulesAndLeavesNothingOfThem) {
    Install("BadAbi");
    Install("Throwing");
    Install("NoExports");
    EXPECT_EQ(ZVX::Load("BadAbi", false), nullptr);
    EXPECT_NE(ZVX::LastError().find("version"), std::string::npos) << ZVX::LastError();
    EXPECT_EQ(ZVX::Load("Throwing", false), nullptr);
    EXPECT_NE(ZVX::LastError().find("cannot open"), std::string::npos) << ZVX::LastError();
    EXPECT_EQ(ZVX::Handle("Throwing"), nullptr);
    ZVXOverlayList* list = nullptr;
    EXPECT_FALSE(ZVX::GetList("ThrowingRun", list));
    const ZVX_Function* entry = nullptr;
    const ZVLanguageCatalog* texts = nullptr;
    std::string help;
    EXPECT_FALSE(ZVX::GetFunction(400, entry, texts, help));
    EXPECT_TRUE(recording.Summary().empty()) << recording.Summary();

    // A file that is no library: the loader's own text is kept.
    std::ofstream(extensions / "Junk.zvx") << "not a library";
    EXPECT_EQ(ZVX::Load("Junk", false), nullptr);
    EXPECT_NE(ZVX::LastError().find("Junk.zvx"), std::string::npos) << ZVX::LastError();

    // Without ZVXModuleExports a module loads with no descriptors.
    ZVX* none = ZVX::Load("NoExports", false);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(ZVX::GetFunction(300, entry, texts, help));
}

// A module cut short, as a half-finished copy leaves it, is refused before the loader maps it: the
// loader would touch pages past the file's end and the program would die of SIGBUS. So is one whose
// program headers point past the end. The whole module still loads afterwards.
TEST_F(ZVXLoadTest, RefusesAModuleCutShortOrPointingPastItsEnd) {
    const std::string whole = Install("Tool");
    const auto size = static_cast<std::size_t>(fs::file_size(whole));
    std::string bytes(size, '\0');
    std::ifstream(whole, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(size));
    struct Case {
        std::size_t length;
        const char* reason;
    };
    const Case cases[] = {
        {0, "no ELF header"},          {3, "no ELF header"},       {20, "cut short"}, {64, "cut short"},
        {1000, "cut short"},           {size / 3, "cut short"},    {size / 2, "cut short"},
        {size - 1, "cut short"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string name = "Cut" + std::to_string(c.length);
        std::ofstream(extensions / (name + ".zvx"), std::ios::binary).write(bytes.data(),
                                                                          static_cast<std::streamsize>(c.length));
        EXPECT_EQ(ZVX::Load(name, false), nullptr);
        EXPECT_NE(ZVX::LastError().find("could not be loaded"), std::string::npos) << ZVX::LastError();
        EXPECT_NE(ZVX::LastError().find(name + ".zvx"), std::string::npos) << ZVX::LastError();
        EXPECT_NE(ZVX::LastError().find(c.reason), std::string::npos) << ZVX::LastError();
        EXPECT_EQ(ZVX::Handle(name), nullptr);
    }

    // Whole in length, but a loaded segment claims bytes the file does not have.
    Elf64_Ehdr header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    ASSERT_EQ(header.e_phentsize, sizeof(Elf64_Phdr));
    std::string pointing = bytes;
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr p{};
        std::memcpy(&p, pointing.data() + header.e_phoff + i * sizeof p, sizeof p);
        if (p.p_type != PT_LOAD) continue;
        p.p_filesz = size - p.p_offset + 8192;  // two pages beyond the end
        p.p_memsz = std::max<Elf64_Xword>(p.p_memsz, p.p_filesz);
        std::memcpy(pointing.data() + header.e_phoff + i * sizeof p, &p, sizeof p);
    }
    std::ofstream(extensions / "Pointing.zvx", std::ios::binary).write(pointing.data(),
                                                                       static_cast<std::streamsize>(size));
    EXPECT_EQ(ZVX::Load("Pointing", false), nullptr);
    EXPECT_NE(ZVX::LastError().find("its segments reach byte"), std::string::npos) << ZVX::LastError();

    ASSERT_NE(ZVX::Load("Tool", false), nullptr) << ZVX::LastError();
}

class ZVXToolTest : public ZVXFixture {
protected:
    ZVXToolTest() {
        path = Install("Tool");
        std::ofstream(extensions / "Tool.catalog")
            << "[texts]\n100 = Tool texts\n101 = Tool export\n1 = First command\n";
        std::ofstream(extensions / "Tool.help") << "help";
    }
    ZVX* Load() {
        ZVX* tool = ZVX::Load("Tool", false);
        EXPECT_NE(tool, nullptr) << ZVX::LastError();
        state = tool ? Symbol<int>(path, "tool_state") : nullptr;
        return tool;
    }
    unsigned IdOf(const std::string& text) {
        for (unsigned id = 1; id <= 32767; ++id) {
            const ZVX_Function* entry = nullptr;
            const ZVLanguageCatalog* texts = nullptr;
            std::string help;
            if (ZVX::GetFunction(id, entry, texts, help) && entry->text && text == entry->text) return id;
        }
        return 0;
    }
    std::string path;
    int* state = nullptr;
};

TEST_F(ZVXToolTest, GivesCommandIdsFromSeedsStepsAndFixedIds) {
    ZVX* tool = Load();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(IdOf("First"), 5u);
    EXPECT_EQ(IdOf("Second"), 8u);   // 5 plus the first's step of 3
    EXPECT_EQ(IdOf("Wrapped"), 9u);  // seed 0x8009 wraps
    EXPECT_EQ(IdOf("Fixed"), 30000u);
    EXPECT_EQ(IdOf("Popup command"), 70u);
    const ZVX_Function* entry = nullptr;
    const ZVLanguageCatalog* texts = nullptr;
    std::string help;
    ASSERT_TRUE(ZVX::GetFunction(5, entry, texts, help));
    EXPECT_EQ(texts, tool->GetResources());
    EXPECT_EQ(texts->Text(100), "Tool texts");  // the module's catalog file
    EXPECT_EQ(help, (extensions / "Tool.help").string());
    std::string text;
    EXPECT_TRUE(ZVX::GetString(5, text));
    EXPECT_EQ(text, "First command");
    EXPECT_FALSE(ZVX::GetFunction(0, entry, texts, help));
    EXPECT_EQ(entry, nullptr);

    // The clash is told once for the module, and can be silenced.
    EXPECT_EQ(
        std::count_if(boxes->Shown().begin(), boxes->Shown().end(),
                      [](const ZVMessageBoxRequest& r) { return r.text.find("Tool") != std::string::npos; }),
        1);
    EXPECT_TRUE(Shown(*boxes, "10724"));
    // A second module with the same seeds moves on to free ids.
    const ZVX_Function second = {5, 0, nullptr, "x", 0, "Again", 0, 0, 0, 0, 1, nullptr};
    // 5 is taken: 5 plus that entry's step of 3 is 8, taken; then 9 (taken), then 10.
    EXPECT_EQ(tool->AddFunction(&second), 10u);
    EXPECT_EQ(tool->RemoveFunction(&second), 10u);
    EXPECT_EQ(tool->RemoveFunction(&second), 0u);
}

TEST_F(ZVXToolTest, FillsTheTableThenRefusesWithoutLooping) {
    ZVX* tool = Load();
    ASSERT_NE(tool, nullptr);
    std::vector<ZVX_Function> entries(32767,
                                      ZVX_Function{1, 0, nullptr, "x", 0, nullptr, 0, 0, 0, 0, 1, nullptr});
    for (std::size_t i = 0; i < entries.size(); ++i) entries[i].seed = static_cast<uint16_t>(i + 1);
    std::size_t given = 0;
    for (ZVX_Function& e : entries)
        if (tool->AddFunction(&e) != 0) ++given;
    EXPECT_LT(given, entries.size());
    const ZVX_Function last = {0, 0, nullptr, "x", 0, nullptr, 0, 0, 0, 0, 1, nullptr};
    EXPECT_EQ(tool->AddFunction(&last), 0u);
    EXPECT_NE(ZVX::LastError().find("taken"), std::string::npos);
    for (ZVX_Function& e : entries) (void)tool->RemoveFunction(&e);
}

TEST_F(ZVXToolTest, InstallsItsInterfaceAndUnloadingLeavesNothing) {
    const std::string before = recording.Summary();
    ZVX* tool = Load();
    ASSERT_NE(tool, nullptr);
    // Toolbars: the first group is a button group named after the module, with its separator;
    // "Tool Extra" a floating toolbar; "Tool Group" a button group.
    ASSERT_GE(recording.bars.size(), 3u);
    EXPECT_EQ(recording.bars[0].name, "Tool");
    EXPECT_FALSE(recording.bars[0].toolbar);
    EXPECT_EQ(recording.bars[0].ids, (std::vector<unsigned>{5, 8, 0, 9}));
    EXPECT_EQ(recording.bars[1].name, "Tool Extra");
    EXPECT_TRUE(recording.bars[1].toolbar);
    EXPECT_EQ(recording.bars[1].ids, (std::vector<unsigned>{30000, 0, 40}));
    EXPECT_EQ(recording.bars[2].name, "Tool Group");
    EXPECT_EQ(recording.images.at(30000), 4);
    // The palette and its menu item, the pop-up with its sub-menu and separator.
    ASSERT_EQ(recording.paletteItems.size(), 1u);
    EXPECT_EQ(recording.paletteItems.begin()->second.second, "Tool Palette");
    ASSERT_EQ(recording.popups.size(), 1u);
    EXPECT_EQ(recording.popups[0].title, "Tool Palette");
    ASSERT_EQ(recording.popups[0].items.size(), 2u);
    EXPECT_EQ(recording.popups[0].items[0].id, 70u);
    const ZVExtensionMenuItem& more = recording.popups[0].items[1];
    EXPECT_EQ(more.text, "More");
    ASSERT_EQ(more.items.size(), 3u);
    EXPECT_EQ(more.items[1].kind, ZVExtensionMenuItem::Kind::Separator);
    // Import and export entries, the export's text from the module's catalog.
    EXPECT_EQ(ZVX::GetImportFuncIDs(), (std::vector<unsigned>{80}));
    EXPECT_EQ(ZVX::GetImportFuncNames(), (std::vector<std::string>{"Tool file"}));
    EXPECT_EQ(ZVX::GetExportFuncNames(), (std::vector<std::string>{"Tool export"}));
    EXPECT_EQ(ZVX::GetClassicAddIns(), (std::vector<std::string>{"Tool"}));

    const std::set<unsigned> ids = recording.ShownIds();
    EXPECT_EQ(tool->Decrement(), 0);
    EXPECT_EQ(recording.Summary(), before);
    for (unsigned id : ids) {
        const ZVX_Function* entry = nullptr;
        const ZVLanguageCatalog* texts = nullptr;
        std::string help;
        EXPECT_FALSE(ZVX::GetFunction(id, entry, texts, help)) << id;
    }
    EXPECT_TRUE(ZVX::GetImportFuncIDs().empty());
    EXPECT_TRUE(ZVX::GetExportFuncIDs().empty());
    EXPECT_TRUE(ZVX::GetClassicAddIns().empty());
    // Loading again gives the same ids and the same interface.
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(recording.ShownIds(), ids);
}

TEST_F(ZVXToolTest, NamedFunctionsKindsKeysAndTheExecList) {
    ZVX* tool = Load();
    ASSERT_NE(tool, nullptr);
    // System, open and close functions are not named functions; kinds 2 and 4 and hidden ones are
    // not run by name, but can be found.
    EXPECT_EQ(ZVX::GetExecFuncs(), (std::vector<std::string>{"ToolRun", "ToolThrow"}));
    EXPECT_EQ(tool->GetFunc("tool_open"), nullptr);
    ASSERT_NE(tool->GetFunc("tool_options"), nullptr);
    EXPECT_EQ((*tool->GetFunc("tool_options"))(), 4);
    EXPECT_FALSE(ZVX::ExecuteFunction("tool_options"));
    EXPECT_FALSE(ZVX::ExecuteFunction("tool_import"));
    EXPECT_TRUE(ZVX::ExecuteFunction("ToolRun"));
    EXPECT_TRUE(ZVX::ExecuteFunction("ToolSecret"));  // a key does not stop running it by name
    EXPECT_FALSE(ZVX::ExecuteFunction("Nothing"));

    ZVXOverlayList* list = nullptr;
    ASSERT_TRUE(ZVX::GetList("ToolSecret", list));
    ZVXFunction* secret = list->functions.front();
    EXPECT_EQ(secret->Unhide("wrong"), -2);
    EXPECT_EQ(ZVX::GetExecFuncs().size(), 2u);
    EXPECT_EQ(secret->Unhide("open sesame"), 0);
    EXPECT_EQ(secret->Unhide("wrong"), 0);  // already unhidden
    EXPECT_EQ(ZVX::GetExecFuncs(), (std::vector<std::string>{"ToolRun", "ToolSecret", "ToolThrow"}));
    int position = 0;
    EXPECT_EQ(ZVX::NextFuncName(position), "ToolRun");
    EXPECT_EQ(ZVX::NextFuncName(position), "ToolSecret");

    // A function that throws: false, and the texts current before are current again.
    const ZVLanguageCatalog* current = ZVRes::Current();
    EXPECT_FALSE(ZVX::ExecuteFunction("ToolThrow"));
    EXPECT_NE(ZVX::LastError().find("the tool broke"), std::string::npos);
    EXPECT_EQ(ZVRes::Current(), current);
}

TEST_F(ZVXToolTest, PlaceholderSlotsReportUntilAModuleServesTheName) {
    ZVX_NamedProc* slot = ZVX::GetFunc(nullptr, "ToolRun", true);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(ZVX::IsExecutable(slot), -1);
    EXPECT_EQ((*slot)(), 1);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown().back().text.find("ToolRun"), std::string::npos);
    EXPECT_FALSE(ZVX::ExecuteFunction("ToolRun"));
    EXPECT_TRUE(ZVX::GetExecFuncs().empty());

    ZVX* tool = Load();
    ASSERT_NE(tool, nullptr);
    boxes->Clear();
    EXPECT_EQ((*slot)(), 42);
    EXPECT_EQ(ZVX::IsExecutable(slot), 0);
    EXPECT_EQ(tool->GetFunc("ToolRun"), slot);
    EXPECT_TRUE(boxes->Shown().empty());

    EXPECT_EQ(tool->Decrement(), 0);
    EXPECT_EQ((*slot)(), 1);
    EXPECT_TRUE(Shown(*boxes, "ToolRun"));
    EXPECT_TRUE(ZVX::GetExecFuncs().empty());
    ZVX_NamedProc other = nullptr;
    EXPECT_EQ(ZVX::IsExecutable(&other), 0);
}

TEST_F(ZVXToolTest, ModuleNamesInAnglesLoadFromTheFoldersOnly) {
    ZVX* module = nullptr;
    ZVX_NamedProc* slot = ZVX::GetFunc("<Tool>ToolRun", module);
    ASSERT_NE(slot, nullptr) << ZVX::LastError();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Name(), "Tool");
    EXPECT_EQ(module->GetRefCount(), 1);
    EXPECT_EQ((*slot)(), 42);
    for (const std::string name : {"<../Tool>ToolRun", "<Tool.zvx>ToolRun", "<Missing>ToolRun",
                                   "<Tool>Nothing", "<Tool ToolRun", "</tmp/Tool>ToolRun", "<>ToolRun"}) {
        EXPECT_EQ(ZVX::GetFunc(name, module), nullptr) << name;
        EXPECT_EQ(module, nullptr) << name;
    }
    EXPECT_EQ(ZVX::GetFunc("ToolRun", module), slot);
    EXPECT_EQ(module, nullptr);
}

TEST_F(ZVXToolTest, ModuleFunctionsFollowTheirCallbackList) {
    ZVX* tool = Load();
    ASSERT_NE(tool, nullptr);
    const ZVXCallbackList* list = ZVCallbackLists::Find("ovl_part_loaded");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    ZVCallbackLists::CallCallbackList("ovl_part_loaded", zv::callback::Doc{nullptr});
    EXPECT_EQ(state[5], 1);
    EXPECT_EQ(state[6], 1);  // the event's list and values were readable while it ran
    ZVXOverlayList* overlay = nullptr;
    ASSERT_TRUE(ZVX::GetList("ovl_part_loaded", overlay));
    EXPECT_TRUE(overlay->callback);
    EXPECT_EQ(ZVX::Parent(*tool->GetFunc("ovl_part_loaded")), nullptr);
    EXPECT_EQ(tool->Decrement(), 0);
    EXPECT_TRUE(ZVCallbackLists::Find("ovl_part_loaded")->empty());
    ZVCallbackLists::CallCallbackList("ovl_part_loaded", zv::callback::Doc{nullptr});
}

TEST_F(ZVXLoadTest, AFunctionInFrontOverridesAndReachesItsParent) {
    Install("AlignA");
    Install("AlignB");
    ZVX* a = ZVX::Load("AlignA", false);
    ZVX* b = ZVX::Load("AlignB", false);
    ASSERT_TRUE(a && b);
    ZVX* module = nullptr;
    ZVX_NamedProc* first = ZVX::GetFunc("Align", module);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)(), 2);  // AlignB, with ZVX_FIRST
    ZVX_NamedProc* parent = ZVX::Parent(*b->GetFunc("Align"));
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent, a->GetFunc("Align"));
    EXPECT_EQ((*parent)(), 1);
    EXPECT_EQ(ZVX::Parent(*parent), nullptr);
    EXPECT_EQ(ZVX::GetExecFuncs(), (std::vector<std::string>{"Align"}));
    // A unloads while B still holds its parent's slot: the slot stays and does nothing.
    EXPECT_EQ(a->Decrement(), 0);
    EXPECT_EQ((*parent)(), 0);
    EXPECT_EQ((*b->GetFunc("Align"))(), 2);
    EXPECT_TRUE(ZVX::ExecuteFunction("Align"));
    EXPECT_EQ(b->Decrement(), 0);
    // Loaded in the other order, B without a rival still runs first.
    ZVX* b2 = ZVX::Load("AlignB", false);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ((*ZVX::GetFunc("Align", module))(), 2);
}

}  // namespace
