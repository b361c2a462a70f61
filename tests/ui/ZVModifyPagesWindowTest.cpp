// The curve modify pages in the main window on a real display. The edit command picks a curve with
// the mouse; on its page a value is typed, then Move takes the whole curve from a base to a new
// position with the mouse (the curve follows the cursor, photographed mid-drag), and OK keeps both
// as one undo step. The curve stands where the page put it, and the view is drawn as the software
// renderer draws the same camera (a differing share under 2 %), with ink on the moved curve and none
// where it was. The line's page types an end; the NURBS page a control point chosen by its number;
// the spline's page a node.
#include "dialog/dialogs/ZVGenericEditSheet.h"
#include "dialog/modify/ZVModCurvePages.h"
#include "dialog/modify/ZVModPointListPages.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVConic.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/curves/ZVPoint.h"
#include "entities/curves/ZVPolyline.h"
#include "entities/curves/ZVSpline.h"
#include "entities/object/ZVEntityEditSheet.h"
#include "entities/structure/ZVLevel.h"
#include "select/ZVAttribCommands.h"
#include "services/ZVWinApp.h"
#include "app/commands/ZVModPointListModels.h"
#include "tests/support/ZVImageCompare.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <typeindex>
#include <vector>

namespace {

// A click lands on the pixel nearest the world point: about 0.05 units in this view.
constexpr double kClick = 0.1;

class ZVModifyPagesWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        ZVGenericEditSheet::Register();
        ZVModCurvePages::Register();
        ZVModPointListPages::Register();
    }
    void TearDown() override {
        CloseAll();
        ZVEntityEditSheet::SetRunner(nullptr);
        for (const std::type_index type : {std::type_index(typeid(ZVLine)), std::type_index(typeid(ZVPoint)),
                                           std::type_index(typeid(ZVArc)), std::type_index(typeid(ZVConic)),
                                           std::type_index(typeid(ZVPolyline)), std::type_index(typeid(ZVNURBSpline)),
                                           std::type_index(typeid(ZVSpline))})
            ZVEntityEditSheet::SetPageMaker(type, nullptr);
    }

    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    void Move(const ZVCoord& world) { QTest::mouseMove(frame->windowHandle(), InFrame(Pixel(world))); }
    void Click(const ZVCoord& world) {
        Move(world);
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(Pixel(world)));
    }
    // The main window as the user sees it: the view's picture in its place, and a dialog over it.
    QImage WindowPicture(QWidget* dialog = nullptr) {
        const QImage picture = Picture();
        QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&shot);
        p.drawImage(view->mapTo(frame.get(), QPoint(0, 0)), picture);
        if (dialog) p.drawImage(dialog->geometry().topLeft() - frame->geometry().topLeft(), dialog->grab().toImage());
        p.end();
        return shot;
    }
    void Settle() {
        int paints = view->PaintsDrawn(), quiet = 0;
        for (int i = 0; i < 200 && quiet < 3; ++i) {
            QTest::qWait(60);
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }
    // A curve's page on the sheet (the pages carry no meta-object of their own, so findChild would
    // not tell them apart).
    template <typename Page>
    static Page* FindPage(QWidget* sheet) {
        for (QWidget* w : sheet->findChildren<QWidget*>())
            if (auto* page = dynamic_cast<Page*>(w)) return page;
        return nullptr;
    }
    static ZVModLinePage* LinePage(QWidget* sheet) { return FindPage<ZVModLinePage>(sheet); }
    // Types each text into its field of the page, as the user types over a field's text.
    static void Type(ZVModPage& page, const std::vector<std::pair<const char*, const char*>>& texts) {
        for (const auto& [name, text] : texts) {
            QLineEdit* field = page.Field(name);
            if (!field) {
                ADD_FAILURE() << "no field " << name;
                continue;
            }
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        QApplication::processEvents();
    }
    // Clicks the page's Move button from the event loop: Move waits for positions in a loop of its
    // own, and the step driver does not run again until its tick returns.
    static void ClickMove(QWidget& page) {
        QPushButton* move = page.findChild<QPushButton*>("move");
        if (!move) {
            ADD_FAILURE() << "no Move button";
            return;
        }
        QTimer::singleShot(0, move, [move] { QTest::mouseClick(move, Qt::LeftButton); });
    }
    static void ClickOk(QDialog& sheet) {
        auto* box = sheet.findChild<QDialogButtonBox*>();
        QPushButton* ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
        if (!ok) return sheet.reject();
        QTest::mouseClick(ok, Qt::LeftButton);
    }
    template <typename T>
    T* Find() const {
        ZVLevel* level = part->GetActiveLevel(false);
        for (ZVEntity* e : level ? level->entities() : std::vector<ZVEntity*>{})
            if (auto* found = dynamic_cast<T*>(e)) return found;
        return nullptr;
    }
    // The curve's world point at t.
    static ZVCoord At(const ZVEntity& curve, double t) {
        ZVCoord p;
        EXPECT_LE(curve.Evaluate(false, false, 1, t, nullptr, &p), 0);
        return p;
    }
    // After the command: the view drawn again beside the software renderer's picture of its camera,
    // both photographed; ink within a pixel of each of `inked`, none at `clear`; the two pictures
    // differ in under 2 % of their pixels.
    void ComparePictures(const std::string& name, const std::vector<ZVCoord>& inked, const std::vector<ZVCoord>& clear);
    static ZVGenericEditSheet* Sheet() {
        auto* dialog = dynamic_cast<ZVGenericEditSheet*>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // The command waits in the main window, no dialog up, with the prompt `promptId` (0: any).
    bool Asks(unsigned promptId) const {
        if (!frame->Core().InMessageLoop() || QApplication::activeModalWidget()) return false;
        return promptId == 0 || frame->ConvBarWidget()->Prompt()->text().startsWith(
                                    QString::fromStdString(ZVWinApp::LoadString(promptId)));
    }

    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Posts the command and carries out each step once it is ready and the view has drawn what the
    // last one did. How many steps ran.
    std::size_t CommandWhile(unsigned id, const std::vector<Step>& steps) {
        std::size_t next = 0;
        int paints = view->PaintsDrawn(), ticks = 0;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            if (next >= steps.size()) return;
            if (view->PaintsDrawn() != paints) {
                paints = view->PaintsDrawn();
                ticks = 0;
                return;
            }
            if (++ticks < 3 || !steps[next].ready()) return;
            ticks = 0;
            steps[next++].act();
        });
        driver.start(60);
        QTimer guard;  // a command that would not end fails the test instead of hanging it
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* dialog = dynamic_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
            frame->Core().PostEvent(EvEscape);
        });
        guard.start(40000);
        frame->PostCommand(id, 0);
        EXPECT_TRUE(ZVWaitFor(
            [&] {
                return next == steps.size() && frame->Core().RunningCommands() == 0 &&
                       !frame->Core().InMessageLoop();
            },
            50000));
        return next;
    }
    ZVLine* BottomLine() const {
        ZVLevel* level = part->GetActiveLevel(false);
        for (ZVEntity* e : level ? level->entities() : std::vector<ZVEntity*>{})
            if (auto* line = dynamic_cast<ZVLine*>(e);
                line && line->GetWorldStart().y() == 0 && line->GetWorldEnd().y() == 0)
                return line;
        return nullptr;
    }
};

