// Notes: the one-character dashed box of a note that shows nothing, placed by its anchors; file
// notes showing their file's content (read on joining the part, silently; a changed path reported
// with the resolved path unless errors are suppressed; the note never deleted), bursting and switching
// back to the path; what the part file keeps; the NOTE statement.
#include "entities/text/ZVNote.h"

#include "core/ZVMath.h"
#include "display/ZVDisplayDB.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVTextEdit.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVStdioFile.h"
#include "services/ZVSuppressErrors.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVScratchFolder.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Drives notes through their life: built from text or a file path, drawn, edited, streamed,
// exported and undone. Note() hands the text to the constructor, and for a file note that text is
// the path while the file's content is held separately as the shown text. Notes made by Note()
// share one holder that is created on first use, and a test puts a note on the level itself when
// it needs the part. Message boxes are scripted, so answers and the file choice must be set up
// before the SetText call that triggers them.
class ZVNoteTest : public ZVPartTestFixture {
protected:
    // A note under a displayed holder, as the part's levels hold them.
    ZVNote* Note(const ZVNoteAttrib& a, const std::string& text) {
        // The holder is null at the start of each test because gtest builds a new fixture object
        // every time. The root is opened once, with the first note, and later notes reuse the
        // holder.
        if (!holder) {
            OpenRoot();
            holder = store().create<ZVBase>();
            holder->CreateSegment(false);
        }
        // The store owns the note from here on; the returned pointer is only borrowed. The note is
        // not on a level yet.
        auto* n = static_cast<ZVNote*>(
            store().adopt(std::make_unique<ZVNote>(holder, a, ZVMatrix(), zv_string(text), nullptr, nullptr)));
        return n;
    }
    static ZVNoteAttrib Attrib(unsigned char horz = 0, unsigned char vert = 0, bool fileNote = false) {
        ZVNoteAttrib a;
        a.height = 2.0;
        a.aspect = 0.5;  // a character cell of 1 by 2
        a.horzAlign = horz;
        a.vertAlign = vert;
        a.fileNote = fileNote;
        return a;
    }
    ZVBase* holder = nullptr;
};

// The cell is 1 wide and 2 high. Each horizontal step moves the box left by 0.5 and each vertical
// step moves it up by 1, so anchors 1/1 put the upper left at (-0.5, 1) and the lower right at
// (0.5, -1).
TEST_F(ZVNoteTest, AnEmptyNoteGetsAOneCharacterDashedBoxPlacedByItsAnchors) {
    struct Case {
        unsigned char horz, vert;
        ZVCoord upperLeft, lowerRight;
    } cases[] = {
        {0, 0, {0, 0, 0}, {1, -2, 0}},      {1, 0, {-0.5, 0, 0}, {0.5, -2, 0}}, {2, 0, {-1, 0, 0}, {0, -2, 0}},
        {0, 1, {0, 1, 0}, {1, -1, 0}},      {0, 2, {0, 2, 0}, {1, 0, 0}},       {1, 1, {-0.5, 1, 0}, {0.5, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.horz) + "/" + std::to_string(c.vert));
        ZVNote* n = Note(Attrib(c.horz, c.vert), "");
        ZVCoord ul, ur, ll, lr;
        n->GetTextBox(ul, ur, ll, lr);
        EXPECT_EQ(ul, c.upperLeft);
        EXPECT_EQ(lr, c.lowerRight);
        EXPECT_FALSE(n->IsEmpty()) << "not drawn yet";
        // Drawing is what sets the empty state, so the check before this call expects false and
        // the one after it true. Swapping them breaks the test.
        ASSERT_EQ(n->AddToHDB(false), 0);
        EXPECT_TRUE(n->IsEmpty());
        const auto polygons = ZVDisplayDB::Get().ShowContents(n->GetSegmentKey(false), "polygon", true);
        ASSERT_EQ(polygons.size(), 1u) << "the dashed box";
    }

    // The counterpart: a note with visible text must draw no box at all, or every note would carry
    // a dashed frame.
    ZVNote* text = Note(Attrib(), "AB");
    ASSERT_EQ(text->AddToHDB(false), 0);
    EXPECT_FALSE(text->IsEmpty());
    EXPECT_TRUE(ZVDisplayDB::Get().ShowContents(text->GetSegmentKey(false), "polygon", true).empty());
}

