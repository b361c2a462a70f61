/*
 * Keeps a note whose text is either its own or read from a file, in which case text_ holds the
 * path and fileText_ the contents. A change of text, file flag or alignment takes a backup, reads
 * the file if the flag calls for it, then recomputes the box and updates the display, in that
 * order, since the box depends on the shown text. AddToHDB draws that text and may put a dashed
 * box in place of missing geometry, leaving a mark in the segment that IsEmpty reads back. Reading
 * a file can end with the user choosing to delete the note, so the setters stop at once after
 * g_forget.
 */
#include "entities/text/ZVNote.h"

#include "core/ZVMath.h"
#include "core/ZVMatrix.h"
#include "display/ZVFontManager.h"
#include "entities/object/ZVDoctorNode.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/structure/ZVLevel.h"
#include "entities/text/ZVNoteFile.h"
#include "entities/text/ZVTextEdit.h"
#include "entities/text/ZVTextRuns.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_stream.h"
#include "services/ZVMacroText.h"
#include "services/ZVHost.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVStdioFile.h"
#include "services/ZVSuppressErrors.h"
#include "services/ZVWinApp.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace {

namespace gfx = zv_entity_graphics;

constexpr int kEmptyBoxIndex = 15;  // user index of the segment: the empty box was drawn

}  // namespace

ZVNote::ZVNote() = default;

ZVNote::ZVNote(const ZVNoteAttrib& attrib, std::uint32_t id, const ZVMatrix& m, const char* text, ZVDispView* view)
    : zv_stored(attrib, id, m, view, nullptr, nullptr) {
    (void)text_.SetString(text);
    // Only the flag is taken over here; the file is not read, but OnAddToDocument does so when the
    // note joins a document.
    fileNote_ = attrib.fileNote;
    UpdateTextBox();
}

ZVNote::ZVNote(ZVBase* parent, const ZVNoteAttrib& attrib, const ZVMatrix& m, const zv_string& text,
               ZVLocation* base, ZVDispView* view)
    : zv_stored(parent, attrib, m, base, view), fileNote_(attrib.fileNote), text_(text) {
    // The file is read before the box is computed, because the box is measured from the shown
    // text. Errors are suppressed, so building a note never asks the user anything.
    if (fileNote_) {
        const ZVSuppressErrors quiet;
        (void)ReadTextFromFile();
    }
    UpdateTextBox();
}

void ZVNote::stream(g_stream& s) {
    ZVText::stream(s);
    s << fileNote_ << drawEmptyBox_;
    text_.stream(s);
    // The file's contents travel only in undo streams. Other streams hold just the path and the
    // flag, and the contents are read again from the file.
    if (s.kind() == g_stream::undo) fileText_.stream(s);
}

bool ZVNote::OnAddToDocument(ZVDocumentContext* doc) {
    if (!ZVText::OnAddToDocument(doc)) return false;
    // Joining a part is mostly loading it: a file gone meanwhile is no reason to stop and ask.
    const ZVSuppressErrors quiet;
    // With errors suppressed a failed read still returns true, so a note whose file is missing
    // stays in the document with the contents it has.
    if (fileNote_ && !ReadTextFromFile()) {
        g_forget(this);
        return false;
    }
    UpdateTextBox();
    return true;
}

std::string ZVNote::ResolvedFilePath() const {
    // For a file note the text is the path. It is resolved against the design file's path, or
    // against an empty one when the note is in no document.
    const std::string path = text_;
    const ZVDocumentContext* doc = GetDocumentContext();
    return ZVNoteFile::Resolve(path, doc ? doc->GetDesignFilePath() : std::string());
}

