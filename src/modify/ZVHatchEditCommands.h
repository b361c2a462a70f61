#pragma once
// The changes of annotations already in the part: edit the detail settings of the selected ones in
// the detail settings sheet (41446; OK keeps what the sheet changed as one undo step, anything else
// takes it all back; nothing replayable is recorded); give the selected ones the active detail
// settings (41449, ZVDetailUpdate); add border curves to a hatch (41459) or take them away
// (41461), the hatch filling its borders again; and give the selected hatches another pattern,
// spacing and angle through the hatch pattern dialog (41460), opened on the first one's.
// Each change is one undo step; the commands then ask again until the user leaves. The picks and
// selections record themselves; each change then records UpdateDetailEnts, HATCHBORDER or
// HATCHDATA, which a replay applies to the hatch picked and the selection made before it.
#include "app/commands/ZVHatchChoice.h"

#include <functional>
#include <string>
#include <vector>

class ZVDBController;
class ZVEntity;
class ZVHatch;
class ZVPartDoc;

class ZVHatchEditCommands {
public:
    static constexpr unsigned kEditDetail = 41446, kUpdateDetail = 41449, kAddBorder = 41459, kEdit = 41460,
                              kRemoveBorder = 41461;
    // Prompts (catalog ids).
    static constexpr unsigned kEditDetailPrompt = 10407, kUpdatePrompt = 10408, kHatchPrompt = 10409,
                              kAddPrompt = 10410, kRemovePrompt = 11071;

    static void Install();
    static void Uninstall();

    // The hatch pattern dialog on `choice`, true after OK (the window layer sets it); without one
    // the edit command changes nothing.
    using DialogRunner = std::function<bool(ZVHatchChoice& choice)>;
    static void SetDialogRunner(DialogRunner runner);
    static bool HasDialogRunner();

    // The detail settings sheet on the selected annotations, modal, inside the command's transaction:
    // true after OK (the window layer sets it); without one the command changes nothing.
    using SettingsRunner = std::function<bool(ZVPartDoc& doc, const std::vector<ZVEntity*>& selected)>;
    static void SetSettingsRunner(SettingsRunner runner);
    static bool HasSettingsRunner();

    static bool OnEditDetailSettings(ZVDBController& controller);
    static bool OnUpdateDetailEntities(ZVDBController& controller);
    static bool OnHatchBorder(ZVDBController& controller, unsigned id);
    static bool OnEditHatch(ZVDBController& controller);

    // What the dialog opens on for `hatch`: its pattern's entry (none for a file pattern), its
    // angle in degrees and its spacing.
    static ZVHatchChoice ChoiceOf(const ZVHatch& hatch);
    // The statement that gives a hatch the choice (HATCHDATA).
    static std::string DataStatement(const ZVHatchChoice& choice);
};
