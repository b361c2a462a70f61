#include "macro/ZVMLExpressionEngine.h"

#include "core/ZVMath.h"
#include "macro/ZVMLEnvironment.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>

namespace {

// The integer operators work on 32-bit values: truncated toward zero to 64 bits, low 32 bits kept.
// Values outside the 64-bit range (and not-a-number) count as 0 rather than being undefined.
std::int32_t ToInt32(double v) {
    if (!(v > -9223372036854775808.0 && v < 9223372036854775808.0)) return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(v)));
}

// Levels of the two-operand operators, loosest first; -1 for a token that is none of them.
int BinaryLevel(const ZVMLToken& t) {
    if (t.kind != ZVMLTokenKind::Operator) return -1;
    switch (t.code) {
        case ZVMLOp_Or:
            return 0;
        case ZVMLOp_And:
            return 1;
        case '|':
            return 2;
        case '#':
            return 3;
        case '&':
            return 4;
        case ZVMLOp_Equal:
        case ZVMLOp_NotEqual:
            return 5;
        case '<':
        case '>':
        case ZVMLOp_LessEqual:
        case ZVMLOp_GreaterEqual:
            return 6;
        case ZVMLOp_ShiftLeft:
        case ZVMLOp_ShiftRight:
            return 7;
        case '+':
        case '-':
            return 8;
        case '*':
        case '/':
        case '%':
            return 9;
        default:
            return -1;
    }
}

double Bool(bool b) {
    return b ? 1.0 : 0.0;
}

// Non-finite values pass through, so that a domain error (ASIN(2)) gives what the floating-point
// library gives instead of a normalised 0.
double Radians(double degrees) {
    const double r = degrees * ZVMath::DegToRad;
    return std::isfinite(r) ? ZVMath::Normalize(r) : r;
}
double Degrees(double radians) {
    return (std::isfinite(radians) ? ZVMath::Normalize(radians) : radians) * ZVMath::RadToDeg;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escapes of an assigned string. A sequence the table does not know, or one cut short, stays
// as written.
std::string ProcessEscapes(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[i + 1];
        char simple = 0;
        switch (c) {
            case '\\':
                simple = '\\';
                break;
            case 'b':
                simple = '\b';
                break;
            case 'f':
                simple = '\f';
                break;
            case 'n':
                simple = '\n';
                break;
            case 'r':
                simple = '\r';
                break;
            case 't':
                simple = '\t';
                break;
            default:
                break;
        }
        if (simple != 0) {
            out += simple;
            ++i;
        } else if (c == 'x' && i + 3 < s.size() && HexDigit(s[i + 2]) >= 0 && HexDigit(s[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 2]) * 16 + HexDigit(s[i + 3]));
            i += 3;
        } else if (i + 3 < s.size() && c >= '0' && c <= '7' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
                   s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>(((c - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')) & 0xFF);
            i += 3;
        } else {
            out += '\\';
        }
    }
    return out;
}

// The unit words read as units wherever an expression goes, so a variable of such a name could be
// made but never read.
bool IsUnitWord(std::string_view name) {
    static constexpr const char* kWords[] = {"IN", "MM", "FT", "CM", "YD", "M"};
    for (const char* word : kWords) {
        std::size_t i = 0;
        while (i < name.size() && word[i] != '\0' &&
               (name[i] == word[i] || name[i] == static_cast<char>(word[i] - 'A' + 'a')))
            ++i;
        if (i == name.size() && word[i] == '\0') return true;
    }
    return false;
}
// A unit token written as a word (not the inch or foot mark).
bool IsUnitWordToken(const ZVMLToken& t) {
    return t.Is(ZVMLTokenKind::Unit) && !t.text.empty() && t.text != "\"";
}
std::string UnitNameError(const std::string& name) {
    return name + " is a unit word and cannot name a variable";
}

int CopSize(int typeCode) {
    switch (typeCode) {
        case 1:
        case 2:
            return 1;
        case 3:
        case 4:
            return 2;
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return 4;
        case 10:
            return 8;
        default:
            return -1;
    }
}

// What the scanner passes over between tokens (a comment aside).
bool IsGap(char c) {
    return c == ' ' || c == '\t';
}
std::size_t SkipGap(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsGap(text[pos])) ++pos;
    return pos;
}
char CharAt(std::string_view text, std::size_t pos) {
    return pos < text.size() ? text[pos] : '\0';
}
bool IsDigitChar(char c) {
    return c >= '0' && c <= '9';
}
// Where the scanner begins a number: a digit, or a point before one.
bool NumberStarts(std::string_view text, std::size_t pos) {
    const char c = CharAt(text, pos);
    return IsDigitChar(c) || (c == '.' && IsDigitChar(CharAt(text, pos + 1)));
}
// The end of the run of name characters from `pos` on.
std::size_t WordEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const char c = text[pos];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigitChar(c) || c == '_')) break;
        ++pos;
    }
    return pos;
}

}  // namespace

struct ZVMLExpressionEngine::Item {
    std::string name;
    double value = 0.0;
    bool isString = false;
    bool hasValue = false;

    double Numeric() const { return hasValue && !isString ? value : 0.0; }
};

ZVMLExpressionEngine::ZVMLExpressionEngine(ZVMLEnvironment& environment, ZVMLMode mode)
    : env_(environment), mode_(mode) {}

