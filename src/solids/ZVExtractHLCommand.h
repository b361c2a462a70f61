#pragma once
// The hidden-line extraction commands: 42293 turns the selected solids into the wireframe of their
// visible lines as seen along the active construction plane's normal, 42294 into that of their
// visible and hidden lines. The sheet gives the options and each group's level and attributes;
// backing up from the selection shows it again. The curves made are one undo step; a recording
// holds the selection (its mask and GENSEL lines) and the statements of the curves made, with the
// levels that hold them.
#include "entities/solids/ZVHiddenLineExtraction.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ZVDBController;
class ZVPartDoc;

// What the sheet gives back: the options, and for each group its attributes and the level the sheet
// chose (null: the active level, as the extraction starts).
struct ZVExtractHLChoice {
    ZVHiddenLineExtraction::Options options;
    std::array<ZVHiddenLineExtraction::Target, ZVHiddenLineExtraction::kGroupCount> targets{};
};

class ZVExtractHLCommand {
public:
    static constexpr unsigned kVisible = 42293, kHidden = 42294;
    static constexpr unsigned kSelectPrompt = 3477;
    static constexpr unsigned kHiddenCaption = 888, kVisibleCaption = 889;
    // Why Extract made nothing when the user pressed Escape during the run.
    static constexpr const char* kStopped = "the user stopped the extraction";

    // The sheet, registered by the dialog layer (tests set their own): true for OK with `choice`
    // filled; `hidden` for the command that extracts hidden lines too. Without one the command
    // leaves as after Cancel.
    using SheetRunner = std::function<bool(ZVPartDoc& doc, bool hidden, ZVExtractHLChoice& choice)>;
    static void SetSheetRunner(SheetRunner runner);
    static bool HasSheetRunner();

    static void Install();
    static void Uninstall();

    static bool OnExtract(ZVDBController& controller, unsigned id);

    // Extracts `selection` in `doc` along the active construction plane's normal (the world's Z
    // without one) as one undo step, the levels of the choice left null taking the active level
    // (made when there is none). The tangent groups make nothing unless the options ask for them,
    // nor the hidden groups unless they ask for hidden lines. Returns the curves made (none for
    // solids the modeller could not take, each told with ErrorMessage); nullopt with `reason` when no
    // level could be had, or kStopped when the user stopped the run (Escape, asked once per solid):
    // then nothing is made and no state is noted.
    static std::optional<std::vector<ZVEntity*>> Extract(ZVPartDoc& doc,
                                                         const std::vector<const ZVEntity*>& selection,
                                                         const ZVExtractHLChoice& choice,
                                                         std::string* reason = nullptr);
};
