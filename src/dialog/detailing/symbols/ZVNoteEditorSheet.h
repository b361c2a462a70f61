#pragma once
// The note editor: the sheet in which the user writes a note's text and chooses its text format,
// (for a label) its leader and witness appearance, and its attributes and level before the note
// commands place it; the same sheet edits a placed note or label. Its pages: text, format, leader
// (labels only), attributes. The format and leader pages work on the note itself, starting from its
// own values (a new note's are the part's active ones). The text page edits the note's symbol string in its
// text form, each symbol a bar and a three-letter code ("|DIA"); its symbol menu (named by the catalog) inserts the codes
// in place of the selection (undoable), Clear empties the text. In the editor Escape presses
// Cancel and Ctrl+Enter presses OK. The text is shown in the fixed-pitch font for the stroked
// fonts, else in the note's own font family at the interface font's size. OK parses the text into
// the note.
#include "dialog/framework/ZVStickySheet.h"

#include <memory>
#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;
class QMenu;
class QToolButton;
class DimGeneralPageModel;
class DimLeadWitPageModel;
class ZVAttrPage;
class ZVDetailPage;
class ZVDimSettingsSheetModel;
class ZVEntity;
class ZVLevel;
class ZVModFileNotePage;
class ZVPropertyPage;
class ZVNote;
class ZVPartDoc;

class ZVNoteEditorSheet : public ZVStickySheet {
public:
    static constexpr unsigned kNewCaption = 10736, kEditCaption = 10737;
    static constexpr unsigned kFirstSymbol = 30701, kLastSymbol = 30745, kClear = 1602;
    // The catalog menu whose sub-menu names the symbol commands.
    static constexpr unsigned kSymbolMenu = 499, kSymbolSubMenu = 8;

    // On the caller's template note for a new note; `editing`: on a placed note, whose attributes
    // the attribute page shows and sets.
    ZVNoteEditorSheet(ZVNote& note, ZVPartDoc* doc, QWidget* parent = nullptr, bool editing = false);
    ~ZVNoteEditorSheet() override;

    // The code a symbol command inserts, null for any other id.
    static const char* SymbolCode(unsigned commandId);
    // Whether the editor shows `font` in the fixed-pitch font (a stroked font).
    static bool IsStrokeFont(const std::string& font);

    // The symbol command `commandId` (kFirstSymbol..kLastSymbol) and Clear.
    void OnSymbol(unsigned commandId);
    void OnClear();

    // Shows the editor's text in `font`: the fixed-pitch font for a stroked font, else the font's
    // family at the interface font's size. The format page calls it when the note font changes.
    void SetEditorFont(const std::string& font);

    // The text page's editor; null while a file note shows its file-note page instead.
    QPlainTextEdit* Editor() const { return editor_; }
    ZVModFileNotePage* FileNotePage() const { return fileNote_; }
    // After the file-note page turned the note into an ordinary note: the text page takes its
    // place, first; the other pages keep what was set on them.
    void ReplaceWithTextPage();
    QToolButton* SymbolButton() const { return symbols_; }
    ZVAttrPage* AttributePage() const { return attributes_; }
    ZVDetailPage* FormatPage() const { return formatPage_; }
    ZVDetailPage* LeaderPage() const { return leaderPage_; }  // null for a note
    DimGeneralPageModel& FormatModel() const { return *format_; }
    DimLeadWitPageModel* LeaderModel() const { return leader_.get(); }
    // The level chosen on the attribute page; null for the active one.
    ZVLevel* GetLevel();

    // OK: the text into the note, then the format, leader and attribute pages applied.
    void done(int result) override;

    // The runner of the note commands: the sheet on the template, true after OK.
    static bool RunForNewNote(ZVPartDoc& doc, ZVNote& note, ZVLevel*& level);
    // The Edit of a placed note or label (ZVTextEdit's note editor): true after OK. A file note
    // shows the file-note page in place of the text page.
    static bool RunForPlacedNote(ZVEntity& entity);
    // Registers RunForNewNote and the program's file dialog with the note commands, and
    // RunForPlacedNote as the notes' Edit.
    static void Install();

protected:
    // text="..." replaces the text page's text (not offered while the file-note page shows).
    bool SetScriptField(const std::string& name, const std::string& value, std::string& why) override;

private:
    ZVPropertyPage* BuildTextPage();
    QMenu* BuildSymbolMenu(QWidget* parent);

    ZVNote& note_;
    bool editing_ = false;
    std::string editorFont_;  // the font the editor shows the text in
    QPlainTextEdit* editor_ = nullptr;
    QToolButton* symbols_ = nullptr;
    QPushButton* clear_ = nullptr;
    ZVAttrPage* attributes_ = nullptr;
    ZVModFileNotePage* fileNote_ = nullptr;
    // The format and leader pages' models, on the note alone.
    std::vector<ZVEntity*> edited_;
    std::unique_ptr<ZVDimSettingsSheetModel> settings_;
    std::unique_ptr<DimGeneralPageModel> format_;
    std::unique_ptr<DimLeadWitPageModel> leader_;
    ZVDetailPage* formatPage_ = nullptr;
    ZVDetailPage* leaderPage_ = nullptr;
};
