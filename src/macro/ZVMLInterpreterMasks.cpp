// ZVMLInterpreter's run: the MASK statements, which rebuild the user's selection mask as the
// recorded commands left it. The run counts itself as one user of the user mask, so what these
// statements build stays in force until the macro ends.
//
// MASKCOLOR, MASKLSTYLE, MASKLWIDTH, MASKPEN and MASKENTITY take a list of numbers, as shown to
// the user (colours 1-64, styles 1-4, widths 1, 3, ..., 15, pens 1-8, entity kinds 1-62):
//   a lone positive number adds that element, a lone negative number removes it;
//   a list that begins with 0 replaces the whole filter by the numbers after it (0 alone empties);
//   a list of several numbers without a leading 0 adds each of them.
// MASKCLEAR empties every filter.
#include "app/commands/ZVMask.h"
#include "macro/detail/ZVMLInterpreterRun.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// The longest list a statement takes: a leading 0 and every entity kind many times over.
constexpr std::size_t kMaxListLength = 256;

enum class Filter { Colour, Style, Width, Pen, Kind };

struct Range {
    int last;
    bool oddOnly;
};

Filter FilterOf(std::string_view keyword) {
    if (keyword == "MASKCOLOR") return Filter::Colour;
    if (keyword == "MASKLSTYLE") return Filter::Style;
    if (keyword == "MASKLWIDTH") return Filter::Width;
    if (keyword == "MASKPEN") return Filter::Pen;
    return Filter::Kind;
}

Range RangeOf(Filter f) {
    switch (f) {
        case Filter::Colour:
            return {64, false};
        case Filter::Style:
            return {4, false};
        case Filter::Width:
            return {15, true};
        case Filter::Pen:
            return {8, false};
        case Filter::Kind:
            break;
    }
    return {62, false};
}

// The filter's element index of a shown number (colour 5 is index 4, width 5 is index 2).
int IndexOf(Filter f, int shown) {
    return f == Filter::Width ? (shown - 1) / 2 : shown - 1;
}

}  // namespace

void ZVMLInterpreter::Run::DoMaskClear(std::string_view args) {
    ReadArgs(args, 0, 0);
    ZVUserMask::s_user_mask.Clear();
}

void ZVMLInterpreter::Run::DoMask(std::string_view args) {
    ReadArgs(args, 1, kMaxListLength);
    const Filter filter = FilterOf(keyword_);
    const Range range = RangeOf(filter);
    std::vector<int> numbers;
    for (std::size_t i = 0; i < args_.size(); ++i) {
        const double v = Number(i);
        if (v != std::floor(v)) Fail(Which(i) + ": a whole number expected");
        const int n = Int(i);
        const long long magnitude = n < 0 ? -static_cast<long long>(n) : n;  // -INT_MIN overflows an int
        if (magnitude > range.last || (range.oddOnly && n != 0 && magnitude % 2 == 0))
            Fail(Which(i) + ": " + std::to_string(n) + " is not " +
                 (filter == Filter::Width ? "an odd width from 1 to 15"
                                          : "a number from 1 to " + std::to_string(range.last)));
        if (i > 0 && n <= 0) Fail(Which(i) + ": a list names elements by positive numbers after its first");
        numbers.push_back(n);
    }
    ZVMask& mask = ZVUserMask::s_user_mask;

    if (numbers.size() == 1 && numbers.front() != 0) {
        const int n = numbers.front();
        const bool add = n > 0;
        const int index = IndexOf(filter, add ? n : -n);
        switch (filter) {
            case Filter::Colour:
                (void)(add ? mask.AddColor(index) : mask.RemoveColor(index));
                break;
            case Filter::Style:
                (void)(add ? mask.AddStyle(index) : mask.RemoveStyle(index));
                break;
            case Filter::Width:
                (void)(add ? mask.AddWidth(index) : mask.RemoveWidth(index));
                break;
            case Filter::Pen:
                (void)(add ? mask.AddPen(index) : mask.RemovePen(index));
                break;
            case Filter::Kind:
                (void)(add ? mask.AddEntity(static_cast<ZVMaskTypes>(n))
                           : mask.RemoveEntity(static_cast<ZVMaskTypes>(-n)));
                break;
        }
        return;
    }

    if (numbers.front() != 0) {
        // A list without a leading 0 (as AddGeometry writes it) adds each element.
        for (const int n : numbers) {
            const int index = IndexOf(filter, n);
            switch (filter) {
                case Filter::Colour:
                    (void)mask.AddColor(index);
                    break;
                case Filter::Style:
                    (void)mask.AddStyle(index);
                    break;
                case Filter::Width:
                    (void)mask.AddWidth(index);
                    break;
                case Filter::Pen:
                    (void)mask.AddPen(index);
                    break;
                case Filter::Kind:
                    (void)mask.AddEntity(static_cast<ZVMaskTypes>(n));
                    break;
            }
        }
        return;
    }

    // A leading 0: the numbers after it are the whole filter.
    if (filter == Filter::Kind) {
        if (numbers.size() == 1) {
            (void)mask.AddEntity(ZVMask_None);
            return;
        }
        std::vector<ZVMaskTypes> kinds;
        for (std::size_t i = 1; i < numbers.size(); ++i)
            kinds.push_back(static_cast<ZVMaskTypes>(numbers[i]));
        (void)mask.SetEntities(kinds);
        return;
    }
    if (filter == Filter::Colour) {
        unsigned long words[2] = {0, 0};
        for (std::size_t i = 1; i < numbers.size(); ++i) {
            const int index = IndexOf(filter, numbers[i]);
            words[index / 32] |= 1UL << (index % 32);
        }
        mask.SetColor(words[0], words[1]);
        return;
    }
    unsigned bits = 0;
    for (std::size_t i = 1; i < numbers.size(); ++i) bits |= 1U << IndexOf(filter, numbers[i]);
    const auto byte = static_cast<unsigned char>(bits);
    if (filter == Filter::Style)
        (void)mask.SetStyle(byte);
    else if (filter == Filter::Width)
        mask.SetWidth(byte);
    else
        mask.SetPen(byte);
}
