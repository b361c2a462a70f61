// Parts reloaded, resolved by path and name, shown by references in other parts, and files of
// older formats: what the user gets and what is kept when something fails.
#include "tests/app/DesignFileFixture.h"

#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVPartStorage.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/structure/ZVLevel.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/object/ZVIndirectEntRef.h"
#include "platform/objstore/ZVStore.h"
#include "platform/storage/ZVCompoundFile.h"
#include "entities/drawing/ZVPartView.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVStorage.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVRegisteredPath.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

// Drives design files and their parts through reloading, closing, resolving by path and name,
// loading references, and reading records of older layouts, and checks result codes, pointers,
// message boxes and bytes on disk. Where references must find their parts, a ZVDFDocTemplate is
// constructed first and holds the open files, because the lookup goes through it. A reference is
// created in its owner's store, added to the active level, given a path and then loaded, and
// NoteState turns the edits since the last state into one undo step. Damaged and older files are
// made by changing stream bytes in an open file's storage or by writing the file directly.
ZVStorage& StorageOfPart(ZVDesignFileDoc& f, const std::string& part) {
    return *f.File().Root().FindStorage(part);
}

// A reference in `owner` that shows `shown`, a part of the same design file, on the owner's first
// level: it names the part and finds it through the design files (a ZVDFDocTemplate must live).
ZVPartRef* AddReference(ZVPartDoc& owner, ZVPartDoc& shown) {
    ZVStore& store = owner.GetGDoc(false);
    ZVPartRef* ref = store.create<ZVPartRef>(nullptr, ZVMatrix());
    owner.GetActiveLevel(true)->add_entity(ref);
    ref->SetReferencedPart("#" + shown.GetPartName(), true);
    // A result of 0 does not prove that a part was found, since a reference whose file is missing
    // also returns 0; the pointer compared on the next line proves it.
    EXPECT_EQ(ref->LoadRefPart(false), 0);
    EXPECT_EQ(ref->GetPartRefDoc(), &shown);
    // Gives the new reference an undo state of its own, so that a later Undo or a comparison of
    // undo counts covers only what the test does afterwards.
    owner.NoteState();
    return ref;
}

// Gives the size of the id table of the part's database, which need not equal the number of lines,
// so the tests only compare it between two parts and never with a fixed figure.
size_t Lines(const ZVPartDoc& part) { return part.GetDatabase()->id_table().size(); }

}  // namespace

// OnReloadPart answers 0 when the part was read again, -1 when the file stores no such part and -3
// when the part is stored but not open. The part is fetched again with GetPart after a reload,
// because the open document may have been replaced and a pointer such as b may no longer be good.
TEST_F(DesignFileTest, AReloadReadsTheStoredPartAndTheReferencesFollowIt) {
    ZVDFDocTemplate docs;  // finds the parts the references name
    const std::string path = MakeFile("reload.zvd", {"A", "B"});
    // Kept by the template, so that a reference finds its part in it by the file\'s path.
    ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(path));
    ASSERT_TRUE(f);
    ZVPartDoc* a = f->OnOpenPart("A").value();
    ZVPartDoc* b = f->OnOpenPart("B").value();
    ZVPartRef* ref = AddReference(*a, *b);
    // A suppressed reference keeps its place in the part's registry, so that the part can restore it.
    ZVPartRef* suppressed = AddReference(*a, *b);
    suppressed->Suppress(true);
    a->NoteState();
    // Taken before the extra lines are added, so it describes what the file holds and not what is
    // in memory at the time of the reload.
    const std::string stored = Describe(*b);

    // Unsaved changes go; a part written into the file since is what comes back.
    AddLines(*b, 3, 1, 500.0);
    // The lower case letter is deliberate: the part is stored as "B" and must be found whatever
    // the case of the name.
    EXPECT_EQ(f->OnReloadPart("b"), 0);
    ZVPartDoc* reread = f->GetPart("B");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(Describe(*reread), stored);
    EXPECT_FALSE(reread->IsModified());
    EXPECT_EQ(ref->GetPartRefDoc(), reread);
    // The registry keeps the order in which the references were made, and the suppressed one keeps
    // its place in it although it shows nothing at the moment.
    EXPECT_EQ(reread->GetRegisteredPartRefs(), (std::vector<ZVPartRef*>{ref, suppressed}));
    EXPECT_TRUE(suppressed->IsSuppressed());
    // The reread part has to know the suppressed reference from before the reload; otherwise this
    // call would not reach it and it would stay suppressed.
    reread->UnSuppressAllReferences();
    EXPECT_FALSE(suppressed->IsSuppressed());
    EXPECT_EQ(suppressed->GetPartRefDoc(), reread);

    auto other = ZVDesignFileDoc::OnNewDocument();
    ZVPartDoc* replacement = other->OnOpenPart("X", ZVDesignFileDoc::OpenOrCreate).value();
    AddLines(*replacement, 9, 3);
    // Writes the content of X straight into the storage of B inside the open file, past the open
    // part B, so the stored part is now newer than the one in memory. The reload must pick up that
    // content under the name B.
    ASSERT_TRUE(ZVPartStorage::Save(*replacement, StorageOfPart(*f, "B"), path, nullptr).ok());
    EXPECT_EQ(f->OnReloadPart("B"), 0);
    EXPECT_EQ(Lines(*f->GetPart("B")), Lines(*replacement));
    EXPECT_EQ(ref->GetPartRefDoc(), f->GetPart("B"));

    EXPECT_EQ(f->OnReloadPart("C"), -1) << "not stored";
    f->OnClosePart("A");
    // A is still stored in the file but was closed just above, which is why the answer differs
    // from the -1 for C.
    EXPECT_EQ(f->OnReloadPart("A"), -3) << "not open";
}

// A reload that fails halfway must leave everything as it was: the same document object, its
// unsaved lines and the references to it. The part must then still save well enough to replace the
// damaged streams.
TEST_F(DesignFileTest, ADamagedStoredPartFailsTheReloadAndTheOpenPartStaysUsable) {
    ZVDFDocTemplate docs;  // finds the parts the references name
    const std::string path = MakeFile("damaged.zvd", {"A", "B"});
    // Kept by the template, so that a reference finds its part in it by the file\'s path.
    ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(path));
    ASSERT_TRUE(f);
    ZVPartDoc* a = f->OnOpenPart("A").value();
    ZVPartDoc* b = f->OnOpenPart("B").value();
    ZVPartRef* ref = AddReference(*a, *b);
    AddLines(*b, 2, 1, 700.0);
    // Described after the unsaved lines were added, so the later comparison shows that the failed
    // reload did not throw them away.
    const std::string inMemory = Describe(*b);

    // The bytes belong to the storage tree of the open file, which is where the reload reads from,
    // so halving them here damages the stored part without a write to the disk.
    std::vector<uint8_t>& database = StorageOfPart(*f, "B").FindStream("Database")->bytes;
    database.resize(database.size() / 2);
    // The positive 4 stands for a stored part that could not be read, apart from the negative
    // codes for a part that is not stored or not open.
    EXPECT_EQ(f->OnReloadPart("B"), 4);
    ASSERT_FALSE(f->Warnings().empty());
    EXPECT_NE(f->Warnings().back().find("\"B\""), std::string::npos) << f->Warnings().back();
    // Compares pointers, not content: the open document may be given up only after the new one has
    // been read in full, or the references would be left without their part.
    EXPECT_EQ(f->GetPart("B"), b);
    EXPECT_EQ(Describe(*b), inMemory);
    EXPECT_EQ(ref->GetPartRefDoc(), b);

    // Still a working part: it changes, saves and reads back.
    AddLines(*b, 1, 1, 900.0);
    ASSERT_TRUE(f->Save().ok());
    const std::string saved = Describe(*b);
    // Takes the file out of the template before the same path is opened again, so that the
    // comparison reads what the save put on the disk. The pointer f is not used after this.
    docs.RemoveDesignFile(f);
    auto again = OpenFile(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(Describe(*again->OnOpenPart("B").value()), saved);
}

