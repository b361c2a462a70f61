#pragma once
// The part tree's row of one stored part of a design file: image 1 while the part is open (with a
// row per layout of the part below it), image 2 while it is only stored. It renames and deletes
// the part in its file, and is marked active while the part's window is the active one and
// shows its model. While another part edits this one in context, its label is in italics.
#include "entities/document/ZVPartDocPtr.h"
#include "ui/panes/ZVPartTreeNode.h"

class ZVDesignFileDoc;
class ZVLayout;
class ZVPartTreeFileNode;
class ZVPartTreeLayoutNode;

class ZVPartTreePartNode final : public ZVPartTreeNode {
public:
    // Messages of renaming and deleting parts.
    static constexpr unsigned kNameTaken = 10497, kRenameNotWritten = 10498, kStorageFailed = 10496,
                              kDeleteQuestion = 10493, kDeleteNotStored = 10494, kDeleteDenied = 10495;

    ZVPartTreePartNode(ZVPartTree& tree, ZVPartTreeFileNode& file, const std::string& name);
    ~ZVPartTreePartNode() override;

    const std::string& Name() const { return name_; }
    ZVPartDoc* Document() const { return doc_.Get(); }
    ZVPartTreeFileNode& FileNode() const { return file_; }
    // The design file of the part: the open part's, else the file row's.
    ZVDesignFileDoc& DesignFile() const;

    // Binds the row to the opened part: its old layout rows go, a row per layout of the part comes,
    // and the image becomes that of an open part.
    void AttachDocument(ZVPartDoc& part);
    // The part closed: the image of a stored part. The layout rows go with it: a layout is the
    // open part's, and the rows must not outlive it.
    void DetachDocument();
    // A layout of the open part (one added to it, or one it shows) gets its row, once.
    ZVPartTreeLayoutNode* AddLayoutNode(ZVLayout& layout);
    ZVPartTreeLayoutNode* FindLayout(const ZVLayout* layout) const;
    // Marks the layout's row (made when missing) as the active node.
    void ActivateLayoutNode(ZVLayout& layout);
    // Follows the part: gone parts unbind, a shown layout gets its row, the label the part's name.
    void Sync();
    void SetInContext(bool edited);
    bool InContext() const { return inContext_; }

    int MenuIndex() const override { return Document() ? 3 : 9; }
    bool CanRename() const override { return true; }
    bool Rename(const std::string* text) override;
    void Refresh() override;
    void Delete() override;
    void SetActive(bool active) override;

private:
    static void LayoutRemoved(ZVLayout* layout, void* data);
    void AddSheetNodes(ZVPartDoc& part);
    void Unregister();

    ZVPartTreeFileNode& file_;
    std::string name_;
    ZVPartDocPtr doc_;
    ZVPartDoc* registered_ = nullptr;  // the part whose layout removals this row hears
    bool inContext_ = false;
};
