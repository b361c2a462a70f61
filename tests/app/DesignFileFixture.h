#pragma once
// A scratch folder and a headless host with its message boxes and a settings file, with helpers
// that put lines on levels of a part.
#include "app/ZVDesignFileDoc.h"
#include "app/ZVHeadlessHost.h"
#include "app/ZVPartDump.h"
#include "entities/document/ZVPartDoc.h"
#include "services/ZVHeadlessMessageBoxes.h"
#include "services/ZVSettingsStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class DesignFileTest : public ::testing::Test {
protected:
    DesignFileTest();
    ~DesignFileTest() override;

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    ZVSettingsStore& Settings() { return *settings_; }
    // `count` lines with IDs chosen by the part, spread over levels 1..levels, colours by index.
    static void AddLines(ZVPartDoc& part, int count, int levels, double offset = 0.0);
    static std::string Describe(const ZVPartDoc& part) { return ZVPartDump::Model(part); }
    // A saved design file of parts named `names`, each with a few lines.
    std::string MakeFile(const std::string& name, const std::vector<std::string>& names);
    // The opened file; null (and a test failure) when it does not open.
    static std::unique_ptr<ZVDesignFileDoc> OpenFile(const std::string& path, bool writable = true);
    static std::vector<uint8_t> ReadBytes(const std::string& path);
    static void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

    std::filesystem::path dir_;
    ZVHeadlessHost host_;
    ZVSettingsStore* settings_ = nullptr;
    ZVHeadlessMessageBoxes* boxes_ = &host_.Boxes();
};
