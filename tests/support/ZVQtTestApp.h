#pragma once
// The Qt application a widget test program needs: made before its first test and gone after its
// last (register one per program with ::testing::AddGlobalTestEnvironment), and a wait that lets
// the window system deliver events until a condition holds.
#include <QApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class ZVQtTestApp : public ::testing::Environment {
public:
    explicit ZVQtTestApp(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        static int argc = 1;
        static char* argv[] = {name_.data(), nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { app_.reset(); }

private:
    std::string name_;
    std::unique_ptr<QApplication> app_;
};

// Lets the window system deliver events until `done` holds or `ms` milliseconds pass.
inline bool ZVWaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
