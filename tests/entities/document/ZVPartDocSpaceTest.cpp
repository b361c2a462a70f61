/*
 * Checks which part a document's services answer for while another part is edited in context, and
 * how the document picks its active layout, level and settings. The first tests start an edit with
 * a chain of part references, compare service results with and without the flag, then end the edit
 * or break the chain. The later ones switch layout mode and the active layout and look at which
 * space a level or a setting lands in. Extension objects report through one global log pointer,
 * which has to outlast the documents that use it.
 */
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVInContextFixture.h"
#include "core/ZVModellerTolerance.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/settings/ZVSettings.h"
#include "entities/document/ZVXDocument.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVTestHost.h"

#include <string>
#include <vector>

namespace {

// Counts what the document tells its extension objects about in-context editing.
struct ContextLog {
    std::vector<std::string> events;
};
// Null except in the extension test. It points at a local of that test, so it is reset before the
// test returns.
ContextLog* g_log = nullptr;

// Instances are made by the registered factory, out of the test's reach, so the calls go to the
// global log instead of a member.
class LoggingXDoc : public ZVXDocument {
public:
    void BeginInContextEdit() override {
        if (g_log) g_log->events.push_back("begin");
    }
    void EndInContextEdit() override {
        if (g_log) g_log->events.push_back("end");
    }
};

}  // namespace

class ZVPartDocSpaceTest : public ZVInContextFixture {};

TEST_F(ZVPartDocSpaceTest, ServicesWithTheFlagReachTheEditedPartOnlyWhileEditing) {
    // With no edit in progress the flag makes no difference.
    EXPECT_EQ(a.GetDoc(true), &a);
    EXPECT_EQ(&a.GetGDoc(true), &a.GetGDoc(false));

    a.BeginInContextEdit(Chain({refAB, refBC}));
    ASSERT_TRUE(a.InContextEditing());
    EXPECT_EQ(a.GetDoc(true), &c);
    // Beginning again with the document's own chain keeps it.
    a.BeginInContextEdit(a.GetInContextRefs());
    // The chain passed in came from the document itself, so a Begin that cleared its state before
    // reading the argument could lose it. Both references must survive.
    ASSERT_EQ(a.GetInContextRefs().size(), 2u);
    EXPECT_EQ(a.GetDoc(true), &c);
    EXPECT_EQ(a.GetDoc(false), &a);
    EXPECT_EQ(&a.GetGDoc(true), &c.GetGDoc(false));
    EXPECT_EQ(&a.GetGDoc(false), &a.GetGDoc(false));
    EXPECT_EQ(&a.GetVariables(true), &c.GetVariables(false));
    EXPECT_EQ(&a.GetSolids(true), &c.GetSolids(false));
    // A new active level for the edited part goes into that part.
    ZVLevel* made = a.GetActiveLevel(true, true);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->molecule(), &c.GetGDoc(false));
    EXPECT_EQ(c.GetDatabase()->GetActiveLevel(), made);
    // The request went through the outer document, yet its own database must stay without an
    // active level.
    EXPECT_EQ(a.GetDatabase()->GetActiveLevel(), nullptr);

    a.EndInContextEdit();
    EXPECT_FALSE(a.InContextEditing());
    EXPECT_TRUE(a.GetInContextRefs().empty());
    EXPECT_EQ(a.GetDoc(true), &a);
}

