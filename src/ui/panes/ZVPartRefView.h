#pragma once
// The reference pane of a part window: the part references of the part as a tree of six columns
// (name, path in user form, colour, pen, style, width). A reference's row expands into the
// references of the part it shows. Rows follow the references through their change callbacks and
// the database's added and removed callbacks, undo and redo included, and never by a rebuild.
//
// The pane's edits (hide, suppress and explode the selected references, a new name, an attribute
// override) are each one undo step and are refused while the database lock is held. The row of
// the reference being edited in context, matched along its whole chain, is bold and marked.
#include "dialog/trees/ZVTreeNode.h"
#include "dialog/trees/ZVTreeView.h"

#include "platform/objstore/GAtom.h"
#include "platform/objstore/g_ptr_base.h"

#include <functional>

#include <vector>

class ZVDatabase;
class ZVPartRef;
class ZVPartRefNode;

class ZVPartRefView : public ZVTreeView {
    Q_OBJECT
public:
    enum Column { kName = 0, kPath, kColor, kPen, kStyle, kWidth, kColumns };
    static constexpr unsigned kRootLabel = 10511, kStillSuppressed = 10509, kBurstFailed = 10530;
    // Images: shown, hidden, suppressed, gone, root; overlay 1 marks the in-context row.
    enum Image { kShown = 0, kHidden = 1, kSuppressed = 2, kGone = 3, kRoot = 5 };

    explicit ZVPartRefView(ZVPartDoc* document, QWidget* parent = nullptr);
    ~ZVPartRefView() override;

    void OnInitialUpdate();
    ZVTreeNode* RootNode() const { return root_; }
    // The top-level row of `ref` (null when none).
    ZVPartRefNode* FindNode(const ZVPartRef* ref) const;
    // The rows selected that show references, in selection order.
    std::vector<ZVPartRefNode*> SelectedRefNodes() const;

    // Each selected reference takes the opposite of the first one's state (explode only the
    // top-level ones). False when refused (locked, nothing selected).
    bool ToggleHide();
    bool ToggleSuppress();
    bool ToggleExplode();
    // A chooser's value for column kColor-kWidth: a colour below 0, a pen, style or width below 1
    // removes the override.
    bool SetAttribute(ZVPartRefNode* node, int column, int value);
    bool Rename(ZVPartRefNode* node, const QString& text);
    // Bursts the row's reference (one of this part's own) into its part's levels and entities,
    // one undo step; a reference whose part cannot be loaded stays, and the user is told. The
    // new levels and entities are recorded by their export statements. False when refused.
    bool Burst(ZVPartRefNode* node);
    // Begins the in-context edit of the part the row shows, through the chain of rows above it.
    void EditInContext(ZVPartRefNode* node);
    void UpdateInContextMarks();
    ZVPartRefNode* InContextNode() const;

    void NoteState() override;
    std::string LayoutName() const override { return "ZVPartRefView"; }
    // Rows of references sorted by an attribute column go by the value shown there.
    int CompareItem(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const override;

    // The pane's commands on the selection (the first reference decides the toggles' state).
    static constexpr unsigned kCmdEditInContext = 43654, kCmdEndInContext = 43659, kCmdInsertCopy = 43677,
                              kCmdExplode = 43678, kCmdHide = 43679, kCmdSuppress = 43684, kCmdRename = 43689,
                              kCmdMove = 43681, kCmdBurst = 43675;
    // The pane's menus: a reference of the part, a reference nested in one, the part's row.
    static constexpr unsigned kMenu = 498, kRefMenu = 0, kNestedMenu = 1, kRootMenu = 2;
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override;

private:
    friend class ZVPartRefNode;
    bool RunEdit(const std::function<void()>& change);
    static void RefAdded(void* container, void* callData, GAtom* owner, void* context);
    static void RefRemoved(void* container, void* callData, GAtom* owner, void* context);

    ZVDatabase* database_ = nullptr;
    ZVTreeNode* root_ = nullptr;
    ZVTreeNodeRef inContext_;
    ZVImageLists::List images_;
};

// One reference's row.
class ZVPartRefNode : public ZVTreeNode {
public:
    ZVPartRefNode(ZVPartRefView* view, QTreeWidgetItem* parent, ZVPartRef* ref, bool topLevel);
    ~ZVPartRefNode() override;

    ZVPartRef* GetRef() const;
    bool IsTopLevel() const { return topLevel_; }
    // The display values of the last refresh: 255 where the reference does not override.
    unsigned char ColorIndex() const { return colour_; }
    unsigned char PenIndex() const { return pen_; }
    unsigned char StyleIndex() const { return style_; }
    unsigned char WidthIndex() const { return width_; }
    // The value of one of those columns (kColor-kWidth); 255 for any other column.
    unsigned char DisplayByte(int column) const;
    bool HasExpandButton() const;
    ZVPartRefNode* ParentRefNode() const;

    bool CanDelete() const override;
    void OnDelete() override;
    void OnUpdate() override;
    bool OnBeginLabelEdit(int physicalColumn) override;
    bool OnEndLabelEdit(int column, const QString& text) override;
    void OnItemExpanding(bool expand) override;
    void OnContextMenu(QPoint global) override;
    // The override columns show samples: the colour, the pen, the line style and the width.
    void PickTextColors(QStyleOptionViewItem& option, int column) const override;
    void DrawSubItem(QPainter& painter, const QStyleOptionViewItem& option, int column) const override;

private:
    friend class ZVPartRefView;
    static void Changed(GAtom* atom, void* data, void* context);
    void ApplyInContextMark();

    g_ptr<ZVPartRef> ref_;
    bool topLevel_;
    unsigned char colour_ = 255, pen_ = 255, style_ = 255, width_ = 255;
    int colourRGB_ = -1;  // the overriding colour's value in the part's palette
};
