#include "platform/storage/ZVStreamFile.h"

#include "base/ZVHugePages.h"
#include "platform/storage/ZVStorage.h"
#include "platform/storage/ZVStorageError.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include <unistd.h>


namespace {

ZVError NotOpen() {
    return {zvstg::kAccessDenied, "the stream is not open"};
}

// Growth beyond this is done here rather than by the vector: its new room is taken fresh and in
// huge pages before the old bytes move in. A compressed part of tens of megabytes written into
// a stream piece by piece would otherwise pay a page fault for every 4 KB of each doubling, which
// on a virtual machine costs more than the copying itself.
constexpr std::size_t kLargeGrowth = std::size_t{4} << 20;

// Room for `room` bytes in all.
void Reserve(std::vector<std::uint8_t>& bytes, std::size_t room) {
    if (room < kLargeGrowth) {
        bytes.reserve(room);
        return;
    }
    std::vector<std::uint8_t> grown;
    grown.reserve(room);  // allocated, not yet touched
    zv::PreferHugePages(grown.data(), grown.capacity());
    grown.assign(bytes.begin(), bytes.end());
    bytes.swap(grown);
}

// Makes room for `size` bytes, doubling at least, as the vector would.
void Grow(std::vector<std::uint8_t>& bytes, std::size_t size) {
    Reserve(bytes, std::max(size, 2 * bytes.capacity()));
}

}  // namespace

ZVStreamFile::~ZVStreamFile() {
    (void)ZVStreamFile::Close();
}

ZVStatus ZVStreamFile::Attach(std::shared_ptr<ZVStream> stream, std::string_view name, bool writable) {
    if (stream_) return ZVError{zvstg::kInUse, "the file object is already open"};
    if (stream->writers > 0 || (writable && stream->readers > 0)) {
        return ZVError{zvstg::kAccessDenied, "stream \"" + std::string(name) + "\" is already open"};
    }
    (writable ? stream->writers : stream->readers) += 1;
    stream_ = std::move(stream);
    name_ = std::string(name);
    writable_ = writable;
    position_ = 0;
    return {};
}

ZVStatus ZVStreamFile::OpenStream(ZVStorage& storage, std::string_view name, Mode mode) {
    std::shared_ptr<ZVStream> stream = storage.FindStream(name);
    if (!stream) return ZVError{zvstg::kFileNotFound, "no stream \"" + std::string(name) + "\""};
    return Attach(std::move(stream), name, mode == Mode::ReadWrite);
}

ZVStatus ZVStreamFile::CreateStream(ZVStorage& storage, std::string_view name) {
    if (stream_) return ZVError{zvstg::kInUse, "the file object is already open"};
    if (std::shared_ptr<ZVStream> old = storage.FindStream(name); old && (old->readers || old->writers)) {
        return ZVError{zvstg::kAccessDenied, "stream \"" + std::string(name) + "\" is already open"};
    }
    auto created = storage.CreateStream(name);
    if (!created) return created.error();
    return Attach(created.value(), name, true);
}

ZVResult<size_t> ZVStreamFile::Read(void* buffer, size_t n) {
    if (!stream_) return NotOpen();
    const auto& bytes = stream_->bytes;
    if (position_ >= bytes.size()) return size_t{0};
    size_t count = std::min<uint64_t>(n, bytes.size() - position_);
    std::memcpy(buffer, bytes.data() + position_, count);
    position_ += count;
    return count;
}

ZVStatus ZVStreamFile::Write(const void* data, size_t n) {
    if (!stream_) return NotOpen();
    if (!writable_) return ZVError{zvstg::kAccessDenied, "stream \"" + name_ + "\" is open for reading"};
    auto& bytes = stream_->bytes;
    if (position_ + n > bytes.capacity()) Grow(bytes, position_ + n);
    if (position_ + n > bytes.size()) bytes.resize(position_ + n);
    if (n) std::memcpy(bytes.data() + position_, data, n);
    position_ += n;
    return {};
}

void ZVStreamFile::ReserveStored(std::size_t bytes) {
    if (!stream_ || !writable_ || bytes <= stream_->bytes.capacity()) return;
    // Room beyond the machine's memory is not asked for: a hint that large is wrong, and some
    // allocators end the process rather than refuse it.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0 && bytes / static_cast<std::size_t>(pageSize) >= static_cast<std::size_t>(pages))
        return;
    try {
        Reserve(stream_->bytes, bytes);
    } catch (const std::bad_alloc&) {
        // Only a hint: the writes make the room they need, or fail themselves.
    } catch (const std::length_error&) {
    }
}

ZVResult<uint64_t> ZVStreamFile::Seek(int64_t offset, ZVSeekFrom from) {
    if (!stream_) return NotOpen();
    int64_t base = 0;
    if (from == ZVSeekFrom::Current) base = static_cast<int64_t>(position_);
    if (from == ZVSeekFrom::End) base = static_cast<int64_t>(stream_->bytes.size());
    if (offset < -base) return ZVError{zvstg::kInvalidFunction, "seek before the start of \"" + name_ + "\""};
    position_ = static_cast<uint64_t>(base + offset);
    return position_;
}

uint64_t ZVStreamFile::GetLength() const {
    return stream_ ? stream_->bytes.size() : 0;
}

ZVStatus ZVStreamFile::Close() {
    if (!stream_) return {};
    (writable_ ? stream_->writers : stream_->readers) -= 1;
    stream_.reset();
    writable_ = false;
    position_ = 0;
    return {};
}
