/*
 * Base behaviour of a macro variable. The name goes through the archive, and the four value
 * operations answer 41 until a derived kind overrides them. The stored class names, the factory
 * that maps them to objects and the double-to-int conversion the variable store reads through
 * stand beside it.
 */
#include "entities/variables/ZVMLVar.h"

#include "platform/storage/ZVArchive.h"
#include "entities/variables/ZVMLArrayVar.h"
#include "entities/variables/ZVMLDoubleArrayVar.h"
#include "entities/variables/ZVMLDoubleVar.h"
#include "entities/variables/ZVMLIntArrayVar.h"
#include "entities/variables/ZVMLIntVar.h"
#include "entities/variables/ZVMLStringArrayVar.h"
#include "entities/variables/ZVMLStringListVar.h"
#include "entities/variables/ZVMLStringVar.h"

#include <climits>
#include <cmath>

void ZVMLVar::Serialize(ZVArchive& ar) {
    // The same call serves writing and reading, so the two directions cannot differ in layout.
    ZVArchiveExchange(ar).Exchange(name_);
}

int ZVMLVar::SetNumericValue(double, double&, const std::vector<int>*) { return kZVMLWrongKind; }
int ZVMLVar::GetNumericValue(double&, const std::vector<int>*) { return kZVMLWrongKind; }
int ZVMLVar::SetStringValue(const std::string&, const std::vector<int>*) { return kZVMLWrongKind; }
int ZVMLVar::GetStringValue(std::string&, const std::vector<int>*) { return kZVMLWrongKind; }

// Matches the exact, case-sensitive name. These names and ArchivableClassNames must stay the same
// set; a name from HandleClassNames gives null here.
std::unique_ptr<ZVMLVar> ZVMLVar::CreateArchivable(std::string_view className) {
    if (className == "ZVMLVar") return std::make_unique<ZVMLVar>();
    if (className == "ZVMLDoubleVar") return std::make_unique<ZVMLDoubleVar>();
    if (className == "ZVMLIntVar") return std::make_unique<ZVMLIntVar>();
    if (className == "ZVMLStringVar") return std::make_unique<ZVMLStringVar>();
    if (className == "ZVMLStringListVar") return std::make_unique<ZVMLStringListVar>();
    if (className == "ZVMLArrayVar") return std::make_unique<ZVMLArrayVar>();
    if (className == "ZVMLDoubleArrayVar") return std::make_unique<ZVMLDoubleArrayVar>();
    if (className == "ZVMLStringArrayVar") return std::make_unique<ZVMLStringArrayVar>();
    if (className == "ZVMLIntArrayVar") return std::make_unique<ZVMLIntArrayVar>();
    return nullptr;
}

const std::vector<std::string>& ZVMLVar::ArchivableClassNames() {
    static const std::vector<std::string> names = {
        "ZVMLVar",      "ZVMLDoubleVar",      "ZVMLIntVar",         "ZVMLStringVar",  "ZVMLStringListVar",
        "ZVMLArrayVar", "ZVMLDoubleArrayVar", "ZVMLStringArrayVar", "ZVMLIntArrayVar"};
    return names;
}

const std::vector<std::string>& ZVMLVar::HandleClassNames() {
    static const std::vector<std::string> names = {"ZVMLDrawInstVar", "ZVMLEntityVar", "ZVMLLocationVar",
                                                   "ZVMLLevelVar", "ZVMLLayoutVar"};
    return names;
}

int ZVMLVar::TruncateToInt(double v) {
    // NaN has to go first: it compares false with both ends and would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    // Both ends are exact in a double, and anything at or past them returns before the cast. So
    // 1e20 gives 2147483647, while -3.7 passes both tests and becomes -3.
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
