// The commands' option statements the Entity and Transform pages record: what the pages recorded
// replays to the same stored options, and a value the page does not offer, a missing value or a
// fraction stops the macro at its line with nothing stored.
#include "app/frame/ZVCommandOptions.h"
#include "entities/document/ZVPartDoc.h"
#include "macro/ZVMLInterpreter.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs macro text against one part and reads the outcome back through the application's settings
// store. The options live in that store and not in the part, so a test that needs them unset has
// to call Forget.
class ZVMLCommandOptionsTest : public ZVHeadlessFixture {
protected:
    // "" when the run ended well, else "line: reason".
    std::string Run(const std::string& text) {
        ZVMLInterpreter interpreter(part);
        if (interpreter.RunText(text, "options.zml").ok()) return "";
        return std::to_string(interpreter.ErrorLine()) + ": " + interpreter.ErrorReason();
    }
    // Every value of both pages as stored.
    static std::vector<int> Stored() {
        // Loads into new page objects, so the values come from the settings store and not from a
        // page a test has changed in memory. The Entity page's values come first, then the
        // Transform page's.
        ZVEntityOptions entity;
        ZVXFormOptions xform;
        entity.Load();
        xform.Load();
        std::vector<int> all = entity.values;
        all.insert(all.end(), xform.values.begin(), xform.values.end());
        return all;
    }
    static void Forget() {
        ZVEntityOptions entity;
        ZVXFormOptions xform;
        // The casts give both list elements one pointer type; without them the braced list has no
        // type to deduce.
        for (const ZVCommandOptions* page :
             {static_cast<ZVCommandOptions*>(&entity), static_cast<ZVCommandOptions*>(&xform)})
            for (const auto& item : page->Items())
                ZVWinApp::Settings()->Delete(item.key.section, item.key.name);
    }
    ZVPartDoc part;
};

}  // namespace

TEST_F(ZVMLCommandOptionsTest, WhatThePagesRecordedReplaysToTheSameOptions) {
    ZVEntityOptions entity;
    entity.Load();
    *entity.Value("MODBRKLEVEL") = 0;
    *entity.Value("MODBRKATTRIB") = 1;
    *entity.Value("MODBRKGROUP") = 3;
    *entity.Value("MODCCPGROUP") = 1;
    *entity.Value("MODCCPPARENT") = 0;
    ZVXFormOptions xform;
    xform.Load();
    *xform.Value("XFLEVOPT") = 0;
    *xform.Value("XFCPYOPT") = 0;
    *xform.Value("XFJPTOPT") = 0;
    *xform.Value("XFJPTRUL") = 1;
    *xform.Value("XFJPTCPY") = 0;
    *xform.Value("XFGRPOPT") = 2;
    ASSERT_TRUE(entity.Apply());
    ASSERT_TRUE(xform.Apply());
    std::string text;
    for (const ZVCommandOptions* page :
         {static_cast<ZVCommandOptions*>(&entity), static_cast<ZVCommandOptions*>(&xform)})
        for (const std::string& line : page->Record()) text += line + "\n";
    const std::vector<int> expected = Stored();
    // Five Entity values, then six Transform values, in the order of the assignments above.
    // Written out as literals, they check what Apply stored before the replay is compared with it.
    ASSERT_EQ(expected, (std::vector<int>{0, 1, 3, 1, 0, 0, 0, 0, 1, 0, 2}));

    Forget();
    // If the unset options already equalled the recorded ones, a replay that did nothing would
    // pass.
    ASSERT_NE(Stored(), expected);
    EXPECT_EQ(Run(text), "") << text;
    EXPECT_EQ(Stored(), expected);
}

TEST_F(ZVMLCommandOptionsTest, AValueThePageDoesNotOfferStopsTheMacroAtItsLine) {
    for (const char* statement : {"SET MODBRKGROUP, 4", "SET XFJPTOPT, 0.5", "SET XFLEVOPT",
                                  "SET XFGRPOPT, -1", "SET MODCCPGROUP, \"1\""}) {
        SCOPED_TRACE(statement);
        const std::vector<int> before = Stored();
        const std::string error =
            Run("SET MODBRKATTRIB, 1\n" + std::string(statement) + "\nSET XFCPYOPT, 0\n");
        EXPECT_EQ(error.substr(0, 3), "2: ") << error;
        // The fallback -1 comes back while the key is absent; the third line would have stored 0.
        EXPECT_EQ(ZVWinApp::Settings()->GetInt("XForm", "CopyOption", -1), -1) << "the macro stopped there";
        // Deletes the keys so that the next statement starts from the same options as this one
        // did, which the comparison confirms.
        Forget();
        EXPECT_EQ(Stored(), before);
    }
}
