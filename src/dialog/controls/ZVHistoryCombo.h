#pragma once
// An editable combo box that remembers what the user typed in it from one run to the next (under
// "HistoryCombo" in the settings, one list per history name, newest first) and completes what the
// user types from that history. Enter moves to the next control instead of closing the dialog.
// The history's rules are plain functions (ZVHistoryRules), tested without a window.
#include <QComboBox>
#include <QString>
#include <QStringList>

#include <optional>

namespace ZVHistoryRules {

// The text without its trailing white space.
QString TrimTrailing(const QString& text);
// What a stored list gives the combo: its first entries, at most `maximum`. Entries that are no
// text a user could have typed (control characters, from a damaged value) are left out.
QStringList Loaded(const QStringList& stored, int maximum);
// Adds `text` at the top of `list`: -1 (nothing changed) for an empty text, else 0. An entry equal
// to it ignoring case is looked for from the second entry on, ending with the first; unless that
// is the first entry (which then keeps its spelling), it is removed and the text goes on top in
// its new spelling; entries beyond `maximum` are dropped from the end. Without `keepBlanks`,
// trailing white space is removed first.
int Add(QStringList& list, QString text, int maximum, bool keepBlanks);

// Shows `text` in a list filled from its history: unless the list holds it exactly, it goes on top,
// and when the list already holds `full` entries, entry `drop` (counted from 0; none when
// negative) is removed first. Answers the text's entry; -1 for an empty text, which changes nothing.
int ShowEntry(QStringList& list, const QString& text, int full, int drop);

struct Completion {
    QString text;        // the edit text completed
    int selectionStart;  // the inserted part, selected so that typing on replaces it
    int selectionEnd;
};
// Completing `text` whose selection ends at `selectionEnd`: the first entry that begins with the
// text before the selection end, ignoring case, gives the rest of its characters, inserted at the
// selection end. Nothing when no entry begins so.
std::optional<Completion> Complete(const QStringList& list, const QString& text, int selectionEnd);

}  // namespace ZVHistoryRules

class ZVHistoryCombo : public QComboBox {
    Q_OBJECT
public:
    explicit ZVHistoryCombo(QWidget* parent = nullptr);

    // Reads the list stored under `name`; a non-empty one replaces the combo's entries. With
    // `select` the first entry is selected.
    void LoadHistory(const QString& name, bool select = true);
    // Adds the edit text to the history and stores it; nothing without a name. With `reload`, an
    // empty text (after trailing blanks) stores nothing, and the stored list is read again first,
    // so that what another copy of the same dialog saved meanwhile is kept.
    void SaveHistory(bool reload = true);
    // Adds a text at the top as SaveHistory does, without storing: -1 for an empty text, else 0.
    int AddToHistory(const QString& text);
    // Shows `text` as ShowEntry does and selects its entry (an empty text only empties the field).
    void ShowText(const QString& text, int full, int drop);

    QString HistoryName() const { return name_; }
    int MaxEntries() const { return maximum_; }
    void SetMaxEntries(int maximum) { maximum_ = maximum < 1 ? 1 : maximum; }
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool on) { autoComplete_ = on; }
    bool KeepTrailingBlanks() const { return keepBlanks_; }
    void SetKeepTrailingBlanks(bool keep) { keepBlanks_ = keep; }

    static constexpr const char* kSection = "HistoryCombo";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList Entries() const;
    void SetEntries(const QStringList& entries);
    void OnEdited(const QString& text);

    QString name_;
    int maximum_ = 10;
    bool autoComplete_ = true;
    bool keepBlanks_ = false;
    bool skipCompletion_ = false;  // set by Backspace and Delete for the edit they cause
};
