// ZVUserMask::Filter over 1,000,000 entities on nested levels (10 top levels, each with 3 children
// with 3 children each; the entities lie on the 90 lowest levels, some with attributes of their
// own, some inheriting them from their levels), side by side in one run with a hand-written loop
// that makes the same tests on the same entities:
//   - every filter of both masks set (colours, styles, widths, pens, levels, kinds): Filter against
//     a loop that walks the same set, tests each entity against both masks' values held in local
//     variables (levels in a std::unordered_set) and builds the kept set the same way;
//   - both masks empty: Filter against a bare walk over the set;
//   - the per-entity question alone (ZVUserMask::Allows, as picks ask it) over the entities in a
//     vector, against the hand-written test, with every filter set and with empty masks (against a
//     loop that only touches each entity).
// Both sides of each pair are timed in the same iteration, one after the other; their results are
// compared before timing starts. Counters: mask_ms and hand_ms (per iteration), ratio (mask over
// hand), kept (entities that pass).
#include "app/commands/ZVMask.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"
#include "entities/object/zv_experiment.h"
#include "entities/structure/ZVLevel.h"
#include "platform/objstore/ZVStore.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kEntities = 1'000'000;
constexpr unsigned char kUnset = 255;

class BenchEntity : public zv_stored<BenchEntity, ZVEntity> {
public:
    static constexpr g_type_tag kStoredAs{"ZVBENCH", "BenchEntity", "BME", 1};
    BenchEntity() = default;
    BenchEntity(ZVBase* parent, const ZVEntityAttrib& a, int kind) : zv_stored(parent, a), kind_(kind) {}
    ZVMaskTypes GetMaskType() const override { return static_cast<ZVMaskTypes>(kind_); }

private:
    int kind_ = 0;
};

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

struct World {
    std::unique_ptr<ZVPartDoc> doc = std::make_unique<ZVPartDoc>();
    std::vector<ZVLevel*> tops, mids, leaves;
    std::vector<ZVEntity*> entities;
    zv_ptr_set<ZVEntity> set;

