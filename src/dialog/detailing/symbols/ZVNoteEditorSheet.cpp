/*
 * Edits one note in a tabbed sheet whose first tab is either a text editor or a file page,
 * followed by tabs for format, a label's leader and attributes. The constructor builds the tabs
 * over models that share a one-note selection, and a file note turned into plain text swaps its
 * tab while the sheet is open. Whether `editor_` is set tells the methods that the note has typed
 * text. Accepting passes through `done()`, which writes the tabs to the note in order and can keep
 * the sheet open; the Run functions wrap this for new and placed notes.
 */
#include "dialog/detailing/symbols/ZVNoteEditorSheet.h"

#include "create/symbols/ZVNoteCommands.h"
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/dimensions/ZVDetailPages.h"
#include "dialog/detailing/dimensions/ZVDimSettingsSheetModel.h"
#include "dialog/dialogs/ZVAttrPage.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "dialog/framework/ZVPropertyPage.h"
#include "dialog/modify/ZVModFileNotePage.h"
#include "display/ZVFontManager.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/settings/zv_string.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVWinApp.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>

namespace {

// The codes of the symbol commands, in command order.
constexpr std::array<const char*, 45> kCodes = {
    "|ANG", "|ARC", "|BET", "|BOC", "|CMF", "|CIR", "|CRN", "|CNC", "|CTP", "|CRD", "|CBR", "|CSK",
    "|CYL", "|DSH", "|DEG", "|DPT", "|DIA", "|EOL", "|ENV", "|FLT", "|FTP", "|FRS", "|LPR", "|LMC",
    "|MMC", "|PAR", "|PER", "|PLT", "|PLM", "|PRO", "|RAD", "|REC", "|RFS", "|SDI", "|SRD", "|SQR",
    "|STA", "|STR", "|SUB", "|SUP", "|SPR", "|SYM", "|TPL", "|TRN", "|POS"};

// The text editor of the sheet: Escape is the sheet's Cancel, Ctrl+Enter its OK.
class NoteTextEdit final : public QPlainTextEdit {
public:
    // The sheet comes in separately from the parent, because the parent is the tab page, which is
    // not yet inside the sheet when the editor is built.
    NoteTextEdit(QDialog& sheet, QWidget* parent) : QPlainTextEdit(parent), sheet_(sheet) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            sheet_.reject();
            return;
        }
        // Return is the main key and Enter the keypad's, so both are tested. Without Ctrl they
        // fall through to the base class and start a new line.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            (event->modifiers() & Qt::ControlModifier)) {
            // Ends in the sheet's `done()`, which may refuse and leave the sheet open.
            sheet_.accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    QDialog& sheet_;
};

}  // namespace

// Null for an id outside the symbol range, which callers use as the test for a symbol command. The
// id's distance from `kFirstSymbol` is the table index: `kFirstSymbol` + 2 gives "|BET". The ids
// and `kCodes` must therefore keep the same order and length.
const char* ZVNoteEditorSheet::SymbolCode(unsigned commandId) {
    if (commandId < kFirstSymbol || commandId > kLastSymbol) return nullptr;
    return kCodes[commandId - kFirstSymbol];
}