int ZVMLExpressionEngine::EvaluateLine(std::string_view text, double& value) {
    int result = kNoValue;
    if (!Guarded(text, [&] { result = mode_ == ZVMLMode::Statement ? ParseStatement() : ParseLine(); }))
        result = kNoValue;
    value = result == kDeclared ? 0.0 : lineValue_;
    return result;
}

int ZVMLExpressionEngine::EvaluateExpression(std::string_view text, double& value) {
    double v = 0.0;
    const bool ok = Guarded(text, [&] {
        v = ParseExpression();
        Expect(ZVMLTokenKind::Eol, "end of line");
        Expect(ZVMLTokenKind::End, "end of text");
    });
    value = ok ? v : 0.0;
    return ok ? kValue : kNoValue;
}

bool ZVMLExpressionEngine::EvaluateArguments(std::string_view text, std::vector<Argument>& args) {
    std::size_t used = 0;
    const bool ok = Guarded(text, [&] {
        if (Peek().Is(ZVMLTokenKind::Eol)) return;  // no arguments at all
        for (;;) {
            if (used == args.size()) args.emplace_back();
            ParseArgument(args[used++]);
            if (!Peek().IsOperator(',')) break;
            Take();
        }
        Expect(ZVMLTokenKind::Eol, "\",\" or end of line");
        Expect(ZVMLTokenKind::End, "end of text");
    });
    args.resize(used);
    return ok;
}

bool ZVMLExpressionEngine::CompileAssignment(std::string_view text, Compiled& line) const {
    return mode_ == ZVMLMode::Statement && ReadAssignment(text, line, false) == Reading::Read;
}

// "name = number" and "name = -number" read character by character, the scanner's number reading
// aside. Unsure: a form the token reading has to decide (a comment, a character constant, ...);
// without `settle`, also what would be None.
ZVMLExpressionEngine::Reading ZVMLExpressionEngine::ReadAssignment(std::string_view text, Compiled& line,
                                                                   bool settle) {
    std::string_view name;
    double value = 0.0;
    const Shape shape = ReadAssignmentShape(text, name, value);
    // A name followed by anything but "=" (a command's arguments, "==") is no assignment.
    if (shape == Shape::NoAssignment)
        return settle && ZVMLScanner::IsPlainName(name) ? Reading::None : Reading::Unsure;
    if (shape != Shape::NumberAssignment || !ZVMLScanner::IsPlainName(name)) return Reading::Unsure;
    line.form = Compiled::Form::Assign;
    line.value = value;
    line.names.resize(1);
    line.names.front().assign(name);
    return Reading::Read;
}

bool ZVMLExpressionEngine::ReadNumberAssignment(std::string_view text, std::string_view& name,
                                                double& value) {
    return ReadAssignmentShape(text, name, value) == Shape::NumberAssignment;
}

ZVMLExpressionEngine::Shape ZVMLExpressionEngine::ReadAssignmentShape(std::string_view text,
                                                                      std::string_view& name, double& value) {
    std::size_t p = SkipGap(text, 0);
    const std::size_t nameEnd = WordEnd(text, p);
    name = text.substr(p, nameEnd - p);
    p = SkipGap(text, nameEnd);
    if (CharAt(text, p) != '=' || CharAt(text, p + 1) == '=') return Shape::NoAssignment;
    p = SkipGap(text, p + 1);
    const bool negative = CharAt(text, p) == '-';
    if (negative) p = SkipGap(text, p + 1);
    if (!NumberStarts(text, p)) return Shape::Other;
    double number = 0.0;
    p = SkipGap(text, ZVMLScanner::NumberAt(text, p, number));
    if (p != text.size()) return Shape::Other;
    value = negative ? -number : number;
    return Shape::NumberAssignment;
}

bool ZVMLExpressionEngine::Compile(std::string_view text, Compiled& line) const {
    if (mode_ != ZVMLMode::Statement) return false;
    if (const Reading quick = ReadAssignment(text, line, true); quick != Reading::Unsure)
        return quick == Reading::Read;
    ZVMLScanner scanner(text);
    ZVMLToken t = scanner.Next();
    line.names.clear();
    if (t.Is(ZVMLTokenKind::Name)) {
        line.form = Compiled::Form::Assign;
        line.names.push_back(std::move(t.text));
        if (!scanner.Next().IsOperator('=')) return false;
        t = scanner.Next();
        const bool negative = t.IsOperator('-');
        if (negative) t = scanner.Next();
        if (!t.Is(ZVMLTokenKind::Number)) return false;
        line.value = negative ? -t.number : t.number;
        t = scanner.Next();
    } else if (t.Is(ZVMLTokenKind::Clear) || t.Is(ZVMLTokenKind::Type)) {
        line.form = t.Is(ZVMLTokenKind::Clear) ? Compiled::Form::Clear : Compiled::Form::Declare;
        line.typeCode = t.code;
        for (;;) {
            t = scanner.Next();
            if (!t.Is(ZVMLTokenKind::Name)) return false;
            line.names.push_back(std::move(t.text));
            t = scanner.Next();
            if (!t.IsOperator(',')) break;
        }
    } else {
        return false;
    }
    if (t.Is(ZVMLTokenKind::Eol)) t = scanner.Next();
    return t.Is(ZVMLTokenKind::End);
}