// A change made to all references of a part runs over its registry and touches several owners.
// Each owner must record a single undo state however many of its references changed, so one Undo
// there takes back the whole change for that owner.
TEST_F(DesignFileTest, StateChangesReachEveryReferenceAndEachOwnerNotesOneState) {
    ZVDFDocTemplate docs;  // finds the parts the references name
    const std::string path = MakeFile("refs.zvd", {"A", "B", "C"});
    // Kept by the template, so that a reference finds its part in it by the file\'s path.
    ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(path));
    ASSERT_TRUE(f);
    ZVPartDoc* a = f->OnOpenPart("A").value();
    ZVPartDoc* b = f->OnOpenPart("B").value();
    ZVPartDoc* c = f->OnOpenPart("C", ZVDesignFileDoc::MustExist, true).value();
    // Two references lie in A and one in B, which tells one state per owner from one state per
    // reference: A must gain 1 and not 2.
    std::vector<ZVPartRef*> refs = {AddReference(*a, *c), AddReference(*a, *c), AddReference(*b, *c)};
    ASSERT_EQ(c->GetRegisteredPartRefs(), refs);

    // Pairs a change made on the shown part with the flag to read on each reference afterwards,
    // both as member pointers, so that one loop covers the six changes.
    struct Case {
        const char* what;
        void (ZVPartDoc::*change)() const;
        bool (ZVPartRef::*state)() const;
        bool value;
    };
    // The order of the rows counts: each row starts from the flags the row above left. "unhide"
    // has something to undo only because "hide" ran before it, and a row that changed nothing
    // could not be expected to add an undo state.
    const Case cases[] = {
        {"hide", &ZVPartDoc::HideAllReferences, &ZVPartRef::IsHidden, true},
        {"unhide", &ZVPartDoc::UnHideAllReferences, &ZVPartRef::IsHidden, false},
        {"suppress", &ZVPartDoc::SuppressAllReferences, &ZVPartRef::IsSuppressed, true},
        {"unsuppress", &ZVPartDoc::UnSuppressAllReferences, &ZVPartRef::IsSuppressed, false},
        {"explode", &ZVPartDoc::ExplodeAllReferences, &ZVPartRef::IsExploded, true},
        {"unexplode", &ZVPartDoc::UnExplodeAllReferences, &ZVPartRef::IsExploded, false},
    };
    for (const Case& k : cases) {
        // Both counts are read before the change, so the checks below measure this row alone.
        const size_t undoA = a->GetGDoc(false).undo_count(), undoB = b->GetGDoc(false).undo_count();
        (c->*k.change)();
        for (ZVPartRef* r : refs) EXPECT_EQ((r->*k.state)(), k.value) << k.what;
        EXPECT_EQ(a->GetGDoc(false).undo_count(), undoA + 1) << k.what << ": one state for two references";
        EXPECT_EQ(b->GetGDoc(false).undo_count(), undoB + 1) << k.what;
    }
    // The states are undo steps of the owners: undoing one brings the references' flags back.
    c->HideAllReferences();
    // Only the history of A steps back here. Its one state covers refs[0] and refs[1] together,
    // while refs[2] belongs to B and keeps its flag.
    ASSERT_TRUE(a->Undo());
    EXPECT_FALSE(refs[0]->IsHidden());
    EXPECT_FALSE(refs[1]->IsHidden());
    EXPECT_TRUE(refs[2]->IsHidden()) << "b's own state was not undone";
}

// A part opened hidden exists only for its references and closes when the last one goes, unless it
// has unsaved changes. A part the user opened stays open without references. In each case the
// reference is forgotten and the owner's state noted before the result is looked at.
TEST_F(DesignFileTest, AHiddenPartClosesWhenItsLastReferenceGoes) {
    ZVDFDocTemplate docs;  // finds the parts the references name
    const std::string path = MakeFile("last.zvd", {"A", "B", "C"});
    // Kept by the template, so that a reference finds its part in it by the file\'s path.
    ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(path));
    ASSERT_TRUE(f);
    ZVPartDoc* a = f->OnOpenPart("A").value();
    ZVPartDoc* hidden = f->OnOpenPart("B", ZVDesignFileDoc::MustExist, true).value();
    ZVPartDoc* shown = f->OnOpenPart("C").value();
    ZVPartRef* r1 = AddReference(*a, *hidden);
    ZVPartRef* r2 = AddReference(*a, *hidden);
    ZVPartRef* r3 = AddReference(*a, *shown);

    // Forgetting takes the reference out of its owner as an undoable edit; the registry of the
    // shown part no longer lists it after the state is noted.
    g_forget(r1);
    a->NoteState();
    EXPECT_EQ(f->GetPart("B"), hidden) << "one reference still shows it";
    EXPECT_EQ(hidden->GetRegisteredPartRefs(), std::vector<ZVPartRef*>{r2});
    g_forget(r2);
    a->NoteState();
    // From here on the pointer hidden must not be used, since its part has closed; the test opens
    // B again below and works with the new pointer.
    EXPECT_EQ(f->GetPart("B"), nullptr) << "the last reference went";
    g_forget(r3);
    a->NoteState();
    EXPECT_EQ(f->GetPart("C"), shown) << "a part the user opened stays";

    // A hidden part with changes nobody saved stays open; so does one whose reference comes back.
    ZVPartDoc* again = f->OnOpenPart("B", ZVDesignFileDoc::MustExist, true).value();
    ZVPartRef* r4 = AddReference(*a, *again);
    // These lines are never saved. They are what keeps the part open after r4 goes, where the same
    // steps closed it above.
    AddLines(*again, 1, 1);
    g_forget(r4);
    a->NoteState();
    EXPECT_EQ(f->GetPart("B"), again);
    // The undone reference is the same object at the same address and registers itself again with
    // its part, which works only because that part was kept open.
    ASSERT_TRUE(a->Undo());
    EXPECT_EQ(again->GetRegisteredPartRefs(), std::vector<ZVPartRef*>{r4}) << "undo brings the reference back";
}

// OnClosePart refuses with -2 while references in other parts show the part. With the second
// argument true it asks first, and only a Yes closes the part, after suppressing the references
// that showed it.
TEST_F(DesignFileTest, ClosingAPartOthersShowIsRefusedUnlessForcedAndAgreed) {
    ZVDFDocTemplate docs;  // finds the parts the references name
    const std::string path = MakeFile("close.zvd", {"A", "B"});
    // Kept by the template, so that a reference finds its part in it by the file\'s path.
    ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(path));
    ASSERT_TRUE(f);
    ZVPartDoc* a = f->OnOpenPart("A").value();
    ZVPartDoc* b = f->OnOpenPart("B").value();
    ZVPartRef* ref = AddReference(*a, *b);

    EXPECT_EQ(f->OnClosePart("B"), -2);
    EXPECT_TRUE(boxes->Shown().empty()) << "an unforced close asks nothing";
    // The answer has to be queued before the call, because the box is shown and answered inside
    // OnClosePart.
    boxes->QueueAnswer(ZVID::No);
    EXPECT_EQ(f->OnClosePart("B", true), -2);
    EXPECT_EQ(f->GetPart("B"), b);
    EXPECT_EQ(ref->GetPartRefDoc(), b);

    boxes->QueueAnswer(ZVID::Yes);
    // Read just before the agreed close, so that the check below shows the suppression of the
    // reference went into A's history as one step.
    const size_t undo = a->GetGDoc(false).undo_count();
    EXPECT_EQ(f->OnClosePart("B", true), 0);
    // The list of shown boxes is not cleared in between, so it holds the question answered No and
    // the one answered Yes.
    EXPECT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(f->GetPart("B"), nullptr);
    EXPECT_TRUE(ref->IsSuppressed());
    EXPECT_EQ(ref->GetPartRefDoc(), nullptr) << "the reference no longer points at the closed part";
    EXPECT_EQ(a->GetGDoc(false).undo_count(), undo + 1);
    // Here -1 means that no such part is open any more; OnReloadPart uses -3 for that, so the
    // codes of the two methods must not be mixed up.
    EXPECT_EQ(f->OnClosePart("B"), -1);
    EXPECT_EQ(f->OnClosePart("A"), 0) << "a part that shows others closes freely";
}

