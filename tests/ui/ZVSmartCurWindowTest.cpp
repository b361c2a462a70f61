// The smart cursor in the main window on a real display. A part of two lines is open in a model
// frame; a command asks for a position (the part's GetPos, with a line rubber band from a fixed
// anchor). The test moves the pointer with QTest as a user does: over empty space the rubber band
// follows it; near a line end the smart cursor's marker appears at the end, drawn as the software
// renderer draws the same camera, and the tooltip names the snap; the click answers with the end
// as an associative location. The snap tooltip of the window is tried on its own first.
#include "app/commands/ZVDBController.h"
#include "app/documents/ZVDesignFileDoc.h"
#include "app/views/ZVModelViewCore.h"
#include "dialog/dialogs/ZVDataDisplayDialog.h"
#include "display/HBaseView.h"
#include "display/HBaseModel.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVGraphicsErrorHandler.h"
#include "display/ZVGraphicsStartup.h"
#include "display/ZVOpenSegment.h"
#include "platform/graphics/ZVGOpenSegment.h"
#include "entities/document/ZVPartDoc.h"
#include "entities/locations/ZVLocation.h"
#include "entities/planes/ZVStandardViews.h"
#include "entities/variables/ZVMLSystemVars.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "platform/graphics/picture/ZVGSoftwareRenderer.h"
#include "select/ZVSelectInput.h"
#include "select/ZVSmartCur.h"
#include "services/ZVCallbackLists.h"
#include "services/ZVWinApp.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/support/ZVQtTestApp.h"
#include "tests/support/ZVRunProgram.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"
#include "ui/ZVModelFrame.h"
#include "ui/ZVModelView.h"
#include "ui/ZVQtSmartCurTooltip.h"
#include "verify/ZVVerifyCommands.h"

#include <QDir>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr unsigned kAskPosition = 50102;
const char* const kPrompt = "Snap to a line end";
const ZVCoord kAnchor(10, 20, 0);  // where the rubber band starts
const ZVCoord kEnd(60, 0, 0);      // the end of the first line the pointer goes to

// Asks for one position as a command does, and keeps what came back.
class AskPositionCommand : public ZVController {
public:
    AskPositionCommand(ZVMainFrameCore& core, ZVPartDoc*& part) : core_(core), part_(part) {
        core.AddController(this);
    }
    ~AskPositionCommand() override { core_.RemoveController(this); }
    bool OnCmdMsg(unsigned id, ZVCmdCode code, ZVCmdUI* ui) override {
        if (id != kAskPosition) return false;
        if (code == ZVCmdCode::UpdateUI) {
            if (ui) ui->Enable(true);
            return true;
        }
        core_.RunHandler(id, ZVPreamble::CancelRestart, [this] {
            method = 1;
            g_ptr<ZVLocation> loc(kPtrOwning);
            const std::vector<ZVCoord> anchor{kAnchor};
            result = part_->GetPos(kPrompt, method, loc, nullptr, nullptr, 2, &anchor, 0);
            located = loc && loc->GetCoord(point) == ZVLocation::Valid;
            ++runs;
        });
        return true;
    }
    int result = -1;
    int method = 0;
    bool located = false;
    ZVCoord point;
    int runs = 0;

private:
    ZVMainFrameCore& core_;
    ZVPartDoc*& part_;
};

