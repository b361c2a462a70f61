#pragma once
// The program with its window, started in the test's process as `zolven` starts it (against the
// build tree's program folder, with scratch settings), and a test's actions given to it as a user
// gives them: each step runs from a timer of the event loop, so that a step still runs while a
// command waits for input in a loop of its own. Whatever modal dialog, message box or popup menu
// comes up is closed as Escape would close it, so that no step waits for an answer for ever.
#include "app/documents/ZVDFDocTemplate.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVDocumentStartup.h"
#include "app/frame/ZVInputEvent.h"
#include "app/startup/ZVApplication.h"
#include "entities/document/database/ZVDatabaseIterator.h"
#include "entities/document/ZVPartDoc.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/support/ZVScratchFolder.h"
#include "ui/ZVFrameStartup.h"
#include "ui/ZVMainFrame.h"
#include "ui/ZVPartFrame.h"
#include "ui/ZVProgramStartup.h"
#include "ui/ZVQtMessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

class ZVProgramFixture : public ::testing::Test {
protected:
    static QApplication& Application() {
        static int argc = 1;
        static char name[] = "zv_ui_program_window_tests";
        static char* argv[] = {name, nullptr};
        // Left to the process's end on purpose (see ZVFrameFixture.h).
        static QApplication* app = new QApplication(argc, argv);
        return *app;
    }

    void SetUp() override {
        Application();
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        ZVStartupOptions o;
        o.programFolder = ZV_TEST_BIN_DIR;
        o.arguments = arguments;
        o.userSettingsFile = dir / "user.conf";
        o.machineSettingsFile = dir / "machine.conf";
        o.tempFolder = dir.Path();
        auto b = std::make_unique<ZVQtMessageBoxes>();
        ZVQtMessageBoxes* boxes = b.get();
        o.messageBoxes = std::move(b);
        app = std::make_unique<ZVApplication>(std::move(o));
        frame = std::make_unique<ZVFrameStartup>(*app, boxes);
        documents = std::make_unique<ZVDocumentStartup>(*app);
        // What `zolven` installs: the windows, every command's dialog, the input, the commands.
        ZVProgramStartup::Install(*app, *frame, *documents);
        // Started before the program: the splash and the first boxes are closed too.
        QObject::connect(&dismisser, &QTimer::timeout, [this] { Dismiss(); });
        dismisser.start(30);
        QObject::connect(&stepper, &QTimer::timeout, [this] { NextStep(); });
        ASSERT_TRUE(app->InitInstance());
        window = frame->Frame();
        ASSERT_NE(window, nullptr);
        window->resize(1200, 850);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override {
        stepper.stop();
        // What is changed is let go: the close asks, and the dismisser's Escape would keep it.
        if (ZVDFDocTemplate* docs = Docs())
            for (const auto& file : docs->GetDesignFiles()) file->ClearAllModifiedFlags();
        if (window && window->isVisible()) window->close();
        dismisser.stop();
        if (app) app->Shutdown();
    }

    ZVDFDocTemplate* Docs() const { return documents ? documents->Docs() : nullptr; }

    // A design file holding the example bracket, made by the macro tool as the main job makes it.
    std::string MakeBracket(const std::string& name) {
        const std::string path = dir / name;
        const ZVProgramOutcome made = RunProgram(ZV_ZOLVEN_MACRO, "run " ZV_EXAMPLES "/bracket.zml --save " +
                                                                      path + " --picture " + (dir / "b.png"));
        EXPECT_EQ(made.status, 0) << made.output;
        return path;
    }
    ZVDesignFileDoc* OpenFile(const std::string& path) const {
        ZVDFDocTemplate* docs = Docs();
        if (!docs) return nullptr;
        for (const auto& file : docs->GetDesignFiles()) {
            std::error_code ec;
            if (!file->GetPathName().empty() && std::filesystem::equivalent(file->GetPathName(), path, ec))
                return file.get();
        }
        return nullptr;
    }
    static std::size_t Entities(const ZVPartDoc& part) {
        std::size_t n = 0;
        for (ZVDatabaseIterator it(part.GetDatabase()); it.valid(); ++it) ++n;
        return n;
    }
    // True when `part` is an open part of an open design file (a window's part must be one).
    bool IsOpenPart(const ZVPartDoc* part) const {
        if (ZVDFDocTemplate* docs = Docs())
            for (const auto& file : docs->GetDesignFiles())
                for (const ZVPartDoc* open : file->GetOpenParts())
                    if (open == part) return true;
        return false;
    }
    // The part window the workspace shows as active, null for none.
    ZVPartFrame* ActiveFrame() const {
        return dynamic_cast<ZVPartFrame*>(window->MdiArea()->activeSubWindow());
    }

    // Closes what waits for an answer: a modal dialog or box is rejected, a popup menu closed.
    static void Dismiss() {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }

    // Runs the steps queued, one each `ms` milliseconds, until all ran and no command waits;
    // false when they did not end within `timeoutMs`.
    bool RunSteps(int ms = 40, int timeoutMs = 30000) {
        stepper.start(ms);
        QElapsedTimer t;
        t.start();
        const auto busy = [this] { return !steps.empty() || running > 0 || window->Core().InMessageLoop(); };
        while (busy() && t.elapsed() < timeoutMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
        stepper.stop();
        return !busy();
    }
    void Then(std::function<void()> step) { steps.push_back(std::move(step)); }
    // The mouse moves over the workspace and the program idles: the update handlers run.
    void MoveAndIdle() {
        for (int i = 0; i < 4; ++i)
            Then([this, i] {
                QWidget* area = window->MdiArea()->viewport();
                QTest::mouseMove(area, QPoint(area->width() * (i + 1) / 6, area->height() * (5 - i) / 6));
            });
    }

    void NextStep() {
        if (steps.empty()) {
            // A command still waiting for input is cancelled, as Escape would.
            if (window && window->Core().InMessageLoop()) window->Core().PostEvent(EvCancel);
            return;
        }
        // Each step runs from a timer of its own: one that waits in a loop (a command asking for
        // input) leaves this timer to give the next steps.
        ++running;
        QTimer::singleShot(0, window, [this, step = std::move(steps.front())] {
            step();
            --running;
        });
        steps.pop_front();
    }

    ZVScratchFolder dir;
    std::vector<std::string> arguments;  // the command line's words, set before SetUp: `zolven FILE`
    std::unique_ptr<ZVApplication> app;
    std::unique_ptr<ZVFrameStartup> frame;
    std::unique_ptr<ZVDocumentStartup> documents;
    ZVMainFrame* window = nullptr;
    QTimer dismisser, stepper;
    std::deque<std::function<void()>> steps;
    int running = 0;  // steps begun and not ended
};
