// ZVMLInterpreter and its run: statements, labels, control flow and argument reading.
#include "macro/ZVMLInterpreter.h"

#include "app/extensions/ZVExtensionRegistry.h"
#include "app/commands/ZVMacroInput.h"
#include "app/commands/ZVMask.h"
#include "base/ZVResultCode.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "entities/variables/ZVMLVar.h"
#include "entities/object/ZVBase.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/zv_experiment.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "macro/ZVMLPartSettings.h"
#include "macro/detail/ZVMLInterpreterRun.h"
#include "services/ZVMacroText.h"
#include "services/ZVRegularFile.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <sstream>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A nested IF is carried out by recursion; this bounds it for any text.
constexpr int kMaxIfDepth = 64;
// The time budget is checked every this many statements: a clock read per statement would cost
// more than the rest of the bookkeeping.
constexpr std::size_t kClockEvery = 64;
// Notices kept of one run; a loop that repeats one would otherwise fill memory with them.
constexpr std::size_t kMaxNotices = 100;
// Statement texts a run keeps what it learnt of; a macro of ever new texts stops adding there.
constexpr std::size_t kMaxKnownTexts = 1u << 12;
// Texts whose first sighting a run remembers at once (by their hashes, one to a slot).
constexpr std::size_t kSeenSlots = 1u << 12;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
std::string_view TrimFront(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}
std::string_view Trim(std::string_view s) {
    s = TrimFront(s);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}
bool SameWord(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 'a' + 'A') : word[i];
        if (c != upper[i]) return false;
    }
    return true;
}
bool IsComment(std::string_view s) {
    s = TrimFront(s);
    if (s.empty()) return true;
    // Every line of a file is asked: the first character rules out most at once.
    if (s.front() == '/') return s.size() >= 2 && s[1] == '/';
    if (s.front() != 'R' && s.front() != 'r') return false;
    return s.size() >= 3 && SameWord(s.substr(0, 3), "REM") && (s.size() == 3 || IsBlank(s[3]));
}
// "name:" alone on its line (a comment may follow), or ":name" as the creation commands write it.
bool LabelOf(std::string_view s, std::string_view& label) {
    s = TrimFront(s);
    if (!s.empty() && s.front() == ':') {
        s.remove_prefix(1);
        std::size_t n = 0;
        while (n < s.size() && IsWordChar(s[n])) ++n;
        if (n == 0 || (s[0] >= '0' && s[0] <= '9') || !IsComment(s.substr(n))) return false;
        label = s.substr(0, n);
        return true;
    }
    std::size_t n = 0;
    while (n < s.size() && IsWordChar(s[n])) ++n;
    if (n == 0 || (s[0] >= '0' && s[0] <= '9')) return false;
    std::string_view after = TrimFront(s.substr(n));
    if (after.empty() || after.front() != ':') return false;
    if (!IsComment(after.substr(1))) return false;
    label = s.substr(0, n);
    return true;
}

constexpr std::uint64_t kLows = 0x7f7f7f7f7f7f7f7fu, kHighs = 0x8080808080808080u;

// The high bit of each byte of `word` that is at least `n` (1 to 0x80); no byte carries into the
// next, so each answer is exact.
constexpr std::uint64_t AtLeast(std::uint64_t word, unsigned n) {
    return (((word & kLows) + (0x80u - n) * 0x0101010101010101u) | word) & kHighs;
}
// The high bit of each byte of `word` that is a control character other than white space (below
// 0x20, and not tab, line feed, vertical tab, form feed or carriage return, 9 to 13).
constexpr std::uint64_t ControlBytes(std::uint64_t word) {
    const std::uint64_t white = AtLeast(word, 0x09) & ~AtLeast(word, 0x0e);
    return ~AtLeast(word, 0x20) & ~white & kHighs;
}
// The line feeds among the eight bytes of `word`.
constexpr std::size_t LineFeeds(std::uint64_t word) {
    const std::uint64_t x = word ^ 0x0a0a0a0a0a0a0a0au;  // a line feed becomes 0
    // The high bits of the line feeds, one to a byte, summed into the top byte.
    return static_cast<std::size_t>((((~AtLeast(x, 1) & kHighs) >> 7) * 0x0101010101010101u) >> 56);
}
// Line feeds in `text`, eight bytes at a time.
std::size_t CountLineFeeds(std::string_view text) {
    std::size_t count = 0, i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        count += LineFeeds(word);
    }
    for (; i < text.size(); ++i) count += text[i] == '\n';
    return count;
}

// Reads the whole file when it is a regular file of at most `limit` bytes; otherwise says why not
// ("it does not exist", ...). Anything but a regular file (a folder, a FIFO, a device) is refused
// before it is opened, so a read never blocks. `lineFeeds`, when given, receives the line feeds of
// the text, counted as it is checked.
std::string ReadWhole(const std::string& path, std::size_t limit, std::string& out,
                      std::size_t* lineFeeds = nullptr) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (status.type() == std::filesystem::file_type::not_found) return "it does not exist";
    if (ec) return "it cannot be reached (" + ec.message() + ")";
    if (status.type() != std::filesystem::file_type::regular) return "it is not a regular file";
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > limit)
        return "it is larger than " + std::to_string(limit) + " bytes";
    // The look above names the usual faults; the open checks again what it opened, since the
    // name may stand for a FIFO by now.
    auto read = ZVRegularFile::Read(path, limit);
    if (!read.ok()) return read.error().message;
    out = std::move(*read);
    // A macro is text: a control character other than white space means a binary file (a design
    // file or a picture chosen by mistake), refused before any of it runs. Old editors end a text
    // file with Ctrl+Z, which is no part of the text.
    while (!out.empty() && out.back() == '\x1a') out.pop_back();
    // Words of eight bytes without such a byte are passed over whole; the others byte by byte.
    std::size_t i = 0, feeds = 0;
#if defined(__SSE2__)
    // Thirty-two bytes at a time where the processor compares sixteen at once; a block with such a
    // byte is left to the words and bytes below, which find it where it stands.
    const __m128i top = _mm_set1_epi8(0x1f), nine = _mm_set1_epi8(9), four = _mm_set1_epi8(4);
    const __m128i feed = _mm_set1_epi8('\n');
    const auto binary = [&](__m128i v) {
        const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, top), v);  // at most 0x1f
        const __m128i w = _mm_sub_epi8(v, nine);
        const __m128i white = _mm_cmpeq_epi8(_mm_min_epu8(w, four), w);  // 9 to 13
        return _mm_andnot_si128(white, control);
    };
    // Each byte of `counts` counts the line feeds at its place, for at most 127 blocks of two (254).
    __m128i counts = _mm_setzero_si128();
    int counted = 0;
    const auto addCounts = [&] {
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());  // two sums of eight bytes
        feeds += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
        counts = _mm_setzero_si128();
        counted = 0;
    };
    for (; i + 32 <= out.size(); i += 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out.data() + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out.data() + i + 16));
        if (_mm_movemask_epi8(_mm_or_si128(binary(a), binary(b))) != 0) break;
        // A line feed compares as -1: subtracting counts it.
        counts = _mm_sub_epi8(_mm_sub_epi8(counts, _mm_cmpeq_epi8(a, feed)), _mm_cmpeq_epi8(b, feed));
        if (++counted == 127) addCounts();
    }
    addCounts();
