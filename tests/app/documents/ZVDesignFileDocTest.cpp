// Design files as the user meets them: parts saved and opened again with the same model, parts
// added, renamed and deleted, and every failure leaving the file on disk as it was.
#include "tests/app/DesignFileFixture.h"

#include "app/documents/ZVPartStorage.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/object/ZVEntity.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVNote.h"
#include "entities/curves/ZVLine.h"
#include "platform/storage/OLECompressFile.h"
#include "platform/storage/ZVDesignFileContents.h"
#include "platform/storage/ZVDocProperties.h"
#include "platform/storage/ZVStorageError.h"
#include "services/ZVWinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>

namespace {

// Gives the stored form of a part, below the document's own model, so a test can change the bytes
// that a load will read. The part must already have a storage under this name, since the result of
// the lookup is dereferenced unchecked.
ZVStorage& PartStorage(ZVDesignFileDoc& file, const std::string& part) {
    return *file.File().Root().FindStorage(part);
}

// What Debian's python with its olefile package, not whatever python is first on the PATH, prints
// for `script` run on `file`; `name` names the script and its output in `folder`.
std::string RunIndependentReader(const std::string& script, const std::filesystem::path& folder,
                                 const std::string& name, const std::string& file) {
    // Both names come from `name`, so two calls in the same folder need different names or the
    // second overwrites the script and output of the first.
    const std::string scriptPath = (folder / (name + ".py")).string();
    const std::string outPath = (folder / (name + ".out")).string();
    // The stream is a temporary: it closes at the end of this statement, which puts the whole
    // script on disk before the interpreter is started.
    std::ofstream(scriptPath) << script;
    // Standard error goes to the same output file, so a Python traceback shows up in the text that
    // the caller compares.
    const std::string command = "/usr/bin/python3 " + scriptPath + " " + file + " > " + outPath + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(outPath);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Compares a part before and after a trip through the disk in three ways: its description, its
// record and the object stream its store writes. Whatever is needed of the old parts is taken
// before the file that owns them is closed.
TEST_F(DesignFileTest, PartsSavedReopenWithTheSameModelAndRecord) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto p1 = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    auto p2 = file->OnOpenPart("Plate", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(p1.ok() && p2.ok());
    AddLines(**p1, 40, 4);
    // One line placed by a matrix of its own (a rotation about Z by 30 degrees and an offset).
    const double values[12] = {0.8660254037844387, -0.5, 0, 0.5, 0.8660254037844387, 0, 0, 0, 1, 1, 2, 3};
    // A null argument is passed where a name could stand, and the first level of the result takes
    // the line.
    ZVLevel* level = (*p1)->GetDatabase()->query_level(nullptr).front();
    // The first nine values are the rows of the rotation (cos 30 = 0.866..., sin 30 = 0.5) and the
    // last three the offset (1, 2, 3). A matrix other than the identity shows whether a placement
    // survives the save.
    level->add_entity((*p1)->GetGDoc().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVMatrix(12, values),
                                                      ZVCoord(0, 0, 0), ZVCoord(1, 0, 0)));
    AddLines(**p2, 7, 1, 50.0);
    (*p1)->Record().palette[5] = 0x010203;
    (*p1)->Record().depth = 4.5;
    const std::string want1 = Describe(**p1), want2 = Describe(**p2);
    // A copy of the first part made through its binary stream in memory, without a design file. It
    // belongs to the test, so it outlives the reset below and can be compared with the part read
    // from disk.
    auto kept = std::make_unique<ZVPartDoc>();
    ASSERT_TRUE(kept->Open((*p1)->Save(g_encoding::binary)).ok());
    ASSERT_TRUE(file->SaveAs(Path("two.zvd")).ok());
    EXPECT_FALSE(file->IsModified());
    // Closing drops the lock on the file and the parts in memory, so what is opened next can come
    // only from the disk.
    file.reset();

    auto again = ZVDesignFileDoc::OnOpenDocument(Path("two.zvd"));
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ((*again)->GetPartsList(), (std::vector<std::string>{"Bracket", "Plate"}));
    EXPECT_EQ((*again)->GetOpenParts().size(), 0u) << "opening a file opens no part";
    auto r1 = (*again)->OnOpenPart("bracket");  // names compare case-blind
    auto r2 = (*again)->OnOpenPart("Plate");
    // When the check fails, the message is taken from the one that failed; asking the other for
    // its error would be wrong, as it holds a part.
    ASSERT_TRUE(r1.ok() && r2.ok()) << (r1.ok() ? r2.error().message : r1.error().message);
    EXPECT_EQ(Describe(**r1), want1);
    EXPECT_EQ(Describe(**r2), want2);
    EXPECT_TRUE(ZVPartDump::SameStore(**r1, *kept)) << "the reopened store writes the same object stream";
    EXPECT_EQ((*r1)->Record().palette[5], 0x010203u);
    EXPECT_EQ((*r1)->Record().depth, 4.5);
    EXPECT_FALSE((*r1)->CanUndoRedo(true)) << "nothing of a load can be undone";
    EXPECT_FALSE((*r1)->IsModified());
}

// Reads the file with a library that shares no code with the program, so an error made alike in
// writing and reading cannot hide. It checks the tree of storages, the compression of the model
// stream and the application name in the summary.
TEST_F(DesignFileTest, AnIndependentReaderSeesTheStoragesAndAGzipObjectStream) {
    const std::string path = MakeFile("read.zvd", {"P1", "P2"});
    const std::string script =
        "import olefile,gzip,sys\n"
        "f=olefile.OleFileIO(sys.argv[1])\n"
        "print(sorted('/'.join(e) for e in f.listdir(streams=True,storages=True)))\n"
        "d=gzip.decompress(f.openstream('P2/Database').read())\n"
        "print(f.openstream('P2/Database').read()[:10].hex(), d[6:7].decode('latin-1'))\n"
        "print(f.get_metadata().creating_application.decode('latin-1'))\n";
    // The ten header bytes are fixed: 1f8b marks gzip, 08 is deflate, then come no flags and a
    // time stamp of zero, so the bytes do not depend on when the save ran. The letter after them
    // is the seventh byte of the unpacked stream. In the sorted list the name starting with \x05
    // comes first, as that character sorts before all letters.
    EXPECT_EQ(RunIndependentReader(script, dir.Path(), "read", path),
              "['\\x05SummaryInformation', 'Contents', 'P1', 'P1/Contents', 'P1/Database', 'P1/ZVMLVars', 'P2', "
              "'P2/Contents', 'P2/Database', 'P2/ZVMLVars']\n"
              "1f8b080000000000000b G\n" + std::string(ZVWinApp::GetProductName()) + "\n");
}

// Each case damages a fresh copy at the storage level, writes it and opens it again. Damage to the
// part list refuses the whole file; damage inside a part lets the file open and refuses only that
// part.
TEST_F(DesignFileTest, DamagedFilesAndPartsAreRefusedByNameAndNothingOpens) {
    struct Case {
        const char* what;
        std::function<void(ZVDesignFileDoc&)> damage;  // applied to a copy, which is then saved
        bool fileRefused;                              // else the part is refused
    };
    const std::vector<Case> cases = {
        {"model stream not gzip data",
         [](ZVDesignFileDoc& f) {
             // The gzip header takes bytes 0 to 9, so bytes 12 and 20 lie in the compressed data:
             // the stream still looks like gzip and fails only while it is unpacked.
             auto s = PartStorage(f, "P1").FindStream("Database");
             s->bytes[12] ^= 0xFF;
             s->bytes[20] ^= 0xFF;
         },
         false},
        {"model stream cut short",
         [](ZVDesignFileDoc& f) {
             // Half of the stream keeps a valid start but loses the end of the data together with
             // the checksum and length that close a gzip stream.
             auto s = PartStorage(f, "P1").FindStream("Database");
             s->bytes.resize(s->bytes.size() / 2);
         },
         false},
        {"model stream missing", [](ZVDesignFileDoc& f) { ASSERT_TRUE(PartStorage(f, "P1").Remove("Database").ok()); },
         false},
        {"record of a later version",
         [](ZVDesignFileDoc& f) { PartStorage(f, "P1").FindStream("Contents")->bytes[4] = 99; }, false},
        {"record missing", [](ZVDesignFileDoc& f) { ASSERT_TRUE(PartStorage(f, "P1").Remove("Contents").ok()); },
         false},
        {"part list of another version",
         [](ZVDesignFileDoc& f) { f.File().Root().FindStream("Contents")->bytes[0] = 5; }, true},
        {"part list counts more names than it holds",
         [](ZVDesignFileDoc& f) { f.File().Root().FindStream("Contents")->bytes[4] = 40; }, true},
    };
    // Made once and only copied from, so the damage of one case cannot reach the next.
    const std::string good = MakeFile("good.zvd", {"P1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("bad.zvd");
        // The cases share one file name, so the copy must be allowed to replace the damaged file
        // of the case before.
        std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
        {
            // The block closes the document after the damage is written; the open below would
            // otherwise meet its lock.
            auto f = ZVDesignFileDoc::OnOpenDocument(path);
            ASSERT_TRUE(f.ok());
            // An ASSERT inside a damage function returns from that function only. The loop body
            // goes on, with the test already marked as failed.
            c.damage(**f);
            // Saves the compound file itself rather than the document, so the damaged bytes go out
            // as they are and no part is written anew over them.
            ASSERT_TRUE((*f)->File().Save().ok());
        }
        // Read after the damage: the file to be left untouched is the damaged one, not the good
        // one.
        const std::vector<uint8_t> before = ZVScratchFolder::ReadBytes(path);
        auto f = ZVDesignFileDoc::OnOpenDocument(path);
        if (c.fileRefused) {
            ASSERT_FALSE(f.ok());
            EXPECT_NE(f.error().message.find(path), std::string::npos) << f.error().message;
        } else {
            ASSERT_TRUE(f.ok());
            auto part = (*f)->OnOpenPart("P1");
            ASSERT_FALSE(part.ok());
            EXPECT_NE(part.error().message.find("P1"), std::string::npos) << part.error().message;
            // A part's error must name both the part and the file, since the part name alone, such
            // as P1, can occur in many files.
            EXPECT_NE(part.error().message.find(path), std::string::npos) << part.error().message;
            EXPECT_EQ((*f)->GetPart("P1"), nullptr) << "nothing half-opened";
        }
        EXPECT_EQ(ZVScratchFolder::ReadBytes(path), before) << "the file is untouched";
    }
}

// Three kinds of foreign content: nothing at all, a text shorter than any header, and a block long
// enough for a compound file header that has only the first byte of its signature, 0xD0, right. A
// missing file must be named in the error as well.
TEST_F(DesignFileTest, ForeignFilesAreRefusedNamingTheFile) {
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, std::vector<uint8_t>(4096, 0xD0)}) {
        ZVScratchFolder::WriteBytes(Path("foreign.zvd"), bytes);
        auto f = ZVDesignFileDoc::OnOpenDocument(Path("foreign.zvd"));
        ASSERT_FALSE(f.ok());
        EXPECT_NE(f.error().message.find(Path("foreign.zvd")), std::string::npos) << f.error().message;
    }
    auto missing = ZVDesignFileDoc::OnOpenDocument(Path("nowhere.zvd"));
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("nowhere.zvd"), std::string::npos);
}

