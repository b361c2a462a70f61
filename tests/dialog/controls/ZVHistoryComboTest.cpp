// The history combo: its rules (adding, loading, completing) as plain functions, and the combo
// with its stored lists, typing, Enter and damaged settings.
#include "dialog/controls/ZVHistoryCombo.h"

#include "services/ZVSettingsStore.h"
#include "tests/support/ZVHeadlessFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <fstream>
#include <string>
#include <vector>

namespace {

namespace rules = ZVHistoryRules;

// Each case runs Add with a limit of ten and checks both the returned index and the list it
// leaves. Matching ignores case, but only an entry found below the top takes the new spelling:
// "brass" turns {"steel", "Brass"} into {"brass", "steel"}, while "STEEL" leaves {"Steel",
// "brass"} as it is.
TEST(ZVHistoryRules, AddingPutsTheTextOnTopOnce) {
    struct Case {
        const char* what;
        QStringList list;
        QString text;
        bool keepBlanks;
        // 0 when the text now stands on top, -1 when it was refused and the list must be
        // unchanged.
        int result;
        QStringList after;
    };
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten.push_back(QString::number(i));
    // Keeps "0" to "8", so that with "new" in front the count is ten again and only "9" is lost.
    QStringList tenAfter = ten.mid(0, 9);
    tenAfter.prepend("new");
    const Case cases[] = {
        {"a later entry moves up", {"0.002", "0.005", "0.01"}, "0.005", false, 0, {"0.005", "0.002", "0.01"}},
        {"a new text goes on top", {"0.002"}, "0.1", false, 0, {"0.1", "0.002"}},
        {"into an empty history", {}, "0.1", false, 0, {"0.1"}},
        {"the first entry stays", {"0.002", "0.005"}, "0.002", false, 0, {"0.002", "0.005"}},
        {"a full history drops its oldest", ten, "new", false, 0, tenAfter},
        {"a later entry takes the new spelling", {"steel", "Brass"}, "brass", false, 0, {"brass", "steel"}},
        {"the first entry keeps its spelling", {"Steel", "brass"}, "STEEL", false, 0, {"Steel", "brass"}},
        {"trailing blanks go", {"a"}, "0.5 \t ", false, 0, {"0.5", "a"}},
        {"unless kept", {"0.5"}, "0.5  ", true, 0, {"0.5  ", "0.5"}},
        {"an empty text is refused", {"a"}, "", false, -1, {"a"}},
        {"so are blanks alone", {"a"}, "   ", false, -1, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Add changes the list in place, so it works on a copy of the constant case.
        QStringList list = c.list;
        EXPECT_EQ(rules::Add(list, c.text, 10, c.keepBlanks), c.result);
        EXPECT_EQ(list, c.after);
    }
}

// A damaged value never stops the combo: 10,000 entries give the first ones, entries that are no
// typed text are left out.
// A value shown in a list filled from its history: the detail pages' prefix (a full list of ten
// gives up its eighth entry), suffix (nothing given up) and tolerances (eight at most).
TEST(ZVHistoryRules, AShownValueNewToTheListGoesOnTop) {
    QStringList ten;
    for (int i = 0; i < 10; ++i) ten.push_back(QString::number(i));
    QStringList tenWithout8th = ten;
    // Index 7 is the eighth entry, "7". It has to go before the prepend, which would shift "6"
    // into that place.
    tenWithout8th.removeAt(7);
    tenWithout8th.prepend("new");
    QStringList tenWithNew = ten;
    tenWithNew.prepend("new");
    QStringList eight = ten.mid(0, 8);
    QStringList eightAfter = ten.mid(0, 7);
    eightAfter.prepend("new");
    struct Case {
        const char* what;
        QStringList list;
        QString text;
        // full is the length at which a new value costs an entry, drop the zero-based index of
        // that entry. With -1 nothing is dropped and a list of ten grows to eleven.
        int full, drop;
        // The index of the entry to choose, or -1 for an empty value.
        int entry;
        QStringList after;
    };
    const Case cases[] = {
        {"a listed value is only chosen", {"0.002", "0.005"}, "0.005", 8, 7, 1, {"0.002", "0.005"}},
        {"listed means exactly", {"A "}, "A", 10, 7, 0, {"A", "A "}},
        {"a new value goes on top", {"0.002"}, "0.1", 8, 7, 0, {"0.1", "0.002"}},
        {"a full prefix list gives up its eighth", ten, "new", 10, 7, 0, tenWithout8th},
        {"a full suffix list gives up none", ten, "new", 10, -1, 0, tenWithNew},
        {"a full tolerance list gives up its last", eight, "new", 8, 7, 0, eightAfter},
        {"an empty value changes nothing", {"1"}, "", 8, 7, -1, {"1"}},
    };
    for (const Case& c : cases) {
        QStringList list = c.list;
        // Unlike Add, a value already listed keeps its place: "0.005" is found at index 1 and the
        // order stays.
        EXPECT_EQ(rules::ShowEntry(list, c.text, c.full, c.drop), c.entry) << c.what;
        EXPECT_EQ(list, c.after) << c.what;
    }
}

TEST(ZVHistoryRules, LoadingTakesTheFirstTextEntries) {
    QStringList huge;
    for (int i = 0; i < 10000; ++i) huge.push_back(QString::number(i));
    EXPECT_EQ(rules::Loaded(huge, 10), huge.mid(0, 10));
    // The three middle entries are left out whole: one with a control character, an empty one and
    // one holding the Unicode replacement character. The entries after them still load, in their
    // order.
    EXPECT_EQ(rules::Loaded({"0.1", QString("a\x01"), "", QString(QChar(0xFFFD)), "0.2"}, 10),
              (QStringList{"0.1", "0.2"}));
    EXPECT_TRUE(rules::Loaded({}, 10).isEmpty());
}

// Complete takes the typed text and the position where the selection starts, and gives the whole
// new text with the range to select, or nothing.
TEST(ZVHistoryRules, CompletionInsertsTheRestOfTheFirstMatchingEntry) {
    const QStringList list{"0.005", "0.002", "Brass"};
    // Both "0.005" and "0.002" begin with "0.0", and the one nearer the top wins. Three characters
    // are typed, so the range from 3 to 5 covers the added "05".
    const auto done = rules::Complete(list, "0.0", 3);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->text, "0.005");
    EXPECT_EQ(done->selectionStart, 3);
    EXPECT_EQ(done->selectionEnd, 5);
    // "br" finds "Brass" regardless of case, and only "ass" is taken from the entry.
    const auto cased = rules::Complete(list, "br", 2);
    ASSERT_TRUE(cased);
    EXPECT_EQ(cased->text, "brass") << "what was typed stays as typed";
    EXPECT_FALSE(rules::Complete(list, "0.3", 3));
    EXPECT_FALSE(rules::Complete(list, "0.0", 7)) << "a selection beyond the text";
}

class ZVHistoryComboTest : public ZVHeadlessFixture {
protected:
    // Reads the settings directly instead of asking a combo, so the tests compare what was really
    // stored.
    static std::vector<std::string> Stored(const char* name) {
        std::vector<std::string> list;
        (void)ZVWinApp::GetSetting(ZVHistoryCombo::kSection, name, list);
        return list;
    }
};

TEST_F(ZVHistoryComboTest, SavingStoresTheHistoryNewestFirst) {
    ASSERT_EQ(ZVWinApp::PutSetting(ZVHistoryCombo::kSection, "DetailLinUpTol",
                                   std::vector<std::string>{"0.002", "0.005", "0.01"}),
              1);
    ZVHistoryCombo combo;
    combo.LoadHistory("DetailLinUpTol");
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), "0.002");
    // This changes only the edit line. The list keeps its order until SaveHistory moves the entry
    // up.
    combo.setEditText("0.005");
    combo.SaveHistory();
    EXPECT_EQ(Stored("DetailLinUpTol"), (std::vector<std::string>{"0.005", "0.002", "0.01"}));
    EXPECT_EQ(combo.itemText(0), "0.005");

    // Without a name, or with nothing typed, nothing is stored.
    ZVHistoryCombo unnamed;
    // The name comes from LoadHistory, which was not called on this combo, so saving has no place
    // to write to.
    unnamed.setEditText("1");
    unnamed.SaveHistory();
    combo.setEditText("  ");
    combo.SaveHistory();
    EXPECT_EQ(Stored("DetailLinUpTol"), (std::vector<std::string>{"0.005", "0.002", "0.01"}));
}

