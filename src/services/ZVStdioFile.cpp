#include "services/ZVStdioFile.h"

#include "base/ZVResultCode.h"
#include "services/ZVWinApp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

ZVStdioFile::~ZVStdioFile() {
    Close();
}

ZVStatus ZVStdioFile::Open(const std::string& path) {
    Close();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ZVError{kZVInvalid, "Unable to create " + path + ": " + std::strerror(errno)};
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        ::close(fd);
        return ZVError{kZVInvalid, "Unable to create " + path};
    }
    path_ = path;
    return {};
}

bool ZVStdioFile::WriteString(std::string_view text) {
    if (file_ == nullptr) return false;
    return std::fwrite(text.data(), 1, text.size(), file_) == text.size();
}

bool ZVStdioFile::WriteString(unsigned textId, std::initializer_list<ZVTextArg> values) {
    return WriteString(ZVWinApp::FormatString(textId, values));
}

void ZVStdioFile::Close() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    if (deleteOnClose_ && !path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}
