// The creation commands in a part window on a real display, chosen from the Create menu and
// answered with the mouse and the conversation bar as a user answers them: a line (its rubber band
// photographed mid-drag), a circle on a diameter, and an arc of a radius between two positions
// whose third candidate (index 2) is chosen with the bar's menu buttons. The result is compared
// with the software renderer's picture of the same camera.
#include "app/frame/ZVMainFrameCore.h"
#include "core/ZVMath.h"
#include "create/dimensions/ZVAngularDimCommands.h"
#include "create/geometry/ZVArcCommands.h"
#include "create/dimensions/ZVChamferDimCommands.h"
#include "create/dimensions/ZVCircularDimCommands.h"
#include "create/dimensions/ZVCenterLineCommand.h"
#include "create/dimensions/ZVCoordDimCommand.h"
#include "create/geometry/ZVCreateCommands.h"
#include "create/geometry/ZVNURBSCommands.h"
#include "dialog/detailing/common/ZVDetailingRunners.h"
#include "display/ZVDisplayDB.h"
#include "display/ZVFontManager.h"
#include "entities/curves/ZVArc.h"
#include "entities/curves/ZVLine.h"
#include "entities/curves/ZVNURBSpline.h"
#include "entities/dimensions/ZVAngularDim.h"
#include "entities/dimensions/ZVBaseLinearDim.h"
#include "entities/dimensions/ZVCenterLine.h"
#include "entities/dimensions/ZVCircularDim.h"
#include "entities/dimensions/ZVCoordinateDim.h"
#include "entities/dimensions/ZVDimension.h"
#include "entities/settings/ZVSettings.h"
#include "entities/structure/ZVLevel.h"
#include "platform/graphics/ZVGraphicsDB.h"
#include "tests/support/ZVImageCompare.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"
#include "ui/bars/ZVSettingsBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <tuple>
#include <vector>

namespace {

constexpr double kTol = 1e-9;
// A click lands on the pixel nearest the world point: about 0.05 units in this view.
constexpr double kClick = 0.1;

class ZVCreateWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        ZVCreateCommands::Install();
        OpenPart("create-frame.zml", 0.8);
    }
    void TearDown() override {
        CloseAll();
        ZVCreateCommands::Uninstall();
    }

    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    void Move(const ZVCoord& world) { QTest::mouseMove(frame->windowHandle(), InFrame(Pixel(world))); }
    void Click(const ZVCoord& world) {
        Move(world);
        QTest::mouseClick(frame->windowHandle(), Qt::LeftButton, {}, InFrame(Pixel(world)));
    }
    void Press(unsigned button) {
        QPushButton* b = frame->ConvBarWidget()->Button(button);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // The main window as the user sees it, the view's picture in its place.
    QImage WindowPicture() {
        const QImage picture = Picture();
        QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QPainter p(&shot);
        p.drawImage(view->mapTo(frame.get(), QPoint(0, 0)), picture);
        p.end();
        return shot;
    }
    // Waits until the view has drawn everything asked of it: no new picture for three ticks.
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
    // Whether the command waits at the prompt (the bar shows it, then any secondary text).
    bool Asks(unsigned promptId) const {
        return frame->Core().InMessageLoop() && !QApplication::activeModalWidget() &&
               frame->ConvBarWidget()->Prompt()->text().startsWith(
                   QString::fromStdString(ZVWinApp::LoadString(promptId)));
    }

    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Chooses the command from the Create menu (or, without `fromMenu`, posts it as a toolbar
    // button does) and carries out each step once it is ready and the view has
    // drawn what the last one did. Returns how many steps ran.
    std::size_t ChooseWhile(unsigned id, const std::vector<Step>& steps, bool fromMenu = true) {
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
        QObject::connect(&guard, &QTimer::timeout, [&] { frame->Core().PostEvent(EvEscape); });
        guard.start(40000);
        if (fromMenu) {
            QAction* action = frame->MenuAction(id);
            EXPECT_NE(action, nullptr) << id;
            if (!action) return 0;
            action->trigger();
        } else {
            frame->PostCommand(id, 0);
        }
        EXPECT_TRUE(ZVWaitFor(
            [&] {
                return next == steps.size() && frame->Core().RunningCommands() == 0 &&
                       !frame->Core().InMessageLoop();
            },
            50000));
        return next;
    }
    // The entities the commands built, on the part's active level, after the frame's four lines.
    std::vector<ZVEntity*> Built() const {
        ZVLevel* level = part->GetActiveLevel(false);
        std::vector<ZVEntity*> all = level ? level->entities() : std::vector<ZVEntity*>{};
        std::vector<ZVEntity*> out;
        for (ZVEntity* e : all) {
            auto* line = dynamic_cast<ZVLine*>(e);
            const bool frameLine = line &&
                                   (line->GetWorldStart().x() == 0 || line->GetWorldStart().x() == 40) &&
                                   (line->GetWorldStart().y() == 0 || line->GetWorldStart().y() == 30);
            if (!frameLine) out.push_back(e);
        }
        return out;
    }
};

}  // namespace