    World() {
        g_register_types<BenchEntity>();
        ZVStore& store = doc->GetGDoc();
        for (int t = 1; t <= 10; ++t) {
            ZVLevel* top = store.create<ZVLevel>(nullptr, "T", t, true, true, true);
            doc->GetDatabase()->AddLevel(top);
            // The top levels give what their entities inherit.
            top->SetColor(static_cast<unsigned char>(t * 5));
            top->SetStyle(static_cast<unsigned char>(1 + t % 4));
            top->SetWidth(static_cast<unsigned char>(1 + 2 * (t % 8)));
            top->SetPen(static_cast<unsigned char>(1 + t % 8));
            tops.push_back(top);
            for (int m = 1; m <= 3; ++m) {
                ZVLevel* mid = store.create<ZVLevel>(nullptr, "M", m, true, true, true);
                top->AddLevel(mid);
                mids.push_back(mid);
                for (int l = 1; l <= 3; ++l) {
                    ZVLevel* leaf = store.create<ZVLevel>(nullptr, "L", l, true, true, true);
                    mid->AddLevel(leaf);
                    leaves.push_back(leaf);
                }
            }
        }
        doc->PurgeUndo(true);
        static constexpr int kKinds[] = {1, 2, 3, 4, 5, 6, 7, 30, 9, 14};
        entities.reserve(kEntities);
        zv_experiment ex(doc.get());
        for (int i = 0; i < kEntities; ++i) {
            ZVEntityAttrib a;
            if (i % 7 != 0) {  // every seventh inherits all four from its level
                a.basic.colour = static_cast<unsigned char>((i * 13) % 64);
                a.basic.style = static_cast<unsigned char>(1 + i % 4);
                a.basic.width = static_cast<unsigned char>(1 + 2 * ((i / 3) % 8));
                a.basic.pen = static_cast<unsigned char>(1 + (i / 5) % 8);
            }
            auto* e = store.create<BenchEntity>(nullptr, a, kKinds[(i / 11) % 10]);
            leaves[static_cast<std::size_t>((i * 7) % leaves.size())]->add_entity(e);
            entities.push_back(e);
        }
        ex.accept();
        doc->PurgeUndo(true);
        for (ZVEntity* e : entities) set.insert(zv_ptr_base(e, kPtrStandard));
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// One mask's values, as a hand-written loop holds them.
struct Plain {
    std::uint32_t colour[2] = {0, 0};
    unsigned char style = 0, width = 0, pen = 0;
    std::uint64_t kinds = 0;
    std::unordered_set<const ZVLevel*> levels;
};

struct Settings {
    Plain system, user;
};

// Every filter of both masks, on the masks and in the plain form.
Settings Fill(World& w, ZVMask& system, ZVMask& user) {
    Settings s;
    const auto colours = [](ZVMask& m, Plain& p, int first, int last) {
        for (int c = first; c <= last; ++c) {
            m.AddColor(c);
            p.colour[c / 32] |= 1U << (c % 32);
        }
    };
    const auto bits = [](unsigned char& field, int first, int last) {
        for (int i = first; i <= last; ++i) field = static_cast<unsigned char>(field | (1U << i));
    };
    const auto kinds = [](ZVMask& m, Plain& p, std::initializer_list<int> list) {
        for (const int k : list) {
            m.AddEntity(static_cast<ZVMaskTypes>(k));
            p.kinds |= std::uint64_t{1} << k;
        }
    };
    colours(system, s.system, 0, 47);
    colours(user, s.user, 8, 63);
    bits(s.system.style, 0, 2);
    bits(s.user.style, 1, 3);
    bits(s.system.width, 0, 5);
    bits(s.user.width, 1, 7);
    bits(s.system.pen, 0, 5);
    bits(s.user.pen, 1, 7);
    (void)system.SetStyle(s.system.style);
    (void)user.SetStyle(s.user.style);
    system.SetWidth(s.system.width);
    user.SetWidth(s.user.width);
    system.SetPen(s.system.pen);
    user.SetPen(s.user.pen);
    for (std::size_t i = 0; i < 8; ++i) {
        system.AddLevel(w.tops[i]);
        s.system.levels.insert(w.tops[i]);
    }
    for (std::size_t i = 0; i < w.mids.size(); ++i) {
        if (i % 5 == 4) continue;
        user.AddLevel(w.mids[i]);
        s.user.levels.insert(w.mids[i]);
    }
    kinds(system, s.system, {1, 2, 3, 4, 5, 6, 7, 30});
    kinds(user, s.user, {2, 3, 5, 7, 30, 9});
    return s;
}

// The hand-written test: the values in force are found once per entity and tested against both
// masks in the same order as the masks do.
unsigned char Net(unsigned char own, unsigned char level) {
    return own != kUnset ? own : level;
}

bool LevelIn(const std::unordered_set<const ZVLevel*>& levels, const ZVLevel* l) {
    for (; l; l = l->GetParentLevel())
        if (levels.count(l)) return true;
    return false;
}

bool HandPasses(const Settings& s, const ZVEntity* e) {
    const ZVLevel* level = e->GetLevel();
    const unsigned c = Net(e->GetNetColor(), level->GetNetColor());
    const unsigned st = Net(e->GetNetStyle(), level->GetNetStyle());
    const int w = Net(e->GetNetWidth(), level->GetNetWidth());
    const unsigned p = Net(e->GetNetPen(), level->GetNetPen());
    const int k = (w - 1) / 2;
    const int kind = e->GetMaskType();
    for (const Plain* m : {&s.system, &s.user}) {
        if (c > 63 || !((m->colour[c / 32] >> (c % 32)) & 1U)) return false;
        if (st < 1 || st > 8 || !((m->style >> (st - 1)) & 1U)) return false;
        if (k > 7 || !((m->width >> k) & 1U)) return false;
        if (p < 1 || p > 8 || !((m->pen >> (p - 1)) & 1U)) return false;
        if (!LevelIn(m->levels, level)) return false;
        if (kind < 0 || kind > 63 || !((m->kinds >> kind) & 1U)) return false;
    }
    return true;
}

void HandFilter(const Settings& s, zv_ptr_set<ZVEntity>& entities) {
    zv_ptr_set<ZVEntity> kept;
    for (auto it = entities.begin(); it.valid(); ++it) {
        const zv_ptr_base element = *it;
        if (HandPasses(s, static_cast<const ZVEntity*>(element.CastToGAtom()))) kept.insert(element);
    }
    entities = kept;
}

std::vector<ZVEntity*> Members(const zv_ptr_set<ZVEntity>& set) {
    std::vector<ZVEntity*> out;
    for (auto it = set.begin(); it.valid(); ++it) out.push_back(zv_ptr_set<ZVEntity>::element(it));
    return out;
}

void Report(benchmark::State& state, double mask, double hand, std::size_t kept) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["mask_ms"] = mask / n;
    state.counters["hand_ms"] = hand / n;
    state.counters["ratio"] = mask / hand;
    state.counters["kept"] = static_cast<double>(kept);
}

void BM_FilterEveryFilter(benchmark::State& state) {
    World& w = TheWorld();
    const ZVUserMask scope;
    ZVSystemMask command;
    const Settings s = Fill(w, command, ZVUserMask::s_user_mask);
    // Both sides keep the same entities in the same order.
    zv_ptr_set<ZVEntity> a = w.set, b = w.set;
    ZVUserMask::Filter(a);
    HandFilter(s, b);
    const std::vector<ZVEntity*> kept = Members(a);
    if (kept != Members(b) || kept.empty()) {
        state.SkipWithError("the mask and the hand-written loop disagree");
        return;
    }
    double mask = 0, hand = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zv_ptr_set<ZVEntity> work = w.set;
        state.ResumeTiming();
        const auto t0 = Clock::now();
        ZVUserMask::Filter(work);
        const auto t1 = Clock::now();
        state.PauseTiming();
        zv_ptr_set<ZVEntity> work2 = w.set;
        state.ResumeTiming();
        const auto t2 = Clock::now();
        HandFilter(s, work2);
        const auto t3 = Clock::now();
        mask += Ms(t0, t1);
        hand += Ms(t2, t3);
        benchmark::DoNotOptimize(work.size() + work2.size());
    }
    Report(state, mask, hand, kept.size());
}

