// The application's own commands as a user reaches them through the frame, with a line command
// waiting where that matters: the options sheet, extension commands and modules (through a test
// registry), templates and the recent-template list, save all and close all, the mask dialog,
// toolbars, window arrangement and the stored switches.
#include "tests/app/DesignFileFixture.h"
#include "app/frame/ZVBasicConvBar.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/extensions/ZVExtensionRegistry.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVMainController.h"
#include "app/commands/ZVMask.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroRecorder.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {
constexpr unsigned kControllerLine = 50001;  // a line command waiting for a point

// The screen as the commands see it, recording what they asked.
class TestWindow final : public ZVMainController::Window {
public:
    bool RunToolsOptions() override {
        sheetsInLoop.push_back(core->InMessageLoop());
        return sheetOk;
    }
    std::optional<std::size_t> ChooseFromList(unsigned captionId, const std::vector<std::string>& choices,
                                              unsigned) override {
        lists.push_back({captionId, choices});
        return choice;
    }
    std::size_t ToolbarCount() const override { return bars.size(); }
    bool ToolbarVisible(std::size_t n) const override { return bars.at(n); }
    void ShowToolbar(std::size_t n, bool show) override { bars.at(n) = show; }
    void LockBars(bool locked) override { this->locked.push_back(locked); }
    void ArrangeWindows(unsigned id) override { arranged.push_back(id); }
    void RedrawAll() override { ++redraws; }
    void FillSubMenu(unsigned menuId, const std::vector<std::pair<unsigned, std::string>>& items) override {
        subMenus[menuId] = items;
    }

    ZVMainFrameCore* core = nullptr;
    bool sheetOk = true;
    std::vector<bool> sheetsInLoop;
    std::optional<std::size_t> choice;
    std::vector<std::pair<unsigned, std::vector<std::string>>> lists;
    std::vector<bool> bars{true, true, false};
    std::vector<bool> locked;
    std::vector<unsigned> arranged;
    int redraws = 0;
    std::map<unsigned, std::vector<std::pair<unsigned, std::string>>> subMenus;
};

// The extension modules: entries by id, modules by name, functions by name.
class TestRegistry final : public ZVExtensionRegistry {
public:
    bool GetFunction(unsigned id, ZVExtensionCommand& entry) const override {
        const auto it = entries.find(id);
        if (it == entries.end()) return false;
        entry = it->second;
        return true;
    }
    bool Load(const std::string& path) override {
        loads.push_back(path);
        return path.find("/nowhere/") == std::string::npos && path.find("/x/") == std::string::npos;
    }
    std::vector<std::string> ModuleNames() const override { return modules; }
    void Close(const std::string& name) override { closed.push_back(name); }
    std::vector<std::string> ExecutableFunctions() const override { return {"Align", "Broken"}; }
    bool ExecuteFunction(const std::string& name) override {
        ran.push_back(name);
        return name != "Broken";
    }
    std::vector<std::pair<unsigned, std::string>> ImportEntries() const override { return imports; }
    std::vector<std::pair<unsigned, std::string>> ExportEntries() const override { return exports; }

    std::map<unsigned, ZVExtensionCommand> entries;
    std::vector<std::string> modules, closed, loads, ran;
    std::vector<std::pair<unsigned, std::string>> imports, exports;
};

