// The layout dialog's behaviour without its window, on a part of its own: the first layout made
// from a part without any, the values a sheet opens with, what pending changes cost when the user
// leaves them, the name refusals, copies and deletes inside the caller's transaction, and the
// user's own paper sizes kept for the next opening.
#include "dialog/options/ZVLayoutControlModel.h"

#include "display/HBaseModel.h"
#include "display/ZVOpenSegment.h"

#include "entities/curves/ZVLine.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVMessageBoxes.h"
#include "tests/support/ZVPartFixture.h"

#include <deque>
#include <regex>

namespace {

class LayoutControl : public EntityDb {
protected:
    void SetUp() override {
        EntityDb::SetUp();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
    // A model whose answers to the text prompts are queued; an empty queue cancels.
    std::unique_ptr<ZVLayoutControlModel> Model(g_experiment* transaction = nullptr) {
        auto m =
            std::make_unique<ZVLayoutControlModel>(doc(), [this](unsigned prompt, const std::string& start) {
                prompts.push_back(prompt);
                proposals.push_back(start);
                std::optional<std::string> answer;
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.pop_front();
                }
                return answer;
            });
        m->SetTransaction(transaction);
        m->Open();
        return m;
    }
    ZVLayout* Sheet(const std::string& name, double w = 11, double h = 8.5) {
        auto* layout = store().create<ZVLayout>(1.0, name, "", true, w, h, true);
        db()->add_layout(layout);
        return layout;
    }
    std::size_t Shown() const { return host.boxes.Shown().size(); }
    std::string LastText() const { return host.boxes.Shown().empty() ? "" : host.boxes.Shown().back().text; }

    std::deque<std::string> answers;
    std::vector<unsigned> prompts;
    std::vector<std::string> proposals;
};

constexpr double kTight = 1e-12;

}  // namespace

// A part without layouts: the dialog opens on a new one (a default name, the first paper, the
// scale of an empty model) that only Apply makes, with its first level active.
TEST_F(LayoutControl, WithoutLayoutsApplyMakesTheFirstOneWithItsLevel) {
    g_experiment transaction(store());
    auto m = Model(&transaction);
    EXPECT_EQ(m->Current(), nullptr);
    ASSERT_EQ(m->Names().size(), 1u);
    EXPECT_TRUE(std::regex_match(m->Name(), std::regex("Layout [1-9][0-9]*"))) << m->Name();
    EXPECT_TRUE(m->Pending());
    EXPECT_FALSE(m->CopyDeleteEnabled()) << "nothing to copy or delete before the first apply";
    EXPECT_EQ(m->PaperIndex(), 1);
    EXPECT_EQ(m->WidthInches(), 11.0);
    EXPECT_EQ(m->HeightMillimetres(), 8.5 * 25.4);
    EXPECT_EQ(m->ScaleIndex(), 1) << "an empty model gives full size";
    EXPECT_TRUE(m->ScaleReadOnly());
    EXPECT_TRUE(db()->GetLayouts().empty());

    m->TypeName("Front sheet");
    m->TypeDescription("Views of the plate");
    ASSERT_TRUE(m->Apply());
    ASSERT_EQ(db()->GetLayouts().size(), 1u);
    ZVLayout* made = db()->GetLayouts().front();
    EXPECT_EQ(m->Current(), made);
    EXPECT_EQ(made->GetName(), "Front sheet");
    EXPECT_EQ(made->GetDescription(), "Views of the plate");
    EXPECT_EQ(made->GetPaperSize(), ZVS::PaperSize(1));
    EXPECT_TRUE(made->GetBorder());
    ASSERT_EQ(made->GetLevels().size(), 1u);
    EXPECT_EQ(made->GetActiveLevel(), made->GetLevels().front());
    EXPECT_EQ(made->GetActiveLevel()->GetDescriptor(), "Level");
    EXPECT_EQ(m->Names(), std::vector<std::string>{"Front sheet"});
    EXPECT_FALSE(m->Pending());
    EXPECT_TRUE(m->CopyDeleteEnabled());
    // Applied is kept: a later Cancel rejects only what came after.
    transaction.reject();
    EXPECT_EQ(db()->GetLayouts().size(), 1u);
}

