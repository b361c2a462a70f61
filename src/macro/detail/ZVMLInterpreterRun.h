#pragma once
// One run of ZVMLInterpreter: the macro's statements (continuations joined), its labels, the
// expression engine and the handlers of the command statements. Defined in ZVMLInterpreter.cpp
// (lines, control flow, arguments), ZVMLInterpreterEntities.cpp (geometry, levels, composites),
// ZVMLInterpreterGeometry.cpp (the creation commands' queries and constructions),
// ZVMLInterpreterInput.cpp (input statements, settings, state), ZVMLInterpreterViews.cpp (the
// view statements), ZVMLInterpreterMasks.cpp (the MASK statements) and ZVMLInterpreterText.cpp
// (notes and leader-witness lines). Only the interpreter uses it.
#include "app/commands/ZVInputScript.h"
#include "core/ZVMatrix.h"
#include "core/zv_ptr_base.h"
#include "macro/ZVMLExpressionEngine.h"
#include "macro/ZVMLInterpreter.h"
#include "macro/ZVMLVarsEnvironment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/variables/ZVMLVars.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class ZVDrawInst;
class ZVAngularDim;
class ZVLinearDim;
class ZVBaseLinearDim;
class ZVComposite;
class ZVEntity;
class ZVGeoTol;
class ZVLevel;
class ZVLocation;
class ZVText;
class ZVMacroInput;
class ZVMLVar;
class ZVMLLocationVar;
class GAtom;
class ZVPartView;
struct ZVDimAttrib;
struct ZVEntityAttrib;
struct ZVTextAttrib;

class ZVMLInterpreter::Run {
public:
    Run(ZVMLInterpreter& owner, std::string_view name);
    // False when the run stopped on an error; the owner's error fields say why.
    // `lineFeeds`: the line feeds of the text.
    bool Execute(std::string_view text, std::size_t lineFeeds);

    struct Stop {};  // thrown by Fail, caught by Execute

private:
    struct Statement {
        std::string_view text;
        int line;  // 1-based, of the statement's first physical line
    };
    enum class Flow { Next, Jump, Exit };
    using Handler = void (Run::*)(std::string_view args);
    struct Command {
        const char* keyword;  // upper case
        Handler handler;
    };
    static const Command kCommands[];
    static const Command* FindCommand(std::string_view word);

    void Split(std::string_view text, std::size_t lineFeeds);
    void CollectLabels(std::string_view text);
    void LoadAnswers();
    Flow CarryStatement(std::size_t index, std::size_t& next);
    // "name = number" to a variable the run found before, set in place; false (nothing done) for
    // any other statement, which goes the general way. `numberAssignment` false: the text is no
    // "name = number" at all.
    bool CarryBoundAssignment(const Statement& s, std::size_t index, bool& numberAssignment);
    // After a statement's work: the memory budget, the count of statements and the recording.
    void Completed(std::string_view text);
    Flow Carry(std::size_t index, std::size_t& next);
    // `line`: the statement's compiled form, when it has one (a line of variables only).
    Flow CarryText(std::string_view text, std::size_t index, std::size_t& next,
                   const ZVMLExpressionEngine::Compiled* line = nullptr);
    // The compiled form of a statement's text, or null when it has none. `numberAssignment`
    // false: the text is known to be no "name = number".
    const ZVMLExpressionEngine::Compiled* CompiledLine(std::string_view text, bool numberAssignment = true);
    static constexpr std::size_t kNoStatement = static_cast<std::size_t>(-1);
    // `index`: the statement the line is, when it is one of its own (not an IF's).
    void EvaluateCompiledLine(const ZVMLExpressionEngine::Compiled& line, std::size_t index = kNoStatement);
    bool Redeclares(const ZVMLExpressionEngine::Compiled& line, std::size_t index);
    std::size_t redeclaredAt_ = kNoStatement;  // a declaration its CLEAR carried out
    const ZVMLExpressionEngine::Compiled* redeclaredLine_ = nullptr;  // its compiled line
    void Record(std::string_view text);  // a statement carried out, into the recording
    Flow Dispatch(std::string_view text, std::size_t index, std::size_t& next);
    void DoIf(std::string_view rest, std::size_t index, std::size_t& next, Flow& flow);
    [[noreturn]] void Fail(std::string reason);
    [[noreturn]] void Spent(ZVMLBudget budget, std::string reason);
    void Notice(std::string what);
    void Count();

