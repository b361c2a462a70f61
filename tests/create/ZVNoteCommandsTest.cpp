// The note commands, played by input scripts in the small input part: typed notes, notes read from
// a file or linked to it, placed again at every click and replayed from their recordings; note
// text written to files; file notes burst; and the files that cannot be read or written.
#include "create/symbols/ZVLabelCommand.h"
#include "create/symbols/ZVNoteCommands.h"
#include "display/ZVFontManager.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVPlane.h"
#include "entities/text/ZVLdrWit.h"
#include "entities/text/ZVNote.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using N = ZVNoteCommands;

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Spit(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// A note's text position in the world.
ZVCoord At(const ZVNote& n) {
    return n.GetWorldCoord();
}

// A click on the middle of what the note shows.
std::string ClickOn(const ZVNote& n) {
    ZVCoord lo, hi;
    EXPECT_EQ(n.BBox(lo, hi, nullptr, nullptr), 0);
    const ZVCoord c = (lo + hi) * 0.5;
    return "click active " + std::to_string(c.x()) + " " + std::to_string(c.y()) + " 0\n";
}

class NoteCommands : public ZVCreateFixture {
protected:
    void SetUp() override {
        // The build's stroked fonts, so that notes take their texts' sizes and can be picked.
        ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
        ZVCreateFixture::SetUp();
        N::s_textMethod = 0;
        N::SetEditorRunner([this](ZVPartDoc&, ZVNote& note, ZVLevel*&) {
            ++edits;
            if (typed.empty()) return false;
            note.SetText(typed.front().c_str());
            typed.erase(typed.begin());
            return true;
        });
        N::SetFileRunner([this](ZVPartDoc&, bool save, const std::string&, unsigned, unsigned) {
            ++(save ? saves : opens);
            std::optional<std::string> out;
            if (!files.empty()) {
                out = files.front();
                files.erase(files.begin());
            }
            return out;
        });
    }
    void TearDown() override {
        N::SetEditorRunner(nullptr);
        N::SetFileRunner(nullptr);
        ZVCreateFixture::TearDown();
        ZVFontManager::Terminate();
    }
    std::vector<ZVNote*> Notes() {
        std::vector<ZVNote*> out;
        for (ZVEntity* e : Built())
            if (auto* n = dynamic_cast<ZVNote*>(e)) out.push_back(n);
        return out;
    }
    void UndoNotes() {
        while (!Notes().empty() && doc->Undo()) {
        }
        ASSERT_TRUE(Notes().empty());
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }

    std::vector<std::string> typed;  // the editor's answers in turn: OK with the text; none left: Cancel
    std::vector<std::string> files;  // the file choices' answers in turn; none left: Cancel
    int edits = 0, opens = 0, saves = 0;
};

}  // namespace

// A typed note with two lines, quotes and a backslash: the recording holds the text escaped, and
// one NOTE line per placed copy; back-up returns to the editor. Replayed with the same clicks in
// both recording modes, the notes come back with the same text at the same places.
TEST_F(NoteCommands, TypedNotesPlaceACopyAtEveryClickAndReplay) {
    const std::string text = "A \"B\" C:\\x\nsecond\tline";
    const std::string clicks = "click active 1 -1 0\nclick active 6 -6 0\n";
    for (const bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input mode" : "literal mode");
        typed = {text};
        edits = 0;
        StartRecording(inputMode);
        Run("command 41410\n" + clicks + "backup\n");
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        EXPECT_EQ(edits, 2) << "back-up shows the editor again";
        EXPECT_NE(recorded.find("$NoteText = \"A \\\"B\\\" C:\\\\x\\nsecond\\tline\"\n"), std::string::npos);
        std::size_t lines = 0;
        for (std::size_t at = recorded.find("NOTE $NoteText,,,, hTextLoc, , , 0\n"); at != std::string::npos;
             at = recorded.find("NOTE $NoteText,,,, hTextLoc, , , 0\n", at + 1))
            ++lines;
        EXPECT_EQ(lines, 2u);
        std::vector<ZVNote*> made = Notes();
        ASSERT_EQ(made.size(), 2u);
        std::vector<ZVCoord> where;
        for (ZVNote* n : made) {
            EXPECT_EQ(static_cast<std::string>(n->GetText()), text);
            EXPECT_FALSE(n->IsFileNote());
            where.push_back(At(*n));
        }
        EXPECT_LT((where[0] - ZVCoord(1, -1, 0)).Magnitude(), 1e-9);
        EXPECT_LT((where[1] - ZVCoord(6, -6, 0)).Magnitude(), 1e-9);
        EXPECT_EQ(UndoSteps(*doc), 2) << "one undo step per copy";
        ASSERT_TRUE(Notes().empty());

        ReplayHere(recorded, clicks);
        made = Notes();
        ASSERT_EQ(made.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(static_cast<std::string>(made[i]->GetText()), text);
            EXPECT_LT((At(*made[i]) - where[i]).Magnitude(), 1e-9);
        }
        UndoNotes();
    }
}

