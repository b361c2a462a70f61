#pragma once
// Delete, cut, copy and paste. Delete (43648) removes each selection and asks for the next;
// delete single (43649) removes one pick and ends; both record DELENT, which deletes the current
// selection at replay. Copy (57634) and cut (57635) write the selection, relative to a base point
// on the active construction plane, into the clipboard part file (ZVPartFiles::ClipboardPath);
// cut then deletes it. Paste (57637) places the clipboard file's part at each picked point, one
// undo state per copy, and records the export statements of what each copy built, so that a
// replay needs no clipboard. Paste is offered once copy or cut ran in this run of the program.
#include "entities/object/ZVS.h"

#include <string>
#include <vector>

class ZVEntity;
class ZVPartController;
class ZVPartDoc;

class ZVClipboardCommands {
public:
    static constexpr unsigned kDelete = 43648, kDeleteOne = 43649, kCopy = 57634, kCut = 57635,
                              kPaste = 57637;
    // Prompts and messages: what to delete, the base point, the paste point, nothing selected,
    // the part file not written.
    static constexpr unsigned kDeletePrompt = 10073, kBasePrompt = 10270, kPastePrompt = 10271,
                              kNothingSelected = 3583, kNotWritten = 10484;

    static void Install();
    static void Uninstall();

    static void Delete(ZVPartController& controller, unsigned id);
    static void CopyOrCut(ZVPartController& controller, unsigned id);
    static void Paste(ZVPartController& controller, unsigned id);
    // The placement loop of paste: one copy of `source` at each picked point. The event that ended
    // it; 13 also when the copy could not be made.
    static Events PastePart(ZVPartController& controller, ZVPartDoc& source);

    // The export statements of `built` with the levels that hold them, recorded as one placement
    // (nothing while the recorder is off).
    static void RecordBuilt(ZVPartController& controller, const std::vector<ZVEntity*>& built);
    // The export text that rebuilds `built` with the levels holding them, without the closing
    // "NoteState" (the command notes its own state); empty when it cannot be written.
    static std::string BuiltText(const std::vector<ZVEntity*>& built);

    // The position methods last used at the base point and the paste point, for the run.
    static int s_copyMethod, s_pasteMethod;
};
