#pragma once
// Raw deflate on several cores. The input is cut into blocks of a fixed size; each block is
// compressed on its own, primed with the last 32 KB of input before it, and ended with a sync
// flush (the last one finishes the stream), so the blocks' outputs joined in order make one deflate
// stream. The output depends only on the input bytes and the level: not on how the writes were cut,
// nor on the number of threads or their timing.
//
// Compressed bytes go to the sink on the caller's thread, in order; a few blocks are in flight at
// a time, so memory stays bounded. After the sink fails, nothing more is taken.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ZVParallelDeflate {
public:
    static constexpr std::size_t kBlockSize = 1 << 20;
    static constexpr std::size_t kWindow = 32768;

    // Returns false when it could not take the bytes.
    using Sink = std::function<bool(const uint8_t* data, std::size_t n)>;

    // `threads` 0 picks the machine's cores, at most 8. Workers start with the first full block,
    // so a stream shorter than a block is compressed on the caller's thread.
    ZVParallelDeflate(int level, int strategy, Sink sink, unsigned threads = 0);
    ~ZVParallelDeflate();  // stops and joins the workers; blocks not yet written are dropped
    ZVParallelDeflate(const ZVParallelDeflate&) = delete;
    ZVParallelDeflate& operator=(const ZVParallelDeflate&) = delete;

    // Bytes taken: all of them, or fewer when the sink or zlib failed.
    std::size_t Write(const uint8_t* data, std::size_t n);
    // Ends the current block here (Z_FULL_FLUSH also forgets the history) and waits until
    // everything is in the sink. Z_OK or the error.
    int Flush(int flushMode);
    // Compresses the rest with the final block and waits until everything is in the sink. Once
    // finished, further calls return Z_OK and writes are refused.
    int Finish();

    uint32_t Crc() const { return crc_; }
    uint64_t TotalIn() const { return totalIn_; }
    // Z_OK, Z_ERRNO after the sink failed, or zlib's error.
    int Error() const { return err_; }
    unsigned Threads() const { return threads_; }

private:
    struct Job {
        std::vector<uint8_t> dict;
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
        int flush = 0;
        int result = 0;  // zlib's result
        uint32_t crc = 0;
        bool done = false;
    };
    void Submit(int flush);
    bool WriteReady(bool all);  // writes finished blocks in order; `all` waits for every one
    bool WriteJob(Job& job);
    void StartWorkers();
    void Run();
    void Compress(Job& job) const;

    const int level_;
    const int strategy_;
    Sink sink_;
    unsigned threads_;
    std::size_t maxInFlight_;

    std::unique_ptr<Job> current_;
    std::vector<uint8_t> history_;  // the last up to 32 KB of input before current_
    std::vector<std::unique_ptr<Job>> spare_;
    uint32_t crc_;
    uint64_t totalIn_ = 0;
    int err_ = 0;
    bool finished_ = false;

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<std::unique_ptr<Job>> inFlight_;  // in stream order
    std::deque<Job*> todo_;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};