// The failure is provoked while the document holds an edit. The file must keep its bytes and the
// document its modified state, so that the edit can still be saved later.
TEST_F(DesignFileTest, AFailedSaveKeepsThePreviousFile) {
    const std::string path = MakeFile("keep.zvd", {"P1"});
    const std::vector<uint8_t> before = ZVScratchFolder::ReadBytes(path);
    auto f = ZVDesignFileDoc::OnOpenDocument(path);
    ASSERT_TRUE(f.ok());
    auto part = (*f)->OnOpenPart("P1");
    ASSERT_TRUE(part.ok());
    AddLines(**part, 3, 1, 1000.0);
    // A stream still being written makes the compound file refuse to write.
    OLECompressFile writer;
    // The writer stays open across the save below; its stream sits inside the part's storage,
    // which is what makes the compound file refuse.
    ASSERT_TRUE(writer.CreateStream(PartStorage(**f, "P1"), "Busy", true).ok());
    EXPECT_FALSE((*f)->Save().ok());
    EXPECT_EQ(ZVScratchFolder::ReadBytes(path), before);
    // Were the flag cleared by the failed save, the document would pass for saved while the new
    // lines existed only in memory.
    EXPECT_TRUE((*f)->IsModified());
    ASSERT_TRUE(writer.Close().ok());
    EXPECT_TRUE((*f)->Save().ok()) << "the same file saves once the writer is done";
    // Different bytes show that the second save really wrote, and that the equality above was not
    // due to an edit that changes nothing.
    EXPECT_NE(ZVScratchFolder::ReadBytes(path), before);
}

