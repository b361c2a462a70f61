/*
 * Turns lines of text into checked steps and plays them into a frame window as commands, field
 * texts, button calls and mouse or key events. Parsing stops at the first malformed line, so a
 * script with an error in it yields no steps at all. The player walks the steps with one index,
 * next_, which RunNext, TakeSheet, TakeAnswer and ChooseFromList share; a step taken by one is
 * gone for the others. Play pushes steps from outside, while WaitForInput hands them to a prompt
 * that is already waiting. The first error is the one kept, with script name and line.
 */
#include "app/commands/ZVInputScript.h"

#include "app/frame/ZVBasicConvBar.h"
#include "app/frame/ZVFrameWindow.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "base/ZVNumText.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVPartView.h"
#include "services/ZVRegularFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Menu button n has the id kMenuFirst + n - 1, so button 1 is 43537 and button 11, the highest a
// step may name, is 43547, just below kAccept.
constexpr unsigned kMenuFirst = 43537, kAccept = 43548;
constexpr unsigned kVkShift = 0x10, kVkControl = 0x11;

// The line feed is left out because Parse cuts the text at line feeds before anything is trimmed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}
// The result is a view into the caller's text, not a copy, so it is good only as long as that text
// lives.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}
// Changes the ASCII letters only and leaves other bytes as they are, whatever the locale.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}
// The first word and what follows it (blanks dropped).
std::string_view FirstWord(std::string_view s, std::string_view& rest) {
    s = Trim(s);
    std::size_t n = 0;
    while (n < s.size() && !IsBlank(s[n])) ++n;
    rest = Trim(s.substr(n));
    return s.substr(0, n);
}
std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> words;
    // The same variable is source and remainder in the loop below; that works because FirstWord
    // takes its text by value and writes the remainder from its own copy.
    std::string_view rest = s;
    while (!Trim(rest).empty()) words.push_back(FirstWord(rest, rest));
    return words;
}

struct KeyName {
    const char* name;
    unsigned vk;
};
constexpr KeyName kKeys[] = {
    {"enter", 0x0D},  {"escape", 0x1B}, {"tab", 0x09}, {"space", 0x20}, {"backspace", 0x08},
    {"delete", 0x2E}, {"left", 0x25},   {"up", 0x26},  {"right", 0x27}, {"down", 0x28},
};

// A key: a code, a letter or digit, a name, or f1-f12; 0 when none of them.
unsigned KeyCode(std::string_view word) {
    if (const std::optional<long long> n = zv::ParseInt(word)) {
        // A single digit means the key with that digit and not a key code: "8" gives 0x38, whereas
        // "13" is taken as the code 13, which is enter.
        if (word.size() == 1) return static_cast<unsigned>('0' + *n);  // the digit's key
        return *n > 0 && *n < 256 ? static_cast<unsigned>(*n) : 0;
    }
    const std::string w = Lower(word);
    // A letter's key code is its capital: "a" gives 65. This comes before the function keys, so a
    // lone "f" is the letter.
    if (w.size() == 1 && w[0] >= 'a' && w[0] <= 'z') return static_cast<unsigned>(w[0] - 'a' + 'A');
    for (const KeyName& k : kKeys)
        if (w == k.name) return k.vk;
    if (w.size() >= 2 && w[0] == 'f') {
        const std::optional<long long> f = zv::ParseInt(w.substr(1));
        // The function keys run on from 0x70: "f5" gives 0x70 + 5 - 1 = 0x74. Anything outside f1
        // to f12 falls through to 0.
        if (f && *f >= 1 && *f <= 12) return static_cast<unsigned>(0x70 + *f - 1);
    }
    return 0;
}

// A quoted text with backslash escapes; false when it is not closed or something follows it.
bool Unquote(std::string_view s, std::string& out) {
    out.clear();
    // Starts at 1 because the callers have already seen the opening quote at index 0.
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        // The first quote without a backslash closes the text, and only blanks may follow it: "ab"
        // with c behind it is refused.
        if (c == '"') return Trim(s.substr(i + 1)).empty();
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the escaped character; a backslash at the very end has none and leaves the
        // text unclosed.
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            default:
                return false;
        }
    }
    return false;
}