QMenu* ZVNoteEditorSheet::BuildSymbolMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    const auto add = [this, menu](unsigned id, const std::string& text) {
        const QString code = QString::fromLatin1(SymbolCode(id));
        // The code after the name, as a shortcut column, so the user learns what the editor will show.
        const QString shown = text.empty() ? code : QString::fromStdString(text) + QLatin1Char('\t') + code;
        // The id is captured by value because the action fires long after this function has
        // returned.
        menu->addAction(shown, this, [this, id] { OnSymbol(id); });
    };
    // The catalog's symbol sub-menu gives the names and the order; its other commands, separators
    // and nested popups are flattened to the symbol commands alone.
    std::vector<std::pair<unsigned, std::string>> listed;
    // A named `std::function` lets the lambda call itself for nested popups. Their commands land
    // where the popup stood, so the order is depth first.
    const std::function<void(const std::vector<ZVCatalogMenuItem>&)> collect =
        [&](const std::vector<ZVCatalogMenuItem>& items) {
            for (const ZVCatalogMenuItem& item : items) {
                if (item.kind == ZVCatalogMenuItem::Kind::Popup) collect(item.children);
                if (item.kind == ZVCatalogMenuItem::Kind::Command && SymbolCode(item.id)) {
                    // A command listed twice keeps its first place and name.
                    const bool seen = std::any_of(listed.begin(), listed.end(),
                                                  [&](const auto& entry) { return entry.first == item.id; });
                    if (!seen) listed.emplace_back(item.id, item.text);
                }
            }
        };
    // With no catalog, or a menu too short to hold the sub-menu, `listed` stays empty and the last
    // loop fills the whole menu with bare codes.
    if (const ZVLanguageCatalog* texts = ZVWinApp::Catalog())
        if (const std::vector<ZVCatalogMenuItem>* menus = texts->Menu(kSymbolMenu); menus && menus->size() > kSymbolSubMenu)
            collect((*menus)[kSymbolSubMenu].children);
    for (const auto& [id, text] : listed) add(id, text);
    // A catalog that misses some symbols still offers every one, by its code.
    for (unsigned id = kFirstSymbol; id <= kLastSymbol; ++id)
        if (std::none_of(listed.begin(), listed.end(), [id](const auto& entry) { return entry.first == id; }))
            add(id, {});
    return menu;
}

// The stroke fonts are the leading entries of the font list. The count is capped at the list's
// size: a count of 5 with 3 fonts loaded checks 3.
bool ZVNoteEditorSheet::IsStrokeFont(const std::string& font) {
    const int stroked =
        std::min<int>(ZVFontManager::m_nStrokeFont, static_cast<int>(ZVFontManager::m_FontList.size()));
    for (int i = 0; i < stroked; ++i)
        if (ZVFontManager::m_FontList[i] == font) return true;
    return false;
}

// An empty name keeps the current font. The name is stored even while there is no editor, so a
// text page built later from a file note starts with it.
void ZVNoteEditorSheet::SetEditorFont(const std::string& font) {
    if (font.empty()) return;
    editorFont_ = font;
    if (!editor_) return;
    if (IsStrokeFont(font)) {
        editor_->setFont(ZVInterfaceFonts::FixedPitch(QApplication::font()));
    } else {
        QFont shown = QApplication::font();
        // The family name is cut to 31 characters for display; `editorFont_` and the stroke font
        // test keep the full name.
        shown.setFamily(QString::fromStdString(font.substr(0, 31)));
        editor_->setFont(shown);
    }
}

ZVPropertyPage* ZVNoteEditorSheet::BuildTextPage() {
    auto* page = new ZVPropertyPage(QStringLiteral("Text"));
    auto* layout = new QVBoxLayout(page);
    editor_ = new NoteTextEdit(*this, page);
    editor_->setPlainText(QString::fromStdString(static_cast<std::string>(note_.GetText())));
    // Set directly here, since `SetEditorFont` ignores an empty name.
    if (editorFont_.empty())
        editor_->setFont(ZVInterfaceFonts::FixedPitch(QApplication::font()));
    else
        SetEditorFont(editorFont_);
    layout->addWidget(editor_, 1);
    auto* row = new QHBoxLayout;
    symbols_ = new QToolButton(page);
    symbols_->setText(QStringLiteral("Symbol"));
    symbols_->setPopupMode(QToolButton::InstantPopup);
    // A tool button does not take ownership of its menu, so the button is also given as the menu's
    // parent.
    symbols_->setMenu(BuildSymbolMenu(symbols_));
    clear_ = new QPushButton(QStringLiteral("Clear"), page);
    connect(clear_, &QPushButton::clicked, this, [this] { OnClear(); });
    row->addWidget(symbols_);
    row->addWidget(clear_);
    row->addStretch(1);
    layout->addLayout(row);
    return page;
}

