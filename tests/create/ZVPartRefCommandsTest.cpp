// The commands on placed part references in the small input part, answered by input scripts:
// selected references toggle their own states or go, picked ones move, turn, go onto a plane, are
// renamed, exploded, replaced or edited in context, and the update asks before it discards the
// undo history.
#include "create/references/ZVPartRefCommands.h"
#include "create/references/ZVCreatePartRef.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartPropertySets.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/curves/ZVLine.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/document/references/ZVPartRefLoader.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/planes/ZVPlane.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"
#include "tests/support/ZVPartLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include <map>
#include <string>
#include <vector>

namespace {

// A window around the two references (nothing else of the part lies inside).
const char* const kPartRefWindow = "menu 3\nmenu 1\nclick active 9 9 0\nclick active 31 13 0\naccept\n";

// Two references to one small part stand at (10, 10) and (20, 10), so scripts pick them through
// the lines they show. SetUp ends with an empty undo history and no recorded boxes, which lets a
// test count its own steps and messages from zero.
class PartRefCommands : public ZVCreateFixture {
protected:
    void SetUp() override {
        ZVCreateFixture::SetUp();
        // The part goes into the library under its path before the loop, because the references
        // are made to show it by that path alone.
        library.Put(kShownFile, shown);
        ZVLevel* shownLevel = shown.GetGDoc().create<ZVLevel>(nullptr, "Shown", 1, true, true, true);
        shown.GetDatabase()->AddLevel(shownLevel);
        // This line is the geometry the scripts click. Placed at (10, 10) it runs to (12, 12) and
        // at (20, 10) to (22, 12), so (11, 11) hits the first reference and (21, 11) the second.
        // Moving it would break the clicks of nearly every test here.
        shownLevel->add_entity(
            shown.GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(2, 2, 0)));
        for (const double x : {10.0, 20.0}) {
            ZVMatrix at;
            at.Translate(x, 10, 0);
            auto* ref = store().create<ZVPartRef>(nullptr, ZVEntityAttrib(), at, "a.zvd#P", "R");
            level->add_entity(ref);
            ASSERT_TRUE(ZVPartLibrary::Show(*ref, kShownFile));
            refs.push_back(ref);
        }
        // Noting the state before the purge turns the setup's own changes into finished history,
        // which is then dropped. Without this pair the step counts in the tests would include the
        // building of the references.
        doc->NoteState();
        doc->PurgeUndo(true);
        boxes->Clear();
    }
    // Reading the boxes also empties the list, so a call returns what was shown since the previous
    // call. Keep the result in a variable when it is needed for more than one check.
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) texts.push_back(r.text);
        boxes->Clear();
        return texts;
    }

    static constexpr const char* kShownFile = "/lib/shown.zvd";
    ZVPartLibrary library;
    ZVPartDoc shown;
    // Filled by SetUp in order of x: refs[0] stands at x = 10 and refs[1] at x = 20. The pointers
    // are not owned here; the references were created through the document's store and added to
    // its level.
    std::vector<ZVPartRef*> refs;
};

}  // namespace

