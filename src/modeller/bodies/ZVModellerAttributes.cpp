/*
 * Keeps one table for the whole process, from a kernel shape's identity to its named values, which
 * are texts or atom links. The calls on a shape unwrap it, return early when it is null, and take
 * the table's mutex before they touch an entry. Table's own methods do not lock: they count on the
 * caller holding the mutex. An entry appears with the first value set or carried to a shape, and
 * goes when its last value is removed or when a purge finds that only the table still holds the
 * shape.
 */
#include "modeller/bodies/ZVModellerAttributes.h"

#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <map>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "modeller/detail/ZVModellerShapeAccess.h"
#include "platform/objstore/GAtom.h"
#include "platform/objstore/g_ptr_base.h"

namespace {

using Value = std::variant<std::string, g_ptr<GAtom>>;

struct Entry {
    // Holding the kernel shape keeps its address from being reused by another shape while the
    // entry lives; the purge drops entries that only the table still holds.
    Handle(TopoDS_TShape) shape;
    std::map<std::string, Value, std::less<>> values;
};

class Table {
public:
    std::mutex mutex;

    Entry* Find(const TopoDS_Shape& shape) {
        const auto it = entries_.find(shape.TShape().get());
        return it == entries_.end() ? nullptr : &it->second;
    }

    Entry& Get(const TopoDS_Shape& shape) {
        auto [it, added] = entries_.try_emplace(shape.TShape().get());
        if (added) {
            // Stored before the purge below, which reads every entry's reference count through
            // this handle. The caller's shape holds a reference too, so the count is at least 2
            // and the new entry survives.
            it->second.shape = shape.TShape();
            // Amortised: shapes made for one hidden-line run go away together after it.
            if (entries_.size() > nextPurge_) {
                Purge();
                // The first purge comes with the 257th entry. If 100 entries survive it, the limit
                // becomes 456 and the next purge waits for the 457th.
                nextPurge_ = 2 * entries_.size() + 256;
            }
        }
        return it->second;
    }

    void Erase(const TopoDS_Shape& shape) { entries_.erase(shape.TShape().get()); }

    std::size_t Count() {
        Purge();
        return entries_.size();
    }

private:
    void Purge() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.shape->GetRefCount() <= 1)
                it = entries_.erase(it);
            else
                ++it;
        }
    }

    std::unordered_map<const TopoDS_TShape*, Entry> entries_;
    std::size_t nextPurge_ = 256;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

void ZVModellerAttributes::SetString(const ZVModellerShape& shape, std::string_view name, std::string_view value) {
    const TopoDS_Shape& s = ZVModellerShapeAccess::Shape(shape);
    if (s.IsNull()) return;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    Entry& entry = table.Get(s);
    // Texts and links share the names, so a text set under the name of a link replaces the link.
    entry.values.insert_or_assign(std::string(name), Value(std::string(value)));
}

std::optional<std::string> ZVModellerAttributes::FindString(const ZVModellerShape& shape, std::string_view name) {
    const TopoDS_Shape& s = ZVModellerShapeAccess::Shape(shape);
    if (s.IsNull()) return std::nullopt;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const Entry* entry = table.Find(s);
    if (!entry) return std::nullopt;
    const auto it = entry->values.find(name);
    if (it == entry->values.end()) return std::nullopt;
    // The text is copied while the lock is held, because another thread could replace or remove it
    // afterwards.
    if (const std::string* text = std::get_if<std::string>(&it->second)) return *text;
    return std::nullopt;
}

bool ZVModellerAttributes::SetAtom(const ZVModellerShape& shape, std::string_view name, GAtom* atom) {
    const TopoDS_Shape& s = ZVModellerShapeAccess::Shape(shape);
    // Checked before Get, so a refused atom leaves no empty entry behind.
    if (s.IsNull() || !atom || !atom->molecule()) return false;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    Entry& entry = table.Get(s);
    entry.values.insert_or_assign(std::string(name), Value(g_ptr<GAtom>(atom, 2)));
    return true;
}

GAtom* ZVModellerAttributes::FindAtom(const ZVModellerShape& shape, std::string_view name) {
    const TopoDS_Shape& s = ZVModellerShapeAccess::Shape(shape);
    if (s.IsNull()) return nullptr;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const Entry* entry = table.Find(s);
    if (!entry) return nullptr;
    const auto it = entry->values.find(name);
    if (it == entry->values.end()) return nullptr;
    const g_ptr<GAtom>* link = std::get_if<g_ptr<GAtom>>(&it->second);
    return link ? link->get() : nullptr;
}

void ZVModellerAttributes::Carry(const ZVModellerShape& from, const ZVModellerShape& to) {
    const TopoDS_Shape& a = ZVModellerShapeAccess::Shape(from);
    const TopoDS_Shape& b = ZVModellerShapeAccess::Shape(to);
    // Two placements or orientations of one kernel shape already share their entry, so there is
    // nothing to carry.
    if (a.IsNull() || b.IsNull() || a.TShape() == b.TShape()) return;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    const Entry* source = table.Find(a);
    // Returning before Get keeps a bare source from making an empty entry for the target.
    if (!source || source->values.empty()) return;
    const std::map<std::string, Value, std::less<>> values = source->values;  // Get may rehash
    Entry& target = table.Get(b);
    // Names that only the target has keep their values.
    for (const auto& [name, value] : values) target.values.insert_or_assign(name, value);
}

bool ZVModellerAttributes::Remove(const ZVModellerShape& shape, std::string_view name) {
    const TopoDS_Shape& s = ZVModellerShapeAccess::Shape(shape);
    if (s.IsNull()) return false;
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    Entry* entry = table.Find(s);
    if (!entry) return false;
    const auto it = entry->values.find(name);
    if (it == entry->values.end()) return false;
    entry->values.erase(it);
    // Dropping the entry also lets go of the table's hold on the kernel shape.
    if (entry->values.empty()) table.Erase(s);
    return true;
}

std::size_t ZVModellerAttributes::ShapeCount() {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    return table.Count();
}
