// Every statement form that names its level after the marker 9 also takes the marker with no level
// after it, and then builds on the active level: the gallery macros, with the level left out of
// one kind of statement at a time, replay to as many entities as the macros as written.
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/structure/ZVLevel.h"
#include "entities/variables/ZVMLVars.h"
#include "macro/ZVMLInterpreter.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

namespace {

class BareLevelMarker : public ZVHeadlessFixture {
protected:
    void SetUp() override { ZVMLVars::ClearAllVariables(nullptr); }
    void TearDown() override { ZVMLVars::ClearAllVariables(nullptr); }

    static std::string Read(const std::string& name) {
        std::ifstream in(std::string(ZV_EXAMPLES) + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The statements of `keyword` without the level handle after their marker; `changed` counts them.
    static std::string WithoutLevels(const std::string& text, const std::string& keyword, int& changed) {
        const std::regex handle(", 9, h[A-Za-z]+");
        std::istringstream in(text);
        std::string out, line;
        while (std::getline(in, line)) {
            if (line.rfind(keyword + " ", 0) == 0 && std::regex_search(line, handle)) {
                ++changed;
                line = std::regex_replace(line, handle, ", 9, ", std::regex_constants::format_first_only);
                line = std::regex_replace(line, std::regex(", 9, $"), ", 9");
            }
            out += line + "\n";
        }
        return out;
    }
    // The entities on the part's levels after `text` ran on a new part.
    static std::size_t Replayed(const std::string& text, const std::string& name) {
        ZVMLVars::ClearAllVariables(nullptr);
        ZVPartDoc part;
        ZVMLInterpreter interpreter(part);
        const ZVStatus run = interpreter.RunText(text, name);
        EXPECT_TRUE(run.ok()) << name << ": " << (run.ok() ? "" : run.error().message);
        std::size_t count = 0;
        for (const ZVLevel* level : part.GetDatabase()->level_list().elements()) count += level->entities().size();
        return count;
    }
};

}  // namespace

TEST_F(BareLevelMarker, EveryStatementFormBuildsOnTheActiveLevelWithoutALevelAfterTheMarker) {
    struct Row {
        const char* file;
        const char* keyword;
    };
    const Row rows[] = {
        {"dimension-gallery.zml", "LINDIM"},     {"dimension-gallery.zml", "ANGDIM"},
        {"dimension-gallery.zml", "CIRDIM"},     {"dimension-gallery.zml", "CHAMFDIM"},
        {"dimension-gallery.zml", "BASEDIM"},    {"dimension-gallery.zml", "CENTERLINE"},
        {"dimension-gallery.zml", "NOTE"},       {"dimension-gallery.zml", "LEADERWIT"},
        {"annotation-gallery.zml", "LABEL"},     {"annotation-gallery.zml", "SURFACETEXTURE"},
        {"annotation-gallery.zml", "GEOTOL"},    {"annotation-gallery.zml", "XHATCH"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.keyword);
        const std::string text = Read(row.file);
        ASSERT_FALSE(text.empty());
        int changed = 0;
        const std::string bare = WithoutLevels(text, row.keyword, changed);
        ASSERT_GT(changed, 0);
        const std::size_t expected = Replayed(text, row.file);
        EXPECT_EQ(Replayed(bare, row.file), expected);
    }
}