QRgb Rgb(unsigned long c) {
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}
bool Near(QRgb a, QRgb b, int tolerance = 64) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class ZVSmartCurWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override { OpenPart("snap-lines.zml"); }
    void TearDown() override {
        QToolTip::hideText();
        command.reset();
        CloseAll();
    }

    // Moves the pointer to a pixel of the view, through the main window as the window system does.
    void MoveTo(QPoint pixel) { QTest::mouseMove(frame->windowHandle(), view->mapTo(frame.get(), pixel)); }
    void ClickAt(QPoint pixel) {
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, view->mapTo(frame.get(), pixel));
    }
    // The software renderer's picture of the view's camera, with the smart cursor's markers shown
    // or hidden.
    QImage Software(QSize size, bool markers) {
        ZVGraphicsDB& db = ZVDisplayDB::Get();
        const auto show = [&](const char* options) {
            for (long key : {part->GetSCMarkerKey(), part->GetMarker2DKey()}) {
                if (!key) continue;
                ZVGOpenSegment open(db, static_cast<ZVGKey>(key));
                db.SetVisibility(options);
            }
        };
        if (!markers) show("everything = off");
        QImage picture = ZVPartWindowFixture::Software(size);
        if (!markers) show("everything = off, markers = on");
        return picture;
    }
    // The main window as the user sees it, the view's picture in its place.
    void WindowShot(const QImage& picture, const char* name) {
        QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&shot);
        p.drawImage(view->mapTo(frame.get(), QPoint(0, 0)), picture);
        p.end();
        Shot(shot, name);
    }
    // The screen around the main window: the tooltip is a window of its own.
    void ScreenShot(const char* name) {
        const QRect r = frame->frameGeometry();
        Shot(frame->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage(), name);
    }
    // Runs the position command and carries out `steps` while its prompt waits, each once the
    // view has drawn what the last one did (two quiet ticks after its last paint). The last step
    // is to end the prompt. Returns how many steps ran.
    std::size_t AskWhile(const std::vector<std::function<void()>>& steps) {
        command = std::make_unique<AskPositionCommand>(frame->Core(), part);
        std::size_t next = 0;
        int paints = view->PaintsDrawn(), ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (!frame->Core().InMessageLoop() || next >= steps.size()) return;
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                ticks = 0;
                return;
            }
            if (++ticks < 3) return;
            ticks = 0;
            steps[next++]();
        });
        driver.start(60);
        // A prompt that would not end fails the test instead of hanging it.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
        guard.start(30000);
        frame->PostCommand(kAskPosition, 0);
        EXPECT_TRUE(ZVWaitFor([&] { return command->runs == 1 && !frame->Core().InMessageLoop(); }, 40000));
        return next;
    }
    // The world points of the rubber band's line in the view's construction segment.
    std::vector<ZVGPoint> BandPoints() const {
        const ZVGraphicsDB& db = ZVDisplayDB::Get();
        for (const ZVGContent& c : db.ShowContents(view->GetConstructionKey(), "geometry", true))
            if (const ZVGGeometry* g = db.Geometry(c.key); g && g->kind == zvg::GeomKind::Line)
                return g->points;
        return {};
    }
    // How many pixels of the line from a to b (its middle half) show the colour.
    static int OnLine(const QImage& picture, QPoint a, QPoint b, QRgb colour) {
        int n = 0;
        for (int i = 25; i <= 75; ++i) {
            const QPoint p = a + (b - a) * (i / 100.0);
            bool hit = false;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    if (picture.rect().contains(p + QPoint(dx, dy)) &&
                        Near(picture.pixel(p + QPoint(dx, dy)), colour))
                        hit = true;
            n += hit;
        }
        return n;
    }

    std::unique_ptr<AskPositionCommand> command;
};

TEST_F(ZVSmartCurWindowTest, TheSnapTooltipShowsBesideThePointInTheViewAndHides) {
    ZVQtSmartCurTooltip tip;
    const QPoint at = Pixel(kEnd);
    tip.Show(view->Core(), at.x(), at.y(), "End");
    ASSERT_TRUE(ZVWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "End");
    EXPECT_EQ(ZVQtSmartCurTooltip::ViewWidget(view->Core()), view);
    tip.Show(view->Core(), at.x(), at.y(), "");
    EXPECT_TRUE(ZVWaitFor([] { return !QToolTip::isVisible(); })) << "an empty text hides the tip";
    tip.Show(view->Core(), at.x(), at.y(), "Midpoint");
    ASSERT_TRUE(ZVWaitFor([] { return QToolTip::isVisible(); }));
    EXPECT_EQ(QToolTip::text(), "Midpoint");
    tip.Hide();
    EXPECT_TRUE(ZVWaitFor([] { return !QToolTip::isVisible(); }));
    // A view without a window has no widget; the tip then shows at the pointer.
    EXPECT_EQ(ZVQtSmartCurTooltip::ViewWidget(nullptr), nullptr);
    // A field of the main window that holds the focus gives it back to the window as a snap shows,
    // so that the toggle key reaches the snap.
    auto* field = new QLineEdit(frame.get());  // owned by the window
    field->show();
    // Without a window manager under the test display, the window is made active by hand.
    QApplication::setActiveWindow(frame.get());
    field->setFocus();
    ASSERT_TRUE(ZVWaitFor([&] { return field->hasFocus(); }));
    tip.Show(view->Core(), at.x(), at.y(), "End");
    EXPECT_TRUE(ZVWaitFor([&] { return !field->hasFocus(); }));
    tip.Hide();
}

