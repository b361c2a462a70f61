// The batch translation dialog's Options buttons reaching a real translator module: the module is
// loaded through the loader from the "ZVX" folder, and its options function gets the direction and
// the dialog as its parent window.
#include "dialog/dialogs/ZVBatchTranslateDlg.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/extension/ZVXTestFixture.h"

#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class BatchTranslateModuleTest : public ZVXFixture {
protected:
    BatchTranslateModuleTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG).ok());
        ZVBatchTranslateDlg::SetTranslatorAccess({});  // the loader's own access
    }
};

TEST_F(BatchTranslateModuleTest, ExportOptionsLoadTheStepTranslatorAndCallItsOptionsForExport) {
    const std::string path = Install("ZVStep");
    EXPECT_EQ(ZVX::Handle("ZVStep"), nullptr) << "nothing is loaded before the button is pressed";

    ZVBatchTranslateDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.ImportCombo()->setCurrentIndex(1);
    dialog.ExportCombo()->setCurrentIndex(5);
    ASSERT_TRUE(dialog.ExportOptionsButton()->isEnabled());
    dialog.ExportOptionsButton()->click();

    EXPECT_NE(ZVX::Handle("ZVStep"), nullptr) << ZVX::LastError();
    const int* calls = Symbol<int>(path, "step_state");
    const int32_t* direction = Symbol<int32_t>(path, "step_options_direction");
    void* const* parent = Symbol<void*>(path, "step_options_parent");
    ASSERT_TRUE(calls && direction && parent) << "the module was loaded from the \"ZVX\" folder";
    EXPECT_EQ(calls[0], 1);
    EXPECT_EQ(*direction, 1) << "export";
    EXPECT_EQ(*parent, static_cast<void*>(static_cast<QWidget*>(&dialog)));
    EXPECT_TRUE(boxes->Shown().empty()) << boxes->Shown().front().text;

    // Import 7 is the same translator: loading again gives the loaded module, called for import.
    dialog.ImportCombo()->setCurrentIndex(7);
    dialog.ExportCombo()->setCurrentIndex(0);
    dialog.ImportOptionsButton()->click();
    EXPECT_EQ(calls[0], 2);
    EXPECT_EQ(*direction, 0) << "import";
    EXPECT_TRUE(boxes->Shown().empty());
}

TEST_F(BatchTranslateModuleTest, ATranslatorMissingFromTheFoldersIsReportedWithoutACall) {
    // No module installed: the program's message names the module, nothing is called.
    ZVBatchTranslateDlg dialog;
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.ImportCombo()->setCurrentIndex(1);
    dialog.ExportCombo()->setCurrentIndex(5);
    dialog.ExportOptionsButton()->click();
    EXPECT_EQ(ZVX::Handle("ZVStep"), nullptr);
    ASSERT_EQ(boxes->Shown().size(), 1u);
    EXPECT_NE(boxes->Shown()[0].text.find("ZVStep"), std::string::npos) << boxes->Shown()[0].text;
}

}  // namespace
