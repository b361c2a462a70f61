#pragma once
// The point target command (41396), a symbol placing command: the point target sheet sets up a
// template target (type and diameter); each position then places a copy, dragged with the cursor
// until it is put down. Edit and Move in the sheet pick a placed target instead. Each target is one
// undo step. The description and each position (as "loc") are recorded; a point target has no
// macro form, so a replay places none.
#include "app/frame/ZVInputEvent.h"
#include "create/symbols/ZVSymbolSheetPort.h"

#include <functional>
#include <memory>

class ZVDBController;
class ZVPartDoc;
class ZVTarget;

using ZVTargetSheetPort = ZVSymbolSheetPort;

class ZVTargetCommand {
public:
    static constexpr unsigned kId = 41396;
    static constexpr unsigned kPositionPrompt = 10536, kEditPrompt = 10545, kMovePrompt = 10546;

    // The sheet, registered by the dialog layer (tests set their own). It gets the template, which
    // it sets up from its stored choices. Without one the command leaves as after Cancel.
    using SheetFactory = std::function<std::unique_ptr<ZVTargetSheetPort>(ZVPartDoc&, ZVTarget&)>;
    static void SetSheetFactory(SheetFactory factory);
    static bool HasSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnPointTarget(ZVDBController& controller);

    static int s_method;  // the position method of the prompt
};
