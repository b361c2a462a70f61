#pragma once
// Writes into a file object on a thread of its own: the producer hands over filled buffers and
// goes on producing while the file object (typically the compressed stream of a save) takes the
// previous ones. Buffers are written whole and in the order given, so the file receives exactly
// the bytes one sequential writer would have given it. A few buffers may wait at a time; a
// producer that gets ahead waits for the writer.
#include "platform/storage/ZVFile.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ZVWritePipe {
public:
    // `file` is not owned and must outlive the pipe; only the pipe's thread writes to it until
    // Finish returns.
    explicit ZVWritePipe(ZVFile& file, std::size_t maxWaiting = 3);
    ~ZVWritePipe();  // finishes (its result unseen) when Finish was not called
    ZVWritePipe(const ZVWritePipe&) = delete;
    ZVWritePipe& operator=(const ZVWritePipe&) = delete;

    // Takes the buffer's bytes and leaves it empty (swapped for a spare one, so its capacity is
    // reused). After a write failed, later buffers are dropped at once.
    void Push(std::string& buffer);
    // Waits until everything handed over is written; the first failure of the file object, if
    // any. The file object is not closed.
    [[nodiscard]] ZVStatus Finish();

private:
    void Run();

    ZVFile& file_;
    const std::size_t maxWaiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> waiting_;
    std::vector<std::string> spares_;
    bool closing_ = false;
    bool failed_ = false;
    ZVStatus result_;
    std::thread thread_;  // last: it starts once everything it uses exists
};
