/*
 * Checks how a numeric command id leads to its text, and how a list of button groups keeps its
 * indices. An id is decoded by range and answered either by a text source, here one that echoes
 * the decoded numbers, or by the language catalog held by a headless host. The found text is then
 * split at its line break into a status line message and a tool tip. The group test needs no host
 * and runs as one sequence, each step relying on the groups left by the one before.
 */
#include "app/frame/ZVCommandTexts.h"

#include "app/frame/ZVButtonGroups.h"
#include "app/frame/ZVCommandId.h"
#include "app/startup/ZVHeadlessHost.h"
#include "services/ZVLanguageCatalog.h"

#include <gtest/gtest.h>

namespace {

// Answers with the owner and the coordinates it was asked for, so a test sees the decoding.
class EchoSource : public ZVCommandTextSource {
public:
    std::optional<std::string> ExtensionText(unsigned id) const override {
        return "extension " + std::to_string(id);
    }
    // A missing palette makes the lookup itself fail, which the case with id 32768 relies on.
    std::optional<std::string> PaletteName(int p) const override {
        if (p != 2) return std::nullopt;  // only palette 2 exists
        return "palette " + std::to_string(p);
    }
    std::optional<std::string> PaletteButtonText(int p, int b) const override {
        return "palette " + std::to_string(p) + " button " + std::to_string(b);
    }
    std::optional<std::string> PaletteItemText(int p, int m, int i) const override {
        return "palette " + std::to_string(p) + " menu " + std::to_string(m) + " item " + std::to_string(i);
    }
    std::optional<std::string> MacroText(unsigned id) const override { return "macro " + std::to_string(id); }
};

TEST(ZVCommandTexts, EveryRangeFindsItsOwner) {
    ZVHeadlessHost host;
    auto catalog = std::make_unique<ZVLanguageCatalog>();
    // The doubled backslash puts the two characters \n into the catalog line, and parsing turns
    // them into the line break expected below; the single \n ends the entry.
    catalog->Parse("[texts]\n43548 = Accept the input\\nAccept\n");
    host.SetLanguageTexts(std::move(catalog));
    const EchoSource source;
    // A null want means that the lookup must return false; the text is then not looked at.
    struct Case {
        unsigned id;
        const char* want;
    };
    // The ids test both ends of the ranges. The menu items fit 32 palettes of 6 menus with 16
    // items each: 33024 + 31 * 96 + 5 * 16 + 15 = 36095, so 36096 already has no owner.
    const Case cases[] = {
        {1, "extension 1"},
        {32767, "extension 32767"},
        {32770, "palette 2"},
        {32768, nullptr},  // palette 0 is missing
        {32991, "palette 31 button 5"},
        {32992, nullptr},
        {33024, "palette 0 menu 0 item 0"},
        {36095, "palette 31 menu 5 item 15"},
        {36096, nullptr},
        {36864, "macro 36864"},
        {40959, "macro 40959"},
        {43548, "Accept the input\nAccept"},
        {43549, nullptr},  // built in, but no text
        {65536, nullptr},
        {0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::string text;
        EXPECT_EQ(ZVCommandTexts::GetFunctionText(c.id, text, &source), c.want != nullptr);
        if (c.want != nullptr) {
            EXPECT_EQ(text, c.want);
        }
    }
    // Immediate macros lie inside the macro range, 2048 ids above its start at 36864, and their
    // index counts from 0 again.
    EXPECT_EQ(ZVCommandId::Decode(38912).kind, ZVCommandId::Kind::ImmediateMacro);
    EXPECT_EQ(ZVCommandId::Decode(38912).index, 0);
}

TEST(ZVCommandTexts, DescriptionGoesToTheStatusLineAndThePromptToTheToolTip) {
    ZVHeadlessHost host;
    auto catalog = std::make_unique<ZVLanguageCatalog>();
    // Entry 43549 has no line break, so its one part must serve both uses. The last two have
    // prompts too long for a tool tip.
    catalog->Parse("[texts]\n43548 = Accept the input\\nAccept\n43549 = Back up only\n43550 = x\\n" +
                   std::string(100, 'y') + "\n43551 = x\\n" + std::string(39, 'a') + "\xC3\xA9" +
                   std::string(60, 'b') + "\n");
    host.SetLanguageTexts(std::move(catalog));
    EXPECT_EQ(ZVCommandTexts::GetMessageString(43548, nullptr), "Accept the input");
    EXPECT_EQ(ZVCommandTexts::GetToolTip(43548, nullptr), "Accept");
    EXPECT_EQ(ZVCommandTexts::GetMessageString(43549, nullptr), "Back up only");
    EXPECT_EQ(ZVCommandTexts::GetToolTip(43549, nullptr), "Back up only");
    EXPECT_EQ(ZVCommandTexts::GetToolTip(43550, nullptr)->size(), ZVCommandTexts::kMaxToolTip);
    // The two bytes C3 A9 are one character in UTF-8, so the expected tip has 39 + 1 + 39 = 79
    // characters in 80 bytes. Plain ASCII could not tell a limit in characters from one in bytes.
    EXPECT_EQ(*ZVCommandTexts::GetToolTip(43551, nullptr),
              std::string(39, 'a') + "\xC3\xA9" + std::string(39, 'b'));
    // An id without text gives an empty message but no tool tip value at all.
    EXPECT_EQ(ZVCommandTexts::GetMessageString(40960, nullptr), "");
    EXPECT_FALSE(ZVCommandTexts::GetToolTip(40960, nullptr));
}

TEST(ZVButtonGroups, RemovingKeepsIndicesAndTrimsEmptyGroupsAtTheEnd) {
    ZVButtonGroups groups;
    EXPECT_EQ(groups.AddButtonGroup("Lines", {43000, 43001}), 0);
    // This group is empty from the start and still takes index 1; the trimming below has to remove
    // it too.
    EXPECT_EQ(groups.CreateButtonGroup(), 1);
    EXPECT_EQ(groups.AddButtonGroup("Arcs", {43010}), 2);
    EXPECT_EQ(groups.AddButtonGroup("Text", {43020}), 3);

    EXPECT_EQ(groups.RemoveButtonGroup(2), std::vector<unsigned>{43010});  // middle: slot stays
    EXPECT_EQ(groups.Groups().size(), 4u);
    // Trimming runs back from the end over empty groups and stops at group 0, which still has its
    // buttons.
    EXPECT_EQ(groups.RemoveButtonGroup(3), std::vector<unsigned>{43020});  // last: 3, 2 and 1 go
    EXPECT_EQ(groups.Groups().size(), 1u);
    EXPECT_FALSE(groups.RemoveButtonGroup(5));

    // A null name keeps the old one, while the ids are replaced as a whole.
    EXPECT_EQ(groups.UpdateButtonGroup(0, nullptr, {1, 2, 3}), 0);
    EXPECT_EQ(groups.Groups()[0].name, "Lines");
    EXPECT_EQ(groups.Groups()[0].ids, (std::vector<unsigned>{1, 2, 3}));
    // Only group 0 is left, so index 4 is refused and no group is created for it.
    EXPECT_EQ(groups.UpdateButtonGroup(4, "x", {}), -1);
}

}  // namespace
