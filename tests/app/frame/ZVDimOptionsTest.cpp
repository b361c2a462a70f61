// The Dimension options without their page: the enabling rules of the modes (only the current
// one while parts are open), the weight shown as a picker entry and written back odd, and applying
// that puts the mode into the program and redefines the orphans' colour and underline style.
#include "app/frame/ZVDimOptions.h"

#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "display/ZVOpenSegment.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
using ZVDimOptionsTest = ZVHeadlessFixture;
using D = ZVDimOptions;

// The enabled state of the controls, in the order of `ids`.
std::vector<bool> Enabled(const D& m, const std::vector<int>& ids) {
    // The flags come back in the order of `ids`, so a failed comparison shows by position which
    // control is wrong.
    std::vector<bool> out;
    for (int id : ids) out.push_back(m.IsEnabled(id));
    return out;
}
}  // namespace

TEST_F(ZVDimOptionsTest, TheModeDecidesWhichOrphanControlsAreOffered) {
    // The order here fixes the columns of `enabled` in each row below, so a control added here
    // needs a new column in every row.
    const std::vector<int> ids{D::kCorrectOrphans,   D::kColorOrphans,   D::kOrphanColor,
                               D::kUnderlineOrphans, D::kUnderlineColor, D::kUnderlineWeight};
    struct Case {
        int mode;
        bool color, underline;
        std::vector<bool> enabled;
    };
    // Mode 0 switches off all six even with both boxes ticked, and mode 1 withholds only
    // kCorrectOrphans. In the fourth row colour is off, so just the third column, kOrphanColor,
    // turns false; in the last row underlining is off, which takes the underline colour and weight
    // with it.
    const Case cases[] = {
        {0, true, true, {false, false, false, false, false, false}},
        {1, true, true, {false, true, true, true, true, true}},
        {2, true, true, {true, true, true, true, true, true}},
        {2, false, true, {true, true, false, true, true, true}},
        {1, true, false, {false, true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new model for each row, so nothing carries over; Load fills the fields the row does
        // not set.
        D m;
        m.Load();
        m.mode = c.mode;
        m.colorOrphans = c.color;
        m.underlineOrphans = c.underline;
        EXPECT_EQ(Enabled(m, ids), c.enabled);
    }

    D open;
    open.Load();
    EXPECT_FALSE(open.partsOpen) << "no part is open";
    const std::vector<int> modes{D::kModeAssociative, D::kModeAttached, D::kModeFree};
    EXPECT_EQ(Enabled(open, modes), (std::vector<bool>{true, true, true}));
    // Set by hand, since no part is open in the test. The mode is still 0 from Load, so the
    // associative entry alone stays enabled.
    open.partsOpen = true;
    EXPECT_EQ(Enabled(open, modes), (std::vector<bool>{true, false, false}));
    // Writing the field goes past IsEnabled, so Apply has to refuse the change itself and leave
    // the key unwritten.
    open.mode = 2;
    EXPECT_FALSE(open.Apply()) << "the mode cannot change while parts are open";
    EXPECT_FALSE(ZVWinApp::Settings()->Exists("Dimension", "DimAssociativity"));
}

TEST_F(ZVDimOptionsTest, ApplyingSetsTheModeTheWeightAndTheOrphansLook) {
    ZVSettingsStore& store = *ZVWinApp::Settings();
    // The last argument is the setting's default. 4 differs from 5 and is stored, then loads as
    // picker entry 2, which is written back as 2 * 2 + 1 = 5.
    store.PutInt("Dimension", "UnderlineWeight", 4, 5);
    D m;
    m.Load();
    EXPECT_EQ(m.weightEntry, 2);
    m.mode = 2;
    m.underlineOrphans = false;
    // Green sits in the middle byte, so the value reads the same whichever end holds red.
    m.underlineColor = 0x00FF00;  // green
    ASSERT_TRUE(m.Apply());
    EXPECT_FALSE(store.Exists("Dimension", "UnderlineWeight")) << "4 is written back as 5, the default";
    // The fallback of -1 is no valid mode, so a key that was not written cannot pass for one.
    EXPECT_EQ(store.GetInt("Dimension", "DimAssociativity", -1), 2);
    EXPECT_EQ(ZVWinApp::s_nDimAssociativity, 2);
    EXPECT_FALSE(ZVWinApp::UnderlineNonAssocDims());
    EXPECT_TRUE(ZVWinApp::ColorNonAssocDims());

    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // FindSegment gives 0 for a path it does not find, so the key is checked before its attributes
    // are read.
    const ZVGKey style = db.FindSegment("?Style Library/OrphanULine");
    ASSERT_NE(style, 0);
    const ZVGAttributes* look = db.Attributes(style);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->lineWeight, 5.0f);
    ASSERT_TRUE(look->color[zvg::kLines].has_value());
    EXPECT_EQ(look->color[zvg::kLines]->rgb.g, 1.0f);
    EXPECT_EQ(look->color[zvg::kLines]->rgb.r, 0.0f);

    // The default orphan colour: red 255, green 0, blue 128.
    ZVOpenSegment probe("/orphan probe");
    // SetColor names no segment and works on the one the probe has just opened. The colour name
    // "orphan" resolves to what Apply defined, which is why this comes after Apply.
    db.SetColor("lines = orphan");
    const ZVGAttributes* probed = db.Attributes(probe.Key());
    ASSERT_NE(probed, nullptr);
    ASSERT_TRUE(probed->color[zvg::kLines].has_value());
    EXPECT_FLOAT_EQ(probed->color[zvg::kLines]->rgb.r, 1.0f);
    EXPECT_FLOAT_EQ(probed->color[zvg::kLines]->rgb.b, 128.0f / 255.0f);
}
