#pragma once
// Extension modules under test: a scratch support folder with its "ZVX" folder, the test modules
// copied into them, the callback lists, and the recording host. Every module goes at the end.
#include "extension/ZVExtensionHost.h"
#include "extension/ZVRecordingExtensionHost.h"
#include "extension/ZVX.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVNamedFolders.h"
#include "services/ZVRegisteredPath.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

class ZVXFixture : public ZVHeadlessFixture {
protected:
    ZVXFixture() {
        namespace fs = std::filesystem;
        support = fs::path(dir.Path()) / "support";
        extensions = support / "ZVX";
        fs::create_directories(extensions);
        auto folders = std::make_unique<ZVNamedFolders>(host.settings.get(), dir.Path().string());
        folders->SetSupportPath(support.string());
        folders->SetUserDataPath(dir.Path().string());
        EXPECT_EQ(folders->RegisterPath("ZVX", ZVRegisteredPath::Support, "Extension modules", "./ZVX"), 0);
        host.folders = std::move(folders);
        ZVCallbackLists::RegisterCallbacks();
        ZVExtensionHost::Set(&recording);
    }
    ~ZVXFixture() override {
        ZVX::Shutdown();
        ZVExtensionHost::Set(nullptr);
    }

    // Copies a built test module into the "ZVX" folder (or another folder).
    std::string Install(const std::string& name, const std::filesystem::path& folder = {}) {
        const std::filesystem::path to = (folder.empty() ? extensions : folder) / (name + ".zvx");
        std::filesystem::copy_file(std::string(ZV_TEST_MODULE_DIR) + "/" + name + ".zvx", to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }

    // A variable the module exports, found in the already loaded library.
    template <typename T>
    T* Symbol(const std::string& path, const char* name) {
        void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (library == nullptr) return nullptr;
        void* symbol = ::dlsym(library, name);
        ::dlclose(library);
        return static_cast<T*>(symbol);
    }

    std::filesystem::path support;
    std::filesystem::path extensions;
    ZVRecordingExtensionHost recording;
};
