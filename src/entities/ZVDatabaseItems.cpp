/*
 * Looks up and numbers a part's groups, construction planes and display views. Groups take the
 * lowest free number from 1 to 127, while planes and views continue after the highest in use, from
 * 9 upwards, because 1 to 8 are answered by ZVStandardViews. The searches by number stop early and
 * NextNumber reads only the last element, so the lists must stay in rising order of number.
 */
#include "entities/ZVDatabase.h"

#include "core/ZVCoord.h"
#include "entities/ZVCPlane.h"
#include "entities/ZVDispView.h"
#include "entities/ZVGroup.h"
#include "entities/ZVStandardViews.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cctype>

// ---- groups ----------------------------------------------------------------------------------------

ZVGroup* ZVDatabase::GetGroupByNumber(int number) const {
    // Numbers outside 1 to 127 are not searched for, even if a group with such a number is in the
    // list.
    if (number < 1 || number > 127) return nullptr;
    for (ZVGroup* g : groups_.elements()) {
        if (g->GetID() == number) return g;
        if (g->GetID() > number) return nullptr;
    }
    return nullptr;
}

// Members can only join groups 1..127 (the number must be found by GetGroupByNumber), so no group
// is made above 127; groups with higher numbers in older files still load.
unsigned ZVDatabase::GetNextGroupNumber() const {
    const std::vector<ZVGroup*> groups = groups_.elements();
    if (groups.empty()) return 1;
    // Walks the sorted groups until a gap appears: with 1, 2 and 4, i rises to 3 and the 4 ends
    // the loop, so 3 is returned. With 1 to 127 all taken, i reaches 128 and the result is 0,
    // meaning none is free.
    unsigned i = 1;
    for (ZVGroup* g : groups) {
        if (g->GetID() > i) break;
        if (g->GetID() == i) ++i;
    }
    return i <= 127 ? i : 0;
}

// Names are compared without regard to case, and an existing group is returned before a new one is
// considered. Null comes back for an empty name, for no match when create is false, and when there
// is no molecule to create in or no free number.
ZVGroup* ZVDatabase::GetGroupByName(const char* name, bool create) {
    if (!name || !*name) return nullptr;
    auto lower = [](std::string s) {
        // The unsigned char parameter matters: std::tolower is undefined for negative values other
        // than EOF, which a signed char above 127 would give.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(name);
    for (ZVGroup* g : groups_.elements())
        if (lower(g->GetName()) == wanted) return g;
    if (!create || !molecule()) return nullptr;
    const unsigned n = GetNextGroupNumber();
    if (n == 0) return nullptr;
    auto* g = molecule()->create<ZVGroup>(this, name, n);
    add_group(g);
    return g;
}

// ---- construction planes and display views ------------------------------------------------------------

namespace {

// An empty list gives 9, a last number of 12 gives 13, and a last number below 8 is still raised
// to 9 to keep clear of the standard ones.
template <typename T>
unsigned long NextNumber(const std::vector<T*>& sorted) {
    return sorted.empty() ? 9 : std::max<unsigned long>(sorted.back()->GetNumber() + 1, 9);
}

}  // namespace

void ZVDatabase::AddCPlane(ZVCPlane* plane) {
    if (!plane) return;
    unsigned long n = NextNumber(cplanes_.elements());
    if (ZVWinApp::GetSetting("Misc", "SyncViewLists", false) && molecule()) {
        // With the lists in step, both objects need one number free in each list: planes up to 10
        // and views up to 14 offer 11 and 15, so 15 is taken. The new view shares the plane's name
        // and plane entity.
        n = std::max(n, NextNumber(dispviews_.elements()));
        add_dispview(molecule()->create<ZVDispView>(nullptr, plane->GetName(), n, plane->GetPlane()));
    }
    plane->SetNumber(n);
    add_cplane(plane);
}

void ZVDatabase::AddDispView(ZVDispView* view) {
    if (!view) return;
    unsigned long n = NextNumber(dispviews_.elements());
    if (ZVWinApp::GetSetting("Misc", "SyncViewLists", false) && molecule()) {
        n = std::max(n, NextNumber(cplanes_.elements()));
        // The companion goes in through add_cplane and not AddCPlane, which would create another
        // view in turn.
        add_cplane(molecule()->create<ZVCPlane>(nullptr, view->GetName(), n, view->GetPlane()));
    }
    view->SetNumber(n);
    add_dispview(view);
}

ZVCPlane* ZVDatabase::GetCPlaneByName(const char* name) const {
    if (!name) return nullptr;
    // The standard planes are tried first, so one of them hides a part's plane of the same name.
    // Unlike group names, these must match in case.
    for (unsigned i = 1; i <= 8; ++i)
        if (ZVCPlane* c = ZVStandardViews::CPlane(i); c && std::string(c->GetName()) == name) return c;
    for (ZVCPlane* c : cplanes_.elements())
        if (std::string(c->GetName()) == name) return c;
    return nullptr;
}

ZVDispView* ZVDatabase::GetDispViewByName(const char* name) const {
    if (!name) return nullptr;
    for (unsigned i = 1; i <= 8; ++i)
        if (ZVDispView* v = ZVStandardViews::DispView(i); v && std::string(v->GetName()) == name) return v;
    for (ZVDispView* v : dispviews_.elements())
        if (std::string(v->GetName()) == name) return v;
    return nullptr;
}

ZVCPlane* ZVDatabase::GetCPlaneByNumber(unsigned number) const {
    // 0 marks an unnumbered plane, so it finds nothing.
    if (number == 0) return nullptr;
    if (number <= 8) return ZVStandardViews::CPlane(number);
    for (ZVCPlane* c : cplanes_.elements()) {
        if (c->GetNumber() == number) return c;
        if (c->GetNumber() > number) return nullptr;
    }
    return nullptr;
}

ZVDispView* ZVDatabase::GetDispView(unsigned number) const {
    if (number == 0) return nullptr;
    if (number <= 8) return ZVStandardViews::DispView(number);
    for (ZVDispView* v : dispviews_.elements()) {
        if (v->GetNumber() == number) return v;
        if (v->GetNumber() > number) return nullptr;
    }
    return nullptr;
}

// ---- extents -----------------------------------------------------------------------------------

// Measuring the levels' display waits for the display layer's exact extents; until then a part
// whose levels have no display segments answers as the documented empty case.
bool ZVDatabase::GetModelExtents(ZVCoord&, ZVCoord&, const ZVMatrix*) const { return false; }
