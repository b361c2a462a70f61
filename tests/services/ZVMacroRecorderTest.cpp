/*
 * Checks the helpers that build and split macro text, then the recorder that writes such text to a
 * file. The helper tests compare strings directly: numbers with fixed decimals, escaped literals,
 * and statements split into arguments. The recorder tests run on a fixture whose host supplies the
 * catalog texts used as comments in the recording, and most compare the whole file after the
 * recording has ended. ZVWinApp holds static state, so it is reset around the tests that use it.
 */
#include "services/ZVMacroRecorder.h"

#include "services/ZVLanguageCatalog.h"
#include "services/ZVMacroText.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVScratchFolder.h"
#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(ZVMacroText, NumbersUseTheExportPrecisionAndAPointAlways) {
    ZVWinApp::Reset();
    struct Case {
        double value;
        int precision;
        int exportPrecision;
        const char* want;
    };
    // -0.125 is exact in binary, so rounding it to two places is a true tie and goes to the even
    // digit, -0.12.
    const Case cases[] = {
        {1.5, 0, 10, "1.5000000000"}, {1.5, 3, 10, "1.500"},    {-0.125, 2, 10, "-0.12"},
        {2.0 / 3.0, 0, 4, "0.6667"},  {1e6, 0, 1, "1000000.0"},
    };
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed, a decimal comma must not leak in
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        ZVWinApp::s_nExportPrecision = c.exportPrecision;
        EXPECT_EQ(FormatMacroNumber(c.value, c.precision), c.want);
    }
    // The locale belongs to the whole process. The loop uses EXPECT and not ASSERT, so a failed
    // case still gets here and later tests don't inherit the decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    ZVWinApp::Reset();
}

TEST(ZVMacroText, EscapingKeepsUserTextInsideOneLiteral) {
    struct Case {
        const char* in;
        const char* want;
    };
    // The last case carries quotes and line breaks around a command word. Unless both are escaped,
    // the literal would close early and NoteState would stand on a line of its own as a command.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\\\"b", "a\\\\\\\"b"},  // backslash then quote: two backslashes, a backslash and a quote
        {"two\nlines", "two\\nlines"},
        {"tab\there", "tab\\there"},
        {"\"\nNoteState\n\"", "\\\"\\nNoteState\\n\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(EscapeMacroString(c.in), c.want);
    }
}

TEST(ZVMacroText, ArgumentsSplitAtCommasOutsideQuotesAndBrackets) {
    struct Case {
        const char* text;
        std::vector<std::string_view> want;
    };
    // Arguments come back trimmed, and empty ones are kept so that positions don't shift: ", , "
    // gives three. In "a ) , ( b, c" the stray bracket upsets the balance, so the first comma does
    // not split; the "(" restores it and the comma after b does.
    const Case cases[] = {
        {"a, b", {"a", "b"}},
        {"\"x,y\", 2", {"\"x,y\"", "2"}},
        // Doubled quotes: two quoted texts in a row.
        {"\"say \"\"hi\"\", you\", 3", {"\"say \"\"hi\"\", you\"", "3"}},
        {"a, \"x\\\", y\", b", {"a", "\"x\\\", y\"", "b"}},  // an escaped quote does not close
        {"\"a\\\\\", b", {"\"a\\\\\"", "b"}},                // after an escaped backslash the quote closes
        {"f(1, 2), g[3, 4], {5, 6}", {"f(1, 2)", "g[3, 4]", "{5, 6}"}},
        {"((a, b), c), d", {"((a, b), c)", "d"}},
        {"", {""}},
        {" \t ", {""}},
        {", , ", {"", "", ""}},
        {"1, 2,", {"1", "2", ""}},
        {"\"open, 1, 2", {"\"open, 1, 2"}},  // an unterminated quote runs to the end
        {"a) , b", {"a) , b"}},              // a stray closing bracket: no split until balanced
        {"a ) , ( b, c", {"a ) , ( b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MacroArguments(c.text), c.want);
        const std::vector<std::size_t> commas = MacroArgumentCommas(c.text);
        // Both functions must agree on where to split: "1, 2," has two commas and therefore three
        // arguments, the last one empty.
        EXPECT_EQ(commas.size() + 1, c.want.size());
        for (const std::size_t at : commas) EXPECT_EQ(c.text[at], ',');
    }
}

TEST(ZVMacroText, AnEscapedTextStaysOneArgument) {
    // Each text could break a quoted argument in its own way. The one ending in a backslash, for
    // instance, would escape its closing quote if the backslash were not doubled.
    const std::string texts[] = {"plain", "a, b",   "ends in \\", "\"", "\\\"",
                                 "(",     "])}, x", "two\nlines", ""};
    std::string statement = "NOTE 1";
    // The command word is not split from its first argument, so "NOTE 1" counts as one piece.
    std::vector<std::string> want = {"NOTE 1"};
    for (const std::string& t : texts) {
        want.push_back("\"" + EscapeMacroString(t) + "\"");
        statement += ", " + want.back();
    }
    // The views point into statement, which must therefore outlive them; the comparison copies
    // them into strings.
    const std::vector<std::string_view> got = MacroArguments(statement);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end()), want);
}

