#pragma once
// The transform commands (translate by a vector, along a circular path, rotate about an axis,
// scale by one factor, mirror in a line; each as move, copy and join) and the replay of recorded transforms
// (XFORM, XFORMOPTIONS) through the transform driver. A command stays active after each run and repeats with
// the same selection; each run is one undo step and records GENSEL (by the selection prompt), the settings of
// a copy or join run, the matrices and XFORM. The box stretch repeats with a new boundary and records
// BOXMOVE.
#include "entities/object/ZVS.h"

#include <vector>

class ZVDBController;

class ZVXFormCommands {
public:
    static constexpr unsigned kDeltaMove = 41506, kDeltaCopy = 41507, kDeltaJoin = 41508;
    static constexpr unsigned kRotateMove = 41538, kRotateCopy = 41539, kRotateJoin = 41540;
    static constexpr unsigned kArcPathMove = 41618, kArcPathCopy = 41619, kArcPathJoin = 41620;
    // Scale: move, copy and join by one factor; each id + 1 along a direction, + 2 per axis.
    static constexpr unsigned kScaleMove = 41554, kScaleCopy = 41557, kScaleJoin = 41560, kScaleLast = 41562;
    static constexpr int kOneFactor = 0, kAlongDirection = 1, kPerAxis = 2;
    static constexpr unsigned kMirrorMove = 41570, kMirrorCopy = 41571, kMirrorJoin = 41572;
    static constexpr unsigned kBoxWindow = 41634, kBoxPolygon = 41635;
    static constexpr unsigned kRepositionMove = 41522, kRepositionJoin = 41524;
    static constexpr unsigned kHelixMove = 41602, kHelixJoin = 41604;
    // Project: move, copy, join by two, along the plane's normal and (id + 1) along a direction.
    static constexpr unsigned kProjectMove = 41586, kProjectLast = 41591;
    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kSelectPrompt = 10037, kCopiesPrompt = 10144, kVectorPrompt = 10038;
    static constexpr unsigned kAnglePrompt = 10121, kJoinPrompt = 10161, kJoinMenu = 15015;
    static constexpr unsigned kFirstAxisPrompt = 10162, kSecondAxisPrompt = 10163, kSameAxisPoints = 938;
    static constexpr unsigned kReferencePrompt = 10155, kBasePrompt = 10166, kFactorPrompt = 10167;
    static constexpr unsigned kMirrorPrompt = 10177, kMirrorMenu = 15020, kMirrorPointPrompt = 10178;
    static constexpr unsigned kMirrorFirstPrompt = 10179, kMirrorSecondPrompt = 10180;
    static constexpr unsigned kFromPrompt = 10155, kToPrompt = 10158;
    static constexpr unsigned kScaleDirectionPrompt = 10165, kFactorsPrompt = 10168;
    static constexpr unsigned kProjectDirectionPrompt = 10181, kProjectPlanePrompt = 10183;
    static constexpr unsigned kPitchPrompt = 10185, kSplineTolerancePrompt = 4219, kHelixJoinMenu = 15022;
    static constexpr unsigned kBoxOptionPrompt = 10186, kBoxOptionMenu = 15024, kManualDimMessage = 12055;
    // The document's world-coordinate flag (SET WORLD_COORD).
    static constexpr int kWorldCoordinates = 158;

    // The kinds a transform or a box stretch may take: every kind but drawing instances, which keep
    // their place on the sheet through their own commands.
    static std::vector<ZVMaskTypes> MovableKinds();

    static void Install();
    static void Uninstall();

    static bool OnXFormDelta(ZVDBController& controller, unsigned id);
    static bool OnXFormRotate(ZVDBController& controller, unsigned id);
    static bool OnXFormArcPath(ZVDBController& controller, unsigned id);
    static bool OnXFormScale(ZVDBController& controller, unsigned id);
    static bool OnXFormMirror(ZVDBController& controller, unsigned id);
    static bool OnXFormProject(ZVDBController& controller, unsigned id);
    static bool OnXFormReposition(ZVDBController& controller, unsigned id);
    static bool OnXFormHelix(ZVDBController& controller, unsigned id);
    // Box stretch through a window (41634) or a polygon (41635).
    static bool OnXFormBoxMove(ZVDBController& controller, unsigned id);
};
