/*
 * Builds the display side of one model viewport and keeps it in step with the Qt widget. The
 * initial update creates an HBaseView for the document's display model, gives the core a raw
 * pointer to it, and then moves the object itself into the base widget. Display view 1 is set once
 * both hold it. From then on a resize updates the core's pixel size, gaining focus makes this the
 * document's active view, and the split command goes to the nearest enclosing splitter.
 */
#include "ui/ZVModelView.h"

#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "ui/CActivePaneSplitter.h"
#include "ui/ZVDynamicSplitter.h"

#include <QActionGroup>
#include <QMenu>

ZVModelView::ZVModelView(ZVPartDoc* document, ZVMainFrameCore* frame, QWidget* parent)
    : ZVPartViewWidget(std::make_unique<ZVModelViewCore>(document, frame), parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(0, 0);
}

void ZVModelView::OnInitialUpdate() {
    ZVPartDoc* doc = core_->GetDocument();
    HBaseModel* model = doc ? doc->GetDisplayModel() : nullptr;
    SetDocument(doc);
    auto view = std::make_unique<HBaseView>(model, reinterpret_cast<ZVWindowId>(this));
    view->SetAxisMode(HBaseView::AxisCorner);
    view->SetCPLAxisMode(HBaseView::AxisCorner);
    view->Init(true, false);
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    // A view key of 0 means there is no segment to open, so the colours are skipped. The opened
    // segment lasts to the end of this block, and both colour settings are made within it.
    if (view->GetViewKey() != 0) {
        ZVOpenSegment open(view->GetViewKey());
        db.SetColor("window = white, lines = black, edges = black, markers = black, faces = R=0.75 G=0.75 B=0.8");
        if (doc) {
            std::vector<ZVGRgb> map = CHoopsView::PartColorMap(*doc);
            // Entry 65 is forced to black. The size test guards the index: a map of 65 entries
            // ends at 64 and is passed on unchanged.
            if (map.size() > 65) map[65] = ZVGRgb{0, 0, 0};
            db.SetColorMap(map);
        }
    }
    if (doc) {
        int cameraLight = 1;
        // Lights go off only if Get returns 0 and the value it read is 0. Starting from 1 keeps
        // them on when the call leaves the variable alone.
        if (doc->Get(166, cameraLight) == 0 && cameraLight == 0 && view->GetLightsKey() != 0) {
            ZVOpenSegment open(view->GetLightsKey());
            db.SetVisibility("lights = off");
        }
    }
    // The raw pointer has to be taken here, because view is null once it has been moved into
    // SetHView below.
    core_->SetHView(view.get());
    core_->SetPixelSize(width(), height());
    SetHView(std::move(view));
    AdjustAxisWindow();
    ModelCore()->SetDisplayView(1, false);
    core_->InitSegment();
}

void ZVModelView::OnDispViewMenu(const QPoint& globalPos) {
    QMenu menu(this);
    // An action group is exclusive by default, so one item at most carries the check mark. As a
    // child of the menu it is deleted with it.
    auto* group = new QActionGroup(&menu);
    const unsigned long shown = ModelCore()->GetViewNumber();
    for (const auto& [number, text] : ModelCore()->DispViewMenuItems()) {
        QAction* a = menu.addAction(QString::fromStdString(text));
        a->setData(number);
        a->setCheckable(true);
        a->setChecked(number == shown);
        group->addAction(a);
    }
    QAction* chosen = menu.exec(globalPos);
    // A menu dismissed without a choice returns null, which reaches the core as number 0.
    ModelCore()->OnDispViewChosen(chosen ? chosen->data().toUInt() : 0u);
}

void ZVModelView::OnSplitCmd() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* dynamic = dynamic_cast<ZVDynamicSplitter*>(w)) {
            dynamic->DoKeyboardSplit();
            return;
        }
}

void ZVModelView::RedrawBorders() {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* splitter = dynamic_cast<CActivePaneSplitter*>(w)) {
            splitter->RedrawSplitBars();
            return;
        }
}

void ZVModelView::focusInEvent(QFocusEvent* event) {
    ZVPartViewWidget::focusInEvent(event);
    // Losing focus doesn't undo this: the document keeps this view as its active one, and
    // focusOutEvent only redraws the borders.
    if (ZVPartDoc* doc = core_->GetDocument()) doc->SetActiveView(core_.get());
    RedrawBorders();
}

void ZVModelView::focusOutEvent(QFocusEvent* event) {
    ZVPartViewWidget::focusOutEvent(event);
    RedrawBorders();
}

void ZVModelView::resizeEvent(QResizeEvent* event) {
    ZVPartViewWidget::resizeEvent(event);
    core_->SetPixelSize(width(), height());
}