class ZVMainControllerTest : public DesignFileTest {
protected:
    ZVMainControllerTest() {
        auto catalog = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(catalog->Load(ZV_TEST_CATALOG).ok());
        host.SetLanguageTexts(std::move(catalog));
        window.core = &core;
        ZVExtensionRegistry::Set(&registry);
        core.SetDesignFiles(&docs);
        docs.SetFilePrompt([this](const ZVFilePromptRequest& r, std::string& chosen) {
            prompts.push_back(r);
            chosen = answer;
            return !answer.empty();
        });
        core.AddController(&line);
    }
    ~ZVMainControllerTest() override {
        core.RemoveController(&line);
        core.SetMainController(nullptr);
        core.SetDesignFiles(nullptr);
        ZVExtensionRegistry::Set(nullptr);
    }
    // The controller as the frame makes it, first in the list (it reads the stored lists then).
    ZVMainController& Install() {
        auto made = std::make_unique<ZVMainController>(core, &window);
        ZVMainController& c = *made;
        core.SetMainController(std::move(made));
        return c;
    }
    void Menu(unsigned id) {
        core.PostCommand(id, 0);
        core.DrainQueue();
    }
    // The line command starts from its menu; `meanwhile` is what the user does while it waits,
    // then the user picks its point.
    void WhileLineWaits(std::function<void(ZVMainFrameCore&)> meanwhile) {
        frame.WhenWaiting(std::move(meanwhile));
        frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvClick); });
        Menu(kControllerLine);
    }

    // A line command: waits for a point or an ending event and logs how its wait ended.
    struct LineCommand : ZVController {
        LineCommand(ZVMainFrameCore& f, std::vector<std::string>& log, std::function<void()>& ended) {
            OnCommand(kControllerLine, [&f, &log, &ended](unsigned id) {
                f.RunHandler(id, ZVPreamble::CancelRestart, [&f, &log, &ended] {
                    log.push_back("line waits");
                    log.push_back("line ended " +
                                  std::to_string(f.MessageLoop(true, false, false, 0, false)));
                    if (ended) ended();
                });
            });
        }
    };

    ZVHeadlessFrame frame;
    ZVMainFrameCore& core = frame.Core();
    ZVDFDocTemplate docs;
    TestWindow window;
    TestRegistry registry;
    std::vector<std::string> log;
    std::function<void()> lineEnded;  // what the line command sees as its wait ends
    LineCommand line{core, log, lineEnded};
    std::vector<ZVFilePromptRequest> prompts;
    std::string answer;
};

std::string LastBox(ZVHeadlessMessageBoxes& boxes) {
    return boxes.Shown().empty() ? std::string() : boxes.Shown().back().text;
}

}  // namespace

TEST_F(ZVMainControllerTest, ToolsOptionsShowsAtOnceAndTheWaitingCommandGoesOn) {
    Install();
    ZVWinApp::PutSetting("Saving", "AutoSaveTimer", 5, 0);
    WhileLineWaits([](ZVMainFrameCore& f) { f.PostCommand(ZVMainController::ToolsOptions, 0); });
    EXPECT_EQ(window.sheetsInLoop, std::vector<bool>{true});
    EXPECT_EQ(log, (std::vector<std::string>{"line waits", "line ended 24"}));
    // OK restarted the auto-save timer from the settings the sheet may have changed.
    ASSERT_EQ(frame.Timers().count(ZVMainFrameCore::kAutoSaveTimer), 1u);
    EXPECT_EQ(frame.Timers().at(ZVMainFrameCore::kAutoSaveTimer), 300000);
    EXPECT_EQ(window.redraws, 1) << "the views show the new options at once";

    // Cancel leaves the timer alone; the views are drawn again all the same.
    ZVWinApp::PutSetting("Saving", "AutoSaveTimer", 0, 0);
    window.sheetOk = false;
    Menu(ZVMainController::ToolsOptions);
    EXPECT_EQ(window.sheetsInLoop.size(), 2u);
    EXPECT_EQ(frame.Timers().count(ZVMainFrameCore::kAutoSaveTimer), 1u);
    EXPECT_EQ(window.redraws, 2);
}

TEST_F(ZVMainControllerTest, CloseAllCancelsTheWaitingCommandAndThenClosesEveryFile) {
    Install();
    ASSERT_TRUE(docs.OpenDesignFile(MakeFile("a.zvd", {"A"}), {}, false).ok());
    ASSERT_TRUE(docs.OpenDesignFile(MakeFile("b.zvd", {"B"}), {}, false).ok());
    std::size_t openAsLineEnds = 0;
    lineEnded = [&] { openAsLineEnds = docs.GetDesignFiles().size(); };
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(ZVMainController::CloseAll, 0); });
    Menu(kControllerLine);
    EXPECT_EQ(log, (std::vector<std::string>{"line waits", "line ended 15"}));
    EXPECT_EQ(openAsLineEnds, 2u) << "nothing closed under the waiting command";
    EXPECT_TRUE(docs.GetDesignFiles().empty());
}

