// On a real display: the note editor on a template note. The symbol commands replace the
// selection with their codes (undoable), Clear empties the text, Escape in the editor cancels and
// leaves the note alone, Ctrl+Enter accepts and parses the text into the note. Every code of the
// menu reads back as one symbol of the symbol string. The menu takes its names and order from the
// catalog's symbol sub-menu and still offers, by code, any symbol a catalog leaves out.
#include "dialog/detailing/dimensions/DimGeneralPageModel.h"
#include "dialog/detailing/dimensions/DimLeadWitPageModel.h"
#include "dialog/detailing/dimensions/ZVDetailPage.h"
#include "dialog/detailing/symbols/ZVNoteEditorSheet.h"
#include "dialog/framework/ZVInterfaceFonts.h"
#include "display/ZVFontManager.h"
#include "dialog/modify/ZVModFileNotePage.h"
#include "entities/annotations/ZVLabel.h"
#include "entities/settings/zv_string.h"
#include "entities/text/ZVNote.h"
#include "entities/text/ZVTextEdit.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/dialog/detailing/ZVDetailingFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

class NoteEditorWindow : public ZVDetailingFixture {
protected:
    static std::string Text(const ZVNoteEditorSheet& sheet) { return sheet.Editor()->toPlainText().toStdString(); }
    static void PlaceCursor(ZVNoteEditorSheet& sheet, int at) {
        QTextCursor c = sheet.Editor()->textCursor();
        c.setPosition(at);
        sheet.Editor()->setTextCursor(c);
    }
};

}  // namespace

