#pragma once
// Level text: a dotted level number ("2.5" is child 5 of top-level level 2), lists of them joined
// by "," with ranges "2.1-2.3", or a level's name; the function that splits such text into level
// numbers and the level tests that the lookups use. The look-ups of a part's levels by text are
// the document's (ZVPartLevels.h).
#include "entities/structure/ZVLevel.h"

#include <string>
#include <vector>

// Accepts a level whose name or dotted number equals the text exactly; an empty text accepts none.
class name_discriminator : public ZVLevelDiscrim {
public:
    explicit name_discriminator(std::string text) : text_(std::move(text)) {}
    bool evaluate(const ZVLevel* level) const override;

private:
    std::string text_;
};

// true: levels shown with their parents; false: levels whose own displayed flag is set.
class level_displayed_discrim : public ZVLevelDiscrim {
public:
    explicit level_displayed_discrim(bool net) : net_(net) {}
    bool evaluate(const ZVLevel* level) const override;

private:
    bool net_;
};

// Accepts a numbered level whose dotted number is in the list.
class level_discriminator : public ZVLevelDiscrim {
public:
    explicit level_discriminator(std::vector<std::string> numbers) : numbers_(std::move(numbers)) {}
    bool evaluate(const ZVLevel* level) const override;

private:
    std::vector<std::string> numbers_;
};

// Splits level text into dotted numbers; `single` takes the first only. Items are trimmed, so
// "1, 2" names levels 1 and 2. A range longer than kMaxLevelRange gives nothing.
void StringToLevelNumbers(const std::string& text, bool single, std::vector<std::string>& out);
constexpr int kMaxLevelRange = 10000;
// The levels with their own displayed flag set among `levels`, then their such children, breadth first.
std::vector<ZVLevel*> QueryDisplayedLevels(const std::vector<ZVLevel*>& levels);
