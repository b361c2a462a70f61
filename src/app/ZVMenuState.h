#pragma once
// One state of the conversation bar: what a prompt shows and accepts. The bar keeps the current
// one and a stack of saved ones, so that a command nested in another puts back what it found.
#include <array>
#include <string>

struct ZVMenuState {
    static constexpr int kMenuButtons = 11;
    static constexpr int kFields = 4;
    static constexpr unsigned long kAcceptBit = 0x800;   // accept enabled
    static constexpr unsigned long kBackupBit = 0x1000;  // back up and escape enabled
    static constexpr unsigned long kMenuMask = 0x7FF;    // the menu buttons' bits

    std::array<std::string, kMenuButtons> menuTexts;
    unsigned long buttonMask = 0;  // bits 0-10: menu button n+1 shown
    int highlight = 0;             // 0 none, 1-11 the highlighted menu item
    unsigned long fieldMask = 0;   // bit n: field n active
    bool accept = false;
    bool backup = false;
    std::string prompt;
    std::string secondary;
    int valueType = 0;  // 0 none, 1 string, 2 integer, 3 double
    std::array<std::string, kFields> fieldLabels;
    std::array<std::string, kFields> fieldTexts;
    std::array<int, kFields> intValues{};
    std::array<double, kFields> doubleValues{};

    bool operator==(const ZVMenuState&) const = default;
};
