/*
 * Runs the window of a part's model from opening to closing. OpenPart gives the document a display
 * model if it has none, builds the frame, sizes it and activates it. Viewport arrangements go
 * through LayoutViewports, which either rebuilds the splitters or just gives the present viewports
 * new view numbers; the GetVPLayout overloads read the result back in the same four slots.
 * ConnectActivation turns the workspace's activation signal into calls on the frames that lose and
 * gain it. Closing passes through closeEvent, DestroyFrame and the destructor, which share
 * maximisedKept_ so that the window's state is saved at most once.
 */
#include "ui/ZVModelFrame.h"

#include "app/documents/ZVPartStorage.h"
#include "app/frame/ZVInputEvent.h"
#include "app/frame/ZVMainFrameCore.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVOpenSegment.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/ZVPartDoc.h"
#include "platform/storage/ZVArchive.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVSettingsStore.h"
#include "services/ZVWinApp.h"
#include "ui/CActivePaneSplitter.h"
#include "ui/ZVDynamicSplitter.h"
#include "ui/panes/ZVLevelView.h"
#include "ui/panes/ZVPartRefView.h"
#include "ui/ZVModelView.h"
#include "ui/ZVSplitterWnd.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

namespace {

// Default view numbers of each layout's positions (0: no such position).
constexpr unsigned kDefaults[8][4] = {{1, 0, 0, 0}, {1, 7, 0, 0}, {1, 7, 0, 0}, {1, 7, 2, 0},
                                      {1, 7, 5, 0}, {7, 2, 5, 0}, {1, 2, 7, 0}, {1, 7, 2, 5}};

constexpr const char* kStartup = "Startup";
constexpr const char* kMaximizeDoc = "MaximizeDoc";

// Viewports cannot be dragged down to nothing: with collapsing off, a splitter stops at a child's
// minimum size.
CActivePaneSplitter* Splitter(Qt::Orientation o, QWidget* parent) {
    auto* s = new CActivePaneSplitter(o, parent);
    s->setChildrenCollapsible(false);
    return s;
}

}  // namespace

ZVModelFrame::ZVModelFrame(ZVPartDoc* document, ZVMainFrameCore* frame, QWidget* parent)
    : ZVPartFrame(document, parent), frame_(frame) {
    // An accepted close deletes the frame, so a pointer kept across a close has to be a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* client = new QWidget(this);
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    tabSplitter_ = new ZVSplitterWnd(client);
    clientLayout->addWidget(tabSplitter_);
    tabs_ = new QTabWidget(tabSplitter_);
    tabs_->setTabPosition(QTabWidget::South);
    // Tab 0 holds the level tree and tab 1 the part references.
    levelView_ = new ZVLevelView(document_);
    tabs_->addTab(levelView_, QString::fromStdString(ZVWinApp::LoadString(400)));
    levelView_->OnInitialUpdate();
    refView_ = new ZVPartRefView(document_);
    tabs_->addTab(refView_, QString::fromStdString(ZVWinApp::LoadString(426)));
    refView_->OnInitialUpdate();
    tabs_->setCurrentIndex(0);
    tabSplitter_->addWidget(tabs_);
    area_ = new QWidget(tabSplitter_);
    areaLayout_ = new QVBoxLayout(area_);
    areaLayout_->setContentsMargins(0, 0, 0, 0);
    tabSplitter_->addWidget(area_);
    tabSplitter_->setStretchFactor(0, 0);
    tabSplitter_->setStretchFactor(1, 1);
    tabSplitter_->SetColumnInfo(0, 250, 0);
    setWidget(client);
    if (document_) document_->SetModelFrame(this);
    // layout_ starts at 99, so this first call differs from it and builds the viewports. The zeros
    // ask for the layout's default view, and -1 leaves the tab width set above.
    LayoutViewports(0, 0, 0, 0, 0, -1);
}

ZVModelFrame::~ZVModelFrame() {
    // The level and reference panes leave the part's database before the part may go.
    delete levelView_.data();
    // Both panes are held by QPointer, so one that is already gone reads as null here and the
    // delete does nothing.
    delete refView_.data();
    KeepMaximised();
    // The viewports go before the display model that ownModel_ may hold, which is released further
    // down.
    DestroyViewports();
    if (!document_) return;
    // The document is cleared only if it still names this frame; a frame registered since then
    // stays.
    if (document_->GetModelFrame() == this) document_->SetModelFrame(nullptr);
    // A model that was already there when the part was opened is not in ownModel_ and is left
    // alone. An own one is taken down in order: the database leaves it, the document forgets it,
    // then it is freed. Freed earlier, it would leave both with a dangling pointer.
    if (ownModel_) {
        if (document_->GetDatabase()) document_->GetDatabase()->RemoveFromHDB(false);
        if (document_->GetDisplayModel() == ownModel_.get()) document_->SetDisplayModel(nullptr);
        ownModel_.reset();
    }
    document_->OnChangedViewList();
}