// A file that cannot be read leaves the choice to the user: look for the file (when somebody can
// choose one; the read is tried again, also after a cancelled choice), delete the note (false), or
// keep it as it is, showing what it showed. After a cancelled choice keeping it is the default, so
// that a box nobody answers ends.
bool ZVNote::ReadTextFromFile() {
    // Declared outside the loop, so that a default changed in one round still holds in the next.
    int defaultId = ZVID::OK;
    for (;;) {
        // Resolved afresh in each round, since choosing a file replaces text_.
        const std::string path = ResolvedFilePath();
        const ZVResult<std::string> read = ZVNoteFile::Read(path);
        if (read.ok()) {
            // Taken only after a successful read, so a failed one leaves neither a backup nor
            // changed contents.
            backup();
            fileText_ = *read;
            return true;
        }
        // Nobody may be asked, so the old contents stay and the caller carries on as after a good
        // read.
        if (ZVSuppressErrors::Active()) return true;
        ZVHost& host = ZVHost::Get();
        std::vector<ZVMessageBoxButton> buttons;
        // The button for looking for a file is offered only when the host can show a choice.
        // Otherwise the default moves to Ignore, as OK would name a button that is not there.
        if (host.CanChooseFiles())
            buttons.push_back({ZVID::OK, 11026});
        else
            defaultId = ZVID::Ignore;
        buttons.push_back({ZVID::Cancel, 11027});
        buttons.push_back({ZVID::Ignore, 11030});
        const int answer = ZVWinApp::DoMessageBox(ZVWinApp::FormatString(11025, {path, read.error().message}),
                                                  ZVMB::OwnButtons | ZVMB::IconWarning, buttons, defaultId);
        if (answer == ZVID::Cancel) return false;
        // Ignore, and an answer that matches no offered button, both keep the note.
        if (answer != ZVID::OK || !host.CanChooseFiles()) return true;
        const std::optional<std::string> chosen =
            host.ChooseFileToRead(path, "txt", ZVWinApp::LoadString(139), ZVWinApp::LoadString(920), 41412);
        // The chosen path becomes the note's text and the loop tries to read it. A bad choice
        // therefore brings the question up again.
        if (chosen) {
            backup_geometry();
            (void)text_.SetString(chosen->c_str());
        } else {
            defaultId = ZVID::Ignore;
        }
    }
}

// ---- text and flags

void ZVNote::SetAttrib(const ZVNoteAttrib& attrib) {
    ZVText::SetAttrib(static_cast<const ZVTextAttrib&>(attrib));
    // Kept last, because switching the flag on reads the file and may end in the note being
    // forgotten.
    SetFileNote(attrib.fileNote);
}

void ZVNote::GetAttrib(ZVNoteAttrib& attrib) const {
    ZVText::GetAttrib(static_cast<ZVTextAttrib&>(attrib));
    attrib.fileNote = fileNote_;
}

void ZVNote::GetAnchorFlags(unsigned char& horizontal, unsigned char& vertical) const {
    horizontal = GetHorAlign();
    vertical = GetVertAlign();
}

void ZVNote::SetAnchorFlags(unsigned char horizontal, unsigned char vertical) {
    // Unchanged alignments cost neither a backup nor a redraw.
    if (horizontal == GetHorAlign() && vertical == GetVertAlign()) return;
    backup_geometry();
    // The box is laid out from the alignments, so they are stored before it is recomputed.
    StoreAlignments(horizontal, vertical);
    UpdateTextBox();
    UpdateAll();
}

void ZVNote::SetText(const char* text) {
    // A null pointer compares as empty text, so passing null to an empty note changes nothing.
    if (static_cast<std::string>(text_) == (text ? text : "")) return;
    backup_geometry();
    (void)text_.SetString(text);
    // In a file note the new text is a new path, so its file is read at once. False means the user
    // chose to delete the note, and nothing of it may be used after g_forget.
    if (fileNote_ && !ReadTextFromFile()) {
        g_forget(this);
        return;
    }
    UpdateTextBox();
    UpdateAll();
}

void ZVNote::SetText(const zv_string& text) {
    if (static_cast<std::string>(text_) == static_cast<std::string>(text)) return;
    // Same steps as the overload above, but the entries are passed on as they are instead of as
    // one plain string.
    backup_geometry();
    (void)text_.SetEntries(text.GetEntries());
    if (fileNote_ && !ReadTextFromFile()) {
        g_forget(this);
        return;
    }
    UpdateTextBox();
    UpdateAll();
}

void ZVNote::SetFileNote(bool fileNote) {
    if (fileNote == fileNote_) return;
    backup_geometry();
    // Set before reading: from here on the text counts as a path, and that path is what
    // ReadTextFromFile resolves.
    fileNote_ = fileNote;
    if (fileNote_ && !ReadTextFromFile()) {
        g_forget(this);
        return;
    }
    UpdateTextBox();
    UpdateAll();
}

void ZVNote::BurstFileNote() {
    if (!fileNote_) return;
    backup();
    // The contents replace the path while the flag is cleared, so the note goes on showing the
    // same text but no longer depends on the file.
    text_ = fileText_;
    fileNote_ = false;
}

bool ZVNote::SetDrawEmptyBox(bool) {
    backup();
    drawEmptyBox_ = true;
    return true;
}