#endif
    while (i < out.size()) {
        if (i + 32 <= out.size()) {
            std::uint64_t words[4];
            std::memcpy(words, out.data() + i, sizeof words);
            if ((ControlBytes(words[0]) | ControlBytes(words[1]) | ControlBytes(words[2]) | ControlBytes(words[3])) ==
                0) {
                if (lineFeeds)
                    feeds += LineFeeds(words[0]) + LineFeeds(words[1]) + LineFeeds(words[2]) + LineFeeds(words[3]);
                i += 32;
                continue;
            }
        }
        for (const std::size_t end = std::min(i + 32, out.size()); i < end; ++i) {
            const unsigned char c = static_cast<unsigned char>(out[i]);
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
                return "it is a binary file, not text (byte " + std::to_string(c) + " at offset " +
                       std::to_string(i) + ")";
            feeds += c == '\n';
        }
    }
    if (lineFeeds) *lineFeeds = feeds;
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// ZVMLInterpreter

ZVMLInterpreter::ZVMLInterpreter(ZVPartDoc& doc) : doc_(doc) {}

ZVMLInterpreter::ZVMLInterpreter(ZVPartDoc& doc, Options options) : doc_(doc), options_(std::move(options)) {}

ZVMLInterpreter::~ZVMLInterpreter() = default;

ZVStatus ZVMLInterpreter::RunFile(const std::string& path) {
    std::string text;
    std::size_t lineFeeds = 0;
    if (std::string why = ReadWhole(path, options_.maxFileBytes, text, &lineFeeds); !why.empty()) {
        errorFile_ = path;
        errorLine_ = 0;
        errorReason_ = "cannot read the macro file " + path + ": " + why;
        statements_ = 0;
        budget_ = ZVMLBudget::None;
        notices_.clear();
        return ZVError{kZVInvalid, errorFile_ + ":0: " + errorReason_};
    }
    return RunLines(text, path, lineFeeds);
}

ZVStatus ZVMLInterpreter::RunText(std::string_view text, std::string_view name) {
    return RunLines(text, name, CountLineFeeds(text));
}

ZVStatus ZVMLInterpreter::RunLines(std::string_view text, std::string_view name, std::size_t lineFeeds) {
    errorFile_.clear();
    errorLine_ = 0;
    errorReason_.clear();
    statements_ = 0;
    budget_ = ZVMLBudget::None;
    notices_.clear();
    selection_.clear();
    selected_ = false;
    Run run(*this, name);
    if (run.Execute(text, lineFeeds)) return {};
    errorFile_ = std::string(name);
    return ZVError{kZVInvalid, errorFile_ + ":" + std::to_string(errorLine_) + ": " + errorReason_};
}

// ---------------------------------------------------------------------------------------------
// Run: lines and control flow

ZVMLInterpreter::Run::Run(ZVMLInterpreter& owner, std::string_view name)
    : owner_(owner), doc_(owner.doc_), name_(name), env_(&owner.doc_), engine_(env_, ZVMLMode::Statement) {
    engine_.SetMaxArrayElements(owner.options_.maxArrayElements);
    env_.SetMemoryBudget(owner.options_.maxVariableBytes);
}

// The run changes the part in undo steps: NOTESTATE closes one, the end of the run (also an
// error's) the last. Each statement is a change of its own inside the step, so that one that stops
// takes back what it began and the statements before it stay.
bool ZVMLInterpreter::Run::Execute(std::string_view text, std::size_t lineFeeds) {
    // The MASK statements build the user mask; it stays in force until the run ends.
    const ZVUserMask userMask;
    // The part variables ("@units", "@color", ...) read this part, also where a statement reads
    // a variable without the engine.
    const ZVMLPartSettings settings(doc_);
    const ZVMLSystemVars::PartScope part(&settings);
    const double seconds = owner_.options_.maxSeconds;
    timed_ = seconds > 0 && seconds < 1e9;
    if (timed_)
        deadline_ = Clock::now() +
                    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    outerLocks_ = doc_.GetGDoc().lock_count();
    zv_experiment step(&doc_);
    bool ok = false;
    try {
        Split(text, lineFeeds);
        CollectLabels(text);
        LoadAnswers();
        // The program's prompts take the input statements for the run's length.
        struct Prompts {
            ZVMacroInput*& input;
            ~Prompts() {
                if (input) input->EndRun();
            }
        } prompts{input_};
        if (ZVMacroInput* input = ZVMacroInput::Get()) {
            const std::string why = input->BeginRun(doc_, answers_.Steps().empty() ? nullptr : &answers_);
            if (!why.empty()) {
                line_ = 0;
                Fail(why);
            }
            input_ = input;
        }
        std::size_t pc = 0;
        while (pc < statements_.size()) {
            std::size_t next = pc + 1;
            const Flow flow = CarryStatement(pc, next);
            if (closeStep_ || undoPending_ != 0) {
                // The last state the run notes also lets go of its loose handle locations, so
                // that a replay makes no step of its own for them: it has as many undo steps as
                // the commands it was recorded from.
                if (undoPending_ == 0 && (flow == Flow::Exit || NothingChangesFrom(next))) ForgetHandleLocations();
                closeStep_ = false;
                step.note_state();
                UndoRedoPending();
                step.resume();
            }
            if (flow == Flow::Exit) break;
            pc = next;
        }
        ok = true;
    } catch (const Stop&) {
    } catch (const std::bad_alloc&) {
        // The statement that asked for the memory is taken back like any that stops; what the
        // statements before it built stays for the caller to keep.
        owner_.errorLine_ = line_;
        owner_.errorReason_ = "stopped: out of memory (the system refused what the statement needed)";
        owner_.budget_ = ZVMLBudget::SystemMemory;
    } catch (const std::exception& e) {
        // An internal error of a command: the run stops here, the statement is taken back and the
        // part keeps what the statements before it built.
        owner_.errorLine_ = line_;
        owner_.errorReason_ = std::string("internal error: ") + e.what();
    } catch (...) {
        owner_.errorLine_ = line_;
        owner_.errorReason_ = "internal error of an unknown kind";
    }
    try {
        ForgetHandleLocations();
    } catch (...) {
        // A location that could not go stays in the part as it was: nothing refers to it.
    }
    try {
        step.note_state();
    } catch (const std::bad_alloc&) {
        // Closing the step needs memory too; the changes stay in the open step the part closes.
        if (ok) {
            owner_.errorLine_ = line_;
            owner_.errorReason_ = "stopped: out of memory (the system refused what the statement needed)";
            owner_.budget_ = ZVMLBudget::SystemMemory;
            ok = false;
        }
    }
    return ok;
}