// A part whose compressed stream runs to megabytes: the first save grows the stream as the
// compressor writes it, a save after makes its room from the stream stored before. Both must
// store the same bytes for the same content, and the file must open with that content.
TEST_F(DesignFileTest, ALargePartSavedAgainStoresTheSameStreamAndReopens) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Big", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    ZVStore& store = (*part)->GetGDoc(false);
    ZVLevel* level = (*part)->GetDatabase()->query_level(nullptr).front();
    // The fixed seed repeats the same coordinates on each run, so a failure can be reproduced.
    std::mt19937_64 random(11);  // coordinates that compress little
    std::uniform_real_distribution<double> coord(-1000.0, 1000.0);
    // Six random doubles a line are 48 bytes, so 80,000 lines bring 3,840,000 bytes of
    // coordinates. That alone is below the 4 MiB (4,194,304 bytes) asked for further down; the
    // rest of what is stored for each line has to make up the difference, so lowering the count
    // can fail that check.
    for (int i = 0; i < 80'000; ++i)
        level->add_entity(store.create<ZVLine>(nullptr, ZVEntityAttrib(),
                                               ZVCoord(coord(random), coord(random), coord(random)),
                                               ZVCoord(coord(random), coord(random), coord(random))));
    (*part)->NoteState();
    ASSERT_TRUE(file->SaveAs(Path("big.zvd")).ok());
    // A copy, not a reference: the save that follows replaces the bytes of this stream.
    const std::vector<uint8_t> first = PartStorage(*file, "Big").FindStream("Database")->bytes;
    // Guards the test itself: with a smaller stream the comparisons below could pass without the
    // large path ever being used.
    ASSERT_GT(first.size(), std::size_t{4} << 20) << "the stream should take the large path";
    (*part)->SetModifiedFlag(true);
    // Just the modified flag was set and no object changed, so this save has a part to write whose
    // content equals that of the first save.
    ASSERT_TRUE(file->Save().ok());
    EXPECT_TRUE(PartStorage(*file, "Big").FindStream("Database")->bytes == first);
    const std::string want = Describe(**part);
    file.reset();

    auto again = OpenFile(Path("big.zvd"));
    ASSERT_TRUE(again);
    // Before the reopen the comparison was between streams in memory; here the bytes have been
    // through the disk.
    EXPECT_TRUE(PartStorage(*again, "Big").FindStream("Database")->bytes == first);
    auto reopened = again->OnOpenPart("Big");
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    EXPECT_EQ(Describe(**reopened), want);
}

