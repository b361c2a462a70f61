// The one-line text entry dialog: its caption, its first value and what OK and Cancel leave.
#include "dialog/dialogs/ZVStringDlg.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

class ZVStringDlgTest : public ZVHeadlessFixture {
protected:
    ZVStringDlgTest() {
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse("[texts]\n206 = Choose a part\n890 = OK\n891 = Cancel\n");
    }
};

TEST_F(ZVStringDlgTest, OKTakesTheTypedTextAndCancelLeavesTheFirstValue) {
    ZVStringDlg dlg(206u);
    EXPECT_EQ(dlg.Caption(), "Choose a part");
    dlg.text = "bracket";
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dlg.windowTitle(), "Choose a part");
        EXPECT_EQ(dlg.Field()->text(), "bracket");
        QTest::keyClicks(dlg.Field(), "flange");  // the first value is selected: typing replaces it
        QTest::keyClick(dlg.Field(), Qt::Key_Return);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.text, "flange");

    ZVStringDlg cancelled(std::string("Rename"));
    cancelled.text = "keep";
    QTimer::singleShot(0, [&] {
        cancelled.Field()->setText("lost");
        cancelled.findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(cancelled.exec(), QDialog::Rejected);
    EXPECT_EQ(cancelled.text, "keep");
    EXPECT_EQ(cancelled.findChild<QPushButton*>("1")->text(), "OK");
}

}  // namespace
