/*
 * Keeps one process-wide table from fixed names to ordered lists of module functions, and runs
 * those lists. The table exists only between RegisterCallbacks and DeregisterCallbacks; outside
 * that span FindList, the lookup behind joining, leaving and calling, finds nothing, so joins fail
 * and calls do nothing. Both call paths run over a copy of the list, in list order.
 */
#include "services/ZVCallbackLists.h"

#include <algorithm>
#include <map>
#include <optional>

namespace {

std::optional<std::map<std::string, ZVXCallbackList>>& Lists() {
    static std::optional<std::map<std::string, ZVXCallbackList>> lists;
    return lists;
}

// Looks up with find, not operator[], so an unknown name does not create a list. The pointer stays
// good until DeregisterCallbacks, as map entries do not move.
ZVXCallbackList* FindList(const std::string& name) {
    auto& lists = Lists();
    if (!lists) return nullptr;
    const auto it = lists->find(name);
    return it == lists->end() ? nullptr : &it->second;
}

}  // namespace

// CallRefOverlay uses the enum value as an index here, so the first 17 names must keep the order
// of RefOverlay: CopyEntity is 7 and names[7] is "rf_copy_entity".
const std::vector<std::string>& ZVCallbackLists::Names() {
    static const std::vector<std::string> names = {
        "rf_boxmove",
        "rf_break_divide",
        "rf_break_double",
        "rf_break_entity",
        "rf_break_plane",
        "rf_break_position",
        "rf_change_attrib",
        "rf_copy_entity",
        "rf_delete",
        "rf_delete_plane",
        "rf_move",
        "rf_trim_divide",
        "rf_trim_double",
        "rf_trim_entity",
        "rf_trim_plane",
        "rf_trim_position",
        "rf_verify_entity",
        "ovl_mdi_activate",
        "ovl_mdi_deactivate",
        "ovl_note_state",
        "ovl_file_backup",
        "ovl_part_close",
        "ovl_part_loaded",
        "ovl_part_postsave",
        "ovl_part_presave",
        "ovl_part_presave_ex",
        "ovl_print",
        "ovl_purge_undo",
        "ovl_undo_redo",
    };
    return names;
}

void ZVCallbackLists::RegisterCallbacks() {
    auto& lists = Lists();
    // Returning here keeps the functions that have already joined.
    if (lists) return;
    lists.emplace();
    // The subscript alone creates the empty list under that name.
    for (const std::string& name : Names()) (*lists)[name];
}

void ZVCallbackLists::DeregisterCallbacks() {
    Lists().reset();
}

bool ZVCallbackLists::Registered() {
    return Lists().has_value();
}

bool ZVCallbackLists::Add(const std::string& list, ZVXCallback function) {
    ZVXCallbackList* l = FindList(list);
    if (l == nullptr) return false;
    if ((function.flags & ZVXCallback::kFirst) != 0) {
        // Of two kFirst functions the later one runs first: A then B gives B, A.
        l->insert(l->begin(), std::move(function));
    } else {
        l->push_back(std::move(function));
    }
    return true;
}

bool ZVCallbackLists::Remove(const std::string& list, const std::string& functionName) {
    ZVXCallbackList* l = FindList(list);
    if (l == nullptr) return false;
    const auto end =
        std::remove_if(l->begin(), l->end(), [&](const ZVXCallback& f) { return f.name == functionName; });
    // Taken before the erase, which invalidates these iterators.
    const bool removed = end != l->end();
    l->erase(end, l->end());
    return removed;
}

const ZVXCallbackList* ZVCallbackLists::Find(const std::string& list) {
    return FindList(list);
}

void ZVCallbackLists::CallCallbackList(const std::string& list, const ZVCallbackEvent& event) {
    const ZVXCallbackList* l = FindList(list);
    if (l == nullptr) return;
    // A copy: a function may make its module join or leave the list while it runs.
    const ZVXCallbackList entries = *l;
    // A function removed during this pass is still called in it; one added waits for the next
    // call.
    for (const ZVXCallback& f : entries) {
        if ((f.flags & ZVXCallback::kPlaceholder) == 0 && f.onEvent) f.onEvent(event);
    }
}

void ZVCallbackLists::CallRefOverlay(RefOverlay which, ZVPartDoc* doc, const std::vector<ZVCopious*>& records,
                                     ZVRefOverlayValues& values) {
    const int index = int(which);
    // VerifyEntity is the last overlay, 16; index 17 would already reach "ovl_mdi_activate".
    if (index < 0 || index > int(RefOverlay::VerifyEntity) || records.empty()) return;
    const ZVXCallbackList* l = FindList(Names()[std::size_t(index)]);
    if (l == nullptr || l->empty()) return;
    const ZVXCallbackList entries = *l;
    for (const ZVXCallback& f : entries) {
        if ((f.flags & ZVXCallback::kPlaceholder) != 0 || !f.onOverlay) continue;
        // The same values go to each function in turn, so a later one sees what the earlier ones
        // changed.
        f.onOverlay(doc, records, values);
        if (which == RefOverlay::CopyEntity && values.hasCopyLists) {
            // Cut inside the loop so that the next function already gets lists of equal length: 5
            // and 3 entries become 3 and 3.
            const std::size_t n = std::min(values.copyList1.size(), values.copyList2.size());
            values.copyList1.resize(n);
            values.copyList2.resize(n);
        }
    }
}
