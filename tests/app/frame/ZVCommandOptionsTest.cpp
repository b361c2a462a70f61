// The Entity and Transform options without their pages: what applying records (the caption, then
// only the values changed since loading), the join rule's enabling, values the page does not offer
// refused with nothing stored, and stored values kept as they are when their control is disabled.
#include "app/frame/ZVCommandOptions.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
using ZVCommandOptionsTest = ZVHeadlessFixture;
using Lines = std::vector<std::string>;
}  // namespace

// Each case builds its page object afresh, loads it, edits values in memory through Value(), then
// applies. The record is compared line by line, and the store is checked for one key whose
// presence or absence shows what Apply wrote.
TEST_F(ZVCommandOptionsTest, ApplyingRecordsTheCaptionAndOnlyTheChangedValues) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    store.PutInt("XForm", "GroupOption", 1, 0);  // so that a change to 0 removes it
    // The pairs in set are written in order, so a later pair for the same statement overwrites the
    // earlier one. The last three fields name one key and the value it must hold after Apply.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<ZVCommandOptions>()> make;
        std::vector<std::pair<const char*, int>> set;
        Lines recorded;
        const char* section;
        const char* key;
        int stored;  // -1: not stored
    };
    const auto entity = [] { return std::make_unique<ZVEntityOptions>(); };
    const auto xform = [] { return std::make_unique<ZVXFormOptions>(); };
    // All rows share one store, so their order matters. The first needs GroupOption absent and
    // must run before the second stores 2; the third then loads that 2, goes to 0 and back to 2,
    // and so records only its caption.
    const Case cases[] = {
        {"entity, nothing changed", entity, {}, {"// Entity"}, "Break", "GroupOption", -1},
        {"entity, a group option",
         entity,
         {{"MODBRKGROUP", 2}},
         {"// Entity", "SET MODBRKGROUP, 2"},
         "Break",
         "GroupOption",
         2},
        {"entity, set back to what it was",
         entity,
         {{"MODBRKGROUP", 0}, {"MODBRKGROUP", 2}},
         {"// Entity"},
         "Break",
         "Attributes",
         -1},
        {"entity, in table order",
         entity,
         {{"MODCCPPARENT", 0}, {"MODBRKLEVEL", 0}},
         {"// Entity", "SET MODBRKLEVEL, 0", "SET MODCCPPARENT, 0"},
         "Break",
         "UseActiveLevel",
         0},
        {"transform, back to the default",
         xform,
         {{"XFGRPOPT", 0}},
         {"// Transform", "SET XFGRPOPT, 0"},
         "XForm",
         "GroupOption",
         -1},
        {"transform, copy option off",
         xform,
         {{"XFCPYOPT", 0}, {"XFJPTCPY", 0}},
         {"// Transform", "SET XFCPYOPT, 0", "SET XFJPTCPY, 0"},
         "XForm",
         "CopyOption",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ZVCommandOptions> m = c.make();
        m->Load();
        // The edits must follow Load, which sets the values they are compared with. Record is read
        // after Apply and must still list the changes, so Apply may not take the new values as the
        // loaded ones.
        for (const auto& [statement, value] : c.set) *m->Value(statement) = value;
        ASSERT_TRUE(m->Apply());
        EXPECT_EQ(m->Record(), c.recorded);
        // Presence is checked apart from the value, because a value equal to its default is
        // removed from the store: XFGRPOPT goes from 1 to 0 and its key disappears.
        EXPECT_EQ(store.Exists(c.section, c.key), c.stored != -1);
        if (c.stored != -1) {
            EXPECT_EQ(store.GetInt(c.section, c.key, -1), c.stored);
        }
    }
}

TEST_F(ZVCommandOptionsTest, TheAmbiguityRuleIsOnlyOfferedForSourceAttributesAndKeepsItsValue) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // Join option 0 differs from the default 1 passed with it, so it is really stored. It is the
    // setting that disables both resolve controls.
    store.PutInt("XForm", "JoinOption", 0, 1);
    store.PutInt("XForm", "ResolveAmbiguity", 1, 0);
    ZVXFormOptions m;
    m.Load();
    EXPECT_FALSE(m.IsEnabled(ZVXFormOptions::kResolveActive));
    EXPECT_FALSE(m.IsEnabled(ZVXFormOptions::kResolvePick));
    EXPECT_TRUE(m.IsEnabled(ZVXFormOptions::kGroup));
    ASSERT_TRUE(m.Apply());
    EXPECT_EQ(store.GetInt("XForm", "ResolveAmbiguity", -1), 1) << "written as stored";
    *m.Value("XFJPTOPT") = 1;
    // The enabling follows the value in memory: XFJPTOPT was just set to 1, with no Apply or Load
    // in between.
    EXPECT_TRUE(m.IsEnabled(ZVXFormOptions::kResolvePick));
}

TEST_F(ZVCommandOptionsTest, ValuesThePageDoesNotOfferAreRefusedAndStoredOnesReadAsTheDefault) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // Each round pairs a valid edit of MODBRKATTRIB with one bad value. Apply has to check the
    // whole set before writing, or the valid half would stay behind in the store.
    for (const auto& [statement, value] : std::vector<std::pair<const char*, int>>{
             {"MODBRKGROUP", 4}, {"MODBRKLEVEL", 2}, {"MODCCPGROUP", -1}}) {
        ZVEntityOptions m;
        m.Load();
        *m.Value("MODBRKATTRIB") = 1;
        *m.Value(statement) = value;
        EXPECT_FALSE(m.Apply()) << statement;
    }
    EXPECT_FALSE(store.Exists("Break", "Attributes")) << "nothing stored";

    // Two kinds of unusable content: 9 lies outside the offered values, and the text is no number.
    // Loading must give 0 and 1 instead.
    store.PutInt("XForm", "GroupOption", 9, 0);
    store.PutString("XForm", "CopyOption", "keep", "", false);
    ZVXFormOptions read;
    read.Load();
    EXPECT_EQ(*read.Value("XFGRPOPT"), 0);
    EXPECT_EQ(*read.Value("XFCPYOPT"), 1);

    // The result is 0 for a stored value, 1 for a known keyword with a refused value, and -1 for a
    // keyword that belongs to neither option set.
    EXPECT_EQ(ZVCommandOptions::ApplyStatement("xfgrpopt", 2), 0) << "keywords in any case";
    EXPECT_EQ(store.GetInt("XForm", "GroupOption", -1), 2);
    // A fraction is refused, not cut to 1; the stored 2 checked below would otherwise have
    // changed.
    EXPECT_EQ(ZVCommandOptions::ApplyStatement("XFGRPOPT", 1.5), 1);
    EXPECT_EQ(ZVCommandOptions::ApplyStatement("XFGRPOPT", 3), 1);
    EXPECT_EQ(store.GetInt("XForm", "GroupOption", -1), 2) << "refused: unchanged";
    EXPECT_EQ(ZVCommandOptions::ApplyStatement("DIMSTYLE", 1), -1);
}
