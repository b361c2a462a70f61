#pragma once
// The welding symbol command (41398), a symbol placing command: the welding symbol sheet sets up
// a template symbol (its reference lines and weld symbols); each placement asks the arrow tip, the
// bend point when the arrow is bent, the symbol's position, then any number of further leader
// tips until accept or back-up. Each symbol, and each further leader, is one undo step. The
// symbol has no macro form: the prompts record their positions and a replay places nothing.
#include "app/frame/ZVInputEvent.h"
#include "create/symbols/ZVSymbolSheetPort.h"

#include <functional>
#include <memory>

class ZVDBController;
class ZVPartDoc;
class ZVWeldingSymbol;

using ZVWeldingSheetPort = ZVSymbolSheetPort;

class ZVWeldingCommand {
public:
    static constexpr unsigned kId = 41398;
    static constexpr unsigned kTipPrompt = 10365, kBendPrompt = 10882, kPositionPrompt = 10538,
                              kMorePrompt = 10366;

    using SheetFactory = std::function<std::unique_ptr<ZVWeldingSheetPort>(ZVPartDoc&, ZVWeldingSymbol&)>;
    static void SetSheetFactory(SheetFactory factory);
    static bool HasSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnWelding(ZVDBController& controller);

    static int s_method;
};
