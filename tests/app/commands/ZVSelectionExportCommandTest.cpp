// The Export Selection command of a part, driven over the frame's queue: the file prompt, the
// selection, backing up to the file, a file that cannot be written, and the ways out.
#include "app/commands/ZVDBController.h"
#include "app/documents/ZVDFDocTemplate.h"
#include "app/frame/ZVHeadlessFrame.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVSelectionExport.h"
#include "app/commands/ZVSelectionExportCommand.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/ZVPartDocInput.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
// A file that can't be opened reads as an empty string, so tests that must tell a missing file
// from an empty one ask the file system as well. Binary mode keeps the line endings exactly as
// written.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The part's general selection as the command meets it, without the selection layer: it shows the
// prompt, waits for accept (or an ending event) and then selects every entity lying directly on a
// level that the masks in force allow. The other prompts are not asked by the command.
class SelectEverything final : public ZVPartDocInput {
public:
    // Starts with every bit set, so a run that never reaches the selection can't pass for one that
    // asked with the expected flags.
    unsigned long flags = ~0ul;  // the flags of the last selection

    // Returns EvNone once the selection is made, even if nothing qualified; otherwise returns the
    // event that ended the wait, with the result left empty.
    Events GenSel(ZVPartDoc& doc, const char* prompt, zv_ptr_set<ZVEntity>& result, unsigned long asked,
                  unsigned long, weak_ptr_set<ZVLevel>*) override {
        flags = asked;
        result.clear();
        ZVMainFrameCore& frame = *ZVMainFrameCore::Get();
        // Matched by the PopState after the loop, which accept and the ending events both reach,
        // so the bar gets its former prompt back however the wait ends.
        frame.PushState();
        frame.SetPrompt(prompt);
        frame.SetMenuText(std::string(), 0x1800);
        Events e = EvNone;
        while (e != EvAccept) {
            e = frame.MessageLoop(false, false, false, 0, false);
            // A quit request replaces whatever event came with it, an accept included, so nothing
            // is selected while the frame is quitting.
            if (frame.QuitRequested()) e = EvClose;
            // A range test: it relies on the order of the event values. Events outside the range,
            // other than accept, leave the loop waiting.
            if (e >= EvBackup && e <= EvDeactivate) break;
        }
        frame.PopState();
        if (e != EvAccept) return e;
        for (ZVDatabaseIterator it(doc.GetDatabase()); it.valid() && it.second(); ++it) {
            ZVEntity* entity = it.second();
            // The cast gives null for a parent that is not a level, so a member of a collection,
            // for example, is passed over.
            if (dynamic_cast<ZVLevel*>(entity->Parent()) && ZVUserMask::Allows(entity))
                result.insert(zv_ptr<ZVEntity>(entity, kPtrStandard));
        }
        return EvNone;
    }

