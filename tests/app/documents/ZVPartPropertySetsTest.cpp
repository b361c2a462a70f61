// The property sets of a part in its design file: written, saved, reopened and read back, by us
// and by an independent reader.
#include "tests/app/DesignFileFixture.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartPropertySets.h"
#include "app/documents/ZVPropertyModels.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {
class ZVPartPropertySetsTest : public DesignFileTest {};

TEST_F(ZVPartPropertySetsTest, PropertiesSavedWithThePartReadBack) {
    const std::string path = Path("props.zvd");
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
        ASSERT_TRUE(part.ok());
        ASSERT_TRUE(file->SaveAs(path).ok());
        EXPECT_FALSE(file->IsModified());
        std::vector<std::string> values = {"Bracket A", "Mounting", "Ann"};
        ASSERT_TRUE(ZVPartPropertySets::SetStandardProperties(**part, values).ok());
        ASSERT_EQ(values.size(), 9u);  // grown; the six new ones are written empty
        ASSERT_TRUE(ZVPartPropertySets::SetUserProperties(**part, {{"cost", "12"}, {"supplier", "Acme"}}).ok());
        EXPECT_TRUE(file->IsModified());
        // Replacing the set drops names no longer in the map.
        ASSERT_TRUE(ZVPartPropertySets::SetUserProperties(**part, {{"cost", "14"}}).ok());
        ASSERT_TRUE(file->Save().ok());
    }
    auto file = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(file.ok()) << file.error().message;
    auto part = (*file)->OnOpenPart("Bracket");
    ASSERT_TRUE(part.ok()) << part.error().message;
    std::map<std::string, std::string> user = {{"stale", "x"}};
    ASSERT_TRUE(ZVPartPropertySets::GetUserProperties(**part, user).ok());
    EXPECT_EQ(user, (std::map<std::string, std::string>{{"cost", "14"}}));
    std::vector<std::string> values;
    std::string created = "-", saved = "-";
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(**part, values, created, saved).ok());
    EXPECT_EQ(values, (std::vector<std::string>{"Bracket A", "Mounting", "Ann", "", "", "", "", "", ""}));

    // An independent reader finds the part's summary set in the part's storage.
    const std::string script = Path("read.py"), out = Path("read.out");
    std::ofstream(script) << "import olefile,sys\n"
                             "f=olefile.OleFileIO(sys.argv[1])\n"
                             "p=f.getproperties(['Bracket','\\x05SummaryInformation'])\n"
                             "print(p[2].decode('latin-1'), p[4].decode('latin-1'))\n";
    const std::string command = "/usr/bin/python3 " + script + " " + path + " > " + out + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Bracket A Ann\n");
}

TEST_F(ZVPartPropertySetsTest, AReferencesUserPageShowsThePartsValuesAndStoresOnlyChanges) {
    using Map = std::map<std::string, std::string>;
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    auto holder = file->OnOpenPart("Assembly", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok() && holder.ok());
    ASSERT_TRUE(ZVPartPropertySets::SetUserProperties(**part, {{"cost", "12"}, {"supplier", "Acme"}}).ok());
    ASSERT_TRUE(ZVPartPropertySets::SetUserProperties(**holder, {{"cost", "999"}, {"owner", "Bo"}}).ok());
    // The reference finds the part beside it in the design file.
    ZVDFDocTemplate docs;
    auto* ref = (*holder)->GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "#Bracket", "b");
    (*holder)->GetActiveLevel(true)->add_entity(ref);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), *part);

    // Loaded: the page shows the referenced part's values, never the holder's, and OK without a
    // change stores nothing.
    ZVUserPropertiesModel model(*ref);
    model.Load();
    EXPECT_EQ(model.rows, (std::vector<ZVUserPropertiesModel::Row>{{"cost", "12"}, {"supplier", "Acme"}}));
    ASSERT_TRUE(model.Apply());
    EXPECT_TRUE(ref->UserOverrides().empty());
    model.rows[0].second = "15";
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(ref->UserOverrides(), std::vector<std::string>{"cost=15"});
    EXPECT_TRUE(model.Record().empty()) << "the reference's page records no statement";
    Map own;
    ASSERT_TRUE(ZVPartPropertySets::GetUserProperties(**part, own).ok());
    EXPECT_EQ(own, (Map{{"cost", "12"}, {"supplier", "Acme"}})) << "the referenced part is unchanged";

    // Unloaded: the overrides alone, and OK keeps them as they are.
    ref->SetReferencedPart("#Gone", true);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), nullptr);
    model.Load();
    EXPECT_EQ(model.rows, (std::vector<ZVUserPropertiesModel::Row>{{"cost", "15"}}));
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(ref->UserOverrides(), std::vector<std::string>{"cost=15"});
}

