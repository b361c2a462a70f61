// An embedded picture on a real display: a PNG chosen in the file dialog of the real Insert Object
// command, placed by two corners clicked in the view while the command waits, saved with the
// design file and reopened. The object's picture shows on its rectangle before and after; the
// screenshots (embedded-object-*.png) show the window, the software renderer's picture of the view
// and the reopened part, for a person to look at.
#include "app/ole/ZVCntrItem.h"
#include "app/ole/ZVOleChooser.h"
#include "dialog/framework/ZVFileDialog.h"
#include "dialog/dialogs/ZVPasteSpecialDlg.h"
#include "entities/document/database/ZVDatabase.h"
#include "entities/document/references/ZVOleEntity.h"
#include "select/ZVSmartCur.h"
#include "services/ZVWinApp.h"
#include "tests/ui/ZVPartWindowFixture.h"
#include "ui/bars/ZVConversationBar.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <functional>
#include <vector>

namespace {

constexpr unsigned kInsertObject = 57856;
constexpr QRgb kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Red on the left half, blue on the right: which way round the picture lies shows.
QImage TwoColours(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height, QColor(kRed));
    p.fillRect(width / 2, 0, width - width / 2, height, QColor(kBlue));
    return image;
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 && std::abs(qBlue(a) - qBlue(b)) < 40;
}

class ZVEmbeddedObjectWindowTest : public ZVPartWindowFixture {
protected:
    void SetUp() override {
        OpenPart("../../../examples/bracket.zml", 0.6);
        ZVPasteSpecialDlg::Register();
        ZVSmartCur::EnablePos(false);  // the corners land where they are clicked
        png = dir / "two.png";
        ASSERT_TRUE(TwoColours(64, 32).save(QString::fromStdString(png), "PNG"));
    }
    void TearDown() override {
        ZVSmartCur::EnablePos(true);
        ZVOleChooser::Set(nullptr);
        CloseAll();
    }

    QPoint InFrame(QPoint pixel) const { return view->mapTo(frame.get(), pixel); }
    void ClickAt(QPoint pixel) {
        QTest::mouseMove(frame->windowHandle(), InFrame(pixel));
        QTest::mousePress(frame->windowHandle(), Qt::LeftButton, {}, InFrame(pixel));
        QTest::mouseRelease(frame->windowHandle(), Qt::LeftButton, {}, InFrame(pixel));
    }
    // The world point of a pixel of the view.
    ZVCoord World(QPoint pixel) const {
        ZVCoord p(pixel.x(), pixel.y(), 0);
        EXPECT_TRUE(view->Core()->Convert(ZVPartView::Space::Pixels, ZVPartView::Space::World, p));
        return p;
    }
    ZVCntrItem* OnlyItem() const {
        if (part->OleItems().size() != 1) return nullptr;
        return dynamic_cast<ZVCntrItem*>(part->OleItems().begin()->second.get());
    }
    ZVOleEntity* EntityOf(const ZVCntrItem* item) const {
        return item ? dynamic_cast<ZVOleEntity*>(part->GetDatabase()->entity_lookup(item->EntityId())) : nullptr;
    }
    // The left and right quarters of the entity's rectangle in a picture of the view: red, blue.
    void ExpectPictureOn(const QImage& picture, const ZVOleEntity& entity) {
        const ZVCoord c = entity.GetMatrix().GetOffset();
        const double w = entity.GetWidth(), h = entity.GetHeight();
        const QPoint left = Pixel(ZVCoord(c.x() - w / 4, c.y(), c.z()));
        const QPoint right = Pixel(ZVCoord(c.x() + w / 4, c.y(), c.z()));
        const QPoint above = Pixel(ZVCoord(c.x(), c.y() + h, c.z()));
        EXPECT_TRUE(Near(picture.pixel(left), kRed)) << std::hex << picture.pixel(left);
        EXPECT_TRUE(Near(picture.pixel(right), kBlue)) << std::hex << picture.pixel(right);
        EXPECT_FALSE(Near(picture.pixel(above), kRed) || Near(picture.pixel(above), kBlue)) << "nothing above it";
    }

    std::string png;
};

