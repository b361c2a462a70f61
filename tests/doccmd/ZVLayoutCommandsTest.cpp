// The layout and report commands: the switch between model and layouts over stand-in windows, the
// layout control dialog and the detail settings sheet inside their transactions, the File
// Properties sheet's page memory, the level report of the model and of a layout, and the embedded
// object command without a view.
#include "doccmd/ZVDocDialogs.h"
#include "doccmd/ZVLayoutCommands.h"
#include "doccmd/ZVReportCommands.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVPartRef.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "platform/objstore/g_experiment.h"
#include "tests/doccmd/ZVDocCommandFixture.h"
#include "tests/support/ZVPartLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using L = ZVLayoutCommands;
using R = ZVReportCommands;

class StandInFrame : public ZVPartFrameLink {
public:
    explicit StandInFrame(bool layout) : layout_(layout) {}
    bool IsLayoutFrame() const override { return layout_; }
    void SerializeFrame(ZVArchive&) override {}
    void SetFrameTitle(const std::string&) override {}

private:
    bool layout_;
};

class StandInMaker : public ZVDocFrameMaker {
public:
    void OpenPartFrame(ZVPartDoc& part) override {
        model = std::make_unique<StandInFrame>(false);
        part.SetModelFrame(model.get());
    }
    ZVPartFrameLink* CreateLayoutFrame(ZVPartDoc&) override {
        layout = std::make_unique<StandInFrame>(true);
        return layout.get();
    }
    std::unique_ptr<StandInFrame> model, layout;
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class LayoutCommands : public ZVDocCommandFixture {
protected:
    void SetUp() override {
        ZVDocCommandFixture::SetUp();
        ZVPartDoc::SetFrameMaker(&maker);
        maker.OpenPartFrame(*doc);
        L::s_lastDetailPage = 0;
        R::s_lastPropertiesPage = 0;
    }
    void TearDown() override {
        if (doc->InLayoutMode()) doc->LoadLayout(nullptr);
        doc->SetModelFrame(nullptr);
        doc->SetLayoutFrame(nullptr);
        ZVPartDoc::SetFrameMaker(nullptr);
        ZVDocDialogs::ClearRunners();
        ZVDocCommandFixture::TearDown();
    }
    ZVLayout* AddLayout(const char* name) {
        auto* sheet = store().create<ZVLayout>(1.0, name, "", true, 11.0, 8.5, true);
        doc->GetDatabase()->add_layout(sheet);
        return sheet;
    }
    // The list of layouts answers the item `pick` (nothing: cancelled) and keeps what it was shown.
    void ListAnswers(std::optional<int> pick) {
        ZVDocDialogs::SetListRunner(L::kSwitch,
                                    [this, pick](ZVPartDoc&, unsigned, const std::vector<std::string>& items,
                                                 int preselected) -> std::optional<std::string> {
                                        shownItems = items;
                                        shownPreselected = preselected;
                                        if (!pick) return std::nullopt;
                                        return items.at(static_cast<std::size_t>(*pick));
                                    });
    }

    StandInMaker maker;
    std::vector<std::string> shownItems;
    int shownPreselected = -1;
};

}  // namespace