// Ink (a pixel differing from the background by more than 64 in a channel) within a pixel of `at`.
bool Inked(const QImage& shown, QPoint at) {
    const QRgb background = shown.pixel(2, 2);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const QPoint q(at.x() + dx, at.y() + dy);
            if (!shown.valid(q)) continue;
            const QRgb c = shown.pixel(q);
            if (std::max({std::abs(qRed(c) - qRed(background)), std::abs(qGreen(c) - qGreen(background)),
                          std::abs(qBlue(c) - qBlue(background))}) > 64)
                return true;
        }
    return false;
}

void ZVModifyPagesWindowTest::ComparePictures(const std::string& name, const std::vector<ZVCoord>& inked,
                                              const std::vector<ZVCoord>& clear) {
    Repaint();
    Settle();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(WindowPicture(), ("modify-" + name + "-window.png").c_str());
    Shot(picture, ("modify-" + name + "-view.png").c_str());
    Shot(software, ("modify-" + name + "-software.png").c_str());
    for (const QImage* shown : {&picture, &software}) {
        SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
        for (const ZVCoord& p : inked)
            EXPECT_TRUE(Inked(*shown, Pixel(p))) << "the moved curve at " << p.x() << ", " << p.y();
        for (const ZVCoord& p : clear)
            EXPECT_FALSE(Inked(*shown, Pixel(p))) << "where the curve was, " << p.x() << ", " << p.y();
    }
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

}  // namespace