TEST_F(ZVMainControllerTest, ExtensionCommandsCancelTheWaitingCommandUnlessImmediate) {
    Install();
    std::vector<std::string>& ran = log;
    const auto entry = [&ran](unsigned flags, std::string name) {
        ZVExtensionCommand e;
        e.flags = flags;
        e.run = [&ran, name] { ran.push_back(name + " ran"); };
        return e;
    };
    registry.entries[7] = entry(ZVExtensionCommand::kImmediate, "immediate");
    registry.entries[8] = entry(0, "plain");
    registry.entries[9] = entry(ZVExtensionCommand::kImmediate | ZVExtensionCommand::kWhileLocked, "locked");

    WhileLineWaits([](ZVMainFrameCore& f) { f.PostCommand(7, 0); });
    EXPECT_EQ(log, (std::vector<std::string>{"line waits", "immediate ran", "line ended 24"}));

    log.clear();
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(8, 0); });
    Menu(kControllerLine);
    EXPECT_EQ(log, (std::vector<std::string>{"line waits", "line ended 15", "plain ran"}));

    // While the database is locked only a function that says it may runs.
    log.clear();
    {
        ZVDBLock lock;
        Menu(7);
        Menu(9);
    }
    EXPECT_EQ(log, (std::vector<std::string>{"locked ran"}));

    // An id no module registered is not handled here: the routing goes on.
    EXPECT_FALSE(core.OnCommand(10, 3));
    EXPECT_FALSE(core.UpdateCommand(10).enabled);
    EXPECT_TRUE(core.UpdateCommand(8).enabled);
}

// An extension command runs with its module's texts current, records the command's own name as its
// description, and leaves the texts that were current before.
TEST_F(ZVMainControllerTest, ExtensionCommandsRunWithTheirModulesTexts) {
    Install();
    ZVLanguageCatalog moduleTexts;
    moduleTexts.Parse("[texts]\n1 = module text\n");
    const ZVLanguageCatalog* before = ZVRes::Current();
    const ZVLanguageCatalog* during = nullptr;
    ZVExtensionCommand e;
    e.texts = &moduleTexts;
    e.description = "Count the lines";
    e.run = [&during] { during = ZVRes::Current(); };
    registry.entries[12] = e;
    host.SetRecorder(std::make_unique<ZVMacroRecorder>());
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(dir / "ext.zml").ok());
    Menu(12);
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(during, &moduleTexts);
    EXPECT_EQ(ZVRes::Current(), before);
    std::ifstream in(dir / "ext.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(recorded.find("// Count the lines"), std::string::npos) << recorded;
}

