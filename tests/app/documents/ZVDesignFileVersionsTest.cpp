// Backups, auto-save versions, parts made from templates and the extension objects' hooks.
#include "tests/app/DesignFileFixture.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVPartStorage.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/ZVXDocument.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// The mark may stand anywhere in the name, so hidden temporaries such as
// ".job-B201901010000.zvd.Ab12Cd" are found too, and a stray one makes a count fail. A directory
// is listed in no fixed order; sorting makes positions usable, and names that differ only in a
// fixed-width time stamp come out oldest first.
std::vector<std::string> FilesIn(const std::filesystem::path& dir, const std::string& mark) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.find(mark) != std::string::npos) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// With a limit of 2, the save adds a backup to the versions of 2019 and 2020, and the oldest of
// the three goes. The file that is no version neither counts towards the limit nor is removed, so
// three names remain.
TEST_F(DesignFileTest, ASaveOverTheFileKeepsTheNewestBackupsOfThePreviousFile) {
    const std::string path = MakeFile("job.zvd", {"P1"});
    const std::vector<uint8_t> previous = ZVScratchFolder::ReadBytes(path);
    ZVScratchFolder::WriteBytes(Path("job-B201901010000.zvd"), {1});
    ZVScratchFolder::WriteBytes(Path("job-B202001010000.zvd"), {2});
    ZVScratchFolder::WriteBytes(Path("job-B2020.zvd"), {3});  // not a version name: never deleted
    ASSERT_TRUE(settings->PutInt("Saving", "BackupVersions", 2, 0));

    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(f.ok());
    auto saved = (*f)->Save();
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    const std::vector<std::string> backups = FilesIn(dir.Path(), "-B");
    ASSERT_EQ(backups.size(), 3u);
    // "job-B2020.zvd" sorts before "job-B202001010000.zvd" because '.' is less than '0' where the
    // two first differ.
    EXPECT_EQ(backups[0], "job-B2020.zvd");
    EXPECT_EQ(backups[1], "job-B202001010000.zvd");
    // The new backup's name depends on the clock, so it is reached by position: its stamp is later
    // than 2020 and sorts last.
    EXPECT_EQ(ZVScratchFolder::ReadBytes(Path(backups[2])), previous) << "the backup is the file before the save";

    ASSERT_TRUE(settings->PutInt("Saving", "BackupVersions", 0, 0));
    saved = (*f)->Save();
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    EXPECT_EQ(FilesIn(dir.Path(), "-B"), backups) << "no backups wanted: none made, none deleted";
}

// A backup that cannot be written whole (a full disk) leaves no file under a backup's name and
// costs none of the older backups; the user is told and the save itself goes on. The next backup
// that succeeds removes what a killed backup left behind.
TEST_F(DesignFileTest, AFailedBackupKeepsTheOlderBackupsAndLeavesNoTruncatedCopy) {
    const std::string path = MakeFile("job.zvd", {"P1"});
    const std::vector<uint8_t> previous = ZVScratchFolder::ReadBytes(path);
    ZVScratchFolder::WriteBytes(Path("job-B201901010000.zvd"), previous);
    ZVScratchFolder::WriteBytes(Path("job-B202001010000.zvd"), previous);
    ASSERT_TRUE(settings->PutInt("Saving", "BackupVersions", 2, 0));
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(f.ok());
    {
        // Half the size of the file to be backed up lets the copy begin and then break off. The
        // fault object lives only in this block, so the second save below runs without it.
        ZVReplacingFile::WriteFault full(previous.size() / 2);
        auto saved = (*f)->Save();
        ASSERT_TRUE(saved.ok()) << saved.error().message;
    }
    // Both older versions must still be there although the limit of 2 is already reached: room is
    // made only once a new backup is complete. A half-written copy would show up here under its
    // temporary name as well.
    EXPECT_EQ(FilesIn(dir.Path(), "-B"), (std::vector<std::string>{"job-B201901010000.zvd", "job-B202001010000.zvd"}));
    ASSERT_EQ((*f)->Warnings().size(), 1u);
    EXPECT_NE((*f)->Warnings()[0].find("No space left on device"), std::string::npos) << (*f)->Warnings()[0];

    const std::string killed = Path(".job-B201901010000.zvd.Ab12Cd");
    ZVScratchFolder::WriteBytes(killed, {1, 2, 3});
    // The two entries are the access and the modification time. Both are set 3600 seconds back, so
    // the save meets a file that is old rather than one written a moment ago.
    const timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, killed.c_str(), anHourAgo, 0), 0);
    // The first save has already rewritten the file, so the backup to come must equal what is on
    // disk now and not the bytes in `previous`.
    const std::vector<uint8_t> beforeSecondSave = ZVScratchFolder::ReadBytes(path);
    auto saved = (*f)->Save();
    ASSERT_TRUE(saved.ok()) << saved.error().message;
    const std::vector<std::string> backups = FilesIn(dir.Path(), "-B");
    EXPECT_FALSE(std::filesystem::exists(killed));
    // The failed attempt left no version behind, so the second save starts from 2019 and 2020,
    // adds its own and drops 2019.
    ASSERT_EQ(backups.size(), 2u) << "the new backup and the newest older one";
    EXPECT_EQ(backups[0], "job-B202001010000.zvd");
    EXPECT_EQ(ZVScratchFolder::ReadBytes(Path(backups[1])), beforeSecondSave);
}