    // clang-format off
    Events GetPos(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, ZVAnim*, int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override { return EvNotActive; }
    Events GetPos(ZVPartDoc&, const char*, int&, ZVCoord&, const char*, ZVAnim*, int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override { return EvNotActive; }
    Events GetPosMethod(ZVPartDoc&, const char*, int, g_ptr<ZVLocation>&, ZVPartView**, bool, ZVAnim*) override { return EvNotActive; }
    Events GetPosMethod(ZVPartDoc&, const char*, int, ZVCoord&, ZVPartView**, bool, ZVAnim*) override { return EvNotActive; }
    Events GetPosDetail(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, const char*, ZVAnim*) override { return EvNotActive; }
    Events GetPosAssociated(ZVPartDoc&, const char*, g_ptr<ZVLocation>&, bool, const char*, ZVAnim*) override { return EvNotActive; }
    Events GetOneEntity(ZVPartDoc&, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, ZVPartView**, ZVCoord*, const char*, ZVAnim*, std::string*, zv_ptr_set<ZVEntity>*, const char*, unsigned long) override { return EvNotActive; }
    Events GetTwoEntities(ZVPartDoc&, bool, const char*, const char*, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, int*, double*, ZVPartView**, ZVCoord*, const char*, const char*, ZVAnim*) override { return EvNotActive; }
    Events GetPolygon(ZVPartDoc&, const char*, std::vector<ZVCoord>&, ZVPartView**) override { return EvNotActive; }
    Events GetWindow(ZVPartDoc&, const char*, const char*, const char*, unsigned long, int, std::vector<ZVCoord>&, ZVPartView**) override { return EvNotActive; }
    Events HatchSelection(ZVPartDoc&, zv_ptr_set<ZVEntity>&) override { return EvNotActive; }
    int FindEnt(ZVPartDoc&, ZVPartView*, const ZVCoord&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, zv_ptr_set<ZVEntity>*) override { return 54; }
    // clang-format on
};

// Hosts a real part document behind a headless frame. The file prompt is scripted through
// `answers`, the selection prompt through steps given to WhenWaiting; both must be set up before
// Run.
class ExportCommand : public ZVHeadlessFixture {
protected:
    // The controller class is registered before the part is made, which is why `doc` is created
    // here and not by a member initialiser.
    ExportCommand() {
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        doc = std::make_unique<ZVPartDoc>();
        ZVStore& store = doc->GetGDoc();
        auto* outer = store.create<ZVLevel>(nullptr, "Outer", 1, true, true, true);
        auto* inner = store.create<ZVLevel>(nullptr, "Inner", 2, true, true, true);
        doc->GetDatabase()->AddLevel(outer);
        outer->AddLevel(inner);
        ZVEntityAttrib red, blue;
        // The two colours differ so that a colour mask can pick the line and leave out the point.
        red.basic.colour = 2;
        blue.basic.colour = 5;
        line = store.create<ZVLine>(nullptr, red, 0.0, 0.0, 0.0, 4.0, 0.0, 0.0);
        point = store.create<ZVPoint>(nullptr, blue, ZVCoord(1, 1, 0));
        outer->add_entity(line);
        inner->add_entity(point);

        // The catalog supplies the file filter and the selection prompt that the tests compare.
        // The doubled backslash keeps the \n of the last text as two characters within one catalog
        // line instead of breaking it.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse(
            "[texts]\n149 = Macros (*.zml)|*.zml||\n10078 = Select the entities to export\n"
            "43745 = Write the selection to a macro file\\nExport Selection\n");
        frame.SetActivePartDoc(doc.get());
        frame.SetRouter(
            [this](unsigned id, ZVCmdCode code, ZVCmdUI* ui) { return doc->OnCmdMsg(id, code, ui); });
        // Each request is recorded before it is answered, so `requests` counts cancelled prompts
        // too. Running out of answers, or an empty answer, means cancel.
        docs.SetFilePrompt([this](const ZVFilePromptRequest& request, std::string& chosen) {
            requests.push_back(request);
            if (answers.empty()) return false;
            chosen = answers.front();
            answers.pop_front();
            return !chosen.empty();
        });
        core.SetDesignFiles(&docs);
        ZVPartDocInput::Set(&selection);
    }
    // The hooks set in the constructor point at members of this fixture. The destructor's body
    // runs before the members are destroyed, so clearing them here leaves no dangling pointers
    // behind.
    ~ExportCommand() override {
        ZVPartDocInput::Set(nullptr);
        core.SetDesignFiles(nullptr);
        ZVPartDoc::SetDatabaseControllerClass(nullptr);
    }

    // Posting only queues the command; it runs inside DrainQueue, which returns when the queue has
    // been worked off.
    void Run() {
        core.PostCommand(ZVSelectionExportCommand::kId, 0);
        core.DrainQueue();
    }
    // What the command writes for the part's two entities.
    std::string Expected(const std::vector<ZVEntity*>& selection) {
        // Made by the same writer the command is checked against, so a comparison shows which
        // entities were written and in which order, not that the format is right.
        const std::string path = dir / "expected.zml";
        EXPECT_TRUE(ZVSelectionExport::Write(selection, path).ok());
        return ReadAll(path);
    }

    SelectEverything selection;
    ZVHeadlessFrame frame;
    // Bound to the frame's core, so `frame` has to be declared before it.
    ZVMainFrameCore& core = frame.Core();
    ZVDFDocTemplate docs;
    std::unique_ptr<ZVPartDoc> doc;
    ZVLine* line = nullptr;
    ZVPoint* point = nullptr;
    std::vector<ZVFilePromptRequest> requests;
    std::deque<std::string> answers;
};
}  // namespace

