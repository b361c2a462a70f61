// A part's macro variables in its design file: kept through a save and an open, and a damaged
// variables stream refusing the part by name.
#include "app/ZVDesignFileDoc.h"
#include "entities/ZVMLArrayVar.h"
#include "entities/ZVMLVars.h"
#include "entities/ZVPartDoc.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {
// Gives each test a scratch folder of its own, and an application set up with headless message
// boxes and a settings file inside that folder.
class ZVPartStorageVariablesTest : public ::testing::Test {
protected:
    ZVPartStorageVariablesTest() {
        // The generator is static, so it is seeded once per process and each fixture draws the
        // next 64-bit number for its folder name.
        static std::mt19937_64 seed(std::random_device{}());
        dir_ = std::filesystem::temp_directory_path() / ("zv_partvars_" + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
        ZVWinApp::InstallMessageBoxes(std::make_unique<ZVHeadlessMessageBoxes>());
        ZVWinApp::InstallSettings(std::make_unique<ZVSettingsStore>((dir_ / "user.conf").string(), ""));
    }
    ~ZVPartStorageVariablesTest() override {
        // The application is reset before the folder goes, since its settings store was given a
        // path in there. The error code overload keeps a failed removal from throwing out of the
        // destructor.
        ZVWinApp::Reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // A file with the part "Plate" holding "%a" (int 5), "%$s" ("hi") and "%d" (2 by 2 doubles).
    std::string SavedFile() {
        const std::string path = (dir_ / "vars.zvd").string();
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Plate", ZVDesignFileDoc::OpenOrCreate);
        EXPECT_TRUE(part.ok());
        ZVPartDoc* doc = *part;
        EXPECT_EQ(ZVMLVars::AddVariable("%a", 5, doc), 0);
        EXPECT_EQ(ZVMLVars::AddVariable("%$s", std::string("hi"), doc), 0);
        ZVMLArrayVar* d = nullptr;
        // The new array comes back through d, still to be given its shape: first the number of
        // dimensions, then the size of each by index from 0.
        EXPECT_EQ(ZVMLVars::AddArrayVariable("%d", ZVMLVars::kDoubleArray, d, doc), 0);
        d->SetNumDims(2);
        d->SetDimSize(0, 2);
        d->SetDimSize(1, 2);
        EXPECT_TRUE(file->SaveAs(path).ok());
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(ZVPartStorageVariablesTest, VariablesSurviveASaveAndAnOpen) {
    const std::string path = SavedFile();
    // The document that wrote the file ended with SavedFile, so the values checked below can only
    // come from the saved file.
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    auto part = (*file)->OnOpenPart("Plate");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVPartDoc* doc = *part;
    // The array counts as one variable, whatever its number of elements.
    EXPECT_EQ(doc->GetVariables().Count(), 3u);
    int a = 0;
    EXPECT_EQ(ZVMLVars::GetValue("%a", a, doc, nullptr), 0);
    EXPECT_EQ(a, 5);
    std::string s;
    EXPECT_EQ(ZVMLVars::GetValue("%$s", s, doc, nullptr), 0);
    EXPECT_EQ(s, "hi");
    // Second row, first column, counting from 0. SavedFile sets no elements, so writing and
    // reading one here checks that the array came back with a usable shape.
    const std::vector<int> at = {1, 0};
    double stored = 0, v = 0;
    EXPECT_EQ(ZVMLVars::SetValue("%d", 2.5, stored, doc, &at), 0);
    EXPECT_EQ(ZVMLVars::GetValue("%d", v, doc, &at), 0);
    EXPECT_EQ(v, 2.5);
}

TEST_F(ZVPartStorageVariablesTest, ADamagedVariablesStreamRefusesThePartByName) {
    const std::string path = SavedFile();
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    // The part has not been opened yet, so the stream can be cut short in the document's storage
    // before OnOpenPart reads it.
    std::shared_ptr<ZVStorage> storage = (*file)->File().Root().FindStorage("Plate");
    ASSERT_TRUE(storage);
    std::shared_ptr<ZVStream> vars = storage->FindStream("ZVMLVars");
    ASSERT_TRUE(vars);
    vars->bytes.resize(vars->bytes.size() / 2);  // the stream ends inside a variable
    auto part = (*file)->OnOpenPart("Plate");
    ASSERT_FALSE(part.ok());
    // The message has to name both the part and the file, so that a user can tell which of several
    // is damaged.
    EXPECT_NE(part.error().message.find("\"Plate\""), std::string::npos) << part.error().message;
    EXPECT_NE(part.error().message.find("vars.zvd"), std::string::npos) << part.error().message;
    // A refused part must not stay behind in the document half read.
    EXPECT_EQ((*file)->GetPart("Plate"), nullptr);
}
}  // namespace
