#include "services/ZVWinApp.h"

#include "services/ZVDefaultDouble.h"
#include "services/ZVDefaultFilename.h"
#include "services/ZVDefaultInt.h"
#include "services/ZVDefaultString.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVSuppressErrors.h"

#include "ZVServicesFixture.h"

namespace {

using WinApp = ZVServicesFixture;

TEST_F(WinApp, DontWarnBoxAsksUntilTickedThenGivesTheStoredAnswer) {
    struct Case {
        const char* what;
        unsigned type;
        int answer;
        int want;
        int wantLater;
        bool silenced;
    };
    const Case cases[] = {
        {"OK box, ticked", ZVMB::OK, int(ZVMB::DontAskAgain) | ZVID::OK, ZVID::OK, ZVID::OK, true},
        {"Yes/No, ticked No stays No", ZVMB::YesNo, int(ZVMB::DontAskAgain) | ZVID::No, ZVID::No, ZVID::No,
         true},
        {"Yes/No/Cancel, ticked Yes", ZVMB::YesNoCancel, int(ZVMB::DontAskAgain) | ZVID::Yes, ZVID::Yes,
         ZVID::Yes, true},
        {"Yes/No, not ticked", ZVMB::YesNo, ZVID::No, ZVID::No, ZVID::Yes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ZVWinApp::RegClearDontWarn(), 0);
        boxes->Clear();
        boxes->QueueAnswer(c.answer);
        EXPECT_EQ(ZVWinApp::DontWarnMessageBox("Question", "Delete it?", c.type), c.want);
        ASSERT_EQ(boxes->Shown().size(), 1u);
        EXPECT_NE(boxes->Shown()[0].type & ZVMB::DontAskAgain, 0u);  // the box offered the check box

        // Asked again: a silenced box answers without showing; otherwise the default button answers.
        EXPECT_EQ(ZVWinApp::DontWarnMessageBox("Question", "Delete it?", c.type), c.wantLater);
        EXPECT_EQ(boxes->Shown().size(), c.silenced ? 1u : 2u);
    }
}

TEST_F(WinApp, DontWarnIgnoresAStoredAnswerTheBoxCannotGive) {
    ASSERT_EQ(ZVWinApp::PutSetting("DontWarn", "Question", 3, 0), 1);  // Abort, for a Yes/No box
    boxes->QueueAnswer(ZVID::No);
    EXPECT_EQ(ZVWinApp::DontWarnMessageBox("Question", "Go on?", ZVMB::YesNo), ZVID::No);
    EXPECT_EQ(boxes->Shown().size(), 1u);
}

TEST_F(WinApp, SuppressedErrorsAreCollectedAndQuestionsAnswerYes) {
    {
        ZVSuppressErrors quiet;
        EXPECT_EQ(ZVWinApp::DoMessageBox("Replace it?", ZVMB::YesNo | ZVMB::IconQuestion), ZVID::Yes);
        EXPECT_EQ(ZVWinApp::DoMessageBox("Could not read a.zvd.", ZVMB::OK | ZVMB::IconError), ZVID::OK);
    }
    EXPECT_TRUE(boxes->Shown().empty());
    EXPECT_EQ(ZVSuppressErrors::TakeMessages(), std::vector<std::string>{"Could not read a.zvd."});
    EXPECT_EQ(ZVWinApp::DoMessageBox("Shown now.", ZVMB::OK), ZVID::OK);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].caption, "ZOLVEN");
}

TEST_F(WinApp, MissingTextsAreVisibleInMessageBoxes) {
    ZVWinApp::MessageBoxFormat(ZVMB::OK, 10531, {"/tmp/a.zvd"});  // no catalog loaded
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_EQ(boxes->Shown()[0].text, "[missing text 10531] /tmp/a.zvd");
    ZVWinApp::DoMessageBox("", ZVMB::OK);
    EXPECT_FALSE(boxes->Shown()[1].text.empty());
    ZVWinApp::MessageBoxFormat(ZVMB::OK, std::string("%1 of %2 (%s%%)"), {1, 2});
    EXPECT_EQ(boxes->Shown()[2].text, "1 of 2 (%s%)");
    ReportUnknownException();
    EXPECT_EQ(boxes->Shown()[3].type, ZVMB::OK | ZVMB::IconError);
}

