/*
 * Places notes, writes a note's text to a file and bursts file notes, all started through one
 * dispatcher that Install registers. Placing runs in two loops: the outer one makes a note from
 * the editor or a chosen file, the inner one adopts a fresh copy into the part for each position
 * prompt and gives it to a level once the position is known. Two runner slots, filled through the
 * setters, supply the editor and the file choice, so no dialog is called directly. Changes to the
 * part sit in a zv_experiment whose note_state comes after the change is complete.
 */
#include "create/symbols/ZVNoteCommands.h"

#include "app/commands/ZVCommandChain.h"
#include "app/commands/ZVDBController.h"
#include "app/commands/ZVMask.h"
#include "app/commands/ZVMissingDialog.h"
#include "app/commands/ZVTextAnim.h"
#include "app/frame/ZVMainFrameCore.h"
#include "create/detail/ZVCreateFrame.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/locations/ZVLocation.h"
#include "entities/object/zv_experiment.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVNoteFile.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVHost.h"
#include "services/ZVMacroText.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRegularFile.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVWinApp.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

int ZVNoteCommands::s_textMethod = 0;

namespace {

using zv_create::Command;
using N = ZVNoteCommands;

// The static is built at first use, so a runner can be set during the start-up of another source
// file whatever the initialisation order. It is empty until SetEditorRunner fills it.
N::EditorRunner& EditorSlot() {
    static N::EditorRunner runner;
    return runner;
}

// The same kind of slot for the file choice. While it is empty, ChooseFile can only offer files to
// read.
N::FileRunner& Files() {
    static N::FileRunner runner;
    return runner;
}

// Ids other than these two go to OnNote, which looks at the id again to tell typed, read and
// linked notes apart.
void Dispatch(ZVDBController& controller, unsigned id) {
    if (id == N::kToFile)
        (void)N::OnNoteToFile(controller);
    else if (id == N::kBurst)
        (void)N::OnBurstFileNote(controller);
    else
        (void)N::OnNote(controller, id);
}

// The folder the file choices start in: that of the part's design file.
std::string StartFolder(const ZVPartDoc& doc) {
    // A design file parts/a/b gives parts/a; an empty design path gives an empty folder.
    const std::string file = doc.GetDesignFilePath();
    return file.empty() ? std::string() : std::filesystem::path(file).parent_path().string();
}

// A registered runner comes before the host, for reading and saving alike. An empty result means
// cancelled or, when saving without a runner, that there is no way to choose; callers treat both
// the same.
std::optional<std::string> ChooseFile(ZVPartDoc& doc, bool save, unsigned titleId, unsigned id) {
    const std::string folder = StartFolder(doc);
    if (Files()) return Files()(doc, save, folder, titleId, id);
    if (save) return std::nullopt;
    return ZVHost::Get().ChooseFileToRead(folder, "txt", ZVWinApp::LoadString(N::kFilter),
                                          ZVWinApp::LoadString(titleId), id);
}

// Null when no child view is active, so callers pass on a pointer that may be null.
ZVDispView* ActiveDispView() {
    ZVPartView* view = ZVDBController::GetActiveChildView();
    return view ? view->GetDispView() : nullptr;
}

// Whether the bytes are well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& bytes) {
    // Read as unsigned, since with a signed char a byte such as 0xC3 would be negative and pass
    // for ASCII in the test below.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        std::size_t more = 0;
        // `code` gathers the payload bits and `least` is the smallest code point that needs this
        // length, which exposes overlong forms: C0 80 decodes to 0, below 0x80.
        unsigned long code = 0, least = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1, code = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2, code = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3, code = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The sequence needs more + 1 bytes. The subtraction cannot wrap because i < n here; E2
        // followed by one last byte gives 2 <= 2 and fails before anything past the end is read.
        if (n - i <= more) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // Lead bytes F5 to F7 pass the mask tests above and are refused here: F5 alone already
        // stands for 0x140000.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

// The note a file command places, from a chosen file that can be read: its text read once (41411)
// or the file linked (41412). A file that cannot be read, or whose text is not UTF-8, is named in a
// message; nothing then.
std::unique_ptr<ZVNote> NoteFromFile(ZVPartDoc& doc, unsigned id, const std::string& path) {
    // The resolved path serves only this read; the message and a linked note keep the path as it
    // was chosen.
    const ZVResult<std::string> bytes =
        ZVRegularFile::Read(ZVNoteFile::Resolve(path, doc.GetDesignFilePath()), ZVNoteFile::kMaxBytes);
    std::string reason;
    if (!bytes.ok())
        reason = bytes.error().message;
    else if (!IsUtf8(*bytes))
        reason = "its text is not UTF-8";
    if (!reason.empty()) {
        (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, N::kCannotRead, {path, reason});
        return nullptr;
    }
    const std::string read = ZVNoteFile::ShownText(*bytes);
    ZVNoteAttrib attrib;
    doc.HandleNoteAttrib(attrib, nullptr, true);
    // A linked note carries the path as its text, a read note the file's shown text. The linked
    // file is still read and checked above, so a link to an unreadable file is refused at once.
    attrib.fileNote = id == N::kFileNote;
    const std::string text = attrib.fileNote ? path : read;
    return std::make_unique<ZVNote>(attrib, 0, ZVMatrix(), text.c_str(), ActiveDispView());
}

}  // namespace