void ZVModelFrame::KeepMaximised() {
    // Only the window on screen says how the part's window was left: one hidden behind the part's
    // sheet is not maximised and must not make the next part window open small.
    if (maximisedKept_ || isHidden()) return;
    // Set before the write, so a failed write is not tried again by the later steps of the same
    // close.
    maximisedKept_ = true;
    try {
        if (ZVWinApp::Settings())
            ZVWinApp::Settings()->PutInt(kStartup, kMaximizeDoc, isMaximized() ? 1 : 0, 1);
    } catch (...) {
        // A setting that cannot be written does not keep the window.
    }
}

ZVModelFrame* ZVModelFrame::OpenPart(QMdiArea& area, ZVPartDoc& document, ZVMainFrameCore* frame) {
    if (!document.GetDatabase()) return nullptr;
    std::unique_ptr<HBaseModel> model;
    // The model is in place and filled before the frame exists, because the frame's constructor
    // already creates viewports on this document. The segment object lives to the end of this
    // block, so AddToHDB runs while it is open.
    if (!document.GetDisplayModel()) {
        model = std::make_unique<HBaseModel>();
        document.SetDisplayModel(model.get());
        ZVOpenSegment open(model->GetModelKey());
        document.GetDatabase()->AddToHDB(false);
    }
    // The first window of the workspace: windows on their way out (closed, hidden until they go)
    // do not count.
    const QList<QMdiSubWindow*> windows = area.subWindowList();
    // The list was taken before the new window is added, so that one does not count itself. An
    // empty workspace also gives true.
    const bool first = std::none_of(windows.begin(), windows.end(), [](QMdiSubWindow* w) { return w->isVisible(); });
    auto* window = new ZVModelFrame(&document, frame);
    window->ownModel_ = std::move(model);
    area.addSubWindow(window);
    // Without a settings store, or without the entry, the first window is maximised.
    const bool maximise = first && (!ZVWinApp::Settings() || ZVWinApp::Settings()->GetInt(kStartup, kMaximizeDoc, 1) != 0);
    if (maximise) {
        // Its normal size, should the user bring it back from maximised: the whole workspace, not
        // the few pixels a window that was never shown normal would have.
        window->setGeometry(QRect(QPoint(0, 0), area.viewport()->size()));
        window->showMaximized();
    } else {
        // A window of its own: three quarters of the workspace, below and right of the last one,
        // so that its view shows beside the tab pane. One opened beside a maximised window is
        // maximised by the workspace as it shows, and keeps that.
        window->show();
        if (!window->isMaximized()) {
            const QSize room = area.viewport()->size();
            // A workspace of 1200 x 800 gives 900 x 600. One of 500 x 300 would give 375 x 225, so
            // the lower limits make it 400 x 300.
            const QSize size(std::max(room.width() * 3 / 4, 400), std::max(room.height() * 3 / 4, 300));
            int step = 0;
            for (QMdiSubWindow* w : windows)
                if (w != window && w->isVisible()) ++step;
            // Each visible window moves the new one 24 pixels further: three give 72. After eight
            // the steps begin again at 0, so windows do not wander out of the workspace.
            const int offset = (step % 8) * 24;
            window->setGeometry(QRect(QPoint(offset, offset), size));
        }
    }
    document.ArrangeWindows();
    ZVPartStorage::ShowRenderModes(document);
    area.setActiveSubWindow(window);
    return window;
}

std::function<bool(ZVPartDoc&)> ZVModelFrame::PartFrameOpener(QMdiArea& area, ZVMainFrameCore* frame) {
    QPointer<QMdiArea> where(&area);
    // The function may be kept longer than the workspace: once that is gone, or when the part has
    // no database, it returns false. `frame` is a plain pointer and must outlive the function.
    return [where, frame](ZVPartDoc& document) { return where && OpenPart(*where, document, frame) != nullptr; };
}

