#pragma once
// Headless services (tests/support) with the user's data folder and the named folders in the
// scratch folder as well.
#include "services/ZVNamedFolders.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <cstdlib>
#include <memory>

class ZVServicesFixture : public ZVHeadlessFixture {
protected:
    void SetUp() override {
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        host.folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir / "bin");
    }
};