// An empty runner clears the slot again; a typed note then ends in ZVMissingDialog::Tell.
void ZVNoteCommands::SetEditorRunner(EditorRunner runner) {
    EditorSlot() = std::move(runner);
}

const ZVNoteCommands::EditorRunner& ZVNoteCommands::Editor() {
    return EditorSlot();
}

void ZVNoteCommands::SetFileRunner(FileRunner runner) {
    Files() = std::move(runner);
}

bool ZVNoteCommands::HasFileRunner() {
    return static_cast<bool>(Files());
}

// The ids must match those in Uninstall, or a handler would stay registered after it.
void ZVNoteCommands::Install() {
    zv_create::Provide({kTyped, kFromFile, kFileNote, kToFile, kBurst}, &Dispatch);
}

void ZVNoteCommands::Uninstall() {
    zv_create::Withdraw({kTyped, kFromFile, kFileNote, kToFile, kBurst});
}

// The command leaves on a cancelled editor or file choice, on an event that ends it, or when no
// level is to be had. Back-up at the position prompt leaves only the inner loop.
bool ZVNoteCommands::OnNote(ZVDBController& controller, unsigned id) {
    return zv_create::Run(controller, id, [id](Command& cmd) {
        zv_create::ResetPositionMethod(s_textMethod);
        ZVPartDoc& doc = cmd.doc;
        const std::string prompt = Command::Text(kTextPrompt);
        // Also written as the last argument of the NOTE statement: 0 typed, 1 read from a file, 2
        // linked.
        const int type = id == kFromFile ? 1 : id == kFileNote ? 2 : 0;
        // The template the editor works on lives for the whole command, so that backing up to
        // the editor offers the text typed before.
        ZVNoteAttrib attrib;
        doc.HandleNoteAttrib(attrib, nullptr, true);
        // The template holds typed text, not a path, so the flag is off whatever the attributes
        // came with.
        attrib.fileNote = false;
        const auto templ = std::make_unique<ZVNote>(attrib, 0, ZVMatrix(), "", nullptr);
        ZVLevel* chosenLevel = nullptr;
        for (;;) {
            // 1. The note to place.
            std::unique_ptr<ZVNote> toPlace;
            std::string recorded;
            if (type == 0) {
                // Cleared before each visit to the editor, so that a level chosen earlier does not
                // carry over when the runner sets none.
                chosenLevel = nullptr;
                if (!Editor()) return ZVMissingDialog::Tell(id);
                if (!Editor()(doc, *templ, chosenLevel)) return;
                toPlace = std::make_unique<ZVNote>(*templ);
                // The text ends up between double quotes in the macro, hence the escaping.
                recorded = "\n// The text for the note\nSTRING $NoteText\n$NoteText = \"" +
                           EscapeMacroString(static_cast<std::string>(templ->GetText())) + "\"\n";
            } else {
                const std::optional<std::string> path =
                    ChooseFile(doc, false, type == 1 ? kReadTitle : kLinkTitle, id);
                if (!path) return;
                toPlace = NoteFromFile(doc, id, *path);
                if (!toPlace) continue;  // the choice again
                recorded = "\n// The file name for the note\nSTRING $NoteText\n$NoteText = \"" +
                           EscapeMacroString(*path) + "\"\n";
            }
            // Written once for each note, before its positions: the NOTE statements of all its
            // copies refer to this one $NoteText.
            cmd.Write(recorded);

            // 2. Copies, one at each position given.
            for (;;) {
                // The copy is adopted before its position is known so that the drag can show it.
                // Back-up, an ending event or a retry leaves this scope without note_state.
                zv_experiment change(&doc);
                auto* copy = static_cast<ZVNote*>(doc.GetGDoc().adopt(std::make_unique<ZVNote>(*toPlace)));
                // Tested after the prompt: if it is null by then, the copy is not placed.
                const zv_ptr<ZVEntity> held(zv_ptr_base(copy, 6));
                ZVEntity& entity = *copy;
                ZVEntityAttrib own;
                entity.GetAttrib(own);
                const ZVEntityAttrib given = own;
                doc.HandleAttrib(own, &given, true);
                entity.SetAttrib(own);
                copy->OnUpdate();
                ZVTextAnim anim(copy, 0, false, true);
                g_ptr<ZVLocation> at;
                const Events r =
                    zv_create::PositionAnswer(doc.GetPos(prompt.c_str(), s_textMethod, at, "hTextLoc", &anim));
                // The drag lets go of the copy before the answer is looked at, so each exit below
                // leaves it detached.
                anim.SetData(nullptr, 0);
                if (r == EvBackup) break;
                if (ZVCommandChain::Ends(r)) {
                    ZVCommandChain::Leave(cmd.frame, id, r);
                    return;
                }
                // A result above 9, no location or a lost copy asks again with a new copy.
                if (r > 9 || !at.get() || !held.get()) continue;
                ZVMatrix plane;
                if (doc.GetActiveCPlaneMatrix(plane) != 0) plane = ZVMatrix();
                (void)copy->SetNetMatrix(plane, true);
                (void)copy->SetBaseLoc(at.get());
                copy->SetDispView(ActiveDispView());
                // The level chosen in the editor comes before the command's own. For file notes
                // chosenLevel stays null, so theirs is always the command's.
                ZVLevel* level = chosenLevel ? chosenLevel : cmd.Level();
                if (!level) return;
                level->add_entity(copy);
                // The copy is on its level before the state is noted, so the undo step holds it
                // together with its owner.
                change.note_state();
                cmd.Write("\nNOTE $NoteText,,,, hTextLoc, , , " + std::to_string(type) + "\n");
                cmd.NoteState();
            }
        }
    });
}