TEST(ZVMacroText, TheScanPassesOverQuotedTexts) {
    // Only a and d lie outside quotes: the escaped quote before c does not close the first text,
    // and the quote after d opens one that runs over e to the end.
    const std::string_view text = "a\"b,\\\"c\"d\"e";
    ZVMacroTextScan scan(text);
    std::string outside;
    for (std::size_t i = scan.Next(); i != std::string_view::npos; i = scan.Next()) outside += text[i];
    EXPECT_EQ(outside, "ad");
    EXPECT_TRUE(scan.InQuote()) << "the last quote is not closed";
    // Once the end is reached, a further call reports the end again.
    EXPECT_EQ(scan.Next(), std::string_view::npos);
}

// dir is declared before host, so the host and any recorder it owns are destroyed while dir still
// exists.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZVWinApp::Reset();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        // The doubled backslash leaves \n for the catalog to decode. A recording uses just the
        // part before that break, "Pause or resume recording", as its comment.
        host.texts->Parse(
            "[texts]\n292 = Recording started\n293 = Recording stopped\n294 = Paused\n295 = Resumed\n"
            "43570 = Pause or resume recording\\nPause\n43572 = Record a macro\\nRecord\n");
    }
    void TearDown() override { ZVWinApp::Reset(); }
    ZVScratchFolder dir;
    ZVTestHost host;
};

TEST_F(RecorderTest, ARecordingHoldsExactlyWhatWasWrittenBetweenItsComments) {
    host.recorder = std::make_unique<ZVMacroRecorder>();
    ZVMacroRecorder& r = *ZVWinApp::Recorder();
    const std::string path = dir / "a.zml";
    ASSERT_TRUE(r.Start(path).ok());
    EXPECT_EQ(ZVWinApp::MacroWriteDesc(ZVMacroRecorder::kRecordCommand), 0);  // writes nothing
    // This writes the command's description; TogglePause below adds only "// Paused" or "//
    // Resumed".
    EXPECT_EQ(ZVWinApp::MacroWriteDesc(ZVMacroRecorder::kPauseCommand), 0);
    EXPECT_TRUE(r.TogglePause());
    EXPECT_TRUE(ZVWinApp::IsPaused());
    // A pause does not hold back MacroWrite: this line is expected in the file between the Paused
    // and Resumed comments.
    EXPECT_EQ(ZVWinApp::MacroWrite("$name = \"" + EscapeMacroString("say \"hi\"\nNoteState") + "\"\n\n"), 0);
    EXPECT_FALSE(r.TogglePause());
    // The line break turns into a space, since otherwise "lines" would leave the comment and stand
    // as a macro line.
    EXPECT_EQ(ZVWinApp::MacroWriteComment("two\nlines"), 0);
    EXPECT_EQ(ZVWinApp::MacroWrite("SCALE 1, " + FormatMacroNumber(0.5, 0) + "\n\n"), 0);
    r.Stop();
    EXPECT_FALSE(ZVWinApp::IsRecording());
    EXPECT_EQ(ZVWinApp::MacroWrite("lost"), -1);

    EXPECT_EQ(ZVScratchFolder::ReadFile(path),
              "// Recording started\n"
              "// Pause or resume recording\n"
              "// Paused\n"
              "$name = \"say \\\"hi\\\"\\nNoteState\"\n\n"
              "// Resumed\n"
              "// two lines\n"
              "SCALE 1, 0.5000000000\n\n"
              "// Recording stopped\n");
}

TEST_F(RecorderTest, LinesAreKeptWhenTheProgramEndsWhileRecording) {
    const std::string path = dir / "b.zml";
    {
        // The recorder goes out of scope without Stop. Its lines must still reach the file, but
        // without the closing "Recording stopped" comment.
        ZVMacroRecorder r;
        ASSERT_TRUE(r.Start(path).ok());
        EXPECT_EQ(r.Write("NoteState\n"), 0);
    }
    EXPECT_EQ(ZVScratchFolder::ReadFile(path), "// Recording started\nNoteState\n");
}