// A part name must not be usable as a path. Separators of both kinds, dot names, a drive prefix,
// the empty name and one that is too long are refused by each entry point tried here, even when it
// is told to create the part.
TEST_F(DesignFileTest, NamesThatCouldLeadOutOfAFolderAreNeverPartNames) {
    const std::string path = MakeFile("names.zvd", {"A"});
    ZVDFDocTemplate docs;
    auto opened = docs.OpenDesignFile(path, {}, false);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    ZVDesignFileDoc* f = *opened;
    // The last name has 32 letters, one more than the 31 characters a storage name in a compound
    // file can hold.
    for (const std::string& name : std::vector<std::string>{"../x", "..\\x", "a/b", "..", ".", "c:x", "", "/etc",
                                                          std::string(32, 'p')}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ZVDesignFileDoc::IsValidPartName(name));
        EXPECT_FALSE(f->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate).ok());
        EXPECT_EQ(f->OnRenamePart(name, "A"), -1);
        // Fresh copies and cleared flags for each name, so that nothing a call writes into its
        // arguments carries over to the next round.
        std::string p = Path("names.zvd"), part = name;
        bool converted = false, fileOpened = false, partOpened = false;
        ZVDesignFileDoc* file = nullptr;
        ZVPartDoc* doc = nullptr;
        // An empty name is left out because GetDocs reads it as no part given and picks one
        // itself, as the next test shows for two.zvd, where it opens P1.
        if (!name.empty()) {
            // The create argument is 1 and the file exists, so only the name can be the cause of
            // the 61.
            EXPECT_EQ(ZVDesignFileDoc::GetDocs(docs, p, part, false, converted, fileOpened, partOpened, file, doc, 1,
                                               false),
                      61);
            EXPECT_EQ(doc, nullptr);
        }
    }
    // None of the refused names left a part behind, although creating was allowed in the calls
    // above.
    EXPECT_EQ(f->GetPartsList(), std::vector<std::string>{"A"});
    // Names read from a file are held to the same rule: the part list may name anything.
    EXPECT_TRUE(ZVDesignFileDoc::IsValidPartName("A b.1"));
}

// GetDocs turns a path and a part name into open documents. Its fileOpened and partOpened flags
// tell what this very call opened, so that the caller closes only that and leaves alone what was
// open before.
TEST_F(DesignFileTest, PathsAndNamesResolveToOpenDocumentsWithTheFlagsTheCallerCleansUp) {
    const std::string two = MakeFile("two.zvd", {"P1", "P2"});
    const std::string one = MakeFile("one.zvd", {"Only"});
    ZVDFDocTemplate docs;
    // One call of GetDocs and what it must give. The fields partAfter, fileOpened and partOpened
    // are the expected outcome, and partAfter is looked at only when the result is 0.
    struct Case {
        std::string path, part;
        bool interactive;
        int create;
        int result;
        std::string partAfter;
        bool fileOpened, partOpened;
    };
    // The rows run in order on one template and build on each other. Row two fails with 60, since
    // P9 is not stored, but leaves two.zvd open and reports fileOpened. Row three therefore finds
    // the file open and opens only P1, and row four finds both open and reports neither. Moving a
    // row changes the flags expected of the later ones.
    const Case cases[] = {
        {"", "", false, 0, 59, "", false, false},
        {two, "P9", false, 0, 60, "", true, false},
        {two, "", false, 0, 0, "P1", false, true},           // the first stored part; the file is open now
        {two, "P1", false, 0, 0, "P1", false, false},        // already open
        {two, "", true, 0, 13, "", false, false},            // two parts, nobody to choose
        {one, "", true, 0, 0, "Only", true, true},           // the one part of the file
        {Path("new.zvd"), "", false, 0, 61, "", false, false},
        {Path("new.zvd"), "", false, 1, 0, "Part1", true, true},
        {"", "Fresh", false, 1, 0, "Fresh", true, true},     // a new untitled file
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path + " / " + k.part);
        std::string path = k.path, part = k.part;
        // The flags start as true, so a false afterwards proves that the call set it.
        bool converted = true, fileOpened = true, partOpened = true;
        ZVDesignFileDoc* file = nullptr;
        ZVPartDoc* doc = nullptr;
        EXPECT_EQ(ZVDesignFileDoc::GetDocs(docs, path, part, k.interactive, converted, fileOpened, partOpened, file, doc,
                                           k.create, false),
                  k.result);
        if (k.result != 59) {  // answered before anything is looked at: the flags stay as given
            EXPECT_FALSE(converted);
            EXPECT_EQ(fileOpened, k.fileOpened);
            EXPECT_EQ(partOpened, k.partOpened);
        }
        // The returned file and part must belong together: the part is looked up again in that
        // file by its name.
        if (k.result == 0) {
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(doc->GetPartName(), k.partAfter);
            EXPECT_EQ(file->GetPart(k.partAfter), doc);
        }
    }
    // An interactive failure tells the user; a quiet one does not.
    boxes->Clear();
    std::string missing = Path("missing.zvd"), none;
    bool c = false, fo = false, po = false;
    ZVDesignFileDoc* file = nullptr;
    ZVPartDoc* doc = nullptr;
    EXPECT_EQ(ZVDesignFileDoc::GetDocs(docs, missing, none, true, c, fo, po, file, doc, 0, false), 61);
    EXPECT_EQ(boxes->Shown().size(), 1u);

    // NewPart: in the active part's file, else through GetDocs.
    ZVPartDoc* made = nullptr;
    std::string noPath, name;
    // With no active part and with both path and name empty, NewPart answers 30 and does not start
    // an untitled file by itself.
    EXPECT_EQ(ZVDesignFileDoc::NewPart(docs, nullptr, made, noPath, name, false), 30);
    // Relies on the table above having left two.zvd and its part P1 open; MatchDocType finds the
    // open file by its path.
    ZVPartDoc* active = docs.MatchDocType(two)->GetPart("P1");
    EXPECT_EQ(ZVDesignFileDoc::NewPart(docs, active, made, noPath, name, false), 0);
    // NewPart chose the name itself and wrote it back into the empty string it was given. The new
    // part then stands last in the list of the file.
    EXPECT_EQ(name, made->GetPartName());
    EXPECT_EQ(docs.MatchDocType(two)->GetPartsList().back(), name);
}

// PromptForPartName looks first at the cursor, which counts parts from 1 and is shared by all
// files, with 0 meaning that it is not in use. Only without a cursor does it take the only part or
// call the chooser.
TEST_F(DesignFileTest, ThePromptNamesTheCursorsPartThenTheOnlyPartThenAsks) {
    const std::string path = MakeFile("prompt.zvd", {"P1", "P2"});
    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    ZVDFDocTemplate docs;
    std::vector<std::vector<std::string>> asked;
    // Answers with the last name, so that a choice made by the chooser, P2, differs from simply
    // taking the first part, and records each list it was offered.
    host.SetPartChooser([&](const std::vector<std::string>& names) {
        asked.push_back(names);
        return names.back();
    });
    ZVDesignFileDoc::PartNameCursor() = 1;
    EXPECT_EQ(f->PromptForPartName(false), "P1");
    EXPECT_EQ(ZVDesignFileDoc::PartNameCursor(), 1) << "the print advances it, not the prompt";
    ZVDesignFileDoc::PartNameCursor() = 2;
    EXPECT_EQ(f->PromptForPartName(false), "P2");
    EXPECT_EQ(ZVDesignFileDoc::PartNameCursor(), 0) << "the last part resets it";
    // The file has two parts, so 3 lies past the end: the answer is empty and the cursor goes back
    // to 0, which lets the next prompt reach the chooser again.
    ZVDesignFileDoc::PartNameCursor() = 3;
    EXPECT_EQ(f->PromptForPartName(false), "");
    EXPECT_EQ(ZVDesignFileDoc::PartNameCursor(), 0);
    // The three prompts so far were answered from the cursor alone.
    EXPECT_TRUE(asked.empty());

    EXPECT_EQ(f->PromptForPartName(false), "P2") << "two parts: the chooser decides";
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::vector<std::string>{"P1", "P2"}));
    // Opening the default part goes through the same prompt: with the cursor at 0 and two parts,
    // the chooser picks P2 once more.
    ZVPartDoc* opened = f->OpenDefaultPart();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPartName(), "P2");
    // For a file that does not exist the prompt gives the name that a new file's first part gets.
    EXPECT_EQ(ZVDesignFileDoc::PromptForPartName(docs, Path("absent.zvd"), false), "Part1");
    EXPECT_EQ(ZVDesignFileDoc::PromptForPartName(docs, MakeFile("single.zvd", {"S"}), false), "S");
    // The chooser holds a reference to the local list asked, so it is taken away before that list
    // ends. It also sets up the last check, where two parts and no chooser give an empty name.
    host.SetPartChooser(nullptr);
    EXPECT_EQ(f->PromptForPartName(true), "") << "no chooser, nothing chosen";
}