void ZVMLInterpreter::Run::GiveHandle(ZVMLLocationVar* handle, GAtom* location) {
    ZVStore& store = doc_.GetGDoc();
    if (location && location->molecule() == &store) handleLocations_.push_back(location->serial());
    handle->SetLocation(location);
}

// A recording ends with its last command's NOTESTATE and the pick masks set back: none of those
// changes the part or reads a handle. Anything else (a jump, a label, a statement) may.
bool ZVMLInterpreter::Run::NothingChangesFrom(std::size_t from) const {
    for (std::size_t i = from; i < statements_.size(); ++i) {
        const std::string_view text = TrimFront(statements_[i].text);
        if (text.empty()) continue;
        std::size_t n = 0;
        while (n < text.size() && IsWordChar(text[n])) ++n;
        const std::string_view word = text.substr(0, n);
        const std::string_view rest = TrimFront(text.substr(n));
        if (!rest.empty() && (rest.front() == '=' || rest.front() == '[' || rest.front() == ':')) return false;
        if (!SameWord(word, "NOTESTATE") && !SameWord(word, "MASKCLEAR") && !SameWord(word, "MASKCOLOR") &&
            !SameWord(word, "MASKLSTYLE") && !SameWord(word, "MASKLWIDTH") && !SameWord(word, "MASKPEN") &&
            !SameWord(word, "MASKENTITY"))
            return false;
    }
    return true;
}

// The locations made for handles are the macro's working points: a statement that builds an
// entity on one takes it in (it gets a parent) or copies it. One that no entity took in would
// stay in the part for ever, saved with it and never shown.
void ZVMLInterpreter::Run::ForgetHandleLocations() {
    ZVStore& store = doc_.GetGDoc();
    std::vector<std::uint64_t> serials;
    serials.swap(handleLocations_);
    for (const std::uint64_t serial : serials) {
        GAtom* atom = store.live_atom(serial);
        if (!atom) continue;  // gone already (taken back with its statement, undone, forgotten)
        const auto* base = dynamic_cast<const ZVBase*>(atom);
        if (base && base->Parent()) continue;
        g_forget(atom);
    }
}

// A statement as one change: kept when it ends, taken back when an error or an exception stops it
// (the last entity it named is forgotten with it). An IF and the statement it guards are one.
ZVMLInterpreter::Run::Flow ZVMLInterpreter::Run::CarryStatement(std::size_t index, std::size_t& next) {
    // A line of variables only leaves the part alone: it needs no change of its own.
    const Statement& s = statements_[index];
    lookedText_ = {};
    // The declaration its CLEAR carried out only counts: its text was read with the CLEAR's.
    if (index == redeclaredAt_) {
        line_ = s.line;
        return CarryText(s.text, index, next, redeclaredLine_);
    }
    bool numberAssignment = true;
    if (CarryBoundAssignment(s, index, numberAssignment)) return Flow::Next;
    if (const ZVMLExpressionEngine::Compiled* line = CompiledLine(s.text, numberAssignment)) {
        line_ = s.line;
        return CarryText(s.text, index, next, line);
    }
    // NOTESTATE only asks for the step to be closed after it: nothing of it is to be taken back.
    if (!s.text.empty() && lookedText_.data() == s.text.data() && looked_ &&
        looked_->kind == Known::Kind::Command && looked_->command->handler == &Run::DoNoteState)
        return Carry(index, next);
    zv_experiment change(&doc_);
    const zv_ptr<ZVEntity> last = last_;
    try {
        const Flow flow = Carry(index, next);
        change.accept();
        return flow;
    } catch (...) {
        if (last_ != last) {
            last_ = last;
            ZVMLSystemVars::SetLastEntity(last_);
        }
        throw;
    }
}

// A recording sets the variables of each position it notes to new numbers: each variable is found
// once and then set in place, with the counts and checks of any statement. A value the variable
// refuses goes the engine's way, which tells why.
bool ZVMLInterpreter::Run::CarryBoundAssignment(const Statement& s, std::size_t index,
                                                bool& numberAssignment) {
    std::string_view name;
    double value = 0.0;
    numberAssignment = ZVMLExpressionEngine::ReadNumberAssignment(s.text, name, value);
    if (!numberAssignment) return false;
    ZVMLVar* var = BoundVariable(name);
    if (!var) return false;
    line_ = s.line;
    Count();
    double stored = value;
    if (var->SetNumericValue(value, stored, nullptr) != 0) {
        if (!engine_.CompileAssignment(s.text, compiled_)) Fail("cannot assign to " + std::string(name));
        EvaluateCompiledLine(compiled_, index);
    }
    Completed(s.text);
    return true;
}

ZVMLVar* ZVMLInterpreter::Run::BoundVariable(std::string_view name) {
    if (name.empty()) return nullptr;
    if (bound_.empty()) bound_.resize(kBoundSlots);
    const auto c = [name](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(name[i]));
    };
    Bound& b = bound_[(name.size() * 31 + c(0) * 7 + c(name.size() - 1)) % kBoundSlots];
    const std::uint64_t generation = ZVMLVars::Generation();
    if (b.var && b.generation == generation && b.name == name) return b.var;
    // Part variables ("%") and system variables ("@") are not the program's; a keyword is no name.
    const char first = name.front();
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_') ||
        !ZVMLScanner::IsPlainName(name))
        return nullptr;
    b.var = nullptr;
    b.name.assign(name);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(b.name, var, &doc_, ZVMLVars::kLookUp) != 0 || !var) return nullptr;
    b.var = var;
    b.generation = generation;
    return var;
}

// A known statement's arguments name the same variables each time it comes: they are found once
// for it, and again only when the program's variables have changed places.
ZVMLVar* ZVMLInterpreter::Run::ArgumentVariable(std::size_t i) {
    Known* from = argsFrom_;
    if (!from) return BoundVariable(args_[i].text);
    const std::uint64_t generation = ZVMLVars::Generation();
    if (from->argsGeneration != generation || from->argVars.size() != from->args.size()) {
        from->argVars.assign(from->args.size(), nullptr);
        from->argsGeneration = generation;
    }
    ZVMLVar*& var = from->argVars[i];
    if (!var) var = BoundVariable(args_[i].text);
    return var;
}