// Over empty space the rubber band runs from its anchor to the pointer, wherever it goes; a click
// there answers with a free position under the pointer.
TEST_F(ZVSmartCurWindowTest, TheRubberBandFollowsThePointerWhileAPositionIsAsked) {
    const QRgb band = Rgb(part->GetColorValue(67));
    QPoint anchor, empty1, empty2;
    std::vector<QImage> pictures;
    std::vector<std::vector<ZVGPoint>> bands;
    const auto note = [&] {
        pictures.push_back(Picture());
        bands.push_back(BandPoints());
    };
    const std::vector<std::function<void()>> steps = {
        [&] {
            anchor = Pixel(kAnchor);
            empty1 = Pixel(ZVCoord(35, 15, 0)), empty2 = Pixel(ZVCoord(20, 10, 0));
            MoveTo(empty1);
        },
        [&] {
            note();
            WindowShot(pictures.back(), "smartcur-window-band.png");
            MoveTo(empty2);
        },
        [&] {
            note();
            ClickAt(empty2);
        },
    };
    const std::size_t done = AskWhile(steps);
    ASSERT_EQ(done, steps.size()) << "the prompt ended at step " << done;
    ASSERT_EQ(pictures.size(), 2u);
    Shot(pictures[1], "smartcur-window-band-moved.png");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QPoint cursor = i == 0 ? empty1 : empty2, other = i == 0 ? empty2 : empty1;
        ASSERT_EQ(bands[i].size(), 2u);
        const ZVCoord start(bands[i][0].x, bands[i][0].y, bands[i][0].z),
            tip(bands[i][1].x, bands[i][1].y, bands[i][1].z);
        EXPECT_LE((Pixel(start) - anchor).manhattanLength(), 1) << "the band starts at its anchor";
        EXPECT_LE((Pixel(tip) - cursor).manhattanLength(), 2) << "the band ends at the pointer";
        EXPECT_GE(OnLine(pictures[i], anchor, cursor, band), 45) << "the band is drawn to the pointer";
        EXPECT_LE(OnLine(pictures[i], anchor, other, band), 10) << "and not to where the pointer was";
    }
    EXPECT_EQ(command->result, 1);
    ASSERT_TRUE(command->located);
    EXPECT_LE((Pixel(command->point) - empty2).manhattanLength(), 2);
    EXPECT_TRUE(BandPoints().empty()) << "the band goes with the prompt";
}

