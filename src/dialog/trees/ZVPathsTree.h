#pragma once
// The two-column list of the Paths page: labels in column 0, folders in column 1. Only folders are
// edited, in place, with a folder-browse editor; a click elsewhere ends an edit keeping it. The
// owner's validator decides whether a finished edit stays: refused, the cell keeps its old text.
#include <QTreeWidget>

#include <functional>

class ZVListBrowseDirEdit;

class ZVPathsTree : public QTreeWidget {
public:
    // Row, new text: true when the cell takes the text.
    using Validator = std::function<bool(int row, const QString& text)>;

    explicit ZVPathsTree(QWidget* parent = nullptr);

    void SetValidator(Validator validator) { validator_ = std::move(validator); }
    // Opens the editor over row `row`'s folder (ending any edit in progress, keeping it).
    void BeginEdit(int row);
    // Ends the edit in progress: `keep` offers its text to the validator. No edit: nothing.
    void EndEdit(bool keep);
    ZVListBrowseDirEdit* Editor() const { return editor_; }
    int EditedRow() const { return editedRow_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Validator validator_;
    ZVListBrowseDirEdit* editor_ = nullptr;
    int editedRow_ = -1;
};
