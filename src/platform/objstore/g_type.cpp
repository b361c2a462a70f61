/*
 * Keeps one table of persistent types for the program, keyed by library and short tag, and answers
 * ancestry questions by walking base pointers. Registration enters a type and then its bases.
 * Look-up and listing read that same table, so they see only what was registered before the call.
 */
#include "platform/objstore/g_type.h"

#include "base/ZVAssert.h"

#include <map>
#include <utility>

namespace {

using Registry = std::map<std::pair<std::string, std::string>, const g_type*, std::less<>>;

// Built on the first call, so it is ready however early a type is registered.
Registry& TypeRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// A type counts as its own ancestor; types are compared by address.
bool g_type::is_a(const g_type& other) const {
    for (const g_type* t = this; t != nullptr; t = t->base_)
        if (t == &other) return true;
    return false;
}

bool g_type::is_a(std::string_view className) const {
    for (const g_type* t = this; t != nullptr; t = t->base_)
        if (className == t->className_) return true;
    return false;
}

void g_type::register_type(const g_type& type) {
    for (const g_type* t = &type; t != nullptr; t = t->base_) {
        const auto [at, added] = TypeRegistry().emplace(std::make_pair(t->library(), t->short_tag()), t);
        ZV_ASSERT(added || at->second == t, "two persistent types share one library and short tag");
        if (!added) return;  // its bases are in already
    }
}

std::vector<const g_type*> g_type::registered() {
    std::vector<const g_type*> out;
    out.reserve(TypeRegistry().size());
    for (const auto& [key, type] : TypeRegistry()) out.push_back(type);
    return out;
}

const g_type* g_type::find(std::string_view library, std::string_view shortTag) {
    auto it = TypeRegistry().find(std::make_pair(std::string(library), std::string(shortTag)));
    return it == TypeRegistry().end() ? nullptr : it->second;
}
