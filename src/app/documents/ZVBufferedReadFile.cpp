/*
 * Serves small reads from a block buffer over a file descriptor. Between calls the descriptor
 * stands at the end of the buffered data, so position_ plus the unread bytes (end_ - start_) is
 * where the next Refill reads. Seek either shifts start_ within the buffer or empties it and moves
 * the descriptor, which keeps that relation.
 */
#include "app/documents/ZVBufferedReadFile.h"

#include "services/ZVRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ZVBufferedReadFile::~ZVBufferedReadFile() {
    Close();
}

ZVStatus ZVBufferedReadFile::Open(const std::string& path) {
    Close();
    // Only a regular file: a FIFO would block the open, a device would never end.
    auto opened = ZVRegularFile::OpenForReading(path);
    if (!opened.ok()) return ZVError{30, "Unable to open " + path + ": " + opened.error().message};
    fd_ = *opened;
    return {};
}

// Can be called repeatedly, as fd_ becomes -1. fileReads_ runs on across files.
void ZVBufferedReadFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    start_ = end_ = 0;
    position_ = 0;
}

bool ZVBufferedReadFile::Refill() {
    start_ = end_ = 0;
    if (fd_ < 0) return false;
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    // Counts once per refill, however often a signal interrupted the read, and also when it finds
    // the end.
    ++fileReads_;
    if (got <= 0) return false;
    end_ = std::size_t(got);
    return true;
}

bool ZVBufferedReadFile::Read(void* out, std::size_t count) {
    auto* dest = static_cast<unsigned char*>(out);
    while (count > 0) {
        // With an empty buffer, 40000 bytes take three full refills: 16384, 16384 and 7232 of the
        // last.
        if (start_ == end_ && !Refill()) return false;
        const std::size_t n = std::min(count, end_ - start_);
        std::memcpy(dest, buffer_.data() + start_, n);
        dest += n;
        count -= n;
        start_ += n;
        position_ += n;
    }
    return true;
}

std::uint64_t ZVBufferedReadFile::Seek(std::int64_t offset, int origin) {
    std::int64_t target;
    switch (origin) {
        case Begin:
            target = offset;
            break;
        case Current:
            target = std::int64_t(position_) + offset;
            break;
        case End:
            target = std::int64_t(GetLength()) + offset;
            break;
        default:
            return position_;
    }
    // There is no upper limit: a target past the end is accepted, and the next Read fails.
    if (target < 0) target = 0;
    const std::int64_t delta = target - std::int64_t(position_);
    if (delta == 0) return position_;
    // Inside what the buffer holds, backwards over consumed bytes or forwards over unread ones.
    if ((delta < 0 && std::uint64_t(-delta) <= start_) ||
        (delta > 0 && std::uint64_t(delta) <= end_ - start_)) {
        // With start_ 100 and end_ 16384, deltas from -100 to 16284 stay here; -101 needs the
        // lseek.
        start_ = std::size_t(std::int64_t(start_) + delta);
    } else {
        start_ = end_ = 0;
        if (fd_ >= 0) ::lseek(fd_, off_t(target), SEEK_SET);
    }
    position_ = std::uint64_t(target);
    return position_;
}

std::uint64_t ZVBufferedReadFile::GetLength() const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return std::uint64_t(st.st_size);
}
