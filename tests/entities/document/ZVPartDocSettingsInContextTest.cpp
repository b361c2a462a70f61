// While a part is edited in context, settings values reached with the in-context flag belong to
// the edited part; the document's own values stay with the part they are asked of.
#include "tests/support/ZVInContextFixture.h"
#include "entities/settings/ZVSettings.h"

namespace {

class ZVPartDocSettingsInContextTest : public ZVInContextFixture {};

double DimHeight(const ZVPartDoc& doc) {
    double v = 0;
    EXPECT_EQ(doc.Get(41, v, false), 0);
    return v;
}

TEST_F(ZVPartDocSettingsInContextTest, SettingsGoToTheEditedPartDocumentValuesStayHere) {
    a.BeginInContextEdit(Chain({refAB}));
    ASSERT_EQ(a.GetDoc(true), &b);

    ASSERT_EQ(a.Set(41, 0.9, true), 0);
    EXPECT_EQ(DimHeight(b), 0.9);
    EXPECT_NE(DimHeight(a), 0.9);
    ASSERT_EQ(a.Set(41, 0.4, false), 0);
    EXPECT_EQ(DimHeight(a), 0.4);
    EXPECT_EQ(DimHeight(b), 0.9);

    ASSERT_EQ(a.SetByKeyword("SET COLOR", {{8}, ""}), 0);  // statements act in context
    EXPECT_EQ(b.GetActiveColor(), 7);
    EXPECT_EQ(a.GetActiveColor(), 0);
    EXPECT_EQ(a.GetActiveColor(true), 7);

    ASSERT_EQ(a.Set(0, 0, true), 0);
    ASSERT_EQ(a.Set(168, 3.0, true), 0);
    EXPECT_FALSE(a.Record().constant3D);
    EXPECT_EQ(a.Record().lightScaling, 3.0);
    EXPECT_TRUE(b.Record().constant3D);
    EXPECT_EQ(b.Record().lightScaling, 1.0);

    a.EndInContextEdit();
    ASSERT_EQ(a.Set(41, 0.2, true), 0);
    EXPECT_EQ(DimHeight(a), 0.2) << "after the edit the flag names this part again";
    EXPECT_EQ(DimHeight(b), 0.9);
}

}  // namespace
