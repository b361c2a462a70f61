// The selection mask dialog: what it offers for a command's mask, what it checks when it opens,
// what it writes in each kind (and records), clear, set and add from entity, the maintain switch
// across the end of the last command, and the controls following the switches.
#include "dialog/dialogs/ZVMasking.h"

#include "app/frame/ZVInputEvent.h"
#include "dialog/controls/ZVMultiColorWell.h"
#include "entities/document/ZVPartDocInput.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/app/ZVMaskTestSupport.h"
#include "tests/support/ZVQtTestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Tests the selection mask dialog mainly through its Choices record, which carries everything
// between a mask and the controls. Prepare fills the record from the dialog kind, the command's
// mask and any existing user mask; Clear, SetFromEntity and AddFromEntity change it; WriteMask
// turns it back into a mask. Later tests run the real dialog, either through ZVUserMask with a
// queued callback that works the controls, or shown directly with a scripted entity prompt. The
// user mask, the maintain and disable flags and the dialog runner are static, so they outlast a
// single dialog and have to be reset between uses.
void RegisterMaskTestTypes() {
    RegisterEntityTestTypes();
    g_register_types<MaskTestEntity, MaskTestText, MaskTestDimension>();
}

namespace {

using Choices = ZVMasking::Choices;

// Answers the entity prompt with a chosen entity or event and notes what held while it was asked;
// every other prompt answers 29.
class PickInput final : public ZVPartDocInput {
public:
    // Installs itself as the current input and takes itself out again on destruction. Declare it
    // before the dialog that uses it, so that it is destroyed after that dialog.
    PickInput() { Set(this); }
    ~PickInput() override { Set(nullptr); }
    Events GetOneEntity(ZVPartDoc&, const char* prompt, zv_ptr<ZVEntity>& entity, ZVDrawInst*&,
                        unsigned long flags, int*, double*, ZVPartView**, ZVCoord*, const char*, ZVAnim*,
                        std::string*, zv_ptr_set<ZVEntity>*, const char*, unsigned long) override {
        // The flag and the visibility are noted here, during the prompt, because both have been
        // put back by the time the button click returns.
        asked.push_back({prompt, flags, ZVUserMask::s_bDisableMask, dialog && dialog->isVisible()});
        // An entity is handed over only with EvNone; with back-up or escape the caller's pointer
        // stays as it was.
        if (answer == EvNone) entity = zv_ptr<ZVEntity>(pick, 6);
        return answer;
    }
    struct Asked {
        std::string prompt;
        unsigned long flags;
        bool masksOff;
        bool dialogShown;
    };
    // Grows by one per entity prompt, in the order asked, so a test can match the entries to its
    // clicks.
    std::vector<Asked> asked;
    // Not owned: it points to an entity that the test made, and has to be set before the click
    // that asks for it.
    ZVEntity* pick = nullptr;
    // Stays in force for later prompts until a test changes it.
    Events answer = EvNone;
    QWidget* dialog = nullptr;