TEST_F(ZVPartDocSpaceTest, ABrokenChainEndsTheEditOnTheNextServiceCall) {
    struct Case {
        const char* what;
        std::function<void(ZVPartRef* outer, ZVPartRef* inner)> breakIt;
    };
    const Case cases[] = {
        {"inner reference deleted", [](ZVPartRef*, ZVPartRef* inner) { g_forget(inner); }},
        {"outer reference deleted", [](ZVPartRef* outer, ZVPartRef*) { g_forget(outer); }},
        {"edited part not loaded", [](ZVPartRef*, ZVPartRef* inner) { EXPECT_FALSE(ZVPartLibrary::Show(*inner, "/lib/gone.zvd")); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The previous case deleted or redirected a reference, so the chain is built anew before
        // the next edit starts.
        MakeRefs();
        a.BeginInContextEdit(Chain({refAB, refBC}));
        ASSERT_EQ(a.GetDoc(true), &c);
        k.breakIt(refAB, refBC);
        EXPECT_TRUE(a.InContextEditing());  // nothing looks until a service is asked
        // This call finds the broken chain, ends the edit and falls back to the document's own
        // data. The two checks after it depend on it having run.
        EXPECT_EQ(&a.GetGDoc(true), &a.GetGDoc(false));
        EXPECT_FALSE(a.InContextEditing());
        EXPECT_TRUE(a.GetInContextRefs().empty());
    }
}

TEST_F(ZVPartDocSpaceTest, AnEmptyChainOrAnAlreadyBrokenOneNeverStartsWorkingOnAnotherPart) {
    a.BeginInContextEdit({});
    EXPECT_EQ(a.GetDoc(true), &a);
    EXPECT_FALSE(a.InContextEditing());

    // Here the chain is broken before the edit starts, so Begin itself must refuse it; the state
    // is checked before a service is asked.
    g_forget(refBC);
    a.BeginInContextEdit(Chain({refAB, refBC}));
    EXPECT_FALSE(a.InContextEditing());
    EXPECT_EQ(a.GetDoc(true), &a);
}

TEST_F(ZVPartDocSpaceTest, BeginAndEndSwitchTolerancesAndTellExtensionsAndTheFrame) {
    ContextLog log;
    g_log = &log;
    ZVPartDoc::AddDocClass("context log", [] { return std::make_unique<LoggingXDoc>(); });
    ZVTestHost host;
    {
        // Both documents live in this inner block, so they are destroyed before their extension
        // class is removed and the log pointer is cleared.
        ZVPartDoc shown;
        ZVPartDoc edited;
        ZVLevel* level = AddLevel(shown);
        ZVPartRef* ref = shown.GetGDoc(false).create<ZVPartRef>(nullptr, ZVMatrix());
        level->add_entity(ref);
        ZVPartLibrary parts;
        ASSERT_TRUE(parts.Show(*ref, edited));
        // The four tolerances differ, so a value taken from the wrong part or the wrong field
        // shows up.
        shown.GetSolids(false).GetTolerances().coincident = 1e-6;
        shown.GetSolids(false).GetTolerances().spline = 1e-3;
        edited.GetSolids(false).GetTolerances().coincident = 2e-5;
        edited.GetSolids(false).GetTolerances().spline = 4e-3;

        shown.BeginInContextEdit(Chain({ref}));
        EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresabs(), 2e-5);
        EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresfit(), 4e-3);
        // Ending puts the shown part's own tolerances back into the modeller, 1e-6 and 1e-3.
        shown.EndInContextEdit();
        EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresabs(), 1e-6);
        EXPECT_DOUBLE_EQ(ZVModellerTolerance::SPAresfit(), 1e-3);
        // Only the shown part's extension object hears: the edited part is not the one in context.
        EXPECT_EQ(log.events, (std::vector<std::string>{"begin", "end"}));
        // One notice comes from Begin and one from End, and both name the shown part.
        EXPECT_EQ(host.contextChanges, (std::vector<const ZVPartDoc*>{&shown, &shown}));
    }
    ZVPartDoc::RemoveDocClass("context log");
    g_log = nullptr;
}

// ---- active layout and level

TEST_F(ZVPartDocSpaceTest, TheActiveLayoutCountsOnlyInLayoutMode) {
    ZVLayout& sheet = *AddLayout(a);
    // The layout is remembered outside layout mode but reported only once the mode is on. Closing
    // hides it again although the mode has not changed.
    a.SetActiveLayout(&sheet);
    EXPECT_EQ(a.GetActiveLayout(), nullptr);
    a.SetLayoutMode(true);
    EXPECT_EQ(a.GetActiveLayout(), &sheet);
    a.SetClosing();
    EXPECT_EQ(a.GetActiveLayout(), nullptr);
}

