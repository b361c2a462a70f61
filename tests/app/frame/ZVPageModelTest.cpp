// The option pages' keys and model protocol: one default for reading and writing, stored values of
// the wrong type or range read as the default, derived values removed by 0 or "", and recording
// only what an accepted apply did.
#include "app/frame/ZVPageModel.h"

#include "services/ZVSettingsStore.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace K = ZVOptionKeys;

namespace {

using ZVPageModelTest = ZVHeadlessFixture;

// After section and key come the default and the lowest and highest accepted value: here 1, within
// 1..1000.
const K::Int kCount{"Saving", "AutoSaveCount", 1, 1, 1000};
const K::Int kGraphics{"Misc", "GraphicsType", 0, 0, 2};
// Both ends of the range are finite, so an infinite stored value falls outside it and reads as
// 0.0002.
const K::Double kTol{"Misc", "RestrictTol", 0.0002, 0.0, 1.0};
// The final true makes the comparison with the default ignore case, so writing "DEFAULT" counts as
// writing "Default".
const K::String kName{"Startup", "Keymap", "Default", true};

}  // namespace

TEST_F(ZVPageModelTest, AValueEqualToTheDefaultIsNotStoredAndReadsBack) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // Write returns 1 for success even when the value equals the default and no key is left
    // behind.
    EXPECT_EQ(K::Write(kCount, 1), 1);
    EXPECT_FALSE(store.Exists("Saving", "AutoSaveCount"));
    // Storing 7 first gives the next write of 1 a key to remove.
    EXPECT_EQ(K::Write(kCount, 7), 1);
    EXPECT_EQ(K::Read(kCount), 7);
    EXPECT_EQ(K::Write(kCount, 1), 1);
    EXPECT_FALSE(store.Exists("Saving", "AutoSaveCount")) << "back to the default removes it";

    EXPECT_EQ(K::Write(kName, "DEFAULT"), 1);
    EXPECT_FALSE(store.Exists("Startup", "Keymap")) << "a case-blind key ignores case";
    EXPECT_EQ(K::Write(kName, "Mine"), 1);
    EXPECT_EQ(K::Read(kName), "Mine");
}

TEST_F(ZVPageModelTest, StoredValuesOfTheWrongTypeOrRangeReadAsTheDefault) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    struct Case {
        const char* what;
        std::function<void()> store;
        int expectGraphics;
        double expectTol;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The rows run in order on one store and leave their values behind. The fourth row stores 2
    // for GraphicsType, so the tolerance rows after it expect 2; moving a row changes what later
    // rows must expect.
    const Case cases[] = {
        {"a string", [&] { store.PutString("Misc", "GraphicsType", "OpenGL", "", false); }, 0, 0.0002},
        {"a negative index", [&] { store.PutInt("Misc", "GraphicsType", -1, 0); }, 0, 0.0002},
        {"far out of range", [&] { store.PutInt("Misc", "GraphicsType", 1000000, 0); }, 0, 0.0002},
        {"in range", [&] { store.PutInt("Misc", "GraphicsType", 2, 0); }, 2, 0.0002},
        {"a tolerance out of range", [&] { store.PutDouble("Misc", "RestrictTol", 5.0, 0); }, 2, 0.0002},
        {"an infinite tolerance", [&] { store.PutDouble("Misc", "RestrictTol", inf, 0); }, 2, 0.0002},
        {"a good tolerance", [&] { store.PutDouble("Misc", "RestrictTol", 0.01, 0); }, 2, 0.01},
    };
    for (const Case& c : cases) {
        c.store();
        // Both keys are read after every row, which shows that a bad value in one leaves the other
        // alone. Out of range means the default, not the nearest limit: 1000000 reads as 0, not 2.
        EXPECT_EQ(K::Read(kGraphics), c.expectGraphics) << c.what;
        EXPECT_DOUBLE_EQ(K::Read(kTol), c.expectTol) << c.what;
    }
}

TEST_F(ZVPageModelTest, DerivedValuesAreRemovedByZeroOrEmpty) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // A derived value has no default to compare with; 0 or an empty string is what removes the
    // key.
    EXPECT_EQ(K::WriteDerived("Saving", "AutoSaveTimer", 30), 1);
    EXPECT_EQ(store.GetInt("Saving", "AutoSaveTimer", -1), 30);
    EXPECT_EQ(K::WriteDerived("Saving", "AutoSaveTimer", 0), 1);
    EXPECT_FALSE(store.Exists("Saving", "AutoSaveTimer"));
    EXPECT_EQ(K::WriteDerived("Saving", "BackupDirectory", std::string("/tmp/b")), 1);
    EXPECT_EQ(K::WriteDerived("Saving", "BackupDirectory", std::string()), 1);
    EXPECT_FALSE(store.Exists("Saving", "BackupDirectory"));
}

namespace {
// A small model over kCount for driving ApplyAndRecord. Setting refuse makes Apply fail before it
// writes, and Record reports the count held at that moment.
struct CountModel : ZVPageModel {
    int count = 1;
    bool refuse = false;
    void Load() override { count = K::Read(kCount); }
    // Only the control 1329 depends on the count; other ids are enabled whatever it is.
    bool IsEnabled(int id) const override { return id != 1329 || count > 1; }
    // The short circuit matters: when refusing, Write is not reached and the store keeps its old
    // value.
    bool Apply() override { return !refuse && K::Write(kCount, count) == 1; }
    std::vector<std::string> Record() const override { return {"SET COUNT, " + std::to_string(count)}; }
};
}  // namespace

TEST_F(ZVPageModelTest, OnlyAnAcceptedApplyIsRecorded) {
    StartRecording();
    CountModel model;
    // Nothing is stored yet, so Load gives the default 1 and the control 1329 is disabled.
    model.Load();
    EXPECT_FALSE(model.IsEnabled(1329));
    model.count = 5;
    model.refuse = true;
    EXPECT_FALSE(model.ApplyAndRecord());
    EXPECT_EQ(K::Read(kCount), 1) << "a refused apply keeps nothing";
    model.refuse = false;
    EXPECT_TRUE(model.ApplyAndRecord());
    EXPECT_EQ(K::Read(kCount), 5);
    // Two applies leave one line, because the refused one must not record its count.
    EXPECT_EQ(Recorded(), "SET COUNT, 5\n");

    CountModel notRecording;
    notRecording.count = 6;
    EXPECT_TRUE(notRecording.ApplyAndRecord()) << "without a recorder it only applies";
    EXPECT_EQ(K::Read(kCount), 6);
}