// An error in opening or writing returns before Commit. The shown text is written, not GetText,
// since a linked note's own text is its path.
ZVStatus ZVNoteCommands::WriteNoteText(const ZVNote& note, const std::string& path) {
    ZVReplacingFile file;
    if (ZVStatus st = file.Open(path); !st.ok()) return st;
    if (ZVStatus st = file.Write(static_cast<std::string>(note.GetShownText())); !st.ok()) return st;
    return file.Commit();
}

bool ZVNoteCommands::OnNoteToFile(ZVDBController& controller) {
    // The short form: it only reads the part, so it runs inside a command that waits, which then
    // carries on where it was.
    return controller.Run(kToFile, ZVDBController::Form::Short, ZVDBController::Changes::Nothing, [&controller] {
        ZVPartDoc* part = controller.GetPartDoc();
        ZVMainFrameCore* frame = ZVMainFrameCore::Get();
        if (!part || !frame) return;
        // This form of Run passes no Command, so one is built here; its references need the part
        // and frame checked above.
        const Command cmd{controller, *frame, *part, kToFile};
        ZVPartDoc& doc = cmd.doc;
        const std::string prompt = Command::Text(kPickPrompt);
        for (;;) {
            // 1. The note (a label is a note too).
            zv_ptr<ZVEntity> picked;
            ZVDrawInst* inst = nullptr;
            Events r;
            {
                // The block ends the mask's life with the pick, before any message or file choice
                // appears.
                ZVSystemMask notes;
                (void)notes.AddEntity(ZVMask_Note);
                (void)notes.AddEntity(static_cast<ZVMaskTypes>(10));
                (void)notes.AddEntity(static_cast<ZVMaskTypes>(61));
                r = doc.GetOneEntity(prompt.c_str(), picked, inst, 2, nullptr, nullptr, nullptr, nullptr, "Note");
            }
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(cmd.frame, kToFile, r);
                return;
            }
            if (r != 0) continue;
            const auto* note = dynamic_cast<const ZVNote*>(picked.get());
            // The mask admits further kinds by number, so the cast has the last word on what can
            // be written.
            if (!note) {
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kWrongKind, {"NoteUI", 233});
                continue;
            }
            // 2. The file, asked again after a write that failed (the old file stays whole).
            for (;;) {
                const std::optional<std::string> path = ChooseFile(doc, true, kSaveTitle, kToFile);
                // A cancelled choice and a finished write both go back to picking the next note.
                if (!path) break;
                const ZVStatus st = WriteNoteText(*note, *path);
                if (st.ok()) break;
                (void)ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError, kCannotWrite,
                                                 {*path, st.error().message});
            }
        }
    });
}

bool ZVNoteCommands::OnBurstFileNote(ZVDBController& controller) {
    return zv_create::Run(controller, kBurst, [](Command& cmd) {
        ZVPartDoc& doc = cmd.doc;
        const std::string prompt = Command::Text(kBurstPrompt);
        // Declared outside the loop, so it holds for every selection of the run.
        ZVSystemMask notes;
        (void)notes.AddEntity(ZVMask_Note);
        for (;;) {
            zv_ptr_set<ZVEntity> set;
            const Events r = doc.GenSel(prompt.c_str(), set, 0, 0);
            if (r == EvBackup) return;
            if (ZVCommandChain::Ends(r)) {
                ZVCommandChain::Leave(cmd.frame, kBurst, r);
                return;
            }
            if (r != 0) continue;
            zv_experiment change(&doc);
            bool burst = false;
            for (const zv_ptr<ZVEntity>& e : set) {
                auto* note = dynamic_cast<ZVNote*>(e.get());
                // Plain notes in the selection are passed over.
                if (!note || !note->IsFileNote()) continue;
                note->BurstFileNote();
                burst = true;
            }
            // A selection without file notes leaves no undo step; otherwise one step covers all
            // the notes burst from it.
            if (!burst) continue;
            change.note_state();
            cmd.NoteState();
        }
    });
}