std::string Quoted(const std::string& text) {
    // Cuts long text to 60 bytes so that an error message stays short; the step keeps its full
    // text.
    std::string shown = text.size() > 60 ? text.substr(0, 60) + "..." : text;
    return "\"" + shown + "\"";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

ZVResult<ZVInputScript> ZVInputScript::Parse(std::string_view text, std::string_view name, Form form) {
    ZVInputScript script;
    script.name_ = std::string(name);
    // An upper bound, since a line makes at most one step; the extra one is for a last line
    // without a line feed.
    script.steps_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t pos = 0;
    int number = 0;
    // Reads number by reference, so each error names the line being read when it is made.
    const auto wrong = [&](const std::string& reason) {
        return ZVError{kZVInvalid, script.name_ + ":" + std::to_string(number) + ": " + reason};
    };
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        // Steps over the line feed. After "a\n" pos equals the size and the loop ends, so a
        // closing line feed adds no empty line; in an answers file "a\n\n" therefore holds one
        // answer and one empty answer.
        pos = end + 1;
        ++number;
        // Done before the length check and before raw can become an answer's text, so files with
        // CR LF line ends read the same as those with LF.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (raw.size() > kMaxLineBytes)
            return wrong("the line is longer than " + std::to_string(kMaxLineBytes) + " bytes");
        if (raw.find('\0') != std::string_view::npos) return wrong("the line holds a zero byte");
        const std::string_view line = Trim(raw);
        ZVInputStep step;
        step.line = number;
        if (line.empty() || line.front() == '#') {
            // A comment line is skipped in both forms, an empty line only in a script; in an
            // answers file it must stay a step, or the later answers would each reach the prompt
            // before theirs.
            if (form == Form::Script || !line.empty()) continue;
            step.kind = ZVInputStep::Kind::Answer;  // an answers file's empty line: the default
            script.steps_.push_back(std::move(step));
            continue;
        }
        std::string_view rest;
        const std::string keyword = Lower(FirstWord(line, rest));
        const std::vector<std::string_view> args = Words(rest);
        // Returns an error to pass on, or nothing when the number of words fits. Steps with free
        // text (type, answer, choose, sheet) don't use it, since their text may hold any number of
        // words.
        const auto count = [&](std::size_t least, std::size_t most) -> std::optional<ZVError> {
            if (args.size() < least || args.size() > most) {
                const std::string wanted = least == most
                                               ? std::to_string(least)
                                               : std::to_string(least) + " to " + std::to_string(most);
                return wrong(keyword + " takes " + wanted + (most == 1 ? " argument" : " arguments") +
                             ", not " + std::to_string(args.size()));
            }
            return std::nullopt;
        };
        using Kind = ZVInputStep::Kind;
        if (keyword == "command") {
            if (auto e = count(1, 2)) return *e;
            const std::optional<long long> id = zv::ParseInt(args[0]);
            if (!id || *id < 1 || *id > 65535)
                return wrong("command: the id must be a number from 1 to 65535");
            // Without a second word the command is posted with step 0.
            long long restart = 0;
            if (args.size() == 2) {
                const std::optional<long long> s = zv::ParseInt(args[1]);
                if (!s || *s < 0 || *s > 1000)
                    return wrong("command: the step must be a number from 0 to 1000");
                restart = *s;
            }
            step.kind = Kind::Command;
            step.id = static_cast<unsigned>(*id);
            step.number = static_cast<int>(restart);
        } else if (keyword == "type") {
            std::string_view after;
            // Split by hand instead of through args, because the text after the field number must
            // keep the blanks between its words.
            const std::string_view field = FirstWord(rest, after);
            const std::optional<long long> f = zv::ParseInt(field);
            if (field.empty() || !f || *f < 0 || *f > 3)
                return wrong("type: a field number from 0 to 3 comes first");
            step.kind = Kind::Type;
            step.number = static_cast<int>(*f);
            // Without quotes the text has lost its outer blanks and is taken literally,
            // backslashes included; quotes are needed to keep such blanks or to write a line feed
            // or tab.
            if (!after.empty() && after.front() == '"') {
                if (!Unquote(after, step.text)) return wrong("type: the quoted text is not closed properly");
            } else {
                step.text = std::string(after);
            }
        } else if (keyword == "menu") {
            if (auto e = count(1, 1)) return *e;
            const std::optional<long long> n = zv::ParseInt(args[0]);
            if (!n || *n < 1 || *n > 11) return wrong("menu: the button must be a number from 1 to 11");
            step.kind = Kind::Menu;
            step.number = static_cast<int>(*n);
        } else if (keyword == "accept" || keyword == "backup" || keyword == "escape") {
            if (auto e = count(0, 0)) return *e;
            step.kind = keyword == "accept"   ? Kind::Accept
                        : keyword == "backup" ? Kind::Backup
                                              : Kind::Escape;
        } else if (keyword == "move" || keyword == "press" || keyword == "release" || keyword == "click") {
            if (auto e = count(4, 4)) return *e;
            step.kind = keyword == "move"      ? Kind::Move
                        : keyword == "press"   ? Kind::Press
                        : keyword == "release" ? Kind::Release
                                               : Kind::Click;
            const std::string view = Lower(args[0]);
            const std::optional<long long> n = zv::ParseInt(view);
            // The test for "active" comes first, so n is looked into only when the word is meant
            // to be a number.
            if (view != "active" && (!n || *n < 1 || *n > 1000))
                return wrong(keyword + ": the view is \"active\" or a view number from 1, not \"" +
                             std::string(args[0].substr(0, 40)) + "\"");
            // 0 stands for the active view from here on, which is why a written view number has to
            // start at 1.
            step.view = view == "active" ? 0 : static_cast<int>(*n);
            double xyz[3];
            for (int k = 0; k < 3; ++k) {
                // Checked for being finite as well, so that no infinity or NaN reaches the view
                // conversion or the recorded cursor position.
                const std::optional<double> v = zv::ParseDouble(args[1 + k]);
                if (!v || !std::isfinite(*v))
                    return wrong(keyword + ": " + std::string("xyz").substr(k, 1) +
                                 " must be a finite number, not \"" + std::string(args[1 + k].substr(0, 40)) +
                                 "\"");
                xyz[k] = *v;
            }
            step.point = ZVCoord(xyz[0], xyz[1], xyz[2]);
        } else if (keyword == "key") {
            if (auto e = count(1, 1)) return *e;
            step.kind = Kind::Key;
            // KeyCode returns 0 for an unknown word, so 0 can never be a key of a step.
            step.id = KeyCode(args[0]);
            if (step.id == 0)
                return wrong("key: no key is called \"" + std::string(args[0].substr(0, 40)) + "\"");
        } else if (keyword == "hold") {
            // A hold step gives the whole new state and not a change: "hold ctrl" after "hold
            // shift" lets shift go, and "hold" alone lets both go.
            step.kind = Kind::Hold;
            for (std::string_view a : args) {
                const std::string k = Lower(a);
                if (k == "ctrl")
                    step.ctrl = true;
                else if (k == "shift")
                    step.shift = true;
                else
                    return wrong("hold: only ctrl and shift can be held, not \"" +
                                 std::string(a.substr(0, 40)) + "\"");
            }
        } else if (keyword == "answer") {
            step.kind = Kind::Answer;
            step.text = std::string(rest);
        } else if (keyword == "choose") {
            step.kind = Kind::Choose;
            if (!rest.empty() && rest.front() == '"') {
                if (!Unquote(rest, step.text)) return wrong("choose: the quoted text is not closed properly");
                // An empty text is how ChooseFromList recognises a cancel, so a quoted empty entry
                // must not get through as one.
                if (step.text.empty()) return wrong("choose: the entry's text is empty (\"choose\" alone cancels)");
            } else {
                step.text = std::string(rest);
            }
        } else if (keyword == "sheet") {
            step.kind = Kind::Sheet;
            std::string_view more;
            step.text = Lower(FirstWord(rest, more));
            if (step.text != "ok" && step.text != "cancel" && step.text != "apply" && step.text != "edit" &&
                step.text != "move")
                return wrong("sheet: the button must be ok, cancel, apply, edit or move");
            // Takes one field per pass and leaves the remainder in more. For A=1 B="x y" the first
            // pass stores A with 1 and leaves B="x y"; the second stores B with x y and leaves
            // nothing.
            while (!more.empty()) {
                const std::size_t eq = more.find('=');
                // Blanks before the equals sign are dropped, but a blank inside the name is
                // refused: it means that a word without a value stands before this field.
                const std::string_view name = eq == std::string_view::npos ? more : Trim(more.substr(0, eq));
                if (eq == std::string_view::npos || name.empty() ||
                    std::any_of(name.begin(), name.end(), IsBlank))
                    return wrong("sheet: a field is written NAME=VALUE");
                std::string_view value = more.substr(eq + 1);
                std::string text;
                if (!value.empty() && value.front() == '"') {
                    // Finds the closing quote first, stepping over escaped characters, because
                    // Unquote refuses anything that follows the quote and so may be given only
                    // this value.
                    std::size_t i = 1;
                    for (; i < value.size() && value[i] != '"'; ++i)
                        if (value[i] == '\\') ++i;
                    if (i >= value.size() || !Unquote(value.substr(0, i + 1), text))
                        return wrong("sheet: the quoted value of " + std::string(name) + " is not closed properly");
                    more = Trim(value.substr(i + 1));
                } else {
                    // FirstWord skips leading blanks, so an empty value with another field behind
                    // it needs quotes: A="" B=2. Written A= B=2, the value of A would be B=2.
                    text = std::string(FirstWord(value, more));
                }
                step.fields.emplace_back(std::string(name), std::move(text));
            }
        } else {
            // An answers file's line: the whole line answers the waiting prompt.
            step.kind = Kind::Answer;
            // An answers file keeps the line with its outer blanks, for whoever takes the step to
            // trim. A script's line whose first word is no keyword ends here too, trimmed.
            step.text = std::string(form == Form::Answers ? raw : line);
        }
        script.steps_.push_back(std::move(step));
    }
    // Counts empty and comment lines as well, so an error about the script's end points at the
    // real last line.
    script.lastLine_ = number;
    return script;
}

