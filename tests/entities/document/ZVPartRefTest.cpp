// The part reference's record, its attribute overrides, its lookups and the two forms of its path.
#include "tests/support/ZVPartFixture.h"

#include "core/ZVMath.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"
#include "tests/support/ZVPartLibrary.h"
#include "entities/locations/ZVEndEntLoc.h"
#include "entities/planes/ZVPlane.h"
#include "entities/solids/ZVShell.h"
#include "entities/object/ZVDoctorNode.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

// Exercises part references end to end: their stored attributes and text overrides, the file
// record and undo, path conversion, loading through a pluggable loader, unit scale, placement and
// display. The basic fixture builds references in its own document, and later fixtures derive from
// it to add a scripted loader, placement checks or a drawn part. Referenced parts are plain
// in-memory documents, attached either through a part library or through the loader that
// ZVPartRefLoader holds globally. Tests that swap that loader must put the previous one back
// before their own goes out of scope.
class ZVPartRefTest : public ZVPartTestFixture {
protected:
    // The reference is made in the fixture's store and then handed to Add, which puts it into the
    // document. Tests that need a reference belonging to no part call create alone and leave Add
    // for later.
    ZVPartRef* Ref(const std::string& path = "sub/a.zvd#P", const std::string& name = "bracket") {
        return Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), path, name));
    }
};

TEST_F(ZVPartRefTest, AFreshReferenceHasFixedRotationOnly) {
    ZVPartRef* r = Ref();
    EXPECT_TRUE(r->IsRotationFixed());
    EXPECT_FALSE(r->AllowsRelativePaths() || r->IsHidden() || r->IsSuppressed() || r->IsExploded() ||
                 r->HasExplodedOffset());
    ZVDoctorNode node(r);
    ASSERT_GT(node.Expand(), 0u);
    const int row = node.Find("Fixed Rot");
    ASSERT_GE(row, 0);
    EXPECT_EQ(node.Rows()[row].value, "1");
    EXPECT_EQ(r->Export(nullptr, 0, 0), -1) << "a reference has no export text";
}

TEST_F(ZVPartRefTest, AttributeValuesOverrideAndFlagsInheritOrOverride) {
    ZVPartRef* r = Ref();
    EXPECT_EQ(r->SetColor(255), 0);
    EXPECT_EQ(r->GetColorFlags(), 1) << "255 inherits";
    EXPECT_EQ(r->SetColor(5), 0);
    EXPECT_EQ(r->GetColor(), 5);
    EXPECT_EQ(r->GetColorFlags(), 2) << "a value overrides";

    struct Case {
        unsigned char given, stored;
    };
    // The cases share one reference, so each starts from the flag the case before it left. The
    // given 3 arrives while the flag is 1, so a stored 1 cannot tell "ignored" from "turned into
    // 1"; the pair of calls after the loop settles that by starting from 2.
    for (const Case c : {Case{0, 1}, Case{2, 2}, Case{1, 1}, Case{3, 1}, Case{7, 1}}) {
        r->SetPenFlags(c.given);
        EXPECT_EQ(r->GetPenFlags(), c.stored) << "pen flags " << int(c.given);
    }
    r->SetPenFlags(2);
    r->SetPenFlags(3);
    EXPECT_EQ(r->GetPenFlags(), 2) << "3 leaves the flag as it was";
}

// What is drawn through a reference takes the fields the reference overrides and, while it is
// highlighted, its highlight; fields it inherits stay as they were.
TEST_F(ZVPartRefTest, DrawingThroughAReferenceTakesItsOverridesAndHighlight) {
    ZVPartRef* r = Ref();
    ASSERT_EQ(r->SetColor(5), 0);
    ASSERT_EQ(r->SetWidth(7), 0);
    ASSERT_EQ(r->SetStyle(255), 0);
    // The second number is the style: SetStyle(255) makes the reference inherit it, so the 2 must
    // come through, while colour and width are replaced by 5 and 7.
    ZVBasicAttrib normal{1, 2, 3, 4}, highlighted;
    r->GetNetHighlightedAttrib(normal, highlighted);
    EXPECT_EQ(normal.colour, 5);
    EXPECT_EQ(normal.width, 7);
    EXPECT_EQ(normal.style, 2) << "an inherited style is left";
    EXPECT_EQ(highlighted.colour, ZVBasicAttrib::kUnset) << "not highlighted";

    r->Highlight(66, false, 5);
    // Starting again from unset values shows that the colour override is still written to the
    // normal attributes during a highlight. The highlight's 66 and 5 go to the second argument and
    // do not replace the normal colour.
    normal = ZVBasicAttrib{};
    r->GetNetHighlightedAttrib(normal, highlighted);
    EXPECT_EQ(highlighted.colour, 66);
    EXPECT_EQ(highlighted.width, 5);
    EXPECT_EQ(normal.colour, 5);
    r->Unhighlight(false);
}

TEST_F(ZVPartRefTest, UserPropertyOverridesStoreOnlyWhatDiffersFromTheOneBaseline) {
    using Map = std::map<std::string, std::string>;
    const Map part{{"Material", "steel"}, {"Finish", "none"}};
    struct Case {
        const char* what;
        Map values;
        std::vector<std::string> stored;
    };
    // An override is kept as name=value. The value "7=b" holds an equals sign of its own, so the
    // stored "Lot=7=b" reads back correctly only if it is split at the first one. The empty "Lot"
    // is stored too, because a name missing from the baseline differs from one whose value is
    // empty.
    const Case cases[] = {
        {"equal to the part's values", part, {}},
        {"one value changed", {{"Material", "brass"}, {"Finish", "none"}}, {"Material=brass"}},
        {"a name the part lacks", {{"Material", "steel"}, {"Finish", "none"}, {"Lot", "7=b"}}, {"Lot=7=b"}},
        {"an empty value the part lacks", {{"Material", "steel"}, {"Finish", "none"}, {"Lot", ""}}, {"Lot="}},
    };
    ZVPartRef* r = Ref();
    // One reference runs through all the cases, so each call must replace the overrides of the one
    // before: after "Material=brass" the next case has to leave "Lot=7=b" alone in the list.
    for (const Case& c : cases) {
        r->SetUserProperties(c.values, part);
        EXPECT_EQ(r->UserOverrides(), c.stored) << c.what;
        // Read back against the same baseline, the values come back as given.
        Map expected = part;
        for (const auto& [name, value] : c.values) expected[name] = value;
        EXPECT_EQ(r->GetUserProperties(part), expected) << c.what;
    }

    // Unloaded, the baseline is empty: only the overrides show, and setting what is shown back
    // stores the same overrides, no spurious ones.
    r->SetUserProperties({{"Material", "brass"}, {"Finish", "none"}}, part);
    // With an empty baseline "Finish" disappears, since it equalled the part's value and was not
    // stored. Setting the shown map back must use that same empty baseline; compared with it,
    // brass is again a difference and the list stays "Material=brass".
    const Map shown = r->GetUserProperties({});
    EXPECT_EQ(shown, (Map{{"Material", "brass"}}));
    r->SetUserProperties(shown, {});
    EXPECT_EQ(r->UserOverrides(), std::vector<std::string>{"Material=brass"});

    // The overrides survive a file.
    const std::uint32_t id = r->GetID();
    doc.NoteState();
    ZVPartDoc again;
    ASSERT_TRUE(again.Open(doc.Save(g_encoding::binary)).ok());
    auto* read = dynamic_cast<ZVPartRef*>(again.GetDatabase()->entity_lookup(id));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetUserProperties(part), (Map{{"Material", "brass"}, {"Finish", "none"}}));
}

