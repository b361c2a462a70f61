#include "services/ZVSolidsSettings.h"

#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"

#include "ZVServicesFixture.h"

namespace {

class SolidsSettings : public ZVServicesFixture {
protected:
    void TearDown() override { ZVSolidsSettings::CfgVars() = {}; }
};

TEST_F(SolidsSettings, AnEmptyStoreGivesTheDefaultsAndJunkIsTamed) {
    ZVSolidsSettings::CfgVars().bAlwaysFacet = 0;
    ASSERT_EQ(ZVSolidsSettings::LoadCfgVars(), 0);
    EXPECT_EQ(ZVSolidsSettings::CfgVars(), ZVSolidsCfgVars{});
    EXPECT_EQ(ZVSolidsSettings::CfgVars().SphereNumU, 4);
    EXPECT_EQ(ZVSolidsSettings::CfgVars().DeleteExtrudeOrigGeom, 1);

    ZVSettingsStore& store = *ZVWinApp::Settings();
    ASSERT_TRUE(store.PutInt("Solids", "TorusNumV", 0x1203, 4));
    ASSERT_TRUE(store.PutInt("Solids", "PlaneNumU", -1, 0));
    ASSERT_TRUE(store.PutInt("Solids", "nBeepSeconds", -30, 60));
    ASSERT_TRUE(store.PutInt("Solids", "bLateLoading", 1, 0));
    ASSERT_EQ(ZVSolidsSettings::LoadCfgVars(), 0);
    const ZVSolidsCfgVars& vars = ZVSolidsSettings::CfgVars();
    EXPECT_EQ(vars.TorusNumV, 3) << "a count keeps its low byte";
    EXPECT_EQ(vars.PlaneNumU, 255);
    EXPECT_EQ(vars.nBeepSeconds, 0) << "a negative beep time counts as none";
    EXPECT_EQ(vars.bLateLoading, 1);
}

TEST_F(SolidsSettings, SavingStoresOnlyWhatDiffersFromTheDefaults) {
    constexpr int kAbsent = -12345;
    ZVSettingsStore& store = *ZVWinApp::Settings();
    ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
    for (const char* key : {"bAlwaysFacet", "nBeepSeconds", "SphereNumU", "SpinPrompt"})
        EXPECT_EQ(store.GetInt("Solids", key, kAbsent), kAbsent) << key;
    ZVSolidsSettings::CfgVars().nBeepSeconds = 30;
    ASSERT_EQ(ZVSolidsSettings::SaveCfgVars(), 0);
    EXPECT_EQ(store.GetInt("Solids", "nBeepSeconds", kAbsent), 30);
    EXPECT_EQ(store.GetInt("Solids", "bBeep", kAbsent), kAbsent);
    {
        ZVSolidsSettingsOverride off(&ZVSolidsCfgVars::DrawFlowlines, 0);
        EXPECT_EQ(ZVSolidsSettings::CfgVars().DrawFlowlines, 0);
    }
    EXPECT_EQ(ZVSolidsSettings::CfgVars().DrawFlowlines, 1) << "put back at the end of the scope";
}

}  // namespace