void BM_FilterEmptyMasks(benchmark::State& state) {
    World& w = TheWorld();
    const ZVUserMask scope;
    const ZVSystemMask command;
    zv_ptr_set<ZVEntity> work = w.set;
    double mask = 0, hand = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ZVUserMask::Filter(work);
        const auto t1 = Clock::now();
        std::size_t n = 0;
        for (auto it = work.begin(); it.valid(); ++it) {
            const zv_ptr_base element = *it;
            n += element.CastToGAtom() != nullptr;
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(n);
        mask += Ms(t0, t1);
        hand += Ms(t1, t2);
    }
    if (work.size() != w.set.size()) state.SkipWithError("empty masks dropped entities");
    Report(state, mask, hand, work.size());
}

void BM_AllowsEveryFilter(benchmark::State& state) {
    World& w = TheWorld();
    const ZVUserMask scope;
    ZVSystemMask command;
    const Settings s = Fill(w, command, ZVUserMask::s_user_mask);
    for (ZVEntity* e : w.entities)
        if (ZVUserMask::Allows(e) != HandPasses(s, e)) {
            state.SkipWithError("the mask and the hand-written test disagree");
            return;
        }
    double mask = 0, hand = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        std::size_t a = 0, b = 0;
        const auto t0 = Clock::now();
        for (const ZVEntity* e : w.entities) a += ZVUserMask::Allows(e);
        const auto t1 = Clock::now();
        for (const ZVEntity* e : w.entities) b += HandPasses(s, e);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(a + b);
        mask += Ms(t0, t1);
        hand += Ms(t1, t2);
        kept = a;
    }
    Report(state, mask, hand, kept);
}

void BM_AllowsEmptyMasks(benchmark::State& state) {
    World& w = TheWorld();
    const ZVUserMask scope;
    const ZVSystemMask command;
    double mask = 0, hand = 0;
    std::size_t kept = 0;
    for (auto _ : state) {
        std::size_t a = 0, b = 0;
        const auto t0 = Clock::now();
        for (const ZVEntity* e : w.entities) a += ZVUserMask::Allows(e);
        const auto t1 = Clock::now();
        for (const ZVEntity* e : w.entities) {
            benchmark::DoNotOptimize(e);
            b += e != nullptr;
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(a + b);
        mask += Ms(t0, t1);
        hand += Ms(t1, t2);
        kept = a;
    }
    Report(state, mask, hand, kept);
}

}  // namespace

BENCHMARK(BM_FilterEveryFilter)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilterEmptyMasks)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AllowsEveryFilter)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AllowsEmptyMasks)->Unit(benchmark::kMillisecond)->Iterations(10);