    // clang-format off
    Events GetPos(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, ZVAnim*, int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override { return No(); }
    Events GetPos(ZVPartDoc&, const char*, int&, ZVCoord&, const char*, ZVAnim*, int, const std::vector<ZVCoord>*, int, ZVPartView**, unsigned long, const char*, bool) override { return No(); }
    Events GetPosMethod(ZVPartDoc&, const char*, int, g_ptr<ZVLocation>&, ZVPartView**, bool, ZVAnim*) override { return No(); }
    Events GetPosMethod(ZVPartDoc&, const char*, int, ZVCoord&, ZVPartView**, bool, ZVAnim*) override { return No(); }
    Events GetPosDetail(ZVPartDoc&, const char*, int&, g_ptr<ZVLocation>&, const char*, const char*, ZVAnim*) override { return No(); }
    Events GetPosAssociated(ZVPartDoc&, const char*, g_ptr<ZVLocation>&, bool, const char*, ZVAnim*) override { return No(); }
    Events GetTwoEntities(ZVPartDoc&, bool, const char*, const char*, const char*, zv_ptr<ZVEntity>&, ZVDrawInst*&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, int*, double*, ZVPartView**, ZVCoord*, const char*, const char*, ZVAnim*) override { return No(); }
    Events GetPolygon(ZVPartDoc&, const char*, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events GetWindow(ZVPartDoc&, const char*, const char*, const char*, unsigned long, int, std::vector<ZVCoord>&, ZVPartView**) override { return No(); }
    Events HatchSelection(ZVPartDoc&, zv_ptr_set<ZVEntity>&) override { return No(); }
    int FindEnt(ZVPartDoc&, ZVPartView*, const ZVCoord&, zv_ptr<ZVEntity>&, ZVDrawInst*&, unsigned long, int*, double*, zv_ptr_set<ZVEntity>*) override { return 54; }
    // clang-format on

private:
    static Events No() { return static_cast<Events>(29); }
};

class MaskingTest : public MaskFixture {
protected:
    MaskingTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        // Comes after the catalogue is loaded, because the type names in the tables are taken from
        // its texts.
        ZVMasking::InitTypeTables();
    }
    // The runner is static and would otherwise stay registered for the tests that follow.
    ~MaskingTest() override { ZVUserMask::SetMaskDialogRunner(nullptr); }

    // Plain integers compare directly with the literal lists in the tests and print readably when
    // a check fails.
    static std::vector<int> Ints(const std::vector<ZVMaskTypes>& types) {
        return {types.begin(), types.end()};
    }
    // Both ends are included: Range(2, 62, {38, 40}) gives 61 numbers less two, so 59.
    static std::vector<int> Range(int first, int last, std::vector<int> except) {
        std::vector<int> out;
        for (int t = first; t <= last; ++t)
            if (std::find(except.begin(), except.end(), t) == except.end()) out.push_back(t);
        return out;
    }
    static std::vector<int> TypesOf(const ZVMask& mask) {
        std::vector<ZVMaskTypes> types;
        (void)mask.GetEntities(types);
        return Ints(types);
    }
    // Runs `inside` on the dialog once it is up (a modal loop runs meanwhile).
    static void WhenOpen(std::function<void(ZVMasking&)> inside) {
        // Call this before starting the modal dialog, since that call blocks. The callback is
        // copied into the timer's lambda, but whatever it captures by reference must live until
        // the dialog has closed.
        QTimer::singleShot(0, [inside] {
            auto* dialog = dynamic_cast<ZVMasking*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            inside(*dialog);
        });
    }
};

TEST_F(MaskingTest, TheTypeTablesHoldTheListOrderAndTheCatalogNames) {
    EXPECT_EQ(ZVMasking::TypeOrder().size(), 46u);
    EXPECT_EQ(ZVMasking::TypeName(1), "Points");
    EXPECT_EQ(ZVMasking::TypeName(2), "Lines");
    EXPECT_EQ(ZVMasking::TypeName(26), "Part References");
    EXPECT_EQ(ZVMasking::TypeName(60), "Shadows");
    // Numbers with no name, negative ones included, give an empty text instead of failing.
    EXPECT_EQ(ZVMasking::TypeName(63), "");
    EXPECT_EQ(ZVMasking::TypeName(-1), "");
}

TEST_F(MaskingTest, TheListOffersOnlyWhatTheCommandsMaskLists) {
    // This is the order on the screen, not numeric order: 61 stands between 10 and 11.
    const std::vector<int> textAndDimensions = {9,  10, 61, 11, 12, 13, 14, 15, 16,
                                                17, 18, 20, 21, 23, 25, 28, 31};
    struct Case {
        const char* what;
        std::vector<ZVMaskTypes> listed;
        std::vector<int> offered;  // in the list's order
    };
    // The mask with 52, 32 and 8 comes back as 32, 52, 8, so the order is taken from the list and
    // neither from the mask nor from the numbers. The last case matters as well: a mask that names
    // only unlisted types offers nothing, which differs from a mask that names no types.
    const Case cases[] = {
        {"lines and arcs", {ZVMaskTypes(2), ZVMaskTypes(3)}, {2, 3}},
        {"any text: the text and dimension groups, not 38 itself", {ZVMaskTypes(38)}, textAndDimensions},
        {"any dimension: the dimension group, not 40 itself", {ZVMaskTypes(40)}, {11, 12, 13, 14, 15, 17}},
        {"a point and any dimension", {ZVMaskTypes(40), ZVMaskTypes(1)}, {1, 11, 12, 13, 14, 15, 17}},
        {"solid types in their places", {ZVMaskTypes(52), ZVMaskTypes(32), ZVMaskTypes(8)}, {32, 52, 8}},
        {"a type the list never shows", {ZVMaskTypes(43)}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVMask command;
        (void)command.SetEntitiesQuietly(c.listed);
        const Choices choices = ZVMasking::Prepare(ZVUserMask::kInclusive, command, nullptr, false);
        EXPECT_EQ(ZVMasking::OfferedTypes(choices), c.offered);
    }
    // A mask without types offers the whole list.
    ZVMask none;
    EXPECT_EQ(ZVMasking::OfferedTypes(ZVMasking::Prepare(ZVUserMask::kUserMask, none, nullptr, false)),
              ZVMasking::TypeOrder());
}

// A cell or button is open exactly where the command's filter lets it through, in every kind.
TEST_F(MaskingTest, AttributesOutsideTheCommandsMaskAreDisabledInEveryKind) {
    ZVMask command;
    (void)command.AddColor(3);
    (void)command.AddColor(40);
    (void)command.SetStyle(0b0001);
    command.SetWidth(0b0000'0100);  // width 5
    for (const auto kind : {ZVUserMask::kUserMask, ZVUserMask::kInclusive, ZVUserMask::kExclusive}) {
        SCOPED_TRACE(kind);
        const Choices c = ZVMasking::Prepare(kind, command, nullptr, false);
        for (int i = 0; i < 64; ++i) {
            // The restriction is two words of 32 bits in which a set bit closes a cell. Colour 40
            // is therefore bit 8 of the second word, and that bit must be clear.
            const bool disabled = ((c.colourRestriction[i / 32] >> (i % 32)) & 1U) != 0;
            EXPECT_EQ(disabled, i != 3 && i != 40) << "colour cell " << i;
        }
        // Here the sense is reversed from the filter: the command lets style bit 0 through, so
        // that entry alone is false.
        EXPECT_EQ(c.disabledStyles, (std::array<bool, 4>{false, true, true, true}));
        EXPECT_EQ(c.disabledWidths, (std::array<bool, 8>{true, true, false, true, true, true, true, true}));
        EXPECT_EQ(c.disabledPens, (std::array<bool, 8>{})) << "an empty pen filter disables nothing";
        // Maintain has a meaning for the user mask alone, so the two filter kinds have it
        // disabled.
        EXPECT_EQ(c.maintainEnabled, kind == ZVUserMask::kUserMask);
    }
}

TEST_F(MaskingTest, TheUserMaskOpensWithItsOwnChoicesButNoLevels) {
    ZVMask command;
    ZVMask user;
    (void)user.SetEntities({ZVMaskTypes(2), ZVMaskTypes(9)});
    // The colours are split over two words, so bit 1 of the second word is colour 32 + 1 = 33.
    user.SetColor(1U << 4, 1U << 1);  // colours 4 and 33
    (void)user.SetStyle(0b0010);
    // Bit 7 is the last of the eight pens and comes back as pens[7].
    user.SetPen(0b1000'0000);
    (void)user.AddLevel(mid);

    const Choices c = ZVMasking::Prepare(ZVUserMask::kUserMask, command, &user, true);
    EXPECT_TRUE(c.maintain);
    EXPECT_TRUE(c.checkedTypes[2] && c.checkedTypes[9]);
    // The count makes sure that nothing is checked beyond the two types tested above.
    EXPECT_EQ(std::count(c.checkedTypes.begin(), c.checkedTypes.end(), true), 2);
    EXPECT_TRUE(c.checkedColours[4] && c.checkedColours[33]);
    EXPECT_EQ(std::count(c.checkedColours.begin(), c.checkedColours.end(), true), 2);
    EXPECT_EQ(c.styles, (std::array<bool, 4>{false, true, false, false}));
    // The user mask has no width filter, and an empty filter opens with nothing checked rather
    // than everything.
    EXPECT_EQ(c.widths, (std::array<bool, 8>{}));
    EXPECT_TRUE(c.pens[7]);
    // The user mask does hold the level mid, but Prepare does not carry it over, so pressing OK
    // drops it unless levels are chosen again.
    EXPECT_TRUE(c.levels.empty());

    // The filters start with nothing checked.
    const Choices filter = ZVMasking::Prepare(ZVUserMask::kInclusive, command, nullptr, false);
    EXPECT_EQ(std::count(filter.checkedTypes.begin(), filter.checkedTypes.end(), true), 0);
    EXPECT_EQ(std::count(filter.checkedColours.begin(), filter.checkedColours.end(), true), 0);
}

TEST_F(MaskingTest, TheExclusiveKindWritesTheComplementOfWhatIsChecked) {
    ZVMask command;
    Choices c = ZVMasking::Prepare(ZVUserMask::kExclusive, command, nullptr, false);
    c.checkedTypes[1] = true;  // only points
    c.checkedColours[0] = true;
    c.styles[0] = true;
    c.pens[7] = true;
    ZVMask filter;
    ZVMasking::WriteMask(c, ZVUserMask::kExclusive, filter);
    // The complement is taken over all type numbers up to 62, not just the 46 in the list, so a
    // type that is never shown, such as 43, passes the filter. The collective types 38 and 40 are
    // not written.
    EXPECT_EQ(TypesOf(filter), Range(2, 62, {38, 40}));
    unsigned long first = 0, second = 0;
    filter.GetColor(first, second);
    // Checking cell 0 clears bit 0 of the first word; the second word has nothing checked and
    // stays full.
    EXPECT_EQ(first, 0xFFFFFFFEUL);
    EXPECT_EQ(second, 0xFFFFFFFFUL);
    // Style has four bits, so the complement of 0001 is 1110 with no bits above them.
    EXPECT_EQ(filter.GetStyle(), 0b1110);
    EXPECT_EQ(filter.GetWidth(), 0) << "nothing checked: nothing left out";
    EXPECT_EQ(filter.GetPen(), 0b0111'1111);

    // The same choices written inclusively.
    ZVMask inclusive;
    // The record is unchanged by the first write, so the same choices can be written again in the
    // other sense.
    ZVMasking::WriteMask(c, ZVUserMask::kInclusive, inclusive);
    EXPECT_EQ(TypesOf(inclusive), std::vector<int>{1});
    EXPECT_EQ(inclusive.GetStyle(), 0b0001);

    // With every switch off every filter is written empty.
    ZVMask full;
    (void)full.SetEntities({ZVMaskTypes(5)});
    (void)full.AddColor(2);
    (void)full.AddLevel(top);
    ZVMasking::Clear(c);
    // The mask starts with a type, a colour and a level in it, so this also shows that writing
    // replaces the old contents. A filter that is switched off ends up empty even in the exclusive
    // kind, not as the complement of nothing.
    ZVMasking::WriteMask(c, ZVUserMask::kExclusive, full);
    EXPECT_TRUE(full.IsEmpty());
}

TEST_F(MaskingTest, WritingRecordsEveryFilterAsItsMaskLine) {
    ZVMask command;
    Choices c = ZVMasking::Prepare(ZVUserMask::kInclusive, command, nullptr, false);
    c.checkedTypes[2] = c.checkedTypes[3] = true;
    c.checkedColours[4] = true;
    c.widths[2] = true;
    c.levels.insert(low);
    ZVMask filter;
    // Started after Prepare, so that the recorded text holds just what WriteMask produces.
    StartRecording();
    ZVMasking::WriteMask(c, ZVUserMask::kInclusive, filter);
    // Types are recorded by number, but colour cell 4 is recorded as 5 and width button 2 as width
    // 5. A filter with nothing chosen still gets its line, with the leading 0 alone.
    EXPECT_EQ(Recorded(), "MASKENTITY 0, 2, 3\nMASKCOLOR 0, 5\nMASKLSTYLE 0\nMASKLWIDTH 0, 5\nMASKPEN 0\n");
    // The level does not appear in the recorded lines, so it has to be read back from the mask.
    smart_ptr_set<ZVLevel> levels;
    (void)filter.GetLevels(levels);
    EXPECT_TRUE(levels.contains(low));
}

TEST_F(MaskingTest, ClearTurnsEverythingOffButKeepsTheColourCells) {
    ZVMask command;
    Choices c = ZVMasking::Prepare(ZVUserMask::kUserMask, command, nullptr, true);
    c.checkedTypes[4] = true;
    c.checkedColours[12] = true;
    c.styles[1] = c.widths[3] = c.pens[0] = true;
    c.levels.insert(top);
    c.levelText = "1";
    ZVMasking::Clear(c);
    EXPECT_FALSE(c.typesOn || c.styleOn || c.widthOn || c.penOn || c.colourOn || c.levelsOn || c.maintain);
    EXPECT_FALSE(c.checkedTypes[4] || c.styles[1] || c.widths[3] || c.pens[0]);
    // The cells stay checked while colourOn is off. WriteMask goes by the switch, so the kept
    // cells do not reach the mask, and turning the colour switch on again brings the earlier
    // choice back.
    EXPECT_TRUE(c.checkedColours[12]);
    EXPECT_TRUE(c.levels.empty());
    EXPECT_TRUE(c.levelText.empty());
}

// The dimension's width and pen come from its level: set takes the values in force, add only what
// the entity itself defines.
TEST_F(MaskingTest, SetFromEntityTakesTheNetValuesAndAddTakesOnlyTheEntitysOwn) {
    // Set on mid and not on low, where the dimension lies, so the values have to be inherited
    // through the level above.
    mid->SetWidth(5);
    mid->SetPen(3);
    // Colour 9 and style 2 are its own; width and pen are left to the levels.
    ZVEntity* dimension = Make<MaskTestDimension>(low, 14, {9, 2});
    ZVMask command;
    Choices c = ZVMasking::Prepare(ZVUserMask::kUserMask, command, nullptr, false);
    // Everything set from here on is a leftover that SetFromEntity must replace: another type,
    // width, pen and colour, the levels switch on and the types switch off.
    c.checkedTypes[2] = true;
    c.widths[0] = c.pens[7] = true;
    c.checkedColours[1] = true;
    c.levelsOn = true;
    c.typesOn = false;

    ZVMasking::SetFromEntity(c, *dimension);
    EXPECT_EQ(std::count(c.checkedTypes.begin(), c.checkedTypes.end(), true), 1);
    EXPECT_TRUE(c.checkedTypes[14]);
    // Width 5 belongs to the third button, index 2, as bit 2 does in a width filter. Pen 3 also
    // lands on index 2, because pens count from 1.
    EXPECT_EQ(c.widths, (std::array<bool, 8>{false, false, true, false, false, false, false, false}));
    EXPECT_EQ(c.pens, (std::array<bool, 8>{false, false, true, false, false, false, false, false}));
    EXPECT_EQ(c.styles, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(std::count(c.checkedColours.begin(), c.checkedColours.end(), true), 1);
    EXPECT_TRUE(c.checkedColours[9]);
    // Setting from an entity turns on the five switches it has values for, including the types
    // switch that was off, and turns the levels switch off.
    EXPECT_TRUE(c.typesOn && c.styleOn && c.widthOn && c.colourOn && c.penOn);
    EXPECT_FALSE(c.levelsOn);

    // Add: a line of its own colour 20 and pen 6, width inherited from the level.
    ZVEntity* line = Make(low, 2, {20, 255, 255, 6});
    c.typesOn = false;
    ZVMasking::AddFromEntity(c, *line);
    EXPECT_TRUE(c.checkedTypes[14] && c.checkedTypes[2]);
    EXPECT_TRUE(c.checkedColours[9] && c.checkedColours[20]);
    // Pen 6 is index 5. It joins the inherited pen 3 from the step before instead of replacing it.
    EXPECT_TRUE(c.pens[2] && c.pens[5]);
    EXPECT_EQ(c.widths, (std::array<bool, 8>{false, false, true, false, false, false, false, false}))
        << "an inherited width is not added";
    EXPECT_FALSE(c.typesOn) << "add leaves the types switch as it was";
}

TEST_F(MaskingTest, RunAnswers29ForAFilterWithoutAMaskAnd13WhenCancelled) {
    ZVMasking::Register();
    // No callback is queued here: with no mask to write to, the call has to return without opening
    // a dialog.
    EXPECT_EQ(ZVUserMask::DisplayMaskDialog(ZVUserMask::kExclusive, nullptr), static_cast<Events>(29));
    (void)ZVUserMask::s_user_mask.AddColor(7);
    WhenOpen([](ZVMasking& dialog) { dialog.reject(); });
    // The same null pointer is accepted for the user mask, because that kind works on the static
    // s_user_mask.
    EXPECT_EQ(ZVUserMask::DisplayMaskDialog(ZVUserMask::kUserMask, nullptr), EvBackup);
    unsigned long first = 0, second = 0;
    ZVUserMask::s_user_mask.GetColor(first, second);
    EXPECT_EQ(first, 1UL << 7) << "cancel writes nothing";
}

// Inside a command, the list offers the command's types, and maintain keeps the chosen mask after
// the last command that uses it; without maintain it goes with that command.
TEST_F(MaskingTest, MaintainKeepsTheUserMaskPastTheLastCommand) {
    ZVMasking::Register();
    for (const bool maintain : {true, false}) {
        SCOPED_TRACE(maintain);
        // Each pass starts from empty masks, so what the first pass keeps cannot reach the second.
        ResetMasks();
        (void)ZVUserMask::s_user_mask.AddLevel(mid);  // not shown, and gone after OK
        std::vector<int> shown;
        {
            // Its lifetime stands for the command: the closing brace of this block ends the last
            // command, and that is when the user mask is kept or dropped.
            ZVUserMask command;
            // It is not passed to the dialog. Being alive while the dialog opens is enough for its
            // types to limit the list.
            ZVSystemMask commandMask;
            (void)commandMask.SetEntitiesQuietly({ZVMaskTypes(2), ZVMaskTypes(3)});
            WhenOpen([&shown, maintain](ZVMasking& dialog) {
                QListWidget* list = dialog.TypeList();
                for (int i = 0; i < list->count(); ++i)
                    shown.push_back(list->item(i)->data(Qt::UserRole).toInt());
                list->item(1)->setCheckState(Qt::Checked);  // arcs
                dialog.Switch(ZVMasking::kMaintain)->setChecked(maintain);
                // The third pen button, which comes back below as bit 2 of the pen filter, 0b100.
                dialog.Button(ZVMasking::kFirstPen + 2)->setChecked(true);
                dialog.accept();
            });
            // Blocks until the queued callback accepts the dialog, so the checks after it see the
            // written mask.
            EXPECT_EQ(ZVUserMask::DisplayMaskDialog(ZVUserMask::kUserMask, nullptr), EvNone);
            EXPECT_EQ(ZVUserMask::s_bMaintain, maintain);
            EXPECT_EQ(TypesOf(ZVUserMask::s_user_mask), std::vector<int>{3});
            EXPECT_EQ(ZVUserMask::s_user_mask.GetPen(), 0b100);
            smart_ptr_set<ZVLevel> levels;
            (void)ZVUserMask::s_user_mask.GetLevels(levels);
            EXPECT_TRUE(levels.empty());
        }
        EXPECT_EQ(shown, (std::vector<int>{2, 3}));
        // Checked after the block, once the command is gone: the arcs and the pen survive with
        // maintain, and the mask is empty without it.
        EXPECT_EQ(ZVUserMask::s_user_mask.IsEmpty(), !maintain);
    }
}

TEST_F(MaskingTest, TheControlsFollowTheSwitchesAndTheCommandsMask) {
    ZVMask command;
    (void)command.SetStyle(0b0011);
    (void)command.AddColor(5);
    ZVMasking dialog(&doc, ZVUserMask::kExclusive);
    // The choices go in before show(), so that the controls come up matching this command's mask.
    dialog.GetChoices() = ZVMasking::Prepare(ZVUserMask::kExclusive, command, nullptr, false);
    dialog.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));
    EXPECT_EQ(dialog.windowTitle().toStdString(), ZVWinApp::LoadString(ZVMasking::kExclusiveTitle));
    // Levels and maintain are closed in the exclusive kind whatever the command's mask says.
    EXPECT_FALSE(dialog.Switch(ZVMasking::kLevelsOn)->isEnabled());
    EXPECT_FALSE(dialog.Switch(ZVMasking::kMaintain)->isEnabled());
    // The command names no types, so the whole list is offered even though style and colour are
    // limited.
    EXPECT_EQ(dialog.TypeList()->count(), 46);
    EXPECT_TRUE(dialog.Button(ZVMasking::kFirstStyle + 1)->isEnabled());
    EXPECT_FALSE(dialog.Button(ZVMasking::kFirstStyle + 2)->isEnabled());
    EXPECT_FALSE(dialog.ColourWell()->IsCellDisabled(5));
    EXPECT_TRUE(dialog.ColourWell()->IsCellDisabled(6));

    dialog.Switch(ZVMasking::kStyleOn)->setChecked(false);
    // The command allows this style, so the button is disabled by the switch alone. Both
    // conditions must hold for it to be open.
    EXPECT_FALSE(dialog.Button(ZVMasking::kFirstStyle)->isEnabled());
    dialog.Switch(ZVMasking::kTypesOn)->setChecked(false);
    EXPECT_FALSE(dialog.TypeList()->isEnabled());
    dialog.Switch(ZVMasking::kColourOn)->setChecked(false);
    EXPECT_FALSE(dialog.ColourWell()->isEnabled());

    // Clear unchecks the list and the buttons; the switches go off.
    dialog.Switch(ZVMasking::kTypesOn)->setChecked(true);
    dialog.TypeList()->item(0)->setCheckState(Qt::Checked);
    dialog.Button(ZVMasking::kFirstPen)->setChecked(true);
    dialog.Button(ZVMasking::kClear)->click();
    EXPECT_EQ(dialog.TypeList()->item(0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(dialog.Button(ZVMasking::kFirstPen)->isChecked());
    EXPECT_FALSE(dialog.Switch(ZVMasking::kTypesOn)->isChecked());
    dialog.reject();
}

// The sample is picked with the masks off and the dialog out of the way; back-up leaves the dialog
// as it was, escape closes it as cancelled.
TEST_F(MaskingTest, SetAndAddFromEntityPickWithTheMasksOffAndTheDialogAside) {
    mid->SetWidth(5);
    mid->SetPen(3);
    ZVEntity* dimension = Make<MaskTestDimension>(low, 14, {9, 2});
    ZVEntity* line = Make(top, 2, {20, 255, 255, 6});
    // Declared ahead of the dialog, so that the input is still installed while the dialog is being
    // destroyed.
    PickInput input;
    ZVMasking dialog(&doc, ZVUserMask::kUserMask);
    input.dialog = &dialog;
    dialog.show();
    ASSERT_TRUE(ZVWaitFor([&] { return dialog.isVisible(); }));

    input.pick = dimension;
    // click() runs the whole pick before it returns: the dialog hides, the prompt is answered, the
    // choices are updated and the dialog shows again. The entity to pick must therefore be set
    // first.
    dialog.Button(ZVMasking::kSetFromEntity)->click();
    input.pick = line;
    dialog.Button(ZVMasking::kAddFromEntity)->click();
    ASSERT_EQ(input.asked.size(), 2u);
    EXPECT_EQ(input.asked[0].prompt, ZVWinApp::LoadString(ZVMasking::kSetPrompt));
    EXPECT_EQ(input.asked[0].flags, 0x0004UL);
    EXPECT_EQ(input.asked[1].prompt, ZVWinApp::LoadString(ZVMasking::kAddPrompt));
    EXPECT_EQ(input.asked[1].flags, 0UL);
    for (const auto& asked : input.asked) {
        EXPECT_TRUE(asked.masksOff);
        EXPECT_FALSE(asked.dialogShown);
    }
    // The pick turns the masks off for its own duration; leaving the flag set would switch masking
    // off for later selections.
    EXPECT_FALSE(ZVUserMask::s_bDisableMask);
    EXPECT_TRUE(dialog.isVisible());
    // The controls show the choices: the dimension's and the line's types, width 5, pens 3 and 6.
    int checked = 0;
    for (int i = 0; i < dialog.TypeList()->count(); ++i)
        checked += dialog.TypeList()->item(i)->checkState() == Qt::Checked;
    EXPECT_EQ(checked, 2);
    for (int i = 0; i < 8; ++i) {
        // The line inherits its width, so adding it leaves width 5 at index 2 as the single one
        // checked. Its own pen 6 does join the dimension's pen 3, giving indexes 2 and 5.
        EXPECT_EQ(dialog.Button(ZVMasking::kFirstWidth + i)->isChecked(), i == 2) << "width button " << i;
        EXPECT_EQ(dialog.Button(ZVMasking::kFirstPen + i)->isChecked(), i == 2 || i == 5)
            << "pen button " << i;
    }
    EXPECT_TRUE(dialog.ColourWell()->IsSelected(9) && dialog.ColourWell()->IsSelected(20));
    EXPECT_FALSE(dialog.Switch(ZVMasking::kLevelsOn)->isChecked());

    input.answer = EvBackup;
    dialog.Button(ZVMasking::kSetFromEntity)->click();
    EXPECT_TRUE(dialog.isVisible());
    // QDialog::Rejected is 0 too, so this value alone would not tell an open dialog from a
    // cancelled one; the visibility check above settles it.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.Button(ZVMasking::kFirstWidth + 2)->isChecked()) << "back-up changes nothing";

    input.answer = EvEscape;
    dialog.Button(ZVMasking::kAddFromEntity)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The flag has to be restored on the escape path as well, where the dialog closes instead of
    // coming back.
    EXPECT_FALSE(ZVUserMask::s_bDisableMask);
}

}  // namespace
