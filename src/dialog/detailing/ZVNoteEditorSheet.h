#pragma once
// The note editor: the sheet in which the user writes a note's text and chooses its attributes and
// level before the note commands place it. The text page edits the note's symbol string in its
// text form, each symbol a bar and a three-letter code ("|DIA"); its symbol menu inserts the codes
// in place of the selection (undoable), Clear empties the text. In the editor Escape presses
// Cancel and Ctrl+Enter presses OK. The text is shown in the fixed-pitch font for the stroked
// fonts, else in the note's own font family at the interface font's size. OK parses the text into
// the note.
#include "dialog/framework/ZVStickySheet.h"

#include <string>

class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ZVAttrPage;
class ZVEntity;
class ZVLevel;
class ZVNote;
class ZVPartDoc;

class ZVNoteEditorSheet : public ZVStickySheet {
public:
    static constexpr unsigned kNewCaption = 10736, kEditCaption = 10737;
    static constexpr unsigned kFirstSymbol = 30701, kLastSymbol = 30745, kClear = 1602;

    // On the caller's template note for a new note; `editing`: on a placed note, whose attributes
    // the attribute page shows and sets.
    ZVNoteEditorSheet(ZVNote& note, ZVPartDoc* doc, QWidget* parent = nullptr, bool editing = false);

    // The code a symbol command inserts, null for any other id.
    static const char* SymbolCode(unsigned commandId);
    // Whether the editor shows `font` in the fixed-pitch font (a stroked font).
    static bool IsStrokeFont(const std::string& font);

    // The symbol command `commandId` (kFirstSymbol..kLastSymbol) and Clear.
    void OnSymbol(unsigned commandId);
    void OnClear();

    QPlainTextEdit* Editor() const { return editor_; }
    QToolButton* SymbolButton() const { return symbols_; }
    ZVAttrPage* AttributePage() const { return attributes_; }
    // The level chosen on the attribute page; null for the active one.
    ZVLevel* GetLevel();

    // OK: the text into the note and the attribute page applied.
    void done(int result) override;

    // The runner of the note commands: the sheet on the template, true after OK.
    static bool RunForNewNote(ZVPartDoc& doc, ZVNote& note, ZVLevel*& level);
    // The Edit of a placed note or label (ZVTextEdit's note editor): true after OK. A file note is
    // not edited here.
    static bool RunForPlacedNote(ZVEntity& entity);
    // Registers RunForNewNote and the program's file dialog with the note commands, and
    // RunForPlacedNote as the notes' Edit.
    static void Install();

private:
    ZVNote& note_;
    bool editing_ = false;
    QPlainTextEdit* editor_ = nullptr;
    QToolButton* symbols_ = nullptr;
    QPushButton* clear_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
};
