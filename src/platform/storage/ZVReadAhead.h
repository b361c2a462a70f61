#pragma once
// Reads a file object to its end on a thread of its own, so that a reader takes the bytes while
// they arrive: the part's model stream is inflated while the store already reads the objects at
// its start. The bytes land in room that never moves (address space reserved at once for the
// limit, taken into use as the data grows), so what has arrived stays where the reader saw it.
// The bytes and every failure are those one sequential read (OLECompressFile::ReadToEnd) gives.
// A read may also be held to what its reader asks for: it then runs at most `ahead` bytes beyond
// the furthest byte the reader has waited for, so that data only the reader's records can vouch
// for (a count of values that follow) is inflated, and padding that nothing asks for is refused
// once it passes that reach.
#include "platform/storage/ZVFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class ZVReadAhead {
public:
    // Bytes beyond `limit` are refused with kDataError naming the file. `hint` (0 when unknown)
    // is the size the data is expected to have; room for it is taken at once. `file` is not
    // owned, must outlive the read, and only the read's thread uses it until Finish returns.
    // Null when the room cannot be reserved or no thread starts: nothing was read then.
    // With `ahead` below the limit the read waits whenever it is that far beyond the furthest end
    // the reader has waited for; once the reader has ended (Finish) or waits for more than the
    // limit (all there is), data beyond that reach is refused as data beyond the limit is, the
    // message naming the reach.
    // With a `ratio`, data nobody has asked for yet also stays within that many times the bytes
    // `taken` says were read from beneath (the compressed bytes), but at least `floor`: a stream
    // that inflates beyond it waits there for its reader as at its reach, and once the reader has
    // ended it is refused without the rest inflated. `taken` is called on the read's thread.
    struct Ratio {
        uint64_t ratio = 0;  // 0: no such bound
        uint64_t floor = 0;
        std::function<uint64_t()> taken;
    };
    [[nodiscard]] static std::unique_ptr<ZVReadAhead> Start(ZVFile& file, uint64_t limit, uint64_t hint,
                                                            uint64_t ahead, Ratio ratio);
    [[nodiscard]] static std::unique_ptr<ZVReadAhead> Start(ZVFile& file, uint64_t limit, uint64_t hint,
                                                            uint64_t ahead = UINT64_MAX) {
        return Start(file, limit, hint, ahead, Ratio());
    }
    ~ZVReadAhead();  // stops the read at its next piece when Finish was not called
    ZVReadAhead(const ZVReadAhead&) = delete;
    ZVReadAhead& operator=(const ZVReadAhead&) = delete;

    // Waits until at least `end` bytes have arrived or the read has ended; the count that has
    // arrived. Bytes below it never change.
    std::size_t WaitFor(std::size_t end);
    const uint8_t* Data() const { return room_; }
    // Waits for the end of the read: its failure, if any (a read error of the file, or data
    // beyond the limit). Memory running out while the data arrived throws std::bad_alloc here.
    [[nodiscard]] ZVStatus Finish();

    // The failure of data longer than `limit`.
    static ZVError TooLong(const ZVFile& file, uint64_t limit);

private:
    struct Key {};

public:
    ZVReadAhead(Key, ZVFile& file, uint8_t* room, std::size_t reserved, uint64_t limit, uint64_t ahead,
                Ratio ratio);

private:
    void Run(uint64_t hint);
    bool Commit(std::size_t bytes);  // takes room into use up to `bytes`; false when memory ran out
    void Arrived(std::size_t held, bool ended);
    // How far the read may go now: the limit, or the reach beyond what the reader asked for,
    // or the ratio's bound when that is less. Called on the read's thread with mutex_ held.
    uint64_t Reach() const;

    ZVFile& file_;
    uint8_t* const room_;
    const std::size_t reserved_;
    const uint64_t limit_;
    const uint64_t ahead_;
    const Ratio ratio_;
    std::size_t usable_ = 0;     // the room taken into use, never beyond the limit
    std::size_t committed_ = 0;  // the same in whole pages
    std::atomic<std::size_t> held_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    bool ended_ = false;
    bool waiting_ = false;
    std::atomic<uint64_t> asked_{0};  // the furthest end the reader has waited for (set under mutex_)
    bool readerDone_ = false;         // Finish was called, or the reader waits for all there is
    std::condition_variable moreAsked_;
    bool outOfMemory_ = false;
    ZVStatus result_;
    std::thread thread_;
};
