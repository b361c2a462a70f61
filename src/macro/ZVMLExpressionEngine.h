#pragma once
// The macro language's one expression engine: reads one line, evaluates it as it parses, and
// carries out its assignments and declarations through a ZVMLEnvironment. The calculator mode is
// the language of typed values (expressions, assignments, declarations with quoted names). The
// statement mode is what macro files need on top of it: declarations of bare names with
// initialisers and array sizes ("INT n = 3, m", "DOUBLE a[0]"), "CLEAR a, b", assignments and
// "%name" document variables at operand positions; every other line is refused there (the
// interpreter carries out the command statements and reads their arguments through
// EvaluateArguments). Evaluation is bounded: nesting deeper than kMaxNesting is refused, whatever
// the text, and so is an array of more than the settable element limit.
#include "macro/ZVMLScanner.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ZVMLEnvironment;

enum class ZVMLMode { Calculator, Statement };

class ZVMLExpressionEngine {
public:
    // Line results, as the calculator's callers know them.
    static constexpr int kValue = 0;     // an expression or assignment line; the value is set
    static constexpr int kNoValue = 1;   // an empty line, or a syntax or evaluation error
    static constexpr int kDeclared = 2;  // a declaration line was carried out; the value is 0
    static constexpr int kMaxNesting = 200;

    // Keeps a reference to the environment for its own lifetime.
    explicit ZVMLExpressionEngine(ZVMLEnvironment& environment, ZVMLMode mode = ZVMLMode::Calculator);

    // Evaluates one line (a line break is appended, so the text must hold exactly one line).
    // `value` receives the line value set before any failure, else 0.
    int EvaluateLine(std::string_view text, double& value);
    // Why the last line gave kNoValue; empty after an empty line or a success.
    const std::string& LastError() const { return error_; }

    // One item of a statement's comma-separated argument list.
    struct Argument {
        enum class Kind { Empty, Number, String, Name };
        Kind kind = Kind::Empty;
        double number = 0.0;  // Number: the value
        std::string text;     // String: its value, escapes processed; Name: the name as written
    };
    // Reads `text` (one line) as a list of arguments: an empty item, a string literal, a lone
    // variable name (not evaluated, so that handles and arrays pass by name), or an expression.
    // `args` is reused (its strings keep their capacity). False, with LastError set, on an error.
    [[nodiscard]] bool EvaluateArguments(std::string_view text, std::vector<Argument>& args);
    // A statement line kept in a form the engine carries out again without reading its text: the
    // lines recorded macros repeat most, "CLEAR a, b", "DOUBLE a, b" (a type word and plain names)
    // and "a = 1.5" or "a = -1.5" (a plain name and a number). Compile answers false for any other
    // line, and in calculator mode; such a line is read by EvaluateLine as before.
    struct Compiled {
        enum class Form { Clear, Declare, Assign };
        Form form = Form::Assign;
        int typeCode = 0;                // Declare: the type word's code
        double value = 0.0;              // Assign: the number
        std::vector<std::string> names;  // as written; Assign: the one target
    };
    [[nodiscard]] bool Compile(std::string_view text, Compiled& line) const;
    // Compile for "name = number" and "name = -number" only, read without tokens: quicker than
    // looking the text up among lines met before. False also for a line Compile would take.
    [[nodiscard]] bool CompileAssignment(std::string_view text, Compiled& line) const;
    // The reading CompileAssignment makes, without taking the line: the target as the text writes
    // it and the number. The target is not checked against the keywords (CompileAssignment
    // refuses a keyword); a name the caller found as a variable before is one.
    [[nodiscard]] static bool ReadNumberAssignment(std::string_view text, std::string_view& name,
                                                   double& value);
    // Carries out a compiled line, answering as EvaluateLine answers for the line's text.
    int EvaluateCompiled(const Compiled& line, double& value);
    // Reads an argument list made only of numbers (a minus sign may lead one), string literals,
    // lone plain names and empty items as EvaluateArguments reads it, in one pass over the text.
    // False for any other list (`args` is then unspecified): EvaluateArguments reads that one.
    // Such a list reads the same whatever the variables hold.
    [[nodiscard]] bool LiteralArguments(std::string_view text, std::vector<Argument>& args) const;
    // One expression and nothing else; kValue or kNoValue as EvaluateLine answers.
    int EvaluateExpression(std::string_view text, double& value);
    // The numeric value of a variable (double or int); false when it has none.
    [[nodiscard]] bool ReadNumber(const std::string& name, double& value);
    // Most elements an array statement may ask for (statement mode).
    void SetMaxArrayElements(std::size_t count) { maxArrayElements_ = count; }

private:
    struct Item;
    enum class Reading { Read, None, Unsure };  // Unsure: the token reading decides
    static Reading ReadAssignment(std::string_view text, Compiled& line, bool settle);
    // NoAssignment: a word not followed by "=" (`name` holds the word); Other: "=" and then
    // something else than a number alone.
    enum class Shape { NumberAssignment, NoAssignment, Other };
    static Shape ReadAssignmentShape(std::string_view text, std::string_view& name, double& value);
    static bool PlainArguments(std::string_view text, std::vector<Argument>& args);
    struct Failure {};  // thrown inside one evaluation only, caught by EvaluateLine

    int ParseLine();
    int ParseStatement();
    int ParseBareDeclaration(const ZVMLToken& keyword);
    std::string ParseTargetName(const char* what, bool clearing = false);
    void StoreAssignment(const std::string& name, const std::vector<int>& indices);
    double ParseChainedValue();
    void ParseArgument(Argument& arg);
    template <class Body>
    bool Guarded(std::string_view text, Body&& body);
    int ParseDeclaration(const ZVMLToken& keyword);
    int ParseArrayDeclaration();
    void ParseAssignment(const std::string& name, const std::vector<int>& indices);
    std::vector<Item> ParseItemList(bool inBraces);
    std::vector<int> ParseBracketGroups();

    double ParseExpression();
    double ParseConditional();
    double ParseBinary(int minLevel);
    double ParsePower();
    double ParseUnary();
    double ParsePrimary();
    double ParseNumberWithUnits(double number);
    double ParseFunction(int function);
    std::vector<double> ParseArguments(std::size_t count);
    double ReadVariable(const std::string& name, const std::vector<int>& indices);
    double Convert(double value, int unitCode);

    const ZVMLToken& Peek() { return lookahead_; }
    ZVMLToken Take();
    void Expect(ZVMLTokenKind kind, const char* what);
    void ExpectOperator(int op, const char* what);
    [[noreturn]] void Fail(std::string why);
    std::size_t OpenStringColumn() const;

    ZVMLEnvironment& env_;
    ZVMLMode mode_;
    std::string input_;
    ZVMLScanner scanner_{std::string_view()};
    ZVMLToken lookahead_;
    bool hasPending_ = false;  // a variable already read at the start of an expression line
    double pending_ = 0.0;
    int nesting_ = 0;
    double lineValue_ = 0.0;
    std::string error_;
    std::size_t maxArrayElements_ = std::size_t{1} << 22;
};
