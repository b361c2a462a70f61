/*
 * Keeps the key bindings as one ordered list and turns it into keymap text and back. One reading
 * pass gathers the entries together with what is wrong with the file, and the two public readers
 * judge that result differently: the plain one tolerates duplicates and zero bytes, while the
 * start-up one gives up the whole file for either and takes the built-in keys. The Alt lookup
 * tables are derived from the list and do not follow edits, so they have to be built again after a
 * change.
 */
#include "app/frame/ZVShortcutTable.h"

#include "app/frame/ZVWinKeys.h"
#include "services/ZVMessageBoxes.h"
#include "services/ZVRegularFile.h"
#include "services/ZVReplacingFile.h"
#include "services/ZVWinApp.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

std::array<std::array<bool, 256>, 4> ZVShortcutTable::s_alt{};

namespace {
// "0x" and at least one hexadecimal digit; false when the value needs more than `max`.
bool ReadHex(const std::string& s, std::size_t& i, unsigned max, unsigned& value) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i + 2 > s.size() || s[i] != '0' || (s[i + 1] != 'x' && s[i + 1] != 'X')) return false;
    i += 2;
    unsigned long v = 0;
    std::size_t digits = 0;
    for (; i < s.size(); ++i, ++digits) {
        const char c = s[i];
        int d = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
        if (d < 0) break;
        v = v * 16 + unsigned(d);
        // Checked after each digit, so v cannot overflow however long the number is: with max
        // 0xFF, "0x100" grows through 1, 0x10 and 0x100 and fails at the third digit. Leading
        // zeros do no harm.
        if (v > max) return false;
    }
    if (digits == 0) return false;
    // A number runs up to a blank or the end of the line.
    if (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\r') return false;
    value = unsigned(v);
    return true;
}

void ReportFileError(const std::string& path, const std::string& reason) {
    ZVWinApp::MessageBoxFormat(ZVMB::OK | ZVMB::IconError,
                               std::string("The keymap file %1 could not be used: %2"), {path, reason});
}
}  // namespace

bool ZVShortcutTable::ParseLine(const std::string& line, ZVAccel& out) {
    std::size_t i = 0;
    unsigned flags = 0, key = 0, cmd = 0;
    // The three calls share i, each going on where the last one stopped, so their order is the
    // order of the columns. Nothing is stored in out unless all three succeed, and the text behind
    // the third number is not looked at.
    if (!ReadHex(line, i, 0xFF, flags) || !ReadHex(line, i, 0xFFFF, key) || !ReadHex(line, i, 0xFFFF, cmd))
        return false;
    out = {std::uint8_t(flags), std::uint16_t(key), std::uint16_t(cmd)};
    return true;
}

ZVShortcutTable::FileRead ZVShortcutTable::ReadFile() const {
    FileRead result;
    // Read as every data file is: a FIFO or a device under the name is refused, never waited on.
    constexpr std::uint64_t kMaxKeymapBytes = 4 * 1024 * 1024;
    const auto text = ZVRegularFile::Read(filename_, kMaxKeymapBytes);
    if (!text.ok()) {
        result.error = text.error().message;
        return result;
    }
    std::istringstream in(*text);
    std::vector<std::size_t> lines;  // the line of each entry
    std::string line;
    for (std::size_t number = 1; std::getline(in, line); ++number) {
        if (line.find('\0') != std::string::npos) result.text = false;
        if (line.size() > kMaxLine) continue;
        ZVAccel a;
        if (!ParseLine(line, a)) continue;
        bool duplicate = false;
        for (std::size_t i = 0; i < result.entries.size() && !duplicate; ++i) {
            const ZVAccel& e = result.entries[i];
            // Flags and key together identify a binding. The command is not compared, so a key
            // bound twice to the same command is a duplicate as well.
            if (e.flags != a.flags || e.key != a.key) continue;
            duplicate = true;
            if (result.duplicateLine == 0) {
                result.firstLine = lines[i];
                result.duplicateLine = number;
                result.twice = a;
            }
        }
        if (duplicate) continue;
        result.entries.push_back(a);
        lines.push_back(number);
    }
    if (in.bad()) result.error = "read error";
    return result;
}

bool ZVShortcutTable::ReadKeymap() {
    std::error_code ec;
    if (!std::filesystem::exists(filename_, ec)) return false;
    FileRead read = ReadFile();
    if (!read.error.empty()) {
        ReportFileError(filename_, read.error);
        return false;
    }
    // A file without a single valid line still counts as read: the table becomes empty and the
    // result is true, so a caller that needs keys has to test for that.
    entries_ = std::move(read.entries);
    return true;
}