// Answers from the last drawing, not from the text: true only if AddToHDB left its mark in the
// segment. A note not drawn yet, or whose segment cannot be opened, counts as not empty.
bool ZVNote::IsEmpty() const {
    const long key = GetSegmentKey(false);
    if (key == 0) return false;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return false;
    const std::optional<ZVGUserValue> v = db.ShowUserIndex(kEmptyBoxIndex);
    db.CloseSegment();
    return v && v->AsInt() != 0;
}

ZVCoord ZVNote::GetWorldCoord() const {
    // The note's own origin, which is also the point UpdateTextBox aligns the box to.
    ZVCoord p(0, 0, 0);
    ToWorld(p);
    return p;
}

Events ZVNote::Edit(const ZVCoord&) {
    (void)ZVTextEdit::Run(ZVTextEdit::Sheet::NoteEditor, *this, static_cast<Events>(13));
    // The same event value is returned however the editor was left.
    return static_cast<Events>(13);
}

// ---- box and display

void ZVNote::UpdateTextBox() {
    // Measures the shown text, places the box by the alignments and then turns it. It must run
    // after a change to text, font, height, aspect, angle or alignment.
    ZVTextAttrib a;
    GetAttrib(a);
    ZVFontManager fm;
    double w = 0, h = 0;
    const std::vector<ZVTextRun> runs = ZVTextRuns(GetShownText());
    // The extent is in the text's unit cell, which the drawing scales by height and aspect.
    if (!runs.empty() && ZVUseTextFont(fm, a, 0.0) && fm.GetTextExtent(runs, &w, &h)) {
        // An extent of 5 by 1 with height 2 and aspect 0.5 gives a box 5 wide and 2 high. The font
        // is set up at angle 0 because the corners are turned separately below.
        w *= a.height * a.aspect;
        h *= a.height;
    }
    // An infinite or undefined extent is treated as none, which leads to the one-cell box below.
    if (!std::isfinite(w) || !std::isfinite(h)) w = h = 0;
    if (w == 0 && h == 0) {
        // With height 3 and aspect 0.8 an empty note gets a box 2.4 wide and 3 high, so it still
        // has a size.
        w = a.height * a.aspect;  // one character cell
        h = a.height;
    }
    // Alignment 0 puts the origin at the upper left corner, 1 at the middle and 2 at the right or
    // bottom edge. A box 4 by 2 with both at 1 runs from -2 to 2 and from 1 down to -1.
    double left = 0, right = w, top = 0, bottom = -h;
    if (a.horzAlign == 1) left = -w / 2, right = w / 2;
    else if (a.horzAlign == 2) left = -w, right = 0;
    if (a.vertAlign == 1) top = h / 2, bottom = -h / 2;
    else if (a.vertAlign == 2) top = h, bottom = 0;
    ZVCoord ul(left, top, 0), ur(right, top, 0), ll(left, bottom, 0), lr(right, bottom, 0);
    // Turned only after alignment, since the offsets above hold for upright text.
    if (a.angle != 0)
        for (ZVCoord* c : {&ul, &ur, &ll, &lr}) ZVMath::Rotate2DAxis(a.angle, *c);
    SetTextBox(ul, ur, ll, lr);
}

int ZVNote::AddToHDB(bool ref) {
    if (ref) return 0;
    const int result = ZVText::AddToHDB(false);
    const long key = GetSegmentKey(false);
    if (key == 0) return result;
    ZVGraphicsDB& db = gfx::DB();
    if (db.OpenSegmentByKey(key) == kZVGFailed) return result;
    // The mark of an earlier drawing is removed first, or IsEmpty would go on reporting a note
    // that has since been given text.
    db.UnsetUserIndex(kEmptyBoxIndex);
    ZVTextAttrib a;
    GetAttrib(a);
    ZVFontManager fm;
    const std::vector<ZVTextRun> runs = ZVTextRuns(GetShownText());
    if (ZVUseTextFont(fm, a, a.angle) && !runs.empty()) (void)fm.DrawTextA(runs, HPoint(0, 0, 0));
    // The test is on what the segment really holds, so text that yields no geometry gets the box
    // as well as empty text.
    if (db.ShowContents(key, "geometry, include", true).empty() && drawEmptyBox_) {
        db.SetUserIndex(kEmptyBoxIndex, ZVGUserValue::Int(1));
        ZVCoord ul, ur, ll, lr;
        GetTextBox(ul, ur, ll, lr);
        // A box without width would show as a single line, so it is widened by one cell: to the
        // right for alignment 0, to the left for 2, and by half a cell each way for 1.
        if (std::fabs(ul.x() - ur.x()) <= 1e-8) {
            const double cell = a.height * a.aspect;
            const double grow = a.horzAlign == 1 ? cell / 2 : cell;
            if (a.horzAlign != 2) ur.x(ur.x() + grow), lr.x(lr.x() + grow);
            if (a.horzAlign != 0) ul.x(ul.x() - grow), ll.x(ll.x() - grow);
        }
        // The settings below go into a subsegment, so that they do not affect the note's own
        // segment.
        db.OpenSegment("");
        db.SetVisibility("everything = off, edges = on");
        // With its faces off, the box is picked by its outline and not by its inside.
        db.SetSelectability("faces = off");
        db.SetLinePattern("- -");
        // The corners go round the box: upper left, lower left, lower right, upper right. In the
        // order GetTextBox returns them the outline would cross itself.
        db.InsertPolygon({ZVGPoint(ul.x(), ul.y(), 0), ZVGPoint(ll.x(), ll.y(), 0), ZVGPoint(lr.x(), lr.y(), 0),
                          ZVGPoint(ur.x(), ur.y(), 0)});
        db.CloseSegment();
    }
    db.CloseSegment();
    return result;
}

