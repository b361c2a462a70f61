// The database controller's services and place: where AddNewEntity puts the pieces a modify
// command made (level, composite, attributes, groups), and the order in which a part offers a
// command to its controllers, its extension document objects and, last, its database controller.
#include "app/commands/ZVDBController.h"

#include "app/commands/ZVSelectionExportCommand.h"
#include "entities/curves/ZVPoint.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/document/references/ZVPartRef.h"
#include "tests/support/ZVPartLibrary.h"
#include "entities/structure/ZVComposite.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Shared set-up for the AddNewEntity tests: a fresh part whose last controller is the one under
// test, and a group "Holes" to put pieces into.
class AddNewEntityTest : public ZVHeadlessFixture {
protected:
    AddNewEntityTest() {
        // The class has to be set before the part is constructed, because the controller is read
        // from the part's list straight afterwards.
        ZVPartDoc::SetDatabaseControllerClass(&ZVDBController::Create);
        doc = std::make_unique<ZVPartDoc>();
        // The cast gives null if the last controller is of another type; the first test checks for
        // that, while the others use the pointer directly.
        controller = dynamic_cast<ZVDBController*>(doc->GetControllers().back().get());
        db = doc->GetDatabase();
        group = db->GetGroupByName("Holes", true);
    }
    // The class is static state that outlives the part, so it is cleared here to keep it from
    // reaching the parts of later tests.
    ~AddNewEntityTest() override { ZVPartDoc::SetDatabaseControllerClass(nullptr); }

    // A piece as a modify command makes it: not yet in any list, with its parent and group code.
    ZVPoint* Piece(ZVBase* parent, std::uint16_t groupCode = 0) {
        ZVEntityAttrib a;
        // Colour 9 differs from the active colour 5 set in the attribute test, so the result shows
        // which of the two the piece ended up with.
        a.basic.colour = 9;
        auto* p = doc->GetGDoc().create<ZVPoint>(parent, a, ZVCoord(1, 2, 3));
        p->SetGroup(groupCode);
        return p;
    }
    // A group code holds the group id in the high byte and the sub-group in the low byte: id 3
    // with sub-group 6 gives 3 * 256 + 6 = 774.
    std::uint16_t Code(unsigned char sub) const {
        return static_cast<std::uint16_t>(group->GetID() * 256 + sub);
    }

    // The part owns what the three raw pointers below refer to, so they are valid only as long as
    // it lives.
    std::unique_ptr<ZVPartDoc> doc;
    ZVDBController* controller = nullptr;
    ZVDatabase* db = nullptr;
    ZVGroup* group = nullptr;
};
}  // namespace

TEST_F(AddNewEntityTest, ThePartMakesTheDatabaseControllerLast) {
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetPartDoc(), doc.get());
    EXPECT_EQ(controller->GetDatabase(), db);
}

TEST_F(AddNewEntityTest, PiecesGoOnTheirOwnOrTheActiveLevelAndIntoTheirComposite) {
    ZVStore& store = doc->GetGDoc();
    auto* own = store.create<ZVLevel>(nullptr, "Own", 7, true, true, true);
    db->AddLevel(own);
    ZVLevel* active = doc->GetActiveLevel(true);
    // If both were the same level, the checks below could not tell a piece's own level from the
    // active one.
    ASSERT_NE(active, own);

    ZVPoint* onOwn = Piece(own);
    controller->AddNewEntity(onOwn, false, true, 0, nullptr, nullptr);
    EXPECT_TRUE(own->contains_entity(onOwn));

    ZVPoint* forced = Piece(own);
    // The second argument, true, sends the piece to the active level although its parent is
    // another level.
    controller->AddNewEntity(forced, true, true, 0, nullptr, nullptr);
    EXPECT_TRUE(active->contains_entity(forced));
    EXPECT_FALSE(own->contains_entity(forced));

    ZVPoint* loose = Piece(nullptr);
    controller->AddNewEntity(loose, false, true, 0, nullptr, nullptr);
    EXPECT_TRUE(active->contains_entity(loose));

    auto* composite = store.create<ZVComposite>(own, ZVEntityAttrib{}, "C");
    // The composite is put on its level by hand; the member then has to land in the composite's
    // list while still reporting that level as its own.
    own->add_entity(composite);
    ZVPoint* member = Piece(composite);
    controller->AddNewEntity(member, false, true, 0, nullptr, nullptr);
    EXPECT_TRUE(composite->contains_entity(member));
    EXPECT_EQ(member->GetLevel(), own);
}

