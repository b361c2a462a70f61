/*
 * Passes a macro run's variable reads, writes, declarations and deletions to ZVMLVars for one part
 * document, and reckons the bytes the variables hold against a budget. held_ maps a name to its
 * bytes and total_ is their sum, so the two must change together. A step that may grow the
 * reckoning first tests the new size, which sets overBudget_ on refusal, and the new figure is
 * then entered in held_. holdings_ counts changes to the reckoning, which lets Redeclare trust a
 * memo of variables found earlier instead of looking them up again.
 */
#include "macro/ZVMLVarsEnvironment.h"

#include "base/ZVResultCode.h"
#include "entities/variables/ZVMLArrayVar.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLDoubleVar.h"
#include "entities/variables/ZVMLIntArrayVar.h"
#include "entities/variables/ZVMLIntVar.h"
#include "entities/variables/ZVMLStringArrayVar.h"
#include "entities/variables/ZVMLVars.h"
#include "entities/document/ZVPartDoc.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {
// These local names do not line up with the shared codes: kOutOfRange is kZVBadValue, while
// kZVOutOfRange is what a refused budget returns.
constexpr int kWrongKind = kZVNotSupported;
constexpr int kOutOfRange = kZVBadValue;
constexpr int kOverBudget = kZVOutOfRange;
// What a variable costs beside its elements and texts, in the budget's reckoning.
constexpr std::size_t kVariableBytes = 64;

// Type codes 1 to 8 all share the int variable and int array kinds.
bool IsIntCode(int typeCode) {
    return typeCode >= 1 && typeCode <= 8;
}
}  // namespace

// Without a document settings_ stays empty, so reads run under a null scope and ConvertFromUnit
// refuses.
ZVMLVarsEnvironment::ZVMLVarsEnvironment(ZVPartDoc* doc) : doc_(doc) {
    if (doc_) settings_.emplace(*doc_);
}

int ZVMLVarsEnvironment::GetValue(const std::string& name, const std::vector<int>* indices, double& value) {
    // The scope is a named local so that it lasts until the read below has finished; a temporary
    // would end before it.
    const ZVMLSystemVars::PartScope part(settings_ ? &*settings_ : nullptr);
    return ZVMLVars::GetValue(name, value, doc_, indices);
}
int ZVMLVarsEnvironment::GetValue(const std::string& name, const std::vector<int>* indices, int& value) {
    const ZVMLSystemVars::PartScope part(settings_ ? &*settings_ : nullptr);
    return ZVMLVars::GetValue(name, value, doc_, indices);
}
int ZVMLVarsEnvironment::GetVariableSize(const std::string& name) {
    return ZVMLVars::GetVariableSize(name, doc_);
}
int ZVMLVarsEnvironment::SetValue(const std::string& name, double value, double& stored) {
    // Numeric writes leave the reckoning alone; texts, declarations, dimensions and deletions are
    // what change it.
    return ZVMLVars::SetValue(name, value, stored, doc_, nullptr);
}
int ZVMLVarsEnvironment::SetValue(const std::string& name, int value) {
    return ZVMLVars::SetValue(name, value, doc_, nullptr);
}
int ZVMLVarsEnvironment::SetValue(const std::string& name, const std::string& text) {
    // The new text replaces the variable's whole figure: 10 characters count as 64 + 10 = 74
    // bytes.
    const std::size_t bytes = kVariableBytes + text.size();
    if (!Fits(name, bytes)) return kOverBudget;
    const int rc = ZVMLVars::SetValue(name, text, doc_, nullptr);
    // Recorded only on success, so a failed write leaves the earlier figure standing.
    if (rc == 0) Hold(name, bytes);
    return rc;
}
int ZVMLVarsEnvironment::SetValue(const std::string& name, int index, double value, double& stored) {
    const std::vector<int> indices{index};
    return ZVMLVars::SetValue(name, value, stored, doc_, &indices);
}
int ZVMLVarsEnvironment::SetValue(const std::string& name, int index, int value) {
    const std::vector<int> indices{index};
    return ZVMLVars::SetValue(name, value, doc_, &indices);
}
int ZVMLVarsEnvironment::SetValue(const std::string& name, int index, const std::string& text) {
    const std::vector<int> indices{index};
    return SetElementText(name, indices, text);
}
int ZVMLVarsEnvironment::SetElement(const std::string& name, const std::vector<int>& indices, double value,
                                    double& stored) {
    return ZVMLVars::SetValue(name, value, stored, doc_, &indices);
}
// An element's text replaces the one it held, so the variable's bytes change by the difference.
int ZVMLVarsEnvironment::SetElementText(const std::string& name, const std::vector<int>& indices,
                                        const std::string& text) {
    std::string old;
    // An element that cannot be read counts as holding an empty text.
    if (ZVMLVars::GetValue(name, old, doc_, &indices) != 0) old.clear();
    // The larger figure guarantees that taking off the old text leaves at least kVariableBytes.
    // With 64 held, an old text of 5 and a new one of 8, this gives 69, and then 69 - 5 + 8 = 72.
    const std::size_t held = std::max(Held(name), kVariableBytes + old.size());
    const std::size_t bytes = held - old.size() + text.size();
    if (!Fits(name, bytes)) return kOverBudget;
    const int rc = ZVMLVars::SetValue(name, text, doc_, &indices);
    if (rc == 0) Hold(name, bytes);
    return rc;
}

