#pragma once
// How an entity keeps the display view it was made in: a standard view (numbers 1 to 8) by its
// number, any other view by a pointer, none as number 0 and no pointer.
#include "entities/planes/ZVDispView.h"

#include <cstdint>

inline void ZVStoreDispViewRef(ZVDispView* view, g_ptr<ZVDispView>& pointer, std::uint32_t& number) {
    if (!view) {
        pointer = nullptr;
        number = 0;
    } else if (view->GetNumber() <= 8) {
        pointer = nullptr;
        number = static_cast<std::uint32_t>(view->GetNumber());
    } else {
        pointer = view;
        number = 0;
    }
}
