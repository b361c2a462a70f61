#pragma once
// An editable list of texts with a title and buttons to add, delete, move and browse: the user types
// an entry in place or fills it with Browse. This base browses for a folder; ZVListBoxFileEditor
// browses for files. Entries() gives the texts in order, without empty ones.
#include <QString>
#include <QWidget>

#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;

class ZVListBoxEditor : public QWidget {
public:
    explicit ZVListBoxEditor(QWidget* parent = nullptr);

    // The caption above the list.
    void SetTitle(const QString& title);
    QString Title() const;
    // The folder Browse starts in when the current entry names none (empty: where Qt starts).
    void SetStartFolder(const std::string& folder) { startFolder_ = folder; }
    const std::string& StartFolder() const { return startFolder_; }

    std::vector<std::string> Entries() const;
    void SetEntries(const std::vector<std::string>& entries);

    // The buttons: a new entry (edited in place), delete the current one, move it up or down, and
    // browse for the current entry's text (a new entry when there is none).
    void OnNew();
    void OnDelete();
    void OnMove(int by);
    void OnBrowse();

    QListWidget* List() const { return list_; }
    QToolButton* BrowseButton() const { return browse_; }

protected:
    // Fills `text` (the current entry's) from a chooser; false when the user cancelled.
    virtual bool Browse(QString& text);
    QListWidgetItem* AddItem(const QString& text);

private:
    QLabel* title_ = nullptr;
    QListWidget* list_ = nullptr;
    QToolButton* browse_ = nullptr;
    std::string startFolder_;
};
