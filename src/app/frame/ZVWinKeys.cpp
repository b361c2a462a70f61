/*
 * Translates keys between Qt codes and Win32 virtual-key codes and makes readable names for them.
 * Letters, digits and function keys are computed by offset; the rest goes through one table that
 * serves both directions and the names. The translation is not one to one, since several Qt keys
 * can share a virtual key, so going there and back may give a different key. In both directions 0
 * means that no key matched.
 */
#include "app/frame/ZVWinKeys.h"

#include <QtCore/qnamespace.h>

#include <cstdio>

namespace {
// Neither code is unique by itself: 0x0D stands beside two Qt keys, and Qt::Key_Minus beside two
// virtual keys. Searches take the first hit, so the order of the rows matters.
struct KeyRow {
    unsigned vk;
    int qt;
    bool keypad;
    const char* name;
};

// Keys beyond the letters, digits and function keys, which are computed.
constexpr KeyRow kKeys[] = {
    {0x08, Qt::Key_Backspace, false, "Backspace"},
    {0x09, Qt::Key_Tab, false, "Tab"},
    {0x0C, Qt::Key_Clear, false, "Clear"},
    {0x0D, Qt::Key_Return, false, "Enter"},
    {0x0D, Qt::Key_Enter, true, "Enter"},
    {0x10, Qt::Key_Shift, false, "Shift"},
    {0x11, Qt::Key_Control, false, "Ctrl"},
    {0x12, Qt::Key_Alt, false, "Alt"},
    {0x13, Qt::Key_Pause, false, "Pause"},
    {0x14, Qt::Key_CapsLock, false, "Caps Lock"},
    {0x1B, Qt::Key_Escape, false, "Esc"},
    {0x20, Qt::Key_Space, false, "Space"},
    {0x21, Qt::Key_PageUp, false, "Page Up"},
    {0x22, Qt::Key_PageDown, false, "Page Down"},
    {0x23, Qt::Key_End, false, "End"},
    {0x24, Qt::Key_Home, false, "Home"},
    {0x25, Qt::Key_Left, false, "Left"},
    {0x26, Qt::Key_Up, false, "Up"},
    {0x27, Qt::Key_Right, false, "Right"},
    {0x28, Qt::Key_Down, false, "Down"},
    {0x29, Qt::Key_Select, false, "Select"},
    {0x2A, Qt::Key_Print, false, "Print"},
    {0x2B, Qt::Key_Execute, false, "Execute"},
    {0x2C, Qt::Key_SysReq, false, "Print Screen"},
    {0x2D, Qt::Key_Insert, false, "Ins"},
    {0x2E, Qt::Key_Delete, false, "Del"},
    {0x2F, Qt::Key_Help, false, "Help"},
    {0x5D, Qt::Key_Menu, false, "Application"},
    {0x6A, Qt::Key_Asterisk, true, "Num *"},
    {0x6B, Qt::Key_Plus, true, "Num +"},
    {0x6C, Qt::Key_Comma, true, "Num ,"},
    {0x6D, Qt::Key_Minus, true, "Num -"},
    {0x6E, Qt::Key_Period, true, "Num Del"},
    {0x6F, Qt::Key_Slash, true, "Num /"},
    {0x90, Qt::Key_NumLock, false, "Num Lock"},
    {0x91, Qt::Key_ScrollLock, false, "Scroll Lock"},
    {0xBA, Qt::Key_Semicolon, false, ";"},
    {0xBB, Qt::Key_Equal, false, "="},
    {0xBC, Qt::Key_Comma, false, ","},
    {0xBD, Qt::Key_Minus, false, "-"},
    {0xBE, Qt::Key_Period, false, "."},
    {0xBF, Qt::Key_Slash, false, "/"},
    {0xC0, Qt::Key_QuoteLeft, false, "`"},
    {0xDB, Qt::Key_BracketLeft, false, "["},
    {0xDC, Qt::Key_Backslash, false, "\\"},
    {0xDD, Qt::Key_BracketRight, false, "]"},
    {0xDE, Qt::Key_Apostrophe, false, "'"},
};

// Both numberings run without gaps inside these ranges, which is what makes the offsets work. The
// letter and digit codes also equal their ASCII characters, which KeyName relies on.
constexpr unsigned kVkA = 0x41, kVkZ = 0x5A, kVk0 = 0x30, kVk9 = 0x39, kVkNum0 = 0x60, kVkNum9 = 0x69,
                   kVkF1 = 0x70, kVkF24 = 0x87;
}  // namespace