TEST_F(PartRefCommands, EachSelectedReferenceTakesTheOppositeOfItsOwnState) {
    // Hiding one reference first gives the selection mixed states, so a command that set both to
    // the same state would fail. The change is noted and purged to keep it out of the step count
    // below.
    refs[1]->Hide(true);
    doc->NoteState();
    doc->PurgeUndo(true);
    Run(std::string("command 41829\n") + kPartRefWindow + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(refs[0]->IsHidden());
    EXPECT_FALSE(refs[1]->IsHidden());
    Run(std::string("command 41842\n") + kPartRefWindow + "escape\n");
    EXPECT_TRUE(refs[0]->IsExploded() && refs[1]->IsExploded());
    // UndoSteps takes the steps back while it counts them. The three checks after it therefore see
    // the starting state again: the first reference shown, the second hidden, neither exploded.
    EXPECT_EQ(UndoSteps(*doc), 2) << "one step per selection";
    EXPECT_FALSE(refs[0]->IsHidden());
    EXPECT_TRUE(refs[1]->IsHidden());
    EXPECT_FALSE(refs[0]->IsExploded());
}

TEST_F(PartRefCommands, UpdatingAsksBeforeItDiscardsTheUndoHistory) {
    // Nothing to undo: no question.
    Run("command 41830\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(Boxes().empty());

    // A noted rename gives the document one step that can be undone, which is what makes the
    // command ask. The new name also serves as a marker for the last check.
    refs[0]->SetName("moved");
    doc->NoteState();
    // The answer is queued before the script runs because the box comes up, and has to be
    // answered, inside Run.
    boxes->QueueAnswer(ZVID::No);
    Run("command 41830\n");
    EXPECT_EQ(Boxes(), std::vector<std::string>{ZVWinApp::LoadString(ZVPartRefCommands::kDiscardQuestion)});
    EXPECT_TRUE(doc->CanUndoRedo(true)) << "No changes nothing";

    boxes->QueueAnswer(ZVID::Yes);
    Run("command 41830\n");
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_FALSE(doc->CanUndoRedo(true));
    EXPECT_FALSE(doc->CanUndoRedo(false));
    // Yes drops the history in both directions but not the changes themselves: the name set before
    // the update stays.
    EXPECT_EQ(refs[0]->GetName(), "moved");
}

TEST_F(PartRefCommands, APickedReferenceGoesOntoAPickedPlaneAndFollowsIt) {
    // The fixture's plane lies at (6, 5); the second reference's line runs from (20, 10) to (22, 12).
    Run("command 41827\nclick active 21 11 0\nclick active 6 5 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(refs[1]->GetPlane(), As<ZVPlane>(Role::Plane));
    ZVCoord origin(0, 0, 0);
    // ToWorld changes its argument in place, so a local (0, 0, 0) becomes the reference's origin
    // in the world. The qualified call names the ZVEntity version, whatever ZVPartRef declares
    // under the same name.
    refs[1]->ZVEntity::ToWorld(origin);
    EXPECT_LT((origin - ZVCoord(6, 5, 0)).Magnitude(), 1e-9);
}

TEST_F(PartRefCommands, MovingDragsTheReferenceCollapsedAndEscapeLeavesIt) {
    // The collapsed origin is (20, 10) and the exploded one (23, 10), so the line is drawn from
    // (23, 10) to (25, 12). That is why the first cases pick at (24, 11) and not at (21, 11).
    refs[1]->SetExplodedPos(ZVCoord(23, 10, 0));
    refs[1]->Explode(true);
    doc->NoteState();
    doc->PurgeUndo(true);
    // This gives the collapsed origin even while the reference is exploded: the cases that change
    // nothing expect (20, 10), not the exploded (23, 10).
    const auto origin = [&] {
        ZVCoord o(0, 0, 0);
        refs[1]->ZVEntity::ToWorld(o);
        return o;
    };
    struct Case {
        const char* what;
        std::string script;
        ZVCoord at;
        double angle;
        int steps;
    };
    const double quarter = std::acos(-1.0) / 2;
    // The order matters, since the rotation starts from where the move ended. With the origin at
    // (30, 30) and the exploded offset of 3 in x, the line starts at (33, 30), so (34, 31) picks
    // it. The second click at (30, 35) lies straight above the origin, which makes a quarter turn.
    const Case cases[] = {
        {"escape at the position", "command 41834\nclick active 24 11 0\nmove active 30 30 0\nescape\n", {20, 10, 0}, 0, 0},
        {"back-up picks again", "command 41834\nclick active 24 11 0\nbackup\nescape\n", {20, 10, 0}, 0, 0},
        {"a position moves it", "command 41834\nclick active 24 11 0\nclick active 30 30 0\nescape\n", {30, 30, 0}, 0, 1},
        {"a rotation turns it", "command 41838\nclick active 34 31 0\nclick active 30 35 0\nescape\n", {30, 30, 0}, quarter, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.script);
        EXPECT_EQ(Player()->Error(), "");
        EXPECT_LT((origin() - c.at).Magnitude(), 1e-9);
        // Subtracting the transformed origin from the transformed unit x leaves the direction
        // alone. After the turn, (30, 31) less (30, 30) is (0, 1), and atan2 gives a quarter turn
        // in radians.
        ZVCoord x(1, 0, 0);
        refs[1]->ZVEntity::ToWorld(x);
        x = x - origin();
        EXPECT_NEAR(std::atan2(x.y(), x.x()), c.angle, 1e-9);
        EXPECT_TRUE(refs[1]->IsExploded()) << "the exploded state is kept";
        EXPECT_EQ(refs[1]->GetPositionLoc(), nullptr) << "a plain position is not kept";
        EXPECT_EQ(UndoSteps(*doc), c.steps);
        while (doc->CanUndoRedo(false)) (void)doc->Redo();
        doc->PurgeUndo(true);
    }
}

// The reference's own move, which the part tree runs: dragged collapsed, it goes to the position
// given in one undo step (a plain point is not kept as a location); escape or back-up leave it as
// it was and end the move with their event.
TEST_F(PartRefCommands, TheReferencesOwnMoveTakesThePositionGivenInOneStep) {
    refs[1]->SetExplodedPos(ZVCoord(23, 10, 0));
    refs[1]->Explode(true);
    doc->NoteState();
    doc->PurgeUndo(true);
    struct Case {
        const char* what;
        std::string script;
        int result;
        ZVCoord at;
        int steps;
    };
    // Results of the move: 0 when a position was taken, 14 for escape and 13 for back-up. The
    // position comes last because the history is not purged between cases, and the two before it
    // must add no step.
    const Case cases[] = {
        {"escape", "move active 30 30 0\nescape\n", 14, {20, 10, 0}, 0},
        {"back-up", "backup\n", 13, {20, 10, 0}, 0},
        {"a position", "click active 30 30 0\n", 0, {30, 30, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Play supplies the input without starting a command; the direct call to Move on the next
        // line is what consumes it.
        Play(c.script);
        EXPECT_EQ(static_cast<int>(refs[1]->Move(ZVCoord(0, 0, 0))), c.result);
        EXPECT_EQ(Player()->Error(), "");
        ZVCoord o(0, 0, 0);
        refs[1]->ZVEntity::ToWorld(o);
        EXPECT_LT((o - c.at).Magnitude(), 1e-9);
        EXPECT_TRUE(refs[1]->IsExploded()) << "the exploded state is kept";
        EXPECT_EQ(refs[1]->GetPositionLoc(), nullptr);
        EXPECT_EQ(UndoSteps(*doc), c.steps);
    }
    // A reference in no part has nothing to be dragged in.
    ZVPartRef loose(nullptr, ZVEntityAttrib(), ZVMatrix(), "a.zvd#P", "L");
    // The result is the same 13 that back-up gives, and no script is played for this call, so the
    // move has to end without waiting for input.
    EXPECT_EQ(static_cast<int>(loose.Move(ZVCoord(0, 0, 0))), 13);
}

// 41828: the part each selected reference shows opens in a window, once however many of them
// show it; an unloaded reference opens nothing.
TEST_F(PartRefCommands, OpeningShowsThePartsOfTheSelectedReferencesInWindows) {
    ZVDFDocTemplate docs;
    std::vector<ZVPartDoc*> windows;
    // The opener stands in for real windows: it notes which part was to be shown and reports
    // success. A part opened twice would appear twice in the list.
    docs.SetPartFrameOpener([&](ZVPartDoc& part) {
        windows.push_back(&part);
        return true;
    });
    ZVDesignFileDoc* design = docs.AddNewDesignFile(ZVDesignFileDoc::OnNewDocument());
    auto bolt = design->OnOpenPart("Bolt", ZVDesignFileDoc::OpenOrCreate, true);
    ASSERT_TRUE(bolt.ok());
    const std::string boltFile = dir / "bolt.zvd";
    // The design file is saved so that its part has a path the references can name, in the form of
    // the file, a "#" and the part's name.
    ASSERT_TRUE(design->DoSave(boltFile));
    // Both references name the bolt's file: it is found open, and its part is what they show.
    for (ZVPartRef* ref : refs) {
        ref->SetReferencedPart(boltFile + "#Bolt", false);
        ASSERT_EQ(ref->LoadRefPart(false), 0);
        ASSERT_EQ(ref->GetPartRefDoc(), *bolt);
    }
    Run(std::string("command 41828\n") + kPartRefWindow + "accept\n");
    EXPECT_EQ(Player()->Error(), "");
    // Two references were selected and both show the same part, so comparing with a list of one
    // entry checks both the part and that it opened once.
    EXPECT_EQ(windows, std::vector<ZVPartDoc*>{*bolt});
    // The list grows across runs, so it is emptied before the second one. Show then fails on a
    // missing file for both references, which leaves them with nothing loaded to open.
    windows.clear();
    for (ZVPartRef* ref : refs) EXPECT_FALSE(ZVPartLibrary::Show(*ref, dir / "gone.zvd"));
    Run(std::string("command 41828\n") + kPartRefWindow + "accept\n");
    EXPECT_TRUE(windows.empty());
}

// 41832: each reference picked gets the entity sheet, whose changes make one undo step; a pick
// that is no reference asks again.
TEST_F(PartRefCommands, EditingShowsEachPickedReferencesSheet) {
    std::vector<ZVEntity*> shownFor;
    // The runner replaces the dialog: it records the entity it was given and makes one real
    // change, the colour. Its return value tells whether that change was accepted.
    ZVEntityEditSheet::SetRunner([&](ZVEntity& entity, ZVPropertyPage*, bool) {
        shownFor.push_back(&entity);
        return entity.SetColor(3) == 0;
    });
    Run("command 41832\nclick active 11 11 0\nclick active 21 11 0\nescape\n");
    // The runner is static and captures a local vector by reference, so it has to be removed
    // before this test returns.
    ZVEntityEditSheet::SetRunner(nullptr);
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(shownFor, (std::vector<ZVEntity*>{refs[0], refs[1]}));
    EXPECT_EQ(refs[0]->GetColor(), 3);
    // This count comes after the colour check because counting undoes the two changes.
    EXPECT_EQ(UndoSteps(*doc), 2);
}

TEST_F(PartRefCommands, EditInContextTakesTheChainOfThePickedEntityAndRefusesLocalOnes) {
    // A line of this part: refused, asked again; then the shown part's line through the first
    // reference (its line runs from (10, 10) to (12, 12)).
    Run("command 41835\nclick active 1 1 0\nclick active 11 11 0\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(Boxes(), std::vector<std::string>{ZVWinApp::LoadString(ZVPartRefCommands::kNotInReference)});
    ASSERT_TRUE(doc->InContextEditing());
    ASSERT_EQ(doc->GetInContextRefs().size(), 1u);
    EXPECT_EQ(doc->GetInContextRefs()[0].get(), refs[0]);

    ZVCmdUI ui;
    ui.id = ZVPartRefCommands::kEditInContext;
    // The flag starts as true, so a false afterwards can only have been set by the command's
    // update handler.
    ui.enabled = true;
    EXPECT_TRUE(controller.OnCmdMsg(ui.id, ZVCmdCode::UpdateUI, &ui));
    EXPECT_FALSE(ui.enabled) << "one edit at a time";
    Run("command 43659\n");
    EXPECT_FALSE(doc->InContextEditing());
}

// A view of a layout shows the model only as its drawing instance drew it: a pick there cannot
// say which reference to edit, so it is refused and the command asks again.
TEST_F(PartRefCommands, EditInContextRefusesAPickThroughADrawingViewAndAsksAgain) {
    // A line of its own level, hidden in the model and shown through the sheet's instance.
    ZVLevel* viewed = store().create<ZVLevel>(nullptr, "Viewed", 7, true, true, true);
    doc->GetDatabase()->AddLevel(viewed);
    auto* line = store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(30, -10, 0), ZVCoord(34, -10, 0));
    viewed->add_entity(line);
    ZVLayout sheet;
    auto* inst = store().create<ZVDrawInst>(0.0, ZVMatrix(), 1.0, 1, "View");
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    {
        // The level's own segment is switched off, so the line cannot be picked in the model, and
        // a click on it has to go through the instance. The braces close the segment before the
        // next ones are opened.
        ZVOpenSegment open(viewed->GetSegmentKey(false));
        db.SetVisibility("off");
    }
    {
        // The segments nest in the order they are opened: the sheet inside the model and the
        // instance inside the sheet. The instance's key is stored as a user index on its own
        // segment, so this has to happen while that segment is open.
        ZVOpenSegment modelSeg(model->GetModelKey());
        ZVOpenSegment sheetSeg("sheet");
        sheet.SetSegmentKey(sheetSeg.Key());
        ZVOpenSegment instSeg("instance");
        inst->SetModelKeys(instSeg.Key(), instSeg.Key());
        db.SetUserIndex(26, ZVGUserValue::Int(inst->GenerateKey(false)));
    }
    line->AddToDrawInst(inst, false, false, false);
    // The user works in the sheet, its view the active one.
    ZVLevel* sheetLevel = store().create<ZVLevel>(nullptr, "Sheet", 2, true, true, true);
    ASSERT_EQ(sheet.AddLevel(sheetLevel), 0);
    ASSERT_EQ(sheet.SetActiveLevel(sheetLevel), 0);
    sheet.SetActiveInstance(inst);
    doc->SetLayoutMode(true);
    doc->SetActiveLayout(&sheet);
    // Building the level, the line and the sheet may leave steps and boxes behind. Clearing both
    // means that the last checks speak of the command alone.
    doc->PurgeUndo(true);
    boxes->Clear();

    // Each pick through the view is refused and asked again; Escape then leaves nothing begun.
    Run("command 41835\nclick active 32 -10 0\nclick active 33 -10 0\nescape\n");
    // The document holds a plain pointer to the local sheet, so it is cleared before the sheet
    // goes out of scope. The assertions that can leave the test early stand before the layout is
    // made active.
    doc->SetActiveLayout(nullptr);
    doc->SetLayoutMode(false);
    EXPECT_EQ(Player()->Error(), "");
    const std::string refused = ZVWinApp::LoadString(ZVPartRefCommands::kPickedInInstance);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{refused, refused}));
    EXPECT_FALSE(doc->InContextEditing());
    EXPECT_FALSE(doc->CanUndoRedo(true));
}

TEST_F(PartRefCommands, RenamingTrimsBlanksAndRefusesABlankName) {
    // The first answer is blanks only and is refused, so the script has to pick the reference
    // again before it can give the second name.
    Run("command 41826\nclick active 21 11 0\nanswer    \nclick active 21 11 0\nanswer   Bolt M6  \nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(refs[1]->GetName(), "Bolt M6");
    EXPECT_EQ(refs[0]->GetName(), "R");
    // The refused name leaves no step. Counting undoes the one rename, hence the old name on the
    // next line.
    EXPECT_EQ(UndoSteps(*doc), 1);
    EXPECT_EQ(refs[1]->GetName(), "R");
}

// Renaming and editing in context record their descriptions, their pick masks and "NoteState" for
// each change: nothing of the reference itself, which a replay does not rebuild.
TEST_F(PartRefCommands, RenamingAndEditingInContextRecordTheirPromptsAndStates) {
    StartRecording();
    Run("command 41826\nclick active 21 11 0\nanswer Bolt M6\nescape\n"
        "command 41835\nclick active 11 11 0\ncommand 43659\n");
    EXPECT_EQ(Player()->Error(), "");
    // The recorder is stopped before the file is read, since the closing line of the recording is
    // part of the expected text.
    ZVWinApp::Recorder()->Stop();
    std::ifstream in(dir / "recorded.zml", std::ios::binary);
    const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each type gives one mask line followed by a blank one. The recording is compared as a whole
    // text, so the order of the numbers counts as much as the numbers themselves.
    std::string mask;
    for (const int type : {1, 2, 3, 4, 5, 6, 7, 26, 27, 30, 32, 52, 8, 19, 41})
        mask += "MASKENTITY " + std::to_string(type) + "\n\n";
    // The picks and the typed name write no lines of their own here; a rename notes its state, and
    // so does the command frame when an in-context edit has begun.
    const std::string expected =
        "// Macro recording started\n"
        "// Give a part reference another name\n"
        "MASKENTITY 26\n\nNoteState\nMASKENTITY 26\n\nMASKCLEAR\n\n"
        "// Edit the part a part reference shows, in place inside this part\n" +
        mask +
        "NoteState\nMASKCLEAR\n\n"
        "// End editing a referenced part in place\n"
        "MASKCLEAR\n\n"
        "// Macro recording stopped\n";
    // The rename's mask appears twice because the command asks for another reference after the
    // first rename; escape ends that second pick, which leaves a mask with no NoteState after it.
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(refs[1]->GetName(), "Bolt M6");
}

TEST_F(PartRefCommands, TheExplodedPositionExplodesAndDeletingUndoes) {
    Run("command 41845\nclick active 21 11 0\nclick active 25 10 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_TRUE(refs[1]->IsExploded());
    // The offset is measured from the collapsed origin: (25, 10) less (20, 10) gives (5, 0). The
    // line then ends at (27, 12), still inside the window used for the deletion below.
    EXPECT_LT((refs[1]->GetExplodedOffset() - ZVCoord(5, 0, 0)).Magnitude(), 1e-9);

    Run(std::string("command 41833\n") + kPartRefWindow + "escape\n");
    EXPECT_EQ(Player()->Error(), "");
    // A deleted reference stays in memory as a ghost, so these pointers can still be read and the
    // undo restores the same objects. One undo has to bring both back, as they were deleted in one
    // selection.
    EXPECT_TRUE(refs[0]->is_ghost() && refs[1]->is_ghost());
    ASSERT_TRUE(doc->Undo());
    EXPECT_FALSE(refs[0]->is_ghost() || refs[1]->is_ghost());
    EXPECT_EQ(refs[1]->ReferencedPart(), &shown) << "undo brings the reference back showing its part";
}

TEST_F(PartRefCommands, ReplacingInANeverSavedPartStoresAnAbsolutePathWithoutAsking) {
    const std::string file = dir / "other.zvd";
    {
        auto other = ZVDesignFileDoc::OnNewDocument();
        ASSERT_TRUE(other->OnOpenPart("B", ZVDesignFileDoc::OpenOrCreate).ok());
        ASSERT_TRUE(other->DoSave(file));
    }
    const std::string hashed = dir / "a#b.zvd";
    // The refused name is offered first, so the test also shows that the command asks for a file
    // again. A "#" separates the path from the part's name in a stored reference, which makes it
    // ambiguous inside a path.
    std::vector<std::string> offered{hashed, file};
    host.chooseFile = [&](const std::string&) {
        std::optional<std::string> next;
        // The comma keeps this one statement: the front entry is copied before it is erased. When
        // the list is empty, the result holds no file.
        if (!offered.empty()) next = offered.front(), offered.erase(offered.begin());
        return next;
    };
    Run("command 41844\nclick active 21 11 0\nescape\n");
    // The chooser captures the local list by reference, so it is removed once the script has
    // ended.
    host.chooseFile = nullptr;
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<std::string> shownBoxes = Boxes();
    ASSERT_EQ(shownBoxes.size(), 1u) << "only the file whose name holds a \"#\" is refused";
    EXPECT_NE(shownBoxes[0].find(hashed), std::string::npos);
    EXPECT_EQ(refs[1]->GetReferencedPart(), "file:" + file + "#B");
    EXPECT_FALSE(refs[1]->AllowsRelativePaths());
    EXPECT_EQ(refs[0]->GetReferencedPart(), "file:" + std::string(kShownFile) + "#P") << "the other is left as it was";
}

namespace {

// Parts by file path; every other path is missing.
class Loader : public ZVPartRefLoader {
public:
    std::map<std::string, ZVPartDoc*> parts;
    // The lookup goes by the exact path and ignores the part name and the asking document. On a
    // miss it fills in the reason and returns null.
    ZVPartDoc* OpenPart(const std::string& file, const std::string&, ZVPartDoc&, std::string& why) override {
        const auto it = parts.find(file);
        if (it == parts.end()) why = "not there";
        return it == parts.end() ? nullptr : it->second;
    }
    void Warn(const std::string&) override {}
    void TellCycle(const std::string&) override {}
};

// Here a file chooser, an options sheet and a part loader are replaced, so placing a reference
// runs without dialogs. Tests steer it through the counters and the chosen options, which are read
// when the sheet is run.
class PlacePartRef : public PartRefCommands {
protected:
    void SetUp() override {
        PartRefCommands::SetUp();
        file = dir / "bracket.zvd";
        auto other = ZVDesignFileDoc::OnNewDocument();
        ASSERT_TRUE(other->OnOpenPart("P", ZVDesignFileDoc::OpenOrCreate).ok());
        ASSERT_TRUE(other->DoSave(file));
        previous = ZVPartRefLoader::Get();
        ZVPartRefLoader::Set(&loader);
        // A real file with a part "P" exists at this path, but the loader answers the path with
        // the shown part. That is the part the placed references are expected to show.
        loader.parts[file] = &shown;
        host.chooseFile = [this](const std::string&) {
            std::optional<std::string> next;
            // The counter limits how often a file is given. With files = 1 the first question gets
            // the path and later ones get nothing, so a test that runs the command again must
            // refill it.
            if (files-- > 0) next = file;
            return next;
        };
        // The options are handed over on each run, even one that is then cancelled. With accepted
        // = 1 the first sheet returns true and the second false; with accepted = 0 the first is
        // already cancelled.
        ZVCreatePartRef::SetSheetRunner([this](ZVPartDoc& part, const std::string& full, const std::string&,
                                               std::string&, ZVPartRefPlacement& options) {
            ++sheets;
            EXPECT_EQ(&part, loader.parts[file]);
            EXPECT_EQ(full, file + "#P");
            options = choice;
            return sheets <= accepted;
        });
    }
    // The runner and the chooser capture this fixture and the loader is a member of it, so they
    // are detached before the base fixture is torn down.
    void TearDown() override {
        ZVCreatePartRef::SetSheetRunner(nullptr);
        host.chooseFile = nullptr;
        ZVPartRefLoader::Set(previous);
        PartRefCommands::TearDown();
    }
    // Leaves out the two references made by SetUp and keeps the level's order, which lets a test
    // match entry i with its i-th position click.
    std::vector<ZVPartRef*> Placed() {
        std::vector<ZVPartRef*> out;
        for (ZVEntity* e : level->entities())
            if (auto* r = dynamic_cast<ZVPartRef*>(e); r && r != refs[0] && r != refs[1]) out.push_back(r);
        return out;
    }

    Loader loader;
    ZVPartRefLoader* previous = nullptr;
    std::string file;
    int files = 1, sheets = 0, accepted = 1;
    ZVPartRefPlacement choice;
};

}  // namespace

TEST_F(PlacePartRef, WithoutPlaneAndRotationPicksEachPositionPlacesOneOnTheConstructionPlaneTurned) {
    choice.selectPlane = choice.selectRotation = false;
    choice.animatePlacement = false;
    // The option is in degrees, while the check below compares radians.
    choice.rotation = 90;
    Run("command 41837\nclick active 40 40 0\nclick active 50 40 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(sheets, 1) << "the options are chosen once";
    const std::vector<ZVPartRef*> placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    const double quarter = std::acos(-1.0) / 2;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        SCOPED_TRACE(i);
        ZVCoord o(0, 0, 0), x(1, 0, 0);
        placed[i]->ZVEntity::ToWorld(o);
        placed[i]->ZVEntity::ToWorld(x);
        EXPECT_LT((o - ZVCoord(40.0 + 10.0 * i, 40, 0)).Magnitude(), 1e-9);
        EXPECT_NEAR(std::atan2(x.y() - o.y(), x.x() - o.x()), quarter, 1e-9);
        EXPECT_EQ(placed[i]->GetName(), "P");
        EXPECT_EQ(placed[i]->ReferencedPart(), &shown);
        EXPECT_EQ(placed[i]->GetReferencedPart(), "file:" + file + "#P") << "a part never saved has no relative path";
    }
    EXPECT_EQ(UndoSteps(*doc), 2) << "one step per reference";
}

TEST_F(PlacePartRef, TheSheetsUserPropertiesGoWithEveryReferencePlaced) {
    choice.selectPlane = choice.selectRotation = choice.animatePlacement = false;
    choice.userProperties = std::map<std::string, std::string>{{"supplier", "Bolt Co"}};
    Run("command 41837\nclick active 40 40 0\nclick active 50 40 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVPartRef*> placed = Placed();
    ASSERT_EQ(placed.size(), 2u);
    // A user property is stored on the reference as name, "=" and value. Both references must
    // carry it although the sheet was shown once.
    for (const ZVPartRef* r : placed) EXPECT_EQ(r->UserOverrides(), std::vector<std::string>{"supplier=Bolt Co"});
}

TEST_F(PlacePartRef, TheSheetsStandardTextsAreStoredAsOverridesWhereTheyDifferFromThePart) {
    std::vector<std::string> own;
    std::string created, saved;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(shown, own, created, saved).ok());
    // Padding to nine entries makes slot 6 exist whatever the part returned, and gives the
    // comparison at the end two lists of equal length.
    own.resize(9);
    choice.selectPlane = choice.selectRotation = choice.animatePlacement = false;
    std::vector<std::string> texts = own;
    texts[6] = "brass";
    choice.standardProperties = texts;
    Run("command 41837\nclick active 40 40 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    const std::vector<ZVPartRef*> placed = Placed();
    ASSERT_EQ(placed.size(), 1u);
    // An override is the slot's number followed directly by its text. The eight texts equal to the
    // part's own leave no entry.
    EXPECT_EQ(placed[0]->StandardOverrides(), std::vector<std::string>{"6brass"}) << "only the slot changed";
    // The overrides are laid over the texts passed in, so the part's own list goes in and slot 6
    // comes out changed.
    EXPECT_EQ(placed[0]->GetStandardProperties(own)[6], "brass");
    std::vector<std::string> after;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(shown, after, created, saved).ok());
    after.resize(9);
    EXPECT_EQ(after, own) << "the part keeps its own";
}

TEST_F(PlacePartRef, CancelEndsBackUpAtThePlaneShowsTheSheetAgainAndAPartCannotShowItself) {
    accepted = 0;
    Run("command 41837\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(sheets, 1);
    EXPECT_TRUE(Placed().empty());
    // The loader does not know this path and returns null. The single box counted next also shows
    // that the cancelled sheet before it brought up no message.
    EXPECT_EQ(ZVCreatePartRef::CreatePartReference(*doc, "/nowhere/x.zvd#P"), 13);
    EXPECT_EQ(Boxes().size(), 1u) << "the part that cannot be opened is named";

    // The file was used up by the first run, so the counters are set again; without that the
    // chooser would give no file.
    sheets = 0, accepted = 1, files = 1;
    Run("command 41837\nbackup\n");
    EXPECT_EQ(sheets, 2) << "back-up at the plane pick shows the sheet again, cancelled there";
    EXPECT_TRUE(Placed().empty());

    // The same path now leads to the document being worked in, so the reference would show the
    // part it is placed in. The sheet still comes up once, and the refusal is a message with
    // nothing placed.
    loader.parts[file] = doc.get();
    sheets = 0, accepted = 1, files = 1;
    choice.selectPlane = choice.selectRotation = choice.animatePlacement = false;
    Run("command 41837\nclick active 40 40 0\nescape\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(sheets, 1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{ZVWinApp::LoadString(ZVCreatePartRef::kShowsItself)});
    EXPECT_TRUE(Placed().empty());
}
