// The part-file export's options: the relative-path check follows the choice of what becomes of
// the exported entities, both values are written on OK whatever is chosen, damaged stored values
// read as the defaults, and only the export's file dialog offers them.
#include "dialog/options/ZVExportDlg.h"
#include "dialog/options/ZVFileOptions.h"

#include "services/ZVWinApp.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QCheckBox>

#include <gtest/gtest.h>

namespace {
using ZVExportDlgTest = ZVHeadlessFixture;
}  // namespace

TEST_F(ZVExportDlgTest, TheRelativePathFollowsTheChoiceAndIsAlwaysWritten) {
    ZVWinApp::PutSetting("Misc", "ExportRelative", false, true);
    struct Case {
        int stored;
        int shown;
        bool enabled;
    };
    for (const Case c : {Case{0, 0, false}, Case{2, 2, true}, Case{7, 0, false}, Case{-1, 0, false}}) {
        SCOPED_TRACE(c.stored);
        ZVWinApp::PutSetting("Misc", "ExportEntities", c.stored, 0);
        ZVExportDlg dlg;
        EXPECT_TRUE(dlg.EntitiesOption(c.shown)->isChecked());
        EXPECT_EQ(dlg.RelativeCheck()->isEnabled(), c.enabled);
        EXPECT_FALSE(dlg.RelativeCheck()->isChecked());
    }
    ZVExportDlg dlg;
    dlg.EntitiesOption(2)->click();
    EXPECT_TRUE(dlg.RelativeCheck()->isEnabled());
    dlg.RelativeCheck()->setChecked(true);
    dlg.EntitiesOption(1)->click();
    EXPECT_FALSE(dlg.RelativeCheck()->isEnabled()) << "it cannot be changed now";
    dlg.accept();
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "ExportEntities", -1), 1);
    EXPECT_TRUE(ZVWinApp::GetSetting("Misc", "ExportRelative", true)) << "written in any case: the stored off is gone";

    ZVWinApp::PutSetting("Misc", "ExportEntities", 0, 0);
    ZVExportDlg cancelled;
    cancelled.EntitiesOption(2)->click();
    cancelled.reject();
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "ExportEntities", -1), -1) << "Cancel writes nothing";

    EXPECT_TRUE(ZVFileOptions::ForCommand(43743));
    EXPECT_FALSE(ZVFileOptions::ForCommand(43733 + 1000));
}