// Builds a part with the older Contents layout out of a current one, by cutting and joining its
// bytes, and checks that it opens with the same model. The document's save then asks once and,
// after a Yes, writes the current version.
TEST_F(DesignFileTest, PartsOfVersions25And26OpenWithTheirLayoutAndSaveAsCurrentAfterAYes) {
    for (int version : {25, 26}) {
        SCOPED_TRACE(version);
        const std::string path = MakeFile("v" + std::to_string(version) + ".zvd", {"P1"});
        std::string model;
        {
            auto f = OpenFile(path);
            ASSERT_TRUE(f);
            // Described while the record is still the current one, to serve as the measure for the
            // older record and for the part saved from it.
            model = Describe(*f->OnOpenPart("P1").value());
            std::vector<uint8_t>& record = StorageOfPart(*f, "P1").FindStream("Contents")->bytes;
            // The current record of a new part: no embedded objects, settings, map or frame layout.
            ASSERT_EQ(record.size(), 379u);
            // The offsets below hold only for a record of exactly 379 bytes, which the check above
            // guards. When the current layout changes, they have to be worked out again. The older
            // record built here has 278 + 77 + 4 + 4 + 9 + 4 = 376 bytes.
            std::vector<uint8_t> old(record.begin(), record.begin() + 278);          // up to colour 64
            // Bytes 278 to 281 of the current record are skipped here, since the older layout goes
            // straight from colour 64 to colour 65.
            old.insert(old.end(), record.begin() + 282, record.begin() + 359);       // colours 65..73 to tolerances
            old.insert(old.end(), {0, 0, 0, 0});                                     // int32 count of settings records
            old.insert(old.end(), {0, 0, 0, 0});                                     // map and frame layout: empty
            old.insert(old.end(), {7, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});               // a byte and a double, unused
            old.insert(old.end(), record.begin() + 365, record.begin() + 369);       // active construction plane
            // Byte 4 is the low byte of the layout version, which the reader reports as
            // contentsVersion; without this change the shortened record would be read with the
            // current layout.
            old[4] = static_cast<uint8_t>(version);
            // The variable record is a reference into the open file's stream, so this assignment
            // replaces the stored bytes and not a copy.
            record = old;
            // Saves the compound file itself and not the design file document, so that the patched
            // record goes to the disk as it is and no part is written anew.
            ASSERT_TRUE(f->File().Save().ok());
        }
        boxes->Clear();
        auto f = OpenFile(path);
        ASSERT_TRUE(f);
        auto part = f->OnOpenPart("P1");
        ASSERT_TRUE(part.ok()) << part.error().message;
        EXPECT_EQ((*part)->Record().contentsVersion, version);
        EXPECT_EQ(Describe(**part), model);
        // The older record carries no colour 74, so the reader fills it from colour 64. The light
        // settings on the next two lines must likewise come out with these values from a record
        // that ends after the construction plane.
        EXPECT_EQ((*part)->Record().SpecialColour(74), (*part)->Record().SpecialColour(64));
        EXPECT_TRUE((*part)->Record().cameraLight);
        EXPECT_DOUBLE_EQ((*part)->Record().lightScaling, 1.0);

        // Writing an older part in the current layout needs the user's consent, so the answer must
        // be waiting before the save starts.
        boxes->QueueAnswer(ZVID::Yes);
        ASSERT_TRUE(f->Save().ok());
        EXPECT_EQ(boxes->Shown().size(), 1u) << "the save asked once";
        // Lets go of the file before it is opened again, so that the part is read from the disk
        // and not taken from the open document.
        f.reset();
        auto again = OpenFile(path);
        ASSERT_TRUE(again);
        ZVPartDoc* reread = again->OnOpenPart("P1").value();
        EXPECT_EQ(reread->Record().contentsVersion, 34);
        EXPECT_EQ(Describe(*reread), model);
    }
}

// The first four bytes of a file decide whether it counts as an older part format. Such files get
// their own message and the code 29, while other unreadable files get 61.
TEST_F(DesignFileTest, FilesOfTheOlderPartFormatsAreRecognisedAndRefusedWithoutAConverter) {
    ZVDFDocTemplate docs;
    // The head is the whole content of the test file, and older tells whether the message must
    // speak of an older format.
    struct Case {
        std::vector<uint8_t> head;
        bool older;
    };
    const Case cases[] = {
        {{0x21, 0x84, 0x48, 0x12, 1, 2, 3, 4}, true},
        {{0xA5, 0x0F, 0xF0, 0x5A, 0, 0, 0, 0}, true},
        {{0x12, 0x48, 0x84, 0x21, 0, 0, 0, 0}, false},  // the magic in the wrong byte order
    };
    for (const Case& k : cases) {
        const std::string path = Path("old.prt");
        // The same path is written again in each round, so a file must no longer be held open when
        // its round ends.
        ZVScratchFolder::WriteBytes(path, k.head);
        auto f = ZVDesignFileDoc::OnOpenDocument(path);
        ASSERT_FALSE(f.ok());
        EXPECT_NE(f.error().message.find(path), std::string::npos);
        EXPECT_EQ(f.error().message.find("older format") != std::string::npos, k.older) << f.error().message;

        std::string p = path, part;
        bool converted = false, fileOpened = false, partOpened = false;
        ZVDesignFileDoc* file = nullptr;
        ZVPartDoc* doc = nullptr;
        // The create argument is 1, but the path exists: an unreadable file must lead to an error
        // and must not be replaced by a new design file. The byte comparison below confirms it.
        EXPECT_EQ(ZVDesignFileDoc::GetDocs(docs, p, part, false, converted, fileOpened, partOpened, file, doc, 1, false),
                  k.older ? 29 : 61);
        EXPECT_FALSE(converted);
        EXPECT_EQ(ZVScratchFolder::ReadBytes(path), k.head) << "the source file is never changed";
    }
}

// Views and references each keep a part open. It closes when both are gone, whichever goes last: C
// closes with its last view, B with its last reference after its view went.
TEST_F(DesignFileTest, ClosingTheLastViewKeepsAPartOthersShowUntilTheirReferencesGo) {
    ZVDFDocTemplate docs;  // finds the parts the references name
    const std::string path = MakeFile("views.zvd", {"A", "B", "C"});
    // Kept by the template, so that a reference finds its part in it by the file\'s path.
    ZVDesignFileDoc* f = docs.AddNewDesignFile(OpenFile(path));
    ASSERT_TRUE(f);
    ZVPartDoc* a = f->OnOpenPart("A").value();
    ZVPartDoc* b = f->OnOpenPart("B").value();
    ZVPartDoc* c = f->OnOpenPart("C").value();
    // Declared after the template and so destroyed before it. The parts are given plain pointers
    // to these views, and each view is removed again before the test ends.
    ZVPartView viewB, viewC1, viewC2;
    b->AddView(&viewB);
    c->AddView(&viewC1);
    c->AddView(&viewC2);
    ZVPartRef* ref = AddReference(*a, *b);

    c->RemoveView(&viewC1);
    c->OnChangedViewList();
    EXPECT_EQ(f->GetPart("C"), c) << "one view still shows it";
    c->RemoveView(&viewC2);
    // This call finds no view and no reference left and closes the part, so c must not be used
    // afterwards.
    c->OnChangedViewList();
    EXPECT_EQ(f->GetPart("C"), nullptr) << "nothing shows it any more";

    b->RemoveView(&viewB);
    b->OnChangedViewList();
    EXPECT_EQ(f->GetPart("B"), b) << "a reference still shows it";
    // B was opened by the user, and such a part outlives its references while it is still shown.
    // It closes here because its last view went before.
    g_forget(ref);
    a->NoteState();
    EXPECT_EQ(f->GetPart("B"), nullptr) << "its last reference went";
}