TEST_F(ZVPartRefTest, AStandardTextOverrideSetsItsSlotAndKeepsNineSlots) {
    using Texts = std::vector<std::string>;
    const Texts part = {"Bracket", "", "Ann", "", "", "", "steel", "", ""};
    ZVPartRef* r = Ref();
    Texts changed = part;
    changed[3] = "Text";
    r->SetStandardProperties(changed, part);
    // The stored form is the slot's index followed directly by its text: slot 3 with "Text"
    // becomes "3Text". With nine slots, 0 to 8, one digit is enough and no separator is needed.
    EXPECT_EQ(r->StandardOverrides(), Texts{"3Text"});
    const Texts shown = r->GetStandardProperties(part);
    ASSERT_EQ(shown.size(), 9u);
    EXPECT_EQ(shown, changed);
    // Against no part at all (not loaded): nine slots, the override alone filled.
    EXPECT_EQ(r->GetStandardProperties({}), (Texts{"", "", "", "Text", "", "", "", "", ""}));
}

TEST_F(ZVPartRefTest, UndoKeepsTheLiveBoxAndAFileRestoresIt) {
    // Quotes, blanks and # in the name are there for the text encoding, which writes strings
    // between quotes, and the # must not be mistaken for the one that divides file from part in
    // the path.
    ZVPartRef* r = Ref("file:/w/a.zvd#P", "with \"quotes\" # and #");
    r->SetBox(ZVCoord(-1, -2, -3), ZVCoord(4, 5, 6));
    r->SetColor(5);
    const std::uint32_t id = r->GetID();
    doc.NoteState();

    // An undo image leaves the box out: undoing a rename keeps the box of the moment.
    r->SetName("renamed");
    // The box changes in the same step as the name. Undo must bring back the old name yet leave
    // this box at 9, 9, 9, which shows that the two are treated differently in the undo image.
    r->SetBox(ZVCoord(0, 0, 0), ZVCoord(9, 9, 9));
    doc.NoteState();
    store().undo();
    EXPECT_EQ(r->GetName(), "with \"quotes\" # and #");
    EXPECT_EQ(r->GetBoxMax(), ZVCoord(9, 9, 9));
    // Redo brings back the rename, so the box and the name are set again by hand before the state
    // is noted. The file checks below then compare with the values from the start of the test.
    store().redo();
    r->SetBox(ZVCoord(-1, -2, -3), ZVCoord(4, 5, 6));
    r->SetName("with \"quotes\" # and #");
    doc.NoteState();

    for (const g_encoding encoding : {g_encoding::binary, g_encoding::text}) {
        ZVPartDoc again;
        ASSERT_TRUE(again.Open(doc.Save(encoding)).ok());
        auto* read = dynamic_cast<ZVPartRef*>(again.GetDatabase()->entity_lookup(id));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetName(), r->GetName());
        EXPECT_EQ(read->GetReferencedPart(), "file:/w/a.zvd#P");
        EXPECT_EQ(read->GetBoxMin(), ZVCoord(-1, -2, -3));
        EXPECT_EQ(read->GetBoxMax(), ZVCoord(4, 5, 6));
        EXPECT_TRUE(read->IsRotationFixed());
        EXPECT_EQ(read->GetColorFlags(), 2);
        EXPECT_EQ(read->GetPartRefDoc(), nullptr) << "a reference read from a file is not loaded";
    }
}