TEST_F(NoteEditorWindow, SymbolsReplaceTheSelectionAndClearEmptiesTheText) {
    ZVNote* note = Note("AB");
    ZVNoteEditorSheet sheet(*note, &doc);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(Text(sheet), "AB");

    // From the menu itself, between A and B; undo takes it out again.
    PlaceCursor(sheet, 1);
    const QList<QAction*> actions = sheet.SymbolButton()->menu()->actions();
    ASSERT_EQ(actions.size(), 45);
    // The catalog names each symbol and the code follows as the shortcut column.
    EXPECT_EQ(actions[30717 - 30701]->text().toStdString(), "&Diameter\t|DIA");
    EXPECT_EQ(actions[30745 - 30701]->text().toStdString(), "Position\t|POS");
    actions[30704 - 30701]->trigger();
    EXPECT_EQ(Text(sheet), "A|BOCB");
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    sheet.grab().save(folder + "/note-editor.png");
    QMenu* menu = sheet.SymbolButton()->menu();
    menu->popup(sheet.SymbolButton()->mapToGlobal(QPoint(0, sheet.SymbolButton()->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->grab().save(folder + "/note-editor-symbols.png");
    menu->hide();
    sheet.Editor()->undo();
    EXPECT_EQ(Text(sheet), "AB");

    sheet.Editor()->selectAll();
    sheet.OnSymbol(30717);
    EXPECT_EQ(Text(sheet), "|DIA");
    sheet.OnClear();
    EXPECT_EQ(Text(sheet), "");
    sheet.reject();
    EXPECT_EQ(static_cast<std::string>(note->GetText()), "AB");
}

TEST_F(NoteEditorWindow, EscapeCancelsAndCtrlEnterTakesTheText) {
    ZVNote* note = Note("OLD");
    {
        ZVNoteEditorSheet sheet(*note, &doc);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        sheet.Editor()->setFocus();
        QTest::keyClicks(sheet.Editor(), "X");
        QTest::keyClick(sheet.Editor(), Qt::Key_Escape);
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(static_cast<std::string>(note->GetText()), "OLD");
    }
    ZVNoteEditorSheet sheet(*note, &doc);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    sheet.Editor()->setPlainText("");
    sheet.Editor()->setFocus();
    QTest::keyClicks(sheet.Editor(), "BORE");
    QTest::keyClick(sheet.Editor(), Qt::Key_Return);  // a new line, not OK
    EXPECT_TRUE(sheet.isVisible());
    QTest::keyClicks(sheet.Editor(), "4 |DIA");
    QTest::keyClick(sheet.Editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(static_cast<std::string>(note->GetText()), "BORE\n4 |DIA");
    const zv_string& text = note->GetText();
    EXPECT_NE(text.GetSymbol(static_cast<unsigned>(text.GetNumEntries() - 1)), 0);
}

// Edit on a placed note opens the editor on it: OK keeps the new text as one undo step, Cancel
// leaves the note as it was.
TEST_F(NoteEditorWindow, EditingAPlacedNoteKeepsItsTextOnlyOnOk) {
    ZVNoteEditorSheet::Install();
    ZVNote* note = Note("OLD");
    doc.PurgeUndo(true);
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        bool seen = false;
        QTimer::singleShot(100, [&] {
            auto* sheet = dynamic_cast<ZVNoteEditorSheet*>(QApplication::activeModalWidget());
            if (sheet == nullptr) return;
            seen = sheet->windowTitle().toStdString() == ZVWinApp::LoadString(ZVNoteEditorSheet::kEditCaption);
            EXPECT_EQ(Text(*sheet), "OLD");
            sheet->Editor()->setPlainText("NEW");
            if (ok)
                sheet->accept();
            else
                sheet->reject();
        });
        EXPECT_EQ(note->Edit(ZVCoord()), static_cast<Events>(13));
        EXPECT_TRUE(seen);
        EXPECT_EQ(static_cast<std::string>(note->GetText()), ok ? "NEW" : "OLD");
    }
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(static_cast<std::string>(note->GetText()), "OLD");
    EXPECT_FALSE(doc.Undo());
    ZVTextEdit::Register(ZVTextEdit::Sheet::NoteEditor, nullptr);
}

// A note's sheet has three pages (text, format, attributes), a label's four (the leader page
// before the attributes). The format page starts from the note's own values and gives it its
// changes on OK only; the leader page gives a label its leader style.
TEST_F(NoteEditorWindow, TheFormatAndLeaderPagesWorkOnTheNoteItself) {
    ZVNoteAttrib a;
    a.font = "DejaVu Sans";
    a.height = 0.3;
    ZVNote* label = Add(store().create<ZVLabel>(nullptr, a, ZVMatrix(), zv_string("L"), nullptr, nullptr));
    ZVNote* note = Note("N");
    const double height = note->GetHeight();
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ZVNoteEditorSheet sheet(*note, &doc);
        ASSERT_EQ(sheet.Pages()->count(), 3);
        EXPECT_EQ(sheet.LeaderPage(), nullptr);
        EXPECT_TRUE(sheet.FormatModel().NoteGroupEnabled());
        EXPECT_DOUBLE_EQ(sheet.FormatModel().Number(DimGeneralPageModel::kNoteHeight), height);
        sheet.FormatModel().SetNumber(DimGeneralPageModel::kNoteHeight, height * 2);
        if (ok)
            sheet.accept();
        else
            sheet.reject();
        EXPECT_DOUBLE_EQ(note->GetHeight(), ok ? height * 2 : height);
    }

    ZVNoteEditorSheet sheet(*label, &doc);
    ASSERT_EQ(sheet.Pages()->count(), 4);
    ASSERT_NE(sheet.LeaderPage(), nullptr);
    EXPECT_EQ(sheet.Pages()->widget(2), sheet.LeaderPage());
    EXPECT_DOUBLE_EQ(sheet.FormatModel().Number(DimGeneralPageModel::kNoteHeight), 0.3);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const auto showPage = [&sheet](int index) {
        sheet.Pages()->setCurrentIndex(index);
        QTest::qWait(50);
        sheet.adjustSize();
        QTest::qWait(50);
    };
    showPage(1);
    const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
    QDir().mkpath(folder);
    sheet.grab().save(folder + "/note-editor-format.png");
    showPage(2);
    sheet.grab().save(folder + "/note-editor-leader.png");
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// A file note shows the file-note page in place of the text page. Its button turns the note into
// an ordinary note holding the file's text; the text page then comes first and the format page
// keeps the change made on it. Edit on a placed file note cancelled leaves it linked.
TEST_F(NoteEditorWindow, AFileNoteShowsItsFilePageUntilItIsBurst) {
    const std::string path = dir / "note.txt";
    std::ofstream(path) << "FROM FILE\n";
    ZVNoteAttrib a;
    a.font = "DejaVu Sans";
    a.fileNote = true;
    ZVNote* note = Add(store().create<ZVNote>(nullptr, a, ZVMatrix(), zv_string(path), nullptr, nullptr));
    ASSERT_TRUE(note->IsFileNote());
    const double height = note->GetHeight();
    {
        ZVNoteEditorSheet sheet(*note, &doc, nullptr, true);
        ASSERT_NE(sheet.FileNotePage(), nullptr);
        EXPECT_EQ(sheet.Editor(), nullptr);
        EXPECT_EQ(sheet.Pages()->widget(0), sheet.FileNotePage());
        EXPECT_EQ(sheet.FileNotePage()->NameField()->text().toStdString(), path);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        const QString folder = QStringLiteral(ZV_TEST_SCREENSHOTS);
        QDir().mkpath(folder);
        sheet.grab().save(folder + "/note-editor-file-note.png");
        // A change on the format page, made there before the burst.
        sheet.Pages()->setCurrentIndex(1);
        QTest::qWait(50);
        sheet.FormatModel().SetNumber(DimGeneralPageModel::kNoteHeight, height * 3);
        sheet.Pages()->setCurrentIndex(0);
        sheet.FileNotePage()->BurstButton()->click();
        EXPECT_FALSE(note->IsFileNote());
        EXPECT_EQ(sheet.FileNotePage(), nullptr);
        ASSERT_NE(sheet.Editor(), nullptr);
        EXPECT_EQ(sheet.Pages()->count(), 3);
        EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
        EXPECT_EQ(sheet.Editor()->toPlainText().toStdString(), "FROM FILE");
        EXPECT_DOUBLE_EQ(sheet.FormatModel().Number(DimGeneralPageModel::kNoteHeight), height * 3);
        sheet.accept();
    }
    EXPECT_FALSE(note->IsFileNote());
    EXPECT_EQ(static_cast<std::string>(note->GetText()), "FROM FILE");
    EXPECT_DOUBLE_EQ(note->GetHeight(), height * 3);

    // A linked note's Edit, burst and then cancelled: the transaction takes the burst back.
    ZVNoteEditorSheet::Install();
    ZVNote* linked = Add(store().create<ZVNote>(nullptr, a, ZVMatrix(), zv_string(path), nullptr, nullptr));
    doc.PurgeUndo(true);
    QTimer::singleShot(100, [] {
        auto* sheet = dynamic_cast<ZVNoteEditorSheet*>(QApplication::activeModalWidget());
        if (sheet == nullptr || sheet->FileNotePage() == nullptr) return;
        sheet->FileNotePage()->BurstButton()->click();
        sheet->reject();
    });
    EXPECT_EQ(linked->Edit(ZVCoord()), static_cast<Events>(13));
    EXPECT_TRUE(linked->IsFileNote());
    EXPECT_EQ(static_cast<std::string>(linked->GetText()), path);
    ZVTextEdit::Register(ZVTextEdit::Sheet::NoteEditor, nullptr);
}

// Each code the menu inserts starts a symbol of the symbol string and is written back the same.
TEST(NoteEditorCodes, EveryMenuCodeIsOneSymbol) {
    EXPECT_EQ(ZVNoteEditorSheet::SymbolCode(30700), nullptr);
    EXPECT_EQ(ZVNoteEditorSheet::SymbolCode(30746), nullptr);
    for (unsigned id = ZVNoteEditorSheet::kFirstSymbol; id <= ZVNoteEditorSheet::kLastSymbol; ++id) {
        // Bracketing codes (|SUP, |SUB, |ARC) take their text up to the code again.
        const std::string code = ZVNoteEditorSheet::SymbolCode(id);
        const zv_string s(code + "x" + code);
        EXPECT_NE(s.GetSymbol(0), 0) << code;
        EXPECT_EQ(static_cast<std::string>(s).rfind(code, 0), 0u) << code << " gave " << static_cast<std::string>(s);
    }
}

// A font chosen on the format page changes the font the editor shows the text in: a stroked font
// the fixed-pitch font, another font its own family.
TEST_F(NoteEditorWindow, TheFormatPagesFontChangesTheEditorsFont) {
    // One stroked font and two others, whatever the machine has.
    struct Fonts {
        std::vector<std::string> list = ZVFontManager::m_FontList;
        int stroked = ZVFontManager::m_nStrokeFont;
        ~Fonts() {
            ZVFontManager::m_FontList = list;
            ZVFontManager::m_nStrokeFont = stroked;
        }
    } saved;
    ZVFontManager::m_FontList = {"STROKED", "DejaVu Sans", "DejaVu Serif"};
    ZVFontManager::m_nStrokeFont = 1;
    ZVNoteAttrib a;
    a.font = "DejaVu Sans";
    ZVNote* note = Add(store().create<ZVNote>(nullptr, a, ZVMatrix(), zv_string("N"), nullptr, nullptr));
    ZVNoteEditorSheet sheet(*note, &doc);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_EQ(sheet.Editor()->font().family(), QStringLiteral("DejaVu Sans"));
    sheet.Pages()->setCurrentIndex(1);
    auto* fonts = dynamic_cast<QComboBox*>(sheet.FormatPage()->Control(DimGeneralPageModel::kNoteFont));
    ASSERT_NE(fonts, nullptr);
    int stroked = -1, other = -1;
    for (int i = 0; i < fonts->count(); ++i) {
        const std::string name = fonts->itemText(i).toStdString();
        if (ZVNoteEditorSheet::IsStrokeFont(name)) {
            if (stroked < 0) stroked = i;
        } else if (other < 0 && name != "DejaVu Sans" && !name.empty()) {
            other = i;
        }
    }
    ASSERT_GE(stroked, 0);
    ASSERT_GE(other, 0);
    const auto choose = [fonts](int i) {
        fonts->setCurrentIndex(i);
        emit fonts->activated(i);
    };
    choose(stroked);
    EXPECT_EQ(sheet.Editor()->font().family(), ZVInterfaceFonts::FixedPitch(QApplication::font()).family());
    choose(other);
    EXPECT_EQ(sheet.Editor()->font().family(), QStringLiteral("DejaVu Serif"));
}

TEST_F(NoteEditorWindow, ASymbolMenuThatMissesSymbolsStillOffersEveryCode) {
    // A catalog whose sub-menu nests two symbols in a popup, repeats one and leaves out the rest.
    ZVLanguageCatalog texts;
    std::string catalog = "[menu 499]\n";
    for (int k = 0; k < 8; ++k) catalog += "popup Other " + std::to_string(k) + "\nend\n";
    catalog += "popup Note\npopup Tolerances\nitem 30745 Position\nitem 30701 Angularity\nend\n"
               "separator\nitem 30745 Position again\nitem 57600 Not a symbol\nend\n";
    texts.Parse(catalog);
    host.texts = std::make_unique<ZVLanguageCatalog>(texts);
    ZVNote* note = Note("");
    ZVNoteEditorSheet sheet(*note, &doc);
    const QList<QAction*> actions = sheet.SymbolButton()->menu()->actions();
    ASSERT_EQ(actions.size(), 45);
    EXPECT_EQ(actions[0]->text().toStdString(), "Position\t|POS");
    EXPECT_EQ(actions[1]->text().toStdString(), "Angularity\t|ANG");
    EXPECT_EQ(actions[2]->text().toStdString(), "|ARC");
    actions[2]->trigger();
    EXPECT_EQ(Text(sheet), "|ARC");
    sheet.reject();
}
