/*
 * Keeps the macro variables and routes each access by the first character of the name: "%" goes to
 * the document's store, "@" to the system variables, and anything else to one process-wide map of
 * globals. By-name reads look a variable up and never make one; by-name writes fetch it through
 * GetVariable, which creates a missing one of the kind being written. Globals are made in
 * CreateGlobal, which adds the "$" or "$$" mark. A small cache of raw pointers sits in front of
 * the map, so a change to the map's set of variables has to empty that cache too.
 */
#include "entities/variables/ZVMLVars.h"

#include "entities/variables/ZVMLArrayVar.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLDoubleVar.h"
#include "entities/variables/ZVMLDrawInstVar.h"
#include "entities/variables/ZVMLEntityVar.h"
#include "entities/variables/ZVMLIntArrayVar.h"
#include "entities/variables/ZVMLIntVar.h"
#include "entities/variables/ZVMLLayoutVar.h"
#include "entities/variables/ZVMLLevelVar.h"
#include "entities/variables/ZVMLLocationVar.h"
#include "entities/variables/ZVMLStringArrayVar.h"
#include "entities/variables/ZVMLStringListVar.h"
#include "entities/variables/ZVMLStringVar.h"
#include "entities/object/ZVDocumentContext.h"
#include "entities/variables/ZVPartVariables.h"
#include "entities/variables/ZVMLSystemVars.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>

