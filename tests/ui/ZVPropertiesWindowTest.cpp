// The part's properties and detail settings in the program's main window, reached as a user reaches
// them, on the bracket saved by the macro tool. File Properties: a summary text of the part and a
// user property of the file typed into the sheet, OK, File Save, the file closed and opened again:
// both are read back from the file, and the reopened part is drawn as the software renderer draws
// the same camera. Detail Settings opened and cancelled leaves the part unchanged, the bracket's
// and the plate's with its solid. Screenshots of the window with each sheet over it.
#include "app/documents/ZVPartPropertySets.h"
#include "dialog/detailing/dimensions/ZVDimSettingsSheet.h"
#include "dialog/options/ZVFilePropertiesSheet.h"
#include "dialog/options/ZVPartProperties.h"
#include "dialog/options/ZVUserProperties.h"
#include "display/ZVDisplayDB.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVProgramFixture.h"
#include "tests/ui/ZVViewportProbe.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"

#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <map>

namespace {

class PropertiesWindow : public ZVProgramFixture {
protected:
    // The design file the program opens.
    virtual std::string Source() { return MakeBracket("bracket.zvd"); }
    void SetUp() override {
        path = Source();
        arguments = {path};
        ZVProgramFixture::SetUp();
        if (HasFatalFailure()) return;
        // The sheets are driven here; nothing closes them behind the test's back.
        dismisser.stop();
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
        Attach();
    }
    // The part window the program shows, its part and first viewport.
    void Attach() {
        ASSERT_TRUE(
            ZVWaitFor([this] { return dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow()); }));
        frame = dynamic_cast<ZVModelFrame*>(window->MdiArea()->activeSubWindow());
        part = frame->GetPartDoc();
        ASSERT_NE(part, nullptr);
        file = OpenFile(path);
        ASSERT_NE(file, nullptr);
        view = ZVActiveViewport(*frame, *part);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(ZVRepaintAll(ZVViewportsOf(*frame)));
    }

    // Posts the command and, once its sheet of class Sheet is up, runs `drive` on it; true when
    // the sheet came and the command ended.
    template <class Sheet>
    bool RunSheet(unsigned id, const std::function<void(Sheet&)>& drive) {
        bool came = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* sheet = dynamic_cast<Sheet*>(QApplication::activeModalWidget());
            if (came || !sheet || !sheet->isVisible()) return;
            came = true;
            poll.stop();
            QTest::qWait(150);  // laid out and painted
            drive(*sheet);
        });
        poll.start(40);
        window->PostCommand(id, 0);
        const bool ended = ZVWaitFor(
            [&] {
                return came && !QApplication::activeModalWidget() && window->Core().RunningCommands() == 0 &&
                       !window->Core().InMessageLoop();
            },
            30000);
        if (!came)
            if (auto* other = qobject_cast<QDialog*>(QApplication::activeModalWidget())) other->reject();
        return came && ended;
    }
    // The main window as the user sees it: the view's picture in its place and the sheet over it.
    // The picture covers both, on grey where neither is.
    QImage WindowPicture(QWidget& sheet) {
        const QRect area = window->frameGeometry().united(sheet.frameGeometry());
        QImage shot(area.size(), QImage::Format_RGB32);
        shot.fill(Qt::gray);
        QPainter p(&shot);
        const QPoint origin = window->geometry().topLeft() - area.topLeft();
        p.drawImage(origin, window->grab().toImage());
        p.drawImage(origin + view->mapTo(window, QPoint(0, 0)), view->GrabPicture());
        p.drawImage(sheet.geometry().topLeft() - area.topLeft(), sheet.grab().toImage());
        p.end();
        return shot;
    }
    static void Shot(const QImage& picture, const char* name) {
        EXPECT_TRUE(picture.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/" + name));
    }
    template <class Page>
    static Page* Tab(ZVFilePropertiesSheet& sheet, int index) {
        sheet.Pages()->setCurrentIndex(index);
        auto* page = dynamic_cast<Page*>(sheet.Pages()->widget(index));
        EXPECT_TRUE(page && ZVWaitFor([&] { return page->IsInitialised(); }));
        return page;
    }

    // Detail Settings opened, looked through and cancelled: the part is not changed, its title
    // does not say so, and there is nothing to undo.
    void CancelDetailSettings(const char* shot) {
        constexpr unsigned kDetailSettings = 41442;
        ASSERT_FALSE(part->IsModified());
        const std::string title = part->GetTitle();
        ASSERT_TRUE(RunSheet<ZVDimSettingsSheet>(kDetailSettings, [&](ZVDimSettingsSheet& sheet) {
            for (int i = 0; i < sheet.Pages()->count(); ++i) {
                sheet.Pages()->setCurrentIndex(i);
                QTest::qWait(50);
            }
            sheet.Pages()->setCurrentIndex(0);
            QTest::qWait(50);
            Shot(WindowPicture(sheet), shot);
            QTest::mouseClick(sheet.Button(2), Qt::LeftButton);  // Cancel
        }));
        EXPECT_FALSE(part->IsModified());
        EXPECT_FALSE(file->IsModified());
        EXPECT_EQ(part->GetTitle(), title);
        EXPECT_FALSE(part->CanUndoRedo(true));
    }

    std::string path;
    ZVDesignFileDoc* file = nullptr;
    ZVModelFrame* frame = nullptr;
    ZVPartDoc* part = nullptr;
    ZVModelView* view = nullptr;
};