unsigned ZVWinKeys::FromQtKey(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return kVkA + unsigned(qtKey - Qt::Key_A);
    // The 7 key gives 0x37, or 0x67 on the keypad.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? kVkNum0 : kVk0) + unsigned(qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return kVkF1 + unsigned(qtKey - Qt::Key_F1);
    // Qt reports Shift+Tab as a key of its own.
    if (qtKey == Qt::Key_Backtab) return 0x09;
    // Both columns must match here: by Qt code alone, the main minus key would hit the keypad row
    // first and give 0x6D instead of 0xBD. Keypad Home has no row of its own and gets 0x24 from
    // the second search.
    for (const KeyRow& r : kKeys)
        if (r.qt == qtKey && r.keypad == keypad) return r.vk;
    // A keypad key without a keypad code of its own is the main key.
    if (keypad)
        for (const KeyRow& r : kKeys)
            if (r.qt == qtKey) return r.vk;
    return 0;
}

int ZVWinKeys::ToQtKey(unsigned vk, bool* keypad) {
    // Cleared up front, so that the early returns for letters, main digits and function keys
    // report the main keyboard. The pointer may be null.
    if (keypad) *keypad = false;
    if (vk >= kVkA && vk <= kVkZ) return Qt::Key_A + int(vk - kVkA);
    if (vk >= kVk0 && vk <= kVk9) return Qt::Key_0 + int(vk - kVk0);
    if (vk >= kVkNum0 && vk <= kVkNum9) {
        if (keypad) *keypad = true;
        return Qt::Key_0 + int(vk - kVkNum0);
    }
    if (vk >= kVkF1 && vk <= kVkF24) return Qt::Key_F1 + int(vk - kVkF1);
    // For 0x0D the first row wins and gives Qt::Key_Return, so a keypad Enter does not come back
    // as one.
    for (const KeyRow& r : kKeys)
        if (r.vk == vk) {
            if (keypad) *keypad = r.keypad;
            return r.qt;
        }
    return 0;
}

unsigned char ZVWinKeys::FlagsFromQtModifiers(int qtModifiers) {
    // Set even without modifiers: ZVShortcutTable::Find compares flags exactly, and the default
    // keys carry this bit.
    unsigned char flags = kVirtKey;
    if (qtModifiers & Qt::ShiftModifier) flags |= kShift;
    if (qtModifiers & Qt::ControlModifier) flags |= kControl;
    if (qtModifiers & Qt::AltModifier) flags |= kAlt;
    return flags;
}

// The virtual-key flag has no Qt counterpart and is dropped, so a plain key gives 0.
int ZVWinKeys::QtModifiersFromFlags(unsigned char flags) {
    int mods = 0;
    if (flags & kShift) mods |= Qt::ShiftModifier;
    if (flags & kControl) mods |= Qt::ControlModifier;
    if (flags & kAlt) mods |= Qt::AltModifier;
    return mods;
}

std::string ZVWinKeys::KeyName(unsigned vk) {
    if ((vk >= kVkA && vk <= kVkZ) || (vk >= kVk0 && vk <= kVk9)) return std::string(1, char(vk));
    if (vk >= kVkNum0 && vk <= kVkNum9) return "Num " + std::string(1, char('0' + (vk - kVkNum0)));
    // 0x74 is named "F5": 0x74 - 0x70 + 1.
    if (vk >= kVkF1 && vk <= kVkF24) return "F" + std::to_string(vk - kVkF1 + 1);
    for (const KeyRow& r : kKeys)
        if (r.vk == vk) return r.name;
    char buf[16];
    // The mask limits the text to "0xFFFF" at most, which fits the buffer.
    std::snprintf(buf, sizeof buf, "0x%02X", vk & 0xFFFFu);
    return buf;
}

std::string ZVWinKeys::KeyName(unsigned char flags, unsigned vk) {
    std::string name;
    if (flags & kControl) name += "Ctrl+";
    if (flags & kAlt) name += "Alt+";
    if (flags & kShift) name += "Shift+";
    // Without the virtual-key flag the code is a character.
    if (!(flags & kVirtKey) && vk >= 0x20 && vk < 0x7F) return name + std::string(1, char(vk));
    // Character codes outside 0x20 to 0x7E come here too and are named like virtual keys. With
    // Ctrl, Shift and the virtual-key flag, 0x4E gives "Ctrl+Shift+N".
    return name + KeyName(vk);
}