int ZVMLExpressionEngine::EvaluateCompiled(const Compiled& line, double& value) {
    error_.clear();
    lineValue_ = 0.0;
    hasPending_ = false;
    nesting_ = 0;
    constexpr int kExists = 35;
    int result = kNoValue;
    try {
        switch (line.form) {
            case Compiled::Form::Clear:
                for (const std::string& name : line.names) (void)env_.DeleteVariable(name);
                result = kDeclared;
                break;
            case Compiled::Form::Declare:
                for (const std::string& name : line.names) {
                    const int rc = env_.AddVariable(name, line.typeCode);
                    if (rc != 0 && rc != kExists) Fail("cannot declare " + name);
                }
                result = kDeclared;
                break;
            case Compiled::Form::Assign: {
                const std::string& name = line.names.front();
                double stored = line.value;
                if (env_.SetValue(name, line.value, stored) != 0) {
                    if (env_.SetValue(name, ToInt32(line.value)) != 0) Fail("cannot assign to " + name);
                    stored = ToInt32(line.value);
                }
                lineValue_ = stored;
                result = kValue;
                break;
            }
        }
    } catch (const Failure&) {
        result = kNoValue;
    } catch (const std::bad_alloc&) {
        error_ = "out of memory";
        result = kNoValue;
    }
    value = result == kDeclared ? 0.0 : lineValue_;
    return result;
}

namespace {

// The next argument slot, emptied: the slots of an earlier statement are used again.
ZVMLExpressionEngine::Argument& NextArgument(std::vector<ZVMLExpressionEngine::Argument>& args,
                                             std::size_t& used) {
    if (used == args.size()) args.emplace_back();
    ZVMLExpressionEngine::Argument& arg = args[used++];
    arg.number = 0.0;
    arg.text.clear();
    arg.kind = ZVMLExpressionEngine::Argument::Kind::Empty;
    return arg;
}

}  // namespace

// Numbers, plain names and empty items read character by character (numbers as the scanner reads
// them). False for anything else, which the token reading then decides.
bool ZVMLExpressionEngine::PlainArguments(std::string_view text, std::vector<Argument>& args) {
    std::size_t used = 0;
    std::size_t p = SkipGap(text, 0);
    if (p < text.size()) {
        for (;;) {
            Argument& arg = NextArgument(args, used);
            const char c = CharAt(text, p);
            if (c == '-' || NumberStarts(text, p)) {
                const bool negative = c == '-';
                if (negative) p = SkipGap(text, p + 1);
                if (!NumberStarts(text, p)) return false;
                double value = 0.0;
                p = ZVMLScanner::NumberAt(text, p, value);
                arg.kind = Argument::Kind::Number;
                arg.number = negative ? -value : value;
            } else if (c != ',' && p < text.size()) {
                const std::size_t end = WordEnd(text, p);
                const std::string_view name = text.substr(p, end - p);
                if (!ZVMLScanner::IsPlainName(name)) return false;
                arg.kind = Argument::Kind::Name;
                arg.text.assign(name);
                p = end;
            }
            p = SkipGap(text, p);
            if (p == text.size()) break;
            if (text[p] != ',') return false;
            p = SkipGap(text, p + 1);
        }
    }
    args.resize(used);
    return true;
}

bool ZVMLExpressionEngine::LiteralArguments(std::string_view text, std::vector<Argument>& args) const {
    if (PlainArguments(text, args)) return true;
    ZVMLScanner scanner(text);
    ZVMLToken t = scanner.Next();
    if (t.Is(ZVMLTokenKind::Eol)) t = scanner.Next();
    std::size_t used = 0;
    if (!t.Is(ZVMLTokenKind::End)) {
        for (;;) {
            Argument& arg = NextArgument(args, used);
            if (t.Is(ZVMLTokenKind::String)) {
                arg.kind = Argument::Kind::String;
                arg.text = ProcessEscapes(t.text);
                t = scanner.Next();
            } else if (t.Is(ZVMLTokenKind::Name)) {
                arg.kind = Argument::Kind::Name;
                arg.text = std::move(t.text);
                t = scanner.Next();
            } else if (t.Is(ZVMLTokenKind::Number) || t.IsOperator('-')) {
                const bool negative = t.IsOperator('-');
                if (negative) t = scanner.Next();
                if (!t.Is(ZVMLTokenKind::Number)) return false;
                arg.kind = Argument::Kind::Number;
                arg.number = negative ? -t.number : t.number;
                t = scanner.Next();
            } else if (!t.IsOperator(',') && !t.Is(ZVMLTokenKind::End) && !t.Is(ZVMLTokenKind::Eol)) {
                return false;
            }
            if (!t.IsOperator(',')) break;
            t = scanner.Next();
        }
        if (t.Is(ZVMLTokenKind::Eol)) t = scanner.Next();
        if (!t.Is(ZVMLTokenKind::End)) return false;
    }
    args.resize(used);
    return true;
}

bool ZVMLExpressionEngine::ReadNumber(const std::string& name, double& value) {
    if (env_.GetValue(name, nullptr, value) == 0) return true;
    int i = 0;
    if (env_.GetValue(name, nullptr, i) != 0) return false;
    value = i;
    return true;
}

