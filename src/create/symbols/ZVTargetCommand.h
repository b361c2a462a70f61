#pragma once
// The point target command (41396), a symbol placing command: the point target sheet sets up a
// template target (type and diameter); each position then places a copy, dragged with the cursor
// until it is put down. Edit and Move in the sheet pick a placed target instead. Each target is one
// undo step. The description and each position (as "loc") are recorded; a point target has no
// macro form, so a replay places none.
#include "app/frame/ZVInputEvent.h"

#include <functional>
#include <memory>

class ZVDBController;
class ZVLevel;
class ZVPartDoc;
class ZVTarget;

// The sheet as the command sees it, made once for a run on the run's template target, which its
// page changes directly.
class ZVTargetSheetPort {
public:
    virtual ~ZVTargetSheetPort() = default;
    // 1 OK, 2 Cancel, 1023 Edit, 1024 Move.
    virtual int Show() = 0;
    virtual bool Repeat() const = 0;
    // The level chosen on the sheet's attribute page, or null for the active level.
    virtual ZVLevel* Level() = 0;
};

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
