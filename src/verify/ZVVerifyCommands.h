#pragma once
// The measuring and verify commands: verify an entity, verify a position, the distance between two
// positions, the distance from a position to an entity, the minimum distance between two entities,
// and the mass properties of solids. They only read the part (the mass-properties dialog may add
// the centroid and principal axes): each runs in the short restart form, so it can be started
// while another command waits for input and leaves that command's prompt in place, and shows its
// results in the data display (ZVDataDisplay), which numbers every value for the calculator.
// After a report the command asks for its first input again, until the user ends it.
#include <vector>

class ZVDBController;
class ZVEntity;
struct ZVMassProperties;

class ZVVerifyCommands {
public:
    static constexpr unsigned kVerifyEntity = 41890;
    static constexpr unsigned kDistance = 41891;
    static constexpr unsigned kVerifyPosition = 41893;
    static constexpr unsigned kDistanceToEntity = 41894;
    static constexpr unsigned kMinimumDistance = 41897;
    static constexpr unsigned kLength = 41892, kPanelArea = 41895, kPanelMoments = 41898;
    static constexpr unsigned kAngle = 41896;
    static constexpr unsigned kMassProperties = 42405;

    // The prompts and report lines (catalog text ids).
    static constexpr unsigned kEntityInsert = 357;           // the insert of the two entity prompts
    static constexpr unsigned kWorldX = 548, kPlaneX = 551;  // X, Y, Z: the next two ids
    static constexpr unsigned kDeltaX = 575, kPlaneDeltaX = 578;
    static constexpr unsigned kDifference = 581, kPlaneDistance = 582, kDistanceLine = 583;
    static constexpr unsigned kFirstPoint = 584, kSecondPoint = 585;
    static constexpr unsigned kFirstPlanePoint = 586, kSecondPlanePoint = 587;
    static constexpr unsigned kPosition = 588, kPlanePosition = 589;
    static constexpr unsigned kFirstEntityPrompt = 10006, kSecondEntityPrompt = 10007;
    static constexpr unsigned kVerifyEntityPrompt = 10041, kVerifyPositionPrompt = 10042;
    static constexpr unsigned kFirstPositionPrompt = 10044, kSecondPositionPrompt = 10045;
    static constexpr unsigned kMeasureToEntityPrompt = 10105, kMeasureFromPrompt = 10154;
    static constexpr unsigned kNoMinimumDistance = 10454;
    static constexpr unsigned kMassPrompt = 3533;
    static constexpr unsigned kFirstAnglePrompt = 10645, kSecondAnglePrompt = 10646;
    static constexpr unsigned kAngleLabel = 500, kRadians = 513;
    static constexpr unsigned kDegrees = 572, kMinutes = 573, kSeconds = 574;
    static constexpr unsigned kPlaneHeading = 570, kSpaceHeading = 571;
    static constexpr unsigned kSupplementAngle = 20435, kReflexAngle = 20436;
    static constexpr unsigned kProfilePrompt = 10422, kWidthPrompt = 10423, kReferencePrompt = 10424;
    static constexpr unsigned kOpenProfile = 10425;
    static constexpr unsigned kLengthHeading = 10411, kPlaneLength = 10412, kSpaceLength = 10413;
    static constexpr unsigned kAreaHeading = 10414, kPanelAreaLabel = 10415, kPanelWidth = 10417;
    static constexpr unsigned kMomentsHeading = 10418, kPolarMoment = 10419;
    static constexpr unsigned kCentroidX = 10904, kCentroidY = 10905, kMomentX = 10906, kReferenceX = 10907;
    static constexpr unsigned kMomentY = 10908, kReferenceY = 10909;
    // Every value is shown with this many significant digits.
    static constexpr int kDigits = 10;

    // The database controllers of all parts answer the five commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran (false when it was re-posted or had no part).
    static bool VerifyEntity(ZVDBController& controller, unsigned id);
    static bool VerifyPosition(ZVDBController& controller, unsigned id);
    static bool Distance(ZVDBController& controller, unsigned id);
    static bool DistanceToEntity(ZVDBController& controller, unsigned id);
    static bool MinimumDistance(ZVDBController& controller, unsigned id);
    // The length of the selected curves (41892), or the panel area and centroid (41895) or second
    // moments about a picked point (41898) of the profile they make, for each width entered.
    static bool PanelProperties(ZVDBController& controller, unsigned id);
    // The angle between two picked lines, vectors or planes (ZVAngleRules), in space and, without
    // a plane, in the construction plane; then the first pick again.
    static bool Angle(ZVDBController& controller, unsigned id);
    // Selects solids and shows their mass properties with the total (ZVMassPropDialog); the
    // selection prompt repeats until the user leaves. An undo step when the dialog added entities.
    static bool MassProperties(ZVDBController& controller, unsigned id);
    // One record per solid in order, each measured, and the total's record last (labelled only).
    static std::vector<ZVMassProperties> MeasureSolids(const std::vector<ZVEntity*>& solids);

    // The remembered position methods of the commands that ask for positions (kept between runs,
    // reset as every command resets its method when it starts).
    static int s_verifyPositionMethod;
    static int s_distanceMethod;
    static int s_distanceToEntityMethod;
    static int s_panelMethod;
};
