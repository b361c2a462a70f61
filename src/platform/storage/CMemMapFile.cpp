/*
 * Maps a whole regular file into memory read-only and serves reads from that view. A successful
 * Open fills data_, size_ and position_, and a non-null data_ is what Read, Seek and Close take as
 * open. Read copies from position_ and advances it, Seek moves it, and Close unmaps the view and
 * resets all three.
 */
#include "platform/storage/CMemMapFile.h"

#include "platform/storage/ZVStorageError.h"
#include "services/ZVRegularFile.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CMemMapFile::~CMemMapFile() {
    (void)CMemMapFile::Close();
}

bool CMemMapFile::Open(const std::string& path) {
    if (data_) (void)Close();
    // Opened as every data file is: a FIFO under the name would block a plain open.
    auto opened = ZVRegularFile::Open(path);
    if (!opened.ok()) return false;
    const int fd = *opened;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    void* view =
        ok ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    // The mapping keeps the file's pages; the descriptor is not needed any more.
    ::close(fd);
    if (view == MAP_FAILED) return false;
    data_ = static_cast<const uint8_t*>(view);
    size_ = static_cast<size_t>(st.st_size);
    position_ = 0;
    path_ = path;
    return true;
}

ZVStatus CMemMapFile::Close() {
    // munmap needs the length that was mapped, so size_ is cleared only afterwards. path_ stays,
    // and Name() still answers after closing.
    if (data_) ::munmap(const_cast<uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    position_ = 0;
    return {};
}

ZVResult<size_t> CMemMapFile::Read(void* buffer, size_t n) {
    if (!data_) return ZVError{zvstg::kAccessDenied, "the mapped file is not open"};
    // Seek accepts positions beyond the end; without this test the subtraction below would wrap
    // around.
    if (position_ >= size_) return size_t{0};
    size_t count = std::min<uint64_t>(n, size_ - position_);
    std::memcpy(buffer, data_ + position_, count);
    position_ += count;
    return count;
}

ZVStatus CMemMapFile::Write(const void*, size_t) {
    return ZVError{zvstg::kAccessDenied, "\"" + path_ + "\" is mapped read-only"};
}

ZVResult<uint64_t> CMemMapFile::Seek(int64_t offset, ZVSeekFrom from) {
    if (!data_) return ZVError{zvstg::kAccessDenied, "the mapped file is not open"};
    int64_t base = from == ZVSeekFrom::Begin     ? 0
                   : from == ZVSeekFrom::Current ? static_cast<int64_t>(position_)
                                                 : static_cast<int64_t>(size_);
    // With base 40, an offset of -40 lands on 0 and -41 is refused.
    if (offset < -base) return ZVError{zvstg::kInvalidFunction, "seek before the start of \"" + path_ + "\""};
    position_ = static_cast<uint64_t>(base + offset);
    return position_;
}