// The preview picture is drawn anew on a save only up to a limit of entities. Beyond that, with no
// view showing the part, the picture already in the file has to survive the save.
TEST_F(DesignFileTest, ABigPartThatNoViewShowsKeepsTheFilesPreviewOnASave) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    ZVPartDoc* part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate).value();
    AddLines(*part, 40, 2);
    const std::string path = Path("big.zvd");
    ASSERT_TRUE(file->SaveAs(path).ok());
    // Gives the thumbnail as it stands in the open file's storage, or an empty list both when
    // reading fails and when there is none. The check for an empty first picture therefore rules
    // out two empty results comparing equal.
    auto preview = [&]() {
        auto dib = ZVDocProperties::ReadThumbnail(&file->File().Root());
        return dib.ok() && dib->has_value() ? **dib : std::vector<uint8_t>();
    };
    const std::vector<uint8_t> small = preview();
    ASSERT_FALSE(small.empty());

    // Far away from the first lines, so that a new picture would look different.
    AddLines(*part, static_cast<int>(ZVDesignFileDoc::kPreviewEntityLimit), 1, 1e6);
    // With the lines from the first save still there, the part now holds more than
    // kPreviewEntityLimit entities.
    ASSERT_TRUE(file->Save().ok());
    // Compares with == inside EXPECT_TRUE so that a failure does not print two whole pictures byte
    // by byte.
    EXPECT_TRUE(preview() == small) << "the part is not drawn for its preview";
}

// SetReferencedPart brings a path into its stored form: relative to the folder of the design file
// when allowed, otherwise absolute with "file:" in front. GetFullPartName goes the other way and
// gives the absolute path without that prefix.
TEST_F(DesignFileTest, AReferencePathIsStoredRelativeToItsDesignFileOrAbsolute) {
    const std::string path = MakeFile("asm.zvd", {"A"});
    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    ZVPartDoc* a = f->OnOpenPart("A").value();
    // The generic form uses forward slashes, as the stored paths do, so the expected strings can
    // be put together by simple joining.
    const std::string dir = std::filesystem::path(path).parent_path().generic_string();
    const std::string up = std::filesystem::path(dir).parent_path().generic_string();
    ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "R");
    a->GetActiveLevel(true)->add_entity(ref);

    // The given path and the flag go in; stored is the form the reference keeps, and full is the
    // path it leads to.
    struct Case {
        std::string given;
        bool relative;
        std::string stored, full;
    };
    // In the second row "sub/.." cancels out and leaves "b.zvd#P". In the third the file is the
    // design file itself, so only "#B" remains. Backslashes become slashes, and a relative path
    // given with the flag off is completed with the folder of the design file before it is stored.
    const Case cases[] = {
        {dir + "/sub/b.zvd#P", true, "sub/b.zvd#P", dir + "/sub/b.zvd#P"},
        {dir + "/sub/../b.zvd#P", true, "b.zvd#P", dir + "/b.zvd#P"},
        {path + "#B", true, "#B", path + "#B"},
        {dir + "/sub/b.zvd#P", false, "file:" + dir + "/sub/b.zvd#P", dir + "/sub/b.zvd#P"},
        {"sub\\b.zvd#P", true, "sub/b.zvd#P", dir + "/sub/b.zvd#P"},
        {"sub\\b.zvd#P", false, "file:" + dir + "/sub/b.zvd#P", dir + "/sub/b.zvd#P"},
        {"../x/c.zvd#Q", true, "../x/c.zvd#Q", up + "/x/c.zvd#Q"},
        {"#B", false, "file:" + path + "#B", path + "#B"},
    };
    // One reference serves all rows, so each call must fully replace both the path and the flag of
    // the row before.
    for (const Case& c : cases) {
        ref->SetReferencedPart(c.given, c.relative);
        EXPECT_EQ(ref->GetReferencedPart(), c.stored) << c.given;
        EXPECT_EQ(ref->GetFullPartName(), c.full) << c.given;
        EXPECT_EQ(ref->AllowsRelativePaths(), c.relative) << c.given;
    }

    // Clearing the flag makes the stored path absolute at once; setting it changes nothing yet.
    ref->SetReferencedPart("sub/b.zvd#P", true);
    ref->AllowRelativePaths(false);
    EXPECT_EQ(ref->GetReferencedPart(), "file:" + dir + "/sub/b.zvd#P");
    ref->AllowRelativePaths(true);
    EXPECT_EQ(ref->GetReferencedPart(), "file:" + dir + "/sub/b.zvd#P");
    EXPECT_TRUE(ref->AllowsRelativePaths());

    // A part never saved has no folder to be relative to: the path stays absolute.
    auto fresh = ZVDesignFileDoc::OnNewDocument();
    ZVPartDoc* x = fresh->OnOpenPart("X", ZVDesignFileDoc::OpenOrCreate).value();
    ZVPartRef* loose = x->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "L");
    x->GetActiveLevel(true)->add_entity(loose);
    loose->SetReferencedPart(dir + "/b.zvd#P", true);
    EXPECT_EQ(loose->GetReferencedPart(), "file:" + dir + "/b.zvd#P");
    // The flag keeps what was asked for, even though the stored path is absolute for want of a
    // folder.
    EXPECT_TRUE(loose->AllowsRelativePaths());
}