TEST_F(WinApp, DatabaseLockCountsNestedHoldersAndNeverGoesBelowZero) {
    ZVWinApp::UnlockDB();
    EXPECT_FALSE(ZVWinApp::DBLocked());
    {
        ZVDBLock outer;
        {
            ZVDBLock inner;
            EXPECT_TRUE(ZVWinApp::DBLocked());
        }
        EXPECT_TRUE(ZVWinApp::DBLocked());
    }
    EXPECT_FALSE(ZVWinApp::DBLocked());
    ZVWinApp::LockDB();  // an unmatched unlock above must not have left a debt
    EXPECT_TRUE(ZVWinApp::DBLocked());
    ZVWinApp::UnlockDB();
}

TEST_F(WinApp, DimAssociativityKeepsOnlyValidModes) {
    struct Case {
        int mode;
        int want;
        bool associative;
        bool attached;
    };
    const Case cases[] = {{0, 0, true, true},
                          {1, 1, false, true},
                          {2, 2, false, false},
                          {3, 2, false, false},
                          {-1, 2, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZVWinApp::SetDimAssociativity(c.mode, false, c.mode == 1);
        EXPECT_EQ(ZVWinApp::s_nDimAssociativity, c.want);
        EXPECT_EQ(ZVWinApp::DimsMustBeAssociative(), c.associative);
        EXPECT_EQ(ZVWinApp::DimsMustBeAttached(), c.attached);
        EXPECT_FALSE(ZVWinApp::ColorNonAssocDims());  // the flags are stored whatever the mode
        EXPECT_EQ(ZVWinApp::UnderlineNonAssocDims(), c.mode == 1);
    }
}

TEST_F(WinApp, ScopedDefaultsRememberTheLastEntry) {
    int count = 24;
    {
        ZVDefaultInt remembered("NewInstCurveRes", count);
        EXPECT_EQ(count, 24);
        count = 48;
    }
    int next = 24;
    ZVDefaultInt again("NewInstCurveRes", next);
    EXPECT_EQ(next, 48);

    std::string name = "Part";
    {
        ZVDefaultString s("LastName", name, true);
        name = "PART";
    }  // a change of case only: not stored
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "LastName", "none"), "none");

    double depth = 1.0;  // inches; the document is in millimetres
    {
        ZVDefaultDouble d("Depth", depth, 1, 25.4);
        EXPECT_EQ(depth, 25.4);
        depth = 30.0;
    }
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults\\Millimeters", "Depth", 0.0), 30.0);
    EXPECT_EQ(ZVWinApp::GetSetting("Defaults", "Depth", 0.0), 0.0);
}

TEST_F(WinApp, DefaultFilenameRemembersTheChosenFolderForThisRun) {
    {
        ZVDefaultFilename name("MyExports", "zvd", "");
        EXPECT_EQ(name.Path(), ZVWinApp::GetUserDataPath() + "/*.zvd");
        name = "/work/parts/bracket.zvd";
    }
    ZVDefaultFilename next("MyExports", "stp", "/elsewhere/bracket.zvd");
    EXPECT_EQ(next.Path(), "/work/parts/bracket.stp");
    EXPECT_EQ(ZVWinApp::GetSetting("Paths", "MyExports", "none"), "none");  // memory only
}