ZVResult<ZVInputScript> ZVInputScript::Load(const std::string& path, Form form, std::size_t maxBytes) {
    // Opened as every data file is: a FIFO or a device under the name is refused, never waited on.
    auto text = ZVRegularFile::Read(path, maxBytes);
    if (text.ok()) return Parse(*text, path, form);
    std::error_code ec;
    // The size is asked for only after the read has failed, to tell a file that is too large from
    // one that cannot be read. The overload with an error code doesn't throw; if it fails too, the
    // reader's own message is used.
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > maxBytes)
        return ZVError{kZVInvalid,
                       "the input script " + path + " is larger than " + std::to_string(maxBytes) + " bytes"};
    return ZVError{kZVInvalid, "cannot read the input script " + path + ": " + text.error().message};
}

// No keywords are read here: apart from "escape", in any case and with blanks around it, each
// entry is an answer as it stands, so "accept" is just text. Entries are numbered from 1 in place
// of lines.
ZVInputScript ZVInputScript::FromAnswers(const std::vector<std::string>& answers, std::string_view name) {
    ZVInputScript script;
    script.name_ = std::string(name);
    for (const std::string& a : answers) {
        ZVInputStep step;
        step.line = ++script.lastLine_;
        const std::string_view t = Trim(a);
        step.kind = Lower(t) == "escape" ? ZVInputStep::Kind::Escape : ZVInputStep::Kind::Answer;
        step.text = a;
        script.steps_.push_back(std::move(step));
    }
    return script;
}