// Default names never repeat in a run, even over dialogs, and skip names the part already has.
TEST_F(LayoutControl, DefaultNamesSkipThoseTakenAndNeverRepeat) {
    auto first = Model();
    const std::string a = first->Name();
    Sheet(a.substr(0, 7) + std::to_string(std::stoi(a.substr(7)) + 1));  // the next default is taken
    auto second = Model();
    ASSERT_TRUE(second->New());
    EXPECT_NE(second->Name(), a);
    EXPECT_EQ(std::stoi(second->Name().substr(7)), std::stoi(a.substr(7)) + 2);
}

// A layout opens with the entries its paper and scale match; a custom size equal to one of the
// user's named sizes shows that name. Typing the value of a listed scale picks its entry.
TEST_F(LayoutControl, ALayoutOpensOnTheEntriesItsPaperAndScaleMatch) {
    {
        const CKeyData key = ZVWinApp::GetSettingSectionKey("Layout\\Paper Size", true);
        ZVWinApp::PutSetting(key, "Number", 1, 0);
        ZVWinApp::PutSetting(key, "Names", std::string("Plot"), std::string());
        const CKeyData plot = ZVWinApp::GetSettingSectionKey("Layout\\Paper Size\\Plot", true);
        ZVWinApp::PutSetting(plot, "Width", 30.0, 0.0);
        ZVWinApp::PutSetting(plot, "Height", 20.0, 0.0);
    }
    ZVLayout* a3 = Sheet("A3", 420 / 25.4, 297 / 25.4);
    ASSERT_EQ(a3->SetScale(0.5, false), 0);
    Sheet("Plotted", 30, 20);
    auto m = Model();
    EXPECT_EQ(m->Current(), a3);
    EXPECT_EQ(m->PaperIndex(), 7);
    EXPECT_EQ(m->ScaleIndex(), 2);
    EXPECT_TRUE(m->SizesReadOnly());
    ASSERT_TRUE(m->ChooseLayout(1));
    EXPECT_EQ(m->PaperIndex(), 11) << "the user's Plot";
    EXPECT_EQ(m->Papers()[11].name, "Plot");
    m->ChooseScale(0);
    EXPECT_FALSE(m->ScaleReadOnly());
    ASSERT_TRUE(m->TypeScale(0.5));
    EXPECT_EQ(m->ScaleIndex(), 2);
    m->ChooseScale(0);
    ASSERT_TRUE(m->TypeScale(0.3));
    EXPECT_EQ(m->ScaleIndex(), 0);
    EXPECT_FALSE(m->TypeScale(0.0));
    EXPECT_FALSE(m->TypeScale(std::nan("")));
    EXPECT_EQ(m->Scale(), 0.3);
}

// On a custom scale, a new paper fits the scale to the model again: a 40 x 20 in box on its
// floor needs more room than A (11 x 8.5) and less than D (34 x 22).
TEST_F(LayoutControl, ANewPaperRefitsACustomScaleToTheModel) {
    ZVLevel* level = TopLevel(1, "Model");
    level->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(40, 0, 0)));
    level->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(0, 20, 0)));
    level->add_entity(store().create<ZVLine>(nullptr, ZVEntityAttrib(), ZVCoord(0, 0, 0), ZVCoord(0, 0, 10)));
    // The fit measures what the model displays.
    HBaseModel display;
    doc().SetDisplayModel(&display);
    {
        ZVOpenSegment open(display.GetModelKey());
        db()->AddToHDB(false);
    }
    struct Hidden {
        ZVPartDoc& doc;
        ~Hidden() {
            doc.GetDatabase()->RemoveFromHDB(false);
            doc.SetDisplayModel(nullptr);
        }
    } hidden{doc()};
    auto m = Model();
    ASSERT_EQ(m->ScaleIndex(), 0) << m->Scale();
    EXPECT_FALSE(m->ScaleReadOnly());
    EXPECT_TRUE(m->AddScaleEnabled());
    const double onA = m->Scale();
    EXPECT_GT(onA, 0.0);
    EXPECT_LT(onA, 1.0);
    m->ChoosePaper(4);
    EXPECT_GT(m->Scale(), onA);
    EXPECT_NEAR(m->Scale() / onA, std::min(34 / 11.0, 22 / 8.5), 1e-3);
    // A listed scale stays when the paper changes.
    m->ChooseScale(3);
    m->ChoosePaper(1);
    EXPECT_EQ(m->Scale(), 0.25);
}