TEST_F(ZVPartRefTest, DamagedRecordsAreRefused) {
    ZVPartRef* r = Ref("a.zvd#P", "N");
    r->SetBox(ZVCoord(1, 1, 1), ZVCoord(2, 2, 2));
    // The line is written beside the reference so that the damaged records can point to an entity
    // that exists but is of the wrong type, which is a different failure from a pointer to
    // nothing.
    ZVLine* line = Line(ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    const std::string text = store().write({r, line}, g_encoding::text);
    // The record after the two strings: six flags, the exploded offset, the plane position, the
    // plane and the two locations, the rotation, two empty lists and the box.
    const auto record = [](const std::string& offset, const std::string& pointers,
                           const std::string& rotation, const std::string& lists, const std::string& box) {
        // The text must match the writer's output character for character, because the test finds
        // the record by searching for it. The sixth flag is 1 since a new reference has its
        // rotation fixed, and the plane position stays at zeros because none of the cases alters
        // it.
        return "\"N\" \"a.zvd#P\" 0 0 0 0 0 1 " + offset + " 0 0 0 " + pointers + " " + rotation + " " +
               lists + " " + box;
    };
    const std::string tail = record("0 0 0", "0 0 0", "0", "0 0", "1 1 1 2 2 2");
    const std::size_t at = text.find(tail);
    ASSERT_NE(at, std::string::npos) << text;
    {
        // This is the control: the same text, undamaged, has to read. Without it the refusals
        // below could come from a fault in the fixture and would prove nothing about the damage.
        ZVStore back;
        ASSERT_TRUE(back.read(text).ok()) << "the fixture itself reads";
    }
    const std::string lineId = std::to_string(line->serial());
    struct Case {
        const char* what;
        std::string record;
    };
    // Each record breaks one rule and keeps the rest valid, apart from the first, which ends at
    // its count. That count, 4000000000, still fits an unsigned 32-bit number, so it has to be
    // refused for what it claims rather than for how it is written. Non-finite numbers and
    // pointers to the wrong type must fail the whole read, not be quietly dropped.
    const Case cases[] = {
        {"a list count past the bytes left", record("0 0 0", "0 0 0", "0", "4000000000", "")},
        {"a rotation that is not a number", record("0 0 0", "0 0 0", "nan", "0 0", "1 1 1 2 2 2")},
        {"an infinite box", record("0 0 0", "0 0 0", "0", "0 0", "1 1 1 inf 2 2")},
        {"an infinite exploded offset", record("-inf 0 0", "0 0 0", "0", "0 0", "1 1 1 2 2 2")},
        {"a line for the plane", record("0 0 0", lineId + " 0 0", "0", "0 0", "1 1 1 2 2 2")},
        {"a line for the position location",
         record("0 0 0", "0 " + lineId + " 0", "0", "0 0", "1 1 1 2 2 2")},
        {"a line for the rotation location", record("0 0 0", "0 0 " + lineId, "0", "0 0", "1 1 1 2 2 2")},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy of the good text. Replacing in the shared text would
        // pile one fault on another and make the saved position and length wrong.
        std::string damaged = text;
        damaged.replace(at, tail.size(), c.record);
        ZVStore back;
        EXPECT_FALSE(back.read(damaged).ok()) << c.what;
    }
}

TEST_F(ZVPartRefTest, LookupsAnswerSuppressedUnloadedAndCachedEntities) {
    ZVPartDoc other;
    ZVLevel* otherLevel = AddLevel(other, 1, "G");
    ZVLine* target =
        other.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    otherLevel->add_entity(target);
    const std::uint32_t id = target->GetID();

    ZVPartRef* r = Ref();
    // The result pointer starts out non-null on purpose, so the null check after the failed lookup
    // proves that the lookup cleared it and did not merely leave it alone.
    ZVEntity* out = target;
    EXPECT_EQ(r->GetRefEnt(id, out), ZVPartReference::NotLoaded);
    EXPECT_EQ(out, nullptr);
    ZVPartLibrary library;
    ASSERT_TRUE(library.Show(*r, other));
    ASSERT_EQ(r->GetRefEnt(id, out), ZVPartReference::Found);
    EXPECT_EQ(out, target);
    EXPECT_EQ(r->GetRefEnt(id + 1000, out), ZVPartReference::NoSuchEntity);

    // A deleted entity is not answered from the cache.
    other.GetGDoc().forget(target);
    // The lookup before this one found the entity, so an answer held in a cache would now point to
    // something the document has forgotten. It has to turn into NoSuchEntity with a null result.
    EXPECT_EQ(r->GetRefEnt(id, out), ZVPartReference::NoSuchEntity);
    EXPECT_EQ(out, nullptr);

    // The entity is already gone here, yet the answer is Suppressed and not NoSuchEntity:
    // suppression is decided before the part is searched.
    r->Suppress(true);
    EXPECT_EQ(r->GetRefEnt(id, out), ZVPartReference::Suppressed);
    EXPECT_EQ(out, nullptr);
    r->Suppress(false);
}

TEST(ZVPartRefPaths, StoredAndUserFormsConvertBothWays) {
    struct Case {
        const char* user;      // as typed
        const char* stored;    // UserToInternalPath
        const char* userBack;  // InternalToUserPath of the stored form
    };
    const Case cases[] = {
        {"C:\\dir\\a.zvd#P1", "file:///C|/dir/a.zvd#P1", "C:/dir/a.zvd#P1"},
        {"C:/dir/a.zvd#P:1", "file:///C|/dir/a.zvd#P:1", "C:/dir/a.zvd#P:1"},
        {"/w/a.zvd#P", "file:/w/a.zvd#P", "/w/a.zvd#P"},
        {"\\\\srv\\share\\a.zvd#P", "file://srv/share/a.zvd#P", "//srv/share/a.zvd#P"},
        {".\\sub\\a.zvd#P", ".\\sub\\a.zvd#P", "sub/a.zvd#P"},
        {"../up/a.zvd#P", "../up/a.zvd#P", "../up/a.zvd#P"},
        {"#P", "#P", "#P"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZVPartRef::UserToInternalPath(c.user), c.stored) << c.user;
        EXPECT_EQ(ZVPartRef::InternalToUserPath(c.stored), c.userBack) << c.user;
    }
    EXPECT_EQ(ZVPartRef::InternalToUserPath("file:///w/a.zvd#P"), "/w/a.zvd#P") << "a URL with an empty host";
    EXPECT_EQ(ZVPartRef::InternalToUserPath("file:"), "");
    EXPECT_FALSE(ZVPartRef::IsRelativePath("file:/w/a.zvd#P"));
    // A drive letter without a slash after it already makes the path count as not relative,
    // although no directory is named from the root.
    EXPECT_FALSE(ZVPartRef::IsRelativePath("C:a.zvd"));
    EXPECT_TRUE(ZVPartRef::IsRelativePath("a.zvd#P"));
}

TEST(ZVPartRefPaths, RelativePathsAreLexicalAndTheSameFileGivesThePartAlone) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(testing::TempDir()) / "zv-partref-paths";
    fs::create_directories(dir / "sub");
    const std::string doc = (dir / "asm.zvd").string();
    // The temporary stream is closed at the end of this statement, so the file exists on disk
    // before the link to it is made. Only this file and the link are created; the other names in
    // the cases exist as text alone.
    std::ofstream(doc) << "x";
    std::error_code ec;
    fs::create_symlink(dir / "asm.zvd", dir / "link.zvd", ec);

    struct Case {
        std::string document, referenced;
        bool made;
        std::string out;
    };
    // Neither "sub/a.zvd" nor "b.zvd" exists, so their results can only come from the text of the
    // paths: "sub/../b.zvd" shortens to "b.zvd". Pointing back to the document itself, directly,
    // through "./" or through the link, leaves just "#P". The expected path to "/elsewhere" is
    // computed because the depth of the temporary directory differs between machines. When either
    // side is relative, the call returns false and must not touch the output.
    const Case cases[] = {
        {doc, (dir / "sub/a.zvd").string() + "#P", true, "sub/a.zvd#P"},
        {doc, (dir / "sub/../b.zvd").string() + "#P", true, "b.zvd#P"},
        {doc, "/elsewhere/c.zvd#Q", true,
         fs::path("/elsewhere/c.zvd").lexically_relative(dir).generic_string() + "#Q"},
        {doc, doc + "#P", true, "#P"},
        {doc, (dir / "./asm.zvd").string() + "#P", true, "#P"},
        {doc, (dir / "link.zvd").string() + "#P", true, "#P"},
        {doc, (dir / "ASM.zvd").string() + "#P", true, "ASM.zvd#P"},
        {doc, "sub/a.zvd#P", false, "untouched"},
        {"asm.zvd", (dir / "a.zvd").string() + "#P", false, "untouched"},
    };
    for (const Case& c : cases) {
        std::string out = "untouched";
        EXPECT_EQ(ZVPartRef::BuildRelativePath(c.document, c.referenced, out), c.made) << c.referenced;
        EXPECT_EQ(out, c.out) << c.referenced;
    }
    // The loop uses EXPECT and not ASSERT, so a mismatch does not leave the test early and the
    // directory is still removed.
    fs::remove_all(dir);
}

}  // namespace

