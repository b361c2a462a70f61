// The file dialog on a real display: the places bar under the mouse, a click on a place, a preview
// in the pane. Saves a screenshot.
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/framework/ZVFileDialogButton.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "tests/support/ZVQtTestApp.h"

#include <QDir>
#include <QHeaderView>
#include <QFileSystemModel>
#include <QLinearGradient>
#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QTreeView>
#include <QTest>

#include <filesystem>
#include <fstream>

namespace {

// Two tests show the dialog over a home folder, a config folder and design files made fresh in the
// scratch folder, so the user's own files do not decide the result. The fixture prepares all this
// before a dialog is constructed. Each test then waits for the window to be exposed and for the
// file model, which fills in the background, before it looks at any row. The first test follows
// clicks and selections through to the preview callback, the second measures column widths, and
// both end by saving a picture. The environment is registered during static initialisation, so it
// is set up before the first test runs.
const auto* const kEnv =
    ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_dialog_filedlg_window_tests"));

class ZVFileDialogWindowTest : public ZVHeadlessFixture {
protected:
    // The initialisers run before the body, so the old values are kept before the body overwrites
    // them.
    ZVFileDialogWindowTest() : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", QByteArray::fromStdString(dir / "home"));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir / "config"));
        std::filesystem::create_directories(dir / "home/Desktop");
        std::filesystem::create_directories(dir / "home/Documents");
        std::filesystem::create_directories(dir / "config");
        std::filesystem::create_directories(dir / "parts");
        // The first test waits for exactly these three files, so adding one here means changing
        // the row count there.
        for (const char* name : {"bracket.zvd", "flange.zvd", "shaft.zvd"})
            ZVScratchFolder::WriteFile(dir / ("parts/" + std::string(name)), name);
        // Parsed from a string, so the captions do not depend on a catalogue file; it holds just
        // these seven texts.
        host.texts = std::make_unique<ZVLanguageCatalog>();
        host.texts->Parse(
            "[texts]\n877 = Recent\n878 = Documents\n879 = Desktop\n880 = Bookmarks\n881 = Network\n"
            "1176 = &Preview\n1187 = &Options...\n");
    }
    // The environment belongs to the whole process, so it is put back for the tests that follow.
    ~ZVFileDialogWindowTest() override {
        qputenv("HOME", home_);
        qputenv("XDG_CONFIG_HOME", config_);
    }
    QByteArray home_, config_;
};