TEST_F(WinApp, FilenameSettingsAreRelativeToTheirBaseFolder) {
    const std::string base = dir / "data/ZOLVEN";
    ASSERT_EQ(ZVWinApp::PutFilenameSetting(CKey("Startup", true), "Keymap", base + "/keys/my.kbd",
                                           "./Default.kbd", true),
              1);
    EXPECT_EQ(ZVWinApp::GetSetting("Startup", "Keymap", ""), "./keys/my.kbd");
    EXPECT_EQ(ZVWinApp::GetKeymapFilename(), base + "/keys/my.kbd");

    ASSERT_EQ(ZVWinApp::PutSetting("Startup", "Keymap", "../x.kbd", "./Default.kbd"), 1);
    EXPECT_EQ(ZVWinApp::GetKeymapFilename(), dir / "data/x.kbd");
    ASSERT_EQ(ZVWinApp::SetKeymapFilename("/opt/keys/../a.kbd"), 1);
    EXPECT_EQ(ZVWinApp::GetKeymapFilename(), "/opt/keys/../a.kbd");  // absolute: as stored
    ASSERT_EQ(ZVWinApp::SetKeymapFilename(base + "/Default.kbd"), 1);  // the default: nothing stored
    EXPECT_EQ(ZVWinApp::GetSetting("Startup", "Keymap", "none"), "none");
}

TEST_F(WinApp, FixedSizeBlockReadsOnlyAnExactSize) {
    ASSERT_EQ(ZVWinApp::PutSetting("Misc", "Block", std::vector<unsigned char>{1, 2, 3, 4}), 1);
    unsigned char buffer[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "Block", buffer, 5u), 0);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "Block", buffer, 3u), 0);
    EXPECT_EQ(buffer[0], 9);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "Block", buffer, 4u), 1);
    EXPECT_EQ(buffer[3], 4);
}

TEST_F(WinApp, ClearingASectionStaysInsideTheSettings) {
    ASSERT_EQ(ZVWinApp::PutSetting("Printers\\Office", "Copies", 2, 1), 1);
    ASSERT_EQ(ZVWinApp::PutSetting("Misc", "Copies", 2, 1), 1);
    EXPECT_EQ(ZVWinApp::RegClearSettingsSection("..\\Misc"), 0);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "Copies", 1), 2);
    EXPECT_EQ(ZVWinApp::RegClearSettingsSection("Printers\\Office  "), 0);
    EXPECT_EQ(ZVWinApp::GetSetting("Printers\\Office", "Copies", 1), 1);
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "Copies", 1), 2);
}

TEST(ZVWinApp, WithoutServicesReadsGiveDefaultsAndWritesFail) {
    ZVWinApp::Reset();
    EXPECT_EQ(ZVWinApp::GetSetting("Misc", "ExportPrecision", 10), 10);
    EXPECT_EQ(ZVWinApp::PutSetting("Misc", "ExportPrecision", 6, 10), 0);
    EXPECT_EQ(ZVWinApp::DoMessageBox("x", ZVMB::YesNo | ZVMB::DefButton2), ZVID::No);
    EXPECT_EQ(ZVWinApp::MacroWrite("x"), -1);
    std::string folder;
    EXPECT_EQ(ZVWinApp::GetPath("Macro", folder), -1);
}

TEST(ZVWinApp, AboutListHoldsEachModuleOnce) {
    ZVWinApp::Reset();
    ZVWinApp::AddOtherAboutDll("dwgdxf.so");
    ZVWinApp::AddOtherAboutDll("iges.so");
    ZVWinApp::AddOtherAboutDll("dwgdxf.so");
    EXPECT_EQ(ZVWinApp::OtherAboutDlls(), (std::vector<std::string>{"dwgdxf.so", "iges.so"}));
    ZVWinApp::RemoveOtherAboutDll("dwgdxf.so");
    EXPECT_EQ(ZVWinApp::OtherAboutDlls(), std::vector<std::string>{"iges.so"});
    EXPECT_EQ(ZVWinApp::s_customColors[15], 0xFFFFFFu);
    ZVWinApp::Reset();
}

TEST(ZVWinApp, FullProductNamePadsTheVersion) {
    ZVWinApp::Reset();
    ZVWinApp::s_nVersion[0] = 2;
    ZVWinApp::s_nVersion[1] = 1;
    ZVWinApp::s_nVersion[2] = 3;
    ZVWinApp::s_nVersion[3] = 7;
    EXPECT_EQ(ZVWinApp::GetFullProductName(), "ZOLVEN V2.01.03 (0007)");
    ZVWinApp::Reset();
}

}  // namespace