TEST_F(ZVPartPropertySetsTest, AReferencesStandardPageShowsThePartsTextsAndStoresOnlyChangedSlots) {
    using Texts = std::vector<std::string>;
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    auto holder = file->OnOpenPart("Assembly", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok() && holder.ok());
    const Texts own = {"Bracket", "", "Ann", "", "", "3", "steel", "Acme", "two\nlines"};
    Texts written = own, holderTexts(9, "holder");
    ASSERT_TRUE(ZVPartPropertySets::SetStandardProperties(**part, written).ok());
    ASSERT_TRUE(ZVPartPropertySets::SetStandardProperties(**holder, holderTexts).ok());
    // The reference finds the part beside it in the design file.
    ZVDFDocTemplate docs;
    auto* ref = (*holder)->GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "#Bracket", "b");
    (*holder)->GetActiveLevel(true)->add_entity(ref);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), *part);

    // Loaded: the referenced part's texts, never the holder's; OK without a change stores nothing.
    ZVStandardPropertiesModel model(*ref);
    model.Load();
    EXPECT_EQ(model.values, own);
    ASSERT_TRUE(model.Apply());
    EXPECT_TRUE(ref->StandardOverrides().empty());

    // A changed slot is stored as its digit and the text; one set back to the part's text goes.
    model.values[6] = "brass";
    model.values[8] = "";
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(ref->StandardOverrides(), (Texts{"6brass", "8"}));
    EXPECT_TRUE(model.Record().empty()) << "the reference's page records no statement";
    model.Load();
    EXPECT_EQ(model.values, (Texts{"Bracket", "", "Ann", "", "", "3", "brass", "Acme", ""}));
    model.values[8] = own[8];
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(ref->StandardOverrides(), Texts{"6brass"});
    Texts stored;
    std::string created, saved;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(**part, stored, created, saved).ok());
    EXPECT_EQ(stored, own) << "the referenced part is unchanged";

    // A text with a control character is refused and the overrides stay.
    model.values[0] = std::string("bad\x01");
    EXPECT_FALSE(model.Apply());
    EXPECT_EQ(ref->StandardOverrides(), Texts{"6brass"});

    // Unloaded: the overrides alone over empty texts, and OK keeps them as they are.
    ref->SetReferencedPart("#Gone", true);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), nullptr);
    model.Load();
    EXPECT_EQ(model.values, (Texts{"", "", "", "", "", "", "brass", "", ""}));
    ASSERT_TRUE(model.Apply());
    EXPECT_EQ(ref->StandardOverrides(), Texts{"6brass"});
}

TEST_F(ZVPartPropertySetsTest, APartOutsideADesignFileHasNoPropertySets) {
    ZVPartDoc loose;
    std::vector<std::string> values = {"kept"};
    std::string created = "c", saved = "s";
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(loose, values, created, saved).ok());
    EXPECT_EQ(values, std::vector<std::string>{"kept"});
    EXPECT_EQ(created + saved, "cs");
    ASSERT_TRUE(ZVPartPropertySets::SetUserProperties(loose, {{"a", "b"}}).ok());
    std::map<std::string, std::string> user = {{"stale", "x"}};
    ASSERT_TRUE(ZVPartPropertySets::GetUserProperties(loose, user).ok());
    EXPECT_TRUE(user.empty());
}

TEST_F(ZVPartPropertySetsTest, AStoredPartWithoutSetsLeavesTheValuesAlone) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Plain", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    ASSERT_TRUE(file->SaveAs(Path("plain.zvd")).ok());
    std::vector<std::string> values = {"a", "b"};
    std::string created = "c", saved = "s";
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(**part, values, created, saved).ok());
    EXPECT_EQ(values, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(created + saved, "cs");
}
}  // namespace
