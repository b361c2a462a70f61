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

#include <string>
#include <vector>

class ZVEntity;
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

class ZVXFormDriver {
public:
    // Join kinds.
    static constexpr int kJoinLines = 1, kJoinArcs = 2, kJoinArcsReversed = -2;
    // Messages and progress texts (catalog ids).
    static constexpr unsigned kArcChangeMessage = 10917, kManualDimMessage = 12055, kDimCopyMessage = 884;
    static constexpr unsigned kCopyProgress = 10611, kMoveProgress = 10594;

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
                        const ZVMatrix* axis, std::vector<ZVEntity*>* made = nullptr);

    // The per-entity work of one matrix. A move transforms each entity, replacing one that the
    // transform distorts beyond its kind (the replacement takes its place in `set`), then updates
    // every dependant once. A copy adds each entity's copy to `copies`; the point lists, one per
    // entity of `set`, receive what each entity reports before and after. Always 0.
    static int DoXForm(ZVPartDoc* doc, ZVS::XFormCmd command, ZVS::XFormType kind, const ZVMatrix& m,
                       std::vector<ZVEntity*>& set, std::vector<ZVEntity*>* copies,
                       std::vector<std::vector<ZVCoord>>* before, std::vector<std::vector<ZVCoord>>* after);

    // Join marks of the points of one copy number: per copy, per before point, 0 join, 1 skip (an
    // earlier copy joins there already), 2 shared with later copies of the same attributes, 3 shared
    // with a later copy of other attributes.
    static std::vector<std::vector<unsigned char>> JoinMarks(const std::vector<std::vector<ZVCoord>>& points,
                                                             const std::vector<ZVJoinLook>& looks);

    // The joining entities of one copy number, on their level; 0.
    static int MakeJoinEntities(ZVDBController& controller, const std::vector<ZVEntity*>& copies, int join,
                                const ZVXFormSettings& settings,
                                const std::vector<std::vector<ZVCoord>>& before,
                                const std::vector<std::vector<ZVCoord>>& after, const ZVMatrix* axis);

    // The recording of a run: the matrices as an ARRAY named `arrayName` (16 values per copy), the
    // axis frame as `arrayName`Axis for arc joins, then the XFORM statement.
    static std::string RecordText(ZVS::XFormCmd command, ZVS::XFormType kind, int join,
                                  const std::vector<ZVMatrix>& matrices, const ZVMatrix* axis,
                                  const std::string& arrayName);
    // The XFORMOPTIONS statement of the settings in force.
    static std::string OptionsText(const ZVXFormSettings& settings);
};
