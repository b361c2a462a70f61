// Bad input at the creation commands: typed junk refused by the calculator field while the prompt
// keeps waiting, and degenerate or extreme input that never hands a non-finite number to an entity.
#include "create/geometry/ZVArcCommands.h"
#include "create/geometry/ZVCircleCommands.h"
#include "services/ZVStdioFile.h"
#include "services/ZVWinApp.h"
#include "tests/create/ZVCreateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace {

class CreateBadInput : public ZVCreateFixture {
protected:
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const ZVMessageBoxRequest& r : boxes->Shown()) out.push_back(r.text);
        return out;
    }
    // Every number the entity holds, as its export writes them, and its points along each segment
    // are finite.
    void ExpectFinite(ZVEntity& e) {
        const std::string path = dir / "entity.zml";
        {
            ZVStdioFile file;
            ASSERT_TRUE(file.Open(path).ok());
            (void)e.Export(&file, 0, 0);
            ASSERT_TRUE(file.Close().ok());
        }
        std::string text = ZVScratchFolder::ReadFile(path);
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
        for (int seg = 1; seg <= std::max(1, e.SegmentCount()); ++seg)
            for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                ZVCoord p;
                if (e.Evaluate(false, false, seg, t, nullptr, &p) != 0) continue;
                EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()))
                    << "segment " << seg << " at " << t;
            }
    }
};

}  // namespace

// "1/0", binary junk, "1e999" and 10,000 characters typed into a value prompt: 11012, and the
// prompt keeps waiting (escaped here), nothing built.
TEST_F(CreateBadInput, TypedJunkIsRefusedAndThePromptKeepsWaiting) {
    std::string longText;
    while (longText.size() < 10000) longText += "1+";
    const std::string junk[] = {"1/0", "\x01\x02\x7f\xfe\xff", "1e999", longText};
    // A value prompt of each kind of command: a radius, an included angle, a side count, a corner
    // radius, a chamfer distance.
    const char* commands[] = {"41042", "41030", "41004", "41075", "41234"};
    for (const char* command : commands) {
        for (const std::string& text : junk) {
            SCOPED_TRACE(std::string(command) + " typed " + std::to_string(text.size()) + " bytes");
            boxes->Clear();
            Run(std::string("command ") + command + "\ntype 0 " + text + "\naccept\nescape\n");
            EXPECT_EQ(Player()->Error(), "");
            EXPECT_EQ(Messages(), std::vector<std::string>{ZVWinApp::LoadString(11012)});
            EXPECT_TRUE(Built().empty());
        }
    }
}

// Degenerate and extreme input: whatever is built holds finite numbers only.
TEST_F(CreateBadInput, NoCommandHandsANonFiniteNumberToAnEntity) {
    doc->Record().constant3D = false;
    const char* scripts[] = {
        // Far apart positions whose distance overflows.
        "command 40994\nclick active -1e300 -1e300 0\nclick active 1e300 1e300 0\nescape\n",
        "command 41046\nclick active -1e300 0 0\nclick active 1e300 0 0\nescape\n",
        "command 41043\nclick active 0 0 0\nclick active 1e300 1e300 0\nescape\n",
        "command 41033\nclick active -1e300 0 0\nclick active 0 1e300 0\nclick active 1e300 0 0\nescape\n",
        "command 41060\nclick active -1e300 -1e300 0\nclick active 1e300 1e300 0\nescape\n",
        // Coincident, collinear and tiny input.
        "command 40994\nclick active 1 1 0\nclick active 1 1 0\nescape\n",
        "command 41033\nclick active 0 0 0\nclick active 1 1 0\nclick active 2 2 0\nescape\n",
        "command 41046\nclick active 3 3 0\nclick active 3 3 0\nescape\n",
        "command 41042\ntype 0 1e-300\naccept\nclick active 0 0 0\nescape\n",
        "command 41042\ntype 0 1e300\naccept\nclick active 0 0 0\nescape\n",
        "command 41030\ntype 0 1e-12\naccept\nclick active 0 0 0\nclick active 1 0 0\nescape\n",
        "command 41030\ntype 0 359.9999999999\naccept\nclick active 0 0 0\nclick active 1 0 0\nescape\n",
        "command 41004\ntype 0 3\naccept\ntype 0 1e300\naccept\nmenu 1\ntype 0 1\naccept\n"
        "click active 0 0 0\nescape\n",
        "command 41075\ntype 0 1e-300\naccept\nclick active 0 0 0\nclick active 1 1 0\nescape\n",
        "command 41074\nclick active -1e300 -1e300 0\nclick active 1e300 1e300 0\nescape\n",
        "command 41218\ntype 0 1e300\naccept\nclick active 2 2 0\nclick active 1 3 0\nescape\n",
        "command 41234\ntype 0 1e300\naccept\ntype 0 1e300\naccept\nclick active 2 2 0\nclick active 1 3 0\n"
        "escape\n",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        boxes->Clear();
        const std::size_t had = Entities().size();
        Run(script);
        const std::vector<ZVEntity*> now = Entities();
        for (std::size_t k = 0; k < now.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "entity " << k << " (" << now[k]->type().class_name() << ")");
            ExpectFinite(*now[k]);
        }
        // What was built goes again, so that each script meets the same part.
        while (Entities().size() > had && doc->Undo()) {
        }
    }
}