// A failure inside the body leaves error_ set; everything the line did before it stays done.
template <class Body>
bool ZVMLExpressionEngine::Guarded(std::string_view text, Body&& body) {
    error_.clear();
    lineValue_ = 0.0;
    hasPending_ = false;
    nesting_ = 0;
    try {
        input_.assign(text);
        input_ += '\n';
        scanner_ = ZVMLScanner(input_);
        lookahead_ = scanner_.Next();
        body();
        return true;
    } catch (const Failure&) {
        // A string left open reads as the inch mark and the line then fails somewhere after it;
        // the open string is what the user has to mend.
        if (error_.compare(0, 12, "syntax error") == 0)
            if (const std::size_t column = OpenStringColumn(); column != 0)
                error_ = "unterminated string (opened at column " + std::to_string(column) + ")";
        return false;
    } catch (const std::bad_alloc&) {
        // A line too large to hold is a failed line, like one too deeply nested; the
        // variables keep whatever the line had already done.
        error_ = "out of memory";
        return false;
    }
}

// The 1-based column of a double quote in the line that opens a string never closed: a lone quote
// that is no inch mark (which follows a number or goes before a bracketed length). 0: none.
std::size_t ZVMLExpressionEngine::OpenStringColumn() const {
    ZVMLScanner scanner(input_);
    ZVMLTokenKind before = ZVMLTokenKind::Eol;
    ZVMLToken t = scanner.Next();
    while (!t.Is(ZVMLTokenKind::End)) {
        const bool loneQuote = t.Is(ZVMLTokenKind::Unit) && t.text == "\"";
        const std::size_t column = scanner.Position();
        const ZVMLTokenKind kind = t.kind;
        t = scanner.Next();
        if (loneQuote && before != ZVMLTokenKind::Number && !t.IsOperator('(')) return column;
        before = kind;
    }
    return 0;
}

ZVMLToken ZVMLExpressionEngine::Take() {
    ZVMLToken t = std::move(lookahead_);
    lookahead_ = scanner_.Next();
    return t;
}

void ZVMLExpressionEngine::Fail(std::string why) {
    error_ = std::move(why);
    throw Failure{};
}

void ZVMLExpressionEngine::Expect(ZVMLTokenKind kind, const char* what) {
    if (!Peek().Is(kind)) Fail(std::string("syntax error: ") + what + " expected");
    Take();
}

void ZVMLExpressionEngine::ExpectOperator(int op, const char* what) {
    if (!Peek().IsOperator(op)) Fail(std::string("syntax error: ") + what + " expected");
    Take();
}

int ZVMLExpressionEngine::ParseLine() {
    if (Peek().Is(ZVMLTokenKind::Eol)) return kNoValue;  // blanks and comments only
    if (Peek().Is(ZVMLTokenKind::Type) || Peek().Is(ZVMLTokenKind::Clear)) return ParseDeclaration(Take());
    if (Peek().Is(ZVMLTokenKind::Array)) return ParseArrayDeclaration();
    if (IsUnitWordToken(Peek())) {
        // "m = 5" can only mean a variable, which the unit word cannot name.
        const ZVMLToken unit = Take();
        if (Peek().IsOperator('=')) Fail(UnitNameError(unit.text));
        ExpectOperator('(', "\"(\"");
        const double v = ParseExpression();
        ExpectOperator(')', "\")\"");
        pending_ = Convert(v, unit.code);
        hasPending_ = true;
        lineValue_ = ParseExpression();
        Expect(ZVMLTokenKind::Eol, "end of line");
    } else if (Peek().Is(ZVMLTokenKind::Name)) {
        const std::string name = Take().text;
        const std::vector<int> indices = ParseBracketGroups();
        if (Peek().IsOperator('=')) {
            Take();
            ParseAssignment(name, indices);
        } else {
            pending_ = ReadVariable(name, indices);
            hasPending_ = true;
            const double v = ParseExpression();
            Expect(ZVMLTokenKind::Eol, "end of line");
            lineValue_ = v;
        }
    } else {
        const double v = ParseExpression();
        Expect(ZVMLTokenKind::Eol, "end of line");
        lineValue_ = v;
    }
    Expect(ZVMLTokenKind::End, "end of text");
    return kValue;
}

// The assignment is carried out as soon as its right side is complete, so a line that fails after
// it keeps the stored value (and reports it as the line value).
void ZVMLExpressionEngine::ParseAssignment(const std::string& name, const std::vector<int>& indices) {
    StoreAssignment(name, indices);
    Expect(ZVMLTokenKind::Eol, "end of line");
}

// The value of an assignment. A chained assignment ("a = b[1] = c = 3", as the recorded rectangle
// texts write) assigns right to left: each further target takes the value first, and the value
// stored in it is the one passed on. Anything else is an expression.
double ZVMLExpressionEngine::ParseChainedValue() {
    if (Peek().Is(ZVMLTokenKind::Name)) {
        const ZVMLScanner scanner = scanner_;
        const ZVMLToken token = lookahead_;
        const std::string target = Take().text;
        if (Peek().IsOperator('[') || Peek().IsOperator('=')) {
            const std::vector<int> indices = ParseBracketGroups();
            if (Peek().IsOperator('=')) {
                Take();
                StoreAssignment(target, indices);
                return ReadVariable(target, indices);
            }
        }
        scanner_ = scanner;
        lookahead_ = token;
    }
    return ParseExpression();
}

