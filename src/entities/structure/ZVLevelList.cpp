/*
 * Turns level text into dotted level numbers and tests levels against them. StringToLevelNumbers
 * cuts the text at commas and expands ranges, and its result can feed a level_discriminator, which
 * compares number strings exactly. The other tests match a name or number, or a displayed flag.
 * QueryDisplayedLevels walks down from given levels through children whose own flag is set.
 */
#include "entities/structure/ZVLevelList.h"

#include "entities/structure/detail/ZVLevelTextParse.h"

#include <algorithm>
#include <climits>

namespace {

using zv_level_text::LeadingLevelChars;
using zv_level_text::Trim;

// Leading decimal digits; none gives 0. Values past INT_MAX give -1 (refused by every caller).
long long LeadingNumber(const std::string& s) {
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Testing after each digit keeps v at or below INT_MAX before the next multiplication, so
        // long long cannot overflow.
        if (v > INT_MAX) return -1;
    }
    return v;
}

}  // namespace

bool name_discriminator::evaluate(const ZVLevel* level) const {
    return !text_.empty() && level && (level->GetDescriptor() == text_ || level->GetLevelNumberString() == text_);
}

bool level_displayed_discrim::evaluate(const ZVLevel* level) const {
    return level && (net_ ? level->IsDisplayed() : level->IsDisplayedFlagSet());
}

bool level_discriminator::evaluate(const ZVLevel* level) const {
    if (!level) return false;
    const std::string n = level->GetLevelNumberString();
    // The parser stores an empty string for an item such as "abc", so a level without a number
    // must be refused before the search.
    return !n.empty() && std::find(numbers_.begin(), numbers_.end(), n) != numbers_.end();
}

void StringToLevelNumbers(const std::string& input, bool single, std::vector<std::string>& out) {
    out.clear();
    const std::string text = Trim(input);
    if (single) {
        // Takes the leading digits and dots: "2.5,3" gives "2.5", while text starting with a dot
        // gives no entry.
        if (!text.empty() && text[0] != '.') out.push_back(LeadingLevelChars(text));
        return;
    }
    std::size_t start = 0;
    // The bound includes size() so that a trailing comma yields one last empty item, which is
    // skipped, and the loop then ends.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = Trim(text.substr(start, comma - start));
        start = comma + 1;
        if (item.empty()) continue;
        const auto dash = item.find('-');
        if (dash == std::string::npos) {
            out.push_back(LeadingLevelChars(item));
            continue;
        }
        const std::string left = Trim(item.substr(0, dash));
        const std::string right = Trim(item.substr(dash + 1));
        if (right.find('-') != std::string::npos) continue;
        const auto dl = left.rfind('.'), dr = right.rfind('.');
        // Both ends must have their last dot at the same place and share the text before it.
        // "2.1-2.3" has prefix "2." and counts 1 to 3, giving 2.1, 2.2 and 2.3; "2.1-3" gives
        // nothing.
        if (dl != dr) continue;
        const std::string prefix = dl == std::string::npos ? std::string() : left.substr(0, dl + 1);
        if (dl != std::string::npos && right.compare(0, dl + 1, prefix) != 0) continue;
        const long long from = LeadingNumber(left.substr(prefix.size()));
        const long long to = LeadingNumber(right.substr(prefix.size()));
        // A mistyped range must not create thousands of levels or overflow.
        if (from < 0 || to < 0 || from > to || to - from >= kMaxLevelRange) continue;
        for (long long v = from; v <= to; ++v) out.push_back(prefix + std::to_string(v));
    }
}

std::vector<ZVLevel*> QueryDisplayedLevels(const std::vector<ZVLevel*>& levels) {
    std::vector<ZVLevel*> out;
    for (ZVLevel* l : levels)
        if (l && l->IsDisplayedFlagSet()) out.push_back(l);
    // Indexing is required because out grows inside the loop and iterators would become invalid. A
    // displayed child under a hidden parent is not reached from that parent, and one passed in
    // along with its displayed parent appears twice.
    for (std::size_t i = 0; i < out.size(); ++i)
        for (ZVLevel* c : out[i]->level_list())
            if (c->IsDisplayedFlagSet()) out.push_back(c);
    return out;
}