TEST_F(AddNewEntityTest, PiecesTakeTheActiveAttributesUnlessKept) {
    doc->SetActiveColor(5);
    doc->SetActivePen(3);
    ZVPoint* active = Piece(nullptr);
    // With the third argument false the piece loses its colour 9 and takes the active colour and
    // pen; with true, as below, it keeps its own.
    controller->AddNewEntity(active, false, false, 0, nullptr, nullptr);
    EXPECT_EQ(active->GetColor(), 5);
    EXPECT_EQ(active->GetPen(), 3);
    ZVPoint* kept = Piece(nullptr);
    controller->AddNewEntity(kept, false, true, 0, nullptr, nullptr);
    EXPECT_EQ(kept->GetColor(), 9);
}

TEST_F(AddNewEntityTest, GroupOptionsPutPiecesBackIntoNewOrNamedSubGroupsOrOut) {
    ASSERT_NE(group, nullptr);
    // Option 1: the three pieces of one grouped entity share one new sub-group; a piece of another
    // sub-group of the same group gets a sub-group of its own.
    ZVPoint* original = Piece(nullptr, 0);
    controller->AddNewEntity(original, false, true, 0, nullptr, nullptr);
    // This occupies sub-group 1, so the pieces coming with that code must be given a different
    // number to pass the check on the low byte below.
    ASSERT_EQ(original->AddToGroup(group->GetID(), 1), 0);
    // The same map goes into each option 1 call, which is how later pieces of sub-group 1 find the
    // new sub-group made for the first.
    ZVDBController::SubGroupMap made;
    std::vector<ZVPoint*> pieces;
    for (int i = 0; i < 3; ++i) {
        pieces.push_back(Piece(nullptr, Code(1)));
        controller->AddNewEntity(pieces.back(), false, true, 1, nullptr, &made);
    }
    ZVPoint* other = Piece(nullptr, Code(4));
    controller->AddNewEntity(other, false, true, 1, nullptr, &made);
    const std::uint16_t shared = pieces[0]->GetGroup();
    EXPECT_EQ(shared >> 8, group->GetID());
    EXPECT_NE(shared & 0xFF, 1);
    for (ZVPoint* p : pieces) {
        EXPECT_EQ(p->GetGroup(), shared);
        EXPECT_TRUE(group->contains_entity(p));
    }
    EXPECT_NE(other->GetGroup(), shared);
    EXPECT_EQ(other->GetGroup() >> 8, group->GetID());
    // Four pieces but two entries: one for the old sub-group 1, one for the old sub-group 4.
    EXPECT_EQ(made.size(), 2u);
    std::vector<ZVEntity*> sub;
    ASSERT_EQ(group->GetSubgroup(static_cast<unsigned char>(shared & 0xFF), sub), 0);
    EXPECT_EQ(sub.size(), 3u);

    // Option 0: back into its own group and sub-group; an entity of a group the part lacks leaves it.
    ZVPoint* back = Piece(nullptr, Code(6));
    controller->AddNewEntity(back, false, true, 0, nullptr, nullptr);
    EXPECT_EQ(back->GetGroup(), Code(6));
    EXPECT_TRUE(group->contains_entity(back));
    // The code is 120 * 256 + 1 = 30721, which names group 120; the part has no such group, so the
    // code must fall to 0.
    ZVPoint* stray = Piece(nullptr, 120 * 256 + 1);
    controller->AddNewEntity(stray, false, true, 0, nullptr, nullptr);
    EXPECT_EQ(stray->GetGroup(), 0);
    ZVPoint* strayNew = Piece(nullptr, 120 * 256 + 1);
    controller->AddNewEntity(strayNew, false, true, 1, nullptr, &made);
    EXPECT_EQ(strayNew->GetGroup(), 0);

    // Option 2: sub-group 1 of the named group, made when missing; other options: out of groups.
    ZVPoint* named = Piece(nullptr, Code(1));
    controller->AddNewEntity(named, false, true, 2, "Slots", nullptr);
    // Passing false looks the group up without making it, so a result here proves that
    // AddNewEntity made it.
    ZVGroup* slots = db->GetGroupByName("Slots", false);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(named->GetGroup(), slots->GetID() * 256 + 1);
    EXPECT_FALSE(group->contains_entity(named));
    ZVPoint* out = Piece(nullptr, Code(1));
    // 9 is none of the options 0, 1 and 2, so the piece loses the group code it came with.
    controller->AddNewEntity(out, false, true, 9, nullptr, nullptr);
    EXPECT_EQ(out->GetGroup(), 0);
}