// The user's save that succeeds but leaves something undone (here the backup, whose folder cannot
// be made) tells it once, after the save, in one message that names the file; a save without
// warnings shows nothing.
TEST_F(DesignFileTest, WarningsOfASaveAreToldOnceAfterIt) {
    const std::string path = MakeFile("told.zvd", {"P1"});
    // A plain file stands where a parent folder is needed, so making the folder below it fails
    // with "Not a directory" whatever rights the user running the test has.
    ZVScratchFolder::WriteBytes(Path("not-a-folder"), {1});
    ASSERT_TRUE(settings->PutInt("Saving", "BackupVersions", 1, 0));
    ASSERT_TRUE(
        settings->PutString("Saving", "BackupDirectory", Path("not-a-folder") + "/backups", "", false));
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(f.ok());
    (*f)->SetModifiedFlag(true);
    // DoFileSave puts the warnings in a message box, whereas Save in the test above leaves them in
    // Warnings() for its caller. The box appears although the save returns true.
    ASSERT_TRUE((*f)->DoFileSave());
    EXPECT_FALSE((*f)->IsModified()) << "the save itself went through";
    ASSERT_EQ(boxes->Shown().size(), 1u);
    const std::string& text = boxes->Shown()[0].text;
    EXPECT_NE(text.find(path), std::string::npos) << text;
    EXPECT_NE(text.find("/backups/told-B"), std::string::npos) << "the backup's name: " << text;
    EXPECT_NE(text.find("Not a directory"), std::string::npos) << "and why: " << text;

    ASSERT_TRUE(settings->PutInt("Saving", "BackupVersions", 0, 0));
    (*f)->SetModifiedFlag(true);
    ASSERT_TRUE((*f)->DoFileSave());
    // The list of shown boxes keeps growing and is not cleared between the two saves, so a count
    // still at 1 means that the second one added nothing.
    EXPECT_EQ(boxes->Shown().size(), 1u) << "nothing more to tell";
}

TEST_F(DesignFileTest, AutoSaveWritesACopyOnlyWhenChangesArePending) {
    const std::string path = MakeFile("auto.zvd", {"P1"});
    ASSERT_TRUE(settings->PutInt("Saving", "AutoSaveVersions", 1, 0));
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(f.ok());
    auto none = (*f)->AutoSave();
    ASSERT_TRUE(none.ok());
    // An empty path in a successful result means that no copy was due; it is not an error, so
    // callers have to check both the result and the path.
    EXPECT_EQ(*none, "") << "nothing changed since the open";

    auto part = (*f)->OnOpenPart("P1");
    ASSERT_TRUE(part.ok());
    AddLines(**part, 2, 1, 500.0);
    (*f)->SetModifiedFlag(true);
    const std::vector<uint8_t> before = ZVScratchFolder::ReadBytes(path);
    auto written = (*f)->AutoSave();
    ASSERT_TRUE(written.ok()) << written.error().message;
    ASSERT_FALSE(written->empty());
    EXPECT_NE(written->find("auto-A"), std::string::npos);
    EXPECT_EQ(ZVScratchFolder::ReadBytes(path), before) << "the open file is untouched";
    EXPECT_EQ((*f)->GetPathName(), path);
    // The modified flag and the change pending for auto-save are separate. The copy uses up the
    // pending change, so the next AutoSave returns an empty path, but the flag stays up because
    // the user's own file still lacks the edit.
    EXPECT_TRUE((*f)->IsModified());

    auto copy = ZVDesignFileDoc::OnOpenDocument(*written, false);
    ASSERT_TRUE(copy.ok());
    auto copied = (*copy)->OnOpenPart("P1");
    ASSERT_TRUE(copied.ok());
    EXPECT_EQ(Describe(**copied), Describe(**part));
    EXPECT_EQ(*(*f)->AutoSave(), "") << "the pending change was consumed";
}

