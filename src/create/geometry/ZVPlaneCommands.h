#pragma once
// The plane entity commands: a plane from picked entities (through three points, two entities,
// two lines and a position, the plane of an arc or conic, or offsets from a plane) and a plane
// through three positions. The first id of each pair builds an associative plane that follows
// what it was built from, falling back to a plain one when that cannot be made; the second a
// plain plane. Planes have no export form: the commands record their masks and undo states only.
class ZVDBController;

class ZVPlaneCommands {
public:
    static constexpr unsigned kFromEntities = 42018, kFromEntitiesPlain = 42024;
    static constexpr unsigned kThreePositions = 42019, kThreePositionsPlain = 42025;

    // Prompts and messages (catalog text ids).
    static constexpr unsigned kFirstPick = 10292, kSecondPickAfterPlane = 10712, kSecondPick = 10713;
    static constexpr unsigned kPositionPrompt = 10711, kOffsetPrompt = 10487, kCountPrompt = 4091;
    static constexpr unsigned kThirdPick = 10710, kPos1 = 10238, kPos2 = 10239, kPos3 = 10240;
    static constexpr unsigned kNoPlane = 10524, kNotAPoint = 10432;

    // The steps of the plane from entities: 1 first pick, 2 second pick, 3 position, 4 offset, 5
    // count, 6 third pick, 7 build. Which apply follows from the construction the picks chose.
    struct Construction {
        bool planeOrVectorFirst = false, lineMode = false, multipleOffsets = false, threePoints = false;
        bool entityPlane = false;
        bool firstIsCurvePlane = false;  // the first pick was an arc or conic: no second pick
    };
    static bool Applies(int step, const Construction& c);
    static int Next(int step, const Construction& c, bool forward);

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran.
    static bool OnPlaneEntities(ZVDBController& controller, unsigned id);
    static bool OnPlaneThreePositions(ZVDBController& controller, unsigned id);

    static int s_entitiesMethod;
    static int s_positionsMethod;
};
