#pragma once
// A main window under the test host: the program's own language texts (the catalog of the source
// tree), settings in a scratch folder, and one QApplication for the whole test program.
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVHeadlessFixture.h"
#include "ui/ZVMainFrame.h"

#include <QApplication>

#include <memory>

class ZVFrameFixture : public ZVHeadlessFixture {
protected:
    ZVFrameFixture() {
        Application();
        host.texts = std::make_unique<ZVLanguageCatalog>();
        EXPECT_TRUE(host.texts->Load(ZV_TEST_CATALOG));
    }

    // A frame built as start-up builds it; fails the test when Create does.
    std::unique_ptr<ZVMainFrame> MakeFrame() {
        auto frame = std::make_unique<ZVMainFrame>();
        EXPECT_TRUE(frame->Create());
        frame->resize(1000, 700);
        return frame;
    }

    static QApplication& Application() {
        static int argc = 1;
        static char name[] = "zv_ui_tests";
        static char* argv[] = {name, nullptr};
        static QApplication app(argc, argv);
        return app;
    }
};
