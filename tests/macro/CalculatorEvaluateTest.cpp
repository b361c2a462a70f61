#include "macro/CalculatorEvaluate.h"

#include "FakeMacroEnvironment.h"
#include "macro/ZVMLExpressionEngine.h"
#include "services/ZVDecimalPoint.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVTestHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_.texts = std::make_unique<ZVLanguageCatalog>();
        host_.texts->Parse(
            "[texts]\n292 = Recording started\n293 = Recording stopped\n"
            "10705 = The variable %1 is not defined.\n");
        path_ =
            std::filesystem::temp_directory_path() / ("zv_calculator_" + std::to_string(::getpid()) + ".zml");
    }
    void TearDown() override {
        SetCalculatorEnvironment(nullptr);
        host_.recorder.reset();
        ZVWinApp::Reset();
        std::filesystem::remove(path_);
    }
    std::string Recorded() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    ZVTestHost host_;
    ZVHeadlessMessageBoxes* boxes_ = &host_.boxes;
    std::filesystem::path path_;
};

}  // namespace

// A line holding "=" is recorded once it has evaluated, as one line of the recording: a line break
// inside it would add statements of its own, and a trailing backslash would join the next line.
TEST_F(CalculatorTest, OnlyLinesThatEvaluatedAreRecordedAndEachAsOneLine) {
    host_.recorder = std::make_unique<ZVMacroRecorder>();
    ASSERT_TRUE(ZVWinApp::Recorder()->Start(path_.string()).ok());
    FakeMacroEnvironment env;
    env.ints["n"] = 0;
    struct Case {
        const char* typed;
        int result;
    };
    const Case cases[] = {
        {"a = 5", 0},
        {"5 + 1", 0},
        {"1 == 1", 0},
        {"locked = 100 % 7 %s %n", 1},  // refused by the store
        {"a = 1\nCHAIN evil.zml", 1},
        {"a = 1\r\n<evil>run = 1", 1},
        {"a = 2\rABORT", 1},
        {"ABORT = 1", 1},
        {"b = 3 // a note \\", 0},
        {"c = 4 \\", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        double v = 0;
        EXPECT_EQ(CalculatorEvaluate(c.typed, v, env), c.result);
    }
    EXPECT_EQ(env.doubles["a"], 5);  // a line with a line break is not evaluated either
    ZVWinApp::Recorder()->Stop();
    EXPECT_EQ(Recorded(),
              "// Recording started\n"
              "a = 5\n"
              "1 == 1\n"
              "b = 3 // a note \\ //\n"
              "// Recording stopped\n");
}

TEST_F(CalculatorTest, AnUnreadableVariableIsReportedByName) {
    double v = -1;
    EXPECT_EQ(CalculatorEvaluate("width * 2", v), 1);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(boxes_->Shown().size(), 1u);
    EXPECT_EQ(boxes_->Shown()[0].text, "The variable width is not defined.");
}

TEST_F(CalculatorTest, TheInstalledEnvironmentServesTheShortForm) {
    FakeMacroEnvironment env;
    env.doubles["w"] = 4;
    env.partUnits = 1;
    SetCalculatorEnvironment(&env);
    double v = 0;
    EXPECT_EQ(CalculatorEvaluate("w * 1 in", v), 0);
    EXPECT_DOUBLE_EQ(v, 4 * 25.4);
    EXPECT_EQ(CalculatorEvaluate("INT \"k\"", v), 2);
    EXPECT_EQ(env.ints.count("k"), 1u);
    EXPECT_EQ(CalculatorEvaluate(nullptr, v), 1);
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(CalculatorTest, WithACommaSeparatorEveryCommaReadsAsThePoint) {
    // Typed text goes through the user's separator first; the test machine's locale uses the
    // point, so the comma is given here as the calculator would receive it from such a locale.
    FakeMacroEnvironment env;
    ZVMLExpressionEngine engine(env);
    struct Case {
        const char* typed;
        int result;
        double value;
    };
    for (const Case& c : {Case{"1,5", 0, 1.5}, Case{"ATAN2(1,2)", 1, 0}}) {
        std::string line = c.typed;
        NormalizeDecimalPoint(line, ",");
        double v = -1;
        EXPECT_EQ(engine.EvaluateLine(line, v), c.result) << c.typed;
        EXPECT_EQ(v, c.value) << c.typed;
    }
}