void ZVMLInterpreter::Run::Fail(std::string reason) {
    // A store the memory budget refused shows in the statement as a refusal ("cannot assign");
    // the budget is the reason.
    if (env_.OverBudget())
        Spent(ZVMLBudget::VariableMemory, "stopped: the macro's variables would hold more than " +
                                              std::to_string(owner_.options_.maxVariableBytes) +
                                              " bytes (the memory budget)");
    owner_.errorLine_ = line_;
    owner_.errorReason_ = std::move(reason);
    throw Stop{};
}

void ZVMLInterpreter::Run::Spent(ZVMLBudget budget, std::string reason) {
    owner_.budget_ = budget;
    owner_.errorLine_ = line_;
    owner_.errorReason_ = std::move(reason);
    throw Stop{};
}

void ZVMLInterpreter::Run::Notice(std::string what) {
    std::vector<std::string>& notices = owner_.notices_;
    if (notices.size() > kMaxNotices) return;
    if (notices.size() == kMaxNotices)
        notices.push_back(name_ + ": further notices left out");
    else
        notices.push_back(name_ + ":" + std::to_string(line_) + ": " + what);
}

// Physical lines become statements: blank and comment lines drop out, a line ending in a
// backslash goes on in the next one (joined with a blank), and a line break inside a statement
// is never seen by the engine.
void ZVMLInterpreter::Run::Split(std::string_view text, std::size_t lineFeeds) {
    const std::size_t limit = owner_.options_.maxLineBytes;
    std::size_t pos = 0;
    int number = 0;
    std::string* building = nullptr;
    int firstLine = 0;
    statements_.reserve(lineFeeds + 1);
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++number;
        line_ = number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string_view body = line;
        while (!body.empty() && IsBlank(body.back())) body.remove_suffix(1);
        const bool continued = !body.empty() && body.back() == '\\' && !IsComment(body);
        if (continued) body.remove_suffix(1);
        if (building) {
            if (building->size() + body.size() + 1 > limit) {
                line_ = firstLine;
                Fail("statement longer than " + std::to_string(limit) + " bytes");
            }
            *building += ' ';
            building->append(body);
            if (!continued) {
                statements_.push_back({*building, firstLine});
                building = nullptr;
            }
            continue;
        }
        if (body.size() > limit) Fail("statement longer than " + std::to_string(limit) + " bytes");
        if (continued) {
            building = &joined_.emplace_back(body);
            firstLine = number;
            continue;
        }
        // A line that begins with a letter other than R is never a comment.
        const char first = body.empty() ? ' ' : body.front();
        const bool letter = (first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z');
        const bool word = letter && first != 'R' && first != 'r';
        if (word || !IsComment(body)) statements_.push_back({body, number});
    }
    if (building) statements_.push_back({*building, firstLine});
}

void ZVMLInterpreter::Run::CollectLabels(std::string_view text) {
    // Every label has its colon (statements joined from continued lines are made of the text's).
    if (text.find(':') == std::string_view::npos) return;
    for (std::size_t i = 0; i < statements_.size(); ++i) {
        std::string_view label;
        if (statements_[i].text.find(':') == std::string_view::npos || !LabelOf(statements_[i].text, label)) continue;
        line_ = statements_[i].line;
        if (!labels_.emplace(label, i).second) Fail("label " + std::string(label) + " is defined twice");
        statements_[i].text = {};  // a label does nothing when reached
    }
}

// The answers given in the options come first, then the answers file's steps: the file is an
// input script read in its answers form (ZVInputScript.h), so that the plain answers of older files
// keep their meaning.
void ZVMLInterpreter::Run::LoadAnswers() {
    answers_ = ZVInputScript::FromAnswers(owner_.options_.answers, "answers");
    const std::string& path = owner_.options_.answersFile;
    if (path.empty()) return;
    std::string text;
    if (std::string why = ReadWhole(path, owner_.options_.maxFileBytes, text); !why.empty()) {
        line_ = 0;
        Fail("cannot read the answers file " + path + ": " + why);
    }
    ZVResult<ZVInputScript> file = ZVInputScript::Parse(text, path, ZVInputScript::Form::Answers);
    if (!file) {
        line_ = 0;
        Fail("the answers file has a wrong line: " + file.error().message);
    }
    answers_.Append(std::move(file).value());
}

// Before each statement: a counter compare, and every kClockEvery statements a clock read.
void ZVMLInterpreter::Run::Count() {
    if (started_ >= owner_.options_.maxSteps)
        Spent(ZVMLBudget::Statements, "stopped after " + std::to_string(owner_.options_.maxSteps) +
                                          " statements (a loop that never ends?)");
    ++started_;
    if (timed_ && started_ % kClockEvery == 0 && Clock::now() > deadline_) {
        std::ostringstream seconds;
        seconds << owner_.options_.maxSeconds;
        Spent(ZVMLBudget::Time,
              "stopped: the macro ran longer than " + seconds.str() + " seconds (the time budget)");
    }
}

ZVMLInterpreter::Run::Flow ZVMLInterpreter::Run::Carry(std::size_t index, std::size_t& next) {
    const Statement& s = statements_[index];
    line_ = s.line;
    if (s.text.empty()) return Flow::Next;
    return CarryText(s.text, index, next);
}

