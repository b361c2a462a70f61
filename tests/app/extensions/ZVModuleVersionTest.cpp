/*
 * Checks how a version text is split into numbers, how a version is read from a loaded companion
 * module, and which paths the library loader refuses. A module has to be loaded before its version
 * can be asked for; an unloaded one gives a version marked as not found.
 */
#include "app/extensions/ZVModuleVersion.h"

#include "app/extensions/ZVSharedLibrary.h"

#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

TEST(ZVModuleVersion, TextSplitsIntoFourNumbers) {
    struct Case {
        const char* text;
        int major, minor, point, build;
    };
    // Missing parts become 0, commas separate as dots do, and leading zeros are dropped, so "0007"
    // is 7. A part that is no number becomes 0 but keeps its place: "4.x.5" still puts 5 in point.
    // Even the empty text counts as found.
    const Case cases[] = {{"1.2", 1, 2, 0, 0},
                          {"2, 1, 3, 7", 2, 1, 3, 7},
                          {"3.01.00.0007", 3, 1, 0, 7},
                          {"", 0, 0, 0, 0},
                          {"4.x.5", 4, 0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ZVModuleVersion v = ZVModuleVersion::FromText(c.text);
        EXPECT_TRUE(v.found);
        EXPECT_EQ(v.major, c.major);
        EXPECT_EQ(v.minor, c.minor);
        EXPECT_EQ(v.point, c.point);
        EXPECT_EQ(v.build, c.build);
    }
}

TEST(ZVModuleVersion, ACompanionModuleTellsItsVersion) {
    ZVSharedLibrary module;
    ASSERT_TRUE(module.Load(std::string(ZV_TEST_BIN_DIR) + "/support/Orlune.so").ok());
    const ZVModuleVersion v = ZVModuleVersion::Of(module);
    EXPECT_TRUE(v.found);
    EXPECT_EQ(v.text, "0.1.0.0");
    EXPECT_EQ(v.minor, 1);
    EXPECT_FALSE(ZVModuleVersion::Of(ZVSharedLibrary()).found);
}

TEST(ZVSharedLibrary, OnlyAbsolutePathsAreLoaded) {
    ZVSharedLibrary module;
    EXPECT_FALSE(module.Load("Orlune.so").ok());
    EXPECT_FALSE(module.Load("./support/Orlune.so").ok());
    // Absolute but missing, so this one fails for another reason than the two relative paths.
    EXPECT_FALSE(module.Load("/nowhere/Orlune.so").ok());
    EXPECT_FALSE(module.IsLoaded());
}

// A companion module cut short is refused with the path and the reason, as the loader refuses a
// bad one, instead of dying inside the loader.
TEST(ZVSharedLibrary, AModuleCutShortIsRefusedBeforeTheLoaderMapsIt) {
    ZVScratchFolder dir;
    const std::string whole = std::string(ZV_TEST_BIN_DIR) + "/support/Orlune.so";
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 2000u);  // the built module, not an empty file
    const std::string cut = dir / "Orlune.so";
    // The stream is a temporary, destroyed at the end of this statement, so the half file is
    // flushed and closed before Load reads it.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
    ZVSharedLibrary module;
    const ZVStatus loaded = module.Load(cut);
    ASSERT_FALSE(loaded.ok());
    EXPECT_EQ(loaded.error().code, 30);
    // Searching backwards from position 0 can match only at the start, so this tests the message's
    // beginning and leaves its ending open.
    EXPECT_EQ(loaded.error().message.rfind(cut + ": the file is cut short", 0), 0u) << loaded.error().message;
    EXPECT_FALSE(module.IsLoaded());
}

}  // namespace