// The plate with its solid, as the build saves it (a copy: the program saves into it).
class PlateWindow : public PropertiesWindow {
protected:
    std::string Source() override {
        const std::string copy = dir / "plate.zvd";
        std::filesystem::copy_file(ZV_EXAMPLE_PLATE, copy);
        return copy;
    }
};

}  // namespace

TEST_F(PropertiesWindow, FilePropertiesTypedInTheSheetAreSavedAndReadBack) {
    constexpr unsigned kFileProperties = 43663, kFileSave = 57603;
    ASSERT_TRUE(RunSheet<ZVFilePropertiesSheet>(kFileProperties, [&](ZVFilePropertiesSheet& sheet) {
        ASSERT_GE(sheet.Pages()->count(), 3);
        auto* user = Tab<ZVUserProperties>(sheet, 1);
        ASSERT_NE(user, nullptr);
        user->AddRow();
        QTreeWidgetItem* row = user->List()->topLevelItem(user->List()->topLevelItemCount() - 1);
        row->setText(0, "supplier");
        row->setText(1, "Hartmann & Sohn");
        auto* summary = Tab<ZVPartProperties>(sheet, 2);
        ASSERT_NE(summary, nullptr);
        summary->SetFieldText(6, "Cast iron");
        QTest::qWait(100);
        Shot(WindowPicture(sheet), "file-properties-window.png");
        sheet.accept();
    }));
    std::vector<std::string> values;
    std::string created, saved;
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(*part, values, created, saved).ok());
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(values[6], "Cast iron");

    // Saved as the user saves, then closed and opened again.
    window->PostCommand(kFileSave, 0);
    ASSERT_TRUE(ZVWaitFor([&] { return !file->IsModified() && window->Core().RunningCommands() == 0; }, 20000));
    ASSERT_TRUE(Docs()->CloseAllDocuments());
    ASSERT_TRUE(ZVWaitFor([&] { return Docs()->GetDesignFiles().empty(); }));
    ASSERT_NE(Docs()->OpenDocumentFile(path), nullptr);
    Attach();
    if (HasFatalFailure()) return;

    values.clear();
    ASSERT_TRUE(ZVPartPropertySets::GetStandardProperties(*part, values, created, saved).ok());
    ASSERT_EQ(values.size(), 9u);
    EXPECT_EQ(values[6], "Cast iron");
    std::map<std::string, std::string> user;
    ASSERT_TRUE(ZVPartPropertySets::GetUserProperties(*file, user).ok());
    EXPECT_EQ(user["supplier"], "Hartmann & Sohn");

    // The reopened part is drawn as the software renderer draws the same camera.
    const QImage picture = view->GrabPicture().convertToFormat(QImage::Format_RGB32);
    ZVGSoftwareRenderer software(picture.width(), picture.height());
    ASSERT_TRUE(software.Render(ZVDisplayDB::Get(), view->GetViewKey(), ZVCameraOf(*view)));
    const QImage rendered = software.Image().convertToFormat(QImage::Format_RGB32);
    Shot(picture, "file-properties-reopened.png");
    Shot(rendered, "file-properties-reopened-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, rendered, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
    int inked = 0;
    EXPECT_LT(zv_test::UnmatchedInk(rendered, picture, picture.rect(), inked), 0.02);
    EXPECT_GT(inked, 500) << "the bracket is drawn";
}

TEST_F(PropertiesWindow, DetailSettingsCancelledLeavesThePartUnchanged) {
    CancelDetailSettings("detail-settings-bracket.png");
}

// The plate's solid is read as the file opens: that is no change the command may keep.
TEST_F(PlateWindow, DetailSettingsCancelledLeavesThePlateUnchanged) {
    CancelDetailSettings("detail-settings-plate.png");
}

