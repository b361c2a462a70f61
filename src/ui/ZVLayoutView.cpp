/*
 * Sets up a sheet's window in two stages: the constructor makes the core, then OnInitialUpdate
 * adds the view object, with this widget's address as its window id.
 */
#include "ui/ZVLayoutView.h"

#include "app/frame/ZVMainFrameCore.h"
#include "display/HBaseView.h"
#include "entities/document/ZVPartDoc.h"

#include <memory>

ZVLayoutView::ZVLayoutView(ZVPartDoc* document, QWidget* parent)
    : ZVPartViewWidget(std::make_unique<ZVLayoutViewCore>(document, ZVMainFrameCore::Get()), parent) {
    SetDocument(document);
}

ZVLayoutView::~ZVLayoutView() {
    // The sheet leaves the scene while the view object still exists.
    LayoutCore()->RemoveLayout();
    // The base class owns the view and goes after this body, so the core gives up its pointer
    // first.
    LayoutCore()->SetHView(nullptr);
}

void ZVLayoutView::OnInitialUpdate() {
    // A repeated call keeps the view the core already points to.
    if (GetHView()) return;
    ZVPartDoc* document = LayoutCore()->GetDocument();
    SetHView(std::make_unique<HBaseView>(document ? document->GetDisplayModel() : nullptr,
                                         reinterpret_cast<ZVWindowId>(this)));
    LayoutCore()->SetHView(GetHView());
    LayoutCore()->InitialUpdate();
}
