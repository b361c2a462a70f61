#pragma once
// The macro language's one expression engine: reads one line, evaluates it as it parses, and
// carries out its assignments and declarations through a ZVMLEnvironment. The calculator mode is
// the language of typed values (expressions, assignments, declarations with quoted names); the
// statement mode, which macro files need on top of it, is not available yet and refuses every line.
// Evaluation is bounded: nesting deeper than kMaxNesting is refused, whatever the text.
#include "macro/ZVMLScanner.h"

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

private:
    struct Item;
    struct Failure {};  // thrown inside one evaluation only, caught by EvaluateLine

    int ParseLine();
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
};
