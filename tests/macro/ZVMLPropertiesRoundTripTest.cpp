// The file-properties pages' models and their statements: what applying records, and that the
// recording replayed into another design file stores the same texts, for the part and for the
// design file, awkward texts included; and the statements' refusals.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartPropertySets.h"
#include "app/documents/ZVPropertyModels.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLInterpreter.h"
#include "platform/storage/ZVCompoundFile.h"
#include "platform/storage/ZVPropertySetStorage.h"
#include "platform/storage/ZVPropertySet.h"
#include "platform/storage/ZVStorage.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Map = std::map<std::string, std::string>;
using Mode = ZVPropertyModels::Mode;

// Applies property texts through the page models, takes the statement that was recorded, replays
// it in a second design file and compares what both store. Each test builds its files with
// NewPart, and the pointer to the part is kept beside the file it was opened from, which has to
// stay alive while the part is used. Mode selects the part's own set or the design file's, and
// both are reached through the part. Standard and User read through a newly loaded model, so they
// show what was stored and not what the applying model still holds in its fields.
struct OpenPart {
    std::unique_ptr<ZVDesignFileDoc> file;
    ZVPartDoc* part = nullptr;
};

class PropertiesRoundTripTest : public ZVHeadlessFixture {
protected:
    // A function that returns a value cannot use ASSERT, so a failed open is only noted here and
    // leaves part null. Callers dereference it without a check.
    OpenPart NewPart(const std::string& name) {
        OpenPart p;
        p.file = ZVDesignFileDoc::OnNewDocument();
        auto opened = p.file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
        EXPECT_TRUE(opened.ok());
        p.part = opened.ok() ? *opened : nullptr;
        EXPECT_TRUE(p.file->SaveAs(dir / name).ok());
        return p;
    }
    // Gives "" when the run ended well, else "file:line: reason", with the name passed to RunText
    // as the file.
    std::string Replay(ZVPartDoc& part, const std::string& text) {
        ZVMLInterpreter interpreter(part);
        const ZVStatus run = interpreter.RunText(text, "props.zml");
        if (run.ok()) return "";
        return interpreter.ErrorFile() + ":" + std::to_string(interpreter.ErrorLine()) + ": " +
               interpreter.ErrorReason();
    }
    static std::vector<std::string> Standard(ZVPartDoc& part, Mode mode) {
        ZVStandardPropertiesModel m(part, mode);
        m.Load();
        return m.values;
    }
    // The map drops the order of the rows and would keep the first of two equal names, so
    // comparisons made with it are by name only.
    static Map User(ZVPartDoc& part, Mode mode) {
        ZVUserPropertiesModel m(part, mode);
        m.Load();
        return Map(m.rows.begin(), m.rows.end());
    }
};

}  // namespace

TEST_F(PropertiesRoundTripTest, TheStandardTextsRecordOneLineInSlotOrderAndReplay) {
    OpenPart original = NewPart("a.zvd");
    const std::string big(64 * 1024, 'x');
    // One text for each of the nine slots: a quote, backslashes, a tab, a line break, an empty
    // text, digits that must stay text, and 65536 characters in the last. The empty fifth slot
    // must be recorded as "" or the texts after it would move up by one.
    const std::vector<std::string> texts = {"Bracket \"A\"", "C:\\parts\\b", "Ann\tLee", "one\ntwo", "",
                                            "3",           "Steel",        "Acme",     big};
    for (const Mode mode : {Mode::Part, Mode::File}) {
        SCOPED_TRACE(mode == Mode::Part ? "part" : "design file");
        // Restarted for each mode, so that the text compared below holds this mode's statement
        // alone.
        StartRecording();
        ZVStandardPropertiesModel model(*original.part, mode);
        model.Load();
        model.values = texts;
        model.SetModified();
        ASSERT_TRUE(model.ApplyAndRecord());
        const std::string recorded = Recorded();
        const std::string keyword = mode == Mode::Part ? "SETSTDPROPPART " : "SETSTDPROPFILE ";
        // The line break inside the fourth text is written as an escape, which keeps the whole
        // statement on one line.
        EXPECT_EQ(recorded, keyword +
                                "\"Bracket \\\"A\\\"\", \"C:\\\\parts\\\\b\", \"Ann\\tLee\", \"one\\ntwo\", \"\", "
                                "\"3\", \"Steel\", \"Acme\", \"" +
                                big + "\"\n");
        EXPECT_EQ(Standard(*original.part, mode), texts);

        OpenPart replayed = NewPart("b.zvd");
        EXPECT_EQ(Replay(*replayed.part, recorded), "");
        EXPECT_EQ(Standard(*replayed.part, mode), texts);
        // The replayed file is new, so its other set must still be nine empty texts.
        EXPECT_EQ(Standard(*replayed.part, mode == Mode::Part ? Mode::File : Mode::Part),
                  std::vector<std::string>(9))
            << "the other set is left alone";
        EXPECT_TRUE(replayed.file->IsModified());
    }
}