namespace {
using GlobalMap = std::map<std::string, std::unique_ptr<ZVMLVar>>;

// The map owns the variables and is keyed by the stored name, marks included. Being a local
// static, it is built on first use.
GlobalMap& Globals() {
    static GlobalMap map;
    return map;
}

// The global variables found last, by a hash of their names: a macro reads and sets the same few
// names statement after statement. Emptied whenever a global variable is made, replaced or goes,
// so that an entry never outlives its variable.
class FoundGlobals {
public:
    // Answers from the slot when it holds this very name, else from the map, and then takes the
    // slot over. A miss is not remembered, so a variable created later is found without further
    // care. The name must not be empty, because SlotOf reads its first and last characters.
    ZVMLVar* Find(const std::string& name) {
        Slot& slot = slots_[SlotOf(name)];
        if (slot.var && slot.name == name) return slot.var;
        const auto it = Globals().find(name);
        if (it == Globals().end()) return nullptr;
        slot.name = name;
        slot.var = it->second.get();
        return slot.var;
    }
    // Clearing the pointers is enough, as a slot with a null pointer never matches whatever name
    // it still holds. The generation moves on with each call, even when no slot was in use.
    void Forget() {
        for (Slot& slot : slots_) slot.var = nullptr;
        ++generation_;
    }
    std::uint64_t Generation() const { return generation_; }

private:
    static constexpr std::size_t kSlots = 16;
    // Mixes length, first and last character: "x" gives 1*7 + 120*3 + 120 = 487, slot 7. Names
    // such as "x1a" and "x2a" share a slot and push each other out, which is why Find compares the
    // whole name.
    static std::size_t SlotOf(const std::string& name) {
        const auto c = [&](std::size_t i) { return static_cast<unsigned char>(name[i]); };
        return (name.size() * 7 + c(0) * 3 + c(name.size() - 1)) % kSlots;
    }
    struct Slot {
        std::string name;
        ZVMLVar* var = nullptr;
    };
    Slot slots_[kSlots];
    std::uint64_t generation_ = 1;
};

FoundGlobals& Found() {
    static FoundGlobals found;
    return found;
}

// How a global name is marked by its kind.
enum class Marks { kNone, kText, kList };

// Makes a global through `make`, which receives the name with its mark, and hands back a pointer
// the map goes on owning. On any failure `out` is null. The existence test uses the name as given:
// "$x" made twice answers 35, while a second text "x" replaces "$x" and destroys the earlier
// object, so pointers to that one end there.
int CreateGlobal(const std::string& name, Marks marks, ZVMLVar*& out,
                 const std::function<std::unique_ptr<ZVMLVar>(const std::string&)>& make) {
    out = nullptr;
    if (name.empty()) return kZVMLEmptyName;
    // A leading "$" marks text or a list, so a number, handle or numeric array may not carry it.
    if (name[0] == '@' || (marks == Marks::kNone && name[0] == '$')) return kZVMLBadName;
    GlobalMap& map = Globals();
    // The caller's name, before any mark: creating the text "x" twice finds no "x" and replaces "$x".
    const GlobalMap::iterator at = map.lower_bound(name);
    if (at != map.end() && at->first == name) return kZVMLExists;
    std::string stored = name;
    if (marks == Marks::kText) {
        if (name == "$") return kZVMLBadName;
        if (name[0] != '$') stored.insert(0, 1, '$');
    } else if (marks == Marks::kList) {
        // A name of marks alone would leave nothing to tell the variable by.
        if (name == "$" || name == "$$") return kZVMLBadName;
        // Fills the mark up to two signs: "x" and "$x" both become "$$x", and "$$x" stays as it
        // is.
        if (name.rfind("$$", 0) != 0) stored.insert(0, name[0] == '$' ? "$" : "$$");
    }
    try {
        // The object is made before the map is touched, so running out of memory here leaves no
        // entry with a null variable behind.
        std::unique_ptr<ZVMLVar> var = make(stored);
        Found().Forget();  // the slot below may hold a variable that goes now
        // An unmarked name goes where the look above found it had no place yet.
        std::unique_ptr<ZVMLVar>& slot = stored == name ? map.emplace_hint(at, stored, nullptr)->second : map[stored];
        // Assigning destroys a variable that was already stored under the marked name.
        slot = std::move(var);
        out = slot.get();
    } catch (const std::bad_alloc&) {
        return kZVMLBadIndices;
    }
    return kZVMLDone;
}

// The store that serves "%" names: the part being edited in context, else the document's own.
ZVPartVariables* Vars(ZVDocumentContext* doc) {
    // `doc` must not be null; the callers test it first and answer 30 or take the global path.
    return &doc->GetVariables(true);
}

bool IsDocName(const std::string& name) { return !name.empty() && name[0] == '%'; }
bool IsSystemName(const std::string& name) { return !name.empty() && name[0] == '@'; }

// One-index access of a typed array: `V` the array class, `T` its element type.
template <typename V, typename T>
int ArrayElement(ZVMLVar* var, int index, T& value, bool set) {
    // The cast is to the exact element kind: a double read of an int array answers 41 and is not
    // converted. A null `var` ends here as well.
    auto* array = dynamic_cast<V*>(var);
    if (!array) return kZVMLWrongKind;
    // A negative index cannot go on to the unsigned parameter, where -1 would become 4294967295.
    // It answers 70 for a one-dimensional array and 41 for one with another number of dimensions.
    if (index < 0) return array->GetNumDims() != 1 ? kZVMLWrongKind : kZVMLOutOfRange;
    return set ? array->SetValue(static_cast<unsigned>(index), value)
               : array->GetValue(static_cast<unsigned>(index), value);
}
}  // namespace

// The number and handle forms pass Marks::kNone, so a global name starting with "@" or "$" answers
// 73. A "%" name goes to the document's store before any of these checks.
int ZVMLVars::AddVariable(const std::string& name, int value, ZVMLVar*& var, ZVDocumentContext* doc) {
    var = nullptr;
    if (IsDocName(name)) return doc ? Vars(doc)->AddVariable(name, value, var) : kZVMLNoDocument;
    return CreateGlobal(name, Marks::kNone, var, [&](const std::string& n) {
        return std::make_unique<ZVMLIntVar>(n, value);
    });
}

int ZVMLVars::AddVariable(const std::string& name, double value, ZVMLVar*& var, ZVDocumentContext* doc) {
    var = nullptr;
    if (IsDocName(name)) return doc ? Vars(doc)->AddVariable(name, value, var) : kZVMLNoDocument;
    return CreateGlobal(name, Marks::kNone, var, [&](const std::string& n) {
        return std::make_unique<ZVMLDoubleVar>(n, value);
    });
}

