#pragma once
// The folder editor a list places over one of its cells: a bordered line edit, fully selected when
// it opens, with a browse button beside it that opens the folder dialog on the typed folder. Enter
// ends the edit keeping the text, Escape ends it discarding it (Finished(false)).
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QToolButton;

class ZVListBrowseDirEdit : public QWidget {
    Q_OBJECT
public:
    // Asks for a folder, starting from `initial`; nothing when the user cancels.
    using FolderChooser = std::function<std::optional<QString>(const QString& initial, QWidget* parent)>;

    explicit ZVListBrowseDirEdit(const QString& text, QWidget* parent = nullptr);

    QString Text() const;
    void SetText(const QString& text);
    QLineEdit* Edit() const { return edit_; }
    QToolButton* BrowseButton() const { return browse_; }

    // Replaces the folder dialog (tests answer without a modal window); empty brings it back.
    static void SetFolderChooser(FolderChooser chooser);

signals:
    void Finished(bool keep);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Browse();

    QLineEdit* edit_;
    QToolButton* browse_;
};
