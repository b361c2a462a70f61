/*
 * Holds two process-wide tolerances in atomics; the setters replace a value only after checking
 * it.
 */
#include "core/ZVModellerTolerance.h"

#include <atomic>
#include <cmath>

namespace {
// Each value stands alone and publishes no other data, so relaxed ordering is enough.
std::atomic<double> g_resabs{1e-6};
std::atomic<double> g_resfit{1e-3};

// NaN already fails the comparison with zero; isfinite refuses infinity.
bool Usable(double v) {
    return v > 0.0 && std::isfinite(v);
}
}  // namespace

double ZVModellerTolerance::SPAresabs() {
    return g_resabs.load(std::memory_order_relaxed);
}
double ZVModellerTolerance::SPAresfit() {
    return g_resfit.load(std::memory_order_relaxed);
}

bool ZVModellerTolerance::SetCoincidenceTolerance(double value) {
    if (!Usable(value)) return false;
    g_resabs.store(value, std::memory_order_relaxed);
    return true;
}

bool ZVModellerTolerance::SetFitTolerance(double value) {
    if (!Usable(value)) return false;
    g_resfit.store(value, std::memory_order_relaxed);
    return true;
}