TEST_F(ZVNoteTest, ARotatedNotesBoxAndBoundsTurnWithItAndNewAnchorsMoveTheBox) {
    ZVNoteAttrib a = Attrib();
    a.angle = ZVMath::PI / 2;
    ZVNote* n = Note(a, "");  // the 1 by 2 cell, turned a quarter
    ZVCoord min, max;
    // Unturned, the cell spans x 0 to 1 and y -2 to 0. A quarter turn maps (x, y) to (-y, x),
    // which gives x 0 to 2 and y 0 to 1. The tolerance absorbs the rounding in the cosine of PI/2.
    ASSERT_EQ(n->BBox(min, max, nullptr, nullptr), 0);
    EXPECT_NEAR(min.x(), 0, 1e-12);
    EXPECT_NEAR(max.x(), 2, 1e-12);
    EXPECT_NEAR(min.y(), 0, 1e-12);
    EXPECT_NEAR(max.y(), 1, 1e-12);

    ZVNote* m = Note(Attrib(), "");
    // The box must be recomputed by the setter itself, since this note is never drawn before its
    // corners are read.
    m->SetAnchorFlags(2, 2);
    unsigned char h = 0, v = 0;
    m->GetAnchorFlags(h, v);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(v, 2);
    ZVCoord ul, ur, ll, lr;
    m->GetTextBox(ul, ur, ll, lr);
    EXPECT_EQ(ul, ZVCoord(-1, 2, 0));
    EXPECT_EQ(lr, ZVCoord(0, 0, 0));
}

TEST_F(ZVNoteTest, AFileNoteShowsItsFileAndBurstingKeepsTheContent) {
    ZVScratchFolder::WriteFile(dir / "bore.txt", "Bore 10 H7   \r\nDepth 20\r\n\r\n  \r\n");
    ZVNote* n = Note(Attrib(0, 0, true), dir / "bore.txt");
    level->add_entity(n);
    EXPECT_EQ(static_cast<std::string>(n->GetShownText()), "Bore 10 H7\r\nDepth 20");
    EXPECT_EQ(static_cast<std::string>(n->GetText()), dir / "bore.txt");

    // The file changed: joining a part reads it again.
    ZVScratchFolder::WriteFile(dir / "bore.txt", "Bore 12 H7\n");
    // Rewriting the file does not reach the note by itself. The call stands in for joining a part,
    // which is when the content is read afresh.
    ASSERT_TRUE(n->OnAddToDocument(&doc));
    EXPECT_EQ(static_cast<std::string>(n->GetShownText()), "Bore 12 H7");

    // Bursting moves the shown content into the note's own text and drops the flag, so both
    // getters agree afterwards and the path is gone.
    n->BurstFileNote();
    EXPECT_FALSE(n->IsFileNote());
    EXPECT_EQ(static_cast<std::string>(n->GetText()), "Bore 12 H7");
    EXPECT_EQ(static_cast<std::string>(n->GetShownText()), "Bore 12 H7");

    // Switching the flag off instead shows the path.
    ZVNote* other = Note(Attrib(0, 0, true), dir / "bore.txt");
    // Clearing the flag leaves the stored text alone, and that text is the path, so the path is
    // what now shows.
    other->SetFileNote(false);
    EXPECT_EQ(static_cast<std::string>(other->GetShownText()), dir / "bore.txt");
}

TEST_F(ZVNoteTest, AnUnreadableFileIsReportedWithItsPathOrSilentlyAndTheNoteStays) {
    const std::string missing = dir / "gone.txt";
    ZVNote* n = Note(Attrib(0, 0, true), missing);  // made under a parent: silent
    EXPECT_TRUE(boxes->Shown().empty());
    level->add_entity(n);  // joining the part, as loading it does: silent too
    EXPECT_TRUE(n->OnAddToDocument(&doc));
    EXPECT_TRUE(boxes->Shown().empty());
    {
        // Suppression lasts as long as this object, so the inner block has to close before the
        // folder path is set; otherwise the expected box would not appear.
        const ZVSuppressErrors quiet;
        n->SetText((dir / "other.txt").c_str());
    }
    EXPECT_TRUE(boxes->Shown().empty());
    std::filesystem::create_directory(dir / "folder");
    // A folder exists but cannot be read as a note, so this takes the same route as a missing
    // file. No answer is queued, so the box's default applies and the note survives with its new
    // path.
    n->SetText((dir / "folder").c_str());
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(dir / "folder"), std::string::npos) << boxes->Shown()[0].text;
    EXPECT_FALSE(n->is_ghost());
    EXPECT_EQ(static_cast<std::string>(n->GetText()), dir / "folder");
}

