#pragma once
// A dimension's pointer to one of its locations. It owns the location and keeps the behaviour it
// was made with, chosen by the dimension associativity mode of that moment: in mode 2 (free
// dimensions) only ownership, so that a lost location leaves the dimension as an orphan; in modes
// 0 and 1 the dimension also depends on the location, and forgets itself when the location goes
// (ZVDimension::forget). The behaviour is stored with the pointer, so a later change of mode
// leaves existing dimensions as they were made.
#include "entities/locations/ZVLocation.h"
#include "platform/objstore/g_ptr_base.h"
#include "services/ZVWinApp.h"

class zv_dim_loc_ptr : public g_ptr<ZVLocation> {
public:
    static constexpr std::uint8_t kFree = kPtrOwning;                    // 3, mode 2
    static constexpr std::uint8_t kAttached = kPtrOwning | kPtrDepends;  // 7, modes 0 and 1

    static std::uint8_t ModeBehaviour() { return ZVWinApp::s_nDimAssociativity == 2 ? kFree : kAttached; }

    zv_dim_loc_ptr() : g_ptr<ZVLocation>(ModeBehaviour()) {}
    zv_dim_loc_ptr(const zv_dim_loc_ptr& other) : g_ptr<ZVLocation>(other) { behaviors(ModeBehaviour()); }
    zv_dim_loc_ptr& operator=(const zv_dim_loc_ptr& other) {
        g_ptr<ZVLocation>::operator=(other);
        return *this;
    }
    zv_dim_loc_ptr& operator=(ZVLocation* location) {
        set(location);
        return *this;
    }

    // Whether losing the location takes the dimension with it.
    bool Depends() const { return (behaviors() & kPtrDepends) != 0; }
};