TEST_F(ZVCreateWindowTest, ALineACircleAndAChosenArcDrawnWithTheMouse) {
    const auto escape = [this] { Press(ZVConversationBar::kEscape); };

    // A line: the first position, the rubber band following the cursor, the second position.
    bool bandShown = false;
    ASSERT_EQ(
        ChooseWhile(40994, {{[this] { return Asks(10025); },
                             [this] {
                                 Click({5, 5, 0});
                             }},
                            {[this] { return Asks(10026); },
                             [this] {
                                 Move({12, 14, 0});
                             }},
                            {[this] { return Asks(10026); },
                             [&] {
                                 const ZVGraphicsDB& db = ZVDisplayDB::Get();
                                 bandShown =
                                     !db.ShowContents(view->GetConstructionKey(), "geometry", true).empty();
                                 Shot(WindowPicture(), "create-window-line-band.png");
                                 Click({20, 10, 0});
                             }},
                            {[this] { return Asks(10025); }, escape}}),
        4u);
    EXPECT_TRUE(bandShown) << "the rubber band follows the cursor from the first position";

    // A circle on two ends of a diameter.
    ASSERT_EQ(ChooseWhile(41046, {{[this] { return Asks(10034); },
                                   [this] {
                                       Click({25, 15, 0});
                                   }},
                                  {[this] { return Asks(10035); },
                                   [this] {
                                       Click({31, 15, 0});
                                   }},
                                  {[this] { return Asks(10034); }, escape}}),
              3u);

    // An arc of radius 6 from (5, 20) to (15, 20): Next twice shows candidate 2, Build makes it.
    ASSERT_EQ(ChooseWhile(ZVArcCommands::kRadiusTwoPoints,
                          {{[this] { return Asks(10028); },
                            [this] {
                                QLineEdit* field = frame->ConvBarWidget()->Field(0);
                                field->selectAll();
                                QTest::keyClicks(field, "6");
                                QTest::keyClick(field, Qt::Key_Return);
                            }},
                           {[this] { return Asks(10025); },
                            [this] {
                                Click({5, 20, 0});
                            }},
                           {[this] { return Asks(10026); },
                            [this] {
                                Click({15, 20, 0});
                            }},
                           {[this] { return Asks(4429); },
                            [this] {
                                Shot(WindowPicture(), "create-window-arc-candidate-0.png");
                                Press(ZVConversationBar::kFirstMenu);
                            }},
                           {[this] { return Asks(4429); }, [this] { Press(ZVConversationBar::kFirstMenu); }},
                           {[this] { return Asks(4429); },
                            [this] {
                                Shot(WindowPicture(), "create-window-arc-candidate-2.png");
                                Press(ZVConversationBar::kFirstMenu + 1);
                            }},
                           {[this] { return Asks(10025); }, escape}}),
              7u);

    // A NURBS curve through four fit points: the rubber band and control polygon follow the cursor
    // after the fourth, Done (the last menu button) builds it.
    const std::vector<ZVCoord> fits{{22, 24, 0}, {26, 28, 0}, {30, 24, 0}, {34, 27, 0}};
    std::vector<Step> nurbs{{[this] { return Asks(ZVNURBSCommands::kFirstPrompt); },
                             [&] { Click(fits[0]); }}};
    for (std::size_t i = 1; i < fits.size(); ++i)
        nurbs.push_back({[this] { return Asks(ZVNURBSCommands::kNextPrompt); }, [&, i] { Click(fits[i]); }});
    nurbs.push_back({[this] { return Asks(ZVNURBSCommands::kNextPrompt); }, [this] { Move({37, 25, 0}); }});
    nurbs.push_back({[this] { return Asks(ZVNURBSCommands::kNextPrompt); },
                     [&] {
                         Shot(WindowPicture(), "create-window-nurbs-drag.png");
                         Press(ZVConversationBar::kFirstMenu + ZVConversationBar::kMenuButtons - 1);
                     }});
    nurbs.push_back({[this] { return Asks(ZVNURBSCommands::kFirstPrompt); }, escape});
    ASSERT_EQ(ChooseWhile(ZVNURBSCommands::kFitPoints, nurbs), nurbs.size());

    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 4u);
    auto* curve = dynamic_cast<ZVNURBSpline*>(built[3]);
    ASSERT_NE(curve, nullptr);
    ZVCoord start, end;
    ASSERT_EQ(curve->Evaluate(false, false, 1, 0.0, nullptr, &start), 0);
    ASSERT_EQ(curve->Evaluate(false, false, 1, 1.0, nullptr, &end), 0);
    EXPECT_LT((start - fits.front()).Magnitude(), kClick);
    EXPECT_LT((end - fits.back()).Magnitude(), kClick);
    auto* line = dynamic_cast<ZVLine*>(built[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_LT((line->GetWorldStart() - ZVCoord(5, 5, 0)).Magnitude(), kClick);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(20, 10, 0)).Magnitude(), kClick);
    auto* circle = dynamic_cast<ZVArc*>(built[1]);
    ASSERT_NE(circle, nullptr);
    EXPECT_LT((circle->GetWorldCenter() - ZVCoord(28, 15, 0)).Magnitude(), kClick);
    EXPECT_NEAR(circle->GetRadius(), 3, kClick);
    auto* arc = dynamic_cast<ZVArc*>(built[2]);
    ASSERT_NE(arc, nullptr);
    // Candidate 2: the centre left of the chord from the start to the end, counter-clockwise from
    // the start: the short arc below the centre.
    EXPECT_LT((arc->GetWorldCenter() - ZVCoord(10, 20 + std::sqrt(11.0), 0)).Magnitude(), 4 * kClick);
    EXPECT_NEAR(arc->GetRadius(), 6, kTol);
    EXPECT_LT(arc->GetDeltaAngle(), ZVMath::PI);

    // The result, and the software renderer's picture of the same camera.
    Repaint();
    Settle();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(WindowPicture(), "create-window.png");
    Shot(picture, "create-window-view.png");
    Shot(software, "create-window-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

// A number typed over the view while a position is asked starts the typed coordinates with it: the
// first field holds the typed digits, the labels are the coordinates', and Accept places the point.
TEST_F(ZVCreateWindowTest, TypingANumberAtAPositionPromptStartsTheKeyIn) {
    QString labels;
    ASSERT_EQ(ChooseWhile(40994,
                          {{[this] { return Asks(10025); },
                            [this] {
                                // Keys reach the prompt from the active window only.
                                frame->activateWindow();
                                EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
                                view->setFocus();
                                QTest::keyClick(view, Qt::Key_1);
                            }},
                           {[this] {
                                QLineEdit* first = frame->ConvBarWidget()->Field(1);
                                return Asks(10025) && first && first->isVisible() && first->hasFocus();
                            },
                            [&] {
                                ZVConversationBar* convBar = frame->ConvBarWidget();
                                QLineEdit* first = convBar->Field(1);
                                EXPECT_EQ(first->text().toStdString(), "1");
                                QTest::keyClick(first, Qt::Key_2);  // typing goes on in the field
                                labels = convBar->FieldLabel(1)->text() + "," + convBar->FieldLabel(2)->text();
                                QLineEdit* second = convBar->Field(2);
                                second->selectAll();
                                QTest::keyClicks(second, "7");
                                QTest::keyClicks(convBar->Field(3), "0");
                                Shot(WindowPicture(), "create-window-key-in.png");
                                Press(ZVConversationBar::kAccept);
                            }},
                           // The method stays Key In for the next position.
                           {[this] { return Asks(10026); },
                            [this] {
                                ZVConversationBar* convBar = frame->ConvBarWidget();
                                for (int n = 1; n <= 3; ++n) {
                                    convBar->Field(n)->selectAll();
                                    QTest::keyClicks(convBar->Field(n), n == 1 ? "20" : n == 2 ? "10" : "0");
                                }
                                Press(ZVConversationBar::kAccept);
                            }},
                           {[this] { return Asks(10025); }, [this] { Press(ZVConversationBar::kEscape); }}}),
              4u);
    EXPECT_TRUE(labels.startsWith("X")) << labels.toStdString();
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 1u);
    auto* line = dynamic_cast<ZVLine*>(built[0]);
    ASSERT_NE(line, nullptr);
    EXPECT_LT((line->GetWorldStart() - ZVCoord(12, 7, 0)).Magnitude(), kTol);
    EXPECT_LT((line->GetWorldEnd() - ZVCoord(20, 10, 0)).Magnitude(), kTol);
}