const ZVMLInterpreter::Run::Command ZVMLInterpreter::Run::kCommands[] = {
    {"LINE", &Run::DoLine},        {"POINT", &Run::DoPoint},         {"CIRCLE", &Run::DoCircle},
    {"ARC", &Run::DoArc},          {"CONIC", &Run::DoConic},         {"POLYLINE", &Run::DoPolyline},
    {"SPLINE", &Run::DoSpline},    {"NURBSCTRLPNTS", &Run::DoNurbs}, {"MATRIXA", &Run::DoMatrix},
    {"LEVEL", &Run::DoLevel},      {"COMPOSITE", &Run::DoComposite}, {"ADDCOMPOSITE", &Run::DoAddComposite},
    {"LASTENT", &Run::DoLastEnt},  {"NOTESTATE", &Run::DoNoteState}, {"GETSTR", &Run::DoGetStr},
    {"GETINT", &Run::DoGetNumber}, {"GETDBL", &Run::DoGetNumber},    {"GET3DBL", &Run::DoGet3Dbl},
    {"GETMENU", &Run::DoGetMenu},  {"GETPOS", &Run::DoGetPos},       {"GETCUR", &Run::DoGetCur},
    {"GETENT", &Run::DoGetEnt},    {"GENSEL", &Run::DoGenSel},       {"PAUSE", &Run::DoPause},
    {"GETPLANE", &Run::DoGetPlane},
    {"PANUP", &Run::DoPan},        {"PANDOWN", &Run::DoPan},         {"PANLEFT", &Run::DoPan},
    {"PANRIGHT", &Run::DoPan},     {"ZOOM", &Run::DoZoom},           {"DBLSCL", &Run::DoZoomBy},
    {"HALF", &Run::DoZoomBy},      {"AUTO", &Run::DoAuto},           {"SCALE", &Run::DoScale},
    {"WINDOW", &Run::DoWindow},    {"ROTATEUP", &Run::DoRotate},     {"ROTATEDOWN", &Run::DoRotate},
    {"ROTATELEFT", &Run::DoRotate}, {"ROTATERIGHT", &Run::DoRotate}, {"ROTATECW", &Run::DoRotate},
    {"ROTATECCW", &Run::DoRotate}, {"SAVEDISPVIEW", &Run::DoSaveDispView},
    {"SAVECPLANE", &Run::DoSaveCPlane},
    {"MASKCLEAR", &Run::DoMaskClear}, {"MASKCOLOR", &Run::DoMask},   {"MASKLSTYLE", &Run::DoMask},
    {"MASKLWIDTH", &Run::DoMask},  {"MASKPEN", &Run::DoMask},        {"MASKENTITY", &Run::DoMask},
    {"LOCATIONCOORD", &Run::DoLocationCoord}, {"WORLDTOCPLANE", &Run::DoWorldToCPlane},
    {"MOVEENT", &Run::DoMoveEnt},  {"DELENT", &Run::DoDelEnt},
    {"DEFATTR", &Run::DoDefAttr},  {"SETATTR", &Run::DoSetAttr},
    {"LEVELS", &Run::DoLevels},    {"PLANESIDE", &Run::DoPlaneSide},
    {"BUILDWORLDMATRIX", &Run::DoBuildWorldMatrix}, {"GETPROJECTIONMATRIX", &Run::DoGetProjectionMatrix},
    {"MATROTATE", &Run::DoMatRotate}, {"PROJECT", &Run::DoProject}, {"VECTORMULTIPLY", &Run::DoVectorMultiply},
    {"CROSSPROD", &Run::DoCrossProd}, {"CPLANETOWORLD", &Run::DoCPlaneToWorld},
    {"ROTATE2DAXIS", &Run::DoRotate2DAxis}, {"ROTATE2DAXISOFFSET", &Run::DoRotate2DAxisOffset},
    {"ATAN3", &Run::DoAtan3}, {"DISTANCE", &Run::DoDistance}, {"EXTENDLINE", &Run::DoExtendLine},
    {"ENDPOINTS", &Run::DoEndPoints}, {"NEARPOINT", &Run::DoNearPoint}, {"EVALUATEENT", &Run::DoEvaluateEnt},
    {"ENTINFO", &Run::DoEntInfo}, {"ENTLENGTH", &Run::DoEntLength}, {"ALONGENT", &Run::DoAlongEnt},
    {"LINETANPERP", &Run::DoLineTanPerp}, {"ARCFROM2PNTRAD", &Run::DoArcFrom2PntRad},
    {"ARCTANPOINT", &Run::DoArcTanPoint}, {"ARCTHREEPOINTS", &Run::DoArcThreePoints},
    {"CIRCLE3TANPT", &Run::DoCircle3TanPt}, {"CIRCLE2TANPOINTRAD", &Run::DoCircle2TanPointRad},
    {"TRIMENT", &Run::DoTrimEnt}, {"GET", &Run::DoGet}, {"UNDO", &Run::DoUndoRedo}, {"REDO", &Run::DoUndoRedo},
    {"NOTE", &Run::DoNote}, {"LEADERWIT", &Run::DoLeaderWit}, {"TEXTEXTRA", &Run::DoTextExtra},
    {"LABEL", &Run::DoLabel}, {"ADDLABELLDR", &Run::DoAddLabelLdr}, {"SURFACETEXTURE", &Run::DoSurfaceTexture},
    {"SURFTEXTADDARROW", &Run::DoSurfTextAddArrow}, {"LOCATION", &Run::DoLocation},
    {"GEOTOL", &Run::DoGeoTol}, {"SETGEOTOL", &Run::DoSetGeoTol}, {"SETGEOTOLFRAME", &Run::DoSetGeoTolFrame},
    {"SETGEOTOLFRAMEDATUM", &Run::DoSetGeoTolFrameDatum}, {"SETGEOTOLLEADERS", &Run::DoSetGeoTolLeaders},
    {"ADDGEOTOLLDR", &Run::DoAddGeoTolLdr}, {"SETGEOTOLREFARC", &Run::DoSetGeoTolRefArc},
    {"XHATCH", &Run::DoXHatch}, {"HATCHEXTRA", &Run::DoHatchExtra},
    {"HATCHBORDER", &Run::DoHatchBorder}, {"HATCHDATA", &Run::DoHatchData},
    {"UPDATEDETAILENTS", &Run::DoUpdateDetailEnts},
    {"LINDIM", &Run::DoLinDim}, {"ANGDIM", &Run::DoAngDim}, {"CIRDIM", &Run::DoCirDim},
    {"CHAMFDIM", &Run::DoChamfDim}, {"BASEDIM", &Run::DoBaseDim}, {"ADDBASEDIM", &Run::DoAddBaseDim},
    {"BASEDIMSET", &Run::DoBaseDimSet}, {"MOVEBASEDIM", &Run::DoMoveBaseDim},
    {"DIMREATTACH", &Run::DoDimReattach},
    {"DIMEXTRA", &Run::DoDimExtra}, {"HCOPY", &Run::DoHCopy}, {"GETAXISANGLE", &Run::DoGetAxisAngle},
    {"INTERSECT", &Run::DoIntersect}, {"GETNEXT", &Run::DoGetNext},
    {"CENTERLINE", &Run::DoCenterLine}, {"SETENTLOC", &Run::DoSetEntLoc}, {"REMOVELEADER", &Run::DoRemoveLeader},
    {"STACKTEXT", &Run::DoStackText}, {"LEADERBLANKS", &Run::DoLeaderBlanks},
    {"SETSTDPROPPART", &Run::DoSetStdProp}, {"SETSTDPROPFILE", &Run::DoSetStdProp},
    {"SETUSERPROPPART", &Run::DoSetUserProp}, {"SETUSERPROPFILE", &Run::DoSetUserProp},
    {"MODIFYENT", &Run::DoModifyEnt},
    {"ZV_SET_SUPPORT_PATH", &Run::DoSetBaseFolder}, {"ZV_SET_USERDATA_PATH", &Run::DoSetBaseFolder},
    {"ZV_SET_PATH", &Run::DoSetNamedFolder},
    {"LOADDIMFILE", &Run::DoDimFile}, {"SAVEDIMFILE", &Run::DoDimFile},
    {"XFORM", &Run::DoXForm}, {"XFORMOPTIONS", &Run::DoXFormOptions},
    {"BOXMOVE", &Run::DoBoxMove},
    {"TRIMBREAK", &Run::DoTrimBreak}, {"BREAKOPTIONS", &Run::DoBreakOptions},
    {"COMPOSITENAME", &Run::DoCompositeName}, {"REMOVECOMPOSITE", &Run::DoRemoveComposite},
    {"LOCALOP", &Run::DoLocalOp},
};