// Methods 7 and 8 go back to 0 even when defaults are kept, while 1 and 9 survive; with defaults
// not kept, each method tried ends at 0.
TEST(ZVDBControllerTest, PositionMethodsResetUnlessDefaultsAreKeptAndAlwaysWhenRelative) {
    // (method before, keep defaults) -> method after
    const struct {
        int method;
        bool keep;
        int after;
    } cases[] = {{1, false, 0}, {5, false, 0}, {1, true, 1}, {9, true, 9},
                 {7, true, 0},  {8, true, 0},  {7, false, 0}};
    // The switch is static, so its value is saved here and put back after the loop for the tests
    // that follow.
    const bool kept = ZVWinApp::s_bMaintainDefaults;
    for (const auto& c : cases) {
        ZVWinApp::s_bMaintainDefaults = c.keep;
        int method = c.method;
        ZVDBController::ResetPositionMethod(method);
        EXPECT_EQ(method, c.after) << c.method << " " << c.keep;
    }
    ZVWinApp::s_bMaintainDefaults = kept;
}

// ---- routing inside a part

namespace {
// A controller that logs each command it runs. The handlers copy the name but hold the log by
// reference, so the log must outlive the controller.
class Handles : public ZVController {
public:
    Handles(std::string name, std::vector<unsigned> ids, std::vector<std::string>& log) {
        for (unsigned id : ids)
            OnCommand(id, [name, &log](unsigned i) { log.push_back(name + " " + std::to_string(i)); });
    }
};
class XHandles : public ZVXDocument {
public:
    XHandles(std::string name, std::vector<unsigned> ids, std::vector<std::string>& log)
        : name_(std::move(name)), ids_(std::move(ids)), log_(log) {}
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        // Returning false leaves the command unclaimed, so the part can offer it to the next in
        // line.
        if (std::find(ids_.begin(), ids_.end(), id) == ids_.end()) return false;
        // A state query is claimed and answered with "disabled" but not logged, so the log holds
        // commands that ran and nothing else.
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(false);
            return true;
        }
        log_.push_back(name_ + " " + std::to_string(id));
        return true;
    }

private:
    std::string name_;
    std::vector<unsigned> ids_;
    std::vector<std::string>& log_;
};
}  // namespace

// Ids are shared on purpose to show who comes first: 60001 is claimed by the module and x1, 60003
// by x1 and x2. The log names the winner of each.
TEST_F(ZVHeadlessFixture, APartOffersCommandsToControllersThenExtensionObjectsThenItsDatabaseController) {
    std::vector<std::string> log;
    const unsigned exportId = ZVSelectionExportCommand::kId;
    ZVPartDoc::SetDatabaseControllerClass(
        [] { return std::unique_ptr<ZVController>(std::make_unique<ZVDBController>()); });
    // The module is registered after the database controller's class, yet the database controller
    // must still be last in the part's list.
    ZVPartDoc::AddControllerClass("module", [&] {
        return std::make_unique<Handles>("module", std::vector<unsigned>{60001, exportId}, log);
    });
    ZVPartDoc::AddDocClass("x1", [&] {
        return std::make_unique<XHandles>("x1", std::vector<unsigned>{60001, 60002, 60003}, log);
    });
    ZVPartDoc::AddDocClass("x2", [&] {
        return std::make_unique<XHandles>("x2", std::vector<unsigned>{60003, 60004}, log);
    });
    {
        // The part lives in an inner block so that it is gone before its classes are removed and
        // the log is compared.
        ZVPartDoc doc;
        ASSERT_EQ(doc.GetControllers().size(), 2u);
        EXPECT_NE(dynamic_cast<ZVDBController*>(doc.GetControllers().back().get()), nullptr);
        for (unsigned id : {60001u, 60002u, 60003u, 60004u, exportId})
            EXPECT_TRUE(doc.OnCmdMsg(id, ZVCmdCode::Command, nullptr)) << id;
        // Nobody claims 60005, so the part reports it as not handled.
        EXPECT_FALSE(doc.OnCmdMsg(60005, ZVCmdCode::Command, nullptr));
        ZVCmdUI ui;
        ui.id = 60004;
        EXPECT_TRUE(doc.OnCmdMsg(60004, ZVCmdCode::UpdateUI, &ui));
        EXPECT_FALSE(ui.enabled);
    }
    // The registrations are static and their factories refer to this test's log, so leaving them
    // would give later parts handlers with a dangling reference.
    ZVPartDoc::RemoveDocClass("x2");
    ZVPartDoc::RemoveDocClass("x1");
    ZVPartDoc::RemoveControllerClass("module");
    ZVPartDoc::SetDatabaseControllerClass(nullptr);
    // Comparing the whole log also proves that each command ran once and that the query for 60004
    // and the unclaimed 60005 left no entry.
    EXPECT_EQ(log, (std::vector<std::string>{"module 60001", "x1 60002", "x1 60003", "x2 60004",
                                             "module " + std::to_string(exportId)}));
}

