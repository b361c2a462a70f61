// ZVMLInterpreter's run: the forms of NOTE and LABEL that the note and label commands record, which
// place the text at a location in the active construction plane, ADDLABELLDR, which gives a label a
// leader to a location, and the text of a note read from its file (type 1). A note file that
// cannot be read stops the macro, naming the file; nothing is made.
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/drawing/ZVPartView.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/settings/ZVTextAttrib.h"
#include "entities/settings/zv_string.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVNoteFile.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "platform/objstore/ZVStore.h"

#include <cmath>
#include <string>
#include <vector>

ZVLocation* ZVMLInterpreter::Run::CopiedLocation(std::size_t i) {
    auto* given = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(i, "an HLOCATION")->GetLocation());
    if (!given) Fail(Which(i) + ": " + args_[i].text + " refers to no location");
    ZVCoord p;
    if (given->GetCoord(p) != ZVLocation::Valid) Fail(Which(i) + ": the location has no point");
    const std::vector<GAtom*> copies = g_partial_deep_copy({given}, {});
    auto* copy = copies.empty() ? nullptr : dynamic_cast<ZVLocation*>(copies.front());
    if (!copy) Fail(Which(i) + ": the location cannot be copied");
    return copy;
}

// The text location of a note or a label placed by its command. A free point (a plain location) is
// where the cursor was: while the text was dragged, it followed the cursor's line of sight in the
// view down to the construction plane, and was placed there. The same happens here, in the view
// the position came from (without a view, along the plane's normal). A point taken from an
// entity is kept as it is.
ZVLocation* ZVMLInterpreter::Run::TextLocation(std::size_t i) {
    auto* given = dynamic_cast<ZVLocation*>(HandleVar<ZVMLLocationVar>(i, "an HLOCATION")->GetLocation());
    if (!given || &given->type() != &ZVLocation::Type) return CopiedLocation(i);
    ZVCoord p;
    if (given->GetCoord(p) != ZVLocation::Valid) return CopiedLocation(i);
    const ZVMatrix plane = CPlane();
    ZVCoord normal(0, 0, 1), origin(0, 0, 0);
    plane.Multiply(normal);
    plane.Multiply(origin);
    ZVCoord deeper = p - (normal - origin);
    ZVCoord cursor;
    const ZVMainFrameCore* frame = ZVMainFrameCore::Get();
    if (const ZVPartView* view = frame ? frame->GetLastWorldCoord(cursor) : nullptr) {
        ZVCoord eye = p;
        if (view->Convert(ZVPartView::Space::World, ZVPartView::Space::Viewpoint, eye)) {
            ZVCoord sight(eye.x(), eye.y(), eye.z() - 1.0);
            if (view->Convert(ZVPartView::Space::Viewpoint, ZVPartView::Space::World, sight)) deeper = sight;
        }
    }
    ZVCoord hit;
    if (ZVMath::Intersect(plane, p, deeper, hit) != 0 || !std::isfinite(hit.x()) || !std::isfinite(hit.y()) ||
        !std::isfinite(hit.z()))
        return CopiedLocation(i);
    return doc_.GetGDoc().create<ZVLocation>(hit, nullptr, nullptr);
}

std::string ZVMLInterpreter::Run::NoteFileText(std::size_t i) {
    const std::string path = Text(i);
    const ZVResult<std::string> read = ZVNoteFile::Read(ZVNoteFile::Resolve(path, doc_.GetDesignFilePath()));
    if (!read.ok()) Fail(Which(i) + ": the note's file " + path + " cannot be read: " + read.error().message);
    return *read;
}

// NOTE text, , , , text location, [9, level], type: a note as the note commands place it, in the
// active construction plane with its text at the location (TextLocation). Type 0 takes the text as it
// is, 1 the text of the file it names, 2 links the file (a file note).
void ZVMLInterpreter::Run::DoNoteAt() {
    for (std::size_t k = 1; k < 4; ++k)
        if (Given(k)) Fail(Which(k) + ": leaders are not replayed; leave it empty");
    if (args_.size() > 8) Fail(Which(8) + ": nothing is read after the note type");
    ZVLevel* level = MarkedLevel(5);
    const int type = IntOr(7, 0);
    if (type < 0 || type > 2) Fail(Which(7) + ": note type 0, 1 or 2 expected");
    const std::string body = type == 1 ? NoteFileText(0) : Text(0);
    ZVLocation* at = TextLocation(4);
    ZVNoteAttrib a;
    doc_.HandleNoteAttrib(a, nullptr, true);
    a.fileNote = type == 2;
    ZVNote* note = doc_.GetGDoc().create<ZVNote>(nullptr, a, CPlane(), zv_string(body), nullptr, nullptr);
    PlaceInGroup(note, level, 0, 0);
    (void)note->SetBaseLoc(at);
}

// LABEL text, , , , , , text location [, , 9, level]: a label as the label command places it, in the
// active construction plane with its text at the location (TextLocation); its leaders come with
// ADDLABELLDR.
void ZVMLInterpreter::Run::DoLabelAt() {
    for (std::size_t k = 1; k < 6; ++k)
        if (Given(k)) Fail(Which(k) + ": leave it empty with a text location");
    if (args_.size() > 10) Fail(Which(10) + ": nothing is read after the level");
    ZVLevel* level = MarkedLevel(8);
    const std::string body = Text(0);
    ZVLocation* at = TextLocation(6);
    ZVNoteAttrib a;
    doc_.HandleNoteAttrib(a, nullptr, true);
    a.fileNote = false;
    ZVLabel* label = doc_.GetGDoc().create<ZVLabel>(nullptr, a, CPlane(), zv_string(body), nullptr, nullptr);
    // Set once the label is in the part, so that its origin moves to the text as a placed
    // label's does.
    PlaceInGroup(label, level, 0, 0);
    (void)label->SetBaseLoc(at);
}

// ADDLABELLDR label, , , , , location: a leader of the label the handle names to a copy of the
// location.
void ZVMLInterpreter::Run::DoAddLabelLdr(std::string_view text) {
    ReadArgs(text, 6, 6);
    auto* label = dynamic_cast<ZVLabel*>(EntityArg(0).get());
    if (!label) Fail(Which(0) + ": " + args_[0].text + " refers to no label");
    for (std::size_t k = 1; k < 5; ++k)
        if (Given(k)) Fail(Which(k) + ": leave it empty");
    label->AppendLocation(CopiedLocation(5));
    label->BuildLeaders();
}
