#pragma once
// The mesh commands that take their shape from picked curves: a generator swept along a path, a
// patch of three or four curves, and a mesh between two curves by count or by arc length. Each
// computes a grid of points, shows it and, when the user confirms, lays entities of the chosen
// kind along its rows and columns (ZVMesh): one undo step per mesh.
#include "core/ZVCoord.h"
#include "platform/objstore/g_array.h"

class ZVDBController;
class ZVDrawInst;
class ZVEntity;
class ZVPartDoc;
template <class T>
class zv_ptr;

class ZVMeshCommands {
public:
    static constexpr unsigned kSweep = 41154, kBetween = 41155, kThreeCurves = 41157, kFourCurves = 41159;

    // Prompts, menus and messages (catalog text ids).
    static constexpr unsigned kKindPrompt = 10106, kKindMenu = 15009, kMotionPrompt = 10109,
                              kMotionMenu = 15013;
    static constexpr unsigned kGenerator = 10122, kGenDivisions = 10117, kPath = 10126,
                              kPathDivisions = 10119;
    static constexpr unsigned kGen1 = 10123, kGen2 = 10124, kGen2Optional = 10125, kGenDivisions2 = 10118;
    static constexpr unsigned kPath1 = 10127, kPath2 = 10129, kPathDivisions2 = 10120;
    static constexpr unsigned kAlongPrompt = 10200, kAcrossPrompt = 10143, kSpacingMenu = 15010;
    static constexpr unsigned kCountPrompt = 10116, kArcPrompt = 10110, kCurve1 = 10128, kCurve2 = 10130;
    static constexpr unsigned kCreateQuestion = 10131, kAcrossQuestion = 10142;
    static constexpr unsigned kNotEntity = 10432, kCannotMake = 10528, kNoSize = 10519;

    // The largest grid a command makes; a larger one is refused with 10528, as one that cannot be
    // allocated is.
    static constexpr unsigned long long kMaxGridPoints = 20'000'000ull;

    // The database controllers of all parts answer the family's commands from now on.
    static void Install();
    static void Uninstall();

    // The handlers; true when the command ran.
    static bool OnMeshSweep(ZVDBController& controller, unsigned id);
    static bool OnMeshPatch(ZVDBController& controller, unsigned id);  // 41157 and 41159
    static bool OnMeshBetween(ZVDBController& controller, unsigned id);
};

// Shows the grid (d + 1 rows of g + 1 points) as a temporary mesh and asks 10131; on Yes makes the
// entities of `kind` on the active level with the active attributes (10528 when they cannot be
// made) and notes one undo step; on No builds nothing. The temporary mesh goes in every case.
// `recording`: whether the command writes the entities' export statements.
void PreviewAndCreateMesh(ZVPartDoc& doc, int kind, int g, int d, const g_array<ZVCoord>& grid,
                          bool withTangents, const g_array<ZVCoord>& rowStart, const g_array<ZVCoord>& rowEnd,
                          const g_array<ZVCoord>& colStart, const g_array<ZVCoord>& colEnd,
                          bool recording = false);
void PreviewAndCreateMesh(ZVPartDoc& doc, int kind, int g, int d, const g_array<ZVCoord>& grid,
                          bool recording = false);

// The mesh between two curves: the curves are the paths, the lines joining their near ends to the
// other's far ends the generators; divisions along by count (method 1) or by the first curve's
// length over the arc length (method 2), across likewise (one division without `across`).
void BuildMeshBetweenCurves(ZVPartDoc& doc, int kind, int alongMethod, int alongCount, double alongArc,
                            const zv_ptr<ZVEntity>& first, const ZVDrawInst* firstInst, double firstParam,
                            const zv_ptr<ZVEntity>& second, const ZVDrawInst* secondInst, double secondParam,
                            bool across, int acrossMethod, int acrossCount, double acrossArc,
                            bool recording = false);