// A picture standing in for a part's stored preview.
QImage SamplePreview() {
    QImage image(200, 160, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient fill(0, 0, 200, 160);
    fill.setColorAt(0, QColor(30, 60, 140));
    fill.setColorAt(1, QColor(150, 200, 250));
    p.fillRect(image.rect(), fill);
    p.setPen(QPen(Qt::white, 4));
    // The circle has radius 50 around (100, 80), the image's centre, so the white ring stays clear
    // of it. The pixel there is the middle of the gradient, about (90, 130, 195).
    p.drawEllipse(QRect(50, 30, 100, 100));
    return image;
}

TEST_F(ZVFileDialogWindowTest, HoverAndClickAPlaceAndPreviewAPart) {
    ZVFileDialog dlg(true, "zvd", dir / "parts/*.zvd", "Design files (*.zvd)|*.zvd|All files (*.*)|*.*||");
    dlg.setWindowTitle("Open");
    // The path is ignored: whichever file is selected gives the same picture, so the listed files
    // need no real design data.
    dlg.previewFunction = [](const std::string&) { return SamplePreview(); };
    dlg.optionsFunction = [](ZVFileDialog&) {};
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    // Place 2 is the one that leads to home/Desktop, as the directory check after the click shows.
    ZVFileDialogButton* desktop = dlg.PlaceButton(2);
    QTest::mouseMove(desktop, desktop->rect().center());
    // The hot state follows from a mouse event, so it is waited for rather than read straight
    // after the move.
    ASSERT_TRUE(ZVWaitFor([&] { return desktop->IsHot(); })) << "the button under the mouse lights up";
    QTest::mouseClick(desktop, Qt::LeftButton, Qt::NoModifier, desktop->rect().center());
    EXPECT_EQ(dlg.directory().absolutePath(), QString::fromStdString(dir / "home/Desktop"));
    EXPECT_TRUE(desktop->IsSelected());
    EXPECT_FALSE(desktop->IsHot()) << "a click leaves the button selected, not lit";

    dlg.setDirectory(QString::fromStdString(dir / "parts"));
    // The model and the view are found as children of the dialog; "listView" is the object name
    // Qt's own file dialog gives its list.
    auto* model = dlg.findChild<QFileSystemModel*>();
    auto* list = dlg.findChild<QListView*>(QStringLiteral("listView"));
    // QFileSystemModel reads folders on another thread, so the rows arrive some time after
    // setDirectory returns.
    ASSERT_TRUE(
        ZVWaitFor([&] { return model->rowCount(model->index(QString::fromStdString(dir / "parts"))) == 3; }));
    // Going by way of the flange makes the step to the bracket a real change of the current item.
    // Setting an index that is already current signals no change.
    list->selectionModel()->setCurrentIndex(model->index(QString::fromStdString(dir / "parts/flange.zvd")),
                                            QItemSelectionModel::ClearAndSelect);
    list->selectionModel()->setCurrentIndex(model->index(QString::fromStdString(dir / "parts/bracket.zvd")),
                                            QItemSelectionModel::ClearAndSelect);
    // There is no wait here: the picture has to be present as soon as the selection call returns.
    ASSERT_FALSE(dlg.PreviewImage().isNull());
    // Lights another place for the screenshot. The result of the wait is not checked, so the test
    // goes on either way.
    QTest::mouseMove(dlg.PlaceButton(1), dlg.PlaceButton(1)->rect().center());
    ZVWaitFor([&] { return dlg.PlaceButton(1)->IsHot(); });

    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    ASSERT_TRUE(QDir().mkpath(shots));
    const QImage shot = dlg.grab().toImage();
    EXPECT_TRUE(shot.save(shots + "/file-dialog.png"));
    EXPECT_NE(shot.pixelColor(dlg.PreviewRect().center()), dlg.palette().color(QPalette::Window))
        << "the preview is drawn";
}

// The detail view shows a file's size and type whole: a compound file of some 52 KiB, whose type
// text is long, is listed with no column cut.
TEST_F(ZVFileDialogWindowTest, DetailViewShowsSizeAndTypeWhole) {
    // A folder of its own, so the model is ready when it holds a single row.
    std::filesystem::create_directories(dir / "details");
    {
        // The inner block closes the stream, which flushes the file to its full 8 + 53,300 =
        // 53,308 bytes before the dialog lists it.
        std::ofstream out(dir / "details/housing.zvd", std::ios::binary);
        const unsigned char magic[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
        out.write(reinterpret_cast<const char*>(magic), sizeof magic);
        out << std::string(53'300, '\0');
    }
    ZVFileDialog dlg(true, "zvd", dir / "details/*.zvd", "Design files (*.zvd)|*.zvd||");
    dlg.setWindowTitle("Open");
    dlg.setViewMode(QFileDialog::Detail);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));

    auto* model = dlg.findChild<QFileSystemModel*>();
    auto* details = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(model && details);
    const QString file = QString::fromStdString(dir / "details/housing.zvd");
    ASSERT_TRUE(ZVWaitFor(
        [&] { return model->rowCount(model->index(QString::fromStdString(dir / "details"))) == 1; }));
    // Lets layout and resize events still queued after the row's arrival run before the columns
    // are measured.
    QApplication::processEvents();
    // A text is drawn whole when the column holds it and the item's margins either side of it.
    const int margins =
        2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    // In QFileSystemModel column 0 is the name, 1 the size and 2 the type.
    for (int column : {1, 2}) {
        // An empty text would fit in any column and prove nothing, so it ends the test.
        const QString text = model->index(file, column).data().toString();
        ASSERT_FALSE(text.isEmpty()) << "column " << column;
        // With a style metric of 2 the margins are 2 * (2 + 1) = 6 pixels, so a text 100 pixels
        // wide needs a column of at least 106.
        EXPECT_GE(details->header()->sectionSize(column),
                  details->fontMetrics().horizontalAdvance(text) + margins)
            << "column " << column << " cuts \"" << text.toStdString() << '"';
    }
    const QString shots = QStringLiteral(ZV_TEST_SCREENSHOTS);
    // mkpath also succeeds when the folder already exists, so the tests can share it; their file
    // names differ.
    ASSERT_TRUE(QDir().mkpath(shots));
    EXPECT_TRUE(dlg.grab().toImage().save(shots + "/file-dialog-details.png"));
}

}  // namespace