TEST_F(ZVSmartCurWindowTest, OverALineEndTheMarkerAndTooltipShowAndTheRubberBandFollowsThePointer) {
    const QRgb band = Rgb(part->GetColorValue(67)), marker = Rgb(part->GetColorValue(68));
    // Pixels are taken as the prompt waits: the view's size settles once its frame is laid out.
    QPoint anchor, end, empty1, empty2, nearEnd;
    const auto place = [&] {
        anchor = Pixel(kAnchor), end = Pixel(kEnd);
        empty1 = Pixel(ZVCoord(35, 15, 0)), empty2 = Pixel(ZVCoord(20, 10, 0));
        nearEnd = end + QPoint(4, -3);  // inside the search radius, off the line
    };

    std::vector<QImage> pictures;
    std::vector<std::vector<ZVGPoint>> bands;
    bool tipShown = false;
    QString tipText;
    int markers = 0;
    // Each step runs once the prompt waits and the view has drawn what the last one did.
    const std::vector<std::function<void()>> steps = {
        [&] {
            place();
            MoveTo(empty1);
        },
        [&] {
            pictures.push_back(Picture());
            bands.push_back(BandPoints());
            MoveTo(empty2);
        },
        [&] {
            pictures.push_back(Picture());
            bands.push_back(BandPoints());
            MoveTo(nearEnd);
        },
        [&] {
            pictures.push_back(Picture());
            tipShown = QToolTip::isVisible();
            tipText = QToolTip::text();
            markers = int(ZVDisplayDB::Get().ShowContents(part->GetSCMarkerKey(), "marker").size());
            pictures.push_back(Software(pictures.back().size(), true));
            pictures.push_back(Software(pictures.back().size(), false));
            WindowShot(pictures[2], "smartcur-window-marker.png");
            ScreenShot("smartcur-window-tooltip.png");
            ClickAt(nearEnd);
        },
    };
    const std::size_t done = AskWhile(steps);
    ASSERT_EQ(done, steps.size()) << "the prompt ended at step " << done;
    ASSERT_EQ(pictures.size(), 5u);
    Shot(pictures[0], "smartcur-window-band-1.png");
    Shot(pictures[1], "smartcur-window-band-2.png");
    Shot(pictures[2], "smartcur-window-marker-view.png");
    Shot(pictures[3], "smartcur-window-marker-software.png");

    // The rubber band runs from the anchor to wherever the pointer is.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QPoint cursor = i == 0 ? empty1 : empty2, other = i == 0 ? empty2 : empty1;
        ASSERT_EQ(bands[i].size(), 2u);
        ZVCoord tip(bands[i][1].x, bands[i][1].y, bands[i][1].z);
        EXPECT_LE((Pixel(tip) - cursor).manhattanLength(), 2) << "the band ends at the pointer";
        EXPECT_GE(OnLine(pictures[i], anchor, cursor, band), 45) << "the band is drawn to the pointer";
        EXPECT_LE(OnLine(pictures[i], anchor, other, band), 10) << "and not to where the pointer was";
    }

    // Near the end the marker is drawn there: the software picture's marker pixels (the picture
    // with the markers against the one without) lie around the end, and at least 60 % of them show
    // the marker's colour in the window too. The whole view differs from the software picture in
    // under 2 % of its pixels (beyond a colour tolerance of 64 per channel), as the other window
    // tests allow.
    EXPECT_GE(markers, 1);
    int footprint = 0, shown = 0;
    for (int y = 0; y < pictures[3].height(); ++y)
        for (int x = 0; x < pictures[3].width(); ++x) {
            if (pictures[3].pixel(x, y) == pictures[4].pixel(x, y)) continue;
            ++footprint;
            EXPECT_LE((QPoint(x, y) - end).manhattanLength(), 24) << "marker pixel far from the end";
            shown += Near(pictures[2].pixel(x, y), marker);
        }
    EXPECT_GE(footprint, 8) << "the software picture shows a marker";
    EXPECT_GE(shown * 10, footprint * 6) << shown << " of " << footprint << " marker pixels";
    const zv_test::ImageDifference d = zv_test::CompareImages(pictures[2], pictures[3], 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;

    // The tooltip named the snap.
    EXPECT_TRUE(tipShown);
    EXPECT_EQ(tipText.toStdString(), ZVWinApp::LoadString(692));

    // The click took the end as an associative location made by the smart cursor.
    EXPECT_EQ(command->result, 1);
    EXPECT_EQ(command->method, 1);
    ASSERT_TRUE(command->located);
    EXPECT_NEAR(command->point.x(), kEnd.x(), 1e-9);
    EXPECT_NEAR(command->point.y(), kEnd.y(), 1e-9);
    EXPECT_NEAR(command->point.z(), kEnd.z(), 1e-9);
    // Nothing of the prompt is left on the screen.
    EXPECT_TRUE(BandPoints().empty());
    EXPECT_TRUE(ZVDisplayDB::Get().ShowContents(part->GetSCMarkerKey(), "marker").empty());
}

