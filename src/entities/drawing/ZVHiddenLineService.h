#pragma once
// The application's hidden-line computations: one pool of worker threads for the drawing views of every
// open part. A view asks with the cache allowed (results still correct stay and nothing runs); otherwise
// its job is queued and the view shows its previous results with the computing border until the thread
// that owns the views takes the finished results in at idle. Whatever needs a view's lines as they are
// now (a save, a picture, modelize, burst, a pick on the lines) waits for its job first.
//
// User-interface thread only; the pool's workers never see this object.
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ZVDrawInst;
class ZVHiddenLinePool;
class ZVLayout;
class ZVStore;

class ZVHiddenLineService {
public:
    // The application's one service.
    static ZVHiddenLineService& Get();

    ZVHiddenLineService();
    ~ZVHiddenLineService();
    ZVHiddenLineService(const ZVHiddenLineService&) = delete;
    ZVHiddenLineService& operator=(const ZVHiddenLineService&) = delete;

    // The pool, started at the first job (a fixed thread count for tests; 0: the machine's default).
    ZVHiddenLinePool& Pool();
    void SetThreadCount(int threads) { threads_ = threads; }
    // Called each time a job is queued, so that whoever runs the idle processing looks again soon
    // (the frame starts a timer; results need no event of their own to be taken in).
    void SetQueuedHook(std::function<void()> hook) { queuedHook_ = std::move(hook); }

    // Brings the view's hidden lines up to date without waiting: results that are still correct stay,
    // a job already queued for what the view shows now stays, else the view's job is queued. True when
    // the view is computing afterwards.
    bool Request(ZVDrawInst& view);
    // The view's model changed: it is asked (Request) once the change is over, at the next idle
    // processing or wait, however many of its entities changed.
    void MarkStale(ZVDrawInst& view);
    // Request for every view of the sheet, nested sheets' too; how many are computing.
    int RequestLayout(const ZVLayout& layout);

    // At idle: asks the views marked stale, then takes every finished job into its view (a result for
    // what a view no longer shows is dropped and asked again). Returns how many views took results
    // from jobs; `installed` gets them, and the stale views that needed no job.
    int InstallFinished(std::vector<ZVDrawInst*>* installed = nullptr);
    // Whether any view is still computing.
    bool IsBusy() const;
    // "Hidden lines: <view> n%" for the first view still computing; empty when none is.
    std::string StatusText() const;

    // Waits for the view's job and takes it in (and for the next one, when the view changed meanwhile). `keepWaiting`, asked about every 50 ms with the job's
    // progress, gives up the wait by answering false (the job runs on and is taken in later). True
    // when the view holds no job afterwards.
    bool Wait(ZVDrawInst& view, const std::function<bool(int)>& keepWaiting = {});
    // The same for every computing view of a store (null: of every store).
    bool WaitAll(const ZVStore* store, const std::function<bool(int)>& keepWaiting = {});
    // WaitAll with a progress bar, given up by the user's Escape.
    bool WaitWithProgress(const ZVStore* store);
    bool WaitWithProgress(ZVDrawInst& view);

    // Whether a frame takes results in at idle; without one, views compute on the spot.
    bool IsAttached() const { return static_cast<bool>(queuedHook_); }
    // A view's display asks: queued while a frame is attached, else computed on the spot. Nothing for a
    // view outside hidden-line rendering or outside a store.
    void Refresh(ZVDrawInst& view);

private:
    void Forget(std::uint64_t key);
    // Requests every view marked stale; those that need no job go to `installed` to be shown again.
    void RequestStale(std::vector<ZVDrawInst*>* installed);

    int threads_ = 0;
    std::unique_ptr<ZVHiddenLinePool> pool_;
    std::function<void()> queuedHook_;
    std::set<std::uint64_t> computing_;  // job keys of views that queued
    std::set<std::uint64_t> stale_;      // job keys of views whose model changed
};