TEST_F(ZVMainControllerTest, ExtensionModulesLoadCloseAndRunByName) {
    Install();
    // No module loaded: the close command says so and asks nothing.
    EXPECT_FALSE(core.UpdateCommand(ZVMainController::CloseExtension).enabled);
    Menu(ZVMainController::CloseExtension);
    EXPECT_EQ(LastBox(*boxes), "No extension module is loaded.");
    EXPECT_TRUE(window.lists.empty());
    EXPECT_TRUE(registry.closed.empty());

    registry.modules = {"Tool", "Other"};
    window.choice = 1;
    Menu(ZVMainController::CloseExtension);
    ASSERT_EQ(window.lists.size(), 1u);
    EXPECT_EQ(window.lists[0].first, 227u);
    EXPECT_EQ(registry.closed, std::vector<std::string>{"Other"});

    // A module that does not load is named in the message.
    answer = "/nowhere/Tool.zvx";
    Menu(ZVMainController::LoadExtension);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].defaultExtension, "zvx");
    EXPECT_EQ(prompts[0].helpId, 43646u);
    EXPECT_EQ(registry.loads, std::vector<std::string>{answer});
    EXPECT_EQ(LastBox(*boxes), "The extension module /nowhere/Tool.zvx could not be loaded.");
    EXPECT_EQ(core.IdleStatus(), "");
    // One that loads says so in the status bar, by its name, and shows no box.
    const std::size_t shown = boxes->Shown().size();
    answer = "/modules/SolidShapes.zvx";
    Menu(ZVMainController::LoadExtension);
    EXPECT_EQ(registry.loads.back(), answer);
    EXPECT_EQ(boxes->Shown().size(), shown);
    EXPECT_EQ(core.StatusText(), "The extension module SolidShapes is loaded.");

    // Run by name: a function that refuses is named; a cancelled list runs nothing.
    window.choice = 1;
    Menu(ZVMainController::RunFunction);
    EXPECT_EQ(registry.ran, std::vector<std::string>{"Broken"});
    EXPECT_EQ(LastBox(*boxes), "The function Broken could not be run.");
    window.choice.reset();
    Menu(ZVMainController::RunFunction);
    EXPECT_EQ(registry.ran.size(), 1u);
}

TEST_F(ZVMainControllerTest, WithoutTheExtensionInterfaceNothingIsRegisteredOrLoads) {
    ZVExtensionRegistry::Set(nullptr);
    Install();
    EXPECT_FALSE(core.OnCommand(1, 3));
    EXPECT_FALSE(core.OnCommand(32767, 3));
    answer = "/x/Tool.zvx";
    Menu(ZVMainController::LoadExtension);
    EXPECT_EQ(LastBox(*boxes), "The extension module /x/Tool.zvx could not be loaded.");
    Menu(ZVMainController::CloseExtension);
    EXPECT_EQ(LastBox(*boxes), "No extension module is loaded.");
}

TEST_F(ZVMainControllerTest, NewPartsFromTemplatesKeepTheRecentTemplateList) {
    const std::string good = MakeFile("good.zvt", {"T"});
    const std::string gone = Path("gone.zvt");
    ZVWinApp::PutSetting("Recent Template List", "File1", gone, std::string());
    ZVWinApp::PutSetting("Recent Template List", "File2", good, std::string());
    ZVMainController& c = Install();
    ASSERT_EQ(c.RecentTemplates().Entries(), (std::vector<std::string>{gone, good}));

    // The first entry no longer makes a part: it leaves the list and the stored list at once.
    Menu(ZVMainController::FirstRecentTemplate);
    EXPECT_TRUE(docs.GetDesignFiles().empty());
    EXPECT_EQ(c.RecentTemplates().Entries(), std::vector<std::string>{good});
    EXPECT_EQ(ZVWinApp::GetSetting("Recent Template List", "File1", ""), good);
    EXPECT_FALSE(settings->Exists("Recent Template List", "File2"));

    Menu(ZVMainController::FirstRecentTemplate);
    ASSERT_EQ(docs.GetDesignFiles().size(), 1u);
    EXPECT_FALSE(core.UpdateCommand(ZVMainController::FirstRecentTemplate + 1).enabled);

    // A template chosen in the prompt makes a file and goes first.
    const std::string other = MakeFile("other.zvt", {"O"});
    answer = other;
    Menu(ZVMainController::NewFromTemplate);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].defaultExtension, "zvt");
    EXPECT_EQ(prompts[0].title, "New Part from Template");
    EXPECT_EQ(docs.GetDesignFiles().size(), 2u);
    EXPECT_EQ(c.RecentTemplates().Entries(), (std::vector<std::string>{other, good}));
    EXPECT_EQ(ZVWinApp::GetSetting("Recent Template List", "File1", ""), other);

    // Cancelled: nothing made, the list unchanged.
    answer.clear();
    Menu(ZVMainController::NewFromTemplate);
    EXPECT_EQ(docs.GetDesignFiles().size(), 2u);
    EXPECT_EQ(c.RecentTemplates().Entries().size(), 2u);
}