// 41411 keeps the file's text in the note; 41412 links the file and shows what it holds. Back-up
// asks for a file again. The replays read the file as it is then.
TEST_F(NoteCommands, NotesFromFilesKeepOrLinkTheText) {
    const fs::path file = dir / "bore.txt";
    Spit(file, "BORE 12\nDEEP 4\n");
    for (const unsigned id : {N::kFromFile, N::kFileNote}) {
        SCOPED_TRACE(id);
        files = {file.string()};
        opens = 0;
        StartRecording();
        Run("command " + std::to_string(id) + "\nclick active 2 -6 0\nbackup\n");
        const std::string recorded = Recorded();
        EXPECT_EQ(opens, 2) << "back-up asks for a file again";
        ASSERT_EQ(Notes().size(), 1u);
        ZVNote* n = Notes()[0];
        const bool linked = id == N::kFileNote;
        EXPECT_EQ(n->IsFileNote(), linked);
        EXPECT_EQ(static_cast<std::string>(n->GetShownText()), "BORE 12\r\nDEEP 4");
        EXPECT_NE(recorded.find("NOTE $NoteText,,,, hTextLoc, , , " + std::string(linked ? "2" : "1")),
                  std::string::npos)
            << recorded;
        UndoNotes();
        ReplayHere(recorded, "click active 2 -6 0\n");
        ASSERT_EQ(Notes().size(), 1u);
        EXPECT_EQ(Notes()[0]->IsFileNote(), linked);
        EXPECT_EQ(static_cast<std::string>(Notes()[0]->GetShownText()), "BORE 12\r\nDEEP 4");
        EXPECT_LT((At(*Notes()[0]) - ZVCoord(2, -6, 0)).Magnitude(), 1e-9);
        UndoNotes();
    }
}

// Files that cannot be read give a message naming them and the file choice again; nothing is
// placed from them.
TEST_F(NoteCommands, UnreadableNoteFilesAreNamedAndAskedAgain) {
    const fs::path good = dir / "good.txt", folder = dir / "folder", fifo = dir / "pipe",
                   big = dir / "big.txt", missing = dir / "missing.txt";
    Spit(good, "OK");
    fs::create_directory(folder);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Spit(big, std::string((1u << 20) + 1, 'x'));
    files = {missing.string(), folder.string(), fifo.string(), big.string(), good.string()};
    Run("command 41411\nclick active 2 -6 0\nescape\n");
    EXPECT_EQ(opens, 5);
    const std::vector<std::string> shown = Messages();
    ASSERT_EQ(shown.size(), 4u);
    const std::vector<fs::path> bad = {missing, folder, fifo, big};
    for (std::size_t i = 0; i < bad.size(); ++i) EXPECT_NE(shown[i].find(bad[i].string()), std::string::npos) << shown[i];
    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(static_cast<std::string>(Notes()[0]->GetText()), "OK");
}

