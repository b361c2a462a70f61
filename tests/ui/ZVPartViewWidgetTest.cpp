// The part view's window on an X display: what it hands its view for Qt's mouse, wheel, key and
// leave events, its coalesced repaints and its cursors; and the worm's-eye view that follows it.
#include "ZVPartViewTestFrame.h"
#include "display/HBaseModel.h"
#include "display/HBaseView.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVGraphicsStartup.h"
#include "entities/document/ZVCrosshairCursor.h"
#include "entities/document/database/ZVDatabase.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "services/ZVLanguageCatalog.h"
#include "tests/support/ZVPartFixture.h"
#include "tests/support/ZVQtTestApp.h"
#include "ui/ZVPartViewImages.h"
#include "ui/ZVPartViewWidget.h"
#include "ui/panes/ZVWormView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new ZVQtTestApp("zv_ui_partview_tests"));

void Settle(int ms = 150) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Red(QRgb c) {
    return qRed(c) > 180 && qGreen(c) < 90 && qBlue(c) < 90;
}

int CountRed(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += Red(image.pixel(x, y));
    return n;
}

using Input = ZVPartViewWidget::Input;

// A part with a red line along x under a camera that looks straight down on a field of 30 x 20,
// shown in a part view window of 300 x 200 inside a larger window (so the mouse can leave it).
class ZVPartViewWidgetTest : public ZVPartTestFixture {
protected:
    void SetUp() override {
        ZVPartTestFixture::SetUp();
        host.onGraphicsError = &ZVGraphicsErrorHandler::Handle;
        host.texts = std::make_unique<ZVLanguageCatalog>();
        ASSERT_TRUE(host.texts->Load(ZV_TEST_CATALOG));
        ZVWinApp::Settings()->PutInt("Misc", "GraphicsType", 2, 1);
        HBaseView::ResetStatics();
        ZVGraphicsStartup::InitHoops();
        model = std::make_unique<HBaseModel>();
        doc.SetDisplayModel(model.get());
        ZVEntityAttrib red;
        red.basic.colour = 1;
        Add(store().create<ZVLine>(nullptr, red, ZVCoord(-12, 0, 0), ZVCoord(12, 0, 0)));
        ZVGOpenSegment open(db(), static_cast<ZVGKey>(model->GetModelKey()));
        doc.GetDatabase()->AddToHDB(false);
        frame = std::make_unique<ZVPartViewTestFrame>(&doc);
    }
    void TearDown() override {
        views.clear();
        container.reset();
        frame.reset();
        doc.GetDatabase()->RemoveFromHDB(false);
        doc.SetDisplayModel(nullptr);
        model.reset();
        HBaseView::ResetStatics();
        ZVPartTestFixture::TearDown();
    }
    ZVGraphicsDB& db() { return ZVDisplayDB::Get(); }

    // A view window of `part` (with its display model) placed at (x, y) in the container.
    ZVPartViewWidget* View(ZVPartDoc& part, HBaseModel* partModel, int x = 0, int y = 0) {
        if (!container) {
            container = std::make_unique<QWidget>();
            container->resize(420, 300);
        }
        auto core = std::make_unique<ZVPartViewCore>(ZVPartView::Kind::Model, &part, &frame->Core());
        auto* w = new ZVPartViewWidget(std::move(core), container.get());
        w->setGeometry(x, y, 300, 200);
        w->SetDocument(&part);
        auto view = std::make_unique<HBaseView>(partModel, reinterpret_cast<ZVWindowId>(w));
        view->Init(false, false);
        {
            ZVGOpenSegment v(db(), static_cast<ZVGKey>(view->GetViewKey()));
            db().SetColor("window = white");
            db().SetColorMap(CHoopsView::PartColorMap(part));
            ZVGOpenSegment s(db(), static_cast<ZVGKey>(view->GetSceneKey()));
            ZVGCamera c;
            c.position = {0, 0, 50};
            c.fieldWidth = 30;
            c.fieldHeight = 20;
            db().SetCamera(c);
        }
        w->Core()->SetHView(view.get());
        w->SetHView(std::move(view));
        w->SetInputObserver([this](const Input& in) { inputs.push_back(in); });
        views.push_back(w);
        return w;
    }
    // Shows the container and waits for the first picture of every view.
    void Show() {
        container->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
        for (ZVPartViewWidget* w : views) ASSERT_TRUE(ZVWaitFor([&] { return w->PaintsDrawn() > 0; }));
        inputs.clear();
    }
    QWindow* Window() { return container->windowHandle(); }