// The part's own edits, as commands make them (a noted state, an undo), are what auto-save is for:
// each makes the next auto-save write a copy that holds it, though nobody told the file.
TEST_F(DesignFileTest, EveryModelEditOfAPartMakesTheNextAutoSaveWriteACopyHoldingIt) {
    const std::string path = MakeFile("edits.zvd", {"P1"});
    ASSERT_TRUE(settings->PutInt("Saving", "AutoSaveVersions", 1, 0));
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(f.ok());
    auto opened = (*f)->OnOpenPart("P1");
    ASSERT_TRUE(opened.ok());
    ZVPartDoc& part = **opened;
    // Set by the first case and used by the second, so the cases cannot be reordered or run alone.
    ZVLevel* added = nullptr;
    struct Case {
        const char* what;
        std::function<void()> edit;
    };
    // The cases build on one another: the first adds a level, the second changes its colour, and
    // the third takes the colour change back while the level stays. None of them calls
    // SetModifiedFlag; NoteState or Undo alone has to make the change known.
    const Case cases[] = {
        {"a level added",
         [&] {
             added = part.GetGDoc().create<ZVLevel>(nullptr, "Added", 40, true, true, true);
             part.GetDatabase()->AddLevel(added);
             part.NoteState();
         }},
        {"an attribute changed",
         [&] {
             ZVBasicAttrib a;
             a.colour = 9;
             (void)added->SetAttrib(a);
             part.NoteState();
         }},
        {"an edit undone", [&] { ASSERT_TRUE(part.Undo()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        EXPECT_TRUE(part.IsModified());
        EXPECT_NE(part.GetTitle().find(" *"), std::string::npos) << "the title shows the change";
        auto written = (*f)->AutoSave();
        ASSERT_TRUE(written.ok()) << written.error().message;
        // Auto-save does not lower the modified flag, so from the second pass on it is this fresh
        // copy, not the flag, that shows the latest edit was noticed.
        ASSERT_FALSE(written->empty()) << "the edit started an auto-save";
        auto copy = ZVDesignFileDoc::OnOpenDocument(*written, false);
        ASSERT_TRUE(copy.ok());
        auto copied = (*copy)->OnOpenPart("P1");
        ASSERT_TRUE(copied.ok());
        EXPECT_EQ(Describe(**copied), Describe(part));
        EXPECT_EQ(*(*f)->AutoSave(), "") << "nothing new since the copy";
    }
    // A save takes in every change: nothing is left for the next auto-save.
    part.NoteState();
    // The state noted just before is a pending change that no auto-save has taken, so the empty
    // path afterwards is the work of this save.
    ASSERT_TRUE((*f)->Save().ok());
    EXPECT_EQ(*(*f)->AutoSave(), "");
}

TEST_F(DesignFileTest, ANewPartFromATemplateIsAnIndependentCopyWithoutUndo) {
    const std::string templ = MakeFile("Sheet.zvt", {"Template"});
    auto t = ZVDesignFileDoc::OnOpenDocument(templ, false);
    ASSERT_TRUE(t.ok());
    auto tp = (*t)->OnOpenPart("Template");
    ASSERT_TRUE(tp.ok());
    // Describe returns text, so this is a snapshot: later edits to either part cannot alter it,
    // and it serves both comparisons below.
    const std::string want = Describe(**tp);

    ZVDFDocTemplate docs;
    // An empty path together with a template gives a new file whose single part is filled from the
    // template. The template file is still open through `t` meanwhile.
    auto file = docs.OpenDesignFile("", templ);
    ASSERT_TRUE(file.ok()) << file.error().message;
    ASSERT_EQ((*file)->GetPartsList().size(), 1u);
    ZVPartDoc* part = (*file)->GetPart((*file)->GetPartsList()[0]);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(Describe(*part), want);
    EXPECT_FALSE(part->CanUndoRedo(true));
    AddLines(*part, 1, 1, 9000.0);
    EXPECT_EQ(Describe(**tp), want) << "the template part is not shared";

    // The failure is reported as a warning on the file and not as an error of the call, so the
    // caller still gets a usable part. It joins the first part in the same file and therefore
    // needs a name of its own.
    auto missing = (*file)->OnNewTemplate(Path("NoSuch.zvt"));
    ASSERT_TRUE(missing.ok()) << "a missing template leaves the new part empty";
    EXPECT_EQ((*missing)->GetDatabase()->GetNextEntity(nullptr), nullptr);
    EXPECT_FALSE((*file)->Warnings().empty());
    EXPECT_NE((*missing)->GetPartName(), part->GetPartName());
}

TEST_F(DesignFileTest, TheTemplateHandsBackAFileAlreadyOpenAndSavesAll) {
    const std::string path = MakeFile("once.zvd", {"P1", "P2"});
    ZVDFDocTemplate docs;
    auto first = docs.OpenDesignFile(path);
    ASSERT_TRUE(first.ok());
    EXPECT_NE((*first)->GetPart("P1"), nullptr) << "the default part opens";
    // The path is spelled differently but leads to the same file, so a plain comparison of the
    // strings would open it twice.
    auto second = docs.OpenDesignFile(Path("./once.zvd"));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(docs.GetDesignFiles().size(), 1u);

    // Only the part is edited and the file's own flag is not touched, so SaveAllModified must
    // learn of the change from the part.
    AddLines(*(*first)->GetPart("P1"), 1, 1, 77.0);
    const std::vector<uint8_t> before = ZVScratchFolder::ReadBytes(path);
    ASSERT_TRUE(docs.SaveAllModified().ok());
    EXPECT_NE(ZVScratchFolder::ReadBytes(path), before);
    EXPECT_FALSE((*first)->IsModified());
    // From here on only the manager's list is looked at; `first` and `second` are not used once
    // their file has been closed.
    docs.CloseAllDocuments();
    EXPECT_TRUE(docs.GetDesignFiles().empty());
}

namespace {

// The parts create their Recorders through the registered factories, so the tests hold no pointer
// to them and read the calls here instead. One list for all of them also keeps the order between
// objects. It outlives a test, so each test that reads it clears it first.
std::vector<std::string> g_calls;

// Writes each hook call down as its tag and the hook's name, so tag "a" with Undo(1) gives "a undo
// 1". The hooks that report success return true, so a Recorder never stops the operation it
// listens to.
class Recorder : public ZVXDocument {
public:
    explicit Recorder(std::string tag) : tag_(std::move(tag)) {}
    bool NewDocument() override { return Note("new"); }
    bool OpenDocument() override { return Note("open"); }
    bool SaveDocument() override { return Note("save"); }
    void CloseDocument() override { Note("close"); }
    void PreStreamOut(ZVStore&) override { Note("pre-stream-out"); }
    void PostStreamIn(ZVStore&) override { Note("post-stream-in"); }
    // A null template is written down differently, so an import without a source part cannot pass
    // for a real one.
    void ImportFromTemplate(ZVPartDoc* t) override { Note(t ? "import" : "import nothing"); }
    void NoteState() override { Note("note"); }
    void Undo(int n) override { g_calls.push_back(tag_ + " undo " + std::to_string(n)); }
    void Redo(int n) override { g_calls.push_back(tag_ + " redo " + std::to_string(n)); }
    void PurgeUndo() override { Note("purge"); }

private:
    // The fixed true is the answer of the hooks that return bool; the void hooks drop it.
    bool Note(const char* what) {
        g_calls.push_back(tag_ + " " + what);
        return true;
    }
    std::string tag_;
};

}  // namespace

TEST_F(DesignFileTest, ExtensionObjectsHearOfTheirPartsLifeInRegistrationOrder) {
    const std::string templ = MakeFile("T.zvt", {"T"});
    ZVPartDoc::AddDocClass("a", [] { return std::make_unique<Recorder>("a"); });
    ZVPartDoc::AddDocClass("b", [] { return std::make_unique<Recorder>("b"); });
    ZVPartDoc::AddDocClass("none", [] { return std::unique_ptr<ZVXDocument>(); });
    g_calls.clear();
    {
        // The file lives in this block only, so the close of its reopened part is recorded before
        // the calls are compared.
        auto file = ZVDesignFileDoc::OnNewDocument();
        auto part = file->OnNewTemplate(templ);
        ASSERT_TRUE(part.ok());
        EXPECT_EQ((*part)->GetExtDocs().size(), 2u) << "a class that makes nothing adds nothing";
        ASSERT_TRUE(file->SaveAs(Path("hooks.zvd")).ok());
        // Closing and reopening the part makes the next calls come from stored data: the reopened
        // part gets "post-stream-in" and "open" but no "new".
        EXPECT_EQ(file->OnClosePart((*part)->GetPartName()), 0);
        auto reopened = file->OnOpenPart(file->GetPartsList()[0]);
        ASSERT_TRUE(reopened.ok());
    }
    // The registered classes belong to ZVPartDoc and not to this file, so without the removal the
    // parts of later tests would get Recorders too.
    ZVPartDoc::RemoveDocClass("a");
    ZVPartDoc::RemoveDocClass("b");
    ZVPartDoc::RemoveDocClass("none");
    // The template's own part is read with the hooks too, then the new part copies it.
    const std::vector<std::string> want = {
        "a new", "b new",                                   // the new part
        "a post-stream-in", "b post-stream-in",             // the template part read
        "a open", "b open",
        "a post-stream-in", "b post-stream-in",             // the copy read into the new part
        "a import", "b import",
        "a purge", "b purge",                               // the copy starts without undo
        "a close", "b close",                               // the template closes
        "a pre-stream-out", "b pre-stream-out", "a save", "b save",
        "a close", "b close",                               // the part closes
        "a post-stream-in", "b post-stream-in", "a open", "b open",
        "a close", "b close"};                              // the file closes with the part open
    EXPECT_EQ(g_calls, want);
}

TEST_F(DesignFileTest, ListenersHearOfLoadsSavesBackupsAndCloses) {
    const std::string path = MakeFile("told.zvd", {"P1"});
    ASSERT_TRUE(settings->PutInt("Saving", "BackupVersions", 1, 0));
    ASSERT_TRUE(settings->PutInt("Saving", "AutoSaveVersions", 1, 0));
    // Registration comes after MakeFile, so writing the sample file is not heard. The lists are
    // dropped only after the inner block has closed the file, so the close of the part still is.
    ZVCallbackLists::RegisterCallbacks();
    std::vector<std::string> heard;
    for (const char* list : {"ovl_part_loaded", "ovl_part_presave", "ovl_part_presave_ex", "ovl_part_postsave",
                             "ovl_part_close", "ovl_file_backup"}) {
        ZVXCallback f;
        f.name = "listener";
        // `list` is captured by value and points to a string literal, so it outlasts the loop.
        // `heard` is captured by reference and must live until the callbacks are deregistered.
        f.onEvent = [&heard, list](const ZVCallbackEvent& e) {
            // The event is a variant and get_if yields null for the kinds it does not hold, so
            // only the matching branch adds to the text. A save gives "ovl_part_presave_ex P1
            // told.zvd"; an auto-save has the flag set and ends in " auto".
            std::string what = list;
            if (auto* d = std::get_if<zv::callback::Doc>(&e)) what += " " + d->doc->GetPartName();
            if (auto* d = std::get_if<zv::callback::DocPath>(&e))
                what += " " + d->doc->GetPartName() + " " + std::filesystem::path(d->path).filename().string() +
                        (d->flag ? " auto" : "");
            // The backup's name carries a time stamp, so it is reduced to the word "backup", or
            // "?" when the name is not the expected one.
            if (auto* p = std::get_if<zv::callback::Paths>(&e))
                what += std::string(" ") + (std::string(p->second).find("told-B") != std::string::npos ? "backup" : "?");
            heard.push_back(what);
        };
        ASSERT_TRUE(ZVCallbackLists::Add(list, f));
    }
    {
        auto f = OpenFile(path);
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->OnOpenPart("P1").ok());
        ASSERT_TRUE(f->Save().ok());
        // The save has just used up every change, so without this flag AutoSave would write
        // nothing and its three events would be missing.
        f->SetModifiedFlag(true);
        auto written = f->AutoSave();
        ASSERT_TRUE(written.ok() && !written->empty());
    }
    ZVCallbackLists::DeregisterCallbacks();
    // One load, three events and a backup for the save, three events for the auto-save and one
    // close make nine. The backup is announced after the postsave, and the auto-save announces
    // none.
    ASSERT_EQ(heard.size(), 9u);
    EXPECT_EQ(heard[0], "ovl_part_loaded P1");
    EXPECT_EQ(heard[1], "ovl_part_presave P1");
    EXPECT_EQ(heard[2], "ovl_part_presave_ex P1 told.zvd");
    EXPECT_EQ(heard[3], "ovl_part_postsave P1");
    EXPECT_EQ(heard[4], "ovl_file_backup backup");
    EXPECT_EQ(heard[5], "ovl_part_presave P1");
    // The copy's name holds a time stamp, so only its beginning is compared here (rfind from
    // position 0 tests a prefix) and its last five characters in the next check.
    EXPECT_EQ(heard[6].rfind("ovl_part_presave_ex P1 told-A", 0), 0u) << heard[6];
    EXPECT_EQ(heard[6].substr(heard[6].size() - 5), " auto");
    EXPECT_EQ(heard[7], "ovl_part_postsave P1");
    EXPECT_EQ(heard[8], "ovl_part_close P1");
}

TEST_F(DesignFileTest, UndoStatesReachExtensionObjectsAndListeners) {
    ZVPartDoc::AddDocClass("a", [] { return std::make_unique<Recorder>("a"); });
    ZVCallbackLists::RegisterCallbacks();
    std::vector<std::string> heard;
    for (const char* list : {"ovl_note_state", "ovl_undo_redo", "ovl_purge_undo"}) {
        ZVXCallback f;
        f.name = "listener";
        f.onEvent = [&heard, list](const ZVCallbackEvent& e) {
            const auto* counted = std::get_if<zv::callback::DocInt>(&e);
            heard.push_back(std::string(list) + (counted ? " " + std::to_string(counted->value) : ""));
        };
        ASSERT_TRUE(ZVCallbackLists::Add(list, f));
    }
    {
        auto file = ZVDesignFileDoc::OnNewDocument();
        ZVPartDoc* part = file->OnOpenPart("P", ZVDesignFileDoc::OpenOrCreate).value();
        // The part already exists at this point, so the calls made while it was created are left
        // out of the comparison.
        g_calls.clear();
        AddLines(*part, 1, 1);
        // Adding the lines has marked the part as modified; lowering the flag here makes the check
        // below show that the undo itself raises it.
        part->SetModifiedFlag(false);
        EXPECT_TRUE(part->Undo());
        EXPECT_TRUE(part->IsModified());
        EXPECT_TRUE(part->Redo());
        EXPECT_FALSE(part->Redo()) << "nothing left to redo";
        part->PurgeUndo(true);
        EXPECT_FALSE(part->Undo());
    }
    ZVCallbackLists::DeregisterCallbacks();
    ZVPartDoc::RemoveDocClass("a");
    // Listeners get one signed count: -1 for an undo, 1 for a redo, and 0 when there was nothing
    // to do, since a failed attempt is announced too. Extension objects get separate undo and redo
    // calls with a plain count, and also the close at the end of the block.
    EXPECT_EQ(heard, (std::vector<std::string>{"ovl_note_state", "ovl_undo_redo -1", "ovl_undo_redo 1",
                                               "ovl_undo_redo 0", "ovl_purge_undo", "ovl_undo_redo 0"}));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a note", "a undo 1", "a redo 1", "a redo 0", "a purge", "a undo 0",
                                                 "a close"}));
}

TEST_F(DesignFileTest, APartRefusedForItsVariablesLeavesTheDocumentAsItWas) {
    const std::string path = MakeFile("vars.zvd", {"P1"});
    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    // This is the open file's tree in memory. The damage is done there and no save follows, so the
    // file on disk keeps its good stream.
    ZVStorage& stored = *f->File().Root().FindStorage("P1");
    auto vars = stored.FindStream("ZVMLVars");
    ASSERT_TRUE(vars);
    vars->bytes.assign({0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x40, 0x00});  // a class name past the stream's end

    ZVPartDoc doc;
    doc.SetPartName("P1");
    // The document gets lines of its own before the load, so that anything cleared or taken over
    // before the refusal would show in its description.
    AddLines(doc, 3, 1, 42.0);
    const std::string before = Describe(doc);
    auto loaded = ZVPartStorage::Load(doc, stored, path);
    ASSERT_FALSE(loaded.ok());
    EXPECT_NE(loaded.error().message.find("P1"), std::string::npos) << loaded.error().message;
    EXPECT_EQ(Describe(doc), before);
}