TEST_F(ZVMainControllerTest, SaveAllSavesEveryOpenDesignFile) {
    Install();
    const std::string a = MakeFile("a.zvd", {"A"}), b = MakeFile("b.zvd", {"B"});
    std::map<std::string, std::string> changed;
    for (const std::string& path : {a, b}) {
        auto file = docs.OpenDesignFile(path, {}, false);
        ASSERT_TRUE(file.ok());
        auto part = (*file)->OnOpenPart((*file)->GetPartsList().front());
        ASSERT_TRUE(part.ok());
        AddLines(**part, 2, 1, 500.0);
        (*file)->SetModifiedFlag(true);
        changed[path] = Describe(**part);
    }
    Menu(ZVMainController::SaveAll);
    for (const auto& file : docs.GetDesignFiles()) EXPECT_FALSE(file->IsModified()) << file->GetPathName();
    EXPECT_TRUE(docs.CloseAllDocuments());
    for (const std::string& path : {a, b}) {
        auto reopened = OpenFile(path, false);
        ASSERT_NE(reopened, nullptr);
        auto part = reopened->OnOpenPart(reopened->GetPartsList().front());
        ASSERT_TRUE(part.ok());
        EXPECT_EQ(Describe(**part), changed[path]) << path;
    }
}

TEST_F(ZVMainControllerTest, SwitchesStoreOnlyWhatDiffersFromTheirDefault) {
    Install();
    struct Case {
        unsigned id;
        const char* section;
        const char* name;
        int toggles;
        bool stored;
        bool value;
    };
    const Case cases[] = {
        {ZVMainController::QuickTrim, "Misc", "QuickTrim", 2, false, false},
        {ZVMainController::QuickTrim, "Misc", "QuickTrim", 1, true, true},
        {ZVMainController::TimeStamp, "PrintConfig", "TSEnabled", 1, true, false},
        {ZVMainController::TimeStamp, "PrintConfig", "TSEnabled", 2, false, true},
        {ZVMainController::RestrictDetail, "Misc", "RestrictDetailEntities", 1, true, true},
        {ZVMainController::LockControlBars, "Misc", "LockControlBars", 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " x" + std::to_string(c.toggles));
        ZVWinApp::Reset();
        (void)ZVWinApp::DeleteSetting(c.section, c.name);
        for (int i = 0; i < c.toggles; ++i) Menu(c.id);
        EXPECT_EQ(settings->Exists(c.section, c.name), c.stored);
        EXPECT_EQ(core.UpdateCommand(c.id).check, c.value ? 1 : 0);
        if (c.stored) {
            EXPECT_EQ(ZVWinApp::GetSetting(c.section, c.name, !c.value), c.value);
        }
    }
    EXPECT_EQ(window.redraws, 1);
    EXPECT_EQ(window.locked, std::vector<bool>{true});

    // Line extend is not stored at all.
    Menu(ZVMainController::LineExtend);
    EXPECT_TRUE(ZVWinApp::IsLineExtendEnabled());
    EXPECT_FALSE(settings->Exists("Misc", "LineExtend"));
    // A switch runs inside a waiting command and leaves it waiting.
    WhileLineWaits([](ZVMainFrameCore& f) { f.PostCommand(ZVMainController::LineExtend, 0); });
    EXPECT_FALSE(ZVWinApp::IsLineExtendEnabled());
    EXPECT_EQ(log.back(), "line ended 24");
}

