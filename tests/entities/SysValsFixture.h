#pragma once
// A part under a test host with headless message boxes and a recorder writing to a scratch file,
// for the tests of the part's system values and active settings.
#include "entities/document/ZVPartDoc.h"
#include "services/ZVWinApp.h"

#include "../services/ZVTestHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

class SysVals : public ::testing::Test {
protected:
    SysVals() {
        doc_ = std::make_unique<ZVPartDoc>();
        path_ = std::filesystem::temp_directory_path() /
                ("zv_sysvals_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".zml");
    }
    ~SysVals() override {
        doc_.reset();
        host_.recorder.reset();
        ZVWinApp::Reset();
        std::filesystem::remove(path_);
    }
    ZVPartDoc& doc() { return *doc_; }

    void StartRecording() {
        host_.recorder = std::make_unique<ZVMacroRecorder>();
        ASSERT_TRUE(ZVWinApp::Recorder()->Start(path_.string()).ok());
    }
    // What was recorded since StartRecording, without the recorder's own comment lines.
    std::string Recorded() {
        ZVWinApp::Recorder()->Stop();
        std::ifstream in(path_, std::ios::binary);
        std::string out, line;
        while (std::getline(in, line))
            if (line.rfind("//", 0) != 0) out += line + "\n";
        return out;
    }

    ZVTestHost host_;
    std::unique_ptr<ZVPartDoc> doc_;
    std::filesystem::path path_;
};