namespace {

TEST_F(ZVPartRefTest, TheScaleConvertsTheReferencedPartsUnits) {
    ZVPartRef* r = Ref();
    ZVPartLibrary library;
    EXPECT_EQ(r->GetScale(), 1.0) << "nothing loaded";
    struct Case {
        int shownUnits;
        double shownCustom;
        int holderUnits;
        double holderCustom;
        double scale;
    };
    // Unit 0 is the inch, 1 the millimetre and 9 a custom unit measured in inches. The factor
    // turns the shown part's numbers into the holder's: one inch in a millimetre holder is 25.4,
    // and a custom unit of 2.0 in an inch holder is 2. The holder's units are set again in each
    // case because its document lives through the whole loop.
    const Case cases[] = {
        {0, 1.0, 1, 1.0, 25.4},      // an inch part in a millimetre part
        {1, 1.0, 0, 1.0, 1 / 25.4},  // and the other way
        {1, 1.0, 1, 1.0, 1.0},
        {9, 2.0, 0, 1.0, 2.0},  // a custom unit of two inches
        // A custom scale of 0 or one that is no number is refused by the part, and would give no
        // conversion anyway: the factor stays 1.
        {9, 0.0, 0, 1.0, 1.0},
        {9, std::nan(""), 0, 1.0, 1.0},
        {9, INFINITY, 0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        ZVPartDoc shown;
        (void)shown.GetDatabase()->SetUnits(static_cast<unsigned char>(c.shownUnits));
        (void)shown.GetDatabase()->SetUnitScale(c.shownCustom);
        (void)doc.GetDatabase()->SetUnits(static_cast<unsigned char>(c.holderUnits));
        (void)doc.GetDatabase()->SetUnitScale(c.holderCustom);
        ASSERT_TRUE(library.Show(*r, shown));
        EXPECT_NEAR(r->GetScale(), c.scale, 1e-15) << c.shownUnits << " in " << c.holderUnits;
        // The conversion is also called directly, since the part turns a bad custom scale away
        // before GetScale can meet it. The factor starts at 1 and is passed by reference, so for
        // 0, NaN or infinity the expected 1 means that it was left unchanged.
        double factor = 1.0;
        ZVMath::UnitConversion(factor, static_cast<unsigned char>(c.shownUnits),
                               static_cast<unsigned char>(c.holderUnits), c.shownCustom, c.holderCustom);
        EXPECT_NEAR(factor, c.scale, 1e-15) << "the conversion itself, custom scale " << c.shownCustom;
    }
}

}  // namespace

namespace {

// Parts by file path, and the load-failed question's answers in turn.
class FakeLoader : public ZVPartRefLoader {
public:
    struct Answer {
        int result;
        std::string path;
    };
    // The documents are borrowed, not owned: the test that registers one must keep it alive for as
    // long as a reference may show it.
    std::map<std::string, ZVPartDoc*> parts;
    std::vector<Answer> answers;
    std::vector<std::string> asked, warnings, cycles;
    int opens = 0;

    // Every call is counted, failed ones included, so a count of 0 proves that no attempt was
    // made. The reason is filled in only when the file is unknown, and a null result is what tells
    // the caller that the open failed.
    ZVPartDoc* OpenPart(const std::string& file, const std::string&, ZVPartDoc&, std::string& why) override {
        ++opens;
        const auto it = parts.find(file);
        if (it == parts.end()) why = "not there";
        return it == parts.end() ? nullptr : it->second;
    }
    // Answers are used up in order, and the question is recorded before an answer is chosen. In
    // these tests 1 means a new path, 3 means abort and 5 means ignore. An empty list answers 5,
    // so a test that scripts nothing ignores the failure and does not loop on the question.
    int AskLoadFailed(const std::string& userPath, bool offerAbort, std::string& newPath, bool&) override {
        asked.push_back(userPath + (offerAbort ? " abort" : ""));
        if (answers.empty()) return 5;
        // A copy is taken because erasing the first element would leave a reference to it invalid
        // before its path and result are used.
        const Answer a = answers.front();
        answers.erase(answers.begin());
        newPath = a.path;
        return a.result;
    }
    void Warn(const std::string& text) override { warnings.push_back(text); }
    void TellCycle(const std::string& name) override { cycles.push_back(name); }
};

class ZVPartRefLoadTest : public ZVPartRefTest {
protected:
    // The loader is a single global pointer, so the one in place is remembered before the fake
    // goes in. The base fixture is set up first and the order is reversed on the way out.
    void SetUp() override {
        ZVPartRefTest::SetUp();
        previous = ZVPartRefLoader::Get();
        ZVPartRefLoader::Set(&loader);
    }
    void TearDown() override {
        // The fake is a member of the fixture and dies with it. Putting the previous loader back
        // here keeps the global pointer from outliving what it points to.
        ZVPartRefLoader::Set(previous);
        ZVPartRefTest::TearDown();
    }
    FakeLoader loader;
    ZVPartRefLoader* previous = nullptr;
    ZVPartDoc shown;
};

TEST_F(ZVPartRefLoadTest, TheLoadFailedQuestionRetriesAbortsOrIgnores) {
    loader.parts["/w/b.zvd"] = &shown;

    // A suppressed reference asks nothing and loads nothing.
    ZVPartRef* suppressed = Ref("file:/w/gone.zvd#P", "S");
    suppressed->Suppress(true);
    EXPECT_EQ(suppressed->LoadRefPart(true), 0);
    EXPECT_EQ(loader.opens, 0);

    // Abort, where offered, ends the load with 29 and leaves the reference unloaded.
    ZVPartRef* aborted = Ref("file:/w/gone.zvd#P", "A");
    // The argument true of LoadRefPart offers the abort, which the fake records as " abort" after
    // the path. The question shows the user form "/w/gone.zvd#P", not the stored "file:" form.
    loader.answers = {{3, ""}};
    EXPECT_EQ(aborted->LoadRefPart(true), 29);
    EXPECT_EQ(aborted->GetPartRefDoc(), nullptr);
    EXPECT_EQ(loader.asked, std::vector<std::string>{"/w/gone.zvd#P abort"});

    // A new path given there is stored and loads; an answer of no known kind asks again.
    ZVPartRef* renamed = Ref("file:/w/gone.zvd#P", "R");
    loader.asked.clear();
    // Answer 2 is no known kind and carries no path, so the second question must name the same
    // missing file. Answer 1 then supplies a path in user form, which is converted before it is
    // stored: "/w/b.zvd#P" becomes "file:/w/b.zvd#P".
    loader.answers = {{2, ""}, {1, "/w/b.zvd#P"}};
    EXPECT_EQ(renamed->LoadRefPart(false), 0);
    EXPECT_EQ(renamed->GetPartRefDoc(), &shown);
    EXPECT_EQ(renamed->GetReferencedPart(), "file:/w/b.zvd#P");
    EXPECT_EQ(loader.asked, (std::vector<std::string>{"/w/gone.zvd#P", "/w/gone.zvd#P"}));

    // Ignore leaves it unloaded for this run without storing the suppressed flag, and asks once.
    ZVPartRef* ignored = Ref("file:/w/gone.zvd#P", "I");
    loader.asked.clear();
    // The script is empty by now, so the fake answers 5, ignore. The second load returns 0 without
    // a question, which means the reference remembers the answer for the session, apart from its
    // suppressed flag.
    EXPECT_EQ(ignored->LoadRefPart(true), 0);
    EXPECT_EQ(ignored->LoadRefPart(true), 0);
    EXPECT_EQ(loader.asked.size(), 1u);
    EXPECT_EQ(ignored->GetPartRefDoc(), nullptr);
    EXPECT_FALSE(ignored->IsSuppressed());
    EXPECT_TRUE(loader.warnings.empty()) << "the user answered: nothing more to tell";

    // A new path for a reference left missing is tried at once: replacing its file shows it.
    loader.asked.clear();
    // Giving a new path has to clear the remembered ignore; otherwise the next load would return 0
    // at once, as it did above, and the part would stay missing.
    ignored->SetReferencedPart("/w/b.zvd#P", false);
    EXPECT_EQ(ignored->LoadRefPart(true), 0);
    EXPECT_EQ(ignored->GetPartRefDoc(), &shown);
    EXPECT_TRUE(loader.asked.empty());
}

}  // namespace

namespace {

// A reference in no part yet, as the placing command's template is while its options are set,
// asks nothing and gives up nothing: once placed it loads.
TEST_F(ZVPartRefLoadTest, AReferenceInNoPartAsksNothingAndLoadsOncePlaced) {
    loader.parts["/w/b.zvd"] = &shown;
    // Create is called without Add, so the reference is in the store but in no part. The loader
    // does know the file, so the NotLoaded answer below comes from the missing owner and not from
    // a missing file.
    auto* loose = store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "file:/w/b.zvd#P", "L");
    EXPECT_EQ(loose->LoadRefPart(false), 0);
    ZVEntity* out = nullptr;
    EXPECT_EQ(loose->GetRefEnt(1, out), ZVPartReference::NotLoaded);
    EXPECT_TRUE(loader.asked.empty());
    EXPECT_TRUE(loader.warnings.empty());
    // Had the attempts above been remembered as a failure, in the way an ignored question is, the
    // load after this line would do nothing. Loading now proves that they left no trace.
    Add(loose);
    EXPECT_EQ(loose->LoadRefPart(false), 0);
    EXPECT_EQ(loose->GetPartRefDoc(), &shown);
    EXPECT_TRUE(loader.asked.empty());
}

TEST_F(ZVPartRefLoadTest, ALookupLoadsThePartOnceAndASuppressedReferenceLoadsNothing) {
    ZVLevel* shownLevel = AddLevel(shown, 1, "G");
    ZVLine* target =
        shown.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 0, 0));
    shownLevel->add_entity(target);
    loader.parts["/w/b.zvd"] = &shown;

    ZVPartRef* r = Ref("file:/w/b.zvd#P", "R");
    r->Suppress(true);
    ZVEntity* out = nullptr;
    EXPECT_EQ(r->GetRefEnt(target->GetID(), out), ZVPartReference::Suppressed);
    // While the reference is suppressed the lookup must answer without opening the file, so the
    // count is still 0. The two successful lookups that follow share a single open.
    EXPECT_EQ(loader.opens, 0);
    r->Suppress(false);
    EXPECT_EQ(r->GetRefEnt(target->GetID(), out), ZVPartReference::Found);
    EXPECT_EQ(out, target);
    EXPECT_EQ(r->GetRefEnt(target->GetID(), out), ZVPartReference::Found);
    EXPECT_EQ(loader.opens, 1);
}

}  // namespace

