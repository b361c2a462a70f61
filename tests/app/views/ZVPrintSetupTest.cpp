/*
 * Runs ZVPrintSetup against a fake printer and checks the region, orientation, scale and printer
 * problem it reports. A test that needs a configuration stores it first, because building the
 * setup already applies the default one to the target and may turn the printer. From then on a
 * test changes values through the setup and reads the outcome from three places: the setup's
 * getters, the target configuration it writes to, and the printer's count of orientation switches.
 */
#include "app/views/ZVPrintSetup.h"

#include "services/ZVSettingsStore.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A printer whose printable area is 200 x 250 mm at 100 dots per inch, turned as its settings say.
class FakePrinter : public ZVPrinterMeasure {
public:
    explicit FakePrinter(int orientation) : orientation_(orientation) {}
    Metrics Measure() const override {
        // The pixel counts are the millimetres at 100 dots per inch, cut to whole pixels: 200 /
        // 25.4 * 100 = 787.4 gives 787, and 250 mm gives 984.
        Metrics m{787, 984, 200.0, 250.0, 100, 100};
        // Only landscape swaps the sides, so a printer with kUnknown measures like a portrait one.
        if (orientation_ == kLandscape) {
            std::swap(m.horzRes, m.vertRes);
            std::swap(m.horzSizeMm, m.vertSizeMm);
        }
        // This comes after the swap, so the width in pixels is zero whichever way the page is
        // turned.
        if (zero) m.horzRes = 0;
        return m;
    }
    int GetOrientation() const override { return orientation_; }
    void SetOrientation(int orientation) override {
        orientation_ = orientation;
        // Every call counts, even one that sets the orientation already in force, so a count of 0
        // proves that the setup never called this.
        ++switches;
    }
    int switches = 0;
    bool zero = false;

private:
    int orientation_;
};

class PrintSetup : public ZVHeadlessFixture {
protected:
    // A stored configuration "Plot" (the default) with the given values.
    void Store(const ZVPrintConfig& c) {
        c.SaveToRegistry("Plot");
        // The list of names is what makes "Plot" known. A failed ASSERT leaves only this helper,
        // and the calling test runs on.
        ASSERT_TRUE(ZVWinApp::Settings()->PutStringList("PrintConfig", "Configs", {"Plot"}));
    }
};

TEST_F(PrintSetup, RegionZeroShowsThePrintableAreaReadOnly) {
    ZVPrintConfig c;
    c.Orientation = 0;
    Store(c);
    FakePrinter printer(ZVPrinterMeasure::kPortrait);
    ZVPrintConfig target;
    ZVPrintSetup setup(target, printer);
    EXPECT_EQ(setup.Name(), "Plot");
    EXPECT_TRUE(setup.RegionReadOnly());
    EXPECT_NEAR(setup.RegionWidth(), 200 / 25.4, 1e-12);
    // 984 / 787 * 200 / 25.4 is about 9.845 inches, while 250 / 25.4 would be about 9.843. The
    // tolerance of 1e-12 tells the two apart.
    EXPECT_NEAR(setup.RegionHeight(), 984.0 / 787 * 200 / 25.4, 1e-12) << "the pixel ratio shapes the page";
    EXPECT_EQ(printer.switches, 0);
    EXPECT_FALSE(setup.SetRegionInches(false, 3)) << "read-only";
    // Region 1 with no size of its own keeps the printable area in the fields.
    setup.SetRegion(1);
    EXPECT_NEAR(setup.RegionWidth(), 200 / 25.4, 1e-12);
    // The first argument picks the side, false for the width and true for the height. 254 mm is
    // stored as 10 inches.
    EXPECT_TRUE(setup.SetRegionMillimetres(false, 254));
    EXPECT_DOUBLE_EQ(target.SizeX, 10);
    EXPECT_DOUBLE_EQ(setup.RegionWidth(), 10);
    EXPECT_FALSE(setup.SetRegionMillimetres(true, 0.0001)) << "at most 0.00005 inch is no region";
}