int ZVMLVars::AddVariable(const std::string& name, const std::string& value, ZVMLVar*& var,
                          ZVDocumentContext* doc) {
    var = nullptr;
    if (IsDocName(name)) return doc ? Vars(doc)->AddVariable(name, value.c_str(), var) : kZVMLNoDocument;
    // The text is stored under "$" plus the name: adding "x" makes "$x", and a later look-up has
    // to ask for "$x".
    return CreateGlobal(name, Marks::kText, var, [&](const std::string& n) {
        return std::make_unique<ZVMLStringVar>(n, value);
    });
}

int ZVMLVars::AddVariable(const std::string& name, const std::vector<std::string>& value, ZVMLVar*& var,
                          ZVDocumentContext* doc) {
    var = nullptr;
    if (IsDocName(name)) return doc ? Vars(doc)->AddVariable(name, value, var) : kZVMLNoDocument;
    // The list is stored under a name with two signs, so the text "$x" and the list "$$x" can
    // exist side by side.
    return CreateGlobal(name, Marks::kList, var, [&](const std::string& n) {
        return std::make_unique<ZVMLStringListVar>(n, value);
    });
}

int ZVMLVars::AddHandle(const std::string& name, int kind, ZVMLVar*& var, ZVDocumentContext* doc) {
    var = nullptr;
    if (IsDocName(name)) return doc ? Vars(doc)->AddHandle(name, kind, var) : kZVMLNoDocument;
    // Kinds run from 14 to 18. The test stands before CreateGlobal because the switch below would
    // turn any other number into a ZVMLDrawInstVar; an empty name still answers 32 first.
    if (kind < 14 || kind > 18) return name.empty() ? kZVMLEmptyName : kZVMLWrongKind;
    return CreateGlobal(name, Marks::kNone, var, [&](const std::string& n) -> std::unique_ptr<ZVMLVar> {
        switch (kind) {
            case 14: return std::make_unique<ZVMLLayoutVar>(n);
            case 15: return std::make_unique<ZVMLLevelVar>(n);
            case 16: return std::make_unique<ZVMLLocationVar>(n);
            case 17: return std::make_unique<ZVMLEntityVar>(n);
            default: return std::make_unique<ZVMLDrawInstVar>(n);
        }
    });
}

int ZVMLVars::AddHandle(const std::string& name, int kind, ZVDocumentContext* doc) {
    ZVMLVar* var = nullptr;
    return AddHandle(name, kind, var, doc);
}

int ZVMLVars::AddArrayVariable(const std::string& name, Type type, ZVMLArrayVar*& var,
                               ZVDocumentContext* doc) {
    var = nullptr;
    if (IsDocName(name)) return doc ? Vars(doc)->AddArrayVariable(name, type, var) : kZVMLNoDocument;
    // The range test relies on the three array types being neighbours in Type, with kDoubleArray
    // first and kIntArray last.
    if (type < kDoubleArray || type > kIntArray) return name.empty() ? kZVMLEmptyName : kZVMLWrongKind;
    ZVMLVar* made = nullptr;
    // Only the string array takes the text mark: "a" is stored as "$a", while double and int
    // arrays keep the plain name.
    const int rc = CreateGlobal(name, type == kStringArray ? Marks::kText : Marks::kNone, made,
                                [&](const std::string& n) -> std::unique_ptr<ZVMLVar> {
                                    if (type == kDoubleArray) return std::make_unique<ZVMLDoubleArrayVar>(n);
                                    if (type == kStringArray) return std::make_unique<ZVMLStringArrayVar>(n);
                                    return std::make_unique<ZVMLIntArrayVar>(n);
                                });
    // The cast needs no run-time check: `made` is null after a failure, otherwise one of the three
    // array classes built above.
    var = static_cast<ZVMLArrayVar*>(made);
    return rc;
}

// Changes whenever a global is created, deleted or cleared, so a caller that keeps a ZVMLVar
// pointer can compare numbers and look the name up again. Changes to "%" variables do not count
// here.
std::uint64_t ZVMLVars::Generation() {
    return Found().Generation();
}