namespace {

// Parts that load their own references when first opened, as design files do.
class ChainLoader : public FakeLoader {
public:
    // Parts that have already had their own references loaded. It keeps a part reached a second
    // time from starting its loads over again.
    std::set<ZVPartDoc*> opened;
    ZVPartDoc* OpenPart(const std::string& file, const std::string& part, ZVPartDoc& from,
                        std::string& why) override {
        ZVPartDoc* doc = FakeLoader::OpenPart(file, part, from, why);
        // The part goes into the set before its references are loaded, and the order matters: that
        // load can come back to the same part, which must then be returned as it is instead of
        // recursing without end.
        if (doc && opened.insert(doc).second) (void)ZVPartRef::LoadPartRefs(*doc, false);
        return doc;
    }
};

TEST_F(ZVPartRefTest, ACycleDirectOrThroughFiftyPartsEndsUnloadedAndTold) {
    // Part i refers to part i + 1, and the last one refers back to part 0. Length 1 is a part that
    // refers to itself, 2 is a mutual pair, and 50 makes the loads nest deeply before the circle
    // closes.
    for (const int length : {1, 2, 50}) {
        SCOPED_TRACE(length);
        ChainLoader loader;
        ZVPartRefLoader* previous = ZVPartRefLoader::Get();
        ZVPartRefLoader::Set(&loader);
        std::vector<std::unique_ptr<ZVPartDoc>> parts;
        std::vector<ZVPartRef*> refs;
        for (int i = 0; i < length; ++i) {
            parts.push_back(std::make_unique<ZVPartDoc>());
            loader.parts["/w/" + std::to_string(i) + ".zvd"] = parts.back().get();
        }
        for (int i = 0; i < length; ++i) {
            ZVPartDoc& part = *parts[i];
            ZVLevel* l = AddLevel(part, 1, "G");
            ZVPartRef* ref = part.GetGDoc().create<ZVPartRef>(
                nullptr, ZVEntityAttrib(), ZVMatrix(),
                "file:/w/" + std::to_string((i + 1) % length) + ".zvd#P", "R");
            l->add_entity(ref);
            refs.push_back(ref);
        }
        // The first part is loaded by the direct call below and not through OpenPart, so it is
        // entered by hand. Otherwise the reference that closes the circle could start the first
        // part's loads a second time.
        loader.opened.insert(parts[0].get());
        EXPECT_EQ(ZVPartRef::LoadPartRefs(*parts[0], true), 0);
        // The reference that closes the circle stays unloaded, the others show their parts.
        EXPECT_EQ(refs.back()->GetPartRefDoc(), nullptr);
        // For length 1 this loop has nothing to check, as the only reference is the one that
        // closes the circle. For length 2 it checks that the first reference shows the second
        // part.
        for (int i = 0; i + 1 < length; ++i) EXPECT_EQ(refs[i]->GetPartRefDoc(), parts[i + 1].get()) << i;
        // Told once by name; no other path could mend it, so nothing is asked.
        EXPECT_EQ(loader.cycles, std::vector<std::string>{"R"});
        EXPECT_TRUE(loader.asked.empty());
        EXPECT_TRUE(loader.warnings.empty());
        EXPECT_TRUE(refs.back()->InCycle());
        // The loader is local to this pass, so the global pointer must be put back before the pass
        // ends. The checks above are all EXPECT, so a failure does not skip this line.
        ZVPartRefLoader::Set(previous);
    }
}

}  // namespace

