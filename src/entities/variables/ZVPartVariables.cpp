/*
 * Keeps the macro variables of one part in an ordered map from marked name to owned variable. The
 * Add methods go through Create, which has PrepareName check and complete the name and then runs a
 * small maker for the concrete class; GetVariable falls back on those Add methods when its look-up
 * misses. Callers receive raw pointers to objects the map owns, so a pointer lasts only until its
 * variable is deleted, cleared or replaced. Write and Read share one entry layout and must change
 * together: name, class tag, then the variable's own data.
 */
#include "entities/variables/ZVPartVariables.h"

#include "platform/storage/ZVArchive.h"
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
#include "entities/variables/ZVMLVar.h"
#include "platform/storage/ZVStorageError.h"

#include <new>

namespace {
// Leaves a name that already has its '%' alone, so it can run more than once on the way to a
// look-up: "a" gives "%a", "$a" gives "%$a", and "%a" stays.
void AddPercent(std::string& name) {
    if (name.empty() || name[0] != '%') name.insert(0, 1, '%');
}

// Smallest stored entry: a one-byte key and a two-byte null tag.
constexpr std::size_t kMinEntryBytes = 3;
}  // namespace

// Constructor and destructor are defined here because the header only forward-declares ZVMLVar,
// and destroying the map's unique_ptr values needs the complete class.
ZVPartVariables::ZVPartVariables() = default;
ZVPartVariables::~ZVPartVariables() = default;

// Checks the name as the caller wrote it, then rewrites it in place to the stored form; after a
// refusal the string may already be partly rewritten, so only a kZVMLDone result makes it usable
// as a key.
int ZVPartVariables::PrepareName(std::string& name, Kind kind) const {
    if (name.empty()) return kZVMLEmptyName;
    const char first = name[0];
    const bool secondIsMark = name.size() > 1 && name[1] == '$';
    bool allowed = first != '@';
    switch (kind) {
        case Kind::kNumber:
        case Kind::kHandle:
        case Kind::kNumberArray:
            // Numbers and handles may have '$' in neither of the first two places: "$a" and "%$a"
            // both answer kZVMLBadName.
            allowed = allowed && first != '$' && !(kind != Kind::kNumberArray && secondIsMark);
            break;
        case Kind::kText:
        case Kind::kList:
        case Kind::kTextArray:
            break;
    }
    if (!allowed) return kZVMLBadName;
    if (VariableExists(name)) return kZVMLExists;
    AddPercent(name);
    // A lone "%" ends here, which also guarantees that name[1] exists for the mark handling below.
    if (name.size() < 2) return kZVMLBadName;
    if (kind == Kind::kText || kind == Kind::kTextArray) {
        if (name[1] != '$') name.insert(1, 1, '$');
        if (name == "%$") return kZVMLBadName;
    } else if (kind == Kind::kList) {
        // Lists are brought up to two marks whatever the caller gave: "a", "$a" and "$$a" all
        // become "%$$a". Names made of marks alone, "$" and "$$", are refused.
        if (name[1] == '$') {
            if (name.size() == 2) return kZVMLBadName;
            if (name[2] != '$') {
                name.insert(1, 1, '$');
            } else if (name.size() == 3) {
                return kZVMLBadName;
            }
        } else {
            name.insert(1, "$$");
        }
    }
    return kZVMLDone;
}

// Every check runs before the variable is built; only a failed allocation can stop it after
// that, and it leaves the store as it was.
int ZVPartVariables::Create(std::string name, Kind kind, ZVMLVar*& out, const Maker& make) {
    out = nullptr;
    if (const int rc = PrepareName(name, kind); rc != kZVMLDone) return rc;
    try {
        // The variable is built before the map is touched. If the maker threw after the slot
        // existed, a null entry would remain, and ForEach and Write dereference every entry.
        std::unique_ptr<ZVMLVar> var = make(name);
        std::unique_ptr<ZVMLVar>& slot = vars_[std::move(name)];
        slot = std::move(var);
        out = slot.get();
    } catch (const std::bad_alloc&) {
        out = nullptr;
        return kZVMLBadIndices;
    }
    return kZVMLDone;
}