int ZVMLVarsEnvironment::AddVariable(const std::string& name, int typeCode) {
    // Recorded macros clear and declare the same names over and over: one look-up of the name's
    // bytes serves the whole declaration, and a cleared name's entry waits for it at 0 bytes.
    const auto it = held_.find(name);
    // An entry at 0 bytes belongs to a deleted variable and counts as not held.
    const bool held = it != held_.end() && it->second != 0;
    if (!held && !(kVariableBytes <= budget_ && total_ <= budget_ - kVariableBytes)) {  // Fits, the name holding 0
        overBudget_ = true;
        return kOverBudget;
    }
    const int rc = Declare(name, typeCode);
    if (rc == 0 && !held) {
        ++holdings_;
        // Declare does not touch held_, so the iterator found above is still valid here.
        if (it != held_.end())
            it->second = kVariableBytes;
        else
            held_.emplace(name, kVariableBytes);
        total_ += kVariableBytes;
    }
    return rc;
}

int ZVMLVarsEnvironment::Declare(const std::string& name, int typeCode) {
    // The type of the third argument picks the variable's kind: 0 makes an int and 0.0 a double,
    // so the literals are not interchangeable.
    if (IsIntCode(typeCode)) return ZVMLVars::AddVariable(name, 0, doc_);
    if (typeCode == 9 || typeCode == 10) return ZVMLVars::AddVariable(name, 0.0, doc_);
    if (typeCode == 11) return ZVMLVars::AddVariable(name, std::string(), doc_);
    if (typeCode == 12) return ZVMLVars::AddVariable(name, std::vector<std::string>(), doc_);
    if (typeCode >= 14 && typeCode <= 18) return ZVMLVars::AddHandle(name, typeCode, doc_);
    return kWrongKind;
}

int ZVMLVarsEnvironment::AddArrayVariable(const std::string& name, int typeCode) {
    // The double array default stands for codes 9 and 10; codes that are neither int, text nor
    // double are refused below.
    ZVMLVars::Type type = ZVMLVars::kDoubleArray;
    if (IsIntCode(typeCode))
        type = ZVMLVars::kIntArray;
    else if (typeCode == 11)
        type = ZVMLVars::kStringArray;
    else if (typeCode != 9 && typeCode != 10)
        return kWrongKind;
    // A name that already holds bytes keeps its figure; DimensionArray sets the real size later.
    if (Held(name) == 0 && !Fits(name, kVariableBytes)) return kOverBudget;
    ZVMLArrayVar* var = nullptr;
    const int rc = ZVMLVars::AddArrayVariable(name, type, var, doc_);
    if (rc == 0 && Held(name) == 0) Hold(name, kVariableBytes);
    return rc;
}