namespace {

// The referenced part's points pass through the unit scale, then the exploded offset along the
// reference's axes, then its placement; an offset set while collapsed waits for the explode.
TEST_F(ZVPartRefTest, APartIsDrawnInTheHoldersUnitsAndExplodedAlongTheReferencesAxes) {
    ZVMatrix placed;
    // Rotation comes first and translation second, which leaves the origin at (10, 0, 0). In the
    // other order the quarter turn would carry the origin to (0, 10, 0).
    placed.Rotate(std::acos(-1.0) / 2, ZVCoord(0, 0, 1));
    placed.Translate(10, 0, 0);
    ZVPartRef* r = Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), placed, "a.zvd#P", "R"));
    ZVPartDoc inches;
    (void)inches.GetDatabase()->SetUnits(0);
    (void)doc.GetDatabase()->SetUnits(1);
    ZVPartLibrary library;
    ASSERT_TRUE(library.Show(*r, inches));
    ASSERT_DOUBLE_EQ(r->GetScale(), 25.4);

    const auto world = [&](ZVCoord p) {
        r->ToWorld(p);
        return p;
    };
    const auto expectNear = [](const ZVCoord& got, const ZVCoord& want) {
        EXPECT_NEAR(got.x(), want.x(), 1e-9);
        EXPECT_NEAR(got.y(), want.y(), 1e-9);
        EXPECT_NEAR(got.z(), want.z(), 1e-9);
    };
    // The point (1, 0, 0) in inches becomes (25.4, 0, 0) in millimetres, the quarter turn makes it
    // (0, 25.4, 0), and the translation brings it to (10, 25.4, 0).
    expectNear(world(ZVCoord(1, 0, 0)), ZVCoord(10, 25.4, 0));

    // The position is given in the world but kept as an offset in the reference's axes: (10, 3, 0)
    // less the origin (10, 0, 0) is (0, 3, 0), and turning that back by a quarter gives (3, 0, 0).
    r->SetExplodedPos(ZVCoord(10, 3, 0));  // three along the reference's X axis
    EXPECT_TRUE(r->HasExplodedOffset());
    EXPECT_FALSE(r->IsExploded());
    expectNear(r->GetExplodedOffset(), ZVCoord(3, 0, 0));
    expectNear(world(ZVCoord(1, 0, 0)), ZVCoord(10, 25.4, 0));
    r->Explode(true);
    // The 3 is added after the scaling, so the result is 25.4 + 3 = 28.4. If the offset were
    // scaled as well, it would come to 25.4 + 76.2.
    expectNear(world(ZVCoord(1, 0, 0)), ZVCoord(10, 28.4, 0));
    expectNear(world(ZVCoord(0, 0, 0)), ZVCoord(10, 3, 0));

    // The way back gives the part's own numbers.
    ZVCoord back(10, 28.4, 0);
    r->FromWorld(back);
    expectNear(back, ZVCoord(1, 0, 0));
    ZVMatrix m;
    // The matrix form has to agree with the point form, so the same point sent through the matrix
    // must land on (10, 28.4, 0), with scale, offset and placement all included.
    r->ToWorld(m);
    ZVCoord viaMatrix(1, 0, 0);
    m.Multiply(viaMatrix);
    expectNear(viaMatrix, ZVCoord(10, 28.4, 0));
}

}  // namespace

namespace {

// Where the reference's origin and X axis are in the world, and the length of that axis.
struct Placed {
    ZVCoord origin;
    double angle, length, handedness;
};
Placed PlacedOf(const ZVPartRef& r) {
    ZVCoord o(0, 0, 0), x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // The qualified call goes to the base class, so it measures the reference's own placement. The
    // reference's own ToWorld would add the unit scale and the exploded offset, and the length
    // would no longer tell whether a transform had stretched the axes.
    for (ZVCoord* p : {&o, &x, &y, &z}) r.ZVEntity::ToWorld(*p);
    const ZVCoord dx = x - o, dy = y - o, dz = z - o;
    // This is the Z part of X cross Y, multiplied below by the Z of the third axis. The product is
    // positive for a right-handed frame, even one turned face down, where both factors are
    // negative, and negative for a mirrored one. It holds only while the third axis lies along the
    // world's Z, as it does in these tests.
    const double cross = dx.x() * dy.y() - dx.y() * dy.x();
    return {o, std::atan2(dx.y(), dx.x()), dx.Magnitude(), cross * dz.z()};
}

TEST_F(ZVPartRefTest, SetRotationWithoutAPlaneTurnsByTheDifference) {
    ZVMatrix m;
    m.Rotate(0.3, ZVCoord(0, 0, 1));
    m.Translate(5, 0, 0);
    ZVPartRef* r = Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), m, "a.zvd#P", "R"));
    // The stored angle is absolute, but the turn applied is the difference from the last one. From
    // 0.3 the reference goes to 0.8, then back by 0.3 to 0.5, and the repeated 0.2 must change
    // nothing. The origin stays where it is throughout.
    for (const double angle : {0.5, 0.2, 0.2}) {
        SCOPED_TRACE(angle);
        r->SetRotation(angle);
        EXPECT_NEAR(PlacedOf(*r).angle, 0.3 + angle, 1e-12) << "the first turn stays; the stored angle adds";
        EXPECT_EQ(r->GetRotation(), angle);
        EXPECT_TRUE(r->IsRotationFixed());
        EXPECT_NEAR((PlacedOf(*r).origin - ZVCoord(5, 0, 0)).Magnitude(), 0, 1e-12);
    }
}

TEST_F(ZVPartRefTest, ATransformMovesAndTurnsTheReferenceButNeverScalesOrMirrorsIt) {
    const double pi = std::acos(-1.0);
    ZVMatrix doubled;
    doubled.SetScale(2.0);
    const double flip[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    struct Case {
        const char* what;
        ZVS::XFormType type;
        ZVMatrix world;
        int result;
        ZVCoord origin;
        double angle;
    };
    // A refused transform returns 39 and must leave the placement as it was. The scale doubles the
    // origin from 5 to 10 but not the axes. The mirror sends the origin to -5 and the X axis (cos
    // 0.3, sin 0.3) to (-cos 0.3, sin 0.3), which is the angle pi - 0.3.
    const Case cases[] = {
        {"a scale as a rigid transform is refused", ZVS::Rigid, doubled, 39, {5, 0, 0}, 0.3},
        {"a scale moves the origin only", ZVS::Scale, doubled, 0, {10, 0, 0}, 0.3},
        {"a mirror turns the X axis over, the part stays unmirrored", ZVS::Mirror, ZVMatrix(flip), 0,
         {-5, 0, 0}, pi - 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMatrix m;
        m.Rotate(0.3, ZVCoord(0, 0, 1));
        m.Translate(5, 0, 0);
        ZVPartRef* r = Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), m, "a.zvd#P", "R"));
        EXPECT_EQ(r->XForm(c.world, c.type, nullptr, nullptr), c.result);
        const Placed p = PlacedOf(*r);
        EXPECT_NEAR((p.origin - c.origin).Magnitude(), 0, 1e-9);
        EXPECT_NEAR(p.angle, c.angle, 1e-9);
        EXPECT_NEAR(p.length, 1.0, 1e-9);
        // A mirror applied as it stands would give a negative product here, so a positive one
        // shows that the frame was made right-handed again.
        EXPECT_GT(p.handedness, 0);
    }
}

}  // namespace

namespace {

class ZVPartRefPlaceTest : public ZVPartRefTest {
protected:
    ZVPartRef* At(const ZVMatrix& m = ZVMatrix()) {
        return Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), m, "a.zvd#P", "R"));
    }
    static void ExpectAt(const ZVPartRef& r, const ZVCoord& origin, double angle) {
        const Placed p = PlacedOf(r);
        EXPECT_NEAR((p.origin - origin).Magnitude(), 0, 1e-9);
        // Angles from atan2 lie within half a turn either side of zero, so an equal direction may
        // differ from the expected number by a whole turn. The remainder removes whole turns
        // before the comparison.
        EXPECT_NEAR(std::remainder(p.angle - angle, 2 * std::acos(-1.0)), 0, 1e-9);
        EXPECT_NEAR(p.length, 1.0, 1e-9);
    }
};