int ZVPartVariables::AddVariable(std::string name, int value, ZVMLVar*& var) {
    return Create(std::move(name), Kind::kNumber, var, [&](const std::string& n) {
        return std::make_unique<ZVMLIntVar>(n, value);
    });
}

int ZVPartVariables::AddVariable(std::string name, double value, ZVMLVar*& var) {
    return Create(std::move(name), Kind::kNumber, var, [&](const std::string& n) {
        return std::make_unique<ZVMLDoubleVar>(n, value);
    });
}

int ZVPartVariables::AddVariable(std::string name, const char* text, ZVMLVar*& var) {
    return Create(std::move(name), Kind::kText, var, [&](const std::string& n) {
        // A null text is stored as an empty string.
        return std::make_unique<ZVMLStringVar>(n, text ? text : "");
    });
}

int ZVPartVariables::AddVariable(std::string name, const std::vector<std::string>& list, ZVMLVar*& var) {
    return Create(std::move(name), Kind::kList, var, [&](const std::string& n) {
        return std::make_unique<ZVMLStringListVar>(n, list);
    });
}

int ZVPartVariables::AddHandle(std::string name, int kind, ZVMLVar*& var) {
    if (name.empty()) return kZVMLEmptyName;
    // The range check lets the switch below treat its default branch as kind 18.
    if (kind < 14 || kind > 18) return kZVMLWrongKind;
    return Create(std::move(name), Kind::kHandle, var, [&](const std::string& n) -> std::unique_ptr<ZVMLVar> {
        switch (kind) {
            case 14: return std::make_unique<ZVMLLayoutVar>(n);
            case 15: return std::make_unique<ZVMLLevelVar>(n);
            case 16: return std::make_unique<ZVMLLocationVar>(n);
            case 17: return std::make_unique<ZVMLEntityVar>(n);
            default: return std::make_unique<ZVMLDrawInstVar>(n);
        }
    });
}

int ZVPartVariables::AddArrayVariable(std::string name, int kind, ZVMLArrayVar*& out) {
    out = nullptr;
    if (name.empty()) return kZVMLEmptyName;
    if (kind < 4 || kind > 6) return kZVMLWrongKind;
    ZVMLVar* var = nullptr;
    // Only kind 5 takes the text rules for names, so an array asked for as "a" is stored as "%$a"
    // with kind 5 but as "%a" with kinds 4 and 6.
    const Kind k = kind == 5 ? Kind::kTextArray : Kind::kNumberArray;
    const int rc = Create(std::move(name), k, var, [&](const std::string& n) -> std::unique_ptr<ZVMLVar> {
        if (kind == 4) return std::make_unique<ZVMLDoubleArrayVar>(n);
        if (kind == 5) return std::make_unique<ZVMLStringArrayVar>(n);
        return std::make_unique<ZVMLIntArrayVar>(n);
    });
    // The downcast holds because each class the maker can build here is an array variable.
    if (rc == kZVMLDone) out = static_cast<ZVMLArrayVar*>(var);
    return rc;
}

bool ZVPartVariables::VariableExists(std::string name) const {
    if (name.empty() || name[0] == '@') return false;
    // Only '%' is added, so a text created from "a" and stored as "%$a" is found by "$a" or "%$a",
    // not by "a".
    AddPercent(name);
    return vars_.count(name) != 0;
}