    // ---- arguments of the current command
    void ReadArgs(std::string_view text, std::size_t least, std::size_t most);
    bool Given(std::size_t i) const;
    double Number(std::size_t i);
    double NumberOr(std::size_t i, double otherwise);
    int Int(std::size_t i);
    int IntOr(std::size_t i, int otherwise);
    const std::string& Text(std::size_t i);
    const std::string& Name(std::size_t i);
    const std::vector<double>& Doubles(std::size_t i);
    std::string Which(std::size_t i) const;

    // The program's global variable that a plain name gives, or null (none, or a name of another
    // kind): found once, then kept while the program's variables keep their places.
    ZVMLVar* BoundVariable(std::string_view name);
    // The variable argument i of the current statement names, the same way.
    ZVMLVar* ArgumentVariable(std::size_t i);
    struct Known;
    Known* argsFrom_ = nullptr;  // the known statement whose arguments args_ holds, if any
    struct Bound {
        std::string name;
        ZVMLVar* var = nullptr;
        std::uint64_t generation = 0;  // ZVMLVars::Generation() when found
    };
    static constexpr std::size_t kBoundSlots = 64;
    std::vector<Bound> bound_;  // by a hash of the name, one to a slot

    // ---- entities
    ZVMatrix Frame(std::size_t i);
    ZVLevel* LevelArg(std::size_t i);
    // 255 or -1: inherited; an argument left out (ActiveOr): the part's active attribute.
    ZVEntityAttrib Attributes(int colour, int style, int pen, int width);
    int ActiveOr(std::size_t i);
    void Place(ZVEntity* entity, ZVLevel* level, std::size_t groupArg);
    void PlaceInGroup(ZVEntity* entity, ZVLevel* level, int group, int sub);
    ZVEntity* EntityVar(const std::string& name);

    // ---- statements
    void DoLine(std::string_view args);
    void DoPoint(std::string_view args);
    void DoCircle(std::string_view args);
    void DoArc(std::string_view args);
    void DoConic(std::string_view args);
    void DoPolyline(std::string_view args);
    void DoSpline(std::string_view args);
    void DoNurbs(std::string_view args);
    void DoMatrix(std::string_view args);
    void DoLevel(std::string_view args);
    void DoComposite(std::string_view args);
    void DoAddComposite(std::string_view args);
    // ---- the composite commands' changes (ZVMLInterpreterComposites.cpp)
    void AddSelectionToComposite(ZVComposite& composite);
    void DoCompositeName(std::string_view args);    // COMPOSITENAME composite, "name"
    void DoRemoveComposite(std::string_view args);  // REMOVECOMPOSITE
    // ---- the baseline set commands' changes (ZVMLInterpreterBaseline.cpp)
    void DoBaseDimSet(std::string_view args);   // BASEDIMSET
    void DoMoveBaseDim(std::string_view args);  // MOVEBASEDIM
    ZVBaseLinearDim* BaselineArg(std::size_t i);
    void DoDimReattach(std::string_view args);  // DIMREATTACH (ZVMLInterpreterReattach.cpp)
    void ReattachAngular(ZVAngularDim& dim, int form);
    void ReattachOnArc(ZVLinearDim& dim);
    void DoLastEnt(std::string_view args);
    void DoNoteState(std::string_view args);
    void DoSet(std::string_view args);
    void DoGetStr(std::string_view args);
    void DoGetNumber(std::string_view args);
    void DoGet3Dbl(std::string_view args);
    void DoGetMenu(std::string_view args);
    void DoGetPos(std::string_view args);
    void DoGetCur(std::string_view args);
    void DoGetPlane(std::string_view args);
    void DoGetEnt(std::string_view args);
    // The handle variable named by argument i, of the kind asked; a missing or other variable
    // stops the run.
    template <class Var>
    Var* HandleVar(std::size_t i, const char* kind);
    // Points a location handle at a location the run made for it. The run remembers it: a
    // location no entity took in (it has no parent) goes when the run ends (ForgetHandleLocations).
    void GiveHandle(ZVMLLocationVar* handle, GAtom* location);
    // At the end of the run, inside its last undo step: forgets the locations made for handles
    // that are still alive and have no parent. A handle that refers to one reads null afterwards.
    void ForgetHandleLocations();
    // True when the statements from `from` on change nothing in the part and read no handle.
    bool NothingChangesFrom(std::size_t from) const;
    void DoGenSel(std::string_view args);
    // ---- positions, locations and moves (ZVMLInterpreterPositions.cpp)
    void DoLocationCoord(std::string_view args);
    void DoWorldToCPlane(std::string_view args);
    void DoMoveEnt(std::string_view args);
    void DoDelEnt(std::string_view args);
    void DoSelectionSetting(const std::string& keyword, std::string_view values);
    // Assigns `value` to the target written as argument `i` of `text` (a variable or an array
    // element), as an assignment statement would.
    void StoreInto(std::string_view text, std::size_t i, double value);
    void DoPause(std::string_view args);
    const std::string* NextAnswer();
    void AnswersFailed();
    // After a prompt of the registered input: a failed answers script stops the run; @error takes
    // the prompt's result. True when the prompt took a value (result 0).
    bool PromptTook(int rc);