TEST_F(LayoutCommands, TheSwitchListsTwoLayoutsWithTheFirstPreselectedAndComesBack) {
    ZVLayout* a = AddLayout("A");
    ZVLayout* b = AddLayout("B");
    ListAnswers(1);
    Command(L::kSwitch);
    EXPECT_EQ(shownItems, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(shownPreselected, 0);
    EXPECT_TRUE(doc->InLayoutMode());
    EXPECT_EQ(doc->GetActiveLayout(), b);
    // Back to the model, then straight to the layout shown last, without the list.
    Command(L::kSwitch);
    EXPECT_FALSE(doc->InLayoutMode());
    shownItems.clear();
    Command(L::kSwitch);
    EXPECT_TRUE(shownItems.empty());
    EXPECT_EQ(doc->GetActiveLayout(), b);
    (void)a;
}

TEST_F(LayoutCommands, TwoLayoutsOfOneNameShowTheFirstAndACancelChangesNothing) {
    ZVLayout* first = AddLayout("Sheet");
    AddLayout("Sheet");
    ListAnswers(std::nullopt);
    Command(L::kSwitch);
    EXPECT_FALSE(doc->InLayoutMode());
    ListAnswers(1);
    Command(L::kSwitch);
    EXPECT_EQ(doc->GetActiveLayout(), first);
}

TEST_F(LayoutCommands, WithoutLayoutsTheLayoutDialogIsAskedItsCancelUndoesItsChanges) {
    ZVLayout* made = nullptr;
    bool ok = false;
    ZVDocDialogs::SetTransactedRunner(L::kLayouts, [&](ZVPartDoc&, unsigned, g_experiment&, int) {
        made = AddLayout("New");
        return ZVDocDialogs::Transacted{ok, ok ? made : nullptr, 0};
    });
    Command(L::kSwitch);
    EXPECT_FALSE(doc->InLayoutMode());
    EXPECT_TRUE(doc->GetDatabase()->GetLayouts().empty());
    ok = true;
    Command(L::kSwitch);
    ASSERT_EQ(doc->GetDatabase()->GetLayouts().size(), 1u);
    EXPECT_EQ(doc->GetActiveLayout(), made);
}

TEST_F(LayoutCommands, TheLayoutDialogKeepsItsChangesOnOkOnlyAsOneState) {
    bool ok = false;
    ZVDocDialogs::SetTransactedRunner(L::kLayouts, [&](ZVPartDoc&, unsigned, g_experiment&, int) {
        AddLayout("Made");
        return ZVDocDialogs::Transacted{ok, nullptr, 0};
    });
    Command(L::kLayouts);
    EXPECT_TRUE(doc->GetDatabase()->GetLayouts().empty());
    ok = true;
    Command(L::kLayouts);
    EXPECT_EQ(doc->GetDatabase()->GetLayouts().size(), 1u);
    EXPECT_FALSE(doc->InLayoutMode());  // OK without a layout to show shows none
    Command(57643);                     // one undo takes the layout away
    EXPECT_TRUE(doc->GetDatabase()->GetLayouts().empty());
}

// A sheet shown from the layout dialog under the command's change scope, on a part without undo
// history (as one just opened): the dialog's OK with nothing changed shows the sheet and leaves the
// part without history, and a first sheet made and shown from the dialog (its Show Layout applies
// it first) stays undoable. The program neither stops nor loses the sheet.
TEST_F(LayoutCommands, ShowingASheetFromTheLayoutDialogOfAPartWithoutHistory) {
    struct Case {
        const char* name;
        bool existing;  // the part has its sheet already; else the dialog makes it
        bool showInDialog;  // Show Layout pressed in the dialog, not only OK
    };
    for (const Case c : {Case{"reopened, OK", true, false}, Case{"reopened, Show Layout", true, true},
                         Case{"first sheet, Show Layout", false, true}, Case{"first sheet, OK", false, false}}) {
        SCOPED_TRACE(c.name);
        if (doc->InLayoutMode()) doc->LoadLayout(nullptr);
        for (ZVLayout* old : doc->GetDatabase()->GetLayouts()) doc->DeleteLayout(old);
        ZVLayout* sheet = c.existing ? AddLayout("Sheet") : nullptr;
        doc->PurgeUndo(true);
        ASSERT_FALSE(doc->CanUndoRedo(true));
        ZVDocDialogs::SetTransactedRunner(L::kLayouts, [&](ZVPartDoc& part, unsigned, g_experiment& t, int) {
            if (!sheet) {  // the dialog's Apply: kept and noted inside the command's scope
                sheet = AddLayout("First");
                t.accept();
                part.NoteState(true);
                t.resume();
            }
            if (c.showInDialog) part.LoadLayout(sheet);
            return ZVDocDialogs::Transacted{true, sheet, 0};
        });
        Command(L::kLayouts);
        ASSERT_EQ(doc->GetDatabase()->GetLayouts().size(), 1u);
        EXPECT_TRUE(doc->InLayoutMode());
        EXPECT_EQ(doc->GetActiveLayout(), sheet);
        EXPECT_EQ(doc->GetGDoc(false).lock_count(), 0);
        EXPECT_EQ(doc->CanUndoRedo(true), !c.existing);
        if (!c.existing) {
            doc->LoadLayout(nullptr);
            for (int i = 0; i < 3 && doc->CanUndoRedo(true); ++i) Command(57643);  // undo takes it away
            EXPECT_TRUE(doc->GetDatabase()->GetLayouts().empty());
        }
        sheet = nullptr;
    }
}

// A purge asked for under a command's change scope waits for the scope: it happens when the command
// keeps its changes (which are noted first), and not when the command fails and its changes go.
TEST_F(LayoutCommands, APurgeUnderAChangeScopeWaitsForTheCommandToEnd) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "failed" : "kept");
        AddState(1);
        ASSERT_TRUE(doc->CanUndoRedo(true));
        ZVDocDialogs::SetTransactedRunner(L::kLayouts, [&](ZVPartDoc& part, unsigned, g_experiment&, int) {
            AddLayout("Made");
            part.PurgeUndo(true);
            if (cancel) throw std::runtime_error("the dialog failed");
            return ZVDocDialogs::Transacted{true, nullptr, 0};
        });
        Command(L::kLayouts);
        EXPECT_EQ(doc->GetDatabase()->GetLayouts().empty(), cancel);
        EXPECT_EQ(doc->CanUndoRedo(true), cancel);
        for (ZVLayout* old : doc->GetDatabase()->GetLayouts()) doc->DeleteLayout(old);
        doc->PurgeUndo(true);
    }
}