// Two saves that must fail for different reasons, each told in its message: a file opened without
// write access, and one removed from the folder while it was open.
TEST_F(DesignFileTest, ReadOnlyAndVanishedFilesSayWhyTheyCannotBeSaved) {
    const std::string path = MakeFile("ro.zvd", {"P1"});
    auto ro = OpenFile(path, false);
    ASSERT_TRUE(ro);
    EXPECT_TRUE(ro->IsReadOnly());
    auto saved = ro->Save();
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().message.find("read-only"), std::string::npos);
    // The read-only document is closed before the same path is opened for writing.
    ro.reset();

    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    // Removing a file that is open is allowed on POSIX systems; the document goes on with its
    // content in memory, which is why it can still be saved elsewhere.
    std::filesystem::remove(path);
    saved = f->Save();
    ASSERT_FALSE(saved.ok());
    EXPECT_NE(saved.error().message.find("no longer there"), std::string::npos);
    EXPECT_TRUE(f->SaveAs(Path("moved.zvd")).ok()) << "saving it under a name still works";
}

TEST_F(DesignFileTest, PartNamesStayStorageNamesAndRenamesMoveToTheEnd) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    for (const std::string& bad : std::vector<std::string>{"", "a/b", "..\\up", "c:x", "bang!", std::string(32, 'n')})
        EXPECT_FALSE(file->OnOpenPart(bad, ZVDesignFileDoc::OpenOrCreate).ok()) << bad;
    for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(file->OnOpenPart(name, ZVDesignFileDoc::OpenOrCreate).ok());
    // The new name comes first and the old one second. The result is 0 when done, -1 when the new
    // name is taken or not allowed, and -2 when there is no part of the old name. Here "b"
    // collides with the existing "B".
    EXPECT_EQ(file->OnRenamePart("b", "A"), -1) << "taken, case-blind";
    EXPECT_EQ(file->OnRenamePart("x/y", "A"), -1);
    EXPECT_EQ(file->OnRenamePart("Z", "Q"), -2);
    // A, B, C becomes B, C, Z: the entry leaves the front and is appended under its new name.
    EXPECT_EQ(file->OnRenamePart("Z", "A"), 0);
    EXPECT_EQ(file->GetPartsList(), (std::vector<std::string>{"B", "C", "Z"}));
    EXPECT_EQ(file->OnDeletePart("C"), 0);
    // The part went with the first delete, so a second one finds nothing and says so.
    EXPECT_EQ(file->OnDeletePart("C"), -1);
    ASSERT_TRUE(file->SaveAs(Path("names.zvd")).ok());
    file.reset();  // the open file holds its lock
    auto again = ZVDesignFileDoc::OnOpenDocument(Path("names.zvd"));
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_EQ((*again)->GetPartsList(), (std::vector<std::string>{"B", "Z"}));
    EXPECT_TRUE((*again)->OnOpenPart("Z").ok());
    // The old name must be gone from the file too, not just from the list.
    EXPECT_FALSE((*again)->OnOpenPart("A").ok());
}