int ZVMLVarsEnvironment::DeleteVariable(const std::string& name) {
    const int rc = ZVMLVars::DeleteVariable(name, doc_);
    if (rc == 0)
        if (const auto it = held_.find(name); it != held_.end()) {
            // Moves the count on so that a Redeclare memo taken before the deletion no longer
            // matches.
            ++holdings_;
            total_ -= it->second;
            it->second = 0;
        }
    return rc;
}

// A variable cleared and declared again is a new variable of the declaration's kind at 0 that
// holds kVariableBytes; one that is already that, at that reckoning, only needs its value set.
bool ZVMLVarsEnvironment::Redeclare(const std::vector<std::string>& names, int typeCode, Redeclared* memo) {
    // A false return means no variable was changed.
    const bool ints = IsIntCode(typeCode);
    if (!ints && typeCode != 9 && typeCode != 10) return false;
    const auto zero = [ints](ZVMLVar* var) {
        if (ints)
            static_cast<ZVMLIntVar*>(var)->SetValue(0);
        else
            static_cast<ZVMLDoubleVar*>(var)->SetValue(0.0);
    };
    // The variables found last time are still the names' and still of their kinds and reckonings.
    if (memo && memo->generation == ZVMLVars::Generation() && memo->holdings == holdings_ &&
        memo->typeCode == typeCode && memo->vars.size() == names.size()) {
        // The memo check compares the number of names, not the names themselves, so a memo must
        // stay with one declaration's list.
        for (ZVMLVar* var : memo->vars) zero(var);
        return true;
    }
    // typeid demands the exact class, which is what makes the static_casts in zero valid.
    const std::type_info& kind = ints ? typeid(ZVMLIntVar) : typeid(ZVMLDoubleVar);
    constexpr std::size_t kMost = 8;  // names a recorded declaration lists
    ZVMLVar* vars[kMost];
    if (names.size() > kMost) return false;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        // Names with a mark ("%" part variables, "$" texts, "@" system variables) go their own way.
        const char c = name.empty() ? '\0' : name[0];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')) return false;
        ZVMLVar*& var = vars[i];
        if (ZVMLVars::GetVariable(name, var, doc_, ZVMLVars::kLookUp) != 0 || !var || typeid(*var) != kind)
            return false;
        // A different figure, including 0 for a name with no entry, means the reckoning would need
        // correcting, which this shortcut does not do.
        if (Held(name) != kVariableBytes) return false;
    }
    // Zeroing waits until every name has passed, so a late mismatch leaves the earlier variables
    // as they were.
    for (std::size_t i = 0; i < names.size(); ++i) zero(vars[i]);
    if (memo) {
        memo->vars.assign(vars, vars + names.size());
        memo->typeCode = typeCode;
        memo->generation = ZVMLVars::Generation();
        memo->holdings = holdings_;
    }
    return true;
}

