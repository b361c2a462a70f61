#include "platform/objstore/g_type.h"

#include "base/ZVAssert.h"

#include <map>
#include <utility>

namespace {

using Registry = std::map<std::pair<std::string, std::string>, const g_type*, std::less<>>;

Registry& TypeRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

g_type::g_type(const char* library, const char* className, const char* shortTag, const g_type* base,
               std::uint16_t version, bool isPrivate)
    : library_(library), className_(className), shortTag_(shortTag), base_(base), version_(version),
      private_(isPrivate) {
    const bool added = TypeRegistry().emplace(std::make_pair(library_, shortTag_), this).second;
    ZV_ASSERT(added, "two persistent types share one library and short tag");
}

g_type::~g_type() {
    auto it = TypeRegistry().find(std::make_pair(library_, shortTag_));
    if (it != TypeRegistry().end() && it->second == this) TypeRegistry().erase(it);
}

bool g_type::is_a(const g_type& other) const {
    for (const g_type* t = this; t != nullptr; t = t->base_)
        if (t == &other) return true;
    return false;
}

// Pointers test their targets by name on every resolution, and class names of one length often
// share their start ("ZVEntity", "ZVEntRef"): the last letter turns most of them away before the
// full comparison.
bool g_type::is_a(std::string_view className) const {
    if (className.empty()) {
        for (const g_type* t = this; t != nullptr; t = t->base_)
            if (t->className_.empty()) return true;
        return false;
    }
    const char last = className.back();
    for (const g_type* t = this; t != nullptr; t = t->base_) {
        const std::string& name = t->className_;
        if (name.size() == className.size() && name.back() == last && name == className) return true;
    }
    return false;
}

const g_type* g_type::find(std::string_view library, std::string_view shortTag) {
    auto it = TypeRegistry().find(std::make_pair(std::string(library), std::string(shortTag)));
    return it == TypeRegistry().end() ? nullptr : it->second;
}