void ZVInputScript::Append(ZVInputScript other) {
    // A script without steps takes over the other's name, so that messages name the source the
    // steps came from; otherwise the first name stays.
    if (steps_.empty()) {
        steps_ = std::move(other.steps_);
        name_ = std::move(other.name_);
    } else {
        steps_.insert(steps_.end(), std::make_move_iterator(other.steps_.begin()),
                      std::make_move_iterator(other.steps_.end()));
    }
    lastLine_ = other.lastLine_;
}

// ---------------------------------------------------------------------------------------------
// Playing

namespace {

// The players alive now, oldest first. Being a local static, the list is built at its first use,
// whenever the first player is made.
std::vector<ZVInputScriptPlayer*>& LivePlayers() {
    static std::vector<ZVInputScriptPlayer*> players;
    return players;
}

}  // namespace

ZVInputScriptPlayer::ZVInputScriptPlayer(ZVInputScript script) : own_(std::move(script)), script_(own_) {
    LivePlayers().push_back(this);
}

// Plays the caller's script; a null pointer falls back on own_.
ZVInputScriptPlayer::ZVInputScriptPlayer(const ZVInputScript* script) : script_(script ? *script : own_) {
    LivePlayers().push_back(this);
}

ZVInputScriptPlayer::~ZVInputScriptPlayer() {
    auto& live = LivePlayers();
    // Removes by value and not from the end, so players may end in any order and the newest one
    // left becomes the current one.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

ZVInputScriptPlayer* ZVInputScriptPlayer::Current() {
    return LivePlayers().empty() ? nullptr : LivePlayers().back();
}

// Gives a sheet the step meant for it, or null when the next step is of another kind; that step is
// then left where it is. Sheets must take their steps this way, as a sheet step that reaches Carry
// is an error.
const ZVInputStep* ZVInputScriptPlayer::TakeSheet() {
    if (Finished()) return nullptr;
    const ZVInputStep& step = script_.Steps()[next_];
    if (step.kind != ZVInputStep::Kind::Sheet) return nullptr;
    ++next_;
    return &step;
}

// Returns the index of the chosen entry. An empty result is either a cancel the script asked for,
// which records no error, or a failure, which goes through SheetFailed and stops the script.
std::optional<std::size_t> ZVInputScriptPlayer::ChooseFromList(const std::string& caption,
                                                               const std::vector<std::string>& choices) {
    const std::string what = caption.empty() ? std::string("a list to choose from") : "the list " + Quoted(caption);
    if (Finished()) {
        SheetFailed(nullptr, what + " opened after the script had ended; it was cancelled");
        return std::nullopt;
    }
    const ZVInputStep& step = script_.Steps()[next_];
    if (step.kind != ZVInputStep::Kind::Choose) {
        SheetFailed(nullptr, what + " opened, and the next step is no choose step");
        return std::nullopt;
    }
    // The step counts as used from here, even if its entry is not in the list.
    ++next_;
    if (step.text.empty()) return std::nullopt;
    // The entry must match in full, including case; of equal entries the first is chosen.
    const auto found = std::find(choices.begin(), choices.end(), step.text);
    if (found == choices.end()) {
        SheetFailed(&step, "choose: " + what + " has no entry " + Quoted(step.text));
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - choices.begin());
}

// Stops the script even when an earlier error keeps its place in error_. Without a step, the error
// names the line of the step that would come next, or the last line when none is left.
void ZVInputScriptPlayer::SheetFailed(const ZVInputStep* step, const std::string& reason) {
    if (error_.empty()) {
        const int line = step                              ? step->line
                         : next_ < script_.Steps().size() ? script_.Steps()[next_].line
                                                          : script_.LastLine();
        error_ = script_.Name() + ":" + std::to_string(line) + ": " + reason;
    }
    stopped_ = true;
}

ZVWaitSource::Woken ZVInputScriptPlayer::WaitForInput(ZVMainFrameCore& frame) {
    if (RunNext(frame)) return Woken::Posted;
    // Nothing left to play and a prompt waits: it cannot be answered, so it ends as escaped.
    if (escapes_ >= kMaxEscapes) return Woken::Quit;
    // The count goes up with every escape, but only the first one words an error, and only if a
    // failed step has not already left one that explains the end.
    if (escapes_++ == 0 && error_.empty()) {
        const std::string prompt = frame.ConvBar().State().prompt;
        error_ =
            script_.Name() + ":" + std::to_string(script_.LastLine()) + ": the script ended while a prompt " +
            (prompt.empty() ? std::string("waited") : "waited (" + Quoted(prompt) + ")") + "; it was escaped";
    }
    frame.PostEvent(EvEscape);
    return Woken::Posted;
}

void ZVInputScriptPlayer::Play(ZVMainFrameCore& frame) {
    while (RunNext(frame)) {
        // Lets the step's events and whatever they start run before the next step is read. If this
        // player is also the frame's wait source, a prompt opened in here takes further steps
        // through WaitForInput, so next_ may have moved on by several.
        frame.DrainQueue();
        if (frame.QuitRequested()) break;
    }
    // Handles what is still queued when there was no step to play, or none left; after a quit
    // request the queue is left alone.
    if (!frame.QuitRequested()) frame.DrainQueue();
    // A run that ends with steps left did not do what the script says: named, not passed over.
    if (frame.QuitRequested() && !Finished() && error_.empty())
        error_ = script_.Name() + ":" + std::to_string(script_.Steps()[next_].line) +
                 ": the program quit before this step";
}

// Returns true when a step was taken, even if it failed; the failure shows in stopped_ and error_.
// WaitForInput depends on this, as the escape posted for a failed step is then what wakes the
// prompt.
bool ZVInputScriptPlayer::RunNext(ZVMainFrameCore& frame) {
    if (Finished()) return false;
    // Moves on before the step is carried out, so that code running inside the step sees the
    // following one, and so that Answer can give the step back by counting down.
    const ZVInputStep& step = script_.Steps()[next_++];
    if (!Carry(frame, step)) {
        stopped_ = true;
        // The prompt that waits for the step ends as escaped, so the run does not hang.
        if (frame.InMessageLoop()) frame.PostEvent(EvEscape);
    }
    return true;
}

// Hands out the next step if it is an answer or an escape, for a caller that reads answers itself;
// a step of another kind stays in place and gives null.
const ZVInputStep* ZVInputScriptPlayer::TakeAnswer() {
    if (Finished()) return nullptr;
    const ZVInputStep& step = script_.Steps()[next_];
    if (step.kind != ZVInputStep::Kind::Answer && step.kind != ZVInputStep::Kind::Escape) return nullptr;
    ++next_;
    return &step;
}

// Only records the error, and only if it is the first. The script is stopped by RunNext when Carry
// returns false, so a failing branch must do both.
void ZVInputScriptPlayer::Fail(const ZVInputStep& step, const std::string& reason) {
    if (error_.empty()) error_ = script_.Name() + ":" + std::to_string(step.line) + ": " + reason;
}

bool ZVInputScriptPlayer::Carry(ZVMainFrameCore& frame, const ZVInputStep& step) {
    using Kind = ZVInputStep::Kind;
    switch (step.kind) {
        case Kind::Command:
            // Only queued here; the command runs when the frame works through its queue.
            frame.PostCommand(step.id, step.number);
            return true;
        case Kind::Type:
            if (!Type(frame, step.number, step.text)) {
                Fail(step, "type: field " + std::to_string(step.number) + " is not shown" +
                               (frame.InMessageLoop() ? " by the waiting prompt" : " (no prompt waits)"));
                return false;
            }
            return true;
        case Kind::Menu:
            frame.OnMenu(kMenuFirst + static_cast<unsigned>(step.number) - 1);
            return true;
        case Kind::Accept:
            frame.OnAccept();
            return true;
        case Kind::Backup:
            frame.OnBackup();
            return true;
        case Kind::Escape:
            frame.OnEscape();
            return true;
        case Kind::Move:
        case Kind::Press:
        case Kind::Release:
        case Kind::Click:
            return Mouse(frame, step);
        case Kind::Key:
            // The frame holds the last key down and the last key up apart, so the code has to be
            // set in both for the events to name this key.
            frame.SetLastKeyDown(step.id);
            frame.PostEvent(EvKeyDown);
            frame.PostEvent(EvKeyPress);
            frame.SetLastKeyUp(step.id);
            frame.PostEvent(EvKeyUp);
            return true;
        case Kind::Hold: {
            // The old state is read before it is overwritten, since only a key that changes posts
            // an event: going from ctrl to ctrl and shift posts one key down, for shift.
            const bool ctrl = ZVHeldKeys::Ctrl(), shift = ZVHeldKeys::Shift();
            ZVHeldKeys::Set(step.ctrl, step.shift);
            for (auto [was, now, vk] :
                 {std::tuple{ctrl, step.ctrl, kVkControl}, std::tuple{shift, step.shift, kVkShift}}) {
                if (was == now) continue;
                if (now) {
                    frame.SetLastKeyDown(vk);
                    frame.PostEvent(EvKeyDown);
                } else {
                    frame.SetLastKeyUp(vk);
                    frame.PostEvent(EvKeyUp);
                }
            }
            return true;
        }
        case Kind::Answer:
            return Answer(frame, step);
        case Kind::Sheet:
            // An open sheet takes its step through TakeSheet, so a sheet step played in the
            // ordinary way found none to take it. The same holds for choose steps and
            // ChooseFromList.
            Fail(step, "sheet: no sheet is open");
            return false;
        case Kind::Choose:
            Fail(step, "choose: no list to choose from is open");
            return false;
    }
    return true;
}

bool ZVInputScriptPlayer::Type(ZVMainFrameCore& frame, int field, const std::string& text) {
    auto* bar = dynamic_cast<ZVBasicConvBar*>(&frame.ConvBar());
    // Bit n of the mask says that field n is shown: field 2 needs the value 4. Text for a hidden
    // field is refused, as is a bar that is not a ZVBasicConvBar.
    if (!bar || !(bar->State().fieldMask & (1ul << field))) return false;
    bar->MutableState().fieldTexts[static_cast<std::size_t>(field)] = text;
    return true;
}

// Numbers in a script start at 1 and the document's at 0, so view 3 is GetPartView(2). Number 0,
// the active view, succeeds even when there is no view, with view left null; callers must allow
// for that.
bool ZVInputScriptPlayer::FindView(ZVMainFrameCore& frame, int number, ZVPartView*& view, std::string& why) {
    view = nullptr;
    ZVPartDoc* doc = frame.Window().ActivePartDoc();
    if (!doc || !doc->HasViews()) {
        if (number == 0) return true;  // no part or no views: the record names no view
        why = "there is no view " + std::to_string(number) + " (the active part shows no view)";
        return false;
    }
    if (number == 0) {
        // Index -1 is tried first for the active view, and the first view is used when that gives
        // none.
        view = doc->GetPartView(-1);
        if (!view) view = doc->GetPartView(0);
        return true;
    }
    view = doc->GetPartView(number - 1);
    if (!view) {
        // Counted only for the message, by asking for views until one is missing.
        int count = 0;
        while (doc->GetPartView(count)) ++count;
        why = "the active part has no view " + std::to_string(number) + " (it has " + std::to_string(count) +
              ")";
        return false;
    }
    return true;
}

// What a view writes before it posts: the window position and the world position of the cursor,
// and for a press or a release the pick as well.
void ZVInputScriptPlayer::Record(ZVMainFrameCore& frame, ZVPartView* view, const ZVCoord& point, bool pick) {
    ZVCoord window = point;
    // Without a view, or when the conversion fails, the window position is the origin; the world
    // position below is still the script's point.
    if (!view || !view->Convert(ZVPartView::Space::World, ZVPartView::Space::Window, window))
        window = ZVCoord(0, 0, 0);
    const HPoint w = HPoint::FromDoubles(window.x(), window.y(), 0.0);
    frame.SetLastCoord(view, w);
    // The point goes in exactly as written and is not worked back from the window position, so it
    // loses nothing to the conversion.
    frame.SetLastWorldCoord(view, point);
    if (pick) {
        frame.SetLastPick(view, w);
        frame.SetLastWorldPick(view, point);
    }
}

bool ZVInputScriptPlayer::Mouse(ZVMainFrameCore& frame, const ZVInputStep& step) {
    using Kind = ZVInputStep::Kind;
    ZVPartView* view = nullptr;
    std::string why;
    // Done before anything is recorded or posted, so a step with a wrong view number leaves the
    // cursor and the button state as they were.
    if (!FindView(frame, step.view, view, why)) {
        Fail(step, why);
        return false;
    }
    switch (step.kind) {
        case Kind::Move:
            Record(frame, view, step.point, false);
            frame.PostEvent(EvMouseMove);
            break;
        case Kind::Press:
            Record(frame, view, step.point, true);
            frame.PostEvent(EvButtonDown);
            // Remembered until the release, which makes a click only if it comes in the same view
            // as the press.
            down_ = true;
            downView_ = view;
            break;
        case Kind::Release:
            Record(frame, view, step.point, true);
            frame.PostEvent(EvButtonUp);
            // Pressing in view 1 and releasing in view 2 posts the button up but no click, and
            // neither does a release without a press.
            if (down_ && downView_ == view) frame.PostEvent(EvClick);
            down_ = false;
            break;
        default:  // click
            Record(frame, view, step.point, true);
            frame.PostEvent(EvButtonDown);
            frame.PostEvent(EvButtonUp);
            frame.PostEvent(EvClick);
            // A click is complete in itself, so it also ends an earlier press: a release step
            // after it posts no further click.
            down_ = false;
            break;
    }
    return true;
}

// An answers file's line for whatever prompt waits (see the header).
bool ZVInputScriptPlayer::Answer(ZVMainFrameCore& frame, const ZVInputStep& step) {
    // Answers a waiting prompt by what that prompt shows, tested in this order: the single field
    // 0, the fields 1 to 3, a menu, a pause, and last a cursor position.
    if (!frame.InMessageLoop()) {
        Fail(step, "the answer " + Quoted(step.text) + " came while no prompt waited");
        return false;
    }
    const ZVMenuState& state = frame.ConvBar().State();
    const std::string_view text = Trim(step.text);
    const auto accept = [&] {
        // The bar may fill an empty field with its default at an accept and wait for the next, as
        // a user sees it do; an accept that neither posts nor fills a field was refused.
        for (int i = 0; i < ZVMenuState::kFields + 1; ++i) {
            // A copy, to be compared after the button call: changed texts mean that the bar filled
            // in a default and may take the next accept.
            const std::array<std::string, ZVMenuState::kFields> before = frame.ConvBar().State().fieldTexts;
            if (frame.ConvBar().OnButton(kAccept)) return true;
            if (frame.ConvBar().State().fieldTexts == before) return false;
        }
        return false;
    };
    // Field 0 takes the whole answer, commas included; only the fields 1 to 3 below split it.
    if (state.fieldMask & 1) {
        Type(frame, 0, std::string(text));
        if (accept()) return true;
        Fail(step, "the prompt did not take the answer " + Quoted(step.text));
        return false;
    }
    if (state.fieldMask & 0xE) {
        std::vector<std::string> items;
        std::string_view rest = text;
        // Runs at least once, so an empty answer gives one empty item. A closing comma adds none:
        // "1," gives just 1.
        while (!rest.empty() || items.empty()) {
            const std::size_t comma = rest.find(',');
            items.emplace_back(Trim(rest.substr(0, comma)));
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
        std::size_t used = 0;
        // Items go to the shown fields in order, passing over hidden ones: with fields 1 and 3
        // shown, "5, 6" puts 5 in field 1 and 6 in field 3. Shown fields beyond the items are
        // emptied, which leaves them to the bar's defaults.
        for (int f = 1; f <= 3; ++f) {
            if (!(state.fieldMask & (1ul << f))) continue;
            Type(frame, f, used < items.size() ? items[used] : std::string());
            ++used;
        }
        if (items.size() > used) {
            Fail(step, "the answer " + Quoted(step.text) + " holds more values than the prompt's " +
                           std::to_string(used) + " fields");
            return false;
        }
        if (accept()) return true;
        Fail(step, "the prompt did not take the answer " + Quoted(step.text));
        return false;
    }
    // A position prompt shows the position methods as its menu: a point answers it as a click there
    // would (a menu answer is one number, never a list).
    const std::optional<ZVCoord> point = PointAnswer(text);
    // A valid point skips this block even though a menu is shown, and is played as a click further
    // down.
    if ((state.buttonMask & ZVMenuState::kMenuMask) && !point) {
        // A list that is not a point, such as "1, 2", gets its own message here, since it cannot
        // be a button number either.
        if (text.find(',') != std::string_view::npos) {
            Fail(step, "the answer " + Quoted(step.text) + " is not a point \"x, y, z\"");
            return false;
        }
        if (text.empty()) {
            if (accept()) return true;
            Fail(step, "the menu question has no default choice to accept");
            return false;
        }
        const std::optional<long long> n = zv::ParseInt(text);
        // The range is tested before the shift, so the shift is by 0 to 10 bits. Button 4 must
        // have bit 3 set in the mask.
        if (!n || *n < 1 || *n > 11 || !(state.buttonMask & (1ul << (*n - 1)))) {
            Fail(step, "the answer " + Quoted(step.text) + " names no menu button of the waiting prompt");
            return false;
        }
        frame.OnMenu(kMenuFirst + static_cast<unsigned>(*n) - 1);
        return true;
    }
    if (state.accept) {
        // A pause: the older answers files had no line for it, so this one is kept for the next.
        if (!frame.ConvBar().OnButton(kAccept)) {
            Fail(step, "the waiting pause did not take an accept");
            return false;
        }
        // The accept was for the pause, so the answer itself is still unused. RunNext has already
        // moved past it; counting back makes it the next step again, for the prompt that follows.
        --next_;
        return true;
    }
    // A cursor question: a click at the point in the active view.
    if (!point) {
        Fail(step, "the answer " + Quoted(step.text) + " is not a point \"x, y, z\"");
        return false;
    }
    // A copy with the kind changed, so that Mouse treats it as a click while its errors still name
    // the answer's line.
    ZVInputStep click = step;
    click.kind = ZVInputStep::Kind::Click;
    click.view = 0;
    click.point = *point;
    return Mouse(frame, click);
}

// Reads exactly three finite numbers parted by commas, and gives nothing for any other text, which
// lets Answer tell a point from a menu number.
std::optional<ZVCoord> ZVInputScriptPlayer::PointAnswer(std::string_view text) {
    double xyz[3] = {0, 0, 0};
    std::string_view rest = text;
    for (int k = 0; k < 3; ++k) {
        const std::size_t comma = rest.find(',');
        const std::optional<double> v = zv::ParseDouble(Trim(rest.substr(0, comma)));
        // The first two numbers must have a comma after them and the third must not: "1, 2" fails
        // at the second and "1, 2, 3, 4" at the third.
        if (!v || !std::isfinite(*v) || (k < 2 && comma == std::string_view::npos) ||
            (k == 2 && comma != std::string_view::npos))
            return std::nullopt;
        xyz[k] = *v;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return ZVCoord(xyz[0], xyz[1], xyz[2]);
}