TEST_F(LayoutCommands, TheSheetsReopenOnTheirLastPage) {
    struct Case {
        unsigned id;
        bool ok;
        int closedOn;
        int nextFirst;  // the page the next showing starts on
    };
    // The properties sheet remembers OK and Cancel, the detail settings only OK.
    const Case cases[] = {
        {R::kProperties, true, 4, 4},
        {R::kProperties, false, 2, 2},
        {L::kDetailSettings, true, 3, 3},
        {L::kDetailSettings, false, 1, 3},
    };
    int firstSeen = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.ok ? " OK" : " Cancel"));
        ZVDocDialogs::SetSheetRunner(c.id, [&](ZVPartDoc&, unsigned, const ZVDocDialogs::Sheet& sheet) {
            firstSeen = sheet.firstPage;
            return std::optional<ZVDocDialogs::SheetAnswer>({c.ok, c.closedOn});
        });
        ZVDocDialogs::SetTransactedRunner(c.id, [&](ZVPartDoc&, unsigned, g_experiment&, int first) {
            firstSeen = first;
            return ZVDocDialogs::Transacted{c.ok, nullptr, c.closedOn};
        });
        Command(c.id);
        Command(c.id);
        EXPECT_EQ(firstSeen, c.nextFirst);
    }
}

TEST_F(LayoutCommands, ThePropertiesOfANewPartShowItsTitleAndThePagesInOrder) {
    ZVDocDialogs::Sheet shown;
    ZVDocDialogs::SetSheetRunner(R::kProperties, [&](ZVPartDoc&, unsigned, const ZVDocDialogs::Sheet& sheet) {
        shown = sheet;
        return std::optional<ZVDocDialogs::SheetAnswer>({true, 0});
    });
    // An extension's page comes after the program's own.
    R::AddPagesProvider([](ZVPartDoc&, std::vector<std::string>& pages) { pages.push_back("Extension"); });
    Command(R::kProperties);
    R::ClearPagesProviders();
    EXPECT_EQ(shown.caption, doc->GetTitle());
    ASSERT_EQ(shown.pages.size(), 7u);
    EXPECT_EQ(shown.pages.front(), "ZVPartProperties:file");
    EXPECT_EQ(shown.pages[5], "CSolidsFilePropertiesPage");
    EXPECT_EQ(shown.pages.back(), "Extension");
}

TEST_F(LayoutCommands, TheLevelReportListsTheModelsLevelsOrTheLayouts) {
    const fs::path report = fs::path(dir.Path()) / "levels.txt";
    int asked = 0;
    ZVDocDialogs::SetFileRunner([&](ZVPartDoc&, const ZVDocDialogs::FileRequest& request) {
        ++asked;
        EXPECT_EQ(request.extension, "txt");
        return std::optional<ZVDocDialogs::FileAnswer>({report.string(), 1});
    });
    Command(R::kLevelReport);
    const std::string rule(48, '=');
    EXPECT_EQ(ReadAll(report), "Levels\n" + rule + "\nLevel 1 Geometry: " +
                                   std::to_string(level->entity_list_size()) + " entities\n");

    ZVLayout* sheet = AddLayout("Sheet");
    auto* own = store().create<ZVLevel>(nullptr, "Title block", 3, true, true, true);
    sheet->AddLevel(own);
    doc->LoadLayout(sheet);
    ASSERT_TRUE(doc->InLayoutMode());
    Command(R::kLevelReport);
    // The sheet's own levels (showing it gave it an active level too), none of the model's.
    std::string sheetLines;
    for (const ZVLevel* l : sheet->GetLevels())
        sheetLines += "Level " + l->GetLevelNumberString() + " " + l->GetDescriptor() + ": 0 entities\n";
    EXPECT_NE(sheetLines.find("Level 3 Title block: 0 entities\n"), std::string::npos);
    const std::string inLayout = "Levels\n" + rule + "\n" + sheetLines;
    EXPECT_EQ(ReadAll(report), inLayout);
    EXPECT_EQ(asked, 2);

    // Cancelled: the file stays as it was.
    ZVDocDialogs::SetFileRunner({});
    Command(R::kLevelReport);
    EXPECT_EQ(ReadAll(report), inLayout);
}