    // ---- views
    void ViewsNamed(int number);  // fills views_: -1 every view, 0 the active one, n the n-th
    void ActiveViewOnly();
    // Runs op (views, view -> result code) on each of views_ while the program has views to move;
    // a refusal (29) stops the run with `refused` as the reason. viewportsOnly: the statement
    // belongs to model viewports, and a layout's view stops the run.
    template <class Op>
    void ApplyToViews(const Op& op, const std::string& refused, bool viewportsOnly = false);
    void DoPan(std::string_view args);
    void DoZoom(std::string_view args);
    void DoZoomBy(std::string_view args);  // DBLSCL and HALF
    void DoAuto(std::string_view args);
    void DoScale(std::string_view args);
    void DoWindow(std::string_view args);
    void DoRotate(std::string_view args);
    void DoSetDispView(std::string_view args);
    void DoSetDispViewPlane(std::string_view args);
    void DoSetCPlane(std::string_view args);
    // "<Module>function": runs a function of a loaded or registered extension module.
    void DoModuleFunction(std::string_view text);
    void DoSaveDispView(std::string_view args);
    void DoSaveCPlane(std::string_view args);
    void NumbersFrom(const std::string& answer, double* out, std::size_t count);

    // ---- geometry statements of the creation commands (ZVMLInterpreterGeometry.cpp)
    ZVCoord PointArg(std::size_t i);  // a DOUBLE array of at least 3 elements
    void StorePoint(std::size_t i, const ZVCoord& p);
    void StoreNumber(std::string_view text, std::size_t i, double value);  // finite, else the run stops
    zv_ptr<ZVEntity> EntityArg(std::size_t i);  // an HENTITY that leads to an entity
    ZVDrawInst* InstanceArg(std::size_t i);     // an HDRAWINST or nothing
    int NewMatrix(const ZVMatrix& m);           // a handle of the run
    // False for -1 or an empty argument (none); else the matrix the handle names.
    bool MatrixArg(std::size_t i, ZVMatrix& m);
    ZVMatrix CPlane() const;     // the active construction plane, the world without one
    bool Construct3D() const;    // the part's 3D construction switch
    void DoBuildWorldMatrix(std::string_view args);
    void DoGetProjectionMatrix(std::string_view args);
    void DoMatRotate(std::string_view args);
    void DoProject(std::string_view args);
    void DoVectorMultiply(std::string_view args);
    void DoCrossProd(std::string_view args);
    void DoCPlaneToWorld(std::string_view args);
    void DoRotate2DAxis(std::string_view args);
    void DoRotate2DAxisOffset(std::string_view args);
    void DoAtan3(std::string_view args);
    void DoDistance(std::string_view args);
    void DoExtendLine(std::string_view args);
    void DoEndPoints(std::string_view args);
    void DoNearPoint(std::string_view args);
    void DoEvaluateEnt(std::string_view args);
    void DoEntInfo(std::string_view args);
    void DoEntLength(std::string_view args);
    void DoAlongEnt(std::string_view args);
    void DoLineTanPerp(std::string_view args);
    void DoArcFrom2PntRad(std::string_view args);
    void DoArcTanPoint(std::string_view args);
    void DoArcThreePoints(std::string_view args);
    void DoCircle3TanPt(std::string_view args);
    void DoCircle2TanPointRad(std::string_view args);
    void DoTrimEnt(std::string_view args);
    // GET keyword, variable and UNDO / REDO [count] (ZVMLInterpreterInput.cpp)
    void DoGet(std::string_view args);
    void DoUndoRedo(std::string_view args);
    void UndoRedoPending();  // after the statement: the run's step closed, then undone or redone
    std::vector<ZVMatrix> matrices_;  // the run's matrices, handles 10 and up
    int undoPending_ = 0;             // UNDO n: -n, REDO n: n, carried out after the statement
    int outerLocks_ = 0;              // change scopes open on the part's store when the run began

