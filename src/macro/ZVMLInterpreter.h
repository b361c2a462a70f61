#pragma once
// Runs macro files: the statement layer over the calculator's expression engine. It carries out
// declarations, assignments, control flow (IF, GOTO and labels, EXIT, ABORT) and the statements
// that entities and document settings export, replaying them into one part document. It shows no
// user interface itself: the input statements GETSTR, GETINT, GETDBL, GET3DBL, GETMENU, GETCUR,
// PAUSE, GETPOS and GETENT wait in the program's prompts (ZVMacroInput, which the program registers
// at start-up), and without them take their answers from the run's answers.
//
// Statements: the engine's declarations ("INT n = 3", "DOUBLE a[0]", "HLEVEL h", "CLEAR a, b"),
// "ARRAY a[n] = { ... }", assignments, "%name" part variables; IF (cond) with one statement on
// the same or the next line, GOTO label ("label:" alone on a line), EXIT, ABORT; LINE, POINT,
// CIRCLE, ARC, CONIC, POLYLINE, SPLINE, NURBSCTRLPNTS, MATRIXA, LEVEL, COMPOSITE, ADDCOMPOSITE,
// LASTENT, NoteState, the SET forms of the system values, the input statements, and the view
// statements (PANUP, ZOOM, DBLSCL, HALF, AUTO, SCALE, WINDOW, ROTATEUP and its siblings,
// SET DISPVIEW, SETDISPVIEW, SAVEDISPVIEW; see ZVMLInterpreterViews.cpp), the MASK statements
// that rebuild the user's selection mask (ZVMLInterpreterMasks.cpp), and the statements of
// positions and moves (ZVMLInterpreterPositions.cpp): LOCATIONCOORD loc, x, y, z (a location's
// point into variables or array elements), WORLDTOCPLANE x, y, z (in place), MOVEENT id, dx, dy, dz
// (an entity's recorded drag move) and the smart cursor's SET POSSNAP... and SET SELTOGGLE lines,
// which a program without the smart cursor notes and passes over. Keywords match
// in any case; a line ending in a backslash goes on in the next. Frame codes: 1 (or none) world,
// 9 the last MATRIXA, 0 the active construction plane.
//
// Input statements set the registers: @error 0 when a value was taken, else the event that ended
// the prompt (13 back up, 14 escape, ...; a PAUSE accepted is 0); @nread the count of values read;
// GET3DBL leaves its values in @dbldat, GETCUR in its three variables and @dbldat, GETMENU the
// chosen item in @key. GETPOS "prompt", method [, location] leaves the point in @dbldat and
// @xworld, @yworld, @zworld (@xinput ... as input handling flattens it) and the HLOCATION refers
// to the location made; GETENT "prompt", entity, instance [, five numbers 0 or 1] gives the
// numbers back to the entity prompt as its selection flags and sets its HENTITY and HDRAWINST,
// the last entity, @selsnum and @selpval. A variable keeps its value when no value was taken.
//
// Answers: those given in the options, then the answers file's, read as an input script in its
// answers form (app/commands/ZVInputScript.h). With the program's prompts registered and no main frame in
// charge, the run gets a frame of its own whose prompts the answers play as a user would (typed
// fields, buttons, clicks); answers that run out while a prompt waits, or a step that cannot be
// carried out, stop the run naming the statement and the answers' line. Without the prompts, the
// plain answer lines are used in order: a number (GETINT, GETDBL, GETMENU), three numbers
// separated by commas (GET3DBL, GETPOS and GETCUR: x, y, z; GETPOS's location is then a plain one
// at the point), or a text (GETSTR takes the whole line); an empty line (or "accept") takes the
// statement's default; "ESCAPE" ends the prompt as the Escape key does (@error 14, the variables
// keep their values, the run goes on); PAUSE waits for nobody. GETENT takes the picked entity's
// ID, optionally followed by the segment and parameter of the pick ("12, 1, 0.5"). GENSEL
// "prompt", count, six numbers 0 or 1 runs the part's general selection with the flags the numbers
// give back (0x1 set, 0x10 set, 0x4 clear, -, 0x100 set, 0x2 clear): the selection becomes the
// run's current selection (Selection) and its size goes into the count variable; @error 0, else
// the ending event and the count keeps its value. Without the program's selection GENSEL stops the
// run; so does an input statement when no answer is left.
//
// Bounds, whatever the text: files are read only up to `maxFileBytes`, a logical line (after
// backslash continuations) may hold at most `maxLineBytes`, an array at most `maxArrayElements`,
// and expression nesting is bounded by the engine. A run has budgets: `maxSteps` statements (GOTO
// loops), `maxEntities` entities made, `maxVariableBytes` held by the variables and arrays it
// declares and fills, and `maxSeconds` of wall time. The statement that would go over a budget
// stops the run ("stopped: ... (the entity budget)") and is taken back; so is one that runs out
// of memory. A "<module>name" reference is refused; the interpreter never loads code.
//
// DEFATTR names the columns that the SETATTR lines after it set (COLOR, LINETYPE, LINEWIDTH, PEN,
// FCOLOR, in any order, each once); SETATTR , v1, v2 ... sets them on every entity of the current
// selection: COLOR as the colour + 1 (as MASKCOLOR writes colours), LINETYPE, LINEWIDTH and PEN as
// the entities hold them, FCOLOR as the polyline fill colour in hexadecimal digits. A SETATTR
// whose values do not match the columns, or whose FCOLOR is no hexadecimal number, stops the run.
//
// Attributes are checked as the part holds them (colour 0 to 63, line style 1 to 4, pen 1 to 8,
// line width odd from 1 to 15; 255 or -1 inherits): another value is refused with the attribute
// code 29. What a run accepts but the user should know (a line without length) is a notice.
#include "base/ZVResult.h"
#include "core/zv_ptr_set.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ZVEntity;
class ZVPartDoc;

