#include "ui/ZVProgramStartup.h"

#include "create/geometry/ZVCreateCommands.h"
#include "doccmd/ZVDocCommands.h"
#include "modify/ZVModifyCommands.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSelectMacroInput.h"
#include "solids/ZVExtractHLCommand.h"
#include "solids/ZVLocalOps.h"
#include "ui/ZVDocumentWindows.h"
#include "verify/ZVVerifyCommands.h"
#include "xform/ZVXFormCommands.h"

namespace ZVProgramStartup {

void Install(ZVApplication& app, ZVFrameStartup& frame, ZVDocumentStartup& documents) {
    ZVDocumentWindows::Install(app, frame, documents);
    ZVSelectMacroInput::Install(app);  // the macro's input statements wait in the prompts
    ZVSelectInput::Install();          // positions, entities and picks of the parts
    ZVCreateCommands::Install();       // the geometry creation commands of the parts
    ZVXFormCommands::Install();        // the transforms and their replay
    ZVLocalOps::Install();             // the local-operation functions and their replay
    ZVExtractHLCommand::Install();     // the hidden-line extraction commands and their replay
    ZVModifyCommands::Install();       // the level commands, and the replay of their LEVELS
    ZVVerifyCommands::Install();       // the measuring commands
    ZVDocCommands::Install();          // the parts' document commands
}

}  // namespace ZVProgramStartup
