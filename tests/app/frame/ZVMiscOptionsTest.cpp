// The Misc options without their page: the export precision clamped where it is read and where it
// is written, the template stored relative to the templates folder, each switch written with its
// own default and put into the running program, and the silenced warnings asked again.
#include "app/frame/ZVMiscOptions.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The constructor builds a folder service rooted in the fixture's temporary directory and
// registers Templates before a test body runs, because Load and Apply turn the template into a
// full path, or back, through that name. Each test then works on the model, the settings store and
// the static values of ZVWinApp together.
class ZVMiscOptionsTest : public ZVHeadlessFixture {
protected:
    ZVMiscOptionsTest() {
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        EXPECT_EQ(folders->SetUserDataPath(root + "/data"), 0);
        // The last argument is the default, taken relative to the user-data folder, so templates
        // start out in root + "/data/Templates".
        EXPECT_EQ(folders->RegisterPath("Templates", ZVRegisteredPath::UserData, "Templates", "./Templates"),
                  0);
        // The host owns the service from here on and the local pointer is null, so further
        // registrations must come before this line.
        host.folders = std::move(folders);
    }
    // Both members are initialised before the constructor body runs, which is why it can already
    // use root.
    const std::string root = dir.Path().string();
    ZVSettingsStore& store = *host.settings;
};

}  // namespace

TEST_F(ZVMiscOptionsTest, TheExportPrecisionIsClampedWhereItIsReadAndWritten) {
    struct Case {
        const char* what;
        bool storeText;
        int stored;
        int read;
    };
    // Numbers are clamped to 0..17, so -5 gives 0 and 1000 gives 17, while a text has no number to
    // clamp and gives the default 10.
    const Case cases[] = {
        {"negative", false, -5, 0},
        {"huge", false, 1000, 17},
        {"in range", false, 12, 12},
        {"a text", true, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one key, and each overwrites what the row before it stored.
        if (c.storeText)
            store.PutString("Misc", "ExportPrecision", "many", "", false);
        else
            store.PutInt("Misc", "ExportPrecision", c.stored, 10);
        EXPECT_EQ(ZVMiscOptions::ReadExportPrecision(), c.read);
        ZVMiscOptions m;
        m.Load();
        EXPECT_EQ(m.exportPrecision, c.read);
    }
    ZVMiscOptions m;
    m.Load();
    // Apply has to clamp the stored value and the running one alike, so 1000 must arrive as 17 in
    // both places.
    m.exportPrecision = 1000;
    ASSERT_TRUE(m.Apply());
    // The fallback -1 lies outside the range, so a missing key cannot pass for a stored value.
    EXPECT_EQ(store.GetInt("Misc", "ExportPrecision", -1), 17);
    EXPECT_EQ(ZVWinApp::s_nExportPrecision, 17);
    m.exportPrecision = -5;
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(ZVWinApp::s_nExportPrecision, 0);
}

TEST_F(ZVMiscOptionsTest, TheTemplateIsStoredRelativeToTheTemplatesFolder) {
    std::string templates;
    ASSERT_EQ(ZVWinApp::GetPath("Templates", templates), 0);
    ZVMiscOptions m;
    m.Load();
    // Load gives the full path, although the default is the bare name "Default.zvt".
    EXPECT_EQ(m.newPartTemplate, ZVNamedFolders::Resolve(templates, "Default.zvt"));
    ASSERT_TRUE(m.Apply());
    EXPECT_FALSE(store.Exists("Misc", "NewPartTemplate")) << "the default stores nothing";

    m.newPartTemplate = templates + "/metric/Plate.zvt";
    ASSERT_TRUE(m.Apply());
    // The exact stored text is left open: it must resolve back to the same path and must not
    // contain the root.
    EXPECT_EQ(ZVNamedFolders::Resolve(templates, store.GetString("Misc", "NewPartTemplate", "")),
              m.newPartTemplate);
    EXPECT_EQ(store.GetString("Misc", "NewPartTemplate", "").find(root), std::string::npos) << "relative";

    // The leading slash makes the name one character longer than the limit.
    m.newPartTemplate = "/" + std::string(ZVMiscOptions::kMaxTemplateLength, 'a');
    // The increment is changed along with the bad name, so the last check also shows that a
    // refused Apply stores none of the other fields.
    m.sketchIncrement = 0.5;
    EXPECT_FALSE(m.Apply()) << "too long a name";
    // A short name again, so that the increment of 0 is the only reason left to refuse.
    m.newPartTemplate = "/x.zvt";
    m.sketchIncrement = 0;
    EXPECT_FALSE(m.Apply()) << "an increment of 0";
    EXPECT_FALSE(store.Exists("Misc", "SketchIncrement")) << "nothing stored";
}

TEST_F(ZVMiscOptionsTest, WithoutATemplatesFolderTheTemplateStaysAsStored) {
    ASSERT_EQ(ZVWinApp::Folders()->UnRegisterPath("Templates"), 0);
    ZVMiscOptions m;
    m.Load();
    // With no folder to resolve against, the bare name must still count as the default in Apply,
    // or the key would be written.
    EXPECT_EQ(m.newPartTemplate, "Default.zvt");
    ASSERT_TRUE(m.Apply());
    EXPECT_FALSE(store.Exists("Misc", "NewPartTemplate")) << "OK does not make it absolute";
}

TEST_F(ZVMiscOptionsTest, EachSwitchIsWrittenWithItsOwnDefaultAndTakesEffect) {
    ZVMiscOptions m;
    m.Load();
    // The flags and the table returned by Flags() are matched by index, so both must keep the same
    // order.
    for (std::size_t row = 0; row < m.flags.size(); ++row)
        EXPECT_EQ(m.flags[row], ZVMiscOptions::Flags()[row].def);
    ASSERT_TRUE(m.Apply());
    for (const auto& flag : ZVMiscOptions::Flags()) EXPECT_FALSE(store.Exists("Misc", flag.key)) << flag.key;

    // Both running values start as the opposite of what is expected below, so the checks pass only
    // if Apply sets them.
    ZVWinApp::s_bMaintainDefaults = true;
    ZVWinApp::s_bInvertPopupSelection = false;
    // Inverting makes every switch differ from its default, so each one must be stored: a default
    // of true gives 0, a default of false gives 1.
    for (bool& on : m.flags) on = !on;
    ASSERT_TRUE(m.Apply());
    for (const auto& flag : ZVMiscOptions::Flags())
        EXPECT_EQ(store.GetInt("Misc", flag.key, -1), flag.def ? 0 : 1) << flag.key;
    EXPECT_FALSE(ZVWinApp::s_bMaintainDefaults);
    EXPECT_TRUE(ZVWinApp::s_bInvertPopupSelection);
}

TEST_F(ZVMiscOptionsTest, ResettingWarningsAsksEverySilencedWarningAgain) {
    // Both values differ from the default 0 given here, so the keys exist before the reset.
    store.PutInt("DontWarn", "OnDelete", 1, 0);
    store.PutInt("DontWarn", "XFormArcChange", 6, 0);
    // The running flag is silenced separately, since the reset has to restore it as well as remove
    // the stored keys.
    ZVWinApp::s_bWarnOnDelete = false;
    ZVMiscOptions::ResetWarnings();
    EXPECT_FALSE(store.Exists("DontWarn", "OnDelete"));
    EXPECT_FALSE(store.Exists("DontWarn", "XFormArcChange"));
    EXPECT_TRUE(ZVWinApp::s_bWarnOnDelete);
}