    std::unique_ptr<HBaseModel> model;
    std::unique_ptr<ZVPartViewTestFrame> frame;
    std::unique_ptr<QWidget> container;
    std::vector<ZVPartViewWidget*> views;  // owned by the container
    std::vector<Input> inputs;
};

Input Mouse(Input::Kind kind, unsigned flags, int x, int y) {
    return {kind, flags, {x, y}, 0, 0};
}
Input Key(Input::Kind kind, unsigned vk) {
    return {kind, 0, {}, 0, vk};
}

}  // namespace

TEST_F(ZVPartViewWidgetTest, HandsMovesButtonsAndTheLeaveToItsView) {
    ZVPartViewWidget* w = View(doc, model.get());
    Show();
    // Moves over the drawing surface reach the view in its own pixels, Ctrl as the control flag.
    QTest::mouseMove(Window(), QPoint(40, 30));
    QTest::mouseMove(Window(), QPoint(41, 35));
    // A click, then a double click: its second press is no press of the view.
    QTest::mouseClick(Window(), Qt::LeftButton, Qt::ControlModifier, QPoint(41, 35));
    Settle(600);  // no double click with the next one
    QTest::mouseDClick(Window(), Qt::LeftButton, {}, QPoint(60, 70));
    // Right and middle buttons belong to the main window's mouse map.
    QTest::mouseClick(Window(), Qt::RightButton, {}, QPoint(60, 70));
    QTest::mouseClick(Window(), Qt::MiddleButton, {}, QPoint(60, 70));
    // Out of the view into the rest of the window: the leave notification.
    QTest::mouseMove(Window(), QPoint(380, 260));
    Settle();

    const unsigned ctrl = ZVPartViewCore::kMkControl, left = ZVPartViewCore::kMkLButton;
    std::vector<Input> want = {
        Mouse(Input::Move, 0, 40, 30),
        Mouse(Input::Move, 0, 41, 35),
        Mouse(Input::ButtonDown, ctrl | left, 41, 35),
        Mouse(Input::ButtonUp, ctrl, 41, 35),
        Mouse(Input::ButtonDown, left, 60, 70),
        Mouse(Input::ButtonUp, 0, 60, 70),
        Mouse(Input::ButtonUp, 0, 60, 70),  // the double click's release only
        {Input::Leave, 0, {}, 0, 0},
    };
    // Qt may add moves of its own (to where a press happened): only the others count in order.
    std::vector<Input> got;
    for (const Input& in : inputs)
        if (in.kind != Input::Move || got.size() < 2) got.push_back(in);
    EXPECT_EQ(got, want);
    EXPECT_EQ(w->Core()->PixelWidth(), 300);
    EXPECT_EQ(w->Core()->PixelHeight(), 200);
    w->resize(250, 120);
    EXPECT_EQ(w->Core()->PixelWidth(), 250);
    EXPECT_EQ(w->Core()->PixelHeight(), 120);
}