TEST_F(ZVMainControllerTest, ToolbarTogglesFollowTheToolbarsAndArrangementGoesToTheWindow) {
    Install();
    EXPECT_EQ(core.UpdateCommand(ZVMainController::FirstToolbar + 1).check, 1);
    Menu(ZVMainController::FirstToolbar + 1);
    EXPECT_EQ(window.bars, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(core.UpdateCommand(ZVMainController::FirstToolbar + 1).check, 0);
    Menu(ZVMainController::FirstToolbar + 2);
    EXPECT_EQ(window.bars, (std::vector<bool>{true, false, true}));
    // Past the frame's toolbars: disabled, and nothing happens.
    EXPECT_FALSE(core.UpdateCommand(ZVMainController::LastToolbar).enabled);
    Menu(ZVMainController::LastToolbar);
    EXPECT_EQ(window.bars, (std::vector<bool>{true, false, true}));

    for (unsigned id = ZVMainController::WindowArrange; id <= ZVMainController::WindowTileVertically; ++id)
        Menu(id);
    EXPECT_EQ(window.arranged, (std::vector<unsigned>{57649, 57650, 57651, 57652}));
}

namespace {
Events g_maskAnswer = EvAccept;
Events MaskDialog(ZVUserMask::MaskDialogType kind, ZVMask* mask) {
    return kind == ZVUserMask::kUserMask && mask == nullptr ? g_maskAnswer : EvNone;
}
}  // namespace

TEST_F(ZVMainControllerTest, TheMaskDialogsEndingGoesOnToTheWaitingCommand) {
    Install();
    ZVUserMask::SetMaskDialogRunner(&MaskDialog);
    struct Case {
        Events answer;
        std::string ended;
    };
    // Escape, close and deactivate reach the waiting command; OK and cancel leave it waiting.
    for (const Case& c : {Case{EvEscape, "14"}, Case{EvClose, "16"}, Case{EvDeactivate, "17"},
                          Case{EvAccept, "24"}, Case{EvBackup, "24"}}) {
        SCOPED_TRACE(c.answer);
        log.clear();
        g_maskAnswer = c.answer;
        WhileLineWaits([](ZVMainFrameCore& f) { f.PostCommand(ZVMainController::UserMask, 0); });
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "line ended " + c.ended);
        frame.Script() = ZVScriptedWaitSource();
        core.DrainQueue();
    }
    ZVUserMask::SetMaskDialogRunner(nullptr);
}

namespace {
// Stands for a part's controller, which answers for the part-file import and export.
class PartFileCommands final : public ZVController {
public:
    PartFileCommands() {
        for (unsigned id : {ZVMainController::ImportMenu, ZVMainController::ExportMenu})
            OnUpdate(id, [this](ZVCmdUI& ui) { ui.Enable(enabled); });
    }
    bool enabled = true;
};
}  // namespace

TEST_F(ZVMainControllerTest, ImportAndExportSubMenusFollowTheRegistry) {
    Install();
    // Nothing registered: both menus lose their translators. Their own item is the part's command:
    // with no part to answer for it, it is disabled.
    EXPECT_FALSE(core.UpdateCommand(ZVMainController::ImportMenu).enabled);
    EXPECT_FALSE(core.UpdateCommand(ZVMainController::ExportMenu).enabled);
    ASSERT_EQ(window.subMenus.size(), 2u);
    EXPECT_TRUE(window.subMenus[ZVMainController::ImportMenu].empty());
    EXPECT_TRUE(window.subMenus[ZVMainController::ExportMenu].empty());
    // With a part's controller the menus are rebuilt all the same, and the part's rule decides.
    PartFileCommands part;
    core.AddController(&part);
    window.subMenus.clear();
    EXPECT_TRUE(core.UpdateCommand(ZVMainController::ImportMenu).enabled);
    part.enabled = false;
    EXPECT_FALSE(core.UpdateCommand(ZVMainController::ExportMenu).enabled);
    EXPECT_EQ(window.subMenus.size(), 2u);
    core.RemoveController(&part);

    // Each menu shows its own entries, in the registry's order, and follows it when it changes.
    registry.imports = {{12, "&IGES..."}, {7, "&DXF..."}};
    registry.exports = {{30, "&STEP..."}};
    (void)core.UpdateCommand(ZVMainController::ImportMenu);
    (void)core.UpdateCommand(ZVMainController::ExportMenu);
    using Items = std::vector<std::pair<unsigned, std::string>>;
    EXPECT_EQ(window.subMenus[ZVMainController::ImportMenu], (Items{{12, "&IGES..."}, {7, "&DXF..."}}));
    EXPECT_EQ(window.subMenus[ZVMainController::ExportMenu], (Items{{30, "&STEP..."}}));
    registry.imports.pop_back();
    (void)core.UpdateCommand(ZVMainController::ImportMenu);
    EXPECT_EQ(window.subMenus[ZVMainController::ImportMenu], (Items{{12, "&IGES..."}}));
}