TEST_F(PropertiesRoundTripTest, UserRowsRecordEveryPairAndStoreTheLastOfARepeatedName) {
    OpenPart original = NewPart("a.zvd");
    // Gives the first case something to remove: applying no rows has to clear "old", not leave it
    // standing.
    ZVUserPropertiesModel seed(*original.part, Mode::Part);
    seed.rows = {{"old", "1"}};
    ASSERT_TRUE(seed.Apply());

    struct Case {
        const char* what;
        std::vector<ZVUserPropertiesModel::Row> rows;
        std::string recorded;
        Map stored;
        std::size_t warnings;
    };
    // "cost" comes three times, as 12, 14 and 15. All four pairs are recorded in order, only 15 is
    // stored, and the two repeats give one warning because warnings go by name.
    const Case cases[] = {
        {"no rows", {}, "SETUSERPROPPART\n", {}, 0},
        {"a repeated name",
         {{"cost", "12"}, {"note", "a \"b\"\nc"}, {"cost", "14"}, {"cost", "15"}},
         "SETUSERPROPPART \"cost\", \"12\", \"note\", \"a \\\"b\\\"\\nc\", \"cost\", \"14\", \"cost\", \"15\"\n",
         {{"cost", "15"}, {"note", "a \"b\"\nc"}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        StartRecording();
        ZVUserPropertiesModel model(*original.part, Mode::Part);
        model.Load();
        model.rows = c.rows;
        ASSERT_TRUE(model.ApplyAndRecord());
        const std::string recorded = Recorded();
        EXPECT_EQ(recorded, c.recorded);
        EXPECT_EQ(User(*original.part, Mode::Part), c.stored);
        // Counted before the replay, so a box shown by the replay could not enter the number.
        EXPECT_EQ(boxes->Shown().size(), c.warnings) << "one warning per repeated name";

        OpenPart replayed = NewPart("b.zvd");
        // The replay has to replace the whole set, not merge into it. For the case without rows,
        // the bare keyword must remove "stale".
        ZVUserPropertiesModel stale(*replayed.part, Mode::Part);
        stale.rows = {{"stale", "x"}};
        ASSERT_TRUE(stale.Apply());
        EXPECT_EQ(Replay(*replayed.part, recorded), "");
        EXPECT_EQ(User(*replayed.part, Mode::Part), c.stored);
    }
}

TEST_F(PropertiesRoundTripTest, ControlCharactersAndBadStatementsAreRefusedAndChangeNothing) {
    OpenPart p = NewPart("a.zvd");
    ZVUserPropertiesModel seed(*p.part, Mode::File);
    seed.rows = {{"kept", "1"}};
    ASSERT_TRUE(seed.Apply());

    ZVUserPropertiesModel bell(*p.part, Mode::File);
    // The bell character is refused with one box, and the stored "1" under the same name must
    // survive.
    bell.rows = {{"kept", "ring\a"}};
    boxes->Clear();
    EXPECT_FALSE(bell.Apply());
    EXPECT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(User(*p.part, Mode::File), (Map{{"kept", "1"}}));

    struct Case {
        const char* statement;
        const char* reason;
    };
    // In turn: a name without its value, a raw control byte inside a text, eight texts for nine
    // slots, and a number where a text belongs.
    const Case cases[] = {
        {"SETUSERPROPFILE \"a\", \"1\", \"b\"\n", "names and values come in pairs"},
        {"SETUSERPROPFILE \"a\", \"1\x01\"\n", "control character"},
        {"SETSTDPROPFILE \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\"\n", "needs 9 arguments"},
        {"SETSTDPROPPART 1, \"2\", \"3\", \"4\", \"5\", \"6\", \"7\", \"8\", \"9\"\n", "a text expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const std::string error = Replay(*p.part, std::string("// props\n") + c.statement);
        EXPECT_NE(error.find("props.zml:2: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Checked after all four statements, so a partial write by one of them would show here.
    EXPECT_EQ(User(*p.part, Mode::File), (Map{{"kept", "1"}}));
    EXPECT_EQ(Standard(*p.part, Mode::Part), std::vector<std::string>(9));
}

TEST_F(PropertiesRoundTripTest, ADamagedSetIsReportedAndThePageStartsEmpty) {
    OpenPart p = NewPart("a.zvd");
    // Both sets are written first, so that each has a stream to cut short below.
    ZVStandardPropertiesModel seed(*p.part, Mode::File);
    seed.values = {"Title"};
    ASSERT_TRUE(seed.Apply());
    ZVUserPropertiesModel seedUser(*p.part, Mode::File);
    seedUser.rows = {{"a", "1"}};
    ASSERT_TRUE(seedUser.Apply());
    ZVStorage& root = p.file->File().Root();
    for (const ZVFormatId* id : {&ZVPropertySet::kSummaryInformation, &ZVPropertySet::kDocSummaryInformation}) {
        std::shared_ptr<ZVStream> stream = root.FindStream(ZVPropertySetStorage::StreamName(*id));
        ASSERT_NE(stream, nullptr);
        // Half of the bytes are dropped in the open file's own storage, so the loads below meet
        // the damage without a save or a reopen.
        stream->bytes.resize(stream->bytes.size() / 2);
    }
    boxes->Clear();
    ZVStandardPropertiesModel standard(*p.part, Mode::File);
    // Old field values show that a failed Load empties the fields instead of leaving what was
    // there.
    standard.values = {"stale"};
    standard.created = "stale";
    standard.Load();
    EXPECT_EQ(standard.values, std::vector<std::string>(9));
    EXPECT_EQ(standard.created, "");
    ZVUserPropertiesModel user(*p.part, Mode::File);
    user.rows = {{"stale", "x"}};
    user.Load();
    EXPECT_TRUE(user.rows.empty());
    EXPECT_EQ(boxes->Shown().size(), 2u) << "each damaged set is reported";
}

// Ten thousand user rows are stored, read back and recorded in one statement that replays.
TEST_F(PropertiesRoundTripTest, TenThousandUserRowsStayUsable) {
    OpenPart original = NewPart("a.zvd");
    ZVUserPropertiesModel model(*original.part, Mode::File);
    Map expected;
    // The names all differ, so no row replaces another. The values run from "value 0" to "value
    // 69993", which ties each to its own row.
    for (int i = 0; i < 10000; ++i) {
        const std::string name = "Row " + std::to_string(i);
        model.rows.push_back({name, "value " + std::to_string(i * 7)});
        expected[name] = "value " + std::to_string(i * 7);
    }
    StartRecording();
    ASSERT_TRUE(model.ApplyAndRecord());
    const std::string recorded = Recorded();
    EXPECT_EQ(User(*original.part, Mode::File), expected);

    OpenPart replayed = NewPart("b.zvd");
    // A single statement carries 20000 texts here, a name and a value for each row.
    EXPECT_EQ(Replay(*replayed.part, recorded), "");
    EXPECT_EQ(User(*replayed.part, Mode::File), expected);
}