// Note to file writes what a note or a label shows; a write that fails names the path, keeps the
// old file whole and asks for a file again.
TEST_F(NoteCommands, NoteAndLabelTextsWriteToFiles) {
    ZVNoteAttrib a;
    doc->HandleNoteAttrib(a, nullptr, true);
    ZVMatrix at;
    at.TranslateTo(ZVCoord(2, -6, 0));
    const ZVNote* note = Add(store().create<ZVNote>(nullptr, a, at, zv_string("NOTE ONE\nTWO"), nullptr, nullptr));
    at.TranslateTo(ZVCoord(7, -2, 0));
    const ZVNote* label = Add(store().create<ZVLabel>(nullptr, a, at, zv_string("LABEL"), nullptr, nullptr));
    const fs::path out1 = dir / "note.txt", out2 = dir / "label.txt";
    Spit(out2, "old");
    files = {out1.string(), out2.string()};
    Run("command 41415\n" + ClickOn(*note) + ClickOn(*label) + "backup\n");
    EXPECT_EQ(Slurp(out1), "NOTE ONE\nTWO");
    EXPECT_EQ(Slurp(out2), "LABEL");
    EXPECT_EQ(Messages(), std::vector<std::string>{});

    // A full disk: the old file stays and the save dialog comes again (cancelled here).
    files = {out2.string()};
    saves = 0;
    {
        const ZVReplacingFile::WriteFault full(0);
        Run("command 41415\n" + ClickOn(*note) + "backup\n");
    }
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(Slurp(out2), "LABEL");
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].find(out2.string()), std::string::npos) << Messages()[0];
}

