/*
 * Push and Run pass strings through waiting_ and back through spares_, with one mutex and one
 * condition variable serving both sides. A failed write sets failed_, which empties the queue and
 * frees a blocked producer. Finish must come last: once the thread has ended, nothing takes from
 * the queue.
 */
#include "platform/storage/ZVWritePipe.h"

// A limit of 0 is raised to 1, because the wait in Push needs a queue shorter than the limit.
ZVWritePipe::ZVWritePipe(ZVFile& file, std::size_t maxWaiting)
    : file_(file), maxWaiting_(maxWaiting == 0 ? 1 : maxWaiting), thread_([this] { Run(); }) {}

ZVWritePipe::~ZVWritePipe() {
    if (thread_.joinable()) (void)Finish();
}

void ZVWritePipe::Push(std::string& buffer) {
    if (buffer.empty()) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || waiting_.size() < maxWaiting_; });
    if (failed_) {
        buffer.clear();
        return;
    }
    std::string spare;
    if (!spares_.empty()) {
        spare = std::move(spares_.back());
        spares_.pop_back();
    }
    waiting_.push_back(std::move(buffer));
    buffer = std::move(spare);
    buffer.clear();
    changed_.notify_all();
}

ZVStatus ZVWritePipe::Finish() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    // Read without the lock, because join has ended the only thread that writes result_.
    return result_;
}

void ZVWritePipe::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (waiting_.empty()) return;  // closing, and all written
        std::string piece = std::move(waiting_.front());
        waiting_.pop_front();
        lock.unlock();
        // Only this thread sets failed_, so it is read here without the lock. Holding the lock
        // during the write would keep Push from queuing meanwhile.
        ZVStatus written = failed_ ? ZVStatus{} : file_.Write(piece.data(), piece.size());
        lock.lock();
        if (!written.ok() && !failed_) {
            failed_ = true;
            result_ = written;
            waiting_.clear();
        }
        piece.clear();
        if (spares_.size() < maxWaiting_) spares_.push_back(std::move(piece));
        changed_.notify_all();
    }
}