void ZVMLExpressionEngine::StoreAssignment(const std::string& name, const std::vector<int>& indices) {
    if (Peek().Is(ZVMLTokenKind::String)) {
        const std::string text = ProcessEscapes(Take().text);
        int code = 0;
        if (indices.empty())
            code = env_.SetValue(name, text);
        else if (indices.size() == 1)
            code = env_.SetValue(name, indices[0], text);
        else
            code = env_.SetElementText(name, indices, text);
        if (code != 0) Fail("cannot assign to " + name);
        lineValue_ = static_cast<double>(text.size());
    } else {
        const double v = ParseChainedValue();
        double stored = v;
        if (indices.empty()) {
            if (env_.SetValue(name, v, stored) != 0) {
                if (env_.SetValue(name, ToInt32(v)) != 0) Fail("cannot assign to " + name);
                stored = ToInt32(v);
            }
        } else if (indices.size() == 1) {
            if (env_.SetValue(name, indices[0], v, stored) != 0) {
                if (env_.SetValue(name, indices[0], static_cast<int>(ToInt32(v))) != 0)
                    Fail("cannot assign to " + name);
                stored = ToInt32(v);
            }
        } else if (env_.SetElement(name, indices, v, stored) != 0) {
            Fail("cannot assign to " + name);
        }
        lineValue_ = stored;
    }
}

int ZVMLExpressionEngine::ParseDeclaration(const ZVMLToken& keyword) {
    const std::vector<Item> items = ParseItemList(false);
    Expect(ZVMLTokenKind::Eol, "end of line");
    if (!keyword.Is(ZVMLTokenKind::Clear))
        for (const Item& item : items)
            if (item.isString && IsUnitWord(item.name)) Fail(UnitNameError(item.name));
    // Items written as expressions (or left empty) name nothing; the store would refuse the empty
    // name, and that refusal is ignored like every other refusal of a declaration.
    for (const Item& item : items) {
        if (!item.isString) continue;
        if (keyword.Is(ZVMLTokenKind::Clear))
            (void)env_.DeleteVariable(item.name);
        else
            (void)env_.AddVariable(item.name, keyword.code);
    }
    return kDeclared;
}

int ZVMLExpressionEngine::ParseArrayDeclaration() {
    Take();
    if (mode_ != ZVMLMode::Statement && !Peek().Is(ZVMLTokenKind::Name)) Fail("syntax error: array name expected");
    const std::string name = mode_ == ZVMLMode::Statement ? ParseTargetName("array name") : Take().text;
    const std::vector<int> sizes = ParseBracketGroups();
    if (sizes.empty()) Fail("syntax error: array size expected");
    if (mode_ == ZVMLMode::Statement) {
        std::size_t count = 1;
        for (const int n : sizes) {
            if (n < 0) Fail("negative array size for " + name);
            if (n > 0 && count > maxArrayElements_ / static_cast<std::size_t>(n)) Fail("array " + name + " is too large");
            count *= static_cast<std::size_t>(n);
        }
    }
    std::vector<double> initial;
    const bool initialised = Peek().IsOperator('=');
    if (initialised) {
        Take();
        ExpectOperator('{', "\"{\"");
        for (const Item& item : ParseItemList(true)) initial.push_back(item.Numeric());
        ExpectOperator('}', "\"}\"");
    }
    Expect(ZVMLTokenKind::Eol, "end of line");
    if (env_.DimensionArray(name, sizes, initialised ? &initial : nullptr) != 0)
        Fail("cannot dimension array " + name);
    return kDeclared;
}

// A macro line: declarations of bare names, CLEAR, ARRAY or an assignment. Command statements
// never reach here; any other word at the start is an unknown statement.
int ZVMLExpressionEngine::ParseStatement() {
    const ZVMLToken& t = Peek();
    int result = kValue;
    if (t.Is(ZVMLTokenKind::Eol)) {
        result = kNoValue;
    } else if (t.Is(ZVMLTokenKind::Type) || t.Is(ZVMLTokenKind::Clear)) {
        result = ParseBareDeclaration(Take());
    } else if (t.Is(ZVMLTokenKind::Array)) {
        result = ParseArrayDeclaration();
    } else if (t.Is(ZVMLTokenKind::Name) || t.Is(ZVMLTokenKind::Unit) || t.IsOperator('%')) {
        const bool plainName = t.Is(ZVMLTokenKind::Name);
        const std::string name = ParseTargetName("variable name");
        const std::vector<int> indices = ParseBracketGroups();
        if (!Peek().IsOperator('=')) {
            if (plainName && indices.empty()) Fail("unknown statement " + name);
            Fail("syntax error: \"=\" expected");
        }
        Take();
        ParseAssignment(name, indices);
    } else {
        Fail("syntax error: statement expected");
    }
    Expect(ZVMLTokenKind::End, "end of text");
    return result;
}

