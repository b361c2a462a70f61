#include "platform/storage/ZVReadAhead.h"

#include "base/ZVHugePages.h"
#include "platform/storage/ZVStorageError.h"

#include <algorithm>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// How much arrives before the reader is told: small enough that a reader at the start seldom
// waits long, large enough that telling it costs nothing beside the inflating.
constexpr std::size_t kPiece = 256 * 1024;

std::size_t PageSize() {
    static const std::size_t size = [] {
        const long s = ::sysconf(_SC_PAGESIZE);
        return s > 0 ? static_cast<std::size_t>(s) : std::size_t{4096};
    }();
    return size;
}

std::size_t RoundUp(std::size_t n, std::size_t to) {
    return (n + to - 1) / to * to;
}

}  // namespace

ZVError ZVReadAhead::TooLong(const ZVFile& file, uint64_t limit) {
    return ZVError{zvstg::kDataError, "\"" + file.Name() + "\" holds more data than allowed (at most " +
                                          std::to_string(limit) + " bytes)"};
}

std::unique_ptr<ZVReadAhead> ZVReadAhead::Start(ZVFile& file, uint64_t limit, uint64_t hint, uint64_t ahead,
                                                Ratio ratio) {
    const std::size_t page = PageSize();
    if (limit == 0 || limit > SIZE_MAX - page) return nullptr;
    // Address space only: pages count as memory once taken into use, a few at a time.
    const std::size_t reserved = RoundUp(static_cast<std::size_t>(limit), page);
    void* room = ::mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return nullptr;
    zv::PreferHugePages(room, reserved);
    std::unique_ptr<ZVReadAhead> reader;
    try {
        reader = std::make_unique<ZVReadAhead>(Key{}, file, static_cast<uint8_t*>(room), reserved, limit,
                                               std::max<uint64_t>(ahead, 1), std::move(ratio));
    } catch (const std::bad_alloc&) {
        ::munmap(room, reserved);
        throw;
    }
    try {
        reader->thread_ = std::thread([a = reader.get(), hint] { a->Run(hint); });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return reader;
}

ZVReadAhead::ZVReadAhead(Key, ZVFile& file, uint8_t* room, std::size_t reserved, uint64_t limit,
                         uint64_t ahead, Ratio ratio)
    : file_(file), room_(room), reserved_(reserved), limit_(limit), ahead_(ahead), ratio_(std::move(ratio)) {}

ZVReadAhead::~ZVReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stop_.store(true, std::memory_order_relaxed);
    }
    moreAsked_.notify_all();
    if (thread_.joinable()) thread_.join();
    ::munmap(room_, reserved_);
}

uint64_t ZVReadAhead::Reach() const {
    const uint64_t asked = asked_.load(std::memory_order_relaxed);
    const uint64_t reach = ahead_ >= limit_ || asked >= limit_ - ahead_ ? limit_ : asked + ahead_;
    if (ratio_.ratio == 0 || !ratio_.taken) return reach;
    const uint64_t taken = ratio_.taken();
    const uint64_t bound = taken > UINT64_MAX / ratio_.ratio ? UINT64_MAX : taken * ratio_.ratio;
    return std::min(reach, std::max({asked, bound, ratio_.floor}));
}

std::size_t ZVReadAhead::WaitFor(std::size_t end) {
    // What has arrived is taken at once, unless the ask moves the reach on: the read may wait for
    // it.
    const std::size_t held = held_.load(std::memory_order_acquire);
    if (held >= end && end <= asked_.load(std::memory_order_relaxed)) return held;
    std::unique_lock lock(mutex_);
    // An end beyond the limit asks for all there is: the read goes as far as its reach allows.
    if (end > limit_)
        readerDone_ = true;
    else if (end > asked_.load(std::memory_order_relaxed))
        asked_.store(end, std::memory_order_relaxed);
    moreAsked_.notify_all();
    if (held >= end) return held;
    waiting_ = true;
    arrived_.wait(lock, [&] { return ended_ || held_.load(std::memory_order_relaxed) >= end; });
    waiting_ = false;
    return held_.load(std::memory_order_relaxed);
}

ZVStatus ZVReadAhead::Finish() {
    {
        std::lock_guard lock(mutex_);
        readerDone_ = true;
    }
    moreAsked_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (outOfMemory_) throw std::bad_alloc();
    return result_;
}

bool ZVReadAhead::Commit(std::size_t bytes) {
    const std::size_t pages = std::min(RoundUp(bytes, PageSize()), reserved_);
    if (pages > committed_) {
        if (::mprotect(room_ + committed_, pages - committed_, PROT_READ | PROT_WRITE) != 0) return false;
        committed_ = pages;
    }
    usable_ = bytes;
    return true;
}

void ZVReadAhead::Arrived(std::size_t held, bool ended) {
    {
        std::lock_guard lock(mutex_);
        held_.store(held, std::memory_order_release);
        if (ended) ended_ = true;
        if (!waiting_) return;
    }
    arrived_.notify_all();
}

// The room grows as a sequential read's text would: first to the hinted size (when within reach),
// then by half, never beyond the reach; a full room is followed by a read of one byte, which tells
// the end from data beyond the reach. A reach below the limit waits for the reader first.
void ZVReadAhead::Run(uint64_t hint) {
    std::size_t held = 0;
    ZVStatus result;
    bool outOfMemory = false;
    try {
        uint64_t reach = 0;
        {
            std::lock_guard lock(mutex_);
            reach = Reach();
        }
        const uint64_t first = hint > 0 && hint <= reach ? hint : std::min<uint64_t>(16384, reach);
        outOfMemory = !Commit(static_cast<std::size_t>(first));
        while (!outOfMemory && !stop_.load(std::memory_order_relaxed)) {
            if (held == usable_) {
                {
                    // At a reach below the limit: on when the reader asks for more; refused beyond
                    // it once the reader has ended. At the limit: refused beyond it at once.
                    std::unique_lock lock(mutex_);
                    moreAsked_.wait(lock, [&] {
                        return stop_.load(std::memory_order_relaxed) || readerDone_ || Reach() > held ||
                               Reach() >= limit_;
                    });
                    reach = Reach();
                }
                if (stop_.load(std::memory_order_relaxed)) break;
                uint8_t probe = 0;
                auto more = file_.Read(&probe, 1);
                if (!more) {
                    result = more.error();
                    break;
                }
                if (more.value() == 0) break;
                if (held >= reach) {
                    result = TooLong(file_, reach);
                    break;
                }
                const uint64_t grown =
                    std::min<uint64_t>(std::max<uint64_t>(held + held / 2, held + 16384), reach);
                if (!Commit(static_cast<std::size_t>(grown))) {
                    outOfMemory = true;
                    break;
                }
                room_[held++] = probe;
                continue;
            }
            auto got = file_.Read(room_ + held, std::min(kPiece, usable_ - held));
            if (!got) {
                result = got.error();
                break;
            }
            if (got.value() == 0) break;
            held += got.value();
            Arrived(held, false);
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    } catch (const std::exception& e) {
        result = ZVError{zvstg::kDataError, "cannot read \"" + file_.Name() + "\": " + e.what()};
    }
    {
        std::lock_guard lock(mutex_);
        result_ = result;
        outOfMemory_ = outOfMemory;
    }
    Arrived(held, true);
}
