#pragma once
// A FIFO for a test that proves a reader never waits on one, with a guard that keeps such a test
// from hanging: should a reader ever wait in the open, a writer comes after a few seconds and goes
// again, so that the reader sees an end of file and the test fails on what it sees. The guard is
// not the assertion; Released() says whether anybody was waiting, for the test to assert.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class ZVFifoGuard {
public:
    // Makes the FIFO at `path` (which must not exist) and starts watching it.
    explicit ZVFifoGuard(std::string path)
        : path_(std::move(path)), made_(::mkfifo(path_.c_str(), 0600) == 0) {
        thread_ = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            while (!done_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) continue;
                // A writer's open that does not wait succeeds only while a reader has the FIFO open.
                if (const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                    released_ = true;
                    ::close(fd);
                }
            }
        });
    }
    ~ZVFifoGuard() {
        done_ = true;
        thread_.join();
    }
    ZVFifoGuard(const ZVFifoGuard&) = delete;
    ZVFifoGuard& operator=(const ZVFifoGuard&) = delete;

    bool Made() const { return made_; }
    bool Released() const { return released_; }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    bool made_;
    std::atomic<bool> done_{false}, released_{false};
    std::thread thread_;
};