// A variable named as a target or operand: a name, "%" and a name (a document variable), or in
// a declaration list a quoted name as the calculator writes it. A unit word names no variable;
// only CLEAR (`clearing`) takes one, as removing a name is always harmless.
std::string ZVMLExpressionEngine::ParseTargetName(const char* what, bool clearing) {
    if (Peek().IsOperator('%')) {
        Take();
        if (!Peek().Is(ZVMLTokenKind::Name)) Fail(std::string("syntax error: ") + what + " expected after \"%\"");
        return "%" + Take().text;
    }
    if (IsUnitWordToken(Peek()) && !clearing) Fail(UnitNameError(Peek().text));
    if (!Peek().Is(ZVMLTokenKind::Name) && !IsUnitWordToken(Peek()))
        Fail(std::string("syntax error: ") + what + " expected");
    return Take().text;
}

// "TYPE a, b = 1, c[0]" and "CLEAR a, b". A declared name that exists already keeps its value
// (recorded macros clear before they declare); CLEAR of a name that does not exist is harmless.
int ZVMLExpressionEngine::ParseBareDeclaration(const ZVMLToken& keyword) {
    const bool clear = keyword.Is(ZVMLTokenKind::Clear);
    constexpr int kExists = 35;
    for (;;) {
        std::string name;
        if (Peek().Is(ZVMLTokenKind::String)) {
            name = Take().text;
            if (!clear && IsUnitWord(name)) Fail(UnitNameError(name));
        } else {
            name = ParseTargetName("variable name", clear);
        }
        if (clear) {
            (void)env_.DeleteVariable(name);
        } else {
            const std::vector<int> sizes = ParseBracketGroups();
            if (!sizes.empty()) {
                std::size_t count = 1;
                for (const int n : sizes) {
                    if (n < 0) Fail("negative array size for " + name);
                    if (n > 0 && count > maxArrayElements_ / static_cast<std::size_t>(n))
                        Fail("array " + name + " is too large");
                    count *= static_cast<std::size_t>(n);
                }
                const int rc = env_.AddArrayVariable(name, keyword.code);
                if (rc != 0 && rc != kExists) Fail("cannot declare array " + name);
                if (env_.DimensionArray(name, sizes, nullptr) != 0) Fail("cannot dimension array " + name);
            } else {
                const int rc = env_.AddVariable(name, keyword.code);
                if (rc != 0 && rc != kExists) Fail("cannot declare " + name);
                if (Peek().IsOperator('=')) {
                    Take();
                    StoreAssignment(name, {});
                }
            }
        }
        if (!Peek().IsOperator(',')) break;
        Take();
    }
    Expect(ZVMLTokenKind::Eol, "end of line");
    return kDeclared;
}

void ZVMLExpressionEngine::ParseArgument(Argument& arg) {
    arg.number = 0.0;
    arg.text.clear();
    const ZVMLToken& t = Peek();
    if (t.IsOperator(',') || t.Is(ZVMLTokenKind::Eol)) {
        arg.kind = Argument::Kind::Empty;
        return;
    }
    if (t.Is(ZVMLTokenKind::String)) {
        arg.kind = Argument::Kind::String;
        arg.text = ProcessEscapes(Take().text);
        return;
    }
    if (t.Is(ZVMLTokenKind::Name) || t.IsOperator('%')) {
        std::string name = ParseTargetName("variable name");
        const std::vector<int> indices = ParseBracketGroups();
        if (indices.empty() && (Peek().IsOperator(',') || Peek().Is(ZVMLTokenKind::Eol))) {
            arg.kind = Argument::Kind::Name;
            arg.text = std::move(name);
            return;
        }
        pending_ = ReadVariable(name, indices);
        hasPending_ = true;
    } else if (t.Is(ZVMLTokenKind::Unit)) {
        // A unit word alone is a variable of that name ("m"); before "(" it converts as usual.
        const ZVMLToken unit = Take();
        if (IsUnitWordToken(unit) && (Peek().IsOperator(',') || Peek().Is(ZVMLTokenKind::Eol))) {
            arg.kind = Argument::Kind::Name;
            arg.text = unit.text;
            return;
        }
        ExpectOperator('(', "\"(\"");
        const double v = ParseExpression();
        ExpectOperator(')', "\")\"");
        pending_ = Convert(v, unit.code);
        hasPending_ = true;
    }
    arg.kind = Argument::Kind::Number;
    arg.number = ParseExpression();
}

// Items separated by commas. A comma first in the list or right after another adds an empty
// item; a trailing comma adds nothing, except inside braces, where the list must end with an item.
std::vector<ZVMLExpressionEngine::Item> ZVMLExpressionEngine::ParseItemList(bool inBraces) {
    std::vector<Item> items;
    bool afterComma = true;
    bool any = false;
    for (;;) {
        const ZVMLToken& t = Peek();
        if (t.IsOperator(',')) {
            if (afterComma) items.emplace_back();
            Take();
            afterComma = true;
            any = true;
            continue;
        }
        if (t.Is(ZVMLTokenKind::Eol) || t.Is(ZVMLTokenKind::End) || (inBraces && t.IsOperator('}'))) break;
        // Inside braces a blank separates items too: recorded matrices put each row on a line of
        // its own, ended by a line continuation instead of a comma.
        if (!afterComma && !inBraces) Fail("syntax error: \",\" expected");
        Item item;
        if (t.Is(ZVMLTokenKind::String)) {
            item.name = Take().text;
            item.isString = true;
        } else {
            item.value = ParseExpression();
        }
        item.hasValue = true;
        items.push_back(std::move(item));
        afterComma = false;
        any = true;
    }
    if (!any || (inBraces && afterComma)) Fail("syntax error: list item expected");
    return items;
}

