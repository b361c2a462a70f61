#pragma once
// The window of a part's 3-D model: the tab pane at the left (the level tree, and the part
// references, empty until their pane comes) and one to four model viewports at the right in one
// of eight layouts:
//   0 one viewport that the user splits on demand (up to 2 x 2)   1 left | right
//   2 top / bottom   3 (top-left / bottom-left) | right   4 left | (top-right / bottom-right)
//   5 top / (bottom-left | bottom-right)   6 (top-left | top-right) / bottom   7 2 x 2
// It tells extension modules and a waiting command when the user switches part windows, and
// writes its layout, tab width and viewport cameras into the part (ZVModelFrameRecord).
#include "app/views/ZVModelFrameRecord.h"
#include "entities/drawing/ZVPartFrameLink.h"
#include "ui/ZVPartFrame.h"

#include <QPointer>

#include <functional>
#include <memory>

class HBaseModel;
class QMdiArea;
class QTabWidget;
class QVBoxLayout;
class ZVDynamicSplitter;
class ZVLevelView;
class ZVPartRefView;
class ZVMainFrameCore;
class ZVModelView;
class ZVSplitterWnd;

class ZVModelFrame : public ZVPartFrame, public ZVModelFrameRecord::Target {
public:
    // The viewport-layout commands 43630-43637 and the tab-pane commands.
    static constexpr unsigned kFirstLayoutCommand = 43630, kSplitterOpen = 43620, kSplitterClose = 43619,
                              kSplitterToggle = 43760;
    static constexpr int kCloseRetries = 20;

    // Builds the client area in layout 0 showing Top and registers with the document.
    ZVModelFrame(ZVPartDoc* document, ZVMainFrameCore* frame, QWidget* parent = nullptr);
    ~ZVModelFrame() override;

    // Opens the part in a new model frame of the workspace: maximised when it is the first part
    // window and "Startup"\"MaximizeDoc" (default on) says so, in layout 0 showing Top, then as
    // the part's stored frame record says. A part without a display model gets one, owned by the
    // frame. Null when the part has no database.
    static ZVModelFrame* OpenPart(QMdiArea& area, ZVPartDoc& document, ZVMainFrameCore* frame);
    // OpenPart as the file commands' part-frame opener.
    static std::function<bool(ZVPartDoc&)> PartFrameOpener(QMdiArea& area, ZVMainFrameCore* frame);
    // Part windows that lose the workspace's activation fire "ovl_mdi_deactivate" and post event
    // 17 (so that a waiting command restarts in the part now active); the one that gains it
    // fires "ovl_mdi_activate".
    static void ConnectActivation(QMdiArea& area, ZVMainFrameCore* frame);

    bool IsLayoutFrame() const override { return false; }
    int GetTabWidth() const override;
    void SetTabWidth(int width) override;
    ZVSplitterWnd* TabSplitter() const { return tabSplitter_; }
    QTabWidget* TabWindow() const { return tabs_; }
    ZVLevelView* LevelView() const;
    ZVPartRefView* PartRefView() const;

    unsigned GetLayout() const { return layout_; }
    void LayoutViewports(unsigned layout, unsigned first, unsigned second, unsigned third, unsigned fourth,
                         int tabWidth) override;
    void GetVPLayout(unsigned& layout, ZVModelViewCore* (&views)[4], int& tabWidth) const override;
    void GetVPLayout(unsigned& layout, ZVModelView* (&views)[4], int& tabWidth) const;
    void GetVPLayout(unsigned& layout, unsigned (&numbers)[4], int& tabWidth) const;
    ZVDynamicSplitter* DynamicSplitter() const { return dynamic_; }

    // Commands: a layout's default views (the tab pane keeps its width); the tab pane.
    void OnVPLayout(unsigned id);
    bool IsVPLayoutChecked(unsigned id) const { return id == kFirstLayoutCommand + layout_; }
    void OnSplitterOpen();
    void OnSplitterClose();
    void OnSplitterToggle();

    void SerializeFrame(ZVArchive& ar) override;
    void SetFrameTitle(const std::string& title) override;
    // The level pane goes at once, while the part is still whole (its part may be going); the
    // window follows once the present event is handled.
    void DestroyFrame() override;

    // The workspace's activation moved away from (false) or onto (true) this frame.
    void OnMDIActivate(bool active);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeps in the settings whether part windows open maximised, as this one is when it closes;
    // once, before the closing window is hidden (hidden, it reads as not maximised).
    void KeepMaximised();
    ZVModelView* MakeView();
    void DestroyViewports();

    ZVMainFrameCore* frame_;
    ZVSplitterWnd* tabSplitter_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QPointer<ZVLevelView> levelView_;
    QPointer<ZVPartRefView> refView_;
    QWidget* area_ = nullptr;
    QVBoxLayout* areaLayout_ = nullptr;
    QWidget* primary_ = nullptr;               // the outermost viewport splitter
    ZVDynamicSplitter* dynamic_ = nullptr;     // layout 0
    ZVModelView* views_[4] = {nullptr, nullptr, nullptr, nullptr};  // layouts 1-7
    unsigned layout_ = 99;
    bool layingOut_ = false;  // LayoutViewports fits the viewports it makes once they are oriented
    int closeStep_ = 0;
    bool maximisedKept_ = false;  // whether part windows open maximised was written at the close
    std::unique_ptr<HBaseModel> ownModel_;
};
