#pragma once
// The keyboard shortcuts: accelerator entries (Win32 flags, virtual-key code, command id) read
// from and written to a keymap file (.kbd), one shortcut a line:
//     "0x%02X 0x%04X 0x%04X %-24s %s\n"  flags, key, command, key name, the command's prompt
// Only the three numbers are read back; the names are for the reader. From the table the frame
// builds its accelerators, and the four Alt tables that keep the menu bar's mnemonics off keys
// that have an Alt shortcut.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ZVAccel {
    std::uint8_t flags = 0;  // ZVWinKeys::kVirtKey, kShift, kControl, kAlt
    std::uint16_t key = 0;   // virtual-key code
    std::uint16_t cmd = 0;   // command id
    bool operator==(const ZVAccel&) const = default;
};

class ZVShortcutTable {
public:
    const std::string& GetFilename() const { return filename_; }
    void SetFilename(std::string path) { filename_ = std::move(path); }
    std::vector<ZVAccel>& Entries() { return entries_; }
    const std::vector<ZVAccel>& Entries() const { return entries_; }

    // Reads the file: the table becomes its lines that hold three numbers within their widths,
    // in file order, the first of duplicate keys kept; other lines are skipped. A missing file
    // keeps the table and gives false; a file that cannot be read is reported to the user, keeps
    // the table and gives false.
    bool ReadKeymap();
    // Start-up's read: the file's keys when it holds a sound keymap, else the default keys with one
    // message that names the file and what is wrong with it (it cannot be read, it is not text, it
    // holds no key, or it binds one key twice). A missing file gives the defaults too; it is
    // reported only with `reportMissing` (a file the user named, not the one the program looks
    // for when none was named). True when the file's keys are used.
    bool ReadKeymapOrDefaults(bool reportMissing);
    // The keys the program starts with when no keymap file gives its own: Esc leaves a command,
    // Enter accepts, the file and edit keys (Ctrl+N, O, S, Z, Y), F1 and Shift+F1 for help.
    static const std::vector<ZVAccel>& Defaults();

    // Writes the table in its order, whole or not at all (a failure is reported; false).
    // `prompt` gives a command's status-line prompt (may be null: none).
    bool WriteKeymap(const std::function<std::string(unsigned)>& prompt) const;
    // Fills the Alt tables from the table (the window then builds its accelerators from Entries()).
    void BuildAccelTable();

    // Binds the key to `cmd`, replacing what the same key did; removes its binding with cmd 0.
    void Assign(std::uint8_t flags, std::uint16_t key, std::uint16_t cmd);
    // The command bound to a key, 0 when none.
    std::uint16_t Find(std::uint8_t flags, std::uint16_t key) const;

    // Which of the 256 keys have a shortcut with Alt, Alt+Shift, Alt+Ctrl, Alt+Ctrl+Shift.
    enum AltTable { Alt, AltShift, AltCtrl, AltCtrlShift };
    static const std::array<bool, 256>& AltKeys(AltTable table) { return s_alt[table]; }

    // One line of a keymap file; false when it does not start with three numbers in their widths.
    static bool ParseLine(const std::string& line, ZVAccel& out);
    static constexpr std::size_t kMaxLine = 4096;  // longer lines are not keymap lines

private:
    // What one reading of the file found.
    struct FileRead {
        std::vector<ZVAccel> entries;  // the first of duplicate keys kept
        std::string error;             // the file could not be read: the reason
        bool text = true;              // no zero byte
        ZVAccel twice;                 // the first key bound twice, and its two lines
        std::size_t firstLine = 0, duplicateLine = 0;
    };
    FileRead ReadFile() const;

    std::string filename_;
    std::vector<ZVAccel> entries_;
    static std::array<std::array<bool, 256>, 4> s_alt;
};