TEST_F(RecorderTest, AFileThatCannotBeCreatedLeavesTheRecorderOff) {
    ZVMacroRecorder r;
    const ZVStatus status = r.Start(dir / "no/such/folder/c.zml");
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(r.IsRecording());
    EXPECT_EQ(r.WriteComment("x"), -1);
    EXPECT_FALSE(r.TogglePause() && r.IsRecording());
}

TEST_F(RecorderTest, RecordCommandAsksForAFileStartsAndStopsAndPauseFollowsIt) {
    const ZVHeadlessMessageBoxes& boxes = host.boxes;
    ZVMacroRecorder r;
    std::optional<ZVMacroFileRequest> asked;
    const std::string path = dir / "c.zml";

    r.RecordCommand([&](const ZVMacroFileRequest& request) -> std::optional<std::string> {
        asked = request;
        return std::nullopt;  // Cancel
    });
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->folderKey, "Macro");
    EXPECT_EQ(asked->extension, "zml");
    EXPECT_FALSE(r.IsRecording());
    EXPECT_FALSE(r.PauseEnabled());

    r.RecordCommand(
        [&](const ZVMacroFileRequest&) { return std::optional<std::string>(dir / "no/such/c.zml"); });
    EXPECT_FALSE(r.IsRecording());
    // One box after two commands also shows that the cancelled request before it reported nothing.
    EXPECT_EQ(boxes.Shown().size(), 1u);  // the reason it could not be created

    r.RecordCommand([&](const ZVMacroFileRequest&) { return std::optional<std::string>(path); });
    EXPECT_TRUE(r.RecordChecked());
    EXPECT_EQ(r.IndicatorTextId(), 59141u);
    r.PauseCommand();
    EXPECT_TRUE(r.PauseChecked());
    EXPECT_EQ(r.IndicatorTextId(), 59145u);
    // While recording, the command stops without asking for a file, so no chooser is needed here.
    r.RecordCommand(nullptr);  // stops, and ends the pause
    EXPECT_FALSE(r.IsRecording());
    EXPECT_FALSE(r.IsPaused());
    EXPECT_FALSE(r.IndicatorLit());
    // Stopping during a pause goes straight from Paused to Recording stopped, with no Resumed in
    // between.
    EXPECT_EQ(ZVScratchFolder::ReadFile(path),
              "// Recording started\n// Pause or resume recording\n// Paused\n// Recording stopped\n");
}

// A recording that cannot reach the disk stops, and says so with the file's name and the reason,
// whether a write fails while recording or only the last one when it stops; a recording that
// was there before keeps its content.
TEST_F(RecorderTest, AFailingDiskStopsTheRecordingWithAMessage) {
    for (const bool failWhileRecording : {true, false}) {
        SCOPED_TRACE(failWhileRecording);
        // Both passes share the host, so the boxes of the first must go before the second is
        // counted.
        host.boxes.Clear();
        const std::string path = dir / "full.zml";
        ZVScratchFolder::WriteFile(path, "LINE 0, 0, 0, 1, 1, 1\n");
        ZVMacroRecorder r;
        ASSERT_TRUE(r.Start(path).ok());
        {
            // The fault is set up after Start, so creating the recording succeeds and just the
            // later writes meet the full disk.
            ZVReplacingFile::WriteFault full(0);
            if (failWhileRecording) {
                // A text this long fails within the call, giving -3 and ending the recording. The
                // short line in the other branch returns 0 and its failure shows up at Stop, so 0
                // does not mean the text is on disk.
                EXPECT_EQ(r.Write(std::string(100000, ' ') + "\n"), -3);
                EXPECT_FALSE(r.IsRecording());
            } else {
                EXPECT_EQ(r.Write("NoteState\n"), 0);
                r.Stop();
            }
        }
        ASSERT_EQ(host.boxes.Shown().size(), 1u);
        const std::string& text = host.boxes.Shown().front().text;
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("No space left on device"), std::string::npos) << text;
        // Start succeeded on this existing file, yet the old line is still there: a recording must
        // not touch the previous content until it can be completed.
        EXPECT_EQ(ZVScratchFolder::ReadFile(path), "LINE 0, 0, 0, 1, 1, 1\n");
    }
}

}  // namespace