TEST_F(ZVPartViewWidgetTest, HandsTheWheelInNotchesAndKeysAsVirtualKeyCodes) {
    ZVPartViewWidget* w = View(doc, model.get());
    Show();
    // Keys go to the window itself (under a display without a window manager nothing takes the
    // focus).
    // The wheel: 120 a notch, forward positive, any size kept; a sideways wheel is not the view's.
    const auto wheel = [&](QPoint angle) {
        QWheelEvent e(QPointF(20, 30), w->mapToGlobal(QPointF(20, 30)), QPoint(), angle, Qt::NoButton,
                      Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
    };
    wheel({0, 120});
    wheel({0, -960});
    wheel({120, 0});
    // Keys: Tab stays in the view; a held key repeats its press (Qt's repeats come as release and
    // press pairs) and is released once; keypad digits are their own keys; Alt combinations and
    // F10 belong to the window.
    QTest::keyClick(w, Qt::Key_Tab);
    const auto key = [&](QEvent::Type type, int k, bool repeat, Qt::KeyboardModifiers m = {}) {
        QKeyEvent e(type, k, m, QString(), repeat);
        QApplication::sendEvent(w, &e);
    };
    key(QEvent::KeyPress, Qt::Key_A, false);
    key(QEvent::KeyRelease, Qt::Key_A, true);
    key(QEvent::KeyPress, Qt::Key_A, true);
    key(QEvent::KeyRelease, Qt::Key_A, true);
    key(QEvent::KeyPress, Qt::Key_A, true);
    key(QEvent::KeyRelease, Qt::Key_A, false);
    key(QEvent::KeyPress, Qt::Key_7, false, Qt::KeypadModifier);
    key(QEvent::KeyRelease, Qt::Key_7, false, Qt::KeypadModifier);
    key(QEvent::KeyPress, Qt::Key_X, false, Qt::AltModifier);
    key(QEvent::KeyRelease, Qt::Key_X, false, Qt::AltModifier);
    key(QEvent::KeyPress, Qt::Key_F10, false);
    key(QEvent::KeyRelease, Qt::Key_F10, false);
    // A scroll bar's line steps; its page steps do nothing.
    w->OnScrollAction(Qt::Vertical, QAbstractSlider::SliderSingleStepAdd);
    w->OnScrollAction(Qt::Horizontal, QAbstractSlider::SliderSingleStepSub);
    w->OnScrollAction(Qt::Horizontal, QAbstractSlider::SliderPageStepAdd);

    const std::vector<Input> want = {
        {Input::Wheel, ZVPartViewCore::kMkShift, {20, 30}, 120, 0},
        {Input::Wheel, ZVPartViewCore::kMkShift, {20, 30}, -960, 0},
        Key(Input::KeyDown, 0x09),
        Key(Input::KeyUp, 0x09),
        Key(Input::KeyDown, 'A'),
        Key(Input::KeyDown, 'A'),
        Key(Input::KeyDown, 'A'),
        Key(Input::KeyUp, 'A'),
        Key(Input::KeyDown, 0x67),  // VK_NUMPAD7
        Key(Input::KeyUp, 0x67),
        Key(Input::VScroll, 1),
        Key(Input::HScroll, 0),
    };
    EXPECT_EQ(inputs, want);
}

// The selection code takes highlights off (and puts them on) and then asks the display for an
// update: every open view is asked to paint again, or the old highlight stays on the screen.
TEST_F(ZVPartViewWidgetTest, TheDisplaysUpdateAsksEveryViewToPaintAgain) {
    ZVPartViewWidget* first = View(doc, model.get());
    ZVPartViewWidget* second = View(doc, model.get());
    const int firstBefore = first->RepaintRequests(), secondBefore = second->RepaintRequests();
    HBaseView::UpdateDisplay();
    EXPECT_EQ(first->RepaintRequests(), firstBefore + 1);
    EXPECT_EQ(second->RepaintRequests(), secondBefore + 1);
    std::erase(views, second);
    delete second;  // a view gone is no longer asked
    HBaseView::UpdateDisplay();
    EXPECT_EQ(first->RepaintRequests(), firstBefore + 2);
}

TEST_F(ZVPartViewWidgetTest, RepaintsOnceForManyRequestsInOneTurn) {
    ZVPartViewWidget* w = View(doc, model.get());
    Show();
    Settle();
    const int before = w->PaintsDrawn();
    const int requested = w->RepaintRequests();
    for (int i = 0; i < 5; ++i) w->RequestRepaint();
    w->Core()->Update();                  // the view's own update goes the same way
    EXPECT_EQ(w->PaintsDrawn(), before);  // nothing drawn until the event loop turns
    ASSERT_TRUE(ZVWaitFor([&] { return w->PaintsDrawn() > before; }));
    Settle(300);
    EXPECT_EQ(w->PaintsDrawn(), before + 1);
    // Five requests; the view's update asks for its own window and, through the display's update,
    // for every view's.
    EXPECT_EQ(w->RepaintRequests(), requested + 7);
    // Another request after the paint draws once more.
    w->RequestRepaint();
    ASSERT_TRUE(ZVWaitFor([&] { return w->PaintsDrawn() > before + 1; }));
    Settle(300);
    EXPECT_EQ(w->PaintsDrawn(), before + 2);
}

TEST(ZVPartViewCursorChoice, ArrowHiddenCrosshairOrTheViewCursor) {
    using K = ZVPartViewWidget::CursorKind;
    struct Case {
        bool active, snapped, custom, large;
        K want;
    };
    const Case cases[] = {
        {false, true, true, true, K::Arrow},    // another frame's view: the arrow, whatever else
        {true, true, false, false, K::Hidden},  // snapping: the marker stands for the cursor
        {true, false, true, true, K::Hidden},   // a crosshair larger than the system cursor
        {true, false, true, false, K::Custom},
        {true, false, false, true, K::View},  // "large" alone means nothing without the custom cursor
        {true, false, false, false, K::View},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVPartViewWidget::ChooseCursor(c.active, c.snapped, c.custom, c.large), c.want)
            << c.active << c.snapped << c.custom << c.large;
}

TEST_F(ZVPartViewWidgetTest, ShowsThePartsCrosshairWithItsHotSpotInTheMiddle) {
    ZVPartViewWidget* w = View(doc, model.get());
    Show();
    // Without a custom cursor the view's own cursor 494: a cross with its hot spot in the middle.
    QTest::mouseMove(Window(), QPoint(100, 100));
    Settle();
    EXPECT_EQ(w->CurrentCursorKind(), ZVPartViewWidget::CursorKind::View);
    const QCursor& view = ZVPartViewImages::ViewCursor();
    EXPECT_EQ(view.pixmap().width() % 2, 1);
    EXPECT_EQ(view.hotSpot(), QPoint(view.pixmap().width() / 2, view.pixmap().height() / 2));
    EXPECT_EQ(view.pixmap().toImage().pixelColor(view.hotSpot()), QColor(Qt::black));

    ZVWinApp::s_bCustomCursor = true;
    ZVWinApp::s_dCursorSize = 0.16;
    ZVWinApp::s_dScreenSize = 0.01;  // 16 pixels: made 15, so the crossing is the middle pixel
    ZVWinApp::s_nSystemCursorWidth = 32;
    doc.SetColorValue(ZVPartDoc::kCursorColour, 0x0000C000);  // green
    QTest::mouseMove(Window(), QPoint(110, 100));
    Settle();
    ASSERT_EQ(w->CurrentCursorKind(), ZVPartViewWidget::CursorKind::Custom);
    const QCursor shown = w->cursor();
    const QImage picture = shown.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(picture.size(), QSize(15, 15));
    EXPECT_EQ(shown.hotSpot(), QPoint(7, 7));
    EXPECT_EQ(picture.pixelColor(7, 7), QColor(0, 0xC0, 0));
    EXPECT_EQ(picture.pixelColor(7, 1), QColor(0, 0xC0, 0));
    EXPECT_EQ(picture.pixelColor(7, 0), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(6, 3), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0);
    // The same crosshair stays the same cursor as the mouse moves on.
    const auto cross = doc.GetCustomCursor();
    QTest::mouseMove(Window(), QPoint(120, 100));
    Settle();
    EXPECT_EQ(doc.GetCustomCursor(), cross);

    // Larger than the system cursor: no cursor at all (the view draws a marker instead).
    ZVWinApp::s_dCursorSize = 0.5;
    QTest::mouseMove(Window(), QPoint(130, 100));
    Settle();
    EXPECT_EQ(w->CurrentCursorKind(), ZVPartViewWidget::CursorKind::Hidden);
    EXPECT_EQ(w->cursor().shape(), Qt::BlankCursor);
}

// Opened before the cursor has crossed any view, the Worm's-Eye window shows the part about the
// middle of its active view, and is wide enough for its title at every zoom.
TEST_F(ZVPartViewWidgetTest, WormsEyeViewOpensOnThePartWithItsTitleWhole) {
    ZVPartViewWidget* w = View(doc, model.get());
    doc.SetActiveView(w->Core());
    Show();
    ZVWormFrame* worm = ZVWormFrame::Toggle(frame->Core(), container.get());
    ASSERT_NE(worm, nullptr);
    ZVWormView* view = worm->View();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(worm));
    EXPECT_EQ(view->FollowedView(), w->Core());
    ASSERT_TRUE(ZVWaitFor([&] { return view->PaintsDrawn() > 0; }));
    const QImage shot = view->GrabPicture().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(ZV_TEST_SCREENSHOTS);
    worm->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/worms-eye-opened.png");
    EXPECT_GT(CountRed(shot), 20) << "the red line through the view's middle";

    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    for (int position : {ZVWormView::kMinZoom, ZVWormView::kFirstZoom, ZVWormView::kMaxZoom}) {
        view->SetZoomPosition(position);
        EXPECT_GE(worm->width(), title.horizontalAdvance(worm->windowTitle()) + 3 * title.height())
            << worm->windowTitle().toStdString();
    }
    (void)ZVWormFrame::Toggle(frame->Core(), container.get());
}