// Two copies of one dialog: what the first saved is kept when the second saves.
TEST_F(ZVHistoryComboTest, SavingReadsWhatAnotherCopySavedMeanwhile) {
    // Both load before either saves, so neither list holds the other's text.
    ZVHistoryCombo first, second;
    first.LoadHistory("PropMaterial");
    second.LoadHistory("PropMaterial");
    first.setEditText("Steel");
    first.SaveHistory();
    second.setEditText("Brass");
    // The second combo never loaded "Steel". It survives only because saving reads the stored list
    // again before adding "Brass".
    second.SaveHistory();
    EXPECT_EQ(Stored("PropMaterial"), (std::vector<std::string>{"Brass", "Steel"}));
}

TEST_F(ZVHistoryComboTest, DamagedValuesLeaveTheComboOpenWithItsDefaults) {
    std::string huge;
    // Builds one comma-separated value, "e0, e1, ..." up to e9999, which the settings read as a
    // list.
    for (int i = 0; i < 10000; ++i) huge += (i ? ", e" : "e") + std::to_string(i);
    {
        // The stream lives in its own block so that the file is flushed and closed before the new
        // store opens it.
        std::ofstream out(dir / "user.conf", std::ios::trunc);
        out << "[Settings]\n"
            << "HistoryCombo\\DetailPrefix=" << huge << "\n"
            << "HistoryCombo\\PropVendor=@Point(1 2)\n"
            << "HistoryCombo\\DetailSuffix=@ByteArray(\\x1\\x2\\x3)\n"
            << "HistoryCombo\\PropMaterial=@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x5)\n";
    }
    // Replaces the fixture's store, so that the values come from the file just written.
    host.settings = std::make_unique<ZVSettingsStore>(dir / "user.conf", dir / "machine.conf");
    ZVHistoryCombo prefix;
    prefix.LoadHistory("DetailPrefix");
    EXPECT_EQ(prefix.count(), 10);
    EXPECT_EQ(prefix.itemText(9), "e9");
    for (const char* name : {"PropVendor", "DetailSuffix", "PropMaterial"}) {
        SCOPED_TRACE(name);
        ZVHistoryCombo combo;
        // An entry present before loading stands for a dialog's defaults: a value that gives no
        // usable entries must not clear it.
        combo.addItem("default");
        combo.LoadHistory(name);
        EXPECT_EQ(combo.count(), 1);
        EXPECT_EQ(combo.itemText(0), "default");
        combo.setEditText("0.1");
        combo.SaveHistory();  // and a save replaces the damaged value
        // The combo's own "default" is stored below the new text, as the damaged value had no
        // entries to offer.
        EXPECT_EQ(Stored(name), (std::vector<std::string>{"0.1", "default"}));
    }
}