// A delete or rename of a stored part is written to the file at once: a file that was clean is
// clean afterwards, and a reopen finds the change. Where the change could not reach the file (no
// read-only file) or something else is still unsaved, the file stays modified.
TEST_F(DesignFileTest, APartsListChangeWrittenAtOnceLeavesTheFileAsCleanAsItWas) {
    // One delete or rename of P2 under given conditions. `modifiedAfter` is the state of the open
    // document after it, `onDisk` the list that a later open finds without any save in between.
    struct Case {
        const char* name;
        bool rename;
        bool editOther;  // an open part with unsaved changes
        bool readOnly;
        bool modifiedAfter;
        std::vector<std::string> onDisk;
    };
    // A rename appends Q, so P1, P2, P3 becomes P1, P3, Q. Beside an edited part the list change
    // still reaches the disk while the document stays modified for the edit. In a read-only file
    // nothing reaches the disk, so all three names remain there.
    const std::vector<Case> cases = {
        {"delete in a clean file", false, false, false, false, {"P1", "P3"}},
        {"rename in a clean file", true, false, false, false, {"P1", "P3", "Q"}},
        {"delete beside an edited part", false, true, false, true, {"P1", "P3"}},
        {"rename beside an edited part", true, true, false, true, {"P1", "P3", "Q"}},
        {"delete in a read-only file", false, false, true, true, {"P1", "P2", "P3"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile("list" + std::to_string(++n) + ".zvd", {"P1", "P2", "P3"});
        {
            auto f = OpenFile(path, !c.readOnly);
            ASSERT_TRUE(f);
            // The start must be clean, or a modified state found afterwards would prove nothing
            // about the delete or rename.
            ASSERT_FALSE(f->IsModified());
            // P1 is edited because the change below concerns P2: the unsaved lines belong to a
            // part that the delete or rename does not touch.
            if (c.editOther) {
                auto other = f->OnOpenPart("P1");
                ASSERT_TRUE(other.ok());
                AddLines(**other, 1, 1, 10.0);
            }
            ASSERT_EQ(c.rename ? f->OnRenamePart("Q", "P2") : f->OnDeletePart("P2"), 0);
            EXPECT_EQ(f->IsModified(), c.modifiedAfter);
        }
        // The document was closed without a save, so any difference in this list was written by
        // the delete or rename itself.
        auto again = OpenFile(path, false);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetPartsList(), c.onDisk);
    }
}

// A new part that was never saved is named in the list that a delete or rename writes at once;
// the file reopens whole all the same, every part it lists opens, and the new part's first save
// lists it with its storage.
TEST_F(DesignFileTest, ANewPartNotYetSavedLeavesNoNameThatCannotOpen) {
    // `listed` is what the reopened file must show: without a later save the new part is gone with
    // the document, with one it appears in its place.
    struct Case {
        const char* name;
        bool rename;
        bool saveNewPart;  // the file is saved after the change
        std::vector<std::string> listed;
    };
    // With the new part the list is P1, P2, P3, New. Renaming P2 to Q takes it out and appends it,
    // giving P1, P3, New, Q; deleting it gives P1, P3, New. Where the new part is discarded, the
    // same lists lose New.
    const std::vector<Case> cases = {
        {"delete, the new part discarded", false, false, {"P1", "P3"}},
        {"rename, the new part discarded", true, false, {"P1", "P3", "Q"}},
        {"delete, the new part saved later", false, true, {"P1", "P3", "New"}},
        {"rename, the new part saved later", true, true, {"P1", "P3", "New", "Q"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = MakeFile("unsaved" + std::to_string(++n) + ".zvd", {"P1", "P2", "P3"});
        // Descriptions by part name, declared outside the block because they are compared after
        // the document and its parts are gone.
        std::map<std::string, std::string> models;
        {
            auto f = OpenFile(path);
            ASSERT_TRUE(f);
            // All stored parts are open when the list changes, so the change has to work beside
            // parts held in memory.
            for (const char* name : {"P1", "P2", "P3"}) models[name] = Describe(**f->OnOpenPart(name));
            auto fresh = f->OnOpenPart("New", ZVDesignFileDoc::OpenOrCreate);
            ASSERT_TRUE(fresh.ok());
            AddLines(**fresh, 3, 1, 50.0);
            models["New"] = Describe(**fresh);
            // This writes the file while "New" has no stored content yet, the moment at which a
            // name without a part behind it could get to disk.
            ASSERT_EQ(c.rename ? f->OnRenamePart("Q", "P2") : f->OnDeletePart("P2"), 0);
            if (c.saveNewPart) {
                ASSERT_TRUE(f->Save().ok());
            }
        }
        // A rename changes the name only, so Q must show the model that P2 had.
        if (c.rename) models["Q"] = models["P2"];
        auto again = OpenFile(path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetPartsList(), c.listed);
        for (const std::string& name : c.listed) {
            // Being listed is not enough: each name has to open, with the model noted before the
            // change.
            auto part = again->OnOpenPart(name);
            ASSERT_TRUE(part.ok()) << name << ": " << part.error().message;
            EXPECT_EQ(Describe(**part), models[name]) << name;
        }
    }
}

// A list that names a part without storage (as files written by earlier builds can) opens with
// that name left out and said, and the next save writes the list without it.
TEST_F(DesignFileTest, AListedPartWithoutStorageIsLeftOutAndTheOthersOpen) {
    const std::string path = MakeFile("ghost.zvd", {"P1", "P2"});
    {
        auto f = OpenFile(path);
        ASSERT_TRUE(f);
        // The list is written straight into the stream, past the document, which keeps its own
        // list. "Ghost" stands first, so the parts after it must still be found once it is
        // dropped.
        f->File().Root().FindStream("Contents")->bytes = ZVDesignFileContents::Write({"Ghost", "P1", "P2"});
        ASSERT_TRUE(f->File().Save().ok());
    }
    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetPartsList(), (std::vector<std::string>{"P1", "P2"}));
    // One warning for one missing part; the parts that do open add none.
    ASSERT_EQ(f->Warnings().size(), 1u);
    EXPECT_NE(f->Warnings()[0].find("\"Ghost\""), std::string::npos) << f->Warnings()[0];
    for (const char* name : {"P1", "P2"}) EXPECT_TRUE(f->OnOpenPart(name).ok()) << name;
    // No part was changed, yet this save must write the corrected list; the reopen below shows it
    // by having no warning left.
    ASSERT_TRUE(f->Save().ok());
    f.reset();
    auto again = OpenFile(path);
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->Warnings().empty());
    EXPECT_EQ(again->GetPartsList(), (std::vector<std::string>{"P1", "P2"}));
}

// Puts elements into a part's storage behind the document's back and saves. A storage the save
// knows nothing of must stay, while in "Solids" only the stream that belongs to an existing entity
// may remain.
TEST_F(DesignFileTest, UnknownElementsStayAndStaleSolidStreamsGo) {
    const std::string path = MakeFile("solids.zvd", {"P1"});
    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    auto part = f->OnOpenPart("P1");
    ASSERT_TRUE(part.ok());
    // The number of an entity that really is in the part, which makes one of the stream names
    // below a valid one.
    const unsigned long liveId = (*part)->GetDatabase()->GetNextEntity(nullptr)->GetID();
    ZVStorage& storage = PartStorage(*f, "P1");
    // The second argument lets the storage be created, as the part has none of this name.
    auto embedding = storage.OpenStorage("Embedding 7", true);
    ASSERT_TRUE(embedding.ok());
    ASSERT_TRUE((*embedding)->CreateStream("CONTENTS").ok());
    auto solids = storage.OpenStorage("Solids", true);
    ASSERT_TRUE(solids.ok());
    // Three names: one with the number of a live entity, one with a number that no entity of this
    // small part has, and one with no number at all. Just the first is to survive the save.
    for (const std::string& name : {"Sol" + std::to_string(liveId), std::string("Sol999999"), std::string("Solx")})
        ASSERT_TRUE((*solids)->CreateStream(name).ok());
    ASSERT_TRUE(f->Save().ok());
    f.reset();

    auto again = OpenFile(path);
    ASSERT_TRUE(again);
    ZVStorage& stored = PartStorage(*again, "P1");
    EXPECT_TRUE(stored.FindStorage("Embedding 7")) << "elements a save does not know are kept";
    // The names are collected into a list, so the comparison shows both a stale stream left behind
    // and a live one lost.
    std::vector<std::string> left;
    for (const auto& e : stored.FindStorage("Solids")->Children()) left.push_back(e.name);
    EXPECT_EQ(left, (std::vector<std::string>{"Sol" + std::to_string(liveId)}));
}

// Turns a current part into one of version 29 by editing its record, then saves it twice: with the
// answer No the file must keep its bytes, with Yes the part is written in the current version.
TEST_F(DesignFileTest, SavingAPartOfAnOlderFormatOverItsFileAsksFirst) {
    const std::string path = MakeFile("old.zvd", {"P1"});
    {
        // Version 29 holds no colour 74; otherwise its record reads like the current one.
        auto f = OpenFile(path);
        ASSERT_TRUE(f);
        std::vector<uint8_t>& record = PartStorage(*f, "P1").FindStream("Contents")->bytes;
        // The record starts with a four-byte count of embedded objects, zero here, so the version
        // begins at byte 4.
        record[4] = 29;
        // Takes out bytes 278 to 281, the end being exclusive: the four bytes of the one colour
        // that the older version lacks. With the new version number alone, the fields after them
        // would be read four bytes off.
        record.erase(record.begin() + 278, record.begin() + 282);
        // Written at the storage level, so the document neither asks about the version nor brings
        // the record up to date.
        ASSERT_TRUE(f->File().Save().ok());
    }
    const std::vector<uint8_t> before = ZVScratchFolder::ReadBytes(path);
    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    auto part = f->OnOpenPart("P1");
    ASSERT_TRUE(part.ok()) << part.error().message;
    // Loading keeps the version that was read; it is by this number that the part is still known
    // as an older one when it is saved.
    EXPECT_EQ((*part)->Record().contentsVersion, 29);

    // The question is put during the save, so its answer has to be queued before.
    boxes->QueueAnswer(ZVID::No);
    auto refused = f->Save();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, 13);
    EXPECT_EQ(ZVScratchFolder::ReadBytes(path), before);

    boxes->QueueAnswer(ZVID::Yes);
    ASSERT_TRUE(f->Save().ok());
    // Two questions for two saves: the refusal is not remembered, and the second save asks anew.
    EXPECT_EQ(boxes->Shown().size(), 2u);
    f.reset();
    auto again = OpenFile(path);
    ASSERT_TRUE(again);
    auto reread = again->OnOpenPart("P1");
    ASSERT_TRUE(reread.ok());
    // The number changes with the save that was agreed to, from 29 to 34.
    EXPECT_EQ((*reread)->Record().contentsVersion, 34);
    EXPECT_TRUE(again->Save().ok());
    EXPECT_EQ(boxes->Shown().size(), 2u) << "a current part saves without asking";
}