int ZVPartVariables::GetVariable(std::string name, ZVMLVar*& var, int kind) {
    var = nullptr;
    if (name.empty()) return kZVMLEmptyName;
    if (name[0] == '@') return kZVMLWrongKind;
    AddPercent(name);
    if (auto it = vars_.find(name); it != vars_.end()) {
        var = it->second.get();
        return kZVMLDone;
    }
    switch (kind) {
        // The type of the literal picks the overload: 0.0 makes a double, "" a text and 0 an int.
        // Writing 0 for kind 0 would create an int variable.
        case 0: return AddVariable(name, 0.0, var);
        case 1: return AddVariable(name, "", var);
        case 2: return AddVariable(name, std::vector<std::string>{}, var);
        case 3: return AddVariable(name, 0, var);
        case 4:
        case 5:
        case 6: {
            ZVMLArrayVar* array = nullptr;
            const int rc = AddArrayVariable(name, kind, array);
            var = array;
            return rc;
        }
        // Look-up only (-1) and the handle kinds 7 to 11 end here, so a missing handle variable is
        // never created by a look-up.
        default: return kZVMLNotFound;
    }
}

int ZVPartVariables::DeleteVariable(std::string name) {
    if (name.empty()) return kZVMLEmptyName;
    if (name[0] == '@') return kZVMLWrongKind;
    AddPercent(name);
    vars_.erase(name);
    return kZVMLDone;
}

void ZVPartVariables::ClearAllVariables() { vars_.clear(); }

// The callback must not delete variables from this store, since erasing the visited entry would
// invalidate the loop's iterator.
void ZVPartVariables::ForEach(
    const std::function<void(const std::string& name, const ZVMLVar& var)>& visit) const {
    for (const auto& [name, var] : vars_) visit(name, *var);
}

std::vector<std::uint8_t> ZVPartVariables::Write(std::size_t* skipped) const {
    std::size_t stored = 0;
    // The count precedes the entries in the stream, so the archivable variables are counted in a
    // first pass using the same test as the writing loop. With five variables of which two are not
    // archivable, the count is 3 and `skipped` receives 2.
    for (const auto& entry : vars_) stored += entry.second->IsArchivable() ? 1 : 0;
    if (skipped) *skipped = vars_.size() - stored;
    ZVArchive ar;
    ar.WriteCount(stored);
    for (const auto& [name, var] : vars_) {
        if (!var->IsArchivable()) continue;
        ar.WriteString(name);
        ar.WriteObjectTag(var->GetRuntimeClass());
        var->Serialize(ar);
    }
    return ar.Bytes();
}

ZVStatus ZVPartVariables::Read(std::span<const std::uint8_t> bytes, const std::string& partName) {
    ZVArchive ar(bytes);
    // Entries collect in this local map and reach the store only after the whole stream has been
    // accepted, so a failure halfway drops them all.
    std::map<std::string, std::unique_ptr<ZVMLVar>> read;
    const std::size_t n = ar.ReadCount(kMinEntryBytes);
    for (std::size_t i = 0; i < n && !ar.Failed(); ++i) {
        std::string key = ar.ReadString();
        const std::string cls = ar.ReadObjectTag(ZVMLVar::ArchivableClassNames(), ZVMLVar::HandleClassNames());
        // Tested before the class name is used, so that a failed read is not mistaken for an entry
        // without a variable.
        if (ar.Failed()) break;
        if (cls.empty()) continue;  // an entry without a variable holds nothing to keep
        std::unique_ptr<ZVMLVar> var = ZVMLVar::CreateArchivable(cls);
        var->Serialize(ar);
        // If a name occurs twice in the stream, the later entry wins.
        read[std::move(key)] = std::move(var);
    }
    if (ar.Failed()) {
        return ZVError{zvstg::kDataError, "The macro variables of part \"" + partName +
                                              "\" cannot be read: " + ar.Error() + "."};
    }
    // A stream is exactly its entries: what follows them is damage (a stream of zeros reads as
    // no variables and then some), and reading it as less would lose it at the next save.
    if (!ar.AtEnd()) {
        return ZVError{zvstg::kDataError, "The macro variables of part \"" + partName +
                                              "\" cannot be read: " + std::to_string(ar.Remaining()) +
                                              " bytes follow the last variable."};
    }
    // Variables whose names are not in the stream stay; one with the same name is destroyed here,
    // along with the validity of pointers to it.
    for (auto& [name, var] : read) vars_[name] = std::move(var);
    return {};
}