// LoadRefPart answers 0 even when no part is found, so the outcome is read from GetPartRefDoc, the
// warnings of the template and the boxes shown. Repeating the call must not repeat a message.
TEST_F(DesignFileTest, AReferenceLoadsItsPartByPathAndAMissingOneIsToldOnceAndKept) {
    ZVDFDocTemplate docs;
    const std::string shownPath = MakeFile("shown.zvd", {"B"});
    const std::string asmPath = MakeFile("asm.zvd", {"A"});
    ZVDesignFileDoc* design = docs.OpenDesignFile(asmPath, {}, false).value();
    ZVPartDoc* a = design->OnOpenPart("A").value();
    // Adds a named reference without loading it, so that each case below decides when the path is
    // first followed. The name is what the messages quote.
    const auto reference = [&](ZVPartDoc& in, const std::string& name, const std::string& path) {
        ZVPartRef* ref = in.GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", name);
        in.GetActiveLevel(true)->add_entity(ref);
        ref->SetReferencedPart(path, true);
        return ref;
    };

    // Two references to one file: it opens once, without windows, and both show its part.
    ZVPartRef* first = reference(*a, "first", shownPath + "#B");
    ZVPartRef* second = reference(*a, "second", shownPath + "#B");
    EXPECT_EQ(first->GetReferencedPart(), "shown.zvd#B");
    EXPECT_EQ(first->LoadRefPart(true), 0);
    EXPECT_EQ(second->LoadRefPart(true), 0);
    ASSERT_NE(first->GetPartRefDoc(), nullptr);
    EXPECT_EQ(second->GetPartRefDoc(), first->GetPartRefDoc());
    // The assembly and the shown file: the second reference used the file that the first had
    // opened.
    EXPECT_EQ(docs.GetDesignFiles().size(), 2u);
    ZVPartDoc* b = first->GetPartRefDoc();
    EXPECT_EQ(b, docs.MatchDocType(shownPath)->GetPart("B"));
    EXPECT_TRUE(docs.PartRefWarnings().empty());

    // A part that shows the part showing it, directly or through another: not loaded, told once
    // each by a message naming the reference, and nothing asked.
    boxes->Clear();
    // A already shows B through "first", so this reference from B to A would close a circle;
    // "self" on the next line closes one within a single part.
    ZVPartRef* back = reference(*b, "back", asmPath + "#A");
    ZVPartRef* self = reference(*a, "self", "#A");
    EXPECT_EQ(back->LoadRefPart(true), 0);
    EXPECT_EQ(self->LoadRefPart(true), 0);
    // The second try for "back" must stay silent, which is why only two boxes are expected after
    // three loads.
    EXPECT_EQ(back->LoadRefPart(true), 0);
    EXPECT_EQ(back->GetPartRefDoc(), nullptr);
    EXPECT_EQ(self->GetPartRefDoc(), nullptr);
    // Circles are told by a message box and are not added to the list of warnings, which is for
    // parts that could not be found.
    EXPECT_TRUE(docs.PartRefWarnings().empty());
    ASSERT_EQ(boxes->Shown().size(), 2u);
    EXPECT_EQ(boxes->Shown()[0].text, ZVWinApp::FormatString(10629, {"back"}));
    EXPECT_EQ(boxes->Shown()[1].text, ZVWinApp::FormatString(10629, {"self"}));
    EXPECT_NE(boxes->Shown()[0].text.find("back"), std::string::npos) << boxes->Shown()[0].text;
    boxes->Clear();

    // Paths that lead to no part: each stays unloaded with one warning naming it, its stored
    // record unchanged, and asking again neither warns again nor spins.
    const std::string folder = std::filesystem::path(asmPath).parent_path().string();
    // A link that leads to itself, a file that is no design file, and a design file cut short.
    std::error_code ec;
    // The form with an error code lets a file system without links show up as a failed check with
    // its message instead of an exception.
    std::filesystem::create_symlink(folder + "/loop.zvd", folder + "/loop.zvd", ec);
    ASSERT_FALSE(ec) << ec.message();
    // The temporary stream ends with this statement, so the text is written and the file closed
    // before a reference tries to open it.
    std::ofstream(folder + "/notes.zvd") << "not a design file\n";
    std::filesystem::copy_file(shownPath, folder + "/cut.zvd");
    // A third of the file still begins like a design file, so opening it fails further in than it
    // does for the text file.
    std::filesystem::resize_file(folder + "/cut.zvd", std::filesystem::file_size(shownPath) / 3);
    // Covers files that cannot be read, a file that is gone, a part that is not stored, paths
    // without a part or without a file, a folder, drive and share paths, steps above the root, and
    // a name far longer than file systems commonly allow.
    const std::string cases[] = {
        folder + "/loop.zvd#B",
        folder + "/notes.zvd#B",
        folder + "/cut.zvd#B",
        folder + "/gone.zvd#B",
        shownPath + "#NoSuchPart",
        shownPath + "#",
        shownPath,
        folder + "#B",
        "#",
        "##",
        "file:",
        "C:\\dir\\a.zvd#P",
        "\\\\srv\\share\\a.zvd#P",
        "../../../../../../../../../x.zvd#P",
        folder + "/" + std::string(10000, 'n') + ".zvd#B",
    };
    for (const std::string& path : cases) {
        ZVPartRef* missing = reference(*a, "missing", path);
        // Read back after it was set, because setting a path may rewrite it; the comparison below
        // is with this stored form and not with the given text.
        const std::string stored = missing->GetReferencedPart();
        // Cleared in each round, so that the single warning expected after two loads belongs to
        // this reference alone.
        docs.ClearPartRefWarnings();
        EXPECT_EQ(missing->LoadRefPart(true), 0) << path;
        EXPECT_EQ(missing->LoadRefPart(true), 0) << path;
        EXPECT_EQ(missing->GetPartRefDoc(), nullptr) << path;
        // A part that cannot be found must not turn into a suppressed reference, because that flag
        // is stored and would hide the reference even after the file returned.
        EXPECT_FALSE(missing->IsSuppressed()) << path << ": the stored flag stays clear";
        EXPECT_EQ(missing->GetReferencedPart(), stored) << path;
        ASSERT_EQ(docs.PartRefWarnings().size(), 1u) << path;
        EXPECT_NE(docs.PartRefWarnings()[0].find("\"missing\""), std::string::npos)
            << docs.PartRefWarnings()[0];
    }
}

// Saves an assembly and its shown part, moves both, takes the shown file away and brings it back.
// The stored record of the reference must be the same at each stage, and a link through the
// reference must recover. Each stage runs in its own block with its own template, so the files are
// closed before they are moved and are read anew afterwards.
TEST_F(DesignFileTest, ReferencesFollowFilesMovedTogetherAndSurviveAMissingOne) {
    namespace fs = std::filesystem;
    const std::string shownPath = MakeFile("together-shown.zvd", {"B"});
    const std::string asmPath = MakeFile("together-asm.zvd", {"A"});
    // The partref line of the dump without its final "loaded" flag: the stored record.
    const auto record = [](const ZVPartDoc& part) {
        // Cuts the dump from "partref " up to " loaded", because the loaded flag changes with the
        // presence of the file while the rest must not. A part without a reference gives an empty
        // string, which the caller checks for.
        const std::string dump = ZVPartDump::Model(part);
        const std::size_t at = dump.find("partref ");
        if (at == std::string::npos) return std::string();
        return dump.substr(at, dump.find(" loaded", at) - at);
    };
    std::string before;
    // Filled in the first block and used by the lambda below through its reference capture, so the
    // lambda must not be called before the line is known.
    std::uint32_t lineId = 0;
    // The link to the shown part's line that the part holds: what it answers, and the way it names.
    const auto link = [&](ZVPartDoc& part) {
        // The link is no entity on a level, so it is looked for among the live atoms of the part's
        // store. The first one found is taken, as the test creates only one.
        for (GAtom* atom : part.GetGDoc(false).live_atoms())
            if (auto* r = dynamic_cast<ZVIndirectEntRef*>(atom)) {
                const ZVEntity* reached = nullptr;
                const int status = r->GetEntity(reached);
                EXPECT_EQ(r->GetIDs(), std::vector<std::uint32_t>{lineId}) << "the link keeps its way in";
                return status;
            }
        ADD_FAILURE() << "the link was not kept";
        return -1;
    };
    {
        ZVDFDocTemplate docs;
        ZVDesignFileDoc* design = docs.OpenDesignFile(asmPath, {}, false).value();
        ZVPartDoc* a = design->OnOpenPart("A").value();
        ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "R");
        a->GetActiveLevel(true)->add_entity(ref);
        ref->SetReferencedPart(shownPath + "#B", true);
        // Hiding gives the record a flag that differs from that of a new reference, so that its
        // loss on a save would show.
        ref->Hide(true);
        a->NoteState();
        ASSERT_EQ(ref->LoadRefPart(true), 0);
        ASSERT_NE(ref->GetPartRefDoc(), nullptr);
        // A link to a line of the shown part, as a dimension on it holds one.
        const ZVEntity* line = ref->GetPartRefDoc()->GetDatabase()->GetNextEntity(nullptr);
        ASSERT_NE(line, nullptr);
        lineId = line->GetID();
        // The way to the line is the reference first and then the line's id within the shown part,
        // so the link can be followed only while that part is loaded.
        a->GetGDoc(false).create<ZVIndirectEntRef>(ref, std::vector<std::uint32_t>{lineId});
        a->NoteState();
        before = record(*a);
        ASSERT_FALSE(before.empty());
        ASSERT_TRUE(design->Save().ok());
    }

    const fs::path moved = fs::path(asmPath).parent_path() / "moved";
    fs::create_directories(moved);
    // Both files go to the same new folder, so the relative path stored in the assembly still
    // leads from one to the other.
    fs::rename(shownPath, moved / "together-shown.zvd");
    fs::rename(asmPath, moved / "together-asm.zvd");
    const std::string movedAsm = (moved / "together-asm.zvd").string();
    {
        ZVDFDocTemplate docs;
        ZVPartDoc* a = docs.OpenDesignFile(movedAsm, {}, false).value()->OnOpenPart("A").value();
        for (const auto& design : docs.GetDesignFiles())
            EXPECT_FALSE(design->IsModified()) << design->GetPathName() << ": opening changes nothing";
        EXPECT_EQ(record(*a), before);
        EXPECT_NE(ZVPartDump::Model(*a).find(" loaded 1\n"), std::string::npos)
            << "found beside the assembly";
        EXPECT_TRUE(docs.PartRefWarnings().empty());
    }

    // The part's file goes: the reference stays unloaded with one warning, and a save keeps it.
    fs::rename(moved / "together-shown.zvd", moved / "away.zvd");
    {
        ZVDFDocTemplate docs;
        ZVDesignFileDoc* design = docs.OpenDesignFile(movedAsm, {}, false).value();
        ZVPartDoc* a = design->OnOpenPart("A").value();
        // No LoadRefPart is called in this block: opening the part tries its references by itself,
        // which also produces the one warning checked below.
        EXPECT_NE(ZVPartDump::Model(*a).find(" loaded 0\n"), std::string::npos);
        EXPECT_EQ(link(*a), ZVEntRef::Lost) << "not loaded (2): the link waits for its part";
        ASSERT_EQ(docs.PartRefWarnings().size(), 1u);
        EXPECT_NE(docs.PartRefWarnings()[0].find("together-shown.zvd#B"), std::string::npos)
            << docs.PartRefWarnings()[0];
        // Nothing was edited, so the part is marked as changed to make the save write it, with its
        // unloaded reference and its waiting link.
        a->SetModifiedFlag(true);
        ASSERT_TRUE(design->Save().ok());
    }
    fs::rename(moved / "away.zvd", moved / "together-shown.zvd");
    {
        ZVDFDocTemplate docs;
        ZVPartDoc* a = docs.OpenDesignFile(movedAsm, {}, false).value()->OnOpenPart("A").value();
        EXPECT_EQ(record(*a), before) << "the record came through the save unchanged";
        EXPECT_NE(ZVPartDump::Model(*a).find(" loaded 1\n"), std::string::npos) << "the file is back";
        EXPECT_EQ(link(*a), ZVEntRef::Reached) << "and the link reaches the line again";
    }
    // Comes after the last block, so the files in the folder are no longer open.
    fs::remove_all(moved);
}