// Note to file runs inside a command that waits: the note command placing copies of a typed note
// carries on after it, and its next click places the next copy.
TEST_F(NoteCommands, NoteToFileRunsInsideAWaitingCommand) {
    ZVNoteAttrib a;
    doc->HandleNoteAttrib(a, nullptr, true);
    ZVMatrix at;
    at.TranslateTo(ZVCoord(7, -2, 0));
    const ZVNote* written = Add(store().create<ZVNote>(nullptr, a, at, zv_string("WRITTEN"), nullptr, nullptr));
    before = Entities();
    const fs::path out = dir / "written.txt";
    typed = {"PLACED"};
    files = {out.string()};
    Run("command 41410\nclick active 1 -1 0\ncommand 41415\n" + ClickOn(*written) +
        "backup\nclick active 6 -6 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Slurp(out), "WRITTEN");
    EXPECT_EQ(edits, 1) << "the note command was not started again";
    std::vector<ZVNote*> placed;
    for (ZVNote* n : Notes())
        if (static_cast<std::string>(n->GetText()) == "PLACED") placed.push_back(n);
    ASSERT_EQ(placed.size(), 2u);
    EXPECT_LT((At(*placed[1]) - ZVCoord(6, -6, 0)).Magnitude(), 1e-9);
}

// Two file notes and a plain note selected: the two are burst in one undo step and keep their
// text when the file changes; the plain note is left alone. A selection with no file note notes
// no step.
TEST_F(NoteCommands, BurstTurnsTheSelectedFileNotesIntoNotes) {
    const fs::path file = dir / "n.txt";
    Spit(file, "FROM FILE");
    ZVNoteAttrib a;
    doc->HandleNoteAttrib(a, nullptr, true);
    ZVNoteAttrib linked = a;
    linked.fileNote = true;
    std::vector<ZVNote*> notes;
    for (const auto& [x, fileNote] : std::vector<std::pair<double, bool>>{{-8, true}, {-2, true}, {4, false}}) {
        ZVMatrix at;
        at.TranslateTo(ZVCoord(x, -9, 0));
        notes.push_back(Add(store().create<ZVNote>(nullptr, fileNote ? linked : a, at,
                                                   zv_string(fileNote ? file.string() : "PLAIN"), nullptr,
                                                   nullptr)));
    }
    doc->PurgeUndo(true);
    Run("command 41416\n" + ClickOn(*notes[0]) + ClickOn(*notes[1]) + ClickOn(*notes[2]) + "accept\n" +
        ClickOn(*notes[2]) + "accept\nbackup\n");
    EXPECT_FALSE(notes[0]->IsFileNote());
    EXPECT_FALSE(notes[1]->IsFileNote());
    Spit(file, "CHANGED");
    for (int i : {0, 1}) EXPECT_EQ(static_cast<std::string>(notes[i]->GetText()), "FROM FILE");
    EXPECT_EQ(static_cast<std::string>(notes[2]->GetText()), "PLAIN");
    EXPECT_EQ(UndoSteps(*doc), 1);
}

// A note of type 1 whose file is gone stops the replay, naming the file, in the commands' form
// and in the form without a location; nothing is made.
TEST_F(NoteCommands, AReplayedNoteWhoseFileIsGoneStopsTheMacro) {
    const std::string missing = dir / "gone.txt";
    for (const char* note : {"NOTE $NoteText,,,, hTextLoc, , , 1\n", "NOTE $NoteText, , , , , , , 1\n"}) {
        SCOPED_TRACE(note);
        const std::string text = "CLEAR hTextLoc\nHLOCATION hTextLoc\nLOCATION hTextLoc, 0, 1, 1, 0\n"
                                 "STRING $NoteText\n$NoteText = \"" + missing + "\"\n" + note;
        ZVMLInterpreter replay(*doc);
        const ZVStatus st = replay.RunText(text, "recorded.zml");
        ASSERT_FALSE(st.ok());
        EXPECT_NE(st.error().message.find(missing), std::string::npos) << st.error().message;
        EXPECT_TRUE(Notes().empty());
        ZVMLVars::ClearAllVariables(nullptr);
    }
}

namespace {

// The world points of the label's leader tips (a fixed point is kept in its leader alone).
std::vector<ZVCoord> Tips(const ZVLabel& label) {
    std::vector<ZVCoord> out;
    for (unsigned long i = 0; i < label.GetNumLeaders(); ++i) {
        ZVCoord p = label.GetLeader(i).GetTip();
        label.ToWorld(p);
        out.push_back(p);
    }
    return out;
}

}  // namespace

// A label with a two-line text and a tab, its first leader, text position and a second leader:
// the recording holds the text on one line, the label and each leader, and replays in both
// recording modes to a label with the same text, text position, extent and leader tips. Accept
// ends the leaders and opens the editor for the next label.
TEST_F(NoteCommands, LabelsWithTheirLeadersReplay) {
    const std::string text = "L1\n\tT";
    const std::string clicks = "click active 1 -1 0\nclick active 3 -3 0\nclick active 6 -1 0\n";
    for (const bool inputMode : {false, true}) {
        SCOPED_TRACE(inputMode ? "input mode" : "literal mode");
        typed = {text};
        edits = 0;
        StartRecording(inputMode);
        Run("command 41414\n" + clicks + "accept\n");
        const std::string recorded = Recorded();
        SCOPED_TRACE(recorded);
        EXPECT_EQ(edits, 2);
        EXPECT_NE(recorded.find("$LabelText = \"L1\\n\\tT\"\n"), std::string::npos);
        EXPECT_NE(recorded.find("LABEL $LabelText, , , , , , hTextLoc\nLASTENT hLabel\n"
                                "ADDLABELLDR hLabel, , , , , loc\n"),
                  std::string::npos);
        std::vector<ZVLabel*> labels;
        for (ZVNote* n : Notes())
            if (auto* l = dynamic_cast<ZVLabel*>(n)) labels.push_back(l);
        ASSERT_EQ(labels.size(), 1u);
        const std::vector<ZVCoord> tips = Tips(*labels[0]);
        ASSERT_EQ(tips.size(), 2u);
        EXPECT_LT((tips[0] - ZVCoord(1, -1, 0)).Magnitude(), 1e-9);
        EXPECT_LT((tips[1] - ZVCoord(6, -1, 0)).Magnitude(), 1e-9);
        const ZVCoord textAt = At(*labels[0]);
        ZVCoord lo, hi;
        ASSERT_EQ(labels[0]->BBox(lo, hi, nullptr, nullptr), 0);
        EXPECT_EQ(UndoSteps(*doc), 2) << "the label, then its second leader";

        ReplayHere(recorded, clicks);
        ASSERT_EQ(Notes().size(), 1u);
        auto* again = dynamic_cast<ZVLabel*>(Notes()[0]);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(static_cast<std::string>(again->GetText()), text);
        const std::vector<ZVCoord> replayed = Tips(*again);
        ASSERT_EQ(replayed.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) EXPECT_LT((replayed[i] - tips[i]).Magnitude(), 1e-9);
        EXPECT_LT((At(*again) - textAt).Magnitude(), 1e-9);
        ZVCoord lo2, hi2;
        ASSERT_EQ(again->BBox(lo2, hi2, nullptr, nullptr), 0);
        EXPECT_LT((lo2 - lo).Magnitude(), 1e-9) << lo2.x() << " " << lo2.y() << " vs " << lo.x() << " " << lo.y();
        EXPECT_LT((hi2 - hi).Magnitude(), 1e-9) << hi2.x() << " " << hi2.y() << " vs " << hi.x() << " " << hi.y();
        UndoNotes();
    }
}

// Back-up from the text position asks for the first leader again, which replaces it: the label
// keeps one first leader. Back-up in the further leaders opens the editor for the next label.
TEST_F(NoteCommands, BackUpFromALabelsTextReplacesItsFirstLeader) {
    typed = {"L"};
    Run("command 41414\nclick active 1 -1 0\nbackup\nclick active 2 -5 0\nclick active 3 -3 0\nbackup\n");
    EXPECT_EQ(edits, 2);
    ASSERT_EQ(Notes().size(), 1u);
    auto* label = dynamic_cast<ZVLabel*>(Notes()[0]);
    ASSERT_NE(label, nullptr);
    const std::vector<ZVCoord> tips = Tips(*label);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_LT((tips[0] - ZVCoord(2, -5, 0)).Magnitude(), 1e-9);
    EXPECT_EQ(UndoSteps(*doc), 1);
}

namespace {

// The leader-witness lines the commands made.
std::vector<ZVEntity*> Lines(const std::vector<ZVEntity*>& entities) {
    std::vector<ZVEntity*> out;
    for (ZVEntity* e : entities)
        if (dynamic_cast<ZVLdrWit*>(e)) out.push_back(e);
    return out;
}

// Each line's segment ends in the world, with its arrow style.
std::vector<std::vector<ZVCoord>> Shapes(const std::vector<ZVEntity*>& lines) {
    std::vector<std::vector<ZVCoord>> out;
    for (const ZVEntity* e : lines) {
        std::vector<ZVCoord> ends;
        for (int seg = 1; seg <= e->SegmentCount(); ++seg)
            for (double t : {0.0, 1.0}) {
                ZVCoord p;
                EXPECT_EQ(e->Evaluate(false, false, seg, t, nullptr, &p), 0);
                ends.push_back(p);
            }
        const auto* w = static_cast<const ZVLdrWit*>(e);
        ends.push_back(ZVCoord(w->GetArrowStyle(), 0, 0));
        out.push_back(ends);
    }
    return out;
}

}  // namespace

// Both ways of giving lines, for leaders and witness lines, in both recording modes: the lines
// made, their recordings (the points in the line's own order, the last given first), and the
// recordings replayed with the same clicks giving the same lines.
// Points: back-up drops the last point only. Start and end: the next line starts where the last
// ended, and back-up at an end point breaks the chain.
TEST_F(NoteCommands, LeadersAndWitnessLinesReplay) {
    struct Case {
        unsigned id;
        const char* clicks;  // after the choice
        const char* replay;  // the clicks the replay asks for
        std::size_t lines;
        const char* recorded;
    };
    const Case cases[] = {
        {41476,
         "click active 1 -1 0\nclick active 3 -1 0\nbackup\nclick active 3 -3 0\nclick active 5 -3 0\naccept\n"
         "backup\nbackup\n",
         "click active 1 -1 0\nclick active 3 -1 0\nclick active 3 -3 0\nclick active 5 -3 0\n", 1,
         "ARRAY LdrWitPoints[6] = {xE2, yE2, xE1, yE1, xS, yS}\n\nLEADERWIT LdrWitPoints, -1\n"},
        {41474, "click active 1 -1 0\nclick active 3 -3 0\nclick active 6 -2 0\nbackup\nbackup\nbackup\n",
         "click active 1 -1 0\nclick active 3 -3 0\nclick active 6 -2 0\n", 2, "\nxS = xE1\nyS = yE1\n"},
    };
    int active = 0;
    ASSERT_EQ(doc->Get(4, active, true), 0);
    for (const Case& c : cases)
        for (const bool inputMode : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.id << (inputMode ? " input mode" : " literal mode"));
            const std::string mode = c.lines == 1 ? "menu 1\n" : "menu 2\n";
            StartRecording(inputMode);
            Run("command " + std::to_string(c.id) + "\n" + mode + c.clicks + "backup\n");
            const std::string recorded = Recorded();
            SCOPED_TRACE(recorded);
            EXPECT_NE(recorded.find(c.recorded), std::string::npos);
            if (c.id == 41474) {
                EXPECT_NE(recorded.find("LEADERWIT LdrWitPoints, " + std::to_string(active) + "\n"),
                          std::string::npos);
            }
            const std::vector<std::vector<ZVCoord>> made = Shapes(Lines(Built()));
            ASSERT_EQ(made.size(), c.lines);
            // A leader keeps the active arrowhead style; a witness line has none (255).
            const auto styles = [&](const char* when) {
                for (ZVEntity* e : Lines(Built())) {
                    const auto* w = static_cast<const ZVLdrWit*>(e);
                    EXPECT_EQ(w->IsArrowheadDisplayed(), c.id == 41474) << when;
                    EXPECT_EQ(static_cast<int>(w->GetArrowStyle()), c.id == 41474 ? active : 255) << when;
                }
            };
            styles("placed");
            if (c.id == 41474) {
                // The arrowhead at the last point given: the chain's two ends.
                const std::vector<ZVCoord> tips{{3, -3, 0}, {6, -2, 0}};
                const std::vector<ZVEntity*> lines = Lines(Built());
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const auto* w = static_cast<const ZVLdrWit*>(lines[i]);
                    ZVCoord tip = w->GetLeader().GetTip();
                    w->ToWorld(tip);
                    EXPECT_LT((tip - tips[i]).Magnitude(), 1e-9) << "line " << i;
                }
            }
            while (!Lines(Built()).empty() && doc->Undo()) {
            }
            ASSERT_TRUE(Lines(Built()).empty());
            ReplayHere(recorded, c.replay);
            const std::vector<std::vector<ZVCoord>> again = Shapes(Lines(Built()));
            ASSERT_EQ(again.size(), made.size());
            for (std::size_t i = 0; i < made.size(); ++i) {
                ASSERT_EQ(again[i].size(), made[i].size());
                for (std::size_t k = 0; k < made[i].size(); ++k)
                    EXPECT_LT((again[i][k] - made[i][k]).Magnitude(), 1e-9) << "line " << i << " value " << k;
            }
            styles("replayed");
            while (!Lines(Built()).empty() && doc->Undo()) {
            }
        }
}