// Each row scripts one conversation. In the cancelled choice, OK opens the file choice, which
// returns nothing, so a second box appears; its default is Ignore, and the note stays with its old
// content.
TEST_F(ZVNoteTest, TheUnreadableFilesBoxFindsAnotherFileDeletesOrKeepsTheNote) {
    ZVScratchFolder::WriteFile(dir / "found.txt", "Found\n");
    struct Case {
        const char* name;
        bool chooser;
        std::vector<int> answers;                        // scripted, in order; then the default
        std::vector<std::optional<std::string>> chosen;  // what the file choice gives, in order
        std::vector<int> offered;                        // the first box's buttons
        std::vector<int> defaults;                       // each box's default answer
        bool kept;
        std::string shown;
    } cases[] = {
        {"delete", true, {ZVID::Cancel}, {}, {ZVID::OK, ZVID::Cancel, ZVID::Ignore}, {ZVID::OK}, false, ""},
        {"keep", true, {ZVID::Ignore}, {}, {ZVID::OK, ZVID::Cancel, ZVID::Ignore}, {ZVID::OK}, true, "Old"},
        {"find another file",
         true,
         {ZVID::OK},
         {std::string(dir / "found.txt")},
         {ZVID::OK, ZVID::Cancel, ZVID::Ignore},
         {ZVID::OK},
         true,
         "Found"},
        {"a cancelled choice asks again, keeping the note by default",
         true,
         {ZVID::OK},
         {std::nullopt},
         {ZVID::OK, ZVID::Cancel, ZVID::Ignore},
         {ZVID::OK, ZVID::Ignore},
         true,
         "Old"},
        {"nobody to choose a file: no such button, keeping by default",
         false,
         {},
         {},
         {ZVID::Cancel, ZVID::Ignore},
         {ZVID::Ignore},
         true,
         "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZVScratchFolder::WriteFile(dir / "old.txt", "Old\n");
        // Every round needs a fresh note, because the delete row leaves its note a ghost.
        ZVNote* n = Note(Attrib(0, 0, true), dir / "old.txt");
        level->add_entity(n);
        ASSERT_EQ(static_cast<std::string>(n->GetShownText()), "Old");
        // Boxes from earlier rounds must go, since the checks below index from this round's first
        // box.
        boxes->Clear();
        for (int a : c.answers) boxes->QueueAnswer(a);
        // A copy that the chooser can use up from the front, as the table row is const.
        std::deque<std::optional<std::string>> chosen(c.chosen.begin(), c.chosen.end());
        host.chooseFile = nullptr;
        if (c.chooser)
            host.chooseFile = [&](const std::string&) -> std::optional<std::string> {
                if (chosen.empty()) return std::nullopt;
                std::optional<std::string> next = chosen.front();
                chosen.pop_front();
                return next;
            };
        // The boxes and the file choice run inside this call, so their results can be checked as
        // soon as it returns.
        n->SetText((dir / "gone.txt").c_str());
        // The chooser refers to the local queue, which dies at the end of the round, so it must
        // not stay registered.
        host.chooseFile = nullptr;
        // Stops the test on a wrong count, because the lines below index into the list of boxes.
        ASSERT_EQ(boxes->Shown().size(), c.defaults.size());
        std::vector<int> offered;
        for (const ZVMessageBoxButton& b : boxes->Shown()[0].buttons) offered.push_back(b.id);
        EXPECT_EQ(offered, c.offered);
        for (std::size_t k = 0; k < c.defaults.size(); ++k)
            EXPECT_EQ(ZVMessageBoxes::DefaultAnswer(boxes->Shown()[k]), c.defaults[k]) << "box " << k;
        EXPECT_EQ(!n->is_ghost(), c.kept);
        // Only a surviving note is asked for its text. A kept note still shows "Old" although its
        // path now names the missing file: a failed read does not wipe the earlier content.
        if (c.kept) {
            EXPECT_EQ(static_cast<std::string>(n->GetShownText()), c.shown);
        }
    }
}

TEST_F(ZVNoteTest, ThePartFileKeepsThePathAndUndoImagesTheContent) {
    ZVScratchFolder::WriteFile(dir / "n.txt", "content");
    ZVNoteAttrib a = Attrib(2, 1, true);
    // The constructor already reads the file, so the content is there to be streamed without the
    // note joining a level.
    ZVNote* n = Note(a, dir / "n.txt");
    for (const auto kind : {g_stream::file, g_stream::undo}) {
        g_stream w(kind, g_encoding::binary, &store());
        n->stream(w);
        ZVNote back;
        g_stream r(kind, g_encoding::binary, &store(), reinterpret_cast<const std::uint8_t*>(w.buffer().data()),
                   w.buffer().size());
        back.stream(r);
        ASSERT_TRUE(r.ok()) << r.error();
        EXPECT_TRUE(back.IsFileNote());
        unsigned char h = 0, v = 0;
        back.GetAnchorFlags(h, v);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(v, 1);
        EXPECT_EQ(static_cast<std::string>(back.GetText()), dir / "n.txt");
        // A part file holds the path alone and leaves the content to be read on joining. An undo
        // image carries the content too, so stepping back restores what was shown then.
        EXPECT_EQ(static_cast<std::string>(back.GetShownText()), kind == g_stream::undo ? "content" : "");
    }
}

TEST_F(ZVNoteTest, ExportWritesTheEscapedTextAndTheNoteStatement) {
    ZVNote* n = Note(Attrib(), "a\\b \"q\"\ntwo");
    level->add_entity(n);
    const std::string path = dir / "note.zml";
    {
        // The inner block ends the file object's life before the text is read back from disk.
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(n->Export(&file, 0, 0), -1);
    }
    const std::string out = ZVScratchFolder::ReadFile(path);
    EXPECT_NE(out.find("STRING $NoteText\n$NoteText = \"a\\\\b \\\"q\\\"\\ntwo\"\n"), std::string::npos) << out;
    // The statement names the level, so the note has to be on one before it is exported.
    EXPECT_NE(out.find("NOTE $NoteText, , , , , 9, " + level->GetZVMLLevelName() +
                       ", 0, \"\", adTextAtt, anEntAtt\n\n"),
              std::string::npos)
        << out;
}

// The font goes into the statement escaped, so a quote in it cannot end the text early; what the
// NOTE statement has no field for follows on the note's handle.
TEST_F(ZVNoteTest, ExportEscapesTheFontAndCarriesWhatTheStatementLeavesOut) {
    ZVNoteAttrib a = Attrib();
    a.font = "Odd \"Font\"\\";
    ZVNote* n = Note(a, "x");
    level->add_entity(n);
    // These four values come back in this order as the last fields of the TEXTEXTRA statement: 6,
    // 0.375, 0.625 and 1.
    n->SetArrowStyle(6);
    n->SetArrowHeight(0.375);
    n->SetSupSubScale(0.625);
    n->SetLeaderSide(1);
    const std::string path = dir / "note.zml";
    {
        ZVStdioFile file;
        ASSERT_TRUE(file.Open(path).ok());
        EXPECT_EQ(n->Export(&file, 0, 0), -1);
    }
    const std::string out = ZVScratchFolder::ReadFile(path);
    const std::string tail =
        "NOTE $NoteText, , , , , 9, " + level->GetZVMLLevelName() +
        ", 0, \"Odd \\\"Font\\\"\\\\\", adTextAtt, anEntAtt\n\n"
        "CLEAR hText\nHENTITY hText\nLASTENT hText\nTEXTEXTRA hText, 6, 0.3750000000, 0.6250000000, 1\n\n";
    // Without this guard a short output would make the unsigned subtraction below wrap, and substr
    // would throw instead of the test reporting a mismatch.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

TEST_F(ZVNoteTest, TheNoteEditorKeepsWhatItChangedOnlyAfterOK) {
    auto* n = store().create<ZVNote>(nullptr, Attrib(), ZVMatrix(), zv_string("before"), nullptr, nullptr);
    level->add_entity(n);
    // Closes the step that created the note, so the undo at the end takes back the edit and not
    // the note itself.
    doc.NoteState();
    const auto text = [&] { return static_cast<std::string>(n->GetText()); };
    // No editor registered: nothing shown, nothing changed.
    EXPECT_EQ(n->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(text(), "before");

    // Static, so the editor below can read it without a capture while the test switches its answer
    // between calls.
    static bool ok = false;
    // The editor changes the note before it answers, so a false answer obliges Edit to restore the
    // earlier text rather than merely skip a change.
    ZVTextEdit::Register(ZVTextEdit::Sheet::NoteEditor, [](ZVEntity& e) {
        static_cast<ZVNote&>(e).SetText("after");
        return ok;
    });
    ok = false;
    EXPECT_EQ(n->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_EQ(text(), "before") << "cancelled: taken back";
    ok = true;
    EXPECT_EQ(n->Edit(ZVCoord()), static_cast<Events>(13)) << "the note stays picked after OK too";
    // The registration outlives this test, so it is taken out again before the remaining checks.
    ZVTextEdit::Register(ZVTextEdit::Sheet::NoteEditor, nullptr);
    EXPECT_EQ(text(), "after");
    ASSERT_TRUE(doc.CanUndoRedo(true));
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(text(), "before") << "one undo step";
}

}  // namespace