// "<Module>function": the module is one loaded already or found by its base name in the module
// folders; the function takes no arguments. Nothing else of the text is run.
void ZVMLInterpreter::Run::DoModuleFunction(std::string_view text) {
    text = Trim(text);
    std::size_t n = 0;
    while (n < text.size() && !IsBlank(text[n]) && text[n] != '/') ++n;
    if (n < text.size() && text[n] == '/' && text.substr(n, 2) != "//") {
        // A slash inside the reference: never a module's base name.
        Fail("a module reference names a module by its base name only: " + std::string(text.substr(0, 80)));
    }
    const std::string reference(text.substr(0, n));
    if (!IsComment(text.substr(n)))
        Fail("the module reference " + reference.substr(0, 80) + " takes no arguments");
    std::string reason;
    if (!ZVExtensionRegistry::Get().RunModuleFunction(reference, reason))
        Fail("the module reference " + reference.substr(0, 80) + " cannot run: " + reason);
    // The function's prompts played the run's answers: a step they could not carry out, or
    // answers used up while a prompt waited, left the function without what it was asked to make.
    if (input_) {
        const std::string why = input_->AnswersError();
        if (!why.empty()) Fail(reference.substr(0, 80) + ": " + why);
    }
}

// The statement of the keyword (any case), or null: looked up by its upper-case spelling, the first
// of the table's entries where two share one.
const ZVMLInterpreter::Run::Command* ZVMLInterpreter::Run::FindCommand(std::string_view word) {
    static const std::unordered_map<std::string_view, const Command*> byKeyword = [] {
        std::unordered_map<std::string_view, const Command*> map;
        for (const Command& c : kCommands) map.emplace(c.keyword, &c);
        return map;
    }();
    static constexpr std::size_t kLongest = 32;
    if (word.empty() || word.size() > kLongest) return nullptr;
    char upper[kLongest];
    for (std::size_t i = 0; i < word.size(); ++i)
        upper[i] = word[i] >= 'a' && word[i] <= 'z' ? static_cast<char>(word[i] - 'a' + 'A') : word[i];
    const auto it = byKeyword.find(std::string_view(upper, word.size()));
    return it == byKeyword.end() ? nullptr : it->second;
}

// A statement counts as completed once it has ended without an error.
ZVMLInterpreter::Run::Flow ZVMLInterpreter::Run::CarryText(std::string_view text, std::size_t index,
                                                           std::size_t& next,
                                                           const ZVMLExpressionEngine::Compiled* line) {
    Count();
    Flow flow = Flow::Next;
    if (line)
        EvaluateCompiledLine(*line, index);
    else
        flow = Dispatch(text, index, next);
    Completed(text);
    return flow;
}

void ZVMLInterpreter::Run::Completed(std::string_view text) {
    if (env_.OverBudget()) Fail("the memory budget is spent");
    ++owner_.statements_;
    if (owner_.options_.record) Record(text);
}

// A statement carried out, into the recording: not the control flow (an IF's own statement writes
// itself), nor NOTESTATE, whose closed step writes its NoteState.
void ZVMLInterpreter::Run::Record(std::string_view text) {
    if (!ZVWinApp::IsRecording()) return;
    text = Trim(text);
    std::size_t n = 0;
    while (n < text.size() && IsWordChar(text[n])) ++n;
    const std::string_view word = text.substr(0, n);
    const std::string_view after = TrimFront(text.substr(n));
    const bool assignment = !after.empty() && (after.front() == '=' || after.front() == '[');
    if (text.empty() || IsComment(text)) return;
    if (!assignment)
        for (const char* flow : {"IF", "EXIT", "ABORT", "GOTO", "NOTESTATE"})
            if (SameWord(word, flow)) return;
    (void)ZVWinApp::MacroWrite(std::string(text) + "\n");
}

ZVMLInterpreter::Run::Known* ZVMLInterpreter::Run::Recall(std::string_view text) {
    if (text.data() == lookedText_.data() && text.size() == lookedText_.size()) return looked_;
    if (seen_.empty()) seen_.resize(kSeenSlots);
    const std::size_t hash = std::hash<std::string_view>{}(text);
    Seen& seen = seen_[hash % kSeenSlots];
    Known* known = nullptr;
    bool unkept = false;
    if (seen.hash == hash && seen.known) {
        if (seen.known->text == text) known = seen.known;
    } else if (seen.hash == hash && seen.unkept) {
        unkept = true;  // looked for once the entries were full: it has none, and gets none
    } else if (seen.hash == hash) {
        // Seen before: the second sighting, or a known text whose slot another text took meanwhile.
        if (const auto it = known_.find(text); it != known_.end()) {
            known = &it->second;
        } else if (known_.size() < kMaxKnownTexts) {
            known = &known_[text];
            known->text = text;
        } else {
            unkept = true;
        }
    }
    seen.hash = hash;
    seen.known = known;
    seen.unkept = unkept;
    looked_ = known;
    lookedText_ = text;
    return known;
}

const ZVMLExpressionEngine::Compiled* ZVMLInterpreter::Run::CompiledLine(std::string_view text,
                                                                        bool numberAssignment) {
    if (text.empty()) return nullptr;
    // The recorded number assignments are mostly new texts: read, they cost less than a look-up.
    if (numberAssignment && engine_.CompileAssignment(text, compiled_)) return &compiled_;
    Known* known = Recall(text);
    if (known && known->kind == Known::Kind::Line) return &known->line;
    if (known && known->kind != Known::Kind::Fresh) return nullptr;
    if (!engine_.Compile(text, compiled_)) return nullptr;
    if (!known) return &compiled_;
    known->kind = Known::Kind::Line;
    known->line = compiled_;
    return &known->line;
}