// Sizes below 1e-8 in are reported and stay in their field; Apply then refuses, naming why, and
// the layout keeps its paper. Millimetres and inches follow each other.
TEST_F(LayoutControl, ASizeOfZeroIsReportedAndNeverApplied) {
    ZVLayout* sheet = Sheet("One");
    auto m = Model();
    m->ChoosePaper(0);
    EXPECT_FALSE(m->SizesReadOnly());
    EXPECT_TRUE(m->TypeWidth(254, true));
    EXPECT_NEAR(m->WidthInches(), 10.0, kTight);
    EXPECT_FALSE(m->TypeHeight(0, false));
    EXPECT_EQ(LastText(), ZVWinApp::LoadString(830));
    EXPECT_EQ(m->HeightMillimetres(), 0.0);
    EXPECT_TRUE(m->Pending());
    const std::size_t before = Shown();
    EXPECT_FALSE(m->Apply());
    EXPECT_EQ(Shown(), before + 1);
    EXPECT_EQ(LastText(), ZVWinApp::LoadString(830));
    EXPECT_EQ(sheet->GetPaperXSize(), 11.0);
    EXPECT_TRUE(m->Pending());
    EXPECT_TRUE(m->TypeHeight(5, false));
    ASSERT_TRUE(m->Apply());
    EXPECT_EQ(sheet->GetPaperXSize(), 10.0);
    EXPECT_EQ(sheet->GetPaperYSize(), 5.0);
}

