/*
 * Looks up and numbers the part's groups, construction planes and display views, and measures the
 * box of what its levels display. The lookups and the choice of new numbers read lists kept in
 * ascending number order, so they can stop early, take the first gap or trust the last element.
 * Planes and views share one numbering scheme, with 1 to 8 answered by the application's standard
 * ones and the part's own starting at 9. With the SyncViewLists setting on, adding to either list
 * also puts a counterpart under the same number into the other.
 */
#include "entities/document/database/ZVDatabase.h"

#include "core/ZVCoord.h"
#include "core/ZVMatrix.h"
#include "entities/planes/ZVCPlane.h"
#include "entities/planes/ZVDispView.h"
#include "entities/structure/ZVGroup.h"
#include "entities/structure/ZVLevel.h"
#include "entities/object/detail/ZVEntityGraphics.h"
#include "entities/planes/ZVStandardViews.h"
#include "platform/objstore/ZVStore.h"
#include "services/ZVWinApp.h"

#include <algorithm>
#include <cctype>
#include <optional>

// ---- groups ----------------------------------------------------------------------------------------

ZVGroup* ZVDatabase::GetGroupByNumber(int number) const {
    if (number < 1 || number > 127) return nullptr;
    for (ZVGroup* g : groups_.elements()) {
        if (g->GetID() == number) return g;
        // The list ascends, so once a higher number turns up the wanted one cannot follow.
        if (g->GetID() > number) return nullptr;
    }
    return nullptr;
}

// Members can only join groups 1..127 (the number must be found by GetGroupByNumber), so no group
// is made above 127; groups with higher numbers in older files still load.
unsigned ZVDatabase::GetNextGroupNumber() const {
    const std::vector<ZVGroup*> groups = groups_.elements();
    if (groups.empty()) return 1;
    // Finds the lowest gap: with groups 1, 2 and 4, i climbs to 3, the 4 ends the loop and 3 is
    // returned. A repeated number leaves i as it is.
    unsigned i = 1;
    for (ZVGroup* g : groups) {
        if (g->GetID() > i) break;
        if (g->GetID() == i) ++i;
    }
    return i <= 127 ? i : 0;
}

// Ignores case when comparing; if several groups match, the one with the lowest number wins. A new
// group keeps the spelling it was given.
ZVGroup* ZVDatabase::GetGroupByName(const char* name, bool create) {
    if (!name || !*name) return nullptr;
    auto lower = [](std::string s) {
        // Going through unsigned char matters: tolower is undefined for the negative values a
        // plain char can hold.
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return s;
    };
    const std::string wanted = lower(name);
    for (ZVGroup* g : groups_.elements())
        if (lower(g->GetName()) == wanted) return g;
    if (!create || !molecule()) return nullptr;
    const unsigned n = GetNextGroupNumber();
    // Tested before creating, so a full range leaves no group behind that is in no list.
    if (n == 0) return nullptr;
    auto* g = molecule()->create<ZVGroup>(this, name, n);
    add_group(g);
    return g;
}

// ---- construction planes and display views ------------------------------------------------------------

namespace {

template <typename T>
unsigned long NextNumber(const std::vector<T*>& sorted) {
    // One past the highest number, never below 9. Gaps are not refilled: after 9 and 12 comes 13.
    return sorted.empty() ? 9 : std::max<unsigned long>(sorted.back()->GetNumber() + 1, 9);
}

}  // namespace

void ZVDatabase::AddCPlane(ZVCPlane* plane) {
    if (!plane) return;
    unsigned long n = NextNumber(cplanes_.elements());
    if (ZVWinApp::GetSetting("Misc", "SyncViewLists", false) && molecule()) {
        // The larger of the two candidates is free in both lists: with planes up to 10 and views
        // up to 12, both new objects get 13.
        n = std::max(n, NextNumber(dispviews_.elements()));
        // Calls add_dispview, not AddDispView, which would make a plane in turn and never end.
        add_dispview(molecule()->create<ZVDispView>(nullptr, plane->GetName(), n, plane->GetPlane()));
    }
    // Numbered before it is listed, because its place in the list depends on the number.
    plane->SetNumber(n);
    add_cplane(plane);
}