    // ---- notes and leader-witness lines (ZVMLInterpreterText.cpp)
    void DoNote(std::string_view args);
    void DoLeaderWit(std::string_view args);
    void DoTextExtra(std::string_view args);
    void DoLeaderBlanks(std::string_view args);
    ZVLevel* MarkedLevel(std::size_t marker);  // the level marker 9 and the level after it
    // The note and label commands' recorded forms, and a type 1 note's text
    // (ZVMLInterpreterNotes.cpp).
    void DoNoteAt();
    std::string NoteFileText(std::size_t i);
    void DoLabelAt();                       // LABEL with a text location
    void DoAddLabelLdr(std::string_view args);  // ADDLABELLDR
    ZVLocation* CopiedLocation(std::size_t i);  // a copy of the HLOCATION's location, with a point
    ZVLocation* TextLocation(std::size_t i);    // a text location, a free point brought into the plane
    const std::vector<int>& Ints(std::size_t i);
    std::vector<int> ints_;
    void TextValues(std::size_t i, ZVTextAttrib& a);  // adTextAtt
    void EntityValues(std::size_t i, ZVTextAttrib& a, int& group, int& sub, std::uint32_t& refControl);

    // ---- dimensions (ZVMLInterpreterDims.cpp)
    void DoLinDim(std::string_view args);
    void DoAngDim(std::string_view args);
    void DoCirDim(std::string_view args);
    void DoChamfDim(std::string_view args);
    void DoBaseDim(std::string_view args);
    void DoAddBaseDim(std::string_view args);
    void DoDimExtra(std::string_view args);
    // Outside mode 2 the export forms (free dimensions) are left out, with one notice per run;
    // the statement that follows one (DIMEXTRA, and the LASTENT before it) is left out too.
    bool SkipDimension();
    void DimValues(std::size_t ints, std::size_t doubles, ZVDimAttrib& a);  // aiDimInfo, adDimInfo
    bool dimSkipped_ = false;
    bool dimNoticed_ = false;
    // ---- the dimension commands' recorded forms (ZVMLInterpreterDimCommands.cpp)
    void DoLinDimAt();
    void DoBaseDimAt();
    void DoAddBaseDimAt();
    void DoChamfDimAt();
    void DoCirDimAt();
    void DoAngDimAt();
    void DoIntersect(std::string_view args);
    bool SetCenterLineLoc(std::string_view args);  // SETENTLOC on a centre line
    void DoCenterLineAt();
    void DoGetNext(std::string_view args);
    std::size_t nextPick_ = 0;  // the next entity GETNEXT gives of the last GENSEL set
    void DoLocationOnArc(std::string_view text, int kind);  // LOCATION kinds 2 and 3
    void DoHCopy(std::string_view args);
    void DoGetAxisAngle(std::string_view args);
    // The index of the level marker 9 from field `from` on (the argument count when none).
    std::size_t LevelMarker(std::size_t from);
    ZVLocation* LocationArg(std::size_t i);      // an HLOCATION with a point
    ZVLocation* TextLocationArg(std::size_t i);  // a copy of it, or a point after it, or none
    ZVMatrix DimPlacement(double radians, ZVLocation* first, bool& threeD);

