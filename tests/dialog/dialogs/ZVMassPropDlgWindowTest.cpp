// The mass-properties dialog on a real display with a measured 10 x 20 x 30 box and the total:
// the volume field shows the box's volume; screenshots/mass-properties.png is for looking at.
#include "dialog/dialogs/ZVMassPropDlg.h"

#include "entities/solids/ZVSolid.h"
#include "modeller/bodies/ZVModellerPrimitives.h"
#include "platform/objstore/ZVStore.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "verify/ZVVerifyCommands.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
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

    // Every number is named: each field has a name of its own, and the first field of each row has
    // its label on the same line to its left.
    const QList<QLineEdit*> fields = dlg.findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 53);
    QSet<QString> names;
    for (QLineEdit* field : fields) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_FALSE(field->accessibleName().isEmpty());
        names.insert(field->accessibleName());
    }
    EXPECT_EQ(names.size(), 53) << "no two fields share a name";
    int labelled = 0;
    for (QLabel* label : dlg.findChildren<QLabel*>()) {
        auto* field = qobject_cast<QLineEdit*>(label->buddy());
        if (!field) continue;
        ++labelled;
        const QPoint at = label->mapTo(&dlg, QPoint(0, label->height() / 2));
        const QPoint fieldAt = field->mapTo(&dlg, QPoint(0, 0));
        EXPECT_LT(at.x(), fieldAt.x()) << label->text().toStdString();
        EXPECT_GE(at.y(), fieldAt.y()) << label->text().toStdString();
        EXPECT_LE(at.y(), fieldAt.y() + field->height()) << label->text().toStdString();
        EXPECT_TRUE(label->isVisible());
    }
    EXPECT_EQ(labelled, 23) << "one label a row";
    const struct {
        int id;
        const char* name;
    } named[] = {{2013, "Density"}, {2017, "Volume"}, {2014, "Mass"}, {1750, "Centroid x"}, {1752, "Centroid z"}};
    for (const auto& n : named) EXPECT_EQ(dlg.Field(n.id)->accessibleName().toStdString(), n.name);

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(dlg.grab().save(shots + "/mass-properties.png"));
}

}  // namespace
