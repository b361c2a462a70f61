// The drafting add-on's options without their page: the first standard and a feature standard
// differing only in case store nothing, the increment is offered only with animated placement, a
// standard out of range is refused, and the feature standards are the folders of "FeatData".
#include "app/frame/ZVDraftingOptions.h"

#include "services/ZVNamedFolders.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Gives the host a folder service rooted in the test's own directory. `root` and `store` are
// declared below the constructor but initialised before its body runs, so the body may use `root`.
class ZVDraftingOptionsTest : public ZVHeadlessFixture {
protected:
    ZVDraftingOptionsTest() {
        // The service works on the host's settings through a plain pointer. It gets its support
        // path first and is then handed to the host, which owns it from there on.
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), root);
        EXPECT_EQ(folders->SetSupportPath(root + "/support"), 0);
        host.folders = std::move(folders);
    }
    const std::string root = dir.Path().string();
    ZVSettingsStore& store = *host.settings;
};

}  // namespace

TEST_F(ZVDraftingOptionsTest, DefaultsStoreNothingAndOutOfRangeIsRefused) {
    ZVDraftingOptions m;
    m.Load();
    EXPECT_EQ(m.draftStandard, 0);
    // Differs from the default standard only in the case of its letters.
    m.featStandard = "english";
    ASSERT_TRUE(m.Apply());
    EXPECT_FALSE(store.Exists("VEL-MORA", "DraftStandard")) << "the first entry is the default 1";
    EXPECT_FALSE(store.Exists("VEL-MORA", "FeatStandard")) << "compared without case";

    // The model counts standards from 0 and the store from 1, so index 2 is stored as 3.
    m.draftStandard = 2;
    m.animatePlacement = false;
    EXPECT_FALSE(m.IsEnabled(ZVDraftingOptions::kRotationalIncrement));
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(store.GetInt("VEL-MORA", "DraftStandard", -1), 3);
    EXPECT_EQ(store.GetInt("VEL-MORA", "AnimatePlacement", -1), 0);

    for (int bad : {-1, 4}) {
        ZVDraftingOptions b;
        b.Load();
        b.draftStandard = bad;
        // Changed only as a witness: if Apply wrote fields before it checked the standard,
        // "ChamferBolts" would turn up in the store.
        b.chamferBolts = false;
        EXPECT_FALSE(b.Apply()) << bad;
    }
    EXPECT_FALSE(store.Exists("VEL-MORA", "ChamferBolts")) << "nothing stored";
    // Load does not refuse as Apply does; it replaces the bad number by the first entry.
    store.PutInt("VEL-MORA", "DraftStandard", 99, 1);
    m.Load();
    EXPECT_EQ(m.draftStandard, 0) << "a stored value out of range reads as the default";
}

TEST_F(ZVDraftingOptionsTest, TheFeatureStandardsAreTheFoldersOfFeatData) {
    const std::filesystem::path english = root + "/support/Lang/English";
    std::filesystem::create_directories(english);
    // Without the folder the answer is an empty list, not an error.
    EXPECT_TRUE(ZVDraftingOptions::FeatureStandards().empty()) << "no FeatData folder";
    // "Metric" is made first yet expected second, so the names come back in alphabetical order;
    // the text file beside them must be passed over.
    std::filesystem::create_directories(english / "FeatData" / "Metric");
    std::filesystem::create_directories(english / "FeatData" / "English");
    std::ofstream(english / "FeatData" / "readme.txt") << "not a standard";
    EXPECT_EQ(ZVDraftingOptions::FeatureStandards(), (std::vector<std::string>{"English", "Metric"}));
}