void ZVMLInterpreter::Run::EvaluateCompiledLine(const ZVMLExpressionEngine::Compiled& line, std::size_t index) {
    if (index != kNoStatement) {
        if (index == redeclaredAt_) {
            redeclaredAt_ = kNoStatement;  // the CLEAR before it carried it out
            return;
        }
        if (line.form == ZVMLExpressionEngine::Compiled::Form::Clear && Redeclares(line, index)) {
            redeclaredAt_ = index + 1;
            return;
        }
    }
    double value = 0.0;
    if (engine_.EvaluateCompiled(line, value) == ZVMLExpressionEngine::kNoValue && !engine_.LastError().empty())
        Fail(engine_.LastError());
}

// A recording clears the variables of a position and declares them again on the next line, each
// time it notes one. When the statement after the CLEAR at `index` is a kept declaration of the same
// names and the variables are still what that declaration makes, the two are carried out here in
// one (the variables keep their places and are set to 0), and the declaration's own turn only
// counts and records it. Nothing between the two may tell: the declaration's turn must not be the
// one that stops the run on its statement or time budget.
bool ZVMLInterpreter::Run::Redeclares(const ZVMLExpressionEngine::Compiled& line, std::size_t index) {
    if (index + 1 >= statements_.size() || started_ >= owner_.options_.maxSteps ||
        (timed_ && (started_ + 1) % kClockEvery == 0))
        return false;
    Known* clearing = looked_;  // the CLEAR's entry, looked up last
    if (!clearing || &clearing->line != &line) return false;
    const std::string_view after = statements_[index + 1].text;
    if (after.empty()) return false;
    // Learnt again whenever another text follows; told once the text that follows is read.
    Known*& following = clearing->following;
    if (!following || following->text != after) {
        following = Recall(after);
        clearing->told = false;
    }
    if (!following) return false;
    if (!clearing->told && following->kind != Known::Kind::Fresh) {
        clearing->told = true;
        clearing->redeclares = following->kind == Known::Kind::Line &&
                               following->line.form == ZVMLExpressionEngine::Compiled::Form::Declare &&
                               following->line.names == line.names;
    }
    if (!clearing->told || !clearing->redeclares ||
        !env_.Redeclare(line.names, following->line.typeCode, &clearing->redeclared))
        return false;
    redeclaredLine_ = &following->line;
    return true;
}

ZVMLInterpreter::Run::Flow ZVMLInterpreter::Run::Dispatch(std::string_view text, std::size_t index,
                                                          std::size_t& next) {
    current_ = nullptr;
    Known* known = Recall(text);
    if (known && known->kind == Known::Kind::Line) {
        EvaluateCompiledLine(known->line);
        return Flow::Next;
    }
    if (known && known->kind == Known::Kind::Command) {
        keyword_ = known->command->keyword;
        current_ = known;
        currentRest_ = text.substr(known->restAt);
        (this->*known->command->handler)(currentRest_);
        return Flow::Next;
    }
    const std::string_view whole = text;
    text = TrimFront(text);
    if (!text.empty() && text.front() == '<') {
        DoModuleFunction(text);
        return Flow::Next;
    }
    std::size_t n = 0;
    while (n < text.size() && IsWordChar(text[n])) ++n;
    const std::string_view word = text.substr(0, n);
    const std::string_view rest = text.substr(n);
    const std::string_view after = TrimFront(rest);
    // "line = 3" assigns to a variable that happens to share a statement's name; so does
    // "Point[0] = 1" to an element of such an array.
    const bool assignment = !after.empty() && ((after.front() == '=' && (after.size() < 2 || after[1] != '=')) ||
                                               rest.front() == '[');
    if (n > 0 && !assignment && (rest.empty() || !IsWordChar(rest.front()))) {
        if (SameWord(word, "IF")) {
            Flow flow = Flow::Next;
            DoIf(rest, index, next, flow);
            return flow;
        }
        if (SameWord(word, "EXIT")) {
            if (!IsComment(rest)) Fail("EXIT takes no arguments");
            return Flow::Exit;
        }
        if (SameWord(word, "ABORT")) Fail("the macro aborted");
        if (SameWord(word, "GOTO")) {
            std::string_view label = Trim(rest);
            const std::size_t comment = label.find("//");
            if (comment != std::string_view::npos) label = Trim(label.substr(0, comment));
            const auto it = labels_.find(label);
            if (label.empty() || it == labels_.end()) Fail("GOTO: no label " + std::string(label));
            next = it->second;
            return Flow::Next;
        }
        for (const char* unsupported : {"CHAIN", "DOSUB", "ON"})
            if (SameWord(word, unsupported)) Fail(std::string(unsupported) + " is not supported");
        // The view statements of the SET family: "SETDISPVIEW plane" and "SET DISPVIEW, number".
        if (SameWord(word, "SETDISPVIEW")) {
            keyword_ = "SETDISPVIEW";
            DoSetDispViewPlane(rest);
            return Flow::Next;
        }
        // "SETCPLANE plane": an unnamed construction plane becomes the active one.
        if (SameWord(word, "SETCPLANE")) {
            keyword_ = "SETCPLANE";
            DoSetCPlane(rest);
            return Flow::Next;
        }
        if (SameWord(word, "SET")) {
            std::size_t k = 0;
            while (k < after.size() && IsWordChar(after[k])) ++k;
            const std::string_view values = TrimFront(after.substr(k));
            if (SameWord(after.substr(0, k), "DISPVIEW") && (values.empty() || values.front() == ',')) {
                keyword_ = "SET DISPVIEW";
                DoSetDispView(values.empty() ? values : values.substr(1));
                return Flow::Next;
            }
        }
        // "SETxxx" is a setting unless it names a statement of its own (SETATTR, SETENTLOC, the
        // property statements ...).
        if (word.size() >= 3 && SameWord(word.substr(0, 3), "SET") && !FindCommand(word)) {
            keyword_ = "SET";
            DoSet(text);
            return Flow::Next;
        }
        if (const Command* c = FindCommand(word)) {
            keyword_ = c->keyword;
            if (known && known->kind == Known::Kind::Fresh) {
                known->kind = Known::Kind::Command;
                known->command = c;
                known->restAt = static_cast<std::size_t>(rest.data() - whole.data());
                current_ = known;
                currentRest_ = rest;
            }
            (this->*c->handler)(rest);
            return Flow::Next;
        }
    }
    if (const ZVMLExpressionEngine::Compiled* line = CompiledLine(whole)) {
        EvaluateCompiledLine(*line);
        return Flow::Next;
    }
    if (known && known->kind == Known::Kind::Fresh) known->kind = Known::Kind::Other;
    double value = 0.0;
    if (engine_.EvaluateLine(text, value) == ZVMLExpressionEngine::kNoValue && !engine_.LastError().empty())
        Fail(engine_.LastError());
    return Flow::Next;
}