// Typing completes from the history with the completed part selected; Backspace removes it without
// completing again; Enter moves to the next control and does not press the default button.
TEST_F(ZVHistoryComboTest, TypingCompletesAndEnterMovesOn) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* combo = new ZVHistoryCombo(&dialog);
    auto* next = new QLineEdit(&dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // With a default button, an Enter that got through to the dialog would accept it and show up
    // in the checks below.
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(combo);
    layout->addWidget(next);
    layout->addWidget(buttons);
    combo->addItems({"0.005", "0.002"});
    // Adding items to an empty combo chooses the first one, so the edit line is emptied before
    // typing.
    combo->setEditText("");
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    combo->setFocus();
    QLineEdit* edit = combo->lineEdit();

    // Each key replaces the selected completion: "0" gives "0.005" with ".005" selected, "."
    // leaves "005" selected, and the last "0" leaves "05".
    QTest::keyClicks(edit, "0.0");
    EXPECT_EQ(edit->text(), "0.005");
    EXPECT_EQ(edit->selectedText(), "05");
    // Backspace deletes just the selected "05". Completing again at this point would put it
    // straight back, and the user could never shorten the text.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "0.0");
    EXPECT_FALSE(edit->hasSelectedText());
    QTest::keyClick(edit, Qt::Key_1);
    EXPECT_EQ(edit->text(), "0.01") << "no entry begins so";

    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    // Accepting would have set the result to 1.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(next->hasFocus());
}

}  // namespace