namespace {

TEST_F(AddNewEntityTest, DetailingAndPlacingReferencesWaitWhileAReferencedPartIsEditedInContext) {
    ZVPartDoc shown;
    ZVLevel* level = db->GetLevelByNumber("1", nullptr, true);
    ASSERT_NE(level, nullptr);
    auto* ref = doc->GetGDoc().create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), "a.zvd#P", "R");
    level->add_entity(ref);
    ZVPartLibrary library;
    // The library answers for "a.zvd" with the part above, so the reference loads without a file
    // on disk.
    library.Put("a.zvd", shown);
    ASSERT_EQ(ref->LoadRefPart(false), 0);
    ASSERT_EQ(ref->GetPartRefDoc(), &shown);
    int runs = 0;
    // The handler counts its runs in a local variable, so it must be withdrawn before the test
    // returns.
    ZVDBController::ProvideCommands(41266, 41266, [&](ZVDBController&, unsigned) { ++runs; });
    // The state starts as enabled, so false means that the command was either unanswered or
    // disabled by whoever answered.
    const auto enabled = [&](unsigned id) {
        ZVCmdUI ui;
        ui.id = id;
        ui.enabled = true;
        const bool answered = doc->OnCmdMsg(id, ZVCmdCode::UpdateUI, &ui);
        return answered && ui.enabled;
    };
    EXPECT_TRUE(enabled(41266));
    {
        ZVCmdUI ui;
        ui.id = ZVDBController::kEndInContext;
        ui.enabled = true;
        EXPECT_TRUE(doc->OnCmdMsg(ui.id, ZVCmdCode::UpdateUI, &ui) && !ui.enabled) << "no edit to end";
    }
    doc->BeginInContextEdit({g_ptr<ZVPartRef>(ref, 2)});
    ASSERT_TRUE(doc->InContextEditing());
    struct Case {
        unsigned id;
        bool waits;
    };
    // The last two ids are the counter-examples: they must not be answered as disabled during the
    // edit.
    for (const Case c : {Case{41266, true}, Case{41271, true}, Case{41287, true}, Case{41488, true},
                         Case{41837, true}, Case{41835, true}, Case{41272, false}, Case{43659, false}}) {
        ZVCmdUI ui;
        ui.id = c.id;
        ui.enabled = true;
        const bool answered = doc->OnCmdMsg(c.id, ZVCmdCode::UpdateUI, &ui);
        EXPECT_EQ(answered && !ui.enabled, c.waits) << c.id;
    }
    // The command is claimed, so the part returns true, but the handler is not called and the
    // count stays at 0.
    EXPECT_TRUE(doc->OnCmdMsg(41266, ZVCmdCode::Command, nullptr));
    EXPECT_EQ(runs, 0) << "a macro cannot run it either";
    doc->EndInContextEdit();
    // Ending the edit must bring the command back without registering it again.
    EXPECT_TRUE(enabled(41266));
    ZVDBController::WithdrawCommands(41266, 41266);
}

}  // namespace