// "IF (condition) statement", or the statement alone on the next line (as recorded macros write
// it). Nested IFs recurse, so their depth is bounded.
void ZVMLInterpreter::Run::DoIf(std::string_view rest, std::size_t index, std::size_t& next, Flow& flow) {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(++d) {}
        ~Depth() { --depth; }
    } guard(ifDepth_);
    if (ifDepth_ > kMaxIfDepth) Fail("IF statements nested too deeply");
    rest = TrimFront(rest);
    if (rest.empty() || rest.front() != '(') Fail("IF: \"(\" expected");
    // The condition ends at the parenthesis that closes the first; only round ones count.
    std::size_t close = std::string_view::npos;
    int open = 0;
    ZVMacroTextScan scan(rest);
    for (std::size_t i = scan.Next(); i != std::string_view::npos; i = scan.Next()) {
        if (rest[i] == '(') {
            ++open;
        } else if (rest[i] == ')' && --open == 0) {
            close = i;
            break;
        }
    }
    if (close == std::string_view::npos)
        Fail(scan.InQuote() ? "IF: unterminated string" : "IF: \")\" expected");
    double condition = 0.0;
    if (engine_.EvaluateExpression(rest.substr(1, close - 1), condition) != ZVMLExpressionEngine::kValue)
        Fail("IF: " + engine_.LastError());
    const std::string_view dependent = rest.substr(close + 1);
    if (!IsComment(dependent)) {
        if (condition != 0.0) flow = CarryText(dependent, index, next);
        return;
    }
    if (index + 1 >= statements_.size() || statements_[index + 1].text.empty())
        Fail("IF without a statement to carry out");
    next = index + 2;
    if (condition != 0.0) {
        std::size_t after = index + 2;
        flow = Carry(index + 1, after);
        next = after;
    }
}

// ---------------------------------------------------------------------------------------------
// Run: arguments

void ZVMLInterpreter::Run::ReadArgs(std::string_view text, std::size_t least, std::size_t most) {
    // The arguments of a known command's text are read once they come a second time.
    Known* known = std::exchange(current_, nullptr);
    if (known && (text.data() != currentRest_.data() || text.size() != currentRest_.size())) known = nullptr;
    argsFrom_ = nullptr;
    if (known && known->literal) {
        args_ = known->args;
        argsFrom_ = known;
    } else if (engine_.LiteralArguments(text, args_)) {
        if (known && ++known->reads >= 2) {
            known->args = args_;
            known->literal = true;
        }
    } else if (!engine_.EvaluateArguments(text, args_)) {
        Fail(std::string(keyword_) + ": " + engine_.LastError());
    }
    while (args_.size() > least && args_.back().kind == ZVMLExpressionEngine::Argument::Kind::Empty)
        args_.pop_back();
    if (args_.size() < least)
        Fail(std::string(keyword_) + " needs " + std::to_string(least) + " arguments, not " +
             std::to_string(args_.size()));
    if (args_.size() > most)
        Fail(std::string(keyword_) + " takes at most " + std::to_string(most) + " arguments, not " +
             std::to_string(args_.size()));
}

std::string ZVMLInterpreter::Run::Which(std::size_t i) const {
    return std::string(keyword_) + ", argument " + std::to_string(i + 1);
}

bool ZVMLInterpreter::Run::Given(std::size_t i) const {
    return i < args_.size() && args_[i].kind != ZVMLExpressionEngine::Argument::Kind::Empty;
}

double ZVMLInterpreter::Run::Number(std::size_t i) {
    using Kind = ZVMLExpressionEngine::Argument::Kind;
    if (!Given(i)) Fail(Which(i) + ": a number is missing");
    const ZVMLExpressionEngine::Argument& a = args_[i];
    double v = a.number;
    if (a.kind == Kind::String) Fail(Which(i) + ": a number expected, not a text");
    if (a.kind == Kind::Name) {
        ZVMLVar* var = ArgumentVariable(i);
        if (!(var && var->GetNumericValue(v, nullptr) == 0) && !engine_.ReadNumber(a.text, v))
            Fail(Which(i) + ": " + a.text + " is not a defined number variable");
    }
    if (!std::isfinite(v)) Fail(Which(i) + ": the number is not finite");
    return v;
}

double ZVMLInterpreter::Run::NumberOr(std::size_t i, double otherwise) {
    return Given(i) ? Number(i) : otherwise;
}

int ZVMLInterpreter::Run::Int(std::size_t i) {
    const double v = Number(i);
    if (!(v > -2147483649.0 && v < 2147483648.0)) Fail(Which(i) + ": the number is out of range");
    return static_cast<int>(v);
}

int ZVMLInterpreter::Run::IntOr(std::size_t i, int otherwise) {
    return Given(i) ? Int(i) : otherwise;
}

const std::string& ZVMLInterpreter::Run::Text(std::size_t i) {
    using Kind = ZVMLExpressionEngine::Argument::Kind;
    if (!Given(i)) Fail(Which(i) + ": a text is missing");
    ZVMLExpressionEngine::Argument& a = args_[i];
    if (a.kind == Kind::Name) {
        std::string value;
        if (ZVMLVars::GetValue(a.text, value, &doc_, nullptr) != 0)
            Fail(Which(i) + ": " + a.text + " is not a defined text variable");
        a.text = std::move(value);
        a.kind = Kind::String;
    }
    if (a.kind != Kind::String) Fail(Which(i) + ": a text expected");
    return a.text;
}

const std::string& ZVMLInterpreter::Run::Name(std::size_t i) {
    if (!Given(i) || args_[i].kind != ZVMLExpressionEngine::Argument::Kind::Name)
        Fail(Which(i) + ": a variable name expected");
    return args_[i].text;
}

// The elements of a one-dimensional double array named by the argument.
const std::vector<double>& ZVMLInterpreter::Run::Doubles(std::size_t i) {
    const std::string& name = Name(i);
    ZVMLVar* var = nullptr;
    if (ZVMLVars::GetVariable(name, var, &doc_, ZVMLVars::kLookUp) != 0)
        Fail(Which(i) + ": " + name + " is not defined");
    auto* array = dynamic_cast<ZVMLDoubleArrayVar*>(var);
    if (!array || array->GetNumDims() != 1) Fail(Which(i) + ": " + name + " is not a DOUBLE array");
    const std::size_t count = array->ConvertArraySize();
    doubles_.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (array->GetValue(static_cast<unsigned>(k), doubles_[k]) != 0 || !std::isfinite(doubles_[k]))
            Fail(Which(i) + ": element " + std::to_string(k) + " of " + name + " is not a finite number");
    }
    return doubles_;
}