bool ZVShortcutTable::ReadKeymapOrDefaults(bool reportMissing) {
    // Gives false so that each check below can return it directly; an empty problem installs the
    // defaults without a message.
    const auto useDefaults = [this](const std::string& problem) {
        entries_ = Defaults();
        if (!problem.empty())
            ZVWinApp::MessageBoxFormat(
                ZVMB::OK | ZVMB::IconWarning,
                std::string("The keymap file %1 %2. The default keys are used instead."),
                {filename_, problem});
        return false;
    };
    std::error_code ec;
    if (!std::filesystem::exists(filename_, ec)) return useDefaults(reportMissing ? "does not exist" : "");
    FileRead read = ReadFile();
    if (!read.error.empty()) return useDefaults("cannot be read: " + read.error);
    if (!read.text) return useDefaults("is not a text file");
    if (read.entries.empty()) return useDefaults("holds no keys");
    if (read.duplicateLine != 0)
        return useDefaults("binds " + ZVWinKeys::KeyName(read.twice.flags, read.twice.key) +
                           " twice (lines " + std::to_string(read.firstLine) + " and " +
                           std::to_string(read.duplicateLine) + ")");
    entries_ = std::move(read.entries);
    return true;
}

const std::vector<ZVAccel>& ZVShortcutTable::Defaults() {
    using K = ZVWinKeys;
    constexpr std::uint8_t plain = K::kVirtKey, ctrl = K::kVirtKey | K::kControl,
                           shift = K::kVirtKey | K::kShift;
    static const std::vector<ZVAccel> keys = {
        {plain, 0x1B, 43550},  // Esc: leave the command
        {plain, 0x0D, 43548},  // Enter: accept
        {ctrl, 0x4E, 57600},   // Ctrl+N: new
        {ctrl, 0x4F, 57601},   // Ctrl+O: open
        {ctrl, 0x53, 57603},   // Ctrl+S: save
        {ctrl, 0x5A, 57643},   // Ctrl+Z: undo
        {ctrl, 0x59, 57644},   // Ctrl+Y: redo
        {plain, 0x70, 57670},  // F1: help
        {shift, 0x70, 57669},  // Shift+F1: help on the command in progress
    };
    return keys;
}

bool ZVShortcutTable::WriteKeymap(const std::function<std::string(unsigned)>& prompt) const {
    ZVReplacingFile file;
    ZVStatus s = file.Open(filename_);
    for (const ZVAccel& a : entries_) {
        if (!s.ok()) break;
        std::string text = prompt ? prompt(a.cmd) : std::string();
        // A line break inside a prompt would split the entry, and the rest would be read back as a
        // line of its own.
        for (char& c : text)
            if (c == '\n' || c == '\r') c = ' ';
        // The numbers and their blanks take 19 characters and the name at least 24 more; %-24s
        // pads a short name but does not cut a long one. The prompt is added outside the buffer,
        // so its length does not matter here.
        char head[64];
        std::snprintf(head, sizeof head, "0x%02X 0x%04X 0x%04X %-24s ", a.flags, a.key, a.cmd,
                      ZVWinKeys::KeyName(a.flags, a.key).c_str());
        s = file.Write(std::string(head) + text + "\n");
    }
    // The first failure ends the loop with its status in s, which also skips the commit.
    if (s.ok()) s = file.Commit();
    if (!s.ok()) {
        ReportFileError(filename_, s.error().message);
        return false;
    }
    return true;
}

void ZVShortcutTable::BuildAccelTable() {
    // The tables are static, so a build from one table object replaces what another had built.
    // Without the clearing, a shortcut removed from the list would keep its mark.
    for (auto& t : s_alt) t.fill(false);
    for (const ZVAccel& a : entries_) {
        if (a.key >= 256) continue;
        // The two low bits play no part in the choice. The remaining bits are compared exactly, so
        // an entry without Alt ends in the default case and marks nothing.
        switch (a.flags & ~0x03) {
            case ZVWinKeys::kAlt:
                s_alt[Alt][a.key] = true;
                break;
            case ZVWinKeys::kAlt | ZVWinKeys::kShift:
                s_alt[AltShift][a.key] = true;
                break;
            case ZVWinKeys::kAlt | ZVWinKeys::kControl:
                s_alt[AltCtrl][a.key] = true;
                break;
            case ZVWinKeys::kAlt | ZVWinKeys::kControl | ZVWinKeys::kShift:
                s_alt[AltCtrlShift][a.key] = true;
                break;
            default:
                break;
        }
    }
}

void ZVShortcutTable::Assign(std::uint8_t flags, std::uint16_t key, std::uint16_t cmd) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->flags == flags && it->key == key) {
            // The erase invalidates the iterator, so the function has to return right after it. A
            // changed command keeps its place in the list, and with it its line in a written file.
            if (cmd == 0)
                entries_.erase(it);
            else
                it->cmd = cmd;
            return;
        }
    if (cmd != 0) entries_.push_back({flags, key, cmd});
}

// The flags must match exactly, the virtual-key bit included.
std::uint16_t ZVShortcutTable::Find(std::uint8_t flags, std::uint16_t key) const {
    for (const ZVAccel& a : entries_)
        if (a.flags == flags && a.key == key) return a.cmd;
    return 0;
}
