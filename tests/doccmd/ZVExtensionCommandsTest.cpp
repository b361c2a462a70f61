// Commands served by extension modules, over two stand-in modules ("Dorvane" and "dwgdxf"): the
// argument each function is given, one load for several commands, a missing module or function
// named to the user, a throwing function reported once with the frame as before, and the layout
// rule of the items.
#include "app/commands/ZVMask.h"
#include "doccmd/ZVExtensionCommands.h"
#include "extension/ZVExtensionHost.h"
#include "extension/ZVRecordingExtensionHost.h"
#include "extension/ZVX.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVRegisteredPath.h"
#include "services/ZVRes.h"
#include "tests/doccmd/ZVDocCommandFixture.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs extension commands through the part's controller against real module files copied into a
// temporary support folder. SetUp registers that folder as the "ZVX" path and puts a recording
// host in place. A test then installs the modules it needs, sends command ids and looks at three
// things: the values the modules keep, the message boxes shown and a snapshot of the frame's
// state. Modules must be installed before the command that needs them.
class ExtensionCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        const fs::path support = fs::path(dir.Path()) / "support";
        extensions = support / "ZVX";
        fs::create_directories(extensions);
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        folders->SetSupportPath(support.string());
        folders->SetUserDataPath(dir.Path().string());
        ASSERT_EQ(folders->RegisterPath("ZVX", ZVRegisteredPath::Support, "Extension modules", "./ZVX"), 0);
        // The folders object is handed over only once its paths are set; a failed registration
        // above ends SetUp before this point.
        host.folders = std::move(folders);
        ZVCallbackLists::RegisterCallbacks();
        ZVExtensionHost::Set(&recording);
    }
    void TearDown() override {
        // Extensions shut down while the recording host is still set. The host pointer is cleared
        // next, because it points into this fixture, which is destroyed after the test.
        ZVX::Shutdown();
        ZVExtensionHost::Set(nullptr);
        ZVDocCommandFixture::TearDown();
    }
    void Install(const char* name) {
        fs::copy_file(fs::path(ZV_DOCCMD_MODULE_DIR) / (std::string(name) + ".zvx"),
                      extensions / (std::string(name) + ".zvx"), fs::copy_options::overwrite_existing);
    }
    // A value the loaded module keeps.
    template <typename T>
    T State(const char* module, const std::string& name) {
        const std::string path = (extensions / (std::string(module) + ".zvx")).string();
        // RTLD_NOLOAD yields a handle only if the module is already loaded, so looking at a module
        // never loads it and cannot disturb its load count.
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!library) return T{};
        const void* symbol = ::dlsym(library, (std::string(module) + "_" + name).c_str());
        ::dlclose(library);
        // The handle above is already closed; the address stays valid only while the program's own
        // load keeps the module mapped.
        return symbol ? *static_cast<const T*>(symbol) : T{};
    }
    struct Frame {
        std::size_t status, barStates, masks;
        unsigned long maskUsers;
        const ZVLanguageCatalog* texts;
        // Compares member by member; texts compares as a pointer, so the same catalog object must
        // be current again.
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    Frame Now() {
        return {core.StatusDepth(), frame.Bar().SavedStates(), ZVSystemMask::Depth(),
                ZVUserMask::GetRefCount(), ZVRes::Current()};
    }

    fs::path extensions;
    ZVRecordingExtensionHost recording;
};

}  // namespace

TEST_F(ExtensionCommands, FunctionsGetThePartOrNothingAndAModuleLoadsOnce) {
    Install("Dorvane");
    Install("dwgdxf");
    Command(41273);  // "<Dorvane>Align"
    Command(43736);  // "<dwgdxf>dxf_import"
    Command(41273);
    EXPECT_EQ(State<int>("Dorvane", "calls"), 2);
    // An unloaded module would also read as nullptr; the count of 2 above shows that Dorvane is
    // loaded.
    EXPECT_EQ(State<void*>("Dorvane", "argument"), nullptr);
    EXPECT_EQ(State<int>("dwgdxf", "calls"), 1);
    EXPECT_EQ(State<void*>("dwgdxf", "argument"), static_cast<void*>(doc.get()));
    EXPECT_EQ(State<int>("Dorvane", "loads"), 1);
    EXPECT_EQ(State<int>("dwgdxf", "loads"), 1);
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(ExtensionCommands, AMissingModuleOrFunctionIsNamedOnce) {
    Install("Dorvane");
    struct Case {
        unsigned id;
        const char* named;
    };
    const Case cases[] = {
        {43736, "<dwgdxf>dxf_import"},  // module not there
        {41274, "<Dorvane>AlignStep"},  // the module does not serve the function
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        boxes->Clear();
        const Frame before = Now();
        Command(c.id);
        // Stops the test here on a wrong count, since the next line indexes the first box.
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_NE(boxes->Shown()[0].text.find(c.named), std::string::npos) << boxes->Shown()[0].text;
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(ExtensionCommands, AThrowingFunctionIsReportedOnceAndTheFrameIsAsBefore) {
    Install("Dorvane");
    Install("dwgdxf");
    for (const unsigned id : {41272u, 43737u}) {  // "<Dorvane>Merge", "<dwgdxf>dwg_import"
        SCOPED_TRACE(id);
        boxes->Clear();
        // Taken anew for each id, so a state left behind by one command is not blamed on the next.
        const Frame before = Now();
        Command(id);
        EXPECT_EQ(boxes->Shown().size(), 1u);
        EXPECT_EQ(Now(), before);
    }
}

TEST_F(ExtensionCommands, SomeItemsAreDisabledInALayoutOthersStay) {
    // Which of them follow the layout rule: 43746 does not, 43748 does.
    EXPECT_EQ(ZVPartController::RuleOf(43746), ZVPartController::Rule::Default);
    EXPECT_EQ(ZVPartController::RuleOf(43748), ZVPartController::Rule::Layout);
    // No layout is shown here, so both rules leave their item enabled.
    EXPECT_TRUE(core.UpdateCommand(43746).enabled);
    EXPECT_TRUE(core.UpdateCommand(43748).enabled);
    // Every id of the family is answered.
    for (const auto& e : ZVExtensionCommands::Table()) EXPECT_TRUE(core.UpdateCommand(e.id).handled) << e.id;
}
