// The application's view of the modules (the registry the commands and macros ask) over real modules.
#include "display/ZVDisplayDB.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVMLVars.h"
#include "extension/ZVXRegistry.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "tests/extension/ZVXTestFixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs real modules through the registry interface that commands and macros use. The fixture
// copies the module files into the scratch folder but loads nothing, so each test starts with Tool
// and AlignA installed and unloaded. Tests then load by name, look up commands by id, run them and
// check the module's own exported state.
class ZVXRegistryTest : public ZVXFixture {
protected:
    ZVXRegistryTest() {
        toolPath = Install("Tool");
        Install("AlignA");
        std::ofstream(extensions / "Tool.catalog") << "[texts]\n1 = First command\n";
    }
    // Unsets the registry before the base destructor shuts the modules down, so nobody can reach
    // them through it during that step.
    ~ZVXRegistryTest() override { ZVExtensionRegistry::Set(nullptr); }

    // Initialized after the base constructor has set up folders and callback lists, and before
    // this class's constructor body runs.
    ZVExtensionRegistry& registry = ZVXRegistry::Install();
    std::string toolPath;
};

TEST_F(ZVXRegistryTest, CommandsRunTheirEntryWithItsArgumentAndTexts) {
    ASSERT_TRUE(registry.Load("Tool")) << ZVX::LastError();
    // Symbol only finds a library that is already loaded, so Load has to come first. The pointer
    // is good only until the module is closed below.
    int* state = Symbol<int>(toolPath, "tool_state");
    ASSERT_NE(state, nullptr);
    struct Case {
        unsigned id;
        unsigned flags;
        int argument;  // what the command saw; 0: it does not call tool_command
    };
    // Id 5 is the first command's seed and 8 is that seed plus its step of 3. These two see an
    // argument of their own, 3 and 7, while 30000 and 80 see their id.
    const Case cases[] = {
        {5, ZVExtensionCommand::kImmediate, 3},
        {8, ZVExtensionCommand::kImmediate | ZVExtensionCommand::kWhileLocked, 7},
        {30000, 0, 30000},
        {80, 0, 80},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ZVExtensionCommand entry;
        ASSERT_TRUE(registry.GetFunction(c.id, entry));
        EXPECT_EQ(entry.flags, c.flags);
        EXPECT_EQ(entry.texts, ZVX::Handle("Tool")->GetResources());
        ASSERT_TRUE(entry.run);
        entry.run();
        EXPECT_EQ(state[3], c.argument);
    }
    ZVExtensionCommand first;
    ASSERT_TRUE(registry.GetFunction(5, first));
    EXPECT_EQ(first.description, "First command");
    EXPECT_EQ(first.helpFile, "");
    // An entry that names its function: "<Tool>ToolRun" runs without a message.
    ZVExtensionCommand named;
    ASSERT_TRUE(registry.GetFunction(40, named));
    named.run();
    EXPECT_TRUE(boxes->Shown().size() <= 1u);  // at most the collision note of the load

    EXPECT_EQ(registry.ImportEntries(), (std::vector<std::pair<unsigned, std::string>>{{80, "Tool file"}}));
    EXPECT_EQ(registry.ExportEntries().size(), 1u);
    // ToolSecret is left out because it stays hidden until its key is given. ToolThrow is listed
    // although running it fails: its exception comes back as false.
    EXPECT_EQ(registry.ExecutableFunctions(), (std::vector<std::string>{"ToolRun", "ToolThrow"}));
    EXPECT_TRUE(registry.ExecuteFunction("ToolRun"));
    EXPECT_FALSE(registry.ExecuteFunction("ToolThrow"));

    // Unknown ids, and the ids of a closed module, reach nothing.
    ZVExtensionCommand none;
    EXPECT_FALSE(registry.GetFunction(0, none));
    EXPECT_FALSE(registry.GetFunction(12345, none));
    EXPECT_EQ(registry.ModuleNames(), (std::vector<std::string>{"Tool"}));
    // The other case shows that names are matched without regard to case.
    registry.Close("TOOL");
    EXPECT_TRUE(registry.ModuleNames().empty());
    EXPECT_FALSE(registry.GetFunction(5, none));
    EXPECT_TRUE(registry.ImportEntries().empty());
    EXPECT_FALSE(registry.Load("../Tool"));
}

TEST_F(ZVXRegistryTest, ShutdownUnloadsEveryModuleAndTheCallbackLists) {
    ASSERT_TRUE(registry.Load("Tool"));
    // A lock keeps a module loaded through an ordinary close, so this checks that shut-down
    // overrides it.
    ZVX::Handle("Tool")->Lock();
    ASSERT_TRUE(registry.Load("AlignA"));
    // The base destructor shuts down once more, so a repeated shut-down must be harmless.
    registry.Shutdown();
    EXPECT_TRUE(registry.ModuleNames().empty());
    EXPECT_EQ(ZVX::FirstName(), "");
    EXPECT_FALSE(ZVCallbackLists::Registered());
    ZVExtensionCommand none;
    EXPECT_FALSE(registry.GetFunction(5, none));
    // The window goes down with the program: its buttons and menus are not taken out one by one,
    // but the palettes the modules made are gone.
    EXPECT_TRUE(recording.palettes.empty());
}

// Macros reach the functions of registered modules by "<Module>name", and nothing else.
class ZVXMacroTest : public ZVXRegistryTest {
protected:
    ZVXMacroTest() { ZVDisplayDB::Reset(); }
    ~ZVXMacroTest() override { ZVMLVars::ClearAllVariables(nullptr); }
    ZVStatus Run(const std::string& text) {
        interp = std::make_unique<ZVMLInterpreter>(doc);
        return interp->RunText(text, "module.zvm");
    }
    ZVPartDoc doc;
    // Declared after doc, so the interpreter is destroyed before the document it was built on.
    std::unique_ptr<ZVMLInterpreter> interp;
};

TEST_F(ZVXMacroTest, ModuleReferencesLoadRegisteredModulesOnly) {
    const ZVStatus ok = Run("INT a = 1\n<Tool>ToolRun\n<AlignA>Align // loads AlignA too\n");
    ASSERT_TRUE(ok.ok()) << ok.error().message;
    EXPECT_NE(ZVX::Handle("Tool"), nullptr);
    EXPECT_NE(ZVX::Handle("AlignA"), nullptr);
    struct Case {
        std::string text;
        const char* reason;
    };
    // Tool is already loaded by the run above, so the path and the file name with extension are
    // refused for their form, not because the module is absent.
    const Case cases[] = {
        {"<Missing>run\n", "none of the module folders"},
        {"<../Tool>ToolRun\n", "base name only"},
        {"<Tool.zvx>ToolRun\n", "not a module name"},
        {"<Tool>NoSuchFunction\n", "has no function NoSuchFunction"},
        {"<Tool>ToolThrow\n", "the tool broke"},
        {"<Tool\xff>run\n", "not a valid file name"},
        {"<" + std::string(3000, 'a') + ">run\n", "not a valid file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        const ZVStatus st = Run("INT b\n" + c.text);
        ASSERT_FALSE(st.ok());
        EXPECT_EQ(interp->ErrorLine(), 2);
        EXPECT_NE(interp->ErrorReason().find(c.reason), std::string::npos) << interp->ErrorReason();
    }
}

}  // namespace
