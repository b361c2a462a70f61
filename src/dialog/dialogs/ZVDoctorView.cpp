/*
 * Shows a part's object database as a tree that is filled only as rows are opened. OnInitialUpdate
 * clears the tree and puts one root node over the database; opening a node has its ZVDoctorNode
 * collect the object's rows, turns them into items and lets the collection go again. The document
 * must be set before OnInitialUpdate runs, the order AddToTabs keeps. A right click leaves the
 * tree alone and moves the part's drawing view instead.
 */
#include "dialog/dialogs/ZVDoctorView.h"

#include "app/views/ZVPartViewCore.h"
#include "core/ZVCoord.h"
#include "dialog/trees/ZVTreeDoctorRows.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/object/ZVEntity.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QTabWidget>

#include <memory>

namespace {

// The browser's one image: a small box standing for a stored object.
std::unique_ptr<ZVImageLists::List>& IconSlot() {
    // A function static, so that Icons and the exit routine reach the same pointer:
    // qAddPostRoutine takes a plain function, which cannot capture anything.
    static std::unique_ptr<ZVImageLists::List> icons;
    return icons;
}

ZVImageLists::List MakeIcons() {
    const int n = ZVImageLists::kImageSize;
    QPixmap object(n, n);
    object.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap is copied into the list; a pixmap should
        // not be copied while a painter is active on it.
        QPainter p(&object);
        p.setPen(QColor(0, 0, 128));
        p.setBrush(QColor(255, 255, 192));
        p.drawRect(2, 3, n - 5, n - 7);
        p.drawLine(4, 6, n - 5, 6);
        p.drawLine(4, 9, n - 7, 9);
    }
    ZVImageLists::List list;
    list.images.push_back(object);
    return list;
}

}  // namespace

ZVDoctorView::ZVDoctorView(QWidget* parent) : ZVTreeView(2, parent) {
    SetDefaultWidth(0, kTreeColumnWidth);
    SetDefaultWidth(1, kValueColumnWidth);
    setHeaderLabels({QString(), QString()});
    setSelectionMode(QAbstractItemView::SingleSelection);
}

ZVDoctorView::~ZVDoctorView() {
    DeleteAllNodes();
}

const ZVImageLists::List& ZVDoctorView::Icons() {
    std::unique_ptr<ZVImageLists::List>& icons = IconSlot();
    // Made on first use and not during static initialisation, because a QPixmap needs a running
    // QGuiApplication.
    if (!icons) {
        icons = std::make_unique<ZVImageLists::List>(MakeIcons());
        // Pictures go before the application that made them.
        qAddPostRoutine([] { IconSlot().reset(); });
    }
    return *icons;
}

void ZVDoctorView::OnInitialUpdate() {
    // Clearing first lets the update run again without leaving a second root.
    DeleteAllNodes();
    SetImageList(&Icons());
    header()->resizeSection(0, kTreeColumnWidth);
    header()->resizeSection(1, kValueColumnWidth);
    ZVPartDoc* document = GetDocument();
    ZVDatabase* database = document ? document->GetDatabase() : nullptr;
    if (!database) return;
    // Owned by the view through its item.
    new ZVDoctorTreeNode(this, nullptr, nullptr, database);
}

ZVDoctorView* ZVDoctorView::AddToTabs(QTabWidget& tabs, ZVPartDoc& document) {
    auto* view = new ZVDoctorView;  // the tab widget takes it
    view->SetDocument(&document);
    tabs.addTab(view, QStringLiteral("Database"));
    view->OnInitialUpdate();
    return view;
}

bool ZVDoctorView::CentreOn(const ZVEntity& entity) {
    ZVPartDoc* document = entity.GetDocument();
    if (!document) return false;
    ZVPartView* shown = document->GetPartView(-1);
    if (!shown) shown = document->GetPartView(0);
    // The cast gives null for a null view as well as for a view of another kind, so one test
    // covers both.
    auto* view = dynamic_cast<ZVPartViewCore*>(shown);
    if (!view) return false;
    ZVCoord centre;
    // A nonzero result means the entity has no midpoint; its local origin (0,0,0) taken to world
    // coordinates is used instead.
    if (entity.MidPt(centre, nullptr) != 0) {
        centre = ZVCoord(0, 0, 0);
        entity.ToWorld(centre);
    }
    // The current scale is passed back unchanged, so only the centre moves.
    view->SetScale(view->GetScale(), centre);
    view->Update();
    return true;
}

// ---- the object rows

ZVDoctorTreeNode::ZVDoctorTreeNode(ZVTreeView* view, QTreeWidgetItem* parent, QTreeWidgetItem* after,
                                   const GAtom* object)
    : ZVTreeNode(view, parent, after, 0, QString()), rows_(object) {
    // The label comes from rows_, which is built after the base class; the base therefore gets an
    // empty text first.
    SetLabel(QString::fromStdString(rows_.Label()));
    MarkOpenable();
}

// Qt hides the expand mark of an item without children, and rows here have none until they are
// opened. Forcing the indicator keeps them openable.
void ZVDoctorTreeNode::MarkOpenable() {
    if (QTreeWidgetItem* item = GetSafeTreeItem())
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void ZVDoctorTreeNode::OnItemExpanding(bool expand) {
    ZVTreeView* view = GetView();
    if (!view) return;
    if (!expand) {
        RemoveChildren();
        MarkOpenable();
        return;
    }
    // Rows left from an earlier filling go first, so expanding twice in a row does not list them
    // twice.
    RemoveChildren();
    // The row's label follows the object as it is now (it may have gone since).
    SetLabel(QString::fromStdString(rows_.Label()));
    rows_.Expand();
    (void)ZVFillTreeFromDoctorRows(*view, rows_, GetSafeTreeItem());
    rows_.Collapse();  // the items hold what is shown; the next opening collects afresh
}

void ZVDoctorTreeNode::OnContextMenu(QPoint /*global*/) {
    if (const auto* entity = dynamic_cast<const ZVEntity*>(Object())) (void)ZVDoctorView::CentreOn(*entity);
}
