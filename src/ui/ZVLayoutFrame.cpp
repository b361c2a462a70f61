#include "ui/ZVLayoutFrame.h"

#include "app/frame/ZVMainFrameCore.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/drawing/ZVLayout.h"
#include "platform/storage/ZVArchive.h"
#include "services/ZVLanguageCatalog.h"
#include "services/ZVRes.h"
#include "services/ZVWinApp.h"
#include "dialog/trees/ZVInstLevelView.h"
#include "ui/ZVLayoutView.h"
#include "ui/panes/ZVLevelView.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMetaObject>
#include <QSplitter>
#include <QTabWidget>

namespace {

constexpr int kInitialPane = 250;
constexpr int kLevelsText = 400;
constexpr int kInstanceLevelsText = 422;
constexpr int kCancelEvent = 15;

QString Text(unsigned id) {
    const ZVLanguageCatalog* texts = ZVRes::Current();
    return QString::fromStdString(texts ? texts->Text(id) : std::string());
}

}  // namespace

ZVLayoutFrame::ZVLayoutFrame(ZVPartDoc* document, QWidget* parent) : ZVPartFrame(document, parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* splitter = new QSplitter(Qt::Horizontal);
    splitter_ = splitter;
    tabs_ = new QTabWidget(splitter);
    tabs_->setTabPosition(QTabWidget::South);
    // The user may narrow the pane below its tabs' width (they scroll then).
    tabs_->setMinimumWidth(16);
    tabs_->setUsesScrollButtons(true);
    // Tab 0 holds the sheet's levels, tab 1 the levels each drawing view shows; both follow the
    // layout the frame shows.
    levelView_ = new ZVLevelView(document);
    tabs_->addTab(levelView_, Text(kLevelsText));
    levelView_->OnInitialUpdate();
    instLevelView_ = new ZVInstLevelView(document);
    tabs_->addTab(instLevelView_, Text(kInstanceLevelsText));
    instLevelView_->OnInitialUpdate();
    tabs_->setCurrentIndex(0);
    view_ = new ZVLayoutView(document, splitter);
    splitter->addWidget(tabs_);
    splitter->addWidget(view_);
    splitter->setCollapsible(1, false);
    splitter->setSizes({kInitialPane, kInitialPane});
    splitter->setStretchFactor(1, 1);
    setWidget(splitter);
    if (document) document->AddLayoutRemovedCallback(&ZVLayoutFrame::LayoutRemovedCallback, this);
}

ZVLayoutFrame::~ZVLayoutFrame() {
    // The panes leave the part's database before the part may go.
    delete levelView_;
    levelView_ = nullptr;
    delete instLevelView_;
    instLevelView_ = nullptr;
    if (ZVPartDoc* part = document_.Get()) {
        part->RemoveLayoutRemovedCallback(&ZVLayoutFrame::LayoutRemovedCallback, this);
        if (part->GetLayoutFrame() == this) part->SetLayoutFrame(nullptr);
    }
}

ZVLayoutFrame* ZVLayoutFrame::Create(ZVPartDoc& document, QMdiArea& area) {
    auto* frame = new ZVLayoutFrame(&document);
    const bool maximize = !area.currentSubWindow() && ZVWinApp::GetSetting("Startup", "MaximizeDoc", true);
    area.addSubWindow(frame);
    frame->hide();
    if (maximize) frame->setWindowState(frame->windowState() | Qt::WindowMaximized);
    frame->view_->OnInitialUpdate();
    return frame;
}

void ZVLayoutFrame::DestroyFrame() {
    // Only the window on screen says how the part's window was left; a hidden one is stale.
    if (!destroying_ && isVisible())
        (void)ZVWinApp::PutSetting("Startup", "MaximizeDoc", isMaximized(), true);
    // The panes' rows hold the part's levels and views and hear the part: they must not outlive
    // it, and the window itself goes only later.
    delete levelView_;
    levelView_ = nullptr;
    delete instLevelView_;
    instLevelView_ = nullptr;
    ZVPartFrame::DestroyFrame();
}

int ZVLayoutFrame::GetTabWidth() const {
    if (tabPending_) return pendingTab_;
    const int width = splitter_->sizes().value(0);
    return width > 0 ? width : -collapsedWidth_;
}

void ZVLayoutFrame::SetTabWidth(int width) {
    tabPending_ = true;
    pendingTab_ = width;
    ApplyPendingTabWidth();
}

void ZVLayoutFrame::ApplyPendingTabWidth() {
    if (!tabPending_ || !splitter_->isVisible() || splitter_->width() <= splitter_->handleWidth()) return;
    tabPending_ = false;
    ApplyTabWidth(pendingTab_);
}

void ZVLayoutFrame::ApplyTabWidth(int width) {
    const int total = std::max(1, splitter_->width() - splitter_->handleWidth());
    if (width < 0) {
        collapsedWidth_ = -width;
        splitter_->setSizes({0, total});
    } else {
        if (width > 0) collapsedWidth_ = width;
        splitter_->setSizes({width, std::max(1, total - width)});
    }
}

void ZVLayoutFrame::showEvent(QShowEvent* event) {
    ZVPartFrame::showEvent(event);
    ApplyPendingTabWidth();
}

void ZVLayoutFrame::resizeEvent(QResizeEvent* event) {
    ZVPartFrame::resizeEvent(event);
    ApplyPendingTabWidth();
}

void ZVLayoutFrame::SetLayout(ZVLayout* layout) {
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    layout_ = layout;
    view_->SetLayout(layout);
    // Only a sheet of the part's store has levels the pane can follow.
    if (levelView_ && levelView_->GetLayout() != layout && (!layout || layout->molecule()))
        levelView_->SetLayout(layout);
    if (instLevelView_) instLevelView_->SetLayout(layout);
    setUpdatesEnabled(updates);
}

void ZVLayoutFrame::SerializeFrame(ZVArchive& ar) {
    if (ar.IsStoring())
        view_->LayoutCore()->WriteRecord(ar);
    else
        (void)view_->LayoutCore()->ReadRecord(ar);
}

void ZVLayoutFrame::LayoutRemovedCallback(ZVLayout* layout, void* data) {
    auto* frame = static_cast<ZVLayoutFrame*>(data);
    if (layout && layout == frame->layout_ && frame->document_) frame->document_.Get()->LoadLayout(nullptr);
}

void ZVLayoutFrame::RetryClose() {
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void ZVLayoutFrame::closeEvent(QCloseEvent* event) {
    if (destroying_ || !document_) {  // going, or its part went first: nothing to close but itself
        event->accept();
        return;
    }
    // The layout window never closes by itself: the part closes through its model frame.
    event->ignore();
    // A command that waits for input is cancelled first; the close comes back once it has gone.
    // Out of retries, a command still waiting is cancelled once more and the close goes on.
    ZVMainFrameCore* mainFrame = ZVMainFrameCore::Get();
    if (mainFrame && mainFrame->InMessageLoop()) {
        mainFrame->PostEvent(kCancelEvent);
        if (closeStep_ < kCloseRetries) {
            ++closeStep_;
            RetryClose();
            return;
        }
    }
    closeStep_ = 0;
    ZVPartDoc* part = document_.Get();
    if (!part) return;
    if (part->IsModified()) {
        ZVDocFrameMaker* maker = ZVPartDoc::GetFrameMaker();
        if (maker && !maker->SaveModified(*part)) return;
    }
    // Asked once: the model frame closes the part without asking again.
    part->SetModifiedFlag(false);
    part->LoadLayout(nullptr);
    if (ZVPartFrameLink* model = part->GetModelFrame()) model->PostClose();
}