std::vector<int> ZVMLExpressionEngine::ParseBracketGroups() {
    std::vector<int> indices;
    while (Peek().IsOperator('[')) {
        Take();
        indices.push_back(ToInt32(ParseExpression()));
        ExpectOperator(']', "\"]\"");
    }
    return indices;
}

double ZVMLExpressionEngine::ParseExpression() {
    if (++nesting_ > kMaxNesting) Fail("expression nested too deeply");
    const double v = ParseConditional();
    --nesting_;
    return v;
}

// Both branches are always evaluated; only the choice depends on the condition.
double ZVMLExpressionEngine::ParseConditional() {
    const double condition = ParseBinary(0);
    if (!Peek().IsOperator('?')) return condition;
    Take();
    const double first = ParseExpression();
    ExpectOperator(':', "\":\"");
    const double second = ParseExpression();
    return condition != 0.0 ? first : second;
}

double ZVMLExpressionEngine::ParseBinary(int minLevel) {
    double lhs = minLevel > 9 ? ParsePower() : ParseBinary(minLevel + 1);
    if (minLevel > 9) return lhs;
    while (BinaryLevel(Peek()) == minLevel) {
        const int op = Take().code;
        const double rhs = ParseBinary(minLevel + 1);
        switch (op) {
            case ZVMLOp_Or:
                lhs = Bool(lhs != 0.0 || rhs != 0.0);
                break;
            case ZVMLOp_And:
                lhs = Bool(lhs != 0.0 && rhs != 0.0);
                break;
            case '|':
                lhs = ToInt32(lhs) | ToInt32(rhs);
                break;
            case '#':
                lhs = ToInt32(lhs) ^ ToInt32(rhs);
                break;
            case '&':
                lhs = ToInt32(lhs) & ToInt32(rhs);
                break;
            case ZVMLOp_Equal:
                lhs = Bool(lhs == rhs);
                break;
            case ZVMLOp_NotEqual:
                lhs = Bool(lhs != rhs);
                break;
            case '<':
                lhs = Bool(lhs < rhs);
                break;
            case '>':
                lhs = Bool(lhs > rhs);
                break;
            case ZVMLOp_LessEqual:
                lhs = Bool(lhs <= rhs);
                break;
            case ZVMLOp_GreaterEqual:
                lhs = Bool(lhs >= rhs);
                break;
            case ZVMLOp_ShiftLeft:
                lhs = static_cast<std::int32_t>(static_cast<std::uint32_t>(ToInt32(lhs))
                                                << (ToInt32(rhs) & 31));
                break;
            case ZVMLOp_ShiftRight:
                lhs = ToInt32(lhs) >> (ToInt32(rhs) & 31);
                break;
            case '+':
                lhs += rhs;
                break;
            case '-':
                lhs -= rhs;
                break;
            case '*':
                lhs *= rhs;
                break;
            case '/':
                if (rhs == 0.0) Fail("division by zero");
                lhs /= rhs;
                break;
            case '%': {
                const std::int32_t a = ToInt32(lhs), b = ToInt32(rhs);
                if (b == 0) Fail("remainder by zero");
                // INT_MIN % -1 overflows in C++; its mathematical value is 0.
                lhs = b == -1 ? 0 : a % b;
                break;
            }
            default:
                break;
        }
    }
    return lhs;
}

// "^" groups from the left, and its operands are unary terms: 2^3^2 is 64 and 2^-2 is 0.25.
double ZVMLExpressionEngine::ParsePower() {
    double lhs = ParseUnary();
    while (Peek().IsOperator('^')) {
        Take();
        lhs = std::pow(lhs, ParseUnary());
    }
    return lhs;
}

// A unary operator applies to a primary only, so -2^2 is 4 and "--2" is a syntax error.
double ZVMLExpressionEngine::ParseUnary() {
    if (hasPending_) {
        hasPending_ = false;
        return pending_;
    }
    const ZVMLToken& t = Peek();
    if (t.kind == ZVMLTokenKind::Operator &&
        (t.code == '+' || t.code == '-' || t.code == '~' || t.code == '!')) {
        const int op = Take().code;
        const double v = ParsePrimary();
        switch (op) {
            case '-':
                return -v;
            case '~':
                return ~ToInt32(v);
            case '!':
                return Bool(v == 0.0);
            default:
                return v;
        }
    }
    return ParsePrimary();
}