TEST_F(PrintSetup, LandscapeOnAPortraitPrinterTurnsItAndCancelTurnsItBack) {
    ZVPrintConfig c;  // Orientation 1
    c.Region = 1, c.SizeX = 8, c.SizeY = 6, c.OffsetX = 0.5, c.OffsetY = 0.25;
    Store(c);
    FakePrinter printer(ZVPrinterMeasure::kPortrait);
    ZVPrintConfig target;
    ZVPrintSetup setup(target, printer);
    EXPECT_EQ(printer.GetOrientation(), ZVPrinterMeasure::kLandscape);
    EXPECT_GE(setup.PrintableWidth(), setup.PrintableHeight());
    // Turning the page swaps the sides and the offsets of the stored region: 8 x 6 at (0.5, 0.25)
    // becomes 6 x 8 at (0.25, 0.5).
    EXPECT_EQ(target.SizeX, 6);
    EXPECT_EQ(target.SizeY, 8);
    EXPECT_EQ(target.OffsetX, 0.25);
    EXPECT_EQ(target.OffsetY, 0.5);
    EXPECT_DOUBLE_EQ(setup.OffsetMillimetres(false), 0.25 * 25.4);
    setup.Cancel();
    EXPECT_EQ(printer.GetOrientation(), ZVPrinterMeasure::kPortrait);
    EXPECT_EQ(target.SizeX, 6) << "the swapped values stay in the object";
}

TEST_F(PrintSetup, APrinterWithoutAnOrientationIsNeverSwitched) {
    ZVPrintConfig c;
    c.Orientation = 2;
    Store(c);
    FakePrinter printer(ZVPrinterMeasure::kUnknown);
    ZVPrintConfig target;
    ZVPrintSetup setup(target, printer);
    // Construction, choosing a configuration and setting the orientation by hand are the three
    // ways here that could turn the printer.
    setup.Choose("Plot");
    setup.SetOrientation(0);
    setup.SetOrientation(2);
    EXPECT_EQ(printer.switches, 0);
}

TEST_F(PrintSetup, TheScaleIsKeptWithinItsRange) {
    FakePrinter printer(ZVPrinterMeasure::kLandscape);
    ZVPrintConfig target;
    ZVPrintSetup setup(target, printer);
    EXPECT_EQ(setup.Name(), ZVWinApp::LoadString(252)) << "no configurations stored";
    setup.SetGeometry(1e9, 1e9);
    EXPECT_EQ(setup.PlotScale(), ZVPrintSetup::kMinScale) << "a fitted scale below the least shows the least";
    setup.SetGeometry(0, 0);
    EXPECT_EQ(setup.PlotScale(), ZVPrintSetup::kMaxScale) << "nothing to print gives the largest";
    // The tighter side decides: the width needs a scale of 1/2 and the height a scale of 1, so 0.5
    // fits both.
    setup.SetGeometry(2 * setup.PrintableWidth(), setup.PrintableHeight());
    EXPECT_DOUBLE_EQ(setup.PlotScale(), 0.5);
    EXPECT_FALSE(setup.SetPlotScale(2)) << "a fitted scale is not keyed in";
    setup.SetScaleMode(1);
    EXPECT_FALSE(setup.SetPlotScale(0.00001));
    EXPECT_FALSE(setup.SetPlotScale(std::numeric_limits<double>::quiet_NaN()));
    // Both refused values left the keyed-in scale as it was.
    EXPECT_DOUBLE_EQ(target.Keyin, 1.0);
    EXPECT_TRUE(setup.SetPlotScale(0.25));
    EXPECT_DOUBLE_EQ(target.Keyin, 0.25);
}

TEST_F(PrintSetup, AZeroPageOrResolutionIsNamed) {
    FakePrinter printer(ZVPrinterMeasure::kPortrait);
    ZVPrintConfig target;
    ZVPrintSetup setup(target, printer);
    EXPECT_EQ(setup.Problem(), "");
    // The flag changes after the setup was built, so Problem() has to measure the printer again
    // and cannot rely on earlier metrics.
    printer.zero = true;
    EXPECT_NE(setup.Problem(), "");
}

}  // namespace
