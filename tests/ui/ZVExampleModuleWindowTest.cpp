// The example module LineCount in the main window on a real display: loaded from the registered
// module folder as the load command loads it, it shows its toolbar, its menu and its classic page;
// its command, posted to the window as a toolbar button posts it, counts the active part's lines
// and says so in a message box, which the screenshot shows over the window.
#include "app/ZVExtensionRegistry.h"
#include "dialog/ZVMessageBox.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/document/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "extension/ZVExtensionHost.h"
#include "extension/ZVRecordingExtensionHost.h"
#include "extension/ZVX.h"
#include "extension/ZVXRegistry.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVRegisteredPath.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/ui/ZVFrameFixture.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVQtMessageBoxes.h"

#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>

namespace {

// The test host with the program's message boxes on the display: everything else goes to the
// fixture's host, so that the boxes are still kept in its `Shown()` list.
class QtBoxesHost final : public ZVHost {
public:
    explicit QtBoxesHost(ZVTestHost& inner) : inner_(inner) { previous_ = ZVHost::Install(this); }
    ~QtBoxesHost() override { (void)ZVHost::Install(previous_); }
    ZVSettingsStore* Settings() override { return inner_.Settings(); }
    ZVNamedFolders* Folders() override { return inner_.Folders(); }
    const ZVLanguageCatalog* LanguageTexts() override { return inner_.LanguageTexts(); }
    ZVMacroRecorder* Recorder() override { return inner_.Recorder(); }
    int ShowMessageBox(const ZVMessageBoxRequest& request) override {
        (void)inner_.boxes.Show(request);
        return boxes.Show(request);
    }
    void ShowProgress(std::string_view text, unsigned position, unsigned range) override {
        inner_.ShowProgress(text, position, range);
    }
    void EndProgress() override { inner_.EndProgress(); }
    void Beep(unsigned type) override { inner_.Beep(type); }
    void RedrawPart(ZVPartDoc& part) override { inner_.RedrawPart(part); }
    void RequestClose(ZVPartDoc& part) override { inner_.RequestClose(part); }
    void InContextEditChanged(const ZVPartDoc& part) override { inner_.InContextEditChanged(part); }
    void ReportGraphicsError(const ZVGErrorReport& report) override { inner_.ReportGraphicsError(report); }
    ZVDrawSettings& DrawSettings() override { return inner_.DrawSettings(); }

    ZVQtMessageBoxes boxes;

private:
    ZVTestHost& inner_;
    ZVHost* previous_ = nullptr;
};

class ExampleModuleWindowTest : public ZVFrameFixture {
protected:
    ExampleModuleWindowTest() {
        // A support folder with its "ZVX" folder holding the built example module.
        namespace fs = std::filesystem;
        const fs::path support = fs::path(dir.Path()) / "support";
        fs::create_directories(support / "ZVX");
        fs::copy_file(ZV_EXAMPLE_MODULE_DIR "/LineCount.zvx", support / "ZVX" / "LineCount.zvx");
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        folders->SetSupportPath(support.string());
        folders->SetUserDataPath(dir.Path().string());
        EXPECT_EQ(folders->RegisterPath("ZVX", ZVRegisteredPath::Support, "Extension modules", "./ZVX"), 0);
        host.folders = std::move(folders);
        ZVCallbackLists::RegisterCallbacks();
        ZVXRegistry::Install();
    }
    ~ExampleModuleWindowTest() override {
        ZVX::Shutdown();
        if (ZVExtensionHost::Get() == &recording) ZVExtensionHost::Set(nullptr);
    }

