// The faceter's retry schedule, driven by a table of forced results: the flag words each kind of
// failure is tried with, in order, and the options put back afterwards.
#include "modeller/facet/FacetSchedule.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A try is written as its flag word, "R" for the re-rooted plane.
struct Recorder : FacetTrace {
    std::vector<std::string> tries;
    int fallback = -1;
    void OnTry(int flags, bool rerooted, int) override {
        tries.push_back(rerooted ? "R" : std::to_string(flags));
    }
    void OnFallback(int result) override { fallback = result; }
};

std::vector<std::string> Words(std::initializer_list<const char*> w) {
    return {w.begin(), w.end()};
}

}  // namespace

TEST(FacetSchedule, EachFailureIsRetriedWithItsFlagWordsInOrder) {
    struct Case {
        const char* what;
        int firstResult;                   // of the plain try, and of every later try ...
        std::map<std::string, int> found;  // ... until one of these gives another result
        bool planar, seamed;
        std::vector<std::string> want;
        int result;
    };
    const auto threes = Words({"0", "2", "6", "14", "64", "512", "1024", "2048", "4096", "8192"});
    const Case cases[] = {
        {"a success", 0, {}, false, false, Words({"0"}), 0},
        {"a face that keeps failing with 3", 3, {}, false, false, threes, 3},
        {"a planar face failing with 3",
         3,
         {},
         true,
         false,
         Words({"0", "R", "2", "6", "14", "64", "512", "1024", "2048", "4096", "8192"}),
         3},
        {"a planar face the re-rooted plane mends", 3, {{"R", 0}}, true, false, Words({"0", "R"}), 0},
        {"a seamed face failing with 3",
         3,
         {},
         false,
         true,
         Words({"0", "256", "2", "6", "14", "64", "512", "1024", "2048", "4096", "8192"}),
         3},
        {"3 mended by 6", 3, {{"6", 0}}, false, false, Words({"0", "2", "6"}), 0},
        {"4 mended by 1", 4, {{"1", 0}}, false, false, Words({"0", "1"}), 0},
        {"a face that keeps failing with 4", 4, {}, false, false, Words({"0", "1", "32", "128", "8192"}), 4},
        {"4 turning into 3 under 32",
         4,
         {{"32", 3}},
         false,
         false,
         Words({"0", "1", "32", "512", "1024", "2048", "4096", "8192"}),
         3},
        {"no output", 6, {}, false, false, Words({"0", "16"}), 6},
        {"no output mended by 16", 6, {{"16", 0}}, false, false, Words({"0", "16"}), 0},
        {"a boundary check failure", 1, {}, false, false, Words({"0"}), 1},
        {"a folded mesh", 7, {}, false, true, Words({"0"}), 7},
    };
    for (const Case& c : cases) {
        FacetOptions options;
        InitFacetOptions(options);
        SetFacetSurfaceTolerance(options, 0.02);
        SetFacetMaxEdgeLength(options, 5);
        const FacetOptions before = options;
        std::vector<double> seenReserved;
        int latest = c.firstResult;
        Recorder trace;
        const FacetTryFunction tryOnce = [&](FacetOptions& o, bool rerooted) {
            seenReserved.push_back(o.reservedSq);
            // Every try spoils what a try may change.
            o.surfaceTolSq = 0, o.gridMode = 1, o.sagittaFactor = 7, o.maxEdgeSq = 3, o.cosFacetTol = 0.5;
            o.reservedSq += 1;
            const std::string key = rerooted ? "R" : std::to_string(o.flags);
            const auto found = c.found.find(key);
            if (found != c.found.end()) latest = found->second;
            return FacetTryReport{latest, c.planar, c.seamed};
        };
        EXPECT_EQ(RunFacetSchedule(options, tryOnce, &trace), c.result) << c.what;
        EXPECT_EQ(trace.tries, c.want) << c.what;
        EXPECT_EQ(trace.fallback, c.result == 0 ? -1 : c.result) << c.what;
        EXPECT_EQ(options.flags, 0) << c.what;
        EXPECT_EQ(options.surfaceTolSq, before.surfaceTolSq) << c.what;
        EXPECT_EQ(options.maxEdgeSq, before.maxEdgeSq) << c.what;
        EXPECT_EQ(options.sagittaFactor, before.sagittaFactor) << c.what;
        EXPECT_EQ(options.gridMode, before.gridMode) << c.what;
        EXPECT_EQ(options.cosFacetTol, before.cosFacetTol) << c.what;
        EXPECT_EQ(options.reservedSq, before.reservedSq) << c.what;
        // Between 512, 1024, 2048 and 4096 only the flag word is cleared: each sees the last one's changes.
        // Every other try starts from the caller's options.
        ASSERT_EQ(seenReserved.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < c.want.size(); ++i) {
            if (c.want[i] == "1024" || c.want[i] == "2048" || c.want[i] == "4096" ||
                (c.want[i] == "8192" && c.want[i - 1] == "4096"))
                EXPECT_EQ(seenReserved[i], seenReserved[i - 1] + 1) << c.what << " at " << c.want[i];
            else
                EXPECT_EQ(seenReserved[i], before.reservedSq) << c.what << " at " << c.want[i];
        }
    }
}

// Without a trace the schedule still runs and restores.
TEST(FacetSchedule, RunsWithoutATrace) {
    FacetOptions options;
    int tries = 0;
    EXPECT_EQ(RunFacetSchedule(
                  options,
                  [&](FacetOptions&, bool) {
                      return FacetTryReport{++tries < 3 ? 3 : 0, false, false};
                  },
                  nullptr),
              0);
    EXPECT_EQ(tries, 3);
}
