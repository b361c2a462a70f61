#pragma once
// The balloon command (41417), a symbol placing command: the balloon sheet sets up a template
// balloon; then the leader point (unless the balloon has no leader), the balloon's position, and
// for several leaders any number of further leader points until accept or back-up. After each
// balloon the template's number steps on by "BalloonIncrement" and is kept as "BalloonText". Each
// balloon, and each further leader, is one undo step. The description and the first leader point
// (as "loc") are recorded; a balloon has no macro form, so a replay places none. A stacked balloon
// (leader type 3) asks for the text it stacks against instead, and belongs to the level even when
// that text lies in a drawing instance.
#include "app/frame/ZVInputEvent.h"
#include "create/symbols/ZVSymbolSheetPort.h"

#include <functional>
#include <memory>

class ZVBalloon;
class ZVDBController;
class ZVPartDoc;

using ZVBalloonSheetPort = ZVSymbolSheetPort;

class ZVBalloonCommand {
public:
    static constexpr unsigned kId = 41417;
    static constexpr unsigned kLeaderPrompt = 10536, kStackPrompt = 10537, kPositionPrompt = 10538,
                              kMorePrompt = 10366;

    using SheetFactory = std::function<std::unique_ptr<ZVBalloonSheetPort>(ZVPartDoc&, ZVBalloon&)>;
    static void SetSheetFactory(SheetFactory factory);
    static bool HasSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnBalloon(ZVDBController& controller);

    static int s_method;
};
