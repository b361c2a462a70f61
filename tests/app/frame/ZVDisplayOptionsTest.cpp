// The Display options without their page: the root's marker size from "MarkerSize" (exactly 1 for
// the default), the typed screen size giving the inches per pixel and the drivers' physical size,
// and switching back removing both; a stored cursor size of 0 proposes the system cursor's.
#include "app/frame/ZVDisplayOptions.h"

#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsStartup.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

namespace {
using ZVDisplayOptionsTest = ZVHeadlessFixture;
using DispOpts = ZVDisplayOptions;

// A path that is not found gives key 0 and is answered with null, so callers check the pointer
// first. They ask again after each Apply instead of keeping an old pointer.
const ZVGAttributes* AttributesOf(const char* path) {
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    const ZVGKey key = db.FindSegment(path);
    return key == 0 ? nullptr : db.Attributes(key);
}
}  // namespace

TEST_F(ZVDisplayOptionsTest, TheMarkerSizeSetsTheRootsMarkers) {
    // This static outlives a single test, so it is put to 0, the value that stands for the
    // default, before the rows run.
    ZVGraphicsStartup::s_dMarkerSize = 0.0;
    struct Case {
        double setting;
        float root;
    };
    // The root gets the setting divided by the default 0.03: 0.06 gives 2 and 0.09 gives 3. The
    // default has to be the last row, because the checks after the loop look at the state it
    // leaves behind.
    for (const Case& c : {Case{0.06, 2.0f}, Case{0.09, 3.0f}, Case{0.03, 1.0f}}) {
        SCOPED_TRACE(c.setting);
        DispOpts m;
        m.Load();
        m.markerSize = c.setting;
        ASSERT_TRUE(m.Apply());
        const ZVGAttributes* root = AttributesOf("/");
        ASSERT_NE(root, nullptr);
        ASSERT_TRUE(root->markerSize.has_value());
        EXPECT_FLOAT_EQ(*root->markerSize, c.root);
    }
    // The loop compares with a tolerance; here the value must be 1 to the last bit.
    EXPECT_EQ(*AttributesOf("/")->markerSize, 1.0f) << "exactly 1 for the default";
    EXPECT_EQ(ZVGraphicsStartup::s_dMarkerSize, 0.0) << "the default is kept as 0";
    // The rows before set other sizes, so going back to the default must leave no key behind.
    EXPECT_FALSE(ZVWinApp::Settings()->Exists("Misc", "MarkerSize"));
}

TEST_F(ZVDisplayOptionsTest, ATypedScreenSizeSetsTheInchesPerPixelAndSwitchingBackRemovesIt) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // The scale in use is a static, so it is kept here and put back once the checks on it are
    // done.
    const double inUse = ZVWinApp::s_dScreenSize;
    DispOpts m;
    m.Load();
    EXPECT_FALSE(m.IsEnabled(DispOpts::kScreenWidth));
    m.screenSizeOpt = 1;
    EXPECT_TRUE(m.IsEnabled(DispOpts::kScreenWidth));
    // The size is typed in centimetres: 25.4 / 2.54 = 10 inches, and 10 inches over 1000 pixels
    // give the 0.01 expected below.
    m.screenWidth = 25.4;
    m.screenHeight = 19.05;
    m.screenPixelsWide = 1000;
    ASSERT_TRUE(m.Apply());
    EXPECT_DOUBLE_EQ(store.GetDouble("Misc", "ScreenSize", 0.0), 0.01);
    EXPECT_DOUBLE_EQ(ZVWinApp::s_dScreenSize, 0.01);
    // The drivers' option keeps centimetres, width first, with six decimals; only "ScreenSize" is
    // converted to inches per pixel.
    EXPECT_EQ(store.GetString("Misc", "ScreenSizeCM", ""), "physical size=(25.400000, 19.050000)");
    for (const char* driver : {"/driver/msw", "/driver/opengl"}) {
        const ZVGAttributes* a = AttributesOf(driver);
        ASSERT_NE(a, nullptr) << driver;
        EXPECT_EQ(a->driverOptions.count("physical size"), 1u) << driver;
    }

    // The typed width and height stay in the model; the option alone decides that both keys and
    // the drivers' entries go.
    m.screenSizeOpt = 0;
    ASSERT_TRUE(m.Apply());
    EXPECT_FALSE(store.Exists("Misc", "ScreenSizeCM"));
    EXPECT_FALSE(store.Exists("Misc", "ScreenSize"));
    EXPECT_DOUBLE_EQ(ZVWinApp::s_dScreenSize, 0.01) << "the value in use stays";
    for (const char* driver : {"/driver/msw", "/driver/opengl"})
        EXPECT_EQ(AttributesOf(driver)->driverOptions.count("physical size"), 0u) << driver;
    ZVWinApp::s_dScreenSize = inUse;

    // The width is still 25.4 from above, so one side of 0 is enough for Apply to refuse.
    m.screenHeight = 0;
    m.screenSizeOpt = 1;
    EXPECT_FALSE(m.Apply()) << "a screen size must be positive";
}

TEST_F(ZVDisplayOptionsTest, AStoredCursorSizeOfZeroProposesTheSystemCursors) {
    // 32 pixels times 1/96 inch is 0.3333, which is rounded to 0.33.
    ZVWinApp::s_nSystemCursorWidth = 32;
    ZVWinApp::s_dScreenSize = 1.0 / 96.0;
    // The default passed is 0.5, so the 0 really is stored and is not taken for an absent setting.
    ZVWinApp::Settings()->PutDouble("Misc", "CursorSize", 0.0, 0.5);
    DispOpts m;
    m.Load();
    EXPECT_DOUBLE_EQ(m.cursorSize, 0.33) << "32 pixels at 96 per inch, two digits";
    EXPECT_FALSE(m.IsEnabled(DispOpts::kCursorSize));
    m.customCursor = true;
    EXPECT_TRUE(m.IsEnabled(DispOpts::kCursorSize));
    // Apply refuses a bad type, while Load, given one from the store, falls back to 1 so that the
    // options still open.
    m.graphicsType = 3;
    EXPECT_FALSE(m.Apply());
    ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 1000000, 1);
    m.Load();
    EXPECT_EQ(m.graphicsType, 1) << "out of range reads as the default";
}