// UpdatePartRefs compares the referenced files with what was read and rereads those that changed,
// returning how many it reread. A file with unsaved changes here is left alone and its path is
// reported through the optional list.
TEST_F(DesignFileTest, AnUpdateRereadsOnlyTheReferencedFilesThatChanged) {
    ZVDFDocTemplate docs;
    const std::string asmPath = MakeFile("update-asm.zvd", {"A"});
    ZVPartDoc* a = docs.OpenDesignFile(asmPath, {}, false).value()->OnOpenPart("A").value();
    std::vector<std::string> paths;
    std::vector<ZVPartRef*> refs;
    for (const char* name : {"update-1.zvd", "update-2.zvd", "update-3.zvd"}) {
        paths.push_back(MakeFile(name, {"B"}));
        ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", name);
        a->GetActiveLevel(true)->add_entity(ref);
        ref->SetReferencedPart(paths.back() + "#B", true);
        ASSERT_EQ(ref->LoadRefPart(false), 0);
        ASSERT_NE(ref->GetPartRefDoc(), nullptr);
        refs.push_back(ref);
    }
    EXPECT_EQ(docs.UpdatePartRefs(), 0) << "nothing changed";

    // Another program saves over the second and the third file.
    const auto saveOver = [&](const std::string& path, int lines) {
        // Builds the new file under another name and renames it over the old one, so the open file
        // is replaced as a whole and never written in place.
        auto other = ZVDesignFileDoc::OnNewDocument();
        ZVPartDoc* part = other->OnOpenPart("B", ZVDesignFileDoc::OpenOrCreate).value();
        AddLines(*part, lines, 1);
        EXPECT_TRUE(other->DoSave(path + ".new"));
        std::filesystem::rename(path + ".new", path);
        return Lines(*part);
    };
    ZVPartDoc* unchanged = refs[0]->GetPartRefDoc();
    // The line counts 17 and 5 differ from each other, and the returned count is what the reread
    // part must show.
    const size_t second = saveOver(paths[1], 17);
    (void)saveOver(paths[2], 5);
    refs[2]->GetPartRefDoc()->SetModifiedFlag(true);  // unsaved changes here: kept

    std::vector<std::string> kept;
    // Two files changed on disk, but the third holds unsaved changes, so the result is 1 and its
    // path goes into the list.
    EXPECT_EQ(docs.UpdatePartRefs(&kept), 1);
    // The first file did not change, so its part must be the same object and not an equal one read
    // again.
    EXPECT_EQ(refs[0]->GetPartRefDoc(), unchanged);
    ASSERT_NE(refs[1]->GetPartRefDoc(), nullptr);
    EXPECT_EQ(Lines(*refs[1]->GetPartRefDoc()), second) << "the file saved elsewhere is what shows";
    EXPECT_EQ(kept, std::vector<std::string>{paths[2]});
    EXPECT_NE(refs[2]->GetPartRefDoc(), nullptr);
    // A second run finds nothing to do for the second file, and the third, still kept back, does
    // not count either.
    EXPECT_EQ(docs.UpdatePartRefs(), 0) << "reread once";
}

// A file opened only to show a referenced part is opened read-only: another program may read it
// meanwhile. When the user then opens that file to work in, it is opened for writing and the
// reference shows the part of the file now open.
TEST_F(DesignFileTest, FilesOpenedForReferencesStayReadableByOthersUntilTheUserOpensThem) {
    ZVDFDocTemplate docs;
    const std::string asmPath = MakeFile("readable-asm.zvd", {"A"});
    const std::string shownPath = MakeFile("readable-shown.zvd", {"B"});
    ZVPartDoc* a = docs.OpenDesignFile(asmPath, {}, false).value()->OnOpenPart("A").value();
    ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "R");
    a->GetActiveLevel(true)->add_entity(ref);
    ref->SetReferencedPart(shownPath + "#B", true);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_NE(ref->GetPartRefDoc(), nullptr);
    ZVDesignFileDoc* shown = docs.MatchDocType(shownPath);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsReadOnly());
    // With false the file is opened for reading only, and with true, as in the last check, for
    // writing as well.
    EXPECT_TRUE(ZVCompoundFile::Open(shownPath, false).ok()) << "another reader is shut out";

    // Replaces the read-only document of the same file, so the count of open files stays at 2. The
    // pointer shown is not used after this, and the reference is asked again for its part.
    ZVDesignFileDoc* opened = docs.OpenDesignFile(shownPath, {}, false).value();
    EXPECT_FALSE(opened->IsReadOnly());
    EXPECT_EQ(docs.GetDesignFiles().size(), 2u);
    ASSERT_NE(ref->GetPartRefDoc(), nullptr);
    EXPECT_EQ(ref->GetPartRefDoc()->GetParentDoc(), opened);
    EXPECT_FALSE(ZVCompoundFile::Open(shownPath, true).ok()) << "the user's file is locked for writing";
}

