/*
 * Holds one process-wide set of standard planes and views in a private store. Build fills it, the
 * lookups take numbers from 1 and index from 0, and Release empties it. Lookups before Build or
 * after Release return null.
 */
#include "entities/planes/ZVStandardViews.h"

#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/planes/ZVPlane.h"
#include "platform/objstore/ZVStore.h"

#include <array>

namespace {

struct Standard {
    std::unique_ptr<ZVStore> store;
    std::array<ZVCPlane*, 8> cplanes{};
    std::array<ZVDispView*, 8> views{};
};

Standard& Instance() {
    static Standard s;
    return s;
}

constexpr const char* kNames[8] = {"Top", "Front", "Back", "Bottom", "Right", "Left", "Isometric", "Axonometric"};

}  // namespace

// Each plane and view holds its own plane entity on the standard view of that number.
void ZVStandardViews::Build(const std::vector<std::string>& names) {
    Standard& s = Instance();
    // Replacing the store drops the previous set, so pointers fetched before a rebuild must be
    // fetched again.
    s.store = std::make_unique<ZVStore>();
    s.store->set_undo(false);
    for (int i = 0; i < 8; ++i) {
        // The given names are used all or none: seven names still give eight English ones.
        const char* name = names.size() >= 8 ? names[static_cast<std::size_t>(i)].c_str() : kNames[i];
        auto* planeForCPlane = s.store->create<ZVPlane>(i + 1);
        auto* planeForView = s.store->create<ZVPlane>(i + 1);
        s.cplanes[i] = s.store->create<ZVCPlane>(nullptr, name, static_cast<unsigned long>(i + 1), planeForCPlane);
        s.views[i] = s.store->create<ZVDispView>(nullptr, name, static_cast<unsigned long>(i + 1), planeForView);
        // The planes had to exist before their owners could be constructed, so their parent is set
        // afterwards.
        planeForCPlane->Reparent(s.cplanes[i]);
        planeForView->Reparent(s.views[i]);
        s.cplanes[i]->initialize();
    }
}

void ZVStandardViews::Release() {
    Standard& s = Instance();
    s.cplanes.fill(nullptr);
    s.views.fill(nullptr);
    s.store.reset();
}

bool ZVStandardViews::IsBuilt() { return Instance().store != nullptr; }

ZVCPlane* ZVStandardViews::CPlane(unsigned number) {
    // The range test comes first because 0 - 1 would wrap to a huge unsigned index.
    return number >= 1 && number <= 8 ? Instance().cplanes[number - 1] : nullptr;
}

ZVDispView* ZVStandardViews::DispView(unsigned number) {
    return number >= 1 && number <= 8 ? Instance().views[number - 1] : nullptr;
}

ZVStore* ZVStandardViews::Store() { return Instance().store.get(); }
