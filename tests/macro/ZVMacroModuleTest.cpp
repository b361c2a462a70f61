// The interpreter companion module as the program reaches it: what the user is told when the
// module or one of its entry points is missing, and a macro run in the program's target part
// through the module.
#include "app/ZVApplication.h"
#include "app/ZVCatalogTexts.h"
#include "app/ZVMacroModule.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLModuleHost.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"

#include "../services/ZVTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
        ZVMLModuleHost::SetFileQuestion({});
        app.reset();
    }
    static std::string Support(const char* name) { return std::string(ZV_TEST_BIN_DIR) + "/support/" + name; }

    ZVTempFolder dir;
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
         ZVWinApp::FormatString(ZVText::MacroModuleFailed, {missing})},
        {"no module, execute", missing, [&] { return module.Execute(); },
         ZVWinApp::FormatString(ZVText::MacroModuleFailed, {missing})},
        {"no file entry", solids, [&] { return module.RunMacroFile(dir / "a.zml"); },
         ZVWinApp::FormatString(ZVText::MacroEntryMissing, {solids})},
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
    ZVMLModuleHost::SetFileQuestion([&](unsigned id) -> std::optional<std::string> {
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

TEST_F(MacroModuleTest, ShutDownDropsTheMacroCommandsHoldBeforeTheCompanionModules) {
    ZVPartDoc part;
    ZVMLModuleHost::SetTarget(&part);
    ASSERT_EQ(ZVMacroModule::Get().RunMacroFile(dir / "a.zml"), 0);
    ASSERT_TRUE(ZVMacroModule::Get().IsLoaded());
    app->Shutdown();
    EXPECT_FALSE(ZVMacroModule::Get().IsLoaded());
    const std::vector<std::string>& log = app->Log();
    const auto ours = std::find(log.begin(), log.end(), "shut-down: free the macro commands' interpreter module");
    const auto companion = std::find(log.begin(), log.end(), "shut-down: free Orlune.so");
    ASSERT_NE(ours, log.end());
    ASSERT_NE(companion, log.end());
    EXPECT_LT(ours, companion);
}

}  // namespace
