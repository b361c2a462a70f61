/*
 * Compresses one byte stream as a series of blocks on several threads and delivers them to the
 * sink as a single raw deflate stream. The calling thread gathers input in current_; Submit queues
 * it, workers run Compress, and WriteReady passes finished blocks to the sink in the order of
 * submission. The mutex guards the queues, the done marks and the stop flag, while the history,
 * checksum, error and spare blocks belong to the calling thread, so Write, Flush and Finish must
 * not run concurrently. The first error sticks, and Finish has to come last to end the stream.
 */
#include "platform/storage/ZVParallelDeflate.h"

#include <algorithm>
#include <system_error>

#include <zlib.h>

ZVParallelDeflate::ZVParallelDeflate(int level, int strategy, Sink sink, unsigned threads)
    : level_(level), strategy_(strategy), sink_(std::move(sink)), crc_(crc32(0L, Z_NULL, 0)) {
    // hardware_concurrency may return 0, so the automatic count is held between 1 and 8: 16 cores
    // give 8 workers and 16 blocks in flight. A count given by the caller is used as it is.
    if (threads == 0) threads = std::min(std::max(std::thread::hardware_concurrency(), 1u), 8u);
    threads_ = threads;
    // Two blocks per worker keep every core busy while the sink takes the oldest one.
    maxInFlight_ = 2 * static_cast<std::size_t>(threads_);
}

// Workers complete the block they are on and leave; queued blocks are dropped and nothing more
// reaches the sink. The join must come before the jobs are destroyed, as workers hold plain
// pointers to them.
ZVParallelDeflate::~ZVParallelDeflate() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    work_.notify_all();
    for (std::thread& t : workers_) t.join();
}

// Returns the bytes accepted; fewer than n means an error has occurred or the stream is finished.
std::size_t ZVParallelDeflate::Write(const uint8_t* data, std::size_t n) {
    if (finished_ || err_ != Z_OK) return 0;
    std::size_t taken = 0;
    while (taken < n) {
        if (!current_) current_ = std::make_unique<Job>();
        // A full block goes only once more input follows, so a stream of exactly one block
        // finishes in that block.
        if (current_->in.size() == kBlockSize) {
            Submit(Z_SYNC_FLUSH);
            if (!WriteReady(false)) break;
            continue;
        }
        // Reused jobs keep their capacity, so normally only new ones allocate here.
        if (current_->in.capacity() < kBlockSize) current_->in.reserve(kBlockSize);
        std::size_t part = std::min(kBlockSize - current_->in.size(), n - taken);
        current_->in.insert(current_->in.end(), data + taken, data + taken + part);
        taken += part;
        totalIn_ += part;
    }
    return taken;
}

int ZVParallelDeflate::Flush(int flushMode) {
    if (flushMode == Z_FINISH) return Finish();
    if (finished_ || err_ != Z_OK) return err_;
    bool pending = current_ && !current_->in.empty();
    // A full flush is submitted even without input, as it must also reset the history. A sync
    // flush with nothing pending adds no block.
    if (pending || flushMode == Z_FULL_FLUSH) {
        if (!current_) current_ = std::make_unique<Job>();
        Submit(flushMode == Z_FULL_FLUSH ? Z_FULL_FLUSH : Z_SYNC_FLUSH);
    }
    WriteReady(true);
    return err_;
}

int ZVParallelDeflate::Finish() {
    if (finished_ || err_ != Z_OK) return err_;
    // Even without pending input a last block is needed, since it carries the end mark of the
    // deflate stream.
    if (!current_) current_ = std::make_unique<Job>();
    Submit(Z_FINISH);
    finished_ = true;
    WriteReady(true);
    return err_;
}

void ZVParallelDeflate::Submit(int flush) {
    std::unique_ptr<Job> job = std::move(current_);
    if (!spare_.empty()) {
        current_ = std::move(spare_.back());
        spare_.pop_back();
    }
    job->flush = flush;
    // Each block gets a copy of the input just before it as dictionary, so it can refer back
    // across the border without waiting for its predecessor. The copy must precede the update
    // below, which adds this block's own bytes.
    job->dict = history_;
    job->done = false;
    const std::vector<uint8_t>& in = job->in;
    if (flush == Z_FULL_FLUSH || flush == Z_FINISH) {
        history_.clear();
    } else if (in.size() >= kWindow) {
        history_.assign(in.end() - kWindow, in.end());
    } else {
        history_.insert(history_.end(), in.begin(), in.end());
        // With a full window and a block of 100 bytes, the oldest 100 bytes drop out.
        if (history_.size() > kWindow) history_.erase(history_.begin(), history_.end() - kWindow);
    }

    // Only a full block from Write is worth the threads; a flush waits for its block anyway.
    if (workers_.empty() && flush == Z_SYNC_FLUSH && job->in.size() == kBlockSize) StartWorkers();
    if (workers_.empty()) {
        Compress(*job);
        job->done = true;
        std::lock_guard<std::mutex> lock(mutex_);
        inFlight_.push_back(std::move(job));
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        todo_.push_back(job.get());
        inFlight_.push_back(std::move(job));
    }
    work_.notify_one();
}