void ZVDatabase::AddDispView(ZVDispView* view) {
    if (!view) return;
    unsigned long n = NextNumber(dispviews_.elements());
    if (ZVWinApp::GetSetting("Misc", "SyncViewLists", false) && molecule()) {
        n = std::max(n, NextNumber(cplanes_.elements()));
        add_cplane(molecule()->create<ZVCPlane>(nullptr, view->GetName(), n, view->GetPlane()));
    }
    view->SetNumber(n);
    add_dispview(view);
}

namespace {

// The standard ones (1..8) first, then the part's own in number order; names compare exactly.
template <typename T>
T* ByName(T* (*standard)(unsigned), const std::vector<T*>& own, const char* name) {
    if (!name) return nullptr;
    // A standard one hides an own one of the same name.
    for (unsigned i = 1; i <= 8; ++i)
        if (T* t = standard(i); t && std::string(t->GetName()) == name) return t;
    for (T* t : own)
        if (std::string(t->GetName()) == name) return t;
    return nullptr;
}

template <typename T>
T* ByNumber(T* (*standard)(unsigned), const std::vector<T*>& own, unsigned number) {
    if (number == 0) return nullptr;
    if (number <= 8) return standard(number);
    for (T* t : own) {
        if (t->GetNumber() == number) return t;
        if (t->GetNumber() > number) return nullptr;
    }
    return nullptr;
}

}  // namespace

ZVCPlane* ZVDatabase::GetCPlaneByName(const char* name) const {
    return ByName(&ZVStandardViews::CPlane, cplanes_.elements(), name);
}

ZVDispView* ZVDatabase::GetDispViewByName(const char* name) const {
    return ByName(&ZVStandardViews::DispView, dispviews_.elements(), name);
}

ZVCPlane* ZVDatabase::GetCPlaneByNumber(unsigned number) const {
    return ByNumber(&ZVStandardViews::CPlane, cplanes_.elements(), number);
}

ZVDispView* ZVDatabase::GetDispView(unsigned number) const {
    return ByNumber(&ZVStandardViews::DispView, dispviews_.elements(), number);
}

// ---- extents -----------------------------------------------------------------------------------

// The box is measured in the view's axes (a point p is taken to view.Multiply(p)), its centre
// brought back with Divide; both corners keep the centre's z, as the callers expect.
bool ZVDatabase::GetModelExtents(ZVCoord& min, ZVCoord& max, const ZVMatrix* view) const {
    ZVGraphicsDB& g = zv_entity_graphics::DB();
    std::optional<ZVGMatrix> axes;
    if (view) {
        // Built from the images of the origin and the unit points, so that the matrix forms of the
        // two layers need not agree on rows and columns.
        ZVCoord o(0, 0, 0);
        view->Multiply(o);
        ZVGMatrix m;
        const ZVCoord units[3] = {ZVCoord(1, 0, 0), ZVCoord(0, 1, 0), ZVCoord(0, 0, 1)};
        for (int c = 0; c < 3; ++c) {
            ZVCoord u = units[c];
            view->Multiply(u);
            m.Set(0, c, u.x() - o.x());
            m.Set(1, c, u.y() - o.y());
            m.Set(2, c, u.z() - o.z());
        }
        m.Set(0, 3, o.x());
        m.Set(1, 3, o.y());
        m.Set(2, 3, o.z());
        axes = m;
    }
    ZVGBox box;
    for (ZVLevel* l : levels_.elements()) {
        const long key = l->GetSegmentKey(false);
        // A level with key 0 has no segment to measure.
        if (key == 0) continue;
        if (auto b = g.ExactExtents(key, axes ? &*axes : nullptr)) box.Add(*b);
    }
    // The caller's min and max stay untouched here.
    if (box.Empty()) return false;
    // Width and height stay as measured along the view's axes; only the centre is brought back.
    // Under a turned view the corners are therefore not the model-axis box.
    const double sx = box.max[0] - box.min[0], sy = box.max[1] - box.min[1];
    ZVCoord c((box.min[0] + box.max[0]) * 0.5, (box.min[1] + box.max[1]) * 0.5, (box.min[2] + box.max[2]) * 0.5);
    if (view) view->Divide(c);
    min = ZVCoord(c.x() - sx * 0.5, c.y() - sy * 0.5, c.z());
    max = ZVCoord(c.x() + sx * 0.5, c.y() + sy * 0.5, c.z());
    return true;
}
