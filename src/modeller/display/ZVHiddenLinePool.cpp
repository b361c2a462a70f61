/*
 * Each job moves from queue_ to running_ and then to done_ under one mutex, which is released
 * while the job itself runs. Submit notes a view's newest ticket in latest_, and a worker keeps a
 * result only if its ticket still matches and its cancel flag is unset. A view has at most one
 * running job, so a newer one stays queued until the older has left running_.
 */
#include "modeller/display/ZVHiddenLinePool.h"

#include <algorithm>
#include <chrono>

int ZVHiddenLinePool::DefaultThreadCount() {
    // The count can be 0 when the machine's is unknown, and the clamp still gives 1; 4 gives 3 and
    // 16 gives 8.
    const int machine = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(machine - 1, 1, 8);
}

ZVHiddenLinePool::ZVHiddenLinePool(int threads) {
    threads = std::max(threads, 1);
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

ZVHiddenLinePool::~ZVHiddenLinePool() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so that a worker about to sleep cannot miss it.
        stopping_ = true;
        queue_.clear();
        for (auto& [view, entry] : running_) entry.cancel->store(true);
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

std::uint64_t ZVHiddenLinePool::Submit(std::uint64_t view, ZVHiddenLineJob job) {
    Entry entry;
    entry.view = view;
    entry.job = std::make_shared<ZVHiddenLineJob>(std::move(job));
    entry.cancel = std::make_shared<std::atomic<bool>>(false);
    entry.progress = std::make_shared<std::atomic<int>>(0);
    std::uint64_t ticket = 0;
    {
        std::lock_guard lock(mutex_);
        ticket = entry.ticket = nextTicket_++;
        latest_[view] = entry.ticket;
        std::erase_if(queue_, [view](const Entry& e) { return e.view == view; });
        // A running job cannot be removed here; its worker erases the entry once Run returns. With
        // ticket 1 running, submitting 2 and then 3 cancels 1, drops 2 from the queue and leaves 3
        // waiting.
        if (const auto it = running_.find(view); it != running_.end()) it->second.cancel->store(true);
        std::erase_if(done_, [view](const Finished& f) { return f.view == view; });
        queue_.push_back(std::move(entry));
    }
    wake_.notify_all();
    return ticket;
}

void ZVHiddenLinePool::Work() {
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(mutex_);
            // A view's job waits while an older one of the same view still runs (it has been told to stop).
            const auto ready = [this] {
                return std::find_if(queue_.begin(), queue_.end(),
                                    [this](const Entry& e) { return running_.count(e.view) == 0; });
            };
            wake_.wait(lock, [&] { return stopping_ || ready() != queue_.end(); });
            if (stopping_) return;
            const auto it = ready();
            entry = std::move(*it);
            queue_.erase(it);
            // The copy shares the cancel flag and the progress counter, which is how other threads
            // reach the running job.
            running_[entry.view] = entry;
        }
        auto progress = entry.progress;
        ZVModellerResult<std::vector<ZVHiddenLineSets>> lines =
            entry.job->Run(entry.cancel.get(), [progress](int percent) { progress->store(percent); });
        entry.job.reset();  // the copies go on this thread
        {
            std::lock_guard lock(mutex_);
            running_.erase(entry.view);
            const auto latest = latest_.find(entry.view);
            if (!entry.cancel->load() && latest != latest_.end() && latest->second == entry.ticket)
                done_.push_back({entry.view, entry.ticket, std::move(lines)});
        }
        finished_.notify_all();
        // Leaving running_ may have made a queued job of the same view ready.
        wake_.notify_all();
    }
}

std::vector<ZVHiddenLinePool::Finished> ZVHiddenLinePool::TakeFinished() {
    std::lock_guard lock(mutex_);
    std::vector<Finished> out;
    out.swap(done_);
    // Submit discards a view's uncollected result, so a ticket erased here is never that of a
    // newer job.
    for (const Finished& f : out) latest_.erase(f.view);
    return out;
}

bool ZVHiddenLinePool::IsBusy(std::uint64_t view) const {
    std::lock_guard lock(mutex_);
    if (running_.count(view)) return true;
    return std::any_of(queue_.begin(), queue_.end(), [view](const Entry& e) { return e.view == view; });
}

int ZVHiddenLinePool::Progress(std::uint64_t view) const {
    std::lock_guard lock(mutex_);
    const auto it = running_.find(view);
    return it == running_.end() ? 0 : it->second.progress->load();
}

bool ZVHiddenLinePool::Wait(std::uint64_t view, const std::function<bool(int)>& keepWaiting, int tick) {
    std::unique_lock lock(mutex_);
    const auto finished = [&] {
        const bool pending = running_.count(view) != 0 ||
                             std::any_of(queue_.begin(), queue_.end(), [view](const Entry& e) { return e.view == view; });
        return !pending;
    };
    while (!finished()) {
        finished_.wait_for(lock, std::chrono::milliseconds(std::max(tick, 1)));
        if (finished()) break;
        if (keepWaiting) {
            const auto it = running_.find(view);
            const int percent = it == running_.end() ? 0 : it->second.progress->load();
            // The callback runs unlocked, so it may call the pool and workers can go on meanwhile;
            // the job may end during it, hence the fresh check below.
            lock.unlock();
            const bool go_on = keepWaiting(percent);
            lock.lock();
            if (!go_on) return finished();
        }
    }
    return true;
}
