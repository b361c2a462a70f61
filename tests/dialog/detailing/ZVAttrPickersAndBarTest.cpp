// The active-attribute pickers and the detail text settings bar without their windows: what a
// picker starts from and answers (a typed number wins), and what a bar field shows, stores and
// records.
#include "core/ZVMath.h"
#include "dialog/detailing/common/ZVAttrPickerModel.h"
#include "dialog/detailing/dimensions/ZVSettingsBarModel.h"
#include "services/ZVMacroText.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>

namespace {

using Picker = ZVAttrPickerModel;
namespace Bar = ZVSettingsBarModel;

class AttrPickers : public ZVDetailingFixture {};

TEST_F(AttrPickers, EachPickerStartsFromThePartAndATypedNumberWins) {
    doc.SetActiveWidth(7, true);
    Picker width(Picker::kWidth, &doc);
    EXPECT_EQ(width.Chosen(), 3);  // the fourth button
    EXPECT_EQ(width.Value(), 7);
    const struct {
        Picker::Kind kind;
        int chosen;
        const char* typed;
        int value;
    } cases[] = {{Picker::kColour, 5, "12", 11}, {Picker::kColour, 5, "", 5},    {Picker::kStyle, 2, "", 3},
                 {Picker::kStyle, 0, "3", 3},    {Picker::kWidth, 0, "9", 9},    {Picker::kWidth, 0, "4", 4},
                 {Picker::kLeader, 1, "", 1},    {Picker::kLeader, 1, "8", 7},   {Picker::kWitness, 3, "", 3},
                 {Picker::kWitness, 0, "2x5", 1}};
    for (const auto& c : cases) {
        Picker p(c.kind, &doc);
        p.Choose(c.chosen);
        p.SetTyped(c.typed);
        EXPECT_EQ(p.Value(), c.value) << c.kind << " " << c.typed;
    }
    // Width 4 is refused by the part's setter, which keeps 7.
    Picker even(Picker::kWidth, &doc);
    even.SetTyped("4");
    even.ApplyTo(doc);
    EXPECT_EQ(doc.GetActiveWidth(true), 7);
}

TEST_F(AttrPickers, WithoutAPartNothingIsChosenAndTheColourHasNoEntityButton) {
    Picker colour(Picker::kColour, nullptr);
    EXPECT_EQ(colour.Chosen(), -1);
    EXPECT_EQ(colour.Value(), -1);
    EXPECT_FALSE(colour.HasSetFromEntity());
    EXPECT_TRUE(Picker(Picker::kColour, &doc).HasSetFromEntity());
    EXPECT_FALSE(Picker(Picker::kWidth, &doc).HasSetFromEntity());
}

class SettingsBar : public ZVDetailingFixture {
protected:
    void SetUp() override {
        ZVDetailingFixture::SetUp();
        Bar::ResetShown();
    }
};

TEST_F(SettingsBar, AnExpressionStoresItsValueAndEveryLeftFieldRecords) {
    StartRecording();
    std::string height = "2*0.0625";
    ASSERT_TRUE(Bar::Apply(&doc, Bar::kNoteHeight, height));
    double value = 0;
    ASSERT_EQ(doc.Get(106, value, true), 0);
    EXPECT_EQ(value, 0.125);
    std::string angle = "450";
    ASSERT_TRUE(Bar::Apply(&doc, Bar::kNoteAngle, angle));
    ASSERT_EQ(doc.Get(102, value, true), 0);
    EXPECT_NEAR(value, ZVMath::PI / 2, 1e-12);
    // Unchanged, still recorded.
    std::string aspect = *Bar::Show(&doc, Bar::kDimAspect);
    ASSERT_TRUE(Bar::Apply(&doc, Bar::kDimAspect, aspect));
    EXPECT_EQ(Recorded(), "SET NOTEHT, 0.1250000000\nSET NOTEANG, 450.0000000000\nSET DIMASP, " +
                              FormatMacroNumber(std::stod(aspect), 0) + "\n");
    EXPECT_EQ(*Bar::Show(&doc, Bar::kNoteAngle), "90");
}

TEST_F(SettingsBar, FieldsKeepTheirTextWhileTheValueIsWhatTheyShowed) {
    EXPECT_FALSE(Bar::Enabled(nullptr));
    EXPECT_FALSE(Bar::Show(nullptr, Bar::kNoteHeight).has_value());
    std::string none = "1";
    EXPECT_FALSE(Bar::Apply(nullptr, Bar::kNoteHeight, none));
    ASSERT_TRUE(Bar::Show(&doc, Bar::kNoteHeight).has_value());
    ZVPartDoc other;
    // The same height in another part: the field is not rewritten.
    EXPECT_FALSE(Bar::Show(&other, Bar::kNoteHeight).has_value());
    std::string bad = "1/0";
    boxes->Clear();
    EXPECT_FALSE(Bar::Apply(&doc, Bar::kNoteHeight, bad));
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

// A new bar shows every value, 0 too: an upright note's angle is not left blank.
TEST_F(SettingsBar, ANewBarShowsAZeroValue) {
    ASSERT_EQ(doc.Set(102, 0.0, true), 0);
    EXPECT_EQ(Bar::Show(&doc, Bar::kNoteAngle), std::optional<std::string>("0"));
    EXPECT_FALSE(Bar::Show(&doc, Bar::kNoteAngle).has_value()) << "shown already";
}

}  // namespace
