// Delete, cut, copy and paste from input scripts: what each changes, notes and records, the
// replay of the recording without a clipboard, and the clipboard file's safety (a private folder,
// a private file, no symbolic link followed, a damaged file refused with the part unchanged).
#include "app/commands/ZVMacroInput.h"
#include "app/commands/ZVMask.h"
#include "app/documents/ZVPartFiles.h"
#include "core/ZVMatrix.h"
#include "doccmd/ZVClipboardCommands.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/solids/ZVSolid.h"
#include "entities/structure/ZVLevel.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "modeller/bodies/ZVModellerSolidOps.h"
#include "select/ZVSelectMacroInput.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVWinApp.h"
#include "tests/doccmd/ZVDocCommandFixture.h"
#include "tests/select/ZVScriptedPosInput.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class ClipboardCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        run = dir / "run";
        std::filesystem::create_directory(run);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        oldRuntime = old ? old : "";
        hadRuntime = old != nullptr;
        ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
        ZVPartFiles::s_clipboardWritten = false;
        ZVClipboardCommands::s_copyMethod = ZVClipboardCommands::s_pasteMethod = 0;
        ZVMacroInput::Set(&ZVSelectMacroInput::Instance());  // replays select through the scripts
    }
    void TearDown() override {
        ZVMacroInput::Set(nullptr);
        if (hadRuntime)
            ::setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        ZVPartFiles::s_clipboardWritten = false;
        ZVDocCommandFixture::TearDown();
    }
    std::filesystem::path ClipboardFile() const { return run / "zolven" / ZVPartFiles::kClipboardName; }

    // The lines of the part's levels whose world start point is `p`.
    int LinesStartingAt(const ZVCoord& p) const {
        int n = 0;
        for (ZVLevel* l : doc->GetDatabase()->level_list().elements())
            for (ZVEntity* e : l->entities())
                if (auto* line = dynamic_cast<ZVLine*>(e);
                    line && (line->GetWorldStart() - p).Magnitude() < 1e-9 &&
                    (line->GetWorldEnd() - (p + ZVCoord(4, 4, 0))).Magnitude() < 1e-9)
                    ++n;
        return n;
    }
    std::size_t AllEntities() const {
        std::size_t n = 0;
        for (ZVLevel* l : doc->GetDatabase()->level_list().elements()) n += l->entities().size();
        return n;
    }
    static std::size_t Occurrences(const std::string& text, const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }

    // LineA, from (0,0,0) to (4,4,0), by one click; its start as the base point.
    static constexpr const char* kPickLineA = "click active 1 1 0\naccept\n";
    std::filesystem::path run;
    std::string oldRuntime;
    bool hadRuntime = false;
};

}  // namespace