// Callback of the file page. It acts once, when the note has stopped being a file note; clearing
// `fileNote_` makes a later call return here.
void ZVNoteEditorSheet::ReplaceWithTextPage() {
    if (!fileNote_ || note_.IsFileNote()) return;
    ZVPropertyPage* text = BuildTextPage();
    Pages()->insertTab(0, text, text->Caption());
    // The other pages stay as they are, with what the user set on them.
    const int at = Pages()->indexOf(fileNote_);
    // The index is looked up after the insertion, which moved the file page from 0 to 1. Removing
    // a tab does not delete its widget.
    if (at >= 0) Pages()->removeTab(at);
    // Deletion waits for the event loop, because the call comes from a callback this page holds
    // and its code may still be running.
    fileNote_->deleteLater();
    fileNote_ = nullptr;
    Pages()->setCurrentIndex(0);
    editor_->setFocus();
}

ZVNoteEditorSheet::ZVNoteEditorSheet(ZVNote& note, ZVPartDoc* doc, QWidget* parent, bool editing)
    : ZVStickySheet(editing ? kEditCaption : kNewCaption, "NoteEditor", parent, 0),
      note_(note),
      editing_(editing),
      editorFont_(note.GetFont()) {
    if (note.IsFileNote()) {
        fileNote_ = new ZVModFileNotePage(note, [this] { ReplaceWithTextPage(); });
        AddPage(fileNote_, fileNote_->Caption());
    } else {
        ZVPropertyPage* page = BuildTextPage();
        AddPage(page, page->Caption());
    }

    // The text format, and a label's leaders and witness lines, on the note alone.
    edited_ = {&note};
    // The model receives the address of `edited_`, so the selection is a member filled beforehand,
    // not a local.
    settings_ = std::make_unique<ZVDimSettingsSheetModel>(doc, false, &edited_);
    format_ = std::make_unique<DimGeneralPageModel>(*settings_);
    settings_->SetPage(ZVDimSettingsSheetModel::kGeneral, format_.get());
    format_->Load();
    // A font chosen on the format page shows in the text editor at once.
    format_->OnNoteFont([this](const std::string& font) { SetEditorFont(font); });
    formatPage_ = new DimGeneralPage(*format_);
    AddPage(formatPage_, QStringLiteral("Format"));
    if (dynamic_cast<ZVLabel*>(&note)) {
        leader_ = std::make_unique<DimLeadWitPageModel>(*settings_);
        settings_->SetPage(ZVDimSettingsSheetModel::kLeadWit, leader_.get());
        leader_->Load();
        leaderPage_ = new DimLeadWitPage(*leader_);
        AddPage(leaderPage_, QStringLiteral("Leader"));
    }

    // A placed note is bound to the attribute page now; a new note gets its attributes in
    // `done()`.
    if (editing) {
        attributes_ = new ZVAttrPage(0, doc, "");
        attributes_->SetEntity(&note, true);
    } else {
        attributes_ = new ZVAttrPage(0, doc, "Note");
    }
    AddPage(attributes_, attributes_->Caption());
    if (editor_) editor_->setFocus();
}

ZVNoteEditorSheet::~ZVNoteEditorSheet() = default;

// The code replaces any selected text, otherwise it goes in at the cursor. Without an editor
// nothing happens.
void ZVNoteEditorSheet::OnSymbol(unsigned commandId) {
    const char* code = SymbolCode(commandId);
    if (!code || !editor_) return;
    editor_->textCursor().insertText(QString::fromLatin1(code));
    editor_->setFocus();
}

void ZVNoteEditorSheet::OnClear() {
    if (!editor_) return;
    QTextCursor cursor = editor_->textCursor();
    // Deleting through a cursor keeps the step in the undo history, which resetting the editor's
    // text would discard.
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    editor_->setTextCursor(cursor);
    editor_->setFocus();
}