TEST_F(ZVPartViewWidgetTest, WormsEyeViewOpensZoomsFollowsAndSwitchesParts) {
    ZVPartViewWidget* w = View(doc, model.get());
    // A second part with its own model, in a view beside the first.
    ZVPartDoc other;
    HBaseModel otherModel;
    other.SetDisplayModel(&otherModel);
    ZVPartViewWidget* w2 = View(other, &otherModel, 0, 210);
    container->resize(420, 420);
    Show();
    ZVMainFrameCore& core = frame->Core();

    // Opened by its command's action, with the active part's model and the first zoom.
    ZVWormFrame* worm = ZVWormFrame::Toggle(core, container.get());
    ASSERT_NE(worm, nullptr);
    ZVWormView* view = worm->View();
    EXPECT_EQ(frame->WormView(), view);
    EXPECT_TRUE(ZVWormFrame::IsOpen(core));
    EXPECT_EQ(worm->height(), 150);
    EXPECT_EQ(worm->windowTitle(), "Worm's-Eye View - zoom 1.0");
    EXPECT_EQ(view->ShownDocument(), &doc);
    EXPECT_EQ(view->IncludedModel(), model->GetModelKey());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(worm));

    // Zoom limits: the scroll bar's ends are 0.1 and 10, the wheel steps by one and stops there.
    worm->ZoomBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(view->ZoomFactor(), 0.1);
    EXPECT_EQ(worm->windowTitle(), "Worm's-Eye View - zoom 0.1");
    QWheelEvent forward(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, {},
                        Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &forward);
    EXPECT_EQ(view->ZoomPosition(), 1);
    worm->ZoomBar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view->ZoomFactor(), 10.0);
    EXPECT_EQ(worm->windowTitle(), "Worm's-Eye View - zoom 10.0");
    QWheelEvent back(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &back);
    EXPECT_EQ(view->ZoomPosition(), 100);
    QApplication::sendEvent(view, &forward);
    EXPECT_EQ(view->ZoomPosition(), 99);
    EXPECT_EQ(worm->ZoomBar()->value(), 99);
    view->SetZoomPosition(-5);
    EXPECT_EQ(view->ZoomPosition(), 1);
    view->SetZoomPosition(20);  // a factor of 2
    EXPECT_EQ(worm->ZoomBar()->value(), 20);

    // Following the cursor as the view calls it: the same direction, centred on the point, the
    // field in proportion to the windows and halved by the zoom.
    const ZVCoord at(6, 1, 0);
    view->UpdateCamera(w->Core(), &at);
    EXPECT_EQ(view->FollowedView(), w->Core());
    const ZVGCamera c = *db().NetRendition(view->GetSceneKey())->camera;
    EXPECT_EQ(c.target, (ZVGPoint{6, 1, 0}));
    EXPECT_EQ(c.position, (ZVGPoint{6, 1, 50}));
    EXPECT_FALSE(c.perspective);
    EXPECT_NEAR(c.fieldWidth, 30.0 * view->width() / 300 / 2, 1e-4);
    EXPECT_NEAR(c.fieldHeight, 20.0 * view->height() / 200 / 2, 1e-4);
    // The wheel of the view (no point): the remembered point, the new zoom.
    view->SetZoomPosition(40);
    const ZVGCamera zoomed = *db().NetRendition(view->GetSceneKey())->camera;
    EXPECT_EQ(zoomed.target, (ZVGPoint{6, 1, 0}));
    EXPECT_NEAR(zoomed.fieldWidth, c.fieldWidth / 2, 1e-4);

    // The picture: the red line across the magnified middle.
    const int drawn = view->PaintsDrawn();
    ASSERT_TRUE(ZVWaitFor([&] { return view->PaintsDrawn() > drawn; }));
    const QImage shot = view->GrabPicture().convertToFormat(QImage::Format_RGB32);
    QDir().mkpath(ZV_TEST_SCREENSHOTS);
    shot.save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/worms-eye-view.png");
    worm->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/worms-eye-frame.png");
    EXPECT_GT(CountRed(shot), 20);

    // Over a view of the other part: that part's model, and nothing of the red line.
    const ZVCoord there(0, 0, 0);
    view->UpdateCamera(w2->Core(), &there);
    EXPECT_EQ(view->ShownDocument(), &other);
    EXPECT_EQ(view->IncludedModel(), otherModel.GetModelKey());
    EXPECT_EQ(view->FollowedView(), w2->Core());
    const int before = view->PaintsDrawn();
    ASSERT_TRUE(ZVWaitFor([&] { return view->PaintsDrawn() > before; }));
    EXPECT_EQ(CountRed(view->GrabPicture().convertToFormat(QImage::Format_RGB32)), 0);

    // A followed view that goes is forgotten, and the command closes the view again.
    delete w2;
    views.pop_back();
    EXPECT_EQ(view->FollowedView(), nullptr);
    EXPECT_EQ(view->ShownDocument(), nullptr);
    EXPECT_EQ(ZVWormFrame::Toggle(core, container.get()), nullptr);
    EXPECT_EQ(frame->WormView(), nullptr);
    EXPECT_FALSE(ZVWormFrame::IsOpen(core));
    other.SetDisplayModel(nullptr);
}