// First prompt gives first.zml, the selection is backed out of, the second prompt gives
// sub/second.zml, and accepting then writes that one.
TEST_F(ExportCommand, BackingUpAsksForTheFileAgainAndTheSelectionIsWrittenToTheLastOne) {
    const std::filesystem::path first = dir.Path() / "first.zml", second = dir.Path() / "sub" / "second.zml";
    // The export does not create folders, so the target's folder has to exist beforehand.
    std::filesystem::create_directories(second.parent_path());
    answers = {first.string(), second.string()};
    std::string prompt;
    std::vector<ZVMaskTypes> kinds;
    // Steps are used in the order given, one for each wait: the first selection prompt backs up,
    // the second accepts.
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvBackup); });
    frame.WhenWaiting([&](ZVMainFrameCore& f) {
        // Prompt and mask are read while the command is still waiting; the prompt is gone once the
        // state is popped.
        prompt = f.ConvBar().State().prompt;
        (void)ZVSystemMask::GetSystemMask()->GetEntities(kinds);
        f.PostEvent(EvAccept);
    });
    Run();
    EXPECT_EQ(prompt, "Select the entities to export");
    EXPECT_EQ(kinds.size(), ZVSelectionExportCommand::kKinds.size());  // the command's mask
    EXPECT_EQ(selection.flags, 0x0010u | 0x0004u);                     // whole entities of the part itself
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].open);
    EXPECT_EQ(requests[0].filter, "Macros (*.zml)|*.zml||");
    EXPECT_EQ(requests[0].defaultExtension, "zml");
    EXPECT_EQ(requests[0].helpId, ZVSelectionExportCommand::kId);
    EXPECT_EQ(requests[1].fileName, "first.zml");  // the file chosen before is proposed again
    // Choosing a file does not create it; only an accepted selection does.
    EXPECT_FALSE(std::filesystem::exists(first));
    const std::string written = ReadAll(second);
    EXPECT_EQ(written, Expected({line, point}));
    // Both levels before the entities, the parent first; the closing line last.
    EXPECT_LT(written.find("\"Outer\""), written.find("\"Inner\""));
    EXPECT_LT(written.find("\"Inner\""), written.find("LINE"));
    // The closing line is ten characters long: nine letters and the line feed.
    EXPECT_EQ(written.substr(written.size() - 10), "NoteState\n");
    EXPECT_TRUE(core.Queue().Empty());
    // Each state pushed for a prompt has been popped again, on the backed-up pass as well.
    EXPECT_EQ(frame.Bar().SavedStates(), 0u);
}

TEST_F(ExportCommand, EndsWithoutWritingWhenCancelledOrEscaped) {
    const std::filesystem::path path = dir.Path() / "kept.zml";
    { std::ofstream(path) << "earlier\n"; }
    struct Case {
        const char* name;
        std::deque<std::string> answers;
        int event;  // posted at the selection prompt; 0: the file prompt is cancelled
        // How many times the file prompt is expected to appear.
        std::size_t prompts;
        int escapes;
    };
    // In the last case the single answer serves the first file prompt; backing up asks again, no
    // answer is left, and that counts as cancelling: two prompts, no escape.
    const Case cases[] = {
        {"file prompt cancelled", {}, 0, 1, 0},
        {"escape", {path.string()}, EvEscape, 1, 1},
        {"cancel", {path.string()}, EvCancel, 1, 0},
        {"backed up, then cancelled", {path.string()}, EvBackup, 2, 0},
    };
    // A running total, since the bar's count carries over from case to case: it stays 0 after the
    // first case and is 1 from the second on.
    int escapes = 0;
    for (const Case& c : cases) {
        requests.clear();
        answers = c.answers;
        // No step is added when the file prompt is cancelled, because the selection is never
        // reached and the step would be left over.
        if (c.event != 0) frame.WhenWaiting([&](ZVMainFrameCore& f) { f.PostEvent(c.event); });
        Run();
        EXPECT_EQ(requests.size(), c.prompts) << c.name;
        escapes += c.escapes;
        EXPECT_EQ(frame.Bar().Escapes(), escapes) << c.name;
        // The earlier content would be lost if the file were opened for writing before the
        // selection was accepted.
        EXPECT_EQ(ReadAll(path), "earlier\n") << c.name;
        EXPECT_EQ(frame.Script().StepsLeft(), 0u) << c.name;
    }
}

// Both selections are accepted. The first write fails because its folder does not exist, one
// message box names the path, and the command goes back to the file prompt, then the selection.
TEST_F(ExportCommand, AFileThatCannotBeWrittenIsReportedAndAskedAgain) {
    const std::filesystem::path bad = dir.Path() / "missing" / "x.zml", good = dir.Path() / "good.zml";
    answers = {bad.string(), good.string()};
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
    Run();
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(bad.string()), std::string::npos);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(bad));
    EXPECT_EQ(ReadAll(good), Expected({line, point}));
}

TEST_F(ExportCommand, OnlyWhatTheUserMaskAllowsIsExported) {
    // The mask is static and so outlives this test's objects. Colour 2 is the line's; the point
    // has colour 5 and is refused.
    ZVUserMask::s_user_mask.AddColor(2);
    const std::filesystem::path path = dir.Path() / "red.zml";
    answers = {path.string()};
    frame.WhenWaiting([](ZVMainFrameCore& f) { f.PostEvent(EvAccept); });
    Run();
    EXPECT_EQ(ReadAll(path), Expected({line}));
    EXPECT_TRUE(ZVUserMask::s_user_mask.IsEmpty());  // the last command ended: the mask is cleared
}
