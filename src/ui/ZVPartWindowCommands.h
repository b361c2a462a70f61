#pragma once
// The view commands of the active part window: the model frame's viewport layouts and tab pane,
// the viewport's rotations, the active view's zoom, pan, history and render commands, and the
// commands the part controller runs on a chosen viewport. The main window's routing offers every
// command here before its own.
#include "entities/document/ZVCmdUI.h"

class QMdiSubWindow;

namespace ZVPartWindowCommands {
// True when the active part window handled the command, or answered its state.
bool Route(QMdiSubWindow* active, unsigned id, ZVCmdCode code, ZVCmdUI* ui);
}  // namespace ZVPartWindowCommands