// Builds a part record with two embedded objects byte by byte, then follows it through a load, an
// edit and a save. The list and the objects' own streams must come back unchanged, though the part
// around them was written anew.
TEST_F(DesignFileTest, EmbeddedObjectsOfAFileOpenAndAreSavedBackUnchanged) {
    const std::string path = MakeFile("items.zvd", {"P1"});
    // Two items as a compound file holds them: the class in full before the first, a reference
    // to it before the second; each item's object in its own "Embedding " + number storage.
    std::vector<uint8_t> items;
    // Appends the lowest n bytes of v, the lowest first: le(4711, 4), with 4711 being 0x1267, adds
    // 67 12 00 00.
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) items.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // The number of items, in the four bytes where a record without items has zero.
    le(2, 4);
    // The tag 0xFFFF announces a class given in full: its schema number 1, the length of its name,
    // 10, and then the ten letters without a terminator.
    le(0xFFFF, 2), le(1, 2), le(10, 2);
    for (char c : std::string("ZVCntrItem")) items.push_back(static_cast<uint8_t>(c));
    // The entity's number, width and height come first; the fifth value, 3, is the item number and
    // leads to the storage "Embedding 3". One item takes 30 bytes after its class.
    le(4711, 4), le(300, 4), le(100, 4), le(256, 4), le(3, 4), le(0, 4), le(1, 2), le(1, 4);
    // The high bit marks a reference to a class already given and the 1 says which, so the name is
    // not repeated for the second item.
    le(0x8001, 2);
    le(4712, 4), le(200, 4), le(200, 4), le(256, 4), le(5, 4), le(0, 4), le(0, 2), le(4, 4);
    // Stands for the content of an object; the design file carries these bytes along, so they need
    // not form a valid one.
    const std::vector<uint8_t> object = {0xD0, 0xCF, 1, 2, 3};
    {
        auto f = OpenFile(path);
        ASSERT_TRUE(f);
        ZVStorage& part = PartStorage(*f, "P1");
        std::vector<uint8_t>& contents = part.FindStream("Contents")->bytes;
        // The count of zero has to go before the list is put in its place, since the list brings
        // its own count; left in, it would shift the version and all that follows by four bytes.
        contents.erase(contents.begin(), contents.begin() + 4);
        contents.insert(contents.begin(), items.begin(), items.end());
        for (const char* name : {"Embedding 3", "Embedding 5"}) {
            auto embedding = part.OpenStorage(name, true);
            ASSERT_TRUE(embedding.ok());
            auto stream = (*embedding)->CreateStream("CONTENTS");
            ASSERT_TRUE(stream.ok());
            (*stream)->bytes = object;
        }
        // The part was never opened in this document, so the save keeps the stored bytes as they
        // were changed here.
        ASSERT_TRUE(f->Save().ok());
    }
    {
        auto f = OpenFile(path);
        ASSERT_TRUE(f);
        auto part = f->OnOpenPart("P1");
        ASSERT_TRUE(part.ok()) << part.error().message;
        const auto& read = (*part)->Record().oleItems;
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].entityId, 4711u);
        EXPECT_EQ(read[0].width, 300);
        EXPECT_EQ(read[0].height, 100);
        EXPECT_EQ(read[1].itemNumber, 5u);
        EXPECT_NE(ZVPartDump::Record((*part)->Record()).find("embedded objects 2\n  item 3 entity 4711 300 x 100\n"),
                  std::string::npos);
        // An edit, so that the save has to write the part from memory and with it the item list
        // that was read.
        AddLines(**part, 3, 1);
        ASSERT_TRUE(f->Save().ok());
    }
    auto f = OpenFile(path);
    ASSERT_TRUE(f);
    ZVStorage& part = PartStorage(*f, "P1");
    const std::vector<uint8_t>& contents = part.FindStream("Contents")->bytes;
    // Must come before the comparison, which takes as many bytes as the list has, 82, from the
    // start of the record and would run past the end of a shorter one.
    ASSERT_GE(contents.size(), items.size());
    EXPECT_EQ(std::vector<uint8_t>(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(items.size())), items);
    for (const char* name : {"Embedding 3", "Embedding 5"}) {
        auto embedding = part.FindStorage(name);
        ASSERT_TRUE(embedding) << name;
        ASSERT_TRUE(embedding->FindStream("CONTENTS")) << name;
        EXPECT_EQ(embedding->FindStream("CONTENTS")->bytes, object) << name;
    }
    auto reopened = f->OnOpenPart("P1");
    ASSERT_TRUE(reopened.ok()) << reopened.error().message;
    EXPECT_EQ((*reopened)->Record().oleItems.size(), 2u);
    // Closed so that its lock does not stand in the way of reading the same file as a template.
    f.reset();

    // A new part from this file as a template gets no storages of the items: it must not list them.
    auto fresh = ZVDesignFileDoc::OnNewDocument();
    auto made = fresh->OnNewTemplate(path);
    ASSERT_TRUE(made.ok()) << made.error().message;
    EXPECT_TRUE((*made)->Record().oleItems.empty());
    // The items are left out, but not silently: one warning tells how many there were.
    ASSERT_EQ(fresh->Warnings().size(), 1u);
    EXPECT_NE(fresh->Warnings().front().find("2 embedded objects"), std::string::npos) << fresh->Warnings().front();
}