TEST_F(ZVModifyPagesWindowTest, TheLinePageTypesAnEndAndMovesTheLineWithTheMouse) {
    OpenPart("create-frame.zml", 0.8);
    ZVLine* line = BottomLine();
    ASSERT_NE(line, nullptr);
    bool paged = false, followed = false;
    const std::vector<Step> steps = {
        {[this] { return Asks(0); }, [this] { Click({20, 0, 0}); }},
        {[] { return Sheet() != nullptr; },
         [&] {
             ZVGenericEditSheet* sheet = Sheet();
             auto* page = LinePage(sheet);
             paged = page != nullptr;
             if (!page) return sheet->reject();
             for (const auto& [name, text] : {std::pair{"end.x", "30"}, std::pair{"end.y", "15"}}) {
                 QLineEdit* field = page->Field(name);
                 field->selectAll();
                 QTest::keyClicks(field, text);
             }
             QApplication::processEvents();
             Shot(WindowPicture(sheet), "modify-line-page.png");
             // Clicked from the event loop: Move waits for positions in a loop of its own, and this
             // driver does not run again until its tick returns.
             QPushButton* move = page->findChild<QPushButton*>("move");
             QTimer::singleShot(0, move, [move] { QTest::mouseClick(move, Qt::LeftButton); });
         }},
        {[this] { return Asks(10626); }, [this] { Click({10, 5, 0}); }},
        {[this] { return Asks(10627); }, [this] { Move({13, 8, 0}); }},
        {[this] { return Asks(10627); },
         [&] {
             // The typed end is on the line already, and the whole line follows the cursor.
             followed = (line->GetWorldEnd() - ZVCoord(33, 18, 0)).Magnitude() < 3 * kClick;
             Shot(WindowPicture(), "modify-line-move-drag.png");
             Click({15, 10, 0});
         }},
        {[] { return Sheet() != nullptr; },
         [&] {
             ZVGenericEditSheet* sheet = Sheet();
             auto* page = LinePage(sheet);
             if (page) Shot(WindowPicture(sheet), "modify-line-page-after-move.png");
             auto* box = sheet->findChild<QDialogButtonBox*>();
             QPushButton* ok = box ? box->button(QDialogButtonBox::Ok) : nullptr;
             if (!ok) return sheet->reject();
             QTest::mouseClick(ok, Qt::LeftButton);
         }},
        {[this] { return Asks(0); }, [this] { frame->Core().PostEvent(EvEscape); }},
    };
    ASSERT_EQ(CommandWhile(ZVAttribCommands::kEditEntity, steps), steps.size());
    EXPECT_TRUE(paged) << "the line's page comes first on its sheet";
    EXPECT_TRUE(followed) << "the line followed the cursor while the destination was asked";

    // Moved by (5, 5) from where the page put it: start (5, 5), end (35, 20).
    EXPECT_LT((line->GetWorldStart() - ZVCoord(5, 5, 0)).Magnitude(), 2 * kClick);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(35, 20, 0)).Magnitude(), 2 * kClick);
    ASSERT_TRUE(part->Undo());
    EXPECT_EQ(line->GetWorldEnd().x(), 40.0) << "the sheet was one undo step";
    ASSERT_TRUE(part->Redo());

    Repaint();
    Settle();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(WindowPicture(), "modify-line-window.png");
    Shot(picture, "modify-line-view.png");
    Shot(software, "modify-line-software.png");
    for (const QImage* shown : {&picture, &software}) {
        SCOPED_TRACE(shown == &picture ? "view" : "software renderer");
        EXPECT_TRUE(Inked(*shown, Pixel({20, 12.5, 0}))) << "the moved line";
        EXPECT_TRUE(Inked(*shown, Pixel({30, 17.5, 0})));
        EXPECT_FALSE(Inked(*shown, Pixel({20, 0, 0}))) << "where the line was";
    }
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

