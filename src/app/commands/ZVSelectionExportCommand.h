#pragma once
// The part's Export Selection command: asks for a macro file, then for the entities, and writes
// them with their levels (ZVSelectionExport). Backing up from the selection asks for the file
// again; a file that cannot be written is reported and the file is asked again. The file is
// written only once the selection is complete, so a command ended early leaves any file at the
// chosen path as it was.
#include <array>

class ZVDBController;

class ZVSelectionExportCommand {
public:
    static constexpr unsigned kId = 43745;
    static constexpr unsigned kFilterText = 149;
    static constexpr unsigned kPromptText = 10078;
    // The entity kinds the command's mask lets through, in the order its mask line lists them.
    static constexpr std::array<int, 25> kKinds = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 61, 11, 12,
                                                   13, 14, 15, 19, 23, 24, 25, 28, 38, 40, 32, 52};
    // The handler (short form: from a menu it comes back once with the restart step). True when
    // it ran.
    static bool Run(ZVDBController& controller, unsigned id);
};