// The budget that stopped a run, if one did.
enum class ZVMLBudget { None, Statements, Entities, VariableMemory, Time, SystemMemory };

struct ZVMLInterpreterOptions {
    std::size_t maxSteps = 100'000'000;       // statements carried out before the run is stopped
    std::size_t maxLineBytes = 1u << 20;      // one logical line, continuations included
    std::size_t maxArrayElements = 1u << 22;  // elements of one ARRAY statement
    std::size_t maxFileBytes = 1u << 30;      // a macro or answers file larger than this is refused
    std::size_t maxEntities = 2'000'000;      // entities the run may make
    std::size_t maxVariableBytes = 1u << 30;  // bytes the run's variables and arrays may hold
    double maxSeconds = 3600;                 // wall time of the run; 0 or less: no limit
    std::string answersFile;                  // path of the answers file; empty: none
    std::vector<std::string> answers;         // answers given directly, used before the file's
    // Each statement carried out is written to the macro being recorded, as the run went (a loop
    // as often as it ran, an IF's statement when it was carried out): a macro the user runs while
    // recording replays to the same part. The undo steps the run closes write their own NoteState.
    bool record = false;
};

class ZVMLInterpreter {
public:
    using Options = ZVMLInterpreterOptions;

    // Keeps a reference to the document for its own lifetime.
    explicit ZVMLInterpreter(ZVPartDoc& doc);
    ZVMLInterpreter(ZVPartDoc& doc, Options options);
    ~ZVMLInterpreter();
    ZVMLInterpreter(const ZVMLInterpreter&) = delete;
    ZVMLInterpreter& operator=(const ZVMLInterpreter&) = delete;

    // Runs a whole macro. On an error the run stops; the part keeps what the completed statements
    // built, and the error's message reads "<file>:<line>: <reason>". EXIT and the end of the text
    // are a success; ABORT is an error.
    // Undo: the run is undone as a user ran it. NOTESTATE closes an undo step of the part holding
    // the statements since the step before; the run's end (also an error's) closes the last, so a
    // macro without NOTESTATE is one step. A statement stopped by an error or an exception takes
    // back what it began (never half an entity); an exception is told as an internal error. A run
    // begun inside an open change scope (a command's) joins that scope's step instead.
    [[nodiscard]] ZVStatus RunFile(const std::string& path);
    // `name` stands for the file name in messages.
    [[nodiscard]] ZVStatus RunText(std::string_view text, std::string_view name);

    // The last run's error: file name, 1-based line (of the statement's first line), reason. Empty
    // and 0 after a success. Line 0: the macro or answers file could not be read (the reason says
    // which and why) and nothing ran.
    const std::string& ErrorFile() const { return errorFile_; }
    int ErrorLine() const { return errorLine_; }
    const std::string& ErrorReason() const { return errorReason_; }
    // Statements the last run completed (labels, comments and blank lines do not count, nor does
    // the statement that stopped it).
    std::size_t StatementsRun() const { return statements_; }
    ZVMLBudget SpentBudget() const { return budget_; }
    // What the last run accepted but told about, each "<file>:<line>: <what>" (at most 100).
    const std::vector<std::string>& Notices() const { return notices_; }
    // The current selection: what the last GENSEL of the last run selected (empty when none did).
    const zv_ptr_set<ZVEntity>& Selection() const { return selection_; }

private:
    class Run;  // the state of one run: its lines, labels, engine and statement handlers

    // RunText for a text whose line feeds are counted already.
    ZVStatus RunLines(std::string_view text, std::string_view name, std::size_t lineFeeds);

    ZVPartDoc& doc_;
    Options options_;
    std::string errorFile_;
    int errorLine_ = 0;
    std::string errorReason_;
    std::size_t statements_ = 0;
    ZVMLBudget budget_ = ZVMLBudget::None;
    std::vector<std::string> notices_;
    zv_ptr_set<ZVEntity> selection_;
    bool selected_ = false;  // a GENSEL of this run made the selection
};