TEST_F(ZVPartRefPlaceTest, APlainPositionMovesOnceAndAnAssociativeOneKeptFollowsItsEntity) {
    struct Case {
        const char* what;
        bool associative, keep;
        ZVCoord placed, afterLineMoved;
        bool kept;
    };
    // Keeping takes both an associative location and the keep argument. A plain point has nothing
    // to follow, so it is dropped even when keep is true, and an associative one without keep is
    // read once and let go.
    const Case cases[] = {
        {"a plain point is used once", false, true, {3, 4, 0}, {3, 4, 0}, false},
        {"an associative end kept follows the line", true, true, {1, 2, 0}, {7, 8, 0}, true},
        {"an associative end not kept is used once", true, false, {1, 2, 0}, {1, 2, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLine* line = Line(ZVCoord(1, 2, 0), ZVCoord(5, 2, 0));
        ZVPartRef* r = At();
        ZVLocation* at = c.associative ? static_cast<ZVLocation*>(store().create<ZVEndEntLoc>(E(line), true, 1, nullptr, nullptr))
                                       : store().create<ZVLocation>(ZVCoord(3, 4, 0), nullptr, nullptr);
        r->SetPositionLoc(at, c.keep);
        doc.NoteState();
        ExpectAt(*r, c.placed, 0);
        EXPECT_EQ(r->GetPositionLoc() != nullptr, c.kept);
        // Moving the start of the line tells the cases apart: only the kept location takes the
        // reference along to (7, 8, 0), while the other two stay where they were first placed.
        line->SetStart(ZVCoord(7, 8, 0));
        doc.NoteState();
        ExpectAt(*r, c.afterLineMoved, 0);
    }
}

TEST_F(ZVPartRefPlaceTest, APlainRotationTurnsTheXAxisOnceAndFixesTheAngle) {
    ZVMatrix m;
    m.Translate(2, 0, 0);
    ZVPartRef* r = At(m);
    // The X axis is turned towards the point: from the origin (2, 0, 0) to (2, 5, 0) the direction
    // is (0, 5, 0), a quarter turn. Although keep is true, a plain point cannot be followed, so
    // only the resulting angle is stored.
    r->SetRotationLoc(store().create<ZVLocation>(ZVCoord(2, 5, 0), nullptr, nullptr), true);
    const double quarter = std::acos(-1.0) / 2;
    ExpectAt(*r, ZVCoord(2, 0, 0), quarter);
    EXPECT_TRUE(r->IsRotationFixed());
    EXPECT_EQ(r->GetRotationLoc(), nullptr);
    EXPECT_NEAR(r->GetRotation(), quarter, 1e-12);
}

TEST_F(ZVPartRefPlaceTest, OnAPlaneTheRotationIsThePlanesAxesTurnedByTheAngle) {
    ZVMatrix axes;
    axes.Rotate(0.4, ZVCoord(0, 0, 1));
    axes.Translate(2, 1, 0);
    ZVPlane* plane = store().create<ZVPlane>(axes);
    // The starting placement differs from the plane in both turn and origin, so the checks after
    // SetPlane show that the plane's axes replace it and are not combined with it.
    ZVMatrix elsewhere;
    elsewhere.Rotate(1.0, ZVCoord(0, 0, 1));
    elsewhere.Translate(9, 9, 0);
    ZVPartRef* r = At(elsewhere);
    r->SetPlane(plane, true);
    EXPECT_EQ(r->GetPlane(), plane);
    ExpectAt(*r, ZVCoord(2, 1, 0), 0.4);
    // On a plane each angle counts from the plane's axes and not from the reference's earlier
    // turn. Setting 0.5 twice gives 0.9 both times, and 0.1 then gives 0.5, the angle that the
    // position check below still expects.
    for (const double angle : {0.5, 0.5, 0.1}) {
        SCOPED_TRACE(angle);
        r->SetRotation(angle);
        ExpectAt(*r, ZVCoord(2, 1, 0), 0.4 + angle);
    }
    // A position on the plane is kept as a plane position.
    r->SetPositionLoc(store().create<ZVLocation>(ZVCoord(2, 4, 0), nullptr, nullptr), false);
    ExpectAt(*r, ZVCoord(2, 4, 0), 0.5);
    // The plane's origin is (2, 1, 0), so the new position lies (0, 3, 0) away from it in the
    // world. Turned back by the plane's 0.4 that is (3 sin 0.4, 3 cos 0.4), about (1.168, 2.763)
    // along the plane's own axes.
    ZVCoord onPlane(3 * std::sin(0.4), 3 * std::cos(0.4), 0);
    EXPECT_NEAR((r->GetPlanePosition() - onPlane).Magnitude(), 0, 1e-9);

    // Without keep, the plane places the reference once.
    ZVPartRef* once = At(elsewhere);
    once->SetPlane(plane, false);
    EXPECT_EQ(once->GetPlane(), nullptr);
    ExpectAt(*once, ZVCoord(2, 1, 0), 0.4);
}

}  // namespace

namespace {

class ZVPartRefDisplayTest : public ZVPartRefTest {
protected:
    void SetUp() override {
        ZVPartRefTest::SetUp();
        ZVLevel* l = AddLevel(inches, 1, "G");
        l->add_entity(inches.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(1, 2, 0)));
        (void)inches.GetDatabase()->SetUnits(0);
        (void)doc.GetDatabase()->SetUnits(1);
        ref = Add(store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "a.zvd#P", "R"));
        library.Put("a.zvd", inches);
        // The part is registered and loaded before anything is drawn, and its units are set before
        // that, so the first display already has the part to include and the scale 25.4. The
        // ASSERT ends SetUp when the load fails.
        ASSERT_EQ(ref->LoadRefPart(false), 0);
        ASSERT_EQ(ref->GetPartRefDoc(), &inches);
        doc.NoteState();
        OpenRoot();
        doc.GetDatabase()->AddToHDB(false);
    }
    // The reference's named subsegment in its normal display.
    long Sub(const char* name) const {
        ZVGraphicsDB& g = ZVDisplayDB::Get();
        for (const ZVGContent& c : g.ShowContents(ref->GetSegmentKey(false), "segments"))
            if (c.kind == ZVGKeyKind::Segment && g.ShowSegmentName(c.key) == name) return c.key;
        // The result is 0 when the display has no subsegment of that name. The helpers below pass
        // the key straight on, so they are meant for names the reference's display contains.
        return 0;
    }
    std::size_t Includes(const char* name) const {
        std::size_t n = 0;
        for (const ZVGContent& c : ZVDisplayDB::Get().ShowContents(Sub(name), "includes"))
            n += c.kind == ZVGKeyKind::Include;
        return n;
    }
    std::uint32_t Visible(const char* name) const { return ZVDisplayDB::Get().NetRendition(Sub(name))->visibility; }
    std::uint32_t Selectable(const char* name) const {
        return ZVDisplayDB::Get().NetRendition(Sub(name))->selectability;
    }

    ZVPartLibrary library;
    ZVPartDoc inches;
    ZVPartRef* ref = nullptr;
};