namespace {
// The user types into the bar's field and accepts, as the bar widget does.
void TypeAndAccept(ZVMainFrameCore& f, const std::string& text) {
    static_cast<ZVBasicConvBar&>(f.ConvBar()).MutableState().fieldTexts[0] = text;
    f.PostEvent(EvAccept);
}
}  // namespace

TEST_F(ZVMainControllerTest, EvaluateValuesAsksUntilLeftAndHandsEndingsOnToTheWaitingCommand) {
    Install();
    // Alone: each accepted value becomes the next default; back up ends it quietly.
    std::vector<std::string> prompts;
    std::vector<double> defaults;
    const auto seen = [&](ZVMainFrameCore& f) {
        prompts.push_back(f.ConvBar().State().prompt);
        defaults.push_back(f.ConvBar().State().doubleValues[0]);
        EXPECT_TRUE(f.ConvBar().State().accept && f.ConvBar().State().backup);
        EXPECT_EQ(f.ConvBar().State().highlight, 1);
    };
    frame.WhenWaiting([&](ZVMainFrameCore& f) { seen(f), TypeAndAccept(f, "2.5"); });
    frame.WhenWaiting([&](ZVMainFrameCore& f) { seen(f), TypeAndAccept(f, "-4"); });
    frame.WhenWaiting([&](ZVMainFrameCore& f) { seen(f), f.PostEvent(EvMenu3); });  // asks again
    frame.WhenWaiting([&](ZVMainFrameCore& f) { seen(f), f.PostEvent(EvBackup); });
    Menu(ZVMainController::EvaluateValues);
    ASSERT_EQ(defaults.size(), 4u);
    EXPECT_EQ(prompts[0], "Type a value or an expression to evaluate");
    EXPECT_EQ(defaults[1], 2.5);
    EXPECT_EQ(defaults[2], -4.0);
    EXPECT_EQ(defaults[3], -4.0);
    // The prompt's bar is put back as it was.
    EXPECT_TRUE(core.ConvBar().State().prompt.empty());

    // Inside a waiting line command: back up and cancel leave it waiting, escape and close reach it.
    struct Case {
        Events answer;
        std::string lineEnds;
    };
    for (const Case& c : {Case{EvBackup, "24"}, Case{EvCancel, "24"}, Case{EvEscape, "14"}, Case{EvClose, "16"}}) {
        SCOPED_TRACE(c.answer);
        log.clear();
        frame.Script() = ZVScriptedWaitSource();
        frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostCommand(ZVMainController::EvaluateValues, 0); });
        frame.WhenWaiting([&c](ZVMainFrameCore& f) { f.PostEvent(c.answer); });
        frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvClick); });
        Menu(kControllerLine);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "line ended " + c.lineEnds);
        EXPECT_EQ(log.front(), "line waits");
    }

    // A change of the active document asks anew, once the command restarts.
    int asked = 0;
    frame.Script() = ZVScriptedWaitSource();
    frame.WhenWaiting([&](ZVMainFrameCore& f) { ++asked, f.PostEvent(EvDeactivate); });
    frame.WhenWaiting([&](ZVMainFrameCore& f) { ++asked, f.PostEvent(EvCancel); });
    Menu(ZVMainController::EvaluateValues);
    EXPECT_EQ(asked, 2);
}
