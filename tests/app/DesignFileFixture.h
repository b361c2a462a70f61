#pragma once
// Design files under the headless host (tests/support/ZVAppFixture.h): the file path of a name in
// the scratch folder, parts filled with lines on levels, and saved files of such parts.
#include "app/documents/ZVDesignFileDoc.h"
#include "app/documents/ZVPartDump.h"
#include "entities/document/ZVPartDoc.h"
#include "tests/support/ZVAppFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class DesignFileTest : public ZVAppFixture {
protected:
    std::string Path(const std::string& name) const { return dir / name; }
    // `count` lines with IDs chosen by the part, spread over levels 1..levels, colours by index.
    static void AddLines(ZVPartDoc& part, int count, int levels, double offset = 0.0);
    static std::string Describe(const ZVPartDoc& part) { return ZVPartDump::Model(part); }
    // A saved design file of parts named `names`, each with a few lines.
    std::string MakeFile(const std::string& name, const std::vector<std::string>& names);
    // The opened file; null (and a test failure) when it does not open.
    static std::unique_ptr<ZVDesignFileDoc> OpenFile(const std::string& path, bool writable = true);
};