// Checks the preview picture from two sides: an outside reader confirms its place and layout in
// the file, and the program's own reader gives the pixels, which must show more than an empty
// background.
TEST_F(DesignFileTest, ASaveStoresAPreviewOfThePartThatAnIndependentReaderSees) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("P1", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    AddLines(**part, 6, 2);
    const std::string path = Path("preview.zvd");
    ASSERT_TRUE(file->SaveAs(path).ok());
    EXPECT_EQ((*part)->GetDatabase()->GetSegmentKey(false), 0) << "drawing the preview leaves no display behind";
    file.reset();

    // Property 17 of the summary is the thumbnail. Eight bytes of tag and format precede the
    // 40-byte bitmap header, so width and height are at 12 to 19 and the bits per pixel at 22. In
    // all that is 8 + 40 + 128 * 128 * 3 = 49200 bytes.
    const std::string script =
        "import olefile,sys\n"
        "v=olefile.OleFileIO(sys.argv[1]).getproperties('\\x05SummaryInformation')[17]\n"
        "print(len(v), v[:8].hex(), v[12:20].hex(), v[22:24].hex())\n";
    // Clipboard tag -1 and the bitmap format 8, then 128 x -128 pixels (the top row first) of 24 bits.
    EXPECT_EQ(RunIndependentReader(script, dir.Path(), "preview", path), "49200 ffffffff08000000 8000000080ffffff 1800\n");

    auto again = OpenFile(path);
    ASSERT_TRUE(again);
    auto dib = ZVDocProperties::ReadThumbnail(&again->File().Root());
    ASSERT_TRUE(dib.ok() && dib->has_value());
    const std::vector<uint8_t>& bytes = **dib;
    // Eight bytes fewer than the stored property, 49192, as the tag and the format are not part of
    // the bitmap.
    ASSERT_EQ(bytes.size(), 40u + 128 * 128 * 3);
    // Counts the pixels that differ from the first one, taken as background. Steps of three bytes
    // stay on pixel borders over the whole picture: a row is 128 * 3 = 384 bytes, a multiple of
    // four, and so has no padding.
    size_t unlike = 0;
    for (size_t i = 40; i < bytes.size(); i += 3)
        unlike += !std::equal(bytes.begin() + 40, bytes.begin() + 43, bytes.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_GT(unlike, 50u) << "the lines of the part are drawn";
}

TEST_F(DesignFileTest, APartTellsItsObjectsTheDesignFilesPathAsItIsNow) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    // The same reference is asked before and after each save, so a path copied when the part was
    // opened would show up as stale.
    const ZVDocumentContext& context = **part;
    EXPECT_EQ(context.GetDesignFilePath(), "") << "never saved";
    ASSERT_TRUE(file->SaveAs(Path("first.zvd")).ok());
    EXPECT_EQ(context.GetDesignFilePath(), Path("first.zvd"));
    ASSERT_TRUE(file->SaveAs(Path("second.zvd")).ok());
    EXPECT_EQ(context.GetDesignFilePath(), Path("second.zvd"));
    // A part made on its own has no file to ask and must answer with an empty path. The temporary
    // lives until the end of the statement, long enough for the call.
    EXPECT_EQ(static_cast<const ZVDocumentContext&>(ZVPartDoc()).GetDesignFilePath(), "")
        << "a part outside a design file";
}

