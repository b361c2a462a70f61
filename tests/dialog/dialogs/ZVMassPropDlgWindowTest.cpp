// The mass-properties dialog on a real display with a measured 10 x 20 x 30 box and the total:
// the volume field shows the box's volume; screenshots/mass-properties.png is for looking at.
#include "dialog/dialogs/ZVMassPropDlg.h"

#include "entities/solids/ZVSolid.h"
#include "modeller/ZVModellerPrimitives.h"
#include "platform/objstore/ZVStore.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "verify/ZVVerifyCommands.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class MassPropWindow : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
    }
    ZVStore store;
};

TEST_F(MassPropWindow, TheMeasuredBoxShowsItsVolume) {
    const auto body = ZVModellerPrimitives::Box(ZVCoord(1, 2, 3), 10, 20, 30);
    ASSERT_TRUE(body.ok());
    ZVSolid* solid = store.create<ZVSolid>(nullptr);
    solid->SetBody(*body);
    std::vector<ZVMassProperties> records = ZVVerifyCommands::MeasureSolids({solid});
    ASSERT_EQ(records.size(), 2u);
    records[0].density = 7.85e-6;
    records[0].OnChangeDensity();
    ZVMassPropDlg dlg(nullptr, records);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    EXPECT_EQ(dlg.Field(2017)->text().toDouble(), 6000.0);
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(dlg.grab().save(shots + "/mass-properties.png"));
}

}  // namespace