    // ---- labels and surface-texture symbols (ZVMLInterpreterLabel.cpp)
    void DoLabel(std::string_view args);
    void DoSurfaceTexture(std::string_view args);
    void DoSurfTextAddArrow(std::string_view args);
    void DoLocation(std::string_view args);  // kind 0, a fixed point (ZVMLInterpreterLocation.cpp)
    // The adTextAtt and anEntAtt arrays of argument i into the record; nothing when left out.
    void AnnotationTextValues(std::size_t i, ZVTextAttrib& a);
    void AnnotationEntityValues(std::size_t i, ZVTextAttrib& a, int& group, int& sub,
                                std::uint32_t& refControl);
    // ---- geometric tolerances (ZVMLInterpreterGeoTol.cpp)
    void DoGeoTol(std::string_view args);
    void DoSetGeoTol(std::string_view args);
    void DoSetGeoTolFrame(std::string_view args);
    void DoSetGeoTolFrameDatum(std::string_view args);
    void DoSetGeoTolLeaders(std::string_view args);
    void DoAddGeoTolLdr(std::string_view args);
    void DoSetGeoTolRefArc(std::string_view args);
    ZVGeoTol* GeoTolArg(std::size_t i);  // an HENTITY that refers to a geometric tolerance
    int IntIn(std::size_t i, int least, int most, const char* what);
    // ---- hatches (ZVMLInterpreterHatch.cpp)
    void DoXHatch(std::string_view args);
    void DoHatchExtra(std::string_view args);
    // The detail and hatch edit commands' changes (ZVMLInterpreterHatchEdit.cpp).
    void DoHatchBorder(std::string_view args);       // HATCHBORDER
    void DoHatchData(std::string_view args);         // HATCHDATA
    void DoUpdateDetailEnts(std::string_view args);  // UpdateDetailEnts

    // ---- centre lines and marks (ZVMLInterpreterCenterLine.cpp)
    void DoCenterLine(std::string_view args);

    // ---- a text drag's statements (ZVMLInterpreterTextMoves.cpp)
    void DoSetEntLoc(std::string_view args);
    void DoRemoveLeader(std::string_view args);
    void DoStackText(std::string_view args);
    ZVText* TextById(std::size_t i);  // the text whose ID argument i gives

    // ---- the part's and the design file's properties (ZVMLInterpreterProperties.cpp)
    void DoSetStdProp(std::string_view args);
    void DoModifyEnt(std::string_view args);  // ZVMLInterpreterModify.cpp
    void ModifyPointList(const zv_ptr<ZVEntity>& entity, const std::string& kind);
    void DoSetUserProp(std::string_view args);

    // ---- the application's folders, as the Paths page records them (ZVMLInterpreterPaths.cpp)
    void DoSetBaseFolder(std::string_view args);  // zv_set_support_path, zv_set_userdata_path
    void DoSetNamedFolder(std::string_view args);  // zv_set_path
    // Whether the folder `what` may move to `folder`: asked where somebody can answer (false: the
    // statement is skipped); a run without anybody stops.
    bool MayMoveLoadFolder(const std::string& what, const std::string& folder);

    // ---- the commands' options, as the Entity and Transform pages record them
    // (ZVMLInterpreterOptions.cpp): false when the keyword (upper case) is not one of them.
    bool DoCommandOption(const std::string& keyword, std::string_view values);

    // ---- the detail settings sheet's `.dim` files (ZVMLInterpreterDimFile.cpp)
    void DoDimFile(std::string_view args);  // LoadDimFile, SaveDimFile
    // ---- transforms of the current selection (ZVMLInterpreterXForm.cpp)
    void DoXForm(std::string_view args);
    void DoXFormOptions(std::string_view args);
    void DoBoxMove(std::string_view args);
    // ---- the trim and break commands' cuts (ZVMLInterpreterTrimBreak.cpp)
    void DoTrimBreak(std::string_view args);
    void DoBreakOptions(std::string_view args);
    void DoLocalOp(std::string_view args);

    // ---- selection masks (ZVMLInterpreterMasks.cpp)
    void DoMaskClear(std::string_view args);
    void DoMask(std::string_view args);  // MASKCOLOR, MASKLSTYLE, MASKLWIDTH, MASKPEN, MASKENTITY