// Handles "text" and leaves other names to the base sheet. The value replaces the whole editor
// content and reaches the note when the sheet is accepted.
bool ZVNoteEditorSheet::SetScriptField(const std::string& name, const std::string& value, std::string& why) {
    if (name != "text") return ZVStickySheet::SetScriptField(name, value, why);
    if (!editor_) {
        why = "the note shows a file: its text cannot be typed";
        return false;
    }
    editor_->setPlainText(QString::fromStdString(value));
    return true;
}

// Null when the attribute page was not initialised, so the caller must allow for a missing level.
ZVLevel* ZVNoteEditorSheet::GetLevel() {
    return attributes_->IsInitialised() ? attributes_->GetLevel() : nullptr;
}

// Cancel goes straight to the base class. On OK, returning before the base call keeps the sheet
// open, and the attributes come first so that their refusal leaves text, format and leader
// unwritten.
void ZVNoteEditorSheet::done(int result) {
    if (result == QDialog::Accepted) {
        if (attributes_->IsInitialised() && !attributes_->OnApply()) return;
        if (editor_) {
            note_.SetText(zv_string(editor_->toPlainText().toStdString()));
        } else if (fileNote_ && !fileNote_->OnApply()) {
            // Brings the page that refused to the front so the user sees where to correct it.
            Pages()->setCurrentWidget(fileNote_);
            return;
        }
        // Not recorded: what the sheet sets belongs to this note, not to the part's settings.
        format_->OnApply(false);
        if (leader_) leader_->OnApply(false);
        // Starts from the note's own attributes and lays the page's over them, so whatever the
        // page does not set is kept.
        if (!editing_ && attributes_->IsInitialised()) {
            ZVEntity& entity = note_;
            ZVEntityAttrib a;
            entity.GetAttrib(a);
            attributes_->GetAttribs(a);
            entity.SetAttrib(a);
        }
    }
    ZVStickySheet::done(result);
}

// Returns false on Cancel and leaves `level` as it was. The level is read while the sheet, which
// owns the attribute page, still exists.
bool ZVNoteEditorSheet::RunForNewNote(ZVPartDoc& doc, ZVNote& note, ZVLevel*& level) {
    ZVNoteEditorSheet sheet(note, &doc);
    if (sheet.exec() != QDialog::Accepted) return false;
    level = sheet.GetLevel();
    return true;
}

// False for an entity that is not a note, as well as for Cancel.
bool ZVNoteEditorSheet::RunForPlacedNote(ZVEntity& entity) {
    auto* note = dynamic_cast<ZVNote*>(&entity);
    if (!note) return false;
    ZVNoteEditorSheet sheet(*note, dynamic_cast<ZVPartDoc*>(note->GetDocumentContext()), nullptr, true);
    return sheet.exec() == QDialog::Accepted;
}

// Hooks the sheet into the note commands and the text editing of placed notes, which reach it
// through these registered functions.
void ZVNoteEditorSheet::Install() {
    ZVNoteCommands::SetEditorRunner(&RunForNewNote);
    ZVTextEdit::Register(ZVTextEdit::Sheet::NoteEditor, &RunForPlacedNote);
    // The note files are chosen in the program's file dialog, which remembers their folder.
    ZVNoteCommands::SetFileRunner([](ZVPartDoc&, bool save, const std::string&, unsigned titleId,
                                     unsigned id) -> std::optional<std::string> {
        // The first argument is true for opening, hence the negation: saving passes false. Cancel
        // gives no path, which differs from an empty one.
        ZVFileDialog dialog(!save, "Notes", "txt", titleId, ZVNoteCommands::kFilter, id);
        if (dialog.DoModal() != ZVFileDialog::IDOK) return std::nullopt;
        return dialog.GetPathName();
    });
}
