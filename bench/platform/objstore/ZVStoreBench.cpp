// The store against Open CASCADE's application framework (OCAF) on the same work: create N
// objects holding one double in one transaction and commit, change every value in a second
// transaction, undo it, redo it, then stream the whole document out and back in.
// Each peer runs in a child process of its own, so that its peak memory (maximum resident set)
// is its own; the step times come back through a pipe. The OCAF run reports the ratios against
// the store's run of the same size (above 1: the store is faster or smaller).
#include "platform/objstore/ZVStore.h"
#include "platform/objstore/g_experiment.h"
#include "platform/objstore/g_stream.h"
#include "platform/objstore/zv_stored.h"

#include <BinLDrivers.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_Label.hxx>
#include <TDataStd_Real.hxx>
#include <TDocStd_Application.hxx>
#include <TDocStd_Document.hxx>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class BenchValue : public zv_stored<BenchValue, GAtom> {
public:
    static constexpr g_type_tag kStoredAs{"ZV", "BenchValue", "BVAL", 1};
    void stream(g_stream& s) override { s << value_; }
    double value() const { return value_; }
    void value(double v) {
        if (v == value_) return;
        backup();
        value_ = v;
    }

private:
    double value_ = 0;
};

enum Step { kCreate, kChange, kUndo, kRedo, kStream, kSteps };
const char* const kStepNames[kSteps] = {"create", "change", "undo", "redo", "stream"};

struct Result {
    double seconds[kSteps] = {};
    long peakKb = 0;
    bool ok = false;
};

using Clock = std::chrono::steady_clock;

template <typename F>
double Time(F&& f) {
    const auto t0 = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

Result RunStore(int n) {
    g_register_types<BenchValue>();
    Result r;
    ZVStore store;
    r.seconds[kCreate] = Time([&] {
        g_experiment t(store);
        for (int i = 0; i < n; ++i) {
            store.create<BenchValue>()->value(i);
        }
        t.accept();
        store.note_state();
    });
    r.seconds[kChange] = Time([&] {
        g_experiment t(store);
        // Like the peer's label walk: every object of the document, in order.
        for (std::uint64_t serial = 1; serial <= static_cast<std::uint64_t>(n); ++serial) {
            auto* v = static_cast<BenchValue*>(store.atom(serial));
            v->value(v->value() + 0.5);
        }
        t.accept();
        store.note_state();
    });
    auto last = [&] { return static_cast<BenchValue*>(store.atom(static_cast<std::uint64_t>(n)))->value(); };
    r.seconds[kUndo] = Time([&] { store.undo(); });
    bool restored = last() == n - 1;
    r.seconds[kRedo] = Time([&] { store.redo(); });
    restored = restored && last() == n - 0.5;
    std::size_t readCount = 0;
    r.seconds[kStream] = Time([&] {
        const std::string bytes = store.write(g_encoding::binary);
        ZVStore copy;
        auto read = copy.read(bytes);
        readCount = read.ok() ? read->size() : 0;
    });
    r.ok = restored && readCount == static_cast<std::size_t>(n);
    return r;
}

Result RunOcaf(int n) {
    Result r;
    Handle(TDocStd_Application) app = new TDocStd_Application;
    BinLDrivers::DefineFormat(app);
    Handle(TDocStd_Document) doc;
    app->NewDocument("BinLOcaf", doc);
    doc->SetUndoLimit(10);
    r.seconds[kCreate] = Time([&] {
        doc->OpenCommand();
        TDF_Label root = doc->Main();
        for (int i = 0; i < n; ++i) TDataStd_Real::Set(root.NewChild(), i);
        doc->CommitCommand();
    });
    r.seconds[kChange] = Time([&] {
        doc->OpenCommand();
        Handle(TDataStd_Real) real;
        for (TDF_ChildIterator it(doc->Main()); it.More(); it.Next())
            if (it.Value().FindAttribute(TDataStd_Real::GetID(), real)) real->Set(real->Get() + 0.5);
        doc->CommitCommand();
    });
    auto last = [&] {
        Handle(TDataStd_Real) real;
        doc->Main().FindChild(n).FindAttribute(TDataStd_Real::GetID(), real);
        return real.IsNull() ? -1.0 : real->Get();
    };
    r.seconds[kUndo] = Time([&] { doc->Undo(); });
    bool restored = last() == n - 1;
    r.seconds[kRedo] = Time([&] { doc->Redo(); });
    restored = restored && last() == n - 0.5;
    bool streamed = false;
    r.seconds[kStream] = Time([&] {
        std::stringstream bytes;
        if (app->SaveAs(doc, bytes) != PCDM_SS_OK) return;
        Handle(TDocStd_Document) copy;
        streamed = app->Open(bytes, copy) == PCDM_RS_OK && copy->Main().NbChildren() == n;
        if (!copy.IsNull()) app->Close(copy);
    });
    r.ok = restored && streamed;
    return r;
}

// Runs one peer in a child process and measures the child's peak memory.
Result InChild(Result (*run)(int), int n) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Result r = run(n);
        const ssize_t written = write(fds[1], &r, sizeof r);
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    Result r;
    const bool got = read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    r.peakKb = usage.ru_maxrss;
    return r;
}

std::map<int, Result>& StoreResults() {
    static std::map<int, Result> results;
    return results;
}

void Report(benchmark::State& state, const Result& r) {
    double total = 0;
    for (int s = 0; s < kSteps; ++s) {
        state.counters[std::string(kStepNames[s]) + "_ms"] = r.seconds[s] * 1e3;
        total += r.seconds[s];
    }
    state.counters["peak_MB"] = static_cast<double>(r.peakKb) / 1024.0;
    state.SetIterationTime(total);
    if (!r.ok) state.SkipWithError("the run did not reproduce the expected values");
}

void BM_Store(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Result r = InChild(&RunStore, n);
        StoreResults()[n] = r;
        Report(state, r);
    }
}

void BM_Ocaf(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const Result r = InChild(&RunOcaf, n);
        Report(state, r);
        auto ours = StoreResults().find(n);
        if (ours == StoreResults().end() || !ours->second.ok) continue;
        // How many times the store beats OCAF on each step, and on peak memory.
        for (int s = 0; s < kSteps; ++s)
            state.counters[std::string("x_") + kStepNames[s]] = r.seconds[s] / ours->second.seconds[s];
        state.counters["x_peak"] = static_cast<double>(r.peakKb) / static_cast<double>(ours->second.peakKb);
    }
}

}  // namespace

BENCHMARK(BM_Store)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ocaf)->Arg(100000)->Arg(1000000)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