// A file whose text is not UTF-8 (Latin-1, an overlong form, a cut sequence, a surrogate) is named
// in a message with the reason and the file is asked again, for a read note and a linked one; a
// UTF-8 file with signs beyond ASCII is taken as it is.
TEST_F(NoteCommands, NoteFilesThatAreNotUtf8AreRefused) {
    const std::vector<std::string> bad = {"Gr\xf6\xdf" "e 12", "A\xc0\xaf", "B\xe2\x82", "C\xed\xa0\x80" "D"};
    const std::string good = "\xc3\x98 12 \xc2\xb1" "0,1";
    for (const unsigned id : {N::kFromFile, N::kFileNote}) {
        SCOPED_TRACE(id);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < bad.size(); ++i) {
            const fs::path p = dir / ("bad" + std::to_string(i) + ".txt");
            Spit(p, bad[i]);
            names.push_back(p.string());
        }
        const fs::path ok = dir / "good.txt";
        Spit(ok, good);
        files = names;
        files.push_back(ok.string());
        opens = 0;
        boxes->Clear();
        Run("command " + std::to_string(id) + "\nclick active 2 -6 0\nescape\n");
        EXPECT_EQ(opens, 5);
        const std::vector<std::string> shown = Messages();
        ASSERT_EQ(shown.size(), bad.size());
        for (std::size_t i = 0; i < bad.size(); ++i) {
            EXPECT_NE(shown[i].find(names[i]), std::string::npos) << shown[i];
            EXPECT_NE(shown[i].find("UTF-8"), std::string::npos) << shown[i];
        }
        ASSERT_EQ(Notes().size(), 1u);
        EXPECT_EQ(static_cast<std::string>(Notes()[0]->GetShownText()), good);
        UndoNotes();
    }
}