TEST_F(LayoutCommands, ActivatingAnObjectWithoutAnActiveViewDoesNothing) {
    doc->SetActiveView(nullptr);
    const std::size_t status = core.StatusDepth();
    Run("command 43658\n");
    EXPECT_EQ(Player()->Error(), "");
    EXPECT_EQ(core.StatusDepth(), status);
    EXPECT_TRUE(boxes->Shown().empty());
    doc->SetActiveView(view.get());
}

TEST_F(LayoutCommands, InALayoutTheModelOnlyExtensionItemsAreDisabled) {
    doc->LoadLayout(AddLayout("Sheet"));
    ASSERT_TRUE(doc->InLayoutMode());
    // The DXF export keeps the default rule, the IGES export follows the layout rule.
    EXPECT_TRUE(core.UpdateCommand(43746).enabled);
    EXPECT_FALSE(core.UpdateCommand(43748).enabled);
    EXPECT_TRUE(core.UpdateCommand(L::kSwitch).enabled);
}

TEST_F(LayoutCommands, WithTheDatabaseLockedThePropertiesAndTheLevelReportDoNothing) {
    int shown = 0;
    ZVDocDialogs::SetSheetRunner(R::kProperties, [&](ZVPartDoc&, unsigned, const ZVDocDialogs::Sheet&) {
        ++shown;
        return std::optional<ZVDocDialogs::SheetAnswer>({true, 3});
    });
    ZVDocDialogs::SetFileRunner([&](ZVPartDoc&, const ZVDocDialogs::FileRequest&) {
        ++shown;
        return std::optional<ZVDocDialogs::FileAnswer>();
    });
    {
        ZVDBLock lock;
        Command(R::kProperties);
        Command(R::kLevelReport);
    }
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(R::s_lastPropertiesPage, 0);
    Command(R::kProperties);
    Command(R::kLevelReport);
    EXPECT_EQ(shown, 2);
}

TEST_F(LayoutCommands, TheReferenceTreeReportIndentsEachReferenceBelowTheOneShowingItsPart) {
    ZVPartLibrary library;
    ZVPartDoc inner, leaf;
    library.Put("/w/inner.zvd", inner);
    library.Put("/w/leaf.zvd", leaf);
    for (ZVPartDoc* part : {&inner, &leaf}) {
        auto* l = part->GetGDoc(false).create<ZVLevel>(nullptr, "L", 1, true, true, true);
        part->GetDatabase()->AddLevel(l);
    }
    const auto ref = [](ZVPartDoc& holder, const char* path, const char* name, ZVPartDoc* shown) {
        auto* r = holder.GetGDoc(false).create<ZVPartRef>(nullptr, ZVEntityAttrib(), ZVMatrix(), path, name);
        holder.GetDatabase()->GetLevelByNumber("1", nullptr, true)->add_entity(r);
        if (shown) {
            EXPECT_EQ(r->LoadRefPart(false), 0);
            EXPECT_EQ(r->GetPartRefDoc(), shown);
        }
        return r;
    };
    std::vector<ZVPartRef*> refs = {ref(inner, "file:/w/leaf.zvd#Leaf", "leaf", &leaf),
                                    ref(*doc, "file:/w/inner.zvd#Inner", "inner", &inner),
                                    ref(*doc, "sub/gone.zvd#G", "", nullptr)};
    const fs::path report = fs::path(dir.Path()) / "refs.txt";
    ZVDocDialogs::SetFileRunner([&](ZVPartDoc&, const ZVDocDialogs::FileRequest&) {
        return std::optional<ZVDocDialogs::FileAnswer>({report.string(), 1});
    });
    Command(R::kRefTreeReport);
    EXPECT_EQ(ReadAll(report), "inner\t/w/inner.zvd\tInner\n"
                               "\tleaf\t/w/leaf.zvd\tLeaf\n"
                               "\tsub/gone.zvd\tG\n");
    // A part shown below itself is listed once (the reference that closes the circle stays
    // unloaded, and is told once).
    refs.push_back(ref(leaf, "file:/w/inner.zvd#Inner", "back", nullptr));
    EXPECT_EQ(refs.back()->LoadRefPart(false), 0);
    EXPECT_EQ(refs.back()->GetPartRefDoc(), nullptr);
    EXPECT_EQ(library.cycles, std::vector<std::string>{"back"});
    EXPECT_EQ(R::PartRefTreeText(inner.GetDatabase()), "leaf\t/w/leaf.zvd\tLeaf\n\tback\t/w/inner.zvd\tInner\n");
}