    // ---- attributes of the current selection (ZVMLInterpreterAttribs.cpp)
    void DoDefAttr(std::string_view args);
    void DoSetAttr(std::string_view args);
    void DoLevels(std::string_view args);
    void DoPlaneSide(std::string_view args);
    std::vector<std::string> attribColumns_;  // the last DEFATTR's columns, upper case
    bool attribDefined_ = false;

    using Clock = std::chrono::steady_clock;

    ZVMLInterpreter& owner_;
    ZVPartDoc& doc_;
    std::string name_;
    ZVMLVarsEnvironment env_;
    ZVMLExpressionEngine engine_;
    std::vector<Statement> statements_;
    std::deque<std::string> joined_;  // texts of continued statements; a deque keeps them in place
    std::unordered_map<std::string_view, std::size_t> labels_;
    std::vector<ZVMLExpressionEngine::Argument> args_;
    // What a run learnt of a statement's text that came a second time (a loop's statement, or the
    // lines a recording repeats), so that it is not read again: the command it names and where its
    // arguments begin, or its compiled line; and, from its second reading on, its arguments when
    // they are literals. Texts are views into the run's text.
    struct Known {
        enum class Kind : std::uint8_t { Fresh, Command, Line, Other };
        std::string_view text;
        Kind kind = Kind::Fresh;
        const Command* command = nullptr;
        std::size_t restAt = 0;  // where the command's arguments begin
        ZVMLExpressionEngine::Compiled line;
        int reads = 0;           // argument readings so far
        // A CLEAR's: the statement that came after it last, whether that is told yet (read as a
        // line or a command) and whether it declares the CLEAR's names.
        Known* following = nullptr;
        bool told = false;
        bool redeclares = false;
        ZVMLVarsEnvironment::Redeclared redeclared;  // what the redeclaration found
        bool literal = false;    // `args` holds the arguments read
        std::vector<ZVMLExpressionEngine::Argument> args;
        // The variables the arguments name, as found at ZVMLVars::Generation() argsGeneration
        // (null: not looked for yet, or none).
        std::vector<ZVMLVar*> argVars;
        std::uint64_t argsGeneration = 0;
    };
    // The text's entry, made when the text comes the second time; null before (or when the run
    // knows as many texts as it keeps). The last text looked up is answered without a look.
    Known* Recall(std::string_view text);
    struct Seen {
        std::size_t hash = 0;     // of the text seen last in this slot
        Known* known = nullptr;   // its entry, once it has one
        bool unkept = false;      // it came again once the run kept as many texts as it keeps
    };
    std::unordered_map<std::string_view, Known> known_;
    std::vector<Seen> seen_;  // by hash: the texts seen, one to a slot
    Known* current_ = nullptr;       // the known command being carried out
    std::string_view currentRest_;   // its arguments' text, as its handler was given them
    Known* looked_ = nullptr;        // the entry of the text last looked up
    std::string_view lookedText_;
    ZVMLExpressionEngine::Compiled compiled_;  // the last compiled line that is not kept
    std::vector<double> doubles_;
    ZVInputScript answers_;  // what the options and the answers file give
    ZVMacroInput* input_ = nullptr;  // the program's prompts, when it registered them
    std::string answerText_;  // the answer taken from the program's prompts' answers
    std::vector<ZVPartView*> views_;  // the views the current view statement acts on
    std::size_t nextAnswer_ = 0;
    const char* keyword_ = "";
    int line_ = 0;
    int ifDepth_ = 0;
    bool closeStep_ = false;  // NOTESTATE ran: the undo step closes after its statement
    ZVMatrix placement_;      // the frame MATRIXA set, used by frame code 9
    zv_ptr<ZVEntity> last_;
    std::vector<std::uint64_t> handleLocations_;  // serials of the locations made for handles
    std::size_t started_ = 0;  // statements begun, for the statement budget
    std::size_t made_ = 0;     // entities made, for the entity budget
    bool timed_ = false;       // whether the run has a time budget
    Clock::time_point deadline_;
};

template <class Var>
Var* ZVMLInterpreter::Run::HandleVar(std::size_t i, const char* kind) {
    const std::string& name = Name(i);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0)
        Fail(Which(i) + ": " + name + " is not defined");
    auto* handle = dynamic_cast<Var*>(var);
    if (!handle) Fail(Which(i) + ": " + name + " is not " + kind);
    return handle;
}