namespace {

// A leader-witness line's points in the world, in its own order, with its arrow style.
std::pair<std::vector<ZVCoord>, int> WorldPoints(const ZVEntity* e) {
    const auto* w = static_cast<const ZVLdrWit*>(e);
    std::vector<ZVCoord> out;
    for (ZVCoord p : w->GetLeader().GetPoints()) {
        w->ToWorld(p);
        out.push_back(p);
    }
    return {out, w->GetArrowStyle()};
}

}  // namespace

// Parallel to a reference line through a position (3), and from a position to the reference's
// nearest point (4), for both kinds in both recording modes: the lines made, their points assigned
// in the recording, and the recordings replayed giving the same lines. After each line the
// reference is asked again; back-up goes back to the choice.
TEST_F(NoteCommands, LinesAlongAReferenceReplay) {
    // LineA runs from (0, 0) to (4, 4); it is picked away from LineB, which crosses it at (2, 2).
    const std::string clicks = "click active 1 1 0\nclick active 4 0 0\n";
    struct Case {
        unsigned id;
        int mode;
        std::vector<ZVCoord> ends;  // the line's points in the world, the arrowhead's first
    };
    const Case cases[] = {
        {41474, 3, {{6, 2, 0}, {2, -2, 0}}},
        {41476, 3, {{6, 2, 0}, {2, -2, 0}}},
        {41474, 4, {{2, 2, 0}, {4, 0, 0}}},
    };
    for (const Case& c : cases)
        for (const bool inputMode : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.id << " mode " << c.mode << (inputMode ? " input" : " literal"));
            StartRecording(inputMode);
            Run("command " + std::to_string(c.id) + "\nmenu " + std::to_string(c.mode) + "\n" + clicks +
                "backup\nbackup\n");
            EXPECT_EQ(Player()->Error(), "");
            const std::string recorded = Recorded();
            SCOPED_TRACE(recorded);
            EXPECT_NE(recorded.find("\nxS = "), std::string::npos);
            EXPECT_NE(recorded.find("ARRAY LdrWitPoints[4] = {xE1, yE1, xS, yS}\n"), std::string::npos);
            ASSERT_EQ(Lines(Built()).size(), 1u);
            const auto [made, style] = WorldPoints(Lines(Built())[0]);
            ASSERT_EQ(made.size(), 2u);
            for (std::size_t k = 0; k < 2; ++k) EXPECT_LT((made[k] - c.ends[k]).Magnitude(), 1e-9) << k;
            if (c.id == 41476) {
                EXPECT_NE(recorded.find("LEADERWIT LdrWitPoints, -1\n"), std::string::npos) << "no arrowhead";
            }
            EXPECT_EQ(UndoSteps(*doc), 1);
            ASSERT_TRUE(Lines(Built()).empty());
            // An entity pick is asked again in both modes; a position only in input mode.
            ReplayHere(recorded, inputMode ? clicks : std::string("click active 1 1 0\n"));
            ASSERT_EQ(Lines(Built()).size(), 1u);
            const auto [again, againStyle] = WorldPoints(Lines(Built())[0]);
            ASSERT_EQ(again.size(), 2u);
            for (std::size_t k = 0; k < 2; ++k) EXPECT_LT((again[k] - made[k]).Magnitude(), 1e-9) << k;
            EXPECT_EQ(againStyle, style);
            while (!Lines(Built()).empty() && doc->Undo()) {
            }
        }
}

