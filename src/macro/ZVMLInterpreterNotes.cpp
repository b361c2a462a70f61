// ZVMLInterpreter's run: the form of NOTE that the note commands record, which places the note's
// text at a location in the active construction plane, and the text of a note read from its file
// (type 1). A note file that cannot be read stops the macro, naming the file; nothing is made.
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/settings/zv_string.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVNoteFile.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <string>
#include <vector>

std::string ZVMLInterpreter::Run::NoteFileText(std::size_t i) {
    const std::string path = Text(i);
    const ZVResult<std::string> read = ZVNoteFile::Read(ZVNoteFile::Resolve(path, doc_.GetDesignFilePath()));
    if (!read.ok()) Fail(Which(i) + ": the note's file " + path + " cannot be read: " + read.error().message);
    return *read;
}

// NOTE text, , , , text location, [9, level], type: a note as the note commands place it, in the
// active construction plane with its text at a copy of the location. Type 0 takes the text as it
// is, 1 the text of the file it names, 2 links the file (a file note).
void ZVMLInterpreter::Run::DoNoteAt() {
    for (std::size_t k = 1; k < 4; ++k)
        if (Given(k)) Fail(Which(k) + ": leaders are not replayed; leave it empty");
    if (args_.size() > 8) Fail(Which(8) + ": nothing is read after the note type");
    auto* given = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(4, "an HLOCATION")->GetLocation());
    if (!given) Fail(Which(4) + ": " + args_[4].text + " refers to no location");
    ZVCoord p;
    if (given->GetCoord(p) != ZVLocation::Valid) Fail(Which(4) + ": the location has no point");
    ZVLevel* level = MarkedLevel(5);
    const int type = IntOr(7, 0);
    if (type < 0 || type > 2) Fail(Which(7) + ": note type 0, 1 or 2 expected");
    const std::string body = type == 1 ? NoteFileText(0) : Text(0);
    const std::vector<GAtom*> copies = g_partial_deep_copy({given}, {});
    auto* at = copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
    if (!at) Fail(Which(4) + ": the location cannot be copied");
    ZVNoteAttrib a;
    doc_.HandleNoteAttrib(a, nullptr, true);
    a.fileNote = type == 2;
    ZVNote* note = doc_.GetGDoc().create<ZVNote>(nullptr, a, CPlane(), zv_string(body), nullptr, nullptr);
    (void)note->SetBaseLoc(at);
    PlaceInGroup(note, level, 0, 0);
}
