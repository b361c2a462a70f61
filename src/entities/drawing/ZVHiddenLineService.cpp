// ZVHiddenLineService: queuing views' hidden-line jobs, taking their results in at idle, and waiting.
#include "entities/drawing/ZVHiddenLineService.h"

#include <vector>

#include "base/ZVBeforeExit.h"
#include "entities/drawing/ZVDrawInst.h"
#include "entities/drawing/ZVLayout.h"
#include "modeller/display/ZVHiddenLinePool.h"
#include "modeller/ZVInterruptChecker.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVProgressCtrl.h"

ZVHiddenLineService& ZVHiddenLineService::Get() {
    static ZVHiddenLineService service;
    return service;
}

ZVHiddenLineService::ZVHiddenLineService() = default;
ZVHiddenLineService::~ZVHiddenLineService() = default;

ZVHiddenLinePool& ZVHiddenLineService::Pool() {
    if (!pool_) {
        pool_ = std::make_unique<ZVHiddenLinePool>(threads_ > 0 ? threads_ : ZVHiddenLinePool::DefaultThreadCount());
        // A job still running when the program ends is inside the kernel, whose static objects
        // the exit destroys before this service: the workers stop (jobs cancelled) while main ends.
        ZVBeforeExit::Add([this] { pool_.reset(); });
    }
    return *pool_;
}

bool ZVHiddenLineService::Request(ZVDrawInst& view) {
    if (view.ReuseHiddenLines()) return view.IsHiddenLinePending();
    if (!view.IsHiddenLineQueuedForItsInputs()) {
        if (view.QueueHiddenLine(Pool()) == 0) return false;
        if (queuedHook_) queuedHook_();
    }
    computing_.insert(view.HiddenLineJobKey());
    return true;
}

void ZVHiddenLineService::MarkStale(ZVDrawInst& view) {
    if (!view.IsHiddenLineRendering() || view.molecule() == nullptr) return;
    if (stale_.insert(view.HiddenLineJobKey()).second && queuedHook_) queuedHook_();
}

void ZVHiddenLineService::RequestStale(std::vector<ZVDrawInst*>* installed) {
    const std::set<std::uint64_t> stale = std::move(stale_);
    stale_.clear();
    for (const std::uint64_t key : stale) {
        ZVDrawInst* view = ZVDrawInst::FromHiddenLineJobKey(key);
        if (view == nullptr || view->GetModelKey() == 0) continue;  // gone, or no longer shown
        // Lines still correct, or found again among those remembered, are shown again without a job.
        if (!Request(*view) && installed != nullptr) installed->push_back(view);
    }
}

int ZVHiddenLineService::RequestLayout(const ZVLayout& layout) {
    std::vector<ZVDrawInst*> views;
    layout.GetInstances(views, true);
    int computing = 0;
    for (ZVDrawInst* view : views)
        if (view != nullptr && Request(*view)) ++computing;
    return computing;
}

void ZVHiddenLineService::Forget(std::uint64_t key) {
    computing_.erase(key);
}

int ZVHiddenLineService::InstallFinished(std::vector<ZVDrawInst*>* installed) {
    RequestStale(installed);
    if (!pool_) return 0;
    const int count = ZVDrawInst::InstallFinishedHiddenLines(*pool_, installed);
    // A view that dropped an outdated result asks again; gone views and finished ones leave the list.
    for (const std::uint64_t key : std::vector<std::uint64_t>(computing_.begin(), computing_.end())) {
        ZVDrawInst* view = ZVDrawInst::FromHiddenLineJobKey(key);
        if (view == nullptr) {
            Forget(key);
            continue;
        }
        if (view->IsHiddenLinePending()) continue;
        Forget(key);
        if (view->IsHiddenLineJobOutdated()) (void)Request(*view);
    }
    return count;
}

bool ZVHiddenLineService::IsBusy() const {
    for (const std::uint64_t key : stale_)
        if (const ZVDrawInst* view = ZVDrawInst::FromHiddenLineJobKey(key); view && view->GetModelKey() != 0)
            return true;
    for (const std::uint64_t key : computing_)
        if (const ZVDrawInst* view = ZVDrawInst::FromHiddenLineJobKey(key); view && view->IsHiddenLinePending())
            return true;
    return false;
}

std::string ZVHiddenLineService::StatusText() const {
    for (const std::uint64_t key : computing_) {
        const ZVDrawInst* view = ZVDrawInst::FromHiddenLineJobKey(key);
        if (view == nullptr || !view->IsHiddenLinePending()) continue;
        const int progress = pool_ ? pool_->Progress(key) : 0;
        return "Hidden lines: " + view->GetName() + " " + std::to_string(progress) + "%";
    }
    return {};
}

bool ZVHiddenLineService::Wait(ZVDrawInst& view, const std::function<bool(int)>& keepWaiting) {
    if (stale_.erase(view.HiddenLineJobKey()) != 0) (void)Request(view);
    // A result dropped because the view changed meanwhile queues the view again: wait for that one too.
    while (view.IsHiddenLinePending()) {
        if (!Pool().Wait(view.HiddenLineJobKey(), keepWaiting)) return false;
        (void)InstallFinished();
    }
    return true;
}

bool ZVHiddenLineService::WaitAll(const ZVStore* store, const std::function<bool(int)>& keepWaiting) {
    RequestStale(nullptr);
    // A result dropped for outdated inputs queues again, so the list is walked until nothing is left.
    for (;;) {
        ZVDrawInst* next = nullptr;
        for (const std::uint64_t key : computing_) {
            ZVDrawInst* view = ZVDrawInst::FromHiddenLineJobKey(key);
            if (view && view->IsHiddenLinePending() && (store == nullptr || view->molecule() == store)) {
                next = view;
                break;
            }
        }
        if (next == nullptr) return true;
        if (!Wait(*next, keepWaiting)) return false;
    }
}

bool ZVHiddenLineService::WaitWithProgress(const ZVStore* store) {
    if (!IsBusy()) return true;
    ZVProgressCtrl progress("Hidden lines", 100);
    return WaitAll(store, [&](int percent) {
        progress.Set(static_cast<unsigned>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
        return !InterruptChecker("Hidden lines");
    });
}

bool ZVHiddenLineService::WaitWithProgress(ZVDrawInst& view) {
    if (!view.IsHiddenLinePending()) return true;
    ZVProgressCtrl progress("Hidden lines", 100);
    return Wait(view, [&](int percent) {
        progress.Set(static_cast<unsigned>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
        return !InterruptChecker("Hidden lines");
    });
}

void ZVHiddenLineService::Refresh(ZVDrawInst& view) {
    if (!view.IsHiddenLineRendering() || view.molecule() == nullptr) return;
    if (IsAttached())
        (void)Request(view);
    else
        (void)view.ComputeHiddenLine(true);
}