// Merely opening an assembly, with its referenced files and an update, must not rewrite a file,
// touch its time or leave another file beside it. The bytes and times before and after are
// compared for the whole folder.
TEST_F(DesignFileTest, OpeningAnAssemblyLeavesEveryFileItReadsAsItWas) {
    namespace fs = std::filesystem;
    // A folder of its own, so that walking through it meets nothing but the files of this test.
    const fs::path folder = fs::path(dir.Path()) / "kept";
    fs::create_directories(folder);
    const auto inFolder = [&](const std::string& name) {
        const std::string made = MakeFile(name, {"B"});
        fs::rename(made, folder / name);
        return (folder / name).string();
    };
    const std::string one = inFolder("kept-1.zvd"), two = inFolder("kept-2.zvd");
    const std::string asmPath = inFolder("kept-asm.zvd");
    // The first file again under another name: a link beside it.
    fs::create_symlink("kept-1.zvd", folder / "kept-link.zvd");
    {
        ZVDFDocTemplate docs;
        ZVDesignFileDoc* design = docs.OpenDesignFile(asmPath, {}, false).value();
        ZVPartDoc* a = design->OnOpenPart("B").value();
        // Four references but only two different shown files: the first is named twice directly
        // and once through the link, which must be recognised as the same file.
        for (const std::string& shown : {one, one, two, (folder / "kept-link.zvd").string()}) {
            ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "R");
            a->GetActiveLevel(true)->add_entity(ref);
            ref->SetReferencedPart(shown + "#B", true);
        }
        a->NoteState();
        ASSERT_TRUE(design->Save().ok());
    }
    // Every file as saved, dated an hour back so that a rewrite within the same second shows.
    struct Kept {
        // The content and the time of one file; the time alone would miss a rewrite that restores
        // it, and the content alone a rewrite with equal bytes.
        std::string bytes;
        fs::file_time_type time;
    };
    std::map<std::string, Kept> before;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        // Reading or dating a link acts on the file it points to, so without this the first file
        // would be set back a second hour after its time may already have been noted.
        if (e.is_symlink()) continue;
        fs::last_write_time(e.path(), fs::last_write_time(e.path()) - std::chrono::hours(1));
        std::ifstream in(e.path(), std::ios::binary);
        // The time is read back after it was set, since the file system may round it.
        before[e.path().filename().string()] = {std::string(std::istreambuf_iterator<char>(in), {}),
                                                fs::last_write_time(e.path())};
    }
    ASSERT_EQ(before.size(), 3u);
    {
        ZVDFDocTemplate docs;
        ZVPartDoc* a = docs.OpenDesignFile(asmPath, {}, false).value()->OnOpenPart("B").value();
        int loaded = 0;
        // Counts the references that already show a part after the assembly was merely opened,
        // with no load called for.
        for (ZVEntity* e = a->GetDatabase()->GetNextEntity(nullptr); e; e = a->GetDatabase()->GetNextEntity(e))
            if (auto* ref = dynamic_cast<ZVPartRef*>(e)) loaded += ref->GetPartRefDoc() != nullptr;
        EXPECT_EQ(loaded, 4);
        EXPECT_EQ(docs.GetDesignFiles().size(), 3u) << "the link opened the file already open";
        EXPECT_EQ(docs.UpdatePartRefs(), 0);
        EXPECT_TRUE(docs.PartRefWarnings().empty());
    }
    std::size_t files = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
        if (e.is_symlink()) continue;
        ++files;
        const std::string name = e.path().filename().string();
        // Stops here for an unknown name, because before[name] would otherwise add an empty entry
        // and blur the comparison.
        ASSERT_TRUE(before.count(name)) << name << ": a file the opening left behind";
        std::ifstream in(e.path(), std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == before[name].bytes) << name;
        EXPECT_EQ(fs::last_write_time(e.path()), before[name].time) << name;
    }
    EXPECT_EQ(files, before.size());
    fs::remove_all(folder);
}

// When the stored path leads nowhere, the file name alone is looked for in the registered folders.
// The part found there is shown, but the reference keeps its stored path.
TEST_F(DesignFileTest, AReferenceWhoseFileMovedAwayIsFoundInTheSearchFolders) {
    namespace fs = std::filesystem;
    const std::string shownPath = MakeFile("searched.zvd", {"B"});
    // A folder below that of the assembly, so the file is not found beside it and only the search
    // can lead there.
    const fs::path folder = fs::path(shownPath).parent_path() / "library";
    fs::create_directories(folder);
    fs::rename(shownPath, folder / "searched.zvd");
    auto folders = std::make_unique<ZVNamedFolders>(settings, dir.Path());
    folders->SetSupportPath(dir.Path());
    folders->SetUserDataPath(dir.Path());
    // Registered first and pointing to a folder that the test never creates, so the search has to
    // pass over it and go on to the next.
    ASSERT_EQ(folders->RegisterPath("Empty", ZVRegisteredPath::UserData, "Nothing here", "./none"), 0);
    ASSERT_EQ(folders->RegisterPath("Library", ZVRegisteredPath::UserData, "Parts", folder.string()), 0);
    // The host takes over the folders, and this happens before the first reference is loaded, so
    // that the search knows them.
    host.SetFolders(std::move(folders));

    ZVDFDocTemplate docs;
    const std::string asmPath = MakeFile("searching.zvd", {"A"});
    ZVPartDoc* a = docs.OpenDesignFile(asmPath, {}, false).value()->OnOpenPart("A").value();
    struct Case {
        std::string path;
        bool found;
    };
    // The first three rows name the same file in different places and must all end at the copy in
    // the library. The fourth has a file name that exists nowhere, and the last leads to a folder
    // that exists but cannot be opened as a design file.
    const Case cases[] = {
        {shownPath + "#B", true},             // where it was, beside the assembly
        {"/nowhere/searched.zvd#B", true},    // an absolute path elsewhere
        {"C:\\Parts\\searched.zvd#B", true},  // a drive path cannot be reached here
        {"/nowhere/not-there.zvd#B", false},
        {folder.string() + "/..#B", false},  // a folder is no design file
    };
    for (const Case& c : cases) {
        ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "R");
        a->GetActiveLevel(true)->add_entity(ref);
        ref->SetReferencedPart(c.path, true);
        const std::string stored = ref->GetReferencedPart();
        EXPECT_EQ(ref->LoadRefPart(false), 0) << c.path;
        EXPECT_EQ(ref->GetPartRefDoc() != nullptr, c.found) << c.path;
        EXPECT_EQ(ref->GetReferencedPart(), stored) << "the stored path is kept: " << c.path;
    }
    // The assembly and the one file in the library, shared by the three references that found it.
    EXPECT_EQ(docs.GetDesignFiles().size(), 2u) << "the found file opened once";
    fs::remove_all(folder);
}

// When a file cannot be found, the template's prompt may supply a new path. The reference then
// stores that path, loads from it, and no warning remains.
TEST_F(DesignFileTest, TheLoadFailedQuestionTakesTheNewPlaceOfARenamedFile) {
    namespace fs = std::filesystem;
    ZVDFDocTemplate docs;
    const std::string shownPath = MakeFile("before.zvd", {"B"});
    const std::string asmPath = MakeFile("renaming.zvd", {"A"});
    ZVPartDoc* a = docs.OpenDesignFile(asmPath, {}, false).value()->OnOpenPart("A").value();
    ZVPartRef* ref = a->GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "", "R");
    a->GetActiveLevel(true)->add_entity(ref);
    ref->SetReferencedPart(shownPath + "#B", true);
    const std::string renamed = (fs::path(shownPath).parent_path() / "after.zvd").string();
    fs::rename(shownPath, renamed);

    std::vector<std::string> asked;
    docs.SetLoadFailedPrompt(
        [&](const std::string& path, bool offerAbort, std::string& newPath, bool& relative) {
            // Notes the path as it was handed over, with a mark when stopping was offered, so a
            // single comparison checks both and also that the question came only once.
            asked.push_back(path + (offerAbort ? " abort" : ""));
            newPath = renamed + "#B";
            relative = true;
            // The 1 makes the load use newPath and the relative flag set above.
            return 1;
        });
    EXPECT_EQ(ref->LoadRefPart(true), 0);
    EXPECT_EQ(asked, std::vector<std::string>{"before.zvd#B abort"});
    ASSERT_NE(ref->GetPartRefDoc(), nullptr);
    // The answer was an absolute path, but with the relative flag set it is stored against the
    // folder of the assembly, which leaves just the file and part name.
    EXPECT_EQ(ref->GetReferencedPart(), "after.zvd#B");
    EXPECT_TRUE(docs.PartRefWarnings().empty());
}
