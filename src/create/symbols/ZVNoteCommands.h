#pragma once
// The note commands. 41410 places a note typed in the note editor, 41411 one whose text is read
// from a text file once, 41412 a file note that stays linked to its file; each position the user
// gives places a further copy (one undo step each, recorded as the note's text and a NOTE
// statement that replays to the same note), and back-up returns to the editor or the file choice.
// 41415 writes the text of picked notes or labels to text files; 41416 bursts the picked file
// notes into plain notes holding their files' text.
#include "base/ZVResult.h"

#include <functional>
#include <optional>
#include <string>

class ZVDBController;
class ZVLevel;
class ZVNote;
class ZVPartDoc;

class ZVNoteCommands {
public:
    static constexpr unsigned kTyped = 41410, kFromFile = 41411, kFileNote = 41412, kToFile = 41415,
                              kBurst = 41416;
    // Prompts, titles and messages (catalog text ids).
    static constexpr unsigned kReadTitle = 919, kLinkTitle = 920, kTextPrompt = 921, kPickPrompt = 923,
                              kSaveTitle = 209, kFilter = 139, kWrongKind = 869, kBurstPrompt = 10274,
                              kCannotRead = 61985, kCannotWrite = 61986;

    // The note editor on the template note, registered by the dialog layer (tests set their
    // own): true for OK. `level` comes back as the level its attribute page chose, or null for the
    // active one. Without an editor 41410 leaves as after Cancel.
    using EditorRunner = std::function<bool(ZVPartDoc& doc, ZVNote& note, ZVLevel*& level)>;
    static void SetEditorRunner(EditorRunner runner);
    static const EditorRunner& Editor();
    // The file choice: an existing file to read (`save` false) or a file to write, offered in
    // `folder`, titled by catalog text `titleId`; nothing when cancelled. Without one, files to
    // read are chosen through the host and nothing can be saved.
    using FileRunner = std::function<std::optional<std::string>(ZVPartDoc& doc, bool save,
                                                                const std::string& folder, unsigned titleId,
                                                                unsigned id)>;
    static void SetFileRunner(FileRunner runner);
    static bool HasFileRunner();

    static void Install();
    static void Uninstall();

    static bool OnNote(ZVDBController& controller, unsigned id);
    static bool OnNoteToFile(ZVDBController& controller);
    static bool OnBurstFileNote(ZVDBController& controller);

    // What a note shows, written whole as UTF-8 to `path` (replacing a file there only once every
    // byte is written): the error names the path.
    static ZVStatus WriteNoteText(const ZVNote& note, const std::string& path);

    // The position method of the text prompt (kept between runs).
    static int s_textMethod;
};
