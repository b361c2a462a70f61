/*
 * Fills an editable combo from a stored list, completes typed text from its entries and writes the
 * list back. The rule functions work on plain lists. The class copies its items out with Entries,
 * lets a rule change the copy and puts it back with SetEntries, so the combo's items are the only
 * live copy of the history. Typing goes through eventFilter first and then OnEdited, which share
 * skipCompletion_. LoadHistory must have given a name before SaveHistory stores anything.
 */
#include "dialog/controls/ZVHistoryCombo.h"

#include "services/ZVWinApp.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <string>
#include <vector>

namespace ZVHistoryRules {

QString TrimTrailing(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace()) --end;
    return text.left(end);
}

QStringList Loaded(const QStringList& stored, int maximum) {
    QStringList out;
    for (const QString& entry : stored) {
        // Counts accepted entries only, so a rejected one takes no place: with a maximum of 2, "",
        // "a", "b", "c" gives "a", "b".
        if (out.size() >= maximum) break;
        bool text = !entry.isEmpty();
        for (const QChar c : entry)
            if (c.category() == QChar::Other_Control || c == QChar::ReplacementCharacter) text = false;
        if (text) out.push_back(entry);
    }
    return out;
}

int Add(QStringList& list, QString text, int maximum, bool keepBlanks) {
    if (!keepBlanks) text = TrimTrailing(text);
    if (text.isEmpty()) return -1;
    qsizetype found = -1;
    // With three entries the order is 1, 2, 0. An empty list never enters the loop, so the
    // remainder is never taken by zero.
    for (qsizetype n = 1; n <= list.size() && found < 0; ++n) {
        const qsizetype i = n % list.size();
        if (list.at(i).compare(text, Qt::CaseInsensitive) == 0) found = i;
    }
    // Adding "DOOR" to "Wall", "door" finds 1 and gives "DOOR", "Wall"; adding "wall" finds 0 and
    // leaves the list as it is, even when it is longer than the maximum.
    if (found != 0) {
        if (found > 0) list.removeAt(found);
        list.prepend(text);
        while (list.size() > maximum) list.removeLast();
    }
    return 0;
}

int ShowEntry(QStringList& list, const QString& text, int full, int drop) {
    if (text.isEmpty()) return -1;
    const qsizetype found = list.indexOf(text);
    if (found >= 0) return static_cast<int>(found);
    // Removed before the new text goes in, so `drop` counts in the old list. With `full` 3 and
    // `drop` 2, a list of three loses its last entry and stays at three.
    if (drop >= 0 && list.size() >= full && drop < list.size()) list.removeAt(drop);
    list.prepend(text);
    return 0;
}

std::optional<Completion> Complete(const QStringList& list, const QString& text, int selectionEnd) {
    if (selectionEnd < 0 || selectionEnd > text.size()) return std::nullopt;
    const QString typed = text.left(selectionEnd);
    for (const QString& entry : list) {
        if (!entry.startsWith(typed, Qt::CaseInsensitive)) continue;
        // "Wa" with the end at 2 and the entry "wall 20" gives the rest "ll 20": the text becomes
        // "Wall 20" with 2 to 7 selected, and the typed capital stays.
        const QString rest = entry.mid(selectionEnd);
        QString completed = text;
        completed.insert(selectionEnd, rest);
        return Completion{completed, selectionEnd, int(selectionEnd + rest.size())};
    }
    return std::nullopt;
}

}  // namespace ZVHistoryRules

ZVHistoryCombo::ZVHistoryCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // The combo's own completion and insertion would compete with the history's.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    lineEdit()->installEventFilter(this);
    // textEdited reports only the user's edits, so the setText in OnEdited does not call it again.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { OnEdited(text); });
}

QStringList ZVHistoryCombo::Entries() const {
    QStringList out;
    for (int i = 0; i < count(); ++i) out.push_back(itemText(i));
    return out;
}

// Refilling also changes the current entry and the edit text, so callers set both afterwards.
void ZVHistoryCombo::SetEntries(const QStringList& entries) {
    clear();
    addItems(entries);
}

void ZVHistoryCombo::LoadHistory(const QString& name, bool select) {
    // Kept even when nothing is stored yet, so that the first SaveHistory has a name to write
    // under.
    name_ = name;
    std::vector<std::string> stored;
    if (ZVWinApp::GetSetting(kSection, name.toUtf8().constData(), stored) != 1) return;
    QStringList list;
    for (const std::string& s : stored) list.push_back(QString::fromStdString(s));
    list = ZVHistoryRules::Loaded(list, maximum_);
    if (list.isEmpty()) return;
    const QString edit = currentText();
    SetEntries(list);
    if (select)
        setCurrentIndex(0);
    else
        setEditText(edit);
}

void ZVHistoryCombo::SaveHistory(bool reload) {
    if (name_.isEmpty()) return;
    // Taken before the reload, which refills the combo.
    QString text = currentText();
    if (reload) {
        text = ZVHistoryRules::TrimTrailing(text);
        if (text.isEmpty()) return;
        LoadHistory(name_, false);
    }
    if (AddToHistory(text) < 0) return;
    std::vector<std::string> stored;
    // The combo can hold more than the maximum, for instance after ShowText, so the stored list is
    // cut here.
    for (const QString& entry : Entries().mid(0, maximum_)) stored.push_back(entry.toStdString());
    (void)ZVWinApp::PutSetting(kSection, name_.toUtf8().constData(), stored);
}

int ZVHistoryCombo::AddToHistory(const QString& text) {
    QStringList list = Entries();
    const int result = ZVHistoryRules::Add(list, text, maximum_, keepBlanks_);
    if (result < 0) return result;
    SetEntries(list);
    setCurrentIndex(0);
    return result;
}

void ZVHistoryCombo::ShowText(const QString& text, int full, int drop) {
    QStringList list = Entries();
    const int entry = ZVHistoryRules::ShowEntry(list, text, full, drop);
    if (entry < 0) {
        setCurrentIndex(-1);
        setEditText(QString());
        return;
    }
    if (list != Entries()) SetEntries(list);
    setCurrentIndex(entry);
    setEditText(text);
}

bool ZVHistoryCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Enter is Tab here: the next control, not the dialog's default button.
                focusNextChild();
                return true;
            case Qt::Key_Backspace:
            case Qt::Key_Delete:
                // The key press comes before the edit it causes. Without the flag, OnEdited would
                // put the deleted completion straight back.
                skipCompletion_ = true;
                break;
            default:
                break;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void ZVHistoryCombo::OnEdited(const QString& text) {
    const bool skip = skipCompletion_;
    skipCompletion_ = false;
    if (!autoComplete_ || skip) return;
    // After a typed character the cursor stands at the selection's end.
    const std::optional<ZVHistoryRules::Completion> done =
        ZVHistoryRules::Complete(Entries(), text, lineEdit()->cursorPosition());
    if (!done || done->selectionEnd == done->selectionStart) return;
    lineEdit()->setText(done->text);
    // Must follow setText, which drops any selection.
    lineEdit()->setSelection(done->selectionStart, done->selectionEnd - done->selectionStart);
}