// Leaving a layout with pending changes asks: Cancel stays, Yes applies, No drops them; a new
// layout left unapplied leaves the name list.
TEST_F(LayoutControl, LeavingPendingChangesAsksFirst) {
    ZVLayout* one = Sheet("One");
    Sheet("Two");
    auto m = Model();
    m->TypeDescription("changed");
    ASSERT_TRUE(m->Pending());
    boxes->QueueAnswer(ZVID::Cancel);
    EXPECT_FALSE(m->ChooseLayout(1));
    EXPECT_EQ(m->Current(), one);
    EXPECT_EQ(LastText(), ZVWinApp::FormatString(833, {"One"}));
    boxes->QueueAnswer(ZVID::Yes);
    ASSERT_TRUE(m->ChooseLayout(1));
    EXPECT_EQ(one->GetDescription(), "changed");
    EXPECT_EQ(m->Name(), "Two");
    EXPECT_FALSE(m->Pending());

    ASSERT_TRUE(m->New());
    ASSERT_EQ(m->Names().size(), 3u);
    boxes->QueueAnswer(ZVID::No);
    ASSERT_TRUE(m->ChooseLayout(0));
    EXPECT_EQ(m->Names(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(m->Current(), one);
    EXPECT_EQ(db()->GetLayouts().size(), 2u);
}

// Names: empty, with characters that break the lists and settings, or another layout's (letter
// case aside) are refused with their messages and change nothing.
TEST_F(LayoutControl, RenameRefusesEmptyBrokenAndTakenNames) {
    ZVLayout* one = Sheet("One");
    Sheet("Two");
    auto m = Model();
    struct Case {
        const char* typed;
        unsigned message;
    };
    const Case cases[] = {{"   ", 10702}, {"a/b", 836}, {"a|b", 836}, {"TWO", 832}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        answers.push_back(c.typed);
        m->Rename();
        EXPECT_EQ(LastText(), ZVWinApp::FormatString(c.message, {std::string(c.typed)}));
        EXPECT_EQ(one->GetName(), "One");
        EXPECT_EQ(m->Name(), "One");
        EXPECT_EQ(m->Names()[0], "One");
    }
    answers.push_back("  First  ");
    m->Rename();
    EXPECT_EQ(one->GetName(), "First");
    EXPECT_EQ(m->Names()[0], "First");
    EXPECT_FALSE(m->Pending());
    // Typed into the name box and applied: another layout's name is refused there too.
    m->TypeName("Two");
    EXPECT_FALSE(m->Apply());
    EXPECT_EQ(one->GetName(), "First");
}

// Copy under the layout command: kept by a later apply, or rejected with the transaction on
// Cancel. Delete is kept at once, and the dialog goes on inside the same transaction.
TEST_F(LayoutControl, CopyAndDeleteInsideTheCallersTransaction) {
    Sheet("One");
    {
        g_experiment transaction(store());
        auto m = Model(&transaction);
        ASSERT_TRUE(m->Copy());
        EXPECT_EQ(m->Name(), "Copy of One");
        EXPECT_EQ(db()->GetLayouts().size(), 2u);
        EXPECT_FALSE(m->Pending());
        transaction.reject();
    }
    EXPECT_EQ(db()->GetLayouts().size(), 1u);
    {
        g_experiment transaction(store());
        auto m = Model(&transaction);
        boxes->QueueAnswer(ZVID::No);
        EXPECT_FALSE(m->Delete());
        EXPECT_EQ(db()->GetLayouts().size(), 1u);
        boxes->QueueAnswer(ZVID::Yes);
        ASSERT_TRUE(m->Delete());
        EXPECT_TRUE(db()->GetLayouts().empty());
        // The only layout gone: a new one waits for its apply.
        EXPECT_EQ(m->Current(), nullptr);
        EXPECT_TRUE(m->Pending());
        EXPECT_EQ(m->Names().size(), 1u);
        ASSERT_TRUE(m->Apply());
        transaction.reject();
    }
    ASSERT_EQ(db()->GetLayouts().size(), 1u) << "the delete and the apply were kept";
    EXPECT_NE(db()->GetLayouts().front()->GetName(), "One");
}

// Each apply is one undo step.
TEST_F(LayoutControl, EachApplyIsOneUndoStep) {
    g_experiment transaction(store());
    auto m = Model(&transaction);
    ASSERT_TRUE(m->Apply());
    ZVLayout* made = m->Current();
    m->TypeDescription("second");
    ASSERT_TRUE(m->Apply());
    transaction.accept();
    ASSERT_TRUE(doc().Undo());
    ASSERT_EQ(db()->GetLayouts().size(), 1u);
    EXPECT_EQ(made->GetDescription(), "");
    ASSERT_TRUE(doc().Undo());
    EXPECT_TRUE(db()->GetLayouts().empty());
}

// A paper size added in the dialog comes back at the next opening; a name an entry begins with,
// letter case aside, is refused and asked again with the next proposal.
TEST_F(LayoutControl, AddedPaperSizesComeBackAndTakenNamesAreAskedAgain) {
    Sheet("One");
    auto m = Model();
    m->ChoosePaper(0);
    EXPECT_TRUE(m->AddPaperEnabled());
    ASSERT_TRUE(m->TypeWidth(30, false));
    ASSERT_TRUE(m->TypeHeight(20, false));
    answers = {"iso a", "Plotter"};
    m->AddPaper();
    EXPECT_EQ(prompts, (std::vector<unsigned>{837, 837}));
    EXPECT_EQ(proposals, (std::vector<std::string>{"Paper 1", "Paper 2"}));
    EXPECT_EQ(LastText(), ZVWinApp::LoadString(10803));
    ASSERT_EQ(m->Papers().size(), 12u);
    EXPECT_EQ(m->PaperIndex(), 0) << "the choice stays custom";

    auto again = Model();
    ASSERT_EQ(again->Papers().size(), 12u);
    EXPECT_EQ(again->Papers()[11].name, "Plotter");
    EXPECT_EQ(again->Papers()[11].width, 30.0);
    EXPECT_EQ(again->Papers()[11].height, 20.0);
    // Cancel at the prompt adds nothing.
    again->ChoosePaper(0);
    again->AddPaper();
    EXPECT_EQ(Model()->Papers().size(), 12u);
}

// OK applies what is pending and asks for the layout to be shown; a refused apply keeps the
// dialog open.
TEST_F(LayoutControl, OkAppliesAndAsksForTheLayoutToBeShown) {
    auto m = Model();
    m->TypeName("a\\b");
    EXPECT_FALSE(m->Ok());
    EXPECT_FALSE(m->ShowOnClose());
    EXPECT_TRUE(db()->GetLayouts().empty());
    m->TypeName("Sheet");
    ASSERT_TRUE(m->Ok());
    EXPECT_TRUE(m->ShowOnClose());
    ASSERT_NE(m->Current(), nullptr);
    EXPECT_EQ(m->Current()->GetName(), "Sheet");
}
