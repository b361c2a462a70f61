// The listings' font is drawn fixed-pitch on any machine, even where the desktop's "monospace"
// resolves to a family that is not.
#include "dialog/framework/ZVInterfaceFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(ZVInterfaceFontsTest, AProportionalPreferenceFallsBackToAFixedPitchFamilyAtItsSize) {
    // DejaVu Sans comes with fonts-dejavu-core, which the program's packages install.
    ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));
    QFont proportional("DejaVu Sans");
    proportional.setPointSizeF(13.5);
    proportional.setBold(true);
    ASSERT_FALSE(QFontInfo(proportional).fixedPitch());

    const QFont fixed = ZVInterfaceFonts::FixedPitch(proportional);
    EXPECT_TRUE(QFontInfo(fixed).fixedPitch()) << QFontInfo(fixed).family().toStdString();
    EXPECT_EQ(fixed.pointSizeF(), 13.5);
    EXPECT_TRUE(fixed.bold());
}

TEST(ZVInterfaceFontsTest, AFixedPitchPreferenceIsKeptAndTheProgramsFontsAreFixedPitch) {
    QFont mono("DejaVu Sans Mono");
    ASSERT_TRUE(QFontInfo(mono).fixedPitch());
    EXPECT_EQ(ZVInterfaceFonts::FixedPitch(mono), mono);

    EXPECT_TRUE(QFontInfo(ZVInterfaceFonts::SystemFixedPitch()).fixedPitch());
    ZVInterfaceFonts::Create();
    EXPECT_TRUE(QFontInfo(ZVInterfaceFonts::fontMonospaced()).fixedPitch());
}

}  // namespace
