// The coordinate dimension page without its controls: unit scales from the actual units, the
// custom factor typed and kept for the next placing, a placed dimension's own custom scale kept
// while editing, and damaged settings read as their defaults.
#include "dialog/detailing/dimensions/ZVCoordDimPageModel.h"

#include "entities/dimensions/ZVCoordinateDim.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <string>

namespace {

// This page has no sheet: its setters change the dimension at once, and Apply stores the choices
// for the next placing. The flag given to the constructor tells whether an existing dimension is
// edited, in which case its own values count and no setting is written.
class CoordDimPage : public ZVDetailingFixture {
protected:
    // The dimension is attached to an end of a real line, which is created in the same store.
    ZVCoordinateDim* Coord(const ZVDimAttrib& a = Attrib()) {
        ZVLine* line = Line({0, 0, 0}, {10, 5, 0});
        auto* end = store().create<ZVEndEntLoc>(E(line), false, 1, nullptr, nullptr);
        return Add(store().create<ZVCoordinateDim>(nullptr, a, ZVMatrix(), 0, 1.0, false, 0.0, 0, nullptr, end,
                                                   nullptr));
    }
    static ZVDimAttrib Get(const ZVCoordinateDim* dim) {
        ZVDimAttrib a;
        dim->GetAttrib(a);
        return a;
    }
};

TEST_F(CoordDimPage, UnitsScaleFromTheActualUnitsAndTheCustomFactorIsKeptForTheNextPlacing) {
    ZVWinApp::PutSetting("Detail", "CoordDimFctr", 3.0, 1.0);
    ZVCoordinateDim* dim = Coord();
    ZVCoordDimPageModel page(*dim, false);
    // Entry 1 is millimetres, and with inches as the actual units its scale is 25.4. A fixed
    // unit's scale cannot be edited.
    page.SetPrimaryEntry(1);
    EXPECT_DOUBLE_EQ(Get(dim).unitScale, 25.4);
    EXPECT_EQ(Get(dim).units, 1);
    EXPECT_FALSE(page.PrimaryScaleEditable());
    // The custom entry starts from the stored factor 3 and marks the units as 9.
    page.SetPrimaryEntry(ZVCoordDimPageModel::kCustomEntry);
    EXPECT_DOUBLE_EQ(Get(dim).unitScale, 3.0);
    EXPECT_EQ(Get(dim).units, 9);
    // The field takes an expression and is rewritten with its result, "1+1" becoming "2". A zero
    // scale is refused and the last good value stays.
    std::string typed = "1+1";
    ASSERT_TRUE(page.LeavePrimaryScale(typed));
    EXPECT_EQ(typed, "2");
    EXPECT_DOUBLE_EQ(Get(dim).unitScale, 2.0);
    std::string zero = "0";
    EXPECT_FALSE(page.LeavePrimaryScale(zero));
    EXPECT_DOUBLE_EQ(Get(dim).unitScale, 2.0);
    page.Apply();
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "CoordDimFctr", 1.0), 2.0);
}

// The stored factors 3 and 7 differ from the dimension's own 4, so the scale read back shows which
// source was used.
TEST_F(CoordDimPage, EditingKeepsTheDimensionsOwnCustomScalesAndWritesNoSetting) {
    ZVWinApp::PutSetting("Detail", "CoordDimFctr", 3.0, 1.0);
    ZVWinApp::PutSetting("Detail", "CoordDimFctr2", 7.0, 1.0);
    ZVDimAttrib a = Attrib();
    a.units = 9;
    a.unitScale = 4.0;
    a.dualUnits = 0;
    ZVCoordinateDim* dim = Coord(a);
    ZVCoordDimPageModel page(*dim, true);
    EXPECT_EQ(page.PrimaryEntry(), ZVCoordDimPageModel::kCustomEntry);
    EXPECT_DOUBLE_EQ(page.PrimaryScale(), 4.0);
    EXPECT_EQ(page.DualEntry(), 0);
    EXPECT_DOUBLE_EQ(page.DualScale(), 1.0);  // inch from inch, not the custom dual factor
    EXPECT_DOUBLE_EQ(Get(dim).unitScale, 4.0);
    // After Apply the setting still reads as its default 0, not 6, because the page is editing.
    page.SetDisplayType(6);
    page.Apply();
    EXPECT_EQ(ZVWinApp::GetSetting("Detail", "CoordDimDisplay", 0), 0);
}

TEST_F(CoordDimPage, DamagedSettingsReadAsTheirDefaults) {
    ZVWinApp::PutSetting("Detail", "CoordDimDisplay", 12, 0);
    ZVWinApp::PutSetting("Detail", "CoordDimShrink", "much", "");
    ZVCoordinateDim* dim = Coord();
    // With 4 on the dimension itself, the 0 expected below can come neither from the entity nor
    // from the damaged 12.
    dim->SetDisplayType(4);
    ZVCoordDimPageModel page(*dim, false);
    EXPECT_EQ(page.DisplayType(), 0);
    EXPECT_EQ(page.Shrink(), 0.0);
    EXPECT_TRUE(page.ThreeD());
}

}  // namespace
