// The part-file import's options: each field follows its choice, the parent level is written from
// the chosen level, a level offset typed with letters after it keeps its number, a group name
// typed while no name is used is kept, a scale out of range keeps the dialog open, and Cancel
// writes nothing.
#include "dialog/options/ZVImportOpts.h"

#include "dialog/controls/ZVHistoryCombo.h"
#include "dialog/controls/ZVLevelCombo.h"
#include "entities/structure/ZVLevel.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {
using ZVImportOptsTest = ZVPartTestFixture;
}  // namespace

TEST_F(ZVImportOptsTest, FieldsFollowTheirChoicesAndOKWritesWhatWasChosen) {
    ZVLevel* seven = AddLevel(doc, 7, "Seven");
    ZVImportOpts dlg(&doc);
    dlg.show();
    EXPECT_FALSE(dlg.LevelCombo()->isEnabled()) << "parent level option 0";
    EXPECT_TRUE(dlg.OffsetCombo()->isEnabled()) << "level option 1 offsets";
    EXPECT_FALSE(dlg.CompositeCheck()->isEnabled());
    EXPECT_FALSE(dlg.GroupCombo()->isEnabled());

    dlg.Radio(1203)->click();
    EXPECT_TRUE(dlg.LevelCombo()->isEnabled());
    dlg.LevelCombo()->SetLevel(seven);
    dlg.Radio(1199)->click();
    EXPECT_TRUE(dlg.CompositeCheck()->isEnabled());
    EXPECT_FALSE(dlg.OffsetCombo()->isEnabled());
    dlg.Radio(1201)->click();
    dlg.OffsetCombo()->setEditText("12abc");
    dlg.GroupCombo()->setEditText("Kept");
    dlg.Radio(1231)->click();
    EXPECT_FALSE(dlg.GroupCombo()->isEnabled());
    dlg.Radio(1220)->click();
    EXPECT_FALSE(dlg.ScaleField()->isEnabled());

    dlg.Radio(1223)->click();
    dlg.ScaleField()->setText("1e-9");
    boxes->Clear();
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible()) << "a scale out of range is refused";
    EXPECT_FALSE(boxes->Shown().empty());
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "ParentLevelOpt", -1), -1) << "nothing written yet";

    dlg.ScaleField()->setText("3");
    dlg.accept();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "ParentLevelOpt", -1), 2);
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "ParentLevel", ""), "7");
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "LevelOffset", -1), 12);
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "Group", -1), 1);
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "GroupName", ""), "Kept");
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "ScaleValue", 0.0), 3.0);

    ZVImportOpts again(&doc);
    EXPECT_TRUE(again.LevelCombo()->isEnabled()) << "reopened on the stored choice";
    EXPECT_EQ(again.OffsetCombo()->currentText(), "12");
    again.Radio(1329)->click();
    again.reject();
    EXPECT_EQ(ZVWinApp::GetSetting("Import", "ParentLevelOpt", -1), 2) << "Cancel writes nothing";
}
