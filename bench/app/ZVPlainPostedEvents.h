#pragma once
// The baseline the event benchmarks measure against: as many plain events posted to a receiver
// and delivered, once per iteration, with nothing done for each but counting it.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <benchmark/benchmark.h>

inline void RunPlainPostedEvents(benchmark::State& state, long count) {
    class Counter : public QObject {
    public:
        bool event(QEvent* e) override {
            if (e->type() != QEvent::User) return QObject::event(e);
            ++seen;
            return true;
        }
        long seen = 0;
    };
    Counter target;
    for (auto _ : state) {
        target.seen = 0;
        for (long i = 0; i < count; ++i) QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
        QCoreApplication::sendPostedEvents(&target, QEvent::User);
        if (target.seen != count) state.SkipWithError("an event was not delivered");
    }
    state.SetItemsProcessed(state.iterations() * count);
}
