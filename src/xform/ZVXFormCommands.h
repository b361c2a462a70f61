#pragma once
// The transform commands (translate by a vector, along a circular path, rotate about an axis,
// scale by one factor, mirror in a line; each as move, copy and join) and the replay of recorded transforms
// (XFORM, XFORMOPTIONS) through the transform driver. A command stays active after each run and repeats with
// the same selection; each run is one undo step and records GENSEL (by the selection prompt), the settings of
// a copy or join run, the matrices and XFORM.
class ZVDBController;

class ZVXFormCommands {
public:
    static constexpr unsigned kDeltaMove = 41506, kDeltaCopy = 41507, kDeltaJoin = 41508;
    static constexpr unsigned kRotateMove = 41538, kRotateCopy = 41539, kRotateJoin = 41540;
    static constexpr unsigned kArcPathMove = 41618, kArcPathCopy = 41619, kArcPathJoin = 41620;
    static constexpr unsigned kScaleMove = 41554, kScaleCopy = 41557, kScaleJoin = 41560;
    static constexpr unsigned kMirrorMove = 41570, kMirrorCopy = 41571, kMirrorJoin = 41572;
    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kSelectPrompt = 10037, kCopiesPrompt = 10144, kVectorPrompt = 10038;
    static constexpr unsigned kAnglePrompt = 10121, kJoinPrompt = 10161, kJoinMenu = 15015;
    static constexpr unsigned kFirstAxisPrompt = 10162, kSecondAxisPrompt = 10163, kSameAxisPoints = 938;
    static constexpr unsigned kReferencePrompt = 10155, kBasePrompt = 10166, kFactorPrompt = 10167;
    static constexpr unsigned kMirrorPrompt = 10177, kMirrorMenu = 15020, kMirrorPointPrompt = 10178;
    static constexpr unsigned kMirrorFirstPrompt = 10179, kMirrorSecondPrompt = 10180;
    // The document's world-coordinate flag (SET WORLD_COORD).
    static constexpr int kWorldCoordinates = 158;

    static void Install();
    static void Uninstall();

    static bool OnXFormDelta(ZVDBController& controller, unsigned id);
    static bool OnXFormRotate(ZVDBController& controller, unsigned id);
    static bool OnXFormArcPath(ZVDBController& controller, unsigned id);
    static bool OnXFormScale(ZVDBController& controller, unsigned id);
    static bool OnXFormMirror(ZVDBController& controller, unsigned id);
};