// With 3D construction on, a line lies at the depth of its last point, and the recording puts the
// depth there around its LEADERWIT statement and back; the part's depth is left as it was.
TEST_F(NoteCommands, WithThreeDimensionalConstructionALineLiesAtItsLastPointsDepth) {
    ASSERT_EQ(doc->Set(0, 1, true), 0);
    ASSERT_EQ(doc->Set(26, 0.5, true), 0);
    StartRecording();
    Run("command 41474\nmenu 2\nclick active 1 -1 2.5\nclick active 3 -3 2.5\nbackup\nbackup\nbackup\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::string recorded = Recorded();
    SCOPED_TRACE(recorded);
    ASSERT_EQ(Lines(Built()).size(), 1u);
    const std::vector<ZVCoord> made = WorldPoints(Lines(Built())[0]).first;
    ASSERT_EQ(made.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_NEAR(made[k].z(), 2.5, 1e-9) << k;
    const std::size_t set = recorded.find("SET DEPTH, 2.5");
    const std::size_t line = recorded.find("LEADERWIT LdrWitPoints");
    const std::size_t back = recorded.find("SET DEPTH, 0.5");
    ASSERT_NE(set, std::string::npos);
    ASSERT_NE(line, std::string::npos);
    ASSERT_NE(back, std::string::npos);
    EXPECT_LT(set, line);
    EXPECT_LT(line, back);
    double depth = 0.0;
    ASSERT_EQ(doc->Get(26, depth, true), 0);
    EXPECT_DOUBLE_EQ(depth, 0.5);

    // Replayed with the same clicks, the line comes back at its depth.
    while (!Lines(Built()).empty() && doc->Undo()) {
    }
    ReplayHere(recorded, "click active 1 -1 2.5\nclick active 3 -3 2.5\n");
    ASSERT_EQ(Lines(Built()).size(), 1u);
    const std::vector<ZVCoord> again = WorldPoints(Lines(Built())[0]).first;
    ASSERT_EQ(again.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) EXPECT_LT((again[k] - made[k]).Magnitude(), 1e-9) << k;
    ASSERT_EQ(doc->Get(26, depth, true), 0);
    EXPECT_DOUBLE_EQ(depth, 0.5);
}

// With a turned and shifted construction plane, a note and a label lie in that plane, their texts
// where the line of sight through the click meets it; replayed with the same clicks they come back
// in the same plane, at the same text position, with the same leader tips.
TEST_F(NoteCommands, NotesAndLabelsReplayInATurnedConstructionPlane) {
    ZVMatrix tilted;
    tilted.Rotate(0.3, -0.2, 0.7);
    ZVMatrix shift;
    shift.TranslateTo(1.5, -2.25, 3.0);
    tilted *= shift;
    ZVStore& store = doc->GetGDoc();
    doc->SetActiveCPlane(store.create<ZVCPlane>(nullptr, "Work", store.create<ZVPlane>(tilted)));
    doc->PurgeUndo(true);  // undoing the notes leaves the plane
    ZVMatrix plane;
    ASSERT_EQ(doc->GetActiveCPlaneMatrix(plane), 0);
    const auto sameFrame = [](const ZVNote& a, const ZVMatrix& mb) {
        ZVMatrix ma;
        a.ToWorld(ma);
        for (const ZVCoord& p : {ZVCoord(0, 0, 0), ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), ZVCoord(0, 0, 1)}) {
            ZVCoord pa = p, pb = p;
            ma.Multiply(pa);
            mb.Multiply(pb);
            if ((pa - pb).Magnitude() > 1e-9) return false;
        }
        return true;
    };
    struct Case {
        const char* what;
        unsigned command;
        std::string clicks, end;
    };
    const Case cases[] = {
        {"note", N::kTyped, "click active 1 -1 0\n", "backup\n"},
        {"label", ZVLabelCommand::kId, "click active 1 -1 0\nclick active 3 -3 0\nclick active 6 -1 0\n", "accept\n"},
    };
    for (const Case& c : cases)
        for (const bool inputMode : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (inputMode ? ", input mode" : ", literal mode"));
            typed = {"N1"};
            StartRecording(inputMode);
            Run("command " + std::to_string(c.command) + "\n" + c.clicks + c.end);
            const std::string recorded = Recorded();
            SCOPED_TRACE(recorded);
            ASSERT_EQ(Notes().size(), 1u);
            const ZVNote& placed = *Notes()[0];
            ZVMatrix first;
            placed.ToWorld(first);
            const ZVCoord textAt = At(placed);
            std::vector<ZVCoord> tips;
            if (auto* l = dynamic_cast<const ZVLabel*>(&placed)) tips = Tips(*l);
            // The note lies in the plane: its frame is the plane's, up to a shift within it.
            ZVCoord normal(0, 0, 1), origin(0, 0, 0), placedNormal(0, 0, 1), placedOrigin(0, 0, 0);
            plane.Multiply(normal);
            plane.Multiply(origin);
            ZVMatrix own;
            placed.ToWorld(own);
            own.Multiply(placedNormal);
            own.Multiply(placedOrigin);
            EXPECT_LT(((normal - origin) - (placedNormal - placedOrigin)).Magnitude(), 1e-9);
            UndoNotes();

            ReplayHere(recorded, c.clicks);
            ASSERT_EQ(Notes().size(), 1u);
            const ZVNote& again = *Notes()[0];
            EXPECT_LT((At(again) - textAt).Magnitude(), 1e-9);
            EXPECT_TRUE(sameFrame(again, first));
            if (auto* l = dynamic_cast<const ZVLabel*>(&again)) {
                const std::vector<ZVCoord> replayed = Tips(*l);
                ASSERT_EQ(replayed.size(), tips.size());
                for (std::size_t i = 0; i < tips.size(); ++i) EXPECT_LT((replayed[i] - tips[i]).Magnitude(), 1e-9);
            }
            UndoNotes();
        }
}