    ZVRecordingExtensionHost recording;
};

TEST_F(ExampleModuleWindowTest, TheLoadedModuleShowsItsButtonsAndItsCommandCountsTheActivePartsLines) {
    // The active part (it outlives the window that shows it): three lines and a circle on one level.
    ZVPartDoc part;
    std::unique_ptr<ZVMainFrame> frame = MakeFrame();
    if (ZVExtensionHost::Get() == nullptr) ZVExtensionHost::Set(&recording);
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));

    ZVLevel* level = AddLevel(part, 1, "Lines");
    ZVStore& store = part.GetGDoc();
    for (const auto& [a, b] : {std::pair<ZVCoord, ZVCoord>{{0, 0, 0}, {40, 0, 0}},
                               {{40, 0, 0}, {20, 30, 0}},
                               {{20, 30, 0}, {0, 0, 0}}})
        level->add_entity(store.create<ZVLine>(nullptr, ZVEntityAttrib(), a, b));
    level->add_entity(store.create<ZVArc>(nullptr, ZVEntityAttrib(), ZVMatrix(), ZVCoord{20, 10, 0}, 5.0, 0.0, 2 * M_PI));
    std::size_t entities = 0;
    for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++entities;
    ASSERT_EQ(entities, 4u);
    QPointer<ZVModelFrame> window = ZVModelFrame::OpenPart(*frame->MdiArea(), part, &frame->Core());
    ASSERT_TRUE(window);
    Turn();
    ASSERT_EQ(GetActivePartDoc(), &part);

    // Loaded by its base name from the registered folder, as the load command loads a chosen file.
    ASSERT_TRUE(ZVExtensionRegistry::Get().Load("LineCount")) << ZVX::LastError();
    Turn();
    EXPECT_EQ(ZVX::GetClassicAddIns(), std::vector<std::string>{"LineCount"}) << "its classic page";

    // Its toolbar and menu: one command, the same id in both.
    unsigned command = 0;
    ASSERT_EQ(ZVExtensionHost::Get(), &recording) << "the main frame's host is checked below";
    {
        const auto bar = std::find_if(recording.bars.begin(), recording.bars.end(),
                                      [](const auto& b) { return b.name == "Line Count"; });
        ASSERT_NE(bar, recording.bars.end());
        EXPECT_TRUE(bar->toolbar) << "a toolbar of its own";
        ASSERT_EQ(bar->ids.size(), 1u);
        command = bar->ids[0];
        ASSERT_EQ(recording.popups.size(), 1u);
        EXPECT_EQ(recording.popups[0].title, "Line Count");
        ASSERT_EQ(recording.popups[0].items.size(), 1u);
        EXPECT_EQ(recording.popups[0].items[0].id, command);
        EXPECT_EQ(recording.popups[0].items[0].text, "Count Lines");
    }
    ASSERT_GE(command, 100u);
    ASSERT_LE(command, 32767u);

    // The command, as its button posts it: the message box on the display, answered by OK after
    // the screenshot.
    QtBoxesHost qtBoxes(host);
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(ZV_TEST_SCREENSHOTS)));
    bool shot = false;
    QString shown;
    QTimer::singleShot(200, [&] {
        auto* box = dynamic_cast<ZVMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        box->move(frame->geometry().center() - box->rect().center());
        QTest::qWait(150);  // the window repainted where the box was
        shot = QGuiApplication::primaryScreen()
                   ->grabWindow(0, frame->x(), frame->y(), frame->frameGeometry().width(),
                                frame->frameGeometry().height())
                   .save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/example-module-line-count.png");
        for (const ZVMessageBox::BTNDATA& b : box->Buttons()) shown += box->Button(b.id)->text() + ";";
        box->Button(ZVID::OK)->click();
    });
    Run(*frame, command);
    for (int i = 0; i < 50 && host.boxes.Shown().empty(); ++i) QTest::qWait(20);
    ASSERT_EQ(host.boxes.Shown().size(), 1u);
    EXPECT_EQ(host.boxes.Shown()[0].text, "The part has 3 lines.");
    EXPECT_EQ(host.boxes.Shown()[0].type & 0xF0u, unsigned(ZVMB::IconInformation));
    EXPECT_TRUE(shot) << "the box came up on the display and was captured";
    EXPECT_FALSE(shown.isEmpty());

    // Unloaded, nothing of it stays.
    ZVExtensionRegistry::Get().Close("LineCount");
    EXPECT_TRUE(ZVX::GetClassicAddIns().empty() || ZVX::GetClassicAddIns()[0].empty());
    EXPECT_TRUE(recording.ShownIds().empty());
    window->close();
    Turn();
}

}  // namespace