int ZVNote::BBox(ZVCoord& min, ZVCoord& max, const ZVMatrix* view, const ZVMatrix* extra) const {
    // Starts inside out, so that the first corner sets both limits.
    min = ZVCoord(1e10, 1e10, 1e10);
    max = ZVCoord(-1e10, -1e10, -1e10);
    ZVCoord c[4];
    GetTextBox(c[0], c[1], c[2], c[3]);
    for (ZVCoord& p : c) {
        ToWorld(p);
        // The extra matrix works on world coordinates, so it comes after ToWorld and before the
        // projection.
        if (extra) extra->Multiply(p);
        ZVMath::Project(p, view);
        ExtendBBox(p, min, max);
    }
    return 0;
}

// ---- reports and export

std::string ZVNote::GetTypeString() const { return ZVWinApp::LoadString(fileNote_ ? 345 : 308); }

int ZVNote::OnVerifyEntity(std::string& text, int& line) {
    ZVText::OnVerifyEntity(text, line);
    AddVerifyValues(text, 9021, 548, 10, GetWorldCoord(), line);
    // The report adds the file's path, not its contents.
    if (fileNote_) text += static_cast<std::string>(text_) + "\r\n";
    return 0;
}

int ZVNote::AddToTree(ZVDoctorNode* node, int item) const {
    if (!node) return 0;
    int row = item;
    // An object of a derived type gets a separate row for its note part; a plain note uses the row
    // it was given.
    if (&type() != &ZVNote::Type) row = node->InsertItem(ZVNote::Type.class_name(), item);
    ZVText::AddToTree(node, row);
    node->InsertItem("Horz Align", row, static_cast<int>(GetHorAlign()));
    node->InsertItem("Vert Align", row, static_cast<int>(GetVertAlign()));
    node->InsertItem("Is Filename", row, fileNote_ ? 1 : 0);
    const int textRow = node->InsertItem("Text", row);
    text_.AddToTree(node, textRow);
    return 0;
}

int ZVNote::Export(ZVStdioFile* file, unsigned char flag, int option) {
    ZVText::Export(file, flag, option);
    if (flag != 0 || !file) return -1;
    const ZVLevel* level = GetLevel();
    const std::string levelName = level ? level->GetZVMLLevelName() : std::string();
    // The stored text is exported, which for a file note is the path; the value 2 in the next
    // statement marks it as such. Escaping keeps quotes and the like from ending the string early.
    file->WriteString("STRING $NoteText\n$NoteText = \"" + EscapeMacroString(static_cast<std::string>(text_)) +
                      "\"\n");
    file->WriteString("NOTE $NoteText, , , , , 9, " + levelName + ", " + std::to_string(fileNote_ ? 2 : 0) +
                      ", \"" + EscapeMacroString(GetFont()) + "\", adTextAtt, anEntAtt\n\n");
    // What the statement has no field for, so that a replay gives the same note.
    file->WriteString("CLEAR hText\nHENTITY hText\nLASTENT hText\nTEXTEXTRA hText, " +
                      std::to_string(GetArrowStyle()) + ", " + FormatMacroNumber(GetArrowHeight(), 0) + ", " +
                      FormatMacroNumber(GetSupSubScale(), 0) + ", " + std::to_string(GetLeaderSide()) + "\n\n");
    return -1;
}
