// The documents' side of the main window: its close offers changed design files for saving, and the
// prompts' filters become the dialog's name filters.
#include "ZVFrameFixture.h"
#include "app/ZVDFDocTemplate.h"
#include "app/ZVDesignFileDoc.h"
#include "entities/document/ZVPartDoc.h"
#include "ui/ZVDocumentWindows.h"

#include <gtest/gtest.h>

namespace {

class ZVDocumentWindowsTest : public ZVFrameFixture {};

TEST_F(ZVDocumentWindowsTest, ClosingTheWindowOffersChangedFilesAndCancelKeepsItOpen) {
    auto frame = MakeFrame();
    ZVDFDocTemplate docs;
    frame->Core().SetDesignFiles(&docs);
    auto made = docs.OpenDesignFile({}, {}, true);
    ASSERT_TRUE(made.ok());
    (*made)->GetOpenParts()[0]->SetModifiedFlag(true);
    frame->show();

    host.boxes.QueueAnswer(ZVID::Cancel);
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "Save changes to Untitled?");

    host.boxes.QueueAnswer(ZVID::No);
    EXPECT_TRUE(frame->close());
    EXPECT_FALSE((*made)->IsModified()) << "the changes were let go";
    frame->Core().SetDesignFiles(nullptr);
}

TEST(ZVDocumentWindows, PromptFiltersBecomeTheDialogsNameFilters) {
    EXPECT_EQ(ZVDocumentWindows::QtNameFilters("Design files and part templates (*.zvd;*.zvt)|*.zvd;*.zvt|"
                                               "Design files|*.zvd|All files (*.*)|*.*||"),
              "Design files and part templates (*.zvd;*.zvt);;Design files (*.zvd);;All files (*.*)");
    EXPECT_EQ(ZVDocumentWindows::QtNameFilters(""), "");
}

}  // namespace