// A horizontal dimension placed with the mouse: two positions, then its text dragged with the cursor
// (photographed mid-drag) and dropped above them. The dimension measures the positions' horizontal
// distance and its text lies where it was dropped; the view matches the software renderer.
TEST_F(ZVCreateWindowTest, AHorizontalDimensionPlacedAndItsTextDragged) {
    ZVWinApp::s_nDimAssociativity = 2;  // free positions, so that the clicks need no entity under them
    ASSERT_EQ(ChooseWhile(41266, {{[this] { return Asks(10044); }, [this] { Click({6, 8, 0}); }},
                                  {[this] { return Asks(10045); }, [this] { Click({26, 8, 0}); }},
                                  {[this] { return Asks(10046); }, [this] { Move({12, 14, 0}); }},
                                  {[this] { return Asks(10046); }, [this] { Move({16, 17, 0}); }},
                                  {[this] { return Asks(10046); },
                                   [&] {
                                       Shot(WindowPicture(), "create-window-dimension-drag.png");
                                       Click({16, 17, 0});
                                   }},
                                  {[this] { return Asks(10044); },
                                   [this] { Press(ZVConversationBar::kEscape); }}},
                          false),
              6u);
    ZVWinApp::s_nDimAssociativity = 0;
    const std::vector<ZVEntity*> built = Built();
    ASSERT_EQ(built.size(), 1u);
    auto* dim = dynamic_cast<ZVDimension*>(built[0]);
    ASSERT_NE(dim, nullptr);
    EXPECT_NEAR(std::fabs(dim->GetMeasuredValue()), 20, 2 * kClick);
    ZVCoord text = dim->GetTextPosition();
    dim->ToWorld(text);
    EXPECT_NEAR(text.y(), 17, 2 * kClick) << "the text lies where it was dropped";
    // And it is drawn there, over the middle of its dimension line, not at the first position.
    ZVGraphicsDB& db = ZVDisplayDB::Get();
    ZVGKey drawn = 0;
    for (const ZVGKey child : db.Children(dim->GetSegmentKey(false)))
        if (db.ShowSegmentName(child) == "DimText") drawn = child;
    ASSERT_NE(drawn, 0);
    const std::optional<ZVGBox> box = db.ExactExtents(drawn);
    ASSERT_TRUE(box.has_value());
    EXPECT_NEAR((box->min[0] + box->max[0]) / 2, text.x(), 1) << box->min[0] << ".." << box->max[0];
    EXPECT_NEAR((box->min[1] + box->max[1]) / 2, text.y(), 0.5) << box->min[1] << ".." << box->max[1];

    Repaint();
    Settle();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(WindowPicture(), "create-window-dimension.png");
    Shot(software, "create-window-dimension-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

// A chain of two horizontal dimensions, a baseline set, a radius and a diameter of a circle drawn
// with the mouse, a chamfer dimension of a slanted line and an angle by its sector, all placed by
// clicks with the stroked fonts read so that their texts are drawn. Each stored dimension measures
// what was clicked and the view matches the software renderer's picture.
TEST_F(ZVCreateWindowTest, ChainBaselineRadiusDiameterChamferAndAnglePlacedByClicks) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    struct Fonts {
        ~Fonts() { ZVFontManager::Terminate(); }
    } fonts;
    // Texts tall enough to read in a frame of 40 by 30.
    part->GetActiveSettings(false)->detail.SetDimCharHeight(1.5);
    const auto escape = [this] { Press(ZVConversationBar::kEscape); };
    const auto waits = [this] { return frame->Core().InMessageLoop() && !QApplication::activeModalWidget(); };
    const auto dims = [this] {
        std::vector<ZVDimension*> out;
        for (ZVEntity* e : Built())
            if (auto* d = dynamic_cast<ZVDimension*>(e)) out.push_back(d);
        return out;
    };

    ZVWinApp::s_nDimAssociativity = 2;  // free positions, so that the clicks need no entity under them
    ASSERT_EQ(ChooseWhile(41267,
                          {{[this] { return Asks(10044); },
                            [this] {
                                Click({4, 4, 0});
                            }},
                           {[this] { return Asks(10045); },
                            [this] {
                                Click({12, 4, 0});
                            }},
                           {[this] { return Asks(10046); },
                            [this] {
                                Click({8, 8, 0});
                            }},
                           {waits,
                            [this] {
                                Click({22, 4, 0});
                            }},
                           {waits,
                            [this] {
                                Click({17, 8, 0});
                            }},
                           {waits, escape}},
                          false),
              6u);
    ZVWinApp::s_nDimAssociativity = 0;
    std::vector<ZVDimension*> chain = dims();
    ASSERT_EQ(chain.size(), 2u);
    std::sort(chain.begin(), chain.end(),
              [](ZVDimension* a, ZVDimension* b) { return a->GetMeasuredValue() < b->GetMeasuredValue(); });
    EXPECT_NEAR(std::fabs(chain[0]->GetMeasuredValue()), 8, 2 * kClick);
    EXPECT_NEAR(std::fabs(chain[1]->GetMeasuredValue()), 10, 2 * kClick);
    ZVCoord first = chain[0]->GetTextPosition(), second = chain[1]->GetTextPosition();
    chain[0]->ToWorld(first);
    chain[1]->ToWorld(second);
    EXPECT_NEAR(second.y(), first.y(), kTol) << "a chained text lies on the first text's line";

    // A baseline set from (4, 14) with the children's texts asked: the set and two children measuring
    // from its base.
    ZVWinApp::s_nDimAssociativity = 2;
    ASSERT_EQ(ChooseWhile(41316,
                          {{[this] { return Asks(10044); },
                            [this] {
                                Click({4, 14, 0});
                            }},
                           {[this] { return Asks(10045); },
                            [this] {
                                Click({10, 14, 0});
                            }},
                           {waits,
                            [this] {
                                Click({7, 16, 0});
                            }},
                           {waits,
                            [this] {
                                Click({16, 14, 0});
                            }},
                           {waits,
                            [this] {
                                Click({12, 18, 0});
                            }},
                           {waits, escape}},
                          false),
              6u);
    ZVWinApp::s_nDimAssociativity = 0;
    ZVBaseLinearDim* set = nullptr;
    for (ZVDimension* d : dims())
        if (auto* b = dynamic_cast<ZVBaseLinearDim*>(d)) set = b;
    ASSERT_NE(set, nullptr);
    std::vector<double> based;
    for (ZVBaseLinearDim* child : set->Children()) based.push_back(std::fabs(child->GetMeasuredValue()));
    std::sort(based.begin(), based.end());
    ASSERT_EQ(based.size(), 2u);
    EXPECT_NEAR(based[0], 6, 2 * kClick);
    EXPECT_NEAR(based[1], 12, 2 * kClick) << "the second child measures from the set's base";
    chain = dims();  // what the later kinds are told apart from

    // A circle of radius 4 about (28, 15), then its radius and its diameter.
    ASSERT_EQ(ChooseWhile(41046, {{[this] { return Asks(10034); },
                                   [this] {
                                       Click({24, 15, 0});
                                   }},
                                  {[this] { return Asks(10035); },
                                   [this] {
                                       Click({32, 15, 0});
                                   }},
                                  {[this] { return Asks(10034); }, escape}}),
              3u);
    for (const auto& [id, on, text, value] :
         {std::tuple{41282u, ZVCoord(28, 19, 0), ZVCoord(35, 24, 0), 4.0},
          std::tuple{41283u, ZVCoord(28, 11, 0), ZVCoord(34, 6, 0), 8.0}}) {
        SCOPED_TRACE(id);
        const std::size_t before = dims().size();
        ASSERT_EQ(
            ChooseWhile(
                id,
                {{[this] { return Asks(ZVCircularDimCommands::kArcPrompt); }, [this, on] { Click(on); }},
                 {[this] { return Asks(ZVCircularDimCommands::kTextPrompt); }, [this, text] { Click(text); }},
                 {waits, escape}},
                false),
            3u);
        const std::vector<ZVDimension*> now = dims();
        ASSERT_EQ(now.size(), before + 1);
        ZVDimension* made = nullptr;
        for (ZVDimension* d : now)
            if (std::find(chain.begin(), chain.end(), d) == chain.end() && dynamic_cast<ZVCircularDim*>(d) &&
                std::fabs(d->GetMeasuredValue() - value) < 1)
                made = d;
        ASSERT_NE(made, nullptr);
        EXPECT_NEAR(made->GetMeasuredValue(), value, 2 * kClick);
        ZVCoord at = made->GetTextPosition();
        made->ToWorld(at);
        EXPECT_NEAR(at.x(), text.x(), 2 * kClick) << "the text lies where it was clicked";
        EXPECT_NEAR(at.y(), text.y(), 2 * kClick);
    }

    // A 45 degree line, then its chamfer dimension: the leg of the chamfer.
    ASSERT_EQ(ChooseWhile(40994, {{[this] { return Asks(10025); },
                                   [this] {
                                       Click({5, 20, 0});
                                   }},
                                  {[this] { return Asks(10026); },
                                   [this] {
                                       Click({9, 24, 0});
                                   }},
                                  {[this] { return Asks(10025); }, escape}}),
              3u);
    const std::size_t before = dims().size();
    ASSERT_EQ(ChooseWhile(ZVChamferDimCommands::kTypeZero,
                          {{[this] { return Asks(ZVChamferDimCommands::kLinePrompt); },
                            [this] {
                                Click({7, 22, 0});
                            }},
                           {[this] { return Asks(ZVChamferDimCommands::kTextPrompt); },
                            [this] {
                                Click({12, 26, 0});
                            }},
                           {waits, escape}},
                          false),
              3u);
    ASSERT_EQ(dims().size(), before + 1);
    ZVDimension* chamfer = nullptr;
    for (ZVDimension* d : dims())
        if (!dynamic_cast<ZVCircularDim*>(d) && std::fabs(d->GetMeasuredValue() - 4) < 1) chamfer = d;
    ASSERT_NE(chamfer, nullptr) << "a dimension measuring the leg";
    EXPECT_NEAR(chamfer->GetMeasuredValue(), 4, 2 * kClick);

    // The angle between the slanted line and the frame's top, which meet beyond the line's end at
    // (15, 30): the sector between them picked with the cursor (photographed with the lines drawn out
    // to their crossing), then the smaller angle in it chosen from the bar's menu: 45 degrees.
    const std::size_t beforeAngle = dims().size();
    ASSERT_EQ(ChooseWhile(ZVAngularDimCommands::kTwoLines,
                          {{[this] { return Asks(ZVAngularDimCommands::kFirstLinePrompt); },
                            [this] {
                                Click({5.5, 20.5, 0});
                            }},
                           {[this] { return Asks(ZVAngularDimCommands::kSecondLinePrompt); },
                            [this] {
                                Click({10, 30, 0});
                            }},
                           {[this] { return Asks(ZVAngularDimCommands::kSectorPrompt); },
                            [this] {
                                Move({10, 28, 0});
                            }},
                           {[this] { return Asks(ZVAngularDimCommands::kSectorPrompt); },
                            [&] {
                                Shot(WindowPicture(), "create-window-dimension-sector.png");
                                Click({10, 28, 0});
                            }},
                           {[this] { return Asks(ZVAngularDimCommands::kInnerPrompt); },
                            [this] { Press(ZVConversationBar::kFirstMenu); }},
                           {[this] { return Asks(ZVAngularDimCommands::kTextPrompt); },
                            [this] {
                                Click({6, 27, 0});
                            }},
                           {waits, escape}},
                          false),
              7u);
    ASSERT_EQ(dims().size(), beforeAngle + 1);
    ZVDimension* angle = nullptr;
    for (ZVDimension* d : dims())
        if (dynamic_cast<ZVAngularDim*>(d)) angle = d;
    ASSERT_NE(angle, nullptr);
    EXPECT_NEAR(angle->GetMeasuredValue(), ZVMath::PI / 4, 0.01) << "the picked sector's smaller angle";

    Repaint();
    Settle();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(WindowPicture(), "create-window-dimension-kinds.png");
    Shot(software, "create-window-dimension-kinds-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    Shot(d.map, "create-window-dimension-kinds-difference.png");
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;
}

// A coordinate dimension and a centre mark, each through its sheet (photographed, then OK): the
// dimension labels the clicked point from the clicked origin, the mark sits on the circle's centre.
TEST_F(ZVCreateWindowTest, ACoordinateDimensionAndACentreMarkPlacedThroughTheirSheets) {
    ZVFontManager::InitFont(ZV_TEST_SUPPORT_DIR);
    struct Fonts {
        ~Fonts() { ZVFontManager::Terminate(); }
    } fonts;
    // The program's sheets, as start-up registers them.
    ZVDetailingRunners::Register();
    struct Sheets {
        ~Sheets() {
            ZVCenterLineCommand::SetSheetRunner(nullptr);
            ZVCoordDimCommand::SetSheetFactory(nullptr);
        }
    } sheets;
    part->GetActiveSettings(false)->detail.SetDimCharHeight(1.5);
    const auto waits = [this] { return frame->Core().InMessageLoop() && !QApplication::activeModalWidget(); };
    const auto sheet = [] { return qobject_cast<QDialog*>(QApplication::activeModalWidget()) != nullptr; };
    const auto okSheet = [this](const char* name) {
        return [this, name] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            Shot(dialog->grab().toImage(), name);
            dialog->accept();
        };
    };
    // Whatever still waits ends: a sheet shown again is cancelled, a prompt escaped; once the
    // command has ended these steps do nothing.
    const auto finished = [this] {
        return frame->Core().RunningCommands() == 0 && !frame->Core().InMessageLoop();
    };
    const auto end = [this, finished] {
        if (finished()) return;
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        else
            Press(ZVConversationBar::kEscape);
    };
    const auto waitsOrSheet = [this, finished] { return finished() || frame->Core().InMessageLoop(); };

    // A circle of radius 4 about (28, 15).
    ASSERT_EQ(ChooseWhile(41046, {{[this] { return Asks(10034); }, [this] { Click({24, 15, 0}); }},
                                  {[this] { return Asks(10035); }, [this] { Click({32, 15, 0}); }},
                                  {[this] { return Asks(10034); }, [this] { Press(ZVConversationBar::kEscape); }}}),
              3u);

    ZVWinApp::s_nDimAssociativity = 2;  // free positions: the clicks need no entity under them
    ASSERT_EQ(ChooseWhile(ZVCoordDimCommand::kId,
                          {{sheet, okSheet("create-window-coordinate-sheet.png")},
                           {[this] { return Asks(ZVCoordDimCommand::kOriginPrompt); }, [this] { Click({4, 4, 0}); }},
                           {[this] { return Asks(ZVCoordDimCommand::kPointPrompt); }, [this] { Click({12, 10, 0}); }},
                           {[this] { return Asks(ZVCoordDimCommand::kTextPrompt); }, [this] { Click({16, 12, 0}); }},
                           {waits, end},
                           {waitsOrSheet, end},
                           {waitsOrSheet, end}},
                          false),
              7u);
    ZVWinApp::s_nDimAssociativity = 0;
    ZVCoordinateDim* coordinate = nullptr;
    for (ZVEntity* e : Built())
        if (auto* c = dynamic_cast<ZVCoordinateDim*>(e)) coordinate = c;
    ASSERT_NE(coordinate, nullptr);
    EXPECT_NEAR((coordinate->GetOriginCoord() - ZVCoord(4, 4, 0)).Magnitude(), 0, 2 * kClick);
    EXPECT_NEAR((coordinate->GetDimensionCoord() - ZVCoord(12, 10, 0)).Magnitude(), 0, 2 * kClick);

    ASSERT_EQ(ChooseWhile(ZVCenterLineCommand::kId,
                          {{sheet, okSheet("create-window-centre-line-sheet.png")},
                           {[this] { return Asks(ZVCenterLineCommand::kArcsPrompt); }, [this] { Click({32, 15, 0}); }},
                           {waits, [this] { Press(ZVConversationBar::kAccept); }},
                           {waitsOrSheet, end},
                           {waitsOrSheet, end}},
                          false),
              5u);
    ZVCenterLine* mark = nullptr;
    for (ZVEntity* e : Built())
        if (auto* c = dynamic_cast<ZVCenterLine*>(e)) mark = c;
    ASSERT_NE(mark, nullptr) << "a centre mark on the circle";
    EXPECT_NEAR(mark->GetRadius(), 4.0, 2 * kClick);

    Repaint();
    Settle();
    const QImage picture = Picture();
    const QImage software = Software(picture.size());
    Shot(WindowPicture(), "create-window-coordinate-and-mark.png");
    Shot(software, "create-window-coordinate-and-mark-software.png");
    const zv_test::ImageDifference d = zv_test::CompareImages(picture, software, 64);
    EXPECT_LT(d.fraction, 0.02) << "differing share " << d.fraction;

    // The detail text settings bar over the same part shows its dimension height.
    auto* bar = static_cast<ZVSettingsBar*>(frame->SettingsBar());
    ASSERT_NE(bar, nullptr);
    bar->show();
    bar->UpdateFields();
    Settle();
    ASSERT_NE(bar->Field(ZVSettingsBarModel::kDimHeight), nullptr);
    EXPECT_EQ(bar->Field(ZVSettingsBarModel::kDimHeight)->text().toDouble(), 1.5);
    EXPECT_TRUE(bar->Field(ZVSettingsBarModel::kDimHeight)->isEnabled());
    Shot(bar->grab().toImage(), "create-window-settings-bar.png");
}
