/*
 * Owns one dlopen handle and closes it exactly once. Load releases the earlier library, checks the
 * path and the file, and only then opens it; Symbol looks names up in the open handle.
 */
#include "app/extensions/ZVSharedLibrary.h"

#include "base/ZVResultCode.h"
#include "services/ZVSharedObjectFile.h"

#include <dlfcn.h>

#include <utility>

ZVSharedLibrary::~ZVSharedLibrary() {
    Free();
}

// The source's handle becomes null, so its destructor does not close the library that now belongs
// to this object.
ZVSharedLibrary::ZVSharedLibrary(ZVSharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

ZVSharedLibrary& ZVSharedLibrary::operator=(ZVSharedLibrary&& other) noexcept {
    if (this != &other) {
        Free();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

ZVStatus ZVSharedLibrary::Load(const std::string& absolutePath) {
    // A failed load therefore leaves the object empty, and addresses obtained from the earlier
    // library must not be used after this call.
    Free();
    // A name without a leading slash would make the loader search its paths.
    if (absolutePath.empty() || absolutePath.front() != '/') {
        return ZVError{kZVInvalid, "Refusing to load a module by a relative path: " + absolutePath};
    }
    // A file cut short would kill the program inside dlopen: its headers are checked first.
    if (const ZVStatus whole = ZVSharedObjectFile::Check(absolutePath); !whole.ok())
        return ZVError{30, whole.error().message};
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the module's symbols from resolving references in libraries loaded later.
    handle_ = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* why = ::dlerror();
        return ZVError{30, why != nullptr ? why : "Unable to load " + absolutePath};
    }
    path_ = absolutePath;
    return {};
}

void ZVSharedLibrary::Free() {
    if (handle_ != nullptr) ::dlclose(handle_);
    handle_ = nullptr;
    path_.clear();
}

void* ZVSharedLibrary::Symbol(const char* name) const {
    return handle_ != nullptr ? ::dlsym(handle_, name) : nullptr;
}
