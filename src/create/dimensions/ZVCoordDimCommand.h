#pragma once
// The coordinate dimension command (41360), a symbol placing command: the coordinate dimension sheet
// sets up a template dimension; then an origin, and any number of dimensioned positions, each with
// its text placed by a drag. All dimensions of one origin measure from it; backing up from the next
// position asks a new origin, backing up again shows the sheet. Edit and Move in the sheet pick a
// placed coordinate dimension instead. Each dimension (with its point, when the point option makes
// one) is one undo step. Only the description is recorded: the dimension has no macro form.
#include "app/frame/ZVInputEvent.h"

#include <functional>
#include <memory>

class ZVCoordinateDim;
class ZVDBController;
class ZVLevel;
class ZVPartDoc;

// The sheet as the command sees it, made once for a run on the run's template dimension, which its
// pages change directly.
class ZVCoordDimSheetPort {
public:
    virtual ~ZVCoordDimSheetPort() = default;
    // 1 OK, 2 Cancel, 1023 Edit, 1024 Move.
    virtual int Show() = 0;
    // A point entity at every dimensioned position (and no check that the position carries one).
    virtual bool Point() const = 0;
    // The level chosen on the sheet's attribute page, or null for the active level.
    virtual ZVLevel* Level() = 0;
};

class ZVCoordDimCommand {
public:
    static constexpr unsigned kId = 41360;
    static constexpr unsigned kOriginPrompt = 10717, kPointPrompt = 10718, kTextPrompt = 10046,
                              kBadLocation = 866, kNotMade = 10527, kEditPrompt = 10870, kMovePrompt = 10871;

    // The sheet, registered by the dialog layer (tests set their own). Without one the command
    // leaves as after Cancel.
    using SheetFactory = std::function<std::unique_ptr<ZVCoordDimSheetPort>(ZVPartDoc&, ZVCoordinateDim&)>;
    static void SetSheetFactory(SheetFactory factory);
    static bool HasSheetFactory();

    static void Install();
    static void Uninstall();

    static bool OnCoordinateDimension(ZVDBController& controller, unsigned id);

    static int s_method;  // the position method of the three prompts
};