TEST_F(ZVModifyPagesWindowTest, TheNURBSPageTypesAControlPointAndMovesTheCurveWithTheMouse) {
    OpenPart("modify-curves.zml", 0.8);
    ZVNURBSpline* curve = Find<ZVNURBSpline>();
    ASSERT_NE(curve, nullptr);
    const ZVCoord start = At(*curve, 0), pick = At(*curve, 0.3);
    const std::vector<ZVCoord> was = {start, At(*curve, 0.5), At(*curve, 1)};
    bool paged = false, followed = false;
    const std::vector<Step> steps = {
        {[this] { return Asks(0); }, [&] { Click(pick); }},
        {[] { return Sheet() != nullptr; },
         [&] {
             ZVGenericEditSheet* sheet = Sheet();
             auto* page = FindPage<ZVModNURBSPage>(sheet);
             paged = page != nullptr;
             if (!page) return sheet->reject();
             // The third control point, (20, 4), raised to (20, 9).
             auto* number = page->findChild<QSpinBox*>("number");
             if (number) number->setValue(3);
             Type(*page, {{"point.x", "20"}, {"point.y", "9"}});
             Shot(WindowPicture(sheet), "modify-nurbs-page.png");
             ClickMove(*page);
         }},
        {[this] { return Asks(10626); }, [this] { Click({10, 15, 0}); }},
        {[this] { return Asks(10627); }, [this] { Move({11, 16.5, 0}); }},
        {[this] { return Asks(10627); },
         [&] {
             followed = (At(*curve, 0) - (start + ZVCoord(1, 1.5, 0))).Magnitude() < 3 * kClick;
             Shot(WindowPicture(), "modify-nurbs-move-drag.png");
             Click({12, 18, 0});
         }},
        {[] { return Sheet() != nullptr; },
         [&] {
             ZVGenericEditSheet* sheet = Sheet();
             Shot(WindowPicture(sheet), "modify-nurbs-page-after-move.png");
             ClickOk(*sheet);
         }},
        {[this] { return Asks(0); }, [this] { frame->Core().PostEvent(EvEscape); }},
    };
    ASSERT_EQ(CommandWhile(ZVAttribCommands::kEditEntity, steps), steps.size());
    EXPECT_TRUE(paged) << "the NURBS page comes first on its sheet";
    EXPECT_TRUE(followed) << "the curve followed the cursor while the destination was asked";

    // Moved by (2, 3): the typed point at (22, 12), the first at (7, 7).
    const auto controls = [&] {
        ZVModNURBSModel m(*curve);
        m.Load();
        return std::pair<ZVCoord, ZVCoord>(m.World(0), m.World(2));
    };
    EXPECT_LT((controls().first - ZVCoord(7, 7, 0)).Magnitude(), 2 * kClick);
    EXPECT_LT((controls().second - ZVCoord(22, 12, 0)).Magnitude(), 2 * kClick);
    ASSERT_TRUE(part->Undo());
    EXPECT_LT((controls().first - ZVCoord(5, 4, 0)).Magnitude(), 1e-9) << "the sheet was one undo step";
    EXPECT_LT((controls().second - ZVCoord(20, 4, 0)).Magnitude(), 1e-9);
    ASSERT_TRUE(part->Redo());

    ComparePictures("nurbs", {At(*curve, 0.25), At(*curve, 0.5), At(*curve, 0.75)}, was);
}

