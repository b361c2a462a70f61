#pragma once
// Hidden-line jobs off the user-interface thread: a few worker threads run the jobs of drawing views,
// the latest job of a view wins (a queued older one is dropped, a running one is stopped and its result
// thrown away), and the thread that owns the views collects the finished results when it is idle.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "modeller/display/ZVHiddenLines.h"

class ZVHiddenLinePool {
public:
    // One thread fewer than the machine has, at least 1 and at most 8.
    static int DefaultThreadCount();

    explicit ZVHiddenLinePool(int threads = DefaultThreadCount());
    // Stops every job and waits for the threads.
    ~ZVHiddenLinePool();
    ZVHiddenLinePool(const ZVHiddenLinePool&) = delete;
    ZVHiddenLinePool& operator=(const ZVHiddenLinePool&) = delete;

    int ThreadCount() const { return static_cast<int>(threads_.size()); }

    // Queues the view's job and returns its ticket (increasing); the view's earlier job is dropped.
    std::uint64_t Submit(std::uint64_t view, ZVHiddenLineJob job);

    struct Finished {
        std::uint64_t view = 0;
        std::uint64_t ticket = 0;
        ZVModellerResult<std::vector<ZVHiddenLineSets>> lines{ZVModellerOutcome::Failed(
            ZVModellerOutcome::kNotDone, ZVModellerOperation::kHiddenLine, "not run")};
    };
    // The results finished since the last call, each the latest job of its view.
    std::vector<Finished> TakeFinished();

    // Whether the view has a job queued or running.
    bool IsBusy(std::uint64_t view) const;
    // How far the view's running job is (0-100); 0 when none runs.
    int Progress(std::uint64_t view) const;
    // Blocks until the view's latest job is finished; `keepWaiting`, asked every `tick` milliseconds with
    // the job's progress, ends the wait early by answering false (the job runs on). True when finished.
    bool Wait(std::uint64_t view, const std::function<bool(int)>& keepWaiting = {}, int tick = 50);

private:
    struct Entry {
        std::uint64_t view = 0;
        std::uint64_t ticket = 0;
        std::shared_ptr<ZVHiddenLineJob> job;
        std::shared_ptr<std::atomic<bool>> cancel;
        std::shared_ptr<std::atomic<int>> progress;
    };
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // workers: a job or the end
    std::condition_variable finished_;  // waiters: a result
    std::deque<Entry> queue_;
    std::map<std::uint64_t, Entry> running_;          // by view
    std::map<std::uint64_t, std::uint64_t> latest_;   // view -> its latest ticket
    std::vector<Finished> done_;
    std::uint64_t nextTicket_ = 1;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