bool ZVMLVars::VariableExists(const std::string& name, ZVDocumentContext* doc) {
    if (name.empty()) return false;
    if (IsDocName(name)) return doc && Vars(doc)->VariableExists(name);
    // Looks for the exact stored name: after the text "x" is added, "$x" exists and "x" does not.
    return Globals().count(name) != 0;
}

// Finds a variable or, when `type` names a kind, creates it with a zero or empty value. An
// existing global is returned whatever its class, even if `type` asks for another, so callers must
// check the class or let the value operation refuse. The name is matched exactly, hence "x" does
// not find "$x".
int ZVMLVars::GetVariable(const std::string& name, ZVMLVar*& var, ZVDocumentContext* doc, Type type) {
    var = nullptr;
    if (name.empty()) return kZVMLEmptyName;
    if (IsDocName(name)) return doc ? Vars(doc)->GetVariable(name, var, type) : kZVMLNoDocument;
    if (IsSystemName(name)) return kZVMLBadName;
    if (ZVMLVar* found = Found().Find(name)) {
        var = found;
        return kZVMLDone;
    }
    switch (type) {
        case kDouble: return AddVariable(name, 0.0, var, doc);
        case kString: return AddVariable(name, std::string(), var, doc);
        case kStringList: return AddVariable(name, std::vector<std::string>{}, var, doc);
        case kInt: return AddVariable(name, 0, var, doc);
        case kDoubleArray:
        case kStringArray:
        case kIntArray: {
            ZVMLArrayVar* array = nullptr;
            const int rc = AddArrayVariable(name, type, array, doc);
            var = array;
            return rc;
        }
        case kDrawInstHandle:
        case kEntityHandle:
        case kLocationHandle:
        case kLevelHandle:
        // Both numberings must keep their opposite order: kDrawInstHandle is 7 and gives 25 - 7 =
        // 18, kLayoutHandle is 11 and gives 14. Renumbering either side would create handles of
        // the wrong class.
        case kLayoutHandle: return AddHandle(name, 25 - type, var, doc);  // 7..11 -> 18..14
        // kLookUp has no case above and ends here, which is what keeps reads from creating
        // variables.
        default: return kZVMLNotFound;
    }
}

// Gives the converted array size, the entries of a list, the bytes of a text, and 1 for other
// kinds. A missing or "@" name gives 0, the same answer as an empty text or list.
int ZVMLVars::GetVariableSize(const std::string& name, ZVDocumentContext* doc) {
    if (IsSystemName(name)) return 0;
    ZVMLVar* var = nullptr;
    if (GetVariable(name, var, doc, kLookUp) != kZVMLDone || !var) return 0;
    if (auto* array = dynamic_cast<ZVMLArrayVar*>(var)) return static_cast<int>(array->ConvertArraySize());
    if (auto* list = dynamic_cast<ZVMLStringListVar*>(var)) return static_cast<int>(list->GetSize());
    if (auto* text = dynamic_cast<ZVMLStringVar*>(var)) return static_cast<int>(text->GetValue().size());
    return 1;
}

int ZVMLVars::GetValue(ZVMLVar* var, double& value, const Indices* indices) {
    return var ? var->GetNumericValue(value, indices) : kZVMLEmptyName;
}

// Reads through a double, which holds every 32-bit int exactly, then cuts toward zero: 2.9 reads
// as 2. On a refusal `value` becomes 0.
int ZVMLVars::GetValue(ZVMLVar* var, int& value, const Indices* indices) {
    if (!var) return kZVMLEmptyName;
    double d = 0.0;
    const int rc = var->GetNumericValue(d, indices);
    value = rc == kZVMLDone ? ZVMLVar::TruncateToInt(d) : 0;
    return rc;
}

int ZVMLVars::GetValue(ZVMLVar* var, std::string& value, const Indices* indices) {
    return var ? var->GetStringValue(value, indices) : kZVMLEmptyName;
}

// "@" names must branch off before GetVariable, which would answer 73 for them. When the look-up
// fails, `value` keeps what the caller had in it.
int ZVMLVars::GetValue(const std::string& name, double& value, ZVDocumentContext* doc,
                       const Indices* indices) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsSystemName(name)) return ZVMLSystemVars::GetValue(name, value, indices);
    ZVMLVar* var = nullptr;
    if (const int rc = GetVariable(name, var, doc, kLookUp); rc != kZVMLDone) return rc;
    return GetValue(var, value, indices);
}