TEST_F(ClipboardCommands, CopyThenThreePastesPlaceThreeCopiesEachItsOwnUndoStateAndReplayWithoutTheFile) {
    EXPECT_FALSE(ZVPartController::Enabled(ZVClipboardCommands::kPaste, *doc));
    const std::size_t before = AllEntities();
    StartRecording();
    Run(std::string("command 57634\n") + kPickLineA + "click active 0 0 0\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(AllEntities(), before);  // copy changes nothing
    EXPECT_FALSE(doc->CanUndoRedo(true));
    EXPECT_TRUE(ZVPartController::Enabled(ZVClipboardCommands::kPaste, *doc));

    Run("command 57637\nclick active 10 0 0\nclick active 20 0 0\nclick active 30 0 0\nescape\n");
    const std::string recorded = Recorded();
    for (double x : {10.0, 20.0, 30.0}) EXPECT_EQ(LinesStartingAt(ZVCoord(x, 0, 0)), 1) << x;
    EXPECT_EQ(AllEntities(), before + 3);
    EXPECT_EQ(Occurrences(recorded, "\nLINE "), 3u) << recorded;

    // One state each: the copies go one at a time.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(LinesStartingAt(ZVCoord(30, 0, 0)), 0);
    EXPECT_EQ(LinesStartingAt(ZVCoord(20, 0, 0)), 1);
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(AllEntities(), before);
    EXPECT_FALSE(doc->CanUndoRedo(true));

    // The recording rebuilds the three copies with the clipboard file gone.
    std::filesystem::remove(ClipboardFile());
    Play(kPickLineA);
    ZVMLInterpreter replay(*doc);
    const ZVStatus st = replay.RunText(recorded, "clip.zml");
    ASSERT_TRUE(st.ok()) << st.error().message << "\n" << recorded;
    for (double x : {10.0, 20.0, 30.0}) EXPECT_EQ(LinesStartingAt(ZVCoord(x, 0, 0)), 1) << x;
}

TEST_F(ClipboardCommands, TheClipboardFileIsPrivateAndALinkPlantedAtItsPlaceIsRefused) {
    Run(std::string("command 57634\n") + kPickLineA + "click active 0 0 0\n");
    struct stat st {};
    ASSERT_EQ(::lstat((run / "zolven").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(ClipboardFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(Boxes().empty());

    // A link to a file of the user's: the copy is refused with a message, the file stays whole.
    const std::filesystem::path victim = dir / "victim.txt";
    { std::ofstream(victim) << "keep me"; }
    std::filesystem::remove(ClipboardFile());
    std::filesystem::create_symlink(victim, ClipboardFile());
    Run(std::string("command 57634\n") + kPickLineA + "click active 0 0 0\n");
    const std::vector<std::string> shown = Boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("not a regular file"), std::string::npos) << shown[0];
    std::ifstream in(victim);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(ClipboardFile()));

    // A folder that others may enter is closed to them before use.
    std::filesystem::remove(ClipboardFile());
    ASSERT_EQ(::chmod((run / "zolven").c_str(), 0777), 0);
    ASSERT_TRUE(ZVPartFiles::ClipboardPath(true).ok());
    ASSERT_EQ(::lstat((run / "zolven").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(ClipboardCommands, ADamagedOrForeignClipboardFileIsToldAndThePartStaysAsItWas) {
    std::filesystem::create_directory(run / "zolven");
    ::chmod((run / "zolven").c_str(), 0700);
    ZVPartFiles::s_clipboardWritten = true;
    const std::size_t before = AllEntities();
    for (const std::string& junk : {std::string("not a design file"), std::string(512, '\0')}) {
        { std::ofstream(ClipboardFile(), std::ios::binary) << junk; }
        Run("command 57637\nclick active 10 0 0\nescape\n");
        EXPECT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(AllEntities(), before);
        EXPECT_FALSE(doc->CanUndoRedo(true));
    }
    // A truncated copy of a good file.
    Run(std::string("command 57634\n") + kPickLineA + "click active 0 0 0\n");
    const auto size = std::filesystem::file_size(ClipboardFile());
    std::filesystem::resize_file(ClipboardFile(), size / 2);
    Run("command 57637\nclick active 10 0 0\nescape\n");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(AllEntities(), before);
}

TEST_F(ClipboardCommands, CutWritesThenDeletesAndALevelGivenWholeGoesWithItsEntities) {
    StartRecording();
    Run(std::string("command 57635\n") + kPickLineA + "click active 0 0 0\n");
    const std::string recorded = Statements();
    EXPECT_EQ(LinesStartingAt(ZVCoord(0, 0, 0)), 0);
    EXPECT_NE(recorded.find("DELENT\n\n"), std::string::npos) << recorded;
    {
        auto opened = ZVPartFiles::OpenPart(ClipboardFile().string());
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        std::size_t lines = 0;
        for (ZVLevel* l : opened->part->GetDatabase()->level_list().elements()) lines += l->entities().size();
        EXPECT_EQ(lines, 1u);
    }
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(LinesStartingAt(ZVCoord(0, 0, 0)), 1);

    // Only a level: it leaves the part with everything on it, and the file holds it whole.
    const std::size_t onLevel = level->entities().size();
    ASSERT_TRUE(ZVPartFiles::WriteClipboard(*doc, {}, {level}, ZVMatrix(), ZVPartFiles::Move).ok());
    EXPECT_TRUE(level->is_ghost());
    auto opened = ZVPartFiles::OpenPart(ClipboardFile().string());
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    const std::vector<ZVLevel*> levels = opened->part->GetDatabase()->level_list().elements();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0]->GetDescriptor(), "Geometry");
    EXPECT_EQ(levels[0]->entities().size(), onLevel);
}

TEST_F(ClipboardCommands, DeleteRecordsDelentAndAsksAgainWhileDeleteSingleEnds) {
    const std::size_t before = Count();
    StartRecording();
    // Nothing selected: the statement, and the command ends.
    Run("command 43648\naccept\n");
    EXPECT_EQ(Count(), before);
    // LineA, then LineB at the next selection, then escape.
    Run("command 43648\nclick active 1 1 0\naccept\nclick active 3 1 0\naccept\nescape\n");
    EXPECT_EQ(Count(), before - 2);
    // Delete single: one pick and it ends (the arc's top, then nothing waits).
    Run("command 43649\nclick active -5 4 0\naccept\n");
    EXPECT_EQ(Count(), before - 3);
    const std::string recorded = Statements();
    EXPECT_EQ(Occurrences(recorded, "DELENT\n\n"), 4u) << recorded;
    EXPECT_EQ(recorded.rfind("DELENT\n\n"), recorded.size() - 8) << recorded;

    // The two states of 43648 come back one by one.
    ASSERT_TRUE(doc->Undo());
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(Count(), before - 1);

    // A replay deletes what its selection names; without a selection DELENT stops the macro.
    Play(kPickLineA);
    ZVMLInterpreter replay(*doc);
    ASSERT_TRUE(replay
                    .RunText("CLEAR nNumSel\nINT nNumSel\nGENSEL \"\", nNumSel, 0, 0, 1, 0, 0, 1\nDELENT\n",
                             "del.zml")
                    .ok());
    EXPECT_EQ(LinesStartingAt(ZVCoord(0, 0, 0)), 0);
    const ZVStatus alone = replay.RunText("INT a = 1\nDELENT\n", "alone.zml");
    ASSERT_FALSE(alone.ok());
    EXPECT_NE(alone.error().message.find("alone.zml:2"), std::string::npos) << alone.error().message;
    EXPECT_NE(alone.error().message.find("nothing was selected"), std::string::npos) << alone.error().message;
}

// Copy and cut select under a mask of every entity kind but drawing instances (22), in force for
// their selection alone.
TEST_F(ClipboardCommands, CopyAndCutNeverSelectDrawingInstances) {
    std::vector<ZVMaskTypes> everyButInstances;
    for (int t = 1; t <= 62; ++t)
        if (t != 22) everyButInstances.push_back(static_cast<ZVMaskTypes>(t));
    std::vector<ZVMaskTypes> outside;
    ASSERT_EQ(ZVSystemMask::GetSystemMask()->GetEntities(outside), 0);
    for (unsigned id : {ZVClipboardCommands::kCopy, ZVClipboardCommands::kCut}) {
        SCOPED_TRACE(id);
        ZVScriptedPosInput input;
        std::vector<ZVMaskTypes> inForce;
        input.genSel = [&](zv_ptr_set<ZVEntity>& result, weak_ptr_set<ZVLevel>*) {
            (void)ZVSystemMask::GetSystemMask()->GetEntities(inForce);
            (void)result.add(zv_ptr<ZVEntity>(Entity(Role::LineB), kPtrStandard));
            return static_cast<Events>(0);
        };
        input.answers = {{9, {}, ZVCoord(0, 0, 0)}};
        ZVPartDocInput* const saved = ZVPartDocInput::Get();
        ZVPartDocInput::Set(&input);
        Command(id);
        ZVPartDocInput::Set(saved);
        EXPECT_EQ(inForce, everyButInstances);
        EXPECT_TRUE(std::filesystem::exists(ClipboardFile()));
        std::vector<ZVMaskTypes> after;
        ASSERT_EQ(ZVSystemMask::GetSystemMask()->GetEntities(after), 0);
        EXPECT_EQ(after, outside);
    }
}

// Paste brings solids into the model, never into a layout.
// A paste lands on the active level unless the options ask for a new level; no level is made
// for it then.
TEST_F(ClipboardCommands, PasteGoesOntoTheActiveLevelUnlessTheOptionsAskForANewOne) {
    Run(std::string("command 57634\n") + kPickLineA + "click active 0 0 0\n");
    ASSERT_EQ(Player()->Error(), "");
    ZVLevel* active = doc->GetActiveLevel(true, false);
    ASSERT_NE(active, nullptr);
    struct Case {
        const char* what;
        int setting;  // -1: never set
        bool newLevel;
    };
    for (const Case& c : {Case{"unset", -1, false}, Case{"active level", 1, false}, Case{"new level", 0, true}}) {
        SCOPED_TRACE(c.what);
        (void)ZVWinApp::DeleteSetting("CCP", "LevelParent");
        if (c.setting >= 0) (void)ZVWinApp::PutSetting("CCP", "LevelParent", c.setting, -1);
        const std::size_t levels = doc->GetDatabase()->level_list_size();
        const std::size_t onActive = active->entities().size();
        Run("command 57637\nclick active 10 0 0\nescape\n");
        EXPECT_EQ(LinesStartingAt(ZVCoord(10, 0, 0)), 1);
        EXPECT_EQ(doc->GetDatabase()->level_list_size(), levels + (c.newLevel ? 1 : 0));
        EXPECT_EQ(active->entities().size(), onActive + (c.newLevel ? 0 : 1));
        EXPECT_EQ(doc->GetActiveLevel(false, false), active);
        ASSERT_TRUE(doc->Undo());
        EXPECT_EQ(doc->GetActiveLevel(false, false), active);
    }
    (void)ZVWinApp::DeleteSetting("CCP", "LevelParent");
}

TEST_F(ClipboardCommands, PasteInALayoutCopiesNoSolids) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 1, 2, 3);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    ASSERT_TRUE(
        ZVPartFiles::WriteClipboard(*doc, {solid, Entity(Role::LineA)}, {}, ZVMatrix(), ZVPartFiles::Copy)
            .ok());
    ZVPartFiles::s_clipboardWritten = true;
    auto* sheet = store().create<ZVLayout>(1.0, "Sheet", "", true, 11.0, 8.5, true);
    doc->GetDatabase()->add_layout(sheet);
    doc->SetActiveLayout(sheet);
    struct Case {
        bool layout;
        std::size_t solids;  // that come
    };
    for (const Case k : {Case{true, 0}, Case{false, 1}}) {
        SCOPED_TRACE(k.layout);
        doc->PurgeUndo(true);
        const std::size_t before = doc->GetDatabase()->solid_list().size();
        doc->SetLayoutMode(k.layout);
        Run("command 57637\nclick active 10 0 0\nescape\n");
        doc->SetLayoutMode(false);
        EXPECT_TRUE(doc->CanUndoRedo(true));  // the line came
        EXPECT_EQ(doc->GetDatabase()->solid_list().size(), before + k.solids);
    }
}

// Every pasted solid holds a body of its own in the part: moving one copy moves neither the original
// nor the other copies, and undo knows the copies' bodies.
TEST_F(ClipboardCommands, EachPastedSolidHasABodyOfItsOwn) {
    auto box = ZVModellerPrimitives::Box({0, 0, 0}, 10, 10, 10);
    ASSERT_TRUE(box.ok());
    ZVSolid* solid = doc->InsertBody(*box);
    ASSERT_NE(solid, nullptr);
    doc->PurgeUndo(true);
    ASSERT_TRUE(ZVPartFiles::WriteClipboard(*doc, {solid}, {}, ZVMatrix(), ZVPartFiles::Copy).ok());
    ZVPartFiles::s_clipboardWritten = true;
    Run("command 57637\nclick active 20 0 0\nclick active 40 0 0\nescape\n");

    std::vector<ZVSolid*> copies;
    for (ZVLevel* l : doc->GetDatabase()->level_list().elements())
        for (ZVEntity* e : l->entities())
            if (auto* s = dynamic_cast<ZVSolid*>(e); s && s != solid) copies.push_back(s);
    ASSERT_EQ(copies.size(), 2u);
    const auto centre = [](const ZVSolid* s) { return ZVModellerSolidOps::Centre(s->GetBody(true)); };
    std::vector<std::uint64_t> serials{solid->GetBodySerial()};
    for (ZVSolid* c : copies) {
        ASSERT_FALSE(c->GetBody(true).IsNull());
        EXPECT_FALSE(c->GetBody(true).IsSame(solid->GetBody(true)));
        serials.push_back(c->GetBodySerial());
    }
    std::sort(serials.begin(), serials.end());
    EXPECT_EQ(std::adjacent_find(serials.begin(), serials.end()), serials.end())
        << "a body serial is shared: " << serials[0] << " " << serials[1] << " " << serials[2];

    const ZVCoord origin = centre(solid), first = centre(copies[0]), second = centre(copies[1]);
    EXPECT_NEAR((origin - ZVCoord(5, 5, 5)).Magnitude(), 0, 1e-9);
    ZVMatrix up;
    up.Translate(0, 0, 100);
    ASSERT_EQ(copies[0]->XForm(up, ZVS::Rigid, nullptr, nullptr), 0);
    EXPECT_NEAR((centre(copies[0]) - first - ZVCoord(0, 0, 100)).Magnitude(), 0, 1e-9);
    EXPECT_NEAR((centre(solid) - origin).Magnitude(), 0, 1e-9) << "the original moved with its copy";
    EXPECT_NEAR((centre(copies[1]) - second).Magnitude(), 0, 1e-9) << "the other copy moved";
    // The copies' bodies are the part's: undo takes the move back.
    doc->NoteState(true);
    ASSERT_TRUE(doc->Undo());
    EXPECT_NEAR((centre(copies[0]) - first).Magnitude(), 0, 1e-9);
    EXPECT_EQ(doc->FindSolid(copies[0]->GetBodySerial()), copies[0]);
}