void ZVModelFrame::ConnectActivation(QMdiArea& area, ZVMainFrameCore* frame) {
    // The signal names just the window that gains the activation, so the one before it is
    // remembered here, shared by the copies of the handler. The QPointer turns null when that
    // window is deleted, and a deleted window is then not called.
    auto previous = std::make_shared<QPointer<QMdiSubWindow>>();
    QPointer<QMdiArea> where(&area);
    QObject::connect(&area, &QMdiArea::subWindowActivated, &area, [previous, frame, where](QMdiSubWindow* now) {
        // The same window coming back, as when the program regains the activation, fires nothing.
        if (previous->data() == now) return;
        // The program losing the activation (another program in front, or a box of ours closed with
        // nothing to hand the activation back) leaves the workspace's window current: a waiting
        // prompt goes on. Only another window, or none left, deactivates the part.
        if (!now && where && previous->data() && where->currentSubWindow() == previous->data()) return;
        // A model frame is also a ZVPartFrame, so it has to be tested first; otherwise the general
        // branch would take it and OnMDIActivate would not run. The losing window is served before
        // the gaining one.
        if (auto* old = dynamic_cast<ZVModelFrame*>(previous->data())) {
            old->OnMDIActivate(false);
        } else if (auto* part = dynamic_cast<ZVPartFrame*>(previous->data())) {
            if (part->GetPartDoc())
                ZVCallbackLists::CallCallbackList("ovl_mdi_deactivate", zv::callback::Doc{part->GetPartDoc()});
            if (frame) frame->PostEvent(EvDeactivate);
        }
        *previous = now;
        if (auto* fresh = dynamic_cast<ZVModelFrame*>(now)) {
            fresh->OnMDIActivate(true);
        } else if (auto* part = dynamic_cast<ZVPartFrame*>(now); part && part->GetPartDoc()) {
            part->GetPartDoc()->OnMDIActivate();
            ZVCallbackLists::CallCallbackList("ovl_mdi_activate", zv::callback::Doc{part->GetPartDoc()});
        }
    });
}

void ZVModelFrame::OnMDIActivate(bool active) {
    if (!active) {
        // The extension modules hear of the change before the event is queued. The event is posted
        // even for a frame without a document, so a waiting command is still told.
        if (document_) ZVCallbackLists::CallCallbackList("ovl_mdi_deactivate", zv::callback::Doc{document_});
        if (frame_) frame_->PostEvent(EvDeactivate);
        return;
    }
    if (!document_) return;
    ZVModelView* views[4];
    unsigned layout = 0;
    int width = 0;
    GetVPLayout(layout, views, width);
    // If the document returns no view for -1, the first viewport becomes its active view before
    // the document and the extension modules are told of the activation.
    if (views[0] && !document_->GetPartView(-1)) document_->SetActiveView(views[0]->Core());
    document_->OnMDIActivate();
    ZVCallbackLists::CallCallbackList("ovl_mdi_activate", zv::callback::Doc{document_});
}

// ---- tab pane ---------------------------------------------------------------------------------

ZVLevelView* ZVModelFrame::LevelView() const {
    return levelView_.data();
}

ZVPartRefView* ZVModelFrame::PartRefView() const {
    return refView_.data();
}

int ZVModelFrame::GetTabWidth() const {
    // The sign carries the open state: a pane open at 250 gives 250, and one closed from 250 gives
    // -250, so the width to reopen with is not lost.
    const int w = tabSplitter_->ColumnWidth(0);
    return w > ZVSplitterWnd::kCollapsed ? w : -tabSplitter_->RememberedWidth();
}

void ZVModelFrame::SetTabWidth(int width) { tabSplitter_->SetColumnInfo(0, width, 0); }

void ZVModelFrame::OnSplitterOpen() {
    ZVWinApp::MacroWriteDesc(kSplitterOpen);
    tabSplitter_->OpenPane();
}
void ZVModelFrame::OnSplitterClose() {
    ZVWinApp::MacroWriteDesc(kSplitterClose);
    tabSplitter_->ClosePane();
}
void ZVModelFrame::OnSplitterToggle() {
    ZVWinApp::MacroWriteDesc(kSplitterToggle);
    tabSplitter_->TogglePane();
}

// ---- viewports --------------------------------------------------------------------------------