int ZVMLVars::GetValue(const std::string& name, int& value, ZVDocumentContext* doc, const Indices* indices) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsSystemName(name)) return ZVMLSystemVars::GetValue(name, value, indices);
    ZVMLVar* var = nullptr;
    if (const int rc = GetVariable(name, var, doc, kLookUp); rc != kZVMLDone) return rc;
    return GetValue(var, value, indices);
}

int ZVMLVars::GetValue(const std::string& name, std::string& value, ZVDocumentContext* doc,
                       const Indices* indices) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsSystemName(name)) return ZVMLSystemVars::GetValue(name, value, indices);
    ZVMLVar* var = nullptr;
    if (const int rc = GetVariable(name, var, doc, kLookUp); rc != kZVMLDone) return rc;
    return GetValue(var, value, indices);
}

int ZVMLVars::GetValue(const std::string& name, std::vector<std::string>& values, ZVDocumentContext* doc) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsSystemName(name)) return kZVMLBadName;
    ZVMLVar* var = nullptr;
    if (const int rc = GetVariable(name, var, doc, kLookUp); rc != kZVMLDone) return rc;
    // Only a string list can be read whole; a string array answers 41.
    auto* list = dynamic_cast<ZVMLStringListVar*>(var);
    if (!list) return kZVMLWrongKind;
    values = list->GetValues();
    return kZVMLDone;
}

int ZVMLVars::GetValue(const std::string& name, int index, double& value, ZVDocumentContext* doc) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsSystemName(name)) return ZVMLSystemVars::GetValue(name, index, value);
    ZVMLVar* var = nullptr;
    if (const int rc = GetVariable(name, var, doc, kLookUp); rc != kZVMLDone) return rc;
    return ArrayElement<ZVMLDoubleArrayVar>(var, index, value, false);
}

int ZVMLVars::GetValue(const std::string& name, int index, int& value, ZVDocumentContext* doc) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsSystemName(name)) return ZVMLSystemVars::GetValue(name, index, value);
    ZVMLVar* var = nullptr;
    if (const int rc = GetVariable(name, var, doc, kLookUp); rc != kZVMLDone) return rc;
    return ArrayElement<ZVMLIntArrayVar>(var, index, value, false);
}

int ZVMLVars::GetValue(const std::string& name, int index, std::string& value, ZVDocumentContext* doc) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsSystemName(name)) return kZVMLWrongKind;
    ZVMLVar* var = nullptr;
    if (const int rc = GetVariable(name, var, doc, kLookUp); rc != kZVMLDone) return rc;
    // An index reads either a list or a string array. The list is tried first, since ArrayElement
    // would refuse it with 41.
    if (auto* list = dynamic_cast<ZVMLStringListVar*>(var)) {
        return index < 0 ? kZVMLOutOfRange : list->GetValue(static_cast<unsigned>(index), value);
    }
    return ArrayElement<ZVMLStringArrayVar>(var, index, value, false);
}

int ZVMLVars::SetValue(ZVMLVar* var, double value, double& stored, const Indices* indices) {
    return var ? var->SetNumericValue(value, stored, indices) : kZVMLEmptyName;
}

// The int is widened to a double without loss, and the value the variable reports as stored is
// dropped.
int ZVMLVars::SetValue(ZVMLVar* var, int value, const Indices* indices) {
    double stored = 0.0;
    return var ? var->SetNumericValue(value, stored, indices) : kZVMLEmptyName;
}

int ZVMLVars::SetValue(ZVMLVar* var, const std::string& value, const Indices* indices) {
    return var ? var->SetStringValue(value, indices) : kZVMLEmptyName;
}

namespace {
// The variable a by-name setter writes: found, or created as `type`; '@' names are read-only.
int Target(const std::string& name, ZVMLVars::Type type, ZVDocumentContext* doc, ZVMLVar*& var) {
    var = nullptr;
    // Tested here so that a write to an "@" name answers 41, where GetVariable would say 73.
    if (IsSystemName(name)) return kZVMLWrongKind;
    return ZVMLVars::GetVariable(name, var, doc, type);
}
}  // namespace