// The distance between the two lines' right ends, measured in the window as a user does it: the
// measuring command asks for two positions, the pointer snaps to each end and clicks, and the
// report shows in the data display over the main window, where "@1 + @2" adds its first two
// numbers in the calculator field. Next closes it; the command then asks again and escape ends it.
TEST_F(ZVSmartCurWindowTest, AMeasureBetweenTwoLineEndsShowsItsReportInTheDataDisplay) {
    ZVVerifyCommands::Install();
    ZVDataDisplayDialogView dialogs(frame.get(), QFont(QStringLiteral("monospace")), {});
    ZVDataDisplay::SetView(&dialogs);
    const ZVCoord otherEnd(60, 40, 0);  // the second line's right end
    std::vector<QString> prompts;
    QString report, field;
    bool dialogShown = false;
    enum Stage { First, Second, Report, Again, Done } stage = First;
    int paints = view->PaintsDrawn(), ticks = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* dlg = dynamic_cast<ZVDataDisplayDialog*>(QApplication::activeModalWidget())) {
            if (stage != Report || !dlg->isVisible()) return;
            dialogShown = true;
            report = dlg->TextPane()->toPlainText();
            dlg->CalculatorField()->setText(QStringLiteral("@1 + @2"));
            QTest::keyClick(dlg->CalculatorField(), Qt::Key_Return);
            field = dlg->CalculatorField()->text();
            QApplication::processEvents();
            EXPECT_TRUE(
                dlg->grab().save(QStringLiteral(ZV_TEST_SCREENSHOTS) + "/smartcur-window-data-display.png"));
            ScreenShot("smartcur-window-measure.png");
            stage = Again;
            dlg->NextButton()->click();
            return;
        }
        if (!frame->Core().InMessageLoop()) return;
        if (view->PaintsDrawn() != paints) {
            paints = view->PaintsDrawn();
            ticks = 0;
            return;
        }
        if (++ticks < 3) return;
        ticks = 0;
        const QString prompt = frame->ConvBarWidget()->Prompt()->text();
        switch (stage) {
            case First:
                prompts.push_back(prompt);
                ClickAt(Pixel(kEnd) + QPoint(3, 3));
                stage = Second;
                break;
            case Second:
                prompts.push_back(prompt);
                ClickAt(Pixel(otherEnd) + QPoint(-3, 2));
                stage = Report;
                break;
            case Again:
                prompts.push_back(prompt);
                stage = Done;
                frame->Core().PostEvent(EvEscape);
                break;
            default:
                break;
        }
    });
    driver.start(60);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
    guard.start(30000);
    frame->PostCommand(ZVVerifyCommands::kDistance, 0);
    EXPECT_TRUE(ZVWaitFor([&] { return stage == Done && !frame->Core().InMessageLoop(); }, 40000));
    driver.stop();
    ZVDataDisplay::SetView(nullptr);
    ZVVerifyCommands::Uninstall();

    ASSERT_TRUE(dialogShown) << "the report was not shown";
    // The bar shows each prompt, then the position method's own after a "/".
    const QString first =
        QString::fromStdString(ZVWinApp::LoadString(ZVVerifyCommands::kFirstPositionPrompt)) + "/";
    const QString second =
        QString::fromStdString(ZVWinApp::LoadString(ZVVerifyCommands::kSecondPositionPrompt)) + "/";
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_TRUE(prompts[0].startsWith(first)) << prompts[0].toStdString();
    EXPECT_TRUE(prompts[1].startsWith(second)) << prompts[1].toStdString();
    EXPECT_TRUE(prompts[2].startsWith(first)) << "the command asks again after its report";
    // The ends were taken exactly: the distance 40 in the construction plane (@1, with dX 0 and
    // dY 40 as @2 and @3) and in space (@4).
    EXPECT_TRUE(report.contains(QStringLiteral("40"))) << report.toStdString();
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(1), 40.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(2), 0.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(3), 40.0);
    EXPECT_EQ(ZVMLSystemVars::GetNumberedValue(4), 40.0);
    EXPECT_EQ(field.toDouble(), ZVMLSystemVars::GetNumberedValue(1) + ZVMLSystemVars::GetNumberedValue(2));
}

}  // namespace
