#pragma once
// A shared library of the program's own (a companion or extension module), loaded only by absolute
// path, so that no library is ever picked up from the working directory, a part's folder or the
// loader's search path. Freed when the object goes away.
#include "base/ZVResult.h"

#include <string>

class ZVSharedLibrary {
public:
    ZVSharedLibrary() = default;
    ~ZVSharedLibrary();
    ZVSharedLibrary(ZVSharedLibrary&& other) noexcept;
    ZVSharedLibrary& operator=(ZVSharedLibrary&& other) noexcept;
    ZVSharedLibrary(const ZVSharedLibrary&) = delete;
    ZVSharedLibrary& operator=(const ZVSharedLibrary&) = delete;

    // Refuses a relative path; the reason names the loader's complaint.
    [[nodiscard]] ZVStatus Load(const std::string& absolutePath);
    void Free();
    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string path_;
};