TEST_F(ZVModifyPagesWindowTest, TheSplinePageTypesANodeAndMovesTheSplineWithTheMouse) {
    OpenPart("modify-curves.zml", 0.8);
    ZVSpline* spline = Find<ZVSpline>();
    ASSERT_NE(spline, nullptr);
    const ZVCoord start = At(*spline, 0), pick = At(*spline, 0.4);
    const std::vector<ZVCoord> was = {start, ZVCoord(15, 25, 0), At(*spline, 1)};
    bool paged = false, followed = false;
    const std::vector<Step> steps = {
        {[this] { return Asks(0); }, [&] { Click(pick); }},
        {[] { return Sheet() != nullptr; },
         [&] {
             ZVGenericEditSheet* sheet = Sheet();
             auto* page = FindPage<ZVModSplinePage>(sheet);
             paged = page != nullptr;
             if (!page) return sheet->reject();
             // The second node, (15, 25), raised to (15, 28).
             auto* number = page->findChild<QSpinBox*>("number");
             if (number) number->setValue(2);
             Type(*page, {{"node.x", "15"}, {"node.y", "28"}});
             Shot(WindowPicture(sheet), "modify-spline-page.png");
             ClickMove(*page);
         }},
        {[this] { return Asks(10626); }, [this] { Click({30, 15, 0}); }},
        {[this] { return Asks(10627); }, [this] { Move({29, 14.5, 0}); }},
        {[this] { return Asks(10627); },
         [&] {
             followed = (At(*spline, 0) - (start + ZVCoord(-1, -0.5, 0))).Magnitude() < 3 * kClick;
             Shot(WindowPicture(), "modify-spline-move-drag.png");
             Click({28, 14, 0});
         }},
        {[] { return Sheet() != nullptr; },
         [&] {
             ZVGenericEditSheet* sheet = Sheet();
             Shot(WindowPicture(sheet), "modify-spline-page-after-move.png");
             ClickOk(*sheet);
         }},
        {[this] { return Asks(0); }, [this] { frame->Core().PostEvent(EvEscape); }},
    };
    ASSERT_EQ(CommandWhile(ZVAttribCommands::kEditEntity, steps), steps.size());
    EXPECT_TRUE(paged) << "the spline's page comes first on its sheet";
    EXPECT_TRUE(followed) << "the spline followed the cursor while the destination was asked";

    // Moved by (-2, -1): the typed node at (13, 27), the first at (3, 18).
    const auto nodes = [&] {
        ZVModSplineModel m(*spline);
        m.Load();
        return std::pair<ZVCoord, ZVCoord>(m.World(0), m.World(1));
    };
    EXPECT_LT((nodes().first - ZVCoord(3, 18, 0)).Magnitude(), 2 * kClick);
    EXPECT_LT((nodes().second - ZVCoord(13, 27, 0)).Magnitude(), 2 * kClick);
    ASSERT_TRUE(part->Undo());
    EXPECT_LT((nodes().first - ZVCoord(5, 19, 0)).Magnitude(), 1e-9) << "the sheet was one undo step";
    EXPECT_LT((nodes().second - ZVCoord(15, 25, 0)).Magnitude(), 1e-9);
    ASSERT_TRUE(part->Redo());

    ComparePictures("spline", {At(*spline, 0.2), At(*spline, 0.5), At(*spline, 0.8)}, was);
}