// Creates a missing variable as a double; an existing one keeps its class and decides itself
// whether it takes the number. A variable made here stays even when the write that follows is
// refused, for instance because of its indices.
int ZVMLVars::SetValue(const std::string& name, double value, double& stored, ZVDocumentContext* doc,
                       const Indices* indices) {
    ZVMLVar* var = nullptr;
    if (const int rc = Target(name, kDouble, doc, var); rc != kZVMLDone) return rc;
    return SetValue(var, value, stored, indices);
}

int ZVMLVars::SetValue(const std::string& name, const std::string& value, ZVDocumentContext* doc,
                       const Indices* indices) {
    ZVMLVar* var = nullptr;
    if (const int rc = Target(name, kString, doc, var); rc != kZVMLDone) return rc;
    return SetValue(var, value, indices);
}

int ZVMLVars::SetValue(const std::string& name, int value, ZVDocumentContext* doc, const Indices* indices) {
    ZVMLVar* var = nullptr;
    if (const int rc = Target(name, kInt, doc, var); rc != kZVMLDone) return rc;
    return SetValue(var, value, indices);
}

int ZVMLVars::SetValue(const std::string& name, const std::vector<std::string>& values,
                       ZVDocumentContext* doc) {
    ZVMLVar* var = nullptr;
    if (const int rc = Target(name, kStringList, doc, var); rc != kZVMLDone) return rc;
    // The name may already belong to another kind, which is left as it was and answers 41.
    auto* list = dynamic_cast<ZVMLStringListVar*>(var);
    if (!list) return kZVMLWrongKind;
    list->SetValues(values);
    return kZVMLDone;
}

int ZVMLVars::SetValue(const std::string& name, int index, double value, ZVDocumentContext* doc) {
    ZVMLVar* var = nullptr;
    // A missing name becomes a double array first; the array itself then judges the index.
    if (const int rc = Target(name, kDoubleArray, doc, var); rc != kZVMLDone) return rc;
    return ArrayElement<ZVMLDoubleArrayVar>(var, index, value, true);
}

int ZVMLVars::SetValue(const std::string& name, int index, const std::string& value, ZVDocumentContext* doc) {
    ZVMLVar* var = nullptr;
    if (const int rc = Target(name, kStringArray, doc, var); rc != kZVMLDone) return rc;
    if (auto* list = dynamic_cast<ZVMLStringListVar*>(var)) {
        return index < 0 ? kZVMLOutOfRange : list->SetValue(static_cast<unsigned>(index), value);
    }
    // ArrayElement takes its value by non-const reference because the same parameter receives
    // reads, so the const text needs a copy to bind to.
    std::string copy = value;
    return ArrayElement<ZVMLStringArrayVar>(var, index, copy, true);
}

int ZVMLVars::SetValue(const std::string& name, int index, int value, ZVDocumentContext* doc) {
    ZVMLVar* var = nullptr;
    if (const int rc = Target(name, kIntArray, doc, var); rc != kZVMLDone) return rc;
    return ArrayElement<ZVMLIntArrayVar>(var, index, value, true);
}

// Answers 0 even when no such global exists. The exact stored name is needed: deleting "x" leaves
// "$x" in place.
int ZVMLVars::DeleteVariable(const std::string& name, ZVDocumentContext* doc) {
    if (name.empty()) return kZVMLEmptyName;
    if (IsDocName(name)) return doc ? Vars(doc)->DeleteVariable(name) : kZVMLNoDocument;
    if (IsSystemName(name)) return kZVMLWrongKind;
    // The slots hold raw pointers, so one still naming the erased variable would dangle.
    Found().Forget();
    Globals().erase(name);
    return kZVMLDone;
}

// Clears one store only: with a document its own variables go and the globals stay, without one
// just the globals go.
void ZVMLVars::ClearAllVariables(ZVDocumentContext* doc) {
    if (doc) {
        Vars(doc)->ClearAllVariables();
    } else {
        Found().Forget();
        Globals().clear();
    }
}
