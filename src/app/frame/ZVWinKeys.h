#pragma once
// The one table between Qt's keys and the Win32 virtual-key codes that the program records (last
// key down and up, the toggle key) and writes (keymap files): codes, the accelerator flags of the
// modifiers, and the names keymap files and the customize page show.
#include <string>

class ZVWinKeys {
public:
    // Accelerator flags, as keymap files store them.
    static constexpr unsigned char kVirtKey = 0x01, kNoInvert = 0x02, kShift = 0x04, kControl = 0x08,
                                   kAlt = 0x10;

    // The virtual-key code of a Qt key (a Qt::Key value; `keypad` when Qt reported the keypad
    // modifier); 0 for a key without one.
    static unsigned FromQtKey(int qtKey, bool keypad = false);
    // The Qt key of a virtual-key code, 0 for none; `keypad` (may be null) says whether it is a
    // keypad key (Qt reports those with the keypad modifier).
    static int ToQtKey(unsigned vk, bool* keypad = nullptr);
    // Accelerator flags (virtual key plus Shift, Ctrl, Alt) of Qt keyboard modifiers, and back.
    static unsigned char FlagsFromQtModifiers(int qtModifiers);
    static int QtModifiersFromFlags(unsigned char flags);
    // "Ctrl+Shift+F5", "Alt+Num 7"; the code in hexadecimal for a key without a name.
    static std::string KeyName(unsigned char flags, unsigned vk);
    static std::string KeyName(unsigned vk);
};