// A note that shows the text of a file, named by a path relative to the design file. Both the path
// it resolves to and the path told when the file is missing are checked.
TEST_F(DesignFileTest, AFileNotesRelativePathLeadsFromTheDesignFilesFolder) {
    auto file = ZVDesignFileDoc::OnNewDocument();
    auto part = file->OnOpenPart("Bracket", ZVDesignFileDoc::OpenOrCreate);
    ASSERT_TRUE(part.ok());
    AddLines(**part, 1, 1);
    // Saved before the note is made, because until then the design file has no folder from which a
    // relative path could lead.
    ASSERT_TRUE(file->SaveAs(Path("d.zvd")).ok());
    // The text ends in two line breaks, which the shown text below must not have.
    ZVScratchFolder::WriteFile(Path("notes/n.txt"), "Bore 10 H7\n\n");
    ZVNoteAttrib a;
    a.fileNote = true;
    auto* note = (*part)->GetGDoc().create<ZVNote>(nullptr, a, ZVMatrix(), zv_string("notes/n.txt"), nullptr, nullptr);
    (*part)->GetDatabase()->query_level(nullptr).front()->add_entity(note);
    // The expected path is normalised in the same way, so that links or dots in the path of the
    // temporary folder make no difference.
    EXPECT_EQ(note->ResolvedFilePath(), std::filesystem::weakly_canonical(Path("notes/n.txt")).string());
    EXPECT_EQ(static_cast<std::string>(note->GetShownText()), "Bore 10 H7");

    // The report names the file where it was looked for.
    note->SetText("notes/../gone.txt");
    // The path climbs out of "notes" again, so the file looked for is gone.txt beside the design
    // file. Normalising works for it although it does not exist.
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find(std::filesystem::weakly_canonical(Path("gone.txt")).string()),
              std::string::npos)
        << boxes->Shown()[0].text;
    // A file that cannot be read does not blank the note: the text read last stays visible.
    EXPECT_EQ(static_cast<std::string>(note->GetShownText()), "Bore 10 H7") << "kept";
}