// Only the front of the queue is taken, so output stays in order although workers finish out of
// order. Without `all` it waits only at the limit: with 4 threads, 7 blocks in flight return at
// once and 8 wait for the oldest.
bool ZVParallelDeflate::WriteReady(bool all) {
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (inFlight_.empty()) return err_ == Z_OK;
            if (!inFlight_.front()->done) {
                if (!all && inFlight_.size() < maxInFlight_) return true;
                done_.wait(lock, [this] { return inFlight_.front()->done; });
            }
            job = std::move(inFlight_.front());
            inFlight_.pop_front();
        }
        // Runs outside the mutex so that workers go on during a slow sink. The clearing follows
        // because WriteJob still needs the input size; it keeps the buffers' capacity for reuse.
        bool ok = err_ == Z_OK && WriteJob(*job);
        job->in.clear();
        job->out.clear();
        job->dict.clear();
        if (spare_.size() < maxInFlight_) spare_.push_back(std::move(job));
        // After a failure the rest is dropped, but every block must leave the queue first: the
        // workers still hold pointers to the ones they compress.
        if (!ok && !all) return false;
    }
}

bool ZVParallelDeflate::WriteJob(Job& job) {
    if (job.result != Z_OK) {
        err_ = job.result;
        return false;
    }
    if (!job.out.empty() && !sink_(job.out.data(), job.out.size())) {
        err_ = Z_ERRNO;
        return false;
    }
    // Joins the separate block checksums into that of the whole input, which is why the order and
    // the uncompressed length matter.
    crc_ = crc32_combine(crc_, job.crc, static_cast<z_off_t>(job.in.size()));
    return true;
}

// Threads started before a failure stay in use. With none, workers_ stays empty, Submit compresses
// directly and tries again at the next full block.
void ZVParallelDeflate::StartWorkers() {
    try {
        for (unsigned i = 0; i < threads_; ++i) workers_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the caller's thread compresses then.
    }
}

void ZVParallelDeflate::Run() {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [this] { return stop_ || !todo_.empty(); });
            if (stop_) return;
            job = todo_.front();
            todo_.pop_front();
        }
        Compress(*job);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Set under the mutex so that WriteReady cannot miss the change between its check and
            // its wait. From here on the caller may recycle the job, so it must not be touched
            // again.
            job->done = true;
        }
        done_.notify_all();
    }
}

void ZVParallelDeflate::Compress(Job& job) const {
    job.crc = crc32(crc32(0L, Z_NULL, 0), job.in.data(), static_cast<uInt>(job.in.size()));
    z_stream s{};
    // Negative window bits select raw deflate without header or trailer, so the outputs can simply
    // be joined.
    if (deflateInit2(&s, level_, Z_DEFLATED, -MAX_WBITS, 8, strategy_) != Z_OK) {
        job.result = Z_MEM_ERROR;
        return;
    }
    job.result = Z_OK;
    if (!job.dict.empty())
        job.result = deflateSetDictionary(&s, job.dict.data(), static_cast<uInt>(job.dict.size()));
    // deflateBound leaves no room for the empty stored block of a sync flush.
    job.out.resize(deflateBound(&s, static_cast<uLong>(job.in.size())) + 64);
    s.next_in = job.in.data();
    s.avail_in = static_cast<uInt>(job.in.size());
    std::size_t produced = 0;
    while (job.result == Z_OK) {
        s.next_out = job.out.data() + produced;
        s.avail_out = static_cast<uInt>(job.out.size() - produced);
        int r = deflate(&s, job.flush);
        produced = job.out.size() - s.avail_out;
        // A finishing block is complete only at Z_STREAM_END; a flush is complete once deflate
        // leaves output space unused.
        if (r == Z_STREAM_END || (r == Z_OK && job.flush != Z_FINISH && s.avail_out != 0)) break;
        if ((r != Z_OK && r != Z_BUF_ERROR) || s.avail_out != 0) {
            job.result = r == Z_OK || r == Z_BUF_ERROR ? Z_STREAM_ERROR : r;
            break;
        }
        // The output was filled exactly, so more may follow. At 1000 bytes the buffer grows to
        // 2000 and deflate continues at offset 1000.
        job.out.resize(job.out.size() * 2);
    }
    job.out.resize(produced);
    deflateEnd(&s);
}
