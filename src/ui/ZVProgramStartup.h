#pragma once
// What the program installs before it starts: the document windows (with every command's dialog,
// ZVDialogRunners), the input of positions, entities and picks, and every layer's commands with
// their replay. `zolven` calls it, and so do the tests that start the program as it starts.
class ZVApplication;
class ZVDocumentStartup;
class ZVFrameStartup;

namespace ZVProgramStartup {
void Install(ZVApplication& app, ZVFrameStartup& frame, ZVDocumentStartup& documents);
}  // namespace ZVProgramStartup