TEST_F(ZVPartRefDisplayTest, TheIncludedPartIsDrawnInTheHoldersUnits) {
    ASSERT_NE(ref->GetSegmentKey(false), 0);
    // The part appears by inclusion: one include under "PartRef", not a copy of its lines. Its
    // line runs to (1, 2, 0) in inches, which gives the drawn box its corner at 25.4 and 50.8.
    EXPECT_EQ(Includes("PartRef"), 1u);
    const std::optional<ZVGBox> box = ZVDisplayDB::Get().Extents(Sub("PartRef"));
    ASSERT_TRUE(box && !box->Empty());
    EXPECT_NEAR(box->max[0], 25.4, 1e-4);
    EXPECT_NEAR(box->max[1], 50.8, 1e-4);
    EXPECT_NE(Visible("PartRef") & zvg::kLineBit, 0u);
    EXPECT_EQ(Visible("HiddenBoundingBox") & zvg::kGeometryBits, 0u);
    EXPECT_EQ(Visible("SuppressedBoundingBox") & zvg::kGeometryBits, 0u);

    // The stored box is the part's as soon as it is drawn, so that a save keeps where it was.
    EXPECT_EQ(ref->GetBoxMin(), ZVCoord(0, 0, 0));
    EXPECT_NEAR(ref->GetBoxMax().x(), 25.4, 1e-4);
    EXPECT_NEAR(ref->GetBoxMax().y(), 50.8, 1e-4);
    {
        ZVPartDoc again;
        ASSERT_TRUE(again.Open(doc.Save(g_encoding::binary)).ok());
        auto* read = dynamic_cast<ZVPartRef*>(again.GetDatabase()->entity_lookup(ref->GetID()));
        ASSERT_TRUE(read);
        EXPECT_NEAR(read->GetBoxMax().y(), 50.8, 1e-4);
    }

    // Either part's units changing redraws the part at the new scale.
    struct Case {
        ZVPartDoc* part;
        unsigned char units;
        double x;
    };
    // The changes build on each other, starting from an inch part in a millimetre holder. The
    // holder goes to inches, scale 1; the part goes to millimetres, scale 1/25.4; then the holder
    // goes to millimetres, scale 1 again. As the line is 1 long in X, the drawn extent equals the
    // scale.
    for (const Case c : {Case{&doc, 0, 1.0}, Case{&inches, 1, 1 / 25.4}, Case{&doc, 1, 1.0}}) {
        (void)c.part->GetDatabase()->SetUnits(c.units);
        // There is no NoteState between the change of units and this reading, so the redraw has to
        // follow from SetUnits itself.
        const std::optional<ZVGBox> scaled = ZVDisplayDB::Get().Extents(Sub("PartRef"));
        ASSERT_TRUE(scaled);
        EXPECT_NEAR(scaled->max[0], c.x, 1e-4);
    }
}

// A session shell of the referenced part is left out of the reference's display; a stored shell beside
// it shows. (The session shell lies far out, so the drawn box tells whether it was drawn.)
TEST_F(ZVPartRefDisplayTest, ASessionShellNeverShowsThroughTheReference) {
    ZVLevel* l = AddLevel(inches, 2, "Shells");
    const g_array<int> triangle{3, 0, 1, 2};
    l->add_entity(inches.GetGDoc().create<ZVShell>(nullptr, ZVEntityAttrib(), ZVMatrix(),
                                                   g_array<ZVCoord>{{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, triangle));
    const g_array<ZVCoord> far{{50, 50, 0}, {60, 50, 0}, {50, 60, 0}};
    l->add_entity(inches.GetGDoc().create<ZVShell>(ZVShell::Session{}, nullptr, ZVEntityAttrib(), ZVMatrix(), far,
                                                   triangle, nullptr, false));
    // Either part's units changing draws the reference again, now with the shells' level.
    (void)inches.GetDatabase()->SetUnits(1);
    (void)inches.GetDatabase()->SetUnits(0);
    // The stored shell reaches 3 in X and Y, further than the line's 1 and 2, so a corner at 76.2
    // both ways shows that it was drawn. The session shell reaches 60 and would have pushed the
    // corner to 1524.
    const std::optional<ZVGBox> box = ZVDisplayDB::Get().Extents(Sub("PartRef"));
    ASSERT_TRUE(box && !box->Empty());
    EXPECT_NEAR(box->max[0], 3 * 25.4, 1e-4) << "the stored shell is drawn";
    EXPECT_NEAR(box->max[1], 3 * 25.4, 1e-4) << "the session shell is not";
}

TEST_F(ZVPartRefDisplayTest, HiddenShowsThePartsBoxByHardEdgesAndSuppressedItsStoredBox) {
    ref->Hide(true);
    doc.NoteState();
    EXPECT_EQ(Visible("PartRef") & zvg::kGeometryBits, 0u);
    EXPECT_EQ(Visible("HiddenBoundingBox") & (zvg::kFaceBit | zvg::kLineBit), 0u);
    EXPECT_NE(Visible("HiddenBoundingBox") & zvg::kHardEdgeBit, 0u);
    EXPECT_NE(Selectable("HiddenBoundingBox") & zvg::kEdgeBit, 0u);
    // The hidden form includes the part as well; only what is visible of it differs, so hiding
    // changes visibility and does not drop the part.
    EXPECT_EQ(Includes("HiddenBoundingBox"), 1u);

    // Hiding is taken off before suppressing, so what is seen next comes from suppression alone
    // and not from the two states together.
    ref->Hide(false);
    ref->Suppress(true);
    doc.NoteState();
    EXPECT_EQ(Includes("PartRef"), 0u) << "a suppressed reference stops drawing its part";
    EXPECT_NEAR(ref->GetBoxMax().x(), 25.4, 1e-4) << "the part's last box, in the holder's units";
    EXPECT_NEAR(ref->GetBoxMax().y(), 50.8, 1e-4);
    EXPECT_NE(Visible("SuppressedBoundingBox") & zvg::kEdgeBit, 0u);
    EXPECT_NE(Selectable("SuppressedBoundingBox") & zvg::kEdgeBit, 0u);
    // Nothing is included any more, so this box can only be drawn from the corners stored with the
    // reference. Its extent of 25.4 shows that the last drawn size was kept.
    const std::optional<ZVGBox> box = ZVDisplayDB::Get().Extents(Sub("SuppressedBoundingBox"));
    ASSERT_TRUE(box && !box->Empty());
    EXPECT_NEAR(box->max[0], 25.4, 1e-4);

    ref->Suppress(false);
    doc.NoteState();
    EXPECT_EQ(Includes("PartRef"), 1u) << "restored, it draws its part again";
    EXPECT_EQ(Visible("SuppressedBoundingBox") & zvg::kGeometryBits, 0u);
}

TEST_F(ZVPartRefDisplayTest, OverriddenAttributesAreHandedToTheDrawingCallback) {
    ref->SetColor(5);
    ref->SetPen(3);
    // The overrides are read from the display only after the state has been noted, both here and
    // when the colour goes back to inheriting.
    doc.NoteState();
    // The net rendition is a value: keep its own copy of the indices, not a reference into it.
    const auto indices = ZVDisplayDB::Get().NetRendition(ref->GetSegmentKey(false))->userIndices;
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices->at(17).AsInt(), 6) << "colour + 1";
    EXPECT_EQ(indices->at(18).AsInt(), 3);
    EXPECT_FALSE(indices->contains(19)) << "style inherits";
    EXPECT_FALSE(indices->contains(20));
    ref->SetColor(255);
    doc.NoteState();
    const auto after = ZVDisplayDB::Get().NetRendition(ref->GetSegmentKey(false))->userIndices;
    // The indices are optional, so a missing set also counts as having no colour. The first half
    // of the test insists that the set is present, because there the two overrides must be found
    // in it.
    EXPECT_FALSE(after && after->contains(17)) << "an inherited colour leaves the index";
}

}  // namespace