TEST_F(ZVEmbeddedObjectWindowTest, AnInsertedPngIsPlacedByTwoCornersSavedAndReopenedWithItsPicture) {
    auto* bar = frame->findChild<ZVConversationBar*>();
    ASSERT_NE(bar, nullptr);
    const QString firstPrompt = QString::fromStdString(ZVWinApp::LoadString(10025));
    const QString secondPrompt = QString::fromStdString(ZVWinApp::LoadString(10026));
    const QPoint middle(view->width() / 2, view->height() / 2);
    const QPoint corner1 = middle + QPoint(-180, -60), corner2 = middle + QPoint(120, 140);
    ZVCoord world1, world2;  // where the clicks land, as the view is then

    // What the user does, each step once the one before has been taken: the file dialog answered,
    // then a click for each corner when the bar asks for it.
    QStringList prompts, unexpected;
    bool chose = false;
    int clicks = 0, ticks = 0;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<ZVFileDialog*>(QApplication::activeModalWidget())) {
            // Typed into the name field, as a user would: selecting the file instead waits for
            // the folder's listing, which may not have come when the field already has the focus.
            // Again on each tick until the dialog has taken it.
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit"))
                name->setText(QString::fromStdString(png));
            else
                dialog->selectFile(QString::fromStdString(png));
            if (dialog->selectedFiles().value(0) != QString::fromStdString(png)) return;
            chose = true;
            dialog->accept();
            return;
        }
        if (QWidget* other = QApplication::activeModalWidget()) {
            // Nothing else should ask: say what did, and let the command go on.
            unexpected << other->windowTitle() + ": " + (other->findChild<QLabel*>() ? other->findChild<QLabel*>()->text() : QString());
            other->close();
            return;
        }
        if (!chose || clicks >= 2 || !frame->Core().InMessageLoop() || ++ticks < 4) return;
        const QString shown = bar->Prompt()->text();
        const QString wanted = clicks == 0 ? firstPrompt : secondPrompt;
        if (!shown.contains(wanted.left(20))) return;
        ticks = 0;
        prompts << shown;
        (clicks == 0 ? world1 : world2) = World(clicks == 0 ? corner1 : corner2);
        ClickAt(clicks == 0 ? corner1 : corner2);
        ++clicks;
    });
    driver.start(60);
    // A command that would not end fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        frame->Core().PostEvent(EvEscape);
    });
    guard.start(40000);
    frame->PostCommand(kInsertObject, 0);
    EXPECT_TRUE(ZVWaitFor(
        [&] { return clicks == 2 && frame->Core().RunningCommands() == 0 && !frame->Core().InMessageLoop(); }, 45000));
    driver.stop();
    guard.stop();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join("; ").toStdString();
    ASSERT_TRUE(chose) << "the command showed the file dialog";
    ASSERT_EQ(prompts.size(), 2) << "both corners were asked for";

    ZVCntrItem* item = OnlyItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Width(), 64);
    EXPECT_EQ(item->Height(), 32);
    ZVOleEntity* entity = EntityOf(item);
    ASSERT_NE(entity, nullptr);
    EXPECT_NEAR(entity->GetWidth(), std::fabs(world2.x() - world1.x()), 1e-3);
    EXPECT_NEAR(entity->GetHeight(), std::fabs(world2.y() - world1.y()), 1e-3);
    EXPECT_FALSE(item->LastPicture().isNull());
    EXPECT_TRUE(part->IsModified());

    Repaint();
    QImage shot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&shot);
        p.drawImage(view->mapTo(frame.get(), QPoint(0, 0)), Picture());
    }
    Shot(shot, "embedded-object-placed.png");
    const QImage software = Software(view->size());
    Shot(software, "embedded-object-software.png");
    ExpectPictureOn(software, *entity);

    // Saved with the design file and opened again: the item is back under its entity, with its
    // picture on the rectangle.
    const std::string saved = dir / "embedded.zvd";
    ASSERT_TRUE(file->SaveAs(saved).ok());
    const std::uint32_t id = entity->GetID();
    frame.reset();
    file.reset();
    OpenFile(saved, 0.6);
    ZVCntrItem* back = OnlyItem();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->EntityId(), id);
    ZVOleEntity* shown = EntityOf(back);
    ASSERT_NE(shown, nullptr);
    ASSERT_TRUE(back->LoadItem());
    EXPECT_EQ(back->ContentKind(), ZVCntrItem::Kind::Picture);
    EXPECT_EQ(back->ContentName(), "two.png");
    back->UnloadItem();
    const QImage reopened = Software(view->size());
    Shot(reopened, "embedded-object-reopened.png");
    ExpectPictureOn(reopened, *shown);
}

}  // namespace
