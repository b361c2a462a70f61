/*
 * Answers the expression engine's reads, stores and declarations from plain public maps, which a
 * test fills beforehand and inspects afterwards. The methods share these maps, so a scalar that
 * SetValue stores is what GetValue then reads, while multi-index stores go to maps of their own
 * that GetValue does not consult. Methods that can fail return 0 for success and a nonzero code
 * otherwise, except the unit conversion, which returns a bool. An array needs an entry in the
 * arrays map before it can be dimensioned or indexed.
 */
#pragma once
// An in-memory stand-in for the variable store and the active part, enough to watch what the
// expression engine asks of its environment. Doubles and ints are separate kinds, as in the store:
// a double store into an int variable is refused, so the engine's int fallback shows.
#include "macro/ZVMLEnvironment.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

class FakeMacroEnvironment : public ZVMLEnvironment {
public:
    static constexpr std::size_t kMaxElements = 1 << 16;  // keeps fuzzed array sizes small

    std::map<std::string, double> doubles;
    std::map<std::string, int> ints;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::vector<double>> arrays;   // one-index double arrays
    std::map<std::string, std::vector<int>> arraySizes;  // what DimensionArray set
    // The key is the index list alone, so stores to a[1][2] and b[1][2] land in the same place.
    std::map<std::vector<int>, double> elements;         // multi-index stores, any name
    std::map<std::vector<int>, std::string> elementTexts;
    std::map<std::string, int> declared;  // name -> type code of handle and list declarations
    std::vector<std::string> unreadable;  // names reported as unreadable, in order
    std::optional<int> partUnits;         // unit code of the active part; none without a part

    // Null indices ask for a scalar. With arr = {1, 2, 3}, index 2 gives 3 and index 3 gives 70;
    // an unknown name, or more than one index, gives 36. The value is left untouched on failure.
    int GetValue(const std::string& name, const std::vector<int>* indices, double& value) override {
        if (indices == nullptr) {
            const auto it = doubles.find(name);
            if (it == doubles.end()) return 36;
            value = it->second;
            return 0;
        }
        const auto it = arrays.find(name);
        if (it == arrays.end() || indices->size() != 1) return 36;
        const int i = indices->front();
        if (i < 0 || static_cast<std::size_t>(i) >= it->second.size()) return 70;
        value = it->second[static_cast<std::size_t>(i)];
        return 0;
    }
    int GetValue(const std::string& name, const std::vector<int>* indices, int& value) override {
        const auto it = ints.find(name);
        // Ints exist only as scalars here, so an index gives 36 even when the name is known.
        if (indices != nullptr || it == ints.end()) return 36;
        value = it->second;
        return 0;
    }
    int GetVariableSize(const std::string& name) override {
        const auto it = arrays.find(name);
        // An unknown name and an empty array both give 0.
        return it == arrays.end() ? 0 : static_cast<int>(it->second.size());
    }
    int SetValue(const std::string& name, double value, double& stored) override {
        // The refusal comes before the assignment, so neither the map nor the caller's stored
        // value changes.
        if (ints.count(name) != 0 || name == "locked") return 41;
        doubles[name] = stored = value;
        return 0;
    }
    int SetValue(const std::string& name, int value) override {
        if (name == "locked") return 41;
        ints[name] = value;
        return 0;
    }
    int SetValue(const std::string& name, const std::string& text) override {
        if (name == "locked") return 41;
        strings[name] = text;
        return 0;
    }
    int SetValue(const std::string& name, int index, double value, double& stored) override {
        const auto it = arrays.find(name);
        // An unknown array gives 70 here, the same as a bad index, whereas reading one gives 36.
        if (it == arrays.end() || index < 0 || static_cast<std::size_t>(index) >= it->second.size())
            return 70;
        it->second[static_cast<std::size_t>(index)] = stored = value;
        return 0;
    }
    // Array elements are doubles or texts, so an int element store is refused whatever the name.
    int SetValue(const std::string&, int, int) override { return 41; }
    int SetValue(const std::string& name, int index, const std::string& text) override {
        // The index becomes part of the key: element 2 of s is kept as "s[2]".
        strings[name + "[" + std::to_string(index) + "]"] = text;
        return 0;
    }
    int SetElement(const std::string& name, const std::vector<int>& indices, double value,
                   double& stored) override {
        if (name == "locked") return 29;
        elements[indices] = stored = value;
        return 0;
    }
    int SetElementText(const std::string&, const std::vector<int>& indices,
                       const std::string& text) override {
        elementTexts[indices] = text;
        return 0;
    }
    int AddVariable(const std::string& name, int typeCode) override {
        // Codes up to 8 make an int, 9 and 10 a double, 11 a text, and higher ones are only noted
        // by code. Adding a name again resets its value.
        if (typeCode <= 8)
            ints[name] = 0;
        else if (typeCode <= 10)
            doubles[name] = 0.0;
        else if (typeCode == 11)
            strings[name] = "";
        else
            declared[name] = typeCode;
        return 0;
    }
    int DeleteVariable(const std::string& name) override {
        // The sum makes every erase run, so a name held under several kinds disappears from all
        // four maps.
        const std::size_t n =
            doubles.erase(name) + ints.erase(name) + strings.erase(name) + declared.erase(name);
        return n == 0 ? 36 : 0;
    }
    int DimensionArray(const std::string& name, const std::vector<int>& sizes,
                       const std::vector<double>* initial) override {
        const auto it = arrays.find(name);
        if (it == arrays.end()) return 36;
        // The sizes are noted before they are checked, so a test can also see those that were
        // refused.
        arraySizes[name] = sizes;
        std::size_t count = 1;
        for (int s : sizes) {
            // Dividing the limit keeps the product from overflowing before it is tested. Sizes 256
            // and 256 pass with 65536 elements; 256 and 257 fail, as 256 exceeds 65536 / 257 =
            // 255. A size of 0 skips the division and makes the array empty.
            if (s < 0 || (s > 0 && count > kMaxElements / static_cast<std::size_t>(s))) return 70;
            count *= static_cast<std::size_t>(s);
        }
        it->second.assign(count, 0.0);
        // Elements without an initial value keep the 0 just assigned, and surplus values are
        // dropped.
        if (initial != nullptr)
            for (std::size_t i = 0; i < initial->size() && i < count; ++i) it->second[i] = (*initial)[i];
        return 0;
    }
    bool ConvertFromUnit(double& value, int unitCode) override {
        if (!partUnits) return false;
        // Inches per unit, indexed by unit code without a check, so both codes must be 0 to 5.
        // With part units 1, a value of 4 in unit 0 becomes 4 * 1 / (1 / 25.4) = 101.6.
        static constexpr double kInches[] = {1.0, 1 / 25.4, 12.0, 1 / 2.54, 36.0, 1000 / 25.4};
        value = value * kInches[unitCode] / kInches[*partUnits];
        return true;
    }
    void ReportUnreadable(std::string_view name) override { unreadable.emplace_back(name); }
};