double ZVMLExpressionEngine::ParsePrimary() {
    const ZVMLToken& t = Peek();
    switch (t.kind) {
        case ZVMLTokenKind::Number:
            return ParseNumberWithUnits(Take().number);
        case ZVMLTokenKind::Unit: {
            const int unit = Take().code;
            ExpectOperator('(', "\"(\"");
            const double v = ParseExpression();
            ExpectOperator(')', "\")\"");
            return Convert(v, unit);
        }
        case ZVMLTokenKind::Function:
            return ParseFunction(Take().code);
        case ZVMLTokenKind::Sizeof: {
            Take();
            ExpectOperator('(', "\"(\"");
            if (!Peek().Is(ZVMLTokenKind::Name)) Fail("syntax error: variable name expected");
            const std::string name = Take().text;
            ExpectOperator(')', "\")\"");
            return env_.GetVariableSize(name);
        }
        case ZVMLTokenKind::Copsize: {
            Take();
            ExpectOperator('(', "\"(\"");
            if (!Peek().Is(ZVMLTokenKind::Type)) Fail("syntax error: type word expected");
            const int type = Take().code;
            ExpectOperator(')', "\")\"");
            return CopSize(type);
        }
        case ZVMLTokenKind::Name: {
            const std::string name = Take().text;
            return ReadVariable(name, ParseBracketGroups());
        }
        case ZVMLTokenKind::Operator:
            // In a macro "%" at an operand position names a document variable; elsewhere it is
            // the remainder operator.
            if (t.code == '%' && mode_ == ZVMLMode::Statement) {
                const std::string name = ParseTargetName("variable name");
                return ReadVariable(name, ParseBracketGroups());
            }
            if (t.code == '(') {
                Take();
                const double v = ParseExpression();
                ExpectOperator(')', "\")\"");
                return v;
            }
            break;
        default:
            break;
    }
    Fail("syntax error");
}

// A number with a unit word is converted into the part's units; "10 ft 6 in" is one length, and
// a foot length followed by a number must go on with the inch word.
double ZVMLExpressionEngine::ParseNumberWithUnits(double number) {
    if (!Peek().Is(ZVMLTokenKind::Unit)) return number;
    const int unit = Take().code;
    if (unit != ZVMLUnit_Foot || !Peek().Is(ZVMLTokenKind::Number)) return Convert(number, unit);
    const double inches = Take().number;
    if (!Peek().Is(ZVMLTokenKind::Unit) || Peek().code != ZVMLUnit_Inch)
        Fail("syntax error: inch mark expected");
    Take();
    return Convert(number, ZVMLUnit_Foot) + Convert(inches, ZVMLUnit_Inch);
}

double ZVMLExpressionEngine::Convert(double value, int unitCode) {
    (void)env_.ConvertFromUnit(value, unitCode);  // no part: the value stays as written
    return value;
}

std::vector<double> ZVMLExpressionEngine::ParseArguments(std::size_t count) {
    std::vector<double> args;
    ExpectOperator('(', "\"(\"");
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) ExpectOperator(',', "\",\"");
        args.push_back(ParseExpression());
    }
    ExpectOperator(')', "\")\"");
    return args;
}

// Angles are degrees: trigonometric arguments are converted and normalised first, and the arc
// functions answer in [0, 360).
double ZVMLExpressionEngine::ParseFunction(int function) {
    std::size_t count = 1;
    if (function == ZVMLFn_Dms) count = 3;
    if (function == ZVMLFn_Atan2 || function == ZVMLFn_Fmod || function == ZVMLFn_Hypot ||
        function == ZVMLFn_Pow)
        count = 2;
    const std::vector<double> a = ParseArguments(count);
    switch (function) {
        case ZVMLFn_Abs:
            return std::fabs(a[0]);
        case ZVMLFn_Sin:
            return std::sin(Radians(a[0]));
        case ZVMLFn_Cos:
            return std::cos(Radians(a[0]));
        case ZVMLFn_Tan:
            return std::tan(Radians(a[0]));
        case ZVMLFn_Sinh:
            return std::sinh(Radians(a[0]));
        case ZVMLFn_Cosh:
            return std::cosh(Radians(a[0]));
        case ZVMLFn_Tanh:
            return std::tanh(Radians(a[0]));
        case ZVMLFn_Asin:
            return Degrees(std::asin(a[0]));
        case ZVMLFn_Acos:
            return Degrees(std::acos(a[0]));
        case ZVMLFn_Atan:
            return Degrees(std::atan(a[0]));
        case ZVMLFn_Atan2:
            return Degrees(std::atan2(a[0], a[1]));
        case ZVMLFn_Dms: {
            const double perMinute = 1.0 / 60, perSecond = 1.0 / 3600;
            return a[0] + a[1] * perMinute + a[2] * perSecond;
        }
        case ZVMLFn_Ceil:
            return std::ceil(a[0]);
        case ZVMLFn_Floor:
            return std::floor(a[0]);
        case ZVMLFn_Exp:
            return std::exp(a[0]);
        case ZVMLFn_Log:
            return std::log(a[0]);
        case ZVMLFn_Log10:
            return std::log10(a[0]);
        case ZVMLFn_Sqrt:
            return std::sqrt(a[0]);
        case ZVMLFn_Fmod:
            return std::fmod(a[0], a[1]);
        case ZVMLFn_Hypot:
            return std::hypot(a[0], a[1]);
        case ZVMLFn_Pow:
            return std::pow(a[0], a[1]);
        default:
            Fail("unknown function");
    }
}

double ZVMLExpressionEngine::ReadVariable(const std::string& name, const std::vector<int>& indices) {
    const std::vector<int>* list = indices.empty() ? nullptr : &indices;
    double d = 0.0;
    if (env_.GetValue(name, list, d) == 0) return d;
    int i = 0;
    if (env_.GetValue(name, list, i) == 0) return i;
    env_.ReportUnreadable(name);
    Fail("cannot read variable " + name);
}
