#pragma once
// The transform driver: every transform command turns its input into a list of matrices, one per
// copy, and hands it with the selected entities to RunXForm. A move transforms the selection
// itself (the first matrix); a copy adds one transformed set per matrix; a join copies and
// connects each copy to the one before it (the first to the source) by lines or by arcs about an
// axis. One run is one transaction of the part: a refusal, a cancelled prompt or an exception
// leaves the part as it was.
#include "app/commands/ZVDBController.h"
#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/object/ZVS.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class ZVDatabase;
class ZVEntity;
class ZVGroup;
class ZVPartDoc;

// What decides whether two copies may share a joining entity: their drawn colour, style, width, pen.
struct ZVJoinLook {
    int colour = 0, style = 0, width = 0, pen = 0;
    bool operator==(const ZVJoinLook&) const = default;
};

// The "XForm" settings that copy and join runs read.
struct ZVXFormSettings {
    bool useActiveLevel = true;     // copies and joining entities go to the active level
    int copyOption = 1;             // 1: copies keep their source's attributes; 0: the active ones
    int joinOption = 1;             // 1: joining entities take their copy's attributes; 0: the active ones
    int resolveAmbiguity = 0;       // 1: the user picks whose attributes a shared joining entity takes
    bool joinUseCopyOption = true;  // 1: a join's copies take attributes by copyOption, else joinOption
    int groupOption = 0;            // 0 the source's group; 1 a new sub-group per copy; 2 named groups
    bool operator==(const ZVXFormSettings&) const = default;
};

// What a helical join needs: the spline tolerance, the part of a turn per copy, the advance along
// the axis per full turn and per copy, and the two axis points.
struct ZVHelixJoin {
    double tolerance = 0.0, fraction = 0.0, pitch = 0.0, advance = 0.0;
    ZVCoord p0, p1;
};

// Builds the helical spline of one helical join from `start`: 0 with the new entity (in no level)
// in `result`.
using ZVHelixSplineMaker =
    std::function<int(ZVPartDoc* doc, double tolerance, double advance, double pitch, double fraction, int,
                      const ZVCoord& p0, const ZVCoord& p1, const ZVCoord& start, int, ZVEntity*& result)>;

class ZVXFormDriver {
public:
    // Join kinds.
    static constexpr int kJoinLines = 1, kJoinArcs = 2, kJoinArcsReversed = -2, kJoinHelices = 3;
    // Messages and progress texts (catalog ids).
    static constexpr unsigned kArcChangeMessage = 10917, kManualDimMessage = 12055, kDimCopyMessage = 884;
    static constexpr unsigned kCopyProgress = 10611, kMoveProgress = 10594;
    static constexpr unsigned kAmbiguityPrompt = 10145, kGroupNamePrompt = 11090, kGroupNameUsed = 11089,
                              kEmptyGroupName = 10302;
    static constexpr unsigned long kAmbiguityFlags = 256;
    // A move asks whether the user stopped it once per this many entities.
    static constexpr std::size_t kInterruptInterval = 4096;

    // The "XForm" settings in force: those that XFORMOPTIONS set for the next run when it did
    // (taken once), otherwise the stored ones.
    static ZVXFormSettings GetXFormSettings();
    // The settings the next run will read, without taking the one-run settings (what a command
    // records before its run).
    static ZVXFormSettings PeekXFormSettings();
    // Settings for the next copy or join run only; the stored settings stay untouched.
    static void SetNextSettings(const ZVXFormSettings& settings);

    // Moves (command 0), copies (1) or copies and joins (2) `selection` by `matrices` (the move
    // takes the first). The selection is pruned of entities that others carry along. `axis` is the
    // frame whose Z is the rotation axis for arc joins. 0 when done; 29 when refused, cancelled or
    // failed, and then nothing changed. The copies made are returned in `made` when given.
    static int RunXForm(ZVDBController& controller, ZVS::XFormCmd command, ZVS::XFormType kind,
                        std::vector<ZVEntity*>& selection, const std::vector<ZVMatrix>& matrices, int join,
                        const ZVMatrix* axis, std::vector<ZVEntity*>* made = nullptr,
                        const ZVHelixJoin* helix = nullptr);

    // The helical spline builder that helical joins use (the transform layer installs its own).
    static void SetMakeHelixSpline(ZVHelixSplineMaker maker);
    // The installed builder's result; without one the user is told and the join is skipped (29).
    static int CallMakeHelixSpline(ZVPartDoc* doc, double tolerance, double advance, double pitch,
                                   double fraction, int mode, const ZVCoord& p0, const ZVCoord& p1,
                                   const ZVCoord& start, int flags, ZVEntity*& result);

    // The per-entity work of one matrix. A move transforms each entity, replacing one that the
    // transform distorts beyond its kind (the replacement takes its place in `set`), then updates
    // every dependant once. A copy adds each entity's copy to `copies`; the point lists, one per
    // entity of `set`, receive what each entity reports before and after. 0; 29 when the user
    // stopped a move (the caller's transaction takes back what was done).
    static int DoXForm(ZVPartDoc* doc, ZVS::XFormCmd command, ZVS::XFormType kind, const ZVMatrix& m,
                       std::vector<ZVEntity*>& set, std::vector<ZVEntity*>* copies,
                       std::vector<std::vector<ZVCoord>>* before, std::vector<std::vector<ZVCoord>>* after);

    // Join marks of the points of one copy number: per copy, per before point, 0 join, 1 skip (an
    // earlier copy joins there already), 2 shared with later copies of the same attributes, 3 shared
    // with a later copy of other attributes.
    static std::vector<std::vector<unsigned char>> JoinMarks(const std::vector<std::vector<ZVCoord>>& points,
                                                             const std::vector<ZVJoinLook>& looks);

    // The joining entities of one copy number, on their level. A joining entity shared by copies of
    // other attributes asks whose attributes it takes when JoinOption and ResolveAmbiguity are set.
    // 0; otherwise the event that ended that prompt (29 for a pick that found nothing).
    static int MakeJoinEntities(ZVDBController& controller, const std::vector<ZVEntity*>& copies, int join,
                                const ZVXFormSettings& settings,
                                const std::vector<std::vector<ZVCoord>>& before,
                                const std::vector<std::vector<ZVCoord>>& after, const ZVMatrix* axis,
                                const ZVHelixJoin* helix = nullptr);

    // "GroupOption" 2: a new group name per source group for copy number `copy`, none of them in
    // use (`names` by group number). 0; 29 when the user left the prompt.
    static int AskGroupNames(const std::vector<ZVGroup*>& groups, int copy, ZVDatabase& db,
                             std::map<int, std::string>& names);

    // The recording of a run: the matrices as an ARRAY named `arrayName` (16 values per copy), the
    // axis frame as `arrayName`Axis for arc joins or the helix's 10 values (tolerance, fraction,
    // pitch, advance, both axis points) as `arrayName`Helix for helical ones, then XFORM.
    static std::string RecordText(ZVS::XFormCmd command, ZVS::XFormType kind, int join,
                                  const std::vector<ZVMatrix>& matrices, const ZVMatrix* axis,
                                  const std::string& arrayName, const ZVHelixJoin* helix = nullptr);
    // The XFORMOPTIONS statement of the settings in force.
    static std::string OptionsText(const ZVXFormSettings& settings);
};