TEST_F(ZVPartDocSpaceTest, AMissingActiveLevelIsMadeOnlyWhenAskedAndInTheActiveSpace) {
    ZVPartDoc doc;
    EXPECT_EQ(doc.GetActiveLevel(false), nullptr);
    ZVLevel* model = doc.GetActiveLevel(true);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->GetLevelNumber(), 1);
    // The text comes from string resource 221, so the check holds in whatever language is loaded.
    EXPECT_EQ(std::string(model->GetDescriptor()), ZVWinApp::LoadString(221));
    EXPECT_EQ(doc.GetDatabase()->GetActiveLevel(), model);
    EXPECT_EQ(doc.GetActiveLevel(true), model);  // made once

    // A layout gets a level of its own, which does not replace the model's.
    ZVLayout& sheet = *AddLayout(doc);
    doc.SetLayoutMode(true);
    doc.SetActiveLayout(&sheet);
    // The test adds no level to the sheet, so the one found here was made by the document or the
    // layout.
    ZVLevel* onSheet = sheet.GetActiveLevel();
    ASSERT_TRUE(onSheet);
    EXPECT_NE(onSheet, model);
    EXPECT_EQ(doc.GetActiveLevel(false), onSheet);
    EXPECT_EQ(doc.GetDatabase()->GetActiveLevel(), model);
}

TEST_F(ZVPartDocSpaceTest, ALevelMadeActiveInTheActiveSpaceSetsItsGivenAttributes) {
    ZVLayout& sheet = *AddLayout(a, "Sheet");
    ZVLayout& other = *AddLayout(a, "Other");
    a.SetLayoutMode(true);
    a.SetActiveLayout(&sheet);
    a.SetActiveColor(3);
    a.SetActivePen(2);
    // Both levels share name, number and colour, so only the layout that holds them can explain
    // the different outcomes below.
    ZVLevel* red = a.GetGDoc(false).create<ZVLevel>(nullptr, "Red", 2, true, true, true);
    ASSERT_EQ(red->SetColor(5), 0);
    sheet.AddLevel(red);
    ZVLevel* otherRed = a.GetGDoc(false).create<ZVLevel>(nullptr, "Red", 2, true, true, true);
    ASSERT_EQ(otherRed->SetColor(5), 0);
    other.AddLevel(otherRed);

    // Not the active space: the level is active there, the attributes stay.
    EXPECT_EQ(a.SetActiveLevel(otherRed, &other), 0);
    EXPECT_EQ(other.GetActiveLevel(), otherRed);
    EXPECT_EQ(a.GetActiveColor(), 3);

    EXPECT_EQ(a.SetActiveLevel(red, &sheet), 0);
    EXPECT_EQ(a.GetActiveColor(), 5);
    EXPECT_EQ(a.GetActivePen(), 2);  // the level leaves its pen unset

    // A level the layout does not hold is refused and changes nothing.
    ZVLevel* stray = a.GetGDoc(false).create<ZVLevel>(nullptr, "Stray", 3, true, true, true);
    ASSERT_EQ(stray->SetColor(9), 0);
    EXPECT_EQ(a.SetActiveLevel(stray, &sheet), 29);
    EXPECT_EQ(sheet.GetActiveLevel(), red);
    EXPECT_EQ(a.GetActiveColor(), 5);
}

TEST_F(ZVPartDocSpaceTest, ALayoutActivatedFirstStartsFromTheModelsSettingsThenKeepsItsOwn) {
    a.GetActiveSettings(false)->gridIncrements = {2.0, 3.0, 0.0, 0.0};
    ZVLayout& sheet = *AddLayout(a, "Sheet 1");
    a.SetLayoutMode(true);
    a.SetActiveLayout(&sheet);
    ZVSettings* onSheet = a.GetActiveSettings(false);
    EXPECT_EQ(onSheet->gridIncrements[0], 2.0);
    EXPECT_EQ(onSheet->gridIncrements[1], 3.0);
    // Only the sheet's copy changes, from 2 to 7. The model must still read 2, and returning to
    // the sheet must give 7, not a fresh copy of the model's 2.
    onSheet->gridIncrements[0] = 7.0;

    a.SetLayoutMode(false);
    EXPECT_EQ(a.GetActiveSettings(false)->gridIncrements[0], 2.0);
    a.SetLayoutMode(true);
    EXPECT_EQ(a.GetActiveSettings(false)->gridIncrements[0], 7.0);
}