ZVModelView* ZVModelFrame::MakeView() {
    // The view is made without a parent; the splitter it is added to takes ownership.
    auto* view = new ZVModelView(document_, frame_);
    view->OnInitialUpdate();
    // A pane the user splits off shows the whole part.
    if (!layingOut_) view->ModelCore()->FitWorld();
    return view;
}

void ZVModelFrame::DestroyViewports() {
    // No viewport about to go stays the part's active view (the core takes itself off).
    delete primary_;
    primary_ = nullptr;
    dynamic_ = nullptr;
    for (ZVModelView*& v : views_) v = nullptr;
}

// Arranges the viewports and sets their view numbers. A number of 0 takes the layout's default,
// and a tab width of -1 keeps the present one. The splitters are rebuilt if the layout changes or
// if layout 0 has another split than asked for; otherwise the viewports stay and take the numbers.
// A layout above 7 changes nothing, not even the tab width.
void ZVModelFrame::LayoutViewports(unsigned layout, unsigned first, unsigned second, unsigned third,
                                   unsigned fourth, int tabWidth) {
    if (layout > 7) return;
    if (tabWidth != -1) SetTabWidth(tabWidth);
    // Used for layout 0: a second view needs another column, a third another row, a fourth both.
    // Numbers 1, 0, 2, 0 give two rows and one column; 1, 0, 0, 5 give 2 x 2.
    const int wantRows = (third || fourth) ? 2 : 1, wantColumns = (second || fourth) ? 2 : 1;
    bool rebuild = layout != layout_;
    layingOut_ = true;
    // Clears the flag on each way out, also when bad_alloc leaves the method. Left set, it would
    // keep panes the user splits off later from being fitted.
    struct EndLayout {
        bool& flag;
        ~EndLayout() { flag = false; }
    } endLayout{layingOut_};
    // Asking for layout 0 without further numbers wants 1 x 1, so a window the user has split into
    // 2 x 2 is rebuilt with one viewport.
    if (!rebuild && layout == 0 && dynamic_)
        rebuild = dynamic_->Rows() != wantRows || dynamic_->Columns() != wantColumns;
    const QSize size = area_->size();
    // The area may have no size before the window is shown. Two equal values of at least 1 are
    // enough, since QSplitter shares out its real size in their proportion.
    const int halfWidth = std::max(1, size.width() / 2), halfHeight = std::max(1, size.height() / 2);
    try {
        if (rebuild) {
            // layout_ changes along with the destruction, so if building fails GetVPLayout finds
            // null pointers under the new layout and not viewports of the old one.
            DestroyViewports();
            layout_ = layout;
        }
        const unsigned asked[4] = {first, second, third, fourth};
        // Takes the number asked for, then the layout's default, then 1. Layout 3 asked with 0, 5,
        // 0, 0 gives 1, 5 and 2 for its three positions.
        auto number = [&](int i) { return asked[i] ? asked[i] : kDefaults[layout][i] ? kDefaults[layout][i] : 1u; };
        if (layout == 0) {
            if (rebuild) {
                // The splitter keeps this function for panes it makes later. By then layingOut_ is
                // false, so MakeView fits those at once.
                dynamic_ = new ZVDynamicSplitter([this] { return MakeView(); }, area_);
                primary_ = dynamic_;
                areaLayout_->addWidget(dynamic_);
            }
            if (auto* pane = dynamic_cast<ZVModelView*>(dynamic_->Pane(0, 0)))
                pane->ModelCore()->SetDisplayView(number(0), true);
            if (second || third || fourth) {
                dynamic_->SetSplit(wantRows, wantColumns);
                // Row and column of each slot, in the order in which GetVPLayout reads the panes
                // back. A pane that exists just to complete the grid, such as the top right one
                // for 1, 0, 0, 5, is given no number here.
                const int places[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
                for (int i = 1; i < 4; ++i)
                    if (asked[i])
                        if (auto* pane = dynamic_cast<ZVModelView*>(dynamic_->Pane(places[i][0], places[i][1])))
                            pane->ModelCore()->SetDisplayView(asked[i], true);
            }
        } else {
            if (rebuild) {
                const Qt::Orientation across = Qt::Horizontal, down = Qt::Vertical;
                auto pair = [&](CActivePaneSplitter* s, QWidget* a, QWidget* b, bool columns) {
                    s->addWidget(a);
                    s->addWidget(b);
                    s->setSizes(columns ? QList<int>{halfWidth, halfWidth} : QList<int>{halfHeight, halfHeight});
                    // An explicit minimum overrides the widget's own minimum size hint, so the
                    // user can drag a viewport, or a nested splitter, down to 10 pixels.
                    for (QWidget* w : {a, b}) w->setMinimumSize(10, 10);
                };
                // The viewports are created by slot, before the switch places them; a default of 0
                // marks a slot the layout does not have. The slot is not always the reading order
                // on screen.
                for (int i = 0; i < 4; ++i) views_[i] = kDefaults[layout][i] ? MakeView() : nullptr;
                CActivePaneSplitter* p = nullptr;
                switch (layout) {
                    case 1:
                        p = Splitter(across, area_);
                        pair(p, views_[0], views_[1], true);
                        break;
                    case 2:
                        p = Splitter(down, area_);
                        pair(p, views_[0], views_[1], false);
                        break;
                    // Slot 1 is the large pane at the right and slot 2 the one below slot 0. The
                    // defaults 1, 7, 2 put 1 above 2 at the left and 7 at the right.
                    case 3: {
                        p = Splitter(across, area_);
                        CActivePaneSplitter* s = Splitter(down, p);
                        pair(s, views_[0], views_[2], false);
                        pair(p, s, views_[1], true);
                        break;
                    }
                    case 4: {
                        p = Splitter(across, area_);
                        // With p as its parent, s enters p at once, ahead of the viewport. The
                        // addWidget in pair moves it to the end, which brings slot 0 to the left.
                        CActivePaneSplitter* s = Splitter(down, p);
                        pair(s, views_[1], views_[2], false);
                        pair(p, views_[0], s, true);
                        break;
                    }
                    case 5: {
                        p = Splitter(down, area_);
                        CActivePaneSplitter* s = Splitter(across, p);
                        pair(s, views_[1], views_[2], true);
                        pair(p, views_[0], s, false);
                        break;
                    }
                    // Here slot 1 is the wide pane at the bottom and slot 2 the top right one. The
                    // defaults 1, 2, 7 show 1 and 7 above and 2 below.
                    case 6: {
                        p = Splitter(down, area_);
                        CActivePaneSplitter* s = Splitter(across, p);
                        pair(s, views_[0], views_[2], true);
                        pair(p, s, views_[1], false);
                        break;
                    }
                    default: {
                        p = Splitter(down, area_);
                        CActivePaneSplitter* top = Splitter(across, p);
                        CActivePaneSplitter* bottom = Splitter(across, p);
                        pair(top, views_[0], views_[1], true);
                        pair(bottom, views_[2], views_[3], true);
                        pair(p, top, bottom, false);
                        // The columns of the two rows move together.
                        QObject::connect(top, &QSplitter::splitterMoved, bottom, [top, bottom] {
                            if (bottom->sizes() != top->sizes()) bottom->setSizes(top->sizes());
                        });
                        // The comparison ends the exchange as soon as both rows agree. Each
                        // connection has one row as sender and the other as context, so it goes
                        // when either is deleted and the captured pointers stay valid.
                        QObject::connect(bottom, &QSplitter::splitterMoved, top, [top, bottom] {
                            if (bottom->sizes() != top->sizes()) top->setSizes(bottom->sizes());
                        });
                        break;
                    }
                }
                primary_ = p;
                areaLayout_->addWidget(p);
            }
            // This also runs without a rebuild, so choosing the present layout again puts its
            // default views back into the existing viewports.
            for (int i = 0; i < 4; ++i)
                if (views_[i]) views_[i]->ModelCore()->SetDisplayView(number(i), true);
        }
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first to pass it on to
        // the caller.
        throw;
    } catch (const std::exception& e) {
        // Other failures are reported and the method goes on with whatever was built; the slots
        // read below may then be null.
        std::fprintf(stderr, "the viewports could not be laid out: %s\n", e.what());
        ZVWinApp::MessageBoxFormat(0, 10478);
    }
    ZVModelView* shown[4];
    unsigned now = 0;
    int width = 0;
    GetVPLayout(now, shown, width);
    // New viewports show the whole part, each from its own side (a frame record read afterwards
    // brings back the cameras it holds).
    if (rebuild)
        for (ZVModelView* v : shown)
            if (v) v->ModelCore()->Autoscale();
    if (shown[0] && document_) {
        // The viewport in slot 0 becomes active even if nothing was rebuilt and the user had been
        // working in another one.
        document_->SetActiveView(shown[0]->Core());
        shown[0]->setFocus();
    }
}

// Fills the four slots, with null where there is no viewport. In layout 0 the panes are read from
// the splitter at each call, because the user can split it without LayoutViewports. The width is
// negative while the tab pane is closed, as GetTabWidth returns it.
void ZVModelFrame::GetVPLayout(unsigned& layout, ZVModelView* (&views)[4], int& tabWidth) const {
    layout = layout_;
    tabWidth = GetTabWidth();
    for (ZVModelView*& v : views) v = nullptr;
    if (layout_ == 0) {
        if (!dynamic_) return;
        views[0] = dynamic_cast<ZVModelView*>(dynamic_->Pane(0, 0));
        views[1] = dynamic_cast<ZVModelView*>(dynamic_->Pane(0, 1));
        views[2] = dynamic_cast<ZVModelView*>(dynamic_->Pane(1, 0));
        views[3] = dynamic_cast<ZVModelView*>(dynamic_->Pane(1, 1));
        return;
    }
    for (int i = 0; i < 4; ++i) views[i] = views_[i];
}

void ZVModelFrame::GetVPLayout(unsigned& layout, ZVModelViewCore* (&cores)[4], int& tabWidth) const {
    ZVModelView* views[4];
    GetVPLayout(layout, views, tabWidth);
    for (int i = 0; i < 4; ++i) cores[i] = views[i] ? views[i]->ModelCore() : nullptr;
}

// An empty slot gives 0, so the numbers can go back into LayoutViewports: two rows in layout 0
// read as 1, 0, 2, 0 and ask for two rows again.
void ZVModelFrame::GetVPLayout(unsigned& layout, unsigned (&numbers)[4], int& tabWidth) const {
    ZVModelView* views[4];
    GetVPLayout(layout, views, tabWidth);
    for (int i = 0; i < 4; ++i)
        numbers[i] = views[i] ? static_cast<unsigned>(views[i]->ModelCore()->GetViewNumber()) : 0u;
}

void ZVModelFrame::OnVPLayout(unsigned id) {
    // Ids outside the eight layout commands are dropped before the macro is written. Inside the
    // range the distance is the layout: 43633 gives 3.
    if (id < kFirstLayoutCommand || id > kFirstLayoutCommand + 7) return;
    ZVWinApp::MacroWriteDesc(id);
    LayoutViewports(id - kFirstLayoutCommand, 0, 0, 0, 0, -1);
}

// ---- record, title, close ---------------------------------------------------------------------

void ZVModelFrame::SerializeFrame(ZVArchive& ar) {
    if (ar.IsStoring())
        ZVModelFrameRecord::Write(ar, *this);
    else
        ZVModelFrameRecord::Read(ar, *this);
}

void ZVModelFrame::SetFrameTitle(const std::string& title) {
    std::string shown = title;
    // An empty title falls back to the part's name, and stays empty when there is no document.
    if (shown.empty() && document_) shown = document_->GetPartName();
    setWindowTitle(QString::fromStdString(shown));
}

void ZVModelFrame::DestroyFrame() {
    // Comes first, while the window can still be on screen; once it is hidden its state would not
    // be saved.
    KeepMaximised();
    // Its rows hold the part's levels and hear its database: they must not outlive the part.
    delete levelView_.data();
    ZVPartFrame::DestroyFrame();
}

void ZVModelFrame::closeEvent(QCloseEvent* event) {
    // A command waiting for input in this part is cancelled first; the close is tried again
    // once it has ended, at most 20 times, then goes ahead.
    const bool active = mdiArea() && mdiArea()->currentSubWindow() == this;
    // The wait applies to the workspace's current window alone. Each round posts a cancel and
    // closes again after 10 ms, which gives the command at least 200 ms over the 20 rounds. The
    // event has to be ignored meanwhile, or the window would go while the command still waits in
    // it.
    if (active && frame_ && frame_->InMessageLoop() && closeStep_ < kCloseRetries) {
        ++closeStep_;
        frame_->PostEvent(EvCancel);
        QPointer<ZVModelFrame> self(this);
        QTimer::singleShot(10, this, [self] {
            if (self) self->close();
        });
        event->ignore();
        return;
    }
    // A later close of the same window starts with its full number of retries.
    closeStep_ = 0;
    event->accept();
    // Has to run before the base class handles the close and the window is hidden.
    KeepMaximised();
    // The part's layout window goes with it.
    if (document_) document_->OnCloseModelFrame();
    ZVPartFrame::closeEvent(event);
}