int ZVMLVarsEnvironment::DimensionArray(const std::string& name, const std::vector<int>& sizes,
                                        const std::vector<double>* initial) {
    ZVMLVar* var = nullptr;
    if (const int rc = ZVMLVars::GetVariable(name, var, doc_, ZVMLVars::kLookUp); rc != 0) return rc;
    auto* array = dynamic_cast<ZVMLArrayVar*>(var);
    if (!array) return kWrongKind;
    std::size_t count = 1;
    for (const int n : sizes) {
        // Dividing the limit avoids overflow in the product. If the limit were 100, sizes 20 and 5
        // would pass (20 is not above 100 / 5), while 20 and 6 would fail (20 is above 16). A size
        // of 0 is allowed and makes the count 0.
        if (n < 0 || (n > 0 && count > ZVMLArrayVar::kMaxElements / static_cast<std::size_t>(n)))
            return kOutOfRange;
        count *= static_cast<std::size_t>(n);
    }
    std::size_t element = sizeof(double);
    if (dynamic_cast<ZVMLIntArrayVar*>(array))
        element = sizeof(int);
    else if (dynamic_cast<ZVMLStringArrayVar*>(array))
        element = sizeof(std::string);
    // A string array is charged for its string objects here; SetElementText adds the characters.
    // With 4-byte ints, a 3 by 4 int array costs 64 + 12 * 4 = 112.
    const std::size_t bytes = kVariableBytes + count * element;  // count is bounded far below overflow
    if (!Fits(name, bytes)) return kOverBudget;
    Hold(name, bytes);
    // A numeric array dimensioned again with as many dimensions keeps its elements in their linear
    // places (new ones 0), as recorded texts that grow an array one point at a time rely on. Any
    // other new shape, and every string array (whose texts are held apart), starts from no elements.
    const bool keep = array->GetNumDims() == sizes.size() && !dynamic_cast<ZVMLStringArrayVar*>(array);
    if (!keep) array->SetNumDims(0);
    array->SetNumDims(static_cast<unsigned>(sizes.size()));
    for (std::size_t d = 0; d < sizes.size(); ++d)
        if (const int rc = array->SetDimSize(static_cast<unsigned>(d), static_cast<unsigned>(sizes[d]));
            rc != 0)
            return rc;
    if (!initial) return 0;
    if (auto* doubles = dynamic_cast<ZVMLDoubleArrayVar*>(array)) return doubles->Initialize(*initial);
    if (auto* ints = dynamic_cast<ZVMLIntArrayVar*>(array)) {
        std::vector<int> values;
        values.reserve(initial->size());
        // Values are cut toward zero, so 2.9 becomes 2. NaN, infinities and magnitudes from
        // 2147483648 up become 0, because casting them to int may be undefined.
        for (const double v : *initial)
            values.push_back(std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<int>(v) : 0);
        return ints->Initialize(values);
    }
    // Reached by a string array given numeric initial values, after its dimensions have been set.
    return kWrongKind;
}

bool ZVMLVarsEnvironment::ConvertFromUnit(double& value, int unitCode) {
    if (!doc_ || unitCode < 0 || unitCode > 5) return false;
    // Inches per unit, in the order of ZVMLUnit, so the two must change together. 50.8 with code 1
    // becomes 2 inches, which the document then turns into its current unit.
    static constexpr double kInches[] = {1.0, 1 / 25.4, 12.0, 1 / 2.54, 36.0, 1000 / 25.4};
    value = doc_->ConvertInchToCurrentUnit(value * kInches[unitCode]);
    return true;
}

void ZVMLVarsEnvironment::ReportUnreadable(std::string_view) {}

std::size_t ZVMLVarsEnvironment::Held(const std::string& name) const {
    const auto it = held_.find(name);
    return it == held_.end() ? 0 : it->second;
}

bool ZVMLVarsEnvironment::Fits(const std::string& name, std::size_t bytes) {
    // The name's own bytes are left out because the new figure replaces them. With a budget of
    // 1000, a total of 900 and 100 held by the name, 200 bytes fit (800 <= 800) and 201 do not.
    const std::size_t others = total_ - Held(name);
    // Testing bytes against the budget first keeps the unsigned subtraction from wrapping round.
    if (bytes <= budget_ && others <= budget_ - bytes) return true;
    overBudget_ = true;
    return false;
}

void ZVMLVarsEnvironment::Hold(const std::string& name, std::size_t bytes) {
    ++holdings_;
    // The old figure must come off before held_ is changed, since Held reads it from there.
    total_ -= Held(name);
    total_ += bytes;
    if (bytes == 0)
        held_.erase(name);
    else
        held_[name] = bytes;
}
