#pragma once
// One state of the conversation bar: what a prompt shows and accepts. The bar keeps the current
// one and a stack of saved ones, so that a command nested in another puts back what it found. A
// plain value: copies are made by assignment.
#include <array>
#include <string>

struct ZVMenuState {
    static constexpr int kMenuButtons = 11;
    static constexpr int kFields = 4;
    static constexpr unsigned long kAcceptBit = 0x800;   // accept enabled
    static constexpr unsigned long kBackupBit = 0x1000;  // back up and escape enabled
    static constexpr unsigned long kMenuMask = 0x7FF;    // the menu buttons' bits

    // How the fields are read.
    static constexpr int kText = 0;
    static constexpr int kInteger = 1;
    static constexpr int kFloating = 2;

    std::array<std::string, kMenuButtons> menuTexts;
    unsigned long buttonMask = 0;  // bits 0-10: menu button n+1 shown
    int highlight = 0;             // 0 none, 1-11 the highlighted menu item
    unsigned long fieldMask = 0;   // bit 0 the unlabelled field, bits 1-3 the labelled fields shown
    bool accept = false;
    bool backup = false;
    std::string prompt;
    std::string secondary;
    int valueType = kText;                         // kText, kInteger or kFloating
    std::array<std::string, kFields> fieldLabels;  // label 0 is never shown
    // What the fields hold now (set by the bar, written by typing).
    std::array<std::string, kFields> fieldTexts;
    // The texts as last read into the values or set with them: a field whose text differs has
    // been typed into since, and is read at the next accept.
    std::array<std::string, kFields> takenTexts;
    std::array<int, kFields> intValues{};        // the value (or default) of each field
    std::array<double, kFields> doubleValues{};  // the same, floating

    bool FieldShown(int n) const { return n >= 0 && n < kFields && (fieldMask & (1ul << n)) != 0; }

    bool operator==(const ZVMenuState&) const = default;
};
