// A part's macro variables in its design file: kept through a save and an open, and a damaged
// variables stream refusing the part by name.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "entities/variables/ZVMLArrayVar.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStream.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

namespace {
// Checks how a part's macro variables pass through a design file. The tests begin with SavedFile,
// which builds a part, gives it variables and saves it, and then open that path in a new document,
// so the values they see come from the disk and not from the document that set them. From there
// one test reads the variables back, one adds a variable that the save leaves out, and one
// shortens the stored stream. The shortening has to come between opening the document and opening
// the part, because the part's variables are read in that second step.
class ZVPartStorageVariablesTest : public DesignFileTest {
protected:
    // A file with the part "Plate" holding "%a" (int 5), "%$s" ("hi") and "%d" (2 by 2 doubles).
    std::string SavedFile() {
        const std::string path = Path("vars.zvd");
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Plate", ZVDesignFileDoc::OpenOrCreate);
        EXPECT_TRUE(part.ok());
        ZVPartDoc* doc = *part;
        EXPECT_EQ(ZVMLVars::AddVariable("%a", 5, doc), 0);
        EXPECT_EQ(ZVMLVars::AddVariable("%$s", std::string("hi"), doc), 0);
        ZVMLArrayVar* d = nullptr;
        EXPECT_EQ(ZVMLVars::AddArrayVariable("%d", ZVMLVars::kDoubleArray, d, doc), 0);
        // The number of dimensions is set before the sizes, which are given by dimension index: 0
        // and 1 here, for 2 x 2 = 4 elements.
        d->SetNumDims(2);
        d->SetDimSize(0, 2);
        d->SetDimSize(1, 2);
        EXPECT_TRUE(file->SaveAs(path).ok());
        return path;
    }

};

TEST_F(ZVPartStorageVariablesTest, VariablesSurviveASaveAndAnOpen) {
    const std::string path = SavedFile();
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    auto part = (*file)->OnOpenPart("Plate");
    ASSERT_TRUE(part.ok()) << part.error().message;
    ZVPartDoc* doc = *part;
    EXPECT_EQ(doc->GetVariables().Count(), 3u);
    int a = 0;
    EXPECT_EQ(ZVMLVars::GetValue("%a", a, doc, nullptr), 0);
    EXPECT_EQ(a, 5);
    std::string s;
    EXPECT_EQ(ZVMLVars::GetValue("%$s", s, doc, nullptr), 0);
    EXPECT_EQ(s, "hi");
    // SavedFile sets no element, so the array is tested by use: index {1, 0} exists only if the
    // first dimension came back with at least two places.
    const std::vector<int> at = {1, 0};
    double stored = 0, v = 0;
    EXPECT_EQ(ZVMLVars::SetValue("%d", 2.5, stored, doc, &at), 0);
    EXPECT_EQ(ZVMLVars::GetValue("%d", v, doc, &at), 0);
    EXPECT_EQ(v, 2.5);
}

TEST_F(ZVPartStorageVariablesTest, VariablesThatReferToModelObjectsAreLeftOutAndSaid) {
    const std::string path = SavedFile();
    {
        auto file = ZVDesignFileDoc::OnOpenDocument(path);
        ASSERT_TRUE(file.ok()) << file.error().message;
        auto part = (*file)->OnOpenPart("Plate");
        ASSERT_TRUE(part.ok()) << part.error().message;
        ASSERT_EQ(ZVMLVars::AddHandle("%lev", 15, *part), 0);
        (*part)->SetModifiedFlag(true);
        ASSERT_TRUE((*file)->Save().ok());
        // A variable that cannot be stored does not fail the save. It is reported in one warning
        // that gives the count and the part's name.
        const auto& warnings = (*file)->Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("1 macro variables of the part \"Plate\""), std::string::npos) << warnings[0];
    }
    // The count is taken in a fresh document: the part held four variables at the save, and three
    // come back without "%lev".
    auto reopened = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(reopened.ok());
    auto again = (*reopened)->OnOpenPart("Plate");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ((*again)->GetVariables().Count(), 3u);  // the values are all there
}

TEST_F(ZVPartStorageVariablesTest, ADamagedVariablesStreamRefusesThePartByName) {
    const std::string path = SavedFile();
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    std::shared_ptr<ZVStorage> storage = (*file)->File().Root().FindStorage("Plate");
    ASSERT_TRUE(storage);
    std::shared_ptr<ZVStream> vars = storage->FindStream("ZVMLVars");
    ASSERT_TRUE(vars);
    vars->bytes.resize(vars->bytes.size() / 2);  // the stream ends inside a variable
    auto part = (*file)->OnOpenPart("Plate");
    ASSERT_FALSE(part.ok());
    EXPECT_NE(part.error().message.find("\"Plate\""), std::string::npos) << part.error().message;
    EXPECT_NE(part.error().message.find("vars.zvd"), std::string::npos) << part.error().message;
    // A part that failed to load must not stay in the document half read, so looking it up by name
    // finds nothing.
    EXPECT_EQ((*file)->GetPart("Plate"), nullptr);
}
}  // namespace
